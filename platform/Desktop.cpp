#include "platform/Desktop.h"

#include <memory>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace brevalon::platform
{
namespace
{
    // Openers still running; each is reaped (waited for) once it has finished.
    struct Openers
    {
        std::mutex mutex;
        std::vector<std::unique_ptr<juce::ChildProcess>> running;
    };

    Openers& openers()
    {
        static Openers o;
        return o;
    }
} // namespace

bool openInFileBrowser (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (path.isEmpty() || ! folder.isDirectory())
        return false;

    auto& o = openers();
    const std::lock_guard guard (o.mutex);
    std::erase_if (o.running, [] (const std::unique_ptr<juce::ChildProcess>& p) { return ! p->isRunning(); });

    auto process = std::make_unique<juce::ChildProcess>();
    if (! process->start (juce::StringArray { "xdg-open", path }, 0))
        return false;
    o.running.push_back (std::move (process));
    return true;
}

juce::String fileBrowserName()
{
   #if JUCE_WINDOWS
    return "Explorer";
   #else
    return "the file manager";
   #endif
}

bool ensurePrivateFolder (const juce::File& folder, juce::String& why)
{
    const auto path = folder.getFullPathName();
    if (! juce::File::isAbsolutePath (path))
    {
        why = "it is not an absolute path";
        return false;
    }

    struct stat info {};
    if (lstat (path.toRawUTF8(), &info) != 0)
    {
        const auto parent = folder.getParentDirectory();
        if (! parent.isDirectory() && parent.createDirectory().failed())
        {
            why = "its parent folder cannot be made";
            return false;
        }
        if (mkdir (path.toRawUTF8(), 0700) != 0 || lstat (path.toRawUTF8(), &info) != 0)
        {
            why = "it cannot be made";
            return false;
        }
    }

    if (! S_ISDIR (info.st_mode))
    {
        why = S_ISLNK (info.st_mode) ? "it is a symbolic link" : "it is not a folder";
        return false;
    }
    if (info.st_uid != geteuid())
    {
        why = "it belongs to another user";
        return false;
    }
    if ((info.st_mode & 077) != 0)
    {
        why = "others may use it (its mode must be 0700)";
        return false;
    }
    return true;
}
} // namespace brevalon::platform
