/*
 * Checks the pattern sequencer and the modulation lanes to the exact sample, using a tempo and
 * sample rate at which ticks convert cleanly. SequencerRig splits a stretch of time into blocks,
 * works out for each one which keys are held, runs the sequencer and then the lanes, and returns
 * the events at absolute samples. The lanes come second because they read the restart flag and
 * host beat that the sequencer leaves behind. Position and sounding notes persist between play()
 * calls, so tests change parameters or keys in between. Separate tests cover the swing and
 * activity functions and the handover of a new pattern.
 */
#include "NoteTestSupport.h"

#include "engine/processor/notes/PatternPlayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace brevalon;
using namespace brevalon::notes;
using namespace brevalon::notes::test;

// At 60 BPM and 8192 Hz one beat (5040 ticks) is 8192 samples and every tick
// position is exact in binary: a sixteenth is 2048 samples, 630 ticks 1024.
constexpr double sampleRate = 8192.0;
constexpr double tempo = 60.0;
constexpr int beat = 8192;

// One bar of 4/4 is 20160 ticks; seq-length x gives round(8 bars x x) ticks.
float lengthValueFor (int ticks)
{
    // 161280 is eight bars of 20160 ticks. One beat of 5040 ticks gives 1/32, which a float holds
    // exactly.
    return (float) ticks / 161280.0f;
}

// A sequencer with its lanes, a pattern, and a key pressed and released at
// chosen absolute samples, played in blocks of any size.
struct SequencerRig
{
    SequencerRig()
    {
        // The default is a pattern of one beat, or 8192 samples, at normal speed with full gate.
        // The trigger is left unbound, which means key mode, so nothing plays until a test sets
        // keyDown.
        params.set ("seq-length", lengthValueFor (5040))
            .choose ("seq-signature", 1, 5) // 4/4
            .set ("seq-rate", 0.5f)
            .set ("seq-gate", 1.0f);
    }

    SequencerRig& note (int start, int length, int pitch, float level = 1.0f)
    {
        // Notes are stored in the order of the calls and start and length are in ticks; a test has
        // to add them in the order it wants the sequencer to see.
        pattern->notes[(size_t) pattern->noteCount++] = { start, length, pitch, level };
        return *this;
    }

    SequencerRig& host (bool followHost = true)
    {
        params.choose ("seq-trigger", followHost ? 1 : 0, 2);
        return *this;
    }

    // Plays total samples in blocks; the key (keyNotes) is down from keyDown
    // (inclusive) to keyUp (exclusive), absolute samples.
    std::vector<Event> play (int total, int blockSize)
    {
        std::vector<Event> events;
        for (int start = 0; start < total; start += blockSize)
        {
            // The last block is shortened to fit: 14000 samples in blocks of 4096 end with one of
            // 1712.
            const int n = std::min (blockSize, total - start);
            // Counting from the first play() call lets keyDown and keyUp refer to one time line
            // across several calls.
            const int now = played + start;

            std::vector<HeldNote> held;
            int firstNoteSample = -1;
            // The key counts as down for a whole block if it is pressed before the block's end and
            // not released by its start. A release at 1000 in blocks of 1024 therefore shows only
            // from sample 1024.
            const bool down = keyDown >= 0 && keyDown < now + n && (keyUp < 0 || now < keyUp);
            if (down)
            {
                for (int p : keyNotes)
                    held.push_back ({ p, 0.8f });
                // Only the block that contains the press reports its offset: a key at 100 in
                // blocks of 64 gives 36 in the second block. Later blocks pass -1, which means
                // held but not newly pressed.
                if (keyDown >= now)
                {
                    firstNoteSample = keyDown - now;
                    keyTriggered = true;
                }
            }

            auto block = blockOf (n, sampleRate, tempo);
            block.transportMode = transportMode;
            block.hostBeat = hostBeat;
            // The block has already taken the position of its own start, so this prepares the next
            // one. A negative beat means the host gives no position and stays as it is.
            if (hostBeat >= 0.0)
                hostBeat += (double) n / beat;

            auto buffer = reservedBuffer();
            sequencer.run (buffer, params, block, *pattern, held, firstNoteSample);
            // keyTriggered goes in by reference, and the lanes clear it once they have used it.
            lanes.run (params, block, *pattern, sequencer, keyTriggered);
            appendEvents (events, buffer, now);
        }
        played += total;
        return events;
    }

