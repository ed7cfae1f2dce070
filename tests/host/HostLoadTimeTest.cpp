// What a host waits for when it opens a project with the plug-in: the module's
// load with its factory, the instance, and the first prepare. The times are
// reported (as test properties and on the output), not judged: speed belongs
// to the benchmarks. The test checks that the instance came up and plays.
#include "tests/host/HostHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace
{
double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

TEST (HostLoadTime, ModuleFactoryInstanceAndFirstPrepareAreMeasured)
{
    const auto path = brevalon::host::pluginPath();
    ASSERT_TRUE (path.isNotEmpty()) << "BREVALON_VST3 is empty";

    // The first load of the module in this process: its libraries, static
    // data and factory come with the scan.
    const auto start = std::chrono::steady_clock::now();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    const double moduleMs = millisecondsSince (start);
    ASSERT_FALSE (found.isEmpty()) << "no plug-in class found in " << path;

    const auto created = std::chrono::steady_clock::now();
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), 48000.0, 512, error);
    const double instanceMs = millisecondsSince (created);
    ASSERT_NE (instance, nullptr) << error;

    const auto prepared = std::chrono::steady_clock::now();
    instance->setRateAndBufferSizeDetails (48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    const double prepareMs = millisecondsSince (prepared);
    const double totalMs = millisecondsSince (start);

    ::testing::Test::RecordProperty ("module_ms", juce::String (moduleMs, 1).toStdString());
    ::testing::Test::RecordProperty ("instance_ms", juce::String (instanceMs, 1).toStdString());
    ::testing::Test::RecordProperty ("prepare_ms", juce::String (prepareMs, 1).toStdString());
    ::testing::Test::RecordProperty ("total_ms", juce::String (totalMs, 1).toStdString());
    std::printf ("module load and factory %.1f ms, instance %.1f ms, first prepare %.1f ms: %.1f ms in all\n", moduleMs,
                 instanceMs, prepareMs, totalMs);

    // The prepared instance plays a block.
    const int channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, 512);
    block.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    instance->processBlock (block, midi);
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (c, i)));
    instance->releaseResources();
}
} // namespace
