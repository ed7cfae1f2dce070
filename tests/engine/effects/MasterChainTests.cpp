// The whole master chain in the callback: it works at every rate and block
// size and never exceeds the ceiling; a number that is not finite from an
// effect or the external input silences one block and leaves no state behind;
// after the tail's silence the effects stop, and a new note sounds at once.

#include "tests/engine/effects/MasterChainTestSupport.h"
#include "tests/engine/processor/CallbackTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace brevalon;
using brevalon::test::CallbackRig;
using brevalon::test::ChainRig;
using brevalon::test::noteOn;

// Every stage of the chain doing something.
template <typename Rig>
void wholeChainOn (Rig& rig)
{
    // The values are normalised positions from 0 to 1, not decibels or hertz. Rig is a template
    // parameter because both the note-driven CallbackRig and the input-driven ChainRig use these
    // settings, so a change here moves every test that compares a driven chain with a fresh one.
    rig.set ("filter4-on", 1.0f);
    rig.set ("filter4-cutoff", 0.7f);
    rig.set ("filter4-res", 0.6f);
    // Through ChainRig, index 1 of 3 becomes (1 + 0.5) / 3 = 0.5, the middle of that choice's
    // slot, so rounding cannot land on a neighbour.
    rig.setChoice ("oversampling", 1, 3);
    rig.set ("eq-on", 1.0f);
    rig.set ("eq-low", 0.7f);
    rig.set ("eq-mid", 0.4f);
    rig.set ("multiband-high", 0.7f);
    rig.set ("transient-attack", 0.8f);
    rig.set ("transient-sustain", 0.3f);
    rig.set ("compressor-threshold", 0.6f);
    rig.set ("compressor-ratio", 0.4f);
    rig.set ("output-trim", 0.7f);
    rig.set ("stereo-width", 0.7f);
    rig.set ("noise-gate", 0.1f);
    // The rate and block size test works out its ceiling from this 0.9, so the two have to change
    // together.
    rig.set ("limiter-ceiling", 0.9f);
}

TEST (MasterChain, AtEveryRateAndBlockSizeTheOutputIsFiniteAndUnderTheCeilingAndBlockSizeChangesNothing)
{
    // Each call builds its own rig, so no run inherits state from another. Only channel 0 is
    // collected for the comparison, while finiteness is checked on the whole block.
    const auto render = [] (double rate, int block)
    {
        CallbackRig rig (rate, block);
        wholeChainOn (rig);
        rig.set ("voice-gain", 1.0f); // +24 dB into the chain
        // This has to come after all the settings: a gain still moving block by block would take a
        // different course at each block size, and the comparison below would fail.
        rig.p().prepareToPlay (rate, block); // the output gain is taken at once, not ramped per block
        const int total = (int) (rate * 0.1);
        std::vector<float> out;
        for (int start = 0; start < total; start += block)
        {
            std::vector<test::ScriptEvent> events;
            // The chord starts at sample 0 of the first block, a position that is the same for
            // every block size.
            if (start == 0)
                events = { noteOn (0, 48), noteOn (0, 60), noteOn (0, 67) };
            // The last block is cut to what is left: at 44.1 kHz, 4410 samples in blocks of 4096
            // leave 314.
            const auto& b = rig.render (events, std::min (block, total - start));
            EXPECT_TRUE (test::allFinite (b));
            for (int i = 0; i < b.getNumSamples(); ++i)
                out.push_back (b.getSample (0, i));
        }
        return out;
    };

    // The setting 0.9 means 12 * 0.9 - 12 = -1.2 dB, a peak of about 0.871.
    const float ceiling = std::pow (10.0f, (12.0f * 0.9f - 12.0f) / 20.0f);
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        const auto reference = render (rate, 512);
        float peak = 0.0f;
        for (float v : reference)
            peak = std::max (peak, std::abs (v));
        EXPECT_LE (peak, ceiling);
        // Without a lower bound a silent or very quiet output would pass. The peak has to come
        // within 6 dB of the ceiling, above about 0.435.
        EXPECT_GT (peak, 0.5f * ceiling);

        // The sizes cover single samples, odd lengths that do not divide the reference's 512, and
        // blocks larger than the reference's.
        for (int block : { 1, 7, 333, 4096 })
        {
            SCOPED_TRACE (block);
            const auto out = render (rate, block);
            // The loop below indexes both vectors by the length of one, so a mismatch has to stop
            // the test here.
            ASSERT_EQ (out.size(), reference.size());
            float worst = 0.0f;
            for (size_t i = 0; i < out.size(); ++i)
                worst = std::max (worst, std::abs (out[i] - reference[i]));
            EXPECT_LT (worst, 1.0e-4f);
        }
    }
}

