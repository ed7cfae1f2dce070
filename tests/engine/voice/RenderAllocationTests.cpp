// Nothing on the audio path allocates: the test thread's allocations are
// counted while a heavy patch is played through the synthesiser (note events,
// stealing, mono, every filter kind, every per-note effect, graph feedback,
// buses, the display snapshot).

#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"
#include "support/AllocationCounting.h"

#include "engine/params/ParameterTables.h"
#include "engine/voice/VoiceDestinations.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
namespace
{
    using M = Graph::Module;

    // Everything here runs before the first AllocationCount exists, so the strings, the graph and
    // the return buffer it builds are not part of any count.
    void heavyPatch (VoiceFixture& fx)
    {
        fx.soloOscillator (0, 1);
        for (int o = 1; o <= 3; ++o)
        {
            const juce::String p = "osc" + juce::String (o);
            fx.set (p + "-on", 1.0f);
            fx.set (p + "-level", 0.7f);
            fx.set (p + "-unison", 1.0f);
            fx.set (p + "-spread", 0.4f);
            fx.set (p + "-split", o == 1 ? 0.5f : 0.0f);
            // The three oscillators take choices 3, 6 and 9 of 19, so three different morphs run
            // at once.
            fx.setChoice (p + "-morph-type", 3 * o, 19);
            fx.set (p + "-morph-amount", 0.5f);
            fx.set (p + "-amp-release", 0.5f);
        }
        fx.set ("unison-voices", 0.3f);
        fx.set ("sub-on", 1.0f);
        fx.set ("sub-level", 0.5f);
        fx.set ("noise-on", 1.0f);
        fx.set ("noise-level", 0.3f);
        fx.setChoice ("oversampling", 2, 3);
        const char* filters[] { "filter", "filter2", "filter3" };
        const int models[] { 12, 41, 42 }; // resonator pair with sweep, note comb, vowel
        for (int f = 0; f < 3; ++f)
        {
            const juce::String p (filters[f]);
            fx.set (p + "-on", 1.0f);
            fx.setChoice (p + "-type", models[f], filterModelCount);
            fx.set (p + "-drive", 0.7f);
            fx.set (p + "-character", 0.5f);
            // The first filter's resonance has the bare id "res"; the other two use their prefix,
            // as in "filter2-res".
            fx.set (f == 0 ? juce::String ("res") : p + "-res", 0.7f);
        }
        fx.set ("route-osc1-f1", 0.6f);
        fx.set ("route-osc2-f2", 1.0f);
        fx.set ("route-osc3-f3", 1.0f);
        fx.set ("osc1-fx-send-a", 0.3f);
        fx.set ("filter1-fx-send-b", 0.3f);
        fx.set ("voice-stereo-decorrelation", 0.5f);

        Graph graph;
        graph.add (M::osc1, M::filter1);
        graph.add (M::osc1, M::fxSeries);
        graph.add (M::osc2, M::filter2);
        graph.add (M::osc3, M::filter3);
        graph.add (M::sub, M::masterFilter);
        graph.add (M::noise1, M::output);
        graph.add (M::filter1, M::filter2);
        graph.add (M::filter2, M::fxSeries);
        graph.add (M::filter3, M::fxLaneA);
        // This edge and the one from fxSeries to filter3 close loops, for example filter3 to
        // filter1 to fxSeries and back to filter3, so the render has to handle feedback.
        graph.add (M::filter3, M::filter1, 0.4f);
        graph.add (M::fxSeries, M::filter3, 0.2f);
        graph.add (M::filter1, M::fxSeries);
        fx.publishGraph (graph);

        fx.setEnvelopeRoutes ({ EnvelopeRoute { 0, voicedest::filterCutoff (0), 0.3f, 0.0f, 1.0f, 0.5f, 1, -1 } });
        fx.setTrackerRoutes ({ TrackerRoute { 4, voicedest::oscPosition (1), 0.2f, 0.0f, 1.0f, 0.5f, 1, 1 } });
        // The test passes this buffer as the series return. It is longer than the 512-sample
        // blocks and cleared, so the patch reads defined silence from it.
        fx.returns[0].setSize (2, 4096);
        fx.returns[0].clear();
    }

    void setEffects (VoiceFixture& fx, const std::vector<std::pair<int, int>>& list)
    {
        fx.setNoteFxList (list);
        for (const auto& [slot, type] : list)
            for (int k = 0; k < fxrack::parameterCount (type); ++k)
                fx.setFxParameter (slot, type, k, 0.6f);
    }
} // namespace

