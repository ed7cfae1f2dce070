// When a voice becomes free: a ringing filter keeps it, a slot switched off does
// not, a released note whose level stays below 1e-4 ends, and a ringing
// per-note effect line keeps its tail beyond the next block.

#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
namespace
{
    using M = Graph::Module;

    // A sine through a resonant low-pass; the amplitude envelope ends at once
    // after the release.
    void ringingFilterPatch (VoiceFixture& fx)
    {
        fx.soloOscillator (0);
        fx.set ("route-osc1-f1", 1.0f);
        fx.set ("filter-on", 1.0f);
        fx.setChoice ("filter-type", 0, filterModelCount);
        fx.set ("cutoff", 0.55f);
        fx.set ("res", 0.95f);
        fx.set ("filter-env", 0.5f);
        fx.set ("filter-sustain", 1.0f);
        Graph graph;
        graph.add (M::osc1, M::filter1);
        graph.add (M::filter1, M::fxSeries);
        fx.publishGraph (graph);
    }

    // Blocks rendered until the voice is free (at most `limit`).
    int blocksUntilFree (VoiceFixture& fx, int limit, int blockSize = 256)
    {
        for (int b = 0; b < limit; ++b)
        {
            if (! fx.voice().isVoiceActive())
                return b;
            fx.render (blockSize, blockSize);
        }
        return limit;
    }
} // namespace

TEST (VoiceEndOfNote, AFilterTailKeepsTheVoiceUntilItFallsTo1e5)
{
    VoiceFixture fx;
    ringingFilterPatch (fx);
    fx.noteOn (69);
    fx.render (2048);
    fx.noteOff (69);
    fx.render (256);
    auto& v = fx.voice();
    ASSERT_FALSE (v.isAnySourceSounding());
    ASSERT_TRUE (v.isVoiceActive());
    ASSERT_TRUE (v.hasFilterTail());

    const auto tail = fx.render (512);
    EXPECT_GT (peakOf (tail, 0), 1.0e-4f) << "the filter still rings";

    const int blocks = blocksUntilFree (fx, 2000);
    EXPECT_LT (blocks, 2000);
    EXPECT_FALSE (v.isVoiceActive());
    EXPECT_LE (v.filterSlot (0).tail, 1.0e-5f);
}

TEST (VoiceEndOfNote, ASlotSwitchedOffDoesNotKeepItsTail)
{
    VoiceFixture fx;
    ringingFilterPatch (fx);
    fx.noteOn (69);
    fx.render (2048);
    fx.noteOff (69);
    fx.render (256);
    ASSERT_TRUE (fx.voice().hasFilterTail());

    fx.set ("filter-on", 0.0f);
    fx.render (256);
    EXPECT_FALSE (fx.voice().isVoiceActive());
}

TEST (VoiceEndOfNote, AReleasedNoteBelow1e4EndsWhileItsEnvelopeStillRuns)
{
    for (float level : { 0.00005f, 0.5f })
    {
        SCOPED_TRACE (level);
        VoiceFixture fx;
        fx.soloOscillator (0);
        fx.set ("osc1-level", level);
        fx.set ("osc1-amp-release", 0.8f); // several seconds
        fx.noteOn (69);
        fx.render (1024);
        ASSERT_TRUE (fx.voice().isVoiceActive());
        fx.noteOff (69);
        fx.render (256);
        fx.render (256);
        if (level < 1.0e-4f)
        {
            EXPECT_FALSE (fx.voice().isVoiceActive());
        }
        else
        {
            EXPECT_TRUE (fx.voice().isVoiceActive());
            EXPECT_TRUE (fx.voice().isAnySourceSounding());
        }
    }
}

TEST (VoiceEndOfNote, ARingingEffectLineKeepsTheVoiceBeyondTheNextBlock)
{
    VoiceFixture fx;
    fx.soloOscillator (0, 1);
    fx.set ("osc1-amp-release", 0.0f);
    fx.setNoteFxList ({ { 0, 21 } }); // STRING on slot 1
    fx.setFxParameter (0, 21, 0, 0.25f); // tune: the note
    fx.setFxParameter (0, 21, 1, 1.0f);  // long decay
    fx.setFxParameter (0, 21, 2, 1.0f);  // all wet
    fx.setFxParameter (0, 21, 3, 0.8f);
    fx.setFxParameter (0, 21, 4, 0.5f);
    fx.noteOn (57);
    fx.render (4800);
    fx.noteOff (57);
    fx.render (512);
    auto& v = fx.voice();
    ASSERT_FALSE (v.isAnySourceSounding());
    ASSERT_TRUE (v.isVoiceActive());
    ASSERT_TRUE (v.hasEffectTail());

    // Several blocks later the string still rings out of the voice.
    const auto later = fx.render (2048);
    EXPECT_TRUE (v.isVoiceActive());
    EXPECT_GT (peakOf (later, 0), 1.0e-3f);

    // Without the list the line no longer counts and the voice ends.
    fx.setNoteFxList ({});
    fx.render (256);
    EXPECT_FALSE (v.isVoiceActive());
}

TEST (VoiceEndOfNote, AVoiceWithNothingLeftEndsAtTheStartOfABlock)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.noteOn (69);
    fx.render (256);
    fx.set ("osc1-on", 0.0f); // no enabled source runs
    const auto out = fx.render (256);
    EXPECT_FALSE (fx.voice().isVoiceActive());
    EXPECT_EQ (peakOf (out, 0), 0.0f);
}
} // namespace brevalon::test
