/*
 * Converts between the compact pattern texts and notes, lane points and settings. Parsing splits a
 * text into tokens and fields, then turns steps into ticks and names into pitches; bad numbers
 * become 0 instead of stopping the parse. The builders go the other way and write texts the same
 * parsers can read, with enough digits for the ticks to come out exact. The setting makers map
 * musical quantities onto the 0 to 1 scale without clamping. The functions share no state, so they
 * can be called in any order.
 */
#include "library/PatternTexts.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace brevalon::patternstorage
{
namespace
{
// Divisible by 3, 4, 5 and 7, so common fractions of a step are whole ticks: a third of a step is
// 420.
constexpr double ticksPerStep = 1260.0;

// Splits at every separator; two separators in a row give an empty part.
juce::StringArray splitAll (const juce::String& text, juce::juce_wchar separator)
{
    // Keeping empty parts holds later fields in their places. In "0:C3::0.5" the length field is
    // present but empty, so it reads as 0, not as the default of one step, and 0.5 is still the
    // velocity.
    juce::StringArray parts;
    int from = 0;
    for (;;)
    {
        const int at = text.indexOfChar (from, separator);
        if (at < 0)
        {
            parts.add (text.substring (from));
            return parts;
        }
        parts.add (text.substring (from, at));
        from = at + 1;
    }
}

// A number at the start of a field (leading blanks and a sign allowed); 0 when
// the field does not begin with a number or the number is not finite.
double readNumber (const juce::String& field)
{
    const double value = field.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

float readFloat (const juce::String& field)
{
    const double value = readNumber (field);
    // Tested while still a double, because converting a value beyond float's range is undefined.
    // 1e39 gives 0.
    if (std::abs (value) > (double) std::numeric_limits<float>::max())
        return 0.0f;
    return (float) value;
}

// Steps to ticks, rounded half away from zero; outside the 32-bit range, 0.
std::int32_t stepsToTicks (const juce::String& field)
{
    // "8.667" times 1260 is 10920.42, stored as 10920. The range test has to come before the cast,
    // which is undefined for values that do not fit.
    const double ticks = std::round (readNumber (field) * ticksPerStep);
    if (ticks < (double) std::numeric_limits<std::int32_t>::min() || ticks > (double) std::numeric_limits<std::int32_t>::max())
        return 0;
    return (std::int32_t) ticks;
}

// The tokens of a text that hold at least two fields, split into fields.
template <typename Visit>
void forEachToken (const juce::String& text, Visit&& visit)
{
    for (const auto& token : splitAll (text, ' '))
    {
        if (token.isEmpty())
            continue;
        const auto fields = splitAll (token, ':');
        // Guarantees that visitors can read fields 0 and 1 without a check; later fields they must
        // test for.
        if (fields.size() < 2)
            continue;
        visit (fields);
    }
}

juce::String formatted (double value, std::chars_format format, int precision)
{
    // to_chars ignores the locale, so the decimal mark is a point wherever the program runs. It
    // writes no terminator, so the length comes from the end pointer.
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

// Six decimals: 8.571429.
juce::String fixedSix (double value) { return formatted (value, std::chars_format::fixed, 6); }

// General notation with at most six significant digits and no trailing zeros: 1, 0.45.
juce::String general (float value) { return formatted ((double) value, std::chars_format::general, 6); }

juce::String laneId (int lane, const char* control)
{
    // Clamping keeps the id among the four lanes that settingIds lists: 0 gives lane 1 and 9 gives
    // lane 4.
    return "lane" + juce::String (juce::jlimit (1, 4, lane)) + "-" + control;
}
} // namespace

//==============================================================================
std::vector<PatternNote> parseNoteText (const juce::String& text)
{
    std::vector<PatternNote> notes;
    forEachToken (text, [&] (const juce::StringArray& fields)
    {
        // "4:C3" gives start 5040, pitch 48, a length of 1260 ticks and level 0.8.
        PatternNote note;
        note.start = stepsToTicks (fields[0]);
        note.pitch = parseNoteName (fields[1]);
        note.len = fields.size() > 2 ? stepsToTicks (fields[2]) : (std::int32_t) ticksPerStep;
        note.level = fields.size() > 3 ? readFloat (fields[3]) : 0.8f;
        notes.push_back (note);
    });
    return notes;
}

std::vector<LanePoint> parseLaneText (const juce::String& text)
{
    std::vector<LanePoint> points;
    forEachToken (text, [&] (const juce::StringArray& fields)
    {
        LanePoint point;
        point.tick = stepsToTicks (fields[0]);
        point.value = readFloat (fields[1]);
        const auto mark = fields.size() > 2 ? fields[2] : juce::String ("c");
        // A mark other than "h" or "l" counts as a curve. "2:0.5:h" gives tick 2520, value 0.5,
        // shape 1 and tension 0.
        point.shape = mark == "h" ? 1 : mark == "l" ? 2 : 0;
        point.tension = fields.size() > 3 ? readFloat (fields[3]) : 0.0f;
        points.push_back (point);
    });
    return points;
}

int parseNoteName (const juce::String& name)
{
    if (name.isEmpty())
        return 48;

    int semitone = 0;
    switch (juce::CharacterFunctions::toUpperCase (name[0]))
    {
        case 'C': semitone = 0; break;
        case 'D': semitone = 2; break;
        case 'E': semitone = 4; break;
        case 'F': semitone = 5; break;
        case 'G': semitone = 7; break;
        case 'A': semitone = 9; break;
        case 'B': semitone = 11; break;
        default: return 48;
    }

    // Only the first letter is case-blind; a flat must be a small b. "Bb2" is 11 - 1 + 36 = 46.
    // The semitone may leave its octave here: "Cb3" is 47 and "B#3" is 60.
    auto rest = name.substring (1);
    if (rest.startsWithChar ('#'))
    {
        ++semitone;
        rest = rest.substring (1);
    }
    else if (rest.startsWithChar ('b'))
    {
        --semitone;
        rest = rest.substring (1);
    }

    // The octave: a decimal integer after optional blanks and a sign, 0 without digits.
    auto p = rest.getCharPointer();
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    std::int64_t octave = 0;
    // Stopping once the octave reaches 1000 keeps a long run of digits from overflowing. The clamp
    // below hides the lost digits, since such pitches end at 24 or 84 anyway.
    while (p.isDigit() && octave < 1000)
    {
        octave = octave * 10 + (*p - '0');
        ++p;
    }
    if (negative)
        octave = -octave;

    const auto pitch = (std::int64_t) semitone + 12 * (octave + 1);
    return (int) std::clamp<std::int64_t> (pitch, 24, 84);
}

//==============================================================================
juce::String noteRun (double first, double span, int count, const juce::StringArray& names,
                      std::initializer_list<float> velocities, double lengthFactor)
{
    if (count <= 0 || names.isEmpty() || velocities.size() == 0)
        return {};

    // Each start is computed from i, not by adding up, so rounding errors do not build. Six notes
    // over 16 steps are 2.666667 apart, which parses to exactly 3360 ticks. Names and velocities
    // cycle separately: three names with two velocities repeat after six notes.
    const double spacing = span / count;
    juce::String text;
    for (int i = 0; i < count; ++i)
    {
        text << fixedSix (first + i * spacing) << ":" << names[i % names.size()] << ":"
             << fixedSix (lengthFactor * spacing) << ":"
             << general (velocities.begin()[(size_t) i % velocities.size()]) << " ";
    }
    return text.trimEnd();
}

juce::String euclidNotes (int hits, int steps, int totalSteps, float accent)
{
    if (hits <= 0 || steps <= 0)
        return {};

    // The remainder wraps past zero once for each hit, which spreads the hits evenly. For 3 hits
    // in 8 steps, positions 0, 3 and 6 leave 0, 1 and 2 and are hits. With hits equal to or above
    // steps, every position is one.
    const auto isHit = [&] (int position) { return (position * hits) % steps < hits; };

    juce::String text;
    for (int i = 0; i < totalSteps; ++i)
    {
        const int position = i % steps;
        if (! isHit (position))
            continue;
        // The first hit of each cycle (always position 0) carries the accent.
        const float velocity = position == 0 ? accent : 0.7f;
        text << juce::String (i) << ":C3:1:" << general (velocity) << " ";
    }
    return text.trimEnd();
}

juce::String laneFromValues (std::initializer_list<float> values)
{
    // The values 1 and 0.5 give "0:1:h 1:0.5:h"; an empty list gives an empty text, which parses
    // to no points.
    juce::String text;
    int i = 0;
    for (const float value : values)
        text << juce::String (i++) << ":" << general (value) << ":h ";
    return text.trimEnd();
}

std::vector<PatternSetting> grooveSettings (int templateIndex, float amount, float jitter)
{
    // Four templates share the range in bands of 0.25, so index 1 gives 0.375. The middle of a
    // band keeps small rounding from reaching a neighbour.
    return { { "groove-template", ((float) templateIndex + 0.5f) * 0.25f },
             { "groove-amount", amount },
             { "groove-jitter", jitter } };
}

std::vector<PatternSetting> arpShiftSettings (int shift, int cycles, int direction)
{
    // The 25 shifts from -12 to 12 become 0.02 to 0.98, with no shift at 0.5. One cycle gives
    // 0.0625 and eight give 0.9375.
    return { { "arp-shift", ((float) shift + 12.0f + 0.5f) / 25.0f },
             { "arp-shift-cycles", ((float) cycles - 1.0f + 0.5f) * 0.125f },
             { "arp-shift-dir", ((float) direction + 0.5f) * 0.25f } };
}

std::vector<PatternSetting> joinSettings (std::vector<PatternSetting> first, const std::vector<PatternSetting>& second)
{
    // Duplicate ids are kept. When factoryDocument stores them in order, the value from second
    // wins.
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

float choiceValue (int index, int count)
{
    return count > 0 ? ((float) index + 0.5f) / (float) count : 0.0f;
}

//==============================================================================
namespace settings
{
    // Eight bars fill the range: 1 bar gives 0.125 and 8 bars give 1.
    PatternSetting seqLength (float bars) { return { "seq-length", bars * 0.125f }; }
    PatternSetting laneLength (int lane, float bars) { return { laneId (lane, "length"), bars * 0.125f }; }

    PatternSetting seqGate (float value) { return { "seq-gate", value }; }
    PatternSetting arpGate (float value) { return { "arp-gate", value }; }
    PatternSetting arpVelocity (float value) { return { "arp-velocity", value }; }
    PatternSetting arpVelTarget (float value) { return { "arp-vel-target", value }; }
    PatternSetting arpVelDecay (float value) { return { "arp-vel-decay", value }; }
    PatternSetting laneLevel (int lane, float value) { return { laneId (lane, "level"), value }; }

    // Rate 0 lands at 0.5, -100 at 0 and 100 at 1.
    PatternSetting seqRate (float rate) { return { "seq-rate", rate / 200.0f + 0.5f }; }
    PatternSetting laneRate (int lane, float rate) { return { laneId (lane, "rate"), rate / 200.0f + 0.5f }; }

    // Each count must match the number of choices, as it sets the width of every band: "4/4",
    // index 1 of 5, gives 0.3.
    PatternSetting seqSignature (int index) { return { "seq-signature", choiceValue (index, 5) }; }
    PatternSetting arpMode (int index) { return { "arp-mode", choiceValue (index, 12) }; }
    PatternSetting noteRate (int index) { return { "note-rate", choiceValue (index, 6) }; }
    PatternSetting arpRateMult (int index) { return { "arp-rate-mult", choiceValue (index, 7) }; }
    PatternSetting laneTrigger (int lane, int index) { return { laneId (lane, "trigger"), choiceValue (index, 3) }; }

    // A count starts at 1, so it is shifted down before taking the middle of its band: 1 gives
    // 0.125 and 4 gives 0.875.
    PatternSetting arpOctaves (int count) { return { "arp-octaves", ((float) count - 1.0f + 0.5f) * 0.25f }; }
    PatternSetting arpRepeats (int count) { return { "arp-repeats", ((float) count - 1.0f + 0.5f) * 0.25f }; }

    PatternSetting seqTriggerHost() { return { "seq-trigger", 0.75f }; }
    // Switches use the ends of the range. A row that leaves one out gets the parameter's default
    // when applied.
    PatternSetting seqLegato() { return { "seq-legato", 1.0f }; }
    PatternSetting seqFollowOff() { return { "seq-follow", 0.0f }; }
    PatternSetting seqNotesOff() { return { "seq-notes", 0.0f }; }
    PatternSetting arpOn() { return { "arp-on", 1.0f }; }
    PatternSetting arpLatch() { return { "arp-latch", 1.0f }; }
    PatternSetting laneBipolar (int lane) { return { laneId (lane, "bipolar"), 1.0f }; }
    PatternSetting lane1LoopOff() { return { "lane1-loop", 0.0f }; }
} // namespace settings
} // namespace brevalon::patternstorage
