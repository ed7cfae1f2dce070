/*
 * Draws an envelope from four normalised parameters and writes them back while a handle is
 * dragged. handlePoint turns values into pixels and editAt turns pixels back into values with the
 * same fractions, so the two must change together; hit testing and the curve build on handlePoint.
 * A press opens the host gestures of the handle's stages, a drag sets values inside them and the
 * release closes them. Parameter followers ask for repaints, and a timer watches the state
 * revision for changed nodes.
 */
#include "ui/controls/EnvelopeDisplay.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/shared/PageDrawing.h"

namespace brevalon
{
namespace
{
    // The plot's top left corner, 3 px right of and 6 px below the corner of the well, which
    // starts at 4, 4.
    constexpr float x0 = 7.0f, y0 = 10.0f;
}

EnvelopeDisplay::EnvelopeDisplay (juce::AudioProcessorValueTreeState& tree, const EnvelopeDisplaySpec& spec)
{
    const char* ids[] = { spec.attack, spec.decay, spec.sustain, spec.release };
    for (size_t i = 0; i < 4; ++i)
    {
        // A null or unknown ID leaves parameter and follower null: stage then reads 0, and set,
        // begin and end skip that stage.
        parameters[i] = ids[i] != nullptr ? tree.getParameter (juce::String::fromUTF8 (ids[i])) : nullptr;
        if (parameters[i] != nullptr)
            followers[i] = std::make_unique<ParameterFollower> (*parameters[i], [this] (float) { repaint(); });
    }
    for (auto& f : followers)
        if (f != nullptr)
            f->sendInitialUpdate();

    // Null when the tree belongs to another kind of processor; the curve is then drawn without
    // nodes.
    processor = dynamic_cast<BrevalonProcessor*> (&tree.processor);
    // The attack ID alone decides the row; the other three are not compared.
    if (spec.attack != nullptr)
        for (int e = 0; e < envelopeCount; ++e)
            if (juce::String::fromUTF8 (spec.attack) == envelopeIdTable[e][1])
                envelopeIndex = e;
    if (processor != nullptr && envelopeIndex >= 0)
    {
        // The present revision counts as seen, so the first tick asks for no repaint. The timer
        // starts only with a processor and a row, which is why timerCallback uses the processor
        // unchecked.
        stateSeen = processor->revisions.stateRevision.load();
        startTimer (50);
    }
}

EnvelopeDisplay::~EnvelopeDisplay()
{
    stopTimer();
}

void EnvelopeDisplay::timerCallback()
{
    // Drawn nodes change the state revision, not a parameter.
    const auto revision = processor->revisions.stateRevision.load();
    if (revision != stateSeen)
    {
        stateSeen = revision;
        repaint();
    }
}

// Merges the nodes into the handle points in one sweep over five stages, each a fifth of the
// node's x range. It relies on nodes in ascending x: one whose stage has already passed would hold
// j back and drop the rest.
std::vector<juce::Point<float>> EnvelopeDisplay::curvePoints() const
{
    const auto plot = plotBounds();
    const auto origin = handlePoint (0), a = handlePoint (1), d = handlePoint (2), r = handlePoint (3);
    const juce::Point<float> end (x0 + plot.getWidth(), y0 + plot.getHeight());

    // The stages of the curve: delay and hold take no width here; the user
    // nodes of each stage sit at their place in it.
    const juce::Point<float> stageStart[5] = { origin, origin, a, a, r };
    const juce::Point<float> stageEnd[5] = { origin, a, a, d, end };
    std::vector<CurveNode> nodes;
    if (processor != nullptr && envelopeIndex >= 0)
        nodes = processor->curveStore.envelopeNodes (envelopeIndex);

    std::vector<juce::Point<float>> points { origin };
    size_t j = 0;
    for (int stage = 0; stage < 5; ++stage)
    {
        while (j < nodes.size())
        {
            // An x of 0.7 gives 3.5, halfway through stage 3, between the attack and decay
            // handles. The cap below 1 keeps x = 1 in stage 4 instead of a sixth stage.
            const float scaled = juce::jlimit (0.0f, 0.99999f, nodes[j].x) * 5.0f;
            if ((int) std::floor (scaled) != stage)
                break;
            const float fraction = scaled - std::floor (scaled);
            const float x = stageStart[stage].x + (stageEnd[stage].x - stageStart[stage].x) * fraction;
            points.push_back ({ x, y0 + plot.getHeight() - plot.getHeight() * juce::jlimit (0.0f, 1.0f, nodes[j].level) });
            ++j;
        }
        if (stage == 1)
            points.push_back (a);
        else if (stage == 3)
        {
            // Both points share one height, so the line between them is the flat sustain.
            points.push_back (d);
            points.push_back (r);
        }
    }
    points.push_back (end);
    return points;
}

float EnvelopeDisplay::stage (int s) const
{
    auto* p = parameters[(size_t) s];
    return p != nullptr ? juce::jlimit (0.0f, 1.0f, p->getValue()) : 0.0f;
}

juce::Rectangle<float> EnvelopeDisplay::wellBounds() const
{
    return { 4.0f, 4.0f, std::max ((float) getWidth() - 8.0f, 0.0f), std::max ((float) getHeight() - 8.0f, 0.0f) };
}

juce::Rectangle<float> EnvelopeDisplay::plotBounds() const
{
    // Width less 14 and height less 16, held at 0 on the way: a component of 114 by 76 gets a plot
    // of 100 by 60.
    const float pw = std::max (std::max ((float) getWidth() - 8.0f, 0.0f) - 6.0f, 0.0f);
    const float ph = std::max (std::max (std::max ((float) getHeight() - 8.0f, 0.0f) - 6.0f, 0.0f) - 2.0f, 0.0f);
    return { x0, y0, pw, ph };
}

juce::Point<float> EnvelopeDisplay::handlePoint (int handle) const
{
    const auto plot = plotBounds();
    const float pw = plot.getWidth(), ph = plot.getHeight();
    // On a plot 100 px wide, attack runs from 8 to 42 px past x0. Decay adds 10 to 28 px up to a
    // limit of 70, and release sits from 90 back to 62.
    const juce::Point<float> a (x0 + pw * 0.08f + pw * 0.34f * stage (attack), y0);
    if (handle == 1)
        return a;
    // Sustain moves between 18% and 90% of the plot height, clear of both edges.
    const float dy = y0 + ph - ph * (0.18f + 0.72f * stage (sustain));
    const juce::Point<float> d (std::min (a.x + pw * (0.1f + 0.18f * stage (decay)), x0 + 0.7f * pw), dy);
    if (handle == 2)
        return d;
    if (handle == 3)
        return { std::max (x0 + pw - pw * (0.1f + 0.28f * stage (release)), d.x + 0.12f * pw), dy };
    return { x0, y0 + ph };
}

int EnvelopeDisplay::handleAt (juce::Point<float> p) const
{
    const float w = std::max ((float) getWidth() - 8.0f, 0.0f), h = std::max ((float) getHeight() - 8.0f, 0.0f);
    // Refuses points 8 px or so beyond the well before any distance is worked out.
    if (p.x < -4.0f || p.x >= w + 12.0f || p.y < -4.0f || p.y >= h + 12.0f)
        return 0;
    const float d1 = p.getDistanceSquaredFrom (handlePoint (1));
    const float d2 = p.getDistanceSquaredFrom (handlePoint (2));
    const float d3 = p.getDistanceSquaredFrom (handlePoint (3));
    // Capping the attack distance at 81, 9 px squared, makes the cap the limit for the other two
    // as well. With squared distances 100, 50 and 60, c1 is 81 and handle 2 wins.
    const float c1 = std::min (d1, 81.0f);
    if (std::min (c1, d2) > d3)
        return 3;
    if (c1 > d2)
        return 2;
    if (d1 < 81.0f)
        return 1;
    return 0;
}

void EnvelopeDisplay::set (int s, float value)
{
    // Needs a gesture opened by begin. The clamp holds a drag past the end of the range at the
    // limit, and the follower is given the value in the parameter's own units.
    if (auto& f = followers[(size_t) s])
        f->setValueAsPartOfGesture (parameters[(size_t) s]->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value)));
}

