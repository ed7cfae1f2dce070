// The seven block effects through the slot's block-effect entry: each is
// transparent at its neutral settings and with its slot off, measurably does
// what it says at working settings, and gives the same output whatever the
// block sizes, at every sample rate.

#include "tests/engine/effects/EffectTestSupport.h"

#include "engine/effects/BlockEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace brevalon;
using test::EffectRig;
using test::EffectSetting;
namespace fx = brevalon::fxrack::effect;

// One row of the tables below: settings given as pairs of parameter name and normalized value, and
// what a comparison with the input has to allow for. The two defaults demand an output equal to
// the input without delay; workingCases leaves both at their defaults, as its tests don't read
// them.
struct EffectCase
{
    const char* name;
    int type;
    std::vector<EffectSetting> settings;
    // In samples. The output must be silent for that long and then follow the input, shifted by
    // the same count.
    int latency = 0;
    // Largest absolute difference per sample; 0 asks for exact equality, and only STEREO gets a
    // little room for rounding.
    float tolerance = 0.0f;
};

// Settings that leave the signal as it is (SPECTRAL: delayed by its 1024 samples).
const std::vector<EffectCase> neutralCases = {
    { "DRIVE", fx::drive,
      { { "drive", 0.0f }, { "drive-type", 0.0f }, { "drive-mix", 1.0f }, { "drive-tone", 1.0f },
        { "drive-output", 0.5f }, { "drive-bias", 0.5f }, { "drive-lo-cut", 0.0f }, { "drive-sag", 0.0f },
        { "drive-stereo", 0.0f } } },
    { "ROTARY", fx::rotary,
      { { "rotary-speed", 0.6f }, { "rotary-depth", 1.0f }, { "rotary-mix", 0.0f }, { "rotary-balance", 0.5f },
        { "rotary-drive", 0.5f }, { "rotary-accel", 0.5f }, { "rotary-tremolo", 1.0f } } },
    { "SPECTRAL", fx::spectral,
      { { "spectral-shift", 0.5f }, { "comb-feedback", 1.0f }, { "spectral-mix", 0.0f }, { "spectral-blur", 0.5f },
        { "spectral-gate", 0.5f }, { "spectral-tilt", 1.0f } },
      1024 },
    { "PITCH", fx::pitch,
      { { "pitch-shift", 1.0f }, { "pitch-fine", 0.3f }, { "pitch-feedback", 1.0f }, { "pitch-mix", 0.0f },
        { "pitch-grain", 0.5f }, { "pitch-spread", 1.0f }, { "pitch-tone", 0.2f } } },
    { "EQ", fx::eq,
      { { "eq-sub", 0.0f }, { "eq-low-freq", 0.3f }, { "eq-low-gain", 0.5f }, { "eq-mid-freq", 0.7f },
        { "eq-mid-gain", 0.5f }, { "eq-mid-q", 0.9f }, { "eq-high-freq", 0.2f }, { "eq-high-gain", 0.5f },
        { "eq-shelf-slope", 0.1f } } },
    { "STEREO", fx::stereo,
      { { "stereo-width", 0.5f }, { "stereo-bass-mono", 0.0f }, { "stereo-haas", 0.0f }, { "stereo-balance", 0.5f } },
      0, 1.0e-6f },
    { "SQUASH", fx::squash,
      { { "squash-ceiling", 0.2f }, { "squash-release", 0.5f }, { "squash-mix", 1.0f }, { "squash-attack", 0.0f },
        { "squash-ratio", 0.0f }, { "squash-output", 0.5f } } },
};

