// The keyboard sounds: pianos, electric pianos, clavinets, harpsichords,
// organs, mallets and bells, played as keyboards (the renders play a C3
// triad for 1.2 s).

#include "tools/sound-design/Designs.h"

namespace brevalon::sounddesign
{
namespace
{
    // A struck or plucked keyboard: the level falls while the key is held.
    void struck (Builder& b, float decay, float sustain = 0.1f, float release = 0.4f)
    {
        // The 2 ms attack gives every struck sound its hard front; only decay, sustain and release
        // differ between recipes, and times are in seconds. With the defaults a held note falls
        // from its peak to 0.1 of it, which is 20 dB down, and waits there for the key to come up.
        // A recipe that passes a sustain of 0 lets a held note die away to silence instead.
        b.amp (0.002f, decay, sustain, release);
        // This is the default playing hint. Recipes that need another, such as Bell Choir, call
        // plays() again later with their own words, so struck() has to come before those calls and
        // not after them.
        b.plays ("play it as a keyboard: chords and melodies; each note fades while held");
        // Both helpers ask for the same -18, and no recipe sets a loudness of its own, so a fading
        // keyboard and a holding one share one target. Change the two together if the keyboards
        // are to stay matched with each other.
        b.loudness (-18.0f);
    }

    // An organ: the level holds while the key is down.
    void organ (Builder& b)
    {
        // A sustain of 1.0 equals the peak of the attack, so the 0.4 s decay has no distance to
        // fall and the note stays level. It starts to matter only when a recipe lowers the
        // sustain, as House Organ on Sunday does. Recipes that need slower pipes or reeds call
        // amp() again after this helper.
        b.amp (0.005f, 0.4f, 1.0f, 0.08f);
        b.plays ("hold chords: the organ sounds as long as the keys are down");
        b.loudness (-18.0f);
        // The organ recipes add their own tags later, and none of them lists "Vintage" again
        // because this call already supplies it. A struck recipe gets no tag from its helper and
        // has to name "Vintage" itself.
        b.tag ({ "Vintage" });
    }

