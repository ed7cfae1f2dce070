// The global modulators: the LFOs in their trigger modes and directions (with
// delay, rise, random steps, quantising and host sync), the trackers, the
// global envelopes, the macros, the performance controllers and the polarity of
// each source. An LFO routed to "level" with amount 1 shows its value sample by
// sample in the modulation buffer.

#include "tests/engine/processor/CallbackTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using namespace brevalon;
using brevalon::test::CallbackRig;
using brevalon::test::noteOff;
using brevalon::test::noteOn;
using brevalon::test::ScriptedPlayHead;
using brevalon::test::setRaw;

constexpr double sampleRate = 48000.0;

// The normalised "lfo1-rate" of a free rate in hertz.
float freeRate (double hz)
{
    // The rate runs on a logarithmic scale from 0.01 Hz at 0 to 6000 times that, 60 Hz, at 1. 50
    // Hz is log (5000) / log (6000), about 0.979.
    return static_cast<float> (std::log (hz / 0.01) / std::log (6000.0));
}

// A rig whose lfo1 has the rising ramp -1..1 as its drawn shape (so its value
// is 2 x phase - 1) and is routed to "level".
struct LfoRig : CallbackRig
{
    LfoRig() : CallbackRig (sampleRate, 480)
    {
        p().curveStore.setLfoShape (0, { { 0.0f, 0.0f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, -1 } });
        route ("lfo1", "level", 1.0f);
    }

    // This reads the block rendered last, so a test that needs a longer stretch has to collect the
    // values after each render().
    float value (int sample) { return modulationAt ("level", sample); }
    GlobalLfo& lfo() { return p().lfos[0]; }
};

TEST (GlobalLfo, AFreeLfoRunsOnAndItsValueFollowsItsPhase)
{
    LfoRig rig;
    setRaw (rig.p(), "lfo1-rate", freeRate (50.0));
    rig.render();
    rig.render();
    // At 50 Hz a cycle has 960 samples, so the ramp climbs by 2 / 960, about 0.002, a sample. At
    // the wrap it falls by nearly 2, which the limit of -1.5 tells apart from any step.
    const float step = static_cast<float> (50.0 / sampleRate);
    for (int s = 1; s < 400; ++s)
    {
        const float d = rig.value (s) - rig.value (s - 1);
        ASSERT_TRUE (std::abs (d - 2.0f * step) < 1e-4f || d < -1.5f) << s ; // a ramp, or its wrap
    }
    EXPECT_NEAR (rig.value (479), 2.0f * rig.lfo().phase - 1.0f, 1e-5f);
}

TEST (GlobalLfo, APhraseLfoRestartsOnlyWhenTheFirstKeyGoesDown)
{
    LfoRig rig;
    // setChoice() takes the index of the choice and the number of choices.
    rig.setChoice ("lfo1-trigger", 1, 5);
    rig.render();
    rig.render ({ noteOn (100, 60) });
    // The note comes at sample 100 of 480, which leaves 380 samples of running time. The next
    // block adds its full 480 to make 860, although a second key goes down in it.
    EXPECT_NEAR (rig.lfo().time, 380.0 / sampleRate, 1e-6);
    rig.render ({ noteOn (10, 64) }); // a further key does not restart it
    EXPECT_NEAR (rig.lfo().time, 860.0 / sampleRate, 1e-6);
    // Both keys must be up before another one counts as the first. That one comes at sample 470
    // and leaves 10 samples.
    rig.render ({ noteOff (0, 60), noteOff (0, 64) });
    rig.render ({ noteOn (470, 67) });
    EXPECT_NEAR (rig.lfo().time, 10.0 / sampleRate, 1e-6);
}

