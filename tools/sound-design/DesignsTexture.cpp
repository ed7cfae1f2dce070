// The texture sounds: places, weathers, machines and creatures that live on
// while a note is held (the renders hold C3 for 2.5 s). Noise is the body of
// many of them; events (drops, pops, chimes) come from looping envelopes and
// random steps.

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // The texture voice: a soft start, a long release.
    void texture (Builder& b, float attack = 0.5f, float release = 2.0f)
    {
        // The decay of 1 s and the sustain of 0.9 are the same for the recipes that leave them
        // alone, so a held note settles a little under its peak and stays there until key up. Only
        // the attack and release vary by argument. Even the slowest attack used below, 1.2 s, plus
        // the decay ends at 2.2 s, inside the 2.5 s hold.
        b.amp (attack, 1.0f, 0.9f, release);
        // No recipe below calls plays itself, so this one sentence must stay true for sources that
        // follow the key and for sounds built on noise alike.
        b.plays ("hold a note and let it live; lower and higher notes move it through its range");
        // One loudness target serves the whole set: no recipe below sets its own, so a change to
        // this number moves them together.
        b.loudness (-20.0f);
        b.tag ({ "Evolving" });
    }

    // A source struck again and again while the key is held (a strike every
    // `seconds`), each strike at a random level from a sample-and-hold LFO.
    void randomStrikes (Builder& b, const juce::String& source, float seconds, int lfo, double stepsPerSecond)
    {
        // The sustain of 0 is what makes separate strikes: after a 1 ms attack the level falls to
        // silence over `seconds`, leaving nothing to drone between one strike and the next. The
        // 0.3 s release lets the last strike fade after key up instead of cutting it. The source
        // has to be set up by the caller, since nothing here chooses its wave.
        b.ampOf (source, 0.001f, seconds, 0.0f, 0.3f);
        // Loop restarts the envelope when its decay ends, so the spacing is the attack plus the
        // decay. With 0.25 s that gives 0.251 s, just under four strikes a second. Without Loop
        // the source would sound once per key press.
        b.choose (source + "-amp-mode", "Loop");
        // This call takes over the whole LFO, shape and rate, so the caller must pass a number the
        // recipe doesn't use for anything else. The LFO and the looping envelope run on separate
        // clocks: a rate near 1 / `seconds` gives nearly every strike its own level, while a
        // slower one lets several neighbouring strikes share a level.
        b.lfo (lfo, stepsPerSecond, "S&H");
        // The source string is also the prefix of its parameter ids, so "osc2" becomes
        // "osc2-level" here and "osc2-amp-mode" above; pass the id, not a wave name. juce::String
        // (lfo) is needed to join the number as text, since adding an int to the bare literal
        // "lfo" would move a pointer instead.
        b.route ("lfo" + juce::String (lfo), source + "-level", 0.5f);
    }
} // namespace

