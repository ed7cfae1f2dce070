// The three modulator panels in the editor: reached by the audit, driven by
// the capture hook, and gone with the editor.

#include "../../editor/EditorTestSupport.h"

#include "platform/Platform.h"
#include "support/TestEnvironment.h"
#include "ui/controls/Popover.h"
#include "ui/editor/AuditReport.h"
#include "ui/editor/CaptureHook.h"
#include "ui/pages/modulation/ModulatorPanel.h"

namespace brevalon
{
// Runs real editors against the capture hook through files in a temporary folder: send() writes a
// numbered command, fires the hook's poll by hand and reads the reply with the same number. The
// tests then compare the panels, the processor's selected source and the written images with what
// was asked. The processor outlives each editor, so a test can still read it after close().
class ModulatorPanelsInEditor : public test::EditorTest
{
protected:
    ModulatorPanelsInEditor()
    {
        folder = temp.folder().getChildFile ("capture");
        const auto path = folder.getFullPathName();
        // The lookup keeps its own copy of the path and answers nullopt for every other name, so a
        // variable set on the machine cannot change a test that reads through it.
        platform::testing::setEnvironmentLookup ([path] (const juce::String& name) -> std::optional<juce::String>
                                                 {
                                                     if (name == "BREVALON_CAPTURE")
                                                         return path;
                                                     return std::nullopt;
                                                 });
    }

    ~ModulatorPanelsInEditor() override
    {
        // The editor closes while the lookup and the temporary folder still exist: members are
        // destroyed only after this body, and the base class after them.
        close();
        platform::testing::setEnvironmentLookup ({});
    }

    // One command file through the hook; the reply's lines.
    juce::StringArray send (const juce::String& commands, int sequence)
    {
        // The number on the first line also names the reply file, so each send() within a test
        // needs a new one or it could read an older reply.
        EXPECT_TRUE (folder.getChildFile ("command.txt").replaceWithText (juce::String (sequence) + "\n" + commands));
        // Called directly, so no test has to wait for the timer before reading the reply.
        editor->getCapturePoll()->timerCallback();
        juce::StringArray lines;
        // A reply holds the number, then one line per command. A file that is absent reads as
        // empty text and gives an empty array.
        lines.addTokens (folder.getChildFile ("reply-" + juce::String (sequence) + ".txt").loadFileAsString(), "\n", {});
        return lines;
    }

    test::ScopedTempFolder temp;
    juce::File folder;
};

TEST_F (ModulatorPanelsInEditor, TheAuditReachesEveryControlOfTheThreePanels)
{
    open();
    const auto controls = audit::controlIds (editor->getContent());
    const auto text = audit::reachabilityText (controls, audit::registeredIds (*processor));
    int checked = 0;
    for (const auto& table : { specs::lfoEntries(), specs::trackerEntries(), specs::envelopeEntries() })
        for (const auto& e : table)
            for (const auto* list : { &e.controls, &e.extraControls, &e.modeControls })
                for (const auto& spec : *list)
                {
                    const juce::String id (spec.parameterId);
                    EXPECT_EQ (controls.count (id), 1u) << id;
                    // With the line breaks and indent around it the id must fill a whole line, so
                    // a longer id that merely contains it does not match.
                    EXPECT_FALSE (text.contains ("\r\n    " + id + "\r\n")) << id;
                    ++checked;
                }
    // Keeps the loops from passing on empty tables.
    EXPECT_GT (checked, 200);
}

TEST_F (ModulatorPanelsInEditor, CaptureCommandsSelectThePagesAndPublishTheirSources)
{
    open();
    ASSERT_NE (editor->getCapturePoll(), nullptr);
    auto& lfo = *editor->getLfoPanel();
    auto& envelopes = *editor->getEnvelopePanel();
    auto& trackers = *editor->getTrackerPanel();

    auto reply = send ("page 0\nlfo 3", 1);
    EXPECT_EQ (reply.joinIntoString ("|"), "1|ok|ok");
    EXPECT_EQ (editor->getDrawerPage(), 0);
    EXPECT_TRUE (lfo.isVisible());
    EXPECT_EQ (lfo.currentPage(), 3);
    // Pages count from 0 and the LFO sources start at 4, so page 3 gives 4 + 3 = 7.
    EXPECT_EQ (processor->selectedModSource.load(), 7) << "LFO 4";

    reply = send ("envpage 12", 2);
    EXPECT_EQ (reply.joinIntoString ("|"), "2|ok");
    // An envelope's page index is not its number: page 12 is ENV 3, whose source is 2.
    EXPECT_EQ (envelopes.entry (envelopes.currentPage()).title, "ENV 3");
    EXPECT_EQ (processor->selectedModSource.load(), 2);

    reply = send ("page 5\nrail 2", 3);
    EXPECT_EQ (reply.joinIntoString ("|"), "3|ok|ok");
    EXPECT_TRUE (trackers.isVisible());
    EXPECT_EQ (trackers.entry (trackers.currentPage()).title, "TRK 2");
    EXPECT_EQ (processor->selectedModSource.load(), 30);
}

// Both panels of the split view put their controls on one 56-px grid, at
// either zoom.
TEST_F (ModulatorPanelsInEditor, BothPanelsShareOneGridAtEveryZoom)
{
    open();
    for (int zoom : { 100, 200 })
    {
        // The zoom doubles as the sequence number, which keeps the two rounds' replies apart.
        const auto reply = send ("page 0\nzoom " + juce::String (zoom) + "\nsnap grid" + juce::String (zoom) + ".png", zoom);
        ASSERT_EQ (reply.size(), 4) << reply.joinIntoString ("|");
        EXPECT_EQ (reply[1], "ok");
        EXPECT_EQ (reply[2], "ok");
        EXPECT_TRUE (folder.getChildFile ("grid" + juce::String (zoom) + ".png").existsAsFile());
        int checked = 0;
        for (auto* panel : { editor->getLfoPanel(), editor->getEnvelopePanel() })
        {
            ASSERT_TRUE (panel->isVisible());
            const auto& page = panel->page (panel->currentPage());
            for (const auto* list : { &page.controls, &page.modeControls })
                for (const auto& c : *list)
                {
                    // A control's x is relative to its panel, so the panel's own x is added.
                    // Controls sit 2 px past a grid line: a sum of 58 gives 56, remainder 0.
                    EXPECT_EQ ((panel->getX() + c->getX() - 2) % 56, 0) << zoom << " " << c->parameterId();
                    EXPECT_GT (c->getWidth(), 0);
                    ++checked;
                }
        }
        // An exact total, 18, so a page with missing controls cannot pass unnoticed.
        EXPECT_EQ (checked, 6 + 4 + 7 + 1);
    }
}

// Open and close a hundred times: every panel goes with its editor, with its
// popover and the selected source left as the last editor published it.
TEST_F (ModulatorPanelsInEditor, OpeningAndClosingAHundredTimesLeavesNoPanelBehind)
{
    for (int round = 0; round < 100; ++round)
    {
        auto& e = open();
        // Safe pointers turn null when their component is deleted, so they can be checked after
        // close().
        juce::Component::SafePointer<juce::Component> panels[] { e.getLfoPanel(), e.getEnvelopePanel(), e.getTrackerPanel() };
        e.getLfoPanel()->selectPage (round % 6, true);
        close();
        for (auto& p : panels)
            EXPECT_EQ (p.getComponent(), nullptr);
        // The last round, 99, selects page 3 and leaves source 7.
        EXPECT_EQ (processor->selectedModSource.load(), 4 + round % 6);
    }
    EXPECT_EQ (Popover::liveCount(), 0);
}
} // namespace brevalon
