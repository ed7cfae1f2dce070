/*
 * Checks the arpeggiator at three levels: the note list built for a mode and octave count, single
 * calls that start a note, and whole runs over time. ArpRig drives it block after block and moves
 * each block's events to absolute samples, so tests compare complete event lists whatever the
 * block size. Parameters, held notes, generator and sample count persist between calls of play, so
 * a test can change one midway and see how the arpeggiator carries on. Unless a test sets
 * otherwise, a step lasts 100 samples and the gate is one half.
 */
#include "NoteTestSupport.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/notes/Arpeggiator.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace brevalon;
using namespace brevalon::notes;
using namespace brevalon::notes::test;

// An arpeggiator with its parameters, input notes and a seeded generator,
// played over a number of samples in blocks of a chosen size.
struct ArpRig
{
    // With these settings a note of level 0.8 plays at velocity 102 (0.8 x 127 = 101.6, rounded).
    // Half of a 100-sample step is 50 samples, so its note-off comes 51 samples after the note-on.
    ArpRig()
    {
        params.set ("arp-velocity", 1.0f)
            .set ("arp-gate", 0.5f)
            .choose ("arp-rate-mult", 3, 7) // 1x
            .choose ("arp-shift", 12, 25);  // no shift
    }

    ArpRig& mode (int m) { params.choose ("arp-mode", m, arp::modeCount); return *this; }
    // Octaves are counted from 1 but the choice from 0, so one octave is choice 0 and four octaves
    // are choice 3.
    ArpRig& octaves (int o) { params.choose ("arp-octaves", o - 1, 4); return *this; }
    ArpRig& notes (std::vector<int> pitches, float velocity = 0.8f)
    {
        input.clear();
        for (auto p : pitches)
            input.push_back ({ p, velocity });
        return *this;
    }

    // Plays the next total samples and returns their events, with sample positions counted from
    // the rig's first call. The last block is shorter when total is not a multiple of blockSize:
    // 400 samples in blocks of 64 end with one of 16.
    std::vector<Event> play (int total, int blockSize = 64, bool arpOn = true)
    {
        std::vector<Event> events;
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            // A fresh buffer for every block keeps earlier events from being collected again at a
            // later offset.
            auto buffer = reservedBuffer();
            auto block = blockOf (n);
            block.globalModulation = modulation.empty() ? nullptr : modulation.data();
            block.globalModulationCount = (int) modulation.size();
            arp.run (buffer, params, block, samplesPerStep, arpOn, input, random);
            appendEvents (events, buffer, played + start);
        }
        // Moved on only after the loop, because start already counts the blocks within this call.
        played += total;
        return events;
    }

    Parameters params;
    Arpeggiator arp;
    juce::Random random { 1234 };
    std::vector<HeldNote> input;
    // Atomics can be neither copied nor moved, so this vector cannot be resized in place; a test
    // assigns a whole new vector of the right size. While it is empty the block gets a null
    // pointer and a count of 0.
    std::vector<std::atomic<float>> modulation;
    double samplesPerStep = 100.0;
    int played = 0;
};

//==============================================================================
struct BuildCase
{
    int mode;
    int octaves;
    std::vector<int> notes;
    std::vector<int> expected;
};

