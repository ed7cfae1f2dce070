// The parameter control's geometry, its periodic update, the mouse, the drop
// target for modulation sources, typed values and the selection panel.

#include "ui/controls/ParameterControl.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlTickers.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/HoveredRoute.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // The unsigned difference read as signed keeps the test right when the millisecond counter
    // wraps. With until at 0xFFFFFF00 and now at 0x10, the difference is 0x110, so the time has
    // passed although now is the smaller number. The two times must lie less than 2^31 ms apart.
    bool isAfter (juce::uint32 now, juce::uint32 until)
    {
        return (juce::int32) (now - until) >= 0;
    }
} // namespace

//==============================================================================
juce::Rectangle<int> ParameterControl::bodyBounds() const
{
    // The body is the control less its inset, cut to the height its content wants and centred. A
    // 40-pixel knob with a caption in an 80-pixel high, non-compact control wants 40 + 12 = 52 of
    // the 72 pixels left, so the body starts at y = 4 + 10 = 14.
    const int i = inset();
    juce::Rectangle<int> body (i, i, std::max (getWidth() - 2 * i, 0), std::max (getHeight() - 2 * i, 0));
    const bool captionShown = captionLabel.isVisible();
    int wanted = 0;
    if (knob != nullptr && ! isPie() && knobSize > 0)
        wanted = knobSize + (captionShown ? band() : 0);
    else if (knob == nullptr && captionShown && captionBelow && ! rowMode)
        wanted = 40 + band();
    // The body only ever shrinks to the wanted height. In a control that is too low it keeps what
    // there is, and the callers clamp their own parts.
    if (wanted > 0 && wanted < body.getHeight())
        body = body.withSizeKeepingCentre (body.getWidth(), wanted);
    return body;
}

// Painting, hit tests and child layout have to agree on this rectangle, so they should take it
// from here. Row mode ignores body and caption and starts at the top edge with a fixed height of
// 22. Otherwise the field is what the caption strip leaves, at most 22 high and centred.
juce::Rectangle<int> ParameterControl::valueFieldBounds() const
{
    const int i = inset();
    if (rowMode)
        return { i, 0, std::max (getWidth() - 2 * i, 0), 22 };
    auto rest = bodyBounds();
    if (captionLabel.isVisible())
    {
        // The clamp keeps the strip inside a body that is lower than the caption band, which
        // leaves a field of height 0.
        const int b = std::min (band(), rest.getHeight());
        if (captionBelow)
            rest.removeFromBottom (b);
        else
            rest.removeFromTop (b);
    }
    const int h = std::min (rest.getHeight(), 22);
    return { rest.getX(), rest.getY() + (rest.getHeight() - h) / 2, rest.getWidth(), h };
}

