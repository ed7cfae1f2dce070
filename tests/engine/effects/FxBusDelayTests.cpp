// DELAY measured: where a click comes back, free and synced to the tempo; how
// its echoes decay (bit-reduced too), alternate in ping-pong and sound in each
// character.

#include "tests/engine/effects/BusTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace brevalon;
using test::BusRig;
using test::EffectSetting;
namespace bus = test::bus;

// "delay-time" for a free time in seconds (1 ms to 10 s).
float freeTime (double seconds)
{
    // The inverse of 1 ms * 10000^v: 1 ms gives 0, 100 ms gives 0.5 and 10 s gives 1. Seconds must
    // be above 0, as 0 has no logarithm.
    return (float) (std::log (seconds * 1000.0) / std::log (10000.0));
}

// "delay-time" for tempo division i of 16.
float division (int i)
{
    // The centre of the choice's range, so that rounding cannot slip into a neighbour: division 8
    // gives 8.5 / 16 = 0.53125, halfway between 0.5 and 0.5625.
    return ((float) i + 0.5f) / 16.0f;
}

// Plain settings: Digital, no pre-delay, width or offset, no feedback.
std::vector<EffectSetting> plainDelay (float time, float sync, float feedback = 0.0f)
{
    return { { "delay-time", time }, { "delay-feedback", feedback }, { "delay-mix", 1.0f }, { "delay-sync", sync },
             { "ping-pong", 0.0f }, { "delay-pre", 0.0f }, { "delay-width", 0.0f }, { "delay-mode", 0.0f },
             { "delay-hi-cut", 1.0f }, { "delay-bits", 1.0f }, { "delay-diffuse", 0.0f }, { "delay-offset-r", 0.5f },
             { "delay-feedback-r", 0.5f }, { "delay-cross", 0.0f }, { "delay-lo-cut", 0.0f } };
}

// The samples of a channel that are not 0.
std::vector<int> soundingSamples (const juce::AudioBuffer<float>& b, int channel)
{
    // The comparison with 0 is exact, so even a tiny residue beside an echo counts as a sounding
    // sample.
    std::vector<int> at;
    for (int k = 0; k < b.getNumSamples(); ++k)
        if (b.getSample (channel, k) != 0.0f)
            at.push_back (k);
    return at;
}

double energy (const juce::AudioBuffer<float>& b, int channel, int start, int count)
{
    double sum = 0.0;
    for (int k = start; k < std::min (start + count, b.getNumSamples()); ++k)
        sum += (double) b.getSample (channel, k) * b.getSample (channel, k);
    return sum;
}

TEST (FxBusDelay, AClickComesBackAfterExactlyTheSetTime)
{
    struct Case
    {
        const char* name;
        double rate;
        float time;
        float sync;
        double tempo;
        int expected;
    };
    // Free cases expect time * rate, synced ones beats * 60 / tempo * rate: 1/4. is 1.5 beats, so
    // 1.5 * 0.5 s * 48000 = 36000, and 1/16 at 90 BPM is 0.25 * 0.6667 s * 44100 = 7350. Each time
    // falls on a whole sample, which the exact check of the position needs.
    const Case cases[] = {
        { "250 ms at 48 kHz", 48000.0, freeTime (0.25), 0.0f, 120.0, 12000 },
        { "250 ms at 44.1 kHz", 44100.0, freeTime (0.25), 0.0f, 120.0, 11025 },
        { "1 ms", 48000.0, 0.0f, 0.0f, 120.0, 48 },
        { "40 ms at 192 kHz", 192000.0, freeTime (0.04), 0.0f, 120.0, 7680 },
        { "1/4 at 120 BPM", 48000.0, division (8), 1.0f, 120.0, 24000 },
        { "1/8 at 120 BPM", 48000.0, division (5), 1.0f, 120.0, 12000 },
        { "1/4. at 120 BPM", 48000.0, division (10), 1.0f, 120.0, 36000 },
        { "1/16 at 90 BPM", 44100.0, division (2), 1.0f, 90.0, 7350 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BusRig rig (c.rate, 512);
        rig.p().transport.tempo = c.tempo;
        rig.put (0, bus::delay, bus::series, plainDelay (c.time, c.sync));
        // In the 1 ms case the extra 1000 samples have room for 20 further echoes, so a count of
        // two there also shows that feedback 0 repeats nothing. The longer cases end before a
        // second echo could arrive.
        const auto result = rig.run (test::click (c.expected + 1000));
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto at = soundingSamples (result.out, channel);
            // These are the dry click at 0 and one echo: the dry signal stays even with the mix at
            // 1. The assertion stops the test before at[1] is read from a shorter list.
            ASSERT_EQ (at.size(), 2u);
            EXPECT_EQ (at[0], 0);
            EXPECT_EQ (at[1], c.expected);
            EXPECT_FLOAT_EQ (result.out.getSample (channel, c.expected), 1.0f);
        }
    }
}

