#pragma once

// Calls a function on the message thread at a fixed interval. Hand-overs that
// the audio thread only flags use it: posting a message from the audio thread
// could block or allocate.

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

namespace brevalon
{
class MessagePoll : private juce::Timer
{
public:
    MessagePoll (std::function<void()> callback, int intervalMs) : poll (std::move (callback))
    {
        startTimer (intervalMs);
    }

    ~MessagePoll() override { stopTimer(); }

    MessagePoll (const MessagePoll&) = delete;
    MessagePoll& operator= (const MessagePoll&) = delete;

private:
    void timerCallback() override
    {
        if (poll)
            poll();
    }

    std::function<void()> poll;
};
} // namespace brevalon
