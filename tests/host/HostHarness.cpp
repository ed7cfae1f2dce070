/*
 * Loads a VST3 bundle as a host does and gives the tests the steps to save, restore, automate and
 * play it. A LoadedPlugin owns the instance the free functions work on, and plugin() dereferences
 * it, so ok() has to be checked first. The helpers that play held notes need a prepared plug-in
 * and a matching block, as prepareForBlocks leaves them, whereas renderChordOffline prepares and
 * releases the plug-in itself.
 */
#include "tests/host/HostHarness.h"

// Takes only the declarations of the VST3 SDK; JUCE's own module compiles the definitions, which
// would otherwise exist twice at link time.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <cstdlib>

namespace brevalon::host
{
juce::String pluginPath()
{
    if (const char* path = std::getenv ("BREVALON_VST3"))
        return juce::String::fromUTF8 (path);
    return {};
}

LoadedPlugin::LoadedPlugin (const juce::String& bundlePath)
{
    const auto& path = bundlePath;
    if (path.isEmpty())
    {
        errorText = "no plug-in bundle named (BREVALON_VST3 is empty)";
        return;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    if (found.isEmpty())
    {
        errorText = "no plug-in class found in " + path;
        return;
    }

    // Copied because the array deletes its descriptions on return; only the first class found is
    // used.
    desc = *found.getFirst();
    instance = format.createInstanceFromDescription (desc, 48000.0, 512, errorText);
    if (instance == nullptr && errorText.isEmpty())
        errorText = "the plug-in could not be created";
}

LoadedPlugin::~LoadedPlugin()
{
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
}
} // namespace brevalon::host

namespace brevalon::host
{
juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

void randomiseParameters (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

void randomiseSomeParameters (juce::AudioPluginInstance& plugin, juce::Random& random, float share, int count)
{
    const auto& parameters = plugin.getParameters();
    // A skipped parameter takes one draw from the generator and a changed one two, so the same
    // seed gives the same values only with the same share and count.
    for (int i = 0; i < juce::jmin (count, parameters.size()); ++i)
        if (random.nextFloat() < share)
            parameters[i]->setValueNotifyingHost (random.nextFloat());
}

juce::AudioBuffer<float> renderChordOffline (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize,
                                             int totalSamples, const std::vector<int>& notes, int releaseAt)
{
    plugin.setNonRealtime (true);
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    // processBlock works in place, so the block needs the larger of the input and output channel
    // counts.
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const int outputs = juce::jmax (1, plugin.getMainBusNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::AudioBuffer<float> result (outputs, totalSamples);
    juce::MidiBuffer midi;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        block.clear();
        midi.clear();
        if (start == 0)
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // Turns the absolute release into an offset in its block: with blocks of 512, a release at
        // 4800 falls in the block starting at 4608, at offset 192. A release beyond the last block
        // is not sent.
        if (releaseAt >= start && releaseAt < start + blockSize)
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), releaseAt - start);
        plugin.processBlock (block, midi);
        // The last block is processed whole but copied only as far as the result reaches: 9600
        // samples in blocks of 512 leave 384 from 9216 on.
        const int n = juce::jmin (blockSize, totalSamples - start);
        for (int c = 0; c < outputs; ++c)
            result.copyFrom (c, start, block, c, 0, n);
    }

    plugin.releaseResources();
    return result;
}

Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Finder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    // The visitor is called back during this call; the pointer stays null if no VST3 client is
    // reported, and no reference is added to it here.
    plugin.getExtensions (finder);
    return finder.component;
}

bool restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    auto* component = componentOf (plugin);
    if (component == nullptr)
        return false;
    // The stream works on the caller's bytes without copying them, and its constructor takes a
    // non-const pointer, hence the cast.
    Steinberg::MemoryStream stream (const_cast<void*> (state.getData()), (Steinberg::TSize) state.getSize());
    component->setState (&stream);
    // Says that a component was there to be called, not that it accepted the state.
    return true;
}

float heldNotePeak (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block, int blocks)
{
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // With a single block, note-on and note-off both land at sample 0 in that order, which
        // damaged-state tests use to let earlier notes end.
        if (b == blocks - 1)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        block.clear();
        plugin.processBlock (block, midi);
        peak = std::max (peak, block.getMagnitude (0, 0, block.getNumSamples()));
    }
    return peak;
}

bool waitUntilANoteSounds (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block, int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (;;)
    {
        if (heldNotePeak (plugin, block, 16) > 0.01f)
            return true;
        // Checked after an attempt, so at least one note is played even with a timeout of zero.
        if (juce::Time::getMillisecondCounterHiRes() - start > (double) timeoutMs)
            return false;
        juce::Thread::sleep (20);
    }
}

void prepareForBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block, int blockSize)
{
    plugin.setRateAndBufferSizeDetails (48000.0, blockSize);
    plugin.prepareToPlay (48000.0, blockSize);
    block.setSize (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());
    return chunk;
}
} // namespace brevalon::host
