/*
 * Translates shelf paths into folders and files below the patch folder, changes those folders, and
 * builds the library from what is on disk. Paths go through folderFile, whose empty result means
 * that the path names no folder; making, deleting and moving then test the resolved place against
 * the patch folder before they change anything. Loading first creates the default folders and
 * installs the factory bank if needed, then scans the real tree, reads the sounds in path order,
 * applies the factory notes and last extends the tags. That order matters, since each step uses
 * what the earlier ones left on disk or in the library.
 */
#include "library/PatchStorage.h"

#include "engine/modulation/FiniteNumbers.h"
#include "engine/processor/DiagnosticsLog.h"
#include "library/PatchStorageDetail.h"
#include "library/SafeNames.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_set>

namespace brevalon::patchstorage
{
namespace
{
    void log (const juce::String& line)
    {
        DiagnosticsLog::writeLine (line);
    }

    juce::File documentsBase()
    {
        const auto documents = platform::documentsFolder();
        // Falls back to the home folder's Documents when the platform names none.
        return documents != juce::File() ? documents : juce::File ("~/Documents");
    }

    bool naturalLess (const juce::String& a, const juce::String& b)
    {
        const int order = a.compareNatural (b, false);
        // Natural order puts "Bass 2" before "Bass 10". Names that differ only in case compare as
        // equal there, so the exact comparison breaks the tie and keeps the order the same on
        // every run.
        return order != 0 ? order < 0 : a.compare (b) < 0;
    }

    bool isPatchFileName (const juce::String& name)
    {
        return name.endsWithIgnoreCase (patchFileExtension);
    }

    // Folder names that, on disk, may be followed as they are: a single
    // component that cannot climb.
    bool isUsableExistingName (const juce::String& part)
    {
        // The "/" is only a base for the check: nothing is looked up on disk, and an empty File
        // means that the part was refused.
        return safenames::childFile (juce::File ("/"), part) != juce::File();
    }

    juce::String shelfRelativePath (const juce::File& root, const juce::File& file)
    {
        auto path = file.getRelativePathFrom (root);
        // On this platform a backslash is an ordinary character of a name.
        if (juce::File::getSeparatorChar() != '/')
            path = path.replaceCharacter (juce::File::getSeparatorChar(), '/');
        return path;
    }

    void splitShelf (const juce::String& shelf, juce::String& bank, juce::String& folder)
    {
        // "Factory/Bass/Sub" gives the bank "Factory" and the folder "Bass/Sub"; without a "/" the
        // folder is empty.
        bank = shelf.upToFirstOccurrenceOf ("/", false, false);
        folder = shelf.fromFirstOccurrenceOf ("/", false, false);
    }

    juce::String attributeOr (const juce::XmlElement& e, const char* name, const juce::String& fallback)
    {
        // An attribute that is present but empty stays empty; the fallback is only for a missing
        // one.
        return e.hasAttribute (name) ? e.getStringAttribute (name) : fallback;
    }

