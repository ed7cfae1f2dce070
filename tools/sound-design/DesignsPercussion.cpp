// The percussion sounds: drums, hand percussion, cymbals and bells, played as
// single hits (the renders strike C3 and listen for three seconds). Most are
// tuned to fixed frequencies, so every key plays the same drum.

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // A hit: an instant attack and a decay to silence.
    void hit (Builder& b, float decay, float release = 0.1f)
    {
        // Sustain is zero, so a hit fades out after its decay even while the key stays down, and
        // the release only matters when the key is let go before that. This runs first in every
        // recipe; the ampOf calls that follow give single sources a different envelope, so a
        // source without one keeps the decay passed here.
        b.amp (0.001f, decay, 0.0f, release);
        // Recipes that play from a held key call plays again after hit with their own wording, so
        // keep hit ahead of that call.
        b.plays ("play single hits; velocity sets how hard the drum is struck");
        b.loudness (-20.0f);
        b.tag ({ "Short" });
    }

    // A pitch sweep of the first oscillator down onto its pitch: octaves over seconds.
    void sweepDown (Builder& b, int envelope, float octaves, float seconds)
    {
        // Zero attack puts the envelope at its top the moment the note starts, and zero sustain
        // brings the pitch offset all the way back to nothing. The drum therefore lands exactly on
        // the pitch given to fixedPitch, which is the end of the sweep and not its start. The
        // release is half the sweep time, so letting go early still glides down.
        b.modEnvelope (envelope, 0.0f, seconds, 0.0f, seconds * 0.5f);
        // A route depth of 1 on an oscillator's pitch spans 101 semitones, so octaves become
        // semitones and are then divided by that span. Two octaves give 24 / 101, about 0.238. The
        // source name is built from the envelope number, so envelope 1 becomes "modenv1"; a recipe
        // that sweeps with it must not set up the same envelope for another job.
        b.route ("modenv" + juce::String (envelope), "osc1-pitch", octaves * 12.0f / 101.0f);
    }

    // Repeated strokes from one held key: the amplitude envelopes of the
    // given sources loop (attack, then a decay of one stroke).
    void strokes (Builder& b, std::initializer_list<const char*> sources, float seconds)
    {
        // Each name is used as a parameter prefix, so it has to be spelled as the synth's
        // parameters are: "osc1", or plain "noise" for the first noise source.
        for (const auto* s : sources)
        {
            // One pass of the loop is the 1 ms attack plus the decay, so the stroke rate is 1 /
            // (0.001 + seconds): 0.07 gives about 14 strokes a second and 0.11 about 9. The
            // sustain must stay at zero so that each stroke falls to silence before the next one
            // starts. The release is fixed at 0.15 s, whatever release the recipe passed to hit.
            b.ampOf (s, 0.001f, seconds, 0.0f, 0.15f);
            // Looping is set for each source separately, so a source left out of the list still
            // sounds once per key press. All the listed sources get the same times, which keeps
            // their strokes together.
            b.choose (juce::String (s) + "-amp-mode", "Loop");
        }
    }
} // namespace

