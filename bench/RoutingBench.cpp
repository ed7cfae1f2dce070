// What the routing pages cost the message thread.
//
// The modulation matrix page: one timer tick with nothing changed on a page
// that is showing (so its values are compared; budget 0.1 ms), and one rebuild of the unfiltered route list from all 71,084 cells of
// the real matrix with 200 routes (budget 2 ms); one paint of the page with
// 200 routes and a shown route, in the drawer (318 px) and raised with its
// traces (456 px), at 100 % and 200 % (budget 2 ms).
//     build/release/bench/brevalon_bench --benchmark_filter=matrixPage

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/routing/ModRoutingPage.h"

#include <benchmark/benchmark.h>

namespace
{
// 200 routes spread over the sources and destinations the matrix accepts.
void addRoutes (BrevalonProcessor& processor, int count)
{
    int added = 0;
    for (int i = 0; added < count && i < 100000; ++i)
    {
        const int s = (i * 7) % brevalon::modulationSourceCount;
        const int d = (i * 131) % brevalon::modulationDestinationCount;
        if (processor.matrix.getRouteAmount (brevalon::modulationSources[s], brevalon::modulationDestinations[d]) == 0.0f
            && processor.matrix.setRouteAmount (brevalon::modulationSources[s], brevalon::modulationDestinations[d], 0.4f))
            ++added;
    }
}

// A processor holding 200 routes and its matrix page at the drawer's size,
// with the page's own timer stopped.
struct MatrixPageWithRoutes
{
    MatrixPageWithRoutes()
    {
        addRoutes (processor, 200);
        page.rebuildRows();
        page.stopTimer();
        page.setSize (1232, 318);
    }

    BrevalonProcessor processor;
    brevalon::ModRoutingPage page { processor };
};

void matrixPageIdleTick (benchmark::State& state)
{
    MatrixPageWithRoutes bench;
    auto& page = bench.page;
    page.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    page.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    page.timerCallback();
    for (auto _ : state)
        page.timerCallback();
    state.counters["showing"] = page.isShowing() ? 1.0 : 0.0;
    state.counters["budget_ms"] = 0.1;
    page.removeFromDesktop();
}

void matrixPageRebuild (benchmark::State& state)
{
    MatrixPageWithRoutes bench;
    for (auto _ : state)
    {
        bench.page.rebuildRows();
        benchmark::DoNotOptimize (bench.page.getRows().data());
    }
    state.counters["budget_ms"] = 2.0;
}
void matrixPagePaint (benchmark::State& state)
{
    MatrixPageWithRoutes bench;
    auto& page = bench.page;
    const int height = (int) state.range (1);
    page.setSize (1232, height);
    page.showRow (3);
    for (int i = 0; i < 130; ++i)
        page.timerCallback();
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1232 * scale), juce::roundToInt ((float) height * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        page.paintEntireComponent (g, false);
    }
    state.counters["scale_percent"] = (double) state.range (0);
    state.counters["budget_ms"] = 2.0;
}
} // namespace

BENCHMARK (matrixPagePaint)->ArgsProduct ({ { 100, 200 }, { 318, 456 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (matrixPageIdleTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (matrixPageRebuild)->Unit (benchmark::kMicrosecond);
