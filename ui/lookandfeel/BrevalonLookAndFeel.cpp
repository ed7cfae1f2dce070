/*
 * Paints the standard JUCE controls and the on-screen keyboard in the current palette, and carries
 * a theme change to each open editor. Each look-and-feel enters itself in a process-wide list when
 * built and leaves it when destroyed; theme::switchTo walks that list to reload colours, run
 * callbacks and repaint windows. The draw methods read the palette afresh on each call, while
 * applyPalette copies it into JUCE's colour table for controls that look their colours up there.
 * Flags set as component properties choose between variants of a control, and hover and toggle
 * changes go through ease::follow, keyed by component and slot number.
 */
#include "ui/lookandfeel/BrevalonLookAndFeel.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Dial.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/KeptPicture.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <vector>

namespace brevalon
{
namespace
{
    // The list does not own its entries. A function-local static is built on first use, so it
    // exists whenever the first constructor runs. Nothing locks it, so its callers have to share
    // one thread.
    std::vector<BrevalonLookAndFeel*>& liveLookAndFeels()
    {
        static std::vector<BrevalonLookAndFeel*> list;
        return list;
    }

    // Replaces the alpha instead of scaling it, and clamps out-of-range values: 300 becomes 255.
    // The cast selects the overload that takes 0 to 255; the float overload expects 0 to 1.
    juce::Colour alphaByte (juce::Colour c, int alpha)
    {
        return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
    }

    // Searches the component and then its children, depth first. The children matter because a
    // top-level window may use another look-and-feel while an editor deeper inside it uses one of
    // ours.
    bool usesLiveLookAndFeel (juce::Component& c)
    {
        const auto& list = liveLookAndFeels();
        auto* lf = dynamic_cast<BrevalonLookAndFeel*> (&c.getLookAndFeel());
        if (lf != nullptr && std::find (list.begin(), list.end(), lf) != list.end())
            return true;
        for (auto* child : c.getChildren())
            if (usesLiveLookAndFeel (*child))
                return true;
        return false;
    }
} // namespace

// Joins the live list before loading colours, so a later theme switch reaches this instance too.
// The ease levels are shared, and this object holds its own reference to them.
BrevalonLookAndFeel::BrevalonLookAndFeel()
    : levels (ease::Levels::shared())
{
    // The typefaces and the running marker are process-wide; the first editor
    // makes them, every later one finds them.
    fonts::regularFace();
    fonts::mediumFace();
    fonts::numericFace();
    holdRunningMarker();

    liveLookAndFeels().push_back (this);
    applyPalette();
}

// Leaving the list here is what keeps theme::switchTo from calling a destroyed object.
BrevalonLookAndFeel::~BrevalonLookAndFeel()
{
    auto& list = liveLookAndFeels();
    list.erase (std::remove (list.begin(), list.end(), this), list.end());
    levels.reset();
}

int BrevalonLookAndFeel::liveCount()
{
    return (int) liveLookAndFeels().size();
}

// JUCE keeps copies of these colours, so this has to run again after each palette change. A colour
// set directly on a component still takes precedence over the one set here.
void BrevalonLookAndFeel::applyPalette()
{
    const auto& p = palette::get();
    setColour (juce::ResizableWindow::backgroundColourId, p.windowBackground);
    setColour (juce::Label::textColourId, p.textPrimary);
    setColour (juce::ComboBox::backgroundColourId, p.raised);
    setColour (juce::ComboBox::textColourId, p.textPrimary);
    setColour (juce::ComboBox::outlineColourId, p.outline);
    setColour (juce::ComboBox::arrowColourId, p.textSecondary);
    // JUCE treats a popup window as opaque when this colour is. Alpha 252 keeps it non-opaque
    // where the platform allows that, so the areas outside the rounded corners of
    // drawPopupMenuBackground can stay transparent. At 255 those corners would belong to an opaque
    // window.
    setColour (juce::PopupMenu::backgroundColourId, alphaByte (p.raised, 252));
    setColour (juce::PopupMenu::textColourId, p.textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, alphaByte (p.accentWarm, 64));
    setColour (juce::PopupMenu::highlightedTextColourId, p.textPrimary);
    setColour (juce::TextButton::buttonColourId, p.raised);
    setColour (juce::TextButton::buttonOnColourId, p.accentWarm);
    setColour (juce::TextButton::textColourOffId, p.textSecondary);
    setColour (juce::TextButton::textColourOnId, palette::inkOn (p.accentWarm));
    setColour (juce::TextEditor::backgroundColourId, p.windowBackground);
    setColour (juce::TextEditor::textColourId, p.textPrimary);
    setColour (juce::TextEditor::outlineColourId, p.outline);
    setColour (juce::TextEditor::focusedOutlineColourId, p.accentWarm);
    // Alpha 76 of 255 is about 30 percent, so the selected text stays readable through the
    // highlight.
    setColour (juce::TextEditor::highlightColourId, alphaByte (p.accentWarm, 76));
    setColour (juce::TextEditor::highlightedTextColourId, p.textPrimary);
    setColour (juce::CaretComponent::caretColourId, p.accentWarm);
    setColour (juce::ScrollBar::thumbColourId, alphaByte (p.textSecondary, 128));
    setColour (juce::MidiKeyboardComponent::whiteNoteColourId, p.whiteKey);
    setColour (juce::MidiKeyboardComponent::blackNoteColourId, p.blackKey);
    setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, p.outline);
    setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, p.accentWarm);
    setColour (juce::MidiKeyboardComponent::upDownButtonBackgroundColourId, p.windowBackground);
}

