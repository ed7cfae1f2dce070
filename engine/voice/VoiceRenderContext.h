#pragma once

// The block of shared data that every voice of one processor reads: the bound
// parameter pointers, the compiled per-voice route lists, the global modulation
// of the block, the shared parameter cache, the buffer pools and the buffers the
// voices add into. The processor owns one, fills its pointers once when it binds
// its parameters and refreshes the per-block fields before the voices render.

#include "engine/modulation/Curves.h"
#include "engine/voice/VoiceBlockScratch.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

namespace brevalon
{
class BrevalonVoice;
class BufferPool;
class GraphRenderBuffer;
struct WaveTable;

// Live value of one bound parameter; null when the parameter does not exist.
using ParameterPointer = const std::atomic<float>*;

inline constexpr int voiceDestinationCount = 1367;
inline constexpr int voiceEnvelopeCount = 18;
inline constexpr int voiceSourceSlotCount = 7; // osc1, noise1, osc2, noise2, osc3, noise3, sub
inline constexpr int voiceSampleHoldCount = 6;
inline constexpr int voiceNoteFxLineCount = 6;

// Voice-wide settings.
struct VoiceSettingsRefs
{
    ParameterPointer retrigger = nullptr;     // "voice-retrigger"
    ParameterPointer portaAmount = nullptr;   // "porta-amount"
    ParameterPointer portaCurve = nullptr;    // "porta-curve"
    ParameterPointer portaAlways = nullptr;   // "porta-always"
    ParameterPointer morphQuality = nullptr;  // "morph-quality"
    ParameterPointer oversampling = nullptr;  // "oversampling"
};

struct SubParameterRefs
{
    ParameterPointer on = nullptr;
    ParameterPointer level = nullptr;
    ParameterPointer octave = nullptr;
    ParameterPointer wave = nullptr;
    ParameterPointer tune = nullptr;
    ParameterPointer keyLow = nullptr;
    ParameterPointer keyHigh = nullptr;
    ParameterPointer velLow = nullptr;
    ParameterPointer velHigh = nullptr;
    ParameterPointer unison = nullptr;
    ParameterPointer spread = nullptr;
    ParameterPointer width = nullptr;
    ParameterPointer start = nullptr;
    ParameterPointer phase = nullptr;
    ParameterPointer drift = nullptr;
    ParameterPointer keytrack = nullptr;
    ParameterPointer ampAttack = nullptr;
    ParameterPointer ampDecay = nullptr;
    ParameterPointer ampSustain = nullptr;
    ParameterPointer ampRelease = nullptr;
    EnvelopeParameterRefs ampEnvelope; // prefix "sub-amp"
};

struct PitchVelocityRefs
{
    ParameterPointer semitones = nullptr;      // "semitones"
    ParameterPointer pitchBendRange = nullptr; // "pitch-bend-range"
    ParameterPointer subVel = nullptr;         // "sub-vel"
    ParameterPointer velFilter = nullptr;      // "vel-filter"
    ParameterPointer velocityCurve = nullptr;  // "velocity-curve"
    ParameterPointer velFloor = nullptr;       // "vel-floor"
    ParameterPointer velFixed = nullptr;       // "vel-fixed"
};

// One voice filter slot (prefix "filter", "filter2", "filter3"; cutoff and
// resonance of filter 1 are "cutoff" and "res"; the last four use "filter1-" ..).
struct FilterParameterRefs
{
    ParameterPointer on = nullptr;
    ParameterPointer cutoff = nullptr;
    ParameterPointer res = nullptr;
    ParameterPointer type = nullptr;
    ParameterPointer slope = nullptr;
    ParameterPointer character = nullptr;
    ParameterPointer amount = nullptr;
    ParameterPointer drive = nullptr;
    ParameterPointer env = nullptr;
    ParameterPointer key = nullptr;
    ParameterPointer attack = nullptr;
    ParameterPointer decay = nullptr;
    ParameterPointer sustain = nullptr;
    ParameterPointer release = nullptr;
    EnvelopeParameterRefs envelope;
    ParameterPointer mix = nullptr;
    ParameterPointer feedback = nullptr;
    ParameterPointer fxSendA = nullptr;
    ParameterPointer fxSendB = nullptr;
};

// One noise source (prefix "noise", "noise2", "noise3").
struct NoiseParameterRefs
{
    ParameterPointer on = nullptr;
    ParameterPointer level = nullptr;
    ParameterPointer vel = nullptr;
    ParameterPointer type = nullptr;
    ParameterPointer width = nullptr;
    ParameterPointer freq = nullptr;
    ParameterPointer ampAttack = nullptr;
    ParameterPointer ampDecay = nullptr;
    ParameterPointer ampSustain = nullptr;
    ParameterPointer ampRelease = nullptr;
    EnvelopeParameterRefs ampEnvelope; // prefix + "-amp"
    ParameterPointer oneshot = nullptr;
    ParameterPointer rate = nullptr;
    ParameterPointer sync = nullptr;
    ParameterPointer keyLow = nullptr;
    ParameterPointer keyHigh = nullptr;
    ParameterPointer velLow = nullptr;
    ParameterPointer velHigh = nullptr;
};

struct StereoParameterRefs
{
    ParameterPointer width = nullptr;         // "voice-stereo-width"
    ParameterPointer balance = nullptr;       // "voice-stereo-balance"
    ParameterPointer decorrelation = nullptr; // "voice-stereo-decorrelation"
};

// One key tracker ("track1" .. "track4") and its drawn shape.
struct TrackerRefs
{
    ParameterPointer source = nullptr;
    ParameterPointer level = nullptr;
    ParameterPointer unipolar = nullptr;
    const CurveNode* nodes = nullptr;                // 64 nodes
    const std::atomic<int32_t>* nodeCount = nullptr; // valid nodes at the front
};

struct ModEnvelopeRefs
{
    ParameterPointer attack = nullptr;
    ParameterPointer decay = nullptr;
    ParameterPointer sustain = nullptr;
    ParameterPointer release = nullptr;
    EnvelopeParameterRefs envelope;
};

struct UnisonParameterRefs
{
    ParameterPointer voices = nullptr; // "unison-voices" (the stack copies)
    ParameterPointer detune = nullptr; // "unison-detune"
    ParameterPointer width = nullptr;  // "unison-width"
};

// One wavetable oscillator (prefix "osc1" .. "osc3").
struct OscillatorParameterRefs
{
    const std::atomic<int32_t>* wave = nullptr; // the processor's selected wave slot 0..72
    ParameterPointer level = nullptr;
    ParameterPointer on = nullptr;
    ParameterPointer pitch = nullptr;
    ParameterPointer position = nullptr;
    ParameterPointer jitter = nullptr;
    ParameterPointer unison = nullptr;
    ParameterPointer unisonRandom = nullptr;
    ParameterPointer spread = nullptr;
    ParameterPointer curve = nullptr;
    ParameterPointer vel = nullptr;
    ParameterPointer xmodSource = nullptr;
    ParameterPointer xmodDepth = nullptr;
    ParameterPointer morphType = nullptr;
    ParameterPointer morphAmount = nullptr;
    ParameterPointer morphRate = nullptr;
    ParameterPointer morphWidth = nullptr;
    ParameterPointer xmodDest = nullptr;
    ParameterPointer phase = nullptr;
    ParameterPointer filterCutoff = nullptr;
    ParameterPointer filterMix = nullptr;
    ParameterPointer pan = nullptr;
    ParameterPointer pitchEnv = nullptr;
    ParameterPointer pitchEnvAttack = nullptr;
    ParameterPointer pitchEnvDecay = nullptr;
    ParameterPointer pitchEnvCurve = nullptr;
    ParameterPointer start = nullptr;
    ParameterPointer width = nullptr;
    ParameterPointer hardSync = nullptr; // "osc2-hard-sync"; null for oscillators 1 and 3
    ParameterPointer polarity = nullptr;
    ParameterPointer split = nullptr;
    ParameterPointer fixed = nullptr;
    ParameterPointer ampAttack = nullptr;
    ParameterPointer ampDecay = nullptr;
    ParameterPointer ampSustain = nullptr;
    ParameterPointer ampRelease = nullptr;
    EnvelopeParameterRefs ampEnvelope; // prefix + "-amp"
    ParameterPointer keyLow = nullptr;
    ParameterPointer keyHigh = nullptr;
    ParameterPointer velLow = nullptr;
    ParameterPointer velHigh = nullptr;
};

// Route list A: tracker and note-random routes. source 0-3 the trackers, 4 the
// per-note random value.
struct TrackerRoute
{
    int32_t source = 0;
    int32_t destination = 0;
    float amount = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float curve = 0.5f;
    uint8_t bipolar = 0;
    uint8_t neutral = 1; // the transfer is the identity
};

// Route list B: per-voice sample-and-hold routes; source 0-5 the generator.
struct RandomRoute
{
    int32_t source = 0;
    int32_t destination = 0;
    float amount = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float curve = 0.5f;
    uint8_t bipolar = 0;
    uint8_t neutral = 1;
};

// Route list C: envelope routes; source and via are envelope indices 0-17
// (via -1 for none).
struct EnvelopeRoute
{
    int32_t source = 0;
    int32_t destination = 0;
    float amount = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float curve = 0.5f;
    uint8_t neutral = 1;
    int32_t via = -1;
};

// The global route transfer offsets of the block (each 2 (v - 0.5) of its
// "mod-global-" parameter) and whether all four are 0.
struct GlobalTransferOffsets
{
    float amount = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float curve = 0.0f;
    uint8_t neutral = 1;
};

// Per-sample global modulation: rows are destinations, columns the sample
// positions of the host block.
struct PerSampleModulation
{
    int32_t rows = 0;
    int32_t columns = 0;
    const float* const* values = nullptr; // per row a pointer to its columns
};

// One per-voice sample-and-hold generator's settings for the block.
struct SampleHoldSettings
{
    int32_t enabled = 0;
    float periodSamples = 1.0f;
    float smoothing = 1.0f;
    int32_t steps = 0;
};

// The effect slots that run per note this block, in slot order.
struct NoteFxList
{
    int32_t count = 0;
    std::array<int32_t, voiceNoteFxLineCount> slots {};
    std::array<int32_t, voiceNoteFxLineCount> types {};
};

// Cache of parameter values shared by the voices of one processor. Entries carry
// the stamp of the voice render that wrote them; a render only trusts entries
// with its own stamp, so nothing leaks from one voice (or block) to the next.
struct ParameterCache
{
    std::array<float, voiceDestinationCount> value {};
    std::array<ParameterPointer, voiceDestinationCount> pointer {};
    std::array<int32_t, voiceDestinationCount> stamp {};
    int32_t stampCounter = 0;
    // The stamp every voice of one synthesiser pass takes (0 outside a pass:
    // each render then takes its own). Parameters move only between passes.
    int32_t passStamp = 0;
    // The voice whose block parameters (the switches and per-sample parameters
    // of the sources, which only read parameters and the shared routes) were
    // taken with blockSetupStamp: the other voices of that render copy them.
    const BrevalonVoice* blockSetupOwner = nullptr;
    int32_t blockSetupStamp = 0;
    // The same for the inputs of the envelopes (all but the note and the rate).
    const BrevalonVoice* envelopeSetupOwner = nullptr;
    int32_t envelopeSetupStamp = 0;
    // Per envelope, the shared inputs the owner of envelopeStamp took (as bit
    // patterns) and a revision that moves whenever an owner takes inputs unlike
    // the last: a voice that built from a revision still current, for the same
    // note and rate, would build the same table again.
    static constexpr int envelopeSharedWords = 18;
    std::array<std::array<uint32_t, envelopeSharedWords>, voiceEnvelopeCount> envelopeShared {};
    std::array<uint64_t, voiceEnvelopeCount> envelopeRevision {};
    std::array<int32_t, voiceEnvelopeCount> envelopeStamp {};
    // Per envelope, whether no route reaches its stages or curves (which only
    // the routes decide), as the first voice of envelopeShareableStamp found.
    std::array<int32_t, voiceEnvelopeCount> envelopeShareableStamp {};
    std::array<bool, voiceEnvelopeCount> envelopeShareable {};

