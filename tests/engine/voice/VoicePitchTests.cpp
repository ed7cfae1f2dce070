/*
 * Measures the frequency of rendered notes and compares it with equal temperament around 440 Hz,
 * mostly in cents so that one tolerance fits low and high notes. Parameters take values from 0 to
 * 1, so small helpers convert semitones and cents first. The tests go through transposition, fixed
 * frequency, pitch wheel, sub oscillator and glide; the last ones depend on what a voice keeps
 * between two notes.
 */
#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
namespace
{
    constexpr double rate = 48000.0;

    double renderedFrequency (VoiceFixture& fx, int note, int samples = 24000)
    {
        fx.noteOn (note, 1.0f);
        const auto out = fx.render (samples);
        return measureFrequency (out, 0, rate, 480);
    }

    // The range -64 to 64 has 129 steps, and adding 0.5 aims at the middle of a step so that float
    // rounding cannot select its neighbour. 0 semitones becomes 64.5 / 129 = 0.5.
    float semitonesValue (int semitones) { return (static_cast<float> (semitones + 64) + 0.5f) / 129.0f; }
    // Maps -10099 to 10099 cents onto 0 to 1, so 0 cents is 0.5.
    float oscPitchValue (double cents) { return static_cast<float> ((cents + 10099.0) / 20198.0); }
} // namespace

TEST (VoicePitch, NoteSemitonesAndOscillatorPitchSetTheMeasuredFrequency)
{
    struct Case
    {
        const char* what;
        int note;
        int semitones;
        double oscCents;
        double expectedHz;
    };
    const Case cases[] {
        { "A4", 69, 0, 0.0, 440.0 },
        { "C4", 60, 0, 0.0, 261.6256 },
        { "semitones +12", 69, 12, 0.0, 880.0 },
        { "semitones -7", 69, -7, 0.0, 440.0 * std::pow (2.0, -7.0 / 12.0) },
        { "osc pitch +1200 cents", 57, 0, 1200.0, 440.0 },
        { "osc pitch -350 cents", 69, 0, -350.0, 440.0 * std::pow (2.0, -350.0 / 1200.0) },
    };
    for (const auto& c : cases)
    {
        VoiceFixture fx (1, rate);
        fx.soloOscillator (0);
        fx.set ("semitones", semitonesValue (c.semitones));
        fx.set ("osc1-pitch", oscPitchValue (c.oscCents));
        const double f = renderedFrequency (fx, c.note);
        EXPECT_NEAR (centsBetween (f, c.expectedHz), 0.0, 0.5) << c.what << ": " << f << " Hz";
        EXPECT_EQ (fx.voice().playedNote(), c.note) << c.what << ": the stored note stays the played one";
    }
}

TEST (VoicePitch, SemitoneExtremesTransposeBySixtyFour)
{
    VoiceFixture fx (1, rate);
    fx.soloOscillator (0);
    fx.set ("semitones", 0.0f);
    fx.noteOn (100, 1.0f);
    // 100 - 64 = 36, and with the other extreme 40 + 64 = 104. Both results stay inside the MIDI
    // range, so no limit at its ends takes part here.
    EXPECT_EQ (fx.voice().soundingNote(), 36);
    fx.noteOff (100, false);
    fx.set ("semitones", 1.0f);
    fx.noteOn (40, 1.0f);
    EXPECT_EQ (fx.voice().soundingNote(), 104);
}

TEST (VoicePitch, FixedFrequencyIgnoresTheNote)
{
    VoiceFixture fx (1, rate);
    fx.soloOscillator (0);
    fx.set ("osc1-fixed", 1.0f);
    fx.set ("osc1-pitch", oscPitchValue (-1200.0));
    // The pitch is counted from 440 Hz here, so -1200 cents gives 220 Hz although note 30 alone
    // would be about 46 Hz.
    EXPECT_NEAR (centsBetween (renderedFrequency (fx, 30), 220.0), 0.0, 0.5);
}

TEST (VoicePitch, BendRangeSpansTwoToTwentyFourSemitones)
{
    struct Case
    {
        float range;
        int wheel;
        double semitones;
    };
    // The range parameter runs as 2 + 22 * range, so 0.5 means 13 semitones. Upwards the wheel
    // reaches just 8191 / 8192 of the range, while position 0 gives the full range downwards.
    const Case cases[] {
        { 0.0f, 16383, 2.0 * (16383 - 8192) / 8192.0 },
        { 1.0f, 16383, 24.0 * (16383 - 8192) / 8192.0 },
        { 0.5f, 0, -13.0 },
        { 1.0f, 8192, 0.0 },
    };
    for (const auto& c : cases)
    {
        VoiceFixture fx (1, rate);
        fx.soloOscillator (0);
        fx.set ("pitch-bend-range", c.range);
        // The wheel moves while the voice is still free, so the note has to receive the bend at
        // its start.
        fx.pitchWheel (c.wheel);
        fx.render (1);
        const double f = renderedFrequency (fx, 69);
        EXPECT_NEAR (centsBetween (f, 440.0), 100.0 * c.semitones, 0.6) << "range " << c.range << " wheel " << c.wheel;
    }
}

TEST (VoicePitch, PitchWheelValueMapping)
{
    VoiceFixture fx (1, rate);
    auto& v = fx.voice();
    v.pitchWheelMoved (0);
    EXPECT_FLOAT_EQ (v.pitchWheelValue(), -1.0f);
    v.pitchWheelMoved (8192);
    EXPECT_FLOAT_EQ (v.pitchWheelValue(), 0.0f);
    v.pitchWheelMoved (16383);
    EXPECT_NEAR (v.pitchWheelValue(), 0.99988f, 1e-5f);
}

