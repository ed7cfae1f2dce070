// The compact modulation route lists: once per block the dense matrix is
// turned into the three lists the voices evaluate per voice, the global routes
// the processor sums per sample, and the feeds that refresh the amounts of
// voice routes that depend on global sources. The lists are compiled again only
// when the routing changed; otherwise only the feeds are evaluated.

#include "engine/processor/BrevalonProcessor.h"

#include "engine/params/LiveValue.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/RouteLists.h"

#include <algorithm>
#include <cmath>

using namespace brevalon;

namespace
{
using params::readOr;
using params::unit;
using params::finiteOr;

// A via source's factor: its value made 0..1 when bipolar, clamped.
float viaFactor (float value, bool bipolar) noexcept
{
    // A bipolar -1, 0 and 1 become 0, 0.5 and 1, so a bipolar via source at rest leaves half the
    // route. Clamping keeps a via source from inverting a route or boosting it.
    return unit (bipolar ? (value + 1.0f) * 0.5f : value);
}
} // namespace

// True for the fixed voice destinations and for the parameters of an effect slot whose bit is set
// in slotMask. The answer for a slot parameter thus changes with the rack, which is why the mask
// is one of the keys that force a compile.
bool BrevalonProcessor::isVoiceDestination (std::uint32_t slotMask, int destination) noexcept
{
    if (routes::isVoiceLevelDestination (destination))
        return true;
    const int k = destination - fxSlotDestinationStart;
    if (k < 0 || k >= fxSlotDestinationCount)
        return false;
    // Integer division turns the parameter offset into its slot: the first slotParameterCount
    // offsets give bit 0, the next ones bit 1. The range check above must come first, since a
    // negative offset has no valid shift.
    return (slotMask & (1u << (k / fxrack::slotParameterCount))) != 0;
}

// Polarity decides how a value is read by the transfer and by viaFactor. Sources without a switch
// are unipolar, except the per-note random value.
bool BrevalonProcessor::isModSourceBipolar (int source) const noexcept
{
    if (source < 0 || source >= routes::sourceCount)
        return false;
    if (source >= routes::firstMacro && source < routes::firstMacro + 8)
        return readOr (macroParameters.bipolar[(size_t) (source - routes::firstMacro)], 0.0f) > 0.5f;
    // LFOs and trackers store a unipolar switch, the reverse of the macros and lanes, hence the
    // negation. With the fallback of 0 an LFO is bipolar while a macro is unipolar.
    if (routes::isLfo (source))
        return ! (readOr (lfoParameters.unipolar[(size_t) (source - routes::firstLfo)], 0.0f) > 0.5f);
    if (routes::isTracker (source))
        return ! (readOr (renderContext.trackers[(size_t) (source - routes::firstTracker)].unipolar, 0.0f) > 0.5f);
    // No upper bound is needed because the lanes are the last sources, 48 to 51, and the check at
    // the top rejects 52 and above. Sources added after the lanes would need one.
    if (source >= routes::firstLane)
        return readOr (notePlayers.parameters.laneBipolar[(size_t) (source - routes::firstLane)], 0.0f) > 0.5f;
    return source == routes::voiceRandom;
}

