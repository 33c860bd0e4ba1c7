/*
 * Turns controller mappings into a juce::ValueTree and back. Writing stores each mapping as it
 * stands; the checks are on the reading side, where the version gates the whole tree and each
 * child is then judged on its own. Both directions share the property names below, so renaming one
 * loses that value from trees already stored.
 */
#include "core/ControllerTree.h"

#include <algorithm>

namespace tamsic::midi
{
namespace
{
    const juce::Identifier parameterId{ "parameter" };
    const juce::Identifier ccId{ "cc" };
    const juce::Identifier channelId{ "channel" };
    const juce::Identifier minId{ "min" };
    const juce::Identifier maxId{ "max" };
    const juce::Identifier highResolutionId{ "highResolution" };
    const juce::Identifier toggleId{ "toggle" };
} // namespace

bool supported (const juce::ValueTree& tree)
{
    return tree.hasType (controllerTree::type) &&
           (int) tree.getProperty (controllerTree::version, 0) == controllerTree::currentVersion;
}

juce::ValueTree serialise (const std::vector<Mapping>& mappings)
{
    juce::ValueTree tree (controllerTree::type);
    tree.setProperty (controllerTree::version, controllerTree::currentVersion, nullptr);
    for (const auto& m : mappings)
    {
        juce::ValueTree child (controllerTree::mappingType);
        child.setProperty (parameterId, m.parameter, nullptr);
        child.setProperty (ccId, m.cc, nullptr);
        child.setProperty (channelId, m.channel, nullptr);
        // var has no float type, so the limits are widened to double, which holds a float exactly.
        child.setProperty (minId, (double) m.min, nullptr);
        child.setProperty (maxId, (double) m.max, nullptr);
        child.setProperty (highResolutionId, m.highResolution, nullptr);
        child.setProperty (toggleId, m.toggle, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

std::vector<Mapping> deserialise (const juce::ValueTree& tree)
{
    std::vector<Mapping> result;
    if (! supported (tree))
        return result;

    // Read back from XML every property is text; var's conversions turn it into numbers and flags.
    for (const auto& child : tree)
    {
        // Counts accepted mappings, not children, so skipped ones use up none of the 512 places.
        if (result.size() >= controllerTree::maximumMappings)
            break;
        if (! child.hasType (controllerTree::mappingType))
            continue;

        Mapping m;
        m.parameter = child.getProperty (parameterId, juce::String()).toString();
        // An absent cc becomes -1, and isWellFormed below decides whether such a mapping stays.
        m.cc = (int) child.getProperty (ccId, -1);
        m.channel = (int) child.getProperty (channelId, 0);
        m.min = (float) (double) child.getProperty (minId, 0.0);
        m.max = (float) (double) child.getProperty (maxId, 1.0);
        m.highResolution = (bool) child.getProperty (highResolutionId, false);
        m.toggle = (bool) child.getProperty (toggleId, false);

        // Compares with accepted mappings only, so a malformed child does not block a later
        // well-formed one for the same parameter.
        const auto taken = std::any_of (result.begin(), result.end(),
                                        [&] (const Mapping& other) { return other.parameter == m.parameter; });
        if (m.isWellFormed() && ! taken)
            result.push_back (m);
    }
    return result;
}

juce::String deviceOf (const juce::ValueTree& tree)
{
    return supported (tree) ? tree.getProperty (controllerTree::device).toString() : juce::String();
}
} // namespace tamsic::midi
