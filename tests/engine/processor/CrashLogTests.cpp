/*
 * Checks crash records by crashing a forked child and reading, in the parent, the log it left in a
 * temporary data folder. checkRecord holds a record against the expected layout and the times
 * taken around the crash. Two further cases check that a processor in the plug-in leaves the
 * host's signal handling alone, and that the crash time text equals JUCE's own. The handler, the
 * standalone flag and the data folder are process-wide, so the fixture resets them around its
 * cases.
 */
#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/CrashLog.h"
#include "engine/processor/DiagnosticsLog.h"
#include "engine/processor/SettingsFile.h"
#include "platform/Platform.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace brevalon;

class CrashLogTest : public ::testing::Test
{
protected:
    // Each case starts as a fresh process would: another test of this program
    // that built a standalone processor has installed the handler, with the
    // crash log path of its own data folder.
    void SetUp() override
    {
        crashlog::testing::uninstallCrashHandler();
        platform::testing::setApplicationDataFolder (data.folder());
    }
    // Runs before data is destroyed, so the platform no longer points at the temporary folder when
    // that goes away.
    void TearDown() override
    {
        crashlog::testing::uninstallCrashHandler();
        settingsfile::setStandalone (false);
        platform::testing::reset();
    }

    // Runs a standalone program's start in a child process and crashes it there.
    // Returns the child's wait status.
    static int crashInChild (const std::function<void()>& crash)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            const rlimit noCore { 0, 0 };
            setrlimit (RLIMIT_CORE, &noCore);
            // The flag has to be set before the install, because it decides whether the crash
            // handler goes in with the diagnostics log.
            settingsfile::setStandalone (true);
            DiagnosticsLog::install(); // the standalone program's processor installs the handler
            crash();
            // _exit skips the exit handlers inherited from the test program. Status 99 is a normal
            // exit, so the caller's WIFSIGNALED check fails.
            _exit (99); // not reached when the crash works
        }
        int status = 0;
        waitpid (pid, &status, 0);
        return status;
    }

    juce::File crashLog() const { return data.folder().getChildFile ("Brevalon/Logs/brevalon-crash.log"); }

    test::ScopedTempFolder data;
};

void writeToAProtectedPage()
{
    // A PROT_NONE page allows no access, so the write below raises a real memory fault; volatile
    // keeps the compiler from dropping the store.
    void* page = mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*> (page) = 1;
}

// Checks one record and returns its frame lines.
std::vector<std::string> checkRecord (const std::string& record, const std::vector<std::string>& allowedTimes)
{
    // Group 1 is the whole time and group 4 the block of frame lines; 2 and 3 are the month and am
    // or pm. regex_match has to cover the entire text, so a second record or stray bytes fail.
    static const std::regex shape (
        R"(Brevalon crashed at ([0-9]{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}(am|pm))\r\n\r\n)"
        R"(((?:[0-9]+: [^\r\n]+\r\n)+)\r\n-{40}\r\n)");
    std::smatch match;
    EXPECT_TRUE (std::regex_match (record, match, shape)) << record;
    // EXPECT carries on after a failure and ASSERT cannot be used in a function that returns a
    // value, so an unmatched record leaves here before its groups are read.
    if (match.empty())
        return {};

    EXPECT_NE (std::find (allowedTimes.begin(), allowedTimes.end(), match[1].str()), allowedTimes.end()) << match[1].str();

    std::vector<std::string> frames;
    const auto body = match[4].str();
    size_t start = 0;
    for (size_t end; (end = body.find ("\r\n", start)) != std::string::npos; start = end + 2)
        frames.push_back (body.substr (start, end - start));

    // Frame numbers rise; the handler's own frame comes first.
    int previous = -1;
    for (const auto& f : frames)
    {
        // stoi stops at the colon, so "12: name" gives 12. Gaps in the numbers are accepted,
        // repeats are not.
        const int index = std::stoi (f);
        EXPECT_GT (index, previous) << f;
        previous = index;
        EXPECT_NE (f.find (" + 0x"), std::string::npos) << f;
    }
    EXPECT_EQ (frames.front().rfind ("0: ", 0), 0u) << frames.front();
    return frames;
}

