// The pad sounds: held chords (the renders hold a C3 triad for 2.5 s) that
// swell in, hold and breathe, each with its own sources, filter, movement and
// space.

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // The pad voice: a slow attack, a long release.
    void pad (Builder& b, float attack = 0.8f, float release = 2.0f)
    {
        // Attack, decay, sustain and release of the level. With the defaults a note peaks at 0.8 s
        // and settles to 0.9 at 1.8 s, inside a 2.5 s hold. An attack above 1.5 s, such as the 1.6
        // s of One Slow Exhale, leaves the one-second decay unfinished when the keys go up.
        b.amp (attack, 1.0f, 0.9f, release);
        b.plays ("hold chords and let them breathe");
        // No recipe below sets its own loudness, so a change here moves the whole bank together.
        b.loudness (-19.0f);
        // The recipes add their own character tags afterwards and leave this one out of their
        // lists, so it has to stay here for them to carry it.
        b.tag ({ "Ambient" });
    }

    // The amount is a share of the cutoff control's range, not hertz: 0.25 Hz on a cutoff of 1100
    // Hz could not be heard. It moves filter 1 only. Recipes built on pure sines, or whose main
    // tone runs through filter 2, call b.wheel() themselves, because this movement would do little
    // for them.
    void wheelOpens (Builder& b, float amount = 0.25f) { b.wheel ({ { "filter1-cutoff", amount } }, "opens the filter"); }
} // namespace

