// The header: preset chip, save and save-as, rating, undo and redo, the
// computer-keyboard switch, level, tempo, CPU and meter, and the overflow menu;
// the stored interface settings it applies, the theme and "Load init values".

#include "ui/editor/BrevalonEditor.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/DiagnosticsLog.h"
#include "engine/processor/SettingsFile.h"
#include "ui/editor/InterfaceSettings.h"
#include "ui/editor/SettingsDialog.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/shared/WholePicture.h"

#include <memory>

namespace
{
// Both storedThemeName and applyTheme use this key for the patch state; the interface settings use
// the same text as their own entry name.
const juce::Identifier themeKey { "uiTheme" };

// Position 0..34 of a noise type's normalised value (35 or more counts as 0).
int noiseTypePosition (float v)
{
    // A negative value is taken as the first position, so the cast below works on 0..1 only.
    if (v < 0.0f)
        return 0;
    // The cast cuts off the fraction: 0.5 gives 17.5 and so position 17. A value of 1.0 gives 35,
    // which the next line turns into 0.
    const int position = (int) (std::min (v, 1.0f) * 35.0f);
    return position >= 35 ? 0 : position;
}

// "Sub Boom", "Sub Drop", "Floor Tom" and "Gong Low": the percussive types
// that play once.
bool inOneShotGroup (float v)
{
    // The four positions cover values from about 0.829 up to about 0.943: 0.85 gives 29.75, so 29,
    // and is in the group, while 0.95 gives 33 and is not.
    const int position = noiseTypePosition (v);
    return position >= 29 && position <= 32;
}

// A null click target counts as outside. isParentOf looks through nested children too, so a press
// on a part deep inside c still counts.
bool isInside (const juce::Component* clicked, const juce::Component& c)
{
    return clicked != nullptr && (clicked == &c || c.isParentOf (clicked));
}
} // namespace

