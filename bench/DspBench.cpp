// Cost of the shared DSP kernels per sample: every filter model at 1x, 2x and
// 4x oversampling (stereo, set up every 16 samples the way the post filter
// does), and every noise type (one channel). The "per_sample" counter is the
// time per sample (per stereo sample pair for the filters); 2.08e-5 s is one
// sample period at 48 kHz, so 1e-7 s per sample is about 0.5 % of one core per
// filter. "shaperRun" times the 4x saturator runs alone (one 128-sample run
// of a filtered signal through the pre-cascade or post-cascade curve) on each
// instruction set, per base-rate sample.

#include "engine/voice/dsp/DriveKernels.h"
#include "engine/voice/dsp/FilterModels.h"
#include "engine/voice/dsp/NoiseGenerator.h"
#include "tests/engine/voice/dsp/DspTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace
{
constexpr int blockSize = 512;
constexpr int iterations = 40;
constexpr double sampleRate = 48000.0;

void filterModel (benchmark::State& state, int model, int oversampling)
{
    brevalon::FilterModelState filter;
    brevalon::test::TestNoise noise { 1u };
    float cutoff = 0.3f;

    for (auto _ : state)
    {
        brevalon::FilterModelSetup setup;
        for (int n = 0; n < blockSize; ++n)
        {
            if (n % 16 == 0)
            {
                cutoff = cutoff > 0.9f ? 0.3f : cutoff + 0.002f;
                setup = filter.configure (model, 2, cutoff, 0.7f, 0.5f, 0.7f, sampleRate);
            }

            filter.advanceRamps();
            const auto left = filter.processSample (setup.model, setup.stages, 0, noise.next(), setup.cutoffHz,
                                                    setup.drive, 0.7f, sampleRate, oversampling);
            const auto right = filter.processSample (setup.model, setup.stages, 1, noise.next(), setup.cutoffHz,
                                                     setup.drive, 0.7f, sampleRate, oversampling);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
    }

    state.counters["per_sample"] =
        benchmark::Counter (static_cast<double> (blockSize), benchmark::Counter::kIsIterationInvariantRate
                                                                 | benchmark::Counter::kInvert);
}

void noiseType (benchmark::State& state, int type)
{
    brevalon::NoiseChannel channel;
    channel.seed = 7u;
    channel.polarity = -1.0f;
    channel.ratio = 1.0f;
    const auto burst = brevalon::noise::burstSettings (type);
    brevalon::test::TestNoise white { 1u };
    int sinceBurst = 0;

    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            if (burst.d1 > 0.0f)
            {
                if (sinceBurst == 0)
                    brevalon::noise::startBurst (channel, burst, static_cast<float> (sampleRate));
                else
                    brevalon::noise::decayBurst (channel);
                sinceBurst = (sinceBurst + 1) % 4800;
            }

            benchmark::DoNotOptimize (
                brevalon::noise::generate (type, white.next(), channel, static_cast<float> (sampleRate)));
        }
    }

    state.counters["per_sample"] =
        benchmark::Counter (static_cast<double> (blockSize), benchmark::Counter::kIsIterationInvariantRate
                                                                 | benchmark::Counter::kInvert);
}

// curve 0 the pre-cascade (hard) tanh, 1 the post-cascade (biased) one;
// widest as kernels::limitShaperInstructions.
void shaperRun (benchmark::State& state, int curve, int widest)
{
    constexpr int runLength = 128;
    constexpr int runs = 32;
    // A band-limited, slowly moving input, as after the oscillators' mix or
    // the cascade: a few steps take the curve's midpoint, most the quotient.
    std::array<float, runLength * runs> input {};
    brevalon::test::TestNoise noise { 3u };
    float low = 0.0f;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        low += 0.05f * (noise.next() - low);
        input[i] = 0.9f * std::sin (0.021f * static_cast<float> (i)) + 2.0f * low;
    }

    brevalon::kernels::limitShaperInstructions (widest);
    brevalon::OversampledShaper shaper;
    std::array<float, runLength> block {};
    int run = 0;
    for (auto _ : state)
    {
        std::copy_n (input.begin() + run * runLength, runLength, block.begin());
        run = (run + 1) % runs;
        if (curve == 0)
            shaper.processHardTanhRun (block.data(), runLength, 4, 0.7f);
        else
            shaper.processBiasedTanhRun (block.data(), runLength, 4, 0.6f);
        benchmark::DoNotOptimize (block.data());
        benchmark::ClobberMemory();
    }
    brevalon::kernels::limitShaperInstructions (2);

    state.counters["per_sample"] =
        benchmark::Counter (static_cast<double> (runLength), benchmark::Counter::kIsIterationInvariantRate
                                                                 | benchmark::Counter::kInvert);
}

const bool registered = [] {
    for (int model = 0; model < brevalon::filterModelCount; ++model)
        for (int oversampling : { 1, 2, 4 })
        {
            const auto name = std::string ("FilterModel/") + std::to_string (model) + "-"
                              + brevalon::filterModels[static_cast<std::size_t> (model)].name + "/x"
                              + std::to_string (oversampling);
            benchmark::RegisterBenchmark (name.c_str(), filterModel, model, oversampling)
                ->Iterations (iterations)
                ->Unit (benchmark::kMicrosecond);
        }

    for (int type = 0; type < brevalon::noiseTypeCount; ++type)
        benchmark::RegisterBenchmark (("NoiseType/" + std::to_string (type)).c_str(), noiseType, type)
            ->Iterations (iterations)
            ->Unit (benchmark::kMicrosecond);

    for (int curve : { 0, 1 })
        for (int widest : { 0, 1, 2 })
            benchmark::RegisterBenchmark ((std::string ("shaperRun/") + (curve == 0 ? "hard" : "biased") + "/"
                                           + (widest == 0 ? "sse2" : (widest == 1 ? "avx2" : "avx512")))
                                              .c_str(),
                                          shaperRun, curve, widest)
                ->MinTime (0.2)
                ->Unit (benchmark::kNanosecond);

    return true;
}();
} // namespace
