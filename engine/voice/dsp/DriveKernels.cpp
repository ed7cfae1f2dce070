#include "engine/voice/dsp/DriveKernels.h"

#include "engine/wavetables/FastMath.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #include <immintrin.h>
#endif

namespace brevalon
{
namespace kernels
{
namespace
{
constexpr double ln2 = 0.69314718055994530942;
constexpr double pi = 3.14159265358979323846;

// First-order antiderivative anti-aliasing: the mean slope of F between the
// previous and the current input, or the curve at the midpoint when the two
// are too close for the difference quotient to be accurate. With a memory the
// antiderivative at the previous input is reused when it was computed for the
// same input and settings (the result is bit-identical, at half the cost).
template <typename Curve, typename Antiderivative>
float antiderivativeStep (float x, float& x1, AntiderivativeMemory* memory, float amount, int shape, Curve&& f,
                          Antiderivative&& bigF) noexcept
{
    const auto current = static_cast<double> (x);
    const auto previous = static_cast<double> (x1);
    const auto d = current - previous;
    double y;

    if (std::abs (d) < 1.0e-6)
    {
        y = f ((current + previous) * 0.5);
        if (memory != nullptr)
            memory->valid = false;
    }
    else
    {
        const auto fx = bigF (current);
        const auto reuse = memory != nullptr && memory->valid && memory->x == x1 && memory->amount == amount
                           && memory->shape == shape;
        const auto fx1 = reuse ? memory->value : bigF (previous);
        y = (fx - fx1) / d;

        if (memory != nullptr)
        {
            memory->value = fx;
            memory->x = x;
            memory->amount = amount;
            memory->shape = shape;
            memory->valid = true;
        }
    }

    x1 = x;
    return static_cast<float> (y);
}

float passThrough (float x, float& x1, AntiderivativeMemory* memory) noexcept
{
    x1 = x;
    if (memory != nullptr)
        memory->valid = false;
    return x;
}

// Remainder of v / period in [0, period).
double wrapInto (double v, double period) noexcept
{
    auto m = std::fmod (v, period);
    if (m < 0.0)
        m += period;
    return m;
}

double besselI0 (double z) noexcept
{
    double sum = 0.0;
    double term = 1.0; // (z/2)^k / k!
    for (int k = 0; k < 30; ++k)
    {
        if (k > 0)
            term *= (z * 0.5) / static_cast<double> (k);
        sum += term * term;
    }
    return sum;
}
} // namespace

namespace
{
// tanh (x) = (1 - u) / (1 + u) with u = e^(-2 |x|), the sign of x carried over
// (zeros keep theirs), branch-free. Below 1e-4 the quotient would lose the
// relative precision of small outputs to the rounding of 1 - u, so x - x^3 / 3
// (exact there to the last place) takes over; beyond 20 the quotient is 1 to
// the last place. Everywhere it is within 1e-12 of the true value relative,
// far below what the float output of a saturator's midpoint step shows.
inline double tanhOf (double x) noexcept
{
    const double a = std::abs (x);
    const double u = fastmath::expOf (-2.0 * fastmath::lesser (a, 20.0));
    const double t = a < 1.0e-4 ? a - a * a * a * (1.0 / 3.0) : (1.0 - u) / (1.0 + u);
    return std::copysign (t, x);
}

// ln (cosh (x)) = |x| + ln (1 + e^(-2 |x|)) - ln 2, branch-free (so that the
// antiderivatives of the high-rate samples of a base sample are taken side by
// side in vector registers). Beyond 18 the correction term is below half a
// unit in the last place of |x|, so it is left out there. The exponential and
// the logarithm are written out for this range (u = e^(-2 |x|) in (0, 1]);
// they stay within a few units in the last place of the library's, far below
// what the antiderivatives' differences can show.
inline double logCoshOf (double x) noexcept
{
    using fastmath::detail::bitsOf;
    using fastmath::detail::fromBits;
    using fastmath::detail::roundingMagic;
    const auto a = std::abs (x);

    // u = e^(-2 a) for a up to 18: 2^k e^r with |r| <= ln 2 / 2.
    const double z = -2.0 * fastmath::lesser (a, 18.0);
    const double k = fastmath::roundNearest (z * 1.44269504088896340736);
    const double r = (z - k * 6.93147180369123816490e-01) - k * 1.90821492927058770002e-10;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    const double p = ((1.0 + r) + r2 * (0.5 + r * (1.0 / 6.0))) + r4 * ((1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0 + r * (1.0 / 5040.0)))
                     + r8 * ((1.0 / 40320.0 + r * (1.0 / 362880.0)) + r2 * (1.0 / 3628800.0 + r * (1.0 / 39916800.0)));
    const double u = p * fromBits ((bitsOf (k + roundingMagic) - bitsOf (roundingMagic) + 1023) << 52);

    // ln (1 + u) with 1 + u in (1, 2]: halved above sqrt 2.
    const double w = 1.0 + u;
    const bool high = w > 1.41421356237309504880;
    const double m = high ? 0.5 * w : w;
    const double e = high ? 1.0 : 0.0;
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double q = s * s;
    const double q2 = q * q;
    const double t1 = q2 * (3.999999999940941908e-01 + q2 * (2.222219843214978396e-01 + q2 * 1.531383769920937332e-01));
    const double t2 = q * (6.666666666666735130e-01 + q2 * (2.857142874366239149e-01 + q2 * (1.818357216161805012e-01 + q2 * 1.479819860511658591e-01)));
    const double halfSquare = 0.5 * f * f;
    const double logW = e * 6.93147180369123816490e-01 - ((halfSquare - (s * (halfSquare + t1 + t2) + e * 1.90821492927058770002e-10)) - f);

    return a > 18.0 ? a - ln2 : a + logW - ln2;
}
} // namespace

double logCosh (double x) noexcept
{
    return logCoshOf (x);
}

namespace
{
// The saturators' mean slopes in single precision. The curves of the tanh
// family (the pre-cascade and post-cascade curves and the inter-stage tanh)
// average tanh over the step from the previous input B to the current one A
// (their arguments). The antiderivative's difference, ln cosh A - ln cosh B,
// is taken without subtracting two nearly equal numbers: with
// delta = |A| - |B| and u = e^(-2 |x|) it is
//     delta + ln ((1 + u_A) / (1 + u_B)),
// where u_A - u_B is u x (e^(-2 |delta|) - 1) of the point nearer to zero
// (with the sign of delta), and the logarithm is 2 atanh (s) of
// s = (u_A - u_B) / (2 (1 + u_B) + u_A - u_B), |s| <= 1/3. delta is the sign
// times A - B when both have one sign (A - B is the curve's gain times the
// inputs' step, taken without rounding A and B first), else |A| - |B|. Every
// part keeps its relative precision, so the mean is within a few units of
// 1e-7 of the true one everywhere (the double-precision form the curves
// specify differs from it by as little); each operation is plain IEEE single
// precision, branch-free, so that the loops below run in vector registers and
// every instruction set gives the same bits.
namespace tanhfamily
{
    inline std::int32_t bitsOf (float x) noexcept { return std::bit_cast<std::int32_t> (x); }
    inline float fromBits (std::int32_t b) noexcept { return std::bit_cast<float> (b); }
    // 1.5 x 2^23: adding and subtracting it rounds to the nearest integer for |x| < 2^22.
    inline constexpr float roundingMagic = 12582912.0f;
    inline constexpr float log2e = 1.44269504088896340736f;
    // ln 2 in two parts: the first exact in its upper bits, so that k ln 2 is
    // subtracted without rounding for the k used here.
    inline constexpr float ln2High = 0.693145751953125f;
    inline constexpr float ln2Low = 1.42860682030941723212e-06f;

