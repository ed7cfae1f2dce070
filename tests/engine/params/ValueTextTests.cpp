/*
 * Checks the conversion between a normalised value in 0..1 and its text, in both directions. Two
 * tables of fixed examples pin the exact text shown and the value read from typed text, and a
 * third gives each attribute a tolerance for a round trip over a dense grid. Rows in these tables
 * hold a function that makes the attributes, so shared objects and ones built for a given range
 * pass through the same loops. Further tests cover non-finite text, a real parameter object fed
 * with such text, and the number readers used on their own.
 */
#include "engine/params/ParameterIds.h"
#include "engine/params/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace brevalon;
using Attributes = juce::AudioParameterFloatAttributes;

// Three names split 0..1 into thirds. Reading a name gives the middle of its third, (index + 0.5)
// / 3, so "Medium" becomes 0.5.
const juce::StringArray threeNames { "Small", "Medium", "Large" };

// Compares as UTF-8 bytes, which is why the expected strings can be plain char literals.
std::string text (const Attributes& a, float v) { return valueToText (a, v).toStdString(); }

//==============================================================================
struct TextCase
{
    const char* what;
    // Called when the row is tested, so each check works on attributes of its own.
    std::function<Attributes()> attributes;
    float value;
    const char* expected; // UTF-8
};

