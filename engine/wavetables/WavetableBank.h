#pragma once

#include "engine/wavetables/WaveTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace brevalon
{
// Milliseconds of the steady clock (nanoseconds since its epoch / 1,000,000).
std::int64_t steadyNowMs() noexcept;

// The process-wide store of the 73 band-limited wavetables. Tables are built on
// demand off the audio thread by one builder thread per registered processor,
// published through atomic pointers, and retired after about 10 s without use.
//
// Readers (voices) never lock: getOrRequest loads the published record, or flags
// the slot and returns null (the oscillator plays silence until it is built). Every
// build makes a new record with its own sample memory; a retired record keeps its
// content and memory for at least 2 s, so a reader that loaded it just before the
// retirement never sees it change or vanish.
class WavetableBank
{
public:
    static constexpr int slotCount = 73;
    static constexpr int builderPauseMs = 5;
    static constexpr int evictionEveryCycles = 50;
    static constexpr std::int64_t retireAfterMs = 10000;
    static constexpr std::int64_t releaseAfterMs = 2000;

    using Clock = std::function<std::int64_t()>;
    using LogLine = std::function<void (const juce::String&)>;
    using FrameSource = std::function<std::vector<float> (int slot)>;
    using ThreadStarter = std::function<std::thread (std::function<void()> body)>;

    // What a bank is made of. Every field left empty takes the product's own
    // behaviour; tests replace the clock, the raw frames, the thread start and the log.
    struct Options
    {
        Clock nowMs;             // steadyNowMs
        FrameSource makeFrames;  // generateWaveFrames of the slot's wave
        ThreadStarter startThread; // std::thread running the body
        LogLine logLine;         // juce::Logger::writeToLog
    };

    // One registered processor.
    struct User
    {
        const std::atomic<std::int32_t>* selectedWaves = nullptr; // three indices, oscillators 1 to 3
        std::atomic<bool> stop { false };
        std::thread thread; // not joinable when the builder could not be started
        std::atomic<bool> builderRunning { false }; // thread started and not yet told to stop
        std::atomic<bool> builderEnded { false };   // the thread's body has returned
    };

    // The process-wide bank, created on first use.
    static WavetableBank& instance();

    WavetableBank();
    explicit WavetableBank (Options options);

    // Stops and joins the builder threads of users that were never unregistered
    // and of those still ending, so that no thread is left joinable at exit,
    // then frees every table.
    ~WavetableBank();

    // Registers a processor: selectedWaves points at its three atomic wave indices
    // and must stay valid until unregisterUser. Starts the registration's builder
    // thread. When the thread cannot be started the registration stays valid
    // without one (tables then come from other builders or buildNow) and one line
    // goes to logLine (or to the bank's log when logLine is empty). Never throws;
    // returns null only when even the registration record cannot be allocated.
    User* registerUser (const std::atomic<std::int32_t>* selectedWaves, LogLine logLine = {}) noexcept;

    // Tells the registration's builder thread to stop, removes the registration
    // and sets user to null, without waiting for a build in progress: that build
    // finishes and is published on the builder thread, which the bank joins
    // once it has ended (at a later registration or unregistration, or when the
    // bank goes). A processor that goes never waits for a wave it started.
    void unregisterUser (User*& user) noexcept;

    // Asks for a build of the slot (clamped to 0..72). Never blocks; any thread.
    void request (int slot) noexcept;

    // The published table of the slot, or null after flagging the slot for a build.
    // Never blocks: the reading path of the voices, and the path any per-frame
    // caller (such as a wave picture) should take, repainting once it returns a table.
    const WaveTable* getOrRequest (int slot) noexcept;

    // Marks the slot used now and returns its table, building it on the calling
    // thread when it is not published (the offline audio callback, one-off editor
    // needs). Blocks for a whole build when the table is missing, so it must stay
    // off real-time and per-frame paths. Null only when memory runs out.
    const WaveTable* buildNow (int slot) noexcept;

    // The builders' build: returns the published table at once, else builds and
    // publishes it under the slot's lock (a concurrent builder of the same slot
    // waits and takes the result, so the generator runs once per build).
    const WaveTable* buildSlot (int slot) noexcept;

    // One eviction pass: stamps every user's selected waves as used, retires
    // published tables unused for at least 10 s, and frees retired memory at least
    // 2 s old.
    void evictUnused (std::int64_t nowMs) noexcept;

    // The body of every builder thread: 5 ms rounds taking requests, an eviction
    // pass every 50th round, until the user's stop flag is set.
    void builderThread (User* user) noexcept;

    // Read-only views, for diagnostics and tests.
    const WaveTable* published (int slot) const noexcept; // no request is made
    bool isRequested (int slot) const noexcept;
    std::int64_t lastUseMs (int slot) const noexcept;
    std::size_t retiredCount() const noexcept;
    bool hasBuilderThread() const noexcept; // some registration has a running builder

private:
    // One build's record together with the sample memory it points at.
    struct BuiltTable
    {
        WaveTable table;
        std::vector<float> storage;
    };

    struct Retired
    {
        std::unique_ptr<BuiltTable> table;
        std::int64_t retiredAtMs = 0;
    };

    static int clampSlot (int slot) noexcept { return slot < 0 ? 0 : (slot >= slotCount ? slotCount - 1 : slot); }
    std::int64_t now() const noexcept;
    void log (const LogLine& preferred, const juce::String& text) const noexcept;
    static void stopAndJoin (User& user) noexcept;
    // Joins and deletes the stopped registrations whose builder has ended.
    void reapEndedBuilders() noexcept;

    Options options;

    std::array<std::unique_ptr<BuiltTable>, slotCount> current;      // guarded by slotMutex
    std::array<std::atomic<const WaveTable*>, slotCount> publishedTables {};
    std::array<std::atomic<bool>, slotCount> requested {};
    mutable std::array<std::mutex, slotCount> slotMutex;
    std::array<std::atomic<std::int64_t>, slotCount> lastUse {};

    mutable std::mutex usersMutex;
    std::vector<User*> users;
    std::vector<User*> ending; // unregistered, their builder not yet joined (under usersMutex)

    mutable std::mutex retiredMutex;
    std::vector<Retired> retired;

    JUCE_DECLARE_NON_COPYABLE (WavetableBank)
};
} // namespace brevalon
