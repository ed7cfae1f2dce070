#pragma once

// A private X server with a window manager for the tests that start the program:
// Xvfb on a display number of its own and openbox on it, so that windows are
// placed, moved and closed the way a desktop does it, whatever else runs at the
// same time. Windows are found by the process that made them and their title.

#include "ChildProgram.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

namespace brevalon::test
{
// Makes X errors in this process harmless, as JUCE does for its applications
// (a test program is not one, so JUCE leaves Xlib's handler, which ends the
// process, in place). Windows the tests look at or that JUCE adjusts may be gone
// or lack a property by the time a request arrives.
void ignoreXErrors();

struct WindowBounds
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Gives a window of this process's display (DISPLAY) that frame, from a client of
// its own, as a window manager applying an older request does; false without a
// display.
bool applyFrameFromOutside (unsigned long window, const WindowBounds& frame);

class VirtualDesktop
{
public:
    // Starts the server with one screen of the given size and the window manager;
    // ready() tells whether both came up. Their output goes into logFolder.
    VirtualDesktop (int screenWidth, int screenHeight, const std::string& logFolder);
    ~VirtualDesktop();

    VirtualDesktop (const VirtualDesktop&) = delete;
    VirtualDesktop& operator= (const VirtualDesktop&) = delete;

    bool ready() const { return display != nullptr && windowManagerRunning; }
    const std::string& displayName() const { return name; }
    std::string problem() const { return whatFailed; }

    // The top-level window of that process with that title, waiting until the
    // window manager has it and it has kept its place for half a second; 0 when
    // that does not happen within the time or once giveUp says so.
    unsigned long waitForWindow (pid_t process, const std::string& title, int timeoutMs,
                                 const std::function<bool()>& giveUp = {});

    // The window's position on the screen and its size; nothing once it is gone.
    std::optional<WindowBounds> boundsOf (unsigned long window);

    // What a user does through the window manager: the title bar's close button
    // (the manager asks the program to close the window) and dragging the window
    // (true once the window stays at the place within the time).
    void closeThroughWindowManager (unsigned long window);
    bool moveThroughWindowManager (unsigned long window, int x, int y, int timeoutMs = 10000);

    // The file of the X client library this process uses.
    static std::string xLibraryFile();

    // Polls the condition every 20 ms until it holds or the time is up.
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs);

private:
    std::string name;
    std::unique_ptr<ChildProgram> server, windowManager;
    void* display = nullptr;
    bool windowManagerRunning = false;
    std::string whatFailed;
};
} // namespace brevalon::test
