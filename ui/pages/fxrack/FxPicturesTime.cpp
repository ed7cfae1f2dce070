// The pictures of the time, space and spectral effects: the echo train of
// DELAY in its digital, tape or clocked look with a travelling dot, the
// reflections of REVERB and CONV under their decay, and SPECTRAL's partials
// with their shifted copies.

#include "ui/pages/fxrack/FxPictureKit.h"

#include "engine/voice/dsp/DriveKernels.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon::fxpictures::painters
{
using namespace kit;

namespace
{
    constexpr float timeTwoPi = juce::MathConstants<float>::twoPi;

    // How DELAY's mode colours its echoes.
    struct EchoLook
    {
        float toneFactor = 1.0f, drive = 1.0f, wow = 0.0f, quant = 0.0f, diffuse = 0.0f, noise = 0.0f;
    };

    EchoLook echoLookOf (const Scene& s, int mode)
    {
        EchoLook look;
        if (mode == 0)
        {
            look.toneFactor = std::pow (s.k (8), 0.7f);
            const int bits = fxrack::crushBits (s.k (9));
            look.quant = bits < 16 ? 2.0f / std::exp2 ((float) (bits - 1)) : 0.0f;
            look.diffuse = s.k (10);
        }
        else if (mode == 1)
        {
            look.toneFactor = 1.0f - 0.68f * s.k (13);
            look.drive = 3.0f * s.k (12) + 1.0f;
            look.wow = s.k (11);
        }
        else
        {
            const float c = 1.0f - s.k (14);
            look.toneFactor = 1.0f - (0.62f * c + 0.3f);
            look.drive = 2.4f * s.k (12) + 1.6f;
            look.wow = (c + 0.3f) * 0.27f;
            look.noise = s.k (15) * (c + 0.4f);
        }
        return look;
    }

    float burstAt (float u, float burst)
    {
        if (u < 0.0f || u > 1.0f)
            return 0.0f;
        const float e = burst / 9.0f * timeTwoPi * u;
        return (std::sin (e) + std::sin (3.0f * e) / 3.0f + std::sin (5.0f * e) / 5.0f) * (1.0f - std::exp (-40.0f * u))
               * std::exp (-3.6f * u);
    }

    // The sum of the echoes of one lane at the pixel column X.
    float echoSumAt (const std::vector<DelayEcho>& echoes, const EchoLook& look, float burst, float t, float X, int side)
    {
        float sum = 0.0f;
        int k = 0;
        for (const auto& echo : echoes)
        {
            if (echo.side != side)
                continue;
            const float u = (X - echo.x) / echo.width;
            if (u >= 0.0f && u <= 1.0f)
            {
                const float wobble = std::sin ((0.37f * (float) k + 0.7f * t) * timeTwoPi + 1.3f * u) * 2.2f
                                     + std::sin (9.0f * u + 39.58407f * t) * 0.25f;
                const float m = wobble * std::sqrt ((float) k + 1.0f) * look.wow + burst / 9.0f * timeTwoPi * u;
                float v = (std::sin (m) + (std::sin (5.0f * m) / 5.0f + std::sin (3.0f * m) / 3.0f) * echo.tone)
                          * (1.0f - std::exp (-u * echo.sharpness)) * std::exp (-3.6f * u);
                v *= echo.amp;
                if (look.drive > 1.0f)
                    v = std::tanh (look.drive * v) / std::tanh (look.drive);
                if (look.quant > 0.0f)
                    v = std::round (v / look.quant) * look.quant;
                sum += v;
            }
            ++k;
        }
        if (look.noise > 0.0f && ! echoes.empty() && X >= echoes.front().x)
        {
            const int frame = ((int) (24.0f * t)) % 4096;
            sum += look.noise * 0.16f * (hash01 (frame * 131 + (int) X * 7 + side * 977) - 0.5f);
        }
        return juce::jlimit (-1.1f, 1.1f, sum);
    }

    float burstWidthFor (float spacing, float w)
    {
        return spacing * 0.84f < 10.0f ? 10.0f : std::min (std::max (0.22f * w, 10.0f), 0.84f * spacing);
    }

    float delaySpacing (const Scene& s)
    {
        return (s.k (0) * 0.3f + 0.06f) * s.w();
    }

    int delayMode (const Scene& s)
    {
        return std::min (2, (int) (s.k (7) * 3.0f));
    }
} // namespace

std::vector<DelayEcho> delayEchoes (const Scene& s)
{
    const float spacing = delaySpacing (s), feedback = juce::jlimit (0.0f, 0.95f, s.k (1));
    const bool pingPong = s.k (4) > 0.5f;
    const float pre = s.w() * 0.12f * s.k (5);
    const auto look = echoLookOf (s, delayMode (s));
    const float burst = burstWidthFor (spacing, s.w());

    std::vector<DelayEcho> echoes;
    const float x0 = s.x() + 2.0f + pre;
    float amp = 1.0f, tone = 1.0f;
    for (int i = 1;; ++i)
    {
        if (amp < 0.03f)
            break;
        const float position = x0 + (float) i * spacing
                               + look.wow * 2.5f * std::sqrt ((float) i) * std::sin ((0.35f * s.t + 0.61f * (float) i) * timeTwoPi);
        if (position > s.right() - 4.0f)
            break;
        const float smear = (float) std::min (i, 4) * look.diffuse * 0.9f * 0.25f + 1.0f;
        tone *= look.toneFactor;
        echoes.push_back ({ position, amp, std::min (0.96f * spacing, smear * burst), tone * 34.0f / smear + 6.0f, tone,
                            pingPong && i % 2 == 0 ? 1 : 0 });
        if (feedback <= 0.0f || i >= 24)
            break;
        amp *= feedback;
    }
    return echoes;
}

void delay (const Scene& s)
{
    const float spacing = delaySpacing (s), mix = s.k (2);
    const bool pingPong = s.k (4) > 0.5f;
    const auto look = echoLookOf (s, delayMode (s));
    const float burst = burstWidthFor (spacing, s.w());
    const auto echoes = delayEchoes (s);

    const int lanes = pingPong ? 2 : 1;
    const float scale = pingPong ? 0.21f * s.h() : 0.42f * s.h();
    const auto laneY = [&] (int lane) { return pingPong ? s.y() + (lane == 0 ? 0.27f : 0.73f) * s.h() : s.cy(); };
    const auto bounds = s.r.expanded (2.0f);

    for (int lane = 0; lane < lanes; ++lane)
    {
        const float ly = laneY (lane);
        drawBaseline (s.g, s.r, ly);
        juce::Path dry;
        for (float X = s.x() + 2.0f; X <= s.x() + 2.0f + burst; X += 1.0f)
        {
            const float py = ly - burstAt ((X - s.x() - 2.0f) / burst, burst) * scale;
            if (X == s.x() + 2.0f)
                dry.startNewSubPath (X, py);
            else
                dry.lineTo (X, py);
        }
        strokeFaint (s.g, dry, s.c, 0.55f);

        juce::Path train;
        train.preallocateSpace (3 * ((int) s.w() + 2));
        for (float X = s.x() + 2.0f + burst; X <= s.right(); X += 1.0f)
        {
            const float py = ly - echoSumAt (echoes, look, burst, s.t, X, lane) * scale;
            if (X == s.x() + 2.0f + burst)
                train.startNewSubPath (X, py);
            else
                train.lineTo (X, py);
        }
        observePath (train);
        paintGlowingCurve (s.g, train, {}, bounds, at (s.c, mix * 0.55f + 0.45f));
    }

    if (echoes.empty())
        return;
    const float pace = s.k (0) * 0.7f + 0.16f;
    const auto& last = echoes.back();
    const float period = ((last.x + last.width - (s.x() + 2.0f)) / spacing + 2.0f) * pace;
    const float X = std::fmod (s.t, period) / pace * spacing + s.x() + 2.0f;
    if (X > s.right())
        return;
    int side = 0;
    for (const auto& echo : echoes)
        if (X >= echo.x && X <= echo.x + echo.width)
            side = echo.side;
    const float value = X < s.x() + 2.0f + burst ? burstAt ((X - s.x() - 2.0f) / burst, burst)
                                                 : echoSumAt (echoes, look, burst, s.t, X, side);
    const float ly = pingPong ? laneY (side) : s.cy();
    drawGlowDot (s.g, { X, ly - value * scale }, s.c, 2.2f);
}

void space (const Scene& s, bool convolution)
{
    const float size = s.k (convolution ? 0 : 1), damp = s.k (convolution ? 1 : 3), mix = s.k (2);
    const float pre = s.k (convolution ? 3 : 4);
    const float start = s.x() + pre * 0.15f * s.w();
    const float length = std::max (6.0f, (size * 0.86f + 0.14f) * s.w());

    const int bars = std::max (12, (int) (s.w() / 3.0f));
    for (int i = 0; i < bars; ++i)
    {
        const float bx = hash01 (i) * (s.right() - start - 2.0f) + start + 2.0f;
        const float e = std::max (0.0f, 1.0f - (bx - start) / length);
        if (e <= 0.0f)
            continue;
        const float z = convolution ? hash01 (i + 57) * 0.65f + 0.35f
                                    : std::sin ((hash01 (i + 101) * 2.4f + 1.3f) * s.t + 1.7f * (float) i) * 0.45f + 0.55f;
        const float height = 0.94f * s.h() * e * z;
        fillBox (s.g, { bx, s.bottom() - height, 1.0f, height }, at (s.c, (mix * 0.42f + 0.1f) * (e * 0.4f + 0.6f)));
    }

    const auto envelope = [&] (float steepness)
    {
        juce::Path p;
        p.startNewSubPath (start, s.bottom() - 0.94f * s.h());
        const float c = std::min (start + length / steepness, s.right());
        p.lineTo (c, s.bottom() - std::max (0.0f, 1.0f - (c - start) * steepness / length) * 0.94f * s.h());
        if (c < s.right())
            p.lineTo (s.right(), s.bottom());
        return p;
    };
    const auto full = envelope (1.0f);
    const auto under = closedUnder (full, s.r, s.bottom());
    observePath (full);
    observePath (under);
    paintGlowingCurve (s.g, full, under, s.r.expanded (2.0f), at (s.c, mix * 0.45f + 0.55f));
    strokeFaint (s.g, envelope (damp * 2.5f + 1.0f), s.c, 0.55f);
}

void spectral (const Scene& s)
{
    const float shift = s.k (0), feedback = s.k (1), mix = s.k (2), tilt = s.k (5) - 0.5f;
    const float pitch = s.w() / 24.0f, offset = pitch * shift * 6.0f;
    for (int n = 0; n < 10; ++n)
    {
        const float bx = (2.0f * (float) n + 1.0f) * pitch + s.x();
        const float level = 0.8f / (0.25f * (float) n + 1.0f) + ((float) n / 10.0f - 0.4f) * tilt;
        const float hb = 0.8f * s.h() * juce::jlimit (0.08f, 1.0f, level);
        fillBox (s.g, { bx - 1.0f, s.bottom() - hb, 2.0f, hb }, guideInk ((juce::uint8) 76));
        float strength = 1.0f;
        for (int k = 1; k <= 4; ++k)
        {
            // Under a pixel of shift the copies would stand on the partial.
            if (strength <= 0.05f || offset < 1.0f || bx + (float) k * offset > s.right())
                break;
            const float height = (0.85f + 0.15f * std::sin ((float) k + 7.0f * (float) n + 5.0f * s.t)) * strength * hb
                                 * (mix * 0.7f + 0.3f);
            fillBox (s.g, { bx + (float) k * offset - 1.25f, s.bottom() - height, 2.5f, height },
                     at (s.c, k == 1 ? 1.0f : 0.55f), 1.0f);
            strength *= feedback;
        }
    }
}
} // namespace brevalon::fxpictures::painters