// Returns a copy, which lets rows for shared objects have the same form as rows that build their
// attributes from a range.
Attributes shared (const Attributes& a) { return a; }

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<TextCase>& valueToTextCases()
{
    // Many rows follow from a simple curve. Cutoff is 20 * 900^v Hz, so 0.5 gives 20 * 30 = 600
    // Hz. Envelope time at 0.5 is the geometric mean of 0.5 ms and 100 s, 223.6 ms, while 0 is
    // shown as a true zero. Ratio is 1 / (1 - v), so 0.75 gives 4:1, and 1, where that would
    // divide by zero, shows LIMIT. For the cc number the lowest position is Off, which moves the
    // numbers up by one: 0.5 shows CC 63.
    static const std::vector<TextCase> cases {
        { "percent", [] { return shared (percentAttributes); }, 0.37f, "37.00" },
        { "percent", [] { return shared (percentAttributes); }, 1.0f, "100.00" },
        { "cutoff", [] { return shared (cutoffAttributes); }, 0.0f, "20.00 Hz" },
        { "cutoff", [] { return shared (cutoffAttributes); }, 0.5f, "600.0 Hz" },
        { "cutoff", [] { return shared (cutoffAttributes); }, 1.0f, "18.000 kHz" },
        { "envelope time", [] { return shared (envelopeTimeAttributes); }, 0.0f, "0 ms" },
        { "envelope time", [] { return shared (envelopeTimeAttributes); }, 0.5f, "223.6 ms" },
        { "envelope time", [] { return shared (envelopeTimeAttributes); }, 1.0f, "100.00 s" },
        { "envelope time", [] { return shared (envelopeTimeAttributes); }, 0.1f, "1.69 ms" },
        { "bipolar percent", [] { return shared (bipolarPercentAttributes); }, 0.75f, "+50" },
        { "bipolar percent", [] { return shared (bipolarPercentAttributes); }, 0.2f, "-60" },
        { "bipolar percent", [] { return shared (bipolarPercentAttributes); }, 0.5f, "0" },
        { "bipolar off", [] { return shared (bipolarOffAttributes); }, 0.5f, "Off" },
        { "bipolar off", [] { return shared (bipolarOffAttributes); }, 0.75f, "+50" },
        { "bipolar off", [] { return shared (bipolarOffAttributes); }, 0.0f, "-100" },
        { "curve", [] { return shared (curveAttributes); }, 0.005f, "Exp" },
        { "curve", [] { return shared (curveAttributes); }, 0.5f, "Lin" },
        { "curve", [] { return shared (curveAttributes); }, 0.75f, "+50" },
        { "curve", [] { return shared (curveAttributes); }, 0.255f, "-50" },
        { "semitone", [] { return shared (semitoneAttributes); }, 0.0f, "-64 st" },
        { "semitone", [] { return shared (semitoneAttributes); }, 0.5f, "0 st" },
        { "semitone", [] { return shared (semitoneAttributes); }, 1.0f, "+64 st" },
        { "tempo", [] { return shared (tempoAttributes); }, 0.0f, "20 BPM" },
        { "tempo", [] { return shared (tempoAttributes); }, 1.0f, "300 BPM" },
        { "pitch", [] { return shared (pitchAttributes); }, 0.5f, "0 st" },
        { "pitch", [] { return shared (pitchAttributes); }, 0.75f, "+50 st +49.50 ct" },
        { "pitch", [] { return shared (pitchAttributes); }, 0.0f, "-100 st -99.00 ct" },
        { "pitch", [] { return shared (pitchAttributes); }, 1.0f, "+100 st +99.00 ct" },
        { "pan", [] { return shared (panAttributes); }, 0.5f, "C" },
        { "pan", [] { return shared (panAttributes); }, 0.0f, "100 L" },
        { "pan", [] { return shared (panAttributes); }, 0.75f, "50 R" },
        { "pan", [] { return shared (panAttributes); }, 0.5002f, "0 R" },
        { "detune", [] { return shared (detuneAttributes); }, 0.18f, "9.000 ct" },
        { "rate scale", [] { return shared (rateScaleAttributes); }, 0.75f, "+50  x2.00" },
        { "rate scale", [] { return shared (rateScaleAttributes); }, 0.5f, "0  x1.00" },
        { "rate scale", [] { return shared (rateScaleAttributes); }, 0.0f, "-100  x0.25" },
        { "bars", [] { return shared (barsAttributes); }, 0.5f, "4.00 Bars" },
        { "lfo rate", [] { return shared (lfoRateAttributes); }, 0.0f, "0.000 Hz" },
        { "lfo rate", [] { return shared (lfoRateAttributes); }, 0.5f, "0.775 Hz" },
        { "lfo rate", [] { return shared (lfoRateAttributes); }, 1.0f, "60.00 Hz" },
        { "noise rate", [] { return shared (noiseRateAttributes); }, 0.0f, "0.25 Hz" },
        { "noise rate", [] { return shared (noiseRateAttributes); }, 1.0f, "500.0 Hz" },
        { "noise frequency", [] { return shared (noiseFrequencyAttributes); }, 1.0f, "+64.0 st" },
        { "noise frequency", [] { return shared (noiseFrequencyAttributes); }, 0.0f, "-64.0 st" },
        { "limiter ceiling", [] { return shared (limiterCeilingAttributes); }, 0.0f, "-12.00 dB" },
        { "limiter ceiling", [] { return shared (limiterCeilingAttributes); }, 1.0f, "0.00 dB" },
        { "bit depth", [] { return shared (bitDepthAttributes); }, 0.0f, "1 bits" },
        { "bit depth", [] { return shared (bitDepthAttributes); }, 0.74f, "8 bits" },
        { "bit depth", [] { return shared (bitDepthAttributes); }, 0.75f, "10 bits" },
        { "bit depth", [] { return shared (bitDepthAttributes); }, 1.0f, "16 bits" },
        { "squash ceiling", [] { return shared (squashCeilingAttributes); }, 0.0f, "-48.0 dB" },
        { "squash ceiling", [] { return shared (squashCeilingAttributes); }, 1.0f, "0.0 dB" },
        { "ratio", [] { return shared (ratioAttributes); }, 0.0f, "1.0:1" },
        { "ratio", [] { return shared (ratioAttributes); }, 0.75f, "4.0:1" },
        { "ratio", [] { return shared (ratioAttributes); }, 0.9f, "10:1" },
        { "ratio", [] { return shared (ratioAttributes); }, 0.97f, "33.3333:1" },
        { "ratio", [] { return shared (ratioAttributes); }, 1.0f, "LIMIT" },
        { "squash attack", [] { return shared (squashAttackAttributes); }, 0.0f, "0 ms" },
        { "squash attack", [] { return shared (squashAttackAttributes); }, 0.5f, "3.16 ms" },
        { "squash attack", [] { return shared (squashAttackAttributes); }, 1.0f, "200.00 ms" },
        { "exp frequency 40..500", [] { return exponentialFrequencyAttributes (40, 500); }, 0.0f, "40.0 Hz" },
        { "exp frequency 40..500", [] { return exponentialFrequencyAttributes (40, 500); }, 0.5f, "141.421 Hz" },
        { "exp frequency 40..500", [] { return exponentialFrequencyAttributes (40, 500); }, 1.0f, "500 Hz" },
        { "exp frequency 1500..16000", [] { return exponentialFrequencyAttributes (1500, 16000); }, 0.0f, "1.50 kHz" },
        { "exp time 5..800 ms", [] { return exponentialTimeAttributes (0.005f, 0.8f); }, 0.0f, "5 ms" },
        { "exp time 5..800 ms", [] { return exponentialTimeAttributes (0.005f, 0.8f); }, 1.0f, "800 ms" },
        { "exp time 0.15..6 s", [] { return exponentialTimeAttributes (0.15f, 6.0f); }, 1.0f, "6.00 s" },
        { "exp plain", [] { return exponentialPlainAttributes (0.3f, 8.0f); }, 0.0f, "0.30" },
        { "exp plain", [] { return exponentialPlainAttributes (0.3f, 8.0f); }, 1.0f, "8.00" },
        { "choice", [] { return choiceListAttributes (threeNames); }, 0.0f, "Small" },
        { "choice", [] { return choiceListAttributes (threeNames); }, 0.5f, "Medium" },
        { "choice", [] { return choiceListAttributes (threeNames); }, 1.0f, "Large" },
        { "choice (empty)", [] { return choiceListAttributes ({}); }, 0.5f, "" },
        { "bipolar unit", [] { return bipolarUnitAttributes (50, " ct"); }, 0.5f, "0.00 ct" },
        { "bipolar unit", [] { return bipolarUnitAttributes (50, " ct"); }, 1.0f, "+50.00 ct" },
        { "bipolar unit", [] { return bipolarUnitAttributes (50, " ct"); }, 0.0f, "-50.00 ct" },
        { "bipolar unit oct", [] { return bipolarUnitAttributes (3, " oct"); }, 0.0f, "-3.00 oct" },
        { "linear ms", [] { return linearMillisecondsAttributes (0.25f); }, 1.0f, "250 ms" },
        { "plus-minus cents", [] { return plusMinusCentsAttributes (25); }, 0.0f, "0.00 ct" },
        { "plus-minus cents", [] { return plusMinusCentsAttributes (25); }, 1.0f, "\xc2\xb1 25.00 ct" },
        { "bipolar hertz", [] { return bipolarHertzAttributes (1000); }, 0.5f, "0.0 Hz" },
        { "bipolar hertz", [] { return bipolarHertzAttributes (1000); }, 1.0f, "+1000.0 Hz" },
        { "bipolar hertz", [] { return bipolarHertzAttributes (1000); }, 0.0f, "-1000.0 Hz" },
        { "bipolar decibel", [] { return bipolarDecibelAttributes (12); }, 0.5f, "0.0 dB" },
        { "bipolar decibel", [] { return bipolarDecibelAttributes (12); }, 1.0f, "+12.0 dB" },
        { "bipolar decibel", [] { return bipolarDecibelAttributes (12); }, 0.0f, "-12.0 dB" },
        { "cc number", [] { return ccNumberAttributes(); }, 0.0f, "Off" },
        { "cc number", [] { return ccNumberAttributes(); }, 0.01f, "CC 0" },
        { "cc number", [] { return ccNumberAttributes(); }, 0.5f, "CC 63" },
        { "cc number", [] { return ccNumberAttributes(); }, 1.0f, "CC 127" },
        { "boost decibel", [] { return boostDecibelAttributes(); }, 0.0f, "+0.0 dB" },
        { "boost decibel", [] { return boostDecibelAttributes(); }, 1.0f, "+24.0 dB" },
    };
    return cases;
}

