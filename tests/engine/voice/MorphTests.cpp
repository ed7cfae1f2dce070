/*
 * Checks the oscillator morphs from the bare functions up to whole rendered notes. The first tests
 * call the phase warps, output shapers, stereo output stage, oversampling choice and edge
 * corrections directly with hand-worked values. The last two go through a voice fixture:
 * parameters are set, a note is started, and the rendered buffer is checked for finite values,
 * level and channel difference. The output stage keeps its modulator phase in a UnisonSlot that
 * both stereo variants share, so the order of those calls matters.
 */
#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include "engine/voice/Morph.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
TEST (Morph, PhaseWarpsAtTheirEdges)
{
    using namespace morph;
    // At amount 1 the phase is divided by 0.02 and held at 1, so 0.01 / 0.02 = 0.5.
    EXPECT_FLOAT_EQ (warpPhase (pwm, 1.0f, 0.01f), 0.5f) << "the whole wave in the first 2 %";
    EXPECT_FLOAT_EQ (warpPhase (pwm, 1.0f, 0.02f), 1.0f);
    EXPECT_FLOAT_EQ (warpPhase (pwm, 1.0f, 0.7f), 1.0f) << "then it stays at phase 1";
    EXPECT_FLOAT_EQ (warpPhase (sync, 1.0f, 0.3f), 0.2f);
    // The bend is a power curve whose exponent reaches 8 at amount 1: 0.5 to the eighth is about
    // 0.0039.
    EXPECT_FLOAT_EQ (warpPhase (bendUp, 1.0f, 0.5f), std::pow (0.5f, 8.0f));
    EXPECT_FLOAT_EQ (warpPhase (bendDown, 1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (warpPhase (bendBoth, 1.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ (warpPhase (asymUp, 1.0f, 0.98f), 0.5f);
    EXPECT_FLOAT_EQ (warpPhase (flip, 1.0f, 0.25f), 0.75f);
    // Mirror runs through the wave and back within one cycle, so the second half reads 2 * (1 -
    // 0.75) = 0.5.
    EXPECT_FLOAT_EQ (warpPhase (mirror, 1.0f, 0.75f), 0.5f);
    EXPECT_FLOAT_EQ (warpPhase (formant, 1.0f, 0.5f), 0.0f);
    for (int type = 0; type < typeCount; ++type)
    {
        // Amount 0 must leave the phase alone for all types, including those that do not work on
        // the phase, since the loop covers the whole type range.
        EXPECT_FLOAT_EQ (warpPhase (type, 0.0f, 0.37f), 0.37f) << type;
        // The last value sits just below 1, where a warp with a steep end is most likely to leave
        // the range. A result of exactly 1 is allowed, as the pulse width warp holds it.
        for (float x : { 0.0f, 0.25f, 0.5f, 0.999999f })
        {
            const float w = warpPhase (type, 1.0f, x);
            EXPECT_TRUE (std::isfinite (w) && w >= 0.0f && w <= 1.0f) << type << " at " << x << ": " << w;
        }
    }
}

TEST (Morph, OutputShapersAtTheirEdges)
{
    using namespace morph;
    // Crush at amount 1 quantises to steps of 0.5 (q = 2), at amount 0 it returns the input.
    EXPECT_FLOAT_EQ (distort (crush, 1.0f, 0.3f), 0.5f);
    // 0.2 * 2 = 0.4 rounds to 0, while 0.3 * 2 = 0.6 above rounds to 1 and comes back as 0.5.
    EXPECT_FLOAT_EQ (distort (crush, 1.0f, 0.2f), 0.0f);
    EXPECT_FLOAT_EQ (distort (crush, 1.0f, -0.25f), -0.5f) << "halves round away from zero";
    EXPECT_FLOAT_EQ (distort (crush, 0.0f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ (distort (fold, 1.0f, 0.25f), 0.0f);
    EXPECT_FLOAT_EQ (distort (clip, 1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (distort (saturate, 1.0f, 1.0f), 1.0f);
    // The loop counts from clip to crush, so it relies on the shapers having consecutive numbers
    // with crush last.
    for (int type = clip; type <= crush; ++type)
        for (float y : { -1e9f, -3.0f, -1.0f, 0.0f, 0.5f, 1.0f, 7.5f, 1e9f })
        {
            const float z = distort (type, 1.0f, y);
            EXPECT_TRUE (std::isfinite (z)) << type << " at " << y;
            // Crush only quantises; the others limit to -1..1.
            if (type != crush)
            {
                EXPECT_TRUE (z >= -1.0f && z <= 1.0f) << type << " at " << y << ": " << z;
            }
        }
}

TEST (Morph, StereoOutputStageVariantsAndModulators)
{
    UnisonSlot slot;
    juce::Random random (5);
    // With width the two variants of a shaper differ and stay silent for silence.
    const float left = morph::outputStage (slot, random, morph::saturate, 0.8f, 0.4f, 0, 0.1f, 0.0f, 1.0f);
    const float right = morph::outputStage (slot, random, morph::saturate, 0.8f, 0.4f, 1, 0.1f, 0.0f, 1.0f);
    EXPECT_NE (left, right);
    EXPECT_FLOAT_EQ (morph::outputStage (slot, random, morph::fold, 0.8f, 0.0f, 0, 0.1f, 0.0f, 1.0f), 0.0f);
    // Ring: variant 0 moves the modulator phase, variant 1 reads it a quarter cycle on at width 1.
    slot.modulatorPhase = 0.0f;
    const float ring0 = morph::outputStage (slot, random, morph::ring, 1.0f, 1.0f, 0, 0.0f, 0.25f, 1.0f);
    // This call must come after the one for variant 0, which moves the phase from 0 to 0.25.
    // Variant 1 adds its quarter cycle to that and reads at 0.5.
    const float ring1 = morph::outputStage (slot, random, morph::ring, 1.0f, 1.0f, 1, 0.0f, 0.25f, 1.0f);
    EXPECT_NEAR (ring0, 1.0f, 1e-6f);  // sin (2 pi 0.25)
    EXPECT_NEAR (ring1, 0.0f, 1e-6f);  // sin (2 pi 0.5)
    // Still 0.25 after both calls: the modulator advances once per sample, not once per channel,
    // otherwise it would run at twice its rate in stereo.
    EXPECT_FLOAT_EQ (slot.modulatorPhase, 0.25f);
    // Formant at amount 1 silences the cycle's ends.
    EXPECT_FLOAT_EQ (morph::outputStage (slot, random, morph::formant, 1.0f, 0.7f, 0, 0.0f, 0.0f, 0.0f), 0.0f);
}

TEST (Morph, OversamplingFollowsTypeAmountAndPitch)
{
    using namespace morph;
    // With amount 0 there is nothing to band-limit, so the factor stays 1 even though the limit in
    // the last argument would allow 8.
    EXPECT_EQ (oversamplingFor (sync, 0.0f, 0.01f, 0.0f, 8), 1);
    EXPECT_EQ (oversamplingFor (sync, 1.0f, 0.01f, 0.0f, 1), 1);
    EXPECT_EQ (oversamplingFor (sync, 1.0f, 0.0001f, 0.0f, 8), 8) << "at least 7 b + 1 for the phase types";
    EXPECT_EQ (oversamplingFor (sync, 1.0f, 0.0001f, 0.0f, 4), 4) << "limited";
    // 7 * 0.1 + 1 = 1.7, which is taken up to the next factor, 2.
    EXPECT_EQ (oversamplingFor (bendUp, 0.1f, 0.0001f, 0.0f, 8), 2);
    EXPECT_EQ (oversamplingFor (fm, 1.0f, 0.0001f, 0.0f, 8), 1) << "low notes run at 1x";
    // For fm the pitch decides: doubling the increment from 0.01 to 0.02 cycles per sample doubles
    // the factor from 2 to 4.
    EXPECT_EQ (oversamplingFor (fm, 1.0f, 0.01f, 0.0f, 8), 2);
    EXPECT_EQ (oversamplingFor (fm, 1.0f, 0.02f, 0.0f, 8), 4);
    EXPECT_EQ (oversamplingFor (am, 1.0f, 0.0f, 0.6f, 8), 2) << "a fast modulator alone";
    EXPECT_EQ (oversamplingFor (morph::noise, 1.0f, 0.01f, 0.0f, 8), 1);
}

TEST (Morph, PolyBlepAndBlampCorrections)
{
    EXPECT_FLOAT_EQ (polyBlep (0.0f, 0.1f), -1.0f);
    EXPECT_FLOAT_EQ (polyBlep (0.5f, 0.1f), 0.0f);
    // Just before the wrap: (0.95 - 1) / 0.1 = -0.5, and (-0.5 + 1) squared is 0.25. Phase 0.5
    // above is further than one increment from the edge and gets no correction.
    EXPECT_NEAR (polyBlep (0.95f, 0.1f), 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ (polyBlep (0.3f, 0.0f), 0.0f) << "no increment, no correction";
    EXPECT_NEAR (polyBlamp (0.0f, 0.1f), 1.0f / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ (polyBlamp (0.5f, 0.1f), 0.0f);
}

TEST (Morph, EveryMorphRendersFinitelyAtItsEdges)
{
    VoiceFixture fx;
    fx.soloOscillator (0, 1);
    fx.set ("osc1-morph-rate", 0.7f);
    fx.set ("osc1-morph-width", 1.0f);
    fx.set ("osc1-unison", 0.3f);
    for (int type = 0; type < morph::typeCount; ++type)
    {
        for (float amount : { 0.0f, 0.5f, 1.0f })
        {
            for (float quality : { 0.0f, 1.0f })
            {
                fx.setChoice ("osc1-morph-type", type, 19);
                fx.set ("osc1-morph-amount", amount);
                fx.set ("morph-quality", quality);
                // Even types play a low note and odd types a high one, so each type is tried at
                // one of the two pitches, not at both.
                const int note = type % 2 == 0 ? 30 : 100;
                fx.noteOn (note);
                const auto out = fx.render (1024);
                fx.noteOff (note, false);
                ASSERT_TRUE (allFinite (out)) << "type " << type << " amount " << amount;
                EXPECT_LT (peakOf (out, 0), 8.0f) << "type " << type << " amount " << amount;
                // Without a lower bound a silent render would pass the checks above. It is asked
                // for at amount 0 alone, where the morph leaves the wave as it is.
                if (amount == 0.0f)
                {
                    EXPECT_GT (peakOf (out, 0), 0.05f) << "type " << type;
                }
            }
        }
    }
}

TEST (Morph, StereoMorphWidthSpreadsTheChannels)
{
    VoiceFixture fx;
    fx.soloOscillator (0, 1);
    fx.setChoice ("osc1-morph-type", morph::fold, 19);
    fx.set ("osc1-morph-amount", 0.6f);
    fx.set ("osc1-morph-width", 1.0f);
    fx.noteOn (57);
    const auto out = fx.render (2048);
    double difference = 0.0;
    // Takes the largest difference between the channels over the block, because a mean of signed
    // differences could cancel out.
    for (int n = 0; n < 2048; ++n)
        difference = std::max (difference, (double) std::abs (out.getSample (0, n) - out.getSample (1, n)));
    EXPECT_GT (difference, 0.01);
}
} // namespace brevalon::test
