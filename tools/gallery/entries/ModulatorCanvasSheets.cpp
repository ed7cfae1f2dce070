// Gallery sheet of the modulator canvases: envelopes (plain, delayed, synced,
// zoomed, with routed targets, under a source drag, running), LFOs in their
// trigger modes and shapes, trackers with live voices, and the MASTER ADSR.

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/modulation/NodeReadout.h"
#include "ui/pages/modulation/ScaleKeyboard.h"

namespace brevalon::gallery
{
namespace
{
    enum class Canvas
    {
        // Envelope and master use the same panel entries and differ in the page selected and in
        // the paint call. The other two have panels of their own.
        envelope,
        lfo,
        tracker,
        master
    };

    struct CanvasHeld
    {
        // Declared before the panel and so destroyed after it, because the panel is built on a
        // reference to this processor.
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::unique_ptr<ModulatorPanel> panel;
        Canvas kind = Canvas::envelope;
        // Handed to the paint call as it is. The envelope counts from 0, so ENV 1 is 0, while LFO
        // 1 and TRK 1 are 1. The curve store counts from 0 for all three.
        int number = 0;

        // Takes a normalised value and skips an unknown id.
        void set (const juce::String& id, float v)
        {
            if (auto* p = processor->parameters.getParameter (id))
                p->setValueNotifyingHost (v);
        }
    };

    // Gives the index of the first page with this title. Without a match the result is 0, so a
    // wrong title shows the first page instead of failing.
    int pageTitledIn (const ModulatorPanel& panel, const juce::String& title)
    {
        for (int i = 0; i < panel.pageCount(); ++i)
            if (panel.entry (i).title == title)
                return i;
        return 0;
    }

    // A panel of the kind on the page titled, at the editor's size, with its
    // nodes shown.
    std::shared_ptr<CanvasHeld> canvasPanel (Canvas kind, const juce::String& title, int number)
    {
        auto held = std::make_shared<CanvasHeld>();
        held->kind = kind;
        held->number = number;
        const auto& p = palette::get();
        switch (kind)
        {
            case Canvas::lfo:
                held->panel = makeModulatorPanel (*held->processor, specs::lfoEntries());
                setPanelAccent (*held->panel, p.accentCool);
                break;
            case Canvas::tracker:
                held->panel = makeModulatorPanel (*held->processor, specs::trackerEntries());
                setPanelAccent (*held->panel, p.accentDefault);
                break;
            // Both kinds are pages of one panel, so they share this branch and the title decides
            // which of them is selected.
            case Canvas::envelope:
            case Canvas::master:
                held->panel = makeModulatorPanel (*held->processor, specs::envelopeEntries());
                held->panel->setPageColumnRight (true);
                held->panel->setPageListColumns (1);
                setPanelAccent (*held->panel, p.accentDefault);
                break;
        }
        // Nothing animates from here on. Values that the timer would move, such as the glow and
        // the fade below, have to be set by hand.
        held->panel->stopTimer();
        setFlag (*held->panel, props::drawerSurface, true);
        held->panel->setControlRowLimit (8);
        // The panel gets its size before a page is selected and before the view is set, since the
        // plot area follows from the bounds. Callers that need another size change it later.
        held->panel->setBounds (0, 0, 618, 230);
        held->panel->selectPage (pageTitledIn (*held->panel, title), false);
        held->panel->canvasGlow = 1.0f;
        held->panel->nodeFade = 1.0f;
        // Not all pages need have a model, so the pointer is tested.
        if (auto* model = held->panel->currentModel())
            model->animateView (0.0, true);
        return held;
    }

    // The canvas of the held panel, drawn where the panel draws it.
    std::unique_ptr<juce::Component> canvasCell (std::shared_ptr<CanvasHeld> held)
    {
        // The plot is measured once, when the cell is made, and captured by value. The panel must
        // have its final size by then.
        const auto plot = held->panel->plotArea();
        // The 8 px leave a margin of about 4 px on each side, as the plot is centred. The lambda
        // holds a share of the panel, so the panel lives as long as the cell can paint.
        return std::make_unique<PaintCell> ((int) plot.getWidth() + 8, (int) plot.getHeight() + 8,
                                            [held, plot] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            auto& panel = *held->panel;
            g.saveState();
            // Moves the plot's centre onto the cell's centre. A plot centred on (300, 110) in a
            // cell centred on (200, 90) would shift by (-100, -20). The panel can then paint in
            // its own coordinates, and restoring the state keeps the shift from later drawing.
            g.addTransform (juce::AffineTransform::translation (r.getCentreX() - plot.getCentreX(), r.getCentreY() - plot.getCentreY()));
            switch (held->kind)
            {
                case Canvas::envelope: panel.paintEnvelopeCanvas (g, plot, held->number); break;
                case Canvas::lfo: panel.paintLfoCanvas (g, plot, held->number); break;
                case Canvas::tracker: panel.paintTrackerCanvas (g, plot, held->number); break;
                case Canvas::master: panel.paintMasterEnvelope (g, plot); break;
            }
            g.restoreState();
        });
    }

