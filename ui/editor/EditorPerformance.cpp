// The performance strip: the on-screen keyboard, the pitch and mod wheels, the
// play strip and the eight macro knobs with their source handles; and the
// editor's resize limits.

#include "ui/editor/BrevalonEditor.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"
#include "ui/pages/sources/StandingPanel.h"

void BrevalonEditor::buildPerformanceControls()
{
    using namespace brevalon;
    auto& tree = processor.parameters;

    setResizable (true, true);

    keyboard.setAvailableRange (48, 84);
    keyboard.setLowestVisibleKey (48);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setOctaveForMiddleC (4);
    keyboard.setKeyWidth (17.0f);
    keyboard.repaint();
    content.addAndMakeVisible (keyboard);

    keyboardState.addListener (this);

    pitchWheel.onValueChange = [this] (float v) { processor.postPitchWheel (2.0f * v - 1.0f); };
    content.addAndMakeVisible (pitchWheel);

    modWheel.onValueChange = [this] (float v) { processor.postModWheel (v); };
    modWheel.setStoredRest (tree.getParameter ("modwheel-rest"));
    content.addAndMakeVisible (modWheel);

    playStrip = std::make_unique<PlayStrip> (tree);
    content.addAndMakeVisible (*playStrip);

    for (juce::Component* overlay : { static_cast<juce::Component*> (patchBrowser.get()),
                                      static_cast<juce::Component*> (assignmentPanel.get()) })
        if (overlay != nullptr)
            overlay->toFront (false);

    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 4, designHeight * 4);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio ((double) designWidth / designHeight);
    setBoundsConstrained (getBounds());
}
