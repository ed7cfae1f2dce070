#include "VirtualDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brevalon::test
{
namespace
{
    Display* xDisplay (void* d) { return static_cast<Display*> (d); }

    // Windows come and go while the tests look at them: a request about a window
    // that has just gone is not an error here.
    int ignoreErrors (Display*, XErrorEvent*) { return 0; }

    // A property of a window: its 32-bit items, or its text when it holds 8-bit
    // data; both empty when the window has no such property.
    struct Property
    {
        std::vector<unsigned long> items;
        std::string text;
    };

    Property propertyOf (Display* d, Window w, Atom atom, long maxLength = 4096)
    {
        Property property;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (d, w, atom, 0, maxLength, False, AnyPropertyType, &type, &format, &count, &remaining, &data) == Success
            && data != nullptr)
        {
            if (format == 32)
            {
                const auto* items = reinterpret_cast<const unsigned long*> (data);
                property.items.assign (items, items + count);
            }
            else if (format == 8)
            {
                property.text.assign (reinterpret_cast<const char*> (data), count);
            }
        }
        if (data != nullptr)
            XFree (data);
        return property;
    }

    Property rootProperty (Display* d, const char* name)
    {
        return propertyOf (d, DefaultRootWindow (d), XInternAtom (d, name, False));
    }

    std::optional<unsigned long> cardinalProperty (Display* d, Window w, const char* name)
    {
        const auto items = propertyOf (d, w, XInternAtom (d, name, False), 1).items;
        return items.size() == 1 ? std::optional<unsigned long> (items.front()) : std::nullopt;
    }

    // The window's name as the program set it (JUCE stores it as UTF-8 text,
    // which XFetchName does not return).
    std::string titleOf (Display* d, Window w)
    {
        return propertyOf (d, w, XA_WM_NAME, 256).text;
    }

    bool isViewable (Display* d, Window w)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (d, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    void collectWindows (Display* d, Window parent, std::vector<Window>& found)
    {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, parent, &root, &parentOfParent, &children, &count) == 0)
            return;
        for (unsigned int i = 0; i < count; ++i)
        {
            found.push_back (children[i]);
            collectWindows (d, children[i], found);
        }
        if (children != nullptr)
            XFree (children);
    }

    // Whether the window manager has taken the window on as one of its clients.
    bool isManaged (Display* d, Window w)
    {
        const auto clients = rootProperty (d, "_NET_CLIENT_LIST").items;
        return std::find (clients.begin(), clients.end(), (unsigned long) w) != clients.end();
    }

    void sendToRoot (Display* d, Window w, const char* message, long a, long b, long c, long e)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom (d, message, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = a;
        event.xclient.data.l[1] = b;
        event.xclient.data.l[2] = c;
        event.xclient.data.l[3] = e;
        XSendEvent (d, DefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush (d);
    }
} // namespace

void ignoreXErrors()
{
    XSetErrorHandler (ignoreErrors);
}

bool applyFrameFromOutside (unsigned long window, const WindowBounds& frame)
{
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return false;
    XMoveResizeWindow (d, window, frame.x, frame.y, (unsigned int) frame.width, (unsigned int) frame.height);
    XSync (d, False);
    XCloseDisplay (d);
    return true;
}

