/*
 * Drives a WavetableBank with small generated tables, a clock the tests set by hand and no builder
 * thread unless a test asks for one. A slot goes from requested to built and published; a table
 * unused for ten seconds is retired, and its memory is freed two seconds later. Without a thread
 * the tests make these steps themselves through buildNow, buildSlot and evictUnused. A gate inside
 * the generator holds a build halfway, so that the behaviour of readers, other callers, leaving
 * users and the bank's destruction can be seen meanwhile.
 */
#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>

namespace brevalon
{
namespace
{
using namespace std::chrono_literals;

// Waits (briefly polling) until the condition holds; false after 10 s.
template <typename Condition>
bool eventually (Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (! condition())
    {
        // The condition is tried before the deadline, so one that already holds succeeds without
        // sleeping.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (1ms);
    }
    return true;
}

// Holds generator calls until released, and tells how many have arrived.
class Gate
{
public:
    // The arrival is counted and announced before the wait, which gives up the mutex so that
    // further threads can arrive. The wait ends after 10 s even without a release, so a test that
    // stops early does not leave a build hanging for good.
    void pass()
    {
        std::unique_lock<std::mutex> lock (mutex);
        ++arrived;
        changed.notify_all();
        changed.wait_for (lock, 10s, [this] { return open; });
    }

    bool waitForArrivals (int count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, 10s, [this, count] { return arrived >= count; });
    }

    void release()
    {
        // Setting open under the mutex keeps a waiter from missing the change between its check
        // and its sleep. The gate stays open afterwards, so later builds pass straight through.
        const std::lock_guard<std::mutex> lock (mutex);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool open = false;
};

// A bank on an injected clock with small, fast generated tables (two frames, each
// a sine whose amplitude encodes how many builds ran before it).
class BankTest : public ::testing::Test
{
protected:
    WavetableBank::Options options (bool withThreads = false)
    {
        // The callbacks hold a pointer to the fixture, so a bank made from these options must not
        // outlive it. The tests keep their banks as locals, which are gone before the fixture is.
        WavetableBank::Options o;
        o.nowMs = [this] { return clock.load(); };
        o.makeFrames = [this] (int slot)
        {
            // The first build gets amplitude 0.01 and the second 0.02, so a rebuilt table differs
            // from the one before. Both counters move before the gate, so they include a build
            // that is still held.
            const int build = ++builds;
            ++buildsOfSlot[(std::size_t) slot];
            if (gate != nullptr)
                gate->pass();
            std::vector<float> frames ((std::size_t) (2 * rawFrameLength));
            for (std::size_t i = 0; i < frames.size(); ++i)
                frames[i] = 0.01f * (float) build * (float) std::sin (6.283185307179586 * (double) i / rawFrameLength);
            return frames;
        };
        o.logLine = [this] (const juce::String& line)
        {
            const std::lock_guard<std::mutex> lock (logMutex);
            logged.add (line);
        };
        // The function handed over is never run and the empty thread is not joinable, so nothing
        // is built or evicted behind the test's back. With threads, the bank's default starter
        // stays in place.
        if (! withThreads)
            o.startThread = [] (std::function<void()>) { return std::thread(); };
        return o;
    }

