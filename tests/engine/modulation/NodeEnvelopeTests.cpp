/*
 * Drives a NodeEnvelope one sample at a time and compares the levels and the public playback state
 * with values worked out by hand. The fixture builds a node table from settings, holds the key and
 * jumps to stage 0. Each test then runs samples and lets go of the key in one of three ways: by
 * clearing keyHeld, by jumping to the sustain node, or through releaseKey. Most expectations are
 * sample counts, because a stage of zero length still takes one sample. The last test uses plain
 * stepping as the reference for skipSamples.
 */
#include "engine/modulation/NodeEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace brevalon;

// At 1000 samples per second a stage of 0.01 s lasts 10 samples.
class NodeEnvelopeRun : public ::testing::Test
{
protected:
    // Gives attack, decay and release 10 samples each and leaves delay and hold at zero. A full
    // pass is therefore 1 + 10 + 1 + 10 + 10 = 32 samples, the number behind most run lengths
    // below. Gain and curves keep their defaults.
    static EnvelopeSettings settingsFor (int mode, bool oneShot = false, bool noSustain = false)
    {
        EnvelopeSettings s;
        s.delay = 0.0f;
        s.attack = 0.01f;
        s.hold = 0.0f;
        s.decay = 0.01f;
        s.sustain = 0.5f;
        s.release = 0.01f;
        s.mode = mode;
        s.oneShot = oneShot;
        s.noSustain = noSustain;
        return s;
    }

    // Replacing the envelope first clears output and phase, so a second start within one test does
    // not continue from the level of the previous run. The jump comes last because it needs the
    // built table.
    void start (const EnvelopeSettings& s, const EnvelopeNodes* user = nullptr)
    {
        env = NodeEnvelope {};
        env.build (s, user, {});
        env.sampleRate = 1000.0;
        env.keyHeld = true;
        env.jumpToStage (0);
    }

    std::vector<float> run (int samples)
    {
        std::vector<float> out;
        for (int i = 0; i < samples; ++i)
            out.push_back (env.nextSample());
        return out;
    }

    // Forces the release by jumping straight to the sustain node, whose segment leads down to
    // zero. It needs a table with a sustain node. Tests that want the envelope to react by itself
    // clear keyHeld instead.
    void release()
    {
        env.keyHeld = false;
        env.jumpToStage (env.table.sustainNode);
    }

    NodeEnvelope env;
};

TEST_F (NodeEnvelopeRun, SustainParksAtTheSustainLevelThenReleases)
{
    start (settingsFor (envelopeModeSustain));

    // Sample 0 is the delay, samples 1 to 10 are the attack in steps of 0.1, and sample 11 is the
    // zero-length hold. Hence 0.5 at index 6, and a strict rise is checked up to index 10.
    const auto attack = run (12);
    EXPECT_EQ (attack[0], 0.0f);               // the zero-length delay segment
    EXPECT_FLOAT_EQ (attack[1], 0.0f);         // attack starts at 0
    EXPECT_NEAR (attack[6], 0.5f, 1.0e-5f);    // half way up
    for (size_t i = 2; i < 11; ++i)
        EXPECT_GT (attack[i], attack[i - 1]) << i;

    // The decay needs about 10 of these samples. The rest show that the envelope stays parked for
    // as long as the key is held.
    run (100);
    EXPECT_TRUE (env.holding);
    for (float v : run (50))
        EXPECT_FLOAT_EQ (v, 0.5f);

    release();
    const auto tail = run (12);
    EXPECT_FLOAT_EQ (tail[0], 0.5f); // no jump at the release
    for (size_t i = 1; i < 10; ++i)
        EXPECT_LT (tail[i], tail[i - 1]) << i;
    EXPECT_TRUE (env.isFinished());
    EXPECT_EQ (env.nextSample(), 0.0f);
    EXPECT_EQ (env.output, 0.0f);
}

