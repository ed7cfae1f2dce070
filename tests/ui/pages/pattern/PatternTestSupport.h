#pragma once

#include "../../UiTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/pattern/PatternPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace brevalon::test
{

// A clock for presses that the test moves by hand.
struct PressClock
{
    static inline double nowMs = 10000.0;
    static double read() { return nowMs; }
};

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

    // Pointer events straight to the page's handlers; a press without a
    // button in mods is a left press.
    void press (juce::Point<float> at, juce::ModifierKeys mods = {});
    void dragTo (juce::Point<float> at, juce::ModifierKeys mods = {});
    void releaseAt (juce::Point<float> at, juce::ModifierKeys mods = {});
    void clickAt (juce::Point<float> at, juce::ModifierKeys mods = {});
    bool key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0);

    // The page's pattern handed to the processor and taken back.
    void usePattern (const SequencerPattern& pattern);
    std::uint64_t stateRevision() const { return processor->revisions.stateRevision.load(); }

    juce::ModifierKeys buttonFor (juce::ModifierKeys mods) const;

    std::unique_ptr<BrevalonProcessor> processor;
    std::unique_ptr<PatternPage> page;
};

// The parameter IDs of the page's visible controls, in child order.
juce::StringArray shownControlIds (PatternPage& page);

// A pattern of notes at the given pitches, one sixteenth apart.
SequencerPattern notesAt (std::initializer_list<int> pitches);
} // namespace brevalon::test
