#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The pop-up menu that pages and controls open where the pointer is.
//
// Message thread only.
namespace brevalon
{
// Shows the menu asynchronously at the pointer (a 1 x 1 target area) with the
// look-and-feel of the anchor or its nearest ancestor that has one, and calls
// the callback with the chosen item ID (0 when dismissed, and when the anchor
// has gone meanwhile).
void showMenuAtMouse (juce::PopupMenu menu, juce::Component& anchor, std::function<void (int)> callback);
} // namespace brevalon
