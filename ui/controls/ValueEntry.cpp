/*
 * Provides a text box for typing a value over a control, and a floating bubble that shows a value
 * during a drag. The box lives in a holder owned by the caller. Return and Tab hand over the text
 * and close it, while Escape, lost focus or a press outside only close it. Both the watch for
 * outside presses and the deletion go through the message queue, so neither happens inside the
 * event that caused it. For modulation routes the bubble's text is the range the parameter would
 * cover, or a signed number where that can't be told.
 */
#include "ui/controls/ValueEntry.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModLookups.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Presses anywhere on the desktop, for the box's click-outside close.
    class OutsideClickWatcher : public juce::MouseListener
    {
    public:
        explicit OutsideClickWatcher (ValueEntryBox& b) : box (b) {}

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (! box.armed || box.onClickOutside == nullptr)
                return;
            // The listener hears presses on any component, so the test uses screen coordinates and
            // leaves presses inside the box to the box.
            if (box.getScreenBounds().contains (e.getScreenPosition()))
                return;
            // A copy stays valid even if the callback clears or replaces the one in the box.
            auto callback = box.onClickOutside;
            callback();
        }

    private:
        ValueEntryBox& box;
    };
} // namespace

//==============================================================================
ValueEntryBox::ValueEntryBox() : juce::TextEditor (juce::String(), 0)
{
    // Arming waits for a later message, so the press that opened the box can't count as a press
    // outside and close it again. The weak reference covers a box deleted before that message
    // arrives.
    juce::WeakReference<ValueEntryBox> weak (this);
    juce::MessageManager::callAsync ([weak]
    {
        if (auto* box = weak.get())
            box->arm();
    });
}

ValueEntryBox::~ValueEntryBox()
{
    // The desktop keeps a plain pointer, so the watcher must be removed before it is destroyed. It
    // is null if the box goes before it was armed.
    if (outsideClicks != nullptr)
        juce::Desktop::getInstance().removeGlobalMouseListener (outsideClicks.get());
}

void ValueEntryBox::arm()
{
    armed = true;
    outsideClicks = std::make_unique<OutsideClickWatcher> (*this);
    juce::Desktop::getInstance().addGlobalMouseListener (outsideClicks.get());
}

bool ValueEntryBox::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a plain Tab with a callback set is taken. With Shift, Ctrl or Alt the key goes to the
    // text editor as usual.
    if (key.getKeyCode() == juce::KeyPress::tabKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && onTab != nullptr)
    {
        auto callback = onTab;
        callback();
        return true;
    }
    return juce::TextEditor::keyPressed (key);
}

void ValueEntryBox::mouseDown (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseDown (e);
}

//==============================================================================
void openValueEntry (std::unique_ptr<ValueEntryBox>& holder, juce::Component& parent, const juce::Rectangle<int>& bounds,
                     const juce::String& initialText, std::function<void (const juce::String&)> onCommit)
{
    jassert (onCommit != nullptr);
    auto fresh = std::make_unique<ValueEntryBox>();
    holder = std::move (fresh);
    auto& box = *holder;

    // The box has no parent yet and would answer with the default look, so the parent's look is
    // set explicitly where they differ.
    auto& lookAndFeel = parent.getLookAndFeel();
    if (&box.getLookAndFeel() != &lookAndFeel)
        box.setLookAndFeel (&lookAndFeel);

    box.setMultiLine (false);
    box.setReturnKeyStartsNewLine (false);
    box.setJustification (juce::Justification::centred);
    box.setBorder (juce::BorderSize<int> (0));
    fonts::setLabelFont (box, 11.0f, false, 0.0f, 1);

    const auto& p = palette::get();
    box.setColour (juce::TextEditor::backgroundColourId, p.wellLight);
    box.setColour (juce::TextEditor::textColourId, p.textPrimary);
    box.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::CaretComponent::caretColourId, accentFor (&parent));

    // Closing deletes the box later, and only while its parent (which holds
    // the holder) lives.
    auto* holderAddress = &holder;
    juce::Component::SafePointer<juce::Component> safeParent (&parent);
    const auto close = [holderAddress, safeParent]
    {
        // These callbacks are stored in the box, so deleting it at once would destroy a function
        // that is still running. Closing twice, for example by Return and then by the lost focus,
        // is harmless to an empty holder.
        juce::MessageManager::callAsync ([holderAddress, safeParent]
        {
            if (safeParent != nullptr)
                holderAddress->reset();
        });
    };
    // Holding the box by reference works because this function is stored in the box itself and the
    // deletion comes in a later message. The text is copied out before it is handed over.
    const auto commit = [&box, close, onCommit = std::move (onCommit)]
    {
        const auto text = box.getText();
        onCommit (text);
        close();
    };
    box.onReturnKey = commit;
    box.onTab = commit;
    // Escape, lost focus and outside presses share the plain close, which drops the typed text.
    box.onEscapeKey = close;
    box.onFocusLost = close;
    box.onClickOutside = close;

    // Set without a change notification, as nothing has been typed yet.
    box.setText (initialText, false);
    box.setVisible (true);
    parent.addAndMakeVisible (box);
    box.setBounds (bounds);
    // Focus comes after the box is in its parent, since a component that isn't showing can't take
    // it. With everything selected, the first key typed replaces the old value.
    box.grabKeyboardFocus();
    box.selectAll();
}

