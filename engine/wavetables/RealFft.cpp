#include "engine/wavetables/RealFft.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define BREVALON_FFT_SSE2 1
#else
 #define BREVALON_FFT_SSE2 0
#endif

namespace brevalon
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;

// One radix-2 pass over m points with half length h: in every block of 2h,
// a + w b and a - w b for the h pairs (a, b) = (k, k + h).
inline void passInto (float* __restrict re, float* __restrict im, int m, int h, const float* __restrict wr,
                      const float* __restrict wi) noexcept
{
    for (int start = 0; start < m; start += 2 * h)
    {
        float* __restrict ar = re + start;
        float* __restrict ai = im + start;
        float* __restrict br = re + start + h;
        float* __restrict bi = im + start + h;
        for (int k = 0; k < h; ++k)
        {
            const float vr = br[k] * wr[k] - bi[k] * wi[k];
            const float vi = br[k] * wi[k] + bi[k] * wr[k];
            const float ur = ar[k];
            const float ui = ai[k];
            ar[k] = ur + vr;
            ai[k] = ui + vi;
            br[k] = ur - vr;
            bi[k] = ui - vi;
        }
    }
}

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
// The same pass eight floats a register (the same operations on every value).
__attribute__ ((target ("avx2"))) void passAvx2 (float* re, float* im, int m, int h, const float* wr, const float* wi) noexcept
{
    passInto (re, im, m, h, wr, wi);
}

void pass (float* re, float* im, int m, int h, const float* wr, const float* wi) noexcept
{
    static const bool wide = __builtin_cpu_supports ("avx2") != 0;
    if (wide && h >= 8)
        passAvx2 (re, im, m, h, wr, wi);
    else
        passInto (re, im, m, h, wr, wi);
}
#else
void pass (float* re, float* im, int m, int h, const float* wr, const float* wi) noexcept
{
    passInto (re, im, m, h, wr, wi);
}
#endif
} // namespace

RealFft::RealFft (int order)
{
    order = std::clamp (order, 2, 14);
    n = 1 << order;
    m = n / 2;
    log2m = order - 1;

    reversed.resize ((std::size_t) m);
    for (int i = 0; i < m; ++i)
    {
        int r = 0;
        for (int b = 0; b < log2m; ++b)
            r |= ((i >> b) & 1) << (log2m - 1 - b);
        reversed[(std::size_t) i] = r;
    }

    // Stage twiddles e^(-pi i k / h), k < h, for the half lengths h = 1 .. m/2.
    twiddleRe.assign ((std::size_t) std::max (m, 1), 0.0f);
    twiddleIm.assign ((std::size_t) std::max (m, 1), 0.0f);
    inverseTwiddleIm.assign ((std::size_t) std::max (m, 1), 0.0f);
    for (int h = 1; h < m; h *= 2)
        for (int k = 0; k < h; ++k)
        {
            const double angle = -twoPi * 0.5 * (double) k / (double) h;
            twiddleRe[(std::size_t) (h + k)] = (float) std::cos (angle);
            twiddleIm[(std::size_t) (h + k)] = (float) std::sin (angle);
            inverseTwiddleIm[(std::size_t) (h + k)] = -(float) std::sin (angle);
        }

    // e^(-2 pi i k / n) for the pass that separates the even and odd samples.
    splitRe.resize ((std::size_t) m + 1);
    splitIm.resize ((std::size_t) m + 1);
    for (int k = 0; k <= m; ++k)
    {
        const double angle = -twoPi * (double) k / (double) n;
        splitRe[(std::size_t) k] = (float) std::cos (angle);
        splitIm[(std::size_t) k] = (float) std::sin (angle);
    }

    zr.assign ((std::size_t) m, 0.0f);
    zi.assign ((std::size_t) m, 0.0f);
    spareRe.assign ((std::size_t) m, 0.0f);
    spareIm.assign ((std::size_t) m, 0.0f);
}

