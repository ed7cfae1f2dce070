/*
 * Paints small components with the look-and-feel and reads the pixels back, and calls its metric
 * and font methods directly. The painting tests follow one path: build a component, set its
 * properties, pass its root to styled, paint it into an image, then test single pixels or ink
 * counted over an area. Checks compare pictures or allow a tolerance wherever antialiasing would
 * make exact values brittle. The last test goes further and repaints one label through a chain of
 * changes, matching each picture against that of a newly built label.
 */
#include "../UiTestSupport.h"
#include "../../support/ImageChecks.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/KeptPicture.h"
#include "ui/lookandfeel/Painters.h"

#include <gtest/gtest.h>

namespace brevalon
{
using test::colourNear;
using test::countPixelsNear;
using test::paintComponent;

class LookAndFeelTest : public test::UiTest
{
};

TEST_F (LookAndFeelTest, PaletteColourIds)
{
    const auto& p = palette::get();
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), p.windowBackground);
    // The cast picks the overload of withAlpha that takes 0 to 255; the float overload takes 0 to
    // 1.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), p.raised.withAlpha ((juce::uint8) 252));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOnId), palette::inkOn (p.accentWarm));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::highlightColourId), p.accentWarm.withAlpha ((juce::uint8) 76));
    EXPECT_EQ (lookAndFeel.findColour (juce::ScrollBar::thumbColourId), p.textSecondary.withAlpha ((juce::uint8) 128));
    EXPECT_EQ (lookAndFeel.findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId), p.accentWarm);
}

TEST_F (LookAndFeelTest, TextOnlyChevronButtonDrawsOnlyItsChevron)
{
    juce::TextButton button (">");
    setFlag (button, props::textOnly, true);
    button.setSize (20, 24);
    styled (button);
    const auto image = paintComponent (button);
    // Nothing at the edges (no well), something at the centre (the chevron).
    for (auto pt : { juce::Point<int> (1, 1), juce::Point<int> (18, 22), juce::Point<int> (1, 12), juce::Point<int> (18, 2) })
        EXPECT_EQ (image.getPixelAt (pt.x, pt.y).getAlpha(), 0) << pt.toString();
    // Counts well-covered pixels in a 6 by 10 block around the centre of the 20 by 24 button.
    // Faint antialiased pixels, with alpha 100 or less, do not count, and at least 5 of the 60
    // must pass.
    int ink = 0;
    for (int y = 7; y < 17; ++y)
        for (int x = 7; x < 13; ++x)
            ink += image.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;
    EXPECT_GT (ink, 4);
    // It points right: more ink right of the centre at the middle row.
    int left = 0, right = 0;
    // Columns 0 to 9 and 10 to 19 split the width evenly. Alpha is summed rather than counted, so
    // a partly covered pixel weighs only as much as its cover. At this row a ">" has its tip,
    // which lies to the right.
    for (int x = 0; x < 20; ++x)
        (x < 10 ? left : right) += image.getPixelAt (x, 12).getAlpha();
    EXPECT_GT (right, left);
}

TEST_F (LookAndFeelTest, ToggledButtonsFillInTheirInk)
{
    // The button needs a parent here because the last check sets dialInk on the parent alone and
    // expects the button to pick it up.
    juce::Component parent;
    juce::TextButton button ("Sync");
    parent.addAndMakeVisible (button);
    parent.setSize (60, 22);
    button.setBounds (0, 0, 60, 22);
    button.setClickingTogglesState (true);
    styled (parent);

    const auto off = paintComponent (button).getPixelAt (6, 11);
    button.setToggleState (true, juce::dontSendNotification);
    ease::follow (&button, 1, 1.0f, 0.0f); // the eased on level arrives
    const auto on = paintComponent (button).getPixelAt (6, 11);
    EXPECT_GT (on.getBlue(), off.getBlue() + 20) << "the accent wash of a lit switch";

    // The ink is stored as a 64-bit integer because 0xFFFF0000 is larger than a signed 32-bit int
    // can hold.
    parent.getProperties().set (props::dialInk, (juce::int64) 0xFFFF0000);
    const auto red = paintComponent (button).getPixelAt (6, 11);
    EXPECT_GT (red.getRed(), red.getBlue()) << "the parent's dialInk colours the switch";
}

