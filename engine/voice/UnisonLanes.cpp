#include "engine/voice/UnisonLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if BREVALON_UNISON_LANES
 #include <emmintrin.h>
#endif

#if BREVALON_UNISON_LANES && defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #include <immintrin.h>
 #define BREVALON_WIDE_UNISON_LANES 1
#else
 #define BREVALON_WIDE_UNISON_LANES 0
#endif

namespace brevalon
{
namespace
{
    // The cells are kept as byte offsets (the sample's below the frame's first
    // tap, the row's into the weights): a load then adds them for free.
    //
    // The lanes read the sinc weights from a copy whose rows are padded to a
    // cache line of their own (the twelve weights, then four zeros): a row then
    // never straddles two lines, so its load is never split in two (a 48-byte
    // row does that three times in four).
    constexpr int paddedTaps = 16;
    constexpr int sincRowShift = 6; // 64 bytes a row
    static_assert (sizeof (float) * paddedTaps == 1 << sincRowShift);

    struct alignas (64) PaddedSincTable
    {
        float rows[sincRows][paddedTaps];
    };

    // Made from the same weights as the plain table, asked of sincWeights()
    // rather than copied from the plain table: that belongs to another unit,
    // whose start-up may come after this one's.
    const PaddedSincTable paddedSincTable = []
    {
        const SincTable& weights = sincWeights();
        PaddedSincTable padded {};
        for (int r = 0; r < sincRows; ++r)
            for (int k = 0; k < sincTaps; ++k)
                padded.rows[r][k] = weights[(std::size_t) r][(std::size_t) k];
        return padded;
    }();

    inline const float* at (const float* frame, std::uint32_t bytes) noexcept
    {
        return reinterpret_cast<const float*> (reinterpret_cast<const char*> (frame) + bytes);
    }

    inline const float* sincRow (std::uint32_t bytes) noexcept
    {
        return reinterpret_cast<const float*> (reinterpret_cast<const char*> (paddedSincTable.rows) + bytes);
    }

    // Every cycle length is a power of two, so a phase times (cycle length x
    // rows) is exact and its whole part is one number for both halves of the
    // cell: the sample below is its upper bits, the row of the fraction beyond
    // it its lower bits, just as sincCell finds them one after the other (a
    // phase of 1 is clamped to the last sample's last row as there).
    constexpr int rowBits = 10;
    static_assert (sincRows == 1 << rowBits);
    constexpr bool allPowersOfTwo() noexcept
    {
        for (const int cycle : mipCycleLengths)
            if ((cycle & (cycle - 1)) != 0)
                return false;
        return true;
    }
    static_assert (allPowersOfTwo());

    // The phases of a run counted in steps of 2^-52. A phase below 1 that is a
    // whole number of such steps, plus a step below 1 that is one too, is exact
    // in double (the sum stays below 2, where the steps are the spacing or finer),
    // and the wrap (minus 1) is exact too: so the double sums of the one-sample
    // loop are exactly the count plus k steps, wrapped to 52 bits. The counts of
    // a group of samples then need no chain of additions.
    constexpr int countBits = 52;
    constexpr std::uint64_t countMask = (std::uint64_t { 1 } << countBits) - 1;
    // The bits of 1.0: or-ed onto a count below 2^52 they make the double 1 + count x 2^-52.
    constexpr std::uint64_t oneBits = std::uint64_t { 0x3ff } << countBits;

    struct PhaseCount
    {
        std::uint64_t count = 0; // the phase x 2^52
        std::uint64_t step = 0;  // the step x 2^52
    };

    // Whether a phase and the step glide x increment are counted exactly, and
    // their counts. A float step of at least 2^-29 has no bit below 2^-52.
    inline bool countPhases (double phase, float glide, float increment, PhaseCount& counted) noexcept
    {
        const float step = glide * increment;
        if (! (step >= 0.0f && step < 1.0f) || (step != 0.0f && step < 0x1p-29f))
            return false;
        if (! (phase >= 0.0 && phase < 1.0))
            return false;
        const double scaled = phase * 0x1p52;
        const auto count = static_cast<std::uint64_t> (scaled);
        if (static_cast<double> (count) != scaled)
            return false;
        counted.count = count;
        counted.step = static_cast<std::uint64_t> (static_cast<double> (step) * 0x1p52);
        return true;
    }

    inline double countedPhase (std::uint64_t count) noexcept
    {
        return static_cast<double> (count) * 0x1p-52;
    }
} // namespace

#if BREVALON_UNISON_LANES
namespace
{
    inline __m128i rowBytes (__m128i row) noexcept
    {
        return _mm_slli_epi32 (row, sincRowShift);
    }

    // One table level of one copy for four lanes.
    struct LevelLanes
    {
        __m128 cells;       // cycle length x rows, as a float
        __m128i lastCell;   // cycle length x rows - 1
        __m128 weight;      // the upper frame's weight
        __m128 lowerWeight; // 1 - weight
        const float* lower;
        const float* upper;
        bool interpolate;

        explicit LevelLanes (const WaveTable::LevelReader& reader) noexcept
            : cells (_mm_set1_ps ((float) (reader.cycle * sincRows))),
              lastCell (_mm_set1_epi32 (reader.cycle * sincRows - 1)),
              weight (_mm_set1_ps (reader.weight)),
              lowerWeight (_mm_set1_ps (1.0f - reader.weight)),
              lower (reader.lower),
              upper (reader.upper),
              interpolate (reader.interpolate)
        {
        }
    };

    inline __m128i selectInt (__m128i mask, __m128i a, __m128i b) noexcept
    {
        return _mm_or_si128 (_mm_and_si128 (mask, a), _mm_andnot_si128 (mask, b));
    }

