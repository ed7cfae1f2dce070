/*
 * Dispatches a slot's block effect to its processor and guards the state around that call.
 * runBlockEffect limits the sample count, resets a state that is already not finite, processes in
 * place, then checks state and output again, so a bad value costs one block instead of spreading
 * through feedback. The check, the reset and the dispatch each switch over the same effect types,
 * and a new type needs a case in all three. The level and pre-delay helpers at the end keep no
 * state.
 */
#include "engine/effects/BlockEffects.h"

#include "engine/effects/EffectTable.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxrack
{
namespace
{
// x x 0 is 0 for every finite x and NaN otherwise, so the sum tells whether
// all values are finite without a branch per value.
template <typename Container>
bool allFinite (const Container& values) noexcept
{
    // Infinity times 0 is NaN as well, and a NaN stays in the sum and compares unequal to 0. The
    // test relies on IEEE arithmetic and would fail under compiler options that assume finite
    // math.
    float sum = 0.0f;
    for (const float v : values)
        sum += v * 0.0f;
    return sum == 0.0f;
}

// Looks at the first n samples of each channel, the range the processors were given; n must not
// exceed the buffer's length.
bool blockIsFinite (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    float sum = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* data = buffer.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            sum += data[i] * 0.0f;
    }
    return sum == 0.0f;
}

} // namespace

// Tests value by value, which is slower than the sum above, so runBlockEffect calls it only after
// a check has failed.
void zeroNonFinite (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* data = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}

//==============================================================================
void DriveState::resetAutomaticGain() noexcept
{
    // Unity gain with empty trackers; the tone filter's memory is cleared along with them.
    gain = 1.0f;
    dryTracker = wetTracker = 0.0f;
    silentSamples = 0;
    primed = false;
    tone = {};
}

bool DriveState::isFinite() const noexcept
{
    // The three single values are gathered in an array so that the same template can test them.
    return allFinite (previousInput) && allFinite (tone) && allFinite (lowCut) && allFinite (dcOut) && allFinite (dcIn)
           && allFinite (sag) && allFinite (std::array<float, 3> { gain, dryTracker, wetTracker });
}

bool RotaryState::isFinite() const noexcept
{
    return allFinite (std::array<float, 6> { drumLowpass[0], drumLowpass[1], hornRate, drumRate, hornPhase, drumPhase });
}

void SpectralState::reset() noexcept
{
    // Clearing these arrays is costly, so a state still at its initial values is left alone. Code
    // that writes to the state has to set pristine to false, or the next reset returns here and
    // keeps the old contents.
    if (pristine)
        return;
    for (auto& c : channels)
    {
        c.input.fill (0.0f);
        c.dry.fill (0.0f);
        c.output.fill (0.0f);
        c.accumulator.fill (0.0f);
        c.magnitude.fill (0.0f);
        c.blur.fill (0.0f);
        // The gate starts at 1, unlike the other arrays, which start at 0.
        c.gate.fill (1.0f);
        c.previousPhase.fill (0.0f);
        c.smoothedMagnitude.fill (0.0f);
        c.smoothedAdvance.fill (0.0f);
        c.synthesisPhase.fill (0.0f);
        c.advance.fill (0.0f);
        c.primed = false;
    }
    inputWrite = fillCount = hopCounter = 0;
    dryWrite = dryRead = 0;
    outputWrite = outputRead = outputCount = 0;
    pristine = true;
}

bool SpectralState::isFinite() const noexcept
{
    // One bad channel is enough to fail, and the reset that follows covers all channels.
    for (const auto& c : channels)
        if (! (allFinite (c.accumulator) && allFinite (c.gate) && allFinite (c.previousPhase)
               && allFinite (c.smoothedMagnitude) && allFinite (c.smoothedAdvance) && allFinite (c.synthesisPhase)))
            return false;
    return true;
}

bool PitchState::isFinite() const noexcept
{
    return allFinite (phase) && allFinite (feedback) && allFinite (tone);
}

bool EqState::isFinite() const noexcept
{
    // All filter memories run into one sum, so a single comparison at the end decides for every
    // section.
    float sum = mid.x1 * 0.0f + mid.x2 * 0.0f + mid.y1 * 0.0f + mid.y2 * 0.0f;
    for (const auto& channel : sections)
        for (const auto& m : channel)
            sum += m.x1 * 0.0f + m.x2 * 0.0f + m.y1 * 0.0f + m.y2 * 0.0f;
    return sum == 0.0f;
}

bool StereoState::isFinite() const noexcept { return std::isfinite (sideLowpass); }
bool SquashState::isFinite() const noexcept { return std::isfinite (gain); }

