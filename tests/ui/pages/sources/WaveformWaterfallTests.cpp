// The wave picture of an oscillator: the morphed samples, the frame update,
// the strip's interaction on a hosted processor and the painting caches.

#include "OscillatorWidgetSupport.h"
#include "support/ImageChecks.h"

#include "engine/params/ModulationTables.h"
#include "engine/voice/Morph.h"
#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WavetableBank.h"
#include "engine/wavetables/WavetableBuilding.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/sources/WaveformWaterfall.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // A table of `frames` frames; frame k is a sine of amplitude 0.1 (k + 1)
    // with a second harmonic, so that phase and frame both show in a read.
    struct SmallTable
    {
        // At a quarter of the cycle the second harmonic is zero, so frame k reads 0.1 (k + 1)
        // there: frame 2 gives 0.3. A wrong frame therefore shows as a wrong height.
        explicit SmallTable (int frames)
        {
            std::vector<float> raw;
            for (int k = 0; k < frames; ++k)
                for (int n = 0; n < rawFrameLength; ++n)
                {
                    const double x = juce::MathConstants<double>::twoPi * n / rawFrameLength;
                    raw.push_back ((float) (0.1 * (k + 1) * (std::sin (x) + 0.3 * std::sin (2.0 * x))));
                }
            // raw ends with the constructor. What is kept for later reads is in the two members
            // filled here.
            makeWaveTable (raw, frames, false, storage, table);
        }
        std::vector<float> storage;
        WaveTable table;
    };

    struct CountedWaterfall : WaveformWaterfall
    {
        using WaveformWaterfall::WaveformWaterfall;
        // The count goes up before the real paint runs, so a test can tell how many paints a
        // change has caused without looking at pixels.
        void paint (juce::Graphics& g) override
        {
            ++paints;
            WaveformWaterfall::paint (g);
        }
        int paints = 0;
    };

    // The waves the cases show, built once: the default (256 frames) and a
    // 128-frame one.
    constexpr int wave256 = 2, wave128 = 4;

    class WaveformWaterfallTest : public test::OscillatorWidgetTest
    {
    protected:
        // GoogleTest calls this once before the first test of the suite. The bank is shared, so
        // the tables built here are ready for each widget and no test has to wait for one.
        static void SetUpTestSuite()
        {
            for (int w : { wave256, wave128 })
                WavetableBank::instance().buildNow (w);
        }

        // The order matters: the wave is set first so that the closing followLiveState already
        // takes it in. With the timer stopped, the state moves on only when a test runs a frame
        // itself.
        WaveformWaterfallTest()
        {
            setWave (wave256);
            place (waterfall, { 10, 10, 240, 120 });
            waterfall.stopTimer();
            waterfall.followLiveState();
        }

        // The half puts the value in the middle of its slot, away from the borders where rounding
        // could pick a neighbour.
        void setWave (int w) { wave.setValueNotifyingHost (((float) w + 0.5f) / (float) waveSlotCount); }
        void setMorph (int type, float amount)
        {
            // There are 19 types. Type 14 gives 14.5 / 19 = 0.763, which comes to 14 whether it is
            // read as the whole part of 0.763 x 19 = 14.5 or as the nearest to 0.763 x 18 = 13.7.
            morphType.setValueNotifyingHost (((float) type + 0.5f) / 19.0f);
            morphAmount.setValueNotifyingHost (amount);
        }
        // The value goes straight into the destination's live modulation slot. No route is made,
        // so tests can move the shown state without a source or a running engine.
        void setModulation (const juce::String& parameterId, float value)
        {
            const auto index = modulationIndex (modDestinationForParameter (parameterId), modulationDestinations);
            processor.matrix.globalModulation[(size_t) index].store (value);
        }

        // The fraction is not clamped: values above 1 give points past the end of the track, which
        // one of the click cases uses.
        juce::Point<float> onTrack (float fraction) const
        {
            const auto span = waterfall.trackSpan();
            return { span.getX() + fraction * span.getWidth(), span.getCentreY() };
        }
        juce::Point<float> onPicture() const { return waterfall.pictureBounds().getCentre(); }
        float frameValue (int frame) const { return (float) frame / (float) (waterfall.getFrameCount() - 1); }

        void typeSlice (const juce::String& text)
        {
            // The entry box exists only after this call, and on a wave of one frame it does not
            // open at all. A failed ASSERT_NE leaves this helper only; the calling test carries
            // on.
            waterfall.openSliceEntry();
            auto* box = waterfall.getValueEntry();
            ASSERT_NE (box, nullptr);
            box->setText (text, false);
            box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            // The messages are pumped so that whatever the return key has queued is done before
            // the caller looks at the position.
            test::pumpMessages (20);
        }

        // The paints one frame causes. The widget's own frame timer is
        // stopped, so only the frame run here follows the changes.
        int paintsAfterFrame (bool paintWanted = false)
        {
            return test::paintsAfter (waterfall.paints, [this] { waterfall.onFrame(); }, paintWanted, 40);
        }

        juce::RangedAudioParameter& wave = parameter ("osc1-wave");
        juce::RangedAudioParameter& position = parameter ("osc1-position");
        juce::RangedAudioParameter& phase = parameter ("osc1-phase");
        juce::RangedAudioParameter& jitter = parameter ("osc1-jitter");
        juce::RangedAudioParameter& morphType = parameter ("osc1-morph-type");
        juce::RangedAudioParameter& morphAmount = parameter ("osc1-morph-amount");
        const juce::String destination = modDestinationForParameter ("osc1-position");
        // Declared last, so it is destroyed first, while the members above and the processor in
        // the base class still exist.
        CountedWaterfall waterfall { processor.parameters, waveformDisplaySpecFor (1) };
    };

    // The vertical extent, in pixels, of what differs from the empty well in a
    // column range of the picture.
    int drawnHeight (const juce::Image& image, const juce::Image& empty, int x0, int x1, int y0, int y1)
    {
        // The limits start crossed over. If no pixel differs, the result is y0 - y1, a negative
        // number, so an empty picture cannot pass a check for a minimum height. The ends x1 and y1
        // are not included.
        int top = y1, bottom = y0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (test::colourDistance (image.getPixelAt (x, y), empty.getPixelAt (x, y)) > 40)
                {
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
        return bottom - top;
    }
} // namespace

