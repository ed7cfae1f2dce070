#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the editor asks the operating system about the computer keyboard and
// the window in front, and the timer resolution it requests while it lives.
// Message thread only.
namespace brevalon::platform
{
// The key code under which a character's key is polled: the code the current
// keyboard layout gives the character, or the character itself when the layout
// has no key for it. Here key codes are X key symbols, which are the character
// codes for the printable Latin-1 characters the computer keyboard uses.
int keyCodeForCharacter (juce::juce_wchar character);

// Whether the key is held down now, whatever component has the focus.
bool isKeyDown (int keyCode);

// Whether a Ctrl key is held down now.
bool isCtrlDown();

// Whether keys typed now reach this window: this process is in front (or no
// window is) and the window has the keyboard focus.
bool receivesKeyboard (const juce::Component& window);

// A 1 ms timer resolution requested for the life of an editor and released
// again. The system timers here need no request; requests are only counted.
void beginTimerResolution();
void endTimerResolution();
// Requests not yet released.
int timerResolutionRequests();

namespace testing
{
    // Replaces the key and focus queries until cleared with an empty function.
    void setKeyDownLookup (std::function<bool (int keyCode)> lookup);
    void setCtrlDownLookup (std::function<bool()> lookup);
    void setKeyboardLookup (std::function<bool (const juce::Component& window)> lookup);
} // namespace testing
} // namespace brevalon::platform
