// Gallery sheet of the PATCH page: the chart at the drawer's 964 x 228 and
// raised with subtitles; empty, each preset, a hovered module, a connect drag,
// four feedback routes (dots but the hovered one), a switched-off source.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/pages/routing/PatchRoutingPage.h"

#include <functional>

namespace brevalon::gallery
{
namespace
{
    using PatchSetup = std::function<void (BrevalonProcessor&)>;
    using PageState = std::function<void (PatchRoutingPage&)>;

    // Takes the normalised 0 to 1 position, as the name of the argument says, and does nothing for
    // an id that isn't there.
    void setParameter (BrevalonProcessor& p, const char* id, float normalised)
    {
        if (auto* parameter = p.parameters.getParameter (id))
            parameter->setValueNotifyingHost (normalised);
    }

    // Writes the routing as text into the parameter state, the same place from which the page
    // reads it on its timer callback. The null undo manager keeps the change out of any undo
    // history.
    void graphText (BrevalonProcessor& p, const juce::String& text)
    {
        p.parameters.state.setProperty (Graph::stateKey(), text, nullptr);
    }

    // Some live levels, so that the boxes show their level bars.
    void someLevels (BrevalonProcessor& p)
    {
        // Twelve values are written out for an array of 18; C++ fills the last six with zero, so
        // those boxes show no level.
        const float levels[18] = { 0.8f, 0.3f, 0.55f, 0.2f, 0.0f, 0.0f, 0.4f, 0.7f, 0.5f, 0.35f, 0.45f, 0.25f };
        for (size_t i = 0; i < 18; ++i)
            p.meters.levels[i].store (levels[i]);
        p.meters.outputLevel.store (0.6f);
    }

    // Stages one page in a fixed order: levels and setup on the processor, then the page, its
    // size, one timer tick, and at last the state. Both functions may be empty, in which case the
    // step is left out. Each call makes its own processor, so the cells can't change one another's
    // routes.
    std::unique_ptr<PatchRoutingPage> patchPage (Sheet& sheet, int w, int h, const PatchSetup& setup, const PageState& state = {})
    {
        auto p = std::make_shared<BrevalonProcessor>();
        sheet.keep (p);
        someLevels (*p);
        if (setup != nullptr)
            setup (*p);
        auto page = std::make_unique<PatchRoutingPage> (*p);
        // With the timer stopped the page changes only when this function tells it to, so the
        // staged state stays as it is.
        page->stopTimer();
        page->setSize (w, h);
        page->timerCallback(); // takes the state text and the levels
        // Must come after the size and the tick: presets, hovers and drags work on boxes and lines
        // that are only laid out by then.
        if (state != nullptr)
            state (*page);
        return page;
    }

    // Returns a function rather than applying the preset at once, as the page doesn't exist yet
    // when the cell is described. The index is captured by value, so it outlives this call.
    PageState preset (int index)
    {
        return [index] (PatchRoutingPage& page) { page.applyPreset (index); };
    }

    // The box is looked up when the function runs, not when it is made, so it follows the layout
    // of the page it is given.
    PageState hoverModule (int m)
    {
        return [m] (PatchRoutingPage& page) { page.mouseMove (mouseAt (page, page.getModule (m).box.getCentre())); };
    }

    void fourFeedbackRoutes (BrevalonProcessor& p)
    {
        // Each route is written as from, to and a number, with a semicolon between routes. Four of
        // them lead back to a module that comes earlier in the chain: fxser to flt1, mflt to flt1,
        // fxa to fxser and flt2 to flt1. The other six run forward.
        graphText (p, "osc1:flt1:0.34;flt1:fxser:0.34;fxser:flt1:0.34;flt1:mflt:0.34;mflt:flt1:1.0;"
                      "fxser:fxa:0.34;fxa:fxser:0.0;flt1:flt2:0.34;flt2:flt1:0.6;mflt:out:0.34");
    }

    std::unique_ptr<juce::Component> patchPageSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Patch routing page");
        // The raised page is exactly twice the drawer's height; the width is the same for every
        // cell.
        constexpr int w = 964, h = 228, tall = 456;
        // Gives each page the same starting text, on which a preset is then applied.
        const auto clear = [] (BrevalonProcessor& p) { graphText (p, ""); };

        sheet->row ("in the drawer: empty, and the CASCADE and SPLIT presets");
        sheet->add ("empty", patchPage (*sheet, w, h, clear), Ground::drawer);
        sheet->add ("CASCADE", patchPage (*sheet, w, h, clear, preset (1)), Ground::drawer);
        sheet->add ("SPLIT", patchPage (*sheet, w, h, clear, preset (2)), Ground::drawer);

        sheet->row ("SERIES and PARALLEL; FLT 2 hovered on PARALLEL (its routes flow, the others fade)");
        sheet->add ("SERIES", patchPage (*sheet, w, h, clear, preset (3)), Ground::drawer);
        sheet->add ("PARALLEL, FLT 2 hovered", patchPage (*sheet, w, h, clear, [] (PatchRoutingPage& page)
                                                          {
                                                              // The preset comes first, because the hover has to
                                                              // find the routes it is meant to light up.
                                                              // hoverModule() returns a function, which is called
                                                              // here on the spot.
                                                              page.applyPreset (4);
                                                              hoverModule (Graph::filter2) (page);
                                                          }),
                    Ground::drawer);

