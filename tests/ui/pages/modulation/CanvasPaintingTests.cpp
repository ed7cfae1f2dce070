// The modulator canvas painters drawn into images: where the rules are exact
// (clipping, major grid lines, what a mode leaves out), the captions, the
// flowing dashes, the animation clock, and pictures that follow what the
// processor publishes.

#include "ModulatorTestSupport.h"
#include "support/ImageChecks.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "engine/params/ModulationTables.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/modulation/CanvasPainters.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;

    // How many pixels differ by more than the tolerance in any channel.
    int canvasPixelsChanged (const juce::Image& a, const juce::Image& b, int tolerance)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                    || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                    ++count;
            }
        return count;
    }

    double canvasTestClock = 0.0;
    double readCanvasTestClock()
    {
        return canvasTestClock;
    }

    class CanvasPaintingTest : public test::ModulatorTest
    {
    protected:
        // The flowing dashes and the breathing glow stand still unless a test moves the clock.
        CanvasPaintingTest() { ease::clockMs = &readCanvasTestClock; }
        ~CanvasPaintingTest() override { ease::clockMs = savedClock; }
        double (*savedClock)() = ease::clockMs;

        // The canvas of the panel's current page drawn at panel coordinates.
        juce::Image canvasImage (ModulatorPanel& panel)
        {
            juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
            juce::Graphics g (image);
            const auto plot = panel.plotArea();
            const auto& e = panel.entry (panel.currentPage());
            if (e.envelope >= 0)
                panel.paintEnvelopeCanvas (g, plot, e.envelope);
            else if (e.lfo >= 1)
                panel.paintLfoCanvas (g, plot, e.lfo);
            else if (e.tracker >= 1)
                panel.paintTrackerCanvas (g, plot, e.tracker);
            else
                panel.paintMasterEnvelope (g, plot);
            return image;
        }

        std::unique_ptr<ModulatorPanel> shown (Kind kind, const juce::String& title)
        {
            auto panel = makePanel (kind);
            panel->selectPage (pageTitled (*panel, title), false);
            panel->canvasGlow = 1.0f;
            panel->nodeFade = 1.0f;
            return panel;
        }

        void runEnvelope (float level, float stage, float stageValue, float progress)
        {
            auto& e = processor.display.envelopes;
            e[0][0].store (level);
            e[1][0].store (level);
            e[2][0].store (stage);
            e[3][0].store (stageValue);
            e[4][0].store (progress);
        }
    };
} // namespace

TEST_F (CanvasPaintingTest, NothingIsDrawnOutsideThePlot)
{
    auto envelope = envelopeOnePanel();
    envelope->canvasGlow = envelope->nodeFade = 1.0f;
    processor.matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.9f);
    processor.matrix.setRouteAmount ("lfo2", "modenv1-curve-attack", -0.8f);
    envelope->linkNode (firstUserNode (*envelope));
    processor.matrix.setRouteAmount ("lfo3", "node1-level", 1.0f);
    runEnvelope (0.5f, 2.0f, 0.2f, 0.5f);
    envelope->itemDragEnter ({ juce::var ("lfo4"), nullptr, pointOf (*envelope, envelope->sustainNodeIndex()).toInt() });

    auto lfo = shown (Kind::lfo, "LFO 1");
    set ("lfo1-trigger", 0.5f);
    set ("lfo1-delay", 0.6f);
    set ("lfo1-smooth", 0.4f);
    auto tracker = shown (Kind::tracker, "TRK 1");
    auto master = shown (Kind::envelope, "MASTER");
    set ("master-env-attack", 1.0f);

    for (auto* panel : { envelope.get(), lfo.get(), tracker.get(), master.get() })
    {
        const auto image = canvasImage (*panel);
        const auto inside = panel->plotArea().getSmallestIntegerContainer();
        int outside = 0, drawn = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const bool lit = image.getPixelAt (x, y).getAlpha() != 0;
                (inside.contains (x, y) ? drawn : outside) += lit ? 1 : 0;
            }
        EXPECT_EQ (outside, 0) << panel->entry (panel->currentPage()).title;
        EXPECT_GT (drawn, inside.getWidth() * inside.getHeight() / 2) << panel->entry (panel->currentPage()).title;
    }
}

