/*
 * Starts, retriggers, hands over, fades, releases and stops one voice, then reads its internal
 * state to see what restarted and what carried on. Each test builds its own fixture and sets
 * parameters before the note. Where the synth's own stop of a busy voice would get in the way, the
 * tests call startNote and stopNote on the voice directly. Hand-over and fade fields have to be
 * written before the start or render that consumes them.
 */
#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
TEST (VoiceLifecycle, CanPlayOnlyTheBrevalonSound)
{
    VoiceFixture fx;
    // Accepts every note and channel, so a refusal by the voice can come from the sound's type
    // alone.
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };
    juce::SynthesiserSound::Ptr other (new OtherSound());
    juce::SynthesiserSound::Ptr ours (new BrevalonSound());
    EXPECT_FALSE (fx.voice().canPlaySound (other.get()));
    EXPECT_TRUE (fx.voice().canPlaySound (ours.get()));
}

TEST (VoiceLifecycle, VelocityCurveFloorAndFixed)
{
    struct Case
    {
        const char* what;
        float curve, floor, fixed, velocity, expected;
    };
    // Curve 0.5 means exponent 1 and the two ends a cube root and a cube: 0.5 becomes about 0.794
    // at curve 0 and 0.125 at curve 1. The floor lifts the result linearly, 0.5 + 0.5 * 0.2 = 0.6.
    // In the last row curve 0 alone would give about 0.464, so 1 shows that fixed wins.
    const Case cases[] {
        { "linear", 0.5f, 0.0f, 0.0f, 0.5f, 0.5f },
        { "curve 0", 0.0f, 0.0f, 0.0f, 0.5f, std::pow (0.5f, 0.33333334f) },
        { "curve 1", 1.0f, 0.0f, 0.0f, 0.5f, std::pow (0.5f, 3.0000002f) },
        { "floor 1", 0.5f, 1.0f, 0.0f, 0.1f, 1.0f },
        { "floor 0.5", 0.5f, 0.5f, 0.0f, 0.2f, 0.6f },
        { "fixed", 0.0f, 0.0f, 1.0f, 0.1f, 1.0f },
    };
    for (const auto& c : cases)
    {
        VoiceFixture fx;
        fx.soloOscillator (0);
        fx.set ("velocity-curve", c.curve);
        fx.set ("vel-floor", c.floor);
        fx.set ("vel-fixed", c.fixed);
        fx.noteOn (60, c.velocity);
        EXPECT_NEAR (fx.voice().curvedVelocity(), c.expected, 1e-5f) << c.what;
    }
}

TEST (VoiceLifecycle, RetriggerOffContinuesASoundingNote)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.set ("osc1-amp-attack", 0.4f);
    fx.set ("voice-retrigger", 0.0f);
    fx.noteOn (60);
    fx.render (960);
    auto& v = fx.voice();
    const int count = v.noteCount();
    // The reference follows the live envelope while phase and segment are copies, so the checks
    // after startNote compare new state with old. No sample is rendered in between, hence the
    // exact comparison.
    const auto& e = v.envelope (14);
    const double phase = e.phase;
    const int segment = e.segment;
    const double slotPhase = v.oscillatorState (0).slots[0].phase;

    v.startNote (64, 1.0f, fx.synth.getSound (0).get(), 8192);
    EXPECT_EQ (v.noteCount(), count) << "no fresh start";
    EXPECT_EQ (e.segment, segment);
    EXPECT_EQ (e.phase, phase);
    EXPECT_EQ (v.oscillatorState (0).slots[0].phase, slotPhase);
    EXPECT_EQ (v.playedNote(), 64);

    // A stop without tail-off leaves the continuing note sounding.
    EXPECT_TRUE (v.holdsThroughStop());
    v.stopNote (0.0f, false);
    EXPECT_TRUE (v.isVoiceActive());
}

TEST (VoiceLifecycle, RetriggerOnRestartsEnvelopesFromTheirCurrentLevel)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.set ("osc1-amp-attack", 0.45f);
    fx.set ("voice-retrigger", 1.0f);
    fx.noteOn (60);
    fx.render (960);
    auto& v = fx.voice();
    const float level = v.envelope (14).output;
    // Near 0 a restart from silence would also pass the startLevel check below, so the attack has
    // to be well under way first.
    ASSERT_GT (level, 0.05f);
    const int count = v.noteCount();
    v.startNote (64, 1.0f, fx.synth.getSound (0).get(), 8192);
    EXPECT_EQ (v.noteCount(), count + 1);
    EXPECT_EQ (v.envelope (14).segment, 0);
    EXPECT_NEAR (v.envelope (14).startLevel, level, 1e-6f) << "restarted from its current level";
}

TEST (VoiceLifecycle, LegatoHandOverContinuesAndKeepsTheEffectState)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.noteOn (60);
    fx.render (256);
    auto& v = fx.voice();
    const int count = v.noteCount();
    // Both requests are set before startNote. The glide then begins at the frequency of note 60,
    // not at that of the new note 67.
    v.legatoHandOver = true;
    v.glideRequested = true;
    EXPECT_TRUE (v.holdsThroughStop());
    v.startNote (67, 1.0f, fx.synth.getSound (0).get(), 8192);
    EXPECT_EQ (v.noteCount(), count);
    EXPECT_FALSE (v.legatoHandOver) << "the flag is taken at the start";
    EXPECT_FLOAT_EQ (v.glideStartFrequency(), 261.62558f);
}

