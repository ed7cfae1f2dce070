/*
 * Keeps controls and processor parameters in step in both directions. A change made on the
 * followers' own thread reaches its callback at once; one from another thread only sets marks,
 * which the shared poll later turns into the same callback with the value current by then. Sliders
 * and buttons build on this: the callback sets the control behind an updating flag, and user input
 * goes back to the parameter wrapped in host gestures. The poll's list has no lock, so followers
 * must be made and destroyed on one thread.
 */
#include "ui/controls/ParameterFollower.h"

#include <vector>

namespace brevalon
{
namespace
{
    // Set (after the follower's own mark) when a parameter changed off the
    // message thread: a pass with nothing marked returns at once.
    std::atomic<bool> changesPending { false };

    // The thread followers are made on. JUCE's own test for the message thread
    // takes a lock, which the audio thread must not.
    std::atomic<juce::Thread::ThreadID> followersThread { nullptr };
} // namespace

//==============================================================================
// The poll: every live follower in one list, walked every 10 ms while the list
// is not empty. A follower removed during a pass leaves an empty slot that the
// end of the pass closes.
class FollowerPoll : private juce::Timer
{
public:
    static FollowerPoll& instance()
    {
        static FollowerPoll poll;
        return poll;
    }

    void add (ParameterFollower& follower)
    {
        // The stored slot lets remove() find the entry without a search.
        follower.slot = followers.size();
        followers.push_back (&follower);
        ++live;
        if (! isTimerRunning())
            startTimer (ParameterFollower::pollPeriodMs);
    }

    void remove (ParameterFollower& follower)
    {
        --live;
        if (iterating)
        {
            // Moving entries now would upset the loop in pass(), so the slot is only emptied.
            followers[follower.slot] = nullptr;
            holes = true;
            return;
        }
        auto* last = followers.back();
        // The last entry fills the gap: removing A from A, B, C leaves C, B. If the follower is
        // itself the last, this changes nothing.
        followers[follower.slot] = last;
        last->slot = follower.slot;
        followers.pop_back();
        if (followers.empty())
            stopTimer();
    }

    void pass()
    {
        // The re-entry test comes first, so a nested call leaves the pending flag set. The flag is
        // cleared before the walk, so a change arriving during it leads to another pass.
        if (iterating || ! changesPending.exchange (false, std::memory_order_acq_rel))
            return;
        iterating = true;
        // Followers made during the pass are visited too.
        for (std::size_t i = 0; i < followers.size(); ++i)
        {
            // An index survives a callback that adds followers and makes the vector reallocate; an
            // iterator would not.
            auto* follower = followers[i];
            // The plain load spares unmarked followers the costlier exchange. The mark is cleared
            // before delivery, so a change arriving during the callback is marked afresh.
            if (follower != nullptr && follower->changed.load (std::memory_order_relaxed)
                && follower->changed.exchange (false, std::memory_order_acquire))
                follower->deliver();
        }
        iterating = false;
        if (holes)
        {
            holes = false;
            // Closing holes shifts the later entries, so their slots are renumbered straight
            // after.
            std::erase (followers, nullptr);
            for (std::size_t i = 0; i < followers.size(); ++i)
                followers[i]->slot = i;
        }
        // During a pass remove() returns before it can stop the timer, so an emptied list stops it
        // here.
        if (followers.empty())
            stopTimer();
    }

    int liveCount() const noexcept { return live; }

private:
    FollowerPoll() = default;
    void timerCallback() override { pass(); }

