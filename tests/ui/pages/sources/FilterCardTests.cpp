// The filter cards of the standing panel and the panel that holds every source
// card: the filter tables against the parameter layout, the model following
// the Amount caption and the Freq text, the layouts, the rows hidden and shown
// again, and each card's curve following its own filter.

#include "../../controls/ControlTestSupport.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/voice/dsp/FilterModels.h"
#include "ui/controls/EnvelopeDisplay.h"
#include "ui/controls/ParameterFollower.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/sources/FilterCard.h"
#include "ui/pages/sources/OscCard.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/pages/sources/SubNoiseCards.h"
#include "ui/shared/FilterCaptions.h"
#include "ui/shared/FilterCurve.h"
#include "ui/shared/WholePicture.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // The middle of model m's share of 0..1, so rounding in the choice parameter cannot land on a
    // neighbour. With four models, model 1 would give 1.5 / 4 = 0.375, halfway between 0.25 and
    // 0.5.
    float filterModelValue (int m) { return ((float) m + 0.5f) / (float) filterModelCount; }

    // gtest builds a new fixture for each test, so parameter values set in one test do not reach
    // the next. The palette is shared and has to be put back by the test that edits it.
    class FilterCardTest : public test::UiTest
    {
    protected:
        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* p = processor.parameters.getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        // Takes a normalised 0..1 value, sends it as a host change and then delivers what is
        // pending for the followers, so they are up to date when the call returns, without running
        // the message loop.
        void set (const juce::String& id, float value)
        {
            parameter (id).setValueNotifyingHost (value);
            ParameterFollower::deliverPendingChanges();
        }

        // Outlives the cards and panels, which are locals of the test bodies and refer to its
        // parameters.
        BrevalonProcessor processor;
    };
} // namespace

TEST_F (FilterCardTest, TablesBindEachFiltersIds)
{
    const auto idsOf = [] (const std::vector<ControlSpec>& list)
    {
        juce::StringArray ids;
        for (const auto& c : list)
            ids.add (c.parameterId);
        return ids.joinIntoString (" ");
    };
    // Filter 1 uses ids without a number, except for mix and feedback, which carry filter1-; the
    // controls of filter 2 are numbered throughout.
    const auto one = specs::filterCard (1);
    EXPECT_STREQ (one.powerId, "filter-on");
    EXPECT_STREQ (one.selector.parameterId, "filter-type");
    EXPECT_EQ (idsOf (one.controls),
               "cutoff res filter-amount filter-drive filter-env filter-key filter1-mix filter1-feedback");
    EXPECT_EQ (idsOf (one.secondControls), "filter-attack filter-decay filter-sustain filter-release");
    const auto two = specs::filterCard (2);
    EXPECT_STREQ (two.selector.parameterId, "filter2-type");
    EXPECT_EQ (idsOf (two.controls), "filter2-cutoff filter2-res filter2-amount filter2-drive filter2-env filter2-key "
                                     "filter2-mix filter2-feedback");
    EXPECT_EQ (two.selector.choiceFamily, &filterModelFamily);
    EXPECT_TRUE (two.selector.groupedChoices);

    for (int n = 1; n <= 3; ++n)
    {
        const auto spec = specs::filterCard (n);
        EXPECT_NE (processor.parameters.getParameter (spec.powerId), nullptr) << spec.powerId;
        EXPECT_EQ (specs::missingParameterIds (spec.selector, processor.parameters).size(), 0);
        for (const auto* list : { &spec.controls, &spec.secondControls })
            for (const auto& c : *list)
                EXPECT_EQ (specs::missingParameterIds (c, processor.parameters).joinIntoString (", "), "") << c.parameterId;
    }
}