void ParameterControl::resized()
{
    // This local copy loses the caption strip below, so the knob is centred in the remainder. The
    // button, the switch stack and the stepper go by valueFieldBounds instead, which takes the
    // strip off for itself.
    auto body = bodyBounds();

    if (isPie() && ! keepCaption && knob != nullptr)
    {
        // No strip is taken off here: the value label lies across the middle of the dial, which
        // keeps the whole body.
        valueLabel.setBounds (body.getX() + 6, body.getCentreY() - 9, std::max (body.getWidth() - 12, 0), 18);
    }
    else if (captionLabel.isVisible())
    {
        const int b = std::min (body.getHeight(), band());
        auto strip = captionBelow ? body.removeFromBottom (b) : body.removeFromTop (b);
        // Caption and value label share one strip because refresh fades one into the other. The
        // inset moves the left edge and shortens the strip by the same amount, and both are
        // clamped for controls narrower than the inset.
        const int shift = std::min (body.getWidth(), captionInset);
        strip = strip.withTrimmedLeft (shift).withWidth (std::max (strip.getWidth() - captionInset, 0));
        captionLabel.setBounds (strip);
        valueLabel.setBounds (strip);
    }
    else
    {
        valueLabel.setBounds (body.withHeight (std::min (band(), body.getHeight())));
    }

    if (knob != nullptr)
    {
        // The knob is a square that fits the shorter side. With a shorter side of 60, a pie dial
        // is 29 wide, or 58 with fillPie, and an ordinary dial is knobSize wide if that is between
        // 0 and 60, else 60.
        const int shorter = std::min (body.getWidth(), body.getHeight());
        int side = 0;
        if (isPie())
            side = fillPie ? std::max (shorter - 2, 1) : std::min (shorter, 29);
        else
            side = knobSize > 0 && knobSize < shorter ? knobSize : shorter;
        knob->setBounds (juce::Rectangle<int> (side, side).withCentre (body.getCentre()));
    }

    if (button != nullptr)
    {
        auto field = valueFieldBounds();
        // A field this low cannot hold a button, so the caption gives way and the button gets the
        // whole inset area. Hiding the label also makes later calls of bodyBounds and
        // valueFieldBounds leave out its band.
        if (field.getHeight() <= 7 && getWidth() > 0 && getHeight() > 0)
        {
            captionLabel.setVisible (false);
            field = getLocalBounds().reduced (inset());
        }
        button->setBounds (juce::Rectangle<int> (std::min (field.getWidth(), 48), std::min (field.getHeight(), 22))
                               .withCentre (field.getCentre()));
    }

    if (switchStack != nullptr)
    {
        const auto field = valueFieldBounds();
        const int w = std::min (field.getWidth(), 72);
        // The stack reaches 4 pixels beyond the field above and below, so it can be up to 30 high
        // where the field is 22.
        switchStack->setBounds (field.getX() + (field.getWidth() - w) / 2, field.getY() - 4, w, field.getHeight() + 8);
    }

    if (stepper != nullptr)
    {
        const auto field = valueFieldBounds();
        if (dialStyle == 2)
        {
            // The box covers just the text zone. The arrow zones on either side stay with this
            // control, which hit-tests them in mouseDown and refresh.
            stepper->setBounds (selectorZones (field).text);
        }
        else
        {
            // The flag is set before the bounds so that the layout they trigger already sees it.
            setFlag (*stepper, props::hideArrow, field.getWidth() < 90);
            stepper->setBounds (field);
        }
        // JUCE calls resized from setBounds only when the size changed. This call lays out the
        // inside of the box in the other cases too.
        stepper->resized();
    }
}

//==============================================================================
juce::String ParameterControl::currentValueText() const
{
    if (parameter == nullptr)
        return "--";
    if (valueTextFunction != nullptr)
    {
        auto text = valueTextFunction();
        if (text.isNotEmpty())
            return text;
    }
    return parameterValueText (*parameter);
}

juce::String ParameterControl::bubbleTitle() const
{
    if (longTitle.isNotEmpty())
        return longTitle;
    return captionText;
}

void ParameterControl::tick (juce::Point<int> mouse)
{
    // Nothing is lost while the control is hidden: refresh compares the present state with what it
    // last saw, so the first tick after it shows again catches up.
    if (! isShowingOnScreen (*this))
        return;
    refresh (mouse);
}

