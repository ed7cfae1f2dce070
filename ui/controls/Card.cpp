/*
 * Draws a titled panel with an optional power switch and page tabs in its header, and builds the
 * parameter controls placed on it. Power buttons hold the on/off state, but the header is painted
 * and hit-tested by hand: paint() draws the switch and tabs, and the mouse handlers map positions
 * back through the same rectangles. A click on the switch reaches the button, whose callback marks
 * the target component as off or on. PopoverCard adds rows of cells: fill them first, then call
 * fitToContent() for the size, and resized() spreads the cells. Components passed to it, and the
 * controls it makes, belong to the card even when another component is their parent.
 */
#include "ui/controls/Card.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/KeptPicture.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>
#include <cstring>
#include <numeric>

namespace brevalon
{
namespace
{
    // Rounded up to whole pixels, so a box of this width is not a fraction too narrow for its
    // text.
    int textWidth (const juce::Font& font, const juce::String& text)
    {
        return (int) std::ceil (stringWidth (font, text));
    }

    // The summed width and the tallest cell of a popover card row.
    std::pair<int, int> rowExtent (const std::vector<PopoverCard::Cell>& row)
    {
        // Cells of 64 x 66 and 64 x 44 give { 128, 66 }. An empty row gives { 0, 0 }.
        int sum = 0, height = 0;
        for (const auto& cell : row)
        {
            sum += cell.width;
            height = std::max (height, cell.height);
        }
        return { sum, height };
    }

    // A component shown under a caption: a 22 px field centred at y = 24, the
    // caption in the band at the bottom.
    class Captioned : public juce::Component
    {
    public:
        Captioned (juce::String text, std::unique_ptr<juce::Component> inner)
            : caption (std::move (text)), wrapped (std::move (inner))
        {
            addAndMakeVisible (*wrapped);
        }

        void resized() override
        {
            // In a 64 x 56 cell the field is 22 high and 56 wide, placed at x = 4 and y = 13 to
            // 35. The limits keep both sizes from going negative in a tiny cell.
            const int h = std::max (0, std::min (getHeight(), 22));
            const int w = std::max (getWidth() - 8, 0);
            wrapped->setBounds (getWidth() / 2 - w / 2, 24 - h / 2, w, h);
        }

        void paint (juce::Graphics& g) override
        {
            // At height 56 the caption takes y = 40 to 52, clear of the field that ends at 35.
            const int inner = std::max (getHeight() - 4, 0);
            const int b = std::min (inner, 12);
            g.setColour (palette::get().textSecondary);
            g.setFont (fonts::forRole (fonts::Control));
            g.drawText (caption.toUpperCase(), juce::Rectangle<int> (0, inner - b, getWidth(), b),
                        juce::Justification::centred, false);
        }

    private:
        juce::String caption;
        std::unique_ptr<juce::Component> wrapped;
    };
} // namespace

//==============================================================================
Card::PowerSwitch::PowerSwitch (Card& card, juce::RangedAudioParameter& parameter, juce::Component& powerTarget)
    : button (std::make_unique<juce::TextButton> ("ON")), target (&powerTarget)
{
    // A click must flip the toggle state before onClick runs, because applyPower() reads that
    // state. The button is added hidden: Card::paint() draws the switch and Card::mouseDown()
    // passes the click on.
    button->setClickingTogglesState (true);
    card.addChildComponent (*button);
    follower = std::make_unique<ButtonFollower> (parameter, *button);
}

//==============================================================================
Card::Card (juce::AudioProcessorValueTreeState& state, juce::String cardTitle, const char* powerParamId)
    : stateTree (state), title (std::move (cardTitle))
{
    // With a null id the card has no switch and counts as on.
    if (powerParamId != nullptr)
        addPower (powerParamId, *this);
}

Card::~Card()
{
    // Ends a running flash before the members that timerCallback() uses are destroyed.
    stopTimer();
}

juce::RangedAudioParameter* Card::parameterOf (const ControlSpec& spec) const
{
    // Null when the spec names no parameter or the state tree does not know the id, so callers
    // must test the result.
    return spec.parameterId != nullptr ? stateTree.getParameter (juce::String::fromUTF8 (spec.parameterId)) : nullptr;
}

ParameterControl& Card::add (const ControlSpec& spec, juce::Component* parent)
{
    // An on/off parameter without switch texts of its own carries its label on the switch, in
    // capitals, and its caption is emptied so the words do not show twice. The capitals are a
    // temporary string and switchText is only a pointer, hence keepString().
    auto copy = spec;
    auto* parameter = parameterOf (spec);
    const juce::String label = spec.label != nullptr ? juce::String::fromUTF8 (spec.label) : juce::String();
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr && spec.switchText == nullptr && spec.offText == nullptr
        && label.isNotEmpty())
    {
        copy.switchText = keepString (label.toUpperCase());
        copy.label = "";
    }