TEST (WaterfallSampling, EachMorphModeFollowsItsFormula)
{
    // Frame positions run from 0 to 1 over the frames, so in this table of four 2/3 stands for 2/3
    // x 3 = frame 2.
    const SmallTable small (4);
    const auto& t = small.table;
    const auto plain = [&] (float p, float fp) { return waterfall::readWave (t, p, fp); };
    const float fp = 2.0f / 3.0f; // frame 2

    // Reads wrap the phase, so a phase past 1 or below 0 is the same point.
    EXPECT_NEAR (plain (1.25f, fp), plain (0.25f, fp), 1.0e-6f);
    EXPECT_NEAR (plain (-0.75f, fp), plain (0.25f, fp), 1.0e-6f);
    EXPECT_NEAR (plain (0.25f, fp), t.read (2.0f, 0.25f, 0), 1.0e-6f);

    for (float p : { 0.0f, 0.1f, 0.37f, 0.5f, 0.81f, 0.99f })
    {
        for (int type = 0; type <= 18; ++type)
        {
            const juce::String what = "type " + juce::String (type) + " at " + juce::String (p);
            // An amount of 0 or below is the plain wave, whatever the mode.
            EXPECT_EQ (waterfall::sampleMorphedWave (t, p, fp, type, 0.0f), plain (p, fp)) << what;
            // The comparison is exact on purpose: with no amount, the result has to be the plain
            // reading itself and not a morph formula that comes close to it.
            EXPECT_EQ (waterfall::sampleMorphedWave (t, p, fp, type, -0.4f), plain (p, fp)) << what;

            const float a = 0.6f;
            // Each mode first bends the phase, then wraps it back into the cycle. Types 0 to 8 do
            // nothing more, so for them expected stays the plain reading at g; the branches below
            // add what the later types do.
            const float g = waterfall::wrapPhase (morph::warpPhase (type, a, p));
            const float s = plain (g, fp);
            float expected = s;
            if (type == 18)
            {
                // With an amount of 0.6, r is 0.7 x 0.333 = 0.233 and h is 0.2 x 0.25 = 0.05. The
                // second, third and fourth harmonics are added with the weights u, r and h.
                const float u = 0.5f, r = juce::jlimit (0.0f, 1.0f, 2.0f * (a - 0.25f)) * 0.333f,
                            h = juce::jlimit (0.0f, 1.0f, 2.0f * (a - 0.5f)) * 0.25f;
                // Dividing by half the weights plus 1 holds the level down: 0.783 / 2 + 1 = 1.39
                // here.
                expected = (s + u * plain (2.0f * g, fp) + r * plain (3.0f * g, fp) + h * plain (4.0f * g, fp))
                           / ((u + r + h) * 0.5f + 1.0f);
            }
            else if (type == 14)
                expected = plain (g + s * a * 0.3f, fp);
            else if (type == 15 || type == 16)
            {
                // The modulator makes three turns per cycle and runs on the unbent phase p, while
                // the reading s uses g.
                const float l = std::sin (juce::MathConstants<float>::twoPi * 3.0f * p);
                // Type 16 keeps the modulator between -1 and 1, type 15 lifts it to 0 to 1. With
                // an amount of 0.6 the gain at m = 0 is 0.4, and at m = -1 it is -0.2, so type 16
                // can turn the wave over.
                const float m = type == 16 ? l : 0.5f * l + 0.5f;
                expected = s + (s * m - s) * a;
            }
            else if (type == 17)
            {
                // The cycle is cut into 64 cells with a hash value at each border. For p = 0.37, x
                // is 23.68, so the noise lies between hashes 23 and 24 at f = 0.68.
                const float x = p * 64.0f, i = std::floor (x), f = x - i;
                const float na = waterfall::noiseHash ((int) i), nb = waterfall::noiseHash ((int) i + 1);
                // The f f (3 - 2 f) curve is flat at both ends of a cell, so the noise has no
                // corners where two cells meet.
                const float n = na + (nb - na) * f * f * (3.0f - 2.0f * f);
                // The noise only lowers the level: with an amount of 0.6 the cut reaches 0.6 x
                // 0.75 = 0.45 at most, leaving a gain between 0.55 and 1.
                expected = (1.0f - juce::jlimit (0.0f, 1.0f, (n * 0.5f + 0.5f) * a * 0.75f)) * s;
            }
            else if (type >= 10 && type <= 13)
                expected = morph::distort (type, a, s);
            else if (type == 9)
            {
                // The window is 0 at the ends of the cycle and 1 in its middle. With an amount of
                // 0.6 the gain is 0.4 at p = 0 and 1 at p = 0.5.
                const float w = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * p);
                expected = s * (a * w * w + 1.0f - a);
            }
            EXPECT_NEAR (waterfall::sampleMorphedWave (t, p, fp, type, a), expected, 1.0e-5f) << what;
        }
    }

    // Types out of range are clamped to 0..18.
    EXPECT_EQ (waterfall::sampleMorphedWave (t, 0.3f, fp, 40, 0.5f), waterfall::sampleMorphedWave (t, 0.3f, fp, 18, 0.5f));
    // A type below the range falls back to 0, just as 40 falls back to 18, so a stray number picks
    // the nearest valid mode.
    EXPECT_EQ (waterfall::sampleMorphedWave (t, 0.3f, fp, -3, 0.5f), waterfall::sampleMorphedWave (t, 0.3f, fp, 0, 0.5f));

    // Harmonics at full amount on a flat-topped reading keeps within the
    // wave's own peak: the sum is divided by 1 + (0.5 + 0.333 + 0.25) / 2.
    float peak = 0.0f, morphedPeak = 0.0f;
    for (int j = 0; j < 256; ++j)
    {
        peak = std::max (peak, std::abs (plain ((float) j / 256.0f, fp)));
        morphedPeak = std::max (morphedPeak, std::abs (waterfall::sampleMorphedWave (t, (float) j / 256.0f, fp, 18, 1.0f)));
    }
    // At full amount the weights add up to 1.083, so the sum is at most 2.083 / 1.5415, about 1.35
    // times the largest reading. The limit of 1.6 leaves room for peaks that lie between the 256
    // points.
    EXPECT_LT (morphedPeak, 1.6f * peak);
    // The lower limit catches a morph that cancels or silences the wave, which the upper limit
    // alone would let pass.
    EXPECT_GT (morphedPeak, 0.5f * peak);
}

