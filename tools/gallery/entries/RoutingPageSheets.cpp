// Gallery sheet of the routing page base: value bars at rest, bipolar, active,
// with their text inside, slim and under a dropped source; chips and toggles
// off, hovered, lit and pressed; section frames, washes, rules and captions.
// Each sample draws a faint frame just outside its regions, so that anything
// painted past them shows.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/routing/RoutingPage.h"

#include <functional>

namespace brevalon::gallery
{
namespace
{
    // Margin between a sample's edge and the area for its regions, which leaves room for the frame
    // drawn 1 px outside each region. A sample of 150 x 34 has an area of 138 x 22.
    constexpr float inset = 6.0f;

    // A routing page whose regions and painted content come from two callbacks, so that each
    // sample can be written as a lambda. The using declarations make the base's helpers public,
    // since the lambdas call them from outside the class.
    class RegionSample : public RoutingPage
    {
    public:
        using Layout = std::function<void (RegionSample&, juce::Rectangle<float>)>;
        using Painter = std::function<void (RegionSample&, juce::Graphics&, juce::Rectangle<float>)>;

        // The callbacks are stored before setSize(), because the change of size leads to the
        // layout. Sizing the component any earlier would call an empty layout.
        RegionSample (BrevalonProcessor& p, int w, int h, Layout l, Painter content = {})
            : RoutingPage (p), layout (std::move (l)), painter (std::move (content))
        {
            // With the timer stopped, no later tick changes the sample once its state has been set
            // up.
            stopTimer();
            setSize (w, h);
        }

        using RoutingPage::addChipRegion;
        using RoutingPage::addParameterRegion;
        using RoutingPage::addToggleRegion;
        using RoutingPage::addValueRegion;
        using RoutingPage::bindingFor;
        using RoutingPage::paintCaption;
        using RoutingPage::paintRowRule;
        using RoutingPage::paintSection;
        using RoutingPage::paintSectionWash;
        using RoutingPage::setCentredText;
        using RoutingPage::setPlain;
        using RoutingPage::setTextInside;

        // The centre of the first region, where a state is brought about (the
        // sample's centre when it has none).
        juce::Point<float> firstCentre() const
        {
            // Samples that only paint, such as the section frames, have no regions, so the lookup
            // can return null.
            const auto* first = regionAtIndex (0);
            return first != nullptr ? first->area.getCentre() : getLocalBounds().toFloat().getCentre();
        }

    protected:
        // The layout gets the same reduced rectangle as the painter in paintContent(), so regions
        // and painted sections line up. The layout is called without a check, so it must never be
        // empty.
        void layoutRegions (const juce::Rectangle<float>& area) override { layout (*this, area.reduced (inset)); }
        bool setRegionValue (int, float) override { return true; } // samples keep their values
        void paintContent (juce::Graphics& g) override
        {
            // The painter is optional, and calling an empty std::function would throw.
            if (painter != nullptr)
                painter (*this, g, getLocalBounds().toFloat().reduced (inset));
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            for (int i = 0; i < regionCount(); ++i)
                g.drawRect (regionAtIndex (i)->area.expanded (1.0f), 1.0f);
        }

    private:
        Layout layout;
        Painter painter;
    };

    using Processor = std::shared_ptr<BrevalonProcessor>;

    // The input a sample receives after it is laid out. sample() turns each value into calls on
    // the component's own handlers.
    enum class State
    {
        rest,
        hovered,
        pressed,
        dragged,
        dropTarget
    };

    // Builds a sample and then brings about its state. The page takes the processor by reference,
    // so the caller has to keep the processor alive for as long as the sample; here the sheet does
    // so.
    std::unique_ptr<RegionSample> sample (const Processor& p, int w, int h, RegionSample::Layout layout,
                                          State state = State::rest, RegionSample::Painter painter = {})
    {
        auto s = std::make_unique<RegionSample> (*p, w, h, std::move (layout), std::move (painter));
        // Read after construction, when the layout has already placed the first region. States
        // therefore act on the first region only.
        const auto at = s->firstCentre();
        switch (state)
        {
            case State::hovered:
                hover (*s, at);
                break;
            case State::pressed:
                // No release follows, so the sample is still pressed when it is painted.
                s->mouseDown (mouseAt (*s, at));
                break;
            case State::dragged:
                s->mouseDown (mouseAt (*s, at));
                s->mouseMove (mouseAt (*s, at.translated (0.0f, 40.0f)));
                break;
            case State::dropTarget:
                // Plays the arrival of a dragged source described as "lfo1", with no source
                // component. Neither an exit nor a drop follows, so the wash stays.
                s->itemDragEnter ({ juce::var ("lfo1"), nullptr, at.toInt() });
                break;
            case State::rest:
                break;
        }
        return s;
    }

