/*
 * Renders single notes and judges the stage behind the oscillators from the resulting audio: pan,
 * tone filter, band split and ring modulation. Most tests compare a configured render with a plain
 * one of the same note, skipping the start where filters and level followers still settle. The
 * split stage works in memory borrowed from a shared pool, so further tests count its requests and
 * watch what happens when no block is left.
 */
#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
namespace
{
    // Builds a new voice for each call, so two renders with equal settings match sample by sample
    // and can be subtracted. configure runs before the note, so the note starts with its values.
    juce::AudioBuffer<float> renderSolo (const std::function<void (VoiceFixture&)>& configure, int samples = 24000, int note = 69)
    {
        VoiceFixture fx;
        fx.soloOscillator (0, 1);
        configure (fx);
        fx.noteOn (note);
        return fx.render (samples);
    }
} // namespace

TEST (VoiceOutputStage, PanGains)
{
    const auto centre = renderSolo ([] (VoiceFixture&) {});
    const auto left = renderSolo ([] (VoiceFixture& fx) { fx.set ("osc1-pan", 0.0f); });
    EXPECT_NEAR (rmsOf (centre, 0), rmsOf (centre, 1), 1e-6);
    // Centre plays each side at gain 1 and hard left plays one side at the square root of 2. The
    // summed power is 2 in both cases.
    EXPECT_NEAR (rmsOf (left, 0), std::sqrt (2.0) * rmsOf (centre, 0), 1e-4);
    EXPECT_NEAR (rmsOf (left, 1), 0.0, 1e-6);
}

TEST (VoiceOutputStage, ToneFilterBypassAndTwentyHertz)
{
    const auto plain = renderSolo ([] (VoiceFixture&) {});
    const auto bypassed = renderSolo ([] (VoiceFixture& fx)
                                      {
                                          fx.set ("osc1-filter-mix", 0.0f);
                                          fx.set ("osc1-filter-cutoff", 0.0f);
                                      });
    // Exact equality is intended: with mix 0 the filter must not touch a single bit, even at the
    // lowest cutoff.
    for (int n = 0; n < plain.getNumSamples(); ++n)
        ASSERT_EQ (plain.getSample (0, n), bypassed.getSample (0, n));

    // Mix 1, cutoff 0: a 20 Hz one-pole low-pass of a 440 Hz saw.
    const auto dark = renderSolo ([] (VoiceFixture& fx)
                                  {
                                      fx.set ("osc1-filter-mix", 1.0f);
                                      fx.set ("osc1-filter-cutoff", 0.0f);
                                  });
    const double ratio = rmsOf (dark, 0, 12000) / rmsOf (plain, 0, 12000);
    // A 20 Hz one-pole passes about 20 / 440 = 0.045 of the fundamental and less of each harmonic,
    // which puts the saw near 0.037 overall. The lower bound catches a filter that mutes the
    // signal.
    EXPECT_LT (ratio, 0.05);
    EXPECT_GT (ratio, 0.01);
}

TEST (VoiceOutputStage, SplitOffBorrowsNothing)
{
    VoiceFixture fx;
    fx.soloOscillator (0, 1);
    fx.noteOn (60);
    fx.render (1024);
    EXPECT_EQ (fx.largePool.takenCount(), 0);
    EXPECT_EQ (fx.largePool.acquireCalls(), 0u);
}

TEST (VoiceOutputStage, TinySplitAmountSumsBackToTheInput)
{
    const auto plain = renderSolo ([] (VoiceFixture&) {}, 48000, 57);
    // The amount is just above 0, so the stage runs but hardly moves the bands; what remains is
    // the error of splitting and summing.
    const auto split = renderSolo ([] (VoiceFixture& fx) { fx.set ("osc1-split", 1.0e-7f); }, 48000, 57);
    // Once the level follower has settled the eight bands add up to the input pair.
    double error = 0.0;
    for (int n = 24000; n < 48000; ++n)
        for (int c = 0; c < 2; ++c)
            error = std::max (error, (double) std::abs (split.getSample (c, n) - plain.getSample (c, n)));
    EXPECT_LT (error, 2e-3) << "peak " << peakOf (plain, 0);
}

TEST (VoiceOutputStage, SplitSpreadsTheBandsAcrossTheStereoField)
{
    const auto split = renderSolo ([] (VoiceFixture& fx) { fx.set ("osc1-split", 1.0f); }, 48000, 45);
    EXPECT_TRUE (allFinite (split));
    double difference = 0.0;
    for (int n = 24000; n < 48000; ++n)
        difference = std::max (difference, (double) std::abs (split.getSample (0, n) - split.getSample (1, n)));
    // The pan is at its centre, where the plain signal is equal on both sides, so a difference
    // between them comes from the split.
    EXPECT_GT (difference, 0.01);
    // The level follower keeps the loudness close to the input's.
    const auto plain = renderSolo ([] (VoiceFixture&) {}, 48000, 45);
    const double ratio = (rmsOf (split, 0, 24000) + rmsOf (split, 1, 24000)) / (rmsOf (plain, 0, 24000) + rmsOf (plain, 1, 24000));
    EXPECT_NEAR (ratio, 1.0, 0.35);
}

TEST (VoiceOutputStage, ExhaustedPoolIsAskedOncePerBlockAndRecovers)
{
    VoiceFixture fx;
    fx.soloOscillator (0, 1);
    fx.set ("osc1-split", 1.0f);
    std::vector<float*> taken;
    // Empties the pool completely; acquire returns null once nothing is left.
    while (auto* block = fx.largePool.acquire())
        taken.push_back (block);
    ASSERT_EQ ((int) taken.size(), fx.largePool.blockCount());

    fx.noteOn (60);
    const auto before = fx.largePool.acquireCalls();
    const auto dry = fx.render (4 * 512, 512);
    EXPECT_EQ (fx.largePool.acquireCalls() - before, 4u) << "one request per block, not one per sample";
    EXPECT_GT (peakOf (dry, 0), 0.05f) << "the stage is bypassed, the oscillator still sounds";

    // Gives one block back while the note still sounds. The voice asks again in each block, so the
    // next render is enough to bring the stage back without a new note.
    fx.largePool.release (taken.back());
    fx.render (512, 512);
    EXPECT_EQ (fx.largePool.takenCount(), fx.largePool.blockCount()) << "the voice got the freed block";
    fx.voice().releaseBorrowedBuffers();
    EXPECT_EQ (fx.largePool.takenCount(), fx.largePool.blockCount() - 1);
    for (auto* block : taken)
        fx.largePool.release (block);
}

TEST (VoiceOutputStage, RingModulationOfOscillatorsOneAndTwo)
{
    // Full ring level: oscillators 1 and 2 are replaced by their product.
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.set ("osc2-on", 1.0f);
    fx.set ("osc2-level", 1.0f);
    // Encodes +1200 cents on a scale of -10099 to 10099, which puts oscillator 2 one octave above
    // oscillator 1.
    fx.set ("osc2-pitch", (1200.0f + 10099.0f) / 20198.0f);
    fx.set ("ring-level", 1.0f);
    fx.noteOn (57); // 220 Hz and 440 Hz: the product holds 220 Hz and 660 Hz
    const auto out = fx.render (24000);
    EXPECT_TRUE (allFinite (out));
    // The product of two sines is at most 1 (times the 0.2 bus gain); the plain sum would reach 0.4.
    EXPECT_LT (peakOf (out, 0, 4800), 0.21f);
    EXPECT_GT (peakOf (out, 0, 4800), 0.1f);
}
} // namespace brevalon::test
