#pragma once

// Fixed-size blocks of zeroed memory that voices borrow while a note needs them
// (split stages, note combs). All blocks live in one allocation made when the
// pool is built; handing a block out or back is one compare-and-swap on its flag
// byte, so it is safe on the audio thread. The allocation comes zeroed and
// untouched (memorypages::allocateZeroed): an instance that never plays costs
// no memory traffic, and pages() tells where to bring the pages in before the
// audio thread needs them (the processor's preparation).

#include "engine/voice/MemoryPages.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace brevalon
{
class BufferPool
{
public:
    static constexpr std::size_t largeBlockBytes = 128 * 1024;
    static constexpr std::size_t smallBlockBytes = 16 * 1024;
    static constexpr int defaultBlockCount = 192;

    // blockBytes is rounded up to a multiple of 32 so that every block is
    // aligned to 32 bytes.
    BufferPool (int blockCount, std::size_t blockBytes);
    ~BufferPool();

    BufferPool (const BufferPool&) = delete;
    BufferPool& operator= (const BufferPool&) = delete;

    // The first free block (tried in order), zeroed, or null when all are taken.
    float* acquire() noexcept;
    // Hands a block back; anything that is not one of this pool's blocks is ignored.
    void release (const void* block) noexcept;

    int blockCount() const noexcept { return count; }
    std::size_t blockBytes() const noexcept { return bytesPerBlock; }
    int takenCount() const noexcept;
    bool owns (const void* block) const noexcept;
    // Where the blocks lie, to bring their pages in (memorypages::makePresent;
    // not on the audio thread, and not while it may hold blocks).
    memorypages::Range pages() const noexcept;
    // How often acquire has been called since construction (diagnostics).
    uint64_t acquireCalls() const noexcept { return calls.load (std::memory_order_relaxed); }

private:
    int count = 0;
    std::size_t bytesPerBlock = 0;
    ZeroedBlock storage; // count x bytesPerBlock + alignment slack
    std::byte* base = nullptr;
    std::unique_ptr<std::atomic<uint8_t>[]> taken;
    std::atomic<uint64_t> calls { 0 };
};
} // namespace brevalon
