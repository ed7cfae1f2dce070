#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace brevalon
{
// The two counters that tell the audio thread and the editor that non-parameter
// state changed. The processor owns one and hands it to each store.
struct StateRevisions
{
    // Routes, bypass flags or the pattern changed: the audio thread recompiles
    // its route lists when it differs from the value it compiled last.
    std::atomic<std::uint64_t> modulationRevision { 0 };
    // Any non-parameter state changed (also bumped by macro names, waves, curves).
    std::atomic<std::uint64_t> stateRevision { 0 };
    // What the audio thread's route lists are made of changed (routes, bypass
    // flags, a reset): it moves with modulationRevision except for a pattern
    // edit, which changes no route, so that dragging in the pattern editor does
    // not make the audio thread compile the route lists again.
    std::atomic<std::uint64_t> routeRevision { 0 };

    // A change of routes or bypass flags.
    void bumpBoth() noexcept
    {
        modulationRevision.fetch_add (1);
        routeRevision.fetch_add (1);
        stateRevision.fetch_add (1);
    }

    // A change of the sequencer pattern.
    void bumpForPattern() noexcept
    {
        modulationRevision.fetch_add (1);
        stateRevision.fetch_add (1);
    }
};

// What the stores need of the processor, as plain callbacks so that the stores
// work (and are tested) without one. Both may be left empty.
struct StateHooks
{
    // Tells the host that non-parameter state changed (the processor calls
    // updateHostDisplay with only nonParameterStateChanged set).
    std::function<void()> notifyHost;
    // Writes one structured diagnostics event (the processor forwards it to
    // DiagnosticsLog::writeEvent).
    std::function<void (const juce::String& eventName, const juce::var& data)> writeEvent;

    void hostChanged() const
    {
        if (notifyHost)
            notifyHost();
    }

    void event (const juce::String& eventName, const juce::var& data) const
    {
        if (writeEvent)
            writeEvent (eventName, data);
    }
};

// The event the stores write when their state changed.
inline constexpr const char* structuredStateEvent = "structured-state";
} // namespace brevalon
