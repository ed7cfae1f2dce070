// Gallery sheets of the modulator panels: the page tabs' drag grip and bypass
// box in their states.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/ModulatorPanel.h"

namespace brevalon::gallery
{
namespace
{
    // Members are destroyed in reverse order, so the panel goes before the processor it was made
    // from. Keep the processor declared first.
    struct Held
    {
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::unique_ptr<ModulatorPanel> panel;
    };

    // Builds one panel that several cells share. The cells read it through a const reference and
    // get their states as arguments, so a single panel can be drawn plain, hovered and bypassed
    // side by side.
    std::shared_ptr<Held> trackerPanel()
    {
        auto held = std::make_shared<Held>();
        held->panel = makeModulatorPanel (*held->processor, specs::trackerEntries());
        // With the timer stopped, no tick can change the panel between the painting of two cells.
        held->panel->stopTimer();
        setFlag (*held->panel, props::drawerSurface, true);
        setPanelAccent (*held->panel, palette::get().accentDefault);
        // The cells later ask the panel for its tab bounds, so the size is given before the panel
        // is handed out.
        held->panel->setBounds (0, 0, 1236, 230);
        return held;
    }

    // One tab of the tracker panel, as the page column shows it, with its grip
    // and bypass box in the given states.
    std::unique_ptr<juce::Component> tabCell (std::shared_ptr<Held> held, int page, bool current, bool hovered,
                                              bool bypassed, bool grip)
    {
        // The lambda holds its own share of the panel and its processor, so both outlive this call
        // for as long as the cell can paint.
        return std::make_unique<PaintCell> (64, 40, [held, page, current, hovered, bypassed, grip] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            const auto& panel = *held->panel;
            const auto tab = panel.tabBounds (page).toFloat();
            g.saveState();
            // Moves the centre of the tab onto the centre of the cell, after which everything is
            // drawn in panel coordinates. In a cell centred on (32, 20), a tab centred on (100,
            // 60) is shifted by (-68, -40).
            g.addTransform (juce::AffineTransform::translation (r.getCentreX() - tab.getCentreX(), r.getCentreY() - tab.getCentreY()));
            const auto accent = panelAccentOf (panel);
            g.setFont (fonts::tab());
            g.setColour (accent);
            // The chip gets an empty text because the label is drawn below in its own colour.
            // Hover is dropped for the current tab, which keeps its current look under the mouse.
            draw::chipButton (g, tab, {}, current, hovered && ! current, false, accent, juce::Justification::centred, current);
            g.setColour (current ? accent.brighter (0.15f) : (hovered ? palette::brightInk() : palette::mutedInk()));
            g.drawText (panel.tabLabel (page), tab, juce::Justification::centred, false);
            if (grip)
                panel.paintGrip (g, page, current);
            // The box is painted whatever the state, unlike the grip, and gets the plain hover
            // flag even on the current tab.
            panel.paintBypassBox (g, page, hovered, bypassed);
            g.restoreState();
        });
    }

    std::unique_ptr<juce::Component> tabAreasSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Modulator page tabs");
        auto held = trackerPanel();
        sheet->keep (held);

        sheet->row ("Bypass box");
        sheet->add ("plain", tabCell (held, 2, false, false, false, false), Ground::drawer);
        sheet->add ("hovered", tabCell (held, 2, false, true, false, false), Ground::drawer);
        sheet->add ("bypassed", tabCell (held, 2, false, false, true, false), Ground::drawer);
        sheet->add ("both", tabCell (held, 2, false, true, true, false), Ground::drawer);
        // Hovered is passed here too, but it reaches only the bypass box: the chip masks it and
        // the label colour tests current first.
        sheet->add ("current, both", tabCell (held, 2, true, true, true, false), Ground::drawer);

        sheet->row ("Drag grip");
        sheet->add ("hovered", tabCell (held, 3, false, true, false, true), Ground::drawer);
        sheet->add ("on the current tab", tabCell (held, 3, true, true, false, true), Ground::drawer);
        // The grip is requested here as in the two cells before, so it is paintGrip that decides
        // by the page whether one appears.
        sheet->add ("no source: none", tabCell (held, 0, false, true, false, true), Ground::drawer);
        sheet->finish();
        return sheet;
    }

    const Register tabAreasEntry { "modulator-tabs", "Modulator page tabs", tabAreasSheet };
} // namespace
} // namespace brevalon::gallery
