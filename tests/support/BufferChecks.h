#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace brevalon::test
{
// Whether every sample of every channel is a finite number.
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! std::isfinite (buffer.getSample (c, n)))
                return false;
    return true;
}
} // namespace brevalon::test
