/*
 * Computes both Hann tables in the constructor of one constant object, so the accessors and the
 * interpolating lookup only read finished memory.
 */
#include "engine/effects/WindowTables.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxrack
{
namespace
{
struct Tables
{
    float spectral[spectralWindowLength];
    float hann[hannTableLength];

    Tables() noexcept
    {
        constexpr double twoPi = 6.283185307179586476925;
        // Dividing by the full length makes the window periodic; the second table divides by
        // length - 1 to end on its closing zero.
        for (int i = 0; i < spectralWindowLength; ++i)
            spectral[i] = static_cast<float> (0.5 - 0.5 * std::cos (twoPi * i / spectralWindowLength));
        for (int i = 0; i < hannTableLength; ++i)
            hann[i] = static_cast<float> (0.5 - 0.5 * std::cos (twoPi * i / (hannTableLength - 1)));
    }
};

const Tables tables;
} // namespace

const float* spectralWindow() noexcept { return tables.spectral; }
const float* hannTable() noexcept { return tables.hann; }

float hannLookup (float x) noexcept
{
    constexpr float last = static_cast<float> (hannTableLength - 1);
    const float position = x > 0.0f ? std::min (x * last, last) : 0.0f;
    // Keeps i + 1 inside the table: x = 1 gives i = 4095 and fraction 1.
    const int i = std::min (static_cast<int> (position), hannTableLength - 2);
    return tables.hann[i] + (tables.hann[i + 1] - tables.hann[i]) * (position - static_cast<float> (i));
}
} // namespace brevalon::fxrack