//==============================================================================
void BrevalonProcessor::refreshVoiceModulation() noexcept
{
    // The order matters: the slot mask and the LFO bits must be current before the lists are
    // compiled from them, and the envelope use is read from the finished lists.
    auto& ctx = renderContext;

    // The global transfer offsets, each 2 (v - 0.5) of its control.
    {
        // A control at 0, 0.5 or 1 gives -1, 0 or 1.
        const auto offset = [] (const std::atomic<float>* p) { return (unit (readOr (p, 0.5f)) - 0.5f) * 2.0f; };
        auto& g = ctx.globalTransfer;
        g.amount = offset (globalTransferParameters.amount);
        g.minimum = offset (globalTransferParameters.minimum);
        g.maximum = offset (globalTransferParameters.maximum);
        g.curve = offset (globalTransferParameters.curve);
        // The exact comparison works because a centred control gives exactly zero. The flag lets
        // runGlobalRouteSums skip the transfer for routes that have the identity transfer
        // themselves.
        g.neutral = (g.amount == 0.0f && g.minimum == 0.0f && g.maximum == 0.0f && g.curve == 0.0f) ? 1 : 0;
    }

    // The per-note effect list and the mask of the slots that run in the voices.
    {
        FxRackLayout layout;
        readFxRackLayout (layout);
        currentSlotMask = fxrack::voiceSlotMask (layout);
        NoteFxList list;
        for (int s = 0; s < fxrack::slotCount; ++s)
        {
            // The list keeps slot order and ends at voiceNoteFxLineCount. A slot left out because
            // it is off or the list is full keeps its bit in currentSlotMask, so its parameters
            // still count as voice destinations.
            if ((currentSlotMask & (1u << s)) != 0 && isFxSlotOn (s) && list.count < voiceNoteFxLineCount)
            {
                list.slots[(size_t) list.count] = s;
                list.types[(size_t) list.count] = layout.effect[(size_t) s];
                ++list.count;
            }
        }
        ctx.noteFx = list;
    }

    // The LFOs whose routes go to the voices' own sample-and-hold generators
    // (bits 0-5), and the lanes' polarity switches (bits 8-11), which no
    // listener counts: a change of either moves routes between the lists.
    currentVoiceLfos = 0;
    for (int l = 0; l < 6; ++l)
    {
        const int shape = choiceIndexFromNormalised (readOr (lfoParameters.core[(size_t) l].wave, 0.0f), 72);
        // Both conditions are needed; an LFO that misses either one is not moved to the voices'
        // generators.
        if (readOr (lfoParameters.voice[(size_t) l], 0.0f) > 0.5f && shape == 31)
            currentVoiceLfos |= 1u << l;
    }
    // Lane bits start at 8 to stay clear of the LFO bits: a bipolar second lane sets bit 9.
    // compileRouteLists tests only the LFO bits, the lane bits merely make the comparison fail
    // when a polarity changes.
    for (int l = 0; l < 4; ++l)
        if (isModSourceBipolar (routes::firstLane + l))
            currentVoiceLfos |= 1u << (8 + l);

    compileRouteLists();
    updateModEnvelopeUse();
}

