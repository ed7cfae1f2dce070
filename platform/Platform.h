#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// The operating-system services the program uses, behind one small layer so that
// the rest of the code never calls the platform directly and tests can replace the
// parts that would otherwise reach the user's real folders or environment.
namespace brevalon::platform
{
// The user's Documents folder (patch and pattern libraries live beneath it).
juce::File documentsFolder();

// The per-user application-data folder (settings, logs). On Linux this is the XDG
// configuration folder.
juce::File applicationDataFolder();

// The program's own folder inside it ("Brevalon"); not created here.
juce::File programFolder();

// The value of an environment variable, or nothing when it is not set.
std::optional<juce::String> environmentVariable (const juce::String& name);

// The file of the module this code was loaded from: the plug-in's shared library
// inside the VST3 bundle, or the standalone executable.
juce::File moduleFile();

// Test doubles. A lookup installed here answers every environment query until it
// is cleared with an empty function; folders set here replace the real ones.
namespace testing
{
    using EnvironmentLookup = std::function<std::optional<juce::String> (const juce::String&)>;
    void setEnvironmentLookup (EnvironmentLookup lookup);
    void setDocumentsFolder (const juce::File& folder);
    void setApplicationDataFolder (const juce::File& folder);
    void reset();
} // namespace testing
} // namespace brevalon::platform