TEST (RenderAllocation, PlayingAHeavyPatchAllocatesNothing)
{
    VoiceFixture fx (6);
    heavyPatch (fx);
    // Six voices with a limit of three notes leave room for stolen notes to sound on beside the
    // new ones, which the check for at least four active voices relies on.
    fx.synth.voiceLimit = 3;
    // Each pair is a slot and an effect type. Even rounds play this list and odd rounds the next,
    // which together cover eleven types.
    const std::vector<std::pair<int, int>> first { { 0, 21 }, { 1, 25 }, { 2, 1 }, { 3, 8 }, { 4, 12 }, { 5, 18 } };
    const std::vector<std::pair<int, int>> second { { 0, 19 }, { 1, 20 }, { 2, 22 }, { 3, 23 }, { 4, 24 } };

    juce::AudioBuffer<float> out (2, 512);
    std::array<juce::AudioBuffer<float>, 4> buses;
    for (auto& b : buses)
        b.setSize (2, 512);
    fx.context.buses.masterFilter = &buses[0];
    fx.context.buses.directOut = &buses[1];
    fx.context.buses.laneA = &buses[2];
    fx.context.buses.laneB = &buses[3];
    fx.context.buses.seriesReturn = &fx.returns[0];
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    VoiceDisplaySnapshot snapshot;

    const auto play = [&] (int round)
    {
        setEffects (fx, round % 2 == 0 ? first : second);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + round, 0.9f), 10);
        midi.addEvent (juce::MidiMessage::noteOn (1, 55 + round, 0.7f), 100);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 200);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + round), 300);

        // Counting starts after the effects are set and the MIDI buffer is filled, so it covers
        // only rendering, note calls and snapshots.
        AllocationCount counter;
        float heard = 0.0f;
        int mostVoices = 0;
        for (int block = 0; block < 4; ++block)
        {
            out.clear();
            for (auto& b : buses)
                b.clear();
            fx.synth.renderNextBlock (out, midi, 0, 512);
            heard = std::max ({ heard, out.getMagnitude (0, 512), buses[0].getMagnitude (0, 512), buses[2].getMagnitude (0, 512) });
            mostVoices = std::max (mostVoices, fx.synth.countActiveVoices());
            midi.clear();
            fx.synth.noteOn (1, 60 + block, 0.8f); // stealing at the limit of 3 notes
            fx.synth.noteOn (1, 60 + block, 0.8f); // a repeated note
            // In block 0 this releases note 59, which is not held; from block 1 on it releases the
            // note started one block earlier.
            fx.synth.noteOff (1, 60 + block - 1, 0.5f, true);
            fx.synth.captureDisplaySnapshot (snapshot);
        }
        fx.synth.monoMode = true;
        fx.synth.legatoMode = round % 2 == 0;
        fx.synth.noteOn (1, 70, 0.8f);
        fx.synth.noteOn (1, 74, 0.8f);
        fx.synth.renderNextBlock (out, midi, 0, 512);
        fx.synth.noteOff (1, 74, 0.5f, true);
        fx.synth.renderNextBlock (out, midi, 0, 512);
        // Channel 0 addresses all channels and true lets the notes ring out, so the last render
        // below runs their releases, back in poly mode for the next round.
        fx.synth.allNotesOff (0, true);
        fx.synth.monoMode = false;
        fx.synth.renderNextBlock (out, midi, 0, 512);
        EXPECT_TRUE (allFinite (out));
        const long allocations = counter.count();
        // A silent render could pass with zero allocations while proving nothing, so some output
        // must be heard.
        EXPECT_GT (heard, 0.01f);
        EXPECT_GE (mostVoices, 4);
        return allocations;
    };

    // These two counts are dropped. Rounds 0 and 1 go through both effect lists and both legato
    // settings, so rounds 2 and 3 repeat kinds of work already done once.
    play (0); // first use: function statics, pool blocks
    play (1);
    for (int round = 2; round < 4; ++round)
        EXPECT_EQ (play (round), 0) << "round " << round;
    // The buses are declared after the fixture and so are destroyed before it; clearing the
    // pointers keeps the context from referring to dead buffers.
    fx.context.buses = VoiceBusBuffers {};
}

TEST (RenderAllocation, TheCounterSeesAnAllocation)
{
    AllocationCount counter;
    auto* p = new std::vector<int> (100);
    delete p;
    // One allocation is the vector object and one its 100 ints. Without this check, a counter that
    // saw nothing would make the test above pass.
    EXPECT_GE (counter.count(), 2);
}
} // namespace brevalon::test
