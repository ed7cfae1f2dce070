#pragma once

// Shared pieces of the note stages: the live parameter values they read, the
// per-block facts they are given, the held-note lists of the MIDI stage and an
// allocation-free way to add note events to a block's MIDI buffer.
//
// The note stages run on the audio thread. They never allocate: every list is
// reserved when its owner is built and never grows past that reserve, and MIDI
// events are only added while the buffer's reserved storage has room for them
// (an event that does not fit is dropped).

#include "engine/params/LiveValue.h"
#include "engine/params/ParameterIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace brevalon::notes
{
// The live value of one bound parameter; null when its ID did not bind.
using ParameterValue = const std::atomic<float>*;

// Bytes every note-stage MIDI buffer reserves, and the most the note stages
// ever fill one with (about 1800 three-byte events): juce::MidiBuffer does not
// tell its capacity, so the stages keep below the size they reserved.
inline constexpr int midiBufferBytes = 16384;

// Modulation destinations the note stages add to their controls.
namespace destinations
{
    inline constexpr int seqGate = 69;
    inline constexpr int seqLength = 70;
    inline constexpr int seqSwing = 71;
    inline constexpr int seqRate = 72;
    inline constexpr int lane1Rate = 73; // lanes 2 to 4 follow
    inline constexpr int grooveAmount = 77;
    inline constexpr int grooveJitter = 78;
    inline constexpr int arpGate = 79;
    inline constexpr int arpVelocity = 80;
    inline constexpr int arpVelTarget = 81;
    inline constexpr int arpVelDecay = 82;
} // namespace destinations

// Every parameter the note stages read. The processor binds it once after its
// parameter tree exists; a pointer that stays null reads as the fallback its
// stage names (0 unless said otherwise).
struct NoteParameters
{
    // Arpeggiator and groove.
    ParameterValue arpOn = nullptr;
    ParameterValue arpMode = nullptr;
    ParameterValue arpOctaves = nullptr;
    ParameterValue arpGate = nullptr;
    ParameterValue arpRateMult = nullptr;
    ParameterValue arpRepeats = nullptr;
    ParameterValue arpShift = nullptr;
    ParameterValue arpShiftCycles = nullptr;
    ParameterValue arpShiftDir = nullptr;
    ParameterValue arpVelocity = nullptr;
    ParameterValue arpVelTarget = nullptr;
    ParameterValue arpVelDecay = nullptr;
    ParameterValue grooveTemplate = nullptr;
    ParameterValue grooveAmount = nullptr;
    ParameterValue grooveJitter = nullptr;

    // Pattern sequencer.
    ParameterValue seqLength = nullptr;
    ParameterValue seqSignature = nullptr;
    ParameterValue seqRate = nullptr;
    ParameterValue seqTrigger = nullptr;
    ParameterValue seqFollow = nullptr;
    ParameterValue seqNotes = nullptr;
    ParameterValue seqGate = nullptr;
    ParameterValue seqLegato = nullptr;
    ParameterValue seqSwing = nullptr;

    // Automation lanes 1 to 4.
    std::array<ParameterValue, 4> laneLevel {};
    std::array<ParameterValue, 4> laneBipolar {};
    std::array<ParameterValue, 4> laneRate {};
    std::array<ParameterValue, 4> laneLength {};
    std::array<ParameterValue, 4> laneTrigger {};
    std::array<ParameterValue, 4> laneLoop {};

    // Chords, scales and key split.
    ParameterValue chordOn = nullptr;
    ParameterValue chordType = nullptr;
    ParameterValue chordInversion = nullptr;
    ParameterValue keySplitOn = nullptr;
    ParameterValue keySplitNote = nullptr;
    ParameterValue scaleRoot = nullptr;
    ParameterValue scaleType = nullptr;

    // Velocity stage.
    ParameterValue velocityCurve = nullptr;

    // Binds every field through lookup, a callable taking the parameter ID
    // (const juce::String&) and returning its live value or null.
    template <typename Lookup>
    void bind (Lookup&& lookup)
    {
        const auto get = [&lookup] (const juce::String& id) -> ParameterValue { return lookup (id); };

        arpOn = get ("arp-on");
        arpMode = get ("arp-mode");
        arpOctaves = get ("arp-octaves");
        arpGate = get ("arp-gate");
        arpRateMult = get ("arp-rate-mult");
        arpRepeats = get ("arp-repeats");
        arpShift = get ("arp-shift");
        arpShiftCycles = get ("arp-shift-cycles");
        arpShiftDir = get ("arp-shift-dir");
        arpVelocity = get ("arp-velocity");
        arpVelTarget = get ("arp-vel-target");
        arpVelDecay = get ("arp-vel-decay");
        grooveTemplate = get ("groove-template");
        grooveAmount = get ("groove-amount");
        grooveJitter = get ("groove-jitter");

        seqLength = get ("seq-length");
        seqSignature = get ("seq-signature");
        seqRate = get ("seq-rate");
        seqTrigger = get ("seq-trigger");
        seqFollow = get ("seq-follow");
        seqNotes = get ("seq-notes");
        seqGate = get ("seq-gate");
        seqLegato = get ("seq-legato");
        seqSwing = get ("seq-swing");

        for (size_t i = 0; i < 4; ++i)
        {
            const juce::String lane = "lane" + juce::String ((int) i + 1);
            laneLevel[i] = get (lane + "-level");
            laneBipolar[i] = get (lane + "-bipolar");
            laneRate[i] = get (lane + "-rate");
            laneLength[i] = get (lane + "-length");
            laneTrigger[i] = get (lane + "-trigger");
            laneLoop[i] = get (lane + "-loop");
        }

        chordOn = get ("chord-on");
        chordType = get ("chord-type");
        chordInversion = get ("chord-inversion");
        keySplitOn = get ("key-split-on");
        keySplitNote = get ("key-split-note");
        scaleRoot = get ("scale-root");
        scaleType = get ("scale-type");

        velocityCurve = get ("velocity-curve");
    }
};

// What the note stages need to know about the block being rendered.
struct BlockInfo
{
    int numSamples = 0;
    double sampleRate = 44100.0;
    double tempo = 120.0;      // BPM of this block
    double hostBeat = -1.0;    // beat position at the block start, -1 when none
    int transportMode = 0;     // 0 no host position, 1 host playing, 2 host stopped
    // The first bank of global modulation (one value per destination), as the
    // previous block's global modulation step published it; may be null.
    const std::atomic<float>* globalModulation = nullptr;
    int globalModulationCount = 0;

    // The published modulation of one destination; 0 when there is none.
    float modulation (int destination) const noexcept;
};

// One held or latched key: note 0 to 127 and velocity 0 to 1 (MIDI velocity / 127).
struct HeldNote
{
    std::int32_t note = 0;
    float velocity = 0.0f;

    bool operator== (const HeldNote&) const = default;
};

// The note lists the MIDI stage keeps and the players read. Built (and
// reserved) on the message thread; only the audio thread touches them after.
struct NoteLists
{
    static constexpr int heldCapacity = 128;
    static constexpr int arpInputCapacity = 256;

    NoteLists();

    std::vector<HeldNote> heldNotes; // the keys physically down, in the order pressed
    std::vector<HeldNote> arpNotes;  // the notes the players use (held, or the latched chord)
    std::vector<HeldNote> arpInput;  // this block's copy of arpNotes for the arpeggiator
    std::int32_t firstNoteSample = -1; // offset of the note-on that made arpNotes non-empty, -1 when none
    bool keyTriggered = false;         // any note-on this block; the lane player clears it

    // arpInput = arpNotes, within arpInput's reserve.
    void snapshotArpInput() noexcept;
};

//==============================================================================
// Reading parameters.

// The value behind a pointer, or fallback when it is null or not finite.
inline float readValue (ParameterValue value, float fallback) noexcept
{
    return params::readOr (value, fallback);
}

// clamp(value + the block's modulation of destination, 0, 1).
float readModulated (ParameterValue value, float fallback, const BlockInfo& block, int destination) noexcept;

// Choice index of a normalised value among count choices.
inline int choiceIndex (float value, int count) noexcept
{
    return choiceIndexFromNormalised (value, count);
}

inline bool isOn (ParameterValue value, bool fallback) noexcept
{
    return params::readOr (value, fallback ? 1.0f : 0.0f) > 0.5f;
}

//==============================================================================
// Adding events without allocating.

// Reserves a note-stage MIDI buffer (message thread).
inline void reserveMidiBuffer (juce::MidiBuffer& buffer)
{
    buffer.ensureSize ((size_t) midiBufferBytes);
}

// Adds one MIDI message at sampleOffset when the buffer (reserved with
// reserveMidiBuffer) has room for it; false (nothing added) otherwise.
bool addMidiEvent (juce::MidiBuffer& buffer, const std::uint8_t* bytes, int numBytes, int sampleOffset) noexcept;

// A note-on (velocity 0 to 127) or a note-off (velocity 0) on channel 1 to 16.
bool addNoteOn (juce::MidiBuffer& buffer, int channel, int note, int velocity, int sampleOffset) noexcept;
bool addNoteOff (juce::MidiBuffer& buffer, int channel, int note, int sampleOffset) noexcept;

// Copies a message (of any length) when it fits.
bool addMidiMessage (juce::MidiBuffer& buffer, const juce::MidiMessageMetadata& event) noexcept;
} // namespace brevalon::notes
