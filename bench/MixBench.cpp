// What the mixer pages cost the message thread.
//
// One tick of the SOURCE page on a tall page (meter ballistics, the scope feed
// drained and the 2048-point spectrum; budget 2 ms), and one paint of the
// SOURCE and SENDS pages at 100 % and 200 % with live meters and a spectrum
// (budget 2 ms); one paint of the MASTER page at 100 % and 200 %, and one frame
// of its pan and width bar after a host change (the tick and its repaint;
// budget 2 ms).
//     build/release/bench/brevalon_bench --benchmark_filter=mix

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/mix/MixMasterPage.h"
#include "ui/pages/mix/MixSendsPage.h"
#include "ui/pages/mix/MixSourcesPage.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int mixBenchWidth = 1232;
constexpr int mixBenchHeight = 480;

// A processor with meters up and a sounding scope history, and a page of the
// mixer on it with its own timer stopped.
template <class Page>
struct MixPageOnProcessor
{
    MixPageOnProcessor()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        for (size_t i = 0; i < processor.meters.levels.size(); ++i)
            processor.meters.levels[i].store (0.3f + 0.05f * (float) (i % 8));
        processor.meters.outputLevel.store (0.8f);
        std::vector<float> samples ((size_t) brevalon::MixScopeHistory::length);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.4f * std::sin (0.05f * (float) i) + 0.1f * std::sin (0.9f * (float) i);
        history->append (samples.data(), (int) samples.size());
        page.stopTimer();
        page.setSize (mixBenchWidth, mixBenchHeight);
        page.timerCallback();
    }

    BrevalonProcessor processor;
    std::shared_ptr<brevalon::MixScopeHistory> history = std::make_shared<brevalon::MixScopeHistory>();
    Page page { processor, history };
};

void mixSourcesTick (benchmark::State& state)
{
    MixPageOnProcessor<brevalon::MixSourcesPage> bench;
    for (auto _ : state)
    {
        bench.page.timerCallback();
        benchmark::DoNotOptimize (bench.page.spectrumBand (60));
    }
    state.counters["budget_ms"] = 2.0;
}

template <class Page>
void mixPagePaint (benchmark::State& state)
{
    MixPageOnProcessor<Page> bench;
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) mixBenchWidth * scale),
                       juce::roundToInt ((float) mixBenchHeight * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        bench.page.paintEntireComponent (g, false);
    }
    state.counters["budget_ms"] = 2.0;
}

void mixSourcesPaint (benchmark::State& state)
{
    mixPagePaint<brevalon::MixSourcesPage> (state);
}

void mixSendsPaint (benchmark::State& state)
{
    mixPagePaint<brevalon::MixSendsPage> (state);
}

void paintWhole (juce::Component& c, float scale, juce::Image& image)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
}

void mixMasterPaint (benchmark::State& state)
{
    BrevalonProcessor processor;
    brevalon::MixMasterPage page (processor);
    page.stopTimer();
    page.setSize (mixBenchWidth - 70, 240);
    for (int i = 0; i < brevalon::MixMasterPage::historyLength; ++i)
    {
        processor.limiter.outputPeak.store (0.5f + 0.4f * std::sin ((float) i * 0.1f));
        processor.limiter.gainReduction.store (0.2f);
        page.timerCallback();
    }
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) page.getWidth() * scale),
                       juce::roundToInt ((float) page.getHeight() * scale), true);
    for (auto _ : state)
        paintWhole (page, scale, image);
    state.counters["budget_ms"] = 2.0;
}

void mixPanWidthBarFrame (benchmark::State& state)
{
    BrevalonProcessor processor;
    brevalon::PanWidthBar bar (processor);
    bar.stopTimer();
    bar.setSize (300, 22);
    auto* pan = processor.parameters.getParameter (brevalon::PanWidthBar::panParameterId);
    juce::Image image (juce::Image::ARGB, 300, 22, true);
    int step = 0;
    for (auto _ : state)
    {
        pan->setValueNotifyingHost ((float) (++step % 100) / 100.0f);
        bar.onFrame();
        paintWhole (bar, 1.0f, image);
    }
    state.counters["budget_ms"] = 2.0;
}
} // namespace

BENCHMARK (mixSourcesTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (mixSourcesPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (mixSendsPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (mixMasterPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (mixPanWidthBarFrame)->Unit (benchmark::kMicrosecond);
