// The drawing every modulator canvas shares.

#include "ui/pages/modulation/CanvasPainters.h"

#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>
#include <cstring>
#include <map>
#include <type_traits>

namespace brevalon
{
namespace
{
    // Shared by the curve, segment and band builders, so their points fall on the same x
    // positions.
    constexpr int stepsPerSegment = 24;
    // Start to start in pixels: a 7 px dash and a 4.5 px gap. flowPhase wraps on a multiple of
    // this.
    constexpr float dashSpacing = 11.5f;
    constexpr float dashLength = 7.0f;
    constexpr int piecesPerDash = 5;
    // The distance from either end of the path over which dashes fade, one and a half spacings.
    constexpr float dashFade = 17.25f;

    juce::Point<float> segmentPoint (const CurveNode& a, const CurveNode& b, float t, float curve, juce::Rectangle<float> r)
    {
        // x advances evenly with t; the curve bends the level alone.
        return canvasPoint (r, a.x + (b.x - a.x) * t, a.level + (b.level - a.level) * curves::shape (t, curve));
    }

    // The path flattened into points with their distances from the start.
    struct Flattened
    {
        std::vector<juce::Point<float>> points;
        // Kept as long as points and never decreasing, which the binary search in at depends on.
        std::vector<float> distances;

        explicit Flattened (const juce::Path& path)
        {
            juce::PathFlatteningIterator it (path, {}, 0.49f);
            float travelled = 0.0f;
            while (it.next())
            {
                const juce::Point<float> a (it.x1, it.y1), b (it.x2, it.y2);
                // A line normally starts where the last one ended, so its start is added only at
                // the beginning or after a jump between sub-paths. The length of such a jump
                // counts as travelled distance.
                if (points.empty() || points.back() != a)
                {
                    if (! points.empty())
                        travelled += points.back().getDistanceFrom (a);
                    points.push_back (a);
                    distances.push_back (travelled);
                }
                travelled += a.getDistanceFrom (b);
                points.push_back (b);
                distances.push_back (travelled);
            }
        }

        float length() const { return distances.empty() ? 0.0f : distances.back(); }

        // Finds the point at distance d by interpolating between the two neighbours, and clamps to
        // the path's ends. With distances 0, 10 and 30, d = 15 lies a quarter of the way from the
        // second point to the third. There must be at least one point; paintFlowingDashes checks
        // this first.
        juce::Point<float> at (float d) const
        {
            const auto it = std::lower_bound (distances.begin(), distances.end(), d);
            if (it == distances.begin())
                return points.front();
            if (it == distances.end())
                return points.back();
            const auto i = (size_t) std::distance (distances.begin(), it);
            const float span = distances[i] - distances[i - 1];
            const float t = span > 0.0f ? (d - distances[i - 1]) / span : 0.0f;
            return points[i - 1] + (points[i] - points[i - 1]) * t;
        }

        // Interpolates both ends and keeps the original points strictly between them, so a piece
        // follows bends instead of cutting across. Each call scans the whole list.
        juce::Path stretch (float from, float to) const
        {
            juce::Path p;
            p.startNewSubPath (at (from));
            for (size_t i = 0; i < distances.size(); ++i)
                if (distances[i] > from && distances[i] < to)
                    p.lineTo (points[i]);
            p.lineTo (at (to));
            return p;
        }
    };

