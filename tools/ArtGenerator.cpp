// Draws every master image that the two art contracts name, at both master scales, into a folder,
// and the maker mark.
// Usage: wispel_artgen <family contract> <product contract> <family folder> <product folder> <mark file>
// The family folder must already hold the typefaces the family contract names.
//
// Deterministic: the same contracts always give the same bytes, so the build can regenerate the art
// whenever the contracts or this tool change.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <iostream>

namespace
{
using juce::Colour;
using juce::Point;
using juce::Rectangle;

constexpr float pi = juce::MathConstants<float>::pi;

[[noreturn]] void fail (const juce::String& message)
{
    std::cerr << "wispel_artgen: " << message << std::endl;
    std::exit (1);
}

juce::var readJson (const juce::File& file)
{
    auto json = juce::JSON::parse (file.loadFileAsString());

    if (!json.isObject())
        fail ("cannot read " + file.getFullPathName());

    return json;
}

float num (const juce::var& v)
{
    return static_cast<float> (static_cast<double> (v));
}

Rectangle<int> intRect (const juce::var& v)
{
    return {(int)v[0], (int)v[1], (int)v[2], (int)v[3]};
}

Rectangle<float> floatRect (const juce::var& v)
{
    return {num (v[0]), num (v[1]), num (v[2]), num (v[3])};
}

juce::Image blank (int w, int h, Colour fill = {})
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

    if (!fill.isTransparent())
        image.clear (image.getBounds(), fill);

    return image;
}

void write (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (!out.openedOk())
        fail ("cannot write " + file.getFullPathName());

    if (file.hasFileExtension ("jpg"))
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.93f);
        jpeg.writeImageToStream (image, out);
    }
    else
    {
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

// Light masks are grey: the light of a pixel is its first byte, so every channel carries it.
juce::Image toGreyMask (const juce::Image& drawn)
{
    auto mask = blank (drawn.getWidth(), drawn.getHeight(), juce::Colours::black);
    const juce::Image::BitmapData src (drawn, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (mask, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            const auto level = src.getPixelColour (x, y).getAlpha();
            dst.setPixelColour (x, y, Colour (level, level, level));
        }

    return mask;
}

// A faint, fixed grain that breaks up banding in the large gradients; keyed by the pixel's place in
// the whole deck so that overlays carry the same grain as the deck around them.
void addGrain (juce::Image& image, Point<int> origin)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto h = (juce::uint32) (x + origin.x) * 0x9e3779b1u ^ (juce::uint32) (y + origin.y) * 0x85ebca77u;
            h ^= h >> 15;
            h *= 0x2c1b3c6du;
            h ^= h >> 12;
            const int delta = (int)(h % 3u) - 1;
            const auto c = data.getPixelColour (x, y);
            auto channel = [delta] (juce::uint8 v) { return (juce::uint8)juce::jlimit (0, 255, (int)v + delta); };
            data.setPixelColour (
                x, y, Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha()));
        }
}

void softShadow (juce::Graphics& g, const juce::Path& shape, float radius, Point<float> offset, float alpha)
{
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), juce::jmax (1, juce::roundToInt (radius)),
                      {juce::roundToInt (offset.x), juce::roundToInt (offset.y)})
        .drawForPath (g, shape);
}

juce::Path roundedPath (Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::Path circlePath (Point<float> c, float radius)
{
    juce::Path p;
    p.addEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
    return p;
}

// An arc of a circle, angles in radians from twelve o'clock; a full turn strokes the whole circle.
void strokeArc (juce::Graphics& g, Point<float> c, float radius, float from, float to, Colour colour, float width)
{
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (width));
}

void strokeCircle (juce::Graphics& g, Point<float> c, float radius, Colour colour, float width)
{
    g.setColour (colour);
    g.drawEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius, width);
}

Point<float> polar (Point<float> c, float radius, float angle)
{
    return {c.x + radius * std::sin (angle), c.y - radius * std::cos (angle)};
}

//==================================================================================================
// Knobs. Everything is drawn in master pixels: s is master pixels per design unit.

struct Knob
{
    int px = 0, frames = 0;
    float frame = 0, radius = 0;
    Point<float> centre;
    float angleFrom = 0, angleTo = 0;
    float pointerFrom = 0, pointerTo = 0, pointerWidth = 0;

    float angleOf (int f) const
    {
        const auto t = frames > 1 ? (float)f / (float)(frames - 1) : 0.0f;
        return juce::degreesToRadians (angleFrom + t * (angleTo - angleFrom));
    }
};

struct KnobLook
{
    Colour skirtTop, skirtBottom, faceLight, faceDark, tick, pointer;
};

KnobLook knobLook (bool dim)
{
    if (dim)
        return {Colour (0xff1d2024), Colour (0xff0c0d0f), Colour (0xff1a1c20),
                Colour (0xff0f1012), Colour (0xff2a2d32), Colour (0xff5b6068)};

    return {Colour (0xff2c3139), Colour (0xff101215), Colour (0xff262a31),
            Colour (0xff15171b), Colour (0xff48505b), Colour (0xffe3e8ee)};
}

