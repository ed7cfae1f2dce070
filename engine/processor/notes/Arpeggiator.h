#pragma once

#include "engine/processor/notes/NoteEvents.h"

#include <juce_core/juce_core.h>

namespace brevalon
{
namespace arp
{
    // The twelve modes of "arp-mode", in choice order.
    enum Mode : std::int32_t
    {
        up = 0,
        down,
        upDown,
        upDownExclusive,
        converge,
        diverge,
        thumb,
        pinky,
        random,
        randomNoRepeat,
        asPlayed,
        chord,
        modeCount
    };

    // The longest sequence the builder writes: 128 notes over 4 octaves, played up and down.
    inline constexpr int maxSequenceLength = 1024;
    // The most input notes a sequence is built from.
    inline constexpr int maxBuildNotes = 128;

    // Builds the step sequence of mode (0..11) over octaves (1..4) from the
    // note numbers (in played order) into out, which is cleared first. At most
    // maxBuildNotes notes are used and at most maxSequenceLength entries
    // written, so a vector that reserved maxSequenceLength never allocates.
    void buildNoteList (std::int32_t mode, std::int32_t octaves, const std::vector<std::int32_t>& notes,
                        std::vector<std::int32_t>& out) noexcept;
} // namespace arp

namespace notes
{
    // A note the arpeggiator started and has not ended yet.
    struct ArpNote
    {
        std::int32_t note = 0;
        double remaining = 0.0; // samples
    };

    // The arpeggiator: turns the held (or latched) notes into a timed stream of
    // notes on MIDI channel 1, sample-accurate inside each block. Audio thread only.
    class Arpeggiator
    {
    public:
        static constexpr int soundingCapacity = 128;

        Arpeggiator();

        // Once per block. samplesPerStep is the note-rate step; input is this
        // block's copy of the played notes; random is the processor's generator.
        void run (juce::MidiBuffer& notes, const NoteParameters& parameters, const BlockInfo& block,
                  double samplesPerStep, bool arpOn, std::span<const HeldNote> input, juce::Random& random) noexcept;

        // The step position back to the first step (step timer and counters 0,
        // no pending repeat, last index -1); sounding notes continue.
        void resetPosition() noexcept;
        // Forgets the sounding notes without sending note-offs (the caller ends them).
        void forgetSounding() noexcept { arpSounding.clear(); }
        // Both, as when "arp-on" switches or on controller 120 or 123.
        void reset() noexcept
        {
            forgetSounding();
            resetPosition();
        }

        // The step length factor (0.45 to 1.55) of a step; draws from random.
        static double grooveFactor (std::int32_t step, const NoteParameters& parameters, const BlockInfo& block,
                                    juce::Random& random) noexcept;

        // Ends every sounding copy of note at sampleOffset; then, for a velocity
        // above 0, starts it again for lengthSamples.
        void playArpNote (juce::MidiBuffer& notes, std::int32_t note, float velocity, int sampleOffset,
                          double lengthSamples) noexcept;

        // The modulation source "arp": 1 while a note sounds.
        bool isSounding() const noexcept { return ! arpSounding.empty(); }

        // A float 0 to 0.9999999 from the generator's 32-bit output.
        static float randomFloat (juce::Random& random) noexcept;

        // Running state (public for the processor's display and for tests).
        std::vector<ArpNote> arpSounding;
        std::vector<std::int32_t> arpSequence;
        std::vector<std::int32_t> arpBuiltFrom;
        std::vector<std::int32_t> arpScratch;
        std::int32_t arpBuiltMode = -1;
        std::int32_t arpBuiltOctaves = -1;
        double arpStepTimer = 0.0;
        std::int32_t arpStepCount = 0;
        std::int32_t arpLastIndex = -1;
        std::int32_t arpCycleCount = 0;
        std::int32_t arpShiftOffset = 0;
        std::int32_t arpRepeatsLeft = 0;
        std::int32_t arpCurrentNote = -1;
        float arpCurrentVelocity = 0.8f;
        double arpSubStep = 0.0;

    private:
        void rebuildIfNeeded (std::int32_t mode, std::int32_t octaves, std::span<const HeldNote> input) noexcept;
        void endAll (juce::MidiBuffer& notes) noexcept;
    };
} // namespace notes
} // namespace brevalon
