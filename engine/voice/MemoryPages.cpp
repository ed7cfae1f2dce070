#include "engine/voice/MemoryPages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
    #include <sys/mman.h>
    #include <unistd.h>
#endif

namespace brevalon
{
namespace memorypages
{
namespace
{
    std::size_t pageSize() noexcept
    {
#if defined(__linux__)
        static const std::size_t size = []
        {
            const long reported = ::sysconf (_SC_PAGESIZE);
            return reported > 0 ? static_cast<std::size_t> (reported) : std::size_t { 4096 };
        }();
        return size;
#else
        return 4096;
#endif
    }

    // Reads and writes back one byte of every page, which brings each in as
    // a write would (the contents stay as they are).
    void touchPages (std::uintptr_t first, std::uintptr_t end) noexcept
    {
        const auto step = pageSize();
        for (auto address = first; address < end; address = (address / step + 1) * step)
        {
            auto* byte = reinterpret_cast<volatile unsigned char*> (address);
            *byte = *byte;
        }
    }
} // namespace

void makePresent (const void* data, std::size_t bytes) noexcept
{
    if (data == nullptr || bytes == 0)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t> (data);
    const auto end = begin + bytes;
#if defined(__linux__)
   #if defined(MADV_POPULATE_WRITE)
    constexpr int populateWrite = MADV_POPULATE_WRITE;
   #else
    constexpr int populateWrite = 23; // Linux 5.14 and later
   #endif
    const auto step = pageSize();
    const auto wholeBegin = (begin + step - 1) / step * step;
    const auto wholeEnd = end / step * step;
    if (wholeEnd > wholeBegin)
    {
        // The pieces of pages at the two ends may share their page with other
        // objects: those are touched, the whole pages between asked for.
        touchPages (begin, wholeBegin);
        touchPages (wholeEnd, end);
        if (::madvise (reinterpret_cast<void*> (wholeBegin), wholeEnd - wholeBegin, populateWrite) == 0)
            return;
        // An older kernel: page by page.
    }
#endif
    touchPages (begin, end);
}
} // namespace memorypages

void ZeroedFloats::Free::operator() (float* p) const noexcept { std::free (p); }

void ZeroedFloats::assignZeros (std::size_t count)
{
    if (count == length)
    {
        if (length > 0)
            std::memset (block.get(), 0, length * sizeof (float));
        return;
    }
    block.reset();
    length = 0;
    if (count == 0)
        return;
    auto* fresh = static_cast<float*> (std::calloc (count, sizeof (float)));
    if (fresh == nullptr)
        throw std::bad_alloc();
    block.reset (fresh);
    length = count;
}

void ZeroedFloats::makePresent() const noexcept { memorypages::makePresent (block.get(), length * sizeof (float)); }
} // namespace brevalon
