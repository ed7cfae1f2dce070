#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The host's side of the desktop: its message loop and the window it shows a
// plug-in's editor in.
namespace brevalon::host
{
// Runs the message loop for the given time.
void pump (int milliseconds);

// Runs every call posted so far. JUCE's embedding component posts calls that
// reach back into itself when X reports a change of the embedded window, and
// does not cancel them when it goes, so a host lets them run first.
void runPostedCalls();

// True when there is a display to open windows on. Like every host on this
// platform, the test then lets X report a request on a window that has just
// gone without ending the process (the embedded view and its host window are
// torn down by two toolkits, in either order). JUCE does the same in its own
// applications; a console program has to ask for it.
bool haveDesktop();

// An editor window of the host's: the plug-in's view embedded in a desktop
// component, gone when the object goes.
struct EditorWindow
{
    explicit EditorWindow (juce::AudioPluginInstance& plugin);
    ~EditorWindow();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace brevalon::host
