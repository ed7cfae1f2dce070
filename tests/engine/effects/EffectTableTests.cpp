// The rack's vocabulary: the effect table with its flags and names, the 159
// slot parameters in their order, where each one's modulation arrives, and the
// shared helpers of the block-effect frame.

#include "tests/engine/effects/EffectTestSupport.h"

#include "engine/effects/BlockEffects.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "engine/effects/EffectTable.h"
#include "engine/effects/WindowTables.h"
#include "engine/modulation/ModulationMatrix.h"
#include "engine/params/ChoiceLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using namespace brevalon;

// Each row is checked three ways: against a literal list here, against the names the "fx-slot1"
// parameter offers, and against its own index. A type number is therefore the same thing as a row
// of the table and a position in the choice list, and inserting or moving an effect has to change
// all of them together.
TEST (EffectTable, TwentySixTypesWithTheirFlagsAndNames)
{
    const char* const choices[] = { "Empty",  "DRIVE", "ROTARY", "SPECTRAL", "CHORUS", "FLANGER", "PHASER",
                                    "EXCITER", "CRUSH", "DELAY",  "REVERB",   "CONV",   "RUIN",    "PITCH",
                                    "EQ",     "STEREO", "SQUASH", "FILTER",   "RING",   "RESON",   "SHIFT",
                                    "STRING", "VOWEL",  "SUB",    "PUNCH",    "DRIFT" };
    // The types whose flag is 0. The rest carry flag 1, including type 0, "Empty", which is
    // therefore not a block effect either.
    const int blockTypes[] = { 1, 2, 3, 13, 14, 15, 16 };

    const auto* slotChoices = choiceNamesFor ("fx-slot1");
    // These two are assertions because the loop dereferences the list and indexes it up to the
    // type count.
    ASSERT_NE (slotChoices, nullptr);
    ASSERT_EQ (slotChoices->size(), fxrack::effectTypeCount);

    for (int t = 0; t < fxrack::effectTypeCount; ++t)
    {
        const auto& info = fxrack::effectInfo[t];
        // The row stores its own index, so a row moved out of place fails here even if its names
        // moved with it.
        EXPECT_EQ (info.effect, t);
        EXPECT_STREQ (info.choiceName, choices[t]) << t;
        EXPECT_EQ (juce::String (info.choiceName), (*slotChoices)[t]) << t;

        const bool block = std::find (std::begin (blockTypes), std::end (blockTypes), t) != std::end (blockTypes);
        EXPECT_EQ (info.flag, block ? 0 : 1) << choices[t];
        EXPECT_EQ (fxrack::isBlockEffect (t), block) << choices[t];

        // Only these two rows have a long name; the others must hold a null pointer, not an empty
        // string or a copy of the choice name.
        if (t == 11)
            EXPECT_STREQ (info.longName, "CONVOLUTION");
        else if (t == 19)
            EXPECT_STREQ (info.longName, "RESONATOR");
        else
            EXPECT_EQ (info.longName, nullptr) << choices[t];
    }

    EXPECT_STREQ (fxrack::displayName (11), "CONVOLUTION");
    EXPECT_STREQ (fxrack::displayName (19), "RESONATOR");
    // Type 13 has no long name, so its choice name is what gets displayed.
    EXPECT_STREQ (fxrack::displayName (13), "PITCH");
    // -1 and 26 lie just outside the valid 0 to 25 and must give an empty string, not a null
    // pointer or a read past the table.
    EXPECT_STREQ (fxrack::displayName (-1), "");
    EXPECT_STREQ (fxrack::displayName (26), "");
    EXPECT_FALSE (fxrack::isBlockEffect (0));
    EXPECT_FALSE (fxrack::isBlockEffect (26));
    EXPECT_FALSE (fxrack::isBlockEffect (-1));
}

