// The bass sounds. Each is played one note at a time in the lowest octaves
// (the renders play C1) and keeps its own sources, filter and movement.

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // The bass voice: one note at a time with a short glide, an envelope that
    // holds, a place low on the keyboard.
    void bass (Builder& b, float glide = 0.04f)
    {
        // A single voice is what lets overlapping notes slide, because there is one pitch to move
        // from key to key. Recipes pass a larger glide where the slide belongs to the sound, up to
        // 0.4 in Treacle Slide Down, while pluckedBass passes 0.02 so short notes land almost at
        // once.
        b.mono (glide);
        // The order is attack, decay, sustain, release. The sustain of 0.8 is what makes a held
        // note hold. Recipes that need another shape call amp again afterwards and rely on the
        // later call taking the place of this one, so bass() has to come first in a recipe.
        b.amp (0.002f, 0.8f, 0.8f, 0.15f);
        // This is the default playing hint. Recipes with their own technique, such as Slide 808 or
        // Woodgrain Thump, give another one later, so it has to be set before the recipe's own
        // lines run.
        b.plays ("play single notes in the lowest two octaves; overlapping notes glide into each other");
        // No recipe below sets its own loudness, so a change to this number reaches the whole set
        // at once, the plucked basses included.
        b.loudness (-17.0f);
        // Recipes list only their own character tags and leave this one to the helper, which is
        // why none of them names it.
        b.tag ({ "Mono" });
    }

    // A plucked bass: the level falls while the key is held.
    void pluckedBass (Builder& b, float decay)
    {
        // The held voice has to come first: it sets a sustaining envelope and a legato hint, and
        // the next two lines put the plucked ones in their place. Called last, it would turn the
        // pluck back into a held note.
        bass (b, 0.02f);
        // The decay is the caller's choice because it decides how long the pluck lasts. The
        // sustain is 0.2 rather than zero, so pluckedBass (b, 0.9f) falls for 0.9 seconds and then
        // leaves a quiet tail under a held key. Recipes that must fall silent, such as Snap Low
        // and Tight, follow up with an amp of their own whose sustain is 0.
        b.amp (0.001f, decay, 0.2f, 0.12f);
        b.plays ("play lines of short notes low on the keyboard; each note is picked and fades");
    }

    // The mod wheel opens filter 1.
    void wheelOpens (Builder& b, float amount = 0.25f) { b.wheel ({ { "filter1-cutoff", amount } }, "opens the filter"); }
} // namespace

