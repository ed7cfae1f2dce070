#pragma once

#include "ui/lookandfeel/Ease.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The one look-and-feel of the editor: every JUCE button, label, combo box,
// popup menu and slider of the interface is drawn by it, from the palette, the
// font roles and the component properties, with hover and value changes eased
// through the shared easing store. Each editor owns one; all of them share the
// process-wide palette, fonts and easing store, which go with the last editor.
namespace brevalon
{
class BrevalonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BrevalonLookAndFeel();
    ~BrevalonLookAndFeel() override;

    // Sets the JUCE colour ids from the palette (after every theme change).
    void applyPalette();

    // Called after a theme change reached this look-and-feel (the editor's
    // styling refresh); the windows that show it are repainted afterwards.
    std::function<void()> onThemeChanged;

    // The living look-and-feels of the process.
    static int liveCount();

    //==== Buttons ==============================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    //==== Popup menus ==========================================================
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                    int& idealHeight) override;

    //==== Combo boxes ==========================================================
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    //==== Labels ===============================================================
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    //==== Sliders ==============================================================
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider&) override;

    // The hover level of a slider: 1 while a mouse source is over it with a
    // button down or is not a touch source.
    static bool isHoveredByMouse (juce::Component& c);

private:
    std::shared_ptr<ease::Levels> levels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevalonLookAndFeel)
};

// The editor's on-screen keyboard, its keys drawn from the palette.
class PerformanceKeyboard : public juce::MidiKeyboardComponent
{
public:
    PerformanceKeyboard (juce::MidiKeyboardState& keyState, Orientation keyOrientation = horizontalKeyboard);

    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    // The key outline: square top, rounded bottom corners.
    static juce::Path keyShape (juce::Rectangle<float> area);
    // The pressed-key wash: accentWarm at alpha at the key's bottom, clear at its top.
    static void drawKeyPressWash (juce::Graphics&, juce::Rectangle<float> key, const juce::Path& shape, float alpha);
};

namespace theme
{
    // Applies a theme to the whole process: the palette, every living
    // look-and-feel's colour ids, the bound colours, each look-and-feel's
    // onThemeChanged, and a repaint of every window that shows one of them.
    void switchTo (const juce::String& id);
} // namespace theme
} // namespace brevalon
