#include "EditorTestSupport.h"

#include "support/TestEnvironment.h"
#include "platform/Platform.h"
#include "ui/editor/CaptureHook.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/browser/PatchBrowser.h"

#include <sys/stat.h>
#include <unistd.h>

namespace brevalon
{
namespace
{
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
        folder = temp.folder().getChildFile ("capture");
        useFolder (folder.getFullPathName());
    }

    ~CaptureHook() override
    {
        close();
        platform::testing::setEnvironmentLookup ({});
        ease::animationTimeFactor = 1.0;
    }

    void useFolder (const juce::String& path)
    {
        platform::testing::setEnvironmentLookup ([path] (const juce::String& name) -> std::optional<juce::String>
                                                 {
                                                     if (name == "BREVALON_CAPTURE")
                                                         return path;
                                                     return std::nullopt;
                                                 });
    }

    // Writes a command file as a script does and lets the poll run once;
    // returns the reply's lines, or nothing when no reply was written.
    std::optional<juce::StringArray> send (const juce::String& text, int sequence)
    {
        const auto reply = folder.getChildFile ("reply-" + juce::String (sequence) + ".txt");
        reply.deleteFile();
        EXPECT_TRUE (folder.getChildFile ("command.txt").replaceWithText (text));
        editor->getCapturePoll()->timerCallback();
        EXPECT_FALSE (folder.getChildFile ("command.txt").exists()) << "the command file is taken";
        if (! reply.existsAsFile())
            return std::nullopt;
        juce::StringArray lines;
        lines.addTokens (reply.loadFileAsString(), "\n", {});
        return lines;
    }

    test::ScopedTempFolder temp;
    juce::File folder;
};

TEST_F (CaptureHook, NumberedCommandFilesAreAnsweredLineByLine)
{
    open();
    ASSERT_NE (editor->getCapturePoll(), nullptr);
    EXPECT_TRUE (editor->getCapturePoll()->isTimerRunning());
    EXPECT_EQ (modeOf (folder), 0700) << "the hook makes its folder private";

    auto reply = send ("007\nzoom 150\n\n   \nwhere\n", 7);
    ASSERT_TRUE (reply);
    ASSERT_EQ (reply->size(), 3) << reply->joinIntoString ("|");
    EXPECT_EQ ((*reply)[0], "7");
    EXPECT_EQ ((*reply)[1], "ok");
    const auto where = juce::StringArray::fromTokens ((*reply)[2], " ", {});
    ASSERT_EQ (where.size(), 4);
    EXPECT_EQ (where[2], "1854");
    EXPECT_EQ (where[3], "1104");
    EXPECT_EQ (editor->getWidth(), 1854);
    EXPECT_FALSE (state().hasProperty ("uiZoomPercent")) << "the hook's zoom is not stored";

    EXPECT_FALSE (send ("7\nzoom 200\n", 7)) << "a sequence number already handled gets no reply";
    EXPECT_EQ (editor->getWidth(), 1854) << "and runs nothing";

    reply = send ("8\r\nZOOM 130\r\nplace 10\r\nfrobnicate now\r\npage 3\r\nraise 1\r\nmotion 100\r\nquit\r\nwave3d 1 1\r\nosctab 2 1", 8);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "8|ok|unknown place|unknown frobnicate|ok|ok|ok|unknown quit|unknown wave3d|unknown osctab");
    EXPECT_EQ (editor->getWidth(), 1236) << "130 % is no zoom step";
    EXPECT_EQ (editor->getDrawerPage(), 3);
    EXPECT_TRUE (editor->isDrawerRaised());
    EXPECT_DOUBLE_EQ (ease::animationTimeFactor, 8.0);

    reply = send ("9\nlfo 2\nrail 1\nenvpage 0\nfxtail 1\npattern grid 4\nplace 20 30\nontop 0", 9);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "9|ok|ok|ok|ok|ok|ok|ok");

    reply = send ("10", 10);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "10") << "only the number";
}

TEST_F (CaptureHook, SnapshotsArePlainFilesInTheFolderAtAClampedScale)
{
    open();
    editor->setZoom (150, false);
    const auto reply = send ("1\nsnap whole.png\nsnap \"small one.png\" 1\nsnap big.png 99\nsnap tiny.png 0.01\n"
                             "snap ../outside.png\nsnap /tmp/absolute.png\nsnap .hidden.png\nsnap",
                             1);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "1|2472 1472|1236 736|4944 2944|309 184|failed|failed|failed|unknown snap");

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
    EXPECT_EQ (names.joinIntoString ("|"), "big.png|reply-1.txt|small one.png|tiny.png|whole.png");

    // A snapshot replaces a link planted under its name instead of writing through it.
    const auto victim = temp.folder().getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));
    ASSERT_TRUE (victim.createSymbolicLink (folder.getChildFile ("link.png"), true));
    ASSERT_TRUE (send ("2\nsnap link.png 0.25", 2));
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    EXPECT_FALSE (folder.getChildFile ("link.png").isSymbolicLink());
}

