/*
 * Draws a rotary dial in two steps: the slider's state, the palette and the measures are first
 * gathered into one flat record, and the painter then works from that record alone. The dial can
 * be painted directly, or through the kept-picture store with the bytes of the record as its key.
 * Anything new that changes the pixels must therefore become part of the record, or two different
 * dials would share a key.
 */
#include "ui/lookandfeel/Dial.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/KeptPicture.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace brevalon
{
namespace
{
    // Takes alpha on a 0..255 scale, not 0..1, rounding and clamping it; the cast selects the byte
    // overload of withAlpha.
    juce::Colour withAlphaByte (juce::Colour c, float alpha)
    {
        return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha)));
    }

    // Angles are in radians, clockwise from the top, as in JUCE's arcs: 0 gives the point straight
    // above the centre, a quarter turn the one to its right.
    juce::Point<float> onRing (juce::Point<float> centre, float radius, float angle)
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    bool flagHere (const juce::Component& c, const juce::Identifier& id)
    {
        return getFlag (c, id) || (c.getParentComponent() != nullptr && getFlag (*c.getParentComponent(), id));
    }
} // namespace

void dial::configureKnob (juce::Slider& slider, bool pie)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setVelocityBasedMode (false);
    // The last argument stops a modifier key from switching velocity mode back on during a drag.
    slider.setVelocityModeParameters (1.0, 1, 0.0, false);
    // The final true makes a drag stop at the ends of the range instead of wrapping round.
    slider.setRotaryParameters (pie ? pieStartAngle : startAngle, pie ? pieEndAngle : endAngle, true);
}

// How brightly lamp j of 0..14 is lit, from 0 to 1. The lit span runs from the origin (the start,
// or the middle when bipolar) to the position, and the next lamp beyond it fades in. At position
// 0.25, which is 3.5 lamp steps, lamps 0 to 3 are full, lamp 4 is at 0.5 and lamp 5 is dark.
float dial::lampLevel (int j, float position, bool bipolar)
{
    const float o = bipolar ? 0.5f : 0.0f;
    const float lo = std::min (position, o), hi = std::max (position, o);
    // Without this the lamp at the origin would stay lit while the value rests there.
    if (hi - lo <= 0.004f)
        return 0.0f;
    const float f = (float) j / 14.0f;
    // The small tolerance keeps a lamp exactly at an end of the span lit despite float rounding.
    if (lo - 0.0001f <= f && f <= hi + 0.0001f)
        return 1.0f;
    const float distance = std::min (std::abs (f - lo), std::abs (f - hi)) * 14.0f;
    return juce::jlimit (0.0f, 1.0f, 1.0f - distance);
}