void drawKnobBody (juce::Graphics& g, const Knob& k, float s, bool dim)
{
    const auto look = knobLook (dim);
    const Point<float> c{k.centre.x * k.frame * s, k.centre.y * k.frame * s};
    const auto R = k.radius * k.frame * s;

    // Scale ticks around the knob.
    const int ticks = 11;
    for (int i = 0; i < ticks; ++i)
    {
        const auto a = juce::degreesToRadians (k.angleFrom + (float)i / (ticks - 1) * (k.angleTo - k.angleFrom));
        const auto major = i == 0 || i == ticks / 2 || i == ticks - 1;
        g.setColour (major ? look.tick.brighter (0.25f) : look.tick);
        g.drawLine ({polar (c, R * 1.13f, a), polar (c, R * (major ? 1.30f : 1.23f), a)},
                    juce::jmax (1.0f, R * 0.035f));
    }

    softShadow (g, circlePath (c, R * 0.98f), R * 0.22f, {0.0f, R * 0.09f}, 0.7f);

    // Skirt with a fine knurl.
    g.setGradientFill ({look.skirtTop, c.x, c.y - R, look.skirtBottom, c.x, c.y + R, false});
    g.fillPath (circlePath (c, R));

    const int knurls = 72;
    for (int i = 0; i < knurls; ++i)
    {
        const auto a = 2.0f * pi * (float)i / knurls;
        g.setColour ((i % 2 == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (i % 2 == 0 ? 0.05f : 0.18f));
        g.drawLine ({polar (c, R * 0.87f, a), polar (c, R * 0.985f, a)}, juce::jmax (0.6f, R * 0.018f));
    }

    strokeCircle (g, c, R, juce::Colours::black.withAlpha (0.6f), juce::jmax (0.8f, R * 0.02f));
    strokeArc (g, c, R * 0.975f, -1.2f, 1.2f, juce::Colours::white.withAlpha (dim ? 0.05f : 0.10f),
               juce::jmax (0.6f, R * 0.02f));

    // Face: a slightly domed satin top, lit from above.
    const auto F = R * 0.83f;
    softShadow (g, circlePath (c, F), R * 0.05f, {0.0f, R * 0.02f}, 0.8f);
    juce::ColourGradient face (look.faceLight, c.x - F * 0.35f, c.y - F * 0.8f, look.faceDark, c.x + F * 0.3f, c.y + F,
                               true);
    g.setGradientFill (face);
    g.fillPath (circlePath (c, F));

    for (int i = 1; i < 7; ++i)
    {
        strokeCircle (g, c, F * (float)i / 7.0f, juce::Colours::white.withAlpha (0.012f), juce::jmax (0.5f, R * 0.01f));
    }

    strokeArc (g, c, F * 0.985f, -1.0f, 1.0f, juce::Colours::white.withAlpha (dim ? 0.05f : 0.11f),
               juce::jmax (0.6f, R * 0.015f));
    strokeCircle (g, c, F, juce::Colours::black.withAlpha (0.55f), juce::jmax (0.6f, R * 0.015f));
}

// The pointer of frame f, drawn so that its position in the body is pointerPos - at + cellOrigin.
void drawPointer (juce::Graphics& g, const Knob& k, float s, int f, Point<float> shift, bool dim, bool asLight)
{
    const Point<float> c{k.centre.x * k.frame * s + shift.x, k.centre.y * k.frame * s + shift.y};
    const auto R = k.radius * k.frame * s;
    const auto a = k.angleOf (f);
    const juce::Line<float> line{polar (c, R * k.pointerFrom, a), polar (c, R * k.pointerTo, a)};
    const auto w = juce::jmax (1.0f, R * k.pointerWidth);

    juce::Path stroke;
    stroke.startNewSubPath (line.getStart());
    stroke.lineTo (line.getEnd());
    auto strokeOf = [] (float width)
    { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

    if (asLight)
    {
        // A soft, round-ended halo that fades outwards from the lit core.
        const int steps = 8;
        for (int i = steps; i > 0; --i)
        {
            const auto t = (float)i / steps;
            g.setColour (juce::Colours::white.withAlpha (0.13f * (1.0f - t) + 0.02f));
            g.strokePath (stroke, strokeOf (w * (1.0f + 2.2f * t)));
        }

        g.setColour (juce::Colours::white);
        g.strokePath (stroke, strokeOf (w));
        return;
    }

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (stroke, strokeOf (w * 1.7f));
    g.setColour (knobLook (dim).pointer);
    g.strokePath (stroke, strokeOf (w));
}

Rectangle<float> pointerBounds (const Knob& k, float s, int f, Point<float> shift)
{
    const Point<float> c{k.centre.x * k.frame * s + shift.x, k.centre.y * k.frame * s + shift.y};
    const auto R = k.radius * k.frame * s;
    const auto a = k.angleOf (f);
    const auto halo = 0.5f * 3.2f * juce::jmax (1.0f, R * k.pointerWidth);
    return Rectangle<float>::findAreaContainingPoints (
               std::array<Point<float>, 2>{polar (c, R * k.pointerFrom, a), polar (c, R * k.pointerTo, a)}.data(), 2)
        .expanded (halo);
}

struct Grid
{
    int size = 0, cellW = 0, cellH = 0, cols = 1;
    std::vector<Point<int>> at;

    int rowsFor (int frames) const { return (frames + cols - 1) / cols; }
};

Grid gridOf (const juce::var& v)
{
    Grid grid;
    grid.size = (int)v["size"];
    grid.cellW = (int)v["cell"][0];
    grid.cellH = (int)v["cell"][1];
    grid.cols = juce::jmax (1, (int)v["cols"]);

    if (auto* at = v["at"].getArray())
        for (auto& p : *at)
            grid.at.push_back ({(int)p[0], (int)p[1]});

    return grid;
}

void writeKnob (const juce::var& entry, const juce::File& out)
{
    Knob k;
    k.px = (int)entry["px"];
    k.frames = (int)entry["frames"];
    k.frame = num (entry["frame"]);
    k.centre = {num (entry["centre"][0]), num (entry["centre"][1])};
    k.radius = num (entry["radius"]);
    k.angleFrom = num (entry["angles"][0]);
    k.angleTo = num (entry["angles"][1]);
    k.pointerFrom = num (entry["pointer"]["from"]);
    k.pointerTo = num (entry["pointer"]["to"]);
    k.pointerWidth = num (entry["pointer"]["width"]);

    const juce::String stems[] = {entry["body"], entry["cap"], entry["light"], entry["dim"]["body"],
                                  entry["dim"]["cap"]};

    for (int tag = 0; tag < 2; ++tag)
    {
        const juce::String suffix = tag == 0 ? "_x2.png" : "_x36.png";
        const auto grid = gridOf (entry["masters"][tag == 0 ? "x2" : "x36"]);
        const auto s = (float)grid.size / k.frame;

        if ((int)grid.at.size() != k.frames)
            fail ("knob " + juce::String (k.px) + ": one cap position per frame expected");

        for (bool dim : {false, true})
        {
            auto body = blank (grid.size, grid.size);
            {
                juce::Graphics g (body);
                drawKnobBody (g, k, s, dim);
            }
            write (body, out.getChildFile (stems[dim ? 3 : 0] + suffix));

            const auto sheetW = grid.cols * grid.cellW, sheetH = grid.rowsFor (k.frames) * grid.cellH;
            auto cap = blank (sheetW, sheetH);
            auto light = blank (sheetW, sheetH);

            for (int f = 0; f < k.frames; ++f)
            {
                const Rectangle<int> cell{(f % grid.cols) * grid.cellW, (f / grid.cols) * grid.cellH, grid.cellW,
                                          grid.cellH};
                const auto shift = (cell.getPosition() - grid.at[(size_t)f]).toFloat();

                // The light's halo is the widest part of a pointer: it must not be cut by the cell.
                if (!cell.toFloat().contains (pointerBounds (k, s, f, shift)))
                    fail ("knob " + juce::String (k.px) + ", frame " + juce::String (f) +
                          ": the pointer leaves its cell");

                for (auto* sheet : {&cap, &light})
                {
                    if (dim && sheet == &light)
                        continue;

                    juce::Graphics g (*sheet);
                    g.reduceClipRegion (cell);
                    drawPointer (g, k, s, f, shift, dim, sheet == &light);
                }
            }

            write (cap, out.getChildFile (stems[dim ? 4 : 1] + suffix));

            if (!dim)
                write (toGreyMask (light), out.getChildFile (stems[2] + suffix));
        }
    }
}

//==================================================================================================
// Lamp and header key

Point<int> masterSize (const juce::var& part, int tag)
{
    const auto size = part["masters"][tag == 0 ? "x2" : "x36"]["size"];
    return {(int)size[0], (int)size[1]};
}

// The lamp: a glass lens in a turned metal bezel, with a highlight that stays white when lit. Its
// body carries a faint dark disc around the bezel so that the light mask's bloom, tinted by the
// glow, has pixels to land on; the mask's core fills the lens and its bloom fades out before the
// sprite's edge.
void drawLampBody (juce::Graphics& g, Point<float> c, float r, float reach)
{
    const Colour band (0xff1c2025);
    juce::ColourGradient carrier (band.withAlpha (0.9f), c.x, c.y, band.withAlpha (0.0f), c.x + reach, c.y, true);
    carrier.addColour (1.55f * r / reach, band.withAlpha (0.9f));
    carrier.addColour (0.5f * (1.0f + 1.55f * r / reach), band.withAlpha (0.45f));
    g.setGradientFill (carrier);
    g.fillPath (circlePath (c, reach));

    const auto bezel = r * 1.55f, lens = r * 1.12f;
    softShadow (g, circlePath (c, bezel), r * 0.35f, {0.0f, r * 0.18f}, 0.7f);
    g.setGradientFill ({Colour (0xff9aa1ab), c.x, c.y - bezel, Colour (0xff1c1f24), c.x, c.y + bezel, false});
    g.fillPath (circlePath (c, bezel));
    g.setGradientFill ({Colour (0xff15181c), c.x, c.y - bezel, Colour (0xff5c636d), c.x, c.y + bezel, false});
    g.fillPath (circlePath (c, (bezel + lens) * 0.5f));
    strokeCircle (g, c, bezel, juce::Colours::black.withAlpha (0.7f), r * 0.1f);

    // The lens: dark glass, deeper at its rim, with a soft bright crescent and a sharp glint.
    juce::ColourGradient glass (Colour (0xff2a3035), c.x - lens * 0.25f, c.y - lens * 0.35f, Colour (0xff07080a), c.x,
                                c.y + lens, true);
    g.setGradientFill (glass);
    g.fillPath (circlePath (c, lens));
    strokeCircle (g, c, lens, juce::Colours::black.withAlpha (0.8f), r * 0.09f);
    strokeArc (g, c, lens * 0.8f, pi * 0.72f, pi * 1.28f, juce::Colours::white.withAlpha (0.16f), r * 0.12f);

    juce::Path crescent;
    crescent.addEllipse (c.x - lens * 0.72f, c.y - lens * 0.82f, lens * 1.2f, lens * 0.72f);
    g.setGradientFill ({juce::Colours::white.withAlpha (0.5f), c.x, c.y - lens * 0.82f,
                        juce::Colours::white.withAlpha (0.0f), c.x, c.y - lens * 0.1f, false});
    g.fillPath (crescent);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.fillPath (circlePath (c + Point<float> (-0.34f, -0.42f) * lens, r * 0.14f));
}

juce::Image lampLightMask (int size, Point<float> c, float r, float reach)
{
    auto mask = blank (size, size, juce::Colours::black);
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::writeOnly);
    const auto lens = r * 1.12f;

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto d = Point<float> ((float)x + 0.5f, (float)y + 0.5f).getDistanceFrom (c);
            const auto inLens = juce::jlimit (0.0f, 1.0f, lens - d + 0.5f);
            const auto core = 0.88f - 0.3f * juce::square (juce::jmin (1.0f, d / lens));
            const auto out = juce::jmax (0.0f, d - lens) / r;
            const auto bloom = (0.4f * std::exp (-out / 0.6f) + 0.5f * std::exp (-out / 2.4f)) *
                               juce::square (juce::jlimit (0.0f, 1.0f, (reach - d) / (reach - lens)));
            const auto level = inLens * core + (1.0f - inLens) * bloom;
            const auto byte = (juce::uint8)juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, level));
            data.setPixelColour (x, y, Colour (byte, byte, byte));
        }

    return mask;
}

