/*
 * Drives the pitch and mod wheels with hand-built drags and compares their values with the MIDI
 * the editor sends. A drag adds its distance over the wheel's height to the value held at the
 * press, clamped to 0..1. Releasing the pitch wheel starts a return to the centre that the tests
 * advance by calling timerCallback themselves, so no real time passes. takeEditorMidi hands over
 * what was sent since the last call, so the order of these calls decides which messages a check
 * sees. Wheels built on their own cover the cases that need no editor.
 */
#include "EditorTestSupport.h"

#include "../controls/ControlTestSupport.h"

#include "ui/lookandfeel/Palette.h"

namespace brevalon
{
namespace
{
    // The press is at (9, 24), the middle of an 18 x 48 wheel, and dy is the distance from there,
    // negative for up. With dy = 0 the event serves as the press itself.
    juce::MouseEvent dragEvent (juce::Component& c, float dy, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> down (9.0f, 24.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), down + juce::Point<float> (0.0f, dy), mods,
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, false);
    }

    std::vector<int> pitchValues (const std::vector<juce::MidiMessage>& messages)
    {
        // A nullopt drops the message, so other MIDI in the list does not disturb the comparison.
        return test::pick (messages, [] (const juce::MidiMessage& m)
                           { return m.isPitchWheel() ? std::optional (m.getPitchWheelValue()) : std::nullopt; });
    }

    // Controller 1 values, all on channel 1.
    std::vector<int> modValues (const std::vector<juce::MidiMessage>& messages)
    {
        return test::pick (messages, [] (const juce::MidiMessage& m)
                           { return m.isControllerOfType (1) && m.getChannel() == 1 ? std::optional (m.getControllerValue()) : std::nullopt; });
    }

} // namespace

class PerformanceWheels : public test::EditorTest
{
protected:
    void SetUp() override { open(); }
};

TEST_F (PerformanceWheels, AReleasedPitchWheelSpringsBackAndPostsTheCentreLast)
{
    auto& wheel = editor->getPitchWheel();
    EXPECT_EQ (wheel.getValue(), 0.5f);
    EXPECT_TRUE (takeEditorMidi().empty()) << "nothing is sent before the wheel moves";

    wheel.mouseDown (dragEvent (wheel, 0.0f));
    // 0.5 + 48 / 48 would be 1.5, so the value stops at 1.0, which is sent as 16383, the top of
    // the 14-bit range.
    wheel.mouseDrag (dragEvent (wheel, -48.0f)); // the full height up from the centre
    EXPECT_EQ (wheel.getValue(), 1.0f);
    EXPECT_EQ (pitchValues (takeEditorMidi()), (std::vector<int> { 16383 }));
    wheel.mouseDrag (dragEvent (wheel, -60.0f));
    EXPECT_TRUE (takeEditorMidi().empty()) << "past the end nothing new is sent";

    wheel.mouseUp (dragEvent (wheel, -60.0f));
    ASSERT_TRUE (wheel.isReturning());
    float expected = 1.0f;
    int steps = 0;
    // Each step covers 30 % of what is left: 1.0, 0.85, 0.745 and so on. After 19 steps the
    // distance is 0.5 x 0.7^19 = 0.00057, below 0.0006, so step 20 lands exactly on 0.5. The limit
    // of 100 ends the loop if the wheel never settles.
    while (wheel.isReturning() && steps < 100)
    {
        const bool last = std::abs (0.5f - expected) < 0.0006f;
        expected = last ? 0.5f : expected + (0.5f - expected) * 0.3f;
        wheel.timerCallback();
        EXPECT_FLOAT_EQ (wheel.getValue(), expected) << "step " << steps;
        ++steps;
    }
    EXPECT_FALSE (wheel.isReturning());
    EXPECT_EQ (wheel.getValue(), 0.5f);
    const auto values = pitchValues (takeEditorMidi());
    // Even the smallest move, step 19, is about 0.00024, or 4 units of 16383, so no two steps in a
    // row share a pitch value.
    EXPECT_EQ ((int) values.size(), steps) << "every step posts a message";
    ASSERT_FALSE (values.empty());
    EXPECT_EQ (values.back(), 8192);
}

TEST_F (PerformanceWheels, TheModWheelStaysWhereLeftAndADoubleClickReturnsItToZero)
{
    auto& wheel = editor->getModWheel();
    EXPECT_EQ (wheel.getValue(), 0.0f);
    wheel.mouseDown (dragEvent (wheel, 0.0f));
    // 24 of 48 px is half the range up from 0, and 0.5 x 127 = 63.5 is sent as 64.
    wheel.mouseDrag (dragEvent (wheel, -24.0f));
    wheel.mouseUp (dragEvent (wheel, -24.0f));
    EXPECT_FALSE (wheel.isReturning());
    EXPECT_EQ (wheel.getValue(), 0.5f);
    EXPECT_EQ (modValues (takeEditorMidi()), (std::vector<int> { 64 }));

    wheel.mouseDoubleClick (dragEvent (wheel, 0.0f));
    // Whether the wheel returns in steps or at once, the loop ends with it at rest.
    for (int i = 0; i < 100 && wheel.isReturning(); ++i)
        wheel.timerCallback();
    EXPECT_EQ (wheel.getValue(), 0.0f);
    const auto values = modValues (takeEditorMidi());
    ASSERT_FALSE (values.empty());
    EXPECT_EQ (values.back(), 0);
}

