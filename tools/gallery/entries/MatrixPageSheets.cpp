// Gallery sheet of the modulation matrix page: the page at the drawer's height
// and raised, for all sources and for one, with a hovered route in the detail
// panel, bypassed, negative and via routes, an empty matrix (the meter strip
// under the GLOBAL row), GLOBAL active, the live pictures of routes the
// processor renders, long lists with their scroll bars, and narrow tables.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/pages/routing/ModRoutingPage.h"

#include <functional>

namespace brevalon::gallery
{
namespace
{
    using MatrixSetup = std::function<void (BrevalonProcessor&)>;

    // A few routes of different kinds: positive, negative, pitch, a via source,
    // a transfer range and curve, a bypassed one.
    void someRoutes (BrevalonProcessor& p)
    {
        // Each amount is set first and the transfer follows for the same source and destination,
        // so the transfer lands on a pair that already has an amount. The one bypassed route set
        // here, track2 to stereo-pan, is the row that the bypassed cell of the sheet searches for.
        auto& m = p.matrix;
        m.setRouteAmount ("lfo1", "filter1-cutoff", 0.5f);
        m.setRouteAmount ("lfo1", "osc1-position", -0.35f);
        m.setRouteTransfer ("lfo1", "osc1-position", { 0.2f, 0.85f, 0.7f, -1 });
        m.setRouteAmount ("modenv1", "filter1-res", 0.25f);
        m.setRouteAmount ("velocity", "level", 0.8f);
        m.setRouteAmount ("macro3", "osc1-level", -0.3f);
        m.setRouteTransfer ("macro3", "osc1-level", { 0.0f, 1.0f, 0.5f, 13 });
        m.setRouteAmount ("modwheel", "osc2-pitch", 0.12f);
        m.setRouteAmount ("track2", "stereo-pan", 0.6f);
        m.setRouteBypassed ("track2", "stereo-pan", true);
        m.setRouteAmount ("lane1", "pitch", 0.1f);
    }

    // Forty routes over many sources: both lists scroll.
    void manyRoutes (BrevalonProcessor& p)
    {
        // The steps of 5 and 37 spread the pairs over both tables, and the modulo keeps the
        // indices inside them. The amounts cycle through seven values from -0.70 to 0.80. The
        // added 0.05 keeps the middle one off zero: i = 3 gives (3 - 3) / 4 + 0.05 = 0.05.
        for (int i = 0; i < 40; ++i)
            p.matrix.setRouteAmount (modulationSources[(i * 5) % modulationSourceCount],
                                     modulationDestinations[(i * 37) % modulationDestinationCount],
                                     (float) ((i % 7) - 3) / 4.0f + 0.05f);
    }

    // Twenty-five routes of lfo2 and lfo3.
    void twentyFiveRoutes (BrevalonProcessor& p)
    {
        // A destination counts only when setRouteAmount reports success, while d moves on after
        // each try, so a refused one is passed over. The loop ends at the 25th success alone,
        // which means the table must hold at least 25 accepted destinations from index 100 on. The
        // source alternates by successes: lfo2 gets 13 routes and lfo3 gets 12. The amounts run
        // from -0.57 to 0.77 and miss zero because of the added 0.1.
        for (int d = 0, added = 0; added < 25; ++d)
            if (p.matrix.setRouteAmount (added % 2 == 0 ? "lfo2" : "lfo3", modulationDestinations[100 + d],
                                         (float) ((d % 5) - 2) / 3.0f + 0.1f))
                ++added;
    }

    // Three LFOs at different rates, each on a destination.
    void liveRoutes (BrevalonProcessor& p)
    {
        auto& m = p.matrix;
        m.setRouteAmount ("lfo1", "filter1-cutoff", 0.7f);
        m.setRouteTransfer ("lfo1", "filter1-cutoff", { 0.1f, 0.9f, 0.65f, -1 });
        m.setRouteAmount ("lfo2", "osc1-position", -0.5f);
        m.setRouteAmount ("lfo3", "stereo-pan", 0.4f);
        // Normalised rates, matched to the ids below by position. They differ so that the three
        // traces don't move in step.
        const float rates[] = { 0.62f, 0.7f, 0.55f };
        const char* ids[] = { "lfo1-rate", "lfo2-rate", "lfo3-rate" };
        for (int i = 0; i < 3; ++i)
            if (auto* rate = p.parameters.getParameter (ids[i]))
                rate->setValueNotifyingHost (rates[i]);
        // This must come before playInto calls processBlock. The block size of 512 is the length
        // of the buffer used there, so change the two together.
        p.prepareToPlay (48000.0, 512);
    }

