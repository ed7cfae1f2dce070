#include "ui/pages/modulation/NodeReadout.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/CurveModel.h"
#include "ui/shared/ColoursAndNames.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // The field's ground: the well colour as the theme tints it, or the tone
    // override where a theme sets one.
    juce::Colour fieldGround()
    {
        const auto& p = palette::get();
        return palette::isPresent (p.toneOverride) ? p.toneOverride : palette::tinted (1, palette::wellColour());
    }

    juce::Colour dimInk()
    {
        const auto& p = palette::get();
        if (palette::isPresent (p.inkOverride) && palette::isPresent (p.secondInkOverride))
            return p.secondInkOverride;
        return p.textSecondary;
    }
} // namespace

//==============================================================================
NodeReadout::Field::Field()
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

NodeReadout::Field::~Field() = default;

void NodeReadout::Field::setValue (const juce::String& newText, bool canEdit)
{
    editable = canEdit;
    setMouseCursor (canEdit ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    // An open box keeps what is typed in it; the field's own text is drawn
    // again once the box has closed.
    if (newText != text)
    {
        text = newText;
        if (editor == nullptr)
            repaint();
    }
}

void NodeReadout::Field::clear()
{
    editable = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (text.isNotEmpty())
    {
        text.clear();
        repaint();
    }
}

void NodeReadout::Field::openEditor()
{
    // The value without its unit and without "%", all of it selected.
    const auto initial = text.upToFirstOccurrenceOf (" ", false, false).removeCharacters ("%");
    juce::Component::SafePointer<Field> self (this);
    openValueEntry (editor, *this, { 2, 3, std::max (0, getWidth() - 6), std::max (0, getHeight() - 6) }, initial,
                    [self] (const juce::String& typed)
                    {
                        if (self != nullptr && typed.trim().isNotEmpty() && self->onCommit != nullptr)
                        {
                            auto callback = self->onCommit;
                            callback (typed);
                        }
                    });

    auto& box = *editor;
    fonts::setLabelFont (box, 9.5f, false, 0.0f, 1);
    box.setJustification (juce::Justification::centred);
    box.setBorder (juce::BorderSize<int> (0));
    box.setIndents (2, 0);
    const auto accent = accentFor (this);
    box.setColour (juce::TextEditor::backgroundColourId, fieldGround());
    box.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::TextEditor::textColourId, palette::brightInk());
    box.setColour (juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 76));
    box.applyFontToAllText (box.getFont());
    box.applyColourToAllText (palette::brightInk());
    box.selectAll();
    repaint();
}

void NodeReadout::Field::closeEditor (bool apply)
{
    if (editor == nullptr)
        return;
    const auto typed = editor->getText();
    editor.reset();
    repaint();
    if (apply && typed.trim().isNotEmpty() && onCommit != nullptr)
        onCommit (typed);
}

void NodeReadout::Field::mouseDown (const juce::MouseEvent& e)
{
    if (editor != nullptr || ! editable || e.eventComponent != this)
        return;
    dragged = false;
    pressed = true;
    pressPosition = e.position;
    if (onPress != nullptr)
        onPress();
}

void NodeReadout::Field::mouseDrag (const juce::MouseEvent& e)
{
    if (! editable || editor != nullptr)
        return;
    const int dy = juce::roundToInt (e.position.y - pressPosition.y);
    if (! dragged)
    {
        const int dx = juce::roundToInt (e.position.x - pressPosition.x);
        if (dy == 0 && dx == 0)
            return;
        dragged = true;
    }
    if (onStep != nullptr)
        onStep (-dy);
}

void NodeReadout::Field::mouseUp (const juce::MouseEvent&)
{
    const bool ended = pressed;
    pressed = false;
    if (editable && ! dragged && editor == nullptr)
        openEditor();
    dragged = false;
    if (ended && onRelease != nullptr)
        onRelease();
}

void NodeReadout::Field::resized()
{
    if (editor != nullptr)
        editor->setBounds (2, 3, std::max (0, getWidth() - 6), std::max (0, getHeight() - 6));
}

void NodeReadout::Field::paint (juce::Graphics& g)
{
    if (text.isEmpty() && editor == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    const auto inner = juce::Rectangle<int> (0, 0, std::max (0, w - 1), h);
    g.fillAll (fieldGround());
    g.setColour (palette::brightInk().withAlpha ((juce::uint8) 0x12));
    g.fillRect (inner);
    if (editable && isMouseOver (true))
    {
        g.setColour (accentFor (this).withAlpha ((juce::uint8) 26));
        g.fillRect (inner);
    }
    g.setColour (palette::get().gridLine);
    g.fillRect (w - 1, 0, 1, h);
    if (editor == nullptr)
    {
        g.setFont (fonts::forRole (fonts::Control));
        g.setColour (editable ? palette::brightInk() : dimInk().withAlpha ((juce::uint8) 140));
        g.drawText (text.toUpperCase(), inner, juce::Justification::centred, false);
    }
}

//==============================================================================
NodeReadout::NodeReadout()
{
    for (auto* f : { &levelField, &timeField })
    {
        addAndMakeVisible (*f);
        f->onPress = [this]
        {
            if (onPress != nullptr)
                onPress();
        };
        f->onRelease = [this]
        {
            if (onRelease != nullptr)
                onRelease();
        };
    }
    levelField.onStep = [this] (int steps)
    {
        if (onLevelStep != nullptr)
            onLevelStep (steps);
    };
    timeField.onStep = [this] (int steps)
    {
        if (onTimeStep != nullptr)
            onTimeStep (steps);
    };
    timeField.onCommit = [this] (const juce::String& typed)
    {
        if (onTimeTyped != nullptr)
            onTimeTyped (typed);
    };
    levelField.onCommit = [this] (const juce::String& typed)
    {
        float level = 0.0f;
        if (parseLevel (typed, level) && onLevelTyped != nullptr)
            onLevelTyped (level);
    };
    clear();
}

NodeReadout::~NodeReadout() = default;

bool NodeReadout::parseLevel (const juce::String& typed, float& level)
{
    double number = 0.0;
    if (! parseModelNumber (typed, "%", number))
        return false;
    level = juce::jlimit (0.0f, 1.0f, (float) (number / 100.0));
    return true;
}

void NodeReadout::showNode (float level, bool levelEditable, const juce::String& timeText)
{
    const float shown = (float) std::round (juce::jlimit (0.0f, 1.0f, level) * 1000.0f) * 0.1f;
    levelField.setValue (formatPercent (shown, false), levelEditable);
    timeField.setValue (timeText, true);
}

void NodeReadout::clear()
{
    levelField.clear();
    timeField.clear();
}

void NodeReadout::resized()
{
    const int w = getWidth();
    const int c = w < 2 ? 0 : std::min ({ 52, w - 1, w });
    levelField.setBounds (0, 0, c, getHeight());
    timeField.setBounds (c, 0, w - c, getHeight());
}
} // namespace brevalon
