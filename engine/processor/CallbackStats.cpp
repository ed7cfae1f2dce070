/*
 * While the sink is active, compares the run time of audio callbacks with the playing time of
 * their blocks and measures the gaps between them. stampBlockStart() stores the start tick that
 * accountCallback() later subtracts, so it must run first. The counters cover a window measured in
 * samples, not clock time, and are cleared at its end even if nothing was posted.
 */
#include "engine/processor/CallbackStats.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    class SystemTicks final : public TickSource
    {
    public:
        juce::int64 ticks() noexcept override { return juce::Time::getHighResolutionTicks(); }
        double ticksPerSecond() noexcept override { return (double) juce::Time::getHighResolutionTicksPerSecond(); }
    };
} // namespace

TickSource& systemTickSource() noexcept
{
    static SystemTicks clock;
    return clock;
}

juce::var dropoutsPayload (const DropoutsReport& report)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("callbacks", report.callbacks);
    object->setProperty ("overruns", report.overruns);
    object->setProperty ("lateArrivals", report.lateArrivals);
    object->setProperty ("worstLoad", juce::String (report.worstLoad, 3));
    object->setProperty ("worstGapMs", juce::String (report.worstGapMs, 2));
    object->setProperty ("budgetMs", juce::String (report.budgetMs, 2));
    object->setProperty ("blockSize", report.blockSize);
    object->setProperty ("voices", report.voices);
    return juce::var (object);
}

CpuStats::CpuStats (AudioEventSink& s, TickSource& c)
    : sink (s), clock (c)
{
}

void CpuStats::setVoiceCounter (std::function<int()> counter)
{
    countVoices = std::move (counter);
}

void CpuStats::stampBlockStart() noexcept
{
    if (sink.isActive())
        blockStartTicks = clock.ticks();
}

void CpuStats::accountCallback (int numSamples, double sampleRate) noexcept
{
    // Still 0 when the sink became active between the two calls of the first callback: there is no
    // start to measure from.
    if (! sink.isActive() || blockStartTicks == 0)
        return;

    const auto now = clock.ticks();
    const double tps = std::max (clock.ticksPerSecond(), 1.0);
    const double rate = std::max (usableRate (sampleRate), 1.0);
    const double budgetMs = numSamples / rate * 1000.0;

    // 480 samples at 48000 Hz give a 10 ms budget, so a 12 ms callback has load 1.2, an overrun.
    // The lower bound keeps an empty block from dividing by zero.
    const double load = ((double) (now - blockStartTicks) / tps * 1000.0) / std::max (budgetMs, 1e-9);
    worstLoad = std::max (worstLoad, load);
    if (load > 1.0)
        ++overruns;

    if (previousCallbackTicks != 0)
    {
        // Measured from callback end to callback end, so this callback's own run time counts; with
        // a 10 ms budget, over 15 ms is late.
        const double gapMs = (double) (now - previousCallbackTicks) / tps * 1000.0;
        worstGapMs = std::max (worstGapMs, gapMs);
        if (gapMs > 1.5 * budgetMs)
            ++lateArrivals;
    }

    previousCallbackTicks = now;
    ++callbacks;
    samplesSinceReport += numSamples;

    if (samplesSinceReport >= (int) (rate * 0.25))
    {
        if (overruns > 0 || lateArrivals > 0)
        {
            DropoutsReport report;
            report.timeMillis = juce::Time::currentTimeMillis();
            report.callbacks = callbacks;
            report.overruns = overruns;
            report.lateArrivals = lateArrivals;
            report.worstLoad = worstLoad;
            report.worstGapMs = worstGapMs;
            report.budgetMs = budgetMs;
            report.blockSize = numSamples;
            report.voices = countVoices ? countVoices() : 0;
            sink.post (report);
        }

        // previousCallbackTicks stays, so the first gap of the next window is still measured.
        worstLoad = 0.0;
        worstGapMs = 0.0;
        overruns = 0;
        lateArrivals = 0;
        callbacks = 0;
        samplesSinceReport = 0;
    }
}
} // namespace brevalon
