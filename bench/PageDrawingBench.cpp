// What one paint of the live filter curve costs the message thread, at 100 %
// and 200 % (the argument): a filter card's curve on a four-stage character
// model with its cutoff mark, painted into an image. The budget is 2 ms a paint.
//     build/release/bench/brevalon_bench --benchmark_filter=filterCurvePaint

#include "engine/processor/BrevalonProcessor.h"
#include "ui/shared/FilterCurve.h"

#include <benchmark/benchmark.h>

namespace
{
void filterCurvePaint (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    auto& tree = processor.parameters;
    tree.getParameter ("filter-type")->setValueNotifyingHost (10.5f / 43.0f); // Furnace: four stages
    tree.getParameter ("cutoff")->setValueNotifyingHost (0.45f);
    tree.getParameter ("res")->setValueNotifyingHost (0.6f);

    brevalon::standing::FilterCurve curve (tree, 1);
    curve.stopTimer();
    curve.setSize (220, 80);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (220 * scale), juce::roundToInt (80 * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        curve.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (110, 40));
    }
    state.counters["budget_ms"] = 2.0;
}
} // namespace

BENCHMARK (filterCurvePaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
