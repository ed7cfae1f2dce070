// The factory install: when a load runs it, what it writes, what it refuses,
// and which files it retires.

#include "tests/library/PatchLibraryFixture.h"

#include <unistd.h>

namespace
{
using namespace brevalon;
using brevalon::test::PatchLibraryTest;
using brevalon::test::factorySound;

using FactoryInstall = PatchLibraryTest;

TEST_F (FactoryInstall, TheMarkerDecidesWhetherTheBankIsInstalled)
{
    const auto marker = root.getChildFile ("Factory/.installed");
    EXPECT_FALSE (patchstorage::isFactoryBankInstalled());
    // White space around the version and a byte-order mark before it are ignored, but the rest has
    // to match whole: "1.1.190" begins with the right version and fails. So does the last text,
    // the version repeated to 60000 characters.
    const struct
    {
        juce::String text;
        bool installed;
    } cases[] = { { "1.1.19", true }, { "1.1.19\r\n", true }, { " 1.1.19\n", true }, { "1.1.18", false },
                  { "1.1.190", false }, { "", false }, { juce::String::fromUTF8 ("\xef\xbb\xbf" "1.1.19"), true },
                  { juce::String::repeatedString ("1.1.19", 10000), false } };
    for (const auto& c : cases)
    {
        // Each case replaces the same file, so the answer has to follow the disk and cannot be
        // remembered from an earlier call.
        write ("Factory/.installed", c.text);
        // Cut to 20 characters to keep the message for the longest case readable.
        EXPECT_EQ (patchstorage::isFactoryBankInstalled(), c.installed) << c.text.substring (0, 20);
    }
    // The file has to go first, because a folder cannot be made under a name that a file holds.
    marker.deleteFile();
    marker.createDirectory();
    EXPECT_FALSE (patchstorage::isFactoryBankInstalled()) << "a folder is no marker";
}

TEST_F (FactoryInstall, WritesEverySoundAndTheMarker)
{
    // With the shelf gone, the install has to make every folder itself.
    root.getChildFile ("Factory").deleteRecursively();
    // A slash cannot stand in a file name, so "A/B" is filed as "AB"; the load below still gives
    // the full name.
    const std::vector<FactorySound> sounds { factorySound ("Factory/Pad", "Glass Choir"), factorySound ("Factory/Arp", "Run"),
                                             factorySound ("Factory/Bass", "A/B") };
    EXPECT_EQ (patchstorage::installFactoryBank (sounds), 3);
    EXPECT_EQ (logged ("Installed 3 factory sound(s)"), 1);

    const auto glass = root.getChildFile ("Factory/Pad/Glass Choir.brevalonpatch");
    ASSERT_TRUE (glass.existsAsFile());
    // The sound's text has bare line feeds, and the install writes each as a carriage return and
    // line feed.
    EXPECT_EQ (glass.loadFileAsString(), sounds[0].text.replace ("\n", "\r\n"));
    EXPECT_TRUE (root.getChildFile ("Factory/Arp/Run.brevalonpatch").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("Factory/Bass/AB.brevalonpatch").existsAsFile());

    juce::MemoryBlock marker;
    root.getChildFile ("Factory/.installed").loadFileAsData (marker);
    EXPECT_EQ (marker.toString(), "1.1.19");
    EXPECT_TRUE (patchstorage::isFactoryBankInstalled());

    const auto library = patchstorage::load();
    // The load sorts: the sounds were given as Pad, Arp, Bass and come back as Arp, Bass, Pad.
    EXPECT_EQ (names (library), (std::vector<juce::String> { "Factory/Arp/Run", "Factory/Bass/A/B", "Factory/Pad/Glass Choir" }));
}

TEST_F (FactoryInstall, RefusesPathsThatClimbAndGoesOn)
{
    // "Factory//Pad" would lead to the same folder as "Factory/Pad", but its empty part is enough
    // for a refusal.
    const std::vector<FactorySound> sounds { factorySound ("Factory/../Elsewhere", "Escape"), factorySound ("Factory//Pad", "Doubled"),
                                             factorySound ("Factory/Pad", "Kept") };
    EXPECT_EQ (patchstorage::installFactoryBank (sounds), 1);
    EXPECT_EQ (logged ("Refusing to install a factory sound filed at Factory/../Elsewhere"), 1);
    EXPECT_EQ (logged ("Refusing to install a factory sound filed at Factory//Pad"), 1);
    EXPECT_FALSE (root.getChildFile ("Elsewhere").exists());
    EXPECT_TRUE (root.getChildFile ("Factory/Pad/Kept.brevalonpatch").existsAsFile());
    // The logged number counts the sounds written, not those handed in.
    EXPECT_EQ (logged ("Installed 1 factory sound(s)"), 1);
}

TEST_F (FactoryInstall, RetiresFactoryFilesTheProgramNoLongerCarries)
{
    write ("Factory/Pad/Kept.brevalonpatch", "old text");
    // A file the user put on the shelf is retired like any other: what counts is whether the bank
    // has a sound for it.
    const auto retired = write ("Factory/Pad/Copied By User.brevalonpatch", document ("name=\"Copied\""));
    // Two folders deep, hidden by its leading dot and with its extension in capitals, and still
    // found.
    const auto hidden = write ("Factory/Deep/Er/.hidden.BREVALONPATCH", document (""));
    const auto other = write ("Factory/Pad/readme.txt", "not a patch");
    const auto user = write ("User/Mine.brevalonpatch", document ("name=\"Mine\""));

    // Files a link leads to are not the shelf's.
    const auto outside = documents.getChildFile ("Elsewhere");
    outside.createDirectory();
    // It has the extension that the clean-up looks for, so following the link below would delete
    // it.
    ASSERT_TRUE (outside.getChildFile ("theirs.brevalonpatch").replaceWithText ("keep"));
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), root.getChildFile ("Factory/Link").getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (patchstorage::installFactoryBank ({ factorySound ("Factory/Pad", "Kept") }), 1);
    EXPECT_FALSE (retired.exists());
    EXPECT_FALSE (hidden.exists());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_TRUE (user.existsAsFile());
    EXPECT_TRUE (outside.getChildFile ("theirs.brevalonpatch").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("Factory/Deep/Er").isDirectory()) << "empty folders stay";
    EXPECT_EQ (logged ("Removed the retired factory sound " + retired.getFullPathName()), 1);
    EXPECT_EQ (logged ("Removed 2 retired factory sound(s)"), 1);
    // "old text" does not contain "Kept", so finding the word shows that the file was rewritten.
    EXPECT_TRUE (root.getChildFile ("Factory/Pad/Kept.brevalonpatch").loadFileAsString().contains ("Kept"));
}

// Every file on the shelf is absent from an empty bank, so going ahead would retire them all,
// "Shipped" included.
TEST_F (FactoryInstall, AnEmptyBankTouchesNothing)
{
    const auto shipped = write ("Factory/Pad/Shipped.brevalonpatch", document ("name=\"Shipped\""));
    EXPECT_EQ (patchstorage::installFactoryBank ({}), 0);
    EXPECT_TRUE (shipped.existsAsFile());
    EXPECT_FALSE (root.getChildFile ("Factory/.installed").exists());
}

TEST_F (FactoryInstall, EnsureInstallsOnlyWithoutTheRightMarker)
{
    markBankInstalled();
    patchstorage::ensureFactoryBank();
    // An install of the bank would log a line with this word, so a count of 0 means that the
    // marker alone stopped it.
    EXPECT_EQ (logged ("Installed"), 0);
    EXPECT_TRUE (patchstorage::isFactoryBankInstalled());
}
} // namespace
