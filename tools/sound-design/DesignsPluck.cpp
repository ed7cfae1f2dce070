// The plucked sounds: every note dies away by itself (the renders hold C3
// for half a second and listen for three). Strings, tines, bars, bells and
// stranger plucks, each with its own body and space.

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // The pluck voice: an instant attack, a decay to silence.
    void pluck (Builder& b, float decay, float release = 0.3f)
    {
        // Sustain is zero, so a held key falls silent once the decay has run out, and the release
        // only matters when the key is let go before that. With a decay of 0.9 and the half-second
        // hold of the renders, the release takes over while the note is still sounding. The
        // one-millisecond attack is the snap of the pluck.
        b.amp (0.001f, decay, 0.0f, release);
        // A default playing hint. Recipes that behave differently under a held key, or want a
        // certain way of playing, call plays again after pluck with their own words.
        b.plays ("play short notes and fast lines; each note dies away by itself");
        // Every recipe goes through pluck and none sets the loudness again, so this one figure
        // applies to the whole list. Changing it changes the level asked of all the plucks
        // together.
        b.loudness (-18.0f);
        b.tag ({ "Short" });
    }

    void wheelOpens (Builder& b, float amount = 0.25f) { b.wheel ({ { "filter1-cutoff", amount } }, "opens the filter"); }
} // namespace

