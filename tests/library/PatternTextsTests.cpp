/*
 * Checks the text form of patterns in both directions: strings are parsed into notes, lane points
 * and pitches, and builders produce strings and setting values that must match exactly. A note
 * token reads start:name:length:velocity and a lane token position:value:mark:tension, with blanks
 * between tokens. Positions and lengths are in steps of 1260 ticks, so expected ticks come from
 * multiplying and rounding. One test feeds a built run back into the parser.
 */
#include "library/PatternTexts.h"

#include <gtest/gtest.h>

namespace brevalon::patternstorage
{
namespace
{
std::vector<PatternNote> notesOf (const char* text) { return parseNoteText (juce::String (text)); }
std::vector<LanePoint> pointsOf (const char* text) { return parseLaneText (juce::String (text)); }
} // namespace

TEST (PatternNoteText, ReadsStepsNamesLengthsAndVelocities)
{
    struct Case
    {
        const char* text;
        PatternNote note;
    };
    // Missing or empty fields take defaults: tick 0, a length of 1260 ticks, pitch 48 and velocity
    // 0.8. Given fields are scaled and rounded, so 8.667 steps become 10920.42 and then 10920, and
    // a length of 0.333 becomes 419.58 and then 420.
    const Case cases[] = {
        { "0:C3", { 0, 1260, 48, 0.8f } },
        { "8.667:C3:0.333:0.4", { 10920, 420, 48, 0.4f } },
        { "14.333:A#2:0.667:0.6", { 18060, 840, 46, 0.6f } },
        { ":", { 0, 1260, 48, 0.8f } },
        { "2:C3:1:0.5:extra:fields", { 2520, 1260, 48, 0.5f } },
        { " -1.5:G2", { -1890, 1260, 43, 0.8f } },   // a sign after blanks is read; sanitising drops it later
        { "x:D2:y:z", { 0, 0, 38, 0.0f } },          // fields that are not numbers read 0
        { "1e12:C3", { 0, 1260, 48, 0.8f } },        // a tick outside the 32-bit range reads 0
        { "nan:C3:inf:1e999", { 0, 0, 48, 0.0f } },  // numbers that are not finite read 0
        { "0.0004:C3:0.0004", { 1, 1, 48, 0.8f } },  // 0.504 ticks round to the nearest
        { "-0.0004:C3", { -1, 1260, 48, 0.8f } },
    };
    for (const auto& c : cases)
    {
        const auto notes = notesOf (c.text);
        ASSERT_EQ (notes.size(), 1u) << c.text;
        EXPECT_EQ (notes[0], c.note) << c.text;
    }
}

TEST (PatternNoteText, SkipsTokensWithoutTwoFieldsAndKeepsTextOrder)
{
    EXPECT_TRUE (notesOf ("").empty());
    EXPECT_TRUE (notesOf ("5").empty());
    EXPECT_TRUE (notesOf ("   ").empty());

    // Runs of blanks separate tokens, and the lone 5 has no second field, so two of the three
    // tokens become notes.
    const auto notes = notesOf ("4:G2  5 0:C2 ");
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].pitch, 43); // not sorted here
    EXPECT_EQ (notes[1].pitch, 36);
}

