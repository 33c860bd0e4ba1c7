/*
 * Turns two environment texts and a window's engine names into an engine index, selects that
 * engine on the window's peer and reads back what the peer then uses. The choice is kept apart
 * from the peer, so it depends on its arguments alone.
 */
#include "toolkit/RendererPolicy.h"

#include <cstdlib>

namespace brenn5
{
namespace
{
    int environmentNumber (const char* text)
    {
        // Text without a leading number counts as 0: "1" switches a setting on, "yes" does not.
        return text == nullptr ? 0 : std::atoi (text);
    }
} // namespace

RendererChoice chooseRenderer (const juce::StringArray& engines, const char* enableNative, const char* forceSoftware)
{
    RendererChoice choice;
    // Forcing software wins: "1" for both gives false.
    choice.nativeRequested = environmentNumber (enableNative) != 0 && environmentNumber (forceSoftware) == 0;

    if (!choice.nativeRequested)
    {
        choice.engine = engines.indexOf ("Software Renderer");
        return choice;
    }

    // With neither name listed the index stays -1, and the peer keeps its engine rather than being
    // moved to software.
    choice.engine = engines.indexOf ("Direct2D");
    if (choice.engine < 0)
        choice.engine = engines.indexOf ("CoreGraphics Renderer");

    choice.nativeApplied = choice.engine >= 0;
    return choice;
}

RendererReport applyRendererPolicy (juce::Component& c)
{
    RendererReport report;
    auto* peer = c.getPeer();

    if (peer == nullptr)
        return report;

    const auto engines = peer->getAvailableRenderingEngines();
    report.available = engines.joinIntoString (", ");

    const auto choice = chooseRenderer (engines, std::getenv ("BRENN5_ENABLE_NATIVE_RENDERER"),
                                        std::getenv ("BRENN5_FORCE_SOFTWARE_RENDERER"));
    report.nativeRequested = choice.nativeRequested;
    report.nativeApplied = choice.nativeApplied;

    if (choice.engine >= 0)
        peer->setCurrentRenderingEngine (choice.engine);

    // Asked of the peer after the selection, so the report shows the engine in use, not the one
    // wanted.
    report.currentIndex = peer->getCurrentRenderingEngine();
    report.current = juce::isPositiveAndBelow (report.currentIndex, engines.size()) ? engines[report.currentIndex]
                                                                                    : juce::String ("unknown");
    return report;
}
} // namespace brenn5
