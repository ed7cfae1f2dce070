// The readers for XML and JSON from outside: what they refuse, and that they
// read every document JUCE writes exactly as JUCE's own parser does.

#include "library/UntrustedInput.h"
#include "support/RandomSound.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace brevalon;

juce::String repeated (const char* piece, int times)
{
    // The result holds exactly that many copies, so opening and closing tags repeated with one
    // count give a balanced document of a known depth.
    return juce::String::repeatedString (piece, times);
}

// Both parsers' trees, written out the same way.
void expectSameAsJuce (const juce::String& text, const char* label)
{
    // Either parser may return null, so both results are asserted before they are compared. A
    // failed ASSERT leaves only this helper: a caller's loop goes on with its next document, and
    // the label tells which one failed.
    const auto ours = untrusted::parseXml (text);
    const auto juces = juce::parseXML (text);
    ASSERT_NE (ours, nullptr) << label;
    ASSERT_NE (juces, nullptr) << label;
    // With false the order of the attributes counts too. The written forms are compared as well,
    // so a difference shows up as readable text.
    EXPECT_TRUE (ours->isEquivalentTo (juces.get(), false)) << label;
    EXPECT_EQ (ours->toString(), juces->toString()) << label;
}

// The values are chosen for what the writer must escape or encode. The two readings are compared
// with each other, not with the document built here, so a change JUCE itself makes while writing
// and reading is no failure.
TEST (UntrustedXml, ReadsWhatJuceWritesAsJuceReadsIt)
{
    juce::XmlElement document ("ROOT");
    document.setAttribute ("plain", "value");
    document.setAttribute ("special", "a & b < c > d \"quoted\" 'single'");
    document.setAttribute ("lines", "one\ntwo\r\nthree\ttab");
    document.setAttribute ("unicode", juce::String::fromUTF8 ("K\xc3\xa4lte \xe2\x99\xab \xf0\x9f\x8e\xb9"));
    // The characters 1, 31 and 127, which cannot be typed legibly into a literal.
    document.setAttribute ("controls", juce::String::charToString (1) + juce::String::charToString (0x1f) + juce::String::charToString (0x7f));
    document.setAttribute ("json", "{\"notes\": [{\"start\": 1}], \"s\": \"\\\"\"}");
    auto* child = document.createNewChildElement ("CHILD");
    child->setAttribute ("id", "x");
    child->addTextElement ("some text & more <here>");
    document.createNewChildElement ("EMPTY");
    auto* nested = document.createNewChildElement ("A")->createNewChildElement ("B")->createNewChildElement ("C");
    nested->setAttribute ("deep", 1.5);

    // Once with the XML declaration in front and once without it, since the reader must take both.
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().withoutHeader() })
        expectSameAsJuce (document.toString (format), "written document");

    // The processor's own documents, the largest kind the program writes.
    auto p = std::make_unique<BrevalonProcessor>();
    // The fixed seed gives the same sound on every run, so a failure can be repeated.
    juce::Random random (5);
    test::makeRandomSound (*p, random);
    expectSameAsJuce (p->capturePatchXml(), "a random sound");
}

// The helper demands a tree from JUCE as well, so a document belongs in this list only if JUCE's
// parser finishes and accepts it. That is why the instruction inside text is followed here by an
// element; one followed by more text has its own test below.
TEST (UntrustedXml, TextCommentsAndSectionsAsJuceReadsThem)
{
    const char* documents[] = {
        "<A>text</A>",
        "<A>  \n  <B/>  \n</A>",
        "<A> lead <B/> trail </A>",
        "<A>one<!-- note -->two</A>",
        "<A>crlf\r\nand\rcr</A>",
        "<A>&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x10FFFF;</A>",
        "<A>&AMP;&Lt;</A>",
        "<A>  &#32;  </A>",
        "<A>&unknown;</A>",
        "<A><![CDATA[<raw> & stuff]]></A>",
        "<A>before<![CDATA[  ]]>after</A>",
        "<A>x<?pi data?><B/>y</A>",
        "<?xml version=\"1.0\"?>\n<!-- first -->\n<?other?>\n<A b='single' c = \"spaced\" />",
        "<A><B></B><C/></A> trailing text is not read",
    };
    // The document doubles as its own label.
    for (const auto* text : documents)
        expectSameAsJuce (juce::String::fromUTF8 (text), text);

    // Of two attributes with one name, the first is the one read.
    EXPECT_EQ (untrusted::parseXml ("<A b=\"1\" b=\"2\"/>")->getStringAttribute ("b"), "1");
}

