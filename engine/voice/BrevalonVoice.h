#pragma once

// One playing note: three wavetable oscillators with unison, the sub oscillator,
// three noise sources, three filter slots, 18 node envelopes, the per-voice
// modulation sources and six per-note effect lines, all reading their
// parameters per sample through the processor's render context. The block
// render routes the sources through the filters and onto the voice buses by
// the compiled patch graph (without a graph in the context every source goes
// straight to the series lane). Every voice is allocated once with all of its
// state inside it; nothing is allocated while notes play.

#include "engine/modulation/NodeEnvelope.h"
#include "engine/voice/NoiseSource.h"
#include "engine/voice/NoteFx.h"
#include "engine/voice/OscillatorState.h"
#include "engine/voice/VoiceFilter.h"
#include "engine/voice/VoiceIdleChains.h"
#include "engine/voice/VoiceRenderContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

namespace brevalon
{
struct WaveTable;
struct VoiceBlockOutput;

// The one sound of the synthesiser: plays every note on every channel.
class BrevalonSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

class BrevalonVoice : public juce::SynthesiserVoice
{
public:
    // Envelope indices.
    static constexpr int firstFilterEnvelope = 8;
    static constexpr int firstNoiseEnvelope = 11;
    static constexpr int firstOscillatorEnvelope = 14;
    static constexpr int subEnvelope = 17;

    // Skip flags of planEnvelopes: oscillators 0-2, filters 3-5, sub 6.
    static constexpr int skipFilterBase = 3;
    static constexpr int skipSub = 6;

    // The oscillator phases a repeated note hands over to its new voice.
    struct PhaseHandOver
    {
        std::array<std::array<double, unisonSlotCount>, 3> phases {};
        float subPhase = 0.0f;
        bool pending = false;
    };

    explicit BrevalonVoice (VoiceRenderContext* context);
    ~BrevalonVoice() override;

    // A voice's memory has its pages brought in at once before the constructor
    // writes it (a synthesiser makes hundreds of voices in one go). A maker of
    // many voices may instead take the memory of each from allocate(), bring
    // the pages of all in together, and make each voice there with a
    // placement new; delete frees either.
    static void* operator new (std::size_t bytes);
    static void* operator new (std::size_t bytes, void* place) noexcept { return ::operator new (bytes, place); }
    static void operator delete (void* voice) noexcept;
    static void* allocate() { return ::operator new (sizeof (BrevalonVoice)); }

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    // Controllers reach the voice only through the modulation sources.
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // renderNextBlock in parts, so that the synthesiser can render several
    // voices side by side. beginRender takes the block's set-up (false: the
    // voice renders nothing in this block, and nothing else is called); the
    // voice then works in the render context's working memory for group
    // member groupMember. Then either renderPerSample or, when
    // stagedRenderApplies, renderStagedGroup with its group; then endRender.
    bool beginRender (int numSamples, int groupMember = 0) noexcept;
    void renderPerSample (VoiceBlockOutput& output, int startSample, int numSamples) noexcept;
    void endRender() noexcept;
    bool stagedRenderApplies() const noexcept;
    // The staged render of count (1 to 4) voices that began their render as
    // members 0 to count - 1, run by run: each voice's stages up to its
    // filters, the filter slots of all (plain cascades of the same shape side
    // by side), then each voice's output stage, in member order. Each voice
    // comes out as if it had rendered alone, and their sums on the outputs in
    // member order.
    static void renderStagedGroup (BrevalonVoice* const* voices, int count, VoiceBlockOutput& output, int startSample,
                                   int numSamples) noexcept;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // True while an enabled source's amplitude envelope runs.
    bool isAnySourceSounding() const noexcept;
    // True when a stop without tail-off must leave the note sounding (legato
    // hand-over, or retrigger off while the note still sounds).
    bool holdsThroughStop() const noexcept;
    bool hasFilterTail() const noexcept;
    // True when the line of a slot in the context's per-note effect list still
    // rings (NoteFxLine::ringOut above 1e-5).
    bool hasEffectTail() const noexcept;
    // Returns every borrowed pool block.
    void releaseBorrowedBuffers() noexcept;

    //==== Per-note effect lines ===============================================
    // Gives the line of effect slot `line` (0..5) a two-channel ring of
    // samplesPerChannel floats each (channel 0 first); null or 0 removes it.
    // Not for the audio thread while the voice renders.
    void setNoteFxRing (int line, float* ring, int samplesPerChannel) noexcept;
    // The processor's layout: storage holds 4 x samplesPerChannel floats for this
    // voice; line 1 rings at storage, line 2 at storage + 2 x samplesPerChannel,
    // lines 3 to 6 get none. Resets all six lines.
    void assignNoteFxRings (float* storage, int samplesPerChannel) noexcept;
    // Clears all six lines (their rings stay).
    void resetNoteFxLines() noexcept;
    // Per block (the render's set-up): the lines and settings of the context's
    // per-note effect list.
    void configureNoteFx() noexcept;
    // Parameter k of the type of list position i, with this voice's block
    // modulation, 0..1.
    float noteFxParameter (int position, int k) noexcept;
    const NoteFxLine& noteFxLine (int line) const noexcept { return noteFxLines[(size_t) line]; }
    const NoteFxSettings& noteFxSettingsAt (int position) const noexcept { return noteFxSettings[(size_t) position]; }
    int noteFxLineType (int line) const noexcept { return noteFxLineTypes[(size_t) line]; }