void writeLamp (const juce::var& lamp, const juce::File& out)
{
    const Point<float> design{num (lamp["size"][0]), num (lamp["size"][1])};
    const Point<float> centre{num (lamp["centre"][0]), num (lamp["centre"][1])};
    const auto r = num (lamp["r"]);

    for (int tag = 0; tag < 2; ++tag)
    {
        const auto size = masterSize (lamp, tag);
        const auto s = (float)size.x / design.x;
        const auto c = centre * s;
        const auto reach = (juce::jmin (design.x, design.y) * 0.5f - 0.4f) * s;
        const juce::String suffix = tag == 0 ? "_x2.png" : "_x36.png";

        auto body = blank (size.x, size.y);
        {
            juce::Graphics g (body);
            drawLampBody (g, c, r * s, reach);
        }
        write (body, out.getChildFile (lamp["body"].toString() + suffix));
        write (lampLightMask (size.x, c, r * s, reach), out.getChildFile (lamp["light"].toString() + suffix));
    }
}

// A header key: a satin cap like the deck's keys, sunk a little into the band. Hovered, its face
// brightens and its top edge catches more light. The middle of the master is stretched from an
// averaged strip, so everything drawn varies only from top to bottom away from the ends.
void drawHeadKey (juce::Graphics& g, Rectangle<float> face, float s, float edge, bool hover)
{
    const auto corner = 6.0f * s;
    const auto body = roundedPath (face, corner);
    softShadow (g, body, 1.6f * s, {0.0f, 0.7f * s}, 0.7f);
    g.setGradientFill ({Colour (hover ? 0xff4d545e : 0xff383e46), 0.0f, face.getY(),
                        Colour (hover ? 0xff2b3037 : 0xff202429), 0.0f, face.getBottom(), false});
    g.fillPath (body);

    const auto top = face.reduced (1.2f * s, 1.0f * s).withTrimmedBottom (0.6f * s);
    const auto topFace = roundedPath (top, corner - 1.0f * s);
    juce::ColourGradient satin (Colour (hover ? 0xff4a515b : 0xff353a42), 0.0f, top.getY(),
                                Colour (hover ? 0xff30353d : 0xff25292f), 0.0f, top.getBottom(), false);
    satin.addColour (0.4, Colour (hover ? 0xff3a4048 : 0xff2b3036));
    g.setGradientFill (satin);
    g.fillPath (topFace);

    g.setColour (juce::Colours::white.withAlpha (hover ? 0.34f : 0.2f));
    g.fillRect (
        Rectangle<float> (face.getX() + corner, face.getY() + 0.3f * s, face.getWidth() - 2.0f * corner, 0.6f * s));
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.strokePath (roundedPath (face.reduced (0.5f * edge * s), corner), juce::PathStrokeType (edge * s));
}