TEST (ValueText, ValueToTextMatchesTheExamples)
{
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, so one run lists all
    // the rows that differ.
    for (const auto& c : valueToTextCases())
        EXPECT_EQ (text (c.attributes(), c.value), c.expected) << c.what << " at " << c.value;
}

TEST (ValueText, TextsAreValidUtf8)
{
    // Half of 100 cents gives a nonzero text; the plus-minus sign is left out at zero, where the
    // example table expects "0.00 ct".
    const auto t = valueToText (plusMinusCentsAttributes (100), 0.5f);
    // The 64 is an upper limit on the bytes examined; the check ends earlier at the terminating
    // null.
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (t.toRawUTF8(), 64));
    // The space after \xb1 also ends the hex escape. Without it the digits 5 and 0 would be taken
    // as part of the same escape.
    EXPECT_EQ (std::string (t.toRawUTF8()), "\xc2\xb1 50.00 ct");
    // Indexing a juce::String yields a whole character, so this fails if the two UTF-8 bytes were
    // taken as two separate characters, the first of which would be 0xC2.
    EXPECT_EQ (t[0], static_cast<juce::juce_wchar> (0x00B1));
}

//==============================================================================
struct ValueCase
{
    const char* what;
    std::function<Attributes()> attributes;
    // Raw input as a user might enter it, with stray spaces, mixed case, a missing unit or no
    // number at all.
    const char* typed;
    // Normalised result, not the number typed: "600 Hz" on the cutoff is expected as 0.5.
    float expected;
};

