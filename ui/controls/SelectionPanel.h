#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brevalon
{
// The editor's pop-up chooser for long choice lists. A transparent component
// over the whole editor that, when opened, grows out of the rectangle of the
// control that opened it into a list of items (with a column of group headings
// in grouped mode) and closes after one pick or a click elsewhere. While closed
// it lets every click through. Each editor makes one; any control finds the one
// of its window.
class SelectionPanel : public juce::Component,
                       public juce::Timer
{
public:
    struct Group
    {
        juce::String heading;
        juce::StringArray labels;
        std::vector<bool> enabled; // empty, or an index beyond it: enabled
    };

    SelectionPanel();
    ~SelectionPanel() override;

    // The newest panel, or null; the panel in the same window as a component.
    static SelectionPanel* instance();
    static SelectionPanel* forComponent (const juce::Component& near);

    // Opens the panel from anchor (in the panel's coordinates); ignored while it
    // is open or closing, and without groups. onChoose gets the flat index of
    // the chosen item (its index within its group plus the label counts of the
    // groups before it). A transparent accent means the panel's own accent.
    void open (juce::Rectangle<int> anchor, bool grouped, juce::String title, std::vector<Group> groups,
               juce::String current, std::function<void (int)> onChoose, std::function<void()> onClose,
               juce::Colour accent);
    void close();
    bool isOpen() const noexcept { return opened; }
    bool isClosing() const noexcept { return closing; }

    // Columns for the next grouped opening (the effect rack uses 3).
    int nextColumns = 1;

    // Layout of the current state (the panel's coordinates).
    int columnCount() const;
    int rowCount() const;
    int visibleItemCount() const { return columnCount() * rowCount(); }
    juce::Rectangle<float> targetBounds() const;
    juce::Rectangle<float> panelBounds() const;
    juce::Rectangle<float> headingBounds (int heading) const;
    juce::Rectangle<float> itemBounds (int visibleIndex) const;

    float getProgress() const noexcept { return progress; }
    float getFade() const noexcept { return fade; }
    int getCurrentGroup() const noexcept { return currentGroup; }
    int getScroll() const noexcept { return scroll; }
    int getHoveredItem() const noexcept { return hoveredItem; }

    // One animation step at a time (the timer's callback uses the clock).
    void step (double nowMs);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    int labelCount (int group) const;
    int largestGroup() const;
    bool itemEnabled (int item) const;
    int flatIndex (int item) const;
    juce::Colour outlineAccent() const;
    void startTimerAtFrameRate();

    std::function<void (int)> onChoose;
    std::function<void()> onClose;
    juce::Rectangle<int> anchor;
    juce::String title;
    juce::String current;
    juce::Colour accent;
    std::vector<Group> groups;
    bool grouped = false;
    int columns = 1;
    bool opened = false;
    bool closing = false;
    float progress = 0.0f;
    float fade = 1.0f;
    double lastTick = 0.0;
    juce::Rectangle<int> paintedArea;
    int currentGroup = 0;
    int hoveredHeading = -1;
    int hoveredItem = -1;
    int scroll = 0;
};
} // namespace brevalon
