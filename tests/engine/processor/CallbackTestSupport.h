#pragma once

// Pieces the audio callback tests share: a prepared processor that renders
// blocks with scripted MIDI, a play head the tests move by hand, and routes set
// by name.

#include "tests/engine/processor/ProcessorTestsSupport.h"

#include "engine/params/ModulationTables.h"
#include "support/BufferChecks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brevalon::test
{
// A host position the test sets before each block; no position at all when
// `present` is false.
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    bool present = true;
    std::optional<double> bpm;
    std::optional<double> ppq;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        if (ppq)
            info.setPpqPosition (*ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

// One MIDI event of a script: sample offset within its block and the message.
struct ScriptEvent
{
    int sample = 0;
    juce::MidiMessage message;
};

inline ScriptEvent noteOn (int sample, int note, int velocity = 100)
{
    return { sample, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) };
}

inline ScriptEvent noteOff (int sample, int note)
{
    return { sample, juce::MidiMessage::noteOff (1, note) };
}

inline ScriptEvent controller (int sample, int number, int value)
{
    return { sample, juce::MidiMessage::controllerEvent (1, number, value) };
}

// A prepared processor, rendering offline, and the buffers to call its callback with.
class CallbackRig
{
public:
    explicit CallbackRig (double sampleRate = 48000.0, int blockSize = 256)
        : processor (makeProcessor()), rate (sampleRate), block (blockSize)
    {
        processor->prepareToPlay (rate, block);
        // Offline, every block finds its waves built (in real time the builder
        // thread may not have made them yet, and the voices would stay silent).
        processor->setNonRealtime (true);
        buffer.setSize (std::max (2, processor->getTotalNumOutputChannels()), block);
        midi.ensureSize (8192);
    }

    BrevalonProcessor& p() { return *processor; }

    // Renders one block of n samples (the prepared size by default) with the
    // events, and returns the block's main output.
    const juce::AudioBuffer<float>& render (const std::vector<ScriptEvent>& events = {}, int n = -1)
    {
        const int samples = n < 0 ? block : n;
        buffer.setSize (buffer.getNumChannels(), samples, false, false, true);
        buffer.clear();
        midi.clear();
        for (const auto& e : events)
            midi.addEvent (e.message, e.sample);
        processor->processBlock (buffer, midi);
        return buffer;
    }

    // Renders blocks until at least `samples` samples have passed.
    void renderFor (int samples)
    {
        for (int done = 0; done < samples; done += block)
            render();
    }

    void set (const juce::String& id, float value) { setNormalised (*processor, id, value); }
    // Sets a choice parameter to entry i of count.
    void setChoice (const juce::String& id, int i, int count) { set (id, (static_cast<float> (i) + 0.5f) / static_cast<float> (count)); }

    bool route (const juce::String& source, const juce::String& destination, float amount)
    {
        return processor->matrix.setRouteAmount (source, destination, amount);
    }

    static int destination (const juce::String& name) { return modulationIndex (name, modulationDestinations); }
    static int source (const juce::String& name) { return modulationIndex (name, modulationSources); }

    // The per-sample global modulation of a destination in the last block.
    float modulationAt (const juce::String& name, int sample)
    {
        return processor->modulationBuffer.getSample (destination (name), sample);
    }

    float sourceValue (const juce::String& name) { return processor->matrix.sourceValues[(size_t) source (name)].load(); }

    std::unique_ptr<BrevalonProcessor> processor;
    double rate;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace brevalon::test
