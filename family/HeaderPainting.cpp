#include "art/Blit.h"
#include "art/Store.h"
#include "family/Fade.h"
#include "family/Header.h"
#include "family/HeaderMeasure.h"
#include "family/Logo.h"

#include <cmath>
#include <memory>

namespace tamsic::family
{

using detail::awayFromZero;
using detail::familyFont;
using detail::nearest;

namespace
{
    const juce::Identifier forceFocus{"b5ForceFocus"};
    constexpr juce::uint8 hairlineAlpha = 0x24;

    juce::Colour half (juce::Colour a, juce::Colour b)
    {
        return a.interpolatedWith (b, 0.5f);
    }

    // The height of the outline of "H" above the baseline.
    float capHeightOf (const juce::Font& font)
    {
        juce::Path outline;
        detail::lineOf (font, "H").createPath (outline);
        return outline.isEmpty() ? 0.0f : -outline.getBounds().getY();
    }

    // What painting reads of the header's art set.
    struct DeckFacts
    {
        bool header = false;
        juce::Point<int> frame;
        std::vector<juce::Point<float>> pits;
    };

    DeckFacts deckFacts (const juce::String& set)
    {
        auto& store = art::Store::get();
        const juce::ScopedLock sl (store.lock);
        DeckFacts facts;
        if (const auto* found = store.find (set))
        {
            facts.header = found->hasHeader;
            facts.frame = found->frame;
            facts.pits = found->headerPits;
        }
        return facts;
    }

