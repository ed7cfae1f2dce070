// What the FX page costs the message thread, at 100 % and 200 % (the
// argument), painted into an image: one frame of the bus strip (six faders,
// both lane meters lit), and one full paint of the page with six slots across
// the lanes, one paint of each effect picture, and one tick of the page timer on a tall page, its repaint
// included. The budget is 2 ms a frame.
//     build/release/bench/brevalon_bench --benchmark_filter='busStrip|sixSlot|effectPicture'

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/fxrack/BusStrip.h"
#include "ui/pages/fxrack/FxPictures.h"
#include "ui/pages/fxrack/FxRackPage.h"

#include <benchmark/benchmark.h>

namespace
{
void busStripFrame (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    const auto& p = brevalon::palette::get();
    brevalon::BusStrip strip (processor, { { "fx-send", "SEND", p.traceLight },
                                           { "fx-lane-a", "BUS A", p.accentCool },
                                           { "fx-lane-b", "BUS B", p.accentDefault },
                                           { "fx-feedback", "FEEDBK", p.destructive },
                                           { "fx-duck", "DUCK", p.modulation },
                                           { "fx-dry-level", "DRY", p.traceLight } });
    strip.stopTimer();
    strip.setSize (288, 150);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (288 * scale), juce::roundToInt (150 * scale), true);

    float level = 0.0f;
    for (auto _ : state)
    {
        level = level > 0.9f ? 0.1f : level + 0.05f;
        processor.meters.levels[10].store (level);
        processor.meters.levels[11].store (1.0f - level);
        strip.update();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        strip.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (100, 75));
    }
    state.counters["budget_ms"] = 2.0;
}

void sixSlotPagePaint (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    const auto set = [&] (const juce::String& id, float v)
    {
        if (auto* parameter = processor.parameters.getParameter (id))
            parameter->setValueNotifyingHost (v);
    };
    // STRING per note; DRIVE and DELAY on Series; CHORUS, REVERB on A; FILTER on B.
    const int types[] = { 21, 1, 9, 4, 10, 17 }, lanes[] = { 0, 0, 0, 1, 1, 2 };
    for (int s = 0; s < 6; ++s)
    {
        const juce::String n = "fx-slot" + juce::String (s + 1);
        set (n, ((float) types[s] + 0.5f) / 26.0f);
        set (n + "-lane", ((float) lanes[s] + 0.5f) / 3.0f);
        set (n + "-on", 1.0f);
    }
    brevalon::FxRackPage page (processor);
    page.stopTimer();
    page.getBusStrip()->stopTimer();
    brevalon::setFlag (page, brevalon::props::drawerSurface, true);
    brevalon::setFlag (page, brevalon::props::lowerPanel, true);
    page.setSize (1236, 230);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1236 * scale), juce::roundToInt (230 * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        page.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (600, 120));
    }
    state.counters["budget_ms"] = 2.0;
}

// One tick of the page timer on a tall page whose six slots all animate, with
// the repaint it asks for: the six pictures and the signal area.
void sixSlotTimerTick (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    const auto set = [&] (const juce::String& id, float v)
    {
        if (auto* parameter = processor.parameters.getParameter (id))
            parameter->setValueNotifyingHost (v);
    };
    // STRING per note; DRIVE and DELAY on Series; CHORUS, REVERB on A; PHASER on B.
    const int types[] = { 21, 1, 9, 4, 10, 6 }, lanes[] = { 0, 0, 0, 1, 1, 2 };
    for (int s = 0; s < 6; ++s)
    {
        const juce::String n = "fx-slot" + juce::String (s + 1);
        set (n, ((float) types[s] + 0.5f) / 26.0f);
        set (n + "-lane", ((float) lanes[s] + 0.5f) / 3.0f);
        set (n + "-on", 1.0f);
        processor.meters.levels[(size_t) (12 + s)].store (0.2f + 0.1f * (float) s);
    }
    processor.meters.levels[10].store (0.4f);
    processor.meters.levels[11].store (0.3f);
    brevalon::FxRackPage page (processor);
    page.stopTimer();
    page.getBusStrip()->stopTimer();
    brevalon::setFlag (page, brevalon::props::drawerSurface, true);
    brevalon::setFlag (page, brevalon::props::lowerPanel, true);
    page.setSize (1236, 406);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1236 * scale), juce::roundToInt (406 * scale), true);
    juce::RectangleList<int> dirty (page.signalArea());
    for (int s = 0; s < 6; ++s)
        dirty.add (page.slotTraceBounds (s));
    {
        // The first paint builds the background image.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        page.paintEntireComponent (g, false);
    }

    for (auto _ : state)
    {
        page.advance (33.0f);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.getInternalContext().clipToRectangleList (dirty);
        page.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (600, 120));
    }
    state.counters["budget_ms"] = 2.0;
}

// One paint of an effect's picture (the first argument) in a tall card's
// picture area, at 100 % and 200 % (the second); DELAY with 24 echoes in
// ping-pong, its worst case. The budget is 0.3 ms, so six stay under 2 ms.
void effectPicturePaint (benchmark::State& state)
{
    const int effect = (int) state.range (0);
    const float scale = (float) state.range (1) / 100.0f;
    const juce::Rectangle<float> area (8.0f, 7.0f, 155.0f, 160.0f);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (180 * scale), juce::roundToInt (180 * scale), true);
    const std::function<float (int)> knobs = [effect] (int i)
    {
        if (effect == 9)
            return i == 1 ? 0.95f : (i == 4 ? 1.0f : 0.5f); // feedback 0.95, ping-pong
        return 0.5f;
    };
    double time = 1.0;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        brevalon::fxpictures::paint (g, effect, area, brevalon::fxpictures::effectHue (effect), knobs, time, 0.6f);
        time += 0.033;
        benchmark::DoNotOptimize (image.getPixelAt (60, 60));
    }
    state.counters["budget_ms"] = 0.3;
}
} // namespace

BENCHMARK (busStripFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (sixSlotPagePaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (sixSlotTimerTick)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (effectPicturePaint)
    ->ArgsProduct ({ benchmark::CreateDenseRange (1, 25, 1), { 100, 200 } })
    ->Unit (benchmark::kMicrosecond);
