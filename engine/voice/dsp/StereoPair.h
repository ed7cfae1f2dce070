#pragma once

// A left/right pair of floats held in one vector register where the machine has
// one: each operation is the same IEEE single-precision operation on both
// channels as the scalar code does on each, so a loop written with pairs gives
// the same bits as one written channel by channel, with half the instructions.

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define BREVALON_STEREO_PAIR_SSE2 1
#else
 #define BREVALON_STEREO_PAIR_SSE2 0
#endif

namespace brevalon
{
#if BREVALON_STEREO_PAIR_SSE2
struct StereoPair
{
    __m128 v; // lanes 0 and 1; the upper two lanes are carried along unused

    static StereoPair of (float left, float right) noexcept { return { _mm_setr_ps (left, right, 0.0f, 0.0f) }; }
    static StereoPair both (float x) noexcept { return { _mm_set1_ps (x) }; }
    // Two adjacent floats.
    static StereoPair load (const float* p) noexcept
    {
        return { _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))) };
    }

    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
};
#else
struct StereoPair
{
    float l = 0.0f;
    float r = 0.0f;

    static StereoPair of (float left, float right) noexcept { return { left, right }; }
    static StereoPair both (float x) noexcept { return { x, x }; }
    static StereoPair load (const float* p) noexcept { return { p[0], p[1] }; }

    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { a.l * b.l, a.r * b.r }; }
};
#endif
} // namespace brevalon
