/*
 * Tests the two halves of safenames: cleanComponent and isCleanComponent work on a name's text,
 * while liesInside and liesBelow decide where a path leads on disk. The name cases compare typed
 * text with the expected component, an empty result meaning refusal. The path cases need real
 * folders, so a fixture builds Patches and Elsewhere side by side under a temporary root, and
 * tests add symbolic links. Dots and links have to be resolved before two paths are compared.
 */
#include "library/SafeNames.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using namespace brevalon;

struct NameCase
{
    const char* label;
    juce::String typed;
    juce::String expected; // empty: refused
};

// Builds the text from a code point, because control characters such as 0x85 do not fit in a plain
// ASCII literal.
juce::String withChar (const char* before, juce::juce_wchar c, const char* after)
{
    return juce::String (before) + juce::String::charToString (c) + juce::String (after);
}

std::vector<NameCase> hostileNames()
{
    // Illegal marks go first and the rest is judged afterwards: two dots and a backslash shrink to
    // two dots and are refused, while ../User becomes the single component ..User. A name is
    // refused when nothing but dots and blanks remains, so .hidden and a..b pass unchanged.
    return {
        { "empty", "", "" },
        { "dot", ".", "" },
        { "dot dot", "..", "" },
        { "three dots", "...", "" },
        { "blank", "   ", "" },
        { "dots and blanks", ". .", "" },
        { "dot slash", "./", "" },
        { "slash only", "/", "" },
        { "double slash", "//", "" },
        { "backslash dot dot", "..\\", "" },
        { "dot dot slash User", "../User", "..User" },
        { "climbing twice", "../../etc", "....etc" },
        { "slash inside", "a/b", "ab" },
        { "backslash inside", "a\\b", "ab" },
        { "windows climb", "..\\..\\Windows", "....Windows" },
        { "absolute path", "/etc/passwd", "etcpasswd" },
        { "drive letter", "C:\\Temp", "CTemp" },
        { "colon", "A:B", "AB" },
        { "every illegal mark", "\"#@,;:<>*^|?x", "x" },
        { "tab", "a\tb", "ab" },
        { "line breaks", "line\r\nbreak", "linebreak" },
        { "escape and delete", withChar ("a", 0x1b, "b") + juce::String::charToString (0x7f), "ab" },
        { "C1 control", withChar ("a", 0x85, "b"), "ab" },
        { "control only", withChar ("", 0x01, ""), "" },
        { "control then dots", withChar ("", 0x07, ".."), "" },
        { "plain", "Warm Pad 2", "Warm Pad 2" },
        { "leading dot kept", ".hidden", ".hidden" },
        { "dots inside kept", "a..b", "a..b" },
        { "unicode kept", juce::String::fromUTF8 ("Gl\xc3\xa4sern \xe2\x99\xab"), juce::String::fromUTF8 ("Gl\xc3\xa4sern \xe2\x99\xab") },
    };
}

TEST (SafeNames, HostileNamesBecomeOneSafeComponentOrAreRefused)
{
    for (const auto& c : hostileNames())
    {
        SCOPED_TRACE (c.label);
        const auto cleaned = safenames::cleanComponent (c.typed);
        EXPECT_EQ (cleaned, c.expected);
        // These four checks also hold for a refused name, since the empty string passes them.
        EXPECT_FALSE (cleaned.containsChar ('/'));
        EXPECT_FALSE (cleaned.containsChar ('\\'));
        EXPECT_NE (cleaned, ".");
        EXPECT_NE (cleaned, "..");
        if (cleaned.isNotEmpty())
        {
            EXPECT_TRUE (safenames::isCleanComponent (cleaned));
            EXPECT_EQ (safenames::cleanComponent (cleaned), cleaned) << "cleaning twice changes nothing";
        }
    }
}

