#include "app/standalone/BrevalonStandaloneWindow.h"

#include "app/standalone/WindowPlacement.h"
#include "ui/editor/BrevalonEditor.h"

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
    // JUCE's window becomes resizable only after it has placed itself, and the
    // border it then gains takes its room from the editor. The editor gets the
    // size of its zoom back, the window grows around it, and a window without a
    // stored position is centred again at its final size.
    auto* processor = getAudioProcessor();
    auto* editor = processor != nullptr ? dynamic_cast<BrevalonEditor*> (processor->getActiveEditor()) : nullptr;
    if (editor == nullptr || ! isResizable())
        return;
    editor->setZoom (editor->storedZoom(), false);

    const bool positionStored = holder.settings != nullptr
                                && holder.settings->getIntValue ("windowX", brevalon::standalone::unsetPosition)
                                       != brevalon::standalone::unsetPosition
                                && holder.settings->getIntValue ("windowY", brevalon::standalone::unsetPosition)
                                       != brevalon::standalone::unsetPosition;
    if (! positionStored)
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            setTopLeftPosition (display->userArea.getCentreX() - getWidth() / 2, display->userArea.getCentreY() - getHeight() / 2);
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
