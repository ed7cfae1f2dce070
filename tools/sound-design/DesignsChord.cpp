// The chord sounds: the chord generator builds a whole chord on every key,
// most of them in a scale, so that one finger plays stabs, pads and riffs
// (the renders play a C3 triad for 1.2 s, each of its notes a chord).

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // Shared first step of the recipes in this list. It sets the chord, a default playing hint and
    // the loudness before the recipe adds its own sound, so a recipe that needs another hint, such
    // as the clave or palm-muted one, calls plays again afterwards. The last parameter takes
    // "Open" as well as "Root", "1st" and "2nd", so it chooses a voicing and not just an
    // inversion.
    void chordVoice (Builder& b, const juce::String& type, const juce::String& inversion = "Root")
    {
        // The type gives only the shape of the chord; a recipe's own scale call decides its
        // quality. The same "7th" is described as a major seventh under "Major" in Liquid Seventh
        // and as a minor seventh under "Minor" in Rave 92 Stab and "Dorian" in Soul Seventh, so a
        // change of scale also needs a change of the description.
        b.chord (type, inversion);
        b.plays ("play single keys: each key plays the whole chord");
        // The effects helper in DesignsFX.cpp asks for the same figure, which keeps both lists on
        // one loudness; changing it here alone would set the chords apart from the effects.
        b.loudness (-18.0f);
    }

    // A stab: the chord hits and is gone within a second.
    void stab (Builder& b, float decay, float release = 0.15f)
    {
        // With a sustain of zero the decay alone sets the length, so holding the key adds nothing:
        // at 0.32 the sound has faded after about a third of a second. The release matters only
        // when the key is let go before the decay has run out. Recipes here pass decays from 0.18
        // to 0.4.
        b.amp (0.002f, decay, 0.0f, release);
        // The recipes that use this helper tag themselves again at their end, so they count on tag
        // adding to the list and not replacing it.
        b.tag ({ "Short" });
    }
} // namespace

