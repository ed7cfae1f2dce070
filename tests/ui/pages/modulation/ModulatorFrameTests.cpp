// The panels' frame updates, driven frame by frame on a hosted processor whose
// published values the tests write: what each frame repaints (the canvas, the
// page column or nothing), the histories, the eased levels, the time window
// and the source trace.

#include "ModulatorTestSupport.h"

#include "../../editor/EditorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "ui/editor/InterfaceSettings.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"

#include <functional>

namespace brevalon
{
namespace
{
    // Records every area a component asks to repaint (its children's
    // included) and paints it as it would paint without one.
    class FrameRepaintLog : public juce::CachedComponentImage
    {
    public:
        explicit FrameRepaintLog (juce::Component& c) : owner (c) {}
        void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
        bool invalidateAll() override
        {
            areas.push_back (owner.getLocalBounds());
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.push_back (area);
            return true;
        }
        void releaseResources() override {}

        juce::Component& owner;
        std::vector<juce::Rectangle<int>> areas;
    };

    // What one frame repainted: "canvas", "column", "canvas column", any other
    // area by its rectangle, or "nothing".
    juce::String runFrame (ModulatorPanel& panel, FrameRepaintLog& log)
    {
        log.areas.clear();
        panel.onFrame();
        const auto inside = [&panel] (juce::Rectangle<int> r) { return r.getIntersection (panel.getLocalBounds()); };
        juce::StringArray kinds;
        for (const auto& a : log.areas)
            kinds.addIfNotAlreadyThere (a == inside (panel.canvasBounds())    ? "canvas"
                                        : a == inside (panel.pageColumnArea()) ? "column"
                                                                               : a.toString());
        kinds.sort (false);
        return kinds.isEmpty() ? juce::String ("nothing") : kinds.joinIntoString (" ");
    }

    class ModulatorFrameTest : public test::ModulatorTest
    {
    protected:
        ModulatorFrameTest()
        {
            ease::clockMs = &test::ManualClock::read;
            test::ManualClock::nowMs = 1000.0;
        }

        ~ModulatorFrameTest() override
        {
            if (panel != nullptr)
                host.removeChildComponent (panel.get());
            host.removeFromDesktop();
            ease::clockMs = &juce::Time::getMillisecondCounterHiRes;
            ease::animationTimeFactor = 1.0;
            trailsEnabled = true;
        }

        // A panel of the kind and height on the page titled so, in a window,
        // with the route counts taken as painting takes them. False when there
        // is no display.
        bool show (Kind kind, int height, const char* pageTitle = nullptr)
        {
            if (! test::ensureWindowManager())
                return false;
            if (panel != nullptr)
                host.removeChildComponent (panel.get());
            panel = makePanel (kind, { 0, 0, 618, height });
            if (pageTitle != nullptr)
                panel->selectPage (pageTitled (*panel, pageTitle), false);
            log = new FrameRepaintLog (*panel);
            panel->setCachedComponentImage (log);
            host.setSize (618, height);
            host.addAndMakeVisible (*panel);
            if (! host.isOnDesktop())
            {
                EXPECT_TRUE (test::showOnDesktop (host, 0)) << "the window did not show";
            }
            panel->refreshRouteCounts();
            return panel->isShowing();
        }

        juce::String frame()
        {
            test::ManualClock::nowMs += 16.0;
            return runFrame (*panel, *log);
        }

        // Frames until one repaints nothing (at most 200); false when none does.
        bool settle()
        {
            for (int i = 0; i < 200; ++i)
                if (frame() == "nothing")
                    return true;
            return false;
        }

        int framesRepainting (int frames, const juce::String& what)
        {
            int n = 0;
            for (int i = 0; i < frames; ++i)
                n += frame() == what ? 1 : 0;
            return n;
        }

        void setLevel (int envelope, float level) { processor.display.envelopes[0][(size_t) envelope].store (level); }
        void setBank (int destination, float value) { processor.matrix.globalModulation[(size_t) destination].store (value); }

        bool minimise (bool minimised)
        {
            auto* peer = host.getPeer();
            if (peer == nullptr)
                return false;
            peer->setMinimised (minimised);
            for (int waited = 0; peer->isMinimised() != minimised && waited < 5000; waited += 20)
                test::pumpMessages (20);
            return peer->isMinimised() == minimised;
        }

