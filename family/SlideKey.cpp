/*
 * Runs a row of caps as one slide switch drawn from a region of deck art. A press, drag, wheel
 * movement, arrow key or cap click ends in pick, which calls select and then reports the index if
 * it changed. select keeps the caps' toggle states in step with the index and asks for a repaint.
 * resized spreads the caps over the region's seats, and paint draws the art and the words from
 * that same region. The switch also listens to its caps, so a press that starts on one reaches the
 * handlers here.
 */
#include "family/SlideKey.h"

#include <cmath>

namespace tamsic::family
{

namespace
{
    // On macOS a control-click counts as well as the right button.
    bool isSecondary (const juce::MouseEvent& e)
    {
        return e.mods.isPopupMenu();
    }

    bool noModifiers (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    }
} // namespace

SlideKey::SlideKey (Theme t, juce::String set, juce::String regionNameIn, const juce::StringArray& words)
    : DeckPart (std::move (t), std::move (set), std::move (regionNameIn))
{
    for (int i = 0; i < words.size(); ++i)
    {
        auto* cap = caps.add (new detail::Cap (words[i]));
        cap->setRadioGroupId (1, juce::dontSendNotification);
        cap->setClickingTogglesState (true);
        addAndMakeVisible (cap);
        cap->addMouseListener (this, false);

        // The words are painted by the switch, not by the cap, so a cap's hover or press has to
        // repaint the whole switch.
        cap->onStateChanged = [this] { repaint(); };
        cap->onClick = [this, i, cap]
        {
            // Clicks that arrive while the depth is zero do not move the selection.
            if (cap->userInputDepth > 0)
                pick (i);
        };
        cap->focusPainter = [this, i, cap] (juce::Graphics& g)
        {
            const auto r = region();
            if (!r || i >= (int)r->seats.size())
                return;
            focusRing (g, *cap, {r->seats[(size_t)i] - r->cap.x / 2, r->seatY - r->cap.y / 2, r->cap.x, r->cap.y});
        };
    }

    if (!caps.isEmpty())
        caps.getFirst()->setToggleState (true, juce::dontSendNotification);
}

SlideKey::~SlideKey()
{
    for (auto* cap : caps)
        cap->removeMouseListener (this);
}

void SlideKey::select (int index)
{
    // With no caps the upper limit becomes 0, so the index stays 0 rather than -1.
    selected = juce::jlimit (0, juce::jmax (0, caps.size() - 1), index);
    for (int i = 0; i < caps.size(); ++i)
        caps[i]->setToggleState (i == selected, juce::dontSendNotification);
    repaint();
}

void SlideKey::pick (int index)
{
    // The comparison uses the clamped index: with three caps and seat 2 selected, pick (3) lands
    // on 2 again and reports nothing.
    const auto old = selected;
    select (index);
    if (selected != old && onPick)
    {
        // The call runs on a copy, so the callback may replace onPick or delete this switch while
        // it is running.
        const auto hook = onPick;
        hook (selected);
    }
}

void SlideKey::resized()
{
    const auto r = region();
    const auto n = r ? juce::jmin ((int)r->seats.size(), caps.size()) : 0;
    if (n < 1)
        return;

    const auto band = r->rect.toFloat().reduced (1.0f).withSize (juce::jmax (0.0f, r->rect.getWidth() - 2.0f),
                                                                 juce::jmax (0.0f, r->rect.getHeight() - 2.0f));
    // Needs a seat after i, so callers stop at n - 2.
    const auto middle = [&r] (int i) { return (r->seats[(size_t)i] + r->seats[(size_t)i + 1]) / 2.0f; };

    for (int i = 0; i < n; ++i)
    {
        // Caps meet halfway between seats and the outer two reach the band's ends. With seats at
        // 20, 60 and 100 in a band from 1 to 119, they cover 1 to 40, 40 to 80 and 80 to 119.
        auto left = i == 0 ? band.getX() : middle (i - 1);
        const auto right = i == n - 1 ? band.getRight() : middle (i);
        if (i == 0 && n > 1)
            left = juce::jmin (left, middle (0));

        const auto topLeft = toOwner (*this, {left, band.getY()});
        caps[i]->setBounds (int (std::nearbyint (topLeft.x)), int (std::nearbyint (topLeft.y)),
                            int (std::nearbyint ((right - left) * scale)),
                            int (std::nearbyint (band.getHeight() * scale)));
    }
}

void SlideKey::mouseDown (const juce::MouseEvent& e)
{
    if (!isSecondary (e))
        mouseDrag (e);
}

void SlideKey::mouseDrag (const juce::MouseEvent& e)
{
    const auto r = region();
    if (!r || caps.isEmpty() || isSecondary (e) || !isEnabled())
        return;

    // Events heard through a cap carry that cap's coordinates, so they are converted before being
    // compared with the seats.
    const auto x = e.getEventRelativeTo (this).position.x;
    const auto n = juce::jmin (caps.size(), (int)r->seats.size());
    int nearest = -1;
    float distance = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // Only the horizontal distance counts, and a tie keeps the lower seat because the
        // comparison is strict.
        const auto d = std::abs (toOwner (*this, {r->seats[(size_t)i], r->seatY}).x - x);
        if (nearest < 0 || d < distance)
        {
            nearest = i;
            distance = d;
        }
    }
    // Movement that stays nearest to the selected seat is silent, since pick reports only changes.
    if (nearest >= 0)
        pick (nearest);
}

