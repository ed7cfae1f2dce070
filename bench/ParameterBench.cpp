#include "engine/params/ParameterLayout.h"
#include "engine/processor/BrevalonProcessor.h"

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

void constructProcessor (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = std::make_unique<BrevalonProcessor>();
        benchmark::DoNotOptimize (processor.get());
    }
}
BENCHMARK (constructProcessor)->Unit (benchmark::kMillisecond);
} // namespace
