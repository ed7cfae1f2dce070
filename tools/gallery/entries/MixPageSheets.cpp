// Gallery sheets of the mixer's SOURCE and SENDS pages on processors of their
// own: the default patch, sources and filters switched off (their rows washed),
// a tall page whose meter panel shows live meters and the spectrum of a sound,
// and a page of 318 px, the lowest without the panel.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/mix/MixSendsPage.h"
#include "ui/pages/mix/MixSourcesPage.h"

#include <cmath>
#include <functional>

namespace brevalon::gallery
{
namespace
{
    // Shared by all cells, so the pages of a row differ only in height and state.
    constexpr int mixPageWidth = 1040;

    // Takes a String so that callers can put ids together from a prefix. An id that has no
    // parameter is skipped without a sign, so check new ids against the processor's.
    void setMixValue (BrevalonProcessor& p, const juce::String& id, float value)
    {
        if (auto* parameter = p.parameters.getParameter (id))
            parameter->setValueNotifyingHost (value);
    }

    // Meters and a scope history as a sounding patch leaves them: a chord of
    // three partials falling off with frequency.
    void fakeSound (BrevalonProcessor& p, MixScopeHistory& history)
    {
        // Two of the levels are zero, so the panel also shows meters with no signal beside the
        // lively ones.
        const float levels[12] { 0.82f, 0.35f, 0.64f, 0.0f, 0.5f, 0.12f, 0.7f, 0.76f, 0.4f, 0.0f, 0.45f, 0.22f };
        for (int i = 0; i < 12; ++i)
            p.meters.levels[(size_t) i].store (levels[i]);
        p.meters.outputLevel.store (0.9f);
        std::vector<float> samples ((size_t) MixScopeHistory::length);
        for (size_t i = 0; i < samples.size(); ++i)
        {
            // The rate must be the 48000 that the cell prepares the processor with, or the
            // partials would appear at other frequencies in the spectrum.
            const double t = (double) i / 48000.0;
            double s = 0.0;
            // Harmonics of 110 Hz up to 24 * 110 = 2640 Hz, each weaker in proportion to its
            // number: the first has 0.625 and the last 0.026.
            for (int h = 1; h <= 24; ++h)
                s += std::sin (juce::MathConstants<double>::twoPi * 110.0 * h * t) / (h * 1.6);
            // A single line at 2750 Hz, the place of the 25th harmonic. At 0.3 it is about twelve
            // times what the series would give there, so it stands out as a peak.
            s += 0.3 * std::sin (juce::MathConstants<double>::twoPi * 2750.0 * t);
            // The factor keeps the sum below full scale. Even if all the partials peaked together,
            // it would reach only 0.25 * (2.36 + 0.3), about 0.67.
            samples[i] = (float) (0.25 * s);
        }
        history.append (samples.data(), (int) samples.size());
    }

    template <class Page>
    class MixPageCell : public juce::Component
    {
    public:
        MixPageCell (int height, const std::function<void (BrevalonProcessor&)>& prepare, bool sounding)
        {
            // prepareToPlay doesn't store the rate and block size in the JUCE base class. This
            // call does, so that getSampleRate and getBlockSize give the right values to code that
            // asks for them.
            processor->setRateAndBufferSizeDetails (48000.0, 256);
            processor->prepareToPlay (48000.0, 256);
            prepare (*processor);
            // Page and cell share one history: fakeSound writes into it through the cell, and the
            // page was given the same object.
            page = std::make_unique<Page> (*processor, history);
            page->stopTimer();
            setFlag (*page, props::drawerSurface, true);
            addAndMakeVisible (*page);
            setSize (mixPageWidth, height);
            page->setBounds (getLocalBounds());
            if (sounding)
            {
                // The sound has to be in place before the ticks, which carry it into the page. The
                // timer is stopped, so no later tick would pick it up.
                fakeSound (*processor, *history);
                for (int i = 0; i < 3; ++i)
                    page->timerCallback();
            }
            else
                page->timerCallback();
        }

    private:
        // The order of these members matters: the page is destroyed first, and the history and the
        // processor it was built on go after it.
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::shared_ptr<MixScopeHistory> history = std::make_shared<MixScopeHistory>();
        std::unique_ptr<Page> page;
    };

    template <class Page>
    void addMixPageRow (Sheet& sheet, const juce::String& title, const std::function<void (BrevalonProcessor&)>& switchedOff)
    {
        const auto nothing = [] (BrevalonProcessor&) {};
        sheet.row (title);
        sheet.add ("default, 360 px", std::make_unique<MixPageCell<Page>> (360, nothing, false), Ground::drawer);
        sheet.add ("switched off, 360 px", std::make_unique<MixPageCell<Page>> (360, switchedOff, false), Ground::drawer);
        sheet.add ("tall, sounding, 480 px", std::make_unique<MixPageCell<Page>> (480, nothing, true), Ground::drawer);
        // This page sounds as well, so the panel is missing because of the height and not for want
        // of a signal.
        sheet.add ("318 px: no meter panel", std::make_unique<MixPageCell<Page>> (318, nothing, true), Ground::drawer);
    }

    std::unique_ptr<juce::Component> mixSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Mixer: SOURCE and SENDS pages");
        addMixPageRow<MixSourcesPage> (*sheet, "SOURCE", [] (BrevalonProcessor& p)
        {
            // Builds osc1-on, noise2-on and sub-on. The oscillator below is switched on instead
            // and given routes, so washed rows stand beside an active one with values of its own.
            for (const char* prefix : { "osc1", "noise2", "sub" })
                setMixValue (p, juce::String (prefix) + "-on", 0.0f);
            setMixValue (p, "osc2-on", 1.0f);
            setMixValue (p, "route-osc2-f1", 0.6f);
            setMixValue (p, "route-osc2-f2", 0.2f);
            setMixValue (p, "osc2-route-pan", 0.25f);
            setMixValue (p, "osc2-route-mute", 1.0f);
            setMixValue (p, "osc2-fx-send-a", 0.4f);
        });
        addMixPageRow<MixSendsPage> (*sheet, "SENDS", [] (BrevalonProcessor& p)
        {
            // One filter is on with its output inverted, feedback and a partial mix, while two
            // others are off, so the row shows both states together.
            setMixValue (p, "filter-on", 1.0f);
            setMixValue (p, "filter2-on", 0.0f);
            setMixValue (p, "filter3-on", 0.0f);
            setMixValue (p, "filter1-out-invert", 1.0f);
            setMixValue (p, "filter1-feedback", 0.3f);
            setMixValue (p, "filter1-mix", 0.7f);
            setMixValue (p, "fx-lane-a-mute", 1.0f);
            setMixValue (p, "fx-lane-b-width", 0.9f);
        });
        sheet->finish();
        return sheet;
    }

    const Register mixEntry { "mix-pages", "Mixer: SOURCE and SENDS pages", mixSheet };
} // namespace
} // namespace brevalon::gallery
