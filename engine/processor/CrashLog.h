#pragma once

#include <juce_core/juce_core.h>

// The crash log "brevalon-crash.log": one record per crash, appended, each
//
//   Brevalon crashed at 5 Mar 2024 3:04:05pm CR LF
//   CR LF
//   0: module: symbol + 0x1f CR LF      (one line per frame that resolves)
//   ...
//   CR LF
//   ---------------------------------------- CR LF
//
// Symbol names are the linker's (mangled) names, since turning them into source
// names allocates. A frame whose module is known but whose symbol is not gives
// "?? + 0x" with its offset from the module's load address, ready for addr2line.
//
// The handler runs inside a signal handler, so everything it needs is prepared
// when it is installed: the file's path, the local time's offset from UTC, the
// unwinder and an alternate stack for the installing thread. While crashing it
// only formats into a fixed buffer and calls open, write, mkdir and close (and
// the loader's address lookup), then lets the signal take its default course.
namespace brevalon::crashlog
{
// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT once per
// process. True when it is installed (by this call or an earlier one).
bool installCrashHandler();

bool isCrashHandlerInstalled() noexcept;

// Appends one record for the calling thread. Async-signal-safe after
// installCrashHandler; called earlier, it first prepares what it needs.
void writeCrashRecord() noexcept;

// The crash log file inside DiagnosticsLog::logFolder (the folder is not created).
juce::File crashLogFile();

// Writes local time, given as seconds since 1970 in local time, as JUCE's default
// date-and-time text ("5 Mar 2024 3:04:05pm") into buffer with a terminating 0.
// Returns the length. Async-signal-safe.
int formatCrashTime (juce::int64 localSeconds, char* buffer, int size) noexcept;

namespace testing
{
    // Tests only: puts back the signal actions that were in place before the
    // handler was installed and forgets the prepared file, so that the next
    // installCrashHandler prepares again as in a fresh process (a test that
    // builds a standalone processor installs the handler for the rest of the
    // test program otherwise).
    void uninstallCrashHandler();
} // namespace testing
} // namespace brevalon::crashlog
