// What the message thread pays for the play page and the zone editor, at 100 %
// and 200 % (the argument): one frame of the zone editor with sixteen voices
// sounding (the snapshot read, the marks and the last note found) and the
// repaint it asks for, and one paint of the whole play page at the editor's
// width; one frame of an oscillator's wave picture during a position sweep
// (the strip or, on a new row, the held 3-D image) and one 3-D resample of a
// morph change with the paint that follows; one paint of the whole standing
// panel of source cards at the editor's width, and one of an oscillator
// card's cross-modulation grid with routes both ways; one frame of the standing
// panel while filter 1's cutoff moves (the repaints of its curve and knob and
// the window's paint of those areas),
// with the cards kept as whole pictures (second argument 1) or painted straight
// (0), to compare, into an ARGB image or (third argument 1) an RGB one. The budget is 2 ms each.
//     build/release/bench/brevalon_bench --benchmark_filter='zoneEditorFrame|playPagePaint|waterfall|standing|crossMod'

#include "engine/processor/BrevalonProcessor.h"
#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WavetableBank.h"
#include "ui/controls/ParameterControl.h"
#include "ui/pages/routing/CrossModMatrix.h"
#include "ui/pages/sources/FilterCard.h"
#include "ui/pages/sources/PlayPage.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/pages/sources/WaveformWaterfall.h"
#include "ui/pages/sources/ZoneEditor.h"
#include "ui/shared/FilterCurve.h"
#include "ui/shared/WholePicture.h"

#include <benchmark/benchmark.h>

namespace
{
juce::Image imageFor (const juce::Component& c, float scale)
{
    return { juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale), juce::roundToInt ((float) c.getHeight() * scale), true };
}

void paintInto (juce::Image& image, juce::Component& c, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
}

void zoneEditorFrame (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    auto& tree = processor.parameters;
    for (const char* id : { "osc2-key-low", "noise-vel-low", "sub-key-low" })
        tree.getParameter (id)->setValueNotifyingHost (0.3f);

    brevalon::ZoneEditor zones (processor, tree);
    zones.stopTimer();
    zones.setSize (420, 200);
    auto image = imageFor (zones, scale);

    auto& display = processor.display;
    display.count.store (16);
    int step = 0;
    for (auto _ : state)
    {
        // The voices move every frame, so every frame repaints.
        ++step;
        for (int v = 0; v < 16; ++v)
        {
            display.keys[(size_t) v].store ((float) (24 + 5 * v + step % 3) / 127.0f);
            display.velocities[(size_t) v].store (0.2f + 0.05f * (float) v);
        }
        benchmark::DoNotOptimize (zones.followLiveVoices());
        paintInto (image, zones, scale);
        benchmark::DoNotOptimize (image.getPixelAt (200, 100));
    }
    state.counters["budget_ms"] = 2.0;
}

void playPagePaint (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    auto& tree = processor.parameters;
    tree.getParameter ("pitch-bend-range")->setValueNotifyingHost (0.5f);
    tree.getParameter ("porta-amount")->setValueNotifyingHost (0.4f);
    tree.getParameter ("unison-voices")->setValueNotifyingHost (0.99f);

    auto page = brevalon::makePlayPage (tree);
    page->setSize (1232, 174);
    for (const auto& card : page->getCards())
        card->stopTimer();
    auto image = imageFor (*page, scale);

    for (auto _ : state)
    {
        paintInto (image, *page, scale);
        benchmark::DoNotOptimize (image.getPixelAt (600, 80));
    }
    state.counters["budget_ms"] = 2.0;
}

// The oscillator-1 picture in the 3-D view at the card's size, its table
// built, and the image it paints into at the benchmark's scale.
struct WaterfallBench
{
    explicit WaterfallBench (const benchmark::State& state) : scale ((float) state.range (0) / 100.0f)
    {
        brevalon::WavetableBank::instance().buildNow (2);
        auto& tree = processor.parameters;
        tree.getParameter ("osc1-wave")->setValueNotifyingHost (2.5f / 73.0f);
        tree.getParameter ("osc1-morph-type")->setValueNotifyingHost (14.5f / 19.0f);
        tree.getParameter ("osc1-morph-amount")->setValueNotifyingHost (0.3f);
        waterfall.stopTimer();
        waterfall.setSize (247, 120);
        waterfall.setWaterfallView (true);
        waterfall.followLiveState();
        image = imageFor (waterfall, scale);
    }

    void paint()
    {
        paintInto (image, waterfall, scale);
        benchmark::DoNotOptimize (image.getPixelAt (100, 60));
    }

    float scale;
    BrevalonProcessor processor;
    brevalon::WaveformWaterfall waterfall { processor.parameters, brevalon::waveformDisplaySpecFor (1) };
    juce::Image image;
};

