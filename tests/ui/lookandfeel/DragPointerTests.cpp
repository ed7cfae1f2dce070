/*
 * Checks how real pointer motion turns into the virtual motion a control sees during a drag. begin
 * notes the press; each follow scales the move since the last event by the gain and returns an
 * event at the virtual position, optionally held within a distance of the start. The gain comes
 * from a shared sensitivity choice, from Shift or from the speed of the drag. Speeds are computed
 * on a manual clock, so a case must advance that clock itself between events.
 */
#include "../UiTestSupport.h"

#include "ui/lookandfeel/DragPointer.h"

#include <gtest/gtest.h>

namespace brevalon
{
class DragPointerTest : public test::UiTest
{
protected:
    DragPointerTest()
    {
        pointer.clockMs = &test::ManualClock::read;
        area.setSize (400, 400);
    }

    // The sensitivity is shared by all pointers, so it goes back to choice 1, a plain gain of 1,
    // which other drag tests count on.
    ~DragPointerTest() override { DragPointer::applySensitivity (1); }

    juce::MouseEvent at (float x, float y, juce::ModifierKeys mods = {})
    {
        return test::mouseAt (area, { x, y }, mods);
    }

    // Drags in steps of (dx, dy) every stepMs and returns the virtual travel of the last step.
    float dragSteps (int steps, float dx, double stepMs)
    {
        float x = 100.0f, before = 0.0f;
        pointer.begin (at (x, 100.0f), false);
        for (int i = 0; i < steps; ++i)
        {
            // The clock moves before the event, so follow sees stepMs between two moves.
            test::ManualClock::nowMs += stepMs;
            x += dx;
            // Read anew before each follow, so only the last step is returned, when the averaged
            // speed has settled. The limit of 0 passed to follow means no limit.
            before = pointer.virtualPosition().x;
            pointer.follow (at (x, 100.0f), 0.0f);
        }
        return pointer.virtualPosition().x - before;
    }