TEST_F (NodeEnvelopeRun, ReleaseFromMidAttackHasNoLevelJump)
{
    start (settingsFor (envelopeModeSustain));
    // One delay sample and four attack samples give 0, 0, 0.1, 0.2, 0.3, so the release starts
    // near 0.3 and has fallen to about 0.15 after 5 of its 10 samples.
    const auto attack = run (5);
    const float last = attack.back();
    ASSERT_GT (last, 0.2f);
    ASSERT_LT (last, 0.5f);

    release();
    const auto tail = run (12);
    EXPECT_NEAR (tail[0], last, 1.0e-6f);
    EXPECT_NEAR (tail[5], last * 0.5f, 1.0e-5f); // straight release from where it was
    EXPECT_EQ (tail.back(), 0.0f);
    EXPECT_TRUE (env.isFinished());
}

TEST_F (NodeEnvelopeRun, ReleaseKeyJumpsToTheReleaseOnlyBeforeIt)
{
    struct Case
    {
        const char* name;
        bool oneShot;
        int samplesBefore;
        // The marker is -2 because -1 is itself a tested value, meaning a table without a sustain
        // node.
        int sustainNode; // -2 keeps the built table's sustain node
        bool finished;
        bool releasedBefore;
        bool jumps;
    };
    // After 5 samples the envelope is in the attack, and after 100 it is parked. The one-shot row
    // gets node 4 so that the one-shot setting alone can prevent the jump, not a missing node.
    const Case cases[] = {
        { "mid attack", false, 5, -2, false, false, true },
        { "parked at the sustain node", false, 100, -2, false, false, true },
        { "one-shot", true, 5, 4, false, false, false }, // a one-shot table has no sustain node: give it one
        { "finished", false, 5, -2, true, false, false },
        { "already releasing", false, 100, -2, false, true, false },
        { "no sustain node", false, 5, -1, false, false, false },
        { "sustain node beyond the table", false, 5, 64, false, false, false },
    };

    for (const auto& c : cases)
    {
        start (settingsFor (envelopeModeSustain, c.oneShot));
        run (c.samplesBefore);
        if (c.sustainNode != -2)
            env.table.sustainNode = c.sustainNode;
        if (c.finished)
            env.segment = -1;
        if (c.releasedBefore)
        {
            env.releaseKey();
            run (3);
        }

        // This copy is the reference for both outcomes. Raising keyHeld afterwards makes sure that
        // the check below sees releaseKey clear it, even in the row that has already been released
        // once.
        const NodeEnvelope before = env;
        env.keyHeld = true;
        env.releaseKey();

        EXPECT_FALSE (env.keyHeld) << c.name;
        if (c.jumps)
        {
            EXPECT_EQ (env.segment, env.table.sustainNode) << c.name;
            EXPECT_EQ (env.phase, 0.0) << c.name;
            EXPECT_FALSE (env.holding) << c.name;
            // The output includes the gain while startLevel does not, so the jump divides the gain
            // out again. Without that, the level would be scaled twice.
            EXPECT_EQ (env.startLevel, before.output / before.settings.gain) << c.name;
            EXPECT_NEAR (env.nextSample(), before.output, 1.0e-6f) << c.name; // no jump in level
        }
        else
        {
            EXPECT_EQ (env.segment, before.segment) << c.name;
            EXPECT_EQ (env.phase, before.phase) << c.name;
            EXPECT_EQ (env.holding, before.holding) << c.name;
            EXPECT_EQ (env.startLevel, before.startLevel) << c.name;
        }
    }
}

TEST_F (NodeEnvelopeRun, LoopReturnsToTheAttackWhileHeld)
{
    start (settingsFor (envelopeModeLoop));

    const auto held = run (400);
    EXPECT_FALSE (env.holding);
    EXPECT_FALSE (env.isFinished());
    // After the first pass the envelope keeps swinging between the sustain level and the peak.
    int peaks = 0;
    // The first pass takes 22 samples, so index 30 is past the initial rise from zero. The lower
    // bound of 0.5 holds because a repeated attack starts at the sustain level, not at 0. With
    // about 21 samples per round, 370 samples leave ample room for 10 peaks.
    for (size_t i = 30; i < held.size(); ++i)
    {
        EXPECT_GE (held[i], 0.5f - 1.0e-5f) << i;
        EXPECT_LE (held[i], 1.0f + 1.0e-5f) << i;
        if (held[i] > 0.999f)
            ++peaks;
    }
    EXPECT_GE (peaks, 10);

    release();
    // Ten samples of release and one spare, as rounding may move the end of a segment by a sample.
    run (11);
    EXPECT_TRUE (env.isFinished());
}

