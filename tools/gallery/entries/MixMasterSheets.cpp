// Gallery sheets of the mixer's MASTER page and its pan and width bar, each on
// a processor of its own: the page at its defaults, with the master filter
// off, while the limiter works (readouts and history), and the settings card
// its glyph opens; the bar at rest, hovered, hard left at 0 % and at 200 %.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/mix/MixMasterPage.h"
#include "ui/pages/mix/PanWidthBar.h"

#include <cmath>
#include <functional>

namespace brevalon::gallery
{
namespace
{
    // Values are normalised. For the width, 0 is 0 %, 0.7 is 140 % and 1 is 200 %. For the pan, 0
    // is hard left and 0.25 is halfway to the left. An unknown id is skipped.
    void setMasterValue (BrevalonProcessor& p, const char* id, float value)
    {
        if (auto* parameter = p.parameters.getParameter (id))
            parameter->setValueNotifyingHost (value);
    }

    // A component on a processor it owns, staged before it is shown.
    template <class Widget>
    class MasterCell : public juce::Component
    {
    public:
        // The order matters. The processor is prepared before the widget exists, so the widget is
        // built on the final parameters. The stage runs last, when the widget has its bounds,
        // because a staged hover needs a position inside them.
        MasterCell (int width, int height, const std::function<void (BrevalonProcessor&)>& prepare,
                    const std::function<void (Widget&, BrevalonProcessor&)>& stage)
        {
            prepare (*processor);
            widget = std::make_unique<Widget> (*processor);
            setFlag (*widget, props::drawerSurface, true);
            addAndMakeVisible (*widget);
            setSize (width, height);
            widget->setBounds (getLocalBounds());
            stage (*widget, *processor);
        }

        // Lets the sheet reach the widget after construction, as it does to make the settings card
        // from the page.
        Widget& get() { return *widget; }

    private:
        // Declared before the widget, so it is destroyed after it. The widget is built on a
        // reference to this processor and must not outlive it.
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::unique_ptr<Widget> widget;
    };

    // Six seconds of a limiter that works on every other phrase.
    void limit (MixMasterPage& page, BrevalonProcessor& p)
    {
        // The timer is stopped first, so the history gets exactly the ticks of the loop, one for
        // each of its steps.
        page.stopTimer();
        for (int i = 0; i < MixMasterPage::historyLength; ++i)
        {
            // One phrase lasts about 70 ticks, since 2 pi / 0.09 is 69.8. Its positive half is
            // loud and its negative half is quiet.
            const float phrase = std::sin ((float) i * 0.09f);
            // The loud half runs from 0.6 to 0.97 and the quiet half ripples between 0.25 and
            // 0.45.
            const float peak = phrase > 0.0f ? 0.6f + 0.37f * phrase : 0.25f + 0.2f * std::abs (std::sin ((float) i * 0.4f));
            // The cap acts only at the very top of a phrase. At phrase = 1 the peak is 0.97, the
            // limiter's output is held at 0.966 and the reduction is 0.35, while the output meter
            // gets the full 0.97.
            p.limiter.outputPeak.store (std::min (peak, 0.966f));
            // The reduction sets in above 0.3, so it covers only the louder part of the positive
            // half and is zero elsewhere.
            p.limiter.gainReduction.store (phrase > 0.3f ? 0.35f * phrase : 0.0f);
            p.meters.outputLevel.store (peak);
            page.timerCallback();
        }
    }

    std::unique_ptr<juce::Component> masterSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Mixer: MASTER page and pan and width bar");
        const auto nothing = [] (BrevalonProcessor&) {};
        // One tick by hand after the timer is stopped lets the page take in the state of its
        // processor once and then stay as it is.
        const auto still = [] (MixMasterPage& page, BrevalonProcessor&) { page.stopTimer(); page.timerCallback(); };

        sheet->row ("MASTER");
        sheet->add ("default", std::make_unique<MasterCell<MixMasterPage>> (900, 240, nothing, still), Ground::drawer);
        sheet->add ("filter off", std::make_unique<MasterCell<MixMasterPage>> (900, 240, [] (BrevalonProcessor& p)
                    { setMasterValue (p, "filter4-on", 0.0f); }, still), Ground::drawer);
        sheet->add ("limiting", std::make_unique<MasterCell<MixMasterPage>> (900, 240, [] (BrevalonProcessor& p)
                    {
                        setMasterValue (p, "filter4-on", 1.0f);
                        setMasterValue (p, "filter4-cutoff", 0.62f);
                        setMasterValue (p, "filter4-res", 0.55f);
                        setMasterValue (p, "stereo-pan", 0.4f);
                        setMasterValue (p, "stereo-width", 0.7f);
                    }, limit), Ground::drawer);

        sheet->row ("the settings card the glyph opens (a card parameter off its default lights the glyph)");
        {
            // The dither is switched on because it is one of the card's parameters and is off by
            // default, which is what lights the glyph.
            auto cell = std::make_unique<MasterCell<MixMasterPage>> (900, 240, [] (BrevalonProcessor& p)
                        { setMasterValue (p, "dither", 1.0f); }, still);
            // The card is made while cell still holds the page, since the move in the next
            // statement leaves cell empty. Only the pointer moves, so the page and its processor
            // keep their addresses.
            auto card = cell->get().makeSettingsCard();
            sheet->add ("glyph lit", std::move (cell), Ground::drawer);
            sheet->add ("card", std::move (card), Ground::surface);
        }

        sheet->row ("pan and width bar");
        const auto bar = [] (BrevalonProcessor&) {};
        // Unlike the page's still stage, this one gives the bar no tick.
        const auto rest = [] (PanWidthBar& b, BrevalonProcessor&) { b.stopTimer(); };
        sheet->add ("at rest", std::make_unique<MasterCell<PanWidthBar>> (240, 22, bar, rest), Ground::surface);
        sheet->add ("hovered", std::make_unique<MasterCell<PanWidthBar>> (240, 22, bar, [] (PanWidthBar& b, BrevalonProcessor&)
                    {
                        b.stopTimer();
                        // A quarter of the way along the 240 px bar and at half of its 22 px
                        // height.
                        hover (b, { 60.0f, 11.0f });
                    }), Ground::surface);
        sheet->add ("hard left, 0 %", std::make_unique<MasterCell<PanWidthBar>> (240, 22, [] (BrevalonProcessor& p)
                    {
                        setMasterValue (p, "stereo-pan", 0.0f);
                        setMasterValue (p, "stereo-width", 0.0f);
                    }, rest), Ground::surface);
        sheet->add ("200 %", std::make_unique<MasterCell<PanWidthBar>> (240, 22, [] (BrevalonProcessor& p)
                    { setMasterValue (p, "stereo-width", 1.0f); }, rest), Ground::surface);
        // A pan of 0.25 lies half of the way from the centre at 0.5 to hard left at 0, which is
        // L50. A width of 0.7 * 200 gives the 140 %.
        sheet->add ("L50  140 %", std::make_unique<MasterCell<PanWidthBar>> (240, 22, [] (BrevalonProcessor& p)
                    {
                        setMasterValue (p, "stereo-pan", 0.25f);
                        setMasterValue (p, "stereo-width", 0.7f);
                    }, rest), Ground::surface);
        sheet->finish();
        return sheet;
    }

    const Register masterEntry { "mix-master", "Mixer: MASTER page and pan and width bar", masterSheet };
} // namespace
} // namespace brevalon::gallery