// Each kind of attribute has its own answer for text without a number, and these rows pin it.
// Bipolar ones go to the centre, 0.5, the boost decibel to 0, and the squash ceiling to 1, which
// is its 0 dB end. The exponential frequency also goes to 0.5, but the cutoff goes to 0.
const std::vector<ValueCase>& textToValueCases()
{
    // Stepped attributes read back to a fixed point of their step. Semitone has 129 steps from
    // -64, so "+12" is step 76 and its middle is 76.5 / 129; "-99" is held at step 0 and gives 0.5
    // / 129. For a choice, "1.5" selects the third name, 2.5 / 3. Bit depth moves in tenths, so
    // "9" gives 0.8, and the twenty-digit row is a finite float far beyond any integer type, which
    // must still end at 1.0. Plus-minus cents ignore the sign: "-10" of 25 is 0.4.
    static const std::vector<ValueCase> cases {
        { "percent", [] { return shared (percentAttributes); }, "150", 1.0f },
        { "percent", [] { return shared (percentAttributes); }, "abc", 0.0f },
        { "percent", [] { return shared (percentAttributes); }, "  37 %", 0.37f },
        { "cutoff", [] { return shared (cutoffAttributes); }, "1k", std::log (50.0f) / std::log (900.0f) },
        { "cutoff", [] { return shared (cutoffAttributes); }, "1 KHZ", std::log (50.0f) / std::log (900.0f) },
        { "cutoff", [] { return shared (cutoffAttributes); }, "5", 0.0f },
        { "cutoff", [] { return shared (cutoffAttributes); }, "600 Hz", 0.5f },
        { "cutoff", [] { return shared (cutoffAttributes); }, "none", 0.0f },
        { "envelope time", [] { return shared (envelopeTimeAttributes); }, "250", 0.5091f },
        { "envelope time", [] { return shared (envelopeTimeAttributes); }, "1.5 s", 0.6559f },
        { "envelope time", [] { return shared (envelopeTimeAttributes); }, "-5", 0.0f },
        { "envelope time", [] { return shared (envelopeTimeAttributes); }, "1000 s", 1.0f },
        { "bipolar percent", [] { return shared (bipolarPercentAttributes); }, "25", 0.625f },
        { "bipolar percent", [] { return shared (bipolarPercentAttributes); }, "abc", 0.5f },
        { "bipolar off", [] { return shared (bipolarOffAttributes); }, "OFF", 0.5f },
        { "bipolar off", [] { return shared (bipolarOffAttributes); }, "-20", 0.4f },
        { "bipolar off", [] { return shared (bipolarOffAttributes); }, "?", 0.5f },
        { "curve", [] { return shared (curveAttributes); }, "exp", 0.0f },
        { "curve", [] { return shared (curveAttributes); }, " LIN ", 0.5f },
        { "curve", [] { return shared (curveAttributes); }, "50", 0.75f },
        { "curve", [] { return shared (curveAttributes); }, "-50", 0.255f },
        { "curve", [] { return shared (curveAttributes); }, "-100", 0.5f - 0.49f },
        { "curve", [] { return shared (curveAttributes); }, "bend", 0.5f },
        { "semitone", [] { return shared (semitoneAttributes); }, "+12", 76.5f / 129.0f },
        { "semitone", [] { return shared (semitoneAttributes); }, "-99", 0.5f / 129.0f },
        { "semitone", [] { return shared (semitoneAttributes); }, "?", 0.5f },
        { "tempo", [] { return shared (tempoAttributes); }, "120", 100.0f / 280.0f },
        { "pan", [] { return shared (panAttributes); }, "30 L", 0.35f },
        { "pan", [] { return shared (panAttributes); }, "-30", 0.35f },
        { "pan", [] { return shared (panAttributes); }, "30", 0.65f },
        { "pan", [] { return shared (panAttributes); }, "30 R", 0.65f },
        { "pan", [] { return shared (panAttributes); }, "Centre", 0.5f },
        { "pan", [] { return shared (panAttributes); }, "left", 0.5f },
        { "detune", [] { return shared (detuneAttributes); }, "25", 0.5f },
        { "rate scale", [] { return shared (rateScaleAttributes); }, "+50  x2.00", 0.75f },
        { "bars", [] { return shared (barsAttributes); }, "2 Bars", 0.25f },
        { "bars", [] { return shared (barsAttributes); }, "?", 0.5f },
        { "bit depth", [] { return shared (bitDepthAttributes); }, "0", 1.0f },
        { "bit depth", [] { return shared (bitDepthAttributes); }, "20", 1.0f },
        { "bit depth", [] { return shared (bitDepthAttributes); }, "9", 0.8f },
        { "bit depth", [] { return shared (bitDepthAttributes); }, " 4 bits", 0.3f },
        { "bit depth", [] { return shared (bitDepthAttributes); }, "99999999999999999999", 1.0f },
        { "squash ceiling", [] { return shared (squashCeilingAttributes); }, "-12", 0.75f },
        { "squash ceiling", [] { return shared (squashCeilingAttributes); }, "?", 1.0f },
        { "ratio", [] { return shared (ratioAttributes); }, "limit", 1.0f },
        { "ratio", [] { return shared (ratioAttributes); }, "4", 0.75f },
        { "ratio", [] { return shared (ratioAttributes); }, "1", 0.0f },
        { "squash attack", [] { return shared (squashAttackAttributes); }, "10", 0.6388f },
        { "squash attack", [] { return shared (squashAttackAttributes); }, "0", 0.0f },
        { "choice", [] { return choiceListAttributes (threeNames); }, "MEDIUM", 0.5f },
        { "choice", [] { return choiceListAttributes (threeNames); }, "9", 2.5f / 3.0f },
        { "choice", [] { return choiceListAttributes (threeNames); }, "-4", 0.5f / 3.0f },
        { "choice", [] { return choiceListAttributes (threeNames); }, "1.5", 2.5f / 3.0f },
        { "choice", [] { return choiceListAttributes (threeNames); }, "huge", 0.0f },
        { "choice (empty)", [] { return choiceListAttributes ({}); }, "2", 0.0f },
        { "bipolar unit", [] { return bipolarUnitAttributes (50, " ct"); }, "25", 0.75f },
        { "bipolar unit", [] { return bipolarUnitAttributes (50, " ct"); }, "?", 0.5f },
        { "bipolar unit zero", [] { return bipolarUnitAttributes (0, " ct"); }, "25", 0.0f },
        { "linear ms", [] { return linearMillisecondsAttributes (0.25f); }, "125", 0.5f },
        { "linear ms", [] { return linearMillisecondsAttributes (0.25f); }, "?", 0.0f },
        { "plus-minus cents", [] { return plusMinusCentsAttributes (25); }, "-10", 0.4f },
        { "bipolar hertz", [] { return bipolarHertzAttributes (1000); }, "-500", 0.25f },
        { "bipolar hertz", [] { return bipolarHertzAttributes (1000); }, "?", 0.5f },
        { "exp time", [] { return exponentialTimeAttributes (0.001f, 10.0f); }, "1 s", 0.75f },
        { "exp time", [] { return exponentialTimeAttributes (0.001f, 10.0f); }, "100 ms", 0.5f },
        { "exp frequency", [] { return exponentialFrequencyAttributes (40, 500); }, "141.421", 0.5f },
        { "exp frequency", [] { return exponentialFrequencyAttributes (1500, 16000); }, "16K", 1.0f },
        { "exp frequency", [] { return exponentialFrequencyAttributes (40, 500); }, "?", 0.5f },
        { "exp plain", [] { return exponentialPlainAttributes (1, 100); }, "10", 0.5f },
        { "bipolar decibel", [] { return bipolarDecibelAttributes (12); }, "+6 dB", 0.75f },
        { "bipolar decibel", [] { return bipolarDecibelAttributes (12); }, "-40", 0.0f },
        { "boost decibel", [] { return boostDecibelAttributes(); }, "12", 0.5f },
        { "boost decibel", [] { return boostDecibelAttributes(); }, "?", 0.0f },
        { "pitch (framework default)", [] { return shared (pitchAttributes); }, "0.25", 0.25f },
    };
    return cases;
}