// The order of the 159 names is the parameter order of every slot: their
// places, their modulation destinations and their live values follow it.
TEST (EffectTable, TheSlotParametersInOrder)
{
    // One flat list for a slot, type after type. The array takes its size from the table's
    // constant, so a list with too many names does not compile, while a missing one leaves a null
    // pointer at the end that fails the string comparison.
    const char* const names[fxrack::slotParameterCount] = {
        "drive", "drive-type", "drive-mix", "drive-tone", "drive-output", "drive-bias", "drive-lo-cut", "drive-sag",
        "drive-stereo", "rotary-speed", "rotary-depth", "rotary-mix", "rotary-balance", "rotary-drive",
        "rotary-accel", "rotary-tremolo", "spectral-shift", "comb-feedback", "spectral-mix", "spectral-blur",
        "spectral-gate", "spectral-tilt", "chorus-rate", "chorus-depth", "chorus-mix", "chorus-feedback",
        "chorus-width", "chorus-tone", "flanger-rate", "flanger-feedback", "flanger-mix", "flanger-depth",
        "flanger-width", "flanger-polarity", "phaser-rate", "phaser-depth", "phaser-mix", "phaser-stages",
        "phaser-feedback", "phaser-centre", "phaser-spread", "exciter-drive", "exciter-tone", "exciter-mix",
        "exciter-harmonics", "exciter-focus", "exciter-gate", "crush-bits", "crush-rate", "crush-mix", "crush-tone",
        "delay-time", "delay-feedback", "delay-mix", "delay-sync", "ping-pong", "delay-pre", "delay-width",
        "delay-mode", "delay-hi-cut", "delay-bits", "delay-diffuse", "delay-wow", "delay-sat", "delay-damp",
        "delay-clock", "delay-noise", "delay-offset-r", "delay-feedback-r", "delay-cross", "delay-lo-cut",
        "reverb-type", "reverb-size", "reverb-mix", "reverb-damp", "reverb-pre", "reverb-width", "reverb-lo-cut",
        "convolution-size", "convolution-damp", "convolution-mix", "convolution-pre", "convolution-width",
        "ruin-drive", "ruin-mode", "ruin-bias", "ruin-tone", "ruin-mix", "pitch-shift", "pitch-fine",
        "pitch-feedback", "pitch-mix", "pitch-grain", "pitch-spread", "pitch-tone", "eq-sub", "eq-low-freq",
        "eq-low-gain", "eq-mid-freq", "eq-mid-gain", "eq-mid-q", "eq-high-freq", "eq-high-gain", "eq-shelf-slope",
        "stereo-width", "stereo-bass-mono", "stereo-haas", "stereo-balance", "squash-ceiling", "squash-release",
        "squash-mix", "squash-attack", "squash-ratio", "squash-output", "fx-filter-type", "fx-filter-cutoff",
        "fx-filter-res", "fx-filter-slope", "fx-filter-character", "fx-filter-mix", "ring-freq", "ring-shape",
        "ring-mix", "ring-spread", "ring-feedback", "reson-freq", "reson-spread", "reson-res", "reson-tilt",
        "reson-mix", "shift-freq", "shift-range", "shift-mix", "shift-spread", "shift-feedback", "string-tune",
        "string-decay", "string-mix", "string-damp", "string-excite", "vowel-vowel", "vowel-shift", "vowel-mix",
        "vowel-key-track", "vowel-res", "octsub-oct1", "octsub-oct2", "octsub-mix", "octsub-shape", "octsub-track",
        "punch-attack", "punch-sustain", "punch-mix", "punch-speed", "drift-depth", "drift-rate", "drift-mix",
        "drift-tone", "drift-width",
    };
    // Each offset is the sum of the parameter counts before it. "Empty" has no parameters, so
    // types 0 and 1 both start at 0; DRIVE has nine, so type 2 starts at 9. The last type starts
    // at 154 and its five parameters end the list at 159.
    const int offsets[fxrack::effectTypeCount] = { 0,  0,  9,  16, 22, 28, 34, 41, 47, 51, 71, 78, 83,
                                                   88, 95, 104, 108, 114, 120, 125, 130, 135, 140, 145, 150, 154 };

    // Runs on through all types without being reset, so it is the flat position that offset plus
    // index must reproduce.
    int k = 0;
    for (int t = 0; t < fxrack::effectTypeCount; ++t)
    {
        EXPECT_EQ (fxrack::parameterOffset (t), offsets[t]) << t;
        for (int i = 0; i < fxrack::parameterCount (t); ++i, ++k)
        {
            // Stops the test before a table with too many parameters reads past the end of the
            // names.
            ASSERT_LT (k, fxrack::slotParameterCount);
            EXPECT_STREQ (fxrack::effectParameters[t].parameter[i], names[k]) << "type " << t << " parameter " << i;
            EXPECT_EQ (fxrack::parameterOffset (t) + i, k);
            // Slots count from 0 in code but from 1 in the ids: slot 0, type 1, parameter 0 is
            // "fx-slot1-drive".
            for (int s = 0; s < fxrack::slotCount; ++s)
                EXPECT_STREQ (fxrack::slotParameterId (s, t, i),
                              ("fx-slot" + std::to_string (s + 1) + "-" + names[k]).c_str());
        }
    }
    // Catches a table with too few parameters, which would pass every check inside the loop.
    EXPECT_EQ (k, fxrack::slotParameterCount);
}

