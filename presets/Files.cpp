/*
 * Works out where a product's user presets live and converts between UTF-8 text and filesystem
 * paths. The folder rules sit in one function that takes its surroundings as arguments, and a thin
 * wrapper feeds it the password database, HOME and XDG_DATA_HOME. The account's folder comes
 * first, and a differing HOME can add a second.
 */
#include "presets/Files.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace tamsic::files
{
namespace
{
    constexpr std::size_t maxProductFolderBytes = 120;

#if defined(__APPLE__)
    constexpr const char* homeDataTail = "/Library/Application Support";
#else
    constexpr const char* homeDataTail = "/.local/share";
#endif
    constexpr const char* presetsTail = "/Tamsic Audio/Presets/";

    // The name becomes a single path component, so separators and dot names are refused, along
    // with forms that Windows cannot store, such as a trailing blank or dot. Bytes from 0x80 up
    // are allowed, so UTF-8 names work.
    bool isValidProductFolder (std::string_view name)
    {
        if (name.empty() || name.size() > maxProductFolderBytes || name == "." || name == ".." || name.back() == ' ' ||
            name.back() == '.')
            return false;
        constexpr std::string_view refused = "\"*/:<>?\\|";
        for (const auto c : name)
        {
            const auto byte = static_cast<unsigned char> (c);
            if (byte < 0x20 || byte == 0x7f || refused.find (c) != std::string_view::npos)
                return false;
        }
        return true;
    }

    std::string environment (const char* name)
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? value : "";
    }

    // XDG_DATA_HOME counts only when absolute, as the XDG rules say.
    std::string xdgDataHome()
    {
        auto value = environment ("XDG_DATA_HOME");
        return !value.empty() && value.front() == '/' ? value : std::string();
    }
} // namespace

std::vector<std::string> userPresetDirectoriesFor (bool windows, const std::string& appData,
                                                   const std::string& accountHome, const std::string& sandboxHome,
                                                   const std::string& productFolder, const std::string& dataHome)
{
    std::vector<std::string> folders;
    if (!isValidProductFolder (productFolder))
        return folders;

    if (windows)
    {
        if (!appData.empty())
            folders.push_back (appData + "\\Tamsic Audio\\Presets\\" + productFolder);
        return folders;
    }

    // A given data root replaces home and tail together. On Linux, account home /home/a gives
    // /home/a/.local/share/Tamsic Audio/Presets/X, while data root /data gives /data/Tamsic
    // Audio/Presets/X.
    if (!accountHome.empty())
        folders.push_back ((dataHome.empty() ? accountHome + homeDataTail : dataHome) + presetsTail + productFolder);
    if (!sandboxHome.empty())
    {
        auto folder = sandboxHome + homeDataTail + presetsTail + productFolder;
        // Both routes can lead to the same place, for example when the data root is the sandbox
        // home's own .local/share; the folder is then listed once.
        if (folders.empty() || folders.front() != folder)
            folders.push_back (std::move (folder));
    }
    return folders;
}

std::vector<std::string> defaultUserPresetDirectories (const std::string& productFolder)
{
    return userPresetDirectoriesFor (false, "", accountHomeDirectory(), sandboxHomeDirectory(), productFolder,
                                     xdgDataHome());
}

std::string accountHomeDirectory()
{
    constexpr long fallbackBufferSize = 16384;
    auto size = sysconf (_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, and that must not become the vector's size.
    if (size <= 0)
        size = fallbackBufferSize;
    std::vector<char> buffer ((std::size_t)size);
    passwd record{};
    passwd* found = nullptr;
    // A return of 0 with a null result means that the account has no entry, so both are tested.
    // pw_dir points into buffer, and the returned string copies it before buffer goes away.
    if (getpwuid_r (getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0')
        return found->pw_dir;
    return environment ("HOME");
}

std::string sandboxHomeDirectory()
{
    // When the account lookup itself fell back to HOME, the two are equal and no sandbox home is
    // reported.
    auto home = environment ("HOME");
    return !home.empty() && home != accountHomeDirectory() ? home : std::string();
}

bool toPath (const std::string& utf8, std::filesystem::path& out)
{
    // POSIX paths are bytes; UTF-8 text is taken as it is.
    out = std::filesystem::path (utf8);
    return true;
}
} // namespace tamsic::files

namespace tamsic::presets::detail
{
bool toFsPath (const std::string& utf8, std::filesystem::path& out)
{
    return files::toPath (utf8, out);
}

std::string fromFsPath (const std::filesystem::path& path)
{
    return path.string();
}

bool childPath (const std::filesystem::path& folder, const std::string& name, std::filesystem::path& out)
{
    std::filesystem::path child;
    if (!toFsPath (name, child))
        return false;
    // The name has to be relative: operator/ discards the folder when its right side is absolute.
    out = folder / child;
    return true;
}
} // namespace tamsic::presets::detail