    // A new stamp for one voice render, never 0. When the counter comes round
    // again every entry is invalidated so that an old stamp is never reused.
    int32_t nextStamp() noexcept
    {
        auto next = static_cast<uint32_t> (stampCounter) + 1u;
        if (next == 0u || next > static_cast<uint32_t> (std::numeric_limits<int32_t>::max()))
        {
            stamp.fill (0);
            blockSetupStamp = 0;
            envelopeSetupStamp = 0;
            envelopeStamp.fill (0);
            envelopeShareableStamp.fill (0);
            next = 1u;
        }
        stampCounter = static_cast<int32_t> (next);
        return stampCounter;
    }
};

// The buffers the voices add into (prepared and cleared by the processor) and
// the return buffers they read.
struct VoiceBusBuffers
{
    juce::AudioBuffer<float>* masterFilter = nullptr;
    juce::AudioBuffer<float>* directOut = nullptr;
    juce::AudioBuffer<float>* laneA = nullptr;
    juce::AudioBuffer<float>* laneB = nullptr;
    const juce::AudioBuffer<float>* seriesReturn = nullptr; // series lane, master filter and output
    const juce::AudioBuffer<float>* laneAReturn = nullptr;
    const juce::AudioBuffer<float>* laneBReturn = nullptr;
};

struct VoiceRenderContext
{
    // Bound parameters (set once when the processor binds them).
    VoiceSettingsRefs voice;
    SubParameterRefs sub;
    PitchVelocityRefs pitchVelocity;
    std::array<FilterParameterRefs, 3> filters;
    // Source-to-filter routes, [source slot][filter]: "route-osc1-f1" .. "route-sub-f3".
    std::array<std::array<ParameterPointer, 3>, voiceSourceSlotCount> sourceFilterRoutes {};
    std::array<ParameterPointer, voiceSourceSlotCount> fxSendA {}; // "-fx-send-a", source slot order
    std::array<ParameterPointer, voiceSourceSlotCount> fxSendB {};
    ParameterPointer ringLevel = nullptr; // "ring-level"
    std::array<NoiseParameterRefs, 3> noises;
    StereoParameterRefs stereo;
    std::array<TrackerRefs, 4> trackers;
    std::array<ModEnvelopeRefs, 8> modEnvelopes;
    UnisonParameterRefs unison;
    std::array<OscillatorParameterRefs, 3> oscillators;

