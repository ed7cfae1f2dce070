#pragma once

// The EQ effect's second-order sections (Audio EQ Cookbook coefficients), in
// one place for the effect and for whoever draws its response: the "sub"
// high-pass, the shelves and the peaking band, normalised by a0, and their
// magnitude at a frequency. No allocation: safe on the audio thread.

#include "engine/effects/FxSlotState.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace brevalon::fxrack
{
// The normalised angle of hz at sr, kept inside 0.0001 .. 3.1.
inline double eqAngularFrequency (double hz, double sr) noexcept
{
    return std::clamp (6.283185307179586476925 * hz / sr, 0.0001, 3.1);
}

struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    static Biquad fromRaw (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        return { static_cast<float> (b0 / a0), static_cast<float> (b1 / a0), static_cast<float> (b2 / a0),
                 static_cast<float> (a1 / a0), static_cast<float> (a2 / a0) };
    }

    // Direct form I.
    float run (BiquadMemory& m, float x) const noexcept
    {
        const float y = b0 * x + b1 * m.x1 + b2 * m.x2 - a1 * m.y1 - a2 * m.y2;
        m.x2 = m.x1;
        m.x1 = x;
        m.y2 = m.y1;
        m.y1 = y;
        return y;
    }

    // |H| at hz for the sample rate sr.
    double magnitude (double hz, double sr) const noexcept
    {
        const std::complex<double> z = std::polar (1.0, -eqAngularFrequency (hz, sr));
        const auto num = (double) b0 + (double) b1 * z + (double) b2 * z * z;
        const auto den = 1.0 + (double) a1 * z + (double) a2 * z * z;
        return std::abs (num) / std::abs (den);
    }
};

inline Biquad subHighPass (double hz, double sr) noexcept
{
    const double w0 = eqAngularFrequency (hz, sr);
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / 1.414;
    return Biquad::fromRaw ((1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
}

inline Biquad shelf (bool high, double hz, double gainDb, double q, double sr) noexcept
{
    const double w0 = eqAngularFrequency (hz, sr);
    const double cw = std::cos (w0);
    const double a = std::pow (10.0, gainDb / 40.0);
    const double beta = 2.0 * std::sqrt (a) * std::sin (w0) / (2.0 * q); // 2 sqrt(A) alpha
    const double s = high ? 1.0 : -1.0; // the sign of the (A - 1) cos w0 terms
    return Biquad::fromRaw (a * ((a + 1.0) + s * (a - 1.0) * cw + beta), -s * 2.0 * a * ((a - 1.0) + s * (a + 1.0) * cw),
                            a * ((a + 1.0) + s * (a - 1.0) * cw - beta), (a + 1.0) - s * (a - 1.0) * cw + beta,
                            s * 2.0 * ((a - 1.0) - s * (a + 1.0) * cw), (a + 1.0) - s * (a - 1.0) * cw - beta);
}

inline Biquad peak (double hz, double gainDb, double q, double sr) noexcept
{
    const double w0 = eqAngularFrequency (hz, sr);
    const double cw = std::cos (w0);
    const double a = std::pow (10.0, gainDb / 40.0);
    const double alpha = std::sin (w0) / (2.0 * q);
    return Biquad::fromRaw (1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a);
}
} // namespace brevalon::fxrack