void ParameterControl::refresh (juce::Point<int> mouse)
{
    refreshMacroCaption();

    const bool over = getScreenBounds().contains (mouse);
    const auto now = controlMilliseconds();
    if (hoverCaption)
    {
        // Leaving the control starts a hold of two seconds in which shownFieldText still gives the
        // value. The branch below ends the hold once and repaints, which brings the caption back.
        // A hoverHoldUntil of 0 means that no hold is running.
        if (over != hovered)
        {
            hovered = over;
            if (! hovered)
                hoverHoldUntil = now + 2000;
            repaint();
        }
        else if (! hovered && hoverHoldUntil != 0 && isAfter (now, hoverHoldUntil))
        {
            hoverHoldUntil = 0;
            repaint();
        }
    }
    else if (compact && over != hovered)
    {
        hovered = over;
        repaint();
    }

    if (stepper != nullptr)
    {
        const bool overBox = stepper->getScreenBounds().contains (mouse) && over;
        if (getFlag (*stepper, props::liveHovered) != overBox)
        {
            setFlag (*stepper, props::liveHovered, overBox);
            stepper->repaint();
        }
    }

    if (isRowStepper())
    {
        // A null source component makes JUCE convert from screen coordinates.
        const auto local = getLocalPoint (nullptr, mouse);
        const auto zones = selectorZones (valueFieldBounds());
        const bool inField = over && valueFieldBounds().contains (local);
        // 0 is the back arrow, 1 the forward arrow and 255 neither. The member starts at -1, which
        // equals none of them, so the first refresh always repaints.
        const int hot = ! inField ? 255 : zones.back.contains (local) ? 0 : zones.forward.contains (local) ? 1 : 255;
        if (hot != hotRowArrow || inField != rowArrowsHovered)
        {
            hotRowArrow = hot;
            rowArrowsHovered = inField;
            repaint();
        }
    }

    if (processor != nullptr && destinationId.isNotEmpty())
    {
        // Which source shows and its depth can only change with the routes,
        // the picked source or the route hovered on the routing page.
        const auto revision = (std::int64_t) routeRevisionOf (processor);
        const auto picked = pickedModSourceName (processor);
        const auto hoveredHere = hoveredRoute.targets (destinationId) ? hoveredRoute.source : juce::String();
        // The amount is read again only on this path, so a change of depth reaches shownAmount
        // through a new route revision.
        if (revision != routeRevisionSeen || picked != pickedSourceSeen || hoveredHere != hoveredRouteSeen)
        {
            routeRevisionSeen = revision;
            pickedSourceSeen = picked;
            hoveredRouteSeen = hoveredHere;
            incomingRoutes = collectIncomingModRoutes (processor, destinationId);
            const auto next = nextShownModSource (processor, destinationId, shownSource);
            shownSource = next;
            // Without a shown source the amount is 0, so no depth of an earlier source lingers.
            shownAmount = next.isNotEmpty() ? processor->matrix.getRouteAmount (next, destinationId) : 0.0f;
            repaint();
        }
        // This repaints on each refresh for as long as a route is highlighted, whether or not the
        // comparison above found a change.
        if (anyRouteHighlighted (incomingRoutes))
            repaint();
        // When the last route goes, the ghost is cleared here, or it would stay at its last
        // modulated position.
        if (incomingRoutes.empty() && ghostValue != 0.0f)
        {
            ghostValue = ghostPeak = 0.0f;
            repaint();
        }
    }

    // A text made from the value alone is made again only when the value moved.
    const float value = parameter != nullptr ? parameter->getValue() : 0.0f;
    // The owner's text may depend on more than this parameter, so with a provider it is made on
    // every refresh. A stepper shows the text of its own box and is left out. valueTextMadeFrom
    // starts at -1, outside the normalised range, so the first refresh always makes a text.
    if (parameter != nullptr && stepper == nullptr && (valueTextFunction != nullptr || value != valueTextMadeFrom))
    {
        valueTextMadeFrom = value;
        const auto text = currentValueText();
        if (text != lastValueText)
        {
            lastValueText = text;
            valueLabel.setText (text, juce::dontSendNotification);
            if (captionShowsValue)
                captionLabel.setText (text, juce::dontSendNotification);
            if (isSelfDrawn())
                repaint();
            // The first text only fills the label. From the second on, a change also starts the
            // readout, so a newly built control does not flash its value.
            if (valueSeen)
                holdValueReadout (readout);
            valueSeen = true;
        }
    }

    // Under the mouse the caption of a knob turns into its value. A caption that already shows the
    // value, or that the user can edit, is left alone.
    if (knob != nullptr && captionLabel.isVisible() && ! captionShowsValue && ! captionLabel.isEditable())
    {
        bool hover = over;
        if (hover)
        {
            const auto& source = juce::Desktop::getInstance().getMainMouseSource();
            // A touch leaves its last position behind when the finger lifts, so it counts as
            // hovering only while it is dragging.
            hover = ! source.isTouch() || source.isDragging();
        }
        if (hover != knobHovered)
        {
            knobHovered = hover;
            const auto& p = palette::get();
            captionLabel.setColour (juce::Label::textColourId, hover || compact ? p.textPrimary : p.textSecondary);
        }
        const auto& shown = knobHovered ? lastValueText : captionText;
        // Comparing with the text last put there avoids setting the label on every refresh.
        if (shown != captionSwapShown)
        {
            captionSwapShown = shown;
            captionLabel.setText (shown, juce::dontSendNotification);
        }
    }

    if (valueLabel.isVisible() && knob != nullptr)
    {
        const double nowMs = ease::clockMs();
        const float target = readout.held || nowMs < readout.untilMs ? 1.0f : 0.0f;
        // The first pass has no earlier time and counts as 1 ms. The upper limit of 100 ms keeps
        // the fade from jumping to its end after a long pause between refreshes.
        const double dt = juce::jlimit (1.0, 100.0, lastFadeMs < 0.0 ? 0.0 : nowMs - lastFadeMs);
        lastFadeMs = nowMs;
        // A full fade takes 150 ms times the animation factor: at factor 1 a 50 ms tick moves it
        // by a third. The lower limit of 1 avoids a division by zero at factor 0, where a single
        // step then completes the fade.
        const float step = (float) (dt / std::max (150.0 * ease::animationTimeFactor, 1.0));
        valueLabelAlpha = target > valueLabelAlpha ? std::min (target, valueLabelAlpha + step)
                                                   : std::max (target, valueLabelAlpha - step);
        valueLabel.setAlpha (valueLabelAlpha);
        captionLabel.setAlpha (1.0f - valueLabelAlpha);
    }
    else if (valueLabelAlpha != 0.0f && parameter != nullptr)
    {
        valueLabelAlpha = 0.0f;
        valueLabel.setAlpha (0.0f);
        captionLabel.setAlpha (1.0f);
    }
}

