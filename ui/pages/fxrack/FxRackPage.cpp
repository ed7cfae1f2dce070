#include "ui/pages/fxrack/FxRackPage.h"

#include "engine/processor/BrevalonProcessor.h"

namespace brevalon
{
FxRackPage::FxRackPage (BrevalonProcessor& processor)
    : PlaceholderPage (processor.parameters, "FX RACK")
{
}

void FxRackPage::showTailTab (int t)
{
    tailTab = juce::jlimit (0, 3, t);
}
} // namespace brevalon
