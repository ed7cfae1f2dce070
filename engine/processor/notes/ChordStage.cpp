/*
 * Rewrites a block of MIDI so that each note can be moved by a key split, pulled into a scale and
 * expanded into a chord. apply reads the settings once per block, then passes each note through
 * those three stages in that order; other messages go through unaltered. The scale functions work
 * on pitch classes, semitones above the root, and keep no state. The stage itself remembers only
 * the previous settings, to report when they change.
 */
#include "engine/processor/notes/ChordStage.h"

#include <algorithm>

namespace brevalon
{
namespace scales
{
    namespace
    {
        // Membership of each semitone above the root, one row per scale type.
        constexpr std::array<std::array<bool, 12>, scaleCount> scaleTable { {
            { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }, // Chromatic
            { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 }, // Major
            { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0 }, // Minor
            { 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0 }, // Dorian
            { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0 }, // Mixolydian
            { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1 }, // Harm Minor
            { 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0 }, // Penta
            { 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0 }, // Min Penta
            { 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0 }, // Blues
            { 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1 }, // Dim
        } };

        // Two descriptions of one chord: intervals are fixed semitones, steps are counted in scale
        // degrees so that the chord's quality follows the scale. fixedAlways selects the semitones
        // in every scale.
        struct ChordRow
        {
            std::array<std::int32_t, 4> intervals; // -1 ends a row
            std::array<std::int32_t, 4> steps;     // scale degrees above the note
            bool fixedAlways;
        };

        constexpr std::array<ChordRow, chordTypeCount> chordTable { {
            { { 0, 4, 7, -1 }, { 0, 2, 4, -1 }, false },  // Triad
            { { 0, 4, 7, 10 }, { 0, 2, 4, 6 }, false },   // 7th
            { { 0, 2, 7, -1 }, { 0, 1, 4, -1 }, false },  // Sus 2
            { { 0, 5, 7, -1 }, { 0, 3, 4, -1 }, false },  // Sus 4
            { { 0, 7, 12, -1 }, { 0, 4, 7, -1 }, true },  // Power
            { { 0, 4, 7, 14 }, { 0, 2, 4, 8 }, false },   // Add9
            { { 0, 12, -1, -1 }, { 0, 7, -1, -1 }, true }, // Octave
        } };

        constexpr std::int32_t chromatic = 0;

        std::int32_t pitchClass (std::int32_t note, std::int32_t root) noexcept
        {
            // The second modulo handles notes below the root, where % gives a negative result:
            // note 2 with root 5 gives -3, then 9.
            return ((note - root) % 12 + 12) % 12;
        }

        bool inScale (std::int32_t pc, std::int32_t type) noexcept
        {
            // Wrapping here lets quantise pass pc - k and pc + k without keeping them in 0..11.
            return scaleTable[(size_t) std::clamp (type, 0, scaleCount - 1)][(size_t) (((pc % 12) + 12) % 12)];
        }
    } // namespace

    ScaleNotes scaleNotes (std::int32_t type) noexcept
    {
        const auto& row = scaleTable[(size_t) std::clamp (type, 0, scaleCount - 1)];
        ScaleNotes result;
        // Packs the members in ascending order, so an index into semitones is a scale degree.
        for (std::int32_t s = 0; s < 12; ++s)
            if (row[(size_t) s])
                result.semitones[(size_t) result.count++] = s;
        return result;
    }

    std::int32_t quantise (std::int32_t note, std::int32_t root, std::int32_t type) noexcept
    {
        const std::int32_t pc = pitchClass (note, root);
        if (inScale (pc, type))
            return std::clamp (note, 0, 127);

        // Searches outwards from the note and tries the lower neighbour first, so ties resolve
        // downwards: in C major, 61 becomes 60 and not 62. Six steps each way reach all twelve
        // pitch classes.
        for (std::int32_t k = 1; k <= 6; ++k)
        {
            if (inScale (pc - k, type))
                return std::clamp (note - k, 0, 127);
            if (inScale (pc + k, type))
                return std::clamp (note + k, 0, 127);
        }

        return std::clamp (note, 0, 127); // unreachable: every scale holds its root
    }

