/*
 * Times building the complete parameter layout from nothing; each iteration also destroys its
 * layout, so that cost is included.
 */
#include "engine/params/ParameterLayout.h"

#include <benchmark/benchmark.h>

namespace
{
void createParameterLayout (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto layout = brevalon::createParameterLayout();
        benchmark::DoNotOptimize (layout);
    }
}
BENCHMARK (createParameterLayout)->Unit (benchmark::kMillisecond);
} // namespace
