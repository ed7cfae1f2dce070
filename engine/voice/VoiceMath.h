#pragma once

// Small numeric helpers of the voice code.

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

// Index of a choice with n entries from its normalised value (0 below 0).
inline int choiceIndex (float v, int n) noexcept
{
    if (! (v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return n - 1;
    const int i = static_cast<int> (v * static_cast<float> (n));
    return i < n - 1 ? i : n - 1;
}
} // namespace brevalon::voicemath