TEST (ValueText, TextToValueMatchesTheExamples)
{
    // The tolerance allows for expected values written to four decimals, such as 0.5091 for 250
    // ms, which is log (500) / log (200000) = 0.50914.
    for (const auto& c : textToValueCases())
        EXPECT_NEAR (textToValue (c.attributes(), c.typed), c.expected, 1.0e-4f) << c.what << " typed \"" << c.typed << "\"";
}

TEST (ValueText, CurveMinusHundredReadsBackAsExponential)
{
    // -100 is read as 0.5f - 0.49f. In float arithmetic that lands just under 0.01f, because 0.49f
    // is stored slightly too large.
    const float v = textToValue (curveAttributes, "-100");
    // Strictly below, since the text turns to "Exp" under this limit; this is what makes the next
    // check hold.
    EXPECT_LT (v, 0.01f);
    EXPECT_EQ (text (curveAttributes, v), "Exp");
}

//==============================================================================
// Every attribute with a text-to-value function: typing the shown text gives
// back the value within the text's own resolution, and typing the text of that
// value again changes nothing.
struct RoundTripCase
{
    const char* what;
    std::function<Attributes()> attributes;
    // Largest accepted distance in normalised units between the starting value and the value read
    // from its text. It follows from the last digit shown, so a change to the number of decimals
    // needs a new tolerance.
    float tolerance;
    const char* readsBackAsAnother = nullptr; // the one text, if any, whose value shows another text
};

// Turns a relative error of the shown quantity into a distance on a logarithmic 0..1 scale. Both
// limits must be positive and high must be above low, or the logarithms are undefined or the
// divisor is not positive.
float logTolerance (float relative, float low, float high)
{
    // For 0.001..10 s the text can be off by 0.5 ms at 1 ms, a relative error of 0.5, giving log
    // (1.5) / log (10000), about 0.044. The added 1.0e-5 covers float rounding.
    return std::log (1.0f + relative) / std::log (high / low) + 1.0e-5f;
}

// Takes the coarsest text a range can produce and applies its error to the whole range, so the
// limit is generous wherever more digits are shown. For 40..500 the relative error is 0.05 / 40 =
// 0.00125, which makes the tolerance about 0.0005.
float frequencyTolerance (float low, float high)
{
    float relative = 1.0e-5f;
    // Low frequencies show one decimal, as in "40.0 Hz", so the text is off by up to 0.05 Hz, and
    // that weighs most at the lowest frequency.
    if (low < 100.0f)
        relative = std::max (relative, 0.05f / low);
    // From 1000 Hz the text can switch to kHz with two decimals, as in "1.50 kHz". Half of the
    // last digit is 0.005 kHz, a relative error of 0.005 at 1 kHz.
    if (high >= 1000.0f)
        relative = std::max (relative, 0.005f);
    return logTolerance (relative, low, high);
}