void RealFft::transform (bool inverse) noexcept
{
    float* re = zr.data();
    float* im = zi.data();
    const float sign = inverse ? 1.0f : -1.0f; // the sign of the exponent

    if (m == 2)
    {
        const float r0 = re[0], i0 = im[0], r1 = re[1], i1 = im[1];
        re[0] = r0 + r1;
        im[0] = i0 + i1;
        re[1] = r0 - r1;
        im[1] = i0 - i1;
        return;
    }
    if (m < 2)
        return;

    // The first two passes as one radix-4 pass: their twiddles are 1 and -+i.
    int first = 0;
#if BREVALON_FFT_SSE2
    // Four groups at a time, transposed so that each lane holds one group.
    const __m128 signs = _mm_set1_ps (sign);
    for (; first + 16 <= m; first += 16)
    {
        __m128 r0 = _mm_loadu_ps (re + first), r1 = _mm_loadu_ps (re + first + 4);
        __m128 r2 = _mm_loadu_ps (re + first + 8), r3 = _mm_loadu_ps (re + first + 12);
        __m128 i0 = _mm_loadu_ps (im + first), i1 = _mm_loadu_ps (im + first + 4);
        __m128 i2 = _mm_loadu_ps (im + first + 8), i3 = _mm_loadu_ps (im + first + 12);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3); // r_j: element j of each group
        _MM_TRANSPOSE4_PS (i0, i1, i2, i3);
        const __m128 b0r = _mm_add_ps (r0, r1), b0i = _mm_add_ps (i0, i1);
        const __m128 b1r = _mm_sub_ps (r0, r1), b1i = _mm_sub_ps (i0, i1);
        const __m128 b2r = _mm_add_ps (r2, r3), b2i = _mm_add_ps (i2, i3);
        const __m128 b3r = _mm_sub_ps (r2, r3), b3i = _mm_sub_ps (i2, i3);
        const __m128 tr = _mm_mul_ps (_mm_sub_ps (_mm_setzero_ps(), signs), b3i); // -sign * b3i
        const __m128 ti = _mm_mul_ps (signs, b3r);
        __m128 o0r = _mm_add_ps (b0r, b2r), o0i = _mm_add_ps (b0i, b2i);
        __m128 o2r = _mm_sub_ps (b0r, b2r), o2i = _mm_sub_ps (b0i, b2i);
        __m128 o1r = _mm_add_ps (b1r, tr), o1i = _mm_add_ps (b1i, ti);
        __m128 o3r = _mm_sub_ps (b1r, tr), o3i = _mm_sub_ps (b1i, ti);
        _MM_TRANSPOSE4_PS (o0r, o1r, o2r, o3r);
        _MM_TRANSPOSE4_PS (o0i, o1i, o2i, o3i);
        _mm_storeu_ps (re + first, o0r);
        _mm_storeu_ps (re + first + 4, o1r);
        _mm_storeu_ps (re + first + 8, o2r);
        _mm_storeu_ps (re + first + 12, o3r);
        _mm_storeu_ps (im + first, o0i);
        _mm_storeu_ps (im + first + 4, o1i);
        _mm_storeu_ps (im + first + 8, o2i);
        _mm_storeu_ps (im + first + 12, o3i);
    }
#endif
    for (int g = first; g < m; g += 4)
    {
        const float b0r = re[g] + re[g + 1], b0i = im[g] + im[g + 1];
        const float b1r = re[g] - re[g + 1], b1i = im[g] - im[g + 1];
        const float b2r = re[g + 2] + re[g + 3], b2i = im[g + 2] + im[g + 3];
        const float b3r = re[g + 2] - re[g + 3], b3i = im[g + 2] - im[g + 3];
        // t = (sign i) b3
        const float tr = -sign * b3i;
        const float ti = sign * b3r;
        re[g] = b0r + b2r;
        im[g] = b0i + b2i;
        re[g + 2] = b0r - b2r;
        im[g + 2] = b0i - b2i;
        re[g + 1] = b1r + tr;
        im[g + 1] = b1i + ti;
        re[g + 3] = b1r - tr;
        im[g + 3] = b1i - ti;
    }

    // The remaining radix-2 passes; the inner loops run over neighbouring samples.
    const float* wi = (inverse ? inverseTwiddleIm : twiddleIm).data();
    for (int h = 4; h < m; h *= 2)
        pass (re, im, m, h, twiddleRe.data() + h, wi + h);
}

