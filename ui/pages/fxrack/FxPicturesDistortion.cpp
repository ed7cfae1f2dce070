// The pictures of the distortion and dynamics effects: the waveshapers'
// transfer curves with a riding dot, the exciter's added harmonics, the crushed
// wave, the compressor's curve with the slot's level and the transient
// shaper's envelope before and after. The curves are the engine's own.

#include "ui/pages/fxrack/FxPictureKit.h"

#include "engine/voice/dsp/DriveKernels.h"
#include "engine/voice/dsp/SlotHelpers.h"

#include <cmath>

namespace brevalon::fxpictures::painters
{
using namespace kit;

namespace
{
    constexpr float distortionTwoPi = juce::MathConstants<float>::twoPi;
}

void drive (const Scene& s)
{
    // Knob 1 is split into five equal parts, giving types 0 to 4.
    const int type = choiceIndex (s.k (1), 5);
    // Gain runs from 1 to 12 for type 1 and from 1 to 31 for the others; at half knob that is 6.5
    // or 16.
    const float gain = s.k (0) * ((type == 1 ? 12.0f : 31.0f) - 1.0f) + 1.0f;
    const float bias = kernels::lerpClamped (s.k (5), -0.25f, 0.25f);
    drawTransferPicture (s.g, s.r, s.c, s.k (2), s.t,
                         [=] (float v) { return fxrack::driveShape (type, gain, v + bias); });
}

void ruin (const Scene& s)
{
    const int mode = choiceIndex (s.k (1), 3);
    // The knob is read as 0 to 48 dB: half way is 24 dB, a factor of about 15.8, and the end is
    // about 251.
    const float gain = std::pow (10.0f, s.k (0) * 48.0f / 20.0f);
    const float bias = kernels::lerpClamped (s.k (2), -1.0f, 1.0f);
    // The bias is added after the gain, so turning up the gain does not magnify the offset.
    drawTransferPicture (s.g, s.r, s.c, s.k (4), s.t, [=] (float v) { return fxrack::ruinShape (mode, gain * v + bias); });
}

void exciter (const Scene& s)
{
    const float drive = s.k (0), tone = s.k (1), mix = s.k (2), harm = s.k (3);
    // Dividing by 17 spaces sixteen bars evenly and leaves a gap of one pitch at either side.
    // lowest runs from 1 to 15, so the fundamental never gains anything and the 16th harmonic can
    // at every tone setting.
    const float pitch = s.w() / 17.0f, lowest = 1.0f + 14.0f * tone;
    for (int n = 1; n <= 16; ++n)
    {
        // Harmonic n is 1 / n as tall as the first, which takes 90 % of the height; half the bar
        // width is subtracted to centre it.
        const float bx = pitch * (float) n + s.x() - 1.5f, hb = 0.9f * s.h() / (float) n;
        fillBox (s.g, { bx, s.bottom() - hb, 3.0f, hb }, guideInk ((juce::uint8) 89), 1.0f);
        float added = 0.0f;
        if ((float) n > lowest)
        {
            const float wobble = 0.85f + 0.15f * std::sin (2.3f * (float) n + 7.0f * s.t);
            // harm moves the weight from odd to even harmonics: at 0 only odd ones are added, at 1
            // even ones get the full drive and odd ones 40 % of it.
            added = (n % 2 == 1 ? drive * (1.0f - 0.6f * harm) : drive * harm) * wobble;
        }
        // The tallest possible stack is the second harmonic, 0.45 plus 0.55 of the height, which
        // just fits the area.
        const float ha = 0.55f * s.h() * added * mix;
        // Additions of half a pixel or less are skipped, since their halo alone would show as a
        // blob.
        if (ha > 0.5f)
        {
            const float top = s.bottom() - hb - ha;
            fillBox (s.g, { bx - 2.0f, top - 2.0f, 7.0f, std::max (0.0f, ha + 4.0f) }, at (s.c, 0.22f), 2.0f);
            fillBox (s.g, { bx, top, 3.0f, ha }, s.c, 1.0f);
        }
    }
}

void crush (const Scene& s)
{
    const int bits = fxrack::crushBits (s.k (0));
    // The hold length is in cycles of the drawn wave: 49/256 with knob 1 at 0, down to 1/256 at 1.
    const float hold = ((1.0f - s.k (1)) * 48.0f + 1.0f) / 256.0f, mix = s.k (2), phase = 0.12f * s.t;
    const auto clean = curvePath (s.r, (int) s.w(),
                                  [&] (float u) { return std::sin ((phase + u) * distortionTwoPi) * 0.45f + 0.5f; });
    // Two samples per pixel of width keep the jumps between held steps nearly vertical.
    const auto crushed = curvePath (s.r, 2 * (int) s.w(), [&] (float u)
    {
        const float at = phase + u;
        // Rounding down to a multiple of hold freezes the sine at the start of its step. at
        // includes the phase, so the steps travel along with the wave.
        const float held = std::sin (std::floor (at / hold) * hold * distortionTwoPi);
        const float q = fxrack::crushQuantise (held, bits);
        return (q * mix + std::sin (at * distortionTwoPi) * (1.0f - mix)) * 0.45f + 0.5f;
    });
    drawBaseline (s.g, s.r, s.cy());
    strokeFaint (s.g, clean, s.c, 0.35f);
    drawGlowCurve (s.g, crushed, {}, s.r, s.c);
}

void squash (const Scene& s)
{
    const float threshold = kernels::lerpClamped (s.k (0), -48.0f, 0.0f), ratio = s.k (4), mix = s.k (2);
    const float side = std::min (1.6f * s.h(), s.w()), left = s.x() + (s.w() - side) * 0.5f;
    const juce::Rectangle<float> box (left, s.y(), side, s.h());
    const auto X = [&] (float d) { return (d + 60.0f) * side / 60.0f + left; };
    const auto Y = [&] (float d) { return s.bottom() - (juce::jlimit (-60.0f, 0.0f, d) + 60.0f) * s.h() / 60.0f; };
    // ratio is the share of the overshoot removed, from 0 (no change) to 1 (flat above the
    // threshold). With a threshold of -20 and ratio 0.75, an input of -8 comes out at -17.
    const auto out = [&] (float d) { return d <= threshold ? d : threshold + (d - threshold) * (1.0f - ratio); };
    // Dry and compressed are blended in decibels, not in amplitude.
    const auto drawn = [&] (float d) { return mix * out (d) + (1.0f - mix) * d; };

    strokeLine (s.g, { left, s.bottom() }, { left + side, s.y() }, guideInk (0.16f), 1.0f);
    fillBox (s.g, { X (threshold) - 0.5f, s.y(), 1.0f, s.h() }, guideInk (0.16f));

    juce::Path curve;
    curve.preallocateSpace (3 * 65);
    for (int i = 0; i <= 64; ++i)
    {
        const float d = (float) i * 60.0f / 64.0f - 60.0f;
        if (i == 0)
            curve.startNewSubPath (X (d), Y (drawn (d)));
        else
            curve.lineTo (X (d), Y (drawn (d)));
    }
    drawGlowCurve (s.g, curve, {}, box, s.c);

    // Below about -80 dB there is no dot. Levels from there up to -60 dB are held at the left end
    // of the curve.
    if (s.level > 0.0001f)
    {
        const float d = juce::jlimit (-60.0f, 0.0f, toDecibels (s.level));
        drawGlowDot (s.g, { X (d), Y (drawn (d)) }, s.c, 2.6f);
    }
}

void punch (const Scene& s)
{
    const float attack = s.k (0) * 2.0f - 1.0f, sustain = s.k (1) * 2.0f - 1.0f, mix = s.k (2), speed = s.k (3);
    // A linear rise over the first 6 % of the width, then a decay from 1 towards 0.45; both parts
    // meet at 1.
    const auto envelope = [] (float u) { return u < 0.06f ? u / 0.06f : 0.45f + 0.55f * std::exp (-(u - 0.06f) * 9.0f); };
    const auto input = curvePath (s.r, (int) s.w(), [&] (float u) { return 0.8f * envelope (u); });
    const auto shaped = curvePath (s.r, (int) s.w(), [&] (float u)
    {
        // k weighs attack against sustain: 1 up to the peak, then falling, faster with a higher
        // speed.
        const float k = std::exp (-std::max (0.0f, u - 0.06f) * (speed * 22.0f + 6.0f));
        // Attack scales by up to 2^1.4, about 2.6, and sustain by up to 2^0.9, about 1.9. With
        // both knobs centred the gain is 1 and the shaped curve equals the input.
        const float gain = std::exp2 ((1.0f - k) * sustain * 0.9f + k * attack * 1.4f);
        return juce::jlimit (0.0f, 1.0f, (mix * gain + (1.0f - mix)) * envelope (u) * 0.8f);
    });
    strokeFaint (s.g, input, s.c, 0.4f);
    drawGlowCurve (s.g, shaped, closedUnder (shaped, s.r, s.bottom()), s.r, s.c);
}
} // namespace brevalon::fxpictures::painters
