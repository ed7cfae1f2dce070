#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brevalon
{
// The closed hand shown while something is dragged (JUCE's DraggingHandCursor).
// On Linux JUCE 7.0.5 decodes its own picture of that hand with a GIF reader
// that indexes before its buffer; this draws the same 16 x 16 hand from its
// pixels instead, with the same hot spot. Message thread only.
juce::MouseCursor draggingHandCursor();

// The hand's picture: black outline, white inside, the rest transparent.
juce::Image draggingHandImage();
} // namespace brevalon
