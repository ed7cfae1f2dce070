#pragma once

// The compact text forms the built-in patterns are written in, their parsers,
// and the builders that generate regular texts and settings while the table
// of built-in patterns is made.
//
// Time in both text forms is counted in steps of a sixteenth note (1260
// ticks); a step may be fractional ("8.667"). A note text is a list of tokens
// "step:name[:length[:velocity]]" separated by spaces; a lane text a list of
// "step:value[:mark[:tension]]" with the marks "c" (curve), "h" (hold) and
// "l" (line).

#include "library/SequencerPattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace brevalon::patternstorage
{
// One pattern setting: a parameter id and its normalised value (0 to 1).
struct PatternSetting
{
    juce::String id;
    float value = 0.0f;
};

// One built-in pattern as the program carries it.
struct FactoryPattern
{
    juce::String name;
    juce::String category;
    juce::String noteText;                // empty for rows that play only the arpeggiator or lanes
    std::array<juce::String, 4> laneTexts; // lanes 1 to 4; an empty text is an empty lane
    std::vector<PatternSetting> settings; // in row order
};

//==== Parsers ====================================================================
// The notes of a note text, in text order; malformed tokens are skipped.
// Nothing is clamped or sorted here (the pattern is sanitised afterwards).
std::vector<PatternNote> parseNoteText (const juce::String& text);

// The points of a lane text, in text order.
std::vector<LanePoint> parseLaneText (const juce::String& text);

// A note name ("C3", "D#2", "Eb3") as a MIDI pitch from 24 to 84; C3 is 48,
// middle C (60) is C4. An unrecognised letter gives 48.
int parseNoteName (const juce::String& name);

//==== Builders ===================================================================
// An even run of count notes across span steps from first: note i takes names[i
// mod names] and velocities[i mod velocities] and lasts lengthFactor times the
// spacing. Both lists need at least one element.
juce::String noteRun (double first, double span, int count, const juce::StringArray& names,
                      std::initializer_list<float> velocities, double lengthFactor);

// A Euclidean rhythm of hits spread over cycles of steps, written out for
// totalSteps: one-step C3 notes, the first hit of each cycle at accent, the
// others at 0.7.
juce::String euclidNotes (int hits, int steps, int totalSteps, float accent);

// A stepped lane: one hold point per step with the given values.
juce::String laneFromValues (std::initializer_list<float> values);

// Groove template (0 "Straight", 1 "Swing", 2 "MPC", 3 "Human"), amount and jitter.
std::vector<PatternSetting> grooveSettings (int templateIndex, float amount, float jitter);

// Arpeggiator shift in semitones (-12 to 12), cycles (1 to 8) and direction
// (0 "Up", 1 "Down", 2 "Up/Down", 3 "Random").
std::vector<PatternSetting> arpShiftSettings (int shift, int cycles, int direction);

// first, then the elements of second in order.
std::vector<PatternSetting> joinSettings (std::vector<PatternSetting> first, const std::vector<PatternSetting>& second);

// The normalised value of choice i of n: the middle of its band; 0 when n is 0 or less.
float choiceValue (int index, int count);

//==== Setting makers =============================================================
// Each makes one setting from a musical quantity. Lane makers take the lane
// number, 1 to 4.
namespace settings
{
    // Lengths in bars (one step is 1/16 of a bar).
    PatternSetting seqLength (float bars);
    PatternSetting laneLength (int lane, float bars);

    // Plain values, 0 to 1.
    PatternSetting seqGate (float value);
    PatternSetting arpGate (float value);
    PatternSetting arpVelocity (float value);
    PatternSetting arpVelTarget (float value);
    PatternSetting arpVelDecay (float value);
    PatternSetting laneLevel (int lane, float value);

    // Signed rates, -100 (a quarter of the speed) to 100 (four times).
    PatternSetting seqRate (float rate);
    PatternSetting laneRate (int lane, float rate);

    // Choices by index.
    PatternSetting seqSignature (int index); // "3/4", "4/4", "5/4", "7/4", "6/8"
    PatternSetting arpMode (int index);      // "Up" ... "Chord", 12 modes
    PatternSetting noteRate (int index);     // "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32"
    PatternSetting arpRateMult (int index);  // "1/4x", "1/3x", "1/2x", "1x", "2x", "3x", "4x"
    PatternSetting laneTrigger (int lane, int index); // "Pattern", "Key", "Free"

    // Counts, 1 to 4.
    PatternSetting arpOctaves (int count);
    PatternSetting arpRepeats (int count);

    // Switches and fixed choices.
    PatternSetting seqTriggerHost();
    PatternSetting seqLegato();
    PatternSetting seqFollowOff();
    PatternSetting seqNotesOff();
    PatternSetting arpOn();
    PatternSetting arpLatch();
    PatternSetting laneBipolar (int lane);
    PatternSetting lane1LoopOff();
} // namespace settings

// Choice indices of the setting makers, by name.
namespace signature
{
    enum : int { threeFour = 0, fourFour, fiveFour, sevenFour, sixEight };
}
namespace arpmode
{
    enum : int { up = 0, down, upDown, upDownX, converge, diverge, thumb, pinky, random, randomTwice, asPlayed, chord };
}
namespace noterate
{
    enum : int { quarter = 0, eighth, eighthTriplet, sixteenth, sixteenthTriplet, thirtySecond };
}
namespace ratemult
{
    enum : int { quarter = 0, third, half, once, twice, thrice, fourTimes };
}
namespace lanetrigger
{
    enum : int { pattern = 0, key, free };
}
namespace groove
{
    enum : int { straight = 0, swing, mpc, human };
}
namespace shiftdir
{
    enum : int { up = 0, down, upDown, random };
}
} // namespace brevalon::patternstorage
