/*
 * Hands a single preview note from one thread to the audio thread, and follows note-ons for
 * modulation. A request is packed into one integer, taken by playAudition at the start of a block,
 * and counted down in samples over as many blocks as its length needs.
 */
#include "engine/processor/notes/AuditionNote.h"

#include "engine/modulation/Curves.h"

#include <algorithm>

namespace brevalon::notes
{
void AuditionNote::requestAuditionNote (std::int32_t note, float level, std::int32_t lengthMs) noexcept
{
    const float safeLevel = std::isfinite (level) ? std::clamp (level, 0.0f, 1.0f) : 0.0f;
    const auto packedNote = (std::uint32_t) std::clamp (note, 0, 127);
    // At least 1, since a MIDI note-on with velocity 0 means note-off.
    const auto velocity = (std::uint32_t) std::clamp ((int) std::lround (safeLevel * 127.0f), 1, 127);
    const auto length = (std::uint32_t) std::clamp (lengthMs, 1, 16383);

    // Note 60, velocity 100 and 500 ms pack to 60 + 12800 + 8192000 = 8204860. The largest length
    // ends at bit 27, so a request is never negative and -1 can mean none.
    auditionRequest.store ((std::int32_t) (packedNote | (velocity << 7) | (length << 14)), std::memory_order_release);
}

void AuditionNote::playAudition (juce::MidiBuffer& notes, int numSamples, double sampleRate) noexcept
{
    const std::int32_t request = auditionRequest.exchange (-1, std::memory_order_acq_rel);

    if (request >= 0)
    {
        const auto packed = (std::uint32_t) request;
        const int note = (int) (packed & 0x7f);
        const int velocity = std::max (1, (int) ((packed >> 7) & 0x7f));
        const int lengthMs = std::max (1, (int) (packed >> 14));

        if (auditionNote >= 0)
            addNoteOff (notes, 1, auditionNote, 0);

        addNoteOn (notes, 1, note, velocity, 0);
        auditionNote = note;
        const double rate = std::isfinite (sampleRate) ? std::max (0.0, sampleRate) : 0.0;
        auditionRemaining = lengthMs * rate / 1000.0;
    }

    if (auditionNote < 0)
        return;

    // 10 ms at 48 kHz is 480 samples: a first block of 256 leaves 224, and the note ends at offset
    // 224 of the next.
    if (auditionRemaining >= numSamples)
    {
        auditionRemaining -= numSamples;
        return;
    }

    addNoteOff (notes, 1, auditionNote, std::clamp ((int) auditionRemaining, 0, std::max (0, numSamples - 1)));
    auditionNote = -1;
}

void VelocityTracker::trackVelocity (const juce::MidiBuffer& notes, const NoteParameters& parameters) noexcept
{
    const float curve = std::clamp (params::readOr (parameters.velocityCurve, 0.5f), 0.0f, 1.0f);

    for (const auto event : notes)
    {
        if (event.numBytes < 3 || (event.data[0] & 0xf0) != 0x90 || event.data[2] == 0)
            continue;

        // Later note-ons overwrite earlier ones, leaving the last of the block.
        velocitySource.store (curves::velocityCurve ((float) event.data[2] / 127.0f, curve), std::memory_order_relaxed);
        lastNote.store ((float) event.data[1] / 127.0f, std::memory_order_relaxed);
    }
}
} // namespace brevalon::notes
