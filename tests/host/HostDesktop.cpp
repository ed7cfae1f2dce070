/*
 * Drives JUCE's message loop in short slices and ties a plug-in editor's desktop window to the
 * lifetime of an object. Closing relies on that loop: posted calls are run before and after the
 * window goes, while the editor still exists.
 */
#include "tests/host/HostDesktop.h"

#include <cstdlib>
#include <dlfcn.h>

namespace brevalon::host
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void runPostedCalls()
{
    // A call may post further calls, which land behind the current marker; the later rounds reach
    // up to two such generations.
    for (int round = 0; round < 3; ++round)
    {
        // Shared with the posted call, so a marker that runs after its round has timed out still
        // writes to a live flag.
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        for (int waited = 0; ! *done && waited < 2000; waited += 5)
            pump (5);
    }
}

namespace
{
    int ignoreXError (void*, void*)
    {
        return 0;
    }
} // namespace

bool haveDesktop()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;
    static const bool handlerSet = []
    {
        using Handler = int (*) (void*, void*);
        if (void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE))
            if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
                setHandler (&ignoreXError);
        return true;
    }();
    return handlerSet;
}

EditorWindow::EditorWindow (juce::AudioPluginInstance& plugin)
    : editor (plugin.createEditorIfNeeded())
{
    if (editor == nullptr)
        return;
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
    editor->setTopLeftPosition (20, 20);
    editor->setVisible (true);
}

EditorWindow::~EditorWindow()
{
    if (editor != nullptr)
    {
        runPostedCalls();
        editor->removeFromDesktop();
        runPostedCalls();
    }
    editor.reset();
}
} // namespace brevalon::host
