#include "engine/voice/dsp/FilterResponse.h"

#include "engine/voice/VoiceMath.h"
#include "engine/voice/dsp/FilterModels.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace brevalon::filters
{
namespace
{
    using Complex = std::complex<float>;

    // One two-pole stage at ratio w: low (path 0), high (2) or band (other).
    Complex twoPole (int path, float w, float q) noexcept
    {
        const Complex numerator = path == 0 ? Complex (1.0f) : path == 2 ? Complex (-w * w) : Complex (0.0f, w);
        return numerator / Complex (1.0f - w * w, w / q);
    }
} // namespace

float responseMagnitude (int model, int stages, float ratio, float q, float drive, float amount) noexcept
{
    const auto& row = modelAt (model);
    if (row.kind != 0)
        return 1.0f;

    const float w = ratio;
    const float stageQ = std::max (q, 1.0e-4f);
    auto h = twoPole (row.path, w, stageQ);
    if (row.gainNormalised)
        h /= stageQ;

    const int s = std::max (1, stages);
    // The input term fades over the upper half of the amount (except on the
    // decimator), shared among the stages.
    const float input = inputMix (model, amount, s);
    const auto x = h * bandMix (model, drive, s) + input;

    // The principal power of a whole exponent is the repeated product.
    Complex y (1.0f);
    for (int i = 0; i < s; ++i)
        y *= x;

    if (hasPeakPair (row))
    {
        const float g = w / std::max (row.resonatorRatio, 1.0e-4f);
        y += twoPole (row.resonatorMode, g, stageQ) * resonatorMix (model, amount);
    }

    if (hasPreComb (row))
    {
        const float k = preCombFeedback (model, amount);
        const float theta = 2.0f * voicemath::pi * w / std::max (row.combRatio, 1.0e-4f);
        y *= std::sqrt (1.0f - k * k) / Complex (1.0f - k * std::cos (theta), k * std::sin (theta));
    }

    return std::hypot (y.real(), y.imag());
}
} // namespace brevalon::filters
