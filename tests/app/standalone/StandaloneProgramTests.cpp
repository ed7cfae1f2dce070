// The built standalone program, started as a user starts it, on a private X
// server with a window manager and a home folder of its own for each test.

#include "ChildProgram.h"
#include "VirtualDesktop.h"
#include "app/standalone/WindowPlacement.h"
#include "library/PatchStorage.h"
#include "platform/Platform.h"
#include "support/TestEnvironment.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace
{
using namespace brevalon::test;

constexpr int screenWidth = 2560;
constexpr int screenHeight = 1440;

// Generous, for the sanitizer build, where one start takes several seconds.
constexpr int startTimeoutMs = 180000;
constexpr int exitTimeoutMs = 120000;

class StandaloneProgram : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const auto logs = testRoot().getChildFile ("desktop");
        logs.createDirectory();
        desktop = std::make_unique<VirtualDesktop> (screenWidth, screenHeight, logs.getFullPathName().toStdString());

    }

    static void TearDownTestSuite() { desktop.reset(); }

    void SetUp() override { ASSERT_TRUE (desktop->ready()) << desktop->problem(); }

    struct Run
    {
        std::unique_ptr<ChildProgram> program;
        juce::File output;
        unsigned long window = 0;
    };

    // Starts the program with that home folder (and more of the environment)
    // and waits for its window (not when started without an X server).
    static Run startIn (const juce::File& home, const std::vector<std::string>& arguments, bool withDisplay,
                        const std::map<std::string, std::optional<std::string>>& moreEnvironment = {})
    {
        const auto path = [&home] (const char* relative) { return home.getChildFile (relative).getFullPathName().toStdString(); };

        // The factory bank counts as installed in that home, as in the tests' own
        // (writing and syncing the whole bank at the first start takes seconds).
        const auto factory = home.getChildFile ("Documents").getChildFile (
            brevalon::patchstorage::factoryFolder().getRelativePathFrom (brevalon::platform::documentsFolder()));
        if (! factory.getChildFile (".installed").existsAsFile())
        {
            factory.createDirectory();
            factory.getChildFile (".installed").replaceWithText (brevalon::patchstorage::installedBankVersion());
        }

        ChildProgram::Options options;
        options.arguments = { BREVALON_STANDALONE_PROGRAM };
        options.arguments.insert (options.arguments.end(), arguments.begin(), arguments.end());
        options.environment = {
            { "HOME", path (".") },
            { "XDG_CONFIG_HOME", path (".config") },
            { "XDG_DATA_HOME", path (".local/share") },
            { "XDG_CACHE_HOME", path (".cache") },
            { "XDG_STATE_HOME", path (".local/state") },
            { "XDG_DOCUMENTS_DIR", path ("Documents") },
            // JUCE falls back to ":0" without DISPLAY; a display no server serves
            // is what a machine without any looks like.
            { "DISPLAY", withDisplay ? desktop->displayName() : ":65000" },
            { "WAYLAND_DISPLAY", std::nullopt },
        };
        for (const auto& [name, value] : moreEnvironment)
            options.environment[name] = value;

       #if defined(__SANITIZE_ADDRESS__)
        // JUCE loads the X library itself and unloads it at exit, after which the
        // leak checker can no longer tell the X library's own allocations (which
        // it is told to ignore) from the program's. Loaded from the start, the
        // library stays until the end and its allocations keep their names.
        const char* asanOptions = std::getenv ("ASAN_OPTIONS");
        options.environment["LD_PRELOAD"] = VirtualDesktop::xLibraryFile();
        options.environment["ASAN_OPTIONS"] = std::string (asanOptions != nullptr ? asanOptions : "") + ":verify_asan_link_order=0";
       #endif

        Run run;
        run.output = home.getNonexistentChildFile ("program", ".log");
        options.outputFile = run.output.getFullPathName().toStdString();
        run.program = std::make_unique<ChildProgram> (options);
        EXPECT_TRUE (run.program->started());
        if (withDisplay && run.program->started())
        {
            auto& program = *run.program;
            run.window = desktop->waitForWindow (program.processId(), "Brevalon", startTimeoutMs, [&program] { return program.hasExited(); });
            EXPECT_NE (run.window, 0u) << "no window appeared; the program " << (run.program->hasExited() ? "ended" : "runs")
                                       << "; its output:\n" << run.output.loadFileAsString();
        }
        return run;
    }

    Run start (const std::vector<std::string>& arguments = {}, bool withDisplay = true,
               const std::map<std::string, std::optional<std::string>>& moreEnvironment = {})
    {
        return startIn (home, arguments, withDisplay, moreEnvironment);
    }

    // Asks the program's capture hook (its folder named by BREVALON_CAPTURE) to
    // run the commands, as a script does; the reply's lines, or nothing when no
    // reply came within the time.
    static std::optional<juce::StringArray> askCaptureHook (const juce::File& captureFolder, int sequence,
                                                           const juce::String& commands)
    {
        const auto part = captureFolder.getChildFile ("command.part");
        if (! part.replaceWithText (juce::String (sequence) + "\n" + commands)
            || ! part.moveFileTo (captureFolder.getChildFile ("command.txt")))
            return std::nullopt;
        const auto reply = captureFolder.getChildFile ("reply-" + juce::String (sequence) + ".txt");
        if (! VirtualDesktop::waitUntil ([&reply] { return reply.existsAsFile(); }, startTimeoutMs))
            return std::nullopt;
        juce::StringArray lines;
        lines.addTokens (reply.loadFileAsString(), "\n", {});
        return lines;
    }

    // Runs the tests' programs on another desktop for the life of the object.
    struct OnAnotherDesktop
    {
        explicit OnAnotherDesktop (std::unique_ptr<VirtualDesktop> other) : kept (std::move (other)) { std::swap (desktop, kept); }
        ~OnAnotherDesktop() { std::swap (desktop, kept); }
        std::unique_ptr<VirtualDesktop> kept;
    };

    // Starts the program until its window opens where `expected` says, at most
    // three times. Now and then openbox places a new window by its own rules (at
    // the top left) instead of where the program asks, more often while the
    // machine is busy; that is no fault of the program, but a program that never
    // opens there fails. The settings file is put back as it was before another
    // try, since closing the misplaced window stored its place.
    Run startWhere (const std::function<bool (const WindowBounds&)>& expected)
    {
        const auto before = settingsFile().existsAsFile() ? std::optional<juce::MemoryBlock> (loadFile (settingsFile())) : std::nullopt;
        for (int attempt = 1;; ++attempt)
        {
            auto run = start();
            if (run.window == 0 || expected (boundsOf (run)) || attempt == 3)
                return run;
            closeAndWait (run);
            if (before)
                settingsFile().replaceWithData (before->getData(), before->getSize());
            else
                settingsFile().deleteFile();
        }
    }

    static juce::MemoryBlock loadFile (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    // Closes the window as a user does and returns how the program ended. A
    // close that does not end the program within a few seconds is asked for again,
    // as a user would click again; a program already quitting ignores it.
    static std::string closeAndWait (Run& run)
    {
        for (int waited = 0; waited < exitTimeoutMs; waited += 5000)
        {
            desktop->closeThroughWindowManager (run.window);
            if (const auto status = run.program->waitForExit (5000))
                return describeWaitStatus (*status);
        }
        return "still running after the window was closed";
    }

    static WindowBounds boundsOf (const Run& run)
    {
        const auto bounds = desktop->boundsOf (run.window);
        EXPECT_TRUE (bounds.has_value());
        return bounds.value_or (WindowBounds {});
    }

    juce::File settingsFile() const { return home.getChildFile (".config/Brevalon/Brevalon.settings"); }

    // What the settings file holds on disk now.
    std::unique_ptr<juce::PropertiesFile> storedSettings() const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = 0;
        return std::make_unique<juce::PropertiesFile> (settingsFile(), options);
    }

    static std::unique_ptr<VirtualDesktop> desktop;
    ScopedTempFolder folder;
    juce::File home { folder.folder() };
};

