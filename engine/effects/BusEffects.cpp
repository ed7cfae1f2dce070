/*
 * Runs the sample-by-sample effects of the FX bus over two send lanes and the series lane.
 * planSlot turns 0..1 parameters into a slot's settings, and collectSampleNodes puts the active
 * slots into processing order. runNodePass then calls beginBlock once per node and, for each
 * sample, stepSample, processSample for each channel and endSample. Phases, counters and ring
 * positions are shared by the channels and therefore move in the step and end calls, not in the
 * channel code. What lasts between blocks lives in FxSlotState, which the reset and finiteness
 * functions handle by type.
 */
#include "engine/effects/BusEffects.h"

#include "engine/effects/BlockEffects.h"
#include "engine/voice/NoteFx.h"
#include "engine/voice/VoiceMath.h"
#include "engine/voice/dsp/DriveKernels.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxbus
{
namespace
{
using voicemath::clampUnit;

constexpr double twoPi = 6.283185307179586476925;
// One over the square root of 2. Applied to dry plus wet, it keeps two unrelated signals of equal
// level at the level of one.
constexpr float minusThreeDecibels = 0.70710677f;

// The index of a choice with `count` entries.
int choiceOf (float v, int count) noexcept
{
    // The upper limit matters at v = 1: with 3 entries 0.5 gives 1, while 1.0 gives 3 and is held
    // at 2.
    return std::min (count - 1, static_cast<int> (static_cast<float> (count) * clampUnit (v)));
}

// 1 - exp(-2 pi hz / sr): a one-pole filter's coefficient.
float onePole (double hz, double sampleRate) noexcept
{
    // For example, 1000 Hz at 48000 Hz gives about 0.123. The floor under the rate avoids a
    // division by zero.
    return static_cast<float> (1.0 - std::exp (-twoPi * hz / std::max (1.0, sampleRate)));
}

// The channel's index into the per-channel state (every channel above 0 shares 1).
size_t side (int channel) noexcept
{
    return channel > 0 ? 1u : 0u;
}

//==============================================================================
// CHORUS and FLANGER: an LFO (Hz) sweeping a delay (seconds) round its base,
// with feedback; the other channels' LFO runs `offset` cycles ahead.
void planSweep (FxBusSlotSettings& s, float rate, double base, double depth, float feedback, float offset, double sr) noexcept
{
    // The rate stays in Hz and stepSample divides it by the sample rate, while the delays are
    // turned into samples here. The chorus base of 0.014 s is 672 samples at 48000 Hz.
    s.lfoRate = rate;
    s.baseDelay = static_cast<float> (base * sr);
    s.modulationDepth = static_cast<float> (depth * sr);
    s.feedback = feedback;
    s.rightLfoOffset = offset;
}

void planModulation (int type, const PlanInput& in, FxBusSlotSettings& s) noexcept
{
    const auto& v = in.values;
    const double sr = in.sampleRate;

    // Types that belong to planShaping fall through to the default, so planSlot can call both
    // functions for any type.
    switch (type)
    {
        case effect::chorus:
            planSweep (s, v[0] * 7.9f + 0.1f, 0.014, v[1] * 0.009, std::min (0.7f, 0.7f * v[3]), 0.5f * v[4], sr);
            // Squaring gives finer control at the low end (0.5 becomes 0.25). The floor keeps the
            // low-pass moving; at 0 its output would freeze.
            s.toneCoefficient = std::clamp (v[5] * v[5], 0.004f, 1.0f);
            break;
        case effect::flanger:
            // With v[3] above 0.72 the depth exceeds the base delay and the sweep would pass below
            // zero; readRing holds it at one sample.
            planSweep (s, v[0] * 3.95f + 0.05f, 0.0036, v[3] * 0.005, std::min (0.85f, 0.85f * v[1]), 0.5f * v[4], sr);
            s.polarity = static_cast<int> (2.0f * v[5]) >= 1 ? -1.0f : 1.0f;
            break;
        case effect::phaser:
        {
            s.lfoRate = 0.05f + v[0] * 5.95f;
            s.depth = v[1];
            // Four equal ranges give 2, 4, 6 or 8 stages. Exactly 1.0 yields 4 here, which the
            // next line maps to 8 instead of 10.
            const int stages = static_cast<int> (4.0f * v[3]);
            s.phaserStages = stages >= 4 ? 8 : 2 * stages + 2;
            s.feedback = std::min (0.9f, 0.9f * v[4]);
            s.phaserCentre = 0.05f + v[5] * 0.39999998f;
            s.rightLfoOffset = 0.5f * v[6];
            break;
        }
        case effect::ring:
            // 0.5 Hz to 4000 Hz on an exponential scale, stored in cycles per sample. stepSample
            // adds it to the phase as it is, unlike the LFO rates.
            s.ringFrequency = static_cast<float> (0.5 * std::pow (8000.0, static_cast<double> (v[0])) / std::max (1.0, sr));
            s.ringShape = v[1];
            s.ringRightOffset = 0.25f * v[3];
            s.ringFeedback = std::min (0.8f, 0.8f * v[4]);
            break;
        case effect::shift:
        {
            // The span is 40 Hz or 1000 Hz to either side. The middle of v[0] is no shift, and
            // 0.75 in the narrow range is 20 Hz up.
            const double range = static_cast<int> (2.0f * v[1]) >= 1 ? 1000.0 : 40.0;
            s.shiftFrequency = static_cast<float> ((2.0 * v[0] - 1.0) * range / std::max (1.0, sr));
            s.shiftRightOffset = 0.25f * v[3];
            s.shiftFeedback = std::min (0.85f, 0.85f * v[4]);
            break;
        }
        default: break;
    }
}

void planShaping (int type, const PlanInput& in, FxBusSlotSettings& s) noexcept
{
    const auto& v = in.values;
    const double sr = in.sampleRate;

    switch (type)
    {
        case effect::exciter:
            s.tone = v[1];
            s.drive = v[0];
            s.harmonics = v[3];
            // The corner runs from 800 Hz to 20 kHz. At the top the coefficient becomes 0, which
            // exciter takes as "no focus filter".
            s.focusCoefficient = v[4] >= 0.999f ? 0.0f : onePole (800.0 * std::pow (25.0, static_cast<double> (v[4])), sr);
            s.gateThreshold = 0.25f * v[5];
            break;
        case effect::crush:
            s.bitDepth = fxrack::crushBits (v[0]);
            // Holds each value for 1 sample at v[1] = 1, 25 at 0.5 and 49 at 0.
            s.holdLength = std::max (1, static_cast<int> (std::lround (1.0f + (1.0f - v[1]) * 48.0f)));
            s.toneCoefficient = std::clamp (v[3] * v[3], 0.004f, 1.0f);
            break;
        case effect::ruin:
            // 0 to 48 dB of gain; 0.5 is 24 dB, a factor of about 15.8.
            s.drive = std::pow (10.0f, 48.0f * v[0] / 20.0f);
            s.ruinMode = choiceOf (v[1], 3);
            s.ruinBias = 2.0f * v[2] - 1.0f;
            s.tone = v[3];
            break;
        case effect::filter:
        {
            const int model = choiceOf (v[0], filterModelCount);
            const int slope = choiceOf (v[3], 4);
            const auto& m = filterModels[static_cast<size_t> (model)];
            s.filterModel = model;
            // A model without a stage count of its own takes 1 to 4 stages from the slope choice.
            // This has to be settled before stageQ below, which depends on the number of stages.
            s.filterStages = m.stages < 1 ? slope + 1 : std::min (4, static_cast<int> (m.stages));
            s.character = v[4];
            s.cutoffHz = filters::cutoffHz (v[1]);
            s.stageQ = filters::stageQ (filters::trackedResonance (model, v[2], v[1], 0.5f), s.character, model,
                                        s.filterStages);
            break;
        }
        case effect::reson:
        {
            // The lowest band lies between 40 Hz and 6 kHz, and each further band is the one
            // before times the spread of 1 to 3. A base of 40 Hz with a spread of 2 gives 40, 80
            // and 160 Hz.
            const double base = 40.0 * std::pow (150.0, static_cast<double> (v[0]));
            const double spread = 1.0 + 2.0 * v[1];
            const float tilt = 2.0f * v[3] - 1.0f;
            s.resonatorDamping = 1.0f / std::clamp (std::pow (60.0f, v[2]), 1.0f, 60.0f);
            double multiplier = 1.0;
            for (int j = 0; j < 3; ++j)
            {
                // The 20 Hz floor is applied last, so it also wins when a quarter of the sample
                // rate is lower still.
                const double hz = std::max (20.0, std::min (base * multiplier, 0.25 * sr));
                const auto coefficient = static_cast<float> (2.0 * std::sin (juce::MathConstants<double>::pi * hz / std::max (1.0, sr)));
                // Above the loop's stability limit (a high band at a low
                // resonance) its states would grow without bound.
                s.resonatorFrequency[j] = kernels::stableResonatorCoefficient (coefficient, s.resonatorDamping);
                // The tilt can only lower an outer band, since gains stop at 1: a tilt of 0.5
                // gives 0.5, 1, 1 and a tilt of -0.5 gives 1, 1, 0.5.
                s.resonatorGain[j] = clampUnit (1.0f + tilt * static_cast<float> (j - 1));
                multiplier *= spread;
            }
            break;
        }
        default: break;
    }
}

void planDelay (const PlanInput& in, FxBusSlotSettings& s) noexcept
{
    const auto& v = in.values;
    const double sr = in.sampleRate;
    const int ring = std::max (1, in.delayRingLength);
    // Matches the limit in delayTap, which needs two samples of room in the ring for its
    // interpolation.
    const double farthest = std::max (1.0, static_cast<double> (ring - 2));

    s.delayFeedback = v[1];
    s.pingPong = in.raw[4] > 0.5f ? 1 : 0;

    // The delay time: a tempo division, or 1 ms to 10 s.
    double seconds;
    if (in.raw[3] > 0.5f)
    {
        // Sixteen divisions over 0..1; the limit catches v[0] = 1, which would give index 16.
        const int division = std::min (15, static_cast<int> (16.0f * v[0]));
        // A zero, negative or non-finite tempo falls back to 120, at which a division of one beat
        // lasts 0.5 s.
        const double tempo = in.tempo > 0.0 && std::isfinite (in.tempo) ? in.tempo : 120.0;
        seconds = delayDivisions[division].beats * 60.0 / tempo;
    }
    else
    {
        // Exponential: 0 is 1 ms, 0.5 is 100 ms and 1 is 10 s.
        seconds = std::pow (10000.0, static_cast<double> (v[0])) * 0.001;
    }
    const double length = std::round (sr * seconds);
    // Kept between 1 and one less than the ring length; the inner lower limit covers a ring of a
    // single sample.
    s.delayLength = length < 1.0 ? 1 : static_cast<int> (std::max (1.0, std::min (length, static_cast<double> (ring - 1))));

    // Pre-delay, width and the right channel's offset set the read distances.
    const double pre = 0.25 * v[5] * sr;
    // Width shortens the left delay and lengthens the right by up to a quarter. A delay of 24000
    // samples at full width, without pre-delay or offset, reads at 18000 and 30000.
    const double width = 0.25 * v[6];
    // The right channel's factor runs from 1/3 to 3, with 0.5 meaning the same delay as the left.
    const double offset = std::pow (3.0, std::clamp (2.0 * v[16] - 1.0, -1.0, 1.0));
    const double delay = s.delayLength;
    s.readDistanceLeft = static_cast<float> (std::clamp (pre + delay * (1.0 - width), 1.0, farthest));
    s.readDistanceRight = static_cast<float> (std::clamp (pre + offset * delay * (1.0 + width), 1.0, farthest));

    // Feedback: the bus's feedback scales it; feedback and cross feedback
    // together stay at or below 0.95.
    float left = std::clamp ((0.75f + 0.23f * in.busFeedback) * v[1], 0.0f, 0.98f);
    // The right feedback is relative to the left: v[17] = 0.5 makes them equal and 1 doubles it,
    // up to the limit.
    float right = std::clamp (left * std::clamp (2.0f * v[17], 0.0f, 2.0f), 0.0f, 0.98f);
    float cross = v[18];
    if (left + cross > 0.95f)
        left *= 0.95f / (left + cross);
    if (right + cross > 0.95f)
        right *= 0.95f / (right + cross);
    if (const float most = std::max (left, right); most + cross > 0.95f)
        cross *= 0.95f / (most + cross);
    // The two rules above can leave a channel's feedback and the cross feed
    // together above 1 (at 1, 1 and 1 they add up to 1.05), and the echoes of
    // the linear Digital character would grow without end; the three scale
    // down together until they add up to 0.95.
    if (const float total = std::max (left, right) + cross; total > 0.95f)
    {
        // Left, right and cross at 0.5 each leave the rules above as 0.475, 0.475 and 0.487. The
        // sum of 0.962 then gives a scale of 0.987, ending near 0.469 and 0.481. One common factor
        // keeps their balance.
        const float scale = 0.95f / total;
        left *= scale;
        right *= scale;
        cross *= scale;
    }
    s.feedbackLeft = left;
    s.feedbackRight = right;
    s.crossFeedback = cross;

    // 20 Hz to 2 kHz; a coefficient of 0 makes delay skip the low cut.
    s.lowCutCoefficient = v[19] <= 0.001f ? 0.0f : onePole (20.0 * std::pow (100.0, static_cast<double> (v[19])), sr);

    // The character.
    s.delayMode = choiceOf (v[7], 3);
    switch (s.delayMode)
    {
        case 0: // Digital
        {
            s.highCutCoefficient = std::clamp (onePole (400.0 * std::pow (45.0, static_cast<double> (v[8])), sr), 0.004f, 1.0f);
            const int bits = fxrack::crushBits (v[9]);
            // The step for a range of -1..1: 8 bits give 2 / 128 = 0.015625. From 16 bits on it is
            // 0, which turns the reduction off.
            s.quantisationStep = bits < 16 ? 2.0f / std::exp2 (static_cast<float> (bits - 1)) : 0.0f;
            s.diffusion = v[10];
            break;
        }
        case 1: // Tape
            s.wowRate[0] = 0.7f;
            s.wowRate[1] = 6.3f;
            // Depths are in samples: full wow at 48000 Hz swings about 211 samples at the slow
            // rate and 17 at the fast one.
            s.wowDepth[0] = static_cast<float> (0.0044 * sr * v[11]);
            s.wowDepth[1] = static_cast<float> (0.00036 * sr * v[11]);
            // This is the share of its old value that the low-pass in delay keeps, so higher is
            // darker. The limit of 0.95 leaves it some movement.
            s.damping = std::clamp (0.68f * v[13], 0.0f, 0.95f);
            s.saturationDrive = 1.0f + 3.0f * v[12];
            break;
        default: // BBD
        {
            // One control drives several faults of the line together: as v[14] falls, a rises, and
            // wow, damping and hiss all grow.
            const float a = 1.0f - v[14];
            s.wowRate[0] = 1.1f;
            s.wowRate[1] = 11.0f;
            s.wowDepth[0] = static_cast<float> (0.0012 * sr * (a + 0.3f));
            s.wowDepth[1] = static_cast<float> (0.0007 * sr * (a + 0.3f));
            s.damping = std::clamp (0.62f * a + 0.3f, 0.0f, 0.95f);
            s.saturationDrive = 1.6f + 2.4f * v[12];
            s.noiseLevel = (a + 0.4f) * 0.001f * v[15];
            break;
        }
    }
}

void planReverbs (int type, const PlanInput& in, FxBusSlotSettings& s) noexcept
{
    const auto& v = in.values;
    const auto sr = static_cast<float> (in.sampleRate);
    if (type == effect::reverb)
    {
        s.size = v[1];
        s.reverbDamping = v[3];
        // Reuses the field that holds the sweep depth for PHASER, so its meaning depends on the
        // slot's type.
        s.depth = in.raw[0]; // the reverb type
        s.preDelaySamples = fxrack::preDelayLength (v[4], sr, in.preDelayRingLength);
        s.widthTimesTwo = 2.0f * v[5];
        // 20 Hz to 1200 Hz, with 0 for no low cut.
        s.reverbLowCut = v[6] <= 0.001f ? 0.0f : onePole (20.0 * std::pow (60.0, static_cast<double> (v[6])), in.sampleRate);
    }
    else
    {
        s.size = v[0];
        s.reverbDamping = v[1];
        s.preDelaySamples = fxrack::preDelayLength (v[3], sr, in.preDelayRingLength);
        s.widthTimesTwo = 2.0f * v[4];
    }
}

//==============================================================================
// One sample of one channel of each effect; m is the ramped mix.

float chorus (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x) noexcept
{
    auto& ring = slot.rings[FxSlotState::chorusRing];
    const int length = ring.length;
    // readRing needs room between 1 and length - 2, so a ring that is too short or not allocated
    // passes the input through.
    if (length < 4)
        return x;
    const auto h = side (channel);
    const double u = slot.chorus.lfoPhase + (channel > 0 ? s.rightLfoOffset : 0.0f);
    const double d = s.baseDelay + s.modulationDepth * lfoSine (u);
    float* data = ring.buffer.getWritePointer ((int) h);
    // The tap is read before the write below, while the slot at the write position still holds the
    // oldest sample.
    const float w = readRing (data, length, ring.writePosition, d);
    auto& t = slot.chorus.tone[h];
    t += (w - t) * s.toneCoefficient;
    // What goes back into the ring has passed the tone filter, so each repeat gets darker.
    data[ring.writePosition] = t * s.feedback + x;
    // Sums the squares of the wet signal over the block and both channels; the other effects add
    // to it in the same way.
    node.wet += static_cast<double> (t) * t;
    // Blends from x to the scaled sum: a mix of 0 returns x exactly, and 1 returns 0.707 of x + t.
    return x + s.mix * ((x + t) * minusThreeDecibels - x);
}

float flanger (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x) noexcept
{
    auto& ring = slot.rings[FxSlotState::flangerRing];
    const int length = ring.length;
    if (length < 4)
        return x;
    const double u = slot.flanger.lfoPhase + (channel > 0 ? s.rightLfoOffset : 0.0f);
    const double d = s.baseDelay + s.modulationDepth * lfoSine (u);
    float* data = ring.buffer.getWritePointer ((int) side (channel));
    // The polarity is applied before the feedback, so it inverts both the fed-back and the heard
    // signal.
    const float w = s.polarity * readRing (data, length, ring.writePosition, d);
    data[ring.writePosition] = w * s.feedback + x;
    node.wet += static_cast<double> (w) * w;
    return x + s.mix * ((x + w) * minusThreeDecibels - x);
}

float phaser (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x) noexcept
{
    auto& state = slot.phaser;
    const auto h = side (channel);
    const double u = state.lfoPhase + (channel > 0 ? s.rightLfoOffset : 0.0f);
    // The coefficient has to stay below 1 for the allpass stages to be stable. At full depth and a
    // centre of 0.25 the sweep spans 0.72 to 1.08 and is cut at 0.95.
    const float a = std::clamp ((0.65f + 0.18f * lfoSine (u)) * s.depth + s.phaserCentre, 0.05f, 0.95f);
    float d = s.feedback * state.last[h] + x;
    auto& stages = state.stages[h];
    const int count = std::clamp (static_cast<int> (s.phaserStages), 0, 8);
    for (int k = 0; k < count; ++k)
    {
        auto& z = stages[(size_t) k];
        // A first-order allpass with one memory: the output uses the old z, the new z uses that
        // output, and the result feeds the next stage.
        const float y = z - a * d;
        z = a * y + d;
        d = y;
    }
    // Limits the value fed back at the next sample to the range -1..1; the output itself is not
    // shaped.
    state.last[h] = std::tanh (d);
    node.wet += static_cast<double> (d) * d;
    return x + s.mix * ((d + x) * minusThreeDecibels - x);
}

float exciter (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x) noexcept
{
    auto& state = slot.exciter;
    const auto c = side (channel);
    auto& lp = state.highpass[c];
    // The input minus its low-pass is a high-pass. A higher tone lets the low-pass follow faster
    // and so raises the corner.
    float h = x - lp;
    lp += (0.02f + 0.43f * s.tone) * h;
    if (s.focusCoefficient > 0.0f)
    {
        auto& f = state.focus[c];
        f += (h - f) * s.focusCoefficient;
        h = f;
    }
    float d = s.drive;
    if (s.gateThreshold > 0.0f)
    {
        auto& env = state.gate[c];
        // A slow envelope of the band. Below the threshold the drive shrinks in proportion, so an
        // envelope at half the threshold gives half the drive.
        env += (std::abs (h) - env) * 0.004f;
        d = s.drive * clampUnit (env / std::max (s.gateThreshold, 1.0e-6f));
    }
    const float t = (8.0f * d + 1.0f) * h;
    const float odd = std::tanh (t);
    // Squaring makes the curve even, which yields even harmonics but also a constant offset; the
    // next line blocks that offset with a slow high-pass.
    const float e = std::tanh (t * t);
    const float even = e - state.evenInput[c] + 0.9995f * state.evenOutput[c];
    state.evenInput[c] = e;
    state.evenOutput[c] = even;
    const float wet = d * (odd + s.harmonics * (even - odd));
    node.wet += static_cast<double> (wet) * wet;
    // The harmonics are added to the dry signal rather than blended with it, so the input keeps
    // its full level at any mix.
    return x + s.mix * wet;
}

float crush (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x) noexcept
{
    auto& state = slot.crush;
    const auto c = side (channel);
    // stepSample moves the counter once per sample before the channels run, so both take their new
    // value at the same sample.
    if (state.counter == s.holdLength)
        state.held[c] = fxrack::crushQuantise (x, s.bitDepth);
    auto& t = state.tone[c];
    t += (state.held[c] - t) * s.toneCoefficient;
    node.wet += static_cast<double> (t) * t;
    return (1.0f - s.mix) * x + s.mix * t;
}

float ruin (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x) noexcept
{
    auto& state = slot.ruin;
    const auto c = side (channel);
    const float shaped = fxrack::ruinShape (s.ruinMode, x * s.drive + s.ruinBias);
    // The bias makes the shaping lopsided and adds an offset; this DC blocker removes it before
    // the tone stage.
    const float y = shaped - state.shaped[c] + 0.9995f * state.blocked[c];
    state.shaped[c] = shaped;
    state.blocked[c] = y;
    auto& lp = state.tone[c];
    lp += (y - lp) * 0.35f;
    // A tone of 0 gives the low-passed signal, 0.5 gives y unchanged, and 1 gives 2y - lp, which
    // lifts the highs.
    const float z = lp + 2.0f * s.tone * (y - lp);
    node.wet += static_cast<double> (z) * z;
    return s.mix * z + (1.0f - s.mix) * x;
}

float filter (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x,
              const BlockContext& context) noexcept
{
    auto& state = slot.filter;
    const auto c = side (channel);
    const float y = state.filter.processSample (s.filterModel, s.filterStages, (int) c, x, s.cutoffHz, s.character, 0.5f,
                                                context.sampleRate, context.oversampling);
    // The dry signal trails by the filter's oversampling latency.
    constexpr int length = fxrack::FilterEffectState::dryRingLength;
    auto& ring = state.dry[c];
    const int position = state.dryPosition;
    // Written before the read, so a delay of 0 returns the current sample. The position moves in
    // endSample, once both channels are done.
    ring[(size_t) position] = x;
    const float dry = ring[(size_t) ((position - node.dryDelay + length) % length)];
    node.wet += static_cast<double> (y) * y;
    return (1.0f - s.mix) * dry + s.mix * y;
}

float ringModulator (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x) noexcept
{
    auto& state = slot.ringMod;
    const auto c = side (channel);
    const double u = state.phase + (channel > 0 ? s.ringRightOffset : 0.0f);
    const float sine = lfoSine (u);
    // Blends the sine toward a square of the same sign: shape 0 is the pure sine and 1 is plus or
    // minus 1.
    const float carrier = sine + ((sine >= 0.0f ? 1.0f : -1.0f) - sine) * s.ringShape;
    const float y = carrier * (s.ringFeedback * state.last[c] + x);
    state.last[c] = std::tanh (y);
    node.wet += static_cast<double> (y) * y;
    return (1.0f - s.mix) * x + s.mix * y;
}

float resonator (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x) noexcept
{
    const std::array<float, 3> coefficients { s.resonatorFrequency[0], s.resonatorFrequency[1], s.resonatorFrequency[2] };
    const std::array<float, 3> gains { s.resonatorGain[0], s.resonatorGain[1], s.resonatorGain[2] };
    const float y = kernels::resonatorTrio (slot.reson.bands[side (channel)], coefficients, gains, s.resonatorDamping, x);
    node.wet += static_cast<double> (y) * y;
    return s.mix * y + (1.0f - s.mix) * x;
}

float shift (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x) noexcept
{
    auto& state = slot.shift;
    const auto c = side (channel);
    float re = state.re;
    float im = state.im;
    if (channel > 0 && s.shiftRightOffset > 0.0f)
    {
        // Turns the shared carrier by the right channel's offset on local copies. The temporary is
        // needed because the next line still uses the old re.
        const float r = re * node.offsetCos - im * node.offsetSin;
        im = im * node.offsetCos + re * node.offsetSin;
        re = r;
    }
    const float u = x + s.shiftFeedback * state.last[c];
    // The two paths, 90 degrees apart, mixed by the carrier: path B x re +
    // path A x im, the input moved up by the carrier's frequency.
    const float y = kernels::hilbertPair (state.pathA[c], state.pathB[c], state.previousInput[c], u, im, re);
    state.last[c] = std::tanh (y);
    node.wet += static_cast<double> (y) * y;
    return (1.0f - s.mix) * x + s.mix * y;
}

// A DELAY ring's tap `distance` samples back, 0 where nothing was written
// since the last reset (the ring is not cleared, which would take
// milliseconds on the audio thread).
float delayTap (const float* ring, int length, int writePosition, int filled, double distance) noexcept
{
    const double d = std::clamp (distance, 1.0, static_cast<double> (length - 2));
    // With a length of 8, a write position of 2 and a distance of 3.5, p is -1.5 and wraps to 6.5:
    // tap 6 lies 4 samples back, tap 7 lies 3 back, and half of each gives 3.5.
    double p = static_cast<double> (writePosition) - d;
    if (p < 0.0)
        p += length;
    // A tiny negative p plus the length can round to the length itself, which would index past the
    // end.
    const int i = std::min (static_cast<int> (p), length - 1);
    const auto fraction = static_cast<float> (p - i);
    const int next = i + 1 == length ? 0 : i + 1;
    int back = writePosition - i; // how far back tap i lies (1 .. length)
    if (back <= 0)
        back += length;
    const float a = back <= filled ? ring[i] : 0.0f;
    // The neighbour of the newest sample is the write position, which is not valid input for this
    // sample. Leaving it out also means channel 1 gets the same result although channel 0 has
    // already written there.
    const float b = back > 1 && back - 1 <= filled ? ring[next] : 0.0f;
    return a + (b - a) * fraction;
}

float delay (FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x,
             const BlockContext& context) noexcept
{
    auto& ring = slot.rings[FxSlotState::delayRing];
    const int length = ring.length;
    // Both rings must exist, because ping-pong and cross feedback read the other channel's.
    if (length < 4 || ring.buffer.getNumChannels() < 2)
        return x;
    auto& state = slot.delay;
    const int h = channel > 0 ? 1 : 0;
    const auto hi = static_cast<size_t> (h);
    const bool stereo = context.channels >= 2;
    const int w = ring.writePosition;

    // Ping-pong reads the other channel's ring.
    const int r = s.pingPong != 0 && stereo ? 1 - h : h;
    // The wow moves the two channels in opposite directions.
    const float wowSign = h == 0 ? 1.0f : -1.0f;
    const float distance[2] { s.readDistanceLeft, s.readDistanceRight };
    const float wet = delayTap (ring.buffer.getReadPointer (r), length, w, state.filled,
                                static_cast<double> (distance[h]) + wowSign * state.wow);

    float f = wet * (h == 0 ? s.feedbackLeft : s.feedbackRight);
    // The cross tap uses the other channel's ring, distance and wow direction, so it equals that
    // channel's own tap without ping-pong.
    if (s.crossFeedback > 0.0f && stereo)
        f += s.crossFeedback
             * delayTap (ring.buffer.getReadPointer (1 - h), length, w, state.filled,
                         static_cast<double> (distance[1 - h]) - wowSign * state.wow);

    if (const float c = s.lowCutCoefficient; c > 0.0f)
    {
        auto& s1 = state.lowCut1[hi];
        auto& s2 = state.lowCut2[hi];
        // Two low-passes in a row, the second on what the first left over; taking both away gives
        // a two-pole low cut.
        s1 += (f - s1) * c;
        s2 += (f - s1 - s2) * c;
        f = f - s1 - s2;
    }

    float e;
    if (s.delayMode != 0)
    {
        // Tape and BBD: a damping low-pass into a soft saturator, BBD's hiss.
        auto& damped = state.damping[hi];
        damped += (1.0f - s.damping) * (f - damped);
        const float drive = std::max (s.saturationDrive, 1.0e-3f);
        // Dividing by the drive keeps quiet echoes at their level and caps loud ones at 1 / drive,
        // 0.25 for a drive of 4.
        e = std::tanh (damped * drive) / drive;
        if (s.noiseLevel > 0.0f)
        {
            // A linear congruential generator on wrapping unsigned arithmetic. The shift leaves 23
            // bits, scaled to -0.5..0.5 below. The channels share one state and so draw different
            // numbers.
            state.noise = state.noise * 1664525u + 1013904223u;
            e += (static_cast<float> (state.noise >> 9) / 8388607.0f - 0.5f) * s.noiseLevel;
        }
    }
    else
    {
        // Digital: a two-pole high cut, bit reduction and a diffusing allpass.
        const float c = s.highCutCoefficient;
        auto& a1 = state.highCut1[hi];
        auto& a2 = state.highCut2[hi];
        a1 += (f - a1) * c;
        a2 += (a1 - a2) * c;
        e = a2;
        // Bit reduction toward zero: rounding to the nearest step would hold
        // an echo of a step or two for ever once the feedback passes 0.5.
        if (const float q = s.quantisationStep; q > 0.0f)
            e = std::trunc (e / q) * q;
        // A first-order allpass smears the echoes in time without raising the level of any
        // frequency in the loop.
        if (const float g = s.diffusion; g > 0.0f)
        {
            auto& z = state.diffusion[hi];
            const float y = z - g * e;
            z = g * y + e;
            e = y;
        }
    }

    // The input joins after the feedback filters, so the first echo is heard unfiltered and each
    // later one has passed them once more.
    ring.buffer.getWritePointer (h)[w] = e + x;
    // Counts the value going back into the ring as well as the audible tap.
    node.wet += static_cast<double> (e) * e + static_cast<double> (wet) * wet;
    return x + s.mix * wet;
}

void clearFilterEffect (fxrack::FilterEffectState& state) noexcept
{
    state.filter.reset();
    // No real model has this index, so the next beginBlock sets paths and coefficients at once
    // instead of ramping from old ones.
    state.model = -1;
    for (auto& ring : state.dry)
        ring.fill (0.0f);
    state.dryPosition = 0;
}

// x x 0 is 0 for every finite x and NaN otherwise.
template <typename... Arrays>
bool finite (const Arrays&... arrays) noexcept
{
    float sum = 0.0f;
    ((sum += [&arrays]
      {
          float part = 0.0f;
          for (const float v : arrays)
              part += v * 0.0f;
          return part;
      }()),
     ...);
    return sum == 0.0f;
}

bool stageFinite (const SvfStage& stage) noexcept
{
    return finite (stage.s1, stage.s2);
}
} // namespace

//==============================================================================
float lfoSine (double phaseInCycles) noexcept
{
    // Brings the phase to -0.5..0.5, then mirrors it into a quarter cycle either side of 0, where
    // the polynomial is accurate. A phase of 0.4 becomes 0.1, which has the same sine of 0.588.
    double o = phaseInCycles - std::floor (phaseInCycles + 0.5);
    if (o > 0.25)
        o = 0.5 - o;
    else if (o < -0.25)
        o = -0.5 - o;
    const double y = twoPi * o;
    const double y2 = y * y;
    return static_cast<float> (
        y * (0.9999966025352478 - y2 * (0.16664829850196838 - y2 * (0.00830634031444788 - y2 * 0.0001836400042520836))));
}

void advancePhase (float& phase, float increment) noexcept
{
    phase += increment;
    // One subtraction covers the usual small step. The floor below handles larger or negative
    // increments, such as 2.3, which goes to 1.3 and then 0.3.
    if (phase >= 1.0f)
        phase -= 1.0f;
    if (phase >= 1.0f || phase < 0.0f)
        phase -= std::floor (phase);
}

float readRing (const float* ring, int length, int writePosition, double distance) noexcept
{
    // Unlike delayTap, this does not ask how much has been written, so a ring read here has to be
    // cleared on reset.
    const double d = std::clamp (distance, 1.0, static_cast<double> (length - 2));
    double p = static_cast<double> (writePosition) - d;
    if (p < 0.0)
        p += length;
    const int i = std::min (static_cast<int> (p), length - 1);
    const int next = i + 1 == length ? 0 : i + 1;
    return ring[i] + (ring[next] - ring[i]) * static_cast<float> (p - i);
}

//==============================================================================
void planSlot (const PlanInput& input, FxBusSlotSettings& s) noexcept
{
    const int type = input.type;
    if (! isSampleEffect (type) && type != effect::reverb && type != effect::convolution)
        return;

    // A slot switched off gets a target mix of 0, so runNodePass fades it out over a block while
    // its state keeps running.
    s.mix = input.on ? clampUnit (input.values[(size_t) mixParameterIndex (type)]) : 0.0f;

    if (type == effect::delay)
        planDelay (input, s);
    else if (type == effect::reverb || type == effect::convolution)
        planReverbs (type, input, s);
    else
    {
        planModulation (type, input, s);
        planShaping (type, input, s);
    }

    // runNodePass overwrites mix at every sample, so the goal of the ramp is kept apart.
    s.targetMix = s.mix;
}

void beginBlock (int type, FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, const BlockContext& context,
                 int numSamples) noexcept
{
    if (type == effect::shift)
    {
        // The sines and cosines are computed once per block, and the samples then need only
        // multiplications.
        const double step = twoPi * s.shiftFrequency;
        const double offset = twoPi * s.shiftRightOffset;
        node.stepCos = static_cast<float> (std::cos (step));
        node.stepSin = static_cast<float> (std::sin (step));
        node.offsetCos = static_cast<float> (std::cos (offset));
        node.offsetSin = static_cast<float> (std::sin (offset));
        return;
    }
    if (type != effect::filter)
        return;

    auto& state = slot.filter;
    auto& f = state.filter;
    const int model = std::clamp (static_cast<int> (s.filterModel), 0, filterModelCount - 1);
    const auto& m = filterModels[static_cast<size_t> (model)];

    // A new model (or the first block after a reset) takes its paths and its
    // coefficients at once.
    const bool immediate = model != state.model;
    if (immediate)
    {
        state.model = model;
        for (auto& stage : f.stages)
            stage.mode = m.path;
        for (auto& pair : f.resonators)
            pair.mode = m.resonatorMode;
    }

    const double sr = std::max (context.sampleRate, 1.0);
    // Keeps the cutoff clear of half the sample rate, where the tangent grows without bound: 18000
    // Hz at 48000 Hz, 14400 Hz at 32000 Hz.
    const double upper = std::min (0.45 * context.sampleRate, 18000.0);
    const auto tangent = [sr, upper] (double hz)
    { return static_cast<float> (std::tan (juce::MathConstants<double>::pi * std::max (20.0, std::min (hz, upper)) / sr)); };
    const float k = 1.0f / std::max (s.stageQ, 0.05f);
    const int steps = std::max (1, numSamples);
    // Later blocks glide to the new coefficients over the block, with stepSample moving the ramps
    // once per sample; a jump would click.
    const auto set = [immediate, steps] (SvfCoefficients& c, float g, float kk)
    {
        if (immediate)
            c.setImmediate (g, kk);
        else
            c.rampTo (g, kk, steps);
    };

    set (f.main, tangent (s.cutoffHz), k);
    if (filters::hasPeakPair (m))
    {
        const double centre = static_cast<double> (m.resonatorRatio) * s.cutoffHz;
        // An octave is 1200 cents, so dividing by 2400 moves each peak by half the detune: 12
        // cents put one 6 below and the other 6 above the centre.
        const double detune = std::exp2 (static_cast<double> (m.detuneCents) / 2400.0);
        set (f.resonatorCoefficients[0], tangent (centre / detune), k);
        set (f.resonatorCoefficients[1], tangent (centre * detune), k);
    }

    node.dryDelay = std::clamp (filters::oversamplingLatency (model, s.filterStages, context.oversampling), 0,
                                fxrack::FilterEffectState::dryRingLength - 1);
}

void stepSample (int type, FxSlotState& slot, const FxBusSlotSettings& s, const NodeBlock& node,
                 const BlockContext& context) noexcept
{
    const auto rate = static_cast<float> (std::max (context.sampleRate, 1.0));
    switch (type)
    {
        case effect::chorus: advancePhase (slot.chorus.lfoPhase, s.lfoRate / rate); break;
        case effect::flanger: advancePhase (slot.flanger.lfoPhase, s.lfoRate / rate); break;
        case effect::phaser: advancePhase (slot.phaser.lfoPhase, s.lfoRate / rate); break;
        case effect::ring: advancePhase (slot.ringMod.phase, s.ringFrequency); break;
        case effect::crush:
            // With a hold of 3 the counter runs 3, 2, 1, 3. crush takes a new sample whenever it
            // is back at the hold length.
            if (--slot.crush.counter < 1)
                slot.crush.counter = s.holdLength;
            break;
        case effect::filter: slot.filter.filter.advanceRamps(); break;
        case effect::shift:
            // re' = re cos - im sin, im' = im cos + re sin, kept on the unit circle.
            if (s.shiftFrequency != 0.0f)
                kernels::rotatePhasor (slot.shift.re, slot.shift.im, node.stepCos, -node.stepSin);
            break;
        case effect::delay:
        {
            auto& state = slot.delay;
            float wow = 0.0f;
            for (size_t j = 0; j < 2; ++j)
            {
                // Both phases advance even at zero depth, so raising the depth later continues
                // from a running phase.
                advancePhase (state.wowPhase[j], s.wowRate[j] / rate);
                if (s.wowDepth[j] != 0.0f)
                    wow += s.wowDepth[j] * lfoSine (state.wowPhase[j]);
            }
            state.wow = wow;
            break;
        }
        default: break;
    }
}

float processSample (int type, FxSlotState& slot, const FxBusSlotSettings& s, NodeBlock& node, int channel, float x,
                     const BlockContext& context) noexcept
{
    switch (type)
    {
        case effect::chorus: return chorus (slot, s, node, channel, x);
        case effect::flanger: return flanger (slot, s, node, channel, x);
        case effect::phaser: return phaser (slot, s, node, channel, x);
        case effect::exciter: return exciter (slot, s, node, channel, x);
        case effect::crush: return crush (slot, s, node, channel, x);
        case effect::delay: return delay (slot, s, node, channel, x, context);
        case effect::ruin: return ruin (slot, s, node, channel, x);
        case effect::filter: return filter (slot, s, node, channel, x, context);
        case effect::ring: return ringModulator (slot, s, node, channel, x);
        case effect::reson: return resonator (slot, s, node, channel, x);
        case effect::shift: return shift (slot, s, node, channel, x);
        default: return x;
    }
}

void endSample (int type, FxSlotState& slot) noexcept
{
    const auto advance = [&slot] (int r)
    {
        auto& ring = slot.rings[(size_t) r];
        // Moves on after all channels have run, since they write at the same position of their own
        // rings.
        if (++ring.writePosition >= ring.length)
            ring.writePosition = 0;
    };
    switch (type)
    {
        case effect::chorus: advance (FxSlotState::chorusRing); break;
        case effect::flanger: advance (FxSlotState::flangerRing); break;
        case effect::delay:
            advance (FxSlotState::delayRing);
            // Stops at the ring's length, from where every tap holds written audio.
            slot.delay.filled = std::min (slot.delay.filled + 1, slot.rings[FxSlotState::delayRing].length);
            break;
        case effect::filter:
            slot.filter.dryPosition = (slot.filter.dryPosition + 1) % fxrack::FilterEffectState::dryRingLength;
            break;
        default: break;
    }
}

void resetSampleEffect (FxSlotState& slot, int type) noexcept
{
    switch (type)
    {
        case effect::chorus:
            // readRing does not check what was written, so the old audio has to be wiped here.
            slot.rings[FxSlotState::chorusRing].clear();
            slot.chorus = {};
            break;
        case effect::flanger:
            slot.rings[FxSlotState::flangerRing].clear();
            slot.flanger = {};
            break;
        case effect::phaser: slot.phaser = {}; break;
        case effect::exciter: slot.exciter = {}; break;
        case effect::crush: slot.crush = {}; break;
        case effect::delay:
            // Nothing written since the reset is read (see delayTap).
            slot.rings[FxSlotState::delayRing].writePosition = 0;
            slot.delay = {};
            break;
        case effect::ruin: slot.ruin = {}; break;
        case effect::filter: clearFilterEffect (slot.filter); break;
        case effect::ring: slot.ringMod = {}; break;
        case effect::reson: slot.reson = {}; break;
        case effect::shift: slot.shift = {}; break;
        default: break;
    }
}

bool isSampleEffectStateFinite (const FxSlotState& slot, int type) noexcept
{
    switch (type)
    {
        // The single phase is wrapped in an array because the check takes ranges.
        case effect::chorus: return finite (slot.chorus.tone, std::array<float, 1> { slot.chorus.lfoPhase });
        case effect::flanger: return std::isfinite (slot.flanger.lfoPhase);
        case effect::phaser:
            return finite (slot.phaser.stages[0], slot.phaser.stages[1], slot.phaser.last,
                           std::array<float, 1> { slot.phaser.lfoPhase });
        case effect::exciter:
        {
            const auto& e = slot.exciter;
            return finite (e.highpass, e.focus, e.gate, e.evenInput, e.evenOutput);
        }
        case effect::crush: return finite (slot.crush.held, slot.crush.tone);
        case effect::delay:
        {
            const auto& d = slot.delay;
            return finite (d.wowPhase, d.lowCut1, d.lowCut2, d.highCut1, d.highCut2, d.damping, d.diffusion,
                           std::array<float, 1> { d.wow });
        }
        case effect::ruin: return finite (slot.ruin.shaped, slot.ruin.blocked, slot.ruin.tone);
        case effect::filter:
        {
            const auto& f = slot.filter.filter;
            for (const auto& stage : f.stages)
                if (! stageFinite (stage))
                    return false;
            return stageFinite (f.resonators[0]) && stageFinite (f.resonators[1]);
        }
        case effect::ring: return finite (slot.ringMod.last, std::array<float, 1> { slot.ringMod.phase });
        case effect::reson:
            for (const auto& channel : slot.reson.bands)
                for (const auto& band : channel)
                    if (! finite (band))
                        return false;
            return true;
        case effect::shift:
        {
            const auto& s = slot.shift;
            return finite (s.previousInput, s.pathA[0], s.pathA[1], s.pathB[0], s.pathB[1], s.last,
                           std::array<float, 2> { s.re, s.im });
        }
        default: return true;
    }
}

//==============================================================================
SampleNodeList collectSampleNodes (const FxRackLayout& layout, bool chainAB) noexcept
{
    SampleNodeList list;
    for (int s = 0; s < 6; ++s)
    {
        const int type = layout.effect[(size_t) s];
        if (isSampleEffect (type))
            list.nodes[(size_t) list.count++] = SampleNode { type, s, laneCode (layout.lane[(size_t) s]) };
    }
    if (! chainAB)
        return list;

    // Stable: series, then lane A, then lane B.
    SampleNodeList ordered;
    // Slots 0 to 3 on lanes B, A, series and A come out as 2, 1, 3, 0 with firstLaneB at 3. Lane A
    // has to be complete before the first B node, because runNodePass feeds its result in there.
    for (const std::int64_t lane : { (std::int64_t) laneSeries, (std::int64_t) laneA, (std::int64_t) laneB })
    {
        if (lane == laneB)
            ordered.firstLaneB = ordered.count;
        for (int i = 0; i < list.count; ++i)
            if (list.nodes[(size_t) i].lane == lane)
                ordered.nodes[(size_t) ordered.count++] = list.nodes[(size_t) i];
    }
    return ordered;
}

void runNodePass (NodePass& pass) noexcept
{
    const auto& list = *pass.nodes;
    auto& plan = *pass.plan;
    const auto& context = pass.context;
    const int n = pass.numSamples;
    const int channels = std::min (context.channels, 2);
    if (n <= 0 || channels <= 0)
        return;

    const float* dry[2] {};
    const float* sendA[2] {};
    const float* sendB[2] {};
    float* outA[2] {};
    float* outB[2] {};
    float* outS[2] {};
    for (int c = 0; c < channels; ++c)
    {
        dry[c] = pass.main->getReadPointer (c);
        // A mono send feeds both channels. The main, lane and series buffers get no such fallback
        // and need a channel for each one processed.
        sendA[c] = pass.sendsA->getReadPointer (std::min (c, pass.sendsA->getNumChannels() - 1));
        sendB[c] = pass.sendsB->getReadPointer (std::min (c, pass.sendsB->getNumChannels() - 1));
        outA[c] = pass.laneA->getWritePointer (c);
        outB[c] = pass.laneB->getWritePointer (c);
        outS[c] = pass.series->getWritePointer (c);
    }

    const float sendLevelA = plan.sendA;
    const float sendLevelB = plan.sendB;

    // Without nodes the lanes are only their inputs.
    if (list.count == 0)
    {
        // Gives the same lanes as the loop below would with no nodes, using vector operations.
        // Chaining adds nothing here, as lane A has no effect output to pass on.
        for (int c = 0; c < channels; ++c)
        {
            juce::FloatVectorOperations::copy (outS[c], dry[c], n);
            juce::FloatVectorOperations::copy (outA[c], sendA[c], n);
            juce::FloatVectorOperations::addWithMultiply (outA[c], dry[c], sendLevelA, n);
            juce::FloatVectorOperations::copy (outB[c], sendB[c], n);
            juce::FloatVectorOperations::addWithMultiply (outB[c], dry[c], sendLevelB, n);
        }
        return;
    }

    const int count = list.count;
    auto& blocks = pass.blocks;
    FxSlotState* states[6] {};
    FxBusSlotSettings* settings[6] {};
    int types[6] {};
    int lanes[6] {};
    for (int i = 0; i < count; ++i)
    {
        const auto& node = list.nodes[(size_t) i];
        const auto slot = (size_t) std::clamp ((int) node.slot, 0, 5);
        states[i] = pass.slots + slot;
        settings[i] = &plan.slots[slot];
        types[i] = node.effect;
        lanes[i] = (int) node.lane;
        // Starts the sums of squares at their initial values, so they cover this block alone.
        blocks[(size_t) i] = NodeBlock {};
        beginBlock (types[i], *states[i], *settings[i], blocks[(size_t) i], context, n);
        // A slot that never ran starts at its target.
        blocks[(size_t) i].startMix = states[i]->busMix < 0.0f ? settings[i]->targetMix : states[i]->busMix;
    }

    // Without a node on lane B, firstLaneB equals the count and there is no place to feed lane A
    // in.
    const bool chained = plan.chainAB && list.firstLaneB < count;
    const int inject = chained ? list.firstLaneB : -1;
    const float chainLevel = plan.laneALevel;
    const float steps = static_cast<float> (std::max (1, n));

    for (int k = 0; k < n; ++k)
    {
        // Ends at exactly 1 on the last sample, so the block finishes on the target: four samples
        // ramp 0.25, 0.5, 0.75, 1.
        const float ramp = static_cast<float> (k + 1) / steps;
        for (int i = 0; i < count; ++i)
        {
            auto& s = *settings[i];
            const float start = blocks[(size_t) i].startMix;
            s.mix = start + (s.targetMix - start) * ramp;
            stepSample (types[i], *states[i], s, blocks[(size_t) i], context);
        }

        for (int c = 0; c < channels; ++c)
        {
            const float x = dry[c][k];
            const float inputA = x * sendLevelA + sendA[c][k];
            // The order of the initialisers must match the lane codes, which index this array:
            // lane A, lane B, series.
            float values[3] { inputA, x * sendLevelB + sendB[c][k], x };
            for (int i = 0; i < count; ++i)
            {
                // Passes on only what lane A's effects changed, not the send itself, which lane B
                // receives in its own right. An input of 0.5 that leaves A as 0.8 adds 0.15 at a
                // chain level of 0.5.
                if (i == inject)
                    values[laneB] += (values[laneA] - inputA) * chainLevel;
                // Nodes on one lane work on the same value in turn, so their order in the list is
                // the order of the effects.
                float& v = values[lanes[i]];
                v = processSample (types[i], *states[i], *settings[i], blocks[(size_t) i], c, v, context);
                blocks[(size_t) i].sum += static_cast<double> (v) * v;
            }
            outA[c][k] = values[laneA];
            outB[c][k] = values[laneB];
            outS[c][k] = values[laneSeries];
        }

        // Has to follow the channel loop; moving the positions between channels would put the
        // right channel one sample off.
        for (int i = 0; i < count; ++i)
            endSample (types[i], *states[i]);
    }
}
} // namespace brevalon::fxbus
