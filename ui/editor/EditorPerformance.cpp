// The performance strip: the on-screen keyboard, the pitch and mod wheels, the
// play strip and the eight macro knobs with their source handles; and the
// editor's resize limits.

#include "ui/editor/BrevalonEditor.h"
#include "ui/editor/SettingsDialog.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlSpec.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"
#include "ui/pages/sources/PlayPage.h"

// Creates the controls of the performance strip, ties them to the processor and its parameters,
// and adds them to content. drawerTabs must exist before the call, since it is dereferenced for
// the macro handles, and so must the overlays that are to be raised above the new controls. A
// second call would append eight more knobs to macroKnobs.
void BrevalonEditor::buildPerformanceControls()
{
    using namespace brevalon;
    auto& tree = processor.parameters;

    setResizable (true, true);

    // Notes 48 to 84 are three octaves plus a top C; with middle C (60) counted as octave 4, they
    // run from C3 to C6.
    keyboard.setAvailableRange (48, 84);
    keyboard.setLowestVisibleKey (48);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setOctaveForMiddleC (4);
    keyboard.setKeyWidth (17.0f);
    keyboard.repaint();
    content.addAndMakeVisible (keyboard);

    keyboardState.addListener (this);

    // The wheel's 0 to 1 becomes -1 to 1: 0.5 gives 0 and 0.75 gives 0.5.
    pitchWheel.onValueChange = [this] (float v) { processor.postPitchWheel (2.0f * v - 1.0f); };
    content.addAndMakeVisible (pitchWheel);

    modWheel.onValueChange = [this] (float v) { processor.postModWheel (v); };
    modWheel.setStoredRest (tree.getParameter ("modwheel-rest"));
    content.addAndMakeVisible (modWheel);

    playStrip = std::make_unique<PlayStrip> (tree);
    content.addAndMakeVisible (*playStrip);

    // The eight macro knobs, each with the chip from which its macro is dragged
    // onto a destination.
    for (int n = 1; n <= 8; ++n)
    {
        ControlSpec spec;
        spec.parameterId = keepString ("macro" + juce::String (n));
        spec.label = keepString ("Macro " + juce::String (n));
        spec.macroCaption = true;
        spec.ownerTag = -1;
        auto knob = std::make_unique<ParameterControl> (tree, spec);
        setFlag (*knob, props::lowerPanel, true);
        content.addAndMakeVisible (*knob);

        // Without a handle the knob keeps its ordinary caption and macroHandles gains no entry, so
        // an index into macroHandles need not match one into macroKnobs.
        if (auto handle = makeSourceHandle (*drawerTabs, processor, "macro" + juce::String (n)))
        {
            knob->captionInset = 17;
            for (auto* label : { &knob->getCaptionLabel(), &knob->getValueLabel() })
            {
                label->setJustificationType (juce::Justification::centredRight);
                label->setBorderSize ({ 1, 0, 1, 1 });
            }
            knob->resized();
            content.addAndMakeVisible (*handle);
            macroHandles.push_back (std::move (handle));
        }
        macroKnobs.push_back (std::move (knob));
    }

    // Children added later lie above earlier ones, so the overlays are raised again over the new
    // controls. The settings dialog goes last and ends on top; false leaves the keyboard focus
    // alone.
    for (juce::Component* overlay : { static_cast<juce::Component*> (patchBrowser.get()),
                                      static_cast<juce::Component*> (assignmentPanel.get()),
                                      static_cast<juce::Component*> (selectionPanel.get()),
                                      static_cast<juce::Component*> (settingsDialog.get()) })
        if (overlay != nullptr)
            overlay->toFront (false);

    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio ((double) designWidth / designHeight);
    // Setting the ratio does not resize the editor by itself; this brings the current bounds into
    // line with it.
    setBoundsConstrained (getBounds());
}
