/*
 * Shapes transients and compresses a block in place, with both stages keeping per-channel envelope
 * state between blocks. Control values pass through compressorSettings into a plain record, which
 * runCompressor compares with the values last applied before it touches the JUCE compressor.
 * CompressorState must be prepared before runCompressor is called, since the channel limit and the
 * detector's storage come from there. Both stages take the block's peak from the caller and use it
 * to shorten their work on silence.
 */
#include "engine/effects/Dynamics.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
void CompressorState::prepare (double rate, int blockSize, int channelCount)
{
    const double positiveRate = (std::isfinite (rate) && rate > 0.0) ? rate : 44100.0;
    compressor.prepare (juce::dsp::ProcessSpec { positiveRate, (juce::uint32) std::max (1, blockSize),
                                                 (juce::uint32) std::max (1, channelCount) });
    compressor.reset();
    sampleRate = rate;
    channels = std::max (1, channelCount);
    // NaN compares unequal to every number, so the next runCompressor sends all three settings
    // again.
    applied.fill (std::numeric_limits<float>::quiet_NaN());
    silentSamples = 0;
}

namespace masterchain
{
CompressorSettings compressorSettings (float threshold, float ratio, float release, float sidechainMix,
                                       float inputLevel) noexcept
{
    CompressorSettings s;
    // With mix and level both at 1 the duck is 0.9, which leaves a tenth of the signal.
    s.duck = std::min (0.95f, params::unit (sidechainMix) * params::unit (inputLevel) * 0.9f);
    s.thresholdDb = 48.0f * params::unit (threshold) - 48.0f;
    s.ratio = 1.0f + 19.0f * params::unit (ratio);
    s.releaseMs = 20.0f + 780.0f * params::unit (release);
    return s;
}

float compressorMakeUpDb (float thresholdDb, float ratio) noexcept
{
    // A threshold of -24 dB at ratio 4 gives 0.75 x 24 x 0.5 = 9 dB; ratio 1 gives none. The ratio
    // must not be zero.
    return std::min ((1.0f - 1.0f / ratio) * (-thresholdDb) * 0.5f, 24.0f);
}

void runTransientShaper (TransientState& state, float attack, float sustain, juce::AudioBuffer<float>& buffer,
                         int numSamples, float blockPeak, double sampleRate) noexcept
{
    if (attack == 0.0f && sustain == 0.0f)
    {
        state.bypassed = true;
        return;
    }
    // The followers stood still while bypassed, so they restart from zero rather than shape new
    // audio with an old envelope.
    if (state.bypassed)
    {
        state.fast.fill (0.0f);
        state.slow.fill (0.0f);
        state.bypassed = false;
    }

    const double rate = std::max (sampleRate, 1.0);
    const float fastCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (0.003 * rate)));
    const float slowCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (0.08 * rate)));
    const int samples = std::clamp (numSamples, 0, buffer.getNumSamples());
    const int channels = std::min (2, buffer.getNumChannels());

    // A silent block only lets the followers decay.
    if (blockPeak < silenceThreshold)
    {
        // Raising the per-sample decay to the block length equals running the follower that many
        // times on zero input.
        const float fastDecay = std::pow (1.0f - fastCoefficient, static_cast<float> (samples));
        const float slowDecay = std::pow (1.0f - slowCoefficient, static_cast<float> (samples));
        for (int c = 0; c < 2; ++c)
        {
            state.fast[(size_t) c] *= fastDecay;
            state.slow[(size_t) c] *= slowDecay;
        }
        return;
    }

    const float attackScale = attack * 3.0f;
    const float sustainScale = sustain * 0.8f;
    for (int c = 0; c < channels; ++c)
    {
        float fast = state.fast[(size_t) c];
        float slow = state.slow[(size_t) c];
        float* data = buffer.getWritePointer (c);
        for (int i = 0; i < samples; ++i)
        {
            const float magnitude = std::abs (data[i]);
            fast += (magnitude - fast) * fastCoefficient;
            slow += (magnitude - slow) * slowCoefficient;
            // Only a rise of fast above slow counts as attack. With fast 0.5, slow 0.1 and sustain
            // 0, attack 1 gives 0.4 x 3 + 1 = 2.2, while attack -1 gives -0.2, which the clamp
            // lifts to 0.1 so the polarity never flips.
            const float gain = std::clamp (std::max (fast - slow, 0.0f) * attackScale + 1.0f + slow * sustainScale, 0.1f, 2.5f);
            data[i] *= gain;
        }
        state.fast[(size_t) c] = fast;
        state.slow[(size_t) c] = slow;
    }
}

void runCompressor (CompressorState& state, const CompressorSettings& settings, juce::AudioBuffer<float>& buffer,
                    int numSamples, float blockPeak) noexcept
{
    const int samples = std::clamp (numSamples, 0, buffer.getNumSamples());

    // After eight release times plus 10 ms of silence the stage rests.
    state.silentSamples = countSilence (state.silentSamples, blockPeak < silenceThreshold, samples);
    // A 410 ms release gives 3290 ms, or 157920 samples at 48 kHz.
    const auto resting = static_cast<int> ((8.0f * settings.releaseMs + 10.0f) * 0.001 * state.sampleRate);
    if (state.silentSamples > samples + resting)
        return;

    // Ducking comes before the detector, so the compressor reacts to the already lowered level.
    if (settings.duck > 0.0f)
        buffer.applyGain (0, samples, 1.0f - settings.duck);

    auto& applied = state.applied;
    auto& compressor = state.compressor;
    if (settings.thresholdDb != applied[0])
    {
        compressor.setThreshold (settings.thresholdDb);
        applied[0] = settings.thresholdDb;
    }
    if (settings.ratio != applied[1])
    {
        compressor.setRatio (settings.ratio);
        applied[1] = settings.ratio;
    }
    if (settings.releaseMs != applied[2])
    {
        // NaN here means no release was applied since preparation, so the fixed attack is set
        // once; the test must precede the store below.
        if (std::isnan (applied[2]))
            compressor.setAttack (10.0f);
        compressor.setRelease (settings.releaseMs);
        applied[2] = settings.releaseMs;
    }

    // The detector holds envelopes only for the prepared channels, so a wider buffer must not
    // index past them.
    const int channels = std::min (buffer.getNumChannels(), state.channels);
    for (int c = 0; c < channels; ++c)
    {
        float* data = buffer.getWritePointer (c);
        for (int i = 0; i < samples; ++i)
            data[i] = compressor.processSample (c, data[i]);
    }

    const float makeUp = compressorMakeUpDb (settings.thresholdDb, settings.ratio);
    // Converts decibels to a linear factor: 9 dB becomes about 2.82.
    if (makeUp > 0.0f)
        buffer.applyGain (0, samples, std::pow (10.0f, makeUp / 20.0f));
}
} // namespace masterchain
} // namespace brevalon
