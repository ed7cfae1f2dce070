#pragma once

#include <cstdint>

namespace brevalon
{
// The default of one non-switch parameter. Values are normalised (0..1).
struct ParameterDefault
{
    const char* id;       // parameter ID (or, for effect-slot parameters, the effect parameter ID)
    float defaultValue;   // normalised default
    std::int32_t generic; // 1: the generic builder creates a plain float parameter from this row
};

// The default of one on/off parameter.
struct SwitchDefault
{
    const char* id;
    bool defaultOn;
    bool generic; // true: the switch builder's final pass creates this switch from the row
};

inline constexpr int parameterDefaultCount = 813;
inline constexpr int switchDefaultCount = 157;

// Defaults of every non-switch parameter. The generic rows come in the order
// in which the generic builder creates their parameters.
extern const ParameterDefault parameterDefaults[parameterDefaultCount];

// Defaults of every switch. The generic rows come in the order in which the
// switch builder creates them.
extern const SwitchDefault switchDefaults[switchDefaultCount];

// The default of the first row of parameterDefaults whose ID equals id; 0.5
// when there is none.
float defaultValueFor (const char* id) noexcept;

// The default of the first row of switchDefaults whose ID equals id; off when
// there is none.
bool switchDefaultFor (const char* id) noexcept;

inline constexpr int envelopeCount = 18;
inline constexpr int laneCount = 4;

// The 18 envelopes: their ID prefix and their attack, decay, sustain and
// release IDs. The row index is the envelope index used by the curve stores,
// the voice and the envelope editors.
inline constexpr const char* envelopeIdTable[envelopeCount][5] = {
    { "modenv1", "modenv1-attack", "modenv1-decay", "modenv1-sustain", "modenv1-release" },
    { "modenv2", "modenv2-attack", "modenv2-decay", "modenv2-sustain", "modenv2-release" },
    { "modenv3", "modenv3-attack", "modenv3-decay", "modenv3-sustain", "modenv3-release" },
    { "modenv4", "modenv4-attack", "modenv4-decay", "modenv4-sustain", "modenv4-release" },
    { "modenv5", "modenv5-attack", "modenv5-decay", "modenv5-sustain", "modenv5-release" },
    { "modenv6", "modenv6-attack", "modenv6-decay", "modenv6-sustain", "modenv6-release" },
    { "modenv7", "modenv7-attack", "modenv7-decay", "modenv7-sustain", "modenv7-release" },
    { "modenv8", "modenv8-attack", "modenv8-decay", "modenv8-sustain", "modenv8-release" },
    { "filter", "filter-attack", "filter-decay", "filter-sustain", "filter-release" },
    { "filter2", "filter2-attack", "filter2-decay", "filter2-sustain", "filter2-release" },
    { "filter3", "filter3-attack", "filter3-decay", "filter3-sustain", "filter3-release" },
    { "noise-amp", "noise-amp-attack", "noise-amp-decay", "noise-amp-sustain", "noise-amp-release" },
    { "noise2-amp", "noise2-amp-attack", "noise2-amp-decay", "noise2-amp-sustain", "noise2-amp-release" },
    { "noise3-amp", "noise3-amp-attack", "noise3-amp-decay", "noise3-amp-sustain", "noise3-amp-release" },
    { "osc1-amp", "osc1-amp-attack", "osc1-amp-decay", "osc1-amp-sustain", "osc1-amp-release" },
    { "osc2-amp", "osc2-amp-attack", "osc2-amp-decay", "osc2-amp-sustain", "osc2-amp-release" },
    { "osc3-amp", "osc3-amp-attack", "osc3-amp-decay", "osc3-amp-sustain", "osc3-amp-release" },
    { "sub-amp", "sub-amp-attack", "sub-amp-decay", "sub-amp-sustain", "sub-amp-release" },
};

// The four sequencer lanes: level, bipolar, rate, length, trigger and loop IDs.
inline constexpr const char* laneIdTable[laneCount][6] = {
    { "lane1-level", "lane1-bipolar", "lane1-rate", "lane1-length", "lane1-trigger", "lane1-loop" },
    { "lane2-level", "lane2-bipolar", "lane2-rate", "lane2-length", "lane2-trigger", "lane2-loop" },
    { "lane3-level", "lane3-bipolar", "lane3-rate", "lane3-length", "lane3-trigger", "lane3-loop" },
    { "lane4-level", "lane4-bipolar", "lane4-rate", "lane4-length", "lane4-trigger", "lane4-loop" },
};

namespace fxrack
{
inline constexpr int effectTypeCount = 26;     // 0 Empty .. 25 DRIFT
inline constexpr int maxEffectParameters = 20; // name slots per effect row
inline constexpr int slotCount = 6;
inline constexpr int slotParameterCount = 159; // all effect types' parameters, concatenated

// The parameter IDs of one effect type, in slot order; unused entries are null.
struct EffectParameters
{
    std::int32_t effect; // effect type, equal to the row index
    const char* parameter[maxEffectParameters];
};

// One row per effect type 0..25; row 0 (Empty) has no parameters.
inline constexpr EffectParameters effectParameters[effectTypeCount] = {
    { 0, {} },
    { 1, { "drive", "drive-type", "drive-mix", "drive-tone", "drive-output", "drive-bias", "drive-lo-cut", "drive-sag",
           "drive-stereo" } },
    { 2, { "rotary-speed", "rotary-depth", "rotary-mix", "rotary-balance", "rotary-drive", "rotary-accel",
           "rotary-tremolo" } },
    { 3, { "spectral-shift", "comb-feedback", "spectral-mix", "spectral-blur", "spectral-gate", "spectral-tilt" } },
    { 4, { "chorus-rate", "chorus-depth", "chorus-mix", "chorus-feedback", "chorus-width", "chorus-tone" } },
    { 5, { "flanger-rate", "flanger-feedback", "flanger-mix", "flanger-depth", "flanger-width", "flanger-polarity" } },
    { 6, { "phaser-rate", "phaser-depth", "phaser-mix", "phaser-stages", "phaser-feedback", "phaser-centre",
           "phaser-spread" } },
    { 7, { "exciter-drive", "exciter-tone", "exciter-mix", "exciter-harmonics", "exciter-focus", "exciter-gate" } },
    { 8, { "crush-bits", "crush-rate", "crush-mix", "crush-tone" } },
    { 9, { "delay-time", "delay-feedback", "delay-mix", "delay-sync", "ping-pong", "delay-pre", "delay-width",
           "delay-mode", "delay-hi-cut", "delay-bits", "delay-diffuse", "delay-wow", "delay-sat", "delay-damp",
           "delay-clock", "delay-noise", "delay-offset-r", "delay-feedback-r", "delay-cross", "delay-lo-cut" } },
    { 10, { "reverb-type", "reverb-size", "reverb-mix", "reverb-damp", "reverb-pre", "reverb-width",
            "reverb-lo-cut" } },
    { 11, { "convolution-size", "convolution-damp", "convolution-mix", "convolution-pre", "convolution-width" } },
    { 12, { "ruin-drive", "ruin-mode", "ruin-bias", "ruin-tone", "ruin-mix" } },
    { 13, { "pitch-shift", "pitch-fine", "pitch-feedback", "pitch-mix", "pitch-grain", "pitch-spread",
            "pitch-tone" } },
    { 14, { "eq-sub", "eq-low-freq", "eq-low-gain", "eq-mid-freq", "eq-mid-gain", "eq-mid-q", "eq-high-freq",
            "eq-high-gain", "eq-shelf-slope" } },
    { 15, { "stereo-width", "stereo-bass-mono", "stereo-haas", "stereo-balance" } },
    { 16, { "squash-ceiling", "squash-release", "squash-mix", "squash-attack", "squash-ratio", "squash-output" } },
    { 17, { "fx-filter-type", "fx-filter-cutoff", "fx-filter-res", "fx-filter-slope", "fx-filter-character",
            "fx-filter-mix" } },
    { 18, { "ring-freq", "ring-shape", "ring-mix", "ring-spread", "ring-feedback" } },
    { 19, { "reson-freq", "reson-spread", "reson-res", "reson-tilt", "reson-mix" } },
    { 20, { "shift-freq", "shift-range", "shift-mix", "shift-spread", "shift-feedback" } },
    { 21, { "string-tune", "string-decay", "string-mix", "string-damp", "string-excite" } },
    { 22, { "vowel-vowel", "vowel-shift", "vowel-mix", "vowel-key-track", "vowel-res" } },
    { 23, { "octsub-oct1", "octsub-oct2", "octsub-mix", "octsub-shape", "octsub-track" } },
    { 24, { "punch-attack", "punch-sustain", "punch-mix", "punch-speed" } },
    { 25, { "drift-depth", "drift-rate", "drift-mix", "drift-tone", "drift-width" } },
};

// Number of parameters of effect type `effect` (0 for Empty and for numbers
// outside 0..25).
constexpr int parameterCount (int effect) noexcept
{
    if (effect < 0 || effect >= effectTypeCount)
        return 0;
    int n = 0;
    while (n < maxEffectParameters && effectParameters[effect].parameter[n] != nullptr)
        ++n;
    return n;
}

// Position of effect type `effect`'s first parameter in a slot's parameter
// list: the sum of the counts of all types before it.
constexpr int parameterOffset (int effect) noexcept
{
    int offset = 0;
    for (int t = 0; t < effect && t < effectTypeCount; ++t)
        offset += parameterCount (t);
    return offset;
}

static_assert (parameterOffset (effectTypeCount) == slotParameterCount);

// The full per-slot parameter IDs: [slot 0..5][position 0..158] is
// "fx-slot" + (slot + 1) + "-" + the position's effect parameter ID.
extern const char* const slotParameterIdTable[slotCount][slotParameterCount];
} // namespace fxrack
} // namespace brevalon