    // The 12-tap sums of four reads: sincDot for each, its partial sums
    // transposed so that the pairwise additions run side by side.
    inline __m128 dots (const float* const taps[4], const float* const weights[4]) noexcept
    {
        __m128 p[4];
        for (int c = 0; c < 4; ++c)
        {
            __m128 partial = _mm_setzero_ps();
            partial = _mm_add_ps (partial, _mm_mul_ps (_mm_loadu_ps (taps[c]), _mm_loadu_ps (weights[c])));
            partial = _mm_add_ps (partial, _mm_mul_ps (_mm_loadu_ps (taps[c] + 4), _mm_loadu_ps (weights[c] + 4)));
            partial = _mm_add_ps (partial, _mm_mul_ps (_mm_loadu_ps (taps[c] + 8), _mm_loadu_ps (weights[c] + 8)));
            p[c] = partial;
        }
        _MM_TRANSPOSE4_PS (p[0], p[1], p[2], p[3]);
        return _mm_add_ps (_mm_add_ps (p[0], p[1]), _mm_add_ps (p[2], p[3]));
    }

    // The cells (sincCell) of each lane's read at its phase.
    inline void cells (const LevelLanes& level, __m128 phase, std::uint32_t* wholes, std::uint32_t* rows) noexcept
    {
        __m128i cell = _mm_cvttps_epi32 (_mm_mul_ps (level.cells, phase));
        cell = selectInt (_mm_cmpgt_epi32 (cell, level.lastCell), level.lastCell, cell);
        cell = _mm_andnot_si128 (_mm_cmplt_epi32 (cell, _mm_setzero_si128()), cell);
        _mm_store_si128 (reinterpret_cast<__m128i*> (wholes), _mm_slli_epi32 (_mm_srli_epi32 (cell, rowBits), 2));
        _mm_store_si128 (reinterpret_cast<__m128i*> (rows), rowBytes (_mm_and_si128 (cell, _mm_set1_epi32 (sincRows - 1))));
    }

    // The 12-tap sums of four reads of one frame at the cells stored.
    inline __m128 dotsAt (const float* frame, const std::uint32_t* wholes, const std::uint32_t* rows) noexcept
    {
        const float* weights[4];
        const float* taps[4];
        for (int c = 0; c < 4; ++c)
        {
            weights[c] = sincRow (rows[c]);
            taps[c] = at (frame, wholes[c]);
        }
        return dots (taps, weights);
    }

    inline float lane (__m128 v, int c) noexcept
    {
        alignas (16) float values[4];
        _mm_store_ps (values, v);
        return values[c];
    }

    // The counted phases of a group as floats: the count's bits under those of
    // 1.0 make 1 + phase exactly, and taking 1 away leaves the phase exactly.
    inline __m128 countedFloats (__m128i first, __m128i second) noexcept
    {
        const __m128i mask = _mm_set1_epi64x ((long long) countMask);
        const __m128i one = _mm_set1_epi64x ((long long) oneBits);
        const __m128d a = _mm_sub_pd (_mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (first, mask), one)), _mm_set1_pd (1.0));
        const __m128d b = _mm_sub_pd (_mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (second, mask), one)), _mm_set1_pd (1.0));
        return _mm_movelh_ps (_mm_cvtpd_ps (a), _mm_cvtpd_ps (b));
    }
} // namespace

#endif

namespace
{
    // One copy's state in registers over a run.
    struct CopyRun
    {
        double phase;
        float increment, mipBlend, leftGain, rightGain, last, before;

        explicit CopyRun (const UnisonSlot& slot) noexcept
            : phase (slot.phase),
              increment (slot.increment),
              mipBlend (slot.mipBlend),
              leftGain (slot.leftGain),
              rightGain (slot.rightGain),
              last (slot.lastOutput),
              before (slot.outputBefore)
        {
        }

        // The phase step after one sample; a phase that reaches 1 wraps.
        void step (float glide) noexcept
        {
            phase += static_cast<double> (glide * increment);
            if (phase >= 1.0)
                phase = phase - std::floor (phase);
        }

        // The phase of this sample, then the step to the next.
        double take (float glide) noexcept
        {
            const double now = phase;
            step (glide);
            return now;
        }

        // Samples i .. n - 1 one at a time.
        void runPlain (const SteadyCopy& copy, const float* glides, float* left, float* right, int i, int n) noexcept
        {
            for (; i < n; ++i)
            {
                const auto p = static_cast<float> (phase);
                float sample = copy.low.read (p);
                if (copy.blend)
                    sample += (copy.high.read (p) - sample) * mipBlend;
                before = last;
                last = sample;
                left[i] += sample * leftGain;
                right[i] += sample * rightGain;
                step (glides[i]);
            }
        }

        void store (UnisonSlot& slot) const noexcept
        {
            slot.phase = phase;
            slot.lastOutput = last;
            slot.outputBefore = before;
        }
    };