// Asks the desktop's pointers directly, so the answer does not depend on JUCE's highlighted flag.
// A disabled component is never hovered, and a pointer over a child counts as being over the
// parent.
bool BrevalonLookAndFeel::isHoveredByMouse (juce::Component& c)
{
    if (! c.isEnabled())
        return false;
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        const bool over = under == &c || (under != nullptr && c.isParentOf (under));
        // A touch counts only while it drags, so a lifted finger leaves no hover behind; a mouse
        // counts with or without a button held.
        if (over && (source.isDragging() || ! source.isTouch()))
            return true;
    }
    return false;
}

//==============================================================================
void BrevalonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool highlighted, bool down)
{
    // Such a button has no background in any state; drawButtonText shows its hover, focus and
    // disabled states through the text colour.
    if (getFlag (button, props::textOnly))
        return;
    const auto& p = palette::get();
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    // The half-pixel inset puts the edge on pixel centres, and the lower limit of zero keeps a
    // button of no size from giving a negative rectangle.
    const juce::Rectangle<float> a (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));
    const float c = p.controlCorner;
    const bool enabled = button.isEnabled();
    // Slot 0 of this button eases the hover and slot 1, further down, the toggle state. They need
    // separate slots because both can be moving at once.
    const float hover = ease::follow (&button, 0, enabled && (highlighted || down) ? 1.0f : 0.0f, 0.18f);

    if (getFlag (button, props::flushTab))
    {
        // Only an unselected tab gets the hover wash; drawButtonText marks the selected one by its
        // colour. Values up to 0.002 are skipped as invisible.
        if (hover > 0.002f && ! button.getToggleState())
        {
            g.setColour (juce::Colours::white.withAlpha (hover * 0.035f));
            g.fillRoundedRectangle ({ 2.5f, 3.5f, std::max (w - 5.0f, 0.0f), std::max (h - 7.0f, 0.0f) }, 4.0f);
        }
        return;
    }

    // A button may carry its own ink in the dialInk property; without one it takes the palette's
    // accent.
    const auto ink = dimIfModuleOff (&button, colourProperty (button, props::dialInk).value_or (p.accent));
    const float on = ease::follow (&button, 1, button.getToggleState() ? 1.0f : 0.0f, 0.16f);

    // A button that carries a colour of its own (the settings dialog's) sits
    // flat in it instead of in a well.
    if (button.isColourSpecified (juce::TextButton::buttonColourId))
    {
        g.setColour (button.findColour (juce::TextButton::buttonColourId));
        g.fillRoundedRectangle (a, c);
    }
    else
    {
        draw::well (g, a, c);
    }
    if (on > 0.002f)
    {
        // The whole sum is scaled by the eased toggle state, so the tint fades in and out. Fully
        // on and hovered it is 0.05 + 0.17 = 0.22, and with the button held down 0.05 + 0.26 =
        // 0.31.
        g.setColour (ink.withAlpha ((hover * 0.05f + (down ? 0.26f : 0.17f)) * on));
        g.fillRoundedRectangle (a, c);
        g.setColour (ink.withAlpha ((enabled ? 0.7f : 0.3f) * on));
        g.drawRoundedRectangle ({ 1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f) }, c, 1.0f);
    }
    if (hover > 0.002f && on < 0.998f)
    {
        // The white wash gives way as the ink comes in: at full hover and half on, its alpha is
        // 0.5 * 0.045 = 0.0225. A button that is fully on shows hover through the ink alone.
        g.setColour (juce::Colours::white.withAlpha ((1.0f - on) * hover * 0.045f));
        g.fillRoundedRectangle (a, c);
    }
}

