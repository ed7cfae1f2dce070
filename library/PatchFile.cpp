/*
 * Reads, saves, renames and deletes patch files, and scans folder trees for them. An entry becomes
 * a path through fileFor; save, rename and remove turn factory entries away and check that the
 * path lies below the root folder before they change anything on disk. Document writes end in
 * writeBytes, which counts them and passes the bytes to platform::replaceFileDurably. A rename is
 * built from the other pieces: it reads the stored patch, saves it under the new name and then
 * clears away the old file.
 */
#include "engine/processor/DiagnosticsLog.h"
#include "library/PatchStorage.h"
#include "library/PatchStorageDetail.h"
#include "library/SafeNames.h"
#include "library/UntrustedInput.h"
#include "platform/Files.h"

#include <algorithm>

namespace brevalon::patchstorage
{
namespace
{
    void log (const juce::String& line)
    {
        DiagnosticsLog::writeLine (line);
    }

    // Letter case is ignored here, while readBakedInSound wants the tag in capitals.
    bool isPatchRoot (const juce::XmlElement& e)
    {
        return e.getTagName().equalsIgnoreCase ("BREVALONPATCH");
    }

    const juce::XmlElement* firstChildElement (const juce::XmlElement& e)
    {
        for (auto* child : e.getChildIterator())
            if (! child->isTextElement())
                return child;
        return nullptr;
    }

    // chain holds the resolved paths from the start of the scan down to this folder. A folder
    // already in it is its own ancestor, reached through a link, and would recurse without end.
    void scanTreeBelow (const juce::File& directory, const juce::File& within, PatchFolder& into,
                        std::vector<juce::File>* files, std::vector<juce::String>& chain)
    {
        const auto real = safenames::resolved (directory).getFullPathName();
        if (real.isEmpty() || std::find (chain.begin(), chain.end(), real) != chain.end())
            return;
        chain.push_back (real);

        std::vector<juce::File> subfolders;
        for (const auto& item : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto& file = item.getFile();
            if (item.isDirectory())
            {
                // A folder below a folder inside is inside, unless it is a link.
                if (file.isSymbolicLink() && ! safenames::liesInside (within, file))
                    log ("Not following the folder link " + file.getFullPathName() + ": it leads outside "
                         + within.getFullPathName());
                else
                    subfolders.push_back (file);
            }
            else if (files != nullptr && file.getFileName().endsWithIgnoreCase (patchFileExtension))
            {
                if (platform::isRegularFile (file))
                    files->push_back (file);
                else
                    log ("Skipping " + file.getFullPathName() + ": it is not a regular file");
            }
        }
        std::sort (subfolders.begin(), subfolders.end(), [] (const juce::File& a, const juce::File& b)
        {
            // Natural order puts Pad 2 before Pad 10. The plain compare settles names that differ
            // only in letter case, so the result does not depend on how the disk lists them.
            const auto x = a.getFileName(), y = b.getFileName();
            const int order = x.compareNatural (y, false);
            return order != 0 ? order < 0 : x.compare (y) < 0;
        });

        into.children.reserve (into.children.size() + subfolders.size());
        // The children are appended first and then filled by index. first is the number already
        // there: with 3 present, subfolder 0 fills children[3]. This vector does not grow during
        // the recursion, so the reference passed down stays valid.
        const auto first = into.children.size();
        for (const auto& sub : subfolders)
            into.children.push_back ({ sub.getFileName(), {} });
        for (size_t i = 0; i < subfolders.size(); ++i)
            scanTreeBelow (subfolders[i], within, into.children[first + i], files, chain);

        // Off the chain again, so the same folder reached by another branch is scanned and not
        // taken for a loop.
        chain.pop_back();
    }

    int writesSoFar = 0; // message thread only

    bool writeBytes (const juce::File& file, const juce::MemoryOutputStream& bytes)
    {
        // Counted before the attempt, so filesWritten includes writes that failed.
        ++writesSoFar;
        return platform::replaceFileDurably (file, bytes.getData(), bytes.getDataSize());
    }
} // namespace

//==== Shared pieces ===========================================================
namespace detail
{
    // Empty parts are kept: "a//b" gives a, an empty part and b, and an empty path gives one empty
    // part. The closing zero acts as a last separator, so the final part is added before the loop
    // ends.
    juce::StringArray splitPath (const juce::String& path)
    {
        juce::StringArray parts;
        auto start = path.getCharPointer();
        for (auto p = start;; ++p)
        {
            if (*p == '/' || *p == 0)
            {
                parts.add (juce::String (start, p));
                if (*p == 0)
                    break;
                start = p + 1;
            }
        }
        return parts;
    }

