#pragma once

// The delay rings of the voices' per-note effect lines: one block of storage
// for all voices of a synthesiser, each voice given its own slice. The lines of
// slots 1 and 2 of each voice get two channels of ringLength samples; the lines
// of slots 3 to 6 get none.

#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/MemoryPages.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace brevalon::notefx
{
// Samples in each channel of a ring at a sample rate: 25 ms and a few more.
inline int ringLength (double sampleRate) noexcept
{
    return static_cast<int> (std::ceil (std::max (sampleRate, 1.0) * 0.025)) + 8;
}

// Sizes the storage (zeroed, its pages present) for every voice of the
// synthesiser at the sample rate and hands voice i the slice at
// i x 4 x ringLength (the voices, each setting up only its own lines, shared
// out among a few threads). Not while the synthesiser renders (it takes no
// lock). Returns the ring length.
inline int assignRings (ZeroedFloats& storage, juce::Synthesiser& synth, double sampleRate)
{
    const int samples = ringLength (sampleRate);
    const auto perVoice = 4u * static_cast<std::size_t> (samples);
    storage.assignZeros (static_cast<std::size_t> (synth.getNumVoices()) * perVoice);
    storage.makePresent();
    std::vector<BrevalonVoice*> voices (static_cast<std::size_t> (synth.getNumVoices()), nullptr);
    for (std::size_t i = 0; i < voices.size(); ++i)
        voices[i] = dynamic_cast<BrevalonVoice*> (synth.getVoice (static_cast<int> (i)));
    memorypages::shareOut (voices.size(), [&] (std::size_t i)
    {
        if (auto* voice = voices[i])
        {
            if (storage.empty())
                voice->assignNoteFxRings (nullptr, 0);
            else
                voice->assignNoteFxRings (storage.data() + i * perVoice, samples);
        }
    });
    return samples;
}
} // namespace brevalon::notefx