// Hands out the whole list by reference. Each entry pairs a name with a function that takes a
// Builder, and nothing is built here: a sound comes about only when its function is run. Within an
// entry the calls run from top to bottom, and a macro that uses an effect has to come after the
// call that made the effect.
const std::vector<Recipe>& chordRecipes()
{
    // The list is filled on the first call and kept for the rest of the program, so later calls
    // return the same entries. The lambdas capture nothing and depend only on the Builder they are
    // given. Entries stand in alphabetical order.
    static const std::vector<Recipe> recipes {
        { "Brass Section Horn Hit", [] (Builder& b)
          {
              chordVoice (b, "Triad");
              b.scale ("Major");
              stab (b, 0.32f, 0.12f);
              b.osc (1, "Saw Rolloff", 0.55f);
              // Unison multiplies with the chord: three saws on each of the three notes of a triad
              // make nine for one key, before the second oscillator is counted. Raising either
              // number raises the voice load by the product.
              b.unison (1, 3, 10.0f);
              b.osc (2, "Saw Opening", 0.35f);
              b.filter (1, "Furnace", 700.0f, 0.15f);
              // The filter envelope peaks after 0.02 s and falls for 0.18 s, well inside the 0.32
              // s of the stab, so the flare is heard before the level has gone. A filter decay
              // longer than the stab would be cut off by the amplitude.
              b.filterEnvelope (1, 3.0f, 0.02f, 0.18f, 0.2f, 0.1f);
              // The effect calls return the start of their parameter names. Joined with
              // "reverb-mix" it names the mix of this very reverb, so the macro below finds it
              // without knowing where the effect sits in the chain.
              const auto hall = b.reverb (0.3f, 0.12f, 0.6f);
              b.is ("a brass section's horn hit: trumpets and trombones on a major chord, blown together in one short blast that "
                    "flares and is gone");
              b.moves ("the brass flares open in the first tenth of a second and closes as the hit dies");
              b.velocityToFilter (1.5f, "velocity blows harder and brighter");
              b.macro ("Blast", "flares the brass wider", { { "filter1-env", 0.12f } });
              b.macro ("Hall", "puts the section in a hall", { { hall + "reverb-mix", 0.3f } });
              b.tag ({ "Bright", "Acoustic" });
          } },
        { "Bright Sus Fanfare", [] (Builder& b)
          {
              chordVoice (b, "Sus 4");
              b.scale ("Major");
              b.amp (0.03f, 0.5f, 0.8f, 0.4f);
              b.osc (1, "Sync Saw", 0.5f);
              b.position (1, 0.45f);
              b.osc (2, "Square Width", 0.3f);
              // Twelve semitones double the frequency, so each chord note gets a square an octave
              // above its saw, and the chord itself stays the same.
              b.pitch (2, 12.0);
              b.filter (1, "Halo", 6000.0f, 0.15f);
              const auto chorus = b.chorus (0.3f, 0.3f, 0.3f);
              b.is ("a bright suspended fanfare: a synced saw and a square an octave up on a sus-four chord that never resolves, "
                    "ringing out like a herald's trumpets");
              b.moves ("the suspended fourth hangs in the air as long as the key is held");
              // The wheel and the Blaze macro move the same wavetable position, which starts at
              // 0.45: the wheel alone takes it to 0.75, the macro alone to 0.80. Changing the
              // start value shifts the reach of both.
              b.wheel ({ { "osc1-position", 0.3f } }, "sharpens the sync");
              b.macro ("Blaze", "brightens the sync", { { "osc1-position", 0.35f } });
              b.macro ("Heralds", "spreads the trumpets in a chorus", { { chorus + "chorus-mix", 0.4f } });
              b.tag ({ "Bright", "Wide" });
          } },
        { "Clave Chord Pulse", [] (Builder& b)
          {
              chordVoice (b, "Triad", "1st");
              b.scale ("Minor");
              b.amp (0.002f, 0.3f, 0.8f, 0.1f);
              b.osc (1, "Triangle Bright", 0.6f);
              b.osc (2, "Folded Sine", 0.25f);
              b.filter (1, "Peak", 1200.0f, 0.3f);
              b.amount (1, 0.6f);
              // The shape lasts a half note, so the whole clave pattern goes by once in two beats,
              // or one second at 120 BPM. Another length would change the speed of the rhythm and
              // make the description wrong.
              b.lfoSynced (1, "1/2", "Clave");
              // The amount scales the route below: 0.5 times -0.9 gives a depth of -0.45. The
              // Clave macro takes 0.4 off the amount, which leaves 0.1 times -0.9, or -0.09, so
              // the gaps nearly fill. A start value under 0.4 would let the macro run past zero.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "level", -0.9f);
              b.is ("a chord pulsing on the clave: a minor chord in first inversion, woody and bright, struck on the five hits of "
                    "a son clave played at double time, once every two beats");
              b.moves ("the chord sounds on the clave's three and two, silent between");
              // Replaces the hint from chordVoice, because the rhythm comes from the tempo and is
              // heard only while the key is held.
              b.plays ("hold single keys: each plays the whole chord in the clave rhythm, in time with the tempo");
              b.velocityToFilter (1.0f);
              b.macro ("Clave", "fills in the gaps between the hits", { { "lfo1-amount", -0.4f } });
              b.macro ("Wood", "moves the woody peak up", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Rhythmic" });
          } },
        { "Cluster Of Little Bells", [] (Builder& b)
          {
              chordVoice (b, "Add9");
              b.scale ("Penta");
              b.amp (0.001f, 1.2f, 0.0f, 0.9f);
              b.osc (1, "Crystal Chime", 0.5f);
              // Bell partials at 2.76 and 5.4 times each note.
              b.osc (2, "Sine Warp", 0.35f);
              b.position (2, 0.0f);
              // A ratio r is 12 times log2 (r) semitones: 2.76 gives about 17.58, and 5.4 gives
              // about 29.2 for the third oscillator. Rounding these to whole semitones would pull
              // the partials towards notes of the scale and lose the bell.
              b.pitch (2, 17.58);
              // Gives this oscillator its own envelope in place of the general one set above. The
              // decays run 1.2, 0.7 and 0.3 s from the first oscillator to the third, so the
              // higher the partial, the sooner it is gone, as in a struck bell.
              b.ampOf ("osc2", 0.001f, 0.7f, 0.0f, 0.5f);
              b.osc (3, "FM Bell", 0.2f);
              b.pitch (3, 29.2);
              b.ampOf ("osc3", 0.001f, 0.3f, 0.0f, 0.2f);
              b.filter (1, "Chime", 5000.0f, 0.2f);
              const auto room = b.reverb (0.55f, 0.25f, 0.3f);
              b.is ("a cluster of little bells: small chimes on a pentatonic chord with the ninth, each ringing its own bell partials "
                    "well off the harmonics, the highest fading first");
              b.moves ("the high partials die away, and the chimes ring on in the room");
              b.velocityToFilter (1.0f, "velocity strikes the bells harder");
              b.macro ("Tinkle", "rings the bell partials louder", { { "osc2-level", 0.3f }, { "osc3-level", 0.3f } });
              b.macro ("Room", "lets the room ring", { { room + "reverb-mix", 0.35f } });
              b.tag ({ "Glassy", "Metallic" });
          } },
        { "Coro Stab", [] (Builder& b)
          {
              chordVoice (b, "Triad", "2nd");
              b.scale ("Minor");
              stab (b, 0.35f, 0.15f);
              b.osc (1, "Formant Voice", 0.6f);
              b.unison (1, 4, 12.0f);
              // The start position leaves room below it: the Vowel macro moves it down by 0.3,
              // from 0.4 to 0.1. A start under 0.3 would cut the macro's travel short.
              b.position (1, 0.4f);
              b.filter (1, "Oracle", 1800.0f, 0.2f);
              const auto church = b.convolution (0.6f, 0.15f, 0.5f);
              b.is ("a choir stab: a chorus of voices singing one short \"ah\" on a minor chord, cut off together");
              b.moves ("the voices hit and stop, the church answering for a moment");
              b.velocityToFilter (1.0f);
              b.macro ("Vowel", "turns the ah to an oh", { { "osc1-position", -0.3f } });
              b.macro ("Church", "lets the church answer longer", { { church + "convolution-mix", 0.35f } });
              b.tag ({ "Vocal" });
          } },
        { "Liquid Seventh", [] (Builder& b)
          {
              chordVoice (b, "7th");
              b.scale ("Major");
              b.amp (0.04f, 0.8f, 0.75f, 0.6f);
              b.osc (1, "Sine Warp", 0.5f);
              b.osc (2, "FM Feedback", 0.25f);
              b.position (2, 0.25f);
              b.filter (1, "Velvet", 3500.0f, 0.1f);
              const auto phase = b.phaser (0.4f, 0.6f, 0.15f, 0.4f);
              // The name that this call returns is dropped because no macro or wheel moves the
              // chorus; the phaser's is kept for the Liquid macro.
              b.chorus (0.3f, 0.4f, 0.2f);
              b.is ("a liquid seventh: a major-seventh chord of warped sines with a soft FM shimmer, flowing through a slow phaser "
                    "and a chorus");
              b.moves ("the phaser ripples through the chord like light under water");
              b.wheel ({ { "osc2-level", 0.25f } }, "adds FM shimmer");
              b.macro ("Liquid", "deepens the ripples", { { phase + "phaser-mix", 0.4f }, { phase + "phaser-feedback", 0.3f } });
              b.macro ("Shimmer", "brings the FM up", { { "osc2-level", 0.3f }, { "osc2-position", 0.2f } });
              b.tag ({ "Soft", "Warm" });
          } },
        { "Low Sus Horns", [] (Builder& b)
          {
              chordVoice (b, "Sus 2", "Open");
              b.scale ("Mixolydian");
              b.amp (0.15f, 0.6f, 0.85f, 0.5f);
              b.osc (1, "Saw Stack", 0.55f);
              b.pitch (1, -12.0);
              b.osc (2, "Formant Width", 0.3f);
              b.pitch (2, -12.0);
              b.filter (1, "Velvet Deep", 900.0f, 0.15f);
              // The filter takes 0.25 s to open while the amplitude is up after 0.15 s, so the
              // horns are first heard dull and then turn brassy. That lag makes the swell; with
              // equal or shorter times it would sound like a plain attack.
              b.filterEnvelope (1, 1.5f, 0.25f, 0.6f, 0.5f, 0.4f);
              const auto hall = b.reverb (0.65f, 0.2f, 0.6f);
              b.is ("low horns on a suspended second: French horns and trombones an octave down, swelling into an open sus-two "
                    "chord");
              b.moves ("the horns swell in over a quarter of a second and hold, the second unresolved");
              b.velocityToFilter (1.2f, "velocity blows the horns brassier");
              b.macro ("Brass", "blows brassier", { { "filter1-cutoff", 0.25f }, { "filter1-env", 0.08f } });
              b.macro ("Hall", "lets the hall ring", { { hall + "reverb-mix", 0.35f } });
              b.tag ({ "Dark", "Cinematic" });
          } },
        { "Motor City Stab", [] (Builder& b)
          {
              chordVoice (b, "Triad");
              b.scale ("Mixolydian");
              stab (b, 0.4f, 0.12f);
              b.osc (1, "Tine Piano", 0.5f);
              b.osc (2, "Saw Rolloff", 0.3f);
              b.unison (2, 2, 8.0f);
              b.filter (1, "Tallow", 3000.0f, 0.1f);
              b.noise (1, "Tambourine", 0.15f);
              // The tambourine gets its own decay of 0.2 s, half the 0.4 s of the stab, so the
              // jingle marks the strike and leaves the tail to the piano and strings.
              b.ampOf ("noise", 0.001f, 0.2f, 0.0f, 0.1f);
              const auto plate = b.reverb (0.3f, 0.15f, 0.4f);
              b.is ("a Motor City stab: a piano, strings and a tambourine hitting a chord together on the two and four, tight and "
                    "bright");
              b.moves ("the piano, strings and jingles hit as one and stop");
              b.velocityToFilter (1.0f);
              b.macro ("Strings", "brings the strings forward", { { "osc2-level", 0.35f }, { "noise-level", 0.2f } });
              b.macro ("Studio", "puts the band in the echo chamber", { { plate + "reverb-mix", 0.35f } });
              b.tag ({ "Vintage", "Bright" });
          } },
        { "Orchestral Stab", [] (Builder& b)
          {
              // No scale is set for this chord, nor for the other "Octave" chord or the "Power"
              // chord. These shapes have no third, so there is no major or minor for a scale to
              // choose.
              chordVoice (b, "Octave");
              stab (b, 0.3f, 0.2f);
              b.osc (1, "Saw Stack", 0.5f);
              b.osc (2, "Super Saw", 0.3f);
              // Seven semitones put a fifth over each note of the octave chord. The fifths in the
              // sound come from this oscillator alone, which is why the Orchestra macro raises its
              // level to bring them up.
              b.pitch (2, 7.0);
              b.noise (1, "Cymbal Wash", 0.15f);
              b.ampOf ("noise", 0.001f, 0.25f, 0.0f, 0.2f);
              b.filter (1, "LP", 5000.0f, 0.1f, "12 dB");
              b.filterEnvelope (1, 2.0f, 0.001f, 0.15f, 0.0f, 0.1f);
              b.punch (0.01f, 0.3f);
              b.is ("an orchestral stab: the whole orchestra on octaves and fifths, strings and brass with a cymbal crash, struck "
                    "at once and cut");
              b.moves ("the hit bursts open and is gone");
              b.velocityToFilter (1.5f, "velocity hits the orchestra harder");
              b.macro ("Orchestra", "brings the fifths up", { { "osc2-level", 0.3f } });
              b.macro ("Crash", "crashes the cymbals harder", { { "noise-level", 0.3f } });
              b.tag ({ "Cinematic", "Aggressive" });
          } },
        { "Palm Pump", [] (Builder& b)
          {
              chordVoice (b, "Power");
              // The sustain of 0.7 keeps the chord sounding under a held key, so that the
              // eighth-note LFO below shapes the strokes. With a sustain of zero only the first
              // stroke or two would be heard.
              b.amp (0.002f, 0.3f, 0.7f, 0.1f);
              b.osc (1, "Saturated Saw", 0.55f);
              b.osc (2, "Square Width", 0.3f);
              b.pitch (2, -12.0);
              b.filter (1, "Tallow Short", 1300.0f, 0.15f);
              // The cycle is one eighth, 0.25 s at 120 BPM, and each starts high and falls away,
              // as a damped string does. The Palm macro lifts the amount from 0.5 to 0.9 and so
              // deepens the drop.
              b.lfoSynced (1, "1/8", "Exp Dn");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "level", 0.5f);
              b.saturate (0.45f, "Asym");
              b.is ("a palm-muted power chord: a driven saw and a square an octave down chugging in eighths, the hand damping the "
                    "strings after every stroke");
              b.moves ("the chug pumps on every eighth of the tempo");
              b.plays ("hold single keys: each plays the power chord, chugging in time with the tempo");
              b.velocityToFilter (1.0f);
              b.macro ("Palm", "damps the chug harder", { { "lfo1-amount", 0.4f } });
              b.macro ("Gain", "opens the amp up", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Aggressive", "Rhythmic" });
          } },
        { "Rave 92 Stab", [] (Builder& b)
          {
              chordVoice (b, "7th");
              b.scale ("Minor");
              stab (b, 0.28f, 0.15f);
              b.osc (1, "Organ Registration", 0.55f);
              b.osc (2, "Phase Rip", 0.25f);
              b.filter (1, "Grit", 4000.0f, 0.2f);
              b.saturate (0.35f, "Hard");
              // At 120 BPM an eighth is 0.25 s, close to the 0.28 s decay of the stab, so the echo
              // arrives just as the dry chord dies and is heard as a separate slap. At slower
              // tempos the gap between them widens.
              const auto echo = b.syncedDelay ("1/8", 0.2f, 0.12f);
              b.is ("a rave stab from ninety-two: a hard, hollow organ on a minor-seventh chord, driven and short, with a slap echo");
              b.moves ("the stab hits and slaps back once before it is gone");
              b.velocityToFilter (1.0f);
              b.macro ("Rave", "drives it harder", { { "osc2-level", 0.3f }, { "filter1-cutoff", 0.15f } });
              b.macro ("Slap", "brings the echo up", { { echo + "delay-mix", 0.3f } });
              b.tag ({ "Vintage", "Digital" });
          } },
        { "Skip Organ", [] (Builder& b)
          {
              chordVoice (b, "Triad", "2nd");
              b.scale ("Major");
              // Full sustain and a release of 0.08 s make the level follow the key like an organ:
              // it neither fades while held nor hangs on after, which keeps quick offbeat playing
              // clear.
              b.amp (0.005f, 0.3f, 1.0f, 0.08f);
              b.osc (1, "Organ Drawbars", 0.55f);
              b.position (1, 0.5f);
              b.filter (1, "Velvet Fine", 5000.0f, 0.05f);
              const auto leslie = b.rotary (0.8f, 0.6f, 0.5f);
              b.is ("a skipping organ: drawbars on a second-inversion chord through a fast rotary speaker, bouncing along for a "
                    "ska or reggae bubble");
              b.moves ("the rotary horn spins fast, and the chord holds as long as the key is down");
              b.plays ("play single keys in a rhythm: each plays the whole organ chord, which holds while the key is down");
              b.wheel ({ { leslie + "rotary-speed", -0.5f } }, "slows the rotor");
              b.macro ("Drawbars", "pulls out the high drawbars", { { "osc1-position", 0.35f } });
              b.macro ("Rotor", "spins the rotor deeper", { { leslie + "rotary-depth", 0.4f } });
              b.tag ({ "Vintage" });
          } },
        { "Soul Seventh", [] (Builder& b)
          {
              chordVoice (b, "7th");
              b.scale ("Dorian");
              b.amp (0.003f, 1.4f, 0.3f, 0.4f);
              b.osc (1, "Reed Piano", 0.6f);
              b.filter (1, "Velvet", 2500.0f, 0.1f);
              b.lfo (1, 4.5, "Sine");
              b.set ("lfo1-amount", 0.3f);
              // The LFO swings the oscillator's level and leaves its pitch alone, which makes a
              // tremolo and not a vibrato. The depth is 0.3 times 0.4, or 0.12, at rest; the Sway
              // macro raises the amount to 0.8, for a depth of 0.32.
              b.route ("lfo1", "osc1-level", 0.4f);
              b.is ("a soul seventh: a reed electric piano on a minor-seventh chord, its built-in tremolo swaying gently");
              b.moves ("the tremolo sways four and a half times a second while the chord fades");
              b.velocityToFilter (1.3f, "velocity makes the reeds growl");
              b.macro ("Sway", "deepens the tremolo", { { "lfo1-amount", 0.5f } });
              b.macro ("Growl", "makes the reeds growl", { { "filter1-cutoff", 0.25f }, { "osc1-position", 0.25f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Split Seventh", [] (Builder& b)
          {
              chordVoice (b, "7th", "Open");
              b.on ("key-split-on");
              // The parameter runs from 0 to 1 over the 128 MIDI notes, so a note is written as
              // its number over 127. Note 62 is D3 where C3 is 60, and gives about 0.488. To move
              // the split, change the 62 and the key named in the description together.
              b.set ("key-split-note", 62.0f / 127.0f);
              b.amp (0.01f, 0.7f, 0.6f, 0.4f);
              b.osc (1, "Saw Bend", 0.5f);
              b.osc (2, "Phase Weave", 0.3f);
              b.filter (1, "Seesaw", 2000.0f, 0.15f);
              const auto echo = b.syncedDelay ("1/4", 0.3f, 0.18f, true);
              b.is ("a split seventh: open seventh chords split across the keyboard, the keys below D3 an octave lower and those "
                    "above an octave higher, bent saws over a woven phase");
              b.moves ("the low and high chords sit far apart, echoes bouncing between them");
              b.plays ("play a low key and a high key together: they land two octaves apart, each a seventh chord");
              b.velocityToFilter (1.0f);
              b.macro ("Split", "tilts the balance to the high chord", { { "filter1-cutoff", 0.25f } });
              b.macro ("Echo", "bounces the echoes louder", { { echo + "delay-mix", 0.3f } });
              b.tag ({ "Wide" });
          } },
        { "Staccato Bows", [] (Builder& b)
          {
              chordVoice (b, "Triad", "Open");
              b.scale ("Minor");
              stab (b, 0.18f, 0.1f);
              b.osc (1, "Saw Stack", 0.55f);
              b.osc (2, "Pluck Position", 0.25f);
              b.filter (1, "Bleach Deep", 900.0f, 0.1f);
              b.noise (1, "Pink", 0.08f);
              // The rosin noise decays in 0.06 s, a third of the 0.18 s stroke, so it is heard as
              // the bite of the bow and not as hiss under the note.
              b.ampOf ("noise", 0.001f, 0.06f, 0.0f, 0.05f);
              const auto hall = b.reverb (0.4f, 0.1f, 0.5f);
              b.is ("staccato bows: a string section playing one short, bitten stroke on an open minor chord, the rosin scratching at "
                    "the start");
              b.moves ("each stroke bites and stops short");
              b.plays ("play single keys in rhythm: each key is a whole section's short stroke");
              b.velocityToFilter (1.5f, "velocity digs the bows in harder");
              b.macro ("Rosin", "bites harder", { { "noise-level", 0.25f }, { "filter1-cutoff", 0.15f } });
              b.macro ("Hall", "moves the section into the hall", { { hall + "reverb-mix", 0.3f } });
              b.tag ({ "Acoustic", "Cinematic" });
          } },
        { "Stack Against The Sunset", [] (Builder& b)
          {
              chordVoice (b, "Add9", "Open");
              b.scale ("Major");
              b.amp (0.3f, 1.0f, 0.85f, 1.2f);
              b.osc (1, "Super Saw", 0.5f);
              // Five saws for each note of a four-note ninth chord are twenty for a single key,
              // the largest unison in this list. Releases of 1.2 s overlap when chords change, so
              // the old and new voices sound together for a while.
              b.unison (1, 5, 18.0f);
              b.osc (2, "Triangle To Square", 0.25f);
              b.pitch (2, -12.0);
              b.filter (1, "Undertow", 2200.0f, 0.2f);
              b.lfo (1, 0.2, "Tri");
              b.set ("lfo1-amount", 0.4f);
              // At 0.2 cycles a second one glow takes five seconds. The depth is 0.4 times 0.15,
              // or 0.06, small enough to be heard as movement and not as a sweep.
              b.route ("lfo1", "filter1-cutoff", 0.15f);
              const auto sky = b.reverb (0.85f, 0.3f, 0.5f, 0.04f);
              b.is ("a stack against the sunset: a wide super-saw chord with the ninth, opened out, over a low triangle, glowing in a "
                    "big sky");
              b.moves ("the chord fades in and the filter glows slowly up and down");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the glow");
              b.macro ("Sunset", "warms the stack", { { "filter1-cutoff", -0.2f }, { "osc2-level", 0.3f } });
              b.macro ("Sky", "widens the sky", { { sky + "reverb-mix", 0.35f } });
              b.tag ({ "Wide", "Warm", "Cinematic" });
          } },
        { "Tidal Chord", [] (Builder& b)
          {
              chordVoice (b, "Sus 2");
              b.scale ("Minor");
              b.amp (0.2f, 1.0f, 0.9f, 1.0f);
              b.osc (1, "Tidal", 0.55f);
              b.osc (2, "Sine Warp", 0.3f);
              b.pitch (2, -12.0);
              b.filter (1, "Undertow Deep", 1500.0f, 0.15f);
              b.lfo (1, 0.35, "Sine");
              b.set ("lfo1-amount", 0.6f);
              // One LFO drives both the wave and the filter, so they swell together; two LFOs
              // would drift apart. At 0.35 cycles a second a swell lasts about 2.9 s. The depths
              // are 0.24 and 0.09, and the wheel raises both at once because it moves the shared
              // amount from 0.6 to 0.9.
              b.route ("lfo1", "osc1-position", 0.4f);
              b.route ("lfo1", "filter1-cutoff", 0.15f);
              const auto surf = b.chorus (0.35f, 0.5f, 0.1f);
              b.is ("a tidal chord: an additive wave on a suspended chord over a sine an octave down, its partials washing in and "
                    "out like the tide");
              b.moves ("a slow swell moves the wave and the filter in and out every three seconds");
              b.wheel ({ { "lfo1-amount", 0.3f } }, "raises the tide");
              b.macro ("Tide", "pulls the tide further", { { "osc1-position", 0.3f }, { "filter1-cutoff", 0.15f } });
              b.macro ("Surf", "foams up the chorus", { { surf + "chorus-mix", 0.4f } });
              b.tag ({ "Evolving", "Ambient" });
          } },
        { "Titan Braam", [] (Builder& b)
          {
              chordVoice (b, "Octave");
              b.amp (0.08f, 1.0f, 0.8f, 0.6f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.pitch (1, -12.0);
              b.unison (1, 4, 14.0f);
              b.osc (2, "Formant Buzz", 0.3f);
              b.pitch (2, -24.0);
              b.filter (1, "Furnace Half", 500.0f, 0.25f);
              // The filter needs 0.3 s to open while the level is up after 0.08 s. The chord is
              // there first, dark and low, and then tears open; this attack is the third of a
              // second that the description speaks of.
              b.filterEnvelope (1, 3.0f, 0.3f, 0.6f, 0.4f, 0.5f);
              b.saturate (0.5f, "Tube");
              const auto hall = b.reverb (0.9f, 0.2f, 0.6f);
              b.is ("a titan's braam: brass and a buzzing growl two octaves down in octaves, blasting open through a hot filter "
                    "like a trailer's hit");
              b.moves ("the braam tears open over a third of a second and hangs");
              b.velocityToFilter (1.5f, "velocity tears it open wider");
              b.macro ("Titan", "growls lower and louder", { { "osc2-level", 0.3f } });
              b.macro ("Hall", "fills the hall", { { hall + "reverb-mix", 0.35f } });
              b.tag ({ "Cinematic", "Dark", "Aggressive" });
          } },
        { "Wobbly Heart Pump", [] (Builder& b)
          {
              chordVoice (b, "Triad");
              b.scale ("Minor");
              b.amp (0.005f, 0.4f, 0.85f, 0.2f);
              b.osc (1, "Saw Bend", 0.55f);
              b.osc (2, "Sine Warp", 0.3f);
              b.pitch (2, -12.0);
              b.filter (1, "LP", 900.0f, 0.4f, "24 dB");
              b.lfoSynced (1, "1/4", "Sine");
              b.set ("lfo1-amount", 0.6f);
              b.route ("lfo1", "filter1-cutoff", 0.35f);
              // A second LFO with the same quarter-note length drives the level. It is kept apart
              // from the first so that the filter can swing as a sine while the level drops and
              // recovers sharply, and so that the Wobble and Heart macros can deepen one without
              // the other. Both lengths must match for wobble and pump to stay on the same beat.
              b.lfoSynced (2, "1/4", "Exp Dn");
              b.set ("lfo2-amount", 0.5f);
              b.route ("lfo2", "level", 0.5f);
              b.is ("a wobbly heart pumping: a minor chord of bent saws over a sine, its filter wobbling and its level ducking on "
                    "every beat like a heartbeat");
              b.moves ("the filter wobbles once a beat while the level pumps with it");
              b.plays ("hold single keys: each plays the whole chord, wobbling and pumping in time with the tempo");
              b.wheel ({ { "lfo1-amount", 0.3f } }, "wobbles wider");
              b.macro ("Wobble", "wobbles the filter wider", { { "lfo1-amount", 0.35f }, { "filter1-res", 0.15f } });
              b.macro ("Heart", "pumps harder", { { "lfo2-amount", 0.4f } });
              b.tag ({ "Rhythmic", "Analog" });
          } },
    };
    // The reference stays good because the list is static; a plain local list would be gone on
    // return.
    return recipes;
}
} // namespace brevalon::sounddesign