TEST (ArpSequenceBuild, OrdersNotesByMode)
{
    // The up-and-down mode plays both end notes twice, while the exclusive one drops the repeats,
    // so two notes leave nothing for the way down. Diverge is converge read backwards. The mode
    // for random play still gives a sorted list here, as the choice of note is made while playing.
    // Down over two octaves reverses the complete list, giving 76, 72, 64, 60, not each octave by
    // itself.
    const std::vector<BuildCase> cases {
        { arp::up, 1, { 64, 60, 67 }, { 60, 64, 67 } },
        { arp::down, 1, { 64, 60, 67 }, { 67, 64, 60 } },
        { arp::upDown, 1, { 60, 64, 67 }, { 60, 64, 67, 67, 64, 60 } },
        { arp::upDownExclusive, 1, { 60, 64, 67 }, { 60, 64, 67, 64 } },
        { arp::upDownExclusive, 1, { 60, 64 }, { 60, 64 } },
        { arp::converge, 1, { 60, 62, 64, 65 }, { 60, 65, 62, 64 } },
        { arp::diverge, 1, { 60, 62, 64, 65 }, { 64, 62, 65, 60 } },
        { arp::converge, 1, { 60, 64, 67 }, { 60, 67, 64 } },
        { arp::thumb, 1, { 60, 64, 67 }, { 60, 64, 60, 67 } },
        { arp::pinky, 1, { 60, 64, 67 }, { 60, 67, 64, 67 } },
        { arp::thumb, 1, { 60 }, { 60 } },
        { arp::pinky, 1, { 60 }, { 60 } },
        { arp::asPlayed, 1, { 64, 60, 67 }, { 64, 60, 67 } },
        { arp::random, 1, { 64, 60 }, { 60, 64 } },
        { arp::chord, 1, { 64, 60 }, { 60, 64 } },
        // Octaves append the whole base list again for each octave.
        { arp::up, 2, { 64, 60 }, { 60, 64, 72, 76 } },
        { arp::asPlayed, 3, { 64, 60 }, { 64, 60, 76, 72, 88, 84 } },
        { arp::down, 2, { 60, 64 }, { 76, 72, 64, 60 } },
        { arp::up, 1, {}, {} },
    };

    for (const auto& c : cases)
    {
        // The leftover values show that the list is replaced and not appended to; with no notes
        // held, it must come back empty.
        std::vector<std::int32_t> out { 1, 2, 3 };
        arp::buildNoteList (c.mode, c.octaves, c.notes, out);
        EXPECT_EQ (out, c.expected) << "mode " << c.mode << ", octaves " << c.octaves;
    }
}

TEST (ArpSequenceBuild, NeverWritesMoreThanItsReserve)
{
    // The pitches 0 to 71 occur twice. Taken as they are, 200 entries over four octaves, up and
    // down, would make 1600 steps, more than the reserve.
    std::vector<std::int32_t> notes;
    for (int n = 0; n < 200; ++n)
        notes.push_back (n % 128);

    std::vector<std::int32_t> out;
    out.reserve (arp::maxSequenceLength);
    // A different address afterwards would mean that the vector had outgrown its reserve and
    // allocated new storage.
    const auto* storage = out.data();

    arp::buildNoteList (arp::upDown, 4, notes, out);
    EXPECT_EQ ((int) out.size(), arp::maxSequenceLength); // 128 notes x 4 octaves, up and down
    EXPECT_EQ (out.data(), storage);
}

//==============================================================================
TEST (Arpeggiator, PlaysExactEventsWhateverTheBlockSize)
{
    // With blocks of one sample, the note-on at 0 and its note-off at 51 are 51 blocks apart, so
    // both the step position and the remaining note length have to survive from block to block.
    // The last size, 400, puts the same eight events into one block.
    const std::vector<Event> expected {
        on (0, 60, 102),   off (51, 60),  on (100, 64, 102), off (151, 64),
        on (200, 67, 102), off (251, 67), on (300, 60, 102), off (351, 60),
    };

    for (int blockSize : { 1, 7, 64, 400 })
    {
        ArpRig rig;
        rig.notes ({ 64, 60, 67 });
        EXPECT_EQ (rig.play (400, blockSize), expected) << "block size " << blockSize;
    }
}

TEST (Arpeggiator, PlaysTheOrderedModesInOrder)
{
    // Eight steps per mode show how the list wraps. The notes are entered as 64, 60, 67, so the
    // as-played order cannot be mistaken for a sorted one. The up-and-down mode sounds 60 twice in
    // a row at the wrap, and the exclusive one does not.
    const std::vector<std::pair<int, std::vector<int>>> cases {
        { arp::up, { 60, 64, 67, 60, 64, 67, 60, 64 } },
        { arp::down, { 67, 64, 60, 67, 64, 60, 67, 64 } },
        { arp::upDown, { 60, 64, 67, 67, 64, 60, 60, 64 } },
        { arp::upDownExclusive, { 60, 64, 67, 64, 60, 64, 67, 64 } },
        { arp::converge, { 60, 67, 64, 60, 67, 64, 60, 67 } },
        { arp::diverge, { 64, 67, 60, 64, 67, 60, 64, 67 } },
        { arp::thumb, { 60, 64, 60, 67, 60, 64, 60, 67 } },
        { arp::pinky, { 60, 67, 64, 67, 60, 67, 64, 67 } },
        { arp::asPlayed, { 64, 60, 67, 64, 60, 67, 64, 60 } },
    };

    for (const auto& [mode, expected] : cases)
    {
        ArpRig rig;
        rig.mode (mode).notes ({ 64, 60, 67 });
        EXPECT_EQ (noteOnPitches (rig.play (800)), expected) << "mode " << mode;
    }
}