// Settings at which every effect changes the signal.
const std::vector<EffectCase> workingCases = {
    { "DRIVE", fx::drive,
      { { "drive", 0.8f }, { "drive-type", 0.3f }, { "drive-mix", 1.0f }, { "drive-tone", 0.5f },
        { "drive-output", 0.6f }, { "drive-bias", 0.7f }, { "drive-lo-cut", 0.3f }, { "drive-sag", 0.5f },
        { "drive-stereo", 0.5f } } },
    { "ROTARY", fx::rotary,
      { { "rotary-speed", 0.8f }, { "rotary-depth", 1.0f }, { "rotary-mix", 1.0f }, { "rotary-balance", 0.5f },
        { "rotary-drive", 0.3f }, { "rotary-accel", 0.7f }, { "rotary-tremolo", 0.5f } } },
    { "SPECTRAL", fx::spectral,
      { { "spectral-shift", 0.25f }, { "comb-feedback", 0.5f }, { "spectral-mix", 1.0f }, { "spectral-blur", 0.3f },
        { "spectral-gate", 0.2f }, { "spectral-tilt", 0.6f } } },
    { "PITCH", fx::pitch,
      { { "pitch-shift", 0.75f }, { "pitch-fine", 0.5f }, { "pitch-feedback", 0.5f }, { "pitch-mix", 1.0f },
        { "pitch-grain", 0.5f }, { "pitch-spread", 0.4f }, { "pitch-tone", 0.5f } } },
    { "EQ", fx::eq,
      { { "eq-sub", 0.5f }, { "eq-low-freq", 0.4f }, { "eq-low-gain", 0.8f }, { "eq-mid-freq", 0.5f },
        { "eq-mid-gain", 0.2f }, { "eq-mid-q", 0.5f }, { "eq-high-freq", 0.5f }, { "eq-high-gain", 0.7f },
        { "eq-shelf-slope", 0.5f } } },
    { "STEREO", fx::stereo,
      { { "stereo-width", 1.0f }, { "stereo-bass-mono", 0.5f }, { "stereo-haas", 0.5f }, { "stereo-balance", 0.3f } } },
    { "SQUASH", fx::squash,
      { { "squash-ceiling", 0.7f }, { "squash-release", 0.3f }, { "squash-mix", 0.8f }, { "squash-attack", 0.3f },
        { "squash-ratio", 0.8f }, { "squash-output", 0.6f } } },
};

// Noise on both channels with a 220 Hz sine added to each, so an effect meets broadband content
// and a steady tone at once. The rate matters only for the sine: at another rate the same 220 Hz
// takes another number of samples.
juce::AudioBuffer<float> testSignal (double rate, int length)
{
    auto signal = test::noise (0.3f, length);
    const auto tone = test::sine (220.0, 0.4f, rate, length);
    for (int c = 0; c < 2; ++c)
        signal.addFrom (c, 0, tone, c, 0, length);
    return signal;
}

TEST (BlockEffects, NeutralSettingsPassTheSignalThrough)
{
    // All cases run one after the other in slot 0 of this one rig, which is why each ends with a
    // reset.
    EffectRig rig;
    const auto input = testSignal (rig.rate, 8192);
    for (const auto& c : neutralCases)
    {
        SCOPED_TRACE (c.name);
        rig.place (0, c.type, c.settings);
        // Uneven blocks, down to a single sample, so passing through can't depend on a convenient
        // block length.
        const auto output = rig.runEffect (0, c.type, input, { 512, 1, 77, 300 });
        // With latency 0 this range is empty, so it says something for SPECTRAL only: its samples
        // 0 to 1023 must be exactly zero.
        EXPECT_EQ (test::peakMagnitude (output, 0, c.latency), 0.0f) << "silence while the frames fill";
        // Compares output sample i with input sample i - latency. For SPECTRAL that is output 1024
        // to 8191 against input 0 to 7167, hence the length 8192 - 1024 = 7168.
        EXPECT_LE (test::largestDifference (output, input, c.latency, 8192 - c.latency, c.latency), c.tolerance);
        // Clears what the effect has stored in the slot before the next case uses it.
        fxrack::resetBlockEffect (rig.p().fxSlots[0], c.type);
    }
}

