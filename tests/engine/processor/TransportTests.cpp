// Transport, tempo and voice set-up of each block: the internal tempo and its
// clamps, the host's tempo and position, the internal clock (also with hosts
// that split their blocks), the standalone program, the voice pool settings,
// and the timing helpers.

#include "tests/engine/processor/CallbackTestSupport.h"

#include "engine/processor/SettingsFile.h"
#include "engine/processor/TransportTiming.h"
#include "engine/voice/BrevalonVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace brevalon;
using brevalon::test::CallbackRig;
using brevalon::test::ScriptedPlayHead;
using brevalon::test::setRaw;

// The control maps linearly, 20 + 280 * value, so 0.5 gives 160 BPM. Finite values are clamped to
// 0..1 first, while NaN and infinity fall back to 20; infinity must not end up at 300 as a large
// finite value does.
TEST (TransportTempo, TheInternalTempoRunsFrom20To300BpmAndClampsItsControl)
{
    CallbackRig rig;
    rig.set ("synth-tempo-on", 1.0f);
    const std::pair<float, double> cases[] = {
        { 0.0f, 20.0 }, { 1.0f, 300.0 }, { 0.5f, 160.0 }, { -0.5f, 20.0 }, { 1.7f, 300.0 },
        { std::numeric_limits<float>::quiet_NaN(), 20.0 }, { std::numeric_limits<float>::infinity(), 20.0 },
    };
    for (const auto& [value, bpm] : cases)
    {
        SCOPED_TRACE (value);
        setRaw (rig.p(), "synth-tempo", value);
        rig.render();
        EXPECT_DOUBLE_EQ (rig.p().transport.tempo, bpm);
        EXPECT_DOUBLE_EQ (rig.p().transport.displayTempo.load(), bpm);
    }
}

// Three kinds of missing tempo are tried in turn: a position without one, a NaN, and no position
// at all. Each must leave the 133 BPM of the first block in place, so the order matters: that
// block has to come first.
TEST (TransportTempo, TheHostsTempoIsTakenWhenTheInternalOneIsOffAndKeptWhenItGivesNone)
{
    CallbackRig rig;
    ScriptedPlayHead head;
    rig.p().setPlayHead (&head);

    head.bpm = 133.0;
    rig.render();
    EXPECT_DOUBLE_EQ (rig.p().transport.tempo, 133.0);

    head.bpm.reset(); // a position without a tempo
    rig.render();
    EXPECT_DOUBLE_EQ (rig.p().transport.tempo, 133.0);

    head.bpm = std::numeric_limits<double>::quiet_NaN();
    rig.render();
    EXPECT_DOUBLE_EQ (rig.p().transport.tempo, 133.0);

    head.present = false;
    rig.render();
    EXPECT_DOUBLE_EQ (rig.p().transport.tempo, 133.0);

    // The internal tempo wins over the host's.
    head.present = true;
    head.bpm = 90.0;
    rig.set ("synth-tempo-on", 1.0f);
    rig.set ("synth-tempo", 1.0f);
    rig.render();
    EXPECT_DOUBLE_EQ (rig.p().transport.tempo, 300.0);
    // The head is declared after the rig and so is destroyed before it; the processor keeps a bare
    // pointer and must let go of it here.
    rig.p().setPlayHead (nullptr);
}

