/*
 * Plays notes through a full voice and checks the sources by their rendered sound and, where sound
 * alone would not tell, by the state the voice exposes. A test builds a fixture, isolates the
 * source it needs, sets parameters as normalised values, starts a note and then renders. Settings
 * that shape the start of a note have to be in place before noteOn. Fixtures are not shared
 * between renders that are compared, so no state carries over.
 */
#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
namespace
{
    // Leaves the noise source as the one thing sounding, at full sustain and without velocity
    // scaling, so that levels can be judged directly. Tests override single parameters after
    // calling it.
    void noiseOnly (VoiceFixture& fx)
    {
        fx.soloOscillator (0);
        fx.set ("osc1-on", 0.0f);
        fx.set ("noise-on", 1.0f);
        fx.set ("noise-level", 1.0f);
        fx.set ("noise-vel", 0.0f);
        fx.setChoice ("noise-type", 0, 35);
        fx.set ("noise-oneshot", 0.0f);
        fx.set ("noise-amp-attack", 0.0f);
        fx.set ("noise-amp-decay", 0.0f);
        fx.set ("noise-amp-sustain", 1.0f);
        fx.set ("noise-freq", 0.5f);
    }
} // namespace

TEST (VoiceSources, NoiseWidthZeroIsMonoAndOneIsIndependent)
{
    VoiceFixture narrow;
    noiseOnly (narrow);
    narrow.set ("noise-width", 0.0f);
    narrow.noteOn (60);
    const auto a = narrow.render (4096);
    for (int n = 0; n < 4096; ++n)
        ASSERT_EQ (a.getSample (0, n), a.getSample (1, n));
    // Two silent channels would also be equal, so the level check proves that there was noise to
    // compare.
    EXPECT_GT (rmsOf (a, 0), 0.02);

    VoiceFixture wide;
    noiseOnly (wide);
    wide.set ("noise-width", 1.0f);
    wide.noteOn (60);
    const auto b = wide.render (4096);
    double correlation = 0.0;
    for (int n = 0; n < 4096; ++n)
        correlation += (double) b.getSample (0, n) * b.getSample (1, n);
    // Dividing by the length and both RMS values brings the sum into -1 to 1, whatever the noise
    // level. Identical channels would give 1, and independent ones come close to 0 over 4096
    // samples.
    correlation /= 4096.0 * rmsOf (b, 0) * rmsOf (b, 1);
    EXPECT_LT (std::abs (correlation), 0.1);
}

TEST (VoiceSources, EveryNoiseTypeStaysFiniteAndBounded)
{
    for (int type = 0; type < 35; ++type)
    {
        VoiceFixture fx;
        noiseOnly (fx);
        fx.setChoice ("noise-type", type, 35);
        fx.set ("noise-width", 0.7f);
        // Types 0, 1 and 2 get frequency 0, 1 and 0.5, and so on in turn, which puts both ends of
        // the control into the sweep without rendering each type three times.
        fx.set ("noise-freq", type % 3 == 0 ? 0.0f : (type % 3 == 1 ? 1.0f : 0.5f));
        fx.noteOn (60);
        const auto out = fx.render (4800);
        ASSERT_TRUE (allFinite (out)) << type;
        EXPECT_LE (peakOf (out, 0), 16.0f * 0.2f + 1e-4f) << type;
    }
}

TEST (VoiceSources, SubUnisonCopiesGainAndSpread)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.set ("osc1-on", 0.0f);
    fx.set ("sub-on", 1.0f);
    fx.set ("sub-level", 1.0f);
    fx.set ("sub-unison", 1.0f);
    fx.set ("sub-spread", 1.0f);
    fx.set ("sub-drift", 0.0f);
    fx.set ("sub-width", 1.0f);
    fx.noteOn (60);
    // Read before any rendering: the note-on itself must already have laid out the copies.
    const auto& sub = fx.voice().subState();
    ASSERT_EQ (sub.copyCount, 8);
    EXPECT_FLOAT_EQ (sub.normalisingGain, 1.0f / std::sqrt (8.0f));
    EXPECT_NEAR (1200.0 * std::log2 (sub.copies[0].ratio), -135.0, 1e-3);
    EXPECT_NEAR (1200.0 * std::log2 (sub.copies[7].ratio), 135.0, 1e-3);
    // The first copy sits hard left. A gain near sqrt (2), about 1.414, is what an equal-power pan
    // gives there when its centre has gain 1.
    EXPECT_GT (sub.copies[0].leftGain, 1.4f);
    EXPECT_LT (sub.copies[0].rightGain, 1e-6f);
    const auto out = fx.render (4096);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (peakOf (out, 0), 0.02f);
}

