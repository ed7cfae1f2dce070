// The per-note effect lines: settings from parameters, every type staying
// finite, the exact identities of SUB and PUNCH at mix 0, the reset on a type
// change, and the kernels (Hilbert pair, resonators, phasor, ring read).

#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include "engine/params/ParameterTables.h"
#include "engine/voice/NoteFx.h"
#include "engine/voice/VoiceDestinations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brevalon::test
{
namespace
{
    constexpr float rate = 48000.0f;
    // The sweep over random parameters runs through this list, so a type that is not entered here
    // is not covered by it.
    constexpr int allTypes[] { 1, 8, 12, 18, 19, 20, 21, 22, 23, 24, 25 };

    // Builds the settings through the same callback interface that configure offers for any
    // parameter source. The vector travels as the untyped owner pointer, and the const_cast is
    // harmless because the callback only reads from it.
    NoteFxSettings configured (int type, const std::vector<float>& parameters, float noteHz = 220.0f, float sampleRate = rate)
    {
        NoteFxSettings s;
        NoteFxSettings::configure (
            s, type,
            [] (void* owner, int k) noexcept
            {
                const auto& p = *static_cast<const std::vector<float>*> (owner);
                // Parameters beyond the end of the list read as 0, so a test may name just the
                // leading ones it cares about, such as { 0.0f } for RING.
                return k >= 0 && k < (int) p.size() ? p[(size_t) k] : 0.0f;
            },
            const_cast<std::vector<float>*> (&parameters), noteHz, sampleRate);
        return s;
    }

    // A line with its own two-channel ring of the processor's length at 48 kHz.
    struct LineWithRing
    {
        // The longest delay STRING asks for is below 48000 / 40 = 1200 samples, which leaves a few
        // samples of room for the interpolated read.
        static constexpr int ringLength = 1208;
        std::vector<float> ring = std::vector<float> (2 * ringLength, 0.0f);
        NoteFxLine line;

        LineWithRing()
        {
            // The line holds a bare pointer into the vector beside it. Do not resize the vector
            // afterwards or copy this struct, because the copy's line would still point at the
            // ring of the original.
            line.ring = ring.data();
            line.ringLength = ringLength;
            line.randomState = 0x1234567u;
            // Must come after the ring is attached, since reset clears the ring through that
            // pointer. It leaves the pointer, the length and the random state alone.
            NoteFxLine::reset (line);
        }

        // Runs the stereo input through the line; returns the outputs.
        std::vector<std::array<float, 2>> run (const NoteFxSettings& s, const std::vector<std::array<float, 2>>& input)
        {
            std::vector<std::array<float, 2>> out (input.size());
            for (size_t n = 0; n < input.size(); ++n)
            {
                out[n][0] = NoteFxLine::process (s, line, 0, input[n][0]);
                out[n][1] = NoteFxLine::process (s, line, 1, input[n][1]);
                // Advancing belongs to the frame, not to a channel: it takes no channel index and
                // runs once, after both channels have been processed.
                NoteFxLine::advance (s, line);
            }
            return out;
        }
    };

    // A harsh test input: a saw, a loud burst, noise and silence.
    std::vector<std::array<float, 2>> testInput (int samples, juce::Random& random)
    {
        std::vector<std::array<float, 2>> x ((size_t) samples);
        for (int n = 0; n < samples; ++n)
        {
            // The second half of the input stays at this 0, which gives feedback and tails time to
            // die away or to run off. For 9600 samples the saw ends at 2400, the burst (up to 4 in
            // size) at 3200 and the quiet noise at 4800.
            float v = 0.0f;
            if (n < samples / 4)
                v = 2.0f * std::fmod ((float) n * 0.01f, 1.0f) - 1.0f;
            else if (n < samples / 3)
                v = 8.0f * (random.nextFloat() - 0.5f);
            else if (n < samples / 2)
                v = 0.3f * (random.nextFloat() - 0.5f);
            // The right channel differs in sign and level, so the two channels do not carry the
            // same signal through the line.
            x[(size_t) n] = { v, -0.7f * v };
        }
        return x;
    }
} // namespace

TEST (NoteFx, EveryTypeStaysFiniteAcrossItsParameters)
{
    juce::Random random (99);
    for (int type : allTypes)
    {
        for (int trial = 0; trial < 24; ++trial)
        {
            std::vector<float> p (9);
            // The first four trials are the corners, with all parameters at 0 or all at 1: 0 at 25
            // Hz, 1 at 440 Hz, 0 at 6000 Hz and 1 at 12500 Hz. After that the values are random.
            for (auto& v : p)
                v = trial < 4 ? (float) (trial % 2) : random.nextFloat();
            const float notes[] { 25.0f, 440.0f, 6000.0f, 12500.0f };
            const float noteHz = notes[trial % 4];
            const auto s = configured (type, p, noteHz);
            // A new line for each trial, so a failure belongs to the type and trial named in its
            // message and not to leftovers of an earlier one.
            LineWithRing l;
            const auto out = l.run (s, testInput (9600, random));
            for (const auto& frame : out)
                for (float y : frame)
                {
                    ASSERT_TRUE (std::isfinite (y)) << "type " << type << " trial " << trial;
                    // A wide bound, 25 times the loudest input. It is there to catch feedback that
                    // grows without yet having reached infinity.
                    ASSERT_LT (std::abs (y), 100.0f) << "type " << type << " trial " << trial;
                }
            EXPECT_TRUE (std::isfinite (NoteFxLine::ringOut (l.line)));
        }
    }
}

TEST (NoteFx, SubAndPunchAtMixZeroAreExactIdentities)
{
    juce::Random random (5);
    for (int type : { 23, 24 })
    {
        for (int trial = 0; trial < 8; ++trial)
        {
            std::vector<float> p (5);
            for (auto& v : p)
                v = random.nextFloat();
            // The other parameters stay random, so the identity has to hold whatever they are. The
            // comparison below has no tolerance: even a rounding error in the dry path fails.
            p[2] = 0.0f; // mix
            LineWithRing l;
            const auto input = testInput (4800, random);
            const auto out = l.run (configured (type, p), input);
            for (size_t n = 0; n < input.size(); ++n)
            {
                ASSERT_EQ (out[n][0], input[n][0]) << "type " << type << " sample " << n;
                ASSERT_EQ (out[n][1], input[n][1]) << "type " << type << " sample " << n;
            }
        }
    }

    // SUB with both octave levels at 0 returns its input at any mix.
    LineWithRing l;
    juce::Random r (6);
    const auto input = testInput (4800, r);
    // The mix is at 1 here, so the input comes back because the two octave levels add nothing, not
    // because the effect is mixed out.
    const auto out = l.run (configured (23, { 0.0f, 0.0f, 1.0f, 0.5f, 0.5f }), input);
    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_EQ (out[n][0], input[n][0]);
}

TEST (NoteFx, SettingsFollowTheNote)
{
    {
        SCOPED_TRACE ("SHIFT spans the note frequency or 40 Hz");
        // The first parameter runs from -1 to 1 times the span, with 0.5 as no shift. The second
        // picks the span: 1 takes the note's frequency, 0 takes 40 Hz.
        EXPECT_FLOAT_EQ (configured (20, { 1.0f, 1.0f }, 440.0f).frequency, 440.0f);
        EXPECT_FLOAT_EQ (configured (20, { 0.0f, 1.0f }, 440.0f).frequency, -440.0f);
        EXPECT_FLOAT_EQ (configured (20, { 1.0f, 0.0f }, 440.0f).frequency, 40.0f);
        EXPECT_FLOAT_EQ (configured (20, { 0.5f, 0.0f }, 440.0f).frequency, 0.0f);
    }
    {
        SCOPED_TRACE ("STRING below 40 Hz is held at 40 Hz");
        // A 10 Hz note would need a delay of 4800 samples, four times what the ring holds, hence
        // the floor.
        const auto low = configured (21, { 0.25f, 0.5f, 1.0f, 1.0f }, 10.0f);
        const float c = low.loopCoefficient;
        // The loop is tuned by shortening the delay: (1 - c) / c is the low-frequency delay of a
        // one-pole lowpass with coefficient c, and a further half sample comes off. The floor of
        // 0.05 keeps the quotient at 19 samples or less when c is tiny.
        EXPECT_NEAR (low.delay, rate / 40.0f - (1.0f - c) / std::max (c, 0.05f) - 0.5f, 1.0e-3f);
        EXPECT_EQ (low.burstSamples, 960);
        // The delay is read no further back than the ring allows.
        LineWithRing l;
        std::vector<std::array<float, 2>> impulse (4800, { 0.0f, 0.0f });
        impulse[0] = { 1.0f, 1.0f };
        for (const auto& frame : l.run (low, impulse))
            ASSERT_TRUE (std::isfinite (frame[0]));
    }
    {
        SCOPED_TRACE ("CRUSH holds 1 to 49 samples");
        EXPECT_EQ (configured (8, { 0.5f, 1.0f }).hold, 1);
        EXPECT_EQ (configured (8, { 0.5f, 0.0f }).hold, 49);
        LineWithRing l;
        // The rate parameter at 0 gives the longest hold. Samples 0 to 48 repeat the first input,
        // and sample 49 takes a new one. The ramp never repeats a value, so a new hold is sure to
        // show.
        const auto s = configured (8, { 1.0f, 0.0f, 1.0f, 1.0f });
        std::vector<std::array<float, 2>> ramp (100);
        for (size_t n = 0; n < ramp.size(); ++n)
            ramp[n] = { (float) n / 100.0f, 0.0f };
        const auto out = l.run (s, ramp);
        EXPECT_EQ (out[48][0], out[0][0]) << "held for 49 samples";
        EXPECT_NE (out[49][0], out[0][0]);
    }
    {
        SCOPED_TRACE ("RING runs from f0/8 to 16 f0, below 0.49 cycles");
        // RING keeps its frequency in cycles per sample, whereas SHIFT above keeps hertz: 480 / 8
        // = 60 Hz, divided by the rate.
        EXPECT_FLOAT_EQ (configured (18, { 0.0f }, 480.0f).frequency, 60.0f / rate);
        EXPECT_FLOAT_EQ (configured (18, { 1.0f }, 480.0f).frequency, 16.0f * 480.0f / rate);
        // 16 * 5000 = 80000 Hz would be 1.67 cycles per sample, so it is held at 0.49, just below
        // half the sample rate.
        EXPECT_FLOAT_EQ (configured (18, { 1.0f }, 5000.0f).frequency, 0.49f);
    }
    {
        SCOPED_TRACE ("DRIFT never moves the pitch more than a fortieth of an octave");
        const auto s = configured (25, { 1.0f, 1.0f, 1.0f, 0.0f, 1.0f });
        const float slope = 2.0f * s.depth / (float) s.period; // the largest delay change per sample
        // A delay that changes by d samples per sample shifts the pitch by a factor of about 1 +
        // d. A fortieth of an octave allows d up to 0.0175.
        EXPECT_LE (slope, std::exp2 (0.025f) - 1.0f + 1.0e-6f);
        // Keeps the shortest delay, centre minus depth, at two samples or more, so the read stays
        // behind the write.
        EXPECT_LE (s.depth, s.centre - 2.0f);
    }
}

TEST (NoteFx, PunchGainStaysWithinTwelveDecibels)
{
    juce::Random random (3);
    // The two sets put the first two parameters at opposite ends, so the gain is driven from both
    // sides.
    for (const auto& p : { std::vector<float> { 1.0f, 1.0f, 1.0f, 0.0f }, std::vector<float> { 0.0f, 0.0f, 1.0f, 1.0f } })
    {
        LineWithRing l;
        std::vector<std::array<float, 2>> bursts (24000);
        for (size_t n = 0; n < bursts.size(); ++n)
        {
            // Loud and near-silent stretches of 2400 samples (50 ms) take turns, because a steady
            // level would give the gain little reason to move.
            const float v = (n / 2400) % 2 == 0 ? random.nextFloat() - 0.5f : 0.001f;
            bursts[n] = { v, v };
        }
        for (size_t n = 0; n < bursts.size(); ++n)
        {
            NoteFxLine::process (configured (24, p), l.line, 0, bursts[n][0]);
            NoteFxLine::advance (configured (24, p), l.line);
            // The bounds are 10 to the power of -12 / 20 and 12 / 20. They are checked after each
            // sample, so a brief overshoot counts too.
            ASSERT_GE (l.line.punchGain, 0.2511886f);
            ASSERT_LE (l.line.punchGain, 3.9810718f);
        }
    }
}

TEST (NoteFx, ResetClearsTheLineButKeepsItsRingAndGenerator)
{
    LineWithRing l;
    juce::Random random (8);
    l.run (configured (21, { 0.25f, 1.0f, 1.0f, 0.5f, 1.0f }), testInput (2400, random));
    // There has to be something to clear, or the zeros after the reset would prove nothing.
    ASSERT_GT (NoteFxLine::ringOut (l.line), 0.0f);
    const uint32_t generator = l.line.randomState;

    NoteFxLine::reset (l.line);
    EXPECT_EQ (l.line.ring, l.ring.data());
    EXPECT_EQ (l.line.ringLength, LineWithRing::ringLength);
    EXPECT_EQ (l.line.randomState, generator);
    EXPECT_EQ (NoteFxLine::ringOut (l.line), 0.0f);
    EXPECT_EQ (l.line.writeIndex, 0);
    // Some states rest at 1 and not at 0, and a reset that simply zeroes the line would break
    // them. The shift pair must have length 1, since rotating a pair of zeros leaves it at zero
    // for good.
    EXPECT_EQ (l.line.punchGain, 1.0f);
    EXPECT_EQ (l.line.square1[0], 1.0f);
    EXPECT_EQ (l.line.shiftCos, 0.0f);
    EXPECT_EQ (l.line.shiftSin, 1.0f);
    for (float v : l.ring)
        ASSERT_EQ (v, 0.0f);
}

TEST (NoteFx, ATypeChangeInTheVoiceResetsTheLine)
{
    VoiceFixture fx;
    fx.soloOscillator (0, 1);
    fx.setNoteFxList ({ { 1, 21 } }); // STRING on slot 2
    for (int k = 0; k < 5; ++k)
        fx.setFxParameter (1, 21, k, 0.8f);
    fx.noteOn (57);
    fx.render (2048);
    // A reference, so the checks after the type change look at the same line without fetching it
    // again.
    const auto& line = fx.voice().noteFxLine (1);
    ASSERT_EQ (fx.voice().noteFxLineType (1), 21);
    ASSERT_GT (NoteFxLine::ringOut (line), 0.0f);

    fx.setNoteFxList ({ { 1, 24 } }); // PUNCH
    fx.setFxParameter (1, 24, 2, 1.0f);
    // A single sample is enough for the voice to notice the new type and reset the line, and short
    // enough that the cleared state can still be seen.
    fx.render (1, 1);
    EXPECT_EQ (fx.voice().noteFxLineType (1), 24);
    EXPECT_EQ (line.ringOutPeak, 0.0f);
    EXPECT_EQ (line.stringLowpass[0], 0.0f);
    EXPECT_EQ (line.writeIndex, 0);
    // Both channels of the ring must be clear, or the old string would sound again when a type
    // that reads the ring returns to this slot.
    for (int n = 0; n < 2 * line.ringLength; ++n)
        ASSERT_EQ (line.ring[n], 0.0f);
    EXPECT_NE (line.punchFast, 0.0f) << "PUNCH ran on the cleared line";

    // A slot that leaves the list keeps its line until its type changes.
    fx.setNoteFxList ({});
    fx.render (256);
    EXPECT_EQ (fx.voice().noteFxLineType (1), 0);
}

TEST (NoteFx, TheVoiceTunesItsLinesToItsNoteAndSeedsThemPerNote)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.setNoteFxList ({ { 0, 18 }, { 3, 24 } }); // RING on slot 1, PUNCH on slot 4
    fx.setFxParameter (0, 18, 0, 0.5f);
    fx.noteOn (69);
    fx.render (256);
    auto& v = fx.voice();
    // The range from f0 / 8 to 16 f0 is a factor of 128, run through exponentially. Halfway is the
    // square root of that: 55 Hz * 11.31 = 622 Hz.
    EXPECT_FLOAT_EQ (v.noteFxSettingsAt (0).frequency, 440.0f * 0.125f * std::sqrt (128.0f) / rate);
    // Settings are indexed by place in the list, so index 1 is PUNCH although it sits on slot
    // index 3. The lines below are indexed by slot.
    EXPECT_EQ (v.noteFxSettingsAt (1).type, 24);

    const uint32_t w = v.noteSeedValue();
    // Each slot mixes the note's seed with its own constant, so lines of one note draw different
    // numbers. Setting the lowest bit keeps the state from being zero.
    EXPECT_EQ (v.noteFxLine (0).randomState, (w ^ 0x27D4EB2Cu) | 1u);
    EXPECT_EQ (v.noteFxLine (5).randomState, (w ^ 0xEEFD830Fu) | 1u);

    // The modulation of the slot's destination reaches the parameter.
    fx.setGlobal (voicedest::fxSlotParameter (0, fxrack::parameterOffset (18)), 0.5f);
    fx.render (256);
    // The modulation of 0.5 adds to the parameter's 0.5 and reaches the top of the range, 16 * 440
    // = 7040 Hz.
    EXPECT_FLOAT_EQ (v.noteFxSettingsAt (0).frequency, 440.0f * 0.125f * 128.0f / rate);
}

