#pragma once

#include "ui/controls/Card.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BrevalonProcessor;

// The overlay that lists and edits the destinations of one modulation source,
// laid over the whole editor while it is open.
namespace brevalon
{
class ModulationAssignmentPanel : public juce::Component,
                                  private juce::Timer
{
public:
    explicit ModulationAssignmentPanel (BrevalonProcessor& processor);
    ~ModulationAssignmentPanel() override;

    // Opens the panel on source 0..51; any other index dismisses it.
    void showSource (int source);
    // Stops the timer, hides the panel, forgets the source and its rows.
    void dismiss();
    // Lists the routes of the panel's source.
    void rebuildRows();

    int getSource() const noexcept { return source; }
    const juce::String& getSourceId() const noexcept { return sourceId; }
    int rowCount() const noexcept { return rows; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void timerCallback() override;

    BrevalonProcessor& processor;
    Card card;
    int source = -1;
    juce::String sourceId;
    int rows = 0;
};
} // namespace brevalon
