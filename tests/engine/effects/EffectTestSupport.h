#pragma once

// Pieces the effect tests share: a prepared processor whose slots are set by
// effect parameter name, block-by-block runs of one slot's block effect or of
// the whole rack pass, test signals and their measurements.

#include "tests/engine/processor/ProcessorTestsSupport.h"
#include "tests/engine/voice/dsp/DspTestSupport.h"

#include "engine/effects/EffectTable.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "support/BufferChecks.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace brevalon::test
{
// One effect parameter setting: the name after "fx-slotN-" and its value.
using EffectSetting = std::pair<const char*, float>;

class EffectRig
{
public:
    explicit EffectRig (double sampleRate = 48000.0, int blockSize = 512)
        : processor (makeProcessor()), rate (sampleRate), block (blockSize)
    {
        processor->prepareToPlay (rate, block);
    }

    BrevalonProcessor& p() { return *processor; }

    static juce::String slotId (int slot, const char* name)
    {
        return "fx-slot" + juce::String (slot + 1) + (name[0] != 0 ? "-" + juce::String (name) : juce::String());
    }

    // Live values, stored as the audio code reads them.
    void set (int slot, const char* name, float value) { setRaw (*processor, slotId (slot, name), value); }
    void set (int slot, const std::vector<EffectSetting>& settings)
    {
        for (const auto& [name, value] : settings)
            set (slot, name, value);
    }
    void setOn (int slot, bool on) { set (slot, "on", on ? 1.0f : 0.0f); }
    // The slot's effect type and lane (0 Series, 1 A, 2 B), as the choices' centres.
    void setType (int slot, int type) { set (slot, "", (static_cast<float> (type) + 0.5f) / 26.0f); }
    void setLane (int slot, int lane) { set (slot, "lane", (static_cast<float> (lane) + 0.5f) / 3.0f); }

    // Puts a block effect into a slot of the Series lane, switched on, with settings.
    void place (int slot, int type, const std::vector<EffectSetting>& settings)
    {
        setType (slot, type);
        setLane (slot, 0);
        setOn (slot, true);
        set (slot, settings);
    }

    // Runs the input through one slot's block effect in blocks of the given
    // sizes (repeated), returning the output.
    juce::AudioBuffer<float> runEffect (int slot, int type, const juce::AudioBuffer<float>& input,
                                        const std::vector<int>& blockSizes = {})
    {
        return runBlocks (input, blockSizes, [&] (juce::AudioBuffer<float>& view, int n)
                          { processor->processEffect (slot, type, view, n); });
    }

    // The same through the Series-lane rack pass.
    juce::AudioBuffer<float> runRack (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes = {})
    {
        return runBlocks (input, blockSizes, [&] (juce::AudioBuffer<float>& view, int n)
                          { processor->processFxRack (view, n); });
    }

    float meter (int slot) const { return processor->meters.levels[(size_t) (12 + slot)].load(); }

    std::unique_ptr<BrevalonProcessor> processor;
    double rate;
    int block;

private:
    juce::AudioBuffer<float> runBlocks (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes,
                                        const std::function<void (juce::AudioBuffer<float>&, int)>& run)
    {
        juce::AudioBuffer<float> output (input);
        const auto sizes = blockSizes.empty() ? std::vector<int> { block } : blockSizes;
        int start = 0;
        for (size_t b = 0; start < output.getNumSamples(); ++b)
        {
            const int n = std::min ({ sizes[b % sizes.size()], block, output.getNumSamples() - start });
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            run (view, n);
            start += n;
        }
        return output;
    }
};

//==============================================================================
// Signals.

inline juce::AudioBuffer<float> sine (double hz, float amplitude, double rate, int length, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate)));
    return buffer;
}

inline juce::AudioBuffer<float> noise (float amplitude, int length, int channels = 2, uint32_t seed = 7u)
{
    juce::AudioBuffer<float> buffer (channels, length);
    TestNoise generator { seed };
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, amplitude * generator.next());
    return buffer;
}

inline juce::AudioBuffer<float> silence (int length, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    return buffer;
}

//==============================================================================
// Measurements.

inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    double sum = 0.0;
    for (int i = start; i < start + count; ++i)
        sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);
    return std::sqrt (sum / std::max (1, count));
}

inline float peakMagnitude (const juce::AudioBuffer<float>& buffer, int start = 0, int count = -1)
{
    const int n = count < 0 ? buffer.getNumSamples() - start : count;
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, start, n));
    return peak;
}

// The largest difference between two buffers over a range, the second read
// `delay` samples earlier.
inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start,
                                int count, int delay = 0)
{
    float largest = 0.0f;
    for (int c = 0; c < std::min (a.getNumChannels(), b.getNumChannels()); ++c)
        for (int i = start; i < start + count; ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i - delay)));
    return largest;
}

// Hann-windowed power spectrum of 2^order samples of a channel from start.
inline std::vector<double> spectrumOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int order)
{
    const int size = 1 << order;
    std::vector<float> segment ((size_t) size);
    for (int i = 0; i < size; ++i)
        segment[(size_t) i] = buffer.getSample (channel, start + i)
                              * static_cast<float> (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
    return powerSpectrum (segment, order);
}

// The frequency of the strongest bin (bin 0 left out).
inline double peakFrequency (const std::vector<double>& power, double rate)
{
    const auto strongest = std::max_element (power.begin() + 1, power.end()) - power.begin();
    return static_cast<double> (strongest) * rate / (2.0 * static_cast<double> (power.size() - 1));
}

// Power summed over the bins from lo to hi Hz.
inline double bandPower (const std::vector<double>& power, double rate, double lo, double hi)
{
    const double binHz = rate / (2.0 * static_cast<double> (power.size() - 1));
    double sum = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
        if (k * binHz >= lo && k * binHz <= hi)
            sum += power[k];
    return sum;
}
} // namespace brevalon::test