    float emphasis()
    {
        // The limit keeps the factor in glowWidth between 1 and 3 and the one in glowAlpha between
        // 1 and 2.6.
        return juce::jlimit (0.0f, 2.0f, palette::get().curveEmphasis);
    }
} // namespace

float canvasLevelY (juce::Rectangle<float> r, float level)
{
    // Level 0.5 sits on the centre line, and 0 and 1 lie 42% of the height away from it. In a 100
    // px high area starting at 0, level 1 is at y = 8 and level 0 at y = 92.
    return r.getCentreY() - (2.0f * level - 1.0f) * r.getHeight() * 0.42f;
}

juce::Point<float> canvasPoint (juce::Rectangle<float> r, float x, float level)
{
    return { r.getX() + x * r.getWidth(), canvasLevelY (r, level) };
}

// Joins the nodes with 24 short lines per segment. A node's curve value shapes the segment that
// ends at it, so the first node's value has no effect here. Fewer than two nodes give an empty
// path.
juce::Path buildCurvePath (const std::vector<CurveNode>& nodes, juce::Rectangle<float> r)
{
    juce::Path path;
    if (nodes.size() < 2)
        return path;
    // Reserves the storage in one go, as the loop below appends many lines.
    path.preallocateSpace ((int) nodes.size() * stepsPerSegment * 3 + 3);
    path.startNewSubPath (canvasPoint (r, nodes[0].x, nodes[0].level));
    for (size_t i = 1; i < nodes.size(); ++i)
        for (int j = 1; j <= stepsPerSegment; ++j)
            path.lineTo (segmentPoint (nodes[i - 1], nodes[i], (float) j / (float) stepsPerSegment, nodes[i].curve, r));
    return path;
}

// Builds the one segment that ends at node i, so valid indices run from 1 to the last node and
// others give an empty path. The curve comes from the caller, not from the node, so a segment can
// be drawn with a bend other than its stored one.
juce::Path buildSegmentPath (const std::vector<CurveNode>& nodes, int i, float curve, juce::Rectangle<float> r)
{
    juce::Path path;
    if (i < 1 || i >= (int) nodes.size())
        return path;
    const auto& a = nodes[(size_t) i - 1];
    const auto& b = nodes[(size_t) i];
    path.startNewSubPath (canvasPoint (r, a.x, a.level));
    for (int k = 1; k <= stepsPerSegment; ++k)
        path.lineTo (segmentPoint (a, b, (float) k / (float) stepsPerSegment, curve, r));
    return path;
}

juce::Path segmentBandPath (const std::vector<CurveNode>& nodes, int i, float first, float second, juce::Rectangle<float> r)
{
    juce::Path path = buildSegmentPath (nodes, i, first, r);
    // This also guards the node accesses below, since buildSegmentPath returns an empty path for
    // an index out of range.
    if (path.isEmpty())
        return path;
    const auto& a = nodes[(size_t) i - 1];
    const auto& b = nodes[(size_t) i];
    // Runs backwards from the end node, so that the outline goes out along the first curve and
    // returns along the second, enclosing the area between them.
    for (int k = stepsPerSegment; k >= 0; --k)
        path.lineTo (segmentPoint (a, b, (float) k / (float) stepsPerSegment, second, r));
    path.closeSubPath();
    return path;
}

//==============================================================================
bool isMajorGridLine (int line, int divisions)
{
    if (divisions < 9)
        return true;
    return line % std::max (1, divisions / 4) == 0;
}

// Paints from back to front: background, columns, rows, then the centre line. The rows line up
// with canvasLevelY when levelScale is 0.42, the factor used there.
void paintCurveGrid (juce::Graphics& g, juce::Rectangle<float> r, bool bipolar, int columns, int rows, float levelScale,
                     float alpha, bool themed)
{
    const auto& p = palette::get();
    juce::Colour top, bottom;
    if (themed)
    {
        top = p.toneOverride;
        bottom = top.withMultipliedBrightness (1.0f / 1.03f);
    }
    else
    {
        const auto panel = palette::surfaceColour();
        top = palette::tinted (3, panel.interpolatedWith (p.gridLine, 0.4f));
        bottom = palette::tinted (3, panel.interpolatedWith (p.gridLine, 0.12f));
    }
    g.setGradientFill (draw::contrastGradient (top, r.getTopLeft(), bottom, r.getBottomLeft()));
    g.fillRoundedRectangle (r, p.controlCorner);

    const auto lineColour = [&] (int i, int divisions)
    { return p.gridLine.withMultipliedAlpha ((isMajorGridLine (i, divisions) ? 0.38f : 0.16f) * alpha); };

    // Guards the divisions below; a count of zero or less draws no column lines.
    columns = std::max (1, columns);
    for (int i = 1; i < columns; ++i)
    {
        g.setColour (lineColour (i, columns));
        g.fillRect (juce::Rectangle<float> (r.getX() + (float) i * r.getWidth() / (float) columns, r.getY(), 1.0f, r.getHeight()));
    }
    rows = std::max (1, rows);
    // Unlike the columns, the rows include both outer lines, because levelScale can place them
    // well inside the area.
    for (int i = 0; i <= rows; ++i)
    {
        const float level = (float) i / (float) rows;
        // Leaves the middle to the accent line drawn at the end. It is hit with an even row count,
        // such as i = 2 of 4.
        if (bipolar && std::abs (level - 0.5f) < 1.0e-6f)
            continue;
        const float y = r.getCentreY() - (2.0f * level - 1.0f) * levelScale * r.getHeight();
        // Drops lines that fall on the edge, such as the outermost ones at a levelScale of 0.5.
        if (y - r.getY() < 0.5f || r.getBottom() - y < 0.5f)
            continue;
        g.setColour (lineColour (i, rows));
        g.fillRect (juce::Rectangle<float> (r.getX(), y, r.getWidth(), 1.0f));
    }
    if (bipolar)
    {
        g.setColour (p.accentCool.withAlpha (0.2f));
        g.fillRect (juce::Rectangle<float> (r.getX(), r.getCentreY(), r.getWidth(), 1.0f));
    }
}

//==============================================================================
std::vector<DashPiece> flowingDashPieces (float length, float phase, float level, float alpha)
{
    std::vector<DashPiece> pieces;
    // The comparisons are negated so that NaN is turned away as well.
    if (! (level > 0.004f) || ! (length > 0.0f) || ! std::isfinite (phase))
        return pieces;
    const float start = std::fmod (phase, dashSpacing);
    // fmod keeps the sign, so a negative remainder is first moved up by one spacing. Starting one
    // spacing early lets a dash slide in from the path's start: phase 9 puts the first dash at
    // -2.5, of which 0 to 4.5 shows.
    for (float o = (start < 0.0f ? start + dashSpacing : start) - dashSpacing; o < length; o += dashSpacing)
    {
        for (int j = 0; j < piecesPerDash; ++j)
        {
            // Each piece is 1.4 px long and is cut to the path; those wholly outside end up with
            // to <= from and are skipped.
            const float from = std::max (0.0f, o + dashLength * (float) j / (float) piecesPerDash);
            const float to = std::min (length, o + dashLength * (float) (j + 1) / (float) piecesPerDash);
            if (! (to > from))
                continue;
            const float middle = (from + to) * 0.5f;
            const float m = juce::jlimit (0.0f, 1.0f, std::min (middle, length - middle) / dashFade);
            // The sine makes a dash soft at its tips, with factors of about 0.31, 0.81, 1, 0.81
            // and 0.31 over the five pieces. The polynomial in m is a smooth step towards the
            // path's ends: 8.625 px from an end m is 0.5 and the factor 0.5.
            const float strength = std::sin (((float) j + 0.5f) / (float) piecesPerDash * juce::MathConstants<float>::pi) * level
                                   * alpha * m * m * (3.0f - 2.0f * m);
            if (strength > 0.004f)
                pieces.push_back ({ from, to, strength });
        }
    }
    return pieces;
}

void paintFlowingDashes (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float phase, float level)
{
    if (! (level > 0.004f) || path.isEmpty())
        return;
    const Flattened flat (path);
    // Flattened::at needs points to read from, so a path without a line stops here.
    if (flat.points.size() < 2)
        return;
    // Pieces of one alpha (as the colour stores it) are stroked together.
    std::map<juce::uint8, juce::Path> byAlpha;
    // The strength already contains the colour's own alpha, so withAlpha replaces that alpha and
    // doesn't apply it twice. Keying by the stored 8-bit value bounds the number of strokes at
    // 256.
    for (const auto& piece : flowingDashPieces (flat.length(), phase, level, colour.getFloatAlpha()))
        byAlpha[colour.withAlpha (juce::jlimit (0.0f, 1.0f, piece.strength)).getAlpha()].addPath (flat.stretch (piece.from, piece.to));
    // Butt ends let neighbouring pieces meet without overlapping, which would show as darker seams
    // in translucent colours.
    const juce::PathStrokeType stroke (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    for (const auto& [alpha, pieces] : byAlpha)
    {
        g.setColour (colour.withAlpha (alpha));
        g.strokePath (pieces, stroke);
    }
}

//==============================================================================
void paintLinkRing (juce::Graphics& g, juce::Point<float> p, juce::Colour colour, bool active, float pulse)
{
    const auto disc = juce::Rectangle<float> (28.0f, 28.0f).withCentre (p);
    // The pulse affects an active ring alone. Over the 0 to 1 range of glowPulse the fill goes
    // from 0.14 to 0.24 and the rim from 0.9 to 1.
    g.setColour (colour.withAlpha (active ? 0.14f + 0.1f * pulse : 0.07f));
    g.fillEllipse (disc);
    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, active ? 0.9f + 0.1f * pulse : 0.45f)));
    g.drawEllipse (disc, active ? 2.0f : 1.2f);
}

