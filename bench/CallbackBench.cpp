// The whole audio callback of the processor (MIDI stage, note players, global
// modulation, voices, meters) on the init sound: 16 and 128 held notes at
// 48 kHz in 512-sample blocks, reported as x real time; and the callback while
// the sequencer pattern is edited before every block.
#include "bench/BenchSupport.h"
#include "engine/processor/BrevalonProcessor.h"
#include "library/SequencerPattern.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

void callbackInitSound (benchmark::State& state)
{
    const int notes = (int) state.range (0);
    auto processor = std::make_unique<BrevalonProcessor>(); // too large for the stack
    auto& p = *processor;
    p.setRateAndBufferSizeDetails (benchRate, benchBlock);
    p.prepareToPlay (benchRate, benchBlock);
    p.parameters.getParameter ("voice-count")->setValueNotifyingHost (1.0f); // up to 128 notes

    juce::AudioBuffer<float> buffer (2, benchBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    brevalon::bench::holdNotes (p, buffer, midi, notes);
    const int voices = p.countVoicesWithoutWaiting();

    brevalon::bench::timeCallback (state, p, buffer, midi, benchRate);
    state.counters["voices"] = voices;
}
BENCHMARK (callbackInitSound)->Arg (0)->Arg (16)->Arg (128)->Unit (benchmark::kMillisecond);

// The callback with no note while the sequencer pattern changes before every
// block (as dragging a note in the pattern editor does).
void callbackPatternEdits (benchmark::State& state)
{
    auto processor = std::make_unique<BrevalonProcessor>();
    auto& p = *processor;
    p.setRateAndBufferSizeDetails (benchRate, benchBlock);
    p.prepareToPlay (benchRate, benchBlock);
    juce::AudioBuffer<float> buffer (2, benchBlock);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    brevalon::SequencerPattern pattern;
    pattern.notes.push_back ({ 0, 1260, 60, 0.8f });
    std::int32_t start = 0;
    for (auto _ : state)
    {
        start = (start + 30) % 3000;
        pattern.notes[0].start = start;
        p.setSequencerPattern (pattern, false);
        buffer.clear();
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["route_list_compiles"] = static_cast<double> (p.routeListCompiles);
}
BENCHMARK (callbackPatternEdits)->Unit (benchmark::kMicrosecond);
} // namespace
