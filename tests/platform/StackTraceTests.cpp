/*
 * Captures the test's own call stack and resolves addresses to module and symbol names, covering
 * both good addresses and ones that must fail. The captures mostly go through a small helper,
 * which gives frame 0 a known function to be compared with.
 */
#include "platform/StackTrace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace
{
using namespace brevalon;

// Must stay a real call with its own frame: if it were inlined, frame 0 would lie in the test body
// and the range check would fail.
__attribute__ ((noinline)) int captureHere (void** frames, int maxFrames)
{
    const int n = platform::captureStack (frames, maxFrames);
    asm volatile ("" ::: "memory"); // keeps this frame from becoming a tail call
    return n;
}

TEST (StackTrace, FrameZeroIsTheCallerOfTheCapture)
{
    platform::prepareStackCapture();
    void* frames[64] {};
    const int n = captureHere (frames, 64);
    ASSERT_GT (n, 2);
    ASSERT_LE (n, 64);

    // Frame 0 lies in captureHere (this test program), not inside the capture.
    const auto here = reinterpret_cast<std::uintptr_t> (&captureHere);
    const auto frame0 = reinterpret_cast<std::uintptr_t> (frames[0]);
    // Frame 0 is a return address, so it lies past the function's entry; 256 bytes is the
    // allowance for the helper's whole code.
    EXPECT_GT (frame0, here);
    EXPECT_LT (frame0, here + 256);

    platform::FrameSymbol symbol;
    ASSERT_TRUE (platform::lookUpFrame (frames[0], symbol));
    EXPECT_STREQ (symbol.module, "brevalon_tests_platform");
}

TEST (StackTrace, CaptureStopsAtTheLimit)
{
    void* frames[3] {};
    EXPECT_EQ (captureHere (frames, 1), 1);
    EXPECT_EQ (captureHere (frames, 3), 3);
    EXPECT_EQ (platform::captureStack (frames, 0), 0);
    EXPECT_EQ (platform::captureStack (nullptr, 3), 0);
}

TEST (StackTrace, ExportedSymbolsResolveWithTheirDisplacement)
{
    platform::FrameSymbol symbol;
    const auto* address = static_cast<const char*> (dlsym (RTLD_DEFAULT, "getpid"));
    ASSERT_NE (address, nullptr);
    // If getpid starts at 0x1000, the lookup gets 0x1003 and must report a displacement of 3. The
    // name is matched as a substring because libc may export aliases such as __getpid.
    ASSERT_TRUE (platform::lookUpFrame (address + 3, symbol));
    ASSERT_NE (symbol.symbol, nullptr);
    EXPECT_NE (std::strstr (symbol.symbol, "getpid"), nullptr) << symbol.symbol;
    EXPECT_EQ (symbol.displacement, 3u);
    EXPECT_NE (std::strstr (symbol.module, "libc"), nullptr) << symbol.module;
    EXPECT_EQ (std::strchr (symbol.module, '/'), nullptr);
}

TEST (StackTrace, AddressesOutsideEveryModuleDoNotResolve)
{
    platform::FrameSymbol symbol;
    EXPECT_FALSE (platform::lookUpFrame (nullptr, symbol));
    // A readable address is not enough: the stack belongs to no loaded module.
    int onTheStack = 0;
    EXPECT_FALSE (platform::lookUpFrame (&onTheStack, symbol));
}
} // namespace