TEST_F (CanvasPaintingTest, TheGridMarksEveryQuarterOfManyDivisions)
{
    struct Case
    {
        int columns;
        std::vector<int> major, minor;
    };
    const Case cases[] { { 9, { 2, 4, 6, 8 }, { 1, 3, 5, 7 } }, { 8, { 1, 2, 3, 4, 5, 6, 7 }, {} }, { 16, { 4, 8, 12 }, { 1, 2, 3, 5, 15 } } };
    for (const auto& c : cases)
    {
        const int step = 10;
        juce::Image image (juce::Image::ARGB, c.columns * step, 60, true);
        {
            juce::Graphics g (image);
            paintCurveGrid (g, image.getBounds().toFloat(), false, c.columns, 1, 0.42f, 1.0f, false);
        }
        const int y = 30;
        const auto brightness = [&] (int line) { return image.getPixelAt (line * step, y).getBrightness(); };
        const float background = image.getPixelAt (step / 2, y).getBrightness();
        const float majorLevel = brightness (c.major.front());
        for (int line : c.major)
            EXPECT_FLOAT_EQ (brightness (line), majorLevel) << c.columns << " columns, line " << line;
        EXPECT_GT (majorLevel, background) << c.columns;
        for (int line : c.minor)
        {
            EXPECT_LT (brightness (line), majorLevel) << c.columns << " columns, line " << line;
            EXPECT_GT (brightness (line), background) << c.columns << " columns, line " << line;
        }
        EXPECT_EQ (isMajorGridLine (3, 9), false);
    }
}

TEST_F (CanvasPaintingTest, WhatEachModeLeavesOut)
{
    // An LFO in Free or Host mode shows no delay zone or rise wedge.
    auto lfo = shown (Kind::lfo, "LFO 1");
    set ("lfo1-rate", 0.6f);
    for (float mode : { 0.0f, 0.9f, 0.5f })
    {
        set ("lfo1-trigger", mode);
        set ("lfo1-delay", 0.0f);
        set ("lfo1-rise", 0.0f);
        const auto plain = canvasImage (*lfo);
        set ("lfo1-delay", 0.8f);
        set ("lfo1-rise", 0.5f);
        const int difference = test::largestChannelDifference (plain, canvasImage (*lfo));
        if (mode == 0.5f)
            EXPECT_GT (difference, 20) << "Note mode shows its delay";
        else
            EXPECT_EQ (difference, 0) << mode;
    }

    // No faint raw curve with smoothing 0 and amount 1: until the amount drops
    // below 0.999 only the pixels along the curve change as it shrinks; the
    // raw curve's area then tints the whole area under the wave.
    set ("lfo1-trigger", 0.0f);
    set ("lfo1-delay", 0.0f);
    set ("lfo1-smooth", 0.0f);
    set ("lfo1-amount", 1.0f);
    const auto full = canvasImage (*lfo);
    set ("lfo1-amount", 0.9995f);
    EXPECT_LT (canvasPixelsChanged (full, canvasImage (*lfo), 1), 3000);
    set ("lfo1-amount", 0.998f);
    EXPECT_GT (canvasPixelsChanged (full, canvasImage (*lfo), 1), 10000);

    // No dashed raw curve for a bipolar tracker at level 1: a level a hair
    // lower only moves the curve a little; below 0.999 the dashes cover it.
    auto tracker = shown (Kind::tracker, "TRK 1");
    set ("track1-unipolar", 0.0f);
    set ("track1-level", 1.0f);
    processor.curveStore.setTrackerShape (0, { { 0.0f, 0.0f, 0.0f, -1 }, { 1.0f, 1.0f, 0.6f, -1 } });
    const auto level1 = canvasImage (*tracker);
    set ("track1-level", held ("track1-level", 0.9995f));
    EXPECT_LE (test::largestChannelDifference (level1, canvasImage (*tracker)), 20);
    set ("track1-level", held ("track1-level", 0.998f));
    EXPECT_GT (test::largestChannelDifference (level1, canvasImage (*tracker)), 40);
    set ("track1-level", 0.5f);
    EXPECT_GT (test::largestChannelDifference (level1, canvasImage (*tracker)), 40);
}

