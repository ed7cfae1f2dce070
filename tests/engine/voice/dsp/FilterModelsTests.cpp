/*
 * Checks a table of 43 filter models, the rule functions that turn model, resonance, drive and
 * amount into numbers, and the stateful filters and combs that run on them. Most filter runs
 * follow one path: configure returns the settings to use, advanceRamps moves the shared
 * coefficients on by one sample, then processSample runs once for each channel. Frequency
 * behaviour is judged by feeding an impulse, collecting the output and taking its spectrum, so
 * those checks hold only for settings where the filter acts linearly. Exact equality is used where
 * two paths must agree bit for bit, tolerances where values are measured or derived.
 */
#include "engine/voice/dsp/FilterModels.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace brevalon;

namespace
{
constexpr double sampleRate = 48000.0;

// Inverse of the cutoff curve 20 * 900^p, so 0 stands for 20 Hz and 1 for 18 kHz. For example,
// 1000 Hz gives log(50) / log(900), about 0.575. There is no clamping here, and hz must be above
// zero for the logarithm.
float normalisedCutoff (double hz)
{
    return static_cast<float> (std::log (hz / 20.0) / std::log (900.0));
}

// Impulse response of channel 0 of a freshly configured model filter.
struct Measured
{
    std::vector<float> response;
    // Kept beside the response because checks at the cutoff should use the frequency the filter
    // really ran at, not the one that was asked for.
    FilterModelSetup setup;
};

// The state is local and fresh, so configure sets the coefficients at once and the whole response
// comes from one fixed filter. A reused state would ramp during its first samples and blur the
// measurement.
Measured impulseResponse (int model, int slope, double hz, float res, float character, float amount, int length,
                          int oversampling = 1)
{
    FilterModelState state;
    Measured m;
    m.setup = state.configure (model, slope, normalisedCutoff (hz), res, character, amount, sampleRate);
    m.response.resize (static_cast<std::size_t> (length));

    for (int n = 0; n < length; ++n)
    {
        // Must come before processSample in each step, in the order the filter expects; with a
        // fresh state no ramp is pending.
        state.advanceRamps();
        // Passes on the model and stage count that configure returned rather than the raw
        // arguments, so table overrides and clamping are already applied.
        m.response[static_cast<std::size_t> (n)] =
            state.processSample (m.setup.model, m.setup.stages, 0, n == 0 ? 1.0f : 0.0f, m.setup.cutoffHz,
                                 m.setup.drive, amount, sampleRate, oversampling);
    }
    return m;
}

// Evaluates the transform at exactly hz instead of at the nearest FFT bin. The response has to
// have died away within its length, or the cut-off tail would falsify the result.
double gainDbAt (const Measured& m, double hz)
{
    return test::toDb (test::magnitudeAt (m.response, hz, sampleRate));
}

// Finds the highest bin of a 65536-point spectrum; at 48 kHz the bins are about 0.73 Hz apart,
// fine enough for a narrow resonance. The values are powers, hence 10 and not 20 in front of the
// logarithm.
double peakDb (const Measured& m)
{
    const auto power = test::powerSpectrum (m.response, 16);
    return 10.0 * std::log10 (*std::max_element (power.begin(), power.end()));
}
} // namespace

// Pins the table order, because models are addressed by plain index everywhere else: a row
// inserted in the middle would shift the meaning of each number after it.
TEST (FilterModelTable, RowsNamesAndLabels)
{
    // Asserted rather than expected, so that a table of the wrong size ends the test before any
    // row is indexed.
    ASSERT_EQ (filterModels.size(), 43u);
    EXPECT_STREQ (filterModels[0].name, "LP");
    EXPECT_STREQ (filterModels[3].name, "Notch");
    EXPECT_STREQ (filterModels[38].name, "S&H");
    EXPECT_STREQ (filterModels[42].name, "Vowel");
    // The space after \xB7 ends the hex escape; a hex digit directly behind it would be read as
    // part of the character code.
    EXPECT_STREQ (filterModels[9].displayName, "Frost \xB7 HP 48dB");
    EXPECT_STREQ (filterModels[40].displayName, "Clear Ladder Loss \xB7 LP 24dB");
    EXPECT_STREQ (filterModels[41].knobLabel, "Width");
    EXPECT_STREQ (filterModels[28].knobLabel, "Teeth");

    for (int i = 0; i < filterModelCount; ++i)
    {
        const auto& m = filterModels[static_cast<std::size_t> (i)];
        ASSERT_NE (m.name, nullptr);
        ASSERT_NE (m.knobLabel, nullptr);
        // The first eight rows carry no display name and a stage count of 0, which leaves the
        // number of stages to the slope setting. The later rows fix their own count between 1 and
        // 4.
        if (i < 8)
        {
            EXPECT_EQ (m.displayName, nullptr) << i;
            EXPECT_EQ (m.family, 0) << i;
            EXPECT_EQ (m.stages, 0) << i;
        }
        else
        {
            // Has to stop the test on null, since strstr on the next line may not be given a null
            // pointer.
            ASSERT_NE (m.displayName, nullptr) << i;
            EXPECT_NE (std::strstr (m.displayName, " \xB7 "), nullptr) << i;
            EXPECT_EQ (m.family, 1) << i;
            EXPECT_GE (m.stages, 1) << i;
            EXPECT_LE (m.stages, 4) << i;
        }
        EXPECT_EQ (m.kind, i == 41 ? 1 : (i == 42 ? 2 : 0)) << i;
    }

    EXPECT_TRUE (filterModels[38].sampleAndHold);
    EXPECT_TRUE (filterModels[39].ladder);
    EXPECT_FALSE (filterModels[39].loss);
    EXPECT_TRUE (filterModels[40].ladder && filterModels[40].loss);
    EXPECT_TRUE (filterModels[25].gainNormalised);
    EXPECT_FLOAT_EQ (filterModels[25].bandMix1, -0.5f);
    EXPECT_FLOAT_EQ (filterModels[13].inputMix, 0.6f);
    EXPECT_FLOAT_EQ (filterModels[13].bandMix0, 0.4f);
}

