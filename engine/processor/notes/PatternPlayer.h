#pragma once

#include "engine/modulation/PatternHandover.h"
#include "engine/processor/notes/NoteEvents.h"

namespace brevalon::notes
{
// "seq-trigger" is "Host" (bound and its choice index 1).
bool sequencerFollowsHost (const NoteParameters& parameters) noexcept;

// Whether the pattern sequencer plays the notes in this block: the pattern
// holds a note, "seq-notes" is on (or unbound) and, while following the host,
// "seq-follow" is on (a missing "seq-follow" counts as off).
bool isSequencerActive (const NoteParameters& parameters, const PatternSnapshot& pattern) noexcept;

// Start tick of a pattern note after swing (0 to 1): notes on an odd sixteenth
// move late by up to 0.36 of a sixteenth; the result is capped at length - 1.
double swungStart (std::int32_t start, double swing, double length) noexcept;

// A note the sequencer started and has not ended yet.
struct SequencerNote
{
    std::int32_t note = 0;
    double remaining = 0.0; // samples
    float level = 0.0f;
};

// Plays the notes of the audio thread's pattern copy into the block's note
// buffer on MIDI channel 1, sample by sample, started by the first key
// ("Key") or locked to the host's beat ("Host"). Audio thread only, except
// sequencerPlayhead, which the editor reads.
class PatternSequencer
{
public:
    static constexpr int soundingCapacity = 122;

    PatternSequencer();

    // Once per block, right after the MIDI stage. arpNotes are the notes the
    // players use; firstNoteSample is the offset of the note-on that made them
    // non-empty in this block (-1 when none did).
    void run (juce::MidiBuffer& notes, const NoteParameters& parameters, const BlockInfo& block,
              const PatternSnapshot& pattern, std::span<const HeldNote> arpNotes, int firstNoteSample) noexcept;

    // Controller 120 or 123: the sounding notes are forgotten without note-offs.
    void forgetSounding() noexcept { sequencerSounding.clear(); }
    // A restored state: nothing sounding, position 0, playhead -1, no transpose.
    void reset() noexcept;

    // The modulation source "sequencer": 1 while a note sounds.
    bool isSounding() const noexcept { return ! sequencerSounding.empty(); }

    std::vector<SequencerNote> sequencerSounding;
    double sequencerPosition = 0.0; // ticks within the pattern
    bool sequencerPlaying = false;
    bool sequencerHeld = false;
    double expectedHostBeat = -1.0;
    std::int32_t sequencerTranspose = 0;

    // Published for the lane player and the editor.
    double sequencerAdvance = 0.0; // ticks advanced in this block, 0 when not playing
    bool lanesRestart = false;     // the position was set anew in this block
    double lanesHostBeat = -1.0;   // the host beat it was set from, -1 otherwise
    double sequenceLength = 80640.0;
    double sequenceRate = 1.0;
    std::atomic<double> sequencerPlayhead { -1.0 }; // position after the block, -1 when stopped

private:
    void endAll (juce::MidiBuffer& notes) noexcept;
    void startNote (juce::MidiBuffer& notes, const PatternNote& note, double length, double ticksPerSample,
                    double gate, bool legato, int t) noexcept;
};

// Moves the four automation lanes along their own positions and publishes one
// value per lane (the modulation sources "lane1" to "lane4"). Audio thread
// only, except the playheads, which the editor reads.
class LanePlayer
{
public:
    static constexpr int laneCount = 4;

    LanePlayer();

    // Once per block, after the sequencer. keyTriggered (set by any note-on of
    // the MIDI stage) is cleared at the end.
    void run (const NoteParameters& parameters, const BlockInfo& block, const PatternSnapshot& pattern,
              const PatternSequencer& sequencer, bool& keyTriggered) noexcept;

    std::array<double, laneCount> lanePositions {};
    std::array<std::atomic<double>, laneCount> lanePlayheads;
    std::array<float, laneCount> laneValues {};
};
} // namespace brevalon::notes
