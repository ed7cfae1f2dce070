/*
 * Captures return addresses with backtrace and resolves them one at a time with dladdr. Captures
 * go through a fixed array on the stack, so no heap memory is needed for them.
 */
#include "platform/StackTrace.h"

#include <dlfcn.h>
#include <execinfo.h>

namespace brevalon::platform
{
void prepareStackCapture() noexcept
{
    void* frames[4];
    (void) backtrace (frames, 4);
}

// Must not be inlined: __builtin_return_address (0) would then belong to an outer function and the
// search below would look for the wrong frame.
__attribute__ ((noinline)) int captureStack (void** frames, int maxFrames) noexcept
{
    if (frames == nullptr || maxFrames <= 0)
        return 0;

    // The capture also holds this function's own frame (and, in instrumented
    // builds, the frames of a wrapper around the capture); the caller's frame is
    // the one that holds this function's return address.
    constexpr int limit = 260;
    void* captured[limit];
    // The four extra slots make up for frames skipped at the front: maxFrames 10 asks for 14,
    // while 300 is cut to 260.
    const int wanted = maxFrames + 4 < limit ? maxFrames + 4 : limit;
    const int count = backtrace (captured, wanted);
    const void* caller = __builtin_return_address (0);
    // If the caller is not among the first four entries, only this function's own frame is
    // skipped.
    int first = 1;
    for (int i = 0; i < count && i < 4; ++i)
    {
        if (captured[i] == caller)
        {
            first = i;
            break;
        }
    }
    int copied = 0;
    for (int i = first; i < count && copied < maxFrames; ++i)
        frames[copied++] = captured[i];
    return copied;
}

bool lookUpFrame (const void* address, FrameSymbol& result) noexcept
{
    result = {};
    Dl_info info {};
    if (address == nullptr || dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        return false;

    const char* name = info.dli_fname;
    for (const char* c = info.dli_fname; *c != 0; ++c)
        if (*c == '/')
            name = c + 1;
    result.module = name;

    const auto at = reinterpret_cast<std::uintptr_t> (address);
    if (info.dli_sname != nullptr && info.dli_saddr != nullptr)
    {
        result.symbol = info.dli_sname;
        // An address of 0x1050 in a symbol starting at 0x1000 gives 0x50.
        result.displacement = at - reinterpret_cast<std::uintptr_t> (info.dli_saddr);
    }
    else
    {
        result.displacement = at - reinterpret_cast<std::uintptr_t> (info.dli_fbase);
    }
    return true;
}
} // namespace brevalon::platform
