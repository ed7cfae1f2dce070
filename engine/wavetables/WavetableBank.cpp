/*
 * Builds wave tables on request and hands them out as plain pointers, one atomic per slot. A
 * request only sets a flag; a builder thread takes the flag, builds under the slot's mutex and
 * publishes the pointer. Each registered user brings a builder, but the flags and tables are
 * shared, so one builder serves the requests of all users. Tables that go unused are first
 * unpublished and kept as retired, then freed by a later pass, so a pointer from the bank is good
 * for a limited time and has to be fetched again.
 */
#include "engine/wavetables/WavetableBank.h"

#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WavetableBuilding.h"

#include <algorithm>
#include <chrono>

namespace brevalon
{
std::int64_t steadyNowMs() noexcept
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return (std::int64_t) (std::chrono::duration_cast<std::chrono::nanoseconds> (sinceEpoch).count() / 1000000);
}

WavetableBank& WavetableBank::instance()
{
    static WavetableBank bank;
    return bank;
}

WavetableBank::WavetableBank() : WavetableBank (Options {})
{
}

// Callbacks left empty get their defaults here, so the rest of the bank calls them without
// testing.
WavetableBank::WavetableBank (Options chosen) : options (std::move (chosen))
{
    if (! options.nowMs)
        options.nowMs = [] { return steadyNowMs(); };

    if (! options.makeFrames)
        options.makeFrames = [] (int slot)
        { return generateWaveFrames (waveIds[(std::size_t) slot], waveFrameCounts[(std::size_t) slot]); };

    if (! options.startThread)
        options.startThread = [] (std::function<void()> body) { return std::thread (std::move (body)); };

    if (! options.logLine)
        options.logLine = [] (const juce::String& text) { juce::Logger::writeToLog (text); };
}

WavetableBank::~WavetableBank()
{
    // A processor that was never unregistered must not leave its builder running
    // (or joinable) past the bank.
    std::vector<User*> remaining;
    {
        const std::lock_guard<std::mutex> lock (usersMutex);
        remaining.swap (users);
        remaining.insert (remaining.end(), ending.begin(), ending.end());
        ending.clear();
    }

    // All builders are told to stop before the first join, so their last cycles and pauses overlap
    // instead of adding up. The joins run without usersMutex, because a builder inside evictUnused
    // needs that mutex to finish.
    for (auto* user : remaining)
        user->stop.store (true, std::memory_order_release);

    for (auto* user : remaining)
    {
        stopAndJoin (*user);
        delete user;
    }
}

std::int64_t WavetableBank::now() const noexcept
{
    // The clock can be a supplied function that throws; leaving this noexcept method with an
    // exception would end the process, so the steady clock steps in.
    try
    {
        return options.nowMs();
    }
    catch (...)
    {
        return steadyNowMs();
    }
}

void WavetableBank::log (const LogLine& preferred, const juce::String& text) const noexcept
{
    try
    {
        if (preferred)
            preferred (text);
        else
            options.logLine (text);
    }
    catch (...)
    {
        // A failing log never reaches the caller.
    }
}

void WavetableBank::stopAndJoin (User& user) noexcept
{
    user.stop.store (true, std::memory_order_release);
    user.builderRunning.store (false, std::memory_order_release);

    if (! user.thread.joinable())
        return;

    try
    {
        // A thread cannot join itself, so a call that arrives on the builder detaches it instead.
        if (user.thread.get_id() == std::this_thread::get_id())
            user.thread.detach();
        else
            user.thread.join();
    }
    catch (...)
    {
        // Destroying a std::thread that is still joinable terminates the process, so a failed join
        // ends in a detach.
        if (user.thread.joinable())
            user.thread.detach();
    }
}

// The bank keeps the pointer, not the values: selectedWaves must lead to three atomics that live
// until unregisterUser has returned. The user stays registered even when its thread cannot start;
// its requests are then met by buildNow or by another user's builder.
WavetableBank::User* WavetableBank::registerUser (const std::atomic<std::int32_t>* selectedWaves, LogLine logLine) noexcept
{
    User* user = nullptr;

    try
    {
        user = new User();
        user->selectedWaves = selectedWaves;
        const std::lock_guard<std::mutex> lock (usersMutex);
        users.push_back (user);
    }
    catch (...)
    {
        // If the allocation itself failed, user is still null and the delete does nothing; if
        // push_back failed, the list is unchanged and holds no dangling pointer.
        delete user;
        log (logLine, "WavetableBank::registerUser: out of memory, the processor is not registered");
        return nullptr;
    }

    reapEndedBuilders();

    try
    {
        user->thread = options.startThread ([this, user]
                                            {
                                                builderThread (user);
                                                // This is the last access of the thread to user. Set
                                                // any earlier, reapEndedBuilders could start a join
                                                // that has to wait for the builder.
                                                user->builderEnded.store (true, std::memory_order_release);
                                            });
        user->builderRunning.store (user->thread.joinable(), std::memory_order_release);
    }
    catch (const std::exception& e)
    {
        log (logLine, juce::String ("WavetableBank::registerUser: could not start a builder thread - ") + e.what()
                          + "; tables are built only on demand");
    }
    catch (...)
    {
        log (logLine, "WavetableBank::registerUser: could not start a builder thread; tables are built only on demand");
    }

    return user;
}

