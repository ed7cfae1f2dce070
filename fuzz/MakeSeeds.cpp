// Writes the fuzzers' seed corpus: real patch files and plug-in states made by
// the program itself (the init sound, small random sounds with and without a
// pattern, a sound with every metadata field) and pattern files (the first
// built-in pattern of each category, and the processor's document of a random
// pattern), so each fuzzer starts from inputs that reach deep into its reader.
//
//   brevalon_fuzz_seeds <corpus folder>      (the folder that holds one folder per fuzzer)

#include "library/PatchStorage.h"
#include "library/PatternStorage.h"
#include "platform/Platform.h"
#include "tests/support/RandomSound.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
using namespace brevalon;

struct Seed
{
    const char* name;
    int seed;            // 0: the init sound
    int parameterEdits;
    int routeEdits;
    bool keepPattern;
};

const Seed seeds[] = {
    { "init", 0, 0, 0, false },
    { "light", 1, 12, 3, false },
    { "routes", 2, 20, 12, false },
    { "pattern", 3, 8, 2, true },
};

bool writeSeeds (const juce::File& corpus)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brevalon-seeds", "");
    platform::testing::setDocumentsFolder (scratch);

    const auto patchFiles = corpus.getChildFile ("patch-file");
    const auto states = corpus.getChildFile ("plugin-state");
    const auto patternFiles = corpus.getChildFile ("pattern-file");
    patchFiles.createDirectory();
    states.createDirectory();
    patternFiles.createDirectory();

    bool ok = true;
    juce::StringArray categories;
    for (const auto& row : patternstorage::factoryPatterns())
    {
        if (categories.contains (row.category))
            continue;
        categories.add (row.category);
        const auto file = patternFiles.getChildFile ("builtin-" + row.category.toLowerCase().replaceCharacter (' ', '-')
                                                     + patternstorage::fileSuffix);
        ok = patternstorage::writeDocument (patternstorage::factoryDocument (row), file) && ok;
    }

    for (const auto& s : seeds)
    {
        BrevalonProcessor processor;
        if (s.seed != 0)
        {
            juce::Random random (s.seed);
            test::makeRandomSound (processor, random, s.parameterEdits, s.routeEdits);
            if (! s.keepPattern)
                processor.setSequencerPattern ({}, false);
        }

        PatchEntry entry;
        entry.bank = patchstorage::userShelf;
        entry.folder = "Seeds";
        entry.name = juce::String ("Seed ") + s.name;
        entry.category = "Pad";
        entry.author = "Brevalon";
        entry.description = "A sound & its \"description\"";
        entry.notes = "Notes\nover two lines";
        entry.rating = s.seed % 6;
        entry.favourite = s.seed % 2 == 1;
        entry.tags = { "Warm", "Bright" };
        ok = patchstorage::save (entry, processor.capturePatchXml()) && ok;
        ok = patchstorage::fileFor (entry).copyFileTo (patchFiles.getChildFile (juce::String (s.name) + ".brevalonpatch")) && ok;

        if (s.keepPattern)
            ok = patternstorage::writeDocument (patternstorage::makeDocument (processor, entry.name, "User"),
                                                patternFiles.getChildFile (juce::String (s.name) + patternstorage::fileSuffix))
                 && ok;

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        ok = states.getChildFile (juce::String (s.name) + ".state").replaceWithData (state.getData(), state.getSize()) && ok;
    }

    scratch.deleteRecursively();
    platform::testing::setDocumentsFolder ({});
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! writeSeeds (corpus))
    {
        std::fprintf (stderr, "could not write every seed into %s\n", corpus.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
