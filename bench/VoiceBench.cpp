// Cost of one voice per output sample: a plain oscillator, three oscillators
// with eight unison copies each, every morph, and the morphs with oversampling.
// Reported as seconds per voice-sample (the "voice_sample" counter) and as
// x real time at 48 kHz.

#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/BufferPool.h"
#include "engine/voice/Morph.h"
#include "engine/wavetables/WaveTable.h"
#include "engine/wavetables/WavetableBuilding.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace brevalon;

// Sets both the synthesiser's rate and the divisor of the real-time figure in report, so the two
// agree.
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 256;

// A band-limited saw in the layout the table reader expects (two frames).
struct SawTable
{
    // table.data points into this vector, so it must stay alive and keep its size for as long as
    // the table is read.
    std::vector<float> samples;
    WaveTable table;

    SawTable()
    {
        constexpr int frames = 2;
        const auto layout = computeLevelLayout (frames);
        table.levelOffsets = layout.levelOffsets;
        samples.assign (layout.totalFloats, 0.0f);
        for (int m = 0; m < mipLevelCount; ++m)
        {
            const int length = mipCycleLengths[(size_t) m];
            const int harmonics = std::min (mipHarmonics[(size_t) m], 64);
            std::vector<float> cycle ((size_t) length);
            for (int n = 0; n < length; ++n)
            {
                double v = 0.0;
                // Harmonic k enters at 1/k, the series of a saw, and the cap of 64 bounds the work
                // on the long cycles.
                for (int k = 1; k <= harmonics; ++k)
                    v += std::sin (6.283185307179586 * k * n / length) / k;
                cycle[(size_t) n] = static_cast<float> (0.6 * v);
            }
            for (int f = 0; f < frames; ++f)
            {
                // The frames of a level lie one behind the other from its offset, each taking the
                // cycle plus guard samples at both ends.
                float* block = samples.data() + table.levelOffsets[(size_t) m] + (size_t) f * (size_t) (length + 2 * guardSamples);
                // The guards repeat the cycle across its ends. The remainder of a negative number
                // is negative in C++, hence the added length: with a length of 8 and 2 guards, j =
                // 0 gives -2, then 6, the cycle's last sample but one.
                for (int j = 0; j < length + 2 * guardSamples; ++j)
                    block[j] = cycle[(size_t) (((j - guardSamples) % length + length) % length)];
            }
        }
        table.frames = frames;
        table.data = samples.data();
    }
};

// Gives the same table for every index. It is built at the first call and then shared by all
// voices.
const WaveTable* sawLookup (int)
{
    static const SawTable saw;
    return &saw.table;
}

// A render context with the parameters the benchmarks set; all others unbound.
struct BenchVoice
{
    // Holds raw pointers into the members below. The synthesiser is declared later and so
    // destroyed earlier, which keeps this context alive for as long as its voice.
    VoiceRenderContext context;
    ParameterCache cache;
    BufferPool largePool { 4, BufferPool::largeBlockBytes };
    std::array<std::atomic<int32_t>, 3> waves {};
    // Each atomic has its own allocation, so the pointers handed out by bind stay valid while the
    // map grows.
    std::map<std::string, std::unique_ptr<std::atomic<float>>> values;
    juce::Synthesiser synth;
    juce::AudioBuffer<float> buffer { 2, benchBlock };
    std::array<uint8_t, voiceDestinationCount> routed {}; // no routes, as a plain patch

    BenchVoice()
    {
        context.destinationRouted = routed.data();
        context.parameterCache = &cache;
        context.largePool = &largePool;
        context.waveTableLookup = &sawLookup;
        for (size_t o = 0; o < 3; ++o)
        {
            waves[o].store (1);
            context.oscillators[o].wave = &waves[o];
            bind (context.oscillators[o].on, "on" + std::to_string (o), o == 0 ? 1.0f : 0.0f);
            bind (context.oscillators[o].level, "level" + std::to_string (o), 0.8f);
        }
        bind (context.sub.on, "sub-on", 0.0f);
        for (size_t n = 0; n < 3; ++n)
            bind (context.noises[n].on, "noise-on" + std::to_string (n), 0.0f);
        synth.addSound (new BrevalonSound());
        synth.addVoice (new BrevalonVoice (&context));
        synth.setCurrentPlaybackSampleRate (benchRate);
    }

