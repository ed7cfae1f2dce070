// What the callback hands the editor after the voices, while an editor is
// open: the held peaks of every destination's modulation, and about thirty times
// a second the live voices and envelope playheads.

#include "engine/processor/BrevalonProcessor.h"

#include "engine/processor/RouteLists.h"

#include <algorithm>
#include <cmath>

using namespace brevalon;

void BrevalonProcessor::holdModulationPeaks() noexcept
{
    // The synthesiser's lock is the callback's already; no voice starts or stops.
    synth.captureNewestModulation (newestVoiceModulation.data());

    for (int d = 0; d < modulationDestinationCount; ++d)
    {
        const auto i = (size_t) d;
        const float voice = newestVoiceModulation[i];
        const float value = matrix.globalModulation[i].load (std::memory_order_relaxed) + (std::isfinite (voice) ? voice : 0.0f);
        auto& peak = matrix.modulationPeak[i];
        const float held = peak.load (std::memory_order_relaxed);
        if (std::isnan (held) || std::abs (value) > std::abs (held))
            peak.store (value, std::memory_order_relaxed);
    }
}

void BrevalonProcessor::refreshDisplaySnapshot() noexcept
{
    // The live voices and their envelope playheads.
    auto& capture = displayCapture;
    synth.captureDisplaySnapshot (capture);

    // Each envelope's level and level over gain: the earliest playhead's over the
    // voices (whose envelopes run at unit gain, so both are its output), and -1
    // and 0 where no voice runs the envelope.
    auto& level = envelopeLevels;
    for (size_t k = 0; k < level.size(); ++k)
        level[k] = capture.playheadSeconds[k] >= 0.0f ? capture.normalisedLevel[k] : -1.0f;

    // A mod envelope that no voice plays shows the global envelope while it
    // runs and has a node ahead of it: its level runs straight between the
    // nodes, its level over gain is its curved output.
    for (int e = 0; e < 8; ++e)
    {
        const auto i = (size_t) e;
        if (level[i] >= 0.0f)
            continue;
        const auto& env = globalEnvelopes[i];
        const int s = env.segment;
        if (s < 0 || s + 1 >= env.table.count)
            continue;
        const auto& from = env.table.nodes[(size_t) s];
        const auto& to = env.table.nodes[(size_t) (s + 1)];
        const float phase = std::min (static_cast<float> (env.phase), 1.0f);
        level[i] = from.level + (to.level - from.level) * phase;
        capture.normalisedLevel[i] = env.settings.gain > 1.0e-6f ? env.output / env.settings.gain : 0.0f;
        capture.segment[i] = static_cast<float> (s);
        capture.segmentStartLevel[i] = env.startLevel;
        capture.progress[i] = std::clamp (phase, 0.0f, 1.0f);
    }

    // Published for the editor as relaxed atomics.
    constexpr auto relaxed = std::memory_order_relaxed;
    const int count = std::clamp (static_cast<int> (capture.liveVoiceCount), 0, liveVoiceCount);
    for (int v = 0; v < liveVoiceCount; ++v)
    {
        const auto i = (size_t) v;
        const auto& live = capture.liveVoices[i];
        display.keys[i].store (v < count ? live.key : 0.0f, relaxed);
        display.velocities[i].store (v < count ? live.velocity : 0.0f, relaxed);
        display.releaseVelocities[i].store (v < count ? live.releaseVelocity : 0.0f, relaxed);
        display.sounding[i].store (v < count && live.sounding, relaxed);
    }
    display.count.store (count, relaxed);

    const std::array<const float*, 5> fields { level.data(), capture.normalisedLevel.data(),
                                               capture.segment.data(), capture.segmentStartLevel.data(),
                                               capture.progress.data() };
    for (size_t f = 0; f < fields.size(); ++f)
        for (size_t k = 0; k < (size_t) voiceEnvelopeCount; ++k)
            display.envelopes[f][k].store (fields[f][k], relaxed);

    for (size_t d = 0; d < (size_t) modulationDestinationCount; ++d)
        matrix.displayVoiceModulation[d].store (capture.modulation[d], relaxed);
}