// Returns the bank as names paired with callbacks. Nothing is designed here: a recipe takes shape
// only when a caller runs its callback on a Builder. The entries stand in alphabetical order, and
// each callback starts with pad(), so that the values it sets later come on top of the shared
// voice.
const std::vector<Recipe>& padRecipes()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid and callers share one list. The lambdas capture nothing and keep no state
    // between runs. Effects take their slots in call order, and many macros name a slot in plain
    // text, so adding or reordering effects inside a recipe means checking its "fx-slot" names.
    static const std::vector<Recipe> recipes {
        { "Amber Sweep at Dusk", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 3, 12.0f);
              b.osc (2, "Triangle Bright", 0.45f);
              b.pitch (2, 12.0);
              b.filter (1, "Tallow Short", 1100.0f, 0.3f);
              // 0.3 Hz is one cycle in 1 / 0.3, about 3.3 s, so a 2.5 s hold hears three quarters
              // of the sweep. Slow LFOs throughout this bank reach past the length of the hold in
              // the same way.
              b.lfo (1, 0.3, "Tri");
              b.route ("lfo1", "filter1-cutoff", 0.25f);
              b.chorus (0.3f, 0.3f, 0.15f);
              b.reverb (0.75f, 0.3f);
              b.is ("an amber pad of three saws and a soft triangle octave in a warm two-pole filter");
              b.moves ("a slow triangle LFO sweeps the filter up through the amber and back down, three seconds a cycle");
              wheelOpens (b);
              b.macro ("Dusk", "darkens the sweep", { { "filter1-cutoff", -0.2f } });
              // The chorus is the first effect called, so it sits in slot 1 and the reverb in slot
              // 2. An effect added above the chorus would push it along and leave this name
              // pointing at the wrong slot.
              b.macro ("Glow", "adds the chorus glow", { { "fx-slot1-chorus-mix", 0.45f } });
              b.tag ({ "Warm", "Evolving" });
          } },
        { "Angel Updraft", [] (Builder& b)
          {
              pad (b, 0.7f);
              b.osc (1, "Formant Voice", 0.7f);
              b.unison (1, 5, 12.0f);
              b.filter (1, "LP", 600.0f, 0.15f, "12 dB");
              // Depth first, then attack, decay, sustain and release. The 2.2 s rise ends just
              // before a 2.5 s hold does, and the sustain of 1.0 keeps the filter open from there,
              // so the decay time has no drop to shape.
              b.filterEnvelope (1, 3.5f, 2.2f, 0.2f, 1.0f, 1.5f);
              // The call hands back the name prefix of the slot it was given. The route and the
              // Heaven macro build their target from it, so both still find the shimmer if another
              // effect is later placed in front.
              const auto shimmer = b.pitchShift (12.0f, 0.15f, 0.3f);
              b.modEnvelope (1, 2.0f, 0.5f, 1.0f, 1.5f);
              b.route ("modenv1", shimmer + "pitch-mix", 0.35f);
              b.reverb (0.9f, 0.35f);
              b.is ("a choir of angels caught in an updraft: five formant voices whose filter opens for two seconds while an octave shimmer lifts in above");
              b.moves ("the filter and the shimmer rise together as the chord is held");
              wheelOpens (b);
              b.macro ("Heaven", "raises the shimmer", { { shimmer + "pitch-mix", 0.35f } });
              b.macro ("Wings", "spreads the voices", { { "osc1-spread", 0.2f } });
              b.tag ({ "Vocal", "Evolving" });
          } },
        { "Atlantis Vespers", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Formant Pair", 0.7f);
              b.unison (1, 3, 10.0f);
              b.filter (1, "Velvet Deep", 1400.0f, 0.2f);
              // The vowel effect takes slot 1, which is why the Current macro addresses the
              // flanger as slot 2 although the flanger is the first moving effect here.
              b.vowel (0.3f, 0.4f);
              b.flanger (0.35f, 0.7f, 0.06f, 0.5f);
              b.reverb (0.85f, 0.35f, 0.7f);
              // One filter cycle lasts about 8.3 s. The flanger's 0.06 Hz takes about 16.7 s, so
              // the filter sways twice for each pass of the flanger and the two keep a fixed
              // relation.
              b.lfo (1, 0.12, "Sine");
              b.route ("lfo1", "filter1-cutoff", 0.08f);
              b.is ("evening prayers from a sunken city: paired formant voices in a deep filter, sung under water through a slow flanger");
              b.moves ("the water sways the flanger and the filter slowly");
              wheelOpens (b);
              b.macro ("Depth", "sinks it deeper", { { "filter1-cutoff", -0.2f } });
              b.macro ("Current", "moves the water faster", { { "fx-slot2-flanger-rate", 0.2f }, { "fx-slot2-flanger-mix", 0.3f } });
              b.tag ({ "Vocal", "Dark" });
          } },
        { "Aurora Lattice North", [] (Builder& b)
          {
              pad (b, 1.0f);
              b.osc (1, "Phase Weave", 0.6f);
              b.osc (2, "Crystal Chime", 0.35f);
              b.pitch (2, 12.0);
              b.filter (1, "Lattice", 1800.0f, 0.3f);
              b.lfo (1, 0.18, "Sine");
              // Starting at half leaves the Aurora macro something to add. The 0.6 route below
              // works at 0.5 x 0.6 = 0.3, and the macro's extra 0.5 brings it to the full 0.6. The
              // same pairing of a half amount and a macro of 0.5 recurs in many recipes, and the
              // two values should be changed together.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-position", 0.6f);
              // About 14.3 s a cycle against 5.6 s for the first LFO. At 0.07 and 0.18 Hz the two
              // line up again only after 100 s, so a held chord does not audibly repeat its
              // movement.
              b.lfo (2, 0.07, "Tri");
              b.route ("lfo2", "filter1-cutoff", 0.12f);
              b.reverb (0.9f, 0.3f, 0.3f);
              b.is ("northern lights in a lattice: a woven-phase wave and a crystal chime octave through a ringing lattice band-pass");
              b.moves ("two slow LFOs move the weave and the lattice like curtains of light");
              wheelOpens (b);
              b.macro ("Aurora", "moves the curtains further", { { "lfo1-amount", 0.5f }, { "osc1-position", 0.3f } });
              b.macro ("Crystal", "brightens the chimes", { { "osc2-level", 0.35f } });
              b.tag ({ "Glassy", "Evolving" });
          } },
        { "Bloom Field", [] (Builder& b)
          {
              pad (b, 1.3f);
              b.osc (1, "Bloom", 0.65f);
              b.position (1, 0.1f);
              // The envelope rises for 2.0 s while the level is up after 1.3 s, so the last 0.7 s
              // of the opening is heard at full level as a change of tone rather than of volume.
              b.modEnvelope (1, 2.0f, 0.5f, 1.0f, 1.5f);
              // From the starting position of 0.1 this climbs to 0.1 + 0.7 = 0.8, short of the end
              // of the table. A higher start would need a smaller amount to keep that margin.
              b.route ("modenv1", "osc1-position", 0.7f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "Velvet", 4000.0f, 0.1f);
              b.reverb (0.8f, 0.3f);
              b.is ("a field in bloom: an additive wave that opens its partials like petals, over a sine an octave down");
              b.moves ("the chord swells in over a second and its partials keep opening for two");
              wheelOpens (b);
              // Negative because a shorter attack opens the wave sooner. Like the other macro
              // amounts it is a step on the control's range and not a tenth of a second.
              b.macro ("Bloom", "opens the petals faster", { { "modenv1-attack", -0.1f } });
              b.macro ("Soil", "brings the low sine up", { { "osc2-level", 0.35f } });
              b.tag ({ "Evolving", "Soft" });
          } },
        { "Bloom On A Loop", [] (Builder& b)
          {
              pad (b, 1.0f);
              b.osc (1, "Bloom", 0.7f);
              b.position (1, 0.5f);
              b.osc (2, "Triangle Bright", 0.5f);
              // In loop mode the envelope restarts after its attack and decay: 0.04 + 0.35 = 0.39
              // s, or about six blooms in a 2.5 s hold. The sustain of 0.0 lets each bloom fall
              // right back before the next, which a higher value would blur.
              b.modEnvelope (1, 0.04f, 0.35f, 0.0f, 0.2f, "Loop");
              b.route ("modenv1", "osc1-level", 0.3f);
              b.route ("modenv1", "osc2-level", 0.3f);
              // Replaces the 0.7 given to b.osc() above, as the next line replaces the 0.5 of the
              // triangle. The resting levels must be low for the bursts to stand out: the envelope
              // lifts them from 0.3 to 0.6 and from 0.2 to 0.5. Moving these lines above the
              // b.osc() calls would lose them.
              b.set ("osc1-level", 0.3f);
              b.set ("osc2-level", 0.2f);
              b.filter (1, "Velvet", 3500.0f, 0.15f);
              b.reverb (0.7f, 0.3f);
              b.is ("a bloom on a loop: an additive wave and a triangle that burst open and fade, again and again, inside a chord that swells up");
              b.moves ("a looping envelope sets off a new bloom every four tenths of a second");
              wheelOpens (b);
              // The loop is as long as attack plus decay, so shortening the decay is what speeds
              // the rhythm up. It also makes each bloom shorter.
              b.macro ("Loop", "loops faster", { { "modenv1-decay", -0.08f } });
              b.macro ("Petals", "makes each bloom brighter", { { "osc1-position", 0.4f } });
              b.tag ({ "Rhythmic", "Evolving" });
          } },
        { "Bowed Air Cathedral", [] (Builder& b)
          {
              pad (b, 1.2f, 2.5f);
              b.osc (1, "Saw Rolloff", 0.35f);
              b.noise (1, "Pink", 0.5f);
              // The high resonance is what makes the comb sing a pitch out of the noise. Lower it
              // and mostly filtered noise is left, with the saw at 0.35 as the only firm pitch.
              b.filter (1, "Note Comb", 800.0f, 0.85f);
              b.amount (1, 0.5f);
              b.reverb (0.95f, 0.45f, 0.4f, 0.06f);
              b.is ("bowed air in a cathedral: pink noise and a faint saw bowed through a comb that sings the notes, in a vast stone hall");
              b.moves ("the bowed air swells in and rings around the nave");
              // The wheel moves the resonance here, not the cutoff. The comb already stands at
              // 0.85, so 0.1 takes it to 0.95 and stays below the top of the range.
              b.wheel ({ { "filter1-res", 0.1f } }, "bows the air harder");
              b.macro ("Bow", "leans on the bow: more saw", { { "osc1-level", 0.4f } });
              b.macro ("Cathedral", "fills the stone", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Cinematic", "Noisy" });
          } },
        { "Breathing Choir Hall", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Formant Voice", 0.7f);
              b.unison (1, 4, 10.0f);
              b.filter (1, "Velvet", 3500.0f, 0.1f);
              b.vowel (0.5f, 0.3f);
              b.lfo (1, 0.25, "Sine");
              // One amount scales both routes below, so level and vowel deepen together. At 0.5
              // each 0.3 route works at 0.15, and the Breath macro brings both to 0.3 with a
              // single target.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-level", 0.3f);
              b.route ("lfo1", "osc1-position", 0.3f);
              b.reverb (0.85f, 0.35f);
              b.is ("a choir breathing in a hall: four formant voices whose level and vowel rise and fall like slow breaths");
              b.moves ("the choir breathes in and out every four seconds");
              wheelOpens (b);
              b.macro ("Breath", "breathes deeper", { { "lfo1-amount", 0.5f }, { "osc1-level", 0.1f } });
              // The vowel effect holds slot 1 and the reverb slot 2. The mix starts at 0.35, so
              // the macro takes it to 0.65 and still leaves some of the direct choir.
              b.macro ("Hall", "widens the hall", { { "fx-slot2-reverb-mix", 0.3f } });
              b.tag ({ "Vocal" });
          } },
        { "Bright Form", [] (Builder& b)
          {
              // With a 0.5 s attack the level has settled by 1.5 s. Nothing is routed to the sound
              // after that, so the last second of a 2.5 s hold is the steady tone.
              pad (b, 0.5f);
              b.osc (1, "Saw Stack", 0.6f);
              b.osc (2, "Metallic Glass", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "Bleach", 700.0f, 0.2f);
              b.exciter (0.5f, 0.4f, 0.8f);
              b.reverb (0.6f, 0.25f, 0.2f);
              b.is ("a bright, clear-cut pad: stacked saws and a glassy octave with the lows taken away and the highs excited");
              b.moves ("it holds its shape");
              b.wheel ({ { "filter1-cutoff", -0.2f } }, "thins it further");
              b.macro ("Form", "excites the highs", { { "fx-slot1-exciter-mix", 0.45f } });
              b.macro ("Glass", "raises the glass octave", { { "osc2-level", 0.35f } });
              b.tag ({ "Bright", "Glassy" });
          } },
        { "Brown Weather", [] (Builder& b)
          {
              pad (b, 1.0f);
              b.osc (1, "Detuned Stack", 0.6f);
              b.noise (1, "Brown", 0.35f);
              b.filter (1, "LP", 700.0f, 0.2f, "24 dB");
              // One wandering LFO drives both the filter and the noise level, so a gust brightens
              // the pad and raises the wind at the same moment. Separate LFOs would pull the two
              // apart.
              b.lfo (1, 0.3, "Wander");
              b.route ("lfo1", "filter1-cutoff", 0.12f);
              b.route ("lfo1", "noise-level", 0.1f);
              b.reverb (0.7f, 0.3f, 0.8f);
              b.is ("brown weather: a detuned stack under a dull sky of brown noise, in a murky low-pass");
              b.moves ("the weather wanders: the filter and the wind shift unevenly");
              wheelOpens (b);
              // The first noise source has no number in its parameter names: its level is
              // "noise-level", while a second one is "noise2-level".
              b.macro ("Storm", "whips up the wind", { { "noise-level", 0.3f } });
              b.macro ("Clearing", "clears the sky: the filter opens", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Dark", "Noisy" });
          } },
        { "Choir Loft", [] (Builder& b)
          {
              pad (b, 0.7f);
              b.osc (1, "Formant Width", 0.7f);
              b.unison (1, 5, 10.0f);
              b.filter (1, "Feather", 250.0f, 0.1f);
              // The fourth value is the pre-delay, the gap between the voices and the first sound
              // of the room. It keeps the words in front of the reverb even though the mix is
              // 0.35.
              b.reverb (0.8f, 0.35f, 0.5f, 0.08f);
              b.is ("a choir singing from the loft: five formant voices, their lows thinned, reaching the listener after a pre-delay");
              b.moves ("the voices hold; the loft rings behind them");
              wheelOpens (b, 0.2f);
              b.macro ("Loft", "takes the choir further up", { { "fx-slot1-reverb-mix", 0.3f } });
              b.macro ("Voices", "changes the vowel", { { "osc1-position", 0.45f } });
              b.tag ({ "Vocal" });
          } },
        { "Choir Three Fields Over", [] (Builder& b)
          {
              pad (b, 1.2f, 2.5f);
              b.osc (1, "Vowel Path", 1.0f);
              b.unison (1, 6, 14.0f);
              b.filter (1, "LP", 2600.0f, 0.1f, "24 dB");
              // Distance comes from three things at once: a mix of 0.45, a longer pre-delay than
              // in the other recipes, and the 2600 Hz low-pass above, which takes the edge off
              // before the room is added.
              b.reverb (0.95f, 0.45f, 0.7f, 0.15f);
              b.is ("a choir three fields away: six vowel voices, dulled by distance, mostly heard as reverberation");
              b.moves ("the wind of distance blurs it into its echo");
              wheelOpens (b);
              // The first amount is negative because nearer means less room: the mix falls from
              // 0.45 to 0.15 while the cutoff rises. Moving only one of the two would give a choir
              // that is close but dull, or bright but far off.
              b.macro ("Distance", "brings the choir nearer", { { "fx-slot1-reverb-mix", -0.3f }, { "filter1-cutoff", 0.15f } });
              b.macro ("Fields", "moves the vowels", { { "osc1-position", 0.4f } });
              b.tag ({ "Vocal", "Soft" });
          } },
        { "Citrus Silk in Breeze", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Triangle Bright", 0.6f);
              b.osc (2, "Phase Weave", 0.4f);
              b.pitch (2, 12.0);
              // At 0.05 the noise is meant to be felt as air and not heard as a source of its own.
              // The oscillators stand at 0.6 and 0.4, so a small rise here changes the balance
              // quickly.
              b.noise (1, "White", 0.05f);
              b.filter (1, "Seesaw", 3000.0f, 0.2f);
              b.lfo (1, 0.4, "Sine");
              // The ripple moves the woven octave only, and the triangle underneath stays still to
              // hold the pitch. At 0.4 Hz one ripple lasts 2.5 s, exactly one cycle in a hold of
              // that length.
              b.route ("lfo1", "osc2-position", 0.3f);
              b.chorus (0.45f, 0.4f, 0.35f);
              b.reverb (0.5f, 0.2f);
              b.is ("a fresh, silky pad: a bright triangle and a woven octave with a breath of air, tilted bright");
              b.moves ("the silk ripples in a light breeze");
              wheelOpens (b);
              b.macro ("Citrus", "tilts it brighter", { { "filter1-cutoff", 0.2f } });
              b.macro ("Breeze", "ripples faster", { { "lfo1-rate", 0.12f } });
              b.tag ({ "Bright", "Soft" });
          } },
        { "Contrail Velvet", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 5, 15.0f);
              b.filter (1, "Velvet", 1300.0f, 0.15f);
              // The third value is the rate: 0.05 Hz is one pass in 20 s. A 2.5 s hold therefore
              // hears an eighth of it, a drift in one part of the sweep and not the full sweep.
              b.flanger (0.3f, 0.6f, 0.05f, 0.4f);
              b.reverb (0.7f, 0.3f);
              b.is ("a velvet pad with a contrail: five soft saws in a velvet filter and a slow flanger drawing a trail across it");
              b.moves ("the flanger draws its line across the sky every twenty seconds");
              wheelOpens (b);
              b.macro ("Trail", "draws the trail stronger", { { "fx-slot1-flanger-mix", 0.4f } });
              b.macro ("Nap", "opens the velvet", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Warm", "Soft" });
          } },
        { "Copper Tide", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Tidal", 0.6f);
              b.osc (2, "FM Ratio Climb", 0.3f);
              b.position (2, 0.3f);
              b.filter (1, "Kiln", 1400.0f, 0.25f);
              b.lfo (1, 0.15, "Sine");
              // Scales the two routes below in one place. The wave moves by 0.5 x 0.7 = 0.35 and
              // the filter by 0.5 x 0.2 = 0.1, and the Tide macro doubles both without changing
              // their proportion.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-position", 0.7f);
              b.route ("lfo1", "filter1-cutoff", 0.2f);
              b.reverb (0.7f, 0.3f);
              b.is ("a copper tide: an additive tidal wave with a metallic FM shine in a hot filter");
              b.moves ("the tide comes in and goes out every seven seconds, through the wave and the filter");
              wheelOpens (b);
              b.macro ("Tide", "raises the tide", { { "lfo1-amount", 0.5f }, { "osc1-position", 0.3f } });
              b.macro ("Copper", "lets the metal shine", { { "osc2-level", 0.35f } });
              b.tag ({ "Metallic", "Evolving" });
          } },
        { "Crystal Congregation", [] (Builder& b)
          {
              pad (b, 0.7f);
              b.osc (1, "Crystal Chime", 0.5f);
              b.osc (2, "Formant Voice", 0.55f);
              b.unison (2, 4, 10.0f);
              b.filter (1, "Halo", 800.0f, 0.2f);
              b.filter (2, "Velvet", 3500.0f, 0.1f);
              // Sends the voices to the second filter alone. Left in the halo band-pass with the
              // chimes they would lose the body that the low-pass at 3500 Hz lets through.
              b.feeds ("osc2", { 2 });
              b.reverb (0.85f, 0.35f, 0.3f);
              b.is ("a congregation of crystal: chiming partials through a halo band-pass over four voices in a soft low-pass");
              b.moves ("the chimes ring over the held voices");
              // The voices run through filter 2, so the wheel has to name that cutoff.
              // wheelOpens() would move the halo around the chimes instead.
              b.wheel ({ { "filter2-cutoff", 0.2f } }, "opens the voices");
              b.macro ("Crystal", "rings the crystal louder", { { "osc1-level", 0.3f } });
              // The level goes from 0.55 to exactly 1.0, the top of the range, so the starting
              // level and this amount are tied: raise one and the other has to come down.
              b.macro ("Congregation", "raises the voices and opens their vowel", { { "osc2-level", 0.45f }, { "osc2-position", 0.35f } });
              b.tag ({ "Glassy", "Vocal" });
          } },
        { "Daily Ritual of Light", [] (Builder& b)
          {
              pad (b, 0.5f);
              b.osc (1, "Organ Registration", 0.6f);
              b.osc (2, "Formant Voice", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet Fine", 4500.0f, 0.1f);
              b.reverb (0.75f, 0.3f, 0.3f);
              b.is ("a morning ritual of light: a bright organ registration with a soft voice an octave above, in a clear room");
              b.moves ("it rises gently and holds");
              wheelOpens (b);
              b.macro ("Light", "pulls out brighter stops", { { "osc1-position", 0.4f } });
              // Takes the voice from 0.4 to 0.75, past the organ's 0.6. At full turn the upper
              // octave leads and the organ becomes the support.
              b.macro ("Voice", "brings the voice forward", { { "osc2-level", 0.35f } });
              b.tag ({ "Bright", "Clean" });
          } },
        { "Digital Choir", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Formant Voice", 0.7f);
              b.unison (1, 3, 8.0f);
              // A single quiet layer at 0.3, an octave over three voices at 0.7. The stepping then
              // colours the top of the choir without hiding its vowels.
              b.osc (2, "Quantised Sine", 0.3f);
              b.pitch (2, 12.0);
              b.filter (1, "Grit", 4000.0f, 0.15f);
              b.crush (8.0f, 0.35f, 0.3f);
              b.reverb (0.7f, 0.3f);
              b.is ("a digital choir: formant voices and a stepped sine octave through a bit-reducing filter and a crusher");
              b.moves ("the choir holds in its stepped, grainy voice");
              wheelOpens (b);
              b.macro ("Bits", "crushes harder", { { "fx-slot1-crush-mix", 0.45f } });
              b.macro ("Choir", "changes the vowel", { { "osc1-position", 0.4f } });
              b.tag ({ "Digital", "Vocal" });
          } },
        { "Dome Of Unison", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Super Saw", 0.6f);
              b.unison (1, 8, 25.0f);
              b.osc (2, "Saw Rolloff", 0.4f);
              b.pitch (2, 12.0);
              b.unison (2, 6, 20.0f);
              // Multiplies everything above by three. A note has 8 + 6 = 14 oscillator voices, so
              // 42 after stacking, and a three-note chord runs 126. This is the heaviest setting
              // in the recipe, and any increase in the unison counts is tripled as well.
              b.stack (3, 12.0f, 1.0f);
              b.width (1.0f);
              b.filter (1, "LP", 3500.0f, 0.1f, "12 dB");
              b.stereo (1.0f, 0.4f);
              b.reverb (0.85f, 0.3f);
              b.is ("a dome of unison: eight super saws and six saws an octave up, the whole voice tripled and spread over the listener");
              b.moves ("the copies drift against each other all around");
              wheelOpens (b);
              // Two different spreads: "unison-detune" belongs to the stacked copies of the whole
              // voice, "osc1-spread" to the eight saws inside each copy. The saws an octave up
              // keep their own spread.
              b.macro ("Dome", "spreads the copies wider", { { "unison-detune", 0.25f }, { "osc1-spread", 0.2f } });
              b.macro ("Space", "fills the dome", { { "fx-slot2-reverb-mix", 0.3f } });
              b.tag ({ "Wide", "Detuned" });
          } },
        { "Dotted Wall", [] (Builder& b)
          {
              // A short attack is needed so that the first pulses of the gate are heard. With the
              // default 0.8 s the first two at 120 BPM would be lost in the swell.
              pad (b, 0.3f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 5, 18.0f);
              b.osc (2, "Square Width", 0.4f);
              b.filter (1, "LP", 2500.0f, 0.2f, "24 dB");
              // The rate is a note length and follows the tempo. At 120 BPM an eighth lasts 0.25 s
              // and a dotted one 0.375 s, which gives six full pulses and part of a seventh in 2.5
              // s.
              b.lfoSynced (1, "1/8D", "Square");
              b.set ("lfo1-amount", 0.5f);
              // The saws are cut more deeply than the square: at half amount the routes work at
              // 0.35 and 0.25, and with the Dots macro at 0.7 and 0.5.
              b.route ("lfo1", "osc1-level", 0.7f);
              b.route ("lfo1", "osc2-level", 0.5f);
              b.reverb (0.6f, 0.25f);
              b.is ("a wall of saws and a square cut into a dotted-eighth rhythm");
              b.moves ("the gate opens every dotted eighth, in time with the tempo");
              wheelOpens (b);
              b.macro ("Dots", "cuts the dots deeper", { { "lfo1-amount", 0.5f } });
              b.macro ("Wall", "opens the filter", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Rhythmic", "Wide" });
          } },
        { "Drifting Sines Apart", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Sine Warp", 0.6f);
              // Position 0.0 is the plain sine end of this wave. Moving it would add partials and
              // break the promise of fundamentals only, so nothing in the recipe touches the
              // position.
              b.position (1, 0.0f);
              b.unison (1, 6, 25.0f);
              // Makes the spacing of the six sines uneven. Evenly spaced copies beat in a regular
              // pattern that soon sounds like a tremolo. The Apart macro takes it from 0.5 to 0.9.
              b.set ("osc1-unison-random", 0.5f);
              b.osc (2, "Sine Warp", 0.4f);
              b.position (2, 0.0f);
              b.unison (2, 3, 10.0f);
              // The fundamentals of a C3 triad lie near 262, 330 and 392 Hz, well below 800 Hz, so
              // the filter leaves them alone. Chords played high enough start to lose level here.
              b.filter (1, "LP", 800.0f, 0.0f, "24 dB");
              b.lfo (1, 0.1, "Sine");
              b.route ("lfo1", "osc1-spread", 0.15f);
              b.chorus (0.3f, 0.3f, 0.1f);
              b.reverb (0.8f, 0.3f);
              b.is ("pure sines drifting apart: six sines at uneven pitches and three more, nothing but their fundamentals");
              b.moves ("the sines spread apart and gather again every ten seconds");
              // With no partials above the fundamentals, opening the filter would change next to
              // nothing. The wheel moves the spacing of the sines instead, the same control that
              // the LFO sways.
              b.wheel ({ { "osc1-spread", 0.2f } }, "pushes the sines further apart");
              b.macro ("Apart", "drifts them wider", { { "osc1-unison-random", 0.4f } });
              b.macro ("Haze", "adds the chorus haze", { { "fx-slot1-chorus-mix", 0.4f } });
              b.tag ({ "Soft", "Clean" });
          } },
        { "Evermore", [] (Builder& b)
          {
              // The release of 4.0 s is twice the default. Repeated chords overlap for a long
              // time, so many more voices sound at once than the fingers suggest.
              pad (b, 1.4f, 4.0f);
              b.osc (1, "Valley Run", 0.6f);
              // A triangle at 0.06 Hz takes about 16.7 s for a full cycle, so one crossing of the
              // valley lasts about 8.3 s. A short hold hears only the start of the journey.
              b.lfo (1, 0.06, "Tri");
              b.route ("lfo1", "osc1-position", 0.45f);
              b.osc (2, "Saw Rolloff", 0.3f);
              b.pitch (2, -12.0);
              b.filter (1, "Velvet Deep", 2500.0f, 0.1f);
              b.reverb (1.0f, 0.45f, 0.4f);
              b.is ("a pad that goes on evermore: an additive valley wave slowly walking its table, a saw an octave below and an endless hall");
              b.moves ("the wave travels through its valley over eight seconds; the release lasts four");
              wheelOpens (b);
              b.macro ("Evermore", "lets the hall ring longer", { { "fx-slot1-reverb-size", 0.2f }, { "fx-slot1-reverb-mix", 0.3f } });
              b.macro ("Valley", "travels faster", { { "lfo1-rate", 0.12f } });
              b.tag ({ "Evolving" });
          } },
        { "Evolving Throat", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Formant Buzz", 0.7f);
              b.unison (1, 3, 10.0f);
              b.filter (1, "Vowel", 900.0f, 0.4f);
              b.lfo (1, 0.2, "Sine 2");
              b.route ("lfo1", "filter1-cutoff", 0.2f);
              // About 7.7 s a cycle against 5 s for the first LFO. At 0.13 and 0.2 Hz they meet
              // again only after 100 s, which is what keeps the vowel and the buzz out of step.
              b.lfo (2, 0.13, "Tri");
              b.set ("lfo2-amount", 0.5f);
              b.route ("lfo2", "osc1-position", 0.8f);
              b.reverb (0.7f, 0.3f);
              b.is ("a throat that keeps changing its shape: buzzing formants through a vowel filter, both moved by slow LFOs");
              b.moves ("the vowel and the buzz drift out of step with each other");
              wheelOpens (b);
              b.macro ("Throat", "opens the throat", { { "filter1-cutoff", 0.25f } });
              // Acts on the second LFO alone. The buzz position swings twice as far, from 0.5 x
              // 0.8 = 0.4 to 0.8, while the movement of the vowel filter stays as it was.
              b.macro ("Evolve", "evolves wider", { { "lfo2-amount", 0.5f } });
              b.tag ({ "Vocal", "Evolving" });
          } },
        { "Far Horizon Line", [] (Builder& b)
          {
              pad (b, 1.0f);
              b.osc (1, "Sine Warp", 0.5f);
              b.position (1, 0.4f);
              b.osc (2, "Triangle Bright", 0.5f);
              // 19 semitones are an octave and a fifth, a frequency ratio of 2^(19/12), about
              // 2.997. That is almost the third harmonic of the sine below, so the two blend into
              // one tone and do not sound like a separate chord note.
              b.pitch (2, 19.0);
              b.filter (1, "Feather", 400.0f, 0.1f);
              // The last argument turns on ping-pong echoes, which gives the line its width. The
              // delay is called before the reverb, so the Horizon macro finds them in slots 1 and
              // 2.
              b.delay (0.75f, 0.45f, 0.3f, true);
              b.reverb (0.9f, 0.35f);
              b.is ("a line on the far horizon: a thin sine and a triangle a twelfth up, high-passed and stretched by long echoes");
              b.moves ("echoes carry it out to the horizon");
              wheelOpens (b);
              b.macro ("Horizon", "pushes it further away", { { "fx-slot1-delay-mix", 0.3f }, { "fx-slot2-reverb-mix", 0.2f } });
              b.macro ("Line", "raises the twelfth", { { "osc2-level", 0.35f } });
              b.tag ({ "Wide", "Clean" });
          } },
        { "Fog Lattice", [] (Builder& b)
          {
              pad (b, 1.1f);
              b.osc (1, "Saw Opening", 0.5f);
              b.noise (1, "Pink", 0.25f);
              b.filter (1, "Lattice", 900.0f, 0.35f);
              b.filter (2, "LP", 1200.0f, 0.1f);
              // The mist gets its own low-pass. Through the lattice band-pass it would ring at the
              // same frequencies as the saw and stop sounding like fog behind it.
              b.feeds ("noise", { 2 });
              b.lfo (1, 0.1, "Wander");
              b.route ("lfo1", "filter1-cutoff", 0.1f);
              b.reverb (0.85f, 0.4f, 0.8f);
              b.is ("a lattice in fog: an opening saw through a ringing lattice band-pass, with a mist of pink noise in its own dull filter");
              b.moves ("the lattice comes and goes in the fog");
              wheelOpens (b);
              b.macro ("Fog", "thickens the fog", { { "noise-level", 0.3f } });
              // Only the saw goes through filter 1, so raising its resonance from 0.35 to 0.7
              // sharpens the lattice without touching the noise.
              b.macro ("Lattice", "rings the lattice", { { "filter1-res", 0.35f } });
              b.tag ({ "Dark", "Noisy" });
          } },
        { "Frozen Shift Glacier", [] (Builder& b)
          {
              pad (b, 1.0f);
              b.osc (1, "Metallic Glass", 0.6f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "Frost Half", 300.0f, 0.2f);
              // A frequency shift adds the same number of hertz to each partial and so breaks
              // their ratios. With 3 Hz, partials at 262 and 523 Hz move to 265 and 526, while a
              // true octave would be 530. Mixed with the unshifted sound they beat about three
              // times a second. The returned prefix names this slot for the route and the macro.
              const auto sh = b.shifter (3.0f, 0.35f);
              b.lfo (1, 0.05, "Tri");
              // The amount is small because the beating depends on a few hertz. At 0.05 Hz the
              // creep takes 20 s to go up and come back.
              b.route ("lfo1", sh + "shift-freq", 0.04f);
              b.reverb (0.9f, 0.35f, 0.2f);
              b.is ("a glacier that shifts: metallic glass and a sine below, frequency-shifted by a few hertz so it grinds slowly against itself");
              b.moves ("the shift creeps up and down, the ice grinding and beating");
              wheelOpens (b);
              b.macro ("Shift", "shifts it further", { { sh + "shift-mix", 0.4f } });
              b.macro ("Ice", "freezes it brighter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Glassy", "Metallic" });
          } },
        { "Gallery Strings Quartet", [] (Builder& b)
          {
              pad (b, 0.3f, 1.2f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.unison (1, 2, 8.0f);
              b.osc (2, "Saw Rolloff", 0.45f);
              // 0.08 is eight cents, not eight semitones. At C3, about 262 Hz, it puts the second
              // player 1.2 Hz higher, a slow beat that reads as two people and not as one player
              // out of tune.
              b.pitch (2, 0.08);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              b.lfo (1, 5.3, "Sine");
              // Holds the vibrato back after the note starts, as a player would. Without it the
              // chord would shake from the first moment of the attack.
              b.set ("lfo1-delay", 0.7f);
              // The target is the pitch of the whole voice, so both saws share one vibrato. In
              // Glass Slide Pad an amount of 0.17 is described as two semitones. On that scale
              // 0.006 is about seven cents.
              b.route ("lfo1", "pitch", 0.006f);
              b.convolution (0.8f, 0.3f, 0.5f);
              b.is ("a string quartet in a gallery: a few bowed saws, each voice a little apart, with a player's vibrato and the room of the gallery");
              b.moves ("the vibrato comes in late; the gallery answers");
              wheelOpens (b);
              b.macro ("Bows", "digs the bows in", { { "filter1-cutoff", 0.2f }, { "osc1-spread", 0.1f } });
              b.macro ("Gallery", "steps back into the room", { { "fx-slot1-convolution-mix", 0.35f } });
              b.tag ({ "Acoustic" });
          } },
        { "Glass Cathedral", [] (Builder& b)
          {
              pad (b, 0.8f, 3.0f);
              b.osc (1, "Metallic Glass", 0.55f);
              b.osc (2, "Crystal Chime", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "Chime", 1500.0f, 0.3f);
              b.filter (2, "Velvet", 6000.0f, 0.0f);
              // The crystal octave bypasses the chime filter and keeps its full range up to 6000
              // Hz. It also means the Glass macro, which raises the resonance of filter 1, rings
              // the metallic wave and leaves the crystal steady.
              b.feeds ("osc2", { 2 });
              b.reverb (1.0f, 0.45f, 0.3f, 0.05f);
              b.is ("a cathedral of glass: a metallic glass wave ringing through a chime filter and a crystal octave, in a vast bright hall");
              b.moves ("the glass rings on in the hall");
              wheelOpens (b);
              b.macro ("Glass", "rings the chime filter harder", { { "filter1-res", 0.35f } });
              b.macro ("Vault", "fills the vault", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Glassy", "Bright" });
          } },
        { "Glass Slide Pad", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Metallic Glass", 0.5f);
              b.osc (2, "Triangle Bright", 0.5f);
              // The sustain of 1.0 keeps the chord at the top of the slide, so a held chord ends
              // up sounding higher than the keys played. The envelope falls back in 1.0 s while
              // the level takes 2.0 s to fade, so the pitch sinks again in the tail.
              b.modEnvelope (1, 1.2f, 0.3f, 1.0f, 1.0f);
              // 0.17 stands for the two semitones in the description, which puts the full range of
              // this target near twelve. It bends both oscillators together. A route to one
              // oscillator's pitch would pull them apart.
              b.route ("modenv1", "pitch", 0.17f);
              b.filter (1, "Velvet", 4000.0f, 0.1f);
              b.chorus (0.35f, 0.35f, 0.2f);
              b.reverb (0.7f, 0.3f);
              b.is ("a glass pad that slides: a glassy wave and a triangle whose pitch slides up two semitones as the chord is held");
              b.moves ("the whole chord glides up over a second");
              wheelOpens (b);
              // The slide lasts as long as the attack, so a shorter attack makes it faster over
              // the same distance. The size of the slide is set by the route alone.
              b.macro ("Slide", "slides faster", { { "modenv1-attack", -0.12f } });
              b.macro ("Glass", "brings the glass forward", { { "osc1-level", 0.35f } });
              b.tag ({ "Glassy", "Evolving" });
          } },
        { "Green Water Lagoon", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Sine Warp", 0.6f);
              b.position (1, 0.5f);
              b.osc (2, "Phase Weave", 0.35f);
              b.filter (1, "Velvet", 2000.0f, 0.15f);
              // The chorus and the phaser both run at 0.08 Hz, one turn in 12.5 s. They take slots
              // 1 and 2, and the Water macro reaches into both: depth for the one, mix for the
              // other.
              b.chorus (0.45f, 0.6f, 0.08f);
              b.phaser (0.3f, 0.5f, 0.08f, 0.3f);
              b.reverb (0.7f, 0.3f, 0.6f);
              b.is ("a green lagoon: a warped sine and a woven wave seen through deep water, a slow chorus and a slow phaser");
              b.moves ("the water moves in two slow currents");
              wheelOpens (b);
              b.macro ("Water", "stirs the water", { { "fx-slot1-chorus-depth", 0.35f }, { "fx-slot2-phaser-mix", 0.35f } });
              b.macro ("Green", "greens the weave", { { "osc2-level", 0.35f } });
              b.tag ({ "Soft", "Wide" });
          } },
        { "Hoarse Breath Choir", [] (Builder& b)
          {
              pad (b, 0.7f);
              b.osc (1, "Formant Voice", 0.25f);
              // The noise leads at 0.8 and the voice stays at 0.25. The vowel filter gives the
              // noise its mouth shape, so the choir remains recognisable with very little pitched
              // sound in it.
              b.noise (1, "White", 0.8f);
              b.noise (2, "Pink", 0.5f);
              b.filter (1, "Vowel", 900.0f, 0.3f);
              b.filter (2, "BP", 2500.0f, 0.1f);
              // The pink air goes through its own band-pass around 2500 Hz. The Rasp macro can
              // then raise it from 0.5 to 0.9 without making the sung noise louder.
              b.feeds ("noise2", { 2 });
              b.noise (3, "White", 0.35f);
              // An empty list means that this noise feeds neither filter, so the vowel and the
              // band-pass do not shape it. It is set apart from the two noises above, which each
              // have a filter.
              b.feeds ("noise3", {});
              b.reverb (0.8f, 0.3f);
              b.is ("a hoarse choir that is mostly breath: white noise sung through a vowel filter, a band of pink air and a faint voice underneath");
              b.moves ("the breath holds, rough and steady");
              wheelOpens (b);
              b.macro ("Voice", "lets the voice through", { { "osc1-level", 0.4f } });
              b.macro ("Rasp", "rasps harder", { { "noise2-level", 0.4f } });
              b.tag ({ "Vocal", "Noisy" });
          } },
        { "Hymnal for the Tide", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Organ Stops", 0.6f);
              b.osc (2, "Tidal", 0.4f);
              b.filter (1, "Velvet Fine", 3000.0f, 0.1f);
              b.lfo (1, 0.12, "Sine");
              // Both routes of this LFO go to the second oscillator, so the tide surges in tone
              // and level at once while the organ holds still. A swing of 0.15 around or above 0.4
              // keeps the wave at 0.25 or more, so it never drops out. One cycle lasts about 8.3
              // s.
              b.route ("lfo1", "osc2-position", 0.4f);
              b.route ("lfo1", "osc2-level", 0.15f);
              b.reverb (0.8f, 0.3f);
              b.is ("a hymn for the tide: organ stops under a tidal additive wave that surges in and out");
              b.moves ("the tide swells through the hymn every eight seconds");
              wheelOpens (b);
              b.macro ("Tide", "raises the tide", { { "osc2-level", 0.3f } });
              b.macro ("Stops", "pulls out more stops", { { "osc1-position", 0.4f } });
              b.tag ({ "Evolving" });
          } },
        { "Inner Likeness Mirror", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Saw To Square", 0.55f);
              b.morph (1, "Mirror", 0.3f);
              b.pan (1, -0.7f);
              b.osc (2, "Saw To Square", 0.55f);
              b.morph (2, "Mirror", 0.3f);
              b.pan (2, 0.7f);
              // Six cents between the sides. With identical pitch the two waves would differ only
              // by their morph. At C3 the offset is about 0.9 Hz and adds a slow drift across the
              // stereo field.
              b.pitch (2, 0.06);
              b.feeds ("osc2", { 1 });
              b.lfo (1, 0.2, "Sine");
              b.route ("lfo1", "osc1-morph", 0.25f);
              // The opposite sign makes one side open as the other closes, and sharing one LFO
              // keeps them exactly opposed. Both morphs start at 0.3 and move by at most 0.25, so
              // they stay between 0.05 and 0.55 and are never cut off at zero.
              b.route ("lfo1", "osc2-morph", -0.25f);
              b.filter (1, "Velvet", 2500.0f, 0.15f);
              b.reverb (0.7f, 0.3f);
              b.is ("a mirror pad: the same mirrored wave on the left and on the right, each morphing the opposite way to the other");
              b.moves ("one side's mirror opens as the other's closes");
              wheelOpens (b);
              // Raises both sides equally so that the mirror stays balanced. The highest morph
              // becomes 0.55 + 0.3 = 0.85, still inside the range.
              b.macro ("Likeness", "deepens the mirrors", { { "osc1-morph", 0.3f }, { "osc2-morph", 0.3f } });
              b.macro ("Glass", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Wide", "Evolving" });
          } },
        { "Kalt Front", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.unison (1, 4, 16.0f);
              b.noise (1, "Wind Low", 0.25f);
              b.filter (1, "Frost", 250.0f, 0.2f);
              b.filter (2, "LP", 2000.0f, 0.2f);
              // Sends the wind to the low-pass. The high-pass that thins the saws at 250 Hz would
              // take away the low part of the wind that is meant to blow under them.
              b.feeds ("noise", { 2 });
              b.lfo (1, 0.2, "Wander");
              b.route ("lfo1", "noise-level", 0.1f);
              b.reverb (0.7f, 0.25f, 0.3f);
              b.is ("a cold front: thin saws through a forty-eight-decibel high-pass, with a low wind blowing under them");
              b.moves ("the wind gusts unevenly");
              wheelOpens (b);
              // Raises the high-pass in front of the saws only. The wind, in filter 2, is left
              // behind and seems to grow as the saws thin out.
              b.macro ("Front", "lets the cold through: the high-pass rises", { { "filter1-cutoff", 0.25f } });
              b.macro ("Wind", "blows harder", { { "noise-level", 0.35f } });
              b.tag ({ "Dark", "Noisy" });
          } },
        { "Leaning Section", [] (Builder& b)
          {
              pad (b, 0.4f, 1.5f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.unison (1, 6, 12.0f);
              b.osc (2, "Saw Rolloff", 0.4f);
              b.pitch (2, 12.0);
              b.modEnvelope (1, 2.0f, 0.5f, 1.0f, 1.5f);
              // Only the first oscillator leans, and its six saws sag together. The description
              // gives a quarter tone, half a semitone, for -0.0025, so this target has a much
              // wider range than the "pitch" target and needs far smaller amounts. At C3 the saws
              // fall from about 262 to 254 Hz and beat against the octave some 15 times a second.
              b.route ("modenv1", "osc1-pitch", -0.0025f);
              b.filter (1, "Velvet", 2800.0f, 0.1f);
              b.reverb (0.65f, 0.25f);
              b.is ("a string section that leans: six saws that sag a quarter tone flat as the chord is held, against an octave that stays");
              b.moves ("the lower section leans away from the octave over two seconds, thickening as it goes");
              wheelOpens (b);
              // A shorter attack reaches the same quarter tone sooner. The depth of the lean is
              // fixed by the route above.
              b.macro ("Lean", "leans faster", { { "modenv1-attack", -0.1f } });
              b.macro ("Section", "spreads the section", { { "osc1-spread", 0.2f } });
              b.tag ({ "Detuned" });
          } },
        { "Light on the Water", [] (Builder& b)
          {
              pad (b, 0.7f);
              b.osc (1, "Crystal Chime", 0.5f);
              b.osc (2, "Sine Warp", 0.5f);
              // Seven steps a second make about 17 glints in a 2.5 s hold. The route touches the
              // chime only, so the sine below stays still and gives the sparkle something to stand
              // on.
              b.lfo (1, 7.0, "Scatter");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-position", 0.3f);
              b.filter (1, "Velvet", 6000.0f, 0.1f);
              b.chorus (0.4f, 0.4f, 0.3f);
              b.reverb (0.7f, 0.3f, 0.3f);
              b.is ("light glittering on water: a crystal chime wave that sparkles in scattered steps over a still sine");
              b.moves ("the chime's partials scatter seven times a second, like glints");
              wheelOpens (b);
              b.macro ("Glitter", "glitters more", { { "lfo1-amount", 0.5f }, { "osc1-position", 0.2f } });
              b.macro ("Water", "ripples the chorus", { { "fx-slot1-chorus-mix", 0.4f } });
              b.tag ({ "Glassy", "Bright" });
          } },
        { "Low Orbit", [] (Builder& b)
          {
              pad (b, 1.0f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.unison (1, 3, 10.0f);
              b.sub (0.4f);
              b.filter (1, "LP", 700.0f, 0.2f, "24 dB");
              b.lfo (1, 0.2, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // Moves the finished voice from side to side, sub included, where a pan on one
              // oscillator would leave the rest in place. At half amount the swing is 0.35, with
              // the Orbit macro 0.7. A cycle lasts 5 s, so a 2.5 s hold hears half an orbit.
              b.route ("lfo1", "voice-stereo-balance", 0.7f);
              b.reverb (0.75f, 0.3f, 0.7f);
              b.is ("a pad in low orbit: dark saws and a sine sub in a low filter, circling slowly from one side to the other");
              b.moves ("the whole pad orbits across the stereo field every five seconds");
              wheelOpens (b);
              b.macro ("Orbit", "widens the orbit", { { "lfo1-amount", 0.5f } });
              b.macro ("Gravity", "pulls the sub up", { { "sub-level", 0.35f } });
              b.tag ({ "Dark", "Wide" });
          } },
        { "Lungs of Hoarfrost", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Metallic Glass", 0.45f);
              b.noise (1, "White", 0.35f);
              b.filter (1, "Frost Half", 900.0f, 0.35f);
              b.lfo (1, 0.3, "Sine");
              // The breath moves by 0.2 from a level of 0.35, so it never goes below 0.15 and the
              // lungs do not fall silent. The same LFO shifts the high-pass a little, so the
              // breath changes colour as it grows. One cycle lasts about 3.3 s.
              b.route ("lfo1", "noise-level", 0.2f);
              b.route ("lfo1", "filter1-cutoff", 0.08f);
              b.reverb (0.8f, 0.35f, 0.2f);
              b.is ("frozen lungs: cold glass and white breath through a singing high-pass, breathing slowly");
              b.moves ("the breath fills and empties every three seconds");
              wheelOpens (b);
              b.macro ("Breath", "breathes deeper", { { "noise-level", 0.3f } });
              b.macro ("Frost", "freezes it thinner", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Glassy", "Noisy" });
          } },
        { "Meadow on a Timelapse", [] (Builder& b)
          {
              pad (b, 0.5f);
              b.osc (1, "Partial Sweep", 0.6f);
              // 1.2 Hz makes three sweeps in 2.5 s. The second LFO at 0.8 Hz makes two in the same
              // time, so together they form a three-against-two pattern that comes round once in
              // each 2.5 s.
              b.lfo (1, 1.2, "Tri");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-position", 0.8f);
              b.osc (2, "Triangle Bright", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet", 2500.0f, 0.2f);
              b.lfo (2, 0.8, "Sine");
              b.route ("lfo2", "filter1-cutoff", 0.15f);
              b.reverb (0.6f, 0.25f);
              b.is ("a meadow on a timelapse: a partial-sweep wave racing through its partials, grass and clouds sped up");
              b.moves ("the partials sweep more than once a second, the filter breathes faster still");
              wheelOpens (b);
              // Raises both rates by the same step, so the filter keeps pace with the partials
              // when time speeds up.
              b.macro ("Time", "speeds the timelapse", { { "lfo1-rate", 0.1f }, { "lfo2-rate", 0.1f } });
              b.macro ("Meadow", "widens the sweep", { { "lfo1-amount", 0.5f }, { "osc1-position", 0.3f } });
              b.tag ({ "Evolving", "Bright" });
          } },
        { "Mirror Lake at Dawn", [] (Builder& b)
          {
              pad (b, 1.2f, 2.5f);
              b.osc (1, "Sine Warp", 0.55f);
              b.position (1, 0.3f);
              b.osc (2, "Triangle Bright", 0.45f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet Fine", 3000.0f, 0.05f);
              // The long pre-delay sets the reflection apart from the tone, like an image below
              // the waterline. With no LFO or modulation envelope in the recipe, this tail is what
              // gives the sound its life.
              b.reverb (0.9f, 0.4f, 0.5f, 0.1f);
              b.is ("a lake at dawn, still as a mirror: a soft sine and a triangle octave, a long quiet reverb reflecting them");
              b.moves ("nothing moves but the reflection");
              wheelOpens (b);
              b.macro ("Dawn", "brightens the triangle", { { "osc2-level", 0.35f } });
              b.macro ("Reflection", "deepens the reflection", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Soft", "Clean" });
          } },
        { "Mirrored Saw Halves", [] (Builder& b)
          {
              pad (b, 0.7f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.pan (1, -1.0f);
              b.osc (2, "Saw Rolloff", 0.55f);
              // Turns the falling copy into a true mirror of the rising saw. A flipped saw has the
              // same partials at the same strength, so the two sides match in colour and differ in
              // phase.
              b.morph (2, "Flip", 1.0f);
              b.pan (2, 1.0f);
              // Ten cents. At C3 the right side runs about 1.5 Hz above the left, so the two drift
              // in and out of step roughly three times in two seconds. At equal pitch the image
              // would stand still.
              b.pitch (2, 0.1);
              b.feeds ("osc2", { 1 });
              b.filter (1, "LP", 2400.0f, 0.15f, "12 dB");
              b.reverb (0.65f, 0.25f);
              b.is ("two saw halves, mirror images: a rising saw hard left and its flipped, falling twin hard right");
              b.moves ("the halves beat slowly against each other across the speakers");
              wheelOpens (b);
              // Takes the morph from 1.0 to 0.5, halfway back. It acts on the right side only, so
              // the two halves stop being exact mirror images.
              b.macro ("Mirror", "folds the flip back halfway", { { "osc2-morph", -0.5f } });
              // The oscillator pitch target has a very wide range, as the small lean in Leaning
              // Section shows, so even 0.0015 is a clear detune here and not a rounding-sized
              // nudge.
              b.macro ("Halves", "detunes the halves", { { "osc2-pitch", 0.0015f } });
              b.tag ({ "Wide", "Detuned" });
          } },
        { "Nacht Bows", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 5, 12.0f);
              b.osc (2, "Saw Rolloff", 0.4f);
              b.pitch (2, -12.0);
              // The lowest string layer sounds an octave under the chord, near 131 Hz for C3, and
              // passes untouched. The 900 Hz cutoff works on the upper partials of both layers,
              // and the Night macro takes it lower still.
              b.filter (1, "Velvet Deep", 900.0f, 0.1f);
              b.reverb (0.85f, 0.35f, 0.8f);
              b.is ("strings at night: five bowed saws and a low octave in a deep velvet filter, in a dark hall");
              b.moves ("the bows draw slowly in the dark");
              wheelOpens (b);
              b.macro ("Night", "darkens the hall", { { "filter1-cutoff", -0.2f } });
              b.macro ("Bows", "spreads the section", { { "osc1-spread", 0.2f } });
              b.tag ({ "Dark", "Soft" });
          } },
        { "Nave", [] (Builder& b)
          {
              pad (b, 0.7f, 3.0f);
              b.osc (1, "Organ Registration", 0.55f);
              b.osc (2, "Formant Voice", 0.45f);
              b.unison (2, 4, 8.0f);
              b.filter (1, "Velvet", 3500.0f, 0.1f);
              // Half of the mix is already hall, so the Nave macro adds only 0.25 and ends at
              // 0.75. The 3.0 s release above feeds the hall while the chord fades, which
              // stretches the ending further.
              b.reverb (1.0f, 0.5f, 0.5f, 0.07f);
              b.is ("the nave of a church: an organ registration and a small choir, sung into a vast stone hall");
              b.moves ("the hall carries the chord long after it is released");
              wheelOpens (b);
              b.macro ("Nave", "fills the nave", { { "fx-slot1-reverb-mix", 0.25f } });
              b.macro ("Choir", "brings the choir forward", { { "osc2-level", 0.35f } });
              b.tag ({ "Vocal", "Cinematic" });
          } },
        { "Nebula Drift Outward", [] (Builder& b)
          {
              pad (b, 1.1f);
              b.osc (1, "Grain Cloud", 0.55f);
              b.osc (2, "Sine Warp", 0.45f);
              b.unison (2, 4, 15.0f);
              b.filter (1, "Shimmer", 1800.0f, 0.3f);
              // The rise takes 2.5 s, the full length of the hold, so the pad is still widening
              // when the keys go up. A longer attack would never reach its goal in that time.
              b.modEnvelope (1, 2.5f, 0.5f, 1.0f, 1.5f);
              b.route ("modenv1", "voice-stereo-width", 0.5f);
              b.route ("modenv1", "osc2-spread", 0.2f);
              // Narrows the start so that there is room to grow: the envelope takes the width from
              // 0.3 to 0.3 + 0.5 = 0.8. Starting wide would leave the outward drift with nothing
              // to show.
              b.set ("voice-stereo-width", 0.3f);
              b.reverb (0.95f, 0.4f);
              b.is ("a nebula drifting outward: a grain cloud and spread sines through a shimmering all-pass, widening as it is held");
              b.moves ("the stereo field and the sines spread outward over two and a half seconds");
              wheelOpens (b);
              b.macro ("Nebula", "thickens the grain cloud", { { "osc1-level", 0.35f } });
              b.macro ("Outward", "drifts wider", { { "osc2-spread", 0.25f } });
              b.tag ({ "Evolving", "Wide" });
          } },
        { "Old Strings", [] (Builder& b)
          {
              pad (b, 0.5f, 1.5f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 3, 10.0f);
              b.filter (1, "Tallow Short", 2500.0f, 0.1f);
              // This pitch movement comes from an effect after the voices, so the three saws waver
              // together as one machine. The unison above is what sets them apart from each other.
              // Being called first, the drift is in slot 1, where the Age macro looks for it.
              b.drift (0.35f, 0.3f);
              b.eq (-2.0f, 2.0f, -6.0f, 1200.0f);
              b.reverb (0.6f, 0.25f, 0.7f);
              b.is ("old strings: three saws in a warm filter, pitch drifting like worn machinery, the top end rolled away");
              b.moves ("the old machine wanders off pitch and back");
              wheelOpens (b);
              b.macro ("Age", "lets it drift further", { { "fx-slot1-drift-depth", 0.5f } });
              b.macro ("Dust", "rolls more top off", { { "filter1-cutoff", -0.2f } });
              b.tag ({ "Vintage" });
          } },
        { "One Slow Exhale", [] (Builder& b)
          {
              pad (b, 1.6f, 2.5f);
              b.osc (1, "Sine Warp", 0.5f);
              b.position (1, 0.6f);
              b.noise (1, "Pink", 0.2f);
              b.filter (1, "Velvet", 1800.0f, 0.1f);
              // The negative depth closes the filter as the envelope rises. Its 1.6 s attack
              // matches the attack of the level, so the tone is darkest just as the breath is
              // fullest, and the sustain of 1.0 keeps it dark. Change the two attacks together.
              b.filterEnvelope (1, -1.0f, 1.6f, 0.5f, 1.0f, 2.0f);
              b.reverb (0.8f, 0.35f);
              b.is ("one slow exhale: a warm sine and a breath of pink noise that swell in for over a second and a half, then soften");
              b.moves ("the breath rises slowly and its tone darkens as it goes");
              wheelOpens (b);
              b.macro ("Exhale", "breathes more air", { { "noise-level", 0.3f } });
              b.macro ("Warmth", "warms the sine", { { "osc1-position", -0.3f }, { "filter1-cutoff", 0.1f } });
              b.tag ({ "Soft", "Evolving" });
          } },
        { "Paralysis", [] (Builder& b)
          {
              pad (b, 0.4f);
              b.osc (1, "Ring Modulated", 0.6f);
              b.osc (2, "Sine Warp", 0.4f);
              // Six semitones give a ratio of 2^(6/12), about 1.414. The sine then falls between
              // the harmonics of the first oscillator, which is where the unease comes from.
              b.pitch (2, 6.0);
              // The notch stays where it is because nothing is routed to its cutoff. It moves only
              // when the player uses the wheel or the Numb macro.
              b.filter (1, "Notch", 700.0f, 0.4f);
              b.reverb (0.7f, 0.3f, 0.8f);
              b.is ("paralysis: a ring-modulated wave and a sine a tritone up, frozen in place through a fixed notch");
              b.moves ("nothing moves at all: it is stuck");
              wheelOpens (b);
              b.macro ("Dread", "brings the tritone forward", { { "osc2-level", 0.35f } });
              b.macro ("Numb", "moves the notch", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Dark", "Cinematic" });
          } },
        { "Parish Lost in Fog", [] (Builder& b)
          {
              pad (b, 1.0f);
              b.osc (1, "Organ Stops", 0.6f);
              b.noise (1, "Room Tone", 0.3f);
              b.filter (1, "LP", 900.0f, 0.1f, "24 dB");
              b.reverb (0.9f, 0.45f, 0.8f, 0.05f);
              b.is ("a parish organ lost in the fog: stops heard through a heavy low-pass, the room tone of the fog around them");
              b.moves ("the fog hides and shows the organ");
              wheelOpens (b);
              b.macro ("Fog", "thickens the fog", { { "noise-level", 0.3f }, { "filter1-cutoff", -0.1f } });
              // The Fog macro pulls the same cutoff the other way. With both turned up the two
              // amounts add to -0.1 + 0.3 = 0.2, so the organ still clears while the noise stays
              // thick.
              b.macro ("Lift", "lifts the fog: the organ clears", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Vintage", "Dark" });
          } },
        { "Phase Drift", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Phase Saw", 0.55f);
              b.unison (1, 3, 8.0f);
              b.osc (2, "Phase Square", 0.4f);
              b.filter (1, "Phase", 1200.0f, 0.3f);
              // About 11.1 s a cycle for the filter and, at 0.06 Hz, about 16.7 s for the phaser
              // below. The notches of the two cross at changing places because the rates differ.
              b.lfo (1, 0.09, "Tri");
              b.route ("lfo1", "filter1-cutoff", 0.2f);
              b.phaser (0.4f, 0.6f, 0.06f, 0.4f);
              b.reverb (0.6f, 0.25f);
              b.is ("phase drift: phase-distorted saws and a square through a phase-shifting filter and a phaser, both drifting slowly");
              b.moves ("the notches drift through the chord over ten seconds");
              wheelOpens (b);
              // Speeds up both movers, the LFO on the filter and the phaser's own sweep. With only
              // one of them the other would go on crawling and hide the change.
              b.macro ("Drift", "drifts faster", { { "lfo1-rate", 0.12f }, { "fx-slot1-phaser-rate", 0.15f } });
              b.macro ("Phase", "deepens the phaser", { { "fx-slot1-phaser-feedback", 0.4f } });
              b.tag ({ "Evolving" });
          } },
        { "Polar Sines", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Sine Warp", 0.6f);
              b.position (1, 0.0f);
              b.osc (2, "Sine Warp", 0.35f);
              b.position (2, 0.0f);
              b.pitch (2, 12.0);
              // The octave sine of a C3 triad reaches about 784 Hz, just under this cutoff, so the
              // chord passes with little loss. Chords played higher give up the quiet octave
              // first.
              b.filter (1, "Velvet", 900.0f, 0.0f);
              b.reverb (0.9f, 0.35f, 0.1f);
              b.is ("polar sines: a sine and a quiet octave sine, perfectly still, in a cold bright hall");
              b.moves ("nothing moves: cold and clear");
              // Wheel and Polar macro share one target and add up: 0.35 + 0.2 + 0.3 = 0.85 with
              // both fully up. There are no partials for a cutoff to open, so the wheel works on
              // the octave's level.
              b.wheel ({ { "osc2-level", 0.2f } }, "raises the octave");
              b.macro ("Polar", "brings the octave up", { { "osc2-level", 0.3f } });
              b.macro ("Ice", "lets the hall ring", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Clean", "Soft" });
          } },
        { "Prism Sweep", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Saw Opening", 0.6f);
              b.osc (2, "Crystal Chime", 0.35f);
              b.filter (1, "Peak", 800.0f, 0.5f);
              // Sets how strongly the peak stands out, separately from its resonance. The Prism
              // macro changes the resonance, so it makes the peak sharper and leaves this setting
              // alone.
              b.amount (1, 0.8f);
              // 0.4 Hz is one sweep in 2.5 s, so a hold of that length hears the peak go up and
              // down exactly once.
              b.lfo (1, 0.4, "Sine");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "filter1-cutoff", 0.7f);
              b.reverb (0.7f, 0.3f, 0.3f);
              b.is ("a prism sweep: an opening saw and crystal partials through a sharp peak that sweeps the colours");
              b.moves ("the peak sweeps up and down the spectrum every two and a half seconds");
              wheelOpens (b);
              b.macro ("Prism", "sharpens the peak", { { "filter1-res", 0.35f } });
              b.macro ("Colours", "sweeps wider", { { "lfo1-amount", 0.5f }, { "filter1-cutoff", 0.1f } });
              b.tag ({ "Bright", "Evolving" });
          } },
        { "Quartet in Cold Rooms", [] (Builder& b)
          {
              pad (b, 0.4f, 1.2f);
              b.osc (1, "Saw Rolloff", 0.5f);
              b.osc (2, "Saw Rolloff", 0.45f);
              // The second violin sits six cents flat, about 0.9 Hz at C3. It is enough to hear
              // two players, and slow enough not to sound like a chorus effect.
              b.pitch (2, -0.06);
              b.filter (1, "Bleach Fine", 300.0f, 0.1f);
              b.filter (2, "Velvet", 3500.0f, 0.1f);
              // Names both filters for the first saw, while the second goes to the low-pass only.
              // That is why the Cold macro, which moves filter 1, thins one violin and leaves the
              // other full, and why the wheel on filter 2 reaches both.
              b.feeds ("osc1", { 1, 2 });
              b.feeds ("osc2", { 2 });
              // The first value is the size of the room and the second how much of it is heard. A
              // size of 0.3 gives a small room where most pads here ask for a hall, and the low
              // third value keeps its reflections bright.
              b.reverb (0.3f, 0.3f, 0.2f);
              b.is ("a string quartet in cold rooms: two thin bowed saws, one high-passed, in a small bare room");
              b.moves ("the players hold, a little apart in pitch");
              b.wheel ({ { "filter2-cutoff", 0.2f } }, "opens the tone");
              b.macro ("Cold", "thins the first violin further", { { "filter1-cutoff", 0.25f } });
              b.macro ("Rooms", "lets the room ring", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Acoustic", "Dark" });
          } },
        { "Quasar", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "FM Two Modulators", 0.55f);
              b.osc (2, "Sine Warp", 0.45f);
              b.pitch (2, -12.0);
              // Five pulses a second, so one lasts 0.2 s and a 2.5 s hold has about twelve. The
              // route goes to the FM wave alone, and the sine an octave down carries the chord
              // between the pulses.
              b.lfo (1, 5.0, "Pulse 1/4");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-level", 0.5f);
              b.filter (1, "Halo", 900.0f, 0.25f);
              b.reverb (0.9f, 0.3f);
              b.is ("a quasar: a two-modulator FM wave pulsing five times a second over a steady sine an octave down, in deep space");
              b.moves ("the FM beacon pulses fast over the still sine");
              wheelOpens (b);
              b.macro ("Pulse", "pulses harder", { { "lfo1-amount", 0.5f } });
              b.macro ("Core", "brightens the FM core", { { "osc1-position", 0.4f } });
              b.tag ({ "Digital", "Rhythmic" });
          } },
        { "Ring Halo", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Triangle Bright", 0.55f);
              b.osc (2, "Sine Warp", 0.55f);
              // 17.6 semitones is a ratio of about 2.76, on purpose not a whole number in effect:
              // at C3 the sine runs near 723 Hz, and its product with a 262 Hz tone gives
              // sidebands near 461 and 985 Hz. Neither belongs to the harmonics of C3, which makes
              // the ring sound like a bell.
              b.pitch (2, 17.6);
              b.ring (0.5f);
              b.filter (1, "Halo", 1200.0f, 0.25f);
              b.reverb (0.85f, 0.35f, 0.3f);
              b.is ("a halo of rings: a triangle ring-modulated by a sine almost an octave and a half up, their sidebands glowing through a halo band-pass");
              b.moves ("the halo hangs, bell-like and still");
              wheelOpens (b);
              // Raises the product of the two oscillators, not the oscillators themselves. It goes
              // from 0.5 to 0.85 while the triangle and sine keep their levels.
              b.macro ("Halo", "rings harder", { { "ring-level", 0.35f } });
              b.macro ("Glow", "spreads the glow", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Metallic", "Glassy" });
          } },
        { "Rings Around Saturn", [] (Builder& b)
          {
              pad (b, 1.0f);
              b.osc (1, "Saw Rolloff", 0.5f);
              b.unison (1, 4, 12.0f);
              b.osc (2, "Bell Shift", 0.35f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet", 1800.0f, 0.15f);
              // A carrier of 0.7 Hz is far below hearing, so the multiplication is heard as a
              // swelling level and not as new tones. At an audible rate the same effect would turn
              // the chord metallic.
              b.ringFx (0.7f, 0.35f);
              b.lfo (1, 0.15, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // The circling takes about 6.7 s and the carrier about 1.4 s, so the level throbs
              // several times during one trip from side to side.
              b.route ("lfo1", "voice-stereo-balance", 0.5f);
              b.reverb (0.9f, 0.35f);
              b.is ("rings around Saturn: saws and a shifting bell octave, ring-modulated by a slow sub-audio carrier that circles them");
              b.moves ("the slow ring carrier throbs the level and the chord circles from side to side");
              wheelOpens (b);
              b.macro ("Rings", "deepens the ring throb", { { "fx-slot1-ring-mix", 0.4f } });
              b.macro ("Orbit", "swings the orbit wider", { { "lfo1-amount", 0.5f } });
              b.tag ({ "Evolving", "Wide" });
          } },
        { "Sandbar Notch", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Saw Stack", 0.55f);
              b.noise (1, "Brush Sweep", 0.2f);
              // A notch is heard by what it removes, so it needs sources that fill the spectrum.
              // The stacked saws and the brush noise do that, and the moving gap would be hard to
              // hear in a pure tone.
              b.filter (1, "Notch", 900.0f, 0.5f);
              // One trip up and down takes 1 / 0.15, about 6.7 s, so a 2.5 s hold hears the notch
              // cross only part of its path.
              b.lfo (1, 0.15, "Tri");
              b.route ("lfo1", "filter1-cutoff", 0.3f);
              b.reverb (0.6f, 0.25f);
              b.is ("a notch that drifts over a sandbar: stacked saws and a brush of sand, with a deep notch moving slowly through them");
              b.moves ("the notch drifts up and down every seven seconds, like water over sand");
              wheelOpens (b);
              b.macro ("Notch", "moves the notch higher", { { "filter1-cutoff", 0.25f } });
              b.macro ("Sand", "raises the sand", { { "noise-level", 0.3f } });
              b.tag ({ "Evolving", "Noisy" });
          } },
        { "Silk Road by Night", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Formant Buzz", 0.5f);
              b.osc (2, "Saw Bend", 0.45f);
              // Doubles each note a fifth higher. A C major triad then also sounds G, B and D, a
              // ninth chord in all, so full chords get dense quickly and the Silk macro thickens
              // the harmony as well as the sound.
              b.pitch (2, 7.0);
              b.filter (1, "Oracle", 1400.0f, 0.25f);
              b.delay (0.28f, 0.45f, 0.2f);
              b.reverb (0.75f, 0.3f, 0.8f);
              b.is ("the silk road at night: a reedy buzz and a bent saw a fifth above through a vowel filter, echoing down the road");
              b.moves ("the echoes follow the caravan into the dark");
              wheelOpens (b);
              // Longer and louder echoes at once. The feedback goes from 0.45 to 0.75, below 1.0,
              // so the repeats still die away.
              b.macro ("Caravan", "lengthens the echoes", { { "fx-slot1-delay-feedback", 0.3f }, { "fx-slot1-delay-mix", 0.4f } });
              b.macro ("Silk", "brings the fifth forward", { { "osc2-level", 0.35f } });
              b.tag ({ "Dark", "Warm" });
          } },
        { "Sine Angels", [] (Builder& b)
          {
              pad (b, 1.0f, 2.5f);
              b.osc (1, "Sine Warp", 0.55f);
              b.position (1, 0.0f);
              b.unison (1, 4, 8.0f);
              b.osc (2, "Sine Warp", 0.3f);
              b.position (2, 0.0f);
              b.pitch (2, 12.0);
              // The octave above a C3 triad tops out near 784 Hz and stays below the 900 Hz
              // cutoff. For sines the filter works as a level control on high notes, not as a tone
              // control.
              b.filter (1, "LP", 900.0f, 0.0f, "24 dB");
              b.reverb (0.95f, 0.4f, 0.3f);
              b.is ("angels of pure sine: four sines a breath apart and a sine octave above, nothing else, in a high hall");
              b.moves ("the sines breathe against each other");
              // Four sines eight units apart breathe slowly, and the wheel widens that gap so they
              // beat faster. The LFOs and envelopes of other pads are absent here, so this spacing
              // is the only source of movement in the voice.
              b.wheel ({ { "osc1-spread", 0.15f } }, "spreads the angels");
              b.macro ("Angels", "raises the octave", { { "osc2-level", 0.3f } });
              b.macro ("Heaven", "lets the hall ring", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Clean", "Soft" });
          } },
        { "Slow Ascension to Light", [] (Builder& b)
          {
              pad (b, 1.0f, 2.5f);
              b.osc (1, "Saw Opening", 0.55f);
              b.position (1, 0.0f);
              // Rises in 2.4 s, the same as the filter envelope below, so new partials appear just
              // as the filter makes room for them. If the filter lagged behind, the wave would
              // open unheard.
              b.modEnvelope (1, 2.4f, 0.5f, 1.0f, 2.0f);
              // From position 0.0 this reaches 0.9, close to the end of the table. The start has
              // to be at the bottom for the climb to have its full length.
              b.route ("modenv1", "osc1-position", 0.9f);
              b.osc (2, "Triangle Bright", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "LP", 500.0f, 0.15f, "12 dB");
              b.filterEnvelope (1, 3.5f, 2.4f, 0.2f, 1.0f, 2.0f);
              b.pitchShift (12.0f, 0.15f, 0.3f);
              b.reverb (0.9f, 0.35f, 0.3f);
              b.is ("a slow ascension to light: an opening saw whose partials and filter rise for two and a half seconds, a shimmer above");
              b.moves ("the chord climbs from dark to bright as it is held");
              wheelOpens (b);
              b.macro ("Ascend", "rises further", { { "filter1-env", 0.1f } });
              // The pitch shifter is the first effect, so it sits in slot 1. Angel Updraft builds
              // the same name from the value that pitchShift() returns. Here it is written out and
              // has to be edited if the order changes.
              b.macro ("Light", "raises the shimmer", { { "fx-slot1-pitch-mix", 0.35f } });
              b.tag ({ "Evolving", "Cinematic" });
          } },
        { "Slow Brass", [] (Builder& b)
          {
              pad (b, 1.1f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 3, 8.0f);
              b.filter (1, "Furnace Half", 700.0f, 0.15f);
              // The 1.1 s attack equals that of the level, so the brass grows louder and brighter
              // together. The filter then settles to 0.6 of its depth in 1.0 s, at about 2.1 s,
              // which gives the bloom its small fall before the keys go up.
              b.filterEnvelope (1, 2.5f, 1.1f, 1.0f, 0.6f, 1.5f);
              b.reverb (0.75f, 0.3f);
              b.is ("slow brass: three saws that swell in over a second while their filter opens like a section playing softly");
              b.moves ("the brass swells in and blooms");
              wheelOpens (b);
              b.macro ("Swell", "swells brighter", { { "filter1-env", 0.12f } });
              b.macro ("Section", "spreads the section", { { "osc1-spread", 0.2f } });
              b.tag ({ "Warm", "Cinematic" });
          } },
        { "Slow Table Scan", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Resonant Sweep", 0.6f);
              b.position (1, 0.0f);
              // At 0.2 Hz the scan takes 5 s there and back, so a 2.5 s hold covers half a cycle.
              // The sine an octave down is not part of the scan and keeps the pitch steady under
              // it.
              b.lfo (1, 0.2, "Tri");
              b.set ("lfo1-amount", 1.0f);
              b.route ("lfo1", "osc1-position", 0.5f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "Velvet", 5000.0f, 0.1f);
              b.reverb (0.7f, 0.3f);
              b.is ("a slow scan of a wavetable: a resonant sweep wave read from end to end and back, over a sine an octave down");
              b.moves ("the scan crosses the whole table every five seconds: the resonance climbs and falls");
              wheelOpens (b);
              b.macro ("Scan", "scans faster", { { "lfo1-rate", 0.12f } });
              b.macro ("Low", "brings the low sine up", { { "osc2-level", 0.35f } });
              b.tag ({ "Evolving" });
          } },
        { "Solar Strings Rising", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.unison (1, 5, 12.0f);
              b.osc (2, "Saw Rolloff", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "LP", 600.0f, 0.2f, "24 dB");
              // The climb lasts 2.2 s, long after the level is up at 0.6 s, so most of it is heard
              // as growing brightness. The cutoff starts at 600 Hz because the effect needs a dark
              // beginning.
              b.filterEnvelope (1, 3.5f, 2.2f, 0.1f, 1.0f, 1.5f);
              b.chorus (0.3f, 0.3f, 0.2f);
              b.reverb (0.75f, 0.3f);
              b.is ("solar strings rising: a string ensemble whose filter climbs for two seconds like the sun coming up");
              b.moves ("the strings brighten steadily while they are held");
              wheelOpens (b);
              b.macro ("Sun", "rises higher", { { "filter1-env", 0.1f } });
              b.macro ("Ensemble", "thickens the chorus", { { "fx-slot1-chorus-mix", 0.4f } });
              b.tag ({ "Bright", "Evolving" });
          } },
        { "Solina Haze", [] (Builder& b)
          {
              pad (b, 0.4f, 1.5f);
              b.osc (1, "Saw To Square", 0.55f);
              b.position (1, 0.2f);
              b.osc (2, "Saw To Square", 0.45f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet Fine", 3500.0f, 0.1f);
              b.chorus (0.6f, 0.6f, 0.35f);
              // Two choruses at 0.35 and 0.12 Hz, cycles of about 2.9 and 8.3 s, keep shifting
              // against each other. With equal rates they would merge into one stronger chorus and
              // lose the swirl.
              b.chorus (0.4f, 0.4f, 0.12f);
              b.reverb (0.6f, 0.25f);
              b.is ("a string-machine haze: two divided saw-squares an octave apart in a double chorus ensemble");
              b.moves ("two choruses at different speeds swirl the ensemble");
              wheelOpens (b);
              // Each chorus has its own slot, and both mixes rise by the same amount. From 0.6 and
              // 0.4 they reach 0.9 and 0.7, so the faster one stays in front.
              b.macro ("Haze", "thickens the ensemble", { { "fx-slot1-chorus-mix", 0.3f }, { "fx-slot2-chorus-mix", 0.3f } });
              b.macro ("Octave", "raises the upper octave", { { "osc2-level", 0.35f } });
              b.tag ({ "Vintage", "Wide" });
          } },
        { "Space Choir", [] (Builder& b)
          {
              pad (b, 0.8f, 2.5f);
              b.osc (1, "Formant Voice", 1.0f);
              b.unison (1, 6, 15.0f);
              b.filter (1, "Velvet", 5000.0f, 0.1f);
              // The feedback of 0.55 keeps the repeats going for a long time, and the last
              // argument throws them from side to side. The Space macro raises the feedback to
              // 0.75, long but still fading.
              b.delay (0.35f, 0.55f, 0.3f, true);
              b.reverb (1.0f, 0.45f);
              b.is ("a choir in space: six formant voices drifting in long ping-pong echoes and an endless reverb");
              b.moves ("the echoes bounce through the dark and never quite stop");
              wheelOpens (b);
              b.macro ("Space", "sends the choir further out", { { "fx-slot1-delay-mix", 0.4f }, { "fx-slot1-delay-feedback", 0.2f } });
              b.macro ("Vowel", "changes the vowel", { { "osc1-position", 0.45f } });
              b.tag ({ "Vocal", "Wide" });
          } },
        { "Static Bloom", [] (Builder& b)
          {
              pad (b, 1.3f);
              // The noise is the main sound here and the oscillator the colour: 0.8 for the static
              // against 0.3 for the tone. The 1.3 s attack in pad() gives the slow bloom, since no
              // modulation envelope is used.
              b.noise (1, "Static AM", 0.8f);
              b.noise (2, "White", 0.5f);
              b.osc (1, "Bloom", 0.3f);
              b.filter (1, "LP", 9000.0f, 0.0f, "12 dB");
              b.feeds ("noise2", { 2 });
              b.reverb (0.7f, 0.3f);
              b.is ("static in bloom: radio static and white noise that swell in over more than a second, with an additive bloom faint inside");
              b.moves ("the static blooms slowly up to full");
              wheelOpens (b);
              b.macro ("Bloom", "lets the tone through", { { "osc1-level", 0.4f } });
              // "noise2-level" is the white noise. It goes down from 0.5 to 0.05, so a trace
              // remains, while the static, named "noise-level", is not touched.
              b.macro ("Clear", "clears away the white noise, leaving the static", { { "noise2-level", -0.45f } });
              b.tag ({ "Noisy", "Evolving" });
          } },
        { "Sun On The Water", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Tidal", 0.55f);
              b.position (1, 0.7f);
              b.osc (2, "Music Box", 0.3f);
              b.pitch (2, 12.0);
              // 3.5 Hz gives between eight and nine ripples in a 2.5 s hold. They move the music
              // box only, and the tidal wave stays at its bright position of 0.7 as the surface
              // they play on.
              b.lfo (1, 3.5, "Sine");
              b.route ("lfo1", "osc2-position", 0.2f);
              b.filter (1, "Seesaw", 5000.0f, 0.15f);
              b.chorus (0.4f, 0.4f, 0.3f);
              b.reverb (0.6f, 0.25f, 0.2f);
              b.is ("sun on the water: a bright tidal wave with music-box sparkles an octave up, tilted bright and rippling");
              b.moves ("the sparkles ripple three and a half times a second");
              wheelOpens (b);
              b.macro ("Sun", "brightens the sparkles", { { "osc2-level", 0.35f } });
              b.macro ("Ripple", "ripples faster", { { "lfo1-rate", 0.12f } });
              b.tag ({ "Bright", "Glassy" });
          } },
        { "Suspense Tremolo Bows", [] (Builder& b)
          {
              pad (b, 0.3f, 1.0f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 4, 10.0f);
              b.osc (2, "Saw Rolloff", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "Velvet", 2500.0f, 0.15f);
              // Seven strokes a second, about 0.14 s each. The 0.3 s attack in pad() lets the
              // tremble be heard within the first two or three strokes.
              b.lfo (1, 7.0, "Tri");
              // At half amount the saws shake by 0.35 and the low octave by 0.25. The Suspense
              // macro doubles both, and the saws keep shaking harder than the bass under them.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-level", 0.7f);
              b.route ("lfo1", "osc2-level", 0.5f);
              b.reverb (0.7f, 0.3f);
              b.is ("strings bowing a suspense tremolo: four saws and a low octave trembling seven times a second");
              b.moves ("the bows shake the level seven times a second, never still");
              wheelOpens (b);
              b.macro ("Suspense", "trembles harder", { { "lfo1-amount", 0.5f } });
              b.macro ("Bows", "tremble faster", { { "lfo1-rate", 0.06f } });
              b.tag ({ "Cinematic", "Rhythmic" });
          } },
        { "Swarm Of Pure Sines", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Sine Warp", 0.55f);
              b.position (1, 0.0f);
              b.unison (1, 8, 30.0f);
              // A high value scatters the eight sines irregularly and makes a hum, where even
              // spacing would pulse. The Swarm macro adds 0.2 and lands exactly on 1.0, so a
              // higher start here would waste part of its travel.
              b.set ("osc1-unison-random", 0.8f);
              // Doubles the eight sines to 16 for each note, 48 for a triad. The copies are
              // fifteen units apart, so the second swarm beats against the first.
              b.stack (2, 15.0f, 1.0f);
              b.filter (1, "LP", 800.0f, 0.0f, "24 dB");
              b.reverb (0.8f, 0.3f);
              b.is ("a swarm of pure sines: eight sines scattered around every note, doubled, buzzing softly against each other");
              b.moves ("the swarm beats and hums without pause");
              // Opening the 800 Hz filter would do nothing for sines that already lie below it.
              // The wheel changes how far the swarm is scattered.
              b.wheel ({ { "osc1-spread", 0.2f } }, "scatters the swarm wider");
              b.macro ("Swarm", "scatters them further", { { "osc1-unison-random", 0.2f }, { "osc1-spread", 0.2f } });
              b.macro ("Hive", "lets the hall ring", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Detuned", "Clean" });
          } },
        { "Tape Hymn", [] (Builder& b)
          {
              pad (b, 0.5f);
              b.osc (1, "Organ Stops", 0.55f);
              b.position (1, 0.3f);
              b.osc (2, "Formant Pair", 0.35f);
              b.filter (1, "Velvet", 2500.0f, 0.1f);
              // Drift comes first and takes slot 1, the tape delay slot 2 and the reverb slot 3.
              // The Tape macro relies on that order when it names the drift's depth.
              b.drift (0.45f, 0.3f);
              b.delay (0.3f, 0.3f, 0.15f, false, "Tape");
              b.reverb (0.7f, 0.3f);
              b.is ("a hymn on old tape: organ stops and a faint choir, wowing as the tape drifts, with a tape echo");
              b.moves ("the tape wanders in pitch");
              wheelOpens (b);
              b.macro ("Tape", "wows deeper", { { "fx-slot1-drift-depth", 0.45f } });
              b.macro ("Choir", "brings the choir up", { { "osc2-level", 0.35f } });
              b.tag ({ "Vintage" });
          } },
        { "Tape Sunrise", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.unison (1, 3, 10.0f);
              b.noise (1, "Tape Hiss", 0.1f);
              b.filter (1, "LP", 900.0f, 0.15f, "12 dB");
              // The filter rises for 2.0 s while the level is up after 0.9 s, so over a second of
              // the sunrise is pure brightening. The sustain of 1.0 keeps the light on until
              // release, and the 0.8 s decay has nothing to lower.
              b.filterEnvelope (1, 2.0f, 2.0f, 0.8f, 1.0f, 1.5f);
              b.drift (0.3f, 0.2f);
              b.reverb (0.65f, 0.25f);
              b.is ("a sunrise on tape: warm saws opening slowly under a little hiss, the tape wavering");
              b.moves ("the filter opens over two seconds like the first light");
              wheelOpens (b);
              b.macro ("Sunrise", "rises brighter", { { "filter1-env", 0.12f } });
              b.macro ("Hiss", "turns the hiss up", { { "noise-level", 0.25f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Tide Gate Swings Open", [] (Builder& b)
          {
              pad (b, 0.7f);
              b.osc (1, "Detuned Stack", 0.55f);
              b.osc (2, "Tidal", 0.4f);
              b.filter (1, "Canyon", 400.0f, 0.3f);
              // The cutoff begins at 400 Hz, close to the top note of a C3 triad at 392 Hz, so at
              // first little more than the fundamentals gets past the gate. The depth of 3.0 then
              // opens it over 2.0 s, and the Gate macro adds to that depth and not to the speed.
              b.filterEnvelope (1, 3.0f, 2.0f, 0.4f, 1.0f, 2.0f);
              b.lfo (1, 0.1, "Sine");
              b.route ("lfo1", "osc2-position", 0.35f);
              b.reverb (0.75f, 0.3f);
              b.is ("a tide gate swinging open: a detuned stack and a tidal wave held back by a canyon filter that opens over two seconds");
              b.moves ("the gate swings open and the tide pours through");
              wheelOpens (b);
              b.macro ("Gate", "swings wider", { { "filter1-env", 0.12f } });
              b.macro ("Tide", "brings the tide up", { { "osc2-level", 0.35f } });
              b.tag ({ "Evolving", "Cinematic" });
          } },
        { "Tinsel Stratosphere", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Music Box", 0.5f);
              b.pitch (1, 12.0);
              b.osc (2, "Crystal Chime", 0.35f);
              // Two octaves up, with the pitch shifter adding copies another octave higher. A C3
              // key at about 262 Hz gives crystal near 1047 Hz and a shimmer near 2093 Hz, which
              // is why the filter stands as high as 9000 Hz.
              b.pitch (2, 24.0);
              b.filter (1, "Velvet", 9000.0f, 0.0f);
              b.pitchShift (12.0f, 0.2f, 0.4f);
              b.delay (0.375f, 0.5f, 0.25f, true);
              b.reverb (0.9f, 0.35f, 0.2f);
              b.is ("tinsel in the stratosphere: a music box an octave up and crystal two octaves up, shimmering in echoes and a bright hall");
              b.moves ("the tinsel sparkles back and forth across the sky");
              b.wheel ({ { "fx-slot1-pitch-mix", 0.3f } }, "adds shimmer");
              b.macro ("Tinsel", "brightens the crystal", { { "osc2-level", 0.35f } });
              // The shimmer holds slot 1, so the delay is slot 2. Its feedback rises from 0.5 to
              // 0.7 and the echoes still fade out.
              b.macro ("Stratosphere", "lifts the echoes", { { "fx-slot2-delay-mix", 0.5f }, { "fx-slot2-delay-feedback", 0.2f } });
              b.tag ({ "Bright", "Glassy" });
          } },
        { "Under the Moon Canopy", [] (Builder& b)
          {
              pad (b, 1.0f);
              b.osc (1, "Triangle Bright", 0.55f);
              b.position (1, 0.2f);
              b.osc (2, "Sine Warp", 0.5f);
              b.pitch (2, -12.0);
              b.filter (1, "Velvet Deep", 1100.0f, 0.1f);
              b.lfo (1, 0.15, "Sine");
              // A very small amount against the 0.2 to 0.5 of the sweeping pads. The filter should
              // seem to stir and not to sweep, over a cycle of about 6.7 s.
              b.route ("lfo1", "filter1-cutoff", 0.06f);
              b.reverb (0.8f, 0.3f, 0.7f);
              b.is ("under a canopy by moonlight: a soft triangle and a sine an octave below in a deep, dark low-pass");
              b.moves ("the leaves stir the filter a little");
              wheelOpens (b);
              b.macro ("Moon", "lets the moonlight in", { { "filter1-cutoff", 0.25f } });
              b.macro ("Canopy", "thickens the canopy", { { "osc2-level", 0.35f } });
              b.tag ({ "Dark", "Soft" });
          } },
        { "Undertow at Low Tide", [] (Builder& b)
          {
              pad (b, 0.9f);
              b.osc (1, "Saw Stack", 0.55f);
              b.sub (0.35f);
              b.filter (1, "Undertow", 800.0f, 0.3f);
              b.lfo (1, 0.12, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // Cutoff and resonance follow the same LFO, so the low-pass rings more as it moves
              // one way and relaxes on the way back. At half amount they work at 0.15 and 0.1.
              b.route ("lfo1", "filter1-cutoff", 0.3f);
              b.route ("lfo1", "filter1-res", 0.2f);
              b.reverb (0.7f, 0.3f, 0.7f);
              b.is ("an undertow at low tide: stacked saws and a sub in a weighted low-pass that pulls in and lets go");
              b.moves ("the undertow pulls the filter down and lets it go every eight seconds");
              wheelOpens (b);
              // Strengthens the pull twice over, by swing and by resonance. With the resonance at
              // 0.3 + 0.2 and the LFO adding at most 0.2, it peaks at 0.7 and stays clear of the
              // top.
              b.macro ("Undertow", "pulls harder", { { "lfo1-amount", 0.5f }, { "filter1-res", 0.2f } });
              b.macro ("Tide", "raises the water", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Dark", "Evolving" });
          } },
        { "Vaulted Light", [] (Builder& b)
          {
              pad (b, 0.7f, 3.0f);
              b.osc (1, "Organ Drawbars", 0.5f);
              b.position (1, 0.8f);
              b.osc (2, "Formant Width", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "Hi Shelf", 3000.0f, 0.3f);
              b.reverb (1.0f, 0.45f, 0.2f, 0.1f);
              b.is ("light under a vaulted roof: high drawbars and a voice an octave up with a raised treble, rising into a vast bright vault");
              b.moves ("the vault rings long after the chord");
              wheelOpens (b);
              b.macro ("Vault", "fills the vault", { { "fx-slot1-reverb-mix", 0.3f } });
              // A shelf is set by how much it lifts, not by where it starts, so this macro moves
              // the filter's amount. The wheel moves the frequency, and the two can be used
              // together.
              b.macro ("Light", "lifts the treble", { { "filter1-amount", 0.35f } });
              b.tag ({ "Bright", "Vocal" });
          } },
        { "Velour Strings", [] (Builder& b)
          {
              // A faster attack and a shorter release than the default let the strings follow
              // chord changes more closely, with less of the old chord left under the new one.
              pad (b, 0.45f, 1.5f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 4, 12.0f);
              b.osc (2, "Triangle Bright", 0.35f);
              b.filter (1, "Velvet Fine", 1600.0f, 0.1f);
              b.chorus (0.35f, 0.35f, 0.2f);
              b.reverb (0.6f, 0.25f);
              b.is ("plush velour strings: four soft saws and a triangle in a gentle low-pass with a smooth chorus");
              b.moves ("the chorus brushes the pile back and forth");
              wheelOpens (b);
              b.macro ("Velour", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.macro ("Plush", "thickens the chorus", { { "fx-slot1-chorus-mix", 0.4f } });
              b.tag ({ "Warm", "Soft" });
          } },
        { "Velvet Tide", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Saw Rolloff", 0.5f);
              b.osc (2, "Square Width", 0.45f);
              // Ten cents between saw and square, about 1.5 Hz at C3. It gives the single pair
              // some width of movement without any unison voices.
              b.pitch (2, 0.1);
              b.filter (1, "Velvet", 1000.0f, 0.2f);
              b.lfo (1, 0.2, "Tri");
              b.set ("lfo1-amount", 0.5f);
              // At half amount the cutoff moves by 0.25 of its range, and by 0.5 with the Tide
              // macro. One cycle lasts 5 s, so a 2.5 s hold hears half the tide.
              b.route ("lfo1", "filter1-cutoff", 0.5f);
              b.reverb (0.7f, 0.3f);
              b.is ("a velvet tide: a saw and a square a few cents apart in a velvet low-pass that rises and falls like the sea");
              b.moves ("the filter's tide comes in and out every five seconds");
              wheelOpens (b);
              b.macro ("Tide", "makes the tide higher", { { "lfo1-amount", 0.5f } });
              b.macro ("Velvet", "warms the filter", { { "filter1-amount", 0.3f } });
              b.tag ({ "Warm", "Evolving" });
          } },
        { "Warm Drift", [] (Builder& b)
          {
              pad (b, 0.8f);
              b.osc (1, "Saw Bend", 0.55f);
              b.unison (1, 4, 10.0f);
              // Scatters the four saws unevenly but leaves them there. The drift effect below
              // moves the whole sound over time. Between them they give a spread that is both
              // uneven and alive, and the Drift macro changes only the moving part.
              b.set ("osc1-unison-random", 0.3f);
              b.osc (2, "Triangle Bright", 0.4f);
              b.filter (1, "Tallow", 1300.0f, 0.15f);
              b.drift (0.3f, 0.2f);
              b.reverb (0.65f, 0.25f);
              b.is ("a warm drift: bent saws scattered a little in pitch and a triangle in a warm four-pole filter, all of it drifting");
              b.moves ("the pitch drifts slowly like warm air");
              wheelOpens (b);
              b.macro ("Drift", "drifts further", { { "fx-slot1-drift-depth", 0.45f } });
              b.macro ("Warmth", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Warm", "Detuned" });
          } },
        { "Warm Satin", [] (Builder& b)
          {
              pad (b, 0.6f);
              b.osc (1, "Triangle To Square", 0.6f);
              b.position (1, 0.3f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet", 1600.0f, 0.1f);
              b.chorus (0.3f, 0.3f, 0.15f);
              b.reverb (0.55f, 0.22f);
              b.is ("warm satin: a smooth triangle-to-square and a sine octave in a warm low-pass, a light chorus on it");
              b.moves ("the satin shines gently in the chorus");
              wheelOpens (b);
              // The wave starts at 0.3 on its way from triangle to square, so the macro ends at
              // 0.7 and keeps some of the triangle's softness.
              b.macro ("Satin", "moves towards the square's sheen", { { "osc1-position", 0.4f } });
              b.macro ("Warmth", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Warm", "Soft" });
          } },
        { "Zoned Ensemble", [] (Builder& b)
          {
              pad (b, 0.5f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 4, 12.0f);
              // Key limits are stored as a share of the 127 MIDI keys, so the note number has to
              // be divided. Note 63 is D#3 here, which makes C3 note 60.
              b.set ("osc1-key-high", 63.0f / 127.0f);
              b.osc (2, "Formant Voice", 0.6f);
              // Note 64, one above the limit of the strings, so no key is silent and none plays
              // both layers. Move the two limits together. In a C3 triad, notes 60, 64 and 67, C
              // goes to the strings and E and G to the voices.
              b.set ("osc2-key-low", 64.0f / 127.0f);
              b.feeds ("osc2", { 1 });
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              b.reverb (0.65f, 0.25f);
              b.is ("an ensemble split into zones: strings play the notes up to D#3 and voices sing from E3 up");
              b.moves ("each zone holds its part of the chord");
              // pad() has already given a general hint. This pad needs its own because the split
              // makes the register matter: a chord wholly below E3 never reaches the voices, and
              // one wholly above D#3 has no strings.
              b.plays ("hold chords across C3 to E3: the low notes go to the strings and the higher ones to the voices");
              wheelOpens (b);
              // Each macro reaches one zone only, so on a chord that stays on one side of the
              // split one of the two does nothing.
              b.macro ("Strings", "brings the strings up", { { "osc1-level", 0.35f } });
              b.macro ("Voices", "changes the voices' vowel", { { "osc2-position", 0.45f } });
              b.tag ({ "Vocal" });
          } },
    };
    return recipes;
}
} // namespace brevalon::sounddesign
