#pragma once

#include "library/SequencerPattern.h"
#include "tools/sound-design/Catalogue.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

class BrevalonProcessor;

namespace brevalon::sounddesign
{
struct Route
{
    juce::String source;
    juce::String destination;
    float amount = 0.0f;
};

// A factory sound's recipe as concrete settings: parameter values (normalised,
// applied in order over the init sound; an ID beginning with "=" takes a
// number in the parameter's own unit), modulation routes, the names of the
// macros it sets and, for sequence sounds, the pattern.
struct Design
{
    FactoryEntry entry;
    std::vector<std::pair<juce::String, float>> values;
    std::vector<Route> routes;
    std::vector<juce::String> macroNames;
    SequencerPattern pattern;
    // The loudness the level calibration aims the sound at (dB, see Audition.h).
    float targetLoudnessDb = -18.0f;
};

// The recipe of a sound: its own design, written on its category's voice
// (Designs*.cpp). The same name and category always give the same design.
Design designSound (const juce::String& name, const juce::String& category);

// Sets the processor to the design: the init sound first, then every value
// through the parameter tree, the routes, the macro names, the pattern. Values whose IDs the
// processor lacks fail loudly (a recipe must only name real parameters).
// levelScale multiplies the master level (the loudness calibration).
void applyDesign (BrevalonProcessor& processor, const Design& design, float levelScale = 1.0f);

// The patch document of a factory sound around the processor's patch XML:
// BREVALONPATCH with the entry's metadata and one STATE child.
juce::String patchDocument (const FactoryEntry& entry, const juce::String& patchXml);
} // namespace brevalon::sounddesign
