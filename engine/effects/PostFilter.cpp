/*
 * Filters the first two channels in place, one sample at a time. The controls become coefficient
 * targets at intervals, the coefficients ramp towards them, and each channel's sample then passes
 * through the chosen model and is mixed with its delayed dry signal. Both channels share the
 * coefficients but have their own dry rings. PostFilterState carries the filter memory, ramps and
 * countdown across blocks, so the renewal interval does not depend on the block size.
 */
#include "engine/effects/PostFilter.h"

#include <algorithm>
#include <cmath>

namespace brevalon::masterchain
{
namespace
{
constexpr double pi = 3.14159265358979323846;

void setCoefficients (SvfCoefficients& set, float g, float k, bool immediate) noexcept
{
    // The ramp is as long as the renewal interval, so it reaches its target as the next one is
    // set.
    if (immediate)
        set.setImmediate (g, k);
    else
        set.rampTo (g, k, PostFilterState::updateInterval);
}

// Values of denormal size in a stage's integrators become 0.
void flushStage (SvfStage& stage) noexcept
{
    float values[4] { stage.s1[0], stage.s1[1], stage.s2[0], stage.s2[1] };
    kernels::flushDenormals4 (values);
    stage.s1[0] = values[0];
    stage.s1[1] = values[1];
    stage.s2[0] = values[2];
    stage.s2[1] = values[3];
}
} // namespace

void runPostFilter (PostFilterState& state, const PostFilterSettings& settings, juce::AudioBuffer<float>& buffer,
                    int numSamples, double sampleRate) noexcept
{
    const int channels = std::min (2, buffer.getNumChannels());
    const int samples = std::clamp (numSamples, 0, buffer.getNumSamples());

    const int model = std::clamp (settings.model, 0, filterModelCount - 1);
    const auto& m = filterModels[static_cast<size_t> (model)];
    const int stages = filters::stageCount (model, settings.slopeIndex + 1);
    const int factor = settings.oversampling;
    // The limit of 63 keeps the delayed read inside the 64-sample ring.
    const int dryDelay = std::clamp (filters::oversamplingLatency (model, stages, factor), 0, PostFilterState::dryRingLength - 1);
    auto& filter = state.filter;

    // The cascade's output path every block; a new model also sets the pair's
    // path and forces a new tangent.
    for (auto& stage : filter.stages)
        stage.mode = m.path;
    // The stored model starts at -1, so the first call after a reset always takes this branch.
    if (model != state.model)
    {
        state.model = model;
        state.lastCutoff = 0.0f;
        for (auto& pairStage : filter.resonators)
            pairStage.mode = m.resonatorMode;
    }

    if (channels <= 0 || samples <= 0)
        return;

    const double rate = std::max (sampleRate, 1.0);
    // At 48 kHz the limit is 18 kHz, at 32 kHz it is 14.4 kHz, which keeps the tangent's argument
    // below its pole at pi/2. The outer maximum keeps the clamp's bounds in order at very low
    // rates.
    const float upper = std::max (20.0f, std::min (static_cast<float> (0.45 * sampleRate), 18000.0f));
    const auto tangent = [rate, upper] (float hz)
    { return static_cast<float> (std::tan (pi * static_cast<double> (std::clamp (hz, 20.0f, upper)) / rate)); };
    const bool pair = filters::hasPeakPair (m);

    // Controls without per-sample modulation are converted once.
    const bool cutoffConstant = settings.cutoff.isConstant();
    const float constantCutoffHz = filters::cutoffHz (settings.cutoff.blockValue());
    const float mix = settings.mix;

    float* data[2] {};
    for (int j = 0; j < channels; ++j)
        data[j] = buffer.getWritePointer (j);

    for (int i = 0; i < samples; ++i)
    {
        const float c = settings.cutoff.at (i);
        const float fc = cutoffConstant ? constantCutoffHz : filters::cutoffHz (c);
        const float amount = settings.amount.at (i);
        const float drive = filters::amountScale (amount);
        const float character = params::unit ((drive - 1.0f) * 0.5f + settings.character);

        // Coefficient targets, every 16 samples.
        const bool immediate = state.fresh || stages != state.stages;
        // An immediate renewal skips the decrement, but the countdown restarts at 16 either way.
        if (immediate || --state.countdown <= 0)
        {
            state.countdown = PostFilterState::updateInterval;
            const float resonance = filters::trackedResonance (model, settings.resonance.at (i), c, amount);
            const float k = 1.0f / filters::stageQ (resonance, character, model, stages);
            // The comparison is with the cutoff of the last tangent, not the last renewal, so a
            // slow drift adds up until it passes the threshold: 0.5 Hz at 1 kHz.
            const bool retune = state.lastCutoff == 0.0f || stages != state.stages
                                || std::abs (fc - state.lastCutoff) > 0.0005f * state.lastCutoff;
            // Without a retune the main filter keeps its target tangent, while a changed resonance
            // still reaches it through k.
            float g = filter.main.targetG;
            if (retune)
            {
                state.lastCutoff = fc;
                g = tangent (fc);
            }
            setCoefficients (filter.main, g, k, immediate);

            if (pair && retune)
            {
                // Dividing and multiplying by the spread puts half the detuning on each side of
                // the centre: 100 cents at a drive of 1 give a factor of about 1.029 each way.
                const float spread = std::exp2 (drive * m.detuneCents / 2400.0f);
                const float centre = m.resonatorRatio * fc;
                setCoefficients (filter.resonatorCoefficients[0], tangent (centre / spread), k, immediate);
                setCoefficients (filter.resonatorCoefficients[1], tangent (centre * spread), k, immediate);
            }

            state.stages = stages;
            state.fresh = false;
        }
        // This runs once per sample, outside the channel loop; inside it, stereo ramps would move
        // twice as fast and the channels would get different coefficients.
        filter.advanceRamps();

        for (int j = 0; j < channels; ++j)
        {
            const float x = data[j][i];
            const float y = filter.processSample (model, stages, j, x, fc, character, amount, sampleRate, factor);

            // The dry signal trails by the oversampling latency.
            auto& ring = state.dry[(size_t) j];
            auto& position = state.dryPosition[(size_t) j];
            ring[(size_t) position] = x;
            // The sample is written before this read, so a delay of 0 returns x itself. Adding the
            // ring length keeps the index positive: position 2 with a delay of 5 reads slot 61.
            const float dry = ring[(size_t) ((position - dryDelay + PostFilterState::dryRingLength) % PostFilterState::dryRingLength)];
            position = (position + 1) % PostFilterState::dryRingLength;

            // A mix of 0 still gives the delayed dry signal, so the latency does not change with
            // the mix.
            data[j][i] = dry + mix * (y - dry);
        }
    }

    // Decaying tails drift into denormal numbers, which can be slow to compute; one flush after
    // the loop keeps this work out of the per-sample path.
    for (auto& stage : filter.stages)
        flushStage (stage);
    for (auto& pairStage : filter.resonators)
        flushStage (pairStage);
}
} // namespace brevalon::masterchain
