// Gallery sheets of the JUCE controls as the look-and-feel draws them: text
// buttons, combo boxes, labels, linear sliders, popup menus and the keyboard.

#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/BrevalonLookAndFeel.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace brevalon::gallery
{
namespace
{
    // A text button in a pointer state. Buttons take their state from the
    // pointer when they are shown, so the state is set once the button is on
    // the sheet.
    class ButtonInState : public juce::TextButton
    {
    public:
        ButtonInState (const juce::String& text, juce::Button::ButtonState s) : juce::TextButton (text), shownState (s) {}
        // JUCE calls this when the button, or a component above it, gains or loses a parent, so
        // putting the button on the sheet brings the wanted state back.
        void parentHierarchyChanged() override
        {
            juce::TextButton::parentHierarchyChanged();
            // The base call comes first because it does the button's own bookkeeping for its new
            // place; the wanted state is then set last.
            setState (shownState);
        }
        void visibilityChanged() override
        {
            // The base class works out the state from the real pointer here, which gives normal
            // when nothing is over the button. Setting the state before this call would lose it.
            juce::TextButton::visibilityChanged();
            setState (shownState);
        }

    private:
        // Fixed at construction and applied again by both hooks. A real mouse event on the button
        // can still change the state until one of them runs again.
        juce::Button::ButtonState shownState;
    };

    // Returns the button as its base type. The hooks still work, as they are virtual, so callers
    // can set further properties without knowing the subclass.
    std::unique_ptr<juce::TextButton> button (const juce::String& text, int w, int h, bool on,
                                              juce::Button::ButtonState state, bool enabled = true)
    {
        auto b = std::make_unique<ButtonInState> (text, state);
        b->setClickingTogglesState (true);
        // The on state is independent of the pointer state: "on, hover" has the toggle set here
        // and buttonOver applied later by the hooks.
        b->setToggleState (on, juce::dontSendNotification);
        // Disabling makes a button work out its state from the pointer again. That does no harm
        // this early, since the wanted state is set once the button gets a parent.
        b->setEnabled (enabled);
        b->setSize (w, h);
        return b;
    }

    // The sheet functions in this file share one order: make the Sheet, open a row, add cells to
    // it, and call finish() after the last cell, before the sheet is returned.
    std::unique_ptr<juce::Component> buttonSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Buttons");
        using S = juce::Button::ButtonState;

        sheet->row ("switch buttons");
        sheet->add ("normal", button ("Retrig", 64, 22, false, S::buttonNormal));
        sheet->add ("hover", button ("Retrig", 64, 22, false, S::buttonOver));
        sheet->add ("pressed", button ("Retrig", 64, 22, false, S::buttonDown));
        sheet->add ("on", button ("Retrig", 64, 22, true, S::buttonNormal));
        sheet->add ("on, hover", button ("Retrig", 64, 22, true, S::buttonOver));
        sheet->add ("on, pressed", button ("Retrig", 64, 22, true, S::buttonDown));
        sheet->add ("disabled", button ("Retrig", 64, 22, false, S::buttonNormal, false));
        sheet->add ("disabled, on", button ("Retrig", 64, 22, true, S::buttonNormal, false));

        sheet->row ("ink, module off, plain case");
        {
            auto b = button ("Sync", 64, 22, true, S::buttonNormal);
            // The cast is needed because a juce::var cannot be made from an unsigned 32-bit number
            // without ambiguity. An opaque colour is at least 0xff000000, or 4278190080, which is
            // beyond a 32-bit int, so the 64-bit type also keeps the value positive.
            b->getProperties().set (props::dialInk, (juce::int64) palette::get().destructive.getARGB());
            sheet->add ("dialInk on", std::move (b));
        }
        {
            auto b = button ("Sync", 64, 22, true, S::buttonNormal);
            // Flags go on while the local pointer still owns the button; after the std::move
            // below, b is empty and must not be used.
            setFlag (*b, props::moduleOff, true);
            sheet->add ("module off, on", std::move (b));
        }
        {
            auto b = button ("Sync", 64, 22, false, S::buttonNormal);
            setFlag (*b, props::plainCase, true);
            sheet->add ("plainCase", std::move (b));
        }
        // Eight letters in 40 px, against six letters in 64 px for "Retrig", so the caption has to
        // cope with too little width.
        sheet->add ("narrow fitted", button ("Keytrack", 40, 22, false, S::buttonNormal));

        sheet->row ("flush tabs");
        // The tuples must all have the same type for the list to compile: caption, toggle state,
        // pointer state. "on, hover" gives true and buttonOver, hence a lit 90 x 26 tab under the
        // pointer.
        for (auto [caption, on, state] : { std::tuple { "normal", false, S::buttonNormal },
                                           std::tuple { "hover", false, S::buttonOver },
                                           std::tuple { "on", true, S::buttonNormal },
                                           std::tuple { "on, hover", true, S::buttonOver } })
        {
            auto b = button ("Mod routes", 90, 26, on, state);
            setFlag (*b, props::flushTab, true);
            sheet->add (caption, std::move (b), Ground::drawer);
        }

        sheet->row ("text only");
        // Caption and button text are separate here, because several cells show the same text in
        // different states: "> hover" and "> disabled" both draw ">".
        for (auto [caption, text, state, enabled, accent] :
             { std::tuple { "<", "<", S::buttonNormal, true, false }, std::tuple { "> hover", ">", S::buttonOver, true, false },
               std::tuple { "> disabled", ">", S::buttonNormal, false, false },
               std::tuple { "text", "Reset", S::buttonNormal, true, false },
               std::tuple { "text hover", "Reset", S::buttonOver, true, false },
               std::tuple { "accentOnHover", "Reset", S::buttonNormal, true, true },
               std::tuple { "accentOnHover, hover", "Reset", S::buttonOver, true, true } })
        {
            // The first character picks the width: "<" and ">" get 16 px, while "Reset" gets 50
            // px. A new text that starts with either sign would get the narrow size too.
            auto b = button (text, text[0] == '<' || text[0] == '>' ? 16 : 50, 22, false, state, enabled);
            setFlag (*b, props::textOnly, true);
            // Set from the tuple's last value, which is true for the two accentOnHover cells. The
            // plain "Reset" cells beside them show the same states without it.
            setFlag (*b, props::accentOnHover, accent);
            sheet->add (caption, std::move (b), Ground::header);
        }
        sheet->finish();
        return sheet;
    }

    // The flags are pairs of property and value, set in the order given. The list is read before
    // the function returns, so a braced temporary is fine as the argument.
    std::unique_ptr<juce::ComboBox> combo (int w, std::initializer_list<std::pair<juce::Identifier, bool>> flags = {},
                                           bool enabled = true)
    {
        auto c = std::make_unique<juce::ComboBox>();
        // Ids count up from 1, as JUCE keeps 0 for "nothing selected". Sine is 1 and Saw is 2, so
        // the selection below shows "Saw".
        c->addItemList ({ "Sine", "Saw", "Square", "Triangle" }, 1);
        c->setSelectedId (2, juce::dontSendNotification);
        for (const auto& [id, value] : flags)
            setFlag (*c, id, value);
        c->setEnabled (enabled);
        c->setSize (w, 22);
        return c;
    }

    // Unlike combo(), the flags are bare property names, and naming one turns it on. The size is
    // the same for any text, so a longer caption needs a check against 90 px.
    std::unique_ptr<juce::Label> label (const juce::String& text, juce::Colour colour, int role,
                                        std::initializer_list<juce::Identifier> flags = {}, bool enabled = true)
    {
        // The first argument is the component name, left empty; the second is the text that is
        // drawn.
        auto l = std::make_unique<juce::Label> (juce::String(), text);
        l->setColour (juce::Label::textColourId, colour);
        fonts::setRoleFont (*l, role);
        for (const auto& id : flags)
            setFlag (*l, id, true);
        l->setEnabled (enabled);
        l->setJustificationType (juce::Justification::centred);
        l->setSize (90, 18);
        return l;
    }

    std::unique_ptr<juce::Component> comboLabelSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Combo boxes and labels");
        const auto& p = palette::get();

        sheet->row ("combo boxes");
        sheet->add ("normal", combo (110));
        // A combo box shows its hover through a property, so no pointer state has to be put back
        // as for the buttons.
        sheet->add ("hovered", combo (110, { { props::liveHovered, true } }));
        sheet->add ("narrow 60", combo (60));
        sheet->add ("hideArrow", combo (110, { { props::hideArrow, true } }));
        sheet->add ("noChrome", combo (110, { { props::hideArrow, true }, { props::noChrome, true } }));
        sheet->add ("disabled", combo (110, {}, false));
        sheet->add ("on drawer, hovered", combo (110, { { props::liveHovered, true } }), Ground::drawer);

        sheet->row ("labels");
        sheet->add ("primary", label ("Cutoff", p.textPrimary, fonts::Control), Ground::backdrop);
        sheet->add ("secondary", label ("Cutoff", p.textSecondary, fonts::Caption), Ground::backdrop);
        // The two panel labels leave out the ground and take the default of add(), while the other
        // labels in this row are placed on the backdrop.
        sheet->add ("panel label", label ("Cutoff", p.textPrimary, fonts::Control, { props::panelLabel }));
        sheet->add ("panel, secondary", label ("Cutoff", p.textSecondary, fonts::Control, { props::panelLabel }));
        sheet->add ("plainCase", label ("Cutoff", p.textPrimary, fonts::Control, { props::plainCase }), Ground::backdrop);
        sheet->add ("disabled", label ("Cutoff", p.textPrimary, fonts::Control, {}, false), Ground::backdrop);
        sheet->add ("title role", label ("Filter", p.textPrimary, fonts::Title), Ground::backdrop);
        sheet->finish();
        return sheet;
    }

    // The value is a position in the range 0 to 1, also for a bipolar slider, where 0.5 is the
    // middle. The samples 0.7 and 0.2 therefore lie on either side of it.
    std::unique_ptr<juce::Slider> linear (bool vertical, double value, bool bipolar = false, bool enabled = true)
    {
        auto s = std::make_unique<juce::Slider> (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal,
                                                 juce::Slider::NoTextBox);
        // The range comes before the value, because setValue() limits the value to the range in
        // force. No interval is given, so 0.65 is kept and not rounded to a step.
        s->setRange (0.0, 1.0);
        s->setValue (value, juce::dontSendNotification);
        setFlag (*s, props::bipolar, bipolar);
        s->setEnabled (enabled);
        if (vertical)
            s->setSize (24, 90);
        else
            s->setSize (120, 24);
        return s;
    }

    std::unique_ptr<juce::Component> linearSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Linear sliders");
        sheet->row ("horizontal");
        sheet->add ("0.3", linear (false, 0.3));
        sheet->add ("bipolar 0.7", linear (false, 0.7, true));
        sheet->add ("bipolar 0.2", linear (false, 0.2, true));
        // The two trailing arguments are bipolar and enabled, in that order; the first false has
        // to be written out to reach the second.
        sheet->add ("disabled", linear (false, 0.6, false, false));
        sheet->add ("on drawer", linear (false, 0.6), Ground::drawer);
        sheet->add ("header level", linear (false, 0.8), Ground::header);
        sheet->row ("vertical");
        sheet->add ("0.65", linear (true, 0.65));
        sheet->add ("bipolar", linear (true, 0.3, true));
        sheet->add ("drawer", linear (true, 0.45), Ground::drawer);
        sheet->add ("disabled", linear (true, 0.45, false, false));
        sheet->finish();
        return sheet;
    }

    // A popup menu's look, drawn with the look-and-feel's menu painters.
    class MenuPreview : public juce::Component
    {
    public:
        struct Item
        {
            juce::String text;
            // The table in the constructor fills these by position, so a changed order here would
            // silently change the menu. "Snap to grid" has true in the second and fourth place:
            // active and ticked.
            bool separator, active, highlighted, ticked, subMenu, header;
        };

        MenuPreview()
        {
            items = { { "Recent", false, true, false, false, false, true },
                      { "Load init values", false, true, true, false, false, false },
                      { "Copy sound", false, true, false, false, false, false },
                      { "Snap to grid", false, true, false, true, false, false },
                      { {}, true, true, false, false, false, false },
                      { "Wave", false, true, false, false, true, false },
                      { "Paste (empty)", false, false, false, false, false, false } };
            // The items must be in place first, since the height is summed from them. Six rows of
            // 24 and one separator of 8 make 152, and the 8 px for the top and bottom margins
            // bring it to 160.
            setSize (220, 8 + heightOf (0, (int) items.size()));
        }

        // Sums the rows from `from` up to but not including `to`; an empty span gives 0. Indices
        // are not checked, so both must stay within the items.
        int heightOf (int from, int to) const
        {
            int h = 0;
            for (int i = from; i < to; ++i)
                h += items[(size_t) i].separator ? 8 : 24;
            return h;
        }

        void paint (juce::Graphics& g) override
        {
            // Looked up at paint time through the parents, so the preview follows the
            // look-and-feel of the sheet it sits on.
            auto& lf = getLookAndFeel();
            lf.drawPopupMenuBackground (g, getWidth(), getHeight());
            // Starts below the 4 px top margin. The rows then begin at 4, 28, 52, 76, 100
            // (separator), 108 and 132, and the last ends at 156, which leaves 4 px of the 160
            // below.
            int y = 4;
            for (const auto& item : items)
            {
                // These heights must match heightOf(), which sized the component; otherwise the
                // last rows are cut off or a gap is left.
                const int h = item.separator ? 8 : 24;
                const juce::Rectangle<int> area (0, y, getWidth(), h);
                // Set again for each row, since the painter of the row before works on the same
                // Graphics and can leave another font in it.
                g.setFont (lf.getPopupMenuFont());
                // A header goes to its own painter, which gets just the text, so its highlighted,
                // ticked and submenu values have no effect. For the other items the empty
                // arguments mean no shortcut text, no icon and no text colour of their own.
                if (item.header)
                    lf.drawPopupMenuSectionHeader (g, area, item.text);
                else
                    lf.drawPopupMenuItem (g, area, item.separator, item.active, item.highlighted, item.ticked, item.subMenu,
                                          item.text, {}, nullptr, nullptr);
                y += h;
            }
        }

    private:
        std::vector<Item> items;
    };

    std::unique_ptr<juce::Component> menuSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Popup menu");
        sheet->row ({});
        sheet->add ("header, highlighted, ticked, separator, submenu, inactive", std::make_unique<MenuPreview>(),
                    Ground::backdrop);
        sheet->finish();
        return sheet;
    }

    // A keyboard with its own key state.
    class KeyboardDemo : public juce::Component
    {
    public:
        KeyboardDemo (int width, int low, int high, std::initializer_list<int> down)
            : keyboard (state)
        {
            // Full velocity on channel 1. No note-off follows, so the keys stay down for as long
            // as the demo lives.
            for (int n : down)
                state.noteOn (1, n, 1.0f);
            keyboard.setAvailableRange (low, high);
            keyboard.setScrollButtonsVisible (false);
            // Shares the width among the white keys. Notes 36 to 84 hold 29 of them, so 497 px
            // gives about 17.1 px a key; 24 to 96 hold 43, so 300 px gives about 7. jmax keeps the
            // divisor at 1 for a range without white keys, such as 61 to 61.
            keyboard.setKeyWidth ((float) width / (float) juce::jmax (1, countWhite (low, high)));
            addAndMakeVisible (keyboard);
            setSize (width, 54);
        }

        // The setSize() at the end of the constructor leads here, by which time the keyboard is a
        // child and has its key width.
        void resized() override { keyboard.setBounds (getLocalBounds()); }

    private:
        // Both ends count, matching the range given to the keyboard: 60 to 64 has the white keys
        // 60, 62 and 64, so the result is 3. If low is above high, it is 0.
        static int countWhite (int low, int high)
        {
            int n = 0;
            for (int k = low; k <= high; ++k)
                n += juce::MidiMessage::isMidiNoteBlack (k) ? 0 : 1;
            return n;
        }

        // Declared before the keyboard, which is built from it: members are constructed in this
        // order and destroyed in reverse, so the keyboard never outlives its state.
        juce::MidiKeyboardState state;
        PerformanceKeyboard keyboard;
    };

    std::unique_ptr<juce::Component> keyboardSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Keyboard");
        sheet->row ({});
        // The list type is spelled out because make_unique cannot deduce a bare braced list. Of
        // the four notes 61 is the black key, so the sheet shows both kinds pressed.
        sheet->add ("notes 36..84, C3, G3, C#4 and E4 down", std::make_unique<KeyboardDemo> (497, 36, 84, std::initializer_list<int> { 48, 55, 61, 64 }));
        sheet->row ({});
        sheet->add ("narrow keys (no labels)", std::make_unique<KeyboardDemo> (300, 24, 96, std::initializer_list<int> { 60 }));
        sheet->finish();
        return sheet;
    }

    // Built during static initialisation, with the sheet function passed on rather than called
    // here. The entries of this file are constructed in the order written; their order against
    // those of other source files is not fixed by the language.
    const Register buttonEntry { "buttons", "Buttons", buttonSheet };
    const Register comboEntry { "combo-boxes-and-labels", "Combo boxes and labels", comboLabelSheet };
    const Register linearEntry { "linear-sliders", "Linear sliders", linearSheet };
    const Register menuEntry { "popup-menu", "Popup menu", menuSheet };
    const Register keyboardEntry { "keyboard", "Keyboard", keyboardSheet };
} // namespace
} // namespace brevalon::gallery
