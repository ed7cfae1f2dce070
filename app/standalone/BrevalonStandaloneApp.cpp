#include "app/standalone/BrevalonStandaloneApp.h"

#include "app/standalone/BrevalonStandaloneWindow.h"
#include "app/standalone/CommandLine.h"
#include "app/standalone/WindowPlacement.h"
#include "engine/processor/SettingsFile.h"

#include <iostream>

using namespace brevalon;

BrevalonStandaloneApp::BrevalonStandaloneApp()
{
    appProperties.setStorageParameters (settingsfile::options());
}

BrevalonStandaloneApp::~BrevalonStandaloneApp()
{
    mainWindow = nullptr;
}

const juce::String BrevalonStandaloneApp::getApplicationName() { return "Brevalon"; }
const juce::String BrevalonStandaloneApp::getApplicationVersion() { return "1.1.19"; }

// Every start is its own process with its own window and devices; they share the
// settings file through its inter-process lock.
bool BrevalonStandaloneApp::moreThanOneInstanceAllowed() { return true; }

void BrevalonStandaloneApp::initialise (const juce::String& commandLine)
{
    settingsfile::setStandalone (true);

    if (const auto scale = standalone::scaleFromCommandLine (commandLine))
        juce::Desktop::getInstance().setGlobalScaleFactor (*scale);

    // JUCE's window places itself on a display and cannot do without one.
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    if (displays.isEmpty())
    {
        std::cerr << "Brevalon: there is no display to show the window on; "
                     "start it from a desktop session or set DISPLAY to an X server."
                  << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // The program always starts with the state the processor is built with: no
    // stored processor state survives to be restored by JUCE's holder.
    auto* settings = appProperties.getUserSettings();
    settings->removeValue ("filterState");
    standalone::keepStoredWindowOnScreen (*settings, displays);
    settingsfile::publishStandaloneFile (settings);

    // The holder uses the published settings without owning them, picks no
    // device of its own accord, has no channel configuration and leaves new MIDI
    // inputs closed.
    standalone::PluginHolderRequest holder;
    holder.settings = settings;

    const auto background = juce::LookAndFeel::getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId);
    mainWindow = std::make_unique<BrevalonStandaloneWindow> (getApplicationName(), background, holder);
    mainWindow->setVisible (true);
}

void BrevalonStandaloneApp::shutdown()
{
    // The window goes first, with the editor; JUCE's holder then deletes the
    // processor, stores the device set-up and closes the device.
    mainWindow = nullptr;

    // Closing the window stored the processor's state; it is not kept.
    if (auto* settings = appProperties.getUserSettings())
        settings->removeValue ("filterState");
    appProperties.saveIfNeeded();

    settingsfile::publishStandaloneFile (nullptr);
    settingsfile::setStandalone (false);
}

void BrevalonStandaloneApp::anotherInstanceStarted (const juce::String&) {}

//==============================================================================
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new BrevalonStandaloneApp();
}
