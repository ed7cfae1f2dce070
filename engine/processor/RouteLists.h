#pragma once

// What the compile of the modulation route lists needs to know about sources
// and destinations: which destinations a voice renders itself, which sources
// are envelopes, trackers or LFOs, and the node destinations that are smoothed.

#include "engine/voice/VoiceRenderContext.h"

#include <array>
#include <cstdint>

namespace brevalon::routes
{
inline constexpr int sourceCount = 52;

// Source indices.
inline constexpr int firstLfo = 4;          // lfo1..lfo6: 4-9
inline constexpr int arp = 10;
inline constexpr int velocity = 11;
inline constexpr int aftertouch = 12;
inline constexpr int modwheel = 13;
inline constexpr int expression = 14;
inline constexpr int firstMacro = 15;       // macro1..macro8: 15-22
inline constexpr int sequencer = 23;
inline constexpr int external = 24;
inline constexpr int firstCc = 25;          // cc1..cc4: 25-28
inline constexpr int firstTracker = 29;     // track1..track4: 29-32
inline constexpr int firstLateModEnvelope = 33; // modenv5..modenv8: 33-36
inline constexpr int firstVoiceEnvelope = 37;   // env-filter1 .. env-sub: 37-46
inline constexpr int lastVoiceEnvelope = 46;
inline constexpr int voiceRandom = 47;
inline constexpr int firstLane = 48;        // lane1..lane4: 48-51

// Destinations the voices render themselves (292 of them).
constexpr bool isVoiceLevelDestination (int d) noexcept
{
    return (d >= 0 && d <= 25) || (d >= 34 && d <= 39) || (d >= 43 && d <= 68) || d == 83 || (d >= 97 && d <= 134)
           || (d >= 136 && d <= 162) || (d >= 216 && d <= 246) || (d >= 263 && d <= 310) || (d >= 323 && d <= 325)
           || (d >= 1281 && d <= 1366);
}

constexpr bool isTracker (int source) noexcept { return source >= firstTracker && source < firstTracker + 4; }
constexpr bool isLfo (int source) noexcept { return source >= firstLfo && source < firstLfo + 6; }
constexpr bool isVoiceEnvelope (int source) noexcept { return source >= firstVoiceEnvelope && source <= lastVoiceEnvelope; }

// The envelope index (0-17) of an envelope source, -1 for other sources:
// modenv1-4 are 0-3, modenv5-8 are 4-7, the per-voice envelopes 8-17.
constexpr int envelopeIndex (int source) noexcept
{
    if (source >= 0 && source <= 3)
        return source;
    if (source >= firstLateModEnvelope && source <= lastVoiceEnvelope)
        return source - firstLateModEnvelope + 4;
    return -1;
}

// The source index of mod envelope e (0-7).
constexpr int modEnvelopeSource (int e) noexcept
{
    return e < 4 ? e : firstLateModEnvelope + e - 4;
}
} // namespace brevalon::routes
