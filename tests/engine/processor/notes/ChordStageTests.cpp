/*
 * Checks the scale and chord arithmetic first, and then the stage that applies it to MIDI events.
 * In the stage a note passes through the key split, then the scale, then the chord, while other
 * events keep their place. Chord intervals are counted from the played note and need a note of the
 * scale, so quantising has to come first. The stage also remembers the settings of the previous
 * block and reports a cut when one that is in use has changed. ChordRig keeps the stage and its
 * two buffers alive across blocks, because both that comparison and the buffer swap depend on the
 * block before.
 */
#include "NoteTestSupport.h"

#include "engine/processor/notes/ChordStage.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;
using namespace brevalon::notes;
using namespace brevalon::notes::test;

// The values are positions in the scale-type choice and are also handed directly to the scale
// functions, so they must follow the order of the scale table. The gaps are scales these tests do
// not name.
enum ScaleType
{
    chromatic = 0,
    major = 1,
    minor = 2,
    pentatonic = 6,
    minorPentatonic = 7,
    blues = 8,
};

enum ChordType
{
    triad = 0,
    seventh = 1,
    sus2 = 2,
    sus4 = 3,
    power = 4,
    add9 = 5,
    octave = 6,
};

// Roots are given as semitones above C.
constexpr int C = 0, D = 2, A = 9;

TEST (Scales, ScaleNotesListTheSemitonesInOrder)
{
    const auto major = scales::scaleNotes (1);
    EXPECT_EQ (major.count, 7);
    EXPECT_EQ (std::vector<int> (major.semitones.begin(), major.semitones.begin() + major.count),
               (std::vector<int> { 0, 2, 4, 5, 7, 9, 11 }));
    EXPECT_EQ (scales::scaleNotes (-4).count, 12); // clamped to "Chromatic"
    EXPECT_EQ (scales::scaleNotes (99).count, 8);  // clamped to "Dim"
}