        juce::Component host;
        std::unique_ptr<ModulatorPanel> panel;
        FrameRepaintLog* log = nullptr; // owned by the panel
    };
} // namespace

// Each case puts a panel on screen, then runs steps: a change of what the
// processor publishes (or of the panel), one frame, and what it repainted.
TEST_F (ModulatorFrameTest, EachFrameRepaintsOnlyWhatMoved)
{
    struct Step
    {
        std::function<void()> change;
        juce::String repainted;
    };
    struct Case
    {
        const char* name;
        Kind kind;
        int height;
        const char* page;
        std::vector<Step> steps;
    };
    const auto nothingNew = [] {};
    const auto phase = [this] (float p)
    {
        return [this, p]
        {
            processor.lfoDisplayPhases[0].store (p);
            // Far apart in time the shown phase is the published one, without run-on.
            juce::Thread::sleep (260);
        };
    };
    const auto voices = [this] (std::vector<float> keys)
    {
        return [this, keys]
        {
            for (size_t i = 0; i < keys.size(); ++i)
            {
                processor.display.keys[i].store (keys[i]);
                processor.display.sounding[i].store (true);
            }
            processor.display.count.store ((int) keys.size());
        };
    };
    const auto expectNoWork = [this]
    {
        EXPECT_TRUE (panel->activityHistory.empty());
        EXPECT_EQ (panel->activityWriteIndex, 0);
        EXPECT_EQ (panel->getLastFrameMs(), 0.0);
        EXPECT_EQ (panel->getMasterEnvSeen()[0], -1.0f);
    };

    const Case cases[] = {
        { "hidden", Kind::envelope, 319, "ENV 1",
          { { [this] { panel->setVisible (false); }, "nothing" },
            { expectNoWork, "nothing" } } },
        { "minimised", Kind::envelope, 319, "ENV 1",
          { { [this] { ASSERT_TRUE (minimise (true)) << "the window did not minimise"; }, "nothing" },
            { expectNoWork, "nothing" },
            { [this] { ASSERT_TRUE (minimise (false)); }, "canvas column" } } },
        { "318 px: no history, no master watch", Kind::lfo, 318, "LFO 1",
          { { nothingNew, "canvas" }, // the first phase
            { [this]
              {
                  EXPECT_TRUE (panel->activityHistory.empty());
                  EXPECT_EQ (panel->getMasterEnvSeen()[2], -1.0f);
                  set ("master-env-sustain", 0.9f);
              },
              "nothing" } } },
        { "319 px: both", Kind::lfo, 319, "LFO 1",
          { { nothingNew, "canvas column" }, // the first phase; the master settings first seen
            { [this]
              {
                  EXPECT_EQ (panel->activityHistory.size(), (size_t) 64 * 6);
                  EXPECT_EQ (panel->getMasterEnvSeen()[2], value ("master-env-sustain"));
              },
              "nothing" },
            { [this] { set ("master-env-sustain", 0.3f); }, "column" },
            { nothingNew, "nothing" },
            { [this] { set ("master-env-release", 0.1f); }, "column" },
            { nothingNew, "nothing" } } },
        { "tracker without voices", Kind::tracker, 230, "TRK 1",
          { { [this] { set ("track1-source", 0.1f); }, "canvas" }, // "Note"; fingerprint 0 after -1
            { nothingNew, "nothing" },
            { voices ({ 0.5f, 0.6f }), "canvas" },
            { nothingNew, "nothing" },
            { voices ({ 0.5f }), "canvas" },
            { voices ({}), "canvas" }, // the last voice ends
            { nothingNew, "nothing" },
            { nothingNew, "nothing" } } },
        { "LFO phase", Kind::lfo, 230, "LFO 1",
          { { phase (0.25f), "canvas" },
            { phase (0.2502f), "nothing" },
            { phase (0.2504f), "nothing" },
            { phase (0.2506f), "canvas" },
            { nothingNew, "nothing" } } },
        { "moving modulation", Kind::envelope, 230, "ENV 1",
          { { nothingNew, "canvas" }, // the first fingerprint
            { nothingNew, "nothing" },
            { [this] { setBank (1281, 0.3f); }, "canvas" },
            { nothingNew, "nothing" },
            { [this]
              {
                  setBank (1281, 0.0f);
                  setBank (1282, 0.3f);
              },
              "canvas" },
            { nothingNew, "nothing" },
            { [this]
              {
                  setBank (1282, 0.0f);
                  processor.matrix.displayVoiceModulation[1283].store (0.25f); // from the voices
              },
              "canvas" },
            { nothingNew, "nothing" } } },
        { "matrix revision", Kind::lfo, 230, "LFO 1",
          { { nothingNew, "canvas" },
            { nothingNew, "nothing" },
            { [this] { processor.matrix.setRouteAmount ("lfo2", "osc1-level", 0.4f); }, "column" },
            { nothingNew, "column" }, // until the column is painted
            { [this] { panel->refreshRouteCounts(); }, "nothing" } } },
    };

    if (! test::ensureWindowManager())
        GTEST_SKIP() << "no display";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (show (c.kind, c.height, c.page));
        int step = 0;
        for (const auto& s : c.steps)
        {
            s.change();
            EXPECT_EQ (frame(), s.repainted) << "step " << step;
            ++step;
        }
    }
}

