// The sync switches' conversions: when an envelope's or an LFO's timing flips
// between free and tempo-synced, its stage times or rate are rewritten so that
// the sound keeps its timing as closely as the new mode allows.

#include "engine/params/ParameterTables.h"
#include "engine/params/ValueText.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/TransportTiming.h"
#include "ui/controls/ControlPainting.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <cmath>

namespace brevalon
{
CurveModel* ModulatorPanel::currentModel() const
{
    const auto* p = currentPagePointer();
    return p != nullptr ? p->model.get() : nullptr;
}

EnvelopeCurveModel* ModulatorPanel::currentEnvelopeModel() const
{
    return dynamic_cast<EnvelopeCurveModel*> (currentModel());
}

void ModulatorPanel::convertEnvelopeTiming (int envelope, bool toSync)
{
    if (envelope < 0 || envelope >= envelopeCount)
        return;
    const auto* row = envelopeIdTable[envelope];
    const juce::String p = row[0];
    const juce::String ids[] { p + "-delay", row[1], p + "-hold", row[2], row[4] };
    const float defaults[] { 0.0f, 0.0f, 0.0f, 0.35f, 0.25f };
    const double bpm = processor.currentTempo();

    for (size_t i = 0; i < 5; ++i)
    {
        auto* parameter = state.getParameter (ids[i]);
        const float v = parameter != nullptr ? parameter->getValue() : defaults[i];
        // The time in the mode being left, as a value of the mode switched to.
        const float seconds = curves::stageSeconds (v, ! toSync, bpm);
        const float next = juce::jlimit (0.0f, 1.0f, timing::stageValueForSeconds (seconds, toSync, bpm));
        if (parameter != nullptr && parameterWouldChange (*parameter, next))
            setParameterAsGesture (*parameter, next);
    }

    if (auto* model = currentEnvelopeModel(); model != nullptr && model->envelopeIndex() == envelope)
        model->resetView();
    refreshSelection();
    repaint();
}

void ModulatorPanel::convertLfoRate (const juce::String& lfoPrefix, bool toSync)
{
    auto* rate = state.getParameter (lfoPrefix + "-rate");
    if (rate == nullptr)
        return;
    const double bpm = std::max (1.0, processor.currentTempo());
    const double hz = timing::lfoRateHz (rate->getValue(), ! toSync, bpm);
    if (! (hz > 0.0))
        return;

    float next = 0.0f;
    if (toSync)
    {
        // The division whose period is nearest to the free rate's period.
        next = ((float) timing::nearestDivision (1.0 / hz, bpm) + 0.5f) / 24.0f;
    }
    else
    {
        next = normaliseLog ((float) hz, 0.01f, 60.0f);
    }
    next = juce::jlimit (0.0f, 1.0f, next);
    if (parameterWouldChange (*rate, next))
        setParameterAsGesture (*rate, next);
    refreshSelection();
}
} // namespace brevalon
