/*
 * Counts what the audio thread allocates, writes, waits for and locks inside process(), by
 * defining the C library's functions in the executable and forwarding each call to the real one.
 * Each of these functions first reports to a note function, which reads thread-local flags to
 * decide whether the call counts. A counted call raises an atomic total and is stored with its
 * call stack in a fixed table. Locks taken by other threads go into a lock-free set, against which
 * endRun() compares the audio thread's mutexes. The table has no lock of its own, so beginRun()
 * and endRun() must not overlap a process() call.
 */
#include "tests/host/RealtimeProbe.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
 // The sanitizer's allocation hook (its runtime has it; GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
 // With the value 1 the malloc family below is left out, and allocations reach noteCall through
 // the sanitizer's hook.
 #define BREVALON_PROBE_SANITIZER_ALLOCATOR 1
#else
 #define BREVALON_PROBE_SANITIZER_ALLOCATOR 0
#endif

namespace
{
using brevalon::host::probe::Call;
using brevalon::host::probe::maxFrames;

// Plain thread-locals of this executable: no initialiser runs, so they can be
// read inside malloc on any thread at any time.
thread_local bool audioThread = false;
// Switched by InsideProcess for each block and directly by allocationsDuring.
thread_local bool insideProcess = false;
// A depth rather than a flag, so that nested Busy objects do not switch counting back on too
// early.
thread_local int probeBusy = 0; // the probe's own work on this thread counts nothing

// Held around backtrace(), which may allocate or lock by itself: without it those calls would come
// back into noteSite and recurse.
struct Busy
{
    Busy() noexcept { ++probeBusy; }
    ~Busy() { --probeBusy; }
};

// Gates only the recording of other threads' locks. The audio thread's own counts depend on
// insideProcess instead.
std::atomic<bool> running { false };
std::atomic<long> blocks { 0 }, allocations { 0 }, writes { 0 }, waits { 0 }, locks { 0 }, reentries { 0 }, tryLocks { 0 };

// The mutexes the audio thread holds inside process(), with their depth.
constexpr int maxHeld = 32;
// Only the first heldCount entries are valid, and their order means nothing.
thread_local std::array<const void*, maxHeld> held {};
thread_local std::array<int, maxHeld> heldDepth {};
thread_local int heldCount = 0;

// False on a thread outside process() and during the probe's own work, so it is the one test for
// allocations, writes, waits and held mutexes.
bool counting() noexcept
{
    return insideProcess && probeBusy == 0;
}

bool holds (const void* mutex) noexcept
{
    for (int i = 0; i < heldCount; ++i)
        if (held[(std::size_t) i] == mutex)
            return true;
    return false;
}

// A mutex already in the table gains depth, so a recursive mutex locked twice needs two releases.
// Once 32 are held, a further one is not tracked.
void acquired (const void* mutex) noexcept
{
    for (int i = 0; i < heldCount; ++i)
    {
        if (held[(std::size_t) i] == mutex)
        {
            ++heldDepth[(std::size_t) i];
            return;
        }
    }
    if (heldCount < maxHeld)
    {
        held[(std::size_t) heldCount] = mutex;
        heldDepth[(std::size_t) heldCount++] = 1;
    }
}

// A mutex that is not in the table, such as one locked before process() began, is ignored.
void released (const void* mutex) noexcept
{
    for (int i = 0; i < heldCount; ++i)
    {
        if (held[(std::size_t) i] == mutex)
        {
            if (--heldDepth[(std::size_t) i] == 0)
            {
                --heldCount;
                // The last entry fills the gap: with A, B and C held, releasing A leaves C, B. For
                // the last entry itself this is a harmless self-copy.
                held[(std::size_t) i] = held[(std::size_t) heldCount];
                heldDepth[(std::size_t) i] = heldDepth[(std::size_t) heldCount];
            }
            return;
        }
    }
}

// The mutexes other threads lock during a run: an open-addressed set that
// only grows while the run lasts.
constexpr std::size_t elsewhereBits = 15;
// 32768 slots. The power of two lets the probing wrap with a mask instead of a division.
constexpr std::size_t elsewhereSize = std::size_t { 1 } << elsewhereBits;
std::array<std::atomic<const void*>, elsewhereSize> elsewhere {};
// Set when a mutex found no slot. From then on a failed lookup proves nothing.
std::atomic<bool> elsewhereFull { false };

// Multiplicative hashing: the top 15 bits of the 64-bit product, hence a shift by 49, give an
// index from 0 to 32767. The high bits spread addresses whose low bits are equal through
// alignment.
std::size_t slotOf (const void* p) noexcept
{
    return (std::size_t) (((std::uintptr_t) p * 0x9E3779B97F4A7C15ull) >> (64 - elsewhereBits));
}

// Called from inside lock functions on many threads at once, so it must neither lock nor allocate.
// It tries up to 64 neighbouring slots and then gives up by setting elsewhereFull.
void noteElsewhere (const void* mutex) noexcept
{
    auto slot = slotOf (mutex);
    for (std::size_t probe = 0; probe < 64; ++probe, slot = (slot + 1) & (elsewhereSize - 1))
    {
        const void* expected = nullptr;
        // A failed exchange puts the slot's current value into expected, so the second test
        // catches a mutex that was already there or that another thread has just stored.
        if (elsewhere[slot].compare_exchange_strong (expected, mutex) || expected == mutex)
            return;
    }
    elsewhereFull = true;
}

// Must follow the same probe sequence as noteElsewhere, or stored mutexes would not be found.
bool takenElsewhere (const void* mutex) noexcept
{
    auto slot = slotOf (mutex);
    for (std::size_t probe = 0; probe < 64; ++probe, slot = (slot + 1) & (elsewhereSize - 1))
    {
        const auto* held = elsewhere[slot].load();
        if (held == mutex)
            return true;
        // Entries are not removed during a run, so an empty slot proves that the mutex was not
        // stored further along.
        if (held == nullptr)
            return false;
    }
    return elsewhereFull; // not known: counted as shared
}

// The audio thread's lock sites; only that thread writes them, and the main
// thread reads them after it has stopped.
struct RawSite
{
    Call call;
    // Null for allocations, writes and waits.
    const void* mutex;
    long count;
    // Only this many entries of frames are meaningful.
    int frameCount;
    // A fixed array, so that storing a site needs no heap while the audio thread is inside malloc.
    std::array<void*, maxFrames> frames;
};
constexpr int maxSites = 512;
std::array<RawSite, maxSites> sites {};
int siteCount = 0;
long droppedSites = 0;

// Calls of the same kind, on the same mutex and from the same stack share one entry. The search is
// linear through all the sites so far, which costs time but no memory or lock.
void noteSite (Call call, const void* mutex) noexcept
{
    const Busy busy;
    std::array<void*, maxFrames> frames {};
    // The stack is cut at maxFrames, so chains that differ only further out are merged.
    const int count = backtrace (frames.data(), maxFrames);
    for (int i = 0; i < siteCount; ++i)
    {
        auto& site = sites[(std::size_t) i];
        if (site.call == call && site.mutex == mutex && site.frameCount == count
            && std::memcmp (site.frames.data(), frames.data(), sizeof (void*) * (std::size_t) count) == 0)
        {
            ++site.count;
            return;
        }
    }
    if (siteCount == maxSites)
    {
        // Counts calls, not distinct sites: each later call from a site that did not fit adds one.
        ++droppedSites;
        return;
    }
    sites[(std::size_t) siteCount++] = { call, mutex, 1, count, frames };
}

// Before a lock call: where the audio thread inside process() takes which
// mutex, or that another thread takes it during a run.
void noteLock (const void* mutex, bool tryLock) noexcept
{
    // Applies to each thread, so locks taken by the probe's own work reach neither the site table
    // nor the set.
    if (probeBusy != 0)
        return;
    if (insideProcess)
    {
        // Runs before the real lock call because holds() must see the state from before it;
        // afterwards a first lock would look like a reentry. The try-lock test comes first, so
        // trying a mutex already held still counts as a try-lock.
        const auto call = tryLock ? Call::tryLock : holds (mutex) ? Call::reentry : Call::lock;
        (call == Call::tryLock ? tryLocks : call == Call::reentry ? reentries : locks).fetch_add (1, std::memory_order_relaxed);
        noteSite (call, mutex);
    }
    else if (! audioThread && running.load (std::memory_order_relaxed))
    {
        // The audio thread outside process() is excluded above: its own locks there would make a
        // mutex look shared with another thread.
        noteElsewhere (mutex);
    }
}

// After a lock call: what the audio thread now holds.
int noteResult (const void* mutex, int result) noexcept
{
    // Zero is success for the pthread functions. A failed try or a timeout returns an error and
    // leaves nothing held.
    if (result == 0 && counting())
        acquired (mutex);
    return result;
}

void noteUnlock (const void* mutex) noexcept
{
    if (counting())
        released (mutex);
}

void noteCall (Call call) noexcept
{
    if (! counting())
        return;
    (call == Call::allocation ? allocations : call == Call::write ? writes : waits).fetch_add (1, std::memory_order_relaxed);
    // These calls have no mutex to name, so endRun() does not look them up among the other
    // threads' locks.
    noteSite (call, nullptr);
}

// The function this executable's definition of `name` stands in front of.
template <typename Function>
Function next (std::atomic<void*>& slot, const char* name) noexcept
{
    // Two threads may both find the slot empty and look the name up. Both store the same address,
    // so no lock is needed.
    void* f = slot.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        // RTLD_NEXT searches the libraries after this executable. A plain lookup could find the
        // definition here, and the forwarding would then call itself without end.
        f = dlsym (RTLD_NEXT, name);
        slot.store (f, std::memory_order_release);
    }
    return reinterpret_cast<Function> (f);
}