// The histories record each page's source, and a page whose preview moves
// repaints the column until the change has scrolled through its ring.
TEST_F (ModulatorFrameTest, HistoriesAreSizedOnceAndTheirRingsWrap)
{
    if (! show (Kind::lfo, 319, "LFO 1"))
        GTEST_SKIP() << "no display";
    ASSERT_TRUE (settle());
    const auto* data = panel->activityHistory.data();

    // A new value at the write index changes the preview for 63 frames: as long
    // as the oldest slot still holds the old value.
    processor.matrix.sourceValues[4].store (0.5f);
    EXPECT_EQ (framesRepainting (70, "column"), 63);
    const int w = panel->activityWriteIndex;
    EXPECT_EQ (panel->activityHistory[(size_t) w], 0.5f);

    // LFO 2's ring holds 0.7 everywhere and LFO 1's 0.5: the write index wraps
    // from 63 to 0, where the slot before it is its own slot 63, not LFO 1's.
    processor.matrix.sourceValues[5].store (0.7f);
    std::fill (panel->activityHistory.begin() + 64, panel->activityHistory.begin() + 128, 0.7f);
    panel->activityWriteIndex = 62;
    EXPECT_EQ (frame(), "nothing");
    EXPECT_EQ (panel->activityWriteIndex, 63);
    EXPECT_EQ (frame(), "nothing");
    EXPECT_EQ (panel->activityWriteIndex, 0);
    EXPECT_EQ (frame(), "nothing");
    EXPECT_EQ (panel->activityHistory.data(), data) << "sized once";
    EXPECT_EQ (panel->activityHistory.size(), (size_t) 64 * 6);

    // An envelope page records its level over gain.
    ASSERT_TRUE (show (Kind::envelope, 319, "ENV 1"));
    processor.display.envelopes[1][2].store (0.25f);
    frame();
    const int page = pageTitled (*panel, "ENV 3");
    EXPECT_EQ (panel->activityHistory[(size_t) (page * 64 + panel->activityWriteIndex)], 0.25f);
}

// An envelope with a running voice repaints every frame; after the release it
// repaints while its glow fades and then stays still.
TEST_F (ModulatorFrameTest, ARunningEnvelopeRepaintsEveryFrameAndStopsAfterRelease)
{
    if (! show (Kind::envelope, 230, "ENV 1"))
        GTEST_SKIP() << "no display";
    ASSERT_TRUE (settle());
    setLevel (0, 0.4f);
    for (int i = 0; i < 12; ++i)
    {
        processor.display.envelopes[0][0].store (0.4f + 0.01f * (float) i);
        EXPECT_EQ (frame(), "canvas") << i;
    }
    EXPECT_EQ (panel->canvasGlow, 1.0f);
    setLevel (0, 0.4f);
    EXPECT_EQ (framesRepainting (3, "canvas"), 3) << "a level that holds still still repaints while it runs";

    setLevel (0, -1.0f);
    // 1, 0.84, ... 0.04, 0: seven frames of fading, the first also the fingerprint's.
    EXPECT_EQ (framesRepainting (7, "canvas"), 7);
    EXPECT_EQ (panel->canvasGlow, 0.0f);
    EXPECT_EQ (framesRepainting (10, "nothing"), 10);
}

