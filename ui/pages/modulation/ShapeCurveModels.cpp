/*
 * Supplies the node lists that curve editing shows for an LFO and for a tracker, and stores what
 * the user draws. Reading asks the processor's curve store first, and an empty list there means
 * nothing is stored, so the shape is then built from the current parameters or a fixed line.
 * Writing goes straight to the store, and writing an empty list is how a reset brings the default
 * back. Parameters are looked up by an id made from the LFO or tracker number at each call, so
 * nothing is cached between calls.
 */
#include "ui/pages/modulation/ShapeCurveModels.h"

#include "engine/modulation/Shapes.h"
#include "engine/params/LiveValue.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/GridStepper.h"

#include <cmath>

namespace brevalon
{
std::vector<CurveNode> presetShapeNodes (int k)
{
    return shapes::library()[(size_t) juce::jlimit (0, shapes::count - 1, k)];
}

//==============================================================================
LfoCurveModel::LfoCurveModel (BrevalonProcessor& p, juce::AudioProcessorValueTreeState& t, int n)
    : processor (p), tree (t), lfo (n)
{
}

// The value is the normalised one, not the parameter's own range. A missing parameter and a
// non-finite value both give the fallback.
float LfoCurveModel::valueOf (const char* suffix, float fallback) const
{
    auto* p = tree.getParameter ("lfo" + juce::String (lfo) + suffix);
    return p != nullptr ? params::finiteOr (p->getValue(), fallback) : fallback;
}

std::vector<CurveNode> LfoCurveModel::nodes() const
{
    if (lfo >= 1 && lfo <= 6)
        if (auto stored = processor.curveStore.lfoShape (lfo - 1); ! stored.empty())
            return stored;
    // The normalised value is cut into shapes::count equal bands. With 72 shapes, 0.5 gives 36,
    // and 1.0 would give 72, one past the end, so it is held at 71.
    const float v = valueOf ("-wave", 0.0f);
    const int k = v < 0.0f ? 0 : std::min (shapes::count - 1, (int) std::floor (juce::jlimit (0.0f, 1.0f, v) * (float) shapes::count));
    return presetShapeNodes (k);
}

void LfoCurveModel::setNodes (const std::vector<CurveNode>& list)
{
    processor.curveStore.setLfoShape (lfo - 1, list);
}

float LfoCurveModel::phaseOffset() const
{
    // A one-shot LFO starts its single cycle at the phase instead of turning
    // it: its curve and playhead are shown unrotated, so its nodes are too.
    constexpr int oneShot = 3;
    // Five equal bands again: 0.7 * 5 = 3.5 truncates to 3, the one-shot mode, while 1.0 gives 5
    // and is held at 4.
    if (std::min (4, (int) (juce::jlimit (0.0f, 1.0f, valueOf ("-trigger", 0.0f)) * 5.0f)) == oneShot)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, valueOf ("-phase", 0.0f));
}

int LfoCurveModel::gridColumns() const
{
    return GridStepper::gridDivisions (tree.getParameter ("lfo" + juce::String (lfo) + "-grid"));
}

int LfoCurveModel::gridRows() const
{
    return GridStepper::gridDivisions (tree.getParameter ("lfo" + juce::String (lfo) + "-grid-down"));
}

void LfoCurveModel::resetToDefault()
{
    setNodes ({});
}

void LfoCurveModel::applyPresetTiming (juce::AudioProcessorValueTreeState& tree, int lfo, int preset)
{
    if (preset < shapes::computedCount || preset >= shapes::count)
        return;
    // The table holds just the named presets, so its row 0 belongs to preset number computedCount.
    const auto& row = shapes::presets[(size_t) (preset - shapes::computedCount)];
    const juce::String prefix = "lfo" + juce::String (lfo);
    const auto write = [&tree] (const juce::String& id, float value)
    {
        if (auto* p = tree.getParameter (id))
            setParameterAsGesture (*p, value);
    };
    write (prefix + "-sync", 1.0f);
    // The division is found by name. Its value is the middle of its band, so rounding cannot tip
    // it into a neighbour: index 5 gives 5.5 / 24 = 0.229, which times 24 truncates back to 5. A
    // name with no match leaves the rate as it was.
    for (int i = 0; i < (int) tempoDivisions.size(); ++i)
        if (juce::String (tempoDivisions[(size_t) i].name) == row.rate)
            write (prefix + "-rate", ((float) i + 0.5f) / 24.0f);
    write (prefix + "-unipolar", row.unipolar != 0 ? 1.0f : 0.0f);
}

//==============================================================================
TrackerCurveModel::TrackerCurveModel (BrevalonProcessor& p, juce::AudioProcessorValueTreeState& t, int n)
    : processor (p), tree (t), tracker (n)
{
}

std::vector<CurveNode> TrackerCurveModel::nodes() const
{
    if (tracker >= 1 && tracker <= 4)
        if (auto stored = processor.curveStore.trackerShape (tracker - 1); ! stored.empty())
            return stored;
    return { { 0.0f, 0.0f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, -1 } };
}

void TrackerCurveModel::setNodes (const std::vector<CurveNode>& list)
{
    if (tracker >= 1 && tracker <= 4)
        processor.curveStore.setTrackerShape (tracker - 1, list);
}

void TrackerCurveModel::resetToDefault()
{
    setNodes ({});
}

bool TrackerCurveModel::isSourceFirst() const
{
    auto* p = tree.getParameter ("track" + juce::String (tracker) + "-source");
    if (p == nullptr)
        return true;
    const float v = params::finiteOr (p->getValue(), 0.0f);
    // The first of five bands ends below 0.2: 0.19 * 5 = 0.95 floors to 0, while 0.2 already gives
    // 1.
    return v < 0.0f || (int) std::floor (std::min (v, 1.0f) * 5.0f) == 0;
}
} // namespace brevalon
