/*
 * Turns the sequencer's pattern and its settings into JSON documents and back, and keeps the
 * user's documents as files in one folder. A document starts from the processor, a built-in row or
 * a file, and applyDocument brings it to the processor. Saving and renaming both get their target
 * from userPatternFile, so one set of name rules holds for both. A row from list() carries what
 * documentFor needs later, a table index or a file. The id list decides what makeDocument stores
 * and what applyDocument sets.
 */
#include "library/PatternStorage.h"

#include "engine/modulation/FiniteNumbers.h"
#include "engine/processor/BrevalonProcessor.h"
#include "library/SafeNames.h"
#include "library/UntrustedInput.h"
#include "platform/Files.h"
#include "platform/Platform.h"

#include <algorithm>

namespace brevalon::patternstorage
{
namespace
{
// Shared by makeDocument and factoryDocument, so live and built-in documents have the same shape.
// The returned var takes over the raw object by reference count.
juce::var makeObject (const juce::String& name, const juce::String& category, const juce::var& pattern,
                      const juce::var& settings)
{
    auto* document = new juce::DynamicObject();
    document->setProperty ("format", documentFormat);
    document->setProperty ("version", 2);
    document->setProperty ("name", name);
    document->setProperty ("category", category);
    document->setProperty ("pattern", pattern);
    document->setProperty ("settings", settings);
    return juce::var (document);
}

// Upper-cases each character before comparing; a path that ends first sorts first.
bool pathBefore (const juce::File& a, const juce::File& b)
{
    auto p = a.getFullPathName().getCharPointer();
    auto q = b.getFullPathName().getCharPointer();
    for (;; ++p, ++q)
    {
        // Testing q first makes equal paths give false, which std::sort needs from its ordering.
        // Paths that differ only in case also end here and count as equal.
        if (q.isEmpty())
            return false;
        if (p.isEmpty())
            return true;
        const auto x = juce::CharacterFunctions::toUpperCase (*p);
        const auto y = juce::CharacterFunctions::toUpperCase (*q);
        if (x != y)
            return x < y;
    }
}

// The file of a user pattern's name in the pattern folder; the empty file when
// the name is refused or would not stay inside the folder.
juce::File userPatternFile (const juce::String& typedName)
{
    const auto stem = safenames::cleanComponent (typedName.trim());
    if (stem.isEmpty())
        return {};
    const auto folder = rootFolder();
    if (folder == juce::File())
        return {};
    const auto target = safenames::childFile (folder, stem + fileSuffix);
    return target != juce::File() && safenames::liesBelow (folder, target) ? target : juce::File();
}

// Cuts a fixed 16 characters without looking at them, so it suits only names that userPatternFile
// built. Dots in the name survive: "A.b.brevalonpattern" gives "A.b".
juce::String stemOf (const juce::File& patternFile)
{
    return patternFile.getFileName().dropLastCharacters ((int) juce::String (fileSuffix).length());
}
} // namespace

//==============================================================================
const juce::StringArray& settingIds()
{
    // Built once, on the first call: 26 ids here plus 4 lanes times 6 controls make 50. An id the
    // processor does not know is skipped without notice, both when making and when applying a
    // document.
    static const juce::StringArray ids = []
    {
        juce::StringArray result { "seq-notes", "seq-length", "seq-signature", "seq-trigger", "seq-follow", "seq-rate",
                                   "seq-swing", "seq-gate", "seq-legato",
                                   "arp-on", "arp-mode", "arp-octaves", "note-rate", "arp-rate-mult", "arp-gate",
                                   "arp-repeats", "arp-latch", "arp-shift", "arp-shift-cycles", "arp-shift-dir",
                                   "arp-velocity", "arp-vel-target", "arp-vel-decay",
                                   "groove-template", "groove-amount", "groove-jitter" };
        for (int lane = 1; lane <= 4; ++lane)
            for (const char* control : { "-level", "-bipolar", "-rate", "-length", "-trigger", "-loop" })
                result.add ("lane" + juce::String (lane) + control);
        return result;
    }();
    return ids;
}

juce::File rootFolder()
{
    const auto documents = platform::documentsFolder();
    if (documents == juce::File())
        return {};
    auto folder = documents.getChildFile ("Brevalon").getChildFile ("Patterns");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::var makeDocument (BrevalonProcessor& processor, const juce::String& name, const juce::String& category)
{
    auto* values = new juce::DynamicObject();
    const juce::var settings (values);
    for (const auto& id : settingIds())
        if (auto* parameter = processor.parameters.getParameter (id))
            values->setProperty (id, (double) parameter->getValue());

    return makeObject (name, category, processor.getSequencerPattern().toVar(), settings);
}

juce::var factoryDocument (const FactoryPattern& row)
{
    SequencerPattern pattern;
    pattern.notes = parseNoteText (row.noteText);
    for (size_t lane = 0; lane < pattern.lanes.size(); ++lane)
        pattern.lanes[lane] = parseLaneText (row.laneTexts[lane]);
    // Must follow both parses, which pass on values in whatever order and range the text has them.
    pattern.sanitise();

    auto* values = new juce::DynamicObject();
    const juce::var settings (values);
    // Only the row's own settings are stored, and a later duplicate id replaces an earlier one.
    // applyDocument puts the rest at their defaults.
    for (const auto& setting : row.settings)
        values->setProperty (setting.id, (double) setting.value);

    return makeObject (row.name, row.category, pattern.toVar(), settings);
}

bool applyDocument (BrevalonProcessor& processor, const juce::var& document)
{
    auto* object = document.getDynamicObject();
    // Both refusals come before the first change to the processor. A void var from readDocument
    // holds no object and is refused here.
    if (object == nullptr || object->getProperty ("format").toString() != documentFormat)
        return false;

    processor.setSequencerPattern (SequencerPattern::fromVar (object->getProperty ("pattern")), true);

    const auto settings = object->getProperty ("settings");
    auto* values = settings.getDynamicObject();
    // Walks the full id list rather than the document's settings, so nothing of the previous
    // pattern lingers and unknown ids in a file are ignored.
    for (const auto& id : settingIds())
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        // A setting the document lacks goes back to its default; so does one
        // that is not a finite number, and a null (how JSON writes such a number).
        float value = parameter->getDefaultValue();
        if (values != nullptr && values->hasProperty (id) && ! values->getProperty (id).isVoid())
        {
            float read = 0.0f;
            if (finiteFloatFromVar (values->getProperty (id), read))
                value = read;
        }

        // Each parameter gets its own gesture, so the host sees a complete edit. A value outside
        // the range is clamped: 1.5 becomes 1.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
        parameter->endChangeGesture();
    }
    return true;
}

bool writeDocument (const juce::var& document, const juce::File& file)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    // Up to 15 decimal places, enough for a normalised float to come back unchanged: 0.45f is
    // written as 0.449999988079071.
    const auto text = juce::JSON::toString (document, false, 15);