// The button callbacks look patchBrowser up when they run and do nothing while it is null, so the
// header can be built before the browser exists.
void BrevalonEditor::buildHeader()
{
    using namespace brevalon;

    addAndMakeVisible (content);
    content.addAndMakeVisible (headerCard);
    // With true, the editor also hears presses on components nested in content; mouseDown needs
    // them to close the browser.
    content.addMouseListener (this, true);

    presetChip.setPresetName ("Init Patch");
    presetChip.onClick = [this] (int)
    {
        if (patchBrowser == nullptr)
            return;
        if (patchBrowser->isVisible())
            patchBrowser->dismiss();
        else
            patchBrowser->present();
    };
    presetChip.onStep = [this] (int delta) { stepPreset (delta); };
    content.addAndMakeVisible (presetChip);

    saveButton.onClick = [this]
    {
        if (patchBrowser != nullptr)
            patchBrowser->saveEditedSound();
    };
    saveAsButton.onClick = [this]
    {
        if (patchBrowser != nullptr)
            patchBrowser->openForSaveAs();
    };
    undoButton.onClick = [this] { undo(); };
    redoButton.onClick = [this] { redo(); };
    // The button must not flip itself: setComputerKeyboardEnabled sets its state, so it also
    // follows a change made by Alt+K.
    keysButton.setClickingTogglesState (false);
    keysButton.onClick = [this] { setComputerKeyboardEnabled (! computerKeyboardOn); };
    content.addAndMakeVisible (keysButton);

    content.addAndMakeVisible (levelSlider);
    if (auto* level = processor.parameters.getParameter ("level"))
        levelFollower = std::make_unique<SliderFollower> (*level, levelSlider);

    for (auto* button : { &saveButton, &saveAsButton, &undoButton, &redoButton })
    {
        content.addAndMakeVisible (*button);
        // Disabled until there is something to act on; refreshSaveButtons enables the save pair
        // once a browser exists.
        button->setEnabled (false);
    }
    ratingStars.onRate = [this] (int stars) { rateLoadedSound (stars); };
    content.addAndMakeVisible (ratingStars);

    content.addAndMakeVisible (tempoChip);
    content.addAndMakeVisible (cpuChip);
    content.addAndMakeVisible (headerMeter);

    // Must come before the uses of settingsDialog below, which do not test it for null.
    buildSettingsDialog();

    // Choosing one of the percussive noise types from another type switches the
    // source's one-shot on once; loading a patch leaves it as it is.
    for (const char* prefix : { "noise", "noise2", "noise3" })
    {
        auto* type = processor.parameters.getParameter (juce::String (prefix) + "-type");
        auto* oneShot = processor.parameters.getParameter (juce::String (prefix) + "-oneshot");
        if (type == nullptr || oneShot == nullptr)
            continue;
        // The flag is shared so that the lambda, whose copied captures are const, can remember it
        // between calls. It starts from the current type, so a source already on a percussive type
        // does not count as newly switched.
        auto wasInGroup = std::make_shared<bool> (inOneShotGroup (type->getValue()));
        noiseTypeFollowers.push_back (std::make_unique<ParameterFollower> (
            *type,
            [type, oneShot, wasInGroup] (float)
            {
                // Leaving the group clears the flag, so coming back counts as a fresh choice.
                if (! inOneShotGroup (type->getValue()))
                {
                    *wasInGroup = false;
                    return;
                }
                // A move within the group, such as from position 30 to 31, ends here, so a
                // one-shot the player has switched off again stays off.
                if (*wasInGroup)
                    return;
                if (oneShot->getValue() < 0.5f)
                    oneShot->setValueNotifyingHost (1.0f);
                *wasInGroup = true;
            }));
    }

    // The patch state gives the starting value, or true when it has none; in the standalone
    // program an entry in the settings file overrides it.
    bool keyboardOn = (bool) processor.parameters.state.getProperty ("uiComputerKeyboardEnabled", true);
    if (settingsfile::isStandalone())
        if (auto* file = settingsfile::standaloneFile(); file != nullptr && file->containsKey ("computerKeyboardEnabled"))
            keyboardOn = file->getBoolValue ("computerKeyboardEnabled", keyboardOn);
    // Set directly instead of through setComputerKeyboardEnabled, which would write the value back
    // to the state and the file.
    computerKeyboardOn = keyboardOn;
    settingsDialog->setComputerKeyboard (keyboardOn);
    keysButton.setToggleState (keyboardOn, juce::dontSendNotification);

    // addChildComponent leaves the dialog hidden until it is asked for.
    content.addChildComponent (*settingsDialog);

    menuButton.onClick = [this] { showOverflowMenu(); };
    content.addAndMakeVisible (menuButton);
}

//==============================================================================
void BrevalonEditor::mouseDown (const juce::MouseEvent& e)
{
    // The event arrives in the coordinates of the component that was pressed; the header and
    // browser bounds below are in those of content.
    const auto p = e.getEventRelativeTo (&content).position;
    const auto* clicked = e.originalComponent;
    if (patchBrowser == nullptr || ! patchBrowser->isVisible() || patchBrowser->isPinned())
        return;

    // Both tests are needed: the header buttons are children of content and not of headerCard, so
    // only the position finds them.
    if (headerCard.getBounds().toFloat().contains (p) || isInside (clicked, headerCard))
    {
        // The chip opens and closes the browser itself; closing it here on the press could make
        // the click that follows open it again. Rating a sound leaves the browser open.
        if (isInside (clicked, presetChip) || isInside (clicked, ratingStars))
            return;
        patchBrowser->dismiss();
        return;
    }
    // Below the header, only a press under the browser's lower edge closes it.
    if (p.y >= (float) patchBrowser->getBottom())
        patchBrowser->dismiss();
}