    bool readEntryBelow (const juce::File& root, const juce::File& file, PatchEntry& entry)
    {
        // The metadata are all attributes of the root element, so the patch below it need not be
        // built. On failure the entry is left untouched.
        const auto document = readPatchDocument (file, true);
        if (document == nullptr)
            return false;

        // The shelf comes from where the file lies and not from its contents, so a file moved by
        // hand appears on its new shelf.
        splitShelf (shelfRelativePath (root, file.getParentDirectory()), entry.bank, entry.folder);

        const auto& e = *document;
        entry.name = attributeOr (e, "name", file.getFileNameWithoutExtension());
        // Without a category the innermost folder serves: "Sub" for a sound in "Factory/Bass/Sub",
        // and nothing for one directly in its bank.
        entry.category = attributeOr (e, "category", entry.folder.fromLastOccurrenceOf ("/", false, false));
        entry.author = e.getStringAttribute ("author");
        entry.description = e.getStringAttribute ("description");
        entry.notes = e.getStringAttribute ("notes");
        entry.rating = parseRating (e.getStringAttribute ("rating"));
        entry.favourite = e.getBoolAttribute ("favourite", false);
        entry.tags = parseTags (e.getStringAttribute ("tags"));
        return true;
    }
} // namespace

//==============================================================================
juce::File rootFolder()
{
    const auto root = documentsBase().getChildFile ("Brevalon").getChildFile ("Patches");
    // A failure is only logged and the path is still returned, so callers meet the problem when
    // their own step fails.
    if (! root.isDirectory() && root.createDirectory().failed())
        log ("Patch folder could not be created: " + root.getFullPathName());
    return root;
}

juce::File folderFile (const juce::String& shelfPath)
{
    auto dir = rootFolder();
    for (const auto& part : detail::splitPath (shelfPath))
    {
        if (part.isEmpty())
            continue;

        // A folder made by hand can have a name that cleaning would alter, and the cleaned name
        // would then point to a different folder.
        if (isUsableExistingName (part))
        {
            const auto existing = safenames::childFile (dir, part);
            if (existing.isDirectory())
            {
                dir = existing;
                continue;
            }
        }

        const auto cleaned = safenames::cleanComponent (part);
        // Skipping the refused part instead would make "User/../Bass" mean "User/Bass".
        if (cleaned.isEmpty())
            return {};
        dir = safenames::childFile (dir, cleaned);
    }
    return dir;
}

juce::String relativePath (const juce::File& file)
{
    return shelfRelativePath (rootFolder(), file);
}

bool isSafeShelfPath (const juce::String& path)
{
    if (path.isEmpty())
        return false;
    for (const auto& part : detail::splitPath (path))
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    return true;
}

juce::File fileFor (const PatchEntry& entry)
{
    const auto dir = folderFile (entry.shelfPath());
    if (dir == juce::File())
        return {};

    const auto stem = safenames::cleanComponent (entry.name);
    // A name that cleans to nothing has no candidate, but the search by attribute below still
    // runs.
    const auto candidate = stem.isNotEmpty() ? safenames::childFile (dir, stem + patchFileExtension) : juce::File();
    // The usual case ends here, without opening the other files of the folder.
    if (candidate != juce::File() && candidate.existsAsFile())
        return candidate;

    // A file whose name does not follow the sound's name is found by its
    // "name" attribute: the first of the folder, in directory order.
    if (dir.isDirectory())
    {
        for (const auto& item : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFiles))
        {
            const auto& file = item.getFile();
            if (! isPatchFileName (file.getFileName()))
                continue;
            PatchEntry read;
            // This parses each patch file until one matches, so the cost grows with the size of
            // the folder.
            if (readEntry (file, read) && read.name == entry.name)
                return file;
        }
    }
    // Reached when no file holds the sound yet: the path for a new file, or an empty File if the
    // name gives none.
    return candidate;
}

//==============================================================================
bool makeFolder (const juce::String& shelfPath)
{
    const auto dir = folderFile (shelfPath);
    // The empty File has to be caught first, as it stands for a refused path and not for a place
    // on disk.
    if (dir == juce::File() || ! safenames::liesInside (rootFolder(), dir))
    {
        log ("Refusing to make a folder outside the patch folder: " + shelfPath);
        return false;
    }
    return dir.isDirectory() || dir.createDirectory().wasOk();
}

bool deleteFolder (const juce::String& shelfPath)
{
    const auto dir = folderFile (shelfPath);
    if (dir == juce::File())
    {
        log ("Refusing to delete outside the patch folder: " + shelfPath);
        return false;
    }
    // With no folder there is nothing to delete, so this counts as success; a plain file at the
    // path is left alone.
    if (! dir.isDirectory())
        return true;
    // An empty shelf path gets this far with the patch folder itself as dir, so this test decides
    // on it.
    if (! safenames::liesBelow (rootFolder(), dir))
    {
        log ("Refusing to delete outside the patch folder: " + dir.getFullPathName());
        return false;
    }
    // A failure can come after part of the contents is already gone.
    if (! dir.deleteRecursively (false))
    {
        log ("Could not delete " + dir.getFullPathName());
        return false;
    }
    return true;
}