// Hands out the one shared list by const reference, so callers may keep the reference for the life
// of the program but can't change a recipe through it.
const std::vector<Recipe>& percussionRecipes()
{
    // A function-local static is built once, on the first call, and C++ makes that first
    // construction thread-safe. Each entry pairs a name with a lambda that captures nothing, so
    // filling the list runs none of the recipes; a sound is only set up when its lambda is called
    // with a Builder. Entries are sorted by name with capitals before small letters, which is why
    // "Clap Stack" comes before "Clap in the Hall".
    static const std::vector<Recipe> recipes {
        { "Agogo Bell", [] (Builder& b)
          {
              hit (b, 0.6f);
              b.osc (1, "Triangle Bright", 0.6f);
              b.fixedPitch (1, 880.0);
              b.osc (2, "Sine Warp", 0.45f);
              // 2412 / 880 is about 2.74 and the third oscillator's 1417 / 880 about 1.61. Neither
              // is near a whole number, so the ear hears struck metal and not one note with
              // overtones. Retuning one partial means checking both ratios.
              b.fixedPitch (2, 2412.0);
              // Shorter than the 0.6 s that hit gives the others, so the highest partial drops out
              // first, as it does in real struck metal.
              b.ampOf ("osc2", 0.001f, 0.25f, 0.0f, 0.1f);
              b.osc (3, "Sine Warp", 0.3f);
              b.fixedPitch (3, 1417.0);
              b.feeds ("osc3", { 1 });
              b.filter (1, "BP", 1200.0f, 0.15f);
              b.is ("an agogo bell: a high iron cone struck with a stick, its ring made of partials that are no harmonics of each other");
              b.moves ("the upper partial dies first, then the cone");
              b.macro ("Cone", "strikes the cone harder", { { "osc2-level", 0.35f }, { "osc3-level", 0.3f } });
              // Names the first oscillator's decay alone, so the upper partial keeps its own quick
              // 0.25 s fade however far the ring is stretched.
              b.macro ("Ring", "lets it ring longer", { { "osc1-amp-decay", 0.1f } });
              b.tag ({ "Metallic", "Acoustic" });
          } },
        { "Block 22", [] (Builder& b)
          {
              hit (b, 0.12f);
              b.osc (1, "Sine Warp", 0.65f);
              b.fixedPitch (1, 1100.0);
              b.noise (1, "Pink", 0.35f);
              // The first noise source is addressed as "noise" with no number, while the second is
              // "noise2". Eight milliseconds of it give only the contact of the stick; the 0.12 s
              // tone from hit carries the rest of the knock.
              b.ampOf ("noise", 0.0f, 0.008f, 0.0f, 0.01f);
              b.filter (1, "Peak", 1600.0f, 0.35f);
              // Only the recipes with a Peak filter call amount. A peak filter lifts a band around
              // its cutoff and lets the rest through, so the tone at 1100 Hz is still heard beside
              // the lifted band at 1600 Hz.
              b.amount (1, 0.75f);
              b.convolution (0.2f, 0.15f, 0.4f);
              b.is ("a wood block, model twenty-two: a hollow knock with a tuned wooden tone and a small room around it");
              b.moves ("one knock, a tenth of a second long");
              b.macro ("Wood", "makes the block harder", { { "noise-level", 0.4f } });
              b.macro ("Hollow", "raises the block's tone", { { "filter1-cutoff", 0.2f }, { "osc1-pitch", 0.05f } });
              b.tag ({ "Acoustic" });
          } },
        { "Bongo Bell Street", [] (Builder& b)
          {
              hit (b, 0.35f);
              b.osc (1, "Square Width", 0.55f);
              b.fixedPitch (1, 587.0);
              b.osc (2, "Square Width", 0.55f);
              // 845 / 587 is about 1.44, or 6.3 semitones, slightly wider than a tritone. That
              // sour interval between two square waves makes the cowbell; a fifth or an octave
              // would sound like a chord or a single note.
              b.fixedPitch (2, 845.0);
              b.feeds ("osc2", { 1 });
              b.filter (1, "BP", 900.0f, 0.35f);
              b.reverb (0.3f, 0.15f, 0.3f);
              b.is ("a bongo-stand cowbell in the street: two square waves a tritone-ish apart through a band-pass, clanking");
              b.moves ("the clank dies fast into the street");
              b.macro ("Clank", "tightens the band-pass", { { "filter1-res", 0.35f } });
              // Effect parameters carry the slot their effect sits in. The reverb is the only
              // effect in this recipe, so it is in slot 1; adding another effect ahead of it would
              // mean renaming this target.
              b.macro ("Street", "lets the street echo", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Metallic" });
          } },
        { "Boom 808 Kick", [] (Builder& b)
          {
              hit (b, 0.6f);
              b.osc (1, "Sine Warp", 0.85f);
              b.position (1, 0.0f);
              b.fixedPitch (1, 48.0);
              // Starts two octaves up, at 48 x 4 = 192 Hz, and falls to 48 Hz in 60 ms. The fall
              // is over long before the 0.6 s decay, so the knock and the steady boom are heard as
              // two parts of one hit.
              sweepDown (b, 1, 2.0f, 0.06f);
              b.filter (1, "LP", 800.0f, 0.0f);
              b.saturate (0.25f, "Soft");
              b.is ("an 808 kick with a long boom: a sine at forty-eight hertz that thumps down two octaves and rings");
              b.moves ("the pitch drops in sixty milliseconds; the boom decays slowly");
              // Lengthens the amplitude decay only. The pitch sweep keeps its 60 ms, so the knock
              // at the front stays the same while the tail grows.
              b.macro ("Boom", "lengthens the boom", { { "osc1-amp-decay", 0.1f } });
              b.macro ("Knock", "saturates the knock", { { "fx-slot1-drive", 0.5f } });
              b.tag ({ "Dark" });
          } },
        { "Boom Tom Fill", [] (Builder& b)
          {
              hit (b, 0.2f, 0.3f);
              b.osc (1, "Sine Warp", 0.8f);
              b.fixedPitch (1, 95.0);
              b.noise (1, "Floor Tom", 0.3f);
              // Puts both the tone and the skin noise on the same loop, in place of the single
              // decay that hit set. Dropping one from the list would leave it sounding once at the
              // start of the fill.
              strokes (b, { "osc1", "noise" }, 0.11f);
              b.lfo (1, 1.2, "Stairs Dn");
              // Ties the stepping to the key press, so each fill begins at the same step of the
              // pattern and not wherever a free-running LFO happens to be.
              b.lfoTrigger (1, "Note");
              // On the 101-semitone pitch scale, 0.06 is about six semitones of movement around
              // the fixed 95 Hz. The LFO and the stroke loop are set separately, so a change to
              // one does not move the other.
              b.route ("lfo1", "osc1-pitch", 0.06f);
              b.filter (1, "LP", 1200.0f, 0.1f);
              b.is ("a tom fill: deep booming toms struck eight times a second while the key is held, stepping down the kit");
              b.moves ("each stroke lands a step lower, from the high tom to the floor");
              b.plays ("hold a key for a fill: the toms roll down while it is held");
              b.macro ("Boom", "adds the floor tom's skin", { { "noise-level", 0.4f } });
              b.macro ("Kit", "tunes the kit higher", { { "osc1-pitch", 0.06f } });
              b.tag ({ "Acoustic", "Rhythmic" });
          } },
        { "Chirp Hats", [] (Builder& b)
          {
              hit (b, 0.25f, 0.05f);
              // Repeats the decay and release given to hit for both noises and changes only the
              // attack, 3 ms where hit has 1 ms. A new decay in hit therefore has no effect on
              // these two unless it is changed here as well.
              b.ampOf ("noise", 0.003f, 0.25f, 0.0f, 0.05f);
              b.ampOf ("noise2", 0.003f, 0.25f, 0.0f, 0.05f);
              // The sound is made of noise alone, so the first oscillator is switched off to keep
              // a pitched tone out of the hats.
              b.on ("osc1-on", false);
              b.noise (1, "White", 0.7f);
              b.filter (1, "HP", 6000.0f, 0.15f);
              b.modEnvelope (1, 0.0f, 0.05f, 0.0f, 0.03f);
              b.route ("modenv1", "filter1-cutoff", 0.12f);
              b.noise (2, "Hi-Hat Closed", 0.4f);
              b.feeds ("noise2", { 1 });
              b.is ("chirping hats: white noise and a closed hat whose high-pass chirps as the hat closes");
              b.moves ("each hit chirps from bright to brighter-still and shuts");
              // The negative depth lowers the high-pass as the macro is turned up, which lets
              // deeper noise through, while the second target slows the envelope that moves the
              // same cutoff.
              b.macro ("Chirp", "chirps lower and longer", { { "filter1-cutoff", -0.15f }, { "modenv1-decay", 0.1f } });
              b.macro ("Open", "opens the hat", { { "noise-amp-decay", 0.12f } });
              b.tag ({ "Noisy" });
          } },
        { "Clap Stack", [] (Builder& b)
          {
              hit (b, 0.25f);
              b.on ("osc1-on", false);
              // The level starts at zero on purpose: the noise is heard only while modenv1 raises
              // it through the route below. Giving it a level here would let the looping bursts go
              // on for as long as the key is held.
              b.noise (1, "Pink", 0.0f);
              b.ampOf ("noise", 0.0f, 0.011f, 0.0f, 0.02f);
              // The loop makes the separate hands, restarting the 11 ms burst over and over. It
              // does not stop by itself while the key is down; the envelope on the noise level is
              // what ends the flurry.
              b.choose ("noise-amp-mode", "Loop");
              // Sets how many hands are heard. The level fades over 40 ms while a burst lasts 11
              // ms, so between three and four bursts fit (40 / 11 is about 3.6), each quieter than
              // the one before.
              b.modEnvelope (1, 0.0f, 0.04f, 0.0f, 0.02f);
              b.route ("modenv1", "noise-level", 0.9f);
              b.noise (2, "White", 0.9f);
              b.feeds ("noise2", { 2 });
              // The 40 ms attack matches the fade of the bursts, so the body of the clap reaches
              // its peak just as the flurry runs out. Change the two times together, or a gap or
              // an overlap appears between hands and tail.
              b.ampOf ("noise2", 0.04f, 0.22f, 0.0f, 0.1f);
              b.filter (1, "BP", 1400.0f, 0.2f);
              // A second filter, fed only by the white noise, so the body can sit in its own band
              // at 2000 Hz while the hands stay around 1400 Hz. The Crack macro moves the first
              // band and leaves this one where it is.
              b.filter (2, "BP", 2000.0f, 0.0f, "12 dB");
              b.is ("a stack of claps: bursts of pink noise in quick succession, then the body of the clap in a second band of white noise");
              b.moves ("the hands land in a flurry of bursts and the tail follows");
              b.macro ("Hands", "stacks more hands in a longer tail", { { "noise2-amp-decay", 0.08f } });
              b.macro ("Crack", "moves the clap higher", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Noisy" });
          } },
        { "Clap in the Hall", [] (Builder& b)
          {
              hit (b, 0.2f, 0.1f);
              b.on ("osc1-on", false);
              b.noise (1, "White", 0.0f);
              b.ampOf ("noise", 0.0f, 0.012f, 0.0f, 0.02f);
              b.choose ("noise-amp-mode", "Loop");
              // Works as in "Clap Stack": zero base level, a looping burst, and this envelope to
              // end it. Here 45 ms over bursts of 12 ms gives almost four claps (45 / 12 = 3.75).
              b.modEnvelope (1, 0.0f, 0.045f, 0.0f, 0.02f);
              b.route ("modenv1", "noise-level", 0.9f);
              b.noise (2, "Pink", 0.6f);
              // Peaks at 35 ms, 10 ms before the bursts have faded, so the pink tail rises
              // underneath the last of them and the two run into each other.
              b.ampOf ("noise2", 0.035f, 0.18f, 0.0f, 0.1f);
              b.feeds ("noise2", { 1 });
              b.filter (1, "Velvet", 3000.0f, 0.2f);
              b.reverb (0.6f, 0.35f, 0.5f);
              b.is ("a clap in a hall: hands clapping in a flurry of white-noise bursts and a pink tail, thrown into a big room");
              b.moves ("the bursts flutter and the hall answers");
              b.macro ("Hall", "fills the hall", { { "fx-slot1-reverb-mix", 0.35f } });
              b.macro ("Palms", "brightens the palms", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Noisy", "Ambient" });
          } },
        { "Clave on Hot Concrete", [] (Builder& b)
          {
              hit (b, 0.15f);
              b.osc (1, "Sine Warp", 0.7f);
              b.fixedPitch (1, 2500.0);
              b.osc (2, "Triangle Bright", 0.3f);
              b.fixedPitch (2, 6800.0);
              // Thirty milliseconds against 0.15 s for the main tone: the partial at 6800 Hz,
              // about 2.7 times the lower one, marks the click of the sticks and is gone before
              // the body has finished.
              b.ampOf ("osc2", 0.001f, 0.03f, 0.0f, 0.02f);
              b.filter (1, "Velvet", 12000.0f, 0.0f);
              b.convolution (0.3f, 0.2f, 0.1f);
              b.is ("claves on hot concrete: two hardwood sticks clicking high and short, off a hard bright surface");
              b.moves ("a click and a short hard echo");
              b.macro ("Concrete", "lets the concrete ring", { { "fx-slot1-convolution-mix", 0.35f } });
              b.macro ("Sticks", "clicks harder", { { "osc2-level", 0.4f } });
              b.tag ({ "Acoustic", "Bright" });
          } },
        { "Conga Drop Down", [] (Builder& b)
          {
              hit (b, 0.6f);
              b.osc (1, "Sine Warp", 0.75f);
              b.fixedPitch (1, 210.0);
              b.noise (1, "Pink", 0.2f);
              b.ampOf ("noise", 0.0f, 0.02f, 0.0f, 0.02f);
              b.modEnvelope (1, 0.0f, 0.5f, 0.0f, 0.3f);
              // 0.07 x 101 is about seven semitones, so the note starts near 316 Hz and sinks to
              // the fixed 210 Hz over the half second of modenv1. The envelope only adds to the
              // pitch, so the fixed pitch is the bottom of the drop.
              b.route ("modenv1", "osc1-pitch", 0.07f);
              b.filter (1, "LP", 1500.0f, 0.15f);
              // Closes over 0.4 s, a little ahead of the 0.5 s pitch fall, so the skin has already
              // gone dull while the last of the drop is heard.
              b.filterEnvelope (1, 1.5f, 0.001f, 0.4f, 0.0f, 0.2f);
              b.is ("a conga whose pitch drops away: the player presses the skin after the slap, the note sinking seven semitones");
              b.moves ("the pitch and the brightness fall over half a second");
              b.macro ("Drop", "drops further", { { "modenv1-decay", 0.08f } });
              // Besides the level, this stretches the 20 ms noise burst, so a harder slap is
              // longer as well as louder.
              b.macro ("Slap", "slaps harder", { { "noise-level", 0.4f }, { "noise-amp-decay", 0.04f } });
              b.tag ({ "Acoustic" });
          } },
        { "Engine Kick", [] (Builder& b)
          {
              hit (b, 0.45f);
              b.osc (1, "Clipped Sine", 0.8f);
              b.fixedPitch (1, 55.0);
              // Three octaves up from 55 Hz is 440 Hz, crossed in 50 ms. The depth works out at 36
              // / 101, about 0.356.
              sweepDown (b, 1, 3.0f, 0.05f);
              b.noise (1, "Sub Boom", 0.25f);
              b.filter (1, "Furnace Half", 900.0f, 0.15f);
              b.saturate (0.5f, "Hard");
              b.is ("a kick like an engine starting: a clipped sine swept down three octaves, a rumble of sub noise under it, driven hard");
              b.moves ("the sweep roars down in fifty milliseconds");
              b.macro ("Rev", "drives it harder", { { "fx-slot1-drive", 0.4f } });
              b.macro ("Rumble", "adds the rumble", { { "noise-level", 0.4f } });
              b.tag ({ "Aggressive", "Dirty" });
          } },
        { "Gong Descent Into Dark", [] (Builder& b)
          {
              // The long release matters here: with 1.8 s, a short key press still lets the gong
              // fade away and does not choke it. The pitch and filter envelopes below have
              // releases of similar length, so pitch and brightness keep sinking along with it.
              hit (b, 2.4f, 1.8f);
              b.osc (1, "Sine Warp", 0.55f);
              b.fixedPitch (1, 140.0);
              // Level zero keeps this oscillator out of the mix. It is there only to modulate the
              // first one, so raising the level would add a plain sine at about 332 Hz on top of
              // the gong.
              b.osc (2, "Sine Warp", 0.0f);
              // The strike frequency of 140 Hz is written out in all three fixedPitch calls. To
              // retune the gong, change all three together, or the ratios 2.37 and 3.51 that give
              // it its colour are lost.
              b.fixedPitch (2, 140.0 * 2.37);
              // "Next" takes the modulation from the following oscillator, so the first is
              // modulated by the second and the order of the oscillators matters. The Bronze macro
              // raises this same depth.
              b.xmod (1, "Next", 0.5f);
              b.osc (3, "Sine Warp", 0.3f);
              b.fixedPitch (3, 140.0 * 3.51);
              b.feeds ("osc3", { 1 });
              b.modEnvelope (1, 0.0f, 2.0f, 0.0f, 2.0f);
              b.route ("modenv1", "osc1-pitch", 0.05f);
              // Has the same depth as the route to the first oscillator, so both heard partials
              // sink by the same interval and stay 3.51 apart in ratio. At 0.05 x 101, about five
              // semitones, the first starts near 187 Hz and settles at 140 Hz. The modulating
              // oscillator has no such route, so its ratio to the first shifts during the fall and
              // the timbre changes with it.
              b.route ("modenv1", "osc3-pitch", 0.05f);
              b.filter (1, "LP", 600.0f, 0.2f);
              b.filterEnvelope (1, 3.0f, 0.001f, 1.8f, 0.0f, 1.8f);
              b.is ("a gong descending into the dark: a low gong phase-modulated at an inharmonic ratio, sinking in pitch as its brightness dies");
              b.moves ("the pitch sinks five semitones and the shimmer darkens over two seconds");
              b.macro ("Descent", "sinks further", { { "modenv1-decay", 0.05f } });
              b.macro ("Bronze", "shimmers brighter", { { "osc1-xmod-depth", 0.3f } });
              b.tag ({ "Metallic", "Dark" });
          } },
        { "Hat Machine", [] (Builder& b)
          {
              hit (b, 0.09f, 0.05f);
              b.on ("osc1-on", false);
              b.noise (1, "White", 0.7f);
              b.noise (2, "Hi-Hat Pedal", 0.4f);
              b.filter (1, "Bleach Deep", 8000.0f, 0.1f);
              b.feeds ("noise2", { 1 });
              b.crush (10.0f, 0.5f, 0.3f);
              b.is ("a drum machine's hat: filtered white noise and a pedal hat through a steep high-pass and a little crushing");
              b.moves ("tick, and nothing more");
              // Moves both noises by the same amount. Lengthening only one would leave the other
              // stopping early inside the hit.
              b.macro ("Decay", "opens the hat longer", { { "noise-amp-decay", 0.12f }, { "noise2-amp-decay", 0.12f } });
              b.macro ("Bits", "crushes the machine", { { "fx-slot1-crush-mix", 0.45f } });
              b.tag ({ "Digital", "Noisy" });
          } },
        { "Hat Pair", [] (Builder& b)
          {
              hit (b, 0.2f, 0.1f);
              b.on ("osc1-on", false);
              b.noise (1, "Hi-Hat Closed", 0.7f);
              // The closed hat is over in 50 ms, before the open hat has reached its peak, which
              // keeps the two strokes apart.
              b.ampOf ("noise", 0.0f, 0.05f, 0.0f, 0.05f);
              b.noise (2, "Hi-Hat Open", 0.5f);
              b.feeds ("noise2", { 2 });
              // The slow attack takes the place of a second trigger: the open hat swells for 90 ms
              // after the key is struck, so one hit is heard as two. Shortening it pulls the hats
              // together into one sound.
              b.ampOf ("noise2", 0.09f, 0.25f, 0.0f, 0.1f);
              b.filter (1, "HP", 6000.0f, 0.2f);
              // The open hat goes through this second filter, so the Close macro, which moves the
              // first filter, changes the closed hat's band and leaves the open one alone.
              b.filter (2, "Frost Half", 5500.0f, 0.1f);
              b.is ("a pair of hats in one hit: a closed hat and, just after it, an open hat breathing out");
              b.moves ("closed, then open, a tenth of a second apart");
              b.macro ("Pair", "opens the second hat further", { { "noise2-amp-decay", 0.12f } });
              b.macro ("Close", "tightens the pair: the closed hat bites", { { "filter1-cutoff", -0.2f } });
              b.tag ({ "Noisy", "Rhythmic" });
          } },
        { "Impact Gong", [] (Builder& b)
          {
              hit (b, 2.5f, 0.4f);
              b.osc (1, "Sine Warp", 0.95f);
              b.fixedPitch (1, 58.0);
              b.osc (2, "FM Clang", 0.45f);
              // 58 x 4.37 is about 253 Hz. The fraction keeps it off the harmonics at 232 and 290
              // Hz, so it clangs against the low sine and does not blend into it. Both lines carry
              // the 58 and must be retuned together.
              b.fixedPitch (2, 58.0 * 4.37);
              b.feeds ("osc2", { 1 });
              b.noise (1, "Gong Low", 0.3f);
              b.filter (1, "LP", 3000.0f, 0.1f);
              b.reverb (0.6f, 0.25f, 0.5f);
              b.is ("an impact gong: a huge low sine hit, a clanging partial far from its harmonics and the roar of a gong");
              b.moves ("the impact booms and the gong roars on for two seconds");
              b.macro ("Impact", "hits harder: more roar", { { "noise-level", 0.35f } });
              b.macro ("Clang", "clangs brighter", { { "osc2-level", 0.35f } });
              b.tag ({ "Cinematic", "Metallic" });
          } },
        { "Iron Bell", [] (Builder& b)
          {
              hit (b, 1.2f, 0.3f);
              b.osc (1, "FM Bell", 0.55f);
              b.fixedPitch (1, 520.0);
              b.osc (2, "Sine Warp", 0.45f);
              b.fixedPitch (2, 520.0 * 2.76);
              // Half the 1.2 s that hit gives the main tone, so the partial at 520 x 2.76, about
              // 1435 Hz, fades first and leaves the plain bell note.
              b.ampOf ("osc2", 0.001f, 0.6f, 0.0f, 0.2f);
              b.filter (1, "Chime", 1400.0f, 0.2f);
              b.is ("an iron bell: a cast bell with its bar-like partial at 2.76 times its note, ringing through a chime filter");
              b.moves ("the partial dies before the bell");
              b.macro ("Iron", "strikes with more iron", { { "osc2-level", 0.35f } });
              b.macro ("Ring", "rings the chime harder", { { "filter1-res", 0.35f } });
              b.tag ({ "Metallic" });
          } },
        { "Kettle Timpani Roll", [] (Builder& b)
          {
              hit (b, 0.2f, 0.8f);
              b.osc (1, "Sine Warp", 0.75f);
              b.fixedPitch (1, 98.0);
              b.noise (1, "Floor Tom", 0.35f);
              // A loop of 71 ms gives about 14 strokes a second, close enough together that they
              // blend into a roll. Tone and skin noise share the loop so that every stroke has
              // both.
              strokes (b, { "osc1", "noise" }, 0.07f);
              b.filter (1, "Undertow", 900.0f, 0.2f);
              b.reverb (0.6f, 0.25f, 0.6f);
              b.is ("a timpani roll: a kettle drum struck fourteen times a second for as long as the key is held, then left to ring");
              b.moves ("the sticks roll on the head while the key is down; the kettle rings out after");
              b.plays ("hold a key to roll; let go and the kettle rings out");
              b.macro ("Sticks", "rolls with harder sticks", { { "noise-level", 0.35f } });
              b.macro ("Hall", "lets the hall ring", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Acoustic", "Cinematic" });
          } },
        { "Kick Monolith", [] (Builder& b)
          {
              hit (b, 0.5f);
              b.osc (1, "Sine Warp", 0.85f);
              b.position (1, 0.2f);
              b.fixedPitch (1, 42.0);
              // Two and a half octaves above 42 Hz is about 238 Hz, and the fall takes 80 ms, the
              // longest of the kick sweeps here. The depth is 30 / 101, about 0.297.
              sweepDown (b, 1, 2.5f, 0.08f);
              b.sub (0.5f, "Sine");
              b.filter (1, "Undertow Deep", 700.0f, 0.15f);
              b.punch (0.01f, 0.2f);
              // Comes after punch, so it takes the second effect slot and compresses a signal that
              // has already been shaped. The macros below name fx-slot1 for the punch and fx-slot2
              // for the squash; swapping the two calls would break both targets.
              b.squash (-10.0f, 0.4f, 0.15f);
              b.is ("a monolith of a kick: a warped sine at forty-two hertz swept down from two and a half octaves, punched and compressed into a slab");
              b.moves ("a long sweep, a heavy body");
              // The depth is negative because the macro works by taking sustain away: with less
              // body after the attack, the front of the kick stands out more.
              b.macro ("Monolith", "hits harder", { { "fx-slot1-punch-sustain", -0.35f } });
              b.macro ("Slab", "squashes it flatter", { { "fx-slot2-squash-mix", 0.45f } });
              b.tag ({ "Cinematic", "Dark" });
          } },
        { "Log Drum", [] (Builder& b)
          {
              hit (b, 0.5f);
              b.osc (1, "Triangle Bright", 0.7f);
              b.fixedPitch (1, 180.0);
              b.osc (2, "Sine Warp", 0.35f);
              b.fixedPitch (2, 180.0 * 2.9);
              // The overtone at 180 x 2.9 = 522 Hz lasts a fifth as long as the 0.5 s hum, so it
              // is heard as the knock of the beater and not as a second note.
              b.ampOf ("osc2", 0.001f, 0.1f, 0.0f, 0.05f);
              b.modEnvelope (1, 0.0f, 0.08f, 0.0f, 0.05f);
              // About four semitones (0.04 x 101), so the tongue starts near 227 Hz and settles on
              // 180 Hz in 80 ms. That is small enough to be heard as a knock and not as a falling
              // pitch.
              b.route ("modenv1", "osc1-pitch", 0.04f);
              b.filter (1, "Canyon", 700.0f, 0.2f);
              b.is ("a log drum: a hollowed log slit-drum with a woody tone and a quick knocking overtone");
              b.moves ("the tongue knocks and the log hums");
              b.macro ("Log", "knocks the overtone harder", { { "osc2-level", 0.35f } });
              b.macro ("Hollow", "opens the hollow", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Acoustic" });
          } },
        { "Machine Clap", [] (Builder& b)
          {
              hit (b, 0.3f, 0.1f);
              b.on ("osc1-on", false);
              // Silent at rest, as in the other claps: modenv1 opens the level and closes it again
              // after 50 ms, while the 9 ms loop cuts the noise into bursts.
              b.noise (1, "White", 0.0f);
              b.ampOf ("noise", 0.0f, 0.009f, 0.0f, 0.02f);
              b.choose ("noise-amp-mode", "Loop");
              b.modEnvelope (1, 0.0f, 0.05f, 0.0f, 0.02f);
              b.route ("modenv1", "noise-level", 0.9f);
              b.noise (2, "White", 0.55f);
              // The body peaks at 30 ms, while the bursts are still sounding, and falls over 0.2
              // s, so it fills in behind them and leaves no gap.
              b.ampOf ("noise2", 0.03f, 0.2f, 0.0f, 0.1f);
              b.feeds ("noise2", { 1 });
              b.filter (1, "Lattice", 1100.0f, 0.25f);
              b.convolution (0.3f, 0.2f, 0.3f);
              b.is ("a drum machine's clap: white noise retriggered in four bursts through a ringing band-pass, with a small plate");
              b.moves ("the bursts snap in quick succession");
              b.macro ("Snap", "rings the band-pass", { { "filter1-res", 0.35f } });
              b.macro ("Plate", "lets the plate ring", { { "fx-slot1-convolution-mix", 0.35f } });
              b.tag ({ "Digital", "Noisy" });
          } },
        { "Metal Rack", [] (Builder& b)
          {
              hit (b, 0.9f, 0.2f);
              b.osc (1, "FM Clang", 0.5f);
              b.fixedPitch (1, 410.0);
              b.osc (2, "Ring Modulated", 0.4f);
              b.fixedPitch (2, 410.0 * 1.73);
              b.noise (1, "Cymbal Wash", 0.35f);
              // The wash fades in 0.5 s while the two oscillators ring for 0.9 s, so the crash of
              // the rack clears and leaves the metal tones. 410 x 1.73 puts the second of them
              // near 709 Hz, off any harmonic of the first.
              b.ampOf ("noise", 0.001f, 0.5f, 0.0f, 0.2f);
              b.ring (0.3f);
              b.filter (1, "Bleach", 600.0f, 0.2f);
              b.is ("a rack of metal junk struck at once: clanging FM, ring modulation and a wash of cymbal");
              b.moves ("the rack rattles and rings down");
              b.macro ("Rack", "rings harder", { { "ring-level", 0.4f } });
              b.macro ("Junk", "adds the cymbal wash", { { "noise-level", 0.35f } });
              b.tag ({ "Metallic", "Noisy" });
          } },
        { "Palm Drum", [] (Builder& b)
          {
              hit (b, 0.35f);
              b.osc (1, "Sine Warp", 0.7f);
              b.fixedPitch (1, 150.0);
              b.noise (1, "Brown", 0.3f);
              b.ampOf ("noise", 0.0f, 0.03f, 0.0f, 0.02f);
              b.modEnvelope (1, 0.0f, 0.05f, 0.0f, 0.05f);
              // A drop of about five semitones, from near 201 Hz to 150 Hz in 50 ms. It gives the
              // give of a skin under the hand, far gentler than the octave sweeps of the kicks.
              b.route ("modenv1", "osc1-pitch", 0.05f);
              b.filter (1, "Velvet", 800.0f, 0.1f);
              b.is ("a drum played with the palm: a soft, round thud of a skin with the whoosh of the hand");
              b.moves ("a thud and a soft fade");
              b.macro ("Palm", "slaps harder", { { "noise-level", 0.35f }, { "filter1-cutoff", 0.15f } });
              b.macro ("Skin", "tunes the skin up", { { "osc1-pitch", 0.05f } });
              b.tag ({ "Acoustic", "Soft" });
          } },
        { "Push Through the Wall", [] (Builder& b)
          {
              hit (b, 0.5f);
              b.osc (1, "Saturated Saw", 0.7f);
              b.fixedPitch (1, 60.0);
              // From 480 Hz down to 60 Hz in 30 ms, the quickest sweep in the set. At that speed
              // the fall is heard as a crack and hardly as a pitch.
              sweepDown (b, 1, 3.0f, 0.03f);
              b.noise (1, "Brown", 0.3f);
              b.ampOf ("noise", 0.0f, 0.15f, 0.0f, 0.1f);
              b.filter (1, "Rust", 500.0f, 0.2f);
              b.ruin (0.4f, "Fuzz", 0.5f);
              b.is ("a kick that pushes through the wall: a saturated saw dropping three octaves in an instant, fuzzed through a rusty filter");
              b.moves ("a hard crack of pitch and a heavy shove");
              b.macro ("Push", "fuzzes harder", { { "fx-slot1-ruin-drive", 0.4f } });
              b.macro ("Wall", "opens the rusted filter", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Aggressive", "Dirty" });
          } },
        { "Ranch Bell", [] (Builder& b)
          {
              hit (b, 1.3f, 0.3f);
              b.osc (1, "Square Width", 0.45f);
              b.fixedPitch (1, 640.0);
              b.osc (2, "Triangle Bright", 0.45f);
              // The partials lie at 640, about 902 and about 1683 Hz. The ratios 1.41 and 2.63
              // avoid whole numbers, which keeps the bell from turning into a clear musical note.
              b.fixedPitch (2, 640.0 * 1.41);
              b.feeds ("osc2", { 1 });
              b.osc (3, "Sine Warp", 0.3f);
              b.fixedPitch (3, 640.0 * 2.63);
              b.feeds ("osc3", { 1 });
              b.filter (1, "Lattice", 1100.0f, 0.2f);
              b.reverb (0.7f, 0.25f, 0.4f);
              b.is ("a ranch bell rung out over the fields: a dinner bell of three inharmonic partials through a lattice, carrying far");
              b.moves ("the bell rings out over a second and a half");
              b.macro ("Ranch", "rings it across more fields", { { "fx-slot1-reverb-mix", 0.35f } });
              b.macro ("Clapper", "strikes harder", { { "osc3-level", 0.35f } });
              b.tag ({ "Metallic" });
          } },
        { "Ride Bell", [] (Builder& b)
          {
              // No source here has an envelope of its own, so the ping, the partial and the cymbal
              // noise all fade together over these 1.4 s. Changing this one value changes the
              // whole sound.
              hit (b, 1.4f, 0.3f);
              b.osc (1, "Metallic Glass", 0.45f);
              b.fixedPitch (1, 740.0);
              b.osc (2, "Sine Warp", 0.4f);
              b.fixedPitch (2, 740.0 * 1.69);
              b.feeds ("osc2", { 1 });
              b.noise (1, "Ride Bell", 0.5f);
              b.filter (1, "HP", 500.0f, 0.1f);
              b.is ("the bell of a ride cymbal: a glassy ping and an off-key partial over the ride's own metal noise");
              b.moves ("the ping rings through the cymbal's shimmer");
              b.macro ("Bell", "pings harder", { { "osc1-level", 0.35f }, { "osc2-level", 0.3f } });
              b.macro ("Ride", "brings the cymbal up", { { "noise-level", 0.35f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Ride Wash", [] (Builder& b)
          {
              hit (b, 1.6f, 0.3f);
              b.on ("osc1-on", false);
              b.noise (1, "Cymbal Wash", 0.8f);
              b.noise (2, "White", 0.2f);
              b.filter (1, "Bleach", 5000.0f, 0.15f);
              b.feeds ("noise2", { 1 });
              b.is ("a ride cymbal washing: a wide wash of cymbal noise, its lows bleached away, hissing on");
              b.moves ("the wash swells a little and fades over a second and a half");
              b.macro ("Wash", "washes longer", { { "noise-amp-decay", 0.08f } });
              b.macro ("Sizzle", "adds sizzle", { { "noise2-level", 0.65f } });
              b.tag ({ "Noisy", "Bright" });
          } },
        { "Rim Knock", [] (Builder& b)
          {
              hit (b, 0.08f);
              b.osc (1, "Triangle Bright", 0.6f);
              b.fixedPitch (1, 820.0);
              b.noise (1, "Snare Wire", 0.3f);
              // The wires last 15 ms inside a knock of 80 ms, enough for a hint of snare at the
              // front without turning the click into a snare hit.
              b.ampOf ("noise", 0.0f, 0.015f, 0.0f, 0.01f);
              b.filter (1, "Peak", 1800.0f, 0.3f);
              b.amount (1, 0.7f);
              b.is ("a rim knock: the stick across the rim of the snare, a dry wooden click with a hint of wires");
              b.moves ("a click, gone at once");
              b.macro ("Rim", "moves the knock higher", { { "filter1-cutoff", 0.25f } });
              b.macro ("Wires", "lets the wires rattle", { { "noise-level", 0.4f } });
              b.tag ({ "Acoustic" });
          } },
        { "Rivet", [] (Builder& b)
          {
              hit (b, 0.12f);
              b.osc (1, "FM Feedback", 0.55f);
              b.fixedPitch (1, 1500.0);
              b.noise (1, "Dust Dense", 0.4f);
              // The dust stops at 80 ms, before the 0.12 s tone does, so the clatter sits on the
              // front of the tick and the metal is heard last.
              b.ampOf ("noise", 0.0f, 0.08f, 0.0f, 0.03f);
              b.filter (1, "Bleach Fine", 1200.0f, 0.2f);
              b.is ("a rivet gun: a hard metallic tick of feedback FM with the clatter of the rivet");
              b.moves ("one sharp metal tick");
              b.macro ("Rivet", "clatters harder", { { "noise-level", 0.45f } });
              b.macro ("Steel", "makes the metal harsher", { { "osc1-position", 0.45f } });
              b.tag ({ "Metallic", "Digital" });
          } },
        { "Round Kick", [] (Builder& b)
          {
              hit (b, 0.45f);
              b.osc (1, "Sine Warp", 0.85f);
              b.position (1, 0.0f);
              b.fixedPitch (1, 58.0);
              // Only 1.2 octaves, so the pitch falls from about 133 Hz to 58 Hz. The smaller
              // range, next to two or three octaves in the harder kicks, is what keeps this one
              // round.
              sweepDown (b, 1, 1.2f, 0.05f);
              b.osc (2, "Triangle Bright", 0.2f);
              // Exactly twice 58 Hz, an octave above the body. It therefore blends in as warmth
              // and not as a separate partial, and must move with the first pitch if the kick is
              // retuned.
              b.fixedPitch (2, 116.0);
              b.ampOf ("osc2", 0.001f, 0.05f, 0.0f, 0.03f);
              b.filter (1, "Velvet", 600.0f, 0.0f);
              b.is ("a round kick: a pure sine with a short, gentle sweep and a soft knock, warm and full");
              b.moves ("a short sweep and a round body");
              b.macro ("Round", "lengthens the body", { { "osc1-amp-decay", 0.1f } });
              b.macro ("Knock", "knocks harder", { { "osc2-level", 0.4f } });
              b.tag ({ "Clean", "Warm" });
          } },
        { "Scream Snare", [] (Builder& b)
          {
              hit (b, 0.35f);
              b.osc (1, "Triangle Bright", 0.4f);
              b.fixedPitch (1, 230.0);
              b.noise (1, "Snare Wire", 0.7f);
              b.noise (2, "White", 0.5f);
              // Ends 0.1 s before the drum body and the wires, which keep hit's 0.35 s, so the
              // blast covers the front of the snare and the wires are left in the tail.
              b.ampOf ("noise2", 0.0f, 0.25f, 0.0f, 0.1f);
              b.feeds ("noise2", { 2 });
              b.filter (1, "HP", 300.0f, 0.1f);
              b.ruin (0.55f, "Fuzz", 0.7f);
              b.is ("a screaming snare: a snare's wires and a blast of white noise fuzzed until they scream");
              b.moves ("the scream tears out and dies in a third of a second");
              b.macro ("Scream", "fuzzes harder", { { "fx-slot1-ruin-drive", 0.35f } });
              b.macro ("Body", "brings the drum body up", { { "osc1-level", 0.4f } });
              b.tag ({ "Aggressive", "Noisy" });
          } },
        { "Shaker Loop", [] (Builder& b)
          {
              hit (b, 0.06f, 0.05f);
              b.on ("osc1-on", false);
              b.noise (1, "Shaker", 0.8f);
              // Replaces the envelope from hit for the only source in the sound. The 10 ms attack
              // gives the soft start of moving beads where a drum would click, and the attack plus
              // the decay is also the length of one shake.
              b.ampOf ("noise", 0.01f, 0.1f, 0.0f, 0.08f);
              // Without the loop the shaker would sound once per key press. Since the sustain is
              // zero, each shake dies away before the next begins.
              b.choose ("noise-amp-mode", "Loop");
              b.filter (1, "HP", 5500.0f, 0.1f);
              b.is ("a shaker loop: a shaker shaken in sixteenths for as long as the key is held");
              b.moves ("the beads swish back and forth about eight times a second");
              b.plays ("hold a key to keep shaking; let go and the shaker stops");
              // With the loop on, this decay also sets the time between shakes, so turning the
              // macro up slows the shaking as well as letting each one trail longer.
              b.macro ("Shake", "shakes looser", { { "noise-amp-decay", 0.08f } });
              b.macro ("Beads", "brightens the beads", { { "filter1-cutoff", 0.15f } });
              b.tag ({ "Noisy", "Rhythmic" });
          } },
        { "Sledge Kick", [] (Builder& b)
          {
              hit (b, 0.5f);
              b.osc (1, "Sine Warp", 0.8f);
              b.position (1, 0.45f);
              b.fixedPitch (1, 50.0);
              // Falls from 200 Hz to 50 Hz in 40 ms, and the 20 ms noise burst is over halfway
              // down. That overlap makes the slap and the sweep sound like one blow.
              sweepDown (b, 1, 2.0f, 0.04f);
              b.noise (1, "Pink", 0.3f);
              b.ampOf ("noise", 0.0f, 0.02f, 0.0f, 0.02f);
              b.filter (1, "Kiln", 380.0f, 0.2f);
              b.saturate (0.3f, "Asym");
              b.is ("a sledgehammer kick: a warped sine swung down two octaves with a hard slap of noise, driven");
              b.moves ("the slap and the sweep hit together");
              b.macro ("Sledge", "swings harder", { { "fx-slot1-drive", 0.4f } });
              // Raises the noise and opens the filter at the same time, because a louder slap
              // behind a cutoff set at 380 Hz would gain little brightness.
              b.macro ("Slap", "slaps louder and brighter", { { "noise-level", 0.6f }, { "filter1-cutoff", 0.2f } });
              b.tag ({ "Aggressive" });
          } },
        { "Snap Of The Fingers", [] (Builder& b)
          {
              hit (b, 0.08f, 0.03f);
              b.on ("osc1-on", false);
              b.noise (1, "Pink", 0.8f);
              b.filter (1, "BP", 2200.0f, 0.35f);
              b.reverb (0.2f, 0.2f, 0.5f);
              b.is ("a snap of the fingers: a short band of pink noise, dry, in a small room");
              b.moves ("a snap and nothing");
              b.macro ("Snap", "snaps brighter", { { "filter1-cutoff", 0.2f } });
              b.macro ("Room", "snaps in a room", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Acoustic" });
          } },
        { "Snap Snare Crack", [] (Builder& b)
          {
              hit (b, 0.12f, 0.05f);
              b.osc (1, "Triangle Bright", 0.35f);
              b.fixedPitch (1, 250.0);
              b.noise (1, "Snare Fizz", 0.8f);
              b.noise (2, "White", 0.4f);
              // The white noise lasts a third of the 0.12 s that the skin and wires get, so it
              // adds the crack at the front and leaves the short tail to the wires.
              b.ampOf ("noise2", 0.0f, 0.04f, 0.0f, 0.02f);
              b.feeds ("noise2", { 2 });
              b.filter (1, "HP", 600.0f, 0.2f);
              b.is ("a snapping snare crack: a tight skin and bright wires with a crack of white noise, short and hard");
              b.moves ("crack, and it is stopped");
              b.macro ("Crack", "cracks harder", { { "noise2-level", 0.4f } });
              b.macro ("Skin", "brings the skin up", { { "osc1-level", 0.4f } });
              b.tag ({ "Noisy" });
          } },
        { "Snare Static", [] (Builder& b)
          {
              // Sets the length of the whole sound, since neither the skin nor the two noises have
              // envelopes of their own; they stop together after 0.3 s.
              hit (b, 0.3f);
              b.osc (1, "Triangle Bright", 0.3f);
              b.fixedPitch (1, 200.0);
              b.noise (1, "Static AM", 0.7f);
              b.noise (2, "Snare Wire", 0.5f);
              b.feeds ("noise2", { 1 });
              b.filter (1, "HP", 350.0f, 0.1f);
              b.crush (8.0f, 0.4f, 0.3f);
              b.is ("a snare made of static: radio static and snare wires over a faint skin, crushed");
              b.moves ("the static fizzes out in a third of a second");
              b.macro ("Static", "crushes the static harder", { { "fx-slot1-crush-mix", 0.4f } });
              b.macro ("Wires", "brings the wires up", { { "noise2-level", 0.35f } });
              b.tag ({ "Noisy", "Digital" });
          } },
        { "Talking Drum", [] (Builder& b)
          {
              hit (b, 0.6f);
              b.osc (1, "Triangle Bright", 0.7f);
              b.position (1, 0.3f);
              b.fixedPitch (1, 170.0);
              // The one pitch envelope here with an attack. The note begins on its fixed pitch,
              // climbs for 0.12 s and then falls back for 0.3 s, which is the squeeze and release
              // of the cords.
              b.modEnvelope (1, 0.12f, 0.3f, 0.0f, 0.2f);
              // 0.1 x 101 is about ten semitones, so each stroke rises from 170 Hz to roughly 305
              // Hz and returns.
              b.route ("modenv1", "osc1-pitch", 0.1f);
              b.noise (1, "Brown", 0.2f);
              b.ampOf ("noise", 0.0f, 0.02f, 0.0f, 0.02f);
              b.filter (1, "Canyon", 600.0f, 0.25f);
              // Uses the same times as modenv1, so the tone brightens and darkens exactly with the
              // pitch. Keep the two in step when changing either one.
              b.filterEnvelope (1, 2.5f, 0.12f, 0.3f, 0.0f, 0.2f);
              b.is ("a talking drum: the player squeezes the cords after the stroke, the pitch and tone rising and falling like speech");
              b.moves ("each stroke rises ten semitones and falls back, talking");
              b.macro ("Squeeze", "squeezes tighter", { { "osc1-pitch", 0.04f } });
              // Names only the pitch envelope's attack. As it is turned up, the pitch reaches its
              // peak later than the filter does, since the filter keeps its 0.12 s.
              b.macro ("Speech", "talks slower", { { "modenv1-attack", 0.08f } });
              b.tag ({ "Acoustic", "Vocal" });
          } },
        { "Temple Taiko", [] (Builder& b)
          {
              hit (b, 0.9f, 0.4f);
              b.osc (1, "Sine Warp", 0.75f);
              b.fixedPitch (1, 72.0);
              // A little over half an octave: the skin starts near 109 Hz and relaxes to 72 Hz in
              // 0.1 s. A deeper sweep would make the taiko sound like an electronic kick.
              sweepDown (b, 1, 0.6f, 0.1f);
              b.noise (1, "Floor Tom", 0.4f);
              b.filter (1, "LP", 1000.0f, 0.1f);
              b.reverb (0.75f, 0.3f, 0.6f);
              b.is ("a taiko in a temple: a great drum with a deep skin and the boom of a wooden hall");
              b.moves ("the drum booms and the temple answers");
              b.macro ("Temple", "fills the temple", { { "fx-slot1-reverb-mix", 0.3f } });
              b.macro ("Bachi", "strikes harder", { { "noise-level", 0.35f } });
              b.tag ({ "Cinematic", "Acoustic" });
          } },
        { "Thunder Tom", [] (Builder& b)
          {
              hit (b, 0.9f, 0.4f);
              b.osc (1, "Sine Warp", 0.8f);
              b.fixedPitch (1, 68.0);
              // One octave, from 136 Hz to 68 Hz in 0.12 s, slow enough for the ear to follow the
              // bend of a loose tom head.
              sweepDown (b, 1, 1.0f, 0.12f);
              b.noise (1, "Sub Boom", 0.5f);
              b.noise (2, "Brown", 0.3f);
              // The brown noise is gone in 0.3 s, while the sub boom on the first noise source
              // keeps hit's 0.9 s and goes on rolling after the stroke.
              b.ampOf ("noise2", 0.0f, 0.3f, 0.0f, 0.2f);
              b.feeds ("noise2", { 1 });
              b.filter (1, "Undertow", 600.0f, 0.2f);
              b.is ("a thunder tom: a huge low tom with a sub boom rolling under it like thunder");
              b.moves ("the boom rolls on after the stroke");
              b.macro ("Thunder", "rolls the thunder louder", { { "noise-level", 0.35f } });
              b.macro ("Skin", "opens the skin", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Cinematic", "Dark" });
          } },
        { "Tom Cycle", [] (Builder& b)
          {
              hit (b, 0.2f, 0.2f);
              b.osc (1, "Triangle Bright", 0.75f);
              b.fixedPitch (1, 130.0);
              b.noise (1, "Pink", 0.2f);
              // Strokes come every 0.111 s, about nine a second, with the tone and the stick noise
              // locked together.
              strokes (b, { "osc1", "noise" }, 0.11f);
              b.lfo (1, 1.3, "Saw");
              // Restarts the LFO with each key press, so the cycle always sets off from the same
              // tom.
              b.lfoTrigger (1, "Note");
              // About seven semitones of movement (0.07 x 101) around the fixed 130 Hz. The saw
              // moves without a break, so the separate toms come from the strokes catching it at
              // different points.
              b.route ("lfo1", "osc1-pitch", 0.07f);
              b.filter (1, "Velvet", 1400.0f, 0.15f);
              b.is ("a cycle of toms: a tom struck nine times a second while the key is held, its pitch cycling round the kit");
              b.moves ("the strokes climb the toms and start again");
              b.plays ("hold a key to cycle the toms; let go and they stop");
              // Speeds up the pitch cycle only. The stroke loop keeps its 0.111 s, so a faster
              // cycle has fewer strokes in it and wider steps between toms.
              b.macro ("Cycle", "cycles faster", { { "lfo1-rate", 0.1f } });
              b.macro ("Sticks", "hits harder", { { "noise-level", 0.4f } });
              b.tag ({ "Acoustic", "Rhythmic" });
          } },
        { "Wood Tick", [] (Builder& b)
          {
              hit (b, 0.04f, 0.02f);
              b.osc (1, "Sine Warp", 0.6f);
              b.fixedPitch (1, 3200.0);
              b.noise (1, "Hi-Hat Pedal", 0.2f);
              // Even next to a 40 ms tick this is short: 10 ms of pedal-hat noise gives the
              // contact, and the 3200 Hz tone gives the wood.
              b.ampOf ("noise", 0.0f, 0.01f, 0.0f, 0.01f);
              b.filter (1, "Peak", 3000.0f, 0.3f);
              b.amount (1, 0.7f);
              b.is ("a wood tick: the tiniest dry click of wood on wood");
              b.moves ("a tick");
              b.macro ("Tick", "ticks higher", { { "osc1-pitch", 0.06f } });
              b.macro ("Wood", "adds a rattle", { { "noise-level", 0.65f } });
              b.tag ({ "Acoustic" });
          } },
    };
    return recipes;
}
} // namespace brevalon::sounddesign
