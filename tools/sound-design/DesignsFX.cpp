// The effects: sirens, risers and falls, signals, machines and creatures,
// impacts and whooshes, each a whole event from one held key (the renders
// hold C3 for 1.2 s and listen for 1.4 s). Envelopes that loop make the
// repeated events; tempo-locked LFOs cut the edits.

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // Shared first step of the effects: it passes on the recipe's own hint, sets the common
    // loudness and gives the tag "Cinematic". The recipes here pass a hint that tells whether to
    // hold the key or strike it once, since a looping sound needs the hold and an impact does not.
    void effect (Builder& b, const juce::String& how = "hold a key for the whole effect; its pitch follows the key")
    {
        b.plays (how);
        b.loudness (-18.0f);
        // Recipes call tag again with their own words, so this one is added to theirs and need not
        // be repeated there.
        b.tag ({ "Cinematic" });
    }

    // The amplitude envelopes of the given sources loop: one event a cycle
    // of attack and decay, repeated while the key is held.
    void looped (Builder& b, std::initializer_list<const char*> sources, float attack, float decay, float release = 0.05f)
    {
        // Sources that are not named keep their ordinary envelope. That lets a steady noise bed
        // run under repeated events, as in Bubbles In The Pond, where only the oscillator loops.
        for (const auto* s : sources)
        {
            // The sustain is zero so that each cycle falls to silence before the next begins. A
            // cycle lasts attack plus decay: 0.002 and 0.17 s make 0.172 s, or about 5.8 events a
            // second. To change the rate of events, change the decay.
            b.ampOf (s, attack, decay, 0.0f, release);
            // The parameter name is the source name with "-amp-mode" after it, so the strings
            // passed in have to be the names that the parameters use, such as "osc1" or "noise2".
            // The conversion to juce::String is needed because two plain C strings cannot be
            // joined with a plus.
            b.choose (juce::String (s) + "-amp-mode", "Loop");
        }
    }

    // Semitones as the amount of a route to an oscillator's pitch.
    float semitones (float st) { return st / 101.0f; }
} // namespace