juce::Path dialPointerPath (juce::Rectangle<float> bounds, float angle)
{
    // The knob's radius; the factors below place the pointer between 0.3 and 0.84 of it.
    const float k = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f * palette::get().knobScale;
    juce::Path segment;
    segment.startNewSubPath (0.0f, -0.3f * k);
    segment.lineTo (0.0f, -0.84f * k);
    juce::Path stroked;
    juce::PathStrokeType (std::max (0.15f * k, 1.6f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (stroked, segment);
    // The pointer is built upright around (0, 0), so it has to be rotated before it is moved to
    // the centre.
    stroked.applyTransform (juce::AffineTransform::rotation (angle).translated (bounds.getCentre()));
    return stroked;
}

namespace
{
    // Everything a dial is drawn from: the palette, the measures and the
    // colours worked out from the slider's state. Two dials with equal looks
    // draw the same pixels.
    struct DialLook
    {
        Palette colours;
        juce::Rectangle<float> bounds;
        float pos = 0.0f, a0 = 0.0f, a1 = 0.0f, hover = 0.0f;
        juce::uint32 ink = 0;
        juce::uint32 enabled = 1, lamps = 0, bipolar = 0; // four-byte members only: no padding between them
    };

    DialLook lookOf (juce::Slider& slider, juce::Rectangle<float> bounds, float pos, float a0, float a1, float hover,
                     bool enabled)
    {
        DialLook look;
        look.colours = palette::get();
        look.bounds = bounds;
        look.pos = pos;
        look.a0 = a0;
        look.a1 = a1;
        look.hover = hover;
        look.enabled = enabled ? 1 : 0;
        // Either bipolar flag counts, but only on the slider itself, while lampRing and dialInk
        // may also sit on its parent.
        look.bipolar = getFlag (slider, props::bipolar) || getFlag (slider, props::pieDialBipolar) ? 1 : 0;
        look.lamps = flagHere (slider, props::lampRing) ? 1 : 0;
        auto ink = dimIfModuleOff (&slider, colourProperty (slider, props::dialInk).value_or (look.colours.accent));
        // Replaces the ink altogether, so a disabled dial looks the same whether or not its module
        // is switched off.
        if (! enabled)
            ink = look.colours.surfaceTextSecondary.withMultipliedAlpha (0.55f);
        look.ink = ink.getARGB();
        return look;
    }

    const juce::Identifier keptDialProperty { "brevalonKeptDial" };

    void paintDial (juce::Graphics& g, const DialLook& look)
    {
        const auto& p = look.colours;
        const auto bounds = look.bounds;
        const float pos = look.pos, a0 = look.a0, a1 = look.a1, hover = look.hover;
        const bool enabled = look.enabled != 0, bipolar = look.bipolar != 0, lamps = look.lamps != 0;
        const float R = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f;
        if (R <= 0.0f)
            return;
        const auto centre = bounds.getCentre();
        const float lw = std::max (R * p.trackWidth, 2.0f);
        const float r = R - std::max (0.12f * R, 2.0f) * p.ringInset / 2.0f;
        const float angle = a0 + (a1 - a0) * pos;
        // Halfway between the end angles, matching the 0.5 that lampLevel uses as the bipolar
        // origin.
        const float origin = bipolar ? (a0 + a1) / 2.0f : a0;
        const juce::Colour ink (look.ink);
        const bool light = palette::brightness (p.surface) > 0.5f;

        const auto unlit = light ? p.surfaceText : juce::Colours::white;
        // Track alpha on the 0..255 scale so that hover can scale it: 0.2 gives 51, and a fully
        // hovered lamp 51 * 1.6, rounded to 82.
        const float a = (float) juce::roundToInt (juce::jlimit (0.0f, 1.0f, p.trackAlpha) * 255.0f);
        const auto lit = lighten (ink, 1.0f / (1.0f + 0.12f * hover));

        if (lamps)
        {
            const float d = 2.0f * std::max (0.66f * lw, 1.15f);
            for (int j = 0; j <= 14; ++j)
            {
                const auto c = onRing (centre, r, a0 + (a1 - a0) * (float) j / 14.0f);
                const auto lamp = juce::Rectangle<float> (d, d).withCentre (c);
                g.setColour (withAlphaByte (unlit, std::min (255.0f, a * (1.0f + 0.6f * hover))));
                g.fillEllipse (lamp);

                // The lit lamp is painted over the unlit one, so a partial level blends between
                // the two.
                const float level = dial::lampLevel (j, pos, bipolar);
                if (level > 0.01f)
                {
                    if (enabled)
                    {
                        g.setColour (ink.withAlpha ((0.2f + 0.08f * hover) * level));
                        // Grows the lamp by 0.45 d on each side, a halo 1.9 times its diameter.
                        g.fillEllipse (lamp.expanded (0.9f * d / 2.0f));
                    }
                    g.setColour (lit.withAlpha (ink.getFloatAlpha() * level));
                    g.fillEllipse (lamp);
                }
            }
        }
        else
        {
            const juce::PathStrokeType stroke (lw, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            juce::Path track;
            track.addCentredArc (centre.x, centre.y, r, r, 0.0f, a0, a1, true);
            g.setColour (withAlphaByte (unlit, std::min (255.0f, a * (1.0f + 0.7f * hover))));
            g.strokePath (track, stroke);

            if (std::abs (angle - origin) > 0.001f)
            {
                juce::Path value;
                // Ordered by angle because a bipolar value can lie on either side of the origin.
                value.addCentredArc (centre.x, centre.y, r, r, 0.0f, std::min (angle, origin), std::max (angle, origin), true);
                if (enabled)
                {
                    g.setColour (ink.withAlpha (juce::jlimit (0.0f, 1.0f, 0.09f * hover + p.glowAlpha)));
                    g.strokePath (value, juce::PathStrokeType (2.8f * lw, juce::PathStrokeType::curved,
                                                               juce::PathStrokeType::rounded));
                }
                g.setColour (lit);
                g.strokePath (value, stroke);
            }
        }

        if (bipolar)
        {
            // Marks the origin across the track. The knob is drawn later and covers whatever part
            // reaches under it.
            g.setColour (withAlphaByte (unlit, std::min (255.0f, a * 2.2f)));
            g.drawLine ({ onRing (centre, r - 1.4f * lw, origin), onRing (centre, r + 1.4f * lw, origin) }, 1.2f);
        }

        // The knob.
        const float k = 2.0f * R * p.knobScale;
        const auto knob = juce::Rectangle<float> (k, k).withCentre (centre);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, p.knobShadowAlpha) * 255.0f)));
        // Slightly larger than the knob and shifted down, so the shadow shows mainly below its
        // edge.
        g.fillEllipse (knob.translated (0.0f, 1.4f).expanded (0.8f));

        auto body = light ? p.knobBodyLight : p.surface.interpolatedWith (juce::Colours::white, p.knobLift);
        body = lighten (body, 1.0f / (1.0f + 0.1f * hover));
        if (! enabled)
            body = body.withSaturation (0.0f);
        g.setGradientFill (juce::ColourGradient (lighten (body, 1.0f / 1.07f), knob.getX(), knob.getY(),
                                                 darken (body, 1.0f / 1.06f), knob.getX(), knob.getBottom(), false));
        g.fillEllipse (knob);
        // A white sheen on the outline, fading to nothing at half height.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 33), knob.getX(), knob.getY(),
                                                 juce::Colours::white.withAlpha ((juce::uint8) 0), knob.getX(),
                                                 knob.getCentreY(), false));
        // Inset by half the line width so the outline stays within the knob.
        g.drawEllipse (knob.reduced (0.5f), 1.0f);

        g.setColour (p.dialPointer.withMultipliedAlpha (enabled ? 0.95f : 0.45f));
        g.fillPath (dialPointerPath (bounds, angle));
    }
} // namespace

