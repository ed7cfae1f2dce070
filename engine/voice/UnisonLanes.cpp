#include "engine/voice/UnisonLanes.h"

#include <cmath>

#if BREVALON_UNISON_LANES
 #include <emmintrin.h>
#endif

namespace brevalon
{
#if BREVALON_UNISON_LANES
namespace
{
    // One table level of each of the four copies.
    struct LevelLanes
    {
        __m128 cycle;     // the cycle length as a float
        __m128i cycleMax; // the cycle length - 1
        __m128 weight;    // the upper frame's weight
        __m128 lowerWeight; // 1 - weight
        const float* lower[4];
        const float* upper[4];
        bool interpolate = false;

        void take (const WaveTable::LevelReader* readers[4]) noexcept
        {
            alignas (16) float cycles[4], weights[4], lowerWeights[4];
            alignas (16) int maxima[4];
            for (int c = 0; c < 4; ++c)
            {
                cycles[c] = (float) readers[c]->cycle;
                maxima[c] = readers[c]->cycle - 1;
                weights[c] = readers[c]->weight;
                lowerWeights[c] = 1.0f - readers[c]->weight;
                lower[c] = readers[c]->lower;
                upper[c] = readers[c]->upper;
            }
            cycle = _mm_load_ps (cycles);
            cycleMax = _mm_load_si128 (reinterpret_cast<const __m128i*> (maxima));
            weight = _mm_load_ps (weights);
            lowerWeight = _mm_load_ps (lowerWeights);
            interpolate = readers[0]->interpolate;
        }
    };

    inline __m128i selectInt (__m128i mask, __m128i a, __m128i b) noexcept
    {
        return _mm_or_si128 (_mm_and_si128 (mask, a), _mm_andnot_si128 (mask, b));
    }

    // The 12-tap sums of the four copies: sincDot for each, its partial sums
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

    // LevelReader::read of each copy at its phase.
    inline __m128 readLanes (const LevelLanes& level, __m128 phase) noexcept
    {
        const __m128 position = _mm_mul_ps (level.cycle, phase);
        __m128i whole = _mm_cvttps_epi32 (position);
        whole = selectInt (_mm_cmpgt_epi32 (whole, level.cycleMax), level.cycleMax, whole);
        __m128i row = _mm_cvttps_epi32 (_mm_mul_ps (_mm_sub_ps (position, _mm_cvtepi32_ps (whole)), _mm_set1_ps ((float) sincRows)));
        const __m128i lastRow = _mm_set1_epi32 (sincRows - 1);
        row = selectInt (_mm_cmpgt_epi32 (row, lastRow), lastRow, row);
        row = _mm_andnot_si128 (_mm_cmplt_epi32 (row, _mm_setzero_si128()), row);

        alignas (16) int wholes[4], rows[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (wholes), whole);
        _mm_store_si128 (reinterpret_cast<__m128i*> (rows), row);
        const float* weights[4];
        const float* taps[4];
        for (int c = 0; c < 4; ++c)
        {
            weights[c] = sincTable[(std::size_t) rows[c]].data();
            taps[c] = level.lower[c] + wholes[c];
        }
        const __m128 lower = dots (taps, weights);
        if (! level.interpolate)
            return lower;
        for (int c = 0; c < 4; ++c)
            taps[c] = level.upper[c] + wholes[c];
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

void runSteadyCopies4 (const SteadyCopy* copies, const float* glides, float* left, float* right, int n) noexcept
{
    const WaveTable::LevelReader* lows[4];
    const WaveTable::LevelReader* highs[4];
    alignas (16) float increments[4], mipBlends[4], leftGains[4], rightGains[4], lasts[4], befores[4];
    alignas (16) int blendMask[4];
    bool anyBlend = false;
    for (int c = 0; c < 4; ++c)
    {
        const auto& copy = copies[c];
        lows[c] = &copy.low;
        highs[c] = copy.blend ? &copy.high : &copy.low; // a copy that does not blend reads its low level twice
        increments[c] = copy.slot->increment;
        mipBlends[c] = copy.slot->mipBlend;
        leftGains[c] = copy.slot->leftGain;
        rightGains[c] = copy.slot->rightGain;
        lasts[c] = copy.slot->lastOutput;
        befores[c] = copy.slot->outputBefore;
        blendMask[c] = copy.blend ? -1 : 0;
        anyBlend = anyBlend || copy.blend;
    }
    LevelLanes low, high;
    low.take (lows);
    high.take (highs);
    const __m128 increment = _mm_load_ps (increments);
    const __m128 mipBlend = _mm_load_ps (mipBlends);
    const __m128 leftGain = _mm_load_ps (leftGains);
    const __m128 rightGain = _mm_load_ps (rightGains);
    const __m128 blends = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (blendMask)));
    __m128 last = _mm_load_ps (lasts);
    __m128 before = _mm_load_ps (befores);
    __m128d phase01 = _mm_setr_pd (copies[0].slot->phase, copies[1].slot->phase);
    __m128d phase23 = _mm_setr_pd (copies[2].slot->phase, copies[3].slot->phase);
    const __m128d one = _mm_set1_pd (1.0);

