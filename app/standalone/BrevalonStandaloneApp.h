#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
class StandaloneFilterWindow;
}

// The standalone program: opens the settings file, reads the command line, runs
// the processor on the computer's audio and MIDI devices through JUCE's holder
// and shows the editor in the main window; at the end it tears all of that down
// in order, keeping the device set-up and the window position but never the
// processor's state.
class BrevalonStandaloneApp : public juce::JUCEApplication
{
public:
    BrevalonStandaloneApp();
    ~BrevalonStandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevalonStandaloneApp)
};