    controls.push_back (std::make_unique<ParameterControl> (stateTree, copy));
    // The control is held by pointer, so this reference stays valid when the vector grows. The
    // card owns it even when parent is given; the parent only shows it.
    auto& control = *controls.back();
    control.onPressed = [this] { flashPower(); };
    control.ownerTag = spec.ownerTag;
    (parent != nullptr ? *parent : static_cast<juce::Component&> (*this)).addAndMakeVisible (control);
    return control;
}

ParameterControl& Card::addKnobControl (const ControlSpec& spec, juce::Component* parent)
{
    // Kinds 1, 5 and 7 are turned into 0 and kind 4 into 3; other kinds pass through unchanged.
    // The caller's spec is left alone.
    auto copy = spec;
    if (copy.kind == 1 || copy.kind == 5 || copy.kind == 7)
        copy.kind = 0;
    else if (copy.kind == 4)
        copy.kind = 3;
    copy.keepCaption = true;
    copy.hoverCaption = false;
    copy.valueBar = false;
    copy.compact = true;
    copy.fillPie = false;
    copy.bottomRow = false;
    auto& control = add (copy, parent);
    control.captionBelow = true;
    control.getCaptionLabel().setColour (juce::Label::textColourId, palette::mutedInk());
    // captionBelow was set after add() had already built and shown the control, so it has to be
    // laid out once more.
    control.resized();
    return control;
}

ParameterControl& Card::addRowControl (const ControlSpec& spec, juce::Component* parent)
{
    // keepCaption picks one of two forms: a compact control with its caption below, or one in row
    // mode without that caption.
    auto copy = spec;
    copy.compact = copy.keepCaption;
    copy.fillPie = false;
    copy.bottomRow = false;
    auto& control = add (copy, parent);
    if (copy.keepCaption)
    {
        control.captionBelow = true;
        control.getCaptionLabel().setColour (juce::Label::textColourId, palette::mutedInk());
    }
    else
    {
        control.rowMode = true;
    }
    control.resized();
    return control;
}

int Card::addPower (const char* paramId, juce::Component& target)
{
    // Returns the switch's index for the other power methods, or -1 when the id is null or
    // unknown, in which case nothing is added.
    if (paramId == nullptr)
        return -1;
    auto* parameter = stateTree.getParameter (paramId);
    if (parameter == nullptr)
        return -1;

    auto power = std::make_unique<PowerSwitch> (*this, *parameter, target);
    // The callback keeps this raw pointer. It stays good because the record lives on the heap and
    // does not move when the vector does.
    auto* record = power.get();
    power->button->onClick = [this, record]
    {
        applyPower (*record);
        powerChanged();
        repaint();
    };
    // Marks the target straight away, so that it starts in the right state without waiting for a
    // first click.
    applyPower (*record);
    ownedIds.add (paramId);
    powerSwitches.push_back (std::move (power));
    return (int) powerSwitches.size() - 1;
}

void Card::applyPower (PowerSwitch& power)
{
    const bool off = ! power.button->getToggleState();
    if (power.target == nullptr)
        return;
    // An unchanged flag costs no repaint. The contains() test makes the first call store the flag
    // even if getFlag() already agrees with it.
    if (getFlag (*power.target, props::moduleOff) != off || ! power.target->getProperties().contains (props::moduleOff))
    {
        setFlag (*power.target, props::moduleOff, off);
        power.target->repaint();
    }
}

juce::Button* Card::powerButton (int index) const
{
    // An index out of range gives null, which covers the -1 from addPower().
    if (index < 0 || index >= (int) powerSwitches.size())
        return nullptr;
    return powerSwitches[(size_t) index]->button.get();
}

void Card::selectPage (int page)
{
    if (page < 0 || page >= pages.size() || page == currentPage)
        return;
    // Must be made before currentPage changes, while the content area still shows the old page. It
    // lives until the end of the method, after the new page has been chosen and laid out.
    const ease::StillCapture still (*this, contentBounds(), 0.18f);
    currentPage = page;
    pageChanged();
    resized();
    repaint();
}

