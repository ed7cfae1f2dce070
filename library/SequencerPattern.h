#pragma once

#include "engine/modulation/Curves.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace brevalon
{
// One note of the pattern sequencer, timed in ticks (20160 per whole note).
struct PatternNote
{
    std::int32_t start = 0;
    std::int32_t len = 1260;
    std::int32_t pitch = 48;
    float level = 0.8f;

    bool operator== (const PatternNote&) const = default;
};

// The content of the pattern sequencer: notes and four automation lanes. A plain
// value type used on the message thread; the audio thread only ever receives
// copies of its records.
class SequencerPattern
{
public:
    static constexpr int laneCount = 4;
    static constexpr int maxNotes = 2048;
    static constexpr int maxLanePoints = 256;
    // Eight bars of 7/4, the longest sequence the sequencer offers.
    static constexpr std::int32_t spanTicks = 282240;

    SequencerPattern() = default;

    std::vector<PatternNote> notes;
    std::array<std::vector<LanePoint>, laneCount> lanes;

    // Equal when the notes and all four lanes are equal record by record.
    bool operator== (const SequencerPattern& other) const;

    // Cleans the pattern in place: drops notes outside the pitch and time span,
    // clamps the rest, sorts, and caps the note and point counts. Numbers that are
    // not finite take their defaults, so a sanitised pattern holds no NaN.
    void sanitise();

    // The same, with one flag per note (a missing flag reads as 0) that follows
    // its note: afterwards the flags hold one entry per kept note, in the new
    // order.
    void sanitise (std::vector<char>* noteFlags);

    // The JSON object form {"notes": [...], "lanes": [[...] x 4]}; does not sanitise.
    juce::var toVar() const;

    // Reads the JSON object form; the result is sanitised.
    static SequencerPattern fromVar (const juce::var& value);
};
} // namespace brevalon
