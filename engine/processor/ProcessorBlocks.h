#pragma once

// The processor's member blocks: plain records of engine state that the
// processor owns and its stages read and write. Each carries its sizes and
// initial values; the stages that work on a block (note processing, global
// modulation, effects, master chain) extend its fields where they need more.

#include "engine/voice/VoiceRenderContext.h"
#include "engine/wavetables/WavetableBank.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

namespace brevalon
{
// The identity of the patch loaded from the library.
struct PatchInfo
{
    bool have = false;
    juce::String name;
    juce::String bank;
    juce::String folder;
    bool edited = false;

    bool operator== (const PatchInfo&) const = default;
};

// A processor's registration with the process-wide wavetable bank, which runs
// a builder thread reading the three selected waves until it is released.
struct WavetableRegistration
{
    explicit WavetableRegistration (const std::atomic<std::int32_t>* selectedWaves) noexcept
        : user (WavetableBank::instance().registerUser (selectedWaves))
    {
    }

    ~WavetableRegistration()
    {
        if (user != nullptr)
            WavetableBank::instance().unregisterUser (user);
    }

    WavetableRegistration (const WavetableRegistration&) = delete;
    WavetableRegistration& operator= (const WavetableRegistration&) = delete;

    WavetableBank::User* user = nullptr;
};

//==============================================================================
// Compiled route lists.

inline constexpr int trackerRouteCapacity = 6835;   // trackers and note random x 1367
inline constexpr int lfoVoiceRouteCapacity = 8202;  // six per-voice LFOs x 1367
inline constexpr int envelopeRouteCapacity = 10936;
inline constexpr int routeFeedCapacity = 25973;
inline constexpr int globalRouteCapacity = 512;

// A voice route whose amount depends on global sources, refreshed once per block.
struct RouteFeed
{
    float* target = nullptr; // the amount field of a voice list entry
    float cellAmount = 0.0f;
    std::int32_t via = -1;
    bool viaBipolar = false;
    std::int32_t source = -1; // -1: a via-only feed
    bool sourceBipolar = false;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float curve = 0.5f;
};

// A route the processor evaluates itself, per sample, for all voices at once.
struct GlobalRoute
{
    std::int32_t source = -1;
    std::int32_t destination = 0;
    float amount = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float curve = 0.5f;
    bool sourceBipolar = false;
    std::int32_t via = -1;
    bool viaBipolar = false;
    bool identity = true;
};

//==============================================================================
// Note processing.

struct TransportState
{
    double tempo = 120.0; // BPM; the voices read it through their render context
    double hostBeat = -1.0;
    double internalBeat = 0.0;
    double blockStartBeat = 0.0;
    double blockEndBeat = 0.0;
    double displayTempo = 120.0;
};

// One note a player started and has not ended yet, or one it will start.
struct PlayerNote
{
    std::int32_t note = -1;
    std::int32_t channel = 1;
    float velocity = 0.0f;
    double endTick = 0.0;
};

// One held or latched key of the MIDI stage.
struct HeldKey
{
    std::int32_t note = -1;
    std::int32_t channel = 1;
    float velocity = 0.0f;
};

// The containers the note stages fill on the audio thread, each reserved to its
// capacity while the processor is built so that playing never allocates.
struct NoteLists
{
    static constexpr int pendingPatternNoteCapacity = 122;
    static constexpr int heldKeyCapacity = 128;
    static constexpr int arpInputCapacity = 256;
    static constexpr int startedPatternNoteCapacity = 128;
    static constexpr int arpStepCapacity = 1024;
    static constexpr int arpNoteSetCapacity = 128;
    static constexpr int midiBufferBytes = 4096;

    std::vector<HeldKey> arpNotes;    // first held-note list
    std::vector<HeldKey> heldNotes;   // second held-note list
    std::vector<std::pair<float, float>> arpInput;
    std::vector<PlayerNote> arpSounding;
    std::vector<PlayerNote> pendingPatternNotes;
    std::vector<PlayerNote> startedPatternNotes;
    std::vector<std::int32_t> arpCurrentNotes;
    std::vector<std::int32_t> arpPreviousNotes;
    juce::HeapBlock<float> arpStepStorage; // 1024 floats, 32-byte aligned inside
    float* arpSteps = nullptr;

    bool arpWasOn = false;
    bool latchWasOn = false;
    bool chordSettingsValid = false; // the chord stage's remembered settings
    std::int32_t chordType = -1;
    std::int32_t chordInversion = -1;
    std::int32_t scaleRoot = -1;
    std::int32_t scaleType = -1;
    bool keySplitOn = false;
    std::int32_t keySplitNote = -1;

    // The arpeggiator's running fields.
    double arpStepTimer = 0.0;
    std::int32_t arpStepCount = 0;
    std::int32_t arpShift = 0;
    std::int32_t arpLastIndex = -1;
    std::int32_t arpCycleCount = 0;
    float arpVelocity = 0.8f;

