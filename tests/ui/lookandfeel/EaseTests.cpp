/*
 * Checks values that glide toward a target over time. ease::follow creates or retargets a level,
 * found by component and index, and returns what to show now; Levels::step moves the levels by the
 * time passed, and the timer runs only while one is still on its way. The cases replace the clock
 * and call step themselves, so they need no real waiting. The store is shared with the
 * look-and-feel and outlives a case, which is why the set-up first lets old levels settle.
 */
#include "../UiTestSupport.h"

#include "ui/lookandfeel/Ease.h"

#include <gtest/gtest.h>

namespace brevalon
{
class EaseTest : public test::UiTest
{
protected:
    EaseTest()
    {
        ease::clockMs = &test::ManualClock::read;
        levels = ease::Levels::instance();
        // Whatever an earlier case left moving settles on this case's clock.
        test::ManualClock::nowMs += 10000.0;
        // The jump of 10 s is not enough, as one step counts 0.1 s at most; steps of 100 ms are
        // the longest that count in full. The limit of 1000 ends the loop even if a level never
        // arrives.
        for (int i = 0; i < 1000 && levels != nullptr && levels->isAnimating(); ++i)
            levels->step (test::ManualClock::nowMs += 100.0);
    }

    ~EaseTest() override
    {
        // The clock, the time factor and the frame rate choice are shared, so each goes back to
        // its normal value for later tests.
        ease::clockMs = &juce::Time::getMillisecondCounterHiRes;
        ease::animationTimeFactor = 1.0;
        frameRateChoice = 1;
    }