void BrevalonProcessor::compileRouteLists() noexcept
{
    // Both revisions are read once, before any cell, and these same values are stored below. A
    // revision that moves during the compile therefore differs at the next call and causes another
    // one.
    const auto revision = static_cast<std::int64_t> (revisions.routeRevision.load());
    const auto polarity = polarityRevision.load();
    if (routeListsCompiled && revision == routeListRevision && polarity == compiledPolarityRevision
        && currentSlotMask == compiledSlotMask && currentVoiceLfos == compiledVoiceLfos)
    {
        evaluateRouteFeeds();
        return;
    }

    routeListsCompiled = true;
    ++routeListCompiles;
    routeListRevision = revision;
    compiledPolarityRevision = polarity;
    compiledSlotMask = currentSlotMask;
    compiledVoiceLfos = currentVoiceLfos;

    auto& gm = globalModulationState;
    trackerRouteCount = 0;
    lfoVoiceRouteCount = 0;
    envelopeRouteCount = 0;
    routeFeedCount = 0;
    gm.routeCount = 0;
    // Only the flags of listed destinations are cleared, so this loop must run before
    // destinationCount is set to zero.
    for (int i = 0; i < gm.destinationCount; ++i)
        gm.listed[(size_t) gm.destinations[(size_t) i]] = false;
    gm.destinationCount = 0;
    gm.sourceUsed.fill (false);
    destinationReached.fill (0);

    std::array<bool, routes::sourceCount> bipolar {};
    std::array<float, routes::sourceCount> previous {};
    // One snapshot of polarity and value serves the whole compile. The values give the entries
    // their first amounts, so the feeds need no evaluation in a block that compiles.
    for (int k = 0; k < routes::sourceCount; ++k)
    {
        bipolar[(size_t) k] = isModSourceBipolar (k);
        previous[(size_t) k] = finiteOr (matrix.sourceValues[(size_t) k].load (std::memory_order_relaxed), 0.0f);
    }

    const auto addFeed = [this] (const RouteFeed& feed)
    {
        // A feed points at the amount inside a list entry, so entries must not be moved once
        // added. When the feed list is full, the route keeps the amount it was compiled with.
        if (routeFeedCount < routeFeedCapacity)
            routeFeeds[(size_t) routeFeedCount++] = feed;
    };

    for (int k = 0; k < routes::sourceCount; ++k)
    {
        if (matrix.sourceBypass[(size_t) k].load (std::memory_order_relaxed))
            continue;

        // The per-note random value is handled like a tracker, because both go into the tracker
        // list.
        const bool sourceBipolar = bipolar[(size_t) k];
        const bool trackerSource = routes::isTracker (k) || k == routes::voiceRandom;
        const int envelope = routes::envelopeIndex (k);

        for (int l = 0; l < modulationDestinationCount; ++l)
        {
            const auto& cell = matrix.cell (k, l);
            const float amount = cell.amount.load (std::memory_order_relaxed);
            // The negated comparison also skips NaN, which would fail a plain "too small" test. A
            // cell that passes marks its destination as reached even if its list turns out to be
            // full.
            if (! (std::abs (amount) > 0.0000001f) || ! std::isfinite (amount) || cell.byp.load (std::memory_order_relaxed))
                continue;

            // The destination is reached; the route's range and transfer.
            destinationReached[(size_t) l] = 1;
            const float minimum = finiteOr (cell.min.load (std::memory_order_relaxed), 0.0f);
            const float maximum = finiteOr (cell.max.load (std::memory_order_relaxed), 1.0f);
            const float curve = finiteOr (cell.curve.load (std::memory_order_relaxed), 0.5f);
            const bool identity = minimum == 0.0f && maximum == 1.0f && curve == 0.5f;
            int v = cell.via.load (std::memory_order_relaxed);
            // An out-of-range index means no via source, so the indexing by v below is guarded by
            // v >= 0 alone.
            if (v < 0 || v >= routes::sourceCount)
                v = -1;
            const bool viaBipolar = v >= 0 && bipolar[(size_t) v];
            // Every per-voice list requires this. An envelope or tracker routed to any other
            // destination ends up as a global route.
            const bool voiceLevel = isVoiceDestination (currentSlotMask, l);
            const auto uint8 = [] (bool b) { return static_cast<std::uint8_t> (b ? 1 : 0); };

            // A route through a per-voice envelope: the envelope carries the
            // route in every voice, the source value comes in by a feed.
            if (routes::isVoiceEnvelope (v) && voiceLevel && ! trackerSource)
            {
                // A full list drops the route. Falling through would hand it to another branch,
                // which would scale it by the via value of the block instead of the voice's
                // envelope.
                if (envelopeRouteCount >= envelopeRouteCapacity)
                    continue;
                auto& entry = envelopeRoutes[(size_t) envelopeRouteCount++];
                if (envelope >= 0)
                {
                    // With envelopes as both source and via, the entry names the two and needs no
                    // feed: its amount does not depend on a global source.
                    entry = EnvelopeRoute { envelope, l, amount, minimum, maximum, curve, uint8 (identity),
                                            routes::envelopeIndex (v) };
                }
                else
                {
                    // The roles are swapped: the via envelope becomes the entry's source with an
                    // identity transfer, and the shaped source value is folded into the amount. A
                    // shaped value of 0.5 with a cell amount of 0.8 gives 0.4.
                    const float first = curves::applyTransfer (previous[(size_t) k], sourceBipolar, minimum, maximum, curve);
                    entry = EnvelopeRoute { routes::envelopeIndex (v), l, first * amount, 0.0f, 1.0f, 0.5f, 1, -1 };
                    // The feed carries the unscaled cell amount and the route's own transfer, so
                    // each evaluation starts afresh.
                    addFeed (RouteFeed { &entry.amount, amount, v, viaBipolar, k, sourceBipolar, minimum, maximum, curve });
                    gm.sourceUsed[(size_t) k] = true;
                }
                continue;
            }

            // A via source scales the route.
            const float f = v < 0 ? 1.0f : viaFactor (previous[(size_t) v], viaBipolar);
            const auto addViaFeed = [&] (float* target)
            {
                if (v < 0)
                    return;
                // Source -1 selects the via-only form in evaluateRouteFeeds, which leaves the
                // transfer fields unread.
                addFeed (RouteFeed { target, amount, v, viaBipolar, -1, false, 0.0f, 1.0f, 0.5f });
                gm.sourceUsed[(size_t) v] = true;
            };

            // Trackers and the per-note random value.
            if (trackerSource && voiceLevel)
            {
                if (trackerRouteCount < trackerRouteCapacity)
                {
                    auto& entry = trackerRoutes[(size_t) trackerRouteCount++];
                    // Trackers take the indices 0 to 3 and the random value takes 4.
                    entry = TrackerRoute { k == routes::voiceRandom ? 4 : k - routes::firstTracker,
                                           l, f * amount, minimum, maximum, curve, uint8 (sourceBipolar), uint8 (identity) };
                    addViaFeed (&entry.amount);
                }
                // This leaves the cell even when the list is full, so a per-voice source never
                // becomes a global route to a voice destination.
                continue;
            }

            // LFOs that run in every voice on their own random generator.
            if (routes::isLfo (k) && (compiledVoiceLfos & (1u << (k - routes::firstLfo))) != 0 && voiceLevel)
            {
                if (lfoVoiceRouteCount < lfoVoiceRouteCapacity)
                {
                    auto& entry = lfoVoiceRoutes[(size_t) lfoVoiceRouteCount++];
                    entry = RandomRoute { k - routes::firstLfo, l, f * amount, minimum, maximum, curve,
                                          uint8 (sourceBipolar), uint8 (identity) };
                    addViaFeed (&entry.amount);
                }
                continue;
            }

            // Envelopes.
            if (envelope >= 0 && voiceLevel)
            {
                if (envelopeRouteCount < envelopeRouteCapacity)
                {
                    auto& entry = envelopeRoutes[(size_t) envelopeRouteCount++];
                    // The last field, -1, says that no second envelope scales the route; the via
                    // source is already in the amount.
                    entry = EnvelopeRoute { envelope, l, f * amount, minimum, maximum, curve, uint8 (identity), -1 };
                    addViaFeed (&entry.amount);
                }
                continue;
            }

            // A global route, summed once per sample for all voices.
            if (gm.routeCount >= globalRouteCapacity)
                continue;
            // The amount is stored without the via factor, because runGlobalRouteSums reads the
            // via source for every sample. No feed is needed.
            gm.routes[(size_t) gm.routeCount++] = GlobalRoute { k, l, amount, minimum, maximum, curve, sourceBipolar,
                                                                v, viaBipolar, identity };
            gm.sourceUsed[(size_t) k] = true;
            if (v >= 0)
                gm.sourceUsed[(size_t) v] = true;
            // A destination with several routes is listed once. Listing it twice would advance its
            // smoothing twice per sample.
            if (! gm.listed[(size_t) l])
            {
                gm.listed[(size_t) l] = true;
                gm.destinations[(size_t) gm.destinationCount++] = static_cast<std::int16_t> (l);
            }
        }
    }

    // The voices' lists and counts.
    auto& ctx = renderContext;
    // Routes from the per-note random value are in the tracker count; randomRouteCount covers the
    // LFOs on their own generators.
    ctx.trackerRouteCount = trackerRouteCount;
    ctx.randomRouteCount = lfoVoiceRouteCount;
    ctx.envelopeRouteCount = envelopeRouteCount;
}

