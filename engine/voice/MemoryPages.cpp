#include "engine/voice/MemoryPages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#if defined(__linux__)
    #include <sched.h>
    #include <sys/mman.h>
    #include <unistd.h>
#endif

namespace brevalon
{
namespace memorypages
{
namespace
{
    // How many processors this thread may run on (helpers on the same one
    // would only take turns with it).
    unsigned usableProcessors() noexcept
    {
#if defined(__linux__)
        cpu_set_t set;
        CPU_ZERO (&set);
        if (::sched_getaffinity (0, sizeof (set), &set) == 0)
            return static_cast<unsigned> (std::max (CPU_COUNT (&set), 1));
#endif
        return std::max (std::thread::hardware_concurrency(), 1u);
    }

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

    // Runs work on the calling thread and on up to helpersWanted helper
    // threads (at most three, and one fewer than the processors this thread
    // may run on), returning when every one has returned. A helper that cannot
    // be started leaves its share to the threads there are.
    //
    // The helpers set to work together, once all are started: starting a
    // thread maps its stack, which waits for the process's memory map while
    // another thread brings pages in (that holds the map for reading), so a
    // helper that began at once held up the start of the next, and the
    // calling thread spent most of a pass starting threads.
    template <typename Work>
    void runOnHelpers (std::size_t helpersWanted, const Work& work) noexcept
    {
        constexpr std::size_t maxHelpers = 3;
        std::thread helpers[maxHelpers];
        std::atomic<bool> allStarted { false };
        const auto helper = [&allStarted, &work]() noexcept
        {
            allStarted.wait (false);
            work();
        };
        const auto wanted = std::min<std::size_t> ({ maxHelpers, helpersWanted, std::size_t { usableProcessors() } - 1 });
        for (std::size_t h = 0; h < wanted; ++h)
        {
            try
            {
                helpers[h] = std::thread (helper);
            }
            catch (...)
            {
                break;
            }
        }
        allStarted.store (true);
        allStarted.notify_all();
        work();
        for (auto& helper : helpers)
            if (helper.joinable())
                helper.join();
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

        // Memory that is there already (a heap block used before) is left
        // alone: asking for it again costs nearly as much as a fresh page.
        // Only the runs of pages that are not there are asked for.
        const auto populate = [populateWrite] (std::uintptr_t first, std::uintptr_t last) noexcept
        {
            if (::madvise (reinterpret_cast<void*> (first), last - first, populateWrite) != 0)
                touchPages (first, last); // an older kernel: page by page
        };
        constexpr std::size_t pagesPerLook = 4096;
        unsigned char present[pagesPerLook];
        for (auto chunk = wholeBegin; chunk < wholeEnd; chunk += pagesPerLook * step)
        {
            const auto chunkEnd = std::min<std::uintptr_t> (wholeEnd, chunk + pagesPerLook * step);
            const auto pages = static_cast<std::size_t> ((chunkEnd - chunk) / step);
            if (::mincore (reinterpret_cast<void*> (chunk), chunkEnd - chunk, present) != 0)
            {
                populate (chunk, chunkEnd);
                continue;
            }
            for (std::size_t page = 0; page < pages;)
            {
                if ((present[page] & 1u) != 0)
                {
                    ++page;
                    continue;
                }
                auto last = page + 1;
                while (last < pages && (present[last] & 1u) == 0)
                    ++last;
                populate (chunk + page * step, chunk + last * step);
                page = last;
            }
        }
        return;
    }
#endif
    touchPages (begin, end);
}

void makeAllPresent (const Range* ranges, std::size_t count) noexcept
{
    if (ranges == nullptr || count == 0)
        return;

    // The work is shared out by 2 MB windows of the address space: the pages
    // of one window hang off one page table, whose lock every fault and
    // populate in the window takes. Threads that took turns inside a window
    // (many small blocks side by side, such as the voices) would queue on
    // that lock; one thread per window works undisturbed.
    constexpr std::size_t windowBytes = std::size_t { 2 } << 20;
    constexpr std::size_t sharedFrom = std::size_t { 8 } << 20; // below this a thread costs more than it saves

    std::size_t total = 0;
    for (std::size_t r = 0; r < count; ++r)
        total += ranges[r].data != nullptr ? ranges[r].bytes : 0;

    // Pieces that lie in one window each, in address order; windows[w] is
    // the first piece of window w's run (windows.back() the end).
    std::vector<Range> pieces;
    std::vector<std::size_t> windows;
    if (total >= sharedFrom)
    {
        try
        {
            pieces.reserve (total / windowBytes + 2 * count);
            for (std::size_t r = 0; r < count; ++r)
            {
                if (ranges[r].data == nullptr || ranges[r].bytes == 0)
                    continue;
                auto address = reinterpret_cast<std::uintptr_t> (ranges[r].data);
                const auto end = address + ranges[r].bytes;
                while (address < end)
                {
                    const auto windowEnd = std::min<std::uintptr_t> (end, (address / windowBytes + 1) * windowBytes);
                    pieces.push_back ({ reinterpret_cast<const void*> (address), static_cast<std::size_t> (windowEnd - address) });
                    address = windowEnd;
                }
            }
            std::sort (pieces.begin(), pieces.end(),
                       [] (const Range& a, const Range& b) { return a.data < b.data; });
            for (std::size_t i = 0; i < pieces.size(); ++i)
                if (i == 0 || reinterpret_cast<std::uintptr_t> (pieces[i].data) / windowBytes
                                  != reinterpret_cast<std::uintptr_t> (pieces[i - 1].data) / windowBytes)
                    windows.push_back (i);
            windows.push_back (pieces.size());
        }
        catch (...)
        {
            windows.clear();
        }
    }

    if (windows.size() < 3 || usableProcessors() < 2)
    {
        for (std::size_t r = 0; r < count; ++r)
            makePresent (ranges[r].data, ranges[r].bytes);
        return;
    }

    // Windows are taken in turn; two neighbours that share a page each touch
    // a byte of their own there.
    const auto windowCount = windows.size() - 1;
    std::atomic<std::size_t> next { 0 };
    const auto work = [&pieces, &windows, &next, windowCount]() noexcept
    {
        for (auto w = next.fetch_add (1); w < windowCount; w = next.fetch_add (1))
            for (auto i = windows[w]; i < windows[w + 1]; ++i)
                makePresent (pieces[i].data, pieces[i].bytes);
    };

    runOnHelpers (windowCount - 1, work);
}

void shareOut (std::size_t count, const std::function<void (std::size_t)>& work)
{
    constexpr std::size_t run = 16;
    if (count == 0)
        return;

    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> stopped { false };
    std::exception_ptr failure;
    std::atomic_flag failureTaken = ATOMIC_FLAG_INIT;
    const auto share = [&]() noexcept
    {
        for (auto first = next.fetch_add (run); first < count && ! stopped.load(); first = next.fetch_add (run))
        {
            const auto end = std::min (count, first + run);
            try
            {
                for (auto i = first; i < end && ! stopped.load(); ++i)
                    work (i);
            }
            catch (...)
            {
                stopped.store (true);
                if (! failureTaken.test_and_set())
                    failure = std::current_exception();
            }
        }
    };

    const auto runs = (count + run - 1) / run;
    runOnHelpers (runs - 1, share);
    if (failure != nullptr)
        std::rethrow_exception (failure);
}

namespace
{
    // From this size on a block is mapped pages of its own.
    constexpr std::size_t mappedFrom = 64 * 1024;
} // namespace

void* allocateZeroed (std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
#if defined(__linux__)
    if (bytes >= mappedFrom)
    {
        void* mapped = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        return mapped;
    }
#endif
    void* zeroed = std::calloc (bytes, 1);
    if (zeroed == nullptr)
        throw std::bad_alloc();
    return zeroed;
}

void releaseZeroed (void* data, std::size_t bytes) noexcept
{
    if (data == nullptr)
        return;
#if defined(__linux__)
    if (bytes >= mappedFrom)
    {
        ::munmap (data, bytes);
        return;
    }
#endif
    std::free (data);
}
} // namespace memorypages

void ZeroedFloats::assignZeros (std::size_t count)
{
    if (count == size())
    {
        if (count > 0)
            std::memset (block.data(), 0, block.size());
        return;
    }
    block = ZeroedBlock();
    if (count == 0)
        return;
    if (count > std::numeric_limits<std::size_t>::max() / sizeof (float))
        throw std::bad_alloc();
    block = ZeroedBlock (count * sizeof (float));
}

void ZeroedFloats::makePresent() const noexcept
{
    const auto whole = block.pages();
    memorypages::makeAllPresent (&whole, 1);
}
} // namespace brevalon