TEST (SafeNames, NulEndsTheNameBeforeItReachesAPath)
{
    // Bytes read from a file may hold a NUL; the text ends there.
    const char bytes[] = { '.', '.', '\0', '/', 'x' };
    // The size passed in covers the bytes behind the NUL too, yet the name is just the two dots,
    // and that is refused.
    EXPECT_EQ (safenames::cleanComponent (juce::String::fromUTF8 (bytes, (int) sizeof (bytes))), juce::String());
    const char named[] = { 'P', 'a', 'd', '\0', '/', '.', '.' };
    EXPECT_EQ (safenames::cleanComponent (juce::String::fromUTF8 (named, (int) sizeof (named))), "Pad");
}

TEST (SafeNames, LongNamesAreCutKeepingTheirExtension)
{
    const auto longName = juce::String::repeatedString ("n", 400) + ".txt";
    const auto cleaned = safenames::cleanComponent (longName);
    // The limit of 128 characters includes the extension, so 124 of the 400 letters stay in front
    // of .txt.
    EXPECT_EQ (cleaned.length(), 128);
    EXPECT_TRUE (cleaned.endsWith ("n.txt"));

    // Characters beyond ASCII take several bytes each: the name is cut to
    // what a file system takes, on a character boundary.
    const auto wide = juce::String::repeatedString (juce::String::fromUTF8 ("\xe6\xb1\x89"), 128);
    // These 128 characters meet the character limit but take 3 bytes each, 384 in total, so here
    // the byte limit decides.
    const auto cut = safenames::cleanComponent (wide);
    EXPECT_LE (cut.getNumBytesAsUTF8(), (size_t) safenames::maxComponentBytes);
    // Stopping at a character boundary can leave the result a few bytes short of the limit.
    EXPECT_GE (cut.getNumBytesAsUTF8(), (size_t) safenames::maxComponentBytes - 4);
    // A character split in the middle would no longer match the start of the original.
    EXPECT_TRUE (wide.startsWith (cut));
    const auto withExtension = safenames::cleanComponent (wide + ".txt");
    EXPECT_TRUE (withExtension.endsWith (".txt"));
    EXPECT_LE (withExtension.getNumBytesAsUTF8(), (size_t) safenames::maxComponentBytes);

    // Cutting 300 dots still leaves only dots, so the name is refused whatever its length.
    EXPECT_EQ (safenames::cleanComponent (juce::String::repeatedString (".", 300)), juce::String());
    EXPECT_EQ (safenames::cleanComponent (juce::String::repeatedString ("/", 300)), juce::String());
}

TEST (SafeNames, IsCleanComponentAcceptsOnlyWhatCleaningKeeps)
{
    EXPECT_TRUE (safenames::isCleanComponent ("User"));
    EXPECT_FALSE (safenames::isCleanComponent (""));
    EXPECT_FALSE (safenames::isCleanComponent (".."));
    EXPECT_FALSE (safenames::isCleanComponent ("a/b"));
    EXPECT_FALSE (safenames::isCleanComponent ("A:B"));
}

class SafeNamesOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = temp.folder().getChildFile ("root");
        inside = root.getChildFile ("Patches");
        outside = root.getChildFile ("Elsewhere");
        // Creating User also creates the folders above it. A failed assertion in SetUp skips the
        // test body.
        ASSERT_TRUE (inside.getChildFile ("User").createDirectory());
        ASSERT_TRUE (outside.createDirectory());
    }

    // The target is stored as text, so it may be relative to the link's own folder or name
    // something that does not exist. The path of the link itself must be unused, or symlink fails.
    void link (const juce::String& target, const juce::File& at)
    {
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
    }

    test::ScopedTempFolder temp;
    juce::File root, inside, outside;
};

