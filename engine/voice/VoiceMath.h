#pragma once

// Small numeric helpers of the voice code.

#include <algorithm>
#include <cmath>

namespace brevalon::voicemath
{
inline constexpr float pi = 3.14159265358979323846f;
inline constexpr float twoPi = 6.28318530717958647692f;
inline constexpr float sqrt2 = 1.41421356237309504880f;

// Limits v to 0..1; NaN reads as 0.
inline float clampUnit (float v) noexcept { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Limits v to lo..hi; NaN reads as lo.
inline float clampTo (float v, float lo, float hi) noexcept { return v > lo ? (v < hi ? v : hi) : lo; }

inline float fraction (float v) noexcept { return v - std::floor (v); }
inline double fraction (double v) noexcept { return v - std::floor (v); }

// 2^x, with the common exponent 0 (whose power is exactly 1) taken without the call.
inline float exp2OrOne (float x) noexcept { return x == 0.0f ? 1.0f : std::exp2 (x); }

// A generator's 0..1 draw as -1..1, kept below 1.
inline float bipolar (float unit) noexcept { return 2.0f * std::min (unit, 0.9999999f) - 1.0f; }
} // namespace brevalon::voicemath