    Parameters params;
    PatternSequencer sequencer;
    LanePlayer lanes;
    std::unique_ptr<PatternSnapshot> pattern = std::make_unique<PatternSnapshot>();
    std::vector<int> keyNotes { 48 };
    int keyDown = -1;
    int keyUp = -1;
    bool keyTriggered = false;
    int transportMode = 0;
    double hostBeat = -1.0;
    int played = 0;
};

//==============================================================================
TEST (SequencerSwing, MovesOnlyOddSixteenthsAndCapsAtTheLength)
{
    struct Case
    {
        int start;
        double swing;
        double length;
        double expected;
    };
    // Full swing delays an odd sixteenth by 0.36 of its 1260 ticks, which is 453.6, and half swing
    // by 226.8. The cap also applies without swing: a start of 1260 in a pattern of 1000 ticks
    // becomes 999.
    const std::vector<Case> cases {
        { 1260, 1.0, 20160, 1260 + 453.6 }, // second sixteenth
        { 1300, 1.0, 20160, 1300 },         // not on the grid
        { 2520, 1.0, 20160, 2520 },         // even sixteenth
        { 3780, 0.5, 20160, 3780 + 226.8 }, // fourth sixteenth, half swing
        { 0, 1.0, 20160, 0 },
        { 1260, 1.0, 1500, 1499 },          // capped at length - 1
        { 1260, 0.0, 1000, 999 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (swungStart (c.start, c.swing, c.length), c.expected, 1e-9) << "start " << c.start;
}

TEST (SequencerActivity, NeedsNotesAndHonoursNotesAndFollow)
{
    struct Case
    {
        int noteCount;
        float notes;   // < 0: unbound
        int trigger;   // < 0: unbound
        float follow;  // < 0: unbound
        bool active;
        bool followsHost;
    };
    // In host mode the activity result is true only with follow switched on, although the
    // sequencer itself plays either way. An unbound notes switch counts as on and an unbound
    // trigger as key mode.
    const std::vector<Case> cases {
        { 0, -1, -1, -1, false, false }, { 1, -1, -1, -1, true, false },  { 1, 0.0f, 0, -1, false, false },
        { 1, 1.0f, 0, 0.0f, true, false }, { 1, 1.0f, 1, -1, false, true }, { 1, 1.0f, 1, 0.0f, false, true },
        { 1, 1.0f, 1, 1.0f, true, true },
    };

    for (const auto& c : cases)
    {
        Parameters params;
        // Negative entries are skipped, so the ID stays null and the function under test has to
        // use its own default.
        if (c.notes >= 0)
            params.set ("seq-notes", c.notes);
        if (c.trigger >= 0)
            params.choose ("seq-trigger", c.trigger, 2);
        if (c.follow >= 0)
            params.set ("seq-follow", c.follow);

        auto pattern = std::make_unique<PatternSnapshot>();
        pattern->noteCount = c.noteCount;
        EXPECT_EQ (isSequencerActive (params, *pattern), c.active) << "case " << (&c - cases.data());
        EXPECT_EQ (sequencerFollowsHost (params), c.followsHost);
    }
}

//==============================================================================
TEST (Sequencer, KeyModeStartsAtTheKeysSampleWhateverTheBlockSize)
{
    // The key at 100 shifts the whole pattern: 630 ticks last 1024 samples, so the first note ends
    // at 1124, and the note at 2520 ticks starts 4096 samples later at 4196. The second pass
    // begins at 100 + 8192. Level 0.5 gives velocity 64, and the held key's own 0.8 plays no part.
    const std::vector<Event> expected {
        on (100, 48, 127),  off (1124, 48), on (4196, 50, 64),  off (5220, 50),
        on (8292, 48, 127), off (9316, 48), on (12388, 50, 64), off (13412, 50),
    };

    // The sizes put a block edge at each sample, at regular places, at places that do not line up
    // with the notes, and so far apart that one block holds several events.
    for (int blockSize : { 1, 64, 333, 4096 })
    {
        SequencerRig rig;
        rig.note (0, 630, 48).note (2520, 630, 50, 0.5f);
        rig.keyDown = 100;
        EXPECT_EQ (rig.play (14000, blockSize), expected) << "block size " << blockSize;
    }
}

TEST (Sequencer, ReleasingTheKeysStopsPatternNotesAtTheNextBlock)
{
    SequencerRig rig;
    rig.note (0, 5040, 48);
    rig.keyDown = 0;
    rig.keyUp = 1000;
    // The note would last 8192 samples, so the note-off at 1024 comes from the released key.
    EXPECT_EQ (rig.play (4096, 1024), (std::vector<Event> { on (0, 48, 127), off (1024, 48) }));
    EXPECT_EQ (rig.sequencer.sequencerPlayhead.load(), -1.0);
    EXPECT_FALSE (rig.sequencer.isSounding());
}

TEST (Sequencer, SwingDelaysOddSixteenthsAndStaysInsideThePattern)
{
    SequencerRig swung;
    swung.params.set ("seq-swing", 1.0f);
    swung.note (1260, 630, 50);
    swung.keyDown = 0;
    // 1713.6 ticks: the first sample past it is 2786 samples in.
    EXPECT_EQ (noteOnPitches (swung.play (2785, 512)), std::vector<int> {});
    // 1713.6 ticks are 2785.28 samples, and the event lands on the whole sample 2785. The call
    // above stops just before it, so this one-sample block has to contain the note-on.
    EXPECT_EQ (swung.play (1, 1), (std::vector<Event> { on (2785, 50, 127) }));

    // A 1500-tick pattern: the swung start (1713.6) is capped at 1499 ticks.
    SequencerRig capped;
    capped.params.set ("seq-length", lengthValueFor (1500)).set ("seq-swing", 1.0f);
    capped.note (1260, 100, 50);
    capped.keyDown = 0;
    const auto events = capped.play (2500, 256);
    ASSERT_FALSE (events.empty());
    // 1499 ticks are 2436.47 samples, hence 2436. The pattern wraps soon after, at about 2438, so
    // other events may follow and only the first is compared.
    EXPECT_EQ (events.front(), on (2436, 50, 127));
}

TEST (Sequencer, NotesAtOrAfterThePatternLengthNeverPlay)
{
    SequencerRig rig;
    rig.note (0, 630, 48).note (5040, 630, 60).note (6000, 630, 62);
    rig.keyDown = 0;
    // Three beats are three passes, each with one 48. The note at 5040 starts exactly at the
    // pattern's end, which no longer belongs to it.
    EXPECT_EQ (noteOnPitches (rig.play (3 * beat, 1000)), (std::vector<int> { 48, 48, 48 }));
}

TEST (Sequencer, LegatoMergesEqualPitchesAndOverlapsOthersByOneSample)
{
    SequencerRig same;
    same.params.set ("seq-legato", 1.0f);
    same.note (0, 2520, 48).note (2520, 2520, 48);
    same.keyDown = 0;
    // The merge also holds across the wrap at 8192, so two full passes give a single note-on and
    // no note-off.
    EXPECT_EQ (same.play (2 * beat, 500), (std::vector<Event> { on (0, 48, 127) }));

    SequencerRig different;
    different.params.set ("seq-legato", 1.0f);
    different.note (0, 2520, 48).note (2520, 2520, 50);
    different.keyDown = 0;
    const std::vector<Event> expected {
        on (0, 48, 127), on (4096, 50, 127), off (4097, 48), on (8192, 48, 127), off (8193, 50),
    };
    // The new pitch starts at 4096 and the old one ends one sample later, so there is no gap
    // between them. Eight samples past the wrap are enough to see the same overlap from the last
    // note to the first.
    EXPECT_EQ (different.play (8200, 500), expected);
}

TEST (Sequencer, GateShortensNotesAndAnEqualPitchIsRestruck)
{
    SequencerRig rig;
    rig.params.set ("seq-gate", 0.75f);
    rig.note (0, 5040, 48).note (2520, 630, 48);
    rig.keyDown = 0;
    // The first note would last 6144 samples; the second ends and restrikes it.
    const std::vector<Event> expected { on (0, 48, 127), off (4096, 48), on (4096, 48, 127), off (4864, 48) };
    // The note-off at 4096 has to come before the note-on at the same sample, or it would end the
    // new note. The second note lasts 630 x 0.75 = 472.5 ticks, or 768 samples, and ends at 4864.
    EXPECT_EQ (rig.play (5000, 512), expected);
}

TEST (Sequencer, FollowTransposesByTheLastHeldKey)
{
    struct Case
    {
        float follow; // < 0: unbound
        std::vector<int> keys;
        int expectedPitch;
    };
    // The shift is the key minus 48, so key 60 raises the pattern's 48 to 60 and key 36 lowers it
    // to 36. With follow off or unbound, key 60 leaves the note at 48.
    const std::vector<Case> cases { { 1.0f, { 55, 60 }, 60 }, { 1.0f, { 36 }, 36 }, { 0.0f, { 60 }, 48 },
                                    { -1.0f, { 60 }, 48 } };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        if (c.follow >= 0)
            rig.params.set ("seq-follow", c.follow);
        rig.note (0, 630, 48);
        rig.keyNotes = c.keys;
        rig.keyDown = 0;
        EXPECT_EQ (noteOnPitches (rig.play (100, 100)), std::vector<int> { c.expectedPitch });
    }

    // With nothing held the last transposition stays.
    SequencerRig host;
    host.host().params.set ("seq-follow", 1.0f);
    host.note (0, 630, 48);
    host.hostBeat = 0.0;
    host.transportMode = 1;
    host.keyNotes = { 60 };
    host.keyDown = 0;
    // The key is gone from the second block on, while the host keeps the sequencer running. The
    // transposition of 60 - 48 = 12 has to survive that block.
    host.keyUp = 512;
    host.play (1024, 512);
    EXPECT_EQ (host.sequencer.sequencerTranspose, 12);
}

TEST (Sequencer, NotesSwitchOffEndsSoundingNotesButThePositionMoves)
{
    SequencerRig rig;
    rig.note (0, 5040, 48).note (2520, 630, 50);
    rig.keyDown = 0;
    rig.play (1024, 1024);
    rig.params.set ("seq-notes", 0.0f);
    // The sounding note ends at the first sample after the switch, and the note due at 4096 stays
    // silent. The position runs on through the wrap to 9216 samples, which is 630 ticks into the
    // second pass.
    EXPECT_EQ (rig.play (8192, 1024), (std::vector<Event> { off (1024, 48) }));
    EXPECT_GT (rig.sequencer.sequencerPlayhead.load(), 0.0);
}

TEST (Sequencer, HostModeRelocatesOnlyOnJumpsOverAFiftiethOfABeat)
{
    struct Case
    {
        double jump; // beats added to the host position before the second block
        bool relocates;
    };
    // The cases lie on both sides of the limit in each direction: 0.04 of a beat is tolerated and
    // 0.06 relocates.
    const std::vector<Case> cases { { 0.0, false }, { 0.04, false }, { -0.04, false }, { 0.06, true },
                                    { -0.06, true }, { 2.0, true } };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        rig.host().note (0, 630, 48);
        rig.transportMode = 1;
        rig.hostBeat = 1.0;

        rig.play (1024, 1024); // a first block always takes the host position
        EXPECT_TRUE (rig.sequencer.lanesRestart);
        EXPECT_DOUBLE_EQ (rig.sequencer.sequencerPlayhead.load(), 630.0);

        // play() has already moved the host to 1.125 beats, exactly where the sequencer expects
        // it, so the jump is the whole difference.
        rig.hostBeat += c.jump;
        const double beatAtBlock = rig.hostBeat;
        rig.play (1024, 1024);

        EXPECT_EQ (rig.sequencer.lanesRestart, c.relocates) << "jump " << c.jump;
        // A jump of 0.06 puts the host at 1.185 beats, or 5972.4 ticks. That wraps to 932.4, and
        // the block adds 630. A tolerated jump is ignored, so the sequencer goes from 630 to 1260
        // by its own count.
        const double expected = c.relocates ? std::fmod (beatAtBlock * 5040.0, 5040.0) + 630.0 : 1260.0;
        EXPECT_NEAR (rig.sequencer.sequencerPlayhead.load(), expected, 1e-6) << "jump " << c.jump;
        EXPECT_EQ (rig.sequencer.lanesHostBeat, c.relocates ? beatAtBlock : -1.0);
    }
}

