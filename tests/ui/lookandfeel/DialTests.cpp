/*
 * Paints rotary sliders off screen and feeds them synthetic mouse events to check arc angles, drag
 * and wheel distances, lamp levels, colours and the opening sweep. DialTest sets up one slider;
 * KeptDialTest puts that slider on a card and compares the card's picture with a direct draw::dial
 * call, while keptDialPaints tells whether the kept picture was painted again. A dial shows an
 * eased level (index 1 for the position, index 0 for hover), not the slider's value itself. A case
 * that changes the value after a paint must therefore settle that level with ease::follow before
 * it looks at pixels.
 */
#include "../UiTestSupport.h"
#include "../../support/ImageChecks.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Dial.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"

#include <gtest/gtest.h>

namespace brevalon
{
using test::countPixelsNear;
using test::paintComponent;

class DialTest : public test::UiTest
{
protected:
    DialTest()
    {
        // With a range of 0 to 1, the value is also the proportion of the travel, so expected
        // values below can be read as shares of the arc.
        dial::configureKnob (slider);
        slider.setRange (0.0, 1.0);
        slider.setSize (48, 48);
        styled (slider);
    }

    // The first-paint time is shared by all dials and outlives a case. Setting it far into the
    // past keeps dials of the next case from counting as newly appeared and sweeping from 0.
    ~DialTest() override { dial::editorFirstPaintMs = -1.0e9; }

    int accentPixels()
    {
        // At scale 2 the 48-unit slider gives a 96 x 96 image. The last argument is how far a
        // pixel may be from the accent colour and still count.
        return countPixelsNear (paintComponent (slider, 2.0f), palette::get().accent, 30);
    }

