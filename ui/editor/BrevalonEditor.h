#pragma once

#include "ui/controls/HeaderChips.h"
#include "ui/controls/ParameterFollower.h"
#include "ui/controls/Popover.h"
#include "ui/editor/DrawerTabs.h"
#include "ui/editor/PageRail.h"
#include "ui/editor/PerformanceWheel.h"
#include "ui/lookandfeel/BrevalonLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class BrevalonProcessor;

namespace brevalon
{
namespace platform
{
    class PrivateFolder;
} // namespace platform
class CapturePoll;
class FxRackPage;
class ParameterControl;
class SelectionPanel;
class SettingsDialog;
class ModulationAssignmentPanel;
class ModulatorPanel;
class PatchBrowser;
class PatternPage;
class PlayPage;
class PlayStrip;
class StandingPanel;
} // namespace brevalon

// The synthesiser's editor. Every control lives in one content component laid
// out at the design size 1236 x 736 and scaled to the editor's size: the header,
// the standing panel of sound sources, the drawer of seven pages under its tab
// bar, and the performance strip with the wheels, the keyboard and the macro
// knobs. A 10 ms timer moves the drawer, notices edits and keeps an undo
// history of whole patch snapshots, and plays the computer keyboard in the
// standalone program.
//
// Everything here runs on the message thread, except that the processor's
// parameter notification may arrive on any thread (it only sets a flag).
class BrevalonEditor : public juce::AudioProcessorEditor,
                       public juce::Timer,
                       public juce::AudioProcessorListener,
                       public juce::MidiKeyboardState::Listener
{
public:
    static constexpr int designWidth = 1236;
    static constexpr int designHeight = 736;
    // The editor resizes from half to four times the design size.
    static constexpr int minimumWidth = designWidth / 2, minimumHeight = designHeight / 2;
    static constexpr int maximumWidth = designWidth * 4, maximumHeight = designHeight * 4;
    static constexpr int maxUndoSteps = 64;
    static constexpr int settleTicksAfterChange = 8;
    static constexpr int normalDrawerHeight = 280;
    static constexpr int raisedDrawerHeight = 456;
    static constexpr int raisedPatternDrawerHeight = 637;

    explicit BrevalonEditor (BrevalonProcessor& processor);
    ~BrevalonEditor() override;

    //==== Layout, zoom and the drawer's rise ==================================
    // Applies a zoom step (100, 125, 150, 175, 200; anything else gives 100)
    // and, when store is set, keeps it in the plug-in state and, in the
    // standalone program (whose every start begins with a fresh state), in the
    // settings file.
    void setZoom (int percent, bool store);
    // The standalone program's stored zoom from the settings file, else the
    // plug-in state's.
    int storedZoom() const;
    void startRiseSlide();
    void stepRiseSlide();
    void setRaised (bool raised);

    //==== Timer, edits and undo ===============================================
    void undo();
    void redo();
    void pushUndoSnapshot();
    void applySnapshot (const juce::String& xml);
    void markPatchClean();

    //==== Header ==============================================================
    juce::String storedThemeName() const;
    void applyTheme (const juce::String& name);
    void refreshFontStyle();
    void showOverflowMenu();
    void loadInitPatch();
    // The settings dialog's REINSTALL: writes the factory bank again, reloads
    // the browser and tells the dialog what was written.
    void factoryReset();
    void refreshRatingStars();
    void refreshSaveButtons();
    void stepPreset (int delta);
    void rateLoadedSound (int stars);

    //==== Computer keyboard and audition ======================================
    void setComputerKeyboardEnabled (bool on);
    void pollComputerKeyboard();
    void releaseComputerKeyboardNotes();
    void auditionNote (int note, int milliseconds);

    //==== Drawer ==============================================================
    void showDrawerPage (int page, bool store);
    void cancelPageSlide (juce::Component* page);

    //==== Capture automation ==================================================
    // Runs one command line of the capture hook and returns its reply.
    juce::String runCaptureCommand (const juce::String& line);

    //==== juce::Component =====================================================
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;

    void timerCallback() override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    //==== What the editor shows (for its owner, the gallery and tests) ========
    brevalon::BrevalonLookAndFeel& getBrevalonLookAndFeel() noexcept { return lookAndFeel; }
    juce::Component& getContent() noexcept { return content; }
    int getDrawerPage() const noexcept { return drawerPage; }
    float getDrawerHeight() const noexcept { return drawerHeight; }
    int getSlideTarget() const noexcept { return slideTarget; }
    bool isDrawerRaised() const noexcept { return drawerRaised; }
    bool isTallLayout() const noexcept { return tallLayout; }
    bool isSliding() const noexcept { return slideAttachment != nullptr; }
    bool isSheetShown() const noexcept { return sheetShown; }
    int undoSteps() const noexcept { return (int) undoStack.size(); }
    int redoSteps() const noexcept { return (int) redoStack.size(); }
    const juce::String& getLastSnapshot() const noexcept { return lastSnapshot; }
    int getSettleTicks() const noexcept { return settleTicks; }
    bool isPatchEdited() const noexcept { return patchEdited; }
    bool isComputerKeyboardOn() const noexcept { return computerKeyboardOn; }
    int getKeyOctave() const noexcept { return keyOctave; }
    bool isNoteFromKeyboard (int note) const noexcept { return note >= 0 && note < 128 && noteFromKeyboard[(size_t) note]; }
    int runningPageSlides() const noexcept { return (int) pageSlides.size(); }

    brevalon::PresetChip& getPresetChip() noexcept { return presetChip; }
    brevalon::GlyphButton& getUndoButton() noexcept { return undoButton; }
    brevalon::GlyphButton& getRedoButton() noexcept { return redoButton; }
    brevalon::GlyphButton& getKeysButton() noexcept { return keysButton; }
    brevalon::GlyphButton& getSaveButton() noexcept { return saveButton; }
    brevalon::GlyphButton& getSaveAsButton() noexcept { return saveAsButton; }
    brevalon::RatingStars& getRatingStars() noexcept { return ratingStars; }
    brevalon::OverflowButton& getMenuButton() noexcept { return menuButton; }
    brevalon::SettingsDialog* getSettingsDialog() const noexcept { return settingsDialog.get(); }
    brevalon::CapturePoll* getCapturePoll() const noexcept { return capturePoll.get(); }
    juce::Slider& getLevelSlider() noexcept { return levelSlider; }
    brevalon::RiseGlyph& getRiseGlyph() noexcept { return riseGlyph; }
    juce::Component& getDrawerHost() noexcept { return drawerHost; }
    juce::Component& getHeaderCard() noexcept { return headerCard; }
    juce::Rectangle<int> getHeaderTitleArea() const noexcept { return headerCard.titleArea; }
    juce::Rectangle<int> getStripArea() const noexcept { return stripArea; }
    brevalon::DrawerTabs* getDrawerTabs() const noexcept { return drawerTabs.get(); }
    brevalon::StandingPanel* getStandingPanel() const noexcept { return standingPanel.get(); }
    brevalon::PatchBrowser* getPatchBrowser() const noexcept { return patchBrowser.get(); }
    brevalon::ModulationAssignmentPanel* getAssignmentPanel() const noexcept { return assignmentPanel.get(); }
    brevalon::Popover* getPopover() const noexcept { return popover.get(); }
    brevalon::SelectionPanel* getSelectionPanel() const noexcept { return selectionPanel.get(); }
    brevalon::ModRoutesBridge* getModRoutesBridge() const noexcept { return modRoutesBridge.get(); }
    brevalon::RoutingBridge* getRoutingBridge() const noexcept { return routingBridge.get(); }
    brevalon::MixBridge* getMixBridge() const noexcept { return mixBridge.get(); }
    brevalon::PatternPage* getPatternPage() const noexcept { return patternPage.get(); }
    brevalon::FxRackPage* getFxRackPage() const noexcept { return fxRackPage.get(); }
    brevalon::ModulatorPanel* getLfoPanel() const noexcept { return lfoPanel.get(); }
    brevalon::ModulatorPanel* getEnvelopePanel() const noexcept { return envelopePanel.get(); }
    brevalon::ModulatorPanel* getTrackerPanel() const noexcept { return trackerPanel.get(); }
    brevalon::PlayPage* getPlayPage() const noexcept { return playPage.get(); }
    brevalon::PlayStrip* getPlayStrip() const noexcept { return playStrip.get(); }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    brevalon::PerformanceKeyboard& getKeyboard() noexcept { return keyboard; }
    brevalon::PerformanceWheel& getPitchWheel() noexcept { return pitchWheel; }
    brevalon::PerformanceWheel& getModWheel() noexcept { return modWheel; }
    const std::vector<std::unique_ptr<juce::Component>>& getMacroKnobs() const noexcept { return macroKnobs; }
    const std::vector<std::unique_ptr<juce::Component>>& getMacroHandles() const noexcept { return macroHandles; }

    // The header card: its surface and the product name in the title area.
    class HeaderCard : public juce::Component
    {
    public:
        juce::Rectangle<int> titleArea;
        void paint (juce::Graphics&) override;
    };

    // Reports the patch browser's visibility changes.
    class SheetHider : public juce::ComponentListener
    {
    public:
        std::function<void (bool shown)> onVisibilityChanged;
        void componentVisibilityChanged (juce::Component& component) override;
    };

    // The parent of the drawer pages and the tab bar.
    class DrawerHost : public juce::Component
    {
    public:
        DrawerHost();
        void paint (juce::Graphics&) override;
    };

    // One running slide-in of a newly shown drawer page.
    struct DrawerPageSlide
    {
        juce::Component::SafePointer<juce::Component> page;
        double startMs = 0.0;
        float offset = 0.0f;
        std::unique_ptr<juce::VBlankAttachment> attachment;
    };

private:
    void buildHeader();
    void buildModulatorPanels();
    void buildDrawerPages();
    void buildPerformanceControls();
    void buildSettingsDialog();
    void startCaptureHook();

    void showPageComponent (juce::Component* page, bool visible, bool animate, int direction);
    void stepPageSlide (DrawerPageSlide& slide);
    void sheetVisibilityChanged (bool shown);
    void reloadEnvelopeCurves();
    void layoutDrawer();
    void updateUndoButtons();
    bool isEditorShowing() const;

    int auditionSerial = 0;
    int auditionHeldNote = -1;
    juce::String fontSignature;
    bool firstPaintDone = false;
    int drawerPage = -1;
    std::vector<std::unique_ptr<DrawerPageSlide>> pageSlides;

    BrevalonProcessor& processor;
    brevalon::BrevalonLookAndFeel lookAndFeel;
    juce::Component content;
    HeaderCard headerCard;
    brevalon::PresetChip presetChip;
    brevalon::GlyphButton saveButton { "save", brevalon::GlyphButton::save };
    brevalon::GlyphButton saveAsButton { "save as", brevalon::GlyphButton::saveAs };
    brevalon::RatingStars ratingStars;
    brevalon::GlyphButton undoButton { "undo", brevalon::GlyphButton::undo };
    brevalon::GlyphButton redoButton { "redo", brevalon::GlyphButton::redo };
    brevalon::GlyphButton keysButton { "keys", brevalon::GlyphButton::keys };
    juce::Slider levelSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    std::unique_ptr<brevalon::SliderFollower> levelFollower;
    brevalon::TempoChip tempoChip;
    brevalon::CpuChip cpuChip;
    brevalon::HeaderMeter headerMeter;
    brevalon::OverflowButton menuButton { "menu" };
    std::unique_ptr<brevalon::SettingsDialog> settingsDialog;
    std::vector<std::unique_ptr<brevalon::ParameterFollower>> noiseTypeFollowers;
    std::unique_ptr<brevalon::SelectionPanel> selectionPanel;
    std::unique_ptr<brevalon::Popover> popover;
    std::unique_ptr<brevalon::PatchBrowser> patchBrowser;
    SheetHider sheetHider;
    bool sheetShown = false;
    std::unique_ptr<brevalon::ModulationAssignmentPanel> assignmentPanel;
    std::unique_ptr<brevalon::StandingPanel> standingPanel;
    std::unique_ptr<brevalon::RoutingBridge> routingBridge;
    std::unique_ptr<brevalon::ModRoutesBridge> modRoutesBridge;
    std::unique_ptr<brevalon::PatternPage> patternPage;
    bool drawerRaised = false;
    brevalon::RiseGlyph riseGlyph;
    bool slideRaised = false;
    bool tallLayout = false;
    int slideTarget = normalDrawerHeight;
    float drawerHeight = (float) normalDrawerHeight;
    DrawerHost drawerHost;
    std::unique_ptr<juce::VBlankAttachment> slideAttachment;
    double slideStartMs = 0.0;
    float slideStartHeight = (float) normalDrawerHeight;
    int drawerBottom = 0;
    std::unique_ptr<brevalon::FxRackPage> fxRackPage;
    std::unique_ptr<brevalon::MixBridge> mixBridge;
    std::unique_ptr<brevalon::ModulatorPanel> lfoPanel, envelopePanel, trackerPanel;
    std::unique_ptr<brevalon::PlayPage> playPage;
    std::unique_ptr<brevalon::DrawerTabs> drawerTabs;
    juce::MidiKeyboardState keyboardState;
    brevalon::PerformanceKeyboard keyboard { keyboardState };
    brevalon::PerformanceWheel pitchWheel { 0 }, modWheel { 1 };
    std::unique_ptr<brevalon::PlayStrip> playStrip;
    juce::Rectangle<int> stripArea;
    std::vector<std::unique_ptr<juce::Component>> macroKnobs, macroHandles;
    std::array<bool, 24> keyWasDown {}, keySounding {};
    std::array<int, 24> keyNote {};
    int keyOctave = 0;
    std::array<bool, 2> bracketWasDown {};
    std::array<bool, 128> noteFromKeyboard {};
    bool computerKeyboardOn = true;
    std::atomic<bool> paramsChanged { false };
    std::uint64_t lastRevision = 0;
    bool patchEdited = false;
    std::deque<juce::String> undoStack, redoStack;
    juce::String lastSnapshot;
    int settleTicks = 0;
    std::unique_ptr<brevalon::CapturePoll> capturePoll;
    std::unique_ptr<brevalon::platform::PrivateFolder> captureFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevalonEditor)
};
