#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a plug-in does on the host's audio thread inside process(), seen from
// the host's process: this executable interposes the C library's allocation
// functions (and with them operator new), write() and its relatives, and the
// lock and wait functions. Each counts only while the calling thread is the
// audio thread inside process(); the locks taken by every other thread during
// a run are kept too, so that a mutex both sides take can be named.
//
// Under AddressSanitizer the allocation functions are the sanitizer's own: the
// allocations are then counted through its allocation hook instead.
namespace brevalon::host::probe
{
constexpr int maxFrames = 24;

// What a call inside process() was.
enum class Call
{
    allocation,
    write,   // write, writev, pwrite, send, sendto, sendmsg
    wait,    // a condition variable, a semaphore, a sleep, a yield
    lock,    // a lock call on a mutex the thread did not hold: it waits while another thread holds it
    reentry, // a lock call on a (recursive) mutex the thread already held: it cannot wait
    tryLock  // a try-lock (or its reader/writer form): it never waits
};

// One kind of call at one call chain on the audio thread inside process().
struct Site
{
    Call call = Call::allocation;
    const void* mutex = nullptr; // the locks' mutex
    long count = 0;
    bool takenElsewhere = false; // another thread locked the same mutex during the run
    std::vector<void*> frames;   // return addresses, innermost first
};

struct Report
{
    long blocks = 0;
    long allocations = 0;
    long writes = 0;
    long waits = 0;
    long locks = 0;
    long reentries = 0;
    long tryLocks = 0;
    std::vector<Site> sites;

    // Locks that may wait on a mutex another thread also took during the run.
    long sharedLocks() const;
};

// Main thread: forgets what was counted and starts recording other threads'
// locks. No process() call may run while it does.
void beginRun();

// Main thread, after the audio thread has stopped: what the run saw.
Report endRun();

// The calling thread is the host's audio thread.
void markAudioThread();

// Audio thread: counting is on for the object's life (one process() call).
class InsideProcess
{
public:
    InsideProcess() noexcept;
    ~InsideProcess();
    InsideProcess (const InsideProcess&) = delete;
    InsideProcess& operator= (const InsideProcess&) = delete;
};

// Allocations counted on the calling thread while the object lives, outside
// any run: the check that the counting reaches operator new at all.
long allocationsDuring (void (*work)());

// A return address as "function (library+offset)", named through addr2line
// when the library has symbols and addr2line is installed.
std::vector<std::string> describeFrames (const std::vector<void*>& frames);
} // namespace brevalon::host::probe