    //==== Filters =============================================================
    // One sample of filter slot f (0..2), in place.
    void processFilter (int f, float& left, float& right) noexcept;

    // A filter slot whose samples only run their audio (see prepareSteadyFilter):
    // what processFilter would work out afresh every sample.
    struct SteadyFilter
    {
        int model = 0;
        int stages = 1;
        bool peakPair = false;
        bool shapedStages = false;
        float loss = 1.0f;
        float normaliser = 1.0f;
    };
    // True (and steady filled) when the next sample of processFilter for slot f
    // would change nothing but the audio path, the coefficient countdown and the
    // tail; it then stays so for the rest of the block.
    bool prepareSteadyFilter (int f, SteadyFilter& steady) noexcept;
    void refreshSteadyFilter (int f, SteadyFilter& steady) noexcept;
    // processFilter for a steady slot.
    void processSteadyFilter (int f, SteadyFilter& steady, float& left, float& right) noexcept;
    // processSteadyFilter and the distribution of samples from .. to - 1 of the
    // run, none of whose inputs is silent (runFilterSlot's loop), a stage at a
    // time over the samples.
    void processSteadyFilterRun (int f, SteadyFilter& steady, int start, int from, int to) noexcept;
    // True when every saturator of a steady slot passes its input through.
    bool steadyFilterShapersPass (int f, const SteadyFilter& steady) const noexcept;
    // Samples from .. n - 1 of a run of a steady slot that is on and whose
    // saturators pass, with their distribution (runFilterSlot's loop).
    void runPlainFilter (int f, int start, int from, int n, SteadyFilter& steady) noexcept;
    template <int Stages, int Mode>
    void runPlainFilterWith (int f, int start, int from, int n, SteadyFilter& steady) noexcept;
    // runPlainFilterWith for a run whose every input sounds, without the peak
    // pair, with constant sends: false (nothing done) for any other run.
    template <int Stages, int Mode>
    bool runPlainCascade (int f, int start, int from, int n, SteadyFilter& steady) noexcept;
    // The plain cascade's loop from sample i: the first sample from i on at
    // which a coefficient renewal or a ramp step comes (n when none does within
    // the run); the countdown, the resonator ramps and the sweep take their
    // steps for the samples before it.
    int plainCascadeQuiet (int f, int start, int i, int n, int model, int stages) noexcept;
    // The steps of such a sample that come before its cascade; true when the
    // main coefficients moved. (After the cascade the sweep advances.)
    bool plainCascadeRenewal (int f, int start, int i, int stages, SteadyFilter& steady) noexcept;
    // True (steady, stages and mode filled) when runFilterSlot would run slot
    // f over the whole run as one plain cascade without loss or normaliser.
    bool groupedCascadeFits (int f, int start, int n, SteadyFilter& steady, int& stages, int& mode) noexcept;
    // runPlainCascade for count (2 to 4) voices whose slot f fits, with the
    // stage count and mode of the template, side by side (where the processor
    // has AVX2; else one after another).
    template <int Stages, int Mode>
    static void runGroupedPlainCascade (BrevalonVoice* const* voices, int count, int f, int start, int n,
                                        SteadyFilter* steady) noexcept;
    template <int Stages, int Mode, bool Fused>
    static void runGroupedPlainCascadeWide (BrevalonVoice* const* voices, int count, int f, int start, int n,
                                            SteadyFilter* steady) noexcept;
    // The same for a stage count (1 to 4) and mode (0 to 2) given at run time.
    static void runGroupedPlainCascade (BrevalonVoice* const* voices, int count, int f, int start, int n,
                                        SteadyFilter* steady, int stages, int mode) noexcept;
    static void runGroupFilterSlots (BrevalonVoice* const* voices, int count, int start, int n) noexcept;
    // distributeFilter of samples from .. n - 1 whose outputs are in the
    // working memory, for a slot with constant sends.
    void distributeFilterRun (int f, int from, int n) noexcept;
    const VoiceFilterSlot& filterSlot (int f) const noexcept { return filterSlots[(size_t) f]; }

    //==== Display =============================================================
    // For every destination below 1367 named by an entry of the three route
    // lists, values[d] = the sum of this voice's three route sums of d.
    void collectModulation (float* values) const noexcept;

