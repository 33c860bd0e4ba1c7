#pragma once

#include "art/Crop.h"
#include "art/Curve.h"
#include "art/Glow.h"
#include "art/ImageLru.h"
#include "art/KnobArt.h"
#include "art/Lift.h"
#include "art/Region.h"
#include "art/Workers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tamsic::family::art
{

// The process-wide art store shared by every plug-in instance and editor: the registered art sets
// and their contracts, decoded masters, rendered sprites and backdrops, and the background jobs that
// render them so that painting never waits. Created by the first get() on any thread; its caches are
// emptied when the last processor and editor holders are gone; deleted at JUCE shutdown.
class Store : public juce::DeletedAtShutdown
{
public:
    // One registered art set: its generated resource table and, once parsed, its contract.
    struct Set
    {
        using Lookup = std::function<const char*(const char* resourceName, int& size)>;

        juce::String name;
        const char* const* resourceNames = nullptr;
        const char* const* originalFilenames = nullptr;
        int count = 0;
        // Null while the name is not registered.
        Lookup lookup;
        bool parsed = false;

        bool hasLamp = false, hasHeader = false, hasHeadKey = false;
        float headerH = 48.0f;
        std::vector<juce::Point<float>> headerPits;
        juce::Point<int> headKeySize;
        juce::Rectangle<float> headKeyCell;
        float headKeyEdge = 1.1f;
        std::array<int, 2> headKeyEnds{16, 16};
        juce::String headKeyBody, headKeyHover;
        std::map<int, KnobArt> knobs;
        std::map<juce::String, Region> regions;
        std::map<juce::String, Crop> crops;
        juce::Point<int> lampSize;
        juce::Point<float> lampCentre;
        float lampR = 3.6f;
        juce::String lampBody, lampLight;
        juce::Point<int> frame;
        juce::String deck;
        juce::Colour mean{0x00000000};
    };

    using Task = std::function<void (Store&)>;

    // A master waiting to be decoded on the message thread.
    struct Need
    {
        juce::String key;
        const char* data = nullptr;
        int size = 0;
        bool quiet = false;
    };

    // A long operation in progress (a master decode or a backdrop resample); callers of the same
    // key wait on it instead of repeating the work.
    struct Flight
    {
        juce::WaitableEvent done{true};
        juce::Image image;
        // The result is unusable (the work itself met a missing master); waiters start over.
        bool failed = false;
    };

    // The job running on this thread.
    struct Job
    {
        bool quiet = false;
        // Keys of the masters the task found missing, in the order met.
        std::vector<juce::String> needs;

        static Job*& current() noexcept;
    };

    struct Retry
    {
        juce::String key;
        Task task;
        int attempt = 0;
        bool quiet = false;
        std::vector<juce::String> needs;
    };

    struct Parked
    {
        juce::String key;
        Task task;
    };

    // A component area to repaint after the next finished job; an empty area is the whole component.
    struct Waiter
    {
        juce::WeakReference<juce::Component> component;
        juce::Rectangle<int> area;
    };

    // An image converted to a graphics context's native type.
    struct Native
    {
        juce::ImagePixelData::Ptr source;
        juce::Image converted;
        int typeId = 0;
        juce::int64 cost = 0;
    };

    // Painters open one around a render call: inside it nothing long (a decode, a resample) runs
    // on this thread; the first missing key is recorded and the render returns a null image. A
    // holding scope lets through only what is cached already: every master counts as missing.
    class Deferring
    {
    public:
        explicit Deferring (bool holding = false) noexcept;
        ~Deferring();

        // The miss key of the innermost open scope on this thread; null when none is open.
        static juce::String*& current() noexcept;
        // Whether the innermost open scope on this thread holds.
        static bool& holding() noexcept;

        juce::String missKey;

    private:
        juce::String* previous = nullptr;
        bool previousHolding = false;

        JUCE_DECLARE_NON_COPYABLE (Deferring)
    };

    static constexpr juce::int64 spriteBudget = 48 * 1024 * 1024;
    static constexpr juce::int64 deckBudget = 64 * 1024 * 1024;
    static constexpr juce::int64 masterBudget = 128 * 1024 * 1024;
    static constexpr juce::int64 nativeBudget = 96 * 1024 * 1024;

    //==============================================================================================
    // Lifecycle and holders

    // The store, created (with the family set registered) on the first call. Any thread.
    static Store& get();
    // Null before the first get() and after destruction.
    static Store* getIfExists() noexcept;

    // Public so that JUCE's shutdown and tests can delete it; get() then builds a new one.
    ~Store() override;

    // Adds to the holder counters and, after a release, empties the caches once no processor and no
    // editor holds the store. Any thread; the check itself runs on the message thread.
    static void holdersChanged (int editorDelta, int instanceDelta);
    static std::atomic<int>& editorCount() noexcept;
    static std::atomic<int>& instanceCount() noexcept;

    // Registers an embedded art set; the first registration of a name wins and its contract is
    // parsed on first lookup.
    void registerSet (const juce::String& name, const char* const* resourceNames, const char* const* originalFilenames,
                      int count, Set::Lookup lookup);

    // Empties the image caches; contracts, typefaces and work in progress are kept.
    void trim();

    // The family typeface (weight 400 or 600) at a height, or JUCE's default face without it.
    juce::Font font (float height, bool bold, float kerning);

    //==============================================================================================
    // Sets and contracts

    const Set* find (const juce::String& name);
    const char* resource (const Set&, const juce::String& fileName, int& size) const;
    bool hasFile (const Set&, const juce::String& stem, int scaleIndex) const;
    const Region* region (const juce::String& setName, const juce::String& regionName);
    // The named set when it defines the part, else the family set when it does, else null.
    const Set* setWithKnob (const juce::String& setName, int px);
    const Set* setWithLamp (const juce::String& setName);
    const Set* setWithHeadKey (const juce::String& setName);

    static juce::Point<float> pointOf (const juce::var&);
    static juce::Rectangle<int> rectOf (const juce::var&);
    static juce::Rectangle<float> rectfOf (const juce::var&);

    //==============================================================================================
    // Masters and caches

    // The decoded master of a stem, or null when the set has no such file, when this caller may not
    // decode it now (a need is recorded instead), or when its decode failed. Any thread.
    juce::Image master (const Set&, const juce::String& stem, int scaleIndex);
    // PNG or JPEG bytes as a software image: RGB and ARGB as decoded, any other format as ARGB.
    static juce::Image decode (const void* data, size_t size);
    // The image already cached under the key, else `image` after storing it. Any thread.
    juce::Image keep (ImageLru& cache, const juce::String& key, const juce::Image& image);

    // Raised on this thread by master() when it recorded a need instead of decoding.
    static bool& wantsMain() noexcept;

    //==============================================================================================
    // Background rendering

    // Re-runs the drain pass: every 1 ms while ordinary needs wait, 16 ms while only idle-time work
    // does, stopped otherwise.
    class DrainTimer : public juce::Timer
    {
    public:
        explicit DrainTimer (Store& s) : store (s) {}
        void timerCallback() override { store.drainMain(); }

    private:
        Store& store;
    };

    static constexpr int maxAttempt = 8;       // a job runs at most 9 times
    static constexpr double idleMs = 100.0;    // quiet work waits this long after foreground work
    static constexpr double drainPassMs = 8.0; // a drain pass stops decoding after this long

    // Renders art without ever waiting. Off screen the render runs at once (decoding as needed).
    // On screen it runs inside a Deferring scope; when something was missing the component's area
    // is registered for a repaint, the render is queued as a job keyed by the first miss, and a
    // null image is returned so the caller paints its fallback. Message thread.
    // Inside a window whose art is held (holdArt) only what is cached is drawn: a miss renders and
    // queues nothing, and the window repaints once it lets go. A job queued with `forWant` runs
    // only while some requester still wants that (want).
    template <typename Render>
    juce::Image ask (const juce::Component& component, juce::Rectangle<int> area, Render render, bool* missed = nullptr,
                     const juce::String& forWant = {})
    {
        if (missed != nullptr)
            *missed = false;

        if (component.getPeer() == nullptr)
            return render (*this);

        const auto held = artHeld (component);
        juce::String missKey;
        juce::Image image;
        {
            const Deferring scope (held);
            image = render (*this);
            missKey = scope.missKey;
        }

        if (missKey.isEmpty())
            return image;

        if (missed != nullptr)
            *missed = true;
        if (held)
            return {};

        await (component, area);
        // The render caches what it makes; the job only has to run it.
        queue (
            missKey, [render] (Store& s) { render (s); }, false, forWant);
        return {};
    }

    // While a window's size is still changing its painters draw only cached art, so that sizes it
    // merely passes through cost nothing; the holder repaints the window when it lets go. Message
    // thread.
    void holdArt (const juce::Component& window, bool hold);
    // True inside a window whose art is held.
    bool artHeld (const juce::Component&) const;

    // What a requester waits for now (empty: nothing), replacing what it wanted before. A job
    // queued for a want that no requester has any more is dropped before it starts. Any thread.
    void want (const void* requester, const juce::String& thing);

    // Repaints this area of the component (an empty area: all of it) after the next finished job;
    // areas of one component are united. Message thread.
    void await (const juce::Component&, juce::Rectangle<int> area);
    // Runs a job on the workers unless its key is queued, running, retrying or parked already.
    // A parked job waits until the store is idle and then runs quietly. Any thread.
    // Queued with `forWant`, it is dropped when no requester wants that when it is about to start.
    void queue (const juce::String& key, Task task, bool park, const juce::String& forWant = {});
    void run (const juce::String& key, Task task, int attempt, bool quiet);
    // Posts one drain pass to the message thread unless one is posted already. Any thread.
    void postDrain();
    // Decodes waiting masters for about 8 ms (or one quiet master or parked job when idle), reruns
    // the retries whose masters are ready, and rearms the drain timer. Message thread.
    void drainMain();

    //==============================================================================================
    // Sprites and backdrops. Every renderer returns a null image and caches nothing while a master
    // it needs is missing (deferred inside a painter's scope, or left for the message thread).

    // One lit light of a deck patch: the crop stem of its light mask and its glow.
    struct Lit
    {
        juce::String light;
        Glow glow;
    };

    // A deck patch and where it belongs, in device pixels of the whole backdrop.
    struct Patched
    {
        juce::Image image;
        juce::Rectangle<int> area;
    };

    static constexpr int decksKeptPerSet = 3;
    // Above this many device pixels per design unit the x36 masters beat enlarged x2 ones.
    static constexpr double largeMasterRatio = 2.001;

    // The cache-key text of a glow: "|" + hex ARGB + ":" + strength, white and keep in thousandths.
    static juce::String glowKey (Glow);

    // A knob frame composed from body, cap and light at sizePx device pixels square. Any thread.
    juce::Image knobSprite (const juce::String& set, int px, int frame, Glow, int sizePx, bool dim);
    // Renders a knob frame on the workers ahead of painting, decoding its masters here when it can.
    void prepareKnob (const juce::String& set, int px, int frame, Glow, int sizePx, bool dim);
    // Asks for the three masters a knob frame at this size would need.
    void warmKnobMasters (const juce::String& set, int px, int sizePx, bool dim);
    // warmKnobMasters now when this thread may decode and the knob is not shown, else when idle.
    void warmKnob (const juce::String& set, int px, int sizePx, bool dim, bool shown);

    // The lamp with its lit light, sizePx device pixels wide. Any thread.
    juce::Image lampSprite (const juce::String& set, Glow, int sizePx);
    // A header key `width` design units wide at `scale` device pixels per unit: its ends as drawn,
    // its middle a flat averaged strip. Any thread.
    juce::Image headKeySprite (const juce::String& set, bool hover, float width, float scale);

    // The set's backdrop at w x h device pixels; one render per size at a time, the last three
    // sizes of a set kept. Never rendered inside a Deferring scope. Any thread.
    juce::Image deck (const juce::String& set, int w, int h);
    // Renders that deck on the workers, and decodes its overlays' masters once the store is idle.
    // Given a requester, the render is for its want of the deck and dropped once nobody wants it.
    void prepareDeck (const juce::String& set, int w, int h, const void* requester = nullptr);
    // The deck cache's key, and the want of that deck.
    static juce::String deckKey (const juce::String& set, int w, int h);
    // The part of a w x h backdrop under state overlay `stem` (the plain deck when it is empty),
    // with lights lit and lifts shaded. Empty when there is nothing to draw. Any thread.
    Patched patch (const juce::String& set, const juce::String& stem, const std::vector<Lit>& lits, int w, int h,
                   const std::vector<Lift>& lifts);

    //==============================================================================================
    // Drawing

    // The image in the form the graphics context draws fastest: itself on the software renderer,
    // else converted once and kept in the native-image cache. Message thread.
    juce::Image forContext (juce::Graphics&, const juce::Image&);
    // The native-image cache lookup behind forContext, for a given image type.
    juce::Image nativeFor (const juce::Image&, const juce::ImageType&);

    //==============================================================================================
    // State. Everything up to `lock` is guarded by it, except `waiters` and `heldWindows` (message
    // thread only).

    std::map<juce::String, Set> sets;
    const Curve curve;
    ImageLru spriteCache{spriteBudget};
    ImageLru deckCache{deckBudget};
    ImageLru masterCache{masterBudget};
    std::list<Native> nativeCache;
    juce::int64 nativeBytes = 0;
    std::array<juce::Typeface::Ptr, 2> typefaces;
    bool fontsLoaded = false;
    std::map<juce::String, std::vector<juce::String>> deckSizes;
    std::vector<Need> needs;
    std::vector<Retry> retries;
    std::vector<Parked> parked;
    int pending = 0;
    double lastActivity = 0.0;
    std::set<juce::String> failedMasters;
    std::map<juce::String, std::shared_ptr<Flight>> flights;
    std::set<juce::String> queuedKeys;
    bool stopping = false;
    // Each requester's current want, and the want each droppable queued job is for.
    std::map<const void*, juce::String> wants;
    std::map<juce::String, juce::String> jobWants;
    std::vector<Waiter> waiters;
    // Windows whose art is held; message thread only.
    std::vector<juce::WeakReference<juce::Component>> heldWindows;
    juce::CriticalSection lock;
    // Set by whoever posts a drain message, lowered by that message on the message thread.
    std::atomic<bool> drainPosted{false};
    DrainTimer drainTimer{*this};
    // The two worker threads, made by the first accepted queue().
    std::unique_ptr<Workers> workers;

private:
    Store();

    // Ends a flight on every way out of the work it stands for: its waiters are always woken, and
    // a flight left by an exception is failed (its waiters start over) and gone from `flights`.
    class Landing
    {
    public:
        Landing (Store& s, const juce::String& k, std::shared_ptr<Flight> f)
            : store (s), key (k), flight (std::move (f))
        {
        }
        ~Landing();

        // Hands the result to the waiters and takes the flight out of `flights`. Caller holds `lock`.
        void land (const juce::Image& image, bool failed);

    private:
        Store& store;
        const juce::String key;
        std::shared_ptr<Flight> flight;
        bool landed = false;

        JUCE_DECLARE_NON_COPYABLE (Landing)
    };

    void parse (Set&);
    void releaseCheck();
    juce::Image decodeOnThisThread (const juce::String& key, const char* data, int size);
    void runJob (const juce::String& key, const Task& task, int attempt, bool quiet);
    // Ends a job's claim on its key; an ordinary job also leaves `pending`. Caller holds `lock`.
    void release (const juce::String& key, bool quiet);
    // A job queued for a want that no requester has any more. Caller holds `lock`.
    bool unwanted (const juce::String& key) const;
    void repaintWaiters();

    // A renderer's masters were missing: a painter's scope recorded a miss or this thread left
    // a decode to the message thread.
    static bool mastersMissing() noexcept;
    // This thread may decode now: it is the message thread (or none runs) and no scope defers.
    static bool mayDecodeHere() noexcept;
    const KnobArt* knobArt (const juce::String& set, int px, const Set*& found);

    static juce::CriticalSection& creationLock();
    // Written under creationLock() and by the destructor; read by any thread without a lock.
    static std::atomic<Store*> instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Store)
};

} // namespace tamsic::family::art
