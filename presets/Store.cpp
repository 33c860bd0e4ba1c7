#include "presets/Store.h"

#include "presets/Files.h"
#include "presets/PresetNames.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace tamsic::presets
{
namespace fs = std::filesystem;

namespace
{
    bool isRegularFile (const fs::path& path)
    {
        std::error_code error;
        return fs::is_regular_file (path, error) && !error;
    }

    std::string folderKey (const fs::path& folder)
    {
        return detail::fromFsPath ((folder / fs::path()).lexically_normal());
    }
} // namespace

std::vector<Entry> Store::list() const
{
    std::vector<Entry> result;
    std::set<std::string> seen;

    for (const auto& folderText : folders)
    {
        fs::path folder;
        if (!detail::toFsPath (folderText, folder))
            continue;
        std::error_code error;
        fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error);
        std::size_t examined = 0;

        for (; !error && it != fs::directory_iterator() && examined < maxExaminedPerFolder && result.size() < maxListed;
             it.increment (error), ++examined)
        {
            const auto& path = it->path();
            std::string product, name;
            if (!detail::isPresetFileName (detail::fromFsPath (path.filename())) || !isRegularFile (path) ||
                !readHeader (path, product, name) || product != productCode ||
                !seen.insert (detail::asciiLower (name)).second)
                continue;
            result.push_back ({name, detail::fromFsPath (path)});
        }
    }

    std::sort (result.begin(), result.end(),
               [] (const Entry& a, const Entry& b)
               {
                   const auto lowerA = detail::asciiLower (a.name), lowerB = detail::asciiLower (b.name);
                   return lowerA != lowerB ? lowerA < lowerB : a.name < b.name;
               });
    return result;
}

std::vector<fs::path> Store::filesNamedLike (const fs::path& folder, const std::string& fileName)
{
    std::vector<fs::path> found;
    fs::path exact;
    if (detail::childPath (folder, fileName, exact) && isRegularFile (exact))
        found.push_back (exact);

    std::error_code error;
    fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::directory_iterator(); it.increment (error))
    {
        const auto name = detail::fromFsPath (it->path().filename());
        if (name != fileName && detail::equalsIgnoringAsciiCase (name, fileName) && isRegularFile (it->path()))
            found.push_back (it->path());
    }
    return found;
}

bool Store::existingFor (const std::string& name, Entry& out, const std::string& except) const
{
    std::string validated;
    if (!validateName (name, validated).ok())
        return false;
    const auto fileName = fileStemFor (validated) + std::string (presetExtension);

    fs::path exceptPath;
    const auto hasExcept = !except.empty() && detail::toFsPath (except, exceptPath);

    for (const auto& folderText : folders)
    {
        fs::path folder;
        if (!detail::toFsPath (folderText, folder))
            continue;
        for (const auto& file : filesNamedLike (folder, fileName))
        {
            std::error_code error;
            if (hasExcept && fs::equivalent (file, exceptPath, error))
                continue;
            out.path = detail::fromFsPath (file);
            out.name = validated;
            if (std::string product, stored; readHeader (file, product, stored))
                out.name = stored;
            return true;
        }
    }
    return false;
}

bool Store::readHeader (const fs::path& file, std::string& product, std::string& name)
{
    std::string prefix;
    std::size_t pos = 0;
    return readPrefix (file, prefixBytes, prefix) && detail::parseHeaderLines (prefix, pos, product, name).ok();
}

bool Store::readPrefix (const fs::path& file, std::size_t maxBytes, std::string& out)
{
    out.clear();
    if (!isRegularFile (file))
        return false;
    std::ifstream stream (file, std::ios::binary);
    if (!stream)
        return false;
    out.resize (maxBytes);
    stream.read (out.data(), (std::streamsize)maxBytes);
    out.resize ((std::size_t)stream.gcount());
    return !out.empty();
}

bool Store::ownedFile (const std::string& path, fs::path& out) const
{
    if (path.empty())
        return false;
    for (std::size_t start = 0; start <= path.size();)
    {
        const auto end = std::min (path.find_first_of ("/\\", start), path.size());
        if (path.compare (start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }

    fs::path file;
    if (!detail::toFsPath (path, file))
        return false;
    const auto fileName = detail::fromFsPath (file.filename());
    if (fileName.empty() || fileName == "." || fileName == ".." || !detail::isPresetFileName (fileName))
        return false;

    const auto key = folderKey (file.parent_path().lexically_normal());
    const auto inStore = std::any_of (folders.begin(), folders.end(),
                                      [&key] (const std::string& folderText)
                                      {
                                          fs::path folder;
                                          return detail::toFsPath (folderText, folder) && folderKey (folder) == key;
                                      });
    if (!inStore || !isRegularFile (file))
        return false;
    out = file;
    return true;
}

PresetResult Store::load (const std::string& path, Preset& out) const
{
    out = {};

    fs::path file;
    if (!ownedFile (path, file))
        return PresetResult::failure (codes::notOwned, "That is not one of this plugin's presets.");
    if (!isRegularFile (file))
        return PresetResult::failure (codes::missing, "The preset file is missing.");

    std::error_code error;
    const auto size = fs::file_size (file, error);
    if (error)
        return PresetResult::failure (codes::readFailed, "Could not read the preset.");
    const auto tooLarge = PresetResult::failure (codes::tooLarge, "That file is too large to be a preset.");
    if (size > limits::maxFileBytes)
        return tooLarge;

    std::ifstream stream (file, std::ios::binary);
    if (!stream)
        return PresetResult::failure (codes::readFailed, "Could not read the preset.");
    // One byte more than allowed tells a file that grew since its size was read.
    std::string text (limits::maxFileBytes + 1, '\0');
    stream.read (text.data(), (std::streamsize)text.size());
    text.resize ((std::size_t)stream.gcount());
    if (text.size() > limits::maxFileBytes)
        return tooLarge;

    if (text.find_first_of (std::string_view ("\0\r", 2)) != std::string::npos)
        return PresetResult::failure (codes::damaged, damagedMessage);

    Preset preset;
    std::size_t pos = 0;
    if (auto result = detail::parseHeaderLines (text, pos, preset.product, preset.name); !result.ok())
        return result;
    if (preset.product != productCode)
        return PresetResult::failure (codes::otherProduct, "This preset belongs to a different plugin.");
    if (auto result = detail::parseBody (text, pos, preset); !result.ok())
        return result;

    out = std::move (preset);
    return PresetResult::success();
}
} // namespace tamsic::presets
