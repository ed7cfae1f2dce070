// Input: the bytes of a patch file. The file is read as the library reads it
// (its entry, then its stored patch), and the patch is applied to a processor
// as loading a sound does.

#include "fuzz/FuzzSupport.h"
#include "library/PatchStorage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    brevalon::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace brevalon;
    static const auto file = patchstorage::folderFile ("User").getChildFile ("Fuzzed.brevalonpatch");
    file.getParentDirectory().createDirectory();
    if (! file.replaceWithData (data, size) && size > 0)
        return 0;

    PatchEntry entry;
    if (! patchstorage::readEntry (file, entry))
        return 0;

    // What the entry carries must be usable as it is.
    patchstorage::fileFor (entry);
    patchstorage::factoryNoteKey (entry);

    const auto patch = patchstorage::readPatchState (entry);
    if (patch.isNotEmpty())
    {
        auto& p = fuzz::processor();
        p.applyPatchXml (patch);
        fuzz::checkParameters (p);
    }
    return 0;
}