TEST_F (NodeEnvelopeRun, LoopWithoutTheKeyRunsOutThroughTheRelease)
{
    start (settingsFor (envelopeModeLoop));
    env.keyHeld = false; // played and let go before the sustain node
    // 40 samples cover the whole pass of 32, so the envelope must have gone through the sustain
    // node without looping or parking.
    run (40);
    EXPECT_TRUE (env.isFinished());
}

TEST_F (NodeEnvelopeRun, LoopFreeWithoutSustainKeepsLoopingAfterRelease)
{
    start (settingsFor (envelopeModeLoopFree, false, true));
    run (50);
    // Clearing just the flag leaves the decision to the envelope. With noSustain set, Loop Free
    // ignores the key, and the levels still reach both the peak and the 0.5 turning point.
    env.keyHeld = false;
    const auto afterRelease = run (500);
    EXPECT_FALSE (env.isFinished());
    EXPECT_GT (*std::max_element (afterRelease.begin(), afterRelease.end()), 0.99f);
    EXPECT_LT (*std::min_element (afterRelease.begin(), afterRelease.end()), 0.51f);

    // With a sustain node, Loop Free loops while the key is held and runs out once it is let go.
    start (settingsFor (envelopeModeLoopFree));
    run (200);
    EXPECT_FALSE (env.holding);
    EXPECT_FALSE (env.isFinished());
    env.keyHeld = false;
    // In the worst case a new round has just begun: about 22 samples to the sustain node and 10
    // for the release, which fits into 40.
    run (40);
    EXPECT_TRUE (env.isFinished());
}

TEST_F (NodeEnvelopeRun, ThroughRunsEveryStageWhileTheKeyIsHeld)
{
    std::atomic<float> mode { 0.875f }; // "Through"
    EnvelopeParameterRefs refs;
    refs.mode = &mode;
    // The one-shot setting has to come out of the mode parameter. The stage lengths are then
    // overwritten with 10 samples each so that the run length is known.
    auto s = EnvelopeSettings::fromParameters (refs, 0.0f, 0.0f, 0.5f, 0.0f, 60, false, 120.0);
    ASSERT_TRUE (s.oneShot);
    s.attack = 0.01f;
    s.decay = 0.01f;
    s.release = 0.01f;

    start (s);
    EXPECT_EQ (env.table.sustainNode, -1);
    const auto out = run (40);
    EXPECT_TRUE (env.isFinished());
    EXPECT_FALSE (env.holding);
    EXPECT_GT (*std::max_element (out.begin(), out.end()), 0.99f);
    EXPECT_EQ (out.back(), 0.0f);
}

TEST_F (NodeEnvelopeRun, ZeroLengthStagesPassInOneSampleEach)
{
    auto s = settingsFor (envelopeModeSustain);
    s.attack = s.decay = s.release = 0.0f;
    s.sustain = 0.25f;

    start (s);
    env.keyHeld = false;
    // Six nodes enclose five segments, and at one sample per segment the envelope is finished
    // after five calls.
    ASSERT_EQ (env.table.count, 6);
    run (5);
    EXPECT_TRUE (env.isFinished());

    start (s);
    // With the key held, four samples reach the sustain node and one segment is left, so a single
    // sample after the release finishes it.
    run (4);
    EXPECT_TRUE (env.holding);
    EXPECT_FLOAT_EQ (env.nextSample(), 0.25f);
    release();
    run (1);
    EXPECT_TRUE (env.isFinished());
}

