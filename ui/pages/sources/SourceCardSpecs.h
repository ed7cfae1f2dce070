#pragma once

#include "ui/controls/ControlSpec.h"
#include "ui/controls/FaderStack.h"
#include "ui/pages/sources/WaveformDisplaySpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

// The control tables of the source cards of the standing panel: what each
// oscillator card, the sub card and each noise source shows, as plain records
// of ControlSpecs and FaderSpecs whose texts live for the whole process. The
// value texts of the noise knobs and the shapes of the sub wave picture.
namespace brevalon
{
// prefix + suffix, kept for the whole process (a new copy on every call).
const char* keepJoined (const juce::String& prefix, const char* suffix);
// "route-osc<oscillator>-f<filter>", kept.
const char* routeOscId (int oscillator, int filter);
// "noise", "noise2", "noise3" for sources 1, 2, 3.
juce::String noisePrefix (int n);

struct OscCardSpec
{
    const char* prefix = "";  // "osc1"
    const char* title = "";   // "OSC 1"
    const char* powerId = ""; // "osc1-on"
    std::vector<ControlSpec> mixControls; // the four knobs of the WAVE page
    std::vector<ControlSpec> controls;    // the knobs and bottom rows of the later pages
    WaveformDisplaySpec display;
    std::vector<FaderSpec> sends; // the three filter sends
    const char* morphTypeId = "";
    const char* morphAmountId = "";
};

struct SubCardSpec
{
    ControlSpec wave;
    ControlSpec level;
    std::vector<ControlSpec> mixControls;
    std::vector<FaderSpec> sends;
    std::vector<ControlSpec> uniControls;
    ControlSpec start;
};

// One card's (or one noise source's) table: its power id, its selector, its
// knobs and its second row.
struct CardSpec
{
    const char* powerId = nullptr;
    ControlSpec selector;
    std::vector<ControlSpec> controls;
    std::vector<ControlSpec> secondControls;
};

namespace specs
{
    // Oscillator n (1..3).
    OscCardSpec oscCard (int n);
    SubCardSpec subCard();
    // Noise source n (1..3).
    CardSpec noiseSource (int n);
    // Voice filter n (1..3).
    CardSpec filterCard (int n);
} // namespace specs

// The base frequency in hertz of each of the 35 noise types; 0 for the types
// shown as "FLAT".
extern const std::array<float, 35> noiseBaseFrequency;

// The value text of noise source n's Freq knob: "FLAT" for the flat types,
// otherwise the frequency around the type's base ("500.0 HZ"); empty when the
// source's parameters are missing.
juce::String noiseFrequencyText (int n, juce::AudioProcessorValueTreeState& tree);
// The value text of its Rate knob: the tempo division while it is synced,
// otherwise empty (the parameter's own text).
juce::String noiseRateText (int n, juce::AudioProcessorValueTreeState& tree);

// The sub oscillator's wave picture: wave 0..5 at phase x (0..1).
float subWaveShape (int wave, float x);
float softSaturate (float x);
} // namespace brevalon
