// The arpeggios: the arpeggiator plays what the keys hold, in time with the
// tempo (the renders hold C3 for two seconds at 120 BPM). One key gives an
// arpeggio over octaves, passes moved by a shift, chords built on each step;
// each sound has its own mode, rate and voice.

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // Each recipe below starts with this call. With one key held, the octave count is also the
    // number of different pitches in the pattern: an "Up" run over 4 octaves begins again after
    // four steps. Octaves and rate together therefore fix how long a pass lasts and how often a
    // shift moves it.
    void arp (Builder& b, const juce::String& mode, const juce::String& rate, int octaves, float gate)
    {
        b.arpeggiate (mode, rate, octaves, gate);
        // The general playing hint. Recipes whose key does something more particular, such as
        // strumming its own chord, call plays() again further down, so this call has to stay ahead
        // of them.
        b.plays ("hold a note or a chord: the arpeggiator plays it in time with the tempo");
        // One loudness figure serves the whole category. No recipe here sets its own, so a change
        // moves every arpeggio together.
        b.loudness (-18.0f);
        // The tag common to all the arpeggios; the recipes' own tag() calls list just what sets
        // each sound apart.
        b.tag ({ "Rhythmic" });
    }

    // A short note for each step of the arpeggio.
    void plucked (Builder& b, float decay, float release = 0.15f) { b.amp (0.001f, decay, 0.0f, release); }
} // namespace

