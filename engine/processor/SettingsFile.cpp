#include "engine/processor/SettingsFile.h"

#include "platform/NamedMutex.h"
#include "platform/Platform.h"

namespace brevalon::settingsfile
{
namespace
{
    bool standaloneRunning = false;
    juce::PropertiesFile* publishedStandaloneFile = nullptr;
    std::weak_ptr<juce::PropertiesFile> sharedPluginFile;

    // The marker that the program or the plug-in is loaded in this process: a
    // shared hold on a named lock for the rest of the process. It is taken on the
    // first use of the settings rather than at load, so that no file is touched
    // before the process has settled where the user's folders are.
    platform::NamedMutex& runningMarker()
    {
        static platform::NamedMutex marker ("BREVALON_RUNNING");
        static const bool held = marker.enterShared (0);
        juce::ignoreUnused (held);
        return marker;
    }
} // namespace

juce::PropertiesFile::Options options()
{
    runningMarker();

    juce::PropertiesFile::Options o;
    o.applicationName = "Brevalon";
    o.filenameSuffix = ".settings";
    // JUCE names the folder after the application on Windows; on Linux it would
    // put a hidden folder in the home folder, so the folder is given in full: the
    // program's folder inside the XDG configuration folder.
    o.folderName = platform::programFolder().getFullPathName();
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 0;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = &processLock();
    return o;
}

juce::InterProcessLock& processLock()
{
    // JUCE's lock on Linux is a classic fcntl lock on a file; given the full path
    // of the named lock's file it lives in the user's own folder, not in a
    // machine-wide temporary folder shared with other users.
    static juce::InterProcessLock lock (platform::interProcessLockName ("Brevalon.settings"));
    return lock;
}

void setStandalone (bool running)
{
    standaloneRunning = running;
}

bool isStandalone()
{
    return standaloneRunning;
}

void publishStandaloneFile (juce::PropertiesFile* file)
{
    publishedStandaloneFile = file;
}

juce::PropertiesFile* standaloneFile()
{
    return standaloneRunning ? publishedStandaloneFile : nullptr;
}

juce::PropertiesFile* current()
{
    if (publishedStandaloneFile != nullptr)
        return publishedStandaloneFile;
    const auto shared = sharedPluginFile.lock();
    return shared.get();
}

juce::PropertiesFile* openSharedFile (std::shared_ptr<juce::PropertiesFile>& holder)
{
    if (holder == nullptr)
        holder = sharedPluginFile.lock();
    if (holder == nullptr)
    {
        holder = std::make_shared<juce::PropertiesFile> (options());
        sharedPluginFile = holder;
    }
    holder->reload();
    return holder.get();
}

bool isRunningMarkerHeld()
{
    return runningMarker().isHeld();
}
} // namespace brevalon::settingsfile
