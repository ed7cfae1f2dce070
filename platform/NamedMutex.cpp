/*
 * Maps a name to a lock file and takes a kernel record lock on it, exclusive or shared. Both ways
 * of entering go through take, which opens the file, locks it and keeps the descriptor; nested
 * entries only raise depth, and the exit that brings it to zero closes the descriptor through
 * release. The hold belongs to the object, not to a thread: a second thread entering the same
 * object nests.
 */
#include "platform/NamedMutex.h"

#include "platform/Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace brevalon::platform
{
namespace
{
    int openLockFile (const juce::File& file, bool create)
    {
        if (create)
            file.getParentDirectory().createDirectory();
        // O_CLOEXEC keeps the open file from passing to a program started by exec, which would
        // otherwise go on holding the lock after this process closed it.
        const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
        int fd = -1;
        do
            fd = ::open (file.getFullPathName().toRawUTF8(), flags, 0600);
        while (fd < 0 && errno == EINTR);
        return fd;
    }

    struct flock wholeFile (short type)
    {
        struct flock region {};
        region.l_type = type;
        region.l_whence = SEEK_SET;
        region.l_start = 0;
        region.l_len = 0; // to the end, however long the file grows
        region.l_pid = 0; // required for open-file-description locks
        return region;
    }

    void sleepBriefly()
    {
        const timespec pause { 0, 5'000'000 };
        nanosleep (&pause, nullptr);
    }
} // namespace

juce::File namedMutexFolder()
{
    auto folder = programFolder();
    folder.createDirectory();
    return folder;
}

juce::File namedMutexFile (const juce::String& name)
{
    return namedMutexFolder().getChildFile (juce::File::createLegalFileName (name) + ".lock");
}

juce::String interProcessLockName (const juce::String& name)
{
    return namedMutexFile (name).getFullPathName();
}

NamedMutex::NamedMutex (const juce::String& name)
    : lockFile (namedMutexFile (name))
{
}

NamedMutex::~NamedMutex()
{
    const std::lock_guard guard (stateLock);
    release();
}

bool NamedMutex::enter (int timeoutMs)
{
    return take (true, timeoutMs);
}

bool NamedMutex::enterShared (int timeoutMs)
{
    return take (false, timeoutMs);
}

bool NamedMutex::take (bool exclusive, int timeoutMs)
{
    const std::lock_guard guard (stateLock);

    if (depth > 0)
    {
        // An exclusive hold covers a shared request; a shared hold cannot be
        // turned into an exclusive one without a moment in which others may enter.
        if (exclusive && ! heldExclusive)
            return false;
        // For example, enter, enterShared, exit leaves depth at 1 and the hold still exclusive.
        ++depth;
        return true;
    }

    const int fd = openLockFile (lockFile, true);
    if (fd < 0)
        return false;

    auto region = wholeFile (exclusive ? F_WRLCK : F_RDLCK);
    bool locked = false;

    if (timeoutMs < 0)
    {
        int result = -1;
        do
            result = fcntl (fd, F_OFD_SETLKW, &region);
        while (result < 0 && errno == EINTR);
        locked = result == 0;
    }
    else
    {
        // The lock is tried before the clock is checked, so a timeout of 0 still gets one attempt.
        // With 12 ms and pauses of 5 ms the attempts fall near 0, 5, 10 and 15 ms, so the wait can
        // overrun by about one pause.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        for (;;)
        {
            if (fcntl (fd, F_OFD_SETLK, &region) == 0)
            {
                locked = true;
                break;
            }
            if (errno != EINTR && errno != EAGAIN && errno != EACCES)
                break; // a file system that cannot lock: report the failure
            if (juce::Time::getMillisecondCounterHiRes() >= deadline)
                break;
            sleepBriefly();
        }
    }

    if (! locked)
    {
        ::close (fd);
        return false;
    }

    descriptor = fd;
    depth = 1;
    heldExclusive = exclusive;
    return true;
}

void NamedMutex::exit()
{
    const std::lock_guard guard (stateLock);
    jassert (depth > 0); // more exits than enters
    if (depth > 0 && --depth == 0)
        release();
}

// The caller must hold stateLock; it is not recursive, so locking it here would deadlock. The file
// is closed whatever depth says, which lets the destructor end a nested hold.
void NamedMutex::release()
{
    if (descriptor >= 0)
    {
        // Closing the only descriptor of the open file releases its lock.
        ::close (descriptor);
        descriptor = -1;
    }
    depth = 0;
    heldExclusive = false;
}

bool NamedMutex::isHeld() const
{
    const std::lock_guard guard (stateLock);
    return depth > 0;
}

bool NamedMutex::isHeldAnywhere (const juce::String& name)
{
    const int fd = openLockFile (namedMutexFile (name), false);
    if (fd < 0)
        return false; // no lock file: nobody has ever held it

    // The query takes no lock: the kernel overwrites region with a conflicting lock, or sets its
    // type to F_UNLCK when there is none. Asking about a write lock makes shared holders conflict
    // too.
    auto region = wholeFile (F_WRLCK);
    const bool held = fcntl (fd, F_OFD_GETLK, &region) == 0 && region.l_type != F_UNLCK;
    ::close (fd);
    return held;
}
} // namespace brevalon::platform