//==============================================================================
void resetBlockEffect (FxSlotState& slot, int type) noexcept
{
    // ROTARY, PITCH and STEREO also keep audio in a ring of the slot, which is cleared with the
    // state so that no old samples are read back.
    switch (type)
    {
        case effect::drive: slot.drive.reset(); break;
        case effect::rotary:
            slot.rings[FxSlotState::rotaryRing].clear();
            slot.rotary.reset();
            break;
        case effect::spectral: slot.spectral.reset(); break;
        case effect::pitch:
            slot.rings[FxSlotState::pitchRing].clear();
            slot.pitch.reset();
            break;
        case effect::eq: slot.eq.reset(); break;
        case effect::stereo:
            slot.rings[FxSlotState::stereoRing].clear();
            slot.stereo.reset();
            break;
        case effect::squash: slot.squash.reset(); break;
        default: break;
    }
}

bool isBlockEffectStateFinite (const FxSlotState& slot, int type) noexcept
{
    switch (type)
    {
        case effect::drive: return slot.drive.isFinite();
        case effect::rotary: return slot.rotary.isFinite();
        case effect::spectral: return slot.spectral.isFinite();
        case effect::pitch: return slot.pitch.isFinite();
        case effect::eq: return slot.eq.isFinite();
        case effect::stereo: return slot.stereo.isFinite();
        case effect::squash: return slot.squash.isFinite();
        // Types without a block state count as finite, so no reset is triggered for them.
        default: return true;
    }
}

void runBlockEffect (FxSlotState& slot, int type, const BlockEffectInput& input, juce::AudioBuffer<float>& buffer,
                     int numSamples) noexcept
{
    if (! isBlockEffect (type))
        return;
    // A request for 512 samples on a buffer of 256 processes 256.
    const int n = std::min (numSamples, buffer.getNumSamples());
    if (n <= 0 || buffer.getNumChannels() == 0)
        return;

    // A state that is not finite starts again from its initial values.
    if (! isBlockEffectStateFinite (slot, type))
        resetBlockEffect (slot, type);

    switch (type)
    {
        case effect::drive: processDrive (slot.drive, input, buffer, n); break;
        case effect::rotary: processRotary (slot.rotary, slot.rings[FxSlotState::rotaryRing], input, buffer, n); break;
        case effect::spectral: processSpectral (slot.spectral, input, buffer, n); break;
        case effect::pitch: processPitch (slot.pitch, slot.rings[FxSlotState::pitchRing], input, buffer, n); break;
        case effect::eq: processEq (slot.eq, input, buffer, n); break;
        case effect::stereo: processStereo (slot.stereo, slot.rings[FxSlotState::stereoRing], input, buffer, n); break;
        case effect::squash: processSquash (slot.squash, input, buffer, n); break;
        default: break;
    }

    // A state that turned non-finite in this block is not carried into the next.
    if (! isBlockEffectStateFinite (slot, type) || ! blockIsFinite (buffer, n))
    {
        // Either failure leads to both steps: the state starts afresh even if only the output was
        // bad, and the samples already written are cleaned so that later stages get finite values.
        resetBlockEffect (slot, type);
        zeroNonFinite (buffer, n);
    }
}

//==============================================================================
float slotLevel (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int n = std::min (numSamples, buffer.getNumSamples());
    const int channels = std::min (buffer.getNumChannels(), 2);
    // A buffer marked clear reads 0 without its samples being visited.
    if (n <= 0 || channels <= 0 || buffer.hasBeenCleared())
        return 0.0f;

    // Averages the channels' mean squares before taking the root. A constant 0.2 on both channels
    // gives 0.04, a root of 0.2 and a level of 0.5; an RMS of 0.4 already reaches the limit of 1.
    double meanSquare = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        const float* data = buffer.getReadPointer (c);
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += static_cast<double> (data[i]) * data[i];
        meanSquare += sum / n; // the channel's RMS squared
    }
    const double level = std::sqrt (meanSquare / channels) * 2.5;
    return level > 0.0 ? static_cast<float> (std::min (level, 1.0)) : 0.0f; // NaN reads 0
}

int preDelayLength (float amount, float sampleRate, int ringLength) noexcept
{
    if (ringLength < 2)
        return 0;
    // The comparison is false for NaN, so a NaN amount counts as 0.
    const float a = amount > 0.0f ? std::min (amount, 1.0f) : 0.0f;
    // An amount of 0.5 at 48000 Hz gives 6000 samples, and 1 gives 12000, which a ring of 8192
    // limits to 8191.
    const double d = std::round (static_cast<double> (a) * 0.25 * static_cast<double> (sampleRate));
    // Written as a negated comparison so that a NaN from the sample rate also ends in 0 and never
    // reaches the integer cast.
    if (! (d > 0.0))
        return 0;
    return static_cast<int> (std::min (d, static_cast<double> (ringLength - 1)));
}
} // namespace brevalon::fxrack