    //==== Modulation ==========================================================
    // Total modulation of a destination for this voice; column is the sample
    // position in the host block, or -1 for the block value.
    float destinationModulation (int destination, int column) const noexcept
    {
        // A destination without any route costs one byte test.
        if (ctx != nullptr && ctx->destinationRouted != nullptr && static_cast<unsigned> (destination) < static_cast<unsigned> (voiceDestinationCount)
            && ctx->destinationRouted[destination] == 0)
            return 0.0f;
        return routedModulation (destination, column);
    }
    void rebuildRouteFlags() noexcept;
    float routeSumTrackers (int destination) const noexcept;
    float routeSumRandoms (int destination) const noexcept;
    float routeSumEnvelopes (int destination) const noexcept;
    // clamp (cached parameter value + modulation, 0, 1).
    float modulatedParameter (int destination, ParameterPointer parameter, float fallback, int column) noexcept
    {
        const float v = cachedParameter (destination, parameter, fallback) + destinationModulation (destination, column);
        return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    }
    // 1 - c + c x velocity, c the modulated parameter (default 1).
    float velocityScaled (int destination, ParameterPointer parameter) noexcept;
    void updateTrackers() noexcept;
    void updateZones() noexcept;
    void stepRandoms() noexcept;
    // A parameter value through the shared cache (direct outside a render).
    float cachedParameter (int destination, ParameterPointer parameter, float fallback) noexcept
    {
        if (cacheEnabled && static_cast<unsigned> (destination) < static_cast<unsigned> (voiceDestinationCount)
            && ctx->parameterCache != nullptr)
        {
            const auto& cache = *ctx->parameterCache;
            const auto d = static_cast<size_t> (destination);
            if (cache.stamp[d] == cacheStamp && cache.pointer[d] == parameter)
                return cache.value[d];
            return cacheMiss (destination, parameter, fallback);
        }
        return rawValue (parameter, fallback);
    }

    //==== Oscillators =========================================================
    void setupOscillators (float frequency, float sampleRate, float pitchOffset, bool noteStart, bool fresh) noexcept;
    void setupUnison (int oscillator, int previousCopies, int previousStackCopies, float frequency, float sampleRate) noexcept;
    float unisonDetuneCents() noexcept;
    // The largest oversampling a morph may use ("morph-quality", "oversampling").
    int oscillatorOversamplingLimit() noexcept;
    // The factor of the general "oversampling" choice (1, 2 or 4).
    int generalOversampling() noexcept
    {
        return ctx->voice.oversampling != nullptr ? kernels::oversamplingFactor (rawValue (ctx->voice.oversampling, 0.0f)) : 1;
    }
    void updateOscillatorPitch() noexcept;
    // The pitch factor of each oscillator at the current sample (updateOscillatorPitch
    // applies them to the slot increments).
    void oscillatorPitchFactors (std::array<float, 3>& factors) noexcept;
    void applyPitchFactor (int oscillator, float factor) noexcept;
    float pitchEnvelopeOctaves (int oscillator) noexcept;
    float glideRatio() noexcept;
    float renderSlotOversampled (int oscillator, int slot, float framePosition, int morphType, float amount, int factor,
                                 float modulatorIncrement, float width) noexcept;
    float renderSlot (int oscillator, int slot, float framePosition, int morphType, float amount, float modulatorIncrement,
                      float width) noexcept;
    // renderSlotOversampled for a morph amount that is not above 0 (no warp, no
    // shaping, factor 1): the table read with its crossfade, without the morph
    // dispatch.
    float renderPlainSlot (int oscillator, int slot, float framePosition, float width) noexcept;

    //==== Sub and noise =======================================================
    float subPitchBend() noexcept;
    float noiseSample (int source, int channel) noexcept;

    //==== Envelopes ===========================================================
    void buildEnvelopes() noexcept;
    // An envelope's attack, decay, sustain and release parameters with their defaults.
    struct EnvelopeStages
    {
        std::array<ParameterPointer, 4> parameters;
        std::array<float, 4> fallbacks;
    };
    void buildEnvelope (int index, const EnvelopeParameterRefs& record, const EnvelopeStages& stages, int note, bool oneShot,
                        const NodeLinkOffsets& links) noexcept;
    // What an envelope's last build was made of (raw parameter bits where they
    // are read raw), so that an unchanged envelope is not built again.
    struct EnvelopeInputs
    {
        std::array<float, 4> stages {};
        std::array<float, 3> curves {};
        std::array<uint32_t, 9> record {};
        int note = 0;
        bool oneShot = false;
        double bpm = 0.0;
        double rate = 0.0; // the envelope's sample rate, which its phase step takes
        bool valid = false;

        // The part every voice of a render shares (all but the note, the
        // one-shot choice and the rate), as bit patterns.
        std::array<uint32_t, 18> sharedBits() const noexcept
        {
            std::array<uint32_t, 18> bits {};
            for (size_t k = 0; k < stages.size(); ++k)
                bits[k] = std::bit_cast<uint32_t> (stages[k]);
            for (size_t k = 0; k < curves.size(); ++k)
                bits[4 + k] = std::bit_cast<uint32_t> (curves[k]);
            for (size_t k = 0; k < record.size(); ++k)
                bits[7 + k] = record[k];
            const auto b = std::bit_cast<uint64_t> (bpm);
            bits[16] = static_cast<uint32_t> (b);
            bits[17] = static_cast<uint32_t> (b >> 32);
            return bits;
        }

