// The key and velocity zone editor on a hosted processor.

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/sources/ZoneEditor.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    using Part = ZoneEditor::Part;

    // Counts its paints.
    struct CountedZones : ZoneEditor
    {
        using ZoneEditor::ZoneEditor;
        void paint (juce::Graphics& g) override
        {
            // The count lives in the override, so it covers each paint of the component itself.
            // The base call keeps the real drawing running, so painted pixels can still be
            // inspected.
            ++paints;
            ZoneEditor::paint (g);
        }
        int paints = 0;
    };

    // Each test gets its own processor and editor at a fixed 400 by 200. The coordinate helpers
    // below hold only for that width, so a test that resizes the editor must not use xOf
    // afterwards.
    class ZoneEditorTest : public test::UiTest
    {
    protected:
        ZoneEditorTest()
        {
            styled (zones);
            zones.setBounds (0, 0, 400, 200);
        }

        // The destructor body runs before the members are destroyed, so the processor's display
        // still exists while it is being emptied.
        ~ZoneEditorTest() override { playing ({}); }

        // The lookup result is dereferenced unchecked, so the id must be one the processor really
        // has; a misspelt one is a null dereference, not a failed expectation.
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }
        // The value is the normalised one, 0 to 1, and it is written without opening a gesture.
        // Tests can therefore set up ranges without adding to a counter's begins or ends.
        void set (const juce::String& id, float value) { parameter (id).setValueNotifyingHost (value); }
        float value (const juce::String& id) { return parameter (id).getValue(); }

        // x of a value on the track (56 .. 396 at this width), y in a layer's row.
        float xOf (float v) const { return 56.0f + 340.0f * v; }
        float yOf (int layer) const { return (float) zones.rowBounds (layer).getCentreY(); }

        // The voices the display snapshot shows, as (key, velocity) pairs.
        void playing (const std::vector<std::pair<float, float>>& voices)
        {
            auto& display = processor.display;
            // Slots past the given voices are written as zero, so a shorter list leaves nothing
            // behind from a longer one.
            for (size_t v = 0; v < display.keys.size(); ++v)
            {
                display.keys[v].store (v < voices.size() ? voices[v].first : 0.0f);
                display.velocities[v].store (v < voices.size() ? voices[v].second : 0.0f);
            }
            // The count is the list's full size, not limited to the slots filled above, so a test
            // must pass no more voices than the display has slots.
            display.count.store ((int) voices.size());
        }

        // The paints one frame causes.
        int paintsAfterFrame (bool paintWanted = false)
        {
            // paintWanted is passed as true where a test expects a repaint and left false where it
            // expects none or ignores the result.
            return test::paintsAfter (zones.paints, [this] { zones.onFrame(); }, paintWanted, 40);
        }

        // The processor must stay declared before the editor: the editor is built from references
        // to it and its parameters, and reverse destruction then removes the editor first.
        BrevalonProcessor processor;
        CountedZones zones { processor, processor.parameters };
    };
} // namespace

TEST_F (ZoneEditorTest, RowsTrackButtonsAndPositions)
{
    // 200 px: a 24 px top strip, a 13 px footer, seven rows over 163 px.
    const int tops[] = { 24, 47, 70, 93, 117, 140, 163 };
    // Seven rows in 163 px are about 23.29 px each, so the tops are rounded down from a running
    // fraction: row 3 starts at 24 + 69.86 = 93.86, giving 93. Adding a rounded height of 23 would
    // give 116 for row 4 instead of 117.
    for (int i = 0; i < ZoneEditor::layerCount; ++i)
        EXPECT_EQ (zones.rowBounds (i).getY(), tops[i]) << i;
    EXPECT_EQ (zones.rowBounds (6).getBottom(), 187);
    // The bar is row 0, from 24 to 47, inset by 2 px above and below. Its width is 400 less 56 on
    // the left and 4 on the right.
    EXPECT_EQ (zones.barBounds (0), juce::Rectangle<int> (56, 26, 340, 19));
    EXPECT_EQ (zones.modeButtonBounds (0), juce::Rectangle<int> (318, 1, 40, 22));
    EXPECT_EQ (zones.modeButtonBounds (1), juce::Rectangle<int> (358, 1, 40, 22));

    struct Case
    {
        float x, position;
    };
    // The track's middle is 56 + 170 = 226. The last two cases lie outside the track and must
    // clamp to its ends rather than extrapolate.
    for (const auto& c : { Case { 56.0f, 0.0f }, Case { 226.0f, 0.5f }, Case { 396.0f, 1.0f }, Case { 10.0f, 0.0f },
                           Case { 500.0f, 1.0f } })
        EXPECT_FLOAT_EQ (zones.positionAt (c.x), c.position) << c.x;

    // 60 px or less: a track of width 0, every position 0.
    for (const int w : { 60, 30, 0 })
    {
        // The side margins alone take 56 + 4 = 60 px, so no track is left. A position is a
        // distance divided by the track's width, which makes this the case where a division by
        // zero has to be avoided.
        zones.setSize (w, 200);
        EXPECT_EQ (zones.trackBounds().getWidth(), 0) << w;
        EXPECT_EQ (zones.positionAt (0.0f), 0.0f) << w;
        EXPECT_EQ (zones.positionAt (40.0f), 0.0f) << w;
        EXPECT_NO_FATAL_FAILURE (test::paintComponent (zones));
    }
    // The strip and footer need 24 + 13 = 37 px, more than the 30 given here, so painting must
    // cope with rows that have no room.
    zones.setSize (400, 30); // rows of no height
    EXPECT_NO_FATAL_FAILURE (test::paintComponent (zones));
}

