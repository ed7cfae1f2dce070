#include "ui/editor/BrevalonEditor.h"

#include "engine/processor/BrevalonProcessor.h"

BrevalonEditor::BrevalonEditor (BrevalonProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (1280, 800);
}

BrevalonEditor::~BrevalonEditor() = default;

void BrevalonEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.setFont (28.0f);
    g.drawText ("Brevalon", getLocalBounds(), juce::Justification::centred);
}
