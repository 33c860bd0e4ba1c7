#include "FuzzSupport.h"

#include "core/ControllerTree.h"
#include "toolkit/OutsideText.h"

#include <cstdlib>

// A Controller tree arrives as XML from session files and from the shared settings file. Whatever it
// holds, reading it gives well-formed mappings only, and those survive a write and a read unchanged.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = brenn5::decodeUtf8 (data, size);
    if (! text.has_value())
        return 0;
    const auto xml = brenn5::parseOutsideXml (*text);
    if (xml == nullptr)
        return 0;

    const auto tree = juce::ValueTree::fromXml (*xml);
    (void) tamsic::midi::supported (tree);
    (void) tamsic::midi::deviceOf (tree);
    const auto mappings = tamsic::midi::deserialise (tree);
    if (mappings.size() > tamsic::midi::controllerTree::maximumMappings)
        std::abort();
    for (const auto& m : mappings)
        if (! m.isWellFormed())
            std::abort();

    // Through XML text and back, as the settings file keeps the machine default.
    const auto written = tamsic::midi::serialise (mappings).toXmlString();
    const auto reread = brenn5::parseOutsideXml (written);
    if (reread == nullptr || tamsic::midi::deserialise (juce::ValueTree::fromXml (*reread)) != mappings)
        std::abort();
    return 0;
}