// Covers the modes seen with a play head: 1 when the host plays and gives a beat, 2 when it is
// stopped or gives no beat. In mode 2 hostBeat is -1, and the block starts where the last one
// ended.
TEST (TransportPosition, APlayingHostPlacesTheBlockAndAStoppedOneContinuesFromTheLastBlock)
{
    CallbackRig rig (48000.0, 480);
    ScriptedPlayHead head;
    head.bpm = 120.0;
    rig.p().setPlayHead (&head);
    auto& t = rig.p().transport;
    const double blockBeats = 480.0 / 48000.0 * 2.0; // 0.02 beats at 120 BPM

    head.playing = true;
    head.ppq = 8.0;
    rig.render();
    EXPECT_EQ (t.transportMode, 1);
    EXPECT_DOUBLE_EQ (t.hostBeat, 8.0);
    EXPECT_DOUBLE_EQ (t.blockStartBeat, 8.0);
    EXPECT_NEAR (t.blockEndBeat, 8.0 + blockBeats, 1e-12);

    // Stopped: a position without playing; the block continues from the last one.
    head.playing = false;
    // Taken after a playing block, so the check at the end covers the stopped blocks and the one
    // without a beat together.
    const double internal = t.internalBeat;
    for (int b = 1; b <= 3; ++b)
    {
        rig.render();
        EXPECT_EQ (t.transportMode, 2);
        EXPECT_DOUBLE_EQ (t.hostBeat, -1.0);
        // The playing block ran from 8.00 to 8.02, so the first stopped one runs from 8.02 to 8.04
        // and the third from 8.06 to 8.08.
        EXPECT_NEAR (t.blockStartBeat, 8.0 + b * blockBeats, 1e-12);
        EXPECT_NEAR (t.blockEndBeat, 8.0 + (b + 1) * blockBeats, 1e-12);
    }
    // Playing without a beat position counts as stopped too.
    head.playing = true;
    head.ppq.reset();
    rig.render();
    EXPECT_EQ (t.transportMode, 2);
    EXPECT_DOUBLE_EQ (t.hostBeat, -1.0);
    // The internal clock pauses while a host position is there.
    EXPECT_DOUBLE_EQ (t.internalBeat, internal);
    rig.p().setPlayHead (nullptr);
}

TEST (TransportPosition, TheInternalClockAdvancesByTheSamplesRenderedEvenWhenAHostSplitsItsBlocks)
{
    CallbackRig rig (48000.0, 512);
    rig.set ("synth-tempo-on", 1.0f);
    setRaw (rig.p(), "synth-tempo", 100.0f / 280.0f); // 120 BPM
    auto& t = rig.p().transport;

    double expected = 0.0;
    // Lengths up to the prepared 512 are mixed so that a clock stepping by the prepared size would
    // show. The third block must start at 612 / 48000 * 2 = 0.0255 beats, not at the 0.0427 that
    // two full blocks would give.
    for (int n : { 512, 100, 100, 37, 1, 512, 275 })
    {
        rig.render ({}, n);
        EXPECT_EQ (t.transportMode, 0);
        EXPECT_NEAR (t.blockStartBeat, expected, 1e-9) << n;
        // Uses the tempo the processor worked out, since 100/280 as a float need not give exactly
        // 120.
        expected += n / 48000.0 * t.tempo / 60.0;
        EXPECT_NEAR (t.blockEndBeat, expected, 1e-9);
        EXPECT_NEAR (t.internalBeat, expected, 1e-9);
    }
}