TEST (GlobalLfo, ANoteLfoWaitsOutItsDelayThenFadesInOverItsRise)
{
    LfoRig rig;
    // A constant shape at 1, a 0.1 s delay and a 0.05 s rise.
    rig.p().curveStore.setLfoShape (0, { { 0.5f, 1.0f, 0.0f, -1 } });
    rig.setChoice ("lfo1-trigger", 2, 5);
    // Both times lie on logarithmic scales that start at 1 ms: 0.1 s is 100 times and 0.05 s is 50
    // times that. The divisors are the logarithms of the whole ranges, which end near 4 s and 32
    // s.
    setRaw (rig.p(), "lfo1-delay", static_cast<float> (std::log (100.0) / std::log (3999.9998)));
    setRaw (rig.p(), "lfo1-rise", static_cast<float> (std::log (50.0) / std::log (31999.998)));

    // The second round plays another note on the same rig, to show that the delay and the rise
    // begin again from zero. 20 blocks are 9600 samples, while the rise ends at 7200.
    for (int note = 0; note < 2; ++note)
    {
        SCOPED_TRACE (note);
        std::vector<float> values;
        for (int b = 0; b < 20; ++b)
        {
            rig.render (b == 0 ? std::vector<brevalon::test::ScriptEvent> { noteOn (0, 60 + note) }
                               : std::vector<brevalon::test::ScriptEvent> {});
            for (int s = 0; s < 480; ++s)
                values.push_back (rig.value (s));
        }
        // Sample k is (k + 1) / sampleRate after the note.
        const auto expected = [] (int k)
        {
            const double t = (k + 1) / sampleRate;
            return t < 0.1 ? 0.0 : std::min (1.0, (t - 0.1) / 0.05);
        };
        // The samples lie around the corners of the curve: the delay ends near 4800 and the rise
        // near 7200. Sample 5999 is 0.125 s after the note, halfway up, so 0.5 is expected. One
        // sample of the rise is about 0.0004, so the tolerance allows nearly five.
        for (int k : { 0, 4000, 4798, 4800, 5999, 6000, 7199, 7300, 9000 })
            EXPECT_NEAR (values[(size_t) k], expected (k), 2e-3) << k;
    }
}

TEST (GlobalLfo, AOneShotRunsFromItsOffsetAndHoldsAtTheEnd)
{
    LfoRig rig;
    rig.setChoice ("lfo1-trigger", 3, 5);
    rig.set ("lfo1-phase", 0.25f);
    setRaw (rig.p(), "lfo1-rate", freeRate (20.0));
    // The note falls on the block's last sample, so the phase is read before the cycle has had
    // time to run.
    rig.render ({ noteOn (479, 60) });
    EXPECT_FLOAT_EQ (rig.lfo().phase, 0.25f); // standing still in its delay

    for (int b = 0; b < 10; ++b) // 0.1 s: more than the 37.5 ms it takes
        rig.render();
    // The phase must stop at exactly 1. Wrapped round to 0, it would make the ramp jump back to
    // -1.
    EXPECT_EQ (rig.lfo().phase, 1.0f);
    for (int s = 0; s < 480; s += 60)
        EXPECT_FLOAT_EQ (rig.value (s), 1.0f);
    rig.render();
    EXPECT_EQ (rig.lfo().phase, 1.0f);

    // The next note starts it again from its offset.
    rig.render ({ noteOn (479, 62) });
    EXPECT_FLOAT_EQ (rig.lfo().phase, 0.25f);
}

TEST (GlobalLfo, TheRandomShapeChangesOnlyWhenItsPhaseWraps)
{
    CallbackRig rig (sampleRate, 480);
    rig.route ("lfo1", "level", 1.0f);
    rig.setChoice ("lfo1-wave", 31, 72);
    setRaw (rig.p(), "lfo1-rate", freeRate (48.0)); // a cycle of 1000 samples

    std::vector<float> values;
    for (int b = 0; b < 25; ++b)
    {
        rig.render();
        for (int s = 0; s < 480; ++s)
            values.push_back (rig.modulationAt ("level", s));
    }
    int changes = 0;
    std::set<float> distinct;
    for (size_t i = 1; i < values.size(); ++i)
    {
        distinct.insert (values[i]);
        if (values[i] != values[i - 1])
        {
            ++changes;
            // Wraps happen at multiples of the cycle.
            const double cycles = static_cast<double> (i + 1) * 48.0 / sampleRate;
            // The tolerance of 0.002 cycles is two samples of the 1000 in a cycle.
            EXPECT_LT (std::abs (cycles - std::round (cycles)), 0.002) << i;
        }
    }
    // 25 blocks are 12000 samples, or 12 cycles. The twelfth wrap falls on the very end, so
    // rounding decides whether it is still seen.
    EXPECT_GE (changes, 11);
    EXPECT_LE (changes, 12);
    EXPECT_EQ ((int) distinct.size(), changes + 1); // every cycle draws a new value
}