TEST (Scales, QuantiseFindsTheNearestNoteAndTiesGoDown)
{
    struct Case
    {
        int note;
        int root;
        int type;
        int expected;
    };
    // A note's place in the scale is its distance from the root, wrapped to one octave. Note 0 on
    // root 1 is -1, which wraps to 11, the seventh note of a major scale, so it stays as it is.
    const std::vector<Case> cases {
        { 61, C, major, 60 },           // C#: C and D are as near; down wins
        { 66, C, major, 65 },           // F#: F and G, down wins
        { 64, C, minorPentatonic, 63 }, // E: D# one down before F one up
        { 64, C, major, 64 },           // in the scale
        { 63, D, major, 62 },           // D major: D# goes to D
        { 0, 1, major, 0 },             // C in C# major is its leading note
        { 70, A, pentatonic, 69 },      // A pentatonic: A# -> A (B is as near)
        { 63, A, pentatonic, 64 },      // D# -> E (D is two down)
        { 66, C, blues, 66 },
        { 1, C, minorPentatonic, 0 },
        { 127, C, chromatic, 127 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (scales::quantise (c.note, c.root, c.type), c.expected)
            << "note " << c.note << ", root " << c.root << ", type " << c.type;
}

TEST (Scales, ChordsAreBuiltOnTheNotesOwnDegree)
{
    struct Case
    {
        int note;
        int root;
        int type;
        int chord;
        int inversion;
        std::vector<int> expected;
    };
    // Chord notes are taken from every second degree, starting at the played note: in C major, 64
    // gives E, G and B, or 0, 3, 7. With five notes to the scale, the same steps from C give C, E
    // and A, or 0, 4, 9. An inversion raises that many of the first notes by 12 without sorting
    // them again, so the seventh chord 0, 4, 7, 11 becomes 12, 16, 19, 11.
    const std::vector<Case> cases {
        { 60, C, major, triad, 0, { 0, 4, 7 } },
        { 64, C, major, triad, 0, { 0, 3, 7 } },         // E minor
        { 71, C, major, triad, 0, { 0, 3, 6 } },         // B diminished
        { 67, C, major, seventh, 0, { 0, 4, 7, 10 } },   // G dominant seventh
        { 62, C, major, sus2, 0, { 0, 2, 7 } },
        { 62, C, major, sus4, 0, { 0, 5, 7 } },
        { 60, C, major, add9, 0, { 0, 4, 7, 14 } },
        { 64, C, chromatic, triad, 0, { 0, 4, 7 } },     // fixed rows: always major
        { 61, C, chromatic, seventh, 0, { 0, 4, 7, 10 } },
        { 63, C, minor, power, 0, { 0, 7, 12 } },        // fixed whatever the scale
        { 62, C, major, octave, 0, { 0, 12 } },
        { 60, C, pentatonic, triad, 0, { 0, 4, 9 } },    // five-note scale degrees
        { 60, C, major, triad, 1, { 12, 4, 7 } },
        { 60, C, major, triad, 2, { 12, 16, 7 } },
        { 60, C, major, triad, 3, { 12, 16, 7 } },       // only the first two of three
        { 60, C, major, seventh, 3, { 12, 16, 19, 11 } },
        { 60, C, major, triad, 4, { 0, 16, 7 } },        // "Open": the third an octave up
        { 62, C, major, octave, 4, { 0, 12 } },          // "Open" needs three notes
        { 62, C, major, octave, 3, { 12, 12 } },
    };

    for (const auto& c : cases)
    {
        // Four places are enough for the largest chords, and only the first count entries are
        // meaningful, since shorter chords leave the rest unused.
        std::array<std::int32_t, 4> out {};
        const int count = scales::buildChord (c.note, c.root, c.type, c.chord, c.inversion, out);
        EXPECT_EQ (std::vector<int> (out.begin(), out.begin() + count), c.expected)
            << "note " << c.note << ", type " << c.type << ", chord " << c.chord << ", inversion " << c.inversion;
    }

    // A note outside the scale has no degree to build on, so the result is an empty chord and the
    // caller has to quantise beforehand.
    std::array<std::int32_t, 4> out {};
    EXPECT_EQ (scales::buildChord (61, C, major, triad, 0, out), 0); // not in the scale
}

//==============================================================================
struct ChordRig
{
    std::vector<Event> apply (const std::vector<Event>& input)
    {
        auto notes = reservedBuffer();
        for (const auto& e : input)
        {
            // The bytes are written as given, so that a note-on with velocity 0 or a note-off with
            // a velocity reaches the stage unchanged.
            const std::uint8_t bytes[3] { (std::uint8_t) e.status, (std::uint8_t) e.note, (std::uint8_t) e.velocity };
            addMidiEvent (notes, bytes, 3, e.sample);
        }
        // The result has to be read from synthMidi after this call, because the stage writes into
        // work and then swaps the two.
        cut = stage.apply (notes, synthMidi, work, params);
        return eventsOf (synthMidi);
    }

    Parameters params;
    ChordStage stage;
    juce::MidiBuffer synthMidi = reservedBuffer();
    juce::MidiBuffer work = reservedBuffer();
    bool cut = false;
};

Event controller (int sample, int number, int value)
{
    return { sample, 0xb0, number, value };
}

TEST (ChordStage, RewritesNoteEventsAndPassesTheRestInPlace)
{
    struct Case
    {
        const char* name;
        std::function<void (Parameters&)> settings;
        std::vector<Event> input;
        std::vector<Event> expected;
    };

    // With the split at 60, note 59 goes down an octave to 47 and note 60 itself goes up to 72. A
    // note-off takes the same path as its note-on, so the off for 64 also releases the chord notes
    // 67 and 71. The scale root aims at the middle of its twelfth of the range, (2 + 0.5) / 12, so
    // rounding cannot select a neighbour.
    const std::vector<Case> cases {
        { "nothing on",
          [] (Parameters&) {},
          { on (3, 61, 90), controller (4, 1, 64), off (9, 61) },
          { on (3, 61, 90), controller (4, 1, 64), off (9, 61) } },
        { "split at 60",
          [] (Parameters& p) { p.set ("key-split-on", 1.0f).set ("key-split-note", 60.0f / 127.0f); },
          { on (0, 59, 100), on (0, 60, 100) },
          { on (0, 47, 100), on (0, 72, 100) } },
        { "velocity-0 note-on becomes a note-off",
          [] (Parameters&) {},
          { { 5, 0x93, 64, 0 } },
          { { 5, 0x83, 64, 0 } } },
        { "note-off velocity is dropped",
          [] (Parameters&) {},
          { { 5, 0x80, 64, 40 } },
          { off (5, 64) } },
        { "scale quantises",
          [] (Parameters& p) { p.choose ("scale-type", major, 10); },
          { on (2, 61, 80), off (7, 61) },
          { on (2, 60, 80), off (7, 60) } },
        { "scale on a root",
          [] (Parameters& p) { p.choose ("scale-type", major, 10).set ("scale-root", (D + 0.5f) / 12.0f); },
          { on (2, 63, 80) },
          { on (2, 62, 80) } },
        { "triad in C major",
          [] (Parameters& p) { p.set ("chord-on", 1.0f).choose ("scale-type", major, 10); },
          { on (5, 64, 100), controller (5, 64, 127), off (20, 64) },
          { on (5, 64, 100), on (5, 67, 100), on (5, 71, 100), controller (5, 64, 127), off (20, 64), off (20, 67),
            off (20, 71) } },
        { "chords quantise first, also on another channel",
          [] (Parameters& p) { p.set ("chord-on", 1.0f).choose ("scale-type", major, 10); },
          { on (0, 61, 70, 3) },
          { on (0, 60, 70, 3), on (0, 64, 70, 3), on (0, 67, 70, 3) } },
        { "chromatic chords on every note",
          [] (Parameters& p) { p.set ("chord-on", 1.0f); },
          { on (0, 61, 70) },
          { on (0, 61, 70), on (0, 65, 70), on (0, 68, 70) } },
        { "chord notes clamp at 127",
          [] (Parameters& p) { p.set ("chord-on", 1.0f).choose ("chord-type", octave, 7); },
          { on (0, 120, 70) },
          { on (0, 120, 70), on (0, 127, 70) } },
        { "split, then scale, then chord",
          [] (Parameters& p)
          {
              // The split takes 49 down to 37, the scale moves 37 to 36, and the power chord adds
              // 43 and 48. Another order of stages would give other notes.
              p.set ("key-split-on", 1.0f)
                  .set ("key-split-note", 60.0f / 127.0f)
                  .set ("chord-on", 1.0f)
                  .choose ("chord-type", power, 7)
                  .choose ("scale-type", major, 10);
          },
          { on (1, 49, 90) },
          { on (1, 36, 90), on (1, 43, 90), on (1, 48, 90) } },
    };

    for (const auto& c : cases)
    {
        ChordRig rig;
        c.settings (rig.params);
        EXPECT_EQ (rig.apply (c.input), c.expected) << c.name;
        // A new stage has no earlier settings to compare with, so its first block reports no cut
        // even though the settings differ from the defaults.
        EXPECT_FALSE (rig.cut) << c.name;
    }
}

TEST (ChordStage, ASettingsChangeCutsNotesOnceButNotAfterPrepare)
{
    ChordRig rig;
    rig.params.set ("chord-on", 1.0f).choose ("chord-type", triad, 7);

    struct Step
    {
        const char* what;
        std::function<void (ChordRig&)> change;
        bool cuts;
    };
    // The steps share one rig and build on each other, so their order matters. A cut is due only
    // when the change alters how notes are rewritten: a note-off for a held note would then go to
    // other pitches and leave the old ones sounding. Changing the chord type while chords are off
    // alters nothing, so nothing is cut.
    const std::vector<Step> steps {
        { "first block", [] (ChordRig&) {}, false },
        { "same settings", [] (ChordRig&) {}, false },
        { "chord type", [] (ChordRig& r) { r.params.choose ("chord-type", seventh, 7); }, true },
        { "settled", [] (ChordRig&) {}, false },
        { "inversion", [] (ChordRig& r) { r.params.choose ("chord-inversion", 4, 5); }, true },
        { "chord off", [] (ChordRig& r) { r.params.set ("chord-on", 0.0f); }, true },
        { "chord type while off", [] (ChordRig& r) { r.params.choose ("chord-type", power, 7); }, false },
        { "split note while split off", [] (ChordRig& r) { r.params.set ("key-split-note", 0.2f); }, false },
        { "split on", [] (ChordRig& r) { r.params.set ("key-split-on", 1.0f); }, true },
        { "root while scale inactive", [] (ChordRig& r) { r.params.set ("scale-root", 0.5f); }, false },
        { "scale type", [] (ChordRig& r) { r.params.choose ("scale-type", minor, 10); }, true },
        { "prepared, then a change", [] (ChordRig& r)
          {
              // Preparing discards the remembered settings, so the block that follows takes the
              // new scale as its starting point and does not see a change.
              r.stage.prepare();
              r.params.choose ("scale-type", blues, 10);
          },
          false },
        { "after prepare, same", [] (ChordRig&) {}, false },
    };

    for (const auto& step : steps)
    {
        step.change (rig);
        rig.apply ({ on (0, 60, 100) });
        EXPECT_EQ (rig.cut, step.cuts) << step.what;
    }
}

TEST (ChordStage, SwapsTheRewrittenEventsIntoTheSynthesiserBuffer)
{
    ChordRig rig;
    rig.apply ({ on (0, 60, 100) });
    EXPECT_EQ (eventsOf (rig.synthMidi), (std::vector<Event> { on (0, 60, 100) }));
    // The swap gives work whatever synthMidi held before, which was nothing at first.
    EXPECT_TRUE (rig.work.isEmpty());

    rig.apply ({ on (1, 62, 100) });
    EXPECT_EQ (eventsOf (rig.synthMidi), (std::vector<Event> { on (1, 62, 100) }));
    EXPECT_EQ (eventsOf (rig.work), (std::vector<Event> { on (0, 60, 100) })); // the previous block's
}
} // namespace
