#include "support/TestEnvironment.h"

#if BREVALON_TEST_SUPPORT_HAS_SHARED_CODE
 #include "library/PatchStorage.h"
#endif

#include <cstdlib>
#include <unistd.h>

namespace brevalon::test
{
namespace
{
    juce::File makeRoot()
    {
        juce::String base;
        if (const char* fromCtest = std::getenv ("BREVALON_TEST_ROOT"))
            base = juce::String::fromUTF8 (fromCtest);
        else
            base = "/tmp/brevalon-tests";

        auto root = juce::File (base).getChildFile ("run-" + juce::String ((int) getpid()));
        root.createDirectory();
        return root;
    }
} // namespace

juce::File testRoot()
{
    static const juce::File root = makeRoot();
    return root;
}

void isolateHome()
{
    const auto home = testRoot().getChildFile ("home");
    const auto set = [] (const char* name, const juce::File& dir)
    {
        dir.createDirectory();
        setenv (name, dir.getFullPathName().toRawUTF8(), 1);
    };
    set ("HOME", home);
    set ("XDG_CONFIG_HOME", home.getChildFile (".config"));
    set ("XDG_DATA_HOME", home.getChildFile (".local/share"));
    set ("XDG_CACHE_HOME", home.getChildFile (".cache"));
    set ("XDG_STATE_HOME", home.getChildFile (".local/state"));
    set ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents"));
    unsetenv ("BREVALON_LOG");
    unsetenv ("BREVALON_AUDIT");
    unsetenv ("BREVALON_CAPTURE");

    // The factory bank counts as installed in the test home, so that the patch
    // browser of every editor a test opens does not write the whole bank first
    // (each file is synced to the disk). Tests of the bank, and tests that need
    // its sounds, give themselves a Documents folder of their own.
    // (The host test, which knows the plug-in only as a bundle, has no library
    // code; its plug-in installs the bank in its own home.)
   #if BREVALON_TEST_SUPPORT_HAS_SHARED_CODE
    patchstorage::factoryFolder().createDirectory();
    patchstorage::factoryFolder().getChildFile (".installed").replaceWithText (patchstorage::installedBankVersion());
   #endif
}

ScopedTempFolder::ScopedTempFolder()
{
    dir = testRoot().getNonexistentChildFile ("tmp", "");
    dir.createDirectory();
}

ScopedTempFolder::~ScopedTempFolder()
{
    dir.deleteRecursively();
}
} // namespace brevalon::test