TEST (GlobalLfo, LevelsQuantiseTheValueToEvenSteps)
{
    LfoRig rig;
    rig.setChoice ("lfo1-levels", 3, 8); // 4 steps
    setRaw (rig.p(), "lfo1-rate", freeRate (50.0));
    std::set<int> seen;
    // Two blocks are 960 samples, one whole cycle at 50 Hz, so the ramp passes through every step.
    for (int b = 0; b < 2; ++b)
    {
        rig.render();
        for (int s = 0; s < 480; ++s)
        {
            const float v = rig.value (s);
            // This stretches -1..1 to 0..3 and rounds to the nearest step; the next line turns the
            // step back into its value.
            const int k = juce::roundToInt ((v + 1.0f) * 1.5f);
            ASSERT_NEAR (v, k / 1.5f - 1.0f, 1e-5f) << s;
            seen.insert (k);
        }
    }
    EXPECT_EQ (seen, (std::set<int> { 0, 1, 2, 3 })); // -1, -1/3, 1/3, 1
}

TEST (GlobalLfo, AHostSyncedPingPongLfoTakesItsPhaseAndDirectionFromTheBeat)
{
    LfoRig rig;
    ScriptedPlayHead head;
    head.bpm = 120.0;
    head.playing = true;
    rig.p().setPlayHead (&head);
    rig.setChoice ("lfo1-trigger", 4, 5);
    rig.setChoice ("lfo1-direction", 2, 3);
    rig.set ("lfo1-sync", 1.0f);
    rig.setChoice ("lfo1-rate", 11, 24); // "1/4": a cycle per beat
    const float step = static_cast<float> (2.0 / sampleRate); // 2 Hz at 120 BPM

    struct Case
    {
        double beat;
        float phase;
        bool rising;
    };
    // The ramp rises during even beats and falls during odd ones. Beat 3.25 is a quarter into a
    // falling beat, so the phase is 1 - 0.25 = 0.75, and beat 1.0 is the turning point at the top.
    for (const auto& c : { Case { 2.5, 0.5f, true }, Case { 3.25, 0.75f, false }, Case { 1.0, 1.0f, false }, Case { 4.1, 0.1f, true } })
    {
        SCOPED_TRACE (c.beat);
        // The beat jumps about between blocks, so the phase can only be right if it is taken from
        // the host and does not run on from the block before.
        head.ppq = c.beat;
        rig.render();
        // The first sample is already one step beyond the beat the block starts at, upwards or
        // downwards according to the direction.
        const float first = c.rising ? c.phase + step : c.phase - step;
        EXPECT_NEAR (rig.value (0), 2.0f * first - 1.0f, 1e-4f);
        EXPECT_EQ (rig.value (100) > rig.value (0), c.rising);
    }
    // The play head is destroyed before the rig, so the processor must let go of it first.
    rig.p().setPlayHead (nullptr);
}

//==============================================================================
TEST (GlobalTrackers, AGateTrackerIsOnFromTheFirstHeldNoteToTheLastRelease)
{
    CallbackRig rig;
    auto& p = rig.p();
    rig.setChoice ("track1-source", 3, 5); // Gate
    rig.setChoice ("track2-source", 4, 5); // Inv Gate
    rig.set ("track1-unipolar", 1.0f);
    rig.set ("track2-unipolar", 1.0f);
    rig.set ("track1-level", 1.0f);
    rig.set ("track2-level", 1.0f);

    const auto gates = [&p] { return std::pair { p.trackValues[0], p.trackValues[1] }; };
    rig.render();
    EXPECT_EQ (gates(), std::pair (0.0f, 1.0f));
    rig.render ({ noteOn (0, 60), noteOn (5, 64) });
    rig.render();
    EXPECT_EQ (gates(), std::pair (1.0f, 0.0f));
    // One of the two keys is still down, so neither gate may change yet.
    rig.render ({ noteOff (0, 60) });
    rig.render();
    EXPECT_EQ (gates(), std::pair (1.0f, 0.0f));
    rig.render ({ noteOff (0, 64) });
    rig.render();
    EXPECT_EQ (gates(), std::pair (0.0f, 1.0f));

    // Bipolar, the gate swings between -1 and 1, scaled by its level.
    rig.set ("track1-unipolar", 0.0f);
    rig.set ("track1-level", 0.5f);
    rig.render();
    // No key is held, so the gate is at its lower end: -1 x 0.5 = -0.5.
    EXPECT_FLOAT_EQ (p.trackValues[0], -0.5f);
}