    // A note held while the processor renders a block between the page's ticks,
    // so that the traces, meters and live marker hold a picture of the audio.
    void playInto (BrevalonProcessor& p, ModRoutingPage& page, int ticks)
    {
        // Two channels of 512 samples, the block size that liveRoutes prepared the processor for.
        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < ticks; ++i)
        {
            juce::MidiBuffer midi;
            // The note starts in the first block of the first tick. No note-off follows, so the
            // key stays down for the whole run and beyond it.
            if (i == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, 0.9f), 0);
            // Four blocks per tick are 4 * 512 = 2048 samples, about 43 ms of sound at 48 kHz. A
            // run of 80 ticks therefore renders about 3.4 seconds.
            for (int b = 0; b < 4; ++b)
            {
                // processBlock works in place, so without this the output of one block would be
                // the input of the next. The MIDI buffer is cleared after the call for a like
                // reason: the note would otherwise start again in each of the four blocks.
                buffer.clear();
                p.processBlock (buffer, midi);
                midi.clear();
            }
            // The page's own timer was stopped in matrixPage, so this call is what moves it on. It
            // comes after the blocks so that the tick finds fresh values from the processor.
            page.timerCallback();
        }
    }

    // The four values are normalised, from 0 to 1, as setValueNotifyingHost takes them.
    void setGlobalValues (BrevalonProcessor& p, float amount, float min, float max, float curve)
    {
        const float values[] = { amount, min, max, curve };
        // Values and ids are paired by index, so globalParameterIds must list amount, minimum,
        // maximum and curve in that order. An id without a parameter is skipped.
        const auto ids = ModRoutingPage::globalParameterIds();
        for (int i = 0; i < 4; ++i)
            if (auto* parameter = p.parameters.getParameter (ids[i]))
                parameter->setValueNotifyingHost (values[i]);
    }

    // Builds a page on a processor that several pages may share. The page gets a plain reference
    // and the shared pointer isn't stored here, so the caller must keep the processor alive, which
    // processorWith arranges through the sheet.
    std::unique_ptr<ModRoutingPage> matrixPage (const std::shared_ptr<BrevalonProcessor>& p, int w, int h,
                                                std::function<void (ModRoutingPage&)> state = {})
    {
        auto page = std::make_unique<ModRoutingPage> (*p);
        // With the timer stopped, the page changes only through the calls made here and in the
        // state callback, and the picture doesn't depend on when it is drawn.
        page->stopTimer();
        page->setSize (w, h);
        // The state runs after setSize because some callbacks ask for the table area, which needs
        // a page with its final bounds. The default is an empty function, and calling that would
        // throw.
        if (state != nullptr)
            state (*page);
        return page;
    }

    // The sheet gets a share of the processor before the setup runs, so the pages built on it
    // later can rely on it. An empty setup leaves the processor at its defaults, which gives the
    // empty matrix.
    std::shared_ptr<BrevalonProcessor> processorWith (Sheet& sheet, const MatrixSetup& setup)
    {
        auto p = std::make_shared<BrevalonProcessor>();
        sheet.keep (p);
        if (setup != nullptr)
            setup (*p);
        return p;
    }

    std::unique_ptr<juce::Component> matrixPageSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Modulation matrix page");
        const auto routed = processorWith (*sheet, someRoutes);
        const auto empty = processorWith (*sheet, {});
        const auto many = processorWith (*sheet, manyRoutes);
        constexpr int w = 1232, h = 318, raised = 456;

        sheet->row ("in the drawer: every source; the second route hovered (detail panel)");
        sheet->add ("all sources", matrixPage (routed, w, h), Ground::drawer);
        sheet->add ("route hovered", matrixPage (routed, w, h, [] (ModRoutingPage& page) { page.showRow (1); }), Ground::drawer);

        sheet->row ("one source (lfo1): no SOURCE column; an empty matrix shows the meter strip");
        sheet->add ("lfo1 only", matrixPage (routed, w, h, [] (ModRoutingPage& page)
                                             {
                                                 // The command is the chip base plus an index, and 4
                                                 // is the chip of lfo1. The source is chosen before
                                                 // the row is shown, so row 0 is asked for in the
                                                 // list of lfo1 alone.
                                                 page.handleRegionCommand (ModRoutingPage::sourceChipBase + 4);
                                                 page.showRow (0);
                                             }),
                    Ground::drawer);
        sheet->add ("empty matrix", matrixPage (empty, w, h), Ground::drawer);

        sheet->row ("raised: source traces and the detail histories; forty routes with both scroll bars");
        sheet->add ("raised, hovered", matrixPage (routed, w, raised, [] (ModRoutingPage& page) { page.showRow (0); }),
                    Ground::drawer);
        sheet->add ("forty routes, scrolled", matrixPage (many, w, h, [] (ModRoutingPage& page)
                                                          {
                                                              juce::MouseWheelDetails wheel {};
                                                              // Negative deltas scroll down. The braces set the
                                                              // other wheel fields to zero, so no horizontal
                                                              // movement comes along.
                                                              wheel.deltaY = -1.0f;
                                                              const auto inTable = page.getTableArea().getCentre();
                                                              // The event sits at the centre of the table, so the
                                                              // wheel acts on the table and not on another part of
                                                              // the page.
                                                              for (int i = 0; i < 5; ++i)
                                                                  page.mouseWheelMove (mouseAt (page, inTable), wheel);
                                                          }),
                    Ground::drawer);

        const auto live = processorWith (*sheet, liveRoutes);
        const auto twentyFive = processorWith (*sheet, twentyFiveRoutes);
        const auto global = processorWith (*sheet, [] (BrevalonProcessor& p) { setGlobalValues (p, 0.8f, 0.6f, 0.4f, 0.3f); });
        sheet->row ("live, raised: three LFO routes rendered by the processor (mini traces, histories, meters, live marker)");
        // Both live cells use the same processor. This one runs it for 80 ticks, and the next goes
        // on from there for 60 more with the first note still held.
        sheet->add ("live, all sources", matrixPage (live, w, raised, [live] (ModRoutingPage& page)
                                                     {
                                                         page.showRow (0);
                                                         playInto (*live, page, 80);
                                                     }),
                    Ground::drawer);
        sheet->add ("live, lfo1 only", matrixPage (live, w, raised, [live] (ModRoutingPage& page)
                                                   {
                                                       page.handleRegionCommand (ModRoutingPage::sourceChipBase + 4);
                                                       playInto (*live, page, 60);
                                                   }),
                    Ground::drawer);

        sheet->row ("a bypassed route in the detail panel; GLOBAL active over an empty matrix");
        sheet->add ("bypassed route shown", matrixPage (routed, w, h, [] (ModRoutingPage& page)
                                                        {
                                                            const auto& rows = page.getRows();
                                                            // Rows are searched by their flag because their
                                                            // order in the list needn't be the order in which
                                                            // routes were set. The loop doesn't stop at a match,
                                                            // so with several bypassed routes the last would be
                                                            // shown.
                                                            for (size_t i = 0; i < rows.size(); ++i)
                                                                if (rows[i].bypassed)
                                                                    page.showRow ((int) i);
                                                        }),
                    Ground::drawer);
        sheet->add ("GLOBAL active", matrixPage (global, w, h), Ground::drawer);

        sheet->row ("twenty-five routes scrolled to the end");
        sheet->add ("25 routes, scrolled", matrixPage (twentyFive, w, h, [] (ModRoutingPage& page)
                                                       {
                                                           juce::MouseWheelDetails wheel {};
                                                           wheel.deltaY = -1.0f;
                                                           // Thirty steps for twenty-five routes are meant to
                                                           // overshoot, so the cell counts on the page to stop
                                                           // at the end of its list.
                                                           for (int i = 0; i < 30; ++i)
                                                               page.mouseWheelMove (mouseAt (page, page.getTableArea().getCentre()), wheel);
                                                       }),
                    Ground::drawer);

        sheet->row ("narrow: a 400 px table (no CURVE cell), and under 120 px no columns");
        sheet->add ("table 400 px", matrixPage (routed, 877, h), Ground::drawer);
        // The widths add up to 592. The cell above gives 877 px for a table of 400, which leaves
        // 477 for the rest, and 592 - 477 = 115 px is just under the limit of 120.
        sheet->add ("table under 120 px", matrixPage (routed, 150 + 1 + 140 + 1 + 300, h), Ground::drawer);
        sheet->finish();
        return sheet;
    }

    // Constructed during static initialisation, since it stands at namespace scope. It is given
    // the function and not a finished sheet.
    const Register matrixPageEntry { "matrix-page", "Modulation matrix page", matrixPageSheet };
} // namespace
} // namespace brevalon::gallery
