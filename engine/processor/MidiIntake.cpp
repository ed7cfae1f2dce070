// The MIDI stage: the first note stage of the callback. It keeps the held and
// latched notes the players use, records the performance controllers, detects
// MIDI learn, reports note activity to the editor and passes on what should
// reach the voices directly.

#include "engine/processor/BrevalonProcessor.h"

#include "engine/params/LiveValue.h"

#include <algorithm>
#include <cmath>

using namespace brevalon;

namespace
{
using params::readOr;

bool contains (const std::vector<notes::HeldNote>& list, int note) noexcept
{
    return std::any_of (list.begin(), list.end(), [note] (const notes::HeldNote& h) { return h.note == note; });
}

// Appends within the list's reserve: the audio thread never grows a list.
void appendOnce (std::vector<notes::HeldNote>& list, const notes::HeldNote& entry) noexcept
{
    if (! contains (list, entry.note) && list.size() < list.capacity())
        list.push_back (entry);
}

void removeAll (std::vector<notes::HeldNote>& list, int note) noexcept
{
    list.erase (std::remove_if (list.begin(), list.end(), [note] (const notes::HeldNote& h) { return h.note == note; }),
                list.end());
}
} // namespace

void BrevalonProcessor::processMidiInput (const juce::MidiBuffer& input, juce::MidiBuffer& notes, bool arpOn,
                                          bool latch, bool sequencerActive) noexcept
{
    auto& lists = notePlayers.lists;
    lists.firstNoteSample = -1;
    const bool playersInCharge = arpOn || sequencerActive;

    for (const auto event : input)
    {
        // Read from the raw bytes: building a juce::MidiMessage of a long
        // system-exclusive event would allocate.
        const auto* data = event.data;
        const int size = event.numBytes;
        const int s = event.samplePosition;
        const int status = size > 0 ? data[0] : 0;
        const int kind = status & 0xf0;
        const auto byte = [data, size] (int i) { return i < size ? (int) (data[i] & 0x7f) : 0; };
        const bool channelMessage = status >= 0x80 && status < 0xf0;
        bool isNote = false;

        if (channelMessage && kind == 0xb0 && size >= 3)
        {
            const int c = byte (1);
            const int v = byte (2);

            // All notes off / all sound off: the lists and both players'
            // sounding notes are forgotten (the event itself still passes).
            if (c == 120 || c == 123)
            {
                lists.heldNotes.clear();
                lists.arpNotes.clear();
                notePlayers.allNotesController();
            }

            // Mod wheel, expression and the learnable controllers.
            if (c == 1)
            {
                controllers.modWheel.exchange (static_cast<float> (v) / 127.0f);
                controllers.modWheelReceived.store (true);
            }
            else if (c == 11)
            {
                controllers.expression.exchange (static_cast<float> (v) / 127.0f);
            }

            // Learn: the first slot in order whose learn switch is on takes
            // the controller while no learn is pending (the message thread's
            // poll sees it pending and applies it); then the slots' values.
            for (int i = 0; i < 4; ++i)
            {
                const auto* learn = ccParameters.learn[(size_t) i];
                if (readOr (learn, 0.0f) > 0.5f)
                    midiLearn.publish (i, c);
                const auto* number = ccParameters.number[(size_t) i];
                if (ccValueToNumber (readOr (number, 0.0f)) == c)
                    ccValues[(size_t) i].exchange (static_cast<float> (v) / 127.0f);
            }
        }
        else if (channelMessage && kind == 0x90 && size >= 3 && byte (2) > 0)
        {
            // Note-on.
            isNote = true;
            const int n = byte (1);
            const float velocity = static_cast<float> (byte (2)) / 127.0f;
            pushMidiActivity (1, n, velocity);
            lists.keyTriggered = true;
            if (latch && lists.heldNotes.empty())
                lists.arpNotes.clear();
            appendOnce (lists.heldNotes, { n, velocity });
            const bool wasEmpty = lists.arpNotes.empty();
            appendOnce (lists.arpNotes, { n, velocity });
            if (wasEmpty && ! lists.arpNotes.empty() && lists.firstNoteSample < 0)
                lists.firstNoteSample = s;
        }
        else if (channelMessage && (kind == 0x80 || kind == 0x90) && size >= 3)
        {
            // A note-off, or a note-on with velocity 0.
            isNote = true;
            const int n = byte (1);
            pushMidiActivity (0, n, 0.0f);
            removeAll (lists.heldNotes, n);
            if (! latch)
                removeAll (lists.arpNotes, n);
        }
        else if (channelMessage && kind == 0xe0 && size >= 3)
        {
            // Pitch bend, -1 to 1.
            const int value = byte (1) | (byte (2) << 7);
            const float bend = static_cast<float> (value - 8192) / 8191.0f;
            controllers.pitchBendValue.exchange (std::clamp (bend, -1.0f, 1.0f));
        }
        else if (channelMessage && kind == 0xa0 && size >= 3)
        {
            // Polyphonic aftertouch, then channel pressure.
            controllers.aftertouch.exchange (static_cast<float> (byte (2)) / 127.0f);
            controllers.aftertouchReceived.store (true);
        }
        else if (channelMessage && kind == 0xd0 && size >= 2)
        {
            controllers.aftertouch.exchange (static_cast<float> (byte (1)) / 127.0f);
            controllers.aftertouchReceived.store (true);
        }

        // While a player is in charge the played notes only steer it.
        if (! (isNote && playersInCharge))
            notes::addMidiMessage (notes, event);
    }
}

void BrevalonProcessor::snapshotArpInput() noexcept
{
    notePlayers.snapshotArpInput();
}