    ease::Levels* levels = nullptr;
    juce::Component widget;
};

TEST_F (EaseTest, ZeroSecondsJumpsAndStartsNoTimer)
{
    ASSERT_NE (levels, nullptr);
    // After the component and index come the target, the seconds and an optional start. This entry
    // starts on its target and so rests at 0.
    EXPECT_FLOAT_EQ (ease::follow (&widget, 0, 0.0f, 0.2f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (ease::follow (&widget, 0, 1.0f, 0.0f), 1.0f);
    EXPECT_FALSE (levels->isAnimating());
    EXPECT_FLOAT_EQ (ease::follow (&widget, 3, 0.7f, 0.2f), 0.7f) << "a new entry without a start begins at its target";
    EXPECT_FALSE (levels->isAnimating());
}

TEST_F (EaseTest, SmallDistancesStartNoTimer)
{
    ease::follow (&widget, 0, 1.0f, 0.2f, 1.0f - 0.0015f);
    EXPECT_FALSE (levels->isAnimating()) << "within 0.002 of a target of 1";
    // The tolerance grows with the target: 0.003 is too far for a target of 1, but well within 0.2
    // % of 10.
    ease::follow (&widget, 1, 10.0f, 0.2f, 10.0f - 0.003f);
    EXPECT_FALSE (levels->isAnimating()) << "within 0.02 of a target of 10";
    ease::follow (&widget, 2, 1.0f, 0.2f, 0.99f);
    EXPECT_TRUE (levels->isAnimating());
}

TEST_F (EaseTest, LevelsEaseExponentiallyAndReachTheirTargets)
{
    ease::follow (&widget, 0, 1.0f, 0.14f, 0.0f);
    test::ManualClock::nowMs += 16.0;
    levels->step (test::ManualClock::nowMs);
    // The time constant is 0.33 x 0.14 = 0.0462 s, so a 16 ms step covers 1 - exp(-0.346), about
    // 29 % of the way.
    EXPECT_NEAR (levels->current (&widget, 0, -1.0f), 1.0f - std::exp (-0.016 / 0.0462), 0.001);
    EXPECT_NEAR (levels->current (&widget, 0, -1.0f), 0.293f, 0.002f);

    // A second's pause counts as 0.1 s.
    ease::follow (&widget, 1, 1.0f, 0.3f, 0.0f);
    const float before = levels->current (&widget, 1, -1.0f);
    test::ManualClock::nowMs += 1000.0;
    levels->step (test::ManualClock::nowMs);
    const double tau = 0.33 * 0.3;
    // With a time constant of 0.099 s, 0.1 s covers about 64 % of the way. A full second would
    // have practically arrived, so this shows the limit on a single step.
    EXPECT_NEAR (levels->current (&widget, 1, -1.0f), before + (1.0f - before) * (1.0 - std::exp (-0.1 / tau)), 0.001);

    // Within a few time constants every level arrives exactly and the timer stops.
    for (int i = 0; i < 200 && levels->isAnimating(); ++i)
        levels->step (test::ManualClock::nowMs += 16.0);
    // An exponential alone only gets nearer, so equality here means the last small distance is
    // jumped; otherwise the timer would run on.
    EXPECT_FLOAT_EQ (levels->current (&widget, 0, -1.0f), 1.0f);
    EXPECT_FLOAT_EQ (levels->current (&widget, 1, -1.0f), 1.0f);
    EXPECT_FALSE (levels->isAnimating());
}

TEST_F (EaseTest, EasingTimeFollowsTheSetTime)
{
    // A level set to move in 0.5 s is within 5 % of its target after 0.5 s
    // (three time constants of 0.33 x seconds), and not after half of it.
    for (double factor : { 1.0, 2.0 })
    {
        // The factor stretches the set time: at 2, the 0.5 s move takes 1 s. By the formula the
        // level is at about 0.95 at the end and 0.78 halfway.
        ease::animationTimeFactor = factor;
        juce::Component c;
        ease::follow (&c, 0, 1.0f, 0.5f, 0.0f);
        double t = 0.0;
        float atHalf = 0.0f;
        // The small margin keeps rounding in t from adding one more step.
        while (t < 0.5 * factor - 1.0e-9)
        {
            levels->step (test::ManualClock::nowMs += 10.0);
            t += 0.01;
            // Half a step of tolerance picks the one step that lands on the halfway time.
            if (std::abs (t - 0.25 * factor) < 0.005)
                atHalf = levels->current (&c, 0, -1.0f);
        }
        EXPECT_GT (levels->current (&c, 0, -1.0f), 0.95f) << factor;
        EXPECT_LT (atHalf, 0.85f) << factor;
    }
}

TEST_F (EaseTest, EntriesOfGoneComponentsAreDroppedAndRebound)
{
    auto gone = std::make_unique<juce::Component>();
    ease::follow (gone.get(), 0, 1.0f, 0.2f, 0.0f);
    // The old address serves only as a key for the lookup and is not dereferenced here.
    const auto* address = gone.get();
    gone.reset();
    EXPECT_FLOAT_EQ (levels->current (const_cast<juce::Component*> (address), 0, -5.0f), -5.0f);
    // The lookup already gives the fallback, but the entry is still counted; the next step removes
    // it.
    const int count = levels->levelCount();
    levels->step (test::ManualClock::nowMs += 16.0);
    EXPECT_EQ (levels->levelCount(), count - 1);
}

TEST_F (EaseTest, SlidingBoxLeadsWithTheEdgeItMovesToward)
{
    const juce::Rectangle<float> start (0, 0, 20, 10), target (100, 0, 20, 10);
    // The first call has no earlier box to leave, so it rests on the given one.
    EXPECT_EQ (ease::bounds (&widget, start), start);
    ease::bounds (&widget, target);
    levels->step (test::ManualClock::nowMs += 16.0);
    const auto box = ease::bounds (&widget, target);
    const float leftMoved = box.getX() - start.getX(), rightMoved = box.getRight() - start.getRight();
    // After 16 ms the right edge has moved about 23.6 of 100 px and the left about 14.9, a ratio
    // near 1.6, so the box stretches on its way.
    EXPECT_GT (rightMoved, leftMoved * 1.3f) << "the right edge leads (0.18 s against 0.3 s)";
    for (int i = 0; i < 100; ++i)
        levels->step (test::ManualClock::nowMs += 16.0);
    EXPECT_EQ (ease::bounds (&widget, target), target);

    juce::Component tiny;
    EXPECT_EQ (ease::bounds (&tiny, { 5, 5, 1, 1 }), juce::Rectangle<float> (5, 5, 4, 4)) << "never below 4 px";
}

TEST_F (EaseTest, FrameTimersFollowTheFrameRateChoice)
{
    struct Counter : FrameTimer
    {
        int frames = 0;
        void onFrame() override { ++frames; }
    } timer;

    EXPECT_EQ (frameRateFor (0), 30);
    EXPECT_EQ (frameRateFor (1), 60);
    EXPECT_EQ (frameRateFor (2), 120);
    EXPECT_EQ (frameRateFor (7), 120);
    EXPECT_EQ (frameRateFor (-3), 30);

    frameRateChoice = 0;
    timer.start();
    // Intervals are whole milliseconds, rounded down: 1000 / 30 gives 33, 1000 / 120 gives 8 and
    // 1000 / 60 gives 16.
    EXPECT_EQ (timer.getTimerInterval(), 33);
    frameRateChoice = 2;
    // Calling the tick by hand avoids waiting for the message loop; one tick both runs the frame
    // and picks up the new rate.
    timer.timerCallback();
    EXPECT_EQ (timer.getTimerInterval(), 8) << "a running timer follows the choice on its next tick";
    EXPECT_EQ (timer.frames, 1);
    frameRateChoice = 1;
    timer.timerCallback();
    EXPECT_EQ (timer.getTimerInterval(), 16);
    timer.stopTimer();

    frameRateChoice = 2;
    juce::Component c;
    ease::follow (&c, 0, 1.0f, 0.2f, 0.0f);
    ASSERT_TRUE (levels->isAnimating());
}

TEST_F (EaseTest, TheStoreIsSharedAndGoesWithItsLastOwner)
{
    auto a = ease::Levels::shared();
    auto b = ease::Levels::shared();
    EXPECT_EQ (a, b);
    EXPECT_EQ (a.get(), levels) << "the look-and-feel's store is the one";
    // A weak pointer does not keep the store alive, so it shows whether another owner remains once
    // a and b let go.
    std::weak_ptr<ease::Levels> watch = a;
    a.reset();
    b.reset();
    EXPECT_FALSE (watch.expired()) << "the look-and-feel still holds it";
}
} // namespace brevalon