    // Atomic because builder threads read the clock while a test sets it.
    std::atomic<std::int64_t> clock { 1000 };
    std::atomic<int> builds { 0 };
    std::array<std::atomic<int>, 73> buildsOfSlot {};
    // Not owned. It is set before any build starts and has to point to a live gate for as long as
    // builds can run.
    Gate* gate = nullptr;
    std::mutex logMutex;
    juce::StringArray logged;
};
} // namespace

TEST_F (BankTest, SlotIndicesAreClamped)
{
    WavetableBank bank (options());
    bank.request (-5);
    EXPECT_TRUE (bank.isRequested (0));
    bank.request (100);
    EXPECT_TRUE (bank.isRequested (72));
    EXPECT_FALSE (bank.isRequested (1));

    const auto* table = bank.buildNow (-1);
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (bank.published (0), table);
    EXPECT_EQ (bank.getOrRequest (-30), table);
    EXPECT_EQ (buildsOfSlot[0].load(), 1);
}

TEST_F (BankTest, MissingTableIsRequestedAndLaterPublished)
{
    WavetableBank bank (options());
    EXPECT_EQ (bank.getOrRequest (12), nullptr);
    EXPECT_TRUE (bank.isRequested (12));

    const auto* built = bank.buildSlot (12);
    ASSERT_NE (built, nullptr);
    EXPECT_EQ (bank.getOrRequest (12), built);
    // The frame count comes from the samples the generator returned, here two, while the crossfade
    // flag checked below comes from the slot number.
    EXPECT_EQ (built->frames, 2);
    EXPECT_FALSE (built->interpolateFrames);
    EXPECT_TRUE (bank.buildSlot (37)->interpolateFrames); // "formant-width"
    EXPECT_TRUE (bank.buildSlot (70)->interpolateFrames);
}

TEST_F (BankTest, BuildNowOnAPublishedSlotReturnsItAndRefreshesItsUse)
{
    WavetableBank bank (options());
    const auto* first = bank.buildNow (4);
    EXPECT_EQ (bank.lastUseMs (4), 1000);

    clock = 6000;
    EXPECT_EQ (bank.buildNow (4), first);
    EXPECT_EQ (bank.lastUseMs (4), 6000);
    EXPECT_EQ (buildsOfSlot[4].load(), 1);

    // Reading does not count as a use.
    clock = 9000;
    EXPECT_EQ (bank.getOrRequest (4), first);
    EXPECT_EQ (bank.lastUseMs (4), 6000);
}

TEST_F (BankTest, ConcurrentBuildNowRunsTheGeneratorOnce)
{
    Gate held;
    gate = &held;
    WavetableBank bank (options());

    // Declared after the bank, so it is destroyed first: futures from std::async wait for their
    // calls, and no caller is left inside a bank that is gone.
    std::vector<std::future<const WaveTable*>> callers;
    for (int i = 0; i < 8; ++i)
        callers.push_back (std::async (std::launch::async, [&bank] { return bank.buildNow (9); }));

    ASSERT_TRUE (held.waitForArrivals (1));
    std::this_thread::sleep_for (20ms); // let the other callers reach the slot's lock
    held.release();

    const WaveTable* first = callers.front().get();
    ASSERT_NE (first, nullptr);
    for (std::size_t i = 1; i < callers.size(); ++i)
        EXPECT_EQ (callers[i].get(), first);
    // Callers that waited for the slot's lock have to look for a published table again once they
    // hold it, or each would run the generator anew.
    EXPECT_EQ (buildsOfSlot[9].load(), 1);
}

TEST_F (BankTest, UnusedTablesRetireAfterTenSecondsAndAreFreedTwoSecondsLater)
{
    WavetableBank bank (options());
    bank.buildNow (3); // used at 1000
    bank.buildNow (8);
    clock = 5000;
    bank.buildNow (8); // used again at 5000

    // The limit is inclusive: slot 3, used at 1000, is 9999 ms old here and stays, and goes at
    // 11000 with exactly 10000 ms. Slot 8 was used again at 5000 and lasts until 15000.
    bank.evictUnused (10999);
    EXPECT_NE (bank.published (3), nullptr);
    bank.evictUnused (11000);
    EXPECT_EQ (bank.published (3), nullptr);
    EXPECT_NE (bank.published (8), nullptr);
    EXPECT_EQ (bank.retiredCount(), 1u);

    // Freeing counts from the retirement at 11000: 1999 ms are too few, 2000 are enough.
    bank.evictUnused (12999);
    EXPECT_EQ (bank.retiredCount(), 1u);
    bank.evictUnused (13000);
    EXPECT_EQ (bank.retiredCount(), 0u);

    bank.evictUnused (15000);
    EXPECT_EQ (bank.published (8), nullptr);
    EXPECT_EQ (bank.retiredCount(), 1u);

    // A retired slot builds again on demand.
    EXPECT_NE (bank.buildNow (3), nullptr);
    EXPECT_EQ (buildsOfSlot[3].load(), 2);
}

TEST_F (BankTest, SelectedWavesOfEveryUserAreKept)
{
    WavetableBank bank (options());
    std::array<std::atomic<std::int32_t>, 3> first { 5, 6, 6 };
    std::array<std::atomic<std::int32_t>, 3> second { 200, -1, 7 }; // clamped to 72 and 0
    auto* a = bank.registerUser (first.data());
    auto* b = bank.registerUser (second.data());

    for (const int slot : { 0, 5, 6, 7, 9, 72 })
        bank.buildNow (slot);

    // All six tables were last used at 1000 and are long overdue, so only a selection can keep
    // them. Slot 9 is the one nobody selected.
    bank.evictUnused (50000);
    for (const int slot : { 0, 5, 6, 7, 72 })
        EXPECT_NE (bank.published (slot), nullptr) << slot;
    EXPECT_EQ (bank.published (9), nullptr);

    // Once a processor goes, its waves are no longer kept.
    bank.unregisterUser (b);
    EXPECT_EQ (b, nullptr);
    bank.evictUnused (70000);
    EXPECT_EQ (bank.published (7), nullptr);
    EXPECT_NE (bank.published (5), nullptr);
    // The array first is declared after the bank and so destroyed before it; the user has to be
    // unregistered while the array still exists.
    bank.unregisterUser (a);
}

TEST_F (BankTest, EveryBuildGetsItsOwnRecordThatNeverChangesUnderAReader)
{
    WavetableBank bank (options());
    const WaveTable* old = bank.buildNow (2);
    ASSERT_NE (old, nullptr);
    const WaveTable copy = *old;
    const std::vector<float> samples (old->data, old->data + (std::size_t) old->frames * floatsPerFrame);

    bank.evictUnused (20000);
    ASSERT_EQ (bank.published (2), nullptr);

    // Rebuilt while a reader may still hold the old record: a new record with new
    // memory; the old one keeps every field and sample until it is freed.
    clock = 20500;
    const WaveTable* fresh = bank.buildNow (2);
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (fresh, old);
    EXPECT_NE (fresh->data, old->data);
    EXPECT_EQ (old->frames, copy.frames);
    EXPECT_EQ (old->data, copy.data);
    EXPECT_EQ (old->levelOffsets, copy.levelOffsets);
    EXPECT_EQ (std::memcmp (old->data, samples.data(), samples.size() * sizeof (float)), 0);
    EXPECT_NE (std::memcmp (fresh->data, samples.data(), samples.size() * sizeof (float)), 0);

    bank.evictUnused (21999);
    EXPECT_EQ (bank.retiredCount(), 1u);
    // This is the last point where old may be read; the next pass frees its memory.
    EXPECT_EQ (std::memcmp (old->data, samples.data(), samples.size() * sizeof (float)), 0);
    bank.evictUnused (22000);
    EXPECT_EQ (bank.retiredCount(), 0u);
    EXPECT_EQ (bank.published (2), fresh);
}

TEST_F (BankTest, NothingBlocksAReaderWhileASlotIsBeingBuilt)
{
    Gate held;
    gate = &held;
    WavetableBank bank (options());

    auto builder = std::async (std::launch::async, [&bank] { return bank.buildNow (11); });
    // Past this line the build is known to be inside the generator, so the reads below really do
    // meet a slot under construction.
    ASSERT_TRUE (held.waitForArrivals (1));

    // The slot's lock is held by the build; the per-frame and audio paths still
    // return at once.
    EXPECT_EQ (bank.getOrRequest (11), nullptr);
    EXPECT_EQ (bank.published (11), nullptr);
    EXPECT_TRUE (bank.isRequested (11));

    held.release();
    const auto* table = builder.get();
    EXPECT_EQ (bank.getOrRequest (11), table);
}

TEST_F (BankTest, BuilderThreadServesRequestsAndEvictsOnTheInjectedClock)
{
    WavetableBank bank (options (true));
    EXPECT_FALSE (bank.hasBuilderThread());

    std::array<std::atomic<std::int32_t>, 3> selected { 5, 5, 5 };
    auto* user = bank.registerUser (selected.data());
    ASSERT_NE (user, nullptr);
    EXPECT_TRUE (user->thread.joinable());
    EXPECT_TRUE (bank.hasBuilderThread());

    // Slot 5 is selected, but a selection alone keeps a table and does not ask for one; this call
    // makes the request.
    EXPECT_EQ (bank.getOrRequest (5), nullptr);
    bank.request (6);
    ASSERT_TRUE (eventually ([&] { return bank.published (5) != nullptr && bank.published (6) != nullptr; }));
    // Read as soon as the table is seen, so the request has to be cleared no later than the table
    // is published.
    EXPECT_FALSE (bank.isRequested (5));

    // Ten seconds later the unselected table goes at the next pass, the selected
    // one stays; two seconds after that the retired memory is freed.
    clock = 11000;
    ASSERT_TRUE (eventually ([&] { return bank.published (6) == nullptr; }));
    EXPECT_NE (bank.published (5), nullptr);
    // The clock stands still at 11000, so however many passes the builder makes, the retired table
    // cannot be freed yet.
    EXPECT_EQ (bank.retiredCount(), 1u);

    clock = 13000;
    ASSERT_TRUE (eventually ([&] { return bank.retiredCount() == 0; }));
    EXPECT_NE (bank.published (5), nullptr);

    bank.unregisterUser (user);
    EXPECT_EQ (user, nullptr);
    EXPECT_FALSE (bank.hasBuilderThread());
    EXPECT_EQ (buildsOfSlot[5].load(), 1);
}

// A processor that goes does not wait for the wave its builder is making: the
// build ends and is published on the builder thread, which a later
// registration joins, or the bank when it goes (which waits for the build).
TEST_F (BankTest, UnregisterLeavesTheBuildInProgressToFinishAndIsJoinedLater)
{
    for (const bool bankGoesFirst : { false, true })
    {
        SCOPED_TRACE (bankGoesFirst ? "the bank goes while the build runs" : "a new registration after the build");
        Gate held;
        gate = &held;
        auto bank = std::make_unique<WavetableBank> (options (true));
        std::array<std::atomic<std::int32_t>, 3> selected { 0, 0, 0 };
        auto* user = bank->registerUser (selected.data());

        bank->request (20);
        ASSERT_TRUE (held.waitForArrivals (1)); // the builder is inside the generator

        // Run on a thread of its own, so that an unregistration that waits for the build shows up
        // as a missed time limit.
        auto leaving = std::async (std::launch::async, [&] { bank->unregisterUser (user); });
        ASSERT_EQ (leaving.wait_for (5s), std::future_status::ready); // the gate is still closed
        EXPECT_EQ (user, nullptr);
        // The builder is still inside the generator at this point; a thread whose user has gone no
        // longer counts.
        EXPECT_FALSE (bank->hasBuilderThread());
        EXPECT_EQ (bank->published (20), nullptr);

        if (bankGoesFirst)
        {
            auto going = std::async (std::launch::async, [&] { bank.reset(); });
            // The short wait is expected to run out: the bank has to stay in its destructor until
            // the gate opens and the build ends.
            EXPECT_EQ (going.wait_for (30ms), std::future_status::timeout); // waits for the build
            held.release();
            going.get();
        }
        else
        {
            held.release();
            ASSERT_TRUE (eventually ([&] { return bank->published (20) != nullptr; }));
            auto* next = bank->registerUser (selected.data());
            ASSERT_NE (next, nullptr);
            EXPECT_TRUE (bank->hasBuilderThread());
            bank->unregisterUser (next);
            EXPECT_EQ (buildsOfSlot[20].load(), 1);
            bank.reset(); // no joinable thread is left behind
        }
        // The gate ends with this pass of the loop, so the pointer is cleared; the count starts
        // again for the second case.
        gate = nullptr;
        buildsOfSlot[20] = 0;
    }
}

TEST_F (BankTest, ABuilderThatCannotStartLeavesARegistrationThatStillWorks)
{
    const auto failing = [] (std::function<void()>) -> std::thread
    { throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again)); };
    // An int is not a std::exception, so a handler for that type alone would let it escape from
    // registerUser.
    const auto failingOddly = [] (std::function<void()>) -> std::thread { throw 42; };

    for (const auto& starter : { WavetableBank::ThreadStarter (failing), WavetableBank::ThreadStarter (failingOddly) })
    {
        auto o = options (true);
        o.startThread = starter;
        WavetableBank bank (o);
        logged.clear();

        std::array<std::atomic<std::int32_t>, 3> selected { 1, 2, 3 };
        WavetableBank::User* user = nullptr;
        EXPECT_NO_THROW (user = bank.registerUser (selected.data()));
        ASSERT_NE (user, nullptr);
        EXPECT_FALSE (user->thread.joinable());
        EXPECT_FALSE (bank.hasBuilderThread());
        ASSERT_EQ (logged.size(), 1);
        EXPECT_TRUE (logged[0].startsWith ("WavetableBank::registerUser: could not start a builder thread")) << logged[0];

        // No builder: requests wait, buildNow still builds, selections are still kept.
        bank.request (2);
        EXPECT_NE (bank.buildNow (1), nullptr);
        bank.evictUnused (60000);
        // The table was used at 1000 and would have gone by 60000; the selection still protects
        // it, although the registration has no thread.
        EXPECT_NE (bank.published (1), nullptr);
        EXPECT_TRUE (bank.isRequested (2));

        bank.unregisterUser (user);
        EXPECT_EQ (user, nullptr);
    }

    // A log line offered by the caller takes the message instead of the bank's.
    auto o = options (true);
    o.startThread = failing;
    WavetableBank bank (o);
    juce::StringArray own;
    logged.clear();
    auto* user = bank.registerUser (nullptr, [&own] (const juce::String& line) { own.add (line); });
    EXPECT_EQ (own.size(), 1);
    EXPECT_EQ (logged.size(), 0);
    bank.unregisterUser (user);
}