void Card::setPages (juce::StringArray names)
{
    // Goes back to the first page without calling pageChanged() or laying anything out.
    pages = std::move (names);
    currentPage = 0;
}

void Card::setTitle (juce::String newTitle)
{
    title = std::move (newTitle);
    repaintHeader();
}

void Card::showPowerSwitch (int index)
{
    // Chooses which of several switches the header shows, clicks and flashes. A bad index keeps
    // the present one.
    if (index < 0 || index >= (int) powerSwitches.size())
        return;
    headerSwitch = index;
    repaint();
}

bool Card::isPowerOn() const
{
    // A card without switches is on, while isPowerSwitchOn() answers false for an index that does
    // not exist. Hence the test here before asking it.
    if (powerSwitches.empty())
        return true;
    return isPowerSwitchOn (headerSwitch);
}

bool Card::isPowerSwitchOn (int index) const
{
    if (index < 0 || index >= (int) powerSwitches.size())
        return false;
    return powerSwitches[(size_t) index]->button->getToggleState();
}

void Card::flashPower()
{
    // Draws the eye to the switch when a control is pressed while the card is off. A press during
    // a flash starts it again from full level.
    if (powerSwitches.empty() || isPowerOn())
        return;
    flashLevel = 1.0f;
    flashTime = juce::Time::getMillisecondCounterHiRes();
    const int fps = frameRate();
    // Keeps 1000 / fps from dividing by zero. Without the timer flashLevel stays at 1, which
    // paint() turns into a highlight of sin (0) = 0.
    if (fps < 1)
        stopTimer();
    else
        startTimer (1000 / fps);
}

void Card::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // The flash fades by elapsed time, not by ticks, and lasts 800 ms. A tick of 16 ms takes 0.02
    // off the level; after a stall one tick takes at most 100 / 800 = 0.125, so the flash is not
    // skipped.
    const double elapsed = juce::jlimit (0.0, 100.0, now - flashTime);
    flashLevel -= (float) (elapsed / 800.0);
    flashTime = now;
    if (flashLevel <= 0.0f)
    {
        flashLevel = 0.0f;
        stopTimer();
    }
    // Just the area around the switch, x 4 to 34 and y 4 to 24, since nothing else changes during
    // a flash.
    repaint (4, 4, std::min (getWidth(), 34) - 4, std::min (getHeight(), 24) - 4);
}

juce::Rectangle<int> Card::tabStripBounds() const
{
    if (pages.isEmpty())
        return {};
    const auto font = fonts::tab();
    // Each tab is its text plus 10 px, with 2 px spare at both ends of the strip, which stops 6 px
    // from the card's right edge. Texts 30 and 40 wide give 4 + 40 + 50 = 94, so on a 300 px card
    // the strip starts at x = 200.
    int w = 4;
    for (const auto& page : pages)
        w += textWidth (font, page) + 10;
    return { getWidth() - w - 6, 5, w, 18 };
}

juce::Rectangle<int> Card::tabBounds (int page) const
{
    if (page < 0 || page >= pages.size())
        return {};
    const auto strip = tabStripBounds();
    const auto font = fonts::tab();
    // Walks the tabs from the left, using the same text width plus 10 as tabStripBounds(); the two
    // must change together. In the example there, the tabs lie at 202 to 242 and 242 to 292.
    int x = strip.getX() + 2;
    int remaining = std::max (strip.getWidth() - 4, 0);
    for (int i = 0; i < pages.size(); ++i)
    {
        const int w = std::min (remaining, textWidth (font, pages[i]) + 10);
        if (i == page)
            return { x, 7, w, 14 };
        x += w;
        remaining -= w;
    }
    return {};
}

juce::Rectangle<int> Card::powerBounds() const
{
    // The same rectangle that paint() gives to the pill switch.
    return powerSwitches.empty() ? juce::Rectangle<int>() : juce::Rectangle<int> (8, 8, 22, 12);
}

juce::Rectangle<int> Card::contentBounds() const
{
    return { 0, headerHeight, getWidth(), std::max (getHeight() - headerHeight, 0) };
}

juce::StringArray Card::ownedParameterIds() const
{
    return ownedIds;
}

bool Card::inPowerZone (juce::Point<int> p) const
{
    // Reaches 3 px beyond the drawn switch on all sides, which makes it easier to hit.
    return ! powerSwitches.empty() && p.x >= 5 && p.x < 33 && p.y >= 5 && p.y < 23;
}

