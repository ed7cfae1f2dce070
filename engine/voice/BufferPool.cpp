/*
 * One allocation is cut into equal aligned blocks, and a flag per block alone decides whether it
 * is taken. acquire claims a flag first and clears the block afterwards; release works the flag's
 * index out from the address and drops it.
 */
#include "engine/voice/BufferPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace brevalon
{
namespace
{
    constexpr std::size_t alignment = 32;
    constexpr std::size_t zeroPiece = 16 * 1024;
} // namespace

// Members initialise in declaration order, so storage can be sized from count and bytesPerBlock. A
// request for 100 bytes becomes 128, and 0 becomes 32.
BufferPool::BufferPool (int blockCountToMake, std::size_t blockBytesToMake)
    : count (std::max (0, blockCountToMake)),
      bytesPerBlock ((std::max<std::size_t> (blockBytesToMake, 1) + alignment - 1) / alignment * alignment),
      storage (static_cast<std::size_t> (count) * bytesPerBlock + alignment),
      taken (new std::atomic<uint8_t>[static_cast<std::size_t> (std::max (count, 1))])
{
    auto* first = static_cast<std::byte*> (storage.data());
    const auto address = reinterpret_cast<std::uintptr_t> (first);
    // Steps up to the next multiple of 32: an address 8 past one moves by 24, an aligned one by 0.
    // The step is at most 31 bytes, which the slack in storage covers.
    base = first + ((alignment - address % alignment) % alignment);
    for (int i = 0; i < count; ++i)
        taken[static_cast<std::size_t> (i)].store (0, std::memory_order_relaxed);
}

BufferPool::~BufferPool() = default;

memorypages::Range BufferPool::pages() const noexcept
{
    return { base, static_cast<std::size_t> (count) * bytesPerBlock };
}

float* BufferPool::acquire() noexcept
{
    calls.fetch_add (1, std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        auto& flag = taken[static_cast<std::size_t> (i)];
        // A plain load passes over taken blocks without the cost of a compare-and-swap.
        if (flag.load (std::memory_order_relaxed) != 0)
            continue;
        uint8_t expected = 0;
        // Fails if another thread took the block since the load. Acquire order pairs with the
        // store in release, so the last holder's writes come before the clearing below.
        if (! flag.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            continue;
        auto* block = base + static_cast<std::size_t> (i) * bytesPerBlock;
        for (std::size_t offset = 0; offset < bytesPerBlock; offset += zeroPiece)
            std::memset (block + offset, 0, std::min (zeroPiece, bytesPerBlock - offset));
        return reinterpret_cast<float*> (block);
    }
    return nullptr;
}

bool BufferPool::owns (const void* block) const noexcept
{
    if (block == nullptr || count == 0)
        return false;
    const auto* p = static_cast<const std::byte*> (block);
    if (p < base || p >= base + static_cast<std::size_t> (count) * bytesPerBlock)
        return false;
    // A pointer into the middle of a block is refused, or release would free the block around it.
    return static_cast<std::size_t> (p - base) % bytesPerBlock == 0;
}

void BufferPool::release (const void* block) noexcept
{
    if (! owns (block))
        return;
    const auto index = static_cast<std::size_t> (static_cast<const std::byte*> (block) - base) / bytesPerBlock;
    taken[index].store (0, std::memory_order_release);
}

int BufferPool::takenCount() const noexcept
{
    // The flags are read one by one, so the sum is only approximate while other threads take or
    // return blocks.
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += taken[static_cast<std::size_t> (i)].load (std::memory_order_relaxed) != 0 ? 1 : 0;
    return n;
}
} // namespace brevalon
