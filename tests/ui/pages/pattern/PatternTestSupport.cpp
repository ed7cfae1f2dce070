/*
 * Builds the processor and page that the pattern page tests run on, and feeds the page mouse and
 * key events by calling its handlers directly. The constructor installs the hand-moved clock and
 * clears the shared view settings before it builds the page, and the destructor undoes both, so no
 * test inherits state from another. Patterns go to the processor first and are then pulled by the
 * page.
 */
#include "PatternTestSupport.h"

#include "ui/controls/ParameterControl.h"

namespace brevalon::test
{
PatternPageTest::PatternPageTest()
{
    PatternPage::clockMs = &PressClock::read;
    PatternPage::forgetSharedViewSettings();
    processor = std::make_unique<BrevalonProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    rebuild();
}

PatternPageTest::~PatternPageTest()
{
    // The page was built on a reference to the processor, so it has to go first. The real clock
    // returns once no page is left.
    page.reset();
    processor->releaseResources();
    processor.reset();
    PatternPage::forgetSharedViewSettings();
    PatternPage::clockMs = &juce::Time::getMillisecondCounterHiRes;
}

juce::RangedAudioParameter& PatternPageTest::parameter (const juce::String& id)
{
    auto* p = processor->parameters.getParameter (id);
    // Throws because the function returns a reference and has none to give; the fatal gtest
    // assertions need a function returning void.
    if (p == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *p;
}

PatternPage& PatternPageTest::rebuild()
{
    // Read before the reset below, which destroys the old page and its bounds. The first call has
    // no page and takes 1000 x 600.
    const auto size = page != nullptr ? page->getBounds() : juce::Rectangle<int> (0, 0, 1000, 600);
    page.reset();
    page = std::make_unique<PatternPage> (*processor);
    styled (*page);
    page->setBounds (size);
    return *page;
}

juce::ModifierKeys PatternPageTest::buttonFor (juce::ModifierKeys mods) const
{
    // Adds the left button to the flags given, so shift or ctrl passed alone still arrives with
    // the press.
    return mods.isAnyMouseButtonDown() ? mods : mods.withFlags (juce::ModifierKeys::leftButtonModifier);
}

void PatternPageTest::press (juce::Point<float> at, juce::ModifierKeys mods)
{
    page->mouseDown (mouseAt (*page, at, buttonFor (mods)));
}

void PatternPageTest::dragTo (juce::Point<float> at, juce::ModifierKeys mods)
{
    page->mouseDrag (mouseAt (*page, at, buttonFor (mods)));
}

void PatternPageTest::releaseAt (juce::Point<float> at, juce::ModifierKeys mods)
{
    page->mouseUp (mouseAt (*page, at, buttonFor (mods)));
}

void PatternPageTest::clickAt (juce::Point<float> at, juce::ModifierKeys mods)
{
    press (at, mods);
    releaseAt (at, mods);
}

bool PatternPageTest::key (int code, juce::ModifierKeys mods, juce::juce_wchar character)
{
    return page->keyPressed (juce::KeyPress (code, mods, character));
}

void PatternPageTest::usePattern (const SequencerPattern& pattern)
{
    processor->setSequencerPattern (pattern, false);
    page->pullPattern();
}

juce::StringArray shownControlIds (PatternPage& page)
{
    juce::StringArray ids;
    for (auto* child : page.getChildren())
        if (auto* control = dynamic_cast<ParameterControl*> (child); control != nullptr && control->isVisible())
            ids.add (control->parameterId());
    return ids;
}

SequencerPattern notesAt (std::initializer_list<int> pitches)
{
    SequencerPattern pattern;
    int start = 0;
    for (int pitch : pitches)
    {
        // Each note ends where the next begins: two pitches give starts of 0 and 1260.
        pattern.notes.push_back ({ start, 1260, pitch, 0.8f });
        start += 1260;
    }
    return pattern;
}
} // namespace brevalon::test
