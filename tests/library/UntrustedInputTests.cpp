// The checks in front of JUCE's XML and JSON parsers for text from outside.

#include "library/UntrustedInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace brevalon;

juce::String repeated (const char* piece, int times)
{
    return juce::String::repeatedString (piece, times);
}

TEST (UntrustedInput, XmlThatJuceCannotParseSafelyIsRefused)
{
    const struct
    {
        const char* label;
        juce::String text;
        bool accepted;
    } cases[] = {
        { "plain", "<A b=\"1\"><C/></A>", true },
        { "comment and CDATA with brackets", "<A><!-- <x><x><x> --><![CDATA[<y><y>]]><?pi <z>?></A>", true },
        { "quoted brackets", "<A b=\"<&lt;>\" c='/>'><D/></A>", true },
        { "nesting at the limit", repeated ("<a>", untrusted::maxNesting) + repeated ("</a>", untrusted::maxNesting), true },
        { "self-closing siblings do not nest", "<A>" + repeated ("<b/>", 100000) + "</A>", true },
        { "nesting past the limit", repeated ("<a>", untrusted::maxNesting + 1) + repeated ("</a>", untrusted::maxNesting + 1), false },
        { "doctype", "<!DOCTYPE A><A/>", false },
        { "unterminated comment", "<A><!-- </A>", false },
        { "reference past the last character", "<A>&#1234567;</A>", false },
        { "valid references below the limit", "<A b=\"&#65;&#x42;&#x10FFFF;&amp;\">&#123456;</A>", true },
        { "surrogate", "<A b=\"&#xD800;\"/>", false },
        { "empty reference", "<A b=\"&#;\"/>", false },
        { "letters in a decimal reference", "<A>&#12a;</A>", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (untrusted::isSafeXmlText (c.text), c.accepted) << c.label;
        if (c.accepted)
            EXPECT_NE (untrusted::parseXml (c.text), nullptr) << c.label;
        else
            EXPECT_EQ (untrusted::parseXml (c.text), nullptr) << c.label;
    }
}

TEST (UntrustedInput, TextThatIsNotUtf8IsRefused)
{
    // Raw bytes as a damaged file or state holds them: a sequence cut short,
    // a continuation byte alone, a lead byte at the very end.
    const char* broken[] = { "<A b=\"0.34\xe3x\"/>", "<A>\xbb</A>", "<A/>\xf0", "{\"a\": \"\xe3x\"}" };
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
    const auto fromFile = untrusted::parseXml (latin, std::strlen (latin));
    ASSERT_NE (fromFile, nullptr);
    EXPECT_EQ (fromFile->getStringAttribute ("b"), juce::String::fromUTF8 ("0.34\xc3\xa3x"));

    const char* whole = "<A b=\"Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x8e\xb9\"/>";
    EXPECT_TRUE (untrusted::isValidUtf8 (juce::String::fromUTF8 (whole)));
    EXPECT_NE (untrusted::parseXml (juce::String::fromUTF8 (whole)), nullptr);
}

TEST (UntrustedInput, JsonNestedTooDeeplyIsRefused)
{
    EXPECT_TRUE (untrusted::parseJson ("{\"a\": [1, {\"b\": \"[[[[\"}]}").isObject());
    EXPECT_TRUE (untrusted::parseJson (repeated ("[", untrusted::maxNesting) + repeated ("]", untrusted::maxNesting)).isArray());
    EXPECT_TRUE (untrusted::parseJson (repeated ("[", 100000) + repeated ("]", 100000)).isVoid());
    EXPECT_TRUE (untrusted::parseJson ("{\"a\": \"\\\"[[[\"}").isObject());
    EXPECT_TRUE (untrusted::parseJson ("not json").isVoid());
}

TEST (UntrustedInput, JsonNumbersTooLongForTheParserAreRefused)
{
    EXPECT_TRUE (untrusted::parseJson ("[999999999999999999, -999999999999999999]").isArray());
    EXPECT_TRUE (untrusted::parseJson ("[1.12345678901234567890123, 1e999999999, 1e-0000000000005]").isArray());
    EXPECT_TRUE (untrusted::parseJson ("{\"a\": \"99999999999999999999 1e99999999999\"}").isObject());
    EXPECT_TRUE (untrusted::parseJson ("[9999999999999999999]").isVoid());
    EXPECT_TRUE (untrusted::parseJson ("[-99999999999999999999.5]").isVoid());
    EXPECT_TRUE (untrusted::parseJson ("[1e9999999999]").isVoid());
    EXPECT_TRUE (untrusted::parseJson ("[2.5E+99999999999]").isVoid());
}

TEST (UntrustedInput, PluginStateBlocksAreReadWithTheSameChecks)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PARAMS"), block);
    EXPECT_NE (untrusted::parseXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);
    EXPECT_EQ (untrusted::parseXmlFromBinary (block.getData(), 8), nullptr);
    EXPECT_EQ (untrusted::parseXmlFromBinary (nullptr, 100), nullptr);

    // A length larger than the block reads only the block.
    auto* header = static_cast<juce::uint32*> (block.getData());
    header[1] = 0x7fffffff;
    EXPECT_NE (untrusted::parseXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);

    juce::MemoryBlock deep;
    const auto text = repeated ("<a>", 100000);
    deep.append ("\x56\x43\x32\x21", 4);
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();
    deep.append (&length, 4);
    deep.append (text.toRawUTF8(), length);
    EXPECT_EQ (untrusted::parseXmlFromBinary (deep.getData(), (int) deep.getSize()), nullptr);
}
} // namespace
