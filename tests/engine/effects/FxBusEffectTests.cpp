// The FX bus's per-sample effects: finite and bounded at every extreme of
// every parameter at 44.1 and 192 kHz, independent of the block size, the
// behaviours each effect is defined by, and the reset of a slot whose state
// meets a number that is not finite or a level no signal reaches.

#include "tests/engine/effects/BusTestSupport.h"

#include "engine/effects/FxSlotState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace brevalon;
using test::BusRig;
using test::EffectSetting;
namespace bus = test::bus;

// The sweep over the extremes and the runaway test both loop over this list, so a per-sample
// effect missing here is missed by both. REVERB and CONV are not in it; the tests that need them
// place them by hand.
constexpr int sampleEffects[] = { bus::chorus, bus::flanger, bus::phaser, bus::exciter, bus::crush, bus::delay,
                                  bus::ruin,   bus::filter,  bus::ring,   bus::reson,   bus::shift };

// Every parameter of the type at `base`, its mix at 1, one parameter at `value`.
std::vector<EffectSetting> settingsWith (int type, float base, int parameter, float value)
{
    std::vector<EffectSetting> settings;
    // The swept parameter is looked at before the mix, so sweeping the mix itself really sets it
    // to 0 or 1. A parameter of -1 matches no index and leaves everything but the mix at base.
    for (int i = 0; i < fxrack::parameterCount (type); ++i)
    {
        const char* name = fxrack::effectParameters[type].parameter[i];
        const float v = i == parameter ? value : (i == fxbus::mixParameterIndex (type) ? 1.0f : base);
        settings.emplace_back (name, v);
    }
    return settings;
}

TEST (FxBusEffects, EveryEffectStaysFiniteAndBoundedAtTheExtremesOfEveryParameter)
{
    for (const double rate : { 44100.0, 192000.0 })
    {
        // One rig serves all the types and cases at a rate, which is why each case below has to
        // reset slot 0 before it runs.
        BusRig rig (rate, 512);
        // At 192 kHz FILTER runs its shapers four times oversampled.
        rig.setBus ("oversampling", rate > 100000.0 ? 1.0f : 0.0f);
        const auto input = test::noise (0.9f, (int) (0.15 * rate));
        for (const int type : sampleEffects)
        {
            std::vector<std::pair<std::string, std::vector<EffectSetting>>> cases;
            // Even here the mix is 1, because at mix 0 a fault in the effect could stay out of the
            // output.
            cases.push_back ({ "all at 0", settingsWith (type, 0.0f, -1, 0.0f) });
            cases.push_back ({ "all at 1", settingsWith (type, 1.0f, -1, 0.0f) });
            for (int i = 0; i < fxrack::parameterCount (type); ++i)
                for (const float value : { 0.0f, 1.0f })
                    cases.push_back ({ std::string (fxrack::effectParameters[type].parameter[i]) + (value > 0.0f ? " at 1" : " at 0"),
                                       settingsWith (type, 0.5f, i, value) });
            // The bus's own feedback scales DELAY's.
            rig.setBus ("fx-feedback", type == bus::delay ? 1.0f : 0.0f);

            for (const auto& [name, settings] : cases)
            {
                SCOPED_TRACE (std::string (fxrack::displayName (type)) + ", " + name + ", " + std::to_string ((int) rate) + " Hz");
                // Without this reset, echoes or filter memory from the previous case would run
                // into this one, and a failure could be reported under the wrong name.
                rig.p().resetFxSlotStates (0);
                rig.p().fxSlots[0].busMix = -1.0f;
                rig.put (0, type, bus::series, settings);
                const auto result = rig.run (input);
                ASSERT_TRUE (test::allFinite (result.out));
                EXPECT_LT (test::peakMagnitude (result.out), 64.0f);
                // The state is checked as well as the output, since a bad number can sit in a
                // filter or a ring without having reached the output by the end of the run.
                EXPECT_TRUE (fxbus::isSampleEffectStateFinite (rig.p().fxSlots[0], type));
            }
        }
    }
}

