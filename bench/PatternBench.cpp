// Costs of the pattern page on the message thread: one frame of a page that is
// hidden in the drawer with nothing changed (goal: under 20 us, the page's
// timer runs at up to 120 frames a second whether it shows or not).
#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/pattern/PatternPage.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void patternIdleFrame (benchmark::State& state)
{
    auto processor = std::make_unique<BrevalonProcessor>();
    auto page = std::make_unique<brevalon::PatternPage> (*processor);
    page->stopTimer();
    page->setVisible (false);
    page->setSize (1236, 587);
    page->onFrame(); // the first frame repaints
    for (auto _ : state)
        page->onFrame();
}
BENCHMARK (patternIdleFrame)->Unit (benchmark::kMicrosecond);
} // namespace
