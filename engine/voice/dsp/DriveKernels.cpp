#include "engine/voice/dsp/DriveKernels.h"

#include <algorithm>
#include <cmath>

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

double logCosh (double x) noexcept
{
    const auto a = std::abs (x);
    // Beyond 18 the correction term is below half a unit in the last place of a,
    // so skipping it changes nothing.
    if (a > 18.0)
        return a - ln2;
    return a + std::log1p (std::exp (-2.0 * a)) - ln2;
}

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
        k.e = 4.0 * k.c + 1.0;
    return k;
}

// The curves with their constants; a curve that is not active passes x through.
float biasedStep (float x, float amount, float& x1, AntiderivativeMemory* memory, const SaturatorCurve& k) noexcept
{
    if (! k.active)
        return passThrough (x, x1, memory);

    const auto c = k.c, b = k.b, e = k.e, t = k.t, s = k.s;
    return antiderivativeStep (
        x, x1, memory, amount, 0,
        [=] (double v) { return (1.0 - c) * v + c * (std::tanh (e * v + b) - t) / s; },
        [=] (double v) { return (1.0 - c) * v * v * 0.5 + c * (logCosh (e * v + b) / e - v * t) / s; });
}

float hardStep (float x, float& x1, float amount, AntiderivativeMemory* memory, const SaturatorCurve& k) noexcept
{
    if (! k.active)
        return passThrough (x, x1, memory);

    const auto e = k.e, n = k.n;
    return antiderivativeStep (
        x, x1, memory, amount, 0,
        [=] (double v) { return std::tanh (e * v) * n; },
        [=] (double v) { return logCosh (e * v) * n / e; });
}

float shapeStep (float x, int shape, float amount, float& x1, AntiderivativeMemory* memory, const SaturatorCurve& k) noexcept
{
    if (! k.active)
        return passThrough (x, x1, memory);

    const auto c = k.c, e = k.e;

    // g: the curve of v = e x; bigG: its antiderivative in v.
    auto g = [shape] (double v) -> double {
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
    };

    auto bigG = [shape] (double v) -> double {
        switch (shape)
        {
            case 1: return logCosh (v);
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
            case 4: return v >= 0.0 ? logCosh (v) : 0.55 * logCosh (v);
            default: return v * v * 0.5;
        }
    };

    return antiderivativeStep (
        x, x1, memory, amount, shape,
        [=] (double v) { return (1.0 - c) * v + c * g (e * v) / e; },
        [=] (double v) { return (1.0 - c) * v * v * 0.5 + c * bigG (e * v) / (e * e); });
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
float OversampledShaper::processHardTanh (float x, int oversampling, float amount) noexcept
{
    if (curve.kind != 1 || ! (curve.amount == amount))
        curve = kernels::hardCurve (amount);
    const auto& k = curve;
    return process (x, oversampling,
                    [this, amount, &k] (float v, float& state) { return kernels::hardStep (v, state, amount, &memory, k); });
}

float OversampledShaper::processBiasedTanh (float x, int oversampling, float amount) noexcept
{
    if (curve.kind != 2 || ! (curve.amount == amount))
        curve = kernels::biasedCurve (amount);
    const auto& k = curve;
    return process (x, oversampling,
                    [this, amount, &k] (float v, float& state) { return kernels::biasedStep (v, amount, state, &memory, k); });
}

float OversampledShaper::processShape (float x, int oversampling, int shape, float amount) noexcept
{
    if (curve.kind != 10 + shape || ! (curve.amount == amount))
        curve = kernels::shapeCurve (shape, amount);
    const auto& k = curve;
    return process (x, oversampling, [this, shape, amount, &k] (float v, float& state) {
        return kernels::shapeStep (v, shape, amount, state, &memory, k);
    });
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
