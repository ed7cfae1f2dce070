/*
 * Holds the ID tables behind the ConstantTable views. Each container is a function-local static,
 * filled on the first call and returned by reference, so a view can call its builder on every
 * access without rebuilding or copying.
 */
#include "engine/params/ParameterIds.h"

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
    // Listing an ID here makes rangeForId return the unquantised range for it.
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
} // namespace brevalon
