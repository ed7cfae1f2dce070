/*
 * Reads modulated controls and appends MIDI messages to buffers whose storage is already reserved.
 * The note-on, note-off and copy helpers build or unpack a message and pass it to addMidiEvent,
 * which alone decides whether it fits. Its false result reaches the caller, so a player can avoid
 * tracking a note that was never written.
 */
#include "engine/processor/notes/NoteEvents.h"

#include <algorithm>

namespace brevalon::notes
{
float BlockInfo::modulation (int destination) const noexcept
{
    if (globalModulation == nullptr || destination < 0 || destination >= globalModulationCount)
        return 0.0f;

    return params::finiteOr (globalModulation[destination].load (std::memory_order_relaxed), 0.0f);
}

NoteLists::NoteLists()
{
    heldNotes.reserve ((size_t) heldCapacity);
    arpNotes.reserve ((size_t) heldCapacity);
    arpInput.reserve ((size_t) arpInputCapacity);
}

void NoteLists::snapshotArpInput() noexcept
{
    // Copying at most the reserved capacity keeps assign from reallocating on the audio thread; a
    // longer list loses its tail.
    const auto count = std::min (arpNotes.size(), arpInput.capacity());
    arpInput.assign (arpNotes.begin(), arpNotes.begin() + (std::ptrdiff_t) count);
}

float readModulated (ParameterValue value, float fallback, const BlockInfo& block, int destination) noexcept
{
    return std::clamp (params::readOr (value, fallback) + block.modulation (destination), 0.0f, 1.0f);
}

bool addMidiEvent (juce::MidiBuffer& buffer, const std::uint8_t* bytes, int numBytes, int sampleOffset) noexcept
{
    if (bytes == nullptr || numBytes < 1)
        return false;

    // Each event is stored as its sample position, its size and its bytes.
    const int needed = numBytes + (int) sizeof (std::int32_t) + (int) sizeof (std::uint16_t);
    // A three-byte message costs 3 + 4 + 2 = 9 bytes, so 1820 of them fill 16380 bytes and the
    // next is refused.
    if (buffer.data.size() + needed > midiBufferBytes)
        return false;

    return buffer.addEvent (bytes, numBytes, sampleOffset);
}

bool addNoteOn (juce::MidiBuffer& buffer, int channel, int note, int velocity, int sampleOffset) noexcept
{
    // The low four bits hold the channel counted from 0: channel 1 gives 0x90 and channel 16 gives
    // 0x9f. MIDI receivers treat velocity 0 here as a note-off.
    const std::uint8_t bytes[3] { (std::uint8_t) (0x90 | ((std::clamp (channel, 1, 16) - 1) & 0x0f)),
                                  (std::uint8_t) std::clamp (note, 0, 127),
                                  (std::uint8_t) std::clamp (velocity, 0, 127) };
    return addMidiEvent (buffer, bytes, 3, sampleOffset);
}

bool addNoteOff (juce::MidiBuffer& buffer, int channel, int note, int sampleOffset) noexcept
{
    const std::uint8_t bytes[3] { (std::uint8_t) (0x80 | ((std::clamp (channel, 1, 16) - 1) & 0x0f)),
                                  (std::uint8_t) std::clamp (note, 0, 127),
                                  0 };
    return addMidiEvent (buffer, bytes, 3, sampleOffset);
}

bool addMidiMessage (juce::MidiBuffer& buffer, const juce::MidiMessageMetadata& event) noexcept
{
    return addMidiEvent (buffer, event.data, event.numBytes, event.samplePosition);
}
} // namespace brevalon::notes