// Compares the columns that are mostly default against a list of exceptions, so a stray value in a
// row that should be plain is caught as well as a wrong value in a listed one.
TEST (FilterModelTable, ExceptionColumns)
{
    // Filled by position in the list below, so the member order must stay in step with the columns
    // there.
    struct Row
    {
        int model;
        float preDrive, tracking, ratio, mix;
        int mode;
        float detune, sweepSt, sweepMs;
        int shape;
        float shapeAmount, reduce, combRatio, combFeedback;
    };

    // Every row that is not all-default, as the table lists them.
    const Row rows[] {
        { 9, 0, 0.45f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 31, 0, 0.45f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 10, 0.55f, 0.2f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 32, 0.55f, 0.2f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 11, 0, 0.15f, 2.52f, -0.7f, 1, 8, -2.5f, 400, 0, 0, 0, 0, 0 },
        { 12, 0, 0.3f, 3.2f, 0.85f, 1, 9, 3, 350, 0, 0, 0, 0, 0 },
        { 13, 0, 0, 3, 0.3f, 2, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 14, 0.3f, 0.5f, 1.5f, 0.75f, 1, 12, -2, 220, 0, 0, 0, 0, 0 },
        { 15, 0, 0, 0.5f, 0.6f, 0, 6, 0, 0, 0, 0, 0, 0, 0 },
        { 36, 0, 0, 0.5f, 0.6f, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 16, 0, 0.25f, 1.19f, -0.8f, 1, 16, 0, 0, 0, 0, 0, 0, 0 },
        { 17, 0, 0, 1, -0.9f, 2, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 18, 0.25f, 0, 0, 0, 1, 0, 0, 0, 1, 0.45f, 0, 0, 0 },
        { 35, 0.25f, 0, 0, 0, 1, 0, 0, 0, 1, 0.45f, 0, 0, 0 },
        { 19, 0.4f, -0.25f, 0, 0, 1, 0, 0, 0, 4, 0.55f, 0, 0, 0 },
        { 20, 0.5f, 0.3f, 1, 0.5f, 1, 0, 0, 0, 2, 0.3f, 0, 0, 0 },
        { 21, 0.35f, 0.35f, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0, 0 },
        { 33, 0.35f, 0.35f, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0, 0 },
        { 34, 0.35f, 0.35f, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0, 0 },
        { 22, 0.2f, 0.55f, 4, 0.8f, 1, 14, 5, 300, 3, 0.25f, 0, 0, 0 },
        { 23, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0 },
        { 37, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0 },
        { 24, 0.45f, 0.2f, 0, 0, 1, 0, 0, 0, 2, 0.7f, 0, 0, 0 },
        { 25, 0, 0.2f, 0, 0, 1, 0, 0, 0, 1, 0.3f, 0, 0, 0 },
        { 26, 0.1f, 0.2f, 0.25f, -0.85f, 0, 0, 0, 0, 1, 0.2f, 0, 0, 0 },
        { 27, 0.15f, 0.4f, 4, -0.8f, 2, 11, 0, 0, 3, 0.2f, 0, 0, 0 },
        { 28, 0, 0.45f, 0, 0, 1, 18, 2, 500, 0, 0, 0, 1, 0.8f },
        { 38, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0 },
        { 39, 0, 0, 0.25f, -0.3f, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 40, 0, 0, 0.25f, -0.3f, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    };

    for (int i = 0; i < filterModelCount; ++i)
    {
        // The default row is zero throughout except for resonatorMode, which is 1. A listed row
        // replaces it as a whole, so each entry below has to spell out mode 1 itself where it
        // applies.
        Row expected { i, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 };
        for (const auto& r : rows)
            if (r.model == i)
                expected = r;

        const auto& m = filterModels[static_cast<std::size_t> (i)];
        EXPECT_FLOAT_EQ (m.preDrive, expected.preDrive) << i;
        EXPECT_FLOAT_EQ (m.tracking, expected.tracking) << i;
        EXPECT_FLOAT_EQ (m.resonatorRatio, expected.ratio) << i;
        EXPECT_FLOAT_EQ (m.resonatorMix, expected.mix) << i;
        EXPECT_EQ (m.resonatorMode, expected.mode) << i;
        EXPECT_FLOAT_EQ (m.detuneCents, expected.detune) << i;
        EXPECT_FLOAT_EQ (m.sweepSemitones, expected.sweepSt) << i;
        EXPECT_FLOAT_EQ (m.sweepMs, expected.sweepMs) << i;
        EXPECT_EQ (m.interStageShape, expected.shape) << i;
        EXPECT_FLOAT_EQ (m.interStageAmount, expected.shapeAmount) << i;
        EXPECT_FLOAT_EQ (m.reduce, expected.reduce) << i;
        EXPECT_FLOAT_EQ (m.combRatio, expected.combRatio) << i;
        EXPECT_FLOAT_EQ (m.combFeedback, expected.combFeedback) << i;
    }
}

// Calls the rule functions directly, without any filter state, at the ends and centre of their
// ranges and at inputs that run into a limit.
TEST (FilterModelRules, ScalesMixesAndCounts)
{
    // The scale has two slopes that meet at the neutral centre: 2a up to 0.5, then 1 + 4(a - 0.5).
    // So 0.75 gives 1 + 4 * 0.25 = 2, and inputs outside 0..1 are held at 0 and 3.
    const std::pair<float, float> scale[] { { -0.1f, 0 }, { 0, 0 }, { 0.25f, 0.5f }, { 0.5f, 1 },
                                            { 0.75f, 2 }, { 1, 3 },  { 4, 3 } };
    for (const auto& [a, expected] : scale)
        EXPECT_FLOAT_EQ (filters::amountScale (a), expected) << a;

    // A row without its own count follows the slope, which is raised to at least 1. A row with a
    // count ignores the slope: model 9 stays at 4 stages for slope 1, and model 29 at 1 stage for
    // slope 4.
    EXPECT_EQ (filters::stageCount (0, 3), 3);
    EXPECT_EQ (filters::stageCount (0, 0), 1);
    EXPECT_EQ (filters::stageCount (9, 1), 4);
    EXPECT_EQ (filters::stageCount (29, 4), 1);
    EXPECT_EQ (filters::stageCount (99, 4), 1); // clamped to Vowel, one stage

    // The centre amount leaves drive as it is. The ends push it up or down, and the result is held
    // at 1: drive 0.2 reaches full drive at amount 1, while 0.6 drops to 0.1 at amount 0.
    EXPECT_FLOAT_EQ (filters::driveAmount (0.2f, 0.5f), 0.2f);
    EXPECT_FLOAT_EQ (filters::driveAmount (0.2f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (filters::driveAmount (0.6f, 0.0f), 0.1f);

    EXPECT_FLOAT_EQ (filters::trackedResonance (0, 0.4f, 1.0f, 1.0f), 0.4f);
    EXPECT_FLOAT_EQ (filters::trackedResonance (9, 0.4f, 1.0f, 0.5f), 0.85f);  // + 0.45 x 1 x 1
    EXPECT_FLOAT_EQ (filters::trackedResonance (19, 0.4f, 1.0f, 0.5f), 0.15f); // tracking -0.25
    // With the third argument at 0 the positive tracking of model 9 pulls the resonance down
    // instead of up, and the result stops at 0 rather than going negative.
    EXPECT_FLOAT_EQ (filters::trackedResonance (9, 0.4f, 0.0f, 1.0f), 0.0f);

    // Notch: a full notch at drive 0, 0.35 of the band at drive 1.
    EXPECT_FLOAT_EQ (filters::bandMix (3, 0.0f, 1), -1.0f);
    // This is the mix behind the partial notch measured later: input plus -0.35 of the band leaves
    // 0.65 at the cutoff.
    EXPECT_FLOAT_EQ (filters::bandMix (3, 1.0f, 1), -0.35f);
    // Velvet: two stages share the one-stage gain (v + m)^(1/n) - m.
    EXPECT_FLOAT_EQ (filters::bandMix (8, 0.0f, 2), 0.75f);
    // Here v is 1 and m is 0.25. Each stage mixes about 0.868, and (0.868 + 0.25)^2 gives back the
    // one-stage gain of 1.25, so adding a stage does not change the level.
    EXPECT_FLOAT_EQ (filters::bandMix (8, 1.0f, 2), std::sqrt (1.25f) - 0.25f);

    // Past the centre the amount fades the dry input out, down to nothing at 1.
    EXPECT_FLOAT_EQ (filters::inputMix (3, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (filters::inputMix (3, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (filters::inputMix (38, 1.0f), 1.0f); // the decimator ignores the amount

    // The neutral amount returns the table value, 0.55. At amount 1 the scale of 3 would take it
    // past 1, so the limit applies; the same happens to the 0.7 of model 24 below, where 2.1
    // becomes 1.
    EXPECT_FLOAT_EQ (filters::preDriveAmount (10, 0.0f, 0.5f), 0.55f);
    EXPECT_FLOAT_EQ (filters::preDriveAmount (10, 0.7f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (filters::interStageAmount (0, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (filters::interStageAmount (24, 0.5f), 0.7f);
    EXPECT_FLOAT_EQ (filters::interStageAmount (24, 1.0f), 1.0f);

    EXPECT_TRUE (filters::hasPeakPair (11));
    EXPECT_FALSE (filters::hasPeakPair (0));
    // Unlike the drive amounts this mix has no limit at 1: -0.8 times the scale of 3 is -2.4, with
    // the sign kept.
    EXPECT_FLOAT_EQ (filters::resonatorMix (16, 1.0f), -2.4f);

    EXPECT_FLOAT_EQ (filters::resonatorDetune (0, 0, 1.0f), 1.0f);
    // The 16 cents in the table are the whole distance between the channels, so each is moved by
    // half of it: channel 0 down 8 cents and channel 1 up 8.
    EXPECT_FLOAT_EQ (filters::resonatorDetune (16, 0, 0.5f), std::exp2 (-8.0f / 1200.0f));
    EXPECT_FLOAT_EQ (filters::resonatorDetune (16, 1, 0.5f), std::exp2 (8.0f / 1200.0f));

    // Weave: no feedback at amount 0, 0.8 at the centre, held at 0.95 at the top.
    EXPECT_TRUE (filters::hasPreComb (28));
    EXPECT_FALSE (filters::hasPreComb (0));
    EXPECT_FLOAT_EQ (filters::preCombFeedback (28, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (filters::preCombFeedback (28, 0.5f), 0.8f);
    // Scaling alone would give 0.8 * 3 = 2.4. A feedback of 1 or more would make the comb grow
    // without end, which is why the limit sits below 1.
    EXPECT_FLOAT_EQ (filters::preCombFeedback (28, 1.0f), 0.95f);
    EXPECT_FLOAT_EQ (filters::preCombFeedback (0, 1.0f), 0.0f);

    EXPECT_FLOAT_EQ (filters::lossGain (0, 50.0f), 1.0f);
    EXPECT_NEAR (filters::lossGain (40, 20000.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (filters::lossGain (40, 50.0f), std::pow (10.0f, -8.0f / 20.0f), 1.0e-6f);
    EXPECT_NEAR (filters::lossGain (40, 10.0f), std::pow (10.0f, -8.0f / 20.0f), 1.0e-6f);
    // The loss runs in a straight line over log frequency from -8 dB at 50 Hz to 0 dB at 20 kHz. 1
    // kHz lies 20 times above 50 Hz and the full span is 20 * 20 = 400, so it is exactly half way,
    // at -4 dB.
    EXPECT_NEAR (filters::lossGain (40, 1000.0f), std::pow (10.0f, -8.0f * (1.0f - std::log2 (20.0f) / std::log2 (400.0f)) / 20.0f), 1.0e-6f);

    // "Bits" 0 keeps 24 bits (untouched), 1 gives 3 bits.
    EXPECT_EQ (filters::reduceBits (23, 0.123456f, 0.0f), 0.123456f);
    // Three bits over the range -1..1 give steps of 2 / 8 = 0.25. 0.3 / 0.25 = 1.2 rounds to 1 and
    // gives 0.25; -0.4 / 0.25 = -1.6 rounds to -2 and gives -0.5.
    EXPECT_EQ (filters::reduceBits (23, 0.3f, 1.0f), 0.25f);
    EXPECT_EQ (filters::reduceBits (23, -0.4f, 1.0f), -0.5f);
    EXPECT_EQ (filters::reduceBits (0, 0.3f, 1.0f), 0.3f);

    EXPECT_FLOAT_EQ (filters::sweepFactor (0, 1.0f, 1.0f), 1.0f);
    // The second argument is how much of the sweep is left: 1 applies the full 5 semitones, a
    // factor of about 1.335, and 0 leaves the cutoff alone.
    EXPECT_FLOAT_EQ (filters::sweepFactor (22, 1.0f, 0.5f), std::exp2 (5.0f / 12.0f));
    EXPECT_FLOAT_EQ (filters::sweepFactor (22, 0.0f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (filters::sweepFactor (16, 1.0f, 0.5f), 1.0f); // no sweep time

    EXPECT_EQ (filters::oversamplingLatency (0, 4, 1), 0);
    // Model 42 reports no delay even at factor 4, in line with the vowel test below, where factors
    // 1 and 4 give identical output.
    EXPECT_EQ (filters::oversamplingLatency (42, 1, 4), 0);
    EXPECT_EQ (filters::oversamplingLatency (0, 4, 2), 14);
    EXPECT_EQ (filters::oversamplingLatency (18, 4, 4), 35);
    EXPECT_EQ (filters::oversamplingLatency (33, 1, 4), 14);
}

// Checks how resonance becomes a Q for each stage, and that the peak of a steep filter stays that
// of a single stage.
TEST (FilterModelRules, StageQ)
{
    // Resonance 0 keeps every stage at 0.7, whatever the stage count.
    for (int stages = 1; stages <= 4; ++stages)
        EXPECT_FLOAT_EQ (filters::stageQ (0.0f, 0.0f, 0, stages), 0.7f) << stages;

    // Resonance 1 adds 17 to the base of 0.7. Full drive then multiplies the sum by 1.45, but only
    // in models that allow it.
    EXPECT_FLOAT_EQ (filters::stageQ (1.0f, 0.0f, 0, 1), 17.7f);
    EXPECT_FLOAT_EQ (filters::stageQ (1.0f, 1.0f, 0, 1), 17.7f * 1.45f);
    EXPECT_FLOAT_EQ (filters::stageQ (1.0f, 1.0f, 6, 1), 17.7f); // no drive flag
    EXPECT_FLOAT_EQ (filters::stageQ (1.0f, 0.0f, 39, 1), 17.7f); // ladder 17.2 + 0.5
    // Resonance enters squared in the ladder: 0.5 * 0.5 * 17.2 + 0.5 = 4.8. A linear curve would
    // give 9.1 here.
    EXPECT_FLOAT_EQ (filters::stageQ (0.5f, 0.0f, 39, 1), 4.8f);
    EXPECT_FLOAT_EQ (filters::stageQ (1.0f, 0.0f, 3, 1), 8.5f);
    EXPECT_FLOAT_EQ (filters::stageQ (1.0f, 0.0f, 3, 4), 8.5f); // gain-normalised: no sharing

    // Four stages share the one-stage peak: each stage peaks at the 4th root.
    const auto q1 = 17.7;
    // Peak gain of a second-order low-pass with quality q1, slightly above q1 itself: about 17.71
    // for 17.7. Its fourth root is about 2.05, so each of four stages ends up with a Q near 1.99.
    const auto peak = q1 / std::sqrt (1.0 - 1.0 / (4.0 * q1 * q1));
    const auto q4 = static_cast<double> (filters::stageQ (1.0f, 0.0f, 0, 4));
    const auto stagePeak = q4 / std::sqrt (1.0 - 1.0 / (4.0 * q4 * q4));
    EXPECT_NEAR (std::pow (stagePeak, 4.0), peak, peak * 1.0e-4);
}

// Uses resonance 0, drive 0 and the neutral amount 0.5, so the curves are those of plain
// second-order sections with a Q of 0.7.
TEST (FilterModelResponse, LowPassHighPassAndBandPassAtTheCutoff)
{
    const double fc = 1000.0;

    const auto lp = impulseResponse (0, 1, fc, 0.0f, 0.0f, 0.5f, 4096);
    EXPECT_NEAR (gainDbAt (lp, 10.0), 0.0, 0.01);
    // The gain of a second-order low-pass at its cutoff equals its Q, so 0.7 or about -3.1 dB is
    // expected here. Four stages in a row multiply, which makes about -12.4 dB.
    EXPECT_NEAR (gainDbAt (lp, lp.setup.cutoffHz), test::toDb (0.7), 0.05);
    // Two octaves above the cutoff one stage falls by about 24 dB and four by about 96 dB. The
    // limits of -20 and -80 leave room for the shape near the corner.
    EXPECT_LT (gainDbAt (lp, 4.0 * fc), -20.0);

    const auto lp4 = impulseResponse (0, 4, fc, 0.0f, 0.0f, 0.5f, 4096);
    EXPECT_EQ (lp4.setup.stages, 4);
    EXPECT_NEAR (gainDbAt (lp4, lp4.setup.cutoffHz), 4.0 * test::toDb (0.7), 0.1);
    EXPECT_LT (gainDbAt (lp4, 4.0 * fc), -80.0);

    const auto hp = impulseResponse (2, 1, fc, 0.0f, 0.0f, 0.5f, 4096);
    EXPECT_NEAR (gainDbAt (hp, 16000.0), 0.0, 0.2);
    EXPECT_NEAR (gainDbAt (hp, hp.setup.cutoffHz), test::toDb (0.7), 0.05);
    EXPECT_LT (gainDbAt (hp, fc / 4.0), -20.0);

    const auto bp = impulseResponse (1, 1, fc, 0.0f, 0.0f, 0.5f, 4096);
    // The band output is not scaled to unity; its peak is the Q, so it too reads 0.7 at the
    // cutoff.
    EXPECT_NEAR (gainDbAt (bp, bp.setup.cutoffHz), test::toDb (0.7), 0.05);
    // Each side of the band falls by 6 dB per octave, so four octaves away the level is near -24
    // dB.
    EXPECT_LT (gainDbAt (bp, fc / 16.0), -20.0);
    EXPECT_LT (gainDbAt (bp, fc * 16.0), -20.0);
}

// Ties the mix values from the rule test to a measured notch, with drive 0 and 1 as the two ends.
TEST (FilterModelResponse, NotchIsFullAtDriveZeroAndPartialAtDriveOne)
{
    const double fc = 2000.0;

    const auto full = impulseResponse (3, 1, fc, 0.0f, 0.0f, 0.5f, 4096);
    // A full notch cancels the input completely in theory; -60 dB allows for float rounding and
    // the limited response length.
    EXPECT_LT (gainDbAt (full, full.setup.cutoffHz), -60.0);
    EXPECT_NEAR (gainDbAt (full, fc / 8.0), 0.0, 0.5);
    EXPECT_NEAR (gainDbAt (full, fc * 8.0), 0.0, 0.5);

    const auto partial = impulseResponse (3, 1, fc, 0.0f, 1.0f, 0.5f, 4096);
    EXPECT_FLOAT_EQ (partial.setup.drive, 1.0f);
    EXPECT_NEAR (gainDbAt (partial, partial.setup.cutoffHz), test::toDb (0.65), 0.05);
}

// Measures in the finished cascade what the StageQ test derives on paper. The peak to expect is
// about 25 dB, and the response fills the whole transform in peakDb, so no zero padding is
// involved.
TEST (FilterModelResponse, FourStagePeakMatchesOneStagePeak)
{
    const auto one = impulseResponse (0, 1, 1000.0, 1.0f, 0.0f, 0.5f, 1 << 16);
    const auto four = impulseResponse (0, 4, 1000.0, 1.0f, 0.0f, 0.5f, 1 << 16);

    const auto expected = test::toDb (17.7 / std::sqrt (1.0 - 1.0 / (4.0 * 17.7 * 17.7)));
    EXPECT_NEAR (peakDb (one), expected, 0.5);
    EXPECT_NEAR (peakDb (four), peakDb (one), 1.0);
}

TEST (FilterModelResponse, SampleAndHoldPassesOnlyTheDecimatedInput)
{
    // Held 4410 times a second at 44.1 kHz: new values every ten samples.
    const double sr = 44100.0;
    // Amount 0 leaves the held values unquantised, written as step 0, and amount 1 reduces them to
    // 3 bits, a step of 0.25.
    for (auto [amount, step] : { std::pair { 0.0f, 0.0f }, std::pair { 1.0f, 0.25f } })
    {
        FilterModelState state;
        state.configure (38, 1, 0.5f, 1.0f, 1.0f, amount, sr);
        test::TestNoise noise;

        std::vector<float> in, out;
        for (int n = 0; n < 400; ++n)
        {
            in.push_back (noise.next());
            // The hold rate comes from the 4410 Hz passed here, not from the cutoff given to
            // configure. Resonance and drive are at full, which shows that neither colours the
            // output.
            out.push_back (state.processSample (38, 1, 0, in.back(), 4410.0f, 1.0f, amount, sr, 1));
        }

        int changes = 0;
        for (std::size_t n = 1; n < out.size(); ++n)
        {
            // A new output has to match the input of the very same sample, so the hold adds no
            // delay.
            if (out[n] != out[n - 1])
            {
                ++changes;
                const auto expected = step == 0.0f ? in[n] : std::round (in[n] / step) * step;
                EXPECT_EQ (out[n], expected) << n;
            }
        }
        // 400 samples hold about 40 values. With the coarse step two neighbouring values can round
        // to the same level and no change is seen, hence the lower minimum of 25.
        EXPECT_GE (changes, step == 0.0f ? 36 : 25);
        EXPECT_LE (changes, 41);
    }
}

// Numbers above the table must act as the last model and numbers below it as the first. Both
// configure and processSample get the raw number, since each has to clamp on its own.
TEST (FilterModelResponse, ModelNumbersAreClamped)
{
    FilterModelState a, b;
    const auto setupA = a.configure (50, 2, 0.4f, 0.3f, 0.2f, 0.6f, sampleRate);
    const auto setupB = b.configure (42, 2, 0.4f, 0.3f, 0.2f, 0.6f, sampleRate);
    EXPECT_EQ (setupA.model, 42);

    test::TestNoise noise;
    for (int n = 0; n < 256; ++n)
    {
        const auto x = noise.next();
        a.advanceRamps();
        b.advanceRamps();
        // Exact equality works because both sides must take the same path through the same
        // arithmetic; a different model would differ within a few samples.
        EXPECT_EQ (a.processSample (50, 1, 0, x, setupA.cutoffHz, 0.0f, 0.6f, sampleRate, 1),
                   b.processSample (42, 1, 0, x, setupB.cutoffHz, 0.0f, 0.6f, sampleRate, 1));
    }

    FilterModelState low, first;
    low.configure (-7, 1, 0.4f, 0.3f, 0.0f, 0.5f, sampleRate);
    first.configure (0, 1, 0.4f, 0.3f, 0.0f, 0.5f, sampleRate);
    EXPECT_EQ (low.processSample (-7, 1, 0, 1.0f, 500.0f, 0.0f, 0.5f, sampleRate, 1),
               first.processSample (0, 1, 0, 1.0f, 500.0f, 0.0f, 0.5f, sampleRate, 1));
}

// The cutoff selects the vowel here. The coefficients can be read after one silent sample because
// processSample itself sets up the formants.
TEST (FilterModelResponse, VowelWalksTheFiveVowelsAndIgnoresStagesAndDrive)
{
    const float firstFormant[] { 350.0f, 400.0f, 650.0f, 400.0f, 290.0f };
    const float firstWidth[] { 40.0f, 40.0f, 80.0f, 70.0f, 40.0f };

    for (int v = 0; v < 5; ++v)
    {
        // The five vowels sit at 0.1, 0.3, 0.5, 0.7 and 0.9 of the cutoff range. At these centres
        // no blend with a neighbour shifts the formants.
        const auto p = 0.1f + 0.2f * static_cast<float> (v);
        FilterModelState state;
        state.main.setImmediate (0.1f, 1.0f / 1.414f); // neutral width
        state.processSample (42, 1, 0, 0.0f, 20.0f * std::pow (900.0f, p), 0.0f, 0.0f, sampleRate, 1);

        const auto& c = state.formants.bandCoefficients[0];
        // Undoes g = tan(pi * f / sampleRate) to get the formant frequency back in Hz.
        const auto hz = std::atan (static_cast<double> (c.g)) * sampleRate / juce::MathConstants<double>::pi;
        EXPECT_NEAR (hz, firstFormant[v], 0.5) << "vowel " << v;
        // k is the bandwidth over the centre frequency, the inverse of Q: for the first vowel 40 /
        // 350, about 0.114.
        EXPECT_NEAR (c.k, firstWidth[v] / firstFormant[v], 1.0e-3f) << "vowel " << v;
        EXPECT_EQ (state.formants.bands[0].mode, 1);
    }

    // Ring 1 pulls the upper formants to 2632 and 3136 Hz and raises them 12 dB.
    FilterModelState ringing;
    ringing.main.setImmediate (0.1f, 1.0f / 1.414f);
    ringing.processSample (42, 1, 0, 0.0f, 20.0f * std::pow (900.0f, 0.1f), 0.0f, 1.0f, sampleRate, 1);
    const auto upperHz = [&] (int j) {
        return std::atan (static_cast<double> (ringing.formants.bandCoefficients[j].g)) * sampleRate
               / juce::MathConstants<double>::pi;
    };
    EXPECT_NEAR (upperHz (2), 2632.0, 0.5);
    EXPECT_NEAR (upperHz (3), 3136.0, 0.5);
    // The 12 dB lift turns -17 dB into -5 dB, a gain of about 0.56. Band 1 keeps its 0.1, so the
    // lift starts above it.
    EXPECT_NEAR (ringing.formants.gain[2], std::pow (10.0f, (-17.0f + 12.0f) / 20.0f), 1.0e-5f);
    EXPECT_NEAR (ringing.formants.gain[1], 0.1f, 1.0e-6f);

    FilterModelState a, b;
    a.configure (42, 1, 0.5f, 0.2f, 0.0f, 0.3f, sampleRate);
    // Differs from the first filter in slope and drive, and below also in oversampling, so any
    // influence of these three would break the equality.
    b.configure (42, 4, 0.5f, 0.2f, 1.0f, 0.3f, sampleRate);
    test::TestNoise noise;
    for (int n = 0; n < 256; ++n)
    {
        const auto x = noise.next();
        EXPECT_EQ (a.processSample (42, 1, 0, x, 300.0f, 0.0f, 0.3f, sampleRate, 1),
                   b.processSample (42, 4, 0, x, 300.0f, 1.0f, 0.3f, sampleRate, 4));
    }
}

// Covers the comb in front of the filter: when it lets the signal through, when it records, and
// how it echoes.
TEST (FilterModelResponse, CombAtZeroFeedbackPassesButKeepsWriting)
{
    CombState comb;
    for (int n = 0; n < 10; ++n)
    {
        const auto x = 0.1f * static_cast<float> (n + 1);
        EXPECT_EQ (filters::combStage (comb, 1, x, 1000.0f, 1.0f, filters::preCombFeedback (28, 0.0f), sampleRate), x);
        // The ring is filled even while nothing is heard from it, so that a later rise in feedback
        // finds real history instead of silence or old data.
        EXPECT_EQ (comb.ring[1][n], x);
    }
    EXPECT_EQ (comb.writeIndex[1], 10);
    // The channels have their own write positions: ten samples on channel 1 leave channel 0 where
    // it was.
    EXPECT_EQ (comb.writeIndex[0], 0);

    // Bypassed without a ratio or sample rate: the ring stays untouched.
    EXPECT_EQ (filters::combStage (comb, 1, 5.0f, 1000.0f, 0.0f, 0.5f, sampleRate), 5.0f);
    EXPECT_EQ (filters::combStage (comb, 1, 5.0f, 1000.0f, 1.0f, 0.5f, 0.0), 5.0f);
    EXPECT_EQ (comb.writeIndex[1], 10);

    // With feedback an impulse comes back every sampleRate / f samples.
    CombState ringing;
    std::vector<float> out;
    for (int n = 0; n < 200; ++n)
        out.push_back (filters::combStage (ringing, 0, n == 0 ? 1.0f : 0.0f, 480.0f, 1.0f, 0.5f, sampleRate));
    // The input is scaled by sqrt(1 - feedback^2), about 0.866, so that the squares of all the
    // echoes add up to 1. The first echo comes after 48000 / 480 = 100 samples.
    const auto gain = std::sqrt (1.0f - 0.25f);
    EXPECT_FLOAT_EQ (out[0], gain);
    EXPECT_FLOAT_EQ (out[100], 0.5f * gain);
    EXPECT_EQ (out[50], 0.0f);
}

// Covers the change from immediate to ramped coefficients, and which settings reach the stages and
// the resonator pair.
TEST (FilterModelState, ConfigureSetsOnceThenRamps)
{
    FilterModelState state;
    const auto setup = state.configure (2, 2, normalisedCutoff (1000.0), 0.0f, 0.0f, 0.5f, sampleRate);
    EXPECT_EQ (state.main.rampLeft, 0);
    EXPECT_FLOAT_EQ (state.main.g, static_cast<float> (std::tan (juce::MathConstants<double>::pi * setup.cutoffHz / sampleRate)));
    // k is 1 / Q, and resonance 0 gives the base Q of 0.7.
    EXPECT_FLOAT_EQ (state.main.k, 1.0f / 0.7f);
    for (const auto& s : state.stages)
        EXPECT_EQ (s.mode, 2);

    const auto moved = state.configure (2, 2, normalisedCutoff (2000.0), 0.0f, 0.0f, 0.5f, sampleRate);
    // A changed cutoff is spread over 16 samples to avoid a jump, and nothing moves until
    // advanceRamps is called.
    EXPECT_EQ (state.main.rampLeft, 16);
    for (int i = 0; i < 16; ++i)
        state.advanceRamps();
    EXPECT_EQ (state.main.rampLeft, 0);
    // Compared exactly: the ramp has to end on the target itself, without rounding left over from
    // its steps.
    EXPECT_EQ (state.main.g, filters::stageG (moved.cutoffHz, sampleRate));

    // Unchanged settings start no new ramp.
    state.configure (2, 2, normalisedCutoff (2000.0), 0.0f, 0.0f, 0.5f, sampleRate);
    EXPECT_EQ (state.main.rampLeft, 0);

    // Switched off: the cascade passes low-pass mode.
    state.configure (2, 2, normalisedCutoff (2000.0), 0.0f, 0.0f, 0.5f, sampleRate, false);
    EXPECT_EQ (state.stages[0].mode, 0);

    // The resonator pair takes its mode and a detuned cutoff per channel.
    FilterModelState undertow;
    const auto u = undertow.configure (15, 1, normalisedCutoff (1000.0), 0.5f, 0.0f, 1.0f, sampleRate);
    EXPECT_EQ (undertow.resonators[0].mode, 0);
    // The resonators share the damping of the main filter and differ in frequency alone: half the
    // cutoff, detuned down on channel 0 and up on channel 1.
    EXPECT_EQ (undertow.resonatorCoefficients[0].k, undertow.main.k);
    EXPECT_EQ (undertow.resonatorCoefficients[0].g,
               filters::stageG (0.5f * u.cutoffHz * filters::resonatorDetune (15, 0, 1.0f), sampleRate));
    EXPECT_LT (undertow.resonatorCoefficients[0].g, undertow.resonatorCoefficients[1].g);

    state.reset();
    // -1 matches no real model, and likewise no vowel position further down, so a reset state
    // cannot be mistaken for one that is already configured.
    EXPECT_EQ (state.setUp.model, -1);
    EXPECT_EQ (state.main.g, 0.0f);
    EXPECT_EQ (state.formants.lastVowel, -1.0f);
}

// Checks the linear ramp of g and k and the derived h, which must always fit the current pair.
TEST (FilterModelState, CoefficientRampsEndExactlyOnTarget)
{
    SvfCoefficients c;
    c.setImmediate (0.5f, 1.0f);
    // h is 1 / (1 + g * k + g * g), the factor that solves the feedback loop of the filter within
    // one sample. A g or k changed without it would leave the filter inconsistent.
    EXPECT_FLOAT_EQ (c.h, 1.0f / (1.0f + 0.5f + 0.25f));

    c.rampTo (1.0f, 0.5f, 16);
    for (int i = 0; i < 15; ++i)
        c.advance();
    EXPECT_EQ (c.rampLeft, 1);
    // Each step adds (1 - 0.5) / 16 = 1 / 32, so g stands at 0.96875 one step before the end.
    EXPECT_NEAR (c.g, 0.5f + 15.0f / 32.0f, 1.0e-6f);
    c.advance();
    EXPECT_EQ (c.g, 1.0f);
    EXPECT_EQ (c.k, 0.5f);
    EXPECT_FLOAT_EQ (c.h, 1.0f / 2.5f);

    c.rampTo (1.0f, 0.5f, 16); // already there: no ramp
    EXPECT_EQ (c.rampLeft, 0);
}

// Runs 2 rates, 43 models, 4 slopes and 3 oversampling factors, 1032 fresh states in all, each for
// 2048 samples with resonance, drive and amount at full.
TEST (FilterModelState, StabilitySweepAtMaximumResonanceAndDrive)
{
    // Every model, slope and oversampling factor, fed noise and then a loud sine
    // sweep while the cutoff sweeps from bottom to top.
    constexpr int noiseLength = 1024;
    constexpr int sweepLength = 1024;
    constexpr int total = noiseLength + sweepLength;

    for (double sr : { 44100.0, 192000.0 })
    {
        for (int model = 0; model < filterModelCount; ++model)
        {
            for (int slope = 1; slope <= 4; ++slope)
            {
                for (int oversampling : { 1, 2, 4 })
                {
                    FilterModelState state;
                    test::TestNoise noise;
                    FilterModelSetup setup;
                    double phase = 0.0;
                    float peak = 0.0f;
                    bool finite = true;

                    for (int n = 0; n < total; ++n)
                    {
                        // Sixteen samples is also the ramp length, so one ramp just finishes
                        // before the next begins and the coefficients keep moving nearly all the
                        // time. Sample 0 is included, so setup is filled before its first use.
                        if (n % 16 == 0)
                            setup = state.configure (model, slope, static_cast<float> (n) / total, 1.0f, 1.0f, 1.0f, sr);

                        float in[2];
                        if (n < noiseLength)
                        {
                            in[0] = noise.next();
                            in[1] = noise.next();
                        }
                        else
                        {
                            const auto t = static_cast<double> (n - noiseLength) / sweepLength;
                            // Phase is summed in cycles, so the sine stays continuous while its
                            // frequency climbs from 20 Hz to 20 kHz. Computing it from the current
                            // frequency times the time would distort the sweep.
                            phase += 20.0 * std::pow (1000.0, t) / sr;
                            in[0] = in[1] = static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * phase));
                        }

                        // Once per sample and outside the channel loop, because both channels use
                        // the same coefficients; inside it the ramps would run twice as fast.
                        state.advanceRamps();
                        for (int ch = 0; ch < 2; ++ch)
                        {
                            const auto y = state.processSample (setup.model, setup.stages, ch, in[ch], setup.cutoffHz,
                                                                setup.drive, 1.0f, sr, oversampling);
                            // Tracked apart from the peak, because std::max keeps the old peak
                            // when y is NaN and the limit below would not notice it.
                            finite = finite && std::isfinite (y);
                            peak = std::max (peak, std::abs (y));
                        }
                    }

                    EXPECT_TRUE (finite) << "model " << model << " slope " << slope << " x" << oversampling << " at " << sr;
                    EXPECT_LT (peak, 200.0f) << "model " << model << " slope " << slope << " x" << oversampling << " at " << sr;
                }
            }
        }
    }
}

// Tiny changes must not restart the ramp, which would cost work for no audible gain.
TEST (FormantFilter, SmallChangesAreIgnored)
{
    FormantFilter f;
    f.configure (0.3f, 1.414f, 0.0f, 0.0f, sampleRate, 64, true);
    EXPECT_EQ (f.bandCoefficients[0].rampLeft, 0);

    f.configure (0.3002f, 1.4145f, 0.0005f, 0.0005f, sampleRate, 64, false);
    EXPECT_EQ (f.bandCoefficients[0].rampLeft, 0);
    // The stored vowel stays at the last accepted value, not at the ignored 0.3002. Slow drift is
    // therefore measured from 0.3 and still takes effect once it adds up.
    EXPECT_FLOAT_EQ (f.lastVowel, 0.3f);

    f.configure (0.31f, 1.414f, 0.0f, 0.0f, sampleRate, 64, false);
    EXPECT_EQ (f.bandCoefficients[0].rampLeft, 64);
    EXPECT_FLOAT_EQ (f.lastVowel, 0.31f);
}

// Covers tuning, feedback, stereo width, clearing and the case without memory.
TEST (NoteComb, EchoesAtTheNotePeriodAndClearsOnModelChange)
{
    std::vector<float> block (NoteComb::blockFloats, 0.0f);
    NoteComb comb;
    // The comb works in a buffer owned by the caller, which must hold blockFloats values and
    // outlive its use.
    comb.block = block.data();
    comb.sampleRate = sampleRate;
    comb.baseHz = 480.0f; // 100 samples
    // Current and target feedback start out equal, so no smoothing changes the echo levels while
    // they are measured.
    comb.feedback = comb.feedbackTarget = 0.9f;

    std::vector<float> left, right;
    for (int n = 0; n < 301; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = l;
        comb.process (l, r, 0.0f, 0.0f, false);
        left.push_back (l);
        right.push_back (r);
    }

    // The input is scaled by 1 - feedback = 0.1, and each round trip of 100 samples multiplies by
    // 0.9 again. The loop runs to 301 samples to include the third echo at index 300.
    EXPECT_FLOAT_EQ (left[0], 0.1f);
    EXPECT_FLOAT_EQ (left[100], 0.1f * 0.9f);
    EXPECT_FLOAT_EQ (left[200], 0.1f * 0.81f);
    EXPECT_FLOAT_EQ (left[300], 0.1f * 0.729f);
    EXPECT_EQ (left[150], 0.0f);
    EXPECT_EQ (left, right); // no width: both channels alike

    // Width spreads the two channels' tuning apart.
    comb.clear();
    float l = 1.0f, r = 1.0f;
    comb.process (l, r, 0.0f, 1.0f, false);
    std::vector<float> wideLeft, wideRight;
    // The window reaches past sample 100, so it takes in the first echo of both channels, and a
    // different tuning must show up there.
    for (int n = 1; n < 110; ++n)
    {
        l = r = 0.0f;
        comb.process (l, r, 0.0f, 1.0f, false);
        wideLeft.push_back (l);
        wideRight.push_back (r);
    }
    EXPECT_NE (wideLeft, wideRight);

    // A model change zeroes the rings before the sample runs.
    comb.process (l, r, 0.0f, 0.0f, true);
    // The first float is left out because the current sample may be written there right after the
    // wipe. The write index of 1 shows that writing restarted at 0.
    EXPECT_TRUE (std::all_of (block.begin() + 1, block.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_EQ (comb.writeIndex[0], 1);

    // Without a ring the comb passes the signal.
    NoteComb bare;
    bare.sampleRate = sampleRate;
    bare.baseHz = 480.0f;
    bare.feedbackTarget = 0.9f;
    float a = 0.3f, b = -0.2f;
    // Feedback, amount and width are all set here, yet the values must come back exactly as they
    // went in, without the input scaling seen above.
    bare.process (a, b, 0.5f, 0.5f, false);
    EXPECT_EQ (a, 0.3f);
    EXPECT_EQ (b, -0.2f);
}

// Values with a magnitude below 1e-15 become zero, whatever their sign, and the limit itself
// stays. That is far above the true float denormals, so decaying filter states are cleared long
// before they could slow the processor.
TEST (FilterKernels, FlushDenormals)
{
    float v[4] { 1.0e-16f, -9.0e-16f, 1.0e-15f, 0.5f };
    kernels::flushDenormals4 (v);
    EXPECT_EQ (v[0], 0.0f);
    EXPECT_EQ (v[1], 0.0f);
    EXPECT_EQ (v[2], 1.0e-15f);
    EXPECT_EQ (v[3], 0.5f);
}
