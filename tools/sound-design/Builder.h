#pragma once

#include "tools/sound-design/Recipes.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace brevalon::sounddesign
{
// One target of a macro or of a performance control: a modulation
// destination and the amount the control adds at its far end.
struct Target
{
    juce::String destination;
    float amount;
};

// The vocabulary the recipes are written in. Each call sets parameters (by
// their normalised values, or by their own units through their texts) and
// routes, in order; a later setting of the same parameter replaces an earlier
// one. Besides the settings the builder keeps the words of the sound's
// description: what it is, what moves in it, how to play it, and what the
// mod wheel, velocity and macros do.
class Builder
{
public:
    Builder (const juce::String& name, const juce::String& category);

    const juce::String name, category;

    //==== Raw settings =========================================================
    void set (const juce::String& id, float value);
    void on (const juce::String& id, bool state = true);
    void choose (const juce::String& id, const juce::String& choice);
    // A value in the parameter's own unit (seconds, Hz, dB), found from its text.
    void number (const juce::String& id, double value);
    void route (const juce::String& source, const juce::String& destination, float amount);

    //==== Sources ==============================================================
    // Oscillator n (1-3) on, with its wave and level, feeding filter 1 only.
    void osc (int n, const juce::String& wave, float level = 0.7f);
    // Coarse and fine pitch of oscillator n in semitones (fractions are cents).
    void pitch (int n, double semitones);
    // Oscillator n at a fixed frequency whatever the note (drums, bells).
    void fixedPitch (int n, double hz);
    void position (int n, float position);
    void unison (int n, int copies, float spreadCents, const juce::String& curve = "Even");
    void morph (int n, const juce::String& type, float amount);
    // Cross-modulation of oscillator n by its neighbour ("Next" or "Prev"):
    // phase modulation, or ring-like amplitude modulation.
    void xmod (int n, const juce::String& source, float depth, bool amplitude = false);
    void pan (int n, float pan); // -1 left .. 1 right
    void start (int n, const juce::String& mode); // "Free", "Reset", "Rise"
    void hardSync();
    // Which filters a source ("osc1", "noise2", "sub") feeds: 0 none (straight
    // to the effects), 1-3 one filter, or a list.
    void feeds (const juce::String& source, std::initializer_list<int> filters);
    void sub (float level, const juce::String& wave = "Sine", const juce::String& octave = "-1 Oct");
    void noise (int n, const juce::String& type, float level);
    void ring (float amount);

    //==== Filters ==============================================================
    // Filter n (1-3) on with a model, cutoff (Hz), resonance and slope.
    void filter (int n, const juce::String& model, float hz, float res = 0.0f, const juce::String& slope = "");
    // The filter's envelope: its depth in octaves and its stages (seconds).
    void filterEnvelope (int n, float octaves, float attack, float decay, float sustain, float release);
    void keyTrack (int n, float amount); // -1 .. 1 octave per octave
    void drive (int n, float amount);
    void character (int n, float amount);
    void amount (int n, float amount);

    //==== Envelopes and modulators =============================================
    // The amplitude envelope of every source (seconds, sustain 0..1).
    void amp (float attack, float decay, float sustain, float release);
    // The amplitude envelope of one source ("osc2", "noise", "sub", ...).
    void ampOf (const juce::String& source, float attack, float decay, float sustain, float release);
    void modEnvelope (int n, float attack, float decay, float sustain, float release, const juce::String& mode = "Sustain");
    void lfo (int n, double hz, const juce::String& shape = "Sine");
    // An LFO locked to the tempo at a beat division ("1/4", "1/8T", "1 bar").
    void lfoSynced (int n, const juce::String& division, const juce::String& shape = "Sine");
    void lfoTrigger (int n, const juce::String& trigger);

    //==== Voice ================================================================
    void mono (float glideSeconds, bool legato = true);
    void glideAlways (float glideSeconds);
    void stack (int copies, float detuneCents, float width = 0.7f); // the whole voice in copies
    void width (float width);                                       // the voice's stereo width 0..1
    void bendRange (int semitones);

    //==== Effects ==============================================================
    // Puts an effect into the next free slot on a lane; returns the prefix of
    // its parameters ("fx-slot3-").
    juce::String effect (const juce::String& type, const juce::String& lane = "Series");
    juce::String reverb (float size, float mix, float damp = 0.5f, float preDelaySeconds = 0.0f);
    juce::String delay (float seconds, float feedback, float mix, bool pingPong = false, const juce::String& mode = "Digital");
    juce::String syncedDelay (const juce::String& division, float feedback, float mix, bool pingPong = false,
                              const juce::String& mode = "Digital");
    juce::String chorus (float mix, float depth = 0.3f, float rate = 0.2f);
    juce::String flanger (float mix, float depth = 0.6f, float rate = 0.2f, float feedback = 0.5f);
    juce::String phaser (float mix, float depth = 0.5f, float rate = 0.3f, float feedback = 0.3f);
    juce::String saturate (float amount, const juce::String& type = "Tube", float mix = 1.0f);
    juce::String crush (float bits, float rate, float mix);
    juce::String ruin (float amount, const juce::String& mode, float mix);
    juce::String ringFx (float hz, float mix);
    juce::String resonator (float hz, float res, float mix, float spread = 0.5f);
    juce::String shifter (float hz, float mix);
    juce::String string (float decaySeconds, float mix, float damp = 0.6f, float excite = 0.0f);
    juce::String vowel (float vowel, float mix, float res = 0.4f);
    juce::String octaveSub (float oct1, float oct2, float mix);
    juce::String punch (float attackSeconds, float sustain, float mix = 1.0f);
    juce::String drift (float depth, float rate, float mix = 1.0f);
    juce::String exciter (float drive, float mix, float tone = 0.5f);
    juce::String spectral (float shift, float mix, float blur = 0.0f);
    juce::String pitchShift (float semitones, float mix, float feedback = 0.0f);
    juce::String rotary (float speed, float mix, float depth = 0.5f);
    juce::String eq (float lowDb, float midDb, float highDb, float midHz = 1100.0f);
    juce::String stereo (float width, float haas = 0.0f);
    juce::String squash (float ceilingDb, float mix, float releaseSeconds = 0.06f);
    juce::String fxFilter (const juce::String& model, float cutoff, float res, float mix);
    juce::String convolution (float seconds, float mix, float damp = 0.5f);

    //==== Players ==============================================================
    void arpeggiate (const juce::String& mode, const juce::String& rate, int octaves, float gate);
    // Each pass of the arpeggio moved by semitones more than the last, over
    // cycles passes ("Up", "Down", "Up/Down", "Random").
    void arpShift (int semitones, int cycles, const juce::String& direction = "Up");
    void arpRepeats (int repeats); // each step played 1-4 times within its length
    void chord (const juce::String& type, const juce::String& inversion = "Root");
    void scale (const juce::String& type, int root = 0);
    // A pattern of notes: {step (sixteenths), length (sixteenths), pitch, level}.
    struct Step
    {
        float at;
        float length;
        int pitch;
        float level = 1.0f;
    };
    void pattern (std::initializer_list<Step> steps, float bars = 1.0f);
    // The time signature of the pattern ("4/4", "7/4", "3/4", "5/4", "6/8").
    void meter (const juce::String& signature);
    // A pattern written as a grid, one character a step of stepSixteenths:
    // 'X' an accented note, 'x' a note, 'o' a soft note, '-' holds the note
    // before, '.' a rest ('|' and spaces are ignored). Each note takes the
    // next pitch of the list (pattern pitches: 48 sounds as the key held on
    // C3 transposes it, 36 an octave lower); gate is the share of its steps a
    // note sounds. The pattern lasts as many bars as the grid fills.
    void steps (const juce::String& grid, std::initializer_list<int> pitches, float stepSixteenths = 1.0f, float gate = 0.85f);
    // Automation lane n (1-4) through points {sixteenth, value 0..1}, joined
    // by lines, over bars; the lane is routed by the recipe.
    void lane (int n, std::initializer_list<std::pair<float, float>> points, float bars = 1.0f);
    // The arpeggiator's groove: a template and how far its steps follow it.
    void groove (const juce::String& templateName, float amount);
    // The pattern's swing: every second sixteenth late by up to a third of a
    // step (0..1).
    void swing (float amount);

    //==== Performance and macros ===============================================
    // A mod wheel, velocity or aftertouch route and what it does, in words.
    void wheel (std::initializer_list<Target> targets, const juce::String& does);
    void velocity (std::initializer_list<Target> targets, const juce::String& does);
    void velocityToFilter (float octaves, const juce::String& does = "velocity opens the filter");
    void aftertouch (std::initializer_list<Target> targets, const juce::String& does);
    // The next free macro: its name, what it does (in words) and its routes.
    void macro (const juce::String& macroName, const juce::String& does, std::initializer_list<Target> targets);

    //==== Words ================================================================
    void is (const juce::String& what);      // "a detuned reese bass of two saw stacks"
    void moves (const juce::String& motion); // "a slow LFO moves the filter"
    void plays (const juce::String& how);    // "play single notes in the lowest two octaves"
    void tag (std::initializer_list<const char*> tags);
    void loudness (float db) { targetLoudness = db; }

    // A number between low and high drawn from the name's own generator.
    float between (float low, float high);

    // The finished design of the sound.
    Design finish();

private:
    juce::String description() const;

    juce::Random random;
    std::vector<std::pair<juce::String, float>> values;
    std::vector<std::pair<juce::String, double>> numbers;
    std::vector<Route> routes;
    SequencerPattern notes;
    int beatsPerBar = 4, beatUnit = 4;
    int nextSlot = 1;
    std::vector<std::pair<juce::String, juce::String>> macros; // name, what it does

    juce::String what;
    juce::StringArray motion, performance;
    juce::String how;
    juce::StringArray tags;
    float targetLoudness = -18.0f;
};

} // namespace brevalon::sounddesign
