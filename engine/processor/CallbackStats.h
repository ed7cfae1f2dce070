#pragma once

#include "engine/processor/DiagnosticsLog.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace brevalon
{
// A high-resolution clock. The system clock in the program; tests put in their own.
class TickSource
{
public:
    virtual ~TickSource() = default;
    virtual juce::int64 ticks() noexcept = 0;
    virtual double ticksPerSecond() noexcept = 0;
};

// juce::Time's high-resolution ticks.
TickSource& systemTickSource() noexcept;

// One "dropouts" event: the callbacks of a quarter-second window that ran too
// long or arrived too late.
struct DropoutsReport
{
    juce::int64 timeMillis = 0; // when the window ended, milliseconds since 1970
    int callbacks = 0;
    int overruns = 0;
    int lateArrivals = 0;
    double worstLoad = 0.0;
    double worstGapMs = 0.0;
    double budgetMs = 0.0;
    int blockSize = 0;
    int voices = 0;
};

// The "data" object of a "dropouts" event, keys in their fixed order.
juce::var dropoutsPayload (const DropoutsReport& report);

// Timing statistics of the audio callback, gathered while the diagnostics log is
// on and reported once per quarter second of audio when a callback overran its
// block's duration or arrived more than 1.5 block durations after the previous
// one. Audio thread only; allocates nothing and never waits.
class CpuStats
{
public:
    explicit CpuStats (AudioEventSink& sink = DiagnosticsLog::audioEvents(),
                       TickSource& clock = systemTickSource());

    // How many voices sound now; asked only when a report is made.
    void setVoiceCounter (std::function<int()> counter);

    // First thing in every callback.
    void stampBlockStart() noexcept;

    // Last of the block's measurements.
    void accountCallback (int numSamples, double sampleRate) noexcept;

    juce::int64 previousCallbackTicks = 0; // 0: none yet
    double worstLoad = 0.0;
    double worstGapMs = 0.0;
    int overruns = 0;
    int lateArrivals = 0;
    int callbacks = 0;
    int samplesSinceReport = 0;

    juce::int64 blockStartTicks = 0; // tick count at the start of the current callback

private:
    AudioEventSink& sink;
    TickSource& clock;
    std::function<int()> countVoices;
};
} // namespace brevalon