    // z = k ln 2 + r with |r| <= ln 2 / 2, k a whole number (z in [-87, 0]).
    inline float reduce (float z, float& k) noexcept
    {
        k = (z * log2e + roundingMagic) - roundingMagic;
        return (z - k * ln2High) - k * ln2Low;
    }

    inline float powerOfTwo (float k) noexcept
    {
        return fromBits ((bitsOf (k + roundingMagic) - bitsOf (roundingMagic) + 127) << 23);
    }

    // e^r - 1 for |r| <= ln 2 / 2: r + r^2 p (r), p a cubic fitted to
    // (e^r - 1 - r) / r^2 on that interval (e^r within 1.1e-7 of its value).
    inline float expm1Reduced (float r) noexcept
    {
        const float r2 = r * r;
        return r + r2 * ((4.999923167e-01f + r * 1.666711441e-01f) + r2 * (4.189012543e-02f + r * 8.312533463e-03f));
    }

    // e^z for z in [-60, 0].
    inline float expOf (float z) noexcept
    {
        float k;
        const float r = reduce (z, k);
        return (1.0f + expm1Reduced (r)) * powerOfTwo (k);
    }

    // ln (1 + r) from s = r / (2 + r), |s| <= 1/3: 2 atanh (s) as 2 s (1 + q c (q))
    // with q = s^2, c a cubic fitted to (atanh (s) / s - 1) / q for q up to
    // 1/9 (within 5e-9 of the whole).
    inline float log1pOf (float s) noexcept
    {
        const float q = s * s;
        const float q2 = q * q;
        const float series = (3.333320656e-01f + q * 2.001084979e-01f) + q2 * (1.399956720e-01f + q * 1.401224297e-01f);
        const float twice = s + s;
        return twice + twice * (q * series);
    }

    // u = e^(-2 |a|) of an argument (from |a| = 30 on, where the mean's
    // correction is below any float's precision, at that value).
    inline float weightOf (float a) noexcept
    {
        const float m = std::abs (a);
        return expOf (-2.0f * (m < 30.0f ? m : 30.0f));
    }

    // The mean of tanh from argument b to argument a, from their weights and
    // step = a - b taken from the inputs' step, in its three parts: delta =
    // |a| - |b|, u_A - u_B, and ln cosh a - ln cosh b (then over the step).
    inline float deltaOf (float a, float b, float step) noexcept
    {
        const std::int32_t signA = bitsOf (a) & std::numeric_limits<std::int32_t>::min();
        const bool sameSign = ((bitsOf (a) ^ bitsOf (b)) & std::numeric_limits<std::int32_t>::min()) == 0;
        return sameSign ? fromBits (bitsOf (step) ^ signA) : std::abs (a) - std::abs (b);
    }

    // u_A - u_B: for |delta| below 1/4 as u e^(-2 |delta| - 1) of the point
    // nearer to zero with the sign of delta (e^y - 1 = y + y^2 p (y), p a cubic
    // fitted on y in [-1/2, 0], within 9e-8 of the whole, without
    // cancellation), beyond it as the plain difference (whose rounding the
    // difference of at least 2/5 of the larger weight keeps small).
    inline float weightDifference (float delta, float ua, float ub) noexcept
    {
        const float m = std::abs (delta);
        const float y = -2.0f * m;
        const float y2 = y * y;
        const float series = y + y2 * ((4.999946295e-01f + y * 1.665635934e-01f) + y2 * (4.104246465e-02f + y * 6.807590059e-03f));
        const float nearer = delta >= 0.0f ? ub : -ua;
        return m < 0.25f ? nearer * series : ua - ub;
    }

    inline float logDifference (float delta, float difference, float ub) noexcept
    {
        const float s = difference / (2.0f * (1.0f + ub) + difference);
        return delta + log1pOf (s);
    }