TEST (WaterfallSampling, TheNoiseHashIsReproducibleAndRepeatsEvery64)
{
    // These readings are taken before the loop below, so the comparisons at the end show whether
    // other calls in between have changed the result.
    const float expected[] = { waterfall::noiseHash (0), waterfall::noiseHash (1), waterfall::noiseHash (63) };
    EXPECT_EQ (waterfall::noiseHash (0), -1.0f) << "0 hashes to 0, the bottom of the range";
    int distinct = 0;
    for (int i = 0; i < 64; ++i)
    {
        const float h = waterfall::noiseHash (i);
        EXPECT_GE (h, -1.0f);
        // The small margin above 1 allows for float rounding at the top of the range.
        EXPECT_LE (h, 1.0f + 1.0e-4f);
        EXPECT_EQ (h, waterfall::noiseHash (i + 64)) << i;
        // For i below 64 this passes negative numbers, from -64 to -1, so the wrap has to work on
        // both sides of zero.
        EXPECT_EQ (h, waterfall::noiseHash (i - 64)) << i;
        // This counts neighbours that differ, 63 pairs at most, and not different values overall.
        // A constant or slowly stepping hash would stay far below the limit of 50.
        distinct += i > 0 && h != waterfall::noiseHash (i - 1) ? 1 : 0;
    }
    EXPECT_GT (distinct, 50);
    EXPECT_EQ (expected[1], waterfall::noiseHash (1)) << "the same value on every call";
    EXPECT_EQ (expected[2], waterfall::noiseHash (63));
}

TEST (WaterfallSampling, RowsRecedeAndShrink)
{
    const juce::Rectangle<float> plot { 10.0f, 12.0f, 200.0f, 80.0f };
    const auto front = waterfall::projectRow (plot, 0, 64);
    // Row 63 is the last of 64, so its depth is exactly 1. Depth runs over the rows less one, not
    // over the row count.
    const auto back = waterfall::projectRow (plot, 63, 64);
    // Front: m = 0, r = 1; the row spans the plot less the offset.
    EXPECT_NEAR (front.width, 200.0f - 77.0f, 1.0e-3f);
    EXPECT_NEAR (front.x, 10.0f, 1.0e-3f);
    // The plot ends at y = 12 + 80 = 92, and the front row rests 8 above that, at 84. The same 8
    // is its slant.
    EXPECT_NEAR (front.y, 92.0f - 8.0f, 1.0e-3f);
    EXPECT_NEAR (front.slant, 8.0f, 1.0e-3f);
    // What the slant and the depth leave of the height is 80 - 8 - 48.16 = 23.84, which gives an
    // amplitude of about 11.3.
    EXPECT_NEAR (front.amplitude, 0.475f * (80.0f - 8.0f - 48.16f), 1.0e-3f);
    // Back: m = 1, 78 % of the front's scale, shifted by the whole offset.
    EXPECT_NEAR (back.width, 0.78f * front.width, 1.0e-3f);
    EXPECT_NEAR (back.y, front.y - 48.16f, 1.0e-3f);
    // The back row is centred in the shifted front width: it is 95.94 wide and starts at 87 +
    // 13.53 = 100.53, so it ends at about 196.5, inside the plot's right edge at 210.
    EXPECT_NEAR (back.x, 10.0f + 77.0f + (123.0f - back.width) / 2.0f, 1.0e-3f);

    // Two rows: the back row is the full depth; one row is the front alone.
    const auto second = waterfall::projectRow (plot, 1, 2);
    EXPECT_NEAR (second.width, back.width, 1.0e-3f);
    EXPECT_NEAR (second.y, back.y, 1.0e-3f);
    // With a single row the row count less one is 0, so a plain division for the depth would
    // break. The row has to come out as the front one.
    const auto only = waterfall::projectRow (plot, 0, 1);
    EXPECT_NEAR (only.y, front.y, 1.0e-3f);
    EXPECT_NEAR (only.width, front.width, 1.0e-3f);
    // The depth rises fastest near the front.
    const float third = front.y - waterfall::projectRow (plot, 21, 64).y;
    // Row 21 is a third of the way to row 63. An even spacing would lift it by 48.16 / 3 = 16.05,
    // so more than that means the rows lie wider apart near the front.
    EXPECT_GT (third, (front.y - back.y) / 3.0f);
}

TEST_F (WaveformWaterfallTest, FramesRowsAndTheSliceReadout)
{
    // Half of 255 is 127.5 and rounds up to frame 128; the readout counts from 1 and shows 129. Of
    // the 64 rows, 31.5 rounds up to 32.
    position.setValueNotifyingHost (0.5f);
    waterfall.followLiveState();
    EXPECT_EQ (waterfall.getFrameCount(), 256);
    EXPECT_EQ (waterfall.getRowCount(), 64);
    EXPECT_EQ (waterfall.getCurrentFrame(), 128);
    EXPECT_EQ (waterfall.sliceText(), "129 / 256");
    EXPECT_EQ (waterfall.getHighlightRow(), 32);

    // The jitter tints rows around the lit one; live modulation moves the
    // highlight but not the readout.
    jitter.setValueNotifyingHost (0.1f);
    // The shown position is the parameter plus the modulation, 0.5 + 0.25 = 0.75, and 0.75 x 63 =
    // 47.25 lights row 47. The current frame keeps to the parameter alone, because that is what
    // the user sets.
    setModulation ("osc1-position", 0.25f);
    waterfall.followLiveState();
    EXPECT_EQ (waterfall.getJitterRows(), 6);
    EXPECT_EQ (waterfall.getHighlightRow(), 47);
    EXPECT_FLOAT_EQ (waterfall.getShownPosition(), 0.75f);
    EXPECT_EQ (waterfall.getCurrentFrame(), 128);
    // 0.5 + 2.0 goes past the end and is held at 1, so the highlight stays on a row that exists.
    setModulation ("osc1-position", 2.0f);
    waterfall.followLiveState();
    EXPECT_EQ (waterfall.getShownPosition(), 1.0f) << "clamped";
    EXPECT_EQ (waterfall.getHighlightRow(), 63);

    // The parameter is still 0.5: with 128 frames that is 63.5, rounded up to frame 64 and shown
    // as 65. The modulation of 2.0 is still there and does not touch the readout.
    setWave (wave128);
    waterfall.followLiveState();
    EXPECT_EQ (waterfall.getFrameCount(), 128);
    EXPECT_EQ (waterfall.sliceText(), "65 / 128");

    EXPECT_EQ (waterfall.ownedParameterIds(), juce::StringArray ("osc1-position"));
    EXPECT_EQ (waterfall.getDestinationId(), destination);
}

