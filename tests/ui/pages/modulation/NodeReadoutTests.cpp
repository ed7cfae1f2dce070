// The node readout of a modulator panel: what it shows for the focused node,
// its fields dragged and typed, and its typed-entry box closed by Return,
// Escape and a click elsewhere.

#include "ModulatorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/NodeReadout.h"

namespace brevalon
{
namespace
{
    // Puts the modulator panel's readout through canvas clicks, field drags and typed text. A test
    // builds its panel with envelope(), picks a node by clicking the canvas, then sends mouse
    // events straight to the level or time field. It checks the result twice over: in the field's
    // own text and in what lies behind it, which is the curve store, a parameter or the model's
    // nodes. A field's editor pointer doubles as the sign that its typed-entry box is open. The
    // parsing test at the end needs no panel.
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };

    class NodeReadoutTest : public test::ModulatorTest
    {
    protected:
        // ENV 1 with a 100 ms attack, no hold and one user node in the decay,
        // at level 0.5 and 250 ms.
        std::unique_ptr<ModulatorPanel> envelope()
        {
            auto panel = envelopeOnePanel();
            set ("modenv1-attack", curves::secondsToNormalised (0.1f));
            // The 0.7 is only a starting position along the curve; the typed time further down
            // puts the node at 250 ms.
            processor.curveStore.setEnvelopeNodes (0, { { 0.7f, 0.5f, 0.0f, -1 } });
            auto* model = panel->currentEnvelopeModel();
            model->animateView (0.0, true);
            // The typed time goes to the focused node, so the focus is set first and cleared again
            // afterwards. A test therefore starts with no node focused and has to click one
            // itself.
            panel->setFocusNode (firstUserNode (*panel));
            panel->applyTypedTime ("250 ms");
            panel->setFocusNode (-1);
            panel->resized();
            return panel;
        }
        static void clickCanvas (ModulatorPanel& panel, juce::Point<float> p)
        {
            // The press carries the left button and the release passes no modifiers. Both land on
            // the same point, so the panel sees a click and not a drag.
            panel.mouseDown (test::mouseAt (panel, p, left));
            panel.mouseUp (test::mouseAt (panel, p));
        }
        static void clickField (NodeReadout::Field& f)
        {
            // The point is local to the field. Press and release share it, because even one pixel
            // of movement between them would make this a drag and open no box.
            const juce::Point<float> p (10.0f, 8.0f);
            f.mouseDown (test::mouseAt (f, p, left));
            f.mouseUp (test::mouseAt (f, p));
        }
        static void type (NodeReadout::Field& f, const juce::String& text, int key)
        {
            // A fatal assertion in a helper returns from the helper only, and the calling test
            // carries on. A test that uses the editor itself asserts it separately.
            ASSERT_NE (f.editor, nullptr);
            f.editor->setText (text, true);
            f.editor->keyPressed (juce::KeyPress (key));
            // The messages are pumped before returning, so callers can check straight away that
            // the box is gone and the value applied.
            test::pumpMessages (30);
        }
    };

    TEST_F (NodeReadoutTest, ItShowsTheFocusedNodeButNeverTheStartNodeNorAGroup)
    {
        auto panel = envelope();
        auto* readout = panel->getNodeReadout();
        ASSERT_NE (readout, nullptr);
        EXPECT_TRUE (readout->isVisible());
        EXPECT_EQ (readout->getWidth(), 104);
        EXPECT_TRUE (panel->captionStripArea().contains (readout->getBounds()));

        // The end of the attack: its time, its level not editable.
        const int attackEnd = panel->currentEnvelopeModel()->displayNodes().marks[2];
        clickCanvas (*panel, pointOf (*panel, attackEnd));
        EXPECT_EQ (panel->getFocusNode(), attackEnd);
        EXPECT_EQ (readout->levelField.text, "100%");
        EXPECT_FALSE (readout->levelField.editable);
        EXPECT_TRUE (readout->timeField.editable);

        // The user node: its level editable.
        const int user = firstUserNode (*panel);
        clickCanvas (*panel, pointOf (*panel, user));
        EXPECT_EQ (readout->levelField.text, "50%");
        EXPECT_TRUE (readout->levelField.editable);

        // The start node and two selected nodes show nothing, and the fields ignore the mouse.
        for (const auto& selection : { std::pair { 0, std::vector<int>() }, std::pair { -1, std::vector<int> { attackEnd, user } } })
        {
            // The first pass focuses node 0 with nothing selected, the second has no focus and two
            // selected nodes. The selection is written directly to the member, so refreshSelection
            // follows before the texts are read.
            panel->setFocusNode (selection.first);
            panel->selectedNodes = selection.second;
            panel->refreshSelection();
            EXPECT_TRUE (readout->levelField.text.isEmpty());
            EXPECT_TRUE (readout->timeField.text.isEmpty());
            bool pressed = false;
            // The callback holds a reference to a local that ends with this pass. The readout is
            // rebuilt and fetched again below, so the next pass and the check after the loop don't
            // work with this callback.
            readout->onPress = [&] { pressed = true; };
            clickField (readout->timeField);
            EXPECT_FALSE (pressed);
            EXPECT_EQ (readout->timeField.editor, nullptr);
            panel->buildNodeReadout();
            panel->resized();
            readout = panel->getNodeReadout();
        }
        // One selected node without a focus shows.
        panel->setFocusNode (-1);
        panel->selectedNodes = { user };
        panel->refreshSelection();
        EXPECT_EQ (readout->levelField.text, "50%");
    }

