// Gallery sheet of the cross-modulation grid of an oscillator card: no source
// with its dashed hint arcs, an AM route at full depth (twelve dots), a PM
// route, two oscillators modulating each other, routes that pass the own
// oscillator by, a hovered field, a grid under a switched-off card and one
// under 24 px.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/routing/CrossModMatrix.h"

namespace brevalon::gallery
{
namespace
{
    constexpr int gridWidth = 235, gridHeight = 108;

    struct XmodRoute
    {
        float source, depth, dest; // normalised values; source < 0 leaves it
    };

    // A processor whose three oscillators carry the given routes.
    std::shared_ptr<BrevalonProcessor> routedProcessor (Sheet& sheet, std::initializer_list<XmodRoute> routes)
    {
        auto processor = std::make_shared<BrevalonProcessor>();
        sheet.keep (processor);
        int n = 1;
        for (const auto& r : routes)
        {
            const auto prefix = "osc" + juce::String (n++);
            if (r.source < 0.0f)
                continue;
            processor->parameters.getParameter (prefix + "-xmod-source")->setValueNotifyingHost (r.source);
            processor->parameters.getParameter (prefix + "-xmod-depth")->setValueNotifyingHost (r.depth);
            processor->parameters.getParameter (prefix + "-xmod-dest")->setValueNotifyingHost (r.dest);
        }
        return processor;
    }

    // A grid of oscillator `own` (0..2) in a holder of its size; the holder
    // carries "moduleOff" when the card is off.
    std::unique_ptr<juce::Component> gridCell (BrevalonProcessor& processor, int own, bool off = false,
                                               int width = gridWidth, int height = gridHeight, int hoverZone = 0)
    {
        struct Holder : juce::Component
        {
            Holder (BrevalonProcessor& p, int own) : grid (p.parameters, own) { addAndMakeVisible (grid); }
            void resized() override { grid.setBounds (getLocalBounds()); }
            CrossModMatrix grid;
        };
        auto holder = std::make_unique<Holder> (processor, own);
        holder->setSize (width, height);
        holder->grid.stopTimer();
        setFlag (*holder, props::moduleOff, off);
        if (hoverZone != 0)
            holder->grid.mouseMove (mouseAt (holder->grid, holder->grid.zoneBounds (hoverZone).getCentre().toFloat()));
        return holder;
    }

    std::unique_ptr<juce::Component> crossModMatrixSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Cross-modulation grid");
        constexpr float next = 0.5f, prev = 5.0f / 6.0f, off = 1.0f / 6.0f, am = 0.75f, pm = 0.25f;

        auto none = routedProcessor (*sheet, {});
        auto amFull = routedProcessor (*sheet, { { next, 1.0f, am } });
        auto pmHalf = routedProcessor (*sheet, { { prev, 0.37f, pm } });
        auto mutual = routedProcessor (*sheet, { { next, 0.8f, pm }, { prev, 0.6f, am } });
        auto passing = routedProcessor (*sheet, { { off, 0.0f, pm }, { next, 0.9f, am }, { next, 0.0f, pm } });

        sheet->row ("osc 1's grid: no source (hint arcs), AM at depth 1 from osc 2, PM at 37 % from osc 3, "
                    "osc 1 and 2 modulating each other");
        sheet->add ("OFF, hint arcs", gridCell (*none, 0));
        sheet->add ("AM 100 % (twelve dots)", gridCell (*amFull, 0));
        sheet->add ("PM 37 % from osc 3", gridCell (*pmHalf, 0));
        sheet->add ("1 and 2 each way", gridCell (*mutual, 0));
        sheet->add ("the same seen from osc 2", gridCell (*mutual, 1));

        sheet->row ("routes that pass the own oscillator by, depth 0 routes, a hovered field, a switched-off card, "
                    "under 24 px");
        sheet->add ("osc 1: 3 into 2, 1 into 3 (0 %)", gridCell (*passing, 0));
        sheet->add ("osc 3: from 1 at 0 %, into 2", gridCell (*passing, 2));
        sheet->add ("depth hovered", gridCell (*pmHalf, 0, false, gridWidth, gridHeight, CrossModMatrix::depthZone));
        sheet->add ("card switched off", gridCell (*mutual, 0, true));
        sheet->add ("20 px high", gridCell (*amFull, 0, false, 200, 20));

        sheet->finish();
        return sheet;
    }

    const Register crossModMatrixEntry { "cross-mod-matrix", "Cross-modulation grid", crossModMatrixSheet };
} // namespace
} // namespace brevalon::gallery