    inline float meanTanh (float a, float b, float ua, float ub, float step) noexcept
    {
        const float delta = deltaOf (a, b, step);
        return logDifference (delta, weightDifference (delta, ua, ub), ub) / step;
    }
} // namespace tanhfamily
} // namespace

namespace
{
SaturatorCurve biasedCurve (float amount) noexcept
{
    SaturatorCurve k;
    k.kind = 2;
    k.amount = amount;
    k.active = amount > 0.0f;
    if (k.active)
    {
        k.c = static_cast<double> (std::min (amount, 1.0f));
        k.b = 0.35 * k.c;
        k.e = 3.0 * k.c + 1.0;
        k.t = std::tanh (k.b);
        k.s = std::max ((1.0 - k.t * k.t) * k.e, 1.0e-4);
        k.logScale = k.c / (k.e * k.s);
        k.linearScale = k.c * k.t / k.s;
    }
    return k;
}

SaturatorCurve hardCurve (float amount) noexcept
{
    SaturatorCurve k;
    k.kind = 1;
    k.amount = amount;
    k.c = static_cast<double> (std::clamp (amount, 0.0f, 1.0f));
    k.active = k.c > 1.0e-4;
    if (k.active)
    {
        k.e = 15.0 * k.c * k.c + 1.0;
        k.n = 1.0 / std::tanh (k.e);
        k.logScale = k.n / k.e;
    }
    return k;
}

SaturatorCurve shapeCurve (int shape, float amount) noexcept
{
    SaturatorCurve k;
    k.kind = 10 + shape;
    k.amount = amount;
    k.c = static_cast<double> (std::clamp (amount, 0.0f, 1.0f));
    k.active = shape != 0 && k.c > 0.0;
    if (k.active)
    {
        k.e = 4.0 * k.c + 1.0;
        k.logScale = k.c / (k.e * k.e);
    }
    return k;
}

// The curves with their constants: f the curve, bigF its antiderivative (in
// double precision, as the anti-aliasing rule asks). bigF takes its constant
// factors ready-made from the curve (c / (e s) and c t / s for the biased curve,
// n / e for the hard one, c / e^2 for the shapes), so that the high-rate samples do not divide by them.
struct BiasedCurve
{
    double c, b, e, t, s, logScale, linearScale;
    // The mean slope in single precision: (1 - c) (x + x1) / 2 + c / s x (mean tanh - t).
    float argumentScale, argumentOffset, linear, tanhScale, tanhOffset;
    explicit BiasedCurve (const SaturatorCurve& k) noexcept
        : c (k.c), b (k.b), e (k.e), t (k.t), s (k.s), logScale (k.logScale), linearScale (k.linearScale),
          argumentScale (static_cast<float> (k.e)), argumentOffset (static_cast<float> (k.b)),
          linear (static_cast<float> (1.0 - k.c)), tanhScale (static_cast<float> (k.c / k.s)), tanhOffset (static_cast<float> (k.t))
    {
    }
    bool floatSlopes() const noexcept { return true; }
    float argument (float v) const noexcept { return argumentScale * v + argumentOffset; }
    float slope (float x, float x1, float meanTanh) const noexcept
    {
        return linear * ((x + x1) * 0.5f) + tanhScale * (meanTanh - tanhOffset);
    }
    double f (double v) const noexcept { return (1.0 - c) * v + c * (tanhOf (e * v + b) - t) / s; }
    double bigF (double v) const noexcept
    {
        return (1.0 - c) * v * v * 0.5 + (logCoshOf (e * v + b) * logScale - v * linearScale);
    }
};

struct HardCurve
{
    double e, n, logScale;
    // The mean slope in single precision: n x mean tanh.
    float argumentScale, tanhScale;
    explicit HardCurve (const SaturatorCurve& k) noexcept
        : e (k.e), n (k.n), logScale (k.logScale), argumentScale (static_cast<float> (k.e)), tanhScale (static_cast<float> (k.n))
    {
    }
    bool floatSlopes() const noexcept { return true; }
    float argument (float v) const noexcept { return argumentScale * v; }
    float slope (float, float, float meanTanh) const noexcept { return tanhScale * meanTanh; }
    double f (double v) const noexcept { return tanhOf (e * v) * n; }
    double bigF (double v) const noexcept { return logCoshOf (e * v) * logScale; }
};

struct ShapeCurve
{
    double c, e, logScale;
    int shape;
    // For the tanh shape, the mean slope in single precision: (1 - c) (x + x1) / 2 + c / e x mean tanh.
    float argumentScale, linear, tanhScale;
    ShapeCurve (const SaturatorCurve& k, int shapeNumber) noexcept
        : c (k.c), e (k.e), logScale (k.logScale), shape (shapeNumber), argumentScale (static_cast<float> (k.e)),
          linear (static_cast<float> (1.0 - k.c)), tanhScale (static_cast<float> (k.c / k.e))
    {
    }
    bool floatSlopes() const noexcept { return shape == 1; }
    float argument (float v) const noexcept { return argumentScale * v; }
    float slope (float x, float x1, float meanTanh) const noexcept { return linear * ((x + x1) * 0.5f) + tanhScale * meanTanh; }

    // g: the curve of v = e x; bigG: its antiderivative in v.
    double g (double v) const noexcept
    {
        switch (shape)
        {
            case 1: return std::tanh (v);
            case 2:
            {
                const auto m = wrapInto (v + 1.0, 4.0);
                return m < 2.0 ? m - 1.0 : 3.0 - m;
            }
            case 3: return wrapInto (v + 1.0, 2.0) - 1.0;
            case 4: return v >= 0.0 ? std::tanh (v) : 0.55 * std::tanh (v);
            default: return v;
        }
    }

    double bigG (double v) const noexcept
    {
        switch (shape)
        {
            case 1: return logCoshOf (v);
            case 2:
            {
                const auto m = wrapInto (v + 1.0, 4.0);
                return m < 2.0 ? m * m * 0.5 - m : 3.0 * m - m * m * 0.5 - 4.0;
            }
            case 3:
            {
                const auto m = wrapInto (v + 1.0, 2.0) - 1.0;
                return m * m * 0.5;
            }
            case 4: return v >= 0.0 ? logCoshOf (v) : 0.55 * logCoshOf (v);
            default: return v * v * 0.5;
        }
    }

