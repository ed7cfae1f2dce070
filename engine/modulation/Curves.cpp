/*
 * Turns normalised parameter values and drawn nodes into envelope times, curve levels, modulation
 * transfers and tempo-based lengths. For a note, EnvelopeSettings::fromParameters converts the
 * parameters to seconds and segment curves, and buildEnvelopeNodes merges such settings with the
 * user's nodes into one table. Node curves and lane tension both get their bend from
 * curves::shape. No state is kept between calls: results depend on the arguments and on the
 * atomics behind the parameter pointers. Nodes and lane points must arrive in ascending order,
 * since the scans only move forwards.
 */
#include "engine/modulation/Curves.h"

#include "engine/params/LiveValue.h"
#include "engine/params/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevalon
{
namespace
{
    // NaN passes through, because both comparisons inside the clamp fail; callers that must catch
    // it test for it separately.
    float clamp01 (float v) noexcept { return std::clamp (v, 0.0f, 1.0f); }

    bool isLink (int32_t link) noexcept { return link >= 0 && link < nodeLinkCount; }

    // Only a level that receives an offset is clamped; without offsets or a valid link the stored
    // level comes back as it is.
    float linkedLevel (const CurveNode& node, const float* levelOffsets) noexcept
    {
        if (levelOffsets != nullptr && isLink (node.link))
            return clamp01 (node.level + levelOffsets[node.link]);

        return node.level;
    }

    float readOr (const std::atomic<float>* value, float fallback) noexcept
    {
        // Relaxed order is enough because each value is used on its own; values read one after
        // another may come from different moments.
        return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
    }
} // namespace

void clearLiveVoices (LiveVoice (&voices)[liveVoiceCount]) noexcept
{
    for (auto& voice : voices)
        voice = LiveVoice {};
}

//==============================================================================
namespace curves
{
    float shape (float x, float c) noexcept
    {
        if (c == 0.0f)
            return x;

        // Must come before the general negative case, which would also match -100. The shape ends
        // at 0.999 for x = 1, so it stops just short of the end level.
        if (c <= exponentialCurve)
            return 1.0f - std::pow (10.0f, -3.0f * x);

        // The exponent grows from 1 to 10 as c goes from 0 to 3. With c = 1, x = 0.5 gives 0.5^4 =
        // 0.0625; c = -1 mirrors this below and gives 0.9375.
        if (c > 0.0f)
            return std::pow (x, 3.0f * c + 1.0f);

        return 1.0f - std::pow (1.0f - x, 1.0f - 3.0f * c);
    }

    float evaluateNodes (const CurveNode* nodes, int count, float x, const float* levelOffsets,
                         const float* curveOffsets) noexcept
    {
        if (nodes == nullptr || count < 1)
            return 0.0f;

        if (count == 1)
            return linkedLevel (nodes[0], levelOffsets) * 2.0f - 1.0f;

        // Finds the first node at or after x, which ends the segment. Past the last node the index
        // falls back to it and t clamps to 1; before the first node t clamps to 0, so the outer
        // levels extend flat.
        int i = 1;
        while (i < count && x > nodes[i].x)
            ++i;
        i = std::min (i, count - 1);

        const auto& right = nodes[i];
        const auto& left = nodes[std::max (i - 1, 0)];
        // The minimum span avoids a division by zero when two nodes share the same x.
        const float span = std::max (right.x - left.x, 0.0001f);

        // The bend belongs to the node on the right, so its link, not the left node's, selects the
        // offset. Once offsets apply, the clamp also turns an exponential -100 into -3.
        float curve = right.curve;
        if (curveOffsets != nullptr && isLink (right.link))
            curve = std::clamp (curve + curveOffsets[right.link], -3.0f, 3.0f);

        const float t = std::clamp ((x - left.x) / span, 0.0f, 1.0f);
        const float s = shape (t, curve);

        const float leftLevel = linkedLevel (left, levelOffsets);
        const float rightLevel = linkedLevel (right, levelOffsets);
        return ((rightLevel - leftLevel) * s + leftLevel) * 2.0f - 1.0f;
    }

    float normalisedToSeconds (float x) noexcept
    {
        x = clamp01 (x);
        // Written as a negated test so that NaN gives 0 as well. Zero is a true zero time here,
        // while the smallest positive x starts at about 0.5 ms; x = 0.5 gives about 0.224 s.
        if (! (x > 0.0f))
            return 0.0f;

        return minimumEnvelopeSeconds * std::pow (envelopeTimeRatio, x);
    }

    float secondsToNormalised (float seconds) noexcept
    {
        if (! (seconds > 0.0f))
            return 0.0f;

        seconds = std::clamp (seconds, minimumEnvelopeSeconds, maximumEnvelopeSeconds);
        return clamp01 (std::log (seconds / minimumEnvelopeSeconds) / std::log (envelopeTimeRatio));
    }

    float stageSeconds (float x, bool synced, double bpm) noexcept
    {
        if (! synced)
            return normalisedToSeconds (x);

        // A value that is not finite, even +inf, picks the first division.
        const int index = choiceIndexFromNormalised (params::finiteOr (x, 0.0f), 24);
        // The table runs longest first, so the index is reversed to make larger values longer. Row
        // 11 (one beat) at 120 bpm gives 1 * 60 / 120 = 0.5 s; the tempo floor of 1 prevents a
        // division by zero.
        const double beats = tempoDivisions[static_cast<size_t> (23 - index)].beats;
        return static_cast<float> (beats * 60.0 / std::max (1.0, bpm));
    }

    float timeScale (float x) noexcept
    {
        const float d = 2.0f * clamp01 (x) - 1.0f;
        if (d == 0.0f)
            return 1.0f;

        return std::pow (8.0f, d);
    }

    float tilt (float level, float amount) noexcept
    {
        const float a = clamp01 (level);
        const float d = 2.0f * clamp01 (amount) - 1.0f;

        if (d == 0.0f)
            return a;

        // Above the centre the level moves towards 1 by the fraction d, below it towards 0. Level
        // 0.6 becomes 0.8 at amount 0.75 and 0.3 at amount 0.25.
        if (d > 0.0f)
            return a + (1.0f - a) * d;

        return a * (1.0f + d);
    }

    float curveAmount (float x) noexcept
    {
        const float v = clamp01 (x);
        if (v >= 0.5f)
            return 2.0f * v - 1.0f;

        // The lower half is divided by 0.49 rather than 0.5, so that -1 is reached at 0.01;
        // curveParameter reserves the values below that for the exponential shape.
        return (v - 0.5f) / 0.49f;
    }

    float curveParameter (float x) noexcept
    {
        const float v = clamp01 (x);
        if (v < 0.01f)
            return exponentialCurve;

        return curveAmount (v);
    }

    void buildEnvelopeNodes (EnvelopeNodeTable& table, const EnvelopeSettings& settings, const EnvelopeNodes* userNodes,
                             const NodeLinkOffsets& offsets) noexcept
    {
        if (userNodes == nullptr)
        {
            buildEnvelopeNodes (table, settings, nullptr, 0, offsets);
            return;
        }

        // The count of a block is never trusted beyond the block's own size.
        buildEnvelopeNodes (table, settings, userNodes->nodes.data(),
                            std::clamp (static_cast<int> (userNodes->count), 0, maxEnvelopeUserNodes), offsets);
    }

    // Walks the five stages in time order, placing the user nodes of each stage before its end
    // node. The user nodes must be sorted by x: j never goes back, and a node that does not fit
    // the current stage holds up all those behind it.
    void buildEnvelopeNodes (EnvelopeNodeTable& table, const EnvelopeSettings& settings, const CurveNode* userNodes,
                             int userCount, const NodeLinkOffsets& offsets) noexcept
    {
        // Index 0 is a filler so that the stage numbers 1 to 5 index these arrays directly.
        const float durations[6] = { 0.0f,
                                     std::max (settings.delay, 0.0f),
                                     std::max (settings.attack, 0.0f),
                                     std::max (settings.hold, 0.0f),
                                     std::max (settings.decay, 0.0f),
                                     std::max (settings.release, 0.0f) };
        const float endLevels[6] = { 0.0f, 0.0f, 1.0f, 1.0f, clamp01 (settings.sustain), 0.0f };
        const float endCurves[6] = { 0.0f, 0.0f, settings.attackCurve, 0.0f, settings.decayCurve, settings.releaseCurve };

        if (userNodes == nullptr)
            userCount = 0;

        int count = 1;
        table.nodes[0] = CurveNode {};
        table.stageMarks[0] = 0;

        float t = 0.0f;
        int j = 0;

        for (int stage = 1; stage <= 5; ++stage)
        {
            const float end = t + durations[stage];

            while (j < userCount)
            {
                const auto& node = userNodes[j];
                // Each stage owns a fifth of the x range. For x = 0.3, scaled is 1.5, so zone 1
                // selects stage 2 (attack) at fraction 0.5; with a delay of 0.1 s and an attack of
                // 0.4 s the node lands at 0.3 s.
                const float scaled = node.x * 5.0f;
                const float zone = std::floor (scaled);

                if (! (zone + 1.0f == static_cast<float> (stage)))
                    break;

                const float fraction = std::clamp (scaled - zone, 0.0f, 1.0f);
                float level = node.level;
                float curve = node.curve;

                if (isLink (node.link))
                {
                    if (offsets.level != nullptr)
                        level += offsets.level[node.link];
                    // The curve offset counts double here, unlike in evaluateNodes, which adds it
                    // unscaled.
                    if (offsets.curve != nullptr)
                        curve += 2.0f * offsets.curve[node.link];
                }

                // The offsets are now part of the stored level and curve although the link is
                // kept, so applying the same offsets to this table again would count them twice.
                if (count < maxEnvelopeTableNodes)
                    table.nodes[static_cast<size_t> (count++)] = CurveNode { t + (end - t) * fraction,
                                                                             clamp01 (level),
                                                                             std::clamp (curve, -3.0f, 3.0f),
                                                                             node.link };
                ++j;
            }

            // Taken before the end node is appended, so the mark is that node's own index and lies
            // after the stage's user nodes.
            table.stageMarks[static_cast<size_t> (stage)] = count;

            if (count < maxEnvelopeTableNodes)
                table.nodes[static_cast<size_t> (count++)] = CurveNode { end, endLevels[stage], endCurves[stage], -1 };

            t = end;
        }

        table.count = count;
        // Sustain and loop end share the end of the decay; the loop starts where the delay ends,
        // so the delay is not repeated.
        table.sustainNode = table.stageMarks[4];
        table.loopStartNode = table.stageMarks[1];
        table.loopEndNode = table.stageMarks[4];
    }

    float applyTransfer (float v, bool bipolar, float min, float max, float curve) noexcept
    {
        // Bipolar values are moved to 0..1 so that range and curve act on one scale, then moved
        // back at the end. With min 0, max 1 and curve 1, v = 0 becomes 0.5, then 0.5^4 = 0.0625,
        // and leaves as -0.875.
        if (bipolar)
            v = (v + 1.0f) * 0.5f;

        const float e = std::pow (2.0f, (curve - 0.5f) * 4.0f);
        // The clamp keeps a negative base out of the power, which would give NaN for a fractional
        // exponent.
        if (e != 1.0f)
            v = std::pow (clamp01 (v), e);

        float out = min + (max - min) * v;
        if (bipolar)
            out = out * 2.0f - 1.0f;

        return out;
    }

    float applyRouteTransfer (float v, bool bipolar, bool honourGlobalBypass, float min, float max, float curve,
                              const GlobalRouteTransfer& global) noexcept
    {
        // Bypass returns v before any shaping, so the route's own min, max and curve are skipped
        // along with the global offsets.
        if (honourGlobalBypass && global.bypass)
            return v;

        return applyTransfer (v,
                              bipolar,
                              clamp01 (min + global.minOffset),
                              clamp01 (max + global.maxOffset),
                              clamp01 (curve + 0.5f * global.curveOffset));
    }

    float velocityCurve (float velocity, float curve) noexcept
    {
        return std::pow (clamp01 (velocity), std::pow (9.0f, clamp01 (curve)) * 0.33333334f);
    }
} // namespace curves

//==============================================================================
EnvelopeSettings EnvelopeSettings::fromParameters (const EnvelopeParameterRefs& refs, float attack, float decay,
                                                   float sustain, float release, int note, bool noSustain, double bpm)
{
    EnvelopeSettings s;

    const bool synced = refs.sync != nullptr && refs.sync->load (std::memory_order_relaxed) > 0.5f;

    // Tracking is centred on note 60 and neutral at 0.5. At full keytrack, note 72 gives a factor
    // of 2^-1 = 0.5, so higher notes run faster; at 0 the same note takes twice as long.
    const float d = 2.0f * clamp01 (readOr (refs.keytrack, 0.5f)) - 1.0f;
    const float factor = d == 0.0f ? 1.0f
                                   : std::pow (2.0f, static_cast<float> (note - 60) * (-d) / 12.0f);

    const float scaleAttack = curves::timeScale (readOr (refs.masterAttack, 0.5f));
    const float scaleDecay = curves::timeScale (readOr (refs.masterDecay, 0.5f));
    const float scaleRelease = curves::timeScale (readOr (refs.masterRelease, 0.5f));

    const auto stage = [&] (float value, float scale)
    {
        // Key tracking and master scaling apply to synced times too, so these can leave the tempo
        // grid. The cap comes last because the factors can push a time beyond the maximum.
        return std::min (curves::maximumEnvelopeSeconds, curves::stageSeconds (value, synced, bpm) * factor * scale);
    };

    // Delay and hold have no master scale of their own and follow the attack's.
    s.delay = stage (readOr (refs.delay, 0.0f), scaleAttack);
    s.attack = stage (attack, scaleAttack);
    s.hold = stage (readOr (refs.hold, 0.0f), scaleAttack);
    s.decay = stage (decay, scaleDecay);
    s.release = stage (release, scaleRelease);

    s.sustain = curves::tilt (sustain, readOr (refs.masterSustain, 0.5f));

    s.attackCurve = curves::curveParameter (readOr (refs.attackCurve, 0.5f));
    s.decayCurve = curves::curveParameter (readOr (refs.decayCurve, 0.5f));
    s.releaseCurve = curves::curveParameter (readOr (refs.releaseCurve, 0.5f));

    // A mode that is not finite, even +inf, picks the first mode.
    const int index = choiceIndexFromNormalised (params::readOr (refs.mode, 0.0f), 4);
    // The fourth choice has no mode number of its own: it is carried as the sustain mode plus the
    // oneShot flag.
    if (index == 3)
    {
        s.oneShot = true;
        s.mode = envelopeModeSustain;
    }
    else
    {
        s.mode = index;
    }

    s.noSustain = noSustain;
    return s;
}

//==============================================================================
namespace timing
{
    int nearestDivision (double seconds, double bpm) noexcept
    {
        // The floor keeps the logarithm finite for zero, negative or non-finite seconds.
        const double target = std::max (std::isfinite (seconds) ? seconds : 0.0, 0.000001);
        const double secondsPerBeat = 60.0 / std::max (1.0, bpm);
        int best = 0;
        double bestDistance = std::numeric_limits<double>::max();
        for (int row = 0; row < 24; ++row)
        {
            // Comparing logarithms measures ratios, so half and double the length are equally far
            // away. At 120 bpm, 0.3 s is 0.6 beats, which is nearest to 2/3 beat, row 13.
            const double distance = std::abs (std::log (tempoDivisions[(size_t) row].beats * secondsPerBeat / target));
            // The strict comparison keeps the earlier, longer row on a tie.
            if (distance < bestDistance)
            {
                best = row;
                bestDistance = distance;
            }
        }
        return best;
    }

    float stageValueForSeconds (float seconds, bool synced, double bpm) noexcept
    {
        if (! synced)
            return curves::secondsToNormalised (seconds);
        // Aims at the middle of the band so that rounding cannot tip the value into a neighbouring
        // division. Row 13 gives (23 - 13 + 0.5) / 24 = 0.4375.
        return static_cast<float> ((23 - nearestDivision (seconds, bpm) + 0.5) / 24.0);
    }

    double syncedRate (int division, double bpm) noexcept
    {
        const double beats = tempoDivisions[static_cast<size_t> (std::clamp (division, 0, 23))].beats;
        const double period = beats * 60.0 / std::max (1.0, bpm);
        // One beat at 120 bpm lasts 0.5 s and gives 2 Hz; the period floor limits the result to
        // 10000 Hz.
        return 1.0 / std::max (0.0001, period);
    }

    int ticksPerBar (int signature) noexcept
    {
        const auto& row = timeSignatures[static_cast<size_t> (std::clamp (signature, 0, 4))];
        // Multiplying first keeps the integer division exact for these signatures: 6/8 gives 6 *
        // 20160 / 8 = 15120 ticks.
        return row.numerator * ticksPerWholeNote / row.denominator;
    }

    int sequenceLengthTicks (float x, int signature) noexcept
    {
        const float ticks = static_cast<float> (ticksPerBar (signature) * 8) * clamp01 (params::finiteOr (x, 0.0f));
        // The length is rounded to a whole tick, not to a note grid. In 4/4, x = 0.5 gives 80640
        // ticks, or four bars.
        return std::max (ticksPerThirtySecond, static_cast<int> (std::lround (ticks)));
    }

    double rateMultiplier (float x) noexcept
    {
        return std::pow (2.0, (static_cast<double> (clamp01 (x)) - 0.5) * 4.0);
    }

    float tension (float x, float t) noexcept
    {
        // Within this limit the exponent stays below 4 and the exponential shape cannot be
        // selected.
        return curves::shape (clamp01 (x), std::clamp (t, -0.98f, 0.98f));
    }

    float evaluateLane (const LanePoint* points, int count, double tick) noexcept
    {
        if (points == nullptr || count < 1)
            return 0.0f;

        if (tick <= static_cast<double> (points[0].tick))
            return points[0].value;

        int i = 0;
        for (;;)
        {
            if (i + 1 >= count)
                return points[count - 1].value;

            // A tick exactly on a point belongs to the segment starting there, so among later
            // points sharing a tick the last one wins.
            if (tick >= static_cast<double> (points[i + 1].tick))
                ++i;
            else
                break;
        }

        const auto& a = points[i];
        const auto& b = points[i + 1];
        const double span = static_cast<double> (b.tick) - static_cast<double> (a.tick);

        // The left point's shape and tension govern the segment, unlike a CurveNode, whose curve
        // bends the segment ending at it.
        if (span <= 0.0 || a.shape == 1)
            return a.value;

        float d = static_cast<float> ((tick - static_cast<double> (a.tick)) / span);
        if (a.shape != 2)
            d = tension (d, a.tension);

        return a.value + (b.value - a.value) * d;
    }
} // namespace timing
} // namespace brevalon