TEST_F (FilterCardTest, TheModelRelabelsAmountAndRefreshesTheFreqTextWithoutMovingValues)
{
    // The models are searched for by their effect, so the test does not depend on their order. -1
    // means not found yet, and the first match is kept.
    int vowel = -1, relabelled = -1;
    for (int m = 0; m < filterModelCount; ++m)
    {
        set ("filter2-type", filterModelValue (m));
        if (vowel < 0 && filterCutoffVowelText (2, processor.parameters).isNotEmpty())
            vowel = m;
        if (relabelled < 0 && filterAmountLabel (2, processor.parameters) != "Amount")
            relabelled = m;
    }
    ASSERT_GE (vowel, 0);
    ASSERT_GE (relabelled, 0);

    set ("filter2-type", filterModelValue (0));
    standing::FilterCard card (processor.parameters, 2);
    card.setSize (325, 176);
    // The indices follow the order of the controls table: 0 is filter2-cutoff, 2 is
    // filter2-amount.
    auto& freq = *card.getFilterControls()[0];
    auto& amount = *card.getFilterControls()[2];
    const auto refresh = [&]
    {
        ParameterFollower::deliverPendingChanges();
        freq.refresh ({});
        amount.refresh ({});
    };
    refresh();
    const auto plainFreq = freq.getValueLabel().getText();
    EXPECT_EQ (amount.getCaptionLabel().getText().toUpperCase(), "AMOUNT");
    // Taken before the model changes and compared exactly at the end: the model may change texts,
    // but must not write to these parameters.
    const float cutoff = parameter ("filter2-cutoff").getValue(), amountValue = parameter ("filter2-amount").getValue();

    set ("filter2-type", filterModelValue (relabelled));
    refresh();
    EXPECT_EQ (amount.getCaptionLabel().getText().toUpperCase(), filterAmountLabel (2, processor.parameters).toUpperCase());
    set ("filter2-type", filterModelValue (vowel));
    refresh();
    EXPECT_EQ (freq.getValueLabel().getText(), filterCutoffVowelText (2, processor.parameters));
    EXPECT_NE (freq.getValueLabel().getText(), plainFreq);
    EXPECT_EQ (parameter ("filter2-cutoff").getValue(), cutoff);
    EXPECT_EQ (parameter ("filter2-amount").getValue(), amountValue);
}

