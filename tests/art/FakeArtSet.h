#pragma once

#include "art/Store.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// An in-memory resource table registered like an embedded art set, counting its lookups. Keep it
// alive as long as the store may read it.
class FakeArtSet
{
public:
    using Files = std::map<std::string, std::string>;

    explicit FakeArtSet (Files filesByName) : files (std::move (filesByName))
    {
        for (auto& [file, bytes] : files)
        {
            fileNames.push_back (file.c_str());
            // Resource names are unique keys of their own, so that lookups go through the table.
            resourceKeys.push_back ("res_" + file);
        }

        for (auto& key : resourceKeys)
            resourceNames.push_back (key.c_str());
    }

    void registerWith (tamsic::family::art::Store& store, const juce::String& name)
    {
        store.registerSet (name, resourceNames.data(), fileNames.data(), (int)fileNames.size(),
                           [this] (const char* resourceName, int& size) -> const char*
                           {
                               ++lookups;
                               for (size_t i = 0; i < resourceKeys.size(); ++i)
                               {
                                   if (resourceKeys[i] == resourceName)
                                   {
                                       if (onLookup)
                                           onLookup (fileNames[i]);
                                       const auto& bytes = files.at (fileNames[i]);
                                       size = (int)bytes.size();
                                       return bytes.data();
                                   }
                               }
                               size = 0;
                               return nullptr;
                           });
    }

    std::atomic<int> lookups{0};
    // Called with the file name before each lookup of a file; a test may throw from it.
    std::function<void (const std::string&)> onLookup;

private:
    std::map<std::string, std::string> files;
    std::vector<std::string> resourceKeys;
    std::vector<const char*> fileNames, resourceNames;
};

inline std::string encodedImage (const juce::Image& image, juce::ImageFileFormat&& format)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return {static_cast<const char*> (out.getData()), out.getDataSize()};
}

inline juce::Image filledImage (juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
{
    juce::Image image (format, w, h, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// Runs fn (index) on n threads released together, and joins them.
template <typename Fn>
void runTogether (int n, Fn&& fn)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;

    for (int i = 0; i < n; ++i)
        threads.emplace_back (
            [&, i]
            {
                ready.fetch_add (1);
                while (ready.load() < n)
                    std::this_thread::yield();
                fn (i);
            });

    for (auto& t : threads)
        t.join();
}

// Each test starts from a store of its own: the previous one is deleted as JUCE's shutdown would.
inline tamsic::family::art::Store& freshStore()
{
    delete tamsic::family::art::Store::getIfExists();
    return tamsic::family::art::Store::get();
}