    // One copy over a run, Lanes::width successive samples side by side: the
    // phases of a group of samples and the cells they read are taken a few
    // groups ahead of the reads. While the glide holds and the phases count
    // exactly (countPhases), a group's phases come from the count without a
    // chain; otherwise they are one chain of additions, and the reads of
    // earlier groups, whose cells are ready, run under it. Both levels of a
    // blend whose cycles are as long read the same cells. Lanes holds one
    // instruction set's vector steps; each form below inlines this for its own.
#if defined(__GNUC__)
 // Every use inlines this into a form compiled for its instruction set, so no
 // vector ever crosses a call and the warning about the calling convention of
 // wide vectors in plain code never applies.
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif
    // LevelReader::read of a group of reads at the cells stored: one frame, or
    // two crossfaded (each row of weights loaded once for both). (The results
    // come back through a reference: no vector crosses the plain-code boundary
    // of a template, even before it is inlined.)
    template <typename Lanes, typename Level, typename Vector>
    __attribute__ ((always_inline)) inline void readLevel (const Level& level, const std::uint32_t* wholes, const std::uint32_t* rows,
                                                           Vector& sums) noexcept
    {
        if (! level.interpolate)
        {
            sums = Lanes::dots (level.lower, wholes, rows);
            return;
        }
        Vector lower, upper;
        Lanes::dotsPair (level.lower, level.upper, wholes, rows, lower, upper);
        sums = Lanes::crossfade (level, lower, upper);
    }

    // Both levels of a blend whose cycles are as long, at the same cells: the
    // reads of each frame share their rows of weights.
    template <typename Lanes, typename Level, typename Vector>
    __attribute__ ((always_inline)) inline void readBlendedLevels (const Level& low, const Level& high, const std::uint32_t* wholes,
                                                                   const std::uint32_t* rows, float mipBlend, Vector& sample) noexcept
    {
        Vector lowSums, highSums;
        if (! low.interpolate)
        {
            Lanes::dotsPair (low.lower, high.lower, wholes, rows, lowSums, highSums);
            sample = Lanes::blend (lowSums, highSums, mipBlend);
            return;
        }
        Vector lowUpper, highUpper;
        Lanes::dotsPair (low.lower, low.upper, wholes, rows, lowSums, lowUpper);
        Lanes::dotsPair (high.lower, high.upper, wholes, rows, highSums, highUpper);
        sample = Lanes::blend (Lanes::crossfade (low, lowSums, lowUpper), Lanes::crossfade (high, highSums, highUpper), mipBlend);
    }

    template <typename Lanes>
    __attribute__ ((always_inline)) inline void runCopyLanes (const SteadyCopy& copy, const float* glides, float* left, float* right,
                                                              int n) noexcept
    {
        constexpr int width = Lanes::width;
        const auto low = Lanes::level (copy.low);
        const auto high = Lanes::level (copy.blend ? copy.high : copy.low);
        const bool sharedCells = copy.blend && copy.high.cycle == copy.low.cycle;
        const bool highCells = copy.blend && ! sharedCells;

        CopyRun run (*copy.slot);
        // Groups whose cells are taken ahead of their reads, and the ring that
        // holds them (a power of two).
        constexpr int ahead = 2, slots = 4;
        static_assert (ahead < slots && (slots & (slots - 1)) == 0);
        constexpr auto ring = static_cast<std::size_t> (slots * width);
        alignas (64) std::uint32_t lowWholes[ring], lowRows[ring], highWholes[ring], highRows[ring];
        const int groups = n / width;

        PhaseCount counted;
        bool counting = groups > 0 && countPhases (run.phase, glides[0], run.increment, counted);
        auto counter = Lanes::counter (counted, counting ? glides[0] : 0.0f);

        const auto takeCells = [&] (int g) __attribute__ ((always_inline))
        {
            const int slot = (g & (slots - 1)) * width;
            const float* groupGlides = glides + g * width;
            if (counting && ! Lanes::sameGlide (counter, groupGlides))
            {
                run.phase = Lanes::phaseOf (counter);
                counting = false;
            }
            const auto p = counting ? Lanes::countedPhases (counter) : Lanes::phases (run, groupGlides);
            Lanes::cells (low, p, lowWholes + slot, lowRows + slot);
            if (highCells)
                Lanes::cells (high, p, highWholes + slot, highRows + slot);
        };
        auto sample = Lanes::zero();
        for (int g = 0; g < std::min (ahead, groups); ++g)
            takeCells (g);
        for (int g = 0; g < groups; ++g)
        {
            if (g + ahead < groups)
                takeCells (g + ahead);
            const int slot = (g & (slots - 1)) * width;
            if (sharedCells)
                readBlendedLevels<Lanes> (low, high, lowWholes + slot, lowRows + slot, run.mipBlend, sample);
            else
            {
                readLevel<Lanes> (low, lowWholes + slot, lowRows + slot, sample);
                if (copy.blend)
                {
                    auto highSample = sample;
                    readLevel<Lanes> (high, highWholes + slot, highRows + slot, highSample);
                    sample = Lanes::blend (sample, highSample, run.mipBlend);
                }
            }
            Lanes::mix (left + g * width, sample, run.leftGain);
            Lanes::mix (right + g * width, sample, run.rightGain);
        }
        if (counting)
            run.phase = Lanes::phaseOf (counter);
        const int vectorEnd = groups * width;
        if (vectorEnd > 0)
            Lanes::lastTwo (sample, run.before, run.last);
        run.runPlain (copy, glides, left, right, vectorEnd, n);
        run.store (*copy.slot);
    }
#if defined(__GNUC__)
 #pragma GCC diagnostic pop
#endif

#if BREVALON_UNISON_LANES
    // The SSE2 steps: four samples.
    struct Sse2Lanes
    {
        static constexpr int width = 4;
        static LevelLanes level (const WaveTable::LevelReader& reader) noexcept { return LevelLanes (reader); }
        static __m128 zero() noexcept { return _mm_setzero_ps(); }

