/*
 * Checks two small note helpers: one plays a preview note on request, the other remembers the last
 * velocity and pitch played. A request only stores a note, and the next block that is played
 * starts it, so each test requests first and then runs blocks. The sounding note and its remaining
 * length stay in the AuditionNote object between blocks, which is why the tests keep one object
 * for a whole sequence. VelocityTracker likewise holds its values until another note-on arrives.
 */
#include "NoteTestSupport.h"

#include "engine/processor/notes/AuditionNote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace brevalon;
using namespace brevalon::notes;
using namespace brevalon::notes::test;

std::vector<Event> playBlock (AuditionNote& audition, int numSamples, double sampleRate = 48000.0)
{
    auto buffer = reservedBuffer();
    audition.playAudition (buffer, numSamples, sampleRate);
    return eventsOf (buffer);
}

TEST (AuditionNote, OnlyTheLastRequestBeforeABlockSounds)
{
    AuditionNote audition;
    // There is one place for a waiting request and no queue, so the second request replaces the
    // first before either has sounded. Level 0.8 gives velocity 102.
    audition.requestAuditionNote (60, 0.5f, 100);
    audition.requestAuditionNote (62, 0.8f, 100);
    EXPECT_EQ (playBlock (audition, 64), (std::vector<Event> { on (0, 62, 102) }));
    EXPECT_TRUE (playBlock (audition, 64).empty()); // taken once
}

TEST (AuditionNote, RequestsArePackedAndClamped)
{
    struct Case
    {
        int note;
        float level;
        int lengthMs;
        int expectedNote;
        int expectedVelocity;
        int expectedOffAfter; // samples at 1 kHz: one per millisecond
    };
    // Level 0.15 gives 0.15 x 127 = 19.05, so velocity 19. Level 0 is raised to 1, because a
    // note-on with velocity 0 would count as a note-off.
    const std::vector<Case> cases {
        { 60, 0.0f, 5, 60, 1, 5 },                                      // velocity at least 1
        { 60, std::numeric_limits<float>::quiet_NaN(), 5, 60, 1, 5 },  // not a number: as quiet as can be
        { 200, 2.0f, 5, 127, 127, 5 },
        { -4, 1.0f, 0, 0, 127, 1 },                                     // at least 1 ms
        { 64, 0.15f, 40000, 64, 19, 16383 },                            // at most 16383 ms
    };

    for (const auto& c : cases)
    {
        AuditionNote audition;
        audition.requestAuditionNote (c.note, c.level, c.lengthMs);

        std::vector<Event> events;
        // Twenty blocks of 1000 samples run past the longest length, 16383 samples at this rate,
        // so even the last case reaches its note-off.
        for (int start = 0; start < 20000; start += 1000)
        {
            auto buffer = reservedBuffer();
            audition.playAudition (buffer, 1000, 1000.0);
            appendEvents (events, buffer, start);
        }
        const std::vector<Event> expected { on (0, c.expectedNote, c.expectedVelocity),
                                            off (c.expectedOffAfter, c.expectedNote) };
        EXPECT_EQ (events, expected) << "note " << c.note << ", level " << c.level << ", ms " << c.lengthMs;
    }
}

TEST (AuditionNote, LengthIsCountedInSamplesAcrossBlocks)
{
    // 1 ms at 48 kHz is 48 samples: the note-off falls inside the first block.
    AuditionNote shortNote;
    shortNote.requestAuditionNote (60, 1.0f, 1);
    EXPECT_EQ (playBlock (shortNote, 64), (std::vector<Event> { on (0, 60, 127), off (48, 60) }));

    // 10 ms is 480 samples: in 128-sample blocks, offset 96 of the fourth block.
    AuditionNote longNote;
    longNote.requestAuditionNote (60, 1.0f, 10);
    std::vector<Event> events;
    for (int block = 0; block < 6; ++block)
    {
        auto buffer = reservedBuffer();
        longNote.playAudition (buffer, 128, 48000.0);
        appendEvents (events, buffer, block * 128);
    }
    EXPECT_EQ (events, (std::vector<Event> { on (0, 60, 127), off (480, 60) }));
}

TEST (AuditionNote, ANewRequestCutsTheSoundingNote)
{
    AuditionNote audition;
    audition.requestAuditionNote (60, 1.0f, 1000);
    // The first note has to start before it can be cut. It is 48000 samples long, so it still
    // sounds when the second request arrives, and its note-off must come before the new note-on at
    // the same offset.
    playBlock (audition, 64);
    audition.requestAuditionNote (67, 1.0f, 1000);
    EXPECT_EQ (playBlock (audition, 64), (std::vector<Event> { off (0, 60), on (0, 67, 127) }));
}

//==============================================================================
TEST (VelocityTracker, TheLastNoteOnOfABlockSetsTheCurvedVelocity)
{
    struct Case
    {
        float curve; // < 0: unbound (linear)
        int velocity;
        float expected;
    };
    // The curve sets a power applied to velocity / 127: one third at 0, one at 0.5 and three at 1.
    // Low settings thus lift soft notes, high ones lower them, and full velocity stays at 1.
    const std::vector<Case> cases {
        { -1.0f, 64, 64.0f / 127.0f },
        { 0.5f, 64, 64.0f / 127.0f },
        { 0.0f, 64, std::cbrt (64.0f / 127.0f) },
        { 1.0f, 64, std::pow (64.0f / 127.0f, 3.0f) },
        { 1.0f, 127, 1.0f },
    };

    for (const auto& c : cases)
    {
        Parameters params;
        if (c.curve >= 0.0f)
            params.set ("velocity-curve", c.curve);

        VelocityTracker tracker;
        auto buffer = reservedBuffer();
        // This earlier note is there to be overridden: note 72 is the last real note-on, so both
        // values must come from it, whatever follows.
        addNoteOn (buffer, 1, 30, 10, 0);
        addNoteOn (buffer, 1, 72, c.velocity, 5);
        addNoteOn (buffer, 1, 90, 0, 9); // a note-off written as a note-on: ignored
        addNoteOff (buffer, 1, 72, 12);
        tracker.trackVelocity (buffer, params);

        EXPECT_NEAR (tracker.velocitySource.load(), c.expected, 1e-6f) << "curve " << c.curve;
        EXPECT_FLOAT_EQ (tracker.lastNote.load(), 72.0f / 127.0f);
    }
}

TEST (VelocityTracker, ABlockWithoutNoteOnsKeepsTheValues)
{
    Parameters params;
    VelocityTracker tracker;
    auto buffer = reservedBuffer();
    addNoteOn (buffer, 1, 60, 127, 0);
    tracker.trackVelocity (buffer, params);

    // The block holds only a note-off, which must not pull the velocity back to 0 or change the
    // stored pitch.
    auto offs = reservedBuffer();
    addNoteOff (offs, 1, 60, 0);
    tracker.trackVelocity (offs, params);
    EXPECT_FLOAT_EQ (tracker.velocitySource.load(), 1.0f);
    EXPECT_FLOAT_EQ (tracker.lastNote.load(), 60.0f / 127.0f);
}
} // namespace
