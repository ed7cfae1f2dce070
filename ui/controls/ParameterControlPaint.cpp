// Painting of the parameter control: the self-drawn fields, the row stepper,
// the placeholder and the modulation display over the children (source drag
// highlight, route pulse, drop wash, route arcs on the knob ring, the ghost).

#include "ui/controls/ParameterControl.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Whether a component and its ancestors are visible: what "showing" means
    // while painting (asking the window whether it is minimised would be a
    // round trip to the window system for every paint).
    bool isVisibleUpTheTree (const juce::Component& component)
    {
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return true;
    }

    // Sorts the two angles, so callers may pass them in either order, as the ghost arc does when
    // it runs back from the knob.
    juce::Path arcPath (juce::Point<float> centre, float radius, float from, float to)
    {
        juce::Path p;
        p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, std::min (from, to), std::max (from, to), true);
        return p;
    }

    // Moves each edge in by half a pixel, so that a one-pixel outline, stroked half inside and
    // half outside its rectangle, falls on whole pixels. Sizes stop at zero for tiny fields.
    juce::Rectangle<float> lessHalf (juce::Rectangle<float> r)
    {
        return { r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f), std::max (r.getHeight() - 1.0f, 0.0f) };
    }

    // The excursion of a route split at zero: {negative part, positive part}.
    std::pair<juce::Range<float>, juce::Range<float>> routeParts (const IncomingModRoute& r, BrevalonProcessor* processor)
    {
        float mn = r.min, mx = r.max;
        if (isSourceBipolar (processor, modSourceIndex (r.source)))
        {
            // A bipolar source swings from -1 to 1, so the limits are stretched to match: 0
            // becomes -1, 0.5 becomes 0 and 1 stays 1.
            mn = 2.0f * mn - 1.0f;
            mx = 2.0f * mx - 1.0f;
        }
        // A negative amount swaps which product is larger, hence the min and max below. A bipolar
        // route over 0 to 1 with amount 0.5 gives -0.5 to 0 and 0 to 0.5. A one-way route over 0.5
        // to 1 with amount 0.4 gives 0.2 to 0.4 and an empty negative part at zero.
        const float p = r.amount * mx, q = r.amount * mn;
        const juce::Range<float> negative (std::min ({ p, q, 0.0f }), std::min (std::max (p, q), 0.0f));
        const juce::Range<float> positive (std::max (std::min (p, q), 0.0f), std::max ({ p, q, 0.0f }));
        return { negative, positive };
    }
} // namespace

//==============================================================================
juce::Rectangle<int> ParameterControl::knobRingBounds() const
{
    if (knob == nullptr)
        return {};
    // In this component's coordinates. The two-pixel margin leaves some room for the drag
    // highlight, which can reach past the ring.
    return knob->getBounds().reduced (2);
}

float ParameterControl::knobAngle() const
{
    if (knob == nullptr)
        return 0.0f;
    const auto rotary = knob->getRotaryParameters();
    const float proportion = (float) knob->valueToProportionOfLength (knob->getValue());
    // The knob's own mapping gives the proportion, so skewed ranges are respected. With ends at 4
    // and 8 radians, a proportion of 0.25 gives 5.
    return rotary.startAngleRadians + (rotary.endAngleRadians - rotary.startAngleRadians) * juce::jlimit (0.0f, 1.0f, proportion);
}

void ParameterControl::paint (juce::Graphics& g)
{
    if (parameter == nullptr)
    {
        // Without a parameter a faint outline below the band marks the place. Returning here
        // matters, because paintSelfDrawn() reads the parameter without testing it.
        const auto& p = palette::get();
        const int i = inset(), b = band();
        g.setColour (p.outline.withMultipliedAlpha (0.5f));
        g.drawRoundedRectangle (juce::Rectangle<int> (i, b + i, getWidth() - 2 * i, getHeight() - 2 * i - b).toFloat(), 3.0f, 1.0f);
        return;
    }
    if (isSelfDrawn())
        paintSelfDrawn (g);
    else if (isRowStepper())
        stepperChrome (g);
}

