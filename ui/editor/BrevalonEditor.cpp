#include "ui/editor/BrevalonEditor.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

BrevalonEditor::BrevalonEditor (BrevalonProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setLookAndFeel (&lookAndFeel);
    lookAndFeel.onThemeChanged = [this] { repaint(); };
    setSize (1280, 800);
}

BrevalonEditor::~BrevalonEditor()
{
    setLookAndFeel (nullptr);
}

void BrevalonEditor::paint (juce::Graphics& g)
{
    const auto& p = brevalon::palette::get();
    g.fillAll (p.editorBackdrop);
    g.setColour (p.headerText);
    g.setFont (brevalon::fonts::numeric().withHeight (28.0f));
    g.drawText ("Brevalon", getLocalBounds(), juce::Justification::centred);
}