void writeHeadKey (const juce::var& key, const juce::File& out)
{
    const Point<float> design{num (key["size"][0]), num (key["size"][1])};
    const auto cell = floatRect (key["cell"]);
    const auto edge = num (key["edge"]);

    for (int tag = 0; tag < 2; ++tag)
    {
        const auto size = masterSize (key, tag);
        const auto sx = (float)size.x / design.x, sy = (float)size.y / design.y;
        const auto s = juce::jmin (sx, sy);
        const Rectangle<float> face{cell.getX() * sx, cell.getY() * sy, cell.getWidth() * sx, cell.getHeight() * sy};
        const juce::String suffix = tag == 0 ? "_x2.png" : "_x36.png";

        for (bool hover : {false, true})
        {
            auto image = blank (size.x, size.y);
            {
                juce::Graphics g (image);
                drawHeadKey (g, face, s, edge, hover);
            }
            write (image, out.getChildFile ((hover ? key["hover"] : key["body"]).toString() + suffix));
        }
    }
}

//==================================================================================================
// The product deck

struct DeckState
{
    int seat = 0;
    int listenMask = 0;
    int utilMask = 0;
};

struct Deck
{
    Point<int> frame;
    Rectangle<float> pane;
    struct Seat
    {
        Point<float> centre;
        float px;
    };
    std::vector<Seat> seats;
    std::vector<Point<float>> pits;
    float headerH = 48;

    struct Region
    {
        Rectangle<float> rect;
        std::vector<float> seats;
        float seatY = 0;
        Point<float> cap;
        std::vector<Rectangle<float>> keys;
        std::vector<Rectangle<float>> lights;
        juce::StringArray lightFiles;
        juce::StringArray states;
    };
    Region style, listen, util;
};

Deck::Region regionOf (const juce::var& v)
{
    Deck::Region r;
    r.rect = intRect (v["rect"]).toFloat();
    r.seatY = num (v["seatY"]);

    if (auto* seats = v["seats"].getArray())
        for (auto& x : *seats)
            r.seats.push_back (num (x));

    if (v["cap"].isArray())
        r.cap = {num (v["cap"][0]), num (v["cap"][1])};

    if (auto* keys = v["keys"].getArray())
        for (auto& k : *keys)
            r.keys.push_back (floatRect (k));

    for (auto& l : *v["lights"].getArray())
    {
        r.lights.push_back (intRect (l["rect"]).toFloat());
        r.lightFiles.add (l["file"].toString());
    }

    for (auto& s : *v["states"].getArray())
        r.states.add (s.toString());

    return r;
}

// Depth cues shared by the deck's parts. The light comes from above: edges that face up catch it,
// recesses are shadowed under their top edge and lit along their bottom lip.

// A shadow cast inwards from the rim of a recess, clipped to the recess.
void innerShadow (juce::Graphics& g, const juce::Path& shape, float radius, Point<float> offset, float alpha)
{
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (shape);
    juce::Path ring;
    ring.addRectangle (shape.getBounds().expanded (radius * 2.0f + std::abs (offset.y) + 4.0f));
    ring.addPath (shape);
    ring.setUsingNonZeroWinding (false);
    softShadow (g, ring, radius, offset, alpha);
}

// A vertical fill from one colour at the top of an area to another at its bottom.
void fillVertical (juce::Graphics& g, const juce::Path& shape, Colour top, Colour bottom)
{
    const auto b = shape.getBounds();
    g.setGradientFill ({top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false});
    g.fillPath (shape);
}

// A stroke along a shape's outline whose colour runs from the top of the shape to its bottom.
void strokeVertical (juce::Graphics& g, const juce::Path& shape, Colour top, Colour bottom, float width)
{
    const auto b = shape.getBounds();
    g.setGradientFill ({top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false});
    g.strokePath (shape, juce::PathStrokeType (width));
}

// The deck's tones, from the glass floors up to the key caps.
namespace tone
{
    const Colour plateTop (0xff1f2328), plateBottom (0xff171a1e);
    const Colour bandTop (0xff2a2f36), bandBottom (0xff1a1d22);
    const Colour chamferTop (0xff08090b), chamferBottom (0xff3c424b);
    const Colour glassTop (0xff0b0d10), glassBottom (0xff07080a);
    const Colour wellTop (0xff08090b), wellBottom (0xff111316);
    const Colour trayTop (0xff0d0f12), trayBottom (0xff090a0c);
    const Colour capTop (0xff474d57), capBottom (0xff272b31);
    const Colour capFaceTop (0xff454c56), capFaceMiddle (0xff30353c), capFaceBottom (0xff2e3238);
    const Colour pressedTop (0xff292d33), pressedBottom (0xff363b42);
    const Colour studLight (0xffb4bac4), studDark (0xff4a5059);
} // namespace tone

class DeckPainter
{
public:
    DeckPainter (const Deck& d, juce::Graphics& graphics, float scale) : deck (d), g (graphics), s (scale) {}

    void paint (const DeckState& state)
    {
        faceplate();
        headerBand();
        optionsPad();
        paneWindow();
        knobWells();
        tray (deck.style.rect);
        slide (state.seat);
        tray (deck.listen.rect);
        keys (deck.listen, state.listenMask);
        tray (deck.util.rect);
        keys (deck.util, state.utilMask);
    }