// Paints from back to front: chrome, value bar, centre tick, modulation, then the text, which
// stays readable because nothing is drawn over it here.
void ParameterControl::paintSelfDrawn (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto field = lessHalf (valueFieldBounds().toFloat());
    juce::Colour ink;
    // A compact field on a drawer gets a well and an accent outline that strengthens on hover.
    // Other fields, including those with flush sides, take the shared chrome, which also supplies
    // the ink.
    if (compact && onDrawerSurface (this) && ! getFlag (*this, props::flushSides))
    {
        const auto accent = accentFor (this);
        draw::well (g, field, std::max (p.controlCorner, p.chipCorner));
        if (hovered)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 31));
            g.fillRoundedRectangle (field, std::max (p.controlCorner, p.chipCorner));
        }
        g.setColour (accent.withAlpha (hovered ? 0.85f : 0.42f));
        g.drawRoundedRectangle (lessHalf (field), p.controlCorner, 1.0f);
        ink = dimIfModuleOff (this, p.textPrimary.withAlpha ((juce::uint8) 230));
    }
    else
    {
        ink = paintFieldChrome (g, this, field, false).ink;
    }

    const auto inner = field.reduced (1.5f, 0.0f);
    const float value = juce::jlimit (0.0f, 1.0f, parameter->getValue());
    const auto xAt = [&inner] (float v) { return inner.getX() + inner.getWidth() * juce::jlimit (0.0f, 1.0f, v); };

    if (hoverCaption && valueBar)
    {
        // The bar grows from the middle when centred and from the left edge otherwise. Centred at
        // value 0.3 with an inner width of 100, it runs from 30 to 50. Bars of half a pixel or
        // less are left out.
        const float origin = centred ? 0.5f : 0.0f;
        const float x0 = xAt (std::min (value, origin)), x1 = xAt (std::max (value, origin));
        if (x1 - x0 > 0.5f)
        {
            const auto accent = accentFor (this);
            const auto bar = juce::Rectangle<float> (x0, inner.getY() + 1.5f, x1 - x0, std::max (0.0f, inner.getHeight() - 3.0f));
            g.setColour (accent.withAlpha ((juce::uint8) 41));
            g.fillRoundedRectangle (bar, std::max (0.0f, p.controlCorner - 1.5f));
            g.setColour (accent.withAlpha ((juce::uint8) 217));
            g.fillRect (bar.withTop (bar.getBottom() - 1.5f));
        }
    }

    if (centred)
    {
        g.setColour (p.textSecondary.withAlpha ((juce::uint8) 89));
        g.fillRect (juce::Rectangle<float> (1.0f, 3.0f).withCentre ({ field.getCentreX(), field.getBottom() - 1.5f }));
    }

    paintFieldModulation (g, field);

    g.setColour (ink);
    g.setFont (fonts::forRole (fonts::Control));
    // The muted colour applies only at rest and only when the field text really is the caption;
    // hovering or pressing keeps the normal ink.
    const bool showCaption = hoverCaption && shownFieldText() == captionText && ! hovered && ! pressed;
    if (showCaption)
        g.setColour (dimIfModuleOff (this, p.textSecondary));
    g.drawFittedText (displayCase (this, shownFieldText()), field.toNearestInt().reduced (3, 0), juce::Justification::centred, 1, 0.6f);
}

void ParameterControl::paintFieldModulation (juce::Graphics& g, juce::Rectangle<float> field)
{
    // This return also guarantees that front() further down has a route to read.
    if (incomingRoutes.empty())
        return;
    const auto inner = field.reduced (1.5f, 1.5f);
    const float value = juce::jlimit (0.0f, 1.0f, parameter->getValue());
    const auto xAt = [&inner] (float v) { return inner.getX() + inner.getWidth() * juce::jlimit (0.0f, 1.0f, v); };

    for (const auto& route : incomingRoutes)
    {
        // The span is an offset around the value, and each end is limited to the field separately:
        // value 0.8 with a span of -0.1 to 0.4 covers 0.7 to 1. A span lying wholly past an end
        // still leaves a one-pixel mark.
        const auto span = modulationSpan (route.amount, route.source, processor, route.min, route.max);
        const float x0 = xAt (value + span.x), x1 = xAt (value + span.y);
        g.setColour (modSourceColourFor (route.source, false).withAlpha (route.shown ? 0.95f : 0.55f));
        g.fillRect (juce::Rectangle<float> (x0, inner.getY(), std::max (x1 - x0, 1.0f), 2.0f));
    }

    // The ghost is an offset of either sign, so the wash sorts its two ends while the bright
    // marker stays on the modulated one. Offsets under 0.0001 count as none.
    if (std::abs (ghostValue) >= 1.0e-4f)
    {
        const auto source = shownSource.isNotEmpty() ? shownSource : incomingRoutes.front().source;
        const auto colour = modSourceColourFor (source, false);
        const float x0 = xAt (value), x1 = xAt (value + ghostValue);
        g.setColour (colour.withAlpha ((juce::uint8) 51));
        g.fillRect (juce::Rectangle<float> (std::min (x0, x1), inner.getY(), std::abs (x1 - x0), inner.getHeight()));
        g.setColour (colour.withAlpha ((juce::uint8) 230));
        g.fillRect (juce::Rectangle<float> (x1 - 0.75f, inner.getY(), 1.5f, inner.getHeight()));
    }
}