    TEST_F (NodeReadoutTest, ATypedTimeMovesTheNodeWithinItsLimits)
    {
        auto panel = envelope();
        // The reference stays valid for the whole test because nothing here rebuilds the readout.
        auto& field = panel->getNodeReadout()->timeField;
        const int user = firstUserNode (*panel);
        const int sustain = panel->currentEnvelopeModel()->displayNodes().marks[4];
        clickCanvas (*panel, pointOf (*panel, user));
        EXPECT_EQ (field.text, "250 ms");
        clickField (field);
        ASSERT_NE (field.editor, nullptr);
        // The box opens with the bare number, without the unit, and with all of it highlighted, so
        // typing replaces it.
        EXPECT_EQ (field.editor->getText(), "250");
        EXPECT_EQ (field.editor->getHighlightedText(), "250");

        // 1.2 s lies past the decay's end: the node stops at it, the stage times stay.
        const float decay = value ("modenv1-decay");
        type (field, "1.2s", juce::KeyPress::returnKey);
        EXPECT_EQ (field.editor, nullptr);
        // The nodes are read after the entry. The two checks below bracket the result: not past
        // the sustain node, and less than 0.01 short of it.
        const auto nodes = panel->currentNodes();
        EXPECT_LE (nodes[(size_t) user].x, nodes[(size_t) sustain].x);
        EXPECT_GT (nodes[(size_t) user].x, nodes[(size_t) sustain].x - 0.01f);
        EXPECT_EQ (value ("modenv1-decay"), decay);
        // The field shows the time the node really reached, not the 1.2 s that was typed.
        EXPECT_EQ (field.text, panel->currentModel()->timeText (nodes[(size_t) user].x));

        // The attack's end takes a typed time as the attack's length, in one gesture.
        const int attackEnd = panel->currentEnvelopeModel()->displayNodes().marks[2];
        clickCanvas (*panel, pointOf (*panel, attackEnd));
        // The counter is created after the canvas click, so it counts only the gesture made by the
        // typed entry.
        test::GestureCounter attack (*parameter ("modenv1-attack"));
        clickField (field);
        type (field, "0.3s", juce::KeyPress::returnKey);
        EXPECT_NEAR (curves::normalisedToSeconds (value ("modenv1-attack")), 0.3f, 0.005f);
        EXPECT_EQ (attack.begins, 1);
        EXPECT_TRUE (attack.balanced());
    }

    TEST_F (NodeReadoutTest, EscapeAClickElsewhereAndARefusedLevelChangeNothing)
    {
        auto panel = envelope();
        auto& level = panel->getNodeReadout()->levelField;
        const int user = firstUserNode (*panel);
        clickCanvas (*panel, pointOf (*panel, user));
        // The whole node list is kept, so the comparisons below would also catch a changed
        // position or an added node, not just a changed level.
        const auto before = processor.curveStore.envelopeNodes (0);

        clickField (level);
        EXPECT_EQ (level.editor->getText(), "50");
        type (level, "80", juce::KeyPress::escapeKey);
        EXPECT_EQ (level.editor, nullptr);
        EXPECT_EQ (processor.curveStore.envelopeNodes (0), before);

        // The space before the percent sign makes the text unreadable as a level. Return then
        // leaves the nodes as they were, while the same entry without the space is applied next.
        clickField (level);
        type (level, "25 %", juce::KeyPress::returnKey);
        EXPECT_EQ (processor.curveStore.envelopeNodes (0), before);

        clickField (level);
        type (level, "25%", juce::KeyPress::returnKey);
        EXPECT_NEAR (processor.curveStore.envelopeNodes (0)[0].level, 0.25f, 0.001f);
        EXPECT_EQ (level.text, "25%");

        // A click elsewhere on the desktop closes the box unapplied.
        if (! test::ensureWindowManager())
            GTEST_SKIP() << "no display";
        // The level is 0.25 by now, so an applied 90 would show up as a difference.
        const auto now = processor.curveStore.envelopeNodes (0);
        // Declared after the panel, so it is destroyed first, while the panel still exists.
        test::OnScreen screen (*panel);
        test::pumpMessages (100);
        clickField (level);
        ASSERT_NE (level.editor, nullptr);
        // The text is set without a key press, which leaves the box open with an unapplied entry
        // for the click to close.
        level.editor->setText ("90", true);
        test::pumpMessages (50);
        test::click (*panel, panel->pageColumnArea().getCentre().toFloat() + juce::Point<float> (0.0f, 60.0f));
        test::pumpMessages (50);
        EXPECT_EQ (level.editor, nullptr);
        EXPECT_EQ (processor.curveStore.envelopeNodes (0), now);
    }

