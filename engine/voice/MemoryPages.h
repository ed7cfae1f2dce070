#pragma once

// Memory the audio thread will use is made present before it runs: a page the
// kernel has not handed over yet costs a fault (and a cleared page) at its
// first touch, which must never happen inside an audio callback. Asking the
// kernel for a whole range in one call costs about half of touching it page
// by page, and leaves what the memory holds unchanged.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace brevalon
{
namespace memorypages
{
// Makes every page that [data, data + bytes) touches present and writable.
// The contents stay as they are. Message thread (or any thread but the audio
// thread), never while another thread writes the range. Pages already present
// are left as they are, so the range should be memory that has been written
// or not touched at all since it was allocated (memory that was only read may
// stand on the kernel's shared zero page, which a first write still replaces).
// The end pieces of pages shared with other objects are written with their own
// values.
void makePresent (const void* data, std::size_t bytes) noexcept;

struct Range
{
    const void* data = nullptr;
    std::size_t bytes = 0;
};

// The same for several ranges at once: tens of megabytes are shared out in
// pieces among the calling thread and up to three helper threads (no more
// than the processors the thread may run on allow), and the call returns when
// every page of every range is present (without helpers, when none can be
// started or the thread is tied to one processor, the calling thread does it
// all).
void makeAllPresent (const Range* ranges, std::size_t count) noexcept;

// Calls work (i) for every i in [0, count), shared out in runs of neighbouring
// indices among the calling thread and up to three helper threads (as
// makeAllPresent shares its pages), returning when all are done. For work
// that writes only memory of its own, such as objects made in blocks whose
// pages are present. If a call throws, no thread starts another and the first
// exception is thrown here once every thread has stopped (the calls that
// returned are done; the caller knows which by what they wrote).
void shareOut (std::size_t count, const std::function<void (std::size_t)>& work);

// bytes of memory that read as zeros and that nothing has written yet: a
// large block is fresh pages straight from the kernel, whatever the heap holds
// or has held (the heap hands a large block back from memory it had before,
// cleared by writing every byte, once a large block has been freed), a small
// one comes zeroed from the heap. Null for no bytes; throws std::bad_alloc
// when the memory cannot be had. Give it back with releaseZeroed and the same
// bytes.
void* allocateZeroed (std::size_t bytes);
void releaseZeroed (void* data, std::size_t bytes) noexcept;
} // namespace memorypages

// A block of bytes that reads as zeros (memorypages::allocateZeroed), given
// back when it goes.
class ZeroedBlock
{
public:
    ZeroedBlock() noexcept = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit ZeroedBlock (std::size_t bytes) : block (memorypages::allocateZeroed (bytes)), length (bytes) {}
    ~ZeroedBlock() { memorypages::releaseZeroed (block, length); }

    ZeroedBlock (ZeroedBlock&& other) noexcept : block (other.block), length (other.length)
    {
        other.block = nullptr;
        other.length = 0;
    }
    ZeroedBlock& operator= (ZeroedBlock&& other) noexcept
    {
        ZeroedBlock gone (std::move (*this));
        block = other.block;
        length = other.length;
        other.block = nullptr;
        other.length = 0;
        return *this;
    }

    void* data() const noexcept { return block; }
    std::size_t size() const noexcept { return length; }
    memorypages::Range pages() const noexcept { return { block, length }; }

private:
    void* block = nullptr;
    std::size_t length = 0;
};

// A block of floats that reads as zeros (memorypages::allocateZeroed): a large
// block comes as fresh pages that the kernel hands over cleared, so nothing
// is written to make it zero; makePresent() then brings its pages in at once.
class ZeroedFloats
{
public:
    ZeroedFloats() noexcept = default;

    ZeroedFloats (const ZeroedFloats&) = delete;
    ZeroedFloats& operator= (const ZeroedFloats&) = delete;

    // count zeros: a new block when the count changes, else the same block
    // cleared. Throws std::bad_alloc when the memory cannot be had.
    void assignZeros (std::size_t count);
    // Brings in every page of the block (see memorypages::makeAllPresent).
    void makePresent() const noexcept;

    float* data() noexcept { return static_cast<float*> (block.data()); }
    const float* data() const noexcept { return static_cast<const float*> (block.data()); }
    std::size_t size() const noexcept { return block.size() / sizeof (float); }
    bool empty() const noexcept { return block.size() == 0; }

private:
    ZeroedBlock block;
};
} // namespace brevalon
