#pragma once

// The oscillator morphs: phase warps, output shapers, their oversampling
// choice, and the band-limited step and ramp corrections of the sub oscillator.

#include "engine/voice/OscillatorState.h"

namespace brevalon
{
namespace morph
{
    enum Type
    {
        sync = 0,
        bendUp,
        bendDown,
        bendBoth,
        pwm,
        asymUp,
        asymDown,
        flip,
        mirror,
        formant,
        clip,
        fold,
        saturate,
        crush,
        fm,
        am,
        ring,
        noise,
        harmonics,
        typeCount
    };

    // Types 0-9 bend the read phase x (0..1); other types and amount <= 0 return x.
    float warpPhase (int type, float amount, float x) noexcept;

    // Types 10-13 shape a sample; other types and amount <= 0 return y.
    float distort (int type, float amount, float y) noexcept;

    // Types 9-13 and 15-17 act on the output sample y of one slot. variant 0 is
    // the left (or only) output, 1 the right one of a stereo morph of width w;
    // x is the unwarped phase; the AM and Ring modulator phase and the Noise
    // values live in the slot. The Noise morph draws from random.
    float outputStage (UnisonSlot& slot, juce::Random& random, int type, float amount, float y, int variant, float x,
                       float modulatorIncrement, float width) noexcept;

    // Oversampling factor 1, 2, 4 or 8 (at most limit) that keeps a morph of
    // this type and amount clean at slot increment i and modulator increment r.
    int oversamplingFor (int type, float amount, float increment, float modulatorIncrement, int limit) noexcept;

    // True for the output-stage types that support the stereo morph width.
    constexpr bool hasStereoWidth (int type) noexcept
    {
        return (type >= clip && type <= crush) || (type >= am && type <= noise);
    }
} // namespace morph

// Band-limited step correction at phase t for increment dt.
float polyBlep (float t, float dt) noexcept;
// Band-limited ramp (slope change) correction.
float polyBlamp (float t, float dt) noexcept;
} // namespace brevalon
