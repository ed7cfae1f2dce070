// The live response curve of a filter.

#include "../controls/ControlTestSupport.h"
#include "support/ImageChecks.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/voice/dsp/FilterModels.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/FilterCaptions.h"
#include "ui/shared/FilterCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevalon
{
using standing::FilterCurve;

namespace
{
    // An index into the filter models, not a parameter value. The curve of this model is flat at 0
    // dB, so a test knows the height of its line without working out a response.
    constexpr int vowelModel = 42;

    // Aims at the middle of the model's slot in the 0 to 1 range: multiplied by the model count
    // again, the value gives m + 0.5, so float rounding cannot tip it into a neighbouring model.
    float modelValue (int m)
    {
        return ((float) m + 0.5f) / (float) filterModelCount;
    }

    void set (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        // The value is normalised, 0 to 1, not in Hz or dB. The id must exist in this tree, as
        // getParameter gives null for an unknown one.
        tree.getParameter (id)->setValueNotifyingHost (value);
    }

    // The y of 0 dB on a curve of height h.
    float zeroDbY (float h)
    {
        // One third of the way down the height left by 6 units at the top and bottom. For h = 48
        // that is 6 + 36 / 3 = 18.
        return 6.0f + (h - 12.0f) / 3.0f;
    }

    class FilterCurveTest : public test::UiTest
    {
    protected:
        BrevalonProcessor processor;
        // Bound to a member of the processor, so it has to stay declared after it: members are
        // initialised in the order of their declaration.
        juce::AudioProcessorValueTreeState& tree = processor.parameters;
    };

    // Counts its paints.
    struct CountedCurve : FilterCurve
    {
        using FilterCurve::FilterCurve;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            FilterCurve::paint (g);
        }
        int paints = 0;
    };
} // namespace

TEST_F (FilterCurveTest, MarkerRunsFrom20HzTo18kHzForEveryFilter)
{
    for (int n = 1; n <= 4; ++n)
    {
        FilterCurve curve (tree, n);
        curve.setSize (120, 60);
        // The width of 120 less 2 units at each side.
        const float pw = 116.0f;
        const auto cutoff = filterParameterId (n, "cutoff");

        set (tree, cutoff, 0.0f);
        // plot() reads the parameters when it is called, so neither a paint nor a timer tick is
        // needed between setting the cutoff and checking it.
        auto plot = curve.plot();
        ASSERT_TRUE (plot.has_value()) << "filter " << n;
        EXPECT_FLOAT_EQ (plot->response.cutoffHz, 20.0f);
        EXPECT_NEAR (plot->marker.x, 2.0f, 1.0e-4f) << "filter " << n;

        set (tree, cutoff, 1.0f);
        plot = curve.plot();
        EXPECT_NEAR (plot->response.cutoffHz, 18000.0f, 1.0f);
        // The axis is logarithmic over a ratio of 1000 from 20 Hz, and 18 kHz is a ratio of 900.
        // The marker thus stops at 2 + 116 x 0.985, about 116.2, a little short of the last point
        // at 118.
        EXPECT_NEAR (plot->marker.x, 2.0f + pw * std::log (900.0f) / std::log (1000.0f), 1.0e-3f) << "filter " << n;
        // One point for each of the 116 units and one more to close the range.
        EXPECT_EQ (plot->points.size(), 117u);
        EXPECT_FLOAT_EQ (plot->points.front().x, 2.0f);
        EXPECT_FLOAT_EQ (plot->points.back().x, 2.0f + pw);
    }
}

TEST_F (FilterCurveTest, NarrowCurvesStillEvaluate33Points)
{
    FilterCurve curve (tree, 2);
    // A width of 36 leaves 32 units and so gives 33 points by the usual count. The widths 10 and 0
    // would give fewer, or a negative count, and are held at the same 33.
    for (int width : { 36, 10, 0 })
    {
        curve.setSize (width, 30);
        const auto plot = curve.plot();
        ASSERT_TRUE (plot.has_value());
        EXPECT_EQ (plot->points.size(), 33u) << "width " << width;
    }
}

TEST_F (FilterCurveTest, VowelAndNoteCombDrawAFlatLineWithTheMarkerOnIt)
{
    for (int model : { vowelModel, 41 })
    {
        // The type is set before the curve is made, and the check of response.model below proves
        // that the normalised value reached the model meant.
        set (tree, "filter3-type", modelValue (model));
        set (tree, "filter3-cutoff", 0.37f);
        FilterCurve curve (tree, 3);
        curve.setSize (90, 48);
        const auto plot = curve.plot();
        ASSERT_TRUE (plot.has_value());
        EXPECT_EQ (plot->response.model, model);
        for (const auto& point : plot->points)
            ASSERT_FLOAT_EQ (point.y, zeroDbY (48.0f)) << "model " << model << " at x " << point.x;
        EXPECT_FLOAT_EQ (plot->marker.y, zeroDbY (48.0f));
    }
}

