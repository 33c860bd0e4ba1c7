#pragma once

#include <juce_graphics/juce_graphics.h>

#include <list>
#include <map>

namespace tamsic::family::art
{

// A byte-budgeted image cache, most recently used first. Not thread-safe by itself: the store
// holds its lock around every use. The budget is soft: a single image larger than it is kept alone.
class ImageLru
{
public:
    struct Item
    {
        juce::String key;
        juce::Image image;
        juce::int64 cost = 0;
    };

    explicit ImageLru (juce::int64 budgetBytes) : budget (budgetBytes) {}

    // Bytes an image holds in the cache: RGB images take 3 per pixel, every other format 4.
    static juce::int64 costOf (const juce::Image&);

    // Stores an image under a key; a key already present keeps its image and its place.
    void add (const juce::String& key, const juce::Image&);
    // The image of a key, marked most recently used; null when absent.
    juce::Image find (const juce::String& key);
    void remove (const juce::String& key);
    void clear();

    bool contains (const juce::String& key) const { return index.count (key) != 0; }
    size_t size() const noexcept { return items.size(); }
    juce::int64 getBytes() const noexcept { return bytes; }
    juce::int64 getBudget() const noexcept { return budget; }
    const std::list<Item>& getItems() const noexcept { return items; }

private:
    std::list<Item> items;
    std::map<juce::String, std::list<Item>::iterator> index;
    juce::int64 bytes = 0;
    const juce::int64 budget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageLru)
};

} // namespace tamsic::family::art
