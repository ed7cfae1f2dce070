/*
 * Turns white noise, one sample per call, into coloured noise, percussion, textures and drones. A
 * burst starts with startBurst, which sets three envelopes to full and derives their decay
 * factors; generate then shapes each sample and decayBurst moves the envelopes on. Filter states,
 * phases, envelopes and the random seed live in the caller's NoiseChannel, and the types reuse the
 * same slots for different jobs, so a channel whose type changes carries old state into the new
 * sound. Output depends on the number and order of calls, since filters and random draws advance
 * with each one.
 */
#include "engine/voice/dsp/NoiseGenerator.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace noise
{
namespace
{
constexpr float twoPi = 6.28318530717958647692f;
constexpr float pi = 3.14159265358979323846f;

// Indexed by type, so the row order must match the case numbers in generate. A row whose d1 is
// above zero makes generate apply the burst envelopes.
constexpr BurstSettings burstTable[noiseTypeCount] {
    {}, {}, {}, {}, {}, {},               // 0-5 coloured
    { 0.0018f, 0.07f, 0.55f, 0.34f },     // 6 Hi-Hat Closed
    { 0.006f, 0.26f, 6.0f, 0.68f },       // 7 Hi-Hat Open
    { 0.0014f, 0.055f, 0.3f, 0.26f },     // 8 Hi-Hat Pedal
    { 0.003f, 0.07f, 0.3f, 0.26f },       // 9 Snare Fizz
    { 0.006f, 0.13f, 1.7f, 0.55f },       // 10 Snare Wire
    { 0.003f, 0.22f, 1.8f, 0.55f },       // 11 Cymbal Wash
    { 0.0022f, 0.1f, 9.0f, 0.7f },        // 12 Ride Bell
    { 0.028f, 0.05f, 0.13f, 0.26f },      // 13 Shaker
    { 0.003f, 0.11f, 1.3f, 0.46f },       // 14 Tambourine
    {}, {}, {}, {}, {}, {}, {},           // 15-21
    {}, {}, {}, {}, {}, {}, {},           // 22-28
    { 0.0012f, 0.18f, 1.4f, 0.55f },      // 29 Sub Boom
    { 0.0016f, 0.26f, 2.2f, 0.62f },      // 30 Sub Drop
    { 0.0022f, 0.15f, 0.85f, 0.42f },     // 31 Floor Tom
    { 0.09f, 1.6f, 22.0f, 0.82f },        // 32 Gong Low
    {}, {},                               // 33, 34
};

float clip (float v) noexcept
{
    return std::clamp (v, -1.0f, 1.0f);
}

// The generator's own random numbers: one LCG step, then a draw in 0..1.
float draw (NoiseChannel& ch) noexcept
{
    // The additive constant gets even a zero seed moving. Dropping the low 8 bits of a 32-bit seed
    // leaves 24, which a float holds exactly, so both 0 and 1 can come out.
    ch.seed = ch.seed * 1664525u + 1013904223u;
    return static_cast<float> (ch.seed >> 8) / 16777215.0f;
}

// state += coefficient (f) x (v - state)
float lowPass (float& state, const NoiseChannel& ch, float v, float f, float sr) noexcept
{
    // The coefficient never exceeds 1, so the state moves towards v without overshooting. Two
    // filters running in the same sample need separate states, hence lowA and lowB.
    state += onePoleCoefficient (ch, f, sr) * (v - state);
    return state;
}

// Band-pass at an already tuned frequency.
float bandPassAt (BandState& state, float x, float fc, float q, float sr) noexcept
{
    // State-variable band-pass whose gain at the centre is q, not 1, which is why callers scale
    // narrow bands down. The tangent needs fc below half the sample rate, so callers limit fc
    // first.
    const auto g = std::tan (pi * fc / std::max (sr, 1.0f));
    const auto d = 1.0f / ((1.0f / std::max (q, 0.05f) + g) * g + 1.0f);
    const auto y = d * (g * (x - state.s2) + state.s1);
    state.s1 = 2.0f * y - state.s1;
    state.s2 = 2.0f * (g * y + state.s2) - state.s2;
    return y;
}

// Advances a 0..1 phase; the floor keeps it in range even for steps above 1.
void advancePhase (float& phase, float step) noexcept
{
    // Example: phase 0.5 plus step 2.3 gives 2.8, and the floor takes off 2 to leave 0.8.
    // Subtracting 1 would leave it out of range.
    phase += step;
    if (phase >= 1.0f)
        phase -= std::floor (phase);
}

void updatePink (NoiseChannel& ch, float x) noexcept
{
    // At ratio 1 the coefficient is 0.08; the upper limit takes over from ratio 11.25.
    ch.pinkState += std::clamp (0.08f * ch.ratio, 2.0e-4f, 0.9f) * (x - ch.pinkState);
}
} // namespace

BurstSettings burstSettings (int type) noexcept
{
    return burstTable[std::clamp (type, 0, noiseTypeCount - 1)];
}

// Each d is a time constant in seconds: at 48000 Hz, 0.0018 s is 86.4 samples, a factor of about
// 0.9885 per sample. The floor of one sample avoids division by zero. Filter states, phases and
// the seed are left alone, so a retrigger continues from whatever was still ringing.
void startBurst (NoiseChannel& ch, const BurstSettings& s, float sampleRate) noexcept
{
    ch.e1 = ch.e2 = ch.e3 = 1.0f;
    ch.c1 = std::exp (-1.0f / std::max (sampleRate * s.d1, 1.0f));
    ch.c2 = std::exp (-1.0f / std::max (sampleRate * s.d2, 1.0f));
    ch.c3 = std::exp (-1.0f / std::max (sampleRate * s.d3, 1.0f));
    ch.bodyMix = s.m;
    ch.burstCounter = 0.0f;
}

// Call once per sample, because the factors were derived per sample. generate only reads the
// envelopes, so without this call a burst would hold its level.
void decayBurst (NoiseChannel& ch) noexcept
{
    ch.e1 *= ch.c1;
    ch.e2 *= ch.c2;
    ch.e3 *= ch.c3;
}

// Scales f by the channel ratio, with a floor of 1 Hz. At 48000 Hz that floor gives about 0.00013;
// at 192000 Hz it would give 0.00003, so the lower clamp of 0.0001 applies.
float onePoleCoefficient (const NoiseChannel& ch, float f, float sr) noexcept
{
    return std::clamp (1.0f - std::exp (-twoPi * std::max (f * ch.ratio, 1.0f) / std::max (sr, 1.0f)), 1.0e-4f, 1.0f);
}

float bandPass (BandState& state, const NoiseChannel& ch, float x, float f, float q, float sr) noexcept
{
    const auto tuned = f * ch.ratio;
    // Example: 6200 Hz at ratio 8 is 49600 Hz, which at a 48000 Hz rate is held to 21600 Hz, short
    // of the point where the tangent blows up.
    const auto fc = tuned < 10.0f ? 10.0f : std::min (tuned, 0.45f * sr);
    return bandPassAt (state, x, fc, q, sr);
}

// Occupies band[0] to band[5], so a type that needs a further band-pass beside it has to use
// bodyBand.
float modalBank (NoiseChannel& ch, float x, float base, float q, float sr) noexcept
{
    const auto p = ch.polarity;
    float sum = 0.0f;

    for (int i = 0; i < 6; ++i)
    {
        const auto f = base * modeRatios[i] * (1.0f + 0.006f * p) * ch.ratio;
        // Ends the loop rather than skipping one mode: later modes add nothing and their filter
        // states stay frozen.
        if (f >= 0.45f * sr)
            break;

        // Polarity tilts the balance between modes: at 1 the weights run from 0.15 for the first
        // to 1.85 for the last, at -1 the other way round. The floor keeps a larger polarity from
        // turning a weight negative.
        const auto weight = std::max (1.0f + (2.0f * static_cast<float> (i) / 5.0f - 1.0f) * p * 0.85f, 0.15f);
        // Calls bandPassAt directly because f already includes the ratio; bandPass would apply it
        // twice.
        const auto y = bandPassAt (ch.band[i], x, std::max (f, 10.0f), q, sr);
        sum += y * modeAmplitudes[i] * weight;
    }

    return 0.58f * sum;
}

float brown (NoiseChannel& ch, float x, float sr) noexcept
{
    // Leak of the integrator, about 0.00157 at 48000 Hz, which stops the sum from drifting away.
    // The channel ratio plays no part, and tanh bounds the result. sr must be above zero; generate
    // ensures that.
    const auto k = std::clamp (1.0f - std::exp (-twoPi * 12.0f / sr), 1.0e-4f, 1.0f);
    ch.brownState += 0.025f * x - k * ch.brownState;
    return std::tanh (2.6f * ch.brownState);
}

float impulses (NoiseChannel& ch, float rate, float decaySeconds, float sr) noexcept
{
    // Chance per sample, so rate is an average per second: 2400 at 48000 Hz fires on about one
    // sample in 20. The strict comparison means a rate of 0 never fires.
    if (rate / sr > draw (ch))
    {
        ch.impulseLevel = 1.0f;
        // Set only on a hit, so a changed decay time waits for the next impulse. A hit during a
        // tail restarts the level at 1 instead of adding to it.
        ch.impulseDecay = std::exp (-1.0f / std::max (sr * decaySeconds, 1.0f));
        return 1.0f;
    }

    ch.impulseLevel *= ch.impulseDecay;
    return ch.impulseLevel;
}

float randomStep (NoiseChannel& ch, float rate, float sr) noexcept
{
    // A hit takes a second draw for the new target, so the one that passed the test, which is
    // small by nature, is not reused.
    if (rate / sr > draw (ch))
        ch.stepTarget = draw (ch);

    // Glides at twice the step rate but no slower than 1 Hz: a rate of 0.6 gives 1.2 Hz, while
    // 0.35 gives 1 Hz.
    ch.stepSmoothed += std::clamp (1.0f - std::exp (-twoPi * std::max (2.0f * rate, 1.0f) / sr), 1.0e-4f, 1.0f)
                       * (ch.stepTarget - ch.stepSmoothed);
    return ch.stepSmoothed;
}

float generate (int type, float w, NoiseChannel& ch, float sampleRate) noexcept
{
    type = std::clamp (type, 0, noiseTypeCount - 1);
    const auto sr = std::max (sampleRate, 1.0f);

    float x = w;
    float a = 1.0f; // body level A

    if (burstTable[type].d1 > 0.0f)
    {
        x = w * ch.e1;
        // Starts at 1 whatever the mix, as both envelopes start at 1, then falls in two stages.
        // Since x already carries e1, a term such as e1 * e1 * x follows e1 cubed and dies three
        // times as fast.
        a = ch.bodyMix * ch.e3 + (1.0f - ch.bodyMix) * ch.e2;
    }

    const auto e1 = ch.e1;
    const auto e2 = ch.e2;

    switch (type)
    {
        case 0: // White
            return x;

        case 1: // Pink
            updatePink (ch, x);
            return 2.7f * ch.pinkState;

        case 2: // Brown
            return brown (ch, x, sr);

        case 3: // Blue
        {
            updatePink (ch, x);
            const auto p = 2.7f * ch.pinkState;
            // The difference needs the previous value, so previousPink is overwritten only after
            // this line.
            const auto y = clip (4.0f * (p - ch.previousPink));
            ch.previousPink = p;
            return y;
        }

        case 4: // Violet
        {
            const auto y = 0.5f * (x - ch.previousInput);
            ch.previousInput = x;
            return y;
        }

        case 5: // Grey
        {
            const auto l = lowPass (ch.lowA, ch, x, 140.0f, sr);
            // Lifts both ends of the spectrum: the gain is 0.25 + 1.75 = 2 at the very bottom and
            // about 0.25 + 0.8 at the very top, with less between.
            const auto y = clip (0.25f * x + 1.75f * l + 0.4f * (x - ch.previousInput));
            ch.previousInput = x;
            return y;
        }

        case 6: // Hi-Hat Closed
            return clip (0.3f * a * modalBank (ch, x, 5200.0f, 13.0f, sr) + 0.22f * e1 * e1 * x);

        case 7: // Hi-Hat Open
            return clip (a * (0.42f * modalBank (ch, x, 5200.0f, 3.2f, sr) + 0.07f * x) + 0.16f * e1 * e1 * x);

        case 8: // Hi-Hat Pedal
        {
            const auto lp = lowPass (ch.lowA, ch, x, 7200.0f, sr);
            const auto b = lowPass (ch.lowB, ch, e1 * e1 * x, 3000.0f, sr);
            return clip (0.44f * a * modalBank (ch, lp, 3900.0f, 7.0f, sr) + 0.5f * b);
        }

        case 9: // Snare Fizz
        {
            const auto body = bandPass (ch.bodyBand, ch, x, 260.0f, 3.2f, sr);
            const auto hi = bandPass (ch.band[0], ch, x, 4600.0f, 0.75f, sr);
            return clip (a * (1.15f * hi + 0.22f * x) + 3.0f * e2 * body + 0.45f * e1 * e1 * x);
        }

        case 10: // Snare Wire
        {
            // Sample-and-hold clock: at 48000 Hz a new level between 0.08 and 1 arrives every 18
            // or 19 samples. Keeping the fraction on wrap holds the average at 2600 per second.
            ch.clockPhase += 2600.0f / sr;
            if (ch.clockPhase >= 1.0f)
            {
                ch.clockPhase -= std::floor (ch.clockPhase);
                ch.stepTarget = 0.08f + 0.92f * draw (ch);
            }

            const auto u = lowPass (ch.lowB, ch, ch.stepTarget, 1900.0f, sr);
            const auto body = bandPass (ch.bodyBand, ch, x, 165.0f, 1.8f, sr);
            const auto lo = bandPass (ch.band[0], ch, x, 2100.0f, 1.6f, sr);
            const auto hi = bandPass (ch.band[1], ch, x, 6200.0f, 0.9f, sr);
            return clip (1.05f * u * a * (0.6f * lo + 1.25f * hi) + 1.7f * e2 * body);
        }

        case 11: // Cymbal Wash (uses the unscaled white sample)
        {
            // x would fade with e1 and starve the long wash, so the body is driven by a * w and e1
            // shapes just this opening hit.
            const auto k = 0.3f * e1 * e1 * w;
            const auto l = lowPass (ch.lowA, ch, a * w, 9000.0f, sr);
            return clip (1.15f * modalBank (ch, a * w + k, 4100.0f, 3.4f, sr) + 0.3f * l + k);
        }

        case 12: // Ride Bell
        {
            const auto l = lowPass (ch.lowA, ch, x, 4200.0f, sr);
            // The input lasts only as long as e1, and the high q supplies the ring, about 0.04 s
            // to fall to 1/e at 1180 Hz. With a centre gain of 150, the 0.055 below brings the
            // level back.
            const auto b1 = bandPass (ch.band[0], ch, l, 1180.0f, 150.0f, sr);
            const auto b2 = bandPass (ch.band[1], ch, l, 2360.0f, 150.0f, sr);
            const auto b3 = bandPass (ch.band[2], ch, l, 3300.0f, 150.0f, sr);
            return clip (0.055f * a * (b1 + 0.8f * b2 + 0.6f * b3) + 0.24f * e1 * e1 * x);
        }

        case 13: // Shaker
        {
            const auto i = impulses (ch, 2400.0f, 0.0016f, sr);
            return clip (1.1f * a * bandPass (ch.band[0], ch, i * x, 6200.0f, 1.6f, sr));
        }

        case 14: // Tambourine
        {
            // The impulse rate falls with e1 from 5600 to 400 per second, so the jingles start
            // dense and thin out.
            const auto i = impulses (ch, 5200.0f * e1 + 400.0f, 0.0022f, sr);
            const auto body = bandPass (ch.bodyBand, ch, e1 * x, 340.0f, 2.2f, sr);
            return clip (0.85f * a * modalBank (ch, i * x, 8200.0f, 20.0f, sr) + 1.6f * e2 * body);
        }

        case 15: // Brush Sweep
        {
            updatePink (ch, x);
            // The centre wanders between 900 and 2400 Hz before bandPass applies the channel
            // ratio.
            const auto f = 900.0f + 1500.0f * randomStep (ch, 0.6f, sr);
            return clip (2.0f * bandPass (ch.band[0], ch, 2.7f * ch.pinkState, f, 1.0f, sr));
        }

        case 16: // Vinyl Crackle
        {
            const auto i = impulses (ch, 55.0f, 0.004f, sr);
            const auto l = lowPass (ch.lowA, ch, x, 6000.0f, sr);
            return clip (3.0f * bandPass (ch.band[0], ch, i * x, 2500.0f, 1.2f, sr) + 0.18f * l);
        }

        case 17: // Tape Hiss
            return 0.55f * lowPass (ch.lowA, ch, x, 11000.0f, sr);

        case 18: // Room Tone
        {
            const auto b = brown (ch, x, sr);
            const auto l = lowPass (ch.lowA, ch, b, 260.0f, sr);
            return clip (0.03f * x + 0.7f * l);
        }

        case 19: // Rain Close
        {
            const auto i = impulses (ch, 1400.0f, 0.0022f, sr);
            return clip (1.6f * bandPass (ch.band[0], ch, i * x, 4000.0f, 0.9f, sr) + 0.09f * x);
        }

        case 20: // Rain Far
        {
            const auto i = impulses (ch, 1400.0f, 0.0022f, sr);
            const auto v = bandPass (ch.band[0], ch, i * x, 4000.0f, 0.9f, sr);
            return clip (5.0f * lowPass (ch.lowA, ch, v, 1200.0f, sr));
        }

        case 21: // Wind Low
        {
            const auto b = brown (ch, x, sr);
            const auto f = 200.0f + 500.0f * randomStep (ch, 0.35f, sr);
            return clip (3.2f * bandPass (ch.band[0], ch, b, f, 2.4f, sr));
        }

        case 22: // Static AM
        {
            advancePhase (ch.clockPhase, 420.0f / sr);
            const auto square = ch.clockPhase < 0.5f ? 1.0f : -1.0f;
            // The chance is per sample, so clicks per second follow the sample rate: about 192 at
            // 48000 Hz. The low-pass then stretches each one-sample click into a short swell of
            // the level.
            const auto click = draw (ch) < 0.004f ? 1.0f : 0.0f;
            const auto k = lowPass (ch.lowB, ch, click, 900.0f, sr);
            return clip ((0.3f * square + 0.7f * x) * (3.4f * k + 0.5f));
        }

        case 23: // Dust Sparse
            return clip (3.0f * impulses (ch, 14.0f, 0.0008f, sr) * x);

        case 24: // Dust Dense
            return clip (1.35f * impulses (ch, 620.0f, 0.0008f, sr) * x);

        case 25: // Crackle Fine
            return clip (2.0f * bandPass (ch.band[0], ch, impulses (ch, 300.0f, 0.0012f, sr) * x, 5200.0f, 1.4f, sr));

        case 26: // Crackle Coarse
            return clip (3.2f * bandPass (ch.band[0], ch, impulses (ch, 45.0f, 0.006f, sr) * x, 1300.0f, 1.8f, sr));

        case 27: // Geiger
        {
            bool inBurst = false;
            // A running burst only counts down and takes no start draw, so it cannot restart
            // itself. At 48000 Hz it lasts about 16800 samples, and 40 impulses per second give
            // about 14 clicks.
            if (ch.burstCounter > 0.0f)
            {
                ch.burstCounter -= 1.0f;
                inBurst = true;
            }
            else if (draw (ch) < 0.6f / sr)
            {
                ch.burstCounter = 0.35f * sr;
                inBurst = true;
            }

            const auto i = impulses (ch, inBurst ? 40.0f : 3.0f, 0.0015f, sr);
            // Only the sign of the noise is used. The factor of 4 keeps the output at full level
            // until the impulse has decayed below 0.25.
            return clip (i * (x >= 0.0f ? 4.0f : -4.0f));
        }

        case 28: // Popcorn
            return clip (3.4f * bandPass (ch.band[0], ch, impulses (ch, 18.0f, 0.012f, sr) * x, 700.0f, 3.2f, sr));

        case 29: // Sub Boom
        case 30: // Sub Drop
        {
            const auto sweep = type == 29 ? 24.0f : 170.0f;
            const auto floorHz = type == 29 ? 48.0f : 38.0f;
            // Cubing e2 makes the pitch drop three times as fast as e2 itself: at ratio 1, type 29
            // falls from 72 to 48 Hz and type 30 from 208 to 38 Hz.
            const auto f = (sweep * e2 * e2 * e2 + floorHz) * ch.ratio;
            advancePhase (ch.sinePhase1, f / sr);
            return clip (0.9f * a * std::sin (twoPi * ch.sinePhase1) + 0.4f * e1 * x);
        }

        case 31: // Floor Tom
        {
            const auto lo = bandPass (ch.band[0], ch, x, 90.0f, 7.0f, sr);
            const auto body = bandPass (ch.bodyBand, ch, x, 320.0f, 3.0f, sr);
            return clip (a * (1.6f * lo + 0.45f * body) + 0.38f * e1 * e1 * x);
        }

        case 32: // Gong Low
        {
            const auto l = lowPass (ch.lowA, ch, x, 800.0f, sr);
            return clip (0.95f * a * modalBank (ch, l, 110.0f, 18.0f, sr));
        }

        case 33: // Cave Rumble
        {
            const auto b = brown (ch, x, sr);
            const auto f = 30.0f + 46.0f * randomStep (ch, 0.22f, sr);
            return clip (3.6f * bandPass (ch.band[0], ch, b, f, 3.4f, sr));
        }

        case 34: // Bass Drone
        default:
        {
            // Each sine has its own phase because 1.5023 is not a whole number; multiplying one
            // wrapped phase by it would jump at every wrap.
            advancePhase (ch.sinePhase1, 55.0f * ch.ratio / sr);
            advancePhase (ch.sinePhase2, 55.0f * 1.5023f * ch.ratio / sr);
            const auto l = lowPass (ch.lowA, ch, x, 320.0f, sr);
            return clip (0.52f * (std::sin (twoPi * ch.sinePhase1) + 0.34f * std::sin (twoPi * ch.sinePhase2))
                         + 0.14f * l);
        }
    }
}
} // namespace noise
} // namespace brevalon
