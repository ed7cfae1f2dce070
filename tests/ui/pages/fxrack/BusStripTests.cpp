// The FX page's bus strip on a prepared processor: its columns, what the mouse
// does to the faders (as host gestures), its lane meters and its painting.

#include "../../controls/ControlTestSupport.h"

#include "engine/modulation/Graph.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/BusStrip.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // Parameter ID, label and colour of each fader, in column order. The tests address columns by
    // position, so moving an entry changes what column (1, y) or column (4, y) touches.
    std::vector<BusStrip::Spec> busSpecs()
    {
        const auto& p = palette::get();
        return { { "fx-send", "SEND", p.traceLight },      { "fx-lane-a", "BUS A", p.accentCool },
                 { "fx-lane-b", "BUS B", p.accentDefault }, { "fx-feedback", "FEEDBK", p.destructive },
                 { "fx-duck", "DUCK", p.modulation },       { "fx-dry-level", "DRY", p.traceLight } };
    }

    // The members' order matters: the processor is declared first, so it exists before the strip
    // that uses it and is destroyed after it. The strip goes before root, and a JUCE component
    // leaves its parent when it is destroyed.
    class BusStripTest : public test::UiTest
    {
    protected:
        BusStripTest()
        {
            // Sensitivity is set through a static call and not per strip, so it is fixed here; the
            // pixel distances in the drag test depend on it.
            DragPointer::applySensitivity (1);
            // This is the host's part: rate and block size are recorded in the processor before
            // prepareToPlay runs.
            processor.setRateAndBufferSizeDetails (48000.0, 256);
            processor.prepareToPlay (48000.0, 256);
            strip.setSize (288, 160);
            root.setSize (300, 170);
            root.addAndMakeVisible (strip);
            styled (root);
        }
        ~BusStripTest() override { processor.releaseResources(); }

        // The ID must exist, since getParameter returns null for an unknown one and the result is
        // dereferenced.
        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
        // The lane meters start at slot 10, so lane 0 is slot 10 and lane 1 is slot 11. Storing
        // here takes the place of the audio side.
        void setLaneLevel (int lane, float level) { processor.meters.levels[(size_t) (10 + lane)].store (level); }

        // The centre of fader column i at height y.
        juce::Point<float> column (int i, float y) const
        {
            // With 41 px columns the integer half is 20, so column 1 has its centre at x = 61.
            return { (float) (strip.columnWidth() * i + strip.columnWidth() / 2), y };
        }

        BrevalonProcessor processor;
        juce::Component root;
        BusStrip strip { processor, busSpecs() };
    };
} // namespace

