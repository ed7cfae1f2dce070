// The synthesiser rendering MIDI offline, as the processor drives it: a real
// parameter tree bound into a render context, the default patch graph, the
// process-wide wavetables, 512 voices and a limit of 128 notes. Reported as
// x real time at 48 kHz and ns per voice-sample for 1, 16 and 128 held notes of
// the init sound and of a heavy sound (three oscillators x 8 unison, three
// filters with drive, 4x oversampling).

#include "engine/modulation/Graph.h"
#include "engine/modulation/GraphRender.h"
#include "engine/params/ParameterLayout.h"
#include "engine/voice/BrevalonSynthesiser.h"
#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/BufferPool.h"
#include "engine/wavetables/WavetableBank.h"
#include "tests/support/ParameterOnlyProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace brevalon;

constexpr double benchRate = 48000.0;
constexpr int benchBlock = 256;

using TreeOwner = brevalon::test::ParameterOnlyProcessor;

// A processor's worth of voice engine without the rest of the processor.
struct SynthRig
{
    TreeOwner owner;
    juce::AudioProcessorValueTreeState tree { owner, nullptr, "PARAMS", createParameterLayout() };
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
    std::vector<float> noteFxRings;
    BrevalonSynthesiser synth;
    juce::AudioBuffer<float> output { 2, benchBlock };

