#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <vector>

namespace brevalon
{
// One module pair whose audio flow is also expressed by a parameter (a filter
// route amount or an FX bus send).
struct ParameterRoute
{
    std::int32_t from = 0;
    std::int32_t to = 0;
    juce::String parameterId;
};

// The editable module routing graph: how audio flows between the 15 fixed
// modules (sources, voice filters, FX lanes, master filter, output). Stored as
// text in the state property "patchGraph" and compiled for the audio thread by
// GraphRender. A Graph is a short-lived value owned by whoever edits it.
class Graph
{
public:
    static constexpr int moduleCount = 15;
    static constexpr int maxRoutes = 96;
    static constexpr float defaultAmount = 0.34f;

    // Module numbers, in index order.
    enum Module : int
    {
        osc1 = 0, osc2, osc3, noise1, noise2, noise3, sub,
        filter1, filter2, filter3,
        fxSeries, fxLaneA, fxLaneB, masterFilter, output
    };

    struct Route
    {
        std::int32_t from = 0;
        std::int32_t to = 0;
        float amount = defaultAmount;
    };

    // Routes in insertion order: at most 96, none from a module to itself, no
    // two with the same from and to (as long as they are added through add()).
    std::vector<Route> routes;
    // Modules switched off by their on/off parameters (refreshed by
    // readModuleSwitches only).
    std::array<bool, moduleCount> moduleOff {};

    // Appends a route; false (and no change) for a module outside 0..14, a route
    // into itself, a full graph, a repeated pair or an amount that is not finite.
    bool add (int from, int to, float amount = defaultAmount);
    // Removes the route at index, keeping the order of the others.
    void remove (int index);
    // Sets the amount of the route at index, limited to 0..1; a non-finite
    // amount leaves the route unchanged.
    void setAmount (int index, float amount);

    bool isModuleOff (int module) const noexcept;
    // True when b can be reached from a along routes (always for a == b).
    bool reaches (int a, int b) const noexcept;
    // fed: modules that carry signal from a source that is on; feedsOutput:
    // modules from which the output can be reached.
    void traceSignal (bool fed[moduleCount], bool feedsOutput[moduleCount]) const noexcept;

    // Refreshes moduleOff from the modules' switches; true when any flag changed.
    bool readModuleSwitches (const juce::AudioProcessorValueTreeState& tree);
    // Replaces the routes with the graph that the current parameters imply.
    void buildDefault (const juce::AudioProcessorValueTreeState& tree);

    juce::String toText() const;
    // Replaces the routes with those of the text; each malformed entry is skipped
    // and, when errors is given, described there.
    void fromText (const juce::String& text, juce::StringArray* errors = nullptr);
    // fromText of the state property "patchGraph", then readModuleSwitches.
    void readFromState (const juce::AudioProcessorValueTreeState& tree, juce::StringArray* errors = nullptr);

    static const juce::Identifier& stateKey();

    static int moduleIndex (const juce::String& key);
    static juce::String moduleKey (int module);
    static juce::String moduleLabel (int module);
    static juce::String moduleSwitchId (int module);
    static juce::String moduleParameterPrefix (int module);
    static juce::String routeParameterId (int from, int to);
    // Every module pair with a parameter ID, ordered by from and then by to.
    static const std::vector<ParameterRoute>& parameterRoutes();
};
} // namespace brevalon
