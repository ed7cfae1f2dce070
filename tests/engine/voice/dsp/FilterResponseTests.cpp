#include "engine/voice/dsp/FilterResponse.h"

#include "engine/voice/dsp/FilterModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace brevalon;
using filters::responseMagnitude;

namespace
{
constexpr int sampleAndHoldModel = 38;
constexpr int noteCombModel = 41;
constexpr int vowelModel = 42;
constexpr int weaveModel = 28; // the one model with a pre-stage comb
constexpr int chimeModel = 14; // band cascade with a peak pair, no input term
} // namespace

TEST (FilterResponse, FiniteAndNeverNegativeForEveryModelOverTheGrid)
{
    const float ratios[] = { 0.0f, 1.0e-3f, 0.1f, 0.5f, 0.99f, 1.0f, 1.01f, 2.0f, 3.2f, 10.0f, 1000.0f };
    const float qs[] = { 0.0f, 1.0e-6f, 0.1f, 0.70710677f, 1.0f, 5.0f, 26.0f };
    const float amounts[] = { -0.5f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f };
    const float drives[] = { 0.0f, 0.5f, 1.0f };

    for (int model = -1; model <= filterModelCount; ++model)
        for (int stages = 0; stages <= 4; ++stages)
            for (float ratio : ratios)
                for (float q : qs)
                    for (float amount : amounts)
                        for (float drive : drives)
                        {
                            const float m = responseMagnitude (model, stages, ratio, q, drive, amount);
                            ASSERT_TRUE (std::isfinite (m) && m >= 0.0f)
                                << "model " << model << " stages " << stages << " ratio " << ratio << " q " << q
                                << " amount " << amount << " drive " << drive << ": " << m;
                        }
}

TEST (FilterResponse, NoteCombVowelAndSampleAndHoldAreFlatAtZeroDecibels)
{
    for (int model : { noteCombModel, vowelModel, sampleAndHoldModel })
        for (float ratio : { 0.01f, 0.5f, 1.0f, 4.0f, 500.0f })
            for (float amount : { 0.0f, 0.3f, 0.5f, 1.0f })
                for (int stages : { 1, 4 })
                    EXPECT_NEAR (responseMagnitude (model, stages, ratio, 3.0f, 0.4f, amount), 1.0f, 1.0e-6f)
                        << "model " << model << " ratio " << ratio << " amount " << amount << " stages " << stages;
}

// Closed forms at the cutoff, where a two-pole stage gives Q (low and band) and a
// gain-type band stage gives 1.
TEST (FilterResponse, StagesInputTermAndGainScalingAtTheCutoff)
{
    struct Case
    {
        const char* what;
        int model, stages;
        float q, amount, expected;
    };
    const Case cases[] = {
        { "LP, one stage: Q", 0, 1, 2.0f, 0.5f, 2.0f },
        { "LP, two stages: Q squared", 0, 2, 2.0f, 0.5f, 4.0f },
        { "LP, stages below 1 count as one", 0, 0, 2.0f, 0.5f, 2.0f },
        { "BP: Q", 1, 1, 3.0f, 0.0f, 3.0f },
        { "Peak: band divided by Q plus the whole input", 4, 1, 5.0f, 0.5f, 2.0f },
        { "Peak: the input has faded at amount 1", 4, 1, 5.0f, 1.0f, 1.0f },
        { "Peak: half faded at amount 0.75", 4, 1, 5.0f, 0.75f, 1.5f },
        { "Notch: band and input cancel", 3, 1, 5.0f, 0.5f, 0.0f },
        { "Q 0 is taken as 1e-4", 0, 1, 0.0f, 0.5f, 1.0e-4f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (responseMagnitude (c.model, c.stages, 1.0f, c.q, 0.0f, c.amount), c.expected, 1.0e-4f * c.expected + 1.0e-6f)
            << c.what;

    EXPECT_NEAR (responseMagnitude (2, 1, 1000.0f, 0.7f, 0.0f, 0.5f), 1.0f, 1.0e-4f) << "HP passes far above";
    EXPECT_NEAR (responseMagnitude (0, 1, 1.0e-3f, 0.7f, 0.0f, 0.5f), 1.0f, 1.0e-4f) << "LP passes far below";
    EXPECT_EQ (responseMagnitude (-3, 1, 1.0f, 2.0f, 0.0f, 0.5f), responseMagnitude (0, 1, 1.0f, 2.0f, 0.0f, 0.5f));
    EXPECT_EQ (responseMagnitude (99, 1, 1.0f, 2.0f, 0.0f, 0.5f), 1.0f) << "clamped to the vowel bank";
}

// Weave has no input term and no peak pair, so its amount changes only the comb:
// the amount-0.5 response over the amount-0 one is the comb alone,
// sqrt (1 - K^2) / |1 - K e^-j theta| with K 0.8: 3 on the comb's teeth, 1/3
// between them.
TEST (FilterResponse, PreStageCombScalesByItsFeedback)
{
    const float q = 1.2f;
    const auto ratio = [q] (float w)
    { return responseMagnitude (weaveModel, 2, w, q, 0.0f, 0.5f) / responseMagnitude (weaveModel, 2, w, q, 0.0f, 0.0f); };
    EXPECT_NEAR (ratio (1.0f), 3.0f, 1.0e-3f);
    EXPECT_NEAR (ratio (0.5f), 1.0f / 3.0f, 1.0e-4f);
    EXPECT_NEAR (ratio (2.0f), 3.0f, 1.0e-3f);
}

// Far above Chime's cutoff its four band stages have died away, so what is left
// is the peak pair: a band stage at w / 1.5 with the same Q, times 0.75 x the
// amount scale (1 at amount 0.5, 0 at amount 0).
TEST (FilterResponse, PeakPairAddsABandStageAtItsRatio)
{
    const float q = 4.0f, w = 100.0f;
    const float g = w / 1.5f;
    const auto band = std::complex<float> (0.0f, g) / std::complex<float> (1.0f - g * g, g / q);
    EXPECT_NEAR (responseMagnitude (chimeModel, 4, w, q, 0.0f, 0.5f), 0.75f * std::abs (band), 1.0e-5f);
    EXPECT_LT (responseMagnitude (chimeModel, 4, w, q, 0.0f, 0.0f), 1.0e-6f);
    EXPECT_NEAR (responseMagnitude (chimeModel, 4, w, q, 0.0f, 1.0f), 3.0f * 0.75f * std::abs (band), 1.0e-5f);
}