TEST (Sequencer, SteadyHostNeverRelocatesAndAStoppedHostStops)
{
    SequencerRig rig;
    rig.host().note (0, 5040, 48);
    rig.transportMode = 1;
    rig.hostBeat = 0.0;

    // The first block takes the host's position and so reports a restart; it has to run before the
    // loop that expects none.
    rig.play (333, 333);
    for (int block = 0; block < 50; ++block)
    {
        rig.play (333, 333);
        ASSERT_FALSE (rig.sequencer.lanesRestart) << "block " << block;
    }

    rig.transportMode = 2;
    rig.hostBeat = -1.0;
    // The first block and the 50 in the loop make 51 blocks of 333 samples, so the stop falls at
    // sample 16983, inside the third pass of the note.
    EXPECT_EQ (rig.play (64, 64), (std::vector<Event> { off (51 * 333, 48) }));
    EXPECT_EQ (rig.sequencer.sequencerPlayhead.load(), -1.0);
    EXPECT_EQ (rig.sequencer.expectedHostBeat, -1.0);
}

TEST (Sequencer, ControllerResetForgetsNotesWithoutNoteOffs)
{
    SequencerRig rig;
    rig.note (0, 5040, 48);
    rig.keyDown = 0;
    rig.play (100, 100);
    ASSERT_TRUE (rig.sequencer.isSounding());
    rig.sequencer.forgetSounding();
    // The next block starts at 100 and finds the key released, which stops the sequencer. Normally
    // that would write a note-off for 48, but the note has been forgotten, so the buffer stays
    // empty.
    rig.keyUp = 100;
    EXPECT_TRUE (rig.play (100, 100).empty());
}

