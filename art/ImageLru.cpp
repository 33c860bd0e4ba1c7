/*
 * Keeps the items in a list ordered by use and a map from each key to its place in the list; add,
 * remove and clear change both together. List iterators survive splicing, so find needs no map
 * update.
 */
#include "art/ImageLru.h"

namespace tamsic::family::art
{

juce::int64 ImageLru::costOf (const juce::Image& image)
{
    if (!image.isValid())
        return 0;

    const auto pixels = static_cast<juce::int64> (image.getWidth()) * image.getHeight();
    return pixels * (image.getFormat() == juce::Image::RGB ? 3 : 4);
}

void ImageLru::add (const juce::String& key, const juce::Image& image)
{
    // Returning before any change keeps bytes from counting the image twice.
    if (contains (key))
        return;

    const auto cost = costOf (image);
    items.push_front ({key, image, cost});
    index[key] = items.begin();
    bytes += cost;

    // The new item sits at the front, so it is never evicted by its own insertion.
    while (bytes > budget && items.size() > 1)
    {
        const auto& last = items.back();
        bytes -= last.cost;
        // Needs the key, so it comes before pop_back destroys the item.
        index.erase (last.key);
        items.pop_back();
    }
}

juce::Image ImageLru::find (const juce::String& key)
{
    const auto found = index.find (key);

    if (found == index.end())
        return {};

    items.splice (items.begin(), items, found->second);
    return found->second->image;
}

void ImageLru::remove (const juce::String& key)
{
    const auto found = index.find (key);

    if (found == index.end())
        return;

    // Read before the item is gone.
    bytes -= found->second->cost;
    items.erase (found->second);
    index.erase (found);
}

void ImageLru::clear()
{
    items.clear();
    index.clear();
    bytes = 0;
}

} // namespace tamsic::family::art
