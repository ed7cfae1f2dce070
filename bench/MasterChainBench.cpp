// Cost of the master chain per sample at 48 kHz in 512-sample stereo blocks:
// the post filter, the EQ, the transient shaper, the compressor, the output
// stage and the limiter, called in the callback's order on loud noise. The
// "per_sample" counter is the time per stereo sample; 2.08e-5 s is one sample
// period at 48 kHz.
//
//   masterChain/defaults       the chain as the init sound runs it
//   masterChain/wholeChain/N   every stage working, post filter at N x oversampling
//   masterChain/limiter        the limiter alone

#include "engine/processor/BrevalonProcessor.h"
#include "tests/engine/voice/dsp/DspTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

void set (BrevalonProcessor& p, const char* id, float value)
{
    p.parameters.getParameter (id)->setValueNotifyingHost (value);
}

std::unique_ptr<BrevalonProcessor> preparedProcessor()
{
    auto processor = std::make_unique<BrevalonProcessor>(); // too large for the stack
    processor->setRateAndBufferSizeDetails (benchRate, benchBlock);
    processor->prepareToPlay (benchRate, benchBlock);
    return processor;
}

void turnEverythingOn (BrevalonProcessor& p, int oversampling)
{
    set (p, "filter4-on", 1.0f);
    set (p, "filter4-type", 10.5f / 43.0f); // a four-stage model with drive
    set (p, "filter4-res", 0.7f);
    set (p, "oversampling", (oversampling == 1 ? 0.5f : (oversampling == 2 ? 1.5f : 2.5f)) / 3.0f);
    set (p, "eq-on", 1.0f);
    set (p, "eq-low", 0.7f);
    set (p, "eq-mid", 0.3f);
    set (p, "eq-high", 0.6f);
    set (p, "transient-attack", 0.8f);
    set (p, "transient-sustain", 0.4f);
    set (p, "compressor-threshold", 0.5f);
    set (p, "compressor-ratio", 0.5f);
    set (p, "output-trim", 0.6f);
    set (p, "stereo-width", 0.7f);
    set (p, "noise-gate", 0.1f);
    set (p, "dither", 1.0f);
}

void runChain (benchmark::State& state, BrevalonProcessor& p, bool limiterOnly)
{
    juce::AudioBuffer<float> source (2, benchBlock);
    brevalon::test::TestNoise noise;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < benchBlock; ++i)
            source.setSample (c, i, 0.8f * noise.next());
    juce::AudioBuffer<float> buffer (2, benchBlock);

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        if (! limiterOnly)
        {
            p.processPostFilter (buffer, benchBlock);
            p.processMasterEq (buffer, benchBlock);
            p.processTransientShaper (buffer, benchBlock);
            p.processCompressor (buffer);
            p.processOutputStage (buffer, benchBlock);
        }
        p.processLimiterAndDither (buffer, benchBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (benchBlock),
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}

void masterChainDefaults (benchmark::State& state)
{
    auto p = preparedProcessor();
    runChain (state, *p, false);
}

void masterChainWhole (benchmark::State& state)
{
    auto p = preparedProcessor();
    turnEverythingOn (*p, (int) state.range (0));
    runChain (state, *p, false);
}

void masterChainLimiter (benchmark::State& state)
{
    auto p = preparedProcessor();
    runChain (state, *p, true);
}

BENCHMARK (masterChainDefaults)->Name ("masterChain/defaults")->Unit (benchmark::kMicrosecond);
BENCHMARK (masterChainWhole)->Name ("masterChain/wholeChain")->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMicrosecond);
BENCHMARK (masterChainLimiter)->Name ("masterChain/limiter")->Unit (benchmark::kMicrosecond);
} // namespace
