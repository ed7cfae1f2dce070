/*
 * Passes a pattern between threads through two blocks allocated up front. The message thread fills
 * the published block under the flag and raises the sequence number; the audio thread compares
 * that number with the last one it took and copies the block into its own. Readers of the audio
 * block therefore need no flag.
 */
#include "engine/modulation/PatternHandover.h"

#include <algorithm>
#include <thread>

namespace brevalon
{
PatternHandover::PatternHandover (StateRevisions& revisionsToUse, const StateHooks& hooksToUse)
    : revisions (revisionsToUse),
      hooks (hooksToUse),
      publishedBlock (std::make_unique<PatternSnapshot>()),
      audioBlock (std::make_unique<PatternSnapshot>())
{
}

void PatternHandover::lockFromMessageThread() noexcept
{
    // A few tries back to back, then give the time slice away before each try.
    for (int attempt = 0;; ++attempt)
    {
        // Reset for each try, because a failed exchange overwrites it with the value it found.
        std::int32_t expected = 0;
        if (patternLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
            return;

        if (attempt >= 20)
            std::this_thread::yield();
    }
}

void PatternHandover::unlock() noexcept
{
    patternLock.exchange (0, std::memory_order_release);
}

bool PatternHandover::setSequencerPattern (const SequencerPattern& pattern, bool notifyHost)
{
    auto clean = pattern;
    clean.sanitise();

    // Compared after sanitising, so a difference that sanitising removes does not count as a
    // change. The getter takes the flag itself and the flag is not recursive, so this has to
    // happen before locking.
    if (clean == getSequencerPattern())
        return false;

    lockFromMessageThread();

    auto& block = *publishedBlock;
    block.noteCount = (std::int32_t) clean.notes.size();
    std::copy (clean.notes.begin(), clean.notes.end(), block.notes.begin());

    for (size_t lane = 0; lane < clean.lanes.size(); ++lane)
    {
        block.pointCount[lane] = (std::int32_t) clean.lanes[lane].size();
        std::copy (clean.lanes[lane].begin(), clean.lanes[lane].end(), block.lanes[lane].begin());
    }

    // Raised while the flag is held, so the number the audio thread reads under the flag belongs
    // to the block it copies. The hooks run after the unlock, so one that reads the pattern back
    // does not spin forever.
    patternSequence.fetch_add (1);
    unlock();

    revisions.bumpForPattern();

    if (notifyHost)
        hooks.hostChanged();

    auto* data = new juce::DynamicObject();
    data->setProperty ("type", "sequencer");
    data->setProperty ("notes", (int) clean.notes.size());
    hooks.event (structuredStateEvent, juce::var (data));
    return true;
}

SequencerPattern PatternHandover::getSequencerPattern()
{
    SequencerPattern pattern;
    lockFromMessageThread();

    const auto& block = *publishedBlock;
    const auto notes = std::clamp (block.noteCount, 0, SequencerPattern::maxNotes);
    pattern.notes.assign (block.notes.begin(), block.notes.begin() + notes);

    for (size_t lane = 0; lane < pattern.lanes.size(); ++lane)
    {
        const auto points = std::clamp (block.pointCount[lane], 0, SequencerPattern::maxLanePoints);
        pattern.lanes[lane].assign (block.lanes[lane].begin(), block.lanes[lane].begin() + points);
    }

    unlock();
    return pattern;
}

bool PatternHandover::takePatternSnapshot() noexcept
{
    // Costs one load when nothing is new. After a failed try audioSequence stays behind, so the
    // next block tries again; several patterns published in between lead to one copy of the
    // latest.
    if (patternSequence.load (std::memory_order_acquire) == audioSequence)
        return false;

    std::int32_t expected = 0;
    if (! patternLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return false; // the message thread is writing: keep the copy and try next block

    *audioBlock = *publishedBlock;
    audioSequence = patternSequence.load (std::memory_order_relaxed);
    unlock();
    return true;
}
} // namespace brevalon
