// The synthesiser rendering MIDI offline, as the processor drives it: a real
// parameter tree bound into a render context, the default patch graph, the
// process-wide wavetables, 512 voices and a limit of 128 notes. Reported as
// x real time at 48 kHz and ns per voice-sample for 1, 16 and 128 held notes of
// the init sound, of the init sound with one oscillator at 8 unison copies and
// of a heavy sound (three oscillators x 8 unison, three filters with drive, 4x
// oversampling). Two more show where the cost of a voice grows: the cost per
// unison copy (one note of one oscillator with 1 to 64 copies) and per filter
// slot (one note through 0 to 3 filter slots, plain or with drive at 4x).

#include "engine/modulation/Graph.h"
#include "engine/modulation/GraphRender.h"
#include "engine/processor/NoteFxRings.h"
#include "engine/voice/MemoryPages.h"
#include "engine/processor/ParameterBinding.h"
#include "engine/voice/BrevalonSynthesiser.h"
#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/BufferPool.h"
#include "engine/wavetables/WavetableBank.h"
#include "tests/support/ParameterOnlyProcessor.h"
#include "tests/support/VoiceContextBinding.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace brevalon;

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 256;

// A processor's worth of voice engine without the rest of the processor.
struct SynthRig
{
    test::ProductParameterHolder parameters;
    VoiceRenderContext context;
    ParameterCache cache;
    BufferPool largePool { BufferPool::defaultBlockCount, BufferPool::largeBlockBytes };
    BufferPool smallPool { BufferPool::defaultBlockCount, BufferPool::smallBlockBytes };
    std::array<std::atomic<int32_t>, 3> selectedWaves {};
    std::array<std::atomic<float>, voiceDestinationCount> globalModulation {};
    std::array<uint8_t, voiceDestinationCount> routed {}; // a patch without routes
    std::array<float, 20> gains {};
    std::array<std::atomic<float>, voiceSourceSlotCount> sourceActivity {};
    std::array<std::atomic<float>, 3> filterActivity {};
    std::array<EnvelopeNodes, voiceEnvelopeCount> envelopeNodes {};
    double tempo = 120.0;
    GraphRenderBuffer graph;
    std::array<juce::AudioBuffer<float>, 4> buses;
    brevalon::ZeroedFloats noteFxRings;
    int chainFilters = 0; // > 0: a graph of that many filters in a row instead of the default graph
    BrevalonSynthesiser synth;
    juce::AudioBuffer<float> output { 2, benchBlock };

    // The patch: the init sound, changed by `configure` before the binding.
    template <typename Configure>
    explicit SynthRig (Configure&& configure)
    {
        for (auto& g : globalModulation)
            g.store (0.0f);
        for (auto& a : sourceActivity)
            a.store (0.0f);
        for (auto& a : filterActivity)
            a.store (0.0f);
        gains.fill (1.0f);

        configure (*this);
        bind();

        for (int o = 0; o < 3; ++o)
        {
            const auto* wave = parameters.tree.getRawParameterValue ("osc" + juce::String (o + 1) + "-wave");
            const int slot = waveIndexFromValue (wave->load());
            selectedWaves[(size_t) o].store (slot);
            WavetableBank::instance().buildNow (slot);
        }

        Graph g;
        g.buildDefault (parameters.tree);
        if (chainFilters > 0)
        {
            // The source into filter 1, each filter into the next, the last to the series lane.
            g.routes.clear();
            g.add (Graph::osc1, Graph::filter1);
            for (int f = 1; f < chainFilters; ++f)
                g.add (Graph::filter1 + f - 1, Graph::filter1 + f);
            g.add (Graph::filter1 + chainFilters - 1, Graph::fxSeries);
        }
        graph.publish (g);
        graph.acquire();
        context.graph = &graph;

        for (auto& bus : buses)
            bus.setSize (2, benchBlock);
        context.buses.masterFilter = &buses[0];
        context.buses.directOut = &buses[1];
        context.buses.laneA = &buses[2];
        context.buses.laneB = &buses[3];

        synth.addSound (new BrevalonSound());
        for (int i = 0; i < 512; ++i)
            synth.addVoice (new BrevalonVoice (&context));
        synth.setCurrentPlaybackSampleRate (benchRate);
        synth.voiceLimit = 128;
        synth.setNoteStealingEnabled (true);
        notefx::assignRings (noteFxRings, synth, benchRate);
    }

    ~SynthRig() { synth.clearVoices(); }

    void set (const juce::String& id, float value)
    {
        if (auto* p = parameters.tree.getParameter (id))
            p->setValueNotifyingHost (value);
    }

    // Binds the voice parameters by ID, as the processor's binding does.
    void bind()
    {
        auto& c = context;
        test::bindVoiceParameters (c, [this] (ParameterPointer& field, const juce::String& id)
                                   { field = parameters.tree.getRawParameterValue (id); });
        for (size_t o = 0; o < selectedWaves.size(); ++o)
            c.oscillators[o].wave = &selectedWaves[o];
        for (size_t e = 0; e < envelopeNodes.size(); ++e)
            c.envelopeNodes[e] = &envelopeNodes[e];

        c.globalModulation = globalModulation.data();
        c.destinationRouted = routed.data();
        c.parameterCache = &cache;
        c.largePool = &largePool;
        c.smallPool = &smallPool;
        c.sourceActivity = sourceActivity.data();
        c.filterActivity = filterActivity.data();
        c.sourceGains = gains.data();
        c.tempo = &tempo;
    }

    void start (int notes)
    {
        for (int i = 0; i < notes; ++i)
            synth.noteOn (1, (36 + i * 37) % 128, 0.8f); // distinct notes
        render(); // the notes' first block
        for (int b = warmupBlocks(); b > 0; --b)
            render();
    }

