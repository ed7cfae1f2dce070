// The idle callback: with no voice sounding, no event and global modulators at
// rest, a block leaves the voices out and does not step the modulators sample
// by sample. Everything it leaves behind must be what the full run leaves: the
// note after a long idle comes out bit for bit as after an idle that ran every
// stage, and so do the editor's feeds (LFO phases, meters, scope, the
// published modulation) at every block of the idle.

#include "tests/engine/processor/CallbackTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace brevalon;
using brevalon::test::CallbackRig;
using brevalon::test::noteOff;
using brevalon::test::noteOn;
using brevalon::test::ScriptEvent;

constexpr double rate = 48000.0;

// The normalised "lfoN-rate" of a free rate in hertz.
float freeRate (double hz)
{
    return static_cast<float> (std::log (hz / 0.01) / std::log (6000.0));
}

// Two rigs with the same sound: one with the idle shortcuts, one that runs the
// full chain in every block. Each block both must leave the same output and
// the same feeds.
struct IdlePair
{
    CallbackRig shortcut;
    CallbackRig full;
    int block = 0;
    int blocksCompared = 0;

    explicit IdlePair (int blockSize, bool editorOpen) : shortcut (rate, blockSize), full (rate, blockSize)
    {
        full.p().idleShortcuts = false;
        shortcut.p().editorOpen = editorOpen;
        full.p().editorOpen = editorOpen;
    }

    template <typename Change>
    void both (Change&& change)
    {
        change (shortcut);
        change (full);
    }

    // One block on both; false (with the failures reported) when anything differs.
    bool render (const std::vector<ScriptEvent>& events = {})
    {
        const auto& a = shortcut.render (events);
        const auto& b = full.render (events);
        ++block;
        ++blocksCompared;
        bool same = a.getNumChannels() == b.getNumChannels();
        for (int c = 0; c < a.getNumChannels() && same; ++c)
            same = std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) == 0;
        EXPECT_TRUE (same) << "the output differs at block " << block;
        return same && sameFeeds();
    }

    bool sameFeeds()
    {
        auto& p = shortcut.p();
        auto& q = full.p();
        const auto bits = [] (float v)
        {
            std::uint32_t b;
            std::memcpy (&b, &v, sizeof (b));
            return b;
        };
        const auto same = [&] (const std::atomic<float>& x, const std::atomic<float>& y, const std::string& what)
        {
            const bool equal = bits (x.load()) == bits (y.load());
            EXPECT_TRUE (equal) << what << " differs at block " << block << ": " << x.load() << " and " << y.load();
            return equal;
        };
        bool ok = true;
        for (size_t l = 0; l < p.lfoDisplayPhases.size() && ok; ++l)
            ok = same (p.lfoDisplayPhases[l], q.lfoDisplayPhases[l], "the phase of lfo" + std::to_string (l + 1));
        ok = ok && same (p.meters.outputLevel, q.meters.outputLevel, "the output level");
        for (size_t m = 0; m < p.meters.levels.size() && ok; ++m)
            ok = same (p.meters.levels[m], q.meters.levels[m], "meter " + std::to_string (m));
        for (size_t c = 0; c < p.outputPeaks.size() && ok; ++c)
            ok = same (p.outputPeaks[c], q.outputPeaks[c], "the output peak " + std::to_string (c));
        for (size_t k = 0; k < p.matrix.sourceValues.size() && ok; ++k)
            ok = same (p.matrix.sourceValues[k], q.matrix.sourceValues[k], "source " + std::to_string (k));
        for (size_t d = 0; d < p.matrix.globalModulation.size() && ok; ++d)
            ok = same (p.matrix.globalModulation[d], q.matrix.globalModulation[d], "the global modulation of " + std::to_string (d));

        // What the scope shows (read out of both, so that neither ring fills).
        std::vector<float> scopeA (8192), scopeB (8192);
        const int readA = p.readScopeSamples (scopeA.data(), (int) scopeA.size());
        const int readB = q.readScopeSamples (scopeB.data(), (int) scopeB.size());
        EXPECT_EQ (readA, readB) << "the scope differs at block " << block;
        ok = ok && readA == readB && std::memcmp (scopeA.data(), scopeB.data(), sizeof (float) * (size_t) readA) == 0;
        return ok;
    }

    // Blocks of idle, with a change before some of them.
    bool idle (int blocks, const std::function<void (CallbackRig&, int)>& during = {})
    {
        for (int b = 0; b < blocks; ++b)
        {
            if (during)
                both ([&] (CallbackRig& rig) { during (rig, b); });
            if (! render())
                return false;
        }
        return true;
    }

    // A note held for a while, released, and its release.
    bool note (int number, int at)
    {
        if (! render ({ noteOn (at, number, 100) }))
            return false;
        for (int b = 0; b < 40; ++b)
            if (! render())
                return false;
        if (! render ({ noteOff (at / 2, number) }))
            return false;
        for (int b = 0; b < 60; ++b)
            if (! render())
                return false;
        return true;
    }
};

struct IdleCase
{
    std::string name;
    std::function<void (CallbackRig&)> setup;
    std::function<void (CallbackRig&, int)> duringIdle;
    int blockSize = 512;
    bool editorOpen = false;
};