TEST (Arpeggiator, OctavesRepeatTheNotesHigher)
{
    ArpRig rig;
    // Two notes over two octaves make a list of four, so the fifth step, at sample 400, is back on
    // 60.
    rig.octaves (2).notes ({ 60, 64 });
    EXPECT_EQ (noteOnPitches (rig.play (500)), (std::vector<int> { 60, 64, 72, 76, 60 }));
}

TEST (Arpeggiator, RandomWithoutRepeatsNeverPlaysTheSameIndexTwice)
{
    for (int seed : { 1, 2, 3, 42 })
    {
        ArpRig rig;
        rig.random.setSeed (seed);
        rig.samplesPerStep = 10.0;
        rig.mode (arp::randomNoRepeat).notes ({ 60, 62, 64, 65 });

        // A step of 10 samples gives 400 steps in 4000 samples, about 51 of them in each full
        // block. The four pitches differ, so two equal neighbours could only come from the same
        // index played twice.
        const auto pitches = noteOnPitches (rig.play (4000, 512));
        ASSERT_EQ (pitches.size(), 400u);
        for (size_t i = 1; i < pitches.size(); ++i)
            ASSERT_NE (pitches[i], pitches[i - 1]) << "seed " << seed << ", step " << i;

        // Every note of the sequence comes up.
        EXPECT_EQ (std::set<int> (pitches.begin(), pitches.end()).size(), 4u);
    }
}

TEST (Arpeggiator, RandomModesFollowTheGeneratorSeed)
{
    for (int mode : { (int) arp::random, (int) arp::randomNoRepeat })
    {
        // Both rigs use the same seed but different block sizes. Equal events therefore also show
        // that numbers are drawn per step: a draw per block would use up the generator at
        // different rates and let the two runs part.
        ArpRig a, b;
        a.random.setSeed (77);
        b.random.setSeed (77);
        a.mode (mode).notes ({ 60, 62, 64, 65, 67 });
        b.mode (mode).notes ({ 60, 62, 64, 65, 67 });
        EXPECT_EQ (a.play (3000, 64), b.play (3000, 333)) << "mode " << mode;
    }

    // With a single note there is no other index to move to, so the rule against repeats has to
    // give way; the note sounds on every step instead of falling silent.
    ArpRig single;
    single.mode (arp::randomNoRepeat).notes ({ 60 });
    EXPECT_EQ (noteOnPitches (single.play (300)), (std::vector<int> { 60, 60, 60 }));
}

TEST (Arpeggiator, RepeatsPlayEachStepAgainAtAFractionOfItsLength)
{
    // Two plays share the 100-sample step, so each gets 50 samples. The gate then takes half of
    // that, 25, which puts the first note-off at 26 and the second at 76.
    ArpRig rig;
    rig.params.choose ("arp-repeats", 1, 4); // two
    rig.notes ({ 60, 64 });

    const std::vector<Event> expected {
        on (0, 60, 102),   off (26, 60),  on (50, 60, 102), off (76, 60),
        on (100, 64, 102), off (126, 64), on (150, 64, 102), off (176, 64),
    };
    EXPECT_EQ (rig.play (200), expected);
}

