#include "FuzzSupport.h"

#include "presets/Preset.h"
#include "presets/Store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Any file in a preset folder is listed or passed over, loaded or refused with a message, never a
// crash; whatever loads writes back out and reads in again the same.
namespace
{
std::filesystem::path folder;

void check (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    folder = std::filesystem::temp_directory_path() / ("wispel-preset-fuzz-" + std::to_string (getpid()));
    std::filesystem::create_directories (folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = folder / "Fuzz.tmpreset";
    std::ofstream (file, std::ios::binary | std::ios::trunc).write (reinterpret_cast<const char*> (data), (std::streamsize) size);

    const tamsic::presets::Store store { "Wspl", { folder.string() } };
    (void) store.list();

    tamsic::presets::Preset preset;
    if (store.load (file.string(), preset).ok())
    {
        std::string text;
        check (tamsic::presets::serialize (preset, text).ok());
        std::ofstream (file, std::ios::binary | std::ios::trunc) << text;
        tamsic::presets::Preset again;
        check (store.load (file.string(), again).ok());
        check (again.name == preset.name && again.params == preset.params && again.extras == preset.extras);
    }
    return 0;
}