// Normally returns without waiting for the builder, which may be in the middle of a build or a
// pause: the user moves to the ending list and is joined and deleted later.
void WavetableBank::unregisterUser (User*& user) noexcept
{
    if (user == nullptr)
        return;

    user->stop.store (true, std::memory_order_release);
    user->builderRunning.store (false, std::memory_order_release);

    bool waitsForItsBuilder = false;
    try
    {
        const std::lock_guard<std::mutex> lock (usersMutex);
        // An eviction pass reads selectedWaves under this same mutex, so once the user is off the
        // list and the lock is released, no pass touches the caller's atomics again.
        users.erase (std::remove (users.begin(), users.end(), user), users.end());
        if (user->thread.joinable() && user->thread.get_id() != std::this_thread::get_id())
        {
            // The flag follows the push_back, so if that throws, the user is joined and deleted
            // below rather than lost.
            ending.push_back (user);
            waitsForItsBuilder = true;
        }
    }
    catch (...)
    {
        // No room to keep it: joined here, as below.
    }

    if (! waitsForItsBuilder)
    {
        stopAndJoin (*user);
        delete user;
    }
    user = nullptr;
    // The builder just stopped has often not ended yet; a later register or unregister call, or
    // the destructor, then collects it.
    reapEndedBuilders();
}

void WavetableBank::reapEndedBuilders() noexcept
{
    std::vector<User*> ended;
    try
    {
        const std::lock_guard<std::mutex> lock (usersMutex);
        const auto firstEnded = std::stable_partition (ending.begin(), ending.end(), [] (const User* user)
                                                       { return ! user->builderEnded.load (std::memory_order_acquire); });
        // Copied before erasing: if the copy runs out of memory, the ending list still holds every
        // user.
        ended.assign (firstEnded, ending.end());
        ending.erase (firstEnded, ending.end());
    }
    catch (...)
    {
        return; // the next call, or the bank's end, joins them
    }

    for (auto* user : ended)
    {
        stopAndJoin (*user); // its body has returned: the join does not wait
        delete user;
    }
}

void WavetableBank::request (int slot) noexcept
{
    requested[(std::size_t) clampSlot (slot)].store (true, std::memory_order_release);
}

// Takes no lock and builds nothing. A null result means the caller should ask again later;
// repeated requests before the builder comes round merge into one flag. Reading does not refresh
// lastUse, so a table stays published through being selected by a registered user or through
// buildNow.
const WaveTable* WavetableBank::getOrRequest (int slot) noexcept
{
    const auto index = (std::size_t) clampSlot (slot);
    if (const auto* table = publishedTables[index].load (std::memory_order_acquire))
        return table;

    requested[index].store (true, std::memory_order_release);
    return nullptr;
}

const WaveTable* WavetableBank::buildNow (int slot) noexcept
{
    slot = clampSlot (slot);
    // Stamped even when the table already exists, so that an eviction pass rechecking the slot
    // under its mutex sees the new use.
    lastUse[(std::size_t) slot].store (now(), std::memory_order_relaxed);
    return buildSlot (slot);
}

// Returns null when the build fails. The builder has cleared the request by then, so nothing is
// tried again until someone asks anew.
const WaveTable* WavetableBank::buildSlot (int slot) noexcept
{
    slot = clampSlot (slot);
    const auto index = (std::size_t) slot;

    if (const auto* table = publishedTables[index].load (std::memory_order_acquire))
        return table;

    try
    {
        const std::lock_guard<std::mutex> lock (slotMutex[index]);

        // Another thread may have built the slot while this one waited for the mutex. The mutex is
        // per slot, so different waves can be built at the same time.
        if (const auto* table = publishedTables[index].load (std::memory_order_acquire))
            return table;

        // Stamped before publishing; with an old stamp, an eviction pass could retire the new
        // table at once.
        lastUse[index].store (now(), std::memory_order_relaxed);

        // Every build gets a record of its own: a retired record and its samples
        // stay untouched until they are freed, whatever is built later.
        auto built = std::make_unique<BuiltTable>();
        {
            // The frame count comes from the data itself: 131072 floats / 2048 give 64 frames.
            const std::vector<float> raw = options.makeFrames (slot);
            makeWaveTable (raw, (int) (raw.size() / (std::size_t) rawFrameLength), waveInterpolatesFrames (slot),
                           built->storage, built->table);
        }

        current[index] = std::move (built);
        const WaveTable* table = &current[index]->table;
        // The release store pairs with the acquire loads of the readers: whoever sees the pointer
        // also sees the finished record and samples. Moving the unique_ptr above leaves the record
        // at its address.
        publishedTables[index].store (table, std::memory_order_release);
        return table;
    }
    catch (const std::exception& e)
    {
        log ({}, juce::String ("WavetableBank::buildSlot: could not build wave ") + waveIds[index] + " - " + e.what());
    }
    catch (...)
    {
        log ({}, juce::String ("WavetableBank::buildSlot: could not build wave ") + waveIds[index]);
    }
    return nullptr;
}

