#include "engine/processor/DiagnosticsLog.h"
#include "library/PatchStorage.h"
#include "library/PatchStorageDetail.h"
#include "library/SafeNames.h"
#include "library/UntrustedInput.h"
#include "platform/Files.h"

#include <optional>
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
    // gives none. A factory sound is filed on the Factory shelf only: its path
    // starts with "Factory/" and its file lies inside the factory folder.
    juce::File installedFileOf (const FactorySound& sound)
    {
        if (! sound.path.startsWith (factoryShelf + "/") || ! isSafeShelfPath (sound.path))
            return {};
        const auto folder = folderFile (sound.path);
        const auto stem = safenames::cleanComponent (sound.name);
        if (folder == juce::File() || stem.isEmpty())
            return {};
        const auto file = safenames::childFile (folder, stem + patchFileExtension);
        if (file == juce::File() || ! safenames::liesBelow (factoryFolder(), file))
            return {};
        return file;
    }

    juce::File markerFile()
    {
        return factoryFolder().getChildFile (".installed");
    }

    // The text of a small file of the library, decoded as JUCE reads a text
    // file; nothing when it is not a regular file or holds more than maxBytes.
    std::optional<juce::String> readSmallText (const juce::File& file, juce::int64 maxBytes)
    {
        const auto bytes = platform::readRegularFile (file, maxBytes);
        if (! bytes.has_value())
            return std::nullopt;
        return juce::String::createStringFromData (bytes->getData(), (int) bytes->getSize());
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
    // The marker holds a version text; anything long is not one.
    const auto marker = readSmallText (markerFile(), 1024);
    return marker.has_value() && marker->trim() == installedBankVersion();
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
    detail::scanTree (factory, factory, scratch, &files);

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

    int written = 0;
    bool failed = false;
    for (const auto& sound : sounds)
    {
        const auto file = installedFileOf (sound);
        if (file == juce::File())
        {
            // A sound the program files outside the shelf can never be
            // written; it does not hold the rest of the bank back.
            log ("Refusing to install a factory sound filed at " + sound.path);
            continue;
        }

        const auto folder = file.getParentDirectory();
        if (! folder.isDirectory() && folder.createDirectory().failed())
        {
            log ("Could not make the factory shelf " + folder.getFullPathName());
            failed = true;
            continue;
        }

        if (replaceWithText (file, sound.text))
        {
            ++written;
        }
        else
        {
            log ("Could not install the factory sound " + file.getFullPathName());
            failed = true;
        }
    }

    if (written > 0)
        log ("Installed " + juce::String (written) + " factory sound(s)");

    // The marker says the bank is whole: after a failed write it stays away
    // (and an old one goes), so the next start installs again.
    if (failed)
        markerFile().deleteFile();
    else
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

bool differsFromShipped (const PatchEntry& entry)
{
    return entry.notes.isNotEmpty() || entry.tags != entry.factoryTags || entry.rating != entry.factoryRating
        || entry.favourite;
}

juce::File factoryNotesBackupFile()
{
    return factoryNotesFile().getSiblingFile ("factory-notes.unreadable.xml");
}

bool storeFactoryNotes (const PatchEntry& entry)
{
    return storeFactoryNotes (std::vector<PatchEntry> { entry });
}

bool storeFactoryNotes (const std::vector<PatchEntry>& entries)
{
    const auto file = factoryNotesFile();
    std::unique_ptr<juce::XmlElement> notes;
    if (file.exists() && ! platform::isRegularFile (file))
    {
        // A device or a FIFO in its place can be neither read nor kept as a copy.
        log ("The factory notes " + file.getFullPathName() + " are not a regular file; they are left as they are");
        return false;
    }
    if (file.existsAsFile())
    {
        notes = untrusted::parseXmlFile (file, detail::maxPatchFileBytes);
        if (notes == nullptr || ! notes->hasTagName ("FactoryNotes"))
        {
            // The user's records would be lost with the file: a copy of it
            // stays beside it before the fresh file replaces it.
            auto backup = factoryNotesBackupFile();
            if (backup.exists())
                backup = backup.getNonexistentSibling();
            if (! file.copyFileTo (backup))
            {
                log ("Could not read the factory notes " + file.getFullPathName() + " nor keep a copy of them as "
                     + backup.getFullPathName() + "; they are left as they are");
                return false;
            }
            log ("Could not read the factory notes " + file.getFullPathName() + "; kept them as " + backup.getFullPathName()
                 + " and started new ones");
            notes.reset();
        }
    }
    if (notes == nullptr)
        notes = std::make_unique<juce::XmlElement> ("FactoryNotes");

    for (const auto& entry : entries)
    {
        const auto key = factoryNoteKey (entry);
        juce::XmlElement* record = nullptr;
        for (auto* child : notes->getChildIterator())
            if (! child->isTextElement() && child->getStringAttribute ("key") == key)
            {
                record = child;
                break;
            }

        if (differsFromShipped (entry))
        {
            if (record == nullptr)
            {
                record = notes->createNewChildElement ("Sound");
                record->setAttribute ("key", key);
            }
            record->setAttribute ("notes", entry.notes);
            record->setAttribute ("rating", juce::String (entry.rating));
            record->setAttribute ("favourite", entry.favourite ? "1" : "0");
            if (entry.tags == entry.factoryTags)
                record->removeAttribute ("tags");
            else
                record->setAttribute ("tags", entry.tags.joinIntoString ("|"));
        }
        else if (record != nullptr)
        {
            notes->removeChildElement (record, true);
        }
    }

    if (! replaceWithXml (file, *notes))
    {
        log ("Could not write " + file.getFullPathName());
        return false;
    }
    return true;
}

bool saveTags (const juce::StringArray& tags)
{
    return replaceWithText (tagsFile(), tags.joinIntoString ("\n"));
}

juce::StringArray readTagsFile()
{
    const auto text = readSmallText (tagsFile(), detail::maxPatchFileBytes);
    if (! text.has_value())
        return {};
    return parseTags (text->replaceCharacters ("\r\n", "||"));
}
} // namespace brevalon::patchstorage