int Card::tabAt (juce::Point<int> p) const
{
    // Neighbouring tabs touch, and a rectangle leaves out its right edge, so a point on the border
    // belongs to the tab on the right. Gives -1 outside the tabs.
    for (int i = 0; i < pages.size(); ++i)
        if (tabBounds (i).contains (p))
            return i;
    return -1;
}

void Card::repaintHeader()
{
    repaint (0, 0, getWidth(), std::min (getHeight(), headerHeight));
}

void Card::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    // The background has a layer and key of its own, so a hover or a flash redraws the header
    // without redrawing the surface.
    auto surfaceKey = CachedLayer::paletteKey();
    surfaceKey.push_back (palette::edgeColour().getARGB());
    const auto bounds = getLocalBounds().toFloat();
    surfaceLayer.draw (g, bounds, surfaceKey, [bounds, corner = p.popupCorner] (juce::Graphics& layer) { draw::surface (layer, bounds, corner); });

    // The header (power switch, title and page tabs) is kept as a picture
    // of everything it is drawn from.
    const bool hasPower = ! powerSwitches.empty();
    const bool on = hasPower ? isPowerSwitchOn (headerSwitch) : true;
    // Adding headerSwitch gives each switch its own number to be followed under.
    const float position = hasPower ? ease::follow (this, 210 + headerSwitch, on ? 1.0f : 0.0f, 0.16f) : 0.0f;
    // As the level falls from 1 to 0 the sine runs through one full turn, and its absolute value
    // makes two pulses, brightest at levels 0.75 and 0.25.
    const float highlight = flashLevel > 0.0f ? std::abs (std::sin ((1.0f - flashLevel) * juce::MathConstants<float>::twoPi)) : 0.0f;
    const auto titleFont = fonts::forRole (fonts::Title);
    const auto tabFont = fonts::tab();
    const auto strip = tabStripBounds();
    const auto chip = strip.isEmpty() ? juce::Rectangle<float>() : ease::bounds (this, tabBounds (currentPage).toFloat());
    const auto currentInk = dimIfModuleOff (this, p.accent).brighter (0.2f);
    // Asked once for each tab, so the key and the picture are made from the same answers.
    std::vector<bool> marked;
    for (int i = 0; i < pages.size(); ++i)
        marked.push_back (tabMarker != nullptr && tabMarker (i));

    // Whatever the drawing code below reads must be in this key; a value left out would leave an
    // old picture standing when it changes. hoveredTab + 1 turns "none" (-1) into 0.
    auto key = CachedLayer::paletteKey();
    key.insert (key.end(), { (juce::uint32) getWidth(), (juce::uint32) getHeight(), hasPower ? 1u : 0u, on ? 1u : 0u,
                             powerHovered ? 1u : 0u, (juce::uint32) currentPage, (juce::uint32) (hoveredTab + 1),
                             currentInk.getARGB() });
    for (const float f : { position, highlight, chip.getX(), chip.getY(), chip.getWidth(), chip.getHeight() })
        kept::add (key, f);
    kept::add (key, title);
    kept::add (key, titleFont);
    kept::add (key, tabFont);
    for (int i = 0; i < pages.size(); ++i)
    {
        kept::add (key, pages[i]);
        key.push_back (marked[(size_t) i] ? 1u : 0u);
    }

    const auto header = bounds.withHeight (std::min (bounds.getHeight(), (float) headerHeight));
    headerLayer.draw (g, header, key,
                      [&] (juce::Graphics& layer)
                      {
                          if (hasPower)
                              draw::pillSwitch (layer, { 8.0f, 8.0f, 22.0f, 12.0f }, on, powerHovered, highlight, position);

                          layer.setColour (on ? p.surfaceText : p.surfaceTextSecondary);
                          layer.setFont (titleFont);
                          // The title starts 8 px after the switch, which ends at x = 30, or at
                          // the left margin when there is no switch.
                          layer.drawText (title, juce::Rectangle<float> (hasPower ? 38.0f : 8.0f, 0.0f, (float) (getWidth() / 2), 26.0f),
                                          juce::Justification::centredLeft, false);
                          // Leaves the header drawing only; paintContent() still runs.
                          if (strip.isEmpty())
                              return;

                          draw::well (layer, strip.toFloat(), p.controlCorner);
                          layer.setFont (tabFont);
                          layer.setColour (palette::isLight() ? p.raised : p.surface.interpolatedWith (juce::Colours::white, p.chipLift));
                          layer.fillRoundedRectangle (chip, p.chipCorner);
                          layer.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
                          layer.drawRoundedRectangle (chip.reduced (0.5f), p.chipCorner, 1.0f);

                          for (int i = 0; i < pages.size(); ++i)
                          {
                              const auto tab = tabBounds (i);
                              if (i == hoveredTab)
                              {
                                  layer.setColour (juce::Colours::white.withAlpha ((juce::uint8) 9));
                                  layer.fillRoundedRectangle (tab.toFloat(), p.chipCorner);
                              }
                              if (i == currentPage)
                                  layer.setColour (currentInk);
                              else
                                  layer.setColour (i == hoveredTab ? p.textPrimary : p.textSecondary);
                              // A marked tab's text moves 2 px left to make room for the 3 px dot
                              // at the upper right.
                              const bool dot = marked[(size_t) i];
                              layer.drawText (pages[i], tab.toFloat().translated (dot ? -2.0f : 0.0f, 0.0f), juce::Justification::centred,
                                              false);
                              if (dot)
                              {
                                  layer.setColour (p.accent);
                                  layer.fillEllipse ((float) tab.getRight() - 5.5f, (float) tab.getY() + 2.5f, 3.0f, 3.0f);
                              }
                          }
                      });

    // Comes last, so the content lies over the surface and header and is not part of either kept
    // layer.
    paintContent (g);
}

