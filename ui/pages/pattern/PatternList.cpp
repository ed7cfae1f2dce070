// The pattern list over the page body and the pattern files: opening and
// closing the list, the name field of save as and rename, and file drops.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/processor/BrevalonProcessor.h"

namespace brevalon
{
void PatternPage::openPatternList()
{
    patternListOpen = true;
    refreshPatternList();
    resized();
    repaint();
}

void PatternPage::closePatternList()
{
    patternListOpen = false;
    nameEditMode = 0;
    resized();
    repaint();
}

void PatternPage::refreshPatternList() {}
void PatternPage::scrollPatternList (int) {}
void PatternPage::selectCategory (int index)
{
    list.categoryIndex = index;
}
void PatternPage::loadSelectedPattern() {}
void PatternPage::startNameEdit (int) {}
void PatternPage::deleteSelectedPattern() {}
void PatternPage::importPattern() {}
void PatternPage::exportPattern() {}

void PatternPage::commitNameEdit()
{
    nameEditMode = 0;
    nameEditor.setVisible (false);
    grabKeyboardFocus();
}

void PatternPage::cancelNameEdit()
{
    nameEditMode = 0;
    nameEditor.setVisible (false);
    resized();
    repaint();
}

//==============================================================================
bool PatternPage::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

void PatternPage::fileDragEnter (const juce::StringArray&, int, int) {}
void PatternPage::fileDragExit (const juce::StringArray&) {}
void PatternPage::filesDropped (const juce::StringArray&, int, int) {}
} // namespace brevalon
