/*
 * Keeps the drawn curves of envelopes, LFOs and trackers as stored copies under a lock, as text in
 * the parameter tree's state, and as published copies for the audio side. A setter cleans and
 * publishes the nodes under the lock, then leaves it before writing the text, because the writer
 * locks again. Loading runs the other way, parsing the text before it locks. Nodes may carry a
 * link, a number that selects two modulation destinations; changing or loading envelopes also
 * zeroes the routes of links no longer in use.
 */
#include "engine/modulation/CurveStore.h"

#include "engine/modulation/FiniteNumbers.h"
#include "engine/params/ParameterTables.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
// These indices must match the order of modulationDestinations. They lie 16 apart, so more than 16
// links would make the level range run into the curve range.
constexpr int linkLevelDestination = 1335; // "node1-level"; link n at 1335 + n
constexpr int linkCurveDestination = 1351; // "node1-curve"; link n at 1351 + n

// Maps an index outside the link range to -1, the value for a node without a link.
int cleanLink (int link) noexcept
{
    return (link >= 0 && link < nodeLinkCount) ? link : -1;
}

bool isFinite (const CurveNode& node) noexcept
{
    return std::isfinite (node.x) && std::isfinite (node.level) && std::isfinite (node.curve);
}

// Copies nodes in the order given and drops those past the capacity. It does no cleaning, so
// callers pass values that fromText has already limited.
StoredCurve curveFrom (const std::vector<CurveNode>& nodes)
{
    StoredCurve curve;
    const int n = std::min ((int) nodes.size(), StoredCurve::capacity);
    std::copy (nodes.begin(), nodes.begin() + n, curve.nodes.begin());
    curve.count = n;
    return curve;
}

// Builds what the audio side gets for an envelope: at most maxEnvelopeUserNodes nodes, with x held
// between 0.2 and 0.99999. A node stored at x = 0.1 is rendered at 0.2, while the stored curve
// keeps 0.1.
EnvelopeNodes renderTableOf (const StoredCurve& curve)
{
    EnvelopeNodes table;

    for (int i = 0; i < std::min ((int) curve.count, maxEnvelopeUserNodes); ++i)
    {
        const auto& node = curve.nodes[(size_t) i];
        table.nodes[(size_t) i] = { std::clamp (node.x, 0.2f, 0.99999f), std::clamp (node.level, 0.0f, 1.0f), node.curve,
                                    cleanLink (node.link) };
        table.count = i + 1;
    }

    return table;
}

// The limit lets the caller ignore nodes past the part of the curve that is used.
bool curveUsesLink (const StoredCurve& curve, int link, int limit) noexcept
{
    for (int i = 0; i < std::min ((int) curve.count, limit); ++i)
        if (curve.nodes[(size_t) i].link == link)
            return true;

    return false;
}

// Column 0 of the table holds the ID prefix. The index must already be checked.
juce::String envelopePrefix (int envelope)
{
    return envelopeIdTable[envelope][0];
}

bool isIndex (int index, int count) noexcept
{
    return index >= 0 && index < count;
}
} // namespace

