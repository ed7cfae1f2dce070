/*
 * Pins down how a SequencerPattern is sanitised, compared and carried through JSON. Sanitising
 * drops notes outside the pitch or time range but clamps lane points, and it sorts and caps both
 * lists. Reading from a var fills gaps with defaults and leaves the result sanitised. Writing
 * rounds fractional values to four decimals, so a round trip is exact only for values that already
 * fit. In the tables a note is start, length, pitch, level, and a lane point is tick, value,
 * shape, tension.
 */
#include "library/SequencerPattern.h"

#include <gtest/gtest.h>

#include <limits>

namespace brevalon
{
namespace
{
SequencerPattern withNotes (std::vector<PatternNote> notes)
{
    SequencerPattern pattern;
    pattern.notes = std::move (notes);
    return pattern;
}

juce::var parse (const char* json)
{
    return juce::JSON::parse (juce::String (json));
}
} // namespace

TEST (SequencerPatternSanitise, DropsNotesOutsideThePitchAndTimeSpan)
{
    struct Case
    {
        PatternNote note;
        bool kept;
        std::int32_t len; // after sanitising, when kept
    };

    // Pitches 24 to 84 and starts 0 to 282239 are allowed, and the length must be positive. A note
    // reaching past the end at 282240 is shortened, not dropped: from 282000 a length of 1000
    // becomes 240, and from 282239 a single tick remains.
    const Case cases[] = {
        { { 0, 100, 23, 0.5f }, false, 0 },
        { { 0, 100, 85, 0.5f }, false, 0 },
        { { 0, 100, 24, 0.5f }, true, 100 },
        { { 0, 100, 84, 0.5f }, true, 100 },
        { { 282239, 5000, 60, 0.5f }, true, 1 },
        { { 282240, 1, 60, 0.5f }, false, 0 },
        { { -1, 100, 60, 0.5f }, false, 0 },
        { { 10, 0, 60, 0.5f }, false, 0 },
        { { 10, -5, 60, 0.5f }, false, 0 },
        { { 282000, 1000, 60, 0.5f }, true, 240 },
    };

    for (const auto& c : cases)
    {
        auto pattern = withNotes ({ c.note });
        pattern.sanitise();
        ASSERT_EQ (pattern.notes.size(), c.kept ? 1u : 0u) << c.note.start << " " << c.note.pitch;
        if (c.kept)
        {
            EXPECT_EQ (pattern.notes[0].len, c.len);
        }
    }
}

TEST (SequencerPatternSanitise, ClampsLevelsAndReplacesNonFiniteOnes)
{
    // The rising starts keep the five notes in place through the sort, so the indexes below match
    // the input.
    auto pattern = withNotes ({ { 0, 10, 60, -0.5f }, { 1, 10, 60, 1.5f }, { 2, 10, 60, 0.25f },
                                { 3, 10, 60, std::numeric_limits<float>::quiet_NaN() },
                                { 4, 10, 60, std::numeric_limits<float>::infinity() } });
    pattern.sanitise();
    ASSERT_EQ (pattern.notes.size(), 5u);
    EXPECT_EQ (pattern.notes[0].level, 0.0f);
    EXPECT_EQ (pattern.notes[1].level, 1.0f);
    EXPECT_EQ (pattern.notes[2].level, 0.25f);
    EXPECT_EQ (pattern.notes[3].level, 0.8f) << "NaN counts as missing";
    EXPECT_EQ (pattern.notes[4].level, 0.8f) << "infinity counts as missing";
}

TEST (SequencerPatternSanitise, SortsStablyByStartThenPitchAndKeeps2048)
{
    // The levels serve as tags: after sorting they show which input note landed where.
    auto pattern = withNotes ({ { 500, 10, 62, 0.1f }, { 500, 10, 60, 0.2f }, { 100, 10, 70, 0.3f },
                                { 500, 10, 60, 0.4f } });
    pattern.sanitise();
    ASSERT_EQ (pattern.notes.size(), 4u);
    EXPECT_EQ (pattern.notes[0].level, 0.3f);
    EXPECT_EQ (pattern.notes[1].level, 0.2f) << "equal start and pitch keep their order";
    EXPECT_EQ (pattern.notes[2].level, 0.4f);
    EXPECT_EQ (pattern.notes[3].level, 0.1f);

    std::vector<PatternNote> many;
    // The notes arrive in descending order, so cutting before sorting would keep starts 520 to
    // 20990 instead of 0 to 20470.
    for (int i = 2099; i >= 0; --i)
        many.push_back ({ i * 10, 10, 60, 0.5f });
    pattern = withNotes (many);
    pattern.sanitise();
    ASSERT_EQ (pattern.notes.size(), 2048u);
    EXPECT_EQ (pattern.notes.front().start, 0);
    EXPECT_EQ (pattern.notes.back().start, 2047 * 10);
}

TEST (SequencerPatternSanitise, FlagsFollowTheirNotesThroughDropsSortingAndTheCap)
{
    // Flags mark the notes by their pitch parity; the short list's missing flags read as 0.
    auto pattern = withNotes ({ { 5040, 100, 61, 0.5f }, { 0, 100, 20, 0.5f }, { 0, 100, 60, 0.5f },
                                { 282240, 100, 62, 0.5f }, { 2520, 100, 63, 0.5f }, { 1260, 100, 64, 0.5f } });
    // Five flags for six notes, so pitch 64 has none. Pitches 20 and 62 are dropped with their
    // flags, and the remaining starts 0, 1260, 2520 and 5040 put the flags in the order 0, 0, 1,
    // 1.
    std::vector<char> flags { 1, 1, 0, 1, 1 };
    auto plain = pattern;
    plain.sanitise();
    // The vector is input and output: it is reordered and resized to match the notes.
    pattern.sanitise (&flags);
    EXPECT_EQ (pattern, plain) << "the flags change nothing of the notes";
    ASSERT_EQ (flags.size(), pattern.notes.size());
    EXPECT_EQ (flags, (std::vector<char> { 0, 0, 1, 1 })) << "pitches 60, 64, 63, 61 in start order";

    // Over 2048 notes: the flags of the notes cut off go with them.
    SequencerPattern many;
    std::vector<char> manyFlags;
    // Counting down puts the ten latest notes first in the input, yet they are the ones cut,
    // because sorting comes before the cap.
    for (int i = SequencerPattern::maxNotes + 10; --i >= 0;)
    {
        many.notes.push_back ({ i * 10, 10, 60, 0.5f });
        manyFlags.push_back ((char) (i % 3 == 0));
    }
    many.sanitise (&manyFlags);
    ASSERT_EQ (manyFlags.size(), (size_t) SequencerPattern::maxNotes);
    // A start is i * 10, so dividing by 10 recovers the i its flag was made from.
    for (size_t i = 0; i < manyFlags.size(); ++i)
        ASSERT_EQ (manyFlags[i], (char) ((many.notes[i].start / 10) % 3 == 0)) << i;
}

TEST (SequencerPatternSanitise, ClampsLanePointsWithoutDroppingThem)
{
    SequencerPattern pattern;
    // Fields are clamped one by one: tick 300000 becomes 282240, shape 7 becomes 2 and tension 1.5
    // becomes 0.98. The sort by tick then moves this first point to the end. Unlike a note, a
    // point may sit on 282240 itself.
    pattern.lanes[2] = { { 300000, 2.0f, 7, 1.5f }, { -5, -1.0f, -1, -1.5f },
                         { 100, std::numeric_limits<float>::quiet_NaN(), 1, std::numeric_limits<float>::infinity() } };
    pattern.sanitise();

    const auto& lane = pattern.lanes[2];
    ASSERT_EQ (lane.size(), 3u);
    EXPECT_EQ (lane[0], (LanePoint { 0, 0.0f, 0, -0.98f }));
    EXPECT_EQ (lane[1], (LanePoint { 100, 0.0f, 1, 0.0f })) << "non-finite values count as missing";
    EXPECT_EQ (lane[2], (LanePoint { 282240, 1.0f, 2, 0.98f }));

    std::vector<LanePoint> points;
    for (int i = 0; i < 300; ++i)
        points.push_back ({ 1000 - (i / 2) * 3, (float) i / 1000.0f, 0, 0.0f });
    pattern.lanes[0] = points;
    pattern.sanitise();
    // Two points share each tick, which makes 150 pairs. The cap of 256 keeps the 128 pairs with
    // the lowest ticks, i / 2 from 149 down to 22, so the last tick is 1000 - 66 = 934.
    ASSERT_EQ (pattern.lanes[0].size(), 256u);
    EXPECT_EQ (pattern.lanes[0].front().tick, 1000 - 149 * 3);
    EXPECT_EQ (pattern.lanes[0].front().value, 0.298f) << "ties keep their input order";
    EXPECT_EQ (pattern.lanes[0][1].value, 0.299f);
    EXPECT_EQ (pattern.lanes[0].back().tick, 1000 - 22 * 3);
}

TEST (SequencerPattern, EqualityComparesEveryField)
{
    SequencerPattern a;
    a.notes = { { 0, 10, 60, 0.5f } };
    a.lanes[3] = { { 5, 0.5f, 1, 0.2f } };
    auto b = a;
    EXPECT_TRUE (a == b);

    // The change is in the last field of the last lane, so a comparison that stopped early would
    // miss it.
    b.lanes[3][0].tension = 0.3f;
    EXPECT_FALSE (a == b);
    b = a;
    b.notes[0].len = 11;
    EXPECT_FALSE (a == b);
    b = a;
    // Even a default point counts, because the lanes now differ in length.
    b.lanes[2].push_back ({});
    EXPECT_FALSE (a == b);

    a.notes[0].level = std::numeric_limits<float>::quiet_NaN();
    // Sanitising replaces NaN, so a sanitised pattern does equal itself.
    EXPECT_FALSE (a == a) << "NaN is never equal";
}

TEST (SequencerPatternJson, EmptyPatternHasFourEmptyLanes)
{
    // Empty lanes are written too, so a lane's place in the array is its index.
    EXPECT_EQ (juce::JSON::toString (SequencerPattern().toVar(), true), "{\"notes\": [], \"lanes\": [[], [], [], []]}");
}

TEST (SequencerPatternJson, WritesIntegersAndFourDecimalNumbers)
{
    SequencerPattern pattern;
    pattern.notes = { { 1260, 630, 60, 0.123456f } };
    pattern.lanes[1] = { { 5040, 0.8f, 2, -0.33335f } };

    const auto value = pattern.toVar();
    const auto& note = (*value["notes"].getArray())[0];
    EXPECT_TRUE (note["start"].isInt());
    EXPECT_TRUE (note["pitch"].isInt());
    // The stored double is a float rounded to four decimals and then widened, so casting it back
    // gives exactly 0.1235f.
    EXPECT_EQ ((double) note["level"], (double) 0.1235f);

    const auto& point = (*(*value["lanes"].getArray())[1].getArray())[0];
    EXPECT_TRUE (point["tick"].isInt());
    EXPECT_EQ ((int) point["shape"], 2);
    EXPECT_EQ ((double) point["value"], (double) 0.8f) << "the float's value, widened";
    EXPECT_EQ ((double) point["tension"], (double) -0.3334f);

    EXPECT_EQ (pattern.notes[0].level, 0.123456f) << "writing does not change the pattern";
}

TEST (SequencerPatternJson, ReadingFillsDefaultsForMissingParts)
{
    const PatternNote defaultNote { 0, 1260, 48, 0.8f };

    // An empty object and an entry that is no object both become a default note instead of being
    // skipped.
    EXPECT_EQ (SequencerPattern::fromVar (parse ("{\"notes\": [{}]}")).notes, std::vector<PatternNote> { defaultNote });
    EXPECT_EQ (SequencerPattern::fromVar (parse ("{\"notes\": [5]}")).notes, std::vector<PatternNote> { defaultNote });
    EXPECT_TRUE (SequencerPattern::fromVar (juce::var ("text")) == SequencerPattern());
    EXPECT_TRUE (SequencerPattern::fromVar (juce::var()) == SequencerPattern());
    EXPECT_TRUE (SequencerPattern::fromVar (parse ("{\"notes\": 3, \"lanes\": {}}")) == SequencerPattern());

    // The bare 1 becomes a default point at tick 0 and sorts ahead of tick 10. The 4 leaves lane 1
    // empty without moving the third entry into its place.
    const auto points = SequencerPattern::fromVar (parse ("{\"lanes\": [[{\"tick\": 10}, 1], 4, [{\"value\": 0.5}]]}"));
    EXPECT_EQ (points.lanes[0], (std::vector<LanePoint> { { 0, 0.0f, 0, 0.0f }, { 10, 0.0f, 0, 0.0f } }));
    EXPECT_TRUE (points.lanes[1].empty()) << "a lane that is not an array stays empty";
    EXPECT_EQ (points.lanes[2], (std::vector<LanePoint> { { 0, 0.5f, 0, 0.0f } }));
    EXPECT_TRUE (points.lanes[3].empty());

    // Entries after the fourth are ignored; with fewer than four, the remaining lanes stay empty.
    const auto six = SequencerPattern::fromVar (parse ("{\"lanes\": [[{}], [{}], [{}], [{}], [{}], [{}]]}"));
    for (const auto& lane : six.lanes)
        EXPECT_EQ (lane.size(), 1u);

    const auto two = SequencerPattern::fromVar (parse ("{\"lanes\": [[{}], [{}]]}"));
    EXPECT_EQ (two.lanes[1].size(), 1u);
    EXPECT_TRUE (two.lanes[2].empty());
}

TEST (SequencerPatternJson, ReadingSanitisesAndTreatsNonFiniteNumbersAsMissing)
{
    // The tree is built by hand because standard JSON text has no notation for NaN or infinity.
    juce::DynamicObject::Ptr note = new juce::DynamicObject();
    note->setProperty ("start", std::numeric_limits<double>::quiet_NaN());
    note->setProperty ("pitch", 60);
    note->setProperty ("level", std::numeric_limits<double>::infinity());

    juce::DynamicObject::Ptr far = new juce::DynamicObject();
    far->setProperty ("start", 1.0e20);
    far->setProperty ("pitch", 60);

    juce::DynamicObject::Ptr wrapped = new juce::DynamicObject();
    wrapped->setProperty ("start", (juce::int64) 4294967396LL); // would wrap to 100 as an int32
    wrapped->setProperty ("pitch", 60);

    juce::DynamicObject::Ptr point = new juce::DynamicObject();
    point->setProperty ("tick", 50);
    // Text that is not a finite number ends as 0.0, the same as a missing value.
    point->setProperty ("value", "nan");
    point->setProperty ("tension", -std::numeric_limits<double>::infinity());

    juce::DynamicObject::Ptr root = new juce::DynamicObject();
    root->setProperty ("notes", juce::Array<juce::var> { juce::var (note.get()), juce::var (far.get()), juce::var (wrapped.get()) });
    root->setProperty ("lanes", juce::Array<juce::var> { juce::var (juce::Array<juce::var> { juce::var (point.get()) }) });

    const auto pattern = SequencerPattern::fromVar (juce::var (root.get()));
    ASSERT_EQ (pattern.notes.size(), 1u) << "a start far beyond the span is dropped, not wrapped";
    // The NaN start reads as 0, the absent length as 1260 and the infinite level as 0.8.
    EXPECT_EQ (pattern.notes[0], (PatternNote { 0, 1260, 60, 0.8f }));
    ASSERT_EQ (pattern.lanes[0].size(), 1u);
    EXPECT_EQ (pattern.lanes[0][0], (LanePoint { 50, 0.0f, 0, 0.0f }));

    const auto unsorted = SequencerPattern::fromVar (parse (
        "{\"notes\": [{\"start\": 900, \"pitch\": 90}, {\"start\": 800, \"level\": 2}, {\"start\": 100}]}"));
    // Pitch 90 is above 84, so that note goes; the other two take the default pitch 48 and are
    // sorted by start.
    ASSERT_EQ (unsorted.notes.size(), 2u);
    EXPECT_EQ (unsorted.notes[0].start, 100);
    EXPECT_EQ (unsorted.notes[1].level, 1.0f);
}

TEST (SequencerPatternJson, RoundTripThroughJsonText)
{
    SequencerPattern pattern;
    pattern.notes = { { 0, 1260, 48, 0.8f }, { 1260, 2520, 60, 0.123456f }, { 5040, 100, 84, 1.0f } };
    pattern.lanes[0] = { { 0, 0.25f, 0, 0.5f }, { 5040, 0.75f, 1, -0.98f } };
    pattern.lanes[3] = { { 282240, 1.0f, 2, 0.0f } };
    // Reading sanitises, so the pattern must be in that form before the two can be compared.
    pattern.sanitise();

    const auto text = juce::JSON::toString (pattern.toVar());
    const auto read = SequencerPattern::fromVar (juce::JSON::parse (text));

    ASSERT_EQ (read.notes.size(), 3u);
    EXPECT_EQ (read.notes[0].level, 0.8f) << "0.8 comes back as exactly the float 0.8";
    EXPECT_EQ (read.notes[1].level, 0.1235f);

    auto expected = pattern;
    // This is the one value with more than four decimals, so it alone changes on the way.
    expected.notes[1].level = 0.1235f;
    EXPECT_TRUE (read == expected);
}
} // namespace brevalon
