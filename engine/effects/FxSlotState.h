#pragma once

// The processing state of one effect slot: the slot's seven delay rings and one
// separate state block for every effect type it can hold, so that a slot
// switched from one type to another never reuses the state of the first: the
// blocks of the seven block effects, of the FX bus's per-sample effects and of
// REVERB and CONV. Every block is sized when the processor prepares and never
// allocates afterwards.

#include "engine/voice/MemoryPages.h"
#include "engine/voice/dsp/FilterModels.h"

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

    // Reallocates and zeroes the ring only when its size changes. A new ring
    // comes zeroed from the heap; its pages are brought in at once before the
    // clear (which then only writes memory that is there).
    void setSize (int newChannels, int newLength)
    {
        if (! reserve (newChannels, newLength))
            return;
        memorypages::makePresent (samples().data, samples().bytes);
        buffer.clear();
    }

    // The first half of setSize, for a caller that brings in the pages of many
    // rings together: true when the ring was made anew (zeroed, its pages
    // perhaps not yet present, not yet cleared), else nothing changed.
    bool reserve (int newChannels, int newLength)
    {
        if (newLength == length && newChannels == channels && buffer.getNumSamples() == newLength)
            return false;
        channels = newChannels;
        length = newLength;
        // A ring's first storage: the empty buffer is marked clear first (which
        // writes nothing), so the zeroed block it gets stays marked clear and
        // the clear that follows has nothing to write.
        if (buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0)
            buffer.clear();
        buffer.setSize (newChannels, newLength, false, true, false);
        writePosition = 0;
        return true;
    }

    // Where the ring's channels lie (one after the other).
    memorypages::Range samples() const noexcept
    {
        if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
            return {};
        const auto* first = buffer.getReadPointer (0);
        const auto* last = buffer.getReadPointer (buffer.getNumChannels() - 1) + buffer.getNumSamples();
        return { first, static_cast<std::size_t> (last - first) * sizeof (float) };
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

//==============================================================================
// The per-sample effects of the FX bus lanes. Phases are in cycles (0 <= phase
// < 1); index 0 of a per-channel array is channel 0, index 1 every other one.

// CHORUS (its ring is the slot's third ring): the LFO and the tone filter of
// each channel's delayed signal.
struct ChorusState
{
    float lfoPhase = 0.0f;
    std::array<float, 2> tone {};
};

// FLANGER (its ring is the slot's fourth ring).
struct FlangerState
{
    float lfoPhase = 0.0f;
};

// PHASER: eight first-order allpass states and the last output per channel.
struct PhaserState
{
    std::array<std::array<float, 8>, 2> stages {};
    std::array<float, 2> last {};
    float lfoPhase = 0.0f;
};

// EXCITER: the high-pass, focus and gate memories and the even-harmonic DC
// blocker's previous input and output, per channel.
struct ExciterState
{
    std::array<float, 2> highpass {};
    std::array<float, 2> focus {};
    std::array<float, 2> gate {};
    std::array<float, 2> evenInput {};
    std::array<float, 2> evenOutput {};
};

// CRUSH: the held sample and tone memory per channel and the hold counter.
struct CrushState
{
    std::array<float, 2> held {};
    std::array<float, 2> tone {};
    std::int32_t counter = 0;
};

// DELAY (its ring is the slot's fifth ring, one write position for both
// channels): the wow oscillators and this sample's wow offset, the feedback
// path's filter memories per channel and the noise generator. The ring's
// samples count from the last reset on: `filled` of them have been written
// since, and older ones read as silence (so a reset need not clear seconds of
// ring on the audio thread).
struct DelayState
{
    std::int32_t filled = 0;
    std::array<float, 2> wowPhase {};
    float wow = 0.0f;
    std::array<float, 2> lowCut1 {};
    std::array<float, 2> lowCut2 {};
    std::array<float, 2> highCut1 {};
    std::array<float, 2> highCut2 {};
    std::array<float, 2> damping {};
    std::array<float, 2> diffusion {};
    std::uint32_t noise = 0;
};

// RUIN: the DC blocker's previous input and output and the tone split's
// low-pass, per channel.
struct RuinState
{
    std::array<float, 2> shaped {};
    std::array<float, 2> blocked {};
    std::array<float, 2> tone {};
};

// FILTER: one model filter, the model its stage paths were last set up for
// (-1: none since the reset) and the dry signal's delay rings.
struct FilterEffectState
{
    static constexpr int dryRingLength = 64;

    FilterModelState filter;
    std::int32_t model = -1;
    std::array<std::array<float, dryRingLength>, 2> dry {};
    std::int32_t dryPosition = 0;
};

// RING: the carrier phase and the last output per channel.
struct RingModState
{
    float phase = 0.0f;
    std::array<float, 2> last {};
};

// RESON: three state-variable filters per channel, [channel][band][low, band].
struct ResonState
{
    std::array<std::array<std::array<float, 2>, 3>, 2> bands {};
};

// SHIFT: the carrier phasor (re, im), and per channel the previous input of the
// delayed allpass path, the states of both allpass paths and the last output.
struct ShiftState
{
    float re = 1.0f;
    float im = 0.0f;
    std::array<float, 2> previousInput {};
    std::array<std::array<float, 16>, 2> pathA {};
    std::array<std::array<float, 16>, 2> pathB {};
    std::array<float, 2> last {};
};
} // namespace fxrack

// Leaves a reverb as running it on silence until its gain smoothing (10 ms)
// has settled and then clearing it would: the settings set, every smoother at
// its target, the delay lines cleared. Setting the rate after the settings
// does just that (it snaps each smoother to its target and clears each line),
// without running a sample.
inline void settleReverb (juce::Reverb& reverb, const juce::Reverb::Parameters& settings, double sampleRate)
{
    reverb.setParameters (settings);
    reverb.setSampleRate (sampleRate);
}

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

    fxrack::ChorusState chorus;
    fxrack::FlangerState flanger;
    fxrack::PhaserState phaser;
    fxrack::ExciterState exciter;
    fxrack::CrushState crush;
    fxrack::DelayState delay;
    fxrack::RuinState ruin;
    fxrack::FilterEffectState filter;
    fxrack::RingModState ringMod;
    fxrack::ResonState reson;
    fxrack::ShiftState shift;

    // REVERB and CONV: the low-cut memory of the pre-delay, per channel.
    std::array<float, 2> preDelayLowCut {};

    // The effect type the rack pass saw in this slot at its previous block.
    std::int32_t lastType = 0;

    // The FX bus: the mix the slot's last per-sample block reached (-1 until
    // it first runs), and whether a REVERB or CONV slot sat idle in its last
    // block and for how many samples its input and output were silent.
    float busMix = -1.0f;
    bool idle = false;
    std::int32_t silentSamples = 0;
};
} // namespace brevalon