TEST (TransportPosition, ABlockLongerThanThePreparedOneMovesTheHostPositionOnSliceBySlice)
{
    // A host-synced LFO on the pitch hears every jump of the position: four
    // prepared-size blocks and one block four times as long must sound the same.
    const auto render = [] (int blocks, int length)
    {
        // Prepared for 64 samples in both runs, so a block of 256 has to be rendered as four
        // slices. Were the host position not moved on between them, the LFO would hear the start
        // of the block four times over.
        CallbackRig rig (48000.0, 64);
        rig.setChoice ("lfo1-trigger", 4, 5); // Host
        rig.set ("lfo1-sync", 1.0f);
        rig.set ("lfo1-rate", 0.8f); // a short division
        rig.route ("lfo1", "osc1-pitch", 0.5f);
        ScriptedPlayHead head;
        head.bpm = 120.0;
        head.playing = true;
        rig.p().setPlayHead (&head);

        std::vector<float> out;
        double beat = 8.0;
        // Gives both runs the same total: 24 blocks of 64 or 6 blocks of 256, 1536 samples each.
        for (int b = 0; b < 6 * blocks; ++b)
        {
            // The position is set before each render and moved on by the block's full length
            // afterwards, as a playing host would do; the note starts in the first block only.
            head.ppq = beat;
            const auto& buffer = rig.render (b == 0 ? std::vector { brevalon::test::noteOn (0, 60) }
                                                    : std::vector<brevalon::test::ScriptEvent> {},
                                             length);
            for (int i = 0; i < length; ++i)
                out.push_back (buffer.getSample (0, i));
            beat += length / 48000.0 * 2.0;
        }
        EXPECT_NEAR (rig.p().transport.blockEndBeat, beat, 1e-9) << "the last slice ends where the block does";
        rig.p().setPlayHead (nullptr);
        return out;
    };
    const auto plain = render (4, 64);
    const auto sliced = render (1, 256);
    ASSERT_EQ (plain.size(), sliced.size());
    float worst = 0.0f;
    for (size_t i = 0; i < plain.size(); ++i)
        worst = std::max (worst, std::abs (plain[i] - sliced[i]));
    EXPECT_LT (worst, 1.0e-6f);
    // Two silent runs would match perfectly, so the note must be heard for the comparison to mean
    // anything.
    EXPECT_GT (*std::max_element (plain.begin(), plain.end()), 0.01f);
}

TEST (TransportPosition, TheStandaloneProgramIgnoresAPlayHeadsPosition)
{
    // The flag is on only while the rig is built and off again before the first render. Mode 0
    // below therefore depends on the processor having taken it at construction.
    settingsfile::setStandalone (true);
    CallbackRig rig (48000.0, 480);
    settingsfile::setStandalone (false);

    ScriptedPlayHead head;
    head.bpm = 150.0;
    head.playing = true;
    head.ppq = 32.0;
    rig.p().setPlayHead (&head);
    rig.render();
    // The second block is the telling one: it starts at 0.01 s * 2.5 beats per second = 0.025,
    // where following the head would put it at 32.
    rig.render();
    const auto& t = rig.p().transport;
    EXPECT_EQ (t.transportMode, 0);
    EXPECT_NEAR (t.blockStartBeat, 480.0 / 48000.0 * 2.5, 1e-12); // the internal clock at the host's tempo
    EXPECT_DOUBLE_EQ (t.tempo, 150.0);
    rig.p().setPlayHead (nullptr);
}

//==============================================================================
TEST (VoiceSetUp, TheVoiceCountMonoAndPriorityReachTheSynthesiser)
{
    CallbackRig rig;
    auto& s = rig.p().synth;

    // The floats are raw control values; the other members are what the synthesiser must show
    // after one block with them. The rows run on one rig, so each must override what the row
    // before it left behind.
    struct Case
    {
        float count, mono, legato, priority;
        int cap, notePriority;
        bool monoMode, legatoMode;
    };
    const Case cases[] = {
        { 1.0f, 0.0f, 1.0f, 0.0f, 128, 0, false, false }, // "MAX" is 128 of 512 voices; legato needs mono
        { 0.0f, 0.0f, 0.0f, 0.5f, 4, 1, false, false },
        { 0.5f, 0.0f, 0.0f, 0.99f, 32, 2, false, false },
        { 1.0f, 1.0f, 0.0f, 1.0f, 1, 2, true, false }, // mono caps at 1; priority 1.0 is "High", never 3
        { 0.2f, 1.0f, 1.0f, 0.4f, 1, 1, true, true },
    };
    for (const auto& c : cases)
    {
        setRaw (rig.p(), "voice-count", c.count);
        setRaw (rig.p(), "voice-mono", c.mono);
        setRaw (rig.p(), "voice-legato", c.legato);
        setRaw (rig.p(), "voice-priority", c.priority);
        rig.render();
        EXPECT_EQ (s.voiceLimit, c.cap);
        EXPECT_EQ (s.notePriority, c.notePriority);
        EXPECT_EQ (s.monoMode, c.monoMode);
        EXPECT_EQ (s.legatoMode, c.legatoMode);
        EXPECT_TRUE (s.isNoteStealingEnabled());
    }
}