// The size is the same for every button height. Text too wide for its button is squeezed by
// drawFittedText instead.
juce::Font BrevalonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return fonts::make (10.5f, true, 0.04f, 0);
}

void BrevalonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto& p = palette::get();
    const bool active = highlighted || down;
    const bool enabled = button.isEnabled();
    const auto text = button.getButtonText();
    const int w = button.getWidth(), h = button.getHeight();

    // Takes the same branches in the same order as drawButtonBackground, so text and background
    // agree on the button's variant. textOnly wins when both flags are set.
    if (getFlag (button, props::textOnly))
    {
        const auto disabled = alphaByte (p.textSecondary, 0x66);
        // The button text itself selects the symbol: exactly "<" or ">" is drawn as a chevron and
        // never as a letter.
        if (text == "<" || text == ">")
        {
            const auto colour = ! enabled ? disabled : (active ? accentFor (&button) : p.textSecondary);
            draw::chevron (g, button.getLocalBounds().toFloat(), text == ">", colour, 3.0f);
            return;
        }
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // Focus inside a child counts as the button's own. The checks below go from strongest to
        // weakest: disabled hides focus, and focus hides hover.
        const bool hasFocus = focused != nullptr && (focused == &button || button.isParentOf (focused));
        juce::Colour colour;
        if (! enabled)
            colour = disabled;
        else if (hasFocus)
            colour = p.accent;
        else if (! getFlag (button, props::accentOnHover))
            colour = p.textPrimary.withAlpha (active ? 0.95f : 0.65f);
        else
            colour = active ? p.accent : p.textSecondary;
        g.setColour (colour);
        // The text follows the button height up to 15 and then stops growing: a height of 10 gives
        // 6.2, and 15 or more gives 9.3.
        g.setFont (fonts::make (std::min ((float) h, 15.0f) * 0.62f, false, 0.0f, 1));
        g.drawText (displayCase (&button, text), button.getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    if (getFlag (button, props::flushTab))
    {
        const auto colour = button.getToggleState() ? lighten (p.accent, 1.0f / 1.2f)
                                                    : p.textSecondary.interpolatedWith (p.textPrimary, active ? 0.7f : 0.0f);
        g.setColour (colour);
        g.setFont (fonts::tab());
        // The text stays on one line and may be squeezed to 60 percent of its width before it is
        // cut short.
        g.drawFittedText (displayCase (&button, text), { 4, 0, std::max (w - 8, 0), h }, juce::Justification::centred, 1, 0.6f);
        return;
    }

    // A button's own off-text colour (the settings dialog's) brightens on hover
    // like the default one, unless it is black ink on a filled button.
    const auto offText = button.isColourSpecified (juce::TextButton::textColourOffId)
                             ? button.findColour (juce::TextButton::textColourOffId)
                             : p.textSecondary;
    // Only exact opaque black counts as ink; any other colour moves 60 percent of the way to the
    // primary text colour on hover. Black would turn paler on its filled background that way.
    const bool ink = offText == juce::Colours::black;
    // The toggled state comes first, so a button that is on uses the accent even when it has an
    // off-text colour of its own.
    auto colour = button.getToggleState() ? lighten (dimIfModuleOff (&button, p.accent), 0.8f)
                                          : offText.interpolatedWith (p.textPrimary, active && ! ink ? 0.6f : 0.0f);
    // Scales the alpha instead of setting it, so a colour that is already translucent becomes
    // fainter still.
    if (! enabled)
        colour = colour.withMultipliedAlpha (0.45f);
    g.setColour (colour);
    g.setFont (getTextButtonFont (button, h));
    g.drawFittedText (displayCase (&button, text), { 3, 0, std::max (w - 6, 0), h }, juce::Justification::centred, 1, 0.6f);
}

//==============================================================================
void BrevalonLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The outline is drawn after the fill and half a pixel inside it, so its one-pixel line is not
    // cut off at the window's edge.
    const auto& p = palette::get();
    g.setColour (p.raised);
    g.fillRoundedRectangle ({ 0.0f, 0.0f, (float) width, (float) height }, p.popupCorner);
    g.setColour (lighten (p.outline, 1.0f / 1.12f));
    g.drawRoundedRectangle ({ 0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f }, p.popupCorner, 1.0f);
}

void BrevalonLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String& shortcutKeyText,
                                             const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators and inactive items get no highlight even under the pointer, which shows that they
    // cannot be chosen.
    if (isHighlighted && isActive && ! isSeparator)
    {
        const auto& p = palette::get();
        const auto r = area.toFloat();
        g.setColour (alphaByte (p.accentWarm, 0x2e));
        g.fillRoundedRectangle ({ r.getX() + 3.0f, r.getY() + 1.0f, r.getWidth() - 6.0f, r.getHeight() - 2.0f },
                                std::max (2.0f, p.controlCorner));
        g.setColour (p.accentWarm.withAlpha (1.0f));
        // A two-pixel bar at the left edge of the highlight. It stops five pixels short of the
        // item at both ends, and an item under ten pixels high gets none.
        g.fillRoundedRectangle ({ r.getX() + 3.0f, r.getY() + 5.0f, 2.0f, std::max (r.getHeight() - 10.0f, 0.0f) }, 1.0f);
    }
    // Highlighted is passed as false on purpose: the base class would otherwise paint its own
    // highlight over the one above. It still draws the text, tick, icon and submenu arrow.
    LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, false, isTicked, hasSubMenu, text,
                                       shortcutKeyText, icon, textColour);
}

void BrevalonLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      const juce::String& name)
{
    g.setFont (fonts::make (11.5f, false, 0.0f, 1));
    g.setColour (palette::get().textSecondary);
    g.drawFittedText (name.toUpperCase(), area.withTrimmedLeft (10), juce::Justification::bottomLeft, 1);
}

juce::Font BrevalonLookAndFeel::getPopupMenuFont()
{
    return fonts::make (15.0f, false, 0.0f, 1);
}

// standardHeight affects only the font and the width; the height of a text item is 24 regardless.
// With a standard height of 13 the font is capped at 13 / 1.3 = 10, and the width is the text plus
// 2 * 13 = 26.
void BrevalonLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                     int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 8;
        return;
    }
    auto font = getPopupMenuFont();
    int h = 0;
    if (standardHeight < 1)
    {
        h = juce::roundToInt (font.getHeight() * 1.3f);
    }
    else
    {
        h = standardHeight;
        // The same cap that JUCE's menu drawing puts on the font, so the measured width matches
        // the text as drawn.
        if (font.getHeight() > (float) standardHeight / 1.3f)
            font.setHeight ((float) standardHeight / 1.3f);
    }
    idealWidth = (int) stringWidth (font, text) + 2 * h;
    idealHeight = 24;
}