TEST_F (FilterCardTest, Layouts)
{
    struct Case
    {
        const char* what;
        int width;
        int columns, fourthX, fourthWidth;
    };
    // Three gaps of 2 px and at least 254 px for the fourth column come off the width, and the
    // rest is split into three whole columns: (1236 - 6 - 254) / 3 gives 325. The fourth column
    // takes the remainder, so it starts at 3 * 327 = 981 and is 255 wide.
    const Case panels[] = {
        { "1236 px", 1236, 325, 981, 255 },
        { "1232 px, as in the editor", 1232, 324, 978, 254 },
    };
    for (const auto& c : panels)
    {
        SCOPED_TRACE (c.what);
        StandingPanel panel (processor.parameters);
        panel.setSize (c.width, 360);
        for (int n = 1; n <= 3; ++n)
        {
            // The rows fill 360 px as 2 + 178 + 2 + 176 + 2. With 325 px columns the second card
            // starts at 1 * 327.
            EXPECT_EQ (panel.oscCard (n)->getBounds(), juce::Rectangle<int> ((n - 1) * (c.columns + 2), 2, c.columns, 178));
            EXPECT_EQ (panel.filterCard (n)->getBounds(), juce::Rectangle<int> ((n - 1) * (c.columns + 2), 182, c.columns, 176));
        }
        EXPECT_EQ (panel.getSubCard().getBounds(), juce::Rectangle<int> (c.fourthX, 2, c.fourthWidth, 178));
        EXPECT_EQ (panel.getNoiseCard().getBounds(), juce::Rectangle<int> (c.fourthX, 182, c.fourthWidth, 176));
        EXPECT_EQ (panel.filterCard (0), nullptr);
        EXPECT_EQ (panel.filterCard (4), nullptr);
    }
    {
        SCOPED_TRACE ("narrower than 3 gaps + 254 px");
        StandingPanel panel (processor.parameters);
        // 200 px is less than the 260 needed by the gaps and the fourth column, so the share left
        // for the three columns would be negative and has to stop at 0. The last column still ends
        // at the panel's right edge.
        panel.setSize (200, 360);
        for (int n = 1; n <= 3; ++n)
        {
            EXPECT_EQ (panel.oscCard (n)->getWidth(), 0);
            EXPECT_EQ (panel.filterCard (n)->getWidth(), 0);
        }
        EXPECT_EQ (panel.getSubCard().getRight(), 200);
        EXPECT_EQ (panel.getNoiseCard().getRight(), 200);
    }

    standing::FilterCard card (processor.parameters, 1);
    card.setSize (325, 176);
    EXPECT_EQ (card.getCurve().getBounds(), juce::Rectangle<int> (6, 29, 124, 113));
    EXPECT_EQ (card.getTypeSelector().getBounds(), juce::Rectangle<int> (4, 144, 128, 26));
    ASSERT_NE (card.getEnvelopeDisplay(), nullptr);
    // The envelope lies over the same place as the curve, so the current page must decide which of
    // the two is visible.
    EXPECT_EQ (card.getEnvelopeDisplay()->getBounds(), juce::Rectangle<int> (2, 29, 183, 145));
    const auto& stages = card.getStageControls();
    // Two by two: stages 0 and 2 share the left column, 1 px past the envelope's right edge at
    // 185, while 1 and 3 must end at least 6 px before the card's edge at 325.
    EXPECT_EQ (stages[0]->getX(), 186);
    EXPECT_EQ (stages[2]->getX(), 186);
    EXPECT_LE (stages[1]->getRight(), 319);
    EXPECT_LE (stages[3]->getRight(), 319);
    EXPECT_GT (stages[2]->getY(), stages[0]->getY());
    EXPECT_TRUE (card.getCurve().isVisible());
    EXPECT_FALSE (card.getEnvelopeDisplay()->isVisible());
    card.selectPage (1);
    EXPECT_FALSE (card.getCurve().isVisible());
    EXPECT_TRUE (card.getEnvelopeDisplay()->isVisible());
    EXPECT_TRUE (stages[0]->isVisible());
    EXPECT_FALSE (card.getFilterControls()[0]->isVisible());

    // At 176 px the curve is 113 high, so 63 px go to the rest of the card; at 60 px the
    // difference is -3 and the height must stop at 0.
    card.setSize (325, 60);
    EXPECT_EQ (card.getCurve().getHeight(), 0) << "lower than 63 px";
}

TEST_F (FilterCardTest, HiddenRowsComeBackWithTheirPagesAndValues)
{
    StandingPanel panel (processor.parameters);
    panel.setSize (1232, 360);
    panel.oscCard (2)->selectPage (3);
    panel.filterCard (3)->selectPage (1);
    panel.getNoiseCard().selectPage (2);
    set ("filter3-attack", 0.42f);
    auto* firstOsc = panel.oscCard (1);

    // Hiding must change visibility alone: the pointer taken above has to be the same card when
    // the rows return, and the pages and the value set before must survive.
    panel.setFilterRowVisible (false);
    panel.setOscRowVisible (false);
    EXPECT_FALSE (panel.filterCard (3)->isVisible());
    EXPECT_FALSE (panel.getNoiseCard().isVisible());
    EXPECT_FALSE (panel.getSubCard().isVisible());
    panel.setFilterRowVisible (true);
    panel.setOscRowVisible (true);

    EXPECT_EQ (panel.oscCard (1), firstOsc) << "nothing rebuilt";
    EXPECT_TRUE (panel.oscCard (2)->isVisible());
    EXPECT_EQ (panel.oscCard (2)->getCurrentPage(), 3);
    EXPECT_EQ (panel.filterCard (3)->getCurrentPage(), 1);
    EXPECT_EQ (panel.getNoiseCard().getCurrentPage(), 2);
    EXPECT_FLOAT_EQ (parameter ("filter3-attack").getValue(), 0.42f);
    EXPECT_TRUE (getFlag (panel, props::standingSurface));

    // The child order: each oscillator before its filter, then sub and noise.
    ASSERT_EQ (panel.getNumChildComponents(), 8);
    EXPECT_EQ (panel.getChildComponent (0), panel.oscCard (1));
    EXPECT_EQ (panel.getChildComponent (1), panel.filterCard (1));
    EXPECT_EQ (panel.getChildComponent (5), panel.filterCard (3));
    EXPECT_EQ (panel.getChildComponent (6), &panel.getSubCard());
    EXPECT_EQ (panel.getChildComponent (7), &panel.getNoiseCard());
}

