// Gallery sheet of the shared painters.

#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon::gallery
{
namespace
{
    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

    // Shortens the calls below and gives the painter to the cell, which runs it at paint time. A
    // painter must therefore not refer to locals of the sheet function.
    std::unique_ptr<juce::Component> cell (int w, int h, Painter painter)
    {
        return std::make_unique<PaintCell> (w, h, std::move (painter));
    }

    // A segment row over a component that animates its chip.
    class SegmentRowDemo : public juce::Component
    {
    public:
        // Segments count from 0 to 2. A hovered index of -1 matches none of them, which is how the
        // demo shows a row without hover.
        SegmentRowDemo (int selectedSegment, int hoveredSegment, bool animated)
            : selected (selectedSegment), hovered (hoveredSegment), animate (animated)
        {
            setSize (200, 22);
        }

        void paint (juce::Graphics& g) override
        {
            // The segments are worked out anew on each paint from the current size. At 200 px they
            // start at 0, 66 and 133 and are 66 px wide, since the division drops the remainder.
            std::vector<draw::Segment> segments;
            const char* labels[] = { "Poly", "Mono", "Legato" };
            for (int i = 0; i < 3; ++i)
                segments.push_back ({ labels[i], { i * getWidth() / 3, 0, getWidth() / 3, getHeight() } });
            // A component is passed only for the animated variant, as the chip's animation needs
            // one to belong to. With a null pointer the row is drawn without it.
            draw::segmentRow (g, segments, selected, hovered, fonts::tab(), palette::get().accent, animate ? this : nullptr);
        }

    private:
        int selected, hovered;
        bool animate;
    };

    std::unique_ptr<juce::Component> painterSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Painters");
        const auto& p = palette::get();

        sheet->row ("wells, surfaces and rims");
        // The painters here call palette::get() themselves, so they read the colours when painting
        // and hold no reference to a local of this function.
        sheet->add ("well", cell (90, 40, [] (auto& g, auto r) { draw::well (g, r, palette::get().controlCorner); }));
        sheet->add ("field backdrop", cell (90, 40, [] (auto& g, auto r) { draw::fieldBackdrop (g, r, 1.0f); }));
        sheet->add ("surface", cell (90, 40, [] (auto& g, auto r) { draw::surface (g, r, palette::get().popupCorner); }),
                    Ground::backdrop);
        sheet->add ("rim level 1", cell (90, 40, [] (auto& g, auto r)
        { draw::rim (g, r, 3.0f, palette::get().outline, 1); }));
        sheet->add ("inner outline 2 px", cell (90, 40, [] (auto& g, auto r)
        {
            // innerOutline takes no colour argument, so the colour has to be set on the graphics
            // context first. The cross below works the same way.
            g.setColour (palette::get().accentWarm);
            draw::innerOutline (g, r, 3.0f, 2.0f);
        }));
        sheet->add ("box", cell (90, 40, [] (auto& g, auto r)
        { draw::box (g, r, palette::get().cellBackground, palette::get().outline); }));
        sheet->add ("cross", cell (40, 40, [] (auto& g, auto r)
        {
            g.setColour (palette::get().alert);
            // Taking 8 px off each side leaves the cross 24 by 24 in an area of 40 by 40.
            draw::cross (g, r.reduced (8.0f), 1.5f);
        }));

        sheet->row ("chips");
        // The inner lambda copies the arguments because it runs long after this helper has
        // returned. The text is copied as a bare pointer, so pass string literals or something
        // else that lives as long as the sheet.
        const auto chip = [] (const char* text, bool on, bool hovered, bool dot, juce::Justification j)
        {
            return cell (90, 22, [=] (auto& g, auto r)
            {
                g.setFont (fonts::forRole (fonts::Chip));
                draw::chipButton (g, r, text, on, hovered, dot, palette::get().accent, j, true);
            });
        };
        sheet->add ("off", chip ("SAW", false, false, false, juce::Justification::centred));
        sheet->add ("hovered", chip ("SAW", false, true, false, juce::Justification::centred));
        sheet->add ("on", chip ("SAW", true, false, false, juce::Justification::centred));
        sheet->add ("on with dot", chip ("SAW", true, false, true, juce::Justification::centred));
        sheet->add ("left, hovered", chip ("Square", false, true, false, juce::Justification::centredLeft));

        sheet->row ("pill switches");
        // The position is either a place along the switch, such as 0.5 for half way, or -1, which
        // lies outside that range. The off and on cells both pass -1 and differ only in the on
        // flag.
        const auto pill = [] (bool on, bool pressed, float highlight, float position)
        {
            return cell (22, 12, [=] (auto& g, auto r) { draw::pillSwitch (g, r, on, pressed, highlight, position); });
        };
        sheet->add ("off", pill (false, false, 0.0f, -1.0f));
        sheet->add ("half way", pill (false, false, 0.0f, 0.5f));
        sheet->add ("on", pill (true, false, 0.0f, -1.0f));
        sheet->add ("pressed", pill (true, true, 0.0f, -1.0f));
        sheet->add ("flash", pill (false, false, 1.0f, -1.0f));
        // Twice the size of the others in both directions, with the position given as 1 instead of
        // -1, so the on state is shown with an explicit position too.
        sheet->add ("large on", cell (44, 24, [] (auto& g, auto r) { draw::pillSwitch (g, r, true, false, 0.0f, 1.0f); }));

        sheet->row ("segment rows and chevrons");
        sheet->add ("selected 1", std::make_unique<SegmentRowDemo> (1, -1, false));
        // Passes itself to the painter as the animating component, with segment 0 selected and
        // segment 2 hovered, so that chip and hover are on different segments.
        sheet->add ("sliding chip, hover 2", std::make_unique<SegmentRowDemo> (0, 2, true));
        sheet->add ("chevrons", cell (60, 22, [] (auto& g, auto r)
        {
            // removeFromLeft also shrinks r, so the second chevron gets the remaining 30 of the 60
            // px. Swapping the two lines would draw the second one over the full width.
            draw::chevron (g, r.removeFromLeft (30.0f), false, palette::get().textSecondary, 3.0f);
            draw::chevron (g, r, true, palette::get().accent, 3.0f);
        }));
        juce::ignoreUnused (p);
        sheet->finish();
        return sheet;
    }

    const Register painterEntry { "painters", "Painters", painterSheet };
} // namespace
} // namespace brevalon::gallery