void paintModulationHandle (juce::Graphics& g, juce::Point<float> p, juce::Colour colour, bool active, float range)
{
    const auto& pal = palette::get();
    // Half the handle's width: range 0 gives a handle 8 px wide, range 1 one of 24 px.
    const float w = juce::jlimit (0.0f, 1.0f, range) * 8.0f + 4.0f;
    const float h = active ? 6.0f : 4.0f;
    g.setColour (palette::isPresent (pal.toneOverride) ? pal.toneOverride : pal.graphBackground);
    // A backing plate 1 px larger on each side, drawn first to set the handle off from what lies
    // beneath.
    g.fillRoundedRectangle (p.x - w - 1.0f, p.y - h * 0.5f - 1.0f, 2.0f * w + 2.0f, h + 2.0f, pal.chipCorner);
    g.setColour (colour.withAlpha ((juce::uint8) (active ? 255 : 204)));
    g.fillRoundedRectangle (p.x - w, p.y - h * 0.5f, 2.0f * w, h, 2.0f);
    if (active)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 140));
        // Short ticks, 2.5 px long, that start 1.5 px beyond either end of the handle.
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (p.x - w - 4.0f, p.y - 0.5f, p.x - w - 1.5f, p.y + 0.5f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (p.x + w + 1.5f, p.y - 0.5f, p.x + w + 4.0f, p.y + 0.5f));
    }
}