TEST_F (WaveformWaterfallTest, ResamplesOnlyOnAChangeOfWavePhaseOrQuantisedMorph)
{
    const int start = waterfall.getResampleCount();
    // One change, one followed frame, and the difference in the resample count. Each call starts
    // from the state the earlier ones left behind.
    const auto resamplesAfter = [&] (const std::function<void()>& change)
    {
        const int before = waterfall.getResampleCount();
        change();
        waterfall.followLiveState();
        return waterfall.getResampleCount() - before;
    };

    EXPECT_EQ (resamplesAfter ([] {}), 0);
    EXPECT_EQ (resamplesAfter ([&] { position.setValueNotifyingHost (0.2f); }), 0) << "position moves the highlight only";
    EXPECT_EQ (resamplesAfter ([&] { setModulation ("osc1-position", 0.3f); }), 0);
    EXPECT_EQ (resamplesAfter ([&] { jitter.setValueNotifyingHost (0.3f); }), 0);
    EXPECT_EQ (resamplesAfter ([&] { setWave (wave128); }), 1);
    EXPECT_EQ (resamplesAfter ([&] { phase.setValueNotifyingHost (0.25f); }), 1);
    EXPECT_EQ (resamplesAfter ([&] { setMorph (14, 0.5f); }), 1);
    // 0.5 is step 64 of 128, and the small addition makes it 64.2, which is still step 64.
    EXPECT_EQ (resamplesAfter ([&] { morphAmount.setValueNotifyingHost (0.5f + 0.2f / 128.0f); }), 0)
        << "within one 1/128 step";
    // The live morph is now 0.5 + 0.25 = 0.75, the amount the rows are compared with further down.
    EXPECT_EQ (resamplesAfter ([&] { setModulation ("osc1-morph-amount", 0.25f); }), 1) << "live morph counts";
    EXPECT_GT (waterfall.getResampleCount(), start);

    // The rows hold the phase-shifted, morphed wave of their frame.
    const auto* table = WavetableBank::instance().buildNow (wave128);
    ASSERT_NE (table, nullptr);
    // Row r shows the table at position r / 63, so the 64 rows span all 128 frames from first to
    // last. The phase parameter is added to each of the 256 points.
    for (int row : { 0, 31, 63 })
        for (int j : { 0, 77, 200 })
            EXPECT_NEAR (waterfall.rowSample (row, j),
                         waterfall::sampleMorphedWave (*table, phase.getValue() + (float) j / 256.0f, (float) row / 63.0f, 14,
                                                       0.75f),
                         1.0e-6f)
                << row << ", " << j;

    // A morph sweep: every frame in the flat view, every second frame in 3-D.
    const auto sweep = [&] (int frames)
    {
        const int before = waterfall.getResampleCount();
        for (int i = 1; i <= frames; ++i)
        {
            // Each 0.01 is 1.28 of the 1/128 steps, so every frame of the sweep lands on a new
            // quantised amount: 0.11 gives 14, 0.12 gives 15, 0.13 gives 17. A smaller increment
            // could repeat a step and spoil the count.
            morphAmount.setValueNotifyingHost (0.1f + (float) i / 100.0f);
            waterfall.followLiveState();
        }
        return waterfall.getResampleCount() - before;
    };
    // This is not followed on its own. The sweep's first frame takes it in together with the first
    // new amount, so it adds no resample.
    setModulation ("osc1-morph-amount", 0.0f);
    EXPECT_EQ (sweep (10), 10);
    waterfall.setWaterfallView (true);
    // In the 3-D view a resample is followed by a frame without one while the morph keeps moving,
    // which halves the cost of the sweep.
    EXPECT_EQ (sweep (10), 5);
    // The frame after the sweep adds nothing, so no skipped step is left over from it.
    EXPECT_EQ (resamplesAfter ([] {}), 0) << "no morph change, no resample";
}