TEST_F (ZoneEditorTest, HitsFindEdgesBodiesAndNothing)
{
    set ("osc2-key-low", 0.25f);
    set ("osc2-key-high", 0.75f);
    const float y = yOf (1);
    struct Case
    {
        float x;
        int layer;
        Part part;
    };
    // The edges land at x = 141 and x = 311. A point 6 px outside an edge still grabs it and one 8
    // px outside does not, yet that miss still reports the row's layer. Only points outside the
    // component, such as x = 400 at a width of 400, give layer -1.
    const float lowX = xOf (0.25f), highX = xOf (0.75f);
    for (const auto& c : { Case { lowX, 1, Part::lowEdge }, Case { lowX - 6.0f, 1, Part::lowEdge },
                           Case { highX + 6.0f, 1, Part::highEdge }, Case { (lowX + highX) / 2.0f, 1, Part::body },
                           Case { lowX - 8.0f, 1, Part::none }, Case { 20.0f, 1, Part::none }, Case { -1.0f, -1, Part::none },
                           Case { 400.0f, -1, Part::none } })
    {
        const auto hit = zones.zoneAt ({ c.x, y });
        EXPECT_EQ (hit.layer, c.layer) << c.x;
        EXPECT_EQ (hit.part, c.part) << c.x;
    }
    EXPECT_EQ (zones.zoneAt ({ 200.0f, 10.0f }).layer, -1) << "the top strip";
    EXPECT_EQ (zones.zoneAt ({ 200.0f, 190.0f }).layer, -1) << "the footer";

    // An empty zone's edges are still found; the nearer one wins.
    set ("sub-key-low", 0.5f);
    // Both edges now sit at x = 226 and the probe at 228 is 2 px from each, so distance alone
    // can't decide.
    set ("sub-key-high", 0.5f);
    EXPECT_EQ (zones.zoneAt ({ xOf (0.5f) + 2.0f, yOf (6) }).part, Part::lowEdge) << "a tie goes to the low edge";
}