    // The user's extra nodes of the 18 envelopes (the node store's render
    // tables); null entries mean no extra nodes.
    std::array<const EnvelopeNodes*, voiceEnvelopeCount> envelopeNodes {};

    // Refreshed by the processor every block, before the voices render.
    const TrackerRoute* trackerRoutes = nullptr; // list A
    int32_t trackerRouteCount = 0;
    const RandomRoute* randomRoutes = nullptr; // list B
    int32_t randomRouteCount = 0;
    const EnvelopeRoute* envelopeRoutes = nullptr; // list C
    int32_t envelopeRouteCount = 0;

    const std::atomic<float>* globalModulation = nullptr; // block value per destination
    const PerSampleModulation* perSampleModulation = nullptr;
    const uint8_t* destinationRouted = nullptr; // non-zero when a destination has any route; null = all routed
    GlobalTransferOffsets globalTransfer;
    std::array<uint8_t, 8> modEnvelopeInUse {};
    std::array<SampleHoldSettings, voiceSampleHoldCount> sampleHolds {};
    NoteFxList noteFx;
    // Per effect slot the address of its effect parameter pointers (159 entries).
    std::array<const ParameterPointer*, voiceNoteFxLineCount> fxSlotParameters {};
    const double* tempo = nullptr; // BPM; 120 when null
    const GraphRenderBuffer* graph = nullptr;
    const float* sourceGains = nullptr; // 20 floats: sources L 0..6, R 7..13, filters L 14..16, R 17..19
    VoiceBusBuffers buses;