        // The phases go into registers without a round trip through memory (a
        // wide load of narrow stores waits for the stores to retire).
        static __m128 phases (CopyRun& run, const float* glides) noexcept
        {
            const double p0 = run.take (glides[0]);
            const double p1 = run.take (glides[1]);
            const double p2 = run.take (glides[2]);
            const double p3 = run.take (glides[3]);
            return _mm_movelh_ps (_mm_cvtpd_ps (_mm_setr_pd (p0, p1)), _mm_cvtpd_ps (_mm_setr_pd (p2, p3)));
        }

        // The counts of the next group's samples 0-1 and 2-3 (unwrapped) and
        // what a group adds to them.
        struct Counter
        {
            __m128i first, second, advance;
            __m128 glide;
        };

        static Counter counter (const PhaseCount& c, float glide) noexcept
        {
            const auto start = (long long) c.count, step = (long long) c.step;
            return { _mm_set_epi64x (start + step, start), _mm_set_epi64x (start + 3 * step, start + 2 * step),
                     _mm_set1_epi64x (4 * step), _mm_set1_ps (glide) };
        }

        static bool sameGlide (const Counter& c, const float* glides) noexcept
        {
            return _mm_movemask_ps (_mm_cmpneq_ps (_mm_loadu_ps (glides), c.glide)) == 0;
        }

        static __m128 countedPhases (Counter& c) noexcept
        {
            const __m128 p = countedFloats (c.first, c.second);
            const __m128i mask = _mm_set1_epi64x ((long long) countMask);
            c.first = _mm_and_si128 (_mm_add_epi64 (c.first, c.advance), mask);
            c.second = _mm_and_si128 (_mm_add_epi64 (c.second, c.advance), mask);
            return p;
        }

        static double phaseOf (const Counter& c) noexcept
        {
            return countedPhase ((std::uint64_t) _mm_cvtsi128_si64 (c.first) & countMask);
        }

        static void cells (const LevelLanes& l, __m128 p, std::uint32_t* w, std::uint32_t* r) noexcept { brevalon::cells (l, p, w, r); }
        static __m128 dots (const float* frame, const std::uint32_t* w, const std::uint32_t* r) noexcept { return dotsAt (frame, w, r); }

        static void dotsPair (const float* first, const float* second, const std::uint32_t* w, const std::uint32_t* r, __m128& a,
                              __m128& b) noexcept
        {
            a = dotsAt (first, w, r);
            b = dotsAt (second, w, r);
        }

        static __m128 crossfade (const LevelLanes& level, __m128 lower, __m128 upper) noexcept
        {
            return _mm_add_ps (_mm_mul_ps (upper, level.weight), _mm_mul_ps (lower, level.lowerWeight));
        }

        static __m128 blend (__m128 low, __m128 high, float mipBlend) noexcept
        {
            return _mm_add_ps (low, _mm_mul_ps (_mm_sub_ps (high, low), _mm_set1_ps (mipBlend)));
        }

        static void mix (float* out, __m128 sample, float gain) noexcept
        {
            _mm_storeu_ps (out, _mm_add_ps (_mm_loadu_ps (out), _mm_mul_ps (sample, _mm_set1_ps (gain))));
        }

        static void lastTwo (__m128 sample, float& before, float& last) noexcept
        {
            before = lane (sample, 2);
            last = lane (sample, 3);
        }
    };

    void runCopySse2 (const SteadyCopy& copy, const float* glides, float* left, float* right, int n) noexcept
    {
        runCopyLanes<Sse2Lanes> (copy, glides, left, right, n);
    }
#endif

#if BREVALON_WIDE_UNISON_LANES
 #define BREVALON_AVX2_KERNEL __attribute__ ((target ("avx2")))

    // One table level of one copy for eight lanes.
    struct LevelLanes8
    {
        __m256 cells, weight, lowerWeight;
        __m256i lastCell;
        const float* lower;
        const float* upper;
        bool interpolate;
    };

    BREVALON_AVX2_KERNEL inline LevelLanes8 levelLanes8 (const WaveTable::LevelReader& reader) noexcept
    {
        return { _mm256_set1_ps ((float) (reader.cycle * sincRows)), _mm256_set1_ps (reader.weight), _mm256_set1_ps (1.0f - reader.weight),
                 _mm256_set1_epi32 (reader.cycle * sincRows - 1), reader.lower, reader.upper, reader.interpolate };
    }