TEST (VoiceSetUp, SwitchingMonoReleasesTheHeldVoicesOnceAndLostKeysAreReleased)
{
    CallbackRig rig;
    auto& p = rig.p();
    rig.render ({ brevalon::test::noteOn (0, 60), brevalon::test::noteOn (0, 64) });

    // Counts only voices that sound with their key down. A released voice may stay active while it
    // fades, so counting active voices would not show the release.
    const auto heldVoices = [&p]
    {
        int n = 0;
        for (int i = 0; i < p.synth.getNumVoices(); ++i)
            if (auto* v = p.synth.getVoice (i); v->isVoiceActive() && v->isKeyDown())
                ++n;
        return n;
    };
    ASSERT_EQ (heldVoices(), 2);

    rig.set ("voice-mono", 1.0f);
    rig.render();
    EXPECT_EQ (heldVoices(), 0);
    EXPECT_EQ (p.synth.monoNote, -1);
    EXPECT_EQ (p.synth.heldNoteCount, 0);

    // A voice whose key the synthesiser no longer marks as held is released.
    rig.render ({ brevalon::test::noteOn (0, 67) });
    ASSERT_EQ (heldVoices(), 1);
    // Clears the mark without a note-off, so the release has to come from the next block comparing
    // the voice with keyDown.
    p.synth.keyDown[67] = false;
    rig.render();
    EXPECT_EQ (heldVoices(), 0);
}

TEST (VoiceSetUp, APatternWithoutNotesNeverMakesTheSequencerActive)
{
    CallbackRig rig;
    rig.set ("seq-notes", 1.0f);
    rig.render();
    EXPECT_FALSE (rig.p().isSequencerActive());

    SequencerPattern pattern;
    pattern.notes.push_back ({ 0, 1260, 60, 0.8f });
    rig.p().setSequencerPattern (pattern, false);
    rig.render();
    EXPECT_TRUE (rig.p().isSequencerActive());
    rig.set ("seq-notes", 0.0f);
    // No render comes between the switch and the question: the answer follows the parameter at
    // once.
    EXPECT_FALSE (rig.p().isSequencerActive());

    // Following the host: "seq-follow" decides.
    rig.set ("seq-notes", 1.0f);
    // Choice 1 of 2 makes the pattern follow the host. With the notes on and the pattern filled,
    // "seq-follow" alone then turns the sequencer off and on.
    rig.setChoice ("seq-trigger", 1, 2);
    EXPECT_TRUE (rig.p().sequencerFollowsHost());
    rig.set ("seq-follow", 0.0f);
    EXPECT_FALSE (rig.p().isSequencerActive());
    rig.set ("seq-follow", 1.0f);
    EXPECT_TRUE (rig.p().isSequencerActive());
}

TEST (VoiceSetUp, TheNoteRateStepFollowsTheRateAndTheTempo)
{
    CallbackRig rig (48000.0, 256);
    rig.set ("synth-tempo-on", 1.0f);
    setRaw (rig.p(), "synth-tempo", 100.0f / 280.0f); // 120 BPM
    // One block has to run first, because noteRateStep works with the transport's tempo and that
    // is brought up to date by rendering.
    rig.render();
    // At 120 BPM and 48 kHz a beat is 24000 samples, so the steps are one beat, a quarter and an
    // eighth of a beat. A value of -1 is clamped to the slowest. The check scales by the actual
    // tempo, as it may differ slightly from 120.
    const std::pair<float, double> cases[] = { { 0.0f, 24000.0 }, { 0.5f, 6000.0 }, { 1.0f, 3000.0 }, { -1.0f, 24000.0 } };
    for (const auto& [value, samples] : cases)
    {
        setRaw (rig.p(), "note-rate", value);
        const auto step = rig.p().noteRateStep();
        EXPECT_NEAR (step.samplesPerStep, samples * 120.0 / rig.p().transport.tempo, 1e-6) << value;
    }
    setRaw (rig.p(), "note-rate", 1.0f);
    EXPECT_EQ (rig.p().noteRateStep().index, 5);
}