    juce::Component area;
    DragPointer pointer;
};

TEST_F (DragPointerTest, SensitivityChoices)
{
    struct Row
    {
        int choice;
        float gain;
        bool speed;
        const char* name;
    };
    // Choices out of range go to the nearest end: 9 acts as 3 and -2 as 0. SMART keeps a gain of 1
    // and leaves the scaling to the speed.
    for (const auto& r : { Row { 0, 0.45f, false, "PRECISE" }, Row { 1, 1.0f, false, "NORMAL" },
                           Row { 2, 1.75f, false, "QUICK" }, Row { 3, 1.0f, true, "SMART" }, Row { 9, 1.0f, true, "SMART" },
                           Row { -2, 0.45f, false, "PRECISE" } })
    {
        DragPointer::applySensitivity (r.choice);
        EXPECT_FLOAT_EQ (DragPointer::gain(), r.gain) << r.choice;
        EXPECT_EQ (DragPointer::speedDependent(), r.speed) << r.choice;
        EXPECT_STREQ (DragPointer::sensitivityName (r.choice), r.name);
    }
}

TEST_F (DragPointerTest, FixedGainScalesTheMotion)
{
    DragPointer::applySensitivity (0);
    pointer.begin (at (100, 100), false);
    const auto e = pointer.follow (at (120, 90), 0.0f);
    // 20 px right become 9 and 10 px up become 4.5, which puts the pointer at (109, 95.5).
    EXPECT_NEAR (e.position.x, 100.0f + 20.0f * 0.45f, 1.0e-4f);
    EXPECT_NEAR (e.position.y, 100.0f - 10.0f * 0.45f, 1.0e-4f);
    // The event still belongs to the dragged component, so it can be handed straight to that
    // component's mouseDrag.
    EXPECT_EQ (e.eventComponent, &area);
}

TEST_F (DragPointerTest, ShiftDragsTenTimesFiner)
{
    pointer.begin (at (100, 100), false);
    const auto e = pointer.follow (at (110, 100, juce::ModifierKeys::shiftModifier), 0.0f);
    EXPECT_NEAR (e.position.x, 101.0f, 1.0e-4f);
}

TEST_F (DragPointerTest, MaxTravelKeepsTheVirtualPointerNearTheStart)
{
    DragPointer::applySensitivity (2);
    pointer.begin (at (200, 200), false);
    for (int i = 1; i <= 40; ++i)
    {
        // At a gain of 1.75 each step adds 35 px across and 26.25 px up, so both axes pass 50 on
        // the second step. Each axis is limited on its own.
        const auto e = pointer.follow (at (200.0f + 20.0f * (float) i, 200.0f - 15.0f * (float) i), 50.0f);
        EXPECT_LE (std::abs (e.position.x - 200.0f), 50.0f);
        EXPECT_LE (std::abs (e.position.y - 200.0f), 50.0f);
    }
    // Moving back moves the pointer back at once: nothing is lost against the limit.
    const auto back = pointer.follow (at (200.0f + 20.0f * 40.0f - 10.0f, 200.0f - 15.0f * 40.0f), 50.0f);
    // 10 px back x 1.75 = 17.5, counted from the limit at 250. Had the overshoot been remembered,
    // the pointer would still be stuck there.
    EXPECT_NEAR (back.position.x, 250.0f - 17.5f, 1.0e-3f);
}

TEST_F (DragPointerTest, SpeedDependentGain)
{
    EXPECT_NEAR (DragPointer::speedFactor (60.0), 0.1, 1.0e-9);
    EXPECT_NEAR (DragPointer::speedFactor (30.0), 0.1, 1.0e-9);
    EXPECT_NEAR (DragPointer::speedFactor (700.0), 2.0, 1.0e-9);
    EXPECT_NEAR (DragPointer::speedFactor (2000.0), 2.0, 1.0e-9);
    // 220 is a quarter of the way from 60 to 700, yet the factor is halfway between 0.1 and 2; a
    // straight line would give 0.575. The curve is steeper at the slow end.
    EXPECT_NEAR (DragPointer::speedFactor (220.0), 1.05, 1.0e-9);

    // Speed is averaged over earlier moves, so 60 steps are needed before the last one shows the
    // settled factor.
    DragPointer::applySensitivity (3);
    // A steady 700 px/s (7 px every 10 ms) settles at twice the motion...
    EXPECT_NEAR (dragSteps (60, 7.0f, 10.0), 14.0f, 0.05f);
    // ...a slow 50 px/s at a tenth of it.
    EXPECT_NEAR (dragSteps (60, 0.5f, 10.0), 0.05f, 0.005f);
}

TEST_F (DragPointerTest, APauseForgetsTheSpeedHistory)
{
    DragPointer::applySensitivity (3);
    dragSteps (60, 7.0f, 10.0); // fast
    // One event after a 250 ms pause: its own speed only (4 px in 250 ms = 16 px/s).
    const float before = pointer.virtualPosition().x;
    test::ManualClock::nowMs += 250.0;
    // The drag ended at 100 + 60 x 7 = 520, so this is a move of 4 px. 16 px/s is below 60 and
    // gets the factor 0.1, hence 0.4; any leftover of the 700 px/s would give more.
    pointer.follow (at (100.0f + 60 * 7.0f + 4.0f, 100.0f), 0.0f);
    EXPECT_NEAR (pointer.virtualPosition().x - before, 0.4f, 1.0e-3f);
}

TEST_F (DragPointerTest, CapturedDragPutsThePointerBackWhereItBegan)
{
    auto& desktop = juce::Desktop::getInstance();
    const juce::Point<float> begin (310.0f, 220.0f);
    desktop.setMousePosition (begin.toInt());
    test::pumpMessages (20);
    auto source = desktop.getMainMouseSource();
    if (source.getScreenPosition().getDistanceFrom (begin) > 1.0f)
        GTEST_SKIP() << "this display does not move the pointer";

    // The press lies at (10, 10) in the component, but what has to come back is the real pointer's
    // place on the screen when the drag began, (310, 220).
    const auto press = test::mouseAt (area, { 10, 10 });
    pointer.begin (press, true);
    EXPECT_TRUE (pointer.isCaptured());
    desktop.setMousePosition ({ 700, 500 });
    test::pumpMessages (20);
    // Releasing the button ends the capture and moves the real pointer back from (700, 500); the
    // messages are pumped so the move can arrive before it is read.
    pointer.mouseUp (press);
    test::pumpMessages (20);
    EXPECT_FALSE (pointer.isCaptured());
    EXPECT_LE (desktop.getMainMouseSource().getScreenPosition().getDistanceFrom (begin), 1.0f);
}
} // namespace brevalon
