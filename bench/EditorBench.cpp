// Costs of the editor on the message thread: building it (goal: well under
// 300 ms, hosts build one each time the window opens), one 10 ms timer tick
// with nothing changed, one tick that takes an undo snapshot, and one full
// repaint of the whole editor at 100 % and 200 %.
#include "engine/processor/BrevalonProcessor.h"
#include "ui/editor/BrevalonEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
std::unique_ptr<BrevalonEditor> openEditor (BrevalonProcessor& processor)
{
    auto editor = std::unique_ptr<BrevalonEditor> (dynamic_cast<BrevalonEditor*> (processor.createEditor()));
    editor->stopTimer();
    return editor;
}

void editorConstructAndDestroy (benchmark::State& state)
{
    auto processor = std::make_unique<BrevalonProcessor>();
    openEditor (*processor).reset(); // the process-wide pieces (typefaces, wheel picture) once
    for (auto _ : state)
    {
        auto editor = openEditor (*processor);
        benchmark::DoNotOptimize (editor.get());
    }
}
BENCHMARK (editorConstructAndDestroy)->Unit (benchmark::kMillisecond);

void editorQuietTick (benchmark::State& state)
{
    auto processor = std::make_unique<BrevalonProcessor>();
    auto editor = openEditor (*processor);
    editor->timerCallback(); // the baseline snapshot
    for (auto _ : state)
        editor->timerCallback();
}
BENCHMARK (editorQuietTick)->Unit (benchmark::kMicrosecond);

// The tick that ends a settle: one patch capture compared with the last.
void editorSnapshotTick (benchmark::State& state)
{
    auto processor = std::make_unique<BrevalonProcessor>();
    auto editor = openEditor (*processor);
    auto* cutoff = processor->parameters.getParameter ("cutoff");
    editor->timerCallback();
    float value = 0.1f;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value > 0.8f ? 0.1f : value + 0.01f;
        cutoff->setValueNotifyingHost (value);
        for (int i = 0; i < BrevalonEditor::settleTicksAfterChange; ++i)
            editor->timerCallback();
        state.ResumeTiming();
        editor->timerCallback();
    }
    state.counters["undo_steps"] = editor->undoSteps();
}
BENCHMARK (editorSnapshotTick)->Unit (benchmark::kMillisecond);

void editorFullRepaint (benchmark::State& state)
{
    auto processor = std::make_unique<BrevalonProcessor>();
    auto editor = openEditor (*processor);
    editor->setZoom ((int) state.range (0), false);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.counters["megapixels_per_s"] = benchmark::Counter (
        (double) state.iterations() * image.getWidth() * image.getHeight() / 1.0e6, benchmark::Counter::kIsRate);
}
BENCHMARK (editorFullRepaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
} // namespace
