#pragma once

// The processing state of one effect slot: the slot's seven delay rings and one
// separate state block for every effect type it can hold, so that a slot
// switched from one type to another never reuses the state of the first. The
// blocks of the seven block effects are defined here; every block is sized
// when the processor prepares and never allocates afterwards.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace brevalon
{
// One of an effect slot's delay rings: channels x length samples.
struct SlotDelayRing
{
    juce::AudioBuffer<float> buffer;
    std::int32_t length = 0;
    std::int32_t channels = 2;
    std::int32_t writePosition = 0;

    // Reallocates and zeroes the ring only when its size changes.
    void setSize (int newChannels, int newLength)
    {
        if (newLength == length && newChannels == channels && buffer.getNumSamples() == newLength)
            return;
        channels = newChannels;
        length = newLength;
        buffer.setSize (newChannels, newLength, false, true, false);
        buffer.clear();
        writePosition = 0;
    }

    // Zeroes the samples and the write position.
    void clear() noexcept
    {
        buffer.clear();
        writePosition = 0;
    }
};

namespace fxrack
{
// DRIVE: per channel index (channel 0, and channel 1 shared by every channel
// above it) the shaper's interpolation memory, the tone, low-cut, DC-blocker
// and sag memories; and the automatic gain with its two energy trackers.
struct DriveState
{
    std::array<float, 2> previousInput {};
    std::array<float, 2> tone {};
    std::array<float, 2> lowCut {};
    std::array<float, 2> dcOut {};
    std::array<float, 2> dcIn {};
    std::array<float, 2> sag {};
    float gain = 1.0f;
    float dryTracker = 0.0f;
    float wetTracker = 0.0f;
    std::int32_t silentSamples = 0;
    bool primed = false;

    void reset() noexcept { *this = DriveState {}; }
    // The automatic gain's part, reset every block while the slot is off.
    void resetAutomaticGain() noexcept;
    bool isFinite() const noexcept;
};

// ROTARY (its delay ring is the slot's first ring): the drum's low-pass memory
// per channel index, the current rotor rates (Hz) and phases (cycles).
struct RotaryState
{
    std::array<float, 2> drumLowpass {};
    float hornRate = 0.0f;
    float drumRate = 0.0f;
    float hornPhase = 0.0f;
    float drumPhase = 0.0f;

    void reset() noexcept { *this = RotaryState {}; }
    bool isFinite() const noexcept;
};

// SPECTRAL: 1024-point frames every 256 samples on two analysis channels.
struct SpectralState
{
    static constexpr int frameLength = 1024;
    static constexpr int hopLength = 256;
    static constexpr int binCount = frameLength / 2 + 1;
    static constexpr int ringLength = 4096;

    struct Channel
    {
        std::array<float, frameLength> input {};
        std::array<float, ringLength> dry {};
        std::array<float, ringLength> output {}; // the output FIFO
        std::array<float, frameLength> accumulator {};
        std::array<float, binCount> magnitude {};
        std::array<float, binCount> blur {};
        std::array<float, binCount> gate {};
        std::array<float, binCount> previousPhase {};
        std::array<float, binCount> smoothedMagnitude {};
        std::array<float, binCount> smoothedAdvance {};
        std::array<float, binCount> synthesisPhase {};
        std::array<float, binCount> advance {};              // this frame's phase advances
        std::array<float, 2 * frameLength> work {};          // the transforms' interleaved spectrum
        bool primed = false;
    };

    std::array<Channel, 2> channels {};
    std::int32_t inputWrite = 0;
    std::int32_t fillCount = 0;
    std::int32_t hopCounter = 0;
    std::int32_t dryWrite = 0;
    std::int32_t dryRead = 0;
    std::int32_t outputWrite = 0;
    std::int32_t outputRead = 0;
    std::int32_t outputCount = 0;
    bool pristine = false; // nothing has run since the last reset

    // Clears everything in place (the record is too large for a temporary).
    void reset() noexcept;
    bool isFinite() const noexcept;
};

// PITCH (its ring is the slot's sixth ring): the first head's position in the
// ring per channel, and the feedback path's memories.
struct PitchState
{
    std::array<float, 2> phase {};
    std::array<float, 2> feedback {};
    std::array<float, 2> tone {};

    void reset() noexcept { *this = PitchState {}; }
    bool isFinite() const noexcept;
};

// The last two inputs and outputs of one biquad (direct form I).
struct BiquadMemory
{
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

// EQ: per channel the sub high-pass, low shelf, mid peak and high shelf, and
// the sub high-pass of the mid signal.
struct EqState
{
    std::array<std::array<BiquadMemory, 4>, 2> sections {};
    BiquadMemory mid {};

    void reset() noexcept { *this = EqState {}; }
    bool isFinite() const noexcept;
};

// STEREO (its Haas ring is the slot's seventh ring): the side low-pass memory.
struct StereoState
{
    float sideLowpass = 0.0f;

    void reset() noexcept { *this = StereoState {}; }
    bool isFinite() const noexcept;
};

// SQUASH: the gain, 1 for no reduction.
struct SquashState
{
    float gain = 1.0f;

    void reset() noexcept { *this = SquashState {}; }
    bool isFinite() const noexcept;
};
} // namespace fxrack

struct FxSlotState
{
    static constexpr int ringCount = 7;
    // The rings in declaration order (all two channels but the last).
    enum Ring
    {
        rotaryRing,
        preDelayRing, // REVERB and CONV
        chorusRing,
        flangerRing,
        delayRing,
        pitchRing,
        stereoRing
    };

    std::array<SlotDelayRing, ringCount> rings;
    juce::Reverb reverb;

    fxrack::DriveState drive;
    fxrack::RotaryState rotary;
    fxrack::SpectralState spectral;
    fxrack::PitchState pitch;
    fxrack::EqState eq;
    fxrack::StereoState stereo;
    fxrack::SquashState squash;

    // The effect type the rack pass saw in this slot at its previous block.
    std::int32_t lastType = 0;
};
} // namespace brevalon
