// Replaces pthread_mutex_lock with one that counts the calls of the threads that
// ask. Link this file only into the test programs that check the real-time
// rules; counting is off unless a thread holds a LockCount.

#include "support/LockCounting.h"

#include <pthread.h>

// glibc's own entry, under its older versioned name (the same function).
extern "C" int brevalonRealMutexLock (pthread_mutex_t*);
__asm__ (".symver brevalonRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

namespace
{
thread_local bool countingThisThread = false;
thread_local long acquisitionsOfThisThread = 0;
thread_local long waitsOfThisThread = 0;
thread_local int keptCount = 0;
thread_local const void* kept[brevalon::test::LockCount::maxKept] {};

void keep (const void* mutex) noexcept
{
    for (int i = 0; i < keptCount; ++i)
        if (kept[i] == mutex)
            return;
    if (keptCount < brevalon::test::LockCount::maxKept)
        kept[keptCount++] = mutex;
}
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (countingThisThread)
    {
        ++acquisitionsOfThisThread;
        keep (mutex);
        if (pthread_mutex_trylock (mutex) == 0)
            return 0;
        ++waitsOfThisThread;
    }
    return brevalonRealMutexLock (mutex);
}

namespace brevalon::test
{
LockCount::LockCount() noexcept
    : startAcquisitions (acquisitionsOfThisThread),
      startWaits (waitsOfThisThread),
      startKept (keptCount),
      wasCounting (countingThisThread)
{
    countingThisThread = true;
}

LockCount::~LockCount()
{
    countingThisThread = wasCounting;
    if (! wasCounting)
        keptCount = startKept;
}

long LockCount::acquisitions() const noexcept { return acquisitionsOfThisThread - startAcquisitions; }
long LockCount::waits() const noexcept { return waitsOfThisThread - startWaits; }
int LockCount::distinctLocks() const noexcept { return keptCount - startKept; }

const void* LockCount::lock (int index) const noexcept
{
    return index >= 0 && startKept + index < keptCount ? kept[startKept + index] : nullptr;
}
} // namespace brevalon::test