TEST_F (PerformanceWheels, TheRestMenuStoresTheRestAsOneGestureAndMarksIt)
{
    auto& wheel = editor->getModWheel();
    auto* rest = parameter ("modwheel-rest");
    ASSERT_EQ (wheel.getStoredRest(), rest);
    // Counts the begin and end calls on the parameter. An unpaired one would leave a host with an
    // open automation gesture.
    test::GestureCounter gestures (*rest);

    auto menu = wheel.makeRestMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Set rest here");
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Clear rest");
    EXPECT_FALSE (items.getItem().isEnabled) << "nothing to clear while the rest is 0";

    wheel.setValue (0.5f);
    // The results follow the menu's order: 1 stores the wheel's present value, 2 clears the rest
    // and 0 means the menu was dismissed.
    wheel.applyRestMenuResult (1);
    EXPECT_FLOAT_EQ (rest->getValue(), 0.5f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    // The rest marks sit at the height of the dimple at 0.5: the centre line.
    styled (wheel);
    // At this size the centre line is at y = 24, so row 23 touches it, and columns 1 and 16 mirror
    // each other across the 18 px width.
    wheel.setSize (18, 48);
    const auto image = test::paintComponent (wheel);
    const auto warm = palette::get().accentWarm;
    EXPECT_TRUE (test::colourNear (image.getPixelAt (1, 23), warm, 8));
    EXPECT_TRUE (test::colourNear (image.getPixelAt (16, 23), warm, 8));
    // The wider tolerance makes this check stricter: at row 10 not even a roughly similar colour
    // may show.
    EXPECT_FALSE (test::colourNear (image.getPixelAt (1, 10), warm, 40));

    const auto menuWithRest = wheel.makeRestMenu();
    juce::PopupMenu::MenuItemIterator again (menuWithRest);
    again.next();
    again.next();
    EXPECT_TRUE (again.getItem().isEnabled);
    wheel.applyRestMenuResult (2);
    EXPECT_EQ (rest->getValue(), 0.0f);
    wheel.applyRestMenuResult (0);
    EXPECT_EQ (gestures.begins, 2) << "a dismissed menu does nothing";
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (PerformanceWheels, WithoutARestAndOnThePitchWheelTheRightButtonDrags)
{
    // The null entry stands for the bare wheel made in the loop. It needs the cast because both
    // entries of the list must have the same type.
    for (auto* wheel : { &editor->getPitchWheel(), static_cast<PerformanceWheel*> (nullptr) })
    {
        PerformanceWheel bare (1);
        auto& w = wheel != nullptr ? *wheel : bare;
        bare.setSize (18, 48);
        const float start = w.getValue();
        w.mouseDown (dragEvent (w, 0.0f, juce::ModifierKeys::rightButtonModifier));
        w.mouseDrag (dragEvent (w, -12.0f, juce::ModifierKeys::rightButtonModifier));
        // The right button follows the same rule as any drag: 12 / 48 = 0.25, so a wheel at 0.5
        // ends at 0.75 and one at 0 ends at 0.25.
        EXPECT_FLOAT_EQ (w.getValue(), std::min (1.0f, start + 12.0f / 48.0f));
        w.mouseUp (dragEvent (w, -12.0f));
    }
}

TEST_F (PerformanceWheels, ADragFromTheBottomCoversTheWholeRangeOverTheWholeHeight)
{
    PerformanceWheel wheel (1);
    wheel.setSize (18, 48);
    std::vector<float> seen;
    wheel.onValueChange = [&] (float v) { seen.push_back (v); };
    wheel.mouseDown (dragEvent (wheel, 0.0f));
    // 12.4 px counts as 12, and 12 / 48 = 0.25. The press was at mid-height while the value was 0,
    // so only the distance matters, not where the wheel was touched.
    wheel.mouseDrag (dragEvent (wheel, -12.4f));
    EXPECT_FLOAT_EQ (wheel.getValue(), 0.25f) << "whole pixels";
    wheel.mouseDrag (dragEvent (wheel, -48.0f));
    wheel.mouseDrag (dragEvent (wheel, -70.0f));
    wheel.mouseDrag (dragEvent (wheel, 10.0f));
    // Four drags give three calls: at -70 the value is still 1.0, and an unchanged value is not
    // reported.
    EXPECT_EQ (seen, (std::vector<float> { 0.25f, 1.0f, 0.0f }));
}

TEST_F (PerformanceWheels, ATinyWheelDrawsNothingAndThePictureIsEmbedded)
{
    const auto& picture = PerformanceWheel::picture();
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 376);
    EXPECT_EQ (picture.getHeight(), 1225);
    EXPECT_EQ (&PerformanceWheel::picture(), &picture) << "decoded once per process";

    for (auto [w, h] : { std::pair { 3, 40 }, std::pair { 18, 2 } })
    {
        PerformanceWheel wheel (0);
        wheel.setSize (w, h);
        const auto image = test::paintComponent (wheel);
        // The permitted area is empty, so a single painted pixel anywhere fails the check.
        EXPECT_TRUE (test::nothingOutside (image, {})) << w << " x " << h;
    }
}
} // namespace brevalon
