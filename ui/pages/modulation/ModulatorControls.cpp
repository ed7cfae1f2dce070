// The parameter controls of a modulator page: the control strip, the side
// column and the mode column with its zone editor and custom component.

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/sources/ZoneEditor.h"

namespace brevalon
{
// The control is added as a hidden child, so it must be made visible before it can appear.
// Ownership goes to the caller, as the parent component holds no more than a pointer.
std::unique_ptr<ParameterControl> ModulatorPanel::makeControl (const ControlSpec& spec)
{
    auto control = std::make_unique<ParameterControl> (state, spec);
    addChildComponent (*control);
    return control;
}

// The page's model has to be in place before this call, or the reset callbacks below are not
// installed.
void ModulatorPanel::buildControls (Page& page, const Entry& e)
{
    for (const auto& spec : e.controls)
    {
        auto control = makeControl (spec);
        if (control->getKnob() != nullptr)
        {
            control->captionBelow = true;
            control->getCaptionLabel().setColour (juce::Label::textColourId, palette::mutedInk());
            // Lays the control out again, now with its caption below.
            control->resized();
        }
        page.controls.push_back (std::move (control));
    }
    for (const auto& spec : e.extraControls)
        page.extraControls.push_back (makeControl (spec));

    // Resetting a stage time of an envelope also brings its window back to
    // the automatic span.
    if (page.model != nullptr && page.model->hasTimeView())
    {
        // The callbacks keep this address, so the page must not move or be destroyed while its
        // controls can still call them.
        auto* target = &page;
        for (auto* list : { &page.controls, &page.extraControls })
        {
            for (auto& control : *list)
            {
                control->onReset = [this, target]
                {
                    // Checked again at the time of the reset, because the model may have changed
                    // since the callback was installed.
                    if (target->model != nullptr && target->model->hasTimeView())
                        target->model->resetView();
                    refreshSelection();
                    repaintCanvas();
                };
            }
        }
    }
}

void ModulatorPanel::buildModeColumn (Page& page, const Entry& e)
{
    if (e.showsZones)
    {
        page.zoneEditor = std::make_unique<ZoneEditor> (processor, state);
        addChildComponent (*page.zoneEditor);
    }
    if (e.factory != nullptr)
    {
        page.custom = e.factory (state);
        // A factory may return null; the page then has no custom component.
        if (page.custom != nullptr)
            addChildComponent (*page.custom);
    }
    for (const auto& spec : e.modeControls)
    {
        auto control = std::make_unique<ParameterControl> (state, spec);
        // Envelope 0 counts as an envelope, whereas an lfo of 0 means none.
        if (e.lfo > 0 || e.envelope >= 0)
            setFlag (*control, props::squareCorners, true);
        if (juce::String (spec.parameterId).endsWith ("-wave"))
            control->setPlainCase();
        addChildComponent (*control);
        page.modeControls.push_back (std::move (control));
    }
}
} // namespace brevalon
