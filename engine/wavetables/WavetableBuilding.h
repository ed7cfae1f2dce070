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

// The cycle of a shape function of the phase (0..1) keeping harmonics 1 to 1023.
// The shape is sampled at n / 16384, n = 0 .. 16383, in one plain loop (so that a
// branch-free shape runs in vector registers) and band-limited by bandLimitSamples.
template <typename Shape>
std::vector<float> bandLimitShape (Shape&& shape)
{
    std::vector<float> samples ((std::size_t) shapeSampleCount);
    float* out = samples.data();
    for (int n = 0; n < shapeSampleCount; ++n)
        out[n] = (float) shape ((double) n * (1.0 / (double) shapeSampleCount)); // n / 16384, exactly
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
