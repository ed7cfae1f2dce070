// Voices rendered side by side: the synthesiser renders consecutive voices of
// the staged render in groups, run by run, with their tone filters, their idle
// counters and the plain cascades of their filters in one loop. Each voice
// must come out as if it had rendered alone: the output and every bus bit for
// bit, and after every block every filter's states and tail (which decides
// when a released voice ends), the tone filters' states and the phases of
// every oscillator copy and of the sub, sounding or idle.

#include "VoiceFixture.h"
#include "engine/voice/GroupKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace brevalon::test
{
namespace
{
    struct GroupEvent
    {
        int block = 0;
        int sample = 0;
        int note = 60;
        float velocity = 0.8f; // 0: note-off
    };

    struct GroupCase
    {
        std::string name;
        std::function<void (VoiceFixture&)> setup;
        std::vector<GroupEvent> events;
        int blocks = 40;
        int blockSize = 256;
        // Parameter changes before a block: block, ID, value.
        std::vector<std::tuple<int, const char*, float>> changes;
    };

    // The voice's most common shape (as the staged render's tests build it):
    // one oscillator through its tone filter into filter 1 and on to the output,
    // with the routing strip's gains unequal per channel.
    void commonShape (VoiceFixture& fx)
    {
        fx.soloOscillator (0, 1);
        fx.set ("osc1-filter-mix", 1.0f);
        fx.set ("osc1-filter-cutoff", 0.6f);
        fx.set ("route-osc1-f1", 1.0f);
        fx.set ("filter-on", 1.0f);
        fx.set ("cutoff", 0.35f);
        fx.set ("filter-env", 0.8f);
        fx.set ("res", 0.4f);
    }

    std::vector<GroupEvent> chord (int notes, int spacing, int releaseBlock = -1)
    {
        std::vector<GroupEvent> events;
        for (int i = 0; i < notes; ++i)
        {
            const int at = i * spacing;
            events.push_back ({ at / 256, at % 256, 40 + 5 * i, 0.5f + 0.06f * (float) i });
            if (releaseBlock >= 0)
                events.push_back ({ releaseBlock + i, (37 * i) % 256, 40 + 5 * i, 0.0f });
        }
        return events;
    }

    std::vector<GroupCase> groupCases()
    {
        std::vector<GroupCase> cases;
        cases.push_back ({ "eight notes together", commonShape, chord (8, 0, 20) });
        cases.push_back ({ "eight notes a few samples apart", commonShape, chord (8, 7, 20) });
        cases.push_back ({ "five notes, far apart", commonShape, chord (5, 301, 25) });
        cases.push_back ({ "three notes", commonShape, chord (3, 3, 18) });
        cases.push_back ({ "two notes", commonShape, chord (2, 50, 18) });
        cases.push_back ({ "one stage", [] (VoiceFixture& fx) { commonShape (fx); fx.set ("filter-slope", 0.1f); }, chord (6, 11, 20) });
        cases.push_back ({ "three stages", [] (VoiceFixture& fx) { commonShape (fx); fx.set ("filter-slope", 0.6f); }, chord (6, 11, 20) });
        cases.push_back ({ "four stages", [] (VoiceFixture& fx) { commonShape (fx); fx.set ("filter-slope", 0.9f); }, chord (6, 11, 20) });
        for (int type = 0; type < 12; ++type)
            cases.push_back ({ "filter type " + std::to_string (type),
                               [type] (VoiceFixture& fx)
                               {
                                   commonShape (fx);
                                   fx.setChoice ("filter-type", type, 43);
                               },
                               chord (5, 13, 16), 30 });
        cases.push_back ({ "the cutoff and resonance moving between blocks", commonShape, chord (8, 5, 24), 40, 256,
                           { { 4, "cutoff", 0.6f }, { 6, "res", 0.1f }, { 9, "cutoff", 0.2f }, { 12, "filter-env", 0.3f } } });
        // The time since each note's start, which the idle counters step,
        // read when the pitch envelope comes in late.
        cases.push_back ({ "the pitch envelope coming in late", commonShape, chord (6, 29, 30), 40, 256,
                           { { 12, "osc1-pitch-env", 0.6f }, { 12, "osc1-pitch-env-decay", 0.9f } } });
        cases.push_back ({ "odd blocks", commonShape, chord (7, 9, 30), 60, 97 });
        cases.push_back ({ "blocks of 1024", commonShape, chord (8, 100, 6), 12, 1024 });
        cases.push_back ({ "stolen notes",
                           [] (VoiceFixture& fx)
                           {
                               commonShape (fx);
                               fx.synth.voiceLimit = 4;
                           },
                           chord (8, 600, 28) });
        return cases;
    }

    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    // The state of two voices that their blocks step: the filter slots, the
    // oscillators' copies (of the idle ones too) and the sub's phases.
    bool sameState (const BrevalonVoice& a, const BrevalonVoice& b)
    {
        for (int k = 0; k < 3; ++k)
        {
            const auto& x = a.oscillatorState (k);
            const auto& y = b.oscillatorState (k);
            for (size_t c = 0; c < x.slots.size(); ++c)
                if (std::memcmp (&x.slots[c].phase, &y.slots[c].phase, sizeof (double)) != 0)
                    return false;
            if (std::memcmp (x.toneState.data(), y.toneState.data(), sizeof (x.toneState)) != 0)
                return false;
        }
        for (size_t c = 0; c < a.subState().copies.size(); ++c)
            if (std::memcmp (&a.subState().copies[c].phase, &b.subState().copies[c].phase, sizeof (float)) != 0)
                return false;
        for (int f = 0; f < 3; ++f)
        {
            const auto& x = a.filterSlot (f);
            const auto& y = b.filterSlot (f);
            if (std::memcmp (&x.tail, &y.tail, sizeof (float)) != 0 || std::memcmp (x.stages.data(), y.stages.data(), sizeof (x.stages)) != 0
                || x.updateCountdown != y.updateCountdown || std::memcmp (&x.sweep, &y.sweep, sizeof (float)) != 0)
                return false;
        }
        return true;
    }
    // Renders every case on two fixtures of eight voices, `second` set up by
    // `configure` and rendered inside `around`, and demands the same bits of
    // both, block by block.
    void expectSameRenders (const std::function<void (VoiceFixture&)>& configure,
                            const std::function<void (const std::function<void()>&)>& around)
    {
        for (const auto& c : groupCases())
        {
            SCOPED_TRACE (c.name);
            VoiceFixture first (8);
            VoiceFixture second (8);
            configure (second);
            for (auto* fx : { &first, &second })
            {
                c.setup (*fx);
                fx->publishDefaultGraph();
            }
            std::array<float, 20> gains {};
            for (size_t g = 0; g < gains.size(); ++g)
                gains[g] = g < 7 ? 0.9f : (g < 14 ? 0.7f : (g < 17 ? 0.8f : 0.6f));
            first.context.sourceGains = gains.data();
            second.context.sourceGains = gains.data();

            int sounded = 0;
            for (int b = 0; b < c.blocks; ++b)
            {
                for (auto* fx : { &first, &second })
                {
                    for (const auto& [block, id, value] : c.changes)
                        if (block == b)
                            fx->set (id, value);
                    for (const auto& e : c.events)
                        if (e.block == b && e.sample < c.blockSize)
                            fx->pendingMidi.addEvent (e.velocity > 0.0f ? juce::MidiMessage::noteOn (1, e.note, e.velocity)
                                                                         : juce::MidiMessage::noteOff (1, e.note),
                                                      e.sample);
                }
                const auto a = first.renderWithBuses (c.blockSize, c.blockSize);
                VoiceFixture::Rendered r;
                around ([&] { r = second.renderWithBuses (c.blockSize, c.blockSize); });
                ASSERT_TRUE (sameBits (a.output, r.output)) << "the output differs in block " << b;
                for (size_t bus = 0; bus < a.buses.size(); ++bus)
                    ASSERT_TRUE (sameBits (a.buses[bus], r.buses[bus])) << "bus " << bus << " differs in block " << b;
                int active = 0;
                for (int v = 0; v < 8; ++v)
                {
                    ASSERT_EQ (first.voice (v).isVoiceActive(), second.voice (v).isVoiceActive()) << "voice " << v << ", block " << b;
                    ASSERT_TRUE (sameState (first.voice (v), second.voice (v))) << "voice " << v << ", block " << b;
                    active += first.voice (v).isVoiceActive() ? 1 : 0;
                }
                sounded = std::max (sounded, active);
                if (a.output.getMagnitude (0, c.blockSize) > 0.0f)
                    sounded = std::max (sounded, 1);
            }
            EXPECT_GE (sounded, 2) << "the case never had voices side by side";
        }
    }
} // namespace

TEST (VoiceGroups, VoicesSideBySideComeOutAsEachRenderedAloneBitForBit)
{
    expectSameRenders ([] (VoiceFixture& alone) { alone.synth.voicesSideBySide = 1; },
                       [] (const std::function<void()>& render) { render(); });
}

// The wide kernels against the portable loops a CPU without AVX2 runs, both
// rendering voices side by side.
TEST (VoiceGroups, ThePortableKernelsGiveTheWideKernelsBits)
{
    if (! groupkernels::wide())
        GTEST_SKIP() << "this CPU has no AVX2";
    expectSameRenders ([] (VoiceFixture&) {},
                       [] (const std::function<void()>& render)
                       {
                           groupkernels::allowWide (false);
                           render();
                           groupkernels::allowWide (true);
                       });
}
} // namespace brevalon::test
