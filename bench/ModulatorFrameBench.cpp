// What a frame of a modulator panel costs on the message thread: one frame of
// each panel (LFOs, trackers, envelopes) with nothing moving (0.05 ms a frame),
// and one frame of the envelope panel while an envelope runs, with the canvas
// repaint it asks for painted at 100 % and 200 % (the argument; 2 ms), and
// without the paint (argument 0).
//     build/release/bench/brevalon_bench --benchmark_filter='modulatorFrame'

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <benchmark/benchmark.h>

namespace
{
// A panel set up as the editor sets it up, in a window of its own, on the
// page titled so, with its own timer stopped and its first frames run.
struct ShownPanel
{
    ShownPanel (std::vector<brevalon::ModulatorPanel::Entry> entries, int cells, bool activity, const char* pageTitle)
        : panel (brevalon::makeModulatorPanel (processor, std::move (entries)))
    {
        panel->stopTimer();
        panel->setControlRowLimit (cells);
        panel->setSideColumn (activity);
        brevalon::setPanelAccent (*panel, brevalon::palette::get().accentDefault);
        panel->setBounds (0, 0, 618, 330); // tall enough for the activity histories
        for (int p = 0; p < panel->pageCount(); ++p)
            if (panel->entry (p).title == pageTitle)
                panel->selectPage (p, false);
        panel->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        panel->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        panel->refreshRouteCounts();
        for (int i = 0; i < 20; ++i)
            panel->onFrame();
    }

    ~ShownPanel() { panel->removeFromDesktop(); }

    BrevalonProcessor processor;
    std::unique_ptr<brevalon::ModulatorPanel> panel;
};

void timeStillFrames (benchmark::State& state, ShownPanel& shown)
{
    for (auto _ : state)
        shown.panel->onFrame();
    state.counters["showing"] = shown.panel->isShowing() ? 1.0 : 0.0;
    state.counters["budget_ms"] = 0.05;
}

void modulatorFrameStillLfo (benchmark::State& state)
{
    ShownPanel shown (brevalon::specs::lfoEntries(), 8, true, "LFO 1");
    timeStillFrames (state, shown);
}

void modulatorFrameStillTracker (benchmark::State& state)
{
    ShownPanel shown (brevalon::specs::trackerEntries(), 19, false, "TRK 1");
    timeStillFrames (state, shown);
}

void modulatorFrameStillEnvelope (benchmark::State& state)
{
    ShownPanel shown (brevalon::specs::envelopeEntries(), 8, true, "ENV 1");
    timeStillFrames (state, shown);
}

// ENV 1 runs (its level moves every frame); each frame is followed by the
// paint of the canvas it repaints, into an image at the scale (none at 0 %:
// the frame alone).
void modulatorFrameRunningEnvelope (benchmark::State& state)
{
    ShownPanel shown (brevalon::specs::envelopeEntries(), 8, true, "ENV 1");
    auto& panel = *shown.panel;
    auto& level = shown.processor.display.envelopes[0][0];
    shown.processor.display.envelopes[2][0].store (1.0f);
    shown.processor.display.envelopes[4][0].store (0.5f);
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) panel.getWidth() * scale)),
                       std::max (1, juce::roundToInt ((float) panel.getHeight() * scale)), true);
    const auto canvas = panel.canvasBounds();
    int step = 0;
    for (auto _ : state)
    {
        step = (step + 1) % 64;
        level.store (0.2f + 0.01f * (float) step);
        panel.onFrame();
        if (scale <= 0.0f)
            continue;
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (canvas);
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.counters["showing"] = panel.isShowing() ? 1.0 : 0.0;
    state.counters["scale_percent"] = (double) state.range (0);
    state.counters["budget_ms"] = 2.0;
}
} // namespace

BENCHMARK (modulatorFrameStillLfo)->Unit (benchmark::kMicrosecond);
BENCHMARK (modulatorFrameStillTracker)->Unit (benchmark::kMicrosecond);
BENCHMARK (modulatorFrameStillEnvelope)->Unit (benchmark::kMicrosecond);
BENCHMARK (modulatorFrameRunningEnvelope)->Arg (0)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