//==============================================================================
TEST (PatternHandoverPlayback, HeldFlagKeepsTheOldPatternForOneBlock)
{
    StateRevisions revisions;
    StateHooks hooks;
    PatternHandover handover (revisions, hooks);

    const auto patternWith = [] (int pitch)
    {
        SequencerPattern pattern;
        pattern.notes.push_back ({ 0, 630, pitch, 1.0f });
        return pattern;
    };

    Parameters params;
    params.set ("seq-length", lengthValueFor (5040)).choose ("seq-signature", 1, 5).set ("seq-rate", 0.5f);
    PatternSequencer sequencer;
    const std::vector<HeldNote> held { { 60, 1.0f } };
    // Offset 0 starts the sequencer in the first block. playBlock then sets it to -1, so later
    // blocks continue the pattern instead of restarting it.
    int firstNote = 0;

    // Each block is one pass of the pattern: its note plays at offset 0.
    const auto playBlock = [&]
    {
        auto buffer = reservedBuffer();
        sequencer.run (buffer, params, blockOf (beat, sampleRate, tempo), handover.audioSnapshot(), held, firstNote);
        firstNote = -1;
        return noteOnPitches (eventsOf (buffer));
    };

    handover.setSequencerPattern (patternWith (48), false);
    EXPECT_TRUE (handover.takePatternSnapshot());
    EXPECT_EQ (playBlock(), std::vector<int> { 48 });

    handover.setSequencerPattern (patternWith (60), false);
    handover.patternLock.store (1); // the editor is writing
    // While the flag is held the snapshot is not replaced and the old pattern plays on. The new
    // one is not lost: the next call after the flag is cleared picks it up.
    EXPECT_FALSE (handover.takePatternSnapshot());
    EXPECT_EQ (playBlock(), std::vector<int> { 48 });

    handover.patternLock.store (0);
    EXPECT_TRUE (handover.takePatternSnapshot());
    EXPECT_EQ (playBlock(), std::vector<int> { 60 });
    EXPECT_FALSE (handover.takePatternSnapshot()); // nothing newer
}

