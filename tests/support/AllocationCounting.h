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
} // namespace brevalon::test
