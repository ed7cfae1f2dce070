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
// kernels are designed once, when the program loads.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define BREVALON_SHAPER_SSE2 1
#else
 #define BREVALON_SHAPER_SSE2 0
#endif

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

// The constants of one saturator curve at one amount (the tanh terms of the
// normalisation and the bias), so that a shaper derives them once per change of
// its amount rather than on every high-rate sample.
struct SaturatorCurve
{
    double c = 0.0;
    double e = 1.0;
    double n = 1.0;
    double b = 0.0;
    double t = 0.0;
    double s = 1.0;
    // The antiderivative's constant factors, folded once here so that a
    // high-rate sample divides only where it must (the slope and the
    // logarithm): the factor of the curve's own term (log-cosh for the tanh
    // curves) and, for the biased curve, that of the linear term.
    double logScale = 1.0;
    double linearScale = 0.0;
    float amount = 0.0f;
    int32_t kind = 0;    // 0 none yet, 1 hard tanh, 2 biased tanh, 10 + shape for shapeAdaa
    bool active = false; // false: the curve passes its input through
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

// The widest vector instructions the 4x saturators may use: 0 SSE2, 1 AVX2,
// 2 AVX-512 (the default; each only where the processor has it). All give the
// same results; the tests compare them with this.
void limitShaperInstructions (int widest) noexcept;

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
    // Both histories are rings stored twice over, so that the newest-first
    // window always lies in one piece: input[inputHead + m] is the base-rate
    // input m samples back (m < 8), upsampled[upsampledHead + i] the saturator
    // output i high-rate samples back (i < the kernel length).
    float input[16] {};
    float upsampled[64] {};
    int32_t inputHead = 0;
    int32_t upsampledHead = 0;
    float x1 = 0.0f;        // the saturator's previous input
    int32_t factor = 0;     // 1, 2 or 4; 0 until the first call
    kernels::AntiderivativeMemory memory; // speeds up the saturator; not part of its result
    kernels::SaturatorCurve curve;        // the curve's constants at the last amount; not part of the result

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
        return l == 2 ? run<2> (x, saturate) : run<4> (x, saturate);
    }

    float processHardTanh (float x, int oversampling, float amount) noexcept;
    float processBiasedTanh (float x, int oversampling, float amount) noexcept;
    float processShape (float x, int oversampling, int shape, float amount) noexcept;

    // count base samples in place, with the same results and state as count
    // calls of the one-sample forms in time order. At 4x the run is taken a
    // stage at a time (all upsampling, all antiderivatives side by side, all
    // slopes, all decimation), which keeps the vector units busy.
    void processHardTanhRun (float* values, int count, int oversampling, float amount) noexcept;
    void processBiasedTanhRun (float* values, int count, int oversampling, float amount) noexcept;
    void processShapeRun (float* values, int count, int oversampling, int shape, float amount) noexcept;

    // The oversampler's two FIR halves around the curve (public for the
    // saturators in DriveKernels.cpp, which run the curve on all high-rate
    // samples of a base sample at once): upsample writes the L high-rate inputs
    // of x, decimate takes the L outputs and gives the base-rate output.
    template <int L>
    void upsample (float x, float* values) noexcept
    {
        const float* taps = kernels::firKernel (L).taps;

        inputHead = (inputHead + 7) & 7;
        input[inputHead] = x;
        input[inputHead + 8] = x;
        const float* recent = input + inputHead;

#if BREVALON_SHAPER_SSE2
        if constexpr (L == 4)
        {
            // The four branches side by side; each lane sums in the order below.
            __m128 sums = _mm_setzero_ps();
            for (int m = 0; m < 8; ++m)
                sums = _mm_add_ps (sums, _mm_mul_ps (_mm_loadu_ps (taps + 4 * m), _mm_set1_ps (recent[m])));
            _mm_storeu_ps (values, _mm_mul_ps (_mm_set1_ps (4.0f), sums));
            return;
        }
#endif
        float sums[static_cast<std::size_t> (L)] {};
        for (int m = 0; m < 8; ++m)
            for (int j = 0; j < L; ++j)
                sums[j] += taps[m * L + j] * recent[m];
        for (int j = 0; j < L; ++j)
            values[j] = static_cast<float> (L) * sums[j];
    }

    template <int L>
    float decimate (const float* values) noexcept
    {
        constexpr int n = 8 * L;
        const float* taps = kernels::firKernel (L).taps;

        // The head stays a multiple of L: the newest of this call's L outputs
        // (the last one computed) lands on it.
        upsampledHead = (upsampledHead + n - L) % n;
        for (int j = 0; j < L; ++j)
        {
            upsampled[upsampledHead + L - 1 - j] = values[j];
            upsampled[upsampledHead + L - 1 - j + n] = values[j];
        }

        // The decimating FIR in four running sums (taps i, i + 4, i + 8 ..),
        // added pairwise at the end.
        const float* history = upsampled + upsampledHead;
#if BREVALON_SHAPER_SSE2
        __m128 partial = _mm_setzero_ps();
        for (int i = 0; i < n; i += 4)
            partial = _mm_add_ps (partial, _mm_mul_ps (_mm_loadu_ps (history + i), _mm_loadu_ps (taps + i)));
        const __m128 pairs = _mm_add_ps (partial, _mm_shuffle_ps (partial, partial, _MM_SHUFFLE (2, 3, 0, 1)));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
#else
        float partial[4] {};
        for (int i = 0; i < n; i += 4)
            for (int lane = 0; lane < 4; ++lane)
                partial[lane] += history[i + lane] * taps[i + lane];
        return (partial[0] + partial[1]) + (partial[2] + partial[3]);
#endif
    }

private:
    // One base-rate sample at factor L: the polyphase interpolation, the curve
    // on each of the L high-rate samples in time order, and the decimating FIR.
    template <int L, typename Saturator>
    float run (float x, Saturator& saturate) noexcept
    {
        float values[static_cast<std::size_t> (L)] {};
        upsample<L> (x, values);
        for (int j = 0; j < L; ++j)
            values[j] = saturate (values[j], x1);
        return decimate<L> (values);
    }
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