    juce::Slider slider;
};

TEST_F (DialTest, KnobTravelsClockwiseWithinItsArc)
{
    // JUCE measures these angles clockwise from the top, so 2 pi is twelve o'clock. Both arcs are
    // centred there: 1.2 to 2.8 pi spans 288 degrees, and the pie's 1.25 to 2.75 pi spans 270.
    const auto rotary = slider.getRotaryParameters();
    EXPECT_NEAR (rotary.startAngleRadians, 1.2f * juce::MathConstants<float>::pi, 1.0e-5f);
    EXPECT_NEAR (rotary.endAngleRadians, 2.8f * juce::MathConstants<float>::pi, 1.0e-5f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

    juce::Slider pie;
    dial::configureKnob (pie, true);
    EXPECT_NEAR (pie.getRotaryParameters().startAngleRadians, 1.25f * juce::MathConstants<float>::pi, 1.0e-5f);
    EXPECT_NEAR (pie.getRotaryParameters().endAngleRadians, 2.75f * juce::MathConstants<float>::pi, 1.0e-5f);
}

TEST_F (DialTest, DragsSweepTheRangeOver250PixelsUpOrRight)
{
    struct Row
    {
        float dx, dy;
        double expected;
    };
    // The two directions add up as (dx - dy) / 250, as y grows downward: 50 right and 75 up make
    // 125 / 250 = 0.5. 400 up would be 1.6 and stops at 1; down or left from 0 stays at 0.
    for (const auto& r : { Row { 0, -125, 0.5 }, Row { 125, 0, 0.5 }, Row { 50, -75, 0.5 }, Row { 0, -400, 1.0 },
                           Row { 0, 60, 0.0 }, Row { -25, 0, 0.0 } })
    {
        // Each row starts again from 0, so the result is the share of this drag alone.
        slider.setValue (0.0, juce::dontSendNotification);
        const juce::Point<float> start (24, 24);
        slider.mouseDown (test::mouseAt (slider, start, juce::ModifierKeys::leftButtonModifier));
        auto drag = test::mouseAt (slider, start + juce::Point<float> (r.dx, r.dy), juce::ModifierKeys::leftButtonModifier);
        slider.mouseDrag (drag.withNewPosition (start + juce::Point<float> (r.dx, r.dy)));
        slider.mouseUp (drag);
        EXPECT_NEAR (slider.getValue(), r.expected, 0.01) << r.dx << ", " << r.dy;
    }
}

TEST_F (DialTest, DragsThroughTheDragPointerStayWithinTheFullDrag)
{
    DragPointer pointer;
    const juce::Point<float> start (24, 24);
    const auto press = test::mouseAt (slider, start, juce::ModifierKeys::leftButtonModifier);
    slider.setValue (0.2, juce::dontSendNotification);
    // The pointer has to know the press before follow can measure motion from it; false leaves the
    // real mouse pointer uncaptured.
    pointer.begin (press, false);
    slider.mouseDown (press);
    // 600 px upward: the virtual pointer stops 250 px above the press, which is
    // the whole range; 100 px back down are then 100 px of range again.
    slider.mouseDrag (pointer.follow (test::mouseAt (slider, start.translated (0, -600), juce::ModifierKeys::leftButtonModifier), 250.0f));
    // 0.2 plus the full 250 / 250 would be 1.2, which the slider limits to 1.
    EXPECT_NEAR (slider.getValue(), 1.0, 1.0e-6);
    slider.mouseDrag (pointer.follow (test::mouseAt (slider, start.translated (0, -500), juce::ModifierKeys::leftButtonModifier), 250.0f));
    // The slider measures from the press, not from its last value: the virtual pointer is now 250
    // - 100 = 150 px above it, giving 0.2 + 0.6 = 0.8.
    EXPECT_NEAR (slider.getValue(), 0.2 + 150.0 / 250.0, 0.01);
    // Shift: ten times finer.
    slider.mouseDrag (pointer.follow (test::mouseAt (slider, start.translated (0, -550),
                                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)),
                                      250.0f));
    // The 50 px from 500 to 550 count as 5, so the virtual pointer goes from 150 to 155 px above
    // the press: 0.2 + 0.62 = 0.82. At normal speed it would reach 200 px and the value 1.
    EXPECT_NEAR (slider.getValue(), 0.2 + 155.0 / 250.0, 0.01);
    slider.mouseUp (press);
}

TEST_F (DialTest, WheelStepsMoveByTheirShareOfTheTravelAndStopAtTheEnds)
{
    const auto wheel = [this] (float deltaY, int serial)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        auto e = test::mouseAt (slider, { 24, 24 });
        // juce::Slider ignores a wheel event that carries the same time as the one before it.
        // These calls can fall within one millisecond, so a rising serial keeps their times apart.
        const auto when = juce::Time (juce::Time::currentTimeMillis() + serial);
        slider.mouseWheelMove (juce::MouseEvent (e.source, e.position, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX,
                                                 e.tiltY, &slider, &slider, when, e.mouseDownPosition, when, 1, false),
                               details);
    };
    slider.setValue (0.5, juce::dontSendNotification);
    wheel (1.0f, 1);
    EXPECT_NEAR (slider.getValue(), 0.65, 1.0e-6) << "one whole step up is 15 % of the travel";
    wheel (-0.5f, 2);
    // Half a step down takes off half of 0.15: 0.65 - 0.075 = 0.575.
    EXPECT_NEAR (slider.getValue(), 0.575, 1.0e-6);
    // From 0.575 the third step already passes the end (1.025), so the remaining ones push against
    // the limit.
    for (int i = 0; i < 10; ++i)
        wheel (1.0f, 10 + i);
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0) << "the dial stops at its end instead of wrapping";
}

TEST_F (DialTest, LampLevels)
{
    // Lamps 0 to 14 have 14 gaps between them, so 0.53 lies at 0.53 x 14 = 7.42. Lamps up to 7 are
    // fully lit, lamp 8 takes the remaining 0.42 and lamp 9 is dark.
    for (int j = 0; j <= 7; ++j)
        EXPECT_FLOAT_EQ (dial::lampLevel (j, 0.53f, false), 1.0f) << j;
    EXPECT_NEAR (dial::lampLevel (8, 0.53f, false), 0.42f, 0.001f);
    EXPECT_FLOAT_EQ (dial::lampLevel (9, 0.53f, false), 0.0f);
    for (int j = 0; j <= 14; ++j)
        EXPECT_FLOAT_EQ (dial::lampLevel (j, 0.5f, true), 0.0f) << "a centred bipolar ring is dark";
    // A bipolar ring fills from its centre, lamp 7, toward the value. At 0.75 the centre lamp is
    // lit while lamp 6, on the other side, stays dark; at exactly 0.5 even lamp 7 is dark.
    EXPECT_FLOAT_EQ (dial::lampLevel (7, 0.75f, true), 1.0f);
    EXPECT_NEAR (dial::lampLevel (6, 0.75f, true), 0.0f, 1.0e-5f);
}