TEST (GlobalTrackers, ADrawnShapeMapsTheInput)
{
    CallbackRig rig;
    auto& p = rig.p();
    rig.setChoice ("track1-source", 0, 5); // Note
    rig.set ("track1-level", 1.0f);
    rig.set ("track1-unipolar", 1.0f);
    p.curveStore.setTrackerShape (0, { { 0.0f, 1.0f, 0.0f, -1 }, { 1.0f, 0.0f, 0.0f, -1 } }); // inverted
    // Note 127 is the top of the input range, where the inverted shape has 0.
    rig.render ({ noteOn (0, 127) });
    rig.render();
    EXPECT_NEAR (p.trackValues[0], 0.0f, 1e-5f);
    p.curveStore.setTrackerShape (0, { { 0.3f, 0.8f, 0.0f, -1 } }); // one node: its level
    rig.render();
    EXPECT_NEAR (p.trackValues[0], 0.8f, 1e-5f);
}

//==============================================================================
TEST (GlobalEnvelopes, TriggerModesDecideWhichNotesRestartTheEnvelope)
{
    // Mode 0 starts the envelope only from idle, mode 1 at the first key after none, and mode 2 at
    // every key.
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (mode);
        CallbackRig rig (sampleRate, 480);
        auto& p = rig.p();
        rig.setChoice ("modenv1-trigger", mode, 3);
        rig.set ("modenv1-attack", 0.7f); // a slow attack, so restarts show
        auto& env = p.globalEnvelopes[0];

        rig.render();
        EXPECT_TRUE (env.isFinished()); // nothing held: idle
        EXPECT_EQ (rig.sourceValue ("modenv1"), 0.0f);

        rig.render ({ noteOn (0, 60) });
        ASSERT_FALSE (env.isFinished());
        rig.render();
        const double phaseBefore = env.phase;
        const int segmentBefore = env.segment;

        rig.render ({ noteOn (0, 64) }); // a second key while one is held
        // A restart shows as a step backwards: to an earlier segment, or to a smaller phase in the
        // same one.
        const bool restarted = env.segment < segmentBefore || (env.segment == segmentBefore && env.phase < phaseBefore);
        EXPECT_EQ (restarted, mode == 2);

        rig.render ({ noteOff (0, 60), noteOff (0, 64) });
        // The first key after none: mode 0 only restarts an idle envelope, and
        // this one is still releasing.
        rig.render ({ noteOn (0, 67) });
        EXPECT_EQ (env.keyHeld, mode != 0);
        EXPECT_GT (rig.sourceValue ("modenv1"), 0.0f);
    }
}

TEST (GlobalEnvelopes, AStateRestoreWhileKeysAreHeldClosesTheGates)
{
    CallbackRig rig (sampleRate, 480);
    auto& env = rig.p().globalEnvelopes[0];
    // With a long release the envelope is still in that stage when it is checked, and not finished
    // already.
    rig.set ("modenv1-release", 0.8f);
    rig.render ({ noteOn (0, 60) });
    rig.render();
    ASSERT_TRUE (env.keyHeld);
    // The keys are forgotten here and need not send a note off any more, so without this an
    // envelope waiting at its sustain would never be released.
    rig.p().resetPlaybackState();
    rig.render();
    EXPECT_FALSE (env.keyHeld);
    EXPECT_EQ (env.segment, env.table.sustainNode);
    EXPECT_EQ (rig.p().heldCount, 0);
}

TEST (GlobalEnvelopes, ReleasingTheLastKeyClosesTheGate)
{
    CallbackRig rig (sampleRate, 480);
    auto& env = rig.p().globalEnvelopes[2];
    rig.set ("modenv3-release", 0.8f);
    rig.render ({ noteOn (0, 60) });
    for (int b = 0; b < 10; ++b)
        rig.render();
    ASSERT_TRUE (env.keyHeld);
    rig.render ({ noteOff (0, 60) });
    EXPECT_FALSE (env.keyHeld);
    EXPECT_EQ (env.segment, env.table.sustainNode); // in its release stage
}

