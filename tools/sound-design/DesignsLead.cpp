// The lead sounds: one note at a time for melodies (the renders play C3),
// each with its own sources, filter and movement; the mod wheel brings in a
// vibrato on most of them.

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // The lead voice: one note at a time with a glide, an envelope that holds.
    void lead (Builder& b, float glide = 0.05f)
    {
        // The glide is in seconds: the default 0.05 is fifty milliseconds, and Legato Line passes
        // 0.15 for the hundred and fifty milliseconds its own text promises. Chord Singer passes 0
        // and then switches the mono mode off again.
        b.mono (glide);
        // The order is attack, decay, sustain, release: up in 4 ms, down to 85 percent over 0.8 s,
        // held there while the key is down, then gone in 0.25 s. A recipe that wants another shape
        // calls b.amp again after lead, because a call made before it would meet this one later.
        b.amp (0.004f, 0.8f, 0.85f, 0.25f);
        // This is the default playing hint. A recipe for which it does not hold, such as Long
        // Slide or Chord Singer, calls b.plays again with its own words after lead.
        b.plays ("play melodies one note at a time; overlapping notes glide");
        // The recipes below leave this figure alone, so one number here moves the loudness target
        // of the whole set.
        b.loudness (-18.0f);
        b.tag ({ "Mono" });
    }

    // A vibrato on LFO 6 that the mod wheel brings in.
    void wheelVibrato (Builder& b, double hz = 5.5, float depthOctaves = 0.02f)
    {
        // LFO 6 is kept for the wheel. The recipes use LFO 1, and in one case LFO 2, for their own
        // movement, so adding this vibrato does not retune a movement that is already there.
        b.lfo (6, hz, "Sine");
        // The amount starts at zero so that the route below is silent until the wheel moves.
        // Without this line the vibrato could sound with the wheel at rest.
        b.set ("lfo6-amount", 0.0f);
        // The depth is in octaves on the shared pitch target, so it moves all the oscillators
        // together. The default 0.02 is 0.02 x 12 = 0.24 semitones, or 24 cents each way with the
        // wheel fully up.
        b.route ("lfo6", "pitch", depthOctaves);
        // The wheel adds up to 1.0 to an amount of 0, so it sweeps the LFO from off to full. This
        // takes the wheel, so a recipe that gives the wheel another job calls b.wheel itself and
        // leaves this helper out.
        b.wheel ({ { "lfo6-amount", 1.0f } }, "brings in a vibrato");
    }
} // namespace

