#pragma once

#include "../../UiTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/pattern/PatternPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace brevalon::test
{
// A pattern page on a processor prepared as a host prepares it, 1000 x 600,
// the view settings of the process forgotten before and after.
class PatternPageTest : public UiTest
{
protected:
    PatternPageTest();
    ~PatternPageTest() override;

    juce::RangedAudioParameter& parameter (const juce::String& id);
    void set (const juce::String& id, float normalised) { parameter (id).setValueNotifyingHost (normalised); }
    float value (const juce::String& id) { return parameter (id).getValue(); }

    // A new page in place of the old one (at the same size).
    PatternPage& rebuild();

    std::unique_ptr<BrevalonProcessor> processor;
    std::unique_ptr<PatternPage> page;
};

// A pattern of notes at the given pitches, one sixteenth apart.
SequencerPattern notesAt (std::initializer_list<int> pitches);
} // namespace brevalon::test
