// Gallery sheet of the FX page on processors of its own: the tail section on
// each of its tabs with the tab's power on and off.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/fxrack/FxRackPage.h"

#include <functional>

namespace brevalon::gallery
{
namespace
{
    constexpr int pageWidth = 1236;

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
            page->setBounds (-left, 0, pageWidth, height);
            stage (*page);
            page->refreshControlStates();
            page->getBusStrip()->update();
        }

    private:
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::unique_ptr<FxRackPage> page;
    };

    // The tail region of a compact page on tab `tab`, its power as given.
    std::unique_ptr<juce::Component> tail (int tab, bool powered)
    {
        return std::make_unique<FxPageCell> (
            pageWidth - 300, 300, 230,
            [=] (BrevalonProcessor& p)
            {
                setValue (p, FxRackPage::tailPowerParameterId (tab), powered ? 1.0f : 0.0f);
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

    std::unique_ptr<juce::Component> pageSheet()
    {
        auto sheet = std::make_unique<Sheet> ("FX rack page");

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
} // namespace
} // namespace brevalon::gallery