#if BREVALON_PROBE_SANITIZER_ALLOCATOR
void onSanitizerMalloc (const volatile void*, std::size_t) noexcept
{
    noteCall (Call::allocation);
}

// The hook is installed as a pair, so frees need a function too, though they are not counted.
void onSanitizerFree (const volatile void*) noexcept {}

void installAllocationHook()
{
    // The static makes the installation happen once, although both beginRun() and
    // allocationsDuring() ask for it.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks (&onSanitizerMalloc, &onSanitizerFree) != 0;
    (void) installed;
}
#else
void installAllocationHook() {}
#endif
} // namespace

//==============================================================================
// The interposed functions. Each counts and hands the call on to the C library
// (or to the sanitizer's interceptor in front of it).
#define BREVALON_FORWARD(name, type) next<type> (name##Next, #name)

extern "C"
{
#if ! BREVALON_PROBE_SANITIZER_ALLOCATOR
// The C library's own entry points are used here instead of next(), because dlsym() may itself
// allocate and would then re-enter malloc before the address is known.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);

// operator new and the C++ library's other allocations come here too.
void* malloc (std::size_t size)
{
    // Counted before the allocation, so a request that fails counts as well. The stack is captured
    // under Busy, which keeps allocations made by backtrace() from recursing.
    noteCall (Call::allocation);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteCall (Call::allocation);
    return __libc_calloc (count, size);
}

void* realloc (void* block, std::size_t size)
{
    // Each call counts as an allocation, even one that shrinks a block or leaves it where it is.
    noteCall (Call::allocation);
    return __libc_realloc (block, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteCall (Call::allocation);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteCall (Call::allocation);
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteCall (Call::allocation);
    // The alignment must be a power of two no smaller than a pointer: 24 is refused because 24 &
    // 23 is 16, while 32 & 31 is 0. The call has already been counted by then.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = __libc_memalign (alignment, size);
    // posix_memalign returns its error code instead of setting errno, and here *result stays
    // untouched on failure.
    if (block == nullptr)
        return ENOMEM;
    *result = block;
    return 0;
}

void* valloc (std::size_t size)
{
    noteCall (Call::allocation);
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size)
{
    noteCall (Call::allocation);
    return __libc_pvalloc (size);
}
#endif

// One cached address per function, null until its first use. BREVALON_FORWARD builds the name by
// appending Next, so a new interposed function needs a slot named to match.
static std::atomic<void*> writeNext, writevNext, pwriteNext, sendNext, sendtoNext, sendmsgNext;

ssize_t write (int fd, const void* data, std::size_t size)
{
    noteCall (Call::write);
    return BREVALON_FORWARD (write, ssize_t (*) (int, const void*, std::size_t)) (fd, data, size);
}

ssize_t writev (int fd, const struct iovec* parts, int count)
{
    noteCall (Call::write);
    return BREVALON_FORWARD (writev, ssize_t (*) (int, const struct iovec*, int)) (fd, parts, count);
}

ssize_t pwrite (int fd, const void* data, std::size_t size, off_t offset)
{
    noteCall (Call::write);
    return BREVALON_FORWARD (pwrite, ssize_t (*) (int, const void*, std::size_t, off_t)) (fd, data, size, offset);
}

ssize_t send (int fd, const void* data, std::size_t size, int flags)
{
    noteCall (Call::write);
    return BREVALON_FORWARD (send, ssize_t (*) (int, const void*, std::size_t, int)) (fd, data, size, flags);
}

ssize_t sendto (int fd, const void* data, std::size_t size, int flags, const struct sockaddr* to, socklen_t length)
{
    noteCall (Call::write);
    using Send = ssize_t (*) (int, const void*, std::size_t, int, const struct sockaddr*, socklen_t);
    return BREVALON_FORWARD (sendto, Send) (fd, data, size, flags, to, length);
}

ssize_t sendmsg (int fd, const struct msghdr* message, int flags)
{
    noteCall (Call::write);
    return BREVALON_FORWARD (sendmsg, ssize_t (*) (int, const struct msghdr*, int)) (fd, message, flags);
}

// As with the write functions, each name must be the interposed function's with Next appended.
static std::atomic<void*> pthread_mutex_lockNext, pthread_mutex_trylockNext, pthread_mutex_timedlockNext,
    pthread_mutex_clocklockNext, pthread_mutex_unlockNext, pthread_rwlock_rdlockNext, pthread_rwlock_wrlockNext,
    pthread_rwlock_tryrdlockNext, pthread_rwlock_trywrlockNext, pthread_rwlock_timedrdlockNext,
    pthread_rwlock_timedwrlockNext, pthread_rwlock_unlockNext, pthread_spin_lockNext, pthread_spin_trylockNext,
    pthread_spin_unlockNext;

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // The pattern for all the lock functions: noteLock classifies the call before it can block,
    // then noteResult records the hold if it succeeded and passes the result back unchanged.
    noteLock (mutex, false);
    return noteResult (mutex, BREVALON_FORWARD (pthread_mutex_lock, int (*) (pthread_mutex_t*)) (mutex));
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    noteLock (mutex, true);
    return noteResult (mutex, BREVALON_FORWARD (pthread_mutex_trylock, int (*) (pthread_mutex_t*)) (mutex));
}

int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until)
{
    // A timed lock counts as an ordinary lock, since it may wait until its deadline.
    noteLock (mutex, false);
    return noteResult (mutex, BREVALON_FORWARD (pthread_mutex_timedlock, int (*) (pthread_mutex_t*, const struct timespec*)) (mutex, until));
}