TEST (BlockEffects, ASlotThatIsOffLeavesTheSignalAsItIs)
{
    EffectRig rig;
    const auto input = testSignal (rig.rate, 6000);
    // The working settings would change the signal if the slot were on, so an unchanged output can
    // only come from the switch.
    for (const auto& c : workingCases)
    {
        SCOPED_TRACE (c.name);
        rig.place (0, c.type, c.settings);
        rig.setOn (0, false);
        const auto output = rig.runEffect (0, c.type, input);
        // Exact and without a shift: SPECTRAL too must not delay the signal while its slot is off.
        EXPECT_EQ (test::largestDifference (output, input, 0, 6000), 0.0f);
    }
}

// The same input gives the same output in blocks of 4096 and in a jumble of
// block sizes from 1 up, at 44.1, 96 and 192 kHz; and it is not the input.
TEST (BlockEffects, OutputDoesNotDependOnTheBlockSizesAtAnyRate)
{
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        // Two rigs, so that each run has its own delay lines and filter states; in a shared one
        // the second run would start from the tails of the first. 4096 is the largest block used
        // in either list.
        EffectRig whole (rate, 4096);
        EffectRig pieces (rate, 4096);
        const auto input = testSignal (rate, 12000);
        for (const auto& c : workingCases)
        {
            SCOPED_TRACE (c.name);
            whole.place (0, c.type, c.settings);
            pieces.place (0, c.type, c.settings);
            // 12000 samples make two blocks of 4096 and a rest of 3808.
            const auto a = whole.runEffect (0, c.type, input, { 4096 });
            const auto b = pieces.runEffect (0, c.type, input, { 1, 7, 64, 333, 4096, 2 });
            // Checked separately because NaN compares false with everything, so a search for the
            // largest difference can pass over it.
            EXPECT_TRUE (test::allFinite (a));
            EXPECT_LE (test::largestDifference (a, b, 0, 12000), 1.0e-6f);
            // Without this an effect that never ran would pass, since two untouched copies agree
            // whatever the blocks.
            EXPECT_GT (test::largestDifference (a, input, 0, 12000), 1.0e-3f) << "the effect did nothing";
        }
    }
}

// The fixture for one effect at 48 kHz in one slot.
class EffectMeasure : public ::testing::Test
{
protected:
    // googletest builds a new fixture for each test, so no state crosses from one test to the
    // next; runs within one test do share this rig.
    EffectRig rig { 48000.0, 512 };

    // Places the effect in slot 0 and runs it over the whole input. It doesn't clear the effect's
    // state, so a test that runs twice and needs a fresh start has to reset before the second
    // call.
    juce::AudioBuffer<float> run (int type, const std::vector<EffectSetting>& settings,
                                  const juce::AudioBuffer<float>& input)
    {
        rig.place (0, type, settings);
        return rig.runEffect (0, type, input);
    }

    // The gain in dB of a sine at hz through the effect, measured on the settled end.
    double sineGainDb (int type, const std::vector<EffectSetting>& settings, double hz, int channels = 2)
    {
        // Each measurement starts from a cleared effect, so the points of a response can be taken
        // in any order.
        fxrack::resetBlockEffect (rig.p().fxSlots[0], type);
        const auto input = test::sine (hz, 0.25f, rig.rate, 24000, channels);
        const auto output = run (type, settings, input);
        // Half a second is fed in and only its second half is measured, on channel 0, after the
        // filters have settled. Input and output use the same window, so a period cut off at its
        // edge weighs on both alike.
        return test::toDb (test::rms (output, 0, 12000, 12000) / test::rms (input, 0, 12000, 12000));
    }
};

