#include "ControlTestSupport.h"

#include "ui/controls/ParameterFollower.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace brevalon
{
class ParameterFollowerTest : public test::UiTest
{
protected:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                            juce::NormalisableRange<float> (-60.0f, 12.0f), 0.0f));
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix",
                                                            juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return l;
    }

    juce::RangedAudioParameter& gain() { return *holder.tree.getParameter ("gain"); }
    juce::RangedAudioParameter& mix() { return *holder.tree.getParameter ("mix"); }

    // Sets a parameter from a thread of its own, as a host's audio thread does.
    static void setOnAnotherThread (juce::RangedAudioParameter& p, float normalised)
    {
        std::thread host ([&p, normalised] { p.setValueNotifyingHost (normalised); });
        host.join();
    }

    test::LayoutHolder holder { layout() };
};

// A change on another thread only marks the follower: the widget is called on
// the message thread by the next pass, with the value in plain units; a change
// on the message thread calls it at once.
TEST_F (ParameterFollowerTest, ChangesFromAnotherThreadArriveWithTheNextPassOnTheMessageThread)
{
    std::vector<float> seen;
    std::vector<bool> onMessageThread;
    ParameterFollower follower (gain(), [&] (float v)
    {
        seen.push_back (v);
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
    });
    EXPECT_TRUE (seen.empty()) << "nothing is called before a change or an initial update";
    follower.sendInitialUpdate();
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_FLOAT_EQ (seen.back(), 0.0f);

    setOnAnotherThread (gain(), gain().convertTo0to1 (-30.0f));
    EXPECT_EQ (seen.size(), 1u) << "not on the host's thread";
    ParameterFollower::deliverPendingChanges();
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_NEAR (seen.back(), -30.0f, 1.0e-4f);
    ParameterFollower::deliverPendingChanges();
    EXPECT_EQ (seen.size(), 2u) << "a change is delivered once";

    // Several changes between two passes: one call with the newest value.
    setOnAnotherThread (gain(), gain().convertTo0to1 (-20.0f));
    setOnAnotherThread (gain(), gain().convertTo0to1 (6.0f));
    ParameterFollower::deliverPendingChanges();
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_NEAR (seen.back(), 6.0f, 1.0e-4f);

    gain().setValueNotifyingHost (gain().convertTo0to1 (-6.0f));
    ASSERT_EQ (seen.size(), 4u) << "a message-thread change arrives at once";
    EXPECT_NEAR (seen.back(), -6.0f, 1.0e-4f);
    for (const bool b : onMessageThread)
        EXPECT_TRUE (b);
}

// Without anyone calling a pass, the poll's own timer delivers within a few of
// its periods.
TEST_F (ParameterFollowerTest, ThePollsTimerDeliversOnItsOwn)
{
    int calls = 0;
    ParameterFollower follower (mix(), [&] (float) { ++calls; });
    setOnAnotherThread (mix(), 0.9f);
    for (int waited = 0; waited < 2000 && calls == 0; waited += ParameterFollower::pollPeriodMs)
        test::pumpMessages (ParameterFollower::pollPeriodMs);
    EXPECT_EQ (calls, 1);
}

// A widget called by a pass may delete other followers or make new ones: the
// pass goes on over the rest, and the newest follower of the process counts.
TEST_F (ParameterFollowerTest, FollowersMadeAndDeletedDuringAPass)
{
    const int before = ParameterFollower::liveCount();
    std::vector<std::unique_ptr<ParameterFollower>> followers;
    std::vector<int> calls (4, 0);
    std::unique_ptr<ParameterFollower> madeInPass;
    for (int i = 0; i < 4; ++i)
        followers.push_back (std::make_unique<ParameterFollower> (mix(), [&, i] (float)
        {
            ++calls[(size_t) i];
            if (i == 0)
            {
                followers[1].reset();
                followers[3].reset();
                madeInPass = std::make_unique<ParameterFollower> (gain(), [] (float) {});
            }
        }));
    EXPECT_EQ (ParameterFollower::liveCount(), before + 4);

    setOnAnotherThread (mix(), 0.25f);
    ParameterFollower::deliverPendingChanges();
    // Followers are called in no promised order; those deleted before their
    // turn are skipped.
    EXPECT_EQ (calls[0], 1);
    EXPECT_EQ (calls[2], 1);
    EXPECT_EQ (ParameterFollower::liveCount(), before + 3);

    setOnAnotherThread (mix(), 0.75f);
    ParameterFollower::deliverPendingChanges();
    EXPECT_EQ (calls[0], 2);
    EXPECT_EQ (calls[2], 2);
    followers.clear();
    madeInPass.reset();
    EXPECT_EQ (ParameterFollower::liveCount(), before);
}

