/*
 * Drives a hook that lets a script steer the open editor: it polls a folder for command.txt, runs
 * the lines in order and answers in a numbered reply file. The fixture names the folder through
 * the environment lookup before an editor opens, because the hook takes its folder at that moment.
 * Tests then write a command file, call the timer's callback themselves and read the reply, so
 * they do not wait for the timer. Much of the rest shows what must have no effect: repeated
 * numbers, odd file names, oversized or special files, and folders that are not private or have
 * been exchanged.
 */
#include "EditorTestSupport.h"

#include "support/TestEnvironment.h"
#include "engine/processor/DiagnosticsLog.h"
#include "platform/Platform.h"
#include "ui/editor/CaptureHook.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/sources/OscCard.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/pages/sources/WaveformWaterfall.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevalon
{
namespace
{
    // The permission bits alone, or -1 if there is no such entry. lstat describes a link itself,
    // not its target.
    int modeOf (const juce::File& f)
    {
        struct stat info {};
        return lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    }
} // namespace

class CaptureHook : public test::EditorTest
{
protected:
    CaptureHook()
    {
        // Only named here, not created, so that a test can see the hook make the folder or can
        // prepare one of its own first.
        folder = temp.folder().getChildFile ("capture");
        useFolder (folder.getFullPathName());
    }

    ~CaptureHook() override
    {
        // The editor goes first, while the lookup it was opened with is still in place.
        close();
        platform::testing::setEnvironmentLookup ({});
        // The motion command changes this global, which would slow or speed the animations of
        // later tests.
        ease::animationTimeFactor = 1.0;
        // Only a test that turned the log on removes the file.
        if (loggedHere)
        {
            DiagnosticsLog::resetForTesting();
            logFile().deleteFile();
        }
    }

    void useFolder (const juce::String& path, bool logging = false)
    {
        // Path and flag are captured by value, since the lookup stays installed long after this
        // call has returned.
        platform::testing::setEnvironmentLookup ([path, logging] (const juce::String& name) -> std::optional<juce::String>
                                                 {
                                                     if (name == "BREVALON_CAPTURE")
                                                         return path;
                                                     if (name == "BREVALON_LOG" && logging)
                                                         return juce::String ("1");
                                                     return std::nullopt;
                                                 });
    }

    // The diagnostics log on from here to the end of the test (a new processor
    // installs it), starting empty.
    void logFromHere()
    {
        DiagnosticsLog::resetForTesting();
        logFile().deleteFile();
        useFolder (folder.getFullPathName(), true);
        // Replaces the fixture's processor, so this must be called while no editor is open on the
        // old one.
        processor = std::make_unique<BrevalonProcessor>();
        loggedHere = true;
    }

    static juce::File logFile() { return DiagnosticsLog::logFolder().getChildFile ("brevalon.log"); }

    // Every name in a folder, sorted, joined by "|".
    static juce::String namesIn (const juce::File& f)
    {
        juce::StringArray names;
        // Links are listed by their own names and not followed; hidden files are listed too. The
        // order of a folder scan is not fixed, hence the sort.
        for (const auto& child : f.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (child.getFileName());
        names.sort (false);
        return names.joinIntoString ("|");
    }

    // Writes a command file as a script does and lets the poll run once;
    // returns the reply's lines, or nothing when no reply was written.
    std::optional<juce::StringArray> send (const juce::String& text, int sequence)
    {
        // The sequence must be the number on the first line of the text, or the reply is looked
        // for under the wrong name.
        const auto reply = folder.getChildFile ("reply-" + juce::String (sequence) + ".txt");
        // Removes any earlier reply with this number, so that a file found afterwards was written
        // by this poll.
        reply.deleteFile();
        EXPECT_TRUE (folder.getChildFile ("command.txt").replaceWithText (text));
        // Runs one poll on this thread, so the reply is complete when the call returns.
        editor->getCapturePoll()->timerCallback();
        EXPECT_FALSE (folder.getChildFile ("command.txt").exists()) << "the command file is taken";
        if (! reply.existsAsFile())
            return std::nullopt;
        juce::StringArray lines;
        // The last reply line has no line break after it, so the number of entries equals the
        // number of answers plus one.
        lines.addTokens (reply.loadFileAsString(), "\n", {});
        return lines;
    }

    test::ScopedTempFolder temp;
    juce::File folder;
    bool loggedHere = false;
};

TEST_F (CaptureHook, NumberedCommandFilesAreAnsweredLineByLine)
{
    open();
    ASSERT_NE (editor->getCapturePoll(), nullptr);
    EXPECT_TRUE (editor->getCapturePoll()->isTimerRunning());
    EXPECT_EQ (modeOf (folder), 0700) << "the hook makes its folder private";

    // "007" is read as the number 7, and the reply carries it without the zeros. The empty line
    // and the one with only spaces get no answer: three lines come back for five.
    auto reply = send ("007\nzoom 150\n\n   \nwhere\n", 7);
    ASSERT_TRUE (reply);
    ASSERT_EQ (reply->size(), 3) << reply->joinIntoString ("|");
    EXPECT_EQ ((*reply)[0], "7");
    EXPECT_EQ ((*reply)[1], "ok");
    // Four numbers, the last two being the editor's size: at 150 %, 1236 * 1.5 = 1854 and 736 *
    // 1.5 = 1104.
    const auto where = juce::StringArray::fromTokens ((*reply)[2], " ", {});
    ASSERT_EQ (where.size(), 4);
    EXPECT_EQ (where[2], "1854");
    EXPECT_EQ (where[3], "1104");
    EXPECT_EQ (editor->getWidth(), 1854);
    EXPECT_FALSE (state().hasProperty ("uiZoomPercent")) << "the hook's zoom is not stored";

    EXPECT_FALSE (send ("7\nzoom 200\n", 7)) << "a sequence number already handled gets no reply";
    EXPECT_EQ (editor->getWidth(), 1854) << "and runs nothing";

    // CR LF line ends and capitals are accepted. Each command is answered on its own, so an
    // unknown one in the middle does not stop those after it; "place" with one number counts as
    // unknown.
    reply = send ("8\r\nZOOM 130\r\nplace 10\r\nfrobnicate now\r\npage 3\r\nraise 1\r\nmotion 100\r\nquit\r\nwave3d 1 1\r\nosctab 2 1", 8);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "8|ok|unknown place|unknown frobnicate|ok|ok|ok|unknown quit|ok|ok");
    // The command is still answered "ok", but the editor goes to its 100 % width.
    EXPECT_EQ (editor->getWidth(), 1236) << "130 % is no zoom step";
    EXPECT_EQ (editor->getDrawerPage(), 3);
    EXPECT_TRUE (editor->isDrawerRaised());
    // The argument of 100 ends up as a factor of 8.
    EXPECT_DOUBLE_EQ (ease::animationTimeFactor, 8.0);
    auto& panel = *editor->getStandingPanel();
    // Cards are counted from 1 and pages from 0. The other card is checked each time to show that
    // only the one named was changed.
    EXPECT_TRUE (panel.oscCard (1)->getWaterfall().isWaterfallView()) << "wave3d 1 1";
    EXPECT_FALSE (panel.oscCard (2)->getWaterfall().isWaterfallView());
    EXPECT_EQ (panel.oscCard (2)->getCurrentPage(), 1) << "osctab 2 1";
    EXPECT_EQ (panel.oscCard (1)->getCurrentPage(), 0);

    reply = send ("9\nlfo 2\nrail 1\nenvpage 0\nfxtail 1\npattern grid 4\nplace 20 30\nontop 0", 9);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "9|ok|ok|ok|ok|ok|ok|ok");

    // A file with a number and no commands is still answered, so a script can use it to see
    // whether the hook is alive.
    reply = send ("10", 10);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "10") << "only the number";

    // An oscillator card outside 1..3 changes nothing, and one token is too few.
    reply = send ("11\nosctab 4 2\nwave3d 0 0\nosctab 2\nwave3d 1 0", 11);
    ASSERT_TRUE (reply);
    // Cards 4 and 0 are answered "ok" although nothing happens; only the wrong number of arguments
    // gives "unknown".
    EXPECT_EQ (reply->joinIntoString ("|"), "11|ok|ok|unknown osctab|ok");
    // Card 2 is still on page 1 from the earlier osctab, so neither the card out of range nor the
    // short command has moved it.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ (panel.oscCard (n)->getCurrentPage(), n == 2 ? 1 : 0) << n;
    EXPECT_FALSE (panel.oscCard (1)->getWaterfall().isWaterfallView());
}