//==============================================================================
void BrevalonLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                        juce::ComboBox& box)
{
    const auto& p = palette::get();
    const bool enabled = box.isEnabled();
    // Children are included because the box's label covers much of it and would otherwise take the
    // hover away. The liveHovered property can turn hover on as well.
    const bool hovered = enabled && (box.isMouseOver (true) || getFlag (box, props::liveHovered));
    const bool focused = enabled && box.hasKeyboardFocus (true);
    const float w = (float) width, h = (float) height;

    if (! getFlag (box, props::noChrome))
    {
        draw::well (g, { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) }, p.controlCorner);
        if (hovered || focused)
        {
            // On a drawer surface the outline takes the accent inherited from the surroundings,
            // elsewhere the palette's own.
            const auto accent = dimIfModuleOff (&box, onDrawerSurface (&box) ? inheritedAccent (&box) : p.accent);
            g.setColour (alphaByte (accent, 140));
            g.drawRoundedRectangle ({ 1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f) }, p.controlCorner, 1.0f);
        }
    }

    if (! getFlag (box, props::hideArrow))
    {
        // The arrow keeps its distance from the right edge at any width: in a box 100 wide it
        // spans x 84 to 90.
        juce::Path arrow;
        arrow.startNewSubPath (w - 16.0f, h / 2.0f - 1.5f);
        arrow.lineTo (w - 13.0f, h / 2.0f + 1.5f);
        arrow.lineTo (w - 10.0f, h / 2.0f - 1.5f);
        g.setColour (hovered ? p.accentWarm : p.textSecondary);
        g.strokePath (arrow, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

juce::Font BrevalonLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return fonts::make (12.0f, false, 0.0f, 1);
}

// Keeps the text clear of the arrow. From 70 pixels up, both sides give up 20, so centred text
// stays centred in the box: a width of 100 puts the label at 20 to 80. Below that only the right
// side gives way: a width of 60 ends the label at 42, and the arrow starts at 44.
void BrevalonLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int w = box.getWidth(), h = box.getHeight();
    if (getFlag (box, props::hideArrow))
        label.setBounds (2, 1, w - 4, h - 2);
    else if (w < 70)
        label.setBounds (2, 1, std::max (w - 20, 8), h - 2);
    else
        label.setBounds (20, 1, std::max (w - 40, 8), h - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void BrevalonLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // During editing the text editor shows the text, so the base class draws only what surrounds
    // it, and no picture is kept.
    if (label.isBeingEdited())
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }
    const auto& p = palette::get();
    auto colour = label.findColour (juce::Label::textColourId);
    // On a standing surface the two palette text colours are swapped for their surface
    // counterparts. The match is by exact colour, so any other colour, including a slightly
    // different shade, is darkened instead.
    if (getFlag (label, props::panelLabel) && onStandingSurface (&label))
    {
        if (colour == p.textPrimary)
            colour = p.surfaceText;
        else if (colour == p.textSecondary)
            colour = p.surfaceTextSecondary;
        else
            colour = darken (colour, 1.0f / 1.4f);
    }

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    const auto text = displayCase (&label, label.getText());
    // A disabled label fades its text and outline to half, but its background stays as it is.
    const auto ink = colour.withMultipliedAlpha (alpha);
    const auto background = label.findColour (juce::Label::backgroundColourId);
    const auto outline = label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha);
    // As many whole lines as fit, and at least one: an area 40 high with a font 15 high allows 2.
    const int lines = std::max (1, (int) ((float) area.getHeight() / font.getHeight()));
    const float minimumScale = label.getMinimumHorizontalScale();

    // Kept as a picture of all it is drawn from: most labels stand still.
    kept::Key key { ink.getARGB(), background.getARGB(), outline.getARGB(), (juce::uint32) area.getX(), (juce::uint32) area.getY(),
                    (juce::uint32) area.getWidth(), (juce::uint32) area.getHeight(),
                    (juce::uint32) label.getJustificationType().getFlags(), (juce::uint32) lines };
    // Each value that the drawing below depends on has to be reflected in the key, or a change to
    // it would leave the old picture on screen. The casts above keep negative positions distinct.
    kept::add (key, minimumScale);
    kept::add (key, font);
    kept::add (key, text);
    // Static, so the name is looked up in JUCE's string pool once and not on every paint.
    static const juce::Identifier picture { "brevalonLabelPicture" };
    // The lambda captures locals by reference, so it may run only during this call. The outline
    // comes last and lies over the text.
    kept::draw (g, label, picture, key,
                [&] (juce::Graphics& layer)
                {
                    layer.fillAll (background);
                    layer.setColour (ink);
                    layer.setFont (font);
                    layer.drawFittedText (text, area, label.getJustificationType(), lines, minimumScale);
                    layer.setColour (outline);
                    layer.drawRect (label.getLocalBounds());
                });
}

