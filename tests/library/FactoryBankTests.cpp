// The factory bank the program carries: every embedded sound decodes with
// its metadata, the resource lookup, and the install of the whole bank with
// the marker written only when every sound was written and paths kept on
// the Factory shelf.

#include "tests/library/PatchLibraryFixture.h"

#include <FactoryResources.h>

#include <map>

#include <unistd.h>

namespace
{
using namespace brevalon;
using brevalon::test::PatchLibraryTest;
using brevalon::test::factorySound;

using FactoryBank = PatchLibraryTest;

// The bank is compiled into the program, so the numbers are exact: a sound added, dropped or moved
// to another category fails here until the total and the table are changed.
TEST_F (FactoryBank, CarriesEveryFactorySoundWithItsMetadata)
{
    const auto sounds = patchstorage::bakedInFactorySounds();
    ASSERT_EQ (sounds.size(), 542u);
    EXPECT_EQ (logged ("Baked-in factory sound is not a patch"), 0);

    // The eleven counts add up to 542, so this table and the total above have to change together.
    const std::map<juce::String, int> expectedCounts { { "Pad", 80 }, { "Bass", 78 }, { "Lead", 71 }, { "Texture", 60 },
                                                       { "Keys", 52 }, { "Pluck", 51 }, { "Sequence", 48 }, { "Percussion", 40 },
                                                       { "FX", 22 }, { "Arp", 21 }, { "Chord", 19 } };
    const auto vocabulary = patchstorage::defaultLibrary().tags;
    std::map<juce::String, int> counts;
    // An empty string compares below any key, so the first sound passes the order check.
    juce::String previous;
    for (const auto& sound : sounds)
    {
        SCOPED_TRACE (sound.name.toStdString());
        // A path without the prefix gives an empty category, which is then counted under "" and
        // also fails the comparison of the counts at the end.
        const auto category = sound.path.fromFirstOccurrenceOf ("Factory/", false, false);
        ++counts[category];
        EXPECT_TRUE (sound.path.startsWith ("Factory/"));

        // Resource order: category folder, then file name, both in byte order.
        const auto key = category + "/" + sound.name + ".brevalonpatch";
        // Strictly below, so two sounds of the same category and name fail too: their keys compare
        // as 0.
        EXPECT_LT (previous.compare (key), 0) << previous;
        previous = key;

        EXPECT_TRUE (sound.text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        const auto document = juce::parseXML (sound.text);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getTagName(), "BREVALONPATCH");
        const juce::StringArray order { "version", "name", "path", "category", "author", "description", "notes", "rating", "favourite", "tags" };
        // The count comes first because the loop looks only at the ten expected positions and
        // would miss an eleventh attribute.
        ASSERT_EQ (document->getNumAttributes(), order.size());
        for (int i = 0; i < order.size(); ++i)
            EXPECT_EQ (document->getAttributeName (i), order[i]);
        EXPECT_EQ (document->getStringAttribute ("version"), "1");
        EXPECT_EQ (document->getStringAttribute ("category"), category);
        EXPECT_EQ (document->getStringAttribute ("author"), "Tarwick DSP");
        EXPECT_TRUE (document->getStringAttribute ("description").isNotEmpty());
        EXPECT_TRUE (document->getStringAttribute ("notes").isEmpty());
        // One shipped sound carries a rating of 1; a change to its name has to be made here as
        // well.
        EXPECT_EQ (document->getStringAttribute ("rating"), sound.name == "Cluster Of Little Bells" ? "1" : "0");
        EXPECT_EQ (document->getStringAttribute ("favourite"), "0");
        // An empty attribute gives no tokens, so a sound without tags passes. The lookup heeds
        // letter case: "warm" would not pass for "Warm".
        for (const auto& tag : juce::StringArray::fromTokens (document->getStringAttribute ("tags"), "|", ""))
            EXPECT_TRUE (vocabulary.contains (tag)) << tag;

        // Names: letters, digits and single spaces, at most 30 characters.
        EXPECT_LE (sound.name.length(), 30);
        EXPECT_TRUE (sound.name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 "));
        // The character check above accepts a run of spaces, so doubled ones need their own check.
        EXPECT_FALSE (sound.name.contains ("  "));
        EXPECT_NE (patchstorage::storedPatch (*document), nullptr);
    }
    // Comparing whole maps also catches a category that the table does not have.
    EXPECT_EQ (counts, expectedCounts);
}

// A resource name is the file name with spaces and dots turned into underscores, and one more in
// front of a leading digit: "4 Lane Machine.brevalonpatch" becomes
// "_4_Lane_Machine_brevalonpatch".
TEST_F (FactoryBank, ResourcesAreLookedUpByTheirResourceNames)
{
    int size = -1;
    EXPECT_NE (factoryresources::getNamedResource ("_4_Lane_Machine_brevalonpatch", size), nullptr);
    EXPECT_GT (size, 0);
    EXPECT_NE (factoryresources::getNamedResource ("Acid_Line_brevalonpatch", size), nullptr);
    // The plain file name is not a resource name. The failed lookup also resets the size, which
    // still held the length of the sound found just before.
    EXPECT_EQ (factoryresources::getNamedResource ("Acid Line.brevalonpatch", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (factoryresources::getNamedResource ("", size), nullptr);
    EXPECT_EQ (factoryresources::getNamedResource (nullptr, size), nullptr);

    // Filled beforehand so that a failed read can be seen to leave the caller's name as it was;
    // the successful read below then overwrites the same object.
    FactorySound sound { "kept", "kept", "kept" };
    EXPECT_FALSE (patchstorage::readBakedInSound ("No_Such_Sound_brevalonpatch", sound));
    EXPECT_EQ (sound.name, "kept");
    EXPECT_TRUE (patchstorage::readBakedInSound ("Acid_Line_brevalonpatch", sound));
    EXPECT_EQ (sound.path, "Factory/Sequence");
    EXPECT_EQ (sound.name, "Acid Line");
}

TEST_F (FactoryBank, InstallsTheWholeBankAndLoadsIt)
{
    EXPECT_EQ (patchstorage::installFactoryBank(), 542);
    EXPECT_EQ (logged ("Installed 542 factory sound(s)"), 1);
    EXPECT_TRUE (patchstorage::isFactoryBankInstalled());
    juce::MemoryBlock marker;
    // Read as raw bytes, so that a line break after the version would show.
    root.getChildFile ("Factory/.installed").loadFileAsData (marker);
    EXPECT_EQ (marker.toString(), "1.1.19");

    const auto library = patchstorage::load();
    // The full number coming back also shows that no two sounds were written to the same file.
    ASSERT_EQ (library.sounds.size(), 542u);
    for (const auto& sound : library.sounds)
        EXPECT_EQ (sound.bank, "Factory");
    EXPECT_TRUE (root.getChildFile ("Factory/Sequence/4 Lane Machine.brevalonpatch").existsAsFile());
}

TEST_F (FactoryBank, AHalfWrittenInstallIsRetriedAtTheNextStart)
{
    // The old marker has to be there first, or the check that it is gone would prove nothing.
    markBankInstalled();
    // A file where a shelf folder belongs: the sounds of that shelf cannot be written.
    write ("Factory/Keys", "in the way");
    // The blocked sound stands in the middle: a result of 2 means that the install went on to
    // "Run" after the failure.
    const std::vector<FactorySound> sounds { factorySound ("Factory/Pad", "Kept"), factorySound ("Factory/Keys", "Blocked"),
                                             factorySound ("Factory/Arp", "Run") };
    EXPECT_EQ (patchstorage::installFactoryBank (sounds), 2);
    EXPECT_EQ (logged ("Could not make the factory shelf " + root.getChildFile ("Factory/Keys").getFullPathName()), 1);
    // Left in place, it would report the bank as installed and the blocked sound would stay
    // missing.
    EXPECT_FALSE (root.getChildFile ("Factory/.installed").exists()) << "the old marker goes too";
    EXPECT_FALSE (patchstorage::isFactoryBankInstalled());

    // Once the shelf can be made, the next install completes the bank and marks it.
    root.getChildFile ("Factory/Keys").deleteFile();
    // The retry writes all three sounds again, not just the missing one.
    EXPECT_EQ (patchstorage::installFactoryBank (sounds), 3);
    EXPECT_TRUE (patchstorage::isFactoryBankInstalled());
}

TEST_F (FactoryBank, InstallsOnlyInsideTheFactoryShelf)
{
    // Only a folder below "Factory/" is accepted, judged by the path's text.
    // "Factory/Pad/../../User" climbs back to the root and into "User", while "Factory/./Pad"
    // would stay on the shelf and is refused all the same.
    const juce::String refused[] = { "User/Pad", "Elsewhere", "Factory", "factory/Pad", "FactoryX/Pad", "Factory/../User",
                                     "Factory/Pad/../../User", "/Factory/Pad", "Factory/./Pad" };
    std::vector<FactorySound> sounds;
    for (const auto& path : refused)
        sounds.push_back (factorySound (path, "Escape"));
    sounds.push_back (factorySound ("Factory/Pad", "Kept"));

    // Named like the refused sounds, so one that got out to "User/Pad" would overwrite it.
    const auto user = write ("User/Pad/Escape.brevalonpatch", "the user's own");
    EXPECT_EQ (patchstorage::installFactoryBank (sounds), 1);
    // At least one, since the message for "Factory" is also the beginning of the one for
    // "Factory/../User".
    for (const auto& path : refused)
        EXPECT_GE (logged ("Refusing to install a factory sound filed at " + path), 1) << path;
    EXPECT_EQ (user.loadFileAsString(), "the user's own");
    EXPECT_FALSE (root.getChildFile ("Elsewhere").exists());
    EXPECT_FALSE (root.getChildFile ("Factory/Escape.brevalonpatch").exists());
    EXPECT_TRUE (root.getChildFile ("Factory/Pad/Kept.brevalonpatch").existsAsFile());
    // Unlike a failed write, a refusal does not hold the marker back.
    EXPECT_TRUE (patchstorage::isFactoryBankInstalled()) << "refused sounds cannot be retried; the rest is whole";
}

// The path "Factory/Linked" is well formed as text, so the refusal has to come from what is on the
// disk.
TEST_F (FactoryBank, InstallFollowsNoLinkOutOfTheShelf)
{
    const auto outside = documents.getChildFile ("Elsewhere");
    outside.createDirectory();
    root.getChildFile ("Factory").createDirectory();
    // Without the link the install would make an ordinary folder here and write both sounds, hence
    // the assertion.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), root.getChildFile ("Factory/Linked").getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (patchstorage::installFactoryBank ({ factorySound ("Factory/Linked", "Escape"), factorySound ("Factory/Pad", "Kept") }), 1);
    EXPECT_EQ (logged ("Refusing to install a factory sound filed at Factory/Linked"), 1);
    EXPECT_FALSE (outside.getChildFile ("Escape.brevalonpatch").exists());
}
} // namespace