//==============================================================================
juce::String ParameterControl::shownFieldText() const
{
    if (isRowStepper())
        return stepper->getText();
    // The caption shows only when the mouse is away, no button is held and the hold has run out.
    // In every other case the value shows.
    if (hoverCaption && ! hovered && ! pressed && (hoverHoldUntil == 0 || isAfter (controlMilliseconds(), hoverHoldUntil)))
        return captionText;
    return currentValueText();
}

void ParameterControl::resetToDefault()
{
    if (parameter == nullptr)
        return;
    setParameterAsGesture (*parameter, parameter->getDefaultValue());
    repaint();
    // The readout is started here because refresh does so only when the text changes, and a
    // parameter already at its default gives no change.
    holdValueReadout (readout);
    if (onReset != nullptr)
        onReset();
}

int ParameterControl::currentStopIndex() const
{
    // With fewer than two stops the result is 0, the same as for the first stop, so callers that
    // need to tell them apart must check stopValues first.
    if (parameter == nullptr || stopValues.size() < 2)
        return 0;
    return nearestStopIndex (stopValues, parameter->getValue());
}

void ParameterControl::stepToNextStop()
{
    if (parameter == nullptr || stopValues.size() < 2)
        return;
    // A value between two stops counts as the nearer one and moves on from there. After the last
    // stop comes the first: with three stops, index 2 gives 3 % 3 = 0.
    const int next = (currentStopIndex() + 1) % (int) stopValues.size();
    setParameterAsGesture (*parameter, stopValues[(size_t) next]);
    repaint();
}

void ParameterControl::stepRow (int delta)
{
    if (stepper == nullptr)
        return;
    const int count = stepper->getNumItems();
    if (count <= 0)
        return;
    // Item IDs run from 1, and an ID of 0 (nothing selected) counts as the first item. Adding
    // count keeps the sum from going negative: with four items, ID 1 and delta -1 give (4 + 1 - 1
    // - 1) % 4 + 1 = 4, the last item.
    const int id = ((count + std::max (stepper->getSelectedId(), 1) + delta - 1) % count) + 1;
    // The step goes through the box and not straight to the parameter, so it takes the same path
    // as a choice from the selection panel.
    stepper->setSelectedId (id, juce::sendNotificationSync);
}