//==============================================================================
// A lane rising linearly from 0 at tick 0 to 1 at tick 5040.
void addRamp (PatternSnapshot& pattern, size_t lane)
{
    pattern.lanes[lane][0] = { 0, 0.0f, 2, 0.0f };
    pattern.lanes[lane][1] = { 5040, 1.0f, 2, 0.0f };
    pattern.pointCount[lane] = 2;
}

TEST (LanePlayer, PatternLanesFollowTheSequencer)
{
    SequencerRig rig;
    rig.note (0, 630, 48);
    addRamp (*rig.pattern, 0);

    std::vector<double> playheads;
    rig.keyDown = 1024; // the second block
    for (int block = 0; block < 4; ++block)
    {
        rig.play (1024, 1024);
        playheads.push_back (rig.lanes.lanePlayheads[0].load());
    }
    // Still while the sequencer stops, from 0 at its restart, then 630 ticks a block.
    EXPECT_EQ (playheads, (std::vector<double> { 0.0, 0.0, 630.0, 1260.0 }));
    // 1260 of the ramp's 5040 ticks give 0.25, so the value belongs to the playhead read after the
    // last block.
    EXPECT_FLOAT_EQ (rig.lanes.laneValues[0], 0.25f);

    // A host relocation places the lane at the host beat.
    SequencerRig host;
    host.host().note (0, 630, 48);
    host.transportMode = 1;
    host.hostBeat = 2.0;
    host.play (1024, 1024);
    // Two beats are 10080 ticks. The sequencer wraps this at its own 5040 ticks, but the lane has
    // a separate, longer length and keeps the full position.
    EXPECT_DOUBLE_EQ (host.lanes.lanePlayheads[0].load(), 10080.0);
}