    // The light mask of one key or seat: a short lit bar with a bloom that spills onto the cap around
    // it and fades out before the edge of its light rectangle, which is the mask's crop.
    static juce::Image lightMask (Rectangle<int> crop, Rectangle<float> lightRect, float s)
    {
        const auto bar = ledBar (lightRect);
        const auto halfLine = bar.getWidth() * 0.5f - bar.getHeight() * 0.5f, round = bar.getHeight() * 0.5f;
        auto mask = blank (crop.getWidth(), crop.getHeight(), juce::Colours::black);
        const juce::Image::BitmapData data (mask, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < crop.getHeight(); ++y)
            for (int x = 0; x < crop.getWidth(); ++x)
            {
                const Point<float> p{((float)(x + crop.getX()) + 0.5f) / s, ((float)(y + crop.getY()) + 0.5f) / s};
                const auto q = p - bar.getCentre();
                const auto along = juce::jlimit (-halfLine, halfLine, q.x);
                const auto d = Point<float> (q.x - along, q.y).getDistanceFromOrigin() - round;
                const auto core = juce::jlimit (0.0f, 1.0f, 0.5f - d * s);
                const auto bloom = d <= 0.0f ? 1.0f : 0.62f * std::exp (-d / 1.3f) + 0.3f * std::exp (-d / 3.6f);
                const auto edge = juce::jmin (p.x - lightRect.getX(), lightRect.getRight() - p.x,
                                              p.y - lightRect.getY(), lightRect.getBottom() - p.y);
                const auto fade = juce::square (juce::jlimit (0.0f, 1.0f, edge / 2.5f));
                const auto level = juce::jmax (core, bloom * fade);
                const auto byte = (juce::uint8)juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, level));
                data.setPixelColour (x, y, Colour (byte, byte, byte));
            }

        return mask;
    }

    // Where the faceplate is bare brushed metal (in design units): not under the glass of the
    // header band and the pane, nor in the wells and trays.
    static bool isBareMetal (const Deck& deck, Point<float> p)
    {
        if (p.y < deck.headerH + 0.5f || deck.pane.expanded (3.5f).contains (p))
            return false;

        for (const auto& seat : deck.seats)
            if (p.getDistanceFrom (seat.centre) < wellRadius (seat) + 3.0f)
                return false;

        for (const auto* r : {&deck.style, &deck.listen, &deck.util})
            if (r->rect.expanded (2.0f).contains (p))
                return false;

        return true;
    }