//==============================================================================
void ParameterControl::showValueBubble (const juce::MouseEvent& e)
{
    if (dragBubble == nullptr)
        dragBubble = makeDragBubble();
    const auto title = bubbleTitle();
    const auto value = currentValueText();
    // While the knob has captured the pointer, the bubble stays where the drag began. Otherwise it
    // follows the mouse.
    const auto anchor = knob != nullptr && knob->dragPointer.isCaptured()
                            ? knob->localPointToGlobal (knob->dragPointer.startPosition()).roundToInt()
                            : e.getScreenPosition();
    dragBubble->show (title.isNotEmpty() ? title + ": " + value : value, anchor);
}

juce::Rectangle<int> ParameterControl::rowTextAnchor() const
{
    auto zone = selectorZones (valueFieldBounds()).text;
    const auto font = fonts::make (fonts::roleRow (fonts::Control).height, false, 0.025f, 1);
    float widest = 0.0f;
    for (const auto& name : stopNames)
        widest = std::max (widest, stringWidth (font, displayCase (this, name)));
    // The zone grows equally on both sides until the longest stop name plus 18 pixels fits, by at
    // most 28 a side. A name 100 wide in a zone of 80 gives (100 + 18 - 80) / 2 = 19.
    const int widen = juce::roundToInt (juce::jlimit (0.0f, 28.0f, (widest + 18.0f - (float) zone.getWidth()) / 2.0f));
    return zone.expanded (widen, 0);
}

void ParameterControl::mouseDown (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;
    // Events of child components arrive here too, in the child's coordinates, so the position is
    // converted before it is compared with this control's rectangles.
    const auto ev = e.getEventRelativeTo (this);
    const auto pos = ev.getPosition();
    const bool onSelf = e.eventComponent == this;
    const bool rightButton = e.mods.isRightButtonDown();

    // While knobHovered is set the caption can be showing the value, so a press on it opens typed
    // entry right there.
    if (knob != nullptr && onSelf && knobHovered && valueEntry == nullptr && captionLabel.isVisible()
        && captionLabel.getBounds().contains (pos))
        openTypedValue (captionLabel.getBounds());

    if (knob != nullptr && e.eventComponent == knob.get() && ! valueLabel.isVisible() && ! rightButton
        && ! e.mods.isAltDown() && ! e.mods.isCtrlDown())
        showValueBubble (e);

    // A further press before the release, such as a second mouse button, stops here, so it can
    // neither call onPressed again nor start a second drag.
    if (pressed)
        return;
    pressed = true;
    readout.held = true;
    if (hoverCaption)
        repaint();
    if (onPressed != nullptr)
        onPressed();

    auto* panel = SelectionPanel::forComponent (*this);
    // Without a panel this gives an empty rectangle, which openSelection refuses.
    const auto inPanel = [this, panel] (juce::Rectangle<int> r)
    { return panel != nullptr ? panel->getLocalArea (this, r) : juce::Rectangle<int>(); };

    if (stepper != nullptr && dialStyle != 2)
    {
        if (onSelf && stopNames.size() >= 2 && valueFieldBounds().contains (pos))
            openSelection (inPanel (valueFieldBounds()));
        return;
    }
    if (isRowStepper())
    {
        if (! onSelf)
            return;
        const auto zones = selectorZones (valueFieldBounds());
        if (zones.back.contains (pos))
            stepRow (-1);
        else if (zones.forward.contains (pos))
            stepRow (1);
        else if (zones.text.contains (pos) && stopNames.size() >= 2 && panel != nullptr)
            openSelection (inPanel (rowTextAnchor()));
        return;
    }
    if (! isSelfDrawn() || ! onSelf)
        return;

    // The Alt and Ctrl presses return before a drag is set up, so mouseUp finds no gesture to
    // close for them. The empty rectangle asks openTypedValue for its default box.
    if (e.mods.isAltDown() && (kind == 5 || kind == 7))
    {
        openTypedValue ({});
        return;
    }
    if (e.mods.isCtrlDown())
    {
        resetToDefault();
        return;
    }
    if (kind == 6)
    {
        if (stopNames.size() >= 2 && ! rightButton)
            stepToNextStop();
        return;
    }
    if (kind == 7)
    {
        // The right button arms a change of route depth, and mouseUp decides whether it was a drag
        // or a click. The depth at the press is kept, so the drag works from a fixed start and
        // does not add up rounding.
        if (rightButton)
        {
            routeDragArmed = true;
            routeDragMoved = false;
            const auto picked = pickedModSourceName (processor);
            routeStartAmount = processor != nullptr && destinationId.isNotEmpty() && picked.isNotEmpty()
                                   ? processor->matrix.getRouteAmount (picked, destinationId)
                                   : 0.0f;
        }
        else
        {
            // This gesture stays open for the whole drag and is closed in mouseUp, where
            // valueDragActive says that it is due. Hosts expect begin and end in pairs.
            parameter->beginChangeGesture();
            valueDragActive = true;
            dragStartNormalised = parameter->getValue();
        }
        return;
    }
    // No gesture is opened for this kind, because each change in mouseDrag is a complete gesture
    // of its own.
    if (kind == 5 && ! rightButton)
    {
        dragSteps = 0;
        dragStartNormalised = parameter->getValue();
        dragStartValue = parameter->convertFrom0to1 (dragStartNormalised);
        valueDragActive = true;
    }
}