void Card::mouseMove (const juce::MouseEvent& e)
{
    // Converted because the event may have come from another component, while the zones are in the
    // card's coordinates.
    const auto p = e.getEventRelativeTo (this).getPosition();
    const bool power = inPowerZone (p);
    const int tab = tabAt (p);
    setMouseCursor (power || tab >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Repaints on a change of hover, not on each movement.
    if (power != powerHovered || tab != hoveredTab)
    {
        powerHovered = power;
        hoveredTab = tab;
        repaintHeader();
    }
}

void Card::mouseExit (const juce::MouseEvent&)
{
    powerHovered = false;
    hoveredTab = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaintHeader();
}

void Card::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (inPowerZone (p))
    {
        // triggerClick() posts the click, so the toggle and the button's callback run after this
        // method has returned.
        if (auto* button = powerButton (headerSwitch))
            button->triggerClick();
        repaint();
        return;
    }
    // The switch was tested first, so where a long tab strip reaches under it the switch wins. A
    // click on the current tab does nothing, as selectPage() ignores it.
    const int tab = tabAt (p);
    if (tab >= 0)
        selectPage (tab);
}

//==============================================================================
PopoverCard::PopoverCard (juce::AudioProcessorValueTreeState& state, const juce::String& cardTitle)
    : Card (state, cardTitle.toUpperCase(), nullptr)
{
    // There is always at least one row, which appendCell() and newRow() rely on when they take
    // rows.back().
    rows.emplace_back();
    titleWidth = textWidth (fonts::forRole (fonts::Title), cardTitle.toUpperCase());
}

void PopoverCard::appendCell (juce::Component* component, int width, int height)
{
    // The cell does not own its component; controls or extras do, and they must keep it as long as
    // the row refers to it.
    rows.back().push_back ({ component, width, height });
}

juce::Component* PopoverCard::addComponent (std::unique_ptr<juce::Component> component, int height, juce::String caption)
{
    if (component == nullptr)
        return nullptr;
    // The height given is replaced by 56, which the fixed positions in Captioned are made for. The
    // pointer returned is then the wrapper, not the component passed in.
    if (caption.isNotEmpty())
    {
        component = std::make_unique<Captioned> (std::move (caption), std::move (component));
        height = 56;
    }
    // Taken before the move below empties the pointer.
    auto* added = component.get();
    addAndMakeVisible (*added);
    extras.push_back (std::move (component));
    appendCell (added, 64, height);
    return added;
}

ParameterControl& PopoverCard::addKnobTo (const ControlSpec& spec, juce::Component* parent)
{
    // Adds no cell to the rows, so whoever passes a parent has to place the control.
    return addKnobControl (spec, parent);
}

ParameterControl& PopoverCard::addKnob (const ControlSpec& spec)
{
    auto& control = addKnobTo (spec, nullptr);
    appendCell (&control, 64, 66);
    return control;
}

ParameterControl& PopoverCard::addSwitchTo (const ControlSpec& spec, juce::Component* parent)
{
    auto copy = spec;
    // An on/off parameter gets its label written on the switch by add(). Others, including a spec
    // whose parameter is not found, need a caption to show theirs.
    const bool labelled = spec.label != nullptr && *spec.label != 0;
    if (labelled && dynamic_cast<juce::AudioParameterBool*> (parameterOf (spec)) == nullptr)
    {
        copy.keepCaption = true;
        copy.captionShowsValue = false;
    }
    return addRowControl (copy, parent);
}

