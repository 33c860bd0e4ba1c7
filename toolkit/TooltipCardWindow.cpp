/*
 * Turns JUCE's tooltip polling into cards on one face. Each poll goes through getTipFor to
 * decideTip, which hands the policy a key and shapes the text once the policy grants a card.
 * Presses, drags and wheel steps arrive separately through a desktop-wide listener and hide the
 * card at once. When the card is placed, the look calls back here for the anchor, the areas to
 * avoid and the face's tint. The shaped text, its key and its component are kept between polls, so
 * a showing card keeps its variant.
 */
#include "toolkit/TooltipCardWindow.h"

#include "toolkit/TipText.h"

namespace brenn5::ui
{
namespace
{
    constexpr float tintScale = 0.125f;
    // At a scale of 0.125 a side of 8 still gives one snapshot pixel.
    constexpr int minTintSide = 8;
    constexpr float sliderGap = 20.0f;
    constexpr float panelShare = 0.6f;
    constexpr float largeRegionShare = 0.12f;
    constexpr float largeRegionWeight = 0.35f;
    // JUCE shows a tip only once `now > lastChange + delay` holds on one of its polls, and the poll
    // on which a tip first appears is its last change: with a delay of 0 a card would wait one
    // more poll (123 ms) after the policy's time. With -1, which JUCE adds as an unsigned offset,
    // the comparison already holds on that first poll, so the policy alone decides.
    constexpr int showOnFirstOffer = -1;

    juce::String tooltipOf (juce::Component& c)
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
            if (!c.isCurrentlyBlockedByAnotherModalComponent())
                return client->getTooltip();

        return {};
    }

    bool isControl (const juce::Component& c)
    {
        return dynamic_cast<const juce::Slider*> (&c) != nullptr || dynamic_cast<const juce::Button*> (&c) != nullptr ||
               dynamic_cast<const juce::ComboBox*> (&c) != nullptr;
    }

    float areaOf (juce::Rectangle<int> r)
    {
        return (float)r.getWidth() * (float)r.getHeight();
    }
} // namespace

TooltipCardWindow::TooltipCardWindow (juce::Component* face, int delayMs) : juce::TooltipWindow (face, showOnFirstOffer)
{
    setOpaque (false);
    // The card must not catch the mouse, or it would become the component under the pointer and
    // replace the tip it shows.
    setInterceptsMouseClicks (false, false);
    // Only the first-sight delay is set by the caller; the policy keeps its own delays for seen
    // tips and for tips that follow another card.
    policy.firstDelay = delayMs;

    look.anchorFinder = [this] (const juce::String& tip, juce::Point<int> position)
    { return anchorFor (tip, position); };
    look.avoidFinder = [this] (juce::Rectangle<int> anchor)
    {
        auto avoids = avoidOnFace (anchor);

        if (extraAvoids != nullptr)
            for (const auto& extra : extraAvoids())
                avoids.push_back (extra);

        return avoids;
    };
    look.tintSource = [this] { return faceTint(); };
    setLookAndFeel (&look);

    juce::Desktop::getInstance().addGlobalMouseListener (&watch);
}

TooltipCardWindow::~TooltipCardWindow()
{
    // Undone before the members go: the desktop holds a pointer to watch, and the base class would
    // otherwise outlive the look it uses.
    juce::Desktop::getInstance().removeGlobalMouseListener (&watch);
    setLookAndFeel (nullptr);
}

juce::String TooltipCardWindow::getTipFor (juce::Component& c)
{
    const auto pressed = juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
    // JUCE offers no tip while a button is down. Counting a press as an offer keeps the real tip's
    // key, so the policy suppresses that tip and not an empty key.
    const auto offered = pressed || juce::TooltipWindow::getTipFor (c).isNotEmpty();
    return decideTip (c, offered, juce::Time::getMillisecondCounter(),
                      juce::Desktop::getInstance().getMainMouseSource().getScreenPosition(), pressed);
}

