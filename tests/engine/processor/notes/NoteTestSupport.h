#pragma once

// Helpers of the note-stage tests: parameter values the tests set by ID,
// reserved MIDI buffers, and the note events of a buffer as plain records that
// compare and print.

#include "engine/processor/notes/NoteEvents.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace brevalon::notes::test
{
// One MIDI event: sample offset, status byte (type and channel), note, velocity.
struct Event
{
    int sample = 0;
    int status = 0;
    int note = 0;
    int velocity = 0;

    bool operator== (const Event&) const = default;
};

inline std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << "{" << e.sample << ", 0x" << std::hex << e.status << std::dec << ", " << e.note << ", " << e.velocity
              << "}";
}

inline Event on (int sample, int note, int velocity, int channel = 1)
{
    return { sample, 0x90 | (channel - 1), note, velocity };
}

inline Event off (int sample, int note, int channel = 1)
{
    return { sample, 0x80 | (channel - 1), note, 0 };
}

// Every event of a buffer, each shifted by offset (to join blocks).
inline void appendEvents (std::vector<Event>& out, const juce::MidiBuffer& buffer, int offset = 0)
{
    for (const auto event : buffer)
    {
        Event e;
        e.sample = event.samplePosition + offset;
        e.status = event.numBytes > 0 ? event.data[0] : 0;
        e.note = event.numBytes > 1 ? event.data[1] : 0;
        e.velocity = event.numBytes > 2 ? event.data[2] : 0;
        out.push_back (e);
    }
}

inline std::vector<Event> eventsOf (const juce::MidiBuffer& buffer, int offset = 0)
{
    std::vector<Event> out;
    appendEvents (out, buffer, offset);
    return out;
}

// Only the note-ons (velocity above 0), as pitches.
inline std::vector<int> noteOnPitches (const std::vector<Event>& events)
{
    std::vector<int> pitches;
    for (const auto& e : events)
        if ((e.status & 0xf0) == 0x90 && e.velocity > 0)
            pitches.push_back (e.note);
    return pitches;
}

inline juce::MidiBuffer reservedBuffer()
{
    juce::MidiBuffer buffer;
    reserveMidiBuffer (buffer);
    return buffer;
}

// Live parameter values by ID. IDs never set stay unbound (null).
class Parameters
{
public:
    Parameters& set (const juce::String& id, float value)
    {
        auto& slot = values[id];
        if (slot == nullptr)
            slot = std::make_unique<std::atomic<float>> (value);
        else
            slot->store (value);
        rebind();
        return *this;
    }

    // The value that selects choice index of count choices.
    Parameters& choose (const juce::String& id, int index, int count)
    {
        return set (id, ((float) index + 0.5f) / (float) count);
    }

    const NoteParameters& bound() const { return parameters; }
    operator const NoteParameters&() const { return parameters; } // NOLINT

private:
    void rebind()
    {
        parameters.bind ([this] (const juce::String& id) -> std::atomic<float>* {
            auto found = values.find (id);
            return found == values.end() ? nullptr : found->second.get();
        });
    }

    std::map<juce::String, std::unique_ptr<std::atomic<float>>> values;
    NoteParameters parameters;
};

inline BlockInfo blockOf (int numSamples, double sampleRate = 48000.0, double tempo = 120.0)
{
    BlockInfo block;
    block.numSamples = numSamples;
    block.sampleRate = sampleRate;
    block.tempo = tempo;
    return block;
}
} // namespace brevalon::notes::test
