#pragma once

#include "engine/modulation/StateHooks.h"
#include "engine/params/ModulationTables.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace brevalon
{
// A route's transfer and via source: the range the source value is mapped into,
// its shaping (0.5 straight) and a second scaling source (-1 none).
struct RouteTransfer
{
    float min = 0.0f;
    float max = 1.0f;
    float curve = 0.5f;
    std::int32_t via = -1;

    bool operator== (const RouteTransfer&) const = default;
};

// One matrix cell. Every field is its own atomic value so the message thread can
// write while the audio thread compiles; the audio thread reads with plain loads.
struct RouteCell
{
    std::atomic<float> amount { 0.0f }; // -1..1; 0 means the route is absent
    std::atomic<float> min { 0.0f };
    std::atomic<float> max { 1.0f };
    std::atomic<float> curve { 0.5f };
    std::atomic<std::int32_t> via { -1 };
    std::atomic<bool> byp { false };
};

// The plain values of one cell.
struct RouteCellValues
{
    float amount = 0.0f;
    float min = 0.0f;
    float max = 1.0f;
    float curve = 0.5f;
    std::int32_t via = -1;
    bool byp = false;
};

// A modulator may not modulate its own parameters: these pairs are refused.
struct RefusedRoute
{
    std::int32_t destination;
    std::int32_t source;
};

inline constexpr int routeCellCount = modulationSourceCount * modulationDestinationCount; // 71084
inline constexpr int fxSlotDestinationStart = 327;
inline constexpr int fxSlotDestinationCount = 6 * 159;

extern const std::array<RefusedRoute, 64> refusedRoutes;

// True when the table refuses the pair (indices must be in range).
bool isRefusedRoute (int source, int destination) noexcept;

// d + s x 1367, or -1 when a name is unknown.
int routeIndex (const juce::String& source, const juce::String& destination);
// The destination's row in the destination table, -1 when unknown.
int destinationIndex (const juce::String& destination);
// 327 + slot x 159 + parameter.
constexpr int fxSlotDestinationIndex (int slot, int parameter) noexcept
{
    return fxSlotDestinationStart + slot * 159 + parameter;
}

// The dense modulation matrix (52 sources x 1367 destinations) with its
// per-source bypass flags and values and the per-destination values the audio
// thread publishes for the editor. The message thread writes routes through the
// operations below (no two writers at once); the audio thread only reads cells
// and flags, and recompiles its route lists when modulationRevision moves. Nothing
// here blocks or locks.
class ModulationMatrix
{
public:
    ModulationMatrix (StateRevisions& revisions, const StateHooks& hooks);

    static constexpr int cellIndex (int source, int destination) noexcept
    {
        return destination + source * modulationDestinationCount;
    }

    //==========================================================================
    // Route operations by name (message thread). A write that changes nothing
    // returns true without counting or notifying.

    // False when a name is unknown, the pair is refused or the amount is not finite.
    bool setRouteAmount (const juce::String& source, const juce::String& destination, float amount);
    float getRouteAmount (const juce::String& source, const juce::String& destination) const;
    // False when a name is unknown or a number is not finite.
    bool setRouteTransfer (const juce::String& source, const juce::String& destination, RouteTransfer transfer);
    RouteTransfer getRouteTransfer (const juce::String& source, const juce::String& destination) const;
    bool isRouteBypassed (const juce::String& source, const juce::String& destination) const;
    bool setRouteBypassed (const juce::String& source, const juce::String& destination, bool bypassed);

    bool isSourceBypassed (const juce::String& source) const;
    bool setSourceBypassed (const juce::String& source, bool bypassed);
    juce::StringArray getSourceBypassList() const;
    // Replaces all 52 flags (state restore: the host is not notified). Always true.
    bool setSourceBypassList (const juce::StringArray& names);

    int countSourceRoutes (int source) const;
    int countSourceRoutes (const juce::String& source) const;
    std::vector<int> getRouteDestinations (int source) const;

    // After the six effect slots were rearranged: order[i] is the slot whose
    // content now sits at slot i.
    void reorderFxSlotRoutes (const std::int32_t (&order)[6]);

    // Global plus newest-voice modulation of a destination (0 when unknown).
    float getModulatedValue (const juce::String& destination) const;
    float getModulatedValueAt (int destination) const;
    // The held peak (reported once), or the current modulation when none is held.
    float takeModulationPeak (int destination);
    float getSourceValue (const juce::String& source) const;

    // Every cell, flag and source value back to its reset value (no revision).
    void resetModulationMatrix();

    //==========================================================================
    // Whole-matrix capture and restore.

    // One route object per cell with an amount of at least 1e-6, in cell order.
    juce::var captureRouteList() const;
    // Replaces the whole matrix from a route list; false (nothing changed) when
    // the argument is not an array. Writes the "structured-state" event when
    // something changed; the host is not notified.
    bool applyRouteList (const juce::var& routeList);

    //==========================================================================
    // Index access (any thread; the audio thread reads with plain loads).
    const RouteCell& cell (int index) const noexcept { return cells[(size_t) index]; }
    const RouteCell& cell (int source, int destination) const noexcept { return cell (cellIndex (source, destination)); }
    RouteCellValues cellValues (int index) const noexcept;

    StateRevisions& revisions;

    // Per-source bypass: every route of a bypassed source is ignored.
    std::array<std::atomic<bool>, modulationSourceCount> sourceBypass {};
    // Written by the audio thread: each source's current voice-independent value.
    std::array<std::atomic<float>, modulationSourceCount> sourceValues {};
    // Written by the audio thread, read by the editor (relaxed loads and stores).
    std::array<std::atomic<float>, modulationDestinationCount> globalModulation {};
    std::array<std::atomic<float>, modulationDestinationCount> displayVoiceModulation {};
    // Held peaks for the editor; NaN marks an empty slot. Handed over by exchange.
    std::array<std::atomic<float>, modulationDestinationCount> modulationPeak {};

private:
    void storeCell (int index, const RouteCellValues& values) noexcept;
    void changed (bool notifyHost);

    const StateHooks& hooks;
    std::unique_ptr<RouteCell[]> cells;
};

// The object the plug-in state stores for the modulation: {"matrix": route list,
// "sequence": the pattern's JSON object, "waveforms": {"osc1", "osc2", "osc3"}}.
// Each selected wave index is clamped to 0..72 and named by waveName.
class SequencerPattern;
juce::var captureModulationState (const ModulationMatrix& matrix, const SequencerPattern& pattern,
                                  const std::array<int, 3>& selectedWaves,
                                  const std::function<juce::String (int waveIndex)>& waveName);
} // namespace brevalon
