/*
 * Pins how one process shares a single settings file and how a lock keeps other processes out of
 * it. A caller passes a shared_ptr holder to openSharedFile, which fills it and returns the same
 * object as a plain pointer; current then answers with the published standalone file if there is
 * one, else the shared object, else null. The standalone flag, the published pointer and the file
 * on disk outlive a single test, so the fixture clears them before and after. Lock and marker are
 * probed from outside through OtherProcess.
 */
#include "engine/processor/SettingsFile.h"
#include "platform/NamedMutex.h"
#include "platform/Platform.h"
#include "support/OtherProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;
using test::OtherProcess;

class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::testing::reset();
        settingsfile::setStandalone (false);
        settingsfile::publishStandaloneFile (nullptr);
        settingsPath().deleteFile();
    }

    // Runs after a failed ASSERT as well. ThePublishedStandaloneFileComesFirst ends with the flag
    // still on, and this turns it off again for whatever runs later in the process.
    void TearDown() override
    {
        settingsfile::setStandalone (false);
        settingsfile::publishStandaloneFile (nullptr);
        settingsPath().deleteFile();
    }

    static juce::File settingsPath()
    {
        return platform::applicationDataFolder().getChildFile ("Brevalon/Brevalon.settings");
    }

    // What is on disk now, read by an object of its own.
    static juce::String onDisk (const juce::String& key)
    {
        // A new PropertiesFile loads from disk when constructed, so a value that lives only in the
        // shared object's memory cannot pass for a saved one; "(missing)" tells an absent key from
        // an empty value.
        juce::PropertiesFile reader (settingsfile::options());
        return reader.getValue (key, "(missing)");
    }
};

TEST_F (SettingsFileTest, BothDeliverablesOpenTheFileInTheUsersConfigurationFolder)
{
    const auto o = settingsfile::options();
    EXPECT_EQ (o.applicationName, "Brevalon");
    EXPECT_EQ (o.filenameSuffix, ".settings");
    EXPECT_EQ (o.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (o.commonToAllUsers);
    EXPECT_FALSE (o.ignoreCaseOfKeyNames);
    EXPECT_FALSE (o.doNotSave);
    // Zero makes setValue write straight away, which lets the tests below read a change from disk
    // without calling save.
    EXPECT_EQ (o.millisecondsBeforeSaving, 0);
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (o.processLock, &settingsfile::processLock());

    EXPECT_EQ (o.getDefaultFile(), settingsPath());
    const auto xdgConfig = test::testRoot().getChildFile ("home/.config");
    EXPECT_EQ (o.getDefaultFile(), xdgConfig.getChildFile ("Brevalon/Brevalon.settings"));
}

TEST_F (SettingsFileTest, TwoProcessorsShareOneObjectThatIsReopenedFreshAfterTheLastHolderGoes)
{
    EXPECT_EQ (settingsfile::current(), nullptr);

    std::shared_ptr<juce::PropertiesFile> first, second;
    auto* a = settingsfile::openSharedFile (first);
    auto* b = settingsfile::openSharedFile (second);
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a, b);
    EXPECT_EQ (settingsfile::current(), a);

    // A change is written at once and seen by the other holder without a reload.
    a->setValue ("uiTheme", "dark");
    EXPECT_EQ (onDisk ("uiTheme"), "dark");
    EXPECT_EQ (second->getValue ("uiTheme"), "dark");

    // Opening again (another editor) reuses the object and reloads from disk.
    {
        juce::PropertiesFile elsewhere (settingsfile::options());
        elsewhere.setValue ("uiZoomPercent", 125);
    }
    EXPECT_EQ (settingsfile::openSharedFile (first), a);
    EXPECT_EQ (a->getIntValue ("uiZoomPercent"), 125);

    // A weak_ptr does not keep the object alive, so it shows the release itself; comparing
    // addresses would not, as a new object may land where the old one was.
    const std::weak_ptr<juce::PropertiesFile> watch = first;
    first.reset();
    EXPECT_EQ (settingsfile::current(), b);
    second.reset();
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (settingsfile::current(), nullptr);

    // Someone else changes the file while no processor holds it.
    {
        juce::PropertiesFile elsewhere (settingsfile::options());
        elsewhere.setValue ("uiTheme", "light");
    }

    std::shared_ptr<juce::PropertiesFile> third;
    auto* c = settingsfile::openSharedFile (third);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getValue ("uiTheme"), "light");
    EXPECT_EQ (settingsfile::current(), c);
}

TEST_F (SettingsFileTest, ThePublishedStandaloneFileComesFirst)
{
    std::shared_ptr<juce::PropertiesFile> pluginHolder;
    auto* shared = settingsfile::openSharedFile (pluginHolder);
    juce::PropertiesFile own (settingsfile::options());

    settingsfile::publishStandaloneFile (&own);
    EXPECT_EQ (settingsfile::current(), &own);        // the flag is not consulted here
    EXPECT_EQ (settingsfile::standaloneFile(), nullptr); // but it is here
    settingsfile::setStandalone (true);
    EXPECT_TRUE (settingsfile::isStandalone());
    EXPECT_EQ (settingsfile::standaloneFile(), &own);

    // Publishing hands over a bare pointer to a local, so it is withdrawn before own is destroyed.
    settingsfile::publishStandaloneFile (nullptr);
    EXPECT_EQ (settingsfile::standaloneFile(), nullptr);
    EXPECT_EQ (settingsfile::current(), shared);
}

TEST_F (SettingsFileTest, AnotherProcessHoldingTheLockKeepsThisOneOut)
{
    {
        // The mutex is static so that it outlives the lambda and the lock stays held after the
        // step returns. The inner scope ends holder before this process takes the lock itself.
        OtherProcess holder ([] { static platform::NamedMutex m ("Brevalon.settings"); return m.tryEnter(); });
        ASSERT_TRUE (holder.stepSucceeded);
        EXPECT_FALSE (settingsfile::processLock().enter (0));
    }

    ASSERT_TRUE (settingsfile::processLock().enter (0));
    EXPECT_TRUE (platform::namedMutexFile ("Brevalon.settings").existsAsFile());
    {
        OtherProcess contender ([] { static platform::NamedMutex m ("Brevalon.settings"); return m.tryEnter(); });
        EXPECT_FALSE (contender.stepSucceeded);
    }
    settingsfile::processLock().exit();

    OtherProcess later ([] { static platform::NamedMutex m ("Brevalon.settings"); return m.tryEnter(); });
    EXPECT_TRUE (later.stepSucceeded);
}

// The marker is held shared: a second process can join with enterShared, but one that wants it
// exclusively is refused while this process runs.
TEST_F (SettingsFileTest, ALoadedProcessCarriesTheRunningMarker)
{
    settingsfile::options();
    EXPECT_TRUE (settingsfile::isRunningMarkerHeld());
    EXPECT_TRUE (platform::NamedMutex::isHeldAnywhere ("BREVALON_RUNNING"));

    OtherProcess exclusive ([] { static platform::NamedMutex m ("BREVALON_RUNNING"); return m.tryEnter(); });
    EXPECT_FALSE (exclusive.stepSucceeded);
    OtherProcess alsoRunning ([] { static platform::NamedMutex m ("BREVALON_RUNNING"); return m.enterShared (0); });
    EXPECT_TRUE (alsoRunning.stepSucceeded);
}
} // namespace
