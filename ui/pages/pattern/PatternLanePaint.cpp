// Painting of the current automation lane: its scale, the other lanes' ghosts,
// the curve with its points and tension handles, a shape tool's preview, the
// erase wash, the lane's end and play line, and the footer's point ticks.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/modulation/Curves.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
// Draws the current automation lane from the page's state without changing the pattern. Curves are
// sampled through timing::evaluateLane at even steps over the visible ticks, so a line shows what
// the evaluator returns instead of simply joining the points. Painting runs from back to front:
// grid, other lanes, current curve and points, preview, erase band, shading, end handle and play
// line, all clipped to the lane; the footer ticks follow once the clip is lifted. In the sampled
// path, value 1 lies at the rectangle's top and 0 at its bottom, and steps must be above zero
// because it is a divisor.
juce::Path PatternPage::buildLanePath (const std::vector<LanePoint>& points, juce::Rectangle<float> v, int steps) const
{
    juce::Path path;
    const double span = viewTicks();
    for (int i = 0; i <= steps; ++i)
    {
        const double t = i * span / steps + viewStartTick;
        const float value = timing::evaluateLane (points.data(), (int) points.size(), t);
        const juce::Point<float> q { v.getX() + (float) i * v.getWidth() / (float) steps, v.getY() + v.getHeight() - v.getHeight() * value };
        if (i == 0)
            path.startNewSubPath (q);
        else
            path.lineTo (q);
    }
    return path;
}

