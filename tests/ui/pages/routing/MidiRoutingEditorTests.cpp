// The MIDI page in the editor: LEARN through the processor's message-thread
// poll, the page shown by the capture hook and a click on the rail's MIDI tab,
// and its parameters reached by the audit.

#include "../../editor/EditorTestSupport.h"
#include "../../controls/ControlTestSupport.h"

#include "ui/editor/AuditReport.h"
#include "ui/editor/PageRail.h"
#include "ui/pages/routing/RoutingPages.h"

namespace brevalon
{
// Drives the MIDI page inside the complete editor, so that a click, a processed MIDI block and the
// message loop work together as in use. Each test calls open() first, because midiPage() reaches
// the page through the editor's routing bridge, and then checks the pointer before using it.
class MidiPageInEditor : public test::CaptureEditorTest
{
protected:
    // The page is asked for by index, 1 being the same number that selectPage takes below. The
    // cast gives null if another type of page sits there, which is why the tests assert on the
    // result.
    MidiRoutingPage* midiPage() { return dynamic_cast<MidiRoutingPage*> (editor->getRoutingBridge()->page (1)); }

    const RoutingPage::Region* regionOf (MidiRoutingPage& page, int id) { return page.regionAtIndex (page.regionIndexOf (id)); }
};

TEST_F (MidiPageInEditor, LearnTakesTheNextControllerThroughTheProcessorsPoll)
{
    open();
    auto* page = midiPage();
    ASSERT_NE (page, nullptr);
    page->setSize (964, 228);

    // LEARN of slot 3 on: a click on its toggle, as one gesture.
    const RoutingPage::Region* learn = nullptr;
    // The kind and caption are tested before the binding is followed, so only LEARN toggles have
    // their parameter looked at. The parameter id then tells the slots apart, as the caption alone
    // does not.
    for (int i = 0; i < page->regionCount(); ++i)
        if (page->regionAtIndex (i)->kind == RoutingPage::toggleRegion && page->regionAtIndex (i)->caption == "LEARN"
            && page->regionAtIndex (i)->binding->getParameter()->paramID == "cc3-learn")
            learn = page->regionAtIndex (i);
    ASSERT_NE (learn, nullptr);
    page->mouseDown (test::dragEvent (*page, learn->area.getCentre(), learn->area.getCentre()));
    page->mouseUp (test::dragEvent (*page, learn->area.getCentre(), learn->area.getCentre(), {}));
    ASSERT_GT (parameter ("cc3-learn")->getValue(), 0.5f);

    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);
    processor->processBlock (buffer, midi);
    // processBlock has seen controller 74, yet the toggle must still be on: the parameter is
    // changed later, outside the audio call.
    EXPECT_TRUE (processor->midiLearn.isPending()) << "the audio thread only flags it";
    EXPECT_GT (parameter ("cc3-learn")->getValue(), 0.5f);

    // The processor's own poll hands it over on the message thread.
    test::pumpMessages (150);
    EXPECT_FALSE (processor->midiLearn.isPending());
    EXPECT_LT (parameter ("cc3-learn")->getValue(), 0.5f);
    page->timerCallback();
    // The region is looked up after the tick, so its text reflects the number just learned. The
    // offset 3 goes with cc3-learn.
    const auto* number = regionOf (*page, MidiRoutingPage::controllerNumberBase + 3);
    ASSERT_NE (number, nullptr);
    EXPECT_EQ (RoutingPage::regionValueText (*number), "CC 74");
}

TEST_F (MidiPageInEditor, TheRailShowsItShortAndRaisedAndTheAuditReachesItsParameters)
{
    open();
    auto* page = midiPage();
    ASSERT_NE (page, nullptr);
    const auto controls = audit::controlIds (editor->getContent());
    const auto text = audit::reachabilityText (controls, audit::registeredIds (*processor));
    for (const auto& id : MidiRoutingPage::bindingIds())
    {
        EXPECT_EQ (controls.count (id), 1u) << id;
        // The id is searched with its indent and both line breaks, so an id that is only part of a
        // longer one does not match.
        EXPECT_FALSE (text.contains ("\r\n    " + id + "\r\n")) << id;
    }

    auto reply = send ("page 4", 1);
    ASSERT_EQ (reply.size(), 2) << reply.joinIntoString ("|");
    auto* rail = editor->getRoutingBridge();
    rail->selectPage (1);
    test::pumpMessages (50);
    EXPECT_EQ (rail->currentPage(), 1);
    // The first picture is taken before the raise and the second after it, so the height checks
    // below see the raised page.
    reply = send ("snap midi.png\nraise 1\nsnap midi-tall.png", 2);
    ASSERT_EQ (reply.size(), 4) << reply.joinIntoString ("|");
    EXPECT_TRUE (folder.getChildFile ("midi.png").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("midi-tall.png").existsAsFile());
    EXPECT_TRUE (page->isVisible());
    EXPECT_GE (page->getHeight(), MidiRoutingPage::tallHeight) << "raised: the INPUT section";
    EXPECT_FALSE (page->getInputArea().isEmpty());
}
} // namespace brevalon
