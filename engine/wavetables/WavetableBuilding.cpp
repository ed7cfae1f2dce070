#include "engine/wavetables/WavetableBuilding.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;
constexpr int shapeSampleCount = 16384;

// Complex products written out: the same result as std::complex for finite values
// without the library's slow special-value path.
inline std::complex<double> multiply (std::complex<double> a, std::complex<double> b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// Working buffers of one table build, kept across its frames.
struct MipScratch
{
    std::vector<std::complex<double>> spectrum;
    std::vector<std::complex<double>> level;
};

// Writes the 19 band-limited blocks (cycle plus guards) of raw frame k into table
// memory laid out by computeLevelLayout.
void buildMipLevels (MipScratch& scratch, const float* rawFrame, int frameIndex, float* tableData,
                     const std::array<std::int32_t, mipLevelCount>& levelOffsets)
{
    auto& spectrum = scratch.spectrum;
    spectrum.assign ((std::size_t) rawFrameLength, {});
    for (int n = 0; n < rawFrameLength; ++n)
        spectrum[(std::size_t) n] = { (double) rawFrame[n], 0.0 };
    fftRadix2 (spectrum, -1);

    constexpr double scale = 1.0 / 2048.0;

    for (int m = 0; m < mipLevelCount; ++m)
    {
        const int cycle = mipCycleLengths[(std::size_t) m];
        const int harmonics = mipHarmonics[(std::size_t) m];

        auto& level = scratch.level;
        level.assign ((std::size_t) cycle, {});
        for (int j = 1; j <= harmonics; ++j)
        {
            level[(std::size_t) j] = spectrum[(std::size_t) j];
            level[(std::size_t) (cycle - j)] = spectrum[(std::size_t) (rawFrameLength - j)];
        }
        fftRadix2 (level, +1);

        float* block = tableData + levelOffsets[(std::size_t) m]
                       + (std::ptrdiff_t) frameIndex * (cycle + 2 * guardSamples);
        for (int i = 0; i < cycle; ++i)
            block[guardSamples + i] = (float) (level[(std::size_t) i].real() * scale);

        // The cycle wraps at both ends so that a 12-tap read never leaves the block.
        for (int i = 0; i < guardSamples; ++i)
        {
            block[i] = block[cycle + i];
            block[cycle + guardSamples + i] = block[guardSamples + i];
        }
    }
}
} // namespace

