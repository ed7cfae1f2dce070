/*
 * Checks the small controls of the header: tempo entry, preset label, rating stars, level meter,
 * glyph button and CPU graph. The tests mostly call a control's mouse, key or timer handlers
 * directly and then read its state or the parameters of the fixture's processor. Where an effect
 * may travel through the message queue, pumpMessages runs before the check. The meter is tested in
 * two ways: step() is fed with given peaks, while timerCallback() takes those that the processor
 * has gathered while rendering.
 */
#include "../UiTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/HeaderChips.h"
#include "ui/lookandfeel/Fonts.h"

#include <gtest/gtest.h>

namespace brevalon
{
class HeaderChipTest : public test::UiTest
{
protected:
    // Gives the normalised value from 0 to 1, not BPM, which is why the tempo test below scales it
    // as 20 + 280 * value.
    float parameter (const char* id) { return processor.parameters.getParameter (id)->getValue(); }

    BrevalonProcessor processor;
};

TEST_F (HeaderChipTest, TempoText)
{
    EXPECT_EQ (TempoChip::tempoText (120.0), "120");
    // Rounds to one decimal and drops a trailing .0, so 99.96 becomes 100.0 and reads 100.
    EXPECT_EQ (TempoChip::tempoText (127.45), "127.5");
    EXPECT_EQ (TempoChip::tempoText (99.96), "100");
    EXPECT_EQ (TempoChip::tempoText (20.04), "20");
    EXPECT_DOUBLE_EQ (processor.currentTempo(), 120.0) << "before the first block";
}

TEST_F (HeaderChipTest, TypedTempoSwitchesToTheSynthesisersOwnTempo)
{
    TempoChip chip (processor);
    chip.setSize (80, 24);
    styled (chip);
    struct Row
    {
        const char* typed;
        double bpm;
    };
    // Typed tempos are held to 20 to 300 BPM: 400 gives 300 and 5 gives 20. 127.5 passes unchanged
    // and is stored as (127.5 - 20) / 280, about 0.384.
    for (const auto& r : { Row { "400", 300.0 }, Row { "5", 20.0 }, Row { "127.5", 127.5 } })
    {
        // Switched off again for each row: the entry then opens with 120, although the row before
        // has left its own tempo in synth-tempo.
        processor.parameters.getParameter ("synth-tempo-on")->setValueNotifyingHost (0.0f);
        chip.mouseDown (test::mouseAt (chip, { 10, 10 }));
        ASSERT_TRUE (chip.getEntry().isVisible());
        EXPECT_EQ (chip.getState(), 2);
        EXPECT_EQ (chip.getEntry().getText(), "120");
        chip.getEntry().setText (r.typed);
        chip.getEntry().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        test::pumpMessages (20);
        EXPECT_FALSE (chip.getEntry().isVisible());
        EXPECT_FLOAT_EQ (parameter ("synth-tempo-on"), 1.0f) << r.typed;
        EXPECT_NEAR (20.0 + 280.0 * parameter ("synth-tempo"), r.bpm, 0.01) << r.typed;
    }

    processor.parameters.getParameter ("synth-tempo-on")->setValueNotifyingHost (0.0f);
    // The reference is the 127.5 of the last row. A blank entry that is ended with true and a
    // valid 250 that is cancelled both have to leave it, and the switch, alone.
    const float tempo = parameter ("synth-tempo");
    chip.beginEntry();
    chip.getEntry().setText ("  ");
    chip.endEntry (true);
    EXPECT_FALSE (chip.getEntry().isVisible()) << "an empty entry still closes";
    chip.beginEntry();
    chip.getEntry().setText ("250");
    chip.getEntry().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    test::pumpMessages (20);
    EXPECT_FALSE (chip.getEntry().isVisible());
    EXPECT_FLOAT_EQ (parameter ("synth-tempo-on"), 0.0f) << "Escape and empty entries change nothing";
    EXPECT_FLOAT_EQ (parameter ("synth-tempo"), tempo);
}

TEST_F (HeaderChipTest, PresetChipLabel)
{
    PresetChip chip;
    EXPECT_EQ (chip.labelText(), "PRESET");
    chip.setOrigin ("", "Bass/Sub");
    EXPECT_EQ (chip.labelText(), "PRESET") << "no bank: PRESET whatever the path";
    chip.setOrigin ("Factory", "Bass/Sub");
    // The label takes just the first folder of the path, so Sub is dropped; with an empty path the
    // bank stands alone, without a slash.
    EXPECT_EQ (chip.labelText(), "FACTORY / BASS");
    chip.setOrigin ("User", "");
    EXPECT_EQ (chip.labelText(), "USER");
    chip.setOrigin ("User", "Pads");
    EXPECT_EQ (chip.labelText(), "USER / PADS");

    chip.setSize (268, 24);
    chip.resized();
    // The two arrows are 16 px wide and end 4 px before the right edge: 268 - 4 - 16 = 248, and
    // 232 for the one before it.
    EXPECT_EQ (chip.previousButton().getBounds(), juce::Rectangle<int> (232, 0, 16, 24));
    EXPECT_EQ (chip.nextButton().getBounds(), juce::Rectangle<int> (248, 0, 16, 24));
    int step = 0;
    chip.onStep = [&] (int s) { step = s; };
    // triggerClick posts the click instead of making it at once, so step changes only when the
    // messages are pumped.
    chip.nextButton().triggerClick();
    test::pumpMessages (20);
    EXPECT_EQ (step, 1);
}

TEST_F (HeaderChipTest, RatingStarsAskTheOwnerAndIgnoreClicksWithoutARating)
{
    RatingStars stars;
    stars.setSize (67, 24);
    int asked = 0;
    stars.onRate = [&] (int r) { asked = r; };
    // Middle of a star, counted from 0 at 11 px each: star 2 is at 6 + 22 + 5 = 33. A click there
    // asks for 3, because ratings count from 1.
    const auto starX = [&] (int star) { return (float) (stars.starsBounds().getX() + 11 * star + 5); };
    EXPECT_EQ (stars.starsBounds(), juce::Rectangle<int> (6, 6, 55, 11));

    stars.mouseDown (test::mouseAt (stars, { starX (2), 12 }));
    EXPECT_EQ (asked, 0) << "rating -1: nothing to rate";
    stars.mouseMove (test::mouseAt (stars, { starX (2), 12 }));
    EXPECT_EQ (stars.getHoveredStar(), -1);

    stars.setRating (1);
    stars.mouseMove (test::mouseAt (stars, { starX (3), 12 }));
    EXPECT_EQ (stars.getHoveredStar(), 3);
    stars.mouseDown (test::mouseAt (stars, { starX (2), 12 }));
    EXPECT_EQ (asked, 3);
    EXPECT_EQ (stars.getRating(), 1) << "the stars wait for the owner's answer";
    // Positions outside the row are held to the first or last star, as a rating above 5 is held to
    // 5.
    EXPECT_EQ (stars.starAt (-40), 0);
    EXPECT_EQ (stars.starAt (400), 4);
    stars.setRating (9);
    EXPECT_EQ (stars.getRating(), 5);
}

TEST_F (HeaderChipTest, MeterHoldsClipsAndFallsToSilence)
{
    HeaderMeter meter (nullptr);
    // 0.989, about -0.1 dB, already lights the clip lamp while 0.5 does not, and each channel has
    // its own lamp.
    EXPECT_TRUE (meter.step (0.989f, 0.5f));
    EXPECT_TRUE (meter.clipLit (0));
    EXPECT_FALSE (meter.clipLit (1));
    for (int i = 0; i < 44; ++i)
        meter.step (0.0f, 0.0f);
    EXPECT_TRUE (meter.clipLit (0)) << "the clip lamp holds for 45 ticks";
    meter.step (0.0f, 0.0f);
    EXPECT_FALSE (meter.clipLit (0));

    HeaderMeter falling (nullptr);
    falling.step (1.0f, 1.0f);
    falling.step (0.0f, 0.0f);
    EXPECT_NEAR (falling.shownPeak (0), 0.86f, 1.0e-6f) << "14 % per tick";
    int ticks = 1;
    // 0.86 to the power of 36 is about 0.0044, still above the limit of about 0.0040; the 37th
    // tick falls below it and gives 0. The bound of 100 ends the loop if the meter never gets
    // there.
    while (falling.shownPeak (0) > 0.0f && ticks < 100)
    {
        EXPECT_GE (falling.shownPeak (0), std::pow (10.0f, -2.4f));
        falling.step (0.0f, 0.0f);
        ++ticks;
    }
    EXPECT_EQ (falling.shownPeak (0), 0.0f) << "below -48 dB the meter snaps to silence";
    EXPECT_LT (ticks, 40);

    EXPECT_FLOAT_EQ (meterPosition (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (meterPosition (1.0f), 1.0f);
    // The scale is linear in decibels over 48 dB: -48 dB gives 0 and -12 dB gives (48 - 12) / 48 =
    // 0.75.
    EXPECT_NEAR (meterPosition (0.0039810717f), 0.0f, 1.0e-5f);
    EXPECT_NEAR (meterPosition (0.25118864f), 0.75f, 1.0e-4f);
    EXPECT_EQ (meterColour (0.0f), juce::Colour (0xff3ddc84));
    EXPECT_EQ (meterColour (0.7f), juce::Colour (0xffb8e04a));
    EXPECT_EQ (meterColour (1.0f), juce::Colour (0xffff3b30));
}

// The meter takes each peak of the audio thread exactly once.
TEST_F (HeaderChipTest, MeterTakesTheProcessorsPeaksOnce)
{
    processor.prepareToPlay (48000.0, 256);
    processor.setNonRealtime (true); // offline, the waves are built at once
    juce::AudioBuffer<float> buffer (std::max (2, processor.getTotalNumOutputChannels()), 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    float loudest = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        // The note goes in with the first block alone; left in the buffer it would start again
        // with each block.
        midi.clear();
        loudest = std::max (loudest, buffer.getMagnitude (0, 0, 256));
    }
    ASSERT_GT (loudest, 0.0f) << "the init sound plays";
    const float peak = processor.outputPeaks[0].load();
    EXPECT_GE (peak, loudest * 0.999f) << "raised to the loudest sample since the last take";

    HeaderMeter meter (&processor);
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.shownPeak (0), peak);
    // Taking the peak leaves 0 behind, so the second timer call sees silence and the bar falls by
    // 14 %.
    EXPECT_FLOAT_EQ (processor.outputPeaks[0].load(), 0.0f);
    meter.timerCallback();
    EXPECT_NEAR (meter.shownPeak (0), peak * 0.86f, 1.0e-6f) << "a taken peak is not seen twice";
    processor.releaseResources();
}

TEST_F (HeaderChipTest, DisabledGlyphButtonDrawsAtHalfInkAndNeverHovers)
{
    juce::Component parent;
    GlyphButton button ("undo", GlyphButton::undo);
    parent.addAndMakeVisible (button);
    parent.setSize (24, 24);
    button.setBounds (parent.getLocalBounds());
    styled (parent);

    // Finds the brightest of the nearly opaque pixels; the alpha limit of 200 leaves out the soft
    // edges of the glyph.
    const auto inkiest = [] (const juce::Image& image)
    {
        float most = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 200)
                    most = std::max (most, image.getPixelAt (x, y).getBrightness());
        return most;
    };
    const auto enabled = test::paintComponent (button, 2.0f);
    button.setEnabled (false);
    const auto disabled = test::paintComponent (button, 2.0f);
    // Forces the hover and pressed states that the mouse would give. Both images have to equal the
    // plain disabled one pixel for pixel, over 48 px because the 24 px button is painted at scale
    // 2.
    button.setState (juce::Button::buttonOver);
    const auto disabledHover = test::paintComponent (button, 2.0f);
    button.setState (juce::Button::buttonDown);
    const auto disabledDown = test::paintComponent (button, 2.0f);

    EXPECT_LT (inkiest (disabled), inkiest (enabled) - 0.1f);
    for (const auto* image : { &disabledHover, &disabledDown })
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ (image->getPixelAt (x, y), disabled.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (HeaderChipTest, ChipWidthsAndCpuHistory)
{
    const auto font = fonts::forRole (fonts::Chip);
    EXPECT_EQ (chipWidthFor ("BPM 300.0"), (int) std::ceil (stringWidth (font, "BPM 300.0")) + 16);

    CpuChip cpu (&processor);
    cpu.setSize (48, 24);
    // Fourteen samples go in and ten are kept. A load of 2 is more than full, and the NaN among
    // the samples must not upset the count or the graph.
    for (int i = 0; i < 14; ++i)
        cpu.addSample (i == 3 ? std::numeric_limits<float>::quiet_NaN() : 2.0f);
    EXPECT_EQ (cpu.sampleCount(), 10);
    styled (cpu);
    const auto image = test::paintComponent (cpu);
    EXPECT_TRUE (test::colourNear (image.getPixelAt (30, 4), palette::get().raised.overlaidWith (palette::get().modulation.withAlpha ((juce::uint8) 46)), 8))
        << "a full load fills the graph to its top";
}
} // namespace brevalon
