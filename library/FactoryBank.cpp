#include "engine/processor/DiagnosticsLog.h"
#include "library/PatchStorage.h"
#include "library/PatchStorageDetail.h"
#include "library/SafeNames.h"
#include "library/UntrustedInput.h"

#include <set>
#include <unordered_map>

namespace brevalon::patchstorage
{
namespace
{
    void log (const juce::String& line)
    {
        DiagnosticsLog::writeLine (line);
    }

    // The file the install writes for a sound; empty when its path or name
    // gives none.
    juce::File installedFileOf (const FactorySound& sound)
    {
        if (! isSafeShelfPath (sound.path))
            return {};
        const auto folder = folderFile (sound.path);
        const auto stem = safenames::cleanComponent (sound.name);
        if (folder == juce::File() || stem.isEmpty())
            return {};
        return safenames::childFile (folder, stem + patchFileExtension);
    }

    juce::File markerFile()
    {
        return factoryFolder().getChildFile (".installed");
    }
} // namespace

juce::String installedBankVersion()
{
    return JucePlugin_VersionString;
}

juce::File factoryFolder()
{
    return rootFolder().getChildFile (factoryShelf);
}

juce::File factoryNotesFile()
{
    return rootFolder().getParentDirectory().getChildFile ("factory-notes.xml");
}

juce::File tagsFile()
{
    return rootFolder().getParentDirectory().getChildFile ("tags.txt");
}

juce::String factoryNoteKey (const PatchEntry& entry)
{
    return entry.shelfPath() + "/" + entry.name;
}

bool isFactoryBankInstalled()
{
    const auto marker = markerFile();
    // The marker holds a version text; anything long is not one.
    return marker.existsAsFile() && marker.getSize() <= 1024
        && marker.loadFileAsString().trim() == installedBankVersion();
}

void removeRetiredFactorySounds (const std::vector<FactorySound>& sounds)
{
    std::set<juce::String> claimed;
    for (const auto& sound : sounds)
        if (const auto file = installedFileOf (sound); file != juce::File())
            claimed.insert (file.getFullPathName());

    const auto factory = factoryFolder();
    PatchFolder scratch;
    std::vector<juce::File> files;
    detail::scanTree (factory, scratch, &files);

    int removed = 0;
    for (const auto& file : files)
    {
        // Only files that really lie below the shelf (not reached through a
        // link that leads elsewhere) on a path the library could name.
        if (! safenames::liesBelow (factory, file) || ! isSafeShelfPath (relativePath (file.getParentDirectory())))
            continue;
        if (claimed.count (file.getFullPathName()) != 0)
            continue;

        if (file.deleteFile())
        {
            log ("Removed the retired factory sound " + file.getFullPathName());
            ++removed;
        }
        else
        {
            log ("Could not remove the retired factory sound " + file.getFullPathName());
        }
    }
    if (removed > 0)
        log ("Removed " + juce::String (removed) + " retired factory sound(s)");
}

int installFactoryBank()
{
    return installFactoryBank (bakedInFactorySounds());
}

int installFactoryBank (const std::vector<FactorySound>& sounds)
{
    // A program that carries no factory sounds has nothing to install: it
    // neither removes the shelf's files nor marks the bank as installed.
    if (sounds.empty())
        return 0;

    if (factoryFolder().isDirectory())
        removeRetiredFactorySounds (sounds);

    const auto root = rootFolder();
    int written = 0;
    for (const auto& sound : sounds)
    {
        const auto file = installedFileOf (sound);
        if (file == juce::File() || ! safenames::liesBelow (root, file))
        {
            log ("Refusing to install a factory sound filed at " + sound.path);
            continue;
        }

        const auto folder = file.getParentDirectory();
        if (! folder.isDirectory() && folder.createDirectory().failed())
        {
            log ("Could not make the factory shelf " + folder.getFullPathName());
            continue;
        }

        if (replaceWithText (file, sound.text))
            ++written;
        else
            log ("Could not install the factory sound " + file.getFullPathName());
    }

    if (written > 0)
        log ("Installed " + juce::String (written) + " factory sound(s)");

    replaceWithText (markerFile(), installedBankVersion());
    return written;
}

void ensureFactoryBank()
{
    if (! isFactoryBankInstalled())
        installFactoryBank();
}

void applyFactoryNotes (PatchLibrary& library)
{
    const auto notes = untrusted::parseXmlFile (factoryNotesFile(), detail::maxPatchFileBytes);
    if (notes == nullptr)
        return;

    // The first record of each key counts.
    std::unordered_map<juce::String, const juce::XmlElement*> records;
    for (auto* child : notes->getChildIterator())
        if (! child->isTextElement() && child->hasAttribute ("key"))
            records.emplace (child->getStringAttribute ("key"), child);

    for (auto& sound : library.sounds)
    {
        if (! sound.isFactory())
            continue;
        const auto found = records.find (factoryNoteKey (sound));
        if (found == records.end())
            continue;

        const auto& record = *found->second;
        sound.notes = record.getStringAttribute ("notes");
        if (record.hasAttribute ("rating"))
            sound.rating = parseRating (record.getStringAttribute ("rating"));
        if (record.hasAttribute ("favourite"))
            sound.favourite = record.getBoolAttribute ("favourite");
        if (record.hasAttribute ("tags"))
            sound.tags = parseTags (record.getStringAttribute ("tags"));
    }
}

juce::StringArray readTagsFile()
{
    const auto file = tagsFile();
    if (! file.existsAsFile() || file.getSize() > detail::maxPatchFileBytes)
        return {};
    return parseTags (file.loadFileAsString().replaceCharacters ("\r\n", "||"));
}
} // namespace brevalon::patchstorage
