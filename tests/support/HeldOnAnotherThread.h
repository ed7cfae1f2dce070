#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace brevalon::test
{
// Holds locks on a thread of its own until stopped: `hold` runs on that
// thread, takes what it holds, then calls the waiting function it is given
// (which returns once the holder is stopped) and lets go. The constructor
// returns once everything is held.
class HeldOnAnotherThread
{
public:
    template <typename Hold>
    explicit HeldOnAnotherThread (Hold hold)
    {
        thread = std::thread ([this, hold]() mutable
        {
            hold ([this]
            {
                holding.store (true);
                while (! release.load())
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            });
        });
        while (! holding.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    ~HeldOnAnotherThread() { stop(); }

    void stop()
    {
        release.store (true);
        if (thread.joinable())
            thread.join();
    }

private:
    std::thread thread;
    std::atomic<bool> holding { false }, release { false };
};
} // namespace brevalon::test
