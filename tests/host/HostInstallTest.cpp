// The install rule puts the deliverables where Linux hosts look: cmake
// --install into a temporary prefix, then a host loads the installed bundle and
// plays it; a prefix inside the home folder puts the bundle into ~/.vst3.
#include "support/TestEnvironment.h"
#include "tests/host/HostHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
using brevalon::host::LoadedPlugin;

juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

// Runs cmake --install of this build into the prefix; the output on failure.
juce::String installInto (const juce::File& prefix)
{
    juce::ChildProcess install;
    const juce::StringArray command { BREVALON_CMAKE_COMMAND, "--install", BREVALON_BUILD_DIR, "--prefix",
                                      prefix.getFullPathName() };
    if (! install.start (command))
        return "could not start " + command.joinIntoString (" ");
    const auto output = install.readAllProcessOutput();
    if (! install.waitForProcessToFinish (120000))
        return "the install did not finish";
    return install.getExitCode() == 0 ? juce::String() : output;
}

bool isExecutable (const juce::File& file)
{
    return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
}

// One test installs both ways in turn: installs write their manifest into the
// build folder, so two at once would race.
TEST (HostInstall, TheProgramGoesToBinAndTheBundleWhereHostsLook)
{
    {
        SCOPED_TRACE ("a system prefix");
        const brevalon::test::ScopedTempFolder prefix; // outside the home folder
        const auto failure = installInto (prefix.folder());
        ASSERT_TRUE (failure.isEmpty()) << failure;

        EXPECT_TRUE (isExecutable (prefix.folder().getChildFile ("bin/Brevalon")));
        const auto bundle = prefix.folder().getChildFile ("lib/vst3/Brevalon.vst3");
        ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Brevalon.so").existsAsFile());

        LoadedPlugin installed (bundle.getFullPathName());
        ASSERT_TRUE (installed.ok()) << installed.error().toStdString();
        EXPECT_EQ (installed.description().name, "Brevalon");
        EXPECT_EQ (installed.description().fileOrIdentifier, bundle.getFullPathName());
        const auto out = brevalon::host::renderChordOffline (installed.plugin(), 48000.0, 512, 9600, { 60 }, 4800);
        EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.01f);
    }
    {
        SCOPED_TRACE ("a prefix in the home folder");
        // The test program's home is a temporary folder.
        const auto home = juce::File (environment ("HOME"));
        ASSERT_TRUE (home.isAChildOf (brevalon::test::testRoot()));
        const auto prefix = home.getChildFile (".local");
        const auto failure = installInto (prefix);
        ASSERT_TRUE (failure.isEmpty()) << failure;

        EXPECT_TRUE (isExecutable (prefix.getChildFile ("bin/Brevalon")));
        EXPECT_FALSE (prefix.getChildFile ("lib/vst3").exists());
        const auto bundle = home.getChildFile (".vst3/Brevalon.vst3");
        LoadedPlugin installed (bundle.getFullPathName());
        ASSERT_TRUE (installed.ok()) << installed.error().toStdString();
        EXPECT_EQ (installed.description().name, "Brevalon");
    }
}
} // namespace