TEST_F (BusStripTest, ColumnsFollowTheSpecsThatHaveAParameter)
{
    juce::StringArray labels;
    for (const auto& f : strip.getFaders())
        labels.add (f.label);
    EXPECT_EQ (labels, (juce::StringArray { "SEND", "BUS A", "BUS B", "FEEDBK", "DUCK", "DRY" }));
    EXPECT_EQ (strip.ownedParameterIds(),
               (juce::StringArray { "fx-send", "fx-lane-a", "fx-lane-b", "fx-feedback", "fx-duck", "fx-dry-level" }));
    EXPECT_EQ (strip.getFaders()[0].shownValue, parameter ("fx-send").getValue());

    auto specs = busSpecs();
    // The unknown ID goes in the middle, before BUS B. A strip that left a gap for it would move
    // the later columns, so BUS B at index 2 shows that they close up.
    specs.insert (specs.begin() + 2, { "no-such-fader", "GONE", juce::Colours::red });
    BusStrip gapped (processor, specs);
    gapped.setSize (288, 160);
    ASSERT_EQ (gapped.getFaders().size(), 6u) << "no column for a missing parameter";
    EXPECT_EQ (gapped.getFaders()[2].label, "BUS B");

    // 288 px for six faders and the return column: 41 px each.
    EXPECT_EQ (strip.columnWidth(), 41);
    // 160 - 27 - 12 leaves 121 px of track.
    EXPECT_EQ (strip.trackHeight(), 160 - 27 - 12);
    // The 5 px track is centred in its column, (41 - 5) / 2 = 18, and the 23 px meter area in the
    // return column, (41 - 23) / 2 = 9.
    EXPECT_EQ (strip.trackBounds (1), juce::Rectangle<int> (41 + 18, 6, 5, 121));
    EXPECT_EQ (strip.meterArea(), juce::Rectangle<int> (6 * 41 + 9, 6, 23, 121));
    // Columns are half open: x = 40 is the last pixel of the first and x = 41 the first pixel of
    // the second. Likewise y = 160 is already below a strip 160 px high.
    EXPECT_EQ (strip.indexAt ({ 40, 10 }), 0);
    EXPECT_EQ (strip.indexAt ({ 41, 10 }), 1);
    EXPECT_EQ (strip.indexAt ({ 6 * 41 + 5, 10 }), -1) << "the return column";
    EXPECT_EQ (strip.indexAt ({ 40, 160 }), -1);

    BusStrip none (processor, {});
    none.setSize (10, 100);
    EXPECT_EQ (none.columnWidth(), 10) << "the return column takes the width";
    BusStrip narrow (processor, busSpecs());
    narrow.setSize (5, 40);
    // 5 px over seven columns would round down to 0, so the width is held at 1. The height of 40
    // leaves exactly 40 - 27 - 12 = 1 px of track.
    EXPECT_EQ (narrow.columnWidth(), 1) << "at least 1 px a column";
    EXPECT_EQ (narrow.trackHeight(), 1);
}

TEST_F (BusStripTest, DragsAndDoubleClicksAreGestures)
{
    test::OnScreen screen (root);
    int touched = 0;
    strip.onTouched = [&] { ++touched; };

    auto& send = parameter ("fx-send");
    // The start value is set before the counter is attached, so only what the mouse does is
    // counted.
    send.setValueNotifyingHost (0.5f);
    test::GestureCounter g (send);
    const auto at = column (0, 60.0f);
    test::press (strip, at);
    EXPECT_EQ (g.begins, 1) << "the gesture begins at the press";
    EXPECT_EQ (touched, 1);
    EXPECT_EQ (strip.getDragIndex(), 0);
    // At this sensitivity 120 px cover the whole range, so 30 px up adds 0.25 to the starting 0.5.
    // Each drag is given from the press point and not from the drag before it.
    test::drag (strip, at, at.translated (0.0f, -30.0f));
    EXPECT_NEAR (send.getValue(), 0.75f, 1.0e-4f);
    test::drag (strip, at, at.translated (0.0f, -60.0f));
    EXPECT_NEAR (send.getValue(), 1.0f, 1.0e-6f) << "60 px up from 0.5";
    test::drag (strip, at, at.translated (0.0f, -90.0f));
    EXPECT_NEAR (send.getValue(), 1.0f, 1.0e-6f) << "and no further";
    EXPECT_EQ (g.ends, 0);
    test::release (strip, at, at.translated (0.0f, -90.0f));
    EXPECT_EQ (g.begins, 1);
    EXPECT_EQ (g.ends, 1) << "the gesture ends at the release";
    EXPECT_TRUE (g.balanced());
    EXPECT_EQ (strip.getDragIndex(), -1);

    auto& duck = parameter ("fx-duck");
    duck.setValueNotifyingHost (0.8f);
    test::GestureCounter d (duck);
    touched = 0;
    // A double click sets the default value as a complete gesture of its own, so a host sees one
    // begin and one end.
    strip.mouseDoubleClick (test::mouseAt (strip, column (4, 40.0f)));
    EXPECT_EQ (duck.getValue(), duck.getDefaultValue());
    EXPECT_EQ (d.begins, 1) << "one gesture";
    EXPECT_TRUE (d.balanced());
    EXPECT_EQ (touched, 1);

    touched = 0;
    d.reset();
    // 6.5 columns is the middle of the seventh, the return column, where no fader is.
    const juce::Point<float> returnColumn ((float) strip.columnWidth() * 6.5f, 40.0f);
    test::press (strip, returnColumn);
    test::release (strip, returnColumn, returnColumn);
    strip.mouseDoubleClick (test::mouseAt (strip, returnColumn));
    EXPECT_EQ (touched, 0) << "the return column never hits";
    EXPECT_EQ (strip.getDragIndex(), -1);
    EXPECT_EQ (d.begins, 0);
}

