/*
 * Starts the desktop's folder opener and keeps a folder private by checking its entry on disk
 * again rather than relying on an earlier answer. PrivateFolder's constructor makes or accepts the
 * folder through ensurePrivateFolder, then records its resolved path, device and inode; the later
 * checks compare the disk with that record. One test of type, owner and mode serves both the
 * making and the rechecking. Refusals in the folder code come back as a phrase in why, which
 * success leaves as it was. The only state shared between calls is the mutex-guarded list of
 * running openers.
 */
#include "platform/Desktop.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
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

    // Closes its file on scope exit, so the early returns in readRegularFile need no close of
    // their own.
    struct Descriptor
    {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                close (fd);
        }
    };

    // The path with every link in it followed, or nothing.
    std::optional<juce::String> resolvedPath (const juce::String& path)
    {
        char buffer[PATH_MAX];
        // realpath fails unless the whole path exists, so a missing folder gives nothing rather
        // than a guess.
        if (path.isEmpty() || realpath (path.toRawUTF8(), buffer) == nullptr)
            return std::nullopt;
        return juce::String::fromUTF8 (buffer);
    }

    // What is wrong with a folder's own entry for it to be private, or nothing.
    std::optional<juce::String> notPrivate (const struct stat& info)
    {
        // The link test works only on what lstat filled in; stat would describe the link's target
        // instead.
        if (! S_ISDIR (info.st_mode))
            return S_ISLNK (info.st_mode) ? "it is a symbolic link" : "it is not a folder";
        if (info.st_uid != geteuid())
            return "it belongs to another user";
        // Masks the group and other bits: 0750 & 077 leaves 050 and is refused, 0700 leaves 0 and
        // passes.
        if ((info.st_mode & 077) != 0)
            return "others may use it (its mode must be 0700)";
        return std::nullopt;
    }
} // namespace

