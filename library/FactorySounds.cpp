/*
 * Walks the table of resources embedded in the program and turns the entries whose original file
 * name ends in .brevalonpatch into FactorySound records. The two resource arrays run in parallel,
 * so one index gives both the file name to filter on and the resource name to load by. An entry
 * that fails to decode costs only itself and a log line.
 */
#include "library/FactorySounds.h"

#include "engine/processor/DiagnosticsLog.h"
#include "library/UntrustedInput.h"

#include <FactoryResources.h>

namespace brevalon::patchstorage
{
bool readBakedInSound (const char* resourceName, FactorySound& sound)
{
    int size = 0;
    const char* data = factoryresources::getNamedResource (resourceName, size);
    if (data == nullptr || size < 1)
        return false;

    // The bytes as JUCE decodes text data: UTF-16 after either byte-order
    // mark, else UTF-8 (a byte-order mark skipped), else Windows-1252.
    const auto text = juce::String::createStringFromData (data, size);
    const auto document = untrusted::parseXml (text);
    if (document == nullptr || ! document->hasTagName ("BREVALONPATCH"))
        return false;

    // The fields are filled before they are tested, so a patch without a path or name returns
    // false with sound already changed.
    sound.path = document->getStringAttribute ("path");
    sound.name = document->getStringAttribute ("name");
    sound.text = text;
    return sound.path.isNotEmpty() && sound.name.isNotEmpty();
}

std::vector<FactorySound> bakedInFactorySounds()
{
    std::vector<FactorySound> sounds;
    sounds.reserve ((size_t) factoryresources::namedResourceListSize);
    for (int i = 0; i < factoryresources::namedResourceListSize; ++i)
    {
        const juce::String fileName (factoryresources::originalFilenames[i]);
        if (! fileName.endsWithIgnoreCase (".brevalonpatch"))
            continue;

        FactorySound sound;
        if (readBakedInSound (factoryresources::namedResourceList[i], sound))
            sounds.push_back (std::move (sound));
        else
            DiagnosticsLog::writeLine ("Baked-in factory sound is not a patch: " + fileName);
    }
    return sounds;
}
} // namespace brevalon::patchstorage
