// Wavetable bank costs: building a slot's table, its memory, and reading it.
//
//   buildWaveSlot/<slot>   time per build of one slot's table; counters frames,
//                          time_per_frame (seconds, "m" = ms) and bytes of the table
//   readWaveTable/<mode>   time_per_sample of WaveTable::read (seconds, "n" = ns;
//                          0 nearest frame, 1 crossfaded frames)

#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WavetableBuilding.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace brevalon;

// One table build of a slot, as the bank makes it: generator, then the levels.
void buildWaveSlot (benchmark::State& state)
{
    const int slot = (int) state.range (0);
    const int frames = waveFrameCounts[(std::size_t) slot];
    std::vector<float> storage;
    WaveTable table;

    for (auto _ : state)
    {
        const auto raw = generateWaveFrames (waveIds[(std::size_t) slot], frames);
        makeWaveTable (raw, frames, waveInterpolatesFrames (slot), storage, table);
        benchmark::DoNotOptimize (table.data);
    }

    state.SetLabel (waveIds[(std::size_t) slot]);
    state.counters["frames"] = (double) frames;
    state.counters["bytes"] = (double) (storage.size() * sizeof (float));
    state.counters["time_per_frame"] = benchmark::Counter ((double) frames,
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}

// A slot of every generator kind and frame count: shape (named and variant),
// partials, crossfaded formant, additive 512 frames.
BENCHMARK (buildWaveSlot)
    ->Arg (0)->Arg (1)->Arg (4)->Arg (17)->Arg (27)->Arg (36)->Arg (49)->Arg (69)
    ->Unit (benchmark::kMillisecond)->Iterations (2);

// Every slot once: `--benchmark_filter=buildEverySlot` (takes a while).
BENCHMARK (buildWaveSlot)->Name ("buildEverySlot")->DenseRange (0, waveSlotCount - 1)
    ->Unit (benchmark::kMillisecond)->Iterations (1);

void readWaveTable (benchmark::State& state)
{
    const bool crossfade = state.range (0) != 0;
    const int slot = crossfade ? 36 : 4; // "formant-voice" and "fm", both 128 frames
    const int frames = waveFrameCounts[(std::size_t) slot];
    std::vector<float> storage;
    WaveTable table;
    makeWaveTable (generateWaveFrames (waveIds[(std::size_t) slot], frames), frames, crossfade, storage, table);

    // A voice-like read: the phase advances by a note's increment, the frame
    // position drifts, and the level follows a slow sweep.
    constexpr int block = 4096;
    float phase = 0.0f;
    float position = 0.0f;
    int sweep = 0;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < block; ++i)
        {
            phase += 0.0123f;
            if (phase >= 1.0f)
                phase -= 1.0f;
            position += 0.0071f;
            if (position >= (float) (frames - 1))
                position = 0.0f;
            sum += table.read (position, phase, (sweep >> 12) % mipLevelCount);
            ++sweep;
        }
        benchmark::DoNotOptimize (sum);
    }

    state.SetLabel (crossfade ? "crossfaded frames" : "nearest frame");
    state.counters["time_per_sample"] = benchmark::Counter ((double) block,
                                                          benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
}
BENCHMARK (readWaveTable)->Arg (0)->Arg (1);
} // namespace