juce::String TooltipCardWindow::decideTip (juce::Component& c, bool offered, juce::uint32 now, juce::Point<float> mouse,
                                           bool pressed)
{
    if (policy.isShowing())
    {
        // The policy counts a card as showing as soon as poll grants it, before the window
        // appears. Only a card that was seen visible and is now gone was hidden by JUCE.
        if (isVisible())
            cardSeenVisible = true;
        else if (cardSeenVisible)
        {
            // JUCE hid the card itself (a click, for one).
            policy.hiddenElsewhere (now);
            cardSeenVisible = false;
        }
    }

    const auto isSwitch = &c == switchComponent.getComponent();
    // With tips disabled, only the switch keeps its text; every other component yields an empty
    // text and so no card.
    const auto text = (tipsEnabled || isSwitch) && offered ? tooltipOf (c) : juce::String();
    const auto key = detail::tipKey (&c, text);

    if (!policy.poll (key, now, mouse, pressed))
    {
        // Clearing the text makes the next granted card choose its variant afresh.
        shapedTip = {};
        return {};
    }

    // Runs once per card and not once per poll, so a card left open uses up one hint at most.
    if (shapedTip.isEmpty() || shapedKey != key)
    {
        auto variant = Variant::plain;

        // A seen tip is tested first and therefore never spends a hint. With two hints left, the
        // next two first-sight cards away from the switch carry the footer.
        if (policy.sight() == TooltipPolicy::Sight::seen)
        {
            variant = Variant::seen;
        }
        else if (hintsRemaining > 0 && !isSwitch)
        {
            variant = Variant::hint;
            --hintsRemaining;

            if (onHint != nullptr)
                onHint();
        }

        shapedTip = shapedTipFor (c, text, variant);
        shapedKey = key;
        shapedSource = text;
        shapedVariant = variant;
        cardSeenVisible = false;
        // The look receives only the text when it places the card, so anchorFor finds the
        // component through this pointer.
        lastTipComponent = &c;
    }
    else if (text != shapedSource)
    {
        // A live value in the tip: the same card, new text.
        shapedTip = shapedTipFor (c, text, shapedVariant);
        shapedSource = text;
    }

    return shapedTip;
}

void TooltipCardWindow::setTipsEnabled (bool enabled)
{
    if (enabled == tipsEnabled)
        return;

    tipsEnabled = enabled;
    // Forgetting the current key makes the next poll start a full wait, even if the mouse has not
    // moved. A quiet time already running stays in force.
    policy.restart (juce::Time::getMillisecondCounter());
    shapedTip = {};
    hideTip();
}

void TooltipCardWindow::touched (const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr)
        touched (*e.eventComponent, juce::Time::getMillisecondCounter());
}

void TooltipCardWindow::touched (juce::Component& c, juce::uint32 now)
{
    auto* face = getParentComponent();

    // The listener hears the whole desktop; input outside this face must not hide its card.
    if (face == nullptr || (&c != face && !face->isParentOf (&c)))
        return;

    // The tip is read directly, without the checks in decideTip, so the key is that of the touched
    // component even while JUCE offers no tip.
    policy.touched (detail::tipKey (&c, tooltipOf (c)), now);
    shapedTip = {};
    hideTip();
}

juce::String TooltipCardWindow::shapedTipFor (juce::Component& c, const juce::String& tip, Variant variant) const
{
    auto parts = detail::splitTip (tip);

    if (variant == Variant::hint && &c != switchComponent.getComponent())
    {
        auto* face = getParentComponent();
        auto* sw = switchComponent.getComponent();
        // The footer may name the switch only if the user can see it. isVisible covers just the
        // component's own flag, so the loop checks the switch and each parent below the face; one
        // hidden panel selects the options menu wording.
        auto switchShown = sw != nullptr && face != nullptr && face->isParentOf (sw);

        for (auto* p = sw; switchShown && p != face; p = p->getParentComponent())
            switchShown = p->isVisible();

        if (switchShown)
        {
            const auto* button = dynamic_cast<const juce::Button*> (sw);
            const auto name = button != nullptr ? button->getButtonText().trim() : juce::String();
            parts.footer = "The " + (name.isNotEmpty() ? name : juce::String ("Tips")) + " key turns these off.";
        }
        else
        {
            parts.footer = juce::String (juce::CharPointer_UTF8 (
                "Turn tooltips off in the options menu (\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2)."));
        }
    }

    if (variant == Variant::seen)
        parts.more = {};

    return detail::preShaped (parts);
}

