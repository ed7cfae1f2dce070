// The FX bus: the time per stereo sample of the bus with one slot of each
// per-sample effect (and REVERB and CONV) on the series lane, at 48 kHz in
// 512-sample blocks ("ns_per_sample"; busEffect/none is the bus with an empty
// rack, the lanes' mix alone), and the whole audio callback with 16 held notes
// of the init sound through a typical chain: CHORUS on the series lane, DELAY
// on lane A and REVERB on lane B, as x real time (compare callbackInitSound/16).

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
constexpr int benchBlock = 512;
using brevalon::bench::EffectSettings;

// Working settings of each effect (its mix full, its feedback paths in use).
EffectSettings workingSettings (int type)
{
    switch (type)
    {
        case 4: return { { "chorus-mix", 1.0f }, { "chorus-feedback", 0.5f }, { "chorus-width", 0.5f }, { "chorus-tone", 0.6f } };
        case 5: return { { "flanger-mix", 1.0f }, { "flanger-feedback", 0.7f }, { "flanger-width", 0.5f } };
        case 6: return { { "phaser-mix", 1.0f }, { "phaser-stages", 0.9f }, { "phaser-feedback", 0.5f }, { "phaser-spread", 0.5f } };
        case 7: return { { "exciter-drive", 0.6f }, { "exciter-mix", 1.0f }, { "exciter-focus", 0.5f }, { "exciter-gate", 0.2f } };
        case 8: return { { "crush-bits", 0.4f }, { "crush-rate", 0.5f }, { "crush-mix", 1.0f } };
        case 9: return { { "delay-time", 0.4f }, { "delay-feedback", 0.6f }, { "delay-mix", 1.0f }, { "delay-mode", 0.5f },
                         { "delay-wow", 0.5f }, { "delay-lo-cut", 0.3f }, { "delay-cross", 0.3f } };
        case 10: return { { "reverb-size", 0.6f }, { "reverb-mix", 0.5f }, { "reverb-pre", 0.1f }, { "reverb-lo-cut", 0.2f } };
        case 11: return { { "convolution-size", 0.5f }, { "convolution-mix", 0.5f }, { "convolution-width", 0.7f } };
        case 12: return { { "ruin-drive", 0.5f }, { "ruin-mix", 1.0f }, { "ruin-bias", 0.6f } };
        case 17: return { { "fx-filter-type", 0.5f }, { "fx-filter-res", 0.6f }, { "fx-filter-mix", 1.0f } };
        case 18: return { { "ring-freq", 0.5f }, { "ring-mix", 1.0f }, { "ring-feedback", 0.4f }, { "ring-spread", 0.5f } };
        case 19: return { { "reson-freq", 0.5f }, { "reson-res", 0.6f }, { "reson-mix", 1.0f } };
        case 20: return { { "shift-freq", 0.7f }, { "shift-mix", 1.0f }, { "shift-feedback", 0.3f }, { "shift-spread", 0.5f } };
        default: return {};
    }
}

void placeEffect (BrevalonProcessor& p, int slot, int type, int lane)
{
    brevalon::bench::placeEffect (p, slot, type, lane, workingSettings (type));
}

void busEffect (benchmark::State& state, int type)
{
    const juce::ScopedNoDenormals noDenormals;
    auto processor = std::make_unique<BrevalonProcessor>();
    auto& p = *processor;
    p.prepareToPlay (benchRate, benchBlock);
    p.graphRender.acquire();
    if (type != 0)
        placeEffect (p, 0, type, 0);

    const auto source = brevalon::bench::noiseBlock (benchBlock);
    juce::AudioBuffer<float> buffer (2, benchBlock);
    const auto block = [&]
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, 0, benchBlock);
        p.processFxRack (buffer, benchBlock);
        p.processFxBus (buffer, benchBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    };
    // Offline, CONV builds its impulse at once.
    p.setNonRealtime (true);
    block();
    p.setNonRealtime (false);
    brevalon::bench::timePerSample (state, benchBlock, block);
}

void callbackTypicalChain (benchmark::State& state)
{
    const auto processor = brevalon::bench::preparedProcessor (benchRate, benchBlock);
    auto& p = *processor;
    placeEffect (p, 0, 4, 0);  // CHORUS on the series lane
    placeEffect (p, 1, 9, 1);  // DELAY on lane A
    placeEffect (p, 2, 10, 2); // REVERB on lane B
    brevalon::bench::timeHeldNotes (state, p, (int) state.range (0), benchBlock, benchRate);
}
BENCHMARK (callbackTypicalChain)->Arg (16)->Unit (benchmark::kMillisecond);

const bool registered = []
{
    benchmark::RegisterBenchmark ("busEffect/none", busEffect, 0)->Unit (benchmark::kMicrosecond);
    for (int type : { 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20 })
        benchmark::RegisterBenchmark ((std::string ("busEffect/") + brevalon::fxrack::displayName (type)).c_str(), busEffect, type)
            ->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
