// The factory notes and the tag vocabulary: each store's round trip through a
// fresh load, the records that exist only while a sound differs from its
// shipped file, and hostile "factory-notes.xml" and "tags.txt" files.

#include "tests/library/PatchLibraryFixture.h"

#include <string>

namespace
{
using namespace brevalon;
using brevalon::test::PatchLibraryTest;

// A shelf of two sounds, built anew for each test. The tests edit an entry from loaded(), store
// it, and then look at the result either through another load or in the file itself with
// notesXml().
class FactoryNotes : public PatchLibraryTest
{
protected:
    FactoryNotes()
    {
        // Without the marker a load would install the real bank on this small shelf.
        markBankInstalled();
        // This sound ships with a rating and tags, so that there is something to differ from;
        // "Low" has neither.
        write ("Factory/Pad/Glass Choir.brevalonpatch",
               document ("name=\"Glass Choir\" category=\"Pad\" rating=\"2\" tags=\"Warm|Wide\""));
        write ("Factory/Bass/Low.brevalonpatch", document ("name=\"Low\" category=\"Bass\""));
    }

    // Loads the library anew on each call, so the entry shows what is on the disk. It is a copy
    // that a test may edit freely. An unknown name fails the test and gives an empty entry, so the
    // caller runs on.
    PatchEntry loaded (const juce::String& name)
    {
        for (const auto& s : patchstorage::load().sounds)
            if (s.name == name)
                return s;
        ADD_FAILURE() << "no sound " << name;
        return {};
    }

    juce::String notesText() const { return patchstorage::factoryNotesFile().loadFileAsString(); }

    // Null when the file is missing or is not XML, so a test asserts the result before its first
    // use.
    std::unique_ptr<juce::XmlElement> notesXml() const { return juce::parseXML (patchstorage::factoryNotesFile()); }

