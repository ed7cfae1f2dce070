#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The pop-up menu that pages and controls open where the pointer is.
//
// Message thread only.
namespace brevalon
{
// Shows the menu asynchronously with menuAtMouseOptions and the look-and-feel
// of the anchor or its nearest ancestor that has one, and calls the callback
// with the chosen item ID (0 when dismissed, and when the anchor has gone
// meanwhile).
void showMenuAtMouse (juce::PopupMenu menu, juce::Component& anchor, std::function<void (int)> callback);

// The options such a menu opens with: a 1 x 1 target area at the main mouse
// source's position, at least 180 px wide, one column, checked against the
// anchor's deletion. The position is in the same logical screen coordinates as
// the target area, so it is taken as JUCE gives it, whatever the desktop's
// global scale.
juce::PopupMenu::Options menuAtMouseOptions (juce::Component& anchor);
} // namespace brevalon
