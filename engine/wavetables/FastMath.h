#pragma once

// Branch-free double-precision functions for loops that should run in vector
// registers (the wave generators sample a shape 16,384 times per frame; the
// saturators of the filters evaluate their antiderivatives several times per
// sample). They agree with the library functions to a few units in the last
// place over the ranges given; the sine and cosine reduce their argument
// exactly. A comparison only becomes a selection in a vector loop when the file
// is compiled with -fno-trapping-math.

#include <bit>
#include <cmath>
#include <cstdint>

namespace brevalon::fastmath
{
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double twoPi = 2.0 * pi;

namespace detail
{
    // 1.5 x 2^52: adding and subtracting it rounds to the nearest integer (ties
    // to even) for |x| < 2^51, and the sum holds the integer in its low bits.
    inline constexpr double roundingMagic = 6755399441055744.0;

    inline std::int64_t bitsOf (double x) noexcept { return std::bit_cast<std::int64_t> (x); }
    inline double fromBits (std::int64_t b) noexcept { return std::bit_cast<double> (b); }

    // a where the mask is all ones, else b.
    inline double choose (std::int64_t mask, double a, double b) noexcept
    {
        return fromBits ((bitsOf (a) & mask) | (bitsOf (b) & ~mask));
    }
} // namespace detail

// The nearest integer, ties to even; |x| below 2^51.
inline double roundNearest (double x) noexcept { return (x + detail::roundingMagic) - detail::roundingMagic; }

inline double floorOf (double x) noexcept
{
    const double r = roundNearest (x);
    return r - (r > x ? 1.0 : 0.0);
}

// Branch-free stand-ins for std::min and std::max (NaN never reaches them here).
inline double lesser (double a, double b) noexcept { return a < b ? a : b; }
inline double greater (double a, double b) noexcept { return a > b ? a : b; }
inline double clampTo (double x, double lo, double hi) noexcept { return lesser (greater (x, lo), hi); }

// a when the condition holds, else b (a selection, not a branch, in a vector loop).
inline double select (bool condition, double a, double b) noexcept { return condition ? a : b; }

// sin (2 pi u) and cos (2 pi u): u is reduced to a quarter turn exactly, then
// polynomials on [-pi/4, pi/4] take over.
namespace detail
{
    // sin (2 pi u) advanced by quarterTurns quarter turns (0 or 1 here).
    inline double sineFromQuarter (double u, std::int64_t quarterTurns) noexcept
    {
        const double q = roundNearest (4.0 * u); // nearest quarter turn
        const double r = u - 0.25 * q;           // exact, in [-1/8, 1/8]
        const std::int64_t quadrant = bitsOf (q + roundingMagic) + quarterTurns;
        const double z = r * twoPi;
        const double z2 = z * z;
        const double z4 = z2 * z2;
        const double s = z
                         + z * z2
                               * ((-1.66666666666666324348e-01 + z2 * 8.33333333332248946124e-03)
                                  + z4 * ((-1.98412698298579493134e-04 + z2 * 2.75573137070700676789e-06)
                                          + z4 * (-2.50507602534068634195e-08 + z2 * 1.58969099521155010221e-10)));
        const double c = 1.0 - 0.5 * z2
                         + z4
                               * ((4.16666666666666019037e-02 + z2 * -1.38888888888741095749e-03)
                                  + z4 * ((2.48015872894767294178e-05 + z2 * -2.75573143513906633035e-07)
                                          + z4 * (2.08757232129817482790e-09 + z2 * -1.13596475577881948265e-11)));
        // Quadrant 0: s, 1: c, 2: -s, 3: -c.
        const double v = choose (-(quadrant & 1), c, s);
        return fromBits (bitsOf (v) ^ ((quadrant & 2) << 62));
    }
} // namespace detail

inline double sin2pi (double u) noexcept { return detail::sineFromQuarter (u, 0); }

// cos (2 pi u) = sin (2 pi (u + 1/4)): the quarter is added to the quadrant,
// not to u, so that nothing is rounded.
inline double cos2pi (double u) noexcept { return detail::sineFromQuarter (u, 1); }

// e^x for x limited to -700 .. 700.
inline double expOf (double x) noexcept
{
    using namespace detail;
    x = clampTo (x, -700.0, 700.0);
    const double k = roundNearest (x * 1.44269504088896340736);
    const double r = (x - k * 6.93147180369123816490e-01) - k * 1.90821492927058770002e-10; // |r| <= ln 2 / 2
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    const double p = ((1.0 + r) + r2 * (0.5 + r * (1.0 / 6.0))) + r4 * ((1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0 + r * (1.0 / 5040.0)))
                     + r8 * ((1.0 / 40320.0 + r * (1.0 / 362880.0)) + r2 * (1.0 / 3628800.0 + r * (1.0 / 39916800.0)));
    const std::int64_t exponent = bitsOf (k + roundingMagic) - bitsOf (roundingMagic);
    return p * fromBits ((exponent + 1023) << 52);
}

// ln x for a positive normal x.
inline double logOf (double x) noexcept
{
    using namespace detail;
    const std::int64_t bits = bitsOf (x);
    // The exponent as a double (through the rounding constant's low bits).
    double e = fromBits ((std::int64_t) (((std::uint64_t) bits >> 52) & 0x7ff) + bitsOf (roundingMagic)) - roundingMagic - 1023.0;
    double m = fromBits ((bits & 0x000fffffffffffffLL) | 0x3ff0000000000000LL); // 1 <= m < 2 (x > 0, normal)
    const bool high = m > 1.41421356237309504880;
    m = high ? 0.5 * m : m; // sqrt (1/2) <= m < sqrt 2
    e = high ? e + 1.0 : e;
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double w = z * z;
    const double t1 = w * (3.999999999940941908e-01 + w * (2.222219843214978396e-01 + w * 1.531383769920937332e-01));
    const double t2 = z * (6.666666666666735130e-01 + w * (2.857142874366239149e-01 + w * (1.818357216161805012e-01 + w * 1.479819860511658591e-01)));
    const double halfSquare = 0.5 * f * f;
    return e * 6.93147180369123816490e-01 - ((halfSquare - (s * (halfSquare + t1 + t2) + e * 1.90821492927058770002e-10)) - f);
}

// ln (1 + y) for 0 <= y <= 1, with the rounding of 1 + y taken back.
inline double log1pOf (double y) noexcept
{
    const double u = 1.0 + y;
    return logOf (u) - ((u - 1.0) - y) / u;
}
} // namespace brevalon::fastmath
