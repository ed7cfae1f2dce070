#pragma once

namespace brevalon::test
{
// Counts the mutexes the calling thread locks while it lives (pthread_mutex_lock,
// which JUCE's critical sections and std::mutex use), how many of those locks it
// found held by another thread and had to wait for, and which mutexes they were
// (the first 64 told apart). Try-locks are not counted: they never wait. Other
// threads are never counted.
class LockCount
{
public:
    static constexpr int maxKept = 64;

    LockCount() noexcept;
    ~LockCount();

    LockCount (const LockCount&) = delete;
    LockCount& operator= (const LockCount&) = delete;

    long acquisitions() const noexcept;
    long waits() const noexcept;

    // The distinct mutexes locked so far, in the order first locked.
    int distinctLocks() const noexcept;
    const void* lock (int index) const noexcept;

private:
    long startAcquisitions, startWaits;
    int startKept;
    bool wasCounting;
};
} // namespace brevalon::test
