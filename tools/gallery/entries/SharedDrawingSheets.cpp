// Gallery sheet of the drawing the pages share: rail tabs, the grid well, the
// filled and glowing curves, and the live filter curve.

#include "support/ParameterOnlyProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/FilterCurve.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon::gallery
{
namespace
{
    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

    // Wraps a painting function in a component of a fixed size, for drawing that has no component
    // of its own.
    std::unique_ptr<juce::Component> cell (int w, int h, Painter painter)
    {
        return std::make_unique<PaintCell> (w, h, std::move (painter));
    }

    // The bounds a painter is given: inside the cell, with a faint frame just
    // outside them, so that anything painted past them shows.
    juce::Rectangle<float> framed (juce::Graphics& g, juce::Rectangle<float> r)
    {
        // A cell of 150 x 70 leaves bounds of 138 x 58. The 6 px margin holds the frame and any
        // paint that spills over.
        const auto bounds = r.reduced (6.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawRect (bounds.expanded (1.0f), 1.0f);
        return bounds;
    }

    // A wave across the bounds (reaching 10 px past either side) and the area
    // under it down to the bottom edge.
    struct Curve
    {
        juce::Path line, area;
    };

    // The line is sampled once per pixel, and the area is then made from it, so both share the
    // same upper edge.
    Curve wave (juce::Rectangle<float> b)
    {
        Curve c;
        for (float x = b.getX() - 10.0f; x <= b.getRight() + 10.0f; x += 1.0f)
        {
            // Runs from 0 at the left edge to 1 at the right, and slightly beyond both in the
            // parts that overshoot.
            const float t = (x - b.getX()) / b.getWidth();
            // One and a quarter turns of a sine whose height shrinks to half by the right edge. In
            // bounds 58 px high, the first crest, at t = 0.2, lies 0.38 x 58 x 0.9 = 19.8 px above
            // the centre, so the curve leaves the bounds only at the sides.
            const float y = b.getCentreY() - 0.38f * b.getHeight() * std::sin (t * 6.2831853f * 1.25f) * (1.0f - 0.5f * t);
            // The exact comparison holds on the first pass alone, because x starts from this same
            // expression and only grows.
            if (x == b.getX() - 10.0f)
                c.line.startNewSubPath (x, y);
            else
                c.line.lineTo (x, y);
        }
        // Copied before the corners are added, so the line stays open while the area is closed
        // along the bottom edge.
        c.area = c.line;
        c.area.lineTo (b.getRight() + 10.0f, b.getBottom());
        c.area.lineTo (b.getX() - 10.0f, b.getBottom());
        c.area.closeSubPath();
        return c;
    }

    // Which of the two paths reaches the painter with something in it; the other is cleared.
    enum class Paths
    {
        both,
        noCurve,
        noArea
    };

    std::unique_ptr<juce::Component> curveCell (bool glowing, Paths paths)
    {
        return cell (150, 70, [glowing, paths] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            const auto bounds = framed (g, r);
            auto c = wave (bounds);
            // Clearing leaves a valid but empty path, so these cells show what each painter does
            // when one of its paths has no points.
            if (paths == Paths::noCurve)
                c.line.clear();
            if (paths == Paths::noArea)
                c.area.clear();
            const auto colour = palette::get().accent;
            if (glowing)
            {
                // No clip is set for this painter, although the paths run 10 px past the bounds.
                // Anything it lets through would cross the frame.
                paintGlowingCurve (g, c.line, c.area, bounds, colour);
            }
            else
            {
                // The filled curve does not clip: its callers do.
                const juce::Graphics::ScopedSaveState save (g);
                // The saved state puts the old clip back at the end of this block. The bounds lie
                // on whole pixels here, so rounding them moves no edge.
                g.reduceClipRegion (bounds.toNearestInt());
                paintFilledCurve (g, c.line, c.area, bounds, colour, 1.6f);
            }
        });
    }

    // A short vertical rail like a page rail's: a well, the sliding highlight
    // under the current tab and the tabs in each state.
    class RailDemo : public juce::Component
    {
    public:
        // The height follows from the tabs: the fourth starts at 12 + 3 x 26 = 90 and ends at 114,
        // and the well, 109 px high from 8, ends at 117.
        RailDemo() { setSize (60, 122); }

        void paint (juce::Graphics& g) override
        {
            const auto& p = palette::get();
            draw::well (g, { 4.0f, 8.0f, 52.0f, (float) getHeight() - 13.0f }, p.controlCorner);
            const char* names[] = { "Matrix", "Patch", "Midi", "Sends" };
            // The numbers are those of stateNames in the sheet below: 0 normal, 1 hovered, 2
            // marked, 3 current.
            const int states[] = { 3, 1, 2, 0 };
            const auto tab = [] (int i) { return juce::Rectangle<float> (7.0f, 12.0f + 26.0f * (float) i, 46.0f, 24.0f); };
            // Painted before the tabs so that their names lie on top. It sits under tab 0 because
            // that is the one with state 3; moving one means moving the other.
            paintRailHighlight (g, *this, tab (0), p.accent);
            // All tabs but the current one are dimmed. The last argument is false here, where the
            // highlight is painted separately, and true in tabCell(), which paints none.
            for (int i = 0; i < 4; ++i)
                paintRailTab (g, tab (i), names[i], states[i], i != 0, p.accent, false);
        }
    };

    std::unique_ptr<juce::Component> tabCell (int state, bool dimmed)
    {
        return cell (60, 24, [state, dimmed] (juce::Graphics& g, juce::Rectangle<float> r)
        { paintRailTab (g, r, "Tab", state, dimmed, palette::get().accent, true); });
    }

    // A filter curve on a card that switches it on or off.
    class FilterCurveDemo : public juce::Component
    {
    public:
        FilterCurveDemo (juce::AudioProcessorValueTreeState& tree, int filter, bool off) : curve (tree, filter)
        {
            // The switch is a property of this component, the curve's parent, and not a parameter
            // in the tree. It is set before the curve is added.
            getProperties().set (props::moduleOff, off);
            addAndMakeVisible (curve);
            setSize (170, 64);
        }
        void resized() override { curve.setBounds (getLocalBounds()); }

    private:
        standing::FilterCurve curve;
    };

    // An unknown id is ignored, which leaves the curve at its default. The value is normalised.
    void set (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
    {
        if (auto* p = tree.getParameter (id))
            p->setValueNotifyingHost (value);
    }

    // The middle of a model's slot among 43, clear of the borders to its neighbours: model 0 gives
    // 0.012, 10 gives 0.244 and 42, the last, gives 0.988. Rounding these over 42 steps gives the
    // same index back.
    float modelValue (int model)
    {
        return ((float) model + 0.5f) / 43.0f;
    }

    std::unique_ptr<juce::Component> sharedDrawingSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Shared page drawing");
        auto holder = std::make_shared<test::ProductParameterHolder>();
        sheet->keep (holder);
        auto& tree = holder->tree;

        sheet->row ("rail tabs: normal, hovered, marked, current; dimmed");
        const char* stateNames[] = { "normal", "hovered", "marked", "current" };
        for (int state = 0; state < 4; ++state)
            sheet->add (stateNames[state], tabCell (state, false), Ground::drawer);
        for (int state = 0; state < 4; ++state)
            sheet->add (juce::String ("dimmed ") + stateNames[state], tabCell (state, true), Ground::drawer);
        sheet->add ("rail", std::make_unique<RailDemo>(), Ground::drawer);

        sheet->row ("grid well");
        sheet->add ("4 x 3", cell (160, 64, [] (auto& g, auto r) { paintGridWell (g, framed (g, r), 4, 3); }));
        sheet->add ("1 x 1", cell (100, 64, [] (auto& g, auto r) { paintGridWell (g, framed (g, r), 1, 1); }));
        sheet->add ("4 x 3, grid lift 0.1", cell (160, 64, [] (auto& g, auto r)
        {
            // The palette is shared by everything that paints, so the lift is changed only for
            // this one call and then put back. It has to happen inside the painter, because
            // painting takes place after the sheet is built.
            auto& p = palette::get();
            const float lift = p.gridWellLift;
            p.gridWellLift = 0.1f;
            paintGridWell (g, framed (g, r), 4, 3);
            p.gridWellLift = lift;
        }));

        sheet->row ("filled curve: both paths, no curve, no area");
        sheet->add ("filled", curveCell (false, Paths::both));
        sheet->add ("no curve", curveCell (false, Paths::noCurve));
        sheet->add ("no area", curveCell (false, Paths::noArea));

        sheet->row ("glowing curve: both paths, no curve, no area");
        sheet->add ("glowing", curveCell (true, Paths::both));
        sheet->add ("no curve", curveCell (true, Paths::noCurve));
        sheet->add ("no area", curveCell (true, Paths::noArea));

        sheet->row ("filter curve: LP, Furnace, Vowel, switched off");
        // One tree can serve all four curves because each filter has ids of its own. Those of the
        // first carry no number: "filter-type", "cutoff" and "res".
        set (tree, "filter-type", modelValue (0));
        set (tree, "cutoff", 0.55f);
        set (tree, "res", 0.45f);
        set (tree, "filter2-type", modelValue (10));
        set (tree, "filter2-cutoff", 0.4f);
        set (tree, "filter2-res", 0.6f);
        set (tree, "filter2-amount", 0.7f);
        set (tree, "filter3-type", modelValue (42));
        set (tree, "filter3-cutoff", 0.6f);
        set (tree, "filter4-type", modelValue (2));
        set (tree, "filter4-cutoff", 0.35f);
        set (tree, "filter4-res", 0.7f);
        sheet->add ("LP", std::make_unique<FilterCurveDemo> (tree, 1, false));
        sheet->add ("Furnace", std::make_unique<FilterCurveDemo> (tree, 2, false));
        sheet->add ("Vowel", std::make_unique<FilterCurveDemo> (tree, 3, false));
        sheet->add ("HP, off", std::make_unique<FilterCurveDemo> (tree, 4, true));

        sheet->finish();
        return sheet;
    }

    const Register sharedDrawingEntry { "shared-drawing", "Shared page drawing", sharedDrawingSheet };
} // namespace
} // namespace brevalon::gallery
