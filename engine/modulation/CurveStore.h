#pragma once

#include "engine/modulation/Curves.h"
#include "engine/modulation/ModulationMatrix.h"
#include "engine/modulation/TripleBuffer.h"
#include "engine/params/ParameterTables.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <mutex>
#include <vector>

namespace brevalon
{
// One stored curve: count valid nodes at the front of the array.
struct StoredCurve
{
    static constexpr int capacity = 64;

    std::array<CurveNode, capacity> nodes {};
    std::int32_t count = 0;
};

namespace curvestore
{
    inline constexpr int lfoCount = 6;
    inline constexpr int trackerCount = 4;
    using brevalon::envelopeCount;

    // State keys: "uiEnvNodes-" + envelope prefix, "uiLfoShape1".."6", "uiTrackerShape1".."4".
    juce::Identifier envelopeNodesKey (int envelope);
    juce::Identifier lfoShapeKey (int lfo);
    juce::Identifier trackerShapeKey (int tracker);

    // The curve as a vector of its count nodes.
    std::vector<CurveNode> toVector (const StoredCurve& curve);
    // Sorts a copy of the nodes by x (stable), keeps the first 64 and clamps
    // them (x and level 0..1, curve -3..3, link -1 unless 0..15). Nodes with a
    // coordinate that is not finite are dropped.
    void storeNodes (StoredCurve& curve, const std::vector<CurveNode>& nodes);
    // The same nodes with every link set to -1.
    std::vector<CurveNode> detachLinks (std::vector<CurveNode> nodes);

    // Curve text: nodes joined by ";", each "x,level,curve" with 4 decimals and
    // ",link" when the link is 0 or more.
    juce::String toText (const StoredCurve& curve);
    // Reads curve text: entries with fewer than three numbers (or a number that
    // is not finite) are skipped, values clamped, at most 64 nodes, no sorting.
    std::vector<CurveNode> fromText (const juce::String& text);

    // Sets the destination parameter's normalised value to the source's, notifying
    // the host; nothing when either parameter is missing.
    void copyParameterValue (juce::AudioProcessorValueTreeState& tree, const juce::String& sourceId,
                             const juce::String& destinationId);
} // namespace curvestore

// The drawn node curves of the modulators: 6 LFO shapes, 4 tracker shapes and
// the extra nodes of the 18 envelopes with their render tables. The message
// thread replaces whole curves and keeps each one's text in the parameter tree's
// state; the audio thread reads the shapes and the envelopes' render tables
// without locks through three-copy hand-overs (take the newest with
// acquireForAudio() once per block, then read the audio views): it always sees a
// complete curve, never one being rewritten, and never waits.
class CurveStore
{
public:
    CurveStore (juce::AudioProcessorValueTreeState& tree, ModulationMatrix& matrix, StateRevisions& revisions);

    //==========================================================================
    // Message thread: replacing a curve (nodes in any order; indices out of
    // range are ignored).

    // Stores the nodes, rebuilds the render table, clears the routes of unused
    // node links, writes the state key and bumps stateRevision.
    void setEnvelopeNodes (int envelope, const std::vector<CurveNode>& nodes);
    void setLfoShape (int lfo, const std::vector<CurveNode>& nodes);
    void setTrackerShape (int tracker, const std::vector<CurveNode>& nodes);

    // Any thread but the audio thread: the stored nodes (empty out of range).
    std::vector<CurveNode> envelopeNodes (int envelope) const;
    std::vector<CurveNode> lfoShape (int lfo) const;
    std::vector<CurveNode> trackerShape (int tracker) const;

    //==========================================================================
    // State text.
    void writeEnvelopeToState (int envelope);
    void writeLfoShapeToState (int lfo);
    void writeTrackerShapeToState (int tracker);
    void readLfoShapesFromState();
    void readTrackerShapesFromState();
    // Reads the 18 envelope curves, rebuilds their render tables, then clears
    // the routes of every unused node link.
    void readEnvelopeCurvesFromState();

    //==========================================================================
    // Node links 0..15.
    bool isNodeLinkUsed (int link) const;
    void clearNodeLinkRoutes (int link);
    void clearUnusedNodeLinks();
    // The lowest unused link after clearing its routes; -1 when all are used.
    int claimFreeNodeLink();

    //==========================================================================
    // Copies the envelope's parameters and nodes (links detached); nothing unless
    // both are 0..17 and differ.
    void copyEnvelope (int from, int to);
    // Copies every "lfoN-" parameter and the shape (links detached); nothing
    // unless both are 0..5 and differ.
    void copyLfo (int from, int to);

    //==========================================================================
    // Audio thread: takes the newest version of every curve. Call once per block
    // before anything reads the audio views; the views then stay unchanged until
    // the next call. Wait-free, no allocation.
    void acquireForAudio() noexcept;

    // Audio thread views (indices must be in range).
    const StoredCurve& audioLfoShape (int lfo) const noexcept { return lfoCurves[(size_t) lfo].handover.front(); }
    const StoredCurve& audioTrackerShape (int tracker) const noexcept { return trackerCurves[(size_t) tracker].handover.front(); }
    // The envelope's render table: its first 26 nodes with x limited to 0.2..0.99999.
    const EnvelopeNodes& audioEnvelopeNodes (int envelope) const noexcept { return renderTables[(size_t) envelope].front(); }

private:
    struct CurveSlot
    {
        StoredCurve stored; // the message thread's copy (guarded by the lock)
        TripleBuffer<StoredCurve> handover;
    };

    void publish (CurveSlot& slot, const StoredCurve& curve);
    void publishRenderTable (int envelope);
    void writeToState (const StoredCurve& curve, const juce::Identifier& key);
    StoredCurve curveFromState (const juce::Identifier& key) const;
    void readFromState (CurveSlot& slot, const juce::Identifier& key);
    bool isNodeLinkUsedLocked (int link) const;

    juce::AudioProcessorValueTreeState& tree;
    ModulationMatrix& matrix;
    StateRevisions& revisions;

    // Serialises writers and guards the message thread's copies; the audio
    // thread never takes it.
    mutable std::mutex lock;
    std::array<CurveSlot, curvestore::lfoCount> lfoCurves;
    std::array<CurveSlot, curvestore::trackerCount> trackerCurves;
    // The envelopes' nodes stay with the message thread (guarded by the lock);
    // the audio thread reads only their render tables.
    std::array<StoredCurve, curvestore::envelopeCount> envelopeCurves;
    std::array<TripleBuffer<EnvelopeNodes>, curvestore::envelopeCount> renderTables;
};
} // namespace brevalon