// Hands out the whole set of lead recipes by reference. Each entry pairs a name with a function
// that fills in a Builder, so asking for the list builds no sound; a sound takes shape when a
// caller runs its function on a Builder.
const std::vector<Recipe>& leadRecipes()
{
    // The list is a function-local static: it is made once, on the first call, and later calls
    // return the same object, so references to it stay good until the program shuts down. The
    // lambdas capture nothing and keep no state between runs. The entries stand in alphabetical
    // order by name.
    static const std::vector<Recipe> recipes {
        { "Acid Orchid", [] (Builder& b)
          {
              // Each recipe starts with lead, which sets the mono voice, the amplitude envelope,
              // the playing hint and the loudness. Lines after it refine or override those, so it
              // has to stay first.
              lead (b, 0.08f);
              b.osc (1, "Saw Rolloff", 0.75f);
              b.osc (2, "Phase Weave", 0.3f);
              b.pitch (2, 12.0);
              b.filter (1, "Clear Ladder", 500.0f, 0.72f);
              // The second number is the depth in octaves, followed by attack, decay, sustain and
              // release. From 500 Hz, 3.5 octaves up is about 5,660 Hz; the 0.15 sustain leaves
              // about half an octave, so a held note settles near 720 Hz.
              b.filterEnvelope (1, 3.5f, 0.001f, 0.3f, 0.15f, 0.2f);
              // The echo follows the tempo: a dotted eighth is 0.375 s at 120 beats a minute. The
              // call returns the prefix of the effect's parameter names, which the Petals macro
              // needs below.
              const auto d = b.syncedDelay ("1/8D", 0.4f, 0.2f, true);
              wheelVibrato (b);
              b.is ("an acid lead: a saw and a thin woven partial an octave up in a squelching ladder filter");
              b.moves ("each note blooms open and curls back like a petal; a dotted echo answers from side to side");
              b.macro ("Acid", "pushes the resonance", { { "filter1-res", 0.2f }, { "filter1-env", 0.1f } });
              // Building the name from the returned prefix keeps the macro on this delay whichever
              // effect slot it was given. Recipes that spell out fx-slot1 depend on the order of
              // their effect calls instead.
              b.macro ("Petals", "brings the echoes up", { { d + "delay-mix", 0.35f } });
              b.tag ({ "Analog", "Bright" });
          } },
        { "Alpha Line Signal", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.osc (1, "Square Width", 0.7f);
              b.morph (1, "PWM", 0.2f);
              b.lfo (1, 0.8, "Tri");
              // The LFO moves the PWM morph set just above, so the two lines belong together: with
              // another morph mode the same route would move something other than the pulse width.
              // At 0.8 Hz one breath takes 1.25 s.
              b.route ("lfo1", "osc1-morph", 0.25f);
              b.osc (2, "Sync Pulse", 0.3f);
              b.pitch (2, 12.0);
              b.filter (1, "LP", 3500.0f, 0.2f, "24 dB");
              b.delay (0.3f, 0.3f, 0.15f);
              wheelVibrato (b);
              b.is ("a clean signal lead: a slowly pulse-width-modulated square with a sync pulse an octave up");
              b.moves ("the pulse width breathes under every held note");
              // One macro may move several parameters at once. Here the sync pulse gets louder and
              // its wave position shifts together, so the turn is heard as one change and not just
              // as a level.
              b.macro ("Signal", "sharpens the sync pulse", { { "osc2-level", 0.4f }, { "osc2-position", 0.4f } });
              b.macro ("Carrier", "opens the filter", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Digital", "Clean" });
          } },
        { "Beating Octaves", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Square Width", 0.4f);
              b.osc (2, "Saw Rolloff", 0.85f);
              // Twelve semitones plus four cents. The four cents are a ratio of about 1.0023, so
              // the beat depends on the note: with a key at 220 Hz the upper saw misses 440 Hz by
              // about 1 Hz, and an octave higher the beat is twice as fast.
              b.pitch (2, 12.04);
              b.filter (1, "Velvet", 4000.0f, 0.1f);
              b.reverb (0.4f, 0.15f);
              wheelVibrato (b);
              b.is ("two oscillators an octave apart, the upper a saw four cents sharp so the octave beats slowly");
              b.moves ("the octave beats against itself about once a second");
              // The number is tiny because the pitch control has a very wide travel. Scream Sync
              // describes 0.3 of it as three octaves; on that scale 0.0008 is about a tenth of a
              // semitone, enough to speed up the beat without sounding out of tune.
              b.macro ("Beat", "beats faster", { { "osc2-pitch", 0.0008f } });
              b.macro ("Lower", "brings the lower square up", { { "osc1-level", 0.4f } });
              b.tag ({ "Detuned" });
          } },
        { "Bellows to the Coal", [] (Builder& b)
          {
              lead (b);
              // The 50 ms attack replaces the 4 ms one from lead, so the note is blown in instead
              // of starting with a click of the tongue.
              b.amp (0.05f, 0.8f, 0.9f, 0.3f);
              b.osc (1, "Reed Piano", 0.7f);
              b.osc (2, "Saturated Saw", 0.35f);
              b.noise (1, "Brown", 0.2f);
              b.filter (1, "Kiln", 1800.0f, 0.25f);
              b.lfo (1, 0.6, "Wander");
              // The wander is gentle and slow, at 0.6 Hz with a depth of 0.08, and rides on the
              // cutoff that the Bellows macro also raises. The two add up, so the glow keeps
              // moving wherever the macro stands.
              b.route ("lfo1", "filter1-cutoff", 0.08f);
              b.saturate (0.3f, "Tube");
              wheelVibrato (b, 5.0);
              b.is ("a reed and a saturated saw blown hot through a kiln filter, with the rush of the bellows");
              b.moves ("the glow of the filter wanders as the coals take air");
              b.macro ("Bellows", "blows harder", { { "noise-level", 0.35f }, { "filter1-cutoff", 0.1f } });
              b.macro ("Coal", "drives the tube hotter", { { "fx-slot1-drive", 0.45f } });
              b.tag ({ "Warm", "Dirty" });
          } },
        { "Bent Sitar Bazaar", [] (Builder& b)
          {
              lead (b, 0.12f);
              b.amp (0.002f, 2.0f, 0.4f, 0.4f);
              b.osc (1, "Stiff String", 0.75f);
              b.filter (1, "Note Comb", 900.0f, 0.8f);
              b.amount (1, 0.6f);
              // This envelope shapes the bend and not the loudness: it peaks after 0.25 s, then
              // falls over 0.4 s to 60 percent.
              b.modEnvelope (1, 0.25f, 0.4f, 0.6f, 0.3f);
              // A depth of 0.17 octaves is about two semitones at the peak. With the 0.6 sustain
              // the held note rests about 1.2 semitones above the key, which is the settling the
              // text speaks of.
              b.route ("modenv1", "pitch", 0.17f);
              b.string (2.0f, 0.3f, 0.4f, 0.2f);
              // With no root given the scale starts on C, which is what the playing hint below
              // says. Caravan at Dusk passes 2 for the same scale on D, so a new root here needs a
              // new hint too.
              b.scale ("Harm Minor");
              b.is ("a sitar lead: a stiff string through a buzzing comb and a sympathetic string resonator, in a harmonic minor scale");
              b.moves ("each note is bent up two semitones after it is plucked, and settles");
              // The hint is given again because notes in this sound are held to a scale, which the
              // default text from lead does not mention.
              b.plays ("play melodies one note at a time; the notes keep to the harmonic minor of C");
              b.wheel ({ { "pitch", 0.08f } }, "bends the string further");
              b.macro ("Buzz", "buzzes the bridge more", { { "filter1-res", 0.12f }, { "filter1-amount", 0.3f } });
              // The string resonator is the only effect in this recipe, so it sits in slot 1. An
              // effect added before it would shift the slot and leave this name pointing at the
              // wrong place.
              b.macro ("Strings", "lets the sympathetic strings ring", { { "fx-slot1-string-mix", 0.45f } });
              b.tag ({ "Acoustic" });
          } },
        { "Bow Hand", [] (Builder& b)
          {
              lead (b, 0.1f);
              b.amp (0.15f, 1.0f, 0.9f, 0.35f);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.position (1, 0.35f);
              b.noise (1, "Pink", 0.06f);
              b.filter (1, "Velvet", 2500.0f, 0.15f);
              b.lfo (1, 5.2, "Sine");
              // The 0.75 is a position on the delay control and not a time in seconds; the text
              // below puts the result at about half a second. Change the two together.
              b.set ("lfo1-delay", 0.75f);
              // The vibrato is built in, 0.01 octaves or 12 cents each way, so wheelVibrato is
              // left out and the wheel is free to press the bow.
              b.route ("lfo1", "pitch", 0.01f);
              b.reverb (0.55f, 0.2f);
              b.is ("a bowed string lead: a soft saw with the rasp of the bow and a vibrato that comes in late");
              b.moves ("the vibrato arrives half a second into each note, as a player's would");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "presses the bow harder");
              b.macro ("Bow", "adds bow noise", { { "noise-level", 0.25f } });
              b.macro ("Hall", "plays it in a bigger hall", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Brass Call to Arms", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saw Rolloff", 0.75f);
              b.unison (1, 3, 8.0f);
              b.filter (1, "Furnace Half", 900.0f, 0.15f);
              // From 900 Hz the envelope opens 2.5 octaves, to about 5,090 Hz, in 60 ms. It then
              // falls back over 0.4 s to half of that depth, near 2,140 Hz. The 60 ms is named in
              // the text below.
              b.filterEnvelope (1, 2.5f, 0.06f, 0.4f, 0.5f, 0.2f);
              // Velocity works on the same cutoff as the envelope, so a harder hit starts the
              // swell from a brighter place.
              b.velocityToFilter (1.0f);
              b.reverb (0.6f, 0.2f);
              wheelVibrato (b, 5.0);
              b.is ("a brass call: three saws in a hot filter that swells open like a trumpet's attack");
              b.moves ("the filter blares open over sixty milliseconds and settles");
              b.macro ("Blare", "blares brighter", { { "filter1-env", 0.12f } });
              b.macro ("Ranks", "spreads the saws into a section", { { "osc1-spread", 0.2f } });
              b.tag ({ "Cinematic", "Warm" });
          } },
        { "Brass Flare Up", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saw Opening", 0.75f);
              b.position (1, 0.2f);
              b.filter (1, "Kiln", 500.0f, 0.2f);
              // The attack takes 0.9 s and the sustain is 1.0, so the filter climbs three octaves,
              // from 500 to 4,000 Hz, and stays there. With a lower sustain the blaze would fade
              // under a held key.
              b.filterEnvelope (1, 3.0f, 0.9f, 0.1f, 1.0f, 0.3f);
              b.modEnvelope (1, 1.0f, 0.1f, 1.0f, 0.2f);
              // The wave position climbs from 0.2 by 0.7 to 0.9 over one second. It runs beside
              // the filter envelope, so the partials and the cutoff open at nearly the same pace;
              // changing one attack alone pulls them apart.
              b.route ("modenv1", "osc1-position", 0.7f);
              wheelVibrato (b, 5.0);
              b.is ("a brass lead that flares up: a saw whose partials and filter open over the first second of each note");
              b.moves ("the tone rises from a mellow start to a blaze");
              b.macro ("Flare", "flares higher", { { "filter1-env", 0.12f } });
              b.macro ("Heat", "heats the filter", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Evolving", "Bright" });
          } },
        { "Brass Monolith", [] (Builder& b)
          {
              lead (b, 0.08f);
              // The slower attack and the 0.6 s release give the note weight. The filter envelope
              // below attacks later still, in 0.15 s, so the tone goes on opening after the level
              // is up.
              b.amp (0.06f, 1.0f, 0.9f, 0.6f);
              b.osc (1, "Saw Stack", 0.7f);
              b.unison (1, 5, 12.0f);
              b.sub (0.4f, "Saw");
              b.filter (1, "Furnace", 700.0f, 0.2f);
              // Two octaves up from 700 Hz is 2,800 Hz. At the 0.6 sustain 1.2 octaves remain, so
              // a held note rests at about 1,610 Hz.
              b.filterEnvelope (1, 2.0f, 0.15f, 0.6f, 0.6f, 0.4f);
              b.reverb (0.85f, 0.25f);
              wheelVibrato (b, 4.5);
              b.is ("a monolith of brass: five stacked saws and a saw sub an octave down in a four-pole furnace and a long hall");
              b.moves ("the filter rises slowly under the weight");
              b.macro ("Monolith", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.macro ("Depth", "brings the sub up", { { "sub-level", 0.4f } });
              b.tag ({ "Cinematic" });
          } },
        { "Breath of the Flute", [] (Builder& b)
          {
              lead (b, 0.04f);
              b.amp (0.06f, 0.5f, 0.9f, 0.25f);
              b.osc (1, "Triangle Bright", 0.7f);
              b.position (1, 0.1f);
              b.noise (1, "Pink", 0.12f);
              b.filter (1, "BP", 900.0f, 0.1f);
              // Full tracking moves the band-pass one for one with the keyboard: a key an octave
              // higher moves the centre from 900 to 1,800 Hz. Without it the breath would keep one
              // colour while the tune moved away from it.
              b.keyTrack (1, 1.0f);
              b.filter (2, "LP", 5000.0f, 0.0f);
              // The triangle goes to the gentle low-pass in filter 2, which leaves filter 1 to the
              // breath. If both shared the band-pass, the tone of the flute would be thinned along
              // with the noise.
              b.feeds ("osc1", { 2 });
              b.lfo (1, 5.0, "Sine");
              b.set ("lfo1-delay", 0.7f);
              b.route ("lfo1", "pitch", 0.008f);
              b.reverb (0.5f, 0.2f);
              b.is ("a flute: a soft triangle with its breath in a band-pass that follows the note");
              b.moves ("a gentle vibrato comes in once a note has been held");
              // The wheel and the Breath macro raise the same noise level and add up: 0.12 at
              // rest, plus 0.2 from the wheel, plus 0.25 from the macro.
              b.wheel ({ { "noise-level", 0.2f } }, "adds breath");
              b.macro ("Breath", "blows more air", { { "noise-level", 0.25f } });
              b.macro ("Tone", "brightens the tone", { { "osc1-position", 0.5f } });
              b.tag ({ "Acoustic", "Soft" });
          } },
        { "Caravan at Dusk", [] (Builder& b)
          {
              lead (b, 0.12f);
              b.osc (1, "Formant Buzz", 0.7f);
              b.osc (2, "Phase Pulse", 0.35f);
              b.filter (1, "Oracle", 1200.0f, 0.25f);
              // The 2 is the root in semitones above C, so the notes keep to D, E, F, G, A, B flat
              // and C sharp.
              b.scale ("Harm Minor", 2);
              b.lfo (1, 5.8, "Sine");
              // The depth is 0.006 octaves, about 7 cents each way. No delay is set for this LFO,
              // unlike the late vibratos of Bow Hand and Muted Trumpet, so it is there from the
              // attack.
              b.route ("lfo1", "pitch", 0.006f);
              b.delay (0.45f, 0.35f, 0.18f);
              b.reverb (0.7f, 0.22f);
              b.is ("a double-reed lead for a caravan at dusk: a buzzing formant and a phase pulse, singing in a harmonic minor on D");
              b.moves ("a small quick vibrato, a long echo across the sand");
              b.plays ("play melodies one note at a time; the notes keep to the harmonic minor of D; overlapping notes glide");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the reed");
              b.macro ("Reed", "buzzes harder", { { "osc1-position", 0.4f } });
              // Feedback and mix rise together: more repeats alone would be hard to hear at a low
              // mix. The delay is called before the reverb, so it holds slot 1.
              b.macro ("Dunes", "lengthens the echo", { { "fx-slot1-delay-feedback", 0.3f }, { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Chord Singer", [] (Builder& b)
          {
              lead (b, 0.0f);
              // These two switches undo the mono, legato voice that lead asked for, so they have
              // to come after it. With them off, several keys can sound at once, each with its own
              // triad.
              b.on ("voice-mono", false);
              b.on ("voice-legato", false);
              b.osc (1, "Formant Voice", 1.0f);
              b.filter (1, "Velvet", 4000.0f, 0.1f);
              b.chord ("Triad");
              // The call returns the prefix of the vowel effect's names. The LFO route, the wheel
              // and the Mouth macro below all use it, so it has to run before them.
              const auto v = b.vowel (0.4f, 0.35f);
              b.lfo (1, 0.4, "Tri");
              // The target is the effect's vowel and not the oscillator's wave. One full turn
              // takes 2.5 s at 0.4 Hz, and the wheel shifts the point around which it turns.
              b.route ("lfo1", v + "vowel-vowel", 0.3f);
              b.reverb (0.6f, 0.2f);
              b.is ("a singer that sings a major triad from every key: a vocal formant through a slowly turning vowel");
              b.moves ("the vowel turns slowly from ah to oh");
              b.plays ("play single keys: each one sings a triad; play a melody and it is harmonised");
              b.wheel ({ { v + "vowel-vowel", 0.4f } }, "changes the vowel");
              b.macro ("Choir", "thickens the voices", { { "osc1-unison", 0.3f } });
              b.macro ("Mouth", "opens the vowel", { { v + "vowel-mix", 0.4f } });
              b.tag ({ "Vocal" });
          } },
        { "Corkscrew Into the Sky", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saw Bend", 0.7f);
              b.osc (2, "Triangle Bright", 0.4f);
              b.pitch (2, 7.0);
              b.modEnvelope (1, 1.1f, 0.1f, 1.0f, 0.2f);
              // Half an octave is six semitones, reached after the envelope's 1.1 s attack and
              // kept by its sustain of 1.0.
              b.route ("modenv1", "pitch", 0.5f);
              b.lfo (1, 4.0, "Sine");
              // This second route to pitch adds to the climb: 0.02 octaves is 24 cents each way,
              // four times a second. At the top the note spins around six semitones above the key.
              b.route ("lfo1", "pitch", 0.02f);
              b.filter (1, "Velvet", 3000.0f, 0.2f);
              b.phaser (0.4f, 0.6f, 0.4f, 0.4f);
              b.is ("a bent saw and a triangle a fifth above that corkscrew upward: the pitch climbs half an octave as it spins");
              b.moves ("each held note climbs for a second while a fast LFO spins around it");
              // The wheel lowers just the LFO amount. The climb comes from the envelope, so it
              // goes on as before when the spin is straightened.
              b.wheel ({ { "lfo1-amount", -0.6f } }, "straightens the spin");
              b.macro ("Spin", "spins faster", { { "lfo1-rate", 0.1f } });
              b.macro ("Sky", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Evolving" });
          } },
        { "Diamond Edge Cut", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.osc (1, "Sync Saw", 0.75f);
              // The start at 0.7 leaves room above it: the Edge macro adds 0.3 and ends at 1.0,
              // the end of the wave's travel.
              b.position (1, 0.7f);
              // This filter takes away the lows, so its 400 Hz is a lower limit. Raising the
              // cutoff makes the sound thinner, not brighter in the way a low-pass would.
              b.filter (1, "Bleach Fine", 400.0f, 0.2f);
              // The exciter is called before the delay and so takes slot 1, where the Shine macro
              // looks for it. Swapping the two calls would break that link.
              b.exciter (0.5f, 0.4f, 0.7f);
              b.delay (0.25f, 0.25f, 0.12f);
              wheelVibrato (b);
              b.is ("a cutting lead: a hard-synced saw with its lows shaved off and an exciter on its edge");
              b.moves ("the edge stays sharp; a short echo follows");
              b.macro ("Edge", "moves the sync higher", { { "osc1-position", 0.3f } });
              b.macro ("Shine", "excites the highs", { { "fx-slot1-exciter-mix", 0.5f } });
              b.tag ({ "Bright", "Aggressive" });
          } },
        { "Double Reed", [] (Builder& b)
          {
              lead (b, 0.04f);
              b.amp (0.03f, 0.6f, 0.9f, 0.2f);
              b.osc (1, "Reed Piano", 0.7f);
              b.osc (2, "Formant Buzz", 0.35f);
              b.filter (1, "Oracle", 1500.0f, 0.3f);
              b.lfo (1, 5.5, "Sine");
              // The vibrato is 0.007 octaves, about 8 cents each way. It has no delay on purpose
              // of the text below, which says it is there throughout the note.
              b.route ("lfo1", "pitch", 0.007f);
              b.reverb (0.35f, 0.15f);
              b.is ("an oboe-like double reed: a reed and a buzz through a nasal vowel filter, with a gentle vibrato");
              b.moves ("the reed's vibrato is always there");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "makes it nasal");
              b.macro ("Reed", "brings the buzz up", { { "osc2-level", 0.4f } });
              b.macro ("Nasal", "narrows the mouth", { { "filter1-res", 0.35f } });
              b.tag ({ "Acoustic" });
          } },
        { "Dragonfly Solo", [] (Builder& b)
          {
              lead (b, 0.02f);
              b.osc (1, "Phase Square", 0.7f);
              b.position (1, 0.75f);
              b.filter (1, "Feather", 300.0f, 0.1f);
              b.lfo (1, 9.0, "Sine");
              // Half amount halves the 0.3 route to 0.15 each way, so the wave moves between 0.6
              // and 0.9 around its 0.75 start.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-position", 0.3f);
              b.flanger (0.35f, 0.3f, 0.6f, 0.3f);
              wheelVibrato (b, 7.0);
              b.is ("a light, buzzing lead: a thin phase square with its wings beating nine times a second in its wave");
              b.moves ("the wave flutters fast and a flanger shimmers over it");
              // The macro lifts the amount to 1.0, which widens the flutter to 0.3 each way, and
              // moves the centre down to 0.45. The wave then runs from 0.15 to 0.75; without the
              // shift it would pass 1.0 at the top.
              b.macro ("Wings", "beats the wings harder", { { "lfo1-amount", 0.5f }, { "osc1-position", -0.3f } });
              b.macro ("Glint", "adds the flanger", { { "fx-slot1-flanger-mix", 0.4f } });
              b.tag ({ "Bright" });
          } },
        { "Fizz Wall", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Super Saw", 0.7f);
              b.unison (1, 5, 20.0f);
              b.filter (1, "Frost Half", 300.0f, 0.2f);
              // The fuzz is called before the equaliser, so it holds slot 1 for the Fizz macro,
              // and the equaliser shapes the sound the fuzz has already made.
              b.ruin (0.5f, "Fuzz", 0.6f);
              b.eq (-3.0f, 2.0f, 4.0f, 2500.0f);
              wheelVibrato (b);
              b.is ("a fizzing wall of five super saws through fuzz, its lows cut away");
              b.moves ("the fuzz fizzes on the held notes");
              b.macro ("Fizz", "fuzzes harder", { { "fx-slot1-ruin-drive", 0.4f } });
              b.macro ("Wall", "widens the saws", { { "osc1-spread", 0.25f } });
              b.tag ({ "Dirty", "Aggressive" });
          } },
        { "Flickering Octave Lead", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Square Width", 0.4f);
              b.osc (2, "Saw Rolloff", 0.9f);
              b.pitch (2, 12.0);
              b.filter (1, "LP", 5000.0f, 0.15f, "24 dB");
              // A square LFO has just two states, so the level jumps instead of swelling. At 7 Hz
              // a cycle lasts about 143 ms, some 71 ms loud and 71 ms soft.
              b.lfo (1, 7.0, "Square");
              b.set ("lfo1-amount", 0.5f);
              // The route aims at oscillator 1 alone, which leaves the saw an octave up steady.
              // Half amount turns the 0.5 depth into 0.25, and the Flicker macro brings back the
              // rest.
              b.route ("lfo1", "osc1-level", 0.5f);
              wheelVibrato (b);
              b.is ("an octave lead: a square with a bright saw an octave above it, the lower voice flickering");
              b.moves ("the square flickers on and off seven times a second under the steady octave");
              b.macro ("Flicker", "flickers harder", { { "lfo1-amount", 0.5f } });
              // A negative amount turns the macro round: as it goes up, the cutoff of the low-pass
              // goes down.
              b.macro ("Flame", "dims the flame: the filter closes", { { "filter1-cutoff", -0.25f } });
              b.tag ({ "Bright" });
          } },
        { "Flute of Rice Paper", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.amp (0.08f, 0.5f, 0.85f, 0.3f);
              b.osc (1, "Sine Warp", 0.7f);
              b.position (1, 0.3f);
              b.noise (1, "White", 0.05f);
              b.filter (1, "Feather", 200.0f, 0.1f);
              b.filter (2, "BP", 4000.0f, 0.2f);
              // The breath has its own band-pass at 4,000 Hz, while the tone goes through filter
              // 1. Without this line the noise would not be confined to the high band the text
              // describes.
              b.feeds ("noise", { 2 });
              b.lfo (1, 4.8, "Sine");
              b.set ("lfo1-delay", 0.7f);
              // At 0.006 octaves the vibrato is about 7 cents each way, and the delay set above
              // brings it in late. Both lines work on LFO 1, so the wheel is left for the breath.
              b.route ("lfo1", "pitch", 0.006f);
              b.reverb (0.6f, 0.25f);
              b.is ("a fragile flute as thin as rice paper: a warped sine with a high breath band");
              b.moves ("a late, light vibrato");
              b.wheel ({ { "noise-level", 0.15f } }, "lets more breath through the paper");
              b.macro ("Paper", "thins it out", { { "osc1-position", 0.4f } });
              b.macro ("Air", "adds the high breath", { { "noise-level", 0.25f } });
              b.tag ({ "Soft", "Acoustic" });
          } },
        { "Folded Saw Howl", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Folded Saw", 0.7f);
              b.morph (1, "Fold", 0.2f);
              b.lfo (1, 0.7, "Sine 2");
              // The LFO moves the fold amount chosen just above. At 0.7 Hz one howl, open and
              // closed, takes about 1.4 s.
              b.route ("lfo1", "osc1-morph", 0.3f);
              b.filter (1, "Velvet", 3000.0f, 0.3f);
              b.reverb (0.7f, 0.2f);
              wheelVibrato (b);
              b.is ("a folded saw that howls: its folds open and close slowly under each note");
              b.moves ("the fold swells and recedes like a howl");
              b.macro ("Howl", "folds harder", { { "osc1-morph", 0.4f } });
              b.macro ("Moon", "opens the filter", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Aggressive", "Evolving" });
          } },
        { "Formant Bite Mark", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.osc (1, "Formant Pair", 0.75f);
              b.filter (1, "Cleaver", 800.0f, 0.3f);
              // The filter leaps three octaves, from 800 to 6,400 Hz, in a millisecond and falls
              // in 0.12 s to a fifth of that depth, near 1,210 Hz. That short fall is the bite; a
              // longer decay would turn it into a sweep.
              b.filterEnvelope (1, 3.0f, 0.001f, 0.12f, 0.2f, 0.15f);
              // How far a note bites depends on how hard the key is hit, on top of the fixed
              // envelope depth.
              b.velocityToFilter (1.5f);
              wheelVibrato (b);
              b.is ("a biting formant lead: a paired formant through a folding band-pass with a fast envelope");
              b.moves ("each note bites open and closes to a snarl");
              b.macro ("Bite", "bites harder", { { "filter1-env", 0.12f } });
              b.macro ("Fold", "folds the band-pass", { { "filter1-amount", 0.4f } });
              b.tag ({ "Vocal", "Aggressive" });
          } },
        { "Formant Singer", [] (Builder& b)
          {
              lead (b, 0.1f);
              b.amp (0.04f, 0.8f, 0.9f, 0.3f);
              b.osc (1, "Formant Voice", 0.75f);
              b.position (1, 0.4f);
              b.filter (1, "Velvet", 5000.0f, 0.1f);
              // The vowel effect is called first and the reverb second, so the vowel is reached
              // through the returned prefix and the reverb through slot 2 in the macros below.
              const auto v = b.vowel (0.6f, 0.45f);
              b.lfo (1, 5.2, "Sine");
              b.set ("lfo1-delay", 0.7f);
              // A depth of 0.01 octaves is 12 cents each way. The wheel changes the wave's vowel
              // in this sound, so the vibrato does not depend on it.
              b.route ("lfo1", "pitch", 0.01f);
              b.reverb (0.6f, 0.2f);
              b.is ("a solo singer: a vocal formant wave and a vowel effect, with a singer's late vibrato");
              b.moves ("the vibrato comes in after the note starts");
              b.wheel ({ { "osc1-position", 0.4f } }, "changes the vowel");
              b.macro ("Vowel", "moves the singer to another vowel", { { v + "vowel-vowel", -0.5f } });
              // The reverb is in slot 2 here, where most other recipes with a reverb macro have it
              // in slot 1. It has to be renumbered if the vowel effect goes or another effect
              // comes before it.
              b.macro ("Hall", "sings in a hall", { { "fx-slot2-reverb-mix", 0.35f } });
              b.tag ({ "Vocal" });
          } },
        { "Fumarole", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "FM Feedback", 0.7f);
              b.noise (1, "Brown", 0.25f);
              b.filter (1, "Furnace", 1200.0f, 0.3f);
              b.lfo (1, 0.4, "Wander");
              // One wandering LFO drives both the FM and, in the next line, the noise, so the two
              // rise and fall together. Two separate LFOs would let them drift apart.
              b.route ("lfo1", "osc1-position", 0.3f);
              b.route ("lfo1", "noise-level", 0.1f);
              b.reverb (0.5f, 0.2f);
              wheelVibrato (b);
              b.is ("a lead from a volcanic vent: feedback FM in a hot furnace filter over a hiss of steam");
              b.moves ("the FM and the steam rise and fall unevenly");
              b.macro ("Steam", "lets more steam out", { { "noise-level", 0.35f } });
              b.macro ("Sulphur", "adds feedback to the FM", { { "osc1-position", 0.4f } });
              b.tag ({ "Noisy", "Dark" });
          } },
        { "Ghost in the Aerial", [] (Builder& b)
          {
              lead (b, 0.2f);
              b.amp (0.1f, 0.8f, 0.9f, 0.6f);
              b.osc (1, "Sine Warp", 0.75f);
              b.position (1, 0.6f);
              b.noise (1, "Static AM", 0.05f);
              b.filter (1, "Shimmer", 2000.0f, 0.3f);
              b.lfo (1, 6.5, "Sine");
              // The vibrato is 0.012 octaves, about 14 cents each way, at a quick 6.5 Hz. It has
              // no delay, in keeping with the text that it never stops.
              b.route ("lfo1", "pitch", 0.012f);
              b.reverb (0.8f, 0.3f);
              b.is ("a theremin-like ghost caught in an aerial: a warped sine with a wide vibrato, radio static and a shimmering all-pass");
              b.moves ("the vibrato never stops; the static hisses under it");
              // The wheel works downwards, taking the vibrato away instead of bringing it in, so
              // the sound is at its most restless with the wheel at rest.
              b.wheel ({ { "lfo1-amount", -0.8f } }, "steadies the ghost");
              b.macro ("Static", "tunes into the static", { { "noise-level", 0.25f } });
              b.macro ("Haunt", "fills the room with it", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Ambient", "Vintage" });
          } },
        { "Ghost of the Oracle", [] (Builder& b)
          {
              lead (b, 0.1f);
              b.amp (0.2f, 0.8f, 0.9f, 0.8f);
              b.osc (1, "Vowel Path", 0.7f);
              b.filter (1, "Oracle", 1100.0f, 0.35f);
              b.lfo (1, 0.25, "Tri");
              b.set ("lfo1-amount", 0.5f);
              // The route is deep, but the 0.5 amount halves it to 0.4 each way. One pass through
              // the vowels takes four seconds at 0.25 Hz.
              b.route ("lfo1", "osc1-position", 0.8f);
              // The octave shift comes before the reverb, so it holds slot 1 for the Prophecy
              // macro, and the hall also carries the shifted sound.
              b.pitchShift (12.0f, 0.2f, 0.3f);
              b.reverb (0.85f, 0.35f);
              wheelVibrato (b);
              b.is ("the oracle's ghost: a vowel wave in an oracle filter with an octave shimmer and a vast hall");
              b.moves ("the vowels drift slowly; the octave shimmer trails above");
              b.macro ("Prophecy", "raises the shimmer", { { "fx-slot1-pitch-mix", 0.4f } });
              b.macro ("Vowels", "drifts further through the vowels", { { "lfo1-amount", 0.5f }, { "osc1-position", 0.3f } });
              b.tag ({ "Vocal", "Ambient" });
          } },
        { "Harp Reed", [] (Builder& b)
          {
              lead (b, 0.04f);
              b.osc (1, "Pluck Position", 0.65f);
              // Each oscillator gets its own envelope in place of the shared one from lead. This
              // one has a sustain of 0, so the pluck is gone after half a second even while the
              // key is held.
              b.ampOf ("osc1", 0.001f, 0.5f, 0.0f, 0.2f);
              b.osc (2, "Reed Piano", 0.6f);
              // The reed starts slowly, in 0.12 s, and holds at 0.9, so it fills in as the pluck
              // fades. The two envelopes are a pair: a much longer attack here would leave a dip
              // between them.
              b.ampOf ("osc2", 0.12f, 0.6f, 0.9f, 0.3f);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              wheelVibrato (b, 5.0);
              b.is ("half harp, half reed: a plucked string on the attack that turns into a sustaining reed");
              b.moves ("the pluck fades as the reed swells in behind it");
              b.macro ("Harp", "lengthens the pluck", { { "osc1-amp-decay", 0.1f }, { "osc1-level", 0.2f } });
              // The amount is negative because sooner means a shorter attack.
              b.macro ("Reed", "brings the reed in sooner", { { "osc2-amp-attack", -0.15f } });
              b.tag ({ "Acoustic" });
          } },
        { "Hot Wire the Engine", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saturated Saw", 0.75f);
              b.osc (2, "Square Width", 0.4f);
              b.pitch (2, -12.0);
              b.ring (0.2f);
              b.modEnvelope (1, 0.0f, 0.1f, 0.0f, 0.1f);
              // The envelope jumps to its top at once and falls to 0 in 0.1 s. With a negative
              // depth the note starts 0.1 octaves, or 1.2 semitones, flat and rises into tune. A
              // sustain above 0 would leave held notes flat.
              b.route ("modenv1", "pitch", -0.1f);
              b.filter (1, "Rust", 2500.0f, 0.25f);
              b.saturate (0.6f, "Hard");
              wheelVibrato (b);
              b.is ("a hot-wired lead: a saturated saw over a square, sparked by a little ring modulation and driven hard");
              b.moves ("every note scoops up into pitch like an engine catching");
              b.macro ("Spark", "rings harder", { { "ring-level", 0.4f } });
              b.macro ("Rev", "revs the drive", { { "fx-slot1-drive", 0.35f } });
              b.tag ({ "Dirty", "Aggressive" });
          } },
        { "Icewind Flute Call", [] (Builder& b)
          {
              lead (b, 0.06f);
              b.amp (0.07f, 0.6f, 0.85f, 0.4f);
              b.osc (1, "Sine Warp", 0.7f);
              b.position (1, 0.5f);
              b.noise (1, "White", 0.1f);
              // This is a high-pass, so the Ice macro thins the tone by raising its cutoff. In a
              // low-pass the same move would do the opposite.
              b.filter (1, "Frost Half", 500.0f, 0.3f);
              // The chorus is called before the reverb, so slot 1 belongs to the chorus here. A
              // macro for the hall would have to name slot 2.
              b.chorus (0.3f, 0.4f, 0.2f);
              b.reverb (0.9f, 0.3f, 0.2f);
              b.lfo (1, 5.0, "Sine");
              b.route ("lfo1", "pitch", 0.007f);
              b.is ("a flute call on an icy wind: a warped sine and cold white breath through a singing high-pass, chorus and a long bright hall");
              b.moves ("a steady vibrato; the hall carries it far");
              b.wheel ({ { "noise-level", 0.2f } }, "blows the wind harder");
              b.macro ("Ice", "freezes the tone thinner", { { "filter1-cutoff", 0.25f } });
              b.macro ("Wind", "lets the wind in", { { "noise-level", 0.3f } });
              b.tag ({ "Glassy", "Ambient" });
          } },
        { "Iron Bark Hound", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.osc (1, "FM Clang", 0.65f);
              b.osc (2, "Formant Buzz", 0.5f);
              b.modEnvelope (1, 0.0f, 0.12f, 0.0f, 0.1f);
              // The depth is positive, so each note starts 0.25 octaves, or three semitones, sharp
              // and drops to pitch in 0.12 s.
              b.route ("modenv1", "pitch", 0.25f);
              b.filter (1, "Vowel", 700.0f, 0.5f);
              // The same envelope drives the vowel filter, so the pitch and the mouth snap shut
              // together. The Bark macro lengthens its decay and thereby stretches both at once.
              b.route ("modenv1", "filter1-cutoff", 0.3f);
              b.saturate (0.45f, "Asym");
              wheelVibrato (b);
              b.is ("a lead that barks: a clanging FM wave and a buzz through a vowel filter, each note dropping like a hound's bark");
              b.moves ("the pitch and the vowel snap down at the start of each note");
              b.macro ("Bark", "barks harder", { { "modenv1-decay", 0.08f } });
              b.macro ("Iron", "adds the iron clang", { { "osc1-level", 0.3f }, { "osc1-position", 0.3f } });
              b.tag ({ "Metallic", "Aggressive" });
          } },
        { "Larynx on a Ladder", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Formant Width", 0.75f);
              b.filter (1, "Clear Ladder", 1500.0f, 0.45f);
              b.lfo (1, 2.0, "Stairs Up");
              // The LFO restarts with each note, so each one begins on the lowest rung. Running
              // free, it would catch new notes somewhere in the middle of the climb.
              b.lfoTrigger (1, "Note");
              b.route ("lfo1", "osc1-position", 0.5f);
              wheelVibrato (b);
              b.is ("a larynx climbing a ladder: a formant wave whose vowel steps up rung by rung, in a ladder filter");
              b.moves ("the vowel climbs in steps twice a second from the start of each note");
              b.macro ("Rungs", "climbs higher vowels", { { "osc1-position", 0.3f } });
              b.macro ("Throat", "opens the ladder", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Vocal" });
          } },
        { "Lasso Sync Rodeo", [] (Builder& b)
          {
              lead (b, 0.04f);
              // The level is 0 but the oscillator is still needed: it is the master that the hard
              // sync below follows. Removing it, or turning it up, would change the sound and not
              // just tidy it.
              b.osc (1, "Saw Rolloff", 0.0f);
              b.osc (2, "Saw Rolloff", 0.75f);
              // Oscillator 2 restarts its wave with each cycle of oscillator 1. The note heard
              // therefore stays that of the silent master, while moving the pitch of oscillator 2
              // changes the tone.
              b.hardSync();
              b.pitch (2, 12.0);
              b.lfo (1, 1.8, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // Half amount makes this 0.12 each way. On the scale where Scream Sync calls 0.3
              // three octaves, that is a little over an octave, as the text says.
              b.route ("lfo1", "osc2-pitch", 0.24f);
              b.filter (1, "LP", 5000.0f, 0.15f, "24 dB");
              b.feeds ("osc2", { 1 });
              wheelVibrato (b);
              b.is ("a hard-sync lead swinging a lasso: a saw synced to a silent master, its pitch circling over an octave");
              b.moves ("the synced saw swings round almost twice a second, the tone whipping bright and dark");
              // At full turn the amount reaches 1.0 and the swing doubles. The small lift in pitch
              // moves the middle of the swing up as well.
              b.macro ("Lasso", "swings wider", { { "lfo1-amount", 0.5f }, { "osc2-pitch", 0.05f } });
              b.macro ("Rodeo", "swings faster", { { "lfo1-rate", 0.12f } });
              b.tag ({ "Aggressive", "Bright" });
          } },
        { "Legato Line", [] (Builder& b)
          {
              // This is the 150 ms the text below spells out in words, so a new glide time needs a
              // new text.
              lead (b, 0.15f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.osc (2, "Triangle Bright", 0.5f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet", 2200.0f, 0.15f);
              b.reverb (0.5f, 0.18f);
              wheelVibrato (b, 5.0);
              b.is ("a smooth legato lead: a saw and a triangle an octave up in a soft filter, with a long glide");
              b.moves ("overlapping notes glide a hundred and fifty milliseconds into each other");
              b.plays ("play legato melodies; overlapping notes glide");
              b.macro ("Octave", "brings the upper triangle forward", { { "osc2-level", 0.4f } });
              b.macro ("Tone", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Soft", "Warm" });
          } },
        { "Long Slide", [] (Builder& b)
          {
              lead (b, 0.3f);
              // The glide from lead applies to overlapping notes; this makes separate notes slide
              // as well. The time is given in both calls, so keep the two equal.
              b.glideAlways (0.3f);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.osc (2, "Sine Warp", 0.4f);
              b.modEnvelope (1, 0.8f, 0.2f, 1.0f, 0.3f);
              // A negative depth of 0.25 octaves sinks the note three semitones over the 0.8 s
              // attack. The sustain of 1.0 keeps it there until the key is let go.
              b.route ("modenv1", "pitch", -0.25f);
              b.filter (1, "Velvet", 2500.0f, 0.2f);
              b.delay (0.4f, 0.3f, 0.15f);
              b.is ("a lead that slides: every note sinks three semitones over most of a second, and every note glides from the last");
              b.moves ("the pitch slides down slowly while the key is held");
              b.plays ("play slow melodies; every note slides from the one before");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              // The slide is the attack of the envelope, so a shorter attack makes it come sooner.
              // The depth stays at three semitones.
              b.macro ("Slide", "slides sooner", { { "modenv1-attack", -0.12f } });
              b.macro ("Echo", "brings the echo up", { { "fx-slot1-delay-mix", 0.35f } });
              b.tag ({ "Evolving" });
          } },
        { "Muted Trumpet", [] (Builder& b)
          {
              lead (b, 0.04f);
              b.amp (0.02f, 0.8f, 0.85f, 0.2f);
              b.osc (1, "Saw Rolloff", 0.75f);
              b.filter (1, "Hollow", 1200.0f, 0.35f);
              // From 1,200 Hz the filter opens one and a half octaves, to about 3,390 Hz, in 40
              // ms, then falls to half of that depth, near 2,020 Hz.
              b.filterEnvelope (1, 1.5f, 0.04f, 0.3f, 0.5f, 0.2f);
              b.lfo (1, 5.5, "Sine");
              b.set ("lfo1-delay", 0.75f);
              // The vibrato is about 7 cents each way. The delay on the line above holds it back,
              // so short notes stay straight and long ones come alive.
              b.route ("lfo1", "pitch", 0.006f);
              b.reverb (0.3f, 0.15f);
              b.is ("a muted trumpet: a saw through a hollow notch like a mute in the bell, with a soft blare on the attack");
              b.moves ("the blare settles into the mute; a late vibrato");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "takes the mute out");
              b.macro ("Mute", "pushes the mute in deeper", { { "filter1-res", 0.35f } });
              b.macro ("Blare", "blares harder", { { "filter1-env", 0.15f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Neon Monarch Rising", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.unison (1, 3, 10.0f);
              b.filter (1, "LP", 400.0f, 0.3f, "24 dB");
              // Four octaves up from 400 Hz is 6,400 Hz, reached after one second and held by the
              // sustain of 1.0.
              b.filterEnvelope (1, 4.0f, 1.0f, 0.2f, 1.0f, 0.3f);
              b.modEnvelope (1, 1.0f, 0.1f, 1.0f, 0.3f);
              // The pitch lifts 0.08 octaves, just under a semitone. The modulation envelope has
              // the same one-second attack as the filter's, so light and pitch arrive together;
              // change both attacks or neither.
              b.route ("modenv1", "pitch", 0.08f);
              // The delay time is fixed in seconds and does not follow the tempo. The 0.375 s
              // equals a dotted eighth at 120 beats a minute and at no other tempo.
              b.delay (0.375f, 0.35f, 0.15f, true);
              wheelVibrato (b);
              b.is ("a neon-bright saw lead that rises: its filter opens four octaves and its pitch lifts a semitone over each held note");
              b.moves ("everything rises together for a second");
              b.macro ("Wings", "spreads the saws", { { "osc1-spread", 0.2f } });
              b.macro ("Rise", "rises higher", { { "filter1-env", 0.1f } });
              b.tag ({ "Bright", "Evolving" });
          } },
        { "Pan Pipe Hillside", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.amp (0.03f, 0.6f, 0.8f, 0.3f);
              b.osc (1, "Sine Warp", 0.6f);
              b.osc (2, "Triangle Bright", 0.3f);
              b.pitch (2, 12.0);
              b.noise (1, "Pink", 0.15f);
              // The noise has an envelope of its own: full at once, down to a fifth in 80 ms. That
              // is the chiff. Under the shared envelope the breath would stay as loud as the note.
              b.ampOf ("noise", 0.0f, 0.08f, 0.2f, 0.2f);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              b.delay (0.55f, 0.35f, 0.2f);
              b.reverb (0.8f, 0.2f);
              b.is ("pan pipes on a hillside: a sine and a soft octave with a breathy chiff on every note, echoing off the hills");
              b.moves ("the chiff puffs at the start of each note; the echo comes back half a second later");
              b.wheel ({ { "noise-level", 0.2f } }, "blows harder");
              // The wheel and this macro raise the noise level as a whole, so the chiff and the
              // breath left after it grow together. The shape of the puff is still the envelope's.
              b.macro ("Chiff", "puffs harder", { { "noise-level", 0.3f } });
              b.macro ("Hills", "brings the echo closer", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Acoustic", "Soft" });
          } },
        { "Pedal Steel At Dusk", [] (Builder& b)
          {
              lead (b, 0.25f);
              // With this, detached notes slide too, as on the instrument. The 0.25 s repeats the
              // value given to lead and matches the swell in the next line.
              b.glideAlways (0.25f);
              // The 0.25 s attack is the volume pedal: each note fades in over the same quarter
              // second in which it slides, so the start of the slide is soft.
              b.amp (0.25f, 1.5f, 0.7f, 0.8f);
              b.osc (1, "Stiff String", 0.7f);
              b.position (1, 0.25f);
              b.osc (2, "Sine Warp", 0.4f);
              b.filter (1, "Velvet", 2500.0f, 0.1f);
              b.chorus (0.3f, 0.3f, 0.15f);
              b.reverb (0.7f, 0.25f);
              b.is ("a pedal steel guitar at dusk: a string and a sine swelled in with the volume pedal, every note sliding from the last");
              b.moves ("each note swells in over a quarter second and glides from the one before");
              b.plays ("play slow melodies; every note slides from the last and swells in");
              // An amount of 0.17 octaves is about two semitones, the interval the text names. The
              // wheel moves the shared pitch, so the string and the sine stay in tune with each
              // other.
              b.wheel ({ { "pitch", 0.17f } }, "pushes the pedal: the pitch rises two semitones");
              // Both oscillators have to be slowed together. With one attack alone the string or
              // the sine would swell in ahead of the other.
              b.macro ("Swell", "swells in slower", { { "osc1-amp-attack", 0.1f }, { "osc2-amp-attack", 0.1f } });
              b.macro ("Dusk", "darkens the tone", { { "filter1-cutoff", -0.25f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Petite Reed", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.amp (0.02f, 0.5f, 0.85f, 0.15f);
              b.osc (1, "Reed Piano", 0.7f);
              b.position (1, 0.7f);
              b.filter (1, "Feather", 600.0f, 0.2f);
              b.lfo (1, 6.0, "Sine");
              // A depth of 0.005 octaves is 6 cents each way, quick at 6 Hz but narrow.
              b.route ("lfo1", "pitch", 0.005f);
              b.is ("a small reed: a bright reed wave with its lows thinned, and a quick little vibrato");
              b.moves ("the reed's vibrato is quick and small");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "thins it further");
              b.macro ("Reed", "brightens the reed", { { "osc1-position", 0.5f }, { "filter1-cutoff", 0.15f } });
              // The filter takes away lows, so lowering its cutoff gives the body back. The Reed
              // macro and the wheel push the same cutoff up, so they work against this one: Reed
              // at 0.15 and Body at -0.25 leave -0.10.
              b.macro ("Body", "gives it more body", { { "filter1-cutoff", -0.25f } });
              b.tag ({ "Acoustic", "Bright" });
          } },
        { "Ping Pong Siren Lead", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Square Width", 0.7f);
              b.osc (2, "Saw Rolloff", 0.4f);
              b.lfo (1, 1.4, "Tri");
              b.set ("lfo1-amount", 0.5f);
              // Half amount turns the 0.8 octaves into 0.4, or 4.8 semitones each way, the nearly
              // five of the text. The Siren macro takes the amount to 1.0 and the wail to 9.6
              // semitones.
              b.route ("lfo1", "pitch", 0.8f);
              b.lfo (2, 2.8, "Square");
              // The square shape makes the sound jump between the sides instead of drifting. At
              // 2.8 Hz it stays about 179 ms on each side, twice the pace of the wail; the wheel
              // changes LFO 1 alone and so loosens that ratio.
              b.route ("lfo2", "voice-stereo-balance", 0.5f);
              b.filter (1, "LP", 3500.0f, 0.2f, "24 dB");
              // The 0.18 s echo is almost exactly the time the sound stays on one side, so an echo
              // comes back about when the sound has jumped across.
              b.delay (0.18f, 0.4f, 0.25f, true);
              b.is ("a siren lead that bounces between the speakers: a square and a saw wailing up and down while the sound jumps left and right");
              b.moves ("the pitch wails nearly five semitones either way; the sound ping-pongs nearly three times a second");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "speeds up the siren");
              b.macro ("Siren", "wails wider", { { "lfo1-amount", 0.5f } });
              b.macro ("Pong", "bounces the echo harder", { { "fx-slot1-delay-feedback", 0.3f }, { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Rhythmic", "Wide" });
          } },
        { "Pitch Waver", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saw Bend", 0.7f);
              b.osc (2, "Square Width", 0.35f);
              b.lfo (1, 3.0, "Wander");
              // A depth of 0.04 octaves is 0.48 semitones, the half semitone in the text. It moves
              // the shared pitch, so the saw and the square waver as one.
              b.route ("lfo1", "pitch", 0.04f);
              b.filter (1, "Velvet", 3000.0f, 0.2f);
              b.reverb (0.5f, 0.18f);
              b.is ("a wavering lead: a bent saw and a square whose pitch wanders unsteadily, up to half a semitone");
              b.moves ("the pitch wavers three times a second, never quite the same");
              b.wheel ({ { "lfo1-amount", -0.8f } }, "steadies the pitch");
              b.macro ("Waver", "wavers faster", { { "lfo1-rate", 0.1f } });
              b.macro ("Tone", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Vintage", "Evolving" });
          } },
        { "Plasma", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.osc (2, "Sync Triangle", 0.6f);
              b.pitch (2, 7.0);
              // Ring modulation leaves the sums and differences of the two pitches. A fifth is a
              // ratio of 1.498, so they fall near 2.5 and 0.5 times the key: the lower one is
              // almost an octave below and keeps the sound in tune.
              b.ring (0.45f);
              b.filter (1, "Halo", 800.0f, 0.3f);
              b.phaser (0.5f, 0.6f, 0.7f, 0.5f);
              wheelVibrato (b);
              b.is ("a plasma lead: a saw ring-modulated by a sync triangle a fifth up, through a halo band-pass and a fast phaser");
              b.moves ("the phaser churns through the ring's sidebands");
              b.macro ("Charge", "rings harder", { { "ring-level", 0.35f } });
              b.macro ("Field", "deepens the phaser", { { "fx-slot1-phaser-feedback", 0.4f } });
              b.tag ({ "Digital", "Metallic" });
          } },
        { "Pocket Square", [] (Builder& b)
          {
              lead (b, 0.02f);
              b.osc (1, "Square Width", 0.7f);
              b.position (1, 0.3f);
              b.filter (1, "Velvet Fine", 2200.0f, 0.15f);
              b.delay (0.15f, 0.2f, 0.12f);
              // The vibrato is a little faster than the default 5.5 Hz. It is the only movement in
              // the recipe, which is why the text says that nothing moves without the wheel.
              wheelVibrato (b, 6.0);
              b.is ("a neat little square lead, folded into a gentle one-pole filter with a short echo");
              b.moves ("nothing moves unless the mod wheel asks for vibrato");
              b.macro ("Width", "changes the square's width", { { "osc1-position", 0.4f } });
              b.macro ("Tone", "opens the filter", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Clean", "Digital" });
          } },
        { "Prog Lead In Fifths", [] (Builder& b)
          {
              lead (b, 0.08f);
              b.osc (1, "Saw Rolloff", 0.65f);
              b.osc (2, "Saw Rolloff", 0.55f);
              // The interval is fixed at seven semitones and does not follow a key or scale, so
              // the upper line runs strictly parallel to the melody.
              b.pitch (2, 7.0);
              b.filter (1, "Clear Ladder", 2000.0f, 0.35f);
              // From 2,000 Hz the filter opens to about 5,660 Hz in 10 ms and settles over half a
              // second near 3,360 Hz.
              b.filterEnvelope (1, 1.5f, 0.01f, 0.5f, 0.5f, 0.3f);
              b.delay (0.33f, 0.35f, 0.15f);
              wheelVibrato (b, 5.0);
              b.is ("a prog lead in fifths: two saws a fifth apart in a resonant ladder filter");
              b.moves ("the filter swells on each note; the fifth rides on top of every melody");
              b.macro ("Fifth", "brings the fifth forward", { { "osc2-level", 0.4f } });
              b.macro ("Ladder", "opens the ladder", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Analog", "Vintage" });
          } },
        { "Rave 91", [] (Builder& b)
          {
              lead (b, 0.02f);
              // The sustain of 0.5 lets the level fall by half after the attack. The filter
              // envelope falls at the same time but faster, so the snap is over before the note
              // has settled.
              b.amp (0.002f, 0.6f, 0.5f, 0.2f);
              b.osc (1, "Super Saw", 0.7f);
              b.unison (1, 7, 25.0f);
              b.filter (1, "LP", 3000.0f, 0.2f, "24 dB");
              // Two octaves up from 3,000 Hz is 12,000 Hz. In 0.3 s it drops to 40 percent of that
              // depth, about 5,220 Hz.
              b.filterEnvelope (1, 2.0f, 0.001f, 0.3f, 0.4f, 0.2f);
              b.chorus (0.3f, 0.3f, 0.3f);
              wheelVibrato (b);
              b.is ("a 1991 rave lead: seven super saws with a bright, short-lived filter snap and a chorus");
              b.moves ("each note snaps bright and falls back halfway");
              b.macro ("Rave", "widens the saws", { { "osc1-spread", 0.25f } });
              b.macro ("Snap", "snaps brighter", { { "filter1-env", 0.15f } });
              b.tag ({ "Bright", "Wide" });
          } },
        { "Rave Hoover Lead", [] (Builder& b)
          {
              lead (b, 0.1f);
              b.osc (1, "Saw Rolloff", 0.65f);
              b.morph (1, "PWM", 0.3f);
              b.unison (1, 7, 30.0f);
              b.modEnvelope (1, 0.0f, 0.25f, 0.0f, 0.2f);
              // Each note starts 0.15 octaves, or 1.8 semitones, flat and reaches its pitch in a
              // quarter second. The sustain of 0 in the envelope above is what brings it fully
              // into tune.
              b.route ("modenv1", "pitch", -0.15f);
              b.filter (1, "Furnace Half", 3000.0f, 0.15f);
              b.flanger (0.3f, 0.6f, 0.2f, 0.5f);
              wheelVibrato (b);
              b.is ("a hoover lead: seven pulse-width-modulated saws that moan up into each note, through a flanger");
              b.moves ("every note swoops up from below its pitch");
              b.macro ("Hoover", "smears the saws wider", { { "osc1-spread", 0.25f }, { "osc1-morph", 0.3f } });
              // A longer decay keeps the note below its pitch for more time, so the swoop is
              // easier to hear. The depth stays as routed.
              b.macro ("Moan", "swoops from lower", { { "modenv1-decay", 0.1f } });
              b.tag ({ "Aggressive", "Wide" });
          } },
        { "Razor Hymn Choir", [] (Builder& b)
          {
              lead (b, 0.06f);
              b.amp (0.03f, 0.8f, 0.9f, 0.4f);
              b.osc (1, "Formant Width", 0.6f);
              b.unison (1, 3, 12.0f);
              b.osc (2, "Sync Window", 0.45f);
              b.pitch (2, 12.0);
              // The filter removes what lies below about 350 Hz, so the three formant voices and
              // the synced window stay lean before they reach the hall.
              b.filter (1, "Bleach", 350.0f, 0.2f);
              b.reverb (0.75f, 0.25f);
              wheelVibrato (b, 5.0);
              b.is ("a choir with a razor edge: three formant voices and a synced window an octave up, lows shaved, in a chapel hall");
              b.moves ("the voices hold; the hall rings");
              b.macro ("Razor", "sharpens the sync edge", { { "osc2-position", 0.4f } });
              b.macro ("Hymn", "fills the chapel", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Vocal", "Bright" });
          } },
        { "Ring Wire", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Sine Warp", 0.6f);
              b.osc (2, "Triangle Bright", 0.6f);
              // The odd 0.3 is what makes the ring off-key: the ratio is about 1.52, so the
              // sidebands fall near 2.52 and 0.52 times the key and fit no harmonic of it. A plain
              // 7.0, as in Plasma, would sound far closer to in tune.
              b.pitch (2, 7.3);
              b.ring (0.7f);
              b.filter (1, "Velvet", 4000.0f, 0.15f);
              b.delay (0.3f, 0.3f, 0.15f);
              wheelVibrato (b);
              b.is ("a ringing wire: a sine ring-modulated by a triangle seven and a third semitones up, a bell-like, off-key shine");
              b.moves ("the sidebands ring without moving");
              b.macro ("Ring", "rings harder", { { "ring-level", 0.3f } });
              // Moving the triangle moves both sidebands, one up and one down in pitch, so this
              // changes the whole colour of the bell and not just its height.
              b.macro ("Wire", "tightens the wire: the triangle climbs", { { "osc2-pitch", 0.03f } });
              b.tag ({ "Metallic", "Glassy" });
          } },
        { "Rotor Gone Rogue", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Organ Drawbars", 0.7f);
              b.osc (2, "Saturated Saw", 0.35f);
              b.filter (1, "Kiln", 3000.0f, 0.2f);
              // The rotary is called before the drive and is reached through its returned prefix.
              // The drive lands in slot 2, which is where the Rogue macro looks for it.
              const auto r = b.rotary (0.9f, 0.85f, 0.8f);
              b.saturate (0.35f, "Tube");
              b.is ("a drawbar lead through a rotary speaker spinning too fast, with a saturated saw and tube drive");
              b.moves ("the rotor whirls at full speed, throwing the sound round the room");
              // The wheel slows the rotor, so this recipe has no wheel vibrato; the rotor itself
              // supplies the movement.
              b.wheel ({ { r + "rotary-speed", -0.6f } }, "slows the rotor");
              b.macro ("Rogue", "drives the rotor's amp", { { "fx-slot2-drive", 0.4f } });
              b.macro ("Saw", "brings the saw up", { { "osc2-level", 0.4f } });
              b.tag ({ "Vintage", "Dirty" });
          } },
        { "Rust Throat Solo", [] (Builder& b)
          {
              lead (b, 0.05f);
              b.osc (1, "Formant Buzz", 1.0f);
              b.filter (1, "Rust", 4500.0f, 0.2f);
              b.ruin (0.3f, "Fuzz", 0.4f);
              b.lfo (1, 5.0, "Sine");
              b.set ("lfo1-delay", 0.6f);
              // The vibrato is 0.008 octaves, just under 10 cents each way, held back by the delay
              // above so that the note begins steady.
              b.route ("lfo1", "pitch", 0.008f);
              b.is ("a rusty-throated solo voice: a buzzing formant in a rusted four-pole filter and a little fuzz");
              b.moves ("a late vibrato shakes the rust");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the throat");
              b.macro ("Rust", "adds fuzz", { { "fx-slot1-ruin-mix", 0.45f } });
              b.macro ("Throat", "rasps harder", { { "filter1-res", 0.35f } });
              b.tag ({ "Dirty", "Vocal" });
          } },
        { "Saw Chase", [] (Builder& b)
          {
              lead (b, 0.02f);
              b.osc (1, "Saw Rolloff", 0.65f);
              b.osc (2, "Saw Rolloff", 0.6f);
              // A tenth of a semitone, ten cents, keeps the two saws beating. The ratio is about
              // 1.0058, so at 220 Hz they beat about 1.3 times a second, and faster on higher
              // notes.
              b.pitch (2, 0.1);
              b.filter (1, "LP", 3000.0f, 0.25f, "24 dB");
              b.filterEnvelope (1, 1.5f, 0.001f, 0.2f, 0.5f, 0.15f);
              // An eighth note is 0.25 s at 120 beats a minute and follows the tempo. The returned
              // prefix serves the two delay parameters in the Chase macro.
              const auto d = b.syncedDelay ("1/8", 0.4f, 0.2f, true);
              wheelVibrato (b);
              b.is ("a chasing saw lead: two saws ten cents apart with a snap of filter, and eighth-note echoes chasing from side to side");
              b.moves ("the echoes chase the notes left and right");
              b.macro ("Chase", "brings the echoes up", { { d + "delay-mix", 0.35f }, { d + "delay-feedback", 0.2f } });
              b.macro ("Snap", "snaps brighter", { { "filter1-env", 0.15f } });
              b.tag ({ "Analog", "Rhythmic" });
          } },
        { "Scream Sync", [] (Builder& b)
          {
              lead (b, 0.04f);
              b.osc (1, "Saw Rolloff", 0.0f);
              b.osc (2, "Saw Rolloff", 0.75f);
              b.hardSync();
              // The synced saw is the one that is heard, so it is the one that has to reach the
              // filter. The silent master needs no such path.
              b.feeds ("osc2", { 1 });
              b.modEnvelope (1, 0.0f, 0.7f, 0.15f, 0.3f);
              // The text counts this 0.3 as three octaves. The envelope starts at the top and
              // falls in 0.7 s to 15 percent, which leaves about five semitones of sync on a held
              // note.
              b.route ("modenv1", "osc2-pitch", 0.3f);
              b.filter (1, "LP", 6000.0f, 0.25f, "24 dB");
              b.saturate (0.4f, "Hard");
              wheelVibrato (b);
              b.is ("a screaming sync lead: a saw hard-synced to a silent master, its pitch swept down by an envelope, driven");
              b.moves ("each note screams down from three octaves of sync to a snarl");
              b.macro ("Scream", "screams from higher", { { "modenv1-sustain", 0.3f } });
              b.macro ("Throat", "drives harder", { { "fx-slot1-drive", 0.35f } });
              b.tag ({ "Aggressive", "Bright" });
          } },
        { "Sharp Depth", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Square Width", 0.6f);
              b.position (1, 0.85f);
              b.sub (0.5f, "Square");
              b.filter (1, "Bleach Fine", 200.0f, 0.2f);
              b.filter (2, "LP", 400.0f, 0.0f);
              // The sub goes to the low-pass in filter 2 and so escapes the high-pass in filter 1.
              // Through filter 1 it would lose the very depth it is there for.
              b.feeds ("sub", { 2 });
              b.delay (0.25f, 0.2f, 0.1f);
              wheelVibrato (b);
              b.is ("sharp on top and deep below: a narrow square high-passed bright, over a square sub an octave down in its own low-pass");
              b.moves ("the two layers hold still, one sharp and one deep");
              // Both moves make the top sharper: the position goes from 0.85 to 0.95, and the
              // high-pass rises. The sub is in the other filter, so it is not thinned.
              b.macro ("Sharp", "narrows the square", { { "osc1-position", 0.1f }, { "filter1-cutoff", 0.2f } });
              b.macro ("Depth", "deepens the sub", { { "sub-level", 0.45f } });
              b.tag ({ "Bright", "Dark" });
          } },
        { "Sodium Night Shift", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Double Pulse", 0.7f);
              b.filter (1, "Tallow", 1500.0f, 0.25f);
              b.lfo (1, 50.0, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // At 50 Hz the LFO is fast enough to be heard as a buzz instead of a movement. Half
              // amount keeps it to 0.04 each way, and the Hum macro doubles that.
              b.route ("lfo1", "osc1-position", 0.08f);
              b.reverb (0.5f, 0.2f, 0.7f);
              wheelVibrato (b);
              b.is ("a lead lit by sodium lamps: a double pulse in a warm filter, humming faintly at mains speed");
              b.moves ("a fifty-cycle hum buzzes in the wave");
              b.macro ("Hum", "hums louder", { { "lfo1-amount", 0.5f }, { "osc1-position", 0.2f } });
              b.macro ("Glow", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Warm", "Vintage" });
          } },
        { "Split Voice", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Formant Voice", 0.65f);
              // The two oscillators sit at 0.8 on either side, not at the full 1.0, so a little of
              // each still reaches the other speaker.
              b.pan (1, -0.8f);
              b.osc (2, "Saw Rolloff", 0.5f);
              b.pan (2, 0.8f);
              b.pitch (2, -12.0);
              b.filter (1, "Velvet", 3500.0f, 0.15f);
              wheelVibrato (b);
              b.is ("a voice split in two: a vocal formant on the left and a saw an octave down on the right");
              b.moves ("the two halves stay apart across the speakers");
              b.macro ("Split", "brings the saw forward", { { "osc2-level", 0.4f } });
              b.macro ("Voice", "changes the vowel", { { "osc1-position", 0.5f } });
              b.tag ({ "Vocal", "Wide" });
          } },
        { "Stadium Saw Anthem", [] (Builder& b)
          {
              lead (b, 0.06f);
              b.osc (1, "Super Saw", 0.7f);
              // Eight voices here and three in the octave below make eleven saws for one note,
              // before the doubling below. This is the heaviest stack in the set, and it is one to
              // watch when adding more.
              b.unison (1, 8, 30.0f);
              b.osc (2, "Saw Rolloff", 0.4f);
              b.pitch (2, -12.0);
              b.unison (2, 3, 15.0f);
              b.stack (2, 10.0f, 1.0f);
              b.filter (1, "LP", 5000.0f, 0.15f, "24 dB");
              b.width (1.0f);
              // The stereo effect comes before the reverb and takes slot 1, which is why the
              // Stadium macro names slot 2.
              b.stereo (1.0f, 0.3f);
              b.reverb (0.85f, 0.25f);
              wheelVibrato (b);
              b.is ("an anthem for a stadium: eight super saws and a saw stack an octave down, doubled and spread as wide as it goes");
              b.moves ("the saws shimmer across the whole width");
              b.macro ("Stadium", "fills the stadium", { { "fx-slot2-reverb-mix", 0.35f } });
              b.macro ("Crowd", "spreads the saws wider", { { "osc1-spread", 0.2f }, { "unison-detune", 0.2f } });
              b.tag ({ "Wide", "Bright" });
          } },
        { "Swanee Slide", [] (Builder& b)
          {
              lead (b, 0.25f);
              // Detached notes slide as well, which the playing hint below relies on. The time is
              // the same 0.25 s that lead was given.
              b.glideAlways (0.25f);
              b.osc (1, "Sine Warp", 0.75f);
              b.position (1, 0.2f);
              b.lfo (1, 1.2, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // Half amount makes this 0.15 octaves, 1.8 semitones each way, the couple of
              // semitones in the text. The Slide macro doubles it to 3.6.
              b.route ("lfo1", "pitch", 0.3f);
              b.filter (1, "Velvet", 5000.0f, 0.0f);
              b.reverb (0.4f, 0.15f);
              b.is ("a swanee whistle: a nearly pure tone sliding up and down a couple of semitones, and from note to note");
              b.moves ("the slide pushes in and out a little over once a second");
              b.plays ("play tunes; every note slides from the last");
              b.wheel ({ { "lfo1-amount", -0.7f } }, "holds the slide still");
              b.macro ("Slide", "slides wider", { { "lfo1-amount", 0.5f }, { "pitch", 0.05f } });
              b.macro ("Whistle", "brightens the tone", { { "osc1-position", 0.5f } });
              b.tag ({ "Clean", "Soft" });
          } },
        { "Sync Arc", [] (Builder& b)
          {
              lead (b, 0.05f);
              // The level of 0 silences this oscillator while it still sets the rhythm for the
              // sync. Its pitch is the note that is heard.
              b.osc (1, "Triangle Bright", 0.0f);
              b.osc (2, "Sync Saw", 0.75f);
              b.hardSync();
              b.feeds ("osc2", { 1 });
              // Up in 0.5 s, down in 0.6 s, and a sustain of 0: the arc takes about 1.1 s and ends
              // where it began. A key held longer stays at the plain sync tone.
              b.modEnvelope (1, 0.5f, 0.6f, 0.0f, 0.3f);
              b.route ("modenv1", "osc2-pitch", 0.25f);
              b.filter (1, "Velvet", 5000.0f, 0.2f);
              b.delay (0.3f, 0.3f, 0.15f, true);
              wheelVibrato (b);
              b.is ("a sync lead that arcs: a synced saw whose pitch rises and falls back over each note");
              b.moves ("the sync sweeps up for half a second and down again: an arc of brightness");
              b.macro ("Arc", "arcs higher", { { "osc2-pitch", 0.05f } });
              b.macro ("Span", "arcs slower", { { "modenv1-attack", 0.1f } });
              b.tag ({ "Bright", "Evolving" });
          } },
        { "Sync Tear", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.osc (1, "Square Width", 0.0f);
              b.osc (2, "Sync Pulse", 0.75f);
              b.hardSync();
              b.feeds ("osc2", { 1 });
              // Sample and hold picks a new random value and keeps it until the next step, so at 8
              // Hz each tone lasts 125 ms. A smooth shape would glide where this one tears.
              b.lfo (1, 8.0, "S&H");
              b.set ("lfo1-amount", 0.5f);
              // The jumps go to the synced oscillator and not to the shared pitch, so the tone
              // changes wildly while the melody stays in tune.
              b.route ("lfo1", "osc2-pitch", 0.36f);
              b.filter (1, "Grit", 5000.0f, 0.2f);
              b.saturate (0.4f, "Hard");
              wheelVibrato (b);
              b.is ("a sync lead tearing itself apart: a synced pulse whose pitch jumps to random places eight times a second, through a gritty filter");
              b.moves ("the tone rips between random sync pitches");
              b.macro ("Tear", "tears wider", { { "lfo1-amount", 0.5f }, { "osc2-pitch", 0.04f } });
              b.macro ("Rate", "tears faster", { { "lfo1-rate", 0.1f } });
              b.tag ({ "Aggressive", "Digital" });
          } },
        { "Talk Box", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.osc (2, "Square Width", 0.4f);
              b.filter (1, "Vowel", 800.0f, 0.5f);
              b.modEnvelope (1, 0.15f, 0.4f, 0.3f, 0.3f);
              // The envelope speaks the word on each note: it opens the mouth by 0.35 in 0.15 s,
              // then closes over 0.4 s to 30 percent of that.
              b.route ("modenv1", "filter1-cutoff", 0.35f);
              b.lfo (1, 1.5, "Tri");
              b.set ("lfo1-amount", 0.5f);
              // The LFO adds to the same cutoff, 0.15 each way at half amount, so the mouth goes
              // on talking after the envelope has settled.
              b.route ("lfo1", "filter1-cutoff", 0.3f);
              b.is ("a talk box: a saw and a square shaped by a mouth, saying a word on each note");
              b.moves ("each note says wah-ow: the vowel opens and closes, and keeps talking while held");
              b.wheel ({ { "filter1-cutoff", 0.3f } }, "opens the mouth");
              b.macro ("Words", "talks more", { { "lfo1-amount", 0.5f } });
              b.macro ("Mouth", "opens wider on each note", { { "modenv1-sustain", 0.4f } });
              b.tag ({ "Vocal" });
          } },
        { "Tape Flute", [] (Builder& b)
          {
              lead (b, 0.04f);
              b.amp (0.06f, 0.6f, 0.85f, 0.3f);
              b.osc (1, "Triangle Bright", 0.65f);
              b.position (1, 0.2f);
              b.noise (1, "Tape Hiss", 0.08f);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              // The drift is called before the delay, so the wow is in slot 1 and the echo in slot
              // 2, as the two macros below expect. The echo also repeats the wow it is fed.
              b.drift (0.4f, 0.35f);
              b.delay (0.3f, 0.3f, 0.15f, false, "Tape");
              b.is ("a flute played back from old tape: a triangle with breath and hiss, wowing slowly, with a tape echo");
              b.moves ("the tape wows the pitch and the echo wobbles behind");
              b.wheel ({ { "noise-level", 0.15f } }, "lets more hiss through");
              b.macro ("Wow", "wows deeper", { { "fx-slot1-drift-depth", 0.5f } });
              b.macro ("Echo", "feeds the tape echo", { { "fx-slot2-delay-mix", 0.3f }, { "fx-slot2-delay-feedback", 0.2f } });
              b.tag ({ "Vintage", "Soft" });
          } },
        { "Tin Herald", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.amp (0.01f, 0.5f, 0.8f, 0.2f);
              b.osc (1, "Phase Pulse", 0.7f);
              b.filter (1, "Chime", 1800.0f, 0.35f);
              // From 1,800 Hz the band-pass jumps to about 5,090 Hz in 20 ms and falls back to
              // about 2,730 Hz. A band-pass moves its whole window, so the lows thin out as it
              // rises.
              b.filterEnvelope (1, 1.5f, 0.02f, 0.3f, 0.4f, 0.2f);
              b.reverb (0.3f, 0.15f);
              wheelVibrato (b);
              b.is ("a tin herald's trumpet: a thin phase pulse through a ringing band-pass, bright and nasal");
              b.moves ("a fanfare of filter on each note");
              b.macro ("Tin", "rings thinner", { { "filter1-res", 0.35f } });
              b.macro ("Fanfare", "blares harder", { { "filter1-env", 0.15f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Top Note Sync", [] (Builder& b)
          {
              lead (b, 0.04f);
              // With several keys down the highest one sounds, so a held low note does not cut off
              // the tune above it. The playing hint is rewritten below because the default does
              // not mention this.
              b.choose ("voice-priority", "High");
              b.osc (1, "Saw Rolloff", 0.0f);
              b.osc (2, "Sync Saw", 0.75f);
              b.hardSync();
              b.feeds ("osc2", { 1 });
              b.modEnvelope (1, 0.0f, 0.7f, 0.1f, 0.3f);
              b.route ("modenv1", "osc2-pitch", 0.45f);
              b.filter (1, "Furnace Half", 4000.0f, 0.2f);
              wheelVibrato (b);
              b.is ("a sync lead that always plays the top note held: a synced saw whose sync sweeps down after each attack");
              b.moves ("the sync swoops down over half a second and settles");
              // This replaces the hint from lead and repeats its words on gliding, since those
              // still hold for this sound.
              b.plays ("play melodies over held notes: the highest key always sounds; overlapping notes glide");
              b.macro ("Sync", "sweeps from higher", { { "modenv1-sustain", 0.3f } });
              b.macro ("Heat", "opens the filter", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Bright", "Aggressive" });
          } },
        { "Torn Silk Signal", [] (Builder& b)
          {
              lead (b, 0.05f);
              b.osc (1, "Noise Formant", 0.7f);
              b.osc (2, "Sine Warp", 0.45f);
              b.filter (1, "Shimmer", 2500.0f, 0.3f);
              // The crusher is the only effect here and so has slot 1. It is mixed in at a low
              // level, and the Tear macro raises that mix instead of the crushing itself.
              b.crush (8.0f, 0.4f, 0.25f);
              b.lfo (1, 0.5, "Scatter");
              b.route ("lfo1", "osc1-position", 0.3f);
              wheelVibrato (b);
              b.is ("a torn silk signal: a noisy formant over a pure sine, frayed by a shimmering all-pass and a little bit-crushing");
              b.moves ("the noisy formant tears and scatters");
              b.macro ("Tear", "crushes harder", { { "fx-slot1-crush-mix", 0.45f } });
              b.macro ("Silk", "smooths it to the sine", { { "osc2-level", 0.4f } });
              b.tag ({ "Noisy", "Digital" });
          } },
        { "Ultraviolet", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Metallic Glass", 0.7f);
              b.osc (2, "Sine Warp", 0.4f);
              // Two octaves is exactly four times the key's frequency, so the sine lies on a
              // harmonic of the note and reads as brightness and not as a second voice.
              b.pitch (2, 24.0);
              b.filter (1, "Bleach", 600.0f, 0.2f);
              // The exciter is called before the reverb: it holds slot 1 for the Glare macro, and
              // the hall carries the added highs.
              b.exciter (0.6f, 0.45f, 0.8f);
              b.reverb (0.6f, 0.2f, 0.2f);
              wheelVibrato (b);
              b.is ("a lead beyond violet: a metallic glass wave with a sine two octaves up, bleached of its lows and excited to a glare");
              b.moves ("the glare holds steady");
              b.macro ("Glare", "excites it further", { { "fx-slot1-exciter-mix", 0.45f } });
              b.macro ("Spectrum", "raises the high sine", { { "osc2-level", 0.4f } });
              b.tag ({ "Bright", "Glassy" });
          } },
        { "Wavering Twin", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.osc (2, "Saw Rolloff", 0.6f);
              b.lfo (1, 4.0, "Sine");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc2-pitch", 0.005f);
              b.route ("lfo1", "pitch", 0.04f);
              b.filter (1, "Velvet", 3000.0f, 0.2f);
              b.reverb (0.4f, 0.15f);
              b.is ("twin saws, one wavering against the other: its pitch swings a quarter tone four times a second");
              b.moves ("the twins beat and waver four times a second");
              b.wheel ({ { "lfo1-amount", -0.8f } }, "steadies the twins");
              b.macro ("Waver", "wavers wider", { { "lfo1-amount", 0.5f }, { "osc2-pitch", 0.001f } });
              b.macro ("Twin", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Detuned", "Vintage" });
          } },
        { "Wide Saw Lead", [] (Builder& b)
          {
              lead (b);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.unison (1, 5, 25.0f);
              // The unison voices are spread across the stereo field here, before the widening and
              // the echo that follow, so the width does not hang on one effect alone.
              b.set ("osc1-width", 1.0f);
              b.filter (1, "LP", 4000.0f, 0.2f, "24 dB");
              b.width (1.0f);
              b.stereo (1.0f, 0.25f);
              b.delay (0.3f, 0.3f, 0.15f, true);
              wheelVibrato (b);
              b.is ("a wide saw lead: five saws spread across the field, widened and echoed from side to side");
              b.moves ("the saws drift against each other across the stereo field");
              b.macro ("Width", "spreads the saws further", { { "osc1-spread", 0.25f } });
              b.macro ("Tone", "opens the filter", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Wide", "Detuned" });
          } },
        { "Wind Controller", [] (Builder& b)
          {
              lead (b, 0.05f);
              b.amp (0.03f, 0.6f, 0.9f, 0.2f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.osc (2, "Square Width", 0.4f);
              b.noise (1, "Pink", 0.06f);
              b.filter (1, "Velvet", 1200.0f, 0.25f);
              // The second argument is the text for this recipe, which describes velocity as
              // breath.
              b.velocityToFilter (2.0f, "velocity sets how hard it is blown");
              // Velocity, aftertouch, the wheel and the Breath macro all open the same filter, and
              // their amounts add up: 0.25 from pressure, 0.3 from the wheel and 0.3 from the
              // macro. Raising one of them leaves less room for the others.
              b.aftertouch ({ { "filter1-cutoff", 0.25f }, { "level", 0.1f } }, "blows harder while a key is pressed");
              b.wheel ({ { "filter1-cutoff", 0.3f }, { "noise-level", 0.15f } }, "is the breath: it opens the filter and the air");
              b.is ("a wind-controller lead: a saw and a square in a soft low-pass that follows how hard it is blown");
              b.moves ("the tone follows the breath");
              b.macro ("Breath", "blows harder", { { "filter1-cutoff", 0.3f } });
              b.macro ("Air", "adds air", { { "noise-level", 0.25f } });
              b.tag ({ "Warm", "Soft" });
          } },
        { "Wire In The Attic", [] (Builder& b)
          {
              lead (b, 0.03f);
              b.amp (0.002f, 1.2f, 0.6f, 0.4f);
              b.osc (1, "Stiff String", 0.7f);
              b.position (1, 0.75f);
              // This comb rings at the pitch of the note, and its high resonance of 0.75 lets it
              // ring on. The Wire macro adds just 0.15, to 0.90, so it stays short of the full
              // 1.0.
              b.filter (1, "Note Comb", 2000.0f, 0.75f);
              b.amount (1, 0.3f);
              b.convolution (0.5f, 0.22f, 0.6f);
              wheelVibrato (b);
              b.is ("a wire strung in the attic: a thin stiff string through a comb that rings its note, in a small wooden room");
              b.moves ("the wire rings and fades to a buzz");
              b.macro ("Wire", "tightens the ring", { { "filter1-res", 0.15f } });
              b.macro ("Attic", "brings up the room", { { "fx-slot1-convolution-mix", 0.35f } });
              b.tag ({ "Metallic", "Acoustic" });
          } },
        { "Wire Walker Above", [] (Builder& b)
          {
              lead (b, 0.04f);
              b.osc (1, "Sync Triangle", 0.7f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, 12.0);
              // A high-pass keeps the low end out, so the Height macro thins the sound by raising
              // the cutoff.
              b.filter (1, "Frost Half", 250.0f, 0.15f);
              // The delay comes before the reverb and holds slot 1, where the Drop macro raises
              // its feedback and its mix together.
              b.delay (0.6f, 0.45f, 0.2f, true);
              b.reverb (0.7f, 0.2f);
              wheelVibrato (b, 6.0);
              b.is ("a high-wire lead: a sync triangle and a sine an octave up, high-passed thin, with long echoes below");
              b.moves ("the echoes fall away under every step");
              b.macro ("Height", "thins it higher", { { "filter1-cutoff", 0.25f } });
              b.macro ("Drop", "deepens the echoes", { { "fx-slot1-delay-feedback", 0.25f }, { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Bright", "Clean" });
          } },
        { "Wolf Moon Over Hills", [] (Builder& b)
          {
              lead (b, 0.1f);
              b.amp (0.1f, 0.8f, 0.9f, 0.8f);
              b.osc (1, "Formant Voice", 0.7f);
              b.position (1, 0.2f);
              b.modEnvelope (1, 0.6f, 0.3f, 1.0f, 0.5f);
              // The howl rises 0.1 octaves, or 1.2 semitones, over 0.6 s and stays there while the
              // key is down.
              b.route ("modenv1", "pitch", 0.1f);
              // The same envelope opens the vowel from 0.2 to 0.6, so the pitch and the mouth move
              // in step.
              b.route ("modenv1", "osc1-position", 0.4f);
              b.filter (1, "Velvet", 3000.0f, 0.2f);
              b.reverb (0.9f, 0.35f);
              wheelVibrato (b, 5.0);
              b.is ("a wolf howling at the moon: a formant voice that rises a little over a semitone and opens its vowel, in a vast night");
              b.moves ("each note howls up into its vowel");
              b.macro ("Howl", "howls higher", { { "modenv1-sustain", 0.0f }, { "pitch", 0.05f } });
              b.macro ("Night", "widens the night", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Vocal", "Ambient" });
          } },
        { "Yoru Whistle", [] (Builder& b)
          {
              lead (b, 0.05f);
              b.amp (0.04f, 0.5f, 0.9f, 0.3f);
              b.osc (1, "Sine Warp", 0.75f);
              // Position 0 keeps the sine unwarped, which is the pure tone the text speaks of. The
              // other recipes that set a position for this wave start it higher and get more
              // overtones.
              b.position (1, 0.0f);
              b.filter (1, "LP", 1500.0f, 0.0f, "24 dB");
              b.lfo (1, 5.5, "Sine");
              b.set ("lfo1-delay", 0.65f);
              // The vibrato is 12 cents each way and comes in late because of the delay above. The
              // wheel then takes it away again, instead of bringing it in as wheelVibrato would.
              b.route ("lfo1", "pitch", 0.01f);
              b.reverb (0.7f, 0.25f, 0.7f);
              b.is ("a night whistle: a pure sine with a whistler's late vibrato, in a dark hall");
              b.moves ("the vibrato wavers in after the note starts");
              b.wheel ({ { "lfo1-amount", -0.8f } }, "holds the whistle steady");
              b.macro ("Night", "lets the hall ring", { { "fx-slot1-reverb-mix", 0.35f } });
              // An amount of 0.04 octaves is about half a semitone at full turn, small enough to
              // sound like a change of the lips and not a new note.
              b.macro ("Lips", "lifts the pitch a little", { { "pitch", 0.04f } });
              b.tag ({ "Clean", "Soft" });
          } },
    };
    // This is a reference to the one shared list, not a copy. It is const, so callers can run the
    // recipes but cannot reorder or change them.
    return recipes;
}
} // namespace brevalon::sounddesign
