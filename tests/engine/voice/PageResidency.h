#pragma once

// How many of the pages a range touches are present in memory (mincore), for
// the tests of memory the audio thread must find ready.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace brevalon::test
{
struct PageCount
{
    std::size_t present = 0;
    std::size_t total = 0;
    bool allPresent() const noexcept { return total > 0 && present == total; }
};

inline PageCount countPresentPages (const void* data, std::size_t bytes)
{
    PageCount count;
    if (data == nullptr || bytes == 0)
        return count;
    const auto page = static_cast<std::uintptr_t> (::sysconf (_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t> (data) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t> (data) + bytes + page - 1) / page * page;
    std::vector<unsigned char> flags ((end - begin) / page);
    if (::mincore (reinterpret_cast<void*> (begin), end - begin, flags.data()) != 0)
        return count;
    count.total = flags.size();
    for (const auto flag : flags)
        count.present += (flag & 1u) != 0 ? 1u : 0u;
    return count;
}
} // namespace brevalon::test
