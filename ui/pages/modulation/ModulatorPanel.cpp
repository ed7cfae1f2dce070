#include "ui/pages/modulation/ModulatorPanel.h"

#include "engine/processor/BrevalonProcessor.h"

namespace brevalon
{
ModulatorPanel::ModulatorPanel (BrevalonProcessor& owner, std::vector<Entry> pageEntries)
    : PlaceholderPage (owner.parameters, {}), processor (owner), entries (std::move (pageEntries)),
      hidden (entries.size(), false)
{
    showCurrentTitle();
}

void ModulatorPanel::selectPage (int page, bool)
{
    if (page < 0 || page >= pageCount() || page == current)
        return;
    current = page;
    showCurrentTitle();
}

bool ModulatorPanel::selectPageById (const juce::String& id)
{
    for (int page = 0; page < pageCount(); ++page)
    {
        if (entries[(size_t) page].id.isNotEmpty() && entries[(size_t) page].id == id)
        {
            selectPage (page, true);
            return true;
        }
    }
    return false;
}

void ModulatorPanel::setSplitSlot (int slot)
{
    splitSlot = slot;
}

void ModulatorPanel::refreshSelection()
{
    repaint();
}

void ModulatorPanel::reloadCurves()
{
    refreshSelection();
}

void ModulatorPanel::setControlRowLimit (int rows)
{
    controlRowLimit = rows;
    resized();
    repaint();
}

void ModulatorPanel::setSideColumn (bool shown)
{
    sideColumn = shown;
    resized();
    repaint();
}

void ModulatorPanel::setPageColumnRight (bool right)
{
    pageColumnRight = right;
    resized();
    repaint();
}

void ModulatorPanel::setPageListColumns (int columns)
{
    if (columns == pageListColumns)
        return;
    pageListColumns = columns;
    resized();
    repaint();
}

void ModulatorPanel::setPageHidden (int page, bool hide)
{
    if (page < 0 || page >= pageCount() || hidden[(size_t) page] == hide)
        return;
    hidden[(size_t) page] = hide;
    if (hide && page == current)
    {
        for (int p = 0; p < pageCount(); ++p)
        {
            if (! hidden[(size_t) p])
            {
                current = p;
                break;
            }
        }
    }
    else if (! hide && page == 0)
    {
        current = 0;
    }
    showCurrentTitle();
    resized();
    repaint();
}

bool ModulatorPanel::isPageHidden (int page) const
{
    return page >= 0 && page < pageCount() && hidden[(size_t) page];
}

void ModulatorPanel::showCurrentTitle()
{
    getCard().setTitle (current < pageCount() ? entries[(size_t) current].title : juce::String());
    getCard().repaint();
}

std::unique_ptr<ModulatorPanel> makeModulatorPanel (BrevalonProcessor& processor, std::vector<ModulatorPanel::Entry> entries)
{
    return std::make_unique<ModulatorPanel> (processor, std::move (entries));
}

namespace specs
{
    std::vector<ModulatorPanel::Entry> lfoEntries()
    {
        std::vector<ModulatorPanel::Entry> list;
        for (int n = 1; n <= 6; ++n)
            list.push_back ({ "LFO " + juce::String (n), "lfo" + juce::String (n) });
        return list;
    }

    std::vector<ModulatorPanel::Entry> trackerEntries()
    {
        std::vector<ModulatorPanel::Entry> list { { "PLAY", {} } };
        for (int n = 1; n <= 4; ++n)
            list.push_back ({ "TRK " + juce::String (n), "track" + juce::String (n) });
        list.push_back ({ "KEY", {} });
        list.push_back ({ "ZONES", {} });
        return list;
    }

    std::vector<ModulatorPanel::Entry> envelopeEntries()
    {
        std::vector<ModulatorPanel::Entry> list;
        for (int n = 1; n <= 3; ++n)
            list.push_back ({ "OSC " + juce::String (n), "env-osc" + juce::String (n) });
        list.push_back ({ "SUB", "env-sub" });
        for (int n = 1; n <= 3; ++n)
            list.push_back ({ "FILTER " + juce::String (n), "env-filter" + juce::String (n) });
        for (int n = 1; n <= 3; ++n)
            list.push_back ({ "NOISE " + juce::String (n), "env-noise" + juce::String (n) });
        for (int n = 1; n <= 8; ++n)
            list.push_back ({ "ENV " + juce::String (n), "modenv" + juce::String (n) });
        list.push_back ({ "MASTER", {} });
        return list;
    }
} // namespace specs
} // namespace brevalon
