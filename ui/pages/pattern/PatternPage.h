#pragma once

#include "ui/pages/PlaceholderPage.h"

#include <functional>

class BrevalonProcessor;

// The drawer's "PATTERN" page: the sequencer pattern, its lanes and the
// arpeggiator.
namespace brevalon
{
class PatternPage : public PlaceholderPage
{
public:
    explicit PatternPage (BrevalonProcessor& processor);

    // The expanded (full-height) state; a change is reported through
    // onExpandedChanged and re-lays out the page.
    void setExpanded (bool expanded);
    bool isExpanded() const noexcept { return expanded; }

    // "sequencer", "lane1" to "lane4" and "arp" show that section; other
    // texts return false.
    bool showSection (const juce::String& name);
    const juce::String& getSection() const noexcept { return section; }

    // Stages a view from words joined by "+".
    void showDevView (const juce::String& view);

    std::function<void (bool expanded)> onExpandedChanged;
    std::function<void (const juce::String& description, juce::Component& source, const juce::Image& image)> onStartDrag;

private:
    bool expanded = false;
    juce::String section { "sequencer" };
};
} // namespace brevalon