    // One value bar over the sample's area.
    RegionSample::Layout bar (float value, int format, int flags = 0, juce::Colour colour = {})
    {
        // Captures by value because the layout runs after bar() has returned.
        return [=] (RegionSample& s, juce::Rectangle<float> area)
        {
            // The index returned for the new region is what the flag setters need, so the region
            // has to be added first.
            const int i = s.addValueRegion (area, value, colour, 1, format);
            // The literals 1, 2 and 4 tested here are the values of textInside, plain and centred
            // below, so both places have to change together.
            if ((flags & 1) != 0)
                s.setTextInside (i);
            if ((flags & 2) != 0)
                s.setPlain (i);
            if ((flags & 4) != 0)
                s.setCentredText (i);
        };
    }

    // Each flag is a bit of its own, so they combine with |: textInside | plain is 3 and
    // textInside | centred is 5.
    constexpr int textInside = 1, plain = 2, centred = 4;

    // A bar that takes its value from a parameter instead of a fixed number. The binding is looked
    // up inside the layout because it comes from the sample, which doesn't exist yet when
    // boundBar() is called. The id is captured as a pointer, so it should be a string literal.
    RegionSample::Layout boundBar (const char* id, int format)
    {
        return [=] (RegionSample& s, juce::Rectangle<float> area) { s.addParameterRegion (area, s.bindingFor (id), {}, 1, format); };
    }

    // The lit state is fixed when the layout is made, so a pressed chip can be shown both lit and
    // unlit.
    RegionSample::Layout chip (bool on, bool isPlain = false)
    {
        return [=] (RegionSample& s, juce::Rectangle<float> area)
        {
            const int i = s.addChipRegion (area, "Chip", 1, on, {});
            if (isPlain)
                s.setPlain (i);
        };
    }

    // Unlike a chip, a toggle is given no lit state here: it comes from the bound parameter, so
    // the processor has to be set up first.
    RegionSample::Layout toggle (const char* id)
    {
        return [=] (RegionSample& s, juce::Rectangle<float> area) { s.addToggleRegion (area, "Sync", s.bindingFor (id), {}); };
    }

    std::unique_ptr<juce::Component> routingPageSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Routing page base");
        // All samples share this one processor. That works because setRegionValue() accepts values
        // without writing them, so no sample's input can alter what another shows.
        auto p = std::make_shared<BrevalonProcessor>();
        sheet->keep (p);
        // Set explicitly so that the "toggle on" and "toggle off" samples don't depend on the
        // product's defaults.
        p->parameters.getParameter ("osc1-on")->setValueNotifyingHost (1.0f);
        p->parameters.getParameter ("sub-on")->setValueNotifyingHost (0.0f);
        p->parameters.getParameter ("res")->setValueNotifyingHost (0.42f);

        constexpr int w = 150, h = 34;
        const auto orange = palette::get().accentWarm;

        sheet->row ("value bars: at rest, filled, bipolar (pan, bipolar percent, pitch, curve), bound to a parameter");
        sheet->add ("percent at rest", sample (p, w, h, bar (0.0f, ValueFormat::percent)), Ground::drawer);
        // Just above rest: of a bar 138 px wide, 0.001 is only 0.14 px, so this shows how a value
        // too small to fill a pixel differs from zero.
        sheet->add ("percent 0.001", sample (p, w, h, bar (0.001f, ValueFormat::percent)), Ground::drawer);
        sheet->add ("percent 0.6", sample (p, w, h, bar (0.6f, ValueFormat::percent)), Ground::drawer);
        sheet->add ("pan centre", sample (p, w, h, bar (0.5f, ValueFormat::pan)), Ground::drawer);
        // Pan is centred on 0.5, with 100 steps to either side: (0.2 - 0.5) x 200 = -60, which
        // reads L60.
        sheet->add ("pan L60", sample (p, w, h, bar (0.2f, ValueFormat::pan)), Ground::drawer);
        // The offset is in semitones over the whole span of the format: 0.4 semitones are 40
        // cents, and 0.4 / 201.98 puts the value only 0.002 above the centre.
        sheet->add ("+40 ct", sample (p, w, h, bar (0.5f + 0.4f / 201.98f, ValueFormat::pitch)), Ground::drawer);
        // Also centred on 0.5: (0.85 - 0.5) x 200 = +70.
        sheet->add ("curve +70", sample (p, w, h, bar (0.85f, ValueFormat::curve, 0, palette::get().accentCool)), Ground::drawer);
        sheet->add ("res (parameter text)", sample (p, w, h, boundBar ("res", ValueFormat::parameterText)), Ground::drawer);

