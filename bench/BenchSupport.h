#pragma once

// Pieces the processor benchmarks share.

#include "engine/processor/BrevalonProcessor.h"

#include <benchmark/benchmark.h>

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
} // namespace brevalon::bench