// A host expects every begun gesture to end, and to end once. These cases take the strip away in
// three ways while the button is down, and check that a late release adds no second end.
TEST_F (BusStripTest, AStripHiddenOrDestroyedMidDragEndsItsGesture)
{
    test::OnScreen screen (root);
    auto& laneA = parameter ("fx-lane-a");
    test::GestureCounter g (laneA);
    test::press (strip, column (1, 50.0f));
    ASSERT_EQ (g.begins, 1);
    // The gesture has ended by the time setVisible returns; no frame or release is needed.
    strip.setVisible (false); // the tail section shows another tab
    EXPECT_EQ (g.ends, 1);
    EXPECT_EQ (strip.getDragIndex(), -1);
    test::release (strip, column (1, 50.0f), column (1, 50.0f));
    EXPECT_EQ (g.ends, 1) << "the release ends nothing more";
    strip.setVisible (true);

    // The second strip drives the same parameter, so the same counter sees its gestures. It is on
    // the heap so that it can be destroyed while the drag is still going on.
    auto doomed = std::make_unique<BusStrip> (processor, busSpecs());
    doomed->setSize (288, 160);
    root.addAndMakeVisible (*doomed);
    g.reset();
    test::press (*doomed, column (1, 50.0f));
    ASSERT_EQ (g.begins, 1);
    doomed.reset(); // the editor closes
    EXPECT_EQ (g.ends, 1);
    EXPECT_TRUE (g.balanced());

    // A page hidden around the strip (the drawer shows another page).
    g.reset();
    test::press (strip, column (1, 50.0f));
    // JUCE calls visibilityChanged only on the component whose own flag changes, so hiding a
    // parent doesn't reach the strip that way. It ends the gesture on its next frame instead.
    root.getParentComponent()->setVisible (false);
    strip.onFrame();
    EXPECT_EQ (g.ends, 1);
    root.getParentComponent()->setVisible (true);
    test::release (strip, column (1, 50.0f), column (1, 50.0f));
    EXPECT_TRUE (g.balanced());
}

TEST_F (BusStripTest, MetersRiseAtOnceAndFallEased)
{
    // The strip has to be on screen here because onFrame takes no levels while it is hidden.
    test::OnScreen screen (root);
    setLaneLevel (0, 0.8f);
    setLaneLevel (1, 0.3f);
    strip.onFrame();
    EXPECT_EQ (strip.laneLevel (0), 0.8f);
    EXPECT_EQ (strip.laneLevel (1), 0.3f);

    setLaneLevel (0, 0.0f);
    float expected = 0.8f;
    for (int frame = 0; frame < 40; ++frame)
    {
        // A fall keeps 0.72 of the level per frame: 0.8, 0.576, 0.415 and so on. Once a step would
        // be 0.002 or less the level stays put, which happens at about 0.0058 after 15 frames, so
        // 40 frames reach the resting value.
        const float next = expected * 0.72f;
        if (std::abs (next - expected) > 0.002f)
            expected = next;
        strip.onFrame();
        EXPECT_FLOAT_EQ (strip.laneLevel (0), expected) << frame;
    }
    EXPECT_GT (strip.laneLevel (0), 0.0f) << "it stops within 0.002 of the target";
    // Steps of 0.28 times the level stop at or below 0.002 / 0.28, about 0.00714, hence this
    // limit.
    EXPECT_LT (strip.laneLevel (0), 0.0072f);

    setLaneLevel (1, 0.5f);
    strip.onFrame();
    EXPECT_EQ (strip.laneLevel (1), 0.5f) << "a rise jumps";

    // While hidden the strip takes nothing.
    strip.setVisible (false);
    setLaneLevel (1, 0.9f);
    strip.onFrame();
    EXPECT_EQ (strip.laneLevel (1), 0.5f);
    strip.setVisible (true);
}