// Every slot parameter is read from its own live value plus the modulation of
// destination 327 + 159 x slot + offset + i, and from nothing else.
TEST (EffectTable, EachSlotParameterReadsItsValueAndItsDestination)
{
    // One rig serves all the parameters, so each pass has to put back what it changed.
    test::EffectRig rig;
    auto& p = rig.p();
    for (int s = 0; s < fxrack::slotCount; ++s)
        for (int t = 1; t < fxrack::effectTypeCount; ++t)
            for (int i = 0; i < fxrack::parameterCount (t); ++i)
            {
                const juce::String id (fxrack::slotParameterId (s, t, i));
                // For example, the first parameter of type 2 in the second slot (s = 1) is 327 +
                // 159 + 9 + 0 = 495.
                const int d = 327 + 159 * s + fxrack::parameterOffset (t) + i;
                ASSERT_EQ (d, fxSlotDestinationIndex (s, fxrack::parameterOffset (t) + i));

                const float before = p.parameters.getRawParameterValue (id)->load();
                test::setRaw (p, id, 0.25f);
                // Only this destination is raised. A parameter reading a neighbour's would stay at
                // 0.25 instead of reaching 0.25 + 0.5 = 0.75, and the unmodulated read must not
                // move at all.
                p.matrix.globalModulation[(size_t) d].store (0.5f);
                EXPECT_FLOAT_EQ (p.fxSlotValue (s, t, i), 0.25f) << id;
                EXPECT_FLOAT_EQ (p.modulatedFxSlotValue (s, t, i), 0.75f) << id;
                // 0.25 + 0.9 = 1.15, which is past the top of the range.
                p.matrix.globalModulation[(size_t) d].store (0.9f);
                EXPECT_FLOAT_EQ (p.modulatedFxSlotValue (s, t, i), 1.0f) << id; // limited to 0..1
                // Back to zero, so that the next parameter's sum contains nothing but its own
                // modulation.
                p.matrix.globalModulation[(size_t) d].store (0.0f);
                test::setRaw (p, id, before);
            }
}

// The full value gives a quarter of a second, 12000 samples at 48 kHz, and the result may not
// exceed the last index of the buffer, its length minus one.
TEST (BlockEffectFrame, PreDelayLength)
{
    EXPECT_EQ (fxrack::preDelayLength (1.0f, 48000.0f, 12002), 12000);
    EXPECT_EQ (fxrack::preDelayLength (1.0f, 48000.0f, 1), 0);
    EXPECT_EQ (fxrack::preDelayLength (1.0f, 48000.0f, 5000), 4999);
    EXPECT_EQ (fxrack::preDelayLength (0.5f, 44100.0f, 12002), 5513); // 5512.5 rounds away from zero
    EXPECT_EQ (fxrack::preDelayLength (-1.0f, 48000.0f, 12002), 0);
    // The value is limited before it is scaled: 2.0 unlimited would give 24000 samples, cut to
    // 12001 by the buffer, not 12000.
    EXPECT_EQ (fxrack::preDelayLength (2.0f, 48000.0f, 12002), 12000);
    // A NaN value ends at no delay, while an infinite rate ends at the buffer's limit.
    EXPECT_EQ (fxrack::preDelayLength (std::numeric_limits<float>::quiet_NaN(), 48000.0f, 12002), 0);
    EXPECT_EQ (fxrack::preDelayLength (1.0f, std::numeric_limits<float>::infinity(), 12002), 12001);
}

