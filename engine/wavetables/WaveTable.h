#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define BREVALON_SINC_SSE2 1
#else
 #define BREVALON_SINC_SSE2 0
#endif

namespace brevalon
{
// Samples in one raw single-cycle frame, as the wave generators make it.
inline constexpr int rawFrameLength = 2048;

// Band-limited levels kept of every frame (half-octave steps).
inline constexpr int mipLevelCount = 19;

// Guard copies on each side of a stored cycle, so a 12-tap reader never wraps.
inline constexpr int guardSamples = 6;

// Highest harmonic each level keeps.
inline constexpr std::array<int, mipLevelCount> mipHarmonics {
    1023, 723, 511, 361, 255, 180, 127, 90, 63, 45, 31, 22, 15, 11, 7, 5, 3, 2, 1
};

// Cycle length of a level: 2048 for level 0, otherwise the smallest power of two
// of at least 16 that is not below 4 H + 4.
constexpr int mipCycleLength (int level) noexcept
{
    if (level <= 0)
        return rawFrameLength;
    const int needed = 4 * mipHarmonics[(std::size_t) (level < mipLevelCount ? level : mipLevelCount - 1)] + 4;
    int length = 16;
    while (length < needed)
        length *= 2;
    return length;
}

inline constexpr std::array<int, mipLevelCount> mipCycleLengths = []
{
    std::array<int, mipLevelCount> lengths {};
    for (int m = 0; m < mipLevelCount; ++m)
        lengths[(std::size_t) m] = mipCycleLength (m);
    return lengths;
}();

// Floats one frame takes over all levels (cycle plus both guards per level).
inline constexpr int floatsPerFrame = []
{
    int total = 0;
    for (int m = 0; m < mipLevelCount; ++m)
        total += mipCycleLengths[(std::size_t) m] + 2 * guardSamples;
    return total;
}();

static_assert (floatsPerFrame == 14548);

// Windowed-sinc interpolation: 1024 fractional positions, 12 taps each.
inline constexpr int sincRows = 1024;
inline constexpr int sincTaps = 12;
using SincTable = std::array<std::array<float, sincTaps>, sincRows>;

// Computes the weights: row j serves the fraction j / 1024; tap k weights the
// sample k - 5 places after the one below the read position. Every row sums to 1.
SincTable makeSincTable();

// The weights made once in the process, at the first call (which any unit's
// start-up may make, whatever the order of units).
const SincTable& sincWeights();

// The process-wide weights, filled once during static initialisation.
extern const SincTable sincTable;

// The record of one built table. The samples belong to whoever built it (the
// wavetable bank); the record only points at them.
struct WaveTable
{
    std::int32_t frames = 0;
    const float* data = nullptr;
    std::array<std::int32_t, mipLevelCount> levelOffsets {};
    bool interpolateFrames = false;

    // The frame (or the pair of frames and the weight of the upper one) that a
    // frame position reads; the same for every level.
    struct FramePick
    {
        int lower = 0;
        int upper = 0;
        float weight = 0.0f;
        bool interpolate = false;
    };

    // One sample at a frame position (fractional, clamped to the frames), a phase
    // in 0..1 and a level 0..18. Tables that interpolate frames crossfade the two
    // neighbouring frames; others take the nearest frame. An empty record reads 0.
    float read (float framePosition, float phase, int level) const noexcept;

    // One sample of one frame at one level with the 12-tap windowed-sinc reader.
    // The frame must lie in 0..frames - 1 (read guarantees it).
    float readSinc (int level, int frame, float phase) const noexcept;

    // The frames a position (clamped to the frames) reads. The table must not be empty.
    FramePick pickFrames (float framePosition) const noexcept;

    // Reading below 0 or above 1 gives the same sample as reading at the end, so
    // the readers clamp first, which keeps their integer conversions defined (NaN
    // reads as 0).
    static float clampPhase (float phase) noexcept;

    // readSinc for a level already in 0..18 and a phase already in 0..1.
    float readClamped (int level, int frame, float phase) const noexcept;

    // The picked frames at one level (0..18), for a phase already in 0..1.
    float readPicked (const FramePick& pick, int level, float phase) const noexcept;

    // The picked frames of one level, set up once for many reads at changing
    // phases: read gives readPicked's result.
    struct LevelReader
    {
        const float* lower = nullptr; // the first tap of position 0 in each frame's block
        const float* upper = nullptr;
        float weight = 0.0f;
        int cycle = 16;
        bool interpolate = false;

