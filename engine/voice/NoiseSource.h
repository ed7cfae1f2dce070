#pragma once

// Per-voice state of one noise source: its two generator channels and its burst
// timer.

#include "engine/voice/dsp/NoiseGenerator.h"

#include <array>

namespace brevalon
{
struct NoiseSourceState
{
    std::array<NoiseChannel, 2> channels {};
    double burstTimer = 0.0; // 0 after a fresh start: the first sample fires a burst
    int type = 0;                 // noise type of the block
    noise::BurstSettings burst;   // its burst settings
    float lastFrequencyValue = -1.0f; // "-freq" value the ratio was computed for
    float ratio = 1.0f;
    float lastRateValue = -1.0f; // "-rate" value the burst rate was computed for
    double rate = 0.0;           // bursts per second
};
} // namespace brevalon
