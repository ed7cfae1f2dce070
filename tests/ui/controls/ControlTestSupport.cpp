/*
 * Feeds made-up mouse events to the ComponentPeer of a window, so that JUCE does its own hit
 * testing, hover and click counting before a component's handlers run. OnScreen provides that peer
 * and has to be alive while events are sent; dragEvent needs no window, as it only builds an
 * event. The senders share eventTime, which only moves forward and whose gaps decide what counts
 * as a double click. The parameter builders at the top make 0..1 parameters with a text of the
 * caller's choice.
 */
#include "ControlTestSupport.h"

namespace brevalon::test
{
namespace
{
    // Event times far apart, so that no two presses make a double click by
    // accident; a double click asks for two close ones.
    juce::int64 eventTime = 1000000;

    // The peer belongs to the nearest ancestor on the desktop, so a component nested at any depth
    // will do.
    juce::ComponentPeer& peerOf (juce::Component& c)
    {
        auto* peer = c.getPeer();
        jassert (peer != nullptr); // the component must be on screen (OnScreen)
        return *peer;
    }

    // A peer takes points relative to its top component: (5, 5) in a child placed at (10, 10)
    // directly in the window becomes (15, 15).
    juce::Point<float> inPeer (juce::Component& c, juce::Point<float> at)
    {
        auto& top = peerOf (c).getComponent();
        return top.getLocalPoint (&c, at);
    }

    // The component only fixes the point. JUCE picks the receiver there, so something lying in
    // front gets the press; during a drag the pressed component keeps receiving.
    void send (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, juce::int64 time)
    {
        // Events take their keyboard modifiers from the process-wide state.
        juce::ModifierKeys::currentModifiers = mods;
        peerOf (c).handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer (c, at), mods,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    // JUCE sees a press or a release as a change in the button flags. A button the caller chose is
    // kept, otherwise the left one is added: Alt alone becomes Alt with the left button.
    juce::ModifierKeys withButton (juce::ModifierKeys mods)
    {
        return mods.isAnyMouseButtonDown() ? mods : mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    }
} // namespace

std::unique_ptr<juce::AudioParameterFloat> textParameter (const juce::String& id, std::function<juce::String (float)> text,
                                                          float defaultValue)
{
    // With the range 0..1 the value passed to the text function is also the normalised one. The
    // length limit is ignored.
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction ([text] (float v, int) { return text (v); }));
}

std::unique_ptr<juce::AudioParameterFloat> bandParameter (const juce::String& id, int bands, float defaultValue)
{
    // The cap matters only at the top: with 4 bands 0.25 gives Band 2, and 1.0 would give index 4
    // but is held at 3, so Band 4.
    return textParameter (id, [bands] (float v) { return "Band " + juce::String (std::min ((int) (v * (float) bands), bands - 1) + 1); },
                          defaultValue);
}

OnScreen::OnScreen (juce::Component& c, juce::Point<int> position) : holder (std::make_unique<juce::Component>()), content (c)
{
    // The content keeps its own position, so the window reaches to its right and bottom edges: at
    // (10, 10) with 90 x 80 it needs 100 x 90. The content must have its bounds before this.
    holder->setBounds (position.x, position.y, std::max (c.getRight(), 40), std::max (c.getBottom(), 40));
    holder->addAndMakeVisible (c);
    holder->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    holder->setVisible (true);
    // Lets the window's first messages pass before any event is sent.
    pumpMessages (20);
}

OnScreen::~OnScreen()
{
    // The content belongs to the caller and must still exist here; it is detached before its
    // window goes.
    holder->removeChildComponent (&content);
    holder->removeFromDesktop();
}

void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    eventTime += 5000;
    // A move without a button first brings the pointer over the point, so the next event is a
    // clean change from up to down.
    send (c, at, mods.withoutMouseButtons(), eventTime);
    send (c, at, withButton (mods), eventTime + 1);
}

// The start point is not used, as JUCE remembers where the press was.
void drag (juce::Component& c, juce::Point<float>, juce::Point<float> to, juce::ModifierKeys mods)
{
    eventTime += 20;
    send (c, to, withButton (mods), eventTime);
}

void release (juce::Component& c, juce::Point<float>, juce::Point<float> at, juce::ModifierKeys mods)
{
    eventTime += 20;
    send (c, at, mods.withoutMouseButtons(), eventTime);
    // Keys such as Shift would otherwise stay set for code that reads the modifiers later.
    juce::ModifierKeys::currentModifiers = {};
}

void click (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    press (c, at, mods);
    release (c, at, at, mods);
}

void doubleClick (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    click (c, at, mods);
    // The second press comes 79 ms after the first, close enough to count as a double click.
    eventTime += 60;
    send (c, at, withButton (mods), eventTime);
    eventTime += 20;
    send (c, at, mods.withoutMouseButtons(), eventTime);
    juce::ModifierKeys::currentModifiers = {};
}

void doubleClickInPlace (juce::Component& c, juce::Point<float> at, const std::function<void()>& between,
                         juce::ModifierKeys mods)
{
    auto& peer = peerOf (c);
    // The point is worked out once, unlike in doubleClick, which follows a component that moves.
    // The peer is kept as well, so between must not close the window.
    const auto where = inPeer (c, at);
    const auto sendHere = [&peer, where] (juce::ModifierKeys m, juce::int64 time)
    {
        juce::ModifierKeys::currentModifiers = m;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, m,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    };
    eventTime += 5000;
    sendHere (mods.withoutMouseButtons(), eventTime);
    sendHere (withButton (mods), eventTime + 1);
    eventTime += 20;
    sendHere (mods.withoutMouseButtons(), eventTime);
    // between runs with no button or key held. However long it takes, the event times stay 79 ms
    // apart.
    juce::ModifierKeys::currentModifiers = {};
    if (between != nullptr)
        between();
    eventTime += 60;
    sendHere (withButton (mods), eventTime);
    eventTime += 20;
    sendHere (mods.withoutMouseButtons(), eventTime);
    juce::ModifierKeys::currentModifiers = {};
}

void wheel (juce::Component& c, juce::Point<float> at, float deltaY)
{
    eventTime += 5000;
    // The move puts the pointer over the component first.
    send (c, at, {}, eventTime);
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    peerOf (c).handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer (c, at), eventTime + 1, details);
}
juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt, juce::ModifierKeys mods)
{
    // Position and press point are in the component's own coordinates. The final false says the
    // mouse has not been dragged, so only the offset between the two points shows a drag.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time(), downAt, juce::Time(), 1, false);
}
} // namespace brevalon::test