void ParameterControl::stepperChrome (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto field = valueFieldBounds();
    const auto zones = selectorZones (field);
    const float corner = getFlag (*this, props::squareCorners) ? 0.0f : p.controlCorner;

    if (getFlag (*this, props::flushSides))
    {
        g.setColour (fieldFillColour (this));
        g.fillRect (juce::Rectangle<int> (0, field.getY(), getWidth(), field.getHeight()));
    }
    else
    {
        draw::well (g, field.toFloat(), corner);
    }

    const auto accent = accentFor (this);
    for (int arrow = 0; arrow < 2; ++arrow)
    {
        const auto zone = (arrow == 0 ? zones.back : zones.forward).toFloat();
        // Index 0 is the back arrow and 1 the forward arrow; any other value in hotRowArrow leaves
        // both unlit.
        const bool hot = hotRowArrow == arrow;
        if (hot)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 36));
            g.fillRoundedRectangle (zone.reduced (1.5f, 2.5f), p.chipCorner);
        }
        drawStepArrow (g, zone, arrow == 1, hot ? p.textPrimary : p.textSecondary);
    }

    const auto t = zones.text.toFloat();
    const juce::Rectangle<float> textZone (t.getX() + 4.0f, t.getY() + 1.0f, std::max (0.0f, t.getWidth() - 8.0f),
                                           std::max (0.0f, t.getHeight() - 2.0f));
    const auto colour = dimIfModuleOff (this, stepper->findColour (juce::ComboBox::textColourId));
    const auto text = stepper->getText();
    const juce::String separator = juce::String::fromUTF8 (" \xc2\xb7 ");
    const int at = text.indexOf (separator);
    const float th = textZone.getHeight();
    // Text with a separator is split at the first one if the height allows: at 20 pixels the top
    // line gets 11.6 and the bottom one 8.4. The fonts shrink to fit but do not grow. Below 15
    // pixels everything stays on one line.
    if (at >= 0 && th >= 15.0f)
    {
        auto top = fonts::forRole (fonts::Control);
        top.setHeight (std::min (top.getHeight(), 0.58f * th));
        auto bottom = fonts::forRole (fonts::Caption);
        bottom.setHeight (std::min (bottom.getHeight(), 0.42f * th));
        g.setColour (colour);
        drawSelectorText (g, *stepper, text.substring (0, at), textZone.withHeight (0.58f * th), top);
        g.setColour (colour.withMultipliedAlpha (0.65f));
        drawSelectorText (g, *stepper, text.substring (at + separator.length()),
                          textZone.withTrimmedTop (0.58f * th), bottom);
    }
    else
    {
        g.setColour (colour);
        drawSelectorText (g, *stepper, text, textZone, fonts::forRole (fonts::Control));
    }

    if (rowArrowsHovered)
    {
        g.setColour (accent.withAlpha (0.6f));
        g.drawRoundedRectangle (lessHalf (field.toFloat()), corner, 1.0f);
    }
}

