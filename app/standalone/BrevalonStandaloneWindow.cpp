#include "app/standalone/BrevalonStandaloneWindow.h"

BrevalonStandaloneWindow::BrevalonStandaloneWindow (const juce::String& title,
                                                    juce::Colour backgroundColour,
                                                    const brevalon::standalone::PluginHolderRequest& holder)
    : juce::StandaloneFilterWindow (title,
                                    backgroundColour,
                                    holder.settings,
                                    false,
                                    holder.preferredDefaultDeviceName,
                                    holder.preferredSetup,
                                    holder.channels,
                                    holder.autoOpenMidiDevices)
{
}

void BrevalonStandaloneWindow::resized()
{
    // JUCE's layout: the document window's, then the "Options" button at (8, 6),
    // 60 wide and as high as the title bar less 8.
    juce::StandaloneFilterWindow::resized();

    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableBorderComponent*> (child) != nullptr)
            child->setInterceptsMouseClicks (false, false);
}