void RealFft::forward (const float* samples, float* re, float* im) noexcept
{
    // The even samples as real parts, the odd ones as imaginary parts, in
    // bit-reversed order.
    for (int i = 0; i < m; ++i)
    {
        const int j = reversed[(std::size_t) i];
        zr[(std::size_t) i] = samples[2 * j];
        zi[(std::size_t) i] = samples[2 * j + 1];
    }
    transform (false);

    // X[k] = E + W^k (-i D), E and D the halves of Z[k] and conj (Z[m - k]);
    // Z[m] is Z[0]. Bins 0 and m first, then the others in one plain loop.
    const auto bin = [this, re, im] (int k, float ar, float ai, float br, float bi)
    {
        const float er = 0.5f * (ar + br);
        const float ei = 0.5f * (ai - bi);
        const float dr = 0.5f * (ar - br);
        const float di = 0.5f * (ai + bi);
        const float c = splitRe[(std::size_t) k];
        const float s = splitIm[(std::size_t) k];
        re[k] = er + (di * c + dr * s);
        im[k] = ei + (di * s - dr * c);
    };
    bin (0, zr[0], zi[0], zr[0], zi[0]);
    bin (m, zr[0], zi[0], zr[0], zi[0]);
    const float* __restrict r = zr.data();
    const float* __restrict i = zi.data();
    const float* __restrict c = splitRe.data();
    const float* __restrict s = splitIm.data();
    float* __restrict outRe = re;
    float* __restrict outIm = im;
    const int half = m;
    int k = 1;
#if BREVALON_FFT_SSE2
    // Four bins a step; the mirrored bins are loaded four at a time and reversed.
    const __m128 halfOf = _mm_set1_ps (0.5f);
    for (; k + 3 < half; k += 4)
    {
        const __m128 ar = _mm_loadu_ps (r + k);
        const __m128 ai = _mm_loadu_ps (i + k);
        const __m128 br = _mm_shuffle_ps (_mm_loadu_ps (r + half - k - 3), _mm_loadu_ps (r + half - k - 3), _MM_SHUFFLE (0, 1, 2, 3));
        const __m128 bi = _mm_shuffle_ps (_mm_loadu_ps (i + half - k - 3), _mm_loadu_ps (i + half - k - 3), _MM_SHUFFLE (0, 1, 2, 3));
        const __m128 er = _mm_mul_ps (halfOf, _mm_add_ps (ar, br));
        const __m128 ei = _mm_mul_ps (halfOf, _mm_sub_ps (ai, bi));
        const __m128 dr = _mm_mul_ps (halfOf, _mm_sub_ps (ar, br));
        const __m128 di = _mm_mul_ps (halfOf, _mm_add_ps (ai, bi));
        const __m128 ck = _mm_loadu_ps (c + k);
        const __m128 sk = _mm_loadu_ps (s + k);
        _mm_storeu_ps (outRe + k, _mm_add_ps (er, _mm_add_ps (_mm_mul_ps (di, ck), _mm_mul_ps (dr, sk))));
        _mm_storeu_ps (outIm + k, _mm_add_ps (ei, _mm_sub_ps (_mm_mul_ps (di, sk), _mm_mul_ps (dr, ck))));
    }
#endif
    for (; k < half; ++k)
    {
        const float er = 0.5f * (r[k] + r[half - k]);
        const float ei = 0.5f * (i[k] - i[half - k]);
        const float dr = 0.5f * (r[k] - r[half - k]);
        const float di = 0.5f * (i[k] + i[half - k]);
        outRe[k] = er + (di * c[k] + dr * s[k]);
        outIm[k] = ei + (di * s[k] - dr * c[k]);
    }
    im[0] = 0.0f;
    im[m] = 0.0f;
}