private:
    Rectangle<float> scaled (Rectangle<float> r) const { return r * s; }
    Point<float> scaled (Point<float> p) const { return p * s; }
    float width() const { return (float)deck.frame.x; }
    float height() const { return (float)deck.frame.y; }

    static Rectangle<float> ledBar (Rectangle<float> lightRect)
    {
        return Rectangle<float> (16.0f, 2.2f).withCentre (lightRect.getCentre());
    }

    static float wellRadius (const Deck::Seat& seat) { return seat.px * 0.5f * 1.42f; }

    juce::Path rounded (Rectangle<float> r, float corner) const { return roundedPath (scaled (r), corner * s); }

    // A recess cut into the plate: a chamfer that falls into it, its floor, the shadow of its rim
    // and a dark line where the chamfer meets the floor.
    void recess (const juce::Path& outer, const juce::Path& floor, Colour floorTop, Colour floorBottom, float depth)
    {
        fillVertical (g, outer, tone::chamferTop, tone::chamferBottom);
        strokeVertical (g, outer, juce::Colours::white.withAlpha (0.0f), juce::Colours::white.withAlpha (0.10f),
                        0.7f * s);
        fillVertical (g, floor, floorTop, floorBottom);
        innerShadow (g, floor, depth * s, {0.0f, depth * 0.4f * s}, 0.85f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.strokePath (floor, juce::PathStrokeType (0.7f * s));
    }

    void faceplate()
    {
        const Rectangle<float> all (width() * s, height() * s);
        g.setGradientFill ({tone::plateTop, 0.0f, 0.0f, tone::plateBottom, 0.0f, all.getBottom(), false});
        g.fillRect (all);

        // A soft light from above the control shelf, and a falloff toward the corners.
        {
            juce::Graphics::ScopedSaveState save (g);
            g.addTransform (juce::AffineTransform::scale (width() * 0.62f * s, 120.0f * s)
                                .translated (width() * 0.5f * s, 520.0f * s));
            g.setGradientFill ({juce::Colours::white.withAlpha (0.08f), 0.0f, 0.0f, juce::Colours::transparentWhite,
                                1.0f, 0.0f, true});
            g.fillRect (Rectangle<float> (-1.0f, -1.0f, 2.0f, 2.0f));
        }

        g.setGradientFill ({juce::Colours::transparentBlack, all.getCentreX(), all.getHeight() * 0.45f,
                            juce::Colours::black.withAlpha (0.3f), 0.0f, 0.0f, true});
        g.fillRect (all);

        // The plate's outer edge catches the light along the bottom of the window.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRect (all, 1.0f * s);
    }

    void headerBand()
    {
        const auto band = scaled (Rectangle<float> (0.0f, 0.0f, width(), deck.headerH));

        // Shadow of the raised band on the plate below it.
        g.setGradientFill ({juce::Colours::black.withAlpha (0.55f), 0.0f, band.getBottom(),
                            juce::Colours::transparentBlack, 0.0f, band.getBottom() + 9.0f * s, false});
        g.fillRect (band.withY (band.getBottom()).withHeight (9.0f * s));

        g.setGradientFill ({tone::bandTop, 0.0f, 0.0f, tone::bandBottom, 0.0f, band.getBottom(), false});
        g.fillRect (band);

        // Glass: a soft reflection in the upper half that ends in a faint horizon.
        const auto upper = band.withHeight (band.getHeight() * 0.48f);
        g.setGradientFill ({juce::Colours::white.withAlpha (0.05f), 0.0f, 0.0f, juce::Colours::white.withAlpha (0.015f),
                            0.0f, upper.getBottom(), false});
        g.fillRect (upper);

        // Bright top edge, a bevel that turns down at the bottom, and the dark line under it.
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.fillRect (band.withHeight (0.6f * s));
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillRect (band.withY (band.getBottom() - 2.2f * s).withHeight (0.6f * s));
        g.setColour (juce::Colours::black.withAlpha (0.9f));
        g.fillRect (band.withY (band.getBottom() - 1.0f * s).withHeight (1.0f * s));
    }

    // The options key: a shallow oval pad in the band with one domed stud at each pit, bright
    // enough that the header's lifts brighten it on hover and darken it on press.
    void optionsPad()
    {
        if (deck.pits.empty())
            return;

        const auto span = Rectangle<float>::findAreaContainingPoints (deck.pits.data(), (int)deck.pits.size());

        const auto pad = span.expanded (7.5f, 6.0f);
        const auto outer = rounded (pad.expanded (1.2f), pad.getHeight() * 0.5f + 1.2f);
        const auto floor = rounded (pad, pad.getHeight() * 0.5f);
        fillVertical (g, outer, tone::chamferTop, Colour (0xff353a42));
        fillVertical (g, floor, Colour (0xff121418), Colour (0xff16191d));
        innerShadow (g, floor, 2.4f * s, {0.0f, 1.0f * s}, 0.8f);

        for (auto pit : deck.pits)
        {
            const auto c = scaled (pit);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillPath (circlePath (c + Point<float> (0.0f, 0.25f * s), 2.25f * s));
            juce::ColourGradient dome (tone::studLight, c.x - 0.55f * s, c.y - 0.7f * s, tone::studDark, c.x + 0.4f * s,
                                       c.y + 1.9f * s, true);
            g.setGradientFill (dome);
            g.fillPath (circlePath (c, 1.7f * s));
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            g.fillPath (circlePath (c + Point<float> (-0.55f, -0.65f) * s, 0.45f * s));
        }
    }

    void paneWindow()
    {
        const auto pane = deck.pane;
        const auto floor = rounded (pane, 6.0f);
        recess (rounded (pane.expanded (3.0f), 9.0f), floor, tone::glassTop, tone::glassBottom, 9.0f);

        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (floor);

        // The strip below the analyzer sits a step deeper, behind a fine groove.
        const auto stripTop = pane.getBottom() - 63.0f;
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.fillRect (scaled (Rectangle<float> (pane.getX(), stripTop, pane.getWidth(), pane.getBottom() - stripTop)));
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.fillRect (scaled (Rectangle<float> (pane.getX(), stripTop - 0.4f, pane.getWidth(), 0.8f)));
        g.setColour (juce::Colours::white.withAlpha (0.035f));
        g.fillRect (scaled (Rectangle<float> (pane.getX(), stripTop + 0.4f, pane.getWidth(), 0.6f)));

        // Glass: a broad, faint reflection from the top left, and the lit edge of the pane's glass.
        // The reflection's far edge runs from a to b; it fades out at the point of that edge
        // nearest the pane's corner, so the edge itself never shows.
        const auto corner = pane.getTopLeft();
        const auto a = corner + Point<float> (pane.getWidth() * 0.42f, 0.0f);
        const auto b = corner + Point<float> (pane.getWidth() * 0.16f, pane.getHeight());
        const auto ab = b - a;
        const auto t = -(a - corner).getDotProduct (ab) / ab.getDotProduct (ab);
        const auto nearest = a + ab * t;
        juce::Path sheen;
        sheen.addTriangle (scaled (corner), scaled (a), scaled (b));
        sheen.addTriangle (scaled (corner), scaled (b), scaled (pane.getBottomLeft()));
        g.setGradientFill ({juce::Colours::white.withAlpha (0.06f), scaled (corner), juce::Colours::transparentWhite,
                            scaled (nearest), false});
        g.fillPath (sheen);

        // The upper part of the glass holds a little more of the room's light than the lower.
        const auto upper = scaled (pane.withHeight (pane.getHeight() * 0.3f));
        g.setGradientFill ({juce::Colours::white.withAlpha (0.022f), 0.0f, upper.getY(),
                            juce::Colours::transparentWhite, 0.0f, upper.getBottom(), false});
        g.fillRect (upper);

        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (scaled (Rectangle<float> (pane.getX() + 6.0f, pane.getY() + 1.1f, pane.getWidth() - 12.0f, 0.5f)));
    }

    void knobWells()
    {
        for (const auto& seat : deck.seats)
        {
            const auto c = scaled (seat.centre);
            const auto r = wellRadius (seat) * s;
            const auto floor = circlePath (c, r);
            recess (circlePath (c, r + 2.4f * s), floor, tone::wellTop, tone::wellBottom, 8.0f);

            strokeArc (g, c, r + 2.4f * s, -pi * 0.32f, pi * 0.32f, juce::Colours::white.withAlpha (0.09f), 0.6f * s);
            strokeArc (g, c, r - 0.6f * s, pi * 0.7f, pi * 1.3f, juce::Colours::white.withAlpha (0.06f), 0.6f * s);
        }
    }

    void tray (Rectangle<float> rect)
    {
        const auto area = rect.reduced (1.0f);
        recess (rounded (area.expanded (2.2f), 10.0f), rounded (area, 8.0f), tone::trayTop, tone::trayBottom, 6.0f);
    }

    // A key cap: a satin metal plate with a bevel that catches the light on its top edge, standing
    // on its shadow; pressed, it sits lower and darker with the tray's shadow over its top.
    void keyCap (Rectangle<float> face, bool pressed, Rectangle<float> lightRect)
    {
        const auto corner = 4.2f;

        if (pressed)
        {
            const auto body = rounded (face.translated (0.0f, 0.7f), corner);
            fillVertical (g, body, tone::pressedTop, tone::pressedBottom);
            innerShadow (g, body, 3.0f * s, {0.0f, 1.4f * s}, 0.7f);
            strokeVertical (g, body, juce::Colours::white.withAlpha (0.0f), juce::Colours::white.withAlpha (0.07f),
                            0.6f * s);
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.strokePath (body, juce::PathStrokeType (0.7f * s));
        }
        else
        {
            const auto body = rounded (face, corner);
            softShadow (g, body, 3.2f * s, {0.0f, 1.8f * s}, 0.85f);
            fillVertical (g, body, tone::capTop, tone::capBottom);

            // The top face inside the bevel, with a satin sheen across its upper part.
            const auto top = face.reduced (1.3f, 1.1f).withTrimmedBottom (0.5f);
            const auto topFace = rounded (top, corner - 1.2f);
            juce::ColourGradient satin (tone::capFaceTop, 0.0f, scaled (top).getY(), tone::capFaceBottom, 0.0f,
                                        scaled (top).getBottom(), false);
            satin.addColour (0.42, tone::capFaceMiddle);
            g.setGradientFill (satin);
            g.fillPath (topFace);
            {
                juce::Graphics::ScopedSaveState save (g);
                g.reduceClipRegion (topFace);
                const auto band = scaled (top.withHeight (top.getHeight() * 0.45f));
                g.setGradientFill ({juce::Colours::white.withAlpha (0.07f), 0.0f, band.getY(),
                                    juce::Colours::transparentWhite, 0.0f, band.getBottom(), false});
                g.fillRect (band);
            }
            strokeVertical (g, topFace, juce::Colours::white.withAlpha (0.10f), juce::Colours::black.withAlpha (0.18f),
                            0.5f * s);

            // Catching edge along the top, dark edge all round.
            g.setColour (juce::Colours::white.withAlpha (0.28f));
            g.fillRect (scaled (
                Rectangle<float> (face.getX() + corner, face.getY() + 0.25f, face.getWidth() - 2.0f * corner, 0.5f)));
            g.setColour (juce::Colours::black.withAlpha (0.75f));
            g.strokePath (body, juce::PathStrokeType (0.7f * s));
        }

        // The light's window: a dark slot with a glass lens, lit along its lower lip.
        const auto bar = ledBar (lightRect).translated (0.0f, pressed ? 0.7f : 0.0f);
        const auto slot = rounded (bar.expanded (1.0f, 0.8f), bar.getHeight() * 0.5f + 0.8f);
        g.setColour (Colour (0xff060708));
        g.fillPath (slot);
        innerShadow (g, slot, 0.8f * s, {0.0f, 0.4f * s}, 0.9f);
        g.setGradientFill ({Colour (0xff1d2226), 0.0f, scaled (bar).getY(), Colour (0xff0f1214), 0.0f,
                            scaled (bar).getBottom(), false});
        g.fillRoundedRectangle (scaled (bar), bar.getHeight() * 0.5f * s);
        strokeVertical (g, slot, juce::Colours::black.withAlpha (0.5f), juce::Colours::white.withAlpha (0.14f),
                        0.45f * s);
    }

    void slide (int seat)
    {
        const auto& r = deck.style;

        // Detents under the seats.
        for (auto x : r.seats)
        {
            const auto c = scaled (Point<float> (x, r.rect.getBottom() - 5.0f));
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.fillPath (circlePath (c, 1.3f * s));
            g.setColour (Colour (0xff30353c));
            g.fillPath (circlePath (c + Point<float> (0.0f, 0.3f * s), 0.8f * s));
        }

        const auto i = (size_t)juce::jlimit (0, (int)r.seats.size() - 1, seat);
        const auto cap = Rectangle<float> (r.cap.x, r.cap.y).withCentre ({r.seats[i], r.seatY}).reduced (3.0f);
        keyCap (cap, false, r.lights[i]);
    }

    void keys (const Deck::Region& r, int mask)
    {
        for (size_t i = 0; i < r.keys.size(); ++i)
            keyCap (r.keys[i].reduced (3.0f), (mask >> i) & 1, r.lights[i]);
    }

    const Deck& deck;
    juce::Graphics& g;
    const float s;
};