// Runs all pairs of five shapes and four amplitudes at full drive. The gain must stay in its range
// after every block, and for all but the quietest input the output must end up about as loud as
// the input.
TEST_F (EffectMeasure, DriveAutomaticGainStaysWithinItsRangeAndMatchesTheLevels)
{
    for (int shape = 0; shape < 5; ++shape)
        for (const float amplitude : { 0.001f, 0.05f, 0.5f, 1.0f })
        {
            SCOPED_TRACE ("shape " + std::to_string (shape) + " amplitude " + std::to_string (amplitude));
            // A reference into the slot, so the loop below sees the gain as each block leaves it.
            auto& state = rig.p().fxSlots[0].drive;
            state.reset();
            // The type value is the middle of one fifth of the range: 0.1, 0.3, 0.5, 0.7, 0.9.
            // That keeps it away from the borders between shapes, where rounding could pick the
            // neighbour.
            rig.place (0, fx::drive,
                       { { "drive", 1.0f }, { "drive-type", (shape + 0.5f) / 5.0f }, { "drive-mix", 1.0f },
                         { "drive-tone", 1.0f }, { "drive-output", 0.5f }, { "drive-bias", 0.5f },
                         { "drive-lo-cut", 0.0f }, { "drive-sag", 0.0f }, { "drive-stereo", 0.0f } });
            const auto input = test::sine (440.0, amplitude, rig.rate, 24000);
            auto output = input;
            for (int start = 0; start < 24000; start += 64)
            {
                // The view refers to the samples of output and copies nothing, so processing it
                // writes the result in place. 24000 / 64 gives 375 whole blocks with no rest.
                juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, 64);
                rig.p().processEffect (0, fx::drive, view, 64);
                // The range is about -26 dB to +12 dB. ASSERT ends the whole test at the first
                // block outside it, instead of reporting the same failure for hundreds of blocks.
                ASSERT_GE (state.gain, 0.05f);
                ASSERT_LE (state.gain, 4.0f);
            }
            // At amplitude 0.001 only the range of the gain is checked, not the level.
            if (amplitude >= 0.05f)
            {
                // Measures the last 0.2 s, after 0.3 s for the gain to settle; 440 Hz fits 88
                // whole periods into that window. The levels may differ by 10 %.
                EXPECT_NEAR (test::rms (output, 0, 14400, 9600) / test::rms (input, 0, 14400, 9600), 1.0, 0.1);
            }
        }
}

// "drive" follows the per-sample modulation of its destination inside a block.
TEST_F (EffectMeasure, DriveReadsItsDriveSampleBySample)
{
    auto& p = rig.p();
    // The index of DRIVE's first parameter in slot 0 among the modulation destinations; it
    // addresses both the per-sample buffer and the per-block value.
    const int destination = fxSlotDestinationIndex (0, fxrack::parameterOffset (fx::drive));
    float* modulation = p.modulationBuffer.getWritePointer (destination);
    // The step lies in the middle of the 512 samples, so one value held for the block would be
    // wrong in one of the halves.
    for (int i = 0; i < 512; ++i)
        modulation[i] = i < 256 ? 0.0f : 1.0f;
    // An effect that read this value would distort the first half as well and fail the exact
    // comparison there.
    p.matrix.globalModulation[(size_t) destination].store (1.0f); // the block's value: not used per sample

    // The stored drive is 0 and the rest is neutral, so any change in the output comes from the
    // modulation alone.
    rig.place (0, fx::drive,
               { { "drive", 0.0f }, { "drive-type", 0.0f }, { "drive-mix", 1.0f }, { "drive-tone", 1.0f },
                 { "drive-output", 0.5f }, { "drive-bias", 0.5f }, { "drive-lo-cut", 0.0f }, { "drive-sag", 0.0f },
                 { "drive-stereo", 0.0f } });
    const auto input = test::sine (300.0, 0.3f, rig.rate, 512);
    const auto output = rig.runEffect (0, fx::drive, input);
    // Samples 0 to 255 have no modulation and must be untouched, bit for bit; from 256 on the
    // drive has to show clearly.
    EXPECT_EQ (test::largestDifference (output, input, 0, 256), 0.0f);
    EXPECT_GT (test::largestDifference (output, input, 256, 256), 0.05f);
    p.modulationBuffer.clear (destination, 0, 512);
    p.matrix.globalModulation[(size_t) destination].store (0.0f);
}

