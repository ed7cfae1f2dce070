// Pages brought in ahead of the audio thread: the contents stay, every page of
// the range is present afterwards, and zeroed blocks read as zeros whether
// they are new or cleared again.
#include "engine/voice/BufferPool.h"
#include "engine/voice/MemoryPages.h"
#include "tests/engine/voice/PageResidency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace
{
using brevalon::test::countPresentPages;

TEST (MemoryPages, MakesEveryPageOfARangePresentAndKeepsItsContents)
{
    // A fresh block of 8 MB: pages the kernel has not handed over yet. The
    // ranges start and end inside pages, and one lies inside a single page.
    constexpr std::size_t bytes = std::size_t { 8 } << 20;
    std::unique_ptr<unsigned char, decltype (&std::free)> block (static_cast<unsigned char*> (std::calloc (bytes, 1)),
                                                               &std::free);
    ASSERT_NE (block, nullptr);
    auto* data = block.get();
    for (std::size_t i = 0; i < bytes; i += 1021)
        data[i] = static_cast<unsigned char> (i * 7u + 1u); // written here and there, zeros between
    std::vector<unsigned char> before (data, data + bytes);

    const struct
    {
        std::size_t offset, length;
    } ranges[] = { { 0, bytes }, { 3, 100 }, { 4093, 5 }, { 12345, 3 * 4096 + 17 }, { 1, bytes - 2 } };
    for (const auto& range : ranges)
    {
        SCOPED_TRACE (testing::Message() << "offset " << range.offset << ", " << range.length << " bytes");
        brevalon::memorypages::makePresent (data + range.offset, range.length);
        EXPECT_TRUE (countPresentPages (data + range.offset, range.length).allPresent());
        EXPECT_EQ (std::memcmp (data, before.data(), bytes), 0);
    }

    // Nothing to do, and no fault, for an empty range or a null pointer.
    brevalon::memorypages::makePresent (static_cast<const void*> (nullptr), 4096);
    brevalon::memorypages::makePresent (data, 0);
}

// Many ranges at once, shared among threads when they are large: every page of
// every range is there afterwards and nothing in them changed, whether the
// ranges are few and small (done on the calling thread) or large and cut in
// pieces that start inside pages.
TEST (MemoryPages, MakesManyRangesPresentTogetherAndKeepsTheirContents)
{
    for (const std::size_t megabytes : { std::size_t { 1 }, std::size_t { 24 } })
    {
        SCOPED_TRACE (testing::Message() << megabytes << " MB");
        const std::size_t bytes = megabytes << 20;
        std::unique_ptr<unsigned char, decltype (&std::free)> first (static_cast<unsigned char*> (std::calloc (bytes, 1)),
                                                                   &std::free);
        std::unique_ptr<unsigned char, decltype (&std::free)> second (static_cast<unsigned char*> (std::calloc (bytes, 1)),
                                                                    &std::free);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        for (std::size_t i = 0; i < bytes; i += 4093)
        {
            first.get()[i] = static_cast<unsigned char> (i % 251u + 1u);
            second.get()[i] = static_cast<unsigned char> (i % 241u + 1u);
        }
        const std::vector<unsigned char> firstBefore (first.get(), first.get() + bytes);
        const std::vector<unsigned char> secondBefore (second.get(), second.get() + bytes);

        const brevalon::memorypages::Range ranges[] = { { first.get() + 5, bytes - 5 },
                                                        { nullptr, 4096 },
                                                        { second.get(), bytes - 3 },
                                                        { second.get(), 0 } };
        brevalon::memorypages::makeAllPresent (ranges, std::size (ranges));

        EXPECT_TRUE (countPresentPages (first.get() + 5, bytes - 5).allPresent());
        EXPECT_TRUE (countPresentPages (second.get(), bytes - 3).allPresent());
        EXPECT_EQ (std::memcmp (first.get(), firstBefore.data(), bytes), 0);
        EXPECT_EQ (std::memcmp (second.get(), secondBefore.data(), bytes), 0);
    }
    brevalon::memorypages::makeAllPresent (nullptr, 3); // no ranges: nothing to do
}

// Hundreds of small blocks side by side (as the voices lie on the heap), given
// out of address order: the threads share them out by where they lie, and
// still every page of every block is there and nothing in the blocks or in the
// bytes between them changed.
TEST (MemoryPages, MakesManySmallNeighbouringRangesPresentInAnyOrder)
{
    constexpr std::size_t blockBytes = 83 * 1024 + 40;
    constexpr std::size_t gap = 16;
    constexpr std::size_t blockCount = 400;
    constexpr std::size_t bytes = blockCount * (blockBytes + gap) + 4096;
    std::unique_ptr<unsigned char, decltype (&std::free)> heap (static_cast<unsigned char*> (std::calloc (bytes, 1)),
                                                              &std::free);
    ASSERT_NE (heap, nullptr);
    auto* data = heap.get();
    for (std::size_t i = 0; i < bytes; i += 4091)
        data[i] = static_cast<unsigned char> (i % 239u + 1u);
    const std::vector<unsigned char> before (data, data + bytes);

    std::vector<brevalon::memorypages::Range> ranges;
    for (std::size_t b = 0; b < blockCount; ++b)
        ranges.push_back ({ data + 8 + b * (blockBytes + gap), blockBytes });
    for (std::size_t i = 0; i + 1 < ranges.size(); i += 2)
        std::swap (ranges[i], ranges[ranges.size() - 1 - i]); // neither ascending nor descending
    brevalon::memorypages::makeAllPresent (ranges.data(), ranges.size());

    std::size_t absent = 0;
    for (const auto& range : ranges)
        absent += countPresentPages (range.data, range.bytes).allPresent() ? 0 : 1;
    EXPECT_EQ (absent, 0u) << "blocks with a page not present";
    EXPECT_EQ (std::memcmp (data, before.data(), bytes), 0);
}

// Work shared out among threads: every index is done once, however the count
// falls on the runs the threads take; a call that throws stops the others from
// starting more, and its exception comes back to the caller.
TEST (MemoryPages, SharesOutEveryIndexOnceAndBringsBackAFailure)
{
    for (const std::size_t count : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 16 }, std::size_t { 17 },
                                     std::size_t { 512 }, std::size_t { 1001 } })
    {
        SCOPED_TRACE (testing::Message() << count << " indices");
        std::vector<std::atomic<int>> calls (count);
        brevalon::memorypages::shareOut (count, [&] (std::size_t i) { calls[i].fetch_add (1); });
        std::size_t wrong = 0;
        for (const auto& c : calls)
            wrong += c.load() == 1 ? 0 : 1;
        EXPECT_EQ (wrong, 0u) << "indices not done exactly once";
    }

    struct Failure : std::runtime_error
    {
        Failure() : std::runtime_error ("no room") {}
    };
    std::vector<std::atomic<int>> calls (4000);
    EXPECT_THROW (brevalon::memorypages::shareOut (calls.size(),
                                                   [&] (std::size_t i)
                                                   {
                                                       if (i == 40)
                                                           throw Failure();
                                                       calls[i].fetch_add (1);
                                                   }),
                  Failure);
    std::size_t done = 0, twice = 0;
    for (const auto& c : calls)
    {
        done += c.load() > 0 ? 1 : 0;
        twice += c.load() > 1 ? 1 : 0;
    }
    EXPECT_EQ (twice, 0u);
    EXPECT_LT (done, calls.size() - 1) << "the threads went on after the failure";
}

