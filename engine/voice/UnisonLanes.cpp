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
    // tap, the row's into the sinc table): a load then adds them for free.
    static_assert (sizeof (SincTable) == sizeof (float) * sincTaps * sincRows);
    constexpr int sincRowShiftHigh = 5, sincRowShiftLow = 4; // 48 bytes = 32 + 16
    static_assert ((1 << sincRowShiftHigh) + (1 << sincRowShiftLow) == sizeof (float) * sincTaps);

    inline const float* at (const float* frame, std::uint32_t bytes) noexcept
    {
        return reinterpret_cast<const float*> (reinterpret_cast<const char*> (frame) + bytes);
    }

    inline const float* sincRow (std::uint32_t bytes) noexcept
    {
        return reinterpret_cast<const float*> (reinterpret_cast<const char*> (sincTable.data()) + bytes);
    }
} // namespace

#if BREVALON_UNISON_LANES
namespace
{
    inline __m128i rowBytes (__m128i row) noexcept
    {
        return _mm_add_epi32 (_mm_slli_epi32 (row, sincRowShiftHigh), _mm_slli_epi32 (row, sincRowShiftLow));
    }

    // One table level of one copy for four lanes.
    struct LevelLanes
    {
        __m128 cycle;       // the cycle length as a float
        __m128i cycleMax;   // the cycle length - 1
        __m128 weight;      // the upper frame's weight
        __m128 lowerWeight; // 1 - weight
        const float* lower;
        const float* upper;
        bool interpolate;

        explicit LevelLanes (const WaveTable::LevelReader& reader) noexcept
            : cycle (_mm_set1_ps ((float) reader.cycle)),
              cycleMax (_mm_set1_epi32 (reader.cycle - 1)),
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
        const __m128 position = _mm_mul_ps (level.cycle, phase);
        __m128i whole = _mm_cvttps_epi32 (position);
        whole = selectInt (_mm_cmpgt_epi32 (whole, level.cycleMax), level.cycleMax, whole);
        __m128i row = _mm_cvttps_epi32 (_mm_mul_ps (_mm_sub_ps (position, _mm_cvtepi32_ps (whole)), _mm_set1_ps ((float) sincRows)));
        const __m128i lastRow = _mm_set1_epi32 (sincRows - 1);
        row = selectInt (_mm_cmpgt_epi32 (row, lastRow), lastRow, row);
        row = _mm_andnot_si128 (_mm_cmplt_epi32 (row, _mm_setzero_si128()), row);
        _mm_store_si128 (reinterpret_cast<__m128i*> (wholes), _mm_slli_epi32 (whole, 2));
        _mm_store_si128 (reinterpret_cast<__m128i*> (rows), rowBytes (row));
    }

    // LevelReader::read of each lane at the cells stored.
    inline __m128 readCells (const LevelLanes& level, const std::uint32_t* wholes, const std::uint32_t* rows) noexcept
    {
        const float* weights[4];
        const float* taps[4];
        for (int c = 0; c < 4; ++c)
        {
            weights[c] = sincRow (rows[c]);
            taps[c] = at (level.lower, wholes[c]);
        }
        const __m128 lower = dots (taps, weights);
        if (! level.interpolate)
            return lower;
        for (int c = 0; c < 4; ++c)
            taps[c] = at (level.upper, wholes[c]);
        const __m128 upper = dots (taps, weights);
        return _mm_add_ps (_mm_mul_ps (upper, level.weight), _mm_mul_ps (lower, level.lowerWeight));
    }