std::vector<detail::Avoid> TooltipCardWindow::avoidOnFace (juce::Rectangle<int> anchor) const
{
    std::vector<detail::Avoid> avoids;
    auto* face = getParentComponent();

    if (face == nullptr)
        return avoids;

    const auto faceArea = areaOf (face->getLocalBounds());

    // A std::function because the lambda calls itself. It captures locals by reference and must
    // not be kept after this call.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (child == this || !child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
                continue;

            const auto r = face->getLocalArea (&parent, child->getBounds());

            // A child covering 60 percent of the face or more is treated as a container: avoiding
            // it would leave hardly any room for a card. On a 400 x 300 face that starts at 72000
            // square pixels. This test precedes the anchor test, so the controls inside a very
            // large anchor are still avoided.
            if (areaOf (r) >= panelShare * faceArea)
            {
                visit (*child);
            }
            else if (r == anchor)
            {
                // The anchor is skipped along with everything inside it.
                continue;
            }
            else if (dynamic_cast<juce::Slider*> (child) != nullptr)
            {
                // The rectangle grows by the value strips: a slider from y 100 to 150 is avoided
                // from 80 to 170.
                avoids.push_back (
                    {r.toFloat().withTop ((float)r.getY() - sliderGap).withBottom ((float)r.getBottom() + sliderGap),
                     1.0f});
            }
            else if (isControl (*child) || dynamic_cast<juce::TextEditor*> (child) != nullptr ||
                     dynamic_cast<juce::Label*> (child) != nullptr)
            {
                avoids.push_back ({r.toFloat(), 1.0f});
            }
            else if (tooltipOf (*child).isNotEmpty())
            {
                // A region with a tip counts as one block and its children are not visited. On a
                // 400 x 300 face, one of 160 x 100 exceeds the 14400 limit and gets weight 0.35,
                // so covering it costs less than covering a control.
                avoids.push_back ({r.toFloat(), areaOf (r) > largeRegionShare * faceArea ? largeRegionWeight : 1.0f});
            }
            else
            {
                visit (*child);
            }
        }
    };

    visit (*face);
    return avoids;
}

void TooltipCardWindow::setStyle (const TooltipStyle& style)
{
    // This also drops the tint, which is sampled again by the next placement made while no card is
    // visible.
    look.setStyle (style);
    repaint();
}

std::optional<TooltipCardLookAndFeel::Anchor> TooltipCardWindow::anchorFor (const juce::String& tip,
                                                                            juce::Point<int> position) const
{
    auto* face = getParentComponent();

    if (face == nullptr)
        return {};

    juce::Component* target = nullptr;

    // The component may have been deleted since the text was shaped; the safe pointer is then null
    // and the search by position takes over.
    if (tip[0] == detail::preShapedMark && lastTipComponent != nullptr)
    {
        target = lastTipComponent.getComponent();
    }
    else
    {
        // Climbs from the innermost component to the nearest one with a tip, so a child without a
        // tip leads to its parent. The face itself is never an anchor.
        for (auto* c = face->getComponentAt (position); c != nullptr && c != face; c = c->getParentComponent())
        {
            if (tooltipOf (*c).isNotEmpty())
            {
                target = c;
                break;
            }
        }
    }

    if (target == nullptr || target == face || !face->isParentOf (target))
        return {};

    const auto isSlider = dynamic_cast<juce::Slider*> (target) != nullptr;
    // A component's bounds are relative to its parent, so the conversion starts from the parent
    // and not from the target.
    return TooltipCardLookAndFeel::Anchor{face->getLocalArea (target->getParentComponent(), target->getBounds()),
                                          isControl (*target), isSlider ? sliderGap : 0.0f};
}

std::optional<juce::Colour> TooltipCardWindow::faceTint() const
{
    auto* face = getParentComponent();

    // A visible card would be in the snapshot.
    if (face == nullptr || isVisible() || face->getWidth() < minTintSide || face->getHeight() < minTintSide)
        return {};

    const auto snapshot = face->createComponentSnapshot (face->getLocalBounds(), true, tintScale);
    double sumR = 0.0, sumG = 0.0, sumB = 0.0, sumA = 0.0;

    for (int y = 0; y < snapshot.getHeight(); ++y)
    {
        for (int x = 0; x < snapshot.getWidth(); ++x)
        {
            const auto pixel = snapshot.getPixelAt (x, y);
            const auto a = (double)pixel.getFloatAlpha();
            // Weighting by alpha keeps transparent pixels from darkening the mean: one opaque red
            // pixel beside an empty one still gives pure red.
            sumR += a * pixel.getFloatRed();
            sumG += a * pixel.getFloatGreen();
            sumB += a * pixel.getFloatBlue();
            sumA += a;
        }
    }

    // A fully transparent snapshot has no mean colour, and the division below would be by zero.
    if (sumA <= 0.0)
        return {};

    return juce::Colour::fromFloatRGBA ((float)(sumR / sumA), (float)(sumG / sumA), (float)(sumB / sumA), 1.0f);
}
} // namespace brenn5::ui