// A font already in the program's regular face is used as it is. Any other is rebuilt in the
// program's own face with its height, weight and kerning; italics and underlining are not carried
// over.
juce::Font BrevalonLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto own = label.getFont();
    if (own.getTypefaceName() == fonts::regularFace()->getName())
        return own;
    auto font = fonts::make (own.getHeight(), own.getTypefaceStyle().contains ("Bold"), own.getExtraKerningFactor(), 1);
    // fonts::make takes no horizontal scale, so a squeezed label would lose its scale without this
    // line.
    font.setHorizontalScale (own.getHorizontalScale());
    return font;
}

//==============================================================================
void BrevalonLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto& p = palette::get();
    const bool vertical = style == juce::Slider::LinearVertical;
    const bool enabled = slider.isEnabled();
    const bool drawer = onDrawerSurface (&slider);

    // The track is 3 pixels thick and centred across the slider: in a height of 23 it starts 10
    // pixels down.
    const auto track = vertical ? juce::Rectangle<float> ((float) x + ((float) width - 3.0f) / 2.0f, (float) y, 3.0f, (float) height)
                                : juce::Rectangle<float> ((float) x, (float) y + ((float) height - 3.0f) / 2.0f, (float) width, 3.0f);
    if (drawer)
    {
        draw::well (g, track, std::max (1.5f, p.chipCorner));
    }
    else
    {
        g.setColour (palette::surfaceColour());
        g.fillRoundedRectangle (track, 1.5f);
        draw::rim (g, track, 1.5f, alphaByte (p.outline, 0xa6), 1);
    }

    // The fill from the origin to the position.
    const bool bipolarFill = getFlag (slider, props::bipolar);
    // The fill starts at the low end of the track, or at its middle for a bipolar slider. The low
    // end of a vertical track is its bottom, as y grows downwards.
    const float origin = vertical ? (bipolarFill ? track.getCentreY() : track.getBottom())
                                  : (bipolarFill ? track.getCentreX() : track.getX());
    // Sorting the two ends keeps the fill's size positive on both sides of the origin. On a
    // bipolar track from 0 to 100, position 30 fills 30 to 50 and position 80 fills 50 to 80.
    const float from = std::min (origin, sliderPos), to = std::max (origin, sliderPos);
    const auto fill = vertical ? juce::Rectangle<float> (track.getX(), from, track.getWidth(), to - from)
                               : juce::Rectangle<float> (from, track.getY(), to - from, track.getHeight());
    const auto accent = enabled ? accentFor (&slider) : p.textSecondary;
    if (drawer && enabled)
        g.setGradientFill (draw::contrastGradient (lighten (accent, 0.8f), fill.getTopLeft(),
                                                   darken (accent, 1.0f / 1.3f), fill.getBottomRight()));
    else
        g.setColour (accent);
    g.fillRoundedRectangle (fill, std::min (1.5f, p.smallCorner));

    const float hover = ease::follow (&slider, 0, isHoveredByMouse (slider) ? 1.0f : 0.0f, 0.18f);

    // The thumb.
    const float t = juce::jlimit (10.0f, 22.0f, 0.72f * (float) (vertical ? width : height));
    // The thumb is 7 pixels long along the track and t across it: a horizontal slider 20 high
    // gives 0.72 * 20 = 14.4, and the grip line below is 6 shorter, 8.4.
    const auto thumb = vertical ? juce::Rectangle<float> (t, 7.0f).withCentre ({ track.getCentreX(), sliderPos })
                                : juce::Rectangle<float> (7.0f, t).withCentre ({ sliderPos, track.getCentreY() });
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 71));
    g.fillRoundedRectangle (thumb.translated (-0.5f, 0.5f).expanded (1.0f), 3.5f);
    // Hover raises the thumb's opacity from 86 to 100 percent.
    g.setColour ((enabled ? p.textPrimary : p.textSecondary).withMultipliedAlpha (0.86f + 0.14f * hover));
    g.fillRoundedRectangle (thumb, 3.5f);
    g.setColour (accent.withAlpha ((juce::uint8) (enabled ? 255 : 128)));
    const float grip = std::max (t - 6.0f, 0.0f);
    if (vertical)
        g.fillRect (juce::Rectangle<float> (grip, 1.5f).withCentre (thumb.getCentre()));
    else
        g.fillRect (juce::Rectangle<float> (1.5f, grip).withCentre (thumb.getCentre()));
}

void BrevalonLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                            float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& p = palette::get();
    const bool enabled = slider.isEnabled();
    const juce::Rectangle<float> bounds ((float) x + 2.0f, (float) y + 2.0f, (float) width - 4.0f, (float) height - 4.0f);

    // False leaves out focus held by a child such as the slider's text box. The ring goes round
    // the whole component, not just the area given for the dial.
    if (enabled && slider.hasKeyboardFocus (false))
    {
        g.setColour (onStandingSurface (&slider) ? p.accent : p.accentWarm);
        g.drawRoundedRectangle ({ 0.5f, 0.5f, (float) slider.getWidth() - 1.0f, (float) slider.getHeight() - 1.0f },
                                p.controlCorner, 1.0f);
    }

    const float hover = ease::follow (&slider, 0, isHoveredByMouse (slider) ? 1.0f : 0.0f, 0.22f);

    const bool dragging = slider.isMouseButtonDown();
    const double now = ease::clockMs();
    // For the first 900 ms after the editor's first paint the dials run up to their values; the
    // start and time below depend on this.
    const bool opening = now - dial::editorFirstPaintMs < 900.0;
    const bool bipolar = getFlag (slider, props::bipolar) || getFlag (slider, props::pieDialBipolar);
    // A drag uses no easing, so the dial stays under the hand. Other changes, such as a loaded
    // value, glide there.
    const float time = dragging ? 0.0f : (opening ? 0.75f : 0.3f);
    // While opening, a bipolar dial starts from its middle and any other from zero. Later the
    // start is the current position, so a dial first shown then does not sweep.
    const float start = opening ? (bipolar ? 0.5f : 0.0f) : position;
    const float shown = ease::follow (&slider, 1, position, time, start);

    // Draws the eased value, which can trail the slider's real position for a moment.
    draw::keptDial (g, slider, bounds, shown, startAngle, endAngle, hover, enabled);
}

//==============================================================================
PerformanceKeyboard::PerformanceKeyboard (juce::MidiKeyboardState& keyState, Orientation keyOrientation)
    : juce::MidiKeyboardComponent (keyState, keyOrientation)
{
}

// Square corners at the top, rounded ones at the bottom. The key is half a pixel narrower on each
// side, which leaves a gap between neighbours.
juce::Path PerformanceKeyboard::keyShape (juce::Rectangle<float> area)
{
    const auto k = juce::Rectangle<float> (area.getX() + 0.5f, area.getY(), std::max (area.getWidth() - 1.0f, 0.0f), area.getHeight());
    // Limiting the radius to half the shorter side keeps the two bottom corners from overlapping
    // on narrow keys: a key 11 wide leaves 10, so at most 5.
    const float r = std::min (std::min (k.getWidth(), k.getHeight()) / 2.0f, 1.25f * palette::get().chipCorner);
    // Control points 0.45 of the radius from the corner make each curve very nearly a quarter
    // circle.
    const float c = 0.45f * r;
    const float l = k.getX(), t = k.getY(), rt = k.getRight(), b = k.getBottom();
    juce::Path path;
    path.startNewSubPath (l, t);
    path.lineTo (rt, t);
    path.lineTo (rt, b - r);
    path.cubicTo (rt, b - c, rt - c, b, rt - r, b);
    path.lineTo (l + r, b);
    path.cubicTo (l + c, b, l, b - c, l, b - r);
    path.closeSubPath();
    return path;
}

// Fades from nothing at the top of the key to the given alpha at the bottom. Both ends use the
// same hue, so only the opacity changes along the key.
void PerformanceKeyboard::drawKeyPressWash (juce::Graphics& g, juce::Rectangle<float> key, const juce::Path& shape, float alpha)
{
    const auto warm = palette::get().accentWarm;
    g.setGradientFill (juce::ColourGradient (warm.withAlpha (0.0f), key.getX(), key.getY(), warm.withAlpha (alpha),
                                             key.getX(), key.getBottom(), false));
    g.fillPath (shape);
}

void PerformanceKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                         bool isOver, juce::Colour, juce::Colour)
{
    const auto& p = palette::get();
    // JUCE's colour arguments are left unnamed and unused; the key colour is read from the palette
    // on each paint, so a repaint is enough after a theme change.
    auto k = palette::tinted (8, p.whiteKey);
    if (isOver && ! isDown)
        k = darken (k, 1.0f / 1.05f);
    const auto shape = keyShape (area);

    // The shade covers only the top 30 percent; below that the gradient holds its end colour, the
    // plain key colour.
    g.setGradientFill (juce::ColourGradient (darken (k, 1.0f / 1.12f), area.getX(), area.getY(), k, area.getX(),
                                             area.getY() + area.getHeight() * 0.3f, false));
    g.fillPath (shape);
    {
        const juce::Graphics::ScopedSaveState save (g);
        // The clip makes the darker front edge follow the rounded corners. The inner scope ends it
        // before the outline is drawn, half of whose width lies outside the shape.
        g.reduceClipRegion (shape);
        g.setColour (darken (k, 1.0f / 1.2f));
        g.fillRect (area.withTop (area.getBottom() - 3.0f));
    }
    if (isDown)
        drawKeyPressWash (g, area, shape, 0.9f);
    g.setColour (alphaByte (p.windowBackground, 0x59));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // Labels each C, with note 60 as "C4" and note 0 as "C-1"; the keyboard's own octave setting
    // is not consulted. Keys narrower than 12 pixels have no room for the text.
    if (note % 12 == 0 && area.getWidth() >= 12.0f)
    {
        // The text band is at most 12 high and ends 4 pixels above the key's bottom, clear of the
        // 3-pixel front edge.
        const float band = std::max (std::min (area.getHeight() - 4.0f, 12.0f), 0.0f);
        g.setFont (fonts::make (9.0f, false, 0.0f, 2));
        g.setColour (isDown ? juce::Colours::white.withAlpha (0.9f) : darken (k, 1.0f / 1.75f).withAlpha (0.75f));
        g.drawText ("C" + juce::String (note / 12 - 1),
                    juce::Rectangle<float> (area.getX(), area.getBottom() - 4.0f - band, area.getWidth(), band),
                    juce::Justification::centred, false);
    }
}

void PerformanceKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                         bool isOver, juce::Colour)
{
    juce::ignoreUnused (note);
    const auto& p = palette::get();
    auto k = palette::tinted (9, p.blackKey);
    // A hovered black key gets lighter where a white one gets darker, so the change is visible on
    // both. A pressed key skips this and shows the wash instead.
    if (isOver && ! isDown)
        k = lighten (k, 0.8f);
    const auto shape = keyShape (area);
    g.setColour (k);
    g.fillPath (shape);
    {
        const juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (shape);
        g.setColour (lighten (k, 1.0f / 1.55f));
        // The front edge is inset by a pixel at the sides and bottom, so a rim of the key's own
        // colour remains around it.
        g.fillRect (juce::Rectangle<float> (area.getX() + 1.0f, area.getBottom() - 4.0f, std::max (area.getWidth() - 2.0f, 0.0f), 3.0f));
    }
    if (isDown)
        drawKeyPressWash (g, area, shape, 0.95f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

//==============================================================================
void theme::switchTo (const juce::String& id)
{
    // The order matters: the new palette has to be in place before the look-and-feels copy from
    // it, and both before the callbacks, which can then read the new colours.
    apply (id);
    // A copy, because a callback can open or close an editor and so change the list during the
    // loop. An editor opened that way is not in the copy, but its constructor has already loaded
    // the new palette.
    const auto lookAndFeels = liveLookAndFeels();
    for (auto* lf : lookAndFeels)
        lf->applyPalette();
    refreshBoundColours();
    for (auto* lf : lookAndFeels)
    {
        // A callback may close another editor: only living ones are called.
        const auto& live = liveLookAndFeels();
        if (std::find (live.begin(), live.end(), lf) != live.end() && lf->onThemeChanged != nullptr)
            lf->onThemeChanged();
    }

    // Repaints come last, when all colours are in place. Walking the desktop also reaches open
    // windows outside the editors, and the filter leaves alone those that use none of our
    // look-and-feels.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            if (usesLiveLookAndFeel (*window))
                window->repaint();
}
} // namespace brevalon