TEST_F (DialTest, CentredBipolarDialDrawsNoValue)
{
    slider.setValue (0.5, juce::dontSendNotification);
    // This count comes first to prove that the arc is visible to the pixel search; without it the
    // zeros below would mean little.
    EXPECT_GT (accentPixels(), 50) << "a plain dial at half way draws its arc";
    setFlag (slider, props::bipolar, true);
    EXPECT_EQ (accentPixels(), 0);
    setFlag (slider, props::lampRing, true);
    EXPECT_EQ (accentPixels(), 0) << "nor does its lamp ring";
    // The level still stands at 0.5 from the earlier paints. Following with zero seconds makes it
    // jump, so the paint need not wait for the easing.
    slider.setValue (0.9, juce::dontSendNotification);
    ease::follow (&slider, 1, 0.9f, 0.0f); // the shown position arrives
    EXPECT_GT (accentPixels(), 10);
}

TEST_F (DialTest, DisabledDialIsGreyWithoutGlow)
{
    slider.setValue (0.8, juce::dontSendNotification);
    const auto enabled = paintComponent (slider, 2.0f);
    slider.setEnabled (false);
    const auto disabled = paintComponent (slider, 2.0f);
    // The absence check uses a wider tolerance (60) than the presence check (30), so even a faded
    // accent would be caught.
    EXPECT_EQ (countPixelsNear (disabled, palette::get().accent, 60), 0);
    EXPECT_GT (countPixelsNear (enabled, palette::get().accent, 30), 50);
    // The pointer is dimmer: fewer bright pixels.
    const auto bright = [] (const juce::Image& image)
    {
        int n = 0;
        // The alpha limit leaves out translucent pixels such as soft edges and glow, so only solid
        // bright ones count.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 200 && image.getPixelAt (x, y).getBrightness() > 0.85f ? 1 : 0;
        return n;
    };
    EXPECT_LT (bright (disabled), bright (enabled) / 2);
}

TEST_F (DialTest, DialsThatAppearWithTheEditorSweepOthersShowTheirValue)
{
    auto* levels = ease::Levels::instance();
    slider.setValue (0.7, juce::dontSendNotification);
    paintComponent (slider);
    // The -1 is returned when there is no such level. No dial position is negative, so a missing
    // entry fails instead of looking like a value.
    EXPECT_FLOAT_EQ (levels->current (&slider, 1, -1.0f), 0.7f) << "a dial made later shows its value at once";

    // Moves the editor's first paint to this moment, so the two dials painted next appear together
    // with it.
    dial::editorFirstPaintMs = juce::Time::getMillisecondCounterHiRes();
    juce::Slider fresh, freshBipolar;
    for (auto* s : { &fresh, &freshBipolar })
    {
        dial::configureKnob (*s);
        s->setRange (0.0, 1.0);
        s->setValue (0.9, juce::dontSendNotification);
        s->setSize (48, 48);
        styled (*s);
    }
    // The flag must be set before the first paint, because that paint creates the level and
    // chooses its start: 0 for a plain dial, 0.5 for a bipolar one.
    setFlag (freshBipolar, props::bipolar, true);
    paintComponent (fresh);
    paintComponent (freshBipolar);
    EXPECT_FLOAT_EQ (levels->current (&fresh, 1, -1.0f), 0.0f) << "it sweeps up from 0";
    EXPECT_FLOAT_EQ (levels->current (&freshBipolar, 1, -1.0f), 0.5f) << "a bipolar one from the centre";
    EXPECT_TRUE (levels->isAnimating());
}