// Hands out the recipes by const reference to a list that lives until the program ends, so a
// caller may keep the reference but can't alter the list. Fetching it builds no sound: an entry
// pairs a name with a function that fills in a Builder when it is called. Those functions all
// begin with texture, so the recipe's own calls follow the shared settings and can add to them or
// set them again.
const std::vector<Recipe>& textureRecipes()
{
    // A local static is built once, on the first call, and C++ makes a second thread wait if two
    // arrive together. It also avoids relying on the order in which globals in different source
    // files are set up. The lambdas capture nothing, so they hold no state between runs and depend
    // on the Builder they are given. Entries stand in alphabetical order by name.
    static const std::vector<Recipe> recipes {
        { "Abyss", [] (Builder& b)
          {
              texture (b, 1.0f, 2.5f);
              b.osc (1, "Sine Warp", 0.6f);
              b.pitch (1, -24.0);
              b.noise (1, "Cave Rumble", 0.4f);
              b.filter (1, "Undertow Deep", 250.0f, 0.25f);
              // At 0.07 Hz one cycle lasts about 14 s. A 2.5 s hold hears only about a sixth of
              // it, so in a render this is a slight lean of the filter and not a full sweep.
              b.lfo (1, 0.07, "Wander");
              b.route ("lfo1", "filter1-cutoff", 0.08f);
              b.reverb (0.95f, 0.4f, 0.9f);
              // The descriptions quote values from the calls above them: "two octaves down" is the
              // -24 semitones given to pitch. When such a number changes, the sentence has to
              // change with it.
              b.is ("the abyss: a sine two octaves down and the rumble of a cave, held under a deep weighted filter in endless dark");
              b.moves ("the rumble shifts slowly in the deep");
              // Wheel and macro amounts are offsets on a control's range, not values in its own
              // unit: the cutoff is set in hertz as 250 but moved here by 0.2. They start from
              // whatever the recipe has set.
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "lets a little light down");
              // The first noise has no digit in its ids, so it is "noise-level", while the second
              // and third are "noise2-level" and "noise3-level". Oscillators, filters and LFOs
              // carry their number from 1 on.
              b.macro ("Depth", "deepens the rumble", { { "noise-level", 0.35f } });
              // Effect ids contain a slot number that follows the order of the effect calls. The
              // reverb is the only effect here, so it is slot 1. Put another effect before it and
              // it becomes slot 2, and this macro no longer names it.
              b.macro ("Dark", "lengthens the dark", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Dark", "Cinematic" });
          } },
        { "Abyssal Garden", [] (Builder& b)
          {
              texture (b, 0.8f);
              b.osc (1, "Sine Warp", 0.4f);
              b.pitch (1, -12.0);
              b.osc (2, "Crystal Chime", 0.5f);
              b.pitch (2, 24.0);
              // The strikes come 0.251 s apart and the levels change every 0.25 s, so the two run
              // almost in step and nearly every blip gets a level of its own. This is where the
              // "four times a second" in the description comes from.
              randomStrikes (b, "osc2", 0.25f, 1, 4.0);
              // The chime sits two octaves up and goes to the 2500 Hz filter. Through filter 1, a
              // steep low-pass at 500 Hz meant for the dark sine, most of it would be lost.
              b.feeds ("osc2", { 2 });
              b.filter (1, "LP", 500.0f, 0.2f, "24 dB");
              b.filter (2, "Halo", 2500.0f, 0.2f);
              b.reverb (0.9f, 0.4f, 0.6f);
              b.is ("a garden in the abyss: glowing crystal blips that flash at random over a dark sine, deep in a long reverb");
              b.moves ("the blips light up four times a second, each at its own brightness");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "makes the garden flash faster");
              b.macro ("Glow", "brightens the blips", { { "osc2-level", 0.35f } });
              b.macro ("Deep", "brings the dark sine up", { { "osc1-level", 0.4f } });
              b.tag ({ "Dark", "Glassy" });
          } },
        { "Attic Tines", [] (Builder& b)
          {
              texture (b, 0.05f);
              b.osc (1, "Music Box", 0.6f);
              // The same looping strike that randomStrikes makes, written out because the tines
              // should repeat at an even level: no sample-and-hold LFO is wanted. A strike lasts
              // 0.451 s, the "half second" of the description.
              b.ampOf ("osc1", 0.001f, 0.45f, 0.0f, 0.5f);
              b.choose ("osc1-amp-mode", "Loop");
              b.osc (2, "Sine Warp", 0.3f);
              b.noise (1, "Dust Sparse", 0.25f);
              // The dust is sent past filter 1, so the 3500 Hz cutoff that softens the music box
              // doesn't dull it too.
              b.feeds ("noise", { 2 });
              b.filter (1, "Velvet", 3500.0f, 0.1f);
              b.convolution (0.6f, 0.25f, 0.6f);
              b.is ("tines in the attic: a music box whose tines keep striking under the dust, with a soft sine underneath, in a wooden room");
              b.moves ("the tines strike again every half second while the note is held");
              // In a looping envelope with no sustain the decay is the strike interval, so
              // shortening it speeds the tines up and also makes each one briefer.
              b.wheel ({ { "osc1-amp-decay", -0.1f } }, "winds the box faster");
              b.macro ("Dust", "raises the dust", { { "noise-level", 0.35f } });
              b.macro ("Attic", "lets the attic ring", { { "fx-slot1-convolution-mix", 0.35f } });
              b.tag ({ "Vintage", "Glassy" });
          } },
        { "Aviary After Rain", [] (Builder& b)
          {
              texture (b, 0.4f);
              b.noise (1, "Rain Far", 0.7f);
              b.osc (1, "Sine Warp", 0.3f);
              // 31 semitones are two octaves and a fifth (24 + 7), which lifts a plain sine into
              // the range of birdsong.
              b.pitch (1, 31.0);
              b.lfo (1, 11.0, "Saw Dn");
              // The falling saw slides the pitch down and then jumps back to the top, which is
              // what makes a chirp. At 11 Hz each chirp lasts about 91 ms.
              b.route ("lfo1", "osc1-pitch", 0.04f);
              b.lfo (2, 3.0, "S&H");
              // The level steps three times a second against eleven chirps, so between three and
              // four chirps in a row share a loudness before it changes. That groups them into
              // louder and fainter calls.
              b.route ("lfo2", "osc1-level", 0.3f);
              b.feeds ("osc1", { 2 });
              b.filter (1, "Velvet", 9000.0f, 0.0f);
              b.reverb (0.6f, 0.3f, 0.3f);
              b.is ("an aviary after the rain: the last of the rain dripping far off while birds chirp high above it");
              b.moves ("the birds chirp in quick falling glissandi, some loud, some faint");
              b.wheel ({ { "lfo1-rate", 0.08f } }, "makes the birds chatter faster");
              b.macro ("Birds", "brings the birds closer", { { "osc1-level", 0.35f } });
              b.macro ("Rain", "lets the rain come back", { { "noise-level", 0.25f } });
              b.tag ({ "Ambient", "Noisy" });
          } },
        { "Billiard Hall", [] (Builder& b)
          {
              texture (b, 0.2f);
              b.noise (1, "Room Tone", 0.5f);
              b.noise (2, "Dust Sparse", 0.5f);
              // Separate filters let the two noises be coloured apart: the clicks get the 2200 Hz
              // peak, while the room tone stays under the 1500 Hz low-pass.
              b.feeds ("noise2", { 2 });
              b.osc (1, "Triangle Bright", 0.2f);
              // An octave below the key and at a level of 0.2, the triangle stands for the hum of
              // talk and should stay behind the two noises.
              b.pitch (1, -12.0);
              b.filter (1, "LP", 1500.0f, 0.1f);
              b.filter (2, "Peak", 2200.0f, 0.3f);
              b.amount (2, 0.75f);
              b.reverb (0.5f, 0.3f, 0.5f);
              b.is ("a billiard hall: the tone of a big quiet room, the hum of talk and the click of balls meeting at random");
              b.moves ("the balls click now and then across the hall");
              b.wheel ({ { "noise2-level", 0.3f } }, "speeds up the game");
              b.macro ("Balls", "clicks the balls harder", { { "noise2-level", 0.35f } });
              b.macro ("Hall", "brings the room up", { { "noise-level", 0.3f } });
              b.tag ({ "Ambient", "Noisy" });
          } },
        { "Black Smoker", [] (Builder& b)
          {
              texture (b, 0.8f);
              b.noise (1, "Brown", 0.6f);
              b.osc (1, "FM Feedback", 0.35f);
              b.pitch (1, -12.0);
              b.filter (1, "Furnace", 700.0f, 0.35f);
              b.lfo (1, 5.0, "S&H");
              // Sample-and-hold gives the cutoff a new random value every 0.2 s and holds it
              // there. The jumps are the bubbles; a smooth LFO shape would turn them into a sweep.
              b.route ("lfo1", "filter1-cutoff", 0.12f);
              b.reverb (0.8f, 0.35f, 0.8f);
              b.is ("a black smoker on the sea floor: a hot vent roaring brown noise and a sulphurous feedback FM, bubbling through a hot filter");
              b.moves ("the vent bubbles in random steps five times a second");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "bubbles faster");
              // One macro moves two controls together, so the vent gets louder and brighter at
              // once. The noise moves by 0.3 and the cutoff by only 0.1, which keeps the change
              // mostly one of level.
              b.macro ("Vent", "opens the vent", { { "noise-level", 0.3f }, { "filter1-cutoff", 0.1f } });
              b.macro ("Sulphur", "thickens the FM", { { "osc1-level", 0.35f } });
              b.tag ({ "Dark", "Noisy" });
          } },
        { "Brush Shore", [] (Builder& b)
          {
              texture (b, 0.6f);
              b.noise (1, "Brush Sweep", 0.7f);
              b.noise (2, "Pink", 0.5f);
              b.feeds ("noise2", { 2 });
              // A cycle at 0.3 Hz takes 3.3 s, the "three seconds" of the description. The LFO
              // moves only the second noise, so the brush strokes stay steady while the surf comes
              // and goes.
              b.lfo (1, 0.3, "Sine");
              b.route ("lfo1", "noise2-level", 0.35f);
              b.filter (1, "Velvet", 7000.0f, 0.0f);
              b.filter (2, "LP", 4000.0f, 0.1f);
              b.reverb (0.6f, 0.3f, 0.4f);
              b.is ("waves brushing a shore: brush strokes of noise and pink surf rising and falling like the sea");
              b.moves ("the surf breathes in and out every three seconds");
              b.wheel ({ { "lfo1-rate", 0.08f } }, "brings the waves in faster");
              b.macro ("Surf", "raises the surf", { { "noise2-level", 0.3f } });
              b.macro ("Brush", "sweeps harder", { { "noise-level", 0.25f } });
              b.tag ({ "Noisy", "Ambient" });
          } },
        { "Chewed Cassette Summer", [] (Builder& b)
          {
              texture (b, 0.5f);
              b.osc (1, "Saw Rolloff", 0.5f);
              b.unison (1, 3, 10.0f);
              b.osc (2, "Triangle Bright", 0.35f);
              b.pitch (2, 12.0);
              b.noise (1, "Tape Hiss", 0.15f);
              b.feeds ("noise", { 2 });
              b.filter (1, "Tallow Short", 2000.0f, 0.1f);
              // The drift has to be called before the crush: that order makes them slots 1 and 2,
              // and the wheel and the Chew macro below name them by those numbers.
              b.drift (0.75f, 0.55f);
              b.crush (10.0f, 0.3f, 0.2f);
              b.is ("a summer on a chewed cassette: warm saws and a triangle on a tape that wows badly, with hiss and a little dropout crunch");
              b.moves ("the chewed tape pulls the pitch about");
              b.wheel ({ { "fx-slot1-drift-depth", 0.2f } }, "chews the tape harder");
              b.macro ("Chew", "crunches the tape", { { "fx-slot2-crush-mix", 0.4f } });
              b.macro ("Summer", "warms the filter open", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Chimes On The Porch", [] (Builder& b)
          {
              texture (b, 0.05f);
              b.osc (1, "Sine Warp", 0.45f);
              b.position (1, 0.0f);
              b.pitch (1, 12.0);
              // The level steps every 0.33 s while a strike lasts 0.7 s, so a tube's loudness can
              // change about twice while it is still ringing. That makes it waver as well as vary
              // from strike to strike.
              randomStrikes (b, "osc1", 0.7f, 1, 3.0);
              b.osc (2, "Sine Warp", 0.4f);
              b.position (2, 0.0f);
              // The second tube is tuned by ratio: 17.58 semitones above the first is 2^(17.58 /
              // 12), about 2.76, the second partial of a freely hanging metal bar. It is written
              // as a sum so the shared octave and the partial can be changed apart.
              b.pitch (2, 12.0 + 17.58);
              // The tubes have their own intervals, 0.45 s against 0.7 s, and their own LFOs. Give
              // them the same values and they would strike together and sound like one chime.
              randomStrikes (b, "osc2", 0.45f, 2, 2.3);
              b.feeds ("osc2", { 1 });
              b.noise (1, "Wind Low", 0.2f);
              b.feeds ("noise", { 2 });
              b.filter (1, "Velvet", 9000.0f, 0.0f);
              b.reverb (0.6f, 0.3f, 0.3f);
              b.is ("wind chimes on the porch: metal tubes with partials 2.76 times apart, struck by the wind at random over a low breeze");
              b.moves ("the tubes ring out of step with each other as the breeze moves them");
              // Both tubes' LFOs are listed because each has its own. Moving only one would
              // unsettle a single tube.
              b.wheel ({ { "lfo1-rate", 0.1f }, { "lfo2-rate", 0.1f } }, "blows the wind harder");
              b.macro ("Breeze", "raises the breeze", { { "noise-level", 0.35f } });
              b.macro ("Tubes", "rings the upper partials louder", { { "osc2-level", 0.3f } });
              b.tag ({ "Metallic", "Ambient" });
          } },
        { "Choir Of Ghosts", [] (Builder& b)
          {
              texture (b, 1.0f);
              b.osc (1, "Formant Voice", 0.6f);
              b.unison (1, 5, 25.0f);
              // Unison spaces the five voices around the note; the random amount makes those gaps
              // uneven, so they sound like separate singers and not a regular chorus.
              b.set ("osc1-unison-random", 0.4f);
              b.lfo (1, 0.4, "Wander");
              // The LFO starts at half so that the Ghosts macro, which adds 0.5, has room to
              // double it. At rest the 0.6 route to position works as 0.3. Other recipes with a
              // macro on "lfo1-amount" use the same arrangement.
              b.set ("lfo1-amount", 0.5f);
              // One LFO drives both pitch and vowel, so a voice changes colour as it slides off
              // key. The pitch depth is a tenth of the position depth because the ear notices
              // pitch far sooner.
              b.route ("lfo1", "pitch", 0.06f);
              b.route ("lfo1", "osc1-position", 0.6f);
              b.filter (1, "Shimmer", 1500.0f, 0.3f);
              b.reverb (0.95f, 0.45f, 0.5f);
              b.is ("a choir of ghosts: five formant voices at uneven pitches, wandering off key, through a shimmering all-pass and an endless room");
              b.moves ("the voices wander in pitch and vowel");
              b.wheel ({ { "osc1-spread", 0.2f } }, "scatters the ghosts");
              b.macro ("Ghosts", "wanders further", { { "lfo1-amount", 0.5f } });
              b.macro ("Hall", "fills the hall", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Vocal", "Dark" });
          } },
        { "Cicada Field", [] (Builder& b)
          {
              texture (b, 0.3f);
              b.osc (1, "Sine Warp", 0.4f);
              // The frequency is given in hertz and not as an offset from the key, so the insects
              // keep their pitch whatever note is held.
              b.fixedPitch (1, 5200.0);
              b.noise (1, "Blue", 0.35f);
              // 48 pulses a second is one every 21 ms, too fast to count, so it is heard as a
              // rough buzz. The description rounds it to fifty. Tone and noise share this LFO so
              // that they pulse as one insect.
              b.lfo (1, 48.0, "Pulse 1/4");
              b.route ("lfo1", "osc1-level", 0.4f);
              b.route ("lfo1", "noise-level", 0.3f);
              b.lfo (2, 0.6, "Sine");
              // "level" is the whole voice and not one source, so the slow swell carries tone and
              // noise together. At 0.6 Hz it takes 1.7 s.
              b.route ("lfo2", "level", 0.2f);
              b.filter (1, "BP", 5000.0f, 0.2f);
              b.reverb (0.5f, 0.25f, 0.2f);
              b.is ("a field of cicadas: a high buzzing tone and blue noise pulsed fifty times a second, swelling in waves across the field");
              b.moves ("the buzz swells and ebbs every couple of seconds");
              b.wheel ({ { "lfo1-rate", 0.05f } }, "heats the day: faster buzzing");
              // The offset is negative: it takes depth away from the swell, so the quiet stretches
              // fill in and the field sounds fuller. No level is raised directly.
              b.macro ("Heat", "makes the field louder", { { "lfo2-amount", -0.6f } });
              b.macro ("Buzz", "sharpens the buzz", { { "filter1-res", 0.35f } });
              b.tag ({ "Noisy", "Ambient" });
          } },
        { "Comb Swarm", [] (Builder& b)
          {
              texture (b, 0.6f);
              b.noise (1, "White", 0.6f);
              b.osc (1, "Saw Rolloff", 0.2f);
              b.unison (1, 6, 35.0f);
              b.filter (1, "Note Comb", 500.0f, 0.8f);
              b.amount (1, 0.7f);
              b.lfo (1, 0.3, "Wander");
              // Half amount leaves the Comb macro room to reach the full 0.3 of the route below.
              // At rest the teeth move by half of that, so they stay nearer the played note.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "filter1-cutoff", 0.3f);
              b.reverb (0.6f, 0.3f);
              b.is ("a swarm in a comb: white noise and a cluster of saws rung by a comb tuned near the note, its teeth drifting");
              b.moves ("the comb's teeth wander so the swarm buzzes in and out of tune");
              // With the resonance already at 0.8, the wheel may add only 0.1, which stops at 0.9.
              b.wheel ({ { "filter1-res", 0.1f } }, "tightens the swarm");
              b.macro ("Swarm", "thickens the saws", { { "osc1-level", 0.35f } });
              b.macro ("Comb", "drifts the comb further", { { "lfo1-amount", 0.5f } });
              b.tag ({ "Noisy", "Metallic" });
          } },
        { "Crackleworks", [] (Builder& b)
          {
              texture (b, 0.2f);
              b.noise (1, "Crackle Coarse", 0.7f);
              b.noise (2, "Crackle Fine", 0.6f);
              // The fine crackle goes through the 1500 Hz high-pass, which keeps it thin above the
              // coarse crackle and the sparks on filter 1. Sent together, the two crackles would
              // blur into one layer.
              b.feeds ("noise2", { 2 });
              b.noise (3, "Popcorn", 0.3f);
              b.feeds ("noise3", { 1 });
              b.filter (1, "Velvet", 10000.0f, 0.0f);
              b.filter (2, "HP", 1500.0f, 0.1f);
              b.reverb (0.5f, 0.3f, 0.3f);
              b.is ("crackleworks: coarse and fine crackles and popping sparks, a fire of fireworks fizzing on");
              b.moves ("the crackles spit at random, never twice the same");
              b.wheel ({ { "noise3-level", 0.3f } }, "lights more sparks");
              b.macro ("Sparks", "sparks harder", { { "noise3-level", 0.4f } });
              b.macro ("Fizz", "fizzes brighter", { { "noise2-level", 0.35f } });
              b.tag ({ "Noisy" });
          } },
        { "Cricket Night", [] (Builder& b)
          {
              texture (b, 0.3f);
              b.osc (1, "Sine Warp", 0.45f);
              b.fixedPitch (1, 4400.0);
              // The fast LFO is the trill inside a chirp and the slower one below is the pattern
              // of chirps. Both act on the same level, so the tone is full only where both are
              // high.
              b.lfo (1, 30.0, "Square");
              b.route ("lfo1", "osc1-level", 0.45f);
              // One pass of the gate pattern takes about 0.45 s at 2.2 Hz, which holds between
              // thirteen and fourteen cycles of the 30 Hz trill. Raising this rate packs the
              // chirps closer without changing the trill, which is why the wheel uses it.
              b.lfo (2, 2.2, "Gate 16");
              b.route ("lfo2", "osc1-level", 0.45f);
              b.noise (1, "Pink", 0.1f);
              b.feeds ("noise", { 2 });
              b.filter (1, "Velvet", 9000.0f, 0.0f);
              b.reverb (0.7f, 0.3f, 0.4f);
              b.is ("a cricket at night: a high tone trilled thirty times a second in chirps, over the hush of the dark");
              b.moves ("the cricket chirps in short trills");
              b.wheel ({ { "lfo2-rate", 0.08f } }, "chirps faster on a warmer night");
              b.macro ("Cricket", "moves the cricket closer", { { "osc1-level", 0.3f } });
              b.macro ("Night", "opens the night air", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Ambient", "Dark" });
          } },
        { "Data Stream", [] (Builder& b)
          {
              texture (b, 0.1f);
              b.osc (1, "Bit Crush", 0.55f);
              b.lfo (1, 12.0, "S&H");
              b.set ("lfo1-amount", 0.5f);
              // One sample-and-hold LFO feeds pitch and wave position, so both leap at the same
              // instant and each packet is a new sound. With two LFOs the pitch could change in
              // the middle of a shape.
              b.route ("lfo1", "osc1-pitch", 0.24f);
              b.route ("lfo1", "osc1-position", 0.8f);
              b.osc (2, "Quantised Sine", 0.35f);
              b.pitch (2, -12.0);
              // "S&H" names a filter type here. It has nothing to do with the LFO shape of the
              // same name above, and the two can be changed independently.
              b.filter (1, "S&H", 4000.0f, 0.2f);
              b.crush (6.0f, 0.4f, 0.3f);
              b.is ("a data stream: a bit-crushed wave leaping to a random pitch and shape twelve times a second over a stepped sine, decimated");
              b.moves ("the packets jump at random, twelve a second");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "raises the bit rate");
              b.macro ("Bandwidth", "decimates harder", { { "fx-slot1-crush-mix", 0.4f } });
              b.macro ("Packets", "widens the jumps", { { "lfo1-amount", 0.5f } });
              b.tag ({ "Digital" });
          } },
        { "Dust Choir", [] (Builder& b)
          {
              texture (b, 0.8f);
              b.noise (1, "Dust Dense", 0.7f);
              b.noise (2, "White", 0.5f);
              b.osc (1, "Formant Pair", 0.25f);
              b.filter (1, "Vowel", 1000.0f, 0.2f);
              b.filter (2, "LP", 9000.0f, 0.0f);
              // Both noises bypass the vowel filter, leaving the formant as the source shaped by
              // it. If the hiss went through as well it would take on the vowel and hide the faint
              // voice.
              b.feeds ("noise", { 2 });
              b.feeds ("noise2", { 2 });
              b.reverb (0.8f, 0.35f);
              b.is ("a choir crumbling to dust: a faint paired formant sung through a vowel filter under dense dust and white hiss");
              b.moves ("the choir comes and goes in the dust");
              b.wheel ({ { "osc1-level", 0.3f } }, "brings the voices back");
              // The wheel and this macro work on the same level, so their amounts add up: 0.3 and
              // 0.4 on top of the 0.25 the oscillator starts with.
              b.macro ("Voices", "lets the choir through", { { "osc1-level", 0.4f } });
              b.macro ("Dust", "thickens the dust", { { "noise-level", 0.3f } });
              b.tag ({ "Noisy", "Vocal" });
          } },
        { "Fallout Wind Chimes", [] (Builder& b)
          {
              texture (b, 0.3f);
              b.noise (1, "Wind Low", 0.8f);
              b.noise (2, "White", 0.35f);
              b.feeds ("noise2", { 1 });
              b.osc (1, "Sine Warp", 0.4f);
              b.position (1, 0.0f);
              b.pitch (1, 12.0);
              // A strike lasts 0.6 s and the level steps every 0.4 s; the second chime uses 0.4 s
              // and about 0.3 s. No two of these times match, so the pair keeps falling in and out
              // of step.
              randomStrikes (b, "osc1", 0.6f, 1, 2.5);
              b.osc (2, "Sine Warp", 0.35f);
              b.position (2, 0.0f);
              // 15.16 semitones is a ratio of 2^(15.16 / 12), about 2.4, an octave and a minor
              // third above the first chime. That is the partial that gives a bell its sad colour.
              b.pitch (2, 12.0 + 15.16);
              randomStrikes (b, "osc2", 0.4f, 2, 3.3);
              b.feeds ("osc2", { 2 });
              // Both chimes leave filter 1 to the wind, so turning the low-pass down would darken
              // the wind alone.
              b.feeds ("osc1", { 2 });
              b.filter (1, "LP", 9000.0f, 0.0f);
              b.reverb (0.7f, 0.3f, 0.4f);
              b.is ("wind chimes after the fallout: an empty wind roaring and hissing, and chimes with a bell's minor-third partial struck by it at random");
              b.moves ("the chimes ring out of the wind at random");
              b.wheel ({ { "noise-level", 0.2f } }, "blows harder");
              b.macro ("Fallout", "thickens the wind", { { "noise2-level", 0.35f } });
              b.macro ("Chimes", "rings the chimes louder", { { "osc1-level", 0.3f }, { "osc2-level", 0.3f } });
              b.tag ({ "Noisy", "Metallic" });
          } },
        { "Far Space", [] (Builder& b)
          {
              texture (b, 1.2f, 2.5f);
              b.osc (1, "Sine Warp", 0.5f);
              b.unison (1, 4, 20.0f);
              b.osc (2, "Sine Warp", 0.35f);
              // 19 semitones is an octave and a fifth, a ratio of very nearly 3, so this sine
              // blends with the first like its third harmonic.
              b.pitch (2, 19.0);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              // The octave shifter comes before the reverb, making it slot 1 and the reverb slot
              // 2. The wheel and both macros below depend on that order.
              b.pitchShift (12.0f, 0.25f, 0.55f);
              b.reverb (1.0f, 0.5f, 0.4f);
              b.is ("far space: sines and a twelfth above them lost in a shimmering reverb that keeps climbing by octaves");
              b.moves ("the shimmer feeds on itself and climbs");
              b.wheel ({ { "fx-slot1-pitch-mix", 0.2f } }, "climbs further");
              b.macro ("Shimmer", "feeds the shimmer", { { "fx-slot1-pitch-feedback", 0.3f } });
              b.macro ("Distance", "pushes it further away", { { "fx-slot2-reverb-mix", 0.3f } });
              b.tag ({ "Ambient", "Wide" });
          } },
        { "Ferrofluid", [] (Builder& b)
          {
              texture (b, 0.4f);
              b.osc (1, "Folded Sine", 0.55f);
              b.morph (1, "Fold", 0.3f);
              b.lfo (1, 0.8, "Bounce");
              // Starting at half leaves the Magnet macro 0.5 to add. The route below is set to
              // 0.8, so the spikes use 0.4 of it at rest.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-morph", 0.8f);
              b.osc (2, "Sine Warp", 0.4f);
              // 7.2 semitones is a ratio of about 1.516, close to a fifth but off the clean 1.5.
              // Ring modulation gives sum and difference tones, and with an uneven ratio they fall
              // outside the harmonics and sound metallic.
              b.pitch (2, 7.2);
              b.ring (0.3f);
              b.filter (1, "Cleaver", 1200.0f, 0.3f);
              b.reverb (0.5f, 0.25f);
              b.is ("ferrofluid under a magnet: a folded sine whose spikes rise and bounce back, ring-modulated against a sine a little over a fifth up");
              b.moves ("the spikes bounce up and sink back every second or so");
              b.wheel ({ { "osc1-morph", 0.3f } }, "strengthens the magnet");
              b.macro ("Magnet", "raises the spikes", { { "lfo1-amount", 0.5f }, { "osc1-morph", 0.2f } });
              b.macro ("Liquid", "rings the metal harder", { { "ring-level", 0.35f } });
              b.tag ({ "Metallic", "Digital" });
          } },
        { "Firefly Swarm", [] (Builder& b)
          {
              texture (b, 0.5f);
              b.osc (1, "Sine Warp", 0.5f);
              b.pitch (1, 24.0);
              b.unison (1, 8, 60.0f);
              // With eight voices and a wide spread, even spacing would sound like one thick
              // cluster. The random amount scatters them; it starts at 0.6, so the Swarm macro's
              // 0.3 ends at 0.9.
              b.set ("osc1-unison-random", 0.6f);
              b.lfo (1, 9.0, "S&H");
              b.set ("lfo1-amount", 0.5f);
              // The LFO acts on the level of the whole oscillator, so the eight sines brighten and
              // dim together every 0.11 s. Only their pitches set them apart.
              b.route ("lfo1", "osc1-level", 0.7f);
              b.lfo (2, 0.2, "Sine");
              b.route ("lfo2", "osc1-pan", 0.4f);
              b.filter (1, "Velvet", 9000.0f, 0.0f);
              b.reverb (0.7f, 0.3f, 0.3f);
              b.is ("a swarm of fireflies: eight high sines scattered around the note, blinking at random nine times a second and drifting across");
              b.moves ("the lights blink in random steps and drift slowly from side to side");
              b.wheel ({ { "osc1-spread", 0.2f } }, "scatters the swarm");
              b.macro ("Blink", "blinks harder", { { "lfo1-amount", 0.5f } });
              b.macro ("Swarm", "scatters them wider", { { "osc1-unison-random", 0.3f } });
              b.tag ({ "Bright", "Ambient" });
          } },
        { "Glass Rain Into Hall", [] (Builder& b)
          {
              texture (b, 0.3f);
              b.noise (1, "Rain Close", 0.8f);
              b.osc (1, "Metallic Glass", 0.3f);
              b.pitch (1, 24.0);
              // A drop lasts 0.151 s, about 6.6 a second, against 7 level steps a second. The
              // clocks are close but not equal, so most drops get their own strength and the
              // pattern doesn't lock.
              randomStrikes (b, "osc1", 0.15f, 1, 7.0);
              // The drops skip filter 1 and keep their own colour, and the rain can be darkened
              // there without touching them.
              b.feeds ("osc1", { 2 });
              b.filter (1, "Velvet", 10000.0f, 0.0f);
              b.reverb (0.9f, 0.4f, 0.2f);
              b.is ("glass rain falling into a hall: close rain and glassy drops that ping at random, into a long bright reverb");
              b.moves ("the glass drops ping seven times a second at random strengths");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "rains harder");
              b.macro ("Glass", "brightens the drops", { { "osc1-level", 0.35f } });
              b.macro ("Hall", "fills the hall", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Noisy", "Glassy" });
          } },
        { "Glass Wind", [] (Builder& b)
          {
              texture (b, 0.6f);
              b.noise (1, "White", 0.7f);
              b.noise (2, "Wind Low", 0.5f);
              // The low wind is kept out of the singing high-pass at 1500 Hz, which would remove
              // most of it and leave the whistle with no body.
              b.feeds ("noise2", { 2 });
              b.filter (1, "Frost Half", 1500.0f, 0.35f);
              b.lfo (1, 0.25, "Wander");
              // Half amount gives the Gust macro its room: the cutoff route of 0.3 acts as 0.15
              // until the macro is raised.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "filter1-cutoff", 0.3f);
              b.reverb (0.7f, 0.3f, 0.2f);
              b.is ("a wind of glass: white noise through a singing high-pass over a low wind, whistling as it gusts");
              b.moves ("the gusts move the singing edge of the wind");
              b.wheel ({ { "filter1-res", 0.2f } }, "makes the glass sing");
              b.macro ("Gust", "gusts wider", { { "lfo1-amount", 0.5f } });
              b.macro ("Low", "brings up the low wind", { { "noise2-level", 0.35f } });
              b.tag ({ "Noisy", "Glassy" });
          } },
        { "Grain Cloud", [] (Builder& b)
          {
              texture (b, 0.5f);
              b.osc (1, "Grain Cloud", 0.6f);
              b.lfo (1, 15.0, "S&H");
              b.route ("lfo1", "osc1-position", 0.5f);
              b.set ("osc1-jitter", 0.4f);
              b.osc (2, "Grain Cloud", 0.4f);
              b.pitch (2, 12.0);
              // 15 and 11 share no common factor, so the two clouds change frame at the same
              // instant just once a second. Equal or simply related rates would make the scatter
              // sound like a rhythm.
              b.lfo (2, 11.0, "S&H");
              b.route ("lfo2", "osc2-position", 0.5f);
              b.filter (1, "Velvet", 5000.0f, 0.1f);
              b.reverb (0.7f, 0.3f);
              b.is ("a cloud of grains: two grain-cloud waves an octave apart, their frames picked at random fifteen and eleven times a second");
              b.moves ("the grains scatter without end");
              b.wheel ({ { "lfo1-rate", 0.08f }, { "lfo2-rate", 0.08f } }, "scatters faster");
              b.macro ("Density", "thickens the upper cloud", { { "osc2-level", 0.35f } });
              // The jitter is raised on the first oscillator only; the upper cloud has its own
              // macro, which changes its level.
              b.macro ("Jitter", "jitters the grains", { { "osc1-jitter", 0.4f } });
              b.tag ({ "Digital", "Ambient" });
          } },
        { "Haunting the Hallway", [] (Builder& b)
          {
              texture (b, 1.0f);
              b.osc (1, "Formant Width", 0.55f);
              b.lfo (1, 0.35, "Tri");
              // "pitch" without an oscillator number bends the whole voice. The triangle moves at
              // an even speed both ways, so the moan glides and never jumps; at 0.35 Hz a full
              // bend up and down lasts 2.9 s.
              b.route ("lfo1", "pitch", 0.06f);
              b.noise (1, "Room Tone", 0.3f);
              b.feeds ("noise", { 2 });
              b.filter (1, "Hollow", 1200.0f, 0.3f);
              // The delay comes first and is slot 1, as the Haunt macro expects. The reverb after
              // it is slot 2.
              b.delay (0.38f, 0.55f, 0.3f, true);
              b.reverb (0.7f, 0.35f, 0.6f);
              b.is ("a ghost haunting the hallway: a moaning formant bending up and down, echoing from end to end of an empty corridor");
              b.moves ("the moan bends three semitones either way every three seconds; the echoes walk the hall");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "moans faster");
              // Longer feedback would hardly be noticed at a low echo level, so the macro raises
              // the mix along with it.
              b.macro ("Haunt", "echoes longer", { { "fx-slot1-delay-feedback", 0.35f }, { "fx-slot1-delay-mix", 0.5f } });
              b.macro ("Hallway", "brings up the room", { { "noise-level", 0.35f } });
              b.tag ({ "Dark", "Vocal" });
          } },
        { "Hornet Sand", [] (Builder& b)
          {
              texture (b, 0.4f);
              b.noise (1, "White", 0.6f);
              b.noise (2, "Dust Dense", 0.5f);
              b.feeds ("noise2", { 1 });
              b.osc (1, "Saw Rolloff", 0.25f);
              b.pitch (1, 5.0);
              b.lfo (1, 6.0, "Wander");
              // The LFO is quick, 6 Hz, but the depth is just 0.01, so the pitch trembles like
              // wings and the note remains clear. Much more would turn the hornet into a siren.
              b.route ("lfo1", "osc1-pitch", 0.01f);
              b.filter (1, "LP", 8000.0f, 0.0f);
              b.reverb (0.4f, 0.25f);
              b.is ("hornets over sand: a buzzing saw that wanders in pitch over hissing, blowing sand");
              b.moves ("the hornet wanders in the sand's hiss");
              b.wheel ({ { "osc1-level", 0.2f } }, "brings the hornets closer");
              b.macro ("Hornets", "makes the buzz louder", { { "osc1-level", 0.35f } });
              b.macro ("Sand", "blows more sand", { { "noise2-level", 0.35f } });
              b.tag ({ "Noisy", "Aggressive" });
          } },
        { "Lane Weather", [] (Builder& b)
          {
              texture (b, 0.6f);
              b.noise (1, "Rain Far", 0.6f);
              b.noise (2, "Wind Low", 0.45f);
              b.feeds ("noise2", { 2 });
              b.noise (3, "Room Tone", 0.3f);
              // Three noises, three filters: rain under 7000 Hz, wind under 1500 Hz and room tone
              // under 300 Hz. The further away a layer is meant to be, the lower its cutoff,
              // because distance dulls the highs first.
              b.feeds ("noise3", { 3 });
              b.filter (1, "Velvet", 7000.0f, 0.0f);
              b.filter (2, "LP", 1500.0f, 0.1f);
              b.filter (3, "LP", 300.0f, 0.1f);
              b.lfo (1, 0.15, "Wander");
              b.route ("lfo1", "noise2-level", 0.25f);
              b.reverb (0.4f, 0.25f, 0.6f);
              b.is ("weather in a country lane: far rain, a wind that comes and goes between the hedges and the low murmur of distance");
              b.moves ("the wind rises and drops unevenly");
              b.wheel ({ { "noise2-level", 0.25f } }, "brings the wind up");
              b.macro ("Rain", "rains harder", { { "noise-level", 0.3f } });
              // The wind gets brighter as well as louder. Its own filter 2 is moved, so the rain
              // keeps its colour.
              b.macro ("Hedges", "lets the wind through the hedges", { { "filter2-cutoff", 0.3f }, { "noise2-level", 0.3f } });
              b.tag ({ "Noisy", "Ambient" });
          } },
        { "Leviathan Rising Slowly", [] (Builder& b)
          {
              texture (b, 1.2f, 2.5f);
              b.osc (1, "Saw Stack", 0.55f);
              b.pitch (1, -12.0);
              b.sub (0.4f);
              b.filter (1, "LP", 150.0f, 0.3f, "24 dB");
              // The first number is the opening in octaves, as the description says: 150 Hz up
              // four octaves is 150 x 16 = 2400 Hz. The 2.4 s attack gets there just before a 2.5
              // s hold ends, and the sustain of 1 keeps it open on longer notes.
              b.filterEnvelope (1, 4.0f, 2.4f, 1.0f, 1.0f, 2.0f);
              // The attack matches the filter's 2.4 s, so pitch and brightness arrive together.
              // Change one and the other should follow, or the rise splits in two.
              b.modEnvelope (1, 2.4f, 0.5f, 1.0f, 2.0f);
              b.route ("modenv1", "pitch", 0.15f);
              b.reverb (0.9f, 0.35f, 0.7f);
              b.is ("a leviathan rising slowly: stacked saws an octave down and a sub, coming up out of the dark as the filter opens four octaves and the pitch lifts");
              b.moves ("the beast rises through the whole hold, brighter and higher");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "lights the water");
              b.macro ("Rise", "rises further", { { "filter1-env", 0.1f } });
              b.macro ("Weight", "adds the sub's weight", { { "sub-level", 0.4f } });
              b.tag ({ "Cinematic", "Dark" });
          } },
        { "Limestone Pressure", [] (Builder& b)
          {
              texture (b, 0.6f);
              b.osc (1, "Sine Warp", 0.45f);
              b.pitch (1, -12.0);
              b.noise (1, "Cave Rumble", 0.4f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, 24.0);
              // Drips come about every 0.12 s but the level changes only three times a second, so
              // two or three in a row share a strength. Loud and faint groups result, which hides
              // how regular the loop is.
              randomStrikes (b, "osc2", 0.12f, 1, 3.0);
              // No attack and no sustain: the envelope starts at the top and falls away in 80 ms,
              // and Loop repeats it while the key is held. On the pitch that quick fall is the
              // plop of a drop. The loop is shorter than the drip's 0.12 s, so the fall is over
              // before the drip fades.
              b.modEnvelope (1, 0.0f, 0.08f, 0.0f, 0.05f, "Loop");
              b.route ("modenv1", "osc2-pitch", 0.05f);
              b.feeds ("osc2", { 2 });
              b.filter (1, "LP", 600.0f, 0.2f, "24 dB");
              b.reverb (0.85f, 0.4f, 0.5f);
              b.is ("pressure inside limestone: a low sine and the rumble of the rock, with water drips falling at random into a cave");
              b.moves ("the drips fall in the dark at their own pace, each one a quick plop");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "drips faster");
              b.macro ("Drips", "brings the drips closer", { { "osc2-level", 0.35f } });
              b.macro ("Pressure", "deepens the rumble", { { "noise-level", 0.3f } });
              b.tag ({ "Dark", "Ambient" });
          } },
        { "Mainframe", [] (Builder& b)
          {
              texture (b, 0.1f);
              b.osc (1, "Square Width", 0.4f);
              b.pitch (1, 24.0);
              b.lfo (1, 8.0, "S&H");
              b.set ("lfo1-amount", 0.5f);
              // The pitch depth is 0.2 but the LFO starts at half, so the beeps spread over half
              // that range until the Codes macro adds the other half.
              b.route ("lfo1", "osc1-pitch", 0.2f);
              // The same random value sets pitch and level, and both depths are positive, so
              // higher beeps are also the louder ones and the lowest can sink away. That leaves
              // gaps in the code.
              b.route ("lfo1", "osc1-level", 0.6f);
              b.noise (1, "Pink", 0.35f);
              b.osc (2, "Sine Warp", 0.3f);
              // 100 Hz stays put whatever key is played, as a machine's hum would; only the beeps
              // follow the keyboard.
              b.fixedPitch (2, 100.0);
              b.filter (1, "Grit", 5000.0f, 0.1f);
              b.filter (2, "LP", 1500.0f, 0.0f);
              b.feeds ("noise", { 2 });
              b.is ("a mainframe at work: a square beeping random codes eight times a second over the hum of its cooling fans");
              b.moves ("the lights blink and beep at random");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "runs the job faster");
              b.macro ("Fans", "spins the fans up", { { "noise-level", 0.35f } });
              b.macro ("Codes", "widens the beeps", { { "lfo1-amount", 0.5f } });
              b.tag ({ "Digital", "Vintage" });
          } },
        { "Metal Garden", [] (Builder& b)
          {
              texture (b, 0.5f);
              b.osc (1, "FM Clang", 0.45f);
              b.osc (2, "Bell Shift", 0.4f);
              b.pitch (2, 12.0);
              b.lfo (1, 0.3, "Wander");
              b.route ("lfo1", "osc1-position", 0.4f);
              // The sign is opposite to the route above, so as the clang moves one way through its
              // wave the bell moves the other. With equal signs the two would brighten and darken
              // as one object.
              b.route ("lfo1", "osc2-position", -0.3f);
              b.filter (1, "Lattice", 1400.0f, 0.25f);
              b.resonator (900.0f, 0.6f, 0.3f);
              b.reverb (0.7f, 0.3f);
              b.is ("a garden of metal sculptures: clanging FM and a shifting bell wave, rung by a resonator, swaying in a breeze");
              b.moves ("the sculptures turn slowly in the wind, their clang changing");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "blows the breeze harder");
              // The id shortens the effect's name to "reson" although the call is resonator. It is
              // slot 1 because it comes before the reverb.
              b.macro ("Metal", "rings the resonator", { { "fx-slot1-reson-mix", 0.4f } });
              b.macro ("Garden", "lets the clang through", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Metallic" });
          } },
        { "Mist Over Still Water", [] (Builder& b)
          {
              // With a 1.2 s attack nearly half of a 2.5 s hold is the fade in, which suits a
              // sound that should seem to have no start.
              texture (b, 1.2f, 2.5f);
              b.osc (1, "Sine Warp", 0.5f);
              b.position (1, 0.2f);
              b.osc (2, "Triangle Bright", 0.3f);
              b.pitch (2, 7.0);
              b.noise (1, "Pink", 0.2f);
              b.filter (1, "Velvet Deep", 2000.0f, 0.05f);
              b.chorus (0.45f, 0.5f, 0.08f);
              b.reverb (0.85f, 0.35f, 0.5f);
              b.is ("mist over still water: a soft sine and a faint fifth with a breath of pink noise, veiled by a slow chorus and a wide room");
              b.moves ("the mist drifts in the chorus");
              b.wheel ({ { "noise-level", 0.2f } }, "thickens the mist");
              // The wheel and this macro both raise the noise. Starting from 0.2, the wheel's 0.2
              // and the macro's 0.3 reach 0.7 with both at full.
              b.macro ("Mist", "thickens the mist", { { "noise-level", 0.3f } });
              // The offset is negative, so turning the macro up removes chorus. The chorus is
              // called before the reverb and is therefore slot 1.
              b.macro ("Still", "calms the water: the chorus fades", { { "fx-slot1-chorus-mix", -0.4f } });
              b.tag ({ "Soft", "Wide" });
          } },
        { "Monolith Drone", [] (Builder& b)
          {
              texture (b, 0.7f, 2.5f);
              b.osc (1, "Saw Stack", 0.55f);
              b.unison (1, 3, 8.0f);
              b.osc (2, "Square Width", 0.35f);
              b.pitch (2, -12.0);
              b.sub (0.45f);
              b.filter (1, "Furnace Half", 800.0f, 0.2f);
              // One cycle at 0.05 Hz is the twenty seconds the description mentions. A 2.5 s hold
              // covers an eighth of it, and the depth is only 0.06, so a render sounds almost
              // still.
              b.lfo (1, 0.05, "Tri");
              b.route ("lfo1", "filter1-cutoff", 0.06f);
              b.saturate (0.25f, "Tape");
              b.reverb (0.8f, 0.3f, 0.6f);
              b.is ("a monolith drone: stacked saws, a square an octave down and a sub, held steady under a hot filter");
              b.moves ("the filter leans almost imperceptibly over twenty seconds; the drone never falters");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "opens the filter");
              // The saturator's id is "fx-slot1-drive", with no effect name between slot and
              // control, unlike the reverb or delay ids.
              b.macro ("Monolith", "saturates the tape", { { "fx-slot1-drive", 0.4f } });
              b.macro ("Floor", "brings up the sub", { { "sub-level", 0.35f } });
              b.tag ({ "Dark", "Cinematic" });
          } },
        { "Moving Stops", [] (Builder& b)
          {
              texture (b, 0.2f, 1.0f);
              // This comes after texture, which has already called amp with a 1 s decay to 0.9.
              // Attack and release are the same as passed there; what differs is a sustain of 1,
              // so a held organ note doesn't sag. Placed before texture, it would be followed by
              // the shared values.
              b.amp (0.2f, 0.5f, 1.0f, 1.0f);
              b.osc (1, "Organ Stops", 0.55f);
              b.lfo (1, 0.25, "Tri");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-position", 0.9f);
              b.osc (2, "Organ Registration", 0.4f);
              b.pitch (2, 12.0);
              // 0.25 Hz and 0.17 Hz give cycles of 4 s and about 5.9 s, which line up again only
              // after 100 s. That is why the stops hardly seem to repeat.
              b.lfo (2, 0.17, "Sine");
              b.route ("lfo2", "osc2-position", 0.45f);
              b.filter (1, "Velvet", 4000.0f, 0.05f);
              b.reverb (0.75f, 0.3f);
              b.is ("organ stops that move by themselves: two registrations an octave apart whose stops are drawn in and out by slow hands");
              b.moves ("the stops change continuously at two slow rates, the organ never quite the same");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "moves the stops faster");
              b.macro ("Stops", "pulls the stops further", { { "lfo1-amount", 0.5f } });
              b.macro ("Octave", "raises the upper registration", { { "osc2-level", 0.35f } });
              b.tag ({ "Vintage" });
          } },
        { "Nacht Terror", [] (Builder& b)
          {
              texture (b, 1.0f);
              b.osc (1, "Saw Rolloff", 0.45f);
              b.osc (2, "Saw Rolloff", 0.45f);
              // One semitone above the first saw, so the two beat harshly. The sine at 6 semitones
              // adds the tritone, and no pair here forms a calm interval.
              b.pitch (2, 1.0);
              b.osc (3, "Sine Warp", 0.35f);
              b.pitch (3, 6.0);
              b.ring (0.3f);
              b.noise (1, "Brown", 0.3f);
              b.filter (1, "LP", 1500.0f, 0.3f, "24 dB");
              b.lfo (1, 0.5, "Chaos");
              b.route ("lfo1", "filter1-cutoff", 0.12f);
              b.reverb (0.85f, 0.35f, 0.8f);
              b.is ("a night terror: two saws a semitone apart and a tritone, ring-modulated, with a breathing dark noise and a filter that lurches");
              b.moves ("the filter lurches at random; the dissonance never resolves");
              b.wheel ({ { "ring-level", 0.3f } }, "tightens the terror");
              // The wheel and this macro raise the same control. From 0.3, the wheel's 0.3 and the
              // macro's 0.35 bring it to 0.95 with both at full.
              b.macro ("Terror", "rings harder", { { "ring-level", 0.35f } });
              b.macro ("Dark", "thickens the dark noise", { { "noise-level", 0.35f } });
              b.tag ({ "Dark", "Cinematic" });
          } },
        { "Orangery Downpour", [] (Builder& b)
          {
              texture (b, 0.3f);
              b.noise (1, "Rain Close", 0.8f);
              b.noise (2, "White", 0.35f);
              b.feeds ("noise2", { 2 });
              b.noise (3, "Rain Far", 0.4f);
              // With one filter for each noise, the far rain can stay dull under 3000 Hz while the
              // close rain is open to 10000 Hz. The difference in brightness is what places one
              // behind the other.
              b.feeds ("noise3", { 3 });
              b.filter (1, "Velvet", 10000.0f, 0.0f);
              b.filter (2, "Peak", 3500.0f, 0.3f);
              b.filter (3, "LP", 3000.0f, 0.1f);
              b.reverb (0.5f, 0.3f, 0.2f);
              b.is ("a downpour on an orangery's glass roof: close rain, the hiss of water on glass and the heavier rain beyond");
              b.moves ("the downpour roars on, never the same drop twice");
              b.wheel ({ { "noise2-level", 0.2f } }, "rains harder on the glass");
              b.macro ("Glass", "hisses on the glass", { { "noise2-level", 0.35f } });
              b.macro ("Downpour", "brings the far rain in", { { "noise3-level", 0.35f } });
              b.tag ({ "Noisy", "Ambient" });
          } },
        { "Party Line Choir", [] (Builder& b)
          {
              texture (b, 0.6f);
              b.osc (1, "Formant Voice", 0.55f);
              b.unison (1, 3, 15.0f);
              b.osc (2, "Formant Pair", 0.4f);
              b.pitch (2, 5.0);
              b.noise (1, "Static AM", 0.15f);
              b.filter (1, "BP", 1200.0f, 0.15f);
              // The EQ sharpens what the 1200 Hz band-pass starts: cuts of 12 and 10 dB around a 6
              // dB lift at 1500 Hz leave the narrow middle that a telephone carries.
              b.eq (-12.0f, 6.0f, -10.0f, 1500.0f);
              b.lfo (1, 0.7, "S&H");
              // Only the second voice is stepped, every 1.4 s, so it cuts in and out behind a
              // first voice that stays steady.
              b.route ("lfo1", "osc2-level", 0.3f);
              b.is ("a choir on a party line: voices squeezed through a telephone band, a second conversation cutting in and out under the static");
              b.moves ("the other line breaks in at random");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "clears the line");
              b.macro ("Line", "lets the crossed line through", { { "osc2-level", 0.35f } });
              b.macro ("Static", "fills the line with static", { { "noise-level", 0.3f } });
              b.tag ({ "Vocal", "Vintage" });
          } },
        { "Pond Crickets", [] (Builder& b)
          {
              texture (b, 0.3f);
              b.osc (1, "Triangle Bright", 0.35f);
              b.fixedPitch (1, 3600.0);
              // At 22 Hz the pulses are 45 ms apart, still just separate to the ear. The gallop
              // below has a cycle of 0.71 s and holds about sixteen of them, which makes the
              // bursts.
              b.lfo (1, 22.0, "Pulse 1/4");
              b.route ("lfo1", "osc1-level", 0.4f);
              b.lfo (2, 1.4, "Gallop");
              b.route ("lfo2", "osc1-level", 0.35f);
              b.noise (1, "Rain Far", 0.3f);
              b.feeds ("noise", { 2 });
              b.osc (2, "Sine Warp", 0.3f);
              b.fixedPitch (2, 180.0);
              // LFO 3 is passed because 1 and 2 already shape the cricket. The frog pulses every
              // 0.2 s, but its level changes only every 0.83 s, so about four pulses share a
              // strength and join into one croak, loud or barely there.
              randomStrikes (b, "osc2", 0.2f, 3, 1.2);
              b.filter (1, "Velvet", 9000.0f, 0.0f);
              b.reverb (0.6f, 0.3f, 0.5f);
              b.is ("crickets by a pond: a cricket's pulsed song in galloping bursts, the lapping water and now and then a frog's low croak");
              b.moves ("the cricket sings in bursts; the frog croaks when it pleases");
              b.wheel ({ { "lfo2-rate", 0.1f } }, "makes the crickets sing faster");
              b.macro ("Frogs", "brings the frogs forward", { { "osc2-level", 0.35f } });
              b.macro ("Pond", "raises the water", { { "noise-level", 0.3f } });
              b.tag ({ "Ambient", "Acoustic" });
          } },
        { "Popcorn In Tune", [] (Builder& b)
          {
              texture (b, 0.05f);
              b.osc (1, "Sine Warp", 0.6f);
              b.pitch (1, 12.0);
              // A pop lasts 0.131 s, about 7.6 a second, and the decay to nothing keeps each one
              // short. Its rate is chosen to sit beside the 7.7 Hz pitch LFO below.
              b.ampOf ("osc1", 0.001f, 0.13f, 0.0f, 0.2f);
              b.choose ("osc1-amp-mode", "Loop");
              // At 7.7 Hz a new pitch arrives every 0.13 s, almost one for each pop. The two
              // clocks are set separately, so a change to the pop length needs a matching change
              // here or pitches will jump in mid pop.
              b.lfo (1, 7.7, "S&H");
              b.set ("lfo1-amount", 0.5f);
              // This picks choice 5, counting from 0, out of eight equal parts of the control's
              // range. Adding 0.5 aims at the middle of that part: 5.5 / 8 = 0.6875, between 0.625
              // and 0.75, so rounding can't tip it into a neighbour. It limits the LFO to a few
              // fixed levels, and so the pops to a few pitches.
              b.set ("lfo1-levels", ((float) 5 + 0.5f) / 8.0f);
              b.route ("lfo1", "osc1-pitch", 0.24f);
              b.noise (1, "Popcorn", 0.35f);
              b.feeds ("noise", { 2 });
              b.filter (1, "Velvet", 6000.0f, 0.0f);
              b.reverb (0.3f, 0.2f);
              b.is ("popcorn popping in tune: sine pops an octave up that jump between fixed pitches as fast as they pop, over the pop of the corn");
              b.moves ("a new pop about eight times a second, each on one of a handful of pitches");
              b.wheel ({ { "lfo1-rate", 0.05f } }, "heats the pan: faster pops");
              b.macro ("Kernels", "pops the corn louder", { { "noise-level", 0.35f } });
              b.macro ("Tune", "widens the tune", { { "lfo1-amount", 0.5f } });
              b.tag ({ "Rhythmic", "Bright" });
          } },
        { "Pylon Banshee", [] (Builder& b)
          {
              texture (b, 0.6f);
              b.osc (1, "Sine Warp", 0.5f);
              b.position (1, 0.3f);
              b.pitch (1, 12.0);
              b.lfo (1, 0.9, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // The depth of 0.9 works at half because the LFO amount is 0.5. A cycle at 0.9 Hz
              // takes 1.1 s, the "once a second" of the description.
              b.route ("lfo1", "pitch", 0.9f);
              b.noise (1, "Wind Low", 0.5f);
              b.feeds ("noise", { 2 });
              b.filter (1, "BP", 1500.0f, 0.2f);
              b.reverb (0.7f, 0.35f, 0.4f);
              b.is ("a banshee in the pylons: a wailing tone that howls half an octave up and down over the wind in the cables");
              b.moves ("the wail rises and falls about once a second");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "wails faster");
              // Two offsets work together here: the LFO amount makes the swing wider and "pitch"
              // lifts its centre, so the wider wail also climbs.
              b.macro ("Wail", "wails wider", { { "lfo1-amount", 0.5f }, { "pitch", 0.1f } });
              b.macro ("Cables", "raises the wind", { { "noise-level", 0.35f } });
              b.tag ({ "Cinematic", "Dark" });
          } },
        { "Racetrack at Full Tilt", [] (Builder& b)
          {
              texture (b, 0.2f);
              b.osc (1, "Saw Rolloff", 0.5f);
              b.pitch (1, -12.0);
              b.osc (2, "Square Width", 0.35f);
              // Against the saw at -12 this square is 7 semitones higher, a fifth, which makes the
              // engine sound like several cylinders and not one note.
              b.pitch (2, -5.0);
              // Each pass of the falling saw is one car: a jump to the top, then a steady drop. At
              // 0.8 Hz that takes 1.25 s, the "second and a bit" of the description.
              b.lfo (1, 0.8, "Saw Dn");
              b.route ("lfo1", "pitch", 0.2f);
              // The level uses the same LFO as the pitch, so the car gets quieter exactly as it
              // falls away. A separate LFO would drift against the pitch and break the picture of
              // something passing.
              b.route ("lfo1", "level", 0.15f);
              b.noise (1, "Pink", 0.35f);
              b.filter (1, "Furnace Half", 2500.0f, 0.2f);
              b.saturate (0.35f, "Hard");
              b.is ("a racetrack at full tilt: engines screaming past, each one falling in pitch as it goes by");
              b.moves ("a car passes every second and a bit, its pitch and roar falling away");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "speeds up the race");
              b.macro ("Engines", "drives the engines harder", { { "fx-slot1-drive", 0.4f } });
              b.macro ("Track", "brings the road noise up", { { "noise-level", 0.35f } });
              b.tag ({ "Aggressive", "Noisy" });
          } },
        { "Radio Ghost", [] (Builder& b)
          {
              texture (b, 0.5f);
              b.osc (1, "Vowel Path", 0.45f);
              b.lfo (1, 0.3, "Sine");
              b.route ("lfo1", "osc1-position", 0.4f);
              b.noise (1, "Static AM", 0.4f);
              b.osc (2, "Sine Warp", 0.2f);
              // Two octaves and a fifth up, the whistle stands clear of the voice, and its low
              // level of 0.2 keeps it behind.
              b.pitch (2, 31.0);
              b.lfo (2, 0.2, "Tri");
              // This routes to the second oscillator alone, so the whistle drifts while the voice
              // holds its note. Its 5 s cycle differs from the vowel's 3.3 s, so the two movements
              // don't coincide.
              b.route ("lfo2", "osc2-pitch", 0.05f);
              b.filter (1, "BP", 1000.0f, 0.2f);
              b.is ("a ghost in the radio: a vowel voice fading in and out of the static, with a tuning whistle drifting above it");
              b.moves ("the voice changes its vowel and the whistle drifts as the dial is turned");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "tunes the dial");
              b.macro ("Static", "loses it in static", { { "noise-level", 0.3f } });
              b.macro ("Whistle", "raises the whistle", { { "osc2-level", 0.35f } });
              b.tag ({ "Vintage", "Noisy" });
          } },
        { "Rain On Tin", [] (Builder& b)
          {
              texture (b, 0.2f);
              b.noise (1, "Rain Close", 0.8f);
              b.noise (2, "White", 0.3f);
              b.feeds ("noise2", { 1 });
              b.filter (1, "Velvet", 12000.0f, 0.0f);
              // The resonator is the tin: the noises are the rain that strikes it. It is the sole
              // effect, so its mix is "fx-slot1-reson-mix" in the macro below.
              b.resonator (2400.0f, 0.6f, 0.35f, 0.7f);
              b.is ("rain on a tin roof: close rain drumming on thin metal that rings with every drop");
              b.moves ("the roof rings under the rain");
              b.wheel ({ { "noise2-level", 0.2f } }, "rains harder");
              b.macro ("Tin", "rings the tin harder", { { "fx-slot1-reson-mix", 0.4f } });
              // The wheel moves the same noise, so wheel and macro add up: 0.2 and 0.35 on top of
              // a start of 0.3 give 0.85.
              b.macro ("Rain", "rains harder", { { "noise2-level", 0.35f } });
              b.tag ({ "Noisy", "Metallic" });
          } },
        { "Rain Room", [] (Builder& b)
          {
              texture (b, 0.3f);
              b.noise (1, "Rain Far", 0.8f);
              b.noise (2, "Room Tone", 0.4f);
              b.feeds ("noise2", { 2 });
              b.filter (1, "LP", 6000.0f, 0.05f);
              // The room tone has a filter of its own at 800 Hz. The wheel and the Window macro
              // open filter 1 only, so opening the window brightens the rain and leaves the room
              // as it is.
              b.filter (2, "LP", 800.0f, 0.05f);
              b.convolution (0.7f, 0.3f, 0.5f);
              b.is ("rain heard from inside a room: rain on the window, the quiet of the room and its walls");
              b.moves ("the rain falls steadily outside");
              b.wheel ({ { "filter1-cutoff", 0.15f } }, "opens the window");
              // It shares the cutoff with the wheel, and the two add up to 0.35 with both at full.
              b.macro ("Window", "opens the window", { { "filter1-cutoff", 0.2f } });
              b.macro ("Room", "lets the room ring", { { "fx-slot1-convolution-mix", 0.35f } });
              b.tag ({ "Noisy", "Soft" });
          } },
        { "Rave Woods", [] (Builder& b)
          {
              texture (b, 0.3f);
              b.osc (1, "Super Saw", 0.45f);
              b.unison (1, 5, 20.0f);
              b.filter (1, "LP", 500.0f, 0.2f, "24 dB");
              // The LFO's length is a note value, so it follows the tempo: at 120 beats per minute
              // a quarter note is 0.5 s. A rate in hertz, as used in the other recipes, would slip
              // against the beat.
              b.lfoSynced (1, "1/4", "Saw Dn");
              b.route ("lfo1", "osc1-level", 0.3f);
              b.noise (1, "Wind Low", 0.35f);
              // The wind avoids the steep 500 Hz low-pass that muffles the music. It also means
              // that walking closer with the wheel opens up the saws and not the wind.
              b.feeds ("noise", { 2 });
              b.reverb (0.9f, 0.45f, 0.7f);
              b.is ("a rave in the woods heard from far off: super saws muffled by the trees, pumping on the beat, and the wind in the branches");
              b.moves ("the distant chords pump on every beat");
              b.wheel ({ { "filter1-cutoff", 0.25f } }, "walks closer to the rave");
              // Wheel and macro both open filter 1, by 0.25 and 0.3, so together they go further
              // than either does alone.
              b.macro ("Closer", "walks towards the music", { { "filter1-cutoff", 0.3f } });
              b.macro ("Woods", "raises the wind", { { "noise-level", 0.35f } });
              b.tag ({ "Rhythmic", "Ambient" });
          } },
        { "Red Planet", [] (Builder& b)
          {
              texture (b, 0.8f);
              b.noise (1, "Brown", 0.5f);
              b.noise (2, "Dust Dense", 0.3f);
              // The dust has its own way round the 600 Hz filter, which would otherwise take out
              // the fine high grains that let it be heard over the brown noise.
              b.feeds ("noise2", { 2 });
              b.osc (1, "Triangle Bright", 0.4f);
              b.pitch (1, -12.0);
              b.filter (1, "Canyon", 600.0f, 0.3f);
              b.lfo (1, 0.12, "Wander");
              // A cycle at 0.12 Hz lasts about 8 s, so a 2.5 s hold catches less than a third of
              // the wind's path through the filter.
              b.route ("lfo1", "filter1-cutoff", 0.12f);
              b.reverb (0.85f, 0.35f, 0.7f);
              b.is ("the red planet: a thin wind over red dust and a low triangle drone, in a canyon that has not heard a voice");
              b.moves ("the thin wind wanders through the canyon");
              b.wheel ({ { "noise2-level", 0.25f } }, "raises a dust storm");
              b.macro ("Dust", "raises the dust", { { "noise2-level", 0.35f } });
              b.macro ("Canyon", "opens the canyon", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Cinematic", "Dark" });
          } },
        { "Shape Shifter", [] (Builder& b)
          {
              texture (b, 0.4f);
              b.osc (1, "Saw To Square", 0.55f);
              b.morph (1, "Bend +-", 0.3f);
              b.lfo (1, 0.6, "Tri");
              b.route ("lfo1", "osc1-position", 0.45f);
              b.lfo (2, 0.37, "Sine");
              b.route ("lfo2", "osc1-morph", 0.3f);
              b.osc (2, "Triangle To Square", 0.35f);
              b.pitch (2, 12.0);
              // The rates 0.6, 0.37 and 0.23 Hz give cycles of about 1.7, 2.7 and 4.3 s. They come
              // back together only after 100 s, so saw, bend and upper shape keep meeting in new
              // combinations.
              b.lfo (3, 0.23, "Sine");
              b.route ("lfo3", "osc2-position", 0.45f);
              b.filter (1, "Velvet", 4000.0f, 0.1f);
              b.reverb (0.6f, 0.25f);
              b.is ("a shape shifter: a saw turning into a square and back, bent as it goes, over a triangle an octave up that shifts the other way");
              b.moves ("three slow LFOs never let the shapes settle");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "shifts faster");
              b.macro ("Shift", "bends the shapes harder", { { "osc1-morph", 0.35f } });
              b.macro ("Upper", "brings the upper shape forward", { { "osc2-level", 0.35f } });
              b.tag ({ "Digital" });
          } },
        { "Shimmer Wake", [] (Builder& b)
          {
              texture (b, 0.8f, 2.5f);
              b.osc (1, "Triangle Bright", 0.5f);
              b.position (1, 0.3f);
              b.osc (2, "Sine Warp", 0.35f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet", 3000.0f, 0.05f);
              // The order of the three effects fixes their slots: pitch shift 1, reverb 2, chorus
              // 3. The wheel and both macros address slots 1 and 3, so moving any of these calls
              // means changing those ids.
              b.pitchShift (12.0f, 0.3f, 0.6f);
              b.reverb (0.95f, 0.45f, 0.3f);
              b.chorus (0.35f, 0.4f, 0.15f);
              b.is ("the shimmering wake of a boat: a soft triangle and sine leaving a trail of octave shimmer in a long reverb and a chorus");
              b.moves ("the shimmer climbs up the wake and spreads out");
              b.wheel ({ { "fx-slot1-pitch-feedback", 0.2f } }, "lengthens the wake");
              b.macro ("Shimmer", "brightens the wake", { { "fx-slot1-pitch-mix", 0.3f } });
              // The chorus is the third effect call, hence slot 3.
              b.macro ("Spread", "spreads the chorus", { { "fx-slot3-chorus-mix", 0.4f } });
              b.tag ({ "Bright", "Wide" });
          } },
        { "Shortwave From the Arctic", [] (Builder& b)
          {
              texture (b, 0.3f);
              b.noise (1, "Static AM", 0.5f);
              b.osc (1, "Sine Warp", 0.35f);
              b.pitch (1, 24.0);
              b.lfo (1, 0.15, "Tri");
              // The triangle moves the whistle evenly up and down, like a dial turned by hand. At
              // 0.15 Hz one round takes 6.7 s, so a short note hears it going one way for much of
              // its length.
              b.route ("lfo1", "osc1-pitch", 0.08f);
              b.osc (2, "Square Width", 0.25f);
              b.pitch (2, 12.0);
              // A square at 5 Hz is 0.1 s high and 0.1 s low, so the tone is keyed on and off like
              // a beacon. The depth equals the oscillator's level of 0.25, so the low half can
              // bring it down to silence.
              b.lfo (2, 5.0, "Square");
              b.route ("lfo2", "osc2-level", 0.25f);
              b.filter (1, "BP", 1800.0f, 0.15f);
              b.is ("shortwave from the arctic: static and a whistling heterodyne drifting up and down, with a station keying its beacon");
              b.moves ("the whistle drifts with the ionosphere; the beacon keys five times a second");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "turns the dial");
              b.macro ("Aurora", "lets the static roar", { { "noise-level", 0.3f } });
              b.macro ("Beacon", "brings the beacon through", { { "osc2-level", 0.35f } });
              b.tag ({ "Vintage", "Noisy" });
          } },
        { "Shortwave Hymnal", [] (Builder& b)
          {
              texture (b, 0.5f);
              b.osc (1, "Organ Stops", 0.55f);
              b.osc (2, "Formant Voice", 0.35f);
              b.noise (1, "Static AM", 0.3f);
              b.filter (1, "BP", 1100.0f, 0.15f);
              b.lfo (1, 0.35, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // "level" fades organ, voices and static together, as a weakening signal would. The
              // LFO starts at half, so the Fade macro can double the depth; one fade takes 2.9 s.
              b.route ("lfo1", "level", 0.3f);
              b.is ("a hymn on shortwave: organ and voices through a radio's narrow band, fading in and out with the signal, under static");
              b.moves ("the signal fades and returns every three seconds");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "tunes it in");
              b.macro ("Fade", "deepens the fading", { { "lfo1-amount", 0.5f } });
              b.macro ("Choir", "brings the voices up", { { "osc2-level", 0.35f } });
              b.tag ({ "Vintage", "Vocal" });
          } },
        { "Signal Lost", [] (Builder& b)
          {
              texture (b, 0.2f);
              b.osc (1, "Sine Warp", 0.55f);
              b.pitch (1, 12.0);
              b.lfo (1, 6.0, "S&H");
              b.set ("lfo1-amount", 0.5f);
              // The full depth of 1.0 runs at half through the LFO amount. That is still nearly as
              // large as the tone's level of 0.55, so low random values take it almost to nothing
              // and sound like dropouts.
              b.route ("lfo1", "osc1-level", 1.0f);
              b.noise (1, "Static AM", 0.35f);
              b.lfo (2, 6.0, "S&H");
              // Both LFOs run at 6 Hz. Starting this one half a cycle later puts the static's
              // steps about 83 ms after the tone's, so the noise changes between the breaks
              // instead of on them.
              b.set ("lfo2-phase", 0.5f);
              b.route ("lfo2", "noise-level", 0.3f);
              b.filter (1, "S&H", 6000.0f, 0.2f);
              b.is ("a signal being lost: a tone dropping out and coming back at random, static filling the gaps, decimated");
              b.moves ("the signal breaks up six times a second");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "breaks it up faster");
              b.macro ("Lost", "loses more of it", { { "lfo1-amount", 0.5f } });
              b.macro ("Static", "fills the gaps with static", { { "noise-level", 0.35f } });
              b.tag ({ "Digital", "Noisy" });
          } },
        { "Storm Front Rolling In", [] (Builder& b)
          {
              texture (b, 1.0f, 2.5f);
              b.noise (1, "Wind Low", 0.7f);
              b.noise (2, "Rain Far", 0.5f);
              b.feeds ("noise2", { 2 });
              // The thunder has no feeds call, unlike the rain, so it keeps the default routing.
              b.noise (3, "Sub Boom", 0.4f);
              b.filter (1, "LP", 800.0f, 0.1f);
              // Three octaves above 800 Hz is 800 x 8 = 6400 Hz, reached after 2.4 s, close to the
              // "two and a half seconds" in the description. A slower attack would leave a 2.5 s
              // render with the storm still on its way.
              b.filterEnvelope (1, 3.0f, 2.4f, 1.0f, 1.0f, 2.0f);
              b.filter (2, "Velvet", 8000.0f, 0.0f);
              b.reverb (0.8f, 0.35f, 0.6f);
              b.is ("a storm front rolling in: the wind rising and opening, rain arriving behind it and the thunder's rumble underneath");
              b.moves ("the wind opens up over two and a half seconds as the storm arrives");
              b.wheel ({ { "noise2-level", 0.2f } }, "brings the rain");
              b.macro ("Thunder", "rolls the thunder", { { "noise3-level", 0.35f } });
              b.macro ("Rain", "lets the rain in", { { "noise2-level", 0.35f } });
              b.tag ({ "Noisy", "Cinematic" });
          } },
        { "Substation Psalm", [] (Builder& b)
          {
              texture (b, 0.6f);
              b.osc (1, "Organ Registration", 0.45f);
              b.osc (2, "Square Width", 0.35f);
              // The hum is fixed at 100 Hz, as the description says, so the psalm can move over it
              // without the transformers changing pitch.
              b.fixedPitch (2, 100.0);
              b.noise (1, "Static AM", 0.2f);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              b.filter (2, "LP", 700.0f, 0.3f);
              // The square goes to its own resonant low-pass at 700 Hz. The wheel opens that
              // filter, which lets more of the square's harmonics buzz while the organ stays as it
              // was.
              b.feeds ("osc2", { 2 });
              b.reverb (0.8f, 0.35f, 0.5f);
              b.is ("a psalm in a substation: an organ chord sung over the hundred-hertz hum of transformers and the crackle of the lines");
              b.moves ("the hum never stops under the psalm");
              b.wheel ({ { "filter2-cutoff", 0.2f } }, "buzzes the transformers");
              b.macro ("Hum", "raises the hum", { { "osc2-level", 0.35f } });
              b.macro ("Crackle", "crackles the lines", { { "noise-level", 0.35f } });
              b.tag ({ "Dark", "Noisy" });
          } },
        { "Tape Ghosts", [] (Builder& b)
          {
              texture (b, 0.8f);
              b.osc (1, "Formant Width", 0.5f);
              b.noise (1, "Tape Hiss", 0.2f);
              b.filter (1, "Tallow Short", 2500.0f, 0.1f);
              // The echo comes before the drift, so it is slot 1, as the wheel and the Ghosts
              // macro expect, and the wow is laid over the repeats as well as the voice.
              b.delay (0.28f, 0.65f, 0.35f, false, "Tape");
              b.drift (0.4f, 0.3f);
              b.is ("ghosts on tape: a faint voice feeding round a tape echo until it is more echo than voice, hissing and wowing");
              b.moves ("the voice repeats and blurs on the tape");
              b.wheel ({ { "fx-slot1-delay-feedback", 0.15f } }, "feeds the loop");
              b.macro ("Ghosts", "feeds the tape echo", { { "fx-slot1-delay-mix", 0.45f } });
              b.macro ("Hiss", "raises the hiss", { { "noise-level", 0.3f } });
              b.tag ({ "Vintage", "Vocal" });
          } },
        { "Trench Below the Shelf", [] (Builder& b)
          {
              texture (b, 1.0f, 2.5f);
              b.osc (1, "Sine Warp", 0.55f);
              b.pitch (1, -24.0);
              b.osc (2, "Phase Saw", 0.3f);
              b.pitch (2, -12.0);
              b.noise (1, "Bass Drone", 0.35f);
              b.filter (1, "Canyon", 300.0f, 0.3f);
              b.lfo (1, 0.1, "Sine");
              // A swell at 0.1 Hz takes ten seconds. A 2.5 s hold hears a quarter of it, and since
              // only the saw is routed, the sine and the drone hold the floor meanwhile.
              b.route ("lfo1", "osc2-level", 0.15f);
              b.reverb (0.95f, 0.4f, 0.9f);
              b.is ("the trench below the continental shelf: sines two octaves down, a droning hum and a dark saw swelling and fading far below");
              b.moves ("the saw swells up from the trench every ten seconds");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "shines a light down");
              b.macro ("Trench", "deepens the drone", { { "noise-level", 0.35f } });
              b.macro ("Shelf", "brings up the saw", { { "osc2-level", 0.35f } });
              b.tag ({ "Dark", "Cinematic" });
          } },
        { "Tundra Wind at Night", [] (Builder& b)
          {
              texture (b, 0.8f);
              b.noise (1, "Wind Low", 0.7f);
              b.noise (2, "White", 0.45f);
              b.feeds ("noise2", { 2 });
              b.filter (1, "LP", 2500.0f, 0.1f);
              b.filter (2, "BP", 1800.0f, 0.2f);
              b.lfo (1, 0.2, "Wander");
              // The route names filter 2, where the white noise goes, so the thin whistle travels
              // while the low wind on filter 1 stays still beneath it.
              b.route ("lfo1", "filter2-cutoff", 0.2f);
              b.reverb (0.8f, 0.35f, 0.4f);
              b.is ("wind over the tundra at night: a low wind and a thin whistling band that moves across the empty land");
              b.moves ("the whistle moves unevenly across the wind");
              b.wheel ({ { "noise2-level", 0.2f } }, "makes it whistle");
              b.macro ("Night", "deepens the night", { { "fx-slot1-reverb-mix", 0.3f } });
              b.macro ("Whistle", "raises the whistle", { { "noise2-level", 0.35f } });
              b.tag ({ "Noisy", "Dark" });
          } },
        { "Updraft Over the Ridge", [] (Builder& b)
          {
              texture (b, 0.8f, 2.5f);
              b.noise (1, "Pink", 0.6f);
              b.osc (1, "Saw Opening", 0.35f);
              // The wave starts at position 0 because the envelope routed to it below does the
              // opening. A higher start would leave less of the range to climb.
              b.position (1, 0.0f);
              b.filter (1, "LP", 400.0f, 0.2f, "12 dB");
              // 3.5 octaves above 400 Hz is about 4500 Hz. The 2.4 s attack is the same as in the
              // mod envelope, so the air and the saw open together.
              b.filterEnvelope (1, 3.5f, 2.4f, 1.0f, 1.0f, 2.0f);
              b.modEnvelope (1, 2.4f, 0.5f, 1.0f, 2.0f);
              b.route ("modenv1", "osc1-position", 0.9f);
              b.reverb (0.8f, 0.35f);
              b.is ("an updraft over the ridge: air and an opening saw swept upward as the wind climbs the slope");
              b.moves ("the air opens higher and higher over two and a half seconds");
              b.wheel ({ { "filter1-cutoff", 0.2f } }, "lifts the air");
              b.macro ("Updraft", "rises further", { { "filter1-env", 0.1f } });
              b.macro ("Ridge", "brings up the saw", { { "osc1-level", 0.35f } });
              b.tag ({ "Noisy", "Cinematic" });
          } },
        { "Vine Dream", [] (Builder& b)
          {
              texture (b, 1.0f);
              b.osc (1, "Phase Weave", 0.5f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, 7.0);
              b.lfo (1, 0.2, "Wander");
              b.set ("lfo1-amount", 0.5f);
              // The depth is tiny, 0.006, because only the fifth is bent: a small drift against
              // the steady first oscillator is heard as slow beating. The position route is a
              // hundred times as deep, since a change of shape doesn't put anything out of tune.
              b.route ("lfo1", "osc2-pitch", 0.006f);
              b.route ("lfo1", "osc1-position", 0.6f);
              b.filter (1, "Velvet", 2500.0f, 0.1f);
              b.chorus (0.5f, 0.5f, 0.12f);
              b.reverb (0.8f, 0.35f);
              b.is ("a dream of vines: a woven wave and a fifth curling slowly, their tendrils drifting in pitch through a deep chorus");
              b.moves ("the tendrils wander and curl");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "grows faster");
              b.macro ("Vines", "curls them further", { { "lfo1-amount", 0.5f } });
              b.macro ("Dream", "deepens the dream", { { "fx-slot1-chorus-mix", 0.35f } });
              b.tag ({ "Soft", "Ambient" });
          } },
        { "Vinyl Dust", [] (Builder& b)
          {
              texture (b, 0.2f);
              b.noise (1, "Vinyl Crackle", 0.8f);
              b.noise (2, "Tape Hiss", 0.4f);
              b.feeds ("noise2", { 2 });
              b.osc (1, "Saw Rolloff", 0.25f);
              b.filter (1, "Velvet", 9000.0f, 0.0f);
              b.filter (2, "LP", 5000.0f, 0.1f);
              // The music gets a third filter at 700 Hz, well below the 9000 and 5000 Hz left to
              // crackle and hiss. That contrast puts the record's surface in front and the music
              // behind it, and the wheel can open the music without touching the surface.
              b.feeds ("osc1", { 3 });
              b.filter (3, "LP", 700.0f, 0.2f);
              b.is ("the dust of vinyl: crackle and hiss of an old record with the music far beneath it, muffled");
              b.moves ("the crackle spits and pops in its own time");
              b.wheel ({ { "filter3-cutoff", 0.25f } }, "turns the music up");
              // The crackle starts at 0.8 and gets 0.2, which takes it to 1.0; the hiss starts at
              // 0.4 and has room for 0.3.
              b.macro ("Dust", "adds dust to the groove", { { "noise-level", 0.2f }, { "noise2-level", 0.3f } });
              b.macro ("Music", "lets the music through", { { "osc1-level", 0.4f } });
              b.tag ({ "Vintage", "Noisy" });
          } },
        { "Waterphone in the Cave", [] (Builder& b)
          {
              texture (b, 0.4f);
              b.osc (1, "Sine Warp", 0.45f);
              b.position (1, 0.0f);
              b.pitch (1, 12.0);
              b.osc (2, "Sine Warp", 0.4f);
              b.position (2, 0.0f);
              // 13.3 semitones above the first rod is a ratio of about 2.16, not a whole number,
              // so the two don't fuse into one note. A value of 12 would make it a plain octave.
              b.pitch (2, 12.0 + 13.3);
              b.osc (3, "Metallic Glass", 0.3f);
              // 21 semitones above the first rod is a ratio of about 3.36, again off the harmonic
              // series. The common 12 is written apart, so the set of rods can be moved without
              // disturbing the intervals.
              b.pitch (3, 12.0 + 21.0);
              b.feeds ("osc3", { 1 });
              b.lfo (1, 0.5, "Wander");
              b.set ("lfo1-amount", 0.5f);
              // The whole voice is bent, so the three rods slide together and keep their odd
              // intervals, as if the water moved under them all.
              b.route ("lfo1", "pitch", 0.08f);
              b.filter (1, "Chime", 1800.0f, 0.25f);
              b.reverb (0.95f, 0.45f, 0.5f);
              b.is ("a waterphone in a cave: bowed metal rods at unrelated pitches, the water inside bending them, echoing off rock");
              b.moves ("the water sloshes and bends the rods slowly out of tune");
              b.wheel ({ { "pitch", 0.05f } }, "tilts the waterphone");
              b.macro ("Water", "sloshes harder", { { "lfo1-amount", 0.5f } });
              b.macro ("Rods", "bows the high rods", { { "osc3-level", 0.3f }, { "osc2-level", 0.2f } });
              b.tag ({ "Metallic", "Cinematic" });
          } },
        { "Wind Tunnel", [] (Builder& b)
          {
              texture (b, 0.5f);
              b.noise (1, "White", 0.7f);
              b.noise (2, "Wind Low", 0.5f);
              b.feeds ("noise2", { 1 });
              b.filter (1, "BP", 900.0f, 0.25f);
              b.lfo (1, 0.4, "Tri");
              b.set ("lfo1-amount", 0.5f);
              // The route is deep, 0.6, but runs at half through the LFO amount until the Roar
              // macro adds the rest. At 0.4 Hz one sweep takes 2.5 s, so the hold contains exactly
              // one.
              b.route ("lfo1", "filter1-cutoff", 0.6f);
              b.filter (2, "LP", 12000.0f, 0.0f);
              b.reverb (0.5f, 0.3f, 0.3f);
              b.is ("a wind tunnel: a roar of white noise and wind through a broad band-pass that howls up and down the tunnel");
              b.moves ("the howl sweeps up and down every two and a half seconds");
              b.wheel ({ { "lfo1-rate", 0.1f } }, "spins the fans faster");
              // The resonance goes down, from 0.25 towards 0.05, which broadens the band, while
              // the LFO amount goes up. The howl becomes less of a whistle and travels further.
              b.macro ("Roar", "widens the howl", { { "filter1-res", -0.2f }, { "lfo1-amount", 0.5f } });
              b.macro ("Fans", "brings up the low wind", { { "noise2-level", 0.35f } });
              b.tag ({ "Noisy", "Aggressive" });
          } },
    };
    return recipes;
}
} // namespace brevalon::sounddesign
