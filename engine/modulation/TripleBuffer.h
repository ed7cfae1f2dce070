#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace brevalon
{
// A single-writer, single-reader hand-over of a fixed-size value with three
// copies. The writer fills its own back copy and publishes it with one atomic
// exchange; the reader takes the newest published copy with one atomic exchange
// and keeps it as its front copy until its next take. The three roles (front,
// middle, back) always name three different copies, so the writer never writes
// the copy the reader is using however often it publishes, and neither side
// ever waits or allocates.
template <typename Value>
class TripleBuffer
{
public:
    TripleBuffer() = default;
    TripleBuffer (const TripleBuffer&) = delete;
    TripleBuffer& operator= (const TripleBuffer&) = delete;

    // Writer: the copy to fill before publish(). It holds whatever was written
    // into it two or more publishes ago, so the writer rewrites it whole.
    Value& back() noexcept { return copies[(size_t) backIndex]; }

    // Writer: hands the back copy over as the newest value.
    void publish() noexcept
    {
        const auto previous = middle.exchange (backIndex | freshBit, std::memory_order_acq_rel);
        latestIndex = backIndex;
        backIndex = previous & indexMask;
    }

    // Writer (or any thread that is ordered with the writer): the value published
    // last. The writer never writes this copy before its next publish().
    const Value& latest() const noexcept { return copies[(size_t) latestIndex]; }

    // Reader: takes the newest published value when there is one; true when the
    // front copy changed. Wait-free: one load and at most one exchange.
    bool take() noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & freshBit) == 0)
            return false;

        const auto previous = middle.exchange (frontIndex, std::memory_order_acq_rel);
        frontIndex = previous & indexMask;
        return true;
    }

    // Reader: the copy taken last; it stays unchanged until the reader's next take().
    const Value& front() const noexcept { return copies[(size_t) frontIndex]; }

private:
    static constexpr std::uint32_t indexMask = 3;
    static constexpr std::uint32_t freshBit = 4;

    std::array<Value, 3> copies {};
    std::atomic<std::uint32_t> middle { 1 };
    std::uint32_t frontIndex = 0;  // reader only
    std::uint32_t backIndex = 2;   // writer only
    std::uint32_t latestIndex = 0; // writer only
};
} // namespace brevalon
