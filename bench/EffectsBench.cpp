// The effect rack's block effects: the time per stereo sample of each at
// 48 kHz in 512-sample blocks ("ns_per_sample"; one sample period at 48 kHz is
// 20833 ns), and the whole audio callback with six busy Series-lane slots and
// 16 held notes of the init sound, as x real time (compare callbackInitSound/16).

#include "bench/BenchSupport.h"
#include "engine/effects/EffectTable.h"
#include "engine/processor/BrevalonProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
// At benchRate one block lasts 512 / 48000 s, about 10.67 ms, which is the time a callback has for
// it in real time.
constexpr int benchBlock = 512;
using brevalon::bench::EffectSettings;
using Settings = EffectSettings;

// Working settings of each block effect (every stage of it engaged).
Settings workingSettings (int type)
{
    switch (type)
    {
        case 1: return { { "drive", 0.8f }, { "drive-type", 0.1f }, { "drive-mix", 1.0f }, { "drive-tone", 0.5f },
                         { "drive-bias", 0.7f }, { "drive-lo-cut", 0.3f }, { "drive-sag", 0.5f }, { "drive-stereo", 0.5f } };
        case 2: return { { "rotary-speed", 0.8f }, { "rotary-depth", 1.0f }, { "rotary-mix", 1.0f }, { "rotary-drive", 0.3f },
                         { "rotary-tremolo", 0.5f } };
        case 3: return { { "spectral-shift", 0.25f }, { "comb-feedback", 0.5f }, { "spectral-mix", 1.0f },
                         { "spectral-blur", 0.3f }, { "spectral-gate", 0.2f }, { "spectral-tilt", 0.6f } };
        case 13: return { { "pitch-shift", 0.75f }, { "pitch-feedback", 0.5f }, { "pitch-mix", 1.0f }, { "pitch-spread", 0.4f },
                          { "pitch-tone", 0.5f } };
        case 14: return { { "eq-sub", 0.5f }, { "eq-low-gain", 0.8f }, { "eq-mid-gain", 0.2f }, { "eq-high-gain", 0.7f } };
        case 15: return { { "stereo-width", 1.0f }, { "stereo-bass-mono", 0.5f }, { "stereo-haas", 0.5f }, { "stereo-balance", 0.3f } };
        // Type 16 is the one registered type without a case of its own, so it takes these values.
        // A new type added to the lists below without its own case would get them too, and so run
        // without settings meant for it.
        default: return { { "squash-ceiling", 0.7f }, { "squash-mix", 0.8f }, { "squash-attack", 0.3f }, { "squash-ratio", 0.8f } };
    }
}

void placeEffect (BrevalonProcessor& p, int slot, int type)
{
    brevalon::bench::placeEffect (p, slot, type, 0, workingSettings (type));
}

// Times one effect on its own by calling processEffect directly, so neither the bus nor the voices
// are in the figure.
void blockEffect (benchmark::State& state, int type)
{
    // Decaying feedback tails can sink into denormal numbers, which many processors handle far
    // more slowly. Flushing them to zero for the whole run keeps that out of the timing.
    const juce::ScopedNoDenormals noDenormals;
    auto processor = std::make_unique<BrevalonProcessor>();
    auto& p = *processor;
    p.prepareToPlay (benchRate, benchBlock);
    placeEffect (p, 0, type);
    brevalon::bench::setParameter (p, "oversampling", 0.9f); // DRIVE at 4x

    const auto source = brevalon::bench::noiseBlock (benchBlock);
    juce::AudioBuffer<float> buffer (2, benchBlock);
    brevalon::bench::timePerSample (state, benchBlock, [&]
    {
        // The effect writes over its input, so each pass starts from the same noise; otherwise it
        // would process its own output again and the level would drift from pass to pass. The copy
        // sits inside the timed block and adds a little to the result.
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, 0, benchBlock);
        // Slot and type must match the placeEffect call above, which put the settings in slot 0.
        p.processEffect (0, type, buffer, benchBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
}

void callbackSixBusySlots (benchmark::State& state)
{
    const auto processor = brevalon::bench::preparedProcessor (benchRate, benchBlock);
    auto& p = *processor;
    int slot = 0;
    // Slots fill in list order: type 1 goes to slot 0, type 13 to slot 3 and type 16 to slot 5.
    for (int type : { 1, 2, 3, 13, 14, 16 })
        placeEffect (p, slot++, type);
    brevalon::bench::timeHeldNotes (state, p, (int) state.range (0), benchBlock, benchRate);
}
BENCHMARK (callbackSixBusySlots)->Arg (16)->Unit (benchmark::kMillisecond);

// Initialising this constant registers the benchmarks before main runs, since their names are put
// together at run time.
const bool registered = []
{
    for (int type : { 1, 2, 3, 13, 14, 15, 16 })
        benchmark::RegisterBenchmark ((std::string ("blockEffect/") + brevalon::fxrack::displayName (type)).c_str(),
                                      blockEffect, type)
            ->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
