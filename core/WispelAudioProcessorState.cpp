// The processor's saved state: the live parameters, the other A/B slot and the presets both show.
#include "core/WispelAudioProcessor.h"

#include "core/ParameterValues.h"
#include "core/StateBlob.h"

#include <mutex>

namespace
{
const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, const char* name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;
    return nullptr;
}

const juce::XmlElement* firstChildElement (const juce::XmlElement& parent)
{
    for (auto* child : parent.getChildIterator())
        if (!child->isTextElement())
            return child;
    return nullptr;
}

// The shown-preset attributes: the root carries the live slot's, "AB_OTHER" the other slot's.
constexpr const char* shownIndexAttribute = "tmskShownPreset";
constexpr const char* shownUserAttribute = "tmskShownUserPreset";

wispel::ShownPreset::Snapshot readShown (const juce::XmlElement& e)
{
    const auto index = e.getIntAttribute (shownIndexAttribute, -1);
    return {index < 0 ? -1 : index, e.getStringAttribute (shownUserAttribute)};
}

void writeShownName (juce::XmlElement& e, const juce::String& userName)
{
    if (userName.isNotEmpty())
        e.setAttribute (shownUserAttribute, userName);
}
} // namespace

void WispelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const std::scoped_lock hold (stateLock);

    juce::XmlElement root ("WISPEL");
    root.setAttribute ("stateVersion", legacyTiming.load() ? 1 : 2);
    root.setAttribute ("refCalDb", (double)refCalDb.load());
    root.setAttribute ("abLive", abLive.load() ? "A" : "B");

    const auto shown = shownPreset.get();
    if (shown.factoryIndex >= 0)
        root.setAttribute (shownIndexAttribute, shown.factoryIndex);
    writeShownName (root, shown.userName);

    if (auto params = parameters.copyState().createXml())
        root.addChildElement (params.release());
    if (otherSlot.isValid())
        if (auto other = otherSlot.createXml())
        {
            auto* ab = root.createNewChildElement ("AB_OTHER");
            ab->addChildElement (other.release());
            // Attributes of the slot's element, not properties of its tree, which a restore would
            // carry into the parameters. The index is always written, so that a record of no
            // preset is told from a state that has none.
            if (otherShown)
            {
                ab->setAttribute (shownIndexAttribute, juce::jmax (-1, otherShown->factoryIndex));
                writeShownName (*ab, otherShown->userName);
            }
        }

    copyXmlToBinary (root, destData);
}

void WispelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = wispel::readStateBlob (data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase ("WISPEL"))
        return;

    const std::scoped_lock hold (stateLock);

    legacyTiming.store (!xml->hasAttribute ("stateVersion") || xml->getIntAttribute ("stateVersion") < 2);

    // A damaged number must not reach the threshold: NaN there silences nothing and poisons the
    // audio, and so does a double beyond float's range, which becomes an infinity.
    refCalDb.store (wispel::params::finiteFloat (xml->getDoubleAttribute ("refCalDb", 0.0)).value_or (0.0f));

    if (const auto* params = firstChildNamed (*xml, "PARAMETERS"))
    {
        auto state = juce::ValueTree::fromXml (*params);
        wispel::params::repairValues (state, parameters);
        parameters.replaceState (state);
        midiLearn.stateRestored();
    }

    abLive.store (!xml->getStringAttribute ("abLive").equalsIgnoreCase ("B"));

    otherSlot = {};
    otherShown.reset();
    if (const auto* ab = firstChildNamed (*xml, "AB_OTHER"))
        if (const auto* slot = firstChildElement (*ab))
        {
            otherSlot = juce::ValueTree::fromXml (*slot);
            wispel::params::repairValues (otherSlot, parameters);
            if (ab->hasAttribute (shownIndexAttribute) || ab->hasAttribute (shownUserAttribute))
                otherShown = readShown (*ab);
        }

    const auto shown = readShown (*xml);
    shownPreset.set (shown.factoryIndex, shown.userName);
    shownPreset.generation.fetch_add (1);
}
