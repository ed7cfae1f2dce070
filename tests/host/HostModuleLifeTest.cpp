// The module's life as a host drives it without JUCE's hosting: open the
// library, ModuleEntry, factory, instances, ModuleExit, close. The plug-in's
// message thread starts with the first instance, outlives each instance (a
// host's scan instance dropped before the real one must not shut JUCE down and
// start it again), and ends with ModuleExit, before the library is closed.
#include "tests/host/HostHarness.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <cstring>
#include <set>

namespace
{
// The process's threads by their kernel ids. (JUCE's plug-in message thread
// cannot be found by name: its name is longer than the kernel keeps.)
std::set<int> threadIds()
{
    std::set<int> ids;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        ids.insert (task.getFileName().getIntValue());
    return ids;
}

std::set<int> startedSince (const std::set<int>& before)
{
    std::set<int> started;
    for (int id : threadIds())
        if (before.count (id) == 0)
            started.insert (id);
    return started;
}

// A thread that ends is gone from the list a moment after it has been joined.
bool allEndWithin (const std::set<int>& before, int milliseconds)
{
    for (int waited = 0; ! startedSince (before).empty(); waited += 5)
    {
        if (waited >= milliseconds)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

juce::String moduleLibraryPath (const juce::String& bundle)
{
    struct utsname machine {};
    uname (&machine);
    return juce::File (bundle).getChildFile ("Contents").getChildFile (juce::String (machine.machine) + "-linux")
        .getChildFile ("Brevalon.so").getFullPathName();
}

TEST (HostModuleLife, TheMessageThreadOutlivesEachInstanceAndEndsWithModuleExit)
{
    const auto library = moduleLibraryPath (brevalon::host::pluginPath());
    ASSERT_TRUE (juce::File (library).existsAsFile()) << library;
    if (void* already = dlopen (library.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD))
    {
        dlclose (already);
        GTEST_SKIP() << "the module is already open in this process: its ModuleExit is not this test's";
    }

    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = Steinberg::IPluginFactory* (*) ();

    // Opened and closed again: each cycle starts from a module that has exited.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        void* handle = dlopen (library.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
        auto moduleExit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));
        ASSERT_TRUE (entry != nullptr && moduleExit != nullptr && getFactory != nullptr);
        ASSERT_TRUE (entry (handle));

        Steinberg::IPluginFactory* factory = getFactory();
        ASSERT_NE (factory, nullptr);
        Steinberg::PClassInfo component {};
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
            if (factory->getClassInfo (i, &component) == Steinberg::kResultOk
                && std::strcmp (component.category, kVstAudioEffectClass) == 0)
                break;
        ASSERT_STREQ (component.category, kVstAudioEffectClass);

        // A scan's instance, then the real one, then another. The first thread the
        // factory's first instance starts is the message thread: it stays.
        const auto beforeInstances = threadIds();
        int messageThread = 0;
        for (int instance = 0; instance < 3; ++instance)
        {
            void* made = nullptr;
            ASSERT_EQ (factory->createInstance (component.cid, Steinberg::Vst::IComponent::iid, &made),
                       Steinberg::kResultOk);
            ASSERT_NE (made, nullptr);
            if (instance == 0)
            {
                const auto started = startedSince (beforeInstances);
                ASSERT_FALSE (started.empty());
                messageThread = *started.begin();
            }
            static_cast<Steinberg::Vst::IComponent*> (made)->release();
            EXPECT_EQ (threadIds().count (messageThread), 1u)
                << "the message thread ended with instance " << instance << " and starts again with the next";
        }

        factory->release();
        EXPECT_EQ (threadIds().count (messageThread), 1u) << "the factory's release is not the module's end";
        ASSERT_TRUE (moduleExit());
        EXPECT_TRUE (allEndWithin (beforeInstances, 2000)) << "a thread of the module outlived ModuleExit";
        dlclose (handle);
    }
}
} // namespace