TEST (Arpeggiator, GateIsKeptBetweenTwoAndNinetyNinePointFivePercent)
{
    // Step of 1000 samples: a note of L samples ends L + 1 samples after it starts.
    const std::vector<std::pair<float, int>> cases { { 1.0f, 996 }, { 0.0f, 21 }, { 0.5f, 501 }, { 0.01f, 21 } };

    // At full gate 99.5 percent of the step is 995 samples, so the note-off is at 996. Gates 0 and
    // 0.01 both rise to 2 percent, 20 samples, and end at 21.
    for (const auto& [gate, expectedOff] : cases)
    {
        ArpRig rig;
        rig.samplesPerStep = 1000.0;
        rig.params.set ("arp-gate", gate);
        rig.notes ({ 60 });
        // The next step would start at sample 1000, just outside this run, so one note-on and one
        // note-off are all there is.
        const auto events = rig.play (1000);
        ASSERT_EQ (events.size(), 2u) << "gate " << gate;
        EXPECT_EQ (events[1], off (expectedOff, 60)) << "gate " << gate;
    }
}

TEST (Arpeggiator, GateReadsItsModulation)
{
    ArpRig rig;
    // Sized for all destinations, because the values are looked up by destination index. The
    // offset of 0.2 adds to the gate of 0.3 and gives one half, hence the note-off at 51; the
    // unmodulated gate would end the note at 31.
    rig.modulation = std::vector<std::atomic<float>> ((size_t) modulationDestinationCount);
    rig.modulation[(size_t) destinations::arpGate].store (0.2f);
    rig.params.set ("arp-gate", 0.3f);
    rig.notes ({ 60 });
    EXPECT_EQ (rig.play (100), (std::vector<Event> { on (0, 60, 102), off (51, 60) }));
}

TEST (Arpeggiator, NoteStageDestinationsNameTheirControls)
{
    // The indices and the name table are kept separately, so a shifted entry would send modulation
    // to the wrong control. Adding 3 to the first lane's rate also needs the four lane rates to
    // stay next to each other in the table.
    const std::vector<std::pair<int, const char*>> cases {
        { destinations::seqGate, "seq-gate" },         { destinations::seqLength, "seq-length" },
        { destinations::seqSwing, "seq-swing" },       { destinations::seqRate, "seq-rate" },
        { destinations::lane1Rate, "lane1-rate" },     { destinations::lane1Rate + 3, "lane4-rate" },
        { destinations::grooveAmount, "groove-amount" }, { destinations::grooveJitter, "groove-jitter" },
        { destinations::arpGate, "arp-gate" },         { destinations::arpVelocity, "arp-velocity" },
        { destinations::arpVelTarget, "arp-vel-target" }, { destinations::arpVelDecay, "arp-vel-decay" },
    };
    for (const auto& [index, name] : cases)
        EXPECT_STREQ (modulationDestinations[index], name);
}

TEST (Arpeggiator, ShiftCyclesTransposeWholePasses)
{
    struct Case
    {
        int direction;
        int cycles;
        std::vector<int> expected;
    };
    // One cycle is a full pass over the held notes, here two steps, and the transposition changes
    // only between passes. Going up and down over three cycles shifts the passes by 0, 12, 24, 12
    // and 0 semitones, so neither end is played twice in a row.
    const std::vector<Case> cases {
        { 0, 2, { 60, 64, 72, 76, 60, 64, 72, 76 } },         // Up: untransposed, an octave up, back
        { 1, 2, { 60, 64, 48, 52, 60, 64, 48, 52 } },         // Down
        { 2, 3, { 60, 64, 72, 76, 84, 88, 72, 76, 60, 64 } }, // Up/Down over three cycles
        { 0, 1, { 60, 64, 60, 64 } },                         // one cycle never shifts
    };

    for (const auto& c : cases)
    {
        ArpRig rig;
        // Choice 12 stands for no shift, so choice 24 is twelve semitones up. Cycles are counted
        // from 1 and their choices from 0, like the octaves.
        rig.params.choose ("arp-shift", 24, 25) // +12
            .choose ("arp-shift-cycles", c.cycles - 1, 8)
            .choose ("arp-shift-dir", c.direction, 4);
        rig.notes ({ 60, 64 });
        EXPECT_EQ (noteOnPitches (rig.play ((int) c.expected.size() * 100)), c.expected)
            << "direction " << c.direction << ", cycles " << c.cycles;
    }
}

