#pragma once

#include <atomic>
#include <cmath>

// Reading the live values of bound parameters. A pointer is null when its ID
// is missing from the layout; a value that is not finite never reaches the
// audio path. Safe on any thread.
namespace brevalon::params
{
// The parameter's value, or the fallback when it is unbound or not finite.
inline float readOr (const std::atomic<float>* p, float fallback) noexcept
{
    if (p == nullptr)
        return fallback;
    const float v = p->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : fallback;
}

// Limited to 0..1; NaN gives 0.
inline float unit (float v) noexcept
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

inline float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}
} // namespace brevalon::params