        bool sameAs (const EnvelopeInputs& other) const noexcept
        {
            const auto same = [] (float x, float y) { return std::bit_cast<uint32_t> (x) == std::bit_cast<uint32_t> (y); };
            for (size_t k = 0; k < stages.size(); ++k)
                if (! same (stages[k], other.stages[k]))
                    return false;
            for (size_t k = 0; k < curves.size(); ++k)
                if (! same (curves[k], other.curves[k]))
                    return false;
            return record == other.record && note == other.note && oneShot == other.oneShot
                   && std::bit_cast<uint64_t> (bpm) == std::bit_cast<uint64_t> (other.bpm)
                   && std::bit_cast<uint64_t> (rate) == std::bit_cast<uint64_t> (other.rate);
        }
    };
    void planEnvelopes (int numSamples) noexcept;
    const BrevalonVoice* sharedEnvelopeInputs (int index) const noexcept;
    bool envelopeInputsShareable (int index) const noexcept;
    bool routesLeaveEnvelopeInputs (int index) const noexcept;

    //==== Written by the synthesiser ==========================================
    bool legatoHandOver = false;
    bool glideRequested = false;
    float targetFrequency = 0.0f; // Hz; for mono glide the previous voice's frequency before startNote
    PhaseHandOver phaseHandOver;
    int fadeCountdown = 0;
    float fadeGain = 1.0f;
    float fadeStep = 0.0f;

    //==== Read access (synthesiser, displays, tests) ===========================
    bool isReleased() const noexcept { return released; }
    bool isGlideActive() const noexcept { return glideActive; }
    int playedNote() const noexcept { return noteNumber; }
    int soundingNote() const noexcept { return noteNumber + transposition; }
    float curvedVelocity() const noexcept { return velocity; }
    float releaseVelocityValue() const noexcept { return releaseVelocity; }
    float glideStartFrequency() const noexcept { return glideStart; }
    float voiceRandomValue() const noexcept { return voiceRandom; }
    float trackerValue (int tracker) const noexcept { return trackerValues[(size_t) tracker]; }
    float zoneGate (int sourceSlot) const noexcept { return zoneGates[(size_t) sourceSlot]; }
    float sampleHoldValue (int generator) const noexcept { return sampleHoldHeld[(size_t) generator]; }
    int32_t noteCount() const noexcept { return noteCounter; }
    // The per-note seed W the effect lines derive their generator seeds from.
    uint32_t noteSeedValue() const noexcept { return noteSeed; }
    float pitchWheelValue() const noexcept { return pitchWheel; }
    const NodeEnvelope& envelope (int index) const noexcept { return envelopes[(size_t) index]; }
    float oscillatorEnvelopeOutput (int oscillator) const noexcept { return oscillatorEnvelopeOutputs[(size_t) oscillator]; }
    bool envelopeSkipped (int flag) const noexcept { return skipFlags[(size_t) flag]; }
    const OscillatorState& oscillatorState (int oscillator) const noexcept { return oscillators[(size_t) oscillator]; }
    const SubState& subState() const noexcept { return sub; }
    uint8_t routeKind (int destination) const noexcept { return routeKinds[(size_t) destination]; }
    double currentSampleRate() const noexcept { return sampleRate; }
    const VoiceRenderContext* renderContext() const noexcept { return ctx; }
    // Seeds the voice's own generators (unison jitter, sub drift, the Noise
    // morph; the noise sources' white noise), for reproducible offline renders.
    void seedRandomGenerators (int64_t seed) noexcept;

private:
    using SampleAccumulators = VoiceSampleAccumulators;

    // The block's patch graph, reduced to what the per-sample routing needs.
    struct RoutePlan
    {
        static constexpr uint8_t toSeries = 1, toMasterFilter = 2, toOutput = 4;
        // Filter targets of a filter's outputs: 0..2 filters, then these.
        static constexpr int laneATarget = 3, laneBTarget = 4, masterTarget = 5, outputTarget = 6, seriesTarget = 7;
        // The sum of the working memory a route to a target past the filters adds to.
        static std::array<float, 2> VoiceSampleAccumulators::*busSum (int target) noexcept
        {
            switch (target)
            {
                case laneATarget: return &VoiceSampleAccumulators::laneA;
                case laneBTarget: return &VoiceSampleAccumulators::laneB;
                case masterTarget: return &VoiceSampleAccumulators::masterFilter;
                case outputTarget: return &VoiceSampleAccumulators::direct;
                default: return &VoiceSampleAccumulators::series;
            }
        }

        struct Feedback
        {
            int8_t from = 0;
            int8_t to = 0;
            float amount = 0.0f;
        };
        struct Return
        {
            int8_t buffer = 0; // 0 the shared return, 1 lane A, 2 lane B
            int8_t to = 0;
            float gain = 1.0f;
        };