    // A file's bytes exactly.
    static std::string bytesOf (const juce::File& file)
    {
        // Reading the file as a string would decode it and could hide a difference in the bytes.
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        std::string bytes;
        // An empty file leaves the block without data to copy from.
        if (block.getSize() > 0)
            bytes.assign (static_cast<const char*> (block.getData()), block.getSize());
        return bytes;
    }
};

TEST_F (FactoryNotes, StoredMetadataComesBackWithTheNextLoad)
{
    auto glass = loaded ("Glass Choir");
    ASSERT_EQ (glass.factoryRating, 2);
    // The angle brackets, ampersand and quotes have to be escaped in an XML attribute and come
    // back unchanged.
    glass.notes = "Lovely with the <mod wheel> & \"slow\" hands";
    glass.rating = 5;
    glass.favourite = true;
    // One shipped tag dropped, one added, and an order that is not alphabetical, so a store that
    // merged or sorted the tags would fail.
    glass.tags = { "Wide", "Bright" };
    ASSERT_TRUE (patchstorage::storeFactoryNotes (glass));

    auto low = loaded ("Low");
    low.favourite = true;
    // The second store has to add its record to the file and keep the first, which is why "Glass
    // Choir" is loaded only after it.
    ASSERT_TRUE (patchstorage::storeFactoryNotes (low));

    const auto again = loaded ("Glass Choir");
    EXPECT_EQ (again.notes, glass.notes);
    EXPECT_EQ (again.rating, 5);
    EXPECT_TRUE (again.favourite);
    EXPECT_EQ (again.tags, (juce::StringArray { "Wide", "Bright" }));
    // The shipped values are kept apart from the edited ones; they are what a later store compares
    // with.
    EXPECT_EQ (again.factoryTags, (juce::StringArray { "Warm", "Wide" })) << "the shipped tags stay";
    EXPECT_EQ (again.factoryRating, 2);
    EXPECT_TRUE (loaded ("Low").favourite);

    // A record gets its attributes in the order key, notes, rating, favourite, tags.
    const auto xml = notesXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "FactoryNotes");
    // The key is made of the bank, the category and the name, joined with slashes.
    const auto* record = xml->getChildByAttribute ("key", "Factory/Pad/Glass Choir");
    ASSERT_NE (record, nullptr);
    const juce::StringArray order { "key", "notes", "rating", "favourite", "tags" };
    ASSERT_EQ (record->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (record->getAttributeName (i), order[i]);
    EXPECT_TRUE (notesText().contains ("\r\n"));
}

// One sound is taken through three stores: a changed favourite, a changed order of tags, and the
// shipped state again. Each store updates or removes the same record.
TEST_F (FactoryNotes, ARecordLivesOnlyWhileTheSoundDiffersFromItsShippedFile)
{
    auto glass = loaded ("Glass Choir");
    glass.favourite = true;
    ASSERT_TRUE (patchstorage::storeFactoryNotes (glass));
    auto xml = notesXml();
    ASSERT_NE (xml, nullptr);
    auto* record = xml->getChildByAttribute ("key", "Factory/Pad/Glass Choir");
    ASSERT_NE (record, nullptr);
    // Once a record exists it holds notes, rating and favourite even where they equal the shipped
    // values. Only the tags are left out.
    EXPECT_EQ (record->getStringAttribute ("notes"), "");
    EXPECT_EQ (record->getStringAttribute ("rating"), "2");
    EXPECT_EQ (record->getStringAttribute ("favourite"), "1");
    EXPECT_FALSE (record->hasAttribute ("tags")) << "tags equal to the shipped ones are not written";

    // Only the tags' order changed: a difference, written.
    glass.favourite = false;
    glass.tags = { "Wide", "Warm" };
    ASSERT_TRUE (patchstorage::storeFactoryNotes (glass));
    xml = notesXml();
    // The lists are compared in order, so "Wide|Warm" counts as different from the shipped
    // "Warm|Wide".
    EXPECT_EQ (xml->getChildByAttribute ("key", "Factory/Pad/Glass Choir")->getStringAttribute ("tags"), "Wide|Warm");

    // Back to the shipped state: the record goes, the file stays.
    glass.tags = glass.factoryTags;
    ASSERT_TRUE (patchstorage::storeFactoryNotes (glass));
    // The root element remains without children, so the file is still one that the next store can
    // read.
    EXPECT_EQ (notesXml()->getNumChildElements(), 0);
    // With no record left, the tags come from the shipped file again.
    EXPECT_EQ (loaded ("Glass Choir").tags, (juce::StringArray { "Warm", "Wide" }));
}

TEST_F (FactoryNotes, AnUnreadableNotesFileIsKeptAsABackup)
{
    // Files that a store cannot take records from; each is kept whole beside
    // the fresh file and logged.
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        { "not XML", "this is not <xml" },
        { "cut short", "<?xml version=\"1.0\"?><FactoryNotes><Sound key=\"Factory/Pad/Other\" notes=\"mine\"" },
        { "another root", "<Something><Sound key=\"Factory/Pad/Glass Choir\" notes=\"x\"/></Something>" },
        { "empty", "" },
        { "binary", juce::String::fromUTF8 ("\xff\xfe\x00\x01garbage", 12) },
    };
    auto glass = loaded ("Glass Choir");
    glass.notes = "new";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An existing backup is not replaced, so the one from the previous case has to go or the
        // comparison would meet the wrong bytes.
        patchstorage::factoryNotesBackupFile().deleteFile();
        const auto file = patchstorage::factoryNotesFile();
        // No UTF-16, no byte-order mark and no change of line endings: the file holds just the
        // case's text.
        ASSERT_TRUE (file.replaceWithText (c.text, false, false, nullptr));
        // Taken before the store, which puts a fresh file in this place.
        const auto before = bytesOf (file);

