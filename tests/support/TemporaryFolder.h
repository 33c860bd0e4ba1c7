#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testing_support
{
// A fresh folder below the system's temporary folder, removed with everything in it at the end of
// the test. Tests never touch the real home.
struct TemporaryFolder
{
    TemporaryFolder()
    {
        const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
        // The process id keeps test processes that run side by side out of each other's folders.
        folder = base.getNonexistentChildFile ("wispel-test-" + juce::String ((int) ::getpid()) + "-", {}, false);
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    std::filesystem::path path() const { return folder.getFullPathName().toStdString(); }
    std::string text() const { return folder.getFullPathName().toStdString(); }

    // Writes `bytes` to `name` below the folder, creating sub-folders; returns the file's path.
    std::string write (const std::string& name, const std::string& bytes) const
    {
        const auto file = path() / name;
        std::filesystem::create_directories (file.parent_path());
        std::ofstream (file, std::ios::binary) << bytes;
        return file.string();
    }

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

inline std::string readFile (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    return {std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>()};
}
} // namespace testing_support