TEST_F (WaveformWaterfallTest, TheStripSetsThePositionOneGestureAtATime)
{
    // The counter watches the parameter from here on, so begins and ends are counted along with
    // the values.
    test::GestureCounter g (position);
    // The wave shown has 256 frames, so frame 255 stands at exactly 1.
    const auto frameOf = [&] (int frame) { return (float) frame / 255.0f; };
    // The frame is worked out from the parameter, not from the shown position, so it proves that
    // the parameter itself was set.
    const auto shownFrame = [&] { return waterfall.frameIndexAt (position.getValue()); };

    struct Case
    {
        const char* what;
        std::function<void()> act;
        int start, expected; // frames of 256
    };
    const auto clickAt = [&] (float fraction, juce::ModifierKeys mods = {})
    {
        // Press and release share one point, so no drag takes part in the result.
        const auto at = onTrack (fraction);
        waterfall.mouseDown (test::mouseAt (waterfall, at, mods));
        waterfall.mouseUp (test::mouseAt (waterfall, at, mods));
    };
    const auto wheelBy = [&] (float dy)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = dy;
        waterfall.mouseWheelMove (test::mouseAt (waterfall, onTrack (0.5f)), wheel);
    };
    // Setting the start value is itself a change of the parameter. The counter is reset last so
    // that only the action under test is counted.
    const auto startAt = [&] (int frame)
    {
        position.setValueNotifyingHost (frameOf (frame));
        waterfall.followLiveState();
        g.reset();
    };
    // A click takes the nearest frame: 0.31 x 255 = 79.05 gives 79. Typed numbers count from 1 and
    // skip other characters, so a12b is 12 and sets frame 11. Numbers that are too large, even
    // with 40 digits, end at the last frame.
    const Case cases[] = {
        { "click at 31 %: the nearest frame", [&] { clickAt (0.31f); }, 0, 79 },
        { "click past the end of the track", [&] { clickAt (1.0f + 3.0f / waterfall.trackSpan().getWidth()); }, 128, 255 },
        { "wheel up one frame", [&] { wheelBy (0.2f); }, 10, 11 },
        { "wheel down one frame", [&] { wheelBy (-0.2f); }, 10, 9 },
        { "typed 300: the last frame", [&] { typeSlice ("300"); }, 0, 255 },
        { "typed a12b: frame 12", [&] { typeSlice ("a12b"); }, 0, 11 },
        { "typed 40 nines: the last frame", [&] { typeSlice (juce::String::repeatedString ("9", 40)); }, 0, 255 },
        { "typed 1: the first frame", [&] { typeSlice ("1"); }, 128, 0 },
    };
    for (const auto& c : cases)
    {
        startAt (c.start);
        c.act();
        EXPECT_EQ (shownFrame(), c.expected) << c.what;
        // The parameter has to sit on the frame itself, not just near enough to round to it.
        EXPECT_NEAR (position.getValue(), frameOf (c.expected), 1.0e-4f) << c.what;
        // Each action has to reach the host as a single gesture, so that it is recorded as one
        // edit.
        expectOneGesture (g, c.what);
    }
    startAt (127);
    EXPECT_EQ (waterfall.sliceText(), "128 / 256");

    // What sends nothing: the wheel at either end, a click on the frame already
    // set (also where the stored value is the frame rounded to the parameter's
    // steps), typed text without digits or the frame 0, a Shift press.
    const Case idle[] = {
        { "wheel up at the last frame", [&] { wheelBy (1.0f); }, 255, 255 },
        { "wheel down at frame 0", [&] { wheelBy (-1.0f); }, 0, 0 },
        { "zero wheel", [&] { wheelBy (0.0f); }, 128, 128 },
        { "click on frame 0", [&] { clickAt (0.0f); }, 0, 0 },
        { "click on frame 77", [&] { clickAt (frameOf (77)); }, 77, 77 },
        { "typed abc", [&] { typeSlice ("abc"); }, 100, 100 },
        { "typed 0", [&] { typeSlice ("0"); }, 100, 100 },
        { "Shift press", [&] { clickAt (0.9f, juce::ModifierKeys::shiftModifier); }, 100, 100 },
    };
    for (const auto& c : idle)
    {
        startAt (c.start);
        // The value is compared exactly, because even a rewrite to the same frame could move a
        // stored value that had been rounded to the parameter's steps.
        const float before = position.getValue();
        c.act();
        EXPECT_EQ (position.getValue(), before) << c.what;
        EXPECT_EQ (shownFrame(), c.expected) << c.what;
        expectNothingSent (g, c.what);
    }

    // The wheel over the picture goes to the parent; the entry box is gone.
    startAt (128);
    // The details are zeroed first, so the vertical movement is the only thing this event carries.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    waterfall.mouseWheelMove (test::mouseAt (waterfall, onPicture()), wheel);
    expectNothingSent (g, "wheel on the picture");
    // Each typed case opened an entry box; none may be left after its return key, including those
    // whose text was refused.
    EXPECT_EQ (waterfall.getValueEntry(), nullptr);
}

TEST_F (WaveformWaterfallTest, DragsCoarseAndFine)
{
    test::GestureCounter g (position);
    position.setValueNotifyingHost (0.0f);
    waterfall.followLiveState();
    g.reset();

    // A plain drag follows the pointer and snaps to frames.
    const auto from = onTrack (0.1f);
    // The press already sets the position under the pointer, near frame 25, so press and drag make
    // at least the two gestures counted below.
    waterfall.mouseDown (test::mouseAt (waterfall, from));
    EXPECT_TRUE (waterfall.isDragging());
    waterfall.mouseDrag (test::dragEvent (waterfall, onTrack (0.6f), from));
    // 0.6 x 255 = 153.
    EXPECT_EQ (waterfall.frameIndexAt (position.getValue()), 153);
    waterfall.mouseUp (test::mouseAt (waterfall, onTrack (0.6f)));
    EXPECT_FALSE (waterfall.isDragging());
    EXPECT_GE (g.begins, 2);
    EXPECT_TRUE (g.balanced()) << "every step a complete gesture";
    g.reset();

    // Shift: the press stays, each 8 px move at most one frame.
    position.setValueNotifyingHost (128.0f / 255.0f);
    waterfall.followLiveState();
    g.reset();
    // The left button is named as well, since these events stand for a drag with Shift held.
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    const auto at = onTrack (0.2f);
    // A plain press here would jump to 0.2 x 255 = 51. With Shift the position has to stay at 128,
    // and the drag moves it from there.
    waterfall.mouseDown (test::mouseAt (waterfall, at, shift));
    expectNothingSent (g, "Shift press");
    int lastFrame = waterfall.frameIndexAt (position.getValue());
    // Twenty moves of 8 px each. Allowed one frame per move, the position can be no further than
    // 128 + 20 = 148 at the end.
    for (int dx = 8; dx <= 160; dx += 8)
    {
        waterfall.mouseDrag (test::dragEvent (waterfall, at.translated ((float) dx, 0.0f), at, shift));
        const int frame = waterfall.frameIndexAt (position.getValue());
        EXPECT_LE (frame - lastFrame, 1) << dx;
        EXPECT_GE (frame, lastFrame) << dx;
        lastFrame = frame;
    }
    EXPECT_GT (lastFrame, 128) << "it moved";
    EXPECT_LE (lastFrame, 128 + 160 / 8);

    // Letting Shift go re-anchors: the next move follows the pointer again.
    waterfall.mouseDrag (test::dragEvent (waterfall, onTrack (0.91f), at));
    // This event carries no Shift, so the frame comes from the pointer again: 0.91 x 255 = 232.05.
    // The frames gained by the slow drag before it leave no offset.
    EXPECT_EQ (waterfall.frameIndexAt (position.getValue()), 232);
    waterfall.mouseUp (test::mouseAt (waterfall, onTrack (0.91f)));
    EXPECT_TRUE (g.balanced());
    EXPECT_EQ (g.begins, g.ends);
}

