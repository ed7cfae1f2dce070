/*
 * Two kinds of shaping work from a type and an amount: warpPhase remaps a phase, while outputStage
 * alters a sample value, using distort for the waveshaping types. oversamplingFor turns the same
 * type and amount into an oversampling factor. Only outputStage keeps state, in the UnisonSlot, so
 * its calls have an order: variant 0 moves the state on and other variants read it. polyBlep and
 * polyBlamp are stateless corrections around the point where a phase wraps.
 */
#include "engine/voice/Morph.h"

#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
using voicemath::fraction;
using voicemath::twoPi;

namespace
{
    // Limits v to 0..1; unlike voicemath::clampUnit a NaN passes through.
    float clampUnitPassingNaN (float v) noexcept { return std::clamp (v, 0.0f, 1.0f); }
} // namespace

namespace morph
{
    float warpPhase (int type, float amount, float x) noexcept
    {
        // Written as a negated comparison so that a NaN amount also returns x unchanged. The range
        // tests here and in distort rely on the numeric order of the type constants.
        if (! (amount > 0.0f) || type < 0 || type > formant)
            return x;
        const float a = std::min (amount, 1.0f);

        switch (type)
        {
            case sync:
                return fraction ((1.0f + 3.0f * a) * x);
            case bendUp:
                // The exponent runs from 1 to 8: at a = 1/3 it is 2, so x = 0.5 gives 0.25. The
                // max keeps a negative base, which would give NaN, out of pow.
                return std::pow (std::max (x, 0.0f), std::pow (8.0f, a));
            case bendDown:
                return std::pow (std::max (x, 0.0f), std::pow (8.0f, -a));
            case bendBoth:
            {
                // Each half is bent on its own and the second mirrors the first, so 0, 0.5 and 1
                // stay put. With e = 2, x = 0.25 gives 0.125 and x = 0.75 gives 0.875.
                const float e = std::pow (8.0f, a);
                if (x < 0.5f)
                    return 0.5f * std::pow (std::max (2.0f * x, 0.0f), e);
                return 1.0f - 0.5f * std::pow (std::max (2.0f * (1.0f - x), 0.0f), e);
            }
            case pwm:
                // The whole cycle is squeezed into the first part and then holds at 1. At a = 0.5
                // that part is 0.51 long, so x = 0.255 gives 0.5.
                return std::min (x / std::max (1.0f - 0.98f * a, 0.02f), 1.0f);
            case asymUp:
            case asymDown:
            {
                // s is the input phase that lands on 0.5, for example 0.74 for asymUp at a = 0.5.
                // Keeping it within 0.02 to 0.98 keeps both divisors below away from zero.
                const float s = std::clamp (type == asymUp ? 0.5f + 0.48f * a : 0.5f - 0.48f * a, 0.02f, 0.98f);
                if (x < s)
                    return 0.5f * x / s;
                return 0.5f + 0.5f * (x - s) / (1.0f - s);
            }
            case flip:
                // Blends x towards 1 - x; at a = 0.5 every x gives 0.5, and beyond that the phase
                // runs backwards.
                return x + (1.0f - 2.0f * x) * a;
            case mirror:
            {
                const float t = 2.0f * x <= 1.0f ? 2.0f * x : 2.0f - 2.0f * x;
                return x + (t - x) * a;
            }
            case formant:
                // As sync, but with a ratio of up to 8; outputStage fades the ends of the cycle
                // for this type.
                return fraction ((1.0f + 7.0f * a) * x);
            default:
                return x;
        }
    }

    float distort (int type, float amount, float y) noexcept
    {
        if (! (amount > 0.0f) || type < clip || type > crush)
            return y;
        const float a = std::min (amount, 1.0f);

        switch (type)
        {
            case clip:
            {
                // The upper limit e falls from 1 to 0.15 while the gain rises to 64. The return
                // line stretches -1..e back to -1..1.
                const float e = 1.0f - 0.85f * a;
                const float z = std::clamp ((63.0f * a * a + 1.0f) * y, -1.0f, e);
                return std::clamp (2.0f / (e + 1.0f) * (z - (e - 1.0f) * 0.5f), -1.0f, 1.0f);
            }
            case fold:
            {
                float z = (7.0f * a + 1.0f) * y;
                // Four reflections are enough for a y within -1..1, where the gain reaches 8 at
                // most: 8 goes to -6, 4, -2 and 0. Larger input may still be outside and is
                // clamped.
                for (int step = 0; step < 4; ++step)
                {
                    if (z > 1.0f)
                        z = 2.0f - z;
                    else if (z < -1.0f)
                        z = -2.0f - z;
                    else
                        break;
                }
                return std::clamp (z, -1.0f, 1.0f);
            }
            case saturate:
            {
                const float k = 9.0f * a + 1.0f;
                // Dividing by tanh (k) keeps y = 1 at 1 for any drive; k is at least 1, so the
                // divisor is not zero.
                return std::tanh (k * y) / std::tanh (k);
            }
            case crush:
            {
                // q is the number of steps per unit, from nearly 128 down to 2. At a = 1, y = 0.3
                // rounds to 0.5.
                const float q = std::exp2 ((1.0f - a) * 6.0f + 1.0f);
                return std::round (q * y) / q;
            }
            default:
                return y;
        }
    }

