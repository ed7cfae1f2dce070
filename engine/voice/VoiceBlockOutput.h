#pragma once

// Where one voice render writes: the synthesiser's output buffer and the four
// bus buffers of the render context, with the bus gain applied on the way.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace brevalon
{
// The voice's level on every bus it writes (and on what it sends straight to
// the series lane).
inline constexpr float voiceBusGain = 0.2f;

// Lazily fetched write pointers of one bus buffer: a buffer no voice writes
// keeps its cleared state.
struct VoiceBusWriter
{
    juce::AudioBuffer<float>* buffer = nullptr;
    float* channels[2] {};
    int channelCount = 0;
    int length = 0;
    bool fetched = false;

    explicit VoiceBusWriter (juce::AudioBuffer<float>* b) noexcept : buffer (b)
    {
        if (buffer != nullptr)
        {
            channelCount = buffer->getNumChannels();
            length = buffer->getNumSamples();
        }
    }

    void add (int index, float left, float right) noexcept
    {
        if (buffer == nullptr || channelCount < 1 || index < 0 || index >= length)
            return;
        if (left == 0.0f && right == 0.0f)
            return;
        if (! fetched)
        {
            channels[0] = buffer->getWritePointer (0);
            channels[1] = channelCount >= 2 ? buffer->getWritePointer (1) : nullptr;
            fetched = true;
        }
        channels[0][index] += voiceBusGain * left;
        if (channels[1] != nullptr)
            channels[1][index] += voiceBusGain * right;
    }
};

struct VoiceBlockOutput
{
    juce::AudioBuffer<float>& buffer;
    int channels = 0;
    int length = 0;
    float* out[2] {};
    VoiceBusWriter masterBus;
    VoiceBusWriter directBus;
    VoiceBusWriter laneABus;
    VoiceBusWriter laneBBus;

    VoiceBlockOutput (juce::AudioBuffer<float>& outputBuffer, juce::AudioBuffer<float>* master,
                      juce::AudioBuffer<float>* direct, juce::AudioBuffer<float>* laneA,
                      juce::AudioBuffer<float>* laneB) noexcept
        : buffer (outputBuffer),
          channels (outputBuffer.getNumChannels()),
          length (outputBuffer.getNumSamples()),
          masterBus (master),
          directBus (direct),
          laneABus (laneA),
          laneBBus (laneB)
    {
        out[0] = channels >= 1 ? outputBuffer.getWritePointer (0) : nullptr;
        out[1] = channels >= 2 ? outputBuffer.getWritePointer (1) : nullptr;
    }
};
} // namespace brevalon
