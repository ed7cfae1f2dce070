// Gallery sheet of the curve tool strips: every glyph normal, hovered, lit and
// disabled, the destructive tool hovered, and the strips of each page kind.

#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/CurveTools.h"

namespace brevalon::gallery
{
namespace
{
    using Tool = CurveTools::Tool;

    // A tool has no single state value, so toolCell() translates these: lit and disabled become
    // the answers of the tool's callbacks, hovered becomes a pointer position, and normal needs
    // nothing.
    enum class State
    {
        normal,
        hovered,
        lit,
        disabled
    };

    // A strip in its own accent-carrying holder, so that it draws as on a panel.
    class StripHolder : public juce::Component
    {
    public:
        StripHolder (std::unique_ptr<CurveTools> s, int width, int height) : strip (std::move (s))
        {
            // Accent and surface flag sit on the holder, not on the strip, so the strip has to
            // find them through its parent.
            setPanelAccent (*this, palette::get().accentDefault);
            setFlag (*this, props::drawerSurface, true);
            addAndMakeVisible (*strip);
            setSize (width, height);
            // Must follow setSize(), as it reads the holder's new bounds. There is no resized()
            // here, so a later change of the holder's size would leave the strip as it is.
            strip->setBounds (getLocalBounds());
        }
        CurveTools& getStrip() { return *strip; }

    private:
        // The holder owns the strip; addAndMakeVisible() with a reference only makes it a child.
        std::unique_ptr<CurveTools> strip;
    };

    std::unique_ptr<StripHolder> holder (std::vector<Tool> tools, int width = -1, int height = 20)
    {
        auto strip = std::make_unique<CurveTools> (std::move (tools));
        // A width of 0 or less means "as wide as the tools need". It is read here because the
        // strip is given away on the next line.
        const int w = width > 0 ? width : strip->preferredWidth();
        return std::make_unique<StripHolder> (std::move (strip), w, height);
    }

    // One tool followed by a plain one, so that the tool's separator shows.
    std::unique_ptr<juce::Component> toolCell (const juce::String& label, int glyph, bool destructive, State state)
    {
        // Both are captured by value in the callbacks below, which stay in the strip after this
        // function has returned; references would dangle.
        const bool lit = state == State::lit, enabled = state != State::disabled;
        auto cell = holder ({ { label, [] {}, [lit] { return lit; }, [enabled] { return enabled; }, glyph, destructive },
                              { "FIT", [] {}, {}, {}, CurveTools::noGlyph, false } });
        // Done after the holder has laid out the strip, since the position comes from the bounds
        // of tool 0, the one under test, and not from the plain "FIT" beside it.
        if (state == State::hovered)
            hover (cell->getStrip(), cell->getStrip().toolBounds (0).getCentre().toFloat());
        return cell;
    }

    std::unique_ptr<juce::Component> curveToolSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Curve tools");
        // SNAP and STAIRCASE have no glyph, so the rows also show tools that are drawn from their
        // label.
        const std::pair<const char*, int> glyphs[] {
            { "RESET", CurveTools::resetGlyph },       { "ZOOM OUT", CurveTools::zoomOutGlyph },
            { "ZOOM IN", CurveTools::zoomInGlyph },    { "SMOOTH", CurveTools::smoothGlyph },
            { "STRAIGHT", CurveTools::straightGlyph }, { "MIRROR", CurveTools::mirrorGlyph },
            { "INVERT", CurveTools::invertGlyph },     { "DELETE", CurveTools::deleteGlyph },
            { "SNAP", CurveTools::noGlyph },           { "STAIRCASE", CurveTools::noGlyph },
        };
        const std::pair<State, const char*> states[] { { State::normal, "normal" },
                                                       { State::hovered, "hovered" },
                                                       { State::lit, "lit" },
                                                       { State::disabled, "disabled" } };
        // One row for each state with the same ten tools, so a tool can be compared down its
        // column.
        for (const auto& [state, name] : states)
        {
            sheet->row (juce::String ("Tools ") + name);
            // The label is wrapped in a juce::String so that the text is compared; == on two plain
            // char pointers would compare addresses.
            for (const auto& [label, glyph] : glyphs)
                sheet->add (label, toolCell (label, glyph, juce::String (label) == "DELETE", state), Ground::drawer);
        }
        sheet->row ("Destructive");
        sheet->add ("DELETE hovered", toolCell ("DELETE", CurveTools::deleteGlyph, true, State::hovered), Ground::drawer);
        sheet->add ("DELETE disabled, hovered", toolCell ("DELETE", CurveTools::deleteGlyph, true, State::disabled), Ground::drawer);

        // Builds a tool that does nothing when clicked and whose lit and enabled answers are
        // fixed. With the defaults it is unlit, enabled and not destructive, so a call names just
        // what differs.
        const auto glyphTool = [] (const char* label, int glyph, bool lit = false, bool enabled = true, bool destructive = false)
        { return Tool { label, [] {}, [lit] { return lit; }, [enabled] { return enabled; }, glyph, destructive }; };
        sheet->row ("Strips");
        sheet->add ("envelope view, SNAP lit, FIT off",
                    holder ({ glyphTool ("RESET", CurveTools::resetGlyph), glyphTool ("ZOOM OUT", CurveTools::zoomOutGlyph),
                              glyphTool ("ZOOM IN", CurveTools::zoomInGlyph), glyphTool ("FIT", 0, false, false),
                              glyphTool ("SNAP", 0, true) },
                            240),
                    Ground::drawer);
        sheet->add ("curve edits", holder ({ glyphTool ("SMOOTH", CurveTools::smoothGlyph), glyphTool ("STRAIGHT", CurveTools::straightGlyph),
                                             glyphTool ("MIRROR", CurveTools::mirrorGlyph), glyphTool ("INVERT", CurveTools::invertGlyph),
                                             glyphTool ("DELETE", CurveTools::deleteGlyph, false, true, true) }),
                    Ground::drawer);
        // Kept in a local first, because the tool position is set through getStrip() and the
        // holder can't be reached here once it has been moved into the sheet.
        auto stretched = holder ({ glyphTool ("RESET", CurveTools::resetGlyph), glyphTool ("SNAP", 0, true) }, 200);
        stretched->getStrip().setLastToolLeft (120);
        sheet->add ("last tool from x 120", std::move (stretched), Ground::drawer);
        // The given 70 px wins over the preferred width in holder(), which is how a strip gets
        // less room than its tools ask for.
        sheet->add ("narrower than its tools",
                    holder ({ glyphTool ("STAIRCASE", 0), glyphTool ("RESET", CurveTools::resetGlyph) }, 70), Ground::drawer);
        sheet->finish();
        return sheet;
    }

    const Register curveToolEntry { "curve-tools", "Curve tools", curveToolSheet };
} // namespace
} // namespace brevalon::gallery
