#pragma once

#include "engine/processor/CallbackStats.h"
#include "engine/processor/ClickDetector.h"

#include <vector>

namespace brevalon::test
{
// An event sink that keeps what the audio side posts, switched on or off.
class CapturingSink final : public AudioEventSink
{
public:
    bool active = true;
    std::vector<DropoutsReport> dropouts;
    std::vector<ClicksReport> clicks;

    bool isActive() const noexcept override { return active; }
    void post (const DropoutsReport& report) noexcept override { dropouts.push_back (report); }
    void post (const ClicksReport& report) noexcept override { clicks.push_back (report); }
};

// A clock that only moves when told to.
class ManualClock final : public TickSource
{
public:
    juce::int64 now = 1000;
    double perSecond = 1'000'000.0; // one tick a microsecond

    juce::int64 ticks() noexcept override { return now; }
    double ticksPerSecond() noexcept override { return perSecond; }
    void advanceMs (double ms) { now += (juce::int64) (ms * perSecond / 1000.0); }
};
} // namespace brevalon::test
