#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <memory>

namespace brevalon
{
struct DropoutsReport;
struct ClicksReport;

// A host's sample rate as the audio-thread measurements use it: one that is
// not a positive finite number counts as 0.
inline double usableRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 0.0;
}

// Where the audio thread's own measurements go. The audio thread only asks
// whether the sink is on and posts fixed-size records; it never waits, never
// allocates and never touches a file.
class AudioEventSink
{
public:
    virtual ~AudioEventSink() = default;
    virtual bool isActive() const noexcept = 0;
    virtual void post (const DropoutsReport& report) noexcept = 0;
    virtual void post (const ClicksReport& report) noexcept = 0;
};

// The process-wide log of text lines and structured events, and the crash log.
//
// The text log is off unless BREVALON_LOG is set to something other than "0"
// when a processor is built; it then appends to "brevalon.log" in logFolder().
// Events are one JSON object a line with exactly "t" (milliseconds since 1970),
// "event" and "data". Events measured on the audio thread ("dropouts",
// "clicks") are posted through audioEvents() into a lock-free queue and written
// by a low-priority writer thread, so the audio thread never waits for the
// log's lock or its file.
class DiagnosticsLog
{
public:
    static DiagnosticsLog& instance();

    // Called by every processor constructor: installs the text logger when none
    // is installed and the environment asks for one. In the standalone program
    // (settingsfile::isStandalone) it also installs the crash handler; in the
    // plug-in the host's own crash handling stays in charge.
    static void install();

    // Appends one line (callers name the operation first) when logging is on.
    static void writeLine (const juce::String& text);

    // Appends one event line when logging is on.
    static void writeEvent (const juce::String& name, const juce::var& data);

    // "Brevalon/Logs" in the application-data folder, created on every call.
    static juce::File logFolder();

    // The body of the crash handler: appends one record with the time and the
    // crashing thread's stack to "brevalon-crash.log". Async-signal-safe once
    // installCrashHandler has run; the argument is not used.
    static void writeCrashLog (void* exceptionPointers);

    // Installs the crash handler for the rest of the process (once; later calls
    // do nothing). Meant for the standalone program only. True when installed.
    static bool installCrashHandler();

    // Whether a text logger is installed. Lock-free; safe on the audio thread.
    static bool isLogging() noexcept;

    // The sink of the audio thread's measurements: active while logging is on.
    static AudioEventSink& audioEvents() noexcept;

    // Writes out the queued audio-thread events now (the writer thread does this
    // every tenth of a second on its own).
    static void flushAudioEvents();

    // Tests only: removes the logger, stops the writer and empties the queue, so
    // that the next install reads the environment again.
    static void resetForTesting();

    ~DiagnosticsLog();
    DiagnosticsLog (const DiagnosticsLog&) = delete;
    DiagnosticsLog& operator= (const DiagnosticsLog&) = delete;

    struct Impl;

private:
    DiagnosticsLog();
    std::unique_ptr<Impl> impl;
};
} // namespace brevalon
