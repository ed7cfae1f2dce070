#pragma once

#include "ui/pages/modulation/CurveModel.h"

class BrevalonProcessor;

// The free node shapes of an LFO (one cycle, shown rotated by its phase and
// wrapping round) and of a tracker (input 0..1 across, output up). Neither has
// stages: every node moves, goes and bends, and x is a plain position shown as
// a percentage (the CurveModel defaults). The shapes live in the processor's
// curve store; with none stored each model shows its default shape.
//
// Message thread only.
namespace brevalon
{
// A copy of shape k of the shape library, k clamped to 0..71.
std::vector<CurveNode> presetShapeNodes (int k);

class LfoCurveModel : public CurveModel
{
public:
    LfoCurveModel (BrevalonProcessor& processor, juce::AudioProcessorValueTreeState& tree, int lfo);

    // The stored shape, else the preset "-wave" selects.
    std::vector<CurveNode> nodes() const override;
    void setNodes (const std::vector<CurveNode>& nodes) override;
    // "-phase", except in "One Shot" mode, whose cycle is shown unturned.
    float phaseOffset() const override;
    bool isPeriodic() const override { return true; }
    int gridColumns() const override;
    int gridRows() const override;
    // Clears the stored shape, so that the "-wave" preset shows again.
    void resetToDefault() override;

    // The "-wave" selector arms this when the user operates it, so that the
    // next "-wave" change replaces the drawn shape; automation and patch loads
    // leave a stored shape alone.
    bool applyPresetArmed = false;

    // A named preset (32..71) also sets the LFO's sync, its rate to the middle
    // of the band of the preset's division, and its polarity, each write one
    // complete host gesture; the computed shapes 0..31 leave the timing alone.
    static void applyPresetTiming (juce::AudioProcessorValueTreeState& tree, int lfo, int preset);

private:
    float valueOf (const char* suffix, float fallback) const;

    BrevalonProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    const int lfo;
};

class TrackerCurveModel : public CurveModel
{
public:
    TrackerCurveModel (BrevalonProcessor& processor, juce::AudioProcessorValueTreeState& tree, int tracker);

    // The stored shape, else the line that passes the input through.
    std::vector<CurveNode> nodes() const override;
    void setNodes (const std::vector<CurveNode>& nodes) override;
    int gridColumns() const override { return isSourceFirst() ? 10 : 8; }
    int gridRows() const override { return 8; }
    void resetToDefault() override;

    // The tracker follows the note (its first source, or no source parameter).
    bool isSourceFirst() const;

private:
    BrevalonProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    const int tracker;
};
} // namespace brevalon
