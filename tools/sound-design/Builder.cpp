/*
 * Turns a recipe's calls into a finished synthesizer sound: parameter settings, modulation routes,
 * a note pattern and a written description. Calls only fill the builder's own lists; finish()
 * checks the tags and copies the lists into a Design. The helpers build parameter ids from a stem
 * and a number, convert musical units to 0..1 and pass the result down to set(), choose(),
 * number() or route(). A later write through the same call wins, so broad helpers come before
 * those that refine them. Unknown choices, divisions or tags, and too many effects or macros,
 * throw with the sound's name in the message.
 */
#include "tools/sound-design/Builder.h"

#include "engine/modulation/Curves.h"
#include "engine/params/ChoiceLists.h"
#include "library/PatchStorage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace brevalon::sounddesign
{
namespace
{
    float unit (float x) { return std::clamp (x, 0.0f, 1.0f); }

    // A stable 64-bit hash of the name (FNV-1a), the seed of its generator.
    juce::int64 seedOf (const juce::String& name)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (auto c : name)
        {
            // Mixes in the whole character code at once, not its encoded bytes. Changing this loop
            // or its constants would change the numbers between() draws for existing names.
            h ^= (std::uint64_t) c;
            h *= 1099511628211ull;
        }
        // Clearing the top bit keeps the value non-negative when it becomes a signed seed.
        return (juce::int64) (h & 0x7fffffffffffffffull);
    }

    // The first of a kind has no digit in its ids: n = 1 gives "filter", n = 2 gives "filter2".
    // Oscillators, LFOs and mod envelopes don't use this; their ids carry the digit from 1 on.
    juce::String numbered (const juce::String& stem, int n) { return n == 1 ? stem : stem + juce::String (n); }

    // Trims, adds a full stop unless there is one, and capitalises the first letter, so "a soft
    // pad" becomes "A soft pad." Empty text stays empty rather than becoming a lone full stop.
    juce::String sentence (juce::String text)
    {
        text = text.trim();
        if (text.isEmpty())
            return {};
        if (! text.endsWithChar ('.'))
            text << ".";
        return text.substring (0, 1).toUpperCase() + text.substring (1);
    }

    juce::String joined (const juce::StringArray& parts, const juce::String& last = " and ")
    {
        juce::String text;
        // The first part is tested before the last one, so a single part gets no separator. With
        // the default separator three parts read "a, b and c".
        for (int i = 0; i < parts.size(); ++i)
            text << (i == 0 ? "" : i == parts.size() - 1 ? last : juce::String (", ")) << parts[i];
        return text;
    }
} // namespace

// The seed depends on the name alone, so a sound draws the same numbers on each build, and
// renaming it changes them.
Builder::Builder (const juce::String& n, const juce::String& c) : name (n), category (c), random (seedOf (n)) {}

//==============================================================================
void Builder::set (const juce::String& id, float value)
{
    // A repeated id is overwritten where it stands, so the list holds an id once, in the order of
    // first use. Values outside 0..1 are clamped, which the conversions below rely on for inputs
    // beyond their range.
    for (auto& v : values)
        if (v.first == id)
        {
            v.second = unit (value);
            return;
        }
    values.emplace_back (id, unit (value));
}

void Builder::on (const juce::String& id, bool state) { set (id, state ? 1.0f : 0.0f); }

void Builder::choose (const juce::String& id, const juce::String& choice)
{
    const auto* names = choiceNamesFor (id);
    const int index = names != nullptr ? names->indexOf (choice) : -1;
    // An id without a choice list and a choice missing from its list both end here, so a misspelt
    // recipe stops instead of building a different sound.
    if (index < 0)
        throw std::runtime_error (("no choice " + choice + " for " + id + " in " + name).toStdString());
    // Aims at the middle of the choice's equal share of 0..1, away from the borders where rounding
    // could pick a neighbour. The second of four choices gives (1 + 0.5) / 4 = 0.375.
    set (id, ((float) index + 0.5f) / (float) names->size());
}

// Kept apart from the 0..1 values because these are in the parameter's own unit and must not be
// clamped. finish() appends them after the values, so the order between a set() and a number()
// call is not preserved.
void Builder::number (const juce::String& id, double value)
{
    for (auto& n : numbers)
        if (n.first == id)
        {
            n.second = value;
            return;
        }
    numbers.emplace_back (id, value);
}