TEST (MemoryPages, ZeroedFloatsReadAsZerosNewOrClearedAgain)
{
    brevalon::ZeroedFloats floats;
    EXPECT_TRUE (floats.empty());
    EXPECT_EQ (floats.data(), nullptr);
    floats.makePresent(); // nothing to bring in

    for (const std::size_t count : { std::size_t { 3 }, std::size_t { 1 } << 20, std::size_t { 1 } << 20, std::size_t { 1000 } })
    {
        SCOPED_TRACE (count);
        floats.assignZeros (count);
        ASSERT_EQ (floats.size(), count);
        ASSERT_NE (floats.data(), nullptr);
        floats.makePresent();
        EXPECT_TRUE (countPresentPages (floats.data(), count * sizeof (float)).allPresent());
        EXPECT_TRUE (std::all_of (floats.data(), floats.data() + count, [] (float x) { return x == 0.0f; }));
        std::iota (floats.data(), floats.data() + count, 1.0f); // dirty for the next round
    }

    floats.assignZeros (0);
    EXPECT_TRUE (floats.empty());
    EXPECT_EQ (floats.data(), nullptr);
}
// Once the heap has had a large block back, it hands later large blocks out
// of memory it had before and clears them by writing every byte, which brings
// every page in at once (tens of megabytes at a plug-in's construction). The
// zeroed blocks the voices and rings use must still be fresh pages that
// nothing wrote, whatever the heap held before.
TEST (MemoryPages, LargeZeroedBlocksAreUntouchedPagesWhateverTheHeapHeldBefore)
{
    constexpr std::size_t big = std::size_t { 24 } << 20;
    {
        // A large block given back, then one the heap keeps and that was written.
        auto* mapped = static_cast<volatile char*> (std::malloc (big));
        ASSERT_NE (mapped, nullptr);
        mapped[0] = 1;
        std::free (const_cast<char*> (mapped));
        auto* kept = static_cast<char*> (std::malloc (big / 2));
        ASSERT_NE (kept, nullptr);
        std::memset (kept, 1, big / 2);
        asm volatile ("" : : "r"(kept) : "memory");
        std::free (kept);
    }

    brevalon::ZeroedFloats floats;
    floats.assignZeros (big / 4 / sizeof (float));
    const auto floatPages = countPresentPages (floats.data(), floats.size() * sizeof (float));
    EXPECT_EQ (floatPages.present, 0u) << "of " << floatPages.total << " pages";
    floats.makePresent();
    EXPECT_TRUE (std::all_of (floats.data(), floats.data() + floats.size(), [] (float x) { return x == 0.0f; }));

    brevalon::BufferPool pool (48, brevalon::BufferPool::largeBlockBytes);
    const auto range = pool.pages();
    const auto poolPages = countPresentPages (range.data, range.bytes);
    EXPECT_EQ (poolPages.present, 0u) << "of " << poolPages.total << " pages";
    brevalon::memorypages::makeAllPresent (&range, 1);
    const auto* bytes = static_cast<const unsigned char*> (range.data);
    EXPECT_TRUE (std::all_of (bytes, bytes + range.bytes, [] (unsigned char b) { return b == 0; }));
}
} // namespace
