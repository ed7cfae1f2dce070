/*
 * Writes diagnostic lines to a log file by two routes. A direct call formats and appends its line
 * at once under `lock`, while the audio thread puts fixed-size reports into a bounded queue that a
 * background thread empties about ten times a second. All state sits in one process-wide Impl,
 * which install switches on and the destructor or resetForTesting switches off. Where both are
 * needed, `drainLock` is taken before `lock`, and the writer is joined with `lock` free because
 * its flush needs that lock. Crash records bypass all this.
 */
#include "engine/processor/DiagnosticsLog.h"

#include "engine/processor/CallbackStats.h"
#include "engine/processor/ClickDetector.h"
#include "engine/processor/CrashLog.h"
#include "engine/processor/SettingsFile.h"
#include "platform/Platform.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <variant>

namespace brevalon
{
namespace
{
    // A bounded queue for any number of writers and readers in which nobody ever
    // waits: a full queue refuses the value. Each cell carries a sequence number
    // that tells whether it is free for the writer or filled for the reader at
    // the current lap (the well-known bounded-queue design by Dmitry Vyukov).
    template <typename Value, size_t capacity>
    class LockFreeQueue
    {
        // position & mask equals position modulo capacity only for a power of two.
        static_assert ((capacity & (capacity - 1)) == 0, "capacity must be a power of two");

    public:
        LockFreeQueue()
        {
            for (size_t i = 0; i < capacity; ++i)
                cells[i].sequence.store (i, std::memory_order_relaxed);
        }

        // A writer first claims a position, then fills the cell. With 64 cells, position 0 finds
        // sequence 0, claims it and leaves 1 behind; a writer reaching position 64 before that
        // value is read still finds 1 there, so the difference is negative and the queue is full.
        bool push (const Value& value) noexcept
        {
            auto position = writePosition.load (std::memory_order_relaxed);
            Cell* cell = nullptr;
            for (;;)
            {
                cell = &cells[position & mask];
                const auto sequence = cell->sequence.load (std::memory_order_acquire);
                const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;
                if (difference == 0)
                {
                    // A failed exchange reloads position, so the loop goes on to the cell of the
                    // newer position. Relaxed order is enough because the cell's sequence, not
                    // this counter, hands the value over.
                    if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                        break;
                }
                else if (difference < 0)
                {
                    return false; // full
                }
                else
                {
                    position = writePosition.load (std::memory_order_relaxed);
                }
            }
            cell->value = value;
            cell->sequence.store (position + 1, std::memory_order_release);
            return true;
        }

        bool pop (Value& value) noexcept
        {
            auto position = readPosition.load (std::memory_order_relaxed);
            Cell* cell = nullptr;
            for (;;)
            {
                cell = &cells[position & mask];
                const auto sequence = cell->sequence.load (std::memory_order_acquire);
                // A filled cell holds position + 1. A smaller number means that no writer has
                // finished here on this lap, even if one has already claimed the cell.
                const auto difference = (std::intptr_t) sequence - (std::intptr_t) (position + 1);
                if (difference == 0)
                {
                    if (readPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                        break;
                }
                else if (difference < 0)
                {
                    return false; // empty
                }
                else
                {
                    position = readPosition.load (std::memory_order_relaxed);
                }
            }
            value = cell->value;
            // Frees the cell for the next lap: after position 0 of 64 it becomes 64, the very
            // position at which a writer comes back to this cell.
            cell->sequence.store (position + mask + 1, std::memory_order_release);
            return true;
        }

    private:
        static constexpr size_t mask = capacity - 1;

        struct Cell
        {
            std::atomic<size_t> sequence { 0 };
            Value value {};
        };

        std::array<Cell, capacity> cells;
        alignas (64) std::atomic<size_t> writePosition { 0 };
        alignas (64) std::atomic<size_t> readPosition { 0 };
    };

    using AudioEvent = std::variant<DropoutsReport, ClicksReport>;
} // namespace

struct DiagnosticsLog::Impl
{
    class Sink final : public AudioEventSink
    {
    public:
        explicit Sink (Impl& o) : owner (o) {}
        bool isActive() const noexcept override { return owner.loggingOn.load (std::memory_order_acquire); }
        void post (const DropoutsReport& report) noexcept override { owner.enqueue (AudioEvent (report)); }
        void post (const ClicksReport& report) noexcept override { owner.enqueue (AudioEvent (report)); }

    private:
        Impl& owner;
    };

    juce::CriticalSection lock; // guards the logger and every write
    std::unique_ptr<juce::FileLogger> logger;
    std::atomic<bool> loggingOn { false }; // mirrors logger != nullptr for lock-free readers

    LockFreeQueue<AudioEvent, 64> audioQueue;
    std::atomic<std::uint32_t> droppedEvents { 0 };
    std::mutex drainLock; // keeps the order of queued events when two threads flush at once
    Sink sink { *this };

    std::thread writer;
    std::mutex writerLock;
    std::condition_variable writerWake;
    bool writerStopping = false;

    // Runs on the audio thread, so a full queue costs the event rather than time; the loss is
    // counted and reported by the next flush.
    void enqueue (const AudioEvent& event) noexcept
    {
        if (! loggingOn.load (std::memory_order_acquire))
            return;
        if (! audioQueue.push (event))
            droppedEvents.fetch_add (1, std::memory_order_relaxed);
    }

    void writeEventAt (const juce::String& name, const juce::var& data, juce::int64 timeMillis)
    {
        const juce::ScopedLock sl (lock);
        if (logger == nullptr)
            return;
        auto* object = new juce::DynamicObject();
        object->setProperty ("t", timeMillis);
        object->setProperty ("event", name);
        object->setProperty ("data", data);
        logger->logMessage (juce::JSON::toString (juce::var (object), true, 15));
    }