int pthread_mutex_clocklock (pthread_mutex_t* mutex, clockid_t clock, const struct timespec* until)
{
    noteLock (mutex, false);
    using Lock = int (*) (pthread_mutex_t*, clockid_t, const struct timespec*);
    return noteResult (mutex, BREVALON_FORWARD (pthread_mutex_clocklock, Lock) (mutex, clock, until));
}

int pthread_mutex_unlock (pthread_mutex_t* mutex)
{
    // The hold is dropped from the table before the real unlock, whose result is not looked at.
    noteUnlock (mutex);
    return BREVALON_FORWARD (pthread_mutex_unlock, int (*) (pthread_mutex_t*)) (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    // Reader/writer locks share the mutexes' held table, keyed by address, with no difference
    // between reading and writing.
    noteLock (lock, false);
    return noteResult (lock, BREVALON_FORWARD (pthread_rwlock_rdlock, int (*) (pthread_rwlock_t*)) (lock));
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    noteLock (lock, false);
    return noteResult (lock, BREVALON_FORWARD (pthread_rwlock_wrlock, int (*) (pthread_rwlock_t*)) (lock));
}

int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock)
{
    noteLock (lock, true);
    return noteResult (lock, BREVALON_FORWARD (pthread_rwlock_tryrdlock, int (*) (pthread_rwlock_t*)) (lock));
}

