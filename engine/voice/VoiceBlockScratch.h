#pragma once

// Working memory of the voices' staged block render: what one stage of the
// per-sample order hands to the next for a run of samples. Voices render one
// after another on the audio thread, so one set serves all voices of a render
// context.

#include <array>
#include <cstddef>
#include <cstdint>

namespace brevalon
{
// What one sample of a voice sends where; cleared at the start of every sample.
struct VoiceSampleAccumulators
{
    std::array<std::array<float, 2>, 3> filterInputs {};
    std::array<float, 2> series {};
    std::array<float, 2> seriesDirect {}; // what the sources send straight to the series lane
    std::array<float, 2> masterFilter {};
    std::array<float, 2> direct {};
    std::array<float, 2> laneA {};
    std::array<float, 2> laneB {}; // (masterFilter .. laneB lie side by side: stageFinish reads them at once)

    void clear() noexcept { *this = {}; }
};
static_assert (sizeof (VoiceSampleAccumulators) == 18 * sizeof (float));
static_assert (offsetof (VoiceSampleAccumulators, laneB) == offsetof (VoiceSampleAccumulators, masterFilter) + 6 * sizeof (float));

// Samples per run of the staged render: every stage runs over this many samples
// before the next stage starts.
inline constexpr int voiceRenderChunk = 256;

struct VoiceBlockScratch
{
    using Lane = std::array<float, voiceRenderChunk>;

    std::array<VoiceSampleAccumulators, voiceRenderChunk> accumulators {};
    std::array<Lane, 3> oscillatorEnvelope {}; // amplitude envelope outputs per sample
    Lane subEnvelope {};
    std::array<Lane, 3> filterEnvelope {};
    Lane glide {};        // glide ratio per sample
    Lane subIncrement {}; // the sub's increment per sample
    std::array<Lane, 3> pitchFactor {}; // oscillator pitch factors, with per-sample pitch
    std::array<Lane, 3> mono {};
    std::array<Lane, 3> left {};
    std::array<Lane, 3> right {};
    std::array<Lane, 3> level {};
    std::array<Lane, 3> firstIncrement {}; // the increment of each oscillator's first slot
    std::array<std::array<std::uint8_t, voiceRenderChunk>, 3> active {};
    Lane position {};
    std::array<Lane, 2> sourceOutput {}; // one source's output pairs, as it routes them
    std::array<Lane, 2> filterOutput {}; // one filter slot's output pairs, before their distribution
    std::array<double, voiceRenderChunk> phaseShift {}; // phase-offset smoothing steps
};
} // namespace brevalon