    for (int i = 0; i < n; ++i)
    {
        // The read at the phase as a float, blended where the copy blends.
        const __m128 p = _mm_movelh_ps (_mm_cvtpd_ps (phase01), _mm_cvtpd_ps (phase23));
        __m128 sample = readLanes (low, p);
        if (anyBlend)
        {
            const __m128 blended = _mm_add_ps (sample, _mm_mul_ps (_mm_sub_ps (readLanes (high, p), sample), mipBlend));
            sample = _mm_or_ps (_mm_and_ps (blends, blended), _mm_andnot_ps (blends, sample));
        }
        before = last;
        last = sample;

        // The copies' shares, copy 0 first.
        alignas (16) float shares[8];
        _mm_store_ps (shares, _mm_mul_ps (sample, leftGain));
        _mm_store_ps (shares + 4, _mm_mul_ps (sample, rightGain));
        float l = left[i];
        float r = right[i];
        for (int c = 0; c < 4; ++c)
        {
            l += shares[c];
            r += shares[4 + c];
        }
        left[i] = l;
        right[i] = r;

        // The phase steps; a phase that reaches 1 wraps.
        const __m128 step = _mm_mul_ps (_mm_set1_ps (glides[i]), increment);
        phase01 = _mm_add_pd (phase01, _mm_cvtps_pd (step));
        phase23 = _mm_add_pd (phase23, _mm_cvtps_pd (_mm_movehl_ps (step, step)));
        const int wraps = _mm_movemask_pd (_mm_cmpge_pd (phase01, one)) | (_mm_movemask_pd (_mm_cmpge_pd (phase23, one)) << 2);
        if (wraps != 0)
        {
            alignas (16) double phases[4];
            _mm_store_pd (phases, phase01);
            _mm_store_pd (phases + 2, phase23);
            for (int c = 0; c < 4; ++c)
                if ((wraps & (1 << c)) != 0)
                    phases[c] = phases[c] - std::floor (phases[c]);
            phase01 = _mm_load_pd (phases);
            phase23 = _mm_load_pd (phases + 2);
        }
    }

    alignas (16) double phases[4];
    _mm_store_pd (phases, phase01);
    _mm_store_pd (phases + 2, phase23);
    for (int c = 0; c < 4; ++c)
    {
        auto& slot = *copies[c].slot;
        slot.phase = phases[c];
        slot.lastOutput = lane (last, c);
        slot.outputBefore = lane (before, c);
    }
}
#else
void runSteadyCopies4 (const SteadyCopy*, const float*, float*, float*, int) noexcept {}
#endif
} // namespace brevalon
