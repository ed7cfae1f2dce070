#pragma once

#include "ui/pages/PlaceholderPage.h"

#include <functional>
#include <memory>
#include <vector>

class BrevalonProcessor;

// A modulator panel: the pages of the envelopes, the LFOs or the key trackers,
// one page per entry, with its page column and the layout settings its owner
// sets after construction.
namespace brevalon
{
class ModulatorPanel : public PlaceholderPage
{
public:
    struct Entry
    {
        juce::String title; // tab title
        juce::String id;    // the modulation source the page stands for ("lfo1"); empty for none
    };

    ModulatorPanel (BrevalonProcessor& processor, std::vector<Entry> entries);

    int pageCount() const noexcept { return (int) entries.size(); }
    int currentPage() const noexcept { return current; }
    const Entry& entry (int page) const { return entries[(size_t) page]; }

    // Switches to a page (ignored when out of range).
    void selectPage (int page, bool notify);
    // Switches to the page whose entry has the id; false when none has it.
    bool selectPageById (const juce::String& id);

    // The slot of the side-by-side panels (-2 left, -1 right), set after the bounds.
    void setSplitSlot (int slot);
    int getSplitSlot() const noexcept { return splitSlot; }

    // Re-reads the selected node and its readouts.
    void refreshSelection();
    // Every page's curve reloads its nodes from the processor's state.
    void reloadCurves();

    // Layout settings; each re-lays out and repaints.
    void setControlRowLimit (int rows);
    void setSideColumn (bool shown);
    void setPageColumnRight (bool right);
    void setPageListColumns (int columns);
    int getControlRowLimit() const noexcept { return controlRowLimit; }
    bool hasSideColumn() const noexcept { return sideColumn; }
    bool hasPageColumnRight() const noexcept { return pageColumnRight; }
    int getPageListColumns() const noexcept { return pageListColumns; }

    // A hidden page has no tab; the panel keeps a visible page current.
    void setPageHidden (int page, bool hidden);
    bool isPageHidden (int page) const;

    std::function<void (int source)> onAssignSource;
    std::function<void (const juce::String& description, juce::Component& source, const juce::Image& image)> onStartDrag;

private:
    void showCurrentTitle();

    BrevalonProcessor& processor;
    std::vector<Entry> entries;
    std::vector<bool> hidden;
    int current = 0;
    int splitSlot = 0;
    int controlRowLimit = 5;
    bool sideColumn = false;
    bool pageColumnRight = false;
    int pageListColumns = 0;
};

std::unique_ptr<ModulatorPanel> makeModulatorPanel (BrevalonProcessor& processor, std::vector<ModulatorPanel::Entry> entries);

namespace specs
{
    std::vector<ModulatorPanel::Entry> lfoEntries();
    std::vector<ModulatorPanel::Entry> trackerEntries();
    std::vector<ModulatorPanel::Entry> envelopeEntries();
} // namespace specs
} // namespace brevalon
