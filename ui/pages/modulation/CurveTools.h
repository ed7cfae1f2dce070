#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A strip of small, flat, touching tool cells above a curve canvas. Each tool
// shows its name or a 12-px glyph, may be lit (a toggle that is on) or
// disabled, and acts on the press. The strip knows nothing of curves: its
// owner fills it with tools whose callbacks act on the page's curve. Lit and
// enabled states are asked at every paint, so the owner only repaints the
// strip when its own state changed.
//
// Message thread only.
namespace brevalon
{
class CurveTools : public juce::Component
{
public:
    // The glyphs a tool can show in place of its name.
    enum Glyph
    {
        noGlyph = 0,
        mirrorGlyph,
        smoothGlyph,
        straightGlyph,
        invertGlyph,
        deleteGlyph,
        zoomOutGlyph,
        zoomInGlyph,
        resetGlyph
    };

    struct Tool
    {
        juce::String label;              // drawn upper-cased when the tool has no glyph
        std::function<void()> onClick;   // empty: nothing happens
        std::function<bool()> isLit;     // empty: never lit
        std::function<bool()> isEnabled; // empty: always enabled
        std::int32_t glyph = noGlyph;    // 1..8 draw a glyph instead of the label
        bool destructive = false;        // hovered, the warning colour
    };

    explicit CurveTools (std::vector<Tool> tools);

    // 20 for a glyph, 30 for a name of up to three characters, else the name's
    // width in the tab font + 12 and at least 44.
    int toolWidth (int index) const;
    int preferredWidth() const;
    // Left to right from x 0 over the strip's height; the last tool is
    // right-aligned (unless that would overlap), or, with lastToolLeft inside
    // the strip, runs from there to the right edge.
    juce::Rectangle<int> toolBounds (int index) const;
    int toolAt (juce::Point<int> point) const; // -1 for none

    void setLastToolLeft (int x);
    int getLastToolLeft() const noexcept { return lastToolLeft; }
    int getHovered() const noexcept { return hovered; }
    int toolCount() const noexcept { return (int) tools.size(); }
    const Tool& tool (int index) const { return tools[(size_t) index]; }

    bool litAt (int index) const;
    bool enabledAt (int index) const;

    // One glyph in its 12 x 12 box, in the current colour.
    static void paintGlyph (juce::Graphics& g, int glyph, juce::Rectangle<float> box);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    std::vector<Tool> tools;
    int lastToolLeft = -1;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveTools)
};
} // namespace brevalon