//==============================================================================
TEST (NoteFxKernels, TheHilbertChainsStayNinetyDegreesApart)
{
    for (float hz : { 40.0f, 200.0f, 1000.0f, 5000.0f, 15000.0f })
    {
        // Each call below needs its own filter states and previous sample. Sharing them would feed
        // every input into the chains twice.
        std::array<float, 16> a {}, b {}, a2 {}, b2 {};
        float previous = 0.0f;
        float previous2 = 0.0f;
        const int n = 48000;
        double sinA = 0, cosA = 0, sinB = 0, cosB = 0;
        for (int i = 0; i < n; ++i)
        {
            const auto phase = 2.0 * 3.14159265358979 * hz * i / rate;
            const auto x = (float) std::sin (phase);
            // The last two arguments weight the chains, so 1, 0 gives the first alone and 0, 1 the
            // second. The sign only turns the phase by half a cycle, which the absolute value
            // below allows for.
            const float outA = -kernels::hilbertPair (a, b, previous, x, 1.0f, 0.0f);   // A
            const float outB = kernels::hilbertPair (a2, b2, previous2, x, 0.0f, 1.0f); // B
            // The first half second is left out so that the filters have settled before their
            // phase is measured.
            if (i > n / 2)
            {
                sinA += outA * std::sin (phase);
                cosA += outA * std::cos (phase);
                sinB += outB * std::sin (phase);
                cosB += outB * std::cos (phase);
            }
        }
        // Correlating with sine and cosine gives the phase of each output. The remainder then
        // brings the difference into half a turn either way, so 270 degrees becomes -90.
        auto difference = std::atan2 (cosA, sinA) - std::atan2 (cosB, sinB);
        difference = std::remainder (difference, 2.0 * 3.14159265358979);
        EXPECT_NEAR (std::abs (difference) * 180.0 / 3.14159265358979, 90.0, 2.5) << hz << " Hz";
    }
}

