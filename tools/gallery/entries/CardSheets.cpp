// Gallery sheets of cards, popover cards, the popover and the small glyphs.

#include "support/ParameterOnlyProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/controls/Card.h"
#include "ui/controls/Popover.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Dial.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon::gallery
{
namespace
{
    using Holder = test::ProductParameterHolder;

    // The range is set before the value because a slider clamps its value to the current range. No
    // notification is sent, since nothing listens yet.
    std::unique_ptr<juce::Slider> knob (double value, int size)
    {
        auto s = std::make_unique<juce::Slider>();
        dial::configureKnob (*s);
        s->setRange (0.0, 1.0);
        s->setValue (value, juce::dontSendNotification);
        s->setSize (size, size);
        return s;
    }

    // Takes a normalised value from 0 to 1, not one in the parameter's own units. An unknown id is
    // ignored, and the card then shows the parameter's default.
    void setParameter (Holder& holder, const char* id, float value)
    {
        if (auto* p = holder.tree.getParameter (id))
            p->setValueNotifyingHost (value);
    }

    // A card with two dials in its content.
    class DemoCard : public Card
    {
    public:
        // A null power id makes a card without a power switch.
        DemoCard (Holder& holder, const char* title, const char* power, int w, int h)
            : Card (holder.tree, title, power)
        {
            for (double v : { 0.3, 0.75 })
            {
                dials.push_back (knob (v, 40));
                addAndMakeVisible (*dials.back());
            }
            // Comes last because setSize calls resized(), which lays out the dials and so needs
            // them to exist.
            setSize (w, h);
        }

        void resized() override
        {
            // layoutRow takes plain pointers, so a temporary row is built on each call while the
            // dials stay owned by the card.
            std::vector<juce::Component*> row;
            for (auto& d : dials)
                row.push_back (d.get());
            layoutRow (row, contentBounds().reduced (8, 6), 3);
        }

    private:
        std::vector<std::unique_ptr<juce::Slider>> dials;
    };

    // Builds the content in reading order: components are added to the current row until newRow()
    // starts the next one. Each control is fully set up before std::move hands it to the card,
    // because the local pointer is empty afterwards.
    std::unique_ptr<PopoverCard> makePopoverCard (Holder& holder)
    {
        auto card = std::make_unique<PopoverCard> (holder.tree, "Noise options");
        auto mode = std::make_unique<juce::ComboBox>();
        // Item ids start at 1, since a ComboBox uses 0 for no selection. Id 1 is therefore "Loop".
        mode->addItemList ({ "Loop", "One shot" }, 1);
        mode->setSelectedId (1, juce::dontSendNotification);
        card->addComponent (std::move (mode), 22, "Mode");
        card->addComponent (knob (0.4, 44), 44, {});
        auto slope = std::make_unique<SegmentRun>();
        // The selected segment counts from 0, so 1 picks "24".
        slope->setSegments ({ "12", "24" }, 1);
        card->addComponent (std::move (slope), 22, "Slope");
        card->newRow();
        auto trigger = std::make_unique<juce::TextButton> ("Retrig");
        trigger->setClickingTogglesState (true);
        trigger->setToggleState (true, juce::dontSendNotification);
        card->addComponent (std::move (trigger), 22, "Trigger");
        card->addComponent (knob (0.8, 44), 44, {});
        // Called after the last component, so that the card's size takes in both rows.
        card->fitToContent();
        return card;
    }

    // A card with a "more" glyph whose popover is open.
    class PopoverScene : public juce::Component
    {
    public:
        // Opens its popover during construction, so the scene can be drawn without a click. The
        // order counts: children first, then the content factory, then the size that gives each
        // child its bounds, and the opening last.
        explicit PopoverScene (Holder& h)
            : holder (h), card (h, "NOISE", nullptr, 220, 96), glyph ("more")
        {
            addAndMakeVisible (card);
            card.addAndMakeVisible (glyph);
            // Added after the card, so it is drawn on top of it.
            addAndMakeVisible (popover);
            // Makes a new card on each opening. Capturing this is sound because the glyph is a
            // member and does not outlive the scene.
            glyph.makeContent = [this] { return makePopoverCard (holder); };
            setSize (300, 215);
            glyph.open();
        }

        void resized() override
        {
            // Keeps the card 4 pixels from the right edge: 300 - 220 - 4 puts its left side at 76,
            // with the free space to its left.
            card.setTopLeftPosition (getWidth() - card.getWidth() - 4, 4);
            // The glyph is a child of the card, so its position counts from the card's corner: x =
            // 220 - 30 = 190.
            glyph.setBounds (card.getWidth() - 30, 6, 22, 14);
            // Covers the whole scene, so the open content may extend past the card.
            popover.setBounds (getLocalBounds());
        }

        void paint (juce::Graphics& g) override { g.fillAll (palette::get().editorBackdrop); }

        MoreGlyph& getGlyph() { return glyph; }

    private:
        // Only a reference: the holder has to outlive the scene, which the sheets ensure with
        // keep().
        Holder& holder;
        DemoCard card;
        MoreGlyph glyph;
        // Declared last and so destroyed first, while the glyph and the card still exist.
        Popover popover;
    };

    std::unique_ptr<juce::Component> cardSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Cards");
        auto holder = std::make_shared<Holder>();
        // The cards are built on the holder's parameter tree, so the sheet shares its ownership
        // beyond the end of this function.
        sheet->keep (holder);
        // Set before the cards are built, so they start out in these power states.
        setParameter (*holder, "filter-on", 1.0f);
        setParameter (*holder, "filter2-on", 0.0f);
        setParameter (*holder, "filter3-on", 1.0f);

        sheet->row ("headers");
        sheet->add ("no power switch", std::make_unique<DemoCard> (*holder, "SUB", nullptr, 200, 100), Ground::backdrop);
        sheet->add ("power on", std::make_unique<DemoCard> (*holder, "FILTER 1", "filter-on", 200, 100), Ground::backdrop);
        sheet->add ("power off: content dimmed", std::make_unique<DemoCard> (*holder, "FILTER 2", "filter2-on", 200, 100),
                    Ground::backdrop);
        {
            auto card = std::make_unique<DemoCard> (*holder, "FILTER 3", "filter3-on", 200, 100);
            // The point lies on the power switch in the card's header.
            hover (*card, { 15.0f, 12.0f });
            sheet->add ("power hovered", std::move (card), Ground::backdrop);
        }

        sheet->row ("page tabs");
        {
            auto card = std::make_unique<DemoCard> (*holder, "OSCILLATOR 1", nullptr, 300, 100);
            card->setPages ({ "WAVE", "UNISON", "MORPH" });
            sheet->add ("first page", std::move (card), Ground::backdrop);
        }
        {
            auto card = std::make_unique<DemoCard> (*holder, "OSCILLATOR 2", nullptr, 300, 100);
            card->setPages ({ "WAVE", "UNISON", "MORPH" });
            // Pages count from 0, so this is "UNISON". It comes after setPages, which creates the
            // pages to choose from.
            card->selectPage (1);
            // Marks only the third tab, "MORPH", which is also the one hovered below, so one cell
            // shows both looks next to the selected tab.
            card->tabMarker = [] (int page) { return page == 2; };
            hover (*card, card->tabBounds (2).getCentre().toFloat());
            sheet->add ("second page, third hovered and marked", std::move (card), Ground::backdrop);
        }

        sheet->row ("popover card and popover");
        sheet->add ("popover card", makePopoverCard (*holder), Ground::backdrop);
        sheet->add ("open popover", std::make_unique<PopoverScene> (*holder), Ground::backdrop);
        sheet->finish();
        return sheet;
    }

    std::unique_ptr<juce::Component> glyphSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Glyphs and segment runs");
        auto holder = std::make_shared<Holder>();
        sheet->keep (holder);

        // Returns a new glyph on each call, because every cell takes ownership of its own.
        const auto more = [] { auto g = std::make_unique<MoreGlyph> ("more"); g->setSize (22, 14); return g; };
        sheet->row ("more glyph");
        sheet->add ("normal", more());
        {
            auto g = more();
            hover (*g, { 5.0f, 5.0f });
            sheet->add ("hover", std::move (g));
        }
        {
            // Moves the parameter before the glyph watches it, so the glyph finds a changed value
            // right away.
            setParameter (*holder, "cutoff", 0.2f);
            auto g = more();
            g->watch (holder->tree, { "cutoff" });
            sheet->add ("changed", std::move (g));
        }
        sheet->add ("open", std::make_unique<PopoverScene> (*holder), Ground::backdrop);

        sheet->row ("rise glyph");
        // hovered is applied after the size and the raised state, so the pointer meets a glyph
        // that is already in its final form.
        const auto rise = [] (bool raised, bool hovered)
        {
            auto g = std::make_unique<RiseGlyph>();
            g->setSize (22, 16);
            g->setRaised (raised);
            if (hovered)
                hover (*g, { 5.0f, 5.0f });
            return g;
        };
        sheet->add ("lowered", rise (false, false));
        sheet->add ("hover", rise (false, true));
        sheet->add ("raised", rise (true, false));

        sheet->row ("segment runs");
        {
            auto run = std::make_unique<SegmentRun>();
            run->setSegments ({ "SINE", "TRI", "SAW", "SQR" }, 2);
            // The preferred size follows from the labels, so it is read after setSegments.
            run->setSize (run->preferredWidth(), run->preferredHeight());
            hover (*run, run->segmentBounds (0).getCentre().toFloat());
            sheet->add ("row, third selected, first hovered", std::move (run));
        }
        {
            auto run = std::make_unique<SegmentRun>();
            // Set before the segments and before the height is asked for, as it decides the number
            // of lines: 7 labels in 3 columns make 3 lines, the last with "1/16T" alone.
            run->columns = 3;
            // Index 4 is the fifth label, "1/4T", in the middle of the second line.
            run->setSegments ({ "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T" }, 4);
            run->setSize (150, run->preferredHeight());
            sheet->add ("grid of 3 columns, 7 labels", std::move (run));
        }
        sheet->finish();
        return sheet;
    }

    // The name given first is what the command line selects and what the PNG files are called; the
    // title appears as the heading in index.html.
    const Register cardEntry { "cards", "Cards", cardSheet };
    const Register glyphEntry { "glyphs", "Glyphs and segment runs", glyphSheet };
} // namespace
} // namespace brevalon::gallery
