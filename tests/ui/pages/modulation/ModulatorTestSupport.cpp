#include "ModulatorTestSupport.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon::test
{
std::unique_ptr<ModulatorPanel> ModulatorTest::makePanel (Kind kind, juce::Rectangle<int> bounds)
{
    const auto& p = palette::get();
    std::unique_ptr<ModulatorPanel> panel;
    switch (kind)
    {
        case Kind::lfo:
            panel = makeModulatorPanel (processor, specs::lfoEntries());
            panel->setControlRowLimit (8);
            panel->setName ("lfo");
            panel->setSideColumn (true);
            setPanelAccent (*panel, p.accentCool);
            break;
        case Kind::tracker:
            panel = makeModulatorPanel (processor, specs::trackerEntries());
            panel->setControlRowLimit (19);
            setPanelAccent (*panel, p.accentDefault);
            break;
        case Kind::envelope:
            panel = makeModulatorPanel (processor, specs::envelopeEntries());
            panel->setControlRowLimit (8);
            panel->setSideColumn (true);
            panel->setPageColumnRight (true);
            panel->setPageListColumns (1);
            setPanelAccent (*panel, p.accentDefault);
            break;
    }
    setFlag (*panel, props::drawerSurface, true);
    setFlag (*panel, props::lowerPanel, true);
    panel->stopTimer();
    styled (*panel);
    panel->setBounds (bounds);
    return panel;
}

int ModulatorTest::pageTitled (const ModulatorPanel& panel, const juce::String& title)
{
    for (int i = 0; i < panel.pageCount(); ++i)
        if (panel.entry (i).title == title)
            return i;
    return -1;
}
} // namespace brevalon::test
