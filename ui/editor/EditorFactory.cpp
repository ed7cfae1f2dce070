// The processor's editor factory lives with the interface, so that the engine
// compiles without any of it.

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/SettingsFile.h"
#include "ui/editor/BrevalonEditor.h"

juce::AudioProcessorEditor* BrevalonProcessor::createEditor()
{
    if (! brevalon::settingsfile::isStandalone())
        brevalon::settingsfile::openSharedFile (settingsFile);
    return new BrevalonEditor (*this);
}