    inline float lane (__m128 v, int c) noexcept
    {
        alignas (16) float values[4];
        _mm_store_ps (values, v);
        return values[c];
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
    // groups ahead of the reads. The phases are one chain of additions; the
    // reads of earlier groups, whose cells are ready, run under it, so neither
    // waits for the other. Lanes holds one instruction set's vector steps; each
    // form below inlines this for its own.
#if defined(__GNUC__)
 // Every use inlines this into a form compiled for its instruction set, so no
 // vector ever crosses a call and the warning about the calling convention of
 // wide vectors in plain code never applies.
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif
    template <typename Lanes>
    __attribute__ ((always_inline)) inline void runCopyLanes (const SteadyCopy& copy, const float* glides, float* left, float* right,
                                                              int n) noexcept
    {
        constexpr int width = Lanes::width;
        const auto low = Lanes::level (copy.low);
        const auto high = Lanes::level (copy.blend ? copy.high : copy.low);

        CopyRun run (*copy.slot);
        // Groups whose cells are taken ahead of their reads, and the ring that
        // holds them (a power of two).
        constexpr int ahead = 2, slots = 4;
        static_assert (ahead < slots && (slots & (slots - 1)) == 0);
        constexpr auto ring = static_cast<std::size_t> (slots * width);
        alignas (64) std::uint32_t lowWholes[ring], lowRows[ring], highWholes[ring], highRows[ring];
        const int groups = n / width;
        const auto takeCells = [&] (int g) __attribute__ ((always_inline))
        {
            const int slot = (g & (slots - 1)) * width;
            const auto p = Lanes::phases (run, glides + g * width);
            Lanes::cells (low, p, lowWholes + slot, lowRows + slot);
            if (copy.blend)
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
            sample = Lanes::read (low, lowWholes + slot, lowRows + slot);
            if (copy.blend)
                sample = Lanes::blend (sample, Lanes::read (high, highWholes + slot, highRows + slot), run.mipBlend);
            Lanes::mix (left + g * width, sample, run.leftGain);
            Lanes::mix (right + g * width, sample, run.rightGain);
        }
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

        static void cells (const LevelLanes& l, __m128 p, std::uint32_t* w, std::uint32_t* r) noexcept { brevalon::cells (l, p, w, r); }
        static __m128 read (const LevelLanes& l, const std::uint32_t* w, const std::uint32_t* r) noexcept { return readCells (l, w, r); }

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
        __m256 cycle, weight, lowerWeight;
        __m256i cycleMax;
        const float* lower;
        const float* upper;
        bool interpolate;
    };

    BREVALON_AVX2_KERNEL inline LevelLanes8 levelLanes8 (const WaveTable::LevelReader& reader) noexcept
    {
        return { _mm256_set1_ps ((float) reader.cycle), _mm256_set1_ps (reader.weight), _mm256_set1_ps (1.0f - reader.weight),
                 _mm256_set1_epi32 (reader.cycle - 1), reader.lower, reader.upper, reader.interpolate };
    }

    BREVALON_AVX2_KERNEL inline __m256 loadPair (const float* low, const float* high) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (low)), _mm_loadu_ps (high), 1);
    }

    // The 12-tap sums of eight reads of one frame: lanes c and c + 4 share one
    // register, each half summing as sincDot does; the partial sums transposed
    // within each half so that the pairwise additions run side by side.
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

    // The cells (sincCell) of eight reads of one level, stored for readCells8.
    BREVALON_AVX2_KERNEL inline void cells8 (const LevelLanes8& level, __m256 phase, std::uint32_t* wholes, std::uint32_t* rows) noexcept
    {
        const __m256 position = _mm256_mul_ps (level.cycle, phase);
        const __m256i whole = _mm256_min_epi32 (_mm256_cvttps_epi32 (position), level.cycleMax);
        __m256i row = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_sub_ps (position, _mm256_cvtepi32_ps (whole)),
                                                          _mm256_set1_ps ((float) sincRows)));
        row = _mm256_max_epi32 (_mm256_min_epi32 (row, _mm256_set1_epi32 (sincRows - 1)), _mm256_setzero_si256());
        _mm256_store_si256 (reinterpret_cast<__m256i*> (wholes), _mm256_slli_epi32 (whole, 2));
        _mm256_store_si256 (reinterpret_cast<__m256i*> (rows), _mm256_add_epi32 (_mm256_slli_epi32 (row, sincRowShiftHigh), _mm256_slli_epi32 (row, sincRowShiftLow)));
    }

    // LevelReader::read of eight reads whose cells cells8 stored.
    BREVALON_AVX2_KERNEL inline __m256 readCells8 (const LevelLanes8& level, const std::uint32_t* wholes, const std::uint32_t* rows) noexcept
    {
        const float* weights[8];
        for (int c = 0; c < 8; ++c)
            weights[c] = sincRow (rows[c]);
        const __m256 lower = dots8 (level.lower, wholes, weights);
        if (! level.interpolate)
            return lower;
        const __m256 upper = dots8 (level.upper, wholes, weights);
        return _mm256_add_ps (_mm256_mul_ps (upper, level.weight), _mm256_mul_ps (lower, level.lowerWeight));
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

        BREVALON_AVX2_KERNEL static void cells (const LevelLanes8& l, __m256 p, std::uint32_t* w, std::uint32_t* r) noexcept { cells8 (l, p, w, r); }
        BREVALON_AVX2_KERNEL static __m256 read (const LevelLanes8& l, const std::uint32_t* w, const std::uint32_t* r) noexcept
        {
            return readCells8 (l, w, r);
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
        __m512 cycle, weight, lowerWeight;
        __m512i cycleMax;
        const float* lower;
        const float* upper;
        bool interpolate;
    };

    BREVALON_AVX512_KERNEL inline LevelLanes16 levelLanes16 (const WaveTable::LevelReader& reader) noexcept
    {
        return { _mm512_set1_ps ((float) reader.cycle), _mm512_set1_ps (reader.weight), _mm512_set1_ps (1.0f - reader.weight),
                 _mm512_set1_epi32 (reader.cycle - 1), reader.lower, reader.upper, reader.interpolate };
    }

    BREVALON_AVX512_KERNEL inline void cells16 (const LevelLanes16& level, __m512 phase, std::uint32_t* wholes, std::uint32_t* rows) noexcept
    {
        const __m512 position = _mm512_mul_ps (level.cycle, phase);
        const __m512i whole = _mm512_min_epi32 (_mm512_cvttps_epi32 (position), level.cycleMax);
        __m512i row = _mm512_cvttps_epi32 (_mm512_mul_ps (_mm512_sub_ps (position, _mm512_cvtepi32_ps (whole)),
                                                          _mm512_set1_ps ((float) sincRows)));
        row = _mm512_max_epi32 (_mm512_min_epi32 (row, _mm512_set1_epi32 (sincRows - 1)), _mm512_setzero_si512());
        _mm512_store_si512 (wholes, _mm512_slli_epi32 (whole, 2));
        _mm512_store_si512 (rows, _mm512_add_epi32 (_mm512_slli_epi32 (row, sincRowShiftHigh), _mm512_slli_epi32 (row, sincRowShiftLow)));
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

    // The 12-tap sums of sixteen reads of one frame. Each read's taps and weights
    // come in one masked load each (the four lanes beyond the twelfth stay 0).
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
                const __m512 weights = _mm512_maskz_loadu_ps (twelve, sincRow (rows[read]));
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
                const __m512 weights = _mm512_maskz_loadu_ps (twelve, sincRow (rows[read]));
                products[q] = _mm512_mul_ps (_mm512_maskz_loadu_ps (twelve, at (first, wholes[read])), weights);
                secondProducts[q] = _mm512_mul_ps (_mm512_maskz_loadu_ps (twelve, at (second, wholes[read])), weights);
            }
            r[g] = partials4 (products);
            u[g] = partials4 (secondProducts);
        }
        firstSums = pairwise16 (r);
        secondSums = pairwise16 (u);
    }

    BREVALON_AVX512_KERNEL inline __m512 readCells16 (const LevelLanes16& level, const std::uint32_t* wholes, const std::uint32_t* rows) noexcept
    {
        if (! level.interpolate)
            return dots16 (level.lower, wholes, rows);
        __m512 lower, upper;
        dotsPair16 (level.lower, level.upper, wholes, rows, lower, upper);
        return _mm512_add_ps (_mm512_mul_ps (upper, level.weight), _mm512_mul_ps (lower, level.lowerWeight));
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

        BREVALON_AVX512_KERNEL static void cells (const LevelLanes16& l, __m512 p, std::uint32_t* w, std::uint32_t* r) noexcept
        {
            cells16 (l, p, w, r);
        }

        BREVALON_AVX512_KERNEL static __m512 read (const LevelLanes16& l, const std::uint32_t* w, const std::uint32_t* r) noexcept
        {
            return readCells16 (l, w, r);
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