void Builder::route (const juce::String& source, const juce::String& destination, float amount)
{
    // A route is identified by its source and destination together. Repeating the pair replaces
    // the amount instead of adding to it, while two sources can share a destination. The amount is
    // stored unclamped.
    for (auto& r : routes)
        if (r.source == source && r.destination == destination)
        {
            r.amount = amount;
            return;
        }
    routes.push_back ({ source, destination, amount });
}

//==============================================================================
void Builder::osc (int n, const juce::String& wave, float level)
{
    const auto p = "osc" + juce::String (n);
    on (p + "-on");
    choose (p + "-wave", wave);
    set (p + "-level", level);
    // Resets the routing to filter 1, so a recipe that wants other filters calls feeds() after
    // osc().
    feeds (p, { 1 });
}

void Builder::pitch (int n, double semitones)
{
    // The middle, 0.5, is no shift, and the full range spans 20198 cents, or 100.99 semitones each
    // way. An octave up gives 0.5 + 1200 / 20198, about 0.559.
    set ("osc" + juce::String (n) + "-pitch", (float) (0.5 + semitones * 100.0 / 20198.0));
}

void Builder::fixedPitch (int n, double hz)
{
    on ("osc" + juce::String (n) + "-fixed");
    // With the fixed switch on, the pitch setting counts from 440 Hz: 220 Hz becomes -12 semitones
    // and 440 Hz stays at the middle. The logarithm needs hz above zero.
    pitch (n, 12.0 * std::log2 (hz / 440.0));
}

void Builder::position (int n, float p) { set ("osc" + juce::String (n) + "-position", p); }

void Builder::unison (int n, int copies, float spreadCents, const juce::String& curve)
{
    const auto p = "osc" + juce::String (n);
    // The copy count is itself a choice whose name is the number, so it is clamped to 1-8 before
    // the lookup. The spread reaches its maximum at 100 cents: 25 cents gives 0.25.
    choose (p + "-unison", juce::String (std::clamp (copies, 1, 8)));
    set (p + "-spread", spreadCents / 100.0f);
    choose (p + "-curve", curve);
}

void Builder::morph (int n, const juce::String& type, float amount)
{
    const auto p = "osc" + juce::String (n);
    choose (p + "-morph-type", type);
    set (p + "-morph-amount", amount);
}

void Builder::xmod (int n, const juce::String& source, float depth, bool amplitude)
{
    const auto p = "osc" + juce::String (n);
    choose (p + "-xmod-source", source);
    set (p + "-xmod-depth", depth);
    set (p + "-xmod-dest", amplitude ? 1.0f : 0.0f);
}

// Maps -1..1 onto 0..1 with the centre at 0.5; -0.5 gives 0.25.
void Builder::pan (int n, float value) { set ("osc" + juce::String (n) + "-pan", 0.5f + 0.5f * value); }

void Builder::start (int n, const juce::String& mode) { choose ("osc" + juce::String (n) + "-start", mode); }

void Builder::hardSync() { on ("osc2-hard-sync"); }

void Builder::feeds (const juce::String& source, std::initializer_list<int> filters)
{
    // Writes all three switches, off as well as on, so a call fully replaces the routing set
    // before. {2, 3} gives 0, 1, 1; an empty list, or a lone 0, matches no filter and turns all
    // three off.
    for (int f = 1; f <= 3; ++f)
        set ("route-" + source + "-f" + juce::String (f), std::find (filters.begin(), filters.end(), f) != filters.end() ? 1.0f : 0.0f);
}

// Unlike osc() and noise(), this leaves the filter routing untouched; a recipe sets it with
// feeds("sub", ...).
void Builder::sub (float level, const juce::String& wave, const juce::String& octave)
{
    on ("sub-on");
    set ("sub-level", level);
    choose ("sub-wave", wave);
    choose ("sub-octave", octave);
}

void Builder::noise (int n, const juce::String& type, float level)
{
    const auto p = numbered ("noise", n);
    on (p + "-on");
    choose (p + "-type", type);
    set (p + "-level", level);
    // As with osc(), a different routing has to be set after this call.
    feeds (p, { 1 });
}

void Builder::ring (float amount) { set ("ring-level", amount); }

