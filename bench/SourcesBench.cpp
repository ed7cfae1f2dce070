// What the message thread pays for the play page and the zone editor, at 100 %
// and 200 % (the argument): one frame of the zone editor with sixteen voices
// sounding (the snapshot read, the marks and the last note found) and the
// repaint it asks for, and one paint of the whole play page at the editor's
// width. The budget is 2 ms each.
//     build/release/bench/brevalon_bench --benchmark_filter='zoneEditorFrame|playPagePaint'

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/sources/PlayPage.h"
#include "ui/pages/sources/ZoneEditor.h"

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
} // namespace

BENCHMARK (zoneEditorFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (playPagePaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
