#pragma once

#include "presets/Preset.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tamsic::presets
{
// One listed user preset: the name stored in its file and the file's absolute UTF-8 path.
struct Entry
{
    std::string name;
    std::string path;
};

// A product's user preset files: its code and its folders in order of preference. Made afresh for
// every operation; message thread only.
struct Store
{
    std::string productCode;
    std::vector<std::string> folders;

    static constexpr std::size_t maxListed = 1000;
    // Every preset of a folder is read before the list is cut to its first maxListed, at some ten
    // microseconds a file; this bounds the time a folder of a great many files takes.
    static constexpr std::size_t maxExaminedPerFolder = 10000;
    static constexpr std::size_t prefixBytes = 4096;

    // The first maxListed presets of all folders, one per name ignoring ASCII case (the first folder
    // wins), sorted by that lowered name. Never fails; unreadable files are passed over.
    std::vector<Entry> list() const;

    // Whether the file that `name` would be saved to exists in a folder, and the name stored in it
    // (the validated name when its header cannot be read). File names are matched ignoring ASCII
    // case, as the listing matches names; a file equivalent to `except` does not count.
    bool existingFor (const std::string& name, Entry& out, const std::string& except = {}) const;

    // Every preset file in `folder` whose name equals `fileName` ignoring ASCII case.
    static std::vector<std::filesystem::path> filesNamedLike (const std::filesystem::path& folder,
                                                              const std::string& fileName);

    // The product and name of a file's first lines; false when they do not parse.
    static bool readHeader (const std::filesystem::path& file, std::string& product, std::string& name);

    static bool readPrefix (const std::filesystem::path& file, std::size_t maxBytes, std::string& out);

    // Accepts only an existing preset file lying directly in one of the folders.
    bool ownedFile (const std::string& path, std::filesystem::path& out) const;

    // Reads and checks one preset file of this store. `out` is empty on every failure.
    PresetResult load (const std::string& path, Preset& out) const;
};
} // namespace tamsic::presets
