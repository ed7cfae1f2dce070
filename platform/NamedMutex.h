#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// Locks shared between processes, known by a name.
//
// On Linux each name is a lock file in the program's folder inside the per-user
// application-data folder ("Brevalon/<name>.lock"), locked with open-file-
// description record locks (fcntl F_OFD_SETLK). Those locks belong to one open
// file, so two NamedMutex objects exclude each other even inside one process,
// they vanish with the process that holds them (no stale lock after a crash),
// and they conflict with the classic fcntl locks that juce::InterProcessLock
// takes, so a juce::InterProcessLock given interProcessLockName (name) and a
// NamedMutex of the same name exclude each other across processes. (Inside one
// process, use one of the two per name: a classic lock is dropped whenever the
// process closes any descriptor of its file.)
namespace brevalon::platform
{
// The program's folder (platform::programFolder()); created when missing.
juce::File namedMutexFolder();

// The lock file behind a name.
juce::File namedMutexFile (const juce::String& name);

// The name to give juce::InterProcessLock so that the lock it takes is the lock
// file of this name (JUCE accepts an absolute path as the name of its lock file).
juce::String interProcessLockName (const juce::String& name);

class NamedMutex
{
public:
    explicit NamedMutex (const juce::String& name);
    ~NamedMutex();

    NamedMutex (const NamedMutex&) = delete;
    NamedMutex& operator= (const NamedMutex&) = delete;

    // Takes the lock for this holder alone, waiting at most timeoutMs (negative:
    // without a limit, 0: not at all). Entering again while held nests. Fails when
    // the lock file cannot be opened, the time runs out, or this object holds the
    // lock shared.
    bool enter (int timeoutMs = -1);
    bool tryEnter() { return enter (0); }

    // Takes the lock shared: any number of shared holders at once, none while an
    // exclusive holder has it. Entering again while held (either way) nests.
    bool enterShared (int timeoutMs = -1);

    // Undoes one enter or enterShared; the lock is released when the last goes.
    void exit();

    bool isHeld() const;
    juce::File getLockFile() const { return lockFile; }

    // True when some holder anywhere (another process, or another object in this
    // one, this object included) has the lock of this name in either way.
    static bool isHeldAnywhere (const juce::String& name);

private:
    bool take (bool exclusive, int timeoutMs);
    void release();

    const juce::File lockFile;
    mutable std::mutex stateLock;
    int descriptor = -1;
    int depth = 0;
    bool heldExclusive = false;
};
} // namespace brevalon::platform