TEST (FxBusEffects, TheOutputDoesNotDependOnTheBlockSize)
{
    // Two racks covering every per-sample effect (and REVERB), spread over the lanes.
    struct Slot
    {
        int type, lane;
        std::vector<EffectSetting> settings;
    };
    // Each rack puts two effects in the Series lane, two in lane A and two in lane B, so every
    // lane also has one effect feeding on another's output.
    const std::vector<std::vector<Slot>> racks = {
        { { bus::chorus, bus::series, { { "chorus-mix", 0.7f }, { "chorus-feedback", 0.5f }, { "chorus-width", 0.6f } } },
          { bus::flanger, bus::laneA, { { "flanger-mix", 1.0f }, { "flanger-feedback", 0.8f }, { "flanger-depth", 0.7f } } },
          { bus::phaser, bus::laneB, { { "phaser-mix", 1.0f }, { "phaser-feedback", 0.6f }, { "phaser-stages", 0.9f } } },
          { bus::exciter, bus::series, { { "exciter-drive", 0.6f }, { "exciter-mix", 0.8f }, { "exciter-gate", 0.3f } } },
          { bus::crush, bus::laneA, { { "crush-bits", 0.4f }, { "crush-rate", 0.5f }, { "crush-mix", 1.0f } } },
          { bus::delay, bus::laneB, { { "delay-time", 0.3f }, { "delay-mix", 1.0f }, { "delay-feedback", 0.7f }, { "delay-mode", 0.5f }, { "delay-wow", 0.8f } } } },
        { { bus::ruin, bus::series, { { "ruin-drive", 0.5f }, { "ruin-mix", 0.8f }, { "ruin-mode", 0.5f } } },
          { bus::filter, bus::laneA, { { "fx-filter-type", 0.45f }, { "fx-filter-res", 0.8f }, { "fx-filter-mix", 1.0f } } },
          { bus::ring, bus::laneB, { { "ring-freq", 0.4f }, { "ring-mix", 1.0f }, { "ring-feedback", 0.5f }, { "ring-spread", 0.5f } } },
          { bus::reson, bus::series, { { "reson-freq", 0.5f }, { "reson-res", 0.7f }, { "reson-mix", 0.6f } } },
          { bus::shift, bus::laneA, { { "shift-freq", 0.8f }, { "shift-mix", 1.0f }, { "shift-feedback", 0.4f }, { "shift-spread", 0.5f } } },
          { bus::reverb, bus::laneB, { { "reverb-size", 0.6f }, { "reverb-mix", 0.5f }, { "reverb-pre", 0.1f }, { "reverb-lo-cut", 0.3f } } } },
    };
    const auto input = test::noise (0.5f, 8192);
    for (size_t r = 0; r < racks.size(); ++r)
    {
        SCOPED_TRACE ("rack " + std::to_string (r));
        // The first entry, run in blocks of 4096, is the reference that the other two runs are
        // compared with.
        std::vector<test::BusOutput> results;
        for (const auto& sizes : std::vector<std::vector<int>> { { 4096 }, { 1 }, { 7, 64, 333, 4096 } })
        {
            // Each run gets a new rig so that all three start from the same state. It is prepared
            // for 4096 samples, the largest block in the lists.
            BusRig rig (48000.0, 4096);
            rig.setBus ("fx-chain-ab", 1.0f);
            rig.setBus ("fx-lane-b-pan", 0.3f);
            for (size_t s = 0; s < racks[r].size(); ++s)
                rig.put ((int) s, racks[r][s].type, racks[r][s].lane, racks[r][s].settings);
            results.push_back (rig.run (input, nullptr, nullptr, sizes));
        }
        // The three feeds are compared besides the output, so a dependence on the block size in
        // one of them shows even where the sum would hide it.
        for (size_t i = 1; i < results.size(); ++i)
        {
            EXPECT_LT (test::largestDifference (results[i].out, results[0].out, 0, 8192), 1.0e-6f) << i;
            for (int f = 0; f < 3; ++f)
                EXPECT_LT (test::largestDifference (results[i].feeds[(size_t) f], results[0].feeds[(size_t) f], 0, 8192), 1.0e-6f) << i;
        }
        // Silent runs would agree with each other too; this makes sure that the last feed carried
        // a signal.
        EXPECT_GT (test::peakMagnitude (results[0].feeds[2]), 0.01f);
    }
}

//==============================================================================
// Plans: how parameters become settings.

