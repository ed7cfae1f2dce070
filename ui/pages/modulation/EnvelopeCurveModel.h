#pragma once

#include "ui/pages/modulation/CurveModel.h"

#include <array>
#include <unordered_map>

class BrevalonProcessor;

// The curve of one of the 18 envelopes: its stage shape (delay, attack, hold,
// decay to the sustain level, release) from the envelope's parameters, with the
// user's nodes inserted into the stages, shown in a time window that zooms,
// scrolls, eases toward its target and follows the envelope when it grows.
// Dragging a stage node rewrites the stage parameters; the user nodes live in
// the processor's curve store.
//
// Message thread only.
namespace brevalon
{
// The modulation destinations of each envelope's own attack, decay, sustain and
// release parameters (-1 where a parameter has none), in envelopeIdTable order.
using EnvelopeStageDestinations = std::array<std::array<std::int32_t, 4>, 18>;
const EnvelopeStageDestinations& envelopeStageDestinations();

class EnvelopeCurveModel : public CurveModel
{
public:
    EnvelopeCurveModel (BrevalonProcessor& processor, juce::AudioProcessorValueTreeState& tree, int envelope);
    ~EnvelopeCurveModel() override;

    // The display list: x in seconds from note start, and the indexes of the
    // start node and of the five stage-end nodes (delay, attack, hold, decay,
    // release).
    struct Display
    {
        std::vector<CurveNode> nodes;
        std::array<int, 6> marks { 0, 1, 2, 3, 4, 5 };
    };

    int envelopeIndex() const noexcept { return envelope; }
    EnvelopeSettings stageTimes() const;
    EnvelopeSettings modulatedStageTimes() const;
    Display displayNodes() const;
    std::vector<CurveNode> modulatedNodes() const;
    bool hasStageModulation() const;
    // The mark 0..5 that stands on node i, -1 for a user node.
    int stageOf (int index) const;
    bool isSynced() const;
    float length() const; // attack + hold + decay + release
    float timeOf (float x) const;
    float xOf (float seconds) const;

    // The time window (seconds after the delay).
    float defaultSpan() const;
    float visibleSpan() const;
    float visibleStart() const;
    float scrollLimit() const;
    float gridStep() const;
    void scrollTo (float start);

    // The 13 parameters resetToDefault puts back, in order.
    juce::StringArray parameterIds() const;

    //==== CurveModel ============================================================
    std::vector<CurveNode> nodes() const override;
    void setNodes (const std::vector<CurveNode>& nodes) override;
    int gridColumns() const override;
    int gridRows() const override;
    bool canMoveNode (int index) const override;
    bool canInsertAt (const std::vector<CurveNode>& nodes, float x) const override;
    bool canDeleteNode (int index) const override;
    bool canEditLevel (int index) const override;
    float curveLimit (int index) const override;
    bool hasCurveHandle (int index) const override;
    void moveNode (std::vector<CurveNode>& nodes, int index, CurveNode target, bool snap, int columns, int rows) const override;
    juce::String timeText (float x) const override;
    bool parseTime (const juce::String& text, float& x) override;
    float nudgeTime (float x, int steps) const override;
    void resetToDefault() override;
    bool hasTimeView() const override { return true; }
    bool isViewAtDefault() const override;
    void resetView() override;
    bool followGrowth() override;
    bool animateView (double elapsedMs, bool immediate) override;
    void zoomAround (float factor, float anchor) override;
    void scrollBy (float fraction) override;
    void beginDrag() override;
    void endDrag() override;

private:
    EnvelopeSettings settingsFrom (float attack, float decay, float release) const;
    Display displayFor (const EnvelopeSettings& settings) const;
    static int stageOf (const Display& display, int index);
    bool canMove (const Display& display, int index) const;
    float valueOf (const juce::String& id, float fallback) const;
    juce::RangedAudioParameter* parameter (const juce::String& id) const;
    // Writes a parameter that changed by more than 1e-5, inside a host gesture.
    void write (const juce::String& id, float value);
    int userNodeCount (const Display& display) const;

    BrevalonProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    const int envelope;
    const juce::String prefix;

    float viewStart = 0.0f;
    float viewSpan = 0.0f;
    float lastLength = -1.0f;
    bool userView = false;
    float shownStart = 0.0f;
    float shownSpan = -1.0f;

    mutable std::unordered_map<juce::String, juce::RangedAudioParameter*> parameters;

    bool dragging = false;
    std::vector<juce::RangedAudioParameter*> openGestures;
};
} // namespace brevalon
