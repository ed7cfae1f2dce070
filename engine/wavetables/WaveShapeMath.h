#pragma once

// Small helpers of the wave generators (the catalogue and the shape variants).

#include "engine/wavetables/WavetableBuilding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brevalon::wavemath
{
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double twoPi = 2.0 * pi;

inline double frac (double u) { return u - std::floor (u); }
inline double saw (double u) { return 2.0 * frac (u) - 1.0; }
inline double tri (double u) { return 4.0 * std::abs (frac (u) - 0.5) - 1.0; }
inline double clamp01 (double u) { return std::clamp (u, 0.0, 1.0); }

// A frame rendered from its partials and normalised.
inline std::vector<float> renderNormalised (const std::vector<Partial>& partials)
{
    auto frame = renderPartials (partials);
    normaliseFrame (frame);
    return frame;
}
} // namespace brevalon::wavemath