//==============================================================================
void Builder::filter (int n, const juce::String& model, float hz, float res, const juce::String& slope)
{
    const auto p = numbered ("filter", n);
    on (p + "-on");
    choose (p + "-type", model);
    // Without a slope argument the parameter is not written at all, so an earlier setting of it
    // stands.
    if (slope.isNotEmpty())
        choose (p + "-slope", slope);
    // Filter 1 uses the bare ids "cutoff" and "res"; the others carry their prefix. The scale is
    // logarithmic from 20 to 18000 Hz, a ratio of 900, so 600 Hz gives log(30) / log(900) = 0.5.
    // Clamping hz first keeps the logarithm defined for zero or negative input.
    set (n == 1 ? juce::String ("cutoff") : p + "-cutoff", std::log (std::clamp (hz, 20.0f, 18000.0f) / 20.0f) / std::log (900.0f));
    set (n == 1 ? juce::String ("res") : p + "-res", res);
}

void Builder::filterEnvelope (int n, float octaves, float attack, float decay, float sustain, float release)
{
    const auto p = numbered ("filter", n);
    // The depth covers six octaves each way around 0.5: 3 octaves gives 0.75, and a negative depth
    // falls below the middle. The times go through number() as seconds, while sustain is already a
    // 0..1 level.
    set (p + "-env", 0.5f + octaves / 12.0f);
    number (p + "-attack", attack);
    number (p + "-decay", decay);
    set (p + "-sustain", sustain);
    number (p + "-release", release);
}

// No tracking sits at 0.5; full tracking up or down lands on 1 or 0.
void Builder::keyTrack (int n, float value) { set (numbered ("filter", n) + "-key", 0.5f + 0.5f * value); }
void Builder::drive (int n, float value) { set (numbered ("filter", n) + "-drive", value); }
void Builder::character (int n, float value) { set (numbered ("filter", n) + "-character", value); }
void Builder::amount (int n, float value) { set (numbered ("filter", n) + "-amount", value); }

//==============================================================================
void Builder::amp (float attack, float decay, float sustain, float release)
{
    // Overwrites the envelopes of all seven sources, so an ampOf() for a single source has to
    // follow this call to survive.
    for (const char* source : { "osc1", "osc2", "osc3", "sub", "noise", "noise2", "noise3" })
        ampOf (source, attack, decay, sustain, release);
}

void Builder::ampOf (const juce::String& source, float attack, float decay, float sustain, float release)
{
    const auto p = source + "-amp";
    number (p + "-attack", attack);
    number (p + "-decay", decay);
    set (p + "-sustain", sustain);
    number (p + "-release", release);
}

void Builder::modEnvelope (int n, float attack, float decay, float sustain, float release, const juce::String& mode)
{
    const auto p = "modenv" + juce::String (n);
    number (p + "-attack", attack);
    number (p + "-decay", decay);
    set (p + "-sustain", sustain);
    number (p + "-release", release);
    choose (p + "-mode", mode);
    // The trigger is written on each call, so a recipe that wants another one must choose it
    // afterwards.
    choose (p + "-trigger", "Note");
}

void Builder::lfo (int n, double hz, const juce::String& shape)
{
    const auto p = "lfo" + juce::String (n);
    // Stores the rate in Hz through number() and leaves the sync switch alone. lfoSynced() writes
    // the same id as a 0..1 value, so a design that calls both for one n carries two entries for
    // that rate.
    number (p + "-rate", hz);
    choose (p + "-wave", shape);
}

void Builder::lfoSynced (int n, const juce::String& division, const juce::String& shape)
{
    const auto p = "lfo" + juce::String (n);
    int row = -1;
    for (int i = 0; i < (int) tempoDivisions.size(); ++i)
        if (division == tempoDivisions[(size_t) i].name)
            row = i;
    // Checked before anything is written, so an unknown division leaves the LFO's settings as they
    // were.
    if (row < 0)
        throw std::runtime_error (("no division " + division + " in " + name).toStdString());
    on (p + "-sync");
    // With sync on, the rate picks a row of tempoDivisions, again by the middle of its equal
    // share. Adding or removing rows there shifts the value for the same division.
    set (p + "-rate", ((float) row + 0.5f) / (float) tempoDivisions.size());
    choose (p + "-wave", shape);
}

void Builder::lfoTrigger (int n, const juce::String& trigger) { choose ("lfo" + juce::String (n) + "-trigger", trigger); }

//==============================================================================
void Builder::mono (float glideSeconds, bool legato)
{
    on ("voice-mono");
    on ("voice-legato", legato);
    // Shares its id with glideAlways(), so when a recipe uses both, the glide time of the later
    // call counts.
    number ("porta-amount", glideSeconds);
}