void fftRadix2 (std::vector<std::complex<double>>& values, int direction)
{
    const std::size_t n = values.size();
    if (n < 2 || (n & (n - 1)) != 0)
        return;

    // Bit-reversed order: j runs through the reversed indices by a reversed increment.
    for (std::size_t i = 0, j = 0; i < n; ++i)
    {
        if (i < j)
            std::swap (values[i], values[j]);

        std::size_t bit = n >> 1;
        while ((j & bit) != 0)
        {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }

    std::vector<std::complex<double>> twiddles;
    twiddles.reserve (n / 2);

    for (std::size_t length = 2; length <= n; length *= 2)
    {
        const std::size_t half = length / 2;
        const double angle = (double) direction * twoPi / (double) length;
        const std::complex<double> step { std::cos (angle), std::sin (angle) };

        // The powers of the step by repeated multiplication from 1; every block
        // uses the same sequence.
        twiddles.clear();
        std::complex<double> w { 1.0, 0.0 };
        for (std::size_t k = 0; k < half; ++k)
        {
            twiddles.push_back (w);
            w = multiply (w, step);
        }

        for (std::size_t start = 0; start < n; start += length)
        {
            for (std::size_t k = 0; k < half; ++k)
            {
                const std::complex<double> u = values[start + k];
                const std::complex<double> v = multiply (values[start + k + half], twiddles[k]);
                values[start + k] = { u.real() + v.real(), u.imag() + v.imag() };
                values[start + k + half] = { u.real() - v.real(), u.imag() - v.imag() };
            }
        }
    }
}

std::vector<float> renderPartials (const std::vector<Partial>& partials)
{
    std::vector<std::complex<double>> spectrum ((std::size_t) rawFrameLength);

    for (const auto& partial : partials)
    {
        const double rounded = std::round (partial.harmonic);
        if (! (rounded >= 1.0 && rounded <= 1023.0) || partial.amplitude == 0.0)
            continue;

        const auto h = (std::size_t) rounded;
        const double sine = 0.5 * partial.amplitude * std::sin (partial.phase);
        const double cosine = 0.5 * partial.amplitude * std::cos (partial.phase);
        spectrum[h] += std::complex<double> { sine, -cosine };
        spectrum[(std::size_t) rawFrameLength - h] += std::complex<double> { sine, cosine };
    }

    fftRadix2 (spectrum, +1);

    std::vector<float> frame ((std::size_t) rawFrameLength);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = (float) spectrum[i].real();
    return frame;
}

std::vector<float> bandLimitShape (const std::function<double (double)>& shape)
{
    std::vector<std::complex<double>> sampled ((std::size_t) shapeSampleCount);
    for (int n = 0; n < shapeSampleCount; ++n)
        sampled[(std::size_t) n] = { shape ((double) n / (double) shapeSampleCount), 0.0 };
    fftRadix2 (sampled, -1);

    // Harmonics 1 to 1023 of the densely sampled cycle; DC and bin 1024 stay empty.
    std::vector<std::complex<double>> spectrum ((std::size_t) rawFrameLength);
    for (int j = 1; j <= 1023; ++j)
    {
        spectrum[(std::size_t) j] = sampled[(std::size_t) j];
        spectrum[(std::size_t) (rawFrameLength - j)] = sampled[(std::size_t) (shapeSampleCount - j)];
    }
    fftRadix2 (spectrum, +1);

    std::vector<float> frame ((std::size_t) rawFrameLength);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = (float) (spectrum[i].real() * (1.0 / 16384.0));

    normaliseFrame (frame);
    return frame;
}

void normaliseFrame (std::vector<float>& frame)
{
    if (frame.empty())
        return;

    float peak = 0.0f;
    double squares = 0.0;
    for (const float sample : frame)
    {
        peak = std::max (peak, std::abs (sample));
        squares += (double) sample * (double) sample;
    }

    const double rms = std::sqrt (squares / (double) frame.size());
    if (peak < 1.0e-9f || rms < 1.0e-9)
        return;

    const float factor = std::min (1.5f / peak, 0.5f / (float) rms);
    for (auto& sample : frame)
        sample *= factor;
}

void normaliseTable (std::vector<float>& frames)
{
    float peak = 0.0f;
    for (const float sample : frames)
        peak = std::max (peak, std::abs (sample));

    // At least one frame is measured, even when fewer than 2048 samples are given.
    const std::size_t frameCount = std::max<std::size_t> (frames.size() / (std::size_t) rawFrameLength, 1);
    double maxRms = 0.0;
    for (std::size_t f = 0; f < frameCount; ++f)
    {
        const std::size_t begin = f * (std::size_t) rawFrameLength;
        const std::size_t end = std::min (begin + (std::size_t) rawFrameLength, frames.size());
        double squares = 0.0;
        for (std::size_t i = begin; i < end; ++i)
            squares += (double) frames[i] * (double) frames[i];
        maxRms = std::max (maxRms, std::sqrt (squares / (double) rawFrameLength));
    }

    if (peak < 1.0e-9f || maxRms < 1.0e-9)
        return;

    const float factor = std::min (1.5f / peak, 0.5f / (float) maxRms);
    for (auto& sample : frames)
        sample *= factor;
}

LevelLayout computeLevelLayout (int frames)
{
    LevelLayout layout;
    const std::size_t count = (std::size_t) std::max (frames, 0);
    std::size_t perFrameOffset = 0;

    for (int m = 0; m < mipLevelCount; ++m)
    {
        layout.levelOffsets[(std::size_t) m] = (std::int32_t) (count * perFrameOffset);
        perFrameOffset += (std::size_t) (mipCycleLengths[(std::size_t) m] + 2 * guardSamples);
    }

    layout.totalFloats = count * perFrameOffset;
    return layout;
}

void makeWaveTable (const std::vector<float>& rawFrames, int frames, bool interpolateFrames,
                    std::vector<float>& storage, WaveTable& table)
{
    // Never read past the raw frames that were handed over.
    frames = std::clamp (frames, 0, (int) (rawFrames.size() / (std::size_t) rawFrameLength));

    const LevelLayout layout = computeLevelLayout (frames);
    storage.assign (layout.totalFloats, 0.0f);

    {
        MipScratch scratch;
        for (int k = 0; k < frames; ++k)
            buildMipLevels (scratch, rawFrames.data() + (std::ptrdiff_t) k * rawFrameLength, k, storage.data(),
                            layout.levelOffsets);
    }

    table.frames = frames;
    table.data = storage.empty() ? nullptr : storage.data();
    table.levelOffsets = layout.levelOffsets;
    table.interpolateFrames = interpolateFrames;
}
} // namespace brevalon