//==============================================================================
juce::String formatEnvelopeTime (bool synced, double bpm, float t)
{
    // Zero, negative and NaN times end here.
    if (! (t > 0.0f))
        return "0";
    if (synced)
    {
        // t is in seconds in both modes. At 120 bpm, 0.5 s is one beat and reads "1.0 bt", while 4
        // s is 8 beats and reads "2.00 bar"; a bar counts as four beats. The tempo has a floor of
        // 1.
        const double beats = std::max (1.0, bpm) * (double) t / 60.0;
        if (beats < 4.0)
            return juce::String (beats, beats < 1.0 ? 2 : 1) + " bt";
        const double bars = beats / 4.0;
        return juce::String (bars, bars < 10.0 ? 2 : 1) + " bar";
    }
    // Precision drops as the number grows: 0.0053 gives "5.3 ms", 0.25 gives "250 ms" and 12.34
    // gives "12.3 s".
    if (t < 0.01f)
        return juce::String ((double) t * 1000.0, 1) + " ms";
    if (t < 1.0f)
        return juce::String (juce::roundToInt ((double) t * 1000.0)) + " ms";
    return juce::String ((double) t, t < 10.0f ? 2 : 1) + " s";
}

//==============================================================================
double canvasClockMs()
{
    // Shared by all callers without a lock, so calls must stay on one thread.
    static double offset = 0.0, last = 0.0;
    double now = ease::clockMs() + offset;
    // A backward jump of more than a second is absorbed by the offset, so animations carry on:
    // with last at 5000 and a raw clock of 200, the offset becomes 4800 and 5000 is returned.
    // Smaller steps back pass through.
    if (now < last - 1000.0)
    {
        offset += last - now;
        now = last;
    }
    last = now;
    return now;
}

