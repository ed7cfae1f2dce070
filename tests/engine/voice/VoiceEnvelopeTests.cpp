#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace brevalon::test
{
namespace
{
    void shapeEnvelope (VoiceFixture& fx, const juce::String& prefix)
    {
        fx.set (prefix + "-attack", 0.35f);
        fx.set (prefix + "-decay", 0.4f);
        fx.set (prefix + "-sustain", 0.4f);
        fx.set (prefix + "-release", 0.38f);
        fx.set (prefix + "-curve-attack", 0.7f);
        fx.set (prefix + "-curve-decay", 0.3f);
        fx.set (prefix + "-curve-release", 0.005f); // exponential
        fx.set (prefix + "-delay", 0.0f);
        fx.set (prefix + "-hold", 0.0f);
        fx.set (prefix + "-mode", 0.0f);
        fx.set (prefix + "-keytrack", 0.5f);
    }

    // The first noise source alone at full level: one-shot, of a type, with an
    // instant attack.
    void oneShotNoiseOnly (VoiceFixture& fx, int type)
    {
        fx.soloOscillator (0);
        fx.set ("osc1-on", 0.0f);
        fx.set ("noise-on", 1.0f);
        fx.set ("noise-level", 1.0f);
        fx.set ("noise-vel", 0.0f);
        fx.setChoice ("noise-type", type, 35);
        fx.set ("noise-oneshot", 1.0f);
        fx.set ("noise-amp-attack", 0.0f);
    }
} // namespace

TEST (VoiceEnvelopes, VoicesOfOneRenderEachFollowTheirOwnNoteAndTheLatestSettings)
{
    // Two voices in one render take the same envelope settings (the second
    // copies what the first read); with key tracking each envelope still runs
    // at its own note's pace, and a change between blocks reaches both: every
    // voice's level is the one it has when it plays alone.
    const auto levelsOf = [] (std::vector<int> notes)
    {
        VoiceFixture fx ((int) notes.size());
        fx.soloOscillator (0);
        shapeEnvelope (fx, "osc1-amp");
        fx.set ("osc1-amp-attack", 0.2f);
        fx.set ("osc1-amp-keytrack", 1.0f);
        for (int note : notes)
            fx.noteOn (note, 1.0f);
        std::vector<std::vector<float>> levels (notes.size());
        for (const float decay : { 0.4f, 0.2f, 0.3f })
        {
            fx.set ("osc1-amp-decay", decay);
            fx.render (256);
            for (size_t v = 0; v < notes.size(); ++v)
                levels[v].push_back (fx.voice ((int) v).oscillatorState (0).level);
        }
        return levels;
    };
    const auto together = levelsOf ({ 40, 90 });
    ASSERT_EQ (together.size(), 2u);
    EXPECT_NE (together[0], together[1]) << "key tracking sets each voice's pace";
    EXPECT_EQ (together[0], levelsOf ({ 40 })[0]);
    EXPECT_EQ (together[1], levelsOf ({ 90 })[0]);
}

TEST (VoiceEnvelopes, SkippingPerBlockMatchesSteppingEverySample)
{
    for (const int blockSize : { 1, 7, 256, 1000 })
    {
        // Oscillator 2's envelope: stepped while the oscillator is on, advanced
        // once per block while it is off. Filter 1's envelope likewise with the
        // filter on and fed, or off.
        VoiceFixture stepped;
        VoiceFixture skipped;
        for (auto* fx : { &stepped, &skipped })
        {
            fx->soloOscillator (0);
            shapeEnvelope (*fx, "osc2-amp");
            shapeEnvelope (*fx, "filter");
            fx->set ("route-osc1-f1", 1.0f);
        }
        stepped.set ("osc2-on", 1.0f);
        stepped.set ("filter-on", 1.0f);
        skipped.set ("osc2-on", 0.0f);
        skipped.set ("filter-on", 0.0f);
        stepped.noteOn (60);
        skipped.noteOn (60);

        const auto compare = [&] (const char* when, int block)
        {
            for (int index : { 15, 8 })
            {
                const auto& a = stepped.voice().envelope (index);
                const auto& b = skipped.voice().envelope (index);
                ASSERT_EQ (a.segment, b.segment) << when << " block " << block << " envelope " << index << " size " << blockSize;
                ASSERT_NEAR (a.output, b.output, 2e-5f) << when << " block " << block << " envelope " << index << " size " << blockSize;
            }
        };

        const int total = 48000;
        for (int n = 0, block = 0; n < total; n += blockSize, ++block)
        {
            stepped.render (blockSize, blockSize);
            skipped.render (blockSize, blockSize);
            EXPECT_TRUE (skipped.voice().envelopeSkipped (1));
            EXPECT_FALSE (stepped.voice().envelopeSkipped (1));
            compare ("held", block);
        }
        EXPECT_NEAR (skipped.voice().envelope (15).output, 0.4f, 1e-4f) << "reached the sustain level";
        EXPECT_TRUE (skipped.voice().envelope (15).holding);

        stepped.noteOff (60);
        skipped.noteOff (60);
        for (int n = 0, block = 0; n < 9600; n += blockSize, ++block)
        {
            stepped.render (blockSize, blockSize);
            skipped.render (blockSize, blockSize);
            compare ("released", block);
        }
    }
}

TEST (VoiceEnvelopes, SwitchingAnOscillatorOnMidNoteResumesItsEnvelope)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    shapeEnvelope (fx, "osc2-amp");
    fx.set ("osc2-level", 1.0f);
    fx.set ("osc2-on", 0.0f);
    fx.noteOn (60);
    fx.render (4800);
    const auto& e = fx.voice().envelope (15);
    const int segment = e.segment;
    EXPECT_GT (segment, 0) << "the envelope moved on while the oscillator was off";
    fx.set ("osc2-on", 1.0f);
    fx.render (1);
    EXPECT_EQ (e.segment, segment);
    EXPECT_NEAR (fx.voice().oscillatorEnvelopeOutput (1), e.output, 0.0f);
}