std::vector<IdleCase> idleCases()
{
    std::vector<IdleCase> cases;
    cases.push_back ({ "the init sound", [] (CallbackRig&) {}, {} });
    cases.push_back ({ "the init sound, editor open", [] (CallbackRig&) {}, {}, 512, true });
    cases.push_back ({ "blocks of 64", [] (CallbackRig&) {}, {}, 64 });
    cases.push_back ({ "free LFOs of every direction on the voice's cutoff and pitch",
                       [] (CallbackRig& rig)
                       {
                           rig.set ("lfo1-rate", freeRate (3.7));
                           rig.set ("lfo2-rate", freeRate (0.61));
                           rig.setChoice ("lfo2-direction", 1, 3);
                           rig.set ("lfo3-rate", freeRate (11.0));
                           rig.setChoice ("lfo3-direction", 2, 3);
                           rig.route ("lfo1", "filter1-cutoff", 0.4f);
                           rig.route ("lfo2", "osc1-pitch", 0.1f);
                       },
                       {} });
    cases.push_back ({ "unrouted LFOs, free, reversed, ping-pong and note-triggered",
                       [] (CallbackRig& rig)
                       {
                           rig.set ("lfo1-rate", freeRate (2.3));
                           rig.set ("lfo2-rate", freeRate (5.9));
                           rig.setChoice ("lfo2-direction", 1, 3);
                           rig.set ("lfo3-rate", freeRate (0.37));
                           rig.setChoice ("lfo3-direction", 2, 3);
                           rig.set ("lfo4-rate", freeRate (7.1));
                           rig.setChoice ("lfo4-trigger", 2, 5);
                           rig.set ("lfo4-delay", 0.3f);
                       },
                       {}, 512, true });
    cases.push_back ({ "an LFO on the master level and pan",
                       [] (CallbackRig& rig)
                       {
                           rig.set ("lfo1-rate", freeRate (1.3));
                           rig.route ("lfo1", "level", 0.5f);
                           rig.route ("lfo1", "stereo-pan", 0.3f);
                       },
                       {}, 512, true });
    cases.push_back ({ "a mod envelope on the cutoff",
                       [] (CallbackRig& rig)
                       {
                           rig.set ("modenv1-release", 0.2f);
                           rig.route ("modenv1", "filter1-cutoff", 0.5f);
                       },
                       {} });
    cases.push_back ({ "automation during the idle",
                       [] (CallbackRig& rig) { rig.set ("lfo1-rate", freeRate (1.0)); },
                       [] (CallbackRig& rig, int b)
                       {
                           if (b == 300)
                               rig.set ("voice-gain", 0.6f);
                           if (b == 500)
                               rig.set ("osc1-level", 0.4f);
                           if (b == 700)
                               rig.set ("lfo1-rate", freeRate (4.0));
                           if (b == 900)
                               rig.set ("cutoff", 0.3f);
                       },
                       512, true });
    return cases;
}

TEST (IdleCallback, ANoteAfterALongIdleIsTheNoteAfterAFullIdle)
{
    for (const auto& c : idleCases())
    {
        SCOPED_TRACE (c.name);
        IdlePair pair (c.blockSize, c.editorOpen);
        pair.both (c.setup);
        // 16 s: past the effects' tail (13.6 s) and every stage's own rest.
        const int idleBlocks = static_cast<int> (16.0 * rate) / c.blockSize;
        ASSERT_TRUE (pair.idle (idleBlocks, c.duringIdle));
        ASSERT_TRUE (pair.note (57, c.blockSize / 3));
        // A second idle after the note's tail, and a chord after it.
        ASSERT_TRUE (pair.idle (idleBlocks));
        ASSERT_TRUE (pair.render ({ noteOn (1, 48), noteOn (c.blockSize - 1, 64) }));
        ASSERT_TRUE (pair.idle (50));
    }
}

TEST (IdleCallback, IdleBlocksLeaveTheVoicesOut)
{
    // The shortcut is taken: an idle block starts no parameter-cache pass of
    // the voices, while a block with a note does.
    CallbackRig rig (rate, 512);
    rig.renderFor (48000);
    auto& cache = rig.p().voiceModulation;
    const auto before = cache.nextStamp();
    rig.renderFor (48000);
    EXPECT_EQ (cache.nextStamp(), before + 1) << "idle blocks rendered the voices";
    rig.render ({ noteOn (0, 60) });
    EXPECT_GT (cache.nextStamp(), before + 2) << "the note's block did not render the voices";
}

TEST (IdleCallback, FreeLfosKeepTheirPhaseThroughTheIdle)
{
    // A free LFO at 2 Hz: after exactly 10.5 s of idle blocks its phase has
    // moved by 21 cycles from where it was, to the rounding of its sums.
    CallbackRig rig (rate, 480);
    rig.set ("lfo1-rate", freeRate (2.0));
    rig.render();
    const float start = rig.p().lfos[0].phase;
    for (int b = 0; b < 1050; ++b)
        rig.render();
    EXPECT_NEAR (rig.p().lfos[0].phase, start, 1.0e-3f);
    EXPECT_NEAR (rig.p().lfoDisplayPhases[0].load(), rig.p().lfos[0].phase, 1.0e-6f);
}
} // namespace