TEST (NoteFxKernels, PhasorRingReadAndResonators)
{
    float c = 0.0f;
    float s = 1.0f;
    const float w = 0.0123f;
    // Rounding errors add up over a million rotations. Without a correction of the length the pair
    // would slowly grow or shrink, and the level with it.
    for (int i = 0; i < 1000000; ++i)
        kernels::rotatePhasor (c, s, std::cos (w), std::sin (w));
    EXPECT_NEAR (c * c + s * s, 1.0f, 1.0e-5f);

    const float ring[4] { 0.0f, 1.0f, 2.0f, 3.0f };
    EXPECT_FLOAT_EQ (kernels::readRingLinear (ring, 4, 3, 1.5f), 1.5f);
    // Reading 1.25 behind index 0 lands at -1.25, which wraps to 2.75, between the entries 2 and
    // 3.
    EXPECT_FLOAT_EQ (kernels::readRingLinear (ring, 4, 0, 1.25f), 2.75f) << "wraps below 0";

    std::array<std::array<float, 2>, 3> state {};
    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i)
        peak = std::max (peak, std::abs (kernels::resonatorTrio (state, { 0.1f, 0.2f, 0.3f }, { 1.0f, 1.0f, 1.0f }, 0.01f,
                                                                 i % 100 == 0 ? 10.0f : 0.0f)));
    EXPECT_LE (peak, 1.0f) << "tanh limits the sum";
    // The lower bound makes sure the resonators sound at all, as silence would also stay below the
    // limit.
    EXPECT_GT (peak, 0.1f);
}
} // namespace brevalon::test