ParameterControl& PopoverCard::addSwitch (const ControlSpec& spec)
{
    auto& control = addSwitchTo (spec, nullptr);
    appendCell (&control, 64, 44);
    return control;
}

void PopoverCard::newRow()
{
    // Calling this twice, or before the first cell, leaves no empty row behind.
    if (! rows.back().empty())
        rows.emplace_back();
}

void PopoverCard::resized()
{
    int y = headerHeight;
    for (const auto& row : rows)
    {
        if (row.empty())
            continue;
        const auto [sum, rowHeight] = rowExtent (row);
        // What is left after the cells and a 6 px margin at both sides. In a card that is too
        // narrow it is 0, and the cells run on past the right edge.
        const int spare = std::max (getWidth() - sum - 12, 0);
        const int n = (int) row.size();
        int x = 6;
        for (int i = 0; i < n; ++i)
        {
            // Puts half a share of the spare width at the ends and a full share between cells. A
            // width of 204 with two 64 px cells leaves 64: the cells start at 22 and 118, with 32
            // between them and 22 after. Taking differences of running totals keeps rounding from
            // adding up along the row.
            x += ((2 * i + 1) * spare) / (2 * n) - (i == 0 ? 0 : ((2 * i - 1) * spare) / (2 * n));
            const auto& cell = row[(size_t) i];
            cell.component->setBounds (x, y, cell.width, cell.height);
            x += cell.width;
        }

        // Controls without a caption line their value field up with the first
        // captioned control of the row.
        int line = -1;
        for (const auto& cell : row)
            if (auto* control = dynamic_cast<ParameterControl*> (cell.component))
                if (control->getCaptionLabel().isVisible())
                {
                    // The field's bounds are relative to the control, so the control's own y is
                    // added to get a line in the card's coordinates.
                    const auto field = control->valueFieldBounds();
                    line = control->getY() + field.getY() + field.getHeight() / 2;
                    break;
                }
        if (line >= 0)
            for (const auto& cell : row)
                if (auto* control = dynamic_cast<ParameterControl*> (cell.component))
                    if (! control->getCaptionLabel().isVisible() && control->getKnob() == nullptr)
                    {
                        const auto field = control->valueFieldBounds();
                        // With the line at 53, a control at y = 32 whose field is 22 high and
                        // starts at its top moves down by 53 - 11 - 32 = 10. Its height shrinks by
                        // as much, so a 44 px control becomes 34 and keeps its bottom edge, but it
                        // never goes below 22. An upward shift leaves the height alone.
                        const int shift = line - field.getHeight() / 2 - control->getY() - field.getY();
                        control->setBounds (control->getX(), control->getY() + shift, control->getWidth(),
                                            std::max (22, control->getHeight() - std::max (shift, 0)));
                    }
        y += rowHeight + 5;
    }
}

void PopoverCard::fitToContent()
{
    // Counts rows as resized() does, skipping empty ones and adding 5 px after each. One row 66
    // high gives 32 + 66 + 5 = 103.
    int height = 32, widest = 0;
    for (const auto& row : rows)
    {
        if (row.empty())
            continue;
        const auto [sum, rowHeight] = rowExtent (row);
        widest = std::max (widest, sum);
        height += rowHeight + 5;
    }
    // Two 64 px cells under an 80 px title give max (128, 92) + 12 = 140, which leaves just the
    // side margins. Call it once the cells are in, since later ones do not change the size.
    setSize (std::max (widest, titleWidth + 12) + 12, height);
}

//==============================================================================
void layoutRow (const std::vector<juce::Component*>& components, juce::Rectangle<int> area, int minCells)
{
    const int n = (int) components.size();
    if (n <= 0)
        return;
    // minCells keeps a few components from growing too wide: two in 300 px with minCells 3 get 100
    // each and start 50 px in, so the group is centred. A null entry keeps its place empty.
    const int cell = area.getWidth() / std::max (n, minCells);
    const int x0 = area.getX() + (area.getWidth() - n * cell) / 2;
    for (int i = 0; i < n; ++i)
        if (components[(size_t) i] != nullptr)
            components[(size_t) i]->setBounds (x0 + i * cell, area.getY(), cell, area.getHeight());
}
} // namespace brevalon