TEST (MasterChain, EqAndMultibandGainsShowOnTheOutput)
{
    // Returns the settled level of a tone with one control moved, or with none when id is null.
    // The checks divide the two, so whatever the rest of the chain does equally to both runs
    // cancels out.
    const auto heard = [] (const char* id, float value, double hz)
    {
        ChainRig rig (48000.0, 480);
        // Switched on in the baseline run too, so the ratio shows the one moved gain and not the
        // switch.
        rig.set ("eq-on", 1.0f);
        if (id != nullptr)
            rig.set (id, value);
        // The low peak leaves room for the boost: 0.05 raised by 12 dB is still only about 0.2.
        const auto out = rig.play (test::sine (2, 48000, 0.05f, hz, 48000.0));
        // The first half second is left out, so that latency and the settling of the filters do
        // not count.
        return test::rms (out, 0, 24000, 24000);
    };
    EXPECT_NEAR (test::toDb (heard ("eq-low", 1.0f, 40.0) / heard (nullptr, 0.0f, 40.0)), 12.0, 0.6);
    EXPECT_NEAR (test::toDb (heard ("multiband-mid", 0.0f, 1265.0) / heard (nullptr, 0.0f, 1265.0)), -6.0, 0.3);
    EXPECT_NEAR (test::toDb (heard ("eq-high", 0.25f, 15000.0) / heard (nullptr, 0.0f, 15000.0)), -6.0, 0.6);
}

//==============================================================================
// A rig whose chain has been driven hard, so that every state holds something.
std::unique_ptr<ChainRig> drivenRig()
{
    auto rig = std::make_unique<ChainRig> (48000.0, 480);
    wholeChainOn (*rig);
    rig->play (test::noise (2, 9600, 2.0f, 77u));
    // Guards the premise of the fault tests: only if the limiter is still reducing here does a
    // later gain of exactly 1 prove a reset.
    EXPECT_LT (rig->p().limiter.gain, 1.0f);
    return rig;
}

// What a freshly prepared rig with the same settings plays.
juce::AudioBuffer<float> freshlyPlayed (const juce::AudioBuffer<float>& input)
{
    // Rate, block size and settings have to match those of drivenRig, or the comparison would show
    // their difference instead of leftover state.
    ChainRig fresh (48000.0, 480);
    wholeChainOn (fresh);
    return fresh.play (input);
}

void expectSame (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float tolerance)
{
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // std::max keeps the old value when the difference is NaN, so a NaN would go unnoticed here.
    // The callers therefore assert that the output is finite first.
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    EXPECT_LE (worst, tolerance);
}

TEST (MasterChainFaults, ANumberThatIsNotFiniteOnTheExternalInputSilencesOneBlockAndLeavesNoStateBehind)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        auto rig = drivenRig();
        auto faulty = test::noise (2, 480, 0.5f, 8u);
        // One bad sample in the middle of one channel is enough: the check below wants both
        // channels silent for the whole block, including the 200 samples before it.
        faulty.setSample (1, 200, bad);
        const auto silenced = rig->play (faulty);
        EXPECT_EQ (test::peakOf (silenced), 0.0f);
        // The faulty signal is exactly one block of 480, so the count is 1. It also shows that
        // driving the rig hard raised no fault of its own.
        EXPECT_EQ (rig->p().masterCaches.nonFiniteBlocks, 1);
        EXPECT_EQ (rig->p().inputLevel.load(), 0.0f);

        // Afterwards the chain plays as if it had just been prepared.
        const auto clean = test::noise (2, 9600, 0.8f, 9u);
        const auto after = rig->play (clean);
        ASSERT_TRUE (test::allFinite (after));
        expectSame (after, freshlyPlayed (clean), 1.0e-5f);
    }
}