    // For noise, am and ring, call variant 0 once per sample before the other variant, which
    // reuses the slot values it leaves behind.
    float outputStage (UnisonSlot& slot, juce::Random& random, int type, float amount, float y, int variant, float x,
                       float modulatorIncrement, float width) noexcept
    {
        if (! (amount > 0.0f))
            return y;

        switch (type)
        {
            case formant:
            {
                // The window is 0 at the ends of the cycle and 1 in the middle. At full amount x =
                // 0.25 has v = 0.5 and so a gain of 0.25.
                const float v = 0.5f - 0.5f * std::cos (twoPi * x);
                return (v * v * amount + (1.0f - amount)) * y;
            }
            case clip:
            case fold:
            case saturate:
            case crush:
            {
                if (! (width > 0.0f))
                    return distort (type, amount, y);
                // Width drives the two variants apart: at amount 0.5 and width 1 they get 0.6 and
                // 0.4, with offsets of 0.075 and -0.075.
                const float s = variant == 0 ? 1.0f : -1.0f;
                const float shaped = clampUnitPassingNaN ((1.0f + 0.2f * s * width) * amount);
                const float offset = 0.15f * s * width * amount;
                // Subtracting the shaped offset takes out the constant it adds, so y = 0 still
                // gives 0.
                return distort (type, shaped, std::clamp (y + offset, -1.0f, 1.0f)) - distort (type, shaped, offset);
            }
            case noise:
            {
                float v = slot.noise[0];
                if (variant == 0)
                {
                    // Each step moves the stored value 35 % of the way to a new random one, which
                    // smooths the noise. The second value is drawn only when width needs it.
                    slot.noise[0] += (voicemath::bipolar (random.nextFloat()) - slot.noise[0]) * 0.35f;
                    if (width > 0.0f)
                        slot.noise[1] += (voicemath::bipolar (random.nextFloat()) - slot.noise[1]) * 0.35f;
                    v = slot.noise[0];
                }
                else
                {
                    v = width > 0.0f ? slot.noise[0] + (slot.noise[1] - slot.noise[0]) * width : slot.noise[0];
                }
                // The noise only lowers the level: at amount 1, v = 0 gives a gain of 0.625 and v
                // = 1 gives 0.25.
                const float m = clampUnitPassingNaN ((0.5f * v + 0.5f) * 0.75f * amount);
                return (1.0f - m) * y;
            }
            case am:
            case ring:
            {
                float phase = slot.modulatorPhase;
                if (variant == 0)
                {
                    slot.modulatorPhase = fraction (slot.modulatorPhase + modulatorIncrement);
                    phase = slot.modulatorPhase;
                }
                else if (width > 0.0f)
                {
                    // At width 1 this variant runs a quarter cycle ahead; the stored phase is not
                    // changed.
                    phase = fraction (phase + width * 0.25f);
                }
                const float o = std::sin (twoPi * phase);
                // ring swings between -1 and 1 and so inverts the sample at times, while am stays
                // within 0 to 1.
                const float modulator = type == ring ? o : 0.5f * o + 0.5f;
                return y + (y * modulator - y) * amount;
            }
            default:
                return y;
        }
    }

    int oversamplingFor (int type, float amount, float increment, float modulatorIncrement, int limit) noexcept
    {
        if (! (amount > 0.0f) || limit < 2)
            return 1;

        float weight = 0.0f;
        switch (type)
        {
            case sync: weight = 1.0f; break;
            case bendUp:
            case bendDown:
            case bendBoth: weight = 0.3f; break;
            case pwm: weight = 0.9f; break;
            case asymUp:
            case asymDown: weight = 0.45f; break;
            case flip: weight = 0.55f; break;
            case mirror: weight = 0.5f; break;
            case formant:
            case am: weight = 0.4f; break;
            case clip:
            case fold: weight = 0.75f; break;
            case saturate: weight = 0.35f; break;
            case crush: weight = 0.85f; break;
            case fm: weight = 0.65f; break;
            case ring:
            case harmonics: weight = 0.7f; break;
            default: weight = 0.0f; break;
        }

        // The weight says how strongly a type calls for oversampling at full amount. For clip at
        // amount 1 and increment 0.01, b is 0.75 and need starts at 1.96.
        const float b = std::min (amount, 1.0f) * weight;
        float need = 2.0f * ((120.0f * b + 8.0f) * increment + modulatorIncrement);
        // This floor holds whatever the pitch: the clip example rises to 6.25, which gives a
        // factor of 8 if limit allows.
        if (type >= sync && type <= crush)
            need = std::max (need, 7.0f * b + 1.0f);

        int factor = 1;
        // The factor doubles from 1, so it stays within limit when limit is a power of two. The
        // negated test makes a NaN need run up to limit instead of stopping at 1.
        while (factor < limit && ! (static_cast<float> (factor) >= need))
            factor *= 2;
        return factor;
    }
} // namespace morph

// Expects t in 0..1 and dt as the phase step per sample. The value climbs to 1 just before the
// wrap, restarts at -1 and returns to 0 one step later; subtracted from a saw falling from 1 to
// -1, it brings both sides to 0.
float polyBlep (float t, float dt) noexcept
{
    if (! (dt > 0.0f))
        return 0.0f;
    if (t < dt)
    {
        const float u = t / dt;
        return 2.0f * u - u * u - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        const float u = (t - 1.0f) / dt;
        return u * u + 2.0f * u + 1.0f;
    }
    return 0.0f;
}

// The integral of polyBlep counted in samples, for corners instead of jumps. It is 1/3 on both
// sides of the wrap and falls to 0 one step away, so only its slope changes there.
float polyBlamp (float t, float dt) noexcept
{
    if (! (dt > 0.0f))
        return 0.0f;
    if (t < dt)
    {
        const float u = t / dt - 1.0f;
        return -(u * u * u) / 3.0f;
    }
    if (t > 1.0f - dt)
    {
        const float u = (t - 1.0f) / dt + 1.0f;
        return u * u * u / 3.0f;
    }
    return 0.0f;
}
} // namespace brevalon