    SynthRig (bool heavy)
    {
        for (auto& g : globalModulation)
            g.store (0.0f);
        for (auto& a : sourceActivity)
            a.store (0.0f);
        for (auto& a : filterActivity)
            a.store (0.0f);
        gains.fill (1.0f);

        if (heavy)
        {
            for (const char* o : { "osc1", "osc2", "osc3" })
            {
                set (juce::String (o) + "-on", 1.0f);
                set (juce::String (o) + "-unison", 1.0f); // 8 copies
            }
            for (const char* f : { "filter", "filter2", "filter3" })
            {
                set (juce::String (f) + "-on", 1.0f);
                set (juce::String (f) + "-drive", 0.6f);
                set (juce::String (f) + "-character", 0.4f);
            }
            set ("cutoff", 0.7f);
            set ("filter2-cutoff", 0.7f);
            set ("filter3-cutoff", 0.7f);
            set ("oversampling", 2.5f / 3.0f); // "4x"
        }
        bind();

        for (int o = 0; o < 3; ++o)
        {
            const float v = tree.getRawParameterValue ("osc" + juce::String (o + 1) + "-wave")->load();
            const int slot = v < 0.0f ? 0 : std::min (static_cast<int> (std::min (v, 1.0f) * 73.0f), 72);
            selectedWaves[(size_t) o].store (slot);
            WavetableBank::instance().buildNow (slot);
        }

        Graph g;
        g.buildDefault (tree);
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
        const int ring = static_cast<int> (std::ceil (benchRate * 0.025)) + 8;
        noteFxRings.assign ((size_t) synth.getNumVoices() * 4u * (size_t) ring, 0.0f);
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<BrevalonVoice*> (synth.getVoice (i)))
                voice->assignNoteFxRings (noteFxRings.data() + (size_t) i * 4u * (size_t) ring, ring);
    }

    ~SynthRig() { synth.clearVoices(); }

    void set (const juce::String& id, float value)
    {
        if (auto* p = tree.getParameter (id))
            p->setValueNotifyingHost (value);
    }

    ParameterPointer raw (const juce::String& id) { return tree.getRawParameterValue (id); }

    void envelope (EnvelopeParameterRefs& refs, const juce::String& prefix)
    {
        refs.masterAttack = raw ("master-env-attack");
        refs.masterDecay = raw ("master-env-decay");
        refs.masterSustain = raw ("master-env-sustain");
        refs.masterRelease = raw ("master-env-release");
        refs.delay = raw (prefix + "-delay");
        refs.hold = raw (prefix + "-hold");
        refs.attackCurve = raw (prefix + "-curve-attack");
        refs.decayCurve = raw (prefix + "-curve-decay");
        refs.releaseCurve = raw (prefix + "-curve-release");
        refs.keytrack = raw (prefix + "-keytrack");
        refs.mode = raw (prefix + "-mode");
        refs.sync = raw (prefix + "-sync");
    }

    // Binds the voice parameters by ID, as the processor's binding does.
    void bind()
    {
        auto& c = context;
        c.voice = { raw ("voice-retrigger"), raw ("porta-amount"), raw ("porta-curve"),
                    raw ("porta-always"),    raw ("morph-quality"), raw ("oversampling") };
        auto& s = c.sub;
        s.on = raw ("sub-on");
        s.level = raw ("sub-level");
        s.octave = raw ("sub-octave");
        s.wave = raw ("sub-wave");
        s.tune = raw ("sub-tune");
        s.keyLow = raw ("sub-key-low");
        s.keyHigh = raw ("sub-key-high");
        s.velLow = raw ("sub-vel-low");
        s.velHigh = raw ("sub-vel-high");
        s.unison = raw ("sub-unison");
        s.spread = raw ("sub-spread");
        s.width = raw ("sub-width");
        s.start = raw ("sub-start");
        s.phase = raw ("sub-phase");
        s.drift = raw ("sub-drift");
        s.keytrack = raw ("sub-keytrack");
        s.ampAttack = raw ("sub-amp-attack");
        s.ampDecay = raw ("sub-amp-decay");
        s.ampSustain = raw ("sub-amp-sustain");
        s.ampRelease = raw ("sub-amp-release");
        envelope (s.ampEnvelope, "sub-amp");
        c.pitchVelocity = { raw ("semitones"),  raw ("pitch-bend-range"), raw ("sub-vel"),  raw ("vel-filter"),
                            raw ("velocity-curve"), raw ("vel-floor"),   raw ("vel-fixed") };
        for (int f = 0; f < 3; ++f)
        {
            auto& r = c.filters[(size_t) f];
            const juce::String p = f == 0 ? "filter" : "filter" + juce::String (f + 1);
            const juce::String n = "filter" + juce::String (f + 1);
            r.on = raw (p + "-on");
            r.cutoff = raw (f == 0 ? juce::String ("cutoff") : p + "-cutoff");
            r.res = raw (f == 0 ? juce::String ("res") : p + "-res");
            r.type = raw (p + "-type");
            r.slope = raw (p + "-slope");
            r.character = raw (p + "-character");
            r.amount = raw (p + "-amount");
            r.drive = raw (p + "-drive");
            r.env = raw (p + "-env");
            r.key = raw (p + "-key");
            r.attack = raw (p + "-attack");
            r.decay = raw (p + "-decay");
            r.sustain = raw (p + "-sustain");
            r.release = raw (p + "-release");
            envelope (r.envelope, p);
            r.mix = raw (n + "-mix");
            r.feedback = raw (n + "-feedback");
            r.fxSendA = raw (n + "-fx-send-a");
            r.fxSendB = raw (n + "-fx-send-b");
        }
        const char* sources[] { "osc1", "noise", "osc2", "noise2", "osc3", "noise3", "sub" };
        for (int slot = 0; slot < voiceSourceSlotCount; ++slot)
        {
            const juce::String name (sources[slot]);
            for (int f = 0; f < 3; ++f)
                c.sourceFilterRoutes[(size_t) slot][(size_t) f] = raw ("route-" + name + "-f" + juce::String (f + 1));
            c.fxSendA[(size_t) slot] = raw (name + "-fx-send-a");
            c.fxSendB[(size_t) slot] = raw (name + "-fx-send-b");
        }
        c.ringLevel = raw ("ring-level");
        for (int n = 0; n < 3; ++n)
        {
            auto& r = c.noises[(size_t) n];
            const juce::String p = n == 0 ? "noise" : "noise" + juce::String (n + 1);
            r.on = raw (p + "-on");
            r.level = raw (p + "-level");
            r.vel = raw (p + "-vel");
            r.type = raw (p + "-type");
            r.width = raw (p + "-width");
            r.freq = raw (p + "-freq");
            r.ampAttack = raw (p + "-amp-attack");
            r.ampDecay = raw (p + "-amp-decay");
            r.ampSustain = raw (p + "-amp-sustain");
            r.ampRelease = raw (p + "-amp-release");
            envelope (r.ampEnvelope, p + "-amp");
            r.oneshot = raw (p + "-oneshot");
            r.rate = raw (p + "-rate");
            r.sync = raw (p + "-sync");
            r.keyLow = raw (p + "-key-low");
            r.keyHigh = raw (p + "-key-high");
            r.velLow = raw (p + "-vel-low");
            r.velHigh = raw (p + "-vel-high");
        }
        c.stereo = { raw ("voice-stereo-width"), raw ("voice-stereo-balance"), raw ("voice-stereo-decorrelation") };
        for (int t = 0; t < 4; ++t)
        {
            const juce::String p = "track" + juce::String (t + 1);
            c.trackers[(size_t) t].source = raw (p + "-source");
            c.trackers[(size_t) t].level = raw (p + "-level");
            c.trackers[(size_t) t].unipolar = raw (p + "-unipolar");
        }
        for (int e = 0; e < 8; ++e)
        {
            auto& r = c.modEnvelopes[(size_t) e];
            const juce::String p = "modenv" + juce::String (e + 1);
            r.attack = raw (p + "-attack");
            r.decay = raw (p + "-decay");
            r.sustain = raw (p + "-sustain");
            r.release = raw (p + "-release");
            envelope (r.envelope, p);
        }
        c.unison = { raw ("unison-voices"), raw ("unison-detune"), raw ("unison-width") };
        for (int o = 0; o < 3; ++o)
        {
            auto& r = c.oscillators[(size_t) o];
            const juce::String p = "osc" + juce::String (o + 1);
            r.wave = &selectedWaves[(size_t) o];
            for (auto [field, suffix] : std::initializer_list<std::pair<ParameterPointer*, const char*>> {
                     { &r.level, "-level" },           { &r.on, "-on" },
                     { &r.pitch, "-pitch" },           { &r.position, "-position" },
                     { &r.jitter, "-jitter" },         { &r.unison, "-unison" },
                     { &r.unisonRandom, "-unison-random" }, { &r.spread, "-spread" },
                     { &r.curve, "-curve" },           { &r.vel, "-vel" },
                     { &r.xmodSource, "-xmod-source" }, { &r.xmodDepth, "-xmod-depth" },
                     { &r.morphType, "-morph-type" },  { &r.morphAmount, "-morph-amount" },
                     { &r.morphRate, "-morph-rate" },  { &r.morphWidth, "-morph-width" },
                     { &r.xmodDest, "-xmod-dest" },    { &r.phase, "-phase" },
                     { &r.filterCutoff, "-filter-cutoff" }, { &r.filterMix, "-filter-mix" },
                     { &r.pan, "-pan" },               { &r.pitchEnv, "-pitch-env" },
                     { &r.pitchEnvAttack, "-pitch-env-attack" }, { &r.pitchEnvDecay, "-pitch-env-decay" },
                     { &r.pitchEnvCurve, "-pitch-env-curve" }, { &r.start, "-start" },
                     { &r.width, "-width" },           { &r.polarity, "-polarity" },
                     { &r.split, "-split" },           { &r.fixed, "-fixed" },
                     { &r.ampAttack, "-amp-attack" },  { &r.ampDecay, "-amp-decay" },
                     { &r.ampSustain, "-amp-sustain" }, { &r.ampRelease, "-amp-release" },
                     { &r.keyLow, "-key-low" },        { &r.keyHigh, "-key-high" },
                     { &r.velLow, "-vel-low" },        { &r.velHigh, "-vel-high" } })
                *field = raw (p + suffix);
            envelope (r.ampEnvelope, p + "-amp");
        }
        c.oscillators[1].hardSync = raw ("osc2-hard-sync");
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

void runSynth (benchmark::State& state, bool heavy)
{
    const int notes = static_cast<int> (state.range (0));
    SynthRig rig (heavy);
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

void initSound (benchmark::State& state) { runSynth (state, false); }
void heavySound (benchmark::State& state) { runSynth (state, true); }

BENCHMARK (initSound)->Arg (1)->Arg (16)->Arg (128)->MinTime (0.2)->Unit (benchmark::kMicrosecond);
BENCHMARK (heavySound)->Arg (1)->Arg (16)->Arg (128)->MinTime (0.2)->Unit (benchmark::kMicrosecond);
} // namespace
