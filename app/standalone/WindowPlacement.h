#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where the standalone window opens, as far as the settings file decides it.
namespace brevalon::standalone
{
// The editor's design size and the widths it resizes between (half to four
// times the design width). Only whole-window sizes with the design aspect are
// ever restored by the editor; the window keeps those within this range.
inline constexpr int designWidth = 1236;
inline constexpr int designHeight = 736;
inline constexpr int smallestWidth = designWidth / 2;
inline constexpr int largestWidth = 4 * designWidth;

// What JUCE's window adds around the editor at most: its border (4 px a side when
// resizable) and its 26 px title bar.
inline constexpr int frameWidth = 2 * 4;
inline constexpr int frameHeight = 26 + 2 * 4;

// The value JUCE's window reads as "no position stored: centre the window".
inline constexpr int unsetPosition = -100;

// Makes the stored window size ("windowWidth", "windowHeight") and position
// ("windowX", "windowY") safe to read back, before JUCE's window and the editor
// read them:
// - a value that is not a whole number in the range of int is removed with its
//   partner, so the window is centred or keeps the editor's own size;
// - a size with the design aspect is limited to smallestWidth ... largestWidth
//   in width (its height following the aspect) and to what fits the user area
//   of its display;
// - a position is moved so that the window, at the stored size (or the design
//   size), lies inside the user area of the display it overlaps most (the last
//   display listed when it overlaps none, as JUCE's window picks it).
// Positions of -100 (centre), sizes without the design aspect (which the editor
// ignores) and missing keys are left as they are. Does nothing without displays.
void keepStoredWindowOnScreen (juce::PropertySet& settings,
                               const juce::Array<juce::Displays::Display>& displays);
} // namespace brevalon::standalone