TEST (LanePlayer, KeyAndFreeLanesMoveOnTheirOwn)
{
    SequencerRig rig;
    rig.params.choose ("lane1-trigger", 1, 3).choose ("lane2-trigger", 2, 3);
    rig.keyDown = 2048;

    std::vector<std::pair<double, double>> playheads;
    for (int block = 0; block < 4; ++block)
    {
        rig.play (1024, 1024);
        playheads.emplace_back (rig.lanes.lanePlayheads[0].load(), rig.lanes.lanePlayheads[1].load());
    }
    // The key falls in the third block and sends only the first lane back to 0. Before that the
    // key lane moves just like the free one, without waiting for a key.
    const std::vector<std::pair<double, double>> expected { { 630, 630 }, { 1260, 1260 }, { 0, 1890 }, { 630, 2520 } };
    EXPECT_EQ (playheads, expected);
    // If the flag stayed set, the key lane would return to 0 in each following block.
    EXPECT_FALSE (rig.keyTriggered);
}

TEST (LanePlayer, LengthRangesFromAThirtySecondToEightBars)
{
    struct Case
    {
        float length;
        int signature;
        double expected;
    };
    // Choice 3 has bars of 35280 ticks, seven quarter notes, so its eight bars are 282240 ticks.
    // The 30 blocks cover 302400 ticks, enough for a lane without looping to reach its end and
    // stop there in each case.
    const std::vector<Case> cases { { 0.0f, 1, 630.0 }, { 1.0f, 3, 8.0 * 35280.0 }, { 1.0f, 1, 8.0 * 20160.0 } };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        rig.params.choose ("lane1-trigger", 2, 3)
            .set ("lane1-loop", 0.0f)
            .set ("lane1-rate", 1.0f) // 4x: 10080 ticks a 4096-sample block
            .set ("lane1-length", c.length)
            .choose ("seq-signature", c.signature, 5);
        for (int block = 0; block < 30; ++block)
            rig.play (4096, 4096);
        EXPECT_DOUBLE_EQ (rig.lanes.lanePlayheads[0].load(), c.expected) << "length " << c.length;
    }

    // Looping at 630 ticks: 315 ticks a block wrap every second block.
    SequencerRig looping;
    looping.params.choose ("lane1-trigger", 2, 3).set ("lane1-length", 0.0f);
    std::vector<double> playheads;
    for (int block = 0; block < 4; ++block)
    {
        looping.play (512, 512);
        playheads.push_back (looping.lanes.lanePlayheads[0].load());
    }
    // 512 samples are 315 ticks. The second block reaches 630, the full length, and that position
    // already counts as 0 of the next pass.
    EXPECT_EQ (playheads, (std::vector<double> { 315, 0, 315, 0 }));
}