    void stroke (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, float thickness)
    {
        juce::Path path;
        path.startNewSubPath (a);
        path.lineTo (b);
        path.lineTo (c);
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
} // namespace

//==================================================================================================
void Header::paint (juce::Graphics& g)
{
    const auto& l = spec.layout;
    const auto s = scale;
    const auto ps = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto& geo = geometry;
    const auto deck = deckFacts (spec.artSet);

    const juce::Graphics::ScopedSaveState saved (g);
    if (yOffset != 0.0f)
        g.addTransform (juce::AffineTransform::translation (0.0f, (float)nearest (yOffset)));

    const auto hairline = [&] (float x)
    {
        g.setColour (theme.hairlineColour.withAlpha (hairlineAlpha));
        g.fillRect (juce::Rectangle<int> ((int)awayFromZero (x * s), nearest ((geo.rowTop + l.ruleTop) * s), 1,
                                          nearest (l.ruleHeight * s)));
    };
    const auto textBox = [&] (float x, float width)
    {
        return juce::Rectangle<int> (nearest (x * s), nearest ((geo.rowTop + l.textTop) * s), nearest (width * s),
                                     nearest (l.textHeight * s));
    };

    // Brand block.
    if (spec.brandWidth > 0.0f && spec.brandPainter)
    {
        const juce::Graphics::ScopedSaveState brandState (g);
        spec.brandPainter (g, s);
    }
    else
    {
        paintLogo (g, ps);
        hairline (l.brandRule);
        const auto font = familyFont (l.brandSize * s, true, l.brandKerning);
        g.setFont (font);
        g.setColour (theme.textColour);
        g.drawText (spec.brand, textBox (l.brandX, juce::jmax (detail::advance (font, spec.brand) / s + 6.0f, 90.0f)),
                    juce::Justification::centredLeft, false);
    }

    if (geo.productShown)
    {
        const auto font = familyFont (l.productSize * s, false, l.productKerning);
        g.setFont (font);
        g.setColour (theme.dimColour);
        g.drawText (spec.product, textBox (geo.productX, detail::advance (font, spec.product) / s + 6.0f),
                    juce::Justification::centredLeft, false);
    }

    // Preset seat.
    if (spec.presetKeys)
    {
        if (!geo.keysHidden)
        {
            const auto a = l.arrowSize * s, cy = (geo.rowTop + l.rowCentre) * s;
            const auto chevronInk = [this] (const detail::Cap& key)
            {
                if (!key.isEnabled())
                    return faded (theme.dimColour, theme.shape[Theme::disabledWordAlpha]);
                if (key.isDown())
                    return half (theme.captionColour, theme.textColour);
                return key.isOver() ? theme.textColour : theme.dimColour;
            };
            const auto thickness = l.arrowStroke * s;

            auto cx = awayFromZero (geo.seatX * s);
            g.setColour (chevronInk (*prevKey));
            stroke (g, {cx + a / 2, cy - a}, {cx - a / 2, cy}, {cx + a / 2, cy + a}, thickness);
            cx = awayFromZero ((geo.seatX + l.arrowStep) * s);
            g.setColour (chevronInk (*nextKey));
            stroke (g, {cx - a / 2, cy - a}, {cx + a / 2, cy}, {cx - a / 2, cy + a}, thickness);
        }

        const auto nameFont = familyFont (l.nameSize * s, true);
        const auto room = presetNameRoom();
        if (presetsKey->isOver() && !presetsKey->isDown())
        {
            const auto nameWidth = detail::advance (familyFont (l.nameSize, true), presetName);
            paintSeat (g, {geo.seatX + geo.nameOffset - l.seatPadX, geo.rowTop + l.textTop,
                           juce::jmin (nameWidth, room) + 2.0f * l.seatPadX, l.textHeight});
        }

        g.setFont (nameFont);
        g.setColour (presetsKey->isDown()   ? half (theme.captionColour, theme.textColour)
                     : presetsKey->isOver() ? juce::Colours::white
                                            : theme.textColour);
        g.drawText (presetName, textBox (geo.seatX + geo.nameOffset, room), juce::Justification::centredLeft, true);
    }

    // Dividers.
    for (auto x : geo.dividers)
        hairline (x);
    if (geo.rowHasGroups && markShown())
        hairline (markSpan().first - geo.markGap);
    if (geo.extraDivider >= 0.0f && hasFacts)
        hairline (geo.extraDivider);

    // Words and their lit bars.
    const auto wordFont = familyFont (l.wordSize * s, false);
    const auto words = spec.words.size();
    g.setFont (wordFont);
    for (size_t i = 0; i < geo.items.size(); ++i)
    {
        const auto* key = i < words ? wordKeys[i].get() : i == words ? undoKey.get() : redoKey.get();
        if (key == nullptr)
            continue;

        const auto isLit = i < words && lit[i];
        juce::Colour ink;
        if (i >= words)
            ink = !key->isEnabled() ? faded (theme.dimColour, theme.shape[Theme::disabledWordAlpha])
                  : key->isDown()   ? half (theme.dimColour, theme.captionColour)
                  : key->isOver()   ? theme.captionColour
                                    : theme.dimColour;
        else if (isLit)
            ink = key->isDown()   ? half (theme.captionColour, theme.textColour)
                  : key->isOver() ? juce::Colours::white
                                  : theme.textColour;
        else
            ink = key->isDown()   ? half (theme.dimColour, theme.captionColour)
                  : key->isOver() ? theme.captionColour
                                  : theme.dimColour;

        const auto cx = awayFromZero (geo.items[i].centre * s);
        const auto cy = (geo.rowTop + l.rowCentre) * s;
        const auto h = wordFont.getHeight();
        g.setColour (ink);
        g.drawText (geo.items[i].text,
                    juce::Rectangle<int> (nearest (cx - 150.0f * s), nearest (cy - h), nearest (300.0f * s),
                                          nearest (2.0f * h)),
                    juce::Justification::centred, false);

        if (isLit)
        {
            g.setColour (theme.accentColour);
            g.fillRect (juce::Rectangle<int> (nearest (cx - l.litWidth / 2.0f * s),
                                              nearest ((geo.rowTop + l.rowCentre + l.litDrop) * s),
                                              nearest (l.litWidth * s), nearest (l.litThickness * s)));
        }
    }

    paintMark (g, ps);

    if (optionsKey != nullptr)
    {
        if (!deck.header)
        {
            g.setColour (optionsKey->isDown()   ? half (theme.captionColour, theme.textColour)
                         : optionsKey->isOver() ? theme.textColour
                                                : theme.captionColour);
            const auto r = l.dotRadius * s;
            for (int dot = -1; dot <= 1; ++dot)
            {
                const juce::Point<float> c ((geo.optionsCentre.x + (float)dot * l.dotSpacing) * s,
                                            geo.optionsCentre.y * s);
                g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
            }
        }
        else if ((optionsKey->isOver() || optionsKey->isDown()) && deck.frame.x > 0 && !deck.pits.empty())
        {
            // The dots are part of the deck behind the header; a hovered key raises them.
            const auto r = (l.dotRadius + 0.25f) / (l.width / (float)deck.frame.x);
            std::vector<juce::Rectangle<float>> pits;
            for (const auto& pit : deck.pits)
                pits.push_back ({pit.x - r, pit.y - r, 2.0f * r, 2.0f * r});
            const auto gain = theme.shape[optionsKey->isDown() ? Theme::pressedPitLift : Theme::hoverPitLift];
            paintDeckLifts (g, ps, pits, r, gain, 0.0f);
        }
    }
}

//==================================================================================================
void Header::paintLogo (juce::Graphics& g, float ps) const
{
    const auto& l = spec.layout;
    const auto& image = logo();
    if (!image.isValid())
        return;

    const auto s = scale;
    const juce::Rectangle<float> box (l.markX * s, (geometry.rowTop + l.markY) * s, l.markW * s, l.markH * s);
    const auto k = juce::jmin (box.getWidth() / (float)image.getWidth(), box.getHeight() / (float)image.getHeight());
    const auto w = (float)image.getWidth() * k, h = (float)image.getHeight() * k;
    const juce::Rectangle<float> drawn (box.getX(), box.getCentreY() - h / 2.0f, w, h);

    // The software renderer resamples a large step down poorly: start from the smallest halving
    // that still has every pixel the drawing needs.
    const auto* source = &image;
    if (dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()) != nullptr)
    {
        const auto& levels = tamsic::detail::LogoLevels::get();
        for (int i = levels.count - 1; i > 0; --i)
            if ((float)levels.images[(size_t)i].getHeight() >= h * ps - 0.001f)
            {
                source = &levels.images[(size_t)i];
                break;
            }
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (*source, drawn);
}

void Header::paintMark (juce::Graphics& g, float ps)
{
    if (!markShown())
        return;

    const auto& l = spec.layout;
    const auto s = scale;
    const auto x = markSpan().first;
    const auto m = juce::jmax (l.markMinPx / juce::jmax (s, 0.1f), l.markSize);
    const auto k = m / l.markSize;
    const auto font = familyFont (m * s, false);

    const auto pressed = markKey != nullptr && markKey->isDown();
    const auto highlighted = markKey != nullptr && (markKey->isOver() || pressed || markKey->hasKeyboardFocus (true) ||
                                                    markKey->getProperties().contains (forceFocus));
    const auto ink = theme.updateInk (highlighted, pressed);

    const auto tx = awayFromZero ((x + l.lampLead + l.lampRadius + l.lampTail) * s);
    const auto rowY = (geometry.rowTop + l.rowCentre) * s;

    // Lamp.
    if (const auto lampArt = detail::lampArtFor (theme.setName))
    {
        const auto a = lampAsk (ps);
        const auto key = lampKey (a);
        if (!lampSprite.isValid() || lampSpriteKey != key)
        {
            const art::Glow glow{a.colour, a.strength, a.white, a.keep};
            lampSprite = art::Store::get().ask (*this, {},
                                                [set = theme.setName, glow, size = a.sizePx] (art::Store& store)
                                                { return store.lampSprite (set, glow, size); });
            lampSpriteKey = lampSprite.isValid() ? key : juce::String();
        }
        if (lampSprite.isValid())
        {
            const auto per = (float)a.sizePx / (float)juce::jmax (lampArt->size, 1);
            art::blit (g, lampSprite, ps, awayFromZero ((tx - l.lampLead * s) * ps - lampArt->centre.x * per),
                       awayFromZero (rowY * ps - lampArt->centre.y * per));
        }
    }

    // Text box and baseline.
    const auto top = nearest ((geometry.rowTop + l.textTop) * s);
    const auto boxHeight = nearest (l.textHeight * s);
    const auto baseline = (float)top + ((float)boxHeight - font.getHeight()) / 2.0f + font.getAscent();

    g.setColour (ink);

    // The update triangle, apex up, centred on the capitals.
    const auto w = l.cueA * k * s, h = l.cueB * k * s;
    const auto cy = baseline - juce::jmax (capHeightOf (font), 1.0f) / 2.0f;
    const auto bottom = awayFromZero (cy + h / 2.0f);
    juce::Path triangle;
    triangle.addTriangle (tx, bottom, tx + w, bottom, tx + w / 2.0f, bottom - h);
    g.fillPath (triangle);
    auto pen = awayFromZero (tx + (l.cueA + l.cueC) * k * s);

    const auto text = shownMarkText();
    const auto advance = detail::advance (font, text);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> ((int)pen, top, (int)std::ceil (advance + 4.0f * s), boxHeight),
                juce::Justification::centredLeft, false);
    pen += advance;

