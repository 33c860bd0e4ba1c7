/*
 * Owns the life of the one shared art store: its creation on first use, its shutdown, and the
 * release of its caches when the last holder goes. Editors and processors are counted in statics
 * outside the store, so counting never creates it; a falling count leads through holdersChanged()
 * and releaseCheck() to trim(). Registered sets and typefaces outlast a trim, so the store stays
 * usable afterwards. `lock` guards the caches, the sets and the parked work, while creationLock()
 * guards only the creation.
 */
#include "art/Store.h"

#include <TamsicFamilyArt.h>

namespace tamsic::family::art
{

std::atomic<Store*> Store::instance{nullptr};

// A function-local static is built on first call, so the lock is ready even for a caller that runs
// during static initialisation.
juce::CriticalSection& Store::creationLock()
{
    static juce::CriticalSection cs;
    return cs;
}

std::atomic<int>& Store::editorCount() noexcept
{
    static std::atomic<int> count{0};
    return count;
}

std::atomic<int>& Store::instanceCount() noexcept
{
    static std::atomic<int> count{0};
    return count;
}

Store::Job*& Store::Job::current() noexcept
{
    thread_local Job* job = nullptr;
    return job;
}

bool& Store::wantsMain() noexcept
{
    thread_local bool flag = false;
    return flag;
}

juce::String*& Store::Deferring::current() noexcept
{
    thread_local juce::String* missKey = nullptr;
    return missKey;
}

bool& Store::Deferring::holding() noexcept
{
    thread_local bool held = false;
    return held;
}

// Scopes nest: the initialisers read the thread's outer values before the body replaces them, and
// the destructor puts them back. Since current() then points into this object, it must end on the
// thread that made it, in reverse order of creation.
Store::Deferring::Deferring (bool hold) noexcept : previous (current()), previousHolding (holding())
{
    current() = &missKey;
    holding() = hold;
}

Store::Deferring::~Deferring()
{
    current() = previous;
    holding() = previousHolding;
}

//==================================================================================================
Store& Store::get()
{
    // Acquire pairs with the release below: a thread that sees the pointer sees a built store.
    if (auto* s = instance.load (std::memory_order_acquire))
        return *s;

    const juce::ScopedLock sl (creationLock());

    // Tested again under the lock, as another thread may have built the store since the first
    // load.
    if (instance.load (std::memory_order_relaxed) == nullptr)
        instance.store (new Store(), std::memory_order_release);

    return *instance.load (std::memory_order_relaxed);
}

Store* Store::getIfExists() noexcept
{
    return instance.load (std::memory_order_acquire);
}

Store::Store()
{
    registerSet ("family", TamsicFamilyArt::namedResourceList, TamsicFamilyArt::originalFilenames,
                 TamsicFamilyArt::namedResourceListSize, TamsicFamilyArt::getNamedResource);
}

Store::~Store()
{
    {
        // Held for this block only: a worker job waiting for `lock` could otherwise never finish,
        // and stop() below would wait for it forever.
        const juce::ScopedLock sl (lock);
        stopping = true;

        for (const auto& p : parked)
            queuedKeys.erase (p.key);

        parked.clear();
    }

    // Running jobs use this store and its caches: wait for every one of them to finish before any
    // member goes away, however long it takes.
    if (workers != nullptr)
        workers->stop();

    drainTimer.stopTimer();

    auto* self = this;
    // Clears the shared pointer only if it still refers to this store.
    instance.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);
}

//==================================================================================================
void Store::holdersChanged (int editorDelta, int instanceDelta)
{
    editorCount().fetch_add (editorDelta);
    instanceCount().fetch_add (instanceDelta);

    // Only a falling count can leave the store without holders.
    if (editorDelta >= 0 && instanceDelta >= 0)
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return;

    // Captures no store but looks it up when it runs, since a posted check may run after the store
    // is gone.
    auto check = []
    {
        if (auto* s = getIfExists())
            s->releaseCheck();
    };

    if (mm->isThisTheMessageThread())
        check();
    else
        juce::MessageManager::callAsync (check);
}

// Both counts must be 0: with no editor open but one processor alive, the caches stay. A repeated
// check is harmless, as trimming twice only clears empty caches.
void Store::releaseCheck()
{
    // The counters are read when the check runs: an editor opened since the release keeps the caches.
    if (editorCount().load() == 0 && instanceCount().load() == 0)
        trim();
}

void Store::registerSet (const juce::String& name, const char* const* resourceNames,
                         const char* const* originalFilenames, int count, Set::Lookup lookup)
{
    const juce::ScopedLock sl (lock);
    auto& set = sets[name];

    // The first registration of a name wins; a later one with the same name changes nothing.
    if (set.lookup != nullptr)
        return;

    set.name = name;
    set.resourceNames = resourceNames;
    set.originalFilenames = originalFilenames;
    set.count = count;
    set.lookup = std::move (lookup);
    set.parsed = false;
}

void Store::trim()
{
    const juce::ScopedLock sl (lock);
    spriteCache.clear();
    deckCache.clear();
    masterCache.clear();
    nativeCache.clear();
    nativeBytes = 0;
    deckSizes.clear();

    // The keys go together with their parked entries, or queuedKeys would go on listing work that
    // has been dropped.
    for (const auto& p : parked)
        queuedKeys.erase (p.key);

    parked.clear();
}

juce::Font Store::font (float height, bool bold, float kerning)
{
    juce::Typeface::Ptr face;

    {
        const juce::ScopedLock sl (lock);

        if (!fontsLoaded)
        {
            // Set before the attempt, so loading is tried once; a face that fails to load stays
            // null and font() falls back to a default font.
            fontsLoaded = true;

            if (const auto* family = find ("family"))
            {
                // The order matches the index used below: 0 for plain, 1 for bold.
                const char* files[] = {"Archivo-400.ttf", "Archivo-600.ttf"};

                for (size_t i = 0; i < typefaces.size(); ++i)
                {
                    int size = 0;

                    if (const auto* data = resource (*family, files[i], size))
                        typefaces[i] = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
                }
            }
        }

        // The counted pointer keeps the typeface alive after the lock is released.
        face = typefaces[bold ? 1 : 0];
    }

    auto result = face != nullptr ? juce::Font (face).withHeight (height)
                                  : juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);

    // A NaN kerning counts as set, as any value that is not exactly 0.
    if (!(kerning == 0.0f))
        return result.withExtraKerningFactor (kerning);

    return result;
}

} // namespace tamsic::family::art