TEST (VoiceSources, EverySubWaveIsBoundedAndAlternates)
{
    for (int wave = 0; wave < 6; ++wave)
    {
        VoiceFixture fx;
        fx.soloOscillator (0);
        fx.set ("osc1-on", 0.0f);
        fx.set ("sub-on", 1.0f);
        fx.set ("sub-level", 1.0f);
        fx.set ("sub-vel", 0.0f);
        fx.set ("sub-unison", 0.0f);
        fx.setChoice ("sub-wave", wave, 6);
        fx.noteOn (84);
        const auto out = fx.render (9600);
        ASSERT_TRUE (allFinite (out)) << wave;
        EXPECT_LT (peakOf (out, 0), 0.2f * 1.3f) << wave;
        EXPECT_GT (peakOf (out, 0), 0.1f) << wave;
        // Note 84 is 1046.5 Hz, so the expected 523.25 Hz is one octave below it. The first 480
        // samples are skipped to keep the onset out of the measurement.
        EXPECT_NEAR (measureFrequency (out, 0, 48000.0, 480), 523.2511, 3.0) << wave;
    }
}

TEST (VoiceSources, WaveThatIsNotBuiltIsSilentWithoutTouchingTheOthers)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.set ("osc2-on", 1.0f);
    fx.set ("osc2-level", 1.0f);
    // Stored straight into the fixture's selection. Oscillator 2 stays on at full level, so
    // anything it added would break the exact match with the single oscillator below.
    fx.selectedWaves[1].store (72); // not built
    fx.noteOn (69);
    const auto both = fx.render (4800);

    VoiceFixture single;
    single.soloOscillator (0);
    single.noteOn (69);
    const auto one = single.render (4800);
    for (int n = 0; n < 4800; ++n)
        ASSERT_EQ (both.getSample (0, n), one.getSample (0, n));
}

TEST (VoiceSources, CrossModulationOffOrZeroDepthLeavesTheOscillatorAlone)
{
    const auto renderWith = [] (int source, float depth)
    {
        VoiceFixture fx;
        fx.soloOscillator (1);
        // Oscillator 1 has to run to act as a modulator, but at level 0 it is not heard itself. A
        // change in the output thus comes from the modulation.
        fx.set ("osc1-on", 1.0f);
        fx.set ("osc1-level", 0.0f);
        // Maps cents from -10099 to 10099 onto 0 to 1: 0 cents would be 0.5, and 700 cents is
        // about 0.5347.
        fx.set ("osc1-pitch", (700.0f + 10099.0f) / 20198.0f);
        fx.setChoice ("osc2-xmod-source", source, 3);
        fx.set ("osc2-xmod-depth", depth);
        fx.noteOn (57);
        return fx.render (4800);
    };
    // Full depth with the source off, and a chosen source with zero depth: either one alone must
    // disable the modulation. The third render shows that the comparison can detect it.
    const auto plain = renderWith (0, 1.0f);
    const auto zero = renderWith (2, 0.0f);
    const auto modulated = renderWith (2, 1.0f);
    double same = 0.0;
    double different = 0.0;
    for (int n = 0; n < 4800; ++n)
    {
        same = std::max (same, (double) std::abs (plain.getSample (0, n) - zero.getSample (0, n)));
        different = std::max (different, (double) std::abs (plain.getSample (0, n) - modulated.getSample (0, n)));
    }
    EXPECT_EQ (same, 0.0);
    EXPECT_GT (different, 0.01);
}

TEST (VoiceSources, FramePositionJumpsCrossfade)
{
    VoiceFixture fx;
    fx.soloOscillator (0, 2);
    fx.set ("osc1-position", 0.0f);
    fx.noteOn (69);
    fx.render (480);
    fx.set ("osc1-position", 1.0f);
    fx.render (1);
    // A reference, so the checks after the next render see the slot's updated crossfade.
    const auto& slot = fx.voice().oscillatorState (0).slots[0];
    EXPECT_FLOAT_EQ (slot.lastFramePosition, 3.0f);
    EXPECT_GT (slot.crossfadeAmount, 0.9f);
    fx.render (240); // 2.5 ms at 48 kHz is 120 samples
    EXPECT_EQ (slot.crossfadeAmount, 0.0f);
}
} // namespace brevalon::test