    std::vector<ParameterFollower*> followers;
    int live = 0;
    bool iterating = false;
    bool holes = false;
};

//==============================================================================
ParameterFollower::ParameterFollower (juce::RangedAudioParameter& p, std::function<void (float)> callback)
    : parameter (p), onChange (std::move (callback))
{
    followersThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    FollowerPoll::instance().add (*this);
    parameter.addListener (this);
}

ParameterFollower::~ParameterFollower()
{
    // Once the listener is gone no thread marks this follower any more.
    parameter.removeListener (this);
    FollowerPoll::instance().remove (*this);
    // Closes an open gesture, so the host is not left waiting for its end.
    if (gestureOpen)
        parameter.endChangeGesture();
}

void ParameterFollower::parameterValueChanged (int, float)
{
    if (juce::Thread::getCurrentThreadId() == followersThread.load (std::memory_order_relaxed))
    {
        deliver();
        return;
    }
    // The audio thread: two stores, nothing else.
    changed.store (true, std::memory_order_release);
    // Must come second: set first, it could be consumed by a pass that does not yet see the mark,
    // and the change would wait for a later one.
    changesPending.store (true, std::memory_order_release);
}

void ParameterFollower::deliver()
{
    if (onChange != nullptr)
        onChange (parameter.convertFrom0to1 (parameter.getValue()));
}

void ParameterFollower::sendInitialUpdate()
{
    deliver();
}

void ParameterFollower::setValueAsCompleteGesture (float plainValue)
{
    const float value = parameter.convertTo0to1 (plainValue);
    if (parameter.getValue() == value)
        return;
    // Inside an open gesture the value joins it; otherwise one is opened and closed around this
    // single change.
    const bool wasOpen = gestureOpen;
    if (! wasOpen)
        beginGesture();
    parameter.setValueNotifyingHost (value);
    if (! wasOpen)
        endGesture();
}

void ParameterFollower::beginGesture()
{
    if (gestureOpen)
        return;
    gestureOpen = true;
    parameter.beginChangeGesture();
}

void ParameterFollower::setValueAsPartOfGesture (float plainValue)
{
    const float value = parameter.convertTo0to1 (plainValue);
    if (parameter.getValue() != value)
        parameter.setValueNotifyingHost (value);
}

void ParameterFollower::endGesture()
{
    if (! gestureOpen)
        return;
    gestureOpen = false;
    parameter.endChangeGesture();
}

void ParameterFollower::deliverPendingChanges()
{
    FollowerPoll::instance().pass();
}

int ParameterFollower::liveCount()
{
    return FollowerPoll::instance().liveCount();
}

//==============================================================================
SliderFollower::SliderFollower (juce::RangedAudioParameter& parameter, juce::Slider& s)
    : slider (s),
      follower (parameter, [this] (float value)
                {
                    // Setting the slider calls sliderValueChanged() synchronously, where this flag
                    // stops the value from being written back.
                    const juce::ScopedValueSetter<bool> updating (updatingSlider, true);
                    slider.setValue (value, juce::sendNotificationSync);
                })
{
    slider.valueFromTextFunction = [&parameter] (const juce::String& text)
    { return (double) parameter.convertFrom0to1 (parameter.getValueForText (text)); };
    slider.textFromValueFunction = [&parameter] (double value)
    { return parameter.getText (parameter.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The slider maps its travel as the parameter does, with the slider's own
    // ends (which the owner may narrow).
    auto range = parameter.getNormalisableRange();
    // Each function keeps its own copy of the range and sets the ends it is given before
    // converting. A linear range of 0 to 10 narrowed to 2 to 6 turns 0.5 into 4.
    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [range] (double start, double end, double normalised) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertFrom0to1 ((float) normalised);
        },
        [range] (double start, double end, double plain) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertTo0to1 ((float) plain);
        },
        [range] (double start, double end, double plain) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.snapToLegalValue ((float) plain);
        }
    };
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // The range must be in place first, or the slider would limit the value to its old ends.
    follower.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

SliderFollower::~SliderFollower()
{
    slider.removeListener (this);
}

void SliderFollower::sliderValueChanged (juce::Slider*)
{
    if (updatingSlider)
        return;
    const auto value = (float) slider.getValue();
    // During a drag the gesture is already open; a change outside one gets a complete gesture of
    // its own.
    if (follower.isInGesture())
        follower.setValueAsPartOfGesture (value);
    else
        follower.setValueAsCompleteGesture (value);
}

void SliderFollower::sliderDragStarted (juce::Slider*)
{
    follower.beginGesture();
}

void SliderFollower::sliderDragEnded (juce::Slider*)
{
    follower.endGesture();
}

//==============================================================================
ButtonFollower::ButtonFollower (juce::RangedAudioParameter& parameter, juce::Button& b)
    : button (b),
      follower (parameter, [this] (float value)
                {
                    const juce::ScopedValueSetter<bool> updating (updatingButton, true);
                    button.setToggleState (value >= 0.5f, juce::sendNotificationSync);
                })
{
    follower.sendInitialUpdate();
    button.addListener (this);
}

ButtonFollower::~ButtonFollower()
{
    button.removeListener (this);
}

void ButtonFollower::buttonClicked (juce::Button*)
{
    // 1 and 0 are plain values, which the follower converts to the parameter's normalised scale.
    if (! updatingButton)
        follower.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
} // namespace brevalon