void Builder::glideAlways (float glideSeconds)
{
    on ("porta-always");
    number ("porta-amount", glideSeconds);
}

void Builder::stack (int copies, float detuneCents, float spread)
{
    choose ("unison-voices", juce::String (std::clamp (copies, 1, 8)));
    // Full detune is 50 cents here, not the 100 of an oscillator's own unison spread: 20 cents
    // gives 0.4.
    set ("unison-detune", detuneCents / 50.0f);
    set ("unison-width", spread);
}

void Builder::width (float value) { set ("voice-stereo-width", value); }
// The range runs from 2 to 24 semitones: 2 gives 0, 12 gives 10 / 22, about 0.45, and 24 gives 1.
// Anything below 2 is clamped to 0.
void Builder::bendRange (int semitones) { set ("pitch-bend-range", (float) (semitones - 2) / 22.0f); }

//==============================================================================
juce::String Builder::effect (const juce::String& type, const juce::String& lane)
{
    // Slots are handed out in call order and never given back, so the order of effect calls in a
    // recipe decides the slot numbers. The seventh call throws, even if it repeats an effect type
    // already used.
    if (nextSlot > 6)
        throw std::runtime_error (("more than six effects in " + name).toStdString());
    const auto slot = "fx-slot" + juce::String (nextSlot++);
    choose (slot, type);
    on (slot + "-on");
    choose (slot + "-lane", lane);
    // The trailing dash lets callers append a parameter name directly. The effect helpers pass
    // this prefix on, so a recipe can adjust settings they fix themselves.
    return slot + "-";
}

juce::String Builder::reverb (float size, float mix, float damp, float preDelaySeconds)
{
    const auto p = effect ("REVERB");
    // The room type follows the size: above 0.7 is "Large", above 0.35 is "Medium", the rest
    // "Small". The limits themselves fall to the smaller type, so exactly 0.35 is "Small".
    choose (p + "reverb-type", size > 0.7f ? "Large" : size > 0.35f ? "Medium" : "Small");
    set (p + "reverb-size", size);
    set (p + "reverb-mix", mix);
    set (p + "reverb-damp", damp);
    set (p + "reverb-width", 0.85f);
    // A pre-delay of zero is not written, which leaves the parameter out of the design.
    if (preDelaySeconds > 0.0f)
        number (p + "reverb-pre", preDelaySeconds);
    return p;
}

juce::String Builder::delay (float seconds, float feedback, float mix, bool pingPong, const juce::String& mode)
{
    const auto p = effect ("DELAY");
    number (p + "delay-time", seconds);
    set (p + "delay-feedback", feedback);
    set (p + "delay-mix", mix);
    // The width and the high cut are fixed here and are not arguments; the returned prefix is the
    // way to override them.
    set (p + "delay-width", 0.6f);
    number (p + "delay-hi-cut", 6000.0);
    on (p + "ping-pong", pingPong);
    choose (p + "delay-mode", mode);
    return p;
}

juce::String Builder::syncedDelay (const juce::String& division, float feedback, float mix, bool pingPong, const juce::String& mode)
{
    // Starts negative to mark "not found", and the lookup throws before delay() can use up a slot.
    // The division only serves to work out a time in seconds: 0.75 beats becomes 0.375 s, which
    // does not follow a later tempo change.
    double beats = -1.0;
    for (const auto& d : tempoDivisions)
        if (division == d.name)
            beats = d.beats;
    if (beats < 0.0)
        throw std::runtime_error (("no division " + division + " in " + name).toStdString());
    // The renders and the default tempo are 120 BPM: half a second a beat.
    return delay ((float) (beats * 0.5), feedback, mix, pingPong, mode);
}

juce::String Builder::chorus (float mix, float depth, float rate)
{
    const auto p = effect ("CHORUS");
    set (p + "chorus-mix", mix);
    set (p + "chorus-depth", depth);
    set (p + "chorus-rate", rate);
    set (p + "chorus-width", 0.9f);
    return p;
}

juce::String Builder::flanger (float mix, float depth, float rate, float feedback)
{
    const auto p = effect ("FLANGER");
    set (p + "flanger-mix", mix);
    set (p + "flanger-depth", depth);
    set (p + "flanger-rate", rate);
    set (p + "flanger-feedback", feedback);
    return p;
}