    // Shared outputs.
    std::atomic<float>* sourceActivity = nullptr; // 7, source slot order
    std::atomic<float>* filterActivity = nullptr; // 3
    ParameterCache* parameterCache = nullptr;
    BufferPool* largePool = nullptr; // 128 KB blocks (split stages)
    BufferPool* smallPool = nullptr; // 16 KB blocks (filter note combs)

    // Random numbers of new unison slots. One generator per processor (seeded
    // randomly when the context is made): the voices of one processor render one
    // after another on its audio thread, so no other thread touches it.
    juce::Random slotRandom;

    // Working memory of the voices' block render: blockScratch for a voice
    // that renders alone, and one set each for the further voices of a group
    // the synthesiser renders side by side (member m > 0 uses
    // groupScratch[m - 1]).
    static constexpr int renderGroupSize = 4;
    VoiceBlockScratch blockScratch;
    std::array<VoiceBlockScratch, renderGroupSize - 1> groupScratch;

    VoiceBlockScratch& scratchFor (int member) noexcept
    {
        return member <= 0 ? blockScratch : groupScratch[(size_t) std::min (member, renderGroupSize - 1) - 1];
    }

    // Where the voices find a wave slot's table. Null: the process-wide wavetable
    // bank (WavetableBank::getOrRequest). Offline tools and tests may point it at
    // tables of their own.
    const WaveTable* (*waveTableLookup) (int slot) = nullptr;
};
} // namespace brevalon
