// What the PATCH page costs the message thread: it repaints completely on
// every 41 ms tick (the flow dashes run), so one paint of a chart with 40
// routes, forward, skip-ahead and return, at 100 % and 200 % (budget 2 ms).
//     build/release/bench/brevalon_bench --benchmark_filter=patchPage

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/routing/PatchRoutingPage.h"

#include <benchmark/benchmark.h>

namespace
{
void patchPagePaint (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    juce::StringArray entries;
    for (int from = 0; from < brevalon::Graph::moduleCount && entries.size() < 40; ++from)
        for (int step = 1; step < brevalon::Graph::moduleCount && entries.size() < 40; step += 3)
        {
            const int to = (from + step) % brevalon::Graph::moduleCount;
            entries.add (brevalon::Graph::moduleKey (from) + ":" + brevalon::Graph::moduleKey (to) + ":0.34");
        }
    processor.parameters.state.setProperty (brevalon::Graph::stateKey(), entries.joinIntoString (";"), nullptr);

    brevalon::PatchRoutingPage page (processor);
    page.stopTimer();
    page.setSize (964, 228);
    page.timerCallback();
    juce::Image image (juce::Image::ARGB, juce::roundToInt (964 * scale), juce::roundToInt (228 * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        page.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (400, 100));
    }
    state.counters["routes"] = (double) page.getGraph().routes.size();
    state.counters["budget_ms"] = 2.0;
}
} // namespace

BENCHMARK (patchPagePaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