TEST (Arpeggiator, ShiftedPitchAbove127PlaysAs127)
{
    ArpRig rig;
    // Two cycles alternate between the plain pass and the shifted one. The shifted note would be
    // 120 + 12 = 132, beyond the MIDI range, and is held at 127 instead of being skipped or
    // wrapped.
    rig.params.choose ("arp-shift", 24, 25).choose ("arp-shift-cycles", 1, 8);
    rig.notes ({ 120 });
    EXPECT_EQ (noteOnPitches (rig.play (400)), (std::vector<int> { 120, 127, 120, 127 }));
}

TEST (Arpeggiator, ChordModeMovesTheWholeChordByOctaves)
{
    ArpRig rig;
    // Every step sounds both notes together, so three steps give six note-ons. The second step is
    // the same chord twelve semitones higher, and the third has returned to the first octave.
    rig.mode (arp::chord).octaves (2).notes ({ 60, 64 });
    EXPECT_EQ (noteOnPitches (rig.play (300)), (std::vector<int> { 60, 64, 72, 76, 60, 64 }));
}

TEST (Arpeggiator, VelocityFollowsLevelTargetAndDecay)
{
    // Up over three notes with target 0 and full decay: u, u / 2, then 0, which
    // plays no note at all.
    ArpRig rig;
    // The level falls from 0.8 over 0.4 to 0 across the three notes. The first two become
    // velocities 102 and 51 (0.4 x 127 = 50.8), and the third step at sample 200 adds no event.
    rig.params.set ("arp-vel-target", 0.0f).set ("arp-vel-decay", 1.0f);
    rig.notes ({ 60, 64, 67 });
    const std::vector<Event> expected { on (0, 60, 102), off (51, 60), on (100, 64, 51), off (151, 64) };
    EXPECT_EQ (rig.play (300), expected);

    // A level of 0 must leave out the note-offs as well, since no note was ever started.
    ArpRig silent;
    silent.params.set ("arp-velocity", 0.0f);
    silent.notes ({ 60, 64 });
    EXPECT_TRUE (silent.play (1000).empty());
}

TEST (Arpeggiator, PlayArpNoteEndsCopiesAndClampsPitch)
{
    struct Case
    {
        int note;
        float velocity;
        std::vector<Event> expected;
    };
    // Each case first plays 60 at offset 0, then the case's note at offset 10.
    const std::vector<Case> cases {
        { 60, 0.0f, { on (0, 60, 127), off (10, 60) } }, // velocity 0: note-off only
        { 60, 0.5f, { on (0, 60, 127), off (10, 60), on (10, 60, 64) } },
        { 62, 0.0f, { on (0, 60, 127) } },
        { 128, 1.0f, { on (0, 60, 127), on (10, 127, 127) } },
        { -3, 1.0f, { on (0, 60, 127), on (10, 0, 127) } },
    };

    for (const auto& c : cases)
    {
        Arpeggiator arpeggiator;
        auto buffer = reservedBuffer();
        // The two calls only start notes. The 100-sample length given here is counted down
        // elsewhere, so no timed note-offs turn up in the expected lists, only the one that ends a
        // sounding copy of the same pitch. That one has to precede the new note-on at offset 10,
        // or it would end the new note.
        arpeggiator.playArpNote (buffer, 60, 1.0f, 0, 100.0);
        arpeggiator.playArpNote (buffer, c.note, c.velocity, 10, 100.0);
        EXPECT_EQ (eventsOf (buffer), c.expected) << "note " << c.note << ", velocity " << c.velocity;
    }
}

