/*
 * Reads a set's embedded contract.json into its Set record and answers lookups by set, region,
 * part and file name. Parsing is lazy: the first find() of a set runs parse() under the store's
 * lock, and the region and part lookups go through find(), so they see a finished contract. The
 * helpers turn loosely typed JSON values into plain fields, with a missing or short value giving
 * zero, an empty value or the field's default. Part lookups fall back from the named set to the
 * family set.
 */
#include "art/Store.h"

#include <cmath>
#include <cstring>

namespace tamsic::family::art
{

namespace
{
    // A value that is not an object yields a void var, so lookups can be chained through absent
    // sections: the end result then reads as 0 or an empty string.
    juce::var property (const juce::var& v, const char* name)
    {
        return v.getProperty (juce::Identifier (name), {});
    }

    // Contract integers cut a fraction toward zero; values beyond int's range are pinned to it.
    int intOf (const juce::var& v)
    {
        const auto d = static_cast<double> (v);

        // Tested before the clamp because NaN fails both of its comparisons and would reach the
        // int cast, where the result is undefined.
        if (!std::isfinite (d))
            return 0;

        return static_cast<int> (
            juce::jlimit<double> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), d));
    }

    // Halves go to even, as nearbyint does in the default rounding mode.
    int rounded (float value)
    {
        if (!std::isfinite (value))
            return 0;

        // 2.5 gives 2 and 3.5 gives 4, whereas intOf would cut 3.5 to 3.
        return static_cast<int> (juce::jlimit<double> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                       std::nearbyint (static_cast<double> (value))));
    }

    juce::Point<int> roundedPoint (const juce::var& v)
    {
        const auto p = Store::pointOf (v);
        return {rounded (p.x), rounded (p.y)};
    }

    bool isArrayOfAtLeast (const juce::var& v, int n)
    {
        // The callers index with v[i], which needs a real array and an index in range, so this
        // check has to come first.
        return v.isArray() && v.size() >= n;
    }

    // An opaque colour from [r, g, b]; anything shorter keeps the fallback.
    juce::Colour meanOf (const juce::var& v, juce::Colour fallback)
    {
        if (!isArrayOfAtLeast (v, 3))
            return fallback;

        // Each channel is cut to an integer, then clamped: 127.9 gives 127, 300 gives 255 and -5
        // gives 0.
        auto channel = [&v] (int i) { return static_cast<juce::uint8> (juce::jlimit (0, 255, intOf (v[i]))); };
        return juce::Colour (channel (0), channel (1), channel (2));
    }

    template <typename Fn>
    void forEachProperty (const juce::var& v, Fn&& fn)
    {
        if (auto* object = v.getDynamicObject())
            for (const auto& p : object->getProperties())
                fn (p.name.toString(), p.value);
    }

    KnobArt::Grid gridOf (const juce::var& v)
    {
        KnobArt::Grid g;
        g.size = intOf (property (v, "size"));
        // A missing, zero or negative column count becomes 1.
        g.cols = juce::jmax (1, intOf (property (v, "cols")));

        const auto cell = property (v, "cell");

        if (isArrayOfAtLeast (cell, 2))
        {
            g.cellW = rounded (static_cast<float> (static_cast<double> (cell[0])));
            g.cellH = rounded (static_cast<float> (static_cast<double> (cell[1])));
        }

        // A malformed entry becomes (0, 0) instead of being skipped, so that the entries after it
        // keep their index.
        if (const auto* at = property (v, "at").getArray())
            for (const auto& item : *at)
                g.at.push_back (isArrayOfAtLeast (item, 2) ? roundedPoint (item) : juce::Point<int>());

        return g;
    }

    // Leaves px and frames at 0 when they are absent, which is how parse() recognises an entry to
    // discard. Centre, radius and mean keep KnobArt's own defaults unless the contract gives
    // usable values.
    KnobArt knobOf (const juce::var& v)
    {
        KnobArt k;
        k.px = intOf (property (v, "px"));
        k.frames = intOf (property (v, "frames"));
        k.frame = static_cast<float> (static_cast<double> (property (v, "frame")));
        k.body = property (v, "body").toString();
        k.cap = property (v, "cap").toString();
        k.light = property (v, "light").toString();

        if (const auto centre = property (v, "centre"); isArrayOfAtLeast (centre, 2))
            k.centre = Store::pointOf (centre);

        if (const auto radius = static_cast<float> (static_cast<double> (property (v, "radius"))); radius > 0.0f)
            k.radius = radius;

        k.mean = meanOf (property (v, "mean"), k.mean);

        const auto dim = property (v, "dim");
        k.dimBody = property (dim, "body").toString();
        k.dimCap = property (dim, "cap").toString();

        const auto masters = property (v, "masters");

        // A scale whose tag is absent or null in the contract keeps its default grid.
        for (int i = 0; i < masterScaleCount; ++i)
            if (const auto grid = property (masters, masterTag[(size_t)i]); !grid.isVoid())
                k.masters[(size_t)i] = gridOf (grid);

        return k;
    }

    Region regionOf (const juce::var& v)
    {
        Region r;
        r.type = property (v, "type").toString();
        r.rect = Store::rectOf (property (v, "rect"));

        if (const auto* states = property (v, "states").getArray())
            for (const auto& s : *states)
                r.states.add (s.toString());

        if (const auto* lights = property (v, "lights").getArray())
            for (const auto& l : *lights)
                r.lights.push_back ({property (l, "file").toString(), Store::rectOf (property (l, "rect"))});

        if (const auto* keys = property (v, "keys").getArray())
            for (const auto& k : *keys)
                r.keys.push_back (Store::rectfOf (k));

        // A single "key" is appended after the "keys" list, so a region with two keys and a key
        // ends up with three, the single one last.
        if (const auto key = property (v, "key"); !key.isVoid())
            r.keys.push_back (Store::rectfOf (key));

        if (const auto* seats = property (v, "seats").getArray())
            for (const auto& s : *seats)
                r.seats.push_back (static_cast<float> (static_cast<double> (s)));

        r.seatY = static_cast<float> (static_cast<double> (property (v, "seatY")));
        r.cap = Store::pointOf (property (v, "cap"));
        r.centre = Store::pointOf (property (v, "centre"));
        r.r = static_cast<float> (static_cast<double> (property (v, "r")));
        return r;
    }
} // namespace