//==============================================================================
DragValueBubble::DragValueBubble()
{
    // Opaque is a promise to cover every pixel, which paint() keeps by filling its whole area
    // first.
    setOpaque (true);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

DragValueBubble::~DragValueBubble() = default;

void DragValueBubble::show (const juce::String& newText, juce::Point<int> anchor)
{
    // A window of its own from the first show on.
    if (! isOnDesktop())
        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                      | juce::ComponentPeer::windowIgnoresKeyPresses);
    if (newText != text)
    {
        text = newText;
        repaint();
    }
    // Measured in upper case because paint() draws it that way, with 7 px of room on either side.
    const int width = (int) std::ceil (stringWidth (fonts::forRole (fonts::Field), text.toUpperCase())) + 14;
    constexpr int height = 18;
    // Right of and above the anchor: with a height of 18, the bubble ends 8 px over it.
    int x = anchor.x + 14, y = anchor.y - 26;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (anchor))
    {
        const auto u = display->userArea;
        // Kept inside the display's usable area. On one from 0 to 1920, a bubble 60 wide with its
        // anchor at 1900 would start at 1914 and is moved to 1860. The inner max keeps the limits
        // in order when the bubble is larger than the area.
        x = juce::jlimit (u.getX(), u.getX() + std::max (0, u.getWidth() - width), x);
        y = juce::jlimit (u.getY(), u.getY() + std::max (0, u.getHeight() - height), y);
        setBounds (x, y, std::min (u.getWidth(), width), std::min (u.getHeight(), height));
    }
    else
    {
        setBounds (x, y, width, height);
    }
    setVisible (true);
}

void DragValueBubble::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    g.fillAll (p.raised);
    g.setColour (p.outline);
    g.drawRect (getLocalBounds(), 1);
    g.setColour (p.textPrimary);
    g.setFont (fonts::forRole (fonts::Field));
    g.drawText (text.toUpperCase(), getLocalBounds(), juce::Justification::centred, false);
}

std::unique_ptr<DragValueBubble> makeDragBubble()
{
    return std::make_unique<DragValueBubble>();
}

juce::String routeAmountText (BrevalonProcessor* processor, const juce::String& destinationId,
                              const juce::String& sourceId, float amount)
{
    juce::String range;
    // The range needs a processor, a destination and an amount that isn't practically zero.
    // Otherwise, or if the destination has no parameter, the text falls through to the plain
    // number below.
    if (processor != nullptr && destinationId.isNotEmpty() && std::abs (amount) > 1.0e-6f)
    {
        const int d = modulationIndex (destinationId, modulationDestinations);
        const char* id = d >= 0 ? destinationParameterIds[(size_t) d] : nullptr;
        auto* parameter = id != nullptr && *id != 0 ? processor->parameters.getParameter (id) : nullptr;
        if (parameter != nullptr)
        {
            const auto transfer = processor->matrix.getRouteTransfer (sourceId, destinationId);
            const auto span = modulationSpan (amount, sourceId, processor, transfer.min, transfer.max);
            const float base = parameter->getValue();
            // The span's ends are offsets from the parameter's present normalised value, and the
            // sums are held to 0..1. A base of 0.9 with an offset of 0.3 is shown as the text for
            // 1.0, not for 1.2.
            const auto low = parameter->getText (juce::jlimit (0.0f, 1.0f, base + span.x), 32).trim();
            const auto high = parameter->getText (juce::jlimit (0.0f, 1.0f, base + span.y), 32).trim();
            // Ends that read the same are shown once. If both texts are empty, the range stays
            // empty and the number below is used.
            range = low == high ? low : low + "  ..  " + high;
        }
    }
    if (range.isEmpty())
    {
        // The amount in hundredths with a plus sign for positive results: 0.25 gives "+25", -0.4
        // gives "-40" and 0.004 gives "0".
        const int n = juce::roundToInt (amount * 100.0f);
        range = n >= 1 ? "+" + juce::String (n) : juce::String (n);
    }
    return sourceId.toUpperCase() + ": " + range;
}

void showRouteAmountBubble (std::unique_ptr<DragValueBubble>& holder, BrevalonProcessor* processor,
                            const juce::String& destinationId, const juce::String& sourceId, float amount,
                            juce::Point<int> anchor)
{
    const auto text = routeAmountText (processor, destinationId, sourceId, amount);
    // The bubble is made at the first use and then reused, so later calls only change its text and
    // place.
    if (holder == nullptr)
        holder = makeDragBubble();
    holder->show (text, anchor);
}
} // namespace brevalon
