/*
 * Forwards to patchstorage; a reinstall returns the install result beside the number of baked-in
 * sounds, so callers can spot a shortfall.
 */
#include "ui/editor/LibraryAccess.h"

#include "library/PatchStorage.h"

namespace brevalon::library
{
juce::File patchFolder()
{
    return patchstorage::rootFolder();
}

FactoryReinstall reinstallFactoryBank()
{
    const auto sounds = patchstorage::bakedInFactorySounds();
    return { patchstorage::installFactoryBank (sounds), (int) sounds.size() };
}
} // namespace brevalon::library
