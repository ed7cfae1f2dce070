// Costs of the pattern page on the message thread: one frame of a page that is
// hidden in the drawer with nothing changed (goal: under 20 us, the page's
// timer runs at up to 120 frames a second whether it shows or not), and one
// paint of the expanded page full of notes (2048 over 8 bars of 7/4) at 100 %
// and 200 % (goal: under 2 ms; the software renderer takes some 25 and 55 ms
// here, most of it in the notes' rounded boxes and outlines).
#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/pattern/PatternPage.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void patternIdleFrame (benchmark::State& state)
{
    auto processor = std::make_unique<BrevalonProcessor>();
    auto page = std::make_unique<brevalon::PatternPage> (*processor);
    page->stopTimer();
    page->setVisible (false);
    page->setSize (1236, 587);
    page->onFrame(); // the first frame repaints
    for (auto _ : state)
        page->onFrame();
}
BENCHMARK (patternIdleFrame)->Unit (benchmark::kMicrosecond);

void patternPaintFull (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    const int count = (int) state.range (1);
    auto processor = std::make_unique<BrevalonProcessor>();
    if (auto* meter = processor->parameters.getParameter ("seq-signature"))
        meter->setValueNotifyingHost (0.7f); // 7/4
    brevalon::SequencerPattern pattern;
    for (int i = 0; i < count; ++i)
        pattern.notes.push_back ({ (i * 137) % 282000, 630 + (i * 53) % 2520, 36 + (i * 7) % 48, (float) (i % 10) / 10.0f });
    processor->setSequencerPattern (pattern, false);
    auto page = std::make_unique<brevalon::PatternPage> (*processor);
    page->stopTimer();
    page->setSize (1236, 587);
    page->setExpanded (true);
    page->topPitch = 84;
    page->resized();
    juce::Image image (juce::Image::ARGB, (int) (1236 * scale), (int) (587 * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        page->paint (g);
    }
}
BENCHMARK (patternPaintFull)->Args ({ 100, 2048 })->Args ({ 200, 2048 })->Args ({ 100, 0 })->Unit (benchmark::kMillisecond);
} // namespace
