/*
 * Checks the platform layer's folders, environment lookup and module path, first against the real
 * process state and then with test doubles in place. The doubles are process-wide, so the fixture
 * resets them after each test to keep one test's replacements out of the next. The folder checks
 * also rely on the home folder having been redirected below the test root before the tests run.
 */
#include "platform/Platform.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;

class PlatformLayer : public ::testing::Test
{
protected:
    void TearDown() override { platform::testing::reset(); }
};

TEST_F (PlatformLayer, FoldersLieInsideTheIsolatedHome)
{
    const auto home = test::testRoot().getChildFile ("home");
    EXPECT_TRUE (platform::documentsFolder().isAChildOf (home)) << platform::documentsFolder().getFullPathName();
    EXPECT_TRUE (platform::applicationDataFolder().isAChildOf (home)) << platform::applicationDataFolder().getFullPathName();
}

TEST_F (PlatformLayer, FolderDoublesReplaceTheRealFolders)
{
    // Both folders outlive the reset below, so the last check compares against a path that still
    // exists.
    const test::ScopedTempFolder docs, data;
    platform::testing::setDocumentsFolder (docs.folder());
    platform::testing::setApplicationDataFolder (data.folder());
    EXPECT_EQ (platform::documentsFolder(), docs.folder());
    EXPECT_EQ (platform::applicationDataFolder(), data.folder());

    platform::testing::reset();
    EXPECT_NE (platform::documentsFolder(), docs.folder());
}

TEST_F (PlatformLayer, EnvironmentReadsSetUnsetAndEmptyVariables)
{
    setenv ("BREVALON_PLATFORM_TEST", "value", 1);
    EXPECT_EQ (platform::environmentVariable ("BREVALON_PLATFORM_TEST"), juce::String ("value"));

    setenv ("BREVALON_PLATFORM_TEST", "", 1);
    // An empty variable must stay distinct from an unset one. The assertion also stops the test
    // before the next line dereferences an empty optional.
    ASSERT_TRUE (platform::environmentVariable ("BREVALON_PLATFORM_TEST").has_value());
    EXPECT_TRUE (platform::environmentVariable ("BREVALON_PLATFORM_TEST")->isEmpty());

    unsetenv ("BREVALON_PLATFORM_TEST");
    EXPECT_FALSE (platform::environmentVariable ("BREVALON_PLATFORM_TEST").has_value());
}

TEST_F (PlatformLayer, EnvironmentDoubleAnswersEveryQuery)
{
    platform::testing::setEnvironmentLookup ([] (const juce::String& name) -> std::optional<juce::String>
    {
        if (name == "BREVALON_LOG")
            return juce::String ("1");
        return std::nullopt;
    });
    EXPECT_EQ (platform::environmentVariable ("BREVALON_LOG"), juce::String ("1"));
    // PATH is normally set in the real environment, so an empty answer shows that the double
    // replaces the lookup instead of falling back to it.
    EXPECT_FALSE (platform::environmentVariable ("PATH").has_value());
}

TEST_F (PlatformLayer, ModuleFileIsTheRunningBinary)
{
    const auto module = platform::moduleFile();
    EXPECT_TRUE (module.existsAsFile()) << module.getFullPathName();
    EXPECT_EQ (module, juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}
} // namespace