    std::int32_t buildChord (std::int32_t note, std::int32_t root, std::int32_t type, std::int32_t chordType,
                             std::int32_t inversion, std::array<std::int32_t, 4>& out) noexcept
    {
        const auto scale = scaleNotes (type);
        const std::int32_t pc = pitchClass (note, root);

        std::int32_t i = -1;
        for (std::int32_t k = 0; k < scale.count; ++k)
            if (scale.semitones[(size_t) k] == pc)
                i = k;
        // A note outside the scale has no degree to build on. Zero tells the caller to play it
        // alone.
        if (i < 0)
            return 0;

        const auto& row = chordTable[(size_t) std::clamp (chordType, 0, chordTypeCount - 1)];
        // In the chromatic scale a degree is one semitone, so the steps 0, 2, 4 of a triad would
        // form a cluster; the fixed intervals are used instead.
        const bool fixed = row.fixedAlways || std::clamp (type, 0, scaleCount - 1) == chromatic;
        const std::int32_t h = scale.count;

        std::int32_t j = 0;
        for (size_t e = 0; e < 4; ++e)
        {
            if (row.intervals[e] < 0)
                break;

            if (fixed)
            {
                out[e] = row.intervals[e];
            }
            else
            {
                const std::int32_t degree = i + row.steps[e];
                // Degrees past the top of the scale continue an octave higher. For B in C major, i
                // = 6 and the triad's degrees are 6, 8, 10: semitones 11, 14 and 17, less 11, give
                // 0, 3, 6.
                out[e] = scale.semitones[(size_t) (degree % h)] + 12 * (degree / h) - scale.semitones[(size_t) i];
            }
            ++j;
        }

        const std::int32_t t = std::clamp (inversion, 0, inversionCount - 1);
        if (t >= 1 && t <= 3)
        {
            // Raises the lowest t notes by an octave but leaves at least the last in place: a
            // triad 0, 4, 7 at t = 1 becomes 12, 4, 7. The result is not sorted again.
            for (std::int32_t e = 0; e < std::min (t, j - 1); ++e)
                out[(size_t) e] += 12;
        }
        else if (t == 4 && j >= 3)
        {
            // Opens the chord by lifting its second note, so 0, 4, 7 becomes 0, 16, 7. Two-note
            // chords are left alone.
            out[1] += 12;
        }

        return j;
    }
} // namespace scales

namespace notes
{
    // Reads only the controls that are in use. The others keep their initial values, so moving a
    // control of a switched-off feature does not count as a change in apply.
    ChordStage::Settings ChordStage::readSettings (const NoteParameters& parameters) noexcept
    {
        Settings s;
        s.chordOn = isOn (parameters.chordOn, false);
        const std::int32_t type = choiceIndexFromNormalised (params::readOr (parameters.scaleType, 0.0f), scales::scaleCount);
        // Chords need a root and a scale to count degrees in, so they activate the scale stage
        // even when the type is chromatic.
        s.scaleActive = s.chordOn || type != 0;
        s.splitOn = isOn (parameters.keySplitOn, false);

        if (s.scaleActive)
        {
            const float root = params::readOr (parameters.scaleRoot, 0.0f);
            // Splits 0..1 into twelve equal parts: 0.5 gives 6, and 1.0 would give 12, hence the
            // clamp to 11.
            s.root = std::clamp ((std::int32_t) std::floor (std::clamp (root, -1.0f, 2.0f) * 12.0f), 0, 11);
            s.scaleType = type;
        }

        if (s.chordOn)
        {
            s.chordType = choiceIndexFromNormalised (params::readOr (parameters.chordType, 0.0f), scales::chordTypeCount);
            s.inversion = choiceIndexFromNormalised (params::readOr (parameters.chordInversion, 0.0f), scales::inversionCount);
        }

        if (s.splitOn)
        {
            const float split = std::clamp (params::readOr (parameters.keySplitNote, 0.0f), 0.0f, 1.0f);
            s.splitNote = (std::int32_t) std::lround (split * 127.0f);
        }

        return s;
    }

    bool ChordStage::apply (const juce::MidiBuffer& notes, juce::MidiBuffer& synthMidi, juce::MidiBuffer& work,
                            const NoteParameters& parameters) noexcept
    {
        const auto settings = readSettings (parameters);
        // The first block has nothing to compare with and reports no change. Note-offs are mapped
        // with the current settings, so they match the pitches of earlier note-ons only while the
        // settings stay the same; the result tells the caller when that ends.
        const bool changed = havePrevious && ! (settings == previous);
        previous = settings;
        havePrevious = true;

        work.clear();

        for (const auto event : notes)
        {
            const auto* bytes = event.data;
            // Messages shorter than three bytes get status 0 and are passed on as other messages.
            const int status = event.numBytes >= 3 ? (bytes[0] & 0xf0) : 0;
            const bool isNoteEvent = status == 0x90 || status == 0x80;

            if (! isNoteEvent)
            {
                addMidiMessage (work, event);
                continue;
            }

            const int channel = (bytes[0] & 0x0f) + 1;
            const bool noteOn = status == 0x90 && bytes[2] > 0;
            const int velocity = bytes[2];
            std::int32_t n = bytes[1] & 0x7f;

            // Moves the two sides apart by an octave: with the split at 60, note 59 becomes 47 and
            // 60 becomes 72.
            if (settings.splitOn)
                n = std::clamp (n + (n < settings.splitNote ? -12 : 12), 0, 127);

            // Has to run before buildChord, which finds only notes of the scale. A result clamped
            // at the edge of the MIDI range may still lie outside it, and then sounds as a single
            // note.
            if (settings.scaleActive)
                n = scales::quantise (n, settings.root, settings.scaleType);

            const auto emit = [&] (std::int32_t pitch)
            {
                pitch = std::clamp (pitch, 0, 127);
                // Offs take the same path as ons, so releasing a key releases each note of its
                // chord.
                if (noteOn)
                    addNoteOn (work, channel, pitch, velocity, event.samplePosition);
                else
                    addNoteOff (work, channel, pitch, event.samplePosition);
            };

            std::array<std::int32_t, 4> intervals {};
            const std::int32_t k = settings.chordOn ? scales::buildChord (n, settings.root, settings.scaleType,
                                                                            settings.chordType, settings.inversion,
                                                                            intervals)
                                                    : 0;
            if (k > 0)
            {
                for (std::int32_t e = 0; e < k; ++e)
                    emit (n + intervals[(size_t) e]);
            }
            else
            {
                emit (n);
            }
        }

        // Swapping avoids a copy and leaves the former contents of synthMidi in work, which is why
        // work is cleared on entry.
        work.swapWith (synthMidi);
        return changed;
    }
} // namespace notes
} // namespace brevalon
