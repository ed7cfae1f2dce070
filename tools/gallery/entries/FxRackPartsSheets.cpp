// Gallery sheet of the FX page's small parts: the pill switch on and off,
// hovered and through its glow, the arrow head and the dashed outline, and the
// bus strip at rest, while a fader is dragged, with lit meters and too narrow.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/BusStrip.h"
#include "ui/pages/fxrack/FxRackHelpers.h"

namespace brevalon::gallery
{
namespace
{
    // Shows the small drawn parts of the FX page on their own, away from the page that uses them.
    // pill and the painting lambdas in partsSheet wrap single drawing helpers in PaintCells of
    // fixed size, while strip builds a real BusStrip on its own processor from the columns listed
    // here. A strip's meters and parameters are set first, then an optional stage function acts on
    // it, and one update call brings it to its final look. The order of the specs matters, since
    // the drag in partsSheet finds BUS A as the second column.
    std::vector<BusStrip::Spec> busSpecs()
    {
        const auto& p = palette::get();
        return { { "fx-send", "SEND", p.traceLight },      { "fx-lane-a", "BUS A", p.accentCool },
                 { "fx-lane-b", "BUS B", p.accentDefault }, { "fx-feedback", "FEEDBK", p.destructive },
                 { "fx-duck", "DUCK", p.modulation },       { "fx-dry-level", "DRY", p.traceLight } };
    }

    // The lambda copies its three settings because it paints after this function has returned. The
    // accent colour is looked up while painting.
    std::unique_ptr<juce::Component> pill (bool on, bool hovered, float glow)
    {
        return std::make_unique<PaintCell> (60, 40, [=] (juce::Graphics& g, juce::Rectangle<float> r)
                                            { fxrack::drawPillSwitch (g, r, palette::get().accent, on, hovered, glow); });
    }

    // A strip on a processor of its own, its meters and values as given.
    std::unique_ptr<juce::Component> strip (Sheet& sheet, int width, int height, float laneA, float laneB,
                                            std::function<void (BusStrip&, BrevalonProcessor&)> stage = {})
    {
        // Shared with the sheet through keep, since this local pointer ends with the function
        // while the returned strip, built on the same processor, lives on.
        auto processor = std::make_shared<BrevalonProcessor>();
        sheet.keep (processor);
        // Levels 10 and 11 are the meters of lanes A and B; they are filled before the strip reads
        // them in update.
        processor->meters.levels[10].store (laneA);
        processor->meters.levels[11].store (laneB);
        // Feedback and duck get these values in each strip, the one captioned "default" included,
        // so their faders stand at 0.35 and 0.6.
        processor->parameters.getParameter ("fx-feedback")->setValueNotifyingHost (0.35f);
        processor->parameters.getParameter ("fx-duck")->setValueNotifyingHost (0.6f);
        auto s = std::make_unique<BusStrip> (*processor, busSpecs());
        // Stopped so that the strip changes only through the calls below.
        s->stopTimer();
        // The size comes before the stage, because the stage may work out a mouse position from
        // the column width.
        s->setSize (width, height);
        if (stage)
            stage (*s, *processor);
        // Comes last, to pick up the meter levels and whatever the stage has changed.
        s->update();
        return s;
    }