TEST_F (LookAndFeelTest, PopupMenuItemsAre24PixelsHighAndSeparators8)
{
    // The standard height handed in must not matter: each of the four values has to give 24 * 5 +
    // 8 * 2 = 136.
    for (int standard : { 0, 10, 17, 40 })
    {
        int total = 0;
        const int items = 5, separators = 2;
        // Indices 0 to 4 are measured as items, 5 and 6 as separators. The text is the same for
        // both, so the width of 50 checked below shows that a separator ignores its text.
        for (int i = 0; i < items + separators; ++i)
        {
            int w = 0, h = 0;
            lookAndFeel.getIdealPopupMenuItemSize ("Load init values", i >= items, standard, w, h);
            total += h;
            if (i >= items)
            {
                EXPECT_EQ (w, 50);
            }
        }
        EXPECT_EQ (total, 24 * items + 8 * separators) << standard;
    }
    int w = 0, h = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Copy", false, 0, w, h);
    // The text width loses its fraction, then gets the same padding on both sides: 15 * 1.3 = 19.5
    // rounds to 20, so 40 px in all.
    EXPECT_EQ (w, (int) stringWidth (lookAndFeel.getPopupMenuFont(), "Copy") + 2 * juce::roundToInt (15.0f * 1.3f));
}

TEST_F (LookAndFeelTest, ComboBoxTextPlacement)
{
    struct Row
    {
        int width;
        int x, w;
    };
    // The rows cover two layouts. Boxes of 30 and 60 px start the text at 2 and give it the width
    // less 20, so 60 gives 40. Boxes of 70 and 100 px start it at 20 and give it the width less
    // 40, so 100 gives 60. The change between them lies above 60 and at or below 70.
    for (const auto& r : { Row { 60, 2, 40 }, Row { 100, 20, 60 }, Row { 30, 2, 10 }, Row { 70, 20, 30 } })
    {
        // The box is new for each row, so the hideArrow flag set at the end of one pass cannot
        // reach the next.
        juce::ComboBox box;
        juce::Label label;
        box.setSize (r.width, 22);
        lookAndFeel.positionComboBoxText (box, label);
        EXPECT_EQ (label.getX(), r.x) << r.width;
        EXPECT_EQ (label.getWidth(), r.w) << r.width;
        EXPECT_EQ (label.getFont(), lookAndFeel.getComboBoxFont (box));
        setFlag (box, props::hideArrow, true);
        lookAndFeel.positionComboBoxText (box, label);
        // Without the arrow both layouts become one: 2 px free on the left and right, 1 px above
        // and below. A 100 by 22 box gives a text area of 96 by 20.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (2, 1, r.width - 4, 20));
    }
}

TEST_F (LookAndFeelTest, LabelFontsComeFromTheEmbeddedFaces)
{
    juce::Label label;
    label.setFont (fonts::make (11.0f, true, 0.0f, 0));
    EXPECT_EQ (lookAndFeel.getLabelFont (label), label.getFont()) << "an embedded font is kept";
    // This font does not come from fonts::make, so it is replaced: bold turns into the Medium
    // style of the embedded face, and the height of 15 is carried over.
    label.setFont (juce::Font (15.0f, juce::Font::bold));
    const auto f = lookAndFeel.getLabelFont (label);
    EXPECT_EQ (f.getTypefaceName(), "Outfit");
    EXPECT_EQ (f.getTypefaceStyle(), "Medium");
    EXPECT_FLOAT_EQ (f.getHeight(), 15.0f);
}

