#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstddef>
#include <functional>

// How every widget of the interface follows a parameter. A host sets
// parameters on its audio thread (automation inside the audio callback), where
// nothing may post a message, lock or allocate; so a follower only marks the
// change there, and a process-wide 10 ms poll on the message thread calls the
// widget. A change made on the message thread (a gesture, a patch load) reaches
// the widget at once.
//
//     ParameterFollower cutoff { *parameter, [this] (float) { repaint(); } };
//
// The call gets the parameter's value in its own (plain) units. Writes from the
// widget go through the follower as host gestures; a gesture still open when
// the follower goes (the editor closed mid-drag) is ended then. A slider or a
// button bound to a parameter takes a SliderFollower or a ButtonFollower.
//
// Followers are made, used and destroyed on the message thread; only the
// parameter's notification comes from any thread.
namespace brevalon
{
class ParameterFollower : private juce::AudioProcessorParameter::Listener
{
public:
    ParameterFollower (juce::RangedAudioParameter& parameter, std::function<void (float plainValue)> onChange);
    ~ParameterFollower() override;

    ParameterFollower (const ParameterFollower&) = delete;
    ParameterFollower& operator= (const ParameterFollower&) = delete;

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

    // Calls the widget now with the current value.
    void sendInitialUpdate();

    // Writes in plain units, each inside a host gesture (a value equal to the
    // current one changes nothing).
    void setValueAsCompleteGesture (float plainValue);
    void beginGesture();
    void setValueAsPartOfGesture (float plainValue);
    void endGesture();
    bool isInGesture() const noexcept { return gestureOpen; }

    // One pass of the poll: every follower whose parameter changed on another
    // thread since the last pass is called. The poll's timer calls it every
    // pollPeriodMs, and the editor's timer at each of its ticks.
    static void deliverPendingChanges();
    static constexpr int pollPeriodMs = 10;

    // Followers alive in the process.
    static int liveCount();

private:
    friend class FollowerPoll;

    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void deliver();

    juce::RangedAudioParameter& parameter;
    std::function<void (float)> onChange;
    std::atomic<bool> changed { false };
    bool gestureOpen = false;
    std::size_t slot = 0; // the follower's place in the poll's list
};

// A slider showing and editing a parameter: the slider takes the parameter's
// range, texts and default (double-click return); a drag is one host gesture
// and any other change of the slider's value a complete one.
class SliderFollower : private juce::Slider::Listener
{
public:
    SliderFollower (juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~SliderFollower() override;

    ParameterFollower& getFollower() noexcept { return follower; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    ParameterFollower follower;
    bool updatingSlider = false;
};

// A toggle button showing and editing a boolean parameter (on at 0.5 and
// above): a click is one complete gesture. The button's click handlers also
// run when the parameter moves.
class ButtonFollower : private juce::Button::Listener
{
public:
    ButtonFollower (juce::RangedAudioParameter& parameter, juce::Button& button);
    ~ButtonFollower() override;

    ParameterFollower& getFollower() noexcept { return follower; }

private:
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    ParameterFollower follower;
    bool updatingButton = false;
};
} // namespace brevalon