// The fingerprint weighs each destination on its own: the three curves, the
// sustain (only with a sustain node, its weight used up either way), each
// linked node's level and curve, then the attack, decay and release times.
TEST_F (ModulatorFrameTest, TheFingerprintWeighsEachDestination)
{
    if (! show (Kind::envelope, 230, "ENV 1"))
        GTEST_SKIP() << "no display";
    const auto& row = envelopeStageDestinations()[0];
    processor.curveStore.setEnvelopeNodes (0, { { 0.7f, 0.9f, 0.0f, 2 }, { 0.8f, 0.5f, 0.0f, -1 } });
    for (int d : { 1281, 1282, 1283, row[2], 1335 + 2, 1351 + 2, row[0], row[1], row[3] })
        setBank (d, 0.1f);
    setBank (1335 + 3, 0.5f); // a link no node has
    setLevel (0, -1.0f);

    struct Case
    {
        float mode;
        float expected;
    };
    const Case cases[] = {
        { 0.1f, -97.0f + 0.1f * 45.0f },           // "Sustain": weights 1 to 9
        { 3.5f / 4.0f, -97.0f + 0.1f * (45.0f - 4.0f) }, // mode 3 has no sustain node
    };
    for (const auto& c : cases)
    {
        set ("modenv1-mode", c.mode);
        EXPECT_EQ (frame(), "canvas") << c.mode; // stage times are modulated
        EXPECT_NEAR (panel->getShownEnvelopeSum(), c.expected, 1.0e-4f) << c.mode;
    }
    setLevel (0, 0.5f);
    frame();
    EXPECT_NEAR (panel->getShownEnvelopeSum(), 97.0f * 0.5f + 0.1f * 41.0f, 1.0e-4f);
}

// The canvas glow and the node fade move 0.16 a frame toward their targets
// and stop repainting once there.
TEST_F (ModulatorFrameTest, GlowAndNodeFadeStepTowardTheirTargets)
{
    if (! show (Kind::envelope, 230, "ENV 1"))
        GTEST_SKIP() << "no display";
    ASSERT_TRUE (settle());

    struct Pointer
    {
        const char* name;
        std::function<void (bool)> set;
    };
    const Pointer pointers[] = {
        { "hover", [this] (bool on) { panel->canvasHovered = on; } },
        { "node drag", [this] (bool on) { panel->draggedNode = on ? 1 : -1; } },
        { "segment bend", [this] (bool on) { panel->draggedSegment = on ? 2 : -1; } },
        { "handle drag", [this] (bool on) { panel->draggedTarget = on ? ModulatorPanel::sustainTarget : -1; } },
        { "group move", [this] (bool on) { panel->groupMoving = on; } },
        { "rubber band", [this] (bool on) { panel->bandActive = on; } },
        { "source hovering", [this] (bool on)
          {
              const juce::DragAndDropTarget::SourceDetails details { "lfo1", panel.get(), panel->canvasBounds().getCentre() };
              if (on)
                  panel->itemDragEnter (details);
              else
                  panel->itemDragExit (details);
          } },
    };
    for (const auto& p : pointers)
    {
        SCOPED_TRACE (p.name);
        p.set (true);
        for (int i = 1; i <= 6; ++i)
        {
            EXPECT_EQ (frame(), "canvas");
            EXPECT_NEAR (panel->nodeFade, 0.16f * (float) i, 1.0e-5f);
        }
        EXPECT_EQ (frame(), "canvas");
        EXPECT_EQ (panel->nodeFade, 1.0f);
        EXPECT_EQ (frame(), "nothing");
        p.set (false);
        EXPECT_EQ (framesRepainting (7, "canvas"), 7);
        EXPECT_EQ (panel->nodeFade, 0.0f);
        EXPECT_EQ (frame(), "nothing");
    }
    EXPECT_EQ (panel->canvasGlow, 0.0f);

    // A route into a target lights the glow (and the routed canvas repaints
    // every frame); without it the glow fades and the canvas comes to rest.
    processor.matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.4f);
    panel->refreshRouteCounts();
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_EQ (frame(), "canvas");
        EXPECT_NEAR (panel->canvasGlow, 0.16f * (float) i, 1.0e-5f);
    }
    processor.matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.0f);
    panel->refreshRouteCounts();
    EXPECT_EQ (framesRepainting (3, "canvas"), 3);
    EXPECT_EQ (panel->canvasGlow, 0.0f);
    EXPECT_EQ (frame(), "nothing");

    // At half the animation speed a step is half as long.
    ease::animationTimeFactor = 2.0;
    panel->canvasHovered = true;
    frame();
    EXPECT_NEAR (panel->nodeFade, 0.08f, 1.0e-5f);
}

