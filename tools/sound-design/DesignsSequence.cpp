// The sequence sounds: each plays its own pattern from one held key (the
// renders hold C3 for two seconds, one bar at the instrument's 120 BPM), on
// its own voice. Pattern pitch 48 sounds as the key held; other keys
// transpose the pattern.

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // Every recipe below calls this before anything else. It supplies the playing hint, one common
    // loudness and the Rhythmic tag, so the recipes name only their further tags. A new recipe
    // that leaves the call out would lack the hint, the shared level and the tag that groups these
    // sounds.
    void sequence (Builder& b)
    {
        // The hint holds because the patterns are written around pitch 48. With C3 held, a pattern
        // pitch of 36 sounds an octave under the key. Hold the key seven semitones higher and each
        // pattern pitch moves up by seven with it.
        b.plays ("hold one key: the pattern plays from it in time with the tempo, and other keys transpose it");
        b.loudness (-18.0f);
        b.tag ({ "Rhythmic" });
    }

    // A short, plucked note for each step.
    void plucked (Builder& b, float decay, float release = 0.1f) { b.amp (0.001f, decay, 0.0f, release); }
    // A held note for each step, cut when the step ends.
    void gated (Builder& b, float attack = 0.003f, float release = 0.04f) { b.amp (attack, 0.3f, 0.9f, release); }
} // namespace

