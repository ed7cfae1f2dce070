// Patch files nobody should have to read: each is skipped or read as far as it
// makes sense, never crashes the load, and never costs another sound its place.

#include "tests/library/PatchLibraryFixture.h"

#include <functional>

namespace
{
using namespace brevalon;
using brevalon::test::PatchLibraryTest;

using PatchHostileFiles = PatchLibraryTest;

// The byte count leaves out the closing zero, so the block holds only the text.
juce::MemoryBlock utf8 (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Encodes by hand with a byte-order mark in front, in either byte order.
juce::MemoryBlock utf16 (const juce::String& text, bool bigEndian)
{
    juce::MemoryBlock block;
    const auto u16 = text.toUTF16();
    // sizeInBytes() includes the closing zero, hence the minus one. These are 16-bit units, not
    // characters: a character outside the basic plane takes two and is copied as its pair.
    const auto units = (size_t) (u16.sizeInBytes() / 2 - 1);
    block.append (bigEndian ? "\xfe\xff" : "\xff\xfe", 2);
    for (size_t i = 0; i < units; ++i)
    {
        const auto unit = (juce::uint16) u16.getAddress()[i];
        // Shifting takes the bytes from the value, so the result does not depend on the machine's
        // own byte order. The note sign U+266B becomes 26 6b in big-endian and 6b 26 in
        // little-endian.
        const char bytes[2] = { (char) (bigEndian ? unit >> 8 : unit & 0xff), (char) (bigEndian ? unit & 0xff : unit >> 8) };
        block.append (bytes, 2);
    }
    return block;
}

// The attributes go in unescaped, which lets a row pass a broken reference on purpose. The header
// says UTF-8 even when utf16() encodes the text afterwards, so in those rows the byte-order mark
// has to win over the declaration.
juce::String patchWith (const juce::String& attributes, const juce::String& state = test::smallPatch)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BREVALONPATCH " + attributes + "><STATE>" + state
         + "</STATE></BREVALONPATCH>";
}

juce::String repeated (const char* piece, int times)
{
    return juce::String::repeatedString (piece, times);
}

// One file body and what the library must make of it. A row that is not listed is checked only for
// its log line and its effect on the good sound.
struct HostileFile
{
    const char* label;
    // A function rather than a finished block, so the bodies of many megabytes are built one at a
    // time, when their row runs.
    std::function<juce::MemoryBlock()> bytes;
    bool listed;
    bool hasPatch;                                   // readPatchState gives a patch
    // May be empty; the test asks before calling it.
    std::function<void (const PatchEntry&)> check;   // when listed
};

std::vector<HostileFile> hostileFiles()
{
    // Has characters of one, two and three bytes in UTF-8, so a wrong decoding of the UTF-16 rows
    // would change it. The lambdas capture it by value because they run after this function has
    // returned.
    const auto name = juce::String::fromUTF8 ("K\xc3\xa4lte \xe2\x99\xab");
    return {
        { "not XML", [] { return utf8 ("just some words"); }, false, false, {} },
        { "empty file", [] { return juce::MemoryBlock(); }, false, false, {} },
        { "binary with NUL bytes", [] { const char b[] = "\x00\x01<B\x00REVALONPATCH>\xff\xfe"; return juce::MemoryBlock (b, sizeof (b)); }, false, false, {} },
        { "wrong root", [] { return utf8 ("<PATCH name=\"x\"><STATE><PARAMS/></STATE></PATCH>"); }, false, false, {} },
        { "cut short", [] { return utf8 (patchWith ("name=\"Cut\"").dropLastCharacters (20)); }, false, false, {} },
        { "mismatched tags", [] { return utf8 ("<BREVALONPATCH name=\"x\"><STATE></BREVALONPATCH>"); }, false, false, {} },
        { "no STATE", [] { return utf8 ("<BREVALONPATCH name=\"No State\"/>"); }, true, false,
          [] (const PatchEntry& e) { EXPECT_EQ (e.name, "No State"); } },
        { "empty STATE", [] { return utf8 ("<BREVALONPATCH name=\"Empty\"><STATE/></BREVALONPATCH>"); }, true, false, {} },
        { "STATE with text only", [] { return utf8 ("<BREVALONPATCH name=\"T\"><STATE>words</STATE></BREVALONPATCH>"); }, true, false, {} },
        { "lower-case tags", [] { return utf8 ("<brevalonpatch name=\"lower\"><state><PARAMS/></state></brevalonpatch>"); }, true, true,
          [] (const PatchEntry& e) { EXPECT_EQ (e.name, "lower"); } },
        { "UTF-8 byte-order mark", []
          {
              // The three bytes are the UTF-8 byte-order mark; they must not end up as text ahead
              // of the XML header.
              juce::MemoryBlock block ("\xef\xbb\xbf", 3);
              block.append (utf8 (patchWith ("name=\"bom\"")).getData(), utf8 (patchWith ("name=\"bom\"")).getSize());
              return block;
          },
          true, true, [] (const PatchEntry& e) { EXPECT_EQ (e.name, "bom"); } },
        { "UTF-16 little-endian", [name] { return utf16 (patchWith ("name=\"" + name + "\""), false); }, true, true,
          [name] (const PatchEntry& e) { EXPECT_EQ (e.name, name); } },
        { "UTF-16 big-endian", [name] { return utf16 (patchWith ("name=\"" + name + "\" tags=\"Warm\""), true); }, true, true,
          [name] (const PatchEntry& e)
          {
              EXPECT_EQ (e.name, name);
              EXPECT_EQ (e.tags, juce::StringArray ({ "Warm" }));
          } },
        { "ratings out of range", [] { return utf8 (patchWith ("name=\"r\" rating=\"99999999999\"")); }, true, true,
          [] (const PatchEntry& e) { EXPECT_EQ (e.rating, 5); } },
        { "negative rating at the integer limit", [] { return utf8 (patchWith ("name=\"r\" rating=\"-2147483648\"")); }, true, true,
          [] (const PatchEntry& e) { EXPECT_EQ (e.rating, 0); } },
        { "tags of separators only", [] { return utf8 (patchWith ("name=\"t\" tags=\" |, ,| ,\"")); }, true, true,
          [] (const PatchEntry& e) { EXPECT_TRUE (e.tags.isEmpty()); } },
        { "huge attributes", []
          {
              // The numbers make the tags differ, so none is dropped as a repeat, and the two
              // separators take turns: tag0|tag1,tag2| and so on.
              juce::String tags;
              for (int i = 0; i < 100000; ++i)
                  tags << "tag" << i << (i % 2 == 0 ? "|" : ",");
              // Name, description and tags come to about 5.9 MB, which must still be read in full,
              // while the row of about 52 million characters below must be skipped. A limit on
              // file size has to lie between the two.
              return utf8 (patchWith ("name=\"" + repeated ("n", 1000000) + "\" description=\"" + repeated ("d", 4000000)
                                      + "\" tags=\"" + tags + "\""));
          },
          true, true,
          [] (const PatchEntry& e)
          {
              EXPECT_EQ (e.name.length(), 1000000);
              EXPECT_EQ (e.description.length(), 4000000);
              EXPECT_EQ (e.tags.size(), 100000);
          } },
        { "a 50 MB file", [] { return utf8 (patchWith ("name=\"big\" description=\"" + repeated ("0123456789", 5 * 1024 * 1024) + "\"")); },
          false, false, {} },
        { "nesting far deeper than any patch", [] { return utf8 (patchWith ("name=\"deep\"", repeated ("<a>", 200000) + repeated ("</a>", 200000))); },
          false, false, {} },
        { "document type with recursive entities",
          [] { return utf8 ("<!DOCTYPE x [<!ENTITY a \"&a;&a;\">]><BREVALONPATCH name=\"&a;\"><STATE><PARAMS/></STATE></BREVALONPATCH>"); },
          false, false, {} },
        { "document type naming another file",
          [] { return utf8 ("<!DOCTYPE x SYSTEM \"/etc/passwd\"><BREVALONPATCH name=\"&x;\"><STATE><PARAMS/></STATE></BREVALONPATCH>"); },
          false, false, {} },
        { "character reference past every character", [] { return utf8 (patchWith ("name=\"&#99999999999;\"")); }, false, false, {} },
        { "hexadecimal reference overflowing", [] { return utf8 (patchWith ("name=\"&#xFFFFFFFF;\"")); }, false, false, {} },
        { "reference to a NUL", [] { return utf8 (patchWith ("name=\"a&#0;b\"")); }, false, false, {} },
        { "unknown named entity", [] { return utf8 (patchWith ("name=\"&nothing;\"")); }, true, true, {} },
        { "mixed text and elements in the patch",
          [] { return utf8 (patchWith ("name=\"mixed\"", "<PARAMS>text<PARAM id=\"cutoff\" value=\"0.5\"/>more<MACROS>x<MACRO index=\"1\" name=\"m\"/></MACROS></PARAMS>")); },
          true, true, {} },
        { "a patch that is not a parameter tree", [] { return utf8 (patchWith ("name=\"other\"", "<SOMETHING/>")); }, true, true, {} },
    };
}

// Puts one body after another in the same file beside a good sound, and checks the list, the log
// and, where there is a patch, the processor.
TEST_F (PatchHostileFiles, EachIsSkippedOrReadAndNothingElseIsLost)
{
    markBankInstalled();
    write ("User/Good.brevalonpatch", document ("name=\"Good\" rating=\"2\""));
    const auto hostile = root.getChildFile ("User/Hostile.brevalonpatch");
    // One processor takes the patches of all rows in turn, so damage left behind by one of them
    // can also show up in a later row.
    auto processor = test::makeProcessor();

    for (const auto& c : hostileFiles())
    {
        SCOPED_TRACE (c.label);
        const auto bytes = c.bytes();
        // (An empty block would make replaceWithData delete the file.)
        hostile.deleteFile();
        // Creating the file first means the empty row tests a file of no bytes rather than a
        // missing one.
        ASSERT_TRUE (hostile.create());
        ASSERT_TRUE (bytes.isEmpty() || hostile.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto ignoredLine = "Ignoring unreadable patch " + hostile.getFullPathName();
        const int ignoredBefore = logged (ignoredLine);
        const auto library = patchstorage::load();
        const PatchEntry* good = nullptr;
        // Stays null when the file is not listed. Any sound not called "Good" is taken to be the
        // hostile one, since its name varies from row to row and may even be empty.
        const PatchEntry* read = nullptr;
        for (const auto& s : library.sounds)
            (s.name == "Good" ? good : read) = &s;

        ASSERT_NE (good, nullptr) << "the good sound beside it is still listed";
        EXPECT_EQ (good->rating, 2);
        // The good sound makes 1, and a listed hostile file makes 2. The log must agree: a file is
        // either listed or reported once as unreadable, not both.
        EXPECT_EQ (library.sounds.size(), c.listed ? 2u : 1u);
        EXPECT_EQ (logged (ignoredLine) - ignoredBefore, c.listed ? 0 : 1);
        if (read == nullptr)
            continue;

        if (c.check)
            c.check (*read);
        // The file is called Hostile whatever name its document gives, such as "bom", so the patch
        // has to be found although the two differ.
        const auto state = patchstorage::readPatchState (*read);
        EXPECT_EQ (state.isNotEmpty(), c.hasPatch);
        // Whether the processor accepts the patch is left open, as <SOMETHING/> holds no
        // parameters at all. What counts is that no parameter ends up infinite or not a number.
        if (state.isNotEmpty())
        {
            // The processor takes what it can and stays whole.
            processor->applyPatchXml (state);
            for (auto* parameter : processor->getParameters())
                EXPECT_TRUE (std::isfinite (parameter->getValue()));
        }
    }
}
} // namespace
