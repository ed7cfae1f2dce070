#pragma once

#include "engine/modulation/Curves.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The editable curve of a modulator page (an envelope, an LFO shape or a
// tracker shape), as every part of the modulator panel reads and edits it:
// nodes in canvas units, what may be edited, grid sizes, value texts and the
// time window of an envelope. A model keeps no copy of the nodes; each call
// reads the parameters and the processor's curve store afresh, so automation,
// a patch load or another page shows at once.
//
// Edits are read-modify-write: take nodes(), change the copy, hand it back with
// setNodes(). Message thread only.
namespace brevalon
{
class CurveModel
{
public:
    virtual ~CurveModel() = default;

    // The current nodes in canvas units (x 0..1 left to right, level 0..1).
    virtual std::vector<CurveNode> nodes() const = 0;
    virtual void setNodes (const std::vector<CurveNode>& nodes) = 0;

    // A periodic curve is shown rotated by its phase offset.
    virtual float phaseOffset() const { return 0.0f; }
    virtual bool isPeriodic() const { return false; }

    virtual int gridColumns() const = 0;
    virtual int gridRows() const = 0;

    // Permissions, asked with indexes into the list nodes() gave at the same moment.
    virtual bool canMoveNode (int) const { return true; }
    virtual bool canInsertAt (const std::vector<CurveNode>&, float) const { return true; }
    virtual bool canDeleteNode (int) const { return true; }
    virtual bool canEditLevel (int) const { return true; }
    virtual float curveLimit (int) const { return 3.0f; }
    virtual bool hasCurveHandle (int) const { return true; }

    // Moves one node of a list toward a target (already snapped by the
    // caller), within the limits of the model.
    virtual void moveNode (std::vector<CurveNode>& nodes, int index, CurveNode target, bool snap, int columns, int rows) const;

    // The x of a node as text, typed text back to an x (false leaves x as it
    // is), and x moved by fine steps (positive is later).
    virtual juce::String timeText (float x) const;
    virtual bool parseTime (const juce::String& text, float& x);
    virtual float nudgeTime (float x, int steps) const;

    virtual void resetToDefault() = 0;

    // The zoomable, scrollable time window of an envelope.
    virtual bool hasTimeView() const { return false; }
    virtual bool isViewAtDefault() const { return true; }
    virtual void resetView() {}
    virtual bool followGrowth() { return false; }
    virtual bool animateView (double /*elapsedMs*/, bool /*immediate*/) { return false; }
    virtual void zoomAround (float /*factor*/, float /*anchor*/) {}
    virtual void scrollBy (float /*fraction*/) {}

    // A drag from press to release: the parameters the edits in between write
    // form one host gesture each, opened at their first write and closed at
    // endDrag. Outside a drag every write is a complete gesture of its own.
    virtual void beginDrag() {}
    virtual void endDrag() {}
};

// The move of a node between its neighbours: it may stand on a neighbour's x
// (a vertical step) only inside the curve, only a grid row or more away in
// level, and only where no third node stands; otherwise it stops 0.005 short.
void neighbourLimitedMove (std::vector<CurveNode>& nodes, int index, CurveNode target, bool snap, int columns, int rows);

// The nodes other than skip whose x lies within 0.005 of x.
int countNodesAt (const std::vector<CurveNode>& nodes, float x, int skip);

// Whether writing normalised (clamped to 0..1) would move the parameter by
// more than tolerance, compared as the parameter stores it: a stepped
// parameter holds the nearest step, so a value it cannot hold is no change.
bool parameterWouldChange (const juce::RangedAudioParameter& parameter, float normalised, float tolerance = 1.0e-5f);

// A typed number: the text trimmed, then the given characters removed; false
// unless what is left is made of "0123456789.+-eE" only (so "25 %" is refused).
bool parseModelNumber (juce::String text, const juce::String& removed, double& number);
} // namespace brevalon
