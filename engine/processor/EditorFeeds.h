#pragma once

#include "engine/processor/notes/NoteEvents.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

// The live data the editor and the audio thread hand each other: notes and wheel
// moves posted to the audio thread, the scope and MIDI-activity
// feeds, the macro names and polarity switch, and MIDI learn.
namespace brevalon
{
//==============================================================================
// The editor's notes and wheel moves on their way to the audio thread: one
// writer (the message thread), one reader (the audio thread), no lock.
//
// Each event keeps the time it was posted. A block places the events posted
// since the block before in proportion to when they were posted within that
// time: at the block's end when the time was shorter than the block, squeezed
// into the block when it was longer (at most the last 32 blocks' worth of time:
// events posted before that are dropped, as are events posted more than a
// second before the newest). At most one note buffer's worth of three-byte
// events waits at once: beyond it the newest are dropped, as the host's events
// beyond the block's buffer are, so that taking them never grows a buffer on
// the audio thread.
class EditorMidiQueue
{
public:
    // The most events that wait at once: as many three-byte events as one note
    // buffer holds (each takes its sample position and size there too).
    static constexpr int capacity = notes::midiBufferBytes / (3 + (int) sizeof (std::int32_t) + (int) sizeof (std::uint16_t));

    // While no block is taken (preparing to play): the rate blocks run at;
    // what waits is forgotten and the time since the last block starts now.
    void reset (double sampleRate) noexcept;
    void reset (double sampleRate, double nowMs) noexcept;

    // Message thread: queues a message of one to three bytes, stamped with the
    // time it is posted (Time::getMillisecondCounterHiRes), unless the queue is
    // full; false when it was dropped.
    bool post (const juce::MidiMessage& message) noexcept;
    bool post (const juce::MidiMessage& message, double postedMs) noexcept;

    // Audio thread: adds the events posted since the last block to destination
    // (a reserved note buffer; an event that does not fit is dropped), placed
    // in a block of numSamples taken now.
    void take (juce::MidiBuffer& destination, int numSamples) noexcept;
    void take (juce::MidiBuffer& destination, int numSamples, double nowMs) noexcept;

private:
    struct Event
    {
        double postedMs = 0.0;
        std::uint8_t size = 0;
        std::array<std::uint8_t, 3> bytes {};
    };

    juce::AbstractFifo fifo { capacity + 1 };
    std::array<Event, (size_t) capacity + 1> events {};
    // The audio thread's own (and reset's, while no block runs).
    double rate = 44100.0;
    double lastTakeMs = 0.0;
};

// Each builds one channel-1 message; posted, it sounds in the audio callback's
// next block.
juce::MidiMessage makeNoteOn (int note, float velocity);    // note clamped to 0..127, velocity 0..1 to 0..127
juce::MidiMessage makeNoteOff (int note);                   // release velocity 0
juce::MidiMessage makePitchWheel (float position);          // -1..1 to 0..16383, centre 8192
juce::MidiMessage makeModWheel (float amount);              // controller 1, 0..1 to 0..127

void postNoteOn (EditorMidiQueue& queue, int note, float velocity);
void postNoteOff (EditorMidiQueue& queue, int note);
void postPitchWheel (EditorMidiQueue& queue, float position);
void postModWheel (EditorMidiQueue& queue, float amount);

//==============================================================================
// Scope feed: mono samples of the final output, (left + right) / 2, from the
// audio thread to the editor. One writer (audio thread), one reader (message
// thread), no lock. Holds at most capacity - 1 samples; a full feed drops the
// rest of the block.
class ScopeFeed
{
public:
    static constexpr int capacity = 8192;

    // Audio thread. Writes nothing unless editorOpen is true.
    void push (const juce::AudioBuffer<float>& output, int numSamples, bool editorOpen) noexcept;

    // Message thread. Copies up to maxCount samples, oldest first, and releases
    // them; returns the number copied.
    int read (float* destination, int maxCount) noexcept;