//==============================================================================
void ParameterControl::paintOverChildren (juce::Graphics& g)
{
    if (parameter == nullptr)
        return;
    const auto& p = palette::get();
    const auto whole = getLocalBounds().toFloat();

    // A control with a destination id lights up while a source is dragged; once dropHover is set,
    // the wash further down replaces this highlight.
    if (draggedModSource.isNotEmpty() && destinationId.isNotEmpty() && ! dropHover)
    {
        const auto colour = modSourceColourFor (draggedModSource, false);
        if (knob != nullptr)
        {
            const auto b = knobRingBounds().toFloat();
            const float R = std::min (b.getWidth(), b.getHeight()) / 2.0f;
            // The formulas for lw and r match those in paintKnobModulation() and must change with
            // them, or the highlight no longer fits the ring. With R = 20, a track width of 0.1
            // and a ring inset of 1, lw is 2, r is 18.8 and disc is 21.3, which is 1.5 pixels
            // outside the track.
            const float lw = std::max (R * p.trackWidth, 2.0f);
            const float r = R - std::max (0.12f * R, 2.0f) * p.ringInset / 2.0f;
            const float disc = r + lw / 2.0f + 1.5f;
            const auto area = juce::Rectangle<float> (2.0f * disc, 2.0f * disc).withCentre (b.getCentre());
            g.setColour (colour.withAlpha ((juce::uint8) 26));
            g.fillEllipse (area);
            g.setColour (colour.withAlpha ((juce::uint8) 178));
            g.drawEllipse (area.reduced (0.6f), 1.2f);
        }
        else
        {
            const auto area = whole.reduced (1.0f);
            g.setColour (colour.withAlpha ((juce::uint8) 20));
            g.fillRoundedRectangle (area, p.controlCorner);
            g.setColour (colour.withAlpha ((juce::uint8) 153));
            g.drawRoundedRectangle (area.reduced (0.5f), p.controlCorner, 1.0f);
        }
    }

    // Kinds 5 to 7 get no pulse here, even when one of their routes is highlighted.
    if (anyRouteHighlighted (incomingRoutes) && (kind < 5 || kind > 7))
        draw::sourcePulse (g, whole, modSourceColourFor (shownModSourceFor (processor, destinationId), false), p.controlCorner, this);

    if (dropHover)
    {
        // The wash reaches two pixels past the field but is cut to the component's own bounds.
        if (isSelfDrawn() || isRowStepper())
            draw::dropTargetWash (g, *this, valueFieldBounds().toFloat().expanded (2.0f).getIntersection (whole), p.controlCorner);
        else
            draw::dropTargetWash (g, *this, whole, p.controlCorner);
    }

    if (knob != nullptr)
        paintKnobModulation (g);
}