bool moveFolder (const juce::String& fromPath, const juce::String& toPath)
{
    const auto source = folderFile (fromPath);
    const auto target = folderFile (toPath);
    if (source == juce::File() || target == juce::File())
    {
        log ("Refusing to move outside the patch folder: " + fromPath + " to " + toPath);
        return false;
    }

    const auto from = source.getFullPathName();
    const auto to = target.getFullPathName();
    // Different shelf paths can resolve to one folder, as "A:B" and "AB" can, and then there is
    // nothing to move.
    if (from == to)
        return true;

    const auto root = rootFolder();
    if (! safenames::liesBelow (root, source) || ! safenames::liesBelow (root, target))
    {
        log ("Refusing to move outside the patch folder: " + from + " to " + to);
        return false;
    }

    const auto fail = [&from, &to] (const char* why)
    {
        log ("Could not rename " + from + " to " + to + why);
        return false;
    };

    // The empty reason leaves the log line with just the two paths.
    if (! source.isDirectory())
        return fail ("");

    // Nothing that lies at the target is replaced: not a file, not a folder
    // (empty or not), not a link. On a file system that ignores letter case
    // the target of a change of case alone is the source itself.
    if ((target.exists() || target.isSymbolicLink()) && source.getFileIdentifier() != target.getFileIdentifier())
        return fail (": something is there");

    // File::moveFileTo would first try to delete what lies at the target. A plain rename does not,
    // but on POSIX systems it can replace an empty folder, so the test above must come before it.
    const auto renameFile = [] (const juce::File& a, const juce::File& b)
    { return std::rename (a.getFullPathName().toRawUTF8(), b.getFullPathName().toRawUTF8()) == 0; };

    if (from.equalsIgnoreCase (to))
    {
        // A change of letter case alone goes through a temporary name, so that
        // it is a real rename whether or not the file system ignores case.
        const auto temporary = detail::temporarySibling (source, ".brevalon-rename");
        if (! renameFile (source, temporary))
            return fail ("");
        if (! renameFile (temporary, target))
        {
            // Puts the old name back, as the folder would otherwise stay under the temporary name
            // and drop out of its shelf path.
            renameFile (temporary, source);
            return fail ("");
        }
        return true;
    }

    if (! renameFile (source, target))
        return fail ("");
    return true;
}

//==============================================================================
PatchLibrary defaultLibrary()
{
    PatchLibrary library;
    PatchFolder factory { factoryShelf, {} };
    factory.children.push_back ({ "Bass", { { "Sub", {} }, { "Reese", {} }, { "Acid", {} } } });
    for (const char* name : { "Lead", "Pad", "Keys", "Pluck", "Percussion", "Texture", "Chord", "FX", "Sequence" })
        factory.children.push_back ({ name, {} });
    library.folders.push_back (std::move (factory));
    library.folders.push_back ({ userShelf, {} });

    library.tags = { "Analog", "Digital", "FM", "Warm", "Bright", "Dark", "Soft", "Aggressive",
                     "Clean", "Dirty", "Metallic", "Glassy", "Noisy", "Wide", "Mono", "Detuned",
                     "Evolving", "Rhythmic", "Short", "Cinematic", "Ambient", "Vintage", "Acoustic", "Vocal" };
    return library;
}

void ensureFolders (const std::vector<PatchFolder>& folders)
{
    // A std::function lets the lambda call itself. Capturing it by reference is sound because it
    // runs only during this call.
    const std::function<void (const std::vector<PatchFolder>&, const juce::String&)> walk =
        [&walk] (const std::vector<PatchFolder>& list, const juce::String& parent)
    {
        for (const auto& node : list)
        {
            const auto path = parent.isEmpty() ? node.name : parent + "/" + node.name;
            // The parent is made before its children, and a failure does not stop the walk.
            makeFolder (path);
            walk (node.children, path);
        }
    };
    walk (folders, {});
}

bool readEntry (const juce::File& file, PatchEntry& entry)
{
    return readEntryBelow (rootFolder(), file, entry);
}

void scanFolders (const juce::File& directory, PatchFolder& into)
{
    // The null means that no list of files is collected, only the folders.
    detail::scanTree (directory, directory, into, nullptr);
}