juce::String Builder::phaser (float mix, float depth, float rate, float feedback)
{
    const auto p = effect ("PHASER");
    set (p + "phaser-mix", mix);
    set (p + "phaser-depth", depth);
    set (p + "phaser-rate", rate);
    set (p + "phaser-feedback", feedback);
    return p;
}

juce::String Builder::saturate (float amount, const juce::String& type, float mix)
{
    const auto p = effect ("DRIVE");
    set (p + "drive", amount);
    choose (p + "drive-type", type);
    set (p + "drive-mix", mix);
    // Lowers the output as the drive rises to offset the added level: an amount of 0.5 gives 0.4,
    // and full drive gives 0.3.
    set (p + "drive-output", 0.5f - amount * 0.2f);
    return p;
}

juce::String Builder::crush (float bits, float rate, float mix)
{
    const auto p = effect ("CRUSH");
    number (p + "crush-bits", bits);
    set (p + "crush-rate", rate);
    set (p + "crush-mix", mix);
    return p;
}

juce::String Builder::ruin (float value, const juce::String& mode, float mix)
{
    const auto p = effect ("RUIN");
    set (p + "ruin-drive", value);
    choose (p + "ruin-mode", mode);
    set (p + "ruin-mix", mix);
    return p;
}

juce::String Builder::ringFx (float hz, float mix)
{
    const auto p = effect ("RING");
    number (p + "ring-freq", hz);
    set (p + "ring-mix", mix);
    return p;
}

juce::String Builder::resonator (float hz, float res, float mix, float spread)
{
    const auto p = effect ("RESON");
    number (p + "reson-freq", hz);
    set (p + "reson-res", res);
    set (p + "reson-mix", mix);
    set (p + "reson-spread", spread);
    return p;
}

juce::String Builder::shifter (float hz, float mix)
{
    const auto p = effect ("SHIFT");
    // Small shifts use the fine range for better resolution. This test and the divisor below must
    // agree, or the value would be scaled for the wrong range. 20 Hz gives "40 Hz" and 0.75; 250
    // Hz gives "1 kHz" and 0.625. Negative shifts fall below 0.5.
    choose (p + "shift-range", std::abs (hz) > 40.0f ? "1 kHz" : "40 Hz");
    set (p + "shift-freq", 0.5f + 0.5f * hz / (std::abs (hz) > 40.0f ? 1000.0f : 40.0f));
    set (p + "shift-mix", mix);
    return p;
}

juce::String Builder::string (float decaySeconds, float mix, float damp, float excite)
{
    const auto p = effect ("STRING");
    number (p + "string-decay", decaySeconds);
    set (p + "string-mix", mix);
    set (p + "string-damp", damp);
    set (p + "string-excite", excite);
    return p;
}

juce::String Builder::vowel (float v, float mix, float res)
{
    const auto p = effect ("VOWEL");
    set (p + "vowel-vowel", v);
    set (p + "vowel-mix", mix);
    set (p + "vowel-res", res);
    return p;
}

juce::String Builder::octaveSub (float oct1, float oct2, float mix)
{
    // The effect type is "SUB", but its parameters use the stem "octsub"; the "sub-" ids belong to
    // the sub source.
    const auto p = effect ("SUB");
    set (p + "octsub-oct1", oct1);
    set (p + "octsub-oct2", oct2);
    set (p + "octsub-mix", mix);
    return p;
}

juce::String Builder::punch (float attackSeconds, float sustain, float mix)
{
    const auto p = effect ("PUNCH");
    number (p + "punch-attack", attackSeconds);
    set (p + "punch-sustain", sustain);
    set (p + "punch-mix", mix);
    return p;
}

juce::String Builder::drift (float depth, float rate, float mix)
{
    const auto p = effect ("DRIFT");
    set (p + "drift-depth", depth);
    set (p + "drift-rate", rate);
    set (p + "drift-mix", mix);
    return p;
}

juce::String Builder::exciter (float value, float mix, float tone)
{
    const auto p = effect ("EXCITER");
    set (p + "exciter-drive", value);
    set (p + "exciter-mix", mix);
    set (p + "exciter-tone", tone);
    return p;
}

juce::String Builder::spectral (float shift, float mix, float blur)
{
    const auto p = effect ("SPECTRAL");
    set (p + "spectral-shift", shift);
    set (p + "spectral-mix", mix);
    set (p + "spectral-blur", blur);
    return p;
}

