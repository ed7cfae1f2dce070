// Patch text and plug-in state from outside that JUCE's own readers and
// writers cannot take safely: text mixed with elements, nesting without end,
// document types with entities, and a pattern nested too deeply.

#include "tests/engine/processor/ProcessorTestsSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace brevalon;
using brevalon::test::makeProcessor;
using brevalon::test::ScopedLogging;

juce::MemoryBlock stateBlock (const juce::String& text)
{
    // The form copyXmlToBinary writes, built by hand so that any text fits.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return block;
}

void expectFiniteParameters (BrevalonProcessor& p)
{
    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

TEST (UntrustedPatchText, TextMixedWithElementsIsAppliedWithoutIt)
{
    auto p = makeProcessor();
    const juce::String mixed = "<PARAMS>words<PARAM id=\"cutoff\" value=\"0.125\"/>more"
                               "<MACROS>text<MACRO index=\"0\" name=\"Wob\">inner</MACRO></MACROS></PARAMS>";
    ASSERT_TRUE (p->applyPatchXml (mixed));
    EXPECT_FLOAT_EQ (p->parameters.getParameter ("cutoff")->convertFrom0to1 (p->parameters.getParameter ("cutoff")->getValue()), 0.125f);
    EXPECT_EQ (p->getMacroName (0), "Wob");
    expectFiniteParameters (*p);
}

TEST (UntrustedPatchText, DocumentsJuceCouldNotParseSafelyAreRefused)
{
    const ScopedLogging logging (juce::String ("1"));
    auto p = makeProcessor();
    const auto before = p->capturePatchXml();
    const juce::String cases[] = {
        juce::String::repeatedString ("<PARAMS>", 200000),
        "<!DOCTYPE PARAMS [<!ENTITY a \"&a;&a;\">]><PARAMS name=\"&a;\"/>",
        "<PARAMS><PARAM id=\"cutoff\" value=\"&#99999999999;\"/></PARAMS>",
    };
    for (const auto& text : cases)
    {
        EXPECT_FALSE (p->applyPatchXml (text));
        const auto block = stateBlock (text);
        p->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (p->capturePatchXml(), before);
    }
    EXPECT_EQ (ScopedLogging::countLinesContaining ("applyPatchXml: the patch is not XML"), 3);
    EXPECT_EQ (ScopedLogging::countLinesContaining ("setStateInformation: failed to parse"), 3);
}

TEST (UntrustedPatchText, TextThatIsNotUtf8IsRefusedWhole)
{
    // A damaged byte inside the graph text: a three-byte sequence starts but no
    // continuation bytes follow. JUCE's strings step past such a sequence (and
    // past the end of the text), so the state and the patch are refused.
    const char* damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMS patchGraph=\"osc1:flt1:0.3400\xe3"
                          "fxser:fxa:0.3400;mflt:o\xbbt:0.3400\"><PARAM id=\"cutoff\" value=\"0.9\"/></PARAMS>";
    const auto rawState = [] (const char* text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (text) + 1);
        out.write (text, std::strlen (text) + 1);
        return block;
    };

    const ScopedLogging logging (juce::String ("1"));
    auto p = makeProcessor();
    const auto before = p->capturePatchXml();
    const auto block = rawState (damaged);
    p->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (p->applyPatchXml (juce::String::fromUTF8 (damaged, (int) std::strlen (damaged))));
    EXPECT_EQ (p->capturePatchXml(), before);
    EXPECT_EQ (ScopedLogging::countLinesContaining ("setStateInformation: failed to parse"), 1);
    EXPECT_EQ (ScopedLogging::countLinesContaining ("applyPatchXml: the patch is not XML"), 1);

    // Whole UTF-8 beyond ASCII restores as usual.
    const auto fine = rawState ("<PARAMS><MACROS><MACRO index=\"0\" name=\"Gr\xc3\xbc\xc3\x9f\"/></MACROS></PARAMS>");
    p->setStateInformation (fine.getData(), (int) fine.getSize());
    EXPECT_EQ (p->getMacroName (0), juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"));
}

TEST (UntrustedPatchText, APatternNestedTooDeeplyIsAnEmptyPattern)
{
    auto p = makeProcessor();
    const auto deep = juce::String::repeatedString ("[", 300000) + juce::String::repeatedString ("]", 300000);
    ASSERT_TRUE (p->applyPatchXml ("<PARAMS><SEQUENCER pattern=\"" + deep + "\"/></PARAMS>"));
    EXPECT_TRUE (p->getSequencerPattern().notes.empty());
    expectFiniteParameters (*p);
}
} // namespace