TEST_F (ZoneEditorTest, DragsAreOneGestureOfBothParametersAndKeepTheirLimits)
{
    test::OnScreen screen (zones);
    set ("osc1-key-low", 0.2f);
    set ("osc1-key-high", 0.5f);
    // The counters are created after the range is set up, so they see only what the mouse does.
    test::GestureCounter low (parameter ("osc1-key-low")), high (parameter ("osc1-key-high"));
    const float y = yOf (0);

    // A low edge dragged past the high one stops there.
    test::press (zones, { xOf (0.2f), y });
    EXPECT_EQ (zones.getDrag().part, Part::lowEdge);
    // Both drags name the original press point as their start, so each target is measured from the
    // press and not from the previous drag.
    test::drag (zones, { xOf (0.2f), y }, { xOf (0.35f), y });
    EXPECT_NEAR (value ("osc1-key-low"), 0.35f, 1.0e-3f);
    test::drag (zones, { xOf (0.2f), y }, { xOf (0.9f), y });
    EXPECT_FLOAT_EQ (value ("osc1-key-low"), value ("osc1-key-high"));
    test::release (zones, { xOf (0.2f), y }, { xOf (0.9f), y });
    EXPECT_EQ (zones.getDrag().layer, -1);
    // The high edge never moved, yet its parameter must also have been opened and closed once;
    // only the change counts below tell the two apart.
    for (auto* g : { &low, &high })
    {
        EXPECT_EQ (g->begins, 1);
        EXPECT_EQ (g->ends, 1);
        EXPECT_TRUE (g->balanced());
    }
    EXPECT_GT (low.changes, 0);
    EXPECT_EQ (high.changes, 0);

    // A body keeps its width and stops at either end.
    set ("osc1-key-low", 0.3f);
    set ("osc1-key-high", 0.5f);
    // The two writes above go to the counted parameters, so the counts are cleared before the next
    // press.
    low.reset();
    high.reset();
    const juce::Point<float> grab { xOf (0.4f), y };
    test::press (zones, grab);
    EXPECT_EQ (zones.getDrag().part, Part::body);
    test::drag (zones, grab, { xOf (0.5f), y });
    EXPECT_NEAR (value ("osc1-key-low"), 0.4f, 1.0e-3f);
    EXPECT_NEAR (value ("osc1-key-high"), 0.6f, 1.0e-3f);
    // The pointer asks for a shift of +0.9, which would put the zone at 1.2 to 1.4. The shift is
    // limited as a whole, so the zone stops at 0.8 to 1.0 with its width of 0.2 intact. Clamping
    // each edge on its own would collapse it to nothing.
    test::drag (zones, grab, { xOf (1.3f), y });
    EXPECT_NEAR (value ("osc1-key-low"), 0.8f, 1.0e-3f);
    EXPECT_FLOAT_EQ (value ("osc1-key-high"), 1.0f);
    test::drag (zones, grab, { -50.0f, y });
    EXPECT_FLOAT_EQ (value ("osc1-key-low"), 0.0f);
    EXPECT_NEAR (value ("osc1-key-high"), 0.2f, 1.0e-3f);
    test::release (zones, grab, { -50.0f, y });
    for (auto* g : { &low, &high })
    {
        EXPECT_EQ (g->begins, 1);
        EXPECT_TRUE (g->balanced());
        EXPECT_GT (g->changes, 0);
    }

    // A press on nothing starts nothing.
    low.reset();
    // x = 20 is in row 0 but left of the track, so the hit has a layer and no part.
    test::click (zones, { 20.0f, y });
    EXPECT_EQ (low.begins, 0);
}

TEST_F (ZoneEditorTest, ADoubleClickRestoresTheWholeRangeInTheCurrentModeOnly)
{
    test::OnScreen screen (zones);
    set ("noise2-key-low", 0.2f);
    set ("noise2-key-high", 0.6f);
    set ("noise2-vel-low", 0.3f);
    set ("noise2-vel-high", 0.7f);
    const float y = yOf (4);
    test::GestureCounter keyLow (parameter ("noise2-key-low")), keyHigh (parameter ("noise2-key-high"));
    test::GestureCounter velLow (parameter ("noise2-vel-low"));

    // On the row's name: one complete gesture a parameter.
    test::doubleClick (zones, { 20.0f, y });
    // The double click on the name writes both edges of the key range, the mode the editor starts
    // in.
    EXPECT_FLOAT_EQ (value ("noise2-key-low"), 0.0f);
    EXPECT_FLOAT_EQ (value ("noise2-key-high"), 1.0f);
    for (auto* g : { &keyLow, &keyHigh })
    {
        EXPECT_EQ (g->begins, 1);
        EXPECT_EQ (g->ends, 1);
        EXPECT_EQ (g->changes, 1);
        EXPECT_TRUE (g->balanced());
    }
    EXPECT_EQ (velLow.changes, 0) << "the other mode keeps its range";
    EXPECT_FLOAT_EQ (value ("noise2-vel-low"), 0.3f);

    // On a body, after the presses' own gestures: still balanced, and nothing left open.
    test::click (zones, zones.modeButtonBounds (1).toFloat().getCentre());
    ASSERT_TRUE (zones.isVelocityMode());
    keyLow.reset();
    velLow.reset();
    // x = 226 is inside the 0.3 to 0.7 body, so the presses start body drags of their own. The
    // number of begins is therefore left unchecked; the single change shows that those presses
    // wrote nothing and only the reset did.
    test::doubleClick (zones, { xOf (0.5f), y });
    EXPECT_FLOAT_EQ (value ("noise2-vel-low"), 0.0f);
    EXPECT_FLOAT_EQ (value ("noise2-vel-high"), 1.0f);
    EXPECT_TRUE (velLow.balanced());
    EXPECT_EQ (velLow.changes, 1);
    EXPECT_EQ (zones.getDrag().layer, -1);
    EXPECT_EQ (keyLow.changes, 0);
    // Still 0 from the first double click, not restored again by this one.
    EXPECT_FLOAT_EQ (value ("noise2-key-low"), 0.0f);

    // A layer already at the whole range makes no gesture.
    velLow.reset();
    test::doubleClick (zones, { 20.0f, y });
    EXPECT_EQ (velLow.begins, 0);
}