void RealFft::inverse (const float* re, const float* im, float* samples) noexcept
{
    // Z[k] = E' + i W^-k O', E' and O' the sum and difference of X[k] and
    // conj (X[m - k]): bin 0 (whose imaginary parts are taken as 0), then the
    // others in one plain loop, then into bit-reversed order.
    const auto z = [] (float xr, float xi, float yr, float yi, float c, float s, float& outRe, float& outIm)
    {
        const float er = xr + yr, ei = xi + yi;
        const float or_ = xr - yr, oi = xi - yi;
        // i W^-k O', with W^-k = (c, s).
        const float pr = or_ * c - oi * s;
        const float pi = or_ * s + oi * c;
        outRe = er - pi;
        outIm = ei + pr;
    };
    float* naturalRe = spareRe.data();
    float* naturalIm = spareIm.data();
    z (re[0], 0.0f, re[m], 0.0f, splitRe[0], -splitIm[0], naturalRe[0], naturalIm[0]);
    {
        float* __restrict outRe = naturalRe;
        float* __restrict outIm = naturalIm;
        const float* __restrict c = splitRe.data();
        const float* __restrict sn = splitIm.data();
        const float* __restrict inRe = re;
        const float* __restrict inIm = im;
        const int half = m;
        int k = 1;
#if BREVALON_FFT_SSE2
        const __m128 negative = _mm_set1_ps (-0.0f);
        for (; k + 3 < half; k += 4)
        {
            const __m128 xr = _mm_loadu_ps (inRe + k);
            const __m128 xi = _mm_loadu_ps (inIm + k);
            const __m128 yr = _mm_shuffle_ps (_mm_loadu_ps (inRe + half - k - 3), _mm_loadu_ps (inRe + half - k - 3), _MM_SHUFFLE (0, 1, 2, 3));
            const __m128 yi = _mm_xor_ps (negative, _mm_shuffle_ps (_mm_loadu_ps (inIm + half - k - 3), _mm_loadu_ps (inIm + half - k - 3), _MM_SHUFFLE (0, 1, 2, 3)));
            const __m128 sk = _mm_xor_ps (negative, _mm_loadu_ps (sn + k));
            const __m128 ck = _mm_loadu_ps (c + k);
            const __m128 er = _mm_add_ps (xr, yr), ei = _mm_add_ps (xi, yi);
            const __m128 odr = _mm_sub_ps (xr, yr), odi = _mm_sub_ps (xi, yi);
            const __m128 pr = _mm_sub_ps (_mm_mul_ps (odr, ck), _mm_mul_ps (odi, sk));
            const __m128 pi = _mm_add_ps (_mm_mul_ps (odr, sk), _mm_mul_ps (odi, ck));
            _mm_storeu_ps (outRe + k, _mm_sub_ps (er, pi));
            _mm_storeu_ps (outIm + k, _mm_add_ps (ei, pr));
        }
#endif
        for (; k < half; ++k)
        {
            const float xr = inRe[k];
            const float xi = inIm[k];
            const float yr = inRe[half - k];
            const float yi = -inIm[half - k];
            const float s = -sn[k];
            const float er = xr + yr, ei = xi + yi;
            const float or_ = xr - yr, oi = xi - yi;
            const float pr = or_ * c[k] - oi * s;
            const float pi = or_ * s + oi * c[k];
            outRe[k] = er - pi;
            outIm[k] = ei + pr;
        }
    }
    for (int k = 0; k < m; ++k)
    {
        const auto j = (std::size_t) reversed[(std::size_t) k];
        zr[(std::size_t) k] = naturalRe[j];
        zi[(std::size_t) k] = naturalIm[j];
    }
    transform (true);

    for (int j = 0; j < m; ++j)
    {
        samples[2 * j] = zr[(std::size_t) j];
        samples[2 * j + 1] = zi[(std::size_t) j];
    }
}
} // namespace brevalon
