#pragma once

// A render context filled the way the processor's parameter binding fills it:
// a parameter tree made from the product's layout, every voice parameter
// pointer bound by ID, the modulation arrays, pools and activity arrays a
// processor owns, and a JUCE synthesiser with voices pointing at the context.
// Parameters the layout does not have yet stay unbound (their defaults apply)
// until a test sets them; then the fixture binds a value of its own.

#include "engine/modulation/Graph.h"
#include "engine/modulation/GraphRender.h"
#include "engine/params/ParameterLayout.h"
#include "engine/voice/BrevalonSynthesiser.h"
#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/BufferPool.h"
#include "engine/voice/MemoryPages.h"
#include "engine/voice/VoiceRenderContext.h"
#include "engine/wavetables/WaveTable.h"

#include "support/ParameterOnlyProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brevalon::test
{
// Synthetic wave slots for tests: 0 a sine, 1 a band-limited saw, 2 four frames
// whose frame f is the sine of harmonic f + 1. Other slots read as slot 0,
// except slot 72, which is "not built yet" (null).
const WaveTable* fixtureWaveTable (int slot);

struct VoiceFixture
{
    explicit VoiceFixture (int voiceCount = 1, double sampleRate = 48000.0);
    ~VoiceFixture();

    // Normalised value of a parameter (switches: > 0.5 is on).
    void set (const juce::String& id, float value);
    // Choice entry index of n entries.
    void setChoice (const juce::String& id, int index, int entries) { set (id, (static_cast<float> (index) + 0.5f) / static_cast<float> (entries)); }
    float get (const juce::String& id) const;
    bool isInLayout (const juce::String& id) const;
    // Every parameter ID the context binds.
    std::vector<juce::String> boundIds() const;

    // A clean patch: one oscillator alone at full level with a sustaining
    // amplitude envelope, no unison, no copy width, everything else silent.
    void soloOscillator (int oscillator, int wave = 0);

    BrevalonVoice& voice (int index = 0) const { return *voices[(size_t) index]; }
    void noteOn (int note, float velocity = 1.0f, int channel = 1);
    void noteOff (int note, bool allowTailOff = true, int channel = 1);
    // A pitch-wheel message (0..16383), delivered at the start of the next render.
    void pitchWheel (int value) { pendingMidi.addEvent (juce::MidiMessage::pitchWheel (1, value), 0); }
    // Renders samples in blocks; stereo.
    juce::AudioBuffer<float> render (int samples, int blockSize = 256);

    // The voice buses over a whole render (master filter, direct out, lane A,
    // lane B), each `channels` wide, and the returns the voices read.
    struct Rendered
    {
        juce::AudioBuffer<float> output;
        std::array<juce::AudioBuffer<float>, 4> buses;
    };
    Rendered renderWithBuses (int samples, int blockSize = 256, int busChannels = 2, int outputChannels = 2);
    // Return buffers (0 shared series/master/output, 1 lane A, 2 lane B), read
    // from the block start in renderWithBuses; empty ones are not offered.
    std::array<juce::AudioBuffer<float>, 3> returns;

    // Per-note effects: parameter k of `type` in effect slot `slot`, and the list.
    void setFxParameter (int slot, int type, int k, float value);
    void setNoteFxList (const std::vector<std::pair<int, int>>& slotsAndTypes);

    // Route lists (copied, published with their counts and route bytes).
    void setTrackerRoutes (std::vector<TrackerRoute> routes);
    void setRandomRoutes (std::vector<RandomRoute> routes);
    void setEnvelopeRoutes (std::vector<EnvelopeRoute> routes);
    void refreshRouteBytes();
    void setGlobal (int destination, float value)
    {
        globalModulation[(size_t) destination].store (value);
        refreshRouteBytes();
    }

    double sampleRate;
    ProductParameterHolder parameters;
    VoiceRenderContext context;
    ParameterCache cache;
    BufferPool largePool { 8, BufferPool::largeBlockBytes };
    BufferPool smallPool { 8, BufferPool::smallBlockBytes };
    std::array<std::atomic<int32_t>, 3> selectedWaves {};
    std::array<std::atomic<float>, voiceDestinationCount> globalModulation {};
    std::array<uint8_t, voiceDestinationCount> routeBytes {};
    std::array<std::atomic<float>, voiceSourceSlotCount> sourceActivity {};
    std::array<std::atomic<float>, 3> filterActivity {};
    std::array<EnvelopeNodes, voiceEnvelopeCount> envelopeNodes {};
    std::array<std::array<CurveNode, 64>, 4> trackerNodes {};
    std::array<std::atomic<int32_t>, 4> trackerNodeCounts {};
    double tempo = 120.0;
    std::vector<TrackerRoute> trackerRoutes;
    std::vector<RandomRoute> randomRoutes;
    std::vector<EnvelopeRoute> envelopeRoutes;
    std::array<std::array<std::atomic<float>, 159>, 6> fxValues {};
    std::array<std::array<ParameterPointer, 159>, 6> fxPointers {};
    int noteFxRingLength = 0;
    ZeroedFloats noteFxRings;

    // The patch graph: none until a test publishes one (then the voices route by
    // it; without one every source goes straight to the series lane).
    void publishGraph (const Graph& graph);
    // The graph the current parameters imply (Graph::buildDefault).
    void publishDefaultGraph();

    BrevalonSynthesiser synth;
    GraphRenderBuffer graphBuffer;
    std::vector<BrevalonVoice*> voices;
    juce::MidiBuffer pendingMidi;

private:
    std::map<std::string, std::vector<ParameterPointer*>> fields;
    std::map<std::string, std::unique_ptr<std::atomic<float>>> ownValues;
};
} // namespace brevalon::test
