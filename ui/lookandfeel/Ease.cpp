/*
 * Moves numbers toward targets in exponential steps and fades pictures out, both from one timer
 * that stops when everything has settled. Painters call follow, which records a target and wakes
 * the timer; step then advances the entry and repaints its component, whose painter calls follow
 * again for the new level. A StillCapture made before a layout change and destroyed after it hands
 * its picture to addStill, and the same step fades it. FrameTimer is separate: it ticks until
 * stopped and reads the frame rate anew on each tick.
 */
#include "ui/lookandfeel/Ease.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace brevalon
{
int frameRateFor (int choice)
{
    static constexpr int rates[] = { 30, 60, 120 };
    return rates[juce::jlimit (0, 2, choice)];
}

int frameRate()
{
    return frameRateFor (frameRateChoice);
}

int frameIntervalMs()
{
    // The division truncates: 30, 60 and 120 frames per second give 33, 16 and 8 ms.
    return 1000 / frameRate();
}

void FrameTimer::start()
{
    startTimer (frameIntervalMs());
}

void FrameTimer::timerCallback()
{
    const int interval = frameIntervalMs();
    if (interval != getTimerInterval())
        startTimer (interval);
    onFrame();
}
} // namespace brevalon

namespace brevalon::ease
{
namespace
{
    // A spin lock around holder: 1 while a thread is inside shared(), 0 when free.
    std::atomic<int> holderFlag { 0 };
    std::weak_ptr<Levels> holder;
    Levels* currentInstance = nullptr;

