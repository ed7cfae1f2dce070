// Gallery sheet of the header chips and glyph buttons.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/controls/HeaderChips.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon::gallery
{
namespace
{
    // A preset chip shown in a fixed pointer state.
    class PresetChipInState : public PresetChip
    {
    public:
        // headerSheet uses 0 for idle, 1 for hover and 2 for pressed.
        explicit PresetChipInState (int s) : state (s) {}
        // Replaces the chip's own painting, so the stored state counts and not where the pointer
        // is.
        void paint (juce::Graphics& g) override { paintInState (g, state); }

    private:
        int state;
    };

    // A button shown in a fixed pointer state (buttons take their state from the
    // pointer whenever they are shown).
    template <class ButtonType>
    class InState : public ButtonType
    {
    public:
        // The state comes first and the remaining arguments go unchanged to the button's
        // constructor. The state is only stored here, because the button works it out anew when it
        // becomes visible.
        template <class... Args>
        InState (juce::Button::ButtonState s, Args&&... args) : ButtonType (std::forward<Args> (args)...), shownState (s)
        {
        }
        // The base class must run first: it sets the state from the pointer, and in the reverse
        // order it would overwrite the fixed one.
        void visibilityChanged() override
        {
            ButtonType::visibilityChanged();
            // The base class depends on the template argument, so setState is found only through
            // this->.
            this->setState (shownState);
        }

    private:
        juce::Button::ButtonState shownState;
    };

    std::unique_ptr<juce::Component> headerSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Header chips");
        auto processor = std::make_shared<BrevalonProcessor>();
        // Keeps the processor alive with the sheet, as the tempo chips are built on it and outlast
        // this function.
        sheet->keep (processor);
        const int chipHeight = 24;

        sheet->row ("tempo chip");
        // Measured once from a long reading, so the three chips have equal width whatever they
        // show.
        const int tempoWidth = chipWidthFor ("BPM 300.0");
        for (int state = 0; state < 3; ++state)
        {
            auto chip = std::make_unique<TempoChip> (*processor);
            chip->stopTimer();
            chip->setSize (tempoWidth, chipHeight);
            // The states build on each other: the editing chip is entered by the pointer first and
            // then opened for typing.
            if (state >= 1)
                chip->mouseEnter (mouseAt (*chip, { 4.0f, 4.0f }));
            if (state == 2)
                chip->beginEntry();
            sheet->add (state == 0 ? "idle" : (state == 1 ? "hover" : "editing"), std::move (chip), Ground::header);
        }

        sheet->row ("preset chip");
        for (auto [caption, state, bank, path, name] :
             { std::tuple { "no bank", 0, "", "", "Init" },
               std::tuple { "factory bass, hover", 1, "Factory", "Bass/Sub", "Rubber Floor" },
               std::tuple { "user, pressed", 2, "User", "", "A very long patch name that does not fit" } })
        {
            auto chip = std::make_unique<PresetChipInState> (state);
            chip->setOrigin (bank, path);
            chip->setPresetName (name);
            // A fixed width, so that the last name shows what the chip does with text that does
            // not fit.
            chip->setSize (268, chipHeight);
            sheet->add (caption, std::move (chip), Ground::header);
        }

        sheet->row ("glyph buttons: idle, hover, pressed, on, disabled");
        const char* names[] = { "undo", "redo", "save", "save as", "keys" };
        for (int glyph = 0; glyph < 5; ++glyph)
        {
            for (int look = 0; look < 5; ++look)
            {
                // Looks 3 and 4, on and disabled, are not pointer states; they use the normal
                // state and are set further down.
                const auto state = look == 1 ? juce::Button::buttonOver
                                             : (look == 2 ? juce::Button::buttonDown : juce::Button::buttonNormal);
                auto b = std::make_unique<InState<GlyphButton>> (state, names[glyph], glyph);
                b->setSize (24, chipHeight);
                if (look == 3)
                    b->setToggleState (true, juce::dontSendNotification);
                if (look == 4)
                    b->setEnabled (false);
                // Only the first of a glyph's five looks is captioned; their order is given in the
                // row heading.
                sheet->add (look == 0 ? juce::String (names[glyph]) : juce::String(), std::move (b), Ground::header);
            }
            // Breaks after the second and fourth glyph, which gives rows of ten, ten and five
            // buttons.
            if (glyph == 1 || glyph == 3)
                sheet->row ({});
        }

        sheet->row ("menu button, rating stars");
        for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        {
            auto b = std::make_unique<InState<OverflowButton>> (state, "menu");
            b->setSize (24, chipHeight);
            sheet->add (state == juce::Button::buttonNormal ? "menu" : "", std::move (b), Ground::header);
        }
        // A rating of -1 stands for nothing to rate, unlike 0, which is unrated. A hovered value
        // of -1 leaves the pointer out.
        for (auto [caption, rating, hovered] : { std::tuple { "nothing to rate", -1, -1 }, std::tuple { "unrated", 0, -1 },
                                                 std::tuple { "three stars", 3, -1 }, std::tuple { "hovering the fourth", 3, 3 } })
        {
            auto stars = std::make_unique<RatingStars>();
            stars->setSize (67, chipHeight);
            stars->setRating (rating);
            // Stars are taken as 11 px apart and aimed at 5 px in: index 3 gives 33 + 5 = 38 px
            // from the left of the stars, inside the fourth.
            if (hovered >= 0)
                hover (*stars, { (float) (stars->starsBounds().getX() + 11 * hovered + 5), 12.0f });
            sheet->add (caption, std::move (stars), Ground::header);
        }

        sheet->row ("cpu chip, peak meter");
        {
            // Built without a source of its own; the load history is supplied by the addSample
            // calls, ten samples for the ten seconds in the caption.
            auto cpu = std::make_unique<CpuChip> (nullptr);
            cpu->setSize (chipWidthFor ("CPU") + 14, chipHeight);
            for (float load : { 0.12f, 0.18f, 0.15f, 0.3f, 0.42f, 0.35f, 0.28f, 0.5f, 0.33f, 0.25f })
                cpu->addSample (load);
            sheet->add ("ten seconds of load", std::move (cpu), Ground::header);
        }
        // Levels are linear gains and the captions describe the louder, left channel: 0.25 is
        // about -12 dB, 0.7 about -3 dB, and 1.2 lies above full scale at 1.0.
        for (auto [caption, left, right] : { std::tuple { "silent", 0.0f, 0.0f }, std::tuple { "-12 dB", 0.25f, 0.2f },
                                             std::tuple { "-3 dB", 0.7f, 0.6f }, std::tuple { "clipping left", 1.2f, 0.8f } })
        {
            auto meter = std::make_unique<HeaderMeter> (nullptr);
            meter->setSize (27, chipHeight);
            // One step by hand sets the levels, as the meter is built on a null source.
            meter->step (left, right);
            sheet->add (caption, std::move (meter), Ground::header);
        }
        sheet->finish();
        return sheet;
    }

    const Register headerEntry { "header-chips", "Header chips", headerSheet };
} // namespace
} // namespace brevalon::gallery
