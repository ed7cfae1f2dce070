#pragma once

// Pieces the FX bus tests share: a prepared processor whose rack pass and FX
// bus run block by block on a test signal, with the voices' sends to lanes A
// and B given as signals too; what comes out (the output, the three feeds and
// the two lane returns); the patch graph edited route by route.

#include "tests/engine/effects/EffectTestSupport.h"

#include "engine/effects/BusEffects.h"
#include "engine/modulation/Graph.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace brevalon::test
{
namespace bus
{
    inline constexpr int chorus = 4, flanger = 5, phaser = 6, exciter = 7, crush = 8, delay = 9, reverb = 10,
                         convolution = 11, ruin = 12, filter = 17, ring = 18, reson = 19, shift = 20;
    inline constexpr int series = 0, laneA = 1, laneB = 2; // the "fx-slotN-lane" choices
} // namespace bus

// What one run of the bus gave: the main output, the "Dry", "Bus A" and
// "Bus B" feeds (before the callback delays them) and the lane returns.
struct BusOutput
{
    juce::AudioBuffer<float> out;
    std::array<juce::AudioBuffer<float>, 3> feeds;
    std::array<juce::AudioBuffer<float>, 2> returns;
};

class BusRig : public EffectRig
{
public:
    explicit BusRig (double sampleRate = 48000.0, int blockSize = 512) : EffectRig (sampleRate, blockSize)
    {
        p().graphRender.acquire();
    }

    // A bus parameter's live value ("fx-send", "fx-lane-a-pan" ...).
    void setBus (const juce::String& id, float value) { setRaw (p(), id, value); }

    // An effect in a slot on a lane, switched on, with settings.
    void put (int slot, int type, int lane, const std::vector<EffectSetting>& settings = {})
    {
        setType (slot, type);
        setLane (slot, lane);
        setOn (slot, true);
        set (slot, settings);
    }

    // Publishes the default graph after an edit of its routes.
    void editGraph (const std::function<void (Graph&)>& edit)
    {
        Graph graph;
        graph.buildDefault (p().parameters);
        edit (graph);
        p().publishPatchGraph (graph);
        p().graphRender.acquire();
    }

    static void removeRoute (Graph& graph, int from, int to)
    {
        for (int i = 0; i < (int) graph.routes.size(); ++i)
            if (graph.routes[(size_t) i].from == from && graph.routes[(size_t) i].to == to)
            {
                graph.remove (i);
                return;
            }
    }

    // Runs the rack pass and the bus on the input in blocks of the given sizes
    // (repeated; the prepared size by default), with the voices' sends.
    BusOutput run (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>* sendsA = nullptr,
                   const juce::AudioBuffer<float>* sendsB = nullptr, const std::vector<int>& blockSizes = {})
    {
        auto& processor = p();
        BusOutput result;
        result.out = input;
        const int total = input.getNumSamples();
        for (auto& feed : result.feeds)
        {
            feed.setSize (2, total);
            feed.clear();
        }
        for (auto& r : result.returns)
        {
            r.setSize (2, total);
            r.clear();
        }

        const auto sizes = blockSizes.empty() ? std::vector<int> { block } : blockSizes;
        int start = 0;
        for (size_t b = 0; start < total; ++b)
        {
            const int n = std::min ({ sizes[b % sizes.size()], block, total - start });
            juce::AudioBuffer<float> view (result.out.getArrayOfWritePointers(), result.out.getNumChannels(), start, n);

            // What the callback clears before the voices, and the voices' sends.
            for (int i = 3; i <= 6; ++i)
                processor.voiceLanes[(size_t) i].clear();
            for (auto& feed : processor.auxBuses)
                feed.clear();
            const juce::AudioBuffer<float>* sends[2] { sendsA, sendsB };
            for (int l = 0; l < 2; ++l)
                if (sends[l] != nullptr)
                    for (int c = 0; c < 2; ++c)
                        processor.voiceLanes[(size_t) (5 + l)].copyFrom (c, 0, *sends[l], std::min (c, sends[l]->getNumChannels() - 1), start, n);

            processor.processFxRack (view, n);
            processor.processFxBus (view, n);

            for (int i = 0; i < 3; ++i)
                copyOut (processor.auxBuses[(size_t) i], result.feeds[(size_t) i], start, n);
            for (int i = 0; i < 2; ++i)
                copyOut (processor.voiceLanes[(size_t) i], result.returns[(size_t) i], start, n);
            start += n;
        }
        return result;
    }

    float laneMeter (int lane) const { return processor->meters.levels[(size_t) (10 + lane)].load(); }

private:
    static void copyOut (const juce::AudioBuffer<float>& from, juce::AudioBuffer<float>& to, int start, int n)
    {
        for (int c = 0; c < std::min (from.getNumChannels(), to.getNumChannels()); ++c)
            if (from.hasBeenCleared())
                to.clear (c, start, n);
            else
                to.copyFrom (c, start, from, c, 0, n);
    }
};

// A click of the given height at one sample.
inline juce::AudioBuffer<float> click (int length, int at = 0, float height = 1.0f, int channels = 2)
{
    auto buffer = silence (length, channels);
    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, at, height);
    return buffer;
}

// The largest magnitude of one channel over a range.
inline float channelPeak (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    return buffer.getMagnitude (channel, start, count);
}
} // namespace brevalon::test