        sheet->row ("a connect drag from OSC 2 over FLT 3; four feedback routes, one hovered (its handle box)");
        sheet->add ("connect drag", patchPage (*sheet, w, h, clear, [] (PatchRoutingPage& page)
                                               {
                                                   page.applyPreset (4);
                                                   const auto from = page.getModule (Graph::osc2).box.getCentre();
                                                   // A little off the centre of FLT 3, so that the end
                                                   // of the drag is seen as the pointer's own position
                                                   // and not as the middle of the box.
                                                   const auto over = page.getModule (Graph::filter3).box.getCentre().translated (-20.0f, 6.0f);
                                                   // A press and one drag event, with no release after
                                                   // them: the gesture stays open and the loose
                                                   // connection keeps being drawn.
                                                   page.mouseDown (mouseAt (page, from, juce::ModifierKeys::leftButtonModifier));
                                                   auto drag = mouseAt (page, over, juce::ModifierKeys::leftButtonModifier);
                                                   page.mouseDrag (drag);
                                               }),
                    Ground::drawer);
        sheet->add ("four feedback routes", patchPage (*sheet, w, h, fourFeedbackRoutes, [] (PatchRoutingPage& page)
                                                       {
                                                           const auto& lines = page.getLines();
                                                           // Lines and routes are read with the same index, so
                                                           // line i has to belong to route i. Of the four
                                                           // feedback routes only mflt to flt1 starts at the
                                                           // master filter, and its other route, to the output,
                                                           // isn't a feedback one, so one line is hovered. The
                                                           // pointer is put on the middle point: of 9 points,
                                                           // the one at index 4.
                                                           for (size_t i = 0; i < lines.size(); ++i)
                                                               if (lines[i].feedback && page.getGraph().routes[i].from == Graph::masterFilter)
                                                               {
                                                                   const auto& pts = lines[i].points;
                                                                   page.mouseMove (mouseAt (page, pts[pts.size() / 2]));
                                                               }
                                                       }),
                    Ground::drawer);

        sheet->row ("OSC 1 and NSE 1 switched off (dim routes, OFF); three feedback routes all show their boxes");
        sheet->add ("switched-off sources", patchPage (*sheet, w, h, [] (BrevalonProcessor& p)
                                                       {
                                                           graphText (p, "");
                                                           // Switched off in the setup, before the page is
                                                           // made, so the SERIES preset is applied to a
                                                           // processor where these sources are already off.
                                                           setParameter (p, "osc1-on", 0.0f);
                                                           setParameter (p, "noise-on", 0.0f);
                                                       },
                                                       preset (3)),
                    Ground::drawer);
        sheet->add ("three feedback routes", patchPage (*sheet, w, h, [] (BrevalonProcessor& p)
                                                        {
                                                            // Here fxser, mflt and flt2 each lead back to flt1.
                                                            // That is one feedback route fewer than in the cell
                                                            // above, and with three the boxes all show without a
                                                            // hover.
                                                            graphText (p, "osc1:flt1:0.34;flt1:fxser:0.34;fxser:flt1:0.0;"
                                                                          "flt1:mflt:0.34;mflt:flt1:1.0;flt1:flt2:0.34;flt2:flt1:0.34;mflt:out:0.34");
                                                        }),
                    Ground::drawer);

        sheet->row ("raised: subtitles (waves, filter types, the FX lanes' effects: DELAY -> CONVOLUTION on BUS A)");
        sheet->add ("tall, CASCADE", patchPage (*sheet, w, tall, [] (BrevalonProcessor& p)
                                                {
                                                    graphText (p, "");
                                                    // The half puts the value in the middle of the
                                                    // wanted step, so rounding can't tip it into the
                                                    // next one. Step 9 of 26, counted from 0, is 9.5 /
                                                    // 26, or about 0.365. The lanes do the same with
                                                    // three steps: 1.5 / 3 is step 1 and 0.5 / 3 is step
                                                    // 0. Slots 2 and 5 so share a lane, and slot 1 has
                                                    // another.
                                                    setParameter (p, "fx-slot2", (9.0f + 0.5f) / 26.0f);
                                                    setParameter (p, "fx-slot2-lane", 1.5f / 3.0f);
                                                    setParameter (p, "fx-slot5", (11.0f + 0.5f) / 26.0f);
                                                    setParameter (p, "fx-slot5-lane", 1.5f / 3.0f);
                                                    setParameter (p, "fx-slot1", (1.0f + 0.5f) / 26.0f);
                                                    setParameter (p, "fx-slot1-lane", 0.5f / 3.0f);
                                                },
                                                preset (1)),
                    Ground::drawer);
        sheet->finish();
        return sheet;
    }

    // Passes the builder function itself, so the pages are only made when this sheet is opened.
    const Register patchPageEntry { "patch-page", "Patch routing page", patchPageSheet };
} // namespace
} // namespace brevalon::gallery