        std::array<std::array<uint8_t, 3>, voiceSourceSlotCount> sourceToFilter {}; // route counts
        std::array<uint8_t, voiceSourceSlotCount> sourceDirect {};                    // toSeries | toMasterFilter | toOutput
        std::array<std::array<uint8_t, 8>, 3> filterTargets {};                      // route counts
        std::array<Feedback, 96> feedback {};
        int feedbackCount = 0;
        std::array<Return, 96> returns {};
        int returnCount = 0;
        std::array<int8_t, 3> filterOrder { 0, 1, 2 };
        int filterOrderCount = 3;
        bool fromGraph = false; // false: no graph, every source goes straight to the series lane in full
    };

    // A parameter the render reads every sample. When nothing modulates its
    // destination in this block, its value is taken once (through the parameter
    // cache, as the first per-sample read would take it) at the block start,
    // which saves the per-sample cache and route lookups.
    struct BlockParameter
    {
        float value = 0.0f;
        ParameterPointer pointer = nullptr;
        float fallback = 0.0f;
        int16_t destination = 0;
        bool perSample = true;
    };
    void prepareParameter (BlockParameter& parameter, int destination, ParameterPointer pointer, float fallback) noexcept;
    float read (const BlockParameter& p) noexcept
    {
        return p.perSample ? modulatedParameter (p.destination, p.pointer, p.fallback, currentSample) : p.value;
    }
    // Every block: the per-sample parameters and the switches and choices of the
    // sources (taken once per block).
    void prepareBlockParameters() noexcept;
    void copyBlockParameters (const BrevalonVoice& from) noexcept;

    struct OscillatorBlock
    {
        BlockParameter vel, level, position, morphAmount, morphRate, morphWidth, xmodDepth, filterMix, filterCutoff, pan;
        bool on = true;
        bool inverted = false;
        bool amplitudeCross = false;
        float split = 0.0f;
        int oversamplingLimit = 2;
        float morphRateValue = -1.0f; // the rate the modulator increment was computed for
        float modulatorIncrement = 0.0f;
    };
    struct SourceBlock
    {
        std::array<BlockParameter, 3> filterRoute;
        BlockParameter sendA, sendB;
    };
    struct NoiseBlock
    {
        BlockParameter rate, vel, level, width, freq;
        bool on = true;
        bool oneShot = false;
        bool synced = false;
    };
    struct FilterBlock
    {
        BlockParameter amount, sendA, sendB;
    };

    // A source's routing when none of its route amounts and sends moves within
    // the block: the values routeSource would read every sample.
    struct SourceRouting
    {
        bool constant = false;
        std::array<float, 3> amounts {};
        float share = 0.0f; // the direct share, when the source routes directly
        float sendA = 0.0f;
        float sendB = 0.0f;
    };
    // The same for a filter's distribution (its sends), and its routes in the
    // order they are added (RoutePlan target numbers, repeated as often as a
    // route is there).
    struct FilterRouting
    {
        bool constant = false;
        float sendA = 0.0f;
        float sendB = 0.0f;
        std::array<uint8_t, 32> targets {};
        int targetCount = 0;
    };
    void prepareRouting() noexcept;

    // Parameter reads; a value that is not finite reads as the fallback.
    static float rawValue (ParameterPointer parameter, float fallback) noexcept
    {
        if (parameter == nullptr)
            return fallback;
        const float v = parameter->load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : fallback;
    }
    static bool switchOn (ParameterPointer parameter, bool fallback) noexcept
    {
        return parameter == nullptr ? fallback : rawValue (parameter, 0.0f) > 0.5f;
    }
    float cacheMiss (int destination, ParameterPointer parameter, float fallback) noexcept;
    float routedModulation (int destination, int column) const noexcept;
    bool destinationHasRoutes (int destination) const noexcept;
    float globalBlockValue (int destination) const noexcept;
    float globalValueAt (int destination, int column) const noexcept;
    float transferEnvelopeRoute (float v, const EnvelopeRoute& route) const noexcept;
    float transferRoute (float v, bool bipolar, bool neutral, float minimum, float maximum, float curve) const noexcept;
    int transpositionSemitones() noexcept;
    float noteFrequency() noexcept;

    // Note start pieces.
    void resetForFreshStart() noexcept;
    void seedNote() noexcept;

    // Block render pieces.
    bool beginBlock (int numSamples) noexcept;
    void renderSample (SampleAccumulators& acc) noexcept;
    static void addDirectShare (uint8_t direct, float l, float r, SampleAccumulators& acc) noexcept;
    // Steps 17-22 of one sample: the series lane, the per-note effects, the
    // stereo stage, the fade and the writes to the buses and the output.
    void finishSample (SampleAccumulators& acc, int index, VoiceBlockOutput& output) noexcept;
    // Step 22 of one sample.
    static void writeOutput (VoiceBlockOutput& output, int index, float left, float right, float gain) noexcept;