void WavetableBank::evictUnused (std::int64_t nowMs) noexcept
{
    // A wave that any registered processor selects counts as used now.
    {
        const std::lock_guard<std::mutex> lock (usersMutex);
        for (const auto* user : users)
        {
            if (user->selectedWaves == nullptr)
                continue;
            for (int oscillator = 0; oscillator < 3; ++oscillator)
            {
                const int wave = clampSlot (user->selectedWaves[oscillator].load (std::memory_order_relaxed));
                lastUse[(std::size_t) wave].store (nowMs, std::memory_order_relaxed);
            }
        }
    }

    const auto unused = [this, nowMs] (std::size_t index)
    {
        return publishedTables[index].load (std::memory_order_acquire) != nullptr
               && nowMs - lastUse[index].load (std::memory_order_relaxed) >= retireAfterMs;
    };

    for (std::size_t index = 0; index < (std::size_t) slotCount; ++index)
    {
        // This first check takes no lock, so the pass does not wait for builds in slots it would
        // leave alone anyway.
        if (! unused (index))
            continue;

        try
        {
            const std::lock_guard<std::mutex> slotLock (slotMutex[index]);
            if (! unused (index)) // another pass or a use came first
                continue;

            // Lock order is slot mutex, then retiredMutex; new code that needs both must keep it.
            const std::lock_guard<std::mutex> retiredLock (retiredMutex);
            retired.reserve (retired.size() + 1); // the record must never be freed early
            publishedTables[index].store (nullptr, std::memory_order_release);
            retired.push_back ({ std::move (current[index]), nowMs });
        }
        catch (...)
        {
            // Without room to keep it, the table simply stays published.
        }
    }

    const std::lock_guard<std::mutex> lock (retiredMutex);
    // A reader that fetched its pointer just before retirement can go on using it until the record
    // is releaseAfterMs old.
    std::erase_if (retired, [nowMs] (const Retired& entry) { return nowMs - entry.retiredAtMs >= releaseAfterMs; });
}

void WavetableBank::builderThread (User* user) noexcept
{
    std::int64_t cycle = 0;

    // The stop flag is read once per cycle, so stopping can take as long as all pending builds
    // plus one pause.
    while (! user->stop.load (std::memory_order_acquire))
    {
        for (int slot = 0; slot < slotCount; ++slot)
            if (requested[(std::size_t) slot].exchange (false, std::memory_order_acq_rel))
                buildSlot (slot);

        // Each builder counts its own cycles, so passes come more often with more users and can
        // overlap; evictUnused rechecks each slot under its mutex for that reason.
        if (++cycle % evictionEveryCycles == 0)
            evictUnused (now());

        std::this_thread::sleep_for (std::chrono::milliseconds (builderPauseMs));
    }
}

const WaveTable* WavetableBank::published (int slot) const noexcept
{
    // Unlike getOrRequest, this leaves no request behind when the slot is empty.
    return publishedTables[(std::size_t) clampSlot (slot)].load (std::memory_order_acquire);
}

bool WavetableBank::isRequested (int slot) const noexcept
{
    return requested[(std::size_t) clampSlot (slot)].load (std::memory_order_acquire);
}

std::int64_t WavetableBank::lastUseMs (int slot) const noexcept
{
    return lastUse[(std::size_t) clampSlot (slot)].load (std::memory_order_relaxed);
}

std::size_t WavetableBank::retiredCount() const noexcept
{
    const std::lock_guard<std::mutex> lock (retiredMutex);
    return retired.size();
}

bool WavetableBank::hasBuilderThread() const noexcept
{
    const std::lock_guard<std::mutex> lock (usersMutex);
    return std::any_of (users.begin(), users.end(), [] (const User* user)
                        { return user->builderRunning.load (std::memory_order_acquire); });
}
} // namespace brevalon