        sheet->row ("value bars: hovered, dragged, under a dropped source, no readout, plain, narrow");
        sheet->add ("hovered", sample (p, w, h, bar (0.4f, ValueFormat::percent), State::hovered), Ground::drawer);
        sheet->add ("dragged", sample (p, w, h, bar (0.4f, ValueFormat::percent), State::dragged), Ground::drawer);
        // Uses a bar bound to a parameter, because the bars made by bar() have no parameter for a
        // source to be dropped on.
        sheet->add ("drop wash", sample (p, w, h, boundBar ("cutoff", ValueFormat::percent), State::dropTarget), Ground::drawer);
        sheet->add ("format none", sample (p, w, h, bar (0.7f, ValueFormat::none)), Ground::drawer);
        sheet->add ("plain", sample (p, w, h, bar (0.7f, ValueFormat::percent, plain)), Ground::drawer);
        sheet->add ("plain, hovered", sample (p, w, h, bar (0.7f, ValueFormat::percent, plain), State::hovered), Ground::drawer);
        // A width of 40 leaves a bar of 28 px after the inset, which tests how the readout copes
        // with little room.
        sheet->add ("narrow", sample (p, 40, h, bar (0.7f, ValueFormat::percent)), Ground::drawer);

        sheet->row ("text inside the bar: bipolar left and right, beside the thumb, centred, unipolar, 200 %");
        // (0.625 - 0.5) x 200 = +25.
        sheet->add ("+25% inside", sample (p, w, h, bar (0.625f, ValueFormat::bipolarPercent, textInside)), Ground::drawer);
        sheet->add ("L60 inside", sample (p, w, h, bar (0.2f, ValueFormat::pan, textInside)), Ground::drawer);
        // Near the right end, (0.98 - 0.5) x 200 = 96, so there is hardly any bar left to the
        // right of the thumb for the text.
        sheet->add ("R96 inside", sample (p, w, h, bar (0.98f, ValueFormat::pan, textInside)), Ground::drawer);
        sheet->add ("centred", sample (p, w, h, bar (0.2f, ValueFormat::pan, textInside | centred)), Ground::drawer);
        sheet->add ("C inside", sample (p, w, h, bar (0.5f, ValueFormat::pan, textInside)), Ground::drawer);
        sheet->add ("45% inside", sample (p, w, h, bar (0.45f, ValueFormat::percent, textInside, orange)), Ground::drawer);
        // This format runs to 200 %, so 0.75 reads 150 %.
        sheet->add ("150% inside", sample (p, w, h, bar (0.75f, ValueFormat::percent200, textInside)), Ground::drawer);

        sheet->row ("slim bars (plain, text inside): at rest, unipolar, bipolar, hovered, drop wash");
        sheet->add ("slim at rest", sample (p, w, h, bar (0.0f, ValueFormat::percent, textInside | plain)), Ground::drawer);
        sheet->add ("slim 0.7", sample (p, w, h, bar (0.7f, ValueFormat::percent, textInside | plain)), Ground::drawer);
        sheet->add ("slim pan C", sample (p, w, h, bar (0.5f, ValueFormat::pan, textInside | plain)), Ground::drawer);
        // The span is 24 semitones around 0.5, or 12 to either side, so -3.5 semitones are 0.5 -
        // 0.146 = 0.354.
        sheet->add ("slim -3.50 st", sample (p, w, h, bar (0.5f - 3.5f / 24.0f, ValueFormat::pitchOctave, textInside | plain)), Ground::drawer);
        sheet->add ("slim hovered", sample (p, w, h, bar (0.3f, ValueFormat::bendRange, textInside | plain), State::hovered), Ground::drawer);
        sheet->add ("slim drop wash",
                    sample (p, w, h, [] (RegionSample& s, juce::Rectangle<float> area)
                            {
                                // Written out because boundBar() takes no flags. As in bar(), the
                                // region comes first and its index then goes to the setters.
                                const int i = s.addParameterRegion (area, s.bindingFor ("res"), {}, 1, ValueFormat::percent);
                                s.setPlain (i);
                                s.setTextInside (i);
                            }, State::dropTarget), Ground::drawer);