TEST_F (DialTest, PointerStaysOnTheKnob)
{
    const juce::Rectangle<float> bounds (0, 0, 40, 40);
    for (float angle : { 0.0f, 1.0f, 2.5f, 4.0f })
    {
        const auto path = dialPointerPath (bounds, angle);
        // Half of the 40-unit bounds is 20, so k is the knob's radius around the centre (20, 20).
        const float k = 20.0f * palette::get().knobScale;
        const auto area = path.getBounds();
        EXPECT_LE (area.getCentre().getDistanceFrom (bounds.getCentre()), k) << angle;
        // The square around the knob has one unit of slack on each side, which makes it 2k + 2
        // wide.
        EXPECT_TRUE (juce::Rectangle<float> (20.0f - k - 1.0f, 20.0f - k - 1.0f, 2 * k + 2, 2 * k + 2).contains (area)) << angle;
    }
}

// The knobs keep a picture of their dial; every change of what the dial is
// drawn from must show, whichever component was told to repaint.
class KeptDialTest : public DialTest
{
protected:
    KeptDialTest()
    {
        // The slider is given a size but no position, so it sits at the card's origin and its
        // pixels start at (0, 0) of the painted image.
        card.setSize (60, 60);
        card.addAndMakeVisible (slider);
        styled (card);
        // Settling the level before the first paint fixes the shown position at 0.3, with no
        // easing under way.
        setValue (0.3);
    }

    // The palette step below writes to the palette that other cases read as well, so the dark
    // theme is applied for whatever runs next.
    ~KeptDialTest() override { theme::switchTo ("dark"); }

    // A new value, shown at once (as when the easing has arrived).
    void setValue (double v)
    {
        slider.setValue (v, juce::dontSendNotification);
        ease::follow (&slider, 1, (float) v, 0.0f);
    }

    // The dial drawn straight from the same inputs, at a scale.
    juce::Image straight (float scale)
    {
        const auto rotary = slider.getRotaryParameters();
        return test::paintInto (juce::roundToInt ((float) slider.getWidth() * scale), juce::roundToInt ((float) slider.getHeight() * scale),
                                [&] (juce::Graphics& g)
                                {
                                    g.addTransform (juce::AffineTransform::scale (scale));
                                    // Passes the slider's real value where the knob shows its
                                    // eased one, so the two pictures agree only once the level has
                                    // arrived; that is why setValue settles it. The inset of 2 and
                                    // the other arguments must match the knob's own painting, or
                                    // the comparisons below fail.
                                    draw::dial (g, slider, slider.getLocalBounds().toFloat().reduced (2.0f),
                                                (float) slider.valueToProportionOfLength (slider.getValue()), rotary.startAngleRadians,
                                                rotary.endAngleRadians, ease::Levels::instance()->current (&slider, 0, 0.0f),
                                                slider.isEnabled());
                                });
    }

    juce::Component card;
};