void EnvelopeDisplay::begin (int s)
{
    if (auto& f = followers[(size_t) s])
        f->beginGesture();
}

void EnvelopeDisplay::end (int s)
{
    if (auto& f = followers[(size_t) s])
        f->endGesture();
}

void EnvelopeDisplay::editAt (juce::Point<float> p)
{
    const auto plot = plotBounds();
    const float pw = plot.getWidth(), ph = plot.getHeight();
    // An empty plot would make the divisions below divide by zero.
    if (pw <= 0.0f || ph <= 0.0f)
        return;
    switch (dragged)
    {
        case 1:
            // Undoes handlePoint: on a plot 100 px wide, a pointer 25 px past x0 gives (25 - 8) /
            // 34 = 0.5.
            set (attack, (p.x - (x0 + 0.08f * pw)) / (0.34f * pw));
            break;
        case 2:
            // Measured from the attack handle, since the decay handle moves along with it.
            // Sustain, which sets this handle's height, is written by handle 3.
            set (decay, (p.x - (handlePoint (1).x + 0.1f * pw)) / (0.18f * pw));
            break;
        case 3:
            set (sustain, ((ph + y0 - p.y) / ph - 0.18f) / 0.72f);
            set (release, ((pw + x0 - p.x) / pw - 0.1f) / 0.28f);
            break;
        default:
            break;
    }
}

