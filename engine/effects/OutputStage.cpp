/*
 * Works on the master signal once per block: outputStageSettings turns control values into linear
 * gains and a threshold, and runOutputStage applies them in place. The trim ramp advances first,
 * then stereo blocks pass through the mid/side and pan matrix, and the last loop applies trim,
 * gate and DC blocker to each sample. OutputStageState carries the DC blocker's last input and
 * output from block to block, so blocks must arrive in order.
 */
#include "engine/effects/OutputStage.h"

#include "engine/voice/dsp/SlotHelpers.h"

#include <algorithm>
#include <cmath>

namespace brevalon::masterchain
{
OutputStageSettings outputStageSettings (float trim, float gate, float width, float balance, float pan, bool mono,
                                         bool dcBlock) noexcept
{
    OutputStageSettings s;
    s.trimGain = std::pow (10.0f, (48.0f * params::unit (trim) - 24.0f) / 20.0f);
    const float g = params::unit (gate);
    // The threshold grows exponentially from a linear 0.0002 near 0 to 0.15 at 1; a control of 0.5
    // gives about 0.0055.
    s.gateThreshold = g <= 1.0e-4f ? 0.0f : 0.0002f * std::pow (750.00006f, g);
    s.sideGain = 2.0f * params::unit (width);
    s.midGain = 2.0f * params::unit (balance);
    // std::clamp passes NaN through, so a pan that is not finite is set to the centre first.
    const auto gains = kernels::equalPowerPan (std::isfinite (pan) ? std::clamp (pan, -1.0f, 1.0f) : 0.0f);
    s.panLeft = 0.70710677f * gains.left;
    s.panRight = 0.70710677f * gains.right;
    s.mono = mono;
    s.dcBlock = dcBlock;
    return s;
}

void runOutputStage (OutputStageState& state, juce::SmoothedValue<float>& trim, const OutputStageSettings& settings,
                     juce::AudioBuffer<float>& buffer, int numSamples, float blockPeak, double sampleRate) noexcept
{
    const int samples = std::clamp (numSamples, 0, buffer.getNumSamples());

    // The trim jumps to its first target and ramps to every later one.
    if (! state.trimStarted)
    {
        trim.setCurrentAndTargetValue (settings.trimGain);
        state.trimStarted = true;
    }
    else
    {
        trim.setTargetValue (settings.trimGain);
    }
    // The ramp advances before the silence test, so the trim keeps moving while nothing is heard.
    const float from = trim.getCurrentValue();
    const float to = trim.skip (samples);

    // Silence with a settled DC blocker leaves the block as it is.
    if (blockPeak < silenceThreshold && std::abs (state.previousOutput[0]) < silenceThreshold
        && std::abs (state.previousOutput[1]) < silenceThreshold)
    {
        // After a steady offset the stored input can be large although the output has settled;
        // kept, it would be subtracted from the next audible sample as a step.
        state.previousInput.fill (0.0f);
        return;
    }

    // The mid/side matrix, with pan, on stereo buffers.
    if (buffer.getNumChannels() >= 2)
    {
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        const float mb = settings.midGain * 0.5f;
        const float sw = settings.sideGain * 0.5f;
        for (int i = 0; i < samples; ++i)
        {
            // With both gains at 1, left 0.8 and right 0.2 give m = 0.5 and s = 0.3, so m + s and
            // m - s restore the inputs; mono sends 0.5 to both sides.
            const float m = (left[i] + right[i]) * mb;
            const float s = (left[i] - right[i]) * sw;
            left[i] = (settings.mono ? m : m + s) * settings.panLeft;
            right[i] = (settings.mono ? m : m - s) * settings.panRight;
        }
    }

    const float gate = settings.gateThreshold;
    if (from == 1.0f && to == 1.0f && gate == 0.0f && ! settings.dcBlock)
        return;

    const float step = (to - from) / static_cast<float> (std::max (1, samples));
    const float pole = static_cast<float> (std::exp (-10.0 * juce::MathConstants<double>::pi / std::max (1.0, sampleRate)));
    const int channels = std::min (2, buffer.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        float* data = buffer.getWritePointer (c);
        float previousIn = state.previousInput[(size_t) c];
        float previousOut = state.previousOutput[(size_t) c];
        for (int j = 0; j < samples; ++j)
        {
            // The gate compares the level after trim and pan, and comes before the DC blocker,
            // whose decaying output would otherwise be gated.
            float y = (from + static_cast<float> (j) * step) * data[j];
            if (std::abs (y) < gate)
                y = 0.0f;
            if (settings.dcBlock)
            {
                // A constant input cancels against the previous one and the rest decays by the
                // pole, about 0.99935 at 48 kHz.
                const float out = y - previousIn + pole * previousOut;
                previousIn = y;
                previousOut = out;
                y = out;
            }
            data[j] = y;
        }
        state.previousInput[(size_t) c] = previousIn;
        state.previousOutput[(size_t) c] = previousOut;
    }
}
} // namespace brevalon::masterchain