//==================================================================================================
juce::Point<float> Store::pointOf (const juce::var& v)
{
    if (!isArrayOfAtLeast (v, 2))
        return {};

    return {static_cast<float> (static_cast<double> (v[0])), static_cast<float> (static_cast<double> (v[1]))};
}

// The four numbers are x, y, width and height, not two corners: [10, 20, 30, 40] ends at x 40 and
// y 60.
juce::Rectangle<float> Store::rectfOf (const juce::var& v)
{
    if (!isArrayOfAtLeast (v, 4))
        return {};

    auto f = [&v] (int i) { return static_cast<float> (static_cast<double> (v[i])); };
    return {f (0), f (1), f (2), f (3)};
}

// Fractions are cut, not rounded as in roundedPoint: 1.9 becomes 1 here and 2 there.
juce::Rectangle<int> Store::rectOf (const juce::var& v)
{
    if (!isArrayOfAtLeast (v, 4))
        return {};

    return {intOf (v[0]), intOf (v[1]), intOf (v[2]), intOf (v[3])};
}

//==================================================================================================
const Store::Set* Store::find (const juce::String& name)
{
    // Held through parse(), so two threads cannot parse one set together and no caller gets a
    // half-filled one. The returned pointer outlives the lock: std::map does not move its elements
    // when others are added.
    const juce::ScopedLock sl (lock);
    const auto found = sets.find (name);

    if (found == sets.end())
        return nullptr;

    if (!found->second.parsed)
        parse (found->second);

    return &found->second;
}