// Returns a new vector on each call, because the frequency rows are appended to the fixed ones at
// run time.
std::vector<RoundTripCase> roundTripCases()
{
    // Linear tolerances are half of the last digit divided by the span, plus a little. Tempo shows
    // whole BPM over 280, so 0.5 / 280 = 0.00179 becomes 0.0019; bars show two decimals over 8, so
    // 0.005 / 8 = 0.000625 becomes 0.0007. The curve needs 0.0101 because values up to 0.01 show
    // "Exp", which reads back as 0. A choice needs half a third, the distance from the edge of a
    // name's span to its middle.
    std::vector<RoundTripCase> cases {
        { "percent", [] { return shared (percentAttributes); }, 6.0e-5f },
        { "cutoff", [] { return shared (cutoffAttributes); }, 1.0e-4f },
        { "bipolar percent", [] { return shared (bipolarPercentAttributes); }, 0.0026f },
        { "envelope time", [] { return shared (envelopeTimeAttributes); }, 9.0e-4f },
        { "bipolar off", [] { return shared (bipolarOffAttributes); }, 0.0026f },
        { "curve", [] { return shared (curveAttributes); }, 0.0101f, "-100" }, // typed "-100" reads back as "Exp"
        { "semitone", [] { return shared (semitoneAttributes); }, 1.0f / 129.0f },
        { "tempo", [] { return shared (tempoAttributes); }, 0.0019f },
        { "pan", [] { return shared (panAttributes); }, 0.0026f },
        { "detune", [] { return shared (detuneAttributes); }, 2.0e-5f },
        { "rate scale", [] { return shared (rateScaleAttributes); }, 0.0026f },
        { "bars", [] { return shared (barsAttributes); }, 7.0e-4f },
        { "bit depth", [] { return shared (bitDepthAttributes); }, 0.0501f },
        { "squash ceiling", [] { return shared (squashCeilingAttributes); }, 0.0011f },
        { "ratio", [] { return shared (ratioAttributes); }, 0.05f },
        { "squash attack", [] { return shared (squashAttackAttributes); }, 0.013f },
        { "choice 3", [] { return choiceListAttributes (threeNames); }, 0.5f / 3.0f + 1.0e-5f },
        { "bipolar unit 50 ct", [] { return bipolarUnitAttributes (50, " ct"); }, 6.0e-5f },
        { "bipolar unit 3 oct", [] { return bipolarUnitAttributes (3, " oct"); }, 9.0e-4f },
        { "bipolar unit 24 ct", [] { return bipolarUnitAttributes (24, " ct"); }, 1.1e-4f },
        { "linear ms 0.25", [] { return linearMillisecondsAttributes (0.25f); }, 0.0021f },
        { "plus-minus cents 100", [] { return plusMinusCentsAttributes (100); }, 6.0e-5f },
        { "plus-minus cents 25", [] { return plusMinusCentsAttributes (25); }, 2.1e-4f },
        { "bipolar hertz 1000", [] { return bipolarHertzAttributes (1000); }, 3.0e-5f },
        { "exp time 0.001..10", [] { return exponentialTimeAttributes (0.001f, 10.0f); }, logTolerance (0.5f, 0.001f, 10.0f) },
        { "exp time 0.005..0.8", [] { return exponentialTimeAttributes (0.005f, 0.8f); }, logTolerance (0.1f, 0.005f, 0.8f) },
        { "exp time 0.15..6", [] { return exponentialTimeAttributes (0.15f, 6.0f); }, logTolerance (0.005f, 0.15f, 6.0f) },
        { "exp plain 0.3..8", [] { return exponentialPlainAttributes (0.3f, 8.0f); }, logTolerance (0.005f / 0.3f, 0.3f, 8.0f) },
        { "bipolar decibel 18", [] { return bipolarDecibelAttributes (18); }, 0.0015f },
        { "bipolar decibel 12", [] { return bipolarDecibelAttributes (12); }, 0.0022f },
        { "bipolar decibel 24", [] { return bipolarDecibelAttributes (24); }, 0.0011f },
        { "boost decibel", [] { return boostDecibelAttributes(); }, 0.0021f },
    };

    const float frequencyRanges[][2] = { { 0.5f, 4000 }, { 40, 500 },  { 1500, 16000 }, { 200, 8000 },
                                         { 200, 6000 },  { 20, 2000 }, { 400, 18000 },  { 25000, 200000 },
                                         { 20, 1200 },   { 20, 600 },  { 40, 6000 } };
    for (const auto& r : frequencyRanges)
    {
        const float low = r[0], high = r[1];
        // The limits are captured by value, since the row outlives both this loop and the
        // function's local array.
        cases.push_back ({ "exp frequency", [low, high] { return exponentialFrequencyAttributes (low, high); },
                           frequencyTolerance (low, high), nullptr });
    }
    return cases;
}