    // A profile can start from the notes' held state: BREVALON_BENCH_WARMUP
    // more blocks are rendered before the timing (none unless it is set).
    static int warmupBlocks()
    {
        const char* text = std::getenv ("BREVALON_BENCH_WARMUP");
        return text != nullptr ? std::max (0, std::atoi (text)) : 0;
    }

    // One block as the processor renders it: buses cleared, then the voices.
    void render()
    {
        output.clear();
        for (auto& bus : buses)
            bus.clear();
        juce::MidiBuffer none;
        synth.renderNextBlock (output, none, 0, benchBlock);
    }
};

// Three oscillators x 8 unison, three filters with drive at 4x oversampling.
void heavyPatch (SynthRig& rig)
{
    for (const char* o : { "osc1", "osc2", "osc3" })
    {
        rig.set (juce::String (o) + "-on", 1.0f);
        rig.set (juce::String (o) + "-unison", 1.0f); // 8 copies
    }
    for (const char* f : { "filter", "filter2", "filter3" })
    {
        rig.set (juce::String (f) + "-on", 1.0f);
        rig.set (juce::String (f) + "-drive", 0.6f);
        rig.set (juce::String (f) + "-character", 0.4f);
    }
    rig.set ("cutoff", 0.7f);
    rig.set ("filter2-cutoff", 0.7f);
    rig.set ("filter3-cutoff", 0.7f);
    rig.set ("oversampling", 2.5f / 3.0f); // "4x"
}

template <typename Configure>
void runSynth (benchmark::State& state, int notes, Configure&& configure)
{
    SynthRig rig (configure);
    rig.start (notes);
    const int voices = rig.synth.countActiveVoices();
    for (auto _ : state)
    {
        rig.render();
        benchmark::DoNotOptimize (rig.output.getReadPointer (0));
    }
    const auto samples = static_cast<double> (state.iterations()) * benchBlock;
    state.counters["x_realtime"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
    state.counters["voice_sample"] = benchmark::Counter (samples * std::max (voices, 1),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = voices;
}

void initSound (benchmark::State& state)
{
    runSynth (state, (int) state.range (0), [] (SynthRig&) {});
}

void initUnisonSound (benchmark::State& state)
{
    runSynth (state, (int) state.range (0), [] (SynthRig& rig) { rig.set ("osc1-unison", 1.0f); });
}

void heavySound (benchmark::State& state)
{
    runSynth (state, (int) state.range (0), heavyPatch);
}

BENCHMARK (initSound)->Arg (1)->Arg (16)->Arg (128)->MinTime (0.2)->Unit (benchmark::kMicrosecond);
BENCHMARK (initUnisonSound)->Arg (1)->Arg (16)->Arg (128)->MinTime (0.2)->Unit (benchmark::kMicrosecond);
BENCHMARK (heavySound)->Arg (1)->Arg (16)->Arg (128)->MinTime (0.2)->Unit (benchmark::kMicrosecond);

// One note of the init sound with range(0) copies of oscillator 1 ("-unison"
// 1..8 copies, times "unison-voices" stack copies beyond 8). "copy_sample" is
// the voice's cost per copy and output sample.
void unisonCopyCost (benchmark::State& state)
{
    const int copies = (int) state.range (0);
    const int perOscillator = std::min (copies, 8);
    const int stack = std::max (copies / 8, 1);
    SynthRig rig ([&] (SynthRig& r)
                  {
                      r.set ("osc1-unison", ((float) perOscillator - 0.5f) / 8.0f);
                      r.set ("unison-voices", ((float) stack - 0.5f) / 8.0f);
                  });
    rig.start (1);
    for (auto _ : state)
    {
        rig.render();
        benchmark::DoNotOptimize (rig.output.getReadPointer (0));
    }
    const auto samples = static_cast<double> (state.iterations()) * benchBlock;
    state.counters["copy_sample"] = benchmark::Counter (samples * copies, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
}
BENCHMARK (unisonCopyCost)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Arg (16)->Arg (64)->MinTime (0.2)->Unit (benchmark::kMicrosecond);

// One note of the init sound through range(0) filter slots in a row (the source
// feeds filter 1, each filter the next); range(1) 1 gives every slot drive and
// character at 4x oversampling. The step from n to n + 1 slots is the cost of a
// slot ("voice_sample" is per output sample of the one voice).
void filterSlotCost (benchmark::State& state)
{
    const int slots = (int) state.range (0);
    const bool drive = state.range (1) != 0;
    SynthRig rig ([&] (SynthRig& r)
                  {
                      const char* prefixes[] { "filter", "filter2", "filter3" };
                      for (int f = 0; f < 3; ++f)
                      {
                          const juce::String p (prefixes[f]);
                          r.set (p + "-on", f < slots ? 1.0f : 0.0f);
                          r.set (p + "-drive", drive ? 0.6f : 0.0f);
                          r.set (p + "-character", drive ? 0.4f : 0.0f);
                          r.set (f == 0 ? juce::String ("cutoff") : p + "-cutoff", 0.7f);
                      }
                      r.set ("route-osc1-f1", slots > 0 ? 1.0f : 0.0f);
                      r.set ("oversampling", drive ? 2.5f / 3.0f : 0.0f);
                      r.chainFilters = slots;
                  });
    rig.start (1);
    for (auto _ : state)
    {
        rig.render();
        benchmark::DoNotOptimize (rig.output.getReadPointer (0));
    }
    const auto samples = static_cast<double> (state.iterations()) * benchBlock;
    state.counters["voice_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
    state.SetLabel (drive ? "drive 4x" : "plain");
}
BENCHMARK (filterSlotCost)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })->MinTime (0.2)->Unit (benchmark::kMicrosecond);
} // namespace