TEST (VoicePitch, AnIdleVoiceTakesTheCurrentWheelAtItsNextNote)
{
    // The wheel moves back to the centre while the voice is free; its next
    // note must not keep the old bend.
    VoiceFixture fx (1, rate);
    fx.soloOscillator (0);
    fx.set ("pitch-bend-range", 1.0f);
    fx.pitchWheel (16383);
    fx.render (1);
    fx.noteOn (69, 1.0f);
    fx.render (512);
    EXPECT_NEAR (fx.voice().pitchWheelValue(), 0.99988f, 1e-4f);
    // Without tail-off the voice is free immediately. With a release still running it would follow
    // the wheel, and the stale value checked below would not appear.
    fx.noteOff (69, false);
    EXPECT_FALSE (fx.voice().isVoiceActive());
    fx.pitchWheel (8192);
    fx.render (64);
    EXPECT_NEAR (fx.voice().pitchWheelValue(), 0.99988f, 1e-4f) << "the free voice did not hear the wheel";
    const double f = renderedFrequency (fx, 69);
    EXPECT_NEAR (centsBetween (f, 440.0), 0.0, 0.5);
}

TEST (VoicePitch, SubOctaveKeytrackAndTune)
{
    struct Case
    {
        const char* what;
        int note;
        int octave;
        float keytrack;
        float tune;
        double expectedHz;
    };
    const auto noteHz = [] (int n) { return 440.0 * std::pow (2.0, (n - 69) / 12.0); };
    // Keytrack scales the distance from note 60: note 72 at 0.5 becomes 60 + 0.5 * 12 = 66. Octave
    // choice 0 is one octave down and choice 2 is three, so 440 / 8 = 55 Hz. Tune is centred at
    // 0.5, and 1 adds 50 cents.
    const Case cases[] {
        { "-1 Oct follows the note", 69, 0, 1.0f, 0.5f, 220.0 },
        { "-3 Oct", 69, 2, 1.0f, 0.5f, 55.0 },
        { "keytrack 0 stays at note 60", 81, 0, 0.0f, 0.5f, noteHz (60) / 2.0 },
        { "keytrack 0.5 halves the tracking", 72, 0, 0.5f, 0.5f, noteHz (66) / 2.0 },
        { "tune +50 cents", 69, 0, 1.0f, 1.0f, 220.0 * std::pow (2.0, 50.0 / 1200.0) },
    };
    for (const auto& c : cases)
    {
        VoiceFixture fx (1, rate);
        fx.soloOscillator (0);
        // Silences the oscillator that the solo call enabled, so the measurement hears the sub
        // alone.
        fx.set ("osc1-on", 0.0f);
        fx.set ("sub-on", 1.0f);
        fx.set ("sub-level", 1.0f);
        fx.setChoice ("sub-wave", 2, 6); // Sine
        fx.setChoice ("sub-octave", c.octave, 5);
        fx.set ("sub-keytrack", c.keytrack);
        fx.set ("sub-tune", c.tune);
        fx.set ("sub-unison", 0.0f);
        fx.set ("sub-vel", 0.0f);
        fx.set ("sub-amp-attack", 0.0f);
        fx.set ("sub-amp-sustain", 1.0f);
        fx.setChoice ("sub-start", 1, 2);
        fx.noteOn (c.note, 1.0f);
        const auto out = fx.render (48000);
        const double f = measureFrequency (out, 0, rate, 480);
        EXPECT_NEAR (centsBetween (f, c.expectedHz), 0.0, 0.5) << c.what << ": " << f;
    }
}

TEST (VoicePitch, GlideMovesLinearlyInHertzOverItsTime)
{
    VoiceFixture fx (1, rate);
    fx.soloOscillator (0);
    fx.set ("porta-amount", 0.5f); // 100 ms
    fx.set ("porta-always", 1.0f);
    fx.setChoice ("porta-curve", 0, 3);

    auto& v = fx.voice();
    // The first note of a voice starts without glide.
    fx.noteOn (57, 1.0f);
    EXPECT_FLOAT_EQ (v.glideStartFrequency(), 220.0f);
    fx.render (256);
    fx.noteOff (57, false);
    fx.noteOn (69, 1.0f);
    // The voice keeps its last frequency even though the note was ended without tail-off, and the
    // next note glides from there.
    EXPECT_FLOAT_EQ (v.glideStartFrequency(), 220.0f);
    EXPECT_FLOAT_EQ (v.targetFrequency, 440.0f);

    const auto out = fx.render (9600); // 200 ms
    // Around 50 ms the glide is half way in Hz (330 Hz); after 100 ms it is 440 Hz.
    juce::AudioBuffer<float> middle (1, 960);
    // Sample 2400 is 50 ms, and the window covers 40 to 60 ms. A linear sweep averages (220 + 440)
    // / 2 = 330 Hz there, while one that is even in semitones would pass about 311 Hz, well
    // outside the tolerance of 6 Hz.
    middle.copyFrom (0, 0, out, 0, 2400 - 480, 960);
    EXPECT_NEAR (measureFrequency (middle, 0, rate), 330.0, 6.0);
    juce::AudioBuffer<float> end (1, 2400);
    // Starts at about 146 ms, clearly after the end of the glide, and ends inside the 9600
    // rendered samples.
    end.copyFrom (0, 0, out, 0, 7000, 2400);
    EXPECT_NEAR (centsBetween (measureFrequency (end, 0, rate), 440.0), 0.0, 1.0);
}
} // namespace brevalon::test
