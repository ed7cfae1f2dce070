// What the message thread pays for the modulator panels: building the three
// panels as the editor builds them (all pages with their controls, within the
// editor's 300 ms for the whole editor).
//     build/release/bench/brevalon_bench --benchmark_filter='modulatorPanels'

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <benchmark/benchmark.h>

namespace
{
void modulatorPanelsConstruct (benchmark::State& state)
{
    BrevalonProcessor processor;
    for (auto _ : state)
    {
        auto trackers = brevalon::makeModulatorPanel (processor, brevalon::specs::trackerEntries());
        auto lfos = brevalon::makeModulatorPanel (processor, brevalon::specs::lfoEntries());
        auto envelopes = brevalon::makeModulatorPanel (processor, brevalon::specs::envelopeEntries());
        for (auto* panel : { trackers.get(), lfos.get(), envelopes.get() })
            panel->setBounds (0, 0, 618, 230);
        benchmark::DoNotOptimize (envelopes->pageCount());
    }
    state.counters["budget_ms"] = 300.0;
}
} // namespace

BENCHMARK (modulatorPanelsConstruct)->Unit (benchmark::kMillisecond);
