#pragma once

// The levels of an oscillator over a run whose gate and velocity term hold:
// level = gate x envelope x velocity term per sample, its activity mark and
// the running peak of the magnitudes, as the one-sample loop takes them. The
// SSE2 form takes four samples side by side with the same products and
// comparisons; its peak is the largest magnitude as std::max finds it in order
// (a NaN level leaves the peak as it was, equal values keep the earlier one).

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define BREVALON_RUN_LEVELS_SSE2 1
#else
 #define BREVALON_RUN_LEVELS_SSE2 0
#endif

namespace brevalon::runlevels
{
inline constexpr float activeThreshold = 1.0e-4f;

// The one-sample loop from sample `from`; returns the peak.
inline float levelsPlain (const float* envelope, float gate, float velocityTerm, float* level, std::uint8_t* active, float peak,
                          int from, int n) noexcept
{
    for (int i = from; i < n; ++i)
    {
        const float l = gate * envelope[i] * velocityTerm;
        peak = std::max (peak, std::abs (l));
        level[i] = l;
        active[i] = l > activeThreshold ? 1 : 0;
    }
    return peak;
}

// Sixteen samples at a time with SSE2 (where there is none, the loop above).
inline float levels (const float* envelope, float gate, float velocityTerm, float* level, std::uint8_t* active, float peak,
                     int n) noexcept
{
    int i = 0;
#if BREVALON_RUN_LEVELS_SSE2
    if (n >= 16)
    {
        const __m128 g = _mm_set1_ps (gate);
        const __m128 v = _mm_set1_ps (velocityTerm);
        const __m128 threshold = _mm_set1_ps (activeThreshold);
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128i ones = _mm_set1_epi8 (1);
        __m128 peaks = _mm_set1_ps (peak);
        for (; i + 16 <= n; i += 16)
        {
            __m128i marks[4];
            for (int k = 0; k < 4; ++k)
            {
                const __m128 l = _mm_mul_ps (_mm_mul_ps (g, _mm_loadu_ps (envelope + i + 4 * k)), v);
                _mm_storeu_ps (level + i + 4 * k, l);
                // max (|l|, peak) keeps the peak on a NaN and on equal values.
                peaks = _mm_max_ps (_mm_and_ps (l, magnitude), peaks);
                marks[k] = _mm_castps_si128 (_mm_cmpgt_ps (l, threshold));
            }
            const __m128i bytes = _mm_packs_epi16 (_mm_packs_epi32 (marks[0], marks[1]), _mm_packs_epi32 (marks[2], marks[3]));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (active + i), _mm_and_si128 (bytes, ones));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, peaks);
        for (const float lane : lanes)
            peak = std::max (peak, lane);
    }
#endif
    return levelsPlain (envelope, gate, velocityTerm, level, active, peak, i, n);
}
} // namespace brevalon::runlevels