// Each target is rebuilt from the cell amount, never from its former value, so repeated calls do
// not accumulate.
void BrevalonProcessor::evaluateRouteFeeds() noexcept
{
    std::array<float, routes::sourceCount> values {};
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = finiteOr (matrix.sourceValues[k].load (std::memory_order_relaxed), 0.0f);

    for (int i = 0; i < routeFeedCount; ++i)
    {
        const auto& feed = routeFeeds[(size_t) i];
        if (feed.target == nullptr)
            continue;
        // In the other form the via source is not multiplied in, since it is the envelope that the
        // voice applies itself.
        if (feed.source < 0)
        {
            const float via = feed.via >= 0 ? values[(size_t) feed.via] : 1.0f;
            *feed.target = viaFactor (via, feed.viaBipolar) * feed.cellAmount;
        }
        else
        {
            *feed.target = curves::applyTransfer (values[(size_t) feed.source], feed.sourceBipolar, feed.minimum,
                                                  feed.maximum, feed.curve)
                           * feed.cellAmount;
        }
    }
}

void BrevalonProcessor::updateModEnvelopeUse() noexcept
{
    auto& inUse = renderContext.modEnvelopeInUse;
    inUse.fill (0);
    for (int i = 0; i < envelopeRouteCount; ++i)
    {
        // Indices 0 to 7 are the mod envelopes. The second envelope of an entry need not be
        // checked, as it is a per-voice one with an index from 8 up.
        const int e = envelopeRoutes[(size_t) i].source;
        if (e >= 0 && e < 8)
            inUse[(size_t) e] = 1;
    }
}

