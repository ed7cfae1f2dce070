#include "engine/voice/GroupKernels.h"

#include <atomic>

namespace brevalon::groupkernels
{
namespace
{
    // Asked once at program load, so that the audio thread never meets the
    // guard of a function-local static.
    const bool cpuHasAvx2 = []
    {
#if defined(__GNUC__) && defined(__x86_64__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
#else
        return false;
#endif
    }();

    std::atomic<bool> wideAllowed { true };
} // namespace

bool wide() noexcept
{
    return cpuHasAvx2 && wideAllowed.load (std::memory_order_relaxed);
}

void allowWide (bool allowed) noexcept
{
    wideAllowed.store (allowed, std::memory_order_relaxed);
}
} // namespace brevalon::groupkernels