    // The staged render (VoiceStagedRender.cpp): the per-sample order run stage by
    // stage over runs of samples; for voices without per-voice routes that move
    // within a sample.
    void renderStaged (VoiceBlockOutput& output, int startSample, int numSamples) noexcept;
    // The stages of a run up to the filter slots (with the filters' inputs
    // ready, or the filters done when they run sample by sample), and the
    // stages after them.
    // (In two parts around the output stages, whose tone routes a group may
    // run side by side.)
    void stageRunFrontToOutputStages (int start, int n) noexcept;
    void stageRunFrontAfterOutputStages (int start, int n) noexcept;
    void stageRunBack (int start, int n, VoiceBlockOutput& output) noexcept;
    // An oscillator's output stage that is its tone filter and pan, routed
    // sample by sample into the one filter it feeds (no direct share, no
    // sends): what the loop needs.
    struct ToneRoute
    {
        int k = -1; // the oscillator; -1: none
        int filter = 0;
        float coefficient = 0.0f, mix = 0.0f;
        std::array<float, 2> pan {}, state {};
        float scale = 1.0f, leftGain = 1.0f, rightGain = 1.0f, amount = 0.0f;
        bool alone = false; // the filter input's one feeder: it takes the bus gain in the loop
    };
    void runToneRoute (const ToneRoute& route, int n) noexcept;
    // The tone routes the voices of a group left waiting (each voice's own
    // route k alone, or those of several voices side by side).
    static void runGroupToneRoutes (BrevalonVoice* const* voices, int count, int n) noexcept;
    static void runGroupedToneRoutes (BrevalonVoice* const* voices, int count, int k, int n) noexcept;
    // The idle chains of a group's voices for a run, side by side.
    static void runGroupIdleChains (BrevalonVoice* const* voices, int count, int n) noexcept;
    static void stepIdleChainsSideBySide (const IdleChains* chains, int count, int n) noexcept;
    void stageFilterInputs (int start, int n) noexcept;
    void stageSources (int start, int n) noexcept;
    void stagePitch (int start, int n) noexcept;
    void stageOscillators (int start, int n) noexcept;
    bool renderOscillatorRun (int oscillator, int start, int n) noexcept;
    void stageOutputStages (int start, int n) noexcept;
    void stageOscillatorRouting (int start, int n) noexcept;
    void stageSub (int start, int n) noexcept;
    void stageNoise (int start, int n) noexcept;
    void stageFilterEnvelopes (int start, int n) noexcept;
    void stageFinish (int start, int n, VoiceBlockOutput& output) noexcept;
    void runFilterSlot (int f, int start, int n) noexcept;
    void finishBlock() noexcept;
    void routeSource (int sourceSlot, float left, float right, SampleAccumulators& acc) noexcept;
    void routeSourceConstant (int sourceSlot, const SourceRouting& routing, float left, float right,
                              SampleAccumulators& acc) noexcept;
    // routeSourceConstant for samples 0 .. n - 1 of a run whose every sample
    // the source sounds at, with the pairs (left[i] x scale, right[i] x scale).
    void routeSourceRun (int sourceSlot, const SourceRouting& routing, const float* left, const float* right, float scale,
                         int n) noexcept;
    void planRoutes() noexcept;
    void runFilters (SampleAccumulators& acc) noexcept;
    // Steps 14-15 of runFilters: the bus gain, feedback and returns on the filter inputs.
    void applyFilterInputs (SampleAccumulators& acc) noexcept;
    void distributeFilter (int f, float left, float right, SampleAccumulators& acc) noexcept;
    void runNoteFx (float& left, float& right) noexcept;
    void runStereoStage (float& left, float& right) noexcept;
    void updateFilterCoefficients (int f, int model, int stages, float drive, float amount, bool changed) noexcept;
    void readFilterChoices() noexcept;
    void renderOscillator (int oscillator, float glide, const std::array<float, 3>& crossSources) noexcept;
    // The output stage of an oscillator; its split stage is tuned to the increment
    // of the oscillator's first slot.
    void runOutputStage (int oscillator, float firstIncrement) noexcept;
    // The cached gains and coefficients of the ring, the tone filter and the pan
    // (recomputed when their setting moved).
    void updateRingGains (float ring) noexcept;
    void updateToneCoefficient (OscillatorState& o, float cutoff) noexcept;
    void updatePanGains (OscillatorState& o, float pan) noexcept;
    void runSplitStage (OscillatorState& state, float split, float increment, float& left, float& right) noexcept;
    float firstSlotIncrement (int oscillator) const noexcept
    {
        const auto& o = oscillators[(size_t) oscillator];
        return o.activeCount > 0 ? o.slots[o.activeSlots[0]].increment : 0.0f;
    }
    void applyHardSync (float glide) noexcept;
    void renderSub (float increment, SampleAccumulators& acc) noexcept;
    void advanceSubPhases (float increment) noexcept;
    void renderNoise (int source, SampleAccumulators& acc) noexcept;
    // Steps 1-3 of a noise source's sample: its bursts and burst timer.
    void advanceNoiseTimer (int source) noexcept;
    // Sources that are off for the whole block and that nothing else reads
    // within it: their running state (oscillator phases, noise burst timers)
    // advances here for the whole block, by the same steps the per-sample render
    // would take, and the per-sample loop skips them.
    void planIdleSources (int numSamples) noexcept;
    float readTable (const WaveTable& table, float framePosition, float phase, float increment) const noexcept;
    static void chooseMipLevel (float increment, int& level, float& blend) noexcept;
    // The frame a slot reads this sample (starting a crossfade on a jump) and its mip level.
    static float prepareSlotRead (UnisonSlot& slot, const WaveTable& table, float framePosition) noexcept;
    static float readTableLevel (const WaveTable& table, float framePosition, float phase, int level, float blend) noexcept;
    const WaveTable* tableFor (int wave) const noexcept;
    void stepEnvelope (int index) noexcept;
    void storeEnvelopeOutput (int index) noexcept;
    int stageDestination (int envelopeIndex, int stage) const noexcept;

