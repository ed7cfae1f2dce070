/*
 * Feeds synthetic audio to the click detector and checks the reports that arrive in a capturing
 * sink, then checks the payload and patch settings that go with them. ClickBench computes each
 * sample from its absolute index and passes the signal on in blocks. Where a click is wanted it
 * comes after the first window, once the level has finished fading in. Reports go out per window
 * and a window without a click posts nothing, so the number of captured reports is part of the
 * check.
 */
#include "CapturingSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace
{
using namespace brevalon;

constexpr double rate = 48000.0;
constexpr int window = 12000; // a quarter second at 48 kHz
constexpr int blockSize = 480;
constexpr float quiet = 1.0e-4f; // the quiet signal alternates +-quiet: its jerk stays below 0.001

// Feeds a signal to a detector block by block. The signal is a quiet alternating
// wiggle (so that the detector's floor settles), an optional level that fades in
// smoothly over the first window, and single-sample bumps at chosen samples.
class ClickBench
{
public:
    ClickBench()
    {
        // The counter captures this, so a copied bench would still read the voices of the bench it
        // was copied from.
        detector.setVoiceCounter ([this] { return voices; });
    }

    float level = 0.0f;            // reached by the end of the first half window
    std::map<long, float> bumps;   // sample index -> added height
    long stepAt = -1;              // from this sample on, 1.0 is added
    int voices = 2;

    float sampleAt (long n) const
    {
        float x = (n % 2 == 0) ? quiet : -quiet;
        // The fade lasts window / 2 = 6000 samples: with a level of 0.5, sample 3000 gets 0.25 and
        // samples from 6000 on get 0.5. The cast to double prevents an integer division that would
        // turn the fade into a step.
        x += level * (float) std::min (1.0, (double) n / (window / 2));
        if (const auto bump = bumps.find (n); bump != bumps.end())
            x += bump->second;
        if (stepAt >= 0 && n >= stepAt)
            x += 1.0f;
        return x;
    }

    // Works in whole blocks, so a length that is no multiple of 480 is rounded up; a window is
    // exactly 25 blocks. The position carries on between calls, and only channel 0 gets the
    // signal.
    void run (long samples, int channels = 1)
    {
        juce::AudioBuffer<float> block (channels, blockSize);
        for (long done = 0; done < samples; done += blockSize)
        {
            block.clear();
            for (int i = 0; i < blockSize; ++i)
                block.setSample (0, i, sampleAt (position + i));
            detector.detectClicks (block, blockSize, rate);
            position += blockSize;
        }
    }

    // Declared before the detector, which takes it at construction: members are built in this
    // order and destroyed in reverse, so the sink outlives the detector.
    test::CapturingSink sink;
    ClickDetector detector { sink };
    long position = 0;
};

TEST (ClickDetector, OneStepGivesOneDetectionWithItsSamplesBeforeAndAfter)
{
    ClickBench bench;
    // The step falls at sample 15000, in the second window (12000 to 23999). The first window has
    // no click and posts nothing, which leaves exactly one report.
    bench.stepAt = window + 3000;
    bench.run (2 * window);

    ASSERT_EQ (bench.sink.clicks.size(), 1u);
    const auto& r = bench.sink.clicks.front();
    EXPECT_EQ (r.clicks, 1);
    ASSERT_EQ (r.worstCount, 1);
    const auto& click = r.worst[0];
    EXPECT_EQ (click.position, bench.stepAt + 1); // the count includes the detected sample
    EXPECT_GT (click.ratio, 20.0f);
    EXPECT_NEAR (click.severity, 1.0f, 0.01f);
    EXPECT_EQ (click.voices, 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (click.before[(size_t) i], bench.sampleAt (bench.stepAt - 5 + i)) << i;
    EXPECT_EQ (click.sample, bench.sampleAt (bench.stepAt));
    ASSERT_EQ (click.afterCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (click.after[(size_t) i], bench.sampleAt (bench.stepAt + 1 + i)) << i;

    EXPECT_EQ (r.windowMs, 250);
    EXPECT_EQ (r.blockSize, blockSize);
    EXPECT_EQ (r.sampleRate, rate);
    EXPECT_EQ (r.voices, 2);
    EXPECT_TRUE (r.clipping);
    EXPECT_NEAR (r.peak, 1.0f, 0.001f);
}

TEST (ClickDetector, SevenDetectionsKeepTheSixStrongestHighestFirst)
{
    // On a level of 0.5 a bump of height h has a severity of about h / (0.5 + h):
    // rising heights give rising severities, all above the 0.25 threshold.
    ClickBench bench;
    bench.level = 0.5f;
    // The bumps run from sample 13000 to 22000 with heights of 0.2 to 0.5, so the severities go
    // from about 0.2 / 0.7 = 0.29 to 0.5 / 1.0 = 0.5. All seven fall in one window.
    for (int k = 0; k < 7; ++k)
        bench.bumps[window + 1000 + 1500 * k] = 0.2f + 0.05f * (float) k;
    bench.run (2 * window);

    ASSERT_EQ (bench.sink.clicks.size(), 1u);
    const auto& r = bench.sink.clicks.front();
    // The count covers all seven detections although worst keeps six. A bump jumps up and down
    // again, yet counts once.
    EXPECT_EQ (r.clicks, 7);
    ASSERT_EQ (r.worstCount, 6);
    for (int i = 0; i < 6; ++i)
    {
        // worst[0] is the last and strongest bump; the first and weakest is gone.
        EXPECT_EQ (r.worst[(size_t) i].position, window + 1000 + 1500 * (6 - i) + 1) << i;
        if (i > 0)
        {
            EXPECT_GT (r.worst[(size_t) (i - 1)].severity, r.worst[(size_t) i].severity);
        }
    }
    EXPECT_GT (r.worst[5].severity, 0.25f);
}

TEST (ClickDetector, DetectionsOfEqualSeverityKeepTheirOrderOfArrival)
{
    // Equal bumps on the same level and wiggle phase give bit-identical severities.
    ClickBench bench;
    bench.level = 0.5f;
    const long first = window + 1000;
    bench.bumps[first + 4500] = 0.45f; // the strongest comes last
    // 13000, 14500 and 16000 are all even and past the fade, so each bump sits on the same +quiet
    // base; an odd index would change the severity slightly.
    for (const long at : { first, first + 1500, first + 3000 })
        bench.bumps[at] = 0.3f;
    bench.run (2 * window);

    ASSERT_EQ (bench.sink.clicks.size(), 1u);
    const auto& r = bench.sink.clicks.front();
    ASSERT_EQ (r.worstCount, 4);
    // Asserted exactly: if the severities differed at all, the order below would follow from their
    // values and say nothing about ties.
    ASSERT_EQ (r.worst[1].severity, r.worst[2].severity);
    ASSERT_EQ (r.worst[2].severity, r.worst[3].severity);
    EXPECT_EQ (r.worst[0].position, first + 4500 + 1);
    EXPECT_EQ (r.worst[1].position, first + 1);
    EXPECT_EQ (r.worst[2].position, first + 1500 + 1);
    EXPECT_EQ (r.worst[3].position, first + 3000 + 1);
}

TEST (ClickDetector, AClickAtTheEndOfAWindowShowsOnlyTheSamplesThatArrivedBeforeTheReport)
{
    ClickBench bench;
    bench.level = 0.5f;
    // Sample 23997 leaves only 23998 and 23999 before the window closes. The report goes out then,
    // and the third window neither completes it nor reports the click again.
    bench.bumps[2 * window - 3] = 0.4f;
    bench.run (3 * window);

    ASSERT_EQ (bench.sink.clicks.size(), 1u);
    const auto& click = bench.sink.clicks.front().worst[0];
    EXPECT_EQ (click.afterCount, 2);
    const auto shape = clicksPayload (bench.sink.clicks.front())["worst"][0]["shape"];
    // Five samples before, the click itself and two after make eight; the unused places of after
    // stay out of the payload.
    EXPECT_EQ (shape.size(), 8);
}

TEST (ClickDetector, SilenceAndTheQuietSignalAloneAreNeverReported)
{
    ClickBench silent;
    juce::AudioBuffer<float> zeros (1, blockSize);
    zeros.clear();
    for (int b = 0; b < 100; ++b)
        silent.detector.detectClicks (zeros, blockSize, rate);
    EXPECT_TRUE (silent.sink.clicks.empty());
    EXPECT_LE (silent.detector.jerkFloor, 1e-7f);
    EXPECT_EQ (silent.detector.samplePosition, 100 * blockSize);

    ClickBench wiggle;
    wiggle.level = 0.5f;
    wiggle.run (4 * window);
    EXPECT_TRUE (wiggle.sink.clicks.empty());
}

TEST (ClickDetector, WithTheLogOffOrWithoutChannelsNothingIsCounted)
{
    ClickBench off;
    off.sink.active = false;
    off.stepAt = 100;
    off.run (2 * window);
    EXPECT_TRUE (off.sink.clicks.empty());
    // An inactive sink stops the detector before it advances anything, so samplePosition counts
    // examined samples, not elapsed audio.
    EXPECT_EQ (off.detector.samplePosition, 0);
    EXPECT_EQ (off.detector.windowSamples, 0);

    ClickBench none;
    juce::AudioBuffer<float> noChannels (0, blockSize);
    none.detector.detectClicks (noChannels, blockSize, rate);
    EXPECT_EQ (none.detector.samplePosition, 0);
    EXPECT_EQ (none.detector.windowSamples, 0);
}

TEST (ClickDetector, OnlyTheFirstChannelIsExamined)
{
    ClickBench bench;
    juce::AudioBuffer<float> block (2, blockSize);
    for (int b = 0; b < 50; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = bench.position + i;
            block.setSample (0, i, (n % 2 == 0) ? quiet : -quiet);
            // The spike is at sample 12500, in channel 1 only. The 50 blocks fill two windows, so
            // a detector that looked at this channel would have reported it by the end.
            block.setSample (1, i, n == window + 500 ? 1.0f : 0.0f);
        }
        bench.detector.detectClicks (block, blockSize, rate);
        bench.position += blockSize;
    }
    EXPECT_TRUE (bench.sink.clicks.empty());
}

TEST (ClickDetector, ABrokenSampleDoesNotPoisonTheDetector)
{
    ClickBench bench;
    bench.level = 0.5f;
    // A NaN that enters a running average stays there for good. Samples 12100 and 12200 are broken
    // in the second window; the real bump at 36500 comes in the fourth and must still be found.
    bench.bumps[window + 100] = std::numeric_limits<float>::quiet_NaN();
    bench.bumps[window + 200] = std::numeric_limits<float>::infinity();
    bench.bumps[3 * window + 500] = 0.4f;
    bench.run (4 * window);

    EXPECT_TRUE (std::isfinite (bench.detector.jerkFloor));
    EXPECT_TRUE (std::isfinite (bench.detector.envelope));
    ASSERT_FALSE (bench.sink.clicks.empty());
    const auto& last = bench.sink.clicks.back();
    EXPECT_EQ (last.worst[0].position, 3 * window + 500 + 1);
    EXPECT_TRUE (std::isfinite (last.rms));
}

//==============================================================================
TEST (ClickReport, PayloadHasItsKeysInOrderWithFixedDecimals)
{
    // The patch is left untouched, so the expected text shows its defaults. Position 15000 at
    // 48000 Hz gives atMs 312.5, and afterCount 2 keeps the three trailing zeros out of shape.
    ClicksReport r;
    r.clicks = 2;
    r.windowMs = 250;
    r.peak = 0.5f;
    r.rms = 0.1f;
    r.clipping = false;
    r.voices = 3;
    r.blockSize = 480;
    r.sampleRate = 48000.0;
    r.worstCount = 1;
    auto& w = r.worst[0];
    w.position = 15000;
    w.severity = 0.5f;
    w.ratio = 1250.0f;
    w.jerk = 0.5f;
    w.floor = 0.0004f;
    w.voices = 3;
    w.before = { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f };
    w.sample = 0.9f;
    w.after = { -0.1f, -0.2f, 0.0f, 0.0f, 0.0f };
    w.afterCount = 2;

    const auto text = juce::JSON::toString (clicksPayload (r), true);
    EXPECT_EQ (text,
               R"({"clicks": 2, "windowMs": 250, "peak": "0.5000", "rms": "0.1000", "clipping": false, )"
               R"("voices": 3, "blockSize": 480, "sampleRate": 48000.0, )"
               R"("patch": {"unisonCopies": 1, "unisonDetune": "0.180", "unisonWidth": "0.500", "mono": false, )"
               R"("legato": false, "retrigger": true, "filterEnv": "0.020/0.300/0.500/0.300"}, )"
               R"("worst": [{"atMs": "312.5", "severity": "0.500", "ratio": "1250.0", "jerk": "0.50000", )"
               R"("floor": "0.000400", "voices": 3, "shape": ["0.00000", "0.10000", "0.20000", "0.30000", )"
               R"("0.40000", "0.90000", "-0.10000", "-0.20000"]}]})");
}

TEST (ClickReport, PatchSettingsFollowTheParametersOrTheirFallbacks)
{
    std::atomic<float> voices { 0.0f }, detune { 0.25f }, width { 0.75f }, mono { 1.0f }, legato { 0.4f },
        retrigger { 0.0f }, attack { 0.1f }, decay { 0.2f }, sustain { 0.3f }, release { 0.4f };
    ClickPatchParameters p { &voices, &detune, &width, &mono, &legato, &retrigger, &attack, &decay, &sustain, &release };

    const auto s = p.read();
    EXPECT_EQ (s.unisonDetune, 0.25f);
    EXPECT_EQ (s.unisonWidth, 0.75f);
    EXPECT_TRUE (s.mono);
    EXPECT_FALSE (s.legato);
    EXPECT_FALSE (s.retrigger);
    EXPECT_EQ (s.filterEnv[3], 0.4f);

    // The copies stay within 1 to 8: 3.0 gives 8 and -0.5 gives 1. NaN needs a defined result too,
    // since converting it to int is undefined in C++; it gives 1.
    const std::vector<std::pair<float, int>> copies {
        { 0.0f, 1 }, { 0.0625f, 1 }, { 0.125f, 2 }, { 0.5f, 5 }, { 0.99f, 8 }, { 1.0f, 8 }, { 3.0f, 8 }, { -0.5f, 1 },
        { std::numeric_limits<float>::quiet_NaN(), 1 },
    };
    for (const auto& [v, n] : copies)
    {
        voices = v;
        EXPECT_EQ (p.read().unisonCopies, n) << v;
    }

    const ClickPatchSettings fallback = ClickPatchParameters {}.read();
    EXPECT_EQ (fallback.unisonCopies, 1);
    EXPECT_EQ (fallback.unisonDetune, 0.18f);
    EXPECT_EQ (fallback.unisonWidth, 0.5f);
    EXPECT_FALSE (fallback.mono);
    EXPECT_FALSE (fallback.legato);
    EXPECT_TRUE (fallback.retrigger);
    EXPECT_EQ (fallback.filterEnv, (std::array<float, 4> { 0.02f, 0.3f, 0.5f, 0.3f }));
}

TEST (ClickReport, DetectorReportsReadThePatchWhenTheyAreMade)
{
    std::atomic<float> voices { 0.25f }, mono { 1.0f };
    ClickBench bench;
    ClickPatchParameters p;
    // Only two pointers are set; the others stay null and take their fallbacks, which is why
    // retrigger is true below. A value of 0.25 gives 3 copies.
    p.unisonVoices = &voices;
    p.voiceMono = &mono;
    bench.detector.setPatchParameters (p);
    bench.stepAt = window + 10;
    bench.run (2 * window);
    ASSERT_EQ (bench.sink.clicks.size(), 1u);
    EXPECT_EQ (bench.sink.clicks[0].patch.unisonCopies, 3);
    EXPECT_TRUE (bench.sink.clicks[0].patch.mono);
    EXPECT_TRUE (bench.sink.clicks[0].patch.retrigger);
}
} // namespace