    // Prepares a panel in two stages. setUp changes parameters, curves and routes, then the view
    // is reset to suit them, and afterView changes the view or what depends on it. A zoom made in
    // setUp would be lost in the reset. On a page without a model afterView isn't called.
    std::shared_ptr<CanvasHeld> configured (Canvas kind, const juce::String& title, int number,
                                            const std::function<void (CanvasHeld&)>& setUp,
                                            const std::function<void (CanvasHeld&)>& afterView = {})
    {
        auto held = canvasPanel (kind, title, number);
        setUp (*held);
        if (auto* model = held->panel->currentModel())
        {
            model->resetView();
            model->animateView (0.0, true);
            if (afterView)
                afterView (*held);
            // Run again because afterView may have zoomed, and the stopped timer won't carry the
            // view to its new place.
            model->animateView (0.0, true);
        }
        return held;
    }

    void envelopeTimes (CanvasHeld& h)
    {
        // The time parameters are normalised, so the times are written in seconds and converted.
        // Sustain and the curves are normalised values already.
        const auto seconds = [] (float s) { return curves::secondsToNormalised (s); };
        h.set ("modenv1-delay", 0.0f);
        h.set ("modenv1-attack", seconds (0.25f));
        h.set ("modenv1-hold", 0.0f);
        h.set ("modenv1-decay", seconds (0.6f));
        h.set ("modenv1-sustain", 0.45f);
        h.set ("modenv1-release", seconds (0.5f));
        h.set ("modenv1-curve-attack", 0.35f);
        h.set ("modenv1-curve-decay", 0.7f);
        // Gives the envelope one user node, which routed links to the matrix and the readout cell
        // looks for. Without it both would find no user node.
        h.processor->curveStore.setEnvelopeNodes (0, { { 0.7f, 0.85f, 0.0f, -1 } });
    }

    // The common times are set first and more runs after them, so a cell can override any of them.
    // The delay cell, for instance, replaces the delay of 0 with 0.3 seconds.
    std::shared_ptr<CanvasHeld> envelope (const std::function<void (CanvasHeld&)>& more = {},
                                          const std::function<void (CanvasHeld&)>& afterView = {})
    {
        return configured (
            Canvas::envelope, "ENV 1", 0,
            [more] (CanvasHeld& h)
            {
                envelopeTimes (h);
                if (more)
                    more (h);
            },
            afterView);
    }

    std::shared_ptr<CanvasHeld> lfo (const std::function<void (CanvasHeld&)>& more)
    {
        return configured (Canvas::lfo, "LFO 1", 1, [more] (CanvasHeld& h)
        {
            h.set ("lfo1-wave", 0.0f);
            // The middle of step 7 of 32, (7 + 0.5) / 32 = 0.234. Aiming at the middle keeps
            // rounding from landing on a neighbouring step.
            h.set ("lfo1-grid", 7.5f / 32.0f);
            h.set ("lfo1-rate", 0.4f);
            more (h);
        });
    }

    std::shared_ptr<CanvasHeld> tracker (const std::function<void (CanvasHeld&)>& more)
    {
        return configured (Canvas::tracker, "TRK 1", 1, [more] (CanvasHeld& h)
        {
            h.set ("track1-source", 0.0f);
            h.set ("track1-level", 1.0f);
            // Three points at the start, the middle and the end of the range, rising from 0.1
            // through 0.7 to 0.95.
            h.processor->curveStore.setTrackerShape (0, { { 0.0f, 0.1f, 0.0f, -1 }, { 0.5f, 0.7f, 0.5f, -1 }, { 1.0f, 0.95f, -0.5f, -1 } });
            more (h);
        });
    }