TEST (PatternNoteText, NoteNamesMapToPitchesWithinTheirRange)
{
    struct Case
    {
        const char* name;
        int pitch;
    };
    // A pitch is 12 * (octave + 1) plus the semitone, held to 24..84: A#1 gives 24 + 10 = 34, and
    // C9 gives 120, cut to 84. Lower-case b is the flat sign, so Eb3 is 51 while CB3 is not read
    // as a flat. An unknown letter or an empty name gives 48.
    const Case cases[] = {
        { "C3", 48 }, { "C2", 36 }, { "C4", 60 }, { "A#1", 34 }, { "G1", 31 }, { "F1", 29 }, { "C5", 72 },
        { "Eb3", 51 }, { "d#2", 39 }, { "CB3", 24 }, { "C", 24 }, { "C9", 84 }, { "H2", 48 }, { "", 48 },
        { "C-1", 24 }, { "G 3", 55 }, { "E+2", 40 }, { "C99999999999999", 84 }, { "B#3", 60 }, { "Cb3", 47 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseNoteName (c.name), c.pitch) << c.name;
}

TEST (PatternLaneText, MarksSetTheShapeAndTensionIsKeptWhateverTheMark)
{
    struct Case
    {
        const char* text;
        LanePoint point;
    };
    // Mark h gives shape 1 and l gives shape 2; a missing, unknown or upper-case mark gives 0.
    // Tension is the fourth field, so an empty mark still needs its colon.
    const Case cases[] = {
        { "16:0.3", { 20160, 0.3f, 0, 0.0f } },
        { "3:0.1:l", { 3780, 0.1f, 2, 0.0f } },
        { "0:0.2:h", { 0, 0.2f, 1, 0.0f } },
        { "0:1:H", { 0, 1.0f, 0, 0.0f } },
        { "0:1:h:0.5", { 0, 1.0f, 1, 0.5f } },
        { "0:1:x:0.5", { 0, 1.0f, 0, 0.5f } },
        { "1.5:0.9:c:-0.6", { 1890, 0.9f, 0, -0.6f } },
        { "0:1::0.25", { 0, 1.0f, 0, 0.25f } },
    };
    for (const auto& c : cases)
    {
        const auto points = pointsOf (c.text);
        ASSERT_EQ (points.size(), 1u) << c.text;
        EXPECT_EQ (points[0], c.point) << c.text;
    }
    EXPECT_TRUE (pointsOf ("4 ").empty());
    EXPECT_EQ (pointsOf ("0:0 1:1  2:0.5").size(), 3u);
}

TEST (PatternBuilders, NoteRunsSpreadNotesEvenlyWithCyclingNamesAndVelocities)
{
    // Five notes over 4 steps start 4 / 5 = 0.8 apart, and the factor 0.8 makes them 0.8 * 0.8 =
    // 0.64 long.
    EXPECT_EQ (noteRun (0, 4, 5, { "C2", "C3", "G2", "C2", "D#2" }, { 1.0f, 0.5f, 0.7f, 0.85f, 0.6f }, 0.8),
               "0.000000:C2:0.640000:1 0.800000:C3:0.640000:0.5 1.600000:G2:0.640000:0.7 "
               "2.400000:C2:0.640000:0.85 3.200000:D#2:0.640000:0.6");
    // Names and velocities cycle independently: the fourth note takes the second name again but
    // the first velocity.
    EXPECT_EQ (noteRun (8, 4, 7, { "D#2", "G2" }, { 1.0f, 0.45f, 0.6f }, 0.8),
               "8.000000:D#2:0.457143:1 8.571429:G2:0.457143:0.45 9.142857:D#2:0.457143:0.6 "
               "9.714286:G2:0.457143:1 10.285714:D#2:0.457143:0.45 10.857143:G2:0.457143:0.6 "
               "11.428571:D#2:0.457143:1");
    EXPECT_EQ (noteRun (0, 4, 0, { "C3" }, { 1.0f }, 1.0), "");
    EXPECT_EQ (noteRun (0, 4, -3, { "C3" }, { 1.0f }, 1.0), "");

    // The run reads back as the notes it describes.
    const auto notes = parseNoteText (noteRun (0, 8, 5, { "C3", "G3" }, { 0.9f }, 1.2));
    ASSERT_EQ (notes.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        // Starts are 8 / 5 = 1.6 steps or 2016 ticks apart, and six decimals in the text are
        // enough to round back to that.
        EXPECT_EQ (notes[(size_t) i].start, (std::int32_t) std::lround (i * 1.6 * 1260)) << i;
        EXPECT_EQ (notes[(size_t) i].len, 2419) << i; // 1.92 steps
        EXPECT_EQ (notes[(size_t) i].pitch, i % 2 == 0 ? 48 : 55) << i;
        EXPECT_EQ (notes[(size_t) i].level, 0.9f) << i;
    }
}

TEST (PatternBuilders, EuclideanRhythmsSpreadHitsAndAccentTheFirstOfEachCycle)
{
    // Within a cycle, hit i falls on i * 7 / 5 rounded up: 0, 1.4, 2.8, 4.2 and 5.6 give steps 0,
    // 2, 3, 5 and 6. The cycles begin at 0, 7 and 14, where the given velocity is used; the other
    // hits get 0.7.
    EXPECT_EQ (euclidNotes (5, 7, 16, 1.0f),
               "0:C3:1:1 2:C3:1:0.7 3:C3:1:0.7 5:C3:1:0.7 6:C3:1:0.7 7:C3:1:1 9:C3:1:0.7 10:C3:1:0.7 12:C3:1:0.7 "
               "13:C3:1:0.7 14:C3:1:1");
    EXPECT_EQ (euclidNotes (7, 11, 11, 0.9f), "0:C3:1:0.9 2:C3:1:0.7 4:C3:1:0.7 5:C3:1:0.7 7:C3:1:0.7 8:C3:1:0.7 10:C3:1:0.7");
    EXPECT_EQ (euclidNotes (5, 13, 13, 1.0f), "0:C3:1:1 3:C3:1:0.7 6:C3:1:0.7 8:C3:1:0.7 11:C3:1:0.7");
    EXPECT_EQ (euclidNotes (4, 4, 8, 0.95f), "0:C3:1:0.95 1:C3:1:0.7 2:C3:1:0.7 3:C3:1:0.7 4:C3:1:0.95 5:C3:1:0.7 "
                                             "6:C3:1:0.7 7:C3:1:0.7");
    EXPECT_EQ (euclidNotes (0, 7, 16, 1.0f), "");
    EXPECT_EQ (euclidNotes (5, 0, 16, 1.0f), "");
    EXPECT_EQ (euclidNotes (5, 7, 0, 1.0f), "");
}

TEST (PatternBuilders, SteppedLanesHoldOneValuePerStep)
{
    EXPECT_EQ (laneFromValues ({ 1.0f, 0.4f, 0.8f, 0.2f, 0.6f }), "0:1:h 1:0.4:h 2:0.8:h 3:0.2:h 4:0.6:h");
    EXPECT_EQ (laneFromValues ({ 0.123456789f, 0.0f }), "0:0.123457:h 1:0:h");
    EXPECT_EQ (laneFromValues ({}), "");
}

TEST (PatternBuilders, SettingsStoreChoicesAtTheMiddleOfTheirBands)
{
    const auto expectSetting = [] (const PatternSetting& s, const char* id, float value)
    {
        EXPECT_EQ (s.id, id);
        EXPECT_EQ (s.value, value) << id;
    };

    const auto groove = grooveSettings (2, 0.55f, 0.1f);
    ASSERT_EQ (groove.size(), 3u);
    // Choice 2 of 4 sits at (2 + 0.5) / 4 = 0.625, half a band from either edge; amount and jitter
    // are stored as given.
    expectSetting (groove[0], "groove-template", 0.625f);
    expectSetting (groove[1], "groove-amount", 0.55f);
    expectSetting (groove[2], "groove-jitter", 0.1f);

    const auto shift = arpShiftSettings (7, 2, 0);
    ASSERT_EQ (shift.size(), 3u);
    // Shifts of -12 to 12 make 25 choices: (7 + 12 + 0.5) / 25 = 0.78. Cycles count from 1, so 2
    // gives (1 + 0.5) / 8 = 0.1875.
    expectSetting (shift[0], "arp-shift", 0.78f);
    expectSetting (shift[1], "arp-shift-cycles", 0.1875f);
    expectSetting (shift[2], "arp-shift-dir", 0.125f);
    expectSetting (arpShiftSettings (-12, 8, 3)[0], "arp-shift", 0.5f / 25.0f);
    expectSetting (arpShiftSettings (-12, 8, 3)[1], "arp-shift-cycles", 0.9375f);
    expectSetting (arpShiftSettings (-12, 8, 3)[2], "arp-shift-dir", 0.875f);

    using namespace settings;
    // Lengths are stored as a fraction of 8, so 1 becomes 0.125 and 8 becomes 1.0.
    expectSetting (seqLength (1), "seq-length", 0.125f);
    expectSetting (seqLength (13.0f / 16.0f), "seq-length", 13.0f / 128.0f);
    expectSetting (laneLength (3, 8), "lane3-length", 1.0f);
    // Rates of -100 to 100 map linearly onto 0..1: (-50 + 100) / 200 = 0.25.
    expectSetting (seqRate (-100), "seq-rate", 0.0f);
    expectSetting (seqRate (-50), "seq-rate", 0.25f);
    expectSetting (laneRate (2, 100), "lane2-rate", 1.0f);
    expectSetting (seqSignature (2), "seq-signature", 0.5f);
    expectSetting (arpMode (0), "arp-mode", 0.5f / 12.0f);
    expectSetting (noteRate (4), "note-rate", 4.5f / 6.0f);
    expectSetting (arpRateMult (6), "arp-rate-mult", 6.5f / 7.0f);
    expectSetting (laneTrigger (4, 2), "lane4-trigger", 2.5f / 3.0f);
    // Octaves and repeats count from 1 as well: 2 octaves give (1 + 0.5) / 4 = 0.375.
    expectSetting (arpOctaves (2), "arp-octaves", 0.375f);
    expectSetting (arpRepeats (4), "arp-repeats", 0.875f);
    expectSetting (seqTriggerHost(), "seq-trigger", 0.75f);
    expectSetting (seqLegato(), "seq-legato", 1.0f);
    expectSetting (seqFollowOff(), "seq-follow", 0.0f);
    expectSetting (seqNotesOff(), "seq-notes", 0.0f);
    expectSetting (arpLatch(), "arp-latch", 1.0f);
    expectSetting (laneBipolar (3), "lane3-bipolar", 1.0f);
    expectSetting (lane1LoopOff(), "lane1-loop", 0.0f);
    expectSetting (laneLevel (1, 0.45f), "lane1-level", 0.45f);
    // A choice count of zero or less gives 0 instead of a division by it.
    EXPECT_EQ (choiceValue (3, 0), 0.0f);
    EXPECT_EQ (choiceValue (3, -1), 0.0f);

    EXPECT_TRUE (joinSettings ({}, {}).empty());
    const auto joined = joinSettings ({}, groove);
    ASSERT_EQ (joined.size(), 3u);
    expectSetting (joined[2], "groove-jitter", 0.1f);
    // The settings of the first list come before those of the second.
    const auto both = joinSettings ({ seqGate (0.6f) }, shift);
    ASSERT_EQ (both.size(), 4u);
    expectSetting (both[0], "seq-gate", 0.6f);
    expectSetting (both[1], "arp-shift", 0.78f);
}
} // namespace brevalon::patternstorage
