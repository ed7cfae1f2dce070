#pragma once

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/fxrack/FxRackPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace brevalon::test
{
// An FX page on a processor prepared as a host prepares it, at the editor's
// drawer width and its compact height, on a drawer surface.
class FxRackPageTest : public UiTest
{
protected:
    static constexpr int pageWidth = 1236, compactHeight = 230, tallHeight = 406;

    FxRackPageTest();
    ~FxRackPageTest() override;

    juce::RangedAudioParameter& parameter (const juce::String& id);
    void set (const juce::String& id, float normalised) { parameter (id).setValueNotifyingHost (normalised); }
    float value (const juce::String& id) { return parameter (id).getValue(); }

    // Slot 0..5's effect type, lane (0 Series, 1 A, 2 B) and switches, as a
    // host would set them.
    void setSlot (int slot, int type, int lane = 0, bool on = true, bool note = false);

    // A new page in place of the old one (at the same size).
    FxRackPage& rebuild();

    std::unique_ptr<BrevalonProcessor> processor;
    std::unique_ptr<FxRackPage> page;
};

// The parameters of the FX rack, its bus and its tail section.
inline bool isFxRackParameterId (const juce::String& id)
{
    return id.startsWith ("fx-") || id.startsWith ("eq-") || id.startsWith ("multiband-") || id.startsWith ("compressor-")
           || id.startsWith ("transient-") || id == "sidechain-mix" || id == "dyn-on";
}

inline float typeValue (int type)
{
    return ((float) type + 0.5f) / 26.0f;
}

inline float laneValue (int lane)
{
    return ((float) lane + 0.5f) / 3.0f;
}
} // namespace brevalon::test