        ASSERT_TRUE (patchstorage::storeFactoryNotes (glass));
        ASSERT_TRUE (patchstorage::factoryNotesBackupFile().existsAsFile());
        EXPECT_EQ (bytesOf (patchstorage::factoryNotesBackupFile()), before);
        // Every case is due the same message, so the count can only be checked from below.
        EXPECT_GE (logged ("Could not read the factory notes " + file.getFullPathName() + "; kept them as "
                           + patchstorage::factoryNotesBackupFile().getFullPathName()), 1);
        const auto xml = notesXml();
        ASSERT_NE (xml, nullptr);
        ASSERT_NE (xml->getChildByAttribute ("key", "Factory/Pad/Glass Choir"), nullptr);
        EXPECT_EQ (xml->getChildByAttribute ("key", "Factory/Pad/Glass Choir")->getStringAttribute ("notes"), "new");
    }

    // A second unreadable file does not replace the first backup.
    patchstorage::factoryNotesBackupFile().deleteFile();
    ASSERT_TRUE (patchstorage::factoryNotesFile().replaceWithText ("first <", false, false, nullptr));
    ASSERT_TRUE (patchstorage::storeFactoryNotes (glass));
    // The store before this one left a readable file, so it has to be spoilt again to call for a
    // second backup.
    ASSERT_TRUE (patchstorage::factoryNotesFile().replaceWithText ("second <", false, false, nullptr));
    ASSERT_TRUE (patchstorage::storeFactoryNotes (glass));
    juce::StringArray backups;
    // The pattern finds the second backup whatever was added to its name.
    for (const auto& f : documents.getChildFile ("Brevalon").findChildFiles (juce::File::findFiles, false, "factory-notes.unreadable*"))
        backups.add (f.loadFileAsString());
    // The order in which a folder lists its files is not fixed.
    backups.sort (false);
    EXPECT_EQ (backups, (juce::StringArray { "first <", "second <" }));
}