    float epsilonFor (float target)
    {
        // The tolerance is 0.002 for targets up to 1 in size and grows with larger ones, so pixel
        // positions settle too: a target of 200 gives 0.4.
        return 0.002f * std::max (std::abs (target), 1.0f);
    }
} // namespace

std::shared_ptr<Levels> Levels::shared()
{
    for (int tries = 0;; ++tries)
    {
        // A failed exchange overwrites expected with the value found, so it must be reset to 0
        // before each try.
        int expected = 0;
        if (holderFlag.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            break;
        if (tries >= 20)
            std::this_thread::yield();
    }

    // The weak pointer doesn't keep the store alive. Once the last owner lets go, the lock yields
    // null and the next call builds a new store.
    auto levels = holder.lock();
    if (levels == nullptr)
    {
        levels = std::make_shared<Levels>();
        holder = levels;
    }
    holderFlag.store (0, std::memory_order_release);
    return levels;
}

Levels* Levels::instance()
{
    return currentInstance;
}

Levels::Levels()
{
    currentInstance = this;
}

Levels::~Levels()
{
    stopTimer();
    stills.clear();
    // A newer instance may have taken the pointer over, and it must stay reachable.
    if (currentInstance == this)
        currentInstance = nullptr;
}

float Levels::follow (juce::Component* component, int channel, float target, float seconds, float start)
{
    auto& e = levels[{ component, channel }];
    // The map is keyed by address, which a new component can reuse after the old one is deleted.
    // The nulled SafePointer reveals this, and the entry starts afresh instead of inheriting the
    // old level.
    if (e.component == nullptr || e.component.getComponent() != component)
    {
        e.component = component;
        e.current = std::isnan (start) ? target : start;
    }
    e.target = target;
    e.seconds = seconds;
    if (seconds <= 0.0f)
        e.current = target;
    // The level itself doesn't move here: an entry at 0 given the target 1 still returns 0, and
    // later steps close the gap.
    if (std::abs (e.current - target) > epsilonFor (target))
        startIfIdle();
    return e.current;
}

float Levels::current (juce::Component* component, int channel, float fallback) const
{
    const auto it = levels.find ({ component, channel });
    if (it == levels.end() || it->second.component == nullptr)
        return fallback;
    return it->second.current;
}

void Levels::startIfIdle()
{
    if (! isTimerRunning())
    {
        // Without this, the first step would count the idle time as elapsed time.
        lastTickMs = clockMs();
        startTimer (frameIntervalMs());
    }
}

void Levels::timerCallback()
{
    step (clockMs());
}

void Levels::step (double nowMs)
{
    // Capping the step at 0.1 s keeps a stalled message thread from making levels jump; a clock
    // that runs backwards counts as no time.
    const double dt = juce::jlimit (0.0, 0.1, (nowMs - lastTickMs) / 1000.0);
    lastTickMs = nowMs;
    bool moving = false;

    for (auto it = levels.begin(); it != levels.end();)
    {
        auto& e = it->second;
        if (e.component == nullptr)
        {
            it = levels.erase (it);
            continue;
        }
        const float eps = epsilonFor (e.target);
        if (std::abs (e.current - e.target) > eps)
        {
            // With seconds at 0.3 and a factor of 1, tau is 0.099 s, so a 16 ms step closes about
            // 15% of the gap. The 4 ms floor keeps the divisor above zero.
            const double tau = std::max (0.33 * (double) e.seconds * animationTimeFactor, 0.004);
            e.current += (e.target - e.current) * (float) (1.0 - std::exp (-dt / tau));
            if (std::abs (e.current - e.target) <= eps)
                e.current = e.target;
            e.component->repaint();
            moving = true;
        }
        ++it;
    }

    for (auto it = stills.begin(); it != stills.end();)
    {
        auto& still = **it;
        auto* parent = still.getParentComponent();
        double g = 1.0;
        if (parent != nullptr)
        {
            g = juce::jlimit (0.0, 1.0, (nowMs - still.startMs) / ((double) still.fadeSeconds * 1000.0));
            // A smoothstep curve starts and ends the fade gently: a quarter of the way through,
            // alpha is still about 0.84.
            still.alpha = (float) (1.0 - g * g * (3.0 - 2.0 * g));
            still.repaint();
            if (g < 1.0)
            {
                const int count = parent->getNumChildComponents();
                auto* top = count > 0 ? parent->getChildComponent (count - 1) : nullptr;
                // The still is raised just when the top child is something else. Otherwise several
                // stills on one parent would keep swapping places on every step.
                if (dynamic_cast<Still*> (top) == nullptr)
                    still.toFront (false);
                moving = true;
            }
        }
        if (parent == nullptr || g >= 1.0)
            it = stills.erase (it);
        else
            ++it;
    }

    if (! moving)
        stopTimer();
}

void Levels::addStill (juce::Component& over, juce::Rectangle<int> area, juce::Image snapshot, float fadeSeconds)
{
    // A new still replaces those it overlaps on the same component, so quick successive changes
    // don't pile up old pictures.
    stills.erase (std::remove_if (stills.begin(), stills.end(),
                                  [&] (const std::unique_ptr<Still>& s)
                                  {
                                      return s->getParentComponent() == &over && ! s->getBounds().isEmpty()
                                             && ! area.isEmpty() && s->getBounds().intersects (area);
                                  }),
                  stills.end());

    auto still = std::make_unique<Still> (std::move (snapshot), clockMs(), (float) (fadeSeconds * animationTimeFactor));
    still->setBounds (area);
    still->setVisible (true);
    over.addAndMakeVisible (*still);
    stills.push_back (std::move (still));
    startIfIdle();
}

//==============================================================================
float follow (juce::Component* component, int channel, float target, float seconds, float start)
{
    if (auto* levels = Levels::instance())
        return levels->follow (component, channel, target, seconds, start);
    return target;
}

juce::Rectangle<float> bounds (juce::Component* component, juce::Rectangle<float> target)
{
    auto* levels = Levels::instance();
    if (levels == nullptr)
        return target;
    // The current edges are read before follow sets new targets, because they decide which side
    // leads. Moving from x = 10 to 50, the right edge gets 0.18 s and the left 0.3 s, so the box
    // stretches and then closes up.
    const float cx = levels->current (component, 200, target.getX());
    const float cy = levels->current (component, 201, target.getY());
    const float x = levels->follow (component, 200, target.getX(), target.getX() < cx ? 0.18f : 0.3f);
    const float y = levels->follow (component, 201, target.getY(), target.getY() < cy ? 0.18f : 0.3f);
    const float right = levels->follow (component, 202, target.getRight(), target.getX() > cx ? 0.18f : 0.3f);
    const float bottom = levels->follow (component, 203, target.getBottom(), target.getY() > cy ? 0.18f : 0.3f);
    return { x, y, std::max (right - x, 4.0f), std::max (bottom - y, 4.0f) };
}

//==============================================================================
Still::Still (juce::Image image, double start, float fade)
    : snapshot (std::move (image)), startMs (start), fadeSeconds (fade)
{
    // Clicks pass through to the live content beneath during the fade.
    setInterceptsMouseClicks (false, false);
}

void Still::paint (juce::Graphics& g)
{
    g.setOpacity (alpha);
    g.drawImage (snapshot, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

StillCapture::StillCapture (juce::Component& c, juce::Rectangle<int> a, float fade)
    : component (&c), area (a.getIntersection (c.getLocalBounds())), fadeSeconds (fade)
{
    // Returning early leaves the snapshot invalid, which the destructor takes as nothing to fade.
    if (Levels::instance() == nullptr || ! c.isVisible() || ! c.isShowing() || area.isEmpty())
        return;
    float displayScale = 1.0f;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (c.getScreenBounds()))
        displayScale = (float) display->scale;
    // The picture is taken at the component's on-screen pixel density to stay sharp, limited to 3
    // to bound its size.
    const float scale = juce::jlimit (1.0f, 3.0f, juce::Component::getApproximateScaleFactorForComponent (&c) * displayScale);
    snapshot = c.createComponentSnapshot (area, true, scale);
}

StillCapture::~StillCapture()
{
    auto* levels = Levels::instance();
    if (levels == nullptr || component == nullptr || ! snapshot.isValid())
        return;
    levels->addStill (*component, area, std::move (snapshot), fadeSeconds);
}
} // namespace brevalon::ease
