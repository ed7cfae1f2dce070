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
struct WindowBounds
{
    int x = 0, y = 0, width = 0, height = 0;
};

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

    // The mapped top-level window of that process with that title, waiting for it
    // to appear; 0 when it does not within the time.
    unsigned long waitForWindow (pid_t process, const std::string& title, int timeoutMs);

    // The window's position on the screen and its size; nothing once it is gone.
    std::optional<WindowBounds> boundsOf (unsigned long window);

    // What a user does through the window manager: the title bar's close button
    // (the manager asks the program to close the window) and dragging the window.
    void closeThroughWindowManager (unsigned long window);
    void moveThroughWindowManager (unsigned long window, int x, int y);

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
