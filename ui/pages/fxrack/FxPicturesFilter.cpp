// The pictures of the filter, pitch and per-note effects: the responses of
// the EQ chain (the EQ effect's own sections at 48 kHz), of the FX filter (the
// filter models' display magnitude), of the resonator and the vowel formants;
// pitch grains, shifted harmonics, the plucked string and the sub-octave rows.

#include "ui/pages/fxrack/FxPictureKit.h"

#include "engine/effects/EqCoefficients.h"
#include "engine/voice/dsp/FilterModels.h"
#include "engine/voice/dsp/FilterResponse.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/PageDrawing.h"

#include <array>
#include <cmath>

namespace brevalon::fxpictures::painters
{
using namespace kit;

namespace
{
    constexpr float filterTwoPi = juce::MathConstants<float>::twoPi;
    constexpr float filterPi = juce::MathConstants<float>::pi;
    // Used both to design the EQ sections and to evaluate them; the two must match, or the peaks
    // would be drawn at the wrong frequencies.
    constexpr double displayRate = 48000.0;

    // The vowels the VOWEL picture names: three formants and their gains each.
    struct VowelFormants
    {
        // Frequencies are in Hz; the gains are linear amplitudes, turned into decibels only after
        // the peaks are summed.
        std::array<float, 3> frequency, gain;
    };
    // Same order as the letters drawn by vowel(), which blends each entry with the next.
    constexpr std::array<VowelFormants, 5> vowelFormants { {
        { { 730.0f, 1090.0f, 2440.0f }, { 1.0f, 0.5f, 0.25f } },  // A
        { { 530.0f, 1840.0f, 2480.0f }, { 1.0f, 0.35f, 0.2f } },  // E
        { { 270.0f, 2290.0f, 3010.0f }, { 1.0f, 0.25f, 0.2f } },  // I
        { { 570.0f, 840.0f, 2410.0f }, { 1.0f, 0.45f, 0.1f } },   // O
        { { 300.0f, 870.0f, 2240.0f }, { 1.0f, 0.3f, 0.05f } },   // U
    } };

    // A peak of the given sharpness at fc on a log-frequency axis.
    float peakAt (float f, float fc, float sharpness)
    {
        // The distance from the centre in octaves, scaled by the sharpness. The peak is 1 at fc
        // and falls to a half where e is 1: with sharpness 2.5 that is 0.4 octaves away. Both
        // frequencies must be above zero.
        const float e = sharpness * std::log2 (f / fc);
        return 1.0f / (e * e + 1.0f);
    }

