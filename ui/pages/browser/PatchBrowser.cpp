#include "ui/pages/browser/PatchBrowser.h"

namespace brevalon
{
PatchBrowser::PatchBrowser (juce::AudioProcessorValueTreeState& state)
    : PlaceholderPage (state, "SOUNDS")
{
    setVisible (false);
    setWantsKeyboardFocus (true);
}

void PatchBrowser::present()
{
    setVisible (true);
    toFront (false);
    if (isShowing())
        grabKeyboardFocus();
}

void PatchBrowser::dismiss()
{
    saveAsOpen = false;
    setVisible (false);
}

void PatchBrowser::openForSaveAs()
{
    saveAsOpen = true;
    present();
}

void PatchBrowser::reloadLibrary()
{
    applyFilter();
    refreshLists();
    if (onLibraryChanged != nullptr)
        onLibraryChanged();
}

void PatchBrowser::runCommand (const juce::String& command)
{
    if (command == "saveas")
        openForSaveAs();
}

bool PatchBrowser::loadSoundAt (const juce::String& shelfPath, const juce::String& name)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        if (e.shelfPath != shelfPath || e.name != name)
            continue;
        if (e.patchText.isEmpty())
            return false;
        setLoadedSound (e.shelfPath, e.folder, e.name);
        if (onPatchRead != nullptr)
            onPatchRead (e.patchText);
        if (onSoundLoaded != nullptr)
            onSoundLoaded (e.name);
        repaint();
        return true;
    }
    return false;
}

void PatchBrowser::storeSoundInfo (int) {}

void PatchBrowser::applyFilter()
{
    visibleList.clear();
    for (int i = 0; i < (int) entries.size(); ++i)
        visibleList.push_back (i);
}

void PatchBrowser::refreshLists()
{
    repaint();
}

void PatchBrowser::ensureRowVisible (int) {}

void PatchBrowser::refreshInfoPanel()
{
    repaint();
}

void PatchBrowser::loadSelectedSound()
{
    if (selectedRow < 0 || selectedRow >= (int) visibleList.size())
        return;
    const int index = visibleList[(size_t) selectedRow];
    if (index < 0 || index >= (int) entries.size())
        return;
    const auto e = entries[(size_t) index];
    setLoadedSound (e.shelfPath, e.folder, e.name);
    if (onPatchRead != nullptr && e.patchText.isNotEmpty())
        onPatchRead (e.patchText);
    if (onSoundLoaded != nullptr)
        onSoundLoaded (e.name);
}

void PatchBrowser::setLoadedSound (const juce::String& shelfPath, const juce::String& folder, const juce::String& name)
{
    loaded = true;
    loadedShelf = shelfPath;
    loadedFolderName = folder;
    loadedName = name;
    if (onLoadedSoundChanged != nullptr)
        onLoadedSoundChanged();
    repaint();
}

void PatchBrowser::forgetLoadedSound()
{
    loaded = false;
    loadedShelf.clear();
    loadedFolderName.clear();
    loadedName.clear();
    refreshLists();
    repaint();
}

juce::String PatchBrowser::currentSoundName() const
{
    return loaded ? loadedName : juce::String ("Init Patch");
}

int PatchBrowser::indexOfLoadedSound() const
{
    if (! loaded)
        return -1;
    for (int i = 0; i < (int) entries.size(); ++i)
        if (entries[(size_t) i].name == loadedName && entries[(size_t) i].shelfPath == loadedShelf)
            return i;
    return -1;
}

void PatchBrowser::setEdited (bool edited)
{
    if (editedFlag == edited)
        return;
    editedFlag = edited;
    repaint();
    if (onEditedChanged != nullptr)
        onEditedChanged();
}

bool PatchBrowser::isEditedFactorySound() const
{
    return loaded && editedFlag && (loadedShelf == "Factory" || loadedShelf.startsWith ("Factory/"));
}

void PatchBrowser::keepEditedFactorySound()
{
    if (! isEditedFactorySound())
        return;
    Entry kept { loadedName, "User", {}, getPatchText != nullptr ? getPatchText() : juce::String(), 0 };
    entries.push_back (kept);
    applyFilter();
    setLoadedSound (kept.shelfPath, kept.folder, kept.name);
    if (onSoundSaved != nullptr)
        onSoundSaved();
}
} // namespace brevalon
