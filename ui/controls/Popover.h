#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace brevalon
{
// The editor's overlay that shows one component (usually a popover card)
// anchored to another, and dismisses it on a click outside or on Escape. Each
// editor lays one over its whole content; while empty it lets every click
// through.
class Popover : public juce::Component
{
public:
    Popover();
    ~Popover() override;

    // The popover of the newest editor, or null.
    static Popover* current();
    // The popover in the same window as a component (the newest one when none is).
    static Popover* forComponent (const juce::Component& near);
    static int liveCount();

    void show (juce::Component& anchor, juce::Rectangle<int> anchorArea, std::unique_ptr<juce::Component> content,
               const void* owner, std::function<void()> onDismiss);
    void dismiss (bool animated);
    void positionContent();
    bool isShowing (const void* owner) const;

    juce::Component* getContent() const noexcept { return content.get(); }

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    std::unique_ptr<juce::Component> content;
    const void* owner = nullptr;
    std::function<void()> onDismiss;
    juce::WeakReference<juce::Component> anchor;
    juce::Rectangle<int> anchorArea;
};

// The three-dot button of a card header that opens its popover and marks when a
// parameter it watches differs from its default.
class MoreGlyph : public juce::Component,
                  private juce::Timer
{
public:
    explicit MoreGlyph (const juce::String& name);
    ~MoreGlyph() override;

    std::function<std::unique_ptr<juce::Component>()> makeContent;

    void open();
    void watch (juce::AudioProcessorValueTreeState& tree, const juce::StringArray& ids);
    bool anyChanged() const;
    bool isOpen() const;
    bool isChanged() const noexcept { return changed; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    std::vector<juce::RangedAudioParameter*> watched;
    bool hovered = false;
    bool changed = false;
};

// The chevron button that raises and lowers the drawer.
class RiseGlyph : public juce::Component
{
public:
    RiseGlyph();

    std::function<void()> onClick;
    void setRaised (bool shouldBeRaised);
    bool isRaised() const noexcept { return raised; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    bool raised = false;
    bool hovered = false;
};

// A row (or grid of `columns`) of selectable text segments; the owner answers
// onSelect with setSegments.
class SegmentRun : public juce::Component
{
public:
    SegmentRun();

    std::function<void (int)> onSelect;
    int columns = 0;
    juce::Colour colour;

    void setSegments (juce::StringArray labels, int selected);
    juce::Rectangle<int> segmentBounds (int index) const;
    int indexAt (juce::Point<int> p) const;
    int preferredWidth() const;
    int preferredHeight() const;
    const juce::StringArray& getSegments() const noexcept { return labels; }
    int getSelected() const noexcept { return selected; }
    int getHovered() const noexcept { return hovered; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    int perRow() const;
    int rowCount() const;

    juce::StringArray labels;
    int selected = 0;
    int hovered = -1;
};
} // namespace brevalon