    // Every line feed not already preceded by a carriage return becomes CR LF.
    juce::MemoryOutputStream encoded;
    // Remembers the last character so that an existing CR LF is not given a second CR. Line feeds
    // inside a name are escaped in JSON, so only the layout changes.
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p == '\n' && previous != '\r')
            encoded.writeByte ('\r');
        encoded.appendUTF8Char (*p);
        previous = *p;
    }

    return platform::replaceFileDurably (file, encoded.getData(), encoded.getDataSize());
}

juce::var readDocument (const juce::File& file)
{
    const auto bytes = platform::readRegularFile (file, maxDocumentBytes);
    if (! bytes.has_value())
        return {};

    // The 4 MiB limit on the read also keeps the size within an int.
    return untrusted::parseJson (juce::String::createStringFromData (bytes->getData(), (int) bytes->getSize()));
}

juce::File saveUserPattern (const juce::var& document, const juce::String& name)
{
    const auto target = userPatternFile (name);
    if (target == juce::File())
        return {};

    // The var shares its object, so the caller's document takes the new name and category too,
    // even when the write then fails.
    if (auto* object = document.getDynamicObject())
    {
        object->setProperty ("name", stemOf (target));
        object->setProperty ("category", "User");
    }
    return writeDocument (document, target) ? target : juce::File();
}

juce::File renameUserPattern (const PatternListEntry& entry, const juce::String& newName)
{
    if (entry.builtIn || entry.file == juce::File() || ! entry.file.existsAsFile())
        return {};

    const auto target = userPatternFile (newName);
    if (target == juce::File())
        return {};

    // Paths differing only in letter case are different files here: such a
    // target that exists is another pattern and is never written over.
    const bool samePath = target.getFullPathName() == entry.file.getFullPathName();
    if (! samePath && target.exists())
        return {};

    // A file that does not hold a document object cannot carry its pattern
    // over: it is kept as it is rather than replaced by "null".
    const auto document = readDocument (entry.file);
    auto* object = document.getDynamicObject();
    if (object == nullptr)
        return {};
    object->setProperty ("name", stemOf (target));

    // The new file is written before the old one goes, so a failed write leaves the old pattern in
    // place.
    if (! writeDocument (document, target))
        return {};
    // With an unchanged path the write has already replaced the file, and deleting it would lose
    // the pattern.
    if (! samePath)
        entry.file.deleteFile();
    return target;
}

std::vector<PatternListEntry> list()
{
    std::vector<PatternListEntry> entries;
    const auto& table = factoryPatterns();
    for (size_t i = 0; i < table.size(); ++i)
        entries.push_back ({ table[i].name, table[i].category, true, (int) i, {} });

    const auto folder = rootFolder();
    if (! folder.isDirectory())
        return entries;

    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileSuffix);
    files.removeIf ([&folder] (const juce::File& file)
                    { return ! platform::isRegularFile (file) || ! safenames::liesBelow (folder, file); });
    std::sort (files.begin(), files.end(), pathBefore);

    // The name shown is the file's, and no document is read here. A malformed file is therefore
    // listed too, and documentFor gives a void var for it.
    for (const auto& file : files)
        entries.push_back ({ file.getFileNameWithoutExtension(), "User", false, -1, file });
    return entries;
}

juce::var documentFor (const PatternListEntry& entry)
{
    if (! entry.builtIn)
        return readDocument (entry.file);

    const auto& table = factoryPatterns();
    if (entry.factoryIndex < 0 || entry.factoryIndex >= (int) table.size())
        return {};
    return factoryDocument (table[(size_t) entry.factoryIndex]);
}
} // namespace brevalon::patternstorage
