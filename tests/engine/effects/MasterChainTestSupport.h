#pragma once

// Signals and measurements for the master-chain tests, and a prepared
// processor whose chain stages are called one by one on a test buffer or whose
// whole callback is fed through the "External Input" bus.

#include "engine/processor/BrevalonProcessor.h"
#include "support/BufferChecks.h"
#include "tests/engine/effects/EffectTestSupport.h"
#include "tests/engine/processor/ProcessorTestsSupport.h"
#include "tests/engine/voice/dsp/DspTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <memory>

namespace brevalon::test
{
inline constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// channels x samples of a sine of the given peak and frequency (same on every channel).
inline juce::AudioBuffer<float> sine (int channels, int samples, float peak, double hz, double rate, double phase = 0.0)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int i = 0; i < samples; ++i)
    {
        const auto v = static_cast<float> (peak * std::sin (twoPi * hz * i / rate + phase));
        for (int c = 0; c < channels; ++c)
            b.setSample (c, i, v);
    }
    return b;
}

inline juce::AudioBuffer<float> noise (int channels, int samples, float peak, std::uint32_t seed = 12345u)
{
    TestNoise source { seed };
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, peak * source.next());
    return b;
}

inline float peakOf (const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        peak = std::max (peak, b.getMagnitude (c, 0, b.getNumSamples()));
    return peak;
}

// Index of the first sample of any channel whose magnitude exceeds the
// threshold, -1 when there is none.
inline int firstAbove (const juce::AudioBuffer<float>& b, float threshold = 0.0f)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < b.getNumChannels(); ++c)
            if (std::abs (b.getSample (c, i)) > threshold)
                return i;
    return -1;
}

// Runs fn over the signal in blocks of blockSize (the last one shorter),
// each block a view into the signal.
inline void inBlocks (juce::AudioBuffer<float>& signal, int blockSize, const std::function<void (juce::AudioBuffer<float>&, int)>& fn)
{
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, signal.getNumSamples() - start);
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        fn (view, n);
    }
}

// A prepared processor with the "External Input" bus enabled (stereo), whose
// callback is fed a signal through that bus, block by block.
class ChainRig
{
public:
    explicit ChainRig (double sampleRate = 48000.0, int blockSize = 256, bool withInput = true)
        : processor (makeProcessor()), rate (sampleRate), block (blockSize)
    {
        if (withInput)
        {
            auto layout = processor->getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            processor->setBusesLayout (layout);
        }
        processor->prepareToPlay (rate, block);
        processor->setNonRealtime (true);
    }

    BrevalonProcessor& p() { return *processor; }

    void set (const juce::String& id, float value) { setNormalised (*processor, id, value); }
    void setChoice (const juce::String& id, int i, int count) { set (id, (static_cast<float> (i) + 0.5f) / static_cast<float> (count)); }

    // Plays the input through the callback and returns the main output.
    juce::AudioBuffer<float> play (const juce::AudioBuffer<float>& input)
    {
        const int total = input.getNumSamples();
        const int channels = std::max (2, std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()));
        juce::AudioBuffer<float> out (processor->getMainBusNumOutputChannels(), total);
        juce::AudioBuffer<float> host (channels, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            const int n = std::min (block, total - start);
            host.setSize (channels, n, false, false, true);
            host.clear();
            for (int c = 0; c < std::min (input.getNumChannels(), processor->getTotalNumInputChannels()); ++c)
                host.copyFrom (c, 0, input, c, start, n);
            processor->processBlock (host, midi);
            for (int c = 0; c < out.getNumChannels(); ++c)
                out.copyFrom (c, start, host, c, 0, n);
        }
        return out;
    }

    // Plays that many samples of silence.
    juce::AudioBuffer<float> silence (int samples)
    {
        juce::AudioBuffer<float> quiet (2, samples);
        quiet.clear();
        return play (quiet);
    }

    int latency() const { return processor->getLatencySamples(); }

    std::unique_ptr<BrevalonProcessor> processor;
    double rate;
    int block;
};
} // namespace brevalon::test