TEST_F (LookAndFeelTest, StandingSurfaceCaptionsDarkenOtherColours)
{
    juce::Component panel;
    juce::Label caption ({}, "III");
    panel.addAndMakeVisible (caption);
    panel.setSize (60, 30);
    caption.setBounds (panel.getLocalBounds());
    caption.setFont (fonts::make (28.0f, true, 0.0f, 0));
    caption.setColour (juce::Label::textColourId, juce::Colours::red);
    styled (panel);
    // Returns the strongest red among fully opaque pixels, leaving out the antialiased edges of
    // the strokes. With no opaque pixel it returns 0, which fails both checks below, so an empty
    // picture cannot pass.
    const auto reddest = [&]
    {
        const auto image = paintComponent (caption);
        int most = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                    most = std::max (most, (int) image.getPixelAt (x, y).getRed());
        return most;
    };
    EXPECT_GE (reddest(), 250);
    setFlag (caption, props::panelLabel, true);
    setFlag (panel, props::standingSurface, true);
    // Both flags are set before this paint, one on the caption and one on the panel under it. Red
    // drops to 255 / 1.4, about 182, so 180 to 185 passes; this is what Colour::darker (0.4f)
    // makes of it.
    EXPECT_NEAR (reddest(), 255 / 1.4, 3);
}

TEST_F (LookAndFeelTest, LinearSliderFillsFromItsOrigin)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setSize (120, 24);
    styled (slider);
    const auto& p = palette::get();
    // Sets value and mode, then tells whether the pixel at x on the middle row is near the accent.
    // The slider is 120 px wide, so 0.7 lies around x = 84 and the centre at 60. A plain fill
    // covers 20 but not 110; a bipolar one runs from 60 towards the value, so it covers 68 for 0.7
    // and 50 for 0.2.
    const auto fillAt = [&] (double value, bool bipolar, int x)
    {
        slider.setValue (value, juce::dontSendNotification);
        setFlag (slider, props::bipolar, bipolar);
        return colourNear (paintComponent (slider).getPixelAt (x, 12), p.accent, 30);
    };
    EXPECT_TRUE (fillAt (0.7, false, 20));
    EXPECT_FALSE (fillAt (0.7, false, 110));
    EXPECT_FALSE (fillAt (0.7, true, 20)) << "a bipolar fill starts at the centre";
    EXPECT_TRUE (fillAt (0.7, true, 68));
    EXPECT_TRUE (fillAt (0.2, true, 50));
}

TEST_F (LookAndFeelTest, KeyboardLabelsItsCs)
{
    // Draws a single white key by calling drawWhiteNote directly, without laying out a keyboard.
    // The last two arguments are the line and text colours; left empty they are transparent, so a
    // label that shows cannot have taken its ink from them.
    const auto key = [&] (int note, float width)
    {
        return test::paintInto ((int) width, 60, [&] (juce::Graphics& g)
        {
            juce::MidiKeyboardState state;
            PerformanceKeyboard keyboard (state);
            keyboard.drawWhiteNote (note, g, { 0, 0, width, 60 }, false, false, {}, {});
        });
    };
    // Only the rows of this band, 44 to 55 near the foot of the key, are used. The columns come
    // from the image compared, so the same band serves keys of 16 and 11 px.
    const auto labelBand = juce::Rectangle<int> (0, 44, 16, 12);
    // Counts the pixels of the band in which two keys clearly differ. Both images must have the
    // same width. Two keys without a label give 0, which is how a missing label is recognised.
    const auto differs = [&] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = labelBand.getY(); y < labelBand.getBottom(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += test::colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 20 ? 1 : 0;
        return n;
    };
    EXPECT_GT (differs (key (0, 16), key (2, 16)), 3) << "C-1 is labelled, D is not";
    // Octaves are numbered so that note 60 is C4: 60 / 12 - 1 = 4, and note 0 gives -1.
    EXPECT_GT (differs (key (60, 16), key (0, 16)), 3) << "C4 and C-1 read differently";
    EXPECT_EQ (differs (key (0, 11), key (2, 11)), 0) << "no label on a key narrower than 12 px";

    // Note 2 is a D and has no label, so the pixel read inside the label band shows the wash and
    // not a letter.
    const auto down = test::paintInto (16, 60, [&] (juce::Graphics& g)
    {
        juce::MidiKeyboardState state;
        PerformanceKeyboard keyboard (state);
        keyboard.drawWhiteNote (2, g, { 0, 0, 16, 60 }, true, false, {}, {});
    });
    EXPECT_GT (down.getPixelAt (8, 50).getRed(), down.getPixelAt (8, 50).getBlue() + 40) << "a pressed key is washed warm";
}