TEST_F (WaveformWaterfallTest, ThePictureTogglesTheViews)
{
    // The view changes on the press alone; no release is sent between the two presses.
    EXPECT_FALSE (waterfall.isWaterfallView());
    waterfall.mouseDown (test::mouseAt (waterfall, onPicture()));
    EXPECT_TRUE (waterfall.isWaterfallView());
    waterfall.mouseDown (test::mouseAt (waterfall, onPicture()));
    EXPECT_FALSE (waterfall.isWaterfallView());
    // This sets the view and does not toggle it, so the caller needs no knowledge of the current
    // one.
    waterfall.setWaterfallView (true);
    EXPECT_TRUE (waterfall.isWaterfallView());

    // The margins do nothing.
    waterfall.mouseDown (test::mouseAt (waterfall, { 1.0f, 40.0f }));
    // The point is inside the widget but outside both the picture and the track, so it neither
    // switches the view nor starts a drag.
    EXPECT_TRUE (waterfall.isWaterfallView());
    EXPECT_FALSE (waterfall.isDragging());
}

TEST_F (WaveformWaterfallTest, RightButtonRoutesAndDropsRouteAtAHalf)
{
    test::OnScreen screen (root);
    const auto at = onTrack (0.5f);
    const auto right = juce::ModifierKeys::rightButtonModifier;

    // No picked source: a right drag changes nothing and the release still
    // opens the menu of the routes into the position.
    processor.matrix.setRouteAmount ("lfo1", destination, 0.3f);
    // The revision tells whether the matrix has changed at all, which covers more than the one
    // amount set above.
    const auto revision = routeRevisionOf (&processor);
    waterfall.mouseDown (test::mouseAt (waterfall, at, right));
    waterfall.mouseDrag (test::dragEvent (waterfall, at.translated (0.0f, -40.0f), at, right));
    EXPECT_EQ (routeRevisionOf (&processor), revision);
    waterfall.mouseUp (test::mouseAt (waterfall, at.translated (0.0f, -40.0f), right));
    EXPECT_EQ (openModRouteMenuCount(), 1);
    // The menu is closed and its messages are run before going on, since the later check for no
    // open menu would otherwise count this one.
    juce::PopupMenu::dismissAllActiveMenus();
    test::pumpMessages (50);

    // A picked source: up 40 px raises its amount by a half (160 px the
    // whole range), no menu; Shift is ten times finer.
    processor.selectedModSource = modSourceIndex ("lfo2");
    processor.matrix.setRouteAmount ("lfo2", destination, 0.1f);
    waterfall.mouseDown (test::mouseAt (waterfall, at, right));
    waterfall.mouseDrag (test::dragEvent (waterfall, at.translated (0.0f, -40.0f), at, right));
    // The amounts run from -1 to 1, so 160 px cover 2.0 and 40 px cover 0.5: 0.1 + 0.5 = 0.6.
    EXPECT_NEAR (processor.matrix.getRouteAmount ("lfo2", destination), 0.6f, 1.0e-5f);
    waterfall.mouseDrag (test::dragEvent (waterfall, at.translated (0.0f, 400.0f), at, right));
    // 400 px down would take off 5.0, so the amount has to stop at the lower end, -1.
    EXPECT_EQ (processor.matrix.getRouteAmount ("lfo2", destination), -1.0f) << "clamped";
    waterfall.mouseUp (test::mouseAt (waterfall, at, right));
    EXPECT_EQ (openModRouteMenuCount(), 0);
    const auto fine = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier);
    processor.matrix.setRouteAmount ("lfo2", destination, 0.1f);
    waterfall.mouseDown (test::mouseAt (waterfall, at, fine));
    waterfall.mouseDrag (test::dragEvent (waterfall, at.translated (0.0f, -40.0f), at, fine));
    waterfall.mouseUp (test::mouseAt (waterfall, at, fine));
    // The same 40 px give a tenth with Shift: 0.1 + 0.05 = 0.15.
    EXPECT_NEAR (processor.matrix.getRouteAmount ("lfo2", destination), 0.15f, 1.0e-5f);
    EXPECT_EQ (position.getValue(), 0.5f) << "the right button never moves the position";

    // Drops anywhere route to the position at 0.5 and select the source; a
    // second drop sets 0.5 again.
    const juce::DragAndDropTarget::SourceDetails drop { "macro3", &waterfall, onPicture().toInt() };
    EXPECT_TRUE (waterfall.isInterestedInDragSource (drop));
    // A drag without a source name is refused, so other drags do not light the widget up.
    EXPECT_FALSE (waterfall.isInterestedInDragSource ({ "", &waterfall, {} }));
    waterfall.itemDragEnter (drop);
    EXPECT_TRUE (waterfall.isDropHover());
    waterfall.itemDropped (drop);
    // The drop also ends the hover; no itemDragExit is sent here to clear it.
    EXPECT_FALSE (waterfall.isDropHover());
    EXPECT_FLOAT_EQ (processor.matrix.getRouteAmount ("macro3", destination), 0.5f);
    EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("macro3"));
    processor.matrix.setRouteAmount ("macro3", destination, -0.7f);
    waterfall.itemDropped (drop);
    // The drop sets the amount and does not add to it: -0.7 becomes 0.5, not -0.2.
    EXPECT_FLOAT_EQ (processor.matrix.getRouteAmount ("macro3", destination), 0.5f);
}

TEST_F (WaveformWaterfallTest, WithoutItsParametersOrProcessorTheWidgetIsInert)
{
    // The empty spec names no parameters, so the widget has nothing to read or write.
    WaveformDisplaySpec none {};
    WaveformWaterfall bare { processor.parameters, none };
    bare.setSize (240, 120);
    bare.stopTimer();
    bare.followLiveState();
    // Nothing is expected of these clicks but that they get by without a parameter behind them.
    bare.mouseDown (test::mouseAt (bare, bare.trackSpan().getCentre()));
    bare.mouseUp (test::mouseAt (bare, bare.trackSpan().getCentre()));
    bare.openSliceEntry();
    EXPECT_EQ (bare.getValueEntry(), nullptr);
    EXPECT_FALSE (bare.isInterestedInDragSource ({ "lfo1", &bare, {} }));
    EXPECT_TRUE (bare.ownedParameterIds().isEmpty());
    test::paintComponent (bare);

    // A tree without the processor: no drops, no route drag.
    test::ProductParameterHolder holder;
    WaveformWaterfall detached { holder.tree, waveformDisplaySpecFor (2) };
    detached.setSize (240, 120);
    EXPECT_FALSE (detached.isInterestedInDragSource ({ "lfo1", &detached, {} }));
    // The destination comes from the spec and not from the processor, so it is known even where
    // nothing can be dropped.
    EXPECT_TRUE (detached.getDestinationId().isNotEmpty());
}

