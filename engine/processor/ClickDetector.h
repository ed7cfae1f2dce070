#pragma once

#include "engine/processor/DiagnosticsLog.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace brevalon
{
// One detected jump in the output signal.
struct ClickRecord
{
    juce::int64 position = 0; // the detector's sample count at the detection (it counts this sample)
    float ratio = 0.0f;       // jerk / jerkFloor
    float severity = 0.0f;    // jerk / max(0.001, envelope)
    float jerk = 0.0f;
    float floor = 0.0f;
    int voices = 0;
    std::array<float, 5> before {}; // oldest first
    float sample = 0.0f;
    std::array<float, 5> after {};
    int afterCount = 0;
};

// The voice settings a "clicks" event carries, read when it is made.
struct ClickPatchSettings
{
    int unisonCopies = 1;
    float unisonDetune = 0.18f;
    float unisonWidth = 0.5f;
    bool mono = false;
    bool legato = false;
    bool retrigger = true;
    std::array<float, 4> filterEnv { 0.02f, 0.3f, 0.5f, 0.3f }; // attack, decay, sustain, release
};

// The processor's live values of those settings; a null pointer (an ID that did
// not bind) gives the setting's fallback.
struct ClickPatchParameters
{
    const std::atomic<float>* unisonVoices = nullptr;   // "unison-voices"
    const std::atomic<float>* unisonDetune = nullptr;   // "unison-detune"
    const std::atomic<float>* unisonWidth = nullptr;    // "unison-width"
    const std::atomic<float>* voiceMono = nullptr;      // "voice-mono"
    const std::atomic<float>* voiceLegato = nullptr;    // "voice-legato"
    const std::atomic<float>* voiceRetrigger = nullptr; // "voice-retrigger"
    const std::atomic<float>* filterAttack = nullptr;   // "filter-attack"
    const std::atomic<float>* filterDecay = nullptr;    // "filter-decay"
    const std::atomic<float>* filterSustain = nullptr;  // "filter-sustain"
    const std::atomic<float>* filterRelease = nullptr;  // "filter-release"

    ClickPatchSettings read() const noexcept;
};

// One "clicks" event: the detections of a quarter-second window.
struct ClicksReport
{
    juce::int64 timeMillis = 0; // when the window ended, milliseconds since 1970
    int clicks = 0;
    int windowMs = 0;
    float peak = 0.0f;
    float rms = 0.0f;
    bool clipping = false;
    int voices = 0;
    int blockSize = 0;
    double sampleRate = 0.0;
    ClickPatchSettings patch;
    std::array<ClickRecord, 6> worst {}; // highest severity first
    int worstCount = 0;
};

// The "data" object of a "clicks" event, keys in their fixed order.
juce::var clicksPayload (const ClicksReport& report);

// Looks for sudden jumps in the final output (channel 0) while the diagnostics
// log is on: a sample whose second difference (the jerk) is more than 20 times
// its slow running mean and more than a quarter of the signal's envelope. The
// strongest six detections of each quarter second are reported with the five
// samples before and after them. Audio thread only; allocates nothing.
//
// The second difference of one jump is large on two or three successive samples
// (a step gives +d then -d); such a run counts as one click, found at its first
// sample.
class ClickDetector
{
public:
    explicit ClickDetector (AudioEventSink& sink = DiagnosticsLog::audioEvents());

    // How many voices sound now; asked per stored detection and per report.
    void setVoiceCounter (std::function<int()> counter);
    void setPatchParameters (const ClickPatchParameters& parameters) noexcept { patchParameters = parameters; }

    void detectClicks (const juce::AudioBuffer<float>& output, int numSamples, double sampleRate) noexcept;

    float previousSample = 0.0f;
    float sampleBeforePrevious = 0.0f;
    float jerkFloor = 0.0f;
    float envelope = 0.0f;
    int clicks = 0;
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    int windowSamples = 0;
    juce::int64 samplePosition = 0; // never reset
    std::array<ClickRecord, 6> worst {};
    int worstCount = 0;
    std::array<float, 5> history {};
    int historyIndex = 0; // next slot to write, also the oldest entry
    bool previousWasJump = false; // the last sample passed the detection test

private:
    void examine (float x) noexcept;
    void report (int numSamples, double sampleRate) noexcept;

    AudioEventSink& sink;
    std::function<int()> countVoices;
    ClickPatchParameters patchParameters;
};
} // namespace brevalon
