// The settings dialog of the editor: its callbacks, the stored interface
// settings it starts from, and the factory reset behind its REINSTALL.

#include "ui/editor/BrevalonEditor.h"

#include "engine/processor/DiagnosticsLog.h"
#include "ui/editor/InterfaceSettings.h"
#include "ui/editor/LibraryAccess.h"
#include "ui/editor/SettingsDialog.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/browser/PatchBrowser.h"

// Builds the settings dialog, gives it the stored choices and wires its callbacks to the editor. A
// typical callback applies the choice, shows it in the dialog and writes it under the same key
// that is read here when the dialog is built. Interface size and computer keyboard go to editor
// methods instead, and the factory reset rewrites the bank, reloads the browser and reports the
// counts.
void BrevalonEditor::buildSettingsDialog()
{
    using namespace brevalon;
    settingsDialog = std::make_unique<SettingsDialog>();
    auto& dialog = *settingsDialog;

    dialog.onInterfaceSize = [this] (int percent) { setZoom (percent, true); };

    dialog.onMouseSensitivity = [this] (int choice)
    {
        DragPointer::applySensitivity (juce::jlimit (0, DragPointer::sensitivityCount - 1, choice));
        settingsDialog->setMouseSensitivity (choice);
        interfacesettings::write ("uiMouseSensitivity", choice);
    };
    // The stored number is limited before use, because the settings file may hold a choice outside
    // the range; a missing one counts as 1.
    const int mouse = juce::jlimit (0, DragPointer::sensitivityCount - 1, interfacesettings::readInt ("uiMouseSensitivity", 1));
    DragPointer::applySensitivity (mouse);
    dialog.setMouseSensitivity (mouse);

    dialog.onLook = [this] (juce::String id)
    {
        applyTheme (id);
        // The name is read back from the theme rather than taken from id, so the dialog shows the
        // look actually in force.
        settingsDialog->setLook (theme::currentName());
    };
    dialog.setLook (theme::currentName());

    dialog.onComputerKeyboard = [this] (bool on) { setComputerKeyboardEnabled (on); };

    dialog.onFrameRate = [this] (int choice)
    {
        const int c = juce::jlimit (0, 2, choice);
        frameRateChoice = c;
        settingsDialog->setFrameRate (c);
        interfacesettings::write ("uiMaxFps", c);
    };
    // A stored 7 becomes 2, and a missing value gives 1.
    frameRateChoice = juce::jlimit (0, 2, interfacesettings::readInt ("uiMaxFps", 1));
    dialog.setFrameRate (frameRateChoice);

    trailsEnabled = interfacesettings::readBool ("uiTrails", true);
    dialog.setTrails (trailsEnabled);
    // Nothing is captured because trailsEnabled is process-wide: a change here also reaches other
    // open editors.
    dialog.onTrails = [] (bool on)
    {
        trailsEnabled = on;
        interfacesettings::write ("uiTrails", on);
    };

    dialog.onReinstallFactory = [this] { factoryReset(); };
    dialog.onRescan = [this]
    {
        if (patchBrowser != nullptr)
            patchBrowser->reloadLibrary();
    };

    dialog.setInterfaceSize (storedZoom());
}

// The bank is written before the browser reloads, so that the list is read from the new files.
// Browser and dialog may each be absent; the log is written either way.
void BrevalonEditor::factoryReset()
{
    using namespace brevalon;
    const auto result = library::reinstallFactoryBank();
    if (patchBrowser != nullptr)
        patchBrowser->reloadLibrary();

    DiagnosticsLog::writeLine ("Factory reset wrote " + juce::String (result.written) + " sound(s)");
    // With 120 sounds carried and 118 written, this adds a line saying that 2 of 120 could not be
    // written.
    if (result.carried > 0 && result.written < result.carried)
        DiagnosticsLog::writeLine ("Factory reset could not write " + juce::String (result.carried - result.written)
                                   + " of " + juce::String (result.carried) + " factory sound(s)");
    if (settingsDialog != nullptr)
        settingsDialog->showFactoryResult (result.written, result.carried);
}
