#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace brevalon::sounddesign
{
class RenderAnalysis;
struct Audition;

// What a cue's check reads of a render besides its frames.
struct CueRender
{
    const RenderAnalysis& analysis;
    const Audition& audition;
    juce::String category;
    double tempo = 120.0; // the renders run at the instrument's own tempo
};

struct CueVerdict
{
    bool met = false;
    juce::String found; // what was measured, in words
};

// A cue that a sound's name carries ("Tremolo", "Bell", ...): the words that
// carry it, what a render of such a sound must show, and the check.
struct Cue
{
    juce::String name;
    juce::StringArray words;      // lower case; "a b" matches two words in a row
    juce::StringArray categories; // where the render can show the cue (empty: every category)
    juce::String criterion;
    std::function<CueVerdict (const CueRender&)> check;
    juce::StringArray unless = {}; // phrases in which the words name something else
};

// The cue table: every cue the factory names carry.
const std::vector<Cue>& cueTable();

// The cues a sound's name carries in its category.
std::vector<const Cue*> cuesOf (const juce::String& name, const juce::String& category);

// Checks every cue of a sound on its render; the verdicts of the cues missed
// ("Tremolo: level modulated ... (found ...)"), empty when all are met.
juce::StringArray missedCues (const juce::String& name, const juce::String& category, const Audition& audition);
} // namespace brevalon::sounddesign
