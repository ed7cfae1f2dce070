#include "ui/editor/LibraryAccess.h"

#include "platform/Platform.h"

// The patch storage is part of the library; a build without it has no
// factory sounds to write and finds the patch folder where the storage keeps it.
#if __has_include("library/PatchStorage.h")
  #include "library/PatchStorage.h"
  #define BREVALON_HAS_PATCH_STORAGE 1
#else
  #define BREVALON_HAS_PATCH_STORAGE 0
#endif

namespace brevalon::library
{
juce::File patchFolder()
{
#if BREVALON_HAS_PATCH_STORAGE
    return patchstorage::rootFolder();
#else
    return platform::documentsFolder().getChildFile ("Brevalon").getChildFile ("Patches");
#endif
}

FactoryReinstall reinstallFactoryBank()
{
#if BREVALON_HAS_PATCH_STORAGE
    const auto sounds = patchstorage::bakedInFactorySounds();
    return { patchstorage::installFactoryBank (sounds), (int) sounds.size() };
#else
    return {};
#endif
}
} // namespace brevalon::library
