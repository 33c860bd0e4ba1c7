#include "core/WispelAudioProcessor.h"

#include "core/ParameterLayout.h"
#include "core/StateBlob.h"

WispelAudioProcessor::WispelAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", wispel::params::createLayout())
{
    latencyMode = parameters.getRawParameterValue ("latencyMode");
    bypassParameter = parameters.getParameter ("bypass");
    parameters.addParameterListener ("latencyMode", this);
    for (auto& line : dryDelay)
        line.assign ((size_t) preciseLatency, 0.0f);
    setLatencySamples (preciseLatency);
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimerHz (30);
}

WispelAudioProcessor::~WispelAudioProcessor()
{
    stopTimer();
    parameters.removeParameterListener ("latencyMode", this);
}

bool WispelAudioProcessor::isLive() const noexcept
{
    return latencyMode->load (std::memory_order_relaxed) > 0.5f;
}

void WispelAudioProcessor::prepareToPlay (double, int)
{
    for (auto& line : dryDelay)
        std::fill (line.begin(), line.end(), 0.0f);
    delayWrite = 0;
    setLatencySamples (isLive() ? 0 : preciseLatency);
}

void WispelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto inputs = getTotalNumInputChannels();
    const auto outputs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    // Mono in, stereo out: the second output carries the single input.
    if (inputs == 1 && outputs > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    for (auto ch = juce::jmax (inputs, juce::jmin (outputs, 2)); ch < outputs; ++ch)
        buffer.clear (ch, 0, numSamples);

    if (isLive())
        return;

    const auto channels = juce::jmin (buffer.getNumChannels(), 2);
    auto write = delayWrite;
    for (int ch = 0; ch < channels; ++ch)
    {
        auto& line = dryDelay[(size_t) ch];
        auto* data = buffer.getWritePointer (ch);
        write = delayWrite;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto delayed = line[(size_t) write];
            line[(size_t) write] = data[i];
            data[i] = delayed;
            if (++write == preciseLatency)
                write = 0;
        }
    }
    delayWrite = write;
}

juce::AudioProcessorEditor* WispelAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void WispelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void WispelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = wispel::readStateBlob (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

bool WispelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };

    if (! monoOrStereo (in) || ! monoOrStereo (out))
        return false;
    return ! (in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::mono());
}

void WispelAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == "latencyMode")
        latencyChangePending.store (true, std::memory_order_release);
}

void WispelAudioProcessor::timerCallback()
{
    if (latencyChangePending.exchange (false, std::memory_order_acquire))
        updateLatency();
}

void WispelAudioProcessor::updateLatency()
{
    setLatencySamples (isLive() ? 0 : preciseLatency);
    updateHostDisplay (ChangeDetails().withLatencyChanged (true));
}
