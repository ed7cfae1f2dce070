// The render's shortcuts for sources that are off (idle oscillators whose
// phases advance per block, idle noise sources that only run their burst timer)
// and for block-constant parameters must not change a single sample: each test
// renders one patch twice, once with the shortcuts available and once with
// every one of them defeated, and compares the output bit for bit.

#include "VoiceFixture.h"

#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/dsp/FilterModels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brevalon::test
{
namespace
{
    // A patch with sources that are off at first and come on (or go off) later.
    void mixedPatch (VoiceFixture& fx, int noiseType)
    {
        fx.soloOscillator (0, 1);
        fx.set ("osc1-unison", 0.3f);
        fx.set ("osc1-spread", 0.4f);
        fx.set ("osc2-on", 0.0f);
        fx.set ("osc2-level", 0.7f);
        fx.set ("osc2-unison", 0.5f);
        fx.set ("osc2-spread", 0.2f);
        fx.set ("osc2-pitch", 0.53f);
        fx.set ("osc3-on", 0.0f);
        fx.set ("osc3-level", 0.5f);
        fx.set ("noise-on", 0.0f);
        fx.set ("noise-level", 0.6f);
        fx.setChoice ("noise-type", noiseType, 35);
        fx.set ("noise-rate", 0.45f);
        fx.set ("noise2-on", 1.0f);
        fx.set ("noise2-level", 0.3f);
        fx.set ("filter-on", 1.0f);
        fx.set ("filter-drive", 0.5f);
        fx.set ("filter-character", 0.3f);
        fx.setChoice ("oversampling", 2, 3);
    }

    // Every oscillator is read by a neighbour (at depth 0, which changes no
    // sample) and no parameter is taken per block: nothing can be skipped.
    void defeatShortcuts (VoiceFixture& fx)
    {
        for (const char* o : { "osc1", "osc2", "osc3" })
        {
            fx.setChoice (juce::String (o) + "-xmod-source", 1, 3);
            fx.set (juce::String (o) + "-xmod-depth", 0.0f);
        }
        fx.context.parameterCache = nullptr;
    }

    juce::AudioBuffer<float> renderMixed (bool shortcuts, int noiseType)
    {
        VoiceFixture fx;
        mixedPatch (fx, noiseType);
        if (! shortcuts)
            defeatShortcuts (fx);
        fx.publishDefaultGraph();
        fx.noteOn (57, 0.8f);

        juce::AudioBuffer<float> all (2, 12 * 256);
        int written = 0;
        const auto append = [&] (const juce::AudioBuffer<float>& b)
        {
            for (int c = 0; c < 2; ++c)
                all.copyFrom (c, written, b, c, 0, b.getNumSamples());
            written += b.getNumSamples();
        };
        append (fx.render (4 * 256));
        fx.set ("osc2-on", 1.0f);
        fx.set ("noise-on", 1.0f);
        append (fx.render (4 * 256, 128));
        fx.set ("osc1-on", 0.0f);
        fx.set ("osc3-on", 1.0f);
        fx.set ("noise2-on", 0.0f);
        append (fx.render (4 * 256, 100));
        return all;
    }
} // namespace

TEST (VoiceFastPaths, SkippedSourcesAndBlockParametersRenderBitForBitLikeThePerSamplePath)
{
    // Noise types with and without bursts.
    for (int type : { 0, 5, 12, 20, 29, 33 })
    {
        const auto fast = renderMixed (true, type);
        const auto reference = renderMixed (false, type);
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            peak = std::max (peak, fast.getMagnitude (c, 0, fast.getNumSamples()));
            EXPECT_EQ (std::memcmp (fast.getReadPointer (c), reference.getReadPointer (c),
                                    sizeof (float) * (size_t) fast.getNumSamples()),
                       0)
                << "noise type " << type << ", channel " << c;
        }
        EXPECT_GT (peak, 0.01f) << "noise type " << type;
    }
}
} // namespace brevalon::test

namespace brevalon::test
{
namespace
{
    // Three driven, oversampled filter slots whose controls move between
    // renders; with steady set to false a per-voice route of depth 0 reaches
    // each slot's drive, so every sample of every slot takes the full per-sample
    // filter path and none is ever treated as steady.
    juce::AudioBuffer<float> renderDrivenSlots (bool steady)
    {
        VoiceFixture fx;
        for (const char* o : { "osc1", "osc2", "osc3" })
        {
            fx.set (juce::String (o) + "-on", 1.0f);
            fx.set (juce::String (o) + "-unison", 0.3f);
        }
        for (const char* f : { "filter", "filter2", "filter3" })
        {
            fx.set (juce::String (f) + "-on", 1.0f);
            fx.set (juce::String (f) + "-drive", 0.6f);
            fx.set (juce::String (f) + "-character", 0.4f);
        }
        fx.set ("cutoff", 0.6f);
        fx.set ("filter2-cutoff", 0.7f);
        fx.set ("filter3-cutoff", 0.5f);
        fx.setChoice ("filter2-slope", 1, 4);
        fx.setChoice ("oversampling", 2, 3);
        if (! steady)
            fx.setTrackerRoutes ({ TrackerRoute { 0, voicedest::filterDrive (0), 0.0f, 0.0f, 1.0f, 0.5f, 0, 1 },
                                   TrackerRoute { 0, voicedest::filterDrive (1), 0.0f, 0.0f, 1.0f, 0.5f, 0, 1 },
                                   TrackerRoute { 0, voicedest::filterDrive (2), 0.0f, 0.0f, 1.0f, 0.5f, 0, 1 } });
        fx.publishDefaultGraph();
        fx.noteOn (50, 0.8f);

        // Runs that begin settled, in the middle of a control's glide, right
        // after a change of slope, model or oversampling, and one sample long.
        juce::AudioBuffer<float> all (2, 6 * 1024);
        int written = 0;
        const auto append = [&] (int blockSize)
        {
            const auto b = fx.render (1024, blockSize);
            for (int c = 0; c < 2; ++c)
                all.copyFrom (c, written, b, c, 0, b.getNumSamples());
            written += b.getNumSamples();
        };
        append (64);
        fx.set ("filter2-drive", 0.9f);
        append (100);
        fx.set ("filter-character", 0.7f);
        fx.set ("filter3-cutoff", 0.65f);
        append (1);
        fx.setChoice ("filter3-slope", 2, 4);
        fx.setChoice ("filter-type", 3, filterModelCount);
        append (128);
        fx.setChoice ("oversampling", 0, 3);
        append (37);
        fx.setChoice ("oversampling", 1, 3);
        append (256);
        return all;
    }
} // namespace

TEST (VoiceFastPaths, SteadyFilterSlotsRenderBitForBitLikeThePerSamplePath)
{
    const auto fast = renderDrivenSlots (true);
    const auto reference = renderDrivenSlots (false);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (fast.getMagnitude (c, 0, fast.getNumSamples()), 0.01f) << "channel " << c;
        for (int i = 0; i < fast.getNumSamples(); ++i)
            if (std::memcmp (fast.getReadPointer (c) + i, reference.getReadPointer (c) + i, sizeof (float)) != 0)
            {
                ADD_FAILURE() << "channel " << c << " differs first at sample " << i << ": " << fast.getSample (c, i)
                              << " against " << reference.getSample (c, i);
                break;
            }
    }
}
} // namespace brevalon::test