int pthread_rwlock_trywrlock (pthread_rwlock_t* lock)
{
    noteLock (lock, true);
    return noteResult (lock, BREVALON_FORWARD (pthread_rwlock_trywrlock, int (*) (pthread_rwlock_t*)) (lock));
}

int pthread_rwlock_timedrdlock (pthread_rwlock_t* lock, const struct timespec* until)
{
    noteLock (lock, false);
    return noteResult (lock, BREVALON_FORWARD (pthread_rwlock_timedrdlock, int (*) (pthread_rwlock_t*, const struct timespec*)) (lock, until));
}

int pthread_rwlock_timedwrlock (pthread_rwlock_t* lock, const struct timespec* until)
{
    noteLock (lock, false);
    return noteResult (lock, BREVALON_FORWARD (pthread_rwlock_timedwrlock, int (*) (pthread_rwlock_t*, const struct timespec*)) (lock, until));
}

int pthread_rwlock_unlock (pthread_rwlock_t* lock)
{
    noteUnlock (lock);
    return BREVALON_FORWARD (pthread_rwlock_unlock, int (*) (pthread_rwlock_t*)) (lock);
}

int pthread_spin_lock (pthread_spinlock_t* lock)
{
    // The cast drops the volatile that pthread_spinlock_t carries, so that the address fits the
    // shared note functions.
    noteLock ((const void*) lock, false);
    return noteResult ((const void*) lock, BREVALON_FORWARD (pthread_spin_lock, int (*) (pthread_spinlock_t*)) (lock));
}