    // Only picks a name; the caller creates the file by moving onto it. Being in the same folder
    // keeps that move on one volume. The link test is needed because exists() follows links and is
    // false for one whose target is gone.
    juce::File temporarySibling (const juce::File& file, const juce::String& prefix)
    {
        const auto folder = file.getParentDirectory();
        for (;;)
        {
            const auto name = prefix + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp";
            const auto candidate = safenames::childFile (folder, name);
            if (! candidate.exists() && ! candidate.isSymbolicLink())
                return candidate;
        }
    }

    std::vector<juce::File> sortedSubfolders (const juce::File& directory)
    {
        std::vector<juce::File> result;
        for (const auto& item : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findDirectories))
            result.push_back (item.getFile());
        std::sort (result.begin(), result.end(), [] (const juce::File& a, const juce::File& b)
        {
            const auto x = a.getFileName(), y = b.getFileName();
            const int order = x.compareNatural (y, false);
            return order != 0 ? order < 0 : x.compare (y) < 0;
        });
        return result;
    }

    // Tests the starting folder, which scanTreeBelow does not, as it only tests links met on the
    // way down. files may be null when just the folders are wanted; otherwise files are appended
    // as the disk lists them, unsorted.
    void scanTree (const juce::File& directory, const juce::File& within, PatchFolder& into, std::vector<juce::File>* files)
    {
        if (! safenames::liesInside (within, directory))
        {
            log ("Not scanning " + directory.getFullPathName() + ": it leads outside " + within.getFullPathName());
            return;
        }
        std::vector<juce::String> chain;
        scanTreeBelow (directory, within, into, files, chain);
    }

} // namespace detail

int filesWritten()
{
    return writesSoFar;
}

bool replaceWithText (const juce::File& file, const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    // UTF-8 without a byte-order mark, with line feeds written as CR LF.
    bytes.writeText (text, false, false, "\r\n");
    return writeBytes (file, bytes);
}

bool replaceWithXml (const juce::File& file, const juce::XmlElement& document)
{
    juce::MemoryOutputStream bytes;
    document.writeTo (bytes, juce::XmlElement::TextFormat());
    return writeBytes (file, bytes);
}

//==== Reading =================================================================
std::unique_ptr<juce::XmlElement> readPatchDocument (const juce::File& file, bool rootOnly)
{
    // Null stands both for a file that does not parse and for XML with another root, so callers
    // need one test.
    auto document = untrusted::parseXmlFile (file, detail::maxPatchFileBytes, rootOnly);
    if (document == nullptr || ! isPatchRoot (*document))
        return nullptr;
    return document;
}

// The result points into document and lives no longer than it does. The first STATE decides: if it
// has no child element the result is null, even when a later STATE holds one.
const juce::XmlElement* storedPatch (const juce::XmlElement& document)
{
    if (! isPatchRoot (document))
        return nullptr;
    for (auto* child : document.getChildIterator())
        if (! child->isTextElement() && child->getTagName().equalsIgnoreCase ("STATE"))
            return firstChildElement (*child);
    return nullptr;
}

// An empty string covers every failure: no file name, no readable document or no patch inside. The
// patch is returned as text because the document is freed on return.
juce::String readPatchState (const PatchEntry& entry)
{
    const auto file = fileFor (entry);
    if (file == juce::File())
        return {};
    const auto document = readPatchDocument (file);
    if (document == nullptr)
        return {};
    const auto* patch = storedPatch (*document);
    return patch != nullptr ? patch->toString() : juce::String();
}

//==== Sound operations ========================================================
bool save (const PatchEntry& entry, const juce::String& patchXml)
{
    if (entry.isFactory())
    {
        log ("Refusing to write over the factory sound " + entry.name);
        return false;
    }

    const auto target = fileFor (entry);
    if (target == juce::File())
    {
        log ("Refusing to write the sound " + entry.name + ": its name or folder gives no file name");
        return false;
    }
    // Comes before the folder is made, so a refused path leaves no new folders behind.
    if (! safenames::liesBelow (rootFolder(), target))
    {
        log ("Refusing to write outside the patch folder: " + target.getFullPathName());
        return false;
    }

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && folder.createDirectory().failed())
    {
        log ("Could not make the folder for " + target.getFullPathName());
        return false;
    }

    // The details sit on the root as text, and the patch goes one level down in STATE, where
    // storedPatch looks for it. Tags are joined by a bar, so Warm and Slow become Warm|Slow.
    juce::XmlElement document ("BREVALONPATCH");
    document.setAttribute ("version", "1");
    document.setAttribute ("name", entry.name);
    document.setAttribute ("path", entry.shelfPath());
    document.setAttribute ("category", entry.category);
    document.setAttribute ("author", entry.author);
    document.setAttribute ("description", entry.description);
    document.setAttribute ("notes", entry.notes);
    document.setAttribute ("rating", juce::String (entry.rating));
    document.setAttribute ("favourite", entry.favourite ? "1" : "0");
    document.setAttribute ("tags", entry.tags.joinIntoString ("|"));

    // Text that is not XML stops here, before the existing file is touched.
    auto patch = untrusted::parseXml (patchXml);
    if (patch == nullptr)
    {
        log ("Refusing to write " + target.getFullPathName() + ": the patch is not XML");
        return false;
    }
    // addChildElement takes ownership, hence the release; document deletes the patch with the rest
    // of the tree.
    document.createNewChildElement ("STATE")->addChildElement (patch.release());

    if (! replaceWithXml (target, document))
    {
        log ("Could not write " + target.getFullPathName());
        return false;
    }
    return true;
}