//==============================================================================
void BrevalonProcessor::runGlobalRouteSums (int sample) noexcept
{
    auto& gm = globalModulationState;
    const auto& g = renderContext.globalTransfer;
    // The offset of -1 to 1 gives a gain of 0 to 2, applied even to routes that skip the transfer.
    const float gain = 1.0f + g.amount;
    const bool neutral = g.neutral != 0;
    const auto& S = sourceVector;

    // Sums of the routes' destinations start from zero.
    for (int i = 0; i < gm.destinationCount; ++i)
        gm.sums[(size_t) gm.destinations[(size_t) i]] = 0.0f;

    // Each route adds its source, shaped by its transfer.
    for (int i = 0; i < gm.routeCount; ++i)
    {
        const auto& route = gm.routes[(size_t) i];
        float x = S[(size_t) route.source];
        // The global curve offset is halved so that its full swing takes a centred curve of 0.5 to
        // 0 or 1. The sums are clamped because an offset can push a range past its ends.
        if (! (route.identity && neutral))
            x = curves::applyTransfer (x, route.sourceBipolar, unit (route.minimum + g.minimum), unit (route.maximum + g.maximum),
                                       unit (route.curve + g.curve * 0.5f));
        const float r = route.via < 0 ? 1.0f : viaFactor (S[(size_t) route.via], route.viaBipolar);
        gm.sums[(size_t) route.destination] += x * route.amount * r * gain;
    }

    // Node destinations move smoothly (a time constant of about 3.3 ms).
    for (int i = 0; i < gm.destinationCount; ++i)
    {
        const auto d = (size_t) gm.destinations[(size_t) i];
        // Cleaning the sum before smoothing matters: a NaN let into the stored state would stay
        // there for good. Routes adding up to 1.3 give 1.
        float y = std::clamp (finiteOr (gm.sums[d], 0.0f), -1.0f, 1.0f);
        if (gm.smoothedDestination[d])
        {
            auto& state = globalDestinationValues[d];
            state += (y - state) * nodeSmoothing;
            y = state;
        }
        modulationBuffer.getWritePointer ((int) d)[sample] = y;
    }
}