namespace curvestore
{
// The key names a property in the saved state, so changing its spelling would leave existing
// curves unread. A bad index gives the bare key without a prefix.
juce::Identifier envelopeNodesKey (int envelope)
{
    return juce::Identifier ("uiEnvNodes-" + (isIndex (envelope, envelopeCount) ? envelopePrefix (envelope) : juce::String()));
}

// Numbers in the keys start at 1: index 0 gives uiLfoShape1.
juce::Identifier lfoShapeKey (int lfo)
{
    return juce::Identifier ("uiLfoShape" + juce::String (lfo + 1));
}

juce::Identifier trackerShapeKey (int tracker)
{
    return juce::Identifier ("uiTrackerShape" + juce::String (tracker + 1));
}

std::vector<CurveNode> toVector (const StoredCurve& curve)
{
    // Clamping the count keeps the copy inside the fixed array.
    const int n = std::clamp ((int) curve.count, 0, StoredCurve::capacity);
    return { curve.nodes.begin(), curve.nodes.begin() + n };
}

// Turns any list of nodes into a valid stored curve: finite, ordered by x, limited in range and no
// longer than the capacity.
void storeNodes (StoredCurve& curve, const std::vector<CurveNode>& nodes)
{
    std::vector<CurveNode> sorted;
    sorted.reserve (nodes.size());

    // Non-finite nodes go before the sort, since a NaN in x would break the ordering that the
    // comparison must provide.
    for (const auto& node : nodes)
        if (isFinite (node))
            sorted.push_back (node);

    // Stable, so nodes sharing one x keep their given order and a vertical step keeps its
    // direction.
    std::stable_sort (sorted.begin(), sorted.end(), [] (const CurveNode& a, const CurveNode& b) { return a.x < b.x; });

    // Cutting after the sort drops the nodes with the highest x. Clamping afterwards cannot
    // disturb the order.
    const int n = std::min ((int) sorted.size(), StoredCurve::capacity);

    for (int i = 0; i < n; ++i)
    {
        const auto& node = sorted[(size_t) i];
        curve.nodes[(size_t) i] = { std::clamp (node.x, 0.0f, 1.0f), std::clamp (node.level, 0.0f, 1.0f),
                                    std::clamp (node.curve, -3.0f, 3.0f), cleanLink (node.link) };
    }

    curve.count = n;
}

// Works on its own copy, so the caller's nodes keep their links.
std::vector<CurveNode> detachLinks (std::vector<CurveNode> nodes)
{
    for (auto& node : nodes)
        node.link = -1;

    return nodes;
}

// Writes nodes separated by semicolons, such as 0.2500,1.0000,-1.5000,2 for a node with link 2.
// Four decimals mean a reloaded value can differ slightly from the one stored.
juce::String toText (const StoredCurve& curve)
{
    juce::StringArray entries;

    for (const auto& node : toVector (curve))
    {
        auto entry = juce::String (node.x, 4) + "," + juce::String (node.level, 4) + "," + juce::String (node.curve, 4);

        // The fourth field is left out for a node without a link, and fromText reads its absence
        // as -1.
        if (node.link >= 0)
            entry << "," << node.link;

        entries.add (entry);
    }

    return entries.joinIntoString (";");
}

// Reads the form toText writes, skipping unreadable entries and keeping the rest in text order.
// Empty text gives no nodes.
std::vector<CurveNode> fromText (const juce::String& text)
{
    std::vector<CurveNode> nodes;

    if (text.isEmpty())
        return nodes;

    for (const auto& entry : juce::StringArray::fromTokens (text, ";", ""))
    {
        // Stops at the capacity, so overlong text adds no further work.
        if ((int) nodes.size() >= StoredCurve::capacity)
            break;

        const auto fields = juce::StringArray::fromTokens (entry, ",", "");

        if (fields.size() < 3)
            continue;

        // A number that is not finite makes the entry unreadable, like a missing field.
        float x = 0.0f, level = 0.0f, curve = 0.0f;
        if (! readFiniteFloat (fields[0], x) || ! readFiniteFloat (fields[1], level) || ! readFiniteFloat (fields[2], curve))
            continue;

        // Numbers outside the link range move to its nearest end, so -7 becomes -1, no link.
        const int link = fields.size() > 3 ? std::clamp (readSaturatingInt (fields[3]), -1, nodeLinkCount - 1) : -1;
        nodes.push_back ({ std::clamp (x, 0.0f, 1.0f), std::clamp (level, 0.0f, 1.0f), std::clamp (curve, -3.0f, 3.0f), link });
    }

    return nodes;
}

// Copies the normalised value, so both parameters need the same range to end at the same setting.
// If either ID is unknown, nothing happens.
void copyParameterValue (juce::AudioProcessorValueTreeState& tree, const juce::String& sourceId,
                         const juce::String& destinationId)
{
    auto* source = tree.getParameter (sourceId);
    auto* destination = tree.getParameter (destinationId);

    // A copy is the user's edit: each value arrives as one complete gesture.
    if (source != nullptr && destination != nullptr)
    {
        destination->beginChangeGesture();
        destination->setValueNotifyingHost (source->getValue());
        destination->endChangeGesture();
    }
}
} // namespace curvestore

CurveStore::CurveStore (juce::AudioProcessorValueTreeState& treeToUse, ModulationMatrix& matrixToUse,
                        StateRevisions& revisionsToUse)
    : tree (treeToUse), matrix (matrixToUse), revisions (revisionsToUse)
{
}

// Call with the lock held: it updates the copy the getters read and the back buffer of the
// handover together, then offers that buffer to the audio side.
void CurveStore::publish (CurveSlot& slot, const StoredCurve& curve)
{
    slot.stored = curve;
    slot.handover.back() = curve;
    slot.handover.publish();
}

// Also needs the lock. Envelopes hand over the limited render table instead of the stored curve.
void CurveStore::publishRenderTable (int envelope)
{
    auto& table = renderTables[(size_t) envelope];
    table.back() = renderTableOf (envelopeCurves[(size_t) envelope]);
    table.publish();
}

// Replaces one envelope's curve; a bad index is ignored. The block ends the lock before the later
// steps, each of which locks for itself.
void CurveStore::setEnvelopeNodes (int envelope, const std::vector<CurveNode>& nodes)
{
    if (! isIndex (envelope, curvestore::envelopeCount))
        return;

    {
        const std::scoped_lock guard (lock);
        StoredCurve curve;
        curvestore::storeNodes (curve, nodes);
        envelopeCurves[(size_t) envelope] = curve;
        publishRenderTable (envelope);
    }

    // The new nodes may have dropped the last use of a link, whose routes must then go.
    clearUnusedNodeLinks();
    writeEnvelopeToState (envelope);
    // Raised last, so whoever sees the new revision finds the new text already in the state.
    revisions.stateRevision.fetch_add (1);
}

