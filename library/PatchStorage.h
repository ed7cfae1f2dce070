#pragma once

#include "library/FactorySounds.h"
#include "library/PatchLibrary.h"

#include <juce_core/juce_core.h>

// The patch library on disk: Documents/Brevalon/Patches with the shelves
// "Factory" and "User", one ".brevalonpatch" file per sound, and beside the
// patch folder the factory notes and the user's tag vocabulary.
//
// Every function runs on the message thread, keeps nothing between calls and
// reports failures by its result and by lines in the diagnostics log; none
// shows anything to the user. No name typed by a user or read from a file can
// make an operation act outside the patch folder: every path component is
// cleaned (safenames::cleanComponent) and every target of a write, move or
// delete must resolve inside the patch folder.
namespace brevalon::patchstorage
{
inline const juce::String patchFileExtension { ".brevalonpatch" };

//==== Folders and paths =======================================================
// Documents/Brevalon/Patches, created when missing.
juce::File rootFolder();

// The folder of a shelf path (not created). Empty parts are skipped; a part
// that names an existing folder there is taken as it is, any other part is
// cleaned as one folder name, so "A:B" lies on disk as "AB". A part that
// cleaning refuses ("..", ".") gives an empty juce::File: such a path names no
// folder. An empty shelf path is the patch folder itself.
juce::File folderFile (const juce::String& shelfPath);

// The path of a file or folder relative to the patch folder, with "/".
juce::String relativePath (const juce::File& file);

// False for an empty path and for any path with an empty, "." or ".." part.
bool isSafeShelfPath (const juce::String& path);

// The file that holds, or will hold, a sound: its cleaned name plus the
// extension in the folder of its shelf path when that file exists; else the
// first patch file of that folder whose "name" attribute equals the entry's
// name; else the cleaned name's file. An empty juce::File when the shelf path
// or the name makes no path (a name of only dots, say) and no file carries it.
juce::File fileFor (const PatchEntry& entry);

// Creates the folder of a shelf path with its missing parents. False when it
// cannot be made or would lie outside the patch folder.
bool makeFolder (const juce::String& shelfPath);

// Deletes the folder of a shelf path with everything in it (symbolic links are
// removed, not followed). True when there is no such folder.
bool deleteFolder (const juce::String& shelfPath);

// Moves (renames) a folder. Fails, changing nothing, when anything already
// lies at the target, so no file or folder is ever replaced. A change of
// letter case alone is a real rename, done through a temporary name.
bool moveFolder (const juce::String& fromPath, const juce::String& toPath);

//==== Reading =================================================================
// The default shelves ("Factory" with its category folders, "User") and the
// 24 default tags; no sounds.
PatchLibrary defaultLibrary();

// Creates every folder of the tree below the patch folder, ignoring failures.
void ensureFolders (const std::vector<PatchFolder>& folders);

// Reads one patch file's metadata into entry (bank and folder from where the
// file lies). False when the file is not a BREVALONPATCH document.
bool readEntry (const juce::File& file, PatchEntry& entry);

// Reads the directory tree below directory into the node's children, sorted
// naturally by name, hidden folders included; a folder reached again through
// a symbolic link is not entered twice, and a link that leads outside the
// directory is not followed.
void scanFolders (const juce::File& directory, PatchFolder& into);

// Builds the library from the disk: default shelves, the factory install when
// the marker asks for it, the shelves "Factory", "User" and those of
// keepShelves with every readable sound, the factory notes and the tags.
PatchLibrary load (const juce::StringArray& keepShelves = {});

// Splits a tags text at "|" and ",", trims, drops empty pieces and later
// pieces equal to an earlier one ignoring case.
juce::StringArray parseTags (const juce::String& text);

// A rating text read as its integer value limited to 0..5 (no number is 0).
int parseRating (const juce::String& text);

//==== Sound files =============================================================
// Writes the sound's document (metadata and the patch XML) to fileFor(entry)
// through a temporary file, so a failed write leaves the old file whole.
// Refused for factory sounds and for text that is not XML.
bool save (const PatchEntry& entry, const juce::String& patchXml);

// Moves a user sound to the file of its new name, rewriting its document with
// the new name. A change of letter case alone is a real rename.
bool rename (const PatchEntry& entry, const juce::String& newName);

// Deletes a user sound's file. True when it is already gone.
bool remove (const PatchEntry& entry);

// The sound's stored patch XML as text, empty when there is none.
juce::String readPatchState (const PatchEntry& entry);

// The first child element of the first STATE child of a BREVALONPATCH
// document (tags compared ignoring case); null when there is none.
const juce::XmlElement* storedPatch (const juce::XmlElement& document);

// The document of a patch file, or null when it does not parse, is larger
// than any patch the program writes, or is not a BREVALONPATCH document. With
// rootOnly the whole file is still checked, but only the root element with its
// attributes is built.
std::unique_ptr<juce::XmlElement> readPatchDocument (const juce::File& file, bool rootOnly = false);

//==== Factory bank, factory notes, tags =======================================
// The text that marks the installed factory bank: the program's version.
juce::String installedBankVersion();

// patch folder / "Factory".
juce::File factoryFolder();
// Documents/Brevalon/factory-notes.xml and Documents/Brevalon/tags.txt.
juce::File factoryNotesFile();
juce::File tagsFile();

// The key of a factory sound's notes record: its shelf path, "/", its name.
juce::String factoryNoteKey (const PatchEntry& entry);

// True when Factory/.installed holds the program's version.
bool isFactoryBankInstalled();

// Writes the given factory sounds into the Factory shelf, removes the factory
// files it does not carry, and writes the marker; returns the number of sound
// files written. The form without arguments installs the sounds the program
// carries (bakedInFactorySounds).
int installFactoryBank();
int installFactoryBank (const std::vector<FactorySound>& sounds);

// The removal pass of the install: deletes every patch file below the
// Factory shelf that none of the sounds claims.
void removeRetiredFactorySounds (const std::vector<FactorySound>& sounds);

// Installs the factory bank unless the marker says it is installed.
void ensureFactoryBank();

// Applies factory-notes.xml to the library's factory sounds (notes always;
// rating, favourite and tags when the record carries them).
void applyFactoryNotes (PatchLibrary& library);

// The tags of tags.txt (one a line; "|" and "," also separate).
juce::StringArray readTagsFile();

// Whether a factory sound's metadata differs from its shipped file (notes,
// tags or their order, rating, favourite flag).
bool differsFromShipped (const PatchEntry& entry);

// Writes or drops the factory sound's record in factory-notes.xml and
// rewrites the file; true when the file was written (a failed write is
// logged). A notes file that
// cannot be read is not lost: it is kept as a backup beside it (logged)
// before a fresh one replaces it.
bool storeFactoryNotes (const PatchEntry& entry);
// The same for several factory sounds at once: one read and one write of the
// file, whatever their number.
bool storeFactoryNotes (const std::vector<PatchEntry>& entries);

// The backup that storeFactoryNotes keeps of an unreadable notes file.
juce::File factoryNotesBackupFile();

// Replaces tags.txt with the vocabulary, one tag a line; true when replaced.
bool saveTags (const juce::StringArray& tags);

//==== Writing helpers =========================================================
// How many files the storage has replaced since the program started (sound
// files, the factory notes, the tags), for tests and benches that count writes.
int filesWritten();

// Replaces the file's content with the text (UTF-8, no byte-order mark, every
// lone line feed written as CR LF) through a temporary file beside it.
bool replaceWithText (const juce::File& file, const juce::String& text);

// Replaces the file's content with the document in JUCE's default text form
// (declaration, two-space indent, CR LF) through a temporary file beside it.
bool replaceWithXml (const juce::File& file, const juce::XmlElement& document);
} // namespace brevalon::patchstorage
