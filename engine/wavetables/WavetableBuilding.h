#pragma once

#include "engine/wavetables/WaveTable.h"

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brevalon
{
// One sine component of a partial list: sample n of the rendered cycle gains
// amplitude * sin (2 pi h n / 2048 + phase), h being harmonic rounded.
struct Partial
{
    double harmonic = 0.0;
    double amplitude = 0.0;
    double phase = 0.0;
};

// In-place complex FFT of a power-of-two length, X[k] = sum x[n] e^(direction 2 pi i k n / N),
// unscaled both ways. Direction -1 is the forward transform, +1 the inverse.
void fftRadix2 (std::vector<std::complex<double>>& values, int direction);

// One 2048-sample cycle from a partial list. Partials whose rounded harmonic lies
// outside 1..1023, or whose amplitude is exactly 0, are left out; equal harmonics add.
std::vector<float> renderPartials (const std::vector<Partial>& partials);

// The band-limiting of bandLimitShape: one cycle sampled at 16,384 points, its
// harmonics 1 to 1023 resynthesised at 2048 points, without DC, normalised with
// normaliseFrame.
inline constexpr int shapeSampleCount = 16384;
std::vector<float> bandLimitSamples (const std::vector<float>& samples);

// How wide the machine runs the shape sampling below: 0 two doubles a
// register, 1 four (AVX2), 2 eight (AVX-512).
int shapeSamplingWidth() noexcept;

namespace detail
{
    // value n = shape (n / 16384) for n = from .. to - 1 (n / 16384 is exact),
    // in one plain loop, so that a branch-free shape runs in vector registers.
    template <typename Shape>
    inline void sampleShapeInto (const Shape& shape, float* out, int from, int to) noexcept
    {
        for (int n = from; n < to; ++n)
            out[n] = (float) shape ((double) n * (1.0 / (double) shapeSampleCount));
    }

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
    // The same loop with the shape inlined into it and compiled for wider
    // registers: the same IEEE operations on every sample, so the same samples
    // to the bit (no FMA is enabled, so nothing is contracted).
    template <typename Shape>
    __attribute__ ((target ("avx2"), flatten)) void sampleShapeAvx2 (const Shape& shape, float* out, int from, int to) noexcept
    {
        sampleShapeInto (shape, out, from, to);
    }
    template <typename Shape>
    __attribute__ ((target ("avx512f"), flatten)) void sampleShapeAvx512 (const Shape& shape, float* out, int from, int to) noexcept
    {
        sampleShapeInto (shape, out, from, to);
    }
 #define BREVALON_WIDE_SHAPES 1
#else
 #define BREVALON_WIDE_SHAPES 0
#endif

    template <typename Shape>
    void sampleShape (const Shape& shape, float* out, int from, int to) noexcept
    {
#if BREVALON_WIDE_SHAPES
        switch (shapeSamplingWidth())
        {
            case 2: sampleShapeAvx512 (shape, out, from, to); return;
            case 1: sampleShapeAvx2 (shape, out, from, to); return;
            default: break;
        }
#endif
        sampleShapeInto (shape, out, from, to);
    }
} // namespace detail

// The cycle of a shape function of the phase (0..1) keeping harmonics 1 to 1023:
// the shape sampled at n / 16384, n = 0 .. 16383, and band-limited by
// bandLimitSamples.
template <typename Shape>
std::vector<float> bandLimitShape (Shape&& shape)
{
    std::vector<float> samples ((std::size_t) shapeSampleCount);
    detail::sampleShape (shape, samples.data(), 0, shapeSampleCount);
    return bandLimitSamples (samples);
}

// bandLimitShape of a shape in two pieces: below (t) where t < boundary, above (t)
// from there on (what a shape that selects between the two gives, without
// computing both everywhere).
template <typename Below, typename Above>
std::vector<float> bandLimitPieces (double boundary, Below&& below, Above&& above)
{
    int split = 0;
    while (split < shapeSampleCount && (double) split * (1.0 / (double) shapeSampleCount) < boundary)
        ++split;
    std::vector<float> samples ((std::size_t) shapeSampleCount);
    detail::sampleShape (below, samples.data(), 0, split);
    detail::sampleShape (above, samples.data(), split, shapeSampleCount);
    return bandLimitSamples (samples);
}

// Scales one frame so that its RMS is at most 0.5 and its peak at most 1.5, one of
// them reached. Silent frames (peak or RMS below 1e-9) stay as they are.
void normaliseFrame (std::vector<float>& frame);

// Scales whole frames of 2048 samples by one shared factor: the largest frame RMS
// at most 0.5 and the largest peak at most 1.5, one of them reached.
void normaliseTable (std::vector<float>& frames);

// Where each level's region starts in a table of a given frame count, and the
// table's size in floats.
struct LevelLayout
{
    std::array<std::int32_t, mipLevelCount> levelOffsets {};
    std::size_t totalFloats = 0;
};

LevelLayout computeLevelLayout (int frames);

// Lays out a whole table from its raw frames (frames x 2048 floats) into storage and
// fills the record that points at it.
void makeWaveTable (const std::vector<float>& rawFrames, int frames, bool interpolateFrames,
                    std::vector<float>& storage, WaveTable& table);
} // namespace brevalon
