/*
 * Checks the path of a sequencer pattern between a processor, a JSON document and a file. A
 * document is made from a processor or from a built-in row, written to the pattern folder, listed,
 * read back through its list entry and applied to a processor, and the tests compare the state at
 * both ends. Tests that touch the disk share a process-wide Documents folder setting, which has to
 * be in place before the pattern folder is first asked for. Failure is reported by value, as
 * false, a void var or an empty File, and the tests also check that a refused call left the
 * processor and the files as they were.
 */
#include "engine/processor/BrevalonProcessor.h"
#include "library/PatternStorage.h"
#include "platform/Platform.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <unistd.h>

namespace brevalon::patternstorage
{
namespace
{
// A fresh Documents folder for each test, so the pattern folder starts empty.
class PatternFolderTest : public ::testing::Test
{
protected:
    // The folder is set through a free function and outlives the fixture object, so TearDown puts
    // the empty path back before the temporary folder member is destroyed. Otherwise a later test
    // would inherit a path that belongs to this one.
    void SetUp() override { platform::testing::setDocumentsFolder (documents.folder()); }
    void TearDown() override { platform::testing::setDocumentsFolder ({}); }

    // Builds the expected path without creating anything, unlike rootFolder(), so a test can check
    // that the folder is not there yet.
    juce::File patterns() const { return documents.folder().getChildFile ("Brevalon/Patterns"); }

    // Writes the text as plain UTF-8 without a header, and the null line ending leaves line feeds
    // as they are. The file then has exactly the bytes of the text, which the size check on
    // hostile files relies on. It goes around writeDocument, so broken content can be put on disk.
    juce::File writeRaw (const juce::String& fileName, const juce::String& text) const
    {
        const auto file = rootFolder().getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
        return file;
    }

    // Builds the entry that list() would give for a user file: the name comes from the file name,
    // and -1 stands for no built-in row. The file need not exist, which the tests for missing
    // files use.
    static PatternListEntry userEntry (const juce::File& file)
    {
        return { file.getFileNameWithoutExtension(), "User", false, -1, file };
    }

    test::ScopedTempFolder documents;
};

// A processor and the state the pattern documents touch.
class ProcessorState
{
public:
    ProcessorState() : processor (std::make_unique<BrevalonProcessor>()) {}

    BrevalonProcessor& operator*() { return *processor; }

    // Values are the normalised ones, from 0 to 1, keyed by id, so two snapshots can be compared
    // with a plain ==. The parameter lookup is not checked for null here; the first test below
    // establishes that each id has a parameter.
    std::map<juce::String, float> settings()
    {
        std::map<juce::String, float> values;
        for (const auto& id : settingIds())
            values[id] = processor->parameters.getParameter (id)->getValue();
        return values;
    }

    float value (const juce::String& id) { return processor->parameters.getParameter (id)->getValue(); }
    float defaultValue (const juce::String& id) { return processor->parameters.getParameter (id)->getDefaultValue(); }
    void set (const juce::String& id, float v) { processor->parameters.getParameter (id)->setValueNotifyingHost (v); }

