#pragma once

#include "ui/controls/ControlSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace brevalon
{
class ParameterControl;
}

// What the FX rack page shows of each effect: one ControlSpec per
// effect parameter (captions, kinds, flags), the same made ready for one slot
// (full parameter ids and the slot-bound texts of DELAY and SHIFT), the order
// in which the slot editor presents them, and the texts and readers of the
// DELAY time, the SHIFT frequency and the lane widths.
//
// Message thread only.
namespace brevalon::fxrack
{
// The specs of effect type 1..25 in parameter order, parameter ids empty;
// nothing for Empty and numbers outside 1..25.
std::vector<ControlSpec> effectControlSpecs (int type);

// The type's specs for slot 0..5: one per parameter, each with its full id
// (null for Empty or a slot outside 0..5); DELAY's time reads and types tempo
// divisions while its sync is on, SHIFT's frequency shows hertz of its range.
std::vector<ControlSpec> slotControlSpecs (int slot, int type);

// Indices into the type's specs: `first` feeds the slot editor's controls (and
// its first three existing entries are a slot card's quick controls), `second`
// its switches. DELAY's depend on its mode (0 Digital, 1 Tape, 2 BBD; anything
// else is Digital).
struct ControlOrder
{
    std::vector<int> first, second;
};
ControlOrder editorControlOrder (int type, int delayMode);

// The first list for the types whose editor order differs from the parameter
// order (SPECTRAL, FLANGER, RUIN, PITCH, SQUASH, RESON, SHIFT); empty otherwise.
std::vector<int> explicitControlOrder (int type);

// A DELAY slot's time as "1/8  250 ms" at the processor's tempo while its
// sync is on; empty while it is off or a parameter is missing (the control
// then shows its own text). The numbered forms are bound to slots 1..6.
juce::String delayTimeText (int slot, juce::AudioProcessorValueTreeState& tree);
juce::String delayTimeText1 (juce::AudioProcessorValueTreeState& tree);
juce::String delayTimeText2 (juce::AudioProcessorValueTreeState& tree);
juce::String delayTimeText3 (juce::AudioProcessorValueTreeState& tree);
juce::String delayTimeText4 (juce::AudioProcessorValueTreeState& tree);
juce::String delayTimeText5 (juce::AudioProcessorValueTreeState& tree);
juce::String delayTimeText6 (juce::AudioProcessorValueTreeState& tree);

// A SHIFT slot's frequency in hertz of its range: "0.0 Hz" near the centre,
// else signed with one decimal ("+12.5 Hz", "-1000.0 Hz"); empty when a
// parameter is missing. The numbered forms are bound to slots 1..6.
juce::String shiftFrequencyText (int slot, juce::AudioProcessorValueTreeState& tree);
juce::String shiftFrequencyText1 (juce::AudioProcessorValueTreeState& tree);
juce::String shiftFrequencyText2 (juce::AudioProcessorValueTreeState& tree);
juce::String shiftFrequencyText3 (juce::AudioProcessorValueTreeState& tree);
juce::String shiftFrequencyText4 (juce::AudioProcessorValueTreeState& tree);
juce::String shiftFrequencyText5 (juce::AudioProcessorValueTreeState& tree);
juce::String shiftFrequencyText6 (juce::AudioProcessorValueTreeState& tree);

// The normalised synced DELAY time of a typed division ("1/4.", "1/4d", "1/8T",
// anything after a space ignored, any case); -1 when it names none.
float tempoDivisionFromText (const juce::String& text);

// A lane width parameter as 0% .. 200%; empty when it is missing.
juce::String laneWidthText (juce::AudioProcessorValueTreeState& tree, const char* id);
juce::String laneAWidthText (juce::AudioProcessorValueTreeState& tree);
juce::String laneBWidthText (juce::AudioProcessorValueTreeState& tree);

// What every control of the page is made from: knobs and stepped knobs
// (kinds 0 and 3) compact, without the option flag.
void normaliseSpec (ControlSpec& spec);

// A knob's caption under it in the muted ink (other presentations unchanged).
void inkCaption (ParameterControl& control);
} // namespace brevalon::fxrack