juce::String Builder::pitchShift (float semitones, float mix, float feedback)
{
    const auto p = effect ("PITCH");
    // Covers 24 semitones each way around 0.5, so an octave up gives 0.75.
    set (p + "pitch-shift", 0.5f + semitones / 48.0f);
    set (p + "pitch-mix", mix);
    set (p + "pitch-feedback", feedback);
    return p;
}

juce::String Builder::rotary (float speed, float mix, float depth)
{
    const auto p = effect ("ROTARY");
    set (p + "rotary-speed", speed);
    set (p + "rotary-mix", mix);
    set (p + "rotary-depth", depth);
    return p;
}

juce::String Builder::eq (float lowDb, float midDb, float highDb, float midHz)
{
    const auto p = effect ("EQ");
    // Each gain spans 18 dB either way with 0.5 as flat: +9 dB gives 0.75, and larger boosts are
    // clamped at 1. The mid frequency is in Hz and goes through number().
    set (p + "eq-low-gain", 0.5f + lowDb / 36.0f);
    set (p + "eq-mid-gain", 0.5f + midDb / 36.0f);
    set (p + "eq-high-gain", 0.5f + highDb / 36.0f);
    number (p + "eq-mid-freq", midHz);
    return p;
}

juce::String Builder::stereo (float value, float haas)
{
    const auto p = effect ("STEREO");
    set (p + "stereo-width", value);
    set (p + "stereo-haas", haas);
    return p;
}

juce::String Builder::squash (float ceilingDb, float mix, float releaseSeconds)
{
    const auto p = effect ("SQUASH");
    number (p + "squash-ceiling", ceilingDb);
    set (p + "squash-mix", mix);
    number (p + "squash-release", releaseSeconds);
    return p;
}

juce::String Builder::fxFilter (const juce::String& model, float cutoff, float res, float mix)
{
    const auto p = effect ("FILTER");
    choose (p + "fx-filter-type", model);
    // The cutoff is already a 0..1 setting here, unlike the one in filter(), which takes Hz.
    set (p + "fx-filter-cutoff", cutoff);
    set (p + "fx-filter-res", res);
    set (p + "fx-filter-mix", mix);
    return p;
}

juce::String Builder::convolution (float seconds, float mix, float damp)
{
    const auto p = effect ("CONV");
    number (p + "convolution-size", seconds);
    set (p + "convolution-mix", mix);
    set (p + "convolution-damp", damp);
    return p;
}

//==============================================================================
void Builder::arpeggiate (const juce::String& mode, const juce::String& rate, int octaves, float gate)
{
    on ("arp-on");
    choose ("arp-mode", mode);
    choose ("note-rate", rate);
    choose ("arp-octaves", juce::String (std::clamp (octaves, 1, 4)));
    set ("arp-gate", gate);
}

void Builder::arpShift (int semitones, int cycles, const juce::String& direction)
{
    semitones = std::clamp (semitones, -12, 12);
    // The text has to match the choice names exactly: "+7 st", "0 st", "-5 st". The sign is added
    // by hand because a positive number prints without one; below, one cycle needs the singular "1
    // pass".
    choose ("arp-shift", (semitones > 0 ? "+" : "") + juce::String (semitones) + " st");
    cycles = std::clamp (cycles, 1, 8);
    choose ("arp-shift-cycles", juce::String (cycles) + (cycles == 1 ? " pass" : " passes"));
    choose ("arp-shift-dir", direction);
}

void Builder::arpRepeats (int repeats) { choose ("arp-repeats", juce::String (std::clamp (repeats, 1, 4))); }

void Builder::chord (const juce::String& type, const juce::String& inversion)
{
    on ("chord-on");
    choose ("chord-type", type);
    choose ("chord-inversion", inversion);
}

void Builder::scale (const juce::String& type, int root)
{
    choose ("scale-type", type);
    // The middle of one of twelve equal shares: root 0 gives about 0.042 and root 9 about 0.79.
    // Roots are not wrapped to the octave, so they should be 0-11.
    set ("scale-root", ((float) root + 0.5f) / 12.0f);
}