// Fine horizontal brushing on the bare metal of the plate: streaks that vary slowly along a row
// and change from row to row, keyed by the pixel's place in the whole deck like the grain.
void addBrushing (juce::Image& image, Point<int> origin, const Deck& deck, float s)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto hash = [] (juce::uint32 a, juce::uint32 b)
    {
        auto h = a * 0x9e3779b1u ^ b * 0x85ebca77u;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        return (float)(h & 0xffffu) / 32767.5f - 1.0f;
    };
    const auto run = 30.0f * s;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto row = (juce::uint32) (y + origin.y);

        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto gx = (float)(x + origin.x);

            if (!DeckPainter::isBareMetal (deck, {gx / s, (float)(y + origin.y) / s}))
                continue;

            const auto t = gx / run;
            const auto cell = (juce::uint32)t;
            const auto f = t - (float)cell;
            const auto along = hash (row, cell) * (1.0f - f) + hash (row, cell + 1) * f;
            const auto delta = juce::roundToInt (2.4f * along + 0.8f * hash (row, 0x51ed27u));
            const auto c = data.getPixelColour (x, y);
            auto channel = [delta] (juce::uint8 v) { return (juce::uint8)juce::jlimit (0, 255, (int)v + delta); };
            data.setPixelColour (
                x, y, Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha()));
        }
    }
}

// Per-channel tone curves that bring the drawn deck's average to the contract's mean colour, so
// the flat fill shown while the deck renders matches it. A power curve keeps black and white.
struct ToneFit
{
    std::array<std::array<juce::uint8, 256>, 3> curve{};

    ToneFit (const juce::Image& deck, Colour mean)
    {
        std::array<std::array<double, 256>, 3> histogram{};
        const juce::Image::BitmapData data (deck, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < deck.getHeight(); ++y)
            for (int x = 0; x < deck.getWidth(); ++x)
            {
                const auto c = data.getPixelColour (x, y);
                histogram[0][c.getRed()] += 1.0;
                histogram[1][c.getGreen()] += 1.0;
                histogram[2][c.getBlue()] += 1.0;
            }

        const double n = (double)deck.getWidth() * deck.getHeight();
        const double target[] = {(double)mean.getRed(), (double)mean.getGreen(), (double)mean.getBlue()};

        for (size_t c = 0; c < 3; ++c)
        {
            const auto averageFor = [&] (double gamma)
            {
                double sum = 0;
                for (int v = 0; v < 256; ++v)
                    sum += histogram[c][(size_t)v] * 255.0 * std::pow (v / 255.0, gamma);
                return sum / n;
            };

            // A larger power darkens: bisect for the one that meets the target.
            double lo = 0.25, hi = 4.0;
            for (int i = 0; i < 60; ++i)
            {
                const auto mid = 0.5 * (lo + hi);
                (averageFor (mid) > target[c] ? lo : hi) = mid;
            }

            const auto gamma = 0.5 * (lo + hi);
            for (int v = 0; v < 256; ++v)
                curve[c][(size_t)v] = (juce::uint8)juce::roundToInt (255.0 * std::pow (v / 255.0, gamma));
        }
    }

    void apply (juce::Image& image) const
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = data.getPixelColour (x, y);
                data.setPixelColour (
                    x, y, Colour (curve[0][c.getRed()], curve[1][c.getGreen()], curve[2][c.getBlue()], c.getAlpha()));
            }
    }
};

void writeDeck (const juce::var& contract, const juce::File& out)
{
    Deck deck;
    deck.frame = {(int)contract["frame"][0], (int)contract["frame"][1]};
    deck.pane = intRect (contract["layout"]["pane"]).toFloat();

    for (auto& seat : *contract["layout"]["seats"].getArray())
        deck.seats.push_back ({{num (seat[0]), num (seat[1])}, num (seat[2])});

    deck.headerH = num (contract["header"]["h"]);

    for (auto& p : *contract["header"]["pits"].getArray())
        deck.pits.push_back ({num (p[0]), num (p[1])});

    deck.style = regionOf (contract["regions"]["style"]);
    deck.listen = regionOf (contract["regions"]["listen"]);
    deck.util = regionOf (contract["regions"]["util"]);
    const auto crops = contract["crops"];
    const auto deckStem = contract["deck"].toString();
    const auto meanOf = contract["mean"];
    const Colour mean ((juce::uint8) (int)meanOf[0], (juce::uint8) (int)meanOf[1], (juce::uint8) (int)meanOf[2]);

    for (int tag = 0; tag < 2; ++tag)
    {
        const auto s = tag == 0 ? 2.0f : 3.6f;
        const juce::String suffix = tag == 0 ? "_x2" : "_x36";
        const juce::String tagName = tag == 0 ? "x2" : "x36";

        // The deck and every state overlay go through the same pixel steps, so that an overlay
        // matches the deck around the part that changed.
        const auto finish = [&] (juce::Image& image, Point<int> origin)
        {
            addBrushing (image, origin, deck, s);
            addGrain (image, origin);
        };

        auto full = juce::Image (juce::Image::RGB, juce::roundToInt ((float)deck.frame.x * s),
                                 juce::roundToInt ((float)deck.frame.y * s), true, juce::SoftwareImageType());
        {
            juce::Graphics g (full);
            DeckPainter (deck, g, s).paint ({});
        }
        finish (full, {});
        const ToneFit fit (full, mean);
        fit.apply (full);
        write (full, out.getChildFile (deckStem + suffix + ".jpg"));

        // A state overlay is the deck in that state under its crop.
        auto overlay = [&] (const juce::String& stem, const DeckState& state)
        {
            const auto crop = intRect (crops[juce::Identifier (stem)][juce::Identifier (tagName)]);
            auto image = blank (crop.getWidth(), crop.getHeight(), juce::Colours::black);
            {
                juce::Graphics g (image);
                g.setOrigin (-crop.getPosition());
                DeckPainter (deck, g, s).paint (state);
            }
            finish (image, crop.getPosition());
            fit.apply (image);
            write (image, out.getChildFile (stem + suffix + ".png"));
        };

        for (int i = 1; i < deck.style.states.size(); ++i)
            overlay (deck.style.states[i], {i, 0, 0});

        for (int i = 1; i < deck.listen.states.size(); ++i)
            overlay (deck.listen.states[i], {0, i, 0});

        for (int i = 1; i < deck.util.states.size(); ++i)
            overlay (deck.util.states[i], {0, 0, i});

        for (const auto* region : {&deck.style, &deck.listen, &deck.util})
        {
            for (size_t i = 0; i < region->lights.size(); ++i)
            {
                const auto stem = region->lightFiles[(int)i];
                const auto crop = intRect (crops[juce::Identifier (stem)][juce::Identifier (tagName)]);
                write (DeckPainter::lightMask (crop, region->lights[i], s), out.getChildFile (stem + suffix + ".png"));
            }
        }
    }
}