TEST_F (CaptureHook, SnapshotsArePlainFilesInTheFolderAtAClampedScale)
{
    open();
    // Set to show that snapshots do not depend on the zoom: their sizes are multiples of the 100 %
    // size, 1236 by 736.
    editor->setZoom (150, false);
    const auto reply = send ("1\nsnap whole.png\nsnap \"small one.png\" 1\nsnap big.png 99\nsnap tiny.png 0.01\n"
                             "snap ../outside.png\nsnap /tmp/absolute.png\nsnap .hidden.png\nsnap",
                             1);
    ASSERT_TRUE (reply);
    // Without a scale the factor is 2, giving 2472 by 1472. 99 is held to 4 (4944 by 2944) and
    // 0.01 to 0.25 (309 by 184). A name that leaves the folder or starts with a dot fails, and a
    // snap without a name is unknown.
    EXPECT_EQ (reply->joinIntoString ("|"), "1|2472 1472|1236 736|4944 2944|309 184|failed|failed|failed|unknown snap");

    // The files are decoded again, so the size in the reply is compared with what was really
    // written.
    for (auto [name, width] : { std::pair { "whole.png", 2472 }, std::pair { "small one.png", 1236 },
                                std::pair { "big.png", 4944 }, std::pair { "tiny.png", 309 } })
    {
        const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), width) << name;
    }
    EXPECT_FALSE (temp.folder().getChildFile ("outside.png").exists());
    EXPECT_FALSE (juce::File ("/tmp/absolute.png").exists());

    // Nothing else is left in the folder: no temporary files, no partial replies.
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    names.sort (false);
    // Hidden files are part of the scan, so a refused ".hidden.png" would show up here as well.
    EXPECT_EQ (names.joinIntoString ("|"), "big.png|reply-1.txt|small one.png|tiny.png|whole.png");

    // A snapshot replaces a link planted under its name instead of writing through it.
    const auto victim = temp.folder().getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));
    // The call is made on the target: link.png becomes a link that points to victim.txt.
    ASSERT_TRUE (victim.createSymbolicLink (folder.getChildFile ("link.png"), true));
    ASSERT_TRUE (send ("2\nsnap link.png 0.25", 2));
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    EXPECT_FALSE (folder.getChildFile ("link.png").isSymbolicLink());
}