TEST_F (NodeEnvelopeRun, GainScalesAndJumpsKeepTheLevel)
{
    auto s = settingsFor (envelopeModeSustain);
    s.gain = 0.5f;
    start (s);
    run (200);
    EXPECT_FLOAT_EQ (env.nextSample(), 0.25f);

    // A restart continues from the current output.
    env.jumpToStage (1);
    // The output of 0.25 at gain 0.5 becomes a start level of 0.5, and multiplying by the gain
    // gives 0.25 again.
    EXPECT_FLOAT_EQ (env.nextSample(), 0.25f);

    // A zero gain never divides.
    s.gain = 0.0f;
    start (s);
    run (20);
    env.jumpToStage (1);
    EXPECT_EQ (env.startLevel, 0.0f);
    EXPECT_EQ (env.nextSample(), 0.0f);
}

TEST_F (NodeEnvelopeRun, RebuildingKeepsARunningEnvelopeInPlace)
{
    start (settingsFor (envelopeModeSustain));
    // One delay sample and five attack samples leave the phase at 0.5. A rebuild keeps phase as a
    // fraction of the segment, so doubling the attack length changes the speed from here on but
    // not the level.
    run (6);
    const auto segment = env.segment;
    const auto phase = env.phase;

    auto s = settingsFor (envelopeModeSustain);
    s.attack = 0.02f;
    env.build (s, nullptr, {});
    EXPECT_EQ (env.segment, segment);
    EXPECT_EQ (env.phase, phase);
    EXPECT_EQ (env.stepSegment, -1);
    const float next = env.nextSample();
    EXPECT_NEAR (next, 0.5f, 1.0e-5f); // phase 0.5 of the longer attack
}

TEST_F (NodeEnvelopeRun, SkippingMatchesSampleSteps)
{
    EnvelopeNodes user;
    user.nodes[0] = { 0.3f, 0.8f, 1.0f, -1 };
    user.count = 1;

    for (int mode : { envelopeModeSustain, envelopeModeLoop, envelopeModeLoopFree })
    {
        // The counts run from 1 to 3, which stay inside the delay of 3.5 samples, to 333, which
        // leaves room for many rounds in the loop modes.
        for (int n : { 1, 2, 3, 7, 10, 11, 25, 64, 333 })
        {
            // Stage lengths that are no whole number of samples, so that
            // rounding of the accumulated phase cannot decide a segment end.
            auto s = settingsFor (mode, false, mode == envelopeModeLoopFree);
            s.delay = 0.0035f;
            s.attack = 0.0105f;
            s.decay = 0.0095f;
            s.release = 0.0115f;
            s.attackCurve = -1.0f;

            start (s, &user);
            // A plain copy gives both envelopes the same starting state, so a difference
            // afterwards can come only from the way they advance.
            NodeEnvelope stepped = env;
            for (int i = 0; i < n; ++i)
                stepped.nextSample();
            env.skipSamples (n);

            EXPECT_EQ (env.segment, stepped.segment) << "mode " << mode << " n " << n;
            EXPECT_EQ (env.holding, stepped.holding) << "mode " << mode << " n " << n;
            EXPECT_NEAR (env.output, stepped.output, 1.0e-4f) << "mode " << mode << " n " << n;
            EXPECT_NEAR (env.phase, stepped.phase, 1.0e-9) << "mode " << mode << " n " << n;
        }
    }

    // One skipped sample is exactly one step.
    start (settingsFor (envelopeModeSustain));
    run (3);
    NodeEnvelope stepped = env;
    stepped.nextSample();
    env.skipSamples (1);
    EXPECT_EQ (env.output, stepped.output);
    EXPECT_EQ (env.phase, stepped.phase);

    // Nothing happens for n < 1 or a finished envelope.
    const auto before = env.output;
    env.skipSamples (0);
    EXPECT_EQ (env.output, before);
    env.segment = -1;
    env.skipSamples (100);
    EXPECT_TRUE (env.isFinished());
}
} // namespace