    juce::Path rowWave (const juce::Rectangle<float>& row, float level, float shape, float phase, float cycles)
    {
        // A row at level 0 still shows a shallow wave instead of a flat line.
        const float g = std::max (level, 0.06f);
        return curvePath (row, (int) row.getWidth(), [=] (float u)
        {
            // The phase is added before multiplying by cycles, so rows with different cycle counts
            // move sideways at the same speed.
            const float q = std::sin ((phase + u) * filterTwoPi * cycles);
            const float sg = q >= 0.0f ? 1.0f : -1.0f;
            // shape blends from a square (0) to the plain sine (1): q = 0.3 with shape 0.5 gives
            // 0.65.
            return ((q - sg) * shape + sg) * g * 0.45f + 0.5f;
        });
    }
} // namespace

void eq (const Scene& s)
{
    // Knob 0..1 becomes -18 to +18 dB, with 0.5 as no change.
    const auto gainDb = [&] (int i) { return s.k (i) * 36.0f - 18.0f; };
    const double slope = s.k (8) * 1.2 + 0.4;
    // With knob 0 at zero the high-pass is left out altogether, and the default Biquad built below
    // is never evaluated.
    const bool subOn = s.k (0) > 0.0001f;
    // The corner rises exponentially from 20 Hz to 300 Hz.
    const auto sub = subOn ? fxrack::subHighPass (20.0 * std::pow (15.0, (double) s.k (0)), displayRate) : fxrack::Biquad {};
    const auto low = fxrack::shelf (false, mapExponential (s.k (1), 40.0f, 500.0f), gainDb (2), slope, displayRate);
    // The centre runs from 200 Hz to 6 kHz, with about 1095 Hz at half knob.
    const auto mid = fxrack::peak (200.0 * std::pow (30.0, (double) s.k (3)), gainDb (4), mapExponential (s.k (5), 0.3f, 8.0f),
                                   displayRate);
    const auto high = fxrack::shelf (true, mapExponential (s.k (6), 1500.0f, 16000.0f), gainDb (7), slope, displayRate);
    // The axis leaves 3 dB above the largest gain of a single band; overlapping bands that add up
    // to more are cut flat by responseOf.
    const auto curve = responseOf (s.r, -21.0f, 21.0f, [&] (float f)
    {
        // The sections are in series, so their linear magnitudes multiply.
        double m = low.magnitude (f, displayRate) * mid.magnitude (f, displayRate) * high.magnitude (f, displayRate);
        if (subOn)
            m *= sub.magnitude (f, displayRate);
        return toDecibels ((float) m);
    });
    drawBaseline (s.g, s.r, s.cy());
    // Closed at the centre line, which is 0 dB here, so boosts fill downwards to it and cuts
    // upwards.
    drawGlowCurve (s.g, curve, closedUnder (curve, s.r, s.cy()), s.r, s.c);
}

void filter (const Scene& s)
{
    // The upper limit matters only at full knob, where 43 would be one past the last model, 42.
    const int model = std::min (42, (int) (s.k (0) * 43.0f));
    // Knob 3 is split into four equal parts, giving 1 to 4; stageCount then settles the number of
    // stages for the chosen model.
    const int stages = filters::stageCount (model, std::min (3, (int) (s.k (3) * 4.0f)) + 1);
    const float cutoff = mapExponential (s.k (1), 20.0f, 18000.0f), character = s.k (4), mix = s.k (5);
    // The order is fixed by the data: stageQ needs the stage count from above and the resonance
    // after tracking. trackedResonance takes the raw cutoff knob, not the cutoff in Hz.
    const float q = filters::stageQ (filters::trackedResonance (model, s.k (2), s.k (1), 0.5f), character, model, stages);
    const auto curve = responseOf (s.r, -36.0f, 18.0f, [&] (float f)
    {
        const float m = filters::responseMagnitude (model, stages, f / cutoff, q, character, 0.5f);
        // Wet and dry are added as magnitudes, without phase. At mix 0 the result is 1, a flat
        // line at 0 dB.
        return toDecibels (m * mix + (1.0f - mix));
    });
    // 0 dB lies 36 of the 54 dB up from the bottom, two thirds of the height.
    drawBaseline (s.g, s.r, s.y() + s.h() - s.h() * 36.0f / 54.0f);
    drawGlowCurve (s.g, curve, closedUnder (curve, s.r, s.bottom()), s.r, s.c);
}

void reson (const Scene& s)
{
    const float base = mapExponential (s.k (0), 0.5f, 16.0f) * 110.0f, ratio = s.k (1) * 2.0f + 1.0f;
    const float sharpness = s.k (2) * 9.0f + 1.5f, tilt = s.k (3) - 0.5f;
    // Each peak is the same ratio above the one before: a ratio of 2 gives base, 2 x base and 4 x
    // base, and a ratio of 1 puts all three on one frequency.
    const std::array<float, 3> peaks { base, base * ratio, base * ratio * ratio };
    const auto curve = responseOf (s.r, -30.0f, 6.0f, [&] (float f)
    {
        // 0.03 is about -30.5 dB, just under the axis, so the curve rests on the bottom between
        // the peaks.
        float sum = 0.03f;
        // The tilt leaves the middle peak alone and moves the outer two in opposite directions: at
        // full knob the factors are 0.5, 1 and 2. The sine adds a 10 % wobble, offset for each
        // peak.
        for (int i = 0; i < 3; ++i)
            sum += (0.9f + 0.1f * std::sin (2.0f * (float) i + 2.2f * s.t)) * std::exp2 (((float) i - 1.0f) * 2.0f * tilt)
                   * peakAt (f, peaks[(size_t) i], sharpness);
        return toDecibels (sum);
    });
    drawGlowCurve (s.g, curve, closedUnder (curve, s.r, s.bottom()), s.r, s.c);
}

void vowel (const Scene& s)
{
    const float v = s.k (0) * 4.0f;
    // Limited to 3 so that row + 1 stays inside the table. At full knob v is 4, which gives row 3
    // with a blend of 1, exactly the last vowel.
    const int row = juce::jlimit (0, 3, (int) std::floor (v));
    const float blend = v - (float) row;
    // The shift covers one octave each way, from half to double the formant frequencies.
    const float shift = std::exp2 (s.k (1) * 2.0f - 1.0f), sharpness = s.k (4) * 8.0f + 2.5f;
    // Room for the letters. Limiting it to the full height keeps the curve's area from going
    // negative.
    const float strip = std::min (s.h(), 13.0f);
    const juce::Rectangle<float> area (s.x(), s.y(), s.w(), s.h() - strip);

    std::array<float, 3> frequency {}, gain {};
    for (size_t j = 0; j < 3; ++j)
    {
        const auto& a = vowelFormants[(size_t) row];
        const auto& b = vowelFormants[(size_t) row + 1];
        frequency[j] = ((1.0f - blend) * a.frequency[j] + blend * b.frequency[j]) * shift;
        gain[j] = (1.0f - blend) * a.gain[j] + blend * b.gain[j];
    }
    const auto curve = responseOf (area, -30.0f, 6.0f, [&] (float f)
    {
        // About -34 dB, below the bottom of the axis, so the gaps between formants reach the
        // baseline.
        float sum = 0.02f;
        for (size_t j = 0; j < 3; ++j)
            sum += gain[j] * peakAt (f, frequency[j], sharpness);
        return toDecibels (sum);
    });
    drawGlowCurve (s.g, curve, closedUnder (curve, area, area.getBottom()), area, s.c);

    // The nearest vowel is lit. In the default rounding mode 0.5 selects A, while 1.5 and 2.5 both
    // select I.
    const int lit = (int) std::nearbyint (v); // half to even
    s.g.setFont (fonts::forRole (fonts::Caption));
    for (int i = 0; i < 5; ++i)
    {
        s.g.setColour (i == lit ? s.c : palette::get().textSecondary.withAlpha ((juce::uint8) 153));
        s.g.drawText (juce::String::charToString ("AEIOU"[i]),
                      juce::Rectangle<float> (s.x() + (float) i * s.w() / 5.0f, s.bottom() - strip,
                                              std::max (0.0f, s.w() / 5.0f), strip),
                      juce::Justification::centred, false);
    }
}

void pitch (const Scene& s)
{
    // Coarse covers -24 to +24 semitones and fine adds up to one either way, so the total can
    // reach 25, slightly past the outer guide lines but still inside the area.
    const float semis = s.k (0) * 48.0f - 24.0f + s.k (1) * 2.0f - 1.0f, spread = s.k (5), mix = s.k (3);
    const auto Y = [&] (float p) { return s.cy() - 0.46f * s.h() * p / 24.0f; };
    for (const float p : { -24.0f, -12.0f, 0.0f, 12.0f, 24.0f })
        fillBox (s.g, { s.x(), Y (p) - 0.5f, s.w(), 1.0f }, guideInk ((juce::uint8) (p == 0.0f ? 76 : 36)));
    fillBox (s.g, { s.x(), s.cy() - 1.0f, s.w(), 2.0f }, at (s.c, 0.45f));

    // Below a quarter of a semitone the arrow would have next to no shaft, so it is left out.
    if (std::abs (semis) > 0.25f)
    {
        juce::Path arrow;
        arrow.addArrow ({ s.x() + 8.0f, s.cy(), s.x() + 8.0f, Y (semis) }, 1.5f, 7.0f, 6.0f);
        fillShape (s.g, arrow, at (s.c, 0.8f));
    }

    // The middle row is the shifted voice; the others are detuned copies 1.5 semitones apart at
    // full spread. They are dropped when the spread is too small to tell them apart.
    for (int i = -2; i <= 2; ++i)
    {
        if (i != 0 && spread < 0.02f)
            continue;
        const float yi = s.cy() - (1.5f * (float) i * spread + semis) * 0.46f * s.h() / 24.0f;
        // The middle row keeps 35 % strength at mix 0, so the pitch stays readable.
        const float strength = i != 0 ? spread * 0.25f : mix * 0.65f + 0.35f;
        for (int j = 0; j < 9; ++j)
        {
            // Adding 1 keeps the argument of fmod positive for the negative rows; fmod keeps the
            // sign of its input, and such grains would land left of their lane.
            const float f = std::fmod ((float) j / 9.0f + 0.18f * s.t + 0.05f * (float) i + 1.0f, 1.0f);
            // The 26 px on the left keep the grain centres clear of the arrow.
            const float gx = f * (s.w() - 34.0f) + s.x() + 26.0f;
            fillBox (s.g, { gx - 9.0f, yi - 3.0f, 18.0f, 6.0f }, at (s.c, strength * 0.25f), 3.0f);
            fillBox (s.g, { gx - 7.0f, yi - 1.5f, 14.0f, 3.0f }, at (s.c, strength), 1.5f);
        }
    }
}

void shift (const Scene& s)
{
    const float range = choiceIndex (s.k (1), 2) == 1 ? 1000.0f : 40.0f;
    const float hz = kernels::lerpClamped (s.k (0), -range, range), feedback = s.k (4), mix = s.k (2);
    // A linear axis from 0 to 1400 Hz, so the same shift moves every harmonic by the same
    // distance.
    const auto X = [&] (float f) { return f * s.w() / 1400.0f + s.x(); };
    for (int n = 1; 110.0f * (float) n < 1400.0f; ++n)
    {
        const float harmonic = 110.0f * (float) n, hn = 0.85f * s.h() / std::sqrt ((float) n);
        fillBox (s.g, { X (harmonic) - 0.75f, s.bottom() - hn, 1.5f, hn }, guideInk ((juce::uint8) 76));
        float strength = 1.0f;
        // Each pass is shifted once more and scaled by the feedback: with 110 Hz, a shift of 200
        // and feedback 0.5, the bars stand at 310, 510 and 710 Hz with strengths 1, 0.5 and 0.25.
        for (int c = 1; c <= 3; ++c)
        {
            if (strength <= 0.06f)
                break;
            const float f = harmonic + (float) c * hz;
            // Leaving the loop is enough, because later passes lie further out in the same
            // direction.
            if (f <= 0.0f || f >= 1400.0f)
                break;
            const float height = (mix * 0.65f + 0.35f) * strength * hn;
            fillBox (s.g, { X (f) - 1.25f, s.bottom() - height, 2.5f, height }, at (s.c, c == 1 ? 0.95f : 0.45f), 1.0f);
            // With almost no shift the repeats would cover the first bar.
            if (std::abs (hz) < 1.0f)
                break;
            strength *= feedback;
        }
    }
}

void string (const Scene& s)
{
    const float decay = s.k (1) * 2.75f + 0.25f, damp = s.k (3), mix = s.k (2);
    // Time since the last pluck. It restarts at 0 after 1.3 decays plus 0.9 s, so a decay of 3 s
    // is plucked every 4.8 s.
    const float tau = std::fmod (s.t, 1.3f * decay + 0.9f);
    fillBox (s.g, { s.x() + 3.0f, s.cy() - 0.5f, s.w() - 6.0f, 1.0f }, guideInk (0.22f));
    for (const float px : { s.x() + 1.0f, s.right() - 5.0f })
    {
        juce::Path peg;
        peg.addEllipse (px, s.cy() - 2.0f, 4.0f, 4.0f);
        fillShape (s.g, peg, guideInk (0.35f));
    }
    // Inset by 3 px so that the string ends at the centres of the two pegs.
    const juce::Rectangle<float> span (s.x() + 3.0f, s.y(), std::max (0.0f, s.w() - 6.0f), s.h());
    const auto curve = curvePath (span, (int) s.w(), [&] (float u)
    {
        float sum = 0.0f;
        for (int i = 1; i <= 6; ++i)
        {
            const float fi = (float) i;
            // Partial i fades (i - 1) x 2.5 x damp + 1 times as fast as the first, which is 13.5
            // times for the sixth at full damp and equally fast at none. The factor with u is zero
            // at both ends, so the string stays fixed at the pegs while the cosine swings it.
            sum += std::exp (-tau * ((fi - 1.0f) * 2.5f * damp + 1.0f) / decay) * (0.9f / fi) * std::sin (0.27f * fi * filterPi)
                   * std::sin (fi * filterPi * u) * std::cos (filterTwoPi * 1.4f * fi * tau);
        }
        return (mix * 0.6f + 0.4f) * 0.5f * sum + 0.5f;
    });
    drawGlowCurve (s.g, curve, {}, s.r, s.c);
}

void sub (const Scene& s)
{
    const std::array<float, 3> levels { 1.0f, s.k (0), s.k (1) };
    const float shape = s.k (3), phase = 0.1f * s.t;
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<float> row (s.x(), s.y() + (float) i * s.h() / 3.0f + 3.0f, std::max (0.0f, s.w()),
                                          std::max (0.0f, s.h() / 3.0f - 6.0f));
        // 4, 2 and 1 cycles over the width: each row is an octave below the one above.
        const auto wave = rowWave (row, levels[(size_t) i], shape, phase, 4.0f / std::exp2 ((float) i));
        if (i == 0)
            strokeFaint (s.g, wave, s.c, 0.35f);
        else
        {
            // This wave goes straight to paintGlowingCurve instead of through drawGlowCurve, so it
            // has to be reported here.
            observePath (wave);
            paintGlowingCurve (s.g, wave, {}, row.expanded (2.0f), at (s.c, s.k (2) * 0.55f + 0.45f));
        }
    }
}
} // namespace brevalon::fxpictures::painters
