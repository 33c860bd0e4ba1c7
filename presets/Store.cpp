/*
 * Finds a product's user preset files, picks one file per name, and reads them back with checks.
 * Listing and name lookup parse only a bounded prefix of a file, while load runs the same header
 * parser over the whole text and hands the reached position to the body parser. Paths given out in
 * entries come back as plain text, so load first passes them through ownedFile, which ties them to
 * the store's folders. Nothing is written or cached here, and files or folders that fail during a
 * scan are passed over instead of ending it.
 */
#include "presets/Store.h"

#include "presets/Files.h"
#include "presets/PresetNames.h"

#include <algorithm>
#include <fstream>
#include <tuple>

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

    // Joining an empty path adds a trailing separator, so "/a/b" and "/a/b/" both become "/a/b/"
    // and compare equal. The work is purely on the text: links are not resolved, and a difference
    // in letter case gives a different key.
    std::string folderKey (const fs::path& folder)
    {
        return detail::fromFsPath ((folder / fs::path()).lexically_normal());
    }
} // namespace

std::vector<Entry> Store::list() const
{
    struct Found
    {
        std::string lowered;
        std::size_t folderIndex;
        Entry entry;
    };
    std::vector<Found> found;

    // Every file is read before the cap applies, so that the list is the first presets in its own
    // order, the same every time, and not whichever the disk returned first.
    for (std::size_t folderIndex = 0; folderIndex < folders.size(); ++folderIndex)
    {
        fs::path folder;
        if (!detail::toFsPath (folders[folderIndex], folder))
            continue;
        std::error_code error;
        // A folder that does not exist sets the error, so the loop below is skipped and the next
        // folder is tried. An error while stepping ends this folder only and keeps what it has
        // already given.
        fs::directory_iterator it (folder, fs::directory_options::skip_permission_denied, error);
        std::size_t examined = 0;

        // The bound counts every directory entry, not just presets, so unrelated files use it up
        // too.
        for (; !error && it != fs::directory_iterator() && examined < maxExaminedPerFolder;
             it.increment (error), ++examined)
        {
            const auto& path = it->path();
            std::string product, name;
            // The tests run from cheap to costly: the header is read only for a regular file with
            // the right extension.
            if (detail::isPresetFileName (detail::fromFsPath (path.filename())) && isRegularFile (path) &&
                readHeader (path, product, name) && product == productCode)
                found.push_back ({detail::asciiLower (name), folderIndex, {name, detail::fromFsPath (path)}});
        }
    }

    // Of the files of one name ignoring case, the first folder's wins; within a folder the exact
    // name and then the path decide, not the order of the disk.
    std::sort (found.begin(), found.end(),
               [] (const Found& a, const Found& b)
               {
                   return std::tie (a.lowered, a.folderIndex, a.entry.name, a.entry.path) <
                          std::tie (b.lowered, b.folderIndex, b.entry.name, b.entry.path);
               });
    // This relies on the sort above, since std::unique drops only neighbours and keeps the first.
    // With "Bass" in folder 0 and "bass" in folder 1, both lower to "bass", index 0 sorts first,
    // and folder 1's entry goes.
    found.erase (std::unique (found.begin(), found.end(),
                              [] (const Found& a, const Found& b) { return a.lowered == b.lowered; }),
                 found.end());

    std::vector<Entry> result;
    result.reserve (std::min (found.size(), maxListed));
    // The cap comes after duplicates are gone, so they take no places in the list.
    for (std::size_t i = 0; i < found.size() && result.size() < maxListed; ++i)
        result.push_back (std::move (found[i].entry));
    return result;
}

// The exact spelling comes first, and existingFor takes the first hit it may use. On a file system
// that ignores case, a file stored as "bass.tmpreset" and asked for as "Bass.tmpreset" appears
// twice, once under each spelling, so callers must compare files and not paths.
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

// An invalid name gives false just as a free one does, so callers that need to tell them apart
// validate first. `out` is written only when the result is true.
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
            // When the comparison fails, equivalent returns false and the file counts as existing,
            // so an error can block a name but not free it.
            if (hasExcept && fs::equivalent (file, exceptPath, error))
                continue;
            out.path = detail::fromFsPath (file);
            out.name = validated;
            // The product is read but not compared: another product's file under this file name
            // still occupies it.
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
    // A file shorter than maxBytes puts the stream into a failed state, so the byte count decides
    // and not the stream: a 300-byte file leaves 300 bytes. An empty file counts as unreadable.
    out.resize ((std::size_t)stream.gcount());
    return !out.empty();
}

bool Store::ownedFile (const std::string& path, fs::path& out) const
{
    if (path.empty())
        return false;
    // Each component is compared whole, so "a..b" passes while "x/../y" is refused. Both
    // separators split on every platform, and this must precede the normalising below, which would
    // fold ".." away unseen.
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

    // Only the direct parent is compared, so a preset in a subfolder of a store folder is not
    // owned.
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
    // Since ownedFile has already required a regular file, this is reached only when the file
    // vanishes between the two checks.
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
    // A file of exactly maxFileBytes fills all but one byte and passes; a longer one fills the
    // buffer and is refused.
    text.resize ((std::size_t)stream.gcount());
    if (text.size() > limits::maxFileBytes)
        return tooLarge;

    // The explicit length 2 is needed because the literal begins with a zero byte, which would
    // otherwise end it at once. Refusing carriage returns means a file saved with Windows line
    // endings counts as damaged.
    if (text.find_first_of (std::string_view ("\0\r", 2)) != std::string::npos)
        return PresetResult::failure (codes::damaged, damagedMessage);

    Preset preset;
    std::size_t pos = 0;
    if (auto result = detail::parseHeaderLines (text, pos, preset.product, preset.name); !result.ok())
        return result;
    // Checked before the body, so another plugin's preset is reported as such whatever its body
    // holds.
    if (preset.product != productCode)
        return PresetResult::failure (codes::otherProduct, "This preset belongs to a different plugin.");
    if (auto result = detail::parseBody (text, pos, preset); !result.ok())
        return result;

    // Parsing went into a local preset, so a failure halfway leaves `out` as emptied at the start.
    out = std::move (preset);
    return PresetResult::success();
}
} // namespace tamsic::presets