void ParameterControl::mouseDrag (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;
    const auto ev = e.getEventRelativeTo (this);
    // The distance counts from the press and grows downwards, hence the minus signs below that
    // make an upward drag raise the value.
    const float dy = (float) juce::roundToInt (ev.position.y - ev.mouseDownPosition.y);

    if (knob != nullptr && e.eventComponent == knob.get() && ! valueLabel.isVisible() && ! knob->isRightButtonDown()
        && ! e.mods.isAltDown() && ! e.mods.isCtrlDown())
    {
        showValueBubble (e);
        return;
    }
    if (! isSelfDrawn() || e.eventComponent != this)
        return;

    if (kind == 7 && routeDragArmed)
    {
        // Once the pointer has gone more than 3 pixels the press stays a drag, even if it returns
        // to its start. A smaller wobble still counts as a click.
        if (juce::roundToInt (ev.mouseDownPosition.getDistanceFrom (ev.position)) > 3)
            routeDragMoved = true;
        const auto picked = pickedModSourceName (processor);
        if (routeDragMoved && processor != nullptr && destinationId.isNotEmpty() && picked.isNotEmpty())
        {
            const float amount = modAmountFromDrag (routeStartAmount, dy, 160.0f);
            processor->matrix.setRouteAmount (picked, destinationId, amount);
            showRouteAmountBubble (dragBubble, processor, destinationId, picked, amount, e.getScreenPosition());
            repaint();
        }
        return;
    }
    if (kind == 7 && valueDragActive)
    {
        const float scale = e.mods.isShiftDown() ? 0.2f : 1.0f;
        // The full range takes 180 pixels, or 900 with Shift. From 0.5, a drag of 45 pixels
        // upwards gives 0.75, with Shift 0.55.
        const float value = juce::jlimit (0.0f, 1.0f, dragStartNormalised + (-dy) / 180.0f * scale);
        if (std::abs (value - parameter->getValue()) > 1.0e-6f)
            parameter->setValueNotifyingHost (value);
        return;
    }
    if (kind == 5 && valueDragActive)
    {
        if (stopValues.size() >= 2)
        {
            // Integer division drops the remainder, so nothing happens within 31 pixels either
            // way, and 70 pixels upwards make 2 steps.
            const int steps = -(juce::roundToInt (dy) / 32);
            if (steps != dragSteps)
            {
                // dragSteps holds the steps already used, so only the difference moves the stop.
                // Steps beyond the last stop are used up as well, so dragging back leaves the end
                // at the next step down.
                const int delta = steps - dragSteps;
                dragSteps = steps;
                const int current = currentStopIndex();
                const int target = juce::jlimit (0, (int) stopValues.size() - 1, current + delta);
                if (target != current)
                    setParameterAsGesture (*parameter, stopValues[(size_t) target]);
            }
        }
        else
        {
            const auto& range = parameter->getNormalisableRange();
            // Without stops the drag is linear in the parameter's own units, with 360 pixels for
            // the whole range: in a range of 0 to 100, 36 pixels upwards from 20 give 30.
            const float plain = juce::jlimit (range.start, range.end, dragStartValue + (-dy) / 360.0f * (range.end - range.start));
            if (std::abs (plain - parameter->convertFrom0to1 (parameter->getValue())) >= 1.0e-6f)
                setParameterAsGesture (*parameter, parameter->convertTo0to1 (plain));
        }
    }
}

