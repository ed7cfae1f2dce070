#pragma once

// Value-to-text and text-to-value conversions of the float parameters. Every
// float parameter runs from 0 to 1, so the functions take and return the
// normalised value; units exist only in the text.
//
// Refusal: a typed text that reads as a number that is not finite ("nan",
// "inf", "1e999", "-inf dB") is refused. A text-to-value function signals this
// by returning NaN (see isRefusedTextValue); FloatParameter turns a refused text
// into the parameter's current value, so hosts and editors that apply the
// result leave the parameter unchanged. Code that calls an attributes object's
// text-to-value function directly must check isRefusedTextValue itself (or use
// textToValue and check it).

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <limits>

namespace brevalon
{
// Read-only view of a process-wide attributes object, built on first use
// (thread-safe, independent of the order of static initialisation). It converts
// to the attributes object wherever one is expected.
template <const juce::AudioParameterFloatAttributes& (*build)()>
class SharedAttributes
{
public:
    constexpr SharedAttributes() noexcept = default;

    const juce::AudioParameterFloatAttributes& get() const { return build(); }
    operator const juce::AudioParameterFloatAttributes&() const { return build(); } // NOLINT: implicit by design
};

namespace detail
{
const juce::AudioParameterFloatAttributes& buildPercentAttributes();
const juce::AudioParameterFloatAttributes& buildCutoffAttributes();
const juce::AudioParameterFloatAttributes& buildBipolarPercentAttributes();
const juce::AudioParameterFloatAttributes& buildEnvelopeTimeAttributes();
const juce::AudioParameterFloatAttributes& buildBipolarOffAttributes();
const juce::AudioParameterFloatAttributes& buildCurveAttributes();
const juce::AudioParameterFloatAttributes& buildSemitoneAttributes();
const juce::AudioParameterFloatAttributes& buildTempoAttributes();
const juce::AudioParameterFloatAttributes& buildPitchAttributes();
const juce::AudioParameterFloatAttributes& buildPanAttributes();
const juce::AudioParameterFloatAttributes& buildDetuneAttributes();
const juce::AudioParameterFloatAttributes& buildRateScaleAttributes();
const juce::AudioParameterFloatAttributes& buildBarsAttributes();
const juce::AudioParameterFloatAttributes& buildLfoRateAttributes();
const juce::AudioParameterFloatAttributes& buildNoiseRateAttributes();
const juce::AudioParameterFloatAttributes& buildNoiseFrequencyAttributes();
const juce::AudioParameterFloatAttributes& buildLimiterCeilingAttributes();
const juce::AudioParameterFloatAttributes& buildBitDepthAttributes();
const juce::AudioParameterFloatAttributes& buildSquashCeilingAttributes();
const juce::AudioParameterFloatAttributes& buildRatioAttributes();
const juce::AudioParameterFloatAttributes& buildSquashAttackAttributes();
} // namespace detail

// The 21 process-wide attributes objects.
inline constexpr SharedAttributes<&detail::buildPercentAttributes> percentAttributes {};             // "37.00"
inline constexpr SharedAttributes<&detail::buildCutoffAttributes> cutoffAttributes {};               // 20 Hz .. 18 kHz
inline constexpr SharedAttributes<&detail::buildBipolarPercentAttributes> bipolarPercentAttributes {}; // "-100" .. "+100"
inline constexpr SharedAttributes<&detail::buildEnvelopeTimeAttributes> envelopeTimeAttributes {};   // "0 ms" .. "100.00 s"
inline constexpr SharedAttributes<&detail::buildBipolarOffAttributes> bipolarOffAttributes {};       // "-100" .. "Off" .. "+100"
inline constexpr SharedAttributes<&detail::buildCurveAttributes> curveAttributes {};                 // "Exp", "-100" .. "Lin" .. "+100"
inline constexpr SharedAttributes<&detail::buildSemitoneAttributes> semitoneAttributes {};           // "-64 st" .. "+64 st"
inline constexpr SharedAttributes<&detail::buildTempoAttributes> tempoAttributes {};                 // "20 BPM" .. "300 BPM"
inline constexpr SharedAttributes<&detail::buildPitchAttributes> pitchAttributes {};                 // "+50 st +49.50 ct"
inline constexpr SharedAttributes<&detail::buildPanAttributes> panAttributes {};                     // "100 L" .. "C" .. "100 R"
inline constexpr SharedAttributes<&detail::buildDetuneAttributes> detuneAttributes {};               // "0.000 ct" .. "50.000 ct"
inline constexpr SharedAttributes<&detail::buildRateScaleAttributes> rateScaleAttributes {};         // "-100  x0.25" .. "+100  x4.00"
inline constexpr SharedAttributes<&detail::buildBarsAttributes> barsAttributes {};                   // "0.00 Bars" .. "8.00 Bars"
inline constexpr SharedAttributes<&detail::buildLfoRateAttributes> lfoRateAttributes {};             // 0.01 .. 60 Hz
inline constexpr SharedAttributes<&detail::buildNoiseRateAttributes> noiseRateAttributes {};         // 0.25 .. 500 Hz
inline constexpr SharedAttributes<&detail::buildNoiseFrequencyAttributes> noiseFrequencyAttributes {}; // -64 .. +64 st
inline constexpr SharedAttributes<&detail::buildLimiterCeilingAttributes> limiterCeilingAttributes {}; // "-12.00 dB" .. "0.00 dB"
inline constexpr SharedAttributes<&detail::buildBitDepthAttributes> bitDepthAttributes {};           // "1 bits" .. "16 bits"
inline constexpr SharedAttributes<&detail::buildSquashCeilingAttributes> squashCeilingAttributes {}; // "-48.0 dB" .. "0.0 dB"
inline constexpr SharedAttributes<&detail::buildRatioAttributes> ratioAttributes {};                 // "1.0:1" .. "LIMIT"
inline constexpr SharedAttributes<&detail::buildSquashAttackAttributes> squashAttackAttributes {};   // "0 ms" .. "200.00 ms"

// The 21 objects in their order of construction, with their names.
struct NamedAttributes
{
    const char* name;
    const juce::AudioParameterFloatAttributes* attributes;
};
const std::array<NamedAttributes, 21>& parameterAttributes();

// Attribute makers: each returns a fresh object holding copies of its arguments.
juce::AudioParameterFloatAttributes choiceListAttributes (const juce::StringArray& names);
juce::AudioParameterFloatAttributes bipolarUnitAttributes (float range, const juce::String& unit);
juce::AudioParameterFloatAttributes linearMillisecondsAttributes (float maxSeconds);
juce::AudioParameterFloatAttributes plusMinusCentsAttributes (float range);
juce::AudioParameterFloatAttributes bipolarHertzAttributes (float range);
juce::AudioParameterFloatAttributes exponentialTimeAttributes (float lowSeconds, float highSeconds);
juce::AudioParameterFloatAttributes exponentialFrequencyAttributes (float lowHz, float highHz);
juce::AudioParameterFloatAttributes exponentialPlainAttributes (float low, float high);
juce::AudioParameterFloatAttributes bipolarDecibelAttributes (float range);

// "voice-gain": "+0.0 dB" .. "+24.0 dB".
juce::String boostDecibelText (float v);
float boostDecibelValue (const juce::String& text);
juce::AudioParameterFloatAttributes boostDecibelAttributes();

// The CC-number parameters: "Off", "CC 0" .. "CC 127"; typed text is read by
// the framework's default conversion.
juce::String ccNumberText (float v);
juce::AudioParameterFloatAttributes ccNumberAttributes();

//==============================================================================
// Number readers shared by the text-to-value functions.
struct ParsedNumber
{
    bool found = false;     // a number was read (and it is finite)
    float number = 0.0f;
    bool notFinite = false; // the text reads as NaN or infinity: refuse it (found is then false)
};

// The first number in the text, starting at its first digit, sign or point
// ("  -3.5 dB" -> -3.5, "x12" -> 12, "1,5" -> 1; "abc" -> not found).
ParsedNumber parseLeadingNumber (const juce::String& text);
// parseLeadingNumber, in seconds: milliseconds unless the text holds "s" but not "ms".
ParsedNumber parseSeconds (const juce::String& text);

// Logarithmic position 0..1 of x between low and high; 0 when the bounds are
// not both positive and distinct.
float normaliseLog (float x, float low, float high) noexcept;

// Whole semitones of a normalised pitch spread over -100.99 .. +100.99 (0 gives
// -100, 0.5 gives 0, 1 gives 100).
int bipolarPercent (float v) noexcept;

//==============================================================================
inline constexpr float refusedTextValue = std::numeric_limits<float>::quiet_NaN();
inline bool isRefusedTextValue (float value) noexcept { return ! std::isfinite (value); }

// Applies an attributes object's functions. valueToText ignores no length
// (texts are never shortened). textToValue uses the framework's default reading
// where the object has no text-to-value function, and returns refusedTextValue
// for a refused text; it does not limit the result to 0..1 (the parameter does).
juce::String valueToText (const juce::AudioParameterFloatAttributes& attributes, float v);
float textToValue (const juce::AudioParameterFloatAttributes& attributes, const juce::String& text);

// A juce::AudioParameterFloat whose typed text is refused when it reads as a
// number that is not finite: getValueForText then returns the current value.
class FloatParameter final : public juce::AudioParameterFloat
{
public:
    FloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                    const juce::NormalisableRange<float>& valueRange, float defaultValue,
                    const juce::AudioParameterFloatAttributes& attributes);
};
} // namespace brevalon
