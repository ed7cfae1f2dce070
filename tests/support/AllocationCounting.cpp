// Replaces the program's allocation functions with counting ones. Link this
// file only into the test programs that check the real-time rules; counting is
// off unless a thread holds an AllocationCount.

#include "support/AllocationCounting.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

// Without a sanitizer (which brings its own allocator) the C allocation
// functions are counted too: JUCE's containers grow through realloc, not
// through operator new.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BREVALON_COUNTS_MALLOC 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define BREVALON_COUNTS_MALLOC 0
 #endif
#endif
#if ! defined(BREVALON_COUNTS_MALLOC)
 #if defined(__GLIBC__)
  #define BREVALON_COUNTS_MALLOC 1
 #else
  #define BREVALON_COUNTS_MALLOC 0
 #endif
#endif

namespace
{
// Only a thread that asked is counted: the wavetable builder and the other
// threads of the program allocate as they please.
thread_local bool countingThisThread = false;
thread_local long allocationsOfThisThread = 0;

void countAllocation() noexcept
{
    if (countingThisThread)
        ++allocationsOfThisThread;
}

// operator new counts itself only when malloc does not.
void countNew() noexcept
{
    if (! BREVALON_COUNTS_MALLOC)
        countAllocation();
}

void* allocate (std::size_t size)
{
    countNew();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countNew();
    const auto a = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    void* p = nullptr;
    if (posix_memalign (&p, a, size == 0 ? a : size) == 0)
        return p;
    throw std::bad_alloc();
}

void* allocateOrNull (std::size_t size) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

#if BREVALON_COUNTS_MALLOC
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }
    void* calloc (std::size_t count, std::size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }
    void* realloc (void* p, std::size_t size)
    {
        countAllocation();
        return __libc_realloc (p, size);
    }
    void* memalign (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }
    int posix_memalign (void** out, std::size_t alignment, std::size_t size)
    {
        countAllocation();
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }
    void free (void* p) { __libc_free (p); }
}
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace brevalon::test
{
AllocationCount::AllocationCount() noexcept
    : start (allocationsOfThisThread), wasCounting (countingThisThread)
{
    countingThisThread = true;
}

AllocationCount::~AllocationCount()
{
    countingThisThread = wasCounting;
}

long AllocationCount::count() const noexcept
{
    return allocationsOfThisThread - start;
}
} // namespace brevalon::test