void SlideKey::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    // A cap hands the wheel on to its parent; the copy heard through the caps' mouse listening is
    // dropped so that each movement counts once.
    if (!isEnabled() || e.eventComponent != this)
        return;

    if (const auto steps = wheel.step (details, e.eventTime); steps != 0)
        pick (selected + steps);
}

bool SlideKey::keyPressed (const juce::KeyPress& key)
{
    if (!noModifiers (key))
        return false;

    int step = 0;
    if (key.isKeyCode (juce::KeyPress::leftKey))
        step = -1;
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        step = 1;
    else
        return false;

    // The callback run by pick may delete this switch, so no member is touched afterwards until
    // the pointer has been checked.
    const SafePointer<SlideKey> safe (this);
    pick (selected + step);
    if (safe != nullptr && juce::isPositiveAndBelow (selected, caps.size()))
        caps[selected]->grabKeyboardFocus();
    return true;
}

void SlideKey::paint (juce::Graphics& g)
{
    const auto r = region();
    const auto n = r ? juce::jmin (caps.size(), (int)r->seats.size()) : 0;
    if (n < 1)
        return;

    // selected is limited by the number of caps, but the region may have fewer seats, so it is
    // limited again before indexing.
    const auto s = juce::jlimit (0, n - 1, selected);
    const auto enabled = isEnabled();

    std::vector<art::Store::Lit> lits;
    if (s < (int)r->lights.size())
        lits.push_back ({r->lights[(size_t)s].file, lightGlow()});

    std::vector<art::Lift> lifts;
    const auto* chosen = caps[s];
    if (chosen->isOver() && !chosen->isDown() && enabled)
    {
        const auto seat = r->seats[(size_t)s];
        // The lift is inset by 2.4 on each side, hence 4.8 off the size: a cap 40 wide at seat 100
        // is lifted from 82.4 to 117.6.
        lifts.push_back ({{seat - r->cap.x / 2 + 2.4f, r->seatY - r->cap.y / 2 + 2.4f,
                           juce::jmax (r->cap.x - 4.8f, 0.0f), juce::jmax (r->cap.y - 4.8f, 0.0f)},
                          0.5f,
                          theme.shape[Theme::hoverLift],
                          0.0f});
    }

    patch (g, *this, s < r->states.size() ? r->states[s] : juce::String(), lits, lifts);

    const KeyWord style;
    for (int i = 0; i < n; ++i)
    {
        const auto* cap = caps[i];
        const auto isSelected = i == s;
        juce::Colour ink;
        // Disabled wins over everything, then pressed over hovered.
        if (!enabled)
            ink = disabledInk();
        else if (isSelected)
            ink = cap->isDown()   ? theme.captionColour.interpolatedWith (theme.textColour, 0.5f)
                  : cap->isOver() ? juce::Colours::white
                                  : theme.textColour;
        else
            ink = cap->isDown()   ? theme.dimColour.interpolatedWith (theme.captionColour, 0.5f)
                  : cap->isOver() ? theme.captionColour
                                  : theme.dimColour;

        // Drawn after the patch so that the words lie on top of the art; the selected word sits 3
        // units higher.
        word (g, *this, cap->getButtonText(), {r->seats[(size_t)i], r->seatY - (isSelected ? 3.0f : 0.0f)}, ink,
              isSelected && cap->isDown(), style);
    }
}

} // namespace tamsic::family