// Labels keep a picture of their text: every change of what it is drawn from
// shows in the next paint, as a label painting it for the first time shows it,
// and a paint without a change paints no picture.
TEST_F (LookAndFeelTest, KeptLabelsShowEveryChangeInTheNextPaint)
{
    // The one description of how the label should look. The label under test and each fresh one
    // are set up from it, so a difference between their pictures can only come from what the first
    // has kept.
    struct State
    {
        juce::String text { "CUTOFF" };
        juce::Colour ink { juce::Colours::red };
        float height = 12.0f;
        juce::Justification justification { juce::Justification::centred };
        bool enabled = true, onStandingSurface = false;
        juce::BorderSize<int> border { 1, 5, 1, 5 };
        int width = 80;
    } state;
    // Writes the whole state every time, not just what changed, so a step only has to edit the
    // state. Setting a value again that has not changed must leave the picture right as well.
    const auto configure = [&state] (juce::Component& panel, juce::Label& label)
    {
        label.setText (state.text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, state.ink);
        label.setFont (fonts::make (state.height, false, 0.0f, 0));
        label.setJustificationType (state.justification);
        label.setEnabled (state.enabled);
        label.setBorderSize (state.border);
        setFlag (label, props::panelLabel, true);
        setFlag (panel, props::standingSurface, state.onStandingSurface);
        panel.setSize (state.width + 10, 30);
        label.setBounds (0, 0, state.width, 24);
    };
    juce::Component panel;
    juce::Label label;
    panel.addAndMakeVisible (label);
    styled (panel);
    configure (panel, label);
    // Paints a new label in a new panel from the current state. It has no earlier picture to
    // reuse, which makes it the reference for the kept one.
    const auto afresh = [&] (float scale)
    {
        juce::Component freshPanel;
        juce::Label fresh;
        freshPanel.addAndMakeVisible (fresh);
        styled (freshPanel);
        configure (freshPanel, fresh);
        const auto image = test::paintAtScale (fresh, scale);
        freshPanel.setLookAndFeel (nullptr);
        return image;
    };

    // The steps build on one another, so their order counts: the text is left-aligned first, and
    // the later border step, which raises the left border from 5 to 20, then shifts it sideways.
    // The last step changes nothing in the state and only paints at twice the scale.
    const std::vector<test::PictureChange> steps = {
        { "justification", [&] { state.justification = juce::Justification::centredLeft; }, 1.0f },
        { "text", [&] { state.text = "RESONANCE"; }, 1.0f },
        { "colour", [&] { state.ink = juce::Colours::cyan; }, 1.0f },
        { "font", [&] { state.height = 16.0f; }, 1.0f },
        { "disabled", [&] { state.enabled = false; }, 1.0f },
        { "on the standing surface (only the panel changes)", [&] { state.enabled = true; state.onStandingSurface = true; }, 1.0f },
        { "border", [&] { state.border = { 1, 20, 1, 5 }; }, 1.0f },
        { "size", [&] { state.width = 120; }, 1.0f },
        { "pixel scale", [] {}, 2.0f },
    };
    static const juce::Identifier picture { "brevalonLabelPicture" };
    auto previous = test::paintAtScale (label, 1.0f);
    float previousScale = 1.0f;
    for (const auto& step : steps)
    {
        step.change();
        configure (panel, label);
        const auto next = test::paintAtScale (label, step.scale);
        EXPECT_TRUE (test::samePixels (next, afresh (step.scale))) << step.what << ": the kept text is stale";
        // Pictures at 1x and 2x do not match pixel for pixel, so the pixel scale step skips this
        // comparison and relies on the fresh label alone.
        if (step.scale == previousScale)
            EXPECT_GT (test::largestChannelDifference (next, previous), 20) << step.what << " changes the picture";
        // The count is read after the first paint of the step, which may have had to redraw the
        // picture. The second paint, with the same state and scale, must leave it as it is. The
        // fresh label does not disturb it, because the count is asked for this label.
        const int paints = kept::paints (label, picture);
        test::paintAtScale (label, step.scale);
        EXPECT_EQ (kept::paints (label, picture), paints) << step.what << ": a second paint uses the kept picture";
        previous = next;
        previousScale = step.scale;
    }
}
} // namespace brevalon