TEST (LanePlayer, NonLoopingLaneHoldsItsLastValue)
{
    SequencerRig rig;
    rig.params.choose ("lane1-trigger", 2, 3).set ("lane1-loop", 0.0f).set ("lane1-length", 0.0f);
    rig.pattern->lanes[0][0] = { 0, 0.0f, 2, 0.0f };
    rig.pattern->lanes[0][1] = { 1260, 1.0f, 2, 0.0f };
    rig.pattern->pointCount[0] = 2;

    for (int block = 0; block < 5; ++block)
    {
        rig.play (1024, 1024);
        // The lane ends at 630 ticks, halfway up a ramp that reaches 1 at 1260. The first block
        // gets exactly there, so the value is 0.5 from the start and stays so.
        EXPECT_FLOAT_EQ (rig.lanes.laneValues[0], 0.5f) << "block " << block;
    }
}

TEST (LanePlayer, ValuesScaleByLevelAndPolarity)
{
    struct Case
    {
        float bipolar;
        float level; // < 0: unbound (1)
        float point;
        float expected;
    };
    // A bipolar lane maps the point from 0..1 to -1..1 before the level applies: point 1 at level
    // 0.8 gives 0.8, and point 0 gives -1. A unipolar lane just multiplies, 0.5 x 0.5 = 0.25.
    const std::vector<Case> cases { { 0.0f, -1.0f, 0.5f, 0.5f }, { 1.0f, -1.0f, 0.5f, 0.0f },
                                    { 0.0f, 0.5f, 0.5f, 0.25f }, { 1.0f, 0.8f, 1.0f, 0.8f },
                                    { 1.0f, 1.0f, 0.0f, -1.0f } };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        rig.params.set ("lane3-bipolar", c.bipolar);
        if (c.level >= 0)
            rig.params.set ("lane3-level", c.level);
        rig.pattern->lanes[2][0] = { 0, c.point, 1, 0.0f };
        rig.pattern->pointCount[2] = 1;
        rig.play (64, 64);
        EXPECT_FLOAT_EQ (rig.lanes.laneValues[2], c.expected) << "case " << (&c - cases.data());
    }

    // A lane without points gives 0 whatever its level.
    SequencerRig empty;
    empty.params.set ("lane4-level", 1.0f).set ("lane4-bipolar", 1.0f);
    empty.play (64, 64);
    // A bipolar lane would turn a point value of 0 into -1, so a lane without points has to skip
    // that mapping to give 0.
    EXPECT_EQ (empty.lanes.laneValues[3], 0.0f);
}

TEST (LanePlayer, RateReadsItsModulation)
{
    SequencerRig rig;
    std::vector<std::atomic<float>> modulation (200);
    // The rate destinations of the lanes follow one another, so adding 1 addresses the second
    // lane, which is index 1 in the playheads below.
    modulation[(size_t) destinations::lane1Rate + 1].store (0.25f);
    rig.params.choose ("lane2-trigger", 2, 3);

    auto block = blockOf (1024, sampleRate, tempo);
    block.globalModulation = modulation.data();
    block.globalModulationCount = (int) modulation.size();
    bool keyTriggered = false;
    auto buffer = reservedBuffer();
    // Both players are run by hand because play() builds its blocks without modulation. No key is
    // held, so only the free lane moves, and the offset of 0.25 doubles its speed.
    rig.sequencer.run (buffer, rig.params, block, *rig.pattern, {}, -1);
    rig.lanes.run (rig.params, block, *rig.pattern, rig.sequencer, keyTriggered);
    EXPECT_DOUBLE_EQ (rig.lanes.lanePlayheads[1].load(), 1260.0); // twice 630
}
} // namespace
