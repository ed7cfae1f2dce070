#pragma once

// A real-input FFT in float for the table builder: a power-of-two length N
// (4 to 16384) is transformed as a complex FFT of N / 2 points (split real and
// imaginary arrays, radix-4 first pass, then radix-2 passes whose inner loops
// run over contiguous samples, eight a register where the machine has AVX2) and
// one pass that separates the two halves.
// Both directions are unscaled, as fftRadix2 is:
//   forward:  X[k] = sum x[n] e^(-2 pi i k n / N), k = 0 .. N/2
//   inverse:  x[n] = sum over k of X[k] e^(+2 pi i k n / N), the bins above N/2
//             being the conjugates of those below (X[0] and X[N/2] are real).
// An object holds its tables and its working memory: one per thread.

#include <cstddef>
#include <vector>

namespace brevalon
{
class RealFft
{
public:
    explicit RealFft (int order); // N = 2^order, order 2..14

    int size() const noexcept { return n; }

    // samples: N floats. re, im: N/2 + 1 floats each (im[0] and im[N/2] are 0).
    void forward (const float* samples, float* re, float* im) noexcept;

    // re, im: N/2 + 1 floats each (the imaginary parts of bins 0 and N/2 are
    // ignored). samples: N floats.
    void inverse (const float* re, const float* im, float* samples) noexcept;

private:
    void transform (bool inverse) noexcept; // the complex FFT of zr, zi in place (bit-reversed input)

    int n = 0;      // real length
    int m = 0;      // complex length n / 2
    int log2m = 0;
    std::vector<int> reversed;               // bit reversal of m indices
    std::vector<float> twiddleRe, twiddleIm; // stage with half length h at [h .. 2h)
    std::vector<float> inverseTwiddleIm;
    std::vector<float> splitRe, splitIm;     // e^(-2 pi i k / n), k = 0 .. m/2
    std::vector<float> zr, zi;
    std::vector<float> spareRe, spareIm; // the inverse's bins in natural order
};
} // namespace brevalon
