#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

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

// Runs the message loop until the condition holds; false when the time ran out first.
template <typename Condition>
bool pumpUntil (Condition done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}
