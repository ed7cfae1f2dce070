// The effect rack's block effects: the time per stereo sample of each at
// 48 kHz in 512-sample blocks ("ns_per_sample"; one sample period at 48 kHz is
// 20833 ns), and the whole audio callback with six busy Series-lane slots and
// 16 held notes of the init sound, as x real time (compare callbackInitSound/16).

#include "bench/BenchSupport.h"
#include "engine/effects/EffectTable.h"
#include "engine/processor/BrevalonProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
using Settings = std::vector<std::pair<const char*, float>>;

void setParameter (BrevalonProcessor& p, const juce::String& id, float value)
{
    p.parameters.getParameter (id)->setValueNotifyingHost (value);
}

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
        default: return { { "squash-ceiling", 0.7f }, { "squash-mix", 0.8f }, { "squash-attack", 0.3f }, { "squash-ratio", 0.8f } };
    }
}

void placeEffect (BrevalonProcessor& p, int slot, int type)
{
    const auto prefix = "fx-slot" + juce::String (slot + 1);
    setParameter (p, prefix, (static_cast<float> (type) + 0.5f) / 26.0f);
    setParameter (p, prefix + "-lane", 0.0f);
    setParameter (p, prefix + "-on", 1.0f);
    for (const auto& [name, value] : workingSettings (type))
        setParameter (p, prefix + "-" + name, value);
}

void blockEffect (benchmark::State& state, int type)
{
    const juce::ScopedNoDenormals noDenormals;
    auto processor = std::make_unique<BrevalonProcessor>();
    auto& p = *processor;
    p.prepareToPlay (benchRate, benchBlock);
    placeEffect (p, 0, type);
    setParameter (p, "oversampling", 0.9f); // DRIVE at 4x

    juce::AudioBuffer<float> source (2, benchBlock);
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < benchBlock; ++i)
            source.setSample (c, i, 0.5f * random.nextFloat() - 0.25f);
    juce::AudioBuffer<float> buffer (2, benchBlock);

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, 0, benchBlock);
        p.processEffect (0, type, buffer, benchBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_sample"] = elapsed.count() / (static_cast<double> (state.iterations()) * benchBlock);
}

void callbackSixBusySlots (benchmark::State& state)
{
    const int notes = (int) state.range (0);
    auto processor = std::make_unique<BrevalonProcessor>();
    auto& p = *processor;
    p.setRateAndBufferSizeDetails (benchRate, benchBlock);
    p.prepareToPlay (benchRate, benchBlock);
    p.parameters.getParameter ("voice-count")->setValueNotifyingHost (1.0f);
    int slot = 0;
    for (int type : { 1, 2, 3, 13, 14, 16 })
        placeEffect (p, slot++, type);

    juce::AudioBuffer<float> buffer (2, benchBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    brevalon::bench::holdNotes (p, buffer, midi, notes);

    brevalon::bench::timeCallback (state, p, buffer, midi, benchRate);
}
BENCHMARK (callbackSixBusySlots)->Arg (16)->Unit (benchmark::kMillisecond);

const bool registered = []
{
    for (int type : { 1, 2, 3, 13, 14, 15, 16 })
        benchmark::RegisterBenchmark ((std::string ("blockEffect/") + brevalon::fxrack::displayName (type)).c_str(),
                                      blockEffect, type)
            ->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