// Limits are tried from both sides: maxNesting levels are read, one more is refused, and both
// documents are balanced, so depth alone decides. The bad references differ in their reason:
// 1234567 lies above the last character, 1114111, while 0000000065 would be a plain A but is
// written with too many digits.
TEST (UntrustedXml, RefusesWhatJuceCannotReadSafely)
{
    // Accepted rows stand beside the refused ones so that a reader refusing everything would fail
    // too.
    const struct
    {
        const char* label;
        // A String and not a literal, because several rows are put together at run time.
        juce::String text;
        bool accepted;
    } cases[] = {
        { "plain", "<A b=\"1\"><C/></A>", true },
        { "nesting at the limit", repeated ("<a>", untrusted::maxNesting) + repeated ("</a>", untrusted::maxNesting), true },
        { "many siblings", "<A>" + repeated ("<b/>", 100000) + "</A>", true },
        { "nesting past the limit", repeated ("<a>", untrusted::maxNesting + 1) + repeated ("</a>", untrusted::maxNesting + 1), false },
        { "nesting without end", repeated ("<a>", 1000000), false },
        { "document type", "<!DOCTYPE A><A/>", false },
        { "document type with entities", "<!DOCTYPE A [<!ENTITY e \"&e;&e;\">]><A>&e;</A>", false },
        { "unterminated comment", "<A><!-- </A>", false },
        { "unterminated element", "<A><B></B>", false },
        { "mismatched close", "<A><B></A></B>", false },
        { "unterminated start tag", "<A b=\"1\"", false },
        { "unquoted attribute", "<A b=1/>", false },
        { "attribute without value", "<A b/>", false },
        { "name starting with a digit", "<1A/>", false },
        { "reference past the last character", "<A>&#1234567;</A>", false },
        { "reference with too many digits", "<A>&#0000000065;</A>", false },
        { "hexadecimal overflow", "<A b=\"&#xFFFFFFFF;\"/>", false },
        { "surrogate", "<A b=\"&#xD800;\"/>", false },
        { "NUL", "<A b=\"&#0;\"/>", false },
        { "empty reference", "<A>&#;</A>", false },
        { "letters in a decimal reference", "<A>&#12a;</A>", false },
        { "ampersand alone", "<A>a & b</A>", false },
        { "too many attributes", "<A " + [] { juce::String s; for (int i = 0; i < 600; ++i) s << "a" << i << "=\"\" "; return s; }() + "/>", false },
        { "empty", "", false },
        { "text only", "just words", false },
    };
    // Only acceptance is compared. What an accepted document contains is covered by the
    // comparisons with JUCE's parser.
    for (const auto& c : cases)
        EXPECT_EQ (untrusted::parseXml (c.text) != nullptr, c.accepted) << c.label;
}

// The text on either side of the instruction becomes two text elements instead of one joined "xy".
// JUCE's parser cannot serve as the reference here, so the expected tree is spelled out.
TEST (UntrustedXml, AProcessingInstructionInsideTextEndsIt)
{
    // JUCE's parser never returns from this document: it skips the
    // instruction, steps back to it to read text and skips it again.
    const auto xml = untrusted::parseXml ("<A>x<?pi data?>y</A>");
    ASSERT_NE (xml, nullptr);
    // The count is asserted first because the lines below use both children without checking for
    // null.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getText(), "x");
    EXPECT_EQ (xml->getChildElement (1)->getText(), "y");
}

// The attribute is 11 million characters long as written and 2 million once decoded, two for each
// repeat. The text shrinks from 4 million to 1 million. No time is measured: work that grew with
// the square of the length would show as a test that hardly ends.
TEST (UntrustedXml, LongValuesFullOfReferencesReadInOnePass)
{
    // JUCE's parser copies such a value once per reference.
    const auto text = "<A v=\"" + repeated ("&amp;&quot;", 1000000) + "\">" + repeated ("&lt;", 1000000) + "</A>";
    const auto xml = untrusted::parseXml (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("v").length(), 2000000);
    EXPECT_EQ (xml->getAllSubText().length(), 1000000);
}