float glowPulse()
{
    const double t = std::fmod (canvasClockMs(), 2400.0);
    // A raised cosine with a period of 2.4 s: 0 at the start, 1 after 1200 ms and back to 0,
    // without a jump at the wrap.
    return (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * t / 2400.0));
}

// Advances 7 px per second. The wrap at 11500 px is a whole number of spacings, so the dashes
// don't jump when it happens.
float flowPhase()
{
    // Whole dash periods dropped, so the phase keeps its precision as the clock grows.
    return (float) std::fmod (canvasClockMs() * 0.007, (double) dashSpacing * 1000.0);
}

bool isCanvasThemed()
{
    return palette::isPresent (palette::get().toneOverride);
}

float glowWidth (float width)
{
    return (emphasis() + 1.0f) * width;
}

float glowAlpha (float alpha)
{
    return juce::jlimit (0.0f, 1.0f, (emphasis() * 0.8f + 1.0f) * alpha);
}

// The mapper takes a time and a level and returns a canvas point. Times add up along the path, and
// hold lies between decay and release although it is the last argument: attack 0.1, decay 0.2,
// hold 0.3 and release 0.4 give x values of 0, 0.1, 0.3, 0.6 and 1. The path stays open.
juce::Path buildAdsrPath (const std::function<juce::Point<float> (float, float)>& mapper, float attack, float decay,
                          float sustain, float release, float hold)
{
    juce::Path path;
    path.startNewSubPath (mapper (0.0f, 0.0f));
    path.lineTo (mapper (attack, 1.0f));
    path.lineTo (mapper (attack + decay, sustain));
    path.lineTo (mapper (attack + decay + hold, sustain));
    path.lineTo (mapper (attack + decay + hold + release, 0.0f));
    return path;
}

//==============================================================================
void LayerKeyWriter::bits (float v)
{
    juce::uint32 b = 0;
    // Copies the bit pattern instead of converting the number, so even a tiny fractional change
    // alters the key.
    std::memcpy (&b, &v, sizeof (b));
    word (b);
}

void LayerKeyWriter::bits (double v)
{
    juce::uint64 b = 0;
    std::memcpy (&b, &v, sizeof (b));
    // A double takes two words, the low half first.
    word ((juce::uint32) b);
    word ((juce::uint32) (b >> 32));
}

void LayerKeyWriter::rect (juce::Rectangle<int> r)
{
    for (const int v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
        word ((juce::uint32) v);
}

void LayerKeyWriter::rect (juce::Rectangle<float> r)
{
    for (const float v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
        bits (v);
}

void LayerKeyWriter::nodes (const std::vector<CurveNode>& list)
{
    // The count goes in first, so that lists of different lengths can't run into the words that
    // follow and form the same key.
    word ((juce::uint32) list.size());
    for (const auto& n : list)
    {
        bits (n.x);
        bits (n.level);
        bits (n.curve);
        word ((juce::uint32) n.link);
    }
}

void LayerKeyWriter::palette()
{
    using Record = std::remove_reference_t<decltype (palette::get())>;
    // The raw copy below needs a record without copy logic of its own and a size of whole 32-bit
    // words.
    static_assert (std::is_trivially_copyable_v<Record> && sizeof (Record) % sizeof (juce::uint32) == 0);
    // The old size is noted before resize, and key.data() is read after it, because growing may
    // move the storage.
    const auto first = key.size();
    key.resize (first + sizeof (Record) / sizeof (juce::uint32));
    std::memcpy (key.data() + first, &palette::get(), sizeof (Record));
}
} // namespace brevalon
