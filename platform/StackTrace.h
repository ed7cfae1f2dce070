#pragma once

#include <cstddef>
#include <cstdint>

// Stack capture and symbol lookup for the crash log. Everything here except
// prepareStackCapture may be called from a signal handler: nothing allocates,
// nothing takes a lock of the program's own, and texts handed back point into
// memory the dynamic loader owns.
namespace brevalon::platform
{
// Call once outside any signal handler before capturing in one: the first stack
// capture of a process loads the unwinder library, which must not happen while
// the process is crashing.
void prepareStackCapture() noexcept;

// Fills frames with the return addresses of the calling thread, innermost first
// (frame 0 is the caller of captureStack itself); returns the number captured,
// at most maxFrames.
int captureStack (void** frames, int maxFrames) noexcept;

// What the loader knows about one code address.
struct FrameSymbol
{
    const char* module = nullptr;  // file name of the module without its folder
    const char* symbol = nullptr;  // the symbol's (mangled) name, null when unknown
    std::uintptr_t displacement = 0; // from the symbol's start, or from the module's
                                     // load address when the symbol is unknown
};

// Looks an address up. False when no loaded module contains it.
bool lookUpFrame (const void* address, FrameSymbol& result) noexcept;
} // namespace brevalon::platform
