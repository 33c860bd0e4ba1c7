#include "family/KeyBay.h"

#include <cmath>

namespace tamsic::family
{

namespace
{
    bool noModifiers (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    }

    int nearest (float v)
    {
        return int (std::nearbyint (v));
    }
} // namespace

KeyBay::KeyBay (Theme t, juce::String set, juce::String regionNameIn, const juce::StringArray& words, Mode m)
    : DeckPart (std::move (t), std::move (set), std::move (regionNameIn)), mode (m)
{
    for (int i = 0; i < words.size(); ++i)
    {
        auto* cap = caps.add (new detail::Cap (words[i]));
        cap->setToggleable (true);
        cap->setClickingTogglesState (mode == independent);
        if (mode == oneLit)
            cap->setRadioGroupId (1, juce::dontSendNotification);
        addAndMakeVisible (cap);

        cap->onStateChanged = [this] { repaint(); };
        cap->focusPainter = [this, i, cap] (juce::Graphics& g)
        {
            const auto r = region();
            if (r && i < (int)r->keys.size())
                focusRing (g, *cap, r->keys[(size_t)i]);
        };
        cap->onClick = [this, i] { clicked (i); };
    }

    if (mode == oneLit)
    {
        litMask = 1;
        syncKeys();
    }
    repaint();
}

juce::uint32 KeyBay::keyBits (int count) const
{
    return count >= 32 ? ~juce::uint32 (0) : (juce::uint32 (1) << juce::jmax (0, count)) - 1;
}

void KeyBay::syncKeys()
{
    if (!isEnabled())
        return;
    for (int i = 0; i < caps.size(); ++i)
        caps[i]->setToggleState (i < 32 && (litMask >> i) & 1, juce::dontSendNotification);
}

void KeyBay::picked (int index)
{
    if (onPick)
    {
        const auto hook = onPick;
        hook (index);
    }
}

void KeyBay::clicked (int i)
{
    auto* cap = caps[i];
    const auto bit = i < 32 ? juce::uint32 (1) << i : juce::uint32 (0);

    if (mode == independent)
    {
        auto state = (litMask & bit) != 0;
        if (cap->getClickingTogglesState())
        {
            state = cap->getToggleState();
            litMask = state ? litMask | bit : litMask & ~bit;
        }
        repaint();
        if (cap->userInputDepth < 1 || !onKey)
            return;
        const auto hook = onKey;
        hook (i, cap->getClickingTogglesState() ? state : true);
        return;
    }

    if (cap->userInputDepth < 1)
    {
        syncKeys();
        return;
    }

    auto mask = bit;
    auto index = i;
    if ((litMask & bit) != 0)
    {
        if (mode == oneLit)
            return;
        mask = 0;
        index = -1;
    }

    litMask = mask & keyBits (caps.size());
    syncKeys();
    repaint();
    picked (index);
}

bool KeyBay::keyPressed (const juce::KeyPress& key)
{
    if (mode == independent || caps.isEmpty() || !noModifiers (key))
        return false;

    int step = 0;
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::leftKey))
        step = -1;
    else if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::rightKey))
        step = 1;
    else
        return false;

    int current = -1;
    for (int i = 0; i < juce::jmin (32, caps.size()); ++i)
        if ((litMask >> i) & 1)
        {
            current = i;
            break;
        }

    int target = 0;
    if (current >= 0)
        target = juce::jlimit (0, caps.size() - 1, current + step);
    else
        for (int i = 0; i < caps.size(); ++i)
            if (caps[i]->hasKeyboardFocus (true))
                target = i;

    const SafePointer<KeyBay> safe (this);
    if (target != current)
    {
        litMask = target < 32 ? juce::uint32 (1) << target : 0;
        syncKeys();
        repaint();
        picked (target);
    }
    if (safe != nullptr)
        caps[target]->grabKeyboardFocus();
    return true;
}

void KeyBay::enablementChanged()
{
    syncKeys();
    repaint();
}

void KeyBay::resized()
{
    const auto r = region();
    if (!r)
        return;

    for (int i = 0; i < juce::jmin (caps.size(), (int)r->keys.size()); ++i)
    {
        const auto& key = r->keys[(size_t)i];
        const auto topLeft = toOwner (*this, {key.getX() - 1.5f, key.getY() - 1.5f});
        caps[i]->setBounds (nearest (topLeft.x), nearest (topLeft.y),
                            nearest (juce::jmax (0.0f, (key.getWidth() + 3.0f) * scale)),
                            nearest (juce::jmax (0.0f, (key.getHeight() + 3.0f) * scale)));
    }
}