    TEST_F (NodeReadoutTest, DraggingAFieldStepsFromThePressedValue)
    {
        auto panel = envelope();
        auto& level = panel->getNodeReadout()->levelField;
        const int user = firstUserNode (*panel);
        clickCanvas (*panel, pointOf (*panel, user));

        // The sustain node's level: the whole drag is one gesture.
        const int sustain = panel->currentEnvelopeModel()->displayNodes().marks[4];
        clickCanvas (*panel, pointOf (*panel, sustain));
        ASSERT_TRUE (level.editable);
        {
            test::GestureCounter counter (*parameter ("modenv1-sustain"));
            const float before = value ("modenv1-sustain");
            const juce::Point<float> q (20.0f, 8.0f);
            level.mouseDown (test::mouseAt (level, q, left));
            // The offsets are measured from the press point. The last one, 12 px up, gives 12 x
            // 0.005 = 0.06; adding each offset to the value reached so far would give 24 px and
            // 0.12.
            for (float dy : { -4.0f, -8.0f, -12.0f })
                level.mouseDrag (test::mouseAt (level, q + juce::Point<float> (0.0f, dy), left));
            // The gesture must still be open while the button is down; only the release ends it.
            EXPECT_EQ (counter.ends, 0);
            level.mouseUp (test::mouseAt (level, q + juce::Point<float> (0.0f, -12.0f)));
            EXPECT_NEAR (value ("modenv1-sustain"), before + 0.06f, 0.002f);
            EXPECT_EQ (counter.begins, 1);
            EXPECT_TRUE (counter.balanced());
        }
        clickCanvas (*panel, pointOf (*panel, user));

        const juce::Point<float> p (20.0f, 8.0f);
        level.mouseDown (test::mouseAt (level, p, left));
        // The drag reverses on the way and ends above the field's top edge, at y = 8 - 20 = -12.
        // Only the final offset counts: 0.5 + 20 x 0.005 = 0.6.
        for (float dy : { -5.0f, 3.0f, -12.0f, -20.0f })
            level.mouseDrag (test::mouseAt (level, p + juce::Point<float> (0.0f, dy), left));
        level.mouseUp (test::mouseAt (level, p + juce::Point<float> (0.0f, -20.0f)));
        EXPECT_NEAR (processor.curveStore.envelopeNodes (0)[0].level, 0.6f, 0.001f);
        EXPECT_EQ (level.editor, nullptr);

        // A press that moves one pixel is a drag, not a click: no box opens.
        level.mouseDown (test::mouseAt (level, p, left));
        level.mouseDrag (test::mouseAt (level, p + juce::Point<float> (1.0f, 0.0f), left));
        level.mouseUp (test::mouseAt (level, p + juce::Point<float> (1.0f, 0.0f)));
        EXPECT_EQ (level.editor, nullptr);

        // The time field steps the node's time from the press on.
        auto& time = panel->getNodeReadout()->timeField;
        // Worked out before the press, while the node is still at its old time. Four pixels up
        // correspond to four steps of nudgeTime.
        const float expected = panel->currentModel()->nudgeTime (panel->currentNodes()[(size_t) user].x, 4);
        time.mouseDown (test::mouseAt (time, p, left));
        time.mouseDrag (test::mouseAt (time, p + juce::Point<float> (0.0f, -4.0f), left));
        time.mouseUp (test::mouseAt (time, p + juce::Point<float> (0.0f, -4.0f)));
        EXPECT_NEAR (panel->currentNodes()[(size_t) user].x, expected, 0.002f);
    }

    // Spaces around the text and a missing percent sign are accepted, and numbers outside 0 to 100
    // are clamped: 150 gives 1.0 and -3 gives 0.0. A space inside the entry, letters or a lone
    // percent sign are refused.
    TEST_F (NodeReadoutTest, TypedLevelsParseAsPlainPercentages)
    {
        struct Case
        {
            const char* text;
            bool accepted;
            float level;
        };
        for (const auto& c : { Case { "25", true, 0.25f }, Case { " 25% ", true, 0.25f }, Case { "150", true, 1.0f },
                               Case { "-3", true, 0.0f }, Case { "25 %", false, 0.0f }, Case { "abc", false, 0.0f },
                               Case { "%", false, 0.0f } })
        {
            // Starts outside the valid range of 0 to 1, so an accepted text that left the level
            // unwritten would fail. After a refusal the level is not checked.
            float level = -1.0f;
            EXPECT_EQ (NodeReadout::parseLevel (c.text, level), c.accepted) << c.text;
            if (c.accepted)
            {
                EXPECT_FLOAT_EQ (level, c.level) << c.text;
            }
        }
    }
} // namespace
} // namespace brevalon