fxbus::PlanInput planOf (int type, const std::vector<std::pair<int, float>>& values, double rate = 48000.0)
{
    fxbus::PlanInput input;
    input.type = type;
    input.on = true;
    // Parameters a test does not name stay at 0.5, so an expectation can depend on that middle
    // value as well as on the ones listed.
    input.values.fill (0.5f);
    for (const auto& [i, v] : values)
        input.values[(size_t) i] = v;
    // The copy is taken after the overrides, so both arrays agree on return. A test that changes
    // values afterwards leaves raw as it was.
    input.raw = input.values;
    input.sampleRate = rate;
    // At 48 kHz this is about 616800 samples, more than the 480000 of the longest free delay time;
    // a shorter ring could limit the lengths expected below.
    input.delayRingLength = (int) std::ceil (12.85 * rate);
    input.preDelayRingLength = (int) std::ceil (0.25 * rate) + 2;
    return input;
}

FxBusSlotSettings planned (int type, const std::vector<std::pair<int, float>>& values, double rate = 48000.0)
{
    // Planning starts from newly made settings each time, so no result depends on a plan made
    // before it.
    FxBusSlotSettings settings;
    fxbus::planSlot (planOf (type, values, rate), settings);
    return settings;
}

TEST (FxBusEffects, PlansTurnTheParametersIntoTheirSettings)
{
    // The switch lies exactly at 0.5: just below it the polarity is still positive, and 0.5 itself
    // is already negative.
    EXPECT_EQ (planned (bus::flanger, { { 5, 0.49f } }).polarity, 1.0f);
    EXPECT_EQ (planned (bus::flanger, { { 5, 0.5f } }).polarity, -1.0f);
    // Four equal ranges give 2, 4, 6 and 8 stages: 0.6 * 4 = 2.4 falls in the third range, so 6.
    // At 1.0 the product is 4, one past the last range, and the result has to stay at 8.
    for (const auto& [v, stages] : std::vector<std::pair<float, int>> { { 0.0f, 2 }, { 0.24f, 2 }, { 0.25f, 4 }, { 0.6f, 6 }, { 0.75f, 8 }, { 1.0f, 8 } })
        EXPECT_EQ (planned (bus::phaser, { { 3, v } }).phaserStages, stages) << v;
    // The shift is planned in cycles per sample, hence the division by the rate. Parameter 1 picks
    // the range, 40 Hz below 0.5 and 1000 Hz from 0.5 up, and parameter 0 runs from minus to plus
    // that range with no shift at its centre.
    EXPECT_FLOAT_EQ (planned (bus::shift, { { 0, 1.0f }, { 1, 0.49f } }).shiftFrequency, 40.0f / 48000.0f);
    EXPECT_FLOAT_EQ (planned (bus::shift, { { 0, 0.0f }, { 1, 0.5f } }).shiftFrequency, -1000.0f / 48000.0f);
    EXPECT_EQ (planned (bus::shift, { { 0, 0.5f } }).shiftFrequency, 0.0f);
    // The hold is counted in samples and is never below 1 at these ends: 1 takes each sample as it
    // comes, 49 keeps one value for 49 samples.
    EXPECT_EQ (planned (bus::crush, { { 1, 1.0f } }).holdLength, 1);
    EXPECT_EQ (planned (bus::crush, { { 1, 0.0f } }).holdLength, 49);
    EXPECT_EQ (planned (bus::crush, { { 0, 0.0f } }).bitDepth, 1);
    // FILTER's cutoff reaches 18 kHz at most.
    EXPECT_FLOAT_EQ (planned (bus::filter, { { 1, 1.0f } }).cutoffHz, 18000.0f);
    // The 43 models are numbered 0 to 42, so a value of 1.0 must be held at the last one instead
    // of giving 43.
    EXPECT_EQ (planned (bus::filter, { { 0, 1.0f } }).filterModel, 42);
    EXPECT_EQ (planned (bus::ruin, { { 1, 1.0f } }).ruinMode, 2);
    EXPECT_EQ (planned (bus::ruin, { { 2, 0.5f } }).ruinBias, 0.0f);

    // RESON at 48 kHz, 6 kHz with spread 1: 6, 18 and 54 kHz, the upper two
    // limited to 12 kHz; at the lowest resonance (Q 1) a band that high would
    // make the loop unstable and is held below its limit.
    const auto reson = planned (bus::reson, { { 0, 1.0f }, { 1, 1.0f }, { 2, 1.0f } });
    // The loop coefficient is 2 * sin (pi * f / rate): 6 kHz gives 2 * sin (pi / 8) = 0.765, and
    // the 12 kHz limit below gives 2 * sin (pi / 4) = 1.414.
    EXPECT_NEAR (reson.resonatorFrequency[0], 2.0 * std::sin (juce::MathConstants<double>::pi * 6000.0 / 48000.0), 1.0e-5);
    EXPECT_NEAR (reson.resonatorFrequency[1], 2.0 * std::sin (juce::MathConstants<double>::pi * 0.25), 1.0e-5);
    EXPECT_EQ (reson.resonatorFrequency[2], reson.resonatorFrequency[1]);
    const auto lowQ = planned (bus::reson, { { 0, 1.0f }, { 1, 1.0f }, { 2, 0.0f } });
    // This is the loop's stability condition, f * f + 2 * f * d < 4. With f at 1.414 the sum is 2
    // + 2.83 * d, which reaches 4 once the damping d is about 0.707, so for stronger damping the
    // frequency has to come down.
    EXPECT_LT (lowQ.resonatorFrequency[1] * lowQ.resonatorFrequency[1] + 2.0f * lowQ.resonatorFrequency[1] * lowQ.resonatorDamping, 4.0f);

    // Switched off, every mix is 0.
    auto off = planOf (bus::chorus, { { 2, 1.0f } });
    off.on = false;
    FxBusSlotSettings settings;
    fxbus::planSlot (off, settings);
    EXPECT_EQ (settings.mix, 0.0f);
    EXPECT_EQ (settings.targetMix, 0.0f);
}