    // Context.
    double sampleRate = 44100.0;
    VoiceRenderContext* ctx = nullptr;
    VoiceBlockScratch* runScratch = nullptr; // the working memory of this render (set by beginRender)
    bool filtersRanPerSample = false;        // this run's filters ran sample by sample (feedback) in stageFilterInputs

    // Coefficients of the sample rate (set with it).
    void updateRateCoefficients() noexcept;
    float peakDecay = 0.9999f;
    float smoothingStep = 1.0f;
    float splitFollowerStep = 1.0f;
    float frameCrossfadeStep = 1.0f; // per-sample fade of a frame jump (2.5 ms)

    // Block coefficients.
    float blockPitch = 0.0f;    // global block value of "pitch"
    float subIncrement = 0.0f;  // the sub's increment of the current sample
    float ringValue = 0.0f;     // "ring-level" the two ring gains were made for
    float ringCos = 1.0f;
    float ringSin = 0.0f;

    // Note state.
    int noteNumber = 60;
    float velocity = 0.8f;
    float releaseVelocity = 0.5f;
    float glideStart = 0.0f;
    double secondsSinceStart = 0.0;
    float voiceRandom = 0.0f;
    std::array<float, 4> trackerValues {};
    int32_t noteCounter = 0;
    uint32_t noteSeed = 0;
    int currentSample = -1;
    float pitchWheel = 0.0f;
    int transposition = 0;
    float currentFrequency = 440.0f;

    // Random generators.
    juce::Random random;      // unison jitter, sub drift, the Noise morph
    juce::Random noiseRandom; // white noise of the noise sources
    uint32_t sampleHoldState = 0x9E3779B9u;
    std::array<float, voiceSampleHoldCount> sampleHoldHeld {};
    std::array<float, voiceSampleHoldCount> sampleHoldTarget {};
    std::array<float, voiceSampleHoldCount> sampleHoldCountdown {};

    // Flags.
    bool released = false;
    bool glideActive = false;
    bool cacheEnabled = false;
    std::array<bool, 7> skipFlags {};
    std::array<bool, 3> noiseEnvelopeSkipped {}; // noise sources that are off: envelope advanced per block
    // Mod envelopes that run: marked in use by the processor, or read by an
    // envelope route of this voice as its source or via.
    std::array<bool, 8> modEnvelopeRuns {};
    bool perSamplePitch = false;

    // Envelopes and their outputs.
    std::array<NodeEnvelope, voiceEnvelopeCount> envelopes {};
    std::array<float, 3> filterEnvelopeOutputs {};
    std::array<float, 3> oscillatorEnvelopeOutputs { 1.0f, 1.0f, 1.0f };
    float subEnvelopeOutput = 1.0f;
    std::array<EnvelopeInputs, voiceEnvelopeCount> envelopeInputs {};
    // The shared revision (ParameterCache::envelopeRevision) each last build's
    // inputs belong to; 0: none.
    std::array<uint64_t, voiceEnvelopeCount> envelopeInputRevisions {};
    bool ownsEnvelopeSetup = false; // this voice takes the shared envelope inputs of its render
    std::array<float, 16> linkLevelOffsets {};
    std::array<float, 16> linkCurveOffsets {};