TEST (ValueText, RoundTripOverTheRange)
{
    // The two ends are added by hand because the loop below never reaches them; its points run
    // from 0.000371 to 0.999371.
    std::vector<float> grid { 0.0f, 1.0f };
    // The odd offset keeps the inner points away from round values such as 0.25 or 0.5, which the
    // example tables already use.
    for (int i = 0; i < 1000; ++i)
        grid.push_back ((static_cast<float> (i) + 0.371f) / 1000.0f);

    for (const auto& c : roundTripCases())
    {
        const auto a = c.attributes();
        // A row without its own reader would test the framework's default reading instead. ASSERT
        // ends the test here, before the grid produces a thousand misleading failures.
        ASSERT_NE (a.getValueFromStringFunction(), nullptr) << c.what;

        for (float v : grid)
        {
            const auto shown = valueToText (a, v);
            // Clamped so that the comparison, and the second trip below, start from a valid
            // normalised value even if a reader goes slightly past an end.
            const float typed = std::clamp (textToValue (a, shown), 0.0f, 1.0f);
            // ASSERT stops at the first bad value, which keeps one wrong tolerance from flooding
            // the log with the rest of the grid.
            ASSERT_NEAR (typed, v, c.tolerance) << c.what << ": " << v << " shows \"" << shown << "\"";

            // Needed for the curve: just above 0.01 it shows "-100", which reads as slightly under
            // 0.01, which shows "Exp", which reads as 0. The second trip therefore moves the
            // value, and only the first check applies.
            if (c.readsBackAsAnother != nullptr && shown == c.readsBackAsAnother)
                continue;

            // The second trip must stand still, or confirming an unchanged text would make a
            // parameter creep. For a semitone, 0 shows "-64 st" and reads as 0.5 / 129; that shows
            // "-64 st" again and reads the same.
            const float again = std::clamp (textToValue (a, valueToText (a, typed)), 0.0f, 1.0f);
            ASSERT_NEAR (again, typed, 1.0e-6f) << c.what << ": " << v << " shows \"" << shown << "\"";
        }
    }
}

//==============================================================================
TEST (ValueText, NonFiniteTextIsRefusedByEveryConversion)
{
    // Holds copies of the attributes, so the entries remain usable after the temporary row list in
    // the second loop is gone.
    std::vector<std::pair<const char*, Attributes>> all;
    for (const auto& named : parameterAttributes())
        all.emplace_back (named.name, *named.attributes);
    for (const auto& c : roundTripCases())
        all.emplace_back (c.what, c.attributes());
    // These last entries include zero ranges and an empty name list. With such a range ordinary
    // text may be answered early, as "25" gives 0 for a bipolar unit of 0, and non-finite text
    // must still be refused there.
    all.emplace_back ("cc number", ccNumberAttributes());
    all.emplace_back ("bipolar unit, no range", bipolarUnitAttributes (0, " ct"));
    all.emplace_back ("bipolar hertz, no range", bipolarHertzAttributes (0));
    all.emplace_back ("bipolar decibel, no range", bipolarDecibelAttributes (0));
    all.emplace_back ("choice, no names", choiceListAttributes ({}));
    // Pins the length of the named list, since an entry missing from it would simply not be tested
    // below and nothing else here would fail.
    ASSERT_EQ (parameterAttributes().size(), 21u);

    // "1e39" fits a double but exceeds the largest float, about 3.4e38, so it checks the range
    // after narrowing, while "1e999" overflows a double too. The padded "nan dB" checks that
    // spaces and a unit do not hide the word.
    for (const char* typed : { "nan", "NaN", "inf", "-inf", "+INF", "Infinity", "1e999", "-1e999", "1e39", "  nan dB",
                               "-nan" })
        for (const auto& [what, a] : all)
            EXPECT_TRUE (isRefusedTextValue (textToValue (a, typed))) << what << " typed \"" << typed << "\"";
}

TEST (ValueText, FloatParameterLeavesItsValueForRefusedText)
{
    FloatParameter percentParameter ({ "test-percent", 1 }, "test-percent", steppedUnitRange, 0.5f, percentAttributes);
    // The base class reference calls the parameter through the interface a plug-in host uses.
    juce::AudioProcessorParameter& percent = percentParameter;
    // Differs from the default of 0.5, so the checks below can tell the current value from the
    // default.
    percent.setValue (0.3f);
    // Refused text is answered with the current value, so a caller that sets the result changes
    // nothing.
    EXPECT_FLOAT_EQ (percent.getValueForText ("nan"), 0.3f);
    EXPECT_FLOAT_EQ (percent.getValueForText ("1e999"), 0.3f);
    EXPECT_FLOAT_EQ (percent.getValueForText ("-inf"), 0.3f);
    // A finite number out of range is not refused but limited: 150 percent becomes 1.0.
    EXPECT_FLOAT_EQ (percent.getValueForText ("150"), 1.0f);
    EXPECT_FLOAT_EQ (percent.getValueForText ("abc"), 0.0f); // no number: the documented value, not a refusal
    EXPECT_FLOAT_EQ (percent.getValueForText ("42.5"), 0.425f);
    // Formats the value passed in, not the one the parameter holds.
    EXPECT_EQ (percent.getText (0.37f, 0), "37.00");
    // Still 0.3, which shows that the getValueForText calls above only converted text and stored
    // nothing.
    EXPECT_EQ (percent.getCurrentValueAsText(), "30.00");

    // The framework's default reading (no text-to-value function) is guarded too.
    FloatParameter pitchParameter ({ "test-pitch", 1 }, "test-pitch", continuousUnitRange, 0.5f, pitchAttributes);
    juce::AudioProcessorParameter& pitch = pitchParameter;
    pitch.setValue (0.7f);
    // The default reading takes the number as the value itself, not as semitones, so "0.25" is
    // 0.25.
    EXPECT_FLOAT_EQ (pitch.getValueForText ("0.25"), 0.25f);
    EXPECT_FLOAT_EQ (pitch.getValueForText ("inf"), 0.7f);
    EXPECT_FLOAT_EQ (pitch.getValueForText ("nan"), 0.7f);
    // Taken as the plain value 7 and limited to the top of the unit range.
    EXPECT_FLOAT_EQ (pitch.getValueForText ("7"), 1.0f);
}