        constexpr int cw = 70, ch = 30;
        sheet->row ("chips and toggles: off, hovered, lit, pressed, lit and pressed; plain; toggles bound to a switch");
        sheet->add ("off", sample (p, cw, ch, chip (false)), Ground::drawer);
        sheet->add ("hovered", sample (p, cw, ch, chip (false), State::hovered), Ground::drawer);
        sheet->add ("lit", sample (p, cw, ch, chip (true)), Ground::drawer);
        sheet->add ("pressed", sample (p, cw, ch, chip (false), State::pressed), Ground::drawer);
        sheet->add ("lit, pressed", sample (p, cw, ch, chip (true), State::pressed), Ground::drawer);
        sheet->add ("plain off", sample (p, cw, ch, chip (false, true)), Ground::drawer);
        sheet->add ("plain hovered", sample (p, cw, ch, chip (false, true), State::hovered), Ground::drawer);
        sheet->add ("toggle on", sample (p, cw, ch, toggle ("osc1-on")), Ground::drawer);
        sheet->add ("toggle off", sample (p, cw, ch, toggle ("sub-on")), Ground::drawer);
        sheet->add ("toggle hovered", sample (p, cw, ch, toggle ("sub-on"), State::hovered), Ground::drawer);

        sheet->row ("section frames: strong and dim titles, no title; a wash, row rules and captions");
        // Makes a painter for a section frame with a caption in it. The title is a reference
        // parameter, but capturing by value copies the string, so the painter can outlive the
        // call.
        const auto section = [] (const juce::String& title, bool strong)
        {
            return [=] (RegionSample& s, juce::Graphics& g, juce::Rectangle<float> area)
            {
                // paintSection() returns the space left inside the frame, and the caption takes
                // the top 16 px of it.
                auto content = s.paintSection (g, area, title, 0.0f, strong);
                s.paintCaption (g, content.removeFromTop (16.0f), "caption", juce::Justification::centredLeft,
                                palette::get().textSecondary);
            };
        };
        // A layout that does nothing, for samples that only paint. An empty Layout wouldn't do, as
        // layoutRegions() calls it unchecked.
        const auto none = [] (RegionSample&, juce::Rectangle<float>) {};
        sheet->add ("strong title", sample (p, 180, 80, none, State::rest, section ("Sources", true)), Ground::drawer);
        sheet->add ("dim title", sample (p, 180, 80, none, State::rest, section ("Sends", false)), Ground::drawer);
        sheet->add ("no title", sample (p, 180, 80, none, State::rest, section ({}, false)), Ground::drawer);
        sheet->add ("wash and rules",
                    sample (p, 180, 80, none, State::rest,
                            [] (RegionSample& s, juce::Graphics& g, juce::Rectangle<float> area)
                            {
                                // The wash covers the left 90 px of an area 168 px wide, so its
                                // edge against the plain ground is visible.
                                s.paintSectionWash (g, area.removeFromLeft (90.0f));
                                // These heights are in the sample's own coordinates, not relative
                                // to the area, which runs from 6 to 74. The rules are 20 px apart.
                                for (float y : { 26.0f, 46.0f, 66.0f })
                                    s.paintRowRule (g, y);
                            }),
                    Ground::drawer);
        sheet->add ("section with bars",
                    sample (p, 220, 80,
                            [] (RegionSample& s, juce::Rectangle<float> area)
                            {
                                // The area is 68 px high. Taking 24 off for the title leaves 44,
                                // exactly two bars of 20 and the gap of 4. A taller bar would
                                // leave the second one short, since removeFromTop() gives no more
                                // than what remains.
                                area.removeFromTop (24.0f);
                                area = area.reduced (8.0f, 0.0f);
                                s.addValueRegion (area.removeFromTop (20.0f), 0.62f, {}, 1, ValueFormat::percent);
                                area.removeFromTop (4.0f);
                                s.addValueRegion (area.removeFromTop (20.0f), 0.35f, {}, 2, ValueFormat::pan);
                            },
                            State::rest, section ("Level", true)),
                    Ground::drawer);

        sheet->finish();
        return sheet;
    }

    const Register routingPageEntry { "routing-page", "Routing page base", routingPageSheet };
} // namespace
} // namespace brevalon::gallery