PatchLibrary load (const juce::StringArray& keepShelves)
{
    auto library = defaultLibrary();
    const auto root = rootFolder();

    // Done before the scan, so that a first run already finds the default shelves on disk.
    ensureFolders (library.folders);
    if (! isFactoryBankInstalled())
        installFactoryBank();

    // The real tree: the kept shelves in scan order, with every patch file below them.
    library.folders.clear();
    // A shelf named twice does no harm, since the list is only asked whether it contains a name.
    auto kept = keepShelves;
    kept.add (factoryShelf);
    kept.add (userShelf);

    std::vector<juce::File> files;
    for (const auto& shelf : detail::sortedSubfolders (root))
    {
        // The comparison is exact, case included. Other folders stay on disk but do not enter the
        // library.
        if (! kept.contains (shelf.getFileName()))
            continue;
        PatchFolder node { shelf.getFileName(), {} };
        detail::scanTree (shelf, root, node, &files);
        library.folders.push_back (std::move (node));
    }

    std::vector<std::pair<juce::String, juce::File>> ordered;
    ordered.reserve (files.size());
    // The pair builds its first member before its second, so the path is copied before the file is
    // moved from.
    for (auto& file : files)
        ordered.emplace_back (file.getFullPathName(), std::move (file));
    // Sorts by full path across all the shelves, which fixes the order of library.sounds.
    std::sort (ordered.begin(), ordered.end(), [] (const auto& a, const auto& b) { return naturalLess (a.first, b.first); });

    library.sounds.reserve (ordered.size());
    for (const auto& [path, file] : ordered)
    {
        PatchEntry entry;
        // One bad file costs only its own sound; the load goes on.
        if (! readEntryBelow (root, file, entry))
        {
            log ("Ignoring unreadable patch " + path);
            continue;
        }
        if (entry.isFactory())
        {
            // Copied before the factory notes are applied, since these can replace the tags and
            // the rating and the shipped values would be lost.
            entry.factoryTags = entry.tags;
            entry.factoryRating = entry.rating;
        }
        library.sounds.push_back (std::move (entry));
    }

    // Comes before the vocabulary is gathered, so that tags the user gave to factory sounds are
    // offered too.
    applyFactoryNotes (library);

    // The vocabulary only grows: defaults, then the sounds' tags, then tags.txt.
    std::unordered_set<juce::String> known;
    for (const auto& tag : library.tags)
        known.insert (tag);
    const auto offer = [&library, &known] (const juce::String& tag)
    {
        // The insert succeeds only for a tag not seen before. The match is exact, so "Warm" and
        // "warm" are two entries here, unlike in parseTags.
        if (known.insert (tag).second)
            library.tags.add (tag);
    };
    for (const auto& sound : library.sounds)
        for (const auto& tag : sound.tags)
            offer (tag);
    for (const auto& tag : readTagsFile())
        offer (tag);

    return library;
}

juce::StringArray parseTags (const juce::String& text)
{
    juce::StringArray tags;
    std::unordered_set<juce::String> seen;
    const auto offer = [&] (juce::String::CharPointerType start, juce::String::CharPointerType end)
    {
        const auto piece = juce::String (start, end).trim();
        // Compares in lower case but keeps the first spelling: "Warm| warm,,Dark" gives "Warm" and
        // "Dark".
        if (piece.isNotEmpty() && seen.insert (piece.toLowerCase()).second)
            tags.add (piece);
    };

    auto start = text.getCharPointer();
    for (auto p = start;; ++p)
    {
        const auto c = *p;
        // The terminating zero counts as a separator, so the last piece is offered as well; an
        // empty text yields one empty piece, which is dropped.
        if (c == 0 || c == '|' || c == ',')
        {
            offer (start, p);
            if (c == 0)
                break;
            start = p + 1;
        }
    }
    return tags;
}

// For example "7" gives 5 and "-2" gives 0, so a value edited by hand cannot leave the range.
int parseRating (const juce::String& text)
{
    // The text's integer value as String::getIntValue reads it, limited to 0..5.
    return std::clamp (readSaturatingInt (text), 0, 5);
}
} // namespace brevalon::patchstorage
