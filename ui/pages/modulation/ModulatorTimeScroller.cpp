// The envelope time scroller: its bar, buttons, track and thumb along the
// bottom of the plot, and the scrolls they make.

#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr int barHeight = 11;
    constexpr int buttonWidth = 11;
    constexpr int minimumPlotHeight = 33; // a plot this low or lower has no bar
    constexpr int minimumButtonBar = 37;  // a bar this narrow or narrower has no buttons
    constexpr int minimumThumb = 16;
} // namespace

bool ModulatorPanel::isEnvelopePage() const
{
    return currentEnvelopeModel() != nullptr;
}

bool ModulatorPanel::canScrollTime() const
{
    const auto* model = currentEnvelopeModel();
    // The 0.0001 margin keeps a rounding difference between span and limit from counting as hidden
    // time. When the whole range is in view the result is false, and scrollTimeToEnd then does
    // nothing.
    return model != nullptr && model->visibleSpan() + 0.0001f < model->scrollLimit();
}

juce::Rectangle<int> ModulatorPanel::timeBarFor (juce::Rectangle<int> plot)
{
    if (plot.getHeight() <= minimumPlotHeight)
        return {};
    return { plot.getX(), plot.getBottom() - barHeight, plot.getWidth(), barHeight };
}

juce::Rectangle<int> ModulatorPanel::timeButtonFor (juce::Rectangle<int> bar, bool right)
{
    // An empty rectangle contains no point, so on a narrow bar timeButtonAt falls through to -1.
    // At 38 pixels, the first width with buttons, the two of them leave a track of 16, just enough
    // for the smallest thumb.
    if (bar.getWidth() <= minimumButtonBar)
        return {};
    return right ? bar.withLeft (bar.getRight() - buttonWidth) : bar.withWidth (buttonWidth);
}

juce::Rectangle<int> ModulatorPanel::timeTrackFor (juce::Rectangle<int> bar)
{
    return bar.getWidth() > minimumButtonBar ? bar.reduced (buttonWidth, 0) : bar;
}

juce::Rectangle<int> ModulatorPanel::timeBarArea() const
{
    // Button, track and thumb areas all derive from this one, so on a page without an envelope
    // they come out empty too.
    return isEnvelopePage() ? timeBarFor (plotArea().toNearestInt()) : juce::Rectangle<int>();
}

juce::Rectangle<int> ModulatorPanel::timeButtonArea (bool right) const
{
    return timeButtonFor (timeBarArea(), right);
}

int ModulatorPanel::timeButtonAt (juce::Point<int> point) const
{
    if (timeButtonArea (false).contains (point))
        return 0;
    if (timeButtonArea (true).contains (point))
        return 1;
    return -1;
}

juce::Rectangle<int> ModulatorPanel::timeTrackArea() const
{
    return timeTrackFor (timeBarArea());
}

juce::Rectangle<int> ModulatorPanel::timeThumbArea() const
{
    const auto* model = currentEnvelopeModel();
    const auto track = timeTrackArea();
    if (model == nullptr || track.isEmpty())
        return {};
    const float span = model->visibleSpan(), limit = model->scrollLimit();
    const int tw = track.getWidth();
    // The thumb covers the share of the track that the view covers of the limit. With a track of
    // 200, a span of 1 and a limit of 4 it is 50 wide; a visible start of 1.5 is half of the
    // scrollable 3, which puts it 75 pixels in.
    const int width = std::max (minimumThumb, juce::roundToInt ((float) tw * juce::jlimit (0.0f, 1.0f, span / std::max (limit, 0.0001f))));
    const float where = juce::jlimit (0.0f, 1.0f, model->visibleStart() / std::max (limit - span, 0.0001f));
    return { track.getX() + juce::roundToInt ((float) std::max (0, tw - width) * where), track.getY(), width, track.getHeight() };
}

void ModulatorPanel::scrollTimeToThumb (int offset)
{
    auto* model = currentEnvelopeModel();
    // The offset counts pixels from the left end of the track, and this is the inverse of
    // timeThumbArea: with 150 pixels free and a range of 3, offset 75 scrolls to 1.5. A thumb that
    // fills the track leaves nothing to divide by, hence the early return.
    const int free = timeTrackArea().getWidth() - timeThumbArea().getWidth();
    if (model == nullptr || free <= 0)
        return;
    const float range = std::max (0.0f, model->scrollLimit() - model->visibleSpan());
    model->scrollTo ((float) juce::jlimit (0, free, offset) / (float) free * range);
    refreshSelection();
    repaintCanvas();
}

void ModulatorPanel::scrollTimeToEnd (bool toEnd)
{
    auto* model = currentEnvelopeModel();
    if (model == nullptr || ! canScrollTime())
        return;
    // The last start is the limit less the span, so that the view ends at the limit and does not
    // run past it.
    model->scrollTo (toEnd ? std::max (0.0f, model->scrollLimit() - model->visibleSpan()) : 0.0f);
    refreshSelection();
    repaintCanvas();
}
} // namespace brevalon