TEST (FxBusDelay, EchoesDecayBelowFullFeedback)
{
    BusRig rig;
    const int period = 480; // 10 ms
    rig.put (0, bus::delay, bus::series, plainDelay (freeTime (0.01), 0.0f, 0.9f));
    const auto result = rig.run (test::click (20 * period));
    // Each window opens 8 samples before its echo and is one period long, so neighbouring windows
    // meet without overlapping and each holds a single echo.
    double previous = energy (result.out, 0, period - 8, period);
    EXPECT_GT (previous, 0.1);
    for (int echo = 2; echo < 20; ++echo)
    {
        const double e = energy (result.out, 0, echo * period - 8, period);
        EXPECT_LT (e, previous) << echo;
        previous = e;
    }
    // Energy falls with the square of the gain per pass. From 1 at the first echo, getting below
    // 1e-4 at the 19th takes 18 passes at a gain under about 0.77.
    EXPECT_LT (previous, 1.0e-4);
}

TEST (FxBusDelay, BitReducedEchoesAtFullFeedbackStayOnTheirStepsAndEnd)
{
    // "delay-bits" 0.7 is 8 bits: the echoes stay on steps of 2 / 128 while
    // they sound, and end at 0 once they fall below one step.
    const float step = 2.0f / 128.0f;
    const int period = 4800; // 100 ms
    {
        BusRig rig;
        auto settings = plainDelay (freeTime (0.1), 0.0f, 1.0f);
        // This entry follows the "delay-bits" 1.0 from plainDelay, and the test relies on the
        // later value winning.
        settings.push_back ({ "delay-bits", 0.7f });
        rig.put (0, bus::delay, bus::series, settings);
        const auto result = rig.run (test::click (60 * period));
        EXPECT_GT (std::abs (result.out.getSample (0, period)), 0.5f) << "the first echo";
        for (int k = 1; k < result.out.getNumSamples(); ++k)
        {
            const float steps = result.out.getSample (0, k) / step;
            ASSERT_NEAR (steps, std::round (steps), 1.0e-3f) << k;
        }
        // The end must be exactly 0. If values were rounded to the nearest step, one step times a
        // gain of 0.95 would round back to one step and the echo would repeat for ever.
        EXPECT_EQ (test::peakMagnitude (result.out, 50 * period, 10 * period), 0.0f) << "the echoes ended";
    }

}

TEST (FxBusDelay, PingPongAlternatesTheChannels)
{
    BusRig rig;
    const int period = 2400; // 50 ms
    auto settings = plainDelay (freeTime (0.05), 0.0f, 0.8f);
    settings.push_back ({ "ping-pong", 1.0f });
    rig.put (0, bus::delay, bus::series, settings);
    auto input = test::click (6 * period + 100);
    input.setSample (1, 0, 0.0f); // the click on the left only
    const auto result = rig.run (input);
    for (int echo = 1; echo <= 5; ++echo)
    {
        const double left = energy (result.out, 0, echo * period - 8, 64);
        const double right = energy (result.out, 1, echo * period - 8, 64);
        const bool onRight = echo % 2 == 1;
        EXPECT_GT (onRight ? right : left, 1.0e-4) << echo;
        EXPECT_EQ (onRight ? left : right, 0.0) << echo;
    }
}

TEST (FxBusDelay, EachCharacterIsDistinctAndFiniteAtFullFeedback)
{
    std::vector<juce::AudioBuffer<float>> outputs;
    for (const float mode : { 0.0f, 0.5f, 1.0f }) // Digital, Tape, BBD
    {
        SCOPED_TRACE (mode);
        BusRig rig;
        rig.setBus ("fx-feedback", 1.0f);
        auto settings = plainDelay (freeTime (0.03), 0.0f, 1.0f);
        for (const EffectSetting& s : std::vector<EffectSetting> { { "delay-mode", mode }, { "delay-cross", 1.0f }, { "delay-feedback-r", 1.0f },
                                                                   { "delay-wow", 1.0f }, { "delay-sat", 1.0f }, { "delay-noise", 1.0f },
                                                                   { "delay-bits", 0.7f }, { "delay-diffuse", 1.0f }, { "delay-hi-cut", 0.5f } })
            settings.push_back (s);
        rig.put (0, bus::delay, bus::series, settings);
        auto input = test::noise (0.9f, 96000);
        // The noise stops after 4800 samples (0.1 s), so the rms taken from one second on measures
        // echoes alone.
        for (int c = 0; c < 2; ++c)
            input.clear (c, 4800, 96000 - 4800);
        const auto result = rig.run (input);
        EXPECT_TRUE (test::allFinite (result.out));
        EXPECT_LT (test::peakMagnitude (result.out), 64.0f);
        // Tape and BBD still ring after a second; the bit-reduced Digital
        // echoes have fallen below their last step and ended.
        if (mode == 0.0f)
            EXPECT_EQ (test::rms (result.out, 0, 48000, 48000), 0.0);
        else
            EXPECT_GT (test::rms (result.out, 0, 48000, 48000), 1.0e-4);
        outputs.push_back (result.out);
    }
    // Each pair is compared from sample 4800 on, after the input has ended, so a difference comes
    // from the echoes and not from the noise.
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            EXPECT_GT (test::largestDifference (outputs[i], outputs[j], 4800, 48000), 0.05f) << i << " " << j;
}
} // namespace