TEST_F (FilterCardTest, EachCurveFollowsItsOwnFilter)
{
    // All three filters start alike at a cutoff of 0.3, which leaves room for a positive offset
    // before the top of the range.
    for (int n = 1; n <= 3; ++n)
    {
        set (filterParameterId (n, "on"), 1.0f);
        set (filterParameterId (n, "cutoff"), 0.3f);
    }
    StandingPanel panel (processor.parameters);
    panel.setSize (1232, 360);
    styled (panel);
    test::OnScreen screen (panel);
    test::pumpMessages (100);

    const auto cutoffs = [&]
    {
        std::vector<float> hz;
        for (int n = 1; n <= 3; ++n)
        {
            auto& curve = panel.filterCard (n)->getCurve();
            // The frame is run by hand, so the plot holds the modulation stored a moment ago
            // instead of that of the last timer tick.
            curve.onFrame();
            hz.push_back (curve.plot()->response.cutoffHz);
        }
        return hz;
    };
    const auto before = cutoffs();
    auto& global = processor.matrix.globalModulation;
    const auto destination = (size_t) modulationIndex ("filter2-cutoff", modulationDestinations);
    global[destination].store (0.25f);
    // Measured while the offset is stored; it goes back to 0 before the checks, so the click below
    // starts from an unmodulated filter.
    const auto after = cutoffs();
    global[destination].store (0.0f);
    EXPECT_EQ (after[0], before[0]);
    EXPECT_GT (after[1], before[1] * 1.5f);
    EXPECT_EQ (after[2], before[2]);

    // Switching filter 2 off at its card dims its curve only.
    auto& card = *panel.filterCard (2);
    EXPECT_EQ (card.getCurve().plot()->colour, palette::get().accent);
    // The point is in the card's own coordinates and hits its power switch: filter2-on falls below
    // 0.5.
    card.mouseDown (test::mouseAt (card, { 12.0f, 12.0f }));
    test::pumpMessages (50);
    EXPECT_LT (parameter ("filter2-on").getValue(), 0.5f);
    EXPECT_NE (card.getCurve().plot()->colour, palette::get().accent);
    EXPECT_EQ (panel.filterCard (1)->getCurve().plot()->colour, palette::get().accent);
}
} // namespace brevalon

namespace brevalon
{
// The panel fills its backdrop only where no card covers it: the gaps, the
// cards' round corners and the place of a hidden row.
TEST_F (FilterCardTest, TheBackdropShowsInTheGapsTheCornersAndWhereARowIsHidden)
{
    StandingPanel panel (processor.parameters);
    panel.setSize (1232, 360);
    styled (panel);
    const auto backdrop = palette::get().editorBackdrop;
    const auto card = panel.filterCard (2)->getBounds();

    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        const auto shown = test::paintAtScale (panel, scale);
        // Takes panel coordinates and finds the device pixel by truncation. The card starts at x =
        // 326, so the gap is probed at 325; at scale 1.5 that becomes pixel 487, inside the gap's
        // 486 to 489.
        const auto at = [&] (int x, int y) { return shown.getPixelAt ((int) ((float) x * scale), (int) ((float) y * scale)); };
        EXPECT_TRUE (test::colourNear (at (card.getX() - 1, card.getCentreY()), backdrop)) << scale << ": the gap";
        EXPECT_TRUE (test::colourNear (at (card.getX(), card.getY()), backdrop, 40)) << scale << ": the corner";
        for (int y = card.getY(); y < card.getBottom(); y += 7)
            for (int x = card.getX(); x < card.getRight(); x += 5)
                ASSERT_TRUE (at (x, y).isOpaque()) << scale << ": nothing shows through at " << x << ", " << y;
    }