// The same document is read from bytes in both orders, each announced by its byte order mark: ff
// fe for little-endian, fe ff for big-endian.
TEST (UntrustedXml, BytesInEitherUnicodeForm)
{
    const auto text = juce::String::fromUTF8 ("<A n=\"K\xc3\xa4lte\"/>");
    for (const bool bigEndian : { false, true })
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char) (bigEndian ? 0xfe : 0xff));
        out.writeByte ((char) (bigEndian ? 0xff : 0xfe));
        // The pointer moves by whole characters, and each is cast to a single 16-bit unit. That
        // holds for this text, whose highest character is U+00E4; one above U+FFFF would need two
        // units and be cut here.
        for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
        {
            const auto unit = (juce::uint16) *p;
            // For U+00E4 the big-endian form writes 00 e4 and the little-endian form e4 00.
            out.writeByte ((char) (bigEndian ? unit >> 8 : unit & 0xff));
            out.writeByte ((char) (bigEndian ? unit & 0xff : unit >> 8));
        }
        const auto xml = untrusted::parseXml (out.getData(), out.getDataSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("n"), juce::String::fromUTF8 ("K\xc3\xa4lte"));
    }
}

TEST (UntrustedInput, TextThatIsNotUtf8IsRefused)
{
    // Raw bytes as a damaged file or state holds them: a sequence cut short,
    // a continuation byte alone, a lead byte at the very end.
    const char* broken[] = { "<A b=\"0.34\xe3x\"/>", "<A>\xbb</A>", "<A/>\xf0", "{\"a\": \"\xe3x\"}" };
    // Each text goes to both readers whatever its format; the last one is the row that tests the
    // JSON reader, being an object apart from its bad byte. In the third the element is complete
    // before the bad byte, so the whole text is checked and not just the part a parser would use.
    for (const char* bytes : broken)
    {
        const auto text = juce::String::fromUTF8 (bytes, (int) std::strlen (bytes));
        EXPECT_FALSE (untrusted::isValidUtf8 (text)) << bytes;
        EXPECT_EQ (untrusted::parseXml (text), nullptr) << bytes;
        EXPECT_TRUE (untrusted::parseJson (text).isVoid()) << bytes;
    }

    // Bytes of a file that are not UTF-8 are read as Windows-1252, as JUCE
    // reads such files, which gives whole text.
    const char* latin = "<A b=\"0.34\xe3x\"/>";
    // This overload takes raw bytes with their length and chooses the encoding itself. The String
    // overload above refuses the same bytes.
    const auto fromFile = untrusted::parseXml (latin, std::strlen (latin));
    ASSERT_NE (fromFile, nullptr);
    // The single byte e3 is U+00E3 in Windows-1252, which is c3 a3 in UTF-8.
    EXPECT_EQ (fromFile->getStringAttribute ("b"), juce::String::fromUTF8 ("0.34\xc3\xa3x"));

    // A host's state block carries its text as UTF-8 and is refused whole.
    juce::MemoryBlock block;
    // The block is laid out by hand, because JUCE's own writer would not produce broken text: four
    // leading bytes, the length of the text in four bytes, then the text.
    block.append ("\x56\x43\x32\x21", 4);
    // One more than strlen, so the terminating zero is counted and copied: 15 characters give a
    // length of 16 and a block of 24 bytes.
    const auto length = (juce::uint32) std::strlen (latin) + 1;
    block.append (&length, 4);
    block.append (latin, length);
    EXPECT_EQ (untrusted::parseXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);

    // Sequences of two, three and four bytes in one value, to show that the refusals above come
    // from damage and not from characters beyond ASCII.
    const char* whole = "<A b=\"Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8e\xb9\"/>";
    EXPECT_TRUE (untrusted::isValidUtf8 (juce::String::fromUTF8 (whole)));
    EXPECT_NE (untrusted::parseXml (juce::String::fromUTF8 (whole)), nullptr);
}