TEST (FxBusEffects, DelayPlansItsTimesDistancesAndFeedback)
{
    // Synced "1/4" at 120 BPM: 24000 samples; free: 1 ms to 10 s.
    auto synced = planOf (bus::delay, { { 0, 8.5f / 16.0f }, { 3, 1.0f }, { 6, 0.0f }, { 16, 0.5f }, { 5, 0.0f } });
    // planOf takes no tempo, so it is set on the returned input before planning. Choice 8 is one
    // beat: 60 / 120 * 48000 = 24000 samples.
    synced.tempo = 120.0;
    FxBusSlotSettings s;
    fxbus::planSlot (synced, s);
    EXPECT_EQ (s.delayLength, 24000);
    EXPECT_FLOAT_EQ (s.readDistanceLeft, 24000.0f);
    EXPECT_FLOAT_EQ (s.readDistanceRight, 24000.0f);
    // With sync at 0 the ends of the free range are 0.001 * 48000 = 48 samples here and 10 * 48000
    // = 480000 in the next check.
    EXPECT_EQ (planned (bus::delay, { { 0, 0.0f }, { 3, 0.0f } }).delayLength, 48);
    EXPECT_EQ (planned (bus::delay, { { 0, 1.0f }, { 3, 0.0f } }).delayLength, 480000);

    // "delay-offset-r" 1 triples the right distance, 0 divides it by 3.
    const auto wide = planned (bus::delay, { { 0, 0.5f }, { 3, 0.0f }, { 5, 0.0f }, { 6, 0.0f }, { 16, 1.0f } });
    // The distances are compared with each other, not with fixed lengths, so the check does not
    // rest on the delay time chosen. The scale is even about the centre: 1/3 at 0, 1 at 0.5 and 3
    // at 1.
    EXPECT_NEAR (wide.readDistanceRight, 3.0f * wide.readDistanceLeft, 0.01f);
    const auto narrow = planned (bus::delay, { { 0, 0.5f }, { 3, 0.0f }, { 5, 0.0f }, { 6, 0.0f }, { 16, 0.0f } });
    EXPECT_NEAR (narrow.readDistanceRight, narrow.readDistanceLeft / 3.0f, 0.01f);

    // Feedback 1 with the bus's feedback at 1: 0.98, scaled to 0.95.
    auto full = planOf (bus::delay, { { 1, 1.0f }, { 17, 0.5f }, { 18, 0.0f } });
    full.busFeedback = 1.0f;
    fxbus::planSlot (full, s);
    EXPECT_FLOAT_EQ (s.feedbackLeft, 0.95f);
    // With cross feedback, each side and the cross together stay at 0.95, and
    // so the echoes decay.
    for (const float cross : { 0.2f, 0.5f, 1.0f })
    {
        full.values[18] = cross;
        fxbus::planSlot (full, s);
        // What comes back to a side is at most its own feedback plus the cross feedback times the
        // louder side. With that sum at 0.95 or less the peak shrinks on each round: 0.6 + 0.35
        // turns a peak of 1 into at most 0.95. The small addition allows for float rounding.
        EXPECT_LE (std::max (s.feedbackLeft, s.feedbackRight) + s.crossFeedback, 0.95f + 1.0e-6f) << cross;
        // The limit must not be met by dropping the cross feedback altogether.
        EXPECT_GT (s.crossFeedback, 0.0f);
    }

    // "delay-bits" at 1 (16 bits) quantises nothing; at 0 the step is 2.
    EXPECT_EQ (planned (bus::delay, { { 7, 0.0f }, { 9, 1.0f } }).quantisationStep, 0.0f);
    EXPECT_EQ (planned (bus::delay, { { 7, 0.0f }, { 9, 0.0f } }).quantisationStep, 2.0f);
}

