// What the MIDI page costs the message thread: a tall page repaints on every
// 41 ms tick (its traces scroll), so one paint of the page raised to 456 px
// with lit keys, velocity dots and full traces, at 100 % and 200 % (budget 2 ms).
//     build/release/bench/brevalon_bench --benchmark_filter=midiPage

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/routing/MidiRoutingPage.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void midiPageTallPaint (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    BrevalonProcessor processor;
    brevalon::MidiRoutingPage page (processor);
    page.stopTimer();
    page.setSize (964, 456);
    for (int i = 0; i < 12; ++i)
        processor.midiActivityFeed.push (1, 48 + 3 * i, 0.3f + 0.05f * (float) i, true);
    for (int t = 0; t < brevalon::MidiRoutingPage::traceLength; ++t)
    {
        processor.controllers.pitchBendValue.store (std::sin ((float) t * 0.1f));
        processor.ccValues[0].store ((float) t / 160.0f);
        page.tick();
    }
    juce::Image image (juce::Image::ARGB, juce::roundToInt (964 * scale), juce::roundToInt (456 * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        page.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (200, 300));
    }
    state.counters["budget_ms"] = 2.0;
}
} // namespace

BENCHMARK (midiPageTallPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
