// Gallery sheet of the modulation assignment panel: a macro with its polarity
// chip, an LFO with edited transfers, a source without routes, and a long list
// that scrolls inside a short canvas.

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"

namespace brevalon::gallery
{
namespace
{
    // Sets up the routes of three sources and leaves macro5 alone, so that one can show the
    // panel's empty state. Amounts are signed.
    void assignmentRoutes (BrevalonProcessor& p)
    {
        auto& m = p.matrix;
        m.setRouteAmount ("macro3", "filter1-cutoff", 0.6f);
        m.setRouteAmount ("macro3", "osc1-level", -0.25f);
        m.setRouteAmount ("macro3", "fx-slot1-drive", 0.4f);
        // The transfer belongs to a route that the line above has just set. Its first three values
        // are min, max and curve.
        m.setRouteTransfer ("macro3", "fx-slot1-drive", { 0.2f, 0.8f, 0.5f, -1 });
        m.setRouteAmount ("lfo1", "filter1-cutoff", 0.5f);
        m.setRouteAmount ("lfo1", "osc1-position", -0.35f);
        m.setRouteTransfer ("lfo1", "osc1-position", { 0.2f, 0.85f, 0.7f, -1 });
        m.setRouteAmount ("lfo1", "osc2-pitch", 0.12f);
        m.setRouteAmount ("lfo1", "stereo-pan", 1.0f);
        // Min 0.9 lies above max 0.3 on purpose, to show an inverted range.
        m.setRouteTransfer ("lfo1", "stereo-pan", { 0.9f, 0.3f, 0.25f, -1 });
        // Counts only the destinations the matrix accepts, so d may run past 30. The loop ends at
        // thirty accepted routes and at nothing else, so the table must offer that many. Amounts
        // repeat every nine destinations: d = 0 gives -0.75, d = 4 gives 0.05 and d = 8 gives
        // 0.85, so none is zero.
        for (int d = 0, added = 0; added < 30; ++d)
            if (m.setRouteAmount ("lfo3", modulationDestinations[d], (float) ((d % 9) - 4) / 5.0f + 0.05f))
                ++added;
    }

    std::unique_ptr<ModulationAssignmentPanel> assignmentPanel (BrevalonProcessor& p, const char* source, int w, int h,
                                                                int wheelSteps = 0)
    {
        auto panel = std::make_unique<ModulationAssignmentPanel> (p);
        panel->setSize (w, h);
        // Comes after setSize and before the wheel events, which need both a laid out panel and a
        // list to scroll.
        panel->showSource (modSourceIndex (source));
        juce::MouseWheelDetails wheel {};
        // A negative deltaY scrolls towards the end of the list.
        wheel.deltaY = -1.0f;
        for (int i = 0; i < wheelSteps; ++i)
            panel->mouseWheelMove (mouseAt (*panel, panel->panelBounds().getCentre().toFloat()), wheel);
        return panel;
    }

    std::unique_ptr<juce::Component> assignmentPanelSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Modulation assignment panel");
        auto p = std::make_shared<BrevalonProcessor>();
        // The panels work on this processor, so the sheet shares its ownership and keeps it alive
        // after this function returns.
        sheet->keep (p);
        assignmentRoutes (*p);
        // setValueNotifyingHost takes a normalised value, so 1.0 is the on end of the switch. An
        // unknown id gives null and is passed over.
        if (auto* polarity = p->parameters.getParameter ("macro3-bipolar"))
            polarity->setValueNotifyingHost (1.0f);

        sheet->row ("macro3 (bipolar chip) and lfo1 (edited min, max and curve; min above max)");
        sheet->add ("macro3", assignmentPanel (*p, "macro3", 520, 200), Ground::backdrop);
        sheet->add ("lfo1", assignmentPanel (*p, "lfo1", 520, 200), Ground::backdrop);

        sheet->row ("a unipolar macro without routes; thirty routes in a 320 px canvas, scrolled by six");
        sheet->add ("macro5, no routes", assignmentPanel (*p, "macro5", 520, 200), Ground::backdrop);
        sheet->add ("lfo3, scrolled", assignmentPanel (*p, "lfo3", 520, 320, 6), Ground::backdrop);
        sheet->finish();
        return sheet;
    }

    // Constructed during static initialisation, so the entry is there without a call from main.
    const Register assignmentPanelEntry { "assignment-panel", "Modulation assignment panel", assignmentPanelSheet };
} // namespace
} // namespace brevalon::gallery
