#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace brevalon::standalone
{
// What the application asks of JUCE's standalone holder. JUCE's window builds its
// holder itself from these (it takes no ready-made one), after the window's own
// frame and before the editor, so the holder still comes into being first: it
// creates the processor, opens the devices and starts playing, and only then does
// the window ask the processor for its editor and place itself.
struct PluginHolderRequest
{
    juce::PropertySet* settings = nullptr; // the application keeps it; the holder only uses it
    juce::String preferredDefaultDeviceName;
    const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup = nullptr;
    juce::Array<juce::StandalonePluginHolder::PluginInOuts> channels;
    bool autoOpenMidiDevices = false;
};
} // namespace brevalon::standalone

// The standalone program's main window: JUCE's standalone window (its "Options"
// menu, device set-up and input-mute notice) around the editor. It only changes
// how the title bar and the border behave: the border never takes the mouse, and
// the window's size always follows the editor's, never the other way round.
class BrevalonStandaloneWindow : public juce::StandaloneFilterWindow,
                                 private juce::Timer
{
public:
    BrevalonStandaloneWindow (const juce::String& title,
                              juce::Colour backgroundColour,
                              const brevalon::standalone::PluginHolderRequest& holder);

    void resized() override;

    // How long a frame that does not fit the editor may stand before the window
    // asks for its own size again, unless the window manager's next answer fits.
    static constexpr int frameSettleMs = 300;
    // How long the window's own size must stand after a request before the
    // manager is taken to have agreed to it.
    static constexpr int answerWaitMs = 2000;

private:
    // The window's size around the content (the editor, and the input-mute notice
    // when it shows) with the border and title bar it has now.
    juce::Rectangle<int> sizeAroundContent();
    void timerCallback() override;
    void childBoundsChanged (juce::Component* child) override;
    // Lays the content out in a frame the window manager insists on.
    void layOutInFrame();

    int timesAskedForOwnSize = 0;
    bool waitingForAnswer = false;
    // The frame the manager kept when the window last asked for its own size.
    juce::Rectangle<int> refusedFrame;
    bool acceptingFrame = false;
    // The frame the window gave in to, until the editor changes its size itself.
    juce::Rectangle<int> frameGivenIn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevalonStandaloneWindow)
};
