// Input: the bytes of a pattern file in the user's pattern folder. The file is
// found by the pattern list and its document read as choosing it does, then
// applied to a processor as loading a pattern does. A document that reads is
// also renamed, as the pattern list renames a user pattern, and must read as
// the same pattern afterwards: a rename never loses what the file held.

#include "fuzz/FuzzSupport.h"
#include "library/PatternStorage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace brevalon;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// What the audio thread receives must already be clean: every number finite
// and inside the sequencer's span and ranges.
void checkPattern (const SequencerPattern& pattern)
{
    if ((int) pattern.notes.size() > SequencerPattern::maxNotes)
        fail ("too many notes");
    for (const auto& note : pattern.notes)
        if (note.pitch < 24 || note.pitch > 84 || note.start < 0 || note.len < 1
            || note.start + (juce::int64) note.len > SequencerPattern::spanTicks
            || ! std::isfinite (note.level) || note.level < 0.0f || note.level > 1.0f)
            fail ("a note outside its ranges");

    for (const auto& lane : pattern.lanes)
    {
        if ((int) lane.size() > SequencerPattern::maxLanePoints)
            fail ("too many lane points");
        for (const auto& point : lane)
            if (point.tick < 0 || point.tick > SequencerPattern::spanTicks || ! std::isfinite (point.value)
                || ! std::isfinite (point.tension))
                fail ("a lane point outside its ranges");
    }
}

patternstorage::PatternListEntry findInList (const juce::File& file)
{
    for (auto& entry : patternstorage::list())
        if (entry.file == file)
            return entry;
    fail ("the pattern file is not listed");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = patternstorage::rootFolder();
    const auto file = folder.getChildFile ("Fuzzed.brevalonpattern");
    const auto renamed = folder.getChildFile ("Fuzzed again.brevalonpattern");
    renamed.deleteFile();
    // JUCE deletes the file for an empty write; an empty pattern file is an input too.
    const bool written = size > 0 ? file.replaceWithData (data, size) : file.deleteFile() && file.create().wasOk();
    if (! written)
        return 0;

    const auto entry = findInList (file);
    const auto document = patternstorage::documentFor (entry);

    auto& p = fuzz::processor();
    if (patternstorage::applyDocument (p, document))
    {
        fuzz::checkParameters (p);
        const auto applied = p.getSequencerPattern();
        checkPattern (applied);

        // The processor's own document of what it holds (levels kept to four
        // decimals) reads back as that pattern, and again the same way.
        if (! patternstorage::applyDocument (p, patternstorage::makeDocument (p, "Again", "User")))
            fail ("the processor's own document does not apply");
        const auto saved = p.getSequencerPattern();
        if (saved.notes.size() != applied.notes.size())
            fail ("the processor's own document loses notes");
        patternstorage::applyDocument (p, patternstorage::makeDocument (p, "Again", "User"));
        if (! (p.getSequencerPattern() == saved))
            fail ("the processor's own document does not give its pattern back");
    }

    if (document.getDynamicObject() != nullptr)
    {
        const auto moved = patternstorage::renameUserPattern (entry, "Fuzzed again");
        if (moved != juce::File())
        {
            const auto reread = patternstorage::readDocument (moved);
            if (reread.getDynamicObject() == nullptr)
                fail ("a renamed pattern file no longer holds its document");
            const auto before = SequencerPattern::fromVar (document.getProperty ("pattern", {}));
            const auto after = SequencerPattern::fromVar (reread.getProperty ("pattern", {}));
            if (! (before == after))
                fail ("a renamed pattern file reads as another pattern");
            moved.deleteFile();
        }
    }
    file.deleteFile();
    return 0;
}