//==============================================================================
// Behaviours.

TEST (FxBusEffects, RingWithShapeOneMultipliesBySquareWave)
{
    BusRig rig;
    rig.put (0, bus::ring, bus::series, { { "ring-freq", 0.6f }, { "ring-shape", 1.0f }, { "ring-mix", 1.0f }, { "ring-feedback", 0.0f } });
    const auto x = test::noise (0.5f, 4096);
    const auto result = rig.run (x);
    int flips = 0;
    for (int k = 0; k < 4096; ++k)
    {
        // Dividing the output by the input recovers the carrier, which needs every noise sample to
        // be different from 0. A square carrier leaves the size alone and only turns the sign.
        const float ratio = result.out.getSample (0, k) / x.getSample (0, k);
        ASSERT_NEAR (std::abs (ratio), 1.0f, 1.0e-5f) << k;
        // A flip is a change of sign between neighbouring ratios; k > 0 keeps the read of the
        // sample before inside the buffer.
        if (k > 0 && (ratio > 0.0f) != (result.out.getSample (0, k - 1) / x.getSample (0, k - 1) > 0.0f))
            ++flips;
    }
    // Without this, a carrier stuck at 1 or -1 would pass the check of the size above.
    EXPECT_GT (flips, 2);
}

TEST (FxBusEffects, ShiftMovesEveryFrequencyByTheSetAmount)
{
    // Sines moved up and down by 40 Hz, 500 Hz and 1 kHz: the image on the
    // other side of the input stays far below.
    struct Case
    {
        float frequency, range;
        double input, expected, image;
    };
    // In the wide range 0.75 stands for 1000 * (2 * 0.75 - 1) = 500 Hz up, so 1000 Hz becomes
    // 1500. The image mirrors the result about the input: 1500 Hz moved down to 500 has its image
    // at 2 * 1500 - 500 = 2500.
    for (const auto& c : { Case { 1.0f, 0.0f, 1000.0, 1040.0, 960.0 }, Case { 0.0f, 0.0f, 1000.0, 960.0, 1040.0 },
                           Case { 0.0f, 1.0f, 1500.0, 500.0, 2500.0 }, Case { 0.75f, 1.0f, 1000.0, 1500.0, 500.0 } })
    {
        SCOPED_TRACE (c.expected);
        BusRig rig;
        rig.put (0, bus::shift, bus::series, { { "shift-freq", c.frequency }, { "shift-range", c.range }, { "shift-mix", 1.0f },
                                              { "shift-spread", 0.0f }, { "shift-feedback", 0.0f } });
        const auto result = rig.run (test::sine (c.input, 0.5f, rig.rate, 32768));
        // The first 8192 samples are skipped to let the effect settle. The 16384 analysed end at
        // 24576, inside the 32768 rendered, and give bins of 48000 / 16384 = 2.93 Hz, so the 4 Hz
        // tolerance below is a little over one bin.
        const auto power = test::spectrumOf (result.out, 0, 8192, 14);
        EXPECT_NEAR (test::peakFrequency (power, rig.rate), c.expected, 4.0);
        // A factor of 1000 in power is 30 dB. The 20 Hz bands are wider than the main lobe of the
        // Hann window, four bins or about 12 Hz.
        EXPECT_GT (test::bandPower (power, rig.rate, c.expected - 10.0, c.expected + 10.0),
                   1000.0 * test::bandPower (power, rig.rate, c.image - 10.0, c.image + 10.0));
    }
}