void CurveStore::setLfoShape (int lfo, const std::vector<CurveNode>& nodes)
{
    if (! isIndex (lfo, curvestore::lfoCount))
        return;

    {
        const std::scoped_lock guard (lock);
        StoredCurve curve;
        curvestore::storeNodes (curve, nodes);
        publish (lfoCurves[(size_t) lfo], curve);
    }

    writeLfoShapeToState (lfo);
    revisions.stateRevision.fetch_add (1);
}

void CurveStore::setTrackerShape (int tracker, const std::vector<CurveNode>& nodes)
{
    if (! isIndex (tracker, curvestore::trackerCount))
        return;

    {
        const std::scoped_lock guard (lock);
        StoredCurve curve;
        curvestore::storeNodes (curve, nodes);
        publish (trackerCurves[(size_t) tracker], curve);
    }

    writeTrackerShapeToState (tracker);
    revisions.stateRevision.fetch_add (1);
}

// Returns a copy made under the lock, so the caller can edit it freely and hand it back to the
// setter.
std::vector<CurveNode> CurveStore::envelopeNodes (int envelope) const
{
    if (! isIndex (envelope, curvestore::envelopeCount))
        return {};

    const std::scoped_lock guard (lock);
    return curvestore::toVector (envelopeCurves[(size_t) envelope]);
}

std::vector<CurveNode> CurveStore::lfoShape (int lfo) const
{
    if (! isIndex (lfo, curvestore::lfoCount))
        return {};

    const std::scoped_lock guard (lock);
    return curvestore::toVector (lfoCurves[(size_t) lfo].stored);
}

std::vector<CurveNode> CurveStore::trackerShape (int tracker) const
{
    if (! isIndex (tracker, curvestore::trackerCount))
        return {};

    const std::scoped_lock guard (lock);
    return curvestore::toVector (trackerCurves[(size_t) tracker].stored);
}

// Takes a reference to the stored curve and reads it only under the lock. The property is set
// after the lock is released, because state listeners run inside that call and may ask for curves.
// The null undo manager keeps the change out of undo.
void CurveStore::writeToState (const StoredCurve& curve, const juce::Identifier& key)
{
    juce::String text;
    {
        const std::scoped_lock guard (lock);
        text = curvestore::toText (curve);
    }

    // Listeners of the state tree hear of it only when the text changed.
    if (tree.state.isValid())
        tree.state.setProperty (key, text, nullptr);
}

// A missing property or an invalid state tree gives empty text and so a curve without nodes, which
// replaces whatever was stored before.
StoredCurve CurveStore::curveFromState (const juce::Identifier& key) const
{
    juce::String text;
    if (tree.state.isValid())
        text = tree.state.getProperty (key).toString();

    return curveFrom (curvestore::fromText (text));
}

void CurveStore::readFromState (CurveSlot& slot, const juce::Identifier& key)
{
    // Parsing stays outside the lock, which then covers only the publishing.
    const auto curve = curveFromState (key);
    const std::scoped_lock guard (lock);
    publish (slot, curve);
}

void CurveStore::writeEnvelopeToState (int envelope)
{
    if (isIndex (envelope, curvestore::envelopeCount))
        writeToState (envelopeCurves[(size_t) envelope], curvestore::envelopeNodesKey (envelope));
}

void CurveStore::writeLfoShapeToState (int lfo)
{
    if (isIndex (lfo, curvestore::lfoCount))
        writeToState (lfoCurves[(size_t) lfo].stored, curvestore::lfoShapeKey (lfo));
}

void CurveStore::writeTrackerShapeToState (int tracker)
{
    if (isIndex (tracker, curvestore::trackerCount))
        writeToState (trackerCurves[(size_t) tracker].stored, curvestore::trackerShapeKey (tracker));
}

void CurveStore::readLfoShapesFromState()
{
    for (int lfo = 0; lfo < curvestore::lfoCount; ++lfo)
        readFromState (lfoCurves[(size_t) lfo], curvestore::lfoShapeKey (lfo));
}

void CurveStore::readTrackerShapesFromState()
{
    for (int tracker = 0; tracker < curvestore::trackerCount; ++tracker)
        readFromState (trackerCurves[(size_t) tracker], curvestore::trackerShapeKey (tracker));
}

