/*
 * Checks how a voice lays out its oscillator copies: their detuning, panning, gain and starting
 * phase, and how they behave once the note runs. Most checks read the oscillator state right after
 * noteOn, which must have filled it from parameters set earlier. The rest render audio to confirm
 * that the state has the intended effect. State is held by reference, so values needed for a later
 * comparison are copied before the next render.
 */
#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include "engine/voice/dsp/SlotHelpers.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
namespace
{
    // "-unison" value that gives n copies.
    float copiesValue (int n) { return (static_cast<float> (n - 1) + 0.5f) / 8.0f; }

    // Turns a slot's frequency ratio into cents: a ratio of 1 gives 0, and 2 gives 1200.
    double slotCents (const OscillatorState& o, int slot)
    {
        return 1200.0 * std::log2 ((double) o.slots[(size_t) slot].ratio);
    }
} // namespace

TEST (VoiceUnison, OneCopyHasRatioAndGainOne)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.noteOn (60);
    const auto& o = fx.voice().oscillatorState (0);
    EXPECT_EQ (o.activeCount, 1);
    EXPECT_FLOAT_EQ (o.slots[0].ratio, 1.0f);
    EXPECT_FLOAT_EQ (o.unisonGain, 1.0f);
    EXPECT_FLOAT_EQ (o.slots[0].leftGain, 1.0f);
    EXPECT_FLOAT_EQ (o.slots[0].rightGain, 1.0f);
}

TEST (VoiceUnison, SpreadCurvesEvenFocusAndPairs)
{
    struct Case
    {
        const char* name;
        int curve;
        double outer;
    };
    const Case cases[] { { "Even", 0, 100.0 }, { "Focus", 1, 135.0 }, { "Pairs", 2, 35.0 } };
    for (const auto& c : cases)
    {
        VoiceFixture fx;
        fx.soloOscillator (0);
        // copiesValue aims at the middle of one of eight equal steps, so rounding cannot tip it
        // into a neighbour: 3 copies give 2.5 / 8 = 0.3125, inside 0.25 to 0.375.
        fx.set ("osc1-unison", copiesValue (3));
        fx.set ("osc1-spread", 1.0f);
        fx.setChoice ("osc1-curve", c.curve, 3);
        fx.noteOn (60);
        const auto& o = fx.voice().oscillatorState (0);
        ASSERT_EQ (o.activeCount, 3) << c.name;
        EXPECT_NEAR (slotCents (o, 0), -c.outer, 1e-3) << c.name;
        EXPECT_NEAR (slotCents (o, 1), 0.0, 1e-3) << c.name;
        EXPECT_NEAR (slotCents (o, 2), c.outer, 1e-3) << c.name;
    }

    // Pairs with four copies: odd copies take their whole position.
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.set ("osc1-unison", copiesValue (4));
    fx.set ("osc1-spread", 1.0f);
    fx.setChoice ("osc1-curve", 2, 3);
    fx.noteOn (60);
    const auto& o = fx.voice().oscillatorState (0);
    // Even positions for four copies are -100, -33.3, 33.3 and 100 cents. Copies 0 and 2 are
    // scaled by 0.35 to -35 and 11.7, which leaves copy 0 close beside copy 1.
    EXPECT_NEAR (slotCents (o, 0), -35.0, 1e-3);
    EXPECT_NEAR (slotCents (o, 1), -100.0 / 3.0, 1e-3);
    EXPECT_NEAR (slotCents (o, 2), 0.35 * 100.0 / 3.0, 1e-3);
    EXPECT_NEAR (slotCents (o, 3), 100.0, 1e-3);
}

TEST (VoiceUnison, GainLawCoherentCopiesAgainstFreeCopies)
{
    struct Case
    {
        int start;
        float spread;
        float expected;
    };
    // Eight copies in phase add up to 8 times the amplitude, so the gain is 0.125. Unrelated
    // phases add in power, to about sqrt (8) times, so the gain is about 0.354.
    const Case cases[] {
        { 1, 0.0f, 1.0f / 8.0f },              // Reset, no spread: in phase
        { 0, 0.0f, 1.0f / std::sqrt (8.0f) }, // Free: random phases
        { 1, 1.0f, 1.0f / std::sqrt (8.0f) }, // Reset but far apart: they drift apart at once
    };
    for (const auto& c : cases)
    {
        VoiceFixture fx;
        fx.soloOscillator (0);
        fx.set ("osc1-unison", copiesValue (8));
        fx.set ("osc1-spread", c.spread);
        fx.setChoice ("osc1-start", c.start, 3);
        fx.noteOn (69);
        EXPECT_NEAR (fx.voice().oscillatorState (0).unisonGain, c.expected, 1e-6f) << "start " << c.start;
    }

    // Eight coherent copies sum to the level of one.
    VoiceFixture one;
    one.soloOscillator (0);
    one.noteOn (69);
    const auto single = one.render (4800);
    VoiceFixture eight;
    eight.soloOscillator (0);
    eight.set ("osc1-unison", copiesValue (8));
    eight.setChoice ("osc1-start", 1, 3);
    eight.noteOn (69);
    const auto stacked = eight.render (4800);
    // The first 480 samples are left out of both levels, so the start of the note does not affect
    // the comparison.
    EXPECT_NEAR (rmsOf (stacked, 0, 480), rmsOf (single, 0, 480), 1e-4);
}