    std::int32_t heldNoteCount = 0;
    bool heldBefore = false;
    bool modWheelReceived = false;
    bool aftertouchReceived = false;
};

struct SequencerState
{
    std::int64_t revision = 1;
    std::int64_t position = -1;
    double positionTicks = -1.0;
    std::int32_t loopLengthTicks = 80640; // four bars of 4/4
    double speed = 1.0;
    bool sequencerWasActive = false;
    double expectedHostBeat = -1.0;
    bool playing = false;
    bool held = false;
    std::int32_t transpose = 0;
    double playhead = -1.0;
    std::array<double, 4> lanePositions {};
};

//==============================================================================
// Global modulators.

struct GlobalEnvelope
{
    float attack = 0.1f;
    float decay = 0.1f;
    float sustain = 1.0f;
    float release = 0.1f;
    double sampleRate = 44100.0;
    double position = -1.0;
    double releasePosition = -1.0;
    float level = 0.0f;
    std::int32_t stage = -1;
    std::int32_t counter = 0;
};

struct GlobalLfo
{
    double phase = 0.0;
    double time = 0.0;
    float smoothed = 0.0f;
    float crossFade = 0.0f;
    double displayPhase = 0.0;
    float held = 0.0f;
    bool rising = true;
};

struct GlobalModulationState
{
    std::array<GlobalRoute, globalRouteCapacity> routes {};
    std::int32_t routeCount = 0;
    std::array<std::int16_t, voiceDestinationCount> destinations {}; // destinations global routes reach
    std::int32_t destinationCount = 0;
    std::array<bool, 52> sourceUsed {};
    std::int32_t counter = 1;
};

//==============================================================================
// Meters and display.

struct ProcessorMeters
{
    std::atomic<float> outputLevel { 0.0f };
    // 0-6 source peaks, 7-9 filter peaks, 10-11 FX lanes A and B, 12-17 FX slots.
    std::array<std::atomic<float>, 18> levels {};
};

struct DisplaySnapshot
{
    std::array<float, liveVoiceCount> keys {};
    std::array<float, liveVoiceCount> velocities {};
    std::array<float, liveVoiceCount> releaseVelocities {};
    std::array<bool, liveVoiceCount> sounding {};
    std::int32_t count = 0;
    std::int32_t countdown = 0;
    std::array<std::array<float, voiceEnvelopeCount>, 5> envelopes {};
};

//==============================================================================
// Effects and master chain.

// One of an effect slot's delay rings: channels x length samples.
struct SlotDelayRing
{
    juce::AudioBuffer<float> buffer;
    std::int32_t length = 0;
    std::int32_t channels = 2;
    std::int32_t writePosition = 0;

    // Reallocates and zeroes the ring only when its size changes.
    void setSize (int newChannels, int newLength)
    {
        if (newLength == length && newChannels == channels && buffer.getNumSamples() == newLength)
            return;
        channels = newChannels;
        length = newLength;
        buffer.setSize (newChannels, newLength, false, true, false);
        buffer.clear();
        writePosition = 0;
    }
};

struct FxSlotState
{
    static constexpr int ringCount = 7;

    // Rotary, reverb/convolution pre-delay, chorus, flanger, delay, pitch, stereo.
    std::array<SlotDelayRing, ringCount> rings;
    juce::Reverb reverb;
};

struct PostFilterState
{
    std::int32_t cachedModel = -1;
    double cachedSettings = -1.0;
    std::array<float, 8> filterState {};
    std::array<float, 8> ramp {};

    void reset() noexcept { *this = PostFilterState {}; }
};

struct LimiterState
{
    std::int32_t lookahead = 1;
    std::int32_t delayLength = 16;
    std::vector<float> channelStates;
    juce::AudioBuffer<float> delay;
    std::int32_t writePosition = 0;
    std::vector<float> gainWindow;
    float gain = 1.0f;
    float targetGain = 1.0f;
    std::int32_t counter = 0;
};

struct CompressorState
{
    juce::dsp::BallisticsFilter<float> detector;
    std::vector<float> state;
    double sampleRate = 44100.0;
    std::array<float, 3> cachedSettings { std::numeric_limits<float>::quiet_NaN(),
                                          std::numeric_limits<float>::quiet_NaN(),
                                          std::numeric_limits<float>::quiet_NaN() };
    std::int32_t counter = 0;
    std::array<float, 2> transientFollowers {};
    std::array<bool, 2> transientFlags {};
};

struct MasterChainCaches
{
    std::array<float, 4> eqSettings { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
    bool eqActive = false;
    CompressorState compressor;
    bool tailFinished = false;
    std::int64_t silentSamples = 0;
    std::int64_t eqSilentSamples = 0;
};
} // namespace brevalon
