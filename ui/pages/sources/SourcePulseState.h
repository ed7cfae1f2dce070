#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

class BrevalonProcessor;

namespace brevalon
{
// Whether a destination widget should pulse in a modulation source's colour
// because that source is being looked at elsewhere in the editor: the route
// into the destination hovered on the modulation routing page (on any drawer
// page), or the picked source while the drawer shows "MOD SOURCES". Each widget
// keeps one and asks every frame; the answer is cached until the route
// revision, the selected source, the drawer page or a hover text moves, so
// the per-frame call is a handful of comparisons.
//
// Use: in the frame callback repaint when the widget's own state changed, or
// when update and then frameDue are both true; in paint draw draw::sourcePulse
// in the colour of shownModSourceFor's source while update is true.
//
// Message thread only.
class SourcePulseState
{
public:
    // Whether the pulse shows now; a null processor never pulses.
    bool update (BrevalonProcessor* processor, const juce::String& destinationId);

    // Whether a pulse repaint may happen now: true at most once per frame
    // period (33, 16 or 8 ms by the frame-rate choice).
    bool frameDue();

    // The millisecond clock of frameDue (tests set their own).
    static inline std::uint32_t (*clockMs)() = &juce::Time::getMillisecondCounter;

private:
    bool cached = false;
    std::uint64_t routeRevisionSeen = 0;
    int selectedSourceSeen = -1;
    bool pageFlagSeen = false;
    bool result = false;
    juce::String drawerSourceSeen, matrixSourceSeen, matrixDestinationSeen, destinationSeen;
    std::uint32_t lastFrameMs = 0;
};
} // namespace brevalon
