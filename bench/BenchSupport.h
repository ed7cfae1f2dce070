#pragma once

// Pieces the processor benchmarks share.

#include "engine/processor/BrevalonProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace brevalon::bench
{
// Builds the selected waves (one offline block), then holds `notes` notes
// spread over the keyboard and lets 40 blocks of their attacks pass; the MIDI
// buffer is left empty for the timed blocks.
inline void holdNotes (BrevalonProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int notes)
{
    p.setNonRealtime (true);
    for (int i = 0; i < notes; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, (i * 128) / notes, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    p.setNonRealtime (false);
    midi.clear();
    for (int b = 0; b < 40; ++b)
        p.processBlock (buffer, midi);
}

// Times the callback block by block and reports x real time ("x_realtime").
inline void timeCallback (benchmark::State& state, BrevalonProcessor& p, juce::AudioBuffer<float>& buffer,
                          juce::MidiBuffer& midi, double sampleRate)
{
    for (auto _ : state)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double samples = static_cast<double> (state.iterations()) * buffer.getNumSamples();
    state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

// A processor prepared for the rate and block length with one voice a note.
inline std::unique_ptr<BrevalonProcessor> preparedProcessor (double sampleRate, int blockLength)
{
    auto p = std::make_unique<BrevalonProcessor>();
    p->setRateAndBufferSizeDetails (sampleRate, blockLength);
    p->prepareToPlay (sampleRate, blockLength);
    p->parameters.getParameter ("voice-count")->setValueNotifyingHost (1.0f);
    return p;
}

// Holds `notes` notes (see holdNotes) and times the callback with them.
inline void timeHeldNotes (benchmark::State& state, BrevalonProcessor& p, int notes, int blockLength, double sampleRate)
{
    juce::AudioBuffer<float> buffer (2, blockLength);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    holdNotes (p, buffer, midi, notes);
    timeCallback (state, p, buffer, midi, sampleRate);
}

// Effect slot settings: the names after "fx-slotN-" and their values.
using EffectSettings = std::vector<std::pair<const char*, float>>;

inline void setParameter (BrevalonProcessor& p, const juce::String& id, float value)
{
    p.parameters.getParameter (id)->setValueNotifyingHost (value);
}

// Puts an effect type into a slot (0 to 5) on a lane (0 Series, 1 A, 2 B),
// switched on, with its settings.
inline void placeEffect (BrevalonProcessor& p, int slot, int type, int lane, const EffectSettings& settings)
{
    const auto prefix = "fx-slot" + juce::String (slot + 1);
    setParameter (p, prefix, (static_cast<float> (type) + 0.5f) / 26.0f);
    setParameter (p, prefix + "-lane", (static_cast<float> (lane) + 0.5f) / 3.0f);
    setParameter (p, prefix + "-on", 1.0f);
    for (const auto& [name, value] : settings)
        setParameter (p, prefix + "-" + name, value);
}

// A stereo block of quiet noise (-12 dB peak), the same every time.
inline juce::AudioBuffer<float> noiseBlock (int length)
{
    juce::AudioBuffer<float> source (2, length);
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            source.setSample (c, i, 0.5f * random.nextFloat() - 0.25f);
    return source;
}

// Times block() (one block of blockLength samples) and reports the time per
// sample ("ns_per_sample").
template <typename Block>
void timePerSample (benchmark::State& state, int blockLength, Block&& block)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        block();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_sample"] = elapsed.count() / (static_cast<double> (state.iterations()) * blockLength);
}
} // namespace brevalon::bench
