// The play page and the play strip in the editor: reached by the audit, shown
// through the capture hook.

#include "../../editor/EditorTestSupport.h"

#include "platform/Platform.h"
#include "support/TestEnvironment.h"
#include "ui/editor/AuditReport.h"
#include "ui/editor/CaptureHook.h"
#include "ui/pages/sources/PlayPage.h"

namespace brevalon
{
namespace
{
    // Gathers the ids of both control lists of each group and of the strip, each id once. The two
    // overlap: "voice-mono" sits on the VOICE card and on the strip, so a plain add would count it
    // twice.
    juce::StringArray playParameterIds()
    {
        juce::StringArray ids;
        for (const auto& group : playGroups())
            for (const auto* list : { &group.controls, &group.secondControls })
                for (const auto& spec : *list)
                    ids.addIfNotAlreadyThere (spec.parameterId);
        for (const auto& spec : playStripSpecs())
            ids.addIfNotAlreadyThere (spec.parameterId);
        return ids;
    }
} // namespace

class PlayPageInEditor : public test::EditorTest
{
protected:
    PlayPageInEditor()
    {
        folder = temp.folder().getChildFile ("capture");
        const auto path = folder.getFullPathName();
        // The lookup must be in place before a test calls open(). The path is captured by value
        // because the lambda outlives this constructor; names other than BREVALON_CAPTURE read as
        // unset.
        platform::testing::setEnvironmentLookup ([path] (const juce::String& name) -> std::optional<juce::String>
                                                 {
                                                     if (name == "BREVALON_CAPTURE")
                                                         return path;
                                                     return std::nullopt;
                                                 });
    }

    ~PlayPageInEditor() override
    {
        // close() runs in the destructor body, while temp and folder still exist; the members are
        // destroyed only afterwards. The lookup is not owned by the fixture, so it has to be reset
        // by hand.
        close();
        platform::testing::setEnvironmentLookup ({});
    }

    // One command file through the hook; the reply's lines.
    juce::StringArray send (const juce::String& commands, int sequence)
    {
        // The first line carries the sequence number, which also names the reply file, so each
        // call in a test needs its own number. Calling timerCallback() directly spares the wait
        // for the timer.
        EXPECT_TRUE (folder.getChildFile ("command.txt").replaceWithText (juce::String (sequence) + "\n" + commands));
        editor->getCapturePoll()->timerCallback();
        juce::StringArray lines;
        // A reply file that was not written loads as an empty string and gives no lines, which the
        // size check in the test then catches.
        lines.addTokens (folder.getChildFile ("reply-" + juce::String (sequence) + ".txt").loadFileAsString(), "\n", {});
        return lines;
    }

    test::ScopedTempFolder temp;
    juce::File folder;
};

TEST_F (PlayPageInEditor, TheAuditReachesEveryParameterOfThePageAndTheStrip)
{
    open();
    const auto controls = audit::controlIds (editor->getContent());
    const auto text = audit::reachabilityText (controls, audit::registeredIds (*processor));
    const auto ids = playParameterIds();
    EXPECT_EQ (ids.size(), 12);
    for (const auto& id : ids)
    {
        EXPECT_EQ (controls.count (id), 1u) << id;
        // The id is searched for as a whole line, indent and line ends included, so an id that is
        // only part of a longer one cannot match.
        EXPECT_FALSE (text.contains ("\r\n    " + id + "\r\n")) << id;
    }
}

TEST_F (PlayPageInEditor, RaiseAndPageFiveShowThePageAndTheStripShowsInEveryLayout)
{
    open();
    ASSERT_NE (editor->getCapturePoll(), nullptr);
    auto* strip = editor->getPlayStrip();
    ASSERT_NE (strip, nullptr);
    EXPECT_TRUE (strip->isVisible());
    EXPECT_EQ (strip->getBounds().getWidth(), 205);
    EXPECT_GT (strip->getHeight(), 40);
    for (auto* c : strip->getKnobs())
        EXPECT_FALSE (c->getBounds().isEmpty());

    const auto reply = send ("raise 1\npage 5\nsnap play.png", 1);
    ASSERT_EQ (reply.size(), 4) << reply.joinIntoString ("|");
    EXPECT_EQ (reply[1], "ok");
    EXPECT_EQ (reply[2], "ok");
    EXPECT_NE (reply[3], "failed");
    EXPECT_TRUE (folder.getChildFile ("play.png").existsAsFile());

    auto* page = editor->getPlayPage();
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (editor->isTallLayout());
    EXPECT_TRUE (page->isVisible());
    ASSERT_EQ (page->getCards().size(), 4u);
    // The running right edge: each card must start at or after the end of the one before, so none
    // overlap, and after the loop it must equal the page width.
    int right = 0;
    for (const auto& card : page->getCards())
    {
        EXPECT_GE (card->getX(), right) << card->getTitle();
        EXPECT_GT (card->getWidth(), 100) << card->getTitle();
        right = card->getRight();
        for (const auto& cell : card->getCells())
            EXPECT_TRUE (card->getLocalBounds().contains (cell.control->getBounds())) << card->getTitle();
    }
    EXPECT_EQ (right, page->getWidth());
    EXPECT_TRUE (strip->isVisible()) << "raised";
    EXPECT_EQ (strip->getBounds().getWidth(), 205);

    // The page and strip pointers from above are used again, so both components must survive
    // lowering and zooming.
    send ("raise 0\nzoom 200", 2);
    EXPECT_FALSE (page->isVisible());
    EXPECT_TRUE (strip->isVisible()) << "lowered, at 200 %";
    EXPECT_EQ (strip->getBounds().getWidth(), 205);
}
} // namespace brevalon