std::unique_ptr<VirtualDesktop> StandaloneProgram::desktop;

TEST_F (StandaloneProgram, OpensCentredClosesCleanlyAndReopensWhereItWasLeft)
{
    // A processor state left by another version is never restored, and is gone
    // from the file before the processor exists.
    settingsFile().getParentDirectory().createDirectory();
    storedSettings()->setValue ("filterState", juce::MemoryBlock ("stale state", 11).toBase64Encoding());

    const auto centred = [] (const WindowBounds& b)
    {
        return std::abs (b.x - (screenWidth - b.width) / 2) <= 1 && std::abs (b.y - (screenHeight - b.height) / 2) <= 1;
    };
    auto first = startWhere (centred);
    ASSERT_NE (first.window, 0u);
    EXPECT_FALSE (storedSettings()->containsKey ("filterState"));

    const auto opened = boundsOf (first);
    EXPECT_TRUE (centred (opened)) << "opened at " << opened.x << ", " << opened.y;

    EXPECT_TRUE (desktop->moveThroughWindowManager (first.window, 123, 77));

    EXPECT_EQ (closeAndWait (first), "exited with 0") << first.output.loadFileAsString();
    {
        const auto stored = storedSettings();
        EXPECT_FALSE (stored->containsKey ("filterState"));
        EXPECT_EQ (stored->getValue ("windowX"), "123");
        EXPECT_EQ (stored->getValue ("windowY"), "77");
        EXPECT_TRUE (stored->containsKey ("shouldMuteInput")); // the holder kept its device set-up
    }

    auto second = startWhere ([] (const WindowBounds& b) { return b.x == 123 && b.y == 77; });
    ASSERT_NE (second.window, 0u);
    const auto reopened = boundsOf (second);
    EXPECT_EQ (reopened.x, 123);
    EXPECT_EQ (reopened.y, 77);
    EXPECT_EQ (reopened.width, opened.width);
    EXPECT_EQ (reopened.height, opened.height);
    EXPECT_EQ (closeAndWait (second), "exited with 0") << second.output.loadFileAsString();
    EXPECT_FALSE (storedSettings()->containsKey ("filterState"));
}

