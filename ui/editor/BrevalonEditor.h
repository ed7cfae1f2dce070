#pragma once

#include "ui/lookandfeel/BrevalonLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrevalonProcessor;

// The synthesiser's editor window.
class BrevalonEditor : public juce::AudioProcessorEditor
{
public:
    explicit BrevalonEditor (BrevalonProcessor& processor);
    ~BrevalonEditor() override;

    void paint (juce::Graphics& g) override;

    brevalon::BrevalonLookAndFeel& getBrevalonLookAndFeel() noexcept { return lookAndFeel; }

private:
    brevalon::BrevalonLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevalonEditor)
};