//==============================================================================
juce::String BrevalonEditor::storedThemeName() const
{
    // The interface setting comes first when a settings file is open; an empty entry falls through
    // to the patch state, and then to "dark".
    if (brevalon::settingsfile::current() != nullptr)
    {
        const auto stored = brevalon::interfacesettings::readText ("uiTheme");
        if (stored.isNotEmpty())
            return stored;
    }
    return processor.parameters.state.getProperty (themeKey, "dark").toString();
}

void BrevalonEditor::applyTheme (const juce::String& name)
{
    // The switch has to come first: refreshFontStyle and the repaints read the palette it changes.
    brevalon::theme::switchTo (name);
    refreshFontStyle();
    if (settingsDialog != nullptr)
        settingsDialog->setLook (brevalon::theme::currentName());
    brevalon::repaintWhole (content);
    repaint();
    processor.parameters.state.setProperty (themeKey, name, nullptr);
    brevalon::interfacesettings::write ("uiTheme", name);
}

void BrevalonEditor::refreshFontStyle()
{
    const auto& p = brevalon::palette::get();
    // Only the kerning offset varies here, so an offset of 0.01 gives "0.000|0.0100|0.0250|1", and
    // two themes with equal kerning skip the restyling.
    const auto signature = juce::String (0.0, 3) + "|" + juce::String (p.kerningOffset, 4) + "|" + juce::String (0.025, 4)
                           + "|" + juce::String (1);
    if (signature == fontSignature)
        return;
    // On the first call there is no earlier signature, so it is recorded without restyling.
    const bool restyle = fontSignature.isNotEmpty();
    fontSignature = signature;
    if (restyle)
        brevalon::restyleFonts (content);
}

//==============================================================================
void BrevalonEditor::loadInitPatch()
{
    // Without an init patch the sound stays as it is, and so does what the
    // header and the browser say about it.
    if (processor.initPatch.isEmpty())
    {
        brevalon::DiagnosticsLog::writeLine ("loadInitPatch: there is no init patch to go back to");
        return;
    }
    // The curves are reloaded after the patch is applied, so that the envelope panel reads the new
    // ones.
    processor.applyPatchXml (processor.initPatch);
    reloadEnvelopeCurves();

    presetChip.setOrigin ({}, {});
    presetChip.setPresetName ("Init Patch");
    presetChip.repaint();
    // The identity is read, changed and set again, so its other fields keep their values.
    auto identity = processor.getPatchIdentity();
    identity.have = false;
    identity.name.clear();
    identity.bank.clear();
    identity.folder.clear();
    processor.setPatchIdentity (identity);
    // Comes before the two refreshes, which ask the browser for the rating and the edited state.
    if (patchBrowser != nullptr)
        patchBrowser->clearLoadedSoundAsEdited();
    refreshRatingStars();
    refreshSaveButtons();
    brevalon::repaintWhole (content);
}

void BrevalonEditor::reloadEnvelopeCurves()
{
    if (envelopePanel != nullptr)
        envelopePanel->reloadCurves();
}

void BrevalonEditor::refreshRatingStars()
{
    // Without a browser the rating is -1, the lowest value passed on; a rating above 5 is cut to
    // 5.
    const int shown = patchBrowser != nullptr ? juce::jlimit (-1, 5, patchBrowser->loadedSoundRating()) : -1;
    if (shown != ratingStars.getRating())
        ratingStars.setRating (shown);
}

void BrevalonEditor::refreshSaveButtons()
{
    if (patchBrowser == nullptr)
        return;
    // Save needs an edited user sound to write to; save-as is open for whatever is loaded.
    saveButton.setEnabled (patchBrowser->isEditedUserSound());
    saveAsButton.setEnabled (true);
}

void BrevalonEditor::stepPreset (int delta)
{
    if (patchBrowser != nullptr)
        patchBrowser->stepSound (delta);
}

void BrevalonEditor::rateLoadedSound (int stars)
{
    if (patchBrowser != nullptr)
        patchBrowser->rateLoadedSound (stars);
}