// The time window eases toward its target with a time constant of 140 ms
// times the animation factor, follows at once while the curve is edited, and
// the tool strips refresh when it leaves or reaches its default.
TEST_F (ModulatorFrameTest, TheTimeWindowEasesAndFollowsEditsAtOnce)
{
    if (! test::ensureWindowManager())
        GTEST_SKIP() << "no display";
    panel = envelopeOnePanel();
    log = new FrameRepaintLog (*panel);
    panel->setCachedComponentImage (log);
    host.setSize (618, 230);
    host.addAndMakeVisible (*panel);
    ASSERT_TRUE (test::showOnDesktop (host, 0));
    panel->refreshRouteCounts();
    auto& model = *panel->currentEnvelopeModel();
    ASSERT_TRUE (settle());
    EXPECT_TRUE (model.isViewAtDefault());
    const float span = model.visibleSpan();

    // Growing the release widens the window; each frame covers 16 ms of the
    // way on a logarithmic scale.
    for (double factor : { 1.0, 2.0 })
    {
        SCOPED_TRACE (factor);
        ease::animationTimeFactor = factor;
        set ("modenv1-release", curves::secondsToNormalised (0.5f));
        model.resetView();
        ASSERT_TRUE (settle());
        const float before = model.visibleSpan();
        set ("modenv1-release", curves::secondsToNormalised (3.0f));
        EXPECT_NE (frame(), "nothing");
        const float target = 1.1f * model.length();
        const double f = 16.0 / (140.0 * factor);
        EXPECT_NEAR (model.visibleSpan(), before * std::pow (target / before, (float) f), 1.0e-3f * target);
        for (int i = 0; i < 200 && frame() != "nothing"; ++i)
        {
        }
        EXPECT_NEAR (model.visibleSpan(), target, 0.002f * target);
    }
    ease::animationTimeFactor = 1.0;
    set ("modenv1-release", curves::secondsToNormalised (0.5f));
    model.resetView();
    ASSERT_TRUE (settle());
    EXPECT_NEAR (model.visibleSpan(), span, 1.0e-4f);

    // While a node drag, a segment bend, a group move or a rubber band runs,
    // a scroll shows at the next frame.
    struct Edit
    {
        const char* name;
        std::function<void (bool)> set;
    };
    const Edit edits[] = {
        { "node drag", [this] (bool on) { panel->draggedNode = on ? 1 : -1; } },
        { "segment bend", [this] (bool on) { panel->draggedSegment = on ? 2 : -1; } },
        { "group move", [this] (bool on) { panel->groupMoving = on; } },
        { "rubber band", [this] (bool on) { panel->bandActive = on; } },
    };
    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.name);
        model.zoomAround (0.5f, 0.0f);
        ASSERT_TRUE (settle());
        e.set (true);
        const float start = model.visibleStart();
        model.scrollBy (0.25f);
        EXPECT_EQ (model.visibleStart(), start) << "eased until a frame shows it";
        frame();
        EXPECT_NEAR (model.visibleStart(), start + 0.25f * model.visibleSpan(), 1.0e-5f);
        e.set (false);
        model.resetView();
        settle();
    }

    // Leaving the default and coming back refresh the tool strips (beyond the canvas).
    ASSERT_TRUE (settle());
    const auto refreshed = [] (const juce::String& repainted)
    { return repainted != "nothing" && repainted != "canvas" && repainted != "column" && repainted != "canvas column"; };
    model.scrollBy (0.1f);
    EXPECT_TRUE (refreshed (frame())) << "left the default";
    settle();
    EXPECT_FALSE (refreshed (frame()));
    model.resetView();
    EXPECT_TRUE (refreshed (frame())) << "back at the default";
    settle();
    EXPECT_FALSE (refreshed (frame()));
}

