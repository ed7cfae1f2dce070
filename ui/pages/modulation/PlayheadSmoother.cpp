#include "ui/pages/modulation/PlayheadSmoother.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace brevalon
{
namespace
{
    double wrapped (double x)
    {
        return x - std::floor (x);
    }
} // namespace

float PlayheadSmoother::follow (float value, int id, bool wrap)
{
    return follow (value, id, wrap, juce::Time::getMillisecondCounterHiRes());
}

float PlayheadSmoother::follow (float value, int id, bool wrap, double nowMs)
{
    if (id == lastId && value >= 0.0f && last >= 0.0f)
    {
        if (value != last)
        {
            double delta = (double) value - (double) last;
            if (wrap)
                delta = wrapped (delta);
            const double dt = nowMs - changedMs;
            if (dt > 0.5 && dt < 250.0)
            {
                intervalMs = dt;
                ratePerMs = delta / dt;
            }
            else
            {
                ratePerMs = 0.0;
            }
            last = value;
            changedMs = nowMs;
        }
        const double ahead = (double) last + ratePerMs * std::min (intervalMs, nowMs - changedMs);
        return (float) (wrap ? wrapped (ahead) : juce::jlimit (0.0, 1.0, ahead));
    }

    if (value != last || id != lastId)
        changedMs = nowMs;
    last = value;
    lastId = id;
    ratePerMs = 0.0;
    return value;
}
} // namespace brevalon
