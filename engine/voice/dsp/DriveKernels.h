#pragma once

// Saturators and oversampling shared by the filters, the per-note effects and
// the effect rack.
//
// The three filter saturators are evaluated with first-order antiderivative
// anti-aliasing: the output is the slope of the curve's antiderivative between
// the previous and the current input, which removes most of the aliasing of a
// plain curve at the cost of half a sample of delay. Each can additionally run
// inside OversampledShaper (2x or 4x, one Kaiser-windowed sinc FIR).
//
// Everything here is audio-thread safe: no allocation, no locks. The two FIR
// kernels are built once per process under a thread-safe static initialisation.

#include <cstdint>

namespace brevalon
{
namespace kernels
{
// ln(cosh(x)) without overflow for large |x|.
double logCosh (double x) noexcept;

// Optional memory of a saturator: the antiderivative at the previous input,
// reused by the next step when input and settings still match.
struct AntiderivativeMemory
{
    double value = 0.0;
    float x = 0.0f;
    float amount = 0.0f;
    int32_t shape = 0;
    bool valid = false;
};

// Post-cascade saturator: biased tanh with unit slope and zero output at 0.
// amount <= 0 passes x through. x1 is the previous input (updated on every call).
float biasedTanhAdaa (float x, float amount, float& x1) noexcept;

// Pre-cascade saturator: normalised tanh (1 maps to 1), gain 1..16 with amount.
float hardTanhAdaa (float x, float& x1, float amount) noexcept;

// Between-stage saturator. shape 1 tanh, 2 triangle fold, 3 wrap, 4 asymmetric
// tanh; 0 (or amount <= 0) passes through, other numbers are linear.
float shapeAdaa (float x, int shape, float amount, float& x1) noexcept;

// The same three with a memory that saves recomputing the previous
// antiderivative (results are identical).
float biasedTanhAdaa (float x, float amount, float& x1, AntiderivativeMemory* memory) noexcept;
float hardTanhAdaa (float x, float& x1, float amount, AntiderivativeMemory* memory) noexcept;
float shapeAdaa (float x, int shape, float amount, float& x1, AntiderivativeMemory* memory) noexcept;

struct FirKernel
{
    float taps[32] {};
    int32_t count = 0; // 8 x factor
};

// Kaiser-windowed (beta 7) sinc low-pass at the base-rate Nyquist of an L-times
// oversampled signal, 8 L taps, normalised to unit DC gain.
void designFir (FirKernel& kernel, int factor) noexcept;

// The shared read-only kernels: the 4x kernel for factor > 3, else the 2x one.
const FirKernel& firKernel (int factor) noexcept;

// The "oversampling" control ("Off", "2x", "4x") as a factor 1, 2 or 4.
int oversamplingFactor (float normalised) noexcept;

// Factor of an oversampled shaper for a requested oversampling: below 2 -> 1,
// 2 or 3 -> 2, 4 and above -> 4.
constexpr int shaperFactor (int oversampling) noexcept
{
    return oversampling < 2 ? 1 : (oversampling < 4 ? 2 : 4);
}
} // namespace kernels

// One saturator with its own polyphase 2x/4x oversampler. The filters own one
// per saturator and channel. A change of factor clears the whole state.
struct OversampledShaper
{
    float input[8] {};      // last eight base-rate inputs, newest first
    float upsampled[32] {}; // last saturator outputs at the high rate, newest first
    float x1 = 0.0f;        // the saturator's previous input
    int32_t factor = 0;     // 1, 2 or 4; 0 until the first call
    kernels::AntiderivativeMemory memory; // speeds up the saturator; not part of its result

    void reset() noexcept;

    // saturate (float v, float& x1) -> float runs the curve on one high-rate sample.
    template <typename Saturator>
    float process (float x, int oversampling, Saturator&& saturate) noexcept
    {
        const auto l = kernels::shaperFactor (oversampling);

        if (l != factor)
        {
            reset();
            factor = l;
        }

        if (l == 1)
            return saturate (x, x1);

        for (int i = 7; i > 0; --i)
            input[i] = input[i - 1];
        input[0] = x;

        const auto& kernel = kernels::firKernel (l);
        const auto n = kernel.count;

        for (int j = 0; j < l; ++j)
        {
            float sum = 0.0f;
            for (int m = 0; m < 8; ++m)
                sum += kernel.taps[m * l + j] * input[m];

            for (int i = n - 1; i > 0; --i)
                upsampled[i] = upsampled[i - 1];
            upsampled[0] = saturate (static_cast<float> (l) * sum, x1);
        }

        float out = 0.0f;
        for (int i = 0; i < n; ++i)
            out += upsampled[i] * kernel.taps[i];
        return out;
    }

    float processHardTanh (float x, int oversampling, float amount) noexcept;
    float processBiasedTanh (float x, int oversampling, float amount) noexcept;
    float processShape (float x, int oversampling, int shape, float amount) noexcept;
};

namespace fxrack
{
// Memoryless drive curves: type 0 "Soft", 1 "Hard", 2 "Asym", 3 "Tube", 4 "Tape".
float driveShape (int type, float gain, float x) noexcept;

// Ruin curves: mode 0 "Fold", 1 "Fuzz", 2 (and any other) "Rectify".
float ruinShape (int mode, float x) noexcept;

// Bit depth of the normalised crush control: 1, 2, ... 8, 10, 12 or 16 bits.
int crushBits (float normalised) noexcept;

// Rounds x (limited to -1..1) to the grid of the given bit depth.
float crushQuantise (float x, int bits) noexcept;
} // namespace fxrack
} // namespace brevalon
