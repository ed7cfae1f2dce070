/*
 * Tests a lock that is known by name and backed by a file, between objects of one process and
 * between processes. The fixture puts the application data folder into a temporary one, so the
 * lock files made here do not meet those of a running program. Second processes take the lock in a
 * step, and the test then looks at whether that step succeeded and what this process can still
 * take. Holds are counted, so each successful enter needs its own exit before others get in.
 */
#include "platform/NamedMutex.h"
#include "platform/Platform.h"
#include "support/OtherProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;
using test::OtherProcess;

class NamedMutexTest : public ::testing::Test
{
protected:
    // Has to come before a mutex is made, since the lock file's path follows from this folder.
    void SetUp() override { platform::testing::setApplicationDataFolder (data.folder()); }
    void TearDown() override { platform::testing::reset(); }

    test::ScopedTempFolder data;
};

TEST_F (NamedMutexTest, LockFileLivesInTheProgramsApplicationDataFolder)
{
    const platform::NamedMutex mutex ("Brevalon.settings");
    EXPECT_EQ (mutex.getLockFile(), data.folder().getChildFile ("Brevalon/Brevalon.settings.lock"));
    // Other kinds of lock can use this path as their name and so meet the mutex on the same file.
    EXPECT_EQ (platform::interProcessLockName ("Brevalon.settings"), mutex.getLockFile().getFullPathName());
}

TEST_F (NamedMutexTest, TwoObjectsOfOneNameExcludeEachOtherAndNest)
{
    platform::NamedMutex a ("shared"), b ("shared"), other ("other");

    ASSERT_TRUE (a.tryEnter());
    EXPECT_FALSE (b.tryEnter());
    EXPECT_TRUE (other.tryEnter()); // names are independent

    // The object already holds the lock, so this only raises its count to two; the first exit
    // below brings it back to one and b stays out.
    EXPECT_TRUE (a.tryEnter()); // nests
    a.exit();
    EXPECT_TRUE (a.isHeld());
    EXPECT_FALSE (b.tryEnter());

    a.exit();
    EXPECT_FALSE (a.isHeld());
    EXPECT_TRUE (b.tryEnter());
    EXPECT_FALSE (a.enter (20)); // a bounded wait gives up
    b.exit();
    other.exit();
}

TEST_F (NamedMutexTest, SharedHoldsCoexistAndKeepExclusiveHoldersOut)
{
    platform::NamedMutex a ("marker"), b ("marker"), c ("marker");
    EXPECT_FALSE (platform::NamedMutex::isHeldAnywhere ("marker"));

    ASSERT_TRUE (a.enterShared (0));
    ASSERT_TRUE (b.enterShared (0));
    EXPECT_FALSE (c.tryEnter());
    EXPECT_TRUE (platform::NamedMutex::isHeldAnywhere ("marker"));
    // Waiting would not help, since a itself is one of the shared holders.
    EXPECT_FALSE (a.enter (0)); // a shared hold is not turned into an exclusive one

    a.exit();
    b.exit();
    EXPECT_FALSE (platform::NamedMutex::isHeldAnywhere ("marker"));
    EXPECT_TRUE (c.tryEnter());
    EXPECT_TRUE (c.enterShared (0)); // an exclusive hold covers a shared request
    // One exit for each of the two successful calls above, although the second asked for a shared
    // hold.
    c.exit();
    c.exit();
}

TEST_F (NamedMutexTest, AnotherProcessKeepsThisOneOutUntilItEnds)
{
    // The mutex is static so that it outlives the step. A local one would be destroyed when the
    // lambda returns, and the hold would be gone before this process could look.
    OtherProcess holder ([] { static platform::NamedMutex m ("Brevalon.settings"); return m.tryEnter(); });
    ASSERT_TRUE (holder.started());
    ASSERT_TRUE (holder.stepSucceeded);

    platform::NamedMutex mine ("Brevalon.settings");
    EXPECT_FALSE (mine.tryEnter());
    EXPECT_FALSE (mine.enter (30));
    EXPECT_TRUE (platform::NamedMutex::isHeldAnywhere ("Brevalon.settings"));

    // The holder ends without releasing: the lock goes with its process.
    holder.end();
    EXPECT_TRUE (mine.enter (-1));
    mine.exit();
}

TEST_F (NamedMutexTest, WaitingEnterSucceedsOnceTheOtherProcessLetsGo)
{
    OtherProcess holder ([] { static platform::NamedMutex m ("wait"); return m.tryEnter(); }, 100);
    ASSERT_TRUE (holder.stepSucceeded);

    platform::NamedMutex mine ("wait");
    // Nothing here ends the holder, so this succeeds only once it has gone by itself.
    EXPECT_TRUE (mine.enter()); // waits for the holder to end
    // A new process is turned away, which shows that the wait ended with a real hold.
    OtherProcess second ([] { static platform::NamedMutex m ("wait"); return m.tryEnter(); });
    EXPECT_FALSE (second.stepSucceeded);
}

// Both directions are tried, each in its own block, so that the first holder is gone before the
// second half needs the name free.
TEST_F (NamedMutexTest, JuceInterProcessLockAndNamedMutexExcludeEachOtherAcrossProcesses)
{
    const auto name = platform::interProcessLockName ("Brevalon.settings");
    {
        OtherProcess holder ([] { static platform::NamedMutex m ("Brevalon.settings"); return m.tryEnter(); });
        ASSERT_TRUE (holder.stepSucceeded);
        juce::InterProcessLock juceLock (name);
        EXPECT_FALSE (juceLock.enter (0));
    }
    {
        juce::InterProcessLock juceLock (name);
        ASSERT_TRUE (juceLock.enter (0));
        // Started while this process has the JUCE lock, so its step has to fail.
        OtherProcess contender ([] { static platform::NamedMutex m ("Brevalon.settings"); return m.tryEnter(); });
        EXPECT_FALSE (contender.stepSucceeded);
        juceLock.exit();
    }
}

TEST_F (NamedMutexTest, ALockFileThatCannotBeMadeIsAFailureNotASilentSuccess)
{
    const auto blocker = data.folder().getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // The data folder is now a plain file, and no lock file can be created beneath it. TearDown
    // resets this like the folder set before.
    platform::testing::setApplicationDataFolder (blocker);

    platform::NamedMutex mutex ("anything");
    EXPECT_FALSE (mutex.tryEnter());
    // Even this wait has to come back with false: there is no holder whose exit could end it.
    EXPECT_FALSE (mutex.enter (-1));
    EXPECT_FALSE (mutex.enterShared (0));
    EXPECT_FALSE (mutex.isHeld());
}
} // namespace
