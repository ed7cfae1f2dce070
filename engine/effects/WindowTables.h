#pragma once

// The two Hann tables of the block effects, built once when the program loads
// and never changed, so that no audio block builds them or waits for them.

namespace brevalon::fxrack
{
inline constexpr int spectralWindowLength = 1024;
inline constexpr int hannTableLength = 4097;

// w[i] = 0.5 - 0.5 cos(2 pi i / 1024), i = 0 .. 1023 (the spectral frames).
const float* spectralWindow() noexcept;

// T[i] = 0.5 - 0.5 cos(2 pi i / 4096), i = 0 .. 4096, computed in double.
const float* hannTable() noexcept;

// The 4097-point table read at x x 4096 (limited to 0 .. 4096) with linear
// interpolation: 0 at 0 and 1, 1 at 0.5. NaN reads as 0.
float hannLookup (float x) noexcept;
} // namespace brevalon::fxrack
