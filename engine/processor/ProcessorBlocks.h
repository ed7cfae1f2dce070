#pragma once

// The processor's member blocks: plain records of engine state that the
// processor owns and its stages read and write. Each carries its sizes and
// initial values; the stages that work on a block (note processing, global
// modulation, effects, master chain) extend its fields where they need more.

#include "engine/effects/FxSlotState.h"
#include "engine/effects/MasterChain.h"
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
// Transport and note processing.

struct TransportState
{
    double tempo = 120.0; // BPM of the block; the voices read it through their render context
    double hostBeat = -1.0;
    double internalBeat = 0.0;
    double blockStartBeat = 0.0;
    double blockEndBeat = 0.0;
    std::int32_t transportMode = 0; // 0 no host position, 1 host playing, 2 host position but not playing
    std::atomic<double> displayTempo { 120.0 };
};

// The callback's memories of the previous block's switches.
struct NoteSwitches
{
    bool arpWasOn = false;
    bool latchWasOn = false;
    bool sequencerWasActive = false;
};

// The latest performance controllers of the MIDI stage (read by the editor).
struct PerformanceControllers
{
    std::atomic<float> modWheel { 0.0f };
    std::atomic<bool> modWheelReceived { false };
    std::atomic<float> aftertouch { 0.0f };
    std::atomic<bool> aftertouchReceived { false };
    std::atomic<float> expression { 0.0f };
    std::atomic<float> pitchBendValue { 0.0f };
};

//==============================================================================
// Global modulators.

// One LFO's settings for the block.
struct LfoSettings
{
    float rateHz = 0.0f;
    float offset = 0.0f;
    float delay = 0.001f;
    float rise = 0.001f;
    float smooth = 0.0f;
    float coefficient = 1.0f;
    float depth = 1.0f;
    std::int32_t shape = 0;
    std::int32_t trigger = 0;   // 0 Free, 1 Phrase, 2 Note, 3 One Shot, 4 Host
    std::int32_t steps = 1;
    std::int32_t direction = 0; // 0 Fwd, 1 Rev, 2 Ping Pong
    bool unipolar = false;
    float rateValue = 0.0f;
    bool synced = false;
    bool perVoiceRandom = false;
};

namespace lfotrigger
{
    inline constexpr int free = 0, phrase = 1, note = 2, oneShot = 3, host = 4;
}
namespace lfodirection
{
    inline constexpr int forward = 0, reverse = 1, pingPong = 2;
}

// One global LFO's running state.
struct GlobalLfo
{
    float phase = 0.0f;
    double time = 0.0; // seconds since the last trigger
    bool rising = true;
    float held = 0.0f;  // the random shape's value of the current cycle
    float smoothed = 0.0f;
    float crossFade = 0.0f;
    float crossFadeLeft = 0.0f; // seconds
    float displayPhase = 0.0f;
};

// The state of the global route sums.
struct GlobalModulationState
{
    std::array<GlobalRoute, globalRouteCapacity> routes {};
    std::int32_t routeCount = 0;
    std::array<std::int16_t, voiceDestinationCount> destinations {}; // destinations global routes reach
    std::int32_t destinationCount = 0;
    std::array<bool, voiceDestinationCount> listed {};           // in destinations
    std::array<bool, voiceDestinationCount> smoothedDestination {}; // node destinations: smoothed per sample
    std::array<bool, 52> sourceUsed {};
    std::array<float, voiceDestinationCount> sums {};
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

// What the editor reads of the playing notes, refreshed about 30 times a
// second while it is open. Stored and read as relaxed atomics: a reader may see
// values of two consecutive refreshes side by side.
struct DisplaySnapshot
{
    std::array<std::atomic<float>, liveVoiceCount> keys {};
    std::array<std::atomic<float>, liveVoiceCount> velocities {};
    std::array<std::atomic<float>, liveVoiceCount> releaseVelocities {};
    std::array<std::atomic<bool>, liveVoiceCount> sounding {};
    std::atomic<std::int32_t> count { 0 };
    std::int32_t countdown = 0; // samples to the next refresh (audio thread only)
    // Per envelope index: 0 level (-1 where nothing plays the envelope), 1 level
    // over gain, 2 stage index, 3 stage value (the level at the stage start),
    // 4 progress 0..1; stage index and progress -1 and the levels 0 where
    // nothing plays it.
    std::array<std::array<std::atomic<float>, voiceEnvelopeCount>, 5> envelopes {};

    // Until the first refresh nothing plays: an editor opened before any audio
    // block shows every envelope at rest.
    DisplaySnapshot() noexcept
    {
        for (size_t k = 0; k < (size_t) voiceEnvelopeCount; ++k)
            for (size_t field : { (size_t) 0, (size_t) 2, (size_t) 4 })
                envelopes[field][k].store (-1.0f, std::memory_order_relaxed);
    }
};

} // namespace brevalon
