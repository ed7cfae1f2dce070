// What the FX page costs the message thread, at 100 % and 200 % (the
// argument), painted into an image: one frame of the bus strip (six faders,
// both lane meters lit). The budget is 2 ms a frame.
//     build/release/bench/brevalon_bench --benchmark_filter=busStrip

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/BusStrip.h"

#include <benchmark/benchmark.h>

namespace
{
void busStripFrame (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    const auto& p = brevalon::palette::get();
    brevalon::BusStrip strip (processor, { { "fx-send", "SEND", p.traceLight },
                                           { "fx-lane-a", "BUS A", p.accentCool },
                                           { "fx-lane-b", "BUS B", p.accentDefault },
                                           { "fx-feedback", "FEEDBK", p.destructive },
                                           { "fx-duck", "DUCK", p.modulation },
                                           { "fx-dry-level", "DRY", p.traceLight } });
    strip.stopTimer();
    strip.setSize (288, 150);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (288 * scale), juce::roundToInt (150 * scale), true);

    float level = 0.0f;
    for (auto _ : state)
    {
        level = level > 0.9f ? 0.1f : level + 0.05f;
        processor.meters.levels[10].store (level);
        processor.meters.levels[11].store (1.0f - level);
        strip.update();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        strip.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (100, 75));
    }
    state.counters["budget_ms"] = 2.0;
}
} // namespace

BENCHMARK (busStripFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