    int numReady() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<float, (size_t) capacity> ring {};
};

// One note-on or note-off seen by the MIDI stage.
struct MidiActivity
{
    std::uint8_t kind = 0;  // 1 note on, 0 note off
    std::uint8_t note = 0;  // 0..127
    float value = 0.0f;     // note on: velocity / 127; note off: 0
};

// MIDI activity feed: note records from the audio thread to the editor, one
// writer, one reader, no lock; at most capacity - 1 held, a full feed drops the
// record.
class MidiActivityFeed
{
public:
    static constexpr int capacity = 256;

    // Audio thread. Writes nothing unless editorOpen is true.
    void push (std::uint8_t kind, int note, float value, bool editorOpen) noexcept;

    // Message thread. Copies up to maxCount records, oldest first, and releases them.
    int read (MidiActivity* destination, int maxCount) noexcept;

    int numReady() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<MidiActivity, (size_t) capacity> ring {};
};

//==============================================================================
// Macro names: eight display names guarded by the processor lock.
using MacroNames = std::array<juce::String, 8>;

// Stores the trimmed name under lock and then counts a state change; an index
// outside 0..7 changes nothing.
void setMacroName (MacroNames& names, juce::CriticalSection& lock, std::atomic<std::uint64_t>& stateRevision,
                   int index, const juce::String& name);

// A copy of the name under lock; empty for an index outside 0..7.
juce::String getMacroName (const MacroNames& names, const juce::CriticalSection& lock, int index);

// Switches macro index (0..7) between unipolar and bipolar, moving its value so
// that its knob position keeps its meaning (bipolar centre = unipolar 0); each
// parameter is set inside its own host change gesture. Missing parameters or an
// index outside 0..7 change nothing.
void toggleMacroPolarity (juce::AudioProcessorValueTreeState& parameters, int index);

//==============================================================================
// MIDI learn: the audio thread publishes the learn slot (0..3) and the
// controller it heard as one atomic value; the message thread takes it whole
// and writes the slot's parameters. A reader never sees one without the other.
class MidiLearnState
{
public:
    // Audio thread: stores slot and controller when no learn is pending; false
    // (nothing stored) while one is.
    bool publish (std::int32_t slot, std::int32_t controller) noexcept
    {
        auto expected = none;
        return pending.compare_exchange_strong (expected, pack (slot, controller));
    }

    // Message thread: takes the pending learn, leaving none; {-1, -1} when none was.
    std::pair<std::int32_t, std::int32_t> take() noexcept
    {
        const auto value = pending.exchange (none);
        if (value == none)
            return { -1, -1 };
        return { (std::int32_t) (value >> 32), (std::int32_t) (std::uint32_t) (value & 0xffffffff) };
    }

    bool isPending() const noexcept { return pending.load() != none; }

private:
    static constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();

    static std::int64_t pack (std::int32_t slot, std::int32_t controller) noexcept
    {
        return (std::int64_t) (((std::uint64_t) (std::uint32_t) slot << 32) | (std::uint32_t) controller);
    }

    std::atomic<std::int64_t> pending { none };
    static_assert (std::atomic<std::int64_t>::is_always_lock_free);
};

// Normalised value of a "ccN-number" parameter selecting controller (-1 none, 0..127).
float ccNumberToValue (int controller) noexcept;

// The controller a "ccN-number" value selects: -1 none, 0..127.
int ccValueToNumber (float value) noexcept;

// Message thread (the processor's asynchronous update): takes the pending learn
// (none is left pending afterwards), and when it names a slot 0..3 and a controller
// stores the controller in "cc<slot+1>-number" and turns "cc<slot+1>-learn" off.
// True when a learn was applied.
bool applyPendingMidiLearn (MidiLearnState& learn, juce::AudioProcessorValueTreeState& parameters);
} // namespace brevalon