void Builder::pattern (std::initializer_list<Step> steps, float bars)
{
    // Replaces the notes of an earlier pattern() or steps() call, but keeps the automation lanes
    // stored in the same object.
    notes.notes.clear();
    for (const auto& s : steps)
    {
        PatternNote note;
        // Time is counted in ticks, 1260 to a sixteenth, so a step at 4 starts at tick 5040.
        // Lengths have a floor of 60 ticks, which keeps a zero-length step from vanishing.
        note.start = (int) std::lround (s.at * 1260.0f);
        note.len = std::max (60, (int) std::lround (s.length * 1260.0f));
        note.pitch = std::clamp (s.pitch, 24, 84);
        note.level = s.level;
        notes.notes.push_back (note);
    }
    // Recipes may list steps in any order; this puts them in order of start time. Notes that start
    // together may end up in any order among themselves.
    std::sort (notes.notes.begin(), notes.notes.end(), [] (const PatternNote& a, const PatternNote& b) { return a.start < b.start; });
    choose ("seq-trigger", "Key");
    // The length setting spans eight bars, so one bar is 0.125.
    set ("seq-length", bars / 8.0f);
}

void Builder::meter (const juce::String& signature)
{
    // Comes first so that an unknown signature throws before the two numbers change. steps() uses
    // them to count bars, so call meter() before steps(); "6/8" stores 6 and 8.
    choose ("seq-signature", signature);
    beatsPerBar = signature.upToFirstOccurrenceOf ("/", false, false).getIntValue();
    beatUnit = signature.fromFirstOccurrenceOf ("/", false, false).getIntValue();
}

void Builder::steps (const juce::String& grid, std::initializer_list<int> pitches, float stepSixteenths, float gate)
{
    const std::vector<int> list (pitches);
    notes.notes.clear();
    int step = 0, next = 0;
    // Points at the note that a '-' would lengthen, or is null after a rest. push_back() can move
    // the vector's contents, so the pointer is taken afresh after each added note.
    PatternNote* open = nullptr;
    for (auto c : grid)
    {
        // Separators are skipped before the step count rises, so they take no time.
        if (c == '|' || c == ' ')
            continue;
        if (c == 'X' || c == 'x' || c == 'o')
        {
            PatternNote note;
            note.start = (int) std::lround (step * stepSixteenths * 1260.0f);
            // The gate applies to the first step only; each '-' adds a whole step. With the
            // defaults "x--" lasts 1071 + 2 * 1260 = 3591 ticks.
            note.len = (int) std::lround (stepSixteenths * 1260.0f * gate);
            // Pitches advance per note, not per step, and start over at the end of the list: {48,
            // 51} on "x.x-x" plays 48, 51, 48. An empty list plays 48 throughout, and the
            // emptiness test also avoids a division by zero.
            note.pitch = std::clamp (list.empty() ? 48 : list[(size_t) (next++ % (int) list.size())], 24, 84);
            note.level = c == 'X' ? 1.0f : c == 'x' ? 0.72f : 0.45f;
            notes.notes.push_back (note);
            open = &notes.notes.back();
        }
        else if (c == '-' && open != nullptr)
            open->len += (int) std::lround (stepSixteenths * 1260.0f);
        else
            open = nullptr;
        // Rests and holds count as steps too, so trailing rests lengthen the pattern. A '-' that
        // follows a rest has no note to hold and acts as another rest.
        ++step;
    }
    // Sixteenths in a bar of the current meter: 16 for 4/4, 12 for 6/8. A 32-step grid of
    // sixteenths in 4/4 is two bars, giving 32 / 16 / 8 = 0.25 below.
    const float sixteenthsPerBar = (float) beatsPerBar * 16.0f / (float) beatUnit;
    choose ("seq-trigger", "Key");
    set ("seq-length", (float) step * stepSixteenths / sixteenthsPerBar / 8.0f);
}

void Builder::lane (int n, std::initializer_list<std::pair<float, float>> points, float bars)
{
    auto& lanePoints = notes.lanes[(size_t) std::clamp (n - 1, 0, 3)];
    // Only this lane's points are replaced; the notes and the other lanes stay. Points are stored
    // in the order given, without sorting, on the same tick scale as the notes.
    lanePoints.clear();
    for (const auto& [sixteenth, value] : points)
    {
        LanePoint p;
        p.tick = (int) std::lround (sixteenth * 1260.0f);
        p.value = unit (value);
        p.shape = 2;
        lanePoints.push_back (p);
    }
    set ("lane" + juce::String (n) + "-length", bars / 8.0f);
}

void Builder::groove (const juce::String& templateName, float value)
{
    choose ("groove-template", templateName);
    set ("groove-amount", value);
}

void Builder::swing (float amount) { set ("seq-swing", amount); }