TEST_F (FilterCurveTest, WithoutAnAmountParameterTheAmountIsOneHalf)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The first filter's parameter ids carry no number, unlike "filter3-cutoff". The amount is
    // left out of this layout on purpose.
    for (const char* id : { "cutoff", "res", "filter-type" })
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    test::LayoutHolder holder (std::move (layout));
    set (holder.tree, "filter-type", modelValue (10)); // Furnace: four stages with drive
    FilterCurve curve (holder.tree, 1);
    curve.setSize (100, 50);
    const auto plot = curve.plot();
    ASSERT_TRUE (plot.has_value());
    EXPECT_EQ (plot->response.amount, 0.5f);
    EXPECT_EQ (plot->response.drive, 0.0f) << "amount 0.5 adds no drive";
    EXPECT_EQ (plot->response.stages, 4);
    EXPECT_EQ (plot->response.q, filters::stageQ (0.5f, 0.0f, 10, 4));

    // From here on the tree is the processor's own, which does have the amount, so the same model
    // now gets drive from an amount above one half.
    set (tree, "filter-type", modelValue (10));
    set (tree, "filter-amount", 0.9f);
    FilterCurve full (tree, 1);
    full.setSize (100, 50);
    EXPECT_NEAR (full.plot()->response.amount, 0.9f, 1.0e-6f);
    EXPECT_GT (full.plot()->response.drive, 0.0f);

    // Without a resonance parameter only the well is drawn.
    juce::AudioProcessorValueTreeState::ParameterLayout partial;
    partial.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "cutoff",
                                                              juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    test::LayoutHolder lacking (std::move (partial));
    FilterCurve bare (lacking.tree, 1);
    bare.setSize (100, 50);
    // A missing parameter gives an empty optional, so a caller has to test plot() before using it;
    // painting must still work without a response.
    EXPECT_FALSE (bare.plot().has_value());
    EXPECT_GT (test::paintComponent (bare).getPixelAt (50, 25).getAlpha(), 0) << "the well";
}

TEST_F (FilterCurveTest, RepaintsFromItsTimerOnlyWhenModulationMoves)
{
    set (tree, "filter-type", 0.0f);
    set (tree, "cutoff", 0.5f);
    set (tree, "res", 0.2f);
    CountedCurve curve (tree, 1);
    curve.setBounds (0, 0, 120, 60);
    test::OnScreen screen (curve);
    test::pumpMessages (100);
    ASSERT_GT (curve.paints, 0) << "shown";

    auto& global = processor.matrix.globalModulation;
    // Modulation destinations name the first filter with its number, whereas its parameters are
    // plain "cutoff" and "res".
    const auto cutoffDestination = (size_t) modulationIndex ("filter1-cutoff", modulationDestinations);
    const auto resDestination = (size_t) modulationIndex ("filter1-res", modulationDestinations);
    // The paints a change and the frame after it cause.
    const auto paintsAfter = [&] (const std::function<void()>& change, bool paintWanted)
    {
        // Calls onFrame directly after the change, so the check does not depend on when the timer
        // next fires.
        return test::paintsAfter (curve.paints, [&] { change(); curve.onFrame(); }, paintWanted);
    };
    const auto nothing = [] {};
    // Paints still due from showing the curve must be over, or they would be counted against the
    // first check.
    test::settlePaints (curve.paints);

    EXPECT_EQ (paintsAfter (nothing, false), 0) << "nothing moved";
    EXPECT_EQ (paintsAfter ([&] { global[cutoffDestination].store (0.00008f); }, false), 0) << "below 1e-4";
    EXPECT_GT (paintsAfter ([&] { global[cutoffDestination].store (0.25f); }, true), 0);
    // The modulation adds to the normalised cutoff before the conversion to Hz: 0.5 + 0.25 = 0.75.
    EXPECT_NEAR (curve.plot()->response.cutoffHz, filters::cutoffHz (0.75f), 0.5f) << "the modulation is drawn";
    // The offset is still 0.25, but it has been drawn already: a repaint follows from a change of
    // modulation, not from its being other than zero.
    EXPECT_EQ (paintsAfter (nothing, false), 0);
    EXPECT_GT (paintsAfter ([&] { processor.matrix.displayVoiceModulation[resDestination].store (0.3f); }, true), 0)
        << "the voice bank counts too";
    EXPECT_GT (paintsAfter ([&] { set (tree, "filter-type", modelValue (8)); }, true), 0) << "a parameter edit";
    EXPECT_EQ (paintsAfter (nothing, false), 0);

    global[cutoffDestination].store (0.0f);
    processor.matrix.displayVoiceModulation[resDestination].store (0.0f);
}

