#pragma once

// The processor's own tables of live parameter values. The audio code never
// looks a parameter up by its ID: when a processor is built, every parameter
// the engine reads is bound once and its live value kept in one of these
// tables (or in the voices' render context). A pointer stays null when the
// parameter tree has no such ID; every reader then uses its fallback.

#include "engine/modulation/Curves.h"
#include "engine/params/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace brevalon
{
// The live value of one bound parameter; null when the ID failed to bind.
using RawParameter = std::atomic<float>*;

// Level, pan, polarity, mute and solo of the seven sources (osc1, noise, osc2,
// noise2, osc3, noise3, sub) and output level, pan and polarity of filters 1-3.
struct SourceMixParameters
{
    std::array<RawParameter, 7> trim {};
    std::array<RawParameter, 7> pan {};
    std::array<RawParameter, 7> invert {};
    std::array<RawParameter, 7> mute {};
    std::array<RawParameter, 7> solo {};
    std::array<RawParameter, 3> filterOut {};
    std::array<RawParameter, 3> filterOutPan {};
    std::array<RawParameter, 3> filterOutInvert {};
    // The modulation destinations of the pans ("osc1-route-pan" .. "filter3-out-pan").
    std::array<int, 7> panDestination {};
    std::array<int, 3> filterPanDestination {};
};

struct PolyphonyParameters
{
    RawParameter voiceMono = nullptr;
    RawParameter voiceLegato = nullptr;
    RawParameter unisonVoices = nullptr;
    RawParameter voiceCount = nullptr;
    RawParameter voicePriority = nullptr;
};

// The post filter ("filter4-").
struct MasterFilterParameters
{
    RawParameter on = nullptr;
    RawParameter cutoff = nullptr;
    RawParameter res = nullptr;
    RawParameter type = nullptr;
    RawParameter slope = nullptr;
    RawParameter character = nullptr;
    RawParameter amount = nullptr;
    RawParameter mix = nullptr;
};

struct LevelTempoParameters
{
    RawParameter level = nullptr;
    RawParameter synthTempoOn = nullptr;
    RawParameter synthTempo = nullptr;
};

// The arpeggiator settings the callback reads itself (the note players bind
// the rest, with "arp-on").
struct ArpeggiatorParameters
{
    RawParameter latch = nullptr;
    RawParameter noteRate = nullptr;
};

struct MacroParameters
{
    std::array<RawParameter, 8> value {};
    std::array<RawParameter, 8> bipolar {};
};

// The learnable controller slots cc1 to cc4.
struct ControllerParameters
{
    std::array<RawParameter, 4> number {};
    std::array<RawParameter, 4> learn {};
};

struct GlobalTransferParameters
{
    RawParameter amount = nullptr;
    RawParameter minimum = nullptr;
    RawParameter maximum = nullptr;
    RawParameter curve = nullptr;
};

// One effect slot's parameters: [0] its on switch, [1 + k] its k-th effect
// parameter in effect-type order (the same k as its modulation destinations).
using FxSlotParameters = std::array<RawParameter, 160>;

struct FxBusParameters
{
    RawParameter busOn = nullptr;
    RawParameter send = nullptr;
    RawParameter duck = nullptr;
    RawParameter feedback = nullptr;
    std::array<RawParameter, 6> slotType {};
    std::array<RawParameter, 6> slotLane {};
    std::array<RawParameter, 6> slotNote {};
    // Lanes A and B.
    std::array<RawParameter, 2> lane {};
    std::array<RawParameter, 2> lanePan {};
    std::array<RawParameter, 2> laneWidth {};
    std::array<RawParameter, 2> laneMute {};
    RawParameter chainAB = nullptr;
    RawParameter dryLevel = nullptr;
    // The modulation destinations of "fx-send", "fx-feedback", "fx-duck" and
    // the lane pans (-1 where the destination table has none).
    int sendDestination = -1;
    int feedbackDestination = -1;
    int duckDestination = -1;
    std::array<int, 2> panDestination { -1, -1 };
};

struct MasterChainParameters
{
    RawParameter limiterCeiling = nullptr;
    RawParameter limiterRelease = nullptr;
    RawParameter eqOn = nullptr;
    RawParameter dynOn = nullptr;
    RawParameter eqLow = nullptr;
    RawParameter eqMid = nullptr;
    RawParameter eqHigh = nullptr;
    RawParameter eqMidFreq = nullptr;
    RawParameter stereoWidth = nullptr;
    RawParameter stereoPan = nullptr;
    RawParameter multibandLow = nullptr;
    RawParameter multibandMid = nullptr;
    RawParameter multibandHigh = nullptr;
    RawParameter msBalance = nullptr;
    RawParameter transientAttack = nullptr;
    RawParameter transientSustain = nullptr;
    RawParameter compressorThreshold = nullptr;
    RawParameter compressorRatio = nullptr;
    RawParameter compressorRelease = nullptr;
    RawParameter sidechainMix = nullptr;
    RawParameter noiseGate = nullptr;
    RawParameter oversampling = nullptr;
    RawParameter outputMono = nullptr;
    RawParameter dcBlock = nullptr;
    RawParameter dither = nullptr;
    RawParameter outputTrim = nullptr;
};

struct PerformanceParameters
{
    RawParameter modwheelRest = nullptr;
    RawParameter aftertouchRest = nullptr;
};

// The trigger modes of the eight global modulation envelopes (their stages
// and shapes are in the render context's modEnvelopes, which the voices and
// the global envelopes both read).
struct ModEnvelopeParameters
{
    std::array<RawParameter, 8> trigger {};
};

// The six global LFOs.
struct LfoParameters
{
    struct Core
    {
        RawParameter rate = nullptr;
        RawParameter wave = nullptr;
        RawParameter sync = nullptr;
    };

    std::array<Core, 6> core {};
    std::array<RawParameter, 6> phase {};
    std::array<RawParameter, 6> trigger {};
    std::array<RawParameter, 6> delay {};
    std::array<RawParameter, 6> rise {};
    std::array<RawParameter, 6> riseSync {};
    std::array<RawParameter, 6> smooth {};
    std::array<RawParameter, 6> amount {};
    std::array<RawParameter, 6> unipolar {};
    std::array<RawParameter, 6> levels {};
    std::array<RawParameter, 6> voice {};
    std::array<RawParameter, 6> direction {};
};

// The selected wave index of a wave parameter's normalised value: 73 waves,
// 0 below 0, 72 at 1 and above.
inline int waveIndexFromValue (float value) noexcept
{
    return choiceIndexFromNormalised (value, 73);
}
} // namespace brevalon
