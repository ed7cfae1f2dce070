// The voice filter slots: cutoff from the control, envelope, velocity and key
// tracking; the slope's stage count; coefficient updates; the note comb's pool
// block; and every model staying finite with drive and oversampling.

#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"
#include "engine/voice/VoiceDestinations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brevalon::test
{
namespace
{
    using M = Graph::Module;

    // Oscillator 1 (a saw) through filter 1 to the series lane; the filter
    // envelope jumps to 1 and stays there.
    void filterPatch (VoiceFixture& fx, int model = 0)
    {
        fx.soloOscillator (0, 1);
        fx.set ("route-osc1-f1", 1.0f);
        fx.set ("filter-on", 1.0f);
        fx.setChoice ("filter-type", model, filterModelCount);
        fx.setChoice ("filter-slope", 0, 4);
        fx.set ("cutoff", 0.3f);
        fx.set ("res", 0.2f);
        fx.set ("filter-env", 0.5f);
        fx.set ("filter-key", 0.5f);
        fx.set ("vel-filter", 0.5f);
        fx.set ("filter-attack", 0.0f);
        fx.set ("filter-decay", 0.0f);
        fx.set ("filter-sustain", 1.0f);
        fx.set ("filter-delay", 0.0f);
        fx.set ("filter-hold", 0.0f);
        fx.set ("filter-mode", 0.0f);
        fx.set ("filter-drive", 0.0f);
        fx.set ("filter-character", 0.0f);
        fx.set ("filter-amount", 0.5f);
        Graph graph;
        graph.add (M::osc1, M::filter1);
        graph.add (M::filter1, M::fxSeries);
        fx.publishGraph (graph);
    }

    float baseCutoff (float p) { return 20.0f * std::pow (900.0f, p); }
} // namespace

TEST (VoiceFilter, CutoffFollowsEnvelopeVelocityAndKey)
{
    struct Case
    {
        const char* name;
        float env, velFilter, key;
        int note;
        float octaves;
    };
    const Case cases[] {
        { "neutral", 0.5f, 0.5f, 0.5f, 69, 0.0f },
        { "envelope depth 1 at envelope 1: +6 octaves", 1.0f, 0.5f, 0.5f, 69, 6.0f },
        { "envelope depth 0.25: -3 octaves", 0.25f, 0.5f, 0.5f, 69, -3.0f },
        { "velocity depth 1 at velocity 1: +3 octaves", 0.5f, 1.0f, 0.5f, 69, 3.0f },
        { "velocity depth 0: -3 octaves", 0.5f, 0.0f, 0.5f, 69, -3.0f },
        { "key 1 tracks the note", 0.5f, 0.5f, 1.0f, 72, 1.0f },
        { "key 1 below note 60", 0.5f, 0.5f, 1.0f, 48, -1.0f },
        { "key 0 moves against the note", 0.5f, 0.5f, 0.0f, 72, -1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceFixture fx;
        filterPatch (fx);
        fx.set ("vel-fixed", 1.0f);
        fx.set ("filter-env", c.env);
        fx.set ("vel-filter", c.velFilter);
        fx.set ("filter-key", c.key);
        fx.noteOn (c.note);
        fx.render (512);
        const float expected = std::clamp (baseCutoff (0.3f) * std::exp2 (c.octaves), 20.0f, 18000.0f);
        EXPECT_NEAR (fx.voice().filterSlot (0).cutoffHz, expected, expected * 1.0e-4f);
    }

    // The cutoff is limited to 18 kHz.
    VoiceFixture fx;
    filterPatch (fx);
    fx.set ("cutoff", 0.9f);
    fx.set ("filter-env", 1.0f);
    fx.noteOn (69);
    fx.render (512);
    EXPECT_EQ (fx.voice().filterSlot (0).cutoffHz, 18000.0f);
}

TEST (VoiceFilter, TheFourSlopesRunOneToFourStages)
{
    for (int slope = 0; slope < 4; ++slope)
    {
        VoiceFixture fx;
        filterPatch (fx, 0);
        fx.setChoice ("filter-slope", slope, 4);
        fx.noteOn (69);
        fx.render (256);
        EXPECT_EQ (fx.voice().filterSlot (0).lastStages, slope + 1) << "slope " << slope;
    }
    // A model with its own stage count ignores the slope.
    VoiceFixture fx;
    filterPatch (fx, 8); // "Velvet", two stages
    fx.setChoice ("filter-slope", 3, 4);
    fx.noteOn (69);
    fx.render (256);
    EXPECT_EQ (fx.voice().filterSlot (0).lastStages, 2);

    // More stages attenuate more above the cutoff (a sine three octaves up).
    std::array<double, 3> rms {};
    for (int slope = 0; slope < 3; ++slope)
    {
        VoiceFixture v;
        filterPatch (v, 0);
        v.soloOscillator (0, 0);
        v.set ("filter-on", 1.0f);
        v.set ("cutoff", 0.35f);
        v.setChoice ("filter-slope", slope, 4);
        v.noteOn (93);
        rms[(size_t) slope] = rmsOf (v.render (9600), 0, 4800);
        if (slope > 0)
        {
            EXPECT_LT (rms[(size_t) slope], 0.1 * rms[(size_t) slope - 1]) << "slope " << slope;
        }
    }
}

TEST (VoiceFilter, AModelChangeSetsCoefficientsAtOnceAndACutoffMoveRamps)
{
    for (bool modelChange : { true, false })
    {
        SCOPED_TRACE (modelChange ? "model and cutoff change" : "cutoff change only");
        VoiceFixture fx;
        filterPatch (fx, 0);
        fx.noteOn (69);
        fx.render (512);
        const float before = fx.voice().filterSlot (0).main.g;
        fx.set ("cutoff", 0.6f);
        if (modelChange)
            fx.setChoice ("filter-type", 1, filterModelCount);
        fx.render (1, 1);
        const auto& slot = fx.voice().filterSlot (0);
        const float target = filters::stageG (baseCutoff (0.6f), 48000.0);
        if (modelChange)
        {
            EXPECT_EQ (slot.main.g, target);
            EXPECT_EQ (slot.main.rampLeft, 0);
        }
        else
        {
            EXPECT_GT (std::abs (slot.main.g - target), 0.01f * target);
            EXPECT_NE (slot.main.g, target);
            EXPECT_GE (slot.main.g, before);
        }
    }
}

TEST (VoiceFilter, ATinyCutoffMoveKeepsTheOldTangent)
{
    VoiceFixture fx;
    filterPatch (fx, 0);
    fx.noteOn (69);
    fx.render (512);
    const float targetBefore = fx.voice().filterSlot (0).main.targetG;

    fx.set ("cutoff", 0.30005f); // 0.034 % higher
    fx.render (64);
    EXPECT_GT (fx.voice().filterSlot (0).cutoffHz, baseCutoff (0.3f));
    EXPECT_EQ (fx.voice().filterSlot (0).main.targetG, targetBefore);

    fx.set ("cutoff", 0.3002f); // 0.14 % higher
    fx.render (64);
    EXPECT_GT (fx.voice().filterSlot (0).main.targetG, targetBefore);
}

TEST (VoiceFilter, TheNoteCombBorrowsAPoolBlockForTheNote)
{
    VoiceFixture fx;
    filterPatch (fx, 41);
    fx.set ("osc1-amp-release", 0.0f);
    fx.set ("res", 0.9f);
    fx.noteOn (57);
    const auto out = fx.render (4800);
    EXPECT_EQ (fx.smallPool.takenCount(), 1);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (peakOf (out, 0, 2400), 0.01f);

    fx.noteOff (57);
    fx.render (48000, 512);
    EXPECT_FALSE (fx.voice().isVoiceActive());
    EXPECT_EQ (fx.smallPool.takenCount(), 0);
}

TEST (VoiceFilter, EveryModelStaysFiniteWithDriveAndOversampling)
{
    for (int model = 0; model < filterModelCount; ++model)
    {
        VoiceFixture fx;
        filterPatch (fx, model);
        fx.setChoice ("oversampling", 2, 3);
        fx.set ("cutoff", 0.55f);
        fx.set ("res", 1.0f);
        fx.set ("filter-drive", 1.0f);
        fx.set ("filter-character", 1.0f);
        fx.set ("filter-amount", 1.0f);
        fx.setChoice ("filter-slope", 3, 4);
        fx.set ("osc1-level", 1.0f);
        fx.noteOn (45);
        const auto out = fx.render (2400);
        ASSERT_TRUE (allFinite (out)) << filterModels[(size_t) model].name;
        EXPECT_LT (peakOf (out, 0), 20.0f) << filterModels[(size_t) model].name;
    }
}

TEST (VoiceFilter, ASlotThatIsOffPassesItsInputOn)
{
    VoiceFixture fx;
    filterPatch (fx, 0);
    fx.set ("filter-on", 0.0f);
    fx.noteOn (69);
    const auto off = fx.render (1024);

    VoiceFixture direct;
    direct.soloOscillator (0, 1);
    direct.noteOn (69);
    const auto ref = direct.render (1024);
    for (int n = 0; n < 1024; n += 17)
        EXPECT_NEAR (off.getSample (0, n), ref.getSample (0, n), 1.0e-6f);
}
} // namespace brevalon::test

namespace brevalon::test
{
namespace
{
    // One control set to a new value during a note.
    struct ControlChange
    {
        const char* name;
        const char* id;
        float value;
    };
} // namespace

TEST (VoiceFilter, TheStageQFollowsResonanceDriveModelAndSlopeWhenTheyMoveDuringANote)
{
    // A two-stage model with drive, whose resonance, drive (through the
    // character and amount), model or slope changes while the note sounds:
    // once the controls have arrived, the slot's stage Q is the one they give.
    const ControlChange cases[] {
        { "character", "filter-character", 0.8f },
        { "amount", "filter-amount", 0.9f },
        { "resonance", "res", 0.1f },
        { "slope", "filter-slope", 3.5f / 4.0f },
        { "model", "filter-type", 3.5f / (float) filterModelCount }, // gain-normalised, without drive
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceFixture fx;
        filterPatch (fx, 0);
        fx.setChoice ("filter-slope", 1, 4);
        fx.set ("res", 0.5f);
        fx.set ("filter-character", 0.3f);
        fx.noteOn (57);
        fx.render (4800);
        fx.set (c.id, c.value);
        fx.render (48000, 64);

        const auto& slot = fx.voice().filterSlot (0);
        const int model = slot.lastModel;
        const float tracked = filters::trackedResonance (model, fx.get ("res"), fx.get ("cutoff"), slot.amount);
        const float expected = filters::stageQ (tracked, slot.driveValue, model, slot.lastStages);
        EXPECT_NEAR (slot.q, expected, expected * 1.0e-5f);
    }
}
TEST (VoiceFilter, ACoefficientInputChangedDuringAHeldNoteIsHeardAsIfSetBeforeIt)
{
    // A held note whose coefficients have settled: a renewal with the same
    // inputs is left out, so each input must still reach the coefficients.
    // Once the controls have arrived, the note sounds as the note that had the
    // new value from its start, and unlike the note that kept the old one.
    const ControlChange cases[] {
        { "cutoff", "cutoff", 0.55f },          { "resonance", "res", 0.8f },
        { "envelope depth", "filter-env", 0.8f }, { "key tracking", "filter-key", 0.9f },
        { "velocity depth", "vel-filter", 0.95f }, { "character (drive)", "filter-character", 0.9f },
        { "amount", "filter-amount", 0.95f },
    };
    const auto tail = [] (const ControlChange* change, bool beforeTheNote)
    {
        VoiceFixture fx;
        filterPatch (fx, 0);
        fx.set ("filter-drive", 0.5f);
        fx.setChoice ("filter-slope", 1, 4);
        if (change != nullptr && beforeTheNote)
            fx.set (change->id, change->value);
        fx.noteOn (57, 0.7f);
        fx.render (4800);
        if (change != nullptr && ! beforeTheNote)
            fx.set (change->id, change->value);
        fx.render (48000, 64);
        return fx.render (4800, 64);
    };
    const auto largestDifference = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float d = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                d = std::max (d, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return d;
    };
    const auto unchanged = tail (nullptr, false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto during = tail (&c, false);
        const auto before = tail (&c, true);
        const float peak = before.getMagnitude (0, 0, before.getNumSamples());
        ASSERT_GT (peak, 1.0e-3f);
        ASSERT_GT (largestDifference (before, unchanged), 0.02f * peak) << "the change must be audible";
        EXPECT_LT (largestDifference (during, before), 1.0e-3f * peak);
    }
}
TEST (VoiceFilter, RenewalControlsTakenOnceForTheBlockOnlyWhileNothingMovesThemWithinIt)
{
    // The cutoff, envelope depth, velocity depth and resonance are read once
    // for the block when no route reaches them, and at every renewal while a
    // route moves one of them within the block (a decaying mod envelope here).
    // Either way the note must render, bit for bit, as a voice that reads every
    // control at every renewal (no shared cache). The filter envelope moves,
    // so the renewals run.
    struct Case
    {
        const char* name;
        int destination; // -1: no route
    };
    const Case cases[] {
        { "nothing routed", -1 },
        { "cutoff routed", voicedest::filterCutoff (0) },
        { "envelope depth routed", voicedest::filterEnv (0) },
        { "velocity depth routed", voicedest::velFilter },
        { "resonance routed", voicedest::filterRes (0) },
    };
    const auto renderWith = [] (const Case& c, bool shared)
    {
        VoiceFixture fx;
        if (! shared)
            fx.context.parameterCache = nullptr;
        filterPatch (fx, 0);
        fx.set ("filter-decay", 0.45f);
        fx.set ("filter-sustain", 0.2f);
        fx.set ("res", 0.6f);
        fx.set ("filter-env", 0.8f);
        fx.set ("vel-filter", 0.8f);
        fx.set ("modenv1-attack", 0.0f);
        fx.set ("modenv1-decay", 0.3f);
        fx.set ("modenv1-sustain", 0.0f);
        if (c.destination >= 0)
            fx.setEnvelopeRoutes ({ EnvelopeRoute { 0, c.destination, 0.5f, 0.0f, 1.0f, 0.5f, 1, -1 } });
        fx.noteOn (57, 0.7f);
        return fx.render (12000, 256);
    };
    std::vector<juce::AudioBuffer<float>> notes;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto shared = renderWith (c, true);
        const auto own = renderWith (c, false);
        ASSERT_GT (own.getMagnitude (0, own.getNumSamples()), 1.0e-3f);
        ASSERT_EQ (shared.getNumSamples(), own.getNumSamples());
        ASSERT_EQ (shared.getNumChannels(), own.getNumChannels());
        int channel = 0;
        const int at = firstDifference (shared, own, channel);
        EXPECT_EQ (at, -1) << "channel " << channel << " differs first at sample " << at;
        notes.push_back (own);
    }
    // Each route is heard (the cases are not all the unrouted note).
    for (size_t k = 1; k < notes.size(); ++k)
    {
        float difference = 0.0f;
        for (int i = 0; i < notes[0].getNumSamples(); ++i)
            difference = std::max (difference, std::abs (notes[k].getSample (0, i) - notes[0].getSample (0, i)));
        EXPECT_GT (difference, 1.0e-3f) << cases[k].name;
    }
}

} // namespace brevalon::test