TEST_F (ZoneEditorTest, KeyAndVelSwitchModesWithACrossFade)
{
    test::OnScreen screen (zones);
    auto* levels = ease::Levels::instance();
    // An assertion rather than an expectation, because the pointer is dereferenced from here on.
    ASSERT_NE (levels, nullptr) << "the look-and-feel holds the easing store";
    const auto vel = zones.modeButtonBounds (1).toFloat().getCentre();
    const auto key = zones.modeButtonBounds (0).toFloat().getCentre();

    // Later counts are compared with this baseline, so stills already held don't matter.
    const int stills = levels->stillCount();
    test::click (zones, key);
    EXPECT_FALSE (zones.isVelocityMode()) << "KEY in key mode does nothing";
    EXPECT_EQ (levels->stillCount(), stills);

    zones.mouseMove (test::mouseAt (zones, vel));
    EXPECT_EQ (zones.getHoverButton(), 1);
    test::click (zones, vel);
    EXPECT_TRUE (zones.isVelocityMode());
    EXPECT_EQ (levels->stillCount(), stills + 1) << "the rows cross-fade";
    // The same position reads differently by mode: 0.5 is a percentage for velocity, while 60 /
    // 127 is note 60 for keys.
    EXPECT_EQ (zones.valueText (0.5f), "50");

    test::click (zones, key);
    EXPECT_FALSE (zones.isVelocityMode());
    EXPECT_EQ (zones.valueText (60.0f / 127.0f), "C4");
    zones.mouseExit (test::mouseAt (zones, { 5.0f, 5.0f }));
    EXPECT_EQ (zones.getHoverButton(), -1);
}

TEST_F (ZoneEditorTest, LiveMarksFollowTheDisplaySnapshot)
{
    // Sixteen voices, four of them within 1e-4 of another.
    std::vector<std::pair<float, float>> voices;
    // The keys run from 36 to 69 in steps of 3 / 127, about 0.024, far above the merging distance.
    // The four extra voices sit 0.00005 above the first four keys, so sixteen voices must merge
    // into twelve marks.
    for (int v = 0; v < 12; ++v)
        voices.push_back ({ (float) (36 + 3 * v) / 127.0f, 0.05f + 0.07f * (float) v });
    for (int v = 0; v < 4; ++v)
        voices.push_back ({ voices[(size_t) v].first + 0.00005f, voices[(size_t) v].second });
    playing (voices);
    std::array<float, ZoneEditor::maxLiveMarks> marks {};
    EXPECT_EQ (zones.collectLiveMarks (marks.data(), ZoneEditor::maxLiveMarks), 12);
    EXPECT_FLOAT_EQ (marks[0], 36.0f / 127.0f);
    // The second argument caps how many marks are written, even when more voices are distinct.
    EXPECT_EQ (zones.collectLiveMarks (marks.data(), 5), 5);

    // Out of range values are clamped onto the track.
    playing ({ { 1.4f, -0.2f } });
    EXPECT_EQ (zones.collectLiveMarks (marks.data(), ZoneEditor::maxLiveMarks), 1);
    EXPECT_EQ (marks[0], 1.0f);
}

TEST_F (ZoneEditorTest, TheLastNewNoteStaysAndAnIdleFrameDoesNotRepaint)
{
    test::OnScreen screen (zones);
    // The result is dropped on purpose: the first frame may still paint because of the setup, and
    // the idle check needs a settled editor.
    paintsAfterFrame();
    EXPECT_EQ (paintsAfterFrame(), 0) << "nothing playing";
    EXPECT_EQ (zones.getLastNote(), -1);

    playing ({ { 60.0f / 127.0f, 0.8f } });
    EXPECT_GT (paintsAfterFrame (true), 0);
    EXPECT_EQ (zones.getLastNote(), 60);
    playing ({ { 60.0f / 127.0f, 0.8f }, { 64.0f / 127.0f, 0.6f } });
    EXPECT_GT (paintsAfterFrame (true), 0);
    EXPECT_EQ (zones.getLastNote(), 64) << "C4 then E4 held shows E4";
    EXPECT_EQ (paintsAfterFrame(), 0) << "held, nothing moved";

    playing ({});
    EXPECT_GT (paintsAfterFrame (true), 0) << "the marks go";
    EXPECT_EQ (zones.getLastNote(), 64) << "E4 stays after the release";
    EXPECT_EQ (paintsAfterFrame(), 0);

    // A parameter moved by the host repaints on the next frame, once.
    set ("osc3-vel-high", 0.4f);
    EXPECT_GT (paintsAfterFrame (true), 0);
    EXPECT_EQ (paintsAfterFrame(), 0);
    // Flipping the current value guarantees a change whatever the switch's default is.
    set ("osc2-on", 1.0f - value ("osc2-on"));
    EXPECT_GT (paintsAfterFrame (true), 0) << "a layer switched off is drawn dimmer";
}

