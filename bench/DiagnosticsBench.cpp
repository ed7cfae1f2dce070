// Cost of the end-of-block measurements on the audio thread: the click detector
// while the diagnostics log is on (channel 0, a noisy signal with no clicks) and
// the scope feed while an editor is open (stereo, with a reader emptying it).
// "per_sample" is the time per sample; 2.08e-5 s is one sample period at 48 kHz.

#include "engine/processor/CallbackStats.h"
#include "engine/processor/ClickDetector.h"
#include "engine/processor/EditorFeeds.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int blockSize = 512;

class DiscardingSink final : public brevalon::AudioEventSink
{
public:
    bool isActive() const noexcept override { return true; }
    void post (const brevalon::DropoutsReport&) noexcept override {}
    void post (const brevalon::ClicksReport&) noexcept override {}
};

juce::AudioBuffer<float> noisyBlock (int channels)
{
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::Random random (7);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (c, i, (random.nextFloat() - 0.5f) * 0.2f);
    return block;
}

void clickDetector (benchmark::State& state)
{
    DiscardingSink sink;
    brevalon::ClickDetector detector (sink);
    const auto block = noisyBlock (2);
    for (auto _ : state)
    {
        detector.detectClicks (block, blockSize, 48000.0);
        benchmark::DoNotOptimize (detector.jerkFloor);
    }
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void scopeFeed (benchmark::State& state)
{
    auto feed = std::make_unique<brevalon::ScopeFeed>();
    const auto block = noisyBlock (2);
    std::vector<float> reader (blockSize);
    for (auto _ : state)
    {
        feed->push (block, blockSize, true);
        feed->read (reader.data(), blockSize);
    }
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (clickDetector);
BENCHMARK (scopeFeed);
