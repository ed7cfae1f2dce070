// Costs of the processor's message-thread work: construction (hosts create many
// instances), preparation, plug-in state save and restore, patch capture.
#include "engine/processor/BrevalonProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void processorConstructAndDestroy (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = std::make_unique<BrevalonProcessor>();
        benchmark::DoNotOptimize (processor.get());
    }
}
BENCHMARK (processorConstructAndDestroy)->Unit (benchmark::kMillisecond);

// What a host waits for before an instance can play: construction and the first
// prepare (48 kHz, 512 samples), without the destruction.
void processorCreateAndFirstPrepare (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = std::make_unique<BrevalonProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (processorCreateAndFirstPrepare)->Unit (benchmark::kMillisecond);

void processorPrepare (benchmark::State& state)
{
    auto owned = std::make_unique<BrevalonProcessor>(); // too large for the stack
    auto& processor = *owned;
    const double rate = (double) state.range (0);
    for (auto _ : state)
    {
        processor.prepareToPlay (rate, 512);
        processor.prepareToPlay (rate * 2.0, 512); // a real change each time
    }
}
BENCHMARK (processorPrepare)->Arg (48000)->Unit (benchmark::kMillisecond);

void processorSaveState (benchmark::State& state)
{
    auto owned = std::make_unique<BrevalonProcessor>(); // too large for the stack
    auto& processor = *owned;
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        block.reset();
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
}
BENCHMARK (processorSaveState)->Unit (benchmark::kMillisecond);

void processorRestoreState (benchmark::State& state)
{
    auto owned = std::make_unique<BrevalonProcessor>(); // too large for the stack
    auto& processor = *owned;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
}
BENCHMARK (processorRestoreState)->Unit (benchmark::kMillisecond);

void processorCapturePatchXml (benchmark::State& state)
{
    auto owned = std::make_unique<BrevalonProcessor>(); // too large for the stack
    auto& processor = *owned;
    for (auto _ : state)
    {
        auto text = processor.capturePatchXml();
        benchmark::DoNotOptimize (text);
    }
}
BENCHMARK (processorCapturePatchXml)->Unit (benchmark::kMillisecond);
} // namespace
