#pragma once

#include "engine/processor/notes/NoteEvents.h"

namespace brevalon::notes
{
// A single note of a chosen length that the pattern editor sounds on the
// running synthesiser. The request is one atomic word: the editor stores it,
// the audio thread swaps it with -1, so it is taken exactly once and neither
// side ever waits.
class AuditionNote
{
public:
    // Message thread. Packs note (bits 0-6), velocity 1..127 (bits 7-13) and
    // the length in milliseconds 1..16383 (bits 14 up), replacing any request
    // not yet taken. A level that is not a number sounds at velocity 1.
    void requestAuditionNote (std::int32_t note, float level, std::int32_t lengthMs) noexcept;

    // Audio thread, once per block after the arpeggiator: starts a taken request
    // at offset 0 (ending the previous audition note) and ends the sounding
    // note when its time has run out.
    void playAudition (juce::MidiBuffer& notes, int numSamples, double sampleRate) noexcept;

    // Audio thread: the sounding note back to none without a note-off.
    void forgetSounding() noexcept { auditionNote = -1; }

    std::atomic<std::int32_t> auditionRequest { -1 };
    std::int32_t auditionNote = -1;
    double auditionRemaining = 0.0; // samples
};

// Derives the modulation source "velocity" and the trackers' last note from
// the last note-on of each block.
class VelocityTracker
{
public:
    // Audio thread, after the audition note and before the global modulators.
    void trackVelocity (const juce::MidiBuffer& notes, const NoteParameters& parameters) noexcept;

    std::atomic<float> velocitySource { 0.5f }; // curved velocity 0..1 of the last note-on
    std::atomic<float> lastNote { 0.0f };       // its note number / 127
};
} // namespace brevalon::notes