TEST_F (ZoneEditorTest, MissingParametersReadAsTheWholeRangeAndAreNotEdited)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "osc1-key-low", 1 }, "osc1-key-low",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "osc2-on", 1 }, "osc2-on", false));
    test::LayoutHolder partial (std::move (layout));
    // The editor reads its ranges from the partial tree, not from the processor's own, and the
    // holder is declared first so that it outlives the editor. The bounds match the fixture's,
    // which lets xOf and yOf serve here too.
    ZoneEditor lone (processor, partial.tree);
    lone.setBounds (0, 0, 400, 200);

    // Only range parameters that exist are listed; the switch in the layout is read by the editor
    // but isn't among them.
    EXPECT_EQ (lone.ownedParameterIds(), juce::StringArray { "osc1-key-low" });
    EXPECT_FLOAT_EQ (lone.lowOf (0), 0.25f);
    EXPECT_FLOAT_EQ (lone.highOf (0), 1.0f) << "missing high";
    EXPECT_FLOAT_EQ (lone.lowOf (3), 0.0f);
    EXPECT_TRUE (lone.layerSounds (0)) << "no -on switch: drawn at full alpha";
    EXPECT_FALSE (lone.layerSounds (1));

    // A drag of the missing high edge changes nothing and opens nothing.
    lone.mouseDown (test::mouseAt (lone, { xOf (1.0f), yOf (0) }));
    // The missing high reads as 1, so its edge is at x = 396 and can be hit like a real one.
    EXPECT_EQ (lone.getDrag().part, Part::highEdge);
    lone.mouseDrag (test::dragEvent (lone, { xOf (0.5f), yOf (0) }, { xOf (1.0f), yOf (0) }));
    lone.mouseUp (test::mouseAt (lone, { xOf (0.5f), yOf (0) }));
    EXPECT_FLOAT_EQ (lone.highOf (0), 1.0f);
    // A reset handles each edge separately: the low one goes from 0.25 to 0 although its partner
    // is missing.
    lone.mouseDoubleClick (test::mouseAt (lone, { 20.0f, yOf (0) }, {}, 2));
    EXPECT_FLOAT_EQ (lone.lowOf (0), 0.0f);

    // Seven layers, two modes and two edges make 28.
    EXPECT_EQ (zones.ownedParameterIds().size(), 28);
}

TEST_F (ZoneEditorTest, FullRangesDrawDimNarrowOnesBrightEmptyOnesSilent)
{
    set ("osc1-key-low", 0.0f);
    set ("osc1-key-high", 1.0f);
    set ("osc2-key-low", 0.3f);
    set ("osc2-key-high", 0.7f);
    // Low above high counts as empty. The sampled position 0.45 lies between these two values, so
    // an editor that swapped them would fill it and fail the last check.
    set ("osc3-key-low", 0.6f);
    set ("osc3-key-high", 0.4f);
    // A layer that is off is drawn dimmer, which would distort the comparison, so all three are
    // switched on.
    for (const char* id : { "osc1-on", "osc2-on", "osc3-on" })
        set (id, 1.0f);
    const auto image = test::paintComponent (zones);
    const auto at = [&] (int layer) { return image.getPixelAt ((int) xOf (0.45f), zones.barBounds (layer).getCentreY()); };
    const auto accent = accentFor (&zones); // the oscillators' colour

    // Distances to the accent are compared instead of exact colours, so the test fixes the order
    // of brightness and not the alpha values.
    EXPECT_LT (test::colourDistance (at (1), accent), test::colourDistance (at (0), accent))
        << "the narrower range is filled brighter";
    EXPECT_GT (test::colourDistance (at (2), accent), test::colourDistance (at (0), accent)) << "an empty zone has no fill";
}
} // namespace brevalon