bool openInFileBrowser (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (path.isEmpty() || ! folder.isDirectory())
        return false;

    auto& o = openers();
    const std::lock_guard guard (o.mutex);
    // Finished openers go before a new one is added, so the list doesn't grow with every folder
    // opened.
    std::erase_if (o.running, [] (const std::unique_ptr<juce::ChildProcess>& p) { return ! p->isRunning(); });

    auto process = std::make_unique<juce::ChildProcess>();
    // Flags of 0 ask for neither output stream, as nobody reads what the opener prints.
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

double physicalPixelScale (double displayScale, double globalScaleFactor)
{
   #if JUCE_LINUX
    // With a display scale of 2 and a global factor of 1.5, this gives 2 here and 3 in the other
    // branch.
    juce::ignoreUnused (globalScaleFactor);
    return displayScale;
   #else
    return displayScale * globalScaleFactor;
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
    // lstat also finds a dangling link, which then fails the check below instead of being taken
    // for a missing folder.
    if (lstat (path.toRawUTF8(), &info) != 0)
    {
        const auto parent = folder.getParentDirectory();
        if (! parent.isDirectory() && parent.createDirectory().failed())
        {
            why = "its parent folder cannot be made";
            return false;
        }
        // The mode is given to mkdir itself, so the folder is never open to others, even briefly.
        // The second lstat fills info for the check below, which a new folder must pass too.
        if (mkdir (path.toRawUTF8(), 0700) != 0 || lstat (path.toRawUTF8(), &info) != 0)
        {
            why = "it cannot be made";
            return false;
        }
    }

    if (const auto wrong = notPrivate (info))
    {
        why = *wrong;
        return false;
    }
    return true;
}

//==============================================================================
PrivateFolder::PrivateFolder (const juce::File& folder, juce::String& why)
{
    if (! ensurePrivateFolder (folder, why))
        return;
    struct stat info {};
    const auto path = resolvedPath (folder.getFullPathName());
    // Looks again at the resolved path, so the device and inode recorded belong to the very path
    // that later checks use.
    if (! path || lstat (path->toRawUTF8(), &info) != 0)
    {
        why = "its path cannot be resolved";
        return;
    }
    if (const auto wrong = notPrivate (info))
    {
        why = *wrong;
        return;
    }
    resolved = juce::File (*path);
    device = (std::uint64_t) info.st_dev;
    inode = (std::uint64_t) info.st_ino;
    // Set last: a constructor that returns early leaves an object that refuses every use.
    taken = true;
}

bool PrivateFolder::isStillPrivate (juce::String& why) const
{
    if (! taken)
    {
        why = "it was never taken";
        return false;
    }
    struct stat info {};
    if (lstat (resolved.getFullPathName().toRawUTF8(), &info) != 0)
    {
        why = "it is gone";
        return false;
    }
    if (const auto wrong = notPrivate (info))
    {
        why = *wrong;
        return false;
    }
    // Both numbers are compared because an inode number is unique only within its device.
    if ((std::uint64_t) info.st_dev != device || (std::uint64_t) info.st_ino != inode)
    {
        why = "another folder has taken its place";
        return false;
    }
    // A folder above it swapped for a link leaves the entry in place but moves
    // the path elsewhere.
    if (resolvedPath (resolved.getFullPathName()) != resolved.getFullPathName())
    {
        why = "its path leads elsewhere now";
        return false;
    }
    return true;
}

bool PrivateFolder::holds (const juce::File& file) const
{
    if (! taken || file.getFileName().isEmpty())
        return false;
    return resolvedPath (file.getParentDirectory().getFullPathName()) == resolved.getFullPathName();
}

std::optional<juce::MemoryBlock> PrivateFolder::readRegularFile (const juce::String& name, juce::int64 maxBytes,
                                                                juce::String& why) const
{
    const auto file = resolved.getChildFile (name);
    // getChildFile accepts names such as "../x" or an absolute path, so the result may lie outside
    // the folder.
    if (! holds (file))
    {
        why = "it is not in the folder";
        return std::nullopt;
    }
    // O_NOFOLLOW makes a link in the last place fail with ELOOP; O_NONBLOCK lets a pipe open at
    // once, to be refused by the type check below. O_CLOEXEC keeps the descriptor out of programs
    // started meanwhile, such as the opener.
    const Descriptor opened { open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) };
    const int fd = opened.fd;
    if (fd < 0)
    {
        why = errno == ELOOP ? "it is a symbolic link" : "it cannot be opened";
        return std::nullopt;
    }

    struct stat info {};
    // Asks the open descriptor, not the path, so what is checked is what gets read even if the
    // name changes hands.
    if (fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        why = "it is not a plain file";
        return std::nullopt;
    }
    // A negative maxBytes is refused here as well, before it can size the buffer.
    if ((std::uint64_t) info.st_dev != device || (juce::int64) info.st_size > maxBytes)
    {
        why = (std::uint64_t) info.st_dev != device ? "it lies on another device" : "it is larger than " + juce::String (maxBytes) + " bytes";
        return std::nullopt;
    }

    // Read to the cap and one byte past it: a file that grew meanwhile is refused.
    juce::MemoryBlock bytes ((size_t) maxBytes + 1);
    size_t got = 0;
    // With maxBytes 10 the buffer holds 11: a 10-byte file ends on a read of 0 and passes, while
    // an eleventh byte fills the buffer and is refused below.
    while (got < bytes.getSize())
    {
        const auto n = read (fd, static_cast<char*> (bytes.getData()) + got, bytes.getSize() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            why = "it cannot be read";
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += (size_t) n;
    }
    if ((juce::int64) got > maxBytes)
    {
        why = "it is larger than " + juce::String (maxBytes) + " bytes";
        return std::nullopt;
    }
    // Cuts the block to the bytes read; an empty file gives an empty block, not a refusal.
    bytes.setSize (got);
    return bytes;
}
} // namespace brevalon::platform
