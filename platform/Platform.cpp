/*
 * Finds folders, environment variables and the module's own file, asking the test overrides first
 * where they exist. The overrides share one static object, and its mutex is taken by the readers
 * and the testing setters alike. programFolder follows the application-data override because it is
 * built on that folder; moduleFile has no override.
 */
#include "platform/Platform.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace brevalon::platform
{
namespace
{
    struct Overrides
    {
        std::mutex mutex;
        testing::EnvironmentLookup environment;
        juce::File documents;
        juce::File applicationData;
    };

    Overrides& overrides()
    {
        static Overrides instance;
        return instance;
    }

    // Does nothing when called; its address lies inside this module, which is what dladdr needs to
    // name the module's file.
    void moduleAnchor() {}
} // namespace

juce::File documentsFolder()
{
    {
        auto& o = overrides();
        const std::lock_guard guard (o.mutex);
        // An empty File means no override is set.
        if (o.documents != juce::File())
            return o.documents;
    }
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File applicationDataFolder()
{
    {
        auto& o = overrides();
        const std::lock_guard guard (o.mutex);
        if (o.applicationData != juce::File())
            return o.applicationData;
    }
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File programFolder()
{
    return applicationDataFolder().getChildFile ("Brevalon");
}

std::optional<juce::String> environmentVariable (const juce::String& name)
{
    {
        auto& o = overrides();
        const std::lock_guard guard (o.mutex);
        // The lookup runs with the mutex held, so it must not call back into the functions here
        // that lock it. Its answer is final: nullopt does not fall through to the real
        // environment.
        if (o.environment)
            return o.environment (name);
    }
    // A variable that is set but empty gives an empty string, not nullopt.
    if (const char* value = std::getenv (name.toRawUTF8()))
        return juce::String::fromUTF8 (value);
    return std::nullopt;
}

juce::File moduleFile()
{
    Dl_info info {};
    if (dladdr (reinterpret_cast<const void*> (&moduleAnchor), &info) != 0 && info.dli_fname != nullptr)
    {
        const auto path = juce::String::fromUTF8 (info.dli_fname);
        // For the main program the loader may report the path as it was typed, possibly relative,
        // so only an absolute one is used.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

namespace testing
{
    void setEnvironmentLookup (EnvironmentLookup lookup)
    {
        auto& o = overrides();
        const std::lock_guard guard (o.mutex);
        o.environment = std::move (lookup);
    }

    void setDocumentsFolder (const juce::File& folder)
    {
        auto& o = overrides();
        const std::lock_guard guard (o.mutex);
        o.documents = folder;
    }

    void setApplicationDataFolder (const juce::File& folder)
    {
        auto& o = overrides();
        const std::lock_guard guard (o.mutex);
        o.applicationData = folder;
    }

    void reset()
    {
        auto& o = overrides();
        const std::lock_guard guard (o.mutex);
        o.environment = {};
        o.documents = juce::File();
        o.applicationData = juce::File();
    }
} // namespace testing
} // namespace brevalon::platform