int pthread_spin_trylock (pthread_spinlock_t* lock)
{
    noteLock ((const void*) lock, true);
    return noteResult ((const void*) lock, BREVALON_FORWARD (pthread_spin_trylock, int (*) (pthread_spinlock_t*)) (lock));
}

int pthread_spin_unlock (pthread_spinlock_t* lock)
{
    noteUnlock ((const void*) lock);
    return BREVALON_FORWARD (pthread_spin_unlock, int (*) (pthread_spinlock_t*)) (lock);
}

static std::atomic<void*> pthread_cond_waitNext, pthread_cond_timedwaitNext, pthread_cond_clockwaitNext, sem_waitNext,
    sem_timedwaitNext, sem_clockwaitNext, nanosleepNext, clock_nanosleepNext, usleepNext, sched_yieldNext;

int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    // The mutex stays in the held table: the wait gives it up only meanwhile and holds it again on
    // return.
    noteCall (Call::wait);
    return BREVALON_FORWARD (pthread_cond_wait, int (*) (pthread_cond_t*, pthread_mutex_t*)) (condition, mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
{
    noteCall (Call::wait);
    using Wait = int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    return BREVALON_FORWARD (pthread_cond_timedwait, Wait) (condition, mutex, until);
}

int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const struct timespec* until)
{
    noteCall (Call::wait);
    using Wait = int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);
    return BREVALON_FORWARD (pthread_cond_clockwait, Wait) (condition, mutex, clock, until);
}

