#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The editor's settings overlay: a dimmed scrim over the whole content with a
// card of three tabs ("GENERAL", "DISPLAY", "LIBRARY") of choice buttons,
// ON/OFF rows and action rows, and the build number in its footer.
//
// The dialog stores nothing and knows no setting key: every row reports the
// user's choice through a callback that the editor sets, and the editor pushes
// the current values back through the setters, which call no callback. The
// only work it does itself is counting the sounds of the two banks and opening
// the patch folder. Message thread only.
namespace brevalon
{
class SettingsDialog : public juce::Component
{
public:
    static constexpr int cardWidth = 678;
    static constexpr int cardHeight = 445;
    static constexpr int zoomPercents[] { 100, 125, 150, 175, 200 };

    //==== Callbacks the editor sets ===========================================
    std::function<void (int percent)> onInterfaceSize;
    std::function<void (int choice)> onFrameRate;
    std::function<void (int choice)> onMouseSensitivity;
    std::function<void (juce::String themeId)> onLook;
    std::function<void (bool on)> onComputerKeyboard;
    std::function<void()> onReinstallFactory;
    std::function<void()> onRescan;
    std::function<void (bool on)> onTrails;

    // An ON/OFF row. Its parts are children of the dialog.
    struct ToggleRow
    {
        ToggleRow (SettingsDialog& owner, const juce::String& caption, const juce::String& description);
        void refresh();
        void setState (bool on);

        std::function<void (bool)> onChange;
        juce::Label caption, description;
        juce::TextButton on { "ON" }, off { "OFF" };
        bool state = true;
    };

    // A row with one action button; a destructive one asks "SURE?" first.
    struct ActionRow
    {
        ActionRow (SettingsDialog& owner, const juce::String& caption, const juce::String& description,
                   const juce::String& buttonText, bool destructive);
        void reset();
        void click();

        std::function<void()> onAction;
        juce::Label caption, description;
        juce::TextButton button;
        bool armed = false;
        bool destructive = false;
        juce::String buttonText, descriptionText;
    };

    // The FACTORY and USER counts of the LIBRARY tab.
    class CountsReadout : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
        int factoryCount = 0, userCount = 0;
    };

    class CloseButton : public juce::Button
    {
    public:
        CloseButton() : juce::Button ("close") {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    SettingsDialog();
    ~SettingsDialog() override;

    void show();
    void dismiss();
    void selectTab (int index);
    void selectTab (const juce::String& name);
    int currentTab() const noexcept { return tab; }

    //==== Setters: update the rows, call nothing ==============================
    void setInterfaceSize (int percent);
    void setFrameRate (int choice);
    void setMouseSensitivity (int choice);
    void setLook (const juce::String& themeId);
    void setComputerKeyboard (bool on);
    void setTrails (bool on);
    // The factory bank row's result: how many sounds were written out of how
    // many the program carries. A program that carries none says so; one whose
    // writes failed says that instead.
    void showFactoryResult (int written, int carried);
    void showFactoryResult (int count) { showFactoryResult (count, count); }
    void refreshCounts();

    // The card's area in the dialog.
    juce::Rectangle<int> cardBounds() const;

    //==== What the dialog shows (for the editor, the gallery and tests) =======
    const juce::OwnedArray<juce::TextButton>& tabButtons() const noexcept { return tabs; }
    const juce::OwnedArray<juce::TextButton>& frameRateButtons() const noexcept { return frameRates; }
    const juce::OwnedArray<juce::TextButton>& interfaceSizeButtons() const noexcept { return sizes; }
    const juce::OwnedArray<juce::TextButton>& mouseButtons() const noexcept { return mice; }
    const juce::OwnedArray<juce::TextButton>& lookButtons() const noexcept { return looks; }
    ToggleRow& computerKeyboardRow() noexcept { return keyboardRow; }
    ToggleRow& trailsRow() noexcept { return trails; }
    ActionRow& factoryRow() noexcept { return factory; }
    ActionRow& rescanRow() noexcept { return rescan; }
    ActionRow& folderRow() noexcept { return folder; }
    const CountsReadout& counts() const noexcept { return readout; }
    const juce::Label& footer() const noexcept { return footerLabel; }
    juce::Button& closeButton() noexcept { return close; }
    const std::vector<juce::Rectangle<int>>& rowBackgrounds() const noexcept { return rowAreas; }
    const std::vector<juce::Rectangle<int>>& buttonTracks() const noexcept { return trackAreas; }

    //==== juce::Component =====================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // The number of patch files ("*.brevalonpatch", searched recursively) in a
    // bank folder of the patch folder; 0 when the folder is missing.
    static int countPatchFiles (const juce::String& bank);

private:
    std::vector<juce::Component*> componentsOfTab (int index);
    juce::Rectangle<int> cardArea() const;

    int tab = 0;
    juce::OwnedArray<juce::TextButton> tabs;
    juce::Label title;
    juce::Label sizeCaption, mouseCaption, lookCaption, frameRateCaption, soundsCaption;
    juce::Label frameRateText, sizeText, mouseText, lookText, soundsText;
    juce::Label footerLabel;
    CountsReadout readout;
    CloseButton close;
    juce::Rectangle<int> tabSeparator, headerBand, footerBand;
    juce::OwnedArray<juce::TextButton> frameRates, sizes, mice, looks;
    std::vector<juce::Rectangle<int>> rowAreas, trackAreas;
    ToggleRow keyboardRow;
    ToggleRow trails;
    ActionRow factory;
    ActionRow rescan;
    ActionRow folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsDialog)
};
} // namespace brevalon