// Fills the set from its contract; find() calls it with the lock held. An absent or null section
// leaves its fields and has-flag alone, but a section that is present overwrites its plain numbers
// even where one is missing: a lamp without "r" gets radius 0, not the default 3.6.
void Store::parse (Set& set)
{
    // Marked first: a missing or broken contract is not read again.
    set.parsed = true;

    int size = 0;
    const auto* data = resource (set, "contract.json", size);

    // The set stays registered without parts, so part lookups on it move on to the family set.
    if (data == nullptr)
        return;

    // The size is checked first because fromUTF8 takes a negative length to mean reading up to a
    // terminator. Empty or unparsable text gives a void var, and every section below then counts
    // as absent.
    const auto text = (size <= 0 || data[0] == 0) ? juce::String() : juce::String::fromUTF8 (data, size);
    const auto json = juce::JSON::parse (text);

    forEachProperty (property (json, "knobs"),
                     [&set] (const juce::String&, const juce::var& entry)
                     {
                         auto knob = knobOf (entry);

                         // Knobs are keyed by their own px, not by the property name, so of two
                         // entries with the same px the later one replaces the earlier.
                         if (knob.px > 0 && knob.frames > 0)
                             set.knobs[knob.px] = std::move (knob);
                     });

    if (const auto lamp = property (json, "lamp"); !lamp.isVoid())
    {
        set.hasLamp = true;
        set.lampSize = roundedPoint (property (lamp, "size"));
        set.lampCentre = pointOf (property (lamp, "centre"));
        set.lampR = static_cast<float> (static_cast<double> (property (lamp, "r")));
        set.lampBody = property (lamp, "body").toString();
        set.lampLight = property (lamp, "light").toString();
    }

    if (const auto key = property (json, "headkey"); !key.isVoid())
    {
        set.hasHeadKey = true;
        set.headKeySize = roundedPoint (property (key, "size"));
        set.headKeyCell = rectfOf (property (key, "cell"));
        set.headKeyEdge = static_cast<float> (static_cast<double> (property (key, "edge")));

        // The default of 16 and 16 stays unless both ends are given.
        if (const auto ends = property (key, "ends"); isArrayOfAtLeast (ends, 2))
            set.headKeyEnds = {intOf (ends[0]), intOf (ends[1])};

        set.headKeyBody = property (key, "body").toString();
        set.headKeyHover = property (key, "hover").toString();
    }

    if (const auto header = property (json, "header"); !header.isVoid())
    {
        set.hasHeader = true;
        set.headerH = static_cast<float> (static_cast<double> (property (header, "h")));

        if (const auto* pits = property (header, "pits").getArray())
            for (const auto& p : *pits)
                set.headerPits.push_back (pointOf (p));
    }

    set.frame = roundedPoint (property (json, "frame"));
    set.deck = property (json, "deck").toString();
    set.mean = meanOf (property (json, "mean"), set.mean);

    forEachProperty (property (json, "crops"),
                     [&set] (const juce::String& stem, const juce::var& entry) {
                         // A crop listed for only one scale gets an empty rectangle for the other.
                         set.crops[stem] = {rectOf (property (entry, "x2")), rectOf (property (entry, "x36"))};
                     });

    forEachProperty (property (json, "regions"), [&set] (const juce::String& name, const juce::var& entry)
                     { set.regions[name] = regionOf (entry); });
}

// Searches the two parallel tables: the index where the original file name matches picks the
// resource name handed to lookup. The match is exact, including case, and the first one wins.
// Whenever the result is null, size is 0.
const char* Store::resource (const Set& set, const juce::String& fileName, int& size) const
{
    size = 0;

    if (set.lookup == nullptr || set.originalFilenames == nullptr || set.resourceNames == nullptr)
        return nullptr;

    for (int i = 0; i < set.count; ++i)
    {
        if (std::strcmp (set.originalFilenames[i], fileName.toRawUTF8()) == 0)
        {
            const auto* data = set.lookup (set.resourceNames[i], size);

            // The lookup may have written a size even though it returned no data.
            if (data == nullptr)
                size = 0;

            return data;
        }
    }

    return nullptr;
}

// Tells only that a PNG or JPEG is embedded for the stem at that scale; nothing is decoded, so the
// image itself may still fail.
bool Store::hasFile (const Set& set, const juce::String& stem, int scaleIndex) const
{
    if (scaleIndex < 0 || scaleIndex >= masterScaleCount)
        return false;

    const auto base = stem + "_" + masterTag[(size_t)scaleIndex];
    int size = 0;
    return resource (set, base + ".png", size) != nullptr || resource (set, base + ".jpg", size) != nullptr;
}

// Unlike the part lookups below, this does not fall back to the family set. The pointer refers
// into the set's own map and lives as long as that entry.
const Region* Store::region (const juce::String& setName, const juce::String& regionName)
{
    const auto* set = find (setName);

    if (set == nullptr)
        return nullptr;

    const auto found = set->regions.find (regionName);
    return found != set->regions.end() ? &found->second : nullptr;
}

namespace
{
    // The test runs on each candidate, so a named set that exists but lacks the part is passed
    // over just like an unknown name. It runs after find() has released the lock, on a contract
    // already parsed.
    template <typename Defines>
    const Store::Set* namedOrFamily (Store& store, const juce::String& setName, Defines&& defines)
    {
        if (const auto* s = store.find (setName); s != nullptr && defines (*s))
            return s;

        if (const auto* f = store.find ("family"); f != nullptr && defines (*f))
            return f;

        return nullptr;
    }
} // namespace

// Only an exact px matches; a neighbouring size is not substituted.
const Store::Set* Store::setWithKnob (const juce::String& setName, int px)
{
    return namedOrFamily (*this, setName, [px] (const Set& s) { return s.knobs.count (px) != 0; });
}

// The flag records that the contract has a lamp section, not that the files it names exist.
const Store::Set* Store::setWithLamp (const juce::String& setName)
{
    return namedOrFamily (*this, setName, [] (const Set& s) { return s.hasLamp; });
}

const Store::Set* Store::setWithHeadKey (const juce::String& setName)
{
    return namedOrFamily (*this, setName, [] (const Set& s) { return s.hasHeadKey; });
}

} // namespace tamsic::family::art
