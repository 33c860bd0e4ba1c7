#pragma once

#include "art/Store.h"
#include "tests/support/PumpUntil.h"

#include <TamsicFamilyArt_wispel.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

// Random pixels, with fully transparent and fully opaque ones mixed in so that alpha has hard edges
// for filters to ring on. Stored premultiplied, as JUCE stores every ARGB image.
inline juce::Image noise (int w, int h, int seed, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Random random (seed);
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto pick = random.nextInt (4);
            const auto alpha = juce::uint8 (pick == 0 ? 0 : pick == 1 ? 255 : random.nextInt (256));
            image.setPixelAt (x, y,
                              juce::Colour (juce::uint8 (random.nextInt (256)), juce::uint8 (random.nextInt (256)),
                                            juce::uint8 (random.nextInt (256)), alpha));
        }
    return image;
}

using testing_support::pumpUntil;

// Registers the embedded product art set under "wispel", as the editor does.
inline const tamsic::family::art::Store::Set& registerProductSet (tamsic::family::art::Store& store)
{
    store.registerSet ("wispel", TamsicFamilyArt_wispel::namedResourceList, TamsicFamilyArt_wispel::originalFilenames,
                       TamsicFamilyArt_wispel::namedResourceListSize, TamsicFamilyArt_wispel::getNamedResource);
    return *store.find ("wispel");
}

// Every byte of an image, row after row, without the padding between rows.
inline std::vector<juce::uint8> bytesOf (const juce::Image& image)
{
    const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
    std::vector<juce::uint8> bytes;
    for (int y = 0; y < d.height; ++y)
        bytes.insert (bytes.end(), d.getLinePointer (y), d.getLinePointer (y) + d.width * d.pixelStride);
    return bytes;
}

// Lets the store's running and retrying jobs finish (parked ones may wait for idleness), then
// deletes it as JUCE's shutdown would.
inline void settleAndDelete (tamsic::family::art::Store& store)
{
    pumpUntil (
        [&store]
        {
            const juce::ScopedLock sl (store.lock);
            return store.queuedKeys.size() == store.parked.size();
        });
    delete &store;
}