// With "uiTrails" on, the envelope canvas records the source of the handle
// under the pointer; switched off, the trace is empty at the next frame.
TEST_F (ModulatorFrameTest, TheTraceFollowsTheHoveredHandleWhileTrailsAreOn)
{
    if (! show (Kind::envelope, 230, "ENV 1"))
        GTEST_SKIP() << "no display";
    processor.matrix.setRouteAmount ("lfo3", "modenv1-curve-decay", 0.5f);
    panel->refreshRouteCounts();
    int segment = -1;
    for (int i = 1; i < (int) panel->currentNodes().size() && segment < 0; ++i)
        if (panel->modTargetParameterId (i) == "modenv1-curve-decay")
            segment = i;
    ASSERT_GT (segment, 0);

    processor.matrix.sourceValues[6].store (0.3f);
    panel->hoveredSegment = segment;
    EXPECT_EQ (frame(), "canvas");
    EXPECT_EQ (panel->getTracedSource(), "lfo3");
    processor.matrix.sourceValues[6].store (0.6f);
    frame();
    EXPECT_EQ (panel->getTraceCount(), 2);
    EXPECT_EQ (panel->getTraceRing()[1], 0.6f);

    // A handle under the pointer counts before the segment.
    panel->hoveredTarget = segment;
    panel->hoveredSegment = -1;
    frame();
    EXPECT_EQ (panel->getTraceCount(), 3);

    trailsEnabled = false;
    frame();
    EXPECT_EQ (panel->getTraceCount(), 0);
    EXPECT_TRUE (panel->getTracedSource().isEmpty());
    trailsEnabled = true;

    // Nothing under the pointer: no trace, and a canvas without routes rests.
    panel->hoveredTarget = -1;
    processor.matrix.setRouteAmount ("lfo3", "modenv1-curve-decay", 0.0f);
    panel->refreshRouteCounts();
    ASSERT_TRUE (settle());
    EXPECT_TRUE (panel->getTracedSource().isEmpty());
}

// The editor's own envelope panel, with the processor rendering: a played note
// makes its canvas repaint every frame, and after the release it comes to rest.
class ModulatorFramesInEditor : public test::CaptureEditorTest
{
};

TEST_F (ModulatorFramesInEditor, TheEnvelopeCanvasFollowsAPlayedNoteAndRestsAfterItsRelease)
{
    if (! test::ensureWindowManager())
        GTEST_SKIP() << "no display";
    auto& e = open();
    ASSERT_TRUE (test::showOnDesktop (e, juce::ComponentPeer::windowHasTitleBar)) << "the window did not show";
    auto& panel = *e.getEnvelopePanel();
    panel.stopTimer(); // only the frames run here
    ASSERT_EQ (send ("page 0\nenvpage 0\nnotes 60", 1).joinIntoString ("|"), "1|ok|ok|ok");
    ASSERT_TRUE (panel.isShowing());
    auto* log = new FrameRepaintLog (panel);
    panel.setCachedComponentImage (log);
    panel.refreshRouteCounts();

    juce::AudioBuffer<float> buffer (std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    // About 43 ms of sound a frame: the display is refreshed at least once.
    const auto frameWithSound = [&]
    {
        for (int b = 0; b < 4; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }
        return runFrame (panel, *log).contains ("canvas");
    };

    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE (frameWithSound()) << "frame " << i;
    EXPECT_GE (processor->display.envelopes[0][14].load(), 0.0f) << "osc 1's amplitude envelope runs";

    ASSERT_EQ (send ("release", 2).joinIntoString ("|"), "2|ok");
    int frames = 0;
    while (frameWithSound() && frames < 400)
        ++frames;
    EXPECT_LT (frames, 400) << "the canvas never came to rest";
    EXPECT_LT (processor->display.envelopes[0][14].load(), 0.0f);
    int repainted = 0;
    for (int i = 0; i < 20; ++i)
        repainted += frameWithSound() ? 1 : 0;
    EXPECT_EQ (repainted, 0);
    e.removeFromDesktop();
}
} // namespace brevalon