TEST (VoiceEnvelopes, OneShotEnvelopesRunThroughWhileHeldAndIgnoreTheRelease)
{
    // Mode "Through": the amplitude envelope runs to its end though the key is held.
    {
        VoiceFixture fx;
        fx.soloOscillator (0);
        fx.set ("osc1-amp-decay", 0.3f); // about 20 ms
        fx.set ("osc1-amp-sustain", 0.5f);
        fx.set ("osc1-amp-release", 0.3f);
        fx.setChoice ("osc1-amp-mode", 3, 4);
        fx.noteOn (60);
        fx.render (9600);
        EXPECT_FALSE (fx.voice().isVoiceActive()) << "the envelope ran through and the voice ended";
    }
    // A tail-off stop during the attack leaves a one-shot envelope where it is.
    {
        VoiceFixture fx;
        fx.soloOscillator (0);
        fx.set ("osc1-amp-attack", 0.5f); // about 0.2 s
        fx.set ("osc1-amp-release", 0.3f);
        fx.setChoice ("osc1-amp-mode", 3, 4);
        fx.noteOn (60);
        fx.render (2400);
        const auto& e = fx.voice().envelope (14);
        const int segment = e.segment;
        const float level = e.output;
        fx.noteOff (60, true);
        EXPECT_EQ (e.segment, segment) << "not sent to the release stage";
        fx.render (240);
        EXPECT_GT (e.output, level) << "still rising through its attack";
        EXPECT_TRUE (fx.voice().isReleased());
    }
}

TEST (VoiceEnvelopes, OneShotNoiseOfABurstFreeTypeEndsWhileTheKeyIsHeld)
{
    VoiceFixture fx;
    oneShotNoiseOnly (fx, 0); // White: no burst
    fx.set ("noise-amp-decay", 0.3f);
    fx.set ("noise-amp-sustain", 1.0f); // ignored by a one-shot
    fx.set ("noise-amp-release", 0.5f);
    fx.noteOn (60);
    const auto out = fx.render (9600);
    EXPECT_GT (peakOf (out, 0, 0, 240), 0.01f);
    EXPECT_EQ (peakOf (out, 0, 4800), 0.0f);
    EXPECT_FALSE (fx.voice().isVoiceActive());
}

TEST (VoiceEnvelopes, OneShotNoiseOfABurstFreeTypeStopsAtTheNoteOff)
{
    // A one-shot has neither sustain nor release: the note-off ends it at once
    // instead of letting a long decay ring on and keep the voice alive.
    VoiceFixture fx;
    oneShotNoiseOnly (fx, 1); // Pink: no burst
    fx.set ("noise-amp-decay", 0.9f); // many seconds
    fx.set ("noise-amp-release", 0.8f); // ignored by a one-shot
    fx.noteOn (60);
    const auto held = fx.render (4800);
    EXPECT_GT (peakOf (held, 0, 4000, 4800), 0.01f) << "still decaying while the key is down";

    fx.noteOff (60, true);
    const auto released = fx.render (4800);
    EXPECT_EQ (peakOf (released, 0, 64), 0.0f);
    EXPECT_FALSE (fx.voice().isVoiceActive());
}

