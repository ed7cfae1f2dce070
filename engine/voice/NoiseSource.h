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

    // One sample of the burst clock: when the timer has run out every channel
    // starts a burst (for a type with bursts) and the timer starts again at 1;
    // otherwise the running bursts decay. The caller then advances the timer.
    void stepBurst (double& timer, float sampleRate) noexcept
    {
        if (timer <= 0.0)
        {
            if (burst.d1 > 0.0f)
                for (auto& channel : channels)
                    noise::startBurst (channel, burst, sampleRate);
            timer = 1.0;
        }
        else
        {
            for (auto& channel : channels)
                if (channel.e1 != 0.0f || channel.e2 != 0.0f || channel.e3 != 0.0f)
                    noise::decayBurst (channel);
        }
    }
};
} // namespace brevalon
