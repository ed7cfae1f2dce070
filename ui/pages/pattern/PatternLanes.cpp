// Editing the automation lanes with the pointer.

#include "ui/pages/pattern/PatternPage.h"

namespace brevalon
{
void PatternPage::pressLane (const juce::MouseEvent&)
{
    gesture.mode = GestureMode::None;
}

void PatternPage::startLaneDrag (const juce::MouseEvent&) {}
void PatternPage::updateLaneGesture (juce::Point<float>, const juce::ModifierKeys&) {}
void PatternPage::clickLane() {}
void PatternPage::eraseLaneRange() {}
void PatternPage::longPressLane() {}

juce::MouseCursor::StandardCursorType PatternPage::laneCursorAt (juce::Point<float>) const
{
    return juce::MouseCursor::CrosshairCursor;
}
} // namespace brevalon