//==============================================================================
TEST (GlobalSources, WheelsReadTheirRestValueUntilAMessageArrivesAfterALoad)
{
    CallbackRig rig;
    auto& p = rig.p();
    rig.set ("modwheel-rest", 0.3f);
    rig.set ("aftertouch-rest", 0.6f);
    rig.render();
    EXPECT_NEAR (rig.sourceValue ("modwheel"), 0.3f, 1e-6f);
    EXPECT_NEAR (rig.sourceValue ("aftertouch"), 0.6f, 1e-6f);

    rig.render ({ brevalon::test::controller (0, 1, 127), { 1, juce::MidiMessage::channelPressureChange (1, 0) } });
    // The aftertouch message carries 0, yet it replaces the rest value of 0.6: what counts is that
    // a message came, not that its value is above zero.
    EXPECT_FLOAT_EQ (rig.sourceValue ("modwheel"), 1.0f);
    EXPECT_FLOAT_EQ (rig.sourceValue ("aftertouch"), 0.0f);

    p.setStateInformation (nullptr, 0); // a failed restore changes nothing
    rig.render();
    EXPECT_FLOAT_EQ (rig.sourceValue ("modwheel"), 1.0f);
    p.resetPlaybackState(); // what every restore does
    rig.render();
    EXPECT_NEAR (rig.sourceValue ("modwheel"), 0.3f, 1e-6f);
    EXPECT_NEAR (rig.sourceValue ("aftertouch"), 0.6f, 1e-6f);
}

TEST (GlobalSources, MacrosControllersAndPlayersFillTheSourceVector)
{
    CallbackRig rig;
    auto& p = rig.p();
    rig.set ("macro1", 0.25f);
    rig.set ("macro2", 0.25f);
    rig.set ("macro2-bipolar", 1.0f);
    rig.set ("voice-gain", 0.0f);
    // The value is stored directly, without a MIDI message; index 2 belongs to cc3.
    p.ccValues[2].store (0.7f);
    rig.render ({ noteOn (0, 60, 127) });
    EXPECT_FLOAT_EQ (rig.sourceValue ("macro1"), 0.25f);
    // Both macros are set to 0.25, but the second is bipolar and reads 2 x 0.25 - 1 = -0.5.
    EXPECT_FLOAT_EQ (rig.sourceValue ("macro2"), -0.5f);
    EXPECT_FLOAT_EQ (rig.sourceValue ("cc3"), 0.7f);
    EXPECT_NE (rig.sourceValue ("voice-random"), 0.0f);
    EXPECT_GT (rig.sourceValue ("velocity"), 0.9f);
    EXPECT_EQ (rig.sourceValue ("env-filter1"), 0.0f); // per-voice envelopes are 0 globally
    EXPECT_EQ (p.heldCount, 1);
}

TEST (GlobalSources, PolarityFollowsTheSwitchesWithFixedDefaults)
{
    CallbackRig rig;
    auto& p = rig.p();
    const auto bipolar = [&] (const char* name) { return p.isModSourceBipolar (rig.source (name)); };
    EXPECT_TRUE (bipolar ("lfo3"));
    EXPECT_TRUE (bipolar ("track2"));
    EXPECT_TRUE (bipolar ("voice-random"));
    EXPECT_FALSE (bipolar ("lane1"));
    EXPECT_FALSE (bipolar ("macro4"));
    EXPECT_FALSE (bipolar ("modenv1"));
    EXPECT_FALSE (bipolar ("velocity"));
    // An index that names no source counts as unipolar.
    EXPECT_FALSE (p.isModSourceBipolar (52));
    EXPECT_FALSE (p.isModSourceBipolar (-1));

    // No block is rendered in this test, so the switches must count as soon as they are set. LFOs
    // and trackers have a switch to unipolar, lanes and macros one to bipolar, so a 1 turns each
    // of them away from its default.
    rig.set ("lfo3-unipolar", 1.0f);
    rig.set ("track2-unipolar", 1.0f);
    rig.set ("lane1-bipolar", 1.0f);
    rig.set ("macro4-bipolar", 1.0f);
    EXPECT_FALSE (bipolar ("lfo3"));
    EXPECT_FALSE (bipolar ("track2"));
    EXPECT_TRUE (bipolar ("lane1"));
    EXPECT_TRUE (bipolar ("macro4"));
}
} // namespace
