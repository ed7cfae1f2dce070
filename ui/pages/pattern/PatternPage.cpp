#include "ui/pages/pattern/PatternPage.h"

#include "engine/processor/BrevalonProcessor.h"

namespace brevalon
{
PatternPage::PatternPage (BrevalonProcessor& processor)
    : PlaceholderPage (processor.parameters, "PATTERN")
{
}

void PatternPage::setExpanded (bool shouldBeExpanded)
{
    if (expanded == shouldBeExpanded)
        return;
    expanded = shouldBeExpanded;
    if (onExpandedChanged != nullptr)
        onExpandedChanged (expanded);
    resized();
}

bool PatternPage::showSection (const juce::String& name)
{
    if (name != "sequencer" && name != "arp" && ! (name.startsWith ("lane") && name.length() == 5
                                                   && name.getLastCharacter() >= '1' && name.getLastCharacter() <= '4'))
        return false;
    section = name;
    return true;
}

void PatternPage::showDevView (const juce::String&)
{
}
} // namespace brevalon