// Writes are host gestures; a gesture left open when the follower goes is
// ended then.
TEST_F (ParameterFollowerTest, WritesAreGesturesAndAGestureLeftOpenEndsWithTheFollower)
{
    test::GestureCounter g (gain());
    {
        ParameterFollower follower (gain(), {});
        follower.setValueAsCompleteGesture (-12.0f);
        EXPECT_NEAR (gain().convertFrom0to1 (gain().getValue()), -12.0f, 1.0e-4f);
        EXPECT_EQ (g.begins, 1);
        follower.setValueAsCompleteGesture (-12.0f);
        EXPECT_EQ (g.begins, 1) << "the same value changes nothing";

        follower.beginGesture();
        follower.beginGesture();
        follower.setValueAsPartOfGesture (-3.0f);
        follower.setValueAsCompleteGesture (-2.0f); // inside the open gesture
        EXPECT_EQ (g.begins, 2);
        EXPECT_EQ (g.ends, 1);
        EXPECT_TRUE (follower.isInGesture());
    }
    EXPECT_EQ (g.ends, 2) << "the follower's end closed the drag";
    EXPECT_TRUE (g.balanced());
}

// A slider takes the parameter's range and texts; a drag is one gesture, any
// other change a complete one, and a slider dragged when its follower goes
// ends its gesture.
TEST_F (ParameterFollowerTest, ASliderDragIsOneGestureEvenWhenTheFollowerGoesMidDrag)
{
    juce::Slider slider;
    test::GestureCounter g (gain());
    auto follower = std::make_unique<SliderFollower> (gain(), slider);
    EXPECT_EQ (slider.getMinimum(), -60.0);
    EXPECT_EQ (slider.getMaximum(), 12.0);
    EXPECT_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (slider.getTextFromValue (-6.0), gain().getText (gain().convertTo0to1 (-6.0f), 0));

    slider.setValue (-24.0, juce::sendNotificationSync);
    EXPECT_NEAR (gain().convertFrom0to1 (gain().getValue()), -24.0f, 1.0e-4f);
    EXPECT_EQ (g.begins, 1);
    EXPECT_TRUE (g.balanced()) << "a change outside a drag is a complete gesture";

    setOnAnotherThread (gain(), gain().convertTo0to1 (3.0f));
    EXPECT_EQ (slider.getValue(), -24.0) << "the slider waits for the pass";
    ParameterFollower::deliverPendingChanges();
    EXPECT_NEAR (slider.getValue(), 3.0, 1.0e-3);
    EXPECT_EQ (g.begins, 1) << "following the parameter writes nothing back";

    g.reset();
    {
        const juce::Slider::ScopedDragNotification drag (slider);
        slider.setValue (-10.0, juce::sendNotificationSync);
        slider.setValue (-8.0, juce::sendNotificationSync);
    }
    EXPECT_EQ (g.begins, 1);
    EXPECT_TRUE (g.balanced());

    g.reset();
    auto drag = std::make_unique<juce::Slider::ScopedDragNotification> (slider);
    slider.setValue (-1.0, juce::sendNotificationSync);
    EXPECT_EQ (g.begins, 1);
    follower.reset(); // the editor closes mid-drag
    EXPECT_EQ (g.ends, 1);
    EXPECT_TRUE (g.balanced());
    drag.reset();
    EXPECT_EQ (g.ends, 1) << "the drag's own end reaches no parameter any more";
}

// A toggle button follows its parameter and a click is one complete gesture.
TEST_F (ParameterFollowerTest, AButtonFollowsAndClicksAreCompleteGestures)
{
    juce::TextButton button;
    button.setClickingTogglesState (true);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    test::GestureCounter g (mix());
    ButtonFollower follower (mix(), button);
    EXPECT_TRUE (button.getToggleState()) << "0.5 is on";

    button.triggerClick();
    test::pumpMessages (20);
    EXPECT_EQ (mix().getValue(), 0.0f);
    EXPECT_EQ (g.begins, 1);
    EXPECT_TRUE (g.balanced());

    const int clicksBefore = clicks;
    setOnAnotherThread (mix(), 1.0f);
    EXPECT_FALSE (button.getToggleState());
    ParameterFollower::deliverPendingChanges();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, clicksBefore + 1) << "the button's click handler runs as the parameter moves";
    EXPECT_EQ (g.begins, 1);
}
} // namespace brevalon
