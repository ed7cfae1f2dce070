#pragma once

// Small helpers of the wave generators (the catalogue and the shape variants).
//
// A shape is sampled 16,384 times per frame, so its functions are written
// without branches and without library calls (FastMath.h): a loop over the
// samples then runs in vector registers (the files that sample shapes are
// compiled with -fno-trapping-math, so that comparisons may become selections).

#include "engine/wavetables/FastMath.h"
#include "engine/wavetables/WavetableBuilding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brevalon::wavemath
{
using fastmath::pi;
using fastmath::twoPi;
using fastmath::roundNearest;
using fastmath::floorOf;
using fastmath::lesser;
using fastmath::greater;
using fastmath::clampTo;
using fastmath::select;
using fastmath::sin2pi;
using fastmath::cos2pi;
using fastmath::expOf;
using fastmath::logOf;

// x^y for x >= 0 and y > 0 (0 for x = 0).
inline double powOf (double x, double y) noexcept
{
    const bool positive = x > 0.0;
    const double v = expOf (y * logOf (positive ? x : 1.0));
    return select (positive, v, 0.0);
}

inline double tanhOf (double x) noexcept
{
    const double a = lesser (std::abs (x), 40.0);
    return std::copysign (1.0 - 2.0 / (expOf (2.0 * a) + 1.0), x);
}

inline double fracOf (double u) noexcept { return u - floorOf (u); }

inline double frac (double u) { return fracOf (u); }
inline double saw (double u) { return 2.0 * fracOf (u) - 1.0; }
inline double tri (double u) { return 4.0 * std::abs (fracOf (u) - 0.5) - 1.0; }
inline double clamp01 (double u) { return clampTo (u, 0.0, 1.0); }

// (2 / pi) asin (sin (z)) written as the triangle it is: z for |z| <= pi / 2,
// folding back beyond, period 2 pi (w = 2 z / pi is its argument in quarter turns).
inline double foldedSineOf (double z) noexcept
{
    const double w = z * (2.0 / pi);
    const double m = (w + 1.0) - 4.0 * floorOf ((w + 1.0) * 0.25);
    return 1.0 - std::abs (m - 2.0);
}

// Rounding to the nearest integer with halves away from zero (std::round).
inline double roundHalfAway (double x) noexcept
{
    const double a = std::abs (x);
    const double whole = floorOf (a);
    return std::copysign (whole + (a - whole >= 0.5 ? 1.0 : 0.0), x);
}

// The Hann-windowed burst of the shape variants (grain).
inline double grainOf (double t, double offset, double width, double cycles) noexcept
{
    const double u = fracOf (t - offset);
    const double turns = u / width;
    return select (u >= width, 0.0, sin2pi (cycles * turns) * (0.5 - 0.5 * cos2pi (turns)));
}

// A frame rendered from its partials and normalised.
inline std::vector<float> renderNormalised (const std::vector<Partial>& partials)
{
    auto frame = renderPartials (partials);
    normaliseFrame (frame);
    return frame;
}
} // namespace brevalon::wavemath