    BREVALON_AVX2_KERNEL inline __m256 loadPair (const float* low, const float* high) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (low)), _mm_loadu_ps (high), 1);
    }

    // The pairwise sums of sincDot for eight reads whose three partial sums are
    // ready (p[c]: read c in the lower half, read c + 4 in the upper): the
    // partial sums transposed within each half so that the pairwise additions
    // run side by side.
    BREVALON_AVX2_KERNEL inline __m256 pairwise8 (const __m256* p) noexcept
    {
        const __m256 t0 = _mm256_unpacklo_ps (p[0], p[1]);
        const __m256 t1 = _mm256_unpackhi_ps (p[0], p[1]);
        const __m256 t2 = _mm256_unpacklo_ps (p[2], p[3]);
        const __m256 t3 = _mm256_unpackhi_ps (p[2], p[3]);
        const __m256 s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        return _mm256_add_ps (_mm256_add_ps (s0, s1), _mm256_add_ps (s2, s3));
    }

    // The 12-tap sums of eight reads of one frame: lanes c and c + 4 share one
    // register, each half summing as sincDot does.
    BREVALON_AVX2_KERNEL inline __m256 dots8 (const float* frame, const std::uint32_t* wholes, const float* const* weights) noexcept
    {
        __m256 p[4];
        for (int c = 0; c < 4; ++c)
        {
            const float* a = at (frame, wholes[c]);
            const float* b = at (frame, wholes[c + 4]);
            const float* wa = weights[c];
            const float* wb = weights[c + 4];
            __m256 partial = _mm256_setzero_ps();
            partial = _mm256_add_ps (partial, _mm256_mul_ps (loadPair (a, b), loadPair (wa, wb)));
            partial = _mm256_add_ps (partial, _mm256_mul_ps (loadPair (a + 4, b + 4), loadPair (wa + 4, wb + 4)));
            partial = _mm256_add_ps (partial, _mm256_mul_ps (loadPair (a + 8, b + 8), loadPair (wa + 8, wb + 8)));
            p[c] = partial;
        }
        return pairwise8 (p);
    }

    // dots8 of two frames at the same cells: each row of weights is loaded once.
    BREVALON_AVX2_KERNEL inline void dotsPair8 (const float* first, const float* second, const std::uint32_t* wholes,
                                                const float* const* weights, __m256& firstSums, __m256& secondSums) noexcept
    {
        __m256 p[4], q[4];
        for (int c = 0; c < 4; ++c)
        {
            const std::uint32_t a = wholes[c], b = wholes[c + 4];
            const float* wa = weights[c];
            const float* wb = weights[c + 4];
            __m256 partial = _mm256_setzero_ps(), other = _mm256_setzero_ps();
            for (int k = 0; k < sincTaps; k += 4)
            {
                const __m256 w = loadPair (wa + k, wb + k);
                partial = _mm256_add_ps (partial, _mm256_mul_ps (loadPair (at (first, a) + k, at (first, b) + k), w));
                other = _mm256_add_ps (other, _mm256_mul_ps (loadPair (at (second, a) + k, at (second, b) + k), w));
            }
            p[c] = partial;
            q[c] = other;
        }
        firstSums = pairwise8 (p);
        secondSums = pairwise8 (q);
    }

    // The cells (sincCell) of eight reads of one level, stored for the reads.
    BREVALON_AVX2_KERNEL inline void cells8 (const LevelLanes8& level, __m256 phase, std::uint32_t* wholes, std::uint32_t* rows) noexcept
    {
        __m256i cell = _mm256_cvttps_epi32 (_mm256_mul_ps (level.cells, phase));
        cell = _mm256_max_epi32 (_mm256_min_epi32 (cell, level.lastCell), _mm256_setzero_si256());
        const __m256i row = _mm256_and_si256 (cell, _mm256_set1_epi32 (sincRows - 1));
        _mm256_store_si256 (reinterpret_cast<__m256i*> (wholes), _mm256_slli_epi32 (_mm256_srli_epi32 (cell, rowBits), 2));
        _mm256_store_si256 (reinterpret_cast<__m256i*> (rows), _mm256_slli_epi32 (row, sincRowShift));
    }

    BREVALON_AVX2_KERNEL inline void weightsAt (const std::uint32_t* rows, const float** weights) noexcept
    {
        for (int c = 0; c < 8; ++c)
            weights[c] = sincRow (rows[c]);
    }

    // The counted phases of eight samples as floats (see countedFloats).
    BREVALON_AVX2_KERNEL inline __m256 countedFloats8 (__m256i first, __m256i second) noexcept
    {
        const __m256i mask = _mm256_set1_epi64x ((long long) countMask);
        const __m256i one = _mm256_set1_epi64x ((long long) oneBits);
        const __m256d a = _mm256_sub_pd (_mm256_castsi256_pd (_mm256_or_si256 (_mm256_and_si256 (first, mask), one)), _mm256_set1_pd (1.0));
        const __m256d b = _mm256_sub_pd (_mm256_castsi256_pd (_mm256_or_si256 (_mm256_and_si256 (second, mask), one)), _mm256_set1_pd (1.0));
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (a)), _mm256_cvtpd_ps (b), 1);
    }

    // The AVX2 steps: eight samples.
    struct Avx2Lanes
    {
        static constexpr int width = 8;
        BREVALON_AVX2_KERNEL static LevelLanes8 level (const WaveTable::LevelReader& reader) noexcept { return levelLanes8 (reader); }
        BREVALON_AVX2_KERNEL static __m256 zero() noexcept { return _mm256_setzero_ps(); }

        BREVALON_AVX2_KERNEL static __m256 phases (CopyRun& run, const float* glides) noexcept
        {
            const double p0 = run.take (glides[0]);
            const double p1 = run.take (glides[1]);
            const double p2 = run.take (glides[2]);
            const double p3 = run.take (glides[3]);
            const double p4 = run.take (glides[4]);
            const double p5 = run.take (glides[5]);
            const double p6 = run.take (glides[6]);
            const double p7 = run.take (glides[7]);
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (_mm256_setr_pd (p0, p1, p2, p3))),
                                         _mm256_cvtpd_ps (_mm256_setr_pd (p4, p5, p6, p7)), 1);
        }

        // The counts of the next group's samples 0-3 and 4-7 (unwrapped) and
        // what a group adds to them.
        struct Counter
        {
            __m256i first, second, advance;
            __m256 glide;
        };

        BREVALON_AVX2_KERNEL static Counter counter (const PhaseCount& c, float glide) noexcept
        {
            // count + j x step for lanes j = 0..3 (see the sixteen-lane counter).
            const __m256i step = _mm256_set1_epi64x ((long long) c.step);
            const __m256i odd = _mm256_setr_epi64x (0, -1, 0, -1), upper = _mm256_setr_epi64x (0, 0, -1, -1);
            const __m256i times = _mm256_add_epi64 (_mm256_and_si256 (step, odd), _mm256_and_si256 (_mm256_slli_epi64 (step, 1), upper));
            const __m256i first = _mm256_add_epi64 (_mm256_set1_epi64x ((long long) c.count), times);
            return { first, _mm256_add_epi64 (first, _mm256_slli_epi64 (step, 2)), _mm256_slli_epi64 (step, 3), _mm256_set1_ps (glide) };
        }

        BREVALON_AVX2_KERNEL static bool sameGlide (const Counter& c, const float* glides) noexcept
        {
            return _mm256_movemask_ps (_mm256_cmp_ps (_mm256_loadu_ps (glides), c.glide, _CMP_NEQ_UQ)) == 0;
        }

        BREVALON_AVX2_KERNEL static __m256 countedPhases (Counter& c) noexcept
        {
            const __m256 p = countedFloats8 (c.first, c.second);
            const __m256i mask = _mm256_set1_epi64x ((long long) countMask);
            c.first = _mm256_and_si256 (_mm256_add_epi64 (c.first, c.advance), mask);
            c.second = _mm256_and_si256 (_mm256_add_epi64 (c.second, c.advance), mask);
            return p;
        }

        BREVALON_AVX2_KERNEL static double phaseOf (const Counter& c) noexcept
        {
            return countedPhase ((std::uint64_t) _mm_cvtsi128_si64 (_mm256_castsi256_si128 (c.first)) & countMask);
        }

        BREVALON_AVX2_KERNEL static void cells (const LevelLanes8& l, __m256 p, std::uint32_t* w, std::uint32_t* r) noexcept { cells8 (l, p, w, r); }
        BREVALON_AVX2_KERNEL static __m256 dots (const float* frame, const std::uint32_t* w, const std::uint32_t* r) noexcept
        {
            const float* weights[8];
            weightsAt (r, weights);
            return dots8 (frame, w, weights);
        }

        BREVALON_AVX2_KERNEL static void dotsPair (const float* first, const float* second, const std::uint32_t* w, const std::uint32_t* r,
                                                   __m256& a, __m256& b) noexcept
        {
            const float* weights[8];
            weightsAt (r, weights);
            dotsPair8 (first, second, w, weights, a, b);
        }

        BREVALON_AVX2_KERNEL static __m256 crossfade (const LevelLanes8& level, __m256 lower, __m256 upper) noexcept
        {
            return _mm256_add_ps (_mm256_mul_ps (upper, level.weight), _mm256_mul_ps (lower, level.lowerWeight));
        }

        BREVALON_AVX2_KERNEL static __m256 blend (__m256 low, __m256 high, float mipBlend) noexcept
        {
            return _mm256_add_ps (low, _mm256_mul_ps (_mm256_sub_ps (high, low), _mm256_set1_ps (mipBlend)));
        }

        BREVALON_AVX2_KERNEL static void mix (float* out, __m256 sample, float gain) noexcept
        {
            _mm256_storeu_ps (out, _mm256_add_ps (_mm256_loadu_ps (out), _mm256_mul_ps (sample, _mm256_set1_ps (gain))));
        }

        BREVALON_AVX2_KERNEL static void lastTwo (__m256 sample, float& before, float& last) noexcept
        {
            alignas (32) float outputs[8];
            _mm256_store_ps (outputs, sample);
            before = outputs[6];
            last = outputs[7];
        }
    };

    BREVALON_AVX2_KERNEL __attribute__ ((flatten)) void runCopyAvx2 (const SteadyCopy& copy, const float* glides, float* left, float* right,
                                                                   int n) noexcept
    {
        runCopyLanes<Avx2Lanes> (copy, glides, left, right, n);
    }

 #define BREVALON_AVX512_KERNEL __attribute__ ((target ("avx512f")))

    // One table level of one copy for sixteen lanes.
    struct LevelLanes16
    {
        __m512 cells, weight, lowerWeight;
        __m512i lastCell;
        const float* lower;
        const float* upper;
        bool interpolate;
    };

    BREVALON_AVX512_KERNEL inline LevelLanes16 levelLanes16 (const WaveTable::LevelReader& reader) noexcept
    {
        return { _mm512_set1_ps ((float) (reader.cycle * sincRows)), _mm512_set1_ps (reader.weight), _mm512_set1_ps (1.0f - reader.weight),
                 _mm512_set1_epi32 (reader.cycle * sincRows - 1), reader.lower, reader.upper, reader.interpolate };
    }

    BREVALON_AVX512_KERNEL inline void cells16 (const LevelLanes16& level, __m512 phase, std::uint32_t* wholes, std::uint32_t* rows) noexcept
    {
        __m512i cell = _mm512_cvttps_epi32 (_mm512_mul_ps (level.cells, phase));
        cell = _mm512_max_epi32 (_mm512_min_epi32 (cell, level.lastCell), _mm512_setzero_si512());
        const __m512i row = _mm512_and_si512 (cell, _mm512_set1_epi32 (sincRows - 1));
        _mm512_store_si512 (wholes, _mm512_slli_epi32 (_mm512_srli_epi32 (cell, rowBits), 2));
        _mm512_store_si512 (rows, _mm512_slli_epi32 (row, sincRowShift));
    }

    // The pairwise sums of sincDot for sixteen reads whose three partial sums
    // r[g] (read g + 4 s in quarter s) are ready: transposed within the
    // quarters so that the pairwise additions run side by side.
    BREVALON_AVX512_KERNEL inline __m512 pairwise16 (const __m512* r) noexcept
    {
        const __m512 t0 = _mm512_unpacklo_ps (r[0], r[1]);
        const __m512 t1 = _mm512_unpackhi_ps (r[0], r[1]);
        const __m512 t2 = _mm512_unpacklo_ps (r[2], r[3]);
        const __m512 t3 = _mm512_unpackhi_ps (r[2], r[3]);
        const __m512 s0 = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
        const __m512 s1 = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        const __m512 s2 = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
        const __m512 s3 = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        return _mm512_add_ps (_mm512_add_ps (s0, s1), _mm512_add_ps (s2, s3));
    }

    // The three partial sums of sincDot for four reads (products[q]: read
    // g + 4 q, taps 0..11 times their weights, lanes 12..15 zero), regrouped
    // by 128-bit quarters so that the additions run for the four at once.
    BREVALON_AVX512_KERNEL inline __m512 partials4 (const __m512* products) noexcept
    {
        const __m512 firstTwo01 = _mm512_shuffle_f32x4 (products[0], products[1], _MM_SHUFFLE (1, 0, 1, 0));
        const __m512 lastTwo01 = _mm512_shuffle_f32x4 (products[0], products[1], _MM_SHUFFLE (3, 2, 3, 2));
        const __m512 firstTwo23 = _mm512_shuffle_f32x4 (products[2], products[3], _MM_SHUFFLE (1, 0, 1, 0));
        const __m512 lastTwo23 = _mm512_shuffle_f32x4 (products[2], products[3], _MM_SHUFFLE (3, 2, 3, 2));
        const __m512 taps0 = _mm512_shuffle_f32x4 (firstTwo01, firstTwo23, _MM_SHUFFLE (2, 0, 2, 0)); // taps 0..3 of the four reads
        const __m512 taps4 = _mm512_shuffle_f32x4 (firstTwo01, firstTwo23, _MM_SHUFFLE (3, 1, 3, 1)); // taps 4..7
        const __m512 taps8 = _mm512_shuffle_f32x4 (lastTwo01, lastTwo23, _MM_SHUFFLE (2, 0, 2, 0));   // taps 8..11
        return _mm512_add_ps (_mm512_add_ps (_mm512_add_ps (_mm512_setzero_ps(), taps0), taps4), taps8);
    }

    // The 12-tap sums of sixteen reads of one frame. Each read's taps come in
    // one masked load and its weights in one load of their padded row (the
    // four lanes beyond the twelfth stay 0).
    // Read g + 4 s goes to quarter s of group g, which leaves the sums in order.
    BREVALON_AVX512_KERNEL inline __m512 dots16 (const float* frame, const std::uint32_t* wholes, const std::uint32_t* rows) noexcept
    {
        constexpr __mmask16 twelve = 0x0fff;
        __m512 r[4];
        for (int g = 0; g < 4; ++g)
        {
            __m512 products[4];
            for (int q = 0; q < 4; ++q)
            {
                const int read = g + 4 * q;
                const __m512 taps = _mm512_maskz_loadu_ps (twelve, at (frame, wholes[read]));
                const __m512 weights = _mm512_load_ps (sincRow (rows[read]));
                products[q] = _mm512_mul_ps (taps, weights);
            }
            r[g] = partials4 (products);
        }
        return pairwise16 (r);
    }

    // dots16 of two frames at the same cells: each row of weights is loaded once.
    BREVALON_AVX512_KERNEL inline void dotsPair16 (const float* first, const float* second, const std::uint32_t* wholes,
                                                   const std::uint32_t* rows, __m512& firstSums, __m512& secondSums) noexcept
    {
        constexpr __mmask16 twelve = 0x0fff;
        __m512 r[4], u[4];
        for (int g = 0; g < 4; ++g)
        {
            __m512 products[4], secondProducts[4];
            for (int q = 0; q < 4; ++q)
            {
                const int read = g + 4 * q;
                const __m512 weights = _mm512_load_ps (sincRow (rows[read]));
                products[q] = _mm512_mul_ps (_mm512_maskz_loadu_ps (twelve, at (first, wholes[read])), weights);
                secondProducts[q] = _mm512_mul_ps (_mm512_maskz_loadu_ps (twelve, at (second, wholes[read])), weights);
            }
            r[g] = partials4 (products);
            u[g] = partials4 (secondProducts);
        }
        firstSums = pairwise16 (r);
        secondSums = pairwise16 (u);
    }

    // The AVX-512 steps: sixteen samples.
    struct Avx512Lanes
    {
        static constexpr int width = 16;
        BREVALON_AVX512_KERNEL static LevelLanes16 level (const WaveTable::LevelReader& reader) noexcept { return levelLanes16 (reader); }
        BREVALON_AVX512_KERNEL static __m512 zero() noexcept { return _mm512_setzero_ps(); }

        BREVALON_AVX512_KERNEL static __m512 phases (CopyRun& run, const float* glides) noexcept
        {
            const __m256 first = Avx2Lanes::phases (run, glides);
            const __m256 second = Avx2Lanes::phases (run, glides + 8);
            return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_castps_pd (first)), _mm256_castps_pd (second), 1));
        }

        // The counts of the next group's samples 0-7 and 8-15 (unwrapped) and
        // what a group adds to them.
        struct Counter
        {
            __m512i first, second, advance;
            __m512 glide;
        };

        BREVALON_AVX512_KERNEL static Counter counter (const PhaseCount& c, float glide) noexcept
        {
            // count + j x step for lanes j = 0..7: the step, twice it and four
            // times it added into the lanes whose j has that bit.
            const __m512i step = _mm512_set1_epi64 ((long long) c.step);
            const __m512i twice = _mm512_add_epi64 (step, step), four = _mm512_add_epi64 (twice, twice), eight = _mm512_add_epi64 (four, four);
            __m512i first = _mm512_set1_epi64 ((long long) c.count);
            first = _mm512_mask_add_epi64 (first, 0xaa, first, step);
            first = _mm512_mask_add_epi64 (first, 0xcc, first, twice);
            first = _mm512_mask_add_epi64 (first, 0xf0, first, four);
            return { first, _mm512_add_epi64 (first, eight), _mm512_add_epi64 (eight, eight), _mm512_set1_ps (glide) };
        }

        BREVALON_AVX512_KERNEL static bool sameGlide (const Counter& c, const float* glides) noexcept
        {
            return _mm512_cmp_ps_mask (_mm512_loadu_ps (glides), c.glide, _CMP_NEQ_UQ) == 0;
        }

        BREVALON_AVX512_KERNEL static __m512 countedPhases (Counter& c) noexcept
        {
            // (count & mask) | one in one instruction: 0xea = (a & b) | c.
            const __m512i mask = _mm512_set1_epi64 ((long long) countMask);
            const __m512i one = _mm512_set1_epi64 ((long long) oneBits);
            const __m512d a = _mm512_sub_pd (_mm512_castsi512_pd (_mm512_ternarylogic_epi64 (c.first, mask, one, 0xea)), _mm512_set1_pd (1.0));
            const __m512d b = _mm512_sub_pd (_mm512_castsi512_pd (_mm512_ternarylogic_epi64 (c.second, mask, one, 0xea)), _mm512_set1_pd (1.0));
            c.first = _mm512_and_si512 (_mm512_add_epi64 (c.first, c.advance), mask);
            c.second = _mm512_and_si512 (_mm512_add_epi64 (c.second, c.advance), mask);
            return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_castps_pd (_mm512_cvtpd_ps (a))),
                                                         _mm256_castps_pd (_mm512_cvtpd_ps (b)), 1));
        }

        BREVALON_AVX512_KERNEL static double phaseOf (const Counter& c) noexcept
        {
            return countedPhase ((std::uint64_t) _mm_cvtsi128_si64 (_mm512_castsi512_si128 (c.first)) & countMask);
        }

        BREVALON_AVX512_KERNEL static void cells (const LevelLanes16& l, __m512 p, std::uint32_t* w, std::uint32_t* r) noexcept
        {
            cells16 (l, p, w, r);
        }

        BREVALON_AVX512_KERNEL static __m512 dots (const float* frame, const std::uint32_t* w, const std::uint32_t* r) noexcept
        {
            return dots16 (frame, w, r);
        }

        BREVALON_AVX512_KERNEL static void dotsPair (const float* first, const float* second, const std::uint32_t* w,
                                                     const std::uint32_t* r, __m512& a, __m512& b) noexcept
        {
            dotsPair16 (first, second, w, r, a, b);
        }

        BREVALON_AVX512_KERNEL static __m512 crossfade (const LevelLanes16& level, __m512 lower, __m512 upper) noexcept
        {
            return _mm512_add_ps (_mm512_mul_ps (upper, level.weight), _mm512_mul_ps (lower, level.lowerWeight));
        }

        BREVALON_AVX512_KERNEL static __m512 blend (__m512 low, __m512 high, float mipBlend) noexcept
        {
            return _mm512_add_ps (low, _mm512_mul_ps (_mm512_sub_ps (high, low), _mm512_set1_ps (mipBlend)));
        }

        BREVALON_AVX512_KERNEL static void mix (float* out, __m512 sample, float gain) noexcept
        {
            _mm512_storeu_ps (out, _mm512_add_ps (_mm512_loadu_ps (out), _mm512_mul_ps (sample, _mm512_set1_ps (gain))));
        }

        BREVALON_AVX512_KERNEL static void lastTwo (__m512 sample, float& before, float& last) noexcept
        {
            alignas (64) float outputs[16];
            _mm512_store_ps (outputs, sample);
            before = outputs[14];
            last = outputs[15];
        }
    };

    BREVALON_AVX512_KERNEL __attribute__ ((flatten)) void runCopyAvx512 (const SteadyCopy& copy, const float* glides, float* left,
                                                                       float* right, int n) noexcept
    {
        runCopyLanes<Avx512Lanes> (copy, glides, left, right, n);
    }

    // Asked once at program load, so the audio thread never meets the guard of a
    // function-local static.
    const bool wideLanes = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    const bool widestLanes = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") != 0;
    }();
