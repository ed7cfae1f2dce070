#pragma once

// The per-sample effects of the FX bus: CHORUS, FLANGER, PHASER, EXCITER,
// CRUSH, DELAY, RUIN, FILTER, RING, RESON and SHIFT. Each slot's settings are
// planned once per block from its parameters into the slot's record of the
// bus plan (REVERB and CONV are planned here too); the bus's node pass then
// runs every slot one sample and one channel at a time on the running value of
// its lane, with a once-per-sample step for its oscillators and counters.
//
// Everything here runs on the audio thread: no allocation, no locks. Each
// effect keeps its state in its own block of the slot's state and its rings.

#include "engine/effects/FxBusPlan.h"
#include "engine/effects/FxSlotState.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/FxRackLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace brevalon::fxbus
{
namespace effect
{
    inline constexpr int chorus = 4, flanger = 5, phaser = 6, exciter = 7, crush = 8, delay = 9, reverb = 10,
                         convolution = 11, ruin = 12, filter = 17, ring = 18, reson = 19, shift = 20;
} // namespace effect

// The types the node pass runs sample by sample (REVERB and CONV run on whole
// blocks, the block effects through the slot's block-effect runner).
constexpr bool isSampleEffect (int type) noexcept
{
    return (type >= effect::chorus && type <= effect::delay) || type == effect::ruin
           || (type >= effect::filter && type <= effect::shift);
}

// The index of a type's mix parameter: "ruin-mix" and "reson-mix" are the
// fifth, "fx-filter-mix" the sixth, every other mix the third.
constexpr int mixParameterIndex (int type) noexcept
{
    return type == effect::ruin || type == effect::reson ? 4 : (type == effect::filter ? 5 : 2);
}

// What a slot's plan reads.
struct PlanInput
{
    int type = 0;
    bool on = false; // the slot's on switch; its mix is 0 while off
    // The type's parameters in its own order: each with its block modulation,
    // limited to 0..1, and without it.
    std::array<float, fxrack::maxEffectParameters> values {};
    std::array<float, fxrack::maxEffectParameters> raw {};
    double sampleRate = 48000.0;
    double tempo = 120.0;       // BPM, for DELAY's synced times
    float busFeedback = 0.0f;   // "fx-feedback" with its modulation, 0..1 (DELAY)
    int delayRingLength = 1;    // the slot's DELAY ring
    int preDelayRingLength = 0; // the slot's REVERB and CONV pre-delay ring
};

// Fills the type's fields of a slot's settings (which hold their defaults
// before) and sets its target mix equal to its mix. Types the bus does not run
// keep the defaults (mix 0).
void planSlot (const PlanInput& input, FxBusSlotSettings& settings) noexcept;

// The block's facts every node reads.
struct BlockContext
{
    double sampleRate = 48000.0;
    int oversampling = 1; // FILTER's factor 1, 2 or 4 ("oversampling")
    int channels = 2;     // of the main buffer
};

// One node's values for one block, and what the block measured of it.
struct NodeBlock
{
    float startMix = 0.0f;
    // SHIFT: the carrier's step and the other channels' rotation.
    float stepCos = 1.0f, stepSin = 0.0f;
    float offsetCos = 1.0f, offsetSin = 0.0f;
    int dryDelay = 0;    // FILTER: the dry path's delay, samples
    double sum = 0.0;    // squares of the node's outputs (its meter)
    double wet = 0.0;    // squares of its wet signal, which its feedback paths carry
};

// Before the block's samples: FILTER sets up its coefficients (at once after a
// reset or a new model, else ramped over the block), SHIFT its rotations.
void beginBlock (int type, FxSlotState& slot, const FxBusSlotSettings& settings, NodeBlock& node,
                 const BlockContext& context, int numSamples) noexcept;

// The once-per-sample step of the type's oscillators, counters and ramps.
void stepSample (int type, FxSlotState& slot, const FxBusSlotSettings& settings, const NodeBlock& node,
                 const BlockContext& context) noexcept;

// One channel's running value x through the type; returns the new value.
float processSample (int type, FxSlotState& slot, const FxBusSlotSettings& settings, NodeBlock& node, int channel,
                     float x, const BlockContext& context) noexcept;

// After every channel of a sample: the type's ring write positions advance.
void endSample (int type, FxSlotState& slot) noexcept;

// Restores a per-sample type's state (its ring included) to its initial
// values; other types do nothing.
void resetSampleEffect (FxSlotState& slot, int type) noexcept;

// Whether the type's state holds only finite numbers (true for other types).
bool isSampleEffectStateFinite (const FxSlotState& slot, int type) noexcept;

// The oscillators' sine of a phase in cycles (a folded odd polynomial in double).
float lfoSine (double phaseInCycles) noexcept;

// Advances a phase in cycles and wraps it into 0..1.
void advancePhase (float& phase, float increment) noexcept;

// A ring's value `distance` samples behind its write position (limited to 1
// .. length - 2), interpolated linearly.
float readRing (const float* ring, int length, int writePosition, double distance) noexcept;

//==============================================================================
// The node pass: every per-sample slot of the block, on its lane.

// Lane codes of the node list: 0 lane A, 1 lane B, 2 the series lane.
inline constexpr int laneA = 0, laneB = 1, laneSeries = 2;

// The node list's lane code of a layout lane (0 Series, 1 A, 2 B).
constexpr int laneCode (int layoutLane) noexcept
{
    return layoutLane == 1 ? laneA : (layoutLane == 2 ? laneB : laneSeries);
}

struct SampleNode
{
    std::int32_t effect = 0;
    std::int32_t slot = 0;
    std::int64_t lane = laneSeries;
};

struct SampleNodeList
{
    std::array<SampleNode, 6> nodes {};
    std::int32_t count = 0;
    // With lane A chained into lane B: the position of the first lane-B node
    // (the number of series and lane-A nodes before it).
    std::int32_t firstLaneB = 0;
};

// The block's per-sample slots in slot order; with chainAB the series nodes,
// then lane A's, then lane B's (each group in slot order).
SampleNodeList collectSampleNodes (const FxRackLayout& layout, bool chainAB) noexcept;

// One block of the node pass: the main buffer (the dry signal, left as it
// is), the voices' sends to lanes A and B, and the three lane buffers it
// writes. The lane inputs are the dry signal times the plan's sends plus the
// voices' sends; the series lane starts from the dry signal.
struct NodePass
{
    const SampleNodeList* nodes = nullptr;
    FxBusPlan* plan = nullptr;
    FxSlotState* slots = nullptr; // the six slot states
    const juce::AudioBuffer<float>* main = nullptr;
    const juce::AudioBuffer<float>* sendsA = nullptr;
    const juce::AudioBuffer<float>* sendsB = nullptr;
    juce::AudioBuffer<float>* laneA = nullptr;
    juce::AudioBuffer<float>* laneB = nullptr;
    juce::AudioBuffer<float>* series = nullptr;
    BlockContext context;
    int numSamples = 0;
    std::array<NodeBlock, 6> blocks {}; // per node, filled by the pass
};

// Runs the pass: each node's mix glides from the mix its slot reached in its
// last block to the plan's target, and the lanes are written sample by sample.
void runNodePass (NodePass& pass) noexcept;

// The tempo divisions of DELAY's synced times: length in quarter notes and the
// name the editor shows and reads back.
struct DelayDivision
{
    float beats;
    const char* name;
};

inline constexpr DelayDivision delayDivisions[16] = {
    { 0.125f, "1/32" },     { 0.16666667f, "1/16T" }, { 0.25f, "1/16" }, { 0.33333334f, "1/8T" },
    { 0.375f, "1/16." },    { 0.5f, "1/8" },          { 0.6666667f, "1/4T" }, { 0.75f, "1/8." },
    { 1.0f, "1/4" },        { 1.3333334f, "1/2T" },   { 1.5f, "1/4." },  { 2.0f, "1/2" },
    { 2.6666667f, "1/1T" }, { 3.0f, "1/2." },         { 4.0f, "1/1" },   { 8.0f, "2/1" },
};
} // namespace brevalon::fxbus