TEST (BlockEffectFrame, HannTables)
{
    // The argument is a phase from 0 to 1 across the window, with the peak in the middle.
    EXPECT_FLOAT_EQ (fxrack::hannLookup (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (fxrack::hannLookup (0.0f), 0.0f);
    EXPECT_NEAR (fxrack::hannLookup (1.0f), 0.0f, 1.0e-7f);
    EXPECT_NEAR (fxrack::hannLookup (0.25f), 0.5f, 1.0e-6f);
    // A phase away from the easy points, compared with the closed formula.
    EXPECT_NEAR (fxrack::hannLookup (0.1234f), 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * 0.1234), 2.0e-6);
    // Phases outside 0 to 1, and NaN, must still give the zero of the window's ends.
    EXPECT_EQ (fxrack::hannLookup (-3.0f), 0.0f);
    EXPECT_NEAR (fxrack::hannLookup (7.0f), 0.0f, 1.0e-7f);
    EXPECT_EQ (fxrack::hannLookup (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    // The window has 1024 points and is periodic: its peak is at 512 exactly and point 1 mirrors
    // point 1023, so there is no second zero at the end. The constant overlap sums below depend on
    // this.
    const float* w = fxrack::spectralWindow();
    EXPECT_EQ (w[0], 0.0f);
    EXPECT_FLOAT_EQ (w[512], 1.0f);
    EXPECT_FLOAT_EQ (w[256], 0.5f);
    EXPECT_FLOAT_EQ (w[1], w[1023]);
    // Four Hann windows a quarter apart sum to 2, their squares to 1.5.
    for (int i = 0; i < 256; ++i)
    {
        // At i = 0 the four points are 0, 0.5, 1 and 0.5, which sum to 2, and their squares 0,
        // 0.25, 1 and 0.25 sum to 1.5.
        double sum = 0.0, squares = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            sum += w[i + 256 * k];
            squares += w[i + 256 * k] * w[i + 256 * k];
        }
        EXPECT_NEAR (sum, 2.0, 1.0e-5);
        EXPECT_NEAR (squares, 1.5, 1.0e-5);
    }
}

TEST (BlockEffectFrame, SlotLevel)
{
    // At 48 samples a period the tone fills exactly 100 periods, so its RMS is the amplitude over
    // the square root of 2. The level is 2.5 times that, about 0.354.
    auto tone = test::sine (1000.0, 0.2f, 48000.0, 4800);
    EXPECT_NEAR (fxrack::slotLevel (tone, 4800), 0.2 / std::sqrt (2.0) * 2.5, 1.0e-3);
    EXPECT_NEAR (fxrack::slotLevel (tone, 100000), 0.2 / std::sqrt (2.0) * 2.5, 1.0e-3); // limited to the length
    // With one channel silent the mean square halves, giving 0.1 x 2.5 = 0.25. Averaging the two
    // channels' RMS values instead would give about 0.177.
    tone.clear (1, 0, 4800);
    EXPECT_NEAR (fxrack::slotLevel (tone, 4800), 0.2 / 2.0 * 2.5, 1.0e-3); // the mean of the two channels' squares

    // 0.707 x 2.5 is about 1.77, so this tone reaches the upper limit of 1.
    const auto loud = test::sine (1000.0, 1.0f, 48000.0, 4800);
    EXPECT_EQ (fxrack::slotLevel (loud, 4800), 1.0f);
    // No samples, or a buffer with no channels, must give exactly 0 and not the result of a
    // division by zero.
    EXPECT_EQ (fxrack::slotLevel (loud, 0), 0.0f);
    juce::AudioBuffer<float> none;
    EXPECT_EQ (fxrack::slotLevel (none, 64), 0.0f);
    auto cleared = loud;
    cleared.clear();
    EXPECT_EQ (fxrack::slotLevel (cleared, 4800), 0.0f);
}
} // namespace