int sem_wait (sem_t* semaphore)
{
    // Counted even when the semaphore is free and the call returns at once, because it could have
    // blocked.
    noteCall (Call::wait);
    return BREVALON_FORWARD (sem_wait, int (*) (sem_t*)) (semaphore);
}

int sem_timedwait (sem_t* semaphore, const struct timespec* until)
{
    noteCall (Call::wait);
    return BREVALON_FORWARD (sem_timedwait, int (*) (sem_t*, const struct timespec*)) (semaphore, until);
}

int sem_clockwait (sem_t* semaphore, clockid_t clock, const struct timespec* until)
{
    noteCall (Call::wait);
    return BREVALON_FORWARD (sem_clockwait, int (*) (sem_t*, clockid_t, const struct timespec*)) (semaphore, clock, until);
}

int nanosleep (const struct timespec* duration, struct timespec* left)
{
    noteCall (Call::wait);
    return BREVALON_FORWARD (nanosleep, int (*) (const struct timespec*, struct timespec*)) (duration, left);
}

int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* left)
{
    noteCall (Call::wait);
    using Sleep = int (*) (clockid_t, int, const struct timespec*, struct timespec*);
    return BREVALON_FORWARD (clock_nanosleep, Sleep) (clock, flags, duration, left);
}

int usleep (useconds_t microseconds)
{
    noteCall (Call::wait);
    return BREVALON_FORWARD (usleep, int (*) (useconds_t)) (microseconds);
}

// A spinning lock that gives way (JUCE's SpinLock after its first tries).
int sched_yield()
{
    noteCall (Call::wait);
    return BREVALON_FORWARD (sched_yield, int (*)()) ();
}
} // extern "C"

#undef BREVALON_FORWARD