TEST_F (WaveformWaterfallTest, ANewWidgetPaintsItsWaveBeforeItsFirstFrame)
{
    // The state is set before the widget exists; it paints before any frame.
    phase.setValueNotifyingHost (0.3f);
    position.setValueNotifyingHost (0.25f);
    CountedWaterfall fresh { processor.parameters, waveformDisplaySpecFor (1) };
    // Without its timer the widget gets no frame of its own before the first paint, which is the
    // case under test.
    fresh.stopTimer();
    fresh.setSize (240, 120);
    EXPECT_FLOAT_EQ (fresh.getShownPosition(), 0.25f) << "the position starts at the parameter's value";
    styled (fresh);
    const auto image = test::paintComponent (fresh);

    WaveformDisplaySpec noWave {};
    CountedWaterfall empty { processor.parameters, noWave };
    empty.stopTimer();
    empty.setSize (240, 120);
    // The cast gives the lambda the pointer type that a table source returns; a bare nullptr would
    // have a type of its own. Without a table the widget paints its empty well, the background for
    // the comparison.
    empty.setTableSource ([] (int) { return (const WaveTable*) nullptr; });
    styled (empty);
    const auto well = test::paintComponent (empty);

    // The sine-like default wave spans most of the picture's height, not a
    // flat line.
    const auto picture = fresh.pictureBounds().toNearestInt();
    // The columns leave 20 px out on either side. A missing wave gives a negative height and a
    // flat line one of a few pixels, so both fail.
    EXPECT_GT (drawnHeight (image, well, 20, 220, picture.getY(), picture.getBottom()), 24);

    // It is the picture the first frame shows.
    fresh.followLiveState();
    const auto afterFrame = test::paintComponent (fresh);
    // Pixels are compared with a small tolerance, so only a visible change between first paint and
    // first frame counts.
    int differing = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            differing += test::colourDistance (image.getPixelAt (x, y), afterFrame.getPixelAt (x, y)) > 8 ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST_F (WaveformWaterfallTest, RepaintsTheStripThePictureOrAllAsTheChangeNeeds)
{
    test::OnScreen screen (root);
    // The first frame takes up what is still to be painted after the widget is put on screen. Its
    // count is not used; it only clears the way for the zero below.
    paintsAfterFrame();
    EXPECT_EQ (paintsAfterFrame(), 0) << "nothing moved";

    position.setValueNotifyingHost (0.1f);
    EXPECT_GT (paintsAfterFrame (true), 0);
    // A frame with no further change has to be quiet again, so a change may not leave the widget
    // repainting.
    EXPECT_EQ (paintsAfterFrame(), 0);
    phase.setValueNotifyingHost (0.4f);
    EXPECT_GT (paintsAfterFrame (true), 0);
    EXPECT_EQ (paintsAfterFrame(), 0);

    // The slice label stays lit for 30 frames after the wheel, then repaints.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    waterfall.mouseWheelMove (test::mouseAt (waterfall, onTrack (0.5f)), wheel);
    // The paint caused by the wheel itself is let through first, so it is not counted among the
    // quiet frames.
    test::pumpMessages (40);
    int quiet = 0;
    for (int i = 0; i < 29; ++i)
        quiet += paintsAfterFrame() == 0 ? 1 : 0;
    // Up to two of the 29 frames may still paint. The point is that the lit label does not cost a
    // repaint per frame.
    EXPECT_GE (quiet, 27);
    EXPECT_GT (paintsAfterFrame (true), 0) << "the label drops its lit colour";
    EXPECT_EQ (paintsAfterFrame(), 0);
}

TEST_F (WaveformWaterfallTest, TheImageCacheHoldsSixteenAndKeepsToItsBudget)
{
    waterfall.setWaterfallView (true);
    waterfall.setSize (240, 120);
    // Position n / 63 lights exactly row n, and each lit row needs its own image. The count
    // therefore grows to 16 and stays there while rows 16 to 23 are added.
    for (int frame = 0; frame < 24; ++frame)
    {
        position.setValueNotifyingHost ((float) frame / 63.0f);
        waterfall.followLiveState();
        test::paintComponent (waterfall);
        EXPECT_EQ (waterfall.heldImageCount(), std::min (frame + 1, 16)) << frame;
    }
    EXPECT_FALSE (waterfall.drawsDirectly());

    // Back to a held row: no new image.
    position.setValueNotifyingHost (20.0f / 63.0f);
    // The last sixteen rows shown are 8 to 23, so row 20 is among them.
    waterfall.followLiveState();
    test::paintComponent (waterfall);
    EXPECT_EQ (waterfall.heldImageCount(), 16);

    // A resample drops them all.
    phase.setValueNotifyingHost (0.6f);
    waterfall.followLiveState();
    test::paintComponent (waterfall);
    // The one image is that of the paint just made. The old ones show the wave at its former phase
    // and may not be used again.
    EXPECT_EQ (waterfall.heldImageCount(), 1);

    // 300 x 200 at scale 2 would take 61,440,000 bytes for 64 rows: drawn
    // directly, nothing held. At scale 1 it fits.
    waterfall.setSize (300, 200);
    waterfall.followLiveState();
    // At scale 2 a row takes 600 x 400 x 4 = 960,000 bytes. The budget is judged on all 64 rows
    // and the real pixel scale, not on the images held so far.
    test::paintComponent (waterfall, 2.0f);
    EXPECT_TRUE (waterfall.drawsDirectly());
    EXPECT_EQ (waterfall.heldImageCount(), 0);
    // At scale 1 the same sum is 15,360,000 bytes, so the cache comes back by itself and starts
    // with one image.
    test::paintComponent (waterfall, 1.0f);
    EXPECT_FALSE (waterfall.drawsDirectly());
    EXPECT_EQ (waterfall.heldImageCount(), 1);
}

TEST_F (WaveformWaterfallTest, TheRowCountMayChangeUnderTheSameImageKey)
{
    // Tables of 1, 64 and 2 frames under one plot area and one scale.
    // The first images are keyed while one row shows; then the rows grow.
    const SmallTable many (64), one (1), two (2);
    const WaveTable* shown = &one.table;
    // The lambda holds shown by reference, so pointing shown at another table swaps the wave
    // without setting the source again.
    waterfall.setTableSource ([&] (int) { return shown; });
    waterfall.setWaterfallView (true);
    // The last position makes the highlight the last row, the one that goes out of range first if
    // an old row count is kept.
    position.setValueNotifyingHost (1.0f);
    waterfall.followLiveState();
    test::paintComponent (waterfall);
    EXPECT_EQ (waterfall.getRowCount(), 1);
    EXPECT_EQ (waterfall.getHighlightRow(), 0);

    // The order covers growing from 1 to 64 rows, shrinking to 2 and to 1, and growing again, all
    // with the same size and scale.
    for (const auto* table : { &many.table, &two.table, &one.table, &many.table })
    {
        shown = table;
        phase.setValueNotifyingHost (phase.getValue() < 0.5f ? 0.7f : 0.2f); // forces a resample
        waterfall.followLiveState();
        const int rows = std::min (64, table->frames);
        EXPECT_EQ (waterfall.getRowCount(), rows);
        EXPECT_EQ (waterfall.getHighlightRow(), rows - 1);
        test::paintComponent (waterfall);
        // Each resample drops the earlier images, so only the one just painted is held.
        EXPECT_EQ (waterfall.heldImageCount(), 1);
    }
    // One frame: no slice label and no entry.
    shown = &one.table;
    // 0.45 differs from both 0.7 and 0.2, so the change is noticed whichever of them the loop
    // ended on.
    phase.setValueNotifyingHost (0.45f);
    waterfall.followLiveState();
    EXPECT_EQ (waterfall.getFrameCount(), 1);
    waterfall.openSliceEntry();
    EXPECT_EQ (waterfall.getValueEntry(), nullptr);
}
// The widget keeps its well as an image: another well colour or corner, a new
// size or pixel scale shows in the very next paint, and the colours back give
// the first picture again.
TEST_F (WaveformWaterfallTest, KeptWellShowsEveryChangeInTheNextPaint)
{
    // This is a copy and not a reference. The palette is shared by all widgets, and the test needs
    // the old values back.
    const auto savedPalette = palette::get();
    styled (waterfall);
    const auto first = test::paintComponent (waterfall);
    auto last = first;
    // A change counts as shown if the picture has another size or any other pixel. Each call
    // compares with the one before it, so the order of the steps matters.
    const auto expectShown = [&] (float scale, const char* what)
    {
        const auto now = test::paintComponent (waterfall, scale);
        EXPECT_FALSE (now.getBounds() == last.getBounds() && test::samePixels (now, last)) << what << ": the change does not show";
        last = now;
    };

    palette::get().graphBackground = juce::Colour (0xff304060);
    expectShown (1.0f, "another well colour");
    palette::get().controlCorner += 3.0f;
    expectShown (1.0f, "a rounder corner");
    // The whole palette is put back before the comparison with the first picture, and before the
    // end, so later tests find the usual colours.
    palette::get() = savedPalette;
    expectShown (1.0f, "the colours back");
    EXPECT_TRUE (test::samePixels (last, first)) << "the colours back give the first picture";
    expectShown (2.0f, "twice the pixels");
    waterfall.setSize (260, 120);
    expectShown (2.0f, "a new size");
}
} // namespace brevalon

