#include "engine/wavetables/WavetableBuilding.h"

#include "engine/wavetables/RealFft.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace brevalon
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;

// Complex products written out: the same result as std::complex for finite values
// without the library's slow special-value path.
inline std::complex<double> multiply (std::complex<double> a, std::complex<double> b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

// The real FFTs of one thread (a builder thread, or a thread that builds with
// buildNow), made on first use: every length the tables need, 16 to 16384.
struct ThreadFfts
{
    std::array<std::unique_ptr<RealFft>, 15> byOrder;

    RealFft& order (int o)
    {
        auto& fft = byOrder[(std::size_t) o];
        if (fft == nullptr)
            fft = std::make_unique<RealFft> (o);
        return *fft;
    }
};

RealFft& fftOfOrder (int order)
{
    thread_local ThreadFfts ffts;
    return ffts.order (order);
}

int orderOf (int length) noexcept
{
    int order = 0;
    while ((1 << order) < length)
        ++order;
    return order;
}

// The bins 0 .. 1024 of a cycle of 2048 samples (and their working memory).
struct Spectrum
{
    std::array<float, rawFrameLength / 2 + 1> re {};
    std::array<float, rawFrameLength / 2 + 1> im {};
};

// The order in which the levels are made: the longest cycle first (level 1),
// then the others by falling harmonic limit, so that a level can often be taken
// from one made before it.
constexpr std::array<int, mipLevelCount> levelOrder { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 };

// Partials below this share of the frame's energy (-130 dB) do not make two
// levels differ, nor a level sound.
constexpr double negligibleEnergy = 1.0e-13;

// Working buffers of one table build, kept across its frames.
struct MipScratch
{
    Spectrum spectrum;
    std::array<float, 4096 / 2 + 1> levelRe {}; // the bins of one level, up to the longest cycle
    std::array<float, 4096 / 2 + 1> levelIm {};
    std::array<double, rawFrameLength / 2 + 1> energyBelow {}; // energy of bins 1 .. h
    std::vector<float> reference = std::vector<float> ((std::size_t) 4096); // the cycle of the last level made by a transform
    std::vector<float> cycle = std::vector<float> ((std::size_t) 4096);
};

// Writes the 19 band-limited blocks (cycle plus guards) of raw frame k into table
// memory laid out by computeLevelLayout. Level m keeps harmonics 1 to H(m) of the
// frame, resynthesised at S(m) samples by an inverse transform, except where that
// equals something cheaper: a level whose kept partials are all negligible is
// silent, and a level that keeps the same partials as the level made last by a
// transform (nothing but negligible energy between their limits) is that
// level's cycle read at every S / S(m)-th sample (the same band-limited cycle at
// a lower rate).
void buildMipLevels (MipScratch& scratch, const float* rawFrame, int frameIndex, float* tableData,
                     const std::array<std::int32_t, mipLevelCount>& levelOffsets)
{
    auto& x = scratch.spectrum;
    fftOfOrder (11).forward (rawFrame, x.re.data(), x.im.data());

    // Energy of bins 1 .. h (DC and bin 1024 never reach a level).
    auto& below = scratch.energyBelow;
    below[0] = 0.0;
    for (int j = 1; j <= rawFrameLength / 2; ++j)
    {
        const double e = j < rawFrameLength / 2 ? (double) x.re[(std::size_t) j] * x.re[(std::size_t) j]
                                                      + (double) x.im[(std::size_t) j] * x.im[(std::size_t) j]
                                                : 0.0;
        below[(std::size_t) j] = below[(std::size_t) (j - 1)] + e;
    }
    const double total = below[(std::size_t) (rawFrameLength / 2 - 1)];
    const double threshold = negligibleEnergy * total;
    const auto bandEnergy = [&below] (int from, int to) { return to < from ? 0.0 : below[(std::size_t) to] - below[(std::size_t) (from - 1)]; };

    constexpr float scale = 1.0f / 2048.0f;
    int referenceLevel = -1;

    for (const int m : levelOrder)
    {
        const int cycle = mipCycleLengths[(std::size_t) m];
        const int harmonics = mipHarmonics[(std::size_t) m];
        float* block = tableData + levelOffsets[(std::size_t) m] + (std::ptrdiff_t) frameIndex * (cycle + 2 * guardSamples);
        float* samples = block + guardSamples;

        if (! (total > 0.0) || bandEnergy (1, harmonics) <= threshold)
        {
            std::fill (samples, samples + cycle, 0.0f);
        }
        else if (referenceLevel >= 0 && mipCycleLengths[(std::size_t) referenceLevel] >= cycle
                 && bandEnergy (std::min (harmonics, mipHarmonics[(std::size_t) referenceLevel]) + 1,
                                std::max (harmonics, mipHarmonics[(std::size_t) referenceLevel]))
                        <= threshold)
        {
            const int step = mipCycleLengths[(std::size_t) referenceLevel] / cycle;
            const float* source = scratch.reference.data();
            for (int i = 0; i < cycle; ++i)
                samples[i] = source[i * step];
        }
        else
        {
            auto& yr = scratch.levelRe;
            auto& yi = scratch.levelIm;
            const int bins = cycle / 2;
            std::fill (yr.begin(), yr.begin() + bins + 1, 0.0f);
            std::fill (yi.begin(), yi.begin() + bins + 1, 0.0f);
            for (int j = 1; j <= harmonics; ++j)
            {
                yr[(std::size_t) j] = x.re[(std::size_t) j] * scale;
                yi[(std::size_t) j] = x.im[(std::size_t) j] * scale;
            }
            fftOfOrder (orderOf (cycle)).inverse (yr.data(), yi.data(), scratch.reference.data());
            std::copy (scratch.reference.begin(), scratch.reference.begin() + cycle, samples);
            referenceLevel = m;
        }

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
    // The spectrum in double (partials of the same harmonic add up), bins 0 .. 1024.
    std::array<double, rawFrameLength / 2 + 1> sumRe {};
    std::array<double, rawFrameLength / 2 + 1> sumIm {};
    for (const auto& partial : partials)
    {
        const double rounded = std::round (partial.harmonic);
        if (! (rounded >= 1.0 && rounded <= 1023.0) || partial.amplitude == 0.0)
            continue;

        const auto h = (std::size_t) rounded;
        sumRe[h] += 0.5 * partial.amplitude * std::sin (partial.phase);
        sumIm[h] -= 0.5 * partial.amplitude * std::cos (partial.phase);
    }

    Spectrum spectrum;
    for (std::size_t k = 0; k < spectrum.re.size(); ++k)
    {
        spectrum.re[k] = (float) sumRe[k];
        spectrum.im[k] = (float) sumIm[k];
    }

    std::vector<float> frame ((std::size_t) rawFrameLength);
    fftOfOrder (11).inverse (spectrum.re.data(), spectrum.im.data(), frame.data());
    return frame;
}

int shapeSamplingWidth() noexcept
{
#if BREVALON_WIDE_SHAPES
    static const int width = __builtin_cpu_supports ("avx512f") ? 2 : (__builtin_cpu_supports ("avx2") ? 1 : 0);
    return width;
#else
    return 0;
#endif
}

std::vector<float> bandLimitSamples (const std::vector<float>& samples)
{
    std::vector<float> frame ((std::size_t) rawFrameLength);
    if ((int) samples.size() != shapeSampleCount)
        return frame;

    // Harmonics 1 to 1023 of the densely sampled cycle; DC and bin 1024 stay empty.
    thread_local std::vector<float> denseRe ((std::size_t) shapeSampleCount / 2 + 1);
    thread_local std::vector<float> denseIm ((std::size_t) shapeSampleCount / 2 + 1);
    fftOfOrder (14).forward (samples.data(), denseRe.data(), denseIm.data());

    Spectrum spectrum;
    constexpr float scale = 1.0f / (float) shapeSampleCount;
    for (int j = 1; j <= 1023; ++j)
    {
        spectrum.re[(std::size_t) j] = denseRe[(std::size_t) j] * scale;
        spectrum.im[(std::size_t) j] = denseIm[(std::size_t) j] * scale;
    }
    fftOfOrder (11).inverse (spectrum.re.data(), spectrum.im.data(), frame.data());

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
