/*
 * Runs the block through a low shelf, a mid peak and a high shelf in series, each band's gain
 * being the sum of an EQ and a multiband control. prepareMasterEq must come first, as it allocates
 * the coefficient objects that runMasterEq later overwrites in place. Coefficients are recomputed
 * only when a setting changes, and filtering is skipped while the bands are flat or the input has
 * long been silent.
 */
#include "engine/effects/MasterEq.h"

#include "engine/voice/dsp/SlotHelpers.h"

#include <algorithm>
#include <cmath>

namespace brevalon::masterchain
{
namespace
{
using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;

constexpr float flatDb = 0.01f;

float gainFactor (float db) noexcept
{
    // -20 dB gives 0.1. The floor keeps the factor above zero for extreme settings.
    return std::max (std::pow (10.0f, db / 20.0f), 1.0e-15f);
}

// New coefficients for both filters of a band, written into the coefficient
// objects they already own (no allocation).
void assign (std::array<juce::dsp::IIR::Filter<float>, 2>& pair, const std::array<float, 6>& values) noexcept
{
    for (auto& filter : pair)
        if (filter.coefficients != nullptr)
            *filter.coefficients = values;
}
} // namespace

float masterBandGain (bool eqOn, float eqValue, float multibandValue) noexcept
{
    // Both controls are neutral at 0.5. With the EQ on, 0.75 and 0.25 give 6 - 3 = +3 dB.
    return (eqOn ? 24.0f * params::unit (eqValue) - 12.0f : 0.0f) + 12.0f * params::unit (multibandValue) - 6.0f;
}

float masterMidFrequency (float value) noexcept
{
    // Exponential from 200 Hz to 8000 Hz; 0.5 gives about 1265 Hz.
    return 200.0f * std::pow (40.0f, params::unit (value));
}

void prepareMasterEq (MasterEqFilters& filters, MasterEqState& state)
{
    for (auto& pair : filters)
    {
        for (auto& filter : pair)
        {
            // Pass-through coefficients of second order, the size the later designs need.
            filter.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
            filter.reset();
        }
    }
    state.prepare();
}

void runMasterEq (MasterEqFilters& filters, MasterEqState& state, const MasterEqSettings& settings,
                  juce::AudioBuffer<float>& buffer, int numSamples, float blockPeak, double sampleRate) noexcept
{
    const bool flat = std::abs (settings.lowDb) < flatDb && std::abs (settings.midDb) < flatDb && std::abs (settings.highDb) < flatDb;
    state.silentSamples = countSilence (state.silentSamples, blockPeak < silenceThreshold, numSamples);
    // At 48000 Hz with 512 samples the count must pass 12512, which lets the filters ring out
    // first.
    const bool resting = state.silentSamples > numSamples + static_cast<int> (0.25 * sampleRate);

    // The shelves' frequencies must lie below the Nyquist frequency.
    if (flat || resting || ! (sampleRate > 2.0 * highShelfHz))
    {
        // Skipped filters hold memory of old audio, which would sound as a click on return.
        state.needsReset = true;
        return;
    }

    if (state.needsReset)
    {
        for (auto& pair : filters)
            for (auto& filter : pair)
                filter.reset();
        state.needsReset = false;
    }

    auto& cached = state.cached;
    // Keeps the peak below Nyquist at low sample rates.
    const float midHz = std::min (settings.midHz, static_cast<float> (0.49 * sampleRate));
    if (settings.lowDb != cached[0])
    {
        assign (filters[0], Coefficients::makeLowShelf (sampleRate, lowShelfHz, 0.707f, gainFactor (settings.lowDb)));
        cached[0] = settings.lowDb;
    }
    // This band depends on gain and frequency, so either change calls for a new design.
    if (settings.midDb != cached[1] || midHz != cached[3])
    {
        assign (filters[1], Coefficients::makePeakFilter (sampleRate, midHz, 0.9f, gainFactor (settings.midDb)));
        cached[1] = settings.midDb;
        cached[3] = midHz;
    }
    if (settings.highDb != cached[2])
    {
        assign (filters[2], Coefficients::makeHighShelf (sampleRate, highShelfHz, 0.707f, gainFactor (settings.highDb)));
        cached[2] = settings.highDb;
    }

    for (auto& pair : filters)
        runFilterPair (buffer, numSamples, pair[0], pair[1]);
}
} // namespace brevalon::masterchain