#endif
} // namespace

bool wideUnisonLanesAvailable() noexcept
{
#if BREVALON_WIDE_UNISON_LANES
    return wideLanes;
#else
    return false;
#endif
}

bool widestUnisonLanesAvailable() noexcept
{
#if BREVALON_WIDE_UNISON_LANES
    return widestLanes;
#else
    return false;
#endif
}

void runSteadyCopy (const SteadyCopy& copy, const float* glides, float* left, float* right, int n, LaneWidth width) noexcept
{
    if (width == LaneWidth::widest)
        width = widestUnisonLanesAvailable() ? LaneWidth::avx512 : wideUnisonLanesAvailable() ? LaneWidth::avx2 : LaneWidth::sse2;
#if BREVALON_WIDE_UNISON_LANES
    if (width == LaneWidth::avx512 && widestLanes)
        return runCopyAvx512 (copy, glides, left, right, n);
    if (width == LaneWidth::avx2 && wideLanes)
        return runCopyAvx2 (copy, glides, left, right, n);
#endif
#if BREVALON_UNISON_LANES
    if (width == LaneWidth::sse2)
        return runCopySse2 (copy, glides, left, right, n);
#endif
    CopyRun run (*copy.slot);
    run.runPlain (copy, glides, left, right, 0, n);
    run.store (*copy.slot);
}
} // namespace brevalon
