/*
 * Writes a stack trace to a log file when the process gets a fatal signal, then lets that signal
 * end the process. installCrashHandler() does in advance the work a signal handler must not do,
 * such as building paths and finding the time zone, and leaves the results in prepared.
 * handleSignal() lets the first crash through to writeCrashRecord(), which formats into a static
 * buffer and writes with plain system calls. Code added to that path must not allocate or lock,
 * since the crash may have interrupted either.
 */
#include "engine/processor/CrashLog.h"

#include "platform/Platform.h"
#include "platform/StackTrace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace brevalon::crashlog
{
namespace
{
    constexpr int maxFrames = 128;
    constexpr int signalsHandled[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };

    // Everything the handler needs, prepared before any crash.
    struct Prepared
    {
        char folder[4096] {};
        char file[4096] {};
        long utcOffsetSeconds = 0;
        std::atomic<bool> ready { false };
    };

    Prepared prepared;
    std::atomic<bool> handlerInstalled { false };
    // Set by the first crash and left set, so a second one, even inside the record writer, skips
    // the record and goes on to end the process.
    std::atomic_flag crashing = ATOMIC_FLAG_INIT;
    std::mutex installLock;
    // In the order of signalsHandled. Only uninstalling uses them; the handler falls back to
    // SIG_DFL.
    struct sigaction previousActions[std::size (signalsHandled)] {}; // guarded by installLock
    alignas (16) char alternateStack[64 * 1024];

    // Output of one record: a fixed buffer written out with write(2) when full.
    struct RecordWriter
    {
        int fd = -1;
        char buffer[8192];
        size_t used = 0;

        // write() may take only part of the buffer, so the loop goes on from done. After an error
        // other than EINTR the rest is dropped, and the buffer can be filled again either way.
        void flush() noexcept
        {
            size_t done = 0;
            while (done < used)
            {
                const auto n = ::write (fd, buffer + done, used - done);
                if (n < 0)
                {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                done += (size_t) n;
            }
            used = 0;
        }

        void text (const char* s) noexcept
        {
            for (; *s != 0; ++s)
            {
                if (used == sizeof (buffer))
                    flush();
                buffer[used++] = *s;
            }
        }

        void decimal (unsigned long long v) noexcept
        {
            // A 64-bit value has at most 20 digits. They come out lowest first and are reversed
            // below; the do loop gives 0 its one digit.
            char digits[24];
            int n = 0;
            do
            {
                digits[n++] = (char) ('0' + v % 10);
                v /= 10;
            } while (v != 0);
            char out[24];
            for (int i = 0; i < n; ++i)
                out[i] = digits[n - 1 - i];
            out[n] = 0;
            text (out);
        }

        void hex (unsigned long long v) noexcept
        {
            char digits[24];
            int n = 0;
            do
            {
                digits[n++] = "0123456789abcdef"[v & 15];
                v >>= 4;
            } while (v != 0);
            char out[24];
            for (int i = 0; i < n; ++i)
                out[i] = digits[n - 1 - i];
            out[n] = 0;
            text (out);
        }
    };

    // Static, so its 8 KiB buffer takes no room on the 64 KiB signal stack.
    RecordWriter writer;

    void copyPath (char* destination, size_t size, const juce::String& path)
    {
        std::memset (destination, 0, size);
        const auto* utf8 = path.toRawUTF8();
        const auto length = std::strlen (utf8);
        // A path that does not fit with its final zero is left empty, not cut short, so no wrong
        // file is opened.
        if (length < size)
            std::memcpy (destination, utf8, length);
    }

    void prepare()
    {
        const auto file = crashLogFile();
        copyPath (prepared.folder, sizeof (prepared.folder), file.getParentDirectory().getFullPathName());
        copyPath (prepared.file, sizeof (prepared.file), file.getFullPathName());

        const std::time_t now = std::time (nullptr);
        std::tm local {};
        if (localtime_r (&now, &local) != nullptr)
            prepared.utcOffsetSeconds = local.tm_gmtoff;

        platform::prepareStackCapture();
        // Last, so that a thread that reads true also sees the finished paths and offset.
        prepared.ready.store (true, std::memory_order_release);
    }

    // mkdir -p on the prepared folder, with async-signal-safe calls only.
    void makeFolder() noexcept
    {
        // Works on a copy, because each slash becomes a zero for a moment. The loop starts at 1 to
        // skip the root slash; /a/b/c makes /a and /a/b in the loop and /a/b/c after it. mkdir
        // fails on folders that exist already, which is ignored.
        char path[sizeof (prepared.folder)];
        std::memcpy (path, prepared.folder, sizeof (path));
        for (size_t i = 1; i < sizeof (path) && path[i] != 0; ++i)
        {
            if (path[i] == '/')
            {
                path[i] = 0;
                (void) ::mkdir (path, 0755);
                path[i] = '/';
            }
        }
        (void) ::mkdir (path, 0755);
    }

    void handleSignal (int signalNumber, siginfo_t*, void*)
    {
        if (! crashing.test_and_set())
            writeCrashRecord();

        // Back to the default action, which ends the process: at once, or when
        // this handler returns and the signal (or the fault) comes again.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset (&fallback.sa_mask);
        sigaction (signalNumber, &fallback, nullptr);
        raise (signalNumber);
    }
} // namespace

juce::File crashLogFile()
{
    return platform::programFolder().getChildFile ("Logs").getChildFile ("brevalon-crash.log");
}

// Returns the length without the final zero; text that does not fit is cut off. Second 0 gives "1
// Jan 1970 12:00:00am".
int formatCrashTime (juce::int64 localSeconds, char* buffer, int size) noexcept
{
    if (buffer == nullptr || size <= 0)
        return 0;

    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    // Civil date from a day count (the algorithm of Howard Hinnant's date library).
    juce::int64 days = localSeconds / 86400;
    juce::int64 secondsOfDay = localSeconds % 86400;
    // Division rounds toward zero, so times before 1970 need a step back: -1 becomes day -1,
    // second 86399.
    if (secondsOfDay < 0)
    {
        secondsOfDay += 86400;
        --days;
    }
    // Counts from 1 March of year 0, so the leap day falls at the end of a year.
    const juce::int64 z = days + 719468;
    const juce::int64 era = (z >= 0 ? z : z - 146096) / 146097;
    const juce::int64 dayOfEra = z - era * 146097;
    const juce::int64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const juce::int64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months from March: 0 is March, 10 is January. Day 306 of such a year gives 1532 / 153 = 10,
    // hence day 1, month 1.
    const juce::int64 mp = (5 * dayOfYear + 2) / 153;
    const juce::int64 day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const juce::int64 month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the shifted year, so they belong to the next calendar year.
    const juce::int64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    const int hours = (int) (secondsOfDay / 3600);
    const int minutes = (int) (secondsOfDay / 60 % 60);
    const int seconds = (int) (secondsOfDay % 60);
    const int hours12 = hours % 12 == 0 ? 12 : hours % 12;

    int length = 0;
    const auto put = [&] (char c)
    {
        if (length < size - 1)
            buffer[length++] = c;
    };
    const auto number = [&] (juce::int64 v, int minimumDigits)
    {
        char digits[24];
        int n = 0;
        const bool negative = v < 0;
        auto u = (unsigned long long) (negative ? -v : v);
        do
        {
            digits[n++] = (char) ('0' + u % 10);
            u /= 10;
        } while (u != 0 || n < minimumDigits);
        if (negative)
            put ('-');
        while (n > 0)
            put (digits[--n]);
    };

    number (day, 1);
    put (' ');
    for (const char* m = months[(int) month - 1]; *m != 0; ++m)
        put (*m);
    put (' ');
    number (year, 1);
    put (' ');
    number (hours12, 1);
    put (':');
    number (minutes, 2);
    put (':');
    number (seconds, 2);
    put (hours >= 12 ? 'p' : 'a');
    put ('m');
    buffer[length] = 0;
    return length;
}

void writeCrashRecord() noexcept
{
    // The handler is set only after prepare() has run, so this serves direct calls.
    if (! prepared.ready.load (std::memory_order_acquire))
        prepare();

    void* frames[maxFrames];
    const int count = platform::captureStack (frames, maxFrames);

    timespec now {};
    clock_gettime (CLOCK_REALTIME, &now);
    char when[64];
    formatCrashTime ((juce::int64) now.tv_sec + prepared.utcOffsetSeconds, when, (int) sizeof (when));

    makeFolder();
    int fd = -1;
    do
        fd = ::open (prepared.file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return; // the record is lost

    writer.fd = fd;
    writer.used = 0;
    writer.text ("Brevalon crashed at ");
    writer.text (when);
    writer.text ("\r\n\r\n");

    for (int i = 0; i < count; ++i)
    {
        platform::FrameSymbol symbol;
        // A frame that cannot be looked up is left out, but the others keep their numbers, so a
        // gap shows where it was.
        if (! platform::lookUpFrame (frames[i], symbol))
            continue;
        writer.decimal ((unsigned long long) i);
        writer.text (": ");
        writer.text (symbol.module);
        writer.text (": ");
        writer.text (symbol.symbol != nullptr ? symbol.symbol : "??");
        writer.text (" + 0x");
        writer.hex ((unsigned long long) symbol.displacement);
        writer.text ("\r\n");
    }

    writer.text ("\r\n----------------------------------------\r\n");
    // The last part of the record is still in the buffer and would be lost without this.
    writer.flush();
    ::close (fd);
    writer.fd = -1;
}

bool installCrashHandler()
{
    const std::lock_guard guard (installLock);
    if (handlerInstalled.load())
        return true;

    // Before the signals are hooked, so that the handler finds its paths ready.
    prepare();

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof (alternateStack);
    stack.ss_flags = 0;
    (void) sigaltstack (&stack, nullptr); // lets a stack overflow of this thread be recorded too

    struct sigaction action {};
    action.sa_sigaction = handleSignal;
    // SA_ONSTACK makes the handler run on alternateStack; without it a stack overflow would leave
    // it no room to run.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset (&action.sa_mask);
    for (size_t i = 0; i < std::size (signalsHandled); ++i)
        sigaction (signalsHandled[i], &action, &previousActions[i]);

    handlerInstalled.store (true);
    return true;
}

bool isCrashHandlerInstalled() noexcept
{
    return handlerInstalled.load();
}

void testing::uninstallCrashHandler()
{
    const std::lock_guard guard (installLock);
    if (! handlerInstalled.load())
        return;

    for (size_t i = 0; i < std::size (signalsHandled); ++i)
        sigaction (signalsHandled[i], &previousActions[i], nullptr);

    // Only after the old actions are back, so the handler is no longer set when its data is marked
    // unready. Clearing crashing lets a later installation record again.
    prepared.ready.store (false, std::memory_order_release);
    crashing.clear();
    handlerInstalled.store (false);
}
} // namespace brevalon::crashlog