TEST (MasterChainFaults, ANumberThatIsNotFiniteEnteringAnyStageSilencesTheBlockAndResetsTheChain)
{
    // The stages from the post filter on, in the callback's order; the fault
    // enters at each in turn (as from an effect before it, or a stage that
    // overflowed).
    using Stage = std::function<void (BrevalonProcessor&, juce::AudioBuffer<float>&, int)>;
    // The order matters, because the loop below runs from the entry stage to the end of this list.
    // The limiter has to stay last, since it closes the block and clears the fault flag.
    const std::pair<const char*, Stage> stages[] {
        { "post filter", [] (BrevalonProcessor& p, juce::AudioBuffer<float>& b, int n) { p.processPostFilter (b, n); } },
        { "master EQ", [] (BrevalonProcessor& p, juce::AudioBuffer<float>& b, int n) { p.processMasterEq (b, n); } },
        { "transient shaper", [] (BrevalonProcessor& p, juce::AudioBuffer<float>& b, int n) { p.processTransientShaper (b, n); } },
        { "compressor", [] (BrevalonProcessor& p, juce::AudioBuffer<float>& b, int) { p.processCompressor (b); } },
        { "output stage", [] (BrevalonProcessor& p, juce::AudioBuffer<float>& b, int n) { p.processOutputStage (b, n); } },
        { "limiter", [] (BrevalonProcessor& p, juce::AudioBuffer<float>& b, int n) { p.processLimiterAndDither (b, n); } },
    };
    for (size_t entry = 0; entry < std::size (stages); ++entry)
    {
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (juce::String (stages[entry].first) + ", " + juce::String (bad));
            auto rig = drivenRig();
            auto& p = rig->p();
            auto block = test::noise (2, 480, 0.5f, 4u);
            block.setSample (0, 100, bad);
            // Entry 0 runs all six stages and entry 5 only the limiter, so each stage in turn is
            // the first to meet the bad sample.
            for (size_t s = entry; s < std::size (stages); ++s)
                stages[s].second (p, block, 480);
            EXPECT_EQ (test::peakOf (block), 0.0f);
            // A peak is found by comparisons, which are false for NaN, so finiteness is checked
            // separately.
            EXPECT_TRUE (test::allFinite (block));
            EXPECT_EQ (p.masterCaches.nonFiniteBlocks, 1);
            EXPECT_FALSE (p.masterCaches.blockFault); // the limiter ended the block
            EXPECT_EQ (p.limiter.gain, 1.0f);
            // For the later entry points the post filter did not run in this block at all, so this
            // shows that the reset also reaches stages ahead of the fault.
            EXPECT_EQ (p.postFilter.model, -1);

            const auto clean = test::noise (2, 9600, 0.8f, 9u);
            const auto after = rig->play (clean);
            ASSERT_TRUE (test::allFinite (after));
            expectSame (after, freshlyPlayed (clean), 1.0e-5f);
        }
    }
}

//==============================================================================
TEST (TailSilence, At48kHzTheTailIsFinishedAfter652800SilentSamplesAndAnyFeedRestartsTheCount)
{
    CallbackRig rig (48000.0, 480);
    auto& p = rig.p();
    // 652800 samples are 13.6 s, or 1360 blocks of 480. The loop renders 1359 of them, so that the
    // next block is the one that completes the count.
    for (int done = 0; done < 652800 - 480; done += 480)
        rig.render();
    EXPECT_FALSE (p.masterCaches.tailFinished);
    EXPECT_EQ (p.masterCaches.silentSamples, 652800 - 480);
    rig.render();
    EXPECT_TRUE (p.masterCaches.tailFinished);

    // A single sample of 1e-7 in the "Bus B" feed counts as sound.
    p.masterCaches.tailFinished = false;
    p.auxBuses[2].clear();
    p.auxBuses[2].setSample (1, 17, 1.0e-7f);
    p.trackTailSilence (true, rig.buffer, 480);
    EXPECT_EQ (p.masterCaches.silentSamples, 0);
    EXPECT_FALSE (p.masterCaches.tailFinished);
    p.auxBuses[2].clear();
    // The main buffer still holds the last silent render, so only the aux feed decided the call
    // before. With that cleared, counting resumes from 0 and one block gives 480.
    p.trackTailSilence (true, rig.buffer, 480);
    EXPECT_EQ (p.masterCaches.silentSamples, 480);
}

TEST (TailSilence, AfterTheTailTheFirstNewNoteSoundsAtOnceAndAsFromAFreshStart)
{
    CallbackRig rig (48000.0, 480);
    auto& p = rig.p();
    rig.set ("filter4-on", 1.0f);
    rig.set ("filter4-cutoff", 0.6f);
    // 13.6 s of silence.
    while (! p.masterCaches.tailFinished)
        rig.render();

    CallbackRig fresh (48000.0, 480);
    fresh.set ("filter4-on", 1.0f);
    fresh.set ("filter4-cutoff", 0.6f);
    // One silent block first, so that in both rigs the note arrives in a block after the first.
    fresh.render();

    const int latency = p.getLatencySamples();
    for (int b = 0; b < 20; ++b)
    {
        std::vector<test::ScriptEvent> events;
        if (b == 0)
            events = { noteOn (7, 60) };
        const auto out = rig.render (events);
        const auto expected = fresh.render (events);
        if (b == 0)
        {
            EXPECT_FALSE (p.masterCaches.tailFinished); // the effects ran in the note's own block
            // The note starts at sample 7, so sound before 7 plus the latency could only be left
            // over from earlier.
            EXPECT_GE (test::firstAbove (out), 7 + latency);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                ASSERT_NEAR (out.getSample (c, i), expected.getSample (c, i), 1.0e-6f) << b << ", " << i;
    }
    // Two silent rigs would also agree, so the last block has to be audible.
    EXPECT_GT (rig.buffer.getMagnitude (0, 0, 480), 0.01f);
}
} // namespace
