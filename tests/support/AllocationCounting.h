#pragma once

namespace brevalon::test
{
// Counts the heap allocations the calling thread makes while it lives (operator
// new in every build, and malloc, calloc and realloc where no sanitizer brings
// its own allocator). Other threads are never counted.
class AllocationCount
{
public:
    AllocationCount() noexcept;
    ~AllocationCount();

    AllocationCount (const AllocationCount&) = delete;
    AllocationCount& operator= (const AllocationCount&) = delete;

    long count() const noexcept;

private:
    long start;
    bool wasCounting;
};

// Counts the blocking lock calls (pthread_mutex_lock, pthread_rwlock_rdlock
// and pthread_rwlock_wrlock, which JUCE's critical sections and std::mutex
// use) the calling thread makes while it lives; try-locks are not counted.
// Counted where no sanitizer intercepts the lock calls itself; elsewhere the
// count stays 0.
class LockCount
{
public:
    LockCount() noexcept;
    ~LockCount();

    LockCount (const LockCount&) = delete;
    LockCount& operator= (const LockCount&) = delete;

    long count() const noexcept;

    // Whether lock calls are counted in this build.
    static bool counts() noexcept;

private:
    long start;
    bool wasCounting;
};
} // namespace brevalon::test
