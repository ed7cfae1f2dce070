// Patch files: the exact text a save writes, the whole-sound round trip
// through the processor, the sound operations and their refusals, and writes
// that fail part-way.

#include "tests/library/PatchLibraryFixture.h"

#include "support/RandomSound.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace brevalon;
using brevalon::test::PatchLibraryTest;
using brevalon::test::smallPatch;

using PatchFiles = PatchLibraryTest;

// Shelf and name must match exactly, including letter case. The result points into library.sounds,
// so the library must outlive it and stay unchanged; nullptr means no such sound.
const PatchEntry* find (const PatchLibrary& library, const juce::String& shelf, const juce::String& name)
{
    for (const auto& s : library.sounds)
        if (s.shelfPath() == shelf && s.name == name)
            return &s;
    return nullptr;
}

// Limits the size any file of this process may grow to, for one scope. Unlike
// permissions, the limit also stops a process that runs as root.
class FileSizeLimit
{
public:
    // Only the soft limit changes. A value above the hard limit makes setrlimit fail, which the
    // caller sees in ok.
    explicit FileSizeLimit (rlim_t bytes)
    {
        // This comes before the limit is lowered: by default SIGXFSZ ends the process, while with
        // the signal ignored the write that goes too far just returns an error.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        // Starting from a copy keeps the hard limit as it was. An ordinary process may raise its
        // soft limit back up to the hard one, but could not undo a lowered hard limit.
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        ok = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~FileSizeLimit()
    {
        // The reverse order of the constructor: the signal stays ignored until the old limit is
        // back.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    // Tests must assert this first, since without a limit in force the save they expect to fail
    // would succeed.
    bool ok = false;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// The ids run from p0 to p(params - 1). An element with a four-digit id takes 31 characters here,
// and a save adds six spaces of indent and a two-byte line end, so 4000 of them come to roughly
// 150 KB on disk.
juce::String bigPatch (int params)
{
    juce::String text ("<PARAMS>");
    for (int i = 0; i < params; ++i)
        text << "<PARAM id=\"p" << i << "\" value=\"0.5\"/>";
    return text + "</PARAMS>";
}

TEST_F (PatchFiles, SaveWritesTheExactDocumentForm)
{
    auto e = entry ("User", "Pads", "Glass Choir");
    e.category = "Pad";
    e.author = "Me";
    // An ampersand and quotes would break an attribute if written raw; the expected text below has
    // them as &amp; and &quot;.
    e.description = "Airy & \"wide\"";
    e.notes = "";
    e.rating = 3;
    e.favourite = true;
    e.tags = { "Warm", "Soft" };

    ASSERT_TRUE (patchstorage::save (e, "<PARAMS a=\"1\"><PARAM id=\"cutoff\" value=\"0.25\"/></PARAMS>"));
    const auto file = root.getChildFile ("User/Pads/Glass Choir.brevalonpatch");
    ASSERT_TRUE (file.existsAsFile());

    // The raw bytes are compared, because loading the file as text could hide a byte-order mark.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // Line ends are CR LF, and long attribute lists wrap with 15 spaces, the width of
    // "<BREVALONPATCH ", so that they line up under the first attribute. The empty notes are still
    // written, and the tags are joined with a bar.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<BREVALONPATCH version=\"1\" name=\"Glass Choir\" path=\"User/Pads\" category=\"Pad\"\r\n"
        "               author=\"Me\" description=\"Airy &amp; &quot;wide&quot;\" notes=\"\"\r\n"
        "               rating=\"3\" favourite=\"1\" tags=\"Warm|Soft\">\r\n"
        "  <STATE>\r\n"
        "    <PARAMS a=\"1\">\r\n"
        "      <PARAM id=\"cutoff\" value=\"0.25\"/>\r\n"
        "    </PARAMS>\r\n"
        "  </STATE>\r\n"
        "</BREVALONPATCH>\r\n";
    EXPECT_EQ (bytes.toString(), expected);
    EXPECT_NE ((unsigned char) bytes[0], 0xef) << "no byte-order mark";

    // Nothing but the file is left in the folder.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counting hidden files as well catches a temporary whose name starts with a dot, which the
    // count above would pass over.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// Saves a captured sound, lists it, reads its patch back and applies that to a second processor,
// so a loss at any of these steps shows up as a different capture.
TEST_F (PatchFiles, ARandomSoundComesBackThroughTheLibrary)
{
    markBankInstalled();
    for (int seed = 1; seed <= 3; ++seed)
    {
        SCOPED_TRACE (seed);
        // A fixed seed gives the same sound on each run, so a failure can be repeated from the
        // seed in the trace.
        juce::Random random (seed);
        auto p = test::makeProcessor();
        test::makeRandomSound (*p, random);
        const auto patch = p->capturePatchXml();

        auto e = entry ("User", "Random", "Sound " + juce::String (seed));
        e.tags = { "Tag" + juce::String (seed) };
        ASSERT_TRUE (patchstorage::save (e, patch));

        const auto library = patchstorage::load();
        const auto* read = find (library, "User/Random", e.name);
        ASSERT_NE (read, nullptr);
        // Compares the entry as a whole, so a field that PatchEntry's comparison covers but the
        // file does not carry would fail here.
        EXPECT_EQ (*read, e);

        const auto stored = patchstorage::readPatchState (*read);
        ASSERT_TRUE (stored.isNotEmpty());
        // The stored text may be laid out differently from the captured one, so the two are
        // compared after a fresh processor has taken it in. Using p again would prove nothing, as
        // it already holds the sound.
        auto q = test::makeProcessor();
        ASSERT_TRUE (q->applyPatchXml (stored));
        EXPECT_EQ (q->capturePatchXml(), patch);
    }
}

TEST_F (PatchFiles, SaveRefusesTextThatIsNotXml)
{
    const auto e = entry ("User", "New", "x");
    EXPECT_FALSE (patchstorage::save (e, "not <xml"));
    EXPECT_FALSE (patchstorage::save (e, ""));
    // The refusal has to come before anything is created, so that bad text does not leave an empty
    // or partial file.
    EXPECT_FALSE (patchstorage::fileFor (e).exists());
    // Both calls log the same line, the empty text being treated like any other text that does not
    // parse, hence 2.
    EXPECT_EQ (logged ("Refusing to write " + patchstorage::fileFor (e).getFullPathName() + ": the patch is not XML"), 2);
}

TEST_F (PatchFiles, FactorySoundsAreNeverWrittenRenamedOrDeleted)
{
    // Put there through the fixture, since save() refuses the Factory bank.
    const auto file = write ("Factory/Pad/Glass.brevalonpatch", document ("name=\"Glass\""));
    const auto before = file.loadFileAsString();
    const auto e = entry ("Factory", "Pad", "Glass");

    EXPECT_FALSE (patchstorage::save (e, smallPatch));
    EXPECT_FALSE (patchstorage::rename (e, "Other"));
    EXPECT_FALSE (patchstorage::remove (e));
    EXPECT_EQ (logged ("Refusing to write over the factory sound Glass"), 1);
    EXPECT_EQ (logged ("Refusing to rename the factory sound Glass"), 1);
    EXPECT_EQ (logged ("Refusing to delete the factory sound Glass"), 1);
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_FALSE (root.getChildFile ("Factory/Pad/Other.brevalonpatch").exists());

    // A bank spelled in lower case is not the factory bank.
    EXPECT_TRUE (patchstorage::save (entry ("factory", "", "Mine"), smallPatch));
    // The bank comparison respects letter case, so "factory" is an ordinary folder that can be
    // written to.
    EXPECT_TRUE (root.getChildFile ("factory/Mine.brevalonpatch").existsAsFile());
}

// A slash cannot be part of a file name, so "A/B" becomes AB.brevalonpatch, while the name
// attribute keeps the full spelling.
TEST_F (PatchFiles, ASlashInANameStaysInTheDocumentOnly)
{
    ASSERT_TRUE (patchstorage::save (entry ("User", "", "A/B"), smallPatch));
    const auto file = root.getChildFile ("User/AB.brevalonpatch");
    ASSERT_TRUE (file.existsAsFile());
    PatchEntry read;
    ASSERT_TRUE (patchstorage::readEntry (file, read));
    EXPECT_EQ (read.name, "A/B");
    // The entry just read is called "A/B", so this lookup has to arrive at AB.brevalonpatch again.
    EXPECT_EQ (patchstorage::readPatchState (read).isNotEmpty(), true);
}

TEST_F (PatchFiles, ALongNameBeyondAsciiStillMakesAFile)
{
    // 128 characters of three bytes each are more than a file name may hold.
    const auto name = juce::String::repeatedString (juce::String::fromUTF8 ("\xe6\xb1\x89"), 128);
    // 128 times 3 makes 384 bytes, while common file systems allow 255 in one name, so fileFor has
    // to give a shorter name, and the same one each time it is asked.
    const auto e = entry ("User", "", name);
    ASSERT_TRUE (patchstorage::save (e, smallPatch));
    EXPECT_TRUE (patchstorage::fileFor (e).existsAsFile());
    EXPECT_TRUE (patchstorage::readPatchState (e).isNotEmpty());
    // The names differ only in their last character, the very part that shortening may drop, so
    // the rename has to work whether or not the file name changes with it.
    ASSERT_TRUE (patchstorage::rename (e, name + "2"));
    EXPECT_TRUE (patchstorage::remove (entry ("User", "", name + "2")));
}

// A rename has to carry the other fields and the patch over to the new file, not just the name.
TEST_F (PatchFiles, RenameMovesTheSoundToItsNewFile)
{
    auto e = entry ("User", "Pads", "Old Name");
    e.rating = 4;
    e.tags = { "Warm" };
    ASSERT_TRUE (patchstorage::save (e, smallPatch));
    ASSERT_TRUE (patchstorage::rename (e, "New Name"));
    EXPECT_FALSE (root.getChildFile ("User/Pads/Old Name.brevalonpatch").exists());

    PatchEntry read;
    ASSERT_TRUE (patchstorage::readEntry (root.getChildFile ("User/Pads/New Name.brevalonpatch"), read));
    // The caller's entry still has the old name after rename(), so the expected one is a copy with
    // only the name replaced.
    auto expected = e;
    expected.name = "New Name";
    EXPECT_EQ (read, expected);
    EXPECT_TRUE (patchstorage::readPatchState (read).contains ("cutoff"));
}

// A name that differs only in letter case must not count as taken by the sound itself, nor as
// unchanged. One file has to remain, under the new spelling.
TEST_F (PatchFiles, RenamingToOtherLetterCaseIsARealRename)
{
    markBankInstalled();
    const auto e = entry ("User", "", "Glass");
    ASSERT_TRUE (patchstorage::save (e, smallPatch));
    ASSERT_TRUE (patchstorage::rename (e, "GLASS"));
    EXPECT_TRUE (root.getChildFile ("User/GLASS.brevalonpatch").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("User/Glass.brevalonpatch").exists());
    EXPECT_EQ (names (patchstorage::load()), (std::vector<juce::String> { "User/GLASS" }));
    EXPECT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// The colon is left out of file names, so "A:B" and "AB" share AB.brevalonpatch. The target
// exists, but it is the sound's own file: the rename must go ahead and change the name inside the
// document.
TEST_F (PatchFiles, RenamingToANameWithTheSameFileRewritesTheDocument)
{
    markBankInstalled();
    const auto e = entry ("User", "", "A:B");
    ASSERT_TRUE (patchstorage::save (e, smallPatch));
    ASSERT_TRUE (patchstorage::rename (e, "AB"));
    EXPECT_EQ (names (patchstorage::load()), (std::vector<juce::String> { "User/AB" }));
    EXPECT_TRUE (patchstorage::rename (entry ("User", "", "AB"), "AB")) << "the same name changes nothing";
}

TEST_F (PatchFiles, RenameRefusesAnotherSoundsFileAndAnUnreadablePatch)
{
    ASSERT_TRUE (patchstorage::save (entry ("User", "", "One"), smallPatch));
    ASSERT_TRUE (patchstorage::save (entry ("User", "", "Two"), smallPatch));
    // The file name and the name in the document differ here, as they may when someone renames a
    // file outside the program.
    write ("User/by hand.brevalonpatch", document ("name=\"Three\""));

    EXPECT_FALSE (patchstorage::rename (entry ("User", "", "One"), "Two"));
    EXPECT_EQ (logged ("Not renaming onto " + root.getChildFile ("User/Two.brevalonpatch").getFullPathName() + ": something is there"), 1);
    // Three.brevalonpatch does not exist, yet the name is taken by the document in "by
    // hand.brevalonpatch". A rename must therefore look at the names inside the files as well, or
    // two sounds would share one name.
    EXPECT_FALSE (patchstorage::rename (entry ("User", "", "One"), "Three"));
    EXPECT_EQ (logged ("Not renaming onto " + root.getChildFile ("User/by hand.brevalonpatch").getFullPathName()), 1);
    EXPECT_TRUE (root.getChildFile ("User/One.brevalonpatch").existsAsFile());

    // Without a STATE there is no patch to carry over, so the rename stops and the old file stays
    // where it is.
    write ("User/Stateless.brevalonpatch", "<BREVALONPATCH name=\"Stateless\"/>");
    EXPECT_FALSE (patchstorage::rename (entry ("User", "", "Stateless"), "Fine"));
    EXPECT_EQ (logged ("Could not rename Stateless: its patch would not read"), 1);
    EXPECT_TRUE (root.getChildFile ("User/Stateless.brevalonpatch").existsAsFile());
}

TEST_F (PatchFiles, RemoveDeletesTheFileAndAcceptsOneAlreadyGone)
{
    const auto e = entry ("User", "", "Gone");
    ASSERT_TRUE (patchstorage::save (e, smallPatch));
    EXPECT_TRUE (patchstorage::remove (e));
    EXPECT_FALSE (patchstorage::fileFor (e).exists());
    // What counts is that the sound is gone, so removing it a second time succeeds too.
    EXPECT_TRUE (patchstorage::remove (e));

    // A folder with a patch's file name is not a sound. Removing that name reports success, as for
    // a missing file, and must leave the folder in place.
    root.getChildFile ("User/Dir.brevalonpatch").createDirectory();
    EXPECT_TRUE (patchstorage::remove (entry ("User", "", "Dir")));
    EXPECT_TRUE (root.getChildFile ("User/Dir.brevalonpatch").isDirectory());
}

TEST_F (PatchFiles, StoredPatchNeedsAPatchRootAndAFilledState)
{
    const auto parse = [] (const char* text) { return juce::parseXML (juce::String (text)); };
    // Tag names match regardless of letter case. The parsed tree is a temporary that lasts until
    // the end of this statement, long enough for the comparison.
    EXPECT_NE (patchstorage::storedPatch (*parse ("<brevalonpatch><state><PARAMS/></state></brevalonpatch>")), nullptr);
    EXPECT_EQ (patchstorage::storedPatch (*parse ("<OTHER><STATE><PARAMS/></STATE></OTHER>")), nullptr);
    EXPECT_EQ (patchstorage::storedPatch (*parse ("<BREVALONPATCH/>")), nullptr);
    EXPECT_EQ (patchstorage::storedPatch (*parse ("<BREVALONPATCH><STATE/></BREVALONPATCH>")), nullptr);
    EXPECT_EQ (patchstorage::storedPatch (*parse ("<BREVALONPATCH><STATE>only text</STATE></BREVALONPATCH>")), nullptr);
    // The tree is kept in a variable because two calls use it. Here the unknown X is passed over,
    // the first STATE is chosen, and its text is skipped to reach the first element, PARAMS,
    // rather than OTHER.
    const auto mixed = parse ("<BREVALONPATCH><X/><STATE>text<PARAMS/></STATE><STATE><OTHER/></STATE></BREVALONPATCH>");
    ASSERT_NE (patchstorage::storedPatch (*mixed), nullptr);
    EXPECT_EQ (patchstorage::storedPatch (*mixed)->getTagName(), "PARAMS");
}

// The stored element becomes the root of a document of its own, with a header, a blank line, CR LF
// line ends and an indent of two. A sound without a file gives an empty string.
TEST_F (PatchFiles, ReadPatchStateWritesTheStoredElementInTheDefaultForm)
{
    write ("User/x.brevalonpatch", document ("name=\"x\""));
    EXPECT_EQ (patchstorage::readPatchState (entry ("User", "", "x")),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMS>\r\n  <PARAM id=\"cutoff\" value=\"0.25\"/>\r\n</PARAMS>\r\n");
    EXPECT_EQ (patchstorage::readPatchState (entry ("User", "", "missing")), "");
}

TEST_F (PatchFiles, ReadingRulesForRatingsFavouritesAndTags)
{
    // Ratings are cut to whole numbers and held to 0 to 5, so "3.7" gives 3 and "9" gives 5. The
    // value 4294967298 is 2 to the power of 32 plus 2: read into 32 bits it would wrap round to 2,
    // but it must give 5. A leading plus is not taken as a sign, so "+3" gives 0.
    const struct
    {
        const char* text;
        int rating;
    } ratings[] = { { "9", 5 }, { "-2", 0 }, { "3.7", 3 }, { "no number", 0 }, { " 4", 4 }, { "", 0 },
                    { "99999999999", 5 }, { "-2147483648", 0 }, { "4294967298", 5 }, { "+3", 0 } };
    for (const auto& c : ratings)
        EXPECT_EQ (patchstorage::parseRating (c.text), c.rating) << c.text;

    // In these cases a value is true when its first character after any spaces is 1, t or y in
    // either letter case.
    const struct
    {
        const char* text;
        bool favourite;
    } favourites[] = { { "yes", true }, { "True", true }, { "1", true }, { " y", true },
                       { "0", false }, { "no", false }, { "", false }, { "false", false } };
    for (const auto& c : favourites)
    {
        write ("User/f.brevalonpatch", document (juce::String ("favourite=\"") + c.text + "\""));
        PatchEntry read;
        ASSERT_TRUE (patchstorage::readEntry (root.getChildFile ("User/f.brevalonpatch"), read));
        EXPECT_EQ (read.favourite, c.favourite) << c.text;
    }

    // Bars and commas both separate. Pieces are trimmed, empty ones dropped, and a repeat in other
    // letter case gives way to the first spelling, so "Warm, warm|Dark" leaves Warm and Dark.
    EXPECT_EQ (patchstorage::parseTags ("Warm, warm|Dark"), juce::StringArray ({ "Warm", "Dark" }));
    EXPECT_EQ (patchstorage::parseTags (" | , ,|  "), juce::StringArray());
    EXPECT_EQ (patchstorage::parseTags ("  Lead  "), juce::StringArray ({ "Lead" }));
}

// Replaces a good file with documents that cannot be written in full; the old content must still
// be there byte for byte and no temporary may remain.
TEST_F (PatchFiles, AWriteThatFailsPartWayLeavesTheOldFileWhole)
{
    const auto e = entry ("User", "", "Precious");
    ASSERT_TRUE (patchstorage::save (e, smallPatch));
    const auto file = patchstorage::fileFor (e);
    const auto before = file.loadFileAsString();

    // A document larger than the stream's buffer, and one that fits in it
    // (whose short write the stream does not report).
    const auto big = bigPatch (4000);  // about 150 KB
    const auto small = bigPatch (250); // about 10 KB
    for (const auto* patch : { &big, &small })
    {
        {
            // 6 KB lies below both documents. The inner scope lifts the limit before the checks,
            // and before the last save, which needs the full size.
            FileSizeLimit limit (6 * 1024);
            ASSERT_TRUE (limit.ok);
            EXPECT_FALSE (patchstorage::save (e, *patch));
        }
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary left";
    }
    // One line for each of the two documents, so the short write that the stream keeps quiet about
    // has to be noticed some other way.
    EXPECT_EQ (logged ("Could not write " + file.getFullPathName()), 2);

    // The same text goes through once the limit is gone, which shows that the size limit and not
    // the document made it fail. p3999 is the last id, so the end of the document was stored too.
    EXPECT_TRUE (patchstorage::save (e, big));
    EXPECT_TRUE (patchstorage::readPatchState (e).contains ("p3999"));
}

TEST_F (PatchFiles, AWriteIntoAReadOnlyFolderLeavesTheOldFileWhole)
{
    // Root may write in a folder whatever its mode says, so the saves below would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, where folder permissions do not stop writes; "
                        "AWriteThatFailsPartWayLeavesTheOldFileWhole makes the write fail through a file-size limit instead";

    const auto e = entry ("User", "Locked", "Precious");
    ASSERT_TRUE (patchstorage::save (e, smallPatch));
    const auto file = patchstorage::fileFor (e);
    const auto before = file.loadFileAsString();
    const auto folder = file.getParentDirectory();

    // Creating, replacing and deleting a file need write permission on its folder, not on the file
    // itself. Until the mode is set back only EXPECT is used: an ASSERT that fails would leave the
    // test at once, with the folder still locked.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    EXPECT_FALSE (patchstorage::save (e, bigPatch (10)));
    EXPECT_FALSE (patchstorage::remove (e));
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (logged ("Could not write " + file.getFullPathName()), 1);
    EXPECT_EQ (logged ("Could not delete " + file.getFullPathName()), 1);
}
} // namespace
