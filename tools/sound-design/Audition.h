#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace brevalon::sounddesign
{
struct Design;

// How a factory sound is auditioned: the notes held from the start, for how
// long, and how long the render runs on after them. A chord of C3 (middle C)
// for Pad, Keys and Chord; one held note for Arp and Sequence, whose players
// make the notes; a single note for the rest (C1 for Bass, C3 otherwise).
struct AuditionPlan
{
    std::vector<int> notes;
    double holdSeconds = 1.0;
    double totalSeconds = 1.5;
};

AuditionPlan auditionPlanFor (const juce::String& category);

// One offline render at 48 kHz through a fresh processor (its wave bank built
// before the first block), stereo.
struct Audition
{
    static constexpr double sampleRate = 48000.0;

    juce::AudioBuffer<float> audio;
    AuditionPlan plan;
    float preLimiterPeak = 0.0f; // the largest magnitude that entered the output limiter
    int notesStarted = 0;        // note-ons that reached the voices
    std::vector<int> notes;      // the notes of those note-ons, in order
    bool finite = true;          // no sample was a NaN or an infinity
};

// Renders a patch (the processor's patch XML) or a design as its category is
// auditioned. levelScale multiplies the design's master gain.
// A positive length shortens the render (and the hold) to it.
Audition auditionPatch (const juce::String& patchXml, const juce::String& category, double seconds = 0.0);
Audition auditionDesign (const Design& design, float levelScale = 1.0f);
// The patch with one macro (0-7) taken to its far end, as the audit report
// takes a parameter: to 1 from a value under 0.5, otherwise to 0.
Audition auditionWithMacro (const juce::String& patchXml, const juce::String& category, int macro, double seconds);

// How far each named macro of a patch moves its short render (dB, the audit
// report's difference against the render as stored), with the difference
// between two renders as stored (the noise floor).
struct MacroDelta
{
    juce::String name;
    float deltaDb = -144.0f;   // the audit report's difference of the waveforms
    float spectralDb = 0.0f;   // the distance of the spectral pictures (fingerprint)
};

struct MacroDeltas
{
    float floorDb = -144.0f;
    std::vector<MacroDelta> macros;
};

// The render length of the distinctness and macro checks, and the least
// change a macro must make beyond the audit report's rule (6 dB over the
// noise floor): a difference of the waveforms a tenth of the sound's own
// level, or a change of the spectral picture of 1.5 dB (the ear hears a
// brighter tone long before the waveform has moved by a tenth).
inline constexpr double shortRenderSeconds = 0.75;
inline constexpr float audibleMacroDb = -20.0f;
inline constexpr float audibleMacroSpectralDb = 1.5f;

MacroDeltas macroDeltas (const juce::String& patchXml, const juce::String& category, const Audition& reference);
// With a margin the macro must pass both thresholds by that much more (dB of
// the waveform difference, and a quarter of it of the spectral distance): the
// writer asks for a margin over the tests.
bool movesAudibly (const MacroDelta& macro, float floorDb, float marginDb = 0.0f);

// What the render tests and the level calibration read of a render (dB full scale).
struct Measures
{
    float rmsDb = -200.0f;      // over the held part
    float loudnessDb = -200.0f; // the loudest 100 ms window (mean square of both channels)
    float peakDb = -200.0f;     // the peak before the limiter
    float tailDb = 0.0f;        // the 100 ms window ending at 3 s, against the loudest window
    float sustainDb = 0.0f;     // the last second of the hold, against the loudest window
};

Measures measure (const Audition& audition);

// A spectral picture of a render: log band energies of successive frames.
std::vector<float> fingerprint (const Audition& audition);
// The root-mean-square difference of two pictures, in dB.
float spectralDistance (const std::vector<float>& a, const std::vector<float>& b);

// The level scale that brings a render's loudness to the target while its
// peak before the limiter stays below -2 dBFS: 1.5 dB of room under the
// render tests' -0.5 dBFS, so that an estimate of the peak between the
// samples, or a small change of level in the engine, does not reach it.
float calibratedScale (const Measures& measures, float targetLoudnessDb);

float toDb (double gain);
} // namespace brevalon::sounddesign
