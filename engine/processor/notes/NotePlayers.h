#pragma once

// The note players of the audio callback, in one object the processor owns:
// the pattern sequencer and its four lanes, the arpeggiator, the audition note,
// the velocity stage and the chord, scale and key-split stage, with the note
// lists of the MIDI stage they read and the parameters they are bound to.
//
// The processor's stage functions forward here once per block, in this order
// (after the MIDI stage has filled the note lists and the generated buffer):
//   runSequencer, runLanes, snapshotArpInput, (reset the arpeggiator's
//   position when notes arrived after none), runArpeggiator, playAudition,
//   trackVelocity, (global modulators), applyChordsAndScale.
// Everything they use is reserved when the object is built; none of them
// allocates, locks or waits.

#include "engine/processor/notes/Arpeggiator.h"
#include "engine/processor/notes/AuditionNote.h"
#include "engine/processor/notes/ChordStage.h"
#include "engine/processor/notes/NoteEvents.h"
#include "engine/processor/notes/PatternPlayer.h"

namespace brevalon::notes
{
class NotePlayers
{
public:
    // Bound once by the processor (see NoteParameters::bind).
    NoteParameters parameters;
    NoteLists lists;

    PatternSequencer sequencer;
    LanePlayer lanes;
    Arpeggiator arpeggiator;
    AuditionNote audition;
    VelocityTracker velocity;
    ChordStage chords;

    // Preparing the processor: the first block after it stores the chord
    // settings without cutting notes.
    void prepare() noexcept { chords.prepare(); }

    //==== Per block, in the callback's order ===================================
    bool sequencerFollowsHost() const noexcept { return notes::sequencerFollowsHost (parameters); }
    bool isSequencerActive (const PatternSnapshot& pattern) const noexcept
    {
        return notes::isSequencerActive (parameters, pattern);
    }

    void runSequencer (juce::MidiBuffer& generated, const BlockInfo& block, const PatternSnapshot& pattern) noexcept
    {
        sequencer.run (generated, parameters, block, pattern, lists.arpNotes, lists.firstNoteSample);
    }

    void runLanes (const BlockInfo& block, const PatternSnapshot& pattern) noexcept
    {
        lanes.run (parameters, block, pattern, sequencer, lists.keyTriggered);
    }

    void snapshotArpInput() noexcept { lists.snapshotArpInput(); }

    void runArpeggiator (juce::MidiBuffer& generated, const BlockInfo& block, double samplesPerStep, bool arpOn,
                         juce::Random& random) noexcept
    {
        arpeggiator.run (generated, parameters, block, samplesPerStep, arpOn, lists.arpInput, random);
    }

    void playAudition (juce::MidiBuffer& generated, const BlockInfo& block) noexcept
    {
        audition.playAudition (generated, block.numSamples, block.sampleRate);
    }

    void trackVelocity (const juce::MidiBuffer& generated) noexcept { velocity.trackVelocity (generated, parameters); }

    // Rewrites generated into synthMidi (through work). True when a chord,
    // scale or split setting changed: the caller then stops all of the
    // synthesiser's notes with tail-off; the arpeggiator's sounding notes are
    // already forgotten here.
    bool applyChordsAndScale (const juce::MidiBuffer& generated, juce::MidiBuffer& synthMidi,
                              juce::MidiBuffer& work) noexcept
    {
        const bool cut = chords.apply (generated, synthMidi, work, parameters);
        if (cut)
            arpeggiator.forgetSounding();
        return cut;
    }

    //==== Resets =============================================================
    // "arp-on" switched: sounding notes forgotten, position back to the start.
    void resetArpeggiator() noexcept { arpeggiator.reset(); }
    // Notes arrived after none were held: the arpeggio starts from its first step.
    void restartArpeggio() noexcept { arpeggiator.resetPosition(); }
    // Controller 120 or 123 (after the MIDI stage cleared the note lists): both
    // players forget their sounding notes without note-offs.
    void allNotesController() noexcept
    {
        arpeggiator.reset();
        sequencer.forgetSounding();
    }
    // A restored state: the sequencer back to its start.
    void resetSequencer() noexcept { sequencer.reset(); }

    //==== Message thread =====================================================
    void requestAuditionNote (std::int32_t note, float level, std::int32_t lengthMs) noexcept
    {
        audition.requestAuditionNote (note, level, lengthMs);
    }
};
} // namespace brevalon::notes