TEST (FxBusEffects, CrushHoldsAndQuantisesAsSet)
{
    BusRig rig;
    const auto x = test::noise (0.8f, 2048);
    // A new value every 49 samples, on the 1-bit grid -1, 0, 1.
    rig.put (0, bus::crush, bus::series, { { "crush-bits", 0.0f }, { "crush-rate", 0.0f }, { "crush-mix", 1.0f }, { "crush-tone", 1.0f } });
    const auto coarse = rig.run (x);
    for (int k = 0; k < 2048; ++k)
    {
        const float v = coarse.out.getSample (0, k);
        ASSERT_TRUE (v == -1.0f || v == 0.0f || v == 1.0f) << k;
        // New values are taken at 0, 49, 98 and so on; at all other samples the output must equal
        // the one before. Leaving out k = 0 also keeps k - 1 from going below the buffer.
        if (k % 49 != 0)
        {
            ASSERT_EQ (v, coarse.out.getSample (0, k - 1)) << k;
        }
    }
    // Every sample held at 16 bits: the input on a fine grid.
    rig.p().resetFxSlotStates (0);
    // The slot is reset before this second run because the first stopped partway through a hold:
    // 2048 = 41 * 49 + 39.
    rig.put (0, bus::crush, bus::series, { { "crush-bits", 1.0f }, { "crush-rate", 1.0f }, { "crush-mix", 1.0f }, { "crush-tone", 1.0f } });
    const auto fine = rig.run (x);
    // The tolerance is one step of a 16-bit grid over -1 to 1, 2 / 65536 = 1 / 32768.
    EXPECT_LT (test::largestDifference (fine.out, x, 0, 2048), 1.0f / 32768.0f);
}

TEST (FxBusEffects, ExciterWithoutDriveAddsNothing)
{
    BusRig rig;
    rig.put (0, bus::exciter, bus::series, { { "exciter-drive", 0.0f }, { "exciter-mix", 1.0f }, { "exciter-harmonics", 1.0f },
                                            { "exciter-gate", 0.5f } });
    const auto x = test::noise (0.8f, 2048);
    // The difference must be exactly 0 at full mix, so the effect has to add its harmonics to an
    // untouched dry signal and not replace it.
    EXPECT_EQ (test::largestDifference (rig.run (x).out, x, 0, 2048), 0.0f);
}

TEST (FxBusEffects, FilterDelaysItsDrySignalByTheOversamplingLatency)
{
    // Model 18 has four stages with shaping between them: 35 samples at 2x and 4x.
    const float model = (18.0f + 0.5f) / 43.0f;
    for (const auto& [oversampling, delay] : std::vector<std::pair<float, int>> { { 0.0f, 0 }, { 0.5f, 35 }, { 1.0f, 35 } })
    {
        SCOPED_TRACE (oversampling);
        BusRig rig;
        rig.setBus ("oversampling", oversampling);
        // At mix 0 only the dry path is heard. It still has to be delayed, or it would be out of
        // step with the filtered signal at mixes in between.
        rig.put (0, bus::filter, bus::series, { { "fx-filter-type", model }, { "fx-filter-mix", 0.0f } });
        const auto x = test::noise (0.5f, 1024);
        // The comparison starts at output sample delay and reads the input delay samples earlier,
        // so its first read is input sample 0. At a delay of 35 it covers 1024 - 35 = 989 samples
        // and leaves out the first 35 of the output.
        EXPECT_EQ (test::largestDifference (rig.run (x).out, x, delay, 1024 - delay, delay), 0.0f);
    }
}

