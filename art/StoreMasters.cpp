/*
 * Finds, decodes and caches the master images from which everything else is drawn. The message
 * thread decodes directly, or shares a decode already in flight; other threads get a cached image
 * or record a need, raise a flag and return empty. The drain pass later works through those needs
 * and restarts the jobs that listed them. Cache, needs and flights are changed under the store's
 * lock, while decoding runs outside it.
 */
#include "art/Store.h"

#include <algorithm>

namespace tamsic::family::art
{

juce::Image Store::decode (const void* data, size_t size)
{
    auto image = juce::ImageFileFormat::loadFrom (data, size);

    if (!image.isValid())
        return {};

    image = juce::SoftwareImageType().convert (image);

    // The pixel operations read 3- or 4-byte pixels; a single-channel image becomes ARGB.
    if (image.getFormat() != juce::Image::RGB && image.getFormat() != juce::Image::ARGB)
        image = image.convertedToFormat (juce::Image::ARGB);

    return image;
}

// If another thread cached the same key first, its image is returned and this one is dropped, so
// callers share one copy. An invalid image is not stored.
juce::Image Store::keep (ImageLru& cache, const juce::String& key, const juce::Image& image)
{
    const juce::ScopedLock sl (lock);

    if (auto cached = cache.find (key); cached.isValid())
        return cached;

    if (!image.isValid())
        return {};

    cache.add (key, image);
    return image;
}

juce::Image Store::master (const Set& set, const juce::String& stem, int scaleIndex)
{
    if (scaleIndex < 0 || scaleIndex >= masterScaleCount)
        return {};

    const auto base = stem + "_" + masterTag[(size_t)scaleIndex];
    int size = 0;
    const auto* data = resource (set, base + ".png", size);

    // A PNG takes precedence, and the JPEG is tried only when there is none.
    if (data == nullptr)
        data = resource (set, base + ".jpg", size);

    if (data == nullptr)
        return {};

    const auto key = set.name + "|" + base;

    // A holding scope turns down even a master that is already cached, as the cache is looked at
    // only further on.
    if (auto* missKey = Deferring::current(); missKey != nullptr && Deferring::holding())
    {
        if (missKey->isEmpty())
            *missKey = key;
        return {};
    }

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
        return decodeOnThisThread (key, data, size);

    // Another thread while a message loop runs: only the message thread decodes, so record a need.
    bool inserted = false;

    {
        const juce::ScopedLock sl (lock);

        if (auto cached = masterCache.find (key); cached.isValid())
            return cached;

        if (failedMasters.count (key) != 0)
            return {};

        auto* job = Job::current();
        const auto quiet = job != nullptr && job->quiet;
        auto existing = std::find_if (needs.begin(), needs.end(), [&key] (const Need& n) { return n.key == key; });

        // An ordinary request lifts a quiet need ahead of every quiet one.
        if (existing != needs.end() && !quiet && existing->quiet)
        {
            needs.erase (existing);
            existing = needs.end();
        }

        if (existing == needs.end())
        {
            const Need need{key, data, size, quiet};

            if (quiet)
            {
                needs.push_back (need);
            }
            else
            {
                const auto firstQuiet =
                    std::find_if (needs.begin(), needs.end(), [] (const Need& n) { return n.quiet; });
                needs.insert (firstQuiet, need);
                lastActivity = juce::Time::getMillisecondCounterHiRes();
            }

            inserted = true;
        }

        // The job lists the key even when another job had already recorded the need, since its
        // retry has to wait for that decode too.
        if (job != nullptr)
            job->needs.push_back (key);
    }

    wantsMain() = true;

    if (inserted)
        postDrain();

    return {};
}

// Decodes a key once for all threads that ask for it together. A waiter whose flight failed goes
// round again and may become the decoder itself.
juce::Image Store::decodeOnThisThread (const juce::String& key, const char* data, int size)
{
    for (;;)
    {
        std::shared_ptr<Flight> flight;
        bool decoder = false;

        {
            const juce::ScopedLock sl (lock);

            if (auto cached = masterCache.find (key); cached.isValid())
                return cached;

            if (auto* missKey = Deferring::current())
            {
                if (missKey->isEmpty())
                    *missKey = key;

                return {};
            }

            auto& slot = flights[key];

            if (slot == nullptr)
            {
                slot = std::make_shared<Flight>();
                decoder = true;
            }

            flight = slot;
        }

        if (!decoder)
        {
            flight->done.wait();

            if (!flight->failed)
                return flight->image;

            continue;
        }

        Landing landing (*this, key, flight);
        const auto oldWantsMain = wantsMain();
        wantsMain() = false;
        // The size is signed, so a negative one is raised to zero before the cast would turn it
        // into a huge length.
        auto image = decode (data, (size_t)juce::jmax (0, size));
        const auto failed = wantsMain();
        wantsMain() = oldWantsMain || failed;

        {
            const juce::ScopedLock sl (lock);

            // An image that failed to decode is not cached, but it still lands, so the waiters get
            // the same empty result without trying again.
            if (image.isValid() && !failed)
                masterCache.add (key, image);

            landing.land (image, failed);
        }

        return failed ? juce::Image() : image;
    }
}

// If the flight never landed, as when decoding throws, it is marked failed and removed so that a
// waiter can take over. The signal comes last, when image and flag are final.
Store::Landing::~Landing()
{
    if (!landed)
    {
        const juce::ScopedLock sl (store.lock);
        flight->image = {};
        flight->failed = true;
        store.flights.erase (key);
    }

    flight->done.signal();
}

// The caller must hold the lock, as this removes the flight from the shared map. The waiters are
// woken later, by the destructor.
void Store::Landing::land (const juce::Image& image, bool failed)
{
    flight->image = image;
    flight->failed = failed;
    store.flights.erase (key);
    landed = true;
}

} // namespace tamsic::family::art