// Pairs each name with a lambda that takes a Builder. The lambdas capture nothing and share no
// state, and none of their lines run until a caller invokes one, so a recipe can be changed
// without affecting its neighbours. Inside a recipe the order does matter: the voice helper goes
// first, and the order of the effect calls decides the slot numbers that the macros use. Parameter
// ids are plain strings, so the compiler does not catch a misspelt one.
const std::vector<Recipe>& bassRecipes()
{
    // The list is built once, on the first call, and C++ makes that initialisation thread-safe. It
    // lives until the program ends, so callers may keep the returned reference. The entries are in
    // alphabetical order by name; a new one goes in at its place.
    static const std::vector<Recipe> recipes {
        { "Allpass Bass", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Rolloff", 0.75f);
              b.sub (0.5f);
              b.filter (1, "Shimmer", 320.0f, 0.55f);
              b.lfo (1, 0.35, "Tri");
              // At 0.35 cycles a second one walk up and down takes a little under three seconds.
              // The wheel and the Tone macro move this same cutoff, so they shift the range the
              // LFO walks through and do not stop it.
              b.route ("lfo1", "filter1-cutoff", 0.18f);
              // The call returns the id prefix of the slot the phaser landed in. Keeping it lets
              // the Notches macro reach the phaser without a fixed slot number, so another effect
              // added before this line would not leave the macro pointing at the wrong slot.
              // Recipes that spell out "fx-slot1-" have no such cover.
              const auto ph = b.phaser (0.5f, 0.7f, 0.2f, 0.55f);
              b.is ("a saw bass through an all-pass filter and a phaser, hollow and shifting, with a sine sub");
              b.moves ("a slow triangle LFO walks the all-pass notches up and down");
              wheelOpens (b);
              b.macro ("Notches", "deepens the phaser", { { ph + "phaser-mix", 0.45f }, { ph + "phaser-feedback", 0.4f } });
              b.macro ("Tone", "moves the all-pass higher", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Analog", "Evolving" });
          } },
        { "Anvil Drop Hammer", [] (Builder& b)
          {
              bass (b);
              // Takes the place of the helper's envelope: the strike falls over 1.4 seconds to
              // 0.35, so the held note stays well below the blow without dying away.
              b.amp (0.001f, 1.4f, 0.35f, 0.2f);
              b.osc (1, "Triangle Bright", 0.8f);
              // The level is zero on purpose. This oscillator is not mixed in as a sound of its
              // own; it is the modulator for the cross-modulation set below, and raising the level
              // would add its bare tone on top.
              b.osc (2, "FM Clang", 0.0f);
              // Nineteen semitones are an octave plus a fifth. The frequency ratio is 2^(19/12),
              // about 2.997, so the modulator sits almost on the third harmonic and the clang
              // still agrees with the played note.
              b.pitch (2, 19.0);
              // "Next" picks the oscillator after this one, which is oscillator 2, so the two
              // lines above decide the colour of the clang. The depth of 0.55 leaves room for the
              // Clang macro, which adds 0.35 for a total of 0.9.
              b.xmod (1, "Next", 0.55f);
              b.filter (1, "Kiln", 2200.0f, 0.2f);
              b.filterEnvelope (1, 3.0f, 0.001f, 0.7f, 0.05f, 0.2f);
              // The envelope starts at its top and reaches zero after 0.12 seconds. The zero
              // sustain matters because it drives the pitch: any other value would hold the note
              // above its key.
              b.modEnvelope (1, 0.0f, 0.12f, 0.0f, 0.1f);
              // Pitch routes count in octaves, so 1.0 starts the note twelve semitones high. Other
              // recipes use the same scale, with 0.5 for six semitones and negative values for a
              // start below the key. The target is the pitch of the whole voice, so the modulator
              // keeps its nineteen semitones above the carrier during the fall.
              b.route ("modenv1", "pitch", 1.0f);
              b.sub (0.45f);
              b.is ("a struck metal bass: a triangle phase-modulated by a clanging partial a twelfth up, through a hot low-pass");
              b.moves ("each note drops an octave onto its pitch as the hammer lands, then the clang closes down over the held note");
              wheelOpens (b, 0.2f);
              b.macro ("Clang", "strikes the metal harder", { { "osc1-xmod-depth", 0.35f } });
              b.macro ("Weight", "lifts the sub", { { "sub-level", 0.45f } });
              b.tag ({ "Metallic", "Aggressive" });
          } },
        { "Anvil Origami", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Folded Triangle", 0.75f);
              b.morph (1, "Fold", 0.35f);
              b.osc (2, "FM Ratio Climb", 0.45f);
              b.pitch (2, 12.0);
              // Ring modulation gives the sums and differences of its inputs. With the second
              // oscillator an octave up, a fundamental f against 2f yields f and 3f, both
              // harmonics of the played note, so even with the macro's extra 0.5 it sounds
              // metallic and keeps its pitch.
              b.ring (0.35f);
              b.filter (1, "Cleaver", 700.0f, 0.35f);
              b.modEnvelope (1, 0.005f, 0.5f, 0.2f, 0.2f);
              // The envelope peaks at 1 and settles at its sustain of 0.2, so the route adds 0.4
              // to the fold at the attack and 0.08 while the key is held. On the base of 0.35 that
              // takes the fold from 0.75 down to 0.43.
              b.route ("modenv1", "osc1-morph", 0.4f);
              b.is ("a folded triangle ringing against an FM partial an octave up, creased through a folding band-pass");
              b.moves ("the folds open on the attack and settle as the note holds");
              wheelOpens (b);
              b.macro ("Creases", "folds the triangle further", { { "osc1-morph", 0.5f } });
              b.macro ("Ring", "turns up the ring modulation", { { "ring-level", 0.5f } });
              b.tag ({ "Metallic", "Digital" });
          } },
        { "Bare Knuckle Math", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Square Width", 0.8f);
              b.morph (1, "PWM", 0.3f);
              b.lfoSynced (1, "1/16", "Square");
              // Half is the starting point so that the Knuckles macro, which adds 0.5, can bring
              // the LFO to its full amount. The recipes below whose macros move lfo1-amount do the
              // same, so a higher value here takes travel away from the macro.
              b.set ("lfo1-amount", 0.5f);
              // The LFO amount scales the route, so the pulse width swings by 0.7 times 0.5, or
              // 0.35, at rest. With Knuckles fully up the swing is 0.7, and the macro also shifts
              // the centre from 0.3 to 0.6.
              b.route ("lfo1", "osc1-morph", 0.7f);
              b.filter (1, "Grit", 900.0f, 0.3f);
              b.sub (0.4f, "Square");
              b.saturate (0.45f, "Hard");
              b.is ("a hard square bass whose pulse width jumps in sixteenths, through a bit-reducing low-pass and hard clipping");
              b.moves ("the pulse width snaps between two widths every sixteenth note, in time with the tempo");
              wheelOpens (b);
              b.macro ("Bits", "crunches the filter's bit reduction", { { "filter1-amount", 0.45f } });
              b.macro ("Knuckles", "widens the pulse jumps", { { "lfo1-amount", 0.5f }, { "osc1-morph", 0.3f } });
              b.tag ({ "Aggressive", "Digital", "Rhythmic" });
          } },
        { "Basement Boiler Room", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saturated Saw", 0.75f);
              b.noise (1, "Cave Rumble", 0.35f);
              b.filter (1, "Furnace", 420.0f, 0.25f);
              b.drive (1, 0.3f);
              b.lfo (1, 0.5, "Wander");
              // The depth of 0.2 is smaller than the noise level of 0.35, so the rumble can thin
              // out but does not vanish at the LFO's low points. The Pressure macro raises the
              // base to 0.7 and leaves the depth of the swing as it is.
              b.route ("lfo1", "noise-level", 0.2f);
              b.saturate (0.3f, "Tube");
              b.is ("a saturated saw in a hot low-pass over the rumble of a boiler");
              b.moves ("the rumble underneath rises and sinks on its own");
              wheelOpens (b);
              b.macro ("Pressure", "lets more rumble in", { { "noise-level", 0.35f } });
              // Drive and cutoff move together, the drive from 0.3 to 0.8 and the cutoff by a
              // small step, so the harmonics that the extra drive makes are not all held back by
              // the low cutoff.
              b.macro ("Heat", "drives the filter harder", { { "filter1-drive", 0.5f }, { "filter1-cutoff", 0.1f } });
              b.tag ({ "Dark", "Dirty" });
          } },
        { "Basement Tenant", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Triangle Bright", 0.8f);
              b.position (1, 0.2f);
              b.sub (0.6f, "Fat Sine");
              b.filter (1, "Velvet Deep", 220.0f, 0.1f);
              // Effects take their slots in the order they are called, so the equaliser is slot 1
              // and the convolution after it is slot 2. The Room macro names slot 2 outright;
              // swapping these two calls would leave it without a target.
              b.eq (4.0f, -3.0f, -6.0f, 400.0f);
              b.convolution (0.25f, 0.25f, 0.8f);
              b.is ("a muffled triangle bass heard through the floor, with a round sub and a small dull room");
              b.moves ("nothing moves: it stays put under the floorboards");
              wheelOpens (b, 0.3f);
              b.macro ("Door", "opens the door upstairs: the tone brightens", { { "filter1-cutoff", 0.35f } });
              b.macro ("Room", "lets more of the room in", { { "fx-slot2-convolution-mix", 0.4f } });
              b.tag ({ "Dark", "Soft" });
          } },
        { "Beef Stock Simmer", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.osc (2, "Square Width", 0.35f);
              // The second oscillator, not the sub, supplies the weight here. It sits twelve
              // semitones under the saw, so the Stock macro, which takes its level from 0.35 to
              // 0.75, thickens the low octave without touching the saw.
              b.pitch (2, -12.0);
              b.filter (1, "Tallow", 520.0f, 0.3f);
              b.lfo (1, 6.0, "S&H");
              b.set ("lfo1-amount", 0.5f);
              // The steps stay small because the route is scaled by the LFO amount: 0.1 times 0.5
              // moves the cutoff by 0.05. The Simmer macro doubles that to 0.1 and lifts the
              // cutoff slightly so that the bigger steps are heard.
              b.route ("lfo1", "filter1-cutoff", 0.1f);
              b.saturate (0.25f, "Tape");
              b.is ("a rich saw over a square an octave down in a warm four-pole low-pass");
              b.moves ("small random steps bubble in the filter six times a second, like a pot on a low flame");
              wheelOpens (b);
              b.macro ("Simmer", "makes the bubbles bigger", { { "lfo1-amount", 0.5f }, { "filter1-cutoff", 0.08f } });
              b.macro ("Stock", "thickens the square underneath", { { "osc2-level", 0.4f } });
              b.tag ({ "Warm", "Analog" });
          } },
        { "Belcher", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Formant Buzz", 0.8f);
              b.filter (1, "Vowel", 600.0f, 0.5f);
              b.modEnvelope (1, 0.01f, 0.35f, 0.15f, 0.2f);
              b.route ("modenv1", "filter1-cutoff", 0.35f);
              // The envelope that drives the vowel also drives the pitch, so the two rise within a
              // hundredth of a second and fall together. At its peak the pitch stands 0.25
              // octaves, or three semitones, above the key. Separate envelopes would let the two
              // gestures drift apart when one of them is edited.
              b.route ("modenv1", "pitch", 0.25f);
              b.sub (0.5f, "Saw");
              b.is ("a buzzing formant bass through a vowel filter that opens its mouth on every note");
              b.moves ("the vowel and the pitch sag together after the attack, like a belch");
              wheelOpens (b);
              b.macro ("Mouth", "opens the vowel wider", { { "filter1-cutoff", 0.3f } });
              b.macro ("Gut", "adds the saw sub", { { "sub-level", 0.45f } });
              b.tag ({ "Vocal", "Dirty" });
          } },
        { "Big Cat Purr", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Bend", 0.75f);
              b.filter (1, "Hollow", 380.0f, 0.35f);
              b.lfo (1, 15.0, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // The LFO amount halves this to 0.28, which flutters the level but leaves the note
              // continuous. The Purr macro brings it to the full 0.56. At fifteen cycles a second
              // each dip lasts only a few hundredths of a second, so the ear hears texture more
              // than a beat.
              b.route ("lfo1", "level", 0.56f);
              b.sub (0.55f, "Triangle");
              b.is ("a bent saw through a hollow notch, trembling fast like a purring cat");
              b.moves ("the level flutters fifteen times a second: the low purr of a big cat rather than a tremolo");
              wheelOpens (b, 0.2f);
              b.macro ("Purr", "deepens the flutter", { { "lfo1-amount", 0.5f } });
              b.macro ("Growl", "opens the notch into a growl", { { "filter1-cutoff", 0.25f }, { "filter1-res", 0.3f } });
              b.tag ({ "Warm", "Evolving" });
          } },
        { "Bounce House Party", [] (Builder& b)
          {
              bass (b);
              // Falls faster and lower than the helper's envelope, to 0.55 in half a second with a
              // release of 0.1, so the notes leave space for the filter's bounces.
              b.amp (0.002f, 0.5f, 0.55f, 0.1f);
              b.osc (1, "Phase Square", 0.7f);
              b.osc (2, "Saw Rolloff", 0.45f);
              // Pitch is given in semitones, so 0.08 is eight cents. Two notes that close do not
              // sound like two pitches but beat slowly: at 55 Hz they come back into step about
              // every four seconds.
              b.pitch (2, 0.08);
              b.filter (1, "LP", 500.0f, 0.45f, "24 dB");
              b.lfoSynced (1, "1 bar", "Rubber Bounce");
              b.set ("lfo1-amount", 0.5f);
              // At half amount the bounce moves the cutoff by 0.3, and by 0.6 with the Bounce
              // macro up. The LFO is synced to one bar, so the bounce stretches and shrinks with
              // the tempo.
              b.route ("lfo1", "filter1-cutoff", 0.6f);
              b.is ("a phase-distorted square and a saw in a resonant low-pass that bounces in time");
              b.moves ("the filter bounces like a ball settling, once a bar");
              wheelOpens (b);
              b.macro ("Bounce", "makes the bounces taller", { { "lfo1-amount", 0.5f } });
              b.macro ("Squeak", "adds resonance", { { "filter1-res", 0.35f } });
              b.tag ({ "Rhythmic", "Bright" });
          } },
        { "Boxcar Lullaby", [] (Builder& b)
          {
              bass (b, 0.08f);
              b.osc (1, "Triangle To Square", 0.75f);
              b.position (1, 0.15f);
              b.filter (1, "Velvet Fine", 600.0f, 0.1f);
              b.lfo (1, 1.5, "Gallop");
              b.set ("lfo1-amount", 0.5f);
              // The LFO moves the position in the wave and leaves pitch and level alone, so the
              // tone rocks while the note stays steady. The swing is 0.4 times 0.5, or 0.2; the
              // Rails macro doubles it and lifts the starting position from 0.15 to 0.35.
              b.route ("lfo1", "osc1-position", 0.4f);
              b.chorus (0.35f, 0.35f, 0.15f);
              b.is ("a soft triangle bass in a gentle low-pass with a slow chorus");
              b.moves ("its tone rocks in a galloping rhythm, like a boxcar on the rails");
              wheelOpens (b, 0.2f);
              b.macro ("Rails", "rocks the tone more", { { "lfo1-amount", 0.5f }, { "osc1-position", 0.2f } });
              // A negative amount makes the macro close the filter. It is as large as the wheel's
              // 0.2 in the other direction, so with both fully up the cutoff is back where it
              // started.
              b.macro ("Blanket", "closes the filter", { { "filter1-cutoff", -0.2f } });
              b.tag ({ "Soft", "Warm" });
          } },
        { "Brick Reese Wall", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.unison (1, 4, 18.0f);
              b.osc (2, "Saw Rolloff", 0.6f);
              // Twelve cents separate the two stacks. Their spreads differ as well, 18 against 24,
              // so the copies in one stack do not line up with those in the other and the beating
              // stays irregular.
              b.pitch (2, 0.12);
              b.unison (2, 4, 24.0f);
              b.filter (1, "Furnace Half", 700.0f, 0.2f);
              b.lfo (1, 0.2, "Sine");
              b.route ("lfo1", "filter1-cutoff", 0.08f);
              b.saturate (0.55f, "Hard");
              b.sub (0.45f);
              b.is ("a reese of two four-copy saw stacks a few cents apart, driven hard into a wall");
              b.moves ("the stacks beat against each other while a slow LFO leans on the filter");
              wheelOpens (b);
              b.macro ("Mortar", "widens the detune", { { "osc1-spread", 0.2f }, { "osc2-spread", 0.25f } });
              // The saturation is the only effect, so it holds slot 1. The macro takes its drive
              // from 0.55 to 0.9; an effect called before it would move it to another slot and
              // break this id.
              b.macro ("Grit", "drives the wall harder", { { "fx-slot1-drive", 0.35f } });
              b.tag ({ "Detuned", "Aggressive" });
          } },
        { "Cancelling Reese", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Phase Saw", 0.7f);
              b.osc (2, "Phase Saw", 0.7f);
              // Thirty cents give a frequency ratio of about 1.0175. At 55 Hz the second saw runs
              // almost 1 Hz faster, so the fundamentals cancel and return about once a second. The
              // rate doubles with each octave up, which makes the beating slowest on the lowest
              // notes.
              b.pitch (2, 0.3);
              b.filter (1, "Hollow", 500.0f, 0.3f);
              b.lfo (1, 0.12, "Tri");
              b.route ("lfo1", "filter1-cutoff", 0.15f);
              b.sub (0.4f);
              b.is ("two phase-distorted saws thirty cents apart that cancel and return, through a hollow notch");
              b.moves ("the pair fades in and out of phase while the notch drifts slowly");
              wheelOpens (b);
              // The pitch amount is tiny next to the 0.45 that the Fill macro uses for the sub.
              // Detune needs only small steps: a large one would turn the slow cancelling into two
              // separate notes.
              b.macro ("Cancel", "pulls the saws further apart", { { "osc2-pitch", 0.004f } });
              b.macro ("Fill", "brings the sub up", { { "sub-level", 0.45f } });
              b.tag ({ "Detuned", "Dark" });
          } },
        { "Chopper", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Square Width", 0.75f);
              b.osc (2, "Saw Rolloff", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "Clear Ladder", 800.0f, 0.35f);
              b.lfoSynced (1, "1/16", "Gate 16");
              b.set ("lfo1-amount", 0.5f);
              // The negative depth makes the gate take level away from the held note. At half
              // amount it removes 0.45, so the gaps are thinned and still audible; the Chop macro
              // brings that to 0.9.
              b.route ("lfo1", "level", -0.9f);
              b.is ("a square and a saw an octave down in a ladder filter, chopped into a sixteenth-note gate");
              b.moves ("the gate cuts the held note into a rhythm at the tempo");
              wheelOpens (b);
              b.macro ("Chop", "cuts the gaps to silence", { { "lfo1-amount", 0.5f }, { "lfo1-rate", 0.05f } });
              b.macro ("Blade", "sharpens the filter", { { "filter1-cutoff", 0.25f }, { "filter1-res", 0.25f } });
              b.tag ({ "Rhythmic", "Analog" });
          } },
        { "Clicktrack on Tape", [] (Builder& b)
          {
              pluckedBass (b, 0.9f);
              b.osc (1, "Double Pulse", 0.75f);
              b.noise (1, "Hi-Hat Closed", 0.35f);
              // The tick goes to filter 2 to keep it out of filter 1, whose 900 Hz cutoff would
              // dull it and whose envelope and wheel would colour it. This recipe sets nothing on
              // filter 2 itself.
              b.feeds ("noise", { 2 });
              // Gives the noise its own envelope, apart from the 0.9 second pluck. It falls to
              // nothing in 0.02 seconds and has no sustain, so a held key makes one tick and no
              // hiss. It has to follow pluckedBass, which shapes the whole voice.
              b.ampOf ("noise", 0.0f, 0.02f, 0.0f, 0.02f);
              b.filter (1, "Velvet", 900.0f, 0.15f);
              b.filterEnvelope (1, 2.0f, 0.001f, 0.25f, 0.2f, 0.1f);
              // The drift comes first and so takes slot 1, which the Wow macro names. It also
              // means that the echoes repeat a note that is already wavering.
              b.drift (0.35f, 0.4f);
              b.delay (0.25f, 0.25f, 0.15f, false, "Tape");
              b.is ("a double-pulse bass with a tick on every note, printed to tape: the pitch wows and an echo trails");
              b.moves ("the tape wobbles the pitch slowly; the click marks each attack");
              wheelOpens (b);
              b.macro ("Click", "turns the tick up and snaps the filter harder on each attack", { { "noise-level", 0.6f }, { "filter1-env", 0.15f } });
              b.macro ("Wow", "makes the tape wander more", { { "fx-slot1-drift-depth", 0.5f } });
              b.tag ({ "Vintage" });
          } },
        { "Comb Fretless Slide", [] (Builder& b)
          {
              bass (b, 0.25f);
              b.osc (1, "Saw Rolloff", 0.7f);
              // The resonance of 0.8 is what makes the comb ring like a string. The Fret macro
              // adds 0.15 for a total of 0.95, which stays below 1.
              b.filter (1, "Note Comb", 600.0f, 0.8f);
              b.amount (1, 0.4f);
              b.modEnvelope (1, 0.0f, 0.3f, 0.0f, 0.1f);
              // A negative depth starts the note below its key: 0.18 octaves are a little over two
              // semitones. The envelope then falls to zero in 0.3 seconds, which brings the pitch
              // up to the key. This slide is separate from the glide of 0.25, which runs between
              // overlapping notes.
              b.route ("modenv1", "pitch", -0.18f);
              b.sub (0.35f);
              b.is ("a fretless bass: a saw through a comb tuned to the note, ringing like a string");
              b.moves ("every note slides up into pitch from two semitones under");
              b.plays ("play legato lines low on the keyboard; overlapping notes slide");
              wheelOpens (b, 0.15f);
              b.macro ("Fret", "makes the comb ring longer", { { "filter1-res", 0.15f } });
              b.macro ("Slide", "slides in slower", { { "modenv1-decay", 0.12f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Copper Ladder", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.osc (2, "FM Ratio Climb", 0.3f);
              b.position (2, 0.3f);
              // Sends the FM layer into the same ladder as the saw, so the envelope and the wheel
              // open both together and the shine is not left exposed when the filter closes.
              b.feeds ("osc2", { 1 });
              b.filter (1, "Clear Ladder Loss", 450.0f, 0.55f);
              b.filterEnvelope (1, 2.0f, 0.002f, 0.3f, 0.3f, 0.15f);
              b.is ("a saw with a thin FM shine through a resonant ladder that loses its lows as it closes");
              b.moves ("the filter envelope climbs the ladder on each attack");
              wheelOpens (b);
              // Moves level and position together, the level from 0.3 to 0.7 and the position from
              // 0.3 to 0.6, so the shine grows brighter as well as louder.
              b.macro ("Patina", "lets the FM shine through", { { "osc2-level", 0.4f }, { "osc2-position", 0.3f } });
              b.macro ("Rungs", "opens the ladder", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Warm", "Analog" });
          } },
        { "Dive Bomber Run", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw To Square", 0.75f);
              b.osc (2, "Square Width", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "LP", 1500.0f, 0.25f, "24 dB");
              b.modEnvelope (1, 0.0f, 1.1f, 0.0f, 0.2f);
              // The fall starts twelve semitones up and takes the envelope's full 1.1 seconds. A
              // key released before then ends above its written pitch, so short notes sound sharp
              // by design. Both oscillators fall together, with the square staying an octave
              // above.
              b.route ("modenv1", "pitch", 1.0f);
              b.saturate (0.4f, "Asym");
              b.is ("a saw-to-square bass with a square an octave up, driven, that dives from an octave above");
              b.moves ("each note falls a whole octave over a second, like a bomber diving");
              wheelOpens (b);
              b.macro ("Dive", "dives faster", { { "modenv1-decay", -0.1f } });
              b.macro ("Engine", "drives it harder and opens the filter", { { "fx-slot1-drive", 0.5f }, { "filter1-cutoff", 0.2f } });
              b.tag ({ "Aggressive", "Cinematic" });
          } },
        { "Down the Stairwell", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Phase Pulse", 0.75f);
              b.filter (1, "Velvet", 1200.0f, 0.2f);
              b.lfo (1, 0.7, "Stairs Dn");
              b.set ("lfo1-amount", 0.5f);
              // Restarts the LFO with every note. Without this the staircase would keep running
              // between notes, and a new note could begin on whichever step it had reached.
              b.lfoTrigger (1, "Note");
              // The depth is half an octave, and the LFO amount halves it again, so the stairs
              // span about three semitones. The Steps macro doubles that to six. One trip down
              // takes about 1.4 seconds at 0.7 cycles a second.
              b.route ("lfo1", "pitch", 0.5f);
              // The decay of one second is close to the length of one staircase, so the tone
              // darkens over the same stretch in which the pitch steps down.
              b.filterEnvelope (1, 1.5f, 0.002f, 1.0f, 0.1f, 0.1f);
              b.sub (0.4f);
              b.is ("a phase-distorted pulse bass that steps down a stairwell");
              b.moves ("every held note walks down in steps, and the filter closes behind it");
              wheelOpens (b);
              b.macro ("Steps", "makes the steps taller", { { "lfo1-amount", 0.5f } });
              b.macro ("Echo", "lights the stairwell", { { "filter1-cutoff", 0.45f } });
              b.tag ({ "Dark" });
          } },
        { "Driftwood Bellows", [] (Builder& b)
          {
              bass (b, 0.06f);
              // The attack of 0.03 seconds is fifteen times the helper's, long enough for the note
              // to swell in like a reed taking air, with no click at the front.
              b.amp (0.03f, 0.8f, 0.8f, 0.2f);
              b.osc (1, "Reed Piano", 0.75f);
              b.noise (1, "Brown", 0.18f);
              b.filter (1, "Oracle", 500.0f, 0.3f);
              b.drift (0.3f, 0.25f);
              b.is ("a reedy bass breathed through bellows, with the brown hiss of air around it");
              b.moves ("the reeds drift in pitch like an old harmonium");
              wheelOpens (b, 0.2f);
              b.macro ("Breath", "blows more air", { { "noise-level", 0.3f } });
              b.macro ("Reed", "opens the mouth of the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Acoustic", "Vintage" });
          } },
        { "Dubplate Special Pressing", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Sine Warp", 0.8f);
              b.position (1, 0.25f);
              b.noise (1, "Vinyl Crackle", 0.12f);
              // Keeps the crackle away from filter 1. At 300 Hz that low-pass would remove the
              // bright part of the crackle, and the wheel would make it come and go with the bass.
              b.feeds ("noise", { 2 });
              b.filter (1, "Undertow", 300.0f, 0.2f);
              // A dotted eighth is three sixteenths long, for example 0.375 seconds at 120 beats a
              // minute, so the repeats fall between the beats. The delay is the only effect, which
              // is why the Echo macro finds it in slot 1.
              b.syncedDelay ("1/8D", 0.35f, 0.12f, false, "Tape");
              b.is ("a dub sine bass on a fresh dubplate: a warped sine, the crackle of the lacquer and a dotted echo");
              b.moves ("the echo answers a dotted eighth later");
              wheelOpens (b, 0.3f);
              b.macro ("Crackle", "turns up the vinyl", { { "noise-level", 0.3f } });
              b.macro ("Echo", "sends more to the tape echo", { { "fx-slot1-delay-mix", 0.45f }, { "fx-slot1-delay-feedback", 0.25f } });
              b.tag ({ "Vintage", "Dark" });
          } },
        { "Elastic Funk Strut", [] (Builder& b)
          {
              pluckedBass (b, 0.5f);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.osc (2, "Square Width", 0.45f);
              b.filter (1, "LP", 300.0f, 0.5f, "24 dB");
              // The cutoff rests at 300 Hz and this envelope does the opening. Its decay of 0.18
              // seconds is much shorter than the 0.5 second pluck, so the snap is over while the
              // note still sounds.
              b.filterEnvelope (1, 3.5f, 0.001f, 0.18f, 0.1f, 0.08f);
              b.modEnvelope (1, 0.0f, 0.06f, 0.0f, 0.05f);
              // The scoop starts 0.08 octaves, about one semitone, under the key and is gone in
              // 0.06 seconds. That is too short to hear as a slide, so it reads as part of the
              // attack.
              b.route ("modenv1", "pitch", -0.08f);
              // Ties the filter to how hard the key is struck, so accents come from the playing
              // and the snap is not the same on each note.
              b.velocityToFilter (1.5f);
              b.is ("a funk bass of saw and square with an elastic filter snap and a quick scoop into each note");
              b.moves ("the filter snaps open and shut on every note");
              wheelOpens (b);
              b.macro ("Stretch", "stretches the snap longer", { { "filter1-decay", 0.1f } });
              b.macro ("Strut", "adds resonance", { { "filter1-res", 0.3f } });
              b.tag ({ "Analog", "Rhythmic" });
          } },
        { "Fathom", [] (Builder& b)
          {
              bass (b, 0.06f);
              b.osc (1, "Sine Warp", 0.8f);
              b.position (1, 0.05f);
              // The octave is named here because this sub sits two octaves under the key, one
              // lower than in Slam Dunk Sub, which gives none. The level of 0.7 leaves the Depth
              // macro exactly 0.3 to reach full level.
              b.sub (0.7f, "Sine", "-2 Oct");
              b.filter (1, "Lo Shelf", 120.0f, 0.3f);
              b.lfo (1, 0.15, "Sine");
              // The LFO bends the shape of the wave and leaves the pitch alone, so the lowest
              // notes stay in tune while the tone shifts. One cycle takes nearly seven seconds.
              b.route ("lfo1", "osc1-position", 0.15f);
              b.is ("a deep sine bass with a second sine two octaves down and a low shelf");
              b.moves ("the sine warps slowly, like pressure at depth");
              wheelOpens (b, 0.2f);
              b.macro ("Depth", "brings up the low sine", { { "sub-level", 0.3f } });
              b.macro ("Warp", "warps the sine further", { { "osc1-position", 0.4f } });
              b.tag ({ "Dark", "Soft" });
          } },
        { "Fretwire Sunday", [] (Builder& b)
          {
              pluckedBass (b, 1.2f);
              b.osc (1, "Pluck Position", 0.8f);
              b.filter (1, "Velvet", 900.0f, 0.1f);
              // The filter settles in 0.3 seconds while the level takes 1.2 to fall. The note
              // therefore loses its brightness long before it fades, as a plucked string does.
              b.filterEnvelope (1, 1.5f, 0.001f, 0.3f, 0.3f, 0.15f);
              // This is the first effect, so the Strings macro reaches it as slot 1.
              b.string (1.2f, 0.35f, 0.5f, 0.2f);
              b.velocityToFilter (1.0f);
              b.is ("a relaxed picked bass guitar: a plucked wave with a string resonator and round wound strings");
              b.moves ("each note rings and softens");
              wheelOpens (b);
              b.macro ("Strings", "brings the string resonance up", { { "fx-slot1-string-mix", 0.4f } });
              b.macro ("Tone", "turns the tone knob up", { { "filter1-cutoff", 0.45f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Fried Punch", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saturated Saw", 0.75f);
              b.filter (1, "Kiln", 800.0f, 0.2f);
              b.filterEnvelope (1, 2.0f, 0.001f, 0.2f, 0.4f, 0.1f);
              // The punch is called before the fuzz, so it shapes the attack ahead of the
              // distortion. It also fixes the numbering that both macros use, with the punch in
              // slot 1 and the fuzz in slot 2.
              b.punch (0.02f, 0.4f);
              b.ruin (0.45f, "Fuzz", 0.6f);
              b.is ("a saturated saw fried in fuzz, with a transient punch on every note");
              b.moves ("the punch pushes the attack forward and lets the fuzz sit behind");
              wheelOpens (b);
              b.macro ("Fry", "turns up the fuzz", { { "fx-slot2-ruin-drive", 0.4f }, { "fx-slot2-ruin-mix", 0.3f } });
              // The macro lowers the sustain part of the punch. With the body of the note pulled
              // down the attack stands out more, so a negative amount makes the sound hit harder.
              b.macro ("Punch", "hits harder", { { "fx-slot1-punch-sustain", -0.35f } });
              b.tag ({ "Dirty", "Aggressive" });
          } },
        { "Gnasher", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Folded Saw", 0.75f);
              b.morph (1, "Fold", 0.2f);
              b.lfo (1, 3.0, "Saw Dn");
              b.set ("lfo1-amount", 0.5f);
              // The falling saw jumps to its top and runs down over a third of a second, which
              // gives a sudden bite and a slower release. The swing is 0.3 at rest on a base fold
              // of 0.2; the Teeth macro takes them to 0.6 and 0.4.
              b.route ("lfo1", "osc1-morph", 0.6f);
              b.filter (1, "Cleaver", 900.0f, 0.35f);
              b.ruin (0.35f, "Rectify", 0.4f);
              b.sub (0.4f, "Square");
              b.is ("a folded saw gnashing its teeth: the folds chew three times a second, through a folding band-pass and a rectifier");
              b.moves ("the fold bites hard and lets go, over and over");
              wheelOpens (b);
              b.macro ("Teeth", "bites deeper", { { "lfo1-amount", 0.5f }, { "osc1-morph", 0.2f } });
              b.macro ("Jaw", "speeds up the chewing", { { "lfo1-rate", 0.12f } });
              b.tag ({ "Aggressive", "Dirty" });
          } },
        { "Hollow Throat Growl", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Formant Width", 0.8f);
              b.filter (1, "Vowel", 450.0f, 0.4f);
              b.lfo (1, 1.6, "Tri");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "filter1-cutoff", 0.7f);
              // One LFO drives both the vowel filter and the formant wave, so the throat opens and
              // closes as one thing every 0.6 seconds or so. It also means that the Growl macro
              // widens both by raising a single amount.
              b.route ("lfo1", "osc1-position", 0.6f);
              b.sub (0.5f);
              b.is ("a throaty formant bass through a vowel filter, with a sine sub for its chest");
              b.moves ("a triangle LFO opens and closes the throat almost twice a second: a growl");
              wheelOpens (b);
              b.macro ("Growl", "growls wider", { { "lfo1-amount", 0.5f } });
              // Closes the cutoff a little while the resonance rises from 0.4 to 0.85, so the
              // vowel gets narrower and darker at once.
              b.macro ("Throat", "tightens the throat", { { "filter1-res", 0.45f }, { "filter1-cutoff", -0.15f } });
              b.tag ({ "Vocal", "Aggressive" });
          } },
        { "Hoover Floor", [] (Builder& b)
          {
              bass (b, 0.08f);
              b.osc (1, "Super Saw", 0.7f);
              b.unison (1, 7, 30.0f);
              b.morph (1, "PWM", 0.25f);
              b.modEnvelope (1, 0.0f, 0.2f, 0.0f, 0.2f);
              // The whole voice starts 0.1 octaves, or 1.2 semitones, low and rises onto the key
              // in 0.2 seconds. The route aims at the pitch of the voice and not at one
              // oscillator, so the seven copies keep their spacing during the scoop and the sub
              // follows them.
              b.route ("modenv1", "pitch", -0.1f);
              b.filter (1, "Furnace", 1400.0f, 0.15f);
              b.sub (0.5f);
              b.is ("a hoover: seven pulse-width saws smeared wide over a sine sub, in a hot four-pole filter");
              b.moves ("every note scoops up from just under its pitch");
              wheelOpens (b);
              b.macro ("Hoover", "widens the smear", { { "osc1-spread", 0.3f }, { "osc1-morph", 0.3f } });
              b.macro ("Floor", "opens the filter", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Wide", "Aggressive" });
          } },
        { "Hover Tank Engine", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "FM Feedback", 0.7f);
              b.osc (2, "Sine Warp", 0.6f);
              // Twenty cents against the first oscillator add a slow throb below the faster
              // turbine: at 55 Hz the fundamentals beat roughly every one and a half seconds.
              b.pitch (2, 0.2);
              b.noise (1, "Sub Boom", 0.25f);
              b.filter (1, "Canyon", 350.0f, 0.3f);
              b.lfo (1, 11.0, "Sine");
              // Eleven cycles a second go to the wave position and not to the pitch, so the spin
              // is heard as a change of tone and the note stays steady.
              b.route ("lfo1", "osc1-position", 0.15f);
              b.is ("a feedback-FM engine hovering over a sine and a low noise boom");
              b.moves ("the engine's turbine spins eleven times a second in the FM");
              wheelOpens (b);
              b.macro ("Throttle", "spins the turbine faster", { { "lfo1-rate", 0.1f }, { "osc1-position", 0.2f } });
              b.macro ("Thrust", "adds the boom underneath", { { "noise-level", 0.35f } });
              b.tag ({ "Cinematic", "Dark" });
          } },
        { "Keel Haul", [] (Builder& b)
          {
              bass (b, 0.3f);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.osc (2, "Saw Bend", 0.5f);
              b.pitch (2, -12.0);
              b.filter (1, "Tallow Short", 600.0f, 0.25f);
              b.modEnvelope (1, 0.0f, 0.4f, 0.0f, 0.1f);
              // The depth of 0.42 octaves is five semitones, a fourth. Both saws are pulled down
              // from there together and reach the key after 0.4 seconds. The long glide of 0.3 is
              // a second movement, heard between overlapping notes.
              b.route ("modenv1", "pitch", 0.42f);
              b.is ("two saws an octave apart hauled down onto each note from a fourth above, in a warm filter");
              b.moves ("every note is dragged down into place, slowly, like a rope under a hull");
              wheelOpens (b);
              b.macro ("Rope", "drags from higher", { { "modenv1-decay", 0.08f } });
              b.macro ("Hull", "deepens the low saw", { { "osc2-level", 0.4f } });
              b.tag ({ "Dark" });
          } },
        { "Kiln Mutter", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Bend", 0.75f);
              b.position (1, 0.6f);
              b.filter (1, "Kiln", 500.0f, 0.4f);
              b.lfo (1, 4.5, "Wander");
              b.set ("lfo1-amount", 0.5f);
              // The LFO amount halves this to 0.12, which keeps the wandering close to a murmur.
              // The Mutter macro doubles it to 0.24. Because the shape is random, the filter does
              // not repeat a pattern that would sound like a wobble.
              b.route ("lfo1", "filter1-cutoff", 0.24f);
              b.sub (0.45f, "Fat Sine");
              b.is ("a bent saw muttering in a hot low-pass with a folding edge");
              b.moves ("the filter wanders like someone talking under their breath");
              wheelOpens (b);
              b.macro ("Mutter", "talks louder", { { "lfo1-amount", 0.5f } });
              b.macro ("Heat", "fires the filter hotter", { { "filter1-amount", 0.4f } });
              b.tag ({ "Warm", "Dirty" });
          } },
        { "Long Boom Down Below", [] (Builder& b)
          {
              bass (b, 0.05f);
              // With no sustain the boom dies after three seconds even if the key stays down. The
              // release of one second covers the other case: a key tapped briefly still leaves a
              // tail.
              b.amp (0.001f, 3.0f, 0.0f, 1.0f);
              b.osc (1, "Sine Warp", 0.85f);
              b.position (1, 0.15f);
              b.modEnvelope (1, 0.0f, 0.25f, 0.0f, 0.1f);
              // The thump starts 0.3 octaves, about three and a half semitones, above the key and
              // lands in a quarter of a second. The level takes twelve times as long to fall, so
              // what rings on is the steady note.
              b.route ("modenv1", "pitch", 0.3f);
              b.sub (0.5f);
              b.filter (1, "Undertow Deep", 200.0f, 0.1f);
              b.saturate (0.2f, "Soft");
              b.is ("a long 808 boom: a sine that thumps down from a few semitones up and rings on for seconds");
              b.moves ("the pitch falls onto the note in a quarter second; the boom decays slowly");
              b.plays ("play single long notes in the lowest octave and let them ring");
              wheelOpens (b, 0.2f);
              b.macro ("Boom", "saturates the boom", { { "fx-slot1-drive", 0.5f } });
              b.macro ("Thump", "drops from higher", { { "modenv1-decay", 0.1f }, { "osc1-position", 0.3f } });
              b.tag ({ "Dark", "Cinematic" });
          } },
        { "Low Ceiling Room", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Square Width", 0.7f);
              b.position (1, 0.35f);
              b.filter (1, "Peak", 260.0f, 0.35f);
              // The amount of 0.7 leaves the Ceiling macro the remaining 0.3. That macro moves the
              // peak down as it raises this value, so the boom gets lower and stronger in one
              // turn.
              b.amount (1, 0.7f);
              b.sub (0.5f);
              b.reverb (0.15f, 0.18f, 0.8f);
              b.is ("a boxy square bass with a peak where a low ceiling booms, in a small room");
              b.moves ("nothing moves: the room does the talking");
              wheelOpens (b);
              b.macro ("Ceiling", "lowers the ceiling: the boom moves down", { { "filter1-cutoff", -0.15f }, { "filter1-amount", 0.3f } });
              b.macro ("Room", "opens the room", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Dark" });
          } },
        { "Moleskin", [] (Builder& b)
          {
              bass (b, 0.07f);
              b.amp (0.008f, 0.8f, 0.85f, 0.2f);
              b.osc (1, "Triangle Bright", 0.8f);
              b.position (1, 0.05f);
              b.filter (1, "Velvet Deep", 330.0f, 0.05f);
              // Set by its parameter id to limit how far velocity moves the level of the first
              // oscillator. It names osc1 alone, so the triangle sub keeps its own response to the
              // keys.
              b.set ("osc1-vel", 0.5f);
              b.sub (0.45f, "Triangle");
              b.is ("a soft triangle bass wrapped in a deep, warm low-pass: no edges at all");
              b.moves ("it stays soft; velocity moves the level only a little");
              wheelOpens (b, 0.2f);
              b.macro ("Nap", "brushes the tone brighter", { { "filter1-cutoff", 0.25f } });
              b.macro ("Weight", "adds the triangle sub", { { "sub-level", 0.4f } });
              b.tag ({ "Soft", "Warm" });
          } },
        { "Mouth Bass Chatter", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Vowel Path", 0.8f);
              b.filter (1, "Oracle", 600.0f, 0.45f);
              b.lfoSynced (1, "1/16", "Square");
              b.set ("lfo1-amount", 0.5f);
              // The negative depth cuts into the level in sixteenths, by 0.42 at half amount and
              // by 0.84 with the Chatter macro fully up, so the pauses between syllables deepen as
              // the macro rises.
              b.route ("lfo1", "level", -0.84f);
              b.lfoSynced (2, "1/8", "S&H");
              // A second LFO is needed because the vowel changes at half the speed of the chatter:
              // each vowel lasts for two sixteenths. It also keeps the vowel out of the Chatter
              // macro, which moves the first LFO alone.
              b.route ("lfo2", "osc1-position", 0.35f);
              b.sub (0.45f);
              b.is ("a beatboxed bass: a vowel wave through a mouth-shaped filter, chattering in sixteenths");
              b.moves ("the level chatters every sixteenth while the vowel jumps every eighth");
              wheelOpens (b);
              b.macro ("Chatter", "chatters harder", { { "lfo1-amount", 0.5f } });
              b.macro ("Lips", "opens the mouth", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Vocal", "Rhythmic" });
          } },
        { "Mouth of the Gorge", [] (Builder& b)
          {
              bass (b, 0.1f);
              b.osc (1, "Vowel Path", 0.7f);
              b.position (1, 0.8f);
              b.osc (2, "Sine Warp", 0.5f);
              // The sine is placed an octave under the vowel by its tuning, so the low end comes
              // from oscillator 2 and this recipe uses no sub. It keeps the note solid while the
              // vowel and the hall spread out above it.
              b.pitch (2, -12.0);
              b.filter (1, "Canyon", 400.0f, 0.35f);
              b.reverb (0.85f, 0.3f, 0.6f, 0.04f);
              b.is ("a vowel bass and a sine an octave under it calling into a gorge: a canyon filter and a long echoing hall");
              b.moves ("the gorge answers with a slow, wide reverb");
              wheelOpens (b);
              b.macro ("Gorge", "makes the gorge deeper", { { "fx-slot1-reverb-mix", 0.35f } });
              b.macro ("Call", "brings the vowel forward", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Cinematic", "Vocal" });
          } },
        { "Neon Octave Jump", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Square Width", 0.35f);
              b.osc (2, "Saw Rolloff", 1.0f);
              b.pitch (2, 12.0);
              b.filter (1, "LP", 2500.0f, 0.2f, "24 dB");
              b.lfoSynced (1, "1/8", "Square");
              b.set ("lfo1-amount", 0.5f);
              // The route names the level of oscillator 1 and not the level of the voice, so the
              // octave saw holds steady while the square jumps. At half amount the swing is 0.3 on
              // a base of 0.35, which leaves the square faint at its lowest; the Jump macro widens
              // the swing to 0.6.
              b.route ("lfo1", "osc1-level", 0.6f);
              b.is ("a square bass with a bright saw an octave above it, the two jumping in eighths");
              b.moves ("the lower square jumps in and out every eighth note under the octave");
              wheelOpens (b);
              b.macro ("Jump", "jumps harder", { { "lfo1-amount", 0.5f } });
              b.macro ("Neon", "brightens the octave", { { "filter1-cutoff", 0.2f }, { "osc2-level", 0.1f } });
              b.tag ({ "Bright", "Rhythmic" });
          } },
        { "Neuro Growl Circuit", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "FM Feedback", 0.7f);
              b.osc (2, "Folded Saw", 0.5f);
              b.filter (1, "Lattice", 700.0f, 0.4f);
              b.lfoSynced (1, "1/4", "Zigzag");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-position", 1.0f);
              // The FM and the lattice share one synced LFO, so their twists land together on the
              // beat. At rest the position swings by 0.5 and the cutoff by 0.3, and the Circuit
              // macro doubles both at once.
              b.route ("lfo1", "filter1-cutoff", 0.6f);
              b.saturate (0.5f, "Hard");
              b.is ("a neuro growl: feedback FM and a folded saw through a lattice band-pass, driven");
              b.moves ("a zigzag LFO on the beat twists the FM and the lattice together");
              wheelOpens (b);
              b.macro ("Circuit", "twists harder", { { "lfo1-amount", 0.5f } });
              b.macro ("Burn", "drives it into clipping", { { "fx-slot1-drive", 0.35f } });
              b.tag ({ "Aggressive", "Digital" });
          } },
        { "Obsidian Reese Blade", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Sync Saw", 0.65f);
              b.osc (2, "Sync Saw", 0.65f);
              // Sixteen cents down make the pair beat about once every two seconds at 55 Hz. The
              // slow rate is what gives the drift, since no LFO is used in this recipe.
              b.pitch (2, -0.16);
              b.position (1, 0.4f);
              b.position (2, 0.45f);
              b.filter (1, "Bleach Fine", 90.0f, 0.1f);
              b.filter (2, "Furnace Half", 1800.0f, 0.2f);
              // Splits the two saws: the first goes through filter 1 at 90 Hz and this one through
              // filter 2 at 1800 Hz. Each keeps its own tone, so the beating is heard between two
              // different colours.
              b.feeds ("osc2", { 2 });
              b.saturate (0.45f, "Asym");
              b.sub (0.4f);
              b.is ("a sharp reese of two sync saws sixteen cents apart, one high-passed thin, one in a hot low-pass");
              b.moves ("the two blades drift against each other");
              // The shared wheel helper moves filter 1, which here trims the lows of the first
              // saw, so opening it upwards would only make that saw thinner. The wheel is
              // therefore set by hand to the low-pass in filter 2.
              b.wheel ({ { "filter2-cutoff", 0.25f } }, "opens the second blade");
              // Both positions move by the same 0.3, from 0.4 and 0.45 to 0.7 and 0.75, so the
              // small gap between the two sync sounds is kept.
              b.macro ("Edge", "moves the sync further", { { "osc1-position", 0.3f }, { "osc2-position", 0.3f } });
              b.macro ("Cut", "drives it harder", { { "fx-slot1-drive", 0.45f }, { "filter2-cutoff", 0.15f } });
              b.tag ({ "Detuned", "Dark" });
          } },
        { "Octave Monster Stomp", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Square Width", 0.45f);
              b.position (1, 0.3f);
              b.osc (2, "Saturated Saw", 0.9f);
              b.pitch (2, 12.0);
              b.filter (1, "Rust", 1600.0f, 0.25f);
              b.saturate (0.55f, "Hard");
              // The punch follows the hard drive, the reverse of Fried Punch. Hard clipping
              // flattens peaks, so an attack shaped after it keeps its edge. The order also puts
              // the drive in slot 1 and the punch in slot 2, as the two macros expect.
              b.punch (0.01f, 0.3f);
              b.is ("a monster of a square and a saturated saw an octave up, stomping through a rusty filter and hard drive");
              b.moves ("the punch stamps each note down");
              wheelOpens (b);
              b.macro ("Monster", "drives harder and brighter", { { "fx-slot1-drive", 0.45f }, { "filter1-cutoff", 0.2f } });
              b.macro ("Stomp", "stamps harder", { { "fx-slot2-punch-sustain", -0.4f } });
              b.tag ({ "Aggressive", "Dirty" });
          } },
        { "Pick and Bridge", [] (Builder& b)
          {
              pluckedBass (b, 0.6f);
              b.osc (1, "Stiff String", 0.8f);
              b.position (1, 0.8f);
              b.filter (1, "Feather", 120.0f, 0.1f);
              b.filter (2, "Velvet", 2600.0f, 0.1f);
              // The string needs both filters: the first trims its lows from 120 Hz and the second
              // holds down its top. Listing a single number here would lose one of the two.
              b.feeds ("osc1", { 1, 2 });
              // The envelope is on filter 2 because that is the low-pass, where a quick fall from
              // bright to dull makes the sound of a pick. On filter 1 it would sweep the lows.
              b.filterEnvelope (2, 1.5f, 0.001f, 0.2f, 0.3f, 0.1f);
              b.velocityToFilter (1.0f);
              b.is ("a bass picked hard near the bridge: a stiff string, bright and thin, its lows trimmed");
              b.moves ("the pick's edge fades fast into the string");
              // Set directly and not with wheelOpens, which would raise filter 1 and take away
              // still more of the lows.
              b.wheel ({ { "filter2-cutoff", 0.2f } }, "brightens the pick");
              b.macro ("Bridge", "moves the pick nearer the bridge", { { "osc1-position", -0.4f } });
              // The amount is negative because filter 1 removes lows: bringing its cutoff down
              // lets them through again.
              b.macro ("Body", "brings back the lows", { { "filter1-cutoff", -0.3f } });
              b.tag ({ "Acoustic", "Bright" });
          } },
        { "Picked Electric", [] (Builder& b)
          {
              pluckedBass (b, 1.0f);
              b.osc (1, "Pluck Position", 0.8f);
              b.position (1, 0.35f);
              b.filter (1, "Clear Ladder", 1100.0f, 0.15f);
              // A quarter of a second for the filter against a full second for the level leaves a
              // bright pick at the front and a darker string behind it.
              b.filterEnvelope (1, 1.5f, 0.001f, 0.25f, 0.3f, 0.1f);
              b.chorus (0.2f, 0.2f, 0.3f);
              b.sub (0.3f);
              b.is ("an electric bass played with a pick through a ladder filter and a light chorus");
              b.moves ("the pick's brightness fades in a quarter second");
              wheelOpens (b);
              b.macro ("Pickup", "moves to the bright pickup", { { "filter1-cutoff", 0.5f } });
              b.macro ("Chorus", "thickens the chorus", { { "fx-slot1-chorus-mix", 0.4f } });
              b.tag ({ "Analog" });
          } },
        { "Pillow Bass Under Water", [] (Builder& b)
          {
              bass (b, 0.1f);
              // The attack of 0.015 seconds rounds off the front of the note, and the longer
              // release of 0.3 lets notes fade into the moving effects with no hard stop.
              b.amp (0.015f, 0.8f, 0.85f, 0.3f);
              b.osc (1, "Sine Warp", 0.75f);
              b.osc (2, "Triangle Bright", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet Fine", 400.0f, 0.2f);
              // The flanger is called before the chorus and takes slot 1, where the Current macro
              // looks for its rate and mix. The chorus has no macro, but moving it above this line
              // would still break those ids.
              b.flanger (0.45f, 0.7f, 0.08f, 0.4f);
              b.chorus (0.3f, 0.5f, 0.1f);
              b.is ("a soft sine and triangle bass heard under water, through a slow flanger and a deep chorus");
              b.moves ("the water sways around it slowly");
              wheelOpens (b, 0.2f);
              b.macro ("Depth", "sinks it deeper: the filter closes", { { "filter1-cutoff", -0.2f } });
              b.macro ("Current", "moves the water faster", { { "fx-slot1-flanger-rate", 0.25f }, { "fx-slot1-flanger-mix", 0.3f } });
              b.tag ({ "Soft", "Ambient" });
          } },
        { "Pirate Signal at Sea", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Quantised Sine", 0.75f);
              b.noise (1, "Static AM", 0.18f);
              b.filter (1, "BP", 160.0f, 0.15f);
              b.sub (0.4f);
              b.position (1, 0.7f);
              // The carrier stays at 60 Hz whatever key is played, so the new tones do not follow
              // the harmonics. A 55 Hz note, for example, gives a sum of 115 Hz and a difference
              // of 5 Hz. This is what sets it apart from ring modulation between two tuned
              // oscillators.
              b.ringFx (60.0f, 0.25f);
              b.lfo (1, 0.3, "Wander");
              // The depth is very small because it acts on pitch: 0.008 octaves are about ten
              // cents. That is enough to sound unsteady, while a value like those used on filters
              // would throw the note off its key.
              b.route ("lfo1", "pitch", 0.008f);
              b.is ("a bass from a pirate radio ship: a lo-fi sine through a band-pass, static and a ringing carrier");
              b.moves ("the signal drifts in pitch as the ship rolls");
              wheelOpens (b);
              b.macro ("Static", "loses the signal in static", { { "noise-level", 0.3f } });
              b.macro ("Carrier", "rings the carrier louder", { { "fx-slot1-ring-mix", 0.4f } });
              b.tag ({ "Digital", "Noisy" });
          } },
        { "Rave Vacuum Cleaner", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Detuned Stack", 0.7f);
              b.unison (1, 5, 25.0f);
              b.modEnvelope (1, 0.0f, 0.15f, 0.0f, 0.1f);
              // The whine begins a quarter of an octave, three semitones, above the key and ends
              // after 0.15 seconds, so the note is in tune before the flanger has finished half a
              // turn.
              b.route ("modenv1", "pitch", 0.25f);
              b.filter (1, "Frost Half", 60.0f, 0.2f);
              b.flanger (0.5f, 0.8f, 0.5f, 0.7f);
              b.sub (0.5f);
              b.is ("a rave hoover of detuned stacks that whines down into each note, sucked through a flanger");
              b.moves ("the flanger whooshes round twice a second like a vacuum motor");
              // The wheel goes to the flanger's speed, so this recipe does not call wheelOpens.
              // The id expects the flanger in slot 1, which holds as long as it is the first
              // effect called.
              b.wheel ({ { "fx-slot1-flanger-rate", 0.3f } }, "speeds up the motor");
              b.macro ("Suction", "deepens the flanger", { { "fx-slot1-flanger-feedback", 0.3f }, { "fx-slot1-flanger-mix", 0.3f } });
              b.macro ("Whine", "whines from higher", { { "modenv1-decay", 0.1f } });
              b.tag ({ "Aggressive", "Detuned" });
          } },
        { "Rubber Gravity", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Triangle To Square", 0.75f);
              b.filter (1, "Canyon", 500.0f, 0.35f);
              b.modEnvelope (1, 0.0f, 0.3f, 0.0f, 0.1f);
              // With no filter envelope in this recipe, the modulation envelope does that job. It
              // lifts the cutoff by 0.3 at the attack and lets go of it over 0.3 seconds.
              b.route ("modenv1", "filter1-cutoff", 0.3f);
              b.lfo (1, 4.5, "Bounce");
              b.set ("lfo1-amount", 0.5f);
              // Restarting the LFO on each note makes the first bounce fall on the attack. Left
              // running, it would catch new notes in the middle of a bounce and the rhythm would
              // no longer follow the playing.
              b.lfoTrigger (1, "Note");
              b.route ("lfo1", "osc1-position", 0.6f);
              b.is ("a rubbery bass between triangle and square in a canyon filter");
              b.moves ("the wave bounces on a bouncing LFO restarted with every note, the filter springs up and falls back");
              wheelOpens (b);
              b.macro ("Rubber", "makes the bounce wider", { { "lfo1-amount", 0.5f } });
              b.macro ("Gravity", "pulls the filter down", { { "filter1-cutoff", -0.15f }, { "filter1-res", 0.3f } });
              b.tag ({ "Rhythmic" });
          } },
        { "Rubber Riser Bounce", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Opening", 0.75f);
              b.position (1, 0.05f);
              b.filter (1, "LP", 200.0f, 0.4f, "24 dB");
              b.filterEnvelope (1, 3.5f, 1.1f, 0.5f, 1.0f, 0.2f);
              // The attack of 1.1 seconds matches the one in the filter envelope above, so the
              // wave and the filter finish opening together, and the sustain of 1 keeps both open.
              // Change one attack and the other has to follow. Notes shorter than this never open
              // fully.
              b.modEnvelope (1, 1.1f, 0.2f, 1.0f, 0.2f);
              // The position starts at 0.05 and the route adds 0.8, so the wave ends at 0.85 and
              // almost the whole range is used for the rise.
              b.route ("modenv1", "osc1-position", 0.8f);
              b.lfo (1, 3.5, "Bounce");
              b.set ("lfo1-amount", 0.5f);
              // Kept small, 0.12 halved by the LFO amount, so that the bounce rides on the rise
              // and does not hide it.
              b.route ("lfo1", "filter1-cutoff", 0.12f);
              b.is ("a saw that opens as it rises: a low-pass and the wave's partials climb over each held note, bouncing");
              b.moves ("the filter and the wave open for a second, with a bounce on top");
              wheelOpens (b);
              b.macro ("Rise", "rises further", { { "filter1-env", 0.15f } });
              b.macro ("Bounce", "bounces harder", { { "lfo1-amount", 0.5f } });
              b.tag ({ "Evolving" });
          } },
        { "Shift Growl Gear", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "FM Formant", 0.75f);
              b.filter (1, "Oracle", 700.0f, 0.3f);
              b.lfo (1, 2.2, "Tri");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "filter1-cutoff", 0.9f);
              // Unlike a pitch change, a frequency shift adds the same number of hertz to each
              // partial. Partials at 55, 110 and 165 Hz moved by 25 become 80, 135 and 190, which
              // are no longer multiples of one note. The returned prefix is used twice below, so
              // this call has to come before the route and the macro.
              const auto sh = b.shifter (25.0f, 0.4f);
              // The shift follows the LFO that also moves the vowel, so both turn together, and
              // the Growl macro deepens both through that LFO's amount.
              b.route ("lfo1", sh + "shift-freq", 0.3f);
              b.sub (0.45f);
              b.is ("an FM formant bass shifting gears: a vowel-like filter and a frequency shifter growl together");
              b.moves ("one LFO turns the vowel and the shift, grinding the partials off their harmonics");
              wheelOpens (b);
              b.macro ("Gear", "shifts further", { { sh + "shift-mix", 0.4f } });
              b.macro ("Growl", "growls deeper", { { "lfo1-amount", 0.5f } });
              b.tag ({ "Aggressive", "Digital" });
          } },
        { "Slam Dunk Sub", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Sine Warp", 0.85f);
              // Position zero is stated outright because the Rim macro builds on it: it adds 0.45
              // and so brings in harmonics that are held back until then.
              b.position (1, 0.0f);
              b.sub (0.7f, "Sine");
              b.filter (1, "LP", 300.0f, 0.0f, "24 dB");
              b.punch (0.015f, 0.3f);
              // The compressor follows the punch and works on the attack already raised there. It
              // takes slot 2, which leaves the punch in slot 1 for the Slam macro.
              b.squash (-12.0f, 0.4f, 0.1f);
              b.is ("a pure sub bass with a sine an octave under it, slammed in with a transient punch and compression");
              b.moves ("the punch drives the start of each note hard");
              wheelOpens (b, 0.2f);
              b.macro ("Slam", "hits harder", { { "fx-slot1-punch-sustain", -0.4f } });
              b.macro ("Rim", "adds harmonics over the sub", { { "osc1-position", 0.45f } });
              b.tag ({ "Dark", "Clean" });
          } },
        { "Slap the Iron", [] (Builder& b)
          {
              pluckedBass (b, 0.7f);
              b.osc (1, "Clavinet", 0.75f);
              b.osc (2, "FM Clang", 0.4f);
              // Twenty-four semitones are two octaves, four times the frequency, which puts the
              // clang far enough above the string to be heard as a separate slap.
              b.pitch (2, 24.0);
              // Gives the metal its own envelope so that it is gone in 0.08 seconds while the
              // clavinet wave goes on for its 0.7. The Slap macro reaches this same envelope
              // through osc2-amp-decay, so it can lengthen the metal and leave the string as it
              // is.
              b.ampOf ("osc2", 0.0f, 0.08f, 0.0f, 0.05f);
              b.filter (1, "Peak", 900.0f, 0.35f);
              b.filterEnvelope (1, 2.0f, 0.001f, 0.2f, 0.2f, 0.1f);
              b.velocityToFilter (1.5f);
              b.is ("a slap bass on iron strings: a clavinet wave with a clanging metal slap on every attack");
              b.moves ("the metal slap dies in a tenth of a second, the string keeps going");
              wheelOpens (b);
              b.macro ("Slap", "slaps harder: more metal, longer", { { "osc2-level", 0.4f }, { "osc2-amp-decay", 0.1f } });
              b.macro ("Pop", "pops the filter peak higher and rings it", { { "filter1-cutoff", 0.4f }, { "filter1-amount", 0.4f } });
              b.tag ({ "Metallic", "Rhythmic" });
          } },
        { "Slide 808", [] (Builder& b)
          {
              bass (b, 0.15f);
              b.amp (0.001f, 2.0f, 0.3f, 0.4f);
              b.osc (1, "Sine Warp", 0.85f);
              b.position (1, 0.2f);
              // The reverse of the drops in other recipes. The slow attack of 0.35 seconds and the
              // sustain of 1 mean that the note starts on its key, moves away from it and stays
              // there while it is held.
              b.modEnvelope (1, 0.35f, 0.2f, 1.0f, 0.2f);
              // Minus 0.2 octaves are 2.4 semitones down, reached when the attack ends. A note
              // shorter than about a third of a second stops partway through the slide.
              b.route ("modenv1", "pitch", -0.2f);
              b.saturate (0.35f, "Tube");
              b.sub (0.4f);
              b.is ("an 808 bass that slides down two and a half semitones once it has landed, saturated");
              b.moves ("the pitch slides down a third of a second into the note");
              b.plays ("play single notes in the lowest octave; overlapping notes slide");
              wheelOpens (b, 0.2f);
              b.macro ("Slide", "slides sooner", { { "modenv1-attack", -0.12f } });
              b.macro ("Knock", "saturates it harder", { { "fx-slot1-drive", 0.45f } });
              b.tag ({ "Dark" });
          } },
        { "Smoked Brisket Bass", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saturated Saw", 0.7f);
              b.position (1, 0.3f);
              b.osc (2, "Triangle Bright", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "Tallow", 480.0f, 0.2f);
              b.saturate (0.35f, "Tape");
              // The echo comes after the saturation, so it repeats the driven sound, and it takes
              // slot 2. The Smoke macro depends on that order: it raises the drive in slot 1 from
              // 0.35 to 0.9 and the echo's mix in slot 2.
              b.delay (0.18f, 0.15f, 0.1f, false, "Tape");
              b.is ("a smoky saturated saw with a triangle below, slow-cooked in a warm filter and tape");
              b.moves ("a short tape slap sits just behind every note");
              wheelOpens (b);
              b.macro ("Smoke", "saturates the tape and brings its slap up", { { "fx-slot1-drive", 0.55f }, { "fx-slot2-delay-mix", 0.3f } });
              b.macro ("Bark", "opens the filter into the crust", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Warm", "Vintage" });
          } },
        { "Snap Low and Tight", [] (Builder& b)
          {
              pluckedBass (b, 0.12f);
              // Sets the sustain to 0 where pluckedBass leaves 0.2, so even a held key falls
              // silent after 0.12 seconds. The decay is given again because amp takes the whole
              // envelope at once.
              b.amp (0.001f, 0.12f, 0.0f, 0.05f);
              b.osc (1, "Square Width", 0.75f);
              b.position (1, 0.55f);
              b.filter (1, "LP", 400.0f, 0.3f, "24 dB");
              // The filter closes in 0.06 seconds, half the length of the note, which leaves a
              // click at the front and a short dull body behind it.
              b.filterEnvelope (1, 3.0f, 0.001f, 0.06f, 0.0f, 0.05f);
              b.sub (0.5f);
              b.is ("a tight, snapping square bass: a click of filter and a note that is gone in a tenth of a second");
              b.moves ("every note snaps and stops");
              b.plays ("play fast staccato lines in the lowest octaves");
              wheelOpens (b);
              b.macro ("Snap", "snaps brighter", { { "filter1-env", 0.12f } });
              // The square and the sub have separate amplitude envelopes, so both decays have to
              // grow by the same amount. Moving one alone would leave the other cutting off early.
              b.macro ("Length", "lets the notes last longer", { { "osc1-amp-decay", 0.12f }, { "sub-amp-decay", 0.12f } });
              b.tag ({ "Short", "Analog" });
          } },
        { "Soft Round Ladder", [] (Builder& b)
          {
              bass (b, 0.06f);
              b.osc (1, "Sine Warp", 0.75f);
              b.position (1, 0.45f);
              b.osc (2, "Triangle Bright", 0.5f);
              b.filter (1, "Clear Ladder", 500.0f, 0.2f);
              b.filterEnvelope (1, 1.0f, 0.01f, 0.5f, 0.5f, 0.2f);
              b.is ("a round bass of a warped sine and a triangle in a gentle ladder filter");
              b.moves ("a soft swell of the filter on each note");
              wheelOpens (b);
              // Works downwards, from 0.45 to 0.05, which takes the warp almost all the way out
              // and leaves something close to a plain sine.
              b.macro ("Round", "warps the sine rounder", { { "osc1-position", -0.4f } });
              b.macro ("Ladder", "adds resonance to the ladder", { { "filter1-res", 0.4f } });
              b.tag ({ "Soft", "Analog" });
          } },
        { "Spring Loaded Trap", [] (Builder& b)
          {
              bass (b, 0.05f);
              b.amp (0.001f, 1.8f, 0.2f, 0.5f);
              b.osc (1, "Clipped Sine", 0.8f);
              b.modEnvelope (1, 0.0f, 0.08f, 0.0f, 0.05f);
              // Half an octave is six semitones, and it is gone in 0.08 seconds, fast enough to be
              // heard as a kick at the front of the note more than as a slide.
              b.route ("modenv1", "pitch", 0.5f);
              b.convolution (0.4f, 0.18f, 0.3f);
              // The clipping comes after the convolution, so the short room is driven together
              // with the note. That puts the drive in slot 2, where the Clip macro expects it.
              b.saturate (0.3f, "Hard");
              b.is ("a trap 808 of a clipped sine with a spring-loaded kick of pitch and a short metallic room");
              b.moves ("each note springs down from half an octave above in under a tenth of a second");
              wheelOpens (b, 0.2f);
              b.macro ("Spring", "springs from higher", { { "modenv1-decay", 0.08f } });
              b.macro ("Clip", "clips it harder", { { "fx-slot2-drive", 0.45f } });
              b.tag ({ "Aggressive" });
          } },
        { "Squelch Line", [] (Builder& b)
          {
              bass (b, 0.06f);
              b.osc (1, "Saw Rolloff", 0.8f);
              // The resonance of 0.78 makes the sweep whistle. The Acid macro adds 0.15 and stops
              // at 0.93, so a higher base here would leave it less travel.
              b.filter (1, "Clear Ladder", 250.0f, 0.78f);
              // The envelope has no sustain, so the cutoff falls all the way back to 250 Hz in 0.2
              // seconds. That full sweep past the harmonics is the squelch; a sustain would stop
              // it halfway.
              b.filterEnvelope (1, 4.2f, 0.001f, 0.2f, 0.0f, 0.1f);
              b.sub (0.3f);
              b.velocityToFilter (1.5f);
              b.is ("an acid line: a saw in a ladder filter near self-oscillation, with a fast envelope");
              b.moves ("every note squelches as the envelope sweeps the resonance down");
              wheelOpens (b);
              b.macro ("Squelch", "sweeps further", { { "filter1-env", 0.1f } });
              b.macro ("Acid", "pushes the resonance", { { "filter1-res", 0.15f } });
              b.tag ({ "Analog", "Aggressive" });
          } },
        { "Static Charge Build Up", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.noise (1, "Static AM", 0.25f);
              // The static goes to filter 2 so that it can be heard from the start. Filter 1 opens
              // at 120 Hz and takes over a second to rise, which would bury the noise for most of
              // the build.
              b.feeds ("noise", { 2 });
              b.filter (1, "LP", 120.0f, 0.35f, "24 dB");
              // The attack of 1.15 seconds is the build itself, and the sustain of 1 holds the
              // filter at its top. Short notes stay dark because they end before the climb does.
              b.filterEnvelope (1, 5.0f, 1.15f, 0.2f, 1.0f, 0.2f);
              b.lfo (1, 7.0, "S&H");
              b.route ("lfo1", "noise-level", 0.15f);
              b.is ("a saw bass charged with static, its filter building up for a second on every held note");
              b.moves ("the filter climbs steadily while the static crackles in random steps");
              wheelOpens (b);
              b.macro ("Charge", "builds higher", { { "filter1-env", 0.12f } });
              b.macro ("Static", "crackles louder", { { "noise-level", 0.5f } });
              b.tag ({ "Noisy", "Evolving" });
          } },
        { "Steppers Low", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Sine Warp", 0.8f);
              b.position (1, 0.3f);
              b.osc (2, "Square Width", 0.25f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet Fine", 420.0f, 0.15f);
              b.lfoSynced (1, "1/4", "Trap");
              b.set ("lfo1-amount", 0.5f);
              // The negative depth pulls the level down in time with the beat, by 0.2 at half
              // amount. The Step macro doubles that to 0.4, so the ducking gets deeper but does
              // not silence the note.
              b.route ("lfo1", "level", -0.4f);
              b.is ("a steppers dub bass: a warped sine with a square an octave up, leaning on every beat");
              b.moves ("a trapezoid LFO on the beat lets the level breathe like a kick ducking it");
              wheelOpens (b, 0.2f);
              b.macro ("Step", "ducks deeper on the beat", { { "lfo1-amount", 0.5f } });
              b.macro ("Square", "brings the octave square up", { { "osc2-level", 0.4f } });
              b.tag ({ "Rhythmic", "Dark" });
          } },
        { "Subterranean Freight Line", [] (Builder& b)
          {
              bass (b, 0.1f);
              b.osc (1, "Sine Warp", 0.8f);
              b.position (1, 0.15f);
              b.sub (0.6f, "Fat Sine");
              b.noise (1, "Floor Tom", 0.15f);
              b.filter (1, "Undertow Deep", 180.0f, 0.2f);
              b.lfo (1, 0.6, "Tri");
              // A depth of 0.1 on a position of 0.15 gives a gentle sway that stays off the bottom
              // of the range. One cycle lasts about 1.7 seconds.
              b.route ("lfo1", "osc1-position", 0.1f);
              b.is ("a deep sub bass rolling along under the city: a sine, a fat sine under it and the thud of wheels on the rails");
              b.moves ("the freight rumbles past slowly");
              wheelOpens (b, 0.2f);
              b.macro ("Freight", "adds the rumble of the wheels", { { "noise-level", 0.3f } });
              b.macro ("Tunnel", "opens the low filter", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Dark", "Cinematic" });
          } },
        { "Swamp Squelch Machine", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Square Width", 0.75f);
              b.position (1, 0.65f);
              b.filter (1, "Grit", 300.0f, 0.7f);
              b.filterEnvelope (1, 3.5f, 0.001f, 0.25f, 0.1f, 0.1f);
              b.lfo (1, 2.5, "Tri");
              b.set ("lfo1-amount", 0.5f);
              // Adds a slower movement to the cutoff that the envelope already sweeps. At half
              // amount it is 0.1, and the cycle of 0.4 seconds is longer than the envelope's
              // quarter second, so successive notes catch it at different points.
              b.route ("lfo1", "filter1-cutoff", 0.2f);
              b.ruin (0.3f, "Fuzz", 0.35f);
              b.is ("a squelching square through a gritty resonant low-pass and fuzz, wet and murky");
              b.moves ("the envelope squelches every note and a triangle LFO stirs the mud");
              wheelOpens (b);
              b.macro ("Mud", "stirs deeper", { { "lfo1-amount", 0.5f } });
              b.macro ("Machine", "fuzzes harder", { { "fx-slot1-ruin-mix", 0.4f } });
              b.tag ({ "Dirty", "Analog" });
          } },
        { "Tallow Under The Chords", [] (Builder& b)
          {
              bass (b, 0.06f);
              b.amp (0.01f, 0.8f, 0.85f, 0.25f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.position (1, 0.7f);
              b.osc (2, "Sine Warp", 0.5f);
              b.filter (1, "Tallow Short", 300.0f, 0.15f);
              b.is ("a warm saw and sine bass that melts under chords: a soft two-pole filter keeps it out of their way");
              b.moves ("it holds steady under the harmony");
              wheelOpens (b, 0.2f);
              // A negative amount on the saw alone takes it from 0.6 to 0.2, below the sine at
              // 0.5, so the softer sound comes from a change of balance and the filter stays where
              // it is.
              b.macro ("Melt", "softens the saw", { { "osc1-level", -0.4f } });
              b.macro ("Glow", "warms the filter open", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Warm", "Soft" });
          } },
        { "Tethered Reed Bass", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Formant Buzz", 0.7f);
              b.position (1, 0.35f);
              b.osc (2, "Reed Piano", 0.45f);
              b.filter (1, "BP", 500.0f, 0.3f);
              b.filter (2, "Velvet", 900.0f, 0.1f);
              // Gives the reed piano its own low-pass, so the band-pass on filter 1 narrows the
              // buzz alone. The mod wheel moves filter 1, so it opens the buzz while the reed
              // piano stays as it is.
              b.feeds ("osc2", { 2 });
              b.sub (0.4f);
              b.is ("a reed bass: a buzzing formant in a band-pass tethered to a reed piano in a soft low-pass");
              b.moves ("both reeds hold steady");
              wheelOpens (b);
              b.macro ("Reed", "buzzes harder", { { "osc1-position", 0.4f } });
              b.macro ("Tether", "brings the reed piano up", { { "osc2-level", 0.4f } });
              b.tag ({ "Acoustic" });
          } },
        { "The Talking Floor", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Rolloff", 0.75f);
              b.filter (1, "Vowel", 500.0f, 0.45f);
              b.lfoSynced (1, "1/2", "Sine 2");
              b.set ("lfo1-amount", 0.5f);
              // The vowel travels by 0.4 at half amount and by 0.8 with the Talk macro fully up.
              // The LFO is synced to half notes, so one sweep there and back takes two beats.
              b.route ("lfo1", "filter1-cutoff", 0.8f);
              b.sub (0.5f);
              b.is ("a talking bass: a saw through a vowel filter that speaks in half notes");
              b.moves ("the vowels move from oo to ah and back, twice a bar");
              wheelOpens (b);
              b.macro ("Talk", "talks with wider vowels", { { "lfo1-amount", 0.5f } });
              b.macro ("Voice", "raises the voice", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Vocal" });
          } },
        { "Thumbprint on Glass", [] (Builder& b)
          {
              pluckedBass (b, 1.1f);
              b.osc (1, "Metallic Glass", 0.7f);
              b.position (1, 0.2f);
              b.osc (2, "Sine Warp", 0.6f);
              b.filter (1, "Velvet", 700.0f, 0.15f);
              // The filter opens in 0.003 seconds, slower than the 0.001 of the level, which takes
              // the click off the thumb stroke. It then closes in 0.4 seconds while the note rings
              // for longer.
              b.filterEnvelope (1, 1.2f, 0.003f, 0.4f, 0.3f, 0.15f);
              b.is ("a thumbed bass with a glassy edge: a metallic glass wave over a sine, soft on the attack");
              b.moves ("the glass rings a moment on each thumb stroke");
              wheelOpens (b);
              // Exactly 0.3 remains above the glass level of 0.7, so the macro ends at full level
              // while the position moves from 0.2 to 0.5.
              b.macro ("Glass", "brings the glass forward", { { "osc1-level", 0.3f }, { "osc1-position", 0.3f } });
              b.macro ("Thumb", "presses the thumb harder: the filter opens", { { "filter1-cutoff", 0.35f } });
              b.tag ({ "Glassy", "Soft" });
          } },
        { "Treacle Slide Down", [] (Builder& b)
          {
              bass (b, 0.4f);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.osc (2, "Sine Warp", 0.5f);
              b.filter (1, "Velvet Deep", 450.0f, 0.2f);
              b.modEnvelope (1, 1.0f, 0.2f, 1.0f, 0.3f);
              b.route ("modenv1", "pitch", -0.42f);
              // The negative amount turns the envelope over, so its one second attack closes the
              // filter. The attack and the sustain of 1 match the modulation envelope above, which
              // makes the tone and the pitch arrive at the bottom together; edit the two as a
              // pair.
              b.filterEnvelope (1, -1.0f, 1.0f, 0.2f, 1.0f, 0.3f);
              b.is ("a thick, sweet bass that slides slowly down a fifth as it is held, like treacle off a spoon");
              b.moves ("the pitch and the filter sink together over a second");
              wheelOpens (b);
              b.macro ("Treacle", "slides further down", { { "modenv1-attack", -0.05f } });
              b.macro ("Sweet", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Warm" });
          } },
        { "Tuned Tom Bass", [] (Builder& b)
          {
              pluckedBass (b, 0.45f);
              // Repeats the decay given to pluckedBass but drops the sustain to 0, because a drum
              // stroke dies away even when the key stays down.
              b.amp (0.001f, 0.45f, 0.0f, 0.2f);
              b.osc (1, "Sine Warp", 0.8f);
              b.modEnvelope (1, 0.0f, 0.15f, 0.0f, 0.1f);
              // The stroke starts 0.35 octaves, about four semitones, above the key and settles in
              // 0.15 seconds. That is a third of the length of the note, so the played pitch is
              // still heard clearly.
              b.route ("modenv1", "pitch", 0.35f);
              b.noise (1, "Floor Tom", 0.3f);
              b.filter (1, "LP", 900.0f, 0.1f);
              b.is ("a bass played on tuned toms: a sine that drops onto each note with a floor tom's skin");
              b.moves ("each hit drops a few semitones and dies away");
              // The third hint in a row, after those from bass and pluckedBass; it stands last so
              // that it is the one that counts.
              b.plays ("play bass lines as drum hits; each note is a stroke on a tom");
              wheelOpens (b);
              b.macro ("Skin", "brings the drum skin up", { { "noise-level", 0.35f } });
              b.macro ("Tune", "drops from higher", { { "modenv1-decay", 0.08f } });
              b.tag ({ "Acoustic", "Short" });
          } },
        { "Two Fists of Iron", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "FM Clang", 0.6f);
              b.osc (2, "Saw Rolloff", 0.7f);
              // Ten cents down make the two layers beat about once every three seconds at 55 Hz.
              // This recipe has no LFO or modulation envelope, so its grinding comes from the beat
              // and from the hard drive that follows.
              b.pitch (2, -0.1);
              // Puts the saw into the same rusty filter as the FM wave, so the Fists macro opens
              // both layers with one cutoff.
              b.feeds ("osc2", { 1 });
              b.filter (1, "Rust", 900.0f, 0.3f);
              b.saturate (0.6f, "Hard");
              b.sub (0.4f, "Square");
              b.is ("two heavy fists: a clanging FM wave and a saw in a rusty four-pole filter, driven hard");
              b.moves ("the two layers grind against each other");
              wheelOpens (b);
              b.macro ("Iron", "clangs harder", { { "osc1-level", 0.3f }, { "osc1-position", 0.3f } });
              b.macro ("Fists", "drives harder still and lets the rust through", { { "fx-slot1-drive", 0.4f }, { "filter1-cutoff", 0.25f } });
              b.tag ({ "Metallic", "Aggressive" });
          } },
        { "Two Step Low End", [] (Builder& b)
          {
              bass (b);
              // A shorter, lower envelope than the helper's, with a release of 0.1, which keeps
              // the notes apart in quick two-step lines.
              b.amp (0.002f, 0.5f, 0.6f, 0.1f);
              b.osc (1, "Organ Drawbars", 0.7f);
              b.position (1, 0.2f);
              b.sub (0.6f);
              b.filter (1, "Velvet Fine", 600.0f, 0.2f);
              b.filterEnvelope (1, 1.5f, 0.001f, 0.2f, 0.3f, 0.1f);
              b.is ("a garage bass of low drawbars and a sine sub, short and round, for two-step lines");
              b.moves ("a little bump of filter on each note");
              wheelOpens (b);
              // Raises the depth of the envelope and the resting cutoff together, so the bump
              // rises from a more open filter as well as higher.
              b.macro ("Bump", "bumps the filter harder", { { "filter1-env", 0.3f }, { "filter1-cutoff", 0.3f } });
              b.macro ("Bars", "pulls out higher drawbars", { { "osc1-position", 0.4f } });
              b.tag ({ "Clean", "Rhythmic" });
          } },
        { "Under the Bedrock", [] (Builder& b)
          {
              bass (b, 0.08f);
              b.osc (1, "Sine Warp", 0.75f);
              b.position (1, 0.1f);
              b.osc (2, "Saw Rolloff", 0.2f);
              // Two octaves under the key, so that the sub does not double the sine at the played
              // pitch. The saw at 0.2 gives the ear the harmonics that such low sines lack.
              b.sub (0.6f, "Sine", "-2 Oct");
              b.filter (1, "Undertow", 160.0f, 0.25f);
              b.is ("a sine bass under the bedrock: a sine, a dark saw and a sine two octaves down, held under a weighted low-pass");
              b.moves ("the weight of the filter keeps it underground");
              wheelOpens (b, 0.25f);
              b.macro ("Bedrock", "adds the saw's grain", { { "osc2-level", 0.4f } });
              b.macro ("Quake", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Dark" });
          } },
        { "Underneath the Old Floorboards", [] (Builder& b)
          {
              bass (b, 0.06f);
              b.osc (1, "Triangle Bright", 0.75f);
              b.position (1, 0.4f);
              b.noise (1, "Dust Sparse", 0.2f);
              // The dust bypasses filter 1, whose 380 Hz cutoff would turn the sharp specks into
              // dull thuds. The Boards macro and the wheel therefore open the triangle alone.
              b.feeds ("noise", { 2 });
              b.filter (1, "Velvet Fine", 380.0f, 0.2f);
              b.eq (3.0f, -4.0f, -8.0f, 900.0f);
              // The drift lands in slot 2 after the equaliser. Neither macro of this recipe names
              // an effect slot, so these two calls can change places without breaking an id.
              b.drift (0.2f, 0.2f);
              b.is ("a dusty triangle bass under old floorboards: a dull low-pass, creaks of dust and a slow warp");
              b.moves ("the pitch sags a little as the boards give");
              wheelOpens (b, 0.2f);
              b.macro ("Creak", "raises the dust", { { "noise-level", 0.3f } });
              b.macro ("Boards", "lifts the boards: the tone opens", { { "filter1-cutoff", 0.35f } });
              b.tag ({ "Vintage", "Dark" });
          } },
        { "Undertow Slab", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Stack", 0.75f);
              b.filter (1, "Undertow Deep", 380.0f, 0.35f);
              // This is the drive inside the filter, not an effect, so its id is filter1-drive and
              // it uses no slot. The Undertow macro takes it from 0.25 to 0.55 while the resonance
              // doubles from 0.35 to 0.7.
              b.drive (1, 0.25f);
              b.sub (0.5f, "Fat Sine");
              b.is ("a slab of stacked saws dragged by a deep weighted low-pass");
              b.moves ("nothing moves but the weight");
              wheelOpens (b);
              b.macro ("Undertow", "pulls harder on the filter", { { "filter1-res", 0.35f }, { "filter1-drive", 0.3f } });
              b.macro ("Slab", "opens the slab up", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Dark", "Aggressive" });
          } },
        { "Valve Low", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.position (1, 0.2f);
              b.osc (2, "Square Width", 0.3f);
              b.filter (1, "Kiln", 650.0f, 0.15f);
              b.saturate (0.35f, "Tube");
              // The equaliser follows the valve and so trims the upper harmonics that the drive
              // has just added. Placed before it, it would change what goes into the valve and
              // would also take slot 1 away from the Valve macro.
              b.eq (2.0f, 0.0f, -3.0f);
              b.is ("a saw and a quiet square through a valve amplifier, a warm low end with a soft glow");
              b.moves ("the valve sags into each note");
              wheelOpens (b);
              b.macro ("Valve", "drives the valve harder", { { "fx-slot1-drive", 0.4f } });
              b.macro ("Square", "adds the square's hollow", { { "osc2-level", 0.4f } });
              b.tag ({ "Warm", "Vintage" });
          } },
        { "Velvet Fingers Walk", [] (Builder& b)
          {
              pluckedBass (b, 1.4f);
              // Replaces the glide of 0.02 that pluckedBass set through bass, because walking
              // lines need an audible slide. It has to come after that call, which would otherwise
              // put the short glide back.
              b.mono (0.05f);
              b.osc (1, "Stiff String", 0.75f);
              b.position (1, 0.15f);
              b.filter (1, "Velvet", 600.0f, 0.1f);
              b.filterEnvelope (1, 1.0f, 0.002f, 0.4f, 0.3f, 0.2f);
              // The resonator is the only effect, so the Body macro finds it in slot 1.
              b.string (1.5f, 0.25f, 0.7f, 0.1f);
              b.is ("a fingered upright-style bass: a stiff string in a velvet low-pass with the body of a string resonator");
              b.moves ("the notes walk and glide into each other");
              b.plays ("play walking lines; overlapping notes glide");
              wheelOpens (b);
              b.macro ("Fingers", "plays nearer the bridge: brighter", { { "filter1-cutoff", 0.25f } });
              b.macro ("Body", "opens the body resonance", { { "fx-slot1-string-mix", 0.4f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Vowel Wob", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw To Square", 0.7f);
              b.osc (2, "Phase Square", 0.45f);
              b.pitch (2, -12.0);
              b.filter (1, "LP", 700.0f, 0.35f, "24 dB");
              // Returns the prefix of the slot that the vowel effect was given, and the route
              // below needs it to reach the vowel. Built this way, the id stays right if another
              // effect is added before this line.
              const auto v = b.vowel (0.2f, 0.9f, 0.6f);
              b.lfoSynced (1, "1/4", "Sine");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", v + "vowel-vowel", 0.9f);
              // The low-pass shares the LFO with the vowel effect, so the mouth opens as the tone
              // brightens. At half amount the vowel moves by 0.45 and the cutoff by 0.25; the Wob
              // macro doubles both, and the Speed macro changes their common rate.
              b.route ("lfo1", "filter1-cutoff", 0.5f);
              b.sub (0.4f);
              b.is ("a wobble bass that says its vowels: a saw-to-square over a phase square an octave down, through a vowel effect");
              b.moves ("a quarter-note LFO sweeps the vowel and the low-pass together on the beat");
              wheelOpens (b);
              b.macro ("Wob", "wobbles wider", { { "lfo1-amount", 0.5f } });
              b.macro ("Speed", "wobbles faster", { { "lfo1-rate", 0.13f } });
              b.tag ({ "Rhythmic", "Vocal" });
          } },
        { "Warm Tube Glow", [] (Builder& b)
          {
              bass (b, 0.06f);
              b.osc (1, "Triangle Bright", 0.75f);
              b.position (1, 0.6f);
              b.sub (0.45f, "Fat Sine");
              b.filter (1, "Velvet", 900.0f, 0.1f);
              b.saturate (0.3f, "Tube");
              // The chorus comes after the tube and spreads a sound that is already driven. The
              // two macros rely on this order, with the drive in slot 1 and the chorus in slot 2.
              b.chorus (0.2f, 0.25f, 0.15f);
              b.is ("a bright triangle warmed by a tube and a slow chorus, with a fat sine sub");
              b.moves ("the chorus glows gently around it");
              wheelOpens (b);
              b.macro ("Glow", "drives the tube warmer", { { "fx-slot1-drive", 0.4f } });
              b.macro ("Haze", "thickens the chorus", { { "fx-slot2-chorus-mix", 0.4f } });
              b.tag ({ "Warm", "Analog" });
          } },
        { "Wide Body Jet", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.unison (1, 6, 22.0f);
              b.osc (2, "Super Saw", 0.4f);
              b.pitch (2, 12.0);
              // The upper layer has four copies against six below and a wider spread, 30 against
              // 22. The Span macro widens only the lower stack, so the two spreads draw closer as
              // it rises.
              b.unison (2, 4, 30.0f);
              b.filter (1, "LP", 1600.0f, 0.15f, "24 dB");
              b.flanger (0.4f, 0.5f, 0.15f, 0.5f);
              // The stereo stage follows the flanger, so it widens the sweep along with the saws.
              // The flanger keeps slot 1, which the Jet macro names.
              b.stereo (1.0f, 0.35f);
              b.width (1.0f);
              b.is ("a wide-body bass of six spread saws and a super saw octave, flown through a jet flanger and a widener");
              b.moves ("the flanger sweeps across the stereo field like a passing jet");
              wheelOpens (b);
              b.macro ("Jet", "flies the flanger deeper", { { "fx-slot1-flanger-mix", 0.4f } });
              b.macro ("Span", "spreads the saws wider", { { "osc1-spread", 0.25f } });
              b.tag ({ "Wide", "Detuned" });
          } },
        { "Wobble Engine", [] (Builder& b)
          {
              bass (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.osc (2, "Phase Square", 0.5f);
              b.filter (1, "LP", 300.0f, 0.45f, "24 dB");
              b.lfoSynced (1, "1/8", "Sine");
              b.set ("lfo1-amount", 0.5f);
              // The wobble moves the cutoff by 0.4 at half amount, starting from a low 300 Hz, and
              // the Wobble macro doubles it to 0.8. The wheel raises the same cutoff and so shifts
              // the whole wobble upwards.
              b.route ("lfo1", "filter1-cutoff", 0.8f);
              b.saturate (0.4f, "Hard");
              b.sub (0.5f);
              b.is ("a wobble engine: a saw and a phase-distorted square through a resonant low-pass, driven");
              b.moves ("an eighth-note LFO pumps the filter open and shut in time");
              wheelOpens (b);
              b.macro ("Wobble", "wobbles wider", { { "lfo1-amount", 0.5f } });
              b.macro ("Engine", "drives it harder", { { "fx-slot1-drive", 0.35f } });
              b.tag ({ "Rhythmic", "Aggressive" });
          } },
        { "Woodgrain Thump", [] (Builder& b)
          {
              pluckedBass (b, 0.35f);
              // Keeps the decay given to pluckedBass but halves the sustain to 0.1, so a held key
              // leaves almost nothing after the knock.
              b.amp (0.001f, 0.35f, 0.1f, 0.1f);
              b.osc (1, "Triangle Bright", 0.8f);
              b.position (1, 0.3f);
              b.noise (1, "Pink", 0.2f);
              // The noise gets a separate envelope of 0.03 seconds with no sustain. It is a knock
              // at the front of the note; under the main envelope it would hiss along with the
              // triangle for more than ten times as long.
              b.ampOf ("noise", 0.0f, 0.03f, 0.0f, 0.03f);
              // Sends the knock past the body peak in filter 1, so the Body macro and the wheel
              // retune the wood without changing the knock.
              b.feeds ("noise", { 2 });
              b.filter (1, "Peak", 350.0f, 0.3f);
              b.amount (1, 0.65f);
              b.is ("a woody thump of a bass: a triangle with a knock of pink noise and a wooden body peak");
              b.moves ("each note thumps and fades quickly");
              b.plays ("play short notes low down; each one knocks like wood");
              wheelOpens (b);
              b.macro ("Grain", "knocks harder", { { "noise-level", 0.5f } });
              b.macro ("Body", "moves the body peak up", { { "filter1-cutoff", 0.35f } });
              b.tag ({ "Acoustic", "Short" });
          } },
    };
    return recipes;
}
} // namespace brevalon::sounddesign