// The rows sit in pairs around each boundary. ed 9f bf is U+D7FF and valid, ed a0 80 is U+D800,
// the first surrogate, and is not. e0 a0 80 is 0x800, the least that needs three bytes, while e0
// 9f bf is 0x7ff and fits in two. c0 af carries just 0x2f, a slash that belongs in one byte.
TEST (UntrustedInput, Utf8IsCheckedAsRfc3629DefinesIt)
{
    const struct
    {
        const char* label;
        // The length is taken with strlen, so a row cannot contain a zero byte.
        const char* bytes;
        bool valid;
    } cases[] = {
        { "ASCII", "plain /", true },
        { "two bytes", "\xc3\xa4", true },
        { "three bytes", "\xe2\x82\xac", true },
        { "four bytes", "\xf0\x9f\x8e\xb9", true },
        { "the last character", "\xf4\x8f\xbf\xbf", true },
        { "below the surrogates", "\xed\x9f\xbf", true },
        { "above the surrogates", "\xee\x80\x80", true },
        { "shortest three bytes", "\xe0\xa0\x80", true },
        { "shortest four bytes", "\xf0\x90\x80\x80", true },
        { "overlong slash in two bytes", "\xc0\xaf", false },
        { "overlong NUL in two bytes", "\xc0\x80", false },
        { "overlong two bytes at C1", "\xc1\xbf", false },
        { "overlong slash in three bytes", "\xe0\x80\xaf", false },
        { "overlong three bytes at the edge", "\xe0\x9f\xbf", false },
        { "overlong slash in four bytes", "\xf0\x80\x80\xaf", false },
        { "overlong four bytes at the edge", "\xf0\x8f\xbf\xbf", false },
        { "first high surrogate", "\xed\xa0\x80", false },
        { "last low surrogate", "\xed\xbf\xbf", false },
        { "a surrogate pair in six bytes", "\xed\xa0\xbd\xed\xb8\x80", false },
        { "U+110000", "\xf4\x90\x80\x80", false },
        { "lead byte F5", "\xf5\x80\x80\x80", false },
        { "lead byte FF", "\xff", false },
        { "five bytes", "\xf8\x88\x80\x80\x80", false },
        { "continuation alone", "\x80", false },
        { "two bytes cut short", "a\xc3", false },
        { "three bytes cut short", "\xe2\x82", false },
        { "four bytes cut short", "\xf0\x9f\x8e", false },
        { "a cut sequence before ASCII", "\xe2\x82x", false },
        { "a third byte that is no continuation", "\xe2\x82\xc3\xa4", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (untrusted::isValidUtf8 (c.bytes, std::strlen (c.bytes)), c.valid) << c.label;
        const auto text = juce::String::fromUTF8 (c.bytes, (int) std::strlen (c.bytes));
        // Inside a document the bytes have neighbours: a sequence cut short is followed by the
        // closing quote, which must not be taken for its missing byte. The reader has to agree
        // with the check on every row.
        EXPECT_EQ (untrusted::parseXml ("<A b=\"" + text + "\"/>") != nullptr, c.valid) << c.label;
    }
}

TEST (UntrustedInput, ADocumentOfMoreNamesThanAnyFormatUsesIsRefused)
{
    // Distinct names, spread over elements of a few hundred attributes each.
    const auto xmlWith = [] (int names)
    {
        juce::String text ("<A>");
        // The inner loop advances n, so the numbering runs on from one element to the next. 201
        // names give one element with n0 to n199 and a second with n200.
        for (int n = 0; n < names;)
        {
            text << "<B";
            // 200 attributes for each element stay below the limit on attributes, so the limit on
            // names is the one reached.
            for (int a = 0; a < 200 && n < names; ++a, ++n)
                text << " n" << n << "=\"\"";
            text << "/>";
        }
        return text + "</A>";
    };
    // Two names (A and B) are the elements'.
    EXPECT_NE (untrusted::parseXml (xmlWith (untrusted::maxNames - 2)), nullptr);
    // One attribute name more makes maxNames + 1 together with A and B, the first count that is
    // refused.
    EXPECT_EQ (untrusted::parseXml (xmlWith (untrusted::maxNames - 1)), nullptr);
    // Reading just the document element keeps to the same limit.
    EXPECT_EQ (untrusted::parseDocumentElement (xmlWith (untrusted::maxNames - 1)), nullptr);
    // 200000 attributes but four distinct names: A, B, n and m. Distinct names are counted, not
    // their uses.
    EXPECT_NE (untrusted::parseXml ("<A>" + repeated ("<B n=\"\" m=\"\"/>", 100000) + "</A>"), nullptr)
        << "names repeated any number of times";

    // Spreads distinct member names over an array of objects. jsonWith (3, 2) gives [{"n0": 0,
    // "n1": 1}, {"n2": 2}].
    const auto jsonWith = [] (int names, int perObject)
    {
        juce::String text ("[");
        for (int n = 0; n < names;)
        {
            text << (n > 0 ? ", {" : "{");
            for (int m = 0; m < perObject && n < names; ++m, ++n)
                text << (m > 0 ? ", " : "") << "\"n" << n << "\": " << n;
            text << "}";
        }
        return text + "]";
    };
    // The array and its objects add no names of their own, so here maxNames itself is still read,
    // without the two taken off for XML.
    EXPECT_TRUE (untrusted::parseJson (jsonWith (untrusted::maxNames, 100)).isArray());
    EXPECT_TRUE (untrusted::parseJson (jsonWith (untrusted::maxNames + 1, 100)).isVoid());
    // All the names now go into a single object, which has a limit of its own.
    EXPECT_TRUE (untrusted::parseJson (jsonWith (untrusted::maxObjectMembers, untrusted::maxObjectMembers)).isArray());
    EXPECT_TRUE (untrusted::parseJson (jsonWith (untrusted::maxObjectMembers + 1, untrusted::maxObjectMembers + 1)).isVoid());
    // The repeats and the last member make maxObjectMembers + 1 members with one distinct name, so
    // members are counted even when they repeat.
    EXPECT_TRUE (untrusted::parseJson ("{" + repeated ("\"a\": 1, ", untrusted::maxObjectMembers) + "\"a\": 2}").isVoid())
        << "one name repeated past the members an object can use";
    // The quotes are escaped in the JSON, so the whole run is one string value and the object has
    // a single member.
    EXPECT_TRUE (untrusted::parseJson ("{\"a\": \"" + repeated ("\\\"b\\\": 1, ", 100000) + "\"}").isObject())
        << "names inside a string are text";
    // These strings are followed by a comma and not by a colon, which is what sets a value apart
    // from a name.
    EXPECT_TRUE (untrusted::parseJson ("[" + repeated ("\"n\", ", 100000) + "1]").isArray()) << "strings in an array are values";
}

TEST (UntrustedJson, NestedTooDeeplyIsRefused)
{
    // The brackets within the string do not count as nesting.
    EXPECT_TRUE (untrusted::parseJson ("{\"a\": [1, {\"b\": \"[[[[\"}]}").isObject());
    EXPECT_TRUE (untrusted::parseJson (repeated ("[", untrusted::maxNesting) + repeated ("]", untrusted::maxNesting)).isArray());
    EXPECT_TRUE (untrusted::parseJson (repeated ("[", 100000) + repeated ("]", 100000)).isVoid());
    // The string begins with an escaped quote. A scan that took it for the end of the string would
    // count the brackets after it.
    EXPECT_TRUE (untrusted::parseJson ("{\"a\": \"\\\"[[[\"}").isObject());
    // Void is also the answer to plain bad syntax, so callers cannot tell from it why a text was
    // refused.
    EXPECT_TRUE (untrusted::parseJson ("not json").isVoid());
}

TEST (UntrustedJson, NumbersTooLongForTheParserAreRefused)
{
    // Eighteen nines fit in a signed 64-bit integer, whose largest value is 9223372036854775807.
    EXPECT_TRUE (untrusted::parseJson ("[999999999999999999, -999999999999999999]").isArray());
    // Digits after the point are not limited, and leading zeros of an exponent do not count: the
    // last number is simply 1e-5.
    EXPECT_TRUE (untrusted::parseJson ("[1.12345678901234567890123, 1e999999999, 1e-0000000000005]").isArray());
    EXPECT_TRUE (untrusted::parseJson ("{\"a\": \"99999999999999999999 1e99999999999\"}").isObject());
    // Above the largest signed 64-bit integer.
    EXPECT_TRUE (untrusted::parseJson ("[9999999999999999999]").isVoid());
    // The digits before the point are limited in a number with a fraction too.
    EXPECT_TRUE (untrusted::parseJson ("[-99999999999999999999.5]").isVoid());
    // Too large for a 32-bit integer, unlike the accepted exponent 999999999.
    EXPECT_TRUE (untrusted::parseJson ("[1e9999999999]").isVoid());
    EXPECT_TRUE (untrusted::parseJson ("[2.5E+99999999999]").isVoid());
    EXPECT_TRUE (untrusted::parseJson ("{\"level\": 0.E337999880313873}").isVoid()) << "an exponent straight after the point";
}

TEST (UntrustedXml, PluginStateBlocksAreReadWithTheSameReader)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PARAMS"), block);
    EXPECT_NE (untrusted::parseXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);
    // Eight bytes are the two leading fields without any text after them.
    EXPECT_EQ (untrusted::parseXmlFromBinary (block.getData(), 8), nullptr);
    EXPECT_EQ (untrusted::parseXmlFromBinary (nullptr, 100), nullptr);

    // A length larger than the block reads only the block.
    auto* header = static_cast<juce::uint32*> (block.getData());
    // The second 32-bit field is the length. 0x7fffffff is the largest value that stays positive
    // as a signed integer, so it cannot be turned away as negative.
    header[1] = 0x7fffffff;
    EXPECT_NE (untrusted::parseXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);

    juce::MemoryBlock deep;
    const auto text = repeated ("<a>", 100000);
    deep.append ("\x56\x43\x32\x21", 4);
    // No terminating zero is counted or copied this time, so the text ends with the block, at
    // 300000 bytes.
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();
    deep.append (&length, 4);
    deep.append (text.toRawUTF8(), length);
    EXPECT_EQ (untrusted::parseXmlFromBinary (deep.getData(), (int) deep.getSize()), nullptr);
}
} // namespace