void ParameterControl::paintKnobModulation (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto b = knobRingBounds().toFloat();
    const float R = std::min (b.getWidth(), b.getHeight()) / 2.0f;
    if (R <= 1.0f)
        return;
    const auto centre = b.getCentre();
    const auto rotary = knob->getRotaryParameters();
    const float a0 = rotary.startAngleRadians, a1 = rotary.endAngleRadians;
    // Limits the proportion first, so a modulated value outside 0 to 1 rests on the end of the
    // ring.
    const auto angleAt = [a0, a1] (float v) { return a0 + (a1 - a0) * juce::jlimit (0.0f, 1.0f, v); };
    const float lw = std::max (R * p.trackWidth, 2.0f);
    const float r = R - std::max (0.12f * R, 2.0f) * p.ringInset / 2.0f;
    const float value = juce::jlimit (0.0f, 1.0f, (float) knob->valueToProportionOfLength (knob->getValue()));
    // Butt ends stop exactly at the given angle; rounded ones would make an excursion look longer
    // than it is.
    const juce::PathStrokeType stroke (lw, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    for (const auto& route : incomingRoutes)
    {
        const auto span = modulationSpan (route.amount, route.source, processor, route.min, route.max);
        // Cuts the offset so that value plus offset stays within 0 to 1: at value 0.8, -0.1 to 0.4
        // becomes -0.1 to 0.2. The uncut span is still needed below to detect an overrun.
        const float low = std::max (span.x, -value), high = std::min (span.y, 1.0f - value);
        if (route.shown && high - low >= 1.0e-4f)
        {
            g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, p.dialShapeB)));
            g.strokePath (arcPath (centre, r, angleAt (value + low), angleAt (value + high)),
                          juce::PathStrokeType (p.dialShapeA + p.dialShapeC, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }

        const auto colour = modSourceColourFor (route.source, route.hovered).withAlpha (route.shown ? 1.0f : 0.52f);
        const auto [negative, positive] = routeParts (route, processor);
        for (const auto& part : { negative, positive })
        {
            // Cut to the ring like the backing above. Empty parts, such as the negative side of a
            // one-way route with a positive amount, drop out at the length test.
            const float from = std::max (part.getStart(), -value), to = std::min (part.getEnd(), 1.0f - value);
            if (to - from < 1.0e-4f)
                continue;
            // The side the amount points to is drawn at full strength, the opposite side fainter.
            // A bipolar route with amount 0.5 is strong above the value and weak below it; with
            // -0.5 the two change places.
            const bool withSign = (part.getStart() < 0.0f) == (route.amount < 0.0f);
            g.setColour (colour.withMultipliedAlpha (withSign ? 1.0f : 0.46f));
            g.strokePath (arcPath (centre, r, angleAt (value + from), angleAt (value + to)), stroke);
        }

        // Where the shown route runs past an end of the ring, a mark that
        // whitens toward that end.
        if (route.shown)
            for (const bool top : { false, true })
            {
                // The small margin keeps rounding errors from marking a route that ends exactly on
                // the limit.
                const bool cut = top ? span.y > 1.0f - value + 1.0e-4f : span.x < -value - 1.0e-4f;
                if (! cut)
                    continue;
                const float end = top ? a1 : a0;
                const float direction = top ? -1.0f : 1.0f;
                const float stepAngle = (a1 - a0) * 0.012f;
                for (int k = 0; k < 5; ++k)
                {
                    // Five strokes start at the same end, each shorter, wider and whiter than the
                    // one before, so their overlap forms the gradient. Lengths fall from 5 steps
                    // to 1.1, a step being 1.2 percent of the sweep, while the share of white
                    // rises from 0.14 to 0.7.
                    const float length = stepAngle * (1.0f - 0.195f * (float) k) * 5.0f;
                    const auto c = colour.withAlpha (250.0f / 255.0f).interpolatedWith (juce::Colours::white, (0.2f + 0.2f * (float) k) * 0.7f);
                    g.setColour (c);
                    g.strokePath (arcPath (centre, r, end, end + direction * length),
                                  juce::PathStrokeType (lw * (0.7f + 0.06f * (float) k), juce::PathStrokeType::curved, juce::PathStrokeType::butt));
                }
            }
    }
    // The arcs are painted over the knob, so its pointer is painted again on top of them; without
    // routes there is no need.
    if (! incomingRoutes.empty() && ! isPie())
        paintDialPointer (g, b, knobAngle(), knob->isVisible() && isVisibleUpTheTree (*this));

    if (std::abs (ghostValue) >= 1.0e-4f && ! incomingRoutes.empty())
    {
        const float ghostAngle = angleAt (value + ghostValue);
        const float u = isPie() ? std::max (0.17f * R, 1.8f) : std::max (0.12f * R, 2.0f) * p.ringInset;
        const auto source = shownSource.isNotEmpty() ? shownSource : incomingRoutes.front().source;
        const auto colour = modSourceColourFor (source, false);
        const float knobAt = angleAt (value);
        const float radius = R - u / 2.0f;
        if (std::abs (ghostAngle - knobAt) > 0.001f)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 153));
            g.strokePath (arcPath (centre, radius, knobAt, ghostAngle),
                          juce::PathStrokeType (u * 0.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        // Angles start at twelve o'clock and grow clockwise, hence sine for x and minus cosine for
        // y: angle 0 is straight above the centre.
        const juce::Point<float> point (centre.x + radius * std::sin (ghostAngle), centre.y - radius * std::cos (ghostAngle));
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 140), point, colour.withAlpha (0.0f),
                                                 point.translated (2.4f * u, 0.0f), true));
        // The width of 4.8u is twice the gradient's radius of 2.4u, so the glow has faded out at
        // the circle's edge.
        g.fillEllipse (juce::Rectangle<float> (4.8f * u, 4.8f * u).withCentre (point));
        g.setColour (colour.interpolatedWith (juce::Colours::white, 0.45f));
        g.fillEllipse (juce::Rectangle<float> (1.3f * u, 1.3f * u).withCentre (point));
        if (! isPie())
        {
            // The layer fades the finished pointer as a whole, so overlapping shapes within it do
            // not show through.
            g.beginTransparencyLayer (0.35f);
            paintDialPointer (g, b, ghostAngle, true);
            g.endTransparencyLayer();
        }
    }
}
} // namespace brevalon