    panel.setFilterRowVisible (false);
    // At scale 1 the card's bounds are also pixel bounds, and with tolerance 0 all 324 * 176 of
    // them must be the plain backdrop.
    const auto hidden = test::paintAtScale (panel, 1.0f);
    EXPECT_EQ (test::countPixelsNear (hidden, backdrop, 0, card), card.getWidth() * card.getHeight());
}
} // namespace brevalon

namespace brevalon
{
namespace
{
    // A fresh picture of the panel (at a whole scale): its backdrop, then every
    // shown card and its controls drawn straight into an image of their own
    // over the backdrop and copied to their place (drawn at their own origin,
    // as a kept card is: gradients round on the device grid).
    juce::Image paintStraight (StandingPanel& panel, float scale)
    {
        // Sizes and positions are multiplied by this whole number, so the scale must be whole: 1.5
        // would round to 2 while the transform still used 1.5.
        const int k = juce::roundToInt (scale);
        juce::Image image (juce::Image::ARGB, panel.getWidth() * k, panel.getHeight() * k, true);
        juce::Graphics g (image);
        {
            // The scale must end with this block: the card pictures below are already in device
            // pixels and would be enlarged and shifted again.
            const juce::Graphics::ScopedSaveState save (g);
            g.addTransform (juce::AffineTransform::scale (scale));
            panel.paint (g);
        }
        for (auto* card : panel.getChildren())
            if (card->isVisible())
            {
                // The image is opaque and its memory is not cleared, so the fill has to come
                // first; it also supplies the colour behind the round corners.
                juce::Image own (juce::Image::RGB, card->getWidth() * k, card->getHeight() * k, false);
                {
                    juce::Graphics cg (own);
                    cg.fillAll (palette::get().editorBackdrop);
                    cg.addTransform (juce::AffineTransform::scale (scale));
                    card->paintEntireComponent (cg, false);
                }
                g.drawImageAt (own, card->getX() * k, card->getY() * k);
            }
        return image;
    }
} // namespace

// Each card is painted from a kept picture of itself and its controls; the
// picture follows a control's own repaint and the changes that reach the card
// without one: the palette, the look-and-feel, the scale (an ancestor's flags:
// see the whole-picture tests).
TEST_F (FilterCardTest, TheCardsKeptPicturesFollowEveryChangeOfWhatTheyShow)
{
    StandingPanel panel (processor.parameters);
    panel.setSize (1232, 360);
    styled (panel);
    test::OnScreen screen (panel);
    test::pumpMessages (100);
    // The comparison below is about kept pictures, so it would prove nothing for a child that has
    // none.
    for (auto* card : panel.getChildren())
        ASSERT_NE (WholePicture::of (*card), nullptr);

    // Declared after the panel, so it is destroyed first; the panel must have let go of it by
    // then.
    juce::LookAndFeel_V4 plainLook;
    const auto settle = [] { test::pumpMessages (400); };

    // Taken in order, the entries build on one another: filter 2 stays off, and the new colours
    // are tried at the doubled scale already reached, so that step changes the palette alone. The
    // last one returns to scale 1.
    const std::vector<test::PictureChange> changes {
        { "a knob turned", [&] { set ("osc1-level", 0.1f); }, 1.0f },
        { "filter 2 switched off at its card",
          [&] { panel.filterCard (2)->mouseDown (test::mouseAt (*panel.filterCard (2), { 12.0f, 12.0f })); }, 1.0f },
        { "twice the pixel scale", [] {}, 2.0f },
        { "the palette's surface colours",
          []
          {
              // Written straight into the shared palette, so no repaint call comes from this step.
              palette::get().surface = juce::Colour (0xff30405a);
              palette::get().surfaceTop = juce::Colour (0xff7080a0);
          },
          2.0f },
        { "another look-and-feel", [&] { panel.setLookAndFeel (&plainLook); }, 1.0f },
    };
    test::expectKeptPictureFollows (panel, "card", changes, [&] (float scale) { return paintStraight (panel, scale); }, settle);
    // The panel returns to the fixture's look-and-feel while plainLook still exists, and the theme
    // switch replaces the palette edited above for the tests that follow.
    panel.setLookAndFeel (&lookAndFeel);
    theme::switchTo ("dark");
}
} // namespace brevalon