TEST_F (CanvasPaintingTest, ThePlayheadShowsOnlyForARunningEnvelope)
{
    auto panel = envelopeOnePanel();
    panel->nodeFade = 1.0f;
    runEnvelope (-1.0f, -1.0f, 0.0f, -1.0f);
    const auto idle = canvasImage (*panel);

    struct Case
    {
        float level, stage, progress;
        bool shows;
    };
    const Case cases[] {
        { -1.0f, 2.0f, 0.5f, false },                  // a negative level: nothing plays it
        { 0.5f, std::nanf (""), 0.5f, false },        // a stage that is no number
        { 0.5f, 1.0e20f, 0.5f, false },               // a stage far past the nodes
        { 0.5f, 40.0f, 0.5f, false },                 // a stage without a following node
        { 0.5f, 2.0f, -1.0f, false },                 // no position
        { 0.5f, 2.0f, 0.5f, true },
    };
    int key = 0;
    for (const auto& c : cases)
    {
        runEnvelope (c.level, c.stage, 0.2f, c.progress);
        // Each case starts its smoother afresh.
        runEnvelope (c.level, c.stage, 0.2f, c.progress);
        const int difference = test::largestChannelDifference (idle, canvasImage (*panel));
        if (c.shows)
            EXPECT_GT (difference, 40) << key;
        else
            EXPECT_EQ (difference, 0) << key;
        ++key;
    }
}

TEST_F (CanvasPaintingTest, PicturesFollowTheValueBanksAndTheRoutes)
{
    auto panel = envelopeOnePanel();
    panel->canvasGlow = panel->nodeFade = 1.0f;
    const auto plain = canvasImage (*panel);

    // A modulated attack time bends the modulated curve away from the drawn one.
    const int attack = envelopeStageDestinations()[0][0];
    processor.matrix.globalModulation[(size_t) attack].store (0.1f);
    EXPECT_GT (test::largestChannelDifference (plain, canvasImage (*panel)), 20);
    processor.matrix.globalModulation[(size_t) attack].store (0.0f);
    EXPECT_EQ (test::largestChannelDifference (plain, canvasImage (*panel)), 0);

    // A route into the decay curve: its band and handle; its live segment
    // moves with the bank.
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", "modenv1-curve-decay", 0.4f));
    const auto routed = canvasImage (*panel);
    EXPECT_GT (test::largestChannelDifference (plain, routed), 40);
    const int decay = modulationIndex ("modenv1-curve-decay", modulationDestinations);
    processor.matrix.displayVoiceModulation[(size_t) decay].store (0.3f);
    EXPECT_GT (test::largestChannelDifference (routed, canvasImage (*panel)), 10);
    processor.matrix.displayVoiceModulation[(size_t) decay].store (0.0f);

    // A source hovering for a drop washes the canvas.
    panel->itemDragEnter ({ juce::var ("lfo2"), nullptr, pointOf (*panel, panel->sustainNodeIndex()).toInt() });
    EXPECT_GT (test::largestChannelDifference (routed, canvasImage (*panel)), 40);
    panel->itemDragExit ({ juce::var ("lfo2"), nullptr, {} });
    EXPECT_EQ (test::largestChannelDifference (routed, canvasImage (*panel)), 0);

    // Tracker voices show where the voices play.
    auto tracker = shown (Kind::tracker, "TRK 1");
    set ("track1-source", 0.0f);
    const auto silent = canvasImage (*tracker);
    processor.display.keys[0].store (0.5f);
    processor.display.sounding[0].store (true);
    processor.display.count.store (1);
    EXPECT_GT (test::largestChannelDifference (silent, canvasImage (*tracker)), 40);
    processor.display.count.store (0);
}