TEST (VoiceLifecycle, PhaseHandOverIsCopiedAtTheStart)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    auto& v = fx.voice();
    // Different values reveal a mixed-up oscillator or slot: oscillator 2, slot 5 gets 0.001 * (5
    // + 128) = 0.133. That oscillator is not the soloed one, yet the copy has to cover it.
    for (size_t o = 0; o < 3; ++o)
        for (size_t s = 0; s < (size_t) unisonSlotCount; ++s)
            v.phaseHandOver.phases[o][s] = 0.001 * static_cast<double> (s + 64 * o);
    v.phaseHandOver.subPhase = 0.625f;
    v.phaseHandOver.pending = true;
    fx.noteOn (60);
    EXPECT_FALSE (v.phaseHandOver.pending);
    EXPECT_DOUBLE_EQ (v.oscillatorState (0).slots[0].phase, 0.0);
    EXPECT_DOUBLE_EQ (v.oscillatorState (2).slots[5].phase, 0.001 * (5 + 128));
    EXPECT_FLOAT_EQ (v.subState().copies[0].phase, 0.625f);
}

TEST (VoiceLifecycle, FourMillisecondFadeEndsTheVoiceAtTheEndOfItsBlock)
{
    VoiceFixture fx (1, 44100.0);
    fx.soloOscillator (0);
    fx.set ("osc1-position", 0.0f);
    fx.noteOn (69);
    fx.render (512);
    auto& v = fx.voice();
    // 44100 * 0.004 = 176.4 truncates to 176 samples; the lower bound of 1 keeps the division
    // below valid at very low rates. The gain reaches 0 on the 176th sample, index 175.
    v.fadeCountdown = std::max (1, static_cast<int> (44100.0 * 0.004));
    ASSERT_EQ (v.fadeCountdown, 176);
    v.fadeStep = v.fadeGain / static_cast<float> (v.fadeCountdown);
    const auto out = fx.render (256, 256);
    EXPECT_GT (peakOf (out, 0, 0, 100), 0.0f);
    EXPECT_EQ (peakOf (out, 0, 175, 256), 0.0f) << "the gain is 0 from the fade's last sample on";
    EXPECT_FALSE (v.isVoiceActive());
    // The fade fields return to their resting values, or the next note on this voice would start
    // silent.
    EXPECT_FLOAT_EQ (v.fadeGain, 1.0f);
    EXPECT_FLOAT_EQ (v.fadeStep, 0.0f);
}

TEST (VoiceLifecycle, ReleaseEndsTheVoiceAndFreesItsBlocks)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    // A split above 0 makes the voice borrow one large block, which it keeps through the release
    // until the envelope has run out.
    fx.set ("osc1-split", 0.5f);
    fx.set ("osc1-amp-release", 0.2f);
    fx.noteOn (60);
    fx.render (512);
    EXPECT_EQ (fx.largePool.takenCount(), 1);
    fx.noteOff (60, true);
    EXPECT_TRUE (fx.voice().isReleased());
    EXPECT_TRUE (fx.voice().isVoiceActive());
    fx.render (9600);
    EXPECT_FALSE (fx.voice().isVoiceActive());
    EXPECT_EQ (fx.largePool.takenCount(), 0);
}

TEST (VoiceLifecycle, StopWithoutTailOffEndsAtOnce)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.noteOn (60, 0.7f);
    fx.render (64);
    fx.voice().stopNote (0.3f, false);
    EXPECT_FALSE (fx.voice().isVoiceActive());
    EXPECT_FLOAT_EQ (fx.voice().releaseVelocityValue(), 0.3f);
}

TEST (VoiceLifecycle, SampleRateZeroOnlyStoresTheRate)
{
    VoiceFixture fx;
    fx.voice().setCurrentPlaybackSampleRate (0.0);
    EXPECT_EQ (fx.voice().currentSampleRate(), 0.0);
    fx.soloOscillator (0);
    fx.noteOn (60);
    EXPECT_EQ (fx.voice().envelope (14).sampleRate, 44100.0) << "envelopes fall back to 44.1 kHz";
    fx.voice().setCurrentPlaybackSampleRate (96000.0);
    EXPECT_EQ (fx.voice().currentSampleRate(), 96000.0);
}

TEST (VoiceLifecycle, OutputChannelLayouts)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.set ("osc1-pan", 0.0f); // left only: L = sqrt 2 x, R = 0
    fx.noteOn (69);
    juce::AudioBuffer<float> mono (1, 256);
    // New buffers hold undefined samples and a synth voice adds to what is there, so both are
    // cleared before rendering.
    mono.clear();
    juce::AudioBuffer<float> quad (4, 256);
    quad.clear();
    auto& v = fx.voice();
    v.renderNextBlock (mono, 0, 256);
    // The next block continues the same note; compare channel relations.
    v.renderNextBlock (quad, 0, 256);
    EXPECT_GT (peakOf (quad, 0), 0.1f);
    EXPECT_EQ (peakOf (quad, 1), 0.0f);
    for (int n = 0; n < 256; ++n)
    {
        EXPECT_FLOAT_EQ (quad.getSample (2, n), quad.getSample (0, n) * 0.5f);
        EXPECT_FLOAT_EQ (quad.getSample (3, n), quad.getSample (0, n) * 0.5f);
    }
    EXPECT_GT (peakOf (mono, 0), 0.05f);
}
} // namespace brevalon::test
