#pragma once

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <gtest/gtest.h>

#include <memory>

namespace brevalon::test
{
// Modulator panel tests: a hosted processor of their own and panels made from
// the real entry tables, sized as the editor sizes them.
class ModulatorTest : public UiTest
{
public:
    enum class Kind
    {
        lfo,
        tracker,
        envelope
    };

protected:
    // A panel of one kind with the editor's settings, at its bounds.
    std::unique_ptr<ModulatorPanel> makePanel (Kind kind, juce::Rectangle<int> bounds = { 0, 0, 618, 230 });

    juce::RangedAudioParameter* parameter (const juce::String& id) { return processor.parameters.getParameter (id); }
    void set (const juce::String& id, float value) { parameter (id)->setValueNotifyingHost (value); }
    float value (const juce::String& id) { return parameter (id)->getValue(); }
    // The value a parameter holds after a write of v: a stepped parameter
    // keeps the nearest step.
    float held (const juce::String& id, float v) { return parameter (id)->convertTo0to1 (parameter (id)->convertFrom0to1 (v)); }

    // The envelope panel on ENV 1: free stage times of 0.3, 0.6 and 0.5 s with
    // no delay or hold, sustain 0.4, a straight attack, and one user node (with
    // the link given) in the decay at level 0.9.
    std::unique_ptr<ModulatorPanel> envelopeOnePanel (int link = -1);
    // The first user node of the current page, -1 for none.
    static int firstUserNode (const ModulatorPanel& panel);
    // Where node i of the current page is drawn.
    static juce::Point<float> pointOf (const ModulatorPanel& panel, int node);

    // The page whose entry has the title, -1 when none has.
    static int pageTitled (const ModulatorPanel& panel, const juce::String& title);

    BrevalonProcessor processor;
};
} // namespace brevalon::test
