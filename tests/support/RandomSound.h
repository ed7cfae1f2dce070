/*
 * Drives a processor through a long series of random edits and leaves it holding a varied sound.
 * Every random choice comes from the caller's generator, so a fixed seed makes the draws
 * repeatable. Changing the order or number of draws changes the sound a given seed produces.
 * Parameters are set first, then routes, names, pattern, waves and curves, and the patch graph is
 * extended from the state those steps left behind.
 */
#pragma once

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Graph.h"
#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/wavetables/WaveCatalogue.h"

#include <vector>

namespace brevalon::test
{
// Edits a processor the way a user and a host would, at random: parameters,
// effect slots, routes with transfers and bypasses, a bypassed source, macro
// names with XML-special characters, a pattern, waves, curves, the patch graph,
// an editor setting and the patch identity. The counts of parameter and route
// edits set how large the sound's patch text grows.
inline void makeRandomSound (BrevalonProcessor& p, juce::Random& random, int parameterEdits = 400, int routeEdits = 60)
{
    const auto& parameters = p.getParameters();
    for (int i = 0; i < parameterEdits; ++i)
    {
        // The same parameter can be drawn more than once, so the number of edits is an upper limit
        // on how many parameters change.
        auto* parameter = parameters[random.nextInt (parameters.size())];
        parameter->setValueNotifyingHost (random.nextFloat());
    }
    // The six effect slots are set even when the loop above makes no edits. Values are normalised,
    // from 0 up to but not including 1.
    for (int s = 0; s < 6; ++s)
        p.parameters.getParameter ("fx-slot" + juce::String (s + 1))->setValueNotifyingHost (random.nextFloat());

    for (int r = 0; r < routeEdits; ++r)
    {
        const juce::String source = modulationSources[random.nextInt (modulationSourceCount)];
        const juce::String destination = modulationDestinations[random.nextInt (modulationDestinationCount)];
        // A refused pair is skipped along with its transfer and bypass, so fewer routes than
        // requested may result. Amounts run from -1 up to just below 1: a draw of 0.25 gives -0.5.
        if (! p.matrix.setRouteAmount (source, destination, random.nextFloat() * 2.0f - 1.0f))
            continue;
        // The first value stays below 0.5 and the second is at least 0.5, so they never cross: two
        // draws of 0.8 give 0.4 and 0.9. The last field is a source index, or -1 in about half the
        // cases.
        if (random.nextBool())
            p.matrix.setRouteTransfer (source, destination,
                                       { random.nextFloat() * 0.5f, 0.5f + random.nextFloat() * 0.5f, random.nextFloat(),
                                         random.nextBool() ? random.nextInt (modulationSourceCount) : -1 });
        if (random.nextInt (5) == 0)
            p.matrix.setRouteBypassed (source, destination, true);
    }
    p.matrix.setSourceBypassed (modulationSources[random.nextInt (modulationSourceCount)], true);

    for (int m = 0; m < 8; ++m)
        if (random.nextBool())
            p.setMacroName (m, "Macro <" + juce::String (random.nextInt (1000)) + "> & \"more\"");

    SequencerPattern pattern;
    // The third field runs from 24 to 84 inclusive. Notes are neither sorted nor kept apart, so
    // they can coincide. Braced lists evaluate left to right, which keeps the order of draws
    // fixed.
    for (int n = 0; n < 40; ++n)
        pattern.notes.push_back ({ random.nextInt (80000), 630 + random.nextInt (5000), 24 + random.nextInt (61),
                                   random.nextFloat() });
    for (auto& lane : pattern.lanes)
        for (int k = 0; k < 10; ++k)
            lane.push_back ({ random.nextInt (80000), random.nextFloat(), random.nextInt (3), random.nextFloat() - 0.5f });
    p.setSequencerPattern (pattern, false);

    juce::DynamicObject::Ptr waves = new juce::DynamicObject();
    for (int n = 1; n <= 3; ++n)
        waves->setProperty ("osc" + juce::String (n), juce::String (waveIds[(size_t) random.nextInt (waveSlotCount)]));
    p.restoreWaveforms (juce::var (waves.get()));

    const auto randomCurve = [&random]
    {
        std::vector<CurveNode> nodes;
        // The count is drawn once, before the loop, and gives 1 to 8 nodes, so a curve is never
        // empty. Positions are left unsorted.
        for (int k = 0, n = 1 + random.nextInt (8); k < n; ++k)
            nodes.push_back ({ random.nextFloat(), random.nextFloat(), random.nextFloat() * 2.0f - 1.0f, -1 });
        return nodes;
    };
    p.curveStore.setLfoShape (random.nextInt (6), randomCurve());
    p.curveStore.setTrackerShape (random.nextInt (4), randomCurve());
    p.curveStore.setEnvelopeNodes (random.nextInt (18), randomCurve());

    Graph graph;
    // Reading the current state first makes the two additions extend the existing connections
    // instead of replacing them.
    graph.readFromState (p.parameters);
    graph.add (Graph::osc2, Graph::fxLaneA, random.nextFloat());
    graph.add (Graph::noise1, Graph::filter3, random.nextFloat());
    // The stored text and the published graph come from the same object, so the saved state and
    // the processor receive the same connections.
    p.parameters.state.setProperty (Graph::stateKey(), graph.toText(), nullptr);
    p.publishPatchGraph (graph);

    p.parameters.state.setProperty ("uiDrawerPage", random.nextInt (7), nullptr);
    p.setPatchIdentity ({ random.nextBool(), "Name " + juce::String (random.nextInt (99)), "User", "Folder/Sub", true });
}
} // namespace brevalon::test