    double f (double v) const noexcept { return (1.0 - c) * v + c * g (e * v) / e; }
    double bigF (double v) const noexcept { return (1.0 - c) * v * v * 0.5 + bigG (e * v) * logScale; }
};

// The threshold below which a step takes the curve at its midpoint.
constexpr float closeSteps = 1.0e-6f;

// One anti-aliased step of a curve of the tanh family in single precision: the
// mean slope, or the curve at the midpoint for a close step (in double
// precision, as antiderivativeStep takes it). The memory keeps the current
// input's weight for the next step (recomputed, it would be the same).
template <typename Curve>
float tanhFamilyStep (float x, float& x1, AntiderivativeMemory* memory, float amount, int shape, const Curve& curve) noexcept
{
    const float a = curve.argument (x);
    const float ua = tanhfamily::weightOf (a);
    const float step = x - x1;
    float y;
    if (std::abs (step) < closeSteps)
    {
        y = static_cast<float> (curve.f ((static_cast<double> (x) + static_cast<double> (x1)) * 0.5));
    }
    else
    {
        const float b = curve.argument (x1);
        const auto reuse = memory != nullptr && memory->valid && memory->x == x1 && memory->amount == amount
                           && memory->shape == shape;
        const float ub = reuse ? static_cast<float> (memory->value) : tanhfamily::weightOf (b);
        y = curve.slope (x, x1, tanhfamily::meanTanh (a, b, ua, ub, curve.argumentScale * step));
    }
    if (memory != nullptr)
    {
        memory->value = static_cast<double> (ua);
        memory->x = x;
        memory->amount = amount;
        memory->shape = shape;
        memory->valid = true;
    }
    x1 = x;
    return y;
}

// One anti-aliased step of an active curve.
template <typename Curve>
float curveStep (float x, float& x1, AntiderivativeMemory* memory, float amount, int shape, const Curve& curve) noexcept
{
    if (curve.floatSlopes())
        return tanhFamilyStep (x, x1, memory, amount, shape, curve);
    return antiderivativeStep (
        x, x1, memory, amount, shape, [&curve] (double v) { return curve.f (v); }, [&curve] (double v) { return curve.bigF (v); });
}

float biasedStep (float x, float amount, float& x1, AntiderivativeMemory* memory, const SaturatorCurve& k) noexcept
{
    if (! k.active)
        return passThrough (x, x1, memory);
    return curveStep (x, x1, memory, amount, 0, BiasedCurve (k));
}

float hardStep (float x, float& x1, float amount, AntiderivativeMemory* memory, const SaturatorCurve& k) noexcept
{
    if (! k.active)
        return passThrough (x, x1, memory);
    return curveStep (x, x1, memory, amount, 0, HardCurve (k));
}

float shapeStep (float x, int shape, float amount, float& x1, AntiderivativeMemory* memory, const SaturatorCurve& k) noexcept
{
    if (! k.active)
        return passThrough (x, x1, memory);
    return curveStep (x, x1, memory, amount, shape, ShapeCurve (k, shape));
}

// Base samples per pass of a run through a 4x shaper.
constexpr int runChunk = 32;

// count (up to Capacity) high-rate samples through an active curve, with the
// shaper's state: the same steps as count calls of curveStep in time order,
// with the antiderivative at every high-rate input taken in one loop first
// (each step's previous input is the step before's input, whose antiderivative
// is that step's; a step that takes the midpoint leaves it unused).
// curveRunSteps for a curve of the tanh family: count calls of
// tanhFamilyStep in time order, the weights of every input taken in one loop
// first and the mean slopes in another, the close steps through the curve
// at their midpoints as curveRunSteps takes them.
template <int Capacity, typename Curve>
void tanhFamilyRunSteps (float* values, int count, float& x1, AntiderivativeMemory& memory, float amount, int shape,
                         const Curve& curve) noexcept
{
    // inputs[j + 1] is step j's input, inputs[j] its previous one (x1 first).
    float inputs[static_cast<std::size_t> (Capacity) + 1];
    float arguments[static_cast<std::size_t> (Capacity) + 1];
    float weights[static_cast<std::size_t> (Capacity) + 1];
    inputs[0] = x1;
    arguments[0] = curve.argument (x1);
    for (int j = 1; j <= count; ++j)
    {
        inputs[j] = values[j - 1];
        arguments[j] = curve.argument (inputs[j]);
        weights[j] = tanhfamily::weightOf (arguments[j]);
    }
    weights[0] = memory.valid && memory.x == x1 && memory.amount == amount && memory.shape == shape
                     ? static_cast<float> (memory.value)
                     : tanhfamily::weightOf (arguments[0]);

    // The mean slopes in three loops, each of a part of meanTanh's chain, so
    // that the processor overlaps more steps of each. A close step's quotient
    // is left to the midpoint below (the few there are found afterwards).
    float deltas[static_cast<std::size_t> (Capacity)], steps[static_cast<std::size_t> (Capacity)];
    int closeCount = 0;
    for (int j = 0; j < count; ++j)
    {
        const float step = inputs[j + 1] - inputs[j];
        const bool close = std::abs (step) < closeSteps;
        closeCount += close ? 1 : 0;
        steps[j] = curve.argumentScale * (close ? 1.0f : step);
        deltas[j] = tanhfamily::deltaOf (arguments[j + 1], arguments[j], steps[j]);
        values[j] = tanhfamily::weightDifference (deltas[j], weights[j + 1], weights[j]);
    }
    for (int j = 0; j < count; ++j)
        values[j] = tanhfamily::logDifference (deltas[j], values[j], weights[j]);
    for (int j = 0; j < count; ++j)
        values[j] = curve.slope (inputs[j + 1], inputs[j], values[j] / steps[j]);
    for (int j = 0; j < count && closeCount > 0; ++j)
        if (std::abs (inputs[j + 1] - inputs[j]) < closeSteps)
            values[j] = static_cast<float> (curve.f ((static_cast<double> (inputs[j + 1]) + static_cast<double> (inputs[j])) * 0.5));

    x1 = inputs[count];
    memory.valid = true;
    memory.value = static_cast<double> (weights[count]);
    memory.x = x1;
    memory.amount = amount;
    memory.shape = shape;
}

template <int Capacity, typename Curve>
void curveRunSteps (float* values, int count, float& x1, AntiderivativeMemory& memory, float amount, int shape,
                    const Curve& curve) noexcept
{
    if (curve.floatSlopes())
    {
        tanhFamilyRunSteps<Capacity> (values, count, x1, memory, amount, shape, curve);
        return;
    }

    // inputs[j + 1] is step j's input, inputs[j] its previous one (x1 first),
    // so the previous inputs need no copy of their own.
    double inputs[static_cast<std::size_t> (Capacity) + 1];
    const double* current = inputs + 1;
    const double* previous = inputs;
    double antiderivatives[static_cast<std::size_t> (Capacity) + 1];
    inputs[0] = static_cast<double> (x1);
    for (int j = 0; j < count; ++j)
        inputs[j + 1] = static_cast<double> (values[j]);
    for (int j = 0; j < count; ++j)
        antiderivatives[j + 1] = curve.bigF (current[j]);
    antiderivatives[0] = memory.valid && memory.x == x1 && memory.amount == amount && memory.shape == shape
                             ? memory.value
                             : curve.bigF (previous[0]);

    // The mean slopes side by side; a step too short for the quotient takes the
    // curve at its midpoint instead. The steps that take the midpoint are
    // marked a bit each in words of 64 steps, so that the few there are are
    // found a word at a time.
    double slopes[static_cast<std::size_t> (Capacity)];
    constexpr int words = (Capacity + 63) / 64;
    std::uint64_t midpoint[static_cast<std::size_t> (words)] {};
    std::uint64_t midpoints = 0;
    for (int w = 0; 64 * w < count; ++w)
    {
        const int end = std::min (count, 64 * w + 64);
        std::uint64_t marks = 0;
        for (int j = 64 * w; j < end; ++j)
        {
            const double d = current[j] - previous[j];
            const bool close = std::abs (d) < 1.0e-6;
            marks |= (close ? std::uint64_t { 1 } : std::uint64_t { 0 }) << (j - 64 * w);
            slopes[j] = (antiderivatives[j + 1] - antiderivatives[j]) / (close ? 1.0 : d);
        }
        midpoint[w] = marks;
        midpoints |= marks;
    }
    if (midpoints != 0)
    {
        // The midpoints are gathered, taken through the curve eight at a time
        // (side by side in vector registers, as the antiderivatives are; the
        // padding is a harmless zero) and put back in their steps.
        constexpr int room = (Capacity + 7) / 8 * 8;
        int steps[static_cast<std::size_t> (room)];
        alignas (64) double points[static_cast<std::size_t> (room)];
        int found = 0;
        for (int w = 0; w < words; ++w)
            for (auto marks = midpoint[w]; marks != 0; marks &= marks - 1)
            {
                const int j = 64 * w + std::countr_zero (marks);
                steps[found] = j;
                points[found] = (current[j] + previous[j]) * 0.5;
                ++found;
            }
        const int padded = (found + 7) & ~7;
        for (int i = found; i < padded; ++i)
            points[i] = 0.0;
        for (int k = 0; k < padded; k += 8)
            for (int i = k; i < k + 8; ++i)
                points[i] = curve.f (points[i]);
        for (int i = 0; i < found; ++i)
            slopes[steps[i]] = points[i];
    }

    for (int j = 0; j < count; ++j)
        values[j] = static_cast<float> (slopes[j]);

    // What the last step leaves: its antiderivative for the next step, unless
    // it took the midpoint.
    x1 = static_cast<float> (current[count - 1]);
    memory.valid = ! (std::abs (current[count - 1] - previous[count - 1]) < 1.0e-6);
    memory.value = antiderivatives[count];
    memory.x = x1;
    memory.amount = amount;
    memory.shape = shape;
}

// The L high-rate samples of one base sample.
template <int L, typename Curve>
void curveSteps (float* values, float& x1, AntiderivativeMemory& memory, float amount, int shape, const Curve& curve) noexcept
{
    curveRunSteps<L> (values, L, x1, memory, amount, shape, curve);
}

template <int L>
void passThroughSteps (const float* values, float& x1, AntiderivativeMemory& memory) noexcept
{
    x1 = values[L - 1];
    memory.valid = false;
}

// One base sample of an oversampled shaper through its curve.
template <int L, typename Curve>
float oversampledCurve (OversampledShaper& shaper, float x, const SaturatorCurve& k, float amount, int shape,
                        const Curve& curve) noexcept
{
    float values[static_cast<std::size_t> (L)] {};
    shaper.upsample<L> (x, values);
    if (k.active)
        curveSteps<L> (values, shaper.x1, shaper.memory, amount, shape, curve);
    else
        passThroughSteps<L> (values, shaper.x1, shaper.memory);
    return shaper.decimate<L> (values);
}

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #define BREVALON_WIDE_RUNS 1
// The FIR halves of four base samples at once in AVX-512, one base sample in
// each 128-bit quarter, each quarter with the operations of the SSE2 form.
// newest[g - m]: the input m samples back from base sample g.
__attribute__ ((target ("avx512f,avx512dq,avx512vl"))) inline void upsampleFour (const float* newest, const float* taps,
                                                                                 float* values) noexcept
{
    const __m512i spread = _mm512_setr_epi32 (0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    __m512 sums = _mm512_setzero_ps();
    for (int m = 0; m < 8; ++m)
    {
        const __m512 inputs = _mm512_permutexvar_ps (spread, _mm512_castps128_ps512 (_mm_loadu_ps (newest - m)));
        sums = _mm512_add_ps (sums, _mm512_mul_ps (_mm512_broadcast_f32x4 (_mm_loadu_ps (taps + 4 * m)), inputs));
    }
    _mm512_storeu_ps (values, _mm512_mul_ps (_mm512_set1_ps (4.0f), sums));
}

// history + 12 - 4 g: the newest-first window of base sample g (its 32 taps
// in a row), so one load holds a slice of all four windows.
__attribute__ ((target ("avx512f,avx512dq,avx512vl"))) inline void decimateFour (const float* history, const float* taps,
                                                                                 float* out) noexcept
{
    __m512 partial = _mm512_setzero_ps();
    for (int i = 0; i < 32; i += 4)
        partial = _mm512_add_ps (partial, _mm512_mul_ps (_mm512_loadu_ps (history + i),
                                                         _mm512_broadcast_f32x4 (_mm_loadu_ps (taps + i))));
    const __m512 pairs = _mm512_add_ps (partial, _mm512_permute_ps (partial, _MM_SHUFFLE (2, 3, 0, 1)));
    const __m512 sums = _mm512_add_ps (pairs, _mm512_permute_ps (pairs, _MM_SHUFFLE (1, 0, 3, 2)));
    const __m512 picked = _mm512_permutexvar_ps (_mm512_setr_epi32 (12, 8, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), sums);
    _mm_storeu_ps (out, _mm512_castps512_ps128 (picked));
}
// The FIR halves of two base samples at once in AVX2, one base sample in each
// 128-bit half, each half with the operations of the SSE2 form (no FMA is
// enabled). newest[g - m]: the input m samples back from base sample g.
__attribute__ ((target ("avx2"))) inline void upsampleTwo (const float* newest, const float* taps, float* values) noexcept
{
    const __m256i spread = _mm256_setr_epi32 (0, 0, 0, 0, 1, 1, 1, 1);
    __m256 sums = _mm256_setzero_ps();
    for (int m = 0; m < 8; ++m)
    {
        // (Two floats of any alignment: the 64-bit integer load has no
        // alignment of its own.)
        const __m128 pair = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (newest - m)));
        const __m256 inputs = _mm256_permutevar8x32_ps (_mm256_castps128_ps256 (pair), spread);
        sums = _mm256_add_ps (sums, _mm256_mul_ps (_mm256_broadcast_ps (reinterpret_cast<const __m128*> (taps + 4 * m)), inputs));
    }
    _mm256_storeu_ps (values, _mm256_mul_ps (_mm256_set1_ps (4.0f), sums));
}

// history: the newest-first window of the later of two base samples (its
// 32 taps in a row; the earlier one's starts 4 on), so one load holds a slice
// of both windows (the later base sample's in the lower half). out[0] is the
// earlier base sample's output, out[1] the later one's.
__attribute__ ((target ("avx2"))) inline void decimateTwo (const float* history, const float* taps, float* out) noexcept
{
    __m256 partial = _mm256_setzero_ps();
    for (int i = 0; i < 32; i += 4)
        partial = _mm256_add_ps (partial, _mm256_mul_ps (_mm256_loadu_ps (history + i),
                                                         _mm256_broadcast_ps (reinterpret_cast<const __m128*> (taps + i))));
    const __m256 pairs = _mm256_add_ps (partial, _mm256_permute_ps (partial, _MM_SHUFFLE (2, 3, 0, 1)));
    const __m256 sums = _mm256_add_ps (pairs, _mm256_permute_ps (pairs, _MM_SHUFFLE (1, 0, 3, 2)));
    out[0] = _mm_cvtss_f32 (_mm256_extractf128_ps (sums, 1));
    out[1] = _mm256_cvtss_f32 (sums);
}
#else
 #define BREVALON_WIDE_RUNS 0
#endif

// upsample<4> of count base samples, x in time order, into values (4 per base
// sample): each window of eight inputs is read from one line of the history
// and the run, and the ring is left as count calls would leave it.
template <int Width>
void upsampleRun (OversampledShaper& shaper, const float* x, int count, float* values) noexcept
{
    const float* taps = firKernel (4).taps;
    float line[runChunk + 7]; // oldest first: the seven inputs before the run, then the run
    for (int m = 1; m < 8; ++m)
        line[7 - m] = shaper.input[shaper.inputHead + m - 1];
    std::copy (x, x + count, line + 7);

    int b = 0;
#if BREVALON_WIDE_RUNS
    if constexpr (Width == 2)
        for (; b + 4 <= count; b += 4)
            upsampleFour (line + 7 + b, taps, values + 4 * b);
    if constexpr (Width >= 1)
        for (; b + 2 <= count; b += 2)
            upsampleTwo (line + 7 + b, taps, values + 4 * b);
#endif
    for (; b < count; ++b)
    {
        const float* newest = line + 7 + b; // newest[-m]: the input m samples back
#if BREVALON_SHAPER_SSE2
        __m128 sums = _mm_setzero_ps();
        for (int m = 0; m < 8; ++m)
            sums = _mm_add_ps (sums, _mm_mul_ps (_mm_loadu_ps (taps + 4 * m), _mm_set1_ps (newest[-m])));
        _mm_storeu_ps (values + 4 * b, _mm_mul_ps (_mm_set1_ps (4.0f), sums));
#else
        float sums[4] {};
        for (int m = 0; m < 8; ++m)
            for (int j = 0; j < 4; ++j)
                sums[j] += taps[m * 4 + j] * newest[-m];
        for (int j = 0; j < 4; ++j)
            values[4 * b + j] = 4.0f * sums[j];
#endif
    }

    const int head = ((shaper.inputHead - count) % 8 + 8) % 8;
    float newest[8]; // newest first
    for (int m = 0; m < 8; ++m)
        newest[m] = line[7 + count - 1 - m];
    std::copy (newest, newest + 8, shaper.input + head);
    std::copy (newest, newest + 8 - head, shaper.input + head + 8);
    std::copy (newest + 8 - head, newest + 8, shaper.input);
    shaper.inputHead = head;
}

// decimate<4> of count base samples whose high-rate outputs are values (4 per
// base sample, in time order). The window of each base sample is read from one
// newest-first line of the run's outputs and the history before them, rather
// than from the ring just written (a vector read of values written one by one
// would wait for them); the ring is left as count calls would leave it.
template <int Width>
void decimateRun (OversampledShaper& shaper, const float* values, int count, float* out) noexcept
{
    constexpr int n = 32;
    const float* taps = firKernel (4).taps;
    float line[4 * runChunk + n];
    const int fresh = 4 * count;
    for (int i = 0; i < fresh; ++i)
        line[i] = values[fresh - 1 - i];
    std::copy (shaper.upsampled + shaper.upsampledHead, shaper.upsampled + shaper.upsampledHead + n, line + fresh);

    int b = 0;
#if BREVALON_WIDE_RUNS
    if constexpr (Width == 2)
        for (; b + 4 <= count; b += 4)
            decimateFour (line + 4 * (count - 4 - b), taps, out + b);
    if constexpr (Width >= 1)
        for (; b + 2 <= count; b += 2)
            decimateTwo (line + 4 * (count - 2 - b), taps, out + b);
#endif
    for (; b < count; ++b)
    {
        const float* history = line + 4 * (count - 1 - b);
#if BREVALON_SHAPER_SSE2
        __m128 partial = _mm_setzero_ps();
        for (int i = 0; i < n; i += 4)
            partial = _mm_add_ps (partial, _mm_mul_ps (_mm_loadu_ps (history + i), _mm_loadu_ps (taps + i)));
        const __m128 pairs = _mm_add_ps (partial, _mm_shuffle_ps (partial, partial, _MM_SHUFFLE (2, 3, 0, 1)));
        out[b] = _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
#else
        float partial[4] {};
        for (int i = 0; i < n; i += 4)
            for (int lane = 0; lane < 4; ++lane)
                partial[lane] += history[i + lane] * taps[i + lane];
        out[b] = (partial[0] + partial[1]) + (partial[2] + partial[3]);
#endif
    }

    // The ring from the new head on is the line's first n values, and each
    // half of the doubled ring holds the same ring.
    const int head = ((shaper.upsampledHead - fresh) % n + n) % n;
    std::copy (line, line + n, shaper.upsampled + head);
    std::copy (line, line + n - head, shaper.upsampled + head + n);
    std::copy (line + n - head, line + n, shaper.upsampled);
    shaper.upsampledHead = head;
}

// count base samples of a 4x shaper through its curve, in place: the same
// as count calls of oversampledCurve<4>. The two FIR halves keep separate
// histories, so all upsampling may come before the curve and all decimation
// after it.
template <int Width, typename Curve>
void oversampledCurveRun (OversampledShaper& shaper, float* values, int count, const SaturatorCurve& k, float amount,
                          int shape, const Curve& curve) noexcept
{
    float high[4 * runChunk];
    for (int done = 0; done < count; done += runChunk)
    {
        const int m = std::min (runChunk, count - done);
        float* base = values + done;
        upsampleRun<Width> (shaper, base, m, high);
        if (k.active)
            curveRunSteps<4 * runChunk> (high, 4 * m, shaper.x1, shaper.memory, amount, shape, curve);
        else
            passThroughSteps<4> (high + 4 * (m - 1), shaper.x1, shaper.memory);
        decimateRun<Width> (shaper, high, m, base);
    }
}

} // namespace

float biasedTanhAdaa (float x, float amount, float& x1, AntiderivativeMemory* memory) noexcept
{
    return biasedStep (x, amount, x1, memory, biasedCurve (amount));
}

float hardTanhAdaa (float x, float& x1, float amount, AntiderivativeMemory* memory) noexcept
{
    return hardStep (x, x1, amount, memory, hardCurve (amount));
}

float shapeAdaa (float x, int shape, float amount, float& x1, AntiderivativeMemory* memory) noexcept
{
    return shapeStep (x, shape, amount, x1, memory, shapeCurve (shape, amount));
}

float biasedTanhAdaa (float x, float amount, float& x1) noexcept
{
    return biasedTanhAdaa (x, amount, x1, nullptr);
}

float hardTanhAdaa (float x, float& x1, float amount) noexcept
{
    return hardTanhAdaa (x, x1, amount, nullptr);
}

float shapeAdaa (float x, int shape, float amount, float& x1) noexcept
{
    return shapeAdaa (x, shape, amount, x1, nullptr);
}

void designFir (FirKernel& kernel, int factor) noexcept
{
    const int l = factor > 3 ? 4 : 2;
    const int n = 8 * l;
    const auto centre = static_cast<double> (n - 1) * 0.5;
    const auto lf = static_cast<double> (l);
    const auto i0Beta = besselI0 (7.0);

    double taps[32] {};
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        // |t| keeps the two halves bit-identical.
        const auto t = std::abs (static_cast<double> (i) - centre);
        const auto arg = pi * t / lf;
        const auto sinc = t == 0.0 ? 1.0 : std::sin (arg) / arg;
        const auto r = t / centre;
        const auto w = besselI0 (7.0 * std::sqrt (std::max (1.0 - r * r, 0.0))) / i0Beta;
        taps[i] = (1.0 / lf) * sinc * w;
        sum += taps[i];
    }