//==============================================================================
namespace brevalon::host::probe
{
// Only plain locks are added up, as reentries and try-locks cannot wait. Sites with 3 shared and 2
// unshared locks give 3.
long Report::sharedLocks() const
{
    long shared = 0;
    for (const auto& site : sites)
        if (site.call == Call::lock && site.takenElsewhere)
            shared += site.count;
    return shared;
}

void beginRun()
{
    // Done before the counters are cleared, so that whatever the set-up allocates is not part of
    // the run.
    installAllocationHook();
    {
        // The unwinder loads its library the first time it runs.
        const Busy busy;
        std::array<void*, 4> frames {};
        backtrace (frames.data(), (int) frames.size());
    }
    // Other threads may be locking at this moment. Recording stays off while the set is emptied
    // and is turned on again as the last step.
    running = false;
    for (auto& slot : elsewhere)
        slot.store (nullptr);
    elsewhereFull = false;
    // Resetting the count is enough, since noteSite overwrites the old entries.
    siteCount = 0;
    droppedSites = 0;
    for (auto* counter : { &blocks, &allocations, &writes, &waits, &locks, &reentries, &tryLocks })
        counter->store (0);
    running = true;
}

Report endRun()
{
    // Stops further entries from other threads before the set is searched below.
    running = false;
    Report report;
    report.blocks = blocks.load();
    report.allocations = allocations.load();
    report.writes = writes.load();
    report.waits = waits.load();
    report.locks = locks.load();
    report.reentries = reentries.load();
    report.tryLocks = tryLocks.load();
    for (int i = 0; i < siteCount; ++i)
    {
        const auto& raw = sites[(std::size_t) i];
        Site site;
        site.call = raw.call;
        site.mutex = raw.mutex;
        site.count = raw.count;
        // Decided here rather than when the lock was taken, because the other thread may have
        // locked the mutex only later in the run.
        site.takenElsewhere = raw.mutex != nullptr && takenElsewhere (raw.mutex);
        site.frames.assign (raw.frames.begin(), raw.frames.begin() + raw.frameCount);
        report.sites.push_back (std::move (site));
    }
    if (droppedSites > 0 || elsewhereFull)
    {
        // Not every site could be kept: one that stands for all the rest, as shared.
        Site unknown;
        unknown.call = Call::lock;
        // Zero when only the set overflowed. The site then appears in the report but adds nothing
        // to sharedLocks().
        unknown.count = droppedSites;
        unknown.takenElsewhere = true;
        report.sites.push_back (unknown);
    }
    return report;
}

void markAudioThread()
{
    // Lasts for the rest of the thread's life, as nothing here resets it.
    audioThread = true;
}

InsideProcess::InsideProcess() noexcept
{
    // Each object counts as one block, so there must be one per process() call.
    blocks.fetch_add (1, std::memory_order_relaxed);
    insideProcess = true;
}

InsideProcess::~InsideProcess()
{
    insideProcess = false;
}

long allocationsDuring (void (*work)())
{
    // Under the sanitizer nothing is counted until the hook is in place, and this may be called
    // before any beginRun().
    installAllocationHook();
    // Only the difference is returned, so earlier counts do no harm. The flag is set directly
    // rather than through InsideProcess, which would also count a block.
    const long before = allocations.load();
    insideProcess = true;
    work();
    insideProcess = false;
    return allocations.load() - before;
}

// Works in two passes: the first gives each frame a name from the loader's tables, the second
// replaces it where addr2line knows better. The result has one name per frame, in the same order.
std::vector<std::string> describeFrames (const std::vector<void*>& frames)
{
    std::vector<std::string> names (frames.size());
    // Frames by library, so that addr2line runs once for each.
    std::map<std::string, std::vector<std::size_t>> byLibrary;
    std::vector<std::uintptr_t> offsets (frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        Dl_info info {};
        // An address in no known library gets "?" and is left out of byLibrary, so the second pass
        // skips it.
        if (dladdr (frames[i], &info) == 0 || info.dli_fname == nullptr)
        {
            names[i] = "?";
            continue;
        }
        // A return address: the call is the byte before it.
        offsets[i] = (std::uintptr_t) frames[i] - (std::uintptr_t) info.dli_fbase - 1;
        std::string library = info.dli_fname;
        const auto slash = library.find_last_of ('/');
        char text[64];
        std::snprintf (text, sizeof (text), "+0x%zx", (std::size_t) offsets[i]);
        // This fallback stays if addr2line is absent or finds nothing. Without a symbol it is only
        // the library's file name and offset in parentheses.
        names[i] = (info.dli_sname != nullptr ? std::string (info.dli_sname) + " " : std::string())
                   + "(" + library.substr (slash == std::string::npos ? 0 : slash + 1) + text + ")";
        byLibrary[library].push_back (i);
    }

    for (const auto& [library, indices] : byLibrary)
    {
        // -f adds the function name before each file and line, so every address yields two output
        // lines; -C demangles the name.
        std::string command = "addr2line -f -C -e '" + library + "'";
        for (auto i : indices)
        {
            char text[32];
            std::snprintf (text, sizeof (text), " 0x%zx", (std::size_t) offsets[i]);
            command += text;
        }
        command += " 2>/dev/null";
        FILE* pipe = popen (command.c_str(), "r");
        // The names from the first pass then remain for this library.
        if (pipe == nullptr)
            continue;
        char line[4096];
        // Reads the answers in the order in which the addresses were put on the command line,
        // which is what ties each pair of lines to its frame.
        for (auto i : indices)
        {
            if (std::fgets (line, sizeof (line), pipe) == nullptr)
                break;
            std::string function (line);
            while (! function.empty() && (function.back() == '\n' || function.back() == '\r'))
                function.pop_back();
            // The second line of the pair is read only to move on. Skipping it would give the next
            // frame a source location as its name.
            if (std::fgets (line, sizeof (line), pipe) == nullptr) // file:line
                break;
            if (! function.empty() && function != "??")
                names[i] = function + " " + names[i].substr (names[i].find_last_of ('('));
        }
        pclose (pipe);
    }
    return names;
}
} // namespace brevalon::host::probe