// However late the window manager's answers arrive, each start opens at the
// editor size it was left at with the frame around it, and leaves that size
// stored: the design size, or one the editor restores after it has opened.
TEST_F (StandaloneProgram, StartedAgainAndAgainItKeepsExactlyItsSize)
{
    using namespace brevalon::standalone;
    const struct
    {
        bool stored;
        int editorWidth, editorHeight;
    } sizes[] { { false, designWidth, designHeight }, { true, 1545, 920 } };

    for (const auto& size : sizes)
    {
        settingsFile().deleteFile();
        if (size.stored)
        {
            settingsFile().getParentDirectory().createDirectory();
            const auto stored = storedSettings();
            stored->setValue ("windowWidth", size.editorWidth);
            stored->setValue ("windowHeight", size.editorHeight);
        }
        for (int round = 1; round <= 3; ++round)
        {
            SCOPED_TRACE ("editor " + std::to_string (size.editorWidth) + ", start " + std::to_string (round));
            auto run = start();
            ASSERT_NE (run.window, 0u);
            const auto bounds = boundsOf (run);
            EXPECT_EQ (bounds.width, size.editorWidth + frameWidth);
            EXPECT_EQ (bounds.height, size.editorHeight + frameHeight);
            EXPECT_EQ (closeAndWait (run), "exited with 0") << run.output.loadFileAsString();

            const auto stored = storedSettings();
            EXPECT_EQ (stored->getIntValue ("windowWidth"), size.editorWidth);
            EXPECT_EQ (stored->getIntValue ("windowHeight"), size.editorHeight);
        }
    }
}