TEST (VoiceUnison, StackTimesCopiesGivesUpToSixtyFourSlots)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.set ("osc1-unison", 1.0f);
    fx.set ("unison-voices", 1.0f);
    fx.set ("unison-detune", 1.0f); // 50 cents
    fx.set ("unison-width", 1.0f);
    fx.noteOn (60);
    const auto& o = fx.voice().oscillatorState (0);
    // Eight stack copies times eight unison copies.
    ASSERT_EQ (o.activeCount, 64);
    for (int a = 0; a < 64; ++a)
        EXPECT_EQ (o.activeSlots[(size_t) a], a);
    // Stack copy j spreads by 50 cents at the ends; copies inside a stack copy share it.
    EXPECT_NEAR (slotCents (o, 0), -50.0, 1e-3);
    // Slots run through the copies of one stack copy before the next, so 7 * 8 + 3 = 59 is copy 3
    // inside the last stack copy.
    EXPECT_NEAR (slotCents (o, 7 * 8 + 3), 50.0, 1e-3);
    // Stack pan: the outer copies lean by 0.85.
    const auto outer = kernels::equalPowerPan (-0.85f);
    EXPECT_NEAR (o.slots[0].leftGain, outer.left, 1e-5f);
    EXPECT_NEAR (o.slots[0].rightGain, outer.right, 1e-5f);
    // Treated as coherent, 64 copies would get 1/64 instead, an eighth of this gain.
    EXPECT_NEAR (o.unisonGain, 1.0f / 8.0f, 1e-6f) << "1/sqrt(64): Reset start but detuned copies drift apart";

    const auto out = fx.render (2048);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (peakOf (out, 0), 0.01f);
}

TEST (VoiceUnison, AddingCopiesDuringANoteKeepsTheOthers)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.setChoice ("osc1-start", 0, 3); // Free: random phases we can follow
    fx.set ("osc1-unison", copiesValue (2));
    fx.noteOn (60);
    fx.render (256);
    const auto& o = fx.voice().oscillatorState (0);
    // Copied by value, since o refers to live state and would otherwise be compared with itself
    // after the change.
    const float random0 = o.slots[0].random;
    const float random1 = o.slots[1].random;
    fx.set ("osc1-unison", copiesValue (5));
    fx.render (256);
    EXPECT_EQ (o.activeCount, 5);
    EXPECT_EQ (o.slots[0].random, random0);
    EXPECT_EQ (o.slots[1].random, random1);
}

TEST (VoiceUnison, RiseStartWaitsForTheFirstWrap)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.setChoice ("osc1-start", 2, 3);
    fx.noteOn (69);
    const auto& slot = fx.voice().oscillatorState (0).slots[0];
    EXPECT_TRUE (slot.waiting);
    // Taken before rendering moves the phase on; the length of the silence is worked out from it.
    const double phase = slot.phase;
    EXPECT_GE (phase, 0.5);
    // Samples left until the phase reaches 1, less one for rounding. At 440 Hz a cycle is 109.09
    // samples, so a phase of 0.75 leaves 27.27, cut to 27, and gives 26. The further 200 samples
    // hold nearly two cycles, enough for the sound to show.
    const int silentSamples = static_cast<int> ((1.0 - phase) * 48000.0 / 440.0) - 1;
    const auto out = fx.render (silentSamples + 200);
    EXPECT_EQ (peakOf (out, 0, 0, silentSamples), 0.0f);
    EXPECT_GT (peakOf (out, 0, silentSamples, silentSamples + 200), 0.1f);
    EXPECT_FALSE (slot.waiting);
}

TEST (VoiceUnison, HardSyncedOscillatorTwoStartsAtPhaseZero)
{
    VoiceFixture fx;
    fx.soloOscillator (1);
    fx.set ("osc2-hard-sync", 1.0f);
    fx.setChoice ("osc2-start", 0, 3); // Free would draw a random phase
    fx.set ("osc2-unison", copiesValue (3));
    fx.noteOn (60);
    const auto& o = fx.voice().oscillatorState (1);
    // Goes through activeSlots because that list, not the loop index, says which slots are in use.
    for (int a = 0; a < o.activeCount; ++a)
        EXPECT_EQ (o.slots[o.activeSlots[(size_t) a]].phase, 0.0);
    // Three free copies would get 1 / sqrt (3), about 0.577, so 1/3 shows that the sync overrides
    // the Free setting for the gain too.
    EXPECT_NEAR (o.unisonGain, 1.0f / 3.0f, 1e-6f) << "hard-synced copies count as coherent";
}

TEST (VoiceUnison, HardSyncResetsOscillatorTwoWhenOscillatorOneWraps)
{
    VoiceFixture fx;
    fx.soloOscillator (1);
    fx.set ("osc1-on", 1.0f); // oscillator 1 runs silently as the master
    fx.set ("osc1-level", 0.0f);
    fx.set ("osc2-hard-sync", 1.0f);
    // A fifth makes about 1.5 cycles per master period. Without the reset, the output one master
    // period later would be about half a cycle off and fail the comparison.
    fx.set ("osc2-pitch", (700.0f + 10099.0f) / 20198.0f); // a fifth above
    fx.noteOn (45);                                          // 110 Hz master
    const auto out = fx.render (48000);
    // The synced oscillator repeats at the master's period.
    const float* x = out.getReadPointer (0);
    // 436.36 samples, rounded to 436. The remaining 0.36 of a sample is why the comparison below
    // allows a difference instead of asking for equality.
    const int period = static_cast<int> (std::round (48000.0 / 110.0));
    double difference = 0.0;
    // Starts at 2000 to get past the onset, then compares 20 master periods, each sample with the
    // one a period later.
    for (int n = 2000; n < 2000 + 20 * period; ++n)
        difference = std::max (difference, (double) std::abs (x[n] - x[n + period]));
    EXPECT_LT (difference, 0.2);
}
} // namespace brevalon::test