    kernel = FirKernel {};
    kernel.count = n;
    for (int i = 0; i < n; ++i)
        kernel.taps[i] = static_cast<float> (taps[i] / sum);
}

namespace
{
// Both kernels are designed once when the program loads, so that no render
// ever builds them or waits for another thread to finish building them.
struct Kernels
{
    FirKernel twoTimes;
    FirKernel fourTimes;

    Kernels() noexcept
    {
        designFir (twoTimes, 2);
        designFir (fourTimes, 4);
    }
};

const Kernels designedKernels;
} // namespace

const FirKernel& firKernel (int factor) noexcept
{
    return factor > 3 ? designedKernels.fourTimes : designedKernels.twoTimes;
}

int oversamplingFactor (float normalised) noexcept
{
    if (! (normalised >= 0.0f))
        return 1;

    const auto i = static_cast<int> (std::min (normalised, 1.0f) * 3.0f);
    return i == 0 ? 1 : (i == 1 ? 2 : 4);
}
} // namespace kernels

void OversampledShaper::reset() noexcept
{
    // The curve constants are a pure function of the amount, not state: they
    // survive (a call in progress may hold them).
    const auto kept = curve;
    *this = OversampledShaper {};
    curve = kept;
}

// The curve's constants are derived again only when the amount (or the curve)
// changes; an amount that is not a number never matches and is derived afresh.
namespace
{
std::atomic<int> widestShaperInstructions { 2 };

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
// One base sample of a 4x shaper compiled for AVX2 (its vector code in the VEX
// forms, with fewer moves): the same IEEE operations on every value (no FMA is
// enabled), so the same result.
template <int L, typename Curve>
__attribute__ ((target ("avx2"), flatten)) float oversampledCurveAvx2 (OversampledShaper& shaper, float x,
                                                                      const kernels::SaturatorCurve& k, float amount,
                                                                      int shape, const Curve& curve) noexcept
{
    return kernels::oversampledCurve<L> (shaper, x, k, amount, shape, curve);
}

// A run of base samples of a 4x shaper, compiled for AVX2 and for AVX-512
// (eight antiderivatives at once); again the same operations on every value
// (AVX-512 brings FMA along; the build turns contraction off for this file).
template <typename Curve>
__attribute__ ((target ("avx2"), flatten)) void oversampledCurveRunAvx2 (OversampledShaper& shaper, float* values, int count,
                                                                        const kernels::SaturatorCurve& k, float amount,
                                                                        int shape, const Curve& curve) noexcept
{
    kernels::oversampledCurveRun<1> (shaper, values, count, k, amount, shape, curve);
}

template <typename Curve>
__attribute__ ((target ("avx512f,avx512dq,avx512vl"), flatten)) void
    oversampledCurveRunAvx512 (OversampledShaper& shaper, float* values, int count, const kernels::SaturatorCurve& k,
                               float amount, int shape, const Curve& curve) noexcept
{
    kernels::oversampledCurveRun<2> (shaper, values, count, k, amount, shape, curve);
}

// Asked once at program load, so the audio thread never meets the guard of a
// function-local static on its first driven sample.
const bool avx2Present = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
const bool avx512Present = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512dq") != 0
           && __builtin_cpu_supports ("avx512vl") != 0;
}();