void EnvelopeDisplay::mouseMove (const juce::MouseEvent& e)
{
    const int h = handleAt (e.position);
    if (h != hovered)
    {
        hovered = h;
        setMouseCursor (h != 0 ? juce::MouseCursor::UpDownLeftRightResizeCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void EnvelopeDisplay::mouseExit (const juce::MouseEvent&)
{
    hovered = 0;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void EnvelopeDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Fixed until the release, so the drag keeps its handle even when the pointer crosses another.
    dragged = handleAt (e.position);
    if (dragged == 1)
        begin (attack);
    else if (dragged == 2)
        begin (decay);
    else if (dragged == 3)
    {
        // Handle 3 writes two parameters, so it needs two gestures, and mouseUp closes the same
        // pair.
        begin (sustain);
        begin (release);
    }
    // The press itself already edits, moving the handle towards the pointer; with no handle taken,
    // editAt does nothing.
    editAt (e.position);
    repaint();
}

void EnvelopeDisplay::mouseDrag (const juce::MouseEvent& e)
{
    editAt (e.position);
}

void EnvelopeDisplay::mouseUp (const juce::MouseEvent&)
{
    if (dragged == 1)
        end (attack);
    else if (dragged == 2)
        end (decay);
    else if (dragged == 3)
    {
        end (sustain);
        end (release);
    }
    dragged = 0;
    // No mouseMove arrives during a drag, so the hover is worked out again from where the pointer
    // ended.
    hovered = handleAt (getMouseXYRelative().toFloat());
    setMouseCursor (hovered != 0 ? juce::MouseCursor::UpDownLeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void EnvelopeDisplay::paint (juce::Graphics& g)
{
    paintGridWell (g, wellBounds(), 8, 4);
    const auto plot = plotBounds();
    const auto points = curvePoints();
    juce::Path curve;
    curve.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        curve.lineTo (points[i]);
    juce::Path area (curve);
    // The curve starts and ends on the bottom edge, so closing it gives the area beneath.
    area.closeSubPath();

    const auto colour = accentFor (this);
    paintFilledCurve (g, curve, area, plot, colour, 1.3f);
    // Drawn last, so the handles lie over the curve.
    for (int k = 1; k <= 3; ++k)
        draw::curveNode (g, handlePoint (k), colour, hovered == k || dragged == k, false, 1.0f);
}
} // namespace brevalon
