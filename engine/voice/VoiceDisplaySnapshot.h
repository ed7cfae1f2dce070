#pragma once

// What the editor shows of the playing notes: the distinct sounding voices, the
// earliest playhead of every envelope and the newest voice's modulation. The
// synthesiser fills one on the audio thread (BrevalonSynthesiser::
// captureDisplaySnapshot); the processor publishes it for the editor.

#include "engine/modulation/Curves.h"
#include "engine/voice/VoiceRenderContext.h"

#include <array>
#include <cstdint>

namespace brevalon
{
// LiveVoice (key = played note / 127, the curved velocity, the release velocity,
// whether an enabled source's envelope still runs) and liveVoiceCount (16) are
// the modulation store's.
struct VoiceDisplaySnapshot
{
    std::array<LiveVoice, brevalon::liveVoiceCount> liveVoices {};
    int32_t liveVoiceCount = 0;
    // Per envelope index (0..17); -1 (playhead, segment, progress) or 0 (levels)
    // when no voice runs the envelope.
    std::array<float, voiceEnvelopeCount> playheadSeconds {};
    std::array<float, voiceEnvelopeCount> normalisedLevel {};
    std::array<float, voiceEnvelopeCount> segment {};
    std::array<float, voiceEnvelopeCount> segmentStartLevel {};
    std::array<float, voiceEnvelopeCount> progress {};
    // The newest voice's per-voice modulation per destination (0 where it has none).
    std::array<float, voiceDestinationCount> modulation {};
};
} // namespace brevalon