void draw::dial (juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> bounds, float pos,
                 float a0, float a1, float hover, bool enabled)
{
    paintDial (g, lookOf (slider, bounds, pos, a0, a1, hover, enabled));
}

void draw::keptDial (juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> bounds, float pos,
                     float a0, float a1, float hover, bool enabled)
{
    // The record is copied as raw bytes below, which is only valid for a trivially copyable type.
    // Padding would carry undefined bytes and could make equal looks differ.
    static_assert (std::is_trivially_copyable_v<DialLook>);
    const auto look = lookOf (slider, bounds, pos, a0, a1, hover, enabled);
    // The size is rounded up to whole 32-bit words, so 10 bytes would take 3; the zero fill gives
    // any spare bytes a fixed value.
    kept::Key key ((sizeof (DialLook) + sizeof (juce::uint32) - 1) / sizeof (juce::uint32), 0);
    std::memcpy (key.data(), &look, sizeof (DialLook));
    // The painter holds the record by reference, so it may only run during this call.
    kept::draw (g, slider, keptDialProperty, key, [&look] (juce::Graphics& picture) { paintDial (picture, look); });
}

int dial::keptDialPaints (const juce::Slider& slider)
{
    // Must name the same property as keptDial, or the count would not be that of the dial's
    // picture.
    return kept::paints (slider, keptDialProperty);
}
} // namespace brevalon