//==============================================================================
TEST (NumberReaders, LeadingNumbersAndSeconds)
{
    // Text before the number is skipped, so "x12" and "gain 4" are found, and reading stops at the
    // first character that does not fit, so "1,5" gives 1. A sign alone counts as found with the
    // number 0, unlike an empty or blank text.
    const struct { const char* text; bool found; float number; } numbers[] = {
        { "  -3.5 dB", true, -3.5f }, { "x12", true, 12.0f }, { "1,5", true, 1.0f }, { "abc", false, 0.0f },
        { "", false, 0.0f },          { "   ", false, 0.0f }, { "+.5", true, 0.5f }, { "-", true, 0.0f },
        { "2e3 Hz", true, 2000.0f },  { "gain 4", true, 4.0f },
    };
    for (const auto& n : numbers)
    {
        const auto parsed = parseLeadingNumber (n.text);
        EXPECT_EQ (parsed.found, n.found) << n.text;
        // Having no number and having a non-finite one are separate results; "abc" sets neither
        // flag.
        EXPECT_FALSE (parsed.notFinite) << n.text;
        EXPECT_FLOAT_EQ (parsed.number, n.number) << n.text;
    }

    // "x1e999" shows that the overflow is also noticed after skipped text. A non-finite number
    // never counts as found, so testing found alone keeps it out.
    for (const char* refused : { "nan", "inf", "1e999", "x1e999", "-INF" })
    {
        const auto parsed = parseLeadingNumber (refused);
        EXPECT_TRUE (parsed.notFinite) << refused;
        EXPECT_FALSE (parsed.found) << refused;
    }

    // A number without a unit is taken as milliseconds: "250" is 0.25 s, while "1.5 s" stays 1.5.
    EXPECT_FLOAT_EQ (parseSeconds ("250").number, 0.25f);
    EXPECT_FLOAT_EQ (parseSeconds ("20ms").number, 0.02f);
    EXPECT_FLOAT_EQ (parseSeconds ("1.5 s").number, 1.5f);
    EXPECT_FLOAT_EQ (parseSeconds ("2 SEC").number, 2.0f);
    // A unit alone is not a number, so it must not be reported as a zero time.
    EXPECT_FALSE (parseSeconds ("ms").found);
}

TEST (NumberReaders, NormaliseLogAndBipolarPercent)
{
    // A limit of zero or below has no logarithm, and equal limits would divide by zero. These
    // three calls must give exactly 0 instead of a NaN or an infinity.
    EXPECT_EQ (normaliseLog (5.0f, 0.0f, 10.0f), 0.0f);
    EXPECT_EQ (normaliseLog (5.0f, 1.0f, -10.0f), 0.0f);
    EXPECT_EQ (normaliseLog (5.0f, 3.0f, 3.0f), 0.0f);
    // Values outside the limits are held at the ends, hence the exact comparisons; the computed
    // midpoint below, log (10) / log (100), is compared with float tolerance.
    EXPECT_EQ (normaliseLog (0.5f, 1.0f, 100.0f), 0.0f);
    EXPECT_EQ (normaliseLog (1000.0f, 1.0f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ (normaliseLog (10.0f, 1.0f, 100.0f), 0.5f);
    // NaN compares false with everything, so limiting to a range does not catch it by itself; the
    // result still has to be 0.
    EXPECT_EQ (normaliseLog (std::numeric_limits<float>::quiet_NaN(), 1.0f, 100.0f), 0.0f);

    // Maps 0..1 to whole numbers from -100 to 100 as (2v - 1) * 100, so 0.75 gives 50.
    EXPECT_EQ (bipolarPercent (0.0f), -100);
    EXPECT_EQ (bipolarPercent (0.5f), 0);
    EXPECT_EQ (bipolarPercent (1.0f), 100);
    EXPECT_EQ (bipolarPercent (0.75f), 50);
    EXPECT_EQ (bipolarPercent (0.4999f), 0); // -0.0202 st truncates toward zero
    EXPECT_EQ (bipolarPercent (0.25f), -50);
    // Input below 0 is limited; without that, -3 would give -700.
    EXPECT_EQ (bipolarPercent (-3.0f), -100);
}
} // namespace
