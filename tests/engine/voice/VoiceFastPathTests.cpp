// The render's shortcuts for sources that are off (idle oscillators whose
// phases advance per block, idle noise sources that only run their burst timer)
// and for block-constant parameters must not change a single sample: each test
// renders one patch twice, once with the shortcuts available and once with
// every one of them defeated, and compares the output bit for bit.

#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/dsp/FilterModels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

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

namespace brevalon::test
{
namespace
{
    // The staged render runs a voice stage by stage over runs of samples, with
    // its own loops for the common shapes (the tone filter with the routing, the
    // plain cascade with its distribution, the output stage in one pass); the
    // per-sample render takes every sample through every step in turn. A route
    // of a per-voice envelope, even at depth 0 to a slot that is off, makes a
    // voice take the per-sample render, which the staged one must match.
    struct StagedCase
    {
        const char* name;
        std::vector<std::pair<const char*, float>> changes; // to the common shape below
        int blockSize = 256;
        int outputChannels = 2;
        bool changesTheSound = true; // against the init case: the patch took effect
    };

    VoiceFixture::Rendered renderStagedCase (const StagedCase& c, bool perSample)
    {
        // The routing strip's gains, as the processor always hands them on
        // (sources left, right, then filters left, right), unequal per channel.
        std::array<float, 20> gains {};
        for (size_t g = 0; g < gains.size(); ++g)
            gains[g] = g < 7 ? 0.9f : (g < 14 ? 0.7f : (g < 17 ? 0.8f : 0.6f));
        VoiceFixture fx;
        fx.context.sourceGains = gains.data();
        // One oscillator through its tone filter into filter 1, a plain
        // two-stage low-pass, and on to the output: the voice's most common shape.
        fx.soloOscillator (0, 1);
        fx.set ("osc1-filter-mix", 1.0f);
        fx.set ("osc1-filter-cutoff", 0.6f);
        fx.set ("route-osc1-f1", 1.0f);
        fx.set ("filter-on", 1.0f);
        fx.set ("cutoff", 0.35f);
        for (const auto& [id, value] : c.changes)
            fx.set (id, value);
        if (perSample)
            fx.setEnvelopeRoutes ({ EnvelopeRoute { 0, voicedest::filterCutoff (2), 0.0f, 0.0f, 1.0f, 0.5f, 1, -1 } });
        fx.publishDefaultGraph();
        fx.noteOn (57, 0.8f);
        auto held = fx.renderWithBuses (1500, c.blockSize, 2, c.outputChannels);
        fx.noteOff (57);
        auto released = fx.renderWithBuses (700, c.blockSize, 2, c.outputChannels);
        VoiceFixture::Rendered all;
        all.output.setSize (c.outputChannels, 2200);
        for (int ch = 0; ch < c.outputChannels; ++ch)
        {
            all.output.copyFrom (ch, 0, held.output, ch, 0, 1500);
            all.output.copyFrom (ch, 1500, released.output, ch, 0, 700);
        }
        for (size_t b = 0; b < all.buses.size(); ++b)
        {
            all.buses[b].setSize (2, 2200);
            for (int ch = 0; ch < 2; ++ch)
            {
                all.buses[b].copyFrom (ch, 0, held.buses[b], ch, 0, 1500);
                all.buses[b].copyFrom (ch, 1500, released.buses[b], ch, 0, 700);
            }
        }
        return all;
    }

} // namespace

TEST (VoiceFastPaths, TheStagedRenderMatchesThePerSampleRenderBitForBit)
{
    const std::vector<StagedCase> cases {
        { "init", {}, 256, 2, false },
        { "odd blocks", {}, 355, 2, false }, // runs of 256 and 99
        { "mono output", {}, 256, 1, false },
        { "tone filter off", { { "osc1-filter-mix", 0.0f } } },
        { "sub sounding", { { "sub-on", 1.0f }, { "sub-level", 0.6f } } },
        { "noise sounding", { { "noise-on", 1.0f }, { "noise-level", 0.5f } } },
        { "stereo stage and decorrelation",
          { { "voice-stereo-width", 0.8f }, { "voice-stereo-balance", 0.3f }, { "voice-stereo-decorrelation", 0.5f } } },
        { "filter sends", { { "filter1-fx-send-a", 0.4f } } },
        { "filter slot off", { { "filter-on", 0.0f } } },
        // The cascade runs on through coefficient renewals that would find
        // everything as it was: it must still take each one that moves.
        { "filter envelope waiting, holding, in its sustain, then released",
          { { "filter-env", 0.8f }, { "filter-delay", 0.05f }, { "filter-attack", 0.0f }, { "filter-hold", 0.05f },
            { "filter-decay", 0.05f }, { "filter-sustain", 0.6f } } },
        { "filter envelope in its sustain, odd blocks",
          { { "filter-env", 0.3f }, { "filter-attack", 0.0f }, { "filter-decay", 0.05f }, { "filter-sustain", 0.6f } },
          355 },
        { "velocity and key tracking to the cutoff, resonance", { { "vel-filter", 0.8f }, { "filter-key", 0.7f }, { "res", 0.4f } } },
    };
    const auto initSound = renderStagedCase (cases.front(), false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto staged = renderStagedCase (c, false);
        if (c.changesTheSound)
        {
            int changed = 0;
            bool differs = firstDifference (staged.output, initSound.output, changed) != -1;
            for (size_t b = 0; b < staged.buses.size(); ++b)
                differs = differs || firstDifference (staged.buses[b], initSound.buses[b], changed) != -1;
            EXPECT_TRUE (differs) << "the patch changes nothing";
        }
        const auto perSample = renderStagedCase (c, true);
        EXPECT_GT (staged.output.getMagnitude (0, 0, staged.output.getNumSamples()), 0.01f);
        int channel = 0;
        const int at = firstDifference (staged.output, perSample.output, channel);
        EXPECT_EQ (at, -1) << "output channel " << channel << " differs first at sample " << at;
        for (size_t b = 0; b < staged.buses.size(); ++b)
        {
            const int busAt = firstDifference (staged.buses[b], perSample.buses[b], channel);
            EXPECT_EQ (busAt, -1) << "bus " << b << " channel " << channel << " differs first at sample " << busAt;
        }
    }
}
} // namespace brevalon::test
