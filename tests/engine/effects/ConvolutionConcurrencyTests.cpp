// Stress test of the convolution impulses' hand-over (run under
// ThreadSanitizer by the test command): one thread plays the audio thread,
// running a CONV slot in real time while its size keeps changing; another
// plays the message thread, rebuilding the impulses the slot asks for. Neither
// waits for the other, every impulse built reaches the engine, and the output
// stays finite.

#include "tests/engine/effects/BusTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace brevalon;
namespace bus = test::bus;

TEST (ConcurrencyConvolution, TheMessageThreadRebuildsWhileTheAudioThreadPlays)
{
    test::BusRig rig (48000.0, 256);
    auto& p = rig.p();
    for (int slot = 0; slot < 2; ++slot)
        rig.put (slot, bus::convolution, slot == 0 ? bus::series : bus::laneA,
                 { { "convolution-size", 0.0f }, { "convolution-mix", 0.5f }, { "convolution-damp", 0.3f } });

    std::atomic<bool> stop { false };
    std::atomic<int> rebuilds { 0 };
    std::thread message ([&]
    {
        int step = 0;
        while (! stop.load())
        {
            // A new size now and then, and the rebuild the audio thread asks for.
            test::setRaw (p, "fx-slot1-convolution-size", (float) (++step % 5) / 20.0f);
            if (p.impulseRebuildPending.load())
            {
                p.handleAsyncUpdate();
                rebuilds.fetch_add (1);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    const auto input = test::noise (0.3f, 256);
    bool finite = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
    while (std::chrono::steady_clock::now() < until)
        finite = finite && test::allFinite (rig.run (input).out);
    stop.store (true);
    message.join();

    EXPECT_TRUE (finite);
    EXPECT_GT (rebuilds.load(), 2);
    // What the last rebuild built is taken over by the next block.
    p.handleAsyncUpdate();
    rig.run (input);
    EXPECT_FALSE (p.impulseCaches.handovers[0].waiting());
}
} // namespace