// Hands out a reference to one table that is built on the first call and lives until the program
// ends, so pointers to its entries stay valid. The names count for more than display: the checks
// declared in Cues.h look for cue words in a sound's name, so renaming a sound can change what its
// render must show.
const std::vector<Recipe>& arpRecipes()
{
    // Recipe holds a plain function pointer, which a lambda converts to only if it captures
    // nothing. Anything a recipe needs must come from the Builder or from the helpers above.
    static const std::vector<Recipe> recipes {
        { "Anxious Triplets", [] (Builder& b)
          {
              // An eighth-note triplet is a third of a beat, so at 120 BPM a step lasts about 167
              // ms.
              arp (b, "Up/Down x", "1/8T", 3, 0.45f);
              // plucked() sets the sustain to 0, so a note dies away by its decay even if the gate
              // holds it longer; if the gate closes first, the release takes over from there.
              plucked (b, 0.22f);
              // The shift is in semitones and the second number is how many passes go by before it
              // starts over: here the passes sit at 0, -1, 0, -1.
              b.arpShift (-1, 2);
              b.osc (1, "Phase Square", 0.65f);
              b.osc (2, "Saw Rolloff", 0.25f);
              // 13 semitones is an octave plus one, a frequency ratio of about 2.12. That near
              // miss of a clean octave makes the rub, so rounding it to 12 would take the anxiety
              // out.
              b.pitch (2, 13.0);
              b.filter (1, "Hollow", 1400.0f, 0.3f);
              // At 7 Hz a cycle lasts about 143 ms, a little less than the 167 ms step, so the
              // flutter gets through a whole swing in the time of one triplet. A much slower rate
              // would sound like drift between notes instead.
              b.lfo (1, 7.0, "Sine");
              b.route ("lfo1", "pitch", 0.008f);
              b.is ("anxious triplets: a hollow phase square with a saw a minor ninth above it, climbing and falling three octaves in "
                    "eighth-note triplets; every second pass sinks a semitone");
              b.moves ("a fast flutter trembles in the pitch of every note");
              b.velocityToFilter (1.0f, "velocity opens the hollow filter");
              // Each pair names a parameter and how far the macro moves it. The number in an id is
              // the slot used in the calls above, so "osc2-level" is the saw at the ninth; if the
              // oscillators swap slots, the macros must follow.
              b.macro ("Nerves", "sharpens the rub of the ninth", { { "osc2-level", 0.35f }, { "filter1-res", 0.25f } });
              // A negative depth makes the macro lower its parameter as it is turned up, here
              // shortening the gate.
              b.macro ("Breath", "cuts each triplet shorter", { { "arp-gate", -0.3f } });
              b.tag ({ "Dark" });
          } },
        { "Campfire Strum", [] (Builder& b)
          {
              arp (b, "Up/Down", "1/8", 2, 0.8f);
              plucked (b, 0.6f, 0.3f);
              // The chord is built on every step, so one held key is enough, and the two octaves
              // of the arpeggio move the whole chord rather than single notes.
              b.chord ("Triad", "Open");
              b.osc (1, "Stiff String", 0.6f);
              b.position (1, 0.55f);
              b.noise (1, "Brush Sweep", 0.12f);
              // The noise gets an envelope of its own, 50 ms against the string's 600 ms. It is
              // gone soon after the attack, which makes it a scrape; under the main envelope it
              // would hiss along with the chord.
              b.ampOf ("noise", 0.001f, 0.05f, 0.0f, 0.03f);
              b.filter (1, "Tallow", 2600.0f, 0.1f);
              // An effect call returns the prefix of that effect's parameter ids. It is kept so
              // that the Body macro below can reach this very effect, which means the effect must
              // be added before the macro that names it.
              const auto body = b.convolution (0.35f, 0.25f, 0.6f);
              b.is ("a campfire strum: open steel-string chords from one key, strummed in eighths, down low and then up high, a pick's "
                    "scrape on every stroke");
              b.moves ("the strums swing between the low and the high voicing like down- and up-strokes");
              b.plays ("hold one key: it strums its own open chord in time; other keys change the chord");
              b.velocityToFilter (1.2f, "velocity strums harder and brighter");
              b.macro ("Pick", "scrapes the pick louder", { { "noise-level", 0.35f } });
              b.macro ("Body", "puts the guitar's body around it", { { body + "convolution-mix", 0.4f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Chip Royale Flush", [] (Builder& b)
          {
              arp (b, "Up", "1/16", 2, 0.6f);
              // A sixteenth lasts 125 ms at 120 BPM and the decay is 120 ms, so each blip has just
              // died when the next one starts. A longer decay would cost the dry, separate chip
              // sound.
              plucked (b, 0.12f, 0.05f);
              // A pass is two sixteenths, 250 ms, so the five passes take 1.25 s. A two-second
              // hold therefore hears the full climb and the start of the next deal.
              b.arpShift (2, 5);
              b.scale ("Major");
              b.osc (1, "Square Width", 0.6f);
              b.position (1, 0.25f);
              b.osc (2, "Double Pulse", 0.3f);
              b.pitch (2, 12.0);
              const auto crush = b.crush (8.0f, 0.2f, 0.5f);
              b.is ("a chip royal flush: a quarter-width pulse and a double pulse an octave up dealing a straight up the major scale, "
                    "each pass a card higher, ten to ace");
              b.moves ("five passes climb the scale and the deal starts again");
              b.wheel ({ { "osc1-position", 0.25f } }, "narrows the pulse");
              b.macro ("Crush", "crushes the chips coarser", { { crush + "crush-mix", 0.45f } });
              b.macro ("Ace", "brings the high pulse up", { { "osc2-level", 0.35f } });
              b.tag ({ "Digital", "Bright" });
          } },
        { "Cloister Walk", [] (Builder& b)
          {
              arp (b, "Up", "1/4", 2, 0.9f);
              // Set directly instead of through plucked(), because an organ pipe has to hold: the
              // sustain of 0.7 keeps the tone up for the length of the step, and the 60 ms attack
              // lets it speak softly.
              b.amp (0.06f, 0.6f, 0.7f, 0.6f);
              // "Up/Down" makes the shift itself turn round instead of jumping back to the start.
              // A pass is two quarter notes, one second at 120 BPM, so a two-second render covers
              // two passes, and the rest of the walk is heard only on longer holds.
              b.arpShift (5, 3, "Up/Down");
              b.scale ("Minor");
              b.osc (1, "Organ Stops", 0.55f);
              b.position (1, 0.35f);
              b.osc (2, "Sine Warp", 0.3f);
              b.position (2, 0.0f);
              // 19 semitones is an octave and a fifth, a ratio of almost exactly 3. The sine
              // therefore lies on the third harmonic of the organ tone and blends with it as a
              // stop would.
              b.pitch (2, 19.0);
              b.filter (1, "Velvet Deep", 2200.0f, 0.05f);
              // The first argument separates the spaces made with this effect: 0.35 for the guitar
              // body in "Campfire Strum", 0.6 for the porch in "Uke on the Porch" and 2.4 for this
              // vault.
              const auto stone = b.convolution (2.4f, 0.4f, 0.4f);
              b.is ("a walk round the cloister: soft organ stops with a quint above them pacing quarter notes, up a fourth and back "
                    "in a minor key, under a long stone vault");
              b.moves ("the steps echo round the arches; the walk climbs two fourths and comes back");
              b.plays ("hold a note: the walk sets out from it, one step a beat");
              b.wheel ({ { "osc2-level", 0.3f } }, "draws the quint stop out");
              b.macro ("Vault", "lets the vault ring longer", { { stone + "convolution-mix", 0.4f } });
              b.macro ("Stops", "draws brighter stops", { { "osc1-position", 0.35f }, { "filter1-cutoff", 0.15f } });
              b.tag ({ "Soft", "Ambient" });
          } },
        { "Concert Harp Cascade", [] (Builder& b)
          {
              arp (b, "Down", "1/16T", 4, 0.9f);
              // A sixteenth triplet lasts about 83 ms, so some fourteen steps go by within one 1.2
              // s decay. This overlap is what turns the single notes into a glissando, and it also
              // means many notes sound at once.
              plucked (b, 1.2f, 0.8f);
              b.set ("arp-vel-target", 0.2f);
              b.set ("arp-vel-decay", 0.7f);
              b.osc (1, "Pluck Position", 0.65f);
              b.position (1, 0.3f);
              b.filter (1, "Velvet", 3500.0f, 0.1f);
              b.keyTrack (1, 0.5f);
              const auto hall = b.reverb (0.8f, 0.3f, 0.4f, 0.02f);
              b.is ("a concert harp cascade: gut strings swept from four octaves up down to the note in sixteenth triplets, each "
                    "lower string a little softer, in a concert hall");
              b.moves ("the glissando pours down and starts again at the top, the strings ringing on under it");
              b.velocityToFilter (1.0f, "velocity plucks brighter");
              b.macro ("Hall", "opens the hall", { { hall + "reverb-mix", 0.35f } });
              b.macro ("Nails", "plucks nearer the bridge", { { "osc1-position", 0.4f }, { "filter1-cutoff", 0.2f } });
              b.tag ({ "Acoustic", "Cinematic" });
          } },
        { "Disco Filter", [] (Builder& b)
          {
              arp (b, "Up", "1/16", 2, 0.55f);
              plucked (b, 0.25f, 0.08f);
              b.osc (1, "Saw Stack", 0.65f);
              b.filter (1, "LP", 700.0f, 0.45f, "24 dB");
              // One bar of four beats lasts two seconds at 120 BPM, so a render of that length
              // hears exactly one rise and fall, spread over sixteen notes. Being tied to the
              // tempo, the sweep keeps this proportion at other tempos, which a rate in hertz
              // would not.
              b.lfoSynced (1, "1 bar", "Tri");
              // Sources are named by slot, so "lfo1" is the LFO set up on the line above.
              b.route ("lfo1", "filter1-cutoff", 0.35f);
              const auto phase = b.phaser (0.35f, 0.5f, 0.2f, 0.4f);
              b.is ("a disco filter: a stack of saws bouncing between the note and its octave in sixteenths, a resonant low-pass "
                    "riding up and down once a bar");
              b.moves ("the filter sweeps open and shut over every bar, and a phaser turns slowly over the top");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the filter");
              b.macro ("Filter", "throws the sweep wider", { { "filter1-cutoff", 0.2f }, { "filter1-res", 0.2f } });
              b.macro ("Phase", "deepens the phaser", { { phase + "phaser-mix", 0.4f } });
              b.tag ({ "Analog", "Vintage" });
          } },
        { "Diverge Glass", [] (Builder& b)
          {
              arp (b, "Diverge", "1/16", 4, 0.5f);
              plucked (b, 0.6f, 0.4f);
              b.osc (1, "Metallic Glass", 0.55f);
              b.osc (2, "Crystal Chime", 0.3f);
              b.pitch (2, 12.0);
              b.filter (1, "Frost", 1800.0f, 0.2f);
              // An eighth is two steps of this arpeggio, 250 ms at 120 BPM, so each echo falls on
              // a step and joins the pattern instead of blurring it.
              const auto echo = b.syncedDelay ("1/8", 0.4f, 0.25f, true);
              b.is ("glass diverging: metallic glass and a crystal chime starting in the middle of four octaves and moving outwards, "
                    "a note below, a note above, then further apart");
              b.moves ("the pairs spread out from the middle and bounce between the speakers");
              b.velocityToFilter (1.0f);
              b.macro ("Shards", "brings the chime forward", { { "osc2-level", 0.35f } });
              b.macro ("Echo", "throws more echoes", { { echo + "delay-mix", 0.3f } });
              b.tag ({ "Glassy", "Bright", "Wide" });
          } },
        { "Dorian Walk", [] (Builder& b)
          {
              arp (b, "Up/Down", "1/8", 2, 0.7f);
              plucked (b, 0.35f, 0.1f);
              b.arpShift (2, 4, "Up/Down");
              // The scale is given without a root: it counts from C, not from the held key, as the
              // playing hint below tells the player. Holding D gives C Dorian starting on D, not D
              // Dorian.
              b.scale ("Dorian");
              b.osc (1, "Triangle Bright", 0.6f);
              b.sub (0.35f, "Sine");
              b.filter (1, "Tallow Short", 1500.0f, 0.15f);
              b.is ("a walk in Dorian: a bright triangle over a sine an octave down, up and down two octaves in eighths, each pass a "
                    "step further up the Dorian scale and back");
              b.moves ("the walk rises four steps of the mode and comes back down");
              b.plays ("hold a note: the walk starts on it and stays in the Dorian mode of C");
              b.velocityToFilter (1.0f);
              b.macro ("Stride", "walks more legato", { { "arp-gate", 0.3f } });
              b.macro ("Tone", "brightens the triangle", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Warm" });
          } },
        { "Handheld Chip Arp", [] (Builder& b)
          {
              arp (b, "Up", "1/32", 3, 0.8f);
              // At 1/32 a step is 62.5 ms, well inside the 200 ms decay, so the notes are cut
              // while still loud. With the sustain at 0.6 they keep up an even buzz instead of
              // plucking.
              b.amp (0.001f, 0.2f, 0.6f, 0.05f);
              // Three steps make a pass of about 188 ms. With two passes in the cycle the pitch
              // alternates between the base and 7 semitones up, the full cycle taking 375 ms.
              b.arpShift (7, 2);
              b.osc (1, "Bit Crush", 0.55f);
              b.osc (2, "Quantised Sine", 0.35f);
              b.pitch (2, -12.0);
              const auto crush = b.crush (4.0f, 0.55f, 0.6f);
              b.is ("a handheld console arpeggio: a bit-crushed wave over a stepped sine, racing three octaves in thirty-seconds, "
                    "every second pass a fifth higher, through a four-bit chip");
              b.moves ("the racing arpeggio buzzes like a handheld's speaker");
              b.wheel ({ { "osc2-level", 0.3f } }, "brings the stepped sine up");
              b.macro ("Bits", "crushes to fewer bits", { { crush + "crush-mix", 0.35f } });
              b.macro ("Screen", "darkens the little speaker", { { "osc1-position", -0.3f } });
              b.tag ({ "Digital" });
          } },
        { "Hopscotch", [] (Builder& b)
          {
              arp (b, "Up", "1/16", 3, 0.5f);
              // The repeats double the length of a pass: three octaves played twice each are six
              // sixteenths, 750 ms at 120 BPM.
              b.arpRepeats (2);
              plucked (b, 0.2f, 0.06f);
              b.osc (1, "Arc Bend", 0.6f);
              b.osc (2, "Sync Triangle", 0.3f);
              b.pitch (2, 7.0);
              b.filter (1, "Feather", 2500.0f, 0.2f);
              b.is ("hopscotch: a bent arc wave and a synced triangle a fifth above hopping twice on every square, up three octaves "
                    "and back to the start");
              b.moves ("each note hops twice before the next square");
              b.velocityToFilter (1.0f);
              b.macro ("Hop", "hops shorter and lighter", { { "arp-gate", -0.3f } });
              b.macro ("Chalk", "brightens the fifth", { { "osc2-level", 0.3f }, { "filter1-cutoff", 0.15f } });
              b.tag ({ "Bright" });
          } },
        { "Mallet Spiral", [] (Builder& b)
          {
              arp (b, "Up/Down", "1/16", 3, 0.6f);
              plucked (b, 0.45f, 0.25f);
              // The passes sit at 0, 3, 6 and 9 semitones. A fifth would reach 12, the octave of
              // the start, so four is the count that goes once round the octave before the spiral
              // begins again.
              b.arpShift (3, 4);
              b.osc (1, "Twin Strike", 0.6f);
              b.noise (1, "Pink", 0.25f);
              // With no attack and a 15 ms decay the pink noise is a mere tick at the strike, the
              // mallet's contact, while the bar rings on for its 450 ms.
              b.ampOf ("noise", 0.0f, 0.015f, 0.0f, 0.01f);
              b.filter (1, "Peak", 900.0f, 0.35f);
              b.amount (1, 0.6f);
              const auto room = b.reverb (0.35f, 0.18f, 0.5f);
              b.is ("a mallet spiral: wooden bars struck up and down three octaves in sixteenths, each pass a minor third higher, "
                    "spiralling upwards");
              b.moves ("the spiral turns up by thirds and starts again");
              b.velocityToFilter (1.0f, "velocity strikes the bars harder");
              b.macro ("Mallet", "strikes with harder mallets", { { "noise-level", 0.35f }, { "filter1-cutoff", 0.15f } });
              b.macro ("Room", "opens the room", { { room + "reverb-mix", 0.3f } });
              b.tag ({ "Acoustic" });
          } },
        { "Music Box Snow", [] (Builder& b)
          {
              arp (b, "Random", "1/8", 3, 0.4f);
              // Steps are 250 ms apart and the release alone is 800 ms, so a tine still rings over
              // the next few notes although the gate is short. The pentatonic scale set below has
              // no semitones, which keeps those overlaps free of harsh clashes.
              plucked (b, 1.1f, 0.8f);
              b.scale ("Penta");
              b.arpShift (7, 2, "Random");
              b.osc (1, "Music Box", 0.6f);
              b.noise (1, "Tape Hiss", 0.06f);
              // Here the noise is a background and not an attack: it fades in over 300 ms and its
              // sustain of 1.0 holds it, whereas the tines fall to silence under their own
              // envelope.
              b.ampOf ("noise", 0.3f, 0.5f, 1.0f, 0.5f);
              b.feeds ("noise", { 0 });
              b.filter (1, "Halo", 5000.0f, 0.1f);
              const auto snow = b.reverb (0.75f, 0.3f, 0.3f);
              b.is ("a music box in the snow: little tines picking pentatonic notes at random over three octaves, a soft hiss of snow "
                    "falling behind them");
              b.moves ("the comb never plays the same tune twice; the hiss stays while a key is down");
              b.wheel ({ { "noise-level", 0.2f } }, "thickens the snow");
              b.macro ("Snow", "lets the snow fall heavier", { { "noise-level", 0.3f } });
              b.macro ("Distance", "moves the box further away", { { snow + "reverb-mix", 0.4f }, { "filter1-cutoff", -0.15f } });
              b.tag ({ "Soft", "Glassy" });
          } },
        { "Neon Run", [] (Builder& b)
          {
              arp (b, "Up", "1/16T", 4, 0.7f);
              plucked (b, 0.3f, 0.1f);
              b.osc (1, "Super Saw", 0.6f);
              b.osc (2, "Sync Saw", 0.3f);
              b.position (2, 0.5f);
              b.filter (1, "Halo", 3000.0f, 0.25f);
              // The flash decays over 120 ms but a step is only about 83 ms, so the filter is
              // still closing when the next note opens it again. The run therefore pulses in
              // brightness without going fully dull between notes.
              b.filterEnvelope (1, 2.0f, 0.001f, 0.12f, 0.2f, 0.1f);
              // A dotted eighth is 375 ms at 120 BPM, which is four and a half steps of this
              // arpeggio. The echoes land halfway between the notes, so the trail stays audible
              // through a dense run.
              const auto echo = b.syncedDelay ("1/8D", 0.35f, 0.2f, true);
              b.is ("a neon run: a super saw and a synced saw running four octaves up in sixteenth triplets, each note lit by a quick "
                    "filter flash, dotted echoes trailing");
              b.moves ("the run flashes up four octaves and starts again at the bottom");
              b.wheel ({ { "osc2-position", 0.3f } }, "sharpens the sync");
              b.macro ("Neon", "flashes each note brighter", { { "filter1-env", 0.12f } });
              b.macro ("Trail", "lengthens the echo trail", { { echo + "delay-mix", 0.3f }, { echo + "delay-feedback", 0.2f } });
              b.tag ({ "Bright", "Wide" });
          } },
        { "Pinky Ladder", [] (Builder& b)
          {
              arp (b, "Pinky", "1/16", 4, 0.6f);
              plucked (b, 0.7f, 0.3f);
              b.osc (1, "Tine Piano", 0.6f);
              b.filter (1, "Velvet Fine", 2800.0f, 0.1f);
              const auto chorus = b.chorus (0.35f, 0.35f, 0.25f);
              b.is ("a pinky ladder: an electric piano climbing four octaves rung by rung while the little finger keeps coming back to "
                    "the top note");
              b.moves ("the top note rings between every rung of the ladder");
              b.velocityToFilter (1.2f, "velocity makes the tines bark");
              b.macro ("Bark", "makes the tines bark", { { "filter1-cutoff", 0.25f }, { "osc1-position", 0.25f } });
              b.macro ("Chorus", "thickens the chorus", { { chorus + "chorus-mix", 0.4f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Pizzicato in Motion", [] (Builder& b)
          {
              arp (b, "Converge", "1/8", 3, 0.3f);
              // The 100 ms decay ends long before the next eighth, 250 ms after the last, so there
              // is silence between the plucks. That gap is what makes them pizzicato, and the
              // reverb fills it.
              plucked (b, 0.1f, 0.05f);
              b.osc (1, "Pluck Position", 0.65f);
              b.position (1, 0.7f);
              b.osc (2, "Saw Rolloff", 0.2f);
              // A detune of 8 cents, not an interval: the ratio is about 1.0046, which at 200 Hz
              // gives roughly one beat a second. It suggests several players rather than one
              // string.
              b.pitch (2, 0.08);
              b.filter (1, "Bleach Fine", 3000.0f, 0.1f);
              const auto hall = b.reverb (0.3f, 0.05f, 0.6f);
              b.is ("strings plucked in motion: a pizzicato section converging on the middle of three octaves in eighths, the bottom "
                    "and top strings in turn, each note short");
              b.moves ("the plucks move inwards from the outside strings and start again");
              b.velocityToFilter (1.0f, "velocity plucks harder");
              b.macro ("Bite", "plucks nearer the bridge", { { "osc1-position", -0.4f }, { "filter1-cutoff", 0.2f } });
              b.macro ("Stage", "moves the section into the hall", { { hall + "reverb-mix", 0.35f } });
              b.tag ({ "Acoustic", "Short" });
          } },
        { "Rand Pairs", [] (Builder& b)
          {
              arp (b, "Rand x2", "1/16", 4, 0.5f);
              b.arpRepeats (2);
              plucked (b, 0.18f, 0.06f);
              b.osc (1, "FM Two Modulators", 0.6f);
              b.position (1, 0.4f);
              b.filter (1, "Grit", 2500.0f, 0.2f);
              // The delay equals one step, 125 ms at 120 BPM, so an echo coincides with the
              // following note and stays in time with the pairs.
              const auto echo = b.syncedDelay ("1/16", 0.3f, 0.2f);
              b.is ("random pairs: an FM tone picking one of four octaves at random, never the same twice running, and playing each "
                    "pick twice");
              b.moves ("the pairs jump around the octaves in no fixed order");
              b.wheel ({ { "osc1-position", 0.3f } }, "adds the second modulator");
              b.macro ("Pairs", "adds more FM to every pair", { { "osc1-position", 0.35f } });
              b.macro ("Echo", "fills the gaps with echoes", { { echo + "delay-mix", 0.35f } });
              b.tag ({ "FM", "Digital" });
          } },
        { "Shatterfall", [] (Builder& b)
          {
              arp (b, "Down", "1/32", 4, 0.6f);
              plucked (b, 0.35f, 0.3f);
              // A fall is four steps of 62.5 ms, 250 ms in all, so the eight passes take exactly
              // two seconds at 120 BPM and reach 7 semitones below the start before the cycle
              // begins again.
              b.arpShift (-1, 8);
              b.osc (1, "Crystal Chime", 0.55f);
              b.osc (2, "Metallic Glass", 0.3f);
              b.pitch (2, 24.0);
              b.filter (1, "LP", 9000.0f, 0.15f);
              // One fall over the whole arpeggio: the envelope starts with the
              // first step and runs on through the gaps between the steps.
              b.modEnvelope (1, 0.0f, 1.8f, 0.0f, 1.8f);
              // Restarting on every step would leave the envelope 62.5 ms of its 1.8 s decay, only
              // about 3 per cent, and the sound would stay bright throughout.
              b.choose ("modenv1-trigger", "Legato");
              // The envelope adds to the cutoff and falls to a sustain of 0, so the filter ends at
              // its resting setting and does not close beyond it.
              b.route ("modenv1", "filter1-cutoff", 0.45f);
              b.set ("cutoff", 0.55f);
              const auto space = b.reverb (0.6f, 0.25f, 0.4f);
              b.is ("a shatterfall: crystal and glass shards falling four octaves in thirty-seconds, each fall a semitone lower, "
                    "growing duller as they fall");
              b.moves ("the shards fall again and again while the brightness drains away over two seconds");
              b.wheel ({ { "osc2-level", 0.3f } }, "adds finer shards");
              // The cutoff depth of 0.45 matches that of the envelope's route above. Turned up
              // fully, the macro makes up for what the envelope gives away as it falls; if one
              // figure changes, the other should follow.
              b.macro ("Shatter", "keeps the shards bright and rings the glass louder", { { "filter1-cutoff", 0.45f }, { "osc2-level", 0.4f } });
              b.macro ("Space", "lets the fall ring in the room", { { space + "reverb-mix", 0.35f } });
              b.tag ({ "Glassy", "Cinematic" });
          } },
        { "Summit", [] (Builder& b)
          {
              arp (b, "Up", "1/8", 4, 0.85f);
              b.amp (0.01f, 0.4f, 0.6f, 0.3f);
              b.osc (1, "Saw Opening", 0.6f);
              b.osc (2, "Saw Rolloff", 0.3f);
              b.pitch (2, -12.0);
              // A climb is four eighths, one second at 120 BPM. The passes stand at 0, 2 and 4
              // semitones, so the third climb comes only after two seconds of holding.
              b.arpShift (2, 3);
              b.filter (1, "Furnace", 900.0f, 0.25f);
              // Key tracking raises the cutoff with the note. Without it the filter would stay at
              // its low setting over all four octaves and the top notes would come out dull
              // instead of bright.
              b.keyTrack (1, 0.8f);
              // The envelope needs 330 ms to rise and settle but a step is 250 ms, so each note
              // moves on while its tone is still in motion.
              b.filterEnvelope (1, 1.5f, 0.03f, 0.3f, 0.3f, 0.2f);
              const auto peaks = b.reverb (0.85f, 0.25f, 0.5f, 0.03f);
              b.is ("the summit: a brassy opening saw over a saw an octave down climbing four octaves in eighths, each climb a "
                    "step higher, the tone opening as the notes rise");
              b.moves ("the filter follows the notes up, so every climb grows brighter towards the top");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "opens the tone at once");
              b.macro ("Height", "starts higher and brighter", { { "filter1-cutoff", 0.2f }, { "osc1-position", 0.3f } });
              b.macro ("Peaks", "lets the mountains answer", { { peaks + "reverb-mix", 0.4f } });
              b.tag ({ "Cinematic", "Evolving" });
          } },
        { "Sunday Stepper in Town", [] (Builder& b)
          {
              arp (b, "Up/Down", "1/8", 2, 0.55f);
              plucked (b, 0.4f, 0.12f);
              // Swing delays every second eighth and leaves the beats in place. The amount is set
              // here because the Swing macro below moves the same setting from this starting
              // point.
              b.groove ("Swing", 0.55f);
              b.set ("arp-vel-target", 0.35f);
              b.set ("arp-vel-decay", 0.6f);
              b.osc (1, "Reed Piano", 0.6f);
              b.osc (2, "Clavinet", 0.25f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet Deep", 2500.0f, 0.1f);
              // The prefix belongs to a rotary effect whatever the variable is called, so the id
              // built from it in the Clav macro has to end in "rotary-mix".
              const auto tremolo = b.rotary (0.25f, 0.3f, 0.4f);
              b.is ("a Sunday stepper in town: a reed piano with a clav an octave up strolling two octaves in swung eighths, the "
                    "high notes stepping lighter");
              b.moves ("the swing puts a spring in every second step");
              b.velocityToFilter (1.0f);
              b.macro ("Swing", "swings the stroll harder", { { "groove-amount", 0.4f } });
              b.macro ("Clav", "brings the clav forward", { { "osc2-level", 0.35f }, { tremolo + "rotary-mix", 0.2f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Thumb Pedal Arp", [] (Builder& b)
          {
              arp (b, "Thumb", "1/16", 4, 0.65f);
              plucked (b, 0.5f, 0.2f);
              b.osc (1, "Harpsichord", 0.6f);
              b.osc (2, "Phase Saw", 0.2f);
              // The saw follows the same arpeggio notes as the harpsichord, an octave lower, so it
              // thickens the climbing notes as well as the pedal.
              b.pitch (2, -12.0);
              b.filter (1, "Lattice", 3000.0f, 0.15f);
              const auto room = b.reverb (0.3f, 0.15f, 0.6f);
              b.is ("a thumb-pedal arpeggio: a harpsichord over a phase saw an octave down, the thumb returning to the low note "
                    "between every note of a four-octave climb");
              b.moves ("the low pedal note sounds every other step under the climbing figure");
              b.velocityToFilter (1.0f);
              b.macro ("Pedal", "weights the low pedal", { { "osc2-level", 0.35f } });
              // The two depths work against each other on purpose of one result: the filter opens
              // while the room recedes, so the plucked attack comes forward twice over.
              b.macro ("Quill", "plucks with a harder quill", { { "filter1-cutoff", 0.25f }, { room + "reverb-mix", -0.1f } });
              b.tag ({ "Vintage" });
          } },
        { "Uke on the Porch", [] (Builder& b)
          {
              // In this mode a step sounds the chord as one strum instead of picking its notes
              // apart, and the octave range moves the strum as a whole.
              arp (b, "Chord", "1/8", 2, 0.5f);
              plucked (b, 0.45f, 0.2f);
              // The add-nine chord comes from the single held key, and its voicing is chosen by
              // name. Holding several keys would stack such chords.
              b.chord ("Add9", "2nd");
              b.osc (1, "Pluck Position", 0.6f);
              b.position (1, 0.6f);
              b.filter (1, "Weave", 2200.0f, 0.15f);
              const auto porch = b.convolution (0.6f, 0.2f, 0.5f);
              b.is ("a ukulele on the porch: nylon strings strumming a bright add-nine chord from one key, hopping up an octave every "
                    "second strum");
              b.moves ("the strums bounce between the low and high chord in eighths");
              b.plays ("hold one key: it strums its own chord in time, and other keys change the chord");
              b.velocityToFilter (1.0f, "velocity strums brighter");
              // Lengthening the gate delays the release, so the strings are damped later. The 450
              // ms decay outlasts the 250 ms step, which leaves sound for the longer gate to
              // uncover.
              b.macro ("Strum", "lets the strings ring longer", { { "arp-gate", 0.4f } });
              b.macro ("Porch", "moves it under the porch roof", { { porch + "convolution-mix", 0.4f } });
              b.tag ({ "Acoustic", "Bright" });
          } },
    };
    return recipes;
}
} // namespace brevalon::sounddesign
