/*
 * Checks the pattern page inside a whole editor, where capture commands given as text bring it up
 * and choose its section. A factory sound and an undo change the processor's pattern without going
 * through the page. The page holds its own copy, so these tests call onFrame() to let it take over
 * the processor's pattern before they look at it.
 */
#include "../../editor/EditorTestSupport.h"
#include "PatternTestSupport.h"

#include "library/FactorySounds.h"
#include "library/PatternStorage.h"
#include "ui/controls/ParameterControl.h"
#include "ui/editor/AuditReport.h"
#include "ui/pages/pattern/PatternPage.h"

namespace brevalon
{
class PatternInTheEditor : public test::EditorTest
{
protected:
    // Pages share their view settings across the process, so they outlive the editor; forgetting
    // them keeps one test's view out of the next.
    ~PatternInTheEditor() override { PatternPage::forgetSharedViewSettings(); }
};

TEST_F (PatternInTheEditor, TheCaptureHookStagesTheSectionsAndShowsTheirControls)
{
    auto& e = open();
    auto* page = e.getPatternPage();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (e.runCaptureCommand ("page 3"), "ok");
    EXPECT_TRUE (page->isVisible()) << "the drawer shows the page";

    EXPECT_EQ (e.runCaptureCommand ("pattern expand"), "ok");
    EXPECT_TRUE (page->expanded);
    EXPECT_TRUE (e.isDrawerRaised()) << "the page's expansion raises the drawer";
    EXPECT_EQ (page->getHeight(), 587);
    // Expanding from the sequencer section shows the last lane, here lane 1, so its three controls
    // follow the three of the sequence.
    EXPECT_EQ (test::shownControlIds (*page), juce::StringArray ({ "seq-rate", "seq-swing", "seq-gate", "lane1-level",
                                                           "lane1-rate", "lane1-length" }));

    EXPECT_EQ (e.runCaptureCommand ("pattern arp"), "ok");
    EXPECT_EQ (page->section, 5);
    EXPECT_EQ (test::shownControlIds (*page).size(), 3 + 3 + 16);

    EXPECT_EQ (e.runCaptureCommand ("pattern lane2"), "ok");
    EXPECT_EQ (page->section, 2);
    EXPECT_EQ (test::shownControlIds (*page), juce::StringArray ({ "seq-rate", "seq-swing", "seq-gate", "lane2-level",
                                                           "lane2-rate", "lane2-length" }));
}

TEST_F (PatternInTheEditor, TheAuditFindsNoPatternParameterUnreached)
{
    auto& e = open();
    const auto text = audit::reachabilityText (audit::controlIds (e.getContent()), audit::registeredIds (*processor));
    // The id is searched for as a whole line of the report, so one that is only the beginning of a
    // longer id does not match.
    for (const auto& id : patternstorage::settingIds())
        EXPECT_FALSE (text.contains ("\r\n    " + id + "\r\n")) << id;
}

TEST_F (PatternInTheEditor, AFactorySequenceSoundShowsItsNotes)
{
    auto& e = open();
    juce::String state;
    for (const auto& sound : patchstorage::bakedInFactorySounds())
        if (sound.path == "Factory/Sequence" && sound.name == "Acid Line")
            if (auto xml = juce::parseXML (sound.text))
                if (auto* holder = xml->getChildByName ("STATE"); holder != nullptr && holder->getFirstChildElement() != nullptr)
                    state = holder->getFirstChildElement()->toString();
    ASSERT_TRUE (state.isNotEmpty());
    ASSERT_TRUE (processor->applyPatchXml (state));
    EXPECT_EQ (e.runCaptureCommand ("page 3"), "ok");
    auto* page = e.getPatternPage();
    page->onFrame();
    ASSERT_FALSE (page->pattern.notes.empty());
    EXPECT_EQ (page->pattern, processor->getSequencerPattern());

    // Its notes are drawn: the note colour fills part of the grid.
    page->topPitch = juce::jlimit (24, 84, page->pattern.notes.front().pitch + 4);
    // topPitch was set by hand, so the layout is redone before painting. The first note then lies
    // four rows below the top, unless the limits 24 and 84 step in.
    page->resized();
    const auto image = test::paintComponent (*page);
    int warm = 0;
    const auto grid = page->noteGridArea;
    for (int y = grid.getY(); y < grid.getBottom(); ++y)
        for (int x = grid.getX(); x < grid.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getRed() > 120 && c.getRed() > c.getBlue() + 50)
                ++warm;
    EXPECT_GT (warm, 40);
}

TEST_F (PatternInTheEditor, AnUndoShowsOnThePageAtTheNextFrame)
{
    auto& e = open();
    auto* page = e.getPatternPage();
    // Undo needs a state to return to: without this wait the empty pattern might not be recorded
    // before the edit. The second wait lets the edit become a step of its own.
    tick (BrevalonEditor::settleTicksAfterChange + 2); // the baseline snapshot
    SequencerPattern pattern;
    pattern.notes.push_back ({ 0, 1260, 60, 0.8f });
    page->pattern = pattern;
    page->pushPattern();
    tick (BrevalonEditor::settleTicksAfterChange + 2);
    ASSERT_GT (e.undoSteps(), 0);
    e.undo();
    page->onFrame();
    EXPECT_TRUE (page->pattern.notes.empty());
    e.redo();
    page->onFrame();
    EXPECT_EQ (page->pattern, pattern);
}
} // namespace brevalon
