/*
 * Checks how a pattern set on the message thread reaches the audio thread. setSequencerPattern
 * sanitises its argument, compares the result with the current pattern and, if it differs,
 * publishes it, raises the revisions and reports an event. The audio side calls
 * takePatternSnapshot, which copies a new pattern under patternLock or returns false at once, and
 * then reads its own copy through audioSnapshot. The two sides treat a taken flag differently: the
 * setter waits for it, the audio side goes on with its previous copy. The last test runs both
 * sides at full speed to look for mixed copies.
 */
#include "engine/modulation/PatternHandover.h"

#include "StoreRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace brevalon
{
namespace
{
// Adds a check of the event name to the recorder and keeps the event data. The hook captures this,
// so a Recorder must stay where it was built.
struct Recorder : test::StoreRecorder
{
    Recorder()
    {
        hooks.writeEvent = [this] (const juce::String& name, const juce::var& data)
        {
            EXPECT_EQ (name, "structured-state");
            events.push_back (data);
        };
    }
};

// Pitches run from 24 to 84 and wrap after 61 notes, so they stay in range for any count. The two
// points of lane 1 are out of order by tick on purpose: sanitising has to swap them, which makes
// the raw and the published pattern differ.
SequencerPattern patternWith (int notes, int firstStart = 0)
{
    SequencerPattern pattern;
    for (int i = 0; i < notes; ++i)
        pattern.notes.push_back ({ firstStart + i * 10, 10, 24 + i % 61, 0.5f });
    pattern.lanes[1] = { { 100, 0.25f, 1, 0.0f }, { 50, 0.75f, 2, 0.5f } };
    return pattern;
}

class PatternHandoverTest : public ::testing::Test
{
protected:
    // Must be declared before the handover, which is built from its revisions and hooks. Members
    // are constructed in the order of declaration.
    Recorder recorder;
    PatternHandover handover { recorder.revisions, recorder.hooks };
};
} // namespace

TEST_F (PatternHandoverTest, StartsEmptyWithDefaultNoteSlots)
{
    EXPECT_TRUE (handover.getSequencerPattern() == SequencerPattern());
    EXPECT_FALSE (handover.takePatternSnapshot()) << "nothing was published";

    const auto& block = handover.audioSnapshot();
    EXPECT_EQ (block.noteCount, 0);
    // Slots beyond noteCount hold default notes, not zeros. Index 2047 is the last one under the
    // limit of 2048 notes.
    EXPECT_EQ (block.notes[2047], (PatternNote { 0, 1260, 48, 0.8f }));
    EXPECT_EQ (block.lanes[3][255], (LanePoint {}));
}

TEST_F (PatternHandoverTest, PublishesTheSanitisedPatternAndReportsIt)
{
    // 3000 notes exceed the limit of 2048, so this pattern covers the cut, the dropped pitch and
    // the sorting of lane points in one publish.
    auto pattern = patternWith (3000);
    pattern.notes.push_back ({ 0, 10, 100, 0.5f }); // out of range: dropped

    EXPECT_TRUE (handover.setSequencerPattern (pattern, true));

    auto expected = pattern;
    expected.sanitise();
    const auto current = handover.getSequencerPattern();
    EXPECT_EQ (current.notes.size(), 2048u);
    EXPECT_TRUE (current == expected) << "the sanitised pattern, not the argument";
    EXPECT_EQ (current.lanes[1].front().tick, 50);

    EXPECT_EQ (recorder.revisions.modulationRevision.load(), 1u);
    EXPECT_EQ (recorder.revisions.stateRevision.load(), 1u);
    EXPECT_EQ (recorder.hostNotifications, 1);
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_EQ (juce::JSON::toString (recorder.events[0], true), "{\"type\": \"sequencer\", \"notes\": 2048}");
    EXPECT_EQ (handover.sequence(), 1u);
}

TEST_F (PatternHandoverTest, SettingTheCurrentPatternChangesNothing)
{
    const auto pattern = patternWith (5);
    handover.setSequencerPattern (pattern, true);

    // The raw pattern still has its lane points in the wrong order, so it equals the stored one
    // only if the comparison comes after sanitising. Comparing the argument directly would publish
    // it a second time.
    EXPECT_FALSE (handover.setSequencerPattern (pattern, true));
    auto sanitised = pattern;
    sanitised.sanitise();
    EXPECT_FALSE (handover.setSequencerPattern (sanitised, false));

    EXPECT_EQ (recorder.revisions.modulationRevision.load(), 1u);
    EXPECT_EQ (recorder.revisions.stateRevision.load(), 1u);
    EXPECT_EQ (recorder.hostNotifications, 1);
    EXPECT_EQ (recorder.events.size(), 1u);
    EXPECT_EQ (handover.sequence(), 1u);
}

TEST_F (PatternHandoverTest, RestoresDoNotNotifyTheHostButStillCount)
{
    // The second argument decides about the host notification alone. Revisions and events follow
    // the change itself.
    handover.setSequencerPattern (patternWith (4), false);
    EXPECT_EQ (recorder.hostNotifications, 0);
    EXPECT_EQ (recorder.revisions.modulationRevision.load(), 1u);
    EXPECT_EQ (recorder.events.size(), 1u);

    // Going back to an empty pattern is a change like any other and raises the revision to 2.
    handover.setSequencerPattern (SequencerPattern(), false);
    EXPECT_TRUE (handover.getSequencerPattern() == SequencerPattern());
    EXPECT_EQ (recorder.revisions.stateRevision.load(), 2u);
}

TEST_F (PatternHandoverTest, AudioThreadKeepsItsCopyWhileTheFlagIsTaken)
{
    handover.setSequencerPattern (patternWith (7), true);
    ASSERT_TRUE (handover.takePatternSnapshot());
    EXPECT_EQ (handover.audioSnapshot().noteCount, 7);
    EXPECT_FALSE (handover.takePatternSnapshot()) << "no new pattern, nothing to do";

    handover.setSequencerPattern (patternWith (9), true);
    // Setting the flag by hand puts the handover into the state of a publish in progress, without
    // needing a second thread.
    handover.patternLock.store (1); // the message thread holds the flag
    EXPECT_FALSE (handover.takePatternSnapshot());
    EXPECT_EQ (handover.audioSnapshot().noteCount, 7) << "plays the previous copy";

    handover.patternLock.store (0);
    // The refused attempt must not use up the pending pattern, otherwise the 9 notes would be lost
    // until the next edit.
    EXPECT_TRUE (handover.takePatternSnapshot()) << "a later block takes the new pattern";
    EXPECT_EQ (handover.audioSnapshot().noteCount, 9);
    EXPECT_EQ (handover.audioSnapshot().pointCount[1], 2);
    EXPECT_EQ (handover.audioSnapshot().lanes[1][0].tick, 50);
}

TEST_F (PatternHandoverTest, TheMessageThreadWaitsWhileTheAudioThreadCopies)
{
    handover.patternLock.store (1); // the audio thread is copying
    std::atomic<bool> finished { false };

    std::thread editor ([&]
    {
        handover.setSequencerPattern (patternWith (3), true);
        finished.store (true);
    });

    // A thread that starts late cannot make this check fail; it would only make the check weaker.
    // The flag has to be cleared before the join, or both threads would wait for good.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (finished.load()) << "it cannot finish while the flag is held";

    handover.patternLock.store (0);
    editor.join();
    EXPECT_TRUE (finished.load());
    EXPECT_EQ (handover.getSequencerPattern().notes.size(), 3u);
}

// A writer publishes patterns back to back while a reader takes them as the
// audio callback does. Every published pattern derives all of its records from
// one generation number, so a copy mixing two patterns shows up as a mismatch.
TEST (ConcurrencyPattern, TakenCopiesAreNeverTorn)
{
    Recorder recorder;
    // The setter has to cope with an empty hook. No events are gathered over the 1500 publishes.
    recorder.hooks.writeEvent = nullptr;
    auto handover = std::make_unique<PatternHandover> (recorder.revisions, recorder.hooks);
    constexpr int generations = 1500;
    std::atomic<bool> done { false };

    // Generation 301, for example, gives 2 notes of pitch 81 that start at 301, and 21 points in
    // lane 0. The reader recomputes these numbers from the start of the first note. Many records
    // share one tick, so the counts match only if sanitising keeps them.
    auto makePattern = [] (int generation)
    {
        SequencerPattern pattern;
        const int notes = 1 + generation % 300;
        for (int i = 0; i < notes; ++i)
            pattern.notes.push_back ({ generation, 1 + i, 24 + generation % 61, 0.5f });
        for (int lane = 0; lane < SequencerPattern::laneCount; ++lane)
            for (int p = 0; p < (generation + lane) % 40; ++p)
                pattern.lanes[(size_t) lane].push_back ({ generation, (float) lane / 4.0f, 1, 0.0f });
        return pattern;
    };

    std::thread writer ([&]
    {
        for (int g = 1; g <= generations; ++g)
            handover->setSequencerPattern (makePattern (g), g % 2 == 0);
        done.store (true);
    });

    long torn = 0, taken = 0;

    // The second condition covers a writer that finishes before the reader has taken anything, so
    // that at least one copy is examined.
    while (! done.load() || taken == 0)
    {
        if (handover->takePatternSnapshot())
            ++taken;

        // The block is examined even when nothing new was taken, because the copy must stay intact
        // between two takes as well. Before the first take it is empty and has no generation to
        // read.
        const auto& block = handover->audioSnapshot();
        if (block.noteCount == 0)
            continue;

        const int generation = block.notes[0].start;
        if (block.noteCount != 1 + generation % 300)
            ++torn;
        for (int i = 0; i < block.noteCount; ++i)
            if (block.notes[(size_t) i].start != generation || block.notes[(size_t) i].pitch != 24 + generation % 61)
                ++torn;
        for (int lane = 0; lane < SequencerPattern::laneCount; ++lane)
        {
            if (block.pointCount[(size_t) lane] != (generation + lane) % 40)
                ++torn;
            for (int p = 0; p < block.pointCount[(size_t) lane]; ++p)
                if (block.lanes[(size_t) lane][(size_t) p].tick != generation)
                    ++torn;
        }
    }

    writer.join();
    // The last publish may have come after the final round of the loop, so one more take fetches
    // generation 1500. With the writer joined, the recorder's plain counters can be read too. Half
    // of the publishes, the even generations, notified the host.
    handover->takePatternSnapshot();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (taken, 0);
    EXPECT_EQ (handover->audioSnapshot().notes[0].start, generations);
    EXPECT_EQ (recorder.revisions.modulationRevision.load(), (std::uint64_t) generations);
    EXPECT_EQ (recorder.hostNotifications, generations / 2);
}
} // namespace brevalon
