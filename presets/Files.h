#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Preset folders and path conversions. Paths travel as UTF-8 text and become filesystem paths only
// where they are used. Nothing here touches the disk.
namespace tamsic::files
{
// The product's preset folders in order of preference (the first is written first); empty when the
// product folder name is not a valid folder name. On Linux the data root of the account is
// `dataHome` when given (XDG_DATA_HOME), else the account home's ".local/share"; a differing
// sandbox home adds its own ".local/share" folder second.
std::vector<std::string> userPresetDirectoriesFor (bool windows, const std::string& appData,
                                                   const std::string& accountHome, const std::string& sandboxHome,
                                                   const std::string& productFolder, const std::string& dataHome = {});

// The folders of this machine and account.
std::vector<std::string> defaultUserPresetDirectories (const std::string& productFolder);

// The password database's home of this account, else HOME, else empty.
std::string accountHomeDirectory();
// HOME when set and different from the account home (a sandboxed host's container), else empty.
std::string sandboxHomeDirectory();

bool toPath (const std::string& utf8, std::filesystem::path& out);
} // namespace tamsic::files

namespace tamsic::presets::detail
{
bool toFsPath (const std::string& utf8, std::filesystem::path& out);
std::string fromFsPath (const std::filesystem::path& path);
bool childPath (const std::filesystem::path& folder, const std::string& name, std::filesystem::path& out);
} // namespace tamsic::presets::detail