// One bin is 48000 / 1024 = 46.875 Hz wide, so the full shift of 128 bins is 6000 Hz. A shift by
// bins adds a fixed frequency and doesn't multiply: 1000 Hz becomes 7000 Hz.
TEST_F (EffectMeasure, SpectralShiftMovesASineUpByWholeBins)
{
    // The shift is left out here and appended by the test. Full mix keeps the unshifted input out
    // of the output, where it would show as a second peak.
    const std::vector<EffectSetting> flat { { "comb-feedback", 0.0f }, { "spectral-mix", 1.0f }, { "spectral-blur", 0.0f },
                                            { "spectral-gate", 0.0f }, { "spectral-tilt", 0.5f } };
    const auto input = test::sine (1000.0, 0.5f, rig.rate, 48000);

    // Shift 0: the same sine at about the same level (each bin's phase settles
    // from its first frame, so the bins sum with slightly other phases), 1024
    // samples late.
    auto settings = flat;
    // This has to stay the last entry, as the second part changes the shift through
    // settings.back().
    settings.push_back ({ "spectral-shift", 0.0f });
    auto output = run (fx::spectral, settings, input);
    // Order 14 means 2^14 = 16384 samples, here the last ones of the run, starting at 31616. Their
    // spectrum has a line every 2.93 Hz, so the 6 Hz allowed below are about two lines.
    auto spectrum = test::spectrumOf (output, 0, 48000 - 16384, 14);
    EXPECT_NEAR (test::peakFrequency (spectrum, rig.rate), 1000.0, 6.0);
    // The level is taken from channel 1 and the spectrum from channel 0, so both channels are
    // looked at.
    EXPECT_NEAR (test::toDb (test::rms (output, 1, 24000, 24000) / test::rms (input, 1, 24000, 24000)), 0.0, 1.0);

    // Shift 128 bins at 48 kHz: 6 kHz up; nothing stays below the shift.
    fxrack::resetBlockEffect (rig.p().fxSlots[0], fx::spectral);
    settings.back().second = 1.0f;
    output = run (fx::spectral, settings, input);
    spectrum = test::spectrumOf (output, 0, 48000 - 16384, 14);
    EXPECT_NEAR (test::peakFrequency (spectrum, rig.rate), 7000.0, 6.0);
    const double shifted = test::bandPower (spectrum, rig.rate, 6900.0, 7100.0);
    // 0 Hz lands on 6000 Hz, so what is left below 5800 Hz would be unshifted signal or leakage;
    // it has to stay 40 dB under the power around the shifted sine.
    EXPECT_LT (test::bandPower (spectrum, rig.rate, 0.0, 5800.0), shifted * 1.0e-4);
}

TEST_F (EffectMeasure, PitchShiftsBySemitones)
{
    // Pairs of setting and expected frequency ratio. 0.5 is no shift and the whole range covers 48
    // semitones: 0.75 gives (0.75 - 0.5) * 48 = 12 semitones, a ratio of 2, and 7/48 above the
    // centre gives 2^(7/12) = 1.4983.
    const std::pair<float, double> cases[] = { { 0.75f, 2.0 }, { 0.25f, 0.5 }, { 1.0f, 4.0 }, { 0.5f + 7.0f / 48.0f, 1.4983 } };
    for (const auto& [shift, ratio] : cases)
    {
        SCOPED_TRACE (shift);
        fxrack::resetBlockEffect (rig.p().fxSlots[0], fx::pitch);
        const auto input = test::sine (440.0, 0.5f, rig.rate, 48000);
        // No feedback, as it would send the shifted sine through the shifter again, and full mix,
        // so the strongest peak can't be the dry 440 Hz.
        const auto output = run (fx::pitch, { { "pitch-shift", shift }, { "pitch-fine", 0.5f }, { "pitch-feedback", 0.0f },
                                              { "pitch-mix", 1.0f }, { "pitch-grain", 0.5f }, { "pitch-spread", 0.0f },
                                              { "pitch-tone", 1.0f } },
                                 input);
        const auto spectrum = test::spectrumOf (output, 0, 48000 - 16384, 14);
        // Relative to the expected frequency, so each ratio gets the same musical tolerance: 1 %
        // is about 17 cents, or 8.8 Hz at 880 Hz.
        EXPECT_NEAR (test::peakFrequency (spectrum, rig.rate) / (440.0 * ratio), 1.0, 0.01);
    }
}