        float read (float phase) const noexcept; // phase already in 0..1
    };
    LevelReader levelReader (const FramePick& pick, int level) const noexcept;
};

inline float WaveTable::clampPhase (float phase) noexcept
{
    if (! (phase > 0.0f))
        return 0.0f;
    if (phase > 1.0f)
        return 1.0f;
    return phase;
}

// The 12-tap weighted sum of the reader: four running sums over taps k, k + 4
// and k + 8, added pairwise. The vector form adds in the same order, so both
// give the same sum to the bit.
inline float sincDot (const float* taps, const float* weights) noexcept
{
#if BREVALON_SINC_SSE2
    __m128 partial = _mm_setzero_ps();
    partial = _mm_add_ps (partial, _mm_mul_ps (_mm_loadu_ps (taps), _mm_loadu_ps (weights)));
    partial = _mm_add_ps (partial, _mm_mul_ps (_mm_loadu_ps (taps + 4), _mm_loadu_ps (weights + 4)));
    partial = _mm_add_ps (partial, _mm_mul_ps (_mm_loadu_ps (taps + 8), _mm_loadu_ps (weights + 8)));
    const __m128 pairs = _mm_add_ps (partial, _mm_shuffle_ps (partial, partial, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
#else
    std::array<float, 4> partial {};
    for (int k = 0; k < sincTaps; k += 4)
        for (int lane = 0; lane < 4; ++lane)
            partial[(std::size_t) lane] += taps[k + lane] * weights[k + lane];
    return (partial[0] + partial[1]) + (partial[2] + partial[3]);
#endif
}

// The sample of a cycle that a phase in [0, 1) falls on, and the sinc row of
// the fraction beyond it.
struct SincCell
{
    int whole;
    int row;
};

inline SincCell sincCell (int cycle, float phase) noexcept
{
    const float position = (float) cycle * phase;
    int whole = (int) position;
    if (whole > cycle - 1)
        whole = cycle - 1;

    int row = (int) ((position - (float) whole) * (float) sincRows);
    if (row > sincRows - 1)
        row = sincRows - 1;
    else if (row < 0)
        row = 0;
    return { whole, row };
}

inline float WaveTable::readClamped (int level, int frame, float phase) const noexcept
{
    const int cycle = mipCycleLengths[(std::size_t) level];
    const auto [whole, row] = sincCell (cycle, phase);

    const float* taps = data + levelOffsets[(std::size_t) level]
                        + (std::ptrdiff_t) frame * (cycle + 2 * guardSamples) + whole + 1;

    // Four independent partial sums instead of one chain of twelve additions: the
    // additions no longer wait on each other, which more than halves the cost.
    return sincDot (taps, sincTable[(std::size_t) row].data());
}

inline float WaveTable::readSinc (int level, int frame, float phase) const noexcept
{
    level = level < 0 ? 0 : (level >= mipLevelCount ? mipLevelCount - 1 : level);
    return readClamped (level, frame, clampPhase (phase));
}

inline WaveTable::FramePick WaveTable::pickFrames (float framePosition) const noexcept
{
    const float last = (float) (frames - 1);
    float e = framePosition;
    if (! (e > 0.0f))
        e = 0.0f;
    else if (e > last)
        e = last;

    FramePick pick;
    pick.interpolate = interpolateFrames;
    if (! pick.interpolate)
    {
        pick.lower = (int) (e + 0.5f);
        return pick;
    }
    pick.lower = (int) e;
    pick.upper = pick.lower + 1 < frames ? pick.lower + 1 : pick.lower;
    pick.weight = e - (float) pick.lower;
    return pick;
}

inline float WaveTable::readPicked (const FramePick& pick, int level, float phase) const noexcept
{
    if (! pick.interpolate)
        return readClamped (level, pick.lower, phase);
    return readClamped (level, pick.upper, phase) * pick.weight + readClamped (level, pick.lower, phase) * (1.0f - pick.weight);
}

inline WaveTable::LevelReader WaveTable::levelReader (const FramePick& pick, int level) const noexcept
{
    LevelReader reader;
    reader.cycle = mipCycleLengths[(std::size_t) level];
    const float* region = data + levelOffsets[(std::size_t) level] + 1;
    const auto block = (std::ptrdiff_t) (reader.cycle + 2 * guardSamples);
    reader.lower = region + (std::ptrdiff_t) pick.lower * block;
    reader.upper = region + (std::ptrdiff_t) pick.upper * block;
    reader.weight = pick.weight;
    // A position on a frame exactly reads that frame alone: the crossfade would
    // add the other frame times 0 to it, which changes no bit (a 12-tap sum is
    // never -0, so adding a signed zero leaves it as it is).
    reader.interpolate = pick.interpolate && pick.weight != 0.0f;
    return reader;
}

inline float WaveTable::LevelReader::read (float phase) const noexcept
{
    // readClamped for both frames at once: the same position and row serve both.
    const auto [whole, row] = sincCell (cycle, phase);

    const float* weights = sincTable[(std::size_t) row].data();
    if (! interpolate)
        return sincDot (lower + whole, weights);
    return sincDot (upper + whole, weights) * weight + sincDot (lower + whole, weights) * (1.0f - weight);
}

inline float WaveTable::read (float framePosition, float phase, int level) const noexcept
{
    if (frames <= 0 || data == nullptr)
        return 0.0f;
    level = level < 0 ? 0 : (level >= mipLevelCount ? mipLevelCount - 1 : level);
    return readPicked (pickFrames (framePosition), level, clampPhase (phase));
}
} // namespace brevalon
