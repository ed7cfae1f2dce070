// The pictures of the modulation and stereo effects: the spinning rotor,
// travelling waves, the sweeping comb and notches, the vectorscope figure,
// the ring-modulated wave and the wandering drift.

#include "ui/pages/fxrack/FxPictureKit.h"

#include "engine/voice/dsp/SlotHelpers.h"

#include <cmath>
#include <complex>

namespace brevalon::fxpictures::painters
{
using namespace kit;

namespace
{
    constexpr float motionTwoPi = juce::MathConstants<float>::twoPi;
    constexpr float motionPi = juce::MathConstants<float>::pi;

    // The closed figure of STEREO for phase p.
    juce::Path stereoFigure (const Scene& s, float radius, float width, float balance, float p)
    {
        juce::Path figure;
        figure.preallocateSpace (3 * 122);
        for (int i = 0; i <= 120; ++i)
        {
            const float c = (float) i * motionTwoPi / 120.0f;
            const float px = s.cx() + radius * (0.5f * width * std::sin (2.0f * c + p) + 0.3f * balance * std::sin (c));
            const float py = s.cy() - 0.9f * radius * std::sin (c);
            if (i == 0)
                figure.startNewSubPath (px, py);
            else
                figure.lineTo (px, py);
        }
        figure.closeSubPath();
        return figure;
    }
} // namespace

void rotary (const Scene& s)
{
    const float speed = mapExponential (s.k (0), 0.25f, 6.0f), reach = s.k (1) * 0.45f + 0.55f;
    const float radius = 0.42f * std::min (s.w(), s.h());
    const juce::Point<float> centre (s.cx(), s.cy());
    strokeCircle (s.g, centre, 2.0f * radius, guideInk (0.18f));
    strokeCircle (s.g, centre, 0.7f * radius, guideInk (0.18f));

    const float angle = speed * motionTwoPi * s.t;
    const auto tip = [&] (float a)
    { return juce::Point<float> (s.cx() + std::sin (a) * radius * reach, s.cy() - std::cos (a) * radius * reach); };
    for (int n = 12; n >= 0; --n)
    {
        const float a = angle - 0.11f * (float) n;
        if (n > 0)
            strokeLine (s.g, centre, tip (a), at (s.c, (1.0f - (float) n / 12.0f) * 0.25f + 0.05f), 1.4f);
        else
            strokeLine (s.g, centre, tip (a), s.c, 2.0f);
    }
    drawGlowDot (s.g, tip (angle), s.c, 2.6f);
}

void chorus (const Scene& s)
{
    const float rate = mapExponential (s.k (0), 0.08f, 1.6f), depth = std::max (s.k (1), 0.05f), width = s.k (4);
    const auto wave = [&] (float offset)
    {
        return curvePath (s.r, (int) s.w(), [&] (float u)
        { return std::sin ((1.6f * u - rate * s.t) * motionTwoPi + offset) * depth * 0.42f + 0.5f; });
    };
    drawBaseline (s.g, s.r, s.cy());
    strokeFaint (s.g, wave (width * motionPi), s.c, 0.55f);
    drawGlowCurve (s.g, wave (0.0f), {}, s.r, s.c);
}

void flanger (const Scene& s)
{
    const float rate = mapExponential (s.k (0), 0.05f, 1.2f), depth = s.k (3);
    const float feedback = juce::jlimit (0.0f, 0.92f, s.k (1));
    const float sign = s.k (5) > 0.5f ? -1.0f : 1.0f;
    const float delay = (1.0f + 0.85f * depth * std::sin (rate * motionTwoPi * s.t)) * 0.0012f;
    const auto curve = curvePath (s.r, std::max (96, 2 * (int) s.w()), [&] (float u)
    {
        const float f = 20.0f + 7980.0f * u;
        const auto z = std::polar (1.0f, -motionTwoPi * f * delay);
        const auto response = (1.0f + sign * z) / (1.0f - feedback * sign * z);
        const float m = std::abs (response) * (1.0f - 0.5f * feedback) * 0.5f;
        return (juce::jlimit (-24.0f, 12.0f, 20.0f * std::log10 (std::max (m, 0.00001f))) + 24.0f) / 36.0f;
    });
    drawBaseline (s.g, s.r, s.y() + s.h() - s.h() * 24.0f / 36.0f);
    drawGlowCurve (s.g, curve, closedUnder (curve, s.r, s.bottom()), s.r, s.c);
}

void phaser (const Scene& s)
{
    const float rate = mapExponential (s.k (0), 0.05f, 1.2f);
    const int notches = choiceIndex (s.k (3), 4) + 1;
    const float centre = 200.0f * std::pow (20.0f, s.k (5)), spacing = s.k (6) * 2.6f + 1.4f;
    const float sweep = std::pow (4.0f, s.k (1) * std::sin (rate * motionTwoPi * s.t));
    const auto curve = responseOf (s.r, -30.0f, 6.0f, [&] (float f)
    {
        float magnitude = 1.0f;
        for (int i = 0; i < notches; ++i)
        {
            const float at = std::pow (spacing, (float) i - (float) (notches - 1) * 0.5f) * sweep * centre;
            const float e = 3.2f * std::log2 (f / at);
            magnitude *= 1.0f - 0.94f * std::exp (-e * e);
        }
        return toDecibels (magnitude);
    });
    drawBaseline (s.g, s.r, s.y() + s.h() - s.h() * 30.0f / 36.0f);
    drawGlowCurve (s.g, curve, closedUnder (curve, s.r, s.bottom()), s.r, s.c);
}

void stereo (const Scene& s)
{
    const float width = kernels::lerpClamped (s.k (0), 0.0f, 2.0f), bassMono = s.k (1), haas = s.k (2);
    const float balance = kernels::lerpClamped (s.k (3), -1.0f, 1.0f);
    const float radius = 0.45f * std::min (s.w(), s.h());
    strokeLine (s.g, { s.cx() - radius, s.cy() }, { s.cx() + radius, s.cy() }, guideInk (0.16f), 1.0f);
    strokeLine (s.g, { s.cx(), s.cy() - radius }, { s.cx(), s.cy() + radius }, guideInk (0.16f), 1.0f);
    if (haas > 0.02f)
        strokeFaint (s.g, stereoFigure (s, radius, width, balance, 2.0f * haas + 1.2f), s.c, haas * 0.3f + 0.3f);
    drawGlowCurve (s.g, stereoFigure (s, radius, width, balance, 0.6f * s.t), {}, s.r, s.c);
    if (bassMono > 0.02f)
        strokeLine (s.g, { s.cx(), s.cy() - 0.9f * radius * bassMono }, { s.cx(), s.cy() + 0.9f * radius * bassMono },
                    at (s.c, 0.7f), 2.0f);
}

void ring (const Scene& s)
{
    const float freq = mapExponential (s.k (0), 0.125f, 16.0f), shape = s.k (1), mix = s.k (2), phase = 0.15f * s.t;
    const auto input = curvePath (s.r, (int) s.w(),
                                  [&] (float u) { return std::sin ((phase + u) * motionTwoPi) * 0.42f + 0.5f; });
    const auto output = curvePath (s.r, 2 * (int) s.w(), [&] (float u)
    {
        const float a = (phase + u) * motionTwoPi, m = std::sin (a);
        const float c = std::sin (std::max (4.0f * freq, 1.0f) * a);
        const float q = c + shape * ((c >= 0.0f ? 1.0f : -1.0f) - c);
        return (q * m * mix + (1.0f - mix) * m) * 0.42f + 0.5f;
    });
    drawBaseline (s.g, s.r, s.cy());
    strokeFaint (s.g, input, s.c, 0.35f);
    drawGlowCurve (s.g, output, {}, s.r, s.c);
}

void drift (const Scene& s)
{
    const float rate = mapExponential (s.k (1), 0.05f, 5.0f), depth = std::max (s.k (0), 0.05f), width = s.k (4);
    const auto wave = [&] (float j)
    {
        return curvePath (s.r, (int) s.w(), [&] (float u)
        {
            const float a = (0.8f * rate * s.t + 3.0f * u) * motionPi + j * width * 2.1f;
            return (0.5f * std::sin (a) + 0.3f * std::sin (2.31f * a + 1.3f) + 0.2f * std::sin (4.77f * a + 0.4f)) * depth
                       * 0.42f
                   + 0.5f;
        });
    };
    drawBaseline (s.g, s.r, s.cy());
    if (width > 0.02f)
        strokeFaint (s.g, wave (1.0f), s.c, width * 0.5f + 0.1f);
    drawGlowCurve (s.g, wave (0.0f), {}, s.r, s.c);
}
} // namespace brevalon::fxpictures::painters