TEST_F (FilterCurveTest, DrawsInTheDimmedAccentWhileTheFilterIsOff)
{
    // The flat line passes through a known pixel, (50, 18), where its colour can be read.
    set (tree, "filter2-type", modelValue (vowelModel));
    juce::Component card;
    card.setSize (100, 48);
    FilterCurve curve (tree, 2);
    curve.setBounds (0, 0, 100, 48);
    card.addAndMakeVisible (curve);

    const auto lineColour = [&]
    {
        const auto image = test::paintComponent (curve);
        return image.getPixelAt (50, (int) zeroDbY (48.0f));
    };
    EXPECT_GT (lineColour().getSaturation(), 0.5f);
    EXPECT_EQ (curve.plot()->colour, palette::get().accent);

    // The property is set on the parent card, not on the curve, which has to find it through its
    // parent.
    card.getProperties().set (props::moduleOff, true);
    EXPECT_LT (lineColour().getSaturation(), 0.2f);
    EXPECT_EQ (curve.plot()->colour, dimIfModuleOff (&curve, palette::get().accent));
    EXPECT_NE (curve.plot()->colour, palette::get().accent);
}
} // namespace brevalon

namespace brevalon
{
// The curve keeps its well and grid as an image: a moved cutoff, a new size,
// pixel scale or colour shows in the very next paint, the same as a curve
// painting everything afresh.
TEST_F (FilterCurveTest, KeptWellShowsEveryChangeInTheNextPaint)
{
    // A copy, not a reference: the palette is shared by the whole process and is changed below, so
    // it must be put back for later tests.
    const auto savedPalette = palette::get();
    FilterCurve curve (tree, 1);
    curve.setSize (160, 70);
    juce::Image last = test::paintAtScale (curve, 1.0f);
    // Two checks are needed: equality with a new curve, which has no kept image yet, shows that
    // nothing is stale, and the difference from the last picture shows that the step changed
    // something at all.
    const auto expectShown = [&] (float scale, const char* what)
    {
        const auto kept = test::paintAtScale (curve, scale);
        FilterCurve fresh (tree, 1);
        fresh.setSize (curve.getWidth(), curve.getHeight());
        EXPECT_TRUE (test::samePixels (kept, test::paintAtScale (fresh, scale))) << what << ": the kept well is stale";
        EXPECT_FALSE (test::samePixels (kept, last)) << what << ": the change does not show";
        last = kept;
    };

    set (tree, "cutoff", 0.2f);
    expectShown (1.0f, "a lower cutoff");
    curve.setSize (200, 70);
    expectShown (1.0f, "a new size");
    expectShown (2.0f, "twice the pixels");
    // Returns to one pixel a unit, so that the next difference comes from the colour and not from
    // the image size.
    last = test::paintAtScale (curve, 1.0f);
    palette::get().graphBackground = juce::Colour (0xff304060);
    expectShown (1.0f, "another well colour");
    palette::get().controlCorner += 3.0f;
    expectShown (1.0f, "a rounder corner");
    palette::get() = savedPalette;
    expectShown (1.0f, "the colours back");
}
} // namespace brevalon

namespace brevalon
{
// The curve and its mark are kept as a picture: every change of what they are
// drawn from shows in the next paint.
TEST_F (FilterCurveTest, KeptCurveShowsEveryChangeInTheNextPaint)
{
    const auto savedPalette = palette::get();
    juce::Component card;
    card.setSize (200, 90);
    FilterCurve curve (tree, 2);
    curve.setBounds (0, 0, 160, 70);
    card.addAndMakeVisible (curve);
    const auto afresh = [&] (float scale)
    {
        // The new curve joins the same card, so it sees the same switched-off state as the kept
        // one.
        FilterCurve fresh (tree, 2);
        fresh.setBounds (curve.getBounds());
        card.addAndMakeVisible (fresh);
        const auto image = test::paintAtScale (fresh, scale);
        card.removeChildComponent (&fresh);
        return image;
    };

    // The steps do not undo their changes, so their order matters: resonance comes before the
    // vowel model, on whose flat line it might not show. The pixel scale step changes nothing
    // itself and differs only in the scale of its paint.
    const std::vector<test::PictureChange> steps = {
        { "cutoff", [&] { set (tree, filterParameterId (2, "cutoff"), 0.3f); }, 1.0f },
        { "resonance", [&] { set (tree, filterParameterId (2, "res"), 0.8f); }, 1.0f },
        { "model", [&] { set (tree, "filter2-type", modelValue (vowelModel)); }, 1.0f },
        { "filter switched off", [&] { card.getProperties().set (props::moduleOff, true); }, 1.0f },
        { "curve colours", [] { palette::get().curveFillAlpha = 0.6f; palette::get().curveLineAlpha = 0.9f; }, 1.0f },
        { "size", [&] { curve.setSize (120, 60); }, 1.0f },
        { "pixel scale", [] {}, 2.0f },
    };

    test::expectKeptPictureFollows (curve, "curve", steps, afresh);
    palette::get() = savedPalette;
}
} // namespace brevalon
