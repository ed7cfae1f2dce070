#include "engine/wavetables/RealFft.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;

// One run of h radix-2 butterflies: a + w b and a - w b.
void butterflies (float* __restrict ar, float* __restrict ai, float* __restrict br, float* __restrict bi,
                  const float* __restrict wr, const float* __restrict wi, int h) noexcept
{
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
    for (int g = 0; g < m; g += 4)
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
        for (int start = 0; start < m; start += 2 * h)
            butterflies (re + start, im + start, re + start + h, im + start + h, twiddleRe.data() + h, wi + h, h);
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

    // X[k] = E + W^k (-i D), E and D the halves of Z[k] and conj (Z[m - k]).
    for (int k = 0; k <= m; ++k)
    {
        const int a = k == m ? 0 : k;
        const int b = k == 0 ? 0 : m - k;
        const float er = 0.5f * (zr[(std::size_t) a] + zr[(std::size_t) b]);
        const float ei = 0.5f * (zi[(std::size_t) a] - zi[(std::size_t) b]);
        const float dr = 0.5f * (zr[(std::size_t) a] - zr[(std::size_t) b]);
        const float di = 0.5f * (zi[(std::size_t) a] + zi[(std::size_t) b]);
        // -i D = (di, -dr), times W^k = (c, s).
        const float c = splitRe[(std::size_t) k];
        const float s = splitIm[(std::size_t) k];
        re[k] = er + (di * c + dr * s);
        im[k] = ei + (di * s - dr * c);
    }
    im[0] = 0.0f;
    im[m] = 0.0f;
}

void RealFft::inverse (const float* re, const float* im, float* samples) noexcept
{
    // Z[k] = E' + i W^-k O', E' and O' the sum and difference of X[k] and
    // conj (X[m - k]); stored in bit-reversed order.
    for (int i = 0; i < m; ++i)
    {
        const int k = reversed[(std::size_t) i];
        const float xr = re[k];
        const float xi = k == 0 ? 0.0f : im[k];
        const float yr = re[m - k];
        const float yi = k == 0 ? 0.0f : -im[m - k];
        const float er = xr + yr, ei = xi + yi;
        const float or_ = xr - yr, oi = xi - yi;
        // i W^-k O', with W^-k = (c, -s).
        const float c = splitRe[(std::size_t) k];
        const float s = -splitIm[(std::size_t) k];
        const float pr = or_ * c - oi * s;
        const float pi = or_ * s + oi * c;
        zr[(std::size_t) i] = er - pi;
        zi[(std::size_t) i] = ei + pr;
    }
    transform (true);

    for (int j = 0; j < m; ++j)
    {
        samples[2 * j] = zr[(std::size_t) j];
        samples[2 * j + 1] = zi[(std::size_t) j];
    }
}
} // namespace brevalon