bool wideCurves() noexcept
{
    return avx2Present && widestShaperInstructions.load (std::memory_order_relaxed) >= 1;
}

bool widestCurves() noexcept
{
    return avx512Present && widestShaperInstructions.load (std::memory_order_relaxed) >= 2;
}
 #define BREVALON_WIDE_CURVES 1
#else
 #define BREVALON_WIDE_CURVES 0
#endif

template <typename Curve>
float processCurve (OversampledShaper& shaper, float x, int oversampling, const kernels::SaturatorCurve& k, float amount, int shape,
                    const Curve& curve) noexcept
{
    const auto l = kernels::shaperFactor (oversampling);
    if (l != shaper.factor)
    {
        shaper.reset();
        shaper.factor = l;
    }
    if (l == 1)
    {
        if (! k.active)
            return kernels::passThrough (x, shaper.x1, &shaper.memory);
        return kernels::curveStep (x, shaper.x1, &shaper.memory, amount, shape, curve);
    }
    if (l == 2)
        return kernels::oversampledCurve<2> (shaper, x, k, amount, shape, curve);
#if BREVALON_WIDE_CURVES
    if (wideCurves())
        return oversampledCurveAvx2<4> (shaper, x, k, amount, shape, curve);
#endif
    return kernels::oversampledCurve<4> (shaper, x, k, amount, shape, curve);
}