TEST_F (BankTest, DestroyingTheBankJoinsBuildersThatWereNeverUnregistered)
{
    // Declared outside the block so that it outlives the bank and the two builder threads that may
    // read it.
    std::array<std::atomic<std::int32_t>, 3> selected { 0, 0, 0 };
    {
        WavetableBank bank (options (true));
        bank.registerUser (selected.data());
        bank.registerUser (selected.data());
        bank.request (1);
        ASSERT_TRUE (eventually ([&] { return bank.published (1) != nullptr; }));
    } // a joinable thread left behind here would end the test program
    SUCCEED();
}

TEST (WavetableBankCatalogue, BuildsARealWaveAndThePublishedBankIsProcessWide)
{
    WavetableBank::Options o;
    // Only the thread starter is replaced, so the table comes from the real catalogue generator,
    // with its full 128 frames.
    o.startThread = [] (std::function<void()>) { return std::thread(); };
    WavetableBank bank (o);

    const auto* fm = bank.buildNow (4); // "fm", 128 frames
    ASSERT_NE (fm, nullptr);
    EXPECT_EQ (fm->frames, 128);
    EXPECT_FALSE (fm->interpolateFrames);
    EXPECT_TRUE (std::isfinite (fm->read (64.3f, 0.37f, 5)));
    EXPECT_GT (std::abs (fm->read (0.0f, 0.25f, 0)), 0.1f);

    EXPECT_EQ (&WavetableBank::instance(), &WavetableBank::instance());
}
} // namespace brevalon
