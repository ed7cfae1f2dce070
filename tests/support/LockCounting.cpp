// Replaces pthread_mutex_lock with one that counts the calls of the threads that
// ask. Link this file only into the test programs that check the real-time
// rules; counting is off unless a thread holds a LockCount.

#include "support/LockCounting.h"

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>

namespace
{
// The functions this one stands in front of: the C library's, or a sanitizer's
// interceptors in front of those. Looked up at the first lock, without a
// guarded static (whose guard would lock).
using MutexFunction = int (*) (pthread_mutex_t*);
std::atomic<MutexFunction> nextLock { nullptr }, nextTryLock { nullptr };

MutexFunction next (std::atomic<MutexFunction>& function, const char* name)
{
    auto f = function.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
        function.store (f, std::memory_order_release);
    }
    return f;
}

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
        if (next (nextTryLock, "pthread_mutex_trylock") (mutex) == 0)
            return 0;
        ++waitsOfThisThread;
    }
    return next (nextLock, "pthread_mutex_lock") (mutex);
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