    if (spec.markCue == 1)
    {
        const auto x1 = awayFromZero (pen + l.cueGap * k * s);
        const auto xh = xHeightOf (font);
        stroke (g, {x1, baseline - xh}, {x1 + l.cueXHeight * xh, baseline - xh / 2.0f}, {x1, baseline},
                l.cueRing * k * s);
    }
}

//==================================================================================================
void Header::paintSeat (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto& l = spec.layout;
    const auto ps = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto deck = deckFacts (spec.artSet);

    if (deck.header && deck.frame.x > 0 && deck.frame.y > 0)
    {
        const auto u = l.width / (float)deck.frame.x;
        const auto down = yOffset * (float)deck.frame.x / (float)juce::jmax (1, getWidth());
        const juce::Rectangle<float> lift (area.getX() / u, area.getY() / u + down, area.getWidth() / u,
                                           area.getHeight() / u);
        paintDeckLifts (g, ps, {lift}, l.seatPadY / u, theme.shape[Theme::presetSeatLift], l.seatInset / u);
        return;
    }

    paintSoftPlate (g, ps, area);
}

void Header::paintDeckLifts (juce::Graphics& g, float ps, const std::vector<juce::Rectangle<float>>& rects,
                             float corner, float gain, float feather) const
{
    const auto deck = deckFacts (spec.artSet);
    if (deck.frame.x <= 0 || deck.frame.y <= 0)
        return;

    const auto width = getWidth();
    const auto w = nearest ((float)width * ps);
    const auto h = nearest ((float)nearest ((float)deck.frame.y * (float)width / (float)deck.frame.x) * ps);
    std::vector<art::Lift> lifts;
    for (const auto& r : rects)
        lifts.push_back ({r, corner, gain, feather});

    // Where the patch sits; written only when the render runs here and now.
    auto where = std::make_shared<juce::Rectangle<int>>();
    const auto image = art::Store::get().ask (*this, {},
                                              [set = spec.artSet, w, h, lifts, where] (art::Store& store)
                                              {
                                                  auto patched = store.patch (set, {}, {}, w, h, lifts);
                                                  *where = patched.area;
                                                  return patched.image;
                                              });
    if (image.isValid())
        art::blit (g, image, ps, (float)where->getX(), (float)where->getY() - yOffset * ps);
}

void Header::paintSoftPlate (juce::Graphics& g, float ps, juce::Rectangle<float> area) const
{
    const auto& l = spec.layout;
    const auto f = theme.shape[Theme::presetSeatPlateAlpha];
    if (!(f > 0.0f))
        return;

    const auto colour =
        juce::Colours::white.withAlpha ((juce::uint8) (f >= 1.0f ? 0xff : juce::roundToInt (f * 255.0f)));
    const auto device = area * (scale * ps);
    const auto radius = juce::jmin (l.seatPadY * scale * ps, juce::jmin (device.getWidth(), device.getHeight()) / 2.0f);
    const auto sigma = juce::jmax (l.seatInset * scale * ps, 1.0f);
    const auto bounds = device.expanded (juce::jmax (sigma / 2.0f + 0.5f, 1.0f)).getSmallestIntegerContainer();
    if (bounds.isEmpty())
        return;

    const auto key =
        "soft|" + juce::String::toHexString ((int)colour.getARGB()) + "|" +
        juce::String::toHexString (bounds.getWidth()) + "|" + juce::String::toHexString (bounds.getHeight()) + "|" +
        juce::String::toHexString (juce::roundToInt (radius * 256.0f)) + "|" +
        juce::String::toHexString (juce::roundToInt (sigma * 256.0f)) + "|" +
        juce::String::toHexString (juce::roundToInt ((device.getX() - (float)bounds.getX()) * 256.0f)) + "|" +
        juce::String::toHexString (juce::roundToInt ((device.getY() - (float)bounds.getY()) * 256.0f));

    auto& store = art::Store::get();
    juce::Image plate;
    {
        const juce::ScopedLock sl (store.lock);
        plate = store.spriteCache.find (key);
    }

    if (!plate.isValid())
    {
        // Coverage falls off linearly across sigma around the rounded rectangle's edge.
        juce::Image drawn (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
        const auto inner = device.translated (-(float)bounds.getX(), -(float)bounds.getY());
        const auto centre = inner.getCentre();
        const auto halfW = inner.getWidth() / 2.0f - radius, halfH = inner.getHeight() / 2.0f - radius;
        {
            const juce::Image::BitmapData data (drawn, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < drawn.getHeight(); ++y)
                for (int x = 0; x < drawn.getWidth(); ++x)
                {
                    const auto dx = juce::jmax (std::abs ((float)x + 0.5f - centre.x) - halfW, 0.0f);
                    const auto dy = juce::jmax (std::abs ((float)y + 0.5f - centre.y) - halfH, 0.0f);
                    const auto distance = std::sqrt (dx * dx + dy * dy) - radius;
                    const auto cover = juce::jlimit (0.0f, 1.0f, 0.5f - distance / sigma);
                    data.setPixelColour (x, y, colour.withMultipliedAlpha (cover));
                }
        }
        plate = store.keep (store.spriteCache, key, drawn);
    }

    art::blit (g, plate, ps, (float)bounds.getX(), (float)bounds.getY());
}

//==================================================================================================
Header::LampAsk Header::lampAsk (float deviceScale) const
{
    const auto lampArt = detail::lampArtFor (theme.setName);
    if (!markShown() || !lampArt)
        return {juce::Colour(), 1.0f, 0.0f, 1.0f, 0};

    LampAsk a;
    a.colour = theme.accentColour;
    a.strength = theme.shape[Theme::lampUpdateStrength];
    a.white = 0.0f;

    const int r = a.colour.getRed(), g = a.colour.getGreen(), b = a.colour.getBlue();
    const auto hi = juce::jmax (r, g, b), lo = juce::jmin (r, g, b);
    a.keep = 1.0f;
    if (hi > 0 && (float)(hi - lo) / (float)hi > 0.3f)
    {
        const auto d = (float)(hi - lo);
        auto hue = hi == r   ? 60.0f * std::fmod (((float)(g - b)) / d, 6.0f)
                   : hi == g ? 60.0f * (((float)(b - r)) / d + 2.0f)
                             : 60.0f * (((float)(r - g)) / d + 4.0f);
        if (hue < 0.0f)
            hue += 360.0f;
        if (hue <= 70.0f || hue >= 290.0f)
            a.keep = theme.shape[Theme::lampKeep];
    }

    a.sizePx = juce::roundToInt (deviceScale * (spec.layout.lampRadius / juce::jmax (lampArt->radius, 0.1f)) *
                                 (float)lampArt->size * scale);
    return a;
}

juce::String Header::lampKey (const LampAsk& a) const
{
    return theme.setName + "|" + juce::String (a.sizePx) +
           art::Store::glowKey ({a.colour, a.strength, a.white, a.keep});
}

void Header::prepareLampAt (float deviceScale)
{
    if (!spec.updateSlot || !hasFacts)
        return;

    const auto a = lampAsk (deviceScale);
    if (a.sizePx < 2)
        return;

    const auto key = lampKey (a);
    if (key == lampSpriteKey && lampSprite.isValid())
        return;

    // Outside painting a missing sprite is rendered here and now.
    auto sprite = art::Store::get().lampSprite (theme.setName, {a.colour, a.strength, a.white, a.keep}, a.sizePx);
    lampSprite = sprite;
    if (sprite.isValid())
        lampSpriteKey = key;
}

} // namespace tamsic::family