    // Routes into the sustain, the user node and the decay, with a trace of
    // the decay's source under the pointer.
    void routed (CanvasHeld& h)
    {
        auto& panel = *h.panel;
        auto& matrix = h.processor->matrix;
        // Node 0 is left out. The user node is linked before node1-level gets its route below. The
        // size is read again on each pass, so the loop doesn't rely on linking leaving the nodes
        // as they were.
        for (int i = 1; i < (int) panel.currentNodes().size(); ++i)
            if (panel.isUserNode (i))
                panel.linkNode (i);
        matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.3f);
        matrix.setRouteAmount ("lfo2", "node1-level", -0.25f);
        matrix.setRouteAmount ("modenv2", "modenv1-curve-decay", 0.4f);
        matrix.setRouteTransfer ("modenv2", "modenv1-curve-decay", { 0.0f, 0.6f, 0.5f, -1 });
        const int decay = panel.currentEnvelopeModel()->displayNodes().marks[4];
        // The target is hovered before the trace is recorded, so the sixty values are taken with
        // the decay under the pointer.
        panel.hoveredTarget = decay;
        for (int i = 0; i < 60; ++i)
        {
            // Swings between 0.05 and 0.95. Sixty steps of 0.2 make 12 radians, not quite two
            // cycles. Each value has to be stored before recordTrace reads it.
            matrix.sourceValues[1].store (0.5f + 0.45f * std::sin ((float) i * 0.2f));
            panel.recordTrace ("modenv2");
        }
    }

    std::unique_ptr<juce::Component> modulatorCanvasSheet()
{
    auto sheet = std::make_unique<Sheet> ("Modulator canvases");
    const auto add = [&] (const char* caption, std::shared_ptr<CanvasHeld> held)
    {
        // The sheet and the cell each hold a share, so the order in which they are destroyed
        // doesn't matter to the panel.
        sheet->keep (held);
        sheet->add (caption, canvasCell (held), Ground::drawer);
    };

    sheet->row ("Envelope");
    add ("plain", envelope());
    add ("with a delay", envelope ([] (CanvasHeld& h) { h.set ("modenv1-delay", curves::secondsToNormalised (0.3f)); }));
    add ("synced", envelope ([] (CanvasHeld& h) { h.set ("modenv1-sync", 1.0f); }));
    // The zoom goes in the second callback because configured resets the view after the first.
    add ("zoomed in", envelope ({}, [] (CanvasHeld& h) { h.panel->currentModel()->zoomAround (0.4f, 0.3f); }));

    sheet->row ("Envelope modulation");
    add ("routes: bands, handles, trace", envelope (routed));
    add ("a source dragged over the sustain", envelope ([] (CanvasHeld& h)
    {
        routed (h);
        auto& panel = *h.panel;
        // The drag position has to be a whole-pixel point in the panel's own coordinates, so it is
        // derived from the sustain node and follows if the envelope changes.
        const auto at = panel.nodeToPoint (panel.currentNodes()[(size_t) panel.sustainNodeIndex()]).toInt();
        // Calls the drag target's callback directly with a source name and no source component, so
        // no real drag is needed to get the highlighted state.
        panel.itemDragEnter ({ juce::var ("lfo3"), nullptr, at });
    }));
    add ("running playhead", envelope ([] (CanvasHeld& h)
    {
        // These are the values a running processor would publish for the display. No block is
        // rendered for this panel, so what is stored here stays until it is painted.
        auto& e = h.processor->display.envelopes;
        e[0][0].store (0.62f);
        e[1][0].store (0.62f);
        e[2][0].store (3.0f);
        e[3][0].store (0.8f);
        e[4][0].store (0.3f);
    }));

    sheet->row ("LFO");
    add ("Free", lfo ([] (CanvasHeld&) {}));
    add ("Note: delay and rise", lfo ([] (CanvasHeld& h)
    {
        // The trigger is a choice on a normalised parameter: 0.5 falls on Note, and the 0.7 of the
        // next cell falls on One Shot.
        h.set ("lfo1-trigger", 0.5f);
        h.set ("lfo1-rate", 0.6f);
        h.set ("lfo1-delay", 0.6f);
        h.set ("lfo1-rise", 0.5f);
    }));
    add ("One Shot with phase", lfo ([] (CanvasHeld& h)
    {
        h.set ("lfo1-trigger", 0.7f);
        h.set ("lfo1-phase", 0.25f);
    }));
    add ("smoothing, amount 0.6", lfo ([] (CanvasHeld& h)
    {
        // The middle of wave 3 of 72, (3 + 0.5) / 72. The wave 31 cell uses 31.5 / 72 in the same
        // way.
        h.set ("lfo1-wave", 3.5f / 72.0f);
        h.set ("lfo1-smooth", 0.35f);
        h.set ("lfo1-amount", 0.6f);
    }));
    add ("unipolar", lfo ([] (CanvasHeld& h) { h.set ("lfo1-unipolar", 1.0f); }));
    add ("wave 31", lfo ([] (CanvasHeld& h) { h.set ("lfo1-wave", 31.5f / 72.0f); }));
    add ("drawn shape", lfo ([] (CanvasHeld& h)
    {
        // The first and last points have the same level of 0.5, so the shape repeats without a
        // jump.
        h.processor->curveStore.setLfoShape (0, { { 0.0f, 0.5f, 0.0f, -1 }, { 0.2f, 1.0f, 0.6f, -1 }, { 0.55f, 0.15f, -0.5f, -1 },
                                                  { 0.8f, 0.6f, 0.0f, -1 }, { 1.0f, 0.5f, 0.0f, -1 } });
    }));

    sheet->row ("Tracker and MASTER");
    add ("tracker on Note with voices", tracker ([] (CanvasHeld& h)
    {
        auto& d = h.processor->display;
        // Note numbers scaled to the range 0 to 1: 36 gives 0.28, 60 gives 0.47 and 67 gives 0.53.
        const float keys[] { 36.0f / 127.0f, 60.0f / 127.0f, 67.0f / 127.0f };
        for (int v = 0; v < 3; ++v)
        {
            d.keys[(size_t) v].store (keys[v]);
            d.sounding[(size_t) v].store (true);
        }
        // The count is set after the three slots are filled, so it doesn't announce voices that
        // have no key yet.
        d.count.store (3);
    }));
    add ("tracker level 0.6, unipolar", tracker ([] (CanvasHeld& h)
    {
        h.set ("track1-level", 0.6f);
        h.set ("track1-unipolar", 1.0f);
    }));
    add ("MASTER at 0.5", configured (Canvas::master, "MASTER", 0, [] (CanvasHeld&) {}));
    add ("MASTER with long times", configured (Canvas::master, "MASTER", 0, [] (CanvasHeld& h)
    {
        // Attack, decay and release are normalised, not seconds, and lie near the upper end of
        // their range.
        h.set ("master-env-attack", 0.8f);
        h.set ("master-env-decay", 0.75f);
        h.set ("master-env-sustain", 0.3f);
        h.set ("master-env-release", 0.85f);
    }));

    sheet->row ("KEY page keyboard");
    const auto keyboard = [&] (const char* caption, std::function<void (CanvasHeld&)> setUp)
    {
        // Uses canvasPanel directly, since the keyboard is painted by a function of its own from
        // the panel and the parameters and needs no view of a curve.
        auto held = canvasPanel (Canvas::tracker, "KEY", 0);
        setUp (*held);
        sheet->keep (held);
        sheet->add (caption, std::make_unique<PaintCell> (360, 110, [held] (juce::Graphics& g, juce::Rectangle<float> r)
        { paintScaleKeyboard (g, r.reduced (4.0f), *held->panel, held->processor->parameters); }), Ground::drawer);
    };
    // Turns the index of a choice into a normalised value in the middle of its slot. Index 3 of 10
    // gives 0.35, and index 6 of 12 gives 0.54. The count must match the number of choices the
    // parameter has, or another entry is picked.
    const auto choose = [] (CanvasHeld& h, const char* id, int index, int count) { h.set (id, ((float) index + 0.5f) / (float) count); };
    keyboard ("C major", [choose] (CanvasHeld& h)
    {
        choose (h, "scale-type", 1, 10);
        choose (h, "scale-root", 0, 12);
    });
    keyboard ("F# dorian, chord, split", [choose] (CanvasHeld& h)
    {
        choose (h, "scale-type", 3, 10);
        choose (h, "scale-root", 6, 12);
        choose (h, "chord-type", 1, 7);
        h.set ("chord-on", 1.0f);
        h.set ("key-split-on", 1.0f);
    });
    keyboard ("chromatic", [choose] (CanvasHeld& h) { choose (h, "scale-type", 0, 10); });
    sheet->finish();
    return sheet;
}

    const Register modulatorCanvasEntry { "modulator-canvases", "Modulator canvases", modulatorCanvasSheet };

    // A whole panel as the editor shows it, children included, in the
    // sheet's look and feel.
    class PanelHolder : public juce::Component
    {
    public:
        // The holder takes its size from the panel, so the panel must have its final size before
        // the cell is made. The panel keeps that size and is only moved to the corner.
        explicit PanelHolder (std::shared_ptr<CanvasHeld> h) : held (std::move (h))
        {
            setSize (held->panel->getWidth(), held->panel->getHeight());
            addAndMakeVisible (*held->panel);
            held->panel->setTopLeftPosition (0, 0);
        }
        // The panel belongs to held, which the sheet shares and may keep longer than this holder.
        // It is detached here, while held is still a live member and the pointer is sure to be
        // valid.
        ~PanelHolder() override { removeChildComponent (held->panel.get()); }

    private:
        std::shared_ptr<CanvasHeld> held;
    };

    // The pointer is passed by value and moved on, so the holder takes over this share and the
    // sheet's stays untouched.
    std::unique_ptr<juce::Component> panelCell (std::shared_ptr<CanvasHeld> held)
    {
        return std::make_unique<PanelHolder> (std::move (held));
    }

    std::unique_ptr<juce::Component> modulatorPanelSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Modulator panels");
        const auto add = [&] (const char* caption, std::shared_ptr<CanvasHeld> held)
        {
            sheet->keep (held);
            sheet->add (caption, panelCell (held), Ground::drawer);
        };
        // Sets the column and the height before setUp, so the callback works on a panel of its
        // final layout. Unlike configured, it doesn't set the view again afterwards.
        const auto lfoPanel = [] (int height, const std::function<void (CanvasHeld&)>& setUp)
        {
            auto held = canvasPanel (Canvas::lfo, "LFO 1", 1);
            held->panel->setSideColumn (true);
            held->panel->setSize (618, height);
            setUp (*held);
            return held;
        };

        sheet->row ("A current page of each kind");
        add ("LFO 2, LFO 1 drives two routes, LFO 3 hovered, LFO 4 bypassed", lfoPanel (230, [] (CanvasHeld& h)
        {
            h.processor->matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.4f);
            h.processor->matrix.setRouteAmount ("lfo1", "osc1-level", 0.4f);
            h.processor->matrix.setSourceBypassed ("lfo4", true);
            // Page indices count from 0, so 1 is LFO 2 and the hovered 2 is LFO 3. This selection
            // replaces that of LFO 1 made in canvasPanel.
            h.panel->selectPage (1, false);
            h.panel->hoveredPage = 2;
        }));
        add ("tracker KEY page, TRK 2 pressed with its grip", configured (Canvas::tracker, "KEY", 0, [] (CanvasHeld& h)
        {
            // The KEY page comes before the trackers in this panel, so index 2 is TRK 2. Pressed
            // and hovered name the same page because the pointer stays on a tab while it is
            // pressed.
            h.panel->pressedPage = 2;
            h.panel->hoveredPage = 2;
        }));
        add ("ENV 1 with its scroller, zoomed", envelope ({}, [] (CanvasHeld& h)
        {
            h.panel->currentModel()->zoomAround (0.5f, 0.0f);
            h.panel->canvasHovered = true;
        }));

        sheet->row ("Editing with the mouse");
        add ("ENV 1: a rubber band over the decay's nodes", envelope ([] (CanvasHeld& h)
        {
            // Runs after the common times and sets the nodes of the same envelope again, so the
            // band has two user nodes to catch instead of one.
            h.processor->curveStore.setEnvelopeNodes (0, { { 0.66f, 0.95f, 0.0f, -1 }, { 0.74f, 0.75f, 0.0f, -1 } });
        }, [] (CanvasHeld& h)
        {
            // The band selects what a drag would: every movable node inside it.
            auto& panel = *h.panel;
            // The band is given as shares of the plot, from 22 to 62 % of its width, so it keeps
            // to the decay if the panel's size changes. This has to happen after the view reset,
            // as the positions of the nodes depend on the view.
            const auto plot = panel.plotArea();
            panel.bandActive = true;
            panel.bandStart = { juce::roundToInt (plot.getX() + plot.getWidth() * 0.22f), juce::roundToInt (plot.getY() + 8.0f) };
            panel.bandEnd = { juce::roundToInt (plot.getX() + plot.getWidth() * 0.62f), juce::roundToInt (plot.getBottom() - 30.0f) };
            const auto band = panel.bandRectangle();
            const auto nodes = panel.currentNodes();
            // The selection is rebuilt from nothing, in rising order of index. A node must be both
            // movable and inside the band, which leaves out fixed nodes that the rectangle covers.
            panel.selectedNodes.clear();
            for (int i = 0; i < (int) nodes.size(); ++i)
                if (panel.currentModel()->canMoveNode (i) && band.contains (panel.nodeToPoint (nodes[(size_t) i]).toInt()))
                    panel.selectedNodes.push_back (i);
            panel.canvasHovered = true;
        }));
        add ("ENV 1: the sustain's modulation handle hovered", envelope ([] (CanvasHeld& h)
        {
            h.processor->matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.35f);
        }, [] (CanvasHeld& h)
        {
            // The sustain's handle has a constant of its own as target, where the decay in routed
            // is named by the index of its node.
            h.panel->hoveredTarget = ModulatorPanel::sustainTarget;
            h.panel->canvasHovered = true;
        }));
        add ("ENV 1: the node readout typing a time", envelope ({}, [] (CanvasHeld& h)
        {
            auto& panel = *h.panel;
            const auto nodes = panel.currentNodes();
            // Only the first user node is taken. It gets both the focus and the hover before the
            // readout is opened, so that the field opens for this node. With no user node neither
            // would be set.
            for (int i = 0; i < (int) nodes.size(); ++i)
                if (panel.isUserNode (i))
                {
                    panel.setFocusNode (i);
                    panel.hoveredNode = i;
                    break;
                }
            // The panel may have no readout, so the pointer is tested before its field is opened.
            if (auto* readout = panel.getNodeReadout())
                readout->timeField.openEditor();
        }));

        sheet->row ("Tall and short");
        add ("tall: activity previews", lfoPanel (420, [] (CanvasHeld& h)
        {
            auto& history = h.panel->activityHistory;
            // One flat list with 64 values for each page, so value j of page p is at p * 64 + j:
            // value 5 of page 2 is at 133. The size must follow pageCount, or the loop below would
            // write past the end.
            history.assign ((size_t) h.panel->pageCount() * 64, 0.0f);
            // The step grows by 0.05 from page to page, so each preview shows a wave of another
            // length.
            for (int p = 0; p < h.panel->pageCount(); ++p)
                for (int j = 0; j < 64; ++j)
                    history[(size_t) (p * 64 + j)] = std::sin ((float) j * (0.2f + 0.05f * (float) p));
            // An index inside the 64 values of a page, not into the whole list.
            h.panel->activityWriteIndex = 20;
        }));
        add ("short: labels only", lfoPanel (230, [] (CanvasHeld&) {}));
        add ("MASTER preview on a tall column", configured (Canvas::master, "MASTER", 0, [] (CanvasHeld& h)
        {
            h.panel->setSideColumn (true);
            h.panel->setSize (618, 420);
            // Filled evenly with 0.3, which gives a level preview for all pages, including the
            // MASTER one shown here.
            h.panel->activityHistory.assign ((size_t) h.panel->pageCount() * 64, 0.3f);
        }));

        sheet->row ("Scrolled page column");
        // The single tab column of the envelopes overflows only on a panel
        // this low: six tabs of 26 px in a 132-px grid.
        add ("envelope tabs scrolled to the end, bar shown", configured (Canvas::envelope, "ENV 1", 0, [] (CanvasHeld& h)
        {
            // The height comes first, because at the usual 230 px there would be nothing to
            // scroll.
            h.panel->setSize (618, 150);
            // Six tabs of 26 px take 156 px, which is 24 more than the grid. A request of 100 goes
            // well past that, so the cell counts on the panel to stop at the end.
            h.panel->scrollTabsBy (100);
            h.panel->pageColumnHovered = true;
        }));
        add ("envelope tabs at the top, pointer elsewhere", configured (Canvas::envelope, "ENV 1", 0, [] (CanvasHeld& h)
        {
            // The same low panel without scrolling or hover, to compare with the cell before it.
            h.panel->setSize (618, 150);
        }));
        // The grid is 18 px lower than the panel: 168 leaves 150 here, as 150 leaves 132 in the
        // two cells above.
        add ("LFO tabs in two columns on a 150-px grid", lfoPanel (168, [] (CanvasHeld&) {}));
        sheet->finish();
        return sheet;
    }

    // The second entry of this group of sheets, with an id of its own, so panels and canvases can
    // be told apart.
    const Register modulatorPanelEntry { "modulator-panels", "Modulator panels", modulatorPanelSheet };
} // namespace
} // namespace brevalon::gallery
