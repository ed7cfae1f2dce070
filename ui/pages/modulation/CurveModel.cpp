/*
 * Supplies the rules by which curve nodes move between their neighbours, and turns positions and
 * typed numbers into each other. CurveModel::moveNode passes its list to neighbourLimitedMove,
 * which asks gapTo how much distance to keep on each side; gapTo in turn counts the nodes that
 * already stand at that neighbour's x. Nothing here keeps state: a result depends on the arguments
 * and, for a parameter, on the value it holds at that moment.
 */
#include "ui/pages/modulation/CurveModel.h"

#include "ui/shared/ColoursAndNames.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr float nodeTolerance = 0.005f;

    // The nodes another node may share an x with: one at either end, two inside.
    int allowedAt (float x)
    {
        return (x <= 0.0f || x >= 1.0f) ? 1 : 2;
    }

    // The gap kept to a neighbour.
    float gapTo (const std::vector<CurveNode>& nodes, int neighbour, int moving, float level, float rowTolerance)
    {
        const auto& n = nodes[(size_t) neighbour];
        if (std::abs (n.level - level) < rowTolerance)
            return nodeTolerance;
        // The count includes the neighbour itself. At x 0 or 1 the limit of 1 is therefore already
        // reached and the gap stays, while inside the curve a lone neighbour counts 1 of 2 and may
        // be joined.
        return countNodesAt (nodes, n.x, moving) >= allowedAt (n.x) ? nodeTolerance : 0.0f;
    }
} // namespace

int countNodesAt (const std::vector<CurveNode>& nodes, float x, int skip)
{
    int count = 0;
    for (int i = 0; i < (int) nodes.size(); ++i)
        if (i != skip && std::abs (nodes[(size_t) i].x - x) <= nodeTolerance)
            ++count;
    return count;
}

void neighbourLimitedMove (std::vector<CurveNode>& nodes, int index, CurveNode target, bool snap, int columns, int rows)
{
    const int n = (int) nodes.size();
    if (index < 0 || index >= n)
        return;
    // Slightly less than one row, so that rounding cannot make a distance of exactly one row look
    // too small: 10 rows give 0.0999.
    const float rowTolerance = 1.0f / (float) std::max (rows < 2 ? 1 : rows, 1) - 0.0001f;
    const float left = index == 0 ? 0.0f : nodes[(size_t) index - 1].x + gapTo (nodes, index - 1, index, target.level, rowTolerance);
    const float right = index == n - 1 ? 1.0f : nodes[(size_t) index + 1].x - gapTo (nodes, index + 1, index, target.level, rowTolerance);
    // Close neighbours can make the limits cross: at 0.500 and 0.504, both with a gap, left is
    // 0.505 and right 0.499. jlimit needs them in order.
    const float lo = std::min (left, right), hi = std::max (left, right);

    float x = target.x;
    if (x < lo || x > hi)
    {
        if (snap && columns > 0)
        {
            const float c = (float) columns;
            // Snaps inward to the nearest grid line within the limit: with 8 columns and lo 0.255
            // the node lands on 0.375. If that line lies beyond hi, the node keeps its present x,
            // clamped.
            x = x < lo ? std::ceil (c * lo) / c : std::floor (c * hi) / c;
            if (x < lo || x > hi)
                x = juce::jlimit (lo, hi, nodes[(size_t) index].x);
        }
        else
        {
            x = juce::jlimit (lo, hi, x);
        }
    }
    auto& node = nodes[(size_t) index];
    node.x = x;
    node.level = target.level;
    node.link = target.link;
}

bool parameterWouldChange (const juce::RangedAudioParameter& parameter, float normalised, float tolerance)
{
    const float v = juce::jlimit (0.0f, 1.0f, normalised);
    const float stored = parameter.convertTo0to1 (parameter.convertFrom0to1 (v));
    return std::abs (stored - parameter.getValue()) > tolerance;
}

bool parseModelNumber (juce::String text, const juce::String& removed, double& number)
{
    text = text.trim().removeCharacters (removed);
    if (text.isEmpty() || ! text.containsOnly ("0123456789.+-eE"))
        return false;
    number = text.getDoubleValue();
    return std::isfinite (number);
}

void CurveModel::moveNode (std::vector<CurveNode>& list, int index, CurveNode target, bool snap, int columns, int rows) const
{
    neighbourLimitedMove (list, index, target, snap, columns, rows);
}

juce::String CurveModel::timeText (float x) const
{
    return formatPercent ((float) std::round (juce::jlimit (0.0f, 1.0f, x) * 1000.0f) * 0.1f, false);
}

bool CurveModel::parseTime (const juce::String& text, float& x)
{
    double number = 0.0;
    if (! parseModelNumber (text, "%", number))
        return false;
    x = juce::jlimit (0.0f, 1.0f, (float) (number / 100.0));
    return true;
}

float CurveModel::nudgeTime (float x, int steps) const
{
    return juce::jlimit (0.0f, 1.0f, x + 0.005f * (float) steps);
}
} // namespace brevalon