VirtualDesktop::VirtualDesktop (int screenWidth, int screenHeight, const std::string& logFolder)
{
    ignoreXErrors();

    // The server writes its display number into the pipe once it accepts clients.
    int fds[2] = { -1, -1 };
    if (pipe2 (fds, O_CLOEXEC) != 0)
    {
        whatFailed = "no pipe for the display number";
        return;
    }
    // Out of the way of the descriptor number the server is given.
    const int writeEnd = fcntl (fds[1], F_DUPFD_CLOEXEC, 10);
    close (fds[1]);
    fds[1] = writeEnd;
    ChildProgram::Options serverOptions;
    serverOptions.arguments = { "/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0",
                                std::to_string (screenWidth) + "x" + std::to_string (screenHeight) + "x24",
                                "-nolisten", "tcp", "-noreset" };
    serverOptions.outputFile = logFolder + "/xvfb.log";
    serverOptions.passFds = { { fds[1], 3 } };
    server = std::make_unique<ChildProgram> (serverOptions);
    close (fds[1]);

    std::string number;
    char c = 0;
    while (read (fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close (fds[0]);
    if (! server->started() || number.empty())
    {
        whatFailed = "Xvfb did not start (see " + serverOptions.outputFile + ")";
        return;
    }
    name = ":" + number;

    display = XOpenDisplay (name.c_str());
    if (display == nullptr)
    {
        whatFailed = "cannot connect to Xvfb on " + name;
        return;
    }

    ChildProgram::Options managerOptions;
    managerOptions.arguments = { "/usr/bin/openbox", "--sm-disable" };
    managerOptions.environment["DISPLAY"] = name;
    managerOptions.outputFile = logFolder + "/openbox.log";
    windowManager = std::make_unique<ChildProgram> (managerOptions);

    // A window manager that has taken over announces itself on the root window.
    auto* d = xDisplay (display);
    windowManagerRunning = windowManager->started() && waitUntil ([d]
    {
        return cardinalProperty (d, DefaultRootWindow (d), "_NET_SUPPORTING_WM_CHECK").has_value();
    }, 30000);
    // Announced is not yet settled: openbox reads its configuration and theme
    // after that, and places windows mapped in the meantime by its built-in
    // rules (at the top left) rather than where they ask to be. It names its
    // theme once that is done; then its work area covers the screen.
    windowManagerRunning = windowManagerRunning && waitUntil ([d, screenWidth, screenHeight]
    {
        const auto area = rootProperty (d, "_NET_WORKAREA").items;
        return ! rootProperty (d, "_OB_THEME").text.empty() && area.size() >= 4 && area[0] == 0 && area[1] == 0
               && area[2] == (unsigned long) screenWidth && area[3] == (unsigned long) screenHeight;
    }, 30000);
    if (! windowManagerRunning)
        whatFailed = "openbox did not start (see " + managerOptions.outputFile + ")";
}

VirtualDesktop::~VirtualDesktop()
{
    if (windowManager != nullptr)
        windowManager->stop();
    if (display != nullptr)
        XCloseDisplay (xDisplay (display));
    if (server != nullptr)
        server->stop();
}

unsigned long VirtualDesktop::waitForWindow (pid_t process, const std::string& title, int timeoutMs,
                                             const std::function<bool()>& giveUp)
{
    if (display == nullptr)
        return 0;
    auto* d = xDisplay (display);

    // The window counts once the manager has it and it has kept its place for a
    // second: JUCE still places and sizes its window again while it settles (later
    // on a busy machine), and would undo a move made before that.
    unsigned long window = 0;
    std::optional<WindowBounds> last;
    auto since = std::chrono::steady_clock::now();
    bool gaveUp = false;
    const bool found = waitUntil ([&]
    {
        if (giveUp && giveUp())
            return gaveUp = true;
        std::vector<Window> windows;
        collectWindows (d, DefaultRootWindow (d), windows);
        window = 0;
        for (const auto w : windows)
            if (cardinalProperty (d, w, "_NET_WM_PID") == (unsigned long) process && titleOf (d, w) == title && isViewable (d, w))
                window = w;
        const auto bounds = window != 0 && isManaged (d, window) ? boundsOf (window) : std::nullopt;
        const auto now = std::chrono::steady_clock::now();
        const bool same = bounds && last && bounds->x == last->x && bounds->y == last->y
                          && bounds->width == last->width && bounds->height == last->height;
        if (! same)
        {
            last = bounds;
            since = now;
            return false;
        }
        return now - since >= std::chrono::milliseconds (1000);
    }, timeoutMs);
    return found && ! gaveUp ? window : 0;
}

std::optional<WindowBounds> VirtualDesktop::boundsOf (unsigned long window)
{
    auto* d = xDisplay (display);
    XWindowAttributes attributes {};
    if (d == nullptr || XGetWindowAttributes (d, window, &attributes) == 0)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (! XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child))
        return std::nullopt;
    return WindowBounds { x, y, attributes.width, attributes.height };
}

void VirtualDesktop::closeThroughWindowManager (unsigned long window)
{
    // As a pager or task bar asks: the manager then sends the program its
    // WM_DELETE_WINDOW message, just as for the title bar's close button.
    if (display != nullptr)
        sendToRoot (xDisplay (display), window, "_NET_CLOSE_WINDOW", CurrentTime, 2, 0, 0);
}

bool VirtualDesktop::moveThroughWindowManager (unsigned long window, int x, int y, int timeoutMs)
{
    if (display == nullptr)
        return false;

    // Static gravity: the position is that of the window itself, not of a frame.
    // The request is repeated until the window stays there.
    constexpr long staticGravity = 10, setX = 1 << 8, setY = 1 << 9, fromPager = 2 << 12;
    const auto there = [&]
    {
        const auto b = boundsOf (window);
        return b && b->x == x && b->y == y;
    };
    return waitUntil ([&]
    {
        if (! there())
        {
            sendToRoot (xDisplay (display), window, "_NET_MOVERESIZE_WINDOW", staticGravity | setX | setY | fromPager, x, y, 0);
            waitUntil (there, 1000);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        return there();
    }, timeoutMs);
}

std::string VirtualDesktop::xLibraryFile()
{
    Dl_info info {};
    if (dladdr (reinterpret_cast<void*> (&XOpenDisplay), &info) != 0 && info.dli_fname != nullptr)
        return info.dli_fname;
    return {};
}

bool VirtualDesktop::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}
} // namespace brevalon::test