TEST (FxBusEffects, AResonatorAtItsLowestResonanceAndHighestBandStaysFinite)
{
    for (const double rate : { 44100.0, 48000.0, 192000.0 })
    {
        BusRig rig (rate);
        rig.put (0, bus::reson, bus::series, { { "reson-freq", 1.0f }, { "reson-spread", 1.0f }, { "reson-res", 0.0f }, { "reson-mix", 1.0f } });
        const auto result = rig.run (test::noise (0.9f, 48000));
        EXPECT_TRUE (test::allFinite (result.out)) << rate;
        // The bound here is 1 for an input of up to 0.9, far tighter than the 64 used for the
        // other effects.
        EXPECT_LE (test::peakMagnitude (result.out), 1.0f);
    }
}

//==============================================================================
// Runaway feedback and values that are not finite.

TEST (FxBusEffects, ASlotWhoseStateRunsAwayIsResetAndLeavesNothingBehind)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // 1.0e30 is finite, so a test for finite numbers alone would let it through; it stands for a
    // level that has to be caught by its size.
    for (const int type : sampleEffects)
        for (const float bad : { nan, infinity, 1.0e30f })
        {
            SCOPED_TRACE (std::string (fxrack::displayName (type)) + " " + std::to_string (bad));
            BusRig rig;
            rig.setBus ("fx-feedback", 1.0f);
            auto settings = settingsWith (type, 0.5f, -1, 0.0f);
            // Feedback paths as long as they go.
            for (auto& [name, value] : settings)
                if (std::string (name).find ("feedback") != std::string::npos)
                    value = 1.0f;
            rig.put (0, type, bus::laneA, settings);
            // A second slot with a long memory: a bad number reaching this DELAY would be written
            // to its ring and come round again at full feedback.
            rig.put (1, bus::delay, bus::laneB, { { "delay-time", 0.1f }, { "delay-mix", 1.0f }, { "delay-feedback", 1.0f } });
            rig.setBus ("fx-chain-ab", 1.0f);
            // An ordinary run first fills the rings and filters, so the fault meets a slot in use
            // and not one still at its starting state.
            rig.run (test::noise (0.5f, 2048));

            auto faulty = test::noise (0.5f, 512);
            faulty.setSample (0, 100, bad);
            // The right channel is hit 200 samples after the left, so the slot has to cope with a
            // second fault in the same input.
            faulty.setSample (1, 300, bad);
            const auto hit = rig.run (faulty);
            // The feeds and lane returns are checked for the faulty run itself: the bad samples
            // may not leave the slot even once.
            for (const auto& feed : hit.feeds)
                EXPECT_TRUE (test::allFinite (feed));
            for (const auto& lane : hit.returns)
                EXPECT_TRUE (test::allFinite (lane));

            // Nothing of the fault is carried on: what follows is finite, and
            // the slot hit first starts again from silence.
            const auto after = rig.run (test::noise (0.5f, 4096));
            EXPECT_TRUE (test::allFinite (after.out));
            EXPECT_LT (test::peakMagnitude (after.out), 64.0f);
            // Both slots are checked, the one that was hit and the DELAY, since finite output
            // alone could miss a bad number still waiting in a ring.
            EXPECT_TRUE (fxbus::isSampleEffectStateFinite (rig.p().fxSlots[0], type));
            EXPECT_TRUE (fxbus::isSampleEffectStateFinite (rig.p().fxSlots[1], bus::delay));
        }
}