    // Binding a key again stores into the same atomic: "on1" starts at 0 here and
    // threeOscillatorsEightUnison raises it to 1.
    void bind (ParameterPointer& field, const std::string& key, float value)
    {
        auto& slot = values[key];
        if (slot == nullptr)
            slot = std::make_unique<std::atomic<float>> (value);
        slot->store (value);
        field = slot.get();
    }

    // No note-off follows, so the note is held for the whole measurement.
    void start (int note)
    {
        synth.noteOn (1, note, 1.0f);
    }

    void renderBlock()
    {
        // The synthesiser adds its voices to what the buffer holds, so without clearing the blocks
        // would pile up.
        buffer.clear();
        juce::MidiBuffer none;
        synth.renderNextBlock (buffer, none, 0, benchBlock);
    }
};

void report (benchmark::State& state)
{
    // For example, 1000 iterations are 256,000 samples. If they take 0.1 s, voice_sample is about
    // 390 ns, and the 5.33 s of audio give an x_realtime of about 53.
    const auto samples = static_cast<double> (state.iterations()) * benchBlock;
    state.counters["voice_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
}

void runVoice (benchmark::State& state, BenchVoice& v, int note)
{
    // The note starts before the loop, which leaves the note-on itself out of the timing.
    v.start (note);
    for (auto _ : state)
    {
        v.renderBlock();
        benchmark::DoNotOptimize (v.buffer.getReadPointer (0));
    }
    report (state);
}

void plainOscillator (benchmark::State& state)
{
    BenchVoice v;
    runVoice (state, v, 60);
}
BENCHMARK (plainOscillator)->MinTime (0.1);

void threeOscillatorsEightUnison (benchmark::State& state)
{
    BenchVoice v;
    for (size_t o = 0; o < 3; ++o)
    {
        v.bind (v.context.oscillators[o].on, "on" + std::to_string (o), 1.0f);
        v.bind (v.context.oscillators[o].unison, "unison" + std::to_string (o), 1.0f);
        v.bind (v.context.oscillators[o].spread, "spread" + std::to_string (o), 0.3f);
    }
    runVoice (state, v, 60);
}
BENCHMARK (threeOscillatorsEightUnison)->MinTime (0.1);

// One oscillator with the morph of type range(0) at amount 0.6. range(1) is the
// "morph-quality" choice: 0 "Off" (1x), 3 "8x" (oversampled as the morph needs).
void morphs (benchmark::State& state)
{
    BenchVoice v;
    const auto type = static_cast<float> (state.range (0));
    const auto quality = static_cast<float> (state.range (1));
    // The half step aims at the middle of a choice's range, away from rounding at its edges: type
    // 3 gives 3.5 / 19 = 0.184, and quality 3 below gives 3.5 / 4 = 0.875.
    v.bind (v.context.oscillators[0].morphType, "type", (type + 0.5f) / 19.0f);
    v.bind (v.context.oscillators[0].morphAmount, "amount", 0.6f);
    v.bind (v.context.oscillators[0].morphRate, "rate", 0.5f);
    v.bind (v.context.voice.morphQuality, "quality", (quality + 0.5f) / 4.0f);
    state.SetLabel (quality > 0.0f ? "8x allowed" : "1x");
    runVoice (state, v, 60);
}
BENCHMARK (morphs)->ArgsProduct ({ benchmark::CreateDenseRange (0, morph::typeCount - 1, 1), { 0 } })->MinTime (0.05);
BENCHMARK (morphs)->ArgsProduct ({ { morph::sync, morph::pwm, morph::fold, morph::crush, morph::fm, morph::ring }, { 3 } })
    ->MinTime (0.05);
} // namespace
