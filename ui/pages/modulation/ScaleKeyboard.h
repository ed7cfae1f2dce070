#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The key page's two-octave keyboard: which keys the note processing's scale
// holds, its root, where the chord built on the root falls, and the key split.
// Read from the parameters at every paint; message thread only.
namespace brevalon
{
struct ScaleKeyboard
{
    int root = 0;      // 0..11
    int scaleType = 0; // 0..9, "Chromatic" first
    int chordType = 0; // 0..6
    int inversion = 0; // 0..4
    bool chordOn = false;
    bool scaleActive = false; // keys outside the scale show unlit
    bool splitOn = false;
    int splitNote = 64;

    static ScaleKeyboard read (const juce::AudioProcessorValueTreeState& state);

    // Whether pitch class 0..11 belongs to the scale (every class while the
    // scale is not active).
    bool inScale (int pitchClass) const;
    // The keys 0..23 of the two octaves that the chord on the root lights,
    // the first interval's first; count of them.
    int chordKeys (std::array<int, 4>& keys) const;
    // "C MAJOR", "F# DORIAN   SPLIT E4".
    juce::String caption (const juce::AudioProcessorValueTreeState& state) const;
};

// Pitch class 0..11 of a white key 0..6 of an octave, and whether a class is a black key.
int whiteKeyPitch (int whiteKey);
bool isBlackPitch (int pitchClass);

void paintScaleKeyboard (juce::Graphics& g, juce::Rectangle<float> area, juce::Component& panel,
                         juce::AudioProcessorValueTreeState& state);
} // namespace brevalon