// processCurve on count base samples in place.
template <typename Curve>
void processCurveRun (OversampledShaper& shaper, float* values, int count, int oversampling, const kernels::SaturatorCurve& k,
                      float amount, int shape, const Curve& curve) noexcept
{
    if (count < 1)
        return;
    if (kernels::shaperFactor (oversampling) != 4)
    {
        for (int i = 0; i < count; ++i)
            values[i] = processCurve (shaper, values[i], oversampling, k, amount, shape, curve);
        return;
    }
    if (shaper.factor != 4)
    {
        shaper.reset();
        shaper.factor = 4;
    }
#if BREVALON_WIDE_CURVES
    if (widestCurves())
        return oversampledCurveRunAvx512 (shaper, values, count, k, amount, shape, curve);
    if (wideCurves())
        return oversampledCurveRunAvx2 (shaper, values, count, k, amount, shape, curve);
#endif
    kernels::oversampledCurveRun<0> (shaper, values, count, k, amount, shape, curve);
}
} // namespace

void kernels::limitShaperInstructions (int widest) noexcept
{
    widestShaperInstructions.store (widest, std::memory_order_relaxed);
}

float OversampledShaper::processHardTanh (float x, int oversampling, float amount) noexcept
{
    if (curve.kind != 1 || ! (curve.amount == amount))
        curve = kernels::hardCurve (amount);
    return processCurve (*this, x, oversampling, curve, amount, 0, kernels::HardCurve (curve));
}