TEST_F (BusStripTest, MetersFollowTheLanesWhileTheProcessorRenders)
{
    processor.setNonRealtime (true); // the waves are built at once
    // Oscillator 1 sent to lane A.
    parameter ("osc1-fx-send-a").setValueNotifyingHost (1.0f);
    Graph graph;
    graph.buildDefault (processor.parameters);
    // The graph is published before the first block, so the whole run renders with it.
    processor.publishPatchGraph (graph);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        // The note-on is sent in the first block only. Left in the buffer, it would start the note
        // again in every block; with no note-off it is held for all 20 blocks, about 107 ms.
        midi.clear();

    }
    const float laneA = processor.meters.levels[10].load();
    ASSERT_GT (laneA, 0.01f);
    // This test puts nothing on screen, so it calls update() directly instead of onFrame(). Both
    // meters rise from 0, and a rise isn't eased, so the levels can be compared exactly.
    strip.update();
    EXPECT_EQ (strip.laneLevel (0), laneA);
    EXPECT_EQ (strip.laneLevel (1), processor.meters.levels[11].load());
}

TEST_F (BusStripTest, PaintsFadersAndMetersFromTheirValues)
{
    auto& send = parameter ("fx-send");
    const auto accentCool = palette::get().accentCool;
    // Counts pixels near lane A's colour in the left 12 px of the 23 px meter area, from y = 40
    // down.
    const auto meterBand = [&] (const juce::Image& image)
    {
        const auto m = strip.meterArea();
        return test::countPixelsNear (image, accentCool, 60, { m.getX(), 40, 12, m.getHeight() - 40 });
    };

    send.setValueNotifyingHost (1.0f);
    setLaneLevel (0, 0.9f);
    test::OnScreen screen (root);
    // The frame comes before the painting so that the strip takes over the new fader value and
    // level.
    strip.onFrame();
    const auto lit = test::paintComponent (strip);
    EXPECT_GT (meterBand (lit), 20) << "lane A's bar";

    // The thumb sits at the top of a full fader and at the bottom of an empty one.
    const int x = strip.trackBounds (0).getCentreX() + 6;
    const auto isThumb = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.85f; };
    const int bottom = 6 + strip.trackHeight();
    EXPECT_TRUE (isThumb (lit.getPixelAt (x, 4)));
    EXPECT_FALSE (isThumb (lit.getPixelAt (x, bottom - 2)));
    send.setValueNotifyingHost (0.0f);
    strip.onFrame();
    const auto empty = test::paintComponent (strip);
    EXPECT_FALSE (isThumb (empty.getPixelAt (x, 4)));
    EXPECT_TRUE (isThumb (empty.getPixelAt (x, bottom - 2)));

    setLaneLevel (0, -0.5f);
    // A fall to -0.5 is eased as well, so one update isn't enough. From 0.9, at 0.72 per step, the
    // level is about 0.02 after three updates and -0.12 after four; eight leave it well below 0.
    for (int i = 0; i < 8; ++i)
        strip.update();
    ASSERT_LT (strip.laneLevel (0), 0.0f);
    EXPECT_EQ (meterBand (test::paintComponent (strip)), 0) << "a negative level draws no bar";
}
} // namespace brevalon