// An effect with a tail runs on noise, the slot changes to another type for a
// block and back, and silence then comes out as silence: nothing of the first
// run is left. Without the change the tail is there.
TEST (FxBusEffects, ChangingASlotsTypeLeavesNoTail)
{
    // Each of these keeps sounding after its input stops, through feedback, a ring or an impulse
    // response; an effect without a tail would fail the run where the type is kept.
    const std::vector<std::pair<int, std::vector<EffectSetting>>> cases = {
        { bus::chorus, { { "chorus-mix", 1.0f }, { "chorus-feedback", 0.7f } } },
        { bus::flanger, { { "flanger-mix", 1.0f }, { "flanger-feedback", 1.0f } } },
        { bus::delay, { { "delay-time", 0.2f }, { "delay-mix", 1.0f }, { "delay-feedback", 0.9f } } },
        { bus::shift, { { "shift-mix", 1.0f }, { "shift-feedback", 1.0f } } },
        { bus::reverb, { { "reverb-size", 0.8f }, { "reverb-mix", 1.0f } } },
        { bus::convolution, { { "convolution-size", 0.3f }, { "convolution-mix", 1.0f } } },
    };
    for (const bool change : { false, true })
        for (const auto& [type, settings] : cases)
        {
            SCOPED_TRACE (std::string (fxrack::displayName (type)) + (change ? " changed" : " kept"));
            BusRig rig;
            rig.p().setNonRealtime (true); // CONV builds its impulse at once
            rig.put (2, type, bus::laneA, settings);
            rig.run (test::noise (0.5f, 4096));
            if (change)
            {
                // Only the type changes; lane, switch and settings stay as they were. The block of
                // silence is needed so that processing meets the other type: set there and back
                // with no run between, the slot would look unchanged.
                rig.setType (2, bus::crush);
                rig.run (test::silence (512));
                rig.setType (2, type);
            }
            // The slot sits in lane A and its output is read from feeds[1]. With silence going in,
            // whatever is heard there was left by the noise.
            const auto tail = rig.run (test::silence (512));
            if (change)
                EXPECT_EQ (test::peakMagnitude (tail.feeds[1]), 0.0f);
            else
                EXPECT_GT (test::peakMagnitude (tail.feeds[1]), 1.0e-6f);
        }
}

// A slot ring's storage: its first comes zeroed and marked clear (the clear
// that follows it writes nothing), one made anew after use reads as zeros once
// cleared, and the same size again keeps what the ring holds.
TEST (FxSlotRings, ARingIsClearWhenMadeAndAfterAClearWhenMadeAgain)
{
    // The samples are read one by one because hasBeenCleared only reports the buffer's own flag;
    // the test wants the flag and the contents to agree.
    const auto silent = [] (const SlotDelayRing& ring)
    {
        for (int c = 0; c < ring.buffer.getNumChannels(); ++c)
            for (int i = 0; i < ring.buffer.getNumSamples(); ++i)
                if (ring.buffer.getSample (c, i) != 0.0f)
                    return false;
        return true;
    };

    SlotDelayRing ring;
    // The result tells whether storage was made: true here and for the new size further down,
    // false when the size is unchanged.
    ASSERT_TRUE (ring.reserve (2, 4800));
    EXPECT_TRUE (ring.buffer.hasBeenCleared()) << "a first ring is marked clear before anything clears it";
    EXPECT_TRUE (silent (ring));

    // The very last sample of the last channel is marked, so a ring that was cut short or partly
    // wiped would show. Writing it also takes away the buffer's clear flag.
    ring.buffer.setSample (1, 4799, 0.5f);
    ring.writePosition = 17;
    EXPECT_FALSE (ring.reserve (2, 4800));
    EXPECT_EQ (ring.buffer.getSample (1, 4799), 0.5f);
    EXPECT_EQ (ring.writePosition, 17);

    // A new size sends the write position back to 0, as the old one means nothing in another ring.
    // Silence is only checked after the clear that follows, so a caller must not count on zeros
    // from reserve alone once the ring has been used.
    ASSERT_TRUE (ring.reserve (2, 9600));
    EXPECT_EQ (ring.writePosition, 0);
    ring.clear();
    EXPECT_TRUE (ring.buffer.hasBeenCleared());
    EXPECT_TRUE (silent (ring));
    // Clearing wipes the contents and keeps the storage at its new size.
    EXPECT_EQ (ring.buffer.getNumSamples(), 9600);
}

TEST (FxBusEffects, AResetDelayForgetsItsRingAtOnce)
{
    BusRig rig;
    rig.put (0, bus::delay, bus::series, { { "delay-time", 0.3f }, { "delay-mix", 1.0f }, { "delay-feedback", 1.0f } });
    // A full second of noise at full feedback leaves the ring loaded, so there is something to
    // forget.
    rig.run (test::noise (0.5f, 48000));
    rig.p().resetFxSlot (0, bus::delay);
    // The silence lasts as long as the noise did, giving old samples further along the ring time
    // to be read. One sample left over would break the exact 0.
    EXPECT_EQ (test::peakMagnitude (rig.run (test::silence (48000)).out), 0.0f);
}
} // namespace
