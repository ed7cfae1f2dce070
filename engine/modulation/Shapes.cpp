/*
 * Builds a fixed library of curve shapes, each a list of nodes with position and level in 0..1,
 * and looks them up by index. The low indices are computed, either from nodes written out in code
 * or by sampling a wave function; the indices after them are presets parsed from a short text
 * notation. All shapes are built once, during static initialisation, and lookups then read the
 * stored nodes. Names, groups, node builders and wave functions share the same index order, so
 * they have to be changed together.
 */
#include "engine/modulation/Shapes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace brevalon::shapes
{
// Entry i has library index computedCount + i, so inserting or moving an entry shifts the indices
// behind it. The number before the definition is the length in units that positions are divided
// by: at length 16, position 6 lands at 0.375. In a definition, "S0=a,b" lists steps of one unit
// starting at 0, "x:level" is a point, "a>b" a jump from a to b at x, and "~c" the curve of the
// segment arriving there.
const std::array<ShapePreset, presetCount> presets { {
    { "ACCENTS", "Accent Sixteenths", "1 bar", 1, 16.0f, "S0=1,.35,.6,.35,1,.35,.6,.35,1,.35,.6,.35,1,.6,.75,.35" },
    { "ACCENTS", "Gated Accents", "1 bar", 1, 32.0f, "S0=1,0,.35,0,.6,0,.35,0,1,0,0,0,.6,0,.35,0,.75,0,.35,0,.6,0,.35,0,1,0,.35,0,.75,0,.6,0" },
    { "ACCENTS", "Shuffle Eighths", "1 bar", 1, 8.0f, "0:1 .8:1>0 1.33:0>.5 1.8:.5>0 2:0>.75 2.8:.75>0 3.33:0>.5 3.8:.5>0 4:0>1 4.8:1>0 5.33:0>.5 5.8:.5>0 6:0>.75 6.8:.75>0 7.33:0>.35 7.8:.35>0 8:0" },
    { "ACCENTS", "Shuffle Sixteenths", "1/2", 1, 8.0f, "0:1 1.1:1>0 1.2:0>.35 1.9:.35>0 2:0>.6 3.1:.6>0 3.2:0>.35 3.9:.35>0 4:0>.75 5.1:.75>0 5.2:0>.35 5.9:.35>0 6:0>.6 7.1:.6>0 7.2:0>.2 7.9:.2>0 8:0" },
    { "ACCENTS", "Triplet Accents", "1 bar", 1, 12.0f, "S0=1,.35,.5,.75,.35,.5,1,.35,.5,.75,.5,0" },
    { "ACCENTS", "Three Beat Accents", "1/2D", 1, 12.0f, "S0=1,.35,.6,.35,.75,0,.35,.6,1,.35,.6,0" },
    { "ACCENTS", "Dotted Quarter Gate", "1/4D", 1, 12.0f, "S0=1,0,.35,0,.6,0,.75,0,.35,0,.6,0" },
    { "DECAYS", "Tresillo Decay", "1 bar", 1, 16.0f, "0:1 6:0>.8~-.5 12:0>.65~-.5 16:0~-.5" },
    { "DECAYS", "Dotted Decay", "1 bar", 1, 16.0f, "0:1 3:0>.55~-.5 6:0>.75~-.5 9:0>.55~-.5 12:0>.9~-.5 14:0>.5~-.5 16:0~-.5" },
    { "DECAYS", "Offbeat Decay", "1 bar", 1, 8.0f, "0:0 1:0>1 3:0>.7~-.5 5:0>.85~-.5 7:0>.6~-.5 8:0~-.5" },
    { "DECAYS", "Double Hit Decay", "1 bar", 1, 16.0f, "0:1 1:.4>.8~-.6 4:0~-.5 8:0>1 9:.4>.8~-.6 12:0>.6~-.5 16:0~-.5" },
    { "DECAYS", "Clave Decay", "2 bar", 1, 32.0f, "0:1 6:0>.75~-.5 12:0>.9~-.5 20:0>.6~-.5 24:0>.8~-.5 32:0~-.5" },
    { "DECAYS", "Dropped Ball", "1 bar", 1, 32.0f, "0:1 10:0>.7~-.6 17:0>.5~-.6 22:0>.35~-.6 25:0>.25~-.6 27:0>.15~-.6 29:0~-.6 32:0" },
    { "CLIMBS", "Climbing Ramps", "1 bar", 1, 4.0f, "0:0 1:.4>0 2:.6>0 3:.8>0 4:1" },
    { "CLIMBS", "Climbing Swells", "2 bar", 1, 8.0f, "0:0 2:.45>.1~.4 4:.65>.1~.4 6:.85>.1~.4 8:1~.4" },
    { "CLIMBS", "Ramp Ladder", "2 bar", 1, 8.0f, "0:0 2:.4>.2 4:.6>.4 6:.8>.6 8:1" },
    { "CLIMBS", "Ramp And Fall", "4 bar", 1, 16.0f, "0:0 10:1>0~.2 16:0" },
    { "MELODIC", "Motif And Answer", "2 bar", 1, 16.0f, "S0=.25,.25,.6,.5,.25,.25,.75,.5,.25,.25,.6,.5,.25,.6,1,.85" },
    { "MELODIC", "Rising Phrase", "4 bar", 1, 16.0f, "S0=0,0,.25,.35,.25,.25,.5,.6,.5,.5,.75,.85,.75,.6,1,.6" },
    { "MELODIC", "Triplet Arp", "1 bar", 1, 12.0f, "S0=0,.35,.6,1,.6,.35,0,.35,.6,1,.75,.6" },
    { "MELODIC", "Centred Steps", "1 bar", 0, 8.0f, "S0=.5,.75,.5,.25,.5,.85,.65,.25" },
    { "MELODIC", "Octave Hop", "1 bar", 0, 16.0f, "S0=.5,.5,1,.5,.5,1,.5,.25,.5,.5,1,.5,.75,.5,.25,0" },
    { "MELODIC", "Pivot Sequence", "2 bar", 0, 16.0f, "S0=.5,.75,.5,.35,.5,.75,.5,.25,.5,.75,.5,.35,.5,.85,1,.25" },
    { "SWELLS", "Build And Release", "4 bar", 1, 16.0f, "0:0 12:1~.4 16:0~-.4" },
    { "SWELLS", "Twin Swell", "4 bar", 1, 16.0f, "0:0 3:.6~.3 6:.15~-.3 11:1~.3 15:0~-.4 16:0" },
    { "SWELLS", "Late Surge", "4 bar", 1, 16.0f, "0:.15 12:.25 15:1~.6 16:.15~-.5" },
    { "SWELLS", "Dip And Recover", "4 bar", 0, 16.0f, "0:.5 4:.5 6:.1~-.3 13:.5~.3 16:.5" },
    { "SWELLS", "Slow Tide", "8 bar", 0, 8.0f, "0:.5 3:.9~.3 4:.75~-.2 6:.15~.3 8:.5~.3" },
    { "WOBBLES", "Wobble Accelerate", "1 bar", 0, 16.0f, "0:0 2:1~-.3 4:0~-.3 6:1~-.3 8:0~-.3 9:1~-.3 10:0~-.3 11:1~-.3 12:0~-.3 12.5:1~-.3 13:0~-.3 13.5:1~-.3 14:0~-.3 14.5:1~-.3 15:0~-.3 15.5:1~-.3 16:0~-.3" },
    { "WOBBLES", "Straight To Triplet", "1 bar", 0, 24.0f, "0:0 1.5:1~-.3 3:0~-.3 4.5:1~-.3 6:0~-.3 7.5:1~-.3 9:0~-.3 10.5:1~-.3 12:0~-.3 14:1~-.3 16:0~-.3 18:1~-.3 20:0~-.3 22:1~-.3 24:0~-.3" },
    { "WOBBLES", "Rubber Bounce", "1 bar", 1, 8.0f, "0:0 1:1~-1 2:0~1 2.75:.7~-1 3.5:0~1 4.1:.45~-1 4.7:0~1 5.2:.25~-1 5.7:0~1 8:0" },
    { "WOBBLES", "Lopsided Wobble", "1/4", 0, 1.0f, "0:0 .3:1~-1 1:0~1.2" },
    { "KICKS", "Kick At The End", "4 bar", 1, 16.0f, "0:0 15:0>1 16:0~-.5" },
    { "KICKS", "End Of Phrase Lift", "2 bar", 1, 8.0f, "0:0 7:0 8:1~.5" },
    { "KICKS", "Stutter Fill", "4 bar", 1, 64.0f, "0:0 60:0>1 60.6:1>0 61:0>.6 61.6:.6>0 62:0>.8 62.6:.8>0 63:0>1 64:1" },
    { "KICKS", "Dip Before One", "2 bar", 0, 8.0f, "0:.5 7:.5 7.5:0~-.4 8:.5~.4" },
    { "ENVELOPES", "Attack Hold Release", "1 bar", 1, 16.0f, "0:0 1:1~-.3 6:1 16:0~-.5" },
    { "ENVELOPES", "Late Attack", "1 bar", 1, 16.0f, "0:0 6:0 10:1~.4 12:1 16:0~-.5" },
    { "ENVELOPES", "Snap And Fade", "1 bar", 1, 16.0f, "0:0 .2:1 16:0~-.8" },
    { "ENVELOPES", "Swell And Cut", "2 bar", 1, 8.0f, "0:0 7:1>0~.5 8:0" },
} };

namespace
{
constexpr float pi = 3.14159265358979f;

// The position in this list is the index that makeComputed, wave and group switch on.
const char* const computedNames[computedCount] = {
    "Sine", "Sine 2", "Tri", "Tri Mid", "Zigzag",
    "Saw", "Saw Dn", "Exp Up", "Exp Dn", "Echoes", "Bounce", "Riser",
    "Square", "Pulse 1/4", "Pulse 1/8", "Pulse 1/16", "Pulse 1/32", "Trap",
    "Gate 16", "Swing 8", "Gallop", "Clave", "Ratchet", "Ratchet 16", "Spike",
    "Stairs Up", "Stairs Dn", "Stairs Up/Dn",
    "Scatter", "Wander", "Chaos", "S&H",
};

// An index out of range selects the first or the last shape instead of failing.
int clampIndex (int index) noexcept
{
    return std::clamp (index, 0, count - 1);
}

// Rounds down rather than towards zero, so the result is not negative for negative input either:
// -0.25 gives 0.75.
float frac (float v) noexcept
{
    return v - std::floor (v);
}

// Falls from 1 at t = 0 to 0 at t = 1.
float decay (float t) noexcept
{
    // Subtracting exp(-5) and dividing by 1 - exp(-5) makes both ends exact up to rounding; a bare
    // exponential would stop at about 0.0067. Halfway, at t = 0.5, the value is already down to
    // about 0.076.
    return (std::exp (-5.0f * t) - 0.006737947f) / 0.99326205f;
}

// Clamps position and level, so callers may pass values that land slightly outside 0..1. The link
// is -1 in every node made here.
CurveNode node (float x, float level, float curve = 0.0f) noexcept
{
    return { std::clamp (x, 0.0f, 1.0f), std::clamp (level, 0.0f, 1.0f), curve, -1 };
}

// Maps the -1..1 range of wave to the 0..1 range of node levels: -0.5 becomes 0.25.
float levelOf (float f) noexcept
{
    return f * 0.5f + 0.5f;
}

float rhythm (bool high) noexcept
{
    return high ? 1.0f : -1.0f;
}

// The clamp matters at x = 1, where 16 steps would otherwise give the step number 16; it gives 15.
int stepOf (float x, int steps) noexcept
{
    return std::clamp ((int) std::floor (x * (float) steps), 0, steps - 1);
}

Shape fromPoints (std::initializer_list<std::pair<float, float>> points)
{
    Shape shape;
    for (const auto& [x, level] : points)
        shape.push_back (node (x, level));
    return shape;
}

// Produces segments + 1 nodes joined by straight lines.
Shape evenSampling (int index, int segments)
{
    Shape shape;
    for (int i = 0; i <= segments; ++i)
    {
        const float x = (float) i / (float) segments;
        // The last node stays at 1 but is sampled just before it, because repeating waves start
        // over at 1. For index 9 the value at 1 would be the top of a new echo, level 0.216,
        // instead of the faded end near 0.
        shape.push_back (node (x, levelOf (wave (index, std::min (x, 0.9999f)))));
    }
    return shape;
}

// For on/off rhythms: a pair of nodes at every edge, at most 15 edges.
Shape edgeSampling (int index)
{
    Shape shape;
    float previous = wave (index, 0.0f);
    shape.push_back (node (0.0f, levelOf (previous)));

    // 192 grid points hit sixteenths exactly (12 points each) as well as thirds of a beat. The
    // shape starts with one node and gains two per edge, so the scan ends at 31 nodes and the
    // closing node makes 32 at most.
    for (int i = 1; i <= 192 && shape.size() < 30; ++i)
    {
        const float h = (float) i / 192.0f;
        const float m = wave (index, std::min (h, 0.9999f));

        if (std::abs (m - previous) >= 0.001f)
        {
            // Holds the old level until 0.002 before the edge. Without this node the line would
            // slope all the way from the previous edge.
            shape.push_back (node (h - 0.002f, levelOf (previous)));
            shape.push_back (node (h, levelOf (m)));
            previous = m;
        }
    }

    shape.push_back (node (1.0f, levelOf (previous)));
    return shape;
}

// Writes two nodes per step, with the end node 0.002 early so that neighbouring steps do not share
// a position.
Shape stepSampling (int index, int steps)
{
    Shape shape;
    for (int i = 0; i < steps; ++i)
    {
        // Samples the middle of the step, away from the borders where rounding could pick the
        // neighbour. With 8 steps, step 2 is read at 0.3125; index 25 gives level 0.286 there,
        // held from 0.25 to 0.373.
        const float level = levelOf (wave (index, ((float) i + 0.5f) / (float) steps));
        shape.push_back (node ((float) i / (float) steps, level));
        shape.push_back (node ((float) (i + 1) / (float) steps - 0.002f, level));
    }
    return shape;
}

// Stays at 1 and falls to 0 within the last 0.002 of the width: 0.125 falls between 0.123 and
// 0.125. The width has to be larger than 0.002 to keep the nodes in order.
Shape pulse (float width)
{
    return fromPoints ({ { 0.0f, 1.0f }, { width - 0.002f, 1.0f }, { width, 0.0f }, { 1.0f, 0.0f } });
}

// Zone 0 is a fall from the top, the other five are full arches, each 0.68 times as high as the
// one before. The ends are the running sums of the widths, so the tables must be changed together.
// For x = 0.5, zone 1 gives l = 0.6, a height of 0.68 x 0.96 = 0.653 and a result of 0.306.
float bounce (float x) noexcept
{
    static constexpr float ends[6] = { 0.3551f, 0.5966f, 0.7608f, 0.8724f, 0.9484f, 1.0f };
    static constexpr float widths[6] = { 0.3551f, 0.2415f, 0.1642f, 0.1117f, 0.0759f, 0.0516f };
    static constexpr float heights[6] = { 1.0f, 0.68f, 0.4624f, 0.3144f, 0.2138f, 0.1454f };

    // The last zone is the default, because at x = 1 no end is greater than x.
    int zone = 5;
    for (int z = 0; z < 6; ++z)
    {
        if (ends[z] > x)
        {
            zone = z;
            break;
        }
    }

    const float l = std::clamp ((x - (ends[zone] - widths[zone])) / widths[zone], 0.0f, 1.0f);

    if (zone == 0)
        return (1.0f - l * l) * 2.0f - 1.0f;

    return heights[zone] * 4.0f * l * (1.0f - l) * 2.0f - 1.0f;
}

// Reads a plain decimal of the preset notation (".35" included).
float number (const juce::String& text)
{
    return text.getFloatValue();
}

// Positions and levels are still in the units of the definition here; parseDefinition scales and
// clamps them afterwards. The number after the "S" is the position of the first value.
void addStepList (Shape& shape, const juce::String& token, float length)
{
    const auto body = token.substring (1);
    float m = number (body.upToFirstOccurrenceOf ("=", false, false));
    const auto values = juce::StringArray::fromTokens (body.fromFirstOccurrenceOf ("=", false, false), ",", "");
    bool first = true;

    for (const auto& text : values)
    {
        const float v = number (text);

        // The first value of a list has no earlier step to hold, so it gets a single node.
        if (first || m <= 0.0f || shape.empty())
        {
            shape.push_back ({ m, v, 0.0f, -1 });
        }
        else if (v != shape.back().level)
        {
            // A value equal to the last level adds nothing, which joins equal steps into one flat
            // line. A change adds a pair: "S0=1,1,.35" at length 16 gives nodes at 0, 1.968 and 2,
            // the last two with levels 1 and 0.35. The gap is multiplied by the length so that it
            // is 0.002 after scaling.
            const float last = shape.back().level;
            shape.push_back ({ m - 0.002f * length, last, 0.0f, -1 });
            shape.push_back ({ m, v, 0.0f, -1 });
        }

        first = false;
        m += 1.0f;
    }
}

// For "6:0>.8~-.5" at length 16 this writes level 0 with curve -0.5 at 5.968 and level 0.8 with
// curve 0 at 6. A jump at position 0, or as the first point of a shape, keeps just the level after
// the ">".
void addPoint (Shape& shape, const juce::String& token, float length)
{
    const float x = number (token.upToFirstOccurrenceOf (":", false, false));
    const auto rest = token.fromFirstOccurrenceOf (":", false, false);
    // The curve is cut off first, so that the level part holds one number or a pair around ">".
    const auto levelPart = rest.upToFirstOccurrenceOf ("~", false, false);
    const float c = rest.contains ("~") ? number (rest.fromFirstOccurrenceOf ("~", false, false)) : 0.0f;

    if (! levelPart.contains (">"))
    {
        shape.push_back ({ x, number (levelPart), c, -1 });
        return;
    }

    const float a = number (levelPart.upToFirstOccurrenceOf (">", false, false));
    const float b = number (levelPart.fromFirstOccurrenceOf (">", false, false));

    // The segment arriving at x ends just before it; then the level jumps.
    if (x > 0.0f && ! shape.empty())
        shape.push_back ({ x - 0.002f * length, a, c, -1 });

    shape.push_back ({ x, b, 0.0f, -1 });
}

// Shapes with few corners are written out as nodes, the others are sampled from wave. A sampled
// index needs its own case in wave: without one wave returns 0 and the shape becomes a flat line
// at 0.5. Cases 0 to 31 all have an entry here, so make does not reach the empty default for them.
Shape makeComputed (int index)
{
    switch (index)
    {
        // Five nodes make one cycle out of four curved quarters. Each curve value sits on the node
        // its quarter arrives at, and the sign alternates between leaving the middle and returning
        // to it.
        case 0:
            return { node (0.0f, 0.5f, 0.0f), node (0.25f, 1.0f, -0.257f), node (0.5f, 0.5f, 0.257f),
                     node (0.75f, 0.0f, -0.257f), node (1.0f, 0.5f, 0.257f) };
        case 2: return fromPoints ({ { 0.0f, 1.0f }, { 0.5f, 0.0f }, { 1.0f, 1.0f } });
        case 3: return fromPoints ({ { 0.0f, 0.5f }, { 0.25f, 1.0f }, { 0.75f, 0.0f }, { 1.0f, 0.5f } });
        case 4:
        {
            Shape shape;
            for (int i = 0; i <= 8; ++i)
                shape.push_back (node ((float) i / 8.0f, i % 2 == 0 ? 1.0f : 0.0f));
            return shape;
        }
        case 5: return fromPoints ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
        case 6: return fromPoints ({ { 0.0f, 1.0f }, { 1.0f, 0.0f } });
        case 7:
        case 8: return evenSampling (index, 16);
        case 1:
        case 9:
        case 10:
        case 29:
        case 30: return evenSampling (index, 28);
        // The square root packs the nodes closer towards the end: the first gap is 0.25, the
        // second about 0.104 and the last about 0.032, while the level alternates between 1 and 0.
        case 11:
        {
            Shape shape;
            for (int i = 0; i <= 16; ++i)
                shape.push_back (node (0.25f * std::sqrt ((float) i), i % 2 == 0 ? 1.0f : 0.0f));
            return shape;
        }
        // Both middle nodes sit at 0.5, so this drop has no 0.002 ramp like the ones in pulse.
        case 12: return fromPoints ({ { 0.0f, 1.0f }, { 0.5f, 1.0f }, { 0.5f, 0.0f }, { 1.0f, 0.0f } });
        case 13: return pulse (0.125f);
        case 14: return pulse (0.0625f);
        case 15: return pulse (0.03125f);
        case 16: return pulse (0.015625f);
        case 17: return fromPoints ({ { 0.0f, 0.0f }, { 0.2f, 1.0f }, { 0.5f, 1.0f }, { 0.7f, 0.0f }, { 1.0f, 0.0f } });
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23: return edgeSampling (index);
        case 24: return fromPoints ({ { 0.0f, 0.0f }, { 0.075f, 1.0f }, { 0.15f, 0.0f }, { 1.0f, 0.0f } });
        case 25:
        case 26: return stepSampling (index, 8);
        case 27:
        case 28: return stepSampling (index, 16);
        // Eight fixed values, each held for an eighth: -0.3 becomes level 0.35, held from 0.125 to
        // 0.248.
        case 31:
        {
            static constexpr float values[8] = { 0.6f, -0.3f, 0.9f, -0.8f, 0.2f, -0.5f, 0.75f, -0.1f };
            Shape shape;
            for (int i = 0; i < 8; ++i)
            {
                shape.push_back (node ((float) i / 8.0f, levelOf (values[i])));
                shape.push_back (node ((float) (i + 1) / 8.0f - 0.002f, levelOf (values[i])));
            }
            return shape;
        }
        default: return {};
    }
}

// Built during static initialisation, before any processor exists.
[[maybe_unused]] const auto& libraryAtStartup = library();
} // namespace

// Gives the curve value at x in 0..1 for the sampled indices, centred on 0. The remaining indices
// have their nodes written out in makeComputed and return 0 here.
float wave (int index, float x)
{
    switch (index)
    {
        case 1: return std::sin (4.0f * pi * x);
        case 7: return 2.0f * decay (1.0f - x) - 1.0f;
        case 8: return 2.0f * decay (x) - 1.0f;
        // Each quarter restarts the decay at 0.6 times the previous height. At x = 0.25 the second
        // one begins with 2 x 0.6 - 1 = 0.2, which is level 0.6.
        case 9:
        {
            static constexpr float amplitudes[4] = { 1.0f, 0.6f, 0.36f, 0.216f };
            const int quarter = stepOf (x, 4);
            return 2.0f * amplitudes[quarter] * decay (frac (4.0f * x)) - 1.0f;
        }
        case 10: return bounce (x);
        case 18: return rhythm (frac (16.0f * x) < 0.5f);
        // Two hits per beat, the second starting at two thirds of it; both last 0.22 of the beat.
        case 19:
        {
            const float a = frac (4.0f * x);
            return rhythm (a < 0.22f || (a >= 0.6666667f && a < 0.8866667f));
        }
        // In each group of four steps the second is silent; the others are open for 60 percent of
        // the step.
        case 20:
        {
            const int k = stepOf (x, 16);
            return rhythm (k % 4 != 1 && frac (16.0f * x) < 0.6f);
        }
        case 21:
        {
            static constexpr int steps[16] = { 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0 };
            const int k = stepOf (x, 16);
            return rhythm (steps[k] == 1 && frac (16.0f * x) < 0.5f);
        }
        // Beat k, counted from 0, is divided into k + 1 pulses, so the pulses get faster. At x =
        // 0.8, k is 3 and the position in the beat is 0.2, times 4 is 0.8, so the gate is closed.
        // The minimum keeps x = 1 in the last beat.
        case 22:
        {
            const float k = std::min (std::floor (4.0f * x), 3.0f);
            return rhythm (frac ((4.0f * x - k) * (k + 1.0f)) < 0.5f);
        }
        // Starts and lengths are in sixteenths and must stay matched; each hit is open for 60
        // percent of its length. At x = 0.55, d is 8.8, which is 0.8 into the hit at 8, and 0.8 <
        // 1.2 means open.
        case 23:
        {
            static constexpr float starts[8] = { 0, 4, 8, 10, 12, 13, 14, 15 };
            static constexpr float lengths[8] = { 4, 4, 2, 2, 1, 1, 1, 1 };
            const float d = 16.0f * x;
            int segment = 0;
            for (int s = 1; s < 8; ++s)
                if (d >= starts[s])
                    segment = s;
            return rhythm (d - starts[segment] < 0.6f * lengths[segment]);
        }
        // Dividing by 3.5 spreads the steps 0..7 evenly over -1..1.
        case 25: return (float) stepOf (x, 8) / 3.5f - 1.0f;
        case 26: return 1.0f - (float) stepOf (x, 8) / 3.5f;
        // Climbs over steps 0 to 7 and comes down over 8 to 15, so the top value is held for two
        // steps.
        case 27:
        {
            const int k = stepOf (x, 16);
            const int h = k <= 7 ? k : 15 - k;
            return (float) h / 3.5f - 1.0f;
        }
        case 28:
        {
            static constexpr float values[16] = { 0.2f, -0.7f, 0.9f, -0.1f, 0.5f, -1.0f, 0.35f, 0.8f,
                                                  -0.45f, 0.15f, -0.85f, 0.6f, -0.25f, 1.0f, -0.55f, 0.05f };
            return values[stepOf (x, 16)];
        }
        // Eases from each value to the next without corners; the modulo leads the last one back to
        // the first, so the end meets the start. At x = 0.0625, halfway from 0.3 to -1, the result
        // is -0.35.
        case 29:
        {
            static constexpr float values[8] = { 0.3f, -1.0f, 0.55f, 0.05f, -0.45f, 1.0f, -0.6f, 0.35f };
            const int k = stepOf (x, 8);
            const float t = frac (8.0f * x);
            return values[k] + (values[(k + 1) % 8] - values[k]) * t * t * (3.0f - 2.0f * t);
        }
        // The factor is 1 / 1.95: at x = 0.25 the three sines add up to 1 + 0.6 + 0.35, which is
        // scaled to about 1.
        case 30: return (std::sin (2.0f * pi * x) - 0.6f * std::sin (6.0f * pi * x) - 0.35f * std::sin (14.0f * pi * x)) * 0.5128f;
        default: return 0.0f;
    }
}

// Tokens are taken in the order written and nothing sorts the nodes, so positions in a definition
// must rise.
Shape parseDefinition (const ShapePreset& preset)
{
    Shape shape;
    const float length = preset.length;
    const auto tokens = juce::StringArray::fromTokens (juce::String (preset.definition), " ", "");

    for (const auto& token : tokens)
    {
        if (token.isEmpty())
            continue;

        if (token.startsWith ("S"))
            addStepList (shape, token, length);
        else
            addPoint (shape, token, length);
    }

    // Scaled only after all tokens are read, because the step and point readers compare and write
    // positions in units. A length of 0 leaves positions undivided.
    for (auto& n : shape)
    {
        n.x = std::clamp (length != 0.0f ? n.x / length : n.x, 0.0f, 1.0f);
        n.level = std::clamp (n.level, 0.0f, 1.0f);
        n.link = -1;
    }

    // Holds the last level to the end. A list of 12 steps at length 12 has its last step starting
    // at 11 / 12, or earlier when equal values were joined, and this node completes it. An empty
    // definition stays empty.
    if (! shape.empty() && shape.back().x < 1.0f)
        shape.push_back ({ 1.0f, shape.back().level, 0.0f, -1 });

    return shape;
}

// Builds a new shape on every call, parsing text for the presets, whereas get returns the stored
// one. A negative index counts as 0, and one past the end as the last preset.
Shape make (int index)
{
    if (index < computedCount)
        return makeComputed (std::max (index, 0));

    return parseDefinition (presets[(size_t) (std::min (index, count - 1) - computedCount)]);
}

std::array<Shape, count> buildLibrary()
{
    std::array<Shape, count> built;
    for (int i = 0; i < count; ++i)
        built[(size_t) i] = make (i);
    return built;
}

// Built on the first call, which libraryAtStartup makes during static initialisation, so later
// calls neither build nor allocate. References to the shapes stay valid until the program's
// statics are destroyed.
const std::array<Shape, count>& library()
{
    static const std::array<Shape, count> shapes = buildLibrary();
    return shapes;
}

const Shape& get (int index)
{
    return library()[(size_t) clampIndex (index)];
}

// Reads the stored nodes and not wave, so a sampled shape is returned with its straight lines
// between the samples.
float evaluate (int index, float x)
{
    const auto& shape = get (index);
    return curves::evaluateNodes (shape.data(), (int) shape.size(), x, nullptr, nullptr);
}

const char* name (int index)
{
    const int i = clampIndex (index);
    return i < computedCount ? computedNames[i] : presets[(size_t) (i - computedCount)].name;
}

// Presets carry their own group, while computed shapes get theirs from index ranges. Moving a
// computed shape across one of these limits changes its group.
const char* group (int index)
{
    const int i = clampIndex (index);

    if (i >= computedCount)
        return presets[(size_t) (i - computedCount)].group;
    if (i <= 4)
        return "BASIC";
    if (i <= 11)
        return "RAMPS";
    if (i <= 17)
        return "PULSES";
    if (i <= 24)
        return "RHYTHMS";
    if (i <= 27)
        return "STAIRS";
    return "RANDOM";
}

// The tolerance absorbs rounding yet is well below the 0.002 gap of a jump, so the two nodes of a
// jump still differ. Links must match exactly.
bool sameNode (const CurveNode& a, const CurveNode& b) noexcept
{
    return std::abs (a.x - b.x) <= 0.0001f && std::abs (a.level - b.level) <= 0.0001f
        && std::abs (a.curve - b.curve) <= 0.0001f && a.link == b.link;
}
} // namespace brevalon::shapes
