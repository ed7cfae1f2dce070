// The key page's scale keyboard: which keys each scale on each root lights,
// the chord keys, the caption, and a picture that marks the root.

#include "ModulatorTestSupport.h"

#include "engine/processor/notes/ChordStage.h"
#include "ui/pages/modulation/ScaleKeyboard.h"

namespace brevalon
{
namespace
{
    // Sets parameters, reads a ScaleKeyboard from them and compares it with the scale and chord
    // tables of the engine. Each call of keyboard() reads the parameters again, so a test sets
    // them first and then asks. The last test paints the keyboard instead and compares single
    // pixels between different roots.
    class ScaleKeyboardTest : public test::ModulatorTest
    {
    protected:
        // Aims at the middle of the choice's slot, away from the borders where rounding could pick
        // a neighbour. Choice 5 of 12 becomes 5.5 / 12 = 0.458.
        void choose (const juce::String& id, int index, int count) { set (id, ((float) index + 0.5f) / (float) count); }

        ScaleKeyboard keyboard() { return ScaleKeyboard::read (processor.parameters); }
    };
} // namespace

TEST_F (ScaleKeyboardTest, EveryRootLightsTheNotesOfItsScale)
{
    // The chord switch matters here: with it off, type 0 lights every key whatever its table says,
    // which is why the check below makes an exception for it.
    set ("chord-on", 0.0f);
    for (int type = 0; type < scales::scaleCount; ++type)
    {
        choose ("scale-type", type, scales::scaleCount);
        const auto notes = scales::scaleNotes (type);
        for (int root = 0; root < 12; ++root)
        {
            choose ("scale-root", root, 12);
            const auto k = keyboard();
            ASSERT_EQ (k.root, root);
            ASSERT_EQ (k.scaleType, type);
            std::array<bool, 12> expected {};
            // The notes wrap into one octave: root 11 with a semitone of 4 gives 15, which is
            // pitch 3.
            for (int i = 0; i < notes.count; ++i)
                expected[(size_t) ((root + notes.semitones[(size_t) i]) % 12)] = true;
            for (int pitch = 0; pitch < 12; ++pitch)
                EXPECT_EQ (k.inScale (pitch), type == 0 || expected[(size_t) pitch])
                    << "type " << type << " root " << root << " pitch " << pitch;
        }
    }

    // Chromatic lights every key with the chord off, and as its row says with it on.
    choose ("scale-type", 0, scales::scaleCount);
    choose ("scale-root", 5, 12);
    EXPECT_FALSE (keyboard().scaleActive);
    set ("chord-on", 1.0f);
    EXPECT_TRUE (keyboard().scaleActive);
    const auto chromatic = scales::scaleNotes (0);
    int lit = 0;
    for (int pitch = 0; pitch < 12; ++pitch)
        lit += keyboard().inScale (pitch) ? 1 : 0;
    // With the chord on, type 0 follows its own table, so as many pitches are lit as the table has
    // notes.
    EXPECT_EQ (lit, chromatic.count);
}

TEST_F (ScaleKeyboardTest, ChordKeysFoldIntoTheTwoOctaves)
{
    set ("chord-on", 0.0f);
    std::array<int, 4> keys {};
    EXPECT_EQ (keyboard().chordKeys (keys), 0) << "no chord while it is off";
    set ("chord-on", 1.0f);
    // The scale type stays at 1 throughout and matches the 1 passed to buildChord below; the loops
    // vary only root, chord and inversion.
    choose ("scale-type", 1, scales::scaleCount);
    bool folded = false;
    for (int root = 0; root < 12; ++root)
        for (int chord = 0; chord < scales::chordTypeCount; ++chord)
            for (int inversion = 0; inversion < scales::inversionCount; ++inversion)
            {
                choose ("scale-root", root, 12);
                choose ("chord-type", chord, scales::chordTypeCount);
                choose ("chord-inversion", inversion, scales::inversionCount);
                std::array<std::int32_t, 4> intervals {};
                const int expected = scales::buildChord (root, root, 1, chord, inversion, intervals);
                const int n = keyboard().chordKeys (keys);
                int below = 0;
                // Counts the notes at or above key 0. Notes under it are expected to be dropped,
                // while notes past key 23 are folded back and still count.
                for (int i = 0; i < expected; ++i)
                    below += root + intervals[(size_t) i] >= 0 ? 1 : 0;
                EXPECT_EQ (n, below);
                for (int i = 0; i < n; ++i)
                {
                    EXPECT_GE (keys[(size_t) i], 0);
                    EXPECT_LE (keys[(size_t) i], 23);
                    // A folded key may differ from its note by whole octaves only. Root 11 with an
                    // interval of 16 is 27; shown on key 15 it leaves 15 - 27 = -12, which is 0
                    // modulo 12.
                    EXPECT_EQ (((keys[(size_t) i] - root - intervals[(size_t) i]) % 12 + 12) % 12, 0);
                    // Remembers whether some note really lay past key 23, since without one the
                    // range checks above would prove nothing about folding.
                    folded = folded || root + intervals[(size_t) i] > 23;
                }
            }
    EXPECT_TRUE (folded) << "some chord reaches past the second octave";
}

TEST_F (ScaleKeyboardTest, TheCaptionNamesRootScaleAndSplit)
{
    choose ("scale-root", 6, 12);
    choose ("scale-type", 3, scales::scaleCount);
    set ("key-split-on", 0.0f);
    EXPECT_EQ (keyboard().caption (processor.parameters), "F# " + parameter ("scale-type")->getCurrentValueAsText().toUpperCase());
    set ("key-split-on", 1.0f);
    set ("key-split-note", 0.5f);
    EXPECT_EQ (keyboard().splitNote, 64);
    // Note 64 reads as E4, so the caption's numbering puts note 60 at C4.
    EXPECT_TRUE (keyboard().caption (processor.parameters).endsWith ("   SPLIT E4"));
}

TEST_F (ScaleKeyboardTest, TheRootIsMarkedOnWhiteAndBlackKeys)
{
    juce::Component panel;
    // Fourteen white keys of 20 px and 1 px of margin make 281, so the keys fall on whole pixels.
    const juce::Rectangle<float> area (0.0f, 0.0f, 281.0f, 100.0f);
    const auto paint = [&]
    {
        juce::Image image (juce::Image::ARGB, 281, 100, true);
        juce::Graphics g (image);
        paintScaleKeyboard (g, area, panel, processor.parameters);
        return image;
    };
    choose ("scale-type", 1, scales::scaleCount);
    set ("chord-on", 0.0f);
    // White key i spans 1 + 20 i .. 1 + 20 (i + 1); black keys cover the upper 60 % only.
    const int lowY = 90;
    choose ("scale-root", 0, 12);
    const auto onC = paint();
    choose ("scale-root", 7, 12); // G: C is still in the scale, no longer the root
    const auto onG = paint();
    // Key 0 starts at x = 1, so x = 2 is just inside its left edge, where the outline runs. The
    // second C is key 7 and is sampled at 1 + 140 + 1 = 142.
    EXPECT_NE (onC.getPixelAt (2, lowY), onG.getPixelAt (2, lowY)) << "the root outline on C";
    EXPECT_NE (onC.getPixelAt (1 + 7 * 20 + 1, lowY), onG.getPixelAt (1 + 7 * 20 + 1, lowY)) << "and on the second C";

    choose ("scale-root", 1, 12); // C#: a black root
    const auto onCSharp = paint();
    // This gives 1 + ceil (13.2) = 15. The sample at x = 17, y = 20 lies inside the black key, and
    // the picture with root G serves as the unmarked one.
    const int blackLeft = 1 + (int) std::ceil (0.66f * 20.0f);
    EXPECT_NE (onCSharp.getPixelAt (blackLeft + 2, 20), onG.getPixelAt (blackLeft + 2, 20)) << "the dark outline on C#";
}
} // namespace brevalon
