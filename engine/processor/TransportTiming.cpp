/*
 * Maps control values to rates and times along two paths. Synced conversions pick a table row and
 * apply a tempo kept at 1 bpm or more, while free ones raise a constant to the control value,
 * giving an exponential sweep. No state is kept between calls.
 */
#include "engine/processor/TransportTiming.h"

#include "engine/params/LiveValue.h"
#include "engine/params/ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace brevalon::timing
{
namespace
{
    using params::unit;

    double positiveTempo (double bpm) noexcept
    {
        return std::isfinite (bpm) ? std::max (1.0, bpm) : 120.0;
    }
} // namespace

double lfoRateHz (float v, bool synced, double bpm) noexcept
{
    v = unit (v);
    if (synced)
        return syncedRate (divisionIndex (v), positiveTempo (bpm));
    if (v <= 0.0f)
        return 0.0;
    return 0.01 * std::pow (6000.0, static_cast<double> (v));
}

double lfoTimeSeconds (float v, bool synced, double bpm) noexcept
{
    v = unit (v);
    if (synced)
    {
        const int row = choiceIndexFromNormalised (v, (int) barDivisions.size());
        return barDivisions[(size_t) row].beats * 60.0 / positiveTempo (bpm);
    }
    // At v = 0 the power is 1, giving 0.001 s; at v = 1 it gives just under 32 s.
    return 0.001 * std::pow (31999.998, static_cast<double> (v));
}

float lfoDelaySeconds (float v) noexcept
{
    return 0.001f * std::pow (3999.9998f, unit (v));
}

float smoothingCoefficient (float smooth, double secondsPerSample) noexcept
{
    // The 0.5 ms floor keeps the division below away from zero when smoothing is off.
    const double time = std::max (0.0005, static_cast<double> (unit (smooth)) * 0.25);
    const double c = 1.0 - std::exp (-secondsPerSample / time);
    return static_cast<float> (std::isfinite (c) ? std::clamp (c, 0.0, 1.0) : 1.0);
}

std::int32_t divisionIndex (float v) noexcept
{
    return choiceIndexFromNormalised (v, 24);
}

const char* divisionName (std::int32_t i) noexcept
{
    return tempoDivisions[(size_t) std::clamp (i, 0, 23)].name;
}

double divisionBeats (std::int32_t i) noexcept
{
    if (i < 0)
        return 32.0;
    return tempoDivisions[(size_t) std::min (i, 23)].beats;
}

float wrapPhase (float x) noexcept
{
    // The negated test also returns NaN unchanged. 2.25 becomes 1.25, then 0.25 through fmod.
    if (! (x >= 1.0f))
        return x;
    x -= 1.0f;
    if (x >= 1.0f)
        x = std::fmod (x, 1.0f);
    return x;
}
} // namespace brevalon::timing
