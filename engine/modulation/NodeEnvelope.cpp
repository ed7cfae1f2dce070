/*
 * Plays an envelope as a walk over a node table, where the running segment leads from node segment
 * to node segment + 1. Each sample comes from the phase, the target node and the level the segment
 * started from. When the phase reaches 1, the stage rules choose the next segment, a loop start, a
 * hold at the sustain node or the end. The start level is relative to the gain, while output
 * already includes it.
 */
#include "engine/modulation/NodeEnvelope.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    constexpr float minimumGain = 0.000001f;
}

void NodeEnvelope::build (const EnvelopeSettings& newSettings, const EnvelopeNodes* userNodes,
                          const NodeLinkOffsets& offsets) noexcept
{
    settings = newSettings;
    table = EnvelopeNodeTable {};
    holdOutputReady = false;
    curves::buildEnvelopeNodes (table, settings, userNodes, offsets);
    table.mode = settings.mode;

    // A one-shot envelope has no stage to stop at; its release stage is none.
    if (settings.oneShot)
        table.sustainNode = -1;

    // The nodes may have moved under a running segment, so the cached phase step must be
    // recomputed before it is used again.
    stepSegment = -1;
}

// Node positions count in seconds: a 0.01 s segment at 44100 Hz gets a step of 1/441. A segment
// without length gets step 1 and ends after one sample.
void NodeEnvelope::updatePhaseStep() noexcept
{
    if (stepSegment == segment)
        return;

    const auto& from = table.nodes[static_cast<size_t> (segment)];
    const auto& to = table.nodes[static_cast<size_t> (segment + 1)];
    const double length = std::max (0.0, static_cast<double> (to.x) - static_cast<double> (from.x));

    phaseStep = length <= 0.0 ? 1.0 : 1.0 / (length * sampleRate);
    stepSegment = segment;
}

float NodeEnvelope::nextSample() noexcept
{
    if (segment < 0)
        return 0.0f;

    // Parked at the sustain node the output is the same every sample until the
    // table, the stage or the level it started from changes.
    if (holding && holdOutputReady)
        return output;

    if (segment + 1 >= table.count)
    {
        segment = -1;
        output = 0.0f;
        return 0.0f;
    }

    const auto& target = table.nodes[static_cast<size_t> (segment + 1)];
    const float s = curves::shape (static_cast<float> (phase), target.curve);
    output = (s * (target.level - startLevel) + startLevel) * settings.gain;

    if (holding)
    {
        holdOutputReady = true;
        return output;
    }

    updatePhaseStep();

    phase += phaseStep;
    if (phase < 1.0)
        return output;

    advanceStage();
    return output;
}

void NodeEnvelope::render (float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Stopped, or parked with its output ready: nothing moves for the rest of the run.
        if (segment < 0 || (holding && holdOutputReady))
        {
            if (out != nullptr)
                std::fill (out + i, out + n, output);
            return;
        }
        nextSample();
        if (out != nullptr)
            out[i] = output;
    }
}

void NodeEnvelope::jumpToStage (int n) noexcept
{
    segment = n;
    phase = 0.0;
    holding = false;
    holdOutputReady = false;
    // Divides the gain out because nextSample multiplies it in again: output 0.3 at gain 0.5 gives
    // 0.6. A gain near zero starts from 0 instead of being divided by.
    startLevel = settings.gain > minimumGain ? output / settings.gain : 0.0f;
}

void NodeEnvelope::advanceStage() noexcept
{
    const int next = segment + 1;

    if (next < 0 || next >= table.count)
    {
        finish();
        return;
    }

    // Must come before the jumps below, since jumpToStage derives the new start level from output.
    output = settings.gain * table.nodes[static_cast<size_t> (next)].level;

    const int sustainAt = (settings.noSustain || settings.oneShot) ? -1 : table.sustainNode;

    if (next == sustainAt && keyHeld)
    {
        if (table.mode == envelopeModeLoop || table.mode == envelopeModeLoopFree)
        {
            jumpToStage (table.loopStartNode);
        }
        else
        {
            // The segment stays the one that ends at the sustain node, so after a rebuild
            // nextSample computes the held level from the new table.
            holding = true;
            holdOutputReady = false;
            phase = 1.0;
        }
        return;
    }

    if (table.mode == envelopeModeLoopFree && next == table.loopEndNode
        && (settings.noSustain || settings.oneShot || table.sustainNode < 0))
    {
        jumpToStage (table.loopStartNode);
        return;
    }

    if (next + 1 >= table.count)
    {
        finish();
        return;
    }

    jumpToStage (next);
}

void NodeEnvelope::finish() noexcept
{
    segment = -1;
    output = 0.0f;
    holding = false;
}

void NodeEnvelope::releaseKey() noexcept
{
    keyHeld = false;

    const int releaseNode = table.sustainNode;
    if (! isFinished() && ! settings.oneShot && releaseNode >= 0 && releaseNode > segment && releaseNode < table.count)
        jumpToStage (releaseNode);
}

void NodeEnvelope::skipSamples (int n) noexcept
{
    if (n < 1)
        return;

    while (n > 1 && segment >= 0 && ! holding && segment + 1 < table.count)
    {
        updatePhaseStep();

        const double toEnd = std::ceil ((1.0 - phase) / phaseStep);
        const double samples = std::max (toEnd, 1.0);

        // One sample is kept back for nextSample, which computes the output. With phase 0.5 and
        // step 0.125 the end is 4 samples away: n = 4 moves the phase to 0.875 and leaves one, n =
        // 10 finishes the segment and goes on with 6.
        if (samples > static_cast<double> (n - 1))
        {
            phase += static_cast<double> (n - 1) * phaseStep;
            n = 1;
            break;
        }

        phase += samples * phaseStep;
        advanceStage();
        n -= static_cast<int> (samples);
    }

    nextSample();
}
} // namespace brevalon