// This and the next two turn a frequency into the 0 to 1 setting of its band, the inverse of a
// logarithmic range. Here it runs from 40 Hz to 40 * 12.5 = 500 Hz, so 100 Hz gives ln 2.5 / ln
// 12.5 = 0.363.
double lowFreq (double hz) { return std::log (hz / 40.0) / std::log (12.5); }
// From 200 Hz to 6000 Hz; 1000 Hz gives ln 5 / ln 30 = 0.473.
double midFreq (double hz) { return std::log (hz / 200.0) / std::log (30.0); }
// From 1500 Hz to 16000 Hz; 4000 Hz gives about 0.414.
double highFreq (double hz) { return std::log (hz / 1500.0) / std::log (16000.0 / 1500.0); }
// Linear from -18 dB to +18 dB: 0 dB is 0.5, -9 dB is 0.25 and +12 dB is 0.833.
float gainOf (double db) { return static_cast<float> ((db + 18.0) / 36.0); }

TEST_F (EffectMeasure, EqGainsShowInTheMeasuredResponse)
{
    // All three gains are at 0 dB and the sub section is off, so each point below shows the one
    // band it changes. The Q setting is the inverse of a logarithmic range from 0.3 to 8, solved
    // for a Q of 1.
    const std::vector<EffectSetting> flat { { "eq-sub", 0.0f },
                                            { "eq-low-freq", (float) lowFreq (100.0) },
                                            { "eq-low-gain", 0.5f },
                                            { "eq-mid-freq", (float) midFreq (1000.0) },
                                            { "eq-mid-gain", 0.5f },
                                            { "eq-mid-q", (float) (std::log (1.0 / 0.3) / std::log (8.0 / 0.3)) },
                                            { "eq-high-freq", (float) highFreq (4000.0) },
                                            { "eq-high-gain", 0.5f },
                                            { "eq-shelf-slope", 0.25f } };
    // Returns a copy of flat with one value replaced and leaves flat itself alone. A name that
    // isn't in the list changes nothing and gives no error, so a misspelt one would measure the
    // flat response.
    const auto with = [&flat] (const char* name, float value)
    {
        auto s = flat;
        for (auto& [n, v] : s)
            if (std::string (n) == name)
                v = value;
        return s;
    };

    // One measurement: the gain in dB expected at hz with these settings.
    struct Point
    {
        const char* band;
        std::vector<EffectSetting> settings;
        double hz, db, tolerance;
        // The sub points use one channel: there is no pair to fold to mono, and the section cuts
        // the bass instead.
        int channels = 2;
    };
    // Each band is measured where it works and where it must not. The shelves get 1 dB of room at
    // their working end and the steep sub cut 5 dB; elsewhere the limit is 0.3 dB.
    const Point points[] = {
        { "low shelf +12 dB, below", with ("eq-low-gain", gainOf (12.0)), 20.0, 12.0, 1.0 },
        { "low shelf +12 dB, above", with ("eq-low-gain", gainOf (12.0)), 5000.0, 0.0, 0.3 },
        { "mid -9 dB, at its frequency", with ("eq-mid-gain", gainOf (-9.0)), 1000.0, -9.0, 0.3 },
        { "mid -9 dB, far below", with ("eq-mid-gain", gainOf (-9.0)), 40.0, 0.0, 0.3 },
        { "mid -9 dB, far above", with ("eq-mid-gain", gainOf (-9.0)), 16000.0, 0.0, 0.3 },
        { "high shelf +6 dB, above", with ("eq-high-gain", gainOf (6.0)), 18000.0, 6.0, 1.0 },
        { "high shelf +6 dB, below", with ("eq-high-gain", gainOf (6.0)), 100.0, 0.0, 0.3 },
        { "sub on a mono signal, below", with ("eq-sub", 1.0f), 30.0, -40.0, 5.0, 1 },
        { "sub on a mono signal, above", with ("eq-sub", 1.0f), 3000.0, 0.0, 0.3, 1 },
    };
    for (const auto& point : points)
    {
        SCOPED_TRACE (point.band);
        EXPECT_NEAR (sineGainDb (fx::eq, point.settings, point.hz, point.channels), point.db, point.tolerance);
    }
}

