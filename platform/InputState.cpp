/*
 * Answers keyboard and focus queries from an installed replacement function when there is one,
 * otherwise from JUCE. The replacements sit in one static object that the testing setters write
 * and the queries read without a lock, which is why both belong on one thread. Timer requests are
 * a separate atomic count that changes nothing in the system.
 */
#include "platform/InputState.h"

#include <atomic>

namespace brevalon::platform
{
namespace
{
    struct Lookups
    {
        std::function<bool (int)> keyDown;
        std::function<bool()> ctrlDown;
        std::function<bool (const juce::Component&)> keyboard;
    };

    Lookups& lookups()
    {
        static Lookups instance;
        return instance;
    }

    std::atomic<int> resolutionRequests { 0 };
} // namespace

int keyCodeForCharacter (juce::juce_wchar character)
{
    return (int) character;
}

bool isKeyDown (int keyCode)
{
    // An empty std::function tests false, so clearing a replacement brings the JUCE query back.
    if (const auto& lookup = lookups().keyDown)
        return lookup (keyCode);
    return juce::KeyPress::isKeyCurrentlyDown (keyCode);
}

bool isCtrlDown()
{
    if (const auto& lookup = lookups().ctrlDown)
        return lookup();
    return juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown();
}

bool receivesKeyboard (const juce::Component& window)
{
    if (const auto& lookup = lookups().keyboard)
        return lookup (window);
    if (! juce::Process::isForegroundProcess())
        return false;
    // A component that is not on the desktop has no peer and so receives no keys.
    const auto* peer = window.getPeer();
    return peer != nullptr && peer->isFocused();
}

void beginTimerResolution()
{
    resolutionRequests.fetch_add (1);
}

void endTimerResolution()
{
    resolutionRequests.fetch_sub (1);
}

int timerResolutionRequests()
{
    return resolutionRequests.load();
}

namespace testing
{
    void setKeyDownLookup (std::function<bool (int)> lookup)
    {
        lookups().keyDown = std::move (lookup);
    }

    void setCtrlDownLookup (std::function<bool()> lookup)
    {
        lookups().ctrlDown = std::move (lookup);
    }

    void setKeyboardLookup (std::function<bool (const juce::Component&)> lookup)
    {
        lookups().keyboard = std::move (lookup);
    }
} // namespace testing
} // namespace brevalon::platform