//==============================================================================
void Builder::wheel (std::initializer_list<Target> targets, const juce::String& does)
{
    for (const auto& t : targets)
        route ("modwheel", t.destination, t.amount);
    // The phrase is given without its subject, as in "adds vibrato"; velocity() takes a phrase
    // that includes it. Phrases add up, so a second call adds another one even where its routes
    // replace earlier ones.
    performance.add ("the mod wheel " + does);
}

void Builder::velocity (std::initializer_list<Target> targets, const juce::String& does)
{
    for (const auto& t : targets)
        route ("velocity", t.destination, t.amount);
    performance.add (does);
}

void Builder::velocityToFilter (float octaves, const juce::String& does)
{
    // Writes a dedicated setting instead of a route. It covers 3 octaves each way, so 1.5 octaves
    // gives 0.75.
    set ("vel-filter", 0.5f + octaves / 6.0f);
    performance.add (does);
}

void Builder::aftertouch (std::initializer_list<Target> targets, const juce::String& does)
{
    for (const auto& t : targets)
        route ("aftertouch", t.destination, t.amount);
    performance.add ("aftertouch " + does);
}

void Builder::macro (const juce::String& macroName, const juce::String& does, std::initializer_list<Target> targets)
{
    // Macros are numbered by call order, starting at 1. The limit is tested before any route is
    // added, so a ninth macro leaves no routes behind.
    const int index = (int) macros.size() + 1;
    if (index > 8)
        throw std::runtime_error (("more than eight macros in " + name).toStdString());
    for (const auto& t : targets)
        route ("macro" + juce::String (index), t.destination, t.amount);
    macros.emplace_back (macroName, does);
}

//==============================================================================
void Builder::is (const juce::String& text) { what = text; }
// Adds to a list, so several motions can be described, whereas is() and plays() keep only their
// last text.
void Builder::moves (const juce::String& text) { motion.add (text); }
void Builder::plays (const juce::String& text) { how = text; }

void Builder::tag (std::initializer_list<const char*> list)
{
    for (const auto* t : list)
        tags.addIfNotAlreadyThere (t);
}

// Each call advances the generator, so adding or removing a draw in a recipe changes the later
// ones of that sound. The random factor runs from 0 up to but not including 1.
float Builder::between (float low, float high) { return low + (high - low) * random.nextFloat(); }

juce::String Builder::description() const
{
    juce::String text = sentence (what);
    if (! motion.isEmpty())
        text << " " << sentence (joined (motion, "; "));
    // A copy, so the performance phrases can be appended without changing the stored text. "play
    // low notes" with one wheel phrase becomes "Play low notes; the mod wheel adds vibrato."
    auto play = how;
    if (! performance.isEmpty())
        play << (play.isEmpty() ? "" : "; ") << joined (performance);
    text << " " << sentence (play);
    if (! macros.empty())
    {
        juce::StringArray parts;
        for (const auto& [macroName, does] : macros)
            parts.add (macroName + " " + does);
        text << " Macros: " << parts.joinIntoString ("; ") << ".";
    }
    // The parts bring their own leading spaces even when empty, so the ends are trimmed.
    return text.trim();
}

Design Builder::finish()
{
    Design d;
    d.entry.name = name;
    d.entry.category = category;
    juce::StringArray sorted;
    const auto vocabulary = patchstorage::defaultLibrary().tags;
    for (const auto& t : tags)
    {
        // Tags are checked only here, so a misspelt one surfaces when the sound is finished, not
        // at the tag() call.
        if (! vocabulary.contains (t))
            throw std::runtime_error (("the tag " + t + " of " + name + " is not a default tag").toStdString());
        sorted.addIfNotAlreadyThere (t);
    }
    sorted.sort (false);
    d.entry.tags = sorted;
    // The rating hangs on the exact name, so renaming that sound would drop it to 0.
    d.entry.rating = name == "Cluster Of Little Bells" ? 1 : 0;
    d.entry.description = description();
    d.values = values;
    // The "=" in front of the id tells these apart from the 0..1 values, so whoever applies the
    // design must look for it.
    for (const auto& [id, number] : numbers)
        d.values.emplace_back ("=" + id, (float) number); // resolved through the texts when applied
    d.routes = routes;
    d.pattern = notes;
    d.targetLoudnessDb = targetLoudness;
    // Only the names are passed on, in macro order; what the macros do survives just in the
    // description.
    for (const auto& m : macros)
        d.macroNames.push_back (m.first);
    return d;
}
} // namespace brevalon::sounddesign