// Hands out the table of sequence sounds by reference, pairing a display name with a lambda that
// fills in the Builder it is given. Fetching the table designs nothing; a sound is described only
// when its lambda runs. The lambdas capture nothing, so they can be run in whatever order the
// caller likes. The entries stand in alphabetical order of name, digits first.
const std::vector<Recipe>& sequenceRecipes()
{
    // A function-local static is built once, on the first call, and lives until the program ends,
    // which is what makes returning a reference to it valid. Since C++11 that first construction
    // is also guarded when several threads arrive together. Being const, the table cannot be
    // altered by callers.
    static const std::vector<Recipe> recipes {
        { "4 Lane Machine", [] (Builder& b)
          {
              sequence (b);
              // The plucked envelope has a sustain of 0, so a note fades by itself however long
              // its step lasts. At 120 BPM a sixteenth takes 0.125 seconds, so this 0.25 second
              // decay spans two of them, which is the spacing of the notes in this pattern.
              plucked (b, 0.25f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.osc (2, "Square Width", 0.4f);
              b.filter (1, "LP", 800.0f, 0.3f, "24 dB");
              // With no length given, a character stands for one sixteenth, so sixteen of them
              // fill a 4/4 bar. A letter starts a note, a capital marks an accent and a dot leaves
              // the step empty. The letters fall on steps 0, 2, 4 and so on to 14, eight in all,
              // matching the eight pitches one to one. Adding or removing a letter therefore
              // shifts which pitch lands on which step.
              b.steps ("X.x.x.X.x.x.X.x.", { 36, 36, 48, 36, 43, 36, 46, 48 });
              // Lane points are pairs of position and value, with position counted in sixteenths
              // from 0 to 16, the length of the bar. This lane rises from 0.1 to 0.9 at mid-bar
              // and returns to 0.1, so it ends where it began and the next bar joins on without a
              // jump.
              b.lane (1, { { 0.0f, 0.1f }, { 8.0f, 0.9f }, { 16.0f, 0.1f } });
              // Unlike the first lane, this one ends at 0.0 after starting at 0.8, so the
              // resonance falls through the bar and snaps back up as the bar repeats. Equal end
              // values would remove that restart.
              b.lane (2, { { 0.0f, 0.8f }, { 16.0f, 0.0f } });
              // Two full peaks, at positions 4 and 12, put the wave at its furthest on beats two
              // and four, with a return to zero on beat three between them.
              b.lane (3, { { 0.0f, 0.0f }, { 4.0f, 1.0f }, { 8.0f, 0.0f }, { 12.0f, 1.0f }, { 16.0f, 0.0f } });
              // The second point repeats the value 0.0 at position 12 to keep the lane flat for
              // three beats. Without it the lane would climb slowly from the start of the bar
              // instead of swelling only in the last beat, with its peak at 14.
              b.lane (4, { { 0.0f, 0.0f }, { 12.0f, 0.0f }, { 14.0f, 1.0f }, { 16.0f, 0.0f } });
              // The lanes do nothing to the sound by themselves; these four routes tie each lane
              // to its own target and set how far it reaches.
              b.route ("lane1", "filter1-cutoff", 0.35f);
              b.route ("lane2", "filter1-res", 0.4f);
              b.route ("lane3", "osc1-position", 0.6f);
              b.route ("lane4", "osc2-level", 0.4f);
              b.is ("a four-lane machine: a saw and square bass line whose filter, resonance, wave and square are each drawn by an automation lane");
              b.moves ("the four lanes redraw the sound across every bar");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Lanes", "opens the filter under the lanes", { { "filter1-cutoff", 0.25f } });
              b.macro ("Drive", "adds resonance to every lane", { { "filter1-res", 0.3f } });
              b.tag ({ "Analog" });
          } },
        { "7 Gear Furnace", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.18f);
              // The meter and the pattern length have to agree: seven beats of four sixteenths
              // make 28 steps, and the pattern below has 28 characters. Changing one without the
              // other would make the figure drift against the bar.
              b.meter ("7/4");
              b.osc (1, "Saturated Saw", 0.65f);
              b.osc (2, "FM Clang", 0.25f);
              b.pitch (2, 12.0);
              b.filter (1, "Furnace", 900.0f, 0.3f);
              // The envelope attacks in 0.001 seconds and drops in 0.12, inside a single sixteenth
              // at 120 BPM. Each note thus gets its own flare of the filter, even where two
              // letters stand side by side in the pattern.
              b.filterEnvelope (1, 2.0f, 0.001f, 0.12f, 0.1f, 0.05f);
              b.saturate (0.5f, "Hard");
              // Capitals on steps 0, 5, 11 and 19 split the 28 steps into groups of 5, 6, 8 and 9,
              // so the accents come at widening distances. Fifteen notes share eight pitches, so
              // the pitch list and the rhythm do not line up one to one as they do in the recipe
              // above.
              b.steps ("X.x.xX.x.x.X.x.x.x.X.x.x.xx.", { 36, 36, 39, 36, 41, 36, 34, 36 }, 1.0f, 0.7f);
              b.is ("a furnace of seven gears: a saturated saw and a clang grinding out a seven-beat pattern through a hot filter");
              b.moves ("the gears turn in sevens, the filter flaring on every accent");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "stokes the furnace");
              // The target is the saturator added above, which is the first and only effect here
              // and so sits in slot 1. Putting another effect before it would call for a different
              // slot number in this name.
              b.macro ("Furnace", "drives it hotter", { { "fx-slot1-drive", 0.35f } });
              b.macro ("Gears", "grinds the clang louder", { { "osc2-level", 0.35f } });
              b.tag ({ "Aggressive", "Metallic" });
          } },
        { "Acid Line", [] (Builder& b)
          {
              sequence (b);
              // The gated envelope sustains at 0.9, so the note stays loud while the filter
              // envelope falls. That difference is what makes the squelch audible; a plucked
              // amplitude would fade along with the filter and hide it.
              gated (b, 0.001f, 0.03f);
              b.mono (0.06f);
              b.on ("seq-legato");
              b.osc (1, "Saw Rolloff", 0.75f);
              b.filter (1, "Clear Ladder", 280.0f, 0.78f);
              // The depth of 4.0 is the largest filter envelope in this table, and it starts from
              // a low cutoff of 280. With a sustain of 0 the filter drops all the way back during
              // a held note, leaving the next note the full distance to sweep.
              b.filterEnvelope (1, 4.0f, 0.001f, 0.16f, 0.0f, 0.06f);
              b.steps ("X.x-x.Xx.x-X.xx", { 36, 36, 48, 39, 36, 46, 36, 43, 36, 48 }, 1.0f, 0.6f);
              b.is ("an acid line: a saw in a screaming ladder filter, accents and slides in a sixteen-step pattern");
              b.moves ("every accent squelches; tied notes slide into each other");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              // The macro amount is small beside the others because the envelope is already deep;
              // it adds to a sweep that starts at 4.0.
              b.macro ("Acid", "sweeps the envelope further", { { "filter1-env", 0.1f } });
              b.macro ("Squelch", "pushes the resonance", { { "filter1-res", 0.15f } });
              b.tag ({ "Analog", "Mono" });
          } },
        { "Acid Rush Hour", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.001f, 0.03f);
              b.mono (0.04f);
              b.osc (1, "Square Width", 0.7f);
              b.filter (1, "Grit", 350.0f, 0.7f);
              // The decay of 0.1 seconds is shorter than a sixteenth at 120 BPM. As the pattern
              // has no empty steps, a longer decay would leave the filter still open when the next
              // note begins and blunt its bite.
              b.filterEnvelope (1, 3.5f, 0.001f, 0.1f, 0.0f, 0.05f);
              b.ruin (0.4f, "Fuzz", 0.5f);
              // Sixteen letters and sixteen pitches, so every step has a pitch of its own.
              // Capitals on steps 0, 3, 6, 8, 11 and 13 give groups of 3, 3, 2, 3, 2 and 3, and so
              // the unbroken run of sixteenths gets its pulse from the accents alone.
              b.steps ("XxxXxxXxXxxXxXxx", { 36, 48, 36, 39, 36, 46, 48, 36, 41, 36, 48, 39, 36, 46, 36, 43 }, 1.0f, 0.5f);
              b.is ("acid in the rush hour: a fuzzed square through a gritty resonant filter, every sixteenth busy");
              b.moves ("the filter squeals on every accent in a relentless line");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Rush", "fuzzes harder", { { "fx-slot1-ruin-drive", 0.35f } });
              b.macro ("Horns", "sweeps the envelope further", { { "filter1-env", 0.1f } });
              b.tag ({ "Aggressive", "Dirty" });
          } },
        { "Berlin School Night Run", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.3f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.osc (2, "Square Width", 0.4f);
              // Oscillator pitch is an offset in semitones from the sequenced note, so -12 keeps
              // the square an octave below the saw whatever pitch the step plays.
              b.pitch (2, -12.0);
              b.filter (1, "LP", 1200.0f, 0.35f, "24 dB");
              // The rate is in cycles per second: 1 / 0.12 is about 8.3 seconds for one sweep, a
              // little over four bars at 120 BPM. It is not tied to the tempo, so the sweep meets
              // the sequence at a different place each time round, and a two-second render catches
              // only about a quarter of it.
              b.lfo (1, 0.12, "Tri");
              // The LFO starts at half amount to leave room for the Night macro, whose own amount
              // is 0.5. The other recipes with a macro on lfo1-amount follow the same split.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "filter1-cutoff", 0.5f);
              b.syncedDelay ("1/8D", 0.45f, 0.25f);
              // Four groups of four, each with its accent on the beat. The first three circle
              // around 36, 43 and a changing top note, 48 then 51 then 48, and the last group
              // moves the whole shape down two semitones to 34, 41 and 46.
              b.steps ("XxxxXxxxXxxxXxxx", { 36, 43, 48, 43, 36, 43, 51, 43, 36, 43, 48, 43, 34, 41, 46, 41 });
              b.is ("a Berlin-school night run: a sequenced saw and a square an octave under it cycling sixteenths, a slow filter sweep and a dotted echo");
              b.moves ("the filter opens and closes over eight seconds while the sequence runs on");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Night", "sweeps the filter wider", { { "lfo1-amount", 0.5f } });
              b.macro ("Echo", "brings the echo up", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Analog", "Vintage" });
          } },
        { "Bitflower", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.2f);
              b.osc (1, "Bit Crush", 0.6f);
              b.osc (2, "Square Width", 0.3f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet", 6000.0f, 0.0f);
              b.crush (6.0f, 0.4f, 0.3f);
              // Counted from the held key the pitches are 0, 4, 7, 12, 16, 19, 24 and 19: a major
              // chord climbed over two octaves, with one step back so that the line turns before
              // it repeats.
              b.steps ("X.x.x.x.x.x.x.x.", { 48, 52, 55, 60, 64, 67, 72, 67 });
              b.is ("a bit flower opening: chip voices climbing a major chord in eighth notes, crushed and petal-bright");
              b.moves ("the notes climb and open out like petals, then close");
              b.wheel ({ { "osc2-level", 0.3f } }, "adds the octave");
              b.macro ("Petals", "crushes harder", { { "fx-slot1-crush-mix", 0.4f } });
              // Only the first oscillator's decay is lengthened, so the octave above keeps its
              // short pluck and the longer tail belongs to the main voice.
              b.macro ("Bloom", "lengthens the notes", { { "osc1-amp-decay", 0.12f } });
              b.tag ({ "Digital", "Bright" });
          } },
        { "Broken Beat", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.22f);
              b.osc (1, "Phase Pulse", 0.6f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "LP", 1400.0f, 0.25f, "24 dB");
              // The swing starts at 0.55 and the Break macro below carries 0.45, which together
              // come to 1.0. Raise one and the other should be looked at again.
              b.swing (0.55f);
              // After the first step, the seven notes fall on 3, 5, 8, 10, 11 and 14. Only steps 0
              // and 8 are on a beat, so beats two and four stay empty and the line leans on the
              // sixteenths around them.
              b.steps ("X..x.X..x.xX..x.", { 36, 43, 39, 36, 46, 41, 36 });
              b.is ("a broken-beat line: a phase pulse and a low sine on syncopated off-steps, every second sixteenth swung late");
              b.moves ("the notes land just off the grid, broken and swung");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Break", "swings harder", { { "seq-swing", 0.45f } });
              b.macro ("Sub", "brings the sine up", { { "osc2-level", 0.35f } });
              b.tag ({ "Warm" });
          } },
        { "Bronze Temple Steps", [] (Builder& b)
          {
              sequence (b);
              // A quarter note lasts 0.5 seconds at 120 BPM, while this decay is 0.8, so a bell is
              // still sounding when the next is struck. Shortening it below 0.5 would separate the
              // steps.
              plucked (b, 0.8f, 0.4f);
              b.osc (1, "FM Bell", 0.55f);
              b.osc (2, "Sine Warp", 0.35f);
              // An offset of 17.26 semitones is a ratio of 2 to the power 17.26 / 12, about 2.71.
              // Because that is not a whole number, the second oscillator is heard as a metallic
              // partial and not as a harmonic of the note; rounding it to 17 or 19 would turn it
              // into a plain musical interval.
              b.pitch (2, 17.26);
              // The partial gets an envelope of its own, half as long as the main one. The strike
              // is therefore bright and the tail settles towards the first oscillator, much as a
              // struck bell loses its upper partials first.
              b.ampOf ("osc2", 0.001f, 0.4f, 0.0f, 0.2f);
              b.filter (1, "Chime", 1500.0f, 0.2f);
              b.reverb (0.75f, 0.3f, 0.5f);
              b.steps ("X...x...X...x...", { 48, 51, 53, 55 });
              b.is ("steps up a bronze temple: bronze bells with a gamelan partial, climbing four steps in quarter notes, in a stone hall");
              b.moves ("each step rings on into the next");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "brightens the bronze");
              b.macro ("Bronze", "rings the partial louder", { { "osc2-level", 0.35f } });
              b.macro ("Temple", "fills the temple", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Metallic", "Ambient" });
          } },
        { "Clock Tangle", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.15f);
              b.osc (1, "Triangle Bright", 0.6f);
              b.osc (2, "Sine Warp", 0.35f);
              // Nineteen semitones are an octave and a fifth, close to three times the frequency,
              // so this voice blends with the third harmonic of the first.
              b.pitch (2, 19.0);
              b.filter (1, "Velvet", 5000.0f, 0.0f);
              // A step length of 0.5 makes each character half a sixteenth, so 32 of them fill the
              // bar. Each half has notes three characters apart at 0, 3, 6, 9, 12 and 15, then
              // restarts at 16 after a gap of only one. The six pitches match the six notes of a
              // half, so both halves play the same tune.
              b.steps ("X..x..x..x..x..xX..x..x..x..x..x", { 48, 55, 60, 51, 58, 63 }, 0.5f, 0.6f);
              b.is ("clocks tangled together: ticking triangle notes in threes across a four-beat bar, a twelfth ringing above");
              b.moves ("the threes cut across the beat so the clocks never agree");
              b.wheel ({ { "osc2-level", 0.3f } }, "brings the twelfth up");
              b.macro ("Tangle", "rings the ticks longer", { { "osc1-amp-decay", 0.12f } });
              b.macro ("Chime", "brings the twelfth forward", { { "osc2-level", 0.35f } });
              b.tag ({ "Bright", "Clean" });
          } },
        { "Clockwork Orchard Harvest", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.5f, 0.3f);
              b.osc (1, "Music Box", 0.6f);
              b.filter (1, "Peak", 2500.0f, 0.3f);
              b.amount (1, 0.65f);
              // A delay of 0.125 seconds equals one sixteenth at 120 BPM, which places the echo on
              // the grid at that tempo. The time is a plain number, unlike the note names that
              // syncedDelay takes below.
              b.delay (0.125f, 0.3f, 0.2f);
              b.steps ("X.x.xxX.x.xxX.x.", { 60, 64, 67, 64, 62, 65, 69, 65, 60, 64, 67 });
              b.is ("a clockwork orchard at harvest: a music box picking a tune in a small wooden box, a little echo behind it");
              b.moves ("the mechanism plucks along and echoes");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the lid");
              b.macro ("Harvest", "rings the teeth longer", { { "osc1-amp-decay", 0.12f } });
              b.macro ("Clockwork", "brings the echo up", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Glassy", "Bright" });
          } },
        { "Concrete Low End", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.002f, 0.05f);
              b.mono (0.02f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.sub (0.7f);
              b.filter (1, "Undertow", 300.0f, 0.3f);
              b.saturate (0.4f, "Hard");
              // A dash holds the note before it, so X- lasts two sixteenths and the two dots after
              // it leave a real gap. The beats are hit on 0, 4, 8 and 12, and the extra note on
              // step 11 takes the one changed pitch, 27, as a push into the last beat.
              b.steps ("X-..X-..X-.xX-..", { 24, 24, 24, 27, 24 }, 1.0f, 0.8f);
              b.is ("low end of concrete: a saw and a heavy sub in a weighted filter, hammered out in a driven pattern");
              b.moves ("the low end pounds on the beat");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              b.macro ("Concrete", "drives harder", { { "fx-slot1-drive", 0.35f } });
              b.macro ("Foundation", "opens the low end", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Dark", "Aggressive" });
          } },
        { "Crisis Line Pulse", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.001f, 0.02f);
              b.osc (1, "Square Width", 0.6f);
              b.osc (2, "Saw Rolloff", 0.4f);
              // One semitone above is the harshest close interval in tuned steps, and the source
              // of the tension. Detuning by a fraction, as the Eurodance sound does, would give
              // slow beating instead.
              b.pitch (2, 1.0);
              b.filter (1, "BP", 1200.0f, 0.3f);
              // A single pitch serves all sixteen notes, so the accents on the beats are the only
              // thing that shapes the line. The last argument is kept low at 0.45 to go with the
              // insistent, separated pulse.
              b.steps ("XxxxXxxxXxxxXxxx", { 48 }, 1.0f, 0.45f);
              b.is ("a crisis line: one note pulsing in tense sixteenths, a square against a saw a semitone above it");
              b.moves ("the pulse never lets up");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "sharpens the alarm");
              b.macro ("Crisis", "sharpens the band-pass", { { "filter1-res", 0.35f } });
              b.macro ("Tension", "brings the semitone up", { { "osc2-level", 0.35f } });
              b.tag ({ "Cinematic", "Digital" });
          } },
        { "Dice Roll", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.18f);
              b.osc (1, "Triangle To Square", 0.6f);
              b.filter (1, "LP", 2000.0f, 0.25f, "24 dB");
              // Eight random values a second means one every 0.125 seconds, exactly a sixteenth at
              // 120 BPM, so each step gets its own throw. The rate is free of the tempo: at 100
              // BPM a sixteenth lasts 0.15 seconds and the changes would no longer fall on the
              // steps.
              b.lfo (1, 8.0, "S&H");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "filter1-cutoff", 0.5f);
              // The same LFO also drives the filter route above, so both targets move on the same
              // random value. A high throw opens the filter and shifts the wave together;
              // independent changes would need a second source.
              b.route ("lfo1", "osc1-position", 0.8f);
              b.steps ("XxXxxXxXXxxXxXxx", { 48, 55, 51, 60, 53, 48, 58, 51, 63, 55, 48, 60, 53, 58, 51, 56 });
              b.is ("a roll of the dice: a triangle-to-square line jumping between scattered notes, its tone thrown at random on every step");
              b.moves ("a sample-and-hold throws the filter and the wave to a new place eight times a second");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "throws faster");
              b.macro ("Dice", "throws wider", { { "lfo1-amount", 0.5f } });
              b.macro ("Luck", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Digital" });
          } },
        { "Dub Techno Chord", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.3f, 0.2f);
              b.osc (1, "Saw Rolloff", 0.5f);
              b.osc (2, "Square Width", 0.35f);
              // The chord is built from the single pitch in the pattern, so the sequence itself
              // stays one note wide and a held key moves the whole chord in parallel.
              b.chord ("7th");
              b.filter (1, "BP", 800.0f, 0.3f);
              b.lfo (1, 0.1, "Sine");
              b.route ("lfo1", "filter1-cutoff", 0.15f);
              // The dotted eighth is three sixteenths, while the stabs are four apart. Echoes of
              // the stab on step 2 therefore land on 5, 8 and 11, between the stabs, and fill the
              // gaps instead of doubling them.
              b.syncedDelay ("1/8D", 0.55f, 0.35f, true, "Tape");
              b.reverb (0.7f, 0.25f, 0.6f);
              // Stabs on 2, 6, 10 and 14 sit halfway between the beats. The dots at the start
              // matter: dropping them would turn the off-beat chord into one on the beat.
              b.steps ("..X...X...X...X.", { 48 });
              b.is ("a dub techno chord: a seventh chord from one key, stabbed on the off-beats through a band-pass into a dotted tape echo and a deep room");
              b.moves ("the echoes carry the chord while the filter drifts slowly");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Dub", "feeds the echo", { { "fx-slot1-delay-feedback", 0.2f }, { "fx-slot1-delay-mix", 0.2f } });
              // Effects are addressed by slot in the order they are added: the delay came first
              // and is slot 1, the reverb second and is slot 2. Swapping the two calls above would
              // leave both macros pointing at the wrong effect.
              b.macro ("Depth", "deepens the room", { { "fx-slot2-reverb-mix", 0.3f } });
              b.tag ({ "Dark", "Ambient" });
          } },
        { "Dulcimer Path", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.7f, 0.3f);
              b.osc (1, "Stiff String", 0.6f);
              b.position (1, 0.65f);
              // Two voices a small distance apart stand for the paired strings of a dulcimer
              // course, and the beating between them is the shimmer. The Courses macro widens this
              // same spread.
              b.unison (1, 2, 5.0f);
              b.filter (1, "Note Comb", 1200.0f, 0.75f);
              b.amount (1, 0.4f);
              // Nine letters for nine pitches. The line moves in eighths apart from step 11, where
              // an extra sixteenth on 53 hurries into the accent on 12.
              b.steps ("X.x.X.x.X.xxX.x.", { 48, 55, 53, 55, 51, 55, 53, 51, 48 });
              b.is ("a path of dulcimer notes: paired hammered strings ringing through a comb, walking a melody in eighths");
              b.moves ("the courses shimmer as the path winds along");
              b.wheel ({ { "filter1-res", 0.1f } }, "rings the strings longer");
              b.macro ("Path", "lengthens the ring", { { "osc1-amp-decay", 0.25f } });
              b.macro ("Courses", "spreads the courses", { { "osc1-spread", 0.12f } });
              b.tag ({ "Acoustic", "Metallic" });
          } },
        { "Dynamo Turning Over", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.2f);
              b.osc (1, "Saw Bend", 0.6f);
              b.osc (2, "Square Width", 0.35f);
              b.pitch (2, -12.0);
              b.filter (1, "LP", 600.0f, 0.3f, "24 dB");
              // The lane runs to 16 although the pattern below has 32 characters, because lane
              // positions count sixteenths of the bar and not characters. It climbs the whole way
              // and drops back to 0.0 when the bar restarts.
              b.lane (1, { { 0.0f, 0.0f }, { 16.0f, 1.0f } });
              b.route ("lane1", "filter1-cutoff", 0.35f);
              // At half a sixteenth per character, 32 characters still make one bar. The dots thin
              // out from left to right: gaps of four characters, then two, then none, so the
              // speeding up is written into the pattern while the tempo stays put.
              b.steps ("X...x...X.x.X.x.XxxxXxxxXxXxXxXx", { 36, 36, 43, 36, 48, 36 }, 0.5f, 0.6f);
              b.is ("a dynamo turning over: a bent saw and a square starting in quarters and spinning up to thirty-seconds as its filter opens");
              b.moves ("the pattern speeds up and the filter climbs across the bar");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              b.macro ("Spin", "opens the filter further", { { "filter1-cutoff", 0.2f } });
              b.macro ("Charge", "adds resonance", { { "filter1-res", 0.35f } });
              b.tag ({ "Evolving" });
          } },
        { "Echo Valley", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.4f, 0.2f);
              b.osc (1, "Pluck Position", 0.6f);
              b.filter (1, "Velvet", 2500.0f, 0.1f);
              // At 120 BPM 0.375 seconds is three sixteenths, a dotted eighth. With only three
              // notes in the bar, the repeats have room to be heard as answers before the next
              // pluck.
              b.delay (0.375f, 0.6f, 0.4f, true);
              b.reverb (0.85f, 0.3f, 0.5f);
              // The gaps of eight, six and two steps are meant for the echoes. More notes here
              // would cover them, since the delay is set high in both of its strength values.
              b.steps ("X.......x.....x.", { 48, 55, 51 });
              b.is ("an echo valley: a few plucked notes thrown across a valley, answered by long echoes from both sides");
              b.moves ("the valley throws each note back, fading");
              b.wheel ({ { "fx-slot1-delay-feedback", 0.2f } }, "lengthens the echoes");
              b.macro ("Valley", "brings the echoes up", { { "fx-slot1-delay-mix", 0.3f } });
              // The reverb is in slot 2 because it is added after the delay, so this name and the
              // order of the two calls must change together.
              b.macro ("Distance", "deepens the reverb", { { "fx-slot2-reverb-mix", 0.3f } });
              b.tag ({ "Ambient", "Wide" });
          } },
        { "Euclid Bells", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.9f, 0.4f);
              b.osc (1, "Sine Warp", 0.5f);
              b.position (1, 0.0f);
              b.osc (2, "Sine Warp", 0.45f);
              b.position (2, 0.0f);
              // The offset gives the first partial: 2 to the power 17.58 / 12 is about 2.76 times
              // the note. The third oscillator's 29.2 semitones come to about 5.4 times in the
              // same way. Both follow the sequence, so the bell keeps its character at each pitch.
              b.pitch (2, 17.58);
              b.ampOf ("osc2", 0.001f, 0.4f, 0.0f, 0.2f);
              b.osc (3, "Sine Warp", 0.3f);
              b.position (3, 0.0f);
              b.pitch (3, 29.2);
              // The decays shorten as the partials rise: 0.9 seconds for the note, 0.4 for the
              // second oscillator and 0.2 for the third. The clang goes first and a purer tone is
              // left ringing.
              b.ampOf ("osc3", 0.001f, 0.2f, 0.0f, 0.1f);
              b.feeds ("osc3", { 1 });
              b.reverb (0.6f, 0.25f, 0.4f);
              b.steps ("X..x.x..X..x.x..", { 60, 63, 67, 65, 60, 70 });
              b.is ("bells on a Euclidean rhythm: five strikes spread as evenly as they go over eight steps, each bell with its partials at 2.76 and 5.4 times the note");
              b.moves ("the bells ring on into each other in the five-over-eight rhythm");
              b.wheel ({ { "osc2-level", 0.2f } }, "rings the partials louder");
              // Both partials have envelopes of their own, so each decay has to be named here;
              // lengthening just one would change the balance of the tail. The main note's decay
              // is left alone.
              b.macro ("Euclid", "rings the partials longer and louder", { { "osc2-amp-decay", 0.25f }, { "osc3-amp-decay", 0.25f }, { "osc3-level", 0.3f } });
              b.macro ("Tower", "lets the tower ring", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Eurodance Bass", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.2f, 0.05f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.osc (2, "Saw Rolloff", 0.5f);
              // An offset of 0.12 semitones is 12 cents. The two saws drift in and out of phase
              // and sound as one wide voice, where a whole semitone would be heard as two notes.
              b.pitch (2, 0.12);
              b.filter (1, "LP", 900.0f, 0.35f, "24 dB");
              b.filterEnvelope (1, 2.0f, 0.001f, 0.12f, 0.0f, 0.05f);
              // Each group is two empty steps followed by a note held for two, so the bass starts
              // on 2, 6, 10 and 14 and stops just as the next beat arrives, leaving that moment
              // free.
              b.steps ("..X-..X-..X-..X-", { 36, 36, 38, 36 }, 1.0f, 0.8f);
              b.is ("a Eurodance bass: two detuned saws bouncing on every off-beat through a snappy filter");
              b.moves ("the off-beats bounce between the kicks");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Euro", "snaps the filter harder", { { "filter1-env", 0.12f } });
              b.macro ("Detune", "detunes the saws", { { "osc2-pitch", 0.002f } });
              b.tag ({ "Bright", "Vintage" });
          } },
        { "Exit 14", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.002f, 0.05f);
              b.osc (1, "Saw Stack", 0.6f);
              b.filter (1, "Kiln", 1200.0f, 0.25f);
              b.delay (0.25f, 0.3f, 0.15f);
              // A step length of 2.0 makes each character an eighth note, so these sixteen take
              // two bars. The eight pitches go round once per bar, and a one-bar render therefore
              // holds the full riff once but only half of the pattern.
              b.steps ("XxXxXxXxXxXxXxXx", { 36, 36, 48, 36, 36, 36, 46, 36 }, 2.0f, 0.7f);
              b.is ("driving to exit fourteen: stacked saws pushing eighth notes down the motorway, a short echo in the slipstream");
              b.moves ("the eighths roll on like white lines under the wheels");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Exit", "opens the road", { { "filter1-cutoff", 0.25f } });
              b.macro ("Slipstream", "brings the echo up", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Warm" });
          } },
        { "False Arp", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.18f);
              b.osc (1, "Phase Square", 0.6f);
              b.filter (1, "Velvet", 3000.0f, 0.15f);
              // The first eight pitches climb 48, 51, 55, 58 to 62 and come back the same way. The
              // second eight go through 50, 53 and 57 and turn at 60, so the two runs share a
              // shape but not their notes. An arpeggiator working from one held chord would repeat
              // the first run.
              b.steps ("XxxxxxxXxxxxxxxx", { 48, 51, 55, 58, 62, 58, 55, 51, 48, 50, 53, 57, 60, 57, 53, 51 });
              b.is ("a false arpeggio: a phase square that runs up and down like an arpeggiator but turns on a different note each time");
              b.moves ("the run climbs and falls, changing its steps on the way back");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              b.macro ("Run", "rings the notes longer", { { "osc1-amp-decay", 0.1f } });
              b.macro ("Phase", "moves the wave", { { "osc1-position", 0.4f } });
              b.tag ({ "Digital" });
          } },
        { "Five Step Dim", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.25f);
              b.meter ("5/4");
              b.osc (1, "Triangle Bright", 0.6f);
              b.osc (2, "Saw Rolloff", 0.3f);
              b.filter (1, "Hollow", 1500.0f, 0.3f);
              // Twenty characters match the 5/4 bar, five beats of four sixteenths. The pitches
              // rise by three semitones each time and reach 60, an octave above the start, on the
              // fifth beat, so the repeat falls back exactly one octave.
              b.steps ("X...x...x...x...x...", { 48, 51, 54, 57, 60 });
              b.is ("a five-step diminished figure: a triangle and a saw climbing minor thirds, one step a beat over a bar of five");
              b.moves ("the diminished steps climb and start again every five beats");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the notch");
              b.macro ("Dim", "deepens the notch", { { "filter1-res", 0.35f } });
              b.macro ("Steps", "lengthens the steps", { { "osc1-amp-decay", 0.12f } });
              b.tag ({ "Dark" });
          } },
        { "Gloop", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.3f, 0.1f);
              b.osc (1, "Sine Warp", 0.65f);
              b.position (1, 0.6f);
              b.filter (1, "LP", 400.0f, 0.7f, "24 dB");
              // The 0.05 second attack is what makes the bubble. The filter is heard rising before
              // it falls, where the 0.001 second attack used in the other filter envelopes here
              // would sound as a click or a snap.
              b.filterEnvelope (1, 2.5f, 0.05f, 0.2f, 0.0f, 0.1f);
              // This envelope drives pitch and has the same 0.05 second attack as the filter
              // envelope above, so the two peak together. If one is changed alone, pitch and
              // filter stop moving as a single gloop.
              b.modEnvelope (1, 0.05f, 0.15f, 0.0f, 0.1f);
              b.route ("modenv1", "pitch", 0.1f);
              b.steps ("X..x.X..x..X.x..", { 36, 43, 39, 36, 48 });
              b.is ("gloop: a warped sine through a resonant low-pass that wobbles open like a bubble on every note");
              b.moves ("each note glooped up a little in pitch and filter and down again");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              b.macro ("Gloop", "makes the bubbles bigger", { { "filter1-env", 0.12f } });
              b.macro ("Goo", "thickens the resonance", { { "filter1-res", 0.15f } });
              b.tag ({ "Soft" });
          } },
        { "Groove Plan", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.28f);
              b.osc (1, "Clavinet", 0.6f);
              b.filter (1, "LP", 2000.0f, 0.3f, "24 dB");
              b.filterEnvelope (1, 2.0f, 0.001f, 0.15f, 0.0f, 0.05f);
              b.swing (0.6f);
              b.steps ("X.x.xX.x.xX.x.xx", { 48, 48, 51, 48, 53, 48, 55, 53, 51 });
              b.is ("a groove plan: a clav line laid out on sixteenths and pushed back by a heavy swing");
              b.moves ("the swing delays every other sixteenth into the pocket");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              // The swing starts at 0.6 and this macro carries 0.4, the same total of 1.0 as in
              // the Broken Beat recipe.
              b.macro ("Groove", "swings harder", { { "seq-swing", 0.4f } });
              b.macro ("Funk", "snaps the filter harder", { { "filter1-env", 0.12f } });
              b.tag ({ "Vintage" });
          } },
        { "Harbour Lights Shuffle", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.5f, 0.2f);
              b.osc (1, "Tine Piano", 0.6f);
              b.filter (1, "Velvet", 2500.0f, 0.1f);
              b.swing (0.7f);
              b.chorus (0.3f, 0.3f, 0.2f);
              b.reverb (0.5f, 0.2f);
              b.steps ("X.xX.xX.xX.xX.xx", { 48, 52, 55, 57, 55, 52, 50, 53 });
              b.is ("a shuffle by the harbour lights: an electric piano line swung hard, chorused, with the sea air around it");
              b.moves ("the shuffle rolls like boats at their moorings");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "brightens the tines");
              // The amount is negative because the recipe starts from a strong swing of 0.7.
              // Turning the macro up takes swing away, the reverse of the swing macros in the
              // other recipes.
              b.macro ("Shuffle", "straightens the shuffle", { { "seq-swing", -0.6f } });
              b.macro ("Lights", "brightens the tines", { { "osc1-position", 0.4f } });
              b.tag ({ "Warm", "Vintage" });
          } },
        { "Harmonic Stairs", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.005f, 0.05f);
              b.osc (1, "Harmonic Select", 0.6f);
              b.filter (1, "Velvet", 6000.0f, 0.05f);
              b.lane (1, { { 0.0f, 0.0f }, { 16.0f, 1.0f } });
              b.route ("lane1", "osc1-position", 0.9f);
              // Counted from the first note, the pitches rise by 0, 12, 19, 24, 28, 31, 34 and 36
              // semitones. These are harmonics 1 to 8 rounded to the nearest key: the fifth
              // harmonic, for example, lies 27.86 semitones up and becomes 28. The series starts
              // at 36, an octave under the held key, so the second step is the key itself.
              b.steps ("X.x.X.x.X.x.X.x.", { 36, 48, 55, 60, 64, 67, 70, 72 });
              b.is ("harmonic stairs: a harmonic-select wave climbing the harmonic series of the note, its partials rising with the steps");
              b.moves ("each step climbs a harmonic while a lane lifts the wave's chosen partial");
              b.wheel ({ { "osc1-position", 0.2f } }, "selects higher harmonics");
              // Staccato has to come from the sequencer's gate here, because the gated envelope
              // sustains at 0.9 and has no decay that would end the note early.
              b.macro ("Stairs", "shortens the steps to staccato", { { "seq-gate", -0.7f } });
              b.macro ("Harmonic", "selects higher partials", { { "osc1-position", 0.25f } });
              b.tag ({ "Clean" });
          } },
        { "Hypnotech", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.15f);
              b.osc (1, "Phase Saw", 0.6f);
              b.filter (1, "LP", 700.0f, 0.5f, "24 dB");
              // The sweep is given in bars, so it follows the tempo and stays in step with the
              // loop. One cycle is four seconds at 120 BPM, twice the length of the render, which
              // hears only its first half.
              b.lfoSynced (1, "2 bar", "Sine");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "filter1-cutoff", 0.4f);
              b.syncedDelay ("1/16", 0.35f, 0.15f);
              // Eight pitches under sixteen notes go round twice in the bar. The high 60 comes on
              // the third and eighth notes of each round, which sets an uneven figure against the
              // regular accents on the beats.
              b.steps ("XxxxXxxxXxxxXxxx", { 48, 48, 60, 48, 48, 51, 48, 60 });
              b.is ("a hypnotic techno loop: a phase saw repeating sixteenths in a resonant filter that breathes over two bars");
              b.moves ("the filter opens and closes over two bars while the loop repeats");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Trance", "sweeps the filter wider", { { "lfo1-amount", 0.5f } });
              b.macro ("Resonance", "adds resonance", { { "filter1-res", 0.3f } });
              b.tag ({ "Analog" });
          } },
        { "Jitterbug in Neon", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.2f);
              b.osc (1, "Square Width", 0.6f);
              b.position (1, 0.3f);
              b.osc (2, "Saw Rolloff", 0.3f);
              b.pitch (2, 12.0);
              b.filter (1, "LP", 3000.0f, 0.25f, "24 dB");
              b.swing (0.5f);
              b.steps ("X.xX.x.xX.xX.x.x", { 48, 55, 53, 55, 60, 58, 55, 53 });
              b.is ("a jitterbug in neon: a bright square and a saw an octave up jiving on a swung line");
              b.moves ("every second sixteenth lands late, like dancers behind the beat");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "brightens the neon");
              b.macro ("Jive", "swings harder", { { "seq-swing", 0.45f } });
              b.macro ("Neon", "brightens the octave", { { "osc2-level", 0.35f } });
              b.tag ({ "Bright" });
          } },
        { "Marimba Clock", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.5f, 0.2f);
              b.osc (1, "Sine Warp", 0.6f);
              b.osc (2, "Sine Warp", 0.3f);
              // Two octaves up is four times the frequency, the overtone to which marimba bars are
              // commonly tuned.
              b.pitch (2, 24.0);
              // The overtone dies in 0.1 seconds against 0.5 for the bar itself, so it is heard as
              // the knock of the mallet. This is why raising the level of the second oscillator
              // sounds like a harder mallet and not like an added note.
              b.ampOf ("osc2", 0.001f, 0.1f, 0.0f, 0.05f);
              b.filter (1, "Undertow", 2000.0f, 0.15f);
              // The first eight notes play 48, 55, 52, 55 twice and the last eight play 50, 57,
              // 53, 57 twice. The chord changes exactly at step 8, the middle of the bar, so edits
              // to the list should keep to groups of four.
              b.steps ("XxXxXxXxXxXxXxXx", { 48, 55, 52, 55, 48, 55, 52, 55, 50, 57, 53, 57, 50, 57, 53, 57 });
              b.is ("a marimba clock: wooden bars ticking out an even ostinato of sixteenths, the resonators humming under them");
              b.moves ("the ostinato ticks on, moving to a new chord halfway through");
              b.wheel ({ { "osc2-level", 0.2f } }, "hardens the mallets");
              b.macro ("Mallets", "hardens the mallets", { { "osc2-level", 0.35f } });
              b.macro ("Resonators", "deepens the resonators", { { "filter1-amount", 0.35f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Midnight Pulse", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.002f, 0.08f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.unison (1, 3, 10.0f);
              b.filter (1, "Velvet Deep", 700.0f, 0.25f);
              b.reverb (0.7f, 0.25f, 0.8f);
              // Eight eighth notes with eight pitches: four on 36, two on 34 and two on 39. The
              // harmony holds for half a bar and then moves twice as fast, a beat at a time.
              b.steps ("X.x.X.x.X.x.X.x.", { 36, 36, 36, 36, 34, 34, 39, 39 }, 1.0f, 0.5f);
              b.is ("a midnight pulse: dark saws pulsing in eighth notes in a deep filter, in a dark room");
              b.moves ("the pulse keeps the night's time, moving down and up again");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Midnight", "darkens the room", { { "fx-slot1-reverb-mix", 0.3f } });
              b.macro ("Pulse", "opens the pulse", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Dark" });
          } },
        { "Modular Walk", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.25f);
              b.osc (1, "Sine Warp", 0.5f);
              b.osc (2, "Triangle Bright", 0.5f);
              b.xmod (1, "Next", 0.2f);
              b.filter (1, "Clear Ladder", 1500.0f, 0.3f);
              // Four values a second is one every 0.5 seconds, a quarter note at 120 BPM. The
              // notes are eighths, so two neighbours share a tone colour before it changes. The
              // LFO moves the modulation depth and not the pitch, so the melody stays as written.
              b.lfo (1, 4.0, "S&H");
              b.route ("lfo1", "osc1-xmod-depth", 0.3f);
              b.steps ("X.x.x.X.x.X.x.x.", { 48, 50, 53, 51, 55, 53, 57, 55 });
              b.is ("a modular walk: a sine cross-modulated by a triangle, the modulation patched to a random voltage that steps four times a second");
              b.moves ("the walk takes a new tone colour at every random step");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              b.macro ("Patch", "patches in more modulation", { { "osc1-xmod-depth", 0.3f } });
              b.macro ("Walk", "changes colour faster", { { "lfo1-rate", 0.1f } });
              b.tag ({ "Analog", "FM" });
          } },
        { "Odd Man Walking", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.4f, 0.1f);
              b.meter ("5/4");
              b.osc (1, "Stiff String", 0.6f);
              b.position (1, 0.2f);
              b.sub (0.35f);
              b.filter (1, "Velvet", 1200.0f, 0.1f);
              // The line goes up from 36 through 40 to 43 and then slips down by semitones to 42
              // and 41. Twenty characters fill the 5/4 bar with one note to a beat, and the jump
              // from 41 back to 36 marks each new bar.
              b.steps ("X...x...x...x...x...", { 36, 40, 43, 42, 41 });
              b.is ("an odd man walking: a plucked bass walking a line in five beats to the bar, never quite landing where expected");
              b.moves ("the walk turns round every five beats");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "brightens the string");
              b.macro ("Stride", "lengthens the steps", { { "osc1-amp-decay", 0.12f } });
              b.macro ("Odd", "adds the sub", { { "sub-level", 0.35f } });
              b.tag ({ "Acoustic" });
          } },
        { "Offbeat Roll", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.08f, 0.02f);
              b.osc (1, "Square Width", 0.6f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "LP", 1800.0f, 0.3f, "24 dB");
              // Each beat is an empty step and three notes, and the list has three pitches, so
              // every beat plays 48, 48, 51. A fourth pitch, or a note on the beat, would make the
              // figure wander across the bar.
              b.steps (".xxx.xxx.xxx.xxx", { 48, 48, 51 }, 1.0f, 0.5f);
              b.is ("a roll on the off-beats: a square and a low sine rolling three sixteenths after every beat, leaving the beat itself empty");
              b.moves ("the roll tumbles in after each beat");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              // Each oscillator has its own decay, so both are listed. Lengthening just the first
              // would leave the low sine as short as before.
              b.macro ("Roll", "lengthens the notes", { { "osc1-amp-decay", 0.1f }, { "osc2-amp-decay", 0.1f } });
              b.macro ("Low", "brings the sine up", { { "osc2-level", 0.35f } });
              b.tag ({ "Short" });
          } },
        { "Psy Roll", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.1f, 0.02f);
              b.mono (0.0f);
              b.osc (1, "Saw Rolloff", 0.65f);
              b.filter (1, "LP", 500.0f, 0.35f, "24 dB");
              // The filter closes in 0.08 seconds, a little before the 0.1 second amplitude decay
              // ends and well inside a sixteenth. Each of the three notes in a group thus starts
              // from a closed filter and bites equally.
              b.filterEnvelope (1, 2.5f, 0.001f, 0.08f, 0.0f, 0.03f);
              // The empty step at the start of each group leaves the beat free for a kick, which
              // this sound does not supply itself.
              b.steps (".xxx.xxx.xxx.xxx", { 36 }, 1.0f, 0.6f);
              b.is ("a psytrance rolling bass: a saw punching three sixteenths after each kick, a fast filter bite on every one");
              b.moves ("the roll gallops between the kicks");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Bite", "bites harder", { { "filter1-env", 0.12f } });
              b.macro ("Psy", "adds resonance", { { "filter1-res", 0.3f } });
              b.tag ({ "Mono", "Aggressive" });
          } },
        { "Punch and Wobble", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.002f, 0.05f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.osc (2, "Square Width", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "LP", 400.0f, 0.45f, "24 dB");
              // An eighth note lasts 0.25 seconds at 120 BPM, so the filter wobbles four times a
              // second there and keeps to eighths at other tempos.
              b.lfoSynced (1, "1/8", "Sine");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "filter1-cutoff", 0.8f);
              b.punch (0.01f, 0.4f);
              b.steps ("X---X-X-X---X-x-", { 36, 36, 39, 36, 34 }, 1.0f, 0.9f);
              b.is ("punch and wobble: a saw and a square bass punched on every note, their filter wobbling in eighth notes");
              b.moves ("the filter wobbles four times a second over the punches");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "wobbles faster");
              // The two amounts work in opposite directions: less sustain shortens the tail while
              // more attack lifts the front, so the contrast between them grows faster than either
              // would give alone.
              b.macro ("Punch", "punches harder, the tails cut", { { "fx-slot1-punch-sustain", -0.5f }, { "fx-slot1-punch-attack", 0.15f } });
              b.macro ("Wobble", "wobbles wider", { { "lfo1-amount", 0.5f } });
              b.tag ({ "Aggressive" });
          } },
        { "Rail Joint Hypnosis", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.3f);
              b.osc (1, "Triangle Bright", 0.5f);
              b.noise (1, "Floor Tom", 0.35f);
              // The noise has a short envelope of its own at 0.08 seconds, against 0.3 for the
              // tone. That keeps it a knock; under the common envelope it would smear across the
              // gap of two steps between the paired hits.
              b.ampOf ("noise", 0.001f, 0.08f, 0.0f, 0.05f);
              b.filter (1, "Canyon", 800.0f, 0.25f);
              // Two hits two steps apart, then five empty steps, and the same again from step 8.
              // The long silence makes each pair read as one da-dum, and the second pair is seven
              // semitones higher.
              b.steps ("X.x.....X.x.....", { 36, 36, 43, 43 });
              b.is ("hypnosis at the rail joints: a wheel knocking over every joint, da-dum, da-dum, with a low tone under it");
              b.moves ("the joints knock past twice a bar");
              b.wheel ({ { "noise-level", 0.2f } }, "knocks harder");
              b.macro ("Joints", "knocks the joints harder", { { "noise-level", 0.35f } });
              b.macro ("Rails", "opens the carriage", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Acoustic" });
          } },
        { "Ring Cycle", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.35f);
              b.osc (1, "Sine Warp", 0.5f);
              b.osc (2, "Triangle Bright", 0.5f);
              // Seven and a half semitones falls between a fifth and a minor sixth, a ratio of
              // about 1.54. Ring modulation yields the sum and the difference, roughly 2.54 and
              // 0.54 times the note, neither of them in tune with it. A plain 12 would give 3 and
              // 1 and lose the clang.
              b.pitch (2, 7.5);
              b.ring (0.6f);
              b.filter (1, "Velvet", 4000.0f, 0.1f);
              b.steps ("X.x.x.X.x.x.X.x.", { 48, 51, 55, 51, 53, 56, 60, 56 });
              b.is ("a ring cycle: ring-modulated notes cycling an eighth-note figure, each note a clanging pair of sidebands");
              b.moves ("the cycle repeats, clanging");
              b.wheel ({ { "ring-level", 0.2f } }, "rings harder");
              b.macro ("Ring", "rings harder", { { "ring-level", 0.3f } });
              b.macro ("Cycle", "lengthens the notes", { { "osc1-amp-decay", 0.12f }, { "osc2-amp-decay", 0.12f } });
              b.tag ({ "Metallic" });
          } },
        { "Seven Four Pulse", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.002f, 0.05f);
              b.meter ("7/4");
              b.osc (1, "Phase Pulse", 0.6f);
              b.osc (2, "Sine Warp", 0.35f);
              b.pitch (2, -12.0);
              b.filter (1, "BP", 1000.0f, 0.25f);
              // Fourteen eighth notes fill 28 characters, the length of a 7/4 bar. The seven
              // pitches go round twice, so the second round begins on the eighth note, halfway
              // through the bar and between two beats.
              b.steps ("X.x.x.X.x.X.x.X.x.x.X.x.x.x.", { 48, 48, 55, 48, 51, 48, 55 }, 1.0f, 0.55f);
              b.is ("a pulse in seven: a phase pulse and a low sine in eighths, grouped two-two-three over a bar of seven beats");
              b.moves ("the accents fall in sevens");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the band-pass");
              b.macro ("Seven", "sharpens the band-pass", { { "filter1-res", 0.35f } });
              b.macro ("Depth", "brings the sine up", { { "osc2-level", 0.35f } });
              b.tag ({ "Digital" });
          } },
        { "Skanking Vicar", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.15f, 0.05f);
              b.osc (1, "Organ Drawbars", 0.55f);
              b.position (1, 0.4f);
              b.chord ("Triad");
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              b.convolution (0.45f, 0.2f, 0.5f);
              b.steps ("..X...X...X...X.", { 48, 48, 53, 48 });
              b.is ("a skanking vicar: a church organ's chords chopped on the off-beat of a reggae skank, in the vestry");
              b.moves ("the chords skank on every off-beat, short and dry against the room");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the organ");
              // The amount is negative to shorten the decay. It works because the plucked envelope
              // has no sustain, so the decay alone sets how long a chord lasts.
              b.macro ("Skank", "shortens the skank", { { "osc1-amp-decay", -0.08f } });
              b.macro ("Vestry", "lets the room ring", { { "fx-slot1-convolution-mix", 0.35f } });
              b.tag ({ "Vintage" });
          } },
        { "Slow Staircase Collapse", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.4f, 0.3f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.osc (2, "Triangle Bright", 0.4f);
              b.filter (1, "LP", 3000.0f, 0.2f, "24 dB");
              // The lane falls from 1.0 to 0.0 over the bar in step with the descending pitches,
              // then jumps back to the top as the figure restarts on 60.
              b.lane (1, { { 0.0f, 1.0f }, { 16.0f, 0.0f } });
              b.route ("lane1", "filter1-cutoff", 0.35f);
              b.set ("cutoff", 0.45f);
              b.reverb (0.6f, 0.25f);
              // The four quarter notes drop by 5, 4 and 5 semitones. The full fall is 14, so the
              // last note ends up just below the held key, at 46.
              b.steps ("X...x...x...x...", { 60, 55, 51, 46 });
              b.is ("a staircase collapsing slowly: a saw and a triangle falling down four big steps, dimming as they fall");
              b.moves ("each step falls further and the filter closes across the bar");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "lights the stairs");
              b.macro ("Collapse", "lengthens the falling steps", { { "osc1-amp-decay", 0.12f }, { "osc2-amp-decay", 0.12f } });
              b.macro ("Dust", "lets the dust settle in a room", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Dark", "Evolving" });
          } },
        { "Struck On The Dots", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.35f);
              b.osc (1, "Pluck Position", 0.6f);
              b.position (1, 0.7f);
              b.filter (1, "Peak", 1400.0f, 0.3f);
              b.amount (1, 0.65f);
              // Notes held for three, three, three, three, two and two sixteenths add up to 16.
              // The two shorter ones at the end bring the line back to the beat; a fifth dotted
              // eighth would end on step 15 and leave the bar uneven.
              b.steps ("X--x--x--x--x-x-", { 48, 55, 51, 58, 53, 55 });
              b.is ("struck on the dots: a bright pluck hitting dotted eighths across the bar, tumbling back onto the beat at the end");
              b.moves ("the dotted rhythm rolls across the bar lines");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "moves the peak");
              b.macro ("Dots", "rings the notes longer", { { "osc1-amp-decay", 0.12f } });
              b.macro ("Strike", "moves the strike point", { { "osc1-position", -0.4f } });
              b.tag ({ "Bright" });
          } },
        { "Submarine Line", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.005f, 0.1f);
              b.osc (1, "Sine Warp", 0.65f);
              b.position (1, 0.3f);
              b.sub (0.5f);
              b.filter (1, "Undertow Deep", 400.0f, 0.2f);
              b.chorus (0.35f, 0.5f, 0.1f);
              // The first twelve steps are the same six-step cell played twice, a held note and a
              // short one. The last four squeeze the pair together on 12 and 14 so that the bar
              // closes at sixteen.
              b.steps ("X-.x..X-.x..X-x.", { 24, 24, 27, 24, 22, 24 }, 1.0f, 0.8f);
              b.is ("a submarine line: a deep warped sine and a sub moving under the surface, blurred by a slow chorus like water");
              b.moves ("the line moves deep and steady");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "surfaces a little");
              b.macro ("Depth", "dives deeper: more sub", { { "sub-level", 0.35f } });
              b.macro ("Water", "thickens the water", { { "fx-slot1-chorus-mix", 0.35f } });
              b.tag ({ "Dark" });
          } },
        { "Tin Comb Clockwork", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.35f, 0.2f);
              b.osc (1, "FM Clang", 0.5f);
              b.position (1, 0.2f);
              b.osc (2, "Music Box", 0.4f);
              b.filter (1, "Note Comb", 2000.0f, 0.7f);
              b.amount (1, 0.3f);
              // Eight pitches for sixteen notes, so the tune plays twice in a bar. Every second
              // note returns to 67, which acts as a fixed tick while the notes between it carry
              // the melody.
              b.steps ("XxXxXxXxXxXxXxXx", { 60, 67, 64, 67, 60, 67, 65, 67 });
              b.is ("the clockwork of a tin comb: little metal teeth and a clang plucked in even sixteenths through a ringing comb");
              b.moves ("the clockwork ticks through its tune");
              b.wheel ({ { "filter1-res", 0.1f } }, "rings the teeth");
              b.macro ("Tin", "clangs harder", { { "osc1-level", 0.35f } });
              b.macro ("Clockwork", "rings the comb longer", { { "filter1-res", 0.15f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Titan Circuit", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.002f, 0.05f);
              b.osc (1, "Super Saw", 0.6f);
              b.unison (1, 5, 20.0f);
              b.sub (0.5f, "Square");
              b.filter (1, "Furnace Half", 1500.0f, 0.25f);
              // The drive comes after five detuned saws and a square sub, so it acts on their sum
              // and thickens them into one mass. The Titan macro raises this same effect in slot
              // 1.
              b.saturate (0.55f, "Hard");
              b.steps ("X-x-X-xXX-x-X-xx", { 36, 36, 43, 36, 46, 36, 48, 43 }, 1.0f, 0.75f);
              b.is ("a titan's circuit: five super saws and a square sub driven hard in a heavy pattern");
              b.moves ("the circuit hammers on, huge and bright");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              b.macro ("Titan", "drives harder", { { "fx-slot1-drive", 0.6f } });
              b.macro ("Circuit", "spreads the saws", { { "osc1-spread", 0.2f } });
              b.tag ({ "Aggressive", "Wide" });
          } },
        { "Trance Gate Choir", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.005f, 0.03f);
              b.osc (1, "Formant Voice", 0.6f);
              b.unison (1, 5, 12.0f);
              // One sequenced pitch becomes a triad, and each chord note is a stack of five voices
              // from the unison above, so a single step already sounds like a group.
              b.chord ("Triad");
              b.filter (1, "Velvet", 5000.0f, 0.1f);
              b.reverb (0.8f, 0.3f);
              // The pitch never changes, so the rhythm is carried by the gaps. The short 0.03
              // second release lets the voices stop quickly, and the reverb tail is what remains
              // in the empty steps.
              b.steps ("X.xxX.x.XxX.x.xx", { 48 }, 1.0f, 0.6f);
              b.is ("a choir through a trance gate: five formant voices singing a triad, cut into a sixteenth-note gate pattern");
              b.moves ("the gate chops the choir in time; the reverb fills the gaps");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the choir");
              b.macro ("Gate", "shortens the gates to clicks", { { "seq-gate", -0.75f } });
              b.macro ("Choir", "changes the vowel", { { "osc1-position", 0.45f } });
              b.tag ({ "Vocal" });
          } },
        { "Tumbleweed Triplets", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.15f, 0.05f);
              b.osc (1, "Stiff String", 0.6f);
              b.position (1, 0.7f);
              b.filter (1, "Bleach Fine", 200.0f, 0.1f);
              // The steps below last about 0.167 seconds at 120 BPM, so a delay of 0.33 puts the
              // echo close to two triplet notes later.
              b.delay (0.33f, 0.25f, 0.12f);
              // Three notes to a beat need steps of 4/3 of a sixteenth, and twelve of them come to
              // 16, one bar. The f suffixes matter: written as 4 / 3 the division would be done in
              // integers and give 1, and the pattern would end after three beats.
              b.steps ("XxxXxxXxxXxx", { 48, 55, 51, 48, 53, 51, 46, 51, 48, 55, 51, 53 }, 4.0f / 3.0f, 0.5f);
              b.is ("tumbleweed triplets: a twanging string picking eighth-note triplets across a dusty plain, with a faint echo");
              b.moves ("the triplets roll on like tumbleweed in the wind");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "thins the twang");
              b.macro ("Twang", "rings the string longer", { { "osc1-amp-decay", 0.08f } });
              b.macro ("Prairie", "brings the echo up", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Acoustic" });
          } },
        { "Vocal Circuit", [] (Builder& b)
          {
              sequence (b);
              gated (b, 0.005f, 0.05f);
              b.osc (1, "Formant Pair", 0.6f);
              // The points lie on the beats, at 0, 4, 8, 12 and 16, while the notes come in
              // eighths, so every second note falls midway through a vowel change. The lane begins
              // and ends at 0.0, which lets the bar repeat without a jump in the vowel.
              b.lane (1, { { 0.0f, 0.0f }, { 4.0f, 1.0f }, { 8.0f, 0.3f }, { 12.0f, 0.8f }, { 16.0f, 0.0f } });
              b.route ("lane1", "osc1-position", 0.8f);
              b.filter (1, "Velvet", 5000.0f, 0.1f);
              b.steps ("X.x.X.x.X.x.X.x.", { 48, 48, 55, 51, 48, 53, 55, 51 }, 1.0f, 0.7f);
              b.is ("a vocal circuit: a formant voice sequenced in eighths, its vowel drawn by a lane from one note to the next");
              b.moves ("the vowels change along the bar: oo, ah, eh, ih");
              b.wheel ({ { "osc1-position", 0.2f } }, "changes the vowels");
              b.macro ("Vowels", "changes the vowel set", { { "osc1-position", 0.3f } });
              // The notes are held by the gated envelope, so they are shortened through the
              // sequencer's gate; the decay only falls to 0.9 and would make little difference.
              b.macro ("Circuit", "shortens the notes", { { "seq-gate", -0.7f } });
              b.tag ({ "Vocal", "Digital" });
          } },
        { "Waltz Machine", [] (Builder& b)
          {
              sequence (b);
              plucked (b, 0.3f, 0.1f);
              // Three beats of four sixteenths make 12 steps, the length of the pattern below.
              // Left in 4/4, that figure would fall a beat short of each bar.
              b.meter ("3/4");
              b.osc (1, "Square Width", 0.55f);
              b.osc (2, "Triangle Bright", 0.4f);
              b.filter (1, "LP", 2200.0f, 0.15f, "24 dB");
              b.steps ("X...x...x...", { 36, 55, 55, 31, 55, 55 });
              b.is ("a waltz machine: an oom-pah-pah in three, a low note and two chords, played by a square and a triangle");
              b.moves ("one, two, three; one, two, three");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              b.macro ("Waltz", "lengthens the steps", { { "osc1-amp-decay", 0.12f } });
              b.macro ("Machine", "brightens the square", { { "osc1-position", 0.35f } });
              b.tag ({ "Vintage" });
          } },
    };
    return recipes;
}
} // namespace brevalon::sounddesign
