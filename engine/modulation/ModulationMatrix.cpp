/*
 * Holds one cell of routing values for every pair of modulation source and destination, and the
 * edits, queries and saved form of that grid. Callers name sources and destinations by text, which
 * is resolved to indices and then to one cell. Cells and flags are read and written field by field
 * through load and exchange, without a lock. The single edits skip values already stored and
 * otherwise report through changed(), while resetting and loading a whole list announce themselves
 * differently. Some pairs, where a source would drive its own controls, are refused an amount.
 */
#include "engine/modulation/ModulationMatrix.h"

#include "engine/modulation/FiniteNumbers.h"
#include "library/SequencerPattern.h"

#include <cmath>
#include <limits>

namespace brevalon
{
namespace
{
// Amounts below this count as no route, both when storing and when counting or saving.
constexpr float smallestAmount = 1.0e-6f;
constexpr int lfoSourceStart = 4;
constexpr int macroSourceStart = 15;
constexpr int trackerSourceStart = 29;

// The rows fill the array exactly: 36 for the LFOs, 8 for the macros, 16 for the envelopes and 4
// for the trackers make 64. Adding a block means raising the size too. As an example, lfo 2 with
// control 3 gives destination 172 + 18 + 2 = 192 and source 4 + 2 = 6.
constexpr std::array<RefusedRoute, 64> makeRefusedRoutes()
{
    std::array<RefusedRoute, 64> rows {};
    int n = 0;

    // Each LFO's rate, phase, delay, rise, smooth and amount (six blocks of six).
    for (int lfo = 0; lfo < 6; ++lfo)
        for (int control = 0; control < 6; ++control)
            rows[(size_t) n++] = { 172 + control * 6 + lfo, lfoSourceStart + lfo };

    for (int macro = 0; macro < 8; ++macro)
        rows[(size_t) n++] = { 164 + macro, macroSourceStart + macro };

    // Envelopes 1 and 2 have their stages at 13..20, envelopes 3 and 4 at 208..215.
    for (int envelope = 0; envelope < 4; ++envelope)
        for (int stage = 0; stage < 4; ++stage)
            rows[(size_t) n++] = { (envelope < 2 ? 13 : 200) + envelope * 4 + stage, envelope };

    for (int tracker = 0; tracker < 4; ++tracker)
        rows[(size_t) n++] = { 216 + tracker, trackerSourceStart + tracker };

    return rows;
}

// Turns the rows into a table indexed by destination, so that a check is one comparison. This
// works because no destination appears in two rows; a second row would replace the first. -1 marks
// a destination that refuses no source.
constexpr std::array<std::int32_t, modulationDestinationCount> makeRefusedSourceTable()
{
    std::array<std::int32_t, modulationDestinationCount> table {};
    for (auto& source : table)
        source = -1;
    for (const auto& row : makeRefusedRoutes())
        table[(size_t) row.destination] = row.source;
    return table;
}

constexpr auto refusedSourceOf = makeRefusedSourceTable();

int sourceIndex (const juce::String& name)
{
    return modulationIndex (name, modulationSources);
}

bool isSource (int source) noexcept
{
    return source >= 0 && source < modulationSourceCount;
}

bool isDestination (int destination) noexcept
{
    return destination >= 0 && destination < modulationDestinationCount;
}

float cleanAmount (float amount) noexcept
{
    const float clamped = juce::jlimit (-1.0f, 1.0f, amount);
    return std::abs (clamped) < smallestAmount ? 0.0f : clamped;
}

// Exact comparison suits this, since the default numbers are stored without any arithmetic. via is
// not part of the test and is saved separately.
bool isDefaultTransfer (const RouteCellValues& values) noexcept
{
    return values.min == 0.0f && values.max == 1.0f && values.curve == 0.5f;
}

// A present property of a route object, as a finite float. Numbers that are not
// finite count as missing.
bool readNumber (const juce::DynamicObject& object, const juce::Identifier& key, float& result)
{
    return object.hasProperty (key) && finiteFloatFromVar (object.getProperty (key), result);
}
} // namespace

const std::array<RefusedRoute, 64> refusedRoutes = makeRefusedRoutes();

// source must be a resolved index. A -1 would equal the mark of a destination that refuses
// nothing, so callers check for unknown names first.
bool isRefusedRoute (int source, int destination) noexcept
{
    return isDestination (destination) && refusedSourceOf[(size_t) destination] == source;
}

int destinationIndex (const juce::String& destination)
{
    return modulationIndex (destination, modulationDestinations);
}

// Gives -1 when either name is unknown, which the getters turn into a neutral answer.
int routeIndex (const juce::String& source, const juce::String& destination)
{
    const int s = sourceIndex (source);
    const int d = destinationIndex (destination);
    return (s < 0 || d < 0) ? -1 : ModulationMatrix::cellIndex (s, d);
}

ModulationMatrix::ModulationMatrix (StateRevisions& revisionsToUse, const StateHooks& hooksToUse)
    : revisions (revisionsToUse),
      hooks (hooksToUse),
      cells (std::make_unique<RouteCell[]> ((size_t) routeCellCount))
{
    // NaN stands for "no peak recorded", which no real modulation value can be confused with;
    // takeModulationPeak depends on it.
    for (auto& peak : modulationPeak)
        peak.store (std::numeric_limits<float>::quiet_NaN());
}

// Must be called after the new values are stored, so that whoever reacts to the revision finds
// them. Pass false to bump the revisions without telling the host.
void ModulationMatrix::changed (bool notifyHost)
{
    revisions.bumpBoth();

    if (notifyHost)
        hooks.hostChanged();
}

// The loads follow the member order of RouteCellValues. Each field is loaded on its own, so a read
// during a storeCell can combine old and new fields.
RouteCellValues ModulationMatrix::cellValues (int index) const noexcept
{
    const auto& c = cells[(size_t) index];
    return { c.amount.load(), c.min.load(), c.max.load(), c.curve.load(), c.via.load(), c.byp.load() };
}

// Writes without comparing, limiting or reporting; the caller has to supply valid values and
// announce the change.
void ModulationMatrix::storeCell (int index, const RouteCellValues& values) noexcept
{
    auto& c = cells[(size_t) index];
    c.byp.exchange (values.byp);
    c.amount.exchange (values.amount);
    c.min.exchange (values.min);
    c.max.exchange (values.max);
    c.curve.exchange (values.curve);
    c.via.exchange (values.via);
}

// False means that nothing could be set: an unknown name, a refused pair or an amount that is not
// finite. An amount that is already stored returns true.
bool ModulationMatrix::setRouteAmount (const juce::String& source, const juce::String& destination, float amount)
{
    const int s = sourceIndex (source);
    const int d = destinationIndex (destination);

    if (s < 0 || d < 0 || isRefusedRoute (s, d) || ! std::isfinite (amount))
        return false;

    const float value = cleanAmount (amount);
    auto& c = cells[(size_t) cellIndex (s, d)];

    // Leaves early so that repeated calls with the same amount neither bump the revisions nor mark
    // the host's state as changed. With 0.5 stored, a request for 0.5000003 is dropped.
    if (std::abs (c.amount.load() - value) < smallestAmount)
        return true;

    c.amount.exchange (value);
    changed (true);
    return true;
}

float ModulationMatrix::getRouteAmount (const juce::String& source, const juce::String& destination) const
{
    const int index = routeIndex (source, destination);
    return index < 0 ? 0.0f : cells[(size_t) index].amount.load();
}

bool ModulationMatrix::setRouteTransfer (const juce::String& source, const juce::String& destination,
                                         RouteTransfer transfer)
{
    const int s = sourceIndex (source);
    const int d = destinationIndex (destination);

    if (s < 0 || d < 0)
        return false;

    if (! std::isfinite (transfer.min) || ! std::isfinite (transfer.max) || ! std::isfinite (transfer.curve))
        return false;

    // The three values are limited one by one, and min is not compared with max, so min may be the
    // larger.
    transfer.min = juce::jlimit (0.0f, 1.0f, transfer.min);
    transfer.max = juce::jlimit (0.0f, 1.0f, transfer.max);
    transfer.curve = juce::jlimit (0.0f, 1.0f, transfer.curve);

    // An unknown via, or one equal to the route's own source, is stored as -1, meaning none.
    if (! isSource (transfer.via) || transfer.via == s)
        transfer.via = -1;

    auto& c = cells[(size_t) cellIndex (s, d)];
    const RouteTransfer stored { c.min.load(), c.max.load(), c.curve.load(), c.via.load() };

    // Compared after limiting, so asking for a max of 1.4 when 1.0 is stored counts as no change.
    if (stored == transfer)
        return true;

    c.min.exchange (transfer.min);
    c.max.exchange (transfer.max);
    c.curve.exchange (transfer.curve);
    c.via.exchange (transfer.via);
    changed (true);
    return true;
}

// An unknown name gives a default-constructed transfer, which the caller cannot tell from a stored
// default.
RouteTransfer ModulationMatrix::getRouteTransfer (const juce::String& source, const juce::String& destination) const
{
    const int index = routeIndex (source, destination);

    if (index < 0)
        return {};

    const auto& c = cells[(size_t) index];
    return { c.min.load(), c.max.load(), c.curve.load(), c.via.load() };
}

bool ModulationMatrix::isRouteBypassed (const juce::String& source, const juce::String& destination) const
{
    const int index = routeIndex (source, destination);
    return index >= 0 && cells[(size_t) index].byp.load();
}

bool ModulationMatrix::setRouteBypassed (const juce::String& source, const juce::String& destination, bool bypassed)
{
    const int index = routeIndex (source, destination);

    if (index < 0)
        return false;

    auto& c = cells[(size_t) index];

    if (c.byp.load() == bypassed)
        return true;

    // The amount stays in the cell, so lifting the bypass brings the route back as it was.
    c.byp.exchange (bypassed);
    changed (true);
    return true;
}

bool ModulationMatrix::isSourceBypassed (const juce::String& source) const
{
    const int s = sourceIndex (source);
    return s >= 0 && sourceBypass[(size_t) s].load();
}

bool ModulationMatrix::setSourceBypassed (const juce::String& source, bool bypassed)
{
    const int s = sourceIndex (source);

    if (s < 0)
        return false;

    if (sourceBypass[(size_t) s].load() == bypassed)
        return true;

    sourceBypass[(size_t) s].exchange (bypassed);
    changed (true);
    return true;
}

juce::StringArray ModulationMatrix::getSourceBypassList() const
{
    juce::StringArray names;

    for (int s = 0; s < modulationSourceCount; ++s)
        if (sourceBypass[(size_t) s].load())
            names.add (modulationSources[s]);

    return names;
}

// Replaces the whole set: a source missing from names loses its bypass. Blank and unknown names
// are skipped without an error, and the result is always true.
bool ModulationMatrix::setSourceBypassList (const juce::StringArray& names)
{
    std::array<bool, modulationSourceCount> flags {};

    for (const auto& name : names)
    {
        const auto trimmed = name.trim();
        if (trimmed.isEmpty())
            continue;

        if (const int s = sourceIndex (trimmed); s >= 0)
            flags[(size_t) s] = true;
    }

    bool differed = false;
    // The exchange stands to the left of || so that it runs for every source. The other way round,
    // the first difference would short-circuit the rest and leave their flags unwritten.
    for (int s = 0; s < modulationSourceCount; ++s)
        differed = (sourceBypass[(size_t) s].exchange (flags[(size_t) s]) != flags[(size_t) s]) || differed;

    // The host is not notified here, unlike in setSourceBypassed.
    if (differed)
        changed (false);

    return true;
}

// Bypassed routes are counted too, since only the amount is looked at.
int ModulationMatrix::countSourceRoutes (int source) const
{
    if (! isSource (source))
        return 0;

    int count = 0;
    for (int d = 0; d < modulationDestinationCount; ++d)
        if (std::abs (cells[(size_t) cellIndex (source, d)].amount.load()) >= smallestAmount)
            ++count;

    return count;
}

int ModulationMatrix::countSourceRoutes (const juce::String& source) const
{
    return countSourceRoutes (sourceIndex (source));
}

// Applies the same test as countSourceRoutes, so the list has as many entries as that count.
// Destinations come in ascending order.
std::vector<int> ModulationMatrix::getRouteDestinations (int source) const
{
    std::vector<int> destinations;

    if (! isSource (source))
        return destinations;

    for (int d = 0; d < modulationDestinationCount; ++d)
        if (std::abs (cells[(size_t) cellIndex (source, d)].amount.load()) >= smallestAmount)
            destinations.push_back (d);

    return destinations;
}

// order[slot] names the slot whose routes move into slot. Amounts, transfers, via and bypass flags
// all travel together, for every source.
void ModulationMatrix::reorderFxSlotRoutes (const std::int32_t (&order)[6])
{
    std::vector<RouteCellValues> scratch ((size_t) fxSlotDestinationCount);
    bool moved = false;

    for (int s = 0; s < modulationSourceCount; ++s)
    {
        // All slots are copied before any is written. For an order of 1, 0, 2, 3, 4, 5, slot 0
        // receives old cells 159..317 and slot 1 old cells 0..158; without the copy, slot 1 would
        // read what slot 0 had just received.
        for (int j = 0; j < fxSlotDestinationCount; ++j)
            scratch[(size_t) j] = cellValues (cellIndex (s, fxSlotDestinationStart + j));

        for (int slot = 0; slot < 6; ++slot)
        {
            const int from = order[slot];

            // A slot that keeps its place, or whose entry is outside 0..5, is left as it is.
            if (from == slot || from < 0 || from > 5)
                continue;

            // Each slot owns 159 consecutive destinations, so parameter p of slot from is at from
            // * 159 + p in scratch. That layout must agree with fxSlotDestinationIndex.
            for (int parameter = 0; parameter < 159; ++parameter)
                storeCell (cellIndex (s, fxSlotDestinationIndex (slot, parameter)),
                           scratch[(size_t) (from * 159 + parameter)]);

            moved = true;
        }
    }

    if (moved)
        changed (true);
}

// Adds the global share and the share of the displayed voice. They are loaded separately, so the
// sum may briefly mix two updates, which matters little for a value on display.
float ModulationMatrix::getModulatedValueAt (int destination) const
{
    if (! isDestination (destination))
        return 0.0f;

    return globalModulation[(size_t) destination].load (std::memory_order_relaxed)
         + displayVoiceModulation[(size_t) destination].load (std::memory_order_relaxed);
}

float ModulationMatrix::getModulatedValue (const juce::String& destination) const
{
    return getModulatedValueAt (destinationIndex (destination));
}

// Reading clears the peak: exchange returns it and puts NaN back in one step, so a peak is handed
// out once. Until another is recorded, callers get the present modulated value.
float ModulationMatrix::takeModulationPeak (int destination)
{
    if (! isDestination (destination))
        return 0.0f;

    const float peak = modulationPeak[(size_t) destination].exchange (std::numeric_limits<float>::quiet_NaN());
    return std::isnan (peak) ? getModulatedValueAt (destination) : peak;
}

float ModulationMatrix::getSourceValue (const juce::String& source) const
{
    const int s = sourceIndex (source);
    return s < 0 ? 0.0f : sourceValues[(size_t) s].load (std::memory_order_relaxed);
}

// Clears cells, source bypasses and source values without bumping a revision or calling a hook, so
// the caller must announce the reset. Recorded peaks are not touched.
void ModulationMatrix::resetModulationMatrix()
{
    const RouteCellValues reset;

    for (int i = 0; i < routeCellCount; ++i)
        storeCell (i, reset);

    for (auto& flag : sourceBypass)
        flag.exchange (false);

    for (auto& value : sourceValues)
        value.exchange (0.0f);
}

// Lists routes by source and then by destination, using names rather than indices, in the form
// that applyRouteList reads.
juce::var ModulationMatrix::captureRouteList() const
{
    juce::Array<juce::var> routes;

    for (int s = 0; s < modulationSourceCount; ++s)
    {
        for (int d = 0; d < modulationDestinationCount; ++d)
        {
            const auto values = cellValues (cellIndex (s, d));

            // Only cells with an amount are listed; a transfer or bypass set on an empty cell is
            // not saved.
            if (std::abs (values.amount) < smallestAmount)
                continue;

            auto* route = new juce::DynamicObject();
            route->setProperty ("source", modulationSources[s]);
            route->setProperty ("dest", modulationDestinations[d]);
            route->setProperty ("amount", (double) values.amount);

            // min, max and curve are written together or not at all. Leaving them out means 0, 1
            // and 0.5, which is how applyRouteList fills the gaps.
            if (! isDefaultTransfer (values))
            {
                route->setProperty ("min", (double) values.min);
                route->setProperty ("max", (double) values.max);
                route->setProperty ("curve", (double) values.curve);
            }

            if (isSource (values.via))
                route->setProperty ("via", modulationSources[values.via]);

            if (values.byp)
                route->setProperty ("byp", true);

            routes.add (juce::var (route));
        }
    }

    return juce::var (routes);
}

// Replaces the entire matrix, so cells the list does not mention return to their defaults.
// Anything but an array is refused with the matrix unchanged, while unusable entries inside an
// array are merely skipped.
bool ModulationMatrix::applyRouteList (const juce::var& routeList)
{
    const auto* elements = routeList.getArray();

    if (elements == nullptr)
        return false;

    // Everything is parsed into this copy first, so the live cells are not touched until the whole
    // list has been read.
    std::vector<RouteCellValues> scratch ((size_t) routeCellCount);

    for (const auto& element : *elements)
    {
        const auto* object = element.getDynamicObject();

        if (object == nullptr)
            continue;

        const int s = sourceIndex (object->getProperty ("source").toString());
        const int d = destinationIndex (object->getProperty ("dest").toString());

        if (s < 0 || d < 0 || isRefusedRoute (s, d))
            continue;

        // If a pair occurs twice, the later entry sets amount and bypass, but via and transfer
        // stay from the earlier one unless the later entry has them too.
        auto& target = scratch[(size_t) cellIndex (s, d)];

        float amount = 0.0f;
        target.amount = readNumber (*object, "amount", amount) ? cleanAmount (amount) : 0.0f;
        target.byp = object->hasProperty ("byp") && (bool) object->getProperty ("byp");

        if (object->hasProperty ("via"))
            target.via = sourceIndex (object->getProperty ("via").toString());

        float min = 0.0f, max = 1.0f, curve = 0.5f;
        const bool hasMin = readNumber (*object, "min", min);
        const bool hasMax = readNumber (*object, "max", max);
        const bool hasCurve = readNumber (*object, "curve", curve);

        // One valid number is enough to set all three, with defaults for the rest: an entry with
        // just a max of 0.8 gives 0, 0.8 and 0.5.
        if (hasMin || hasMax || hasCurve)
        {
            target.min = juce::jlimit (0.0f, 1.0f, hasMin ? min : 0.0f);
            target.max = juce::jlimit (0.0f, 1.0f, hasMax ? max : 1.0f);
            target.curve = juce::jlimit (0.0f, 1.0f, hasCurve ? curve : 0.5f);
        }
    }

    bool anyChanged = false;

    // Has to run before the cells are stored, as afterwards there would be no difference to find.
    // It stops at the first one.
    for (int i = 0; i < routeCellCount && ! anyChanged; ++i)
    {
        const auto& next = scratch[(size_t) i];
        const auto current = cellValues (i);

        anyChanged = std::abs (current.amount - next.amount) > smallestAmount
                  || ! (current.min == next.min) || ! (current.max == next.max) || ! (current.curve == next.curve)
                  || current.via != next.via || current.byp != next.byp;
    }

    int routes = 0;
    for (int i = 0; i < routeCellCount; ++i)
    {
        // Stored even when nothing counted as changed, so amount differences too small for the
        // test above are still taken over.
        storeCell (i, scratch[(size_t) i]);
        if (std::abs (scratch[(size_t) i].amount) > smallestAmount)
            ++routes;
    }

    if (anyChanged)
    {
        // Reports with an event carrying the route count instead of hostChanged. Both steps follow
        // the storing loop, so listeners find the new cells.
        revisions.bumpBoth();

        auto* data = new juce::DynamicObject();
        data->setProperty ("type", "modulation-matrix");
        data->setProperty ("routes", routes);
        hooks.event (structuredStateEvent, juce::var (data));
    }

    return true;
}

// Bundles the route list, the sequencer pattern and the names of the three selected waves into one
// object. It only reads its arguments.
juce::var captureModulationState (const ModulationMatrix& matrix, const SequencerPattern& pattern,
                                  const std::array<int, 3>& selectedWaves,
                                  const std::function<juce::String (int waveIndex)>& waveName)
{
    auto* waveforms = new juce::DynamicObject();
    const char* const keys[3] = { "osc1", "osc2", "osc3" };

    for (size_t osc = 0; osc < 3; ++osc)
    {
        // The index is limited to 0..72 before waveName sees it, so the callback need not handle
        // other numbers.
        const int index = juce::jlimit (0, 72, selectedWaves[osc]);
        // Calling an empty std::function would throw, so without a callback the name is left
        // empty.
        waveforms->setProperty (keys[osc], waveName ? waveName (index) : juce::String());
    }

    auto* state = new juce::DynamicObject();
    state->setProperty ("matrix", matrix.captureRouteList());
    state->setProperty ("sequence", pattern.toVar());
    state->setProperty ("waveforms", juce::var (waveforms));
    return juce::var (state);
}
} // namespace brevalon