// Left at any size the editor takes, down to half and beyond twice the design
// size, the program comes back at that size, start after start (on a screen
// large enough for the largest).
TEST_F (StandaloneProgram, ItComesBackAtTheSizeItWasLeftAtWithinTheEditorsLimits)
{
    using namespace brevalon::standalone;
    const auto logs = testRoot().getChildFile ("large-desktop");
    logs.createDirectory();
    const OnAnotherDesktop large (std::make_unique<VirtualDesktop> (3400, 2200, logs.getFullPathName().toStdString()));
    ASSERT_TRUE (desktop->ready()) << desktop->problem();

    for (const auto& [editorWidth, editorHeight] : { std::pair { 900, 536 }, std::pair { 3000, 1786 } })
    {
        settingsFile().deleteFile();
        settingsFile().getParentDirectory().createDirectory();
        {
            const auto stored = storedSettings();
            stored->setValue ("windowWidth", editorWidth);
            stored->setValue ("windowHeight", editorHeight);
        }
        for (int round = 1; round <= 2; ++round)
        {
            SCOPED_TRACE ("editor " + std::to_string (editorWidth) + ", start " + std::to_string (round));
            auto run = start();
            ASSERT_NE (run.window, 0u);
            const auto bounds = boundsOf (run);
            EXPECT_EQ (bounds.width, editorWidth + frameWidth);
            EXPECT_EQ (bounds.height, editorHeight + frameHeight);
            EXPECT_EQ (closeAndWait (run), "exited with 0") << run.output.loadFileAsString();
            EXPECT_EQ (storedSettings()->getIntValue ("windowWidth"), editorWidth);
            EXPECT_EQ (storedSettings()->getIntValue ("windowHeight"), editorHeight);
        }
    }
}

TEST_F (StandaloneProgram, TwoProgramsRunSideBySideAndTheLastToQuitWritesLast)
{
    auto left = start();
    auto right = start();
    ASSERT_NE (left.window, 0u);
    ASSERT_NE (right.window, 0u);
    EXPECT_NE (left.window, right.window);

    EXPECT_TRUE (desktop->moveThroughWindowManager (left.window, 100, 50));
    EXPECT_TRUE (desktop->moveThroughWindowManager (right.window, 700, 400));

    EXPECT_EQ (closeAndWait (left), "exited with 0") << left.output.loadFileAsString();
    EXPECT_EQ (storedSettings()->getValue ("windowX"), "100");
    EXPECT_TRUE (right.program->waitForExit (500) == std::nullopt); // the other one plays on

    EXPECT_EQ (closeAndWait (right), "exited with 0") << right.output.loadFileAsString();
    const auto stored = storedSettings();
    EXPECT_EQ (stored->getValue ("windowX"), "700");
    EXPECT_EQ (stored->getValue ("windowY"), "400");
    EXPECT_FALSE (stored->containsKey ("filterState"));
}

TEST_F (StandaloneProgram, TheLastValidScaleOnTheCommandLineScalesTheWindow)
{
    auto plain = start();
    ASSERT_NE (plain.window, 0u);
    const auto unscaled = boundsOf (plain);
    EXPECT_EQ (closeAndWait (plain), "exited with 0") << plain.output.loadFileAsString();

    auto scaled = start ({ "--scale=2", "--scale=1.5", "--scale=0", "--scale=-2", "--scale=nan", "--scale=inf",
                           "--scale=1e999", "--scale=9", "--Scale=3" });
    ASSERT_NE (scaled.window, 0u);
    const auto bounds = boundsOf (scaled);
    EXPECT_NEAR (bounds.width, unscaled.width * 1.5, 2.0);
    EXPECT_NEAR (bounds.height, unscaled.height * 1.5, 2.0);
    EXPECT_EQ (closeAndWait (scaled), "exited with 0") << scaled.output.loadFileAsString();
}