//==================================================================================================
// The maker mark: an emblem (a ring around three level bars) and the maker's name on two lines,
// light ink on transparent so that it sits on the dark header.

constexpr int markWidth = 394, markHeight = 96;

juce::Typeface::Ptr loadFace (const juce::File& file)
{
    juce::MemoryBlock data;

    if (!file.loadFileAsData (data))
        fail ("cannot read " + file.getFullPathName());

    auto face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

    if (face == nullptr)
        fail ("cannot load the typeface " + file.getFullPathName());

    return face;
}

// The outline of one line of text with its baseline at y = 0 and its ink starting at x = 0.
juce::Path textPath (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    const auto ink = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (-ink.getX(), 0.0f));
    return path;
}

// Ink in the deck's finish: satin metal lit from above with a faint horizon, bevelled so that its
// lower edges turn from the light and its upper edges catch it, standing on a soft shadow.
void metalInk (juce::Graphics& g, const juce::Path& shape, Colour top, Colour bottom)
{
    softShadow (g, shape, 2.5f, {0.0f, 1.5f}, 0.6f);
    const auto b = shape.getBounds();
    juce::ColourGradient satin (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false);
    satin.addColour (0.5, top.interpolatedWith (bottom, 0.45f));
    satin.addColour (0.53, top.interpolatedWith (bottom, 0.7f));
    g.setGradientFill (satin);
    g.fillPath (shape);

    innerShadow (g, shape, 2.0f, {0.0f, -1.6f}, 0.45f);
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (shape);
    juce::Path ring;
    ring.addRectangle (b.expanded (8.0f));
    ring.addPath (shape);
    ring.setUsingNonZeroWinding (false);
    juce::DropShadow (juce::Colours::white.withAlpha (0.55f), 1, {0, 1}).drawForPath (g, ring);
}

void writeMark (const juce::var& family, const juce::File& fonts, const juce::File& out)
{
    const auto faces = family["fonts"];

    if (faces.size() < 2)
        fail ("the family contract names no typefaces");

    const auto regular = loadFace (fonts.getChildFile (faces[0].toString()));
    const auto bold = loadFace (fonts.getChildFile (faces[1].toString()));

    // Emblem: a ring with three rounded bars rising like a meter, centred in the left square.
    juce::Path bright, soft;
    const Point<float> c{48.0f, 48.0f};
    juce::PathStrokeType (7.0f).createStrokedPath (bright, circlePath (c, 40.0f));
    const float barWidth = 11.0f, barGap = 6.0f, barBottom = 66.0f;
    const float heights[] = {20.0f, 38.0f, 28.0f};
    auto x = c.x - 1.5f * barWidth - barGap;

    for (auto h : heights)
    {
        bright.addRoundedRectangle (x, barBottom - h, barWidth, h, barWidth * 0.5f);
        x += barWidth + barGap;
    }

    // The name: the first word large and bold, the second smaller below it, both tracked out to
    // span the room right of the emblem. The kerning steps keep the result exact.
    const float textLeft = 112.0f, textRight = (float)markWidth - 2.0f;
    const auto tracked = [textLeft, textRight] (const juce::Font& font, const juce::String& text, float baseline)
    {
        juce::Path path;

        for (int step = 0; step <= 400; ++step)
        {
            path = textPath (font.withExtraKerningFactor (0.005f * (float)step), text);

            if (path.getBounds().getWidth() >= textRight - textLeft)
                break;
        }

        path.applyTransform (juce::AffineTransform::translation (textLeft, baseline));
        return path;
    };

    bright.addPath (tracked (juce::Font (bold).withHeight (76.0f), "TAMSIC", 56.0f));
    soft.addPath (tracked (juce::Font (bold).withHeight (30.0f), "AUDIO", 90.0f));

    auto image = blank (markWidth, markHeight);
    {
        juce::Graphics g (image);
        metalInk (g, bright, Colour (0xfff5f7fa), Colour (0xffa7afba));
        metalInk (g, soft, Colour (0xffb9c0ca), Colour (0xff7b8491));
    }

    write (image, out);
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 6)
        fail ("usage: wispel_artgen <family contract> <product contract> <family folder> <product folder> "
              "<mark file>");

    auto argument = [argv] (int i) { return juce::String (juce::CharPointer_UTF8 (argv[i])); };
    const auto family = readJson (juce::File (argument (1)));
    const auto product = readJson (juce::File (argument (2)));
    const juce::File familyOut (argument (3)), productOut (argument (4)), markOut (argument (5));

    for (const auto& folder : {familyOut, productOut, markOut.getParentDirectory()})
        if (!folder.createDirectory())
            fail ("cannot create " + folder.getFullPathName());

    for (auto& knob : family["knobs"].getDynamicObject()->getProperties())
        writeKnob (knob.value, familyOut);

    writeLamp (family["lamp"], familyOut);
    writeHeadKey (family["headkey"], familyOut);
    writeDeck (product, productOut);
    writeMark (family, familyOut, markOut);
    return 0;
}