TEST_F (FactoryNotes, HostileNotesFilesAreReadAsFarAsTheyGo)
{
    // A rating of 2 means that the shipped value stands, because no record matched or the record
    // has no rating. Numbers are limited to 0 to 5, so 99 reads as 5 and -4 as 0, and text that is
    // no number gives 0. Keys are compared as text: the climbing one would lead to the same file
    // and still does not match.
    const struct
    {
        const char* what;
        juce::String text;
        juce::String notes; // what Glass Choir's notes read as
        int rating;
    } cases[] = {
        { "not XML", "nonsense <<", "", 2 },
        { "any root tag", "<Other><X key=\"Factory/Pad/Glass Choir\" notes=\"taken\"/></Other>", "taken", 2 },
        { "rating out of range", "<FactoryNotes><Sound key=\"Factory/Pad/Glass Choir\" rating=\"99\"/></FactoryNotes>", "", 5 },
        { "rating below range", "<FactoryNotes><Sound key=\"Factory/Pad/Glass Choir\" rating=\"-4\"/></FactoryNotes>", "", 0 },
        { "rating not a number", "<FactoryNotes><Sound key=\"Factory/Pad/Glass Choir\" rating=\"lots\"/></FactoryNotes>", "", 0 },
        { "first record counts",
          "<FactoryNotes><Sound key=\"Factory/Pad/Glass Choir\" notes=\"one\"/><Sound key=\"Factory/Pad/Glass Choir\" notes=\"two\"/></FactoryNotes>",
          "one", 2 },
        { "key of another letter case", "<FactoryNotes><Sound key=\"factory/pad/glass choir\" notes=\"no\"/></FactoryNotes>", "", 2 },
        { "key climbing", "<FactoryNotes><Sound key=\"Factory/Pad/../Pad/Glass Choir\" notes=\"no\"/></FactoryNotes>", "", 2 },
        { "deep nesting", juce::String::repeatedString ("<a>", 100000), "", 2 },
        { "huge attribute", "<FactoryNotes><Sound key=\"Factory/Pad/Glass Choir\" notes=\"" + juce::String::repeatedString ("n", 1 << 20) + "\"/></FactoryNotes>",
          juce::String::repeatedString ("n", 1 << 20), 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (patchstorage::factoryNotesFile().replaceWithText (c.text, false, false, nullptr));
        const auto glass = loaded ("Glass Choir");
        EXPECT_EQ (glass.notes, c.notes);
        EXPECT_EQ (glass.rating, c.rating);
        // None of the cases has a "tags" attribute, so the shipped tags have to survive each of
        // them, even where a record is taken.
        EXPECT_EQ (glass.tags, (juce::StringArray { "Warm", "Wide" }));
    }
}

using Tags = PatchLibraryTest;

TEST_F (Tags, SavedTagsComeBackWithTheNextLoad)
{
    markBankInstalled();
    ASSERT_TRUE (patchstorage::saveTags ({ "Glitch", "Lo-Fi", "Warm" }));
    juce::MemoryBlock bytes;
    patchstorage::tagsFile().loadFileAsData (bytes);
    // The tags stand one to a line, with no line break after the last.
    EXPECT_EQ (bytes.toString(), "Glitch\r\nLo-Fi\r\nWarm");

    const auto tags = patchstorage::load().tags;
    EXPECT_TRUE (tags.contains ("Glitch"));
    EXPECT_TRUE (tags.contains ("Lo-Fi"));
    // Counted by hand because contains() would answer the same for one "Warm" as for two. The tag
    // is both a default and in the saved file.
    int warm = 0;
    for (const auto& t : tags)
        warm += t == "Warm" ? 1 : 0;
    EXPECT_EQ (warm, 1) << "a default tag is not repeated";

    // An empty list is a valid thing to save and clears the tags saved before.
    ASSERT_TRUE (patchstorage::saveTags ({}));
    EXPECT_EQ (patchstorage::tagsFile().getSize(), 0);
}

TEST_F (Tags, HostileTagFilesAddOnlyRealTags)
{
    markBankInstalled();
    // Taken from the built-in library, so that whatever a load has beyond it must have come from
    // the file.
    const auto defaults = patchstorage::defaultLibrary().tags;
    // Tags are split at bars, commas and line breaks, then trimmed. Repeats are dropped whatever
    // their letter case and the first spelling wins, so the three forms of "Glitch" add one tag.
    // The file is plain text, so angle brackets and quotes are kept as they are.
    const struct
    {
        const char* what;
        juce::String text;
        juce::StringArray added;
    } cases[] = {
        { "separators and blanks only", " |,\r\n  ,,|\t", {} },
        { "one line, two tags, then a repeat", "Warm, Bright\r\nwarm", {} },
        { "duplicates ignoring case", "Glitch\nglitch\nGLITCH", { "Glitch" } },
        { "bare carriage returns", "One\rTwo\rThree", { "One", "Two", "Three" } },
        { "UTF-16 with a byte-order mark", juce::String::fromUTF8 ("Gr\xc3\xbcn\nBlau"), { juce::String::fromUTF8 ("Gr\xc3\xbcn"), "Blau" } },
        { "XML-special characters", "<Tag> & \"more\"", { "<Tag> & \"more\"" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = patchstorage::tagsFile();
        // The label picks the encoding: a case whose label no longer began with "UTF-16" would be
        // written as UTF-8 without a mark.
        if (juce::String (c.what).startsWith ("UTF-16"))
            ASSERT_TRUE (file.replaceWithText (c.text, true, true, "\n"));
        else
            ASSERT_TRUE (file.replaceWithText (c.text, false, false, nullptr));

        auto tags = patchstorage::load().tags;
        juce::StringArray added;
        for (const auto& t : tags)
            if (! defaults.contains (t))
                added.add (t);
        EXPECT_EQ (added, c.added);
    }

    // A file far larger than any vocabulary is not read.
    ASSERT_TRUE (patchstorage::tagsFile().replaceWithText (juce::String::repeatedString ("Tag|", 5 * 1024 * 1024), false, false, nullptr));
    // Four characters repeated 5 * 1024 * 1024 times make 20 MiB. Had the file been read, "Tag"
    // would have been added to the defaults.
    EXPECT_EQ (patchstorage::load().tags, defaults);
}
} // namespace