    // The default of 0.25 suits filters that start in the low thousands of hertz. Recipes pass
    // less where a gentler sweep is wanted: Drawbar 9 already starts at 8000 Hz and takes 0.15.
    // The text is fixed, so a recipe whose wheel moves something other than the cutoff calls
    // b.wheel() directly with its own wording.
    void wheelOpens (Builder& b, float amount = 0.25f) { b.wheel ({ { "filter1-cutoff", amount } }, "opens the filter"); }
} // namespace

// Each entry pairs a name with a function that fills in a Builder. Every recipe starts with
// struck() or organ(), which supply the envelope, playing hint and loudness, then adds its
// sources, filter and effects, its texts, two macros and its tags. The entries stand in
// alphabetical order by name; nothing here sorts them or checks for a repeated name, so a new one
// has to be put in its place by hand.
const std::vector<Recipe>& keysRecipes()
{
    // The table is a function-local static: it is built on the first call, once even if several
    // threads arrive together, and the same vector is returned from then on. Building it only
    // stores the lambdas; no recipe runs until a caller hands it a Builder. The lambdas capture
    // nothing, so each can be run again on a fresh Builder without carrying anything over from the
    // last.
    static const std::vector<Recipe> recipes {
        { "Behind the Footlights", [] (Builder& b)
          {
              struck (b, 2.0f, 0.15f, 0.5f);
              b.osc (1, "Tine Piano", 0.6f);
              b.osc (2, "Reed Piano", 0.4f);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              // Velocity reaches the cutoff as well as the wheel does, so a harder strike is
              // brighter even with the wheel at rest. The organ recipes leave this call out, in
              // keeping with keys that sound the same however they are struck.
              b.velocityToFilter (1.5f);
              b.convolution (0.9f, 0.2f, 0.6f);
              b.is ("a stage piano behind the footlights: a tine piano and a reed piano together, in the room of a small theatre");
              b.moves ("the notes ring out into the stalls");
              wheelOpens (b);
              b.macro ("Reeds", "brings the reed piano forward", { { "osc2-level", 0.4f } });
              // Effects take slot numbers in the order they are added, and the convolution is the
              // first and only one here, hence fx-slot1. Adding another effect above it would move
              // it to slot 2, and this id would then have to change with it. The same holds for
              // every fx-slot id in the table.
              b.macro ("Stalls", "lets the theatre ring", { { "fx-slot1-convolution-mix", 0.35f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Bell Choir", [] (Builder& b)
          {
              struck (b, 2.5f, 0.0f, 1.5f);
              b.osc (1, "Tubular Bell", 0.6f);
              b.osc (2, "Sine Warp", 0.5f);
              b.position (2, 0.0f);
              // Pitch offsets are in semitones, so a partial at a given ratio needs 12 times the
              // base-2 logarithm of that ratio. For 2.76 that is 12 x 1.465 = 17.58. The fraction
              // matters: rounded to 18 semitones the ratio would be 2.83, and the bell would take
              // on a different interval.
              b.pitch (2, 17.58);
              // The partial gets an envelope of its own in place of the shared one. The decays run
              // 2.5 s for the bell, 1.2 s here and 0.6 s for the third oscillator, each about half
              // the one before, which is what makes the top fade first. The releases shrink in the
              // same order, so letting go of the key keeps that order too.
              b.ampOf ("osc2", 0.001f, 1.2f, 0.0f, 0.8f);
              b.osc (3, "Sine Warp", 0.3f);
              b.position (3, 0.0f);
              // 29.2 / 12 = 2.433 octaves, and 2 to that power is 5.40, the upper partial named in
              // the description. If this number changes, the description has to change with it, as
              // the ratio is written there by hand.
              b.pitch (3, 29.2);
              b.ampOf ("osc3", 0.001f, 0.6f, 0.0f, 0.4f);
              b.feeds ("osc3", { 1 });
              b.filter (1, "Velvet", 8000.0f, 0.0f);
              b.reverb (0.8f, 0.3f, 0.3f);
              b.is ("a choir of handbells: a tubular bell with its inharmonic partials at 2.76 and 5.4 times the note, each dying away faster than the last");
              b.moves ("the high partials fade first and the hum rings on");
              b.plays ("play chords and ringing melodies; each bell rings on by itself");
              b.velocityToFilter (1.0f);
              // Both upper partials are raised by one macro because they form one layer of the
              // sound; lifting only one would shift the balance between 2.76 and 5.4 times the
              // note and change the character of the bell rather than its strength.
              b.macro ("Peal", "strengthens the upper partials", { { "osc2-level", 0.35f }, { "osc3-level", 0.3f } });
              b.macro ("Tower", "rings in a bigger space", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Bellows Reed Organ", [] (Builder& b)
          {
              organ (b);
              // This follows organ() on purpose, replacing its 5 ms attack with 40 ms and its 80
              // ms release with 150 ms, so the reeds take a moment to speak. In the other order
              // the helper's faster times would be the ones left standing.
              b.amp (0.04f, 0.4f, 1.0f, 0.15f);
              b.osc (1, "Reed Piano", 0.6f);
              b.osc (2, "Organ Stops", 0.45f);
              // The noise has no envelope of its own here, unlike the clicks in other recipes, so
              // the air lasts as long as the reeds do. A short envelope would turn the breath of
              // the bellows into a single puff at the start of the note.
              b.noise (1, "Brown", 0.08f);
              b.filter (1, "Oracle", 2500.0f, 0.15f);
              // At 0.8 cycles a second one breath takes 1.25 s, so a render holding its chord for
              // 1.2 s catches nearly one whole swell. The route below uses 0.04 against a noise
              // level of 0.08, small enough that the air thins at the low point without being shut
              // off.
              b.lfo (1, 0.8, "Sine");
              b.route ("lfo1", "noise-level", 0.04f);
              b.is ("a reed organ worked by bellows: free reeds and soft stops, with the air of the bellows under them");
              b.moves ("the bellows breathe under the held chord");
              wheelOpens (b);
              b.macro ("Bellows", "pumps more air", { { "noise-level", 0.3f } });
              b.macro ("Reeds", "opens the reed stop", { { "osc1-position", 0.4f } });
              b.tag ({ "Acoustic" });
          } },
        { "Bronze Gamelan Keys", [] (Builder& b)
          {
              struck (b, 2.2f, 0.0f, 1.2f);
              b.osc (1, "Triangle Bright", 0.6f);
              b.osc (2, "Sine Warp", 0.45f);
              b.position (2, 0.0f);
              // 17.26 semitones is 1.438 octaves, a ratio of 2.71; the third oscillator's 27.7
              // gives 4.95 in the same way. Both lie clearly below the Bell Choir's 2.76 and 5.4,
              // which helps to keep the two struck metals apart.
              b.pitch (2, 17.26);
              b.ampOf ("osc2", 0.001f, 1.5f, 0.0f, 0.8f);
              b.osc (3, "Sine Warp", 0.3f);
              b.position (3, 0.0f);
              b.pitch (3, 27.7);
              b.ampOf ("osc3", 0.001f, 0.7f, 0.0f, 0.5f);
              b.feeds ("osc3", { 1 });
              // stack() doubles the whole voice, so the bar and both partials are paired and beat
              // together. Its detune is addressed as "unison-detune", the id the Shimmer macro
              // uses, while b.unison(), used by Hammered Wire Dulcimer, doubles one oscillator and
              // is addressed as "osc1-spread". Swapping one call for the other means changing the
              // macro as well.
              b.stack (2, 7.0f, 0.6f);
              b.filter (1, "Chime", 1200.0f, 0.2f);
              b.reverb (0.6f, 0.25f);
              b.is ("bronze gamelan keys: struck bars with partials at 2.71 and 4.95 times the note, doubled a few cents apart so they shimmer");
              b.moves ("the paired bars beat against each other as they ring");
              b.velocityToFilter (1.0f);
              b.macro ("Bronze", "rings the upper bars louder", { { "osc2-level", 0.35f } });
              // Beating speed is the difference between the two frequencies, so widening the
              // detune makes the pair beat faster. It also grows with pitch: the same few cents
              // beat twice as fast an octave higher.
              b.macro ("Shimmer", "beats the pair faster", { { "unison-detune", 0.2f } });
              b.tag ({ "Metallic", "Acoustic" });
          } },
        { "Celesta In A Box", [] (Builder& b)
          {
              struck (b, 1.2f, 0.0f, 0.6f);
              b.osc (1, "Music Box", 0.6f);
              b.osc (2, "Sine Warp", 0.35f);
              // 24 semitones is two octaves, exactly four times the note, so this overtone is in
              // tune with it and sounds as brightness, where the fractional offsets of the bells
              // sound as metal. It decays in 0.5 s against 1.2 s for the bars, leaving the plain
              // tone to ring on.
              b.pitch (2, 24.0);
              b.ampOf ("osc2", 0.001f, 0.5f, 0.0f, 0.3f);
              b.filter (1, "Peak", 2500.0f, 0.3f);
              b.amount (1, 0.7f);
              b.convolution (0.2f, 0.2f, 0.4f);
              b.is ("a celesta in a wooden box: music-box bars with a bright overtone two octaves up, boxed by a resonant peak and a tiny room");
              b.moves ("each note chimes and fades inside the box");
              b.velocityToFilter (1.0f);
              // Opening the lid takes two moves at once: the boxed room is turned down, which is
              // why its amount is negative, and the resonant peak is moved up. A positive mix
              // amount would close the listener further into the box.
              b.macro ("Box", "opens the lid", { { "fx-slot1-convolution-mix", -0.15f }, { "filter1-cutoff", 0.2f } });
              b.macro ("Chime", "brightens the overtone", { { "osc2-level", 0.35f } });
              b.tag ({ "Glassy", "Bright" });
          } },
        { "Chapel Pipes at Dawn", [] (Builder& b)
          {
              organ (b);
              // The pipes take 60 ms to reach full level, and the 0.5 s release lets a lifted
              // chord fade into the reverb instead of stopping short. As in the other slow organs,
              // the call has to come after organ() to take effect.
              b.amp (0.06f, 0.4f, 1.0f, 0.5f);
              b.osc (1, "Organ Registration", 0.6f);
              b.position (1, 0.35f);
              b.noise (1, "Pink", 0.15f);
              // The noise starts at once and falls within 80 ms, while the pipes are still rising
              // through their 60 ms attack, so the puff of air is heard ahead of the tone. The
              // sustain of 0.05 keeps a trace of breath under the held note: 0.15 x 0.05 = 0.0075
              // of full level.
              b.ampOf ("noise", 0.0f, 0.08f, 0.05f, 0.1f);
              b.filter (1, "Velvet Fine", 4000.0f, 0.1f);
              b.reverb (0.85f, 0.35f, 0.4f, 0.04f);
              b.is ("a chapel's pipes at dawn: flue pipes with their breathy chiff, speaking slowly into a stone chapel");
              b.moves ("each pipe speaks with a puff of air, then holds");
              wheelOpens (b);
              // Position picks the place in the organ wave, so moving it changes the registration.
              // From the 0.35 set above, an amount of 0.45 leads to 0.80, which leaves a little of
              // the range unused at the top.
              b.macro ("Stops", "pulls out more stops", { { "osc1-position", 0.45f } });
              b.macro ("Chapel", "fills the chapel", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Acoustic" });
          } },
        { "Clav Funk Workout", [] (Builder& b)
          {
              struck (b, 0.6f, 0.15f, 0.08f);
              b.osc (1, "Clavinet", 0.75f);
              b.filter (1, "Clear Ladder", 900.0f, 0.45f);
              // The filter's 0.2 s decay is a third of the 0.6 s the note itself takes, so the
              // filter shuts while the string is still loud and the closing is heard as a quack.
              // With a filter decay as long as the note, the movement would hide in the fade.
              b.filterEnvelope (1, 3.0f, 0.001f, 0.2f, 0.2f, 0.08f);
              b.velocityToFilter (1.5f);
              b.phaser (0.25f, 0.5f, 0.5f, 0.3f);
              b.is ("a clavinet for funk workouts: a bright clav through an envelope filter that quacks on every note, and a little phaser");
              b.moves ("the filter quacks open and shut on each note");
              b.plays ("play short, funky rhythm parts; velocity opens the filter");
              wheelOpens (b);
              b.macro ("Quack", "quacks harder", { { "filter1-env", 0.12f }, { "filter1-res", 0.15f } });
              b.macro ("Phase", "deepens the phaser", { { "fx-slot1-phaser-mix", 0.45f } });
              b.tag ({ "Vintage", "Rhythmic" });
          } },
        { "Clav Strut Down Main", [] (Builder& b)
          {
              struck (b, 0.7f, 0.2f, 0.1f);
              b.osc (1, "Clavinet", 0.7f);
              b.position (1, 0.65f);
              b.filter (1, "BP", 1200.0f, 0.35f);
              // A quarter-note cycle follows the tempo: at 120 beats a minute one swing of the wah
              // lasts 0.5 s, at 90 it lasts 0.67 s. A rate in hertz would slip off the beat as
              // soon as the tempo changed.
              b.lfoSynced (1, "1/4", "Sine");
              b.route ("lfo1", "filter1-cutoff", 0.25f);
              b.saturate (0.3f, "Asym");
              b.is ("a clav strutting down main street: a bright clavinet through a wah that rocks on the beat, slightly overdriven");
              b.moves ("the wah swings once every beat");
              b.plays ("play strutting rhythm parts; the wah follows the tempo");
              // The wheel calms this sound instead of opening it, so wheelOpens() is not used. The
              // negative amount takes depth away from the LFO itself, which leaves the filter
              // resting near its 1200 Hz setting rather than swinging around it.
              b.wheel ({ { "lfo1-amount", -0.8f } }, "holds the wah still");
              // More resonance narrows a band-pass, so the same LFO sweep stands out more. That is
              // how this macro makes the wah seem wider without changing the depth of the LFO,
              // which the wheel already controls.
              b.macro ("Strut", "swings the wah wider", { { "filter1-res", 0.3f }, { "filter1-cutoff", 0.1f } });
              b.macro ("Grit", "drives harder", { { "fx-slot1-drive", 0.4f } });
              b.tag ({ "Vintage", "Rhythmic" });
          } },
        { "Clearwater Piano Room", [] (Builder& b)
          {
              struck (b, 2.0f, 0.05f, 0.6f);
              b.osc (1, "Stiff String", 0.7f);
              b.position (1, 0.3f);
              b.osc (2, "Sine Warp", 0.35f);
              b.noise (1, "Pink", 0.08f);
              // The hammer is a burst with no attack and a 20 ms decay to nothing. The sustain has
              // to be 0, or the pink noise would hiss on under the held string. The Hammer macro
              // raises this burst and the cutoff together, since a harder hammer gives both more
              // knock and a brighter string.
              b.ampOf ("noise", 0.0f, 0.02f, 0.0f, 0.02f);
              b.filter (1, "Velvet", 3500.0f, 0.1f);
              // The filter falls over 0.8 s against 2.0 s for the level, so a note loses its
              // brightness well before it loses its loudness, as a struck string does.
              b.filterEnvelope (1, 1.0f, 0.002f, 0.8f, 0.4f, 0.4f);
              b.velocityToFilter (1.5f);
              b.reverb (0.45f, 0.22f, 0.4f);
              b.is ("a clear piano in a bright room: a stiff string with a round sine body and the knock of the hammer");
              b.moves ("the brightness of each note fades as it rings");
              wheelOpens (b);
              b.macro ("Hammer", "hardens the hammers", { { "noise-level", 0.25f }, { "filter1-cutoff", 0.15f } });
              b.macro ("Room", "lets the room ring", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Acoustic", "Clean" });
          } },
        { "Comb Celeste", [] (Builder& b)
          {
              struck (b, 1.4f, 0.0f, 0.6f);
              b.osc (1, "Crystal Chime", 0.55f);
              b.noise (1, "White", 0.3f);
              // A comb filter makes no sound of its own and needs something to excite it. These 30
              // ms of white noise hold energy at all frequencies, so the comb finds its own
              // resonances in them whatever note is played.
              b.ampOf ("noise", 0.0f, 0.03f, 0.0f, 0.03f);
              b.filter (1, "Note Comb", 1500.0f, 0.85f);
              b.amount (1, 0.35f);
              b.reverb (0.5f, 0.2f, 0.3f);
              b.is ("a celeste struck through a comb: crystal partials and a click of noise that the comb rings at the note");
              b.moves ("the comb keeps ringing after the strike");
              b.velocityToFilter (1.0f);
              // The resonance starts at 0.85, so the amount is held to 0.1 and ends at 0.95. A
              // comb's ringing grows steeply as its feedback nears 1.0, and an amount of the size
              // used for the levels would carry it past that point.
              b.macro ("Comb", "rings the comb longer", { { "filter1-res", 0.1f }, { "noise-level", 0.3f } });
              b.macro ("Crystal", "brightens the crystal", { { "osc1-position", 0.4f } });
              b.tag ({ "Glassy" });
          } },
        { "Drawbar 9", [] (Builder& b)
          {
              organ (b);
              b.osc (1, "Organ Drawbars", 0.65f);
              b.position (1, 0.95f);
              b.noise (1, "Hi-Hat Closed", 0.2f);
              b.ampOf ("noise", 0.0f, 0.01f, 0.0f, 0.01f);
              // The click is fed to 2 while the filter set up below is number 1, so the filter's
              // cutoff, and the wheel that moves it, leave the click alone. A 10 ms tick depends
              // on its high frequencies and would be dulled by a low-pass.
              b.feeds ("noise", { 2 });
              b.filter (1, "Velvet Fine", 8000.0f, 0.0f);
              b.saturate (0.2f, "Tube");
              b.is ("a tonewheel organ with all nine drawbars out, a click on every key and a warm valve");
              b.moves ("the drawbars hold; the key click ticks each note");
              wheelOpens (b, 0.15f);
              // The position starts at 0.95, almost at the top, so the useful direction for a
              // macro is down: 0.95 - 0.6 = 0.35. The other drawbar recipes start lower and their
              // position macros go up.
              b.macro ("Drawbars", "pushes the drawbars back in", { { "osc1-position", -0.6f } });
              b.macro ("Valve", "drives the valve", { { "fx-slot1-drive", 0.5f } });
              b.tag ({ "Warm" });
          } },
        { "Drawbar Spin", [] (Builder& b)
          {
              organ (b);
              b.osc (1, "Organ Drawbars", 0.65f);
              b.position (1, 0.6f);
              // rotary() returns the prefix of the slot it was given, and the rotor's parameters
              // are named by adding to it. Use r for these ids instead of writing the slot out, so
              // they stay right if an effect is added in front. The Growl macro names fx-slot2 by
              // hand and relies on the drive coming second.
              const auto r = b.rotary (0.75f, 0.9f, 0.9f);
              b.set (r + "rotary-balance", 0.95f);
              b.set (r + "rotary-tremolo", 0.6f);
              b.saturate (0.25f, "Tube");
              b.is ("a drawbar organ through a spinning rotary speaker on its fast setting, tube-driven");
              b.moves ("the horn and drum spin fast, throwing the level and the pitch round the room");
              // The rotor starts fast at 0.75 and the wheel takes it down by 0.7 to 0.05, close to
              // a standstill. Organ Smoke Rings does the reverse from a slow start. The Spin macro
              // has only the space left above 0.75, so its amount is a modest 0.15.
              b.wheel ({ { r + "rotary-speed", -0.7f } }, "slows the rotor to its slow speed");
              b.macro ("Spin", "speeds the rotor up further", { { r + "rotary-speed", 0.15f }, { r + "rotary-depth", 0.1f } });
              b.macro ("Growl", "drives the amp", { { "fx-slot2-drive", 0.45f } });
              b.tag ({ "Warm" });
          } },
        { "Electric Grand", [] (Builder& b)
          {
              struck (b, 1.8f, 0.1f, 0.5f);
              b.osc (1, "Stiff String", 0.6f);
              b.position (1, 0.55f);
              b.osc (2, "Tine Piano", 0.4f);
              b.filter (1, "Kiln", 3000.0f, 0.15f);
              // Three times are staggered here: the filter closes in 0.6 s, the level falls in 1.8
              // s, and the chorus is applied to whatever remains. The attack is therefore mostly
              // string, and the chorused body is heard once the brightness has gone.
              b.filterEnvelope (1, 1.5f, 0.002f, 0.6f, 0.3f, 0.3f);
              b.velocityToFilter (1.5f);
              b.chorus (0.3f, 0.3f, 0.4f);
              b.is ("an electric grand: stiff strings picked up electrically, a tine underneath, a chorus on the output");
              b.moves ("the bright attack fades into a chorused body");
              wheelOpens (b);
              b.macro ("Tines", "brings the tines under the strings up", { { "osc2-level", 0.45f } });
              b.macro ("Chorus", "thickens the chorus", { { "fx-slot1-chorus-mix", 0.4f } });
              b.tag ({ "Vintage", "Bright" });
          } },
        { "Felt Hours Pass Slowly", [] (Builder& b)
          {
              struck (b, 3.0f, 0.2f, 1.5f);
              b.osc (1, "Stiff String", 0.6f);
              b.position (1, 0.1f);
              b.osc (2, "Sine Warp", 0.45f);
              b.filter (1, "Velvet Deep", 1200.0f, 0.05f);
              // This turns down how strongly velocity acts on the string oscillator, and only that
              // one is named; the sine under it keeps its usual response. Hush Upright Lullaby
              // does the same with 0.6. Neither recipe lets velocity move the filter, so their
              // touch is a matter of level and the tone stays muffled.
              b.set ("osc1-vel", 0.5f);
              b.reverb (0.8f, 0.35f, 0.7f);
              b.is ("a felt piano for slow hours: soft hammers wrapped in felt, the tone deep and hushed, in a long, dark room");
              b.moves ("each note breathes out slowly over three seconds");
              b.plays ("play slow chords and let them ring");
              wheelOpens (b, 0.2f);
              // The felt is the low cutoff of 1200 Hz, so lifting it means raising the filter. The
              // wheel moves the same cutoff by up to 0.2, and with both turned up the two add
              // together.
              b.macro ("Felt", "lifts the felt: the tone brightens", { { "filter1-cutoff", 0.3f } });
              b.macro ("Hours", "lengthens the room", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Soft", "Acoustic" });
          } },
        { "Frost on the Keys", [] (Builder& b)
          {
              struck (b, 1.6f, 0.05f, 0.8f);
              b.osc (1, "Tine Piano", 0.6f);
              b.osc (2, "Crystal Chime", 0.35f);
              b.pitch (2, 12.0);
              b.filter (1, "Frost Half", 250.0f, 0.2f);
              b.chorus (0.3f, 0.35f, 0.25f);
              b.reverb (0.7f, 0.3f, 0.2f);
              b.is ("frost on the keys: a tine piano with crystal partials an octave up, high-passed cold, in a bright chorus");
              b.moves ("the crystal glitters over each note as it fades");
              b.velocityToFilter (1.0f);
              // The filter here takes away the lows, so raising its cutoff removes more body and
              // makes the sound thinner. The same positive amount on a low-pass, as in Felt Hours
              // Pass Slowly, would do the opposite and brighten it.
              b.macro ("Frost", "thins it colder", { { "filter1-cutoff", 0.25f } });
              b.macro ("Crystal", "brings the crystal forward", { { "osc2-level", 0.35f } });
              b.tag ({ "Glassy", "Bright" });
          } },
        { "Funk Clav Stab", [] (Builder& b)
          {
              struck (b, 0.25f, 0.0f, 0.08f);
              b.osc (1, "Clavinet", 0.75f);
              b.position (1, 0.4f);
              b.filter (1, "Peak", 1600.0f, 0.3f);
              b.amount (1, 0.7f);
              // The peak falls in 0.12 s, about half of the note's own 0.25 s, and both go to a
              // sustain of 0. Holding the key therefore adds nothing after a quarter of a second,
              // which keeps the part a stab however long it is played.
              b.filterEnvelope (1, 2.0f, 0.001f, 0.12f, 0.0f, 0.05f);
              b.squash (-14.0f, 0.5f, 0.05f);
              b.is ("a funk clavinet stab: a clav chord with a peaked bite that is gone in a quarter of a second");
              b.moves ("a snap of the peak and silence");
              b.plays ("play short stabs on the off-beats");
              wheelOpens (b);
              b.macro ("Bite", "bites harder", { { "filter1-env", 0.15f } });
              b.macro ("Squash", "squashes it flatter", { { "fx-slot1-squash-mix", 0.45f } });
              b.tag ({ "Short", "Rhythmic" });
          } },
        { "Glacier EP", [] (Builder& b)
          {
              struck (b, 2.2f, 0.1f, 1.0f);
              b.osc (1, "Tine Piano", 0.65f);
              b.position (1, 0.3f);
              b.filter (1, "Velvet", 2500.0f, 0.1f);
              // The last figure is the slowest chorus setting in the table, 0.08 against 0.15 to
              // 0.4 elsewhere. The movement has to be slow for the depth to be bearable, as a
              // chorus this deep at a higher rate would be heard as wobbling pitch.
              b.chorus (0.5f, 0.55f, 0.08f);
              b.reverb (0.9f, 0.35f, 0.3f);
              b.is ("an electric piano as slow as a glacier: soft tines through a very slow, deep chorus and a long cold hall");
              b.moves ("the chorus moves like ice, barely");
              b.velocityToFilter (1.5f);
              b.macro ("Glacier", "deepens the chorus", { { "fx-slot1-chorus-depth", 0.35f } });
              b.macro ("Crevasse", "lets the hall ring", { { "fx-slot2-reverb-mix", 0.35f } });
              b.tag ({ "Soft", "Ambient" });
          } },
        { "Glass Bell", [] (Builder& b)
          {
              struck (b, 2.4f, 0.0f, 1.5f);
              b.osc (1, "Metallic Glass", 0.55f);
              b.osc (2, "Sine Warp", 0.5f);
              b.position (2, 0.0f);
              // 21.69 semitones is 1.8075 octaves, a ratio of 3.50. A half-way ratio fits neither
              // the third nor the fourth harmonic of the note, and that is what makes it ring like
              // glass. Its 1.0 s decay ends well before the body's 2.4 s.
              b.pitch (2, 21.69);
              b.ampOf ("osc2", 0.001f, 1.0f, 0.0f, 0.6f);
              b.feeds ("osc2", { 1 });
              b.filter (1, "Chime", 2000.0f, 0.25f);
              b.reverb (0.75f, 0.3f, 0.2f);
              b.is ("a glass bell: a metallic glass wave with a bell partial three and a half times the note, through a chime filter");
              b.moves ("the glass partial rings out and fades before the body");
              b.velocityToFilter (1.0f);
              b.macro ("Glass", "rings the partial louder", { { "osc2-level", 0.6f } });
              b.macro ("Hall", "lets it ring in a hall", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Glassy", "Metallic" });
          } },
        { "Hammered Wire Dulcimer", [] (Builder& b)
          {
              struck (b, 1.5f, 0.0f, 0.8f);
              b.osc (1, "Stiff String", 0.6f);
              b.position (1, 0.7f);
              // Two strings per course are made inside oscillator 1, since a dulcimer's courses
              // are pairs. The detune of 6 cents is small enough to be heard as a shimmer on one
              // note. The Courses macro widens it through "osc1-spread", so it depends on this
              // call staying on oscillator 1.
              b.unison (1, 2, 6.0f);
              b.filter (1, "Note Comb", 1200.0f, 0.8f);
              b.amount (1, 0.45f);
              b.string (1.5f, 0.25f, 0.5f, 0.3f);
              b.is ("a hammered dulcimer: paired wire courses a few cents apart, hammered, ringing through a comb and their sympathetic strings");
              b.moves ("the courses shimmer against each other as they ring");
              b.velocityToFilter (1.0f);
              b.macro ("Courses", "spreads the courses", { { "osc1-spread", 0.15f } });
              b.macro ("Sympathy", "brings up the sympathetic strings", { { "fx-slot1-string-mix", 0.4f } });
              b.tag ({ "Acoustic", "Metallic" });
          } },
        { "Harpsi Mirror Hall", [] (Builder& b)
          {
              struck (b, 1.2f, 0.0f, 0.4f);
              b.osc (1, "Harpsichord", 0.7f);
              b.filter (1, "Velvet Fine", 6000.0f, 0.0f);
              // The echo time of 0.09 s is short enough for the repeats to run into a flutter
              // rather than stand apart as a rhythm, and the flag true sends them from side to
              // side. Being added before the reverb, the delay is slot 1 and its echoes pass into
              // the hall too.
              b.delay (0.09f, 0.55f, 0.3f, true);
              b.reverb (0.7f, 0.25f, 0.3f);
              b.is ("a harpsichord in a hall of mirrors: bright plucked strings whose echoes bounce back and forth in tenths of a second");
              b.moves ("the mirrors throw each note back from side to side");
              b.velocityToFilter (0.5f);
              b.macro ("Mirrors", "adds more reflections", { { "fx-slot1-delay-feedback", 0.25f }, { "fx-slot1-delay-mix", 0.3f } });
              b.macro ("Hall", "lengthens the hall", { { "fx-slot2-reverb-mix", 0.35f } });
              b.tag ({ "Bright", "Acoustic" });
          } },
        { "House Organ on Sunday", [] (Builder& b)
          {
              organ (b);
              // Unlike the helper's envelope this one really decays, to 0.65 in 0.3 s, which is
              // about 3.7 dB down. Each chord gets a small accent at the front and then holds, so
              // it works for stabs as well as for long chords.
              b.amp (0.002f, 0.3f, 0.65f, 0.1f);
              b.osc (1, "Organ Drawbars", 0.65f);
              b.position (1, 0.4f);
              b.osc (2, "Sine Warp", 0.35f);
              b.pitch (2, 12.0);
              // Tonewheel percussion is a short ping over steady drawbars: the octave sine dies to
              // nothing in 0.2 s while the drawbars stay at their sustain. A sustain above 0 would
              // leave the octave sounding as if it were one more stop.
              b.ampOf ("osc2", 0.001f, 0.2f, 0.0f, 0.05f);
              b.filter (1, "LP", 4000.0f, 0.15f, "24 dB");
              b.chorus (0.3f, 0.3f, 0.3f);
              b.is ("a house organ for a Sunday session: drawbars with a percussive octave ping on every chord and a chorus");
              b.moves ("the percussion pings and dies, the drawbars hold");
              b.plays ("play chord stabs and held chords on the beat");
              wheelOpens (b);
              b.macro ("Ping", "strikes the percussion harder", { { "osc2-level", 0.4f } });
              b.macro ("Sunday", "opens the filter", { { "filter1-cutoff", 0.2f } });
              b.tag ({ "Rhythmic" });
          } },
        { "Hush Upright Lullaby", [] (Builder& b)
          {
              struck (b, 1.8f, 0.1f, 0.8f);
              b.osc (1, "Stiff String", 0.6f);
              b.position (1, 0.2f);
              // The triangle has weak harmonics that fall off quickly, so it fills in the body
              // without undoing the hushed tone of the string. It stays lower than the string, 0.4
              // against 0.6, and follows the same envelope.
              b.osc (2, "Triangle Bright", 0.4f);
              b.filter (1, "Velvet", 1400.0f, 0.05f);
              b.set ("osc1-vel", 0.6f);
              b.reverb (0.4f, 0.2f, 0.8f);
              b.is ("an upright piano with the soft pedal down, playing a lullaby: hushed strings and a triangle's warmth in a small room");
              b.moves ("each note fades gently");
              wheelOpens (b, 0.2f);
              b.macro ("Hush", "lifts the soft pedal: the tone opens", { { "filter1-cutoff", 0.3f } });
              b.macro ("Nursery", "lets the room ring", { { "fx-slot1-reverb-mix", 0.3f } });
              b.tag ({ "Soft", "Acoustic" });
          } },
        { "Motor Vibes", [] (Builder& b)
          {
              struck (b, 3.0f, 0.3f, 1.2f);
              b.osc (1, "Sine Warp", 0.6f);
              b.osc (2, "Triangle Bright", 0.35f);
              b.pitch (2, 24.0);
              b.ampOf ("osc2", 0.001f, 0.6f, 0.1f, 0.5f);
              b.lfo (1, 5.5, "Sine");
              // Half depth is set on purpose so that the Motor macro, which adds 0.5, ends at 1.0.
              // The two routes below are both scaled by this one amount, so a single control
              // deepens the tremolo on the bar and on its overtone and keeps them in step.
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-level", 0.5f);
              b.route ("lfo1", "osc2-level", 0.35f);
              b.filter (1, "Velvet", 5000.0f, 0.0f);
              b.reverb (0.5f, 0.2f);
              b.is ("a vibraphone with its motor on: soft mallets on metal bars, the motor's fans pulsing the level five and a half times a second");
              b.moves ("the motor's tremolo pulses through every ringing bar");
              b.plays ("play chords and melodies and let the bars ring");
              b.wheel ({ { "lfo1-rate", 0.08f } }, "speeds up the motor");
              b.macro ("Motor", "deepens the tremolo", { { "lfo1-amount", 0.5f } });
              b.macro ("Mallets", "uses harder mallets", { { "osc2-level", 0.35f } });
              b.tag ({ "Metallic", "Vintage" });
          } },
        { "Mould in the Organ", [] (Builder& b)
          {
              organ (b);
              b.osc (1, "Organ Stops", 0.6f);
              b.position (1, 0.45f);
              b.osc (2, "Organ Stops", 0.4f);
              // An octave is 12.0, and the extra 0.35 puts this rank 35 cents sharp, a ratio of
              // about 2.04. On a note of 130.8 Hz it sounds near 267 Hz and beats roughly five
              // times a second against the first rank's octave harmonic, fast enough to sound sour
              // rather than gently chorused.
              b.pitch (2, 12.35);
              b.filter (1, "Grit", 3000.0f, 0.15f);
              b.drift (0.4f, 0.4f);
              b.is ("an organ gone mouldy: its stops out of tune with each other, the pitch sagging, the tone grainy");
              b.moves ("the old pipes drift and sag");
              wheelOpens (b);
              // The pitch amount is far smaller than the level amounts used elsewhere because the
              // fault has to stay a matter of cents. A larger step would turn the second rank into
              // another note instead of one that has slipped out of tune.
              b.macro ("Mould", "rots it further out of tune", { { "osc2-pitch", 0.002f }, { "fx-slot1-drift-depth", 0.3f } });
              b.macro ("Damp", "dulls the pipes", { { "filter1-cutoff", -0.25f } });
              b.tag ({ "Dirty" });
          } },
        { "Organ Smoke Rings", [] (Builder& b)
          {
              organ (b);
              b.osc (1, "Organ Drawbars", 0.65f);
              b.position (1, 0.3f);
              b.filter (1, "Tallow Short", 3000.0f, 0.1f);
              const auto r = b.rotary (0.15f, 0.8f, 0.6f);
              b.saturate (0.35f, "Tube");
              b.reverb (0.4f, 0.18f, 0.7f);
              b.is ("an organ blowing smoke rings: mellow drawbars through a slow rotary speaker and a smoky tube amp");
              b.moves ("the rotor turns slowly, rings of sound drifting off");
              // The rotor idles at 0.15, and the wheel's 0.6 brings it to 0.75, the speed at which
              // Drawbar Spin starts. The two organs therefore meet at the same fast setting from
              // opposite ends, and a change to one should be weighed against the other.
              b.wheel ({ { r + "rotary-speed", 0.6f } }, "speeds the rotor up");
              b.macro ("Smoke", "drives the amp", { { "fx-slot2-drive", 0.45f } });
              b.macro ("Rings", "pulls out brighter drawbars", { { "osc1-position", 0.45f } });
              b.tag ({ "Warm" });
          } },
        { "Paper Lantern Glow", [] (Builder& b)
          {
              struck (b, 2.0f, 0.25f, 0.8f);
              b.osc (1, "Reed Piano", 0.6f);
              b.position (1, 0.25f);
              // The sine sits at the pitch of the reed, so it strengthens the fundamental and
              // nothing above it. That keeps the sound full under a cutoff of 1800 Hz, which takes
              // much of the reed's edge away.
              b.osc (2, "Sine Warp", 0.4f);
              b.filter (1, "Velvet Deep", 1800.0f, 0.1f);
              b.chorus (0.4f, 0.4f, 0.15f);
              b.is ("keys glowing through paper lanterns: a muted reed piano and a sine, softened and chorused");
              b.moves ("the glow flickers slowly in the chorus");
              b.velocityToFilter (1.0f);
              b.macro ("Glow", "lights the lantern brighter", { { "filter1-cutoff", 0.3f } });
              b.macro ("Paper", "thickens the chorus", { { "fx-slot1-chorus-mix", 0.4f } });
              b.tag ({ "Warm", "Soft" });
          } },
        { "Parlour Keys", [] (Builder& b)
          {
              struck (b, 1.6f, 0.1f, 0.5f);
              b.osc (1, "Stiff String", 0.55f);
              b.position (1, 0.45f);
              b.osc (2, "Stiff String", 0.5f);
              b.position (2, 0.4f);
              // 0.09 of a semitone is 9 cents. At 130.8 Hz the two strings then differ by about
              // 0.7 Hz, one slow beat every second and a half, and by twice that an octave up. The
              // levels, 0.55 and 0.5, are kept close because two strings only beat deeply when
              // they are nearly equal.
              b.pitch (2, 0.09);
              b.feeds ("osc2", { 1 });
              b.filter (1, "Kiln", 3500.0f, 0.1f);
              b.convolution (0.35f, 0.2f, 0.5f);
              b.is ("a parlour piano: two strings per note, nine cents apart, in a small wallpapered room");
              b.moves ("the paired strings beat gently as they ring");
              b.velocityToFilter (1.0f);
              b.macro ("Honky", "pulls the strings further apart", { { "osc2-pitch", 0.002f } });
              b.macro ("Parlour", "lets the room ring", { { "fx-slot1-convolution-mix", 0.35f } });
              b.tag ({ "Vintage", "Acoustic" });
          } },
        { "Parlour Vibrato", [] (Builder& b)
          {
              struck (b, 2.5f, 0.4f, 0.6f);
              b.osc (1, "Reed Piano", 0.6f);
              b.position (1, 0.4f);
              b.osc (2, "Triangle Bright", 0.35f);
              b.filter (1, "Velvet", 2800.0f, 0.1f);
              b.lfo (1, 5.5, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // The LFO goes to the common pitch, not to one oscillator, so the reed and the
              // triangle waver together. Sent to one of them alone it would pull the two apart and
              // be heard as beating instead of vibrato.
              b.route ("lfo1", "pitch", 0.05f);
              b.reverb (0.35f, 0.15f, 0.6f);
              b.is ("parlour keys with a singer's vibrato: a reed piano and a triangle whose pitch wavers a quarter tone five and a half times a second");
              b.moves ("the vibrato sways every note");
              b.plays ("play it as a keyboard: chords and melodies; each note sways while held");
              b.wheel ({ { "lfo1-rate", 0.08f } }, "quickens the vibrato");
              // The depth was set to 0.5 above, so this amount takes it to 1.0 and doubles the
              // width of the wavering. The wheel changes the rate and not the width, which lets
              // the two controls be used together without competing.
              b.macro ("Vibrato", "widens the vibrato", { { "lfo1-amount", 0.5f } });
              b.macro ("Parlour", "opens the tone", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Vintage" });
          } },
        { "Pebble Marimba", [] (Builder& b)
          {
              struck (b, 0.6f, 0.0f, 0.3f);
              b.osc (1, "Sine Warp", 0.6f);
              b.osc (2, "Triangle Bright", 0.35f);
              b.pitch (2, 24.0);
              b.ampOf ("osc2", 0.001f, 0.1f, 0.0f, 0.05f);
              b.noise (1, "Pink", 0.15f);
              // Three layers end at different times: the noise after 10 ms, the overtone after 100
              // ms and the bar after 600 ms. The ear takes them as mallet, strike and wood.
              // Lengthening the noise much further would make the click a hiss.
              b.ampOf ("noise", 0.0f, 0.01f, 0.0f, 0.01f);
              b.filter (1, "Peak", 600.0f, 0.3f);
              b.amount (1, 0.65f);
              b.is ("a marimba played with hard pebble mallets: a wooden sine bar with a sharp click and a quick upper overtone");
              b.moves ("each bar knocks and fades in half a second");
              b.plays ("play fast melodies and rolls; each bar fades quickly");
              b.velocityToFilter (1.0f);
              b.macro ("Pebble", "hardens the mallets", { { "noise-level", 0.3f }, { "osc2-level", 0.3f } });
              b.macro ("Bars", "moves the resonance up", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Acoustic", "Short" });
          } },
        { "Pump Harmonium", [] (Builder& b)
          {
              organ (b);
              b.osc (1, "Reed Piano", 0.6f);
              b.position (1, 0.55f);
              b.osc (2, "Formant Buzz", 0.35f);
              b.filter (1, "Oracle", 2200.0f, 0.15f);
              // The pump is tied to the tempo, one rise and fall to each quarter note: 0.5 s at
              // 120 beats a minute. The LFO is sent to both oscillator levels, a little less to
              // the buzz, so the reeds swell together and the quieter one is not swallowed at the
              // low point.
              b.lfoSynced (1, "1/4", "Sine");
              b.set ("lfo1-amount", 0.5f);
              b.route ("lfo1", "osc1-level", 0.45f);
              b.route ("lfo1", "osc2-level", 0.3f);
              b.is ("a pump harmonium: its reeds rise and fall with each push of the pedal bellows, once a beat");
              b.moves ("the bellows pump the level on every beat of the tempo");
              wheelOpens (b);
              b.macro ("Pump", "pumps harder", { { "lfo1-amount", 0.5f } });
              b.macro ("Reeds", "opens the swell box", { { "filter1-cutoff", 0.35f } });
              b.tag ({ "Acoustic", "Rhythmic" });
          } },
        { "Quill Harpsichord", [] (Builder& b)
          {
              struck (b, 1.3f, 0.0f, 0.4f);
              b.osc (1, "Harpsichord", 0.65f);
              b.position (1, 0.6f);
              b.noise (1, "White", 0.12f);
              b.ampOf ("noise", 0.0f, 0.01f, 0.0f, 0.01f);
              // The cutoff is only 150 Hz and the strings still sound bright, since this filter
              // trims what lies below it. The Buff macro therefore thins the tone by raising the
              // cutoff into the body of the notes.
              b.filter (1, "Feather", 150.0f, 0.1f);
              b.reverb (0.4f, 0.18f, 0.4f);
              b.is ("a harpsichord plucked by quills: bright strings with the tick of the quill on every note");
              b.moves ("each pluck rings and thins");
              b.velocityToFilter (0.5f);
              b.macro ("Buff", "thins it like the buff stop", { { "filter1-cutoff", 0.35f } });
              b.macro ("Register", "switches to the bright register", { { "osc1-position", 0.35f } });
              b.tag ({ "Bright", "Acoustic" });
          } },
        { "Ratio Mallet", [] (Builder& b)
          {
              struck (b, 1.0f, 0.0f, 0.4f);
              b.osc (1, "Sine Warp", 0.65f);
              // The level of 0.0 is deliberate: this oscillator is never heard and only modulates
              // the first one. Its pitch still matters, because the ratio of 3.5 decides where the
              // sidebands fall. Turning its level up would add a plain tone at that pitch over the
              // mallet.
              b.osc (2, "Sine Warp", 0.0f);
              b.pitch (2, 21.69);
              b.xmod (1, "Next", 0.45f);
              // The modulation envelope starts at its top with no attack and falls to 0 in 0.3 s,
              // so its extra depth is present at the strike and gone while the 1.0 s note is still
              // ringing. The Ring macro lengthens this decay and leaves the length of the note
              // itself alone.
              b.modEnvelope (1, 0.0f, 0.3f, 0.0f, 0.2f);
              b.route ("modenv1", "osc1-xmod-depth", 0.35f);
              b.filter (1, "Velvet", 6000.0f, 0.0f);
              b.reverb (0.4f, 0.18f);
              b.is ("an FM mallet: a sine phase-modulated by a silent sine at three and a half times its pitch, the modulation dying fast");
              b.moves ("the metallic sidebands flash on the strike and melt into the sine");
              b.velocityToFilter (1.0f);
              b.macro ("Ratio", "strikes with more modulation", { { "osc1-xmod-depth", 0.35f } });
              b.macro ("Ring", "lets the modulation ring longer", { { "modenv1-decay", 0.12f } });
              b.tag ({ "FM", "Metallic" });
          } },
        { "Reed Bark", [] (Builder& b)
          {
              struck (b, 1.6f, 0.25f, 0.3f);
              b.osc (1, "Reed Piano", 0.7f);
              b.position (1, 0.8f);
              b.filter (1, "Kiln", 2500.0f, 0.25f);
              // The 2.0 is stronger than the 1.0 or 1.5 that most of the struck recipes use, and
              // the second argument replaces the standard description of what velocity does. The
              // filter comes before the drive, so a harder note reaches the saturation with more
              // high harmonics in it and distorts more.
              b.velocityToFilter (2.0f, "velocity makes it bark");
              b.saturate (0.45f, "Asym");
              b.is ("a reed piano played hard enough to bark: bright reeds in a hot filter, driven");
              b.moves ("the bark of each attack settles into a growl");
              wheelOpens (b);
              b.macro ("Bark", "barks harder", { { "fx-slot1-drive", 0.65f } });
              b.macro ("Reed", "brightens the reeds", { { "filter1-cutoff", 0.4f } });
              b.tag ({ "Vintage", "Dirty" });
          } },
        { "Reed Lantern Festival", [] (Builder& b)
          {
              struck (b, 1.8f, 0.3f, 0.6f);
              b.osc (1, "Reed Piano", 0.55f);
              b.osc (2, "Formant Buzz", 0.35f);
              b.pitch (2, 12.0);
              b.filter (1, "Velvet", 3500.0f, 0.1f);
              b.chorus (0.45f, 0.4f, 0.35f);
              // The echoes come after the chorus and repeat the chorused sound, and they alternate
              // between the sides every 0.25 s. That order also makes the delay slot 2, which the
              // Square macro counts on.
              b.delay (0.25f, 0.3f, 0.15f, true);
              b.is ("reeds for a lantern festival: a reed piano with a buzzing reed an octave up, chorused and echoing across the square");
              b.moves ("the echoes dance from side to side");
              b.velocityToFilter (1.0f);
              b.macro ("Festival", "lights up the buzz", { { "osc2-level", 0.6f } });
              b.macro ("Square", "brings the echoes up", { { "fx-slot2-delay-mix", 0.5f } });
              b.tag ({ "Bright", "Warm" });
          } },
        { "Reel to Reel", [] (Builder& b)
          {
              struck (b, 2.0f, 0.15f, 0.6f);
              b.osc (1, "Tine Piano", 0.6f);
              b.position (1, 0.5f);
              b.noise (1, "Tape Hiss", 0.06f);
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              b.drift (0.35f, 0.35f);
              // The flag false keeps the echoes in place instead of bouncing them, as suits a
              // single tape machine, and "Tape" picks the kind of delay. It follows the drift, so
              // the repeats carry the wavering pitch of the notes they copy.
              b.delay (0.2f, 0.25f, 0.15f, false, "Tape");
              b.is ("an electric piano played back on a reel-to-reel: tines with tape hiss, wow and a short tape echo");
              b.moves ("the tape wows slowly under the notes");
              b.velocityToFilter (1.5f);
              b.macro ("Wow", "wows deeper", { { "fx-slot1-drift-depth", 0.45f } });
              b.macro ("Echo", "feeds the tape echo", { { "fx-slot2-delay-mix", 0.3f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Rocking Clav", [] (Builder& b)
          {
              struck (b, 0.9f, 0.2f, 0.1f);
              b.osc (1, "Clavinet", 0.7f);
              b.position (1, 0.25f);
              b.filter (1, "Furnace Half", 2500.0f, 0.2f);
              b.saturate (0.5f, "Hard");
              // The phaser comes after the drive on purpose. Distortion fills the spectrum with
              // harmonics, and the phaser's notches need dense material to be heard moving. Placed
              // first, its notches would be partly filled in again by the distortion.
              b.phaser (0.35f, 0.6f, 0.3f, 0.4f);
              b.is ("a rocking clavinet: a dark clav driven hard into an amp, with a phaser swirling over it");
              b.moves ("the phaser swirls slowly through the distortion");
              b.velocityToFilter (1.5f);
              b.macro ("Rock", "turns the amp up", { { "fx-slot1-drive", 0.6f } });
              b.macro ("Swirl", "deepens the phaser", { { "fx-slot2-phaser-feedback", 0.4f }, { "fx-slot2-phaser-mix", 0.3f } });
              b.tag ({ "Dirty", "Vintage" });
          } },
        { "Rust Reed", [] (Builder& b)
          {
              struck (b, 1.6f, 0.3f, 0.4f);
              b.osc (1, "Reed Piano", 0.7f);
              b.position (1, 0.6f);
              b.filter (1, "Rust", 2800.0f, 0.25f);
              // Rectifying folds the negative half of the wave over, which makes strong even
              // harmonics and a tone an octave up. The effect is blended in at a low setting so
              // the reed's own pitch stays in front, and the Rust macro raises that blend.
              b.ruin (0.3f, "Rectify", 0.3f);
              b.is ("a rusted reed piano: corroded reeds through a rusty four-pole filter and a rectifier's grain");
              b.moves ("the rust crackles as the notes fade");
              b.velocityToFilter (1.0f);
              b.macro ("Rust", "corrodes it further", { { "fx-slot1-ruin-mix", 0.4f } });
              b.macro ("Scrape", "opens the filter", { { "filter1-cutoff", 0.25f } });
              b.tag ({ "Dirty", "Vintage" });
          } },
        { "Soft Tine Piano", [] (Builder& b)
          {
              struck (b, 2.0f, 0.1f, 0.6f);
              b.osc (1, "Tine Piano", 0.65f);
              b.position (1, 0.15f);
              b.filter (1, "Velvet Fine", 2000.0f, 0.05f);
              // The strong velocity amount of 2.0 works against a low cutoff of 2000 Hz: gentle
              // notes stay dark and the range of tone under the fingers is wide. With a higher
              // cutoff the soft end of that range would be lost.
              b.velocityToFilter (2.0f);
              b.chorus (0.25f, 0.3f, 0.2f);
              b.is ("a soft tine piano: gentle tines in a one-pole filter that velocity opens, with a light chorus");
              b.moves ("the tines bloom and fade");
              wheelOpens (b);
              b.macro ("Tine", "brightens the tines", { { "osc1-position", 0.4f } });
              b.macro ("Chorus", "thickens the chorus", { { "fx-slot1-chorus-mix", 0.4f } });
              b.tag ({ "Soft", "Vintage" });
          } },
        { "Stage Mark", [] (Builder& b)
          {
              struck (b, 1.8f, 0.2f, 0.4f);
              b.osc (1, "Tine Piano", 0.65f);
              b.position (1, 0.7f);
              b.filter (1, "Kiln", 3000.0f, 0.15f);
              b.velocityToFilter (2.0f, "velocity makes the tines bark");
              b.saturate (0.3f, "Tube");
              b.lfo (1, 4.5, "Sine");
              b.set ("lfo1-amount", 0.5f);
              // A small random shift of the wave position gives the notes slightly different
              // tines, so repeated notes and chords do not sound copied. At 0.05 around a setting
              // of 0.7 it stays a shade of tone and not a change of sound.
              b.route ("voice-random", "osc1-position", 0.05f);
              // The LFO moves the balance between left and right, not the level, so the loudness
              // of a chord stays much steadier than with a plain tremolo. At 4.5 cycles a second a
              // full trip there and back takes about 0.22 s.
              b.route ("lfo1", "voice-stereo-balance", 0.4f);
              b.is ("a stage electric piano: hard tines through a tube amp, panning gently left and right in the old suitcase way");
              b.moves ("the stereo tremolo pans the chords four and a half times a second");
              wheelOpens (b);
              b.macro ("Bark", "drives the amp", { { "fx-slot1-drive", 0.4f } });
              b.macro ("Pan", "pans wider", { { "lfo1-amount", 0.5f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Stops By The Bar", [] (Builder& b)
          {
              organ (b);
              b.osc (1, "Organ Stops", 0.65f);
              b.position (1, 0.7f);
              b.filter (1, "Velvet", 5000.0f, 0.1f);
              b.saturate (0.35f, "Hard");
              // The room follows the amp, so it is the distorted organ that rings in it. Turned
              // round, the drive would distort the ringing as well and smear the chords, and the
              // Crank macro's fx-slot1 would point at the room.
              b.convolution (0.45f, 0.25f, 0.3f);
              b.is ("an organ stopping by the bar: bright stops through a cranked amp and the spring-like ring of a small room");
              b.moves ("the stops hold, the amp grits");
              wheelOpens (b, 0.2f);
              b.macro ("Crank", "cranks the amp", { { "fx-slot1-drive", 0.35f } });
              b.macro ("Stops", "pushes the high stops in", { { "osc1-position", -0.5f } });
              b.tag ({ "Dirty" });
          } },
        { "Sympathetic Jack", [] (Builder& b)
          {
              struck (b, 1.4f, 0.0f, 0.5f);
              b.osc (1, "Harpsichord", 0.6f);
              b.position (1, 0.3f);
              b.filter (1, "Velvet", 5000.0f, 0.05f);
              // The sympathetic strings are an effect fed by the plucked sound, so they keep
              // ringing after the pluck's own 1.4 s decay to silence. They are slot 1, ahead of
              // the reverb, which lets the halo ring into the room along with the notes.
              b.string (2.5f, 0.35f, 0.4f, 0.1f);
              b.reverb (0.5f, 0.2f);
              b.is ("a harpsichord whose jacks set its sympathetic strings ringing: a dark pluck with a halo of resonant strings");
              b.moves ("the sympathetic strings ring on after each pluck");
              b.velocityToFilter (0.5f);
              b.macro ("Sympathy", "lets the sympathetic strings ring louder", { { "fx-slot1-string-mix", 0.4f } });
              b.macro ("Jack", "plucks brighter", { { "osc1-position", 0.45f } });
              b.tag ({ "Acoustic" });
          } },
        { "Temple Keys", [] (Builder& b)
          {
              struck (b, 2.2f, 0.05f, 1.0f);
              b.osc (1, "FM Bell", 0.6f);
              b.osc (2, "Sine Warp", 0.4f);
              // Minus 12 semitones is half the frequency of the key, which puts the sine an octave
              // under the bell. The bell's partials leave the pitch uncertain, and this low tone
              // makes it clear which note of a chord is meant.
              b.pitch (2, -12.0);
              b.filter (1, "Chime", 1500.0f, 0.25f);
              b.reverb (0.85f, 0.35f, 0.5f);
              b.is ("keys for a temple: an FM bell with a low sine under it, ringing through a chime filter into a stone hall");
              b.moves ("the bells hang in the hall");
              b.velocityToFilter (1.0f);
              b.macro ("Temple", "fills the hall", { { "fx-slot1-reverb-mix", 0.35f } });
              b.macro ("Bronze", "brightens the bell", { { "osc1-position", 0.45f } });
              b.tag ({ "Metallic", "Ambient" });
          } },
        { "Tin Orchestra", [] (Builder& b)
          {
              struck (b, 1.5f, 0.3f, 0.4f);
              b.osc (1, "Phase Pulse", 0.55f);
              b.osc (2, "Music Box", 0.4f);
              b.pitch (2, 12.0);
              b.filter (1, "BP", 1500.0f, 0.3f);
              b.eq (-8.0f, 4.0f, 0.0f, 1800.0f);
              b.is ("an orchestra of tin: a nasal pulse and a music box an octave up, squeezed through a band-pass like a toy gramophone");
              b.moves ("the tin rattles and rings");
              b.velocityToFilter (1.0f);
              // On a band-pass, resonance sets the width of the band: raising it from 0.3 by 0.35
              // leaves a narrower slice around 1500 Hz, and the orchestra sounds as if heard
              // through a smaller horn.
              b.macro ("Tin", "narrows the horn", { { "filter1-res", 0.35f } });
              b.macro ("Orchestra", "brings the music box up", { { "osc2-level", 0.35f } });
              b.tag ({ "Vintage", "Metallic" });
          } },
        { "Tin Toy Piano", [] (Builder& b)
          {
              struck (b, 1.0f, 0.0f, 0.3f);
              b.osc (1, "FM Clang", 0.5f);
              b.position (1, 0.2f);
              b.osc (2, "Sine Warp", 0.55f);
              b.filter (1, "Velvet", 7000.0f, 0.0f);
              b.is ("a toy piano of tin rods: a little clang over a sine, struck and fading in a second");
              b.moves ("the clang dies before the sine");
              b.velocityToFilter (1.0f);
              b.macro ("Tin", "clangs harder", { { "osc1-level", 0.35f }, { "osc1-position", 0.3f } });
              // Each oscillator's decay has its own id, even though struck() sets them together,
              // so both have to be listed. Shortening only one would leave the other ringing at
              // the old length, and the rods would change in tone instead of in size.
              b.macro ("Toy", "shortens the rods", { { "osc1-amp-decay", -0.08f }, { "osc2-amp-decay", -0.08f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Tine Jardin", [] (Builder& b)
          {
              struck (b, 2.0f, 0.15f, 0.8f);
              b.osc (1, "Tine Piano", 0.6f);
              b.position (1, 0.45f);
              b.osc (2, "Crystal Chime", 0.25f);
              b.pitch (2, 24.0);
              // The crystal lasts 0.4 s of the 2.0 s note, so it is a flash on the attack and the
              // tine is alone in the phaser afterwards. At a level of 0.25 against 0.6 it stays a
              // glint; the Glint macro is there to bring it up.
              b.ampOf ("osc2", 0.001f, 0.4f, 0.0f, 0.3f);
              b.filter (1, "Velvet", 3500.0f, 0.1f);
              b.phaser (0.35f, 0.5f, 0.15f, 0.3f);
              b.reverb (0.6f, 0.25f, 0.4f);
              b.is ("tines in a garden: an electric piano with a glint of crystal two octaves up, a slow phaser and an open air");
              b.moves ("the phaser sways like leaves");
              b.velocityToFilter (1.5f);
              b.macro ("Garden", "sways the phaser deeper", { { "fx-slot1-phaser-mix", 0.4f } });
              b.macro ("Glint", "brightens the crystal", { { "osc2-level", 0.35f } });
              b.tag ({ "Soft", "Bright" });
          } },
        { "Titanium Stops", [] (Builder& b)
          {
              organ (b);
              b.osc (1, "Organ Stops", 0.6f);
              b.position (1, 0.8f);
              b.osc (2, "FM Ratio Climb", 0.3f);
              b.pitch (2, 12.0);
              b.ring (0.2f);
              b.filter (1, "Bleach Fine", 200.0f, 0.1f);
              b.is ("an organ with titanium stops: bright stops with a metallic FM shine and a little ring modulation");
              b.moves ("the metal shines steadily over the chord");
              wheelOpens (b, 0.2f);
              // The ring modulator is addressed as "ring-level", with no slot number, because it
              // sits among the sound sources and not in the effect chain. Adding effects to this
              // recipe would not disturb this id.
              b.macro ("Titanium", "rings the metal harder", { { "ring-level", 0.35f } });
              b.macro ("Alloy", "brings the FM stop up", { { "osc2-level", 0.35f } });
              b.tag ({ "Metallic", "Bright" });
          } },
        { "Tower Peal", [] (Builder& b)
          {
              struck (b, 3.0f, 0.0f, 2.0f);
              b.osc (1, "Fibonacci Bell", 0.55f);
              b.position (1, 0.6f);
              b.osc (2, "Sine Warp", 0.45f);
              b.position (2, 0.0f);
              // 15.16 semitones is a ratio of 2.40: an octave (2) times a pure minor third (6/5).
              // The equal-tempered 15 would give 2.38. This is the tierce that gives a church bell
              // its minor colour. It has no envelope of its own and rings for the full 3 s with
              // the body.
              b.pitch (2, 15.16);
              b.osc (3, "Sine Warp", 0.35f);
              b.position (3, 0.0f);
              // 24.9 semitones is a ratio of about 4.21, nearly a semitone above the double octave
              // at 4.0. That mistuning supplies the clangour of the strike, so this partial alone
              // is cut short at 1.2 s and the long hum that follows is smoother.
              b.pitch (3, 24.9);
              b.ampOf ("osc3", 0.001f, 1.2f, 0.0f, 1.0f);
              b.feeds ("osc3", { 1 });
              b.filter (1, "Lattice", 1400.0f, 0.15f);
              b.reverb (0.95f, 0.35f, 0.4f, 0.05f);
              b.is ("a tower's peal: bells with a minor third and an out-of-tune upper partial above the octave, ringing over the town");
              b.moves ("the peal rings on and hums long after the strike");
              b.plays ("play changes on single notes and chords; every bell rings on");
              b.velocityToFilter (1.0f);
              b.macro ("Peal", "strengthens the bell's tierce", { { "osc2-level", 0.35f } });
              b.macro ("Town", "rings out over the town", { { "fx-slot1-reverb-mix", 0.35f } });
              b.tag ({ "Metallic", "Cinematic" });
          } },
        { "Two Touch Tines", [] (Builder& b)
          {
              struck (b, 2.0f, 0.1f, 0.6f);
              b.osc (1, "Tine Piano", 0.6f);
              b.position (1, 0.2f);
              // The two oscillators share the keyboard by velocity: this one plays up to 0.72 and
              // the second from 0.72. On the MIDI scale 0.72 x 127 is about 91, the "about 90" of
              // the playing hint. Keep both limits equal: a gap between them would leave some
              // velocities silent, and an overlap would sound both tines at once.
              b.set ("osc1-vel-high", 0.72f);
              b.osc (2, "Tine Piano", 0.65f);
              b.position (2, 0.9f);
              b.set ("osc2-vel-low", 0.72f);
              b.feeds ("osc2", { 1 });
              b.filter (1, "Velvet", 4000.0f, 0.1f);
              b.is ("tines with two touches: soft playing strikes mellow tines, hard playing switches to bright, barking tines");
              b.moves ("the touch decides which tines sound");
              b.plays ("play it as a keyboard; below about velocity 90 the tines are mellow, above it they bark");
              wheelOpens (b);
              // The macro goes down because the hard tines start at 0.9: 0.9 - 0.5 = 0.4, still
              // brighter than the mellow tines at 0.2. It touches oscillator 2 alone, so softly
              // played notes do not change when it is turned.
              b.macro ("Bark", "softens the bark of the hard tines", { { "osc2-position", -0.5f } });
              b.macro ("Tone", "darkens the tone", { { "filter1-cutoff", -0.3f } });
              b.tag ({ "Vintage" });
          } },
        { "Warehouse Piano Chords", [] (Builder& b)
          {
              struck (b, 1.2f, 0.1f, 0.3f);
              b.osc (1, "Stiff String", 0.6f);
              b.position (1, 0.8f);
              b.osc (2, "Tine Piano", 0.4f);
              b.position (2, 0.7f);
              b.filter (1, "Bleach Fine", 120.0f, 0.1f);
              // The compressor comes before the reverb, so the chords are flattened first and the
              // room rings after them at its natural level. With the order reversed the compressor
              // would pull the tail up between the stabs, and both macro ids would name the wrong
              // slots.
              b.squash (-14.0f, 0.5f, 0.08f);
              b.reverb (0.5f, 0.2f, 0.3f);
              b.is ("a warehouse piano for house chords: bright hammered strings and tines, their lows trimmed and compressed flat");
              b.moves ("the chords hit and fade quickly, squashed into the mix");
              b.plays ("play chord stabs and riffs; each chord fades fast");
              b.velocityToFilter (1.0f);
              b.macro ("Warehouse", "lets the warehouse ring", { { "fx-slot2-reverb-mix", 0.35f } });
              b.macro ("Squash", "squashes harder", { { "fx-slot1-squash-mix", 0.45f } });
              b.tag ({ "Bright", "Rhythmic" });
          } },
        { "Wood Mallet", [] (Builder& b)
          {
              struck (b, 0.5f, 0.0f, 0.2f);
              b.osc (1, "Triangle Bright", 0.6f);
              b.position (1, 0.3f);
              b.osc (2, "Sine Warp", 0.4f);
              // 31 semitones is a ratio of 5.99, close to the sixth harmonic. At a 50 ms decay it
              // is too short to be heard as a pitch and serves as the hard edge of the strike.
              b.pitch (2, 31.0);
              b.ampOf ("osc2", 0.001f, 0.05f, 0.0f, 0.04f);
              b.noise (1, "Pink", 0.2f);
              b.ampOf ("noise", 0.0f, 0.015f, 0.0f, 0.02f);
              b.filter (1, "Canyon", 900.0f, 0.25f);
              b.is ("a wooden mallet on wooden bars: a triangle bar, a knock and a fleeting high overtone, short and dry");
              b.moves ("each bar knocks and is gone in half a second");
              b.plays ("play quick melodies; every bar is short");
              b.velocityToFilter (1.0f);
              // The knock is made louder and longer together. At its own 15 ms the burst is so
              // brief that level alone would mostly sharpen the click; the added decay gives it
              // some body.
              b.macro ("Knock", "knocks harder", { { "noise-level", 0.6f }, { "noise-amp-decay", 0.1f } });
              b.macro ("Wood", "hardens the wood", { { "osc2-level", 0.35f }, { "filter1-cutoff", 0.15f } });
              b.tag ({ "Acoustic", "Short" });
          } },
        { "Worn Reeds 67", [] (Builder& b)
          {
              struck (b, 1.8f, 0.25f, 0.5f);
              b.osc (1, "Reed Piano", 0.65f);
              b.position (1, 0.5f);
              b.filter (1, "Tallow Short", 2600.0f, 0.15f);
              b.saturate (0.3f, "Tape");
              // The drift comes after the saturation and is therefore slot 2, which is why Wear
              // names fx-slot2 and Tape names fx-slot1. Reel to Reel has its drift in slot 1, so a
              // macro copied from one to the other needs its slot changed.
              b.drift (0.25f, 0.5f);
              b.is ("a worn 1967 reed piano: tired reeds in a warm filter, saturated like an old recording and drifting a little");
              b.moves ("the old reeds waver in pitch");
              b.velocityToFilter (1.5f);
              b.macro ("Wear", "wears it further", { { "fx-slot2-drift-depth", 0.45f } });
              b.macro ("Tape", "saturates the tape harder", { { "fx-slot1-drive", 0.4f } });
              b.tag ({ "Vintage", "Warm" });
          } },
        { "Wurli Dust", [] (Builder& b)
          {
              struck (b, 1.8f, 0.2f, 0.5f);
              b.osc (1, "Reed Piano", 0.65f);
              b.position (1, 0.35f);
              b.noise (1, "Dust Dense", 0.1f);
              // The dust goes to 2 and so passes by filter 1, whose cutoff both velocity and the
              // Reeds macro move. The crackle keeps its own brightness while the reeds change
              // theirs.
              b.feeds ("noise", { 2 });
              b.filter (1, "Velvet", 3000.0f, 0.1f);
              b.lfo (1, 5.0, "Sine");
              // The depth is slight, 0.1 on a level of 0.65, and it is routed to the reed alone.
              // The dust therefore does not pulse with the tremolo and seems to lie over the
              // instrument instead of coming out of it.
              b.route ("lfo1", "osc1-level", 0.1f);
              b.is ("a dusty reed piano: reeds with their gentle amp tremolo, under the crackle of dust");
              b.moves ("a soft tremolo; the dust crackles");
              b.velocityToFilter (1.5f);
              b.macro ("Dust", "raises the dust", { { "noise-level", 0.3f } });
              b.macro ("Reeds", "brightens the reeds", { { "osc1-position", 0.4f }, { "filter1-cutoff", 0.2f } });
              b.tag ({ "Vintage", "Noisy" });
          } },
    };
    return recipes;
}
} // namespace brevalon::sounddesign
