#include "engine/processor/BrevalonProcessor.h"

#include "engine/params/ParameterLayout.h"
#include "ui/editor/BrevalonEditor.h"

BrevalonProcessor::BusesProperties BrevalonProcessor::makeBusesProperties()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return BusesProperties()
        .withInput ("External Input", stereo, false)
        .withOutput ("Output", stereo, true)
        .withOutput ("Dry", stereo, false)
        .withOutput ("Bus A", stereo, false)
        .withOutput ("Bus B", stereo, false);
}

BrevalonProcessor::BrevalonProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, nullptr, juce::Identifier ("PARAMS"), brevalon::createParameterLayout())
{
}

BrevalonProcessor::~BrevalonProcessor()
{
    cancelPendingUpdate();
}

const juce::String BrevalonProcessor::getName() const { return "Brevalon"; }

void BrevalonProcessor::prepareToPlay (double, int) {}

void BrevalonProcessor::releaseResources() {}

void BrevalonProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

double BrevalonProcessor::getTailLengthSeconds() const { return 4.0; }
bool BrevalonProcessor::acceptsMidi() const { return true; }
bool BrevalonProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* BrevalonProcessor::createEditor() { return new BrevalonEditor (*this); }
bool BrevalonProcessor::hasEditor() const { return true; }

int BrevalonProcessor::getNumPrograms() { return 1; }
int BrevalonProcessor::getCurrentProgram() { return 0; }
void BrevalonProcessor::setCurrentProgram (int) {}
const juce::String BrevalonProcessor::getProgramName (int) { return "Init"; }
void BrevalonProcessor::changeProgramName (int, const juce::String&) {}

void BrevalonProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void BrevalonProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

bool BrevalonProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    const auto mainOut = layouts.getMainOutputChannelSet();
    if (mainOut != stereo && mainOut != mono)
        return false;

    const auto mainIn = layouts.getMainInputChannelSet();
    if (! mainIn.isDisabled() && mainIn != stereo && mainIn != mono)
        return false;

    for (int i = 1; i < layouts.outputBuses.size(); ++i)
    {
        const auto& set = layouts.outputBuses.getReference (i);
        if (! set.isDisabled() && set != stereo)
            return false;
    }
    return true;
}

void BrevalonProcessor::parameterChanged (const juce::String&, float) {}

void BrevalonProcessor::handleAsyncUpdate() {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrevalonProcessor();
}