// Three cases follow the checks. The same path needs one save over the old file. Another spelling
// of the same file needs the old one moved aside first. With two separate files the new one is
// written before the old is deleted, so a failure between the steps leaves two copies, not none.
bool rename (const PatchEntry& entry, const juce::String& newName)
{
    if (entry.isFactory())
    {
        log ("Refusing to rename the factory sound " + entry.name);
        return false;
    }
    // Compared with letter case, so Pad to pad still counts as a change.
    if (newName == entry.name)
        return true;

    auto renamed = entry;
    renamed.name = newName;
    const auto oldFile = fileFor (entry);
    const auto newFile = fileFor (renamed);
    if (oldFile == juce::File() || newFile == juce::File())
    {
        log ("Refusing to rename " + entry.name + " to " + newName + ": the name gives no file name");
        return false;
    }

    const auto root = rootFolder();
    if (! safenames::liesBelow (root, oldFile) || ! safenames::liesBelow (root, newFile))
    {
        log ("Refusing to rename outside the patch folder: " + oldFile.getFullPathName() + " to " + newFile.getFullPathName());
        return false;
    }

    // The same file on disk: the new name only changes the document, or
    // (letter case alone, on a file system that ignores case) the file too.
    const bool samePath = oldFile.getFullPathName() == newFile.getFullPathName();
    // Identifiers can only be compared when both paths lead to a file. For Pad to pad on a disk
    // that ignores case, both find the one file and match; where case counts, they are separate
    // paths.
    const bool sameFile = samePath
                       || (oldFile.existsAsFile() && newFile.existsAsFile()
                           && oldFile.getFileIdentifier() == newFile.getFileIdentifier());

    // save replaces what it finds at its target, so a different sound there has to be caught here.
    if (! sameFile && newFile.existsAsFile())
    {
        log ("Not renaming onto " + newFile.getFullPathName() + ": something is there");
        return false;
    }

    // Read before anything moves, since fileFor (entry) leads to the old path.
    const auto patchXml = readPatchState (entry);
    if (patchXml.isEmpty())
    {
        log ("Could not rename " + entry.name + ": its patch would not read");
        return false;
    }

    if (samePath)
        return save (renamed, patchXml);

    if (sameFile)
    {
        // With the old file out of the way, the save creates a new one, which takes the new
        // spelling.
        const auto temporary = detail::temporarySibling (oldFile, ".brevalon-rename");
        if (! oldFile.moveFileTo (temporary))
        {
            log ("Could not rename " + entry.name + ": " + oldFile.getFullPathName() + " would not move");
            return false;
        }
        if (! save (renamed, patchXml))
        {
            temporary.moveFileTo (oldFile);
            return false;
        }
        // Deleted only after the save succeeded; until then it is the copy to go back to.
        temporary.deleteFile();
        return true;
    }

    if (! save (renamed, patchXml))
        return false;
    // The new file is complete by now, so a leftover old one is logged and the rename still counts
    // as done.
    if (! oldFile.deleteFile())
        log ("Renamed " + entry.name + " but the old file is still there: " + oldFile.getFullPathName());
    return true;
}

// True means that no file was there or that it was deleted, so removing a sound twice succeeds.
bool remove (const PatchEntry& entry)
{
    if (entry.isFactory())
    {
        log ("Refusing to delete the factory sound " + entry.name);
        return false;
    }

    // The folder is tested by itself because an empty result from fileFor counts as success below.
    // Without this step, an entry with a refused folder would be reported as removed.
    if (folderFile (entry.shelfPath()) == juce::File())
    {
        log ("Refusing to delete outside the patch folder: " + entry.shelfPath() + "/" + entry.name);
        return false;
    }
    const auto file = fileFor (entry);
    if (file == juce::File())
        return true; // no file carries the sound

    if (! safenames::liesBelow (rootFolder(), file))
    {
        log ("Refusing to delete outside the patch folder: " + file.getFullPathName());
        return false;
    }
    if (! file.existsAsFile())
        return true;
    if (! file.deleteFile())
    {
        log ("Could not delete " + file.getFullPathName());
        return false;
    }
    return true;
}
} // namespace brevalon::patchstorage