juce::Rectangle<int> KeyBay::sliceOf (int j, juce::uint32 down) const
{
    const auto r = region();
    if (!r || r->keys.empty())
        return {};

    const auto n = juce::jmin (caps.size(), (int)r->keys.size());
    const auto topLeft = toOwner (*this, r->rect.getTopLeft().toFloat());
    const auto bottomRight = toOwner (*this, r->rect.getBottomRight().toFloat());
    const auto whole = juce::Rectangle<int>::leftTopRightBottom (nearest (topLeft.x), nearest (topLeft.y),
                                                                 nearest (bottomRight.x), nearest (bottomRight.y));
    if (n < 2)
        return whole;

    const auto& k = r->keys;
    const auto alongX =
        std::abs (k[0].getCentreX() - k[1].getCentreX()) > std::abs (k[0].getCentreY() - k[1].getCentreY());
    const auto isDown = [down] (int i) { return i < 32 && ((down >> i) & 1) != 0; };

    // The boundary between keys i and i + 1, in the bay's pixels along the split; a seam pixel
    // goes to the key that is down when only one of the two is.
    const auto boundary = [&] (int i)
    {
        const auto end = alongX ? k[(size_t)i].getRight() : k[(size_t)i].getBottom();
        const auto start = alongX ? k[(size_t)i + 1].getX() : k[(size_t)i + 1].getY();
        const auto mid = toOwner (*this, {(end + start) / 2.0f, (end + start) / 2.0f});
        const auto b = alongX ? mid.x : mid.y;
        if (isDown (i) && !isDown (i + 1))
            return int (std::floor (b + 0.5f));
        if (!isDown (i) && isDown (i + 1))
            return int (std::ceil (b - 0.5f));
        return nearest (b);
    };

    const auto from = j == 0 ? (alongX ? whole.getX() : whole.getY()) : boundary (j - 1);
    const auto to = j == n - 1 ? (alongX ? whole.getRight() : whole.getBottom()) : boundary (j);
    return alongX ? juce::Rectangle<int>::leftTopRightBottom (from, whole.getY(), to, whole.getBottom())
                  : juce::Rectangle<int>::leftTopRightBottom (whole.getX(), from, whole.getRight(), to);
}

void KeyBay::paint (juce::Graphics& g)
{
    const auto r = region();
    const auto n = r ? juce::jmin (caps.size(), (int)r->keys.size()) : 0;
    if (n < 1)
        return;

    const auto shown = litMask & keyBits (n);
    auto down = shown;
    for (int j = 0; j < n; ++j)
        if (caps[j]->isDown())
            down |= juce::uint32 (1) << j;

    const auto enabled = isEnabled();
    for (int j = 0; j < n; ++j)
    {
        const auto& key = r->keys[(size_t)j];
        const auto* cap = caps[j];

        std::vector<art::Store::Lit> lits;
        if (((shown >> j) & 1) && j < (int)r->lights.size())
            lits.push_back ({r->lights[(size_t)j].file, lightGlow()});

        std::vector<art::Lift> lifts;
        if (enabled && cap->isDown())
            lifts.push_back ({key.reduced (1.8f), 2.2f, theme.shape[Theme::pressedKeyLift], 0.0f});
        else if (enabled && cap->isOver())
            lifts.push_back ({key.reduced (1.8f).reduced (2.4f), 0.5f, theme.shape[Theme::hoverLift], 0.0f});

        const auto stateIndex = ((down >> j) & 1) ? 1 << j : 0;
        const auto stem = stateIndex < r->states.size() ? r->states[stateIndex] : juce::String();

        if (stem.isNotEmpty() || !lits.empty() || !lifts.empty())
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (sliceOf (j, down));
            patch (g, *this, stem, lits, lifts);
        }
    }

    const KeyWord style;
    for (int j = 0; j < n; ++j)
    {
        const auto& key = r->keys[(size_t)j];
        const auto* cap = caps[j];
        const auto lit = ((shown >> j) & 1) != 0;
        const auto ink = !enabled        ? disabledInk()
                         : cap->isDown() ? theme.captionColour.interpolatedWith (theme.textColour, 0.5f)
                         : lit           ? (cap->isOver() ? juce::Colours::white : theme.textColour)
                                         : (cap->isOver() ? theme.textColour : theme.captionColour);
        word (g, *this, cap->getButtonText(), {key.getCentreX(), key.getCentreY() - 3.0f}, ink, cap->isDown(), style);
    }
}

} // namespace tamsic::family
