#pragma once

// The convolution reverb's impulse responses: synthesised from a size and a
// damping (filtered noise under an exponential decay), built on the message
// thread and handed to the audio thread, which loads them into its slot's
// convolution engine (JUCE's engine takes a new impulse on the thread that
// processes it; its own background thread then prepares it and cross-fades).

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace brevalon
{
namespace reverbir
{
// The quantised form of a size or damping request: round(clamp01(x) x 48) / 48.
float quantise (float x) noexcept;

// The impulse's length in samples: max(64, ceil(0.15 x 40^size x rate)); a
// rate of 0 or less counts as 48 kHz.
int impulseLength (float size, double sampleRate) noexcept;

// Sizes the buffer to two channels of impulseLength samples (allocates) and
// fills it: 8 ms of silence, then noise whose low-pass closes as its envelope
// falls by 60 dB, faded out over its last 20 ms.
void synthesiseImpulse (juce::AudioBuffer<float>& buffer, float size, float damping, double sampleRate);

// Processes one block of silence through an engine: the buffer's whole length
// and channels (it is cleared the first time, when `cleared` is false).
void processSilentBlock (juce::AudioBuffer<float>& silence, bool& cleared, juce::dsp::Convolution& engine) noexcept;
} // namespace reverbir

// One slot's finished impulse on its way from the message thread to the audio
// thread. The message thread posts (replacing an impulse not yet taken); the
// audio thread takes it without waiting and without allocating.
class ImpulseHandover
{
public:
    // Message thread (or the audio thread while rendering offline).
    void post (juce::AudioBuffer<float>&& impulse, double sampleRate);

    // Audio thread: moves a posted impulse into `impulse`; false when none waits.
    bool take (juce::AudioBuffer<float>& impulse, double& sampleRate) noexcept;

    // Drops an impulse that was not taken (while no audio thread takes one, or
    // on the audio thread itself).
    void discard() noexcept;

    bool waiting() const noexcept { return state.load (std::memory_order_acquire) == full; }

private:
    static constexpr int empty = 0, full = 1, writing = 2, taking = 3;

    std::atomic<int> state { empty };
    juce::AudioBuffer<float> buffer;
    double rate = 0.0;
};

// The size and damping each CONV slot asked for (the FX bus writes them on the
// audio thread) and those its impulse was built for (-1: none); the impulse
// hand-overs of the six slots.
struct ImpulseCaches
{
    std::array<std::atomic<float>, 6> requestedSize {};
    std::array<std::atomic<float>, 6> requestedDamping {};
    std::array<std::atomic<float>, 6> builtSize {};
    std::array<std::atomic<float>, 6> builtDamping {};
    std::array<ImpulseHandover, 6> handovers;

    ImpulseCaches() noexcept { invalidate(); }

    // Every slot's impulse counts as never requested and never built.
    void invalidate() noexcept;
};
} // namespace brevalon
