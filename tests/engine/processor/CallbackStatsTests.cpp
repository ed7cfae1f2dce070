#include "CapturingSink.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace brevalon;

class CallbackStatsTest : public ::testing::Test
{
protected:
    void SetUp() override { stats.setVoiceCounter ([] { return 5; }); }

    // One callback that starts at startMs (on the manual clock) and takes durationMs.
    void callback (double startMs, double durationMs, int numSamples = 480, double rate = 48000.0)
    {
        clock.now = origin + (juce::int64) (startMs * 1000.0);
        stats.stampBlockStart();
        clock.advanceMs (durationMs);
        stats.accountCallback (numSamples, rate);
    }

    test::CapturingSink sink;
    test::ManualClock clock;
    CpuStats stats { sink, clock };
    const juce::int64 origin = 1'000'000;
};

TEST_F (CallbackStatsTest, AnOverrunIsReportedWithAWorstLoadAboveOne)
{
    // 480 samples at 48 kHz: a budget of 10 ms; 25 callbacks fill the quarter second.
    // Callback 3 takes 15 ms, so it also ends 23 ms after callback 2 did (late),
    // and callback 4 starts as soon as it is done.
    double start = 0.0;
    for (int k = 0; k < 25; ++k)
    {
        const double duration = k == 3 ? 15.0 : 2.0;
        start = k == 4 ? 45.0 : std::max (start, 10.0 * k);
        callback (start, duration);
        if (k < 24)
        {
            ASSERT_TRUE (sink.dropouts.empty()) << k;
        }
    }

    ASSERT_EQ (sink.dropouts.size(), 1u);
    const auto& r = sink.dropouts.front();
    EXPECT_EQ (r.callbacks, 25);
    EXPECT_EQ (r.overruns, 1);
    EXPECT_EQ (r.lateArrivals, 1);
    EXPECT_GT (r.worstLoad, 1.0);
    EXPECT_EQ (r.blockSize, 480);
    EXPECT_EQ (r.voices, 5);
    EXPECT_NEAR (r.timeMillis, juce::Time::currentTimeMillis(), 60'000);

    EXPECT_EQ (juce::JSON::toString (dropoutsPayload (r), true),
               R"({"callbacks": 25, "overruns": 1, "lateArrivals": 1, "worstLoad": "1.500", )"
               R"("worstGapMs": "23.00", "budgetMs": "10.00", "blockSize": 480, "voices": 5})");

    // The window starts again from nothing; the last tick count carries on.
    EXPECT_EQ (stats.callbacks, 0);
    EXPECT_EQ (stats.samplesSinceReport, 0);
    EXPECT_EQ (stats.worstLoad, 0.0);
    EXPECT_EQ (stats.worstGapMs, 0.0);
    EXPECT_NE (stats.previousCallbackTicks, 0);
}

TEST_F (CallbackStatsTest, AWindowWithoutTroubleWritesNothingButStartsANewWindow)
{
    for (int k = 0; k < 25; ++k)
        callback (10.0 * k, 2.0);
    EXPECT_TRUE (sink.dropouts.empty());
    EXPECT_EQ (stats.callbacks, 0);

    // Next window: one callback arrives 20 ms after the previous one.
    for (int k = 25; k < 50; ++k)
        callback (10.0 * k + (k >= 30 ? 10.0 : 0.0), 2.0);
    ASSERT_EQ (sink.dropouts.size(), 1u);
    EXPECT_EQ (sink.dropouts[0].lateArrivals, 1);
    EXPECT_EQ (sink.dropouts[0].overruns, 0);
    EXPECT_NEAR (sink.dropouts[0].worstGapMs, 20.0, 1e-9);
    EXPECT_EQ (juce::String (sink.dropouts[0].worstLoad, 3), "0.200");
}

TEST_F (CallbackStatsTest, TheFirstCallbackHasNoGap)
{
    callback (500.0, 2.0);
    EXPECT_EQ (stats.worstGapMs, 0.0);
    EXPECT_EQ (stats.lateArrivals, 0);
    EXPECT_EQ (stats.callbacks, 1);
    EXPECT_EQ (stats.previousCallbackTicks, clock.now);
}

TEST_F (CallbackStatsTest, WithTheLogOffNothingIsMeasured)
{
    sink.active = false;
    for (int k = 0; k < 60; ++k)
        callback (10.0 * k, k % 3 == 0 ? 30.0 : 2.0);
    EXPECT_TRUE (sink.dropouts.empty());
    EXPECT_EQ (stats.blockStartTicks, 0);
    EXPECT_EQ (stats.previousCallbackTicks, 0);
    EXPECT_EQ (stats.callbacks, 0);
    EXPECT_EQ (stats.samplesSinceReport, 0);
    EXPECT_EQ (stats.worstLoad, 0.0);
}

TEST_F (CallbackStatsTest, AnUnusableSampleRateEndsAWindowWithEveryBlock)
{
    for (const double rate : { 0.0, std::numeric_limits<double>::quiet_NaN(), -44100.0 })
    {
        sink.dropouts.clear();
        callback (0.0, 2.0, 64, rate);   // budget 64 s at a rate of 1: no trouble, no report
        callback (1.0e6, 2.0, 64, rate); // arrives long after: late
        ASSERT_EQ (sink.dropouts.size(), 1u) << rate;
        EXPECT_EQ (sink.dropouts[0].callbacks, 1);
        EXPECT_EQ (juce::JSON::toString (dropoutsPayload (sink.dropouts[0]), true).contains ("\"budgetMs\": \"64000.00\""), true);
    }
}
} // namespace
