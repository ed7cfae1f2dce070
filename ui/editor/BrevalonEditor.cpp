/*
 * Builds the plug-in's editor and takes it down again, and paints its header card and drawer
 * background. The constructor reads stored settings, applies the theme, builds header, panels and
 * pages, then marks the editor open and starts its timer; resizing and the audit are posted to the
 * message loop to run on the finished editor. The destructor stops timers, removes listeners and
 * ends held notes while the members they use still exist.
 */
#include "ui/editor/BrevalonEditor.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/SettingsFile.h"
#include "platform/InputState.h"
#include "platform/Platform.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/editor/AuditReport.h"
#include "ui/editor/CaptureHook.h"
#include "ui/editor/SettingsDialog.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/fxrack/FxRackPage.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/pattern/PatternPage.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"
#include "ui/pages/sources/PlayPage.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/shared/WholePicture.h"

#include <cmath>

BrevalonEditor::BrevalonEditor (BrevalonProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      tempoChip (owner),
      cpuChip (&owner),
      headerMeter (&owner)
{
    using namespace brevalon;

    cpuChip.startTimer (1000);
    headerMeter.startTimer (33);
    // The on-screen keyboard gives up its own key mappings and focus, so computer keys do not play
    // notes through it.
    keyboard.clearKeyMappings();
    keyboard.setWantsKeyboardFocus (false);

    platform::beginTimerResolution();

    // The standalone program restores its window size once the editor is built.
    int storedWidth = 0, storedHeight = 0;
    if (settingsfile::isStandalone())
    {
        if (auto* file = settingsfile::standaloneFile())
        {
            storedWidth = file->getIntValue ("windowWidth", 0);
            storedHeight = file->getIntValue ("windowHeight", 0);
        }
    }

    // Theme and look are in place before the header, panels and pages are built, so these start
    // out under the stored theme.
    theme::switchTo (storedThemeName());
    if (&getLookAndFeel() != &lookAndFeel)
        setLookAndFeel (&lookAndFeel);
    lookAndFeel.onThemeChanged = [this]
    {
        refreshFontStyle();
        brevalon::repaintWhole (*this);
    };

    setWantsKeyboardFocus (settingsfile::isStandalone());

    buildHeader();

    standingPanel = std::make_unique<StandingPanel> (processor.parameters);
    content.addAndMakeVisible (*standingPanel);

    buildModulatorPanels();
    buildDrawerPages();
    buildPerformanceControls();

    setZoom (storedZoom(), false);

    // A stored size counts only if its shape is within 0.02 of the design's: were that 1200 by 800
    // (1.5), 1210 by 800 (1.5125) would pass and 1240 by 800 (1.55) would not. The stored height
    // serves just this test; the new one is derived from the clamped width.
    if (storedWidth > 0 && storedHeight > 0
        && std::abs ((double) storedWidth / storedHeight - (double) designWidth / designHeight) < 0.02)
    {
        storedWidth = juce::jlimit (minimumWidth, maximumWidth, storedWidth);
        // Runs after the constructor has returned, and does nothing if the editor is gone by then.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BrevalonEditor> (this), storedWidth]
                                         {
                                             if (safe != nullptr)
                                                 safe->setSize (storedWidth,
                                                                (int) std::lround (storedWidth * (double) designHeight
                                                                                   / designWidth));
                                         });
    }

    showDrawerPage (drawerTabs != nullptr ? drawerTabs->currentTab() : 0, false);
    refreshFontStyle();

    processor.editorOpen.store (true);
    startTimer (10);

    // Unset, empty and "0" all mean no audit.
    if (const auto audit = platform::environmentVariable ("BREVALON_AUDIT"); audit && audit->isNotEmpty() && *audit != "0")
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BrevalonEditor> (this)]
                                         {
                                             if (safe != nullptr)
                                                 audit::writeReport (safe->processor, safe->content);
                                         });
    startCaptureHook();
}

BrevalonEditor::~BrevalonEditor()
{
    using namespace brevalon;

    platform::endTimerResolution();
    capturePoll.reset();
    processor.editorOpen.store (false);
    stopTimer();

    if (patchBrowser != nullptr)
        patchBrowser->removeComponentListener (&sheetHider);
    processor.removeListener (this);

    // Every note this editor started ends with it.
    releaseComputerKeyboardNotes();
    // Done while this editor still listens to keyboardState, so the note-offs can reach it. The
    // loop then posts a note-off for each note still flagged, clearing the flag first.
    keyboardState.allNotesOff (1);
    for (int n = 0; n < 128; ++n)
    {
        if (noteFromKeyboard[(size_t) n])
        {
            noteFromKeyboard[(size_t) n] = false;
            processor.postNoteOff (n);
        }
    }
    keyboardState.removeListener (this);

    // Nothing of this editor stays reachable from process-wide objects.
    showSourceHook().clear (this);
    lookAndFeel.onThemeChanged = nullptr;
    for (auto& slide : pageSlides)
        slide->attachment.reset();
    slideAttachment.reset();
    // Route menus still open on this editor's controls go with it.
    dismissModRouteMenus (*this);

    setLookAndFeel (nullptr);
}

// Inside a parent, the parent's showing state decides. A top-level editor counts as showing while
// its window is not minimised, and one with neither parent nor window does not.
bool BrevalonEditor::isEditorShowing() const
{
    if (! isVisible())
        return false;
    if (auto* parent = getParentComponent())
        return parent->isShowing();
    if (auto* peer = getPeer())
        return ! peer->isMinimised();
    return false;
}

//==============================================================================
void BrevalonEditor::HeaderCard::paint (juce::Graphics& g)
{
    using namespace brevalon;
    const auto& p = palette::get();
    draw::surface (g, getLocalBounds().toFloat(), p.popupCorner);
    if (titleArea.isEmpty())
        return;

    const auto font = fonts::numeric();
    const juce::Rectangle<int> box (titleArea.getX(), titleArea.getY() + (titleArea.getHeight() - 26) / 2,
                                    titleArea.getWidth(), 20);
    g.setColour (p.headerText);
    g.setFont (font);
    g.drawText ("Brevalon", box, juce::Justification::centredLeft, true);

    const float textWidth = stringWidth (font, "Brevalon");
    const float w = textWidth - font.getExtraKerningFactor() * font.getHeight();
    const float y = (float) box.getY() + 23.0f, x = (float) box.getX();
    // With w at 100, a stronger stretch covers 0 to 22, a gap follows to 30 and a fainter stretch
    // runs on to 100.
    g.setColour (p.headerAccent.withAlpha ((juce::uint8) 178));
    g.fillRect (x, y, 0.22f * w, 1.0f);
    g.setColour (p.headerAccent.withAlpha ((juce::uint8) 51));
    g.fillRect (x + 0.3f * w, y, 0.7f * w, 1.0f);
}

void BrevalonEditor::SheetHider::componentVisibilityChanged (juce::Component& component)
{
    if (onVisibilityChanged != nullptr)
        onVisibilityChanged (component.isVisible());
}

BrevalonEditor::DrawerHost::DrawerHost()
{
    // Opaque tells JUCE not to draw what lies behind, so paint has to cover the whole area, as its
    // fillAll does.
    setOpaque (true);
}

void BrevalonEditor::DrawerHost::paint (juce::Graphics& g)
{
    g.fillAll (brevalon::palette::get().editorBackdrop);
}