TEST_F (CaptureHook, NotesPlayThroughTheKeyboardStateAndDestructiveBrowserCommandsAreRefused)
{
    open();
    // Empties what opening the editor may have left, so that the list below holds only the notes
    // of the command.
    takeEditorMidi();
    // Spaces around the commas are allowed, a velocity may follow a colon, and 200 is no MIDI note
    // and is dropped without failing the command.
    auto reply = send ("1\nnotes 60, 64:0.5 ,67,200\nrelease", 1);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "1|ok|ok");
    const auto midi = takeEditorMidi();
    std::vector<std::pair<int, int>> ons;
    for (const auto& m : midi)
        if (m.isNoteOn())
            ons.emplace_back (m.getNoteNumber(), m.getVelocity());
    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[0].first, 60);
    EXPECT_EQ (ons[1].first, 64);
    EXPECT_EQ (ons[2].first, 67);
    EXPECT_EQ (ons[1].second, juce::MidiMessage::floatValueToMidiByte (0.5f));
    // A note without a velocity is played at 0.8.
    EXPECT_EQ (ons[0].second, juce::MidiMessage::floatValueToMidiByte (0.8f));
    EXPECT_EQ (test::notesOff (midi).size(), 3u) << "release ends every note";

    auto& browser = *editor->getPatchBrowser();
    reply = send ("2\nbrowser 1 delete\nbrowser 1 saveas\nbrowser 0\npatch User|Nothing", 2);
    ASSERT_TRUE (reply);
    // Only delete is refused, and the lines after it still run. A patch that cannot be found
    // answers "missing".
    EXPECT_EQ (reply->joinIntoString ("|"), "2|refused delete|ok|ok|missing");
    EXPECT_FALSE (browser.isVisible());

    // The sound has to be on disk before the command asks for it; a bar separates the shelf from
    // the name.
    writeSound (testShelf ("Factory"), "Hooked", processor->initPatch);
    reply = send ("3\npatch " + testShelf ("Factory") + "|Hooked", 3);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "3|ok");
    EXPECT_EQ (processor->getPatchIdentity().name, "Hooked");
    EXPECT_EQ (processor->getPatchIdentity().bank, "Factory");
}

