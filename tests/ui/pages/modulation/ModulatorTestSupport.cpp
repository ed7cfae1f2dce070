/*
 * Builds the modulator panels the tests run on and looks up pages and nodes in them. Each panel is
 * made over the fixture's one processor, so parameter and curve writes made before or after the
 * build reach the same state. The envelope helper relies on this: it writes its stage values and
 * node first and then builds the panel. The lookups return -1 when nothing matches, which is not
 * an index the other calls can take.
 */
#include "ModulatorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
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
    // Keeps timer callbacks from changing the panel between the steps of a test.
    panel->stopTimer();
    styled (*panel);
    panel->setBounds (bounds);
    return panel;
}

std::unique_ptr<ModulatorPanel> ModulatorTest::envelopeOnePanel (int link)
{
    set ("modenv1-sync", 0.0f);
    set ("modenv1-mode", 0.0f);
    set ("modenv1-delay", 0.0f);
    set ("modenv1-attack", curves::secondsToNormalised (0.3f));
    set ("modenv1-hold", 0.0f);
    set ("modenv1-decay", curves::secondsToNormalised (0.6f));
    set ("modenv1-sustain", 0.4f);
    set ("modenv1-release", curves::secondsToNormalised (0.5f));
    set ("modenv1-curve-attack", 0.5f);
    processor.curveStore.setEnvelopeNodes (0, { { 0.7f, 0.9f, 0.0f, link } });
    auto panel = makePanel (Kind::envelope);
    panel->selectPage (pageTitled (*panel, "ENV 1"), false);
    // With the panel's timer stopped, the view is stepped by hand before a test reads positions
    // from it.
    panel->currentModel()->animateView (0.0, true);
    return panel;
}

// Nodes that are not the user's share the list, so the result is an index into currentNodes(), not
// a count among user nodes.
int ModulatorTest::firstUserNode (const ModulatorPanel& panel)
{
    for (int i = 0; i < (int) panel.currentNodes().size(); ++i)
        if (panel.isUserNode (i))
            return i;
    return -1;
}

juce::Point<float> ModulatorTest::pointOf (const ModulatorPanel& panel, int node)
{
    // The node must be a valid index into currentNodes(), so a -1 from firstUserNode has to be
    // ruled out first.
    return panel.nodeToPoint (panel.currentNodes()[(size_t) node]);
}

int ModulatorTest::pageTitled (const ModulatorPanel& panel, const juce::String& title)
{
    for (int i = 0; i < panel.pageCount(); ++i)
        if (panel.entry (i).title == title)
            return i;
    return -1;
}
} // namespace brevalon::test