// Load the LFO shapes before calling this: the clean-up at the end counts their links too, and
// would zero routes of links that only a shape not yet loaded uses.
void CurveStore::readEnvelopeCurvesFromState()
{
    for (int envelope = 0; envelope < curvestore::envelopeCount; ++envelope)
    {
        const auto curve = curveFromState (curvestore::envelopeNodesKey (envelope));
        const std::scoped_lock guard (lock);
        envelopeCurves[(size_t) envelope] = curve;
        publishRenderTable (envelope);
    }

    clearUnusedNodeLinks();
}

// The caller must hold the lock. For envelopes only the nodes that reach the render table count,
// so a link on a later node is treated as free.
bool CurveStore::isNodeLinkUsedLocked (int link) const
{
    if (! isIndex (link, nodeLinkCount))
        return false;

    for (const auto& curve : envelopeCurves)
        if (curveUsesLink (curve, link, maxEnvelopeUserNodes))
            return true;

    for (const auto& slot : lfoCurves)
        if (curveUsesLink (slot.stored, link, StoredCurve::capacity))
            return true;

    return false;
}

bool CurveStore::isNodeLinkUsed (int link) const
{
    const std::scoped_lock guard (lock);
    return isNodeLinkUsedLocked (link);
}

// Zeroes every source's route into the link's two destinations; link 2 means 1337 and 1353.
void CurveStore::clearNodeLinkRoutes (int link)
{
    if (! isIndex (link, nodeLinkCount))
        return;

    for (const int destination : { linkLevelDestination + link, linkCurveDestination + link })
    {
        for (int source = 0; source < modulationSourceCount; ++source)
        {
            // Only cells with a real amount are written, which avoids a matrix change for each
            // empty one.
            if (std::abs (matrix.cell (source, destination).amount.load()) > 0.000001f)
                matrix.setRouteAmount (modulationSources[source], modulationDestinations[destination], 0.0f);
        }
    }
}

// Takes the lock anew for each link and has released it by the time the matrix is changed.
void CurveStore::clearUnusedNodeLinks()
{
    for (int link = 0; link < nodeLinkCount; ++link)
        if (! isNodeLinkUsed (link))
            clearNodeLinkRoutes (link);
}

// Returns the lowest unused link, or -1 when all are taken. Nothing is reserved: the link counts
// as used only once a curve containing it is stored, so a second call before that returns the same
// number.
int CurveStore::claimFreeNodeLink()
{
    for (int link = 0; link < nodeLinkCount; ++link)
    {
        if (! isNodeLinkUsed (link))
        {
            // Clears leftover routes, so the new owner starts unmodulated.
            clearNodeLinkRoutes (link);
            return link;
        }
    }

    return -1;
}

// Copies parameters first, then the curve. Bad indices and copying onto itself do nothing.
void CurveStore::copyEnvelope (int from, int to)
{
    if (! isIndex (from, curvestore::envelopeCount) || ! isIndex (to, curvestore::envelopeCount) || from == to)
        return;

    for (int column = 1; column <= 4; ++column)
        curvestore::copyParameterValue (tree, envelopeIdTable[from][column], envelopeIdTable[to][column]);

    const auto source = envelopePrefix (from);
    const auto destination = envelopePrefix (to);

    // These IDs are built from prefix and suffix; a pair that does not exist is skipped by
    // copyParameterValue.
    for (auto* suffix : { "-delay", "-hold", "-curve-attack", "-curve-decay", "-curve-release", "-keytrack", "-mode",
                          "-sync", "-trigger" })
        curvestore::copyParameterValue (tree, source + suffix, destination + suffix);

    // Links are removed because a shared one would let the same routes move both envelopes. The
    // setter stores, publishes and saves the copy.
    setEnvelopeNodes (to, curvestore::detachLinks (envelopeNodes (from)));
}

void CurveStore::copyLfo (int from, int to)
{
    if (! isIndex (from, curvestore::lfoCount) || ! isIndex (to, curvestore::lfoCount) || from == to)
        return;

    // The closing dash matters: without it the prefix for LFO 1 would also match lfo10.
    const auto sourcePrefix = "lfo" + juce::String (from + 1) + "-";
    const auto destinationPrefix = "lfo" + juce::String (to + 1) + "-";

    // Finds the parameters by ID prefix, so one added under the same naming is copied without a
    // change here.
    for (auto* parameter : tree.processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& id = ranged->paramID;

            if (id.startsWith (sourcePrefix))
                curvestore::copyParameterValue (tree, id, destinationPrefix + id.substring (sourcePrefix.length()));
        }
    }

    setLfoShape (to, curvestore::detachLinks (lfoShape (from)));
}

// Takes the published curves and tables without using the lock, so the audio side does not wait
// for an edit in progress.
void CurveStore::acquireForAudio() noexcept
{
    for (auto& slot : lfoCurves)
        slot.handover.take();

    for (auto& slot : trackerCurves)
        slot.handover.take();

    for (auto& table : renderTables)
        table.take();
}
} // namespace brevalon