TEST_F (CaptureHook, AnOversizedCommandFileIsDeletedUnread)
{
    open();
    juce::String text ("1\n");
    // Stops at the first length above the limit; the text is ASCII, so characters and bytes agree.
    // Had any of it been run, the width would no longer be 1236.
    while (text.length() <= (int) capture::maxCommandFileBytes)
        text << "zoom 200\n";
    EXPECT_FALSE (send (text, 1));
    EXPECT_EQ (editor->getWidth(), 1236);
    // The same number works now, because a file that is not read does not use up its sequence
    // number.
    EXPECT_TRUE (send ("1\nzoom 100", 1)) << "the number was not taken";
}

TEST_F (CaptureHook, OnlyAPrivateFolderOfTheUserStartsTheHook)
{
    // The folder is made here so that the hook finds one with the wrong mode instead of creating
    // its own.
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0770), 0);
    open();
    EXPECT_EQ (editor->getCapturePoll(), nullptr) << "a folder others may write to";
    close();

    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);
    // Only root may give a folder to another user, so this part is skipped for everyone else.
    if (geteuid() == 0)
    {
        ASSERT_EQ (chown (folder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        open();
        EXPECT_EQ (editor->getCapturePoll(), nullptr) << "a folder of another user";
        close();
        // Given back, so that the checks below start from a folder that is right in every other
        // way.
        ASSERT_EQ (chown (folder.getFullPathName().toRawUTF8(), 0, 0), 0);
    }

    // The link points to a folder that would be accepted under its own name, so the link alone is
    // the reason for the refusal.
    const auto link = temp.folder().getChildFile ("link");
    ASSERT_TRUE (folder.createSymbolicLink (link, true));
    useFolder (link.getFullPathName());
    open();
    EXPECT_EQ (editor->getCapturePoll(), nullptr) << "a link to a folder";
    close();

    // Neither of these is an absolute path.
    for (const char* path : { "", "relative/folder" })
    {
        useFolder (path);
        open();
        EXPECT_EQ (editor->getCapturePoll(), nullptr) << path;
        close();
    }

    useFolder (folder.getFullPathName());
    open();
    // The same folder, named directly and with mode 0700, does start the hook, so the refusals
    // above came from the one thing changed each time.
    EXPECT_NE (editor->getCapturePoll(), nullptr);
}

// The folder is checked again at every poll: swapped after the start for a link
// to another folder, or for another folder of the same name, it is no longer
// the folder taken, and the hook stops without reading, running or writing
// anything more, saying so in the log.
TEST_F (CaptureHook, AFolderSwappedAfterTheStartStopsTheHook)
{
    for (const bool forALink : { true, false })
    {
        SCOPED_TRACE (forALink ? "swapped for a link" : "swapped for another folder");
        // Each turn begins without a folder, so the hook creates and takes a fresh one.
        folder.deleteRecursively();
        logFromHere();
        open();
        ASSERT_NE (editor->getCapturePoll(), nullptr);
        ASSERT_TRUE (send ("1\nzoom 100", 1)) << "the folder as taken works";

        // Another account that may rename entries in the parent moves the
        // folder away and puts its own in its place, private-looking as well.
        const auto moved = temp.folder().getChildFile ("moved");
        const auto planted = temp.folder().getChildFile ("planted");
        moved.deleteRecursively();
        planted.deleteRecursively();
        ASSERT_TRUE (folder.moveFileTo (moved));
        ASSERT_TRUE (planted.createDirectory().wasOk());
        // The same mode the hook asks for: permissions alone cannot give the swap away, only the
        // identity of the folder.
        ASSERT_EQ (chmod (planted.getFullPathName().toRawUTF8(), 0700), 0);
        if (forALink)
            ASSERT_TRUE (planted.createSymbolicLink (folder, true));
        else
            ASSERT_TRUE (planted.moveFileTo (folder));
        // Where the planted files really lie: behind the link in the first turn, under the
        // original name in the second.
        const auto there = forALink ? planted : folder;

        // Would leave a picture, a reply and a wider editor behind if it were run.
        ASSERT_TRUE (there.getChildFile ("command.txt").replaceWithText ("2\nsnap planted.png\nzoom 150"));
        editor->getCapturePoll()->timerCallback();
        EXPECT_FALSE (editor->getCapturePoll()->isTimerRunning()) << "the hook stops";
        // The command file is still there, whereas a poll in a valid folder takes it away.
        EXPECT_EQ (namesIn (there), "command.txt") << "nothing read, run or written";
        EXPECT_EQ (editor->getWidth(), 1236);

        // Called directly, past the stopped timer, so the snapshot has to check the folder for
        // itself.
        EXPECT_EQ (editor->runCaptureCommand ("snap direct.png"), "failed") << "snap writes nothing";
        EXPECT_EQ (namesIn (there), "command.txt");
        // The folder moved away gets nothing new either: it holds only the reply from before the
        // swap.
        EXPECT_EQ (namesIn (moved), "reply-1.txt");

        // Brings pending log entries into the file before it is read.
        DiagnosticsLog::flushAudioEvents();
        EXPECT_TRUE (logFile().loadFileAsString().contains ("Capture hook: stopped, the folder"))
            << logFile().loadFileAsString();
        close();
        folder.deleteRecursively();
        folder.deleteFile();
        moved.deleteRecursively();
        planted.deleteRecursively();
    }
}

// Only a plain command file is read: a pipe named like it would keep the
// message thread waiting for a writer, a link points elsewhere. Either is
// deleted unread, and the next plain file is answered.
TEST_F (CaptureHook, APipeOrALinkNamedLikeTheCommandFileIsNotRead)
{
    open();
    const auto command = folder.getChildFile ("command.txt");

    ASSERT_EQ (mkfifo (command.getFullPathName().toRawUTF8(), 0600), 0);
    // Tells the helper thread that the poll has returned, so it can end early.
    std::atomic<bool> polled { false };
    // Should the poll wait for a writer, one comes after a while, so that the
    // test fails instead of hanging.
    std::thread rescuer ([&]
    {
        for (int waited = 0; waited < 3000 && ! polled.load(); waited += 10)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        // O_NONBLOCK makes this open fail at once when nobody is reading, so the helper cannot
        // hang. If the poll is waiting, opening and closing the write end releases it.
        if (! polled.load())
            if (const int fd = ::open (command.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
    });
    const auto started = std::chrono::steady_clock::now();
    editor->getCapturePoll()->timerCallback();
    polled.store (true);
    // No ASSERT stands between the start of the thread and this join: leaving the test early would
    // destroy a running thread and end the whole program.
    rescuer.join();
    // A poll that needed the helper takes about 3 seconds, so a limit of one second tells the two
    // cases apart.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (1)) << "the poll waited on the pipe";
    EXPECT_FALSE (command.exists()) << "the pipe is deleted";

    const auto outside = temp.folder().getChildFile ("outside.txt");
    // A valid command, so reading through the link would show as a width of 1854.
    ASSERT_TRUE (outside.replaceWithText ("1\nzoom 150"));
    ASSERT_TRUE (outside.createSymbolicLink (command, true));
    editor->getCapturePoll()->timerCallback();
    EXPECT_EQ (editor->getWidth(), 1236) << "a linked file is not read";
    EXPECT_FALSE (command.isSymbolicLink());
    EXPECT_TRUE (outside.existsAsFile()) << "the link goes, not what it points to";

    // Number 1 is still free, as neither entry was read, and 1236 * 1.25 = 1545.
    EXPECT_TRUE (send ("1\nzoom 125", 1));
    EXPECT_EQ (editor->getWidth(), 1545);
    EXPECT_TRUE (editor->getCapturePoll()->isTimerRunning());
}

TEST (CaptureParsing, TokensNumbersAndNames)
{
    // Two spaces in a row give an empty token, and a quoted part stays whole with its quotes;
    // taking them off is left to unquoted.
    EXPECT_EQ (capture::tokens ("a  \"b c\" d").joinIntoString ("|"), "a||\"b c\"|d");
    EXPECT_EQ (capture::tokens ("").size(), 0);
    EXPECT_EQ (capture::unquoted ("\"b c\""), "b c");
    EXPECT_EQ (capture::leadingInt ("-12x"), -12);
    EXPECT_EQ (capture::leadingInt ("x12"), 0);
    // A number too large is held at the largest int instead of wrapping round.
    EXPECT_EQ (capture::leadingInt ("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_DOUBLE_EQ (capture::leadingReal ("0.5 more", 2.0), 0.5);
    EXPECT_DOUBLE_EQ (capture::leadingReal ("none", 2.0), 2.0);
    // Reads as infinity, which counts as no number, so the fallback is returned.
    EXPECT_DOUBLE_EQ (capture::leadingReal ("1e999", 2.0), 2.0);
    // Refused are both kinds of slash, any leading dot and control characters such as a tab; a
    // space inside a name is allowed.
    for (const char* bad : { "", ".", "..", "a/b", "a\\b", ".png", "a\tb" })
        EXPECT_FALSE (capture::isPlainFileName (bad)) << bad;
    EXPECT_TRUE (capture::isPlainFileName ("shot 1.png"));
}
} // namespace brevalon