// "where" answers in physical pixels: under a desktop scale of 1.5 its size is
// the editor's part of the window as the X server has it (the window less its
// frame, which scales too), not the scale applied twice.
TEST_F (StandaloneProgram, TheCaptureHooksWhereMatchesTheXServerUnderAScale)
{
    using namespace brevalon::standalone;
    constexpr double scale = 1.5;
    const auto capture = home.getChildFile ("capture");
    auto run = start ({ "--scale=1.5" }, true, { { "BREVALON_CAPTURE", capture.getFullPathName().toStdString() } });
    ASSERT_NE (run.window, 0u);
    const auto bounds = boundsOf (run);

    const auto reply = askCaptureHook (capture, 1, "where");
    ASSERT_TRUE (reply) << run.output.loadFileAsString();
    ASSERT_EQ (reply->size(), 2) << reply->joinIntoString ("|");
    const auto where = juce::StringArray::fromTokens ((*reply)[1], " ", {});
    ASSERT_EQ (where.size(), 4) << (*reply)[1];

    // Each edge of the frame is rounded on its own: within a pixel or two.
    EXPECT_NEAR (where[2].getIntValue(), bounds.width - frameWidth * scale, 2.0);
    EXPECT_NEAR (where[3].getIntValue(), bounds.height - frameHeight * scale, 2.0);
    EXPECT_NEAR (where[0].getIntValue(), bounds.x + (frameWidth / 2) * scale, 2.0);
    EXPECT_NEAR (where[1].getIntValue(), bounds.y + (frameHeight - frameWidth / 2) * scale, 2.0);
    EXPECT_EQ (closeAndWait (run), "exited with 0") << run.output.loadFileAsString();
}

TEST_F (StandaloneProgram, AStoredPlacementOutOfAnyRangeOpensOnTheScreen)
{
    settingsFile().getParentDirectory().createDirectory();
    {
        const auto stored = storedSettings();
        stored->setValue ("windowX", "2147483647");
        stored->setValue ("windowY", "-2147483648");
        stored->setValue ("windowWidth", 100000);
        stored->setValue ("windowHeight", 59547);
    }

    auto run = start();
    ASSERT_NE (run.window, 0u);
    const auto bounds = boundsOf (run);
    EXPECT_GE (bounds.x, 0);
    EXPECT_GE (bounds.y, 0);
    EXPECT_LE (bounds.x + bounds.width, screenWidth);
    EXPECT_LE (bounds.y + bounds.height, screenHeight);

    {
        // The size the editor will restore fits the screen and keeps the design aspect.
        const auto stored = storedSettings();
        const int width = stored->getIntValue ("windowWidth");
        const int height = stored->getIntValue ("windowHeight");
        EXPECT_LE (width + brevalon::standalone::frameWidth, screenWidth);
        EXPECT_LE (height + brevalon::standalone::frameHeight, screenHeight);
        EXPECT_GE (width, brevalon::standalone::designWidth);
        EXPECT_NEAR ((double) width / height, 1236.0 / 736.0, 0.01);
    }

    EXPECT_EQ (closeAndWait (run), "exited with 0") << run.output.loadFileAsString();
    const auto stored = storedSettings();
    EXPECT_EQ (stored->getIntValue ("windowX"), bounds.x);
    EXPECT_EQ (stored->getIntValue ("windowY"), bounds.y);
}

TEST_F (StandaloneProgram, WithoutAnXServerItSaysSoAndEnds)
{
    auto run = start ({}, false);
    const auto status = run.program->waitForExit (exitTimeoutMs);
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (describeWaitStatus (*status), "exited with 1");
    EXPECT_TRUE (run.output.loadFileAsString().contains ("no display")) << run.output.loadFileAsString();
}
} // namespace
