#include "ui/pages/routing/ModulationAssignmentPanel.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon
{
ModulationAssignmentPanel::ModulationAssignmentPanel (BrevalonProcessor& owner)
    : processor (owner), card (owner.parameters, {}, nullptr)
{
    addAndMakeVisible (card);
    setWantsKeyboardFocus (true);
}

ModulationAssignmentPanel::~ModulationAssignmentPanel()
{
    stopTimer();
}

void ModulationAssignmentPanel::showSource (int newSource)
{
    if (newSource < 0 || newSource >= modulationSourceCount)
    {
        dismiss();
        return;
    }
    source = newSource;
    sourceId = modulationSources[newSource];
    rebuildRows();
    setVisible (true);
    toFront (false);
    if (isShowing())
        grabKeyboardFocus();
    refreshHover();

    const int fps = frameRate();
    if (fps > 0)
        startTimer (1000 / std::min (fps, 12));
    else
        stopTimer();
}

void ModulationAssignmentPanel::dismiss()
{
    stopTimer();
    setVisible (false);
    source = -1;
    sourceId.clear();
    rows = 0;
    repaint();
}

void ModulationAssignmentPanel::rebuildRows()
{
    rows = source >= 0 ? processor.matrix.countSourceRoutes (source) : 0;
    card.setTitle (sourceId.isEmpty() ? juce::String() : sourceId.toUpperCase() + " ROUTES");
    card.repaint();
}

void ModulationAssignmentPanel::timerCallback()
{
    const int n = processor.matrix.countSourceRoutes (source);
    if (n != rows)
        rebuildRows();
}

void ModulationAssignmentPanel::resized()
{
    card.setBounds (getLocalBounds().withSizeKeepingCentre (std::min (getWidth(), 480), std::min (getHeight(), 300)));
}

void ModulationAssignmentPanel::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    g.fillAll (p.scrim.withAlpha (p.scrimAlpha));
}

void ModulationAssignmentPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! card.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        dismiss();
}

bool ModulationAssignmentPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    return false;
}
} // namespace brevalon
