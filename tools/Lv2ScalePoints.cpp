// Rewrites the scale points of an LV2 bundle's dsp.ttl from normalised to plain values.
//
// JUCE 7.0.5's LV2 helper writes each choice parameter's scale points as normalised values (0, 0.5
// and 1 for a choice of three) while its minimum and maximum are plain (0 and 2), so a host that
// reads the points against the range labels the wrong values. Each point i of n becomes
// minimum + i * (maximum - minimum) / (n - 1). Runs after JUCE's helper on every link; a file
// already rewritten is left as it is, and a file that does not read as the helper writes it stops
// the build.
//
// Usage: wispel_lv2_scalepoints <path to dsp.ttl>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
int fail (const std::string& message)
{
    std::cerr << "wispel_lv2_scalepoints: " << message << '\n';
    return 1;
}

std::optional<double> number (const std::string& block, const char* key)
{
    std::smatch match;
    if (std::regex_search (block, match, std::regex (std::string ("\\b") + key + " (-?[0-9.eE+-]+)")))
        return std::stod (match[1]);
    return std::nullopt;
}

bool near (double a, double b)
{
    return std::abs (a - b) <= 1.0e-5 * std::max (1.0, std::abs (b));
}

std::string plain (double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// One parameter's description, a blank-line-separated block of the file. Empty on success,
// otherwise why the block cannot be rewritten.
std::string rewrite (std::string& block)
{
    const auto minimum = number (block, "lv2:minimum");
    const auto maximum = number (block, "lv2:maximum");
    if (!minimum || !maximum || !(*maximum > *minimum))
        return "a parameter with scale points has no usable lv2:minimum and lv2:maximum";

    static const std::regex valueLine ("rdf:value (-?[0-9.eE+-]+) ;");
    std::vector<std::smatch> points;
    for (std::sregex_iterator it (block.begin(), block.end(), valueLine), end; it != end; ++it)
        points.push_back (*it);
    if (points.size() < 2)
        return "a parameter with scale points has fewer than two rdf:value entries";

    const auto last = (double)(points.size() - 1);
    bool normalised = true, alreadyPlain = true;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto value = std::stod (points[i][1]);
        normalised = normalised && near (value, (double)i / last);
        alreadyPlain = alreadyPlain && near (value, *minimum + (double)i * (*maximum - *minimum) / last);
    }
    if (alreadyPlain)
        return {};
    if (!normalised)
        return "scale points are neither evenly spread normalised values nor plain ones";

    std::string result;
    auto from = block.cbegin();
    for (size_t i = 0; i < points.size(); ++i)
    {
        result.append (from, points[i][0].first);
        result += "rdf:value " + plain (*minimum + (double)i * (*maximum - *minimum) / last) + " ;";
        from = points[i][0].second;
    }
    result.append (from, block.cend());
    block = result;
    return {};
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return fail ("usage: wispel_lv2_scalepoints <path to dsp.ttl>");

    std::ifstream in (argv[1], std::ios::binary);
    if (!in)
        return fail (std::string ("cannot read ") + argv[1]);
    std::stringstream whole;
    whole << in.rdbuf();
    const auto text = whole.str();

    std::string out;
    int rewritten = 0;
    size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find ("\n\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        auto block = text.substr (start, end - start);
        if (block.find ("lv2:scalePoint") != std::string::npos)
        {
            if (const auto why = rewrite (block); !why.empty())
                return fail (why + " in " + argv[1]);
            ++rewritten;
        }
        out += block;
        start = end;
    }
    if (rewritten == 0)
        return fail (std::string ("no lv2:scalePoint found in ") + argv[1] + "; has JUCE's LV2 helper changed?");

    if (out != text)
    {
        std::ofstream file (argv[1], std::ios::binary | std::ios::trunc);
        file << out;
        if (!file)
            return fail (std::string ("cannot write ") + argv[1]);
    }
    return 0;
}
