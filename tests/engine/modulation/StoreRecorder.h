#pragma once

#include "engine/modulation/StateHooks.h"

#include <vector>

namespace brevalon::test
{
// Revisions and hooks for a store under test, recording what the store reports.
struct StoreRecorder
{
    int hostNotifications = 0;
    std::vector<juce::String> eventNames;
    std::vector<juce::var> events;
    StateRevisions revisions;
    StateHooks hooks;

    StoreRecorder()
    {
        hooks.notifyHost = [this] { ++hostNotifications; };
        hooks.writeEvent = [this] (const juce::String& name, const juce::var& data)
        {
            eventNames.push_back (name);
            events.push_back (data);
        };
    }

    std::uint64_t modulationRevision() const { return revisions.modulationRevision.load(); }
    std::uint64_t stateRevision() const { return revisions.stateRevision.load(); }
};
} // namespace brevalon::test