// On a stereo pair the sub section makes the bass mono: a side signal below
// its frequency disappears, a mid signal passes whole.
TEST_F (EffectMeasure, EqSubMakesTheBassMono)
{
    // The gains at 0.5 are 0 dB, so the band frequencies, which aren't set here, have no
    // influence.
    const std::vector<EffectSetting> subOnly { { "eq-sub", 1.0f }, { "eq-low-gain", 0.5f }, { "eq-mid-gain", 0.5f },
                                               { "eq-high-gain", 0.5f } };
    auto side = test::sine (40.0, 0.25f, rig.rate, 24000);
    // Turning the right channel over makes left + right zero at every sample: a pure side signal,
    // of which a mono bass keeps nothing.
    side.applyGain (1, 0, 24000, -1.0f);
    auto output = run (fx::eq, subOnly, side);
    // -25 dB means that less than about 5.6 % of the level is left.
    EXPECT_LT (test::toDb (test::rms (output, 0, 12000, 12000) / test::rms (side, 0, 12000, 12000)), -25.0);

    fxrack::resetBlockEffect (rig.p().fxSlots[0], fx::eq);
    const auto mid = test::sine (40.0, 0.25f, rig.rate, 24000);
    output = run (fx::eq, subOnly, mid);
    // Compared from the first sample on, with no time to settle: for equal channels the section
    // has nothing to remove, even at the start.
    EXPECT_LT (test::largestDifference (output, mid, 0, 24000), 1.0e-5f);
}

TEST_F (EffectMeasure, StereoWidthHaasAndBalance)
{
    const auto input = test::noise (0.5f, 4096);

    auto output = run (fx::stereo, { { "stereo-width", 0.0f }, { "stereo-bass-mono", 0.0f }, { "stereo-haas", 0.0f },
                                     { "stereo-balance", 0.5f } },
                       input);
    // Width 0 must give both channels the same samples exactly, not just nearly.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i)) << i;
    // Two silent channels would be equal too, so the output also has to carry a signal.
    EXPECT_GT (test::peakMagnitude (output), 0.1f);

    // 20 ms of Haas at 48 kHz: the right channel arrives 960 samples late.
    output = run (fx::stereo, { { "stereo-width", 0.5f }, { "stereo-haas", 1.0f } }, input);
    float largest = 0.0f;
    // Starts at 960 because earlier output samples have no input sample to be compared with.
    for (int i = 960; i < 4096; ++i)
        largest = std::max (largest, std::abs (output.getSample (1, i) - input.getSample (1, i - 960)));
    EXPECT_LT (largest, 1.0e-6f);

    // Balance 0: the right channel is silent, the left keeps its level.
    rig.p().fxSlots[0].rings[FxSlotState::stereoRing].clear();
    // The ring was cleared just before, so the delayed noise of the previous run can't reach this
    // output.
    output = run (fx::stereo, { { "stereo-haas", 0.0f }, { "stereo-balance", 0.0f } }, input);
    EXPECT_EQ (output.getMagnitude (1, 0, 4096), 0.0f);
    float left = 0.0f;
    for (int i = 0; i < 4096; ++i)
        left = std::max (left, std::abs (output.getSample (0, i) - input.getSample (0, i)));
    EXPECT_LT (left, 1.0e-6f) << "left unchanged";
}

