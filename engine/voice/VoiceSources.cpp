// The sub oscillator and the three noise sources of a voice.

#include "engine/voice/BrevalonVoice.h"

#include "engine/voice/Morph.h"
#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
using voicemath::clampUnit;

namespace
{
    float noiseTypeGain (int type) noexcept
    {
        switch (type)
        {
            case 1: case 22: return 1.2f;
            case 2: case 13: case 27: return 1.45f;
            case 4: case 34: return 1.7f;
            case 6: return 1.6f;
            case 7: return 1.4f;
            case 8: case 10: case 33: return 1.9f;
            case 9: return 1.3f;
            case 11: case 14: return 1.25f;
            case 12: return 10.0f;
            case 17: return 1.8f;
            case 18: return 3.2f;
            case 29: case 30: return 15.5f;
            case 31: return 16.0f;
            case 32: return 8.0f;
            default: return 1.0f;
        }
    }

    float noiseTypeBase (int type) noexcept
    {
        return (type >= 0 && type <= 5) || (type >= 16 && type <= 28) ? 0.5f : 1.0f;
    }

    // Applied after the gain and base. Types 29 and 30 carry a gain of 15.5, so a limit of 1 would
    // already clip them at a generator value of about 0.065.
    float noiseTypeLimit (int type) noexcept
    {
        if (type == 29 || type == 30)
            return 16.0f;
        if (type == 31 || type == 32)
            return 3.2f;
        return 1.0f;
    }
} // namespace

float BrevalonVoice::subPitchBend() noexcept
{
    const float bend = modulatedParameter (voicedest::bendRange, ctx->pitchVelocity.pitchBendRange, 0.0f, currentSample);
    // The range runs from 2 semitones at 0 to 24 at 1, and the division by 12 turns it into
    // octaves: a bend of 0.5 with the wheel at 1 gives 13 / 12, about 1.08.
    return (22.0f * bend + 2.0f) * pitchWheel / 12.0f;
}

// Phases are only read here; advanceSubPhases moves them and needs the same increment, or the edge
// smoothing would not match the real step.
void BrevalonVoice::renderSub (float increment, SampleAccumulators& acc) noexcept
{
    float left = 0.0f;
    float right = 0.0f;
    for (int c = 0; c < sub.copyCount; ++c)
    {
        const auto& copy = sub.copies[(size_t) c];
        const float x = copy.phase;
        // Phase step of this copy in cycles per sample, held to half a cycle for the edge
        // corrections.
        const float u = std::clamp (increment * copy.ratio, 0.0f, 0.5f);
        float value = 0.0f;
        switch (sub.wave)
        {
            // The upward edge lies at phase 0 and the downward one at 0.5, hence the opposite
            // signs of the two corrections.
            case 0: // Square
                value = (x < 0.5f ? 1.0f : -1.0f) + polyBlep (x, u) - polyBlep (voicemath::fraction (x + 0.5f), u);
                break;
            // High for a quarter of the cycle, so the raw mean is -0.5. Adding 0.5 removes that
            // offset and dividing by 1.5 brings the top back to 1.
            case 1: // Pulse
                value = ((x < 0.25f ? 1.0f : -1.0f) + polyBlep (x, u) - polyBlep (voicemath::fraction (x + 0.75f), u) + 0.5f) / 1.5f;
                break;
            case 2: // Sine
                value = std::sin (voicemath::twoPi * x);
                break;
            case 3: // Fat Sine
            {
                // The shaper runs twice, flattening the peaks while keeping them at 1: 0.5 becomes
                // 0.6875, then about 0.869.
                float s = std::sin (voicemath::twoPi * x);
                s = 1.5f * s - 0.5f * s * s * s;
                value = 1.5f * s - 0.5f * s * s * s;
                break;
            }
            // A triangle has corners but no jumps, so the slope correction polyBlamp stands in for
            // polyBlep.
            case 4: // Triangle
                value = (x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x) + 4.0f * u * polyBlamp (x, u)
                        - 4.0f * u * polyBlamp (voicemath::fraction (x + 0.5f), u);
                break;
            default: // Saw
                value = 2.0f * x - 1.0f - polyBlep (x, u);
                break;
        }
        left += value * copy.leftGain;
        right += value * copy.rightGain;
    }

    const float subVel = read (subVelParameter);
    // subVel fades from no velocity effect at 0 to full effect at 1: 0.25 with a velocity of 0.4
    // gives 0.75 + 0.1 = 0.85.
    const float g = sub.level * subEnvelopeOutput * zoneGates[6] * (1.0f - subVel + subVel * clampUnit (velocity));
    // The peak follows the gain, not the waveform, so zero crossings do not make the source look
    // silent.
    blockSourcePeak = std::max (blockSourcePeak, std::abs (g));
    const float scale = sub.normalisingGain * g;
    routeSource (6, left * scale, right * scale, acc);
}