//==============================================================================
TEST (TimingHelpers, RatesTimesAndDivisionsStayInsideTheirTables)
{
    // The free rate is 0.01 * 6000^value Hz, which gives 60 at the top and about 0.775 in the
    // middle. Zero is a case of its own: the formula would give 0.01 Hz, but the rate must be
    // exactly 0.
    EXPECT_EQ (timing::lfoRateHz (0.0f, false, 120.0), 0.0);
    EXPECT_NEAR (timing::lfoRateHz (1.0f, false, 120.0), 60.0, 1e-9);
    EXPECT_NEAR (timing::lfoRateHz (0.5f, false, 120.0), 0.01 * std::sqrt (6000.0), 1e-9);
    // Synced 1.0 is row 23 ("1/64", 1/16 beat): 32 Hz at 120 BPM; 0 is "8 bar".
    EXPECT_NEAR (timing::lfoRateHz (1.0f, true, 120.0), 32.0, 1e-9);
    EXPECT_NEAR (timing::lfoRateHz (0.0f, true, 120.0), 1.0 / 16.0, 1e-12);

    EXPECT_NEAR (timing::lfoTimeSeconds (0.0f, false, 120.0), 0.001, 1e-12);
    EXPECT_NEAR (timing::lfoTimeSeconds (1.0f, false, 120.0), 32.0, 1e-5);
    EXPECT_NEAR (timing::lfoTimeSeconds (1.0f, true, 120.0), 64.0, 1e-12); // "32 BAR" at 120 BPM
    EXPECT_NEAR (timing::lfoDelaySeconds (1.0f), 4.0f, 1e-5f);
    EXPECT_NEAR (timing::lfoDelaySeconds (0.0f), 0.001f, 1e-9f);

    // Rows run from 0 to 23, and an index outside them takes the nearest end: 40 reads the name of
    // row 23, and -1 reads the 32 beats of row 0.
    EXPECT_EQ (timing::divisionIndex (1.0f), 23);
    EXPECT_EQ (timing::divisionIndex (-0.2f), 0);
    EXPECT_STREQ (timing::divisionName (40), "1/64");
    EXPECT_EQ (timing::divisionBeats (-1), 32.0);
    EXPECT_EQ (timing::divisionBeats (11), 1.0);

    // Keeps the fraction only, so the result lies in 0 up to but not including 1: exactly 1.0
    // wraps to 0, and 3.5 loses all three whole turns at once.
    EXPECT_FLOAT_EQ (timing::wrapPhase (0.25f), 0.25f);
    EXPECT_FLOAT_EQ (timing::wrapPhase (1.25f), 0.25f);
    EXPECT_FLOAT_EQ (timing::wrapPhase (3.5f), 0.5f);
    EXPECT_FLOAT_EQ (timing::wrapPhase (1.0f), 0.0f);

    // The form is 1 - exp(-dt / tau). One sample at 48 kHz giving 1/24 means tau is 24 samples, or
    // 0.5 ms, at control 0, so a zero control still smooths a little instead of dividing by zero.
    EXPECT_FLOAT_EQ (timing::smoothingCoefficient (0.0f, 1.0 / 48000.0), (float) (1.0 - std::exp (-1.0 / 24.0)));
    EXPECT_GT (timing::smoothingCoefficient (1.0f, 1.0), 0.98f);
}
} // namespace