void ParameterControl::mouseUp (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;
    // This part runs for releases on child components too, matching the part of mouseDown that
    // they share. The readout and the hover hold start anew here, so the value remains readable
    // for a while after the release.
    pressed = false;
    readout.held = false;
    holdValueReadout (readout);
    if (hoverCaption)
    {
        hoverHoldUntil = controlMilliseconds() + 2000;
        repaint();
    }
    dragBubble.reset();

    if (! isSelfDrawn() || e.eventComponent != this)
        return;
    if (kind == 7 && valueDragActive)
        parameter->endChangeGesture();
    if (kind == 7 && routeDragArmed)
    {
        // The drag state is copied and cleared before the menu opens, so nothing that happens from
        // there on finds the drag still armed.
        const bool moved = routeDragMoved;
        routeDragArmed = routeDragMoved = false;
        if (! moved)
            showModDestinationRouteMenu (*this, processor, destinationId);
    }
    valueDragActive = false;
}

void ParameterControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (parameter == nullptr || e.eventComponent != this)
        return;
    // Kind 6 is left out because each of its presses already steps to the next stop.
    if (isSelfDrawn() && (kind == 5 || kind == 7))
        resetToDefault();
}

//==============================================================================
bool ParameterControl::isInterestedInDragSource (const SourceDetails& details)
{
    // The drag's description is the name of the source. Refusing here keeps JUCE from sending the
    // enter, exit and drop calls to a control without a modulation destination.
    return processor != nullptr && destinationId.isNotEmpty() && details.description.toString().isNotEmpty();
}

void ParameterControl::itemDragEnter (const SourceDetails&)
{
    dropHover = true;
    repaint();
}

void ParameterControl::itemDragExit (const SourceDetails&)
{
    dropHover = false;
    repaint();
}

void ParameterControl::itemDropped (const SourceDetails& details)
{
    // JUCE may not call itemDragExit after a drop, so the highlight has to be cleared here as
    // well.
    dropHover = false;
    const auto source = details.description.toString();
    if (processor != nullptr && destinationId.isNotEmpty() && source.isNotEmpty())
    {
        // A drop passes 0.5 whatever depth the pair had before. The source then becomes the
        // selected one, unless its name has no index.
        processor->matrix.setRouteAmount (source, destinationId, 0.5f);
        const int index = modSourceIndex (source);
        if (index >= 0)
            processor->selectedModSource.exchange (index);
    }
    repaint();
}