// Hands out the effects by reference, as chordRecipes does for the chords. Running an entry's
// function on a Builder makes the sound. Two scales of pitch are in use in these entries: a route
// to "pitch" moves all oscillators by an octave at 1.0, and a route to a single oscillator's pitch
// goes through semitones.
const std::vector<Recipe>& fxRecipes()
{
    // Filled once, on the first call, and kept in alphabetical order. The first noise source is
    // named "noise" and the second "noise2", while oscillators are numbered from "osc1"; routes
    // and macros below have to follow that spelling.
    static const std::vector<Recipe> recipes {
        { "Air Raid Siren", [] (Builder& b)
          {
              effect (b, "hold a key: the siren winds up and wails while it is held, and winds down when it is let go");
              // The release of 1.2 s equals that of the pitch envelope below. With a shorter one
              // the siren would fall silent before it had wound down.
              b.amp (0.35f, 0.5f, 1.0f, 1.2f);
              b.osc (1, "Triangle To Square", 0.55f);
              b.position (1, 0.55f);
              b.pitch (1, -12.0);
              b.osc (2, "Sine Warp", 0.25f);
              b.pitch (2, 0.0);
              b.filter (1, "BP", 900.0f, 0.15f);
              // The envelope climbs for 0.9 s, then stays at full height because its sustain is
              // 1.0, and falls back only on release. Routed to the pitch at 1.0 it raises the
              // siren by an octave and holds it there while the key is down.
              b.modEnvelope (1, 0.9f, 0.1f, 1.0f, 1.2f);
              b.route ("modenv1", "pitch", 1.0f);
              b.lfo (1, 0.35, "Tri");
              // Starting the LFO with the note makes the wail begin at the same point for each
              // key, so repeated sirens sound alike.
              b.lfoTrigger (1, "Note");
              b.set ("lfo1-amount", 0.5f);
              // The wail adds to the wind-up on the same target. Its depth is 0.5 times 0.3, or
              // 0.15 of an octave, about 1.8 semitones; one rise and fall takes about 2.9 s.
              b.route ("lfo1", "pitch", 0.3f);
              const auto city = b.reverb (0.85f, 0.3f, 0.5f, 0.05f);
              b.is ("an air-raid siren: a rotor of triangle and square winding up an octave to its wail, then rising and falling "
                    "over the rooftops");
              b.moves ("the pitch climbs for the first second, then wails slowly up and down; letting go winds it down");
              b.wheel ({ { "lfo1-rate", 0.08f } }, "wails faster");
              b.macro ("Wail", "wails wider", { { "lfo1-amount", 0.45f } });
              b.macro ("City", "echoes it across the city", { { city + "reverb-mix", 0.4f } });
              b.tag ({ "Aggressive" });
          } },
        { "Barberfall", [] (Builder& b)
          {
              effect (b, "hold a key: the fall goes on for as long as it is held");
              b.amp (0.05f, 0.5f, 1.0f, 0.6f);
              b.osc (1, "Saw Rolloff", 0.45f);
              b.osc (2, "Saw Rolloff", 0.35f);
              b.pitch (2, 12.0);
              b.osc (3, "Saw Rolloff", 0.3f);
              // The three saws lie exactly an octave apart. That spacing is what the illusion
              // rests on, together with the LFO below, which slides them by one octave in each
              // cycle.
              b.pitch (3, 24.0);
              b.filter (1, "BP", 900.0f, 0.05f);
              b.lfo (1, 0.7, "Saw Dn");
              b.lfoTrigger (1, "Note");
              // A depth of 0.5 both ways is one octave from top to bottom. When the falling ramp
              // jumps back up, each saw lands where the one above it had just been, and the fixed
              // band-pass hides the ends of the stack. Any other depth would make the jump
              // audible. A fall takes about 1.4 s at 0.7 cycles a second.
              b.route ("lfo1", "pitch", 0.5f);
              const auto pole = b.phaser (0.5f, 0.7f, 0.25f, 0.5f);
              b.is ("a barber-pole fall: saws stacked in octaves gliding down through a fixed band, so that the fall seems never to "
                    "reach the bottom, with a phaser turning the other way");
              b.moves ("the octaves slide down an octave and round again while the phaser spins");
              b.wheel ({ { "lfo1-rate", 0.08f } }, "falls faster");
              b.macro ("Spin", "falls faster", { { "lfo1-rate", 0.12f } });
              b.macro ("Pole", "turns the phaser deeper", { { pole + "phaser-mix", 0.4f }, { pole + "phaser-feedback", 0.3f } });
              b.tag ({ "Evolving" });
          } },
        { "Bubbles In The Pond", [] (Builder& b)
          {
              effect (b, "hold a key: bubbles rise while it is held; higher keys make smaller bubbles");
              b.osc (1, "Sine Warp", 0.6f);
              b.position (1, 0.0f);
              b.pitch (1, 12.0);
              looped (b, { "osc1" }, 0.002f, 0.17f);
              // The pitch envelope repeats the attack and decay of the looped amplitude, so that
              // each bubble gets its own chirp from the start. If one is changed the other has to
              // follow, or the chirps slide away from the pops.
              b.modEnvelope (1, 0.002f, 0.17f, 0.0f, 0.05f, "Loop");
              // Full depth on an oscillator's pitch is 101 semitones, so -14 becomes about -0.139.
              // The envelope starts each bubble 14 semitones low and lets it rise to the set pitch
              // as it decays.
              b.route ("modenv1", "osc1-pitch", semitones (-14.0f));
              // The random value is renewed 5.8 times a second to match the loop, whose cycle of
              // 0.172 s gives 5.81 bubbles a second. Each bubble so gets its own pitch; the small
              // difference lets the two slip by one step in about 70 s.
              b.lfo (2, 5.8, "S&H");
              b.route ("lfo2", "osc1-pitch", semitones (6.0f));
              b.noise (1, "Brown", 0.12f);
              // Sends the murmur to the second filter, where the low-pass at 400 keeps it dull.
              // The bubbles are not routed there, so they stay clear.
              b.feeds ("noise", { 2 });
              b.filter (2, "LP", 400.0f, 0.1f);
              const auto pond = b.reverb (0.3f, 0.2f, 0.6f);
              b.is ("bubbles in a pond: sine blips each rising an octave as it pops, at random sizes, over the low murmur of the "
                    "water");
              b.moves ("each bubble chirps up as it bursts, six or so a second");
              b.wheel ({ { "noise-level", 0.2f } }, "stirs the water");
              b.macro ("Size", "blows bigger, lower bubbles", { { "osc1-pitch", semitones (-7.0f) } });
              b.macro ("Pond", "puts the pond in a cave", { { pond + "reverb-mix", 0.4f } });
              b.tag ({ "Soft" });
          } },
        { "Canyon Chirp", [] (Builder& b)
          {
              effect (b, "play single notes: each chirp echoes back from the canyon walls");
              b.amp (0.001f, 0.16f, 0.0f, 0.1f);
              b.osc (1, "FM Ratio Climb", 0.6f);
              b.position (1, 0.2f);
              b.pitch (1, 19.0);
              // The pitch envelope has no attack and a decay of 0.09 s, shorter than the 0.16 s of
              // the amplitude, so the sweep is over while the chirp can still be heard.
              b.modEnvelope (1, 0.0f, 0.09f, 0.0f, 0.05f);
              // A negative depth turns a falling envelope into a rising call: it starts 24
              // semitones, two octaves, under the pitch and reaches it as the envelope runs out.
              // The Sweep macro lengthens that decay, which slows the rise without changing its
              // width.
              b.route ("modenv1", "osc1-pitch", semitones (-24.0f));
              b.filter (1, "Canyon", 3000.0f, 0.2f);
              const auto echo = b.delay (0.38f, 0.55f, 0.4f, true, "Tape");
              const auto walls = b.reverb (0.9f, 0.25f, 0.3f);
              b.is ("a chirp in a canyon: one bright FM call sweeping up two octaves in a tenth of a second, thrown back by wall "
                    "after wall");
              b.moves ("the chirp sweeps up, then its echoes bounce from side to side, each a little duller");
              b.velocityToFilter (1.0f, "velocity calls brighter");
              b.macro ("Walls", "brings the walls closer", { { echo + "delay-feedback", 0.25f }, { echo + "delay-mix", 0.2f } });
              b.macro ("Sweep", "sweeps the chirp slower", { { "modenv1-decay", 0.15f } });
              b.tag ({ "Bright", "Wide" });
          } },
        { "Creaking Hull", [] (Builder& b)
          {
              effect (b, "hold a key: the hull creaks and groans while it is held; lower keys groan deeper");
              b.amp (0.25f, 0.5f, 0.9f, 0.8f);
              b.osc (1, "Double Pulse", 0.6f);
              b.pitch (1, -24.0);
              b.filter (1, "Canyon", 700.0f, 0.55f);
              b.lfo (1, 0.9, "Wander");
              b.route ("lfo1", "osc1-pitch", semitones (5.0f));
              // The same wandering LFO moves the pitch and the level, so a groan gets stronger or
              // weaker as it bends. Two separate ones would sound like two unrelated movements.
              b.route ("lfo1", "osc1-level", 0.3f);
              // A faster, independent movement for the filter. With the high resonance it makes
              // the timbre stutter on top of the slower groan.
              b.lfo (2, 2.6, "Chaos");
              b.route ("lfo2", "filter1-cutoff", 0.15f);
              b.noise (1, "Cave Rumble", 0.3f);
              b.feeds ("noise", { 0 });
              const auto hold = b.convolution (1.2f, 0.25f, 0.7f);
              b.is ("a creaking hull: timbers grinding against each other in a low, stuttering creak, the sea rumbling against the "
                    "planks outside");
              b.moves ("the creak wanders in pitch and strength like a ship working in a swell");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "rolls the ship harder");
              b.macro ("Strain", "strains the timbers tighter", { { "osc1-pitch", semitones (7.0f) }, { "filter1-res", 0.2f } });
              b.macro ("Hold", "moves the listener down into the hold", { { hold + "convolution-mix", 0.4f } });
              b.tag ({ "Dark", "Acoustic" });
          } },
        { "Deep Sonar Ping", [] (Builder& b)
          {
              effect (b, "play single notes: each sends out one ping and waits for its echoes");
              b.amp (0.004f, 0.9f, 0.0f, 0.9f);
              b.osc (1, "Sine Warp", 0.65f);
              b.position (1, 0.0f);
              b.pitch (1, 10.0);
              b.modEnvelope (1, 0.0f, 0.8f, 0.0f, 0.5f);
              // The ping starts half a semitone sharp, a depth of about 0.005, and settles on its
              // pitch over 0.8 s. It is meant to be felt as a slight sag; a few semitones would
              // turn the ping into a swoop.
              b.route ("modenv1", "osc1-pitch", semitones (0.5f));
              b.filter (1, "LP", 2500.0f, 0.0f, "12 dB");
              const auto echo = b.delay (0.45f, 0.5f, 0.35f, false, "BBD");
              const auto sea = b.reverb (0.8f, 0.3f, 0.8f, 0.04f);
              b.is ("a deep sonar ping: a pure sine sent out into the deep, settling a touch flat, its echo coming back from the sea "
                    "floor");
              b.moves ("the ping rings out and returns as softer and softer echoes");
              b.velocityToFilter (0.5f, "velocity pings harder");
              // Moves both the delay's feedback and the reverb's mix, each through the name its
              // own call returned, so that echoes that last longer also sound further away.
              b.macro ("Range", "hears the echoes from further off", { { echo + "delay-feedback", 0.3f }, { sea + "reverb-mix", 0.2f } });
              b.macro ("Hull", "colours the ping with the hull's ring", { { "osc1-position", 0.3f } });
              b.tag ({ "Dark", "Clean" });
          } },
        { "Downlifter", [] (Builder& b)
          {
              effect (b, "play a note at the end of a phrase: the sound falls away over a second and a half");
              // The level takes 1.3 s to fade, a little more than the 1.2 s of the fall below, so
              // the drop reaches its end before the sound is gone. The sustain of zero ends it
              // even if the key stays down.
              b.amp (0.001f, 1.3f, 0.0f, 0.4f);
              b.osc (1, "Super Saw", 0.4f);
              b.noise (1, "White", 0.45f);
              b.filter (1, "LP", 600.0f, 0.3f, "12 dB");
              // The envelope begins at the top and falls to zero, so the filter and pitch set for
              // the sound are where it ends and not where it starts. The note played is the lowest
              // one reached, an octave under the start.
              b.modEnvelope (1, 0.0f, 1.2f, 0.0f, 0.4f);
              b.route ("modenv1", "filter1-cutoff", 0.5f);
              b.route ("modenv1", "pitch", 1.0f);
              const auto tail = b.reverb (0.7f, 0.3f, 0.5f);
              b.is ("a downlifter: white noise and a super saw dropping together, an octave down in pitch and many in the filter, "
                    "into a wide tail");
              b.moves ("the filter closes and the pitch sinks over the first second");
              b.wheel ({ { "filter1-res", 0.3f } }, "whistles the filter");
              b.macro ("Drop", "starts higher and drops further", { { "filter1-cutoff", 0.2f } });
              b.macro ("Tail", "lengthens the tail", { { tail + "reverb-mix", 0.35f } });
              b.tag ({ "Noisy" });
          } },
        { "Eight Bar Riser", [] (Builder& b)
          {
              effect (b, "hold a key for eight bars at 120 BPM: the riser climbs all the way and holds at the top");
              b.amp (1.5f, 1.0f, 1.0f, 0.5f);
              b.osc (1, "Saw Stack", 0.2f);
              b.osc (2, "Super Saw", 0.15f);
              b.pitch (2, 7.0);
              b.noise (1, "White", 0.6f);
              b.filter (1, "LP", 350.0f, 0.3f, "12 dB");
              // Eight bars of four beats at 120 BPM are 32 beats of 0.5 s, hence 16 s of attack.
              // The time is in seconds and does not follow the tempo: at 140 BPM eight bars last
              // about 13.7 s, and the attack would have to be set to that. The sustain of 1.0
              // holds the riser at the top.
              b.modEnvelope (1, 16.0f, 1.0f, 1.0f, 0.5f);
              b.route ("modenv1", "filter1-cutoff", 1.0f);
              b.route ("modenv1", "pitch", 1.0f);
              // The first bar lifts the filter by an octave and more before the long climb.
              b.modEnvelope (2, 2.0f, 1.0f, 1.0f, 0.5f);
              // Adds to the long climb on the same cutoff. Its 2 s attack is one bar at 120 BPM;
              // after that it stays at full height under a held key and leaves the rest of the
              // rise to the first envelope.
              b.route ("modenv2", "filter1-cutoff", 0.15f);
              const auto wash = b.reverb (0.8f, 0.3f, 0.4f);
              b.is ("an eight-bar riser: noise and stacked saws with a fifth, opening from a low rumble over sixteen seconds while "
                    "the pitch climbs an octave");
              b.moves ("the filter lifts through the first bar, then filter and pitch rise steadily the whole time the key is held");
              b.wheel ({ { "filter1-res", 0.3f } }, "screams the filter");
              b.macro ("Lift", "starts the climb higher", { { "filter1-cutoff", 0.25f } });
              b.macro ("Wash", "washes it in reverb", { { wash + "reverb-mix", 0.35f } });
              b.tag ({ "Noisy", "Evolving" });
          } },
        { "Endless Stair", [] (Builder& b)
          {
              effect (b, "hold a key: the stair climbs for as long as it is held");
              b.amp (0.05f, 0.5f, 1.0f, 0.6f);
              b.osc (1, "Stretched Octaves", 0.5f);
              b.osc (2, "Sine Warp", 0.3f);
              b.position (2, 0.0f);
              // The sine an octave down is carried by the same pitch route as the stretched
              // octaves, so it climbs with them and the interval between them stays fixed.
              b.pitch (2, -12.0);
              b.filter (1, "Halo", 1200.0f, 0.1f);
              b.lfo (1, 0.5, "Stairs Up");
              b.lfoTrigger (1, "Note");
              // A depth of 0.5 both ways makes one cycle span an octave, the interval at which the
              // stacked wave nearly matches itself, and that hides the restart. A cycle lasts 2 s
              // at 0.5 a second, so eight steps take 0.25 s each. Other depths would expose the
              // drop back.
              b.route ("lfo1", "pitch", 0.5f);
              const auto hall = b.reverb (0.6f, 0.25f, 0.5f);
              b.is ("an endless stair: a wave of stretched octaves climbing in even steps inside a fixed glow, so that every step "
                    "goes up and the top is never reached");
              b.moves ("the steps climb an octave in eight, and the climb starts over unnoticed");
              b.wheel ({ { "lfo1-rate", 0.08f } }, "climbs faster");
              b.macro ("Climb", "climbs faster", { { "lfo1-rate", 0.12f } });
              b.macro ("Stairwell", "lets the stairwell ring", { { hall + "reverb-mix", 0.4f } });
              b.tag ({ "Evolving" });
          } },
        { "First Contact Signal", [] (Builder& b)
          {
              effect (b, "hold a key: the signal calls in steps while it is held; other keys move it");
              b.amp (0.005f, 0.3f, 1.0f, 0.4f);
              b.osc (1, "Sine Warp", 0.55f);
              b.position (1, 0.1f);
              b.pitch (1, 12.0);
              b.osc (2, "FM Formant", 0.35f);
              b.pitch (2, 19.0);
              b.ring (0.4f);
              b.lfoSynced (1, "1 bar", "Stairs Up/Dn");
              // The stair moves both oscillators together, so the fifth between them, 12 against
              // 19 semitones, is kept through the whole call. A depth of 0.6 of an octave is 7.2
              // semitones.
              b.route ("lfo1", "pitch", 0.6f);
              b.lfoSynced (2, "1/8", "Pulse 1/4");
              b.set ("lfo2-amount", 0.7f);
              // The beeps come from the level and the melody from the pitch, each with its own
              // synced LFO: eight beeps fit into one pass of the stair in a 4/4 bar. The gating
              // depth is 0.7 times 0.6, or 0.42, so the tone dips between beeps.
              b.route ("lfo2", "level", 0.6f);
              const auto space = b.syncedDelay ("1/8D", 0.45f, 0.3f, true);
              b.is ("a first-contact signal: a sine ringing against a formant voice, calling up and down a stair of tones and "
                    "beeping on every eighth");
              b.moves ("the call climbs and falls once a bar, beeping in time, its echoes drifting through space");
              b.wheel ({ { "ring-level", 0.3f } }, "rings stranger");
              b.macro ("Alien", "rings the voice stranger", { { "ring-level", 0.35f }, { "osc2-level", 0.2f } });
              b.macro ("Space", "echoes the call across space", { { space + "delay-mix", 0.35f } });
              b.tag ({ "Digital" });
          } },
        { "Impact Crater", [] (Builder& b)
          {
              effect (b, "play single notes: every key hits the same crater");
              b.amp (0.001f, 1.1f, 0.0f, 0.8f);
              b.osc (1, "Sine Warp", 0.7f);
              b.position (1, 0.0f);
              // The pitch is given in hertz and ignores the key, which is why each key makes the
              // same crater. Use pitch in its place if the boom should be playable.
              b.fixedPitch (1, 42.0);
              b.modEnvelope (1, 0.0f, 0.25f, 0.0f, 0.2f);
              // Twenty-four semitones are two octaves, a factor of four: the boom starts at 168 Hz
              // and drops to the fixed 42 Hz within 0.25 s. The quick drop is heard as the thud,
              // and the rest of the 1.1 s decay as the low boom.
              b.route ("modenv1", "osc1-pitch", semitones (24.0f));
              b.noise (1, "Sub Boom", 0.45f);
              b.noise (2, "Cymbal Wash", 0.2f);
              // The cymbal debris fades in 0.5 s, less than half the time of the boom, so it
              // scatters at the strike and leaves the low end to ring.
              b.ampOf ("noise2", 0.001f, 0.5f, 0.0f, 0.4f);
              b.filter (1, "LP", 3000.0f, 0.05f);
              b.saturate (0.35f, "Tape");
              const auto crater = b.reverb (0.85f, 0.2f, 0.7f);
              b.is ("an impact crater: a boom falling from a thud to the bottom of hearing, debris of noise scattering, the ground "
                    "ringing after it");
              b.moves ("the thud drops two octaves in a quarter of a second and the debris settles");
              b.velocityToFilter (1.0f, "velocity hits harder");
              b.macro ("Debris", "scatters more debris", { { "noise2-level", 0.35f } });
              b.macro ("Crater", "lets the crater ring", { { crater + "reverb-mix", 0.35f } });
              b.tag ({ "Aggressive", "Dark" });
          } },
        { "Little Droid Chatter", [] (Builder& b)
          {
              effect (b, "hold a key: the droid chatters while it is held; higher keys make it squeakier");
              b.osc (1, "Square Width", 0.5f);
              b.position (1, 0.3f);
              b.pitch (1, 19.0);
              b.osc (2, "Sine Warp", 0.35f);
              b.pitch (2, 31.0);
              // Both oscillators get the same loop, so they beep as one voice. A cycle of 0.002
              // plus 0.11 s is 0.112 s, or about 8.9 beeps a second.
              looped (b, { "osc1", "osc2" }, 0.002f, 0.11f, 0.03f);
              b.lfo (1, 8.5, "S&H");
              // The random steps, 8.5 a second, come at nearly the rate of the beeps and reach
              // both oscillators, so the interval between square and sine stays the same from beep
              // to beep.
              b.route ("lfo1", "pitch", 0.7f);
              b.lfo (2, 26.0, "Sine");
              b.set ("lfo2-amount", 0.4f);
              // At 26 cycles a second the warble fits nearly three times into a beep. Its depth is
              // 0.4 times 2, or 0.8 of a semitone, and the Warble macro raises the amount to 0.9,
              // for about 1.8.
              b.route ("lfo2", "osc2-pitch", semitones (2.0f));
              b.filter (1, "Feather", 5000.0f, 0.1f);
              b.is ("a little droid chattering: beeps of a narrow square and a warbling sine jumping about at random, eight or nine "
                    "a second");
              b.moves ("every beep lands on a new pitch; the sine warbles inside it");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "excites the droid");
              b.macro ("Excited", "chatters faster", { { "lfo1-rate", 0.1f }, { "osc1-amp-decay", -0.1f } });
              b.macro ("Warble", "warbles the whistle", { { "lfo2-amount", 0.5f }, { "osc2-level", 0.2f } });
              b.tag ({ "Digital", "Bright" });
          } },
        { "Loose Jack", [] (Builder& b)
          {
              effect (b, "hold a key: the loose lead crackles and hums while it is held");
              b.amp (0.001f, 0.3f, 1.0f, 0.1f);
              b.osc (1, "Saw Rolloff", 0.35f);
              // Fifty hertz, whatever key is played, as the hint further down says: mains hum does
              // not follow the keyboard.
              b.fixedPitch (1, 50.0);
              b.filter (1, "LP", 1200.0f, 0.1f, "12 dB");
              b.lfo (1, 3.0, "Scatter");
              b.route ("lfo1", "osc1-level", 0.35f);
              b.noise (1, "Crackle Coarse", 0.5f);
              b.feeds ("noise", { 0 });
              b.lfo (2, 5.0, "Chaos");
              // The crackle has its own LFO, with another shape and rate than the one on the hum.
              // They come and go independently, which is what makes the contact sound loose; a
              // shared LFO would switch them together.
              b.route ("lfo2", "noise-level", 0.4f);
              b.saturate (0.5f, "Hard", 0.6f);
              b.is ("a loose jack: a guitar lead half out of its socket, the mains hum cutting in and out and the contact crackling "
                    "as it moves");
              b.moves ("the hum and the crackle come and go as the plug wobbles");
              b.plays ("hold a key: the lead crackles and hums while it is held; every key gives the same fifty-cycle hum");
              b.wheel ({ { "lfo2-rate", 0.1f } }, "wiggles the plug");
              b.macro ("Wiggle", "wiggles the plug harder", { { "noise-level", 0.3f } });
              b.macro ("Hum", "brings the hum up", { { "osc1-level", 0.3f } });
              b.tag ({ "Dirty", "Noisy" });
          } },
        { "Morse Signal", [] (Builder& b)
          {
              effect (b, "hold a key: the signal keys out its message while it is held; other keys change the tone");
              // The release is only 0.01 s because the gap between two dots is a single step; a
              // long one would smear the dots together. In the pattern below an x is a dot, X-- a
              // dash of three steps, one step parts the signals of a letter, three part the
              // letters and seven end the word, as in Morse code. That makes 34 steps before it
              // repeats.
              b.amp (0.003f, 0.3f, 0.9f, 0.01f);
              b.osc (1, "Sine Warp", 0.55f);
              b.position (1, 0.05f);
              b.filter (1, "BP", 700.0f, 0.25f);
              b.noise (1, "Static AM", 0.08f);
              b.ampOf ("noise", 0.05f, 0.3f, 1.0f, 0.1f);
              b.feeds ("noise", { 0 });
              // S O S at 24 words a minute: dots of a thirty-second note.
              b.steps ("x.x.x...X--.X--.X--...x.x.x.......", { 65 }, 0.5f, 0.95f);
              b.is ("a Morse signal: a keyed sine tone calling S O S through a radio band, a little static under it");
              b.moves ("three dots, three dashes, three dots, and again");
              b.wheel ({ { "noise-level", 0.2f } }, "adds static");
              b.macro ("Static", "buries the signal in static", { { "noise-level", 0.3f } });
              b.macro ("Band", "tunes the radio band brighter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Rhythmic", "Clean" });
          } },
        { "Signal Burst", [] (Builder& b)
          {
              effect (b, "play single notes: each sends one burst of data");
              // The sustain of zero ends the burst after 0.45 s however long the key is held. In
              // that time the fast LFO makes 18 cycles and the slow one about six hops.
              b.amp (0.001f, 0.45f, 0.0f, 0.1f);
              b.osc (1, "Bit Crush", 0.55f);
              b.pitch (1, 12.0);
              b.lfo (1, 40.0, "Square");
              b.route ("lfo1", "osc1-pitch", semitones (7.0f));
              b.lfo (2, 14.0, "S&H");
              // Both LFOs add on the same pitch: the square keys the tone between two values while
              // this random one moves the pair of them to a new place 14 times a second.
              b.route ("lfo2", "osc1-pitch", semitones (12.0f));
              b.filter (1, "HP", 400.0f, 0.1f);
              const auto crush = b.crush (6.0f, 0.5f, 0.4f);
              b.is ("a signal burst: half a second of data, a crushed tone keyed between two pitches at forty a second while the "
                    "carrier hops");
              b.moves ("the tones flicker too fast to follow and the burst is over");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "sends faster");
              b.macro ("Data", "sends at a higher rate", { { "lfo2-rate", 0.12f } });
              b.macro ("Noise", "crushes the burst harder", { { crush + "crush-mix", 0.4f } });
              b.tag ({ "Digital", "Short" });
          } },
        { "Snare Build", [] (Builder& b)
          {
              effect (b, "hold a key: the roll speeds up and grows while it is held");
              b.noise (1, "Snare Wire", 0.55f);
              b.noise (2, "Snare Fizz", 0.3f);
              b.feeds ("noise2", { 1 });
              b.osc (1, "Triangle Bright", 0.35f);
              b.fixedPitch (1, 190.0);
              // The wires, the fizz and the drum tone share one loop of 0.141 s, so the three are
              // struck together as a single snare, about seven times a second at the start.
              looped (b, { "noise", "noise2", "osc1" }, 0.001f, 0.14f, 0.1f);
              b.modEnvelope (1, 1.2f, 0.5f, 1.0f, 0.3f);
              // The pitch of the roll is left alone and its speed is raised by shortening the
              // decay, since in a loop the decay is most of the cycle. The three sources get the
              // same -0.12; a different figure for one would let its strokes run away from the
              // others.
              b.route ("modenv1", "noise-amp-decay", -0.12f);
              b.route ("modenv1", "noise2-amp-decay", -0.12f);
              b.route ("modenv1", "osc1-amp-decay", -0.12f);
              // The envelope that speeds up the roll also opens the filter, so the snare brightens
              // in step with it over 1.2 s. The sustain of 1.0 keeps it fast and bright until
              // release.
              b.route ("modenv1", "filter1-cutoff", 0.4f);
              b.filter (1, "LP", 1500.0f, 0.1f, "12 dB");
              // A limiter shaves the noise peaks (and makes them up again).
              const auto limiter = b.squash (-14.0f, 1.0f, 0.03f);
              // Has to come after the squash call, which returns the start of this parameter's
              // name.
              b.set (limiter + "squash-output", 0.75f);
              b.is ("a snare build: a snare roll from eighths to a blur, wires and fizz brightening as it speeds up");
              b.moves ("the strokes come faster and the snare opens up over the first second");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "brightens the snare");
              b.macro ("Build", "starts the roll faster", { { "noise-amp-decay", -0.1f }, { "noise2-amp-decay", -0.1f } });
              b.macro ("Wires", "tightens the wires", { { "noise2-level", 0.35f } });
              b.tag ({ "Rhythmic", "Noisy" });
          } },
        { "Songbird Machine", [] (Builder& b)
          {
              effect (b, "hold a key: the bird sings while it is held; higher keys make a smaller bird");
              b.osc (1, "Sine Warp", 0.55f);
              b.position (1, 0.15f);
              b.pitch (1, 31.0);
              looped (b, { "osc1" }, 0.02f, 0.22f, 0.05f);
              // Uses the same 0.02 and 0.22 s as the looped amplitude so that each call has its
              // own swoop. The cycle is 0.24 s, a little over four calls a second.
              b.modEnvelope (1, 0.02f, 0.22f, 0.0f, 0.05f, "Loop");
              // The pitch jumps up five semitones in the 0.02 s attack and slides back over the
              // longer decay, so a call is heard as a swoop down.
              b.route ("modenv1", "osc1-pitch", semitones (5.0f));
              b.lfo (1, 17.0, "Tri");
              b.set ("lfo1-amount", 0.5f);
              // The trill adds to the swoop: 17 cycles a second are about four wobbles in each
              // call, and the depth is 0.5 times 3, or 1.5 semitones. The macro and the wheel both
              // widen it through the amount.
              b.route ("lfo1", "osc1-pitch", semitones (3.0f));
              b.noise (1, "Geiger", 0.15f);
              b.feeds ("noise", { 0 });
              const auto garden = b.reverb (0.4f, 0.2f, 0.4f);
              b.is ("a songbird machine: a clockwork bird trilling high sine calls that swoop down, its gears ticking inside");
              b.moves ("each call swoops and trills, four a second, over the ticking of the clockwork");
              b.wheel ({ { "lfo1-amount", 0.4f } }, "trills wider");
              b.macro ("Trill", "trills wider", { { "lfo1-amount", 0.45f } });
              // Takes a little reverb away while the gears get louder, so the ticking comes closer
              // and stays dry.
              b.macro ("Clockwork", "ticks the gears louder", { { "noise-level", 0.3f }, { garden + "reverb-mix", -0.1f } });
              b.tag ({ "Bright" });
          } },
        { "Stutter Edit", [] (Builder& b)
          {
              effect (b, "hold a key for a bar: the edit stutters faster and steps down in time with the tempo");
              b.amp (0.001f, 0.3f, 1.0f, 0.05f);
              b.osc (1, "Super Saw", 0.5f);
              b.osc (2, "Square Width", 0.3f);
              b.pitch (2, -12.0);
              b.filter (1, "LP", 4000.0f, 0.15f, "24 dB");
              b.lfoSynced (1, "1/2", "Ratchet");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "level", -0.9f);
              // Both LFOs are locked to the tempo. One pass of this stair takes a bar, and in 4/4
              // the half-note ratchet runs twice in that time, so the cuts and the pitch steps
              // keep the same relation in each bar.
              b.lfoSynced (2, "1 bar", "Stairs Dn");
              b.route ("lfo2", "pitch", 0.25f);
              b.is ("a stutter edit: a super saw and a square cut into repeats that ratchet faster every beat, stepping down in pitch "
                    "across the bar");
              b.moves ("the stutters double up each beat while the pitch steps down");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              b.macro ("Stutter", "cuts the gaps deeper", { { "lfo1-amount", 0.45f } });
              b.macro ("Drop", "steps further down", { { "lfo2-amount", -0.5f }, { "filter1-cutoff", -0.2f } });
              b.tag ({ "Rhythmic", "Digital" });
          } },
        { "Tape Machine Halt", [] (Builder& b)
          {
              effect (b, "play a note: the tape runs down to a stop whether it is held or not");
              // The sustain is zero, so a held key still falls silent after the 1.2 s decay. The
              // tape has slowed down fully after 1.0 s, so the end of the slowdown is just heard
              // before the sound is gone.
              b.amp (0.002f, 1.2f, 0.0f, 0.2f);
              b.osc (1, "Saw Rolloff", 0.5f);
              b.osc (2, "Square Width", 0.3f);
              b.pitch (2, 7.0);
              b.filter (1, "Velvet", 4000.0f, 0.1f);
              b.modEnvelope (1, 1.0f, 0.2f, 1.0f, 0.2f);
              // Thirty semitones are two and a half octaves, more than a route to "pitch" gives at
              // 1.0, so each oscillator's own pitch is used. Both get the same figure; otherwise
              // the fifth between them would bend as the tape slows. The envelope rises for a
              // second and stays up, which keeps the pitch at the bottom.
              b.route ("modenv1", "osc1-pitch", semitones (-30.0f));
              b.route ("modenv1", "osc2-pitch", semitones (-30.0f));
              b.route ("modenv1", "filter1-cutoff", -0.35f);
              b.saturate (0.4f, "Tape");
              b.is ("a tape machine halting: a saw and a square a fifth up slowing to a stop as the reels run down, sagging ever faster "
                    "and darkening on the way");
              b.moves ("the pitch sags slowly, then plunges, and the sound dies as the tape stops");
              b.velocityToFilter (1.0f);
              // Names the first effect slot directly, where other macros use the name that the
              // effect call returned. It fits while the saturation is the first effect of this
              // sound.
              b.macro ("Reels", "lets the tape saturate", { { "fx-slot1-drive", 0.6f } });
              b.macro ("Brake", "brakes the reels harder", { { "modenv1-attack", -0.12f } });
              b.tag ({ "Vintage", "Dirty" });
          } },
        { "Turnaround Lift", [] (Builder& b)
          {
              effect (b, "play a note a bar before the change: it lifts into the next section");
              b.amp (0.9f, 0.2f, 1.0f, 0.15f);
              b.osc (1, "Saw Opening", 0.45f);
              b.noise (1, "Violet", 0.3f);
              b.filter (1, "HP", 300.0f, 0.2f);
              // One envelope drives pitch, wave position and filter, so they start and arrive
              // together after 1.0 s and then hold. The level is full slightly sooner, at 0.9 s,
              // so the top of the lift is heard at full strength.
              b.modEnvelope (1, 1.0f, 0.2f, 1.0f, 0.2f);
              b.route ("modenv1", "pitch", 1.0f);
              b.route ("modenv1", "osc1-position", 0.6f);
              // The filter is a high-pass, so raising its cutoff takes the low end away. The sound
              // gets thinner as it climbs, and does not just get brighter.
              b.route ("modenv1", "filter1-cutoff", 0.25f);
              const auto echo = b.syncedDelay ("1/8", 0.3f, 0.2f, true);
              b.is ("a turnaround lift: an opening saw and bright noise pulled up an octave over one bar, thinning out as they rise");
              b.moves ("pitch, wave and filter climb together through the bar");
              b.wheel ({ { "filter1-res", 0.3f } }, "screams the top");
              b.macro ("Lift", "lifts higher", { { "osc1-position", 0.3f }, { "filter1-cutoff", 0.15f } });
              b.macro ("Echo", "throws echoes into the change", { { echo + "delay-mix", 0.35f } });
              b.tag ({ "Bright", "Rhythmic" });
          } },
        { "Volley Of Lasers", [] (Builder& b)
          {
              effect (b, "hold a key: the lasers fire while it is held");
              b.osc (1, "Square Width", 0.5f);
              b.position (1, 0.4f);
              b.pitch (1, 12.0);
              b.osc (2, "FM Feedback", 0.3f);
              b.pitch (2, 19.0);
              looped (b, { "osc1", "osc2" }, 0.001f, 0.14f, 0.05f);
              // Matches the looped amplitude above in attack and decay, 0.141 s a cycle, so each
              // zap begins at the top of its dive. Change them together.
              b.modEnvelope (1, 0.001f, 0.14f, 0.0f, 0.05f, "Loop");
              b.route ("modenv1", "osc1-pitch", semitones (30.0f));
              // The same 30 semitones as for the first oscillator, a depth of about 0.297, so the
              // two dive side by side and stay a fifth apart.
              b.route ("modenv1", "osc2-pitch", semitones (30.0f));
              // The random height is renewed 6.9 times a second, close to the 7.1 shots a second
              // of the loop, so nearly each shot starts somewhere else.
              b.lfo (1, 6.9, "S&H");
              b.route ("lfo1", "pitch", 0.4f);
              b.filter (1, "Grit", 6000.0f, 0.1f);
              const auto echo = b.syncedDelay ("1/16", 0.35f, 0.25f, true);
              b.is ("a volley of lasers: square and FM zaps each diving two and a half octaves in a seventh of a second, fired at "
                    "random heights");
              b.moves ("shot after shot dives down, echoes ricocheting left and right");
              b.wheel ({ { "osc2-level", 0.3f } }, "adds FM grit");
              b.macro ("Charge", "fires hotter, grittier shots", { { "osc2-level", 0.3f }, { "filter1-res", 0.2f } });
              b.macro ("Ricochet", "ricochets the echoes", { { echo + "delay-mix", 0.35f } });
              b.tag ({ "Aggressive", "Digital" });
          } },
        { "Whoosh Past The Ear", [] (Builder& b)
          {
              effect (b, "play a note: the whoosh passes by, left to right");
              b.amp (0.45f, 0.7f, 0.0f, 0.3f);
              b.noise (1, "Pink", 0.6f);
              b.noise (2, "Wind Low", 0.3f);
              // Sends the wind through the band-pass as well, so both noises sweep together as one
              // gust.
              b.feeds ("noise2", { 1 });
              b.filter (1, "BP", 500.0f, 0.25f);
              // The times are copied from the amplitude envelope: the band rises while the level
              // swells for 0.45 s and sinks while it fades for 0.7 s. That match gives the
              // impression of something passing; with other times the brightest and the loudest
              // moment would part.
              b.modEnvelope (1, 0.45f, 0.7f, 0.0f, 0.3f);
              b.route ("modenv1", "filter1-cutoff", 0.35f);
              b.lfo (1, 0.6, "Tri");
              // The pan runs once for each note and does not start over. A cycle at 0.6 a second
              // lasts about 1.7 s, longer than the 1.15 s of rise and fall, so the gust is over
              // before the movement could repeat.
              b.lfoTrigger (1, "One Shot");
              b.route ("lfo1", "stereo-pan", 0.6f);
              // A limiter shaves the noise peaks (and makes them up again).
              const auto limiter = b.squash (-14.0f, 1.0f, 0.05f);
              b.set (limiter + "squash-output", 0.85f);
              b.is ("a whoosh past the ear: a gust of noise sweeping up in pitch as it comes, then down as it goes, crossing from "
                    "the left to the right");
              b.moves ("the band rises and falls with the swell while the sound crosses the stereo field");
              b.velocityToFilter (1.0f, "velocity throws it past faster and brighter");
              b.macro ("Speed", "rushes past brighter", { { "filter1-cutoff", 0.2f }, { "filter1-res", 0.15f } });
              b.macro ("Wind", "brings the wind in", { { "noise2-level", 0.35f } });
              b.tag ({ "Noisy", "Wide" });
          } },
    };
    // The list is static, so the reference outlives the call.
    return recipes;
}
} // namespace brevalon::sounddesign
