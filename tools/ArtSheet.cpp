// Renders the art store's sprites into one PNG, so a person can look at the art as the store makes
// it: the knob row at a few frames, lit and dim, the lamp, the header keys, and the deck with its
// overlays, lights and a lift patched in. Usage: wispel_artsheet <output.png>

#include "art/Blit.h"
#include "art/Store.h"

#include <TamsicFamilyArt_wispel.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

using namespace tamsic::family::art;

namespace
{
constexpr float scale = 2.0f; // device pixels per design unit, as on a high-density display
const Glow teal{juce::Colour (0xff7ed4e6), 0.9f, 0.15f, 0.6f};
const Glow amber{juce::Colour (0xffffa030), 1.0f, 0.1f, 0.5f};

// One row per knob size: first, middle and last frame, each lit and dim. Returns the next free y.
int drawKnobRows (juce::Graphics& g, Store& store, int top)
{
    for (const int px : {48, 60, 72, 84})
    {
        const auto& k = store.find ("family")->knobs.at (px);
        const auto sizePx = juce::roundToInt (k.frame * scale);
        int x = 20;
        for (const int frame : {0, k.frames / 2, k.frames - 1})
            for (const bool dim : {false, true})
            {
                blit (g, store.knobSprite ("family", px, frame, teal, sizePx, dim), 1.0f, float (x), float (top));
                x += sizePx + 8;
            }
        top += sizePx + 8;
    }
    return top;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: wispel_artsheet <output.png>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    auto& store = Store::get();
    store.registerSet ("wispel", TamsicFamilyArt_wispel::namedResourceList, TamsicFamilyArt_wispel::originalFilenames,
                       TamsicFamilyArt_wispel::namedResourceListSize, TamsicFamilyArt_wispel::getNamedResource);

    const int deckW = 2200, deckH = 1360;
    juce::Image sheet (juce::Image::ARGB, deckW + 40, deckH + 1000, true, juce::SoftwareImageType());
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff202226));

        const auto row = float (drawKnobRows (g, store, 20));

        blit (g, store.lampSprite ("family", amber, 40), 1.0f, 20.0f, row + 16.0f);
        blit (g, store.lampSprite ("family", teal, 72), 1.0f, 80.0f, row);
        blit (g, store.headKeySprite ("family", false, 140.0f, scale), 1.0f, 200.0f, row + 16.0f);
        blit (g, store.headKeySprite ("family", true, 140.0f, scale), 1.0f, 500.0f, row + 16.0f);
        blit (g, store.headKeySprite ("family", false, 24.0f, scale), 1.0f, 800.0f, row + 16.0f);

        const float top = row + 100.0f;
        blit (g, store.deck ("wispel", deckW, deckH), 1.0f, 20.0f, top);
        const auto place = [&] (const Store::Patched& p)
        { blit (g, p.image, 1.0f, 20.0f + float (p.area.getX()), top + float (p.area.getY())); };
        place (store.patch ("wispel", "slide_s2", {{"slide_l2", amber}}, deckW, deckH, {}));
        place (store.patch ("wispel", "bay_m3", {{"bay_l0", teal}, {"bay_l1", teal}}, deckW, deckH, {}));
        place (store.patch ("wispel", "util_m5", {{"util_l0", amber}, {"util_l2", amber}}, deckW, deckH, {}));
        place (store.patch ("wispel", "", {}, deckW, deckH, {{{1000.0f, 12.0f, 120.0f, 24.0f}, 6.0f, 1.25f, 2.0f}}));
    }

    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1])));
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream (sheet, stream))
    {
        std::cerr << "could not write " << out.getFullPathName() << "\n";
        return 1;
    }
    std::cout << out.getFullPathName() << "\n";
    return 0;
}