//==============================================================================
void ParameterControl::openTypedValue (juce::Rectangle<int> anchor)
{
    if (parameter == nullptr)
        return;
    const bool given = anchor.getWidth() > 0 && anchor.getHeight() > 0;
    if (! given)
    {
        // The default box lies over the field of a self-drawn control. Elsewhere it is centred and
        // at least 48 wide, so on a control 40 wide it sticks out by 4 pixels on both sides.
        if (isSelfDrawn())
            anchor = valueFieldBounds();
        else
            anchor = juce::Rectangle<int> (std::max (getWidth() - 4, 48), 18).withCentre (getLocalBounds().getCentre());
    }
    // The entry starts with the parameter's own text, not the provider's. The safe pointer covers
    // a commit that arrives after the control is gone.
    openValueEntry (valueEntry, *this, anchor, parameter->getCurrentValueAsText(),
                    [safe = juce::Component::SafePointer<ParameterControl> (this)] (const juce::String& text)
                    {
                        if (safe != nullptr)
                            safe->commitTypedValue (text);
                    });
    if (given && valueEntry != nullptr)
        fonts::setRoleFont (*valueEntry, fonts::Control);
}

void ParameterControl::commitTypedValue (const juce::String& typed)
{
    if (parameter == nullptr)
        return;
    const auto text = typed.trim();
    if (textParserFunction != nullptr)
    {
        // A negative result, a NaN or an infinity passes the text on to the parameter's own
        // reading below.
        const float r = textParserFunction (text);
        if (std::isfinite (r) && r >= 0.0f)
        {
            // The page's own reading; a value past the end is refused, not clamped.
            if (r <= 1.0f)
                setParameterAsGesture (*parameter, r);
            return;
        }
    }
    applyTypedValue (*parameter, text);
}

void ParameterControl::openSelection (juce::Rectangle<int> anchor)
{
    auto* panel = SelectionPanel::forComponent (*this);
    if (panel == nullptr || panel->getTopLevelComponent() != getTopLevelComponent() || anchor.getWidth() <= 0
        || anchor.getHeight() <= 0 || stopNames.size() < 2)
        return;

    // Groups of the stops the control kept, each label mapped to its stop.
    std::vector<SelectionPanel::Group> groups;
    // The panel reports one running item number across all groups, and this list turns it back
    // into a stop index.
    std::vector<int> stopOfItem;
    // Each stop is handed out once, so equal labels map to different stops: with stops Off, Saw,
    // Off, the first Off found takes stop 0 and the second stop 2. A label without a free stop is
    // left out of its group.
    std::vector<bool> used ((size_t) stopNames.size(), false);
    const auto stopFor = [&] (const juce::String& label)
    {
        for (int i = 0; i < stopNames.size(); ++i)
            if (! used[(size_t) i] && stopNames[i] == label)
            {
                used[(size_t) i] = true;
                return i;
            }
        return -1;
    };
    const bool grouped = ! stopSet.groups.empty();
    if (grouped)
    {
        for (const auto& g : stopSet.groups)
        {
            SelectionPanel::Group group { g.heading, {}, {} };
            for (const auto& label : g.labels)
                if (const int stop = stopFor (label); stop >= 0)
                {
                    group.labels.add (label);
                    stopOfItem.push_back (stop);
                }
            groups.push_back (std::move (group));
        }
    }
    else
    {
        groups.push_back ({ {}, stopNames, {} });
        for (int i = 0; i < stopNames.size(); ++i)
            stopOfItem.push_back (i);
    }

    const auto current = stepper != nullptr ? stepper->getText() : juce::String();
    panel->open (anchor, grouped, grouped ? stopSet.title : juce::String(), std::move (groups), current,
                 [safe = juce::Component::SafePointer<ParameterControl> (this), stopOfItem] (int item)
                 {
                     // The choice can arrive after the control is gone, hence the check of the
                     // safe pointer before anything else is read. The list was captured by copy
                     // because the local one ends with this call.
                     if (safe == nullptr || safe->stepper == nullptr || item < 0 || item >= (int) stopOfItem.size())
                         return;
                     const int stop = stopOfItem[(size_t) item];
                     // The box must hold its items in stop order with IDs from 1, so stop 0 is ID
                     // 1. Setting it with a synchronous notification runs the box's listeners
                     // before this returns.
                     if (stop < safe->stepper->getNumItems())
                         safe->stepper->setSelectedId (stop + 1, juce::sendNotificationSync);
                 },
                 [] {}, juce::Colours::transparentBlack);
}
} // namespace brevalon
