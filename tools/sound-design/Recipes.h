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
// applied in order over the init sound), modulation routes and, for sequence
// sounds, the pattern.
struct Design
{
    FactoryEntry entry;
    std::vector<std::pair<juce::String, float>> values;
    std::vector<Route> routes;
    SequencerPattern pattern;
    // The loudness the level calibration aims the sound at (dB, see Audition.h).
    float targetLoudnessDb = -18.0f;
    int variant = 0;
};

// The recipe of a sound: its category's voice refined by the cues of its name
// and tags, with a generator seeded from the name for the remaining choices.
// The same name, category and variant always give the same design; a later
// variant is drawn when a sound came out too close to another one.
Design designSound (const juce::String& name, const juce::String& category, int variant = 0);

// Sets the processor to the design: the init sound first, then every value
// through the parameter tree, the routes, the pattern. Values whose IDs the
// processor lacks fail loudly (a recipe must only name real parameters).
// levelScale multiplies the master level (the loudness calibration).
void applyDesign (BrevalonProcessor& processor, const Design& design, float levelScale = 1.0f);

// The patch document of a factory sound around the processor's patch XML:
// BREVALONPATCH with the entry's metadata and one STATE child.
juce::String patchDocument (const FactoryEntry& entry, const juce::String& patchXml);
} // namespace brevalon::sounddesign
