// Reading documents from outside that are full of names: an XML document of
// 200,000 distinct attribute names in descending order (the worst order for
// JUCE's sorted string pool), and a 1.6 MB pattern file whose "settings" hold
// 100,000 distinct names. Each is timed beside a document of the same size
// that repeats one name ("distinct" against "repeated"); the goal is that the
// distinct names take at most three times as long as the repeated one.

#include "library/PatternStorage.h"
#include "library/UntrustedInput.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace brevalon;

constexpr int attributeNames = 200000;
constexpr int attributesPerElement = 500;
constexpr int settingNames = 100000;

// Names of one length, so that both forms of a document have the same size.
juce::String nameNumber (int n)
{
    return juce::String (n).paddedLeft ('0', 6);
}

// The documents are written into a stream, which grows its buffer
// geometrically (a juce::String grows by exactly what each append needs, so
// building megabytes with it takes quadratic time).
juce::String attributeDocument (bool distinct)
{
    juce::MemoryOutputStream text;
    text << "<A>";
    for (int n = 0; n < attributeNames;)
    {
        text << "<B";
        for (int a = 0; a < attributesPerElement && n < attributeNames; ++a, ++n)
            text << " n" << (distinct ? nameNumber (attributeNames - n) : nameNumber (0)) << "=\"1\"";
        text << "/>";
    }
    text << "</A>";
    return text.toString();
}

juce::String patternDocument (bool distinct)
{
    juce::MemoryOutputStream text;
    text << "{\"format\": \"brevalon-pattern\", \"version\": 2, \"name\": \"Names\", \"category\": \"User\", "
            "\"pattern\": {\"notes\": [], \"lanes\": [[], [], [], []]}, \"settings\": {";
    for (int n = 0; n < settingNames; ++n)
        text << (n > 0 ? ", \"s" : "\"s") << (distinct ? nameNumber (settingNames - n) : nameNumber (0)) << "\": 0.5";
    text << "}}";
    return text.toString();
}

void readAttributeNames (benchmark::State& state)
{
    const auto text = attributeDocument (state.range (0) != 0);
    for (auto _ : state)
    {
        auto document = untrusted::parseXml (text);
        benchmark::DoNotOptimize (document);
    }
    state.counters["bytes"] = (double) text.getNumBytesAsUTF8();
}

// The pattern files lie in a pattern folder of their own for the whole run.
struct BenchPatterns
{
    juce::File documents = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getNonexistentChildFile ("brevalon-bench-patterns", "");
    juce::File distinct, repeated;

    BenchPatterns()
    {
        documents.createDirectory();
        platform::testing::setDocumentsFolder (documents);
        distinct = patternstorage::rootFolder().getChildFile ("Distinct.brevalonpattern");
        repeated = patternstorage::rootFolder().getChildFile ("Repeated.brevalonpattern");
        distinct.replaceWithText (patternDocument (true));
        repeated.replaceWithText (patternDocument (false));
    }

    // Runs at exit, after the platform layer's own statics may be gone, so it
    // only removes the files.
    ~BenchPatterns() { documents.deleteRecursively(); }
};

const juce::File& patternFile (bool distinct)
{
    static const BenchPatterns patterns;
    return distinct ? patterns.distinct : patterns.repeated;
}

void readPatternFile (benchmark::State& state)
{
    const auto& file = patternFile (state.range (0) != 0);
    for (auto _ : state)
    {
        auto document = patternstorage::readDocument (file);
        benchmark::DoNotOptimize (document);
    }
    state.counters["bytes"] = (double) file.getSize();
}
} // namespace

// Argument: 1 for distinct names, 0 for one repeated name.
BENCHMARK (readAttributeNames)->ArgName ("distinct")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (readPatternFile)->ArgName ("distinct")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
