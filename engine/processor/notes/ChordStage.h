#pragma once

#include "engine/processor/notes/NoteEvents.h"

namespace brevalon
{
namespace scales
{
    inline constexpr int scaleCount = 10;
    inline constexpr int chordTypeCount = 7;
    inline constexpr int inversionCount = 5;

    // The semitones above the root of one scale, ascending.
    struct ScaleNotes
    {
        std::array<std::int32_t, 12> semitones {};
        std::int32_t count = 0;
    };

    // The notes of scale type 0..9 (clamped): "Chromatic", "Major", "Minor",
    // "Dorian", "Mixolydian", "Harm Minor", "Penta", "Min Penta", "Blues", "Dim".
    ScaleNotes scaleNotes (std::int32_t type) noexcept;

    // The nearest note of the scale on root (0 = C); ties go down. 0 to 127.
    std::int32_t quantise (std::int32_t note, std::int32_t root, std::int32_t type) noexcept;

    // The intervals of chord type 0..6 ("Triad", "7th", "Sus 2", "Sus 4",
    // "Power", "Add9", "Octave") built on note in the scale, inverted by
    // inversion 0..4 ("Root", "1st", "2nd", "3rd", "Open"). Returns their
    // number, 0 when the note is not in the scale.
    std::int32_t buildChord (std::int32_t note, std::int32_t root, std::int32_t type, std::int32_t chordType,
                             std::int32_t inversion, std::array<std::int32_t, 4>& out) noexcept;
} // namespace scales

namespace notes
{
    // The last note stage: moves every note event by the key split, quantises
    // it to the scale and builds the chord on it; all other events pass in
    // place. Audio thread only.
    class ChordStage
    {
    public:
        // The settings of one block, each 0 while its feature is off.
        struct Settings
        {
            bool scaleActive = false;
            bool chordOn = false;
            bool splitOn = false;
            std::int32_t root = 0;
            std::int32_t scaleType = 0;
            std::int32_t chordType = 0;
            std::int32_t inversion = 0;
            std::int32_t splitNote = 0;

            bool operator== (const Settings&) const = default;
        };

        static Settings readSettings (const NoteParameters& parameters) noexcept;

        // Preparing the processor: the next block stores its settings without cutting notes.
        void prepare() noexcept { havePrevious = false; }

        // Rewrites notes into work and swaps work with synthMidi, which then holds
        // the rewritten events (work keeps the old ones). True when a setting
        // changed since the previous block: the caller then stops all notes of
        // the synthesiser and forgets the arpeggiator's sounding notes.
        bool apply (const juce::MidiBuffer& notes, juce::MidiBuffer& synthMidi, juce::MidiBuffer& work,
                    const NoteParameters& parameters) noexcept;

        Settings previous;
        bool havePrevious = false;
    };
} // namespace notes
} // namespace brevalon