namespace brevalon
{
// The flat cycle is kept as a picture: every change of what it is drawn from
// shows in the next paint, as a widget painting it for the first time shows
// it.
TEST_F (WaveformWaterfallTest, KeptCycleShowsEveryChangeInTheNextPaint)
{
    const auto savedPalette = palette::get();
    // The reference is a new widget with nothing kept. It takes the same bounds and the same
    // parent, so settings read from the parent, such as the card being switched off, reach it too.
    const auto afresh = [this] (float scale)
    {
        CountedWaterfall fresh { processor.parameters, waveformDisplaySpecFor (1) };
        fresh.stopTimer();
        place (fresh, waterfall.getBounds());
        // The new widget takes in the live modulation here; otherwise it would be compared at the
        // plain parameter value.
        fresh.followLiveState();
        const auto image = test::paintAtScale (fresh, scale);
        // fresh is local to this lambda, so it is taken out of root before it goes.
        root.removeChildComponent (&fresh);
        return image;
    };

    // The changes add up: each step keeps those before it, so the modulation step shows 0.6 + 0.3
    // = 0.9. The last step changes nothing and only paints at twice the scale.
    const std::vector<test::PictureChange> steps = {
        { "phase", [this] { phase.setValueNotifyingHost (0.3f); }, 1.0f },
        { "position", [this] { position.setValueNotifyingHost (0.6f); }, 1.0f },
        { "morph", [this] { setMorph (3, 0.5f); }, 1.0f },
        { "wave", [this] { setWave (wave128); }, 1.0f },
        { "position modulation", [this] { setModulation ("osc1-position", 0.3f); }, 1.0f },
        { "its card switched off", [this] { setFlag (root, props::moduleOff, true); }, 1.0f },
        { "accent", [] { palette::get().accent = juce::Colour (0xff40e070); palette::get().accentWarm = juce::Colour (0xffe04070); }, 1.0f },
        { "size", [this] { waterfall.setSize (200, 100); }, 1.0f },
        { "pixel scale", [] {}, 2.0f },
    };

    // The kept widget is followed by the last function and compared with afresh at each step. A
    // change the kept picture misses shows as a difference between the two.
    test::expectKeptPictureFollows (waterfall, "cycle", steps, afresh, [this] { waterfall.followLiveState(); });
    // The accent step has changed the shared palette, which outlives this test.
    palette::get() = savedPalette;
}
} // namespace brevalon
