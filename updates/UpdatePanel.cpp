/*
 * Keeps the last answer it was given and draws the update card from it. showFacts stores the
 * answer, and showPose brings the Download text, the buttons' visibility, the layout and the
 * painting in line with it. Layout and painting each have two ways: an installed look does both,
 * or plainLayout supplies the rectangles for resized and paint alike. Close and Later only pass
 * the click on to the owner's callbacks, while Download opens an address itself.
 */
#include "updates/UpdatePanel.h"

#include "toolkit/glass/BrandFont.h"
#include "toolkit/glass/GlassPalette.h"
#include "updates/ReplyReading.h"
#include "updates/ServiceAddress.h"

namespace tamsic::updates
{
namespace
{
    constexpr int inset = 26;
    // Holds 16 for the kicker, a gap of 6, 30 for the title and 24 for the subtitle.
    constexpr int headingHeight = 76;
    constexpr int sectionHeight = 78;
    constexpr int sectionTextHeight = 38;
    constexpr int buttonHeight = 30;
    constexpr int buttonGap = 10;
    constexpr int laterWidth = 110;
    // -110 plus the width of 84 ends 26 from the right edge, the same margin as inset.
    const juce::Rectangle<int> closeArea (-110, 22, 84, 26); // x from the right edge

    juce::Font kerned (float height, bool bold, float kerning)
    {
        auto f = brenn5::brandFont (height, bold);
        f.setExtraKerningFactor (kerning);
        return f;
    }
} // namespace

UpdatePanel::UpdatePanel (juce::Colour accentColour) : accent (accentColour)
{
    glass.setAccent (accent);
    setLookAndFeel (&glass);

    close.onClick = [this]
    {
        // Read at click time, since the owner sets it after construction.
        if (onClose)
            onClose();
    };
    get.onClick = [this] { download(); };
    later.onClick = [this]
    {
        if (onLater)
            onLater();
    };
    addAndMakeVisible (close);
    addChildComponent (get);
    addChildComponent (later);
}

UpdatePanel::~UpdatePanel()
{
    // The component must let go of its look and feel before glass, or the one the look supplies,
    // is destroyed.
    setLookAndFeel (nullptr);
}

void UpdatePanel::setLook (std::shared_ptr<UpdatePanelLook> newLook)
{
    // The look already installed ends here, so its dressParts does not run over the buttons again.
    if (newLook == look)
        return;
    look = std::move (newLook);
    if (look != nullptr)
    {
        auto p = parts();
        look->dressParts (p);
        setLookAndFeel (&look->lookAndFeel());
    }
    else
    {
        setLookAndFeel (&glass);
    }
    if (!getLocalBounds().isEmpty())
        resized();
    repaint();
}

void UpdatePanel::showFacts (const Info& facts, bool offered)
{
    shown = facts;
    // An offer without a version text counts as none, so the sentence and the Download button
    // never appear with a blank in place of the version.
    show = offered && facts.latest.isNotEmpty();
    showPose();
}

// available and dismissed keep their default of false here; a look has to go by show.
UpdateFacts UpdatePanel::facts() const
{
    UpdateFacts f;
    f.show = show;
    f.latest = shown.latest;
    f.current = shown.current;
    f.accent = accent;
    return f;
}

int UpdatePanel::preferredHeight() const
{
    if (look != nullptr)
        return look->cardHeight (facts());
    // The difference of 78 is sectionHeight, the room plainLayout takes for the offer.
    return show ? 478 : 400;
}

bool UpdatePanel::fitToLook()
{
    auto* parent = getParentComponent();
    if (look == nullptr || parent == nullptr || getWidth() <= 0 || getHeight() <= 0 || fitting)
        return false;

    const auto wanted = look->refitCard (parent->getLocalBounds(), getBounds(), facts());
    if (wanted == getBounds())
        return false;

    const auto resizedToo = wanted.getWidth() != getWidth() || wanted.getHeight() != getHeight();
    // When the size changes, setBounds calls resized() at once, which comes back to fitToLook; the
    // flag makes that inner call return false, so the inner resized() lays out the parts at the
    // new size and the outer one returns. A mere move brings no resized(), so the false returned
    // then lets the caller do the layout itself.
    const juce::ScopedValueSetter<bool> guard (fitting, true);
    setBounds (wanted);
    return resizedToo;
}

void UpdatePanel::showPose()
{
    const auto text = "Download " + shown.latest;
    if (get.getButtonText() != text)
    {
        get.setButtonText (text);
        get.repaint();
    }
    get.setVisible (show);
    later.setVisible (show);
    if (!getLocalBounds().isEmpty())
        resized();
    repaint();
}

juce::String UpdatePanel::downloadAddress (const juce::String& page)
{
    return isSafeWebAddress (page) ? page : juce::String (downloadsPage);
}

void UpdatePanel::download()
{
    launcher.open (downloadAddress (shown.page));
}

juce::String UpdatePanel::sentence (const UpdateFacts& facts)
{
    return "Version " + facts.latest + " is available. You have " + facts.current + ".";
}

juce::String UpdatePanel::subtitle (const UpdateFacts& facts)
{
    return facts.show ? "A newer version of this plug-in is ready." : "No update is waiting.";
}

UpdatePanel::PlainLayout UpdatePanel::plainLayout (int width, int height, bool offered)
{
    // removeFromTop and removeFromLeft never take more than there is.
    PlainLayout layout;
    auto content =
        juce::Rectangle<int> (inset, inset, juce::jmax (0, width - 2 * inset), juce::jmax (0, height - 2 * inset));
    auto heading = content.removeFromTop (headingHeight);
    layout.kicker = heading.removeFromTop (16);
    heading.removeFromTop (6);
    layout.title = heading.removeFromTop (30);
    layout.subtitle = heading.removeFromTop (24);

    if (offered)
    {
        auto section = content.removeFromTop (sectionHeight);
        auto text = section.removeFromTop (sectionTextHeight);
        layout.offerKicker = text.removeFromTop (14);
        layout.sentence = text.removeFromTop (18);

        auto row = section.removeFromTop (buttonHeight);
        // At width 460 the row is 408 wide and half is 199: Download runs from 26 to 225, and
        // Later from 235 to 345, held to laterWidth. In a row under 230 wide both buttons get the
        // same width.
        const auto half = juce::jmax (0, (row.getWidth() - buttonGap) / 2);
        layout.download = row.removeFromLeft (half);
        row.removeFromLeft (buttonGap);
        layout.later = row.removeFromLeft (juce::jmin (half, laterWidth));
    }
    layout.close = closeArea.translated (width, 0);
    return layout;
}

void UpdatePanel::resized()
{
    if (look != nullptr)
    {
        if (fitToLook())
            return; // the new size brings another call
        auto p = parts();
        look->layoutCard (getLocalBounds(), p, facts());
        return;
    }

    const auto layout = plainLayout (getWidth(), getHeight(), show);
    get.setBounds (layout.download);
    later.setBounds (layout.later);
    close.setBounds (layout.close);
}

void UpdatePanel::paint (juce::Graphics& g)
{
    const auto f = facts();
    if (look != nullptr)
    {
        look->paintCard (g, getLocalBounds(), f);
        return;
    }

    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    g.setColour (accent.withAlpha ((juce::uint8)0x1a));
    g.fillRoundedRectangle (-2.0f, -2.0f, w + 4.0f, h + 4.0f, 20.0f);
    g.setColour (brenn5::glass::glassBg);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 18.0f);
    g.setColour (brenn5::glass::line);
    // Half a pixel in, so that the 1 pixel stroke lies inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 18.0f, 1.0f);

    const auto write = [&g] (const juce::String& text, juce::Rectangle<int> area, juce::Font font, juce::Colour colour)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, area, juce::Justification::topLeft, true);
    };
    // The same arguments as in resized(), so the texts line up with the buttons placed there.
    const auto layout = plainLayout (getWidth(), getHeight(), show);
    write (kicker, layout.kicker, kerned (10.0f, true, 0.22f), accent);
    write (title, layout.title, brenn5::brandFont (24.0f, true), brenn5::glass::textHi);
    write (subtitle (f), layout.subtitle, brenn5::brandFont (14.0f, false), brenn5::glass::textMid);
    if (show)
    {
        write ("UPDATE AVAILABLE", layout.offerKicker, kerned (9.5f, true, 0.2f), accent);
        write (sentence (f), layout.sentence, brenn5::brandFont (13.0f, false), brenn5::glass::textHi);
    }
}
} // namespace tamsic::updates