TEST (VoiceEnvelopes, NoiseBurstFiresOncePerNoteWhenOneShot)
{
    const auto energyAfter = [] (bool oneShot)
    {
        VoiceFixture fx;
        fx.soloOscillator (0);
        fx.set ("osc1-on", 0.0f);
        fx.set ("noise-on", 1.0f);
        fx.set ("noise-level", 1.0f);
        fx.set ("noise-vel", 0.0f);
        fx.setChoice ("noise-type", 6, 35); // Hi-Hat Closed
        fx.set ("noise-oneshot", oneShot ? 1.0f : 0.0f);
        fx.set ("noise-rate", 0.6f);
        fx.set ("noise-sync", 0.0f);
        fx.set ("noise-amp-attack", 0.0f);
        fx.set ("noise-amp-decay", 0.0f);
        fx.set ("noise-amp-sustain", 1.0f);
        fx.noteOn (60);
        const auto out = fx.render (48000);
        EXPECT_GT (peakOf (out, 0, 0, 480), 0.01f);
        return rmsOf (out, 0, 24000);
    };
    EXPECT_LT (energyAfter (true), 1e-3);
    EXPECT_GT (energyAfter (false), 1e-3);
}

TEST (VoiceEnvelopes, AVoiceKeepsItsTableOnlyWhileEverySharedInputAndItsNoteStayAsTheyWere)
{
    // Three voices hold notes while one envelope input changes between blocks;
    // the voices after the first take the first one's inputs and keep their
    // tables while the inputs stay as they were. Each case must render, bit
    // for bit, as voices that read every input themselves (no shared cache).
    struct Change
    {
        const char* name;
        std::function<void (VoiceFixture&)> apply;
    };
    const Change changes[] {
        { "stage", [] (VoiceFixture& fx) { fx.set ("osc1-amp-decay", 0.25f); } },
        { "curve", [] (VoiceFixture& fx) { fx.set ("osc1-amp-curve-decay", 0.8f); } },
        { "hold", [] (VoiceFixture& fx) { fx.set ("osc1-amp-hold", 0.2f); } },
        { "key tracking", [] (VoiceFixture& fx) { fx.set ("osc1-amp-keytrack", 1.0f); } },
        { "master decay", [] (VoiceFixture& fx) { fx.set ("master-env-decay", 0.3f); } },
        { "tempo of a synced envelope", [] (VoiceFixture& fx) { fx.tempo = 93.0; } },
        { "a new note on a voice", [] (VoiceFixture& fx) { fx.noteOff (64, false); fx.noteOn (76, 0.9f); } },
        { "a change and back", [] (VoiceFixture& fx) { fx.set ("osc1-amp-decay", 0.25f); fx.render (256); fx.set ("osc1-amp-decay", 0.4f); } },
    };
    const auto renderWith = [] (const Change& change, bool shared)
    {
        VoiceFixture fx (3);
        if (! shared)
            fx.context.parameterCache = nullptr;
        fx.soloOscillator (0);
        shapeEnvelope (fx, "osc1-amp");
        fx.set ("osc1-amp-keytrack", 0.8f);
        if (std::string (change.name).find ("synced") != std::string::npos)
            fx.set ("osc1-amp-sync", 1.0f);
        for (int note : { 40, 64, 90 })
            fx.noteOn (note, 1.0f);
        juce::AudioBuffer<float> out (2, 0);
        const auto append = [&out] (const juce::AudioBuffer<float>& block)
        {
            const int at = out.getNumSamples();
            out.setSize (2, at + block.getNumSamples(), true);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, at, block, ch, 0, block.getNumSamples());
        };
        append (fx.render (2048));
        change.apply (fx);
        append (fx.render (8192));
        return out;
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        const auto shared = renderWith (change, true);
        const auto own = renderWith (change, false);
        ASSERT_EQ (shared.getNumSamples(), own.getNumSamples());
        ASSERT_GT (own.getMagnitude (0, own.getNumSamples()), 1.0e-3f);
        ASSERT_EQ (shared.getNumChannels(), own.getNumChannels());
        int channel = 0;
        const int at = firstDifference (shared, own, channel);
        EXPECT_EQ (at, -1) << "channel " << channel << " differs first at sample " << at;
    }
}
} // namespace brevalon::test