std::string nowText()
{
    return juce::Time::getCurrentTime().toString (true, true).toStdString();
}

TEST_F (CrashLogTest, ACrashAppendsARecordAndASecondCrashAppendsAnotherAfterTheRule)
{
    const auto before1 = nowText();
    const int first = crashInChild (writeToAProtectedPage);
    const auto after1 = nowText();
    ASSERT_TRUE (WIFSIGNALED (first)) << "the crashed program must end by its signal";
    EXPECT_EQ (WTERMSIG (first), SIGSEGV);
    ASSERT_TRUE (crashLog().existsAsFile());
    const auto firstText = crashLog().loadFileAsString().toStdString();
    checkRecord (firstText, { before1, after1 });

    const auto before2 = nowText();
    const int second = crashInChild ([] { std::abort(); });
    const auto after2 = nowText();
    ASSERT_TRUE (WIFSIGNALED (second));
    EXPECT_EQ (WTERMSIG (second), SIGABRT);

    const auto both = crashLog().loadFileAsString().toStdString();
    ASSERT_EQ (both.compare (0, firstText.size(), firstText), 0) << "the first record stays as it was";
    const auto frames = checkRecord (both.substr (firstText.size()), { before2, after2 });

    bool abortSeen = false;
    for (const auto& f : frames)
        abortSeen = abortSeen || f.find ("abort") != std::string::npos;
    EXPECT_TRUE (abortSeen) << "the trace names the function that raised the signal";
}

TEST_F (CrashLogTest, ThePluginLeavesTheHostsCrashHandlingInCharge)
{
    struct sigaction before {};
    // With a null new action, sigaction only reads the current one.
    sigaction (SIGSEGV, nullptr, &before);

    // A processor built in the plug-in installs the diagnostics log, never the crash handler.
    settingsfile::setStandalone (false);
    const auto processor = std::make_unique<BrevalonProcessor>();

    struct sigaction after {};
    sigaction (SIGSEGV, nullptr, &after);
    EXPECT_FALSE (crashlog::isCrashHandlerInstalled());
    EXPECT_EQ ((void*) after.sa_sigaction, (void*) before.sa_sigaction);
    EXPECT_FALSE (crashLog().getParentDirectory().exists());
}

TEST (CrashTime, MatchesJucesDefaultDateAndTimeText)
{
    for (const juce::int64 utc : { (juce::int64) 0, (juce::int64) 43200, (juce::int64) 46800, (juce::int64) 951782400,
                                   (juce::int64) 1700000000, (juce::int64) 1709251199, (juce::int64) 1735689599,
                                   (juce::int64) 4102444799 })
    {
        const std::time_t t = (std::time_t) utc;
        std::tm local {};
        ASSERT_NE (localtime_r (&t, &local), nullptr);
        char text[64];
        // The formatter takes seconds already shifted to local time: in a zone one hour ahead, utc
        // 0 goes in as 3600 and must come out as 1:00:00am. juce::Time does its own shift and
        // counts in milliseconds.
        const int length = crashlog::formatCrashTime (utc + local.tm_gmtoff, text, (int) sizeof (text));
        const auto expected = juce::Time (utc * 1000).toString (true, true);
        EXPECT_EQ (juce::String (text), expected) << utc;
        EXPECT_EQ (length, expected.length());
    }

    // Six bytes hold five characters and the closing zero; the result is the length written, not
    // the length of the full text.
    char tiny[6];
    EXPECT_EQ (crashlog::formatCrashTime (0, tiny, (int) sizeof (tiny)), 5);
    EXPECT_EQ (tiny[5], 0);
}
} // namespace