    // Sources.
    std::array<OscillatorState, 3> oscillators {};
    SubState sub;
    std::array<bool, maxStackCopies> wrapFlags {};
    std::array<float, maxStackCopies> wrapFractions {};
    float declickA = 0.0f;
    float declickC = 0.0f;
    std::array<NoiseSourceState, 3> noises {};
    std::array<bool, 3> oscillatorIdleForBlock {}; // advanced by planIdleSources, skipped per sample
    std::array<bool, 3> routedWithOutputStage {}; // this run's routing done inside the output stage
    std::array<bool, 3> filterInputsScaled {};    // this run's filter inputs that took the bus gain there
    // This run's filter inputs that such a route wrote whole, with no pair
    // that compares equal to two zeros (and that nothing adds to later).
    std::array<bool, 3> filterInputsSound {};
    // In a group, the tone routes of sole feeders wait for runGroupToneRoutes.
    bool deferToneRoutes = false;
    std::array<ToneRoute, 3> deferredToneRoutes {};
    // The sources that add nothing to any sum in this block, and whether
    // anything (a source that does, a filter, feedback or a return) adds to a
    // filter's input: an input nothing adds to stays +0 for the block.
    std::array<bool, voiceSourceSlotCount> sourceSilent {};
    std::array<bool, 3> filterFed {};
    void planFilterFeeds() noexcept;
    // True when source slot `slot` is the one thing that adds to filter f's
    // input in this block (once), and the input takes only the bus gain
    // before the filter.
    // True when no filter adds its outputs to filter f's input.
    bool noFilterFeeds (std::size_t f) const noexcept
    {
        for (std::size_t g = 0; g < routes.filterTargets.size(); ++g)
            if (routes.filterTargets[g][f] != 0)
                return false;
        return true;
    }
    bool onlyFeeder (std::size_t slot, std::size_t f) const noexcept
    {
        if (routes.returnCount > 0 || routes.feedbackCount > 0 || routes.sourceToFilter[slot][f] != 1)
            return false;
        for (std::size_t s = 0; s < routes.sourceToFilter.size(); ++s)
            if (s != slot && routes.sourceToFilter[s][f] != 0 && ! sourceSilent[s])
                return false;
        return true;
    }
    bool subPhasesStepped = false; // this run's silent sub phases stepped by stagePitch
    IdleChains idleChains; // set by planIdleSources; the time and silent sub phases added per run by stagePitch
    std::array<bool, 3> noiseIdleForBlock {};

    // Filters: slots, the block's choices and the last outputs (for feedback).
    std::array<VoiceFilterSlot, 3> filterSlots {};
    std::array<int, 3> filterModelIndices {};
    std::array<int, 3> filterStageCounts { 1, 1, 1 };
    std::array<float, 3> filterKeyOffsets {};
    std::array<bool, 3> filterOn {};
    // Character and drive targets of the block; -1 when a per-voice route moves
    // them within the block (then they are read per sample).
    std::array<float, 3> filterBlockCharacter {};
    std::array<float, 3> filterBlockDrive {};
    // The cutoff, envelope depth, velocity depth and resonance a renewal reads,
    // taken at the block's first renewal (stamp: the render they were taken in,
    // 0 at a block start) and kept for the block when no route reaches them
    // (the shared cache then gives every read of the render's stamp the same
    // value).
    struct FilterRenewalControls
    {
        float cutoff = 0.0f, envelope = 0.0f, velocity = 0.0f, resonance = 0.0f;
        int32_t stamp = 0;
        bool valid = false;
    };
    std::array<FilterRenewalControls, 3> filterRenewalControls {};
    int filterOversampling = 1;
    std::array<std::array<float, 2>, 3> filterLastOutputs {};

    // Per-note effect lines: one per effect slot, settings per list position.
    std::array<NoteFxLine, voiceNoteFxLineCount> noteFxLines {};
    std::array<NoteFxSettings, voiceNoteFxLineCount> noteFxSettings {};
    std::array<int32_t, voiceNoteFxLineCount> noteFxLineTypes {};
    std::array<int32_t, voiceNoteFxLineCount> noteFxSlots {};
    int noteFxCount = 0;

    // Stereo stage: the previous sample's pair before decorrelation.
    std::array<float, 2> previousPair {};

    RoutePlan routes;
    std::array<SourceRouting, voiceSourceSlotCount> sourceRouting {};
    std::array<FilterRouting, 3> filterRouting {};

    // The block's per-sample parameters.
    std::array<OscillatorBlock, 3> oscillatorBlock {};
    std::array<SourceBlock, voiceSourceSlotCount> sourceBlock {};
    std::array<NoiseBlock, 3> noiseBlock {};
    std::array<FilterBlock, 3> filterBlock {};
    BlockParameter ringLevelParameter, stereoWidthParameter, stereoBalanceParameter, stereoDecorrelationParameter,
        portaAmountParameter, subVelParameter;
    bool portaAlwaysOn = false; // "porta-always", per block
    bool sampleHoldsEnabled = false; // any per-voice sample-and-hold generator runs this block

    // Zone gates by source slot (osc1, noise1, osc2, noise2, osc3, noise3, sub).
    std::array<float, voiceSourceSlotCount> zoneGates { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

    // Modulation bookkeeping.
    std::array<uint8_t, voiceDestinationCount> routeKinds {};
    std::array<int16_t, voiceDestinationCount> flaggedDestinations {};
    int flaggedCount = 0;
    int32_t cacheStamp = 0;

    // Activity.
    float blockSourcePeak = 0.0f;
    std::array<float, voiceSourceSlotCount> sourcePeaks {};
    std::array<float, 3> filterPeaks {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevalonVoice)
};
} // namespace brevalon
