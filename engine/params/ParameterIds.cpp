#include "engine/params/ParameterIds.h"

#include <cmath>

namespace brevalon
{
namespace detail
{
const IdFloatMap& buildCentRangeById()
{
    static const IdFloatMap table { { "sub-tune", 50.0f } };
    return table;
}

const IdFloatMap& buildOctaveRangeById()
{
    static const IdFloatMap table { { "vel-filter", 3.0f } };
    return table;
}

const IdSet& buildContinuousRangeIds()
{
    static const IdSet table { "filter2-cutoff", "filter3-cutoff", "filter4-cutoff" };
    return table;
}

const IdSet& buildRoutePanIds()
{
    static const IdSet table { "osc1-route-pan",  "noise-route-pan",  "osc2-route-pan",  "noise2-route-pan",
                               "osc3-route-pan",  "noise3-route-pan", "sub-route-pan",   "filter1-out-pan",
                               "filter2-out-pan", "filter3-out-pan",  "fx-lane-a-pan",   "fx-lane-b-pan" };
    return table;
}

const IdSet& buildFilterKeyIds()
{
    static const IdSet table { "filter-key", "filter2-key", "filter3-key" };
    return table;
}
} // namespace detail

int choiceIndexFromNormalised (float v, int count) noexcept
{
    if (count <= 1)
        return 0;

    // NaN fails every comparison: treat it as the bottom of the range so that
    // the conversion to int below is always defined.
    if (! (v >= 0.0f))
        v = 0.0f;
    else if (v > 1.0f)
        v = 1.0f;

    const auto k = static_cast<int> (static_cast<float> (count) * v);
    return k >= count ? count - 1 : k;
}
} // namespace brevalon