TEST_F (EffectMeasure, SquashHoldsALoudInputUnderItsCeiling)
{
    // -6 dB as a factor is about 0.501. The setting of 42/48 below stands for the same level, as
    // on a scale from -48 dB to 0 dB: -48 + 42 = -6.
    const float ceiling = std::pow (10.0f, -6.0f / 20.0f);
    const std::vector<EffectSetting> limiter { { "squash-ceiling", 42.0f / 48.0f }, { "squash-release", 0.5f },
                                               { "squash-mix", 1.0f },              { "squash-attack", 0.0f },
                                               { "squash-ratio", 1.0f },            { "squash-output", 0.5f } };
    // Amplitude 2 is about +6 dB, 12 dB above the ceiling, so the effect has to reduce it to a
    // quarter.
    const auto loud = test::sine (200.0, 2.0f, rig.rate, 24000);
    auto output = run (fx::squash, limiter, loud);
    // Covers the output from its first sample, so with attack 0 not even the first peak may get
    // through. The factor leaves room for float rounding only.
    EXPECT_LE (test::peakMagnitude (output), ceiling * (1.0f + 1.0e-6f));
    // Also not much quieter once settled: an effect that muted the signal would keep under the
    // ceiling as well.
    EXPECT_GT (test::peakMagnitude (output, 12000), ceiling * 0.9f);

    // A slow attack lets the first peaks through.
    rig.p().fxSlots[0].squash.reset();
    auto slow = limiter;
    // Index 3 is the attack and index 4, used further down, the ratio; both depend on the order of
    // the entries in limiter.
    slow[3].second = 0.6f;
    output = run (fx::squash, slow, loud);
    // 480 samples are 10 ms, two periods of the 200 Hz sine. A peak above 1.5 is about three times
    // the ceiling.
    EXPECT_GT (test::peakMagnitude (output, 0, 480), 1.5f);

    // Ratio 0 leaves the level as it is.
    rig.p().fxSlots[0].squash.reset();
    auto none = limiter;
    none[4].second = 0.0f;
    output = run (fx::squash, none, loud);
    EXPECT_EQ (test::largestDifference (output, loud, 0, 24000), 0.0f);
}

// Preconditions each effect guards: SPECTRAL without its transform, a buffer
// without channels, a block of no samples.
TEST (BlockEffects, MissingPiecesLeaveTheBufferUnchanged)
{
    // Nothing has been placed in this rig's slot before the first call.
    EffectRig rig;
    auto& slot = rig.p().fxSlots[0];
    // Filled by hand and given straight to runBlockEffect. The slot is on and the mix is full, so
    // neither a switched-off slot nor a dry mix can explain an unchanged buffer.
    fxrack::BlockEffectInput input;
    input.on = true;
    input.values[2] = 1.0f; // spectral-mix
    const auto signal = test::noise (0.5f, 2048);
    auto buffer = signal;
    fxrack::runBlockEffect (slot, fx::spectral, input, buffer, 2048);
    EXPECT_EQ (test::largestDifference (buffer, signal, 0, 2048), 0.0f);

    // No channels but 64 samples announced: an effect that asked for channel 0 without checking
    // would read through a pointer that isn't there.
    juce::AudioBuffer<float> none (0, 64);
    for (int type : { 1, 2, 3, 13, 14, 15, 16 })
    {
        // This buffer has no samples to compare, so the call only has to return. The two after it
        // pass a real buffer with a count of zero and a negative one, which must not be taken for
        // a length.
        rig.p().processEffect (0, type, none, 64);
        rig.p().processEffect (0, type, buffer, 0);
        rig.p().processEffect (0, type, buffer, -5);
    }
    EXPECT_EQ (test::largestDifference (buffer, signal, 0, 2048), 0.0f);

    // Types that are not block effects never pass through.
    for (int type : { 0, 4, 9, 10, 11, 12, 17, 20, 21, 25, 26, -1 })
        rig.p().processEffect (0, type, buffer, 2048);
    // All calls since the copy was made work on this same buffer, so a change by any one of them
    // would still show here.
    EXPECT_EQ (test::largestDifference (buffer, signal, 0, 2048), 0.0f);
}
} // namespace