void BrevalonVoice::advanceSubPhases (float increment) noexcept
{
    for (int c = 0; c < sub.copyCount; ++c)
    {
        auto& copy = sub.copies[(size_t) c];
        // Only the top of the range is wrapped, so the increment must not be negative; fraction
        // also copes with steps above one cycle.
        copy.phase += increment * copy.ratio;
        if (copy.phase >= 1.0f)
            copy.phase = voicemath::fraction (copy.phase);
    }
}

float BrevalonVoice::noiseSample (int n, int channel) noexcept
{
    auto& source = noises[(size_t) n];
    // Each call draws a new value, so the two channels of a wide source get different noise.
    const float white = voicemath::bipolar (noiseRandom.nextFloat());

    const float m = read (noiseBlock[(size_t) n].freq);
    if (m != source.lastFrequencyValue)
    {
        source.lastFrequencyValue = m;
        // 0.5 gives a ratio of 1, and the ends lie 64 semitones away, at about 0.025 and 40.3. The
        // clamp acts only when modulation pushes the value outside 0 to 1.
        source.ratio = std::clamp (std::exp2 ((2.0f * m - 1.0f) * 64.0f / 12.0f), 0.002f, 512.0f);
    }
    // Copied on every call because the cached ratio belongs to the source, and channel 1 may have
    // been idle when it changed.
    auto& state = source.channels[(size_t) channel];
    state.ratio = source.ratio;

    const int type = source.type;
    const float y = noise::generate (type, white, state, static_cast<float> (std::max (sampleRate, 1.0))) * noiseTypeGain (type)
                    * noiseTypeBase (type);
    const float limit = noiseTypeLimit (type);
    return voicemath::clampTo (y, -limit, limit);
}

// The burst check comes before the timer is lowered, so a timer that runs out here takes effect on
// the next sample.
void BrevalonVoice::advanceNoiseTimer (int n) noexcept
{
    auto& source = noises[(size_t) n];
    const auto& block = noiseBlock[(size_t) n];
    const auto sr = static_cast<float> (std::max (sampleRate, 1.0));

    // 1-2. Bursts of the block's type.
    source.stepBurst (source.burstTimer, sr);

    // 3. Timer advance; a one-shot source bursts once per note.
    if (! block.oneShot)
    {
        const float a = read (block.rate);
        if (a != source.lastRateValue)
        {
            source.lastRateValue = a;
            // Exponential from 0.25 Hz at 0 through about 11.2 Hz at 0.5 to 500 Hz at 1,
            // recomputed only when the value moves.
            source.rate = 0.25 * std::pow (2000.0, static_cast<double> (a));
        }
        double rate = source.rate;
        if (block.synced)
        {
            double bpm = 120.0;
            if (ctx->tempo != nullptr && std::isfinite (*ctx->tempo) && *ctx->tempo > 0.0)
                bpm = *ctx->tempo;
            // The value picks one of 24 steps: 0.5 gives 12, and the cap keeps 1.0 at 23.
            rate = timing::syncedRate (std::min (static_cast<int> (24.0f * a), 23), bpm);
        }
        // The timer counts in burst periods, so it falls by 1 over one period at any sample rate.
        source.burstTimer -= rate / static_cast<double> (sr);
    }
}

// The timer and the envelope move before the on switch is tested, so a source switched on during a
// note joins at the current stage.
void BrevalonVoice::renderNoise (int n, SampleAccumulators& acc) noexcept
{
    const auto& block = noiseBlock[(size_t) n];

    // 1-3. Bursts and their timer.
    advanceNoiseTimer (n);

    // 4. Envelope, every sample.
    const int envelopeIndex = firstNoiseEnvelope + n;
    auto& envelope = envelopes[(size_t) envelopeIndex];
    const float e = noiseEnvelopeSkipped[(size_t) n] ? envelope.output : envelope.nextSample();

    // 5. Level.
    float level = 0.0f;
    if (block.on)
    {
        const float s = read (block.vel);
        // Noise gates sit at the odd source slots 1, 3 and 5.
        level = e * read (block.level) * zoneGates[(size_t) (2 * n + 1)]
                * (1.0f - s + s * clampUnit (velocity));
        blockSourcePeak = std::max (blockSourcePeak, std::abs (level));
    }

    // 6. The pair; channel 1 runs only while the source is wide.
    if (level > 1.0e-4f)
    {
        const float width = read (block.width);
        const float a = noiseSample (n, 0);
        const float left = a * level;
        float right = left;
        if (width > 1.0e-4f)
        {
            const float k = 1.0f - width;
            const float b = noiseSample (n, 1);
            // The squares of the two weights add up to 1, which keeps the right channel's power
            // steady for unrelated noise: a width of 0.5 mixes 0.866 of b with 0.5 of a.
            right = (b * std::sqrt (std::max (1.0f - k * k, 0.0f)) + a * k) * level;
        }
        routeSource (2 * n + 1, left, right, acc);
    }
}
} // namespace brevalon
