/*
 * Builds the header's keys from its spec and keeps their state in step with what is painted.
 * Clicks on the keys run the owner's callbacks, while the owner passes state back through
 * setPresetName, setLitWord and the update source. Setters that find nothing changed return early;
 * the others lay out again where needed and repaint the areas affected. The per-word lists share
 * the index of `spec.words`, and undo and redo take the two item indices after the words.
 */
#include "family/Header.h"

#include "art/DeviceScale.h"

#include <cmath>

namespace tamsic::family
{

namespace
{
    // The distance in design units from the seat's left edge to the start of the preset name.
    constexpr float nameSeatOffset = 36.0f;

    juce::String markTooltip (const juce::String& latest)
    {
        return "Update\nVersion " + latest +
               " is out. Click to open the update panel, then choose Download, or Later to put the offer off "
               "until the next version.";
    }
} // namespace

// `baseLayout` reads the member `spec`, because `s` has been moved from; `spec` must therefore be
// declared before it.
Header::Header (Theme t, Spec s) : theme (std::move (t)), spec (std::move (s)), baseLayout (spec.layout)
{
    geometry.itemsRight = spec.layout.itemsRight;
    geometry.optionsCentre = {spec.layout.optionsX, spec.layout.optionsY};
    geometry.optionsBox = {spec.layout.optionsBoxX, spec.layout.optionsBoxY, spec.layout.optionsBoxW,
                           spec.layout.optionsBoxH};
    geometry.height = spec.layout.height;
    geometry.nameOffset = spec.layout.nameOffset;
    setTitle (spec.brand + " header");
    // The header itself lets clicks through to whatever lies behind it, while its child keys still
    // receive them.
    setInterceptsMouseClicks (false, true);

    if (spec.presetKeys)
    {
        prevKey = makeKey ("Previous preset", "Previous preset",
                           [this]
                           {
                               if (onStep)
                                   onStep (-1);
                           });
        nextKey = makeKey ("Next preset", "Next preset",
                           [this]
                           {
                               if (onStep)
                                   onStep (+1);
                           });
        presetsKey = makeKey ("Presets", "Presets\nBrowse, save and manage presets.",
                              [this]
                              {
                                  if (onPresets)
                                      onPresets();
                              });
    }

    for (size_t i = 0; i < spec.words.size(); ++i)
    {
        const auto& word = spec.words[i];
        if (word.passive)
        {
            // An empty entry keeps `wordKeys` aligned with `spec.words`, so code that walks the
            // keys must expect null.
            wordKeys.emplace_back();
            continue;
        }

        const auto index = (int)i;
        auto key = makeKey (word.text, word.tooltip,
                            [this, index]
                            {
                                if (onWord)
                                    onWord (index);
                            });
        // A click flips the key's own toggle state before the owner has decided anything; syncLit
        // later brings it back in line with the lit flags.
        key->setClickingTogglesState (true);
        // Replaces the hook from makeKey, which repaints the whole header, with a repaint of this
        // word alone.
        key->onStateChanged = [this, index] { repaint (itemArea (index).getIntersection (getLocalBounds())); };
        wordKeys.push_back (std::move (key));
    }

    lit.assign (spec.words.size(), false);

    if (spec.undoKeys)
    {
        const auto words = (int)spec.words.size();
        undoKey = makeKey ("Undo", "Undo\nUndo the last change.",
                           [this]
                           {
                               // The flag is checked when the click is delivered, so a click that
                               // arrives after undo was turned off does nothing.
                               if (undoEnabled && onUndo)
                                   onUndo();
                           });
        redoKey = makeKey ("Redo", "Redo\nRedo the change you undid.",
                           [this]
                           {
                               if (redoEnabled && onRedo)
                                   onRedo();
                           });
        undoKey->onStateChanged = [this, words] { repaint (itemArea (words).getIntersection (getLocalBounds())); };
        redoKey->onStateChanged = [this, words] { repaint (itemArea (words + 1).getIntersection (getLocalBounds())); };
        undoEnabled = redoEnabled = false;
        undoKey->setEnabled (false);
        redoKey->setEnabled (false);
        repaint (itemArea (words));
        repaint (itemArea (words + 1));
    }

    if (spec.updateSlot)
    {
        markKey = makeKey ({}, {},
                           [this]
                           {
                               if (onMark)
                                   onMark();
                           });
        // makeKey shows every key it creates; this one stays hidden until applyFacts has an update
        // to offer.
        markKey->setVisible (false);
    }

    if (spec.optionsKey)
        optionsKey = makeKey ("Options", "Options\nWindow size, settings and help.",
                              [this]
                              {
                                  if (onOptions)
                                      onOptions();
                              });

    // Runs last, when all the keys and lit flags exist.
    resolve();
}

Header::~Header() = default;

std::unique_ptr<detail::Cap> Header::makeKey (const juce::String& text, const juce::String& tooltip,
                                              std::function<void()> click)
{
    auto key = std::make_unique<detail::Cap> (text);
    key->setTooltip (tooltip);
    key->onStateChanged = [this] { repaint(); };
    auto* cap = key.get();
    // The raw pointer is held by a function that the cap itself owns, so it cannot outlive the
    // cap. Theme and scale are read at each paint, so later changes to them show without setting
    // the painter again.
    key->focusPainter = [this, cap] (juce::Graphics& g)
    {
        const auto bounds = cap->getLocalBounds().toFloat();
        const juce::Rectangle<float> ring (bounds.getX() + 2.5f, bounds.getY() + 2.5f,
                                           juce::jmax (0.0f, bounds.getWidth() - 5.0f),
                                           juce::jmax (0.0f, bounds.getHeight() - 5.0f));
        g.setColour (theme.dimColour.withAlpha ((juce::uint8)0xd9));
        g.drawRoundedRectangle (ring, 3.0f * scale, 1.0f);
    };
    key->onClick = std::move (click);
    addAndMakeVisible (*key);
    // Adding the key as a child does not transfer ownership; the caller must keep the returned
    // pointer for as long as the key is needed.
    return key;
}

//==================================================================================================
void Header::setPresetName (const juce::String& name)
{
    if (name == presetName)
        return;

    // Taken before the layout changes, so that the repaint can cover the old seat as well as the
    // new one and no end of a longer name is left behind.
    const auto before = spec.presetKeys ? seatArea() : juce::Rectangle<int>();
    presetName = name;
    if (presetsKey != nullptr)
        presetsKey->setDescription (name);

    layoutParts();

    if (spec.presetKeys)
    {
        const auto after = seatArea();
        repaint ((before.isEmpty() ? after : before.getUnion (after)).getIntersection (getLocalBounds()));
    }
}

juce::Rectangle<int> Header::seatArea() const
{
    const auto& l = spec.layout;
    const auto p = l.seatPadX + l.seatInset + 2.0f;
    const auto nameX = geometry.seatX + nameSeatOffset;
    const auto top = geometry.rowTop + l.textTop;
    // Edges round outwards to whole pixels, so the area to repaint also covers pixels that are
    // only partly painted.
    const auto left = (int)std::floor ((nameX - p) * scale);
    const auto right = (int)std::ceil ((nameX + geometry.seatRoom + p) * scale);
    const auto y0 = (int)std::floor ((top - p) * scale);
    const auto y1 = (int)std::ceil ((top + l.textHeight + p) * scale);
    const auto w = right - left, h = y1 - y0;
    // A negative size becomes -4 because expanding by 2 on each side then gives exactly 0, an
    // empty area. A width of -1 left alone would grow to 3 and pass for a real one.
    return juce::Rectangle<int> (left, y0, w < 0 ? -4 : w, h < 0 ? -4 : h)
        .expanded (2)
        .translated (0, (int)std::nearbyint (yOffset));
}

//==================================================================================================
void Header::setLitWord (int index)
{
    if (index < 0 || index >= (int)spec.words.size())
        return;

    // Works on a copy, so that syncLit can compare old and new flags and repaint only the words
    // that differ.
    auto flags = lit;
    const auto group = spec.words[(size_t)index].group;
    for (size_t j = 0; j < spec.words.size(); ++j)
        if (spec.words[j].group == group)
            flags[j] = (int)j == index;

    syncLit (flags);
}

void Header::syncLit (const std::vector<bool>& flags)
{
    // The shortest list sets the limit, so a flag list of another length cannot lead past the end.
    const auto count = juce::jmin (flags.size(), wordKeys.size(), lit.size());
    for (size_t i = 0; i < count; ++i)
    {
        auto* key = wordKeys[i].get();
        // A click toggles a word's key by itself; keep what assistive technology reads in line with
        // the word's lit state even when that state does not change.
        if (key != nullptr && key->getToggleState() != flags[i])
            key->setToggleState (flags[i], juce::dontSendNotification);

        if (flags[i] == lit[i])
            continue;

        lit[i] = flags[i];
        // A word without a laid-out item has no area to repaint; its flag is stored all the same.
        if (i < geometry.items.size())
            repaint (itemArea ((int)i).getIntersection (getLocalBounds()));
    }
}

//==================================================================================================
void Header::setUpdateSource (std::function<updates::UpdateFacts()> source)
{
    updateSource = std::move (source);
    refreshUpdateMark();
}

void Header::refreshUpdateMark()
{
    // Without a source the last facts stay, so clearing the source does not remove a mark already
    // shown.
    if (updateSource)
        applyFacts (updateSource());
}

void Header::applyFacts (const updates::UpdateFacts& next)
{
    // `hasFacts` lets the first call through even when the new facts equal the default ones, so
    // the mark is set up at least once.
    if (hasFacts && next.available == facts.available && next.dismissed == facts.dismissed &&
        next.latest == facts.latest)
        return;

    hasFacts = true;
    facts = next;
    // An empty text is what hides the mark. Version "2.1", available and not dismissed, gives
    // "Update 2.1"; a dismissed offer or an empty version gives nothing.
    markText =
        facts.available && !facts.dismissed && facts.latest.isNotEmpty() ? "Update " + facts.latest : juce::String();
    // Comes after the mark text is set and before layoutParts, so that the layout is resolved with
    // the new text in place.
    if (spec.refitOnFacts)
        resolve();

    if (markKey != nullptr)
    {
        markKey->setVisible (markText.isNotEmpty());
        markKey->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        markKey->setDescription (markText);
        markKey->setTooltip (markText.isNotEmpty() ? markTooltip (facts.latest) : juce::String());
    }

    layoutParts();
    prepareLampAt (art::deviceScaleOf (*this));
    repaint();

    // The owner is told last, when the text, key and layout already match the new facts, so the
    // callback can query the header.
    if (spec.refitOnFacts && onRefit)
        onRefit();
}

bool Header::markShown() const
{
    // The text alone would not do: applyFacts fills it even when the spec has no slot for the
    // mark.
    return spec.updateSlot && hasFacts && markText.isNotEmpty();
}

} // namespace tamsic::family