// A position sweep: each frame moves the position, the frame reads it and the
// widget paints (the strip and a held or new row image).
void waterfallPositionFrame (benchmark::State& state)
{
    WaterfallBench bench (state);
    auto* position = bench.processor.parameters.getParameter ("osc1-position");
    int step = 0;
    for (auto _ : state)
    {
        step = (step + 1) % 512;
        position->setValueNotifyingHost ((float) std::abs (step - 256) / 256.0f);
        bench.waterfall.followLiveState();
        bench.paint();
    }
    state.counters["budget_ms"] = 2.0;
}

// A morph change: 64 x 256 morphed reads, the rows' geometry and one image.
void waterfallResample (benchmark::State& state)
{
    WaterfallBench bench (state);
    auto* amount = bench.processor.parameters.getParameter ("osc1-morph-amount");
    int step = 0;
    for (auto _ : state)
    {
        step = (step + 1) % 64;
        amount->setValueNotifyingHost (0.2f + (float) step / 128.0f);
        // Two frames: a 3-D morph sweep resamples every second one.
        bench.waterfall.followLiveState();
        bench.waterfall.followLiveState();
        bench.paint();
    }
}
} // namespace

void standingPanelPaint (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    for (const char* id : { "osc1-wave", "osc2-wave", "osc3-wave" })
        brevalon::WavetableBank::instance().buildNow (
            std::min ((int) (processor.parameters.getParameter (id)->getValue() * (float) brevalon::waveSlotCount),
                      brevalon::waveSlotCount - 1));
    brevalon::StandingPanel panel (processor.parameters);
    panel.setSize (1232, 360);
    auto image = imageFor (panel, scale);
    paintInto (image, panel, scale); // the first paint samples the waves

    for (auto _ : state)
    {
        paintInto (image, panel, scale);
        benchmark::DoNotOptimize (image.getPixelAt (600, 80));
    }
    state.counters["budget_ms"] = 2.0;
}

void standingPanelCurveFrame (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    brevalon::StandingPanel panel (processor.parameters);
    panel.setSize (1232, 360);
    if (state.range (1) == 0)
        for (auto* card : panel.getChildren())
            card->setCachedComponentImage (nullptr);
    // Third argument 1: into an RGB image, as a window's back buffer on Linux.
    auto image = state.range (2) == 0 ? imageFor (panel, scale)
                                      : juce::Image (juce::Image::RGB, juce::roundToInt (1232 * scale), juce::roundToInt (360 * scale), true);
    paintInto (image, panel, scale);

    // The window paints what the frame made dirty: the curve and the Freq
    // knob, which follows the cutoff at once.
    auto& curve = panel.filterCard (1)->getCurve();
    juce::RectangleList<int> area (panel.getLocalArea (&curve, curve.getLocalBounds()));
    for (const auto& control : panel.filterCard (1)->getControls())
        if (control->parameterId() == "cutoff")
            area.addWithoutMerging (panel.getLocalArea (control.get(), control->getLocalBounds()));
    auto* cutoff = processor.parameters.getParameter ("cutoff");
    int step = 0;
    for (auto _ : state)
    {
        // What a frame of a moving curve costs: the curve asks for a repaint
        // and the window paints that area.
        cutoff->setValueNotifyingHost (0.3f + 0.01f * (float) (++step % 40));
        curve.repaint();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (100, 250));
    }
    state.counters["budget_ms"] = 2.0;
    if (const auto* picture = brevalon::WholePicture::of (*panel.filterCard (1)))
        state.counters["px_per_frame"] = (double) picture->renderedPixels() / (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    int dirty = 0;
    for (const auto& r : area)
        dirty += r.getWidth() * r.getHeight();
    state.counters["area_px"] = (double) dirty;
}

void crossModGridPaint (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    auto& tree = processor.parameters;
    tree.getParameter ("osc1-xmod-source")->setValueNotifyingHost (0.5f);
    tree.getParameter ("osc1-xmod-depth")->setValueNotifyingHost (1.0f);
    tree.getParameter ("osc1-xmod-dest")->setValueNotifyingHost (0.75f);
    tree.getParameter ("osc2-xmod-source")->setValueNotifyingHost (0.9f);
    tree.getParameter ("osc2-xmod-depth")->setValueNotifyingHost (0.6f);
    brevalon::CrossModMatrix grid (tree, 0);
    grid.setSize (235, 108);
    auto image = imageFor (grid, scale);

    for (auto _ : state)
    {
        paintInto (image, grid, scale);
        benchmark::DoNotOptimize (image.getPixelAt (100, 50));
    }
    state.counters["budget_ms"] = 2.0;
}

BENCHMARK (zoneEditorFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (playPagePaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (waterfallPositionFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (waterfallResample)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (standingPanelPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (standingPanelCurveFrame)->ArgsProduct ({ { 100, 200 }, { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (crossModGridPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