    // Pops everything queued and writes it with the time the report carries, not the time of
    // writing. Without a logger the events are consumed and vanish. It must not be called with
    // `lock` held, since another flush may own `drainLock` and be waiting for `lock`.
    void flush()
    {
        const std::lock_guard drain (drainLock);
        AudioEvent event;
        while (audioQueue.pop (event))
        {
            if (const auto* dropouts = std::get_if<DropoutsReport> (&event))
                writeEventAt ("dropouts", dropoutsPayload (*dropouts), dropouts->timeMillis);
            else if (const auto* clicks = std::get_if<ClicksReport> (&event))
                writeEventAt ("clicks", clicksPayload (*clicks), clicks->timeMillis);
        }
        // Reading and zeroing in one step keeps a loss counted meanwhile for the next flush.
        if (const auto dropped = droppedEvents.exchange (0, std::memory_order_relaxed); dropped > 0)
        {
            const juce::ScopedLock sl (lock);
            if (logger != nullptr)
                logger->logMessage ("DiagnosticsLog: " + juce::String ((juce::int64) dropped)
                                    + " events from the audio thread were lost because the queue was full");
        }
    }

    // Call with `lock` held, once a logger exists.
    void startWriter()
    {
        if (writer.joinable())
            return;
        {
            // Cleared so that a writer started after an earlier stopWriter does not quit at once.
            const std::lock_guard guard (writerLock);
            writerStopping = false;
        }
        writer = std::thread ([this]
        {
            juce::Thread::setCurrentThreadName ("Brevalon log writer");
            std::unique_lock guard (writerLock);
            while (! writerStopping)
            {
                writerWake.wait_for (guard, std::chrono::milliseconds (100), [this] { return writerStopping; });
                // Unlocked during the file work so that stopWriter can set its flag meanwhile. A
                // stop set at that moment ends the loop without another flush, which is why the
                // callers of stopWriter flush once more after the join.
                guard.unlock();
                flush();
                guard.lock();
            }
        });
    }

    void stopWriter()
    {
        if (! writer.joinable())
            return;
        {
            const std::lock_guard guard (writerLock);
            writerStopping = true;
        }
        writerWake.notify_all();
        writer.join();
    }
};

DiagnosticsLog::DiagnosticsLog()
    : impl (std::make_unique<Impl>())
{
}

DiagnosticsLog::~DiagnosticsLog()
{
    // The writer must be joined before Impl goes, since destroying a joinable std::thread ends the
    // program, and the last flush needs the logger still in place.
    impl->stopWriter();
    impl->flush();
    const juce::ScopedLock sl (impl->lock);
    impl->loggingOn.store (false, std::memory_order_release);
    impl->logger.reset();
}

DiagnosticsLog& DiagnosticsLog::instance()
{
    static DiagnosticsLog log;
    return log;
}

void DiagnosticsLog::install()
{
    // The crash handler belongs to the standalone program; inside a host the
    // host's own crash handling must stay in charge.
    if (settingsfile::isStandalone())
        installCrashHandler();

    auto& d = *instance().impl;
    const juce::ScopedLock sl (d.lock);
    if (d.logger != nullptr)
        return;

    const auto value = platform::environmentVariable ("BREVALON_LOG").value_or (juce::String());
    if (value.isEmpty() || value == "0")
        return;

    // The size limit applies when the logger is created: older text beyond 4 MB is cut then, and
    // the file may grow past it afterwards.
    d.logger = std::make_unique<juce::FileLogger> (logFolder().getChildFile ("brevalon.log"),
                                                   "Brevalon", (juce::int64) 4 * 1024 * 1024);
    d.loggingOn.store (true, std::memory_order_release);
    d.startWriter();
}

void DiagnosticsLog::writeLine (const juce::String& text)
{
    auto& d = *instance().impl;
    const juce::ScopedLock sl (d.lock);
    if (d.logger != nullptr)
        d.logger->logMessage (text);
}

// Goes to the file at once while audio events wait in the queue, so the "t" values in the file
// need not ascend.
void DiagnosticsLog::writeEvent (const juce::String& name, const juce::var& data)
{
    instance().impl->writeEventAt (name, data, juce::Time::currentTimeMillis());
}

juce::File DiagnosticsLog::logFolder()
{
    auto folder = platform::programFolder().getChildFile ("Logs");
    folder.createDirectory();
    return folder;
}

void DiagnosticsLog::writeCrashLog (void*)
{
    crashlog::writeCrashRecord();
}

bool DiagnosticsLog::installCrashHandler()
{
    return crashlog::installCrashHandler();
}

bool DiagnosticsLog::isLogging() noexcept
{
    return instance().impl->loggingOn.load (std::memory_order_acquire);
}

AudioEventSink& DiagnosticsLog::audioEvents() noexcept
{
    return instance().impl->sink;
}

void DiagnosticsLog::flushAudioEvents()
{
    instance().impl->flush();
}

void DiagnosticsLog::resetForTesting()
{
    auto& d = *instance().impl;
    d.stopWriter();
    d.flush();
    const juce::ScopedLock sl (d.lock);
    d.loggingOn.store (false, std::memory_order_release);
    d.logger.reset();
    // Reports that slip in between the flush and the switch-off are thrown away here, together
    // with the loss count, so the next install starts empty.
    AudioEvent discarded;
    while (d.audioQueue.pop (discarded)) {}
    d.droppedEvents.store (0);
}
} // namespace brevalon
