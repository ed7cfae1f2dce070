// Gallery sheets of the FX page on processors of its own: the tail section on
// each of its tabs with the tab's power on and off; the slot cards, the inline
// palette, the signal diagram and a drag.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/fxrack/FxRackPage.h"

#include <functional>

namespace brevalon::gallery
{
namespace
{
    // Stages the FX page in many situations, each on a fresh processor so that no setting leaks
    // from one cell to the next. FxPageCell does the shared work: it runs a prepare function on
    // the processor, builds and lays out the page, then runs a stage function on the page and
    // refreshes it. tail and wholePage wrap it for the right-hand section and for the full width,
    // and the two sheet functions supply the functions that set parameters, select a slot or
    // imitate a drag.
    constexpr int pageWidth = 1236;

    // Values are normalised, from 0 to 1. An id the processor does not know is passed over, so the
    // parameter keeps its value.
    void setValue (BrevalonProcessor& p, const char* id, float value)
    {
        if (auto* parameter = p.parameters.getParameter (id))
            parameter->setValueNotifyingHost (value);
    }

    // One page on a processor of its own at the editor's width, staged by a
    // function; the cell shows the part of the page from `left` on.
    class FxPageCell : public juce::Component
    {
    public:
        // Both functions run before the constructor returns and are not stored. What concerns
        // parameters belongs in prepare, which runs before the page exists; what needs the page or
        // its layout belongs in stage.
        FxPageCell (int left, int width, int height, const std::function<void (BrevalonProcessor&)>& prepare,
                    const std::function<void (FxRackPage&)>& stage)
        {
            prepare (*processor);
            page = std::make_unique<FxRackPage> (*processor);
            page->stopTimer();
            page->getBusStrip()->stopTimer();
            setFlag (*page, props::drawerSurface, true);
            setFlag (*page, props::lowerPanel, true);
            addAndMakeVisible (*page);
            setSize (width, height);
            // The page keeps its full width and is pushed left, so the cell acts as a window onto
            // it. For the tail, left is 1236 - 300 = 936, and the cell shows the page from x = 936
            // to its right edge.
            page->setBounds (-left, 0, pageWidth, height);
            // Comes after setBounds because the drag stages ask the page for slot and drop target
            // positions, which need a laid out page.
            stage (*page);
            // The timers are stopped, so changes made by the stage are carried into the controls
            // and the strip by hand.
            page->refreshControlStates();
            page->getBusStrip()->update();
        }

    private:
        // Declared before the page so that it is destroyed after it; the page is built on this
        // processor.
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::unique_ptr<FxRackPage> page;
    };

    // The tail region of a compact page on tab `tab`, its power as given.
    std::unique_ptr<juce::Component> tail (int tab, bool powered)
    {
        // The lambdas copy tab and powered, so they do not refer to this function's arguments.
        return std::make_unique<FxPageCell> (
            pageWidth - 300, 300, 230,
            [=] (BrevalonProcessor& p)
            {
                setValue (p, FxRackPage::tailPowerParameterId (tab), powered ? 1.0f : 0.0f);
                // These values are the same for each tab, so two tail cells differ only in the tab
                // shown and in which power parameter is set.
                setValue (p, "fx-lane-a-pan", 0.3f);
                setValue (p, "fx-lane-b-width", 0.8f);
                setValue (p, "fx-lane-b-mute", 1.0f);
                setValue (p, "eq-low", 0.7f);
                setValue (p, "multiband-high", 0.25f);
                setValue (p, "compressor-threshold", 0.4f);
                setValue (p, "fx-feedback", 0.3f);
            },
            [=] (FxRackPage& page) { page.showTailTab (tab); });
    }

    // Slot 2 with type 9 on lane 0 writes 9.5 / 26 to "fx-slot3" and 0.5 / 3 to "fx-slot3-lane".
    // The half step keeps the value in the middle of its choice.
    void setSlot (BrevalonProcessor& p, int slot, int type, int lane, bool note = false)
    {
        const juce::String n = "fx-slot" + juce::String (slot + 1);
        setValue (p, n.toRawUTF8(), ((float) type + 0.5f) / 26.0f);
        // The joined string is a temporary that lives until the end of this statement, long enough
        // for setValue to look up the id.
        setValue (p, (n + "-lane").toRawUTF8(), ((float) lane + 0.5f) / 3.0f);
        setValue (p, (n + "-on").toRawUTF8(), 1.0f);
        setValue (p, (n + "-note").toRawUTF8(), note ? 1.0f : 0.0f);
    }

    // STRING per note, then DRIVE, DELAY on Series, CHORUS and REVERB on lane
    // A, FILTER on lane B; the bus as given.
    void sixSlots (BrevalonProcessor& p, bool busOn)
    {
        // Arguments are the slot counted from 0, the effect type and the lane, where 0 is Series,
        // 1 is lane A and 2 is lane B.
        setSlot (p, 0, 21, 0);
        setSlot (p, 1, 1, 0);
        setSlot (p, 2, 9, 0);
        setSlot (p, 3, 4, 1);
        setSlot (p, 4, 10, 1);
        setSlot (p, 5, 17, 2);
        setValue (p, "fx-bus-on", busOn ? 1.0f : 0.0f);
    }