float OversampledShaper::processBiasedTanh (float x, int oversampling, float amount) noexcept
{
    if (curve.kind != 2 || ! (curve.amount == amount))
        curve = kernels::biasedCurve (amount);
    return processCurve (*this, x, oversampling, curve, amount, 0, kernels::BiasedCurve (curve));
}

float OversampledShaper::processShape (float x, int oversampling, int shape, float amount) noexcept
{
    if (curve.kind != 10 + shape || ! (curve.amount == amount))
        curve = kernels::shapeCurve (shape, amount);
    return processCurve (*this, x, oversampling, curve, amount, shape, kernels::ShapeCurve (curve, shape));
}

void OversampledShaper::processHardTanhRun (float* values, int count, int oversampling, float amount) noexcept
{
    if (curve.kind != 1 || ! (curve.amount == amount))
        curve = kernels::hardCurve (amount);
    processCurveRun (*this, values, count, oversampling, curve, amount, 0, kernels::HardCurve (curve));
}

void OversampledShaper::processBiasedTanhRun (float* values, int count, int oversampling, float amount) noexcept
{
    if (curve.kind != 2 || ! (curve.amount == amount))
        curve = kernels::biasedCurve (amount);
    processCurveRun (*this, values, count, oversampling, curve, amount, 0, kernels::BiasedCurve (curve));
}

void OversampledShaper::processShapeRun (float* values, int count, int oversampling, int shape, float amount) noexcept
{
    if (curve.kind != 10 + shape || ! (curve.amount == amount))
        curve = kernels::shapeCurve (shape, amount);
    processCurveRun (*this, values, count, oversampling, curve, amount, shape, kernels::ShapeCurve (curve, shape));
}

namespace fxrack
{
float driveShape (int type, float gain, float x) noexcept
{
    switch (type)
    {
        case 1: return std::clamp (gain * x, -1.0f, 1.0f);
        case 2: return std::tanh ((x >= 0.0f ? gain : 0.55f * gain) * x);
        case 3: return std::tanh (gain * x + 0.12f * x * x * x);
        case 4: return std::atan (gain * x) * (2.0f / static_cast<float> (kernels::pi));
        default: return std::tanh (gain * x);
    }
}

float ruinShape (int mode, float x) noexcept
{
    switch (mode)
    {
        case 0: return std::sin (x * static_cast<float> (kernels::pi) * 0.5f);
        case 1: return std::clamp (x, -0.7f, 1.0f);
        default: return std::clamp (2.0f * std::abs (x) - 1.0f, -1.0f, 1.0f);
    }
}

int crushBits (float normalised) noexcept
{
    static constexpr int depths[] { 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 16 };

    if (! (normalised >= 0.0f))
        return depths[0];

    const auto i = static_cast<int> (std::min (normalised, 1.0f) * 10.0f + 0.5f);
    return depths[std::min (i, 10)];
}

float crushQuantise (float x, int bits) noexcept
{
    const auto q = std::exp2 (static_cast<float> (std::clamp (bits, 1, 24) - 1));
    return std::round (q * std::clamp (x, -1.0f, 1.0f)) / q;
}
} // namespace fxrack
} // namespace brevalon
