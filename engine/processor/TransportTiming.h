#pragma once

// The small timing helpers of the transport and the modulators: normalised rate
// and time controls turned into hertz, seconds and divisions, and the tables of
// the voice count, note rate and bar divisions. Pure functions; any thread.

#include "engine/modulation/Curves.h"

#include <array>
#include <cstdint>

namespace brevalon
{
// "voice-count": 4, 8, 16, 32, 64 and "MAX" (128).
inline constexpr std::array<std::int32_t, 6> polyphonyChoices { 4, 8, 16, 32, 64, 128 };

// "note-rate": beats per step of "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32".
inline constexpr std::array<double, 6> noteRateBeats { 1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };

// The synced rise times, shortest first.
inline constexpr std::array<TempoDivision, 12> barDivisions { {
    { "1/16", 0.25 }, { "1/8", 0.5 },    { "1/4", 1.0 },     { "1/2", 2.0 },     { "1 BAR", 4.0 },   { "2 BAR", 8.0 },
    { "4 BAR", 16.0 }, { "8 BAR", 32.0 }, { "12 BAR", 48.0 }, { "16 BAR", 64.0 }, { "24 BAR", 96.0 }, { "32 BAR", 128.0 },
} };

// The note-rate step of one block: samples per step (at least 1) and the row of
// noteRateBeats.
struct NoteRateStep
{
    double samplesPerStep = 1.0;
    std::int32_t index = 0;
};

namespace timing
{
    // Hertz of an LFO rate control: synced, a row of tempoDivisions at bpm;
    // free, 0.01 Hz .. 60 Hz exponentially (0 at a value of 0 or below).
    double lfoRateHz (float v, bool synced, double bpm) noexcept;
    // Seconds of an LFO time control: synced, a row of barDivisions at bpm;
    // free, 1 ms .. 32 s exponentially.
    double lfoTimeSeconds (float v, bool synced, double bpm) noexcept;
    // 1 ms .. 4 s exponentially.
    float lfoDelaySeconds (float v) noexcept;
    // One-pole coefficient of a smoothing amount at a sample period.
    float smoothingCoefficient (float smooth, double secondsPerSample) noexcept;
    // The tempoDivisions row of a normalised value (0 below 0, at most 23).
    std::int32_t divisionIndex (float v) noexcept;
    const char* divisionName (std::int32_t i) noexcept;
    // Beats of a row; 32 for a negative row.
    double divisionBeats (std::int32_t i) noexcept;
    // x wrapped into 0..1 (unchanged below 1).
    float wrapPhase (float x) noexcept;
} // namespace timing
} // namespace brevalon