    // The default stage does nothing, for cells that are fully described by their parameters.
    std::unique_ptr<juce::Component> wholePage (int height, const std::function<void (BrevalonProcessor&)>& prepare,
                                                const std::function<void (FxRackPage&)>& stage = [] (FxRackPage&) {})
    {
        return std::make_unique<FxPageCell> (0, pageWidth, height, prepare, stage);
    }

    std::unique_ptr<juce::Component> slotsSheet()
    {
        auto sheet = std::make_unique<Sheet> ("FX rack slots");
        // The compact height is the one the tail cells use too.
        constexpr int compact = 230, tall = 406;

        sheet->row ("empty rack with its palette: compact and tall");
        sheet->add ("compact", wholePage (compact, [] (BrevalonProcessor&) {}), Ground::drawer);
        sheet->add ("tall", wholePage (tall, [] (BrevalonProcessor&) {}), Ground::drawer);

        sheet->row ("six slots across the lanes, one per note, slot 3 selected");
        // Slots count from 0 in the code and from 1 in the captions, so 2 selects slot 3.
        sheet->add ("compact", wholePage (compact, [] (BrevalonProcessor& p) { sixSlots (p, true); },
                                          [] (FxRackPage& page) { page.selectSlot (2); }),
                    Ground::drawer);
        sheet->add ("tall, lanes chained", wholePage (tall, [] (BrevalonProcessor& p)
                                                      {
                                                          sixSlots (p, true);
                                                          setValue (p, "fx-chain-ab", 1.0f);
                                                      }),
                    Ground::drawer);

        sheet->row ("the FX bus off: the lane slots are silent");
        sheet->add ("compact", wholePage (compact, [] (BrevalonProcessor& p) { sixSlots (p, false); }), Ground::drawer);

        sheet->row ("dragging slot 2: drop targets and the insertion mark before slot 5, then over BUS B");
        // Returns a stage function that keeps its own copy of the target point. It is called from
        // inside another stage, because the target is computed from the page's layout and no page
        // exists before then.
        const auto dragTo = [] (juce::Point<float> to)
        {
            return [to] (FxRackPage& page)
            {
                // Grabs slot 2 at a point 40 px right of and 11 px below its top left corner.
                const auto from = page.slotBounds (1).toFloat().getTopLeft() + juce::Point<float> (40.0f, 11.0f);
                page.mouseDown (mouseAt (page, from));
                // The press is followed by a short move of 10 px and then by the jump to the
                // target. No mouseUp is sent, so the page is left in the middle of the drag and
                // its drop marks can be seen.
                page.mouseDrag (mouseAt (page, from + juce::Point<float> (10.0f, 0.0f)));
                page.mouseDrag (mouseAt (page, to));
            };
        };
        sheet->add ("into the strip", wholePage (compact, [] (BrevalonProcessor& p) { sixSlots (p, true); },
                                                 [dragTo] (FxRackPage& page)
                                                 {
                                                     // Slot index 4 is slot 5; the point lies 20 px in
                                                     // from its left edge, to bring up the mark before
                                                     // that slot.
                                                     dragTo (page.slotBounds (4).toFloat().getTopLeft()
                                                             + juce::Point<float> (20.0f, 30.0f)) (page);
                                                 }),
                    Ground::drawer);
        // Drop target 2 has the same number as lane B in setSlot; the pointer is put at its
        // centre.
        sheet->add ("onto BUS B", wholePage (compact, [] (BrevalonProcessor& p) { sixSlots (p, true); },
                                             [dragTo] (FxRackPage& page)
                                             { dragTo (page.dropTargetBounds (2).toFloat().getCentre()) (page); }),
                    Ground::drawer);

        sheet->finish();
        return sheet;
    }

    std::unique_ptr<juce::Component> pageSheet()
    {
        auto sheet = std::make_unique<Sheet> ("FX rack page");

        // The position of a name is the tab number handed to tail, so the order must follow the
        // page's tabs.
        const char* names[] = { "BUS", "PLACE", "EQ", "DYN" };
        for (int tab = 0; tab < 4; ++tab)
        {
            sheet->row (juce::String ("tail section: ") + names[tab] + ", power on and off");
            sheet->add (juce::String (names[tab]) + " on", tail (tab, true), Ground::drawer);
            sheet->add (juce::String (names[tab]) + " off", tail (tab, false), Ground::drawer);
        }

        sheet->finish();
        return sheet;
    }

    const Register sheet { "fx-rack-page", "FX rack page", pageSheet };
    const Register slots { "fx-rack-slots", "FX rack slots", slotsSheet };
} // namespace
} // namespace brevalon::gallery