TEST_F (CanvasPaintingTest, EnvelopeTimeCaptions)
{
    struct Case
    {
        bool synced;
        float seconds;
        const char* text;
    };
    const Case cases[] {
        { true, 0.5f, "1.0 bt" },  { true, 4.0f, "2.00 bar" }, { true, 0.1f, "0.20 bt" }, { true, 30.0f, "15.0 bar" },
        { true, 0.0f, "0" },       { false, 0.0f, "0" },       { false, -1.0f, "0" },     { false, 0.005f, "5.0 ms" },
        { false, 0.25f, "250 ms" }, { false, 2.5f, "2.50 s" }, { false, 12.34f, "12.3 s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatEnvelopeTime (c.synced, 120.0, c.seconds), juce::String (c.text)) << c.seconds;
    EXPECT_EQ (formatEnvelopeTime (true, 0.0, 60.0f), "1.0 bt") << "at least 1 BPM";
}

TEST_F (CanvasPaintingTest, FlowingDashesAreCutAtTheEndsAndFadeNearThem)
{
    const float length = 100.0f;
    const auto pieces = flowingDashPieces (length, 3.0f, 1.0f, 1.0f);
    ASSERT_FALSE (pieces.empty());
    float strongest = 0.0f;
    for (const auto& p : pieces)
    {
        EXPECT_GE (p.from, 0.0f);
        EXPECT_LE (p.to, length);
        EXPECT_LT (p.from, p.to);
        strongest = std::max (strongest, p.strength);
    }
    // A dash starts at 3 + 11.5 k: the one from 94.5 reaches past the end; what
    // is left of it lies before the end, its last piece faded out.
    EXPECT_GT (pieces.back().from, 94.5f);
    EXPECT_LT (pieces.back().to, length);
    // Faded within 17.25 px of both ends, full in the middle.
    for (const auto& p : pieces)
    {
        const float middle = (p.from + p.to) * 0.5f;
        if (std::min (middle, length - middle) < 5.0f)
        {
            EXPECT_LT (p.strength, 0.25f * strongest) << middle;
        }
    }
    EXPECT_GT (strongest, 0.9f);
    EXPECT_TRUE (flowingDashPieces (length, 3.0f, 0.004f, 1.0f).empty()) << "nothing at level 0.004";
    EXPECT_TRUE (flowingDashPieces (0.0f, 3.0f, 1.0f, 1.0f).empty());

    // Halving the colour's alpha halves every piece.
    const auto half = flowingDashPieces (length, 3.0f, 1.0f, 0.5f);
    ASSERT_FALSE (half.empty());
    EXPECT_NEAR (half[half.size() / 2].strength, 0.5f * pieces[pieces.size() / 2].strength, 1.0e-5);

    juce::Image image (juce::Image::ARGB, 120, 20, true);
    {
        juce::Graphics g (image);
        juce::Path line;
        line.startNewSubPath (10.0f, 10.0f);
        line.lineTo (110.0f, 10.0f);
        paintFlowingDashes (g, line, juce::Colours::white, 1.0f, 3.0f, 1.0f);
    }
    EXPECT_GT (image.getPixelAt (60, 10).getAlpha() + image.getPixelAt (61, 10).getAlpha() + image.getPixelAt (62, 10).getAlpha()
                   + image.getPixelAt (63, 10).getAlpha(),
               0);
    EXPECT_EQ (image.getPixelAt (112, 10).getAlpha(), 0) << "nothing past the end";
}

TEST_F (CanvasPaintingTest, TheGlowBreathesOnTheCanvasClockEvenWhenTheClockJumpsBack)
{
    canvasTestClock = 500000.0;
    const double start = canvasClockMs();
    const float first = glowPulse();
    canvasTestClock += 1200.0;
    EXPECT_NEAR (glowPulse(), 1.0f - first, 1.0e-4) << "half a breath later";
    EXPECT_NEAR (canvasClockMs() - start, 1200.0, 1.0e-6);

    // A jump back of more than a second: the canvas clock holds, then runs on.
    canvasTestClock -= 9000.0;
    EXPECT_NEAR (canvasClockMs() - start, 1200.0, 1.0e-6);
    EXPECT_NEAR (glowPulse(), 1.0f - first, 1.0e-4);
    canvasTestClock += 600.0;
    EXPECT_NEAR (canvasClockMs() - start, 1800.0, 1.0e-6);
    // A small step back is followed.
    canvasTestClock -= 300.0;
    EXPECT_NEAR (canvasClockMs() - start, 1500.0, 1.0e-6);
    const float phase = flowPhase();
    canvasTestClock += 1000.0;
    EXPECT_NEAR (std::fmod (flowPhase() - phase + 1000.0f, 11.5f), std::fmod (7.0f + 1000.0f, 11.5f), 1.0e-2) << "7 px a second";

    for (double t = 0.0; t < 2400.0; t += 150.0)
    {
        canvasTestClock += 150.0;
        const float p = glowPulse();
        EXPECT_GE (p, 0.0f);
        EXPECT_LE (p, 1.0f);
    }
}
} // namespace brevalon