TEST_F (KeptDialTest, ThePictureFollowsEveryChangeOfWhatTheDialIsDrawnFrom)
{
    struct Step
    {
        const char* what;
        std::function<void()> change;
        float scale;
    };
    // The steps build on each other and their order matters: the lamp ring is switched on while
    // the dial is still bipolar, and the last step stays at scale 1 because the one before it went
    // there. "pixel scale" changes nothing but the scale.
    const Step steps[] = {
        { "value", [this] { setValue (0.8); }, 2.0f },
        { "hover", [this] { ease::follow (&slider, 0, 1.0f, 0.0f); }, 2.0f },
        { "its card switched off (only the card repaints)", [this] { setFlag (card, props::moduleOff, true); }, 2.0f },
        { "its card on again", [this] { setFlag (card, props::moduleOff, false); }, 2.0f },
        { "ink", [this] { slider.getProperties().set (props::dialInk, (juce::int64) 0xff40e070); }, 2.0f },
        { "bipolar", [this] { setFlag (slider, props::bipolar, true); }, 2.0f },
        { "lamp ring set on the card", [this] { setFlag (card, props::lampRing, true); }, 2.0f },
        { "disabled", [this] { slider.setEnabled (false); }, 2.0f },
        { "enabled, arc dial again", [this] { slider.setEnabled (true); setFlag (card, props::lampRing, false); }, 2.0f },
        { "palette", [] { palette::get().knobLift += 0.3f; palette::get().trackWidth *= 1.6f; }, 2.0f },
        { "size", [this] { slider.setSize (40, 40); }, 2.0f },
        { "pixel scale", [] {}, 1.0f },
        { "angles", [this] { dial::configureKnob (slider, true); }, 1.0f },
    };

    // Fills the kept picture, so each step below should cost exactly one more paint.
    auto previous = test::paintAtScale (card, 2.0f);
    auto previousScale = 2.0f;
    for (const auto& step : steps)
    {
        const int paints = dial::keptDialPaints (slider);
        step.change();
        const auto shown = test::paintAtScale (card, step.scale);
        const auto dialArea = (slider.getBounds().toFloat() * step.scale).getSmallestIntegerContainer();
        const auto dialPixels = shown.getClippedImage (dialArea);
        // A difference of 4 leaves room for rounding when the kept picture is put onto the card.
        EXPECT_LE (test::largestChannelDifference (dialPixels, straight (step.scale)), 4) << step.what;
        // Exactly one more: no new paint would show an outdated dial, and two would be wasted
        // work.
        EXPECT_EQ (dial::keptDialPaints (slider), paints + 1) << step.what;
        // Images of different scales differ in size (120 x 120 against 60 x 60) and cannot be
        // compared. The limit of 20 lies well above the rounding of 4, so a real change is told
        // from noise.
        if (step.scale == previousScale)
            EXPECT_GT (test::largestChannelDifference (shown, previous), 20) << step.what << " changes the picture";

        test::paintAtScale (card, step.scale);
        EXPECT_EQ (dial::keptDialPaints (slider), paints + 1) << step.what << ": a second paint uses the kept picture";
        previous = shown;
        previousScale = step.scale;
    }
}

TEST_F (KeptDialTest, ADialBetweenDevicePixelsOrAtAFractionalScaleIsDrawnStraight)
{
    test::paintAtScale (card, 2.0f);
    // The counts below are absolute and build on this one, so the case stops here if it is wrong.
    ASSERT_EQ (dial::keptDialPaints (slider), 1);

    // Each step moves the value, so a kept picture would be painted again.
    setValue (0.9);
    const auto fractional = test::paintAtScale (card, 1.5f);
    EXPECT_EQ (dial::keptDialPaints (slider), 1);
    // 48 x 1.5 gives 72 pixels. Both pictures are drawn directly, so they must match exactly,
    // without the tolerance kept pictures get.
    EXPECT_TRUE (test::samePixels (fractional.getClippedImage ({ 0, 0, 72, 72 }), straight (1.5f)));

    // A page sliding in moves it by a fraction of a pixel.
    slider.setTransform (juce::AffineTransform::translation (0.25f, 0.0f));
    setValue (0.6);
    test::paintAtScale (card, 2.0f);
    // A quarter unit is half a device pixel at scale 2, so the picture would not line up with the
    // pixels; it is not painted again despite the new value.
    EXPECT_EQ (dial::keptDialPaints (slider), 1);

    // Half a unit is a whole device pixel at 200 %: the picture, one pixel on.
    slider.setTransform (juce::AffineTransform::translation (0.5f, 0.0f));
    const auto shifted = test::paintAtScale (card, 2.0f);
    // The kept picture dates from the value 0.3 and the dial now stands at 0.6, so it is painted
    // once more, and the clip below starts one pixel to the right.
    EXPECT_EQ (dial::keptDialPaints (slider), 2);
    EXPECT_LE (test::largestChannelDifference (shifted.getClippedImage ({ 1, 0, 96, 96 }), straight (2.0f)), 4);
}
} // namespace brevalon