TEST_F (SafeNamesOnDisk, DotsAreResolvedBeforeTheTest)
{
    using juce::File;
    const auto base = inside.getFullPathName();
    struct Case
    {
        juce::String path;
        bool insideExpected;
        bool belowExpected;
    };
    // The folder itself lies inside but not below, which is why User/.. differs in the two
    // columns. Patchesx shares the text prefix yet lies outside, and dots are resolved even behind
    // the folder Missing, which does not exist.
    const Case cases[] = {
        { base, true, false },
        { base + "/", true, false },
        { base + "/User", true, true },
        { base + "/User/New/Deeper/x.brevalonpatch", true, true },
        { base + "/./User/.", true, true },
        { base + "/User/..", true, false },
        { base + "/..", false, false },
        { base + "/../Elsewhere", false, false },
        { base + "/User/../../Elsewhere/x", false, false },
        { base + "/Missing/../../Elsewhere", false, false },
        { base + "x", false, false },
        { base + "x/User", false, false },
        { root.getFullPathName(), false, false },
        { "/", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path.toStdString());
        // This factory keeps the path text as given, so the dots reach the functions under test.
        const auto target = File::createFileWithoutCheckingPath (c.path);
        EXPECT_EQ (safenames::liesInside (inside, target), c.insideExpected);
        EXPECT_EQ (safenames::liesBelow (inside, target), c.belowExpected);
    }
}

TEST_F (SafeNamesOnDisk, SymbolicLinksAreFollowed)
{
    link (outside.getFullPathName(), inside.getChildFile ("Escape"));
    // Two levels up from Patches/User is the root, so this link leads to Elsewhere.
    link ("../../Elsewhere", inside.getChildFile ("User/Relative"));
    link ("User", inside.getChildFile ("Alias"));
    link (outside.getChildFile ("missing").getFullPathName(), inside.getChildFile ("Dangling"));
    // A link to itself has no final target, and a path through it counts as outside.
    link ("Loop", inside.getChildFile ("Loop"));

    EXPECT_FALSE (safenames::liesInside (inside, inside.getChildFile ("Escape")));
    EXPECT_FALSE (safenames::liesInside (inside, inside.getChildFile ("Escape/file.brevalonpatch")));
    EXPECT_FALSE (safenames::liesInside (inside, inside.getChildFile ("User/Relative/new/x")));
    EXPECT_TRUE (safenames::liesInside (inside, inside.getChildFile ("Alias/x.brevalonpatch")));
    // A dangling link is judged by where it points, although nothing exists there.
    EXPECT_FALSE (safenames::liesInside (inside, inside.getChildFile ("Dangling")));
    EXPECT_FALSE (safenames::liesInside (inside, inside.getChildFile ("Dangling/x")));
    EXPECT_FALSE (safenames::liesInside (inside, inside.getChildFile ("Loop/x")));

    // ".." after a link climbs from where the link leads, as the kernel does.
    const auto viaLink = juce::File::createFileWithoutCheckingPath (inside.getFullPathName() + "/Escape/../Patches/User");
    // Escape leads to Elsewhere, the dots climb to the root, and Patches/User goes back in.
    EXPECT_TRUE (safenames::liesInside (inside, viaLink));
    // Alias leads to Patches/User, so two climbs reach the root and the path ends in Elsewhere.
    const auto climbing = juce::File::createFileWithoutCheckingPath (inside.getFullPathName() + "/Alias/../../Elsewhere");
    EXPECT_FALSE (safenames::liesInside (inside, climbing));
}

TEST_F (SafeNamesOnDisk, AFolderReachedThroughALinkStillContainsItsFiles)
{
    const auto linkedRoot = root.getChildFile ("LinkedPatches");
    link (inside.getFullPathName(), linkedRoot);

    // Both arguments are resolved, so the link may stand on either side.
    EXPECT_TRUE (safenames::liesInside (linkedRoot, inside.getChildFile ("User/x")));
    EXPECT_TRUE (safenames::liesInside (inside, linkedRoot.getChildFile ("User/x")));
    EXPECT_FALSE (safenames::liesInside (linkedRoot, outside.getChildFile ("x")));
}

TEST (SafeNames, EmptyFilesAreNeverInside)
{
    // With no path to compare, an empty file on either side gives false.
    EXPECT_FALSE (safenames::liesInside (juce::File(), juce::File ("/tmp")));
    EXPECT_FALSE (safenames::liesInside (juce::File ("/tmp"), juce::File()));
}
} // namespace