void PatternPage::paintLaneArea (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto& a = laneArea;
    const auto& s = laneScaleArea;
    const int lane = currentLane();
    const auto colour = laneColour (lane);
    // Parameter names count lanes from 1, so lane 0 reads "lane1-bipolar". Here the flag changes
    // the labels, the centre line and the base of the fill, but not the height at which a value is
    // drawn.
    const bool bipolar = parameterValue ("lane" + juce::String (lane + 1) + "-bipolar") > 0.5f;

    draw::fieldBackdrop (g, a.toFloat(), p.controlCorner);
    if (! s.isEmpty())
    {
        g.setFont (fonts::forRole (fonts::Caption));
        const juce::Rectangle<int> labels { s.getX() + 3, s.getY() + 4, std::max (s.getWidth() - 6, 0), std::max (s.getHeight() - 8, 0) };
        g.setColour (p.textSecondary);
        g.drawText (bipolar ? "+1" : "1", labels, juce::Justification::topRight, false);
        g.drawText (bipolar ? "-1" : "0", labels, juce::Justification::bottomRight, false);
        g.setColour (colour);
        g.drawText ("P" + juce::String (lane + 1), labels, juce::Justification::centredRight, false);
    }

    {
        const juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (a);
        paintTimeGrid (g, a);
        if (bipolar)
        {
            g.setColour (p.outline.withAlpha (0.7f));
            g.fillRect ((float) a.getX(), (float) a.getY() + 6.0f + (float) (a.getHeight() - 12) * 0.5f, (float) a.getWidth(), 1.0f);
        }
        // The 6 px margin above and below leaves room for a whole point circle at value 0 or 1,
        // which reaches 4.8 px from its centre including half its outline.
        const juce::Rectangle<float> v { (float) a.getX(), (float) a.getY() + 6.0f, (float) a.getWidth(), (float) a.getHeight() - 12.0f };
        const juce::PathStrokeType thin (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

        if (laneOverlay)
            for (int other = 0; other < SequencerPattern::laneCount; ++other)
                if (other != lane && ! pattern.lanes[(size_t) other].empty())
                {
                    g.setColour (laneColour (other).withAlpha (0.28f));
                    // Ghosts take one sample per two pixels, half the detail of the current lane.
                    // The minimum of 2 keeps the divisor above zero in a very narrow area.
                    g.strokePath (buildLanePath (pattern.lanes[(size_t) other], v, std::max (2, a.getWidth() / 2)), thin);
                }

        const auto& points = pattern.lanes[(size_t) lane];
        if (! points.empty())
        {
            const auto path = buildLanePath (points, v, std::max (2, a.getWidth()));
            auto area = path;
            // A bipolar lane is filled towards its middle, so values under 0.5 fill upwards to the
            // centre line; other lanes fill down to the bottom.
            const float base = bipolar ? v.getBottom() - v.getHeight() * 0.5f : v.getBottom();
            area.lineTo (v.getRight(), base);
            area.lineTo (v.getX(), base);
            area.closeSubPath();
            g.setColour (colour.withAlpha (0.16f));
            g.fillPath (area);
            g.setColour (colour);
            g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

            const auto xOf = [this, &v] (int tick) { return v.getX() + (float) ((tick - viewStartTick) / viewTicks()) * v.getWidth(); };
            for (size_t i = 0; i < points.size(); ++i)
            {
                const auto& q = points[i];
                const float x = xOf (q.tick), y = v.getBottom() - q.value * v.getHeight();
                // Points slightly outside the view are still drawn, since their circles can reach
                // over the edge.
                if (x < v.getX() - 8.0f || x > v.getRight() + 8.0f)
                    continue;
                // Only segments of shape 0 get a tension handle. Above 14 px it fits between the
                // circles: 4 px for each point's radius plus the handle's 6 px width.
                if (i + 1 < points.size() && q.shape == 0 && xOf (points[i + 1].tick) - x > 14.0f)
                {
                    const auto& next = points[i + 1];
                    // The handle sits at the middle tick, at the height the tension gives there.
                    // Between values 0.2 and 0.8, an f of 0.5 puts it at 0.5, and an f of 0.25 at
                    // 0.35.
                    const float f = timing::tension (0.5f, q.tension);
                    const float hx = xOfTick ((q.tick + next.tick) * 0.5), hy = v.getBottom() - (q.value + (next.value - q.value) * f) * v.getHeight();
                    g.setColour (p.windowBackground);
                    g.fillEllipse (hx - 3.0f, hy - 3.0f, 6.0f, 6.0f);
                    g.setColour (colour.withAlpha (0.8f));
                    g.drawEllipse (hx - 3.0f, hy - 3.0f, 6.0f, 6.0f, 1.0f);
                }
                g.setColour (p.windowBackground);
                g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
                g.setColour (colour);
                g.drawEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f, 1.6f);
            }
        }

        const bool hovering = (float) a.getX() <= hoverPoint.x && hoverPoint.x < (float) a.getRight()
                              && (float) a.getY() <= hoverPoint.y && hoverPoint.y < (float) a.getBottom();
        // The preview is for tools that act on press, from Hold to Sine. It gives way to a running
        // gesture and to the length handle, which pressLane also tests first.
        if (laneTool > 1 && gesture.mode == GestureMode::None && hovering && ! isNearLaneEnd (hoverPoint))
        {
            const int start = std::max (0, (int) snapFloor (tickAtX (hoverPoint.x)));
            const int length = snapTicks(), end = start + length;
            const auto [low, high] = laneToolValues (laneValueAtY (hoverPoint.y));
            std::vector<LanePoint> preview;
            // The shape goes into a temporary vector through the same method the real stamp uses,
            // so the preview follows its points while the pattern stays untouched.
            stampLaneShape (preview, laneTool, start, end, low, high);
            const float x0 = xOfTick (start), x1 = xOfTick (end);
            g.setColour (colour.withAlpha (0.08f));
            g.fillRect (x0, (float) a.getY(), x1 - x0, (float) a.getHeight());
            const int steps = std::max (2, juce::roundToInt (x1 - x0));
            juce::Path shape;
            for (int i = 0; i <= steps; ++i)
            {
                // Sampling stops at the step's last tick, where the stamped ramps, triangle and
                // sine have their final point. With start 0 and length 24 the last sample is taken
                // at 23.
                const double t = std::min ((double) start + (double) i * length / steps, (double) end - 1);
                const float value = timing::evaluateLane (preview.data(), (int) preview.size(), t);
                const juce::Point<float> q { x0 + (float) i * (x1 - x0) / (float) steps, (float) a.getY() + 6.0f + (float) (a.getHeight() - 12) * (1.0f - value) };
                if (i == 0)
                    shape.startNewSubPath (q);
                else
                    shape.lineTo (q);
            }
            g.setColour (colour.withAlpha (0.6f));
            g.strokePath (shape, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        if (gesture.mode == GestureMode::EraseRange && selectionBand.getWidth() > 0 && selectionBand.getHeight() > 0)
        {
            g.setColour (p.alert.withAlpha (0.14f));
            g.fillRect (selectionBand);
        }

        const double laneLength = laneLengthTicks (lane);
        // Shading comes after the curve so that it also covers points past the lane's length, and
        // before the end handle so that the handle stays clear.
        shadeBeyond (g, a, laneLength);
        const float endX = xOfTick (laneLength);
        g.setColour (colour);
        g.fillRect (endX - 1.0f, (float) a.getY(), 2.0f, (float) a.getHeight());
        g.fillRect (endX - 4.0f, (float) a.getY(), 8.0f, 12.0f);

        const float trigger = parameterValue ("lane" + juce::String (lane + 1) + "-trigger");
        // Splits 0 to 1 into three equal choices: 0.2 gives 0, 0.5 gives 1, and 1.0 would give 3
        // but is held to 2.
        const int triggerChoice = trigger < 0.0f ? 0 : std::min ((int) (std::min (trigger, 1.0f) * 3.0f), 2);
        // With choice 0 a negative playTick overrides the lane's own position with -1. The other
        // two choices use the lane's own tick even then.
        paintPlayhead (g, a, playTick < 0.0 && triggerChoice == 0 ? -1.0 : lanePlayTicks[(size_t) lane]);
    }

    const auto& f = laneFooterArea;
    if (! f.isEmpty())
    {
        g.setColour (p.textSecondary.withAlpha (0.7f));
        // The lane's clip no longer applies here, so each tick mark is tested against the footer's
        // edges by hand.
        for (const auto& q : pattern.lanes[(size_t) lane])
            if (const float x = xOfTick (q.tick); x >= (float) f.getX() && x <= (float) f.getRight())
                g.fillRect (x, (float) f.getY() + 1.0f, 1.0f, 6.0f);
    }
}
} // namespace brevalon
