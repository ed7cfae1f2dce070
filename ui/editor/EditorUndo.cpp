// The editor's 10 ms timer: the parameter changes made on other threads, the
// drawer's slide target, edit tracking, undo and redo by whole patch
// snapshots, and the computer keyboard's poll.

#include "ui/editor/BrevalonEditor.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/shared/WholePicture.h"

void BrevalonEditor::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    paramsChanged.store (true);
}

void BrevalonEditor::timerCallback()
{
    // Controls first take up what the host changed on its own thread.
    brevalon::ParameterFollower::deliverPendingChanges();
    startRiseSlide();

    const auto revision = processor.revisions.stateRevision.load();
    const bool changed = paramsChanged.exchange (false) || revision != lastRevision;
    lastRevision = revision;

    if (changed && ! patchEdited)
    {
        patchEdited = true;
        auto identity = processor.getPatchIdentity();
        identity.edited = true;
        processor.setPatchIdentity (identity);
        if (patchBrowser != nullptr)
            patchBrowser->setEdited (true);
    }

    if (lastSnapshot.isEmpty())
    {
        lastSnapshot = processor.capturePatchXml();
    }
    else if (changed)
    {
        settleTicks = settleTicksAfterChange;
    }
    else if (settleTicks > 0 && --settleTicks == 0)
    {
        pushUndoSnapshot();
    }

    pollComputerKeyboard();
}

void BrevalonEditor::pushUndoSnapshot()
{
    auto snapshot = processor.capturePatchXml();
    if (snapshot.isEmpty() || snapshot == lastSnapshot)
        return;
    undoStack.push_back (std::move (lastSnapshot));
    while ((int) undoStack.size() > maxUndoSteps)
        undoStack.pop_front();
    redoStack.clear();
    lastSnapshot = std::move (snapshot);
    updateUndoButtons();
}

void BrevalonEditor::undo()
{
    if (settleTicks > 0)
    {
        settleTicks = 0;
        pushUndoSnapshot();
    }
    if (undoStack.empty())
        return;
    redoStack.push_back (lastSnapshot);
    auto snapshot = std::move (undoStack.back());
    undoStack.pop_back();
    applySnapshot (snapshot);
}

void BrevalonEditor::redo()
{
    // A change still settling is stored first: as a new edit it clears the
    // redo steps, so redo never throws it away unrecorded.
    if (settleTicks > 0 && ! redoStack.empty())
    {
        settleTicks = 0;
        pushUndoSnapshot();
    }
    if (redoStack.empty())
        return;
    undoStack.push_back (lastSnapshot);
    auto snapshot = std::move (redoStack.back());
    redoStack.pop_back();
    applySnapshot (snapshot);
}

void BrevalonEditor::applySnapshot (const juce::String& xml)
{
    processor.applyPatchXml (xml);
    lastSnapshot = xml;
    settleTicks = 0;
    paramsChanged.store (false);
    lastRevision = processor.revisions.stateRevision.load();
    updateUndoButtons();
    brevalon::repaintWhole (content);
}

void BrevalonEditor::markPatchClean()
{
    paramsChanged.store (false);
    lastRevision = processor.revisions.stateRevision.load();
    patchEdited = false;
    auto identity = processor.getPatchIdentity();
    identity.edited = false;
    processor.setPatchIdentity (identity);
    if (patchBrowser != nullptr && patchBrowser->isEdited())
        patchBrowser->setEdited (false);
}

void BrevalonEditor::updateUndoButtons()
{
    undoButton.setEnabled (! undoStack.empty());
    redoButton.setEnabled (! redoStack.empty());
}
