#pragma once

// Offline rendering of one voice from a filled render context, for listening
// tests and tools: one note held and released, written to a WAV file. Not for
// the audio thread (it allocates and may build wavetables).

#include "engine/voice/VoiceRenderContext.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace brevalon
{
struct VoiceRenderRequest
{
    int note = 60;
    float velocity = 0.8f;
    double sampleRate = 48000.0;
    int blockSize = 256;
    double holdSeconds = 1.0;    // from the note start to its release
    double releaseSeconds = 1.0; // rendered after the release
    int bitsPerSample = 24;
};

// The note on a fresh voice, stereo. When the context reads the process-wide
// wavetable bank, the three selected waves are built first.
juce::AudioBuffer<float> renderVoiceOffline (VoiceRenderContext& context, const VoiceRenderRequest& request);

// renderVoiceOffline written to a stereo WAV file (replaced when it exists).
// False when the file cannot be written.
bool renderVoiceToWav (VoiceRenderContext& context, const VoiceRenderRequest& request, const juce::File& file);
} // namespace brevalon
