#pragma once

#include "engine/modulation/StateHooks.h"
#include "library/SequencerPattern.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace brevalon
{
// The fixed-size pattern block the audio thread plays from. Only the slots
// below the counts are meaningful; the others keep whatever an earlier pattern
// left there.
struct PatternSnapshot
{
    std::array<PatternNote, SequencerPattern::maxNotes> notes {};
    std::int32_t noteCount = 0;
    std::array<std::array<LanePoint, SequencerPattern::maxLanePoints>, SequencerPattern::laneCount> lanes {};
    std::array<std::int32_t, SequencerPattern::laneCount> pointCount {};
};

// The hand-over of the sequencer pattern from the message thread to the audio
// thread: a published block guarded by a spin flag and a sequence number that
// tells the audio thread a newer pattern is there. The message thread may spin
// a little for the flag; the audio thread tries it once and otherwise keeps
// playing the copy it has.
class PatternHandover
{
public:
    PatternHandover (StateRevisions& revisions, const StateHooks& hooks);

    // Message thread: publishes a sanitised copy of the pattern unless it equals
    // the current one. Then bumps both revisions, notifies the host when asked
    // and writes the "structured-state" event. True when something was published.
    bool setSequencerPattern (const SequencerPattern& pattern, bool notifyHost);

    // Message thread (not the audio thread): the published pattern.
    SequencerPattern getSequencerPattern();

    // Audio thread, once per block: takes the newest pattern when one was
    // published and the flag is free. Never waits or allocates. True when it copied.
    bool takePatternSnapshot() noexcept;

    // Audio thread: the copy the players read.
    const PatternSnapshot& audioSnapshot() const noexcept { return *audioBlock; }

    // Incremented each time a pattern is published.
    std::uint64_t sequence() const noexcept { return patternSequence.load(); }

    // 0 free, 1 taken; guards the published block.
    std::atomic<std::int32_t> patternLock { 0 };

private:
    void lockFromMessageThread() noexcept;
    void unlock() noexcept;

    StateRevisions& revisions;
    const StateHooks& hooks;
    std::unique_ptr<PatternSnapshot> publishedBlock;
    std::unique_ptr<PatternSnapshot> audioBlock;
    std::atomic<std::uint64_t> patternSequence { 0 };
    std::uint64_t audioSequence = 0; // audio thread only
};
} // namespace brevalon