    std::unique_ptr<BrevalonProcessor> processor;
};

juce::var parse (const juce::String& json) { return juce::JSON::parse (json); }

// Works out the expected pattern from the row's own texts, without going through a document. It
// has to be sanitised because the pattern it is compared with has been brought into that form too.
SequencerPattern builtPattern (const FactoryPattern& r)
{
    SequencerPattern pattern;
    pattern.notes = parseNoteText (r.noteText);
    for (size_t i = 0; i < 4; ++i)
        pattern.lanes[i] = parseLaneText (r.laneTexts[i]);
    pattern.sanitise();
    return pattern;
}

// The notes are already in order of their start, and the levels and lane values have few decimals,
// so the pattern comes back from storage unchanged. That lets tests compare with somePattern()
// directly, where finer values would be rounded.
SequencerPattern somePattern()
{
    SequencerPattern pattern;
    pattern.notes = { { 0, 630, 60, 0.25f }, { 1260, 1260, 36, 1.0f }, { 5040, 2520, 72, 0.5f } };
    pattern.lanes[1] = { { 0, 0.5f, 0, 0.25f }, { 2520, 1.0f, 1, 0.0f } };
    return pattern;
}
} // namespace

//==============================================================================
TEST (PatternDocuments, SettingIdsAreTheFiftyPatternSettingsOfTheLayout)
{
    // The positions checked are the edges of the groups. The lanes take the last 24 places, four
    // lanes of six settings: lane 1 runs from 26 to 31, lane 2 starts at 32, and lane 4 ends at 26
    // + 24 - 1 = 49.
    const auto& ids = settingIds();
    ASSERT_EQ (ids.size(), 50);
    EXPECT_EQ (ids[0], "seq-notes");
    EXPECT_EQ (ids[8], "seq-legato");
    EXPECT_EQ (ids[9], "arp-on");
    EXPECT_EQ (ids[22], "arp-vel-decay");
    EXPECT_EQ (ids[25], "groove-jitter");
    EXPECT_EQ (ids[26], "lane1-level");
    EXPECT_EQ (ids[31], "lane1-loop");
    EXPECT_EQ (ids[32], "lane2-level");
    EXPECT_EQ (ids[49], "lane4-loop");
    // The same address on a second call means one stored list, so a reference to it can be kept.
    EXPECT_EQ (&settingIds(), &ids);

    ProcessorState p;
    for (const auto& id : ids)
        EXPECT_NE ((*p).parameters.getParameter (id), nullptr) << id;
}

TEST (PatternDocuments, BuiltInRowsBecomeDocumentsOfTheirTexts)
{
    const auto& table = factoryPatterns();
    for (const auto& r : table)
    {
        const auto document = factoryDocument (r);
        EXPECT_EQ (document["format"].toString(), "brevalon-pattern") << r.name;
        // The type is checked apart from the value, because the cast to int below would also
        // accept a double or a text that reads as 2.
        EXPECT_TRUE (document["version"].isInt()) << r.name;
        EXPECT_EQ ((int) document["version"], 2) << r.name;
        EXPECT_EQ (document["name"].toString(), r.name);
        EXPECT_EQ (document["category"].toString(), r.category) << r.name;
        EXPECT_EQ (SequencerPattern::fromVar (document["pattern"]), builtPattern (r)) << r.name;

        auto* settings = document["settings"].getDynamicObject();
        ASSERT_NE (settings, nullptr) << r.name;
        // With the counts equal, comparing position by position also rules out extra settings and
        // a changed order.
        ASSERT_EQ (settings->getProperties().size(), (int) r.settings.size()) << r.name;
        for (int i = 0; i < (int) r.settings.size(); ++i)
        {
            EXPECT_EQ (settings->getProperties().getName (i).toString(), r.settings[(size_t) i].id) << r.name;
            EXPECT_EQ ((double) settings->getProperties().getValueAt (i), (double) r.settings[(size_t) i].value) << r.name;
        }
    }

    // The members are written in their fixed order.
    const auto first = factoryDocument (table[0]);
    // A JUCE object keeps its properties in the order they were set, and the JSON is written in
    // that order, so the index can be checked against the name.
    auto* object = first.getDynamicObject();
    const char* order[] = { "format", "version", "name", "category", "pattern", "settings" };
    ASSERT_EQ (object->getProperties().size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (object->getProperties().getName (i).toString(), order[i]);
}

TEST (PatternDocuments, LoadingEachBuiltInRowSetsItsPairsAndDefaultsTheRest)
{
    ProcessorState p;
    // One processor is used for all the rows, so a setting that a row fails to reset would show.
    // The starting value is at least 0.4 from the default: a default of 0.5 or less gives 0.9, a
    // higher one gives 0.1.
    for (const auto& r : factoryPatterns())
    {
        // Start from a state where every setting is off its default.
        for (const auto& id : settingIds())
            p.set (id, p.defaultValue (id) > 0.5f ? 0.1f : 0.9f);

        // The row's index is the distance of its address from the start of the table, which works
        // because r is a reference into the table and not a copy. Going through documentFor covers
        // the same route a list entry takes.
        ASSERT_TRUE (applyDocument (*p, documentFor ({ r.name, r.category, true, (int) (&r - factoryPatterns().data()), {} })))
            << r.name;
        EXPECT_EQ ((*p).getSequencerPattern(), builtPattern (r)) << r.name;

        // Defaults are filled in first and the row's pairs laid over them, so a setting the row
        // does not name is expected at its default and not at the value left from before.
        std::map<juce::String, float> expected;
        for (const auto& id : settingIds())
            expected[id] = p.defaultValue (id);
        for (const auto& s : r.settings)
            expected[s.id] = s.value;
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (p.value (id), value, 1.0e-4) << r.name << " " << id; // within the parameter's steps
    }

    // Three, five and seven hold points on lanes 1 to 3, nothing on lane 4.
    ASSERT_TRUE (applyDocument (*p, factoryDocument (factoryPatterns()[22])));
    // Lane 4 is checked to be empty, so the loop over the point shapes stops at the third lane.
    const auto pattern = (*p).getSequencerPattern();
    EXPECT_EQ (pattern.lanes[0].size(), 3u);
    EXPECT_EQ (pattern.lanes[1].size(), 5u);
    EXPECT_EQ (pattern.lanes[2].size(), 7u);
    EXPECT_TRUE (pattern.lanes[3].empty());
    for (int lane = 0; lane < 3; ++lane)
        for (const auto& point : pattern.lanes[(size_t) lane])
            EXPECT_EQ (point.shape, 1);
}

TEST (PatternDocuments, OnlyTheFormatDecidesWhetherADocumentApplies)
{
    ProcessorState p;
    (*p).setSequencerPattern (somePattern(), false);
    // Values that differ from those in the refused documents, so a document that was partly
    // applied before being refused would show in the comparison.
    p.set ("seq-gate", 0.3f);
    p.set ("lane3-rate", 0.7f);
    const auto before = p.settings();

    // Near misses of the one accepted form: other letter case, no format, a number, the right text
    // inside an array, and then roots that are not objects at all. Several carry a setting that
    // would change seq-gate if it were read before the format was checked.
    const char* refused[] = {
        R"({"format": "Brevalon-Pattern", "settings": {"seq-gate": 1}})",
        R"({"settings": {"seq-gate": 1}})",
        R"({"format": 5})",
        R"({"format": ["brevalon-pattern"]})",
        R"(["brevalon-pattern"])",
        R"("brevalon-pattern")",
        "",
    };
    for (const char* json : refused)
    {
        EXPECT_FALSE (applyDocument (*p, parse (json))) << json;
        EXPECT_EQ ((*p).getSequencerPattern(), somePattern()) << json;
        EXPECT_EQ (p.settings(), before) << json;
    }
    EXPECT_FALSE (applyDocument (*p, juce::var()));

    // The format alone: an empty pattern and every setting at its default.
    ASSERT_TRUE (applyDocument (*p, parse (R"({"format": "brevalon-pattern"})")));
    // Applying replaces the whole state and does not merge. What the document leaves out is
    // cleared or reset, so the pattern set above is gone.
    EXPECT_EQ ((*p).getSequencerPattern(), SequencerPattern());
    for (const auto& id : settingIds())
        EXPECT_EQ (p.value (id), p.defaultValue (id)) << id;

    // Any version, or none, is applied the same way.
    for (const char* version : { R"("version": 1,)", R"("version": 3,)", "", R"("version": "two",)" })
    {
        // Each version fragment brings its own trailing comma, so the joined text stays valid JSON
        // when the fragment is empty. The note gives just a start and a pitch, and still has to
        // load as one note.
        const auto json = juce::String (R"({"format": "brevalon-pattern", )") + version
                          + R"( "pattern": {"notes": [{"start": 0, "pitch": 50}]}, "settings": {"seq-gate": 0.25}})";
        ASSERT_TRUE (applyDocument (*p, parse (json))) << json;
        ASSERT_EQ ((*p).getSequencerPattern().notes.size(), 1u) << json;
        EXPECT_EQ ((*p).getSequencerPattern().notes[0].pitch, 50) << json;
        EXPECT_NEAR (p.value ("seq-gate"), 0.25f, 1.0e-4) << json;
    }
}

TEST (PatternDocuments, SettingsAreClampedAndThoseMissingOrNotFiniteGoToTheirDefaults)
{
    ProcessorState p;
    // An arbitrary value in the middle, so a setting that the document leaves out must visibly
    // move to its default.
    for (const auto& id : settingIds())
        p.set (id, 0.37f);

    // 1e999 is beyond the range of a double and is read as infinity. Finite values outside the
    // range go to the nearest end, 1.7 to 1 and -3 to 0, but an infinite one goes to the default,
    // so it must be tested for before any clamping.
    ASSERT_TRUE (applyDocument (*p, parse (R"({"format": "brevalon-pattern", "settings": {
        "seq-gate": 1.7, "arp-gate": -3, "seq-swing": 1e999, "groove-amount": -1e999,
        "lane2-level": "0.25", "lane3-level": [0.5], "not-a-setting": 0.5, "cutoff": 0.1}})")));
    EXPECT_EQ (p.value ("seq-gate"), 1.0f);
    EXPECT_EQ (p.value ("arp-gate"), 0.0f);
    EXPECT_EQ (p.value ("seq-swing"), p.defaultValue ("seq-swing"));
    EXPECT_EQ (p.value ("groove-amount"), p.defaultValue ("groove-amount"));
    EXPECT_NEAR (p.value ("lane2-level"), 0.25f, 1.0e-4); // JUCE converts the text
    EXPECT_EQ (p.value ("lane3-level"), 0.0f);             // and an array as 0
    EXPECT_EQ (p.value ("lane4-level"), p.defaultValue ("lane4-level"));
    // The document names cutoff with 0.1, a real parameter outside the pattern settings. Loading a
    // pattern must not change the sound.
    EXPECT_NE ((*p).parameters.getParameter ("cutoff")->getValue(), 0.1f) << "only pattern settings are applied";
    for (const auto& [id, value] : p.settings())
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << id;
}

TEST (PatternDocuments, AMadeDocumentAppliedElsewhereRestoresSettingsAndPattern)
{
    ProcessorState source;
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    juce::Random random (20);
    for (const auto& id : settingIds())
        source.set (id, random.nextFloat());
    SequencerPattern pattern = somePattern();
    // Added at the end but starting at 100, so sanitise has to move it between the notes at 0 and
    // 1260. The last check of this test relies on finding it at index 1.
    pattern.notes.push_back ({ 100, 7, 61, 0.123456f });
    pattern.lanes[3].push_back ({ 9, 0.333333f, 0, -0.777777f });
    pattern.sanitise();
    (*source).setSequencerPattern (pattern, false);

    const auto document = makeDocument (*source, "Night Drive", "User");
    EXPECT_EQ (document["format"].toString(), "brevalon-pattern");
    EXPECT_EQ ((int) document["version"], 2);
    EXPECT_EQ (document["name"].toString(), "Night Drive");
    EXPECT_EQ (document["category"].toString(), "User");
    EXPECT_EQ (document["settings"].getDynamicObject()->getProperties().size(), 50);

    ProcessorState target;
    ASSERT_TRUE (applyDocument (*target, document));
    // Compared exactly and not within a tolerance: the settings have to pass through the document
    // without loss, unlike the levels and lane values of the pattern, which are rounded.
    EXPECT_EQ (target.settings(), source.settings());
    // The expected pattern makes the same trip through toVar and fromVar, since the document holds
    // rounded numbers. A level of 0.123456 is stored to four decimals and comes back as 0.1235, so
    // comparing with the original pattern would fail.
    EXPECT_EQ ((*target).getSequencerPattern(), SequencerPattern::fromVar (pattern.toVar()));
    EXPECT_EQ ((*target).getSequencerPattern().notes[1].level, 0.1235f);
}

//==============================================================================
TEST_F (PatternFolderTest, ThePatternFolderIsCreatedInTheDocumentsFolder)
{
    EXPECT_FALSE (patterns().exists());
    // Asking for the folder is what creates it. The second call further down has to accept that it
    // already exists.
    EXPECT_EQ (rootFolder(), patterns());
    EXPECT_TRUE (patterns().isDirectory());
    EXPECT_EQ (rootFolder(), patterns());
}

TEST_F (PatternFolderTest, AFolderThatCannotBeMadeLeavesTheBuiltInRowsAndRefusesSaving)
{
    // The Documents folder is a plain file, so nothing can be made below it.
    const auto blocked = documents.folder().getChildFile ("Blocked");
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    platform::testing::setDocumentsFolder (blocked);

    // The built-in rows do not come from the disk, so all 51 are listed without a folder. Saving
    // reports the failure as an empty File, and the plain file in the way keeps its text.
    EXPECT_EQ (list().size(), 51u);
    ProcessorState p;
    EXPECT_EQ (saveUserPattern (makeDocument (*p, "x", "User"), "Mine"), juce::File());
    EXPECT_EQ (blocked.loadFileAsString(), "not a folder");
}

TEST_F (PatternFolderTest, DocumentsAreWrittenWithCarriageReturnLineFeedsAndReadBack)
{
    ProcessorState p;
    (*p).setSequencerPattern (somePattern(), false);
    const auto document = makeDocument (*p, "Line Ends", "User");
    const auto file = rootFolder().getChildFile ("Line Ends.brevalonpattern");
    ASSERT_TRUE (writeDocument (document, file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    int lineFeeds = 0;
    // The index is tested before data[i - 1] is read, so a line feed as the first byte fails the
    // check and does not read before the block. The count afterwards shows that the document
    // really spans several lines; a text on one line would pass the loop without testing anything.
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        if (data[i] == '\n')
        {
            ++lineFeeds;
            EXPECT_TRUE (i > 0 && data[i - 1] == '\r') << "a bare line feed at byte " << i;
        }
    }
    EXPECT_GT (lineFeeds, 10);
    // Compared as text because two JUCE vars that hold objects are equal when they point to the
    // same object, and the one read from disk is a new object.
    EXPECT_EQ (juce::JSON::toString (readDocument (file)), juce::JSON::toString (document));

    // Written again over the same file; no temporary file is left behind.
    ASSERT_TRUE (writeDocument (factoryDocument (factoryPatterns()[3]), file));
    EXPECT_EQ (readDocument (file)["name"].toString(), "Acid Walk");
    // Directories are counted too, so nothing besides the target itself may remain.
    EXPECT_EQ (rootFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A folder that does not exist, or a folder in the target's place, fails
    // and leaves everything as it was.
    EXPECT_FALSE (writeDocument (document, rootFolder().getChildFile ("missing/Thing.brevalonpattern")));
    // Writing does not create missing parent folders.
    EXPECT_FALSE (rootFolder().getChildFile ("missing").exists());
    const auto folderInPlace = rootFolder().getChildFile ("Folder.brevalonpattern");
    ASSERT_TRUE (folderInPlace.createDirectory());
    // A file inside makes it possible to tell that the folder was not removed to make room for the
    // document.
    ASSERT_TRUE (folderInPlace.getChildFile ("inside").replaceWithText ("kept"));
    EXPECT_FALSE (writeDocument (document, folderInPlace));
    EXPECT_EQ (folderInPlace.getChildFile ("inside").loadFileAsString(), "kept");
    EXPECT_FALSE (writeDocument (document, juce::File()));
}

TEST_F (PatternFolderTest, ReadingGivesNothingForFoldersMissingFilesAndText)
{
    // All these cases give a void var, which applyDocument refuses, so callers can pass the result
    // on without looking at it first.
    EXPECT_TRUE (readDocument (rootFolder()).isVoid());
    EXPECT_TRUE (readDocument (rootFolder().getChildFile ("missing.brevalonpattern")).isVoid());
    EXPECT_TRUE (readDocument (juce::File()).isVoid());
    EXPECT_TRUE (readDocument (writeRaw ("text.brevalonpattern", "not a pattern at all {")).isVoid());
}

TEST_F (PatternFolderTest, SavingCleansTheNameAndReplacesAnEarlierFile)
{
    ProcessorState p;
    auto document = makeDocument (*p, "typed", "Somewhere");
    // The outer spaces go, then the characters a file name may not have, which leaves "Night
    // Drive". The cleaned name and the category "User" are written into the document itself. The
    // caller sees the change because a var shares its object and does not copy it.
    const auto saved = saveUserPattern (document, "  Night: Drive?  ");
    EXPECT_EQ (saved, patterns().getChildFile ("Night Drive.brevalonpattern"));
    EXPECT_EQ (document["name"].toString(), "Night Drive");
    EXPECT_EQ (document["category"].toString(), "User");
    EXPECT_EQ (readDocument (saved)["name"].toString(), "Night Drive");

    // Nothing is left of these names after cleaning, and an empty name is refused. In "Drive ?"
    // the space is not at the end until the question mark has gone, so it stays in the file name.
    EXPECT_EQ (saveUserPattern (document, "???"), juce::File());
    EXPECT_EQ (saveUserPattern (document, "   "), juce::File());
    EXPECT_EQ (saveUserPattern (document, "Drive ?"), patterns().getChildFile ("Drive .brevalonpattern"));

    // Saving under the same name again replaces the file.
    (*p).setSequencerPattern (somePattern(), false);
    const auto again = saveUserPattern (makeDocument (*p, "x", "User"), "Night Drive");
    EXPECT_EQ (again, saved);
    EXPECT_EQ (SequencerPattern::fromVar (readDocument (saved)["pattern"]), somePattern());
    // Two files in all: the replaced "Night Drive" and the "Drive " with its space.
    EXPECT_EQ (rootFolder().getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (PatternFolderTest, TypedNamesNeverLeaveThePatternFolder)
{
    ProcessorState p;
    const auto document = makeDocument (*p, "x", "User");
    // Placed where an unfiltered "../../outside" would land. From Brevalon/Patterns, two steps up
    // is the Documents folder, so that name plus the extension would overwrite this very file.
    const auto outside = documents.folder().getChildFile ("outside.brevalonpattern");
    ASSERT_TRUE (outside.replaceWithText ("outside"));

    // Covers dots, absolute paths, backslashes, control characters and the tilde. The tilde
    // matters because JUCE's getChildFile takes a path that begins with it as absolute on this
    // kind of system, and would leave the folder.
    const char* names[] = { "..", ".", "../outside", "../../outside", "/tmp/outside", "a/../../outside", "..\\outside",
                            "sub/name", ". .", "\x01\x02", "../Patterns/../outside", "~", "~root", "~/outside" };
    for (const char* name : names)
    {
        const auto file = saveUserPattern (document, name);
        // Refusing a name and cleaning it are both accepted. What is required is that a saved file
        // lies directly in the pattern folder, so a subfolder made from "sub/name" fails as well.
        if (file != juce::File())
        {
            EXPECT_EQ (file.getParentDirectory(), patterns()) << name;
            EXPECT_TRUE (file.existsAsFile()) << name;
        }
    }
    EXPECT_EQ (outside.loadFileAsString(), "outside");
    // A name beginning with "~" is a name, not a home folder.
    EXPECT_EQ (saveUserPattern (document, "~ambient"), juce::File (patterns().getFullPathName() + "/~ambient.brevalonpattern"));
    // Searches the whole Documents tree, so a stray file is found even if the call that wrote it
    // returned an empty File.
    for (const auto& entry : documents.folder().findChildFiles (juce::File::findFiles, true, "*"))
        EXPECT_TRUE (entry == outside || entry.getParentDirectory() == patterns()) << entry.getFullPathName();

    // A pattern file that is a link to a file elsewhere is neither written
    // through nor listed.
    const auto link = rootFolder().getChildFile ("Linked.brevalonpattern");
    // The link stands in the pattern folder and points to the outside file. Writing by plain path
    // would follow it and change that file.
    ASSERT_TRUE (outside.createSymbolicLink (link, true));
    EXPECT_EQ (saveUserPattern (document, "Linked"), juce::File());
    EXPECT_EQ (outside.loadFileAsString(), "outside");
    for (const auto& entry : list())
        EXPECT_NE (entry.name, "Linked");
    const auto plain = saveUserPattern (document, "Plain");
    ASSERT_NE (plain, juce::File());
    // The new name is taken by the link, so the rename is refused and the source keeps its file.
    EXPECT_EQ (renameUserPattern (userEntry (plain), "Linked"), juce::File());
    EXPECT_TRUE (plain.existsAsFile());
    EXPECT_EQ (outside.loadFileAsString(), "outside");
}

TEST_F (PatternFolderTest, RenamingMovesTheFileAndTheNameInside)
{
    ProcessorState p;
    (*p).setSequencerPattern (somePattern(), false);
    const auto old = saveUserPattern (makeDocument (*p, "x", "User"), "Old");
    ASSERT_NE (old, juce::File());

    // Both places that hold the name have to change, the file name and the name member inside,
    // while the pattern is carried over.
    const auto renamed = renameUserPattern (userEntry (old), "New");
    EXPECT_EQ (renamed, patterns().getChildFile ("New.brevalonpattern"));
    EXPECT_FALSE (old.exists());
    EXPECT_EQ (readDocument (renamed)["name"].toString(), "New");
    EXPECT_EQ (SequencerPattern::fromVar (readDocument (renamed)["pattern"]), somePattern());

    // A change of letter case only.
    const auto lower = saveUserPattern (makeDocument (*p, "x", "User"), "bass");
    // Where the file system ignores letter case, the target already seems to exist but is the
    // source itself, so it must not be refused as another pattern's file.
    const auto upper = renameUserPattern (userEntry (lower), "Bass");
    EXPECT_EQ (upper, patterns().getChildFile ("Bass.brevalonpattern"));
    EXPECT_EQ (readDocument (upper)["name"].toString(), "Bass");
    // The wildcard matches either spelling, so a count of one shows that the old file did not stay
    // beside the new one.
    EXPECT_EQ (rootFolder().findChildFiles (juce::File::findFiles, false, "*ass.brevalonpattern").size(), 1);

    // The very same name rewrites the file in place.
    EXPECT_EQ (renameUserPattern (userEntry (upper), "Bass"), upper);
    EXPECT_EQ (readDocument (upper)["name"].toString(), "Bass");
}

// JSON has no word for a number that is not finite: rewriting the document on a
// rename turns each into null, which must load as the number did.
TEST_F (PatternFolderTest, ARenamedFileWithNumbersThatAreNotFiniteLoadsAsBefore)
{
    const auto file = writeRaw ("Odd.brevalonpattern", R"({"format": "brevalon-pattern", "version": 2,
        "pattern": {"notes": [{"start": 1e999, "len": 630, "pitch": 60, "level": 0.5},
                              {"start": 1260, "len": 1e999, "pitch": 62, "level": 1e999},
                              {"start": 2520, "len": 630, "pitch": 1e999, "level": -1e999}],
                    "lanes": [[], [{"tick": 1e999, "value": 1e999, "shape": 1e999, "tension": 1e999}], [], []]},
        "settings": {"seq-gate": 1e999, "arp-gate": 0.25}})");

    ProcessorState before;
    ASSERT_TRUE (applyDocument (*before, documentFor (userEntry (file))));
    // All three notes have to survive the first load, or the comparison below could pass on two
    // empty patterns.
    ASSERT_EQ ((*before).getSequencerPattern().notes.size(), 3u);

    const auto renamed = renameUserPattern (userEntry (file), "Odd again");
    ASSERT_NE (renamed, juce::File());
    // Confirms that the rename rewrote the numbers. Had the file merely been moved, the text would
    // still hold 1e999 and the test would prove nothing.
    ASSERT_TRUE (renamed.loadFileAsString().contains ("null"));

    ProcessorState after;
    ASSERT_TRUE (applyDocument (*after, documentFor (userEntry (renamed))));
    EXPECT_EQ ((*after).getSequencerPattern(), (*before).getSequencerPattern());
    EXPECT_EQ (after.settings(), before.settings());
}

TEST_F (PatternFolderTest, RenamingRefusesWhereItWouldLoseOrOverwriteAPattern)
{
    ProcessorState p;
    const auto document = makeDocument (*p, "x", "User");
    const auto one = saveUserPattern (document, "One");
    const auto two = saveUserPattern (document, "Two");
    // These two have to be separate files for the case that differs in letter case, which takes a
    // file system that tells the cases apart.
    const auto lower = saveUserPattern (document, "bass");
    const auto upper = saveUserPattern (document, "Bass");
    const auto textOf = [] (const juce::File& f) { return f.loadFileAsString(); };
    const auto twoText = textOf (two);

    struct Case
    {
        const char* label;
        PatternListEntry entry;
        const char* newName;
    };
    // The second row carries a real file but is still marked as built in, so the flag decides and
    // not the presence of a file. The later rows cover a taken name, a name that cleans to
    // nothing, and entries whose file is empty, gone or a folder.
    const Case cases[] = {
        { "a built-in row", { "Octave Stagger", "Bass", true, 0, {} }, "Mine" },
        { "a built-in row with a file", { "Octave Stagger", "Bass", true, 0, one }, "Mine" },
        { "another pattern's name", userEntry (one), "Two" },
        { "another pattern differing in case", userEntry (lower), "Bass" },
        { "a refused name", userEntry (one), "???" },
        { "an empty name", userEntry (one), "" },
        { "no file", { "Ghost", "User", false, -1, {} }, "Mine" },
        { "a missing file", userEntry (rootFolder().getChildFile ("Ghost.brevalonpattern")), "Mine" },
        { "a folder", userEntry (rootFolder()), "Mine" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (renameUserPattern (c.entry, c.newName), juce::File()) << c.label;

    // The refusals must also be free of side effects: the sources are still there, the possible
    // target has its old text, and no "Mine" was created.
    EXPECT_TRUE (one.existsAsFile());
    EXPECT_EQ (textOf (two), twoText);
    EXPECT_TRUE (lower.existsAsFile());
    EXPECT_TRUE (upper.existsAsFile());
    EXPECT_FALSE (rootFolder().getChildFile ("Mine.brevalonpattern").exists());

    // A file that does not hold a document object keeps its text: renaming it
    // would otherwise write "null" in its place.
    const juce::String unreadable[] = { "this is { not JSON", "[1, 2, 3]", "\"text\"", "null", "" };
    for (const auto& text : unreadable)
    {
        const auto file = writeRaw ("Broken.brevalonpattern", text);
        EXPECT_EQ (renameUserPattern (userEntry (file), "Mended"), juce::File()) << text;
        EXPECT_EQ (file.loadFileAsString(), text);
        // Keeping the same name takes the path that rewrites in place, so it needs its own check
        // that the text is left alone.
        EXPECT_EQ (renameUserPattern (userEntry (file), "Broken"), juce::File()) << text;
        EXPECT_EQ (file.loadFileAsString(), text);
        EXPECT_FALSE (rootFolder().getChildFile ("Mended.brevalonpattern").exists()) << text;
    }
}

TEST_F (PatternFolderTest, TheListShowsBuiltInRowsThenUserFilesByPath)
{
    const auto empty = list();
    ASSERT_EQ (empty.size(), 51u);
    for (size_t i = 0; i < empty.size(); ++i)
    {
        EXPECT_TRUE (empty[i].builtIn);
        EXPECT_EQ (empty[i].factoryIndex, (int) i);
        EXPECT_EQ (empty[i].name, factoryPatterns()[i].name);
        EXPECT_EQ (empty[i].category, factoryPatterns()[i].category);
        EXPECT_EQ (empty[i].file, juce::File());
    }

    // Each file says "Inside" as its name, but the list takes names from the files. It does not
    // depend on what a document claims, and a file with poor content can still be shown.
    for (const char* name : { "Bass", "Bass 2", "acid", "BassX", "Bass_x", ".hidden" })
        writeRaw (juce::String (name) + ".brevalonpattern", R"({"format": "brevalon-pattern", "name": "Inside"})");
    // None of these may be listed: two have other extensions, one is a folder with the right
    // extension, and one file lies in a subfolder.
    writeRaw ("notes.txt", "x");
    writeRaw ("Other.brevalonpatch", "x");
    ASSERT_TRUE (rootFolder().getChildFile ("Sub.brevalonpattern").createDirectory());
    ASSERT_TRUE (rootFolder().getChildFile ("Deep").createDirectory());
    rootFolder().getChildFile ("Deep/Deeper.brevalonpattern").replaceWithText ("{}");

    const auto entries = list();
    ASSERT_EQ (entries.size(), 57u);
    // The order is that of the paths with letter case ignored, extension included. "acid" comes
    // before "Bass", which a comparison by letter code would reverse. "Bass 2" comes before "Bass"
    // because a space sorts before the dot of the extension. "BassX" comes before "Bass_x" because
    // letters compare as capitals, and X sorts before the underscore.
    const char* expected[] = { ".hidden", "acid", "Bass 2", "Bass", "BassX", "Bass_x" };
    for (size_t i = 0; i < 6; ++i)
    {
        const auto& e = entries[51 + i];
        EXPECT_EQ (e.name, expected[i]);
        EXPECT_EQ (e.category, "User");
        EXPECT_FALSE (e.builtIn);
        EXPECT_EQ (e.factoryIndex, -1);
        EXPECT_EQ (e.file, rootFolder().getChildFile (juce::String (expected[i]) + ".brevalonpattern"));
    }
}

TEST_F (PatternFolderTest, EntriesGiveTheirDocuments)
{
    const auto& table = factoryPatterns();
    // The last valid index of 51 rows is 50, so 51 and -1 lie just outside and give void. The
    // empty name and category show that the index alone selects a built-in document.
    EXPECT_EQ (juce::JSON::toString (documentFor ({ "", "", true, 50, {} })), juce::JSON::toString (factoryDocument (table[50])));
    EXPECT_TRUE (documentFor ({ "", "", true, 51, {} }).isVoid());
    EXPECT_TRUE (documentFor ({ "", "", true, -1, {} }).isVoid());

    const auto file = writeRaw ("Mine.brevalonpattern", R"({"format": "brevalon-pattern", "name": "Mine"})");
    EXPECT_EQ (documentFor (userEntry (file))["name"].toString(), "Mine");
    EXPECT_TRUE (documentFor (userEntry (rootFolder().getChildFile ("Gone.brevalonpattern"))).isVoid());
}

//==============================================================================
// Hostile pattern files: each is refused, or read within the pattern's limits,
// and nothing of the processor's state or the file is lost.
TEST_F (PatternFolderTest, HostileFilesAreRefusedOrReadWithinLimits)
{
    // Joins count items with the separator between them and none at the end, so "x", 3 and ","
    // give "x,x,x". The count of zero is handled first because count - 1 would be negative.
    const auto repeated = [] (const juce::String& item, int count, const juce::String& separator)
    {
        return count <= 0 ? juce::String() : juce::String::repeatedString (item + separator, count - 1) + item;
    };
    // Ends with a comma, so each text built on it has to add at least one member and the closing
    // brace.
    const juce::String head = R"({"format": "brevalon-pattern", )";

    // The two counts are looked at when the document applies. The second one is for the first lane
    // alone.
    struct Case
    {
        const char* label;
        juce::String text;
        bool applies;
        size_t notes = 0; // after applying
        size_t lanePoints = 0;
    };
    // Text that cannot be parsed, is nested too deeply or lacks the exact format is refused whole;
    // wrong types inside an accepted document are tolerated. Long arrays are cut, 60000 notes to
    // 2048 and 10000 lane points to 256. The number cases mark the borders: 1e999 is read as
    // infinity and falls back, a 20-digit integer or an 11-digit exponent refuses the document,
    // and an 18-digit start is read but its note is dropped. The last case is well formed and
    // fails by its size.
    const Case cases[] = {
        { "not JSON", "this is not { a pattern", false },
        { "empty", "", false },
        { "truncated", head + R"("pattern": {"notes": [{"start": 0)", false },
        { "an array", R"([{"format": "brevalon-pattern"}])", false },
        { "a number", "42", false },
        { "format of the wrong type", R"({"format": true, "pattern": {"notes": [{}]}})", false },
        { "format in other letters", R"({"format": "BREVALON-PATTERN", "pattern": {"notes": [{}]}})", false },
        { "deep nesting", repeated ("[", 200000, "") + repeated ("]", 200000, ""), false },
        { "deep nesting in a member", head + R"("pattern": )" + repeated ("{\"a\":", 5000, "") + "1" + repeated ("}", 5000, "") + "}", false },
        { "members of the wrong types", head + R"("pattern": "notes", "settings": [1, 2]})", true, 0, 0 },
        { "notes of the wrong types",
          head + R"("pattern": {"notes": [5, "x", null, {"start": "abc", "pitch": [60], "len": {}}], "lanes": {"a": 1}}})",
          true, 3, 0 },
        { "lanes of the wrong types", head + R"("pattern": {"lanes": [[1, {"tick": "7"}], 5, "x", null, []]}})", true, 0, 2 },
        { "huge arrays",
          head + R"("pattern": {"notes": [)" + repeated (R"({"start": 5, "pitch": 60})", 60000, ",") + R"(], "lanes": [[)"
              + repeated (R"({"tick": 1})", 10000, ",") + "]]}}",
          true, 2048, 256 },
        { "numbers that are not finite",
          head + R"("pattern": {"notes": [{"start": 1e999, "len": -1e999, "pitch": 60, "level": 1e999},
                                         {"start": 0, "len": 100, "pitch": 1e999, "level": -1e999}],
                              "lanes": [[{"tick": 1e999, "value": 1e999, "shape": -1e999, "tension": 1e999}]]},
                   "settings": {"seq-gate": 1e999, "seq-length": -1e999, "arp-gate": 1e400}})",
          true, 2, 1 }, // the numbers fall back to their defaults
        { "integers too long to read", head + R"("pattern": {"notes": [{"start": 99999999999999999999, "len": 5, "pitch": 60}]}})", false },
        { "an exponent too long to read", head + R"("settings": {"seq-gate": 1e99999999999}})", false },
        { "large integers", head + R"("pattern": {"notes": [{"start": 999999999999999999, "len": 5, "pitch": 60}]}})", true, 0, 0 },
        { "numbers in text",
          head + R"("pattern": {"notes": [{"start": "5040", "pitch": "60", "level": "1e99999999999"}],
                              "lanes": [[{"tick": "1", "value": "0.5e99999999999", "tension": "-1e-99999999999"}]]},
                   "settings": {"seq-gate": "1e99999999999", "arp-gate": "0.25"}})",
          true, 1, 1 },
        { "a 50 MB file", head + R"("name": ")" + repeated ("x", 50 * 1024 * 1024, "") + "\"}", false },
    };

    // Shared by all the cases, so each one starts by applying the first built-in row and cannot
    // see what the case before it left.
    ProcessorState p;
    for (const auto& c : cases)
    {
        // A known state to lose.
        ASSERT_TRUE (applyDocument (*p, factoryDocument (factoryPatterns()[0])));
        const auto patternBefore = (*p).getSequencerPattern();
        const auto settingsBefore = p.settings();

        const auto file = writeRaw ("Hostile.brevalonpattern", c.text);
        // Takes the route of a listed user file, reading and then applying, so a case may be
        // stopped at either step. The result expected is the same: false, with the state
        // untouched.
        const auto document = documentFor (userEntry (file));
        const bool applied = applyDocument (*p, document);
        EXPECT_EQ (applied, c.applies) << c.label;

        if (! applied)
        {
            EXPECT_EQ ((*p).getSequencerPattern(), patternBefore) << c.label;
            EXPECT_EQ (p.settings(), settingsBefore) << c.label;
        }
        else
        {
            // The counts alone would not show an infinite number kept inside a note or a point, so
            // the levels, values and tensions are checked too, and the settings have to stay from
            // 0 to 1.
            const auto pattern = (*p).getSequencerPattern();
            EXPECT_EQ (pattern.notes.size(), c.notes) << c.label;
            EXPECT_EQ (pattern.lanes[0].size(), c.lanePoints) << c.label;
            for (const auto& n : pattern.notes)
                EXPECT_TRUE (std::isfinite (n.level)) << c.label;
            for (const auto& lane : pattern.lanes)
                for (const auto& point : lane)
                    EXPECT_TRUE (std::isfinite (point.value) && std::isfinite (point.tension)) << c.label;
            for (const auto& [id, value] : p.settings())
                EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << c.label << " " << id;
        }

        // The file itself is never changed by reading it.
        EXPECT_EQ (file.getSize(), (juce::int64) c.text.getNumBytesAsUTF8()) << c.label;
        // Removed so that the next case starts without a file in its place.
        file.deleteFile();
    }
}
} // namespace brevalon::patternstorage
