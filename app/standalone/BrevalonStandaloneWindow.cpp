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

juce::Rectangle<int> BrevalonStandaloneWindow::sizeAroundContent()
{
    auto* content = getContentComponent();
    if (content == nullptr)
        return getLocalBounds();
    const auto border = getContentComponentBorder();
    return { content->getWidth() + border.getLeftAndRight(), content->getHeight() + border.getTopAndBottom() };
}

void BrevalonStandaloneWindow::resized()
{
    // The window manager answers each size and place the window asks for in turn,
    // and the window takes the frame it reports when the answer arrives. While the
    // manager is slow, an answer can be an old one: the frame before the window was
    // placed (at the top left, before it gained its resizable border, 6 px narrower),
    // arriving after the window has asked for its final size. Laid out as it is,
    // such a frame would shrink the editor, the editor would keep the smaller size,
    // and the window would ask for a frame around it. So a frame that does not fit
    // the content leaves the content as it is: the manager's later answer (the size
    // last asked for) brings the window back to it, and if none comes, the window
    // asks for its own size again once the frame has stood for a moment.
    if (! acceptingFrame && getContentComponent() != nullptr && getLocalBounds() != sizeAroundContent())
    {
        if (! frameGivenIn.isEmpty() && getLocalBounds() == frameGivenIn)
            layOutInFrame();
        else
        {
            waitingForAnswer = false;
            startTimer (frameSettleMs);
        }
        return;
    }

    // JUCE's layout: the document window's, then the "Options" button at (8, 6),
    // 60 wide and as high as the title bar less 8.
    juce::StandaloneFilterWindow::resized();

    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableBorderComponent*> (child) != nullptr)
            child->setInterceptsMouseClicks (false, false);
}

void BrevalonStandaloneWindow::timerCallback()
{
    stopTimer();
    const auto wanted = sizeAroundContent();
    if (getLocalBounds() == wanted)
    {
        // The window stands at the size it asked for, which a manager that has not
        // answered yet (a loaded machine) shows just as one that agreed: the count
        // of requests starts again only once the size has stood long enough for
        // any answer to have come.
        if (timesAskedForOwnSize > 0 && ! waitingForAnswer)
        {
            waitingForAnswer = true;
            startTimer (answerWaitMs);
            return;
        }
        waitingForAnswer = false;
        timesAskedForOwnSize = 0;
        return;
    }
    waitingForAnswer = false;

    // Where the window stands now (the manager's answers have settled), at the size
    // around the content, and looked at again a moment later. A manager that keeps
    // another size after being asked twice means it (a screen too small, say): the
    // content is then laid out in its frame, and that frame is taken as it comes
    // from then on, until the editor changes its size itself. Only the same frame
    // put back counts: frames of other sizes are answers to older requests.
    if (getLocalBounds() != refusedFrame)
        timesAskedForOwnSize = 0;
    refusedFrame = getLocalBounds();
    if (timesAskedForOwnSize < 2)
    {
        ++timesAskedForOwnSize;
        setSize (wanted.getWidth(), wanted.getHeight());
        startTimer (frameSettleMs);
        return;
    }
    timesAskedForOwnSize = 0;
    frameGivenIn = getLocalBounds();
    layOutInFrame();
}

void BrevalonStandaloneWindow::layOutInFrame()
{
    auto* content = getContentComponent();
    auto* processor = getAudioProcessor();
    auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
    // The input-mute notice above the editor, when it shows.
    const int notice = content != nullptr && editor != nullptr ? std::max (content->getHeight() - editor->getHeight(), 0) : 0;

    const juce::ScopedValueSetter<bool> accepting (acceptingFrame, true);
    resized();
    if (content == nullptr || editor == nullptr)
        return;

    // JUCE's layout keeps the editor's proportions by the dimension that changed
    // least, which can leave part of it outside a frame of other proportions: the
    // editor takes instead the largest size its proportions allow inside the
    // frame, and the window keeps the frame around it.
    const auto area = getContentComponentBorder().subtractedFrom (getLocalBounds()).withTrimmedTop (notice);
    if (area.isEmpty())
        return;
    int width = area.getWidth(), height = area.getHeight();
    const auto* limits = editor->getConstrainer();
    if (const double aspect = limits != nullptr ? limits->getFixedAspectRatio() : 0.0; aspect > 0.0)
    {
        if ((double) width / height > aspect)
            width = juce::roundToInt (height * aspect);
        else
            height = juce::roundToInt (width / aspect);
    }
    if (limits != nullptr)
    {
        width = std::max (width, limits->getMinimumWidth());
        height = std::max (height, limits->getMinimumHeight());
    }
    editor->setSize (width, height);
}

void BrevalonStandaloneWindow::childBoundsChanged (juce::Component* child)
{
    // The content follows the editor's size and the window follows the content,
    // except while the content is laid out in a frame the manager insists on. A
    // size the editor takes itself ends that frame's hold.
    if (acceptingFrame)
        return;
    frameGivenIn = {};
    juce::StandaloneFilterWindow::childBoundsChanged (child);
}