TEST (Arpeggiator, GrooveBendsStepLengths)
{
    struct Case
    {
        int groove;
        std::vector<int> onsets;
    };
    // In the swing case a pair of steps lasts 132 + 68 = 200 samples, so every second onset stays
    // on the straight grid. In the last case the pair is 89 + 122 = 211 samples, so the onsets at
    // 211 and 422 move later against that grid.
    const std::vector<Case> cases {
        { 0, { 0, 100, 200, 300, 400 } }, // Straight
        { 1, { 0, 132, 200, 332, 400 } }, // Swing: long even steps, short odd ones
        { 2, { 0, 89, 211, 300, 422 } },  // MPC
    };

    for (const auto& c : cases)
    {
        ArpRig rig;
        rig.params.choose ("groove-template", c.groove, 4).set ("groove-amount", 1.0f);
        rig.notes ({ 60, 64 });
        std::vector<int> onsets;
        // The mask removes the channel from the status byte, and note-offs are left out because
        // only the starts show the step lengths.
        for (const auto& e : rig.play (450))
            if ((e.status & 0xf0) == 0x90)
                onsets.push_back (e.sample);

        // The factors are not exact in binary, so a step may land one sample early or late.
        ASSERT_EQ (onsets.size(), c.onsets.size()) << "groove " << c.groove;
        for (size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR (onsets[i], c.onsets[i], 1) << "groove " << c.groove << ", step " << i;
    }
}

TEST (Arpeggiator, HumanGrooveAndJitterStayInsideTheirRange)
{
    ArpRig rig;
    rig.params.choose ("groove-template", 3, 4).set ("groove-amount", 1.0f).set ("groove-jitter", 1.0f);
    rig.samplesPerStep = 1000.0;
    rig.notes ({ 60 });

    std::vector<int> onsets;
    for (const auto& e : rig.play (100000, 4096))
        if ((e.status & 0xf0) == 0x90)
            onsets.push_back (e.sample);

    // Even if each step took the longest length accepted below, 1321 samples, 100000 samples would
    // hold 75 full steps, so more than 60 onsets must appear.
    ASSERT_GT (onsets.size(), 60u);
    std::set<int> lengths;
    for (size_t i = 1; i < onsets.size(); ++i)
    {
        const int length = onsets[i] - onsets[i - 1];
        EXPECT_GE (length, 679);
        EXPECT_LE (length, 1321);
        lengths.insert (length);
    }
    // Staying in range is not enough, because a groove that did nothing would give 1000 each time;
    // many different lengths show that the steps really vary.
    EXPECT_GT (lengths.size(), 10u);
}

TEST (Arpeggiator, SwitchingOffEndsSoundingNotesOnce)
{
    ArpRig rig;
    rig.notes ({ 60 });
    rig.play (10);
    EXPECT_TRUE (rig.arp.isSounding());
    // The note would have lasted until sample 51. Switching off ends it on the first sample of the
    // next block, which is 10, and the further call shows that the note-off is not sent again.
    EXPECT_EQ (rig.play (64, 64, false), (std::vector<Event> { off (10, 60) }));
    EXPECT_FALSE (rig.arp.isSounding());
    EXPECT_TRUE (rig.play (64, 64, false).empty());
}

TEST (Arpeggiator, ChangedNotesContinueFromTheSameStep)
{
    ArpRig rig;
    rig.notes ({ 60, 64, 67 });
    // Steps at 0 and 100 have played by now, and the next is due at 200. The second run covers
    // samples 150 to 299, so it contains only that step, which takes the third of the new notes,
    // 69, and not the first.
    EXPECT_EQ (noteOnPitches (rig.play (150)), (std::vector<int> { 60, 64 }));
    rig.notes ({ 62, 65, 69 });
    EXPECT_EQ (noteOnPitches (rig.play (150)), (std::vector<int> { 69 }));
}

TEST (Arpeggiator, ResetStartsFromTheFirstStepWithoutAStaleRepeat)
{
    ArpRig rig;
    rig.params.choose ("arp-repeats", 1, 4);
    rig.notes ({ 60 });
    rig.play (10); // the first step's repeat is still due

    // Without the reset, the waiting repeat and the old step timing would carry over into the next
    // run. Afterwards the new note starts at once, on sample 10, the first sample of that run.
    rig.arp.resetPosition();
    rig.notes ({ 72 });
    const auto events = rig.play (10);
    EXPECT_EQ (noteOnPitches (events), (std::vector<int> { 72 }));
    EXPECT_EQ (events.front().sample, 10);
}
} // namespace
