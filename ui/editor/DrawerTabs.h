#pragma once

#include "ui/editor/SourceCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class BrevalonProcessor;

// The bar above the drawer pages: a strip of draggable modulation-source chips
// over a row of page tabs. It is also the editor's one drag-and-drop container:
// every drag of a modulation source (from the strip, a macro knob's handle, the
// modulator panels and the pages) goes through startDrag, and what a drop
// target receives is the source's id text.
namespace brevalon
{
using StartDragFunction = std::function<void (const juce::String& description, juce::Component& source, const juce::Image& image)>;

class DrawerTabs : public juce::Component,
                   public juce::DragAndDropContainer
{
public:
    DrawerTabs (BrevalonProcessor& processor, const juce::StringArray& tabTexts, int initialTab);
    ~DrawerTabs() override;

    std::function<void (int tab)> onTabSelected;
    std::function<void (int source)> onAssignSource;
    std::function<void (const juce::String& sourceId)> onShowSource;
    std::function<void (int source)> onPickSource;

    // Makes a tab current (clamped) and reports it, also when it did not change.
    void selectTab (int index);
    int currentTab() const noexcept { return current; }
    int tabCount() const noexcept { return tabs.size(); }
    juce::TextButton* tabButton (int index) const { return tabs[index]; }

    // Starts a drag of a modulation source; ignored while a drag runs.
    void startDrag (const juce::String& description, juce::Component& source, const juce::Image& image);

    // Width kept free at the right end of the tab row.
    int rightReserve = 0;

    // A tab button's position, given to the strip to order its chips.
    struct TabAnchor
    {
        std::int32_t tab;
        float x, y, width, height;
    };

    class ModulationSourceStrip;
    class SourceHandle;

    ModulationSourceStrip& getStrip() noexcept { return *strip; }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

private:
    int margin() const;
    int stripHeight() const;
    int rowTop() const;

    juce::OwnedArray<juce::TextButton> tabs;
    std::unique_ptr<ModulationSourceStrip> strip;
    int current = 0;
    float wheelSum = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawerTabs)
};

// The chips of the modulation sources, ordered under the tabs where each is
// edited. A click jumps to the source's page, a double-click opens its
// assignment panel, a drag starts a source drag, hovering publishes the source.
class DrawerTabs::ModulationSourceStrip : public juce::Component,
                                          private juce::Timer
{
public:
    ModulationSourceStrip (BrevalonProcessor& processor, std::vector<SourceInfo>&& sources,
                           std::function<void (int)>&& onSelectTab, StartDragFunction&& onStartDrag);
    ~ModulationSourceStrip() override;

    std::function<void (int source)> onAssignSource;
    std::function<void (const juce::String& sourceId)> onShowSource;

    void setTabAnchors (std::vector<TabAnchor>&& anchors);

    struct SourceSlot
    {
        float x = 0.0f, y = 0.0f;
        float left = 0.0f, right = 0.0f;
        bool visible = false;
    };

    // The strip source under x (first in catalogue order), -1 for none.
    int sourceAt (float x) const;
    const std::vector<SourceInfo>& getSources() const noexcept { return sources; }
    const std::vector<SourceSlot>& getSlots() const noexcept { return slots; }
    int getSelected() const noexcept { return selected; }
    int getHover() const noexcept { return hover; }
    // Until when (juce::Time::getMillisecondCounterHiRes) a second press may
    // still make the last press on a chip a double click.
    double doubleClickPossibleUntilMs() const noexcept
    {
        return lastChipPressMs + (double) juce::MouseEvent::getDoubleClickTimeout();
    }

    // One chip centred at (x, y): selected chips are filled and outlined, others
    // fade in by level.
    static void paintSourceChip (juce::Graphics& g, const SourceInfo& source, juce::Point<float> centre, bool selected,
                                 float level);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void layoutSlots();
    void synchronise();
    void setHover (int index);

    BrevalonProcessor* processor;
    std::vector<SourceInfo> sources;
    std::vector<TabAnchor> tabAnchors;
    std::vector<SourceSlot> slots;
    std::function<void (int)> onSelectTab;
    StartDragFunction onStartDrag;
    int hover = -1;
    int pressed = -1;
    bool dragging = false;
    int selected = -1;
    int lastSelectedSource = -1;
    double lastChipPressMs = -1.0e9;
};

// The small chip of one source on a macro knob: drag it onto a destination, or
// click it to see its routes.
class DrawerTabs::SourceHandle : public juce::Component,
                                 private juce::Timer
{
public:
    SourceHandle (BrevalonProcessor& processor, DrawerTabs& tabs, const SourceInfo& info);
    ~SourceHandle() override;

    const SourceInfo& getInfo() const noexcept { return *info; }
    bool isSelected() const noexcept { return selected; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    int sourceIndex() const;

    BrevalonProcessor* processor;
    DrawerTabs* tabs;
    const SourceInfo* info;
    bool hovered = false;
    bool dragging = false;
    bool selected = false;
};

// The handle of the catalogue row with that id; null when no row has it.
std::unique_ptr<DrawerTabs::SourceHandle> makeSourceHandle (DrawerTabs& tabs, BrevalonProcessor& processor,
                                                            const juce::String& id);
} // namespace brevalon