    std::unique_ptr<juce::Component> partsSheet()
    {
        auto sheet = std::make_unique<Sheet> ("FX rack parts");

        sheet->row ("pill switch in a 40 px area: on, off, hovered, glow 0, 0.5 and 1");
        // The arguments are on, hovered and glow, in that order. The last four pills vary the
        // glow, with 0.5 drawn for both switch positions.
        sheet->add ("on", pill (true, false, 0.0f), Ground::drawer);
        sheet->add ("off", pill (false, false, 0.0f), Ground::drawer);
        sheet->add ("on hovered", pill (true, true, 0.0f), Ground::drawer);
        sheet->add ("off hovered", pill (false, true, 0.0f), Ground::drawer);
        sheet->add ("glow 0", pill (true, false, 0.0f), Ground::drawer);
        sheet->add ("glow 0.5", pill (true, false, 0.5f), Ground::drawer);
        sheet->add ("glow 1", pill (true, false, 1.0f), Ground::drawer);
        sheet->add ("glow 0.5 off", pill (false, false, 0.5f), Ground::drawer);

        sheet->row ("arrow heads on a line, dashed outlines");
        sheet->add ("arrow heads", std::make_unique<PaintCell> (120, 30, [] (juce::Graphics& g, juce::Rectangle<float> r)
                                                                 {
                                                                     const auto c = palette::get().accentCool.withAlpha (0.5f);
                                                                     g.setColour (c);
                                                                     // Starting 0.75 px above the centre keeps the 1.5 px
                                                                     // line centred on the arrow heads. In a 120 px wide
                                                                     // area it runs from x = 6 to 114, so the third head,
                                                                     // at 114, sits on its end.
                                                                     g.fillRect (r.getX() + 6.0f, r.getCentreY() - 0.75f, r.getWidth() - 12.0f, 1.5f);
                                                                     for (float x : { 40.0f, 80.0f, 114.0f })
                                                                         fxrack::paintArrowHead (g, r.getX() + x, r.getCentreY(), c);
                                                                 }),
                    Ground::drawer);
        sheet->add ("dashed 3/3", std::make_unique<PaintCell> (120, 40, [] (juce::Graphics& g, juce::Rectangle<float> r)
                                                                {
                                                                    // An alpha given as a byte runs from 0 to 255, so 76
                                                                    // is about 0.3. Without the cast the number would
                                                                    // not select this overload; the next cell uses the
                                                                    // float one, where 0.6 means 60 percent.
                                                                    g.setColour (palette::get().textSecondary.withAlpha ((juce::uint8) 76));
                                                                    // Shrinking by 4.5 px on each side turns a 120 by 40
                                                                    // area into 111 by 31. The last two arguments are
                                                                    // the pair named in the caption, 3 and 3 here and 4
                                                                    // and 3 in the next cell.
                                                                    fxrack::drawDashedRoundedRectangle (g, r.reduced (4.5f), 3.49f, 3.0f, 3.0f);
                                                                }),
                    Ground::drawer);
        sheet->add ("dashed 4/3", std::make_unique<PaintCell> (120, 40, [] (juce::Graphics& g, juce::Rectangle<float> r)
                                                                {
                                                                    g.setColour (palette::get().textSecondary.withAlpha (0.6f));
                                                                    fxrack::drawDashedRoundedRectangle (g, r.reduced (1.0f), 3.96f, 4.0f, 3.0f);
                                                                }),
                    Ground::drawer);

        sheet->row ("bus strip: defaults, dragging BUS A, meters lit, too narrow");
        sheet->add ("default", strip (*sheet, 288, 150, 0.0f, 0.0f), Ground::drawer);
        sheet->add ("dragging BUS A", strip (*sheet, 288, 150, 0.0f, 0.0f, [] (BusStrip& s, BrevalonProcessor& p)
                                             {
                                                 p.parameters.getParameter ("fx-lane-a")->setValueNotifyingHost (0.62f);
                                                 // One and a half column widths from the left is the
                                                 // middle of the second column, BUS A in busSpecs.
                                                 // The button is not released, so the strip is still
                                                 // being dragged when strip calls update.
                                                 s.mouseDown (mouseAt (s, { (float) s.columnWidth() * 1.5f, 60.0f }));
                                             }),
                    Ground::drawer);
        sheet->add ("meters lit", strip (*sheet, 288, 150, 0.82f, 0.35f), Ground::drawer);
        // Six columns in 90 px leave at most 15 px for each, and the height is cut to 40 px as
        // well.
        sheet->add ("too narrow", strip (*sheet, 90, 40, 0.6f, 0.6f), Ground::drawer);

        sheet->finish();
        return sheet;
    }

    const Register sheet { "fx-rack-parts", "FX rack parts", partsSheet };
} // namespace
} // namespace brevalon::gallery