const std::vector<Recipe>& pluckRecipes()
{
    // Built on the first call and kept for the rest of the program; since C++11 the language makes
    // that first build happen once even with several threads. Each entry pairs a display name with
    // a lambda that captures nothing, so no sound is designed here: the work happens when a caller
    // runs the lambda on a Builder. The entries stand in alphabetical order by name.
    static const std::vector<Recipe> recipes {
        { "Atoll Pluck Shore", [] (Builder& b)
          {
              // Each recipe calls pluck first and then adds or replaces. Keep that order: an amp
              // or plays call meant to change the shared voice has to come after pluck, or pluck's
              // own settings would be the last ones made.
              pluck (b, 0.9f);
              b.osc (1, "Pluck Position", 0.7f);
              b.position (1, 0.4f);
              b.filter (1, "LP", 1200.0f, 0.2f, "24 dB");
              // The four last numbers are attack, decay, sustain and release, as in amp. The
              // filter closes in 0.25 seconds while the note takes 0.9, so the brightness is a
              // flash on the attack and the tail is dull.
              b.filterEnvelope (1, 3.0f, 0.001f, 0.25f, 0.0f, 0.2f);
              // Effects take their slots in the order they are called: the delay is slot 1 and the
              // reverb after it slot 2. The macros name the slot in their parameter ids, such as
              // fx-slot1-delay-mix, so swapping or inserting effect calls means renaming those ids
              // too. A dotted eighth is three quarters of a beat, 0.375 seconds at 120 beats a
              // minute.
              b.syncedDelay ("1/8D", 0.35f, 0.22f, true);
              b.reverb (0.45f, 0.15f, 0.5f);
              b.is ("a bright pluck on an atoll's shore: a plucked wave with dotted echoes washing from side to side like small waves");
              b.moves ("the echoes lap left and right and fade");
              b.velocityToFilter (1.5f);
              b.macro ("Shore", "brings the waves closer", { { "fx-slot1-delay-mix", 0.3f } });
              b.macro ("Sun", "brightens the pluck", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Bright" });
          } },
        { "Balafon Buzz", [] (Builder& b)
          {
              pluck (b, 0.7f);
              b.osc (1, "Triangle Bright", 0.7f);
              b.osc (2, "Sine Warp", 0.3f);
              // Pitch is in semitones from the played key. 24 is two octaves, four times the
              // frequency.
              b.pitch (2, 24.0);
              // ampOf gives one source an envelope of its own in place of the shared one. The
              // overtone is gone in 0.12 seconds against the bar's 0.7, which makes it part of the
              // strike and not of the ring.
              b.ampOf ("osc2", 0.001f, 0.12f, 0.0f, 0.05f);
              b.noise (1, "Crackle Fine", 0.25f);
              // The buzz decays in 0.5 seconds, a little ahead of the bar's 0.7, so it thins out
              // first and the bar is left ringing alone at the end.
              b.ampOf ("noise", 0.001f, 0.5f, 0.0f, 0.2f);
              b.filter (1, "Peak", 500.0f, 0.3f);
              // The amount is how strongly the filter counts. At 0.7 the gourd's resonance colours
              // the bar without replacing it.
              b.amount (1, 0.7f);
              b.is ("a balafon: a wooden bar over a gourd, its spider-silk membrane buzzing as the bar rings");
              b.moves ("the membrane's buzz decays with the bar");
              b.velocityToFilter (1.0f);
              b.macro ("Buzz", "buzzes the membrane harder", { { "noise-level", 0.35f } });
              b.macro ("Gourd", "moves the gourd's resonance up", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Acoustic", "Noisy" });
          } },
        { "Bounce Pane Harp", [] (Builder& b)
          {
              pluck (b, 1.0f);
              b.osc (1, "Pluck Position", 0.7f);
              b.position (1, 0.25f);
              b.filter (1, "Pane", 1500.0f, 0.3f);
              // This delay is set in seconds and does not follow the tempo, unlike syncedDelay. At
              // 0.11 seconds about nine reflections fall within the one-second decay, so they
              // overlap the ringing string instead of following it as separate echoes.
              b.delay (0.11f, 0.45f, 0.3f, true);
              b.is ("a harp whose notes bounce off window panes: a plucked string through a glassy notch and quick ping-pong reflections");
              b.moves ("the reflections bounce back and forth and die away");
              b.velocityToFilter (1.0f);
              // Both ids point at slot 1, which holds only as long as the delay stays the first
              // effect called in this recipe.
              b.macro ("Bounce", "bounces longer and louder", { { "fx-slot1-delay-feedback", 0.3f }, { "fx-slot1-delay-mix", 0.25f } });
              b.macro ("Pane", "moves the glassy notch", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Glassy" });
          } },
        { "Clawhammer Banjo", [] (Builder& b)
          {
              pluck (b, 0.8f);
              b.osc (1, "Stiff String", 0.75f);
              b.position (1, 0.8f);
              b.filter (1, "Bleach Fine", 250.0f, 0.1f);
              b.filter (2, "Note Comb", 1000.0f, 0.7f);
              // The string goes to both filters: filter 1 cuts the lows and filter 2, the comb
              // tuned to the note, is the drum head. Without this call the two roles would depend
              // on the default routing.
              b.feeds ("osc1", { 1, 2 });
              b.amount (2, 0.4f);
              b.is ("a clawhammer banjo: a bright, stiff string twanging against its drum head, the lows cut short");
              b.moves ("the twang rings and stops quickly");
              b.velocityToFilter (1.0f);
              // The wheel and the Twang macro push the same resonance, which already starts high
              // at 0.7, so both take small steps. Raise one and check the two together at full
              // travel.
              b.wheel ({ { "filter2-res", 0.1f } }, "rings the head longer");
              b.macro ("Twang", "twangs harder", { { "filter2-res", 0.15f } });
              b.macro ("Head", "thins the drum head", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Acoustic", "Bright" });
          } },
        { "Cold Zither Morning", [] (Builder& b)
          {
              pluck (b, 1.4f, 0.5f);
              b.osc (1, "Stiff String", 0.65f);
              b.position (1, 0.5f);
              // Two unison voices with a slight detune make the paired strings; the slow beating
              // between them is the shimmer that is heard as the note fades.
              b.unison (1, 2, 5.0f);
              b.filter (1, "Frost Half", 180.0f, 0.15f);
              // The sympathetic strings come before the reverb so that they sit in slot 1, where
              // the Strings macro looks for fx-slot1-string-mix.
              b.string (1.0f, 0.3f, 0.3f, 0.2f);
              b.reverb (0.5f, 0.2f, 0.2f);
              b.is ("a zither on a cold morning: paired metal strings, thin and bright, ringing with their sympathetic strings");
              b.moves ("the paired strings shimmer as they fade");
              b.velocityToFilter (1.0f);
              b.macro ("Cold", "thins it colder", { { "filter1-cutoff", 0.25f } });
              b.macro ("Strings", "lets the sympathetic strings ring", { { "fx-slot1-string-mix", 0.4f } });
              b.tag ({ "Acoustic", "Glassy" });
          } },
        { "Comb Mallet", [] (Builder& b)
          {
              pluck (b, 0.8f);
              b.osc (1, "Triangle Bright", 0.8f);
              b.noise (1, "Pink", 0.6f);
              // The noise is a knock of 20 milliseconds with no attack at all. It is there to set
              // the comb ringing, and a longer burst would be heard as hiss on top of the tone.
              b.ampOf ("noise", 0.0f, 0.02f, 0.0f, 0.02f);
              b.filter (1, "Note Comb", 700.0f, 0.8f);
              b.amount (1, 0.3f);
              b.is ("a mallet struck through a comb: a triangle and a knock of noise, rung by a comb tuned to the note");
              b.moves ("the comb rings the knock into a tone");
              b.velocityToFilter (1.0f);
              b.macro ("Comb", "rings the comb longer", { { "filter1-res", 0.12f } });
              // Harder means both louder and longer here: the second target stretches the
              // 20-millisecond knock, so the comb gets more to ring on.
              b.macro ("Mallet", "hits harder", { { "noise-level", 0.4f }, { "noise-amp-decay", 0.12f } });
              b.tag ({ "Metallic" });
          } },
        { "Copper Kalimba in Sun", [] (Builder& b)
          {
              pluck (b, 1.0f, 0.4f);
              b.osc (1, "Sine Warp", 0.7f);
              b.position (1, 0.3f);
              b.osc (2, "Sine Warp", 0.3f);
              b.position (2, 0.0f);
              // 30.8 semitones is about 5.9 times the note, deliberately not a whole multiple,
              // which is what makes the overtone sound like a tine and not like a harmonic of a
              // string.
              b.pitch (2, 30.8);
              // The overtone lasts 0.15 seconds of the tine's one second. The Thumb macro raises
              // its level only, so even at full travel it remains a flick on the stroke.
              b.ampOf ("osc2", 0.001f, 0.15f, 0.0f, 0.1f);
              b.filter (1, "Kiln", 3000.0f, 0.1f);
              b.reverb (0.35f, 0.15f, 0.3f);
              b.is ("a copper kalimba in the sun: a warm tine with its bright, out-of-tune overtone flicking on the thumb stroke");
              b.moves ("the overtone flicks and is gone; the tine rings a second");
              b.velocityToFilter (1.0f);
              b.macro ("Thumb", "flicks the overtone harder", { { "osc2-level", 0.35f } });
              b.macro ("Sun", "warms the copper", { { "osc1-position", 0.4f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Dew Drop", [] (Builder& b)
          {
              pluck (b, 0.7f);
              b.osc (1, "Sine Warp", 0.75f);
              b.position (1, 0.2f);
              // With no attack the envelope starts at its top and falls to zero, so the pitch
              // begins high and lands on the played note after 0.35 seconds.
              b.modEnvelope (1, 0.0f, 0.35f, 0.0f, 0.1f);
              // A depth of 1 on pitch comes to about twelve semitones, going by the recipes that
              // state their bend: 0.42 for five, 0.58 for seven and 0.17 for two. Here 0.45 gives
              // a little over five.
              b.route ("modenv1", "pitch", 0.45f);
              b.filter (1, "LP", 2500.0f, 0.1f);
              // The filter's decay of 0.4 seconds is kept close to the pitch envelope's 0.35 so
              // that brightness and pitch fall as one gesture. Change one and the other should
              // follow.
              b.filterEnvelope (1, 2.0f, 0.001f, 0.4f, 0.0f, 0.2f);
              b.delay (0.18f, 0.3f, 0.2f, true);
              b.is ("a dew drop: a small sine that drops five semitones as it falls, with tiny echoes");
              b.moves ("the pitch and the brightness fall together in a third of a second");
              b.macro ("Drop", "falls further", { { "modenv1-decay", 0.08f } });
              b.macro ("Echo", "brings the echoes up", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Soft" });
          } },
        { "Digital Harp", [] (Builder& b)
          {
              pluck (b, 1.1f);
              b.osc (1, "Bit Crush", 0.65f);
              b.filter (1, "LP", 2000.0f, 0.2f, "24 dB");
              b.filterEnvelope (1, 2.5f, 0.001f, 0.3f, 0.0f, 0.2f);
              // The crusher is called before the reverb, which puts it in slot 1 for the Bits
              // macro.
              b.crush (10.0f, 0.25f, 0.3f);
              b.reverb (0.4f, 0.15f);
              b.is ("a harp made of numbers: a bit-crushed wave plucked through a low-pass, further decimated by a crusher");
              b.moves ("each pluck glitters and steps away");
              b.velocityToFilter (1.5f);
              b.macro ("Bits", "crushes harder", { { "fx-slot1-crush-mix", 0.4f } });
              b.macro ("Strings", "opens the filter", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Digital" });
          } },
        { "Drone Sitar", [] (Builder& b)
          {
              pluck (b, 1.2f, 0.5f);
              b.osc (1, "Stiff String", 0.55f);
              b.position (1, 0.7f);
              b.osc (2, "Formant Buzz", 0.55f);
              b.pitch (2, -12.0);
              // Sustain is 1 for both drone strings, against zero for the plucked one, so the
              // drone stays at full level under a held key and fades over 0.4 seconds when it is
              // released. This is why the recipe needs a playing hint of its own.
              b.ampOf ("osc2", 0.02f, 0.1f, 1.0f, 0.4f);
              b.osc (3, "Saw Rolloff", 0.3f);
              // Five semitones down is a fourth below the key, and with osc2 at twelve down the
              // drone sounds the octave and the fourth together.
              b.pitch (3, -5.0);
              b.ampOf ("osc3", 0.02f, 0.1f, 1.0f, 0.4f);
              // Wherever a recipe in this list uses a third oscillator it also says which filter
              // takes it. Here the drone string goes through the same comb as the plucked one, so
              // the bridge buzz covers both.
              b.feeds ("osc3", { 1 });
              b.filter (1, "Note Comb", 1000.0f, 0.75f);
              b.amount (1, 0.5f);
              b.string (1.2f, 0.3f, 0.4f, 0.2f);
              b.is ("a sitar with its drone: a plucked string buzzing on its bridge over drone strings an octave and a fourth below that sound while the key is held");
              b.moves ("the pluck fades, the drone holds until the key is let go");
              b.plays ("play melodies over held keys: each key plucks and sets its drone going until it is released");
              b.wheel ({ { "pitch", 0.08f } }, "bends the string");
              // The two drone strings move by the same amount, which keeps their starting
              // difference of 0.55 to 0.3 as the macro turns.
              b.macro ("Drone", "brings the drone up", { { "osc2-level", 0.3f }, { "osc3-level", 0.3f } });
              b.macro ("Jawari", "buzzes the bridge harder", { { "filter1-amount", 0.6f } });
              b.tag ({ "Acoustic" });
          } },
        { "Dub Chord", [] (Builder& b)
          {
              // The chord itself is over in 0.35 seconds. At 120 beats a minute the first
              // dotted-eighth echo arrives after 0.375, just as the dry chord has died, so the two
              // do not blur.
              pluck (b, 0.35f, 0.2f);
              b.osc (1, "Saw Rolloff", 0.55f);
              b.osc (2, "Square Width", 0.35f);
              b.filter (1, "BP", 900.0f, 0.3f);
              // One key sounds the whole triad, so the hint below asks for single keys. The chord
              // takes no effect slot: the delay after it is still slot 1, as the wheel and the Dub
              // macro expect.
              b.chord ("Triad");
              b.syncedDelay ("1/8D", 0.4f, 0.3f, false, "Tape");
              b.reverb (0.35f, 0.15f, 0.6f);
              b.is ("a dub chord: a triad from every key, a saw and a square through a band-pass, thrown into a dotted tape echo");
              b.moves ("the echo repeats the chord every dotted eighth and fades");
              b.plays ("play single keys on the off-beat: each one is a whole chord with its echo");
              b.wheel ({ { "fx-slot1-delay-feedback", 0.3f } }, "lets the echo run on");
              b.macro ("Dub", "sends more to the echo", { { "fx-slot1-delay-mix", 0.35f } });
              b.macro ("Skank", "opens the band-pass", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Rhythmic", "Vintage" });
          } },
        { "Dub Pluck", [] (Builder& b)
          {
              pluck (b, 0.4f, 0.15f);
              b.osc (1, "Phase Pulse", 0.7f);
              b.filter (1, "LP", 700.0f, 0.45f, "24 dB");
              b.filterEnvelope (1, 3.0f, 0.001f, 0.15f, 0.0f, 0.1f);
              // A dotted quarter is a beat and a half, 0.75 seconds at 120 beats a minute. The
              // pluck lasts 0.4, so each echo stands in the clear, first on one side and then on
              // the other.
              b.syncedDelay ("1/4D", 0.45f, 0.3f, true, "Tape");
              b.convolution (0.6f, 0.15f, 0.4f);
              b.is ("a dub pluck: a short, resonant pulse that ping-pongs through a dotted-quarter tape echo into a spring-like room");
              b.moves ("the echoes fly from side to side");
              b.velocityToFilter (1.5f);
              b.macro ("Echo", "feeds the echo", { { "fx-slot1-delay-mix", 0.35f } });
              b.macro ("Pluck", "opens the filter", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Rhythmic" });
          } },
        { "Forge Chimes Ringing", [] (Builder& b)
          {
              pluck (b, 1.6f, 0.6f);
              b.osc (1, "Sine Warp", 0.55f);
              b.position (1, 0.0f);
              b.osc (2, "Sine Warp", 0.45f);
              b.position (2, 0.0f);
              // 17.58 semitones is 2.76 times the note, since twelve times the base-two logarithm
              // of 2.76 is 17.58. The 29.2 of osc3 is 5.4 times in the same way. These are ratios
              // of a struck bar, so rounding them to whole semitones would lose the metal.
              b.pitch (2, 17.58);
              b.osc (3, "Sine Warp", 0.35f);
              b.position (3, 0.0f);
              b.pitch (3, 29.2);
              // The highest partial has 0.6 seconds while osc1 and osc2 keep the shared 1.6. That
              // difference is what makes the upper end of the chime die first.
              b.ampOf ("osc3", 0.001f, 0.6f, 0.0f, 0.3f);
              b.feeds ("osc3", { 1 });
              // The ring modulator is not an effect and takes no slot; its macro id is plain
              // ring-level.
              b.ring (0.15f);
              b.filter (1, "Chime", 1500.0f, 0.2f);
              b.reverb (0.45f, 0.2f, 0.3f);
              b.is ("chimes ringing at the forge: struck bars with partials at 2.76 and 5.4 times the note, a little ring modulation on them, through a chime filter");
              b.moves ("the upper partials die first; the bar rings on a second and a half");
              b.velocityToFilter (1.0f);
              b.macro ("Forge", "rings the metal harder", { { "ring-level", 0.35f } });
              // The two upper bars are raised together and the fundamental is left alone, so the
              // macro changes the balance of the partials as well as the level.
              b.macro ("Anvil", "strengthens the upper partials", { { "osc2-level", 0.35f }, { "osc3-level", 0.3f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Geiger Counter Harp", [] (Builder& b)
          {
              pluck (b, 1.0f);
              b.osc (1, "Pluck Position", 0.7f);
              b.position (1, 0.3f);
              b.noise (1, "Geiger", 0.4f);
              b.ampOf ("noise", 0.001f, 1.0f, 0.0f, 0.3f);
              b.filter (1, "Velvet", 2500.0f, 0.1f);
              b.filter (2, "HP", 2000.0f, 0.1f);
              // The clicks go only to the high-pass, filter 2, and the harp keeps filter 1 to
              // itself. That separation lets the Harp macro move filter1-cutoff without changing
              // the sound of the counter.
              b.feeds ("noise", { 2 });
              b.reverb (0.4f, 0.15f);
              b.is ("a harp beside a geiger counter: plucked strings with the counter's random clicks around every note");
              b.moves ("the clicks tick at random while the string rings");
              b.velocityToFilter (1.0f);
              b.macro ("Counts", "makes the counter click harder", { { "noise-level", 0.4f } });
              b.macro ("Harp", "brightens the harp", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Noisy", "Digital" });
          } },
        { "Glass Rod Pluck", [] (Builder& b)
          {
              pluck (b, 1.1f);
              b.osc (1, "Metallic Glass", 0.6f);
              b.position (1, 0.5f);
              b.osc (2, "Sine Warp", 0.4f);
              // Twelve semitones is exactly twice the frequency, so the sine joins the glass wave
              // as a clean octave with no beating of its own.
              b.pitch (2, 12.0);
              b.filter (1, "Frost Half", 400.0f, 0.25f);
              b.reverb (0.5f, 0.2f, 0.2f);
              b.is ("a plucked glass rod: a metallic glass wave and a pure octave, its lows shaved off, clear and cold");
              b.moves ("the rod rings a second and fades");
              b.velocityToFilter (1.0f);
              b.macro ("Rod", "thins the rod", { { "filter1-cutoff", 0.25f } });
              b.macro ("Glass", "brightens the glass", { { "osc1-position", 0.4f } });
              b.tag ({ "Glassy", "Bright" });
          } },
        { "Glockenstrike at Midnight", [] (Builder& b)
          {
              pluck (b, 1.3f, 0.5f);
              b.osc (1, "Sine Warp", 0.5f);
              b.position (1, 0.0f);
              // The bar itself sounds an octave above the key, and the overtones are tuned from
              // the bar: 12 plus 17.58 is 29.58 and 12 plus 29.2 is 41.2. Moving this pitch means
              // moving the other two by the same number of semitones.
              b.pitch (1, 12.0);
              b.osc (2, "Sine Warp", 0.45f);
              b.position (2, 0.0f);
              b.pitch (2, 29.58);
              b.ampOf ("osc2", 0.001f, 0.7f, 0.0f, 0.3f);
              b.osc (3, "Sine Warp", 0.25f);
              b.position (3, 0.0f);
              b.pitch (3, 41.2);
              // The decays shorten as the partials rise: 1.3 seconds for the bar, 0.7 for the
              // first overtone and 0.3 for the second. The strike is rich and the tail almost a
              // plain tone.
              b.ampOf ("osc3", 0.001f, 0.3f, 0.0f, 0.2f);
              b.feeds ("osc3", { 1 });
              b.noise (1, "Pink", 0.15f);
              // Ten milliseconds of noise with no attack, heard as the tick of the hammer and not
              // as a sound with a pitch or length.
              b.ampOf ("noise", 0.0f, 0.01f, 0.0f, 0.01f);
              b.filter (1, "Velvet", 9000.0f, 0.0f);
              b.reverb (0.6f, 0.25f, 0.8f);
              b.is ("a glockenspiel struck at midnight: steel bars an octave up with their overtones at 2.76 and 5.4 times the note, a hard tick, in a dark room");
              b.moves ("the overtones die fast; the bar rings on");
              b.velocityToFilter (1.0f);
              b.macro ("Strike", "strikes harder: more overtone", { { "osc2-level", 0.35f }, { "noise-level", 0.3f } });
              b.macro ("Midnight", "darkens the room", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Gold Harp", [] (Builder& b)
          {
              pluck (b, 1.3f, 0.5f);
              b.osc (1, "Pluck Position", 0.7f);
              b.position (1, 0.2f);
              b.filter (1, "Velvet", 2500.0f, 0.1f);
              // The sustain of 0.1 leaves the filter slightly open for as long as the key is held,
              // so the string keeps a little warmth after the first half second of brightness.
              b.filterEnvelope (1, 1.5f, 0.001f, 0.5f, 0.1f, 0.3f);
              b.string (1.4f, 0.25f, 0.5f, 0.1f);
              b.reverb (0.55f, 0.22f, 0.4f);
              b.is ("a golden concert harp: a warm plucked string with the resonance of its soundboard, in a concert hall");
              b.moves ("the string blooms and rings down gently");
              b.velocityToFilter (1.0f);
              b.macro ("Gold", "brightens the pluck", { { "filter1-cutoff", 0.3f } });
              b.macro ("Soundboard", "opens the soundboard", { { "fx-slot1-string-mix", 0.4f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Harmonic Tap", [] (Builder& b)
          {
              pluck (b, 0.9f);
              b.osc (1, "Sine Warp", 0.6f);
              b.position (1, 0.1f);
              // Octave and twelfth are the second and third harmonics of the played key. 19.02
              // semitones is three times the frequency almost exactly, where the tempered 19 would
              // be very slightly flat. The fundamental itself is left out, which is what makes it
              // a harmonic.
              b.pitch (1, 12.0);
              b.osc (2, "Sine Warp", 0.45f);
              b.pitch (2, 19.02);
              b.noise (1, "White", 0.1f);
              b.ampOf ("noise", 0.0f, 0.005f, 0.0f, 0.01f);
              b.filter (1, "Feather", 300.0f, 0.1f);
              b.is ("a tapped harmonic: a finger touching the string at its node, the octave and the twelfth ringing glassy and pure");
              b.moves ("the harmonic rings and fades");
              b.velocityToFilter (0.5f);
              b.macro ("Node", "moves towards the twelfth", { { "osc2-level", 0.35f } });
              // Each oscillator has a decay of its own even when pluck set them alike, so a macro
              // that lengthens the note has to name both. With one left out, the octave and the
              // twelfth would part as the macro turns.
              b.macro ("Ring", "lets the harmonic ring longer", { { "osc1-amp-decay", 0.1f }, { "osc2-amp-decay", 0.1f } });
              b.tag ({ "Clean", "Glassy" });
          } },
        { "Ice Pluck", [] (Builder& b)
          {
              pluck (b, 0.8f);
              b.osc (1, "Crystal Chime", 0.65f);
              b.filter (1, "Frost", 300.0f, 0.3f);
              // The delay goes ahead of the reverb and takes slot 1. Neither is reached by this
              // recipe's macros, which work on the filter and the wave only.
              b.delay (0.14f, 0.3f, 0.2f);
              b.reverb (0.6f, 0.2f, 0.2f);
              b.is ("a pluck of ice: crystal partials through a cold forty-eight-decibel high-pass, with a short echo");
              b.moves ("the ice cracks and glints away");
              b.velocityToFilter (1.0f);
              b.macro ("Ice", "freezes it thinner", { { "filter1-cutoff", 0.25f } });
              b.macro ("Crystal", "brightens the crystal", { { "osc1-position", 0.4f } });
              b.tag ({ "Glassy", "Bright" });
          } },
        { "Icicle", [] (Builder& b)
          {
              pluck (b, 0.45f, 0.2f);
              b.osc (1, "FM Bell", 0.55f);
              // The bell is two octaves up and the sine one, so nothing sounds at the pitch of the
              // key itself. That keeps the icicle small even when low notes are played.
              b.pitch (1, 24.0);
              b.osc (2, "Sine Warp", 0.45f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet", 10000.0f, 0.0f);
              b.reverb (0.4f, 0.18f, 0.1f);
              b.is ("an icicle: a tiny FM bell two octaves up and a sine one octave up, a quick glassy tink");
              b.moves ("a tink and it is gone");
              b.velocityToFilter (1.0f);
              b.macro ("Icicle", "lengthens the icicle", { { "osc1-amp-decay", 0.1f }, { "osc2-amp-decay", 0.1f } });
              b.macro ("Tink", "brightens the bell", { { "osc1-position", 0.45f } });
              b.tag ({ "Glassy", "Bright" });
          } },
        { "Mandolin Tremolo", [] (Builder& b)
          {
              pluck (b, 1.2f, 0.5f);
              // This replaces the envelope that pluck has just set. The sustain of 0.6 keeps the
              // strings sounding under a held key; with pluck's zero the tremolo would fade away
              // after 1.2 seconds. Because it replaces, changes to the numbers in the line above
              // have no effect on the level.
              b.amp (0.001f, 1.0f, 0.6f, 0.5f);
              b.osc (1, "Pluck Position", 0.65f);
              b.position (1, 0.65f);
              b.unison (1, 2, 2.0f);
              // Both strings of the course start from the same point of the wave on each note, so
              // the attack of the first stroke is the same every time.
              b.start (1, "Reset");
              // A falling saw jumps to its top and sinks, which is the shape of a pick stroke. At
              // eight a second each stroke has 0.125 seconds, so the half-second hold of the
              // renders contains four of them.
              b.lfo (1, 8.0, "Saw Dn");
              // The amount starts at half so that the Tremolo macro, which moves this same
              // parameter, has room to dig in further.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-level", 0.7f);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              b.reverb (0.4f, 0.18f);
              b.is ("a mandolin played tremolo: a double course of strings picked eight times a second for as long as the key is held");
              b.moves ("the pick repeats the note in fast tremolo strokes");
              b.plays ("hold notes for tremolo; each note keeps being picked while held and dies away after");
              b.wheel ({ { "lfo1-rate", 0.06f } }, "picks faster");
              b.macro ("Tremolo", "picks harder", { { "lfo1-amount", 0.5f } });
              b.macro ("Course", "spreads the paired strings and brightens them", { { "osc1-spread", 0.06f }, { "filter1-cutoff", 0.2f } });
              b.tag ({ "Acoustic" });
          } },
        { "Mbira Buzz", [] (Builder& b)
          {
              pluck (b, 1.0f, 0.4f);
              b.osc (1, "Sine Warp", 0.65f);
              b.position (1, 0.25f);
              b.osc (2, "Sine Warp", 0.25f);
              // 27 semitones is about 4.8 times the note, off the harmonic series, so it reads as
              // the clang of the tine and not as a second note.
              b.pitch (2, 27.0);
              b.ampOf ("osc2", 0.001f, 0.2f, 0.0f, 0.1f);
              b.noise (1, "Dust Dense", 0.3f);
              // The rattle lasts 0.8 seconds against 0.2 for the overtone and 1.0 for the tine, so
              // the caps go on well after the stroke but stop before the tine does.
              b.ampOf ("noise", 0.001f, 0.8f, 0.0f, 0.3f);
              b.filter (1, "Lattice", 900.0f, 0.2f);
              b.is ("an mbira with bottle caps: thumbed metal tines with their bright overtone and the rattling buzz of the caps");
              b.moves ("the caps rattle on while the tine rings");
              b.velocityToFilter (1.0f);
              b.macro ("Caps", "rattles the caps harder", { { "noise-level", 0.35f } });
              b.macro ("Tines", "brightens the tine", { { "osc2-level", 0.3f } });
              b.tag ({ "Acoustic", "Noisy" });
          } },
        { "Morning Bead", [] (Builder& b)
          {
              pluck (b, 0.5f, 0.2f);
              b.osc (1, "Triangle Bright", 0.65f);
              b.position (1, 0.6f);
              b.osc (2, "Sine Warp", 0.3f);
              // Nineteen semitones is an octave and a fifth, within a hair of three times the
              // frequency, so the sine blends into the triangle instead of standing out as another
              // note.
              b.pitch (2, 19.0);
              b.filter (1, "Velvet Fine", 5000.0f, 0.0f);
              b.delay (0.21f, 0.25f, 0.15f);
              b.is ("a bead of morning light: a bright little triangle and a sine a twelfth up, round and quick, with a short echo");
              b.moves ("a quick bead of sound and a small echo");
              b.velocityToFilter (1.0f);
              b.macro ("Dew", "brings up the twelfth", { { "osc2-level", 0.35f } });
              b.macro ("Light", "brightens the triangle", { { "osc1-position", 0.35f } });
              b.tag ({ "Bright", "Soft" });
          } },
        { "Muted Strings", [] (Builder& b)
          {
              pluck (b, 0.3f, 0.1f);
              b.osc (1, "Pluck Position", 0.75f);
              b.position (1, 0.5f);
              b.filter (1, "LP", 900.0f, 0.15f, "24 dB");
              // The snap is a tenth of a second of brightness in a note of 0.3. The Snap macro
              // works on the depth of this envelope, filter1-env, and the Damp macro on the length
              // of the note.
              b.filterEnvelope (1, 1.5f, 0.001f, 0.1f, 0.0f, 0.05f);
              b.is ("muted strings: a pluck damped by the palm, thumpy and short, with a little snap of brightness");
              b.moves ("each note thumps and stops");
              b.velocityToFilter (1.5f);
              b.macro ("Damp", "lifts the palm: longer notes", { { "osc1-amp-decay", 0.12f } });
              b.macro ("Snap", "snaps brighter", { { "filter1-env", 0.15f } });
              b.tag ({ "Acoustic" });
          } },
        { "Night Pluck", [] (Builder& b)
          {
              pluck (b, 1.0f, 0.4f);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.osc (2, "Sine Warp", 0.4f);
              b.pitch (2, -12.0);
              b.filter (1, "Velvet Deep", 500.0f, 0.25f);
              // The glow closes in 0.35 seconds while the note lasts a full second. Both
              // oscillators, the saw and the sine an octave below, are in the dark for the rest of
              // it.
              b.filterEnvelope (1, 2.0f, 0.001f, 0.35f, 0.0f, 0.2f);
              b.reverb (0.6f, 0.25f, 0.9f);
              b.is ("a night pluck: a dark saw and a low sine in a deep low-pass, into a dark room");
              b.moves ("a small glow of filter on the attack, then darkness");
              b.velocityToFilter (1.5f);
              b.macro ("Moon", "lets some moonlight into the filter", { { "filter1-cutoff", 0.3f } });
              b.macro ("Night", "deepens the room", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Dark" });
          } },
        { "Nylon Ghost", [] (Builder& b)
          {
              pluck (b, 1.2f, 0.6f);
              b.osc (1, "Pluck Position", 0.6f);
              b.position (1, 0.15f);
              b.filter (1, "Velvet", 1800.0f, 0.1f);
              // The octave shift is called before the reverb, so it is the effect in slot 1 that
              // the Ghost macro raises.
              b.pitchShift (12.0f, 0.2f, 0.4f);
              b.reverb (0.6f, 0.3f, 0.5f);
              b.is ("the ghost of a nylon guitar: a soft plucked string with a pale octave shimmer rising out of it");
              b.moves ("a ghostly octave hangs above each note");
              b.velocityToFilter (1.0f);
              b.macro ("Ghost", "raises the shimmer", { { "fx-slot1-pitch-mix", 0.35f } });
              b.macro ("Nylon", "brightens the string", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Acoustic", "Ambient" });
          } },
        { "Nylon Room", [] (Builder& b)
          {
              pluck (b, 1.4f, 0.5f);
              b.osc (1, "Pluck Position", 0.7f);
              b.position (1, 0.3f);
              // A peak at 220 Hz stands in for the boom of the guitar's body. The Body macro moves
              // the amount of this filter and not its cutoff, so the boom gets stronger without
              // changing pitch.
              b.filter (1, "Peak", 220.0f, 0.2f);
              b.amount (1, 0.6f);
              b.string (1.2f, 0.2f, 0.6f, 0.0f);
              // The sympathetic string took slot 1, so the room is slot 2, and the Room macro says
              // fx-slot2. It is the one macro in the list that reaches past the first slot.
              b.convolution (0.5f, 0.22f, 0.5f);
              b.is ("a nylon-string guitar in a wooden room: a warm pluck with the boom of the guitar's body and the room around it");
              b.moves ("the body booms briefly with each note");
              b.velocityToFilter (1.0f);
              b.macro ("Body", "deepens the body", { { "filter1-amount", 0.3f } });
              b.macro ("Room", "lets the room ring", { { "fx-slot2-convolution-mix", 0.35f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Palm Mute", [] (Builder& b)
          {
              // The release of 0.08 seconds matters as much as the short decay: a key let go early
              // is cut off at once, which keeps fast chugs apart.
              pluck (b, 0.25f, 0.08f);
              b.osc (1, "Saw Rolloff", 0.7f);
              b.filter (1, "LP", 600.0f, 0.25f, "24 dB");
              b.filterEnvelope (1, 2.0f, 0.001f, 0.12f, 0.0f, 0.05f);
              b.saturate (0.55f, "Hard");
              b.is ("a palm-muted electric guitar chug: a saw damped short and driven through a hard amp");
              b.moves ("every note chugs and stops");
              b.plays ("play chugging rhythms on low notes; each note is muted short");
              b.velocityToFilter (1.5f);
              b.macro ("Gain", "turns the amp up", { { "fx-slot1-drive", 0.35f } });
              b.macro ("Palm", "lifts the palm: brighter and longer", { { "filter1-cutoff", 0.2f }, { "osc1-amp-decay", 0.08f } });
              b.tag ({ "Aggressive", "Dirty" });
          } },
        { "Paper Crane Flight", [] (Builder& b)
          {
              pluck (b, 0.9f);
              b.osc (1, "Noise Formant", 0.5f);
              b.osc (2, "Triangle Bright", 0.45f);
              b.pitch (2, 12.0);
              b.lfo (1, 9.0, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // The flutter moves only the wave position of the formant. The triangle an octave up
              // stays still, so the note keeps a steady pitch under the rustle.
              b.route ("lfo1", "osc1-position", 0.4f);
              b.filter (1, "BP", 2500.0f, 0.2f);
              b.delay (0.3f, 0.3f, 0.15f, true);
              b.is ("a paper crane taking flight: a papery formant rustling nine times a second over a soft triangle octave");
              b.moves ("the paper wings flutter as the note flies off into echoes");
              b.velocityToFilter (1.0f);
              b.macro ("Wings", "flutters harder", { { "lfo1-amount", 0.5f }, { "osc1-position", 0.2f } });
              b.macro ("Flight", "flies further into the echoes", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Soft", "Noisy" });
          } },
        { "Ping 80", [] (Builder& b)
          {
              pluck (b, 0.8f);
              b.osc (1, "Sine Warp", 0.65f);
              // The level is zero on purpose. This sine is never heard by itself: osc1 uses the
              // next oscillator as its modulator, so osc2 only has to run at the right pitch.
              // Taking it out as silent would take the FM with it.
              b.osc (2, "Sine Warp", 0.0f);
              b.pitch (2, 12.0);
              b.xmod (1, "Next", 0.5f);
              b.modEnvelope (1, 0.0f, 0.2f, 0.0f, 0.1f);
              // The depth rests at 0.5 and the envelope adds 0.4 on the attack, gone again after
              // 0.2 seconds. The Ping macro raises the resting part, so the whole note gets
              // brighter and not just the flash.
              b.route ("modenv1", "osc1-xmod-depth", 0.4f);
              // 0.375 seconds is a dotted eighth at 120 beats a minute, but as a fixed time it
              // stays there when the tempo changes.
              b.delay (0.375f, 0.35f, 0.25f, true);
              b.is ("an eighties digital ping: a sine phase-modulated an octave up, the modulation flashing on the attack, bouncing in echoes");
              b.moves ("the FM flashes and settles; the echoes bounce from side to side");
              b.velocityToFilter (1.0f);
              b.macro ("Ping", "pings brighter", { { "osc1-xmod-depth", 0.35f } });
              b.macro ("Echo", "brings the echoes up", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "FM", "Digital" });
          } },
        { "Pizzicato Field", [] (Builder& b)
          {
              pluck (b, 0.15f, 0.08f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.unison (1, 3, 8.0f);
              b.filter (1, "LP", 900.0f, 0.1f, "12 dB");
              // The filter closes in 0.08 seconds, about half of the 0.15 the note lasts, so even
              // this short pluck has a bright front and a dark end.
              b.filterEnvelope (1, 2.0f, 0.001f, 0.08f, 0.0f, 0.05f);
              b.reverb (0.6f, 0.15f, 0.6f);
              b.is ("a field of pizzicato strings: a small section plucking short, each note gone in a fraction of a second, in an open hall");
              b.moves ("each pluck is short; the hall holds a little of it");
              b.velocityToFilter (1.0f);
              b.macro ("Section", "spreads the section", { { "osc1-spread", 0.15f } });
              b.macro ("Bright", "plucks brighter", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Acoustic" });
          } },
        { "Pluck Played Backwards", [] (Builder& b)
          {
              pluck (b, 0.05f, 0.05f);
              // This replaces pluck's envelope with its mirror image: a rise of 0.35 seconds and
              // then a drop of 0.05. The pluck call above still matters for the loudness and the
              // tag.
              b.amp (0.35f, 0.05f, 0.0f, 0.05f);
              b.osc (1, "Pluck Position", 0.7f);
              b.filter (1, "LP", 400.0f, 0.2f, "24 dB");
              // The filter rises over the same 0.35 seconds as the level, and the zero decay shuts
              // it at once when the top is reached. Keep the two attacks equal, or the brightness
              // and the level no longer arrive together.
              b.filterEnvelope (1, 3.0f, 0.35f, 0.0f, 0.05f, 0.05f);
              b.reverb (0.45f, 0.2f);
              b.is ("a pluck played backwards: it swells up from nothing, brightening, and stops dead where the attack should have been");
              b.moves ("the level and the filter rise for a third of a second, then cut");
              b.plays ("play notes a little ahead of the beat: each one arrives at its end");
              b.macro ("Reverse", "swells in more slowly", { { "osc1-amp-attack", 0.06f } });
              b.macro ("Tape", "opens the filter", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Evolving" });
          } },
        { "Pluck Up", [] (Builder& b)
          {
              pluck (b, 0.8f);
              b.osc (1, "Saw Rolloff", 0.65f);
              b.osc (2, "Square Width", 0.35f);
              // The bend is the attack: the pitch climbs for 0.45 seconds, just inside the
              // half-second hold of the renders. A sustain of 1 keeps it at the top, and the long
              // release of 3 seconds holds it nearly there while the note fades in 0.3, so no drop
              // in pitch is heard on letting go.
              b.modEnvelope (1, 0.45f, 0.3f, 1.0f, 3.0f);
              b.route ("modenv1", "pitch", 0.42f);
              b.filter (1, "LP", 1500.0f, 0.3f, "24 dB");
              b.filterEnvelope (1, 1.5f, 0.15f, 0.3f, 0.3f, 0.2f);
              b.is ("a pluck that bends up: a saw and a square whose pitch climbs five semitones as the note rings");
              b.moves ("the note swoops up a fourth in under half a second");
              b.velocityToFilter (1.0f);
              // Negative, because a shorter attack is a faster bend. The distance is unchanged.
              b.macro ("Up", "bends up faster", { { "modenv1-attack", -0.15f } });
              b.macro ("Bright", "opens the filter", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Bright" });
          } },
        { "Pop Spark", [] (Builder& b)
          {
              pluck (b, 0.25f, 0.1f);
              b.osc (1, "Sine Warp", 0.7f);
              b.modEnvelope (1, 0.0f, 0.04f, 0.0f, 0.03f);
              // At about twelve semitones to 1, this starts the sine some eighteen semitones high,
              // and the envelope brings it down in 0.04 seconds. That is too quick to follow as a
              // glide and is heard as a pop.
              b.route ("modenv1", "pitch", 1.5f);
              b.noise (1, "Crackle Coarse", 0.3f);
              b.ampOf ("noise", 0.0f, 0.06f, 0.0f, 0.05f);
              b.filter (1, "Velvet", 6000.0f, 0.0f);
              b.crush (6.0f, 0.5f, 0.25f);
              b.is ("a pop and a spark: a sine that snaps down from high above with a burst of crackle, crushed a little");
              b.moves ("a pop, a spark and silence");
              b.velocityToFilter (1.0f);
              // Level and length rise together; the crackle lasts only 0.06 seconds, so more level
              // alone would give a sharper click and hardly more spark.
              b.macro ("Spark", "sparks harder", { { "noise-level", 0.6f }, { "noise-amp-decay", 0.1f } });
              b.macro ("Pop", "crushes harder", { { "fx-slot1-crush-mix", 0.4f } });
              b.tag ({ "Digital", "Noisy" });
          } },
        { "Rain on the Kalimba", [] (Builder& b)
          {
              pluck (b, 1.1f, 0.4f);
              b.osc (1, "Sine Warp", 0.65f);
              b.position (1, 0.15f);
              b.osc (2, "Sine Warp", 0.2f);
              b.pitch (2, 30.0);
              b.ampOf ("osc2", 0.001f, 0.15f, 0.0f, 0.1f);
              b.noise (1, "Rain Close", 0.3f);
              // The rain comes in over 0.05 seconds so that it does not blur the stroke, and its
              // 1.2 seconds run slightly past the tine's 1.1, leaving a little rain at the end.
              b.ampOf ("noise", 0.05f, 1.2f, 0.0f, 0.4f);
              b.filter (1, "Velvet", 5000.0f, 0.0f);
              b.reverb (0.4f, 0.15f);
              b.is ("rain falling on a kalimba: a soft tine with its bright overtone and close rain around every note");
              b.moves ("the rain patters as the tine fades");
              b.velocityToFilter (1.0f);
              b.macro ("Rain", "rains harder", { { "noise-level", 0.35f } });
              b.macro ("Tine", "flicks the overtone harder", { { "osc2-level", 0.35f } });
              b.tag ({ "Acoustic", "Noisy" });
          } },
        { "Reward for the Patient", [] (Builder& b)
          {
              pluck (b, 2.0f, 0.4f);
              b.osc (1, "Pluck Position", 0.55f);
              b.osc (2, "Bloom", 0.5f);
              // The bloom takes half a second to reach its top, the same half second the renders
              // hold the key, so they catch it just as it arrives. A key let go sooner releases
              // the bloom before it is full.
              b.ampOf ("osc2", 0.5f, 0.8f, 0.0f, 0.4f);
              b.filter (1, "Velvet", 1500.0f, 0.1f);
              // The filter opens over 0.6 seconds, alongside the bloom, then falls to its sustain
              // of 0.2 at once because the decay is zero.
              b.filterEnvelope (1, 2.0f, 0.6f, 0.0f, 0.2f, 0.3f);
              b.reverb (0.5f, 0.2f);
              b.is ("a pluck that rewards patience: a plain pluck, then an additive bloom rising out of it half a second later");
              b.moves ("hold the note and the bloom arrives; let go and it fades");
              b.plays ("play and hold: the longer the note, the more of the bloom you hear");
              // Negative, so that turning the macro up shortens the bloom's attack.
              b.macro ("Patience", "brings the bloom in sooner", { { "osc2-amp-attack", -0.1f } });
              b.macro ("Reward", "brightens the bloom", { { "osc2-position", 0.45f } });
              b.tag ({ "Evolving", "Soft" });
          } },
        { "Rosewood Marimba", [] (Builder& b)
          {
              pluck (b, 0.9f, 0.3f);
              b.osc (1, "Sine Warp", 0.65f);
              b.osc (2, "Sine Warp", 0.35f);
              // Two octaves up, four times the note, is a whole multiple, so unlike the metal bars
              // in this list the overtone fuses with the bar and sounds like wood. It lasts 0.2
              // seconds of the bar's 0.9.
              b.pitch (2, 24.0);
              b.ampOf ("osc2", 0.001f, 0.2f, 0.0f, 0.1f);
              b.noise (1, "Pink", 0.12f);
              b.ampOf ("noise", 0.0f, 0.01f, 0.0f, 0.01f);
              b.filter (1, "Undertow", 2200.0f, 0.15f);
              b.reverb (0.35f, 0.15f, 0.5f);
              b.is ("a rosewood marimba: a warm sine bar with its quick double-octave overtone and a soft mallet knock, with a deep resonator");
              b.moves ("the overtone fades first, the resonator hums the bar down");
              b.velocityToFilter (1.0f);
              b.macro ("Mallets", "uses harder mallets", { { "osc2-level", 0.35f }, { "noise-level", 0.3f } });
              b.macro ("Resonator", "deepens the resonator", { { "filter1-amount", 0.35f } });
              b.tag ({ "Acoustic", "Warm" });
          } },
        { "Scatter Harp", [] (Builder& b)
          {
              pluck (b, 1.0f, 0.4f);
              b.osc (1, "Pluck Position", 0.65f);
              b.position (1, 0.55f);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              // Sample and hold picks a new random value seven times a second, about one every 143
              // milliseconds, and holds it in between, so the place in the stereo field jumps and
              // does not glide.
              b.lfo (1, 7.0, "S&H");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "voice-stereo-balance", 0.8f);
              b.delay (0.13f, 0.4f, 0.25f, true);
              b.is ("a scattered harp: plucked strings thrown to random places in the stereo field, with quick echoes scattering after them");
              b.moves ("each note lands at a random place left or right");
              b.velocityToFilter (1.0f);
              b.macro ("Scatter", "scatters wider", { { "lfo1-amount", 0.5f } });
              b.macro ("Echoes", "adds more echoes", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Wide" });
          } },
        { "Six Strings", [] (Builder& b)
          {
              pluck (b, 1.5f, 0.5f);
              b.osc (1, "Stiff String", 0.65f);
              b.position (1, 0.4f);
              b.filter (1, "Peak", 180.0f, 0.2f);
              b.amount (1, 0.65f);
              b.filter (2, "Velvet", 3500.0f, 0.1f);
              // The string feeds both filters: the peak at 180 Hz is the body and the
              // low-resonance filter at 3500 Hz the brightness of the strings. The wheel then
              // works on filter 2 and the Body macro on filter 1 without getting in each other's
              // way.
              b.feeds ("osc1", { 1, 2 });
              b.string (1.5f, 0.3f, 0.5f, 0.1f);
              b.is ("a steel-string acoustic guitar: a stiff string, the body's boom and the other five strings ringing in sympathy");
              b.moves ("the open strings ring along as each note fades");
              b.velocityToFilter (1.0f);
              b.wheel ({ { "filter2-cutoff", 0.25f } }, "brightens the strings");
              b.macro ("Strings", "lets the other strings ring", { { "fx-slot1-string-mix", 0.4f } });
              b.macro ("Body", "booms the body", { { "filter1-amount", 0.3f } });
              b.tag ({ "Acoustic" });
          } },
        { "Slingshot Over the Fence", [] (Builder& b)
          {
              pluck (b, 0.6f);
              b.osc (1, "Triangle Bright", 0.6f);
              b.osc (2, "Saw Rolloff", 0.35f);
              // Up in 0.05 seconds and back down in 0.45, half a second in all, with zero sustain
              // so that the note lands on the pitch of the key. The depth of 0.58 is seven
              // semitones.
              b.modEnvelope (1, 0.05f, 0.45f, 0.0f, 0.1f);
              b.route ("modenv1", "pitch", 0.58f);
              b.filter (1, "LP", 2500.0f, 0.2f, "24 dB");
              b.delay (0.4f, 0.3f, 0.2f, true);
              b.is ("a slingshot over the fence: the note is pulled back, flies up seven semitones and falls away as it sails over");
              b.moves ("the pitch flies up in a twentieth of a second and arcs down over half a second");
              b.velocityToFilter (1.0f);
              b.macro ("Pull", "pulls harder: flies higher", { { "modenv1-sustain", 0.2f } });
              b.macro ("Fence", "echoes from the far side", { { "fx-slot1-delay-mix", 0.3f } });
              b.tag ({ "Bright" });
          } },
        { "Slipping Pick", [] (Builder& b)
          {
              pluck (b, 0.9f);
              b.osc (1, "Pluck Position", 0.65f);
              b.position (1, 0.75f);
              b.noise (1, "White", 0.2f);
              // The scrape needs 0.03 seconds to rise, where the string needs 0.001. That delay
              // puts it after the attack; with no attack it would merge into the pluck.
              b.ampOf ("noise", 0.03f, 0.02f, 0.0f, 0.02f);
              b.modEnvelope (1, 0.0f, 0.25f, 0.0f, 0.1f);
              // The negative depth starts the note flat, by about 0.6 of a semitone at twelve
              // semitones to 1, and the decay lets it rise into tune over 0.25 seconds.
              b.route ("modenv1", "pitch", -0.05f);
              b.filter (1, "Velvet", 3000.0f, 0.15f);
              b.is ("a pick that slips: a plucked string that sags up into tune while the pick scrapes off the string a moment after");
              b.moves ("the pitch settles in a quarter second; the scrape follows the attack");
              b.velocityToFilter (1.0f);
              b.macro ("Slip", "scrapes harder", { { "noise-level", 0.4f } });
              b.macro ("Pick", "brightens the pick", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Acoustic" });
          } },
        { "Snapped Pizz", [] (Builder& b)
          {
              pluck (b, 0.12f, 0.05f);
              b.osc (1, "Saw Rolloff", 0.6f);
              b.noise (1, "Snare Fizz", 0.3f);
              b.ampOf ("noise", 0.0f, 0.02f, 0.0f, 0.02f);
              b.filter (1, "LP", 1400.0f, 0.15f, "24 dB");
              // Three lengths nest inside each other: the crack of noise takes 0.02 seconds, the
              // brightness 0.06 and the string itself 0.12.
              b.filterEnvelope (1, 2.0f, 0.001f, 0.06f, 0.0f, 0.04f);
              b.is ("a snapped pizzicato: the string pulled up and snapped against the fingerboard, a crack and a short note");
              b.moves ("a crack and the string is stopped");
              b.velocityToFilter (1.0f);
              b.macro ("Snap", "snaps harder", { { "noise-level", 0.6f } });
              b.macro ("String", "opens the tone", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Acoustic" });
          } },
        { "Solar Sail", [] (Builder& b)
          {
              pluck (b, 1.2f, 0.5f);
              b.osc (1, "Super Saw", 0.6f);
              b.unison (1, 5, 20.0f);
              b.filter (1, "LP", 1800.0f, 0.2f, "24 dB");
              b.filterEnvelope (1, 3.0f, 0.001f, 0.5f, 0.0f, 0.3f);
              // The shimmer is called before the reverb so that it takes slot 1 for the Sun macro.
              b.pitchShift (12.0f, 0.2f, 0.3f);
              b.reverb (0.55f, 0.25f, 0.3f);
              b.width (1.0f);
              b.is ("a solar sail: five super saws plucked wide and bright, with an octave shimmer catching the light");
              b.moves ("the sail opens bright and folds away");
              b.velocityToFilter (1.5f);
              b.macro ("Sun", "catches more light", { { "fx-slot1-pitch-mix", 0.35f } });
              b.macro ("Sail", "spreads the sail wider", { { "osc1-spread", 0.2f } });
              b.tag ({ "Wide", "Bright" });
          } },
        { "Spiral Pluck", [] (Builder& b)
          {
              pluck (b, 1.0f);
              b.osc (1, "Phase Saw", 0.65f);
              b.filter (1, "LP", 2000.0f, 0.25f, "24 dB");
              b.filterEnvelope (1, 2.0f, 0.001f, 0.4f, 0.0f, 0.2f);
              b.lfo (1, 6.0, "Sine");
              // The sine swings the pan from side to side and back in a sixth of a second, so a
              // full one-second decay has room for six turns.
              b.route ("lfo1", "osc1-pan", 0.5f);
              b.phaser (0.45f, 0.6f, 0.6f, 0.5f);
              b.is ("a spiralling pluck: a phase-distorted saw that circles the stereo field six times a second through a fast phaser");
              b.moves ("the note spins around as it decays");
              b.velocityToFilter (1.0f);
              b.macro ("Spiral", "spins faster", { { "lfo1-rate", 0.08f } });
              b.macro ("Phase", "deepens the phaser", { { "fx-slot1-phaser-feedback", 0.4f } });
              b.tag ({ "Wide", "Evolving" });
          } },
        { "Steel Pan", [] (Builder& b)
          {
              pluck (b, 1.2f, 0.4f);
              b.osc (1, "Sine Warp", 0.6f);
              b.position (1, 0.35f);
              b.osc (2, "Sine Warp", 0.35f);
              b.pitch (2, 12.0);
              b.osc (3, "Sine Warp", 0.2f);
              b.pitch (3, 19.0);
              b.feeds ("osc3", { 1 });
              b.ampOf ("osc3", 0.001f, 0.4f, 0.0f, 0.2f);
              b.modEnvelope (1, 0.0f, 0.03f, 0.0f, 0.02f);
              // A depth of 0.02 is roughly a quarter of a semitone, gone in 0.03 seconds: enough
              // to be felt as steel giving under the hammer but not heard as a bend.
              b.route ("modenv1", "pitch", 0.02f);
              b.filter (1, "Chime", 1000.0f, 0.15f);
              b.is ("a steel pan: a hammered note with its tuned octave and twelfth, the pan's metallic ring around it");
              b.moves ("a little bend of the steel on the strike, then a long ring");
              b.velocityToFilter (1.0f);
              b.macro ("Steel", "rings the metal harder", { { "filter1-res", 0.3f } });
              b.macro ("Tuning", "brings the octave up", { { "osc2-level", 0.35f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Steel Tongue", [] (Builder& b)
          {
              pluck (b, 1.6f, 0.5f);
              // Only the attack differs from what pluck has just set: six milliseconds in place of
              // one, which takes the click off and makes the strike soft. The decay and release
              // repeat the line above, so a change of length has to be made here to be heard.
              b.amp (0.006f, 1.6f, 0.0f, 0.5f);
              b.osc (1, "Sine Warp", 0.65f);
              b.position (1, 0.1f);
              b.osc (2, "Sine Warp", 0.3f);
              // 15.2 semitones is an octave and a little over three, about 2.4 times the note.
              b.pitch (2, 15.2);
              b.filter (1, "Velvet", 4000.0f, 0.0f);
              b.reverb (0.5f, 0.2f, 0.4f);
              b.is ("a steel tongue drum: soft-struck tongues of steel, a pure tone with a round minor-third overtone above its octave");
              b.moves ("the tongue hums on after a soft strike");
              b.velocityToFilter (1.0f);
              b.macro ("Tongue", "raises the overtone", { { "osc2-level", 0.35f } });
              b.macro ("Hall", "lets it ring in a hall", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Metallic", "Soft" });
          } },
        { "Thumb Comb", [] (Builder& b)
          {
              pluck (b, 1.1f, 0.3f);
              b.osc (1, "Music Box", 0.6f);
              // The comb is tuned to the note and turned to a high resonance, so it lengthens each
              // tooth. Its amount of 0.3 keeps the plain music-box wave in front.
              b.filter (1, "Note Comb", 1500.0f, 0.7f);
              b.amount (1, 0.3f);
              b.filter (2, "HP", 300.0f, 0.0f);
              b.is ("a music comb under the thumb: music-box teeth plucked one by one, each ringing through a comb tuned to it");
              b.moves ("each tooth rings and fades");
              b.velocityToFilter (1.0f);
              b.macro ("Teeth", "rings the teeth longer", { { "filter1-res", 0.15f } });
              b.macro ("Box", "brightens the teeth", { { "osc1-position", 0.4f } });
              b.tag ({ "Metallic", "Glassy" });
          } },
        { "Tower Bells", [] (Builder& b)
          {
              pluck (b, 1.7f, 0.6f);
              b.osc (1, "Tubular Bell", 0.55f);
              b.osc (2, "Sine Warp", 0.45f);
              b.position (2, 0.0f);
              // 15.16 semitones is 2.4 times the note, a pure minor third of 6 to 5 above the
              // octave. The tempered 15 would be slightly flat of it.
              b.pitch (2, 15.16);
              b.osc (3, "Sine Warp", 0.35f);
              b.position (3, 0.0f);
              // The hum an octave below has no envelope of its own and so rings the full 1.7
              // seconds along with the bell and the tierce.
              b.pitch (3, -12.0);
              b.feeds ("osc3", { 1 });
              b.filter (1, "Velvet", 6000.0f, 0.0f);
              b.reverb (0.6f, 0.25f, 0.4f);
              b.is ("tower bells: a tubular bell with its minor-third tierce above the octave and the hum an octave below");
              b.moves ("the bell strikes and its tierce and hum ring down");
              b.velocityToFilter (1.0f);
              b.macro ("Tierce", "strengthens the tierce", { { "osc2-level", 0.35f } });
              b.macro ("Hum", "deepens the hum", { { "osc3-level", 0.35f } });
              b.tag ({ "Metallic", "Cinematic" });
          } },
        { "Water Plop", [] (Builder& b)
          {
              pluck (b, 0.2f, 0.08f);
              b.osc (1, "Sine Warp", 0.75f);
              // The rise is the attack, 0.08 seconds, and the sustain of 1 keeps the pitch up
              // there. With zero sustain it would sink back in the 0.12 seconds that are left of
              // the note, and the bubble would not seem to pop.
              b.modEnvelope (1, 0.08f, 0.05f, 1.0f, 0.05f);
              b.route ("modenv1", "pitch", 0.6f);
              b.filter (1, "Velvet", 3000.0f, 0.0f);
              b.reverb (0.3f, 0.15f);
              b.is ("a water plop: a sine whose pitch shoots up as the bubble pops, round and wet");
              b.moves ("the pitch rises sharply in eighty milliseconds and the plop is gone");
              b.velocityToFilter (0.5f);
              b.macro ("Depth", "drops a bigger stone", { { "modenv1-attack", 0.08f } });
              b.macro ("Pool", "plops into a bigger pool", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Soft" });
          } },
        { "White Out", [] (Builder& b)
          {
              pluck (b, 0.7f);
              b.osc (1, "Saw Rolloff", 0.5f);
              b.noise (1, "White", 0.5f);
              // The noise is over in 0.5 seconds and the saw in 0.7, so the saw comes out of the
              // white just before the end.
              b.ampOf ("noise", 0.001f, 0.5f, 0.0f, 0.2f);
              b.filter (1, "Bleach", 1200.0f, 0.2f);
              b.saturate (0.3f, "Soft");
              b.reverb (0.5f, 0.2f, 0.1f);
              b.is ("a white-out: a saw drowned in white noise, bleached of its lows, a blinding pluck");
              b.moves ("the glare fades in under a second");
              b.velocityToFilter (1.0f);
              b.macro ("Glare", "whites out further", { { "noise-level", 0.35f } });
              b.macro ("Bleach", "bleaches thinner", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Noisy", "Bright" });
          } },
        { "Yow Yow Rubber Twang", [] (Builder& b)
          {
              pluck (b, 0.7f);
              b.osc (1, "Saw Rolloff", 0.65f);
              b.filter (1, "Vowel", 500.0f, 0.45f);
              // One envelope drives both the pitch and the vowel, so they stretch and return
              // together: 0.12 seconds up and 0.35 back, 0.47 in all. The Yow macro lengthens its
              // attack and so slows both at once.
              b.modEnvelope (1, 0.12f, 0.35f, 0.0f, 0.1f);
              b.route ("modenv1", "pitch", 0.17f);
              b.route ("modenv1", "filter1-cutoff", 0.35f);
              b.is ("a rubber twang that says yow: a saw through a vowel filter, its pitch stretching up two semitones and back like rubber");
              b.moves ("each note stretches up and snaps back with the vowel");
              b.velocityToFilter (1.0f);
              b.macro ("Yow", "says it wider", { { "modenv1-attack", 0.05f } });
              b.macro ("Rubber", "opens the vowel wider", { { "filter1-cutoff", 0.3f } });
              b.tag ({ "Vocal" });
          } },
    };
    // A reference to the one list, valid for as long as the program runs. Callers can keep it or
    // pointers into it, since nothing adds to the list after it is built.
    return recipes;
}
} // namespace brevalon::sounddesign
