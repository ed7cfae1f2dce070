#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brevalon::sounddesign
{
// A sound's structure in words, read from its patch XML (the processor's
// PARAMS tree): the choices that make it the instrument it is, of the parts
// that sound. The waves of the oscillators and their morphs and
// cross-modulation, hard sync and ring modulation, the sub's wave, the noise
// types, which filters each source feeds, the filter models, the effects in
// their order with their lanes and kinds (drive type, delay mode, ...), the
// modulation routes by source and destination with the shapes of the LFOs
// and the modes of the envelopes they read, the arpeggiator mode, the chord
// and the pattern's notes. Numbers are not structure; nor are the macros'
// routes, which change a sound rather than make it.
juce::String structureOf (const juce::String& patchXml);

// The parameters that the first recipes' last seeded touch set (the first
// oscillator's wave position, the filter's character and cutoff) and those of
// the level calibration: two sounds must differ in more than these.
const juce::StringArray& touchParameters();

// The patch XML without the touch parameters, for comparing two sounds.
juce::String untouchedSettings (const juce::String& patchXml);

// A macro a patch names: its index (0-7), its name and how many routes it has.
struct NamedMacro
{
    int index = 0;
    juce::String name;
    int routes = 0;
};

std::vector<NamedMacro> namedMacros (const juce::String& patchXml);
} // namespace brevalon::sounddesign