TEST_F (CaptureHook, NotesPlayThroughTheKeyboardStateAndDestructiveBrowserCommandsAreRefused)
{
    open();
    takeEditorMidi();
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
    EXPECT_EQ (ons[0].second, juce::MidiMessage::floatValueToMidiByte (0.8f));
    EXPECT_EQ (test::notesOff (midi).size(), 3u) << "release ends every note";

    auto& browser = *editor->getPatchBrowser();
    reply = send ("2\nbrowser 1 delete\nbrowser 1 saveas\nbrowser 0\npatch User|Nothing", 2);
    ASSERT_TRUE (reply);
    EXPECT_EQ (reply->joinIntoString ("|"), "2|refused delete|ok|ok|missing");
    EXPECT_FALSE (browser.isVisible());
}

TEST_F (CaptureHook, AnOversizedCommandFileIsDeletedUnread)
{
    open();
    juce::String text ("1\n");
    while (text.length() <= (int) capture::maxCommandFileBytes)
        text << "zoom 200\n";
    EXPECT_FALSE (send (text, 1));
    EXPECT_EQ (editor->getWidth(), 1236);
    EXPECT_TRUE (send ("1\nzoom 100", 1)) << "the number was not taken";
}

TEST_F (CaptureHook, ACommandFileThatIsAFifoIsDeletedUnreadWithoutWaiting)
{
    // Opening a FIFO to read it waits for a writer: the poll would hold the
    // message thread until one came.
    open();
    const auto command = folder.getChildFile ("command.txt");
    ASSERT_EQ (::mkfifo (command.getFullPathName().toRawUTF8(), 0600), 0);
    editor->getCapturePoll()->timerCallback();
    EXPECT_FALSE (command.exists());
    EXPECT_TRUE (send ("1\nzoom 100", 1));
}

TEST_F (CaptureHook, OnlyAPrivateFolderOfTheUserStartsTheHook)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0770), 0);
    open();
    EXPECT_EQ (editor->getCapturePoll(), nullptr) << "a folder others may write to";
    close();

    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);
    if (geteuid() == 0)
    {
        ASSERT_EQ (chown (folder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        open();
        EXPECT_EQ (editor->getCapturePoll(), nullptr) << "a folder of another user";
        close();
        ASSERT_EQ (chown (folder.getFullPathName().toRawUTF8(), 0, 0), 0);
    }

    const auto link = temp.folder().getChildFile ("link");
    ASSERT_TRUE (folder.createSymbolicLink (link, true));
    useFolder (link.getFullPathName());
    open();
    EXPECT_EQ (editor->getCapturePoll(), nullptr) << "a link to a folder";
    close();

    for (const char* path : { "", "relative/folder" })
    {
        useFolder (path);
        open();
        EXPECT_EQ (editor->getCapturePoll(), nullptr) << path;
        close();
    }

    useFolder (folder.getFullPathName());
    open();
    EXPECT_NE (editor->getCapturePoll(), nullptr);
}

TEST (CaptureParsing, TokensNumbersAndNames)
{
    EXPECT_EQ (capture::tokens ("a  \"b c\" d").joinIntoString ("|"), "a||\"b c\"|d");
    EXPECT_EQ (capture::tokens ("").size(), 0);
    EXPECT_EQ (capture::unquoted ("\"b c\""), "b c");
    EXPECT_EQ (capture::leadingInt ("-12x"), -12);
    EXPECT_EQ (capture::leadingInt ("x12"), 0);
    EXPECT_EQ (capture::leadingInt ("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_DOUBLE_EQ (capture::leadingReal ("0.5 more", 2.0), 0.5);
    EXPECT_DOUBLE_EQ (capture::leadingReal ("none", 2.0), 2.0);
    EXPECT_DOUBLE_EQ (capture::leadingReal ("1e999", 2.0), 2.0);
    for (const char* bad : { "", ".", "..", "a/b", "a\\b", ".png", "a\tb" })
        EXPECT_FALSE (capture::isPlainFileName (bad)) << bad;
    EXPECT_TRUE (capture::isPlainFileName ("shot 1.png"));
}
} // namespace brevalon
