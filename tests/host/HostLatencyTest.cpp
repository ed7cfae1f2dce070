// The latency a host compensates is in the output: with every bus enabled,
// what the plug-in plays reaches each output exactly the reported latency
// after the moment it was played, and nothing reaches any output earlier.
#include "tests/host/HostHarness.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using brevalon::host::LoadedPlugin;

constexpr int outputBusCount = 4; // "Output", "Dry", "Bus A", "Bus B"

struct Played
{
    int latency = -1;
    std::array<juce::AudioBuffer<float>, outputBusCount> outputs; // two channels each
};

int expectedLatency (double rate)
{
    return juce::jmax (1, juce::roundToInt (static_cast<float> (rate) * 0.002f)) + 15;
}

// Enables the external input and every output, then renders offline: a note
// (or an impulse on the external input) at sample 0, in blocks of blockSize.
Played play (juce::AudioPluginInstance& plugin, double rate, int blockSize, int total, bool impulse)
{
    auto layout = plugin.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    for (int i = 1; i < outputBusCount; ++i)
        layout.outputBuses.getReference (i) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (plugin.setBusesLayout (layout));

    plugin.setNonRealtime (true);
    plugin.setRateAndBufferSizeDetails (rate, blockSize);
    plugin.prepareToPlay (rate, blockSize);
    // The plug-in tells of its new latency through the host's message loop,
    // as it tells a real host.
    for (int i = 0; i < 50 && plugin.getLatencySamples() != expectedLatency (rate); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    Played played;
    played.latency = plugin.getLatencySamples();
    for (auto& output : played.outputs)
    {
        output.setSize (2, total);
        output.clear();
    }

    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = juce::jmin (blockSize, total - start);
        block.setSize (channels, n, false, false, true);
        block.clear();
        midi.clear();
        if (start == 0)
        {
            if (impulse)
                for (int c = 0; c < plugin.getChannelCountOfBus (true, 0); ++c)
                    block.setSample (plugin.getChannelIndexInProcessBlockBuffer (true, 0, c), 0, 0.5f);
            else
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        }
        plugin.processBlock (block, midi);
        for (int bus = 0; bus < outputBusCount; ++bus)
            for (int c = 0; c < juce::jmin (2, plugin.getChannelCountOfBus (false, bus)); ++c)
                played.outputs[(size_t) bus].copyFrom (c, start, block, plugin.getChannelIndexInProcessBlockBuffer (false, bus, c), 0, n);
    }
    plugin.releaseResources();
    return played;
}

int firstSound (const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < b.getNumChannels(); ++c)
            if (b.getSample (c, i) != 0.0f)
                return i;
    return -1;
}

TEST (HostLatency, APlayedNoteReachesEveryOutputAfterTheReportedLatency)
{
    const char* names[outputBusCount] { "Output", "Dry", "Bus A", "Bus B" };
    int onset = -1; // the note's own first samples are silent while its envelope opens
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int block : { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
            LoadedPlugin loaded;
            ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
            const auto played = play (loaded.plugin(), rate, block, 9000, false);
            ASSERT_EQ (played.latency, expectedLatency (rate));

            // The note's first sample lies the latency after its own onset; the
            // onset in samples is the same at every rate, so the delay follows
            // the reported latency exactly.
            const int first = firstSound (played.outputs[0]);
            ASSERT_GE (first, played.latency);
            if (onset < 0)
                onset = first - played.latency;
            EXPECT_EQ (first - played.latency, onset);
            EXPECT_LE (onset, 4);

            // "Dry" carries the note (the series lane); every other output
            // that carries it carries it from the same sample, and none has
            // anything earlier.
            EXPECT_GE (firstSound (played.outputs[1]), 0) << names[1];
            for (int bus = 1; bus < outputBusCount; ++bus)
            {
                const int busFirst = firstSound (played.outputs[(size_t) bus]);
                if (busFirst >= 0)
                {
                    EXPECT_EQ (busFirst, first) << names[bus];
                }
            }
        }
    }
}

TEST (HostLatency, AnImpulseOnTheExternalInputLeavesTheOutputExactlyTheReportedLatencyLater)
{
    for (double rate : { 44100.0, 48000.0, 192000.0 })
    {
        for (int block : { 1, 100, 512 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
            LoadedPlugin loaded;
            ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
            const auto played = play (loaded.plugin(), rate, block, 2000, true);
            EXPECT_EQ (firstSound (played.outputs[0]), played.latency);
            EXPECT_EQ (played.latency, expectedLatency (rate));
        }
    }
}
} // namespace
