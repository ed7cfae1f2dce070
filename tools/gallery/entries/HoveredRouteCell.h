#pragma once

#include "ui/shared/HoveredRoute.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brevalon::gallery
{
// Paints its child while a route into a destination is hovered on the
// routing page, as that page would have it (for the pulse of a destination).
class HoveredRouteCell : public juce::Component
{
public:
    HoveredRouteCell (std::unique_ptr<juce::Component> child, HoveredRoute route)
        : content (std::move (child)), hovered (std::move (route))
    {
        addAndMakeVisible (*content);
        setSize (content->getWidth(), content->getHeight());
    }
    void paint (juce::Graphics&) override
    {
        saved = hoveredRoute;
        hoveredRoute = hovered;
    }
    void paintOverChildren (juce::Graphics&) override { hoveredRoute = saved; }

private:
    std::unique_ptr<juce::Component> content;
    HoveredRoute hovered, saved;
};
} // namespace brevalon::gallery
