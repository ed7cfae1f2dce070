/*
 * Runs the input side of a routing page: it builds the list of hit regions, turns pointer, typed
 * and dropped input into values, and polls for changes to show. resized empties the list, has
 * layoutRegions refill it and then finds the hovered, pressed, dragged and drop regions again by
 * id, because the indexes the mouse code keeps mean nothing after a rebuild. New values from a
 * click, a drag, typed text or a reset go first to setRegionValue and only then to the binding.
 * timerCallback closes the loop by comparing current values with shownValues and repainting when
 * one has moved.
 */
#include "ui/pages/routing/RoutingPage.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr float valueTolerance = 1.0e-4f;
    constexpr float droppedRouteAmount = 0.5f;

    // Infinities and NaN become 0 before the clamp. jlimit works by comparing, and a NaN fails
    // both comparisons and would come out unchanged.
    float unitOrZero (float v) noexcept
    {
        return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }

    // A default-built juce::Colour has the ARGB value 0, which addRegion takes as no colour given.
    // Transparent white is 0x00ffffff, so it is kept.
    bool isTransparentBlack (juce::Colour c) noexcept
    {
        return c.getARGB() == 0;
    }
} // namespace

//==============================================================================
RoutingPage::Binding::Binding (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    : parameter (tree.getParameter (parameterId))
{
    if (parameter != nullptr)
        destination = modDestinationForParameter (parameterId);
}

float RoutingPage::Binding::value() const
{
    return parameter != nullptr ? unitOrZero (parameter->getValue()) : 0.0f;
}

void RoutingPage::Binding::setValue (float v)
{
    if (parameter == nullptr || ! std::isfinite (v))
        return;
    const auto& range = parameter->getNormalisableRange();
    // Snapping works in the parameter's own units, hence the way out of 0..1 and back. With a
    // linear range of 0 to 10 in steps of 1, 0.34 becomes 3.4, snaps to 3 and returns as 0.3.
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v))));
    if (normalised == parameter->getValue())
        return;
    setParameterAsGesture (*parameter, normalised);
}

juce::String RoutingPage::Binding::valueText() const
{
    return parameter != nullptr ? parameterValueText (*parameter) : juce::String();
}

float RoutingPage::Binding::defaultValue() const
{
    return parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
}

float RoutingPage::Binding::valueForText (const juce::String& text) const
{
    return parameter != nullptr ? parameter->getValueForText (text) : 0.0f;
}

//==============================================================================
RoutingPage::RoutingPage (BrevalonProcessor& owner) : state (owner.parameters), processor (owner)
{
    setWantsKeyboardFocus (false);
    // The first callback arrives through the message loop, after the derived constructor has
    // finished, so the virtual tick finds a complete page.
    startTimer (timerIntervalMs());
}

RoutingPage::~RoutingPage()
{
    stopTimer();
}

int RoutingPage::timerIntervalMs()
{
    return 1000 / std::min (frameRate(), 24);
}

juce::StringArray RoutingPage::ownedParameterIds() const
{
    juce::StringArray ids;
    for (const auto& [id, binding] : bindings)
        ids.add (id);
    return ids;
}

RoutingPage::Binding* RoutingPage::bindingFor (const juce::String& parameterId)
{
    // operator[] adds an empty slot for a new id, which is filled at once. Slots are not erased
    // while the page lives, so the raw pointers in the regions and in the typed-entry callback
    // survive a rebuilt layout.
    auto& slot = bindings[parameterId];
    if (slot == nullptr)
        slot = std::make_unique<Binding> (state, parameterId);
    return slot.get();
}

//==== Regions =================================================================
int RoutingPage::addRegion (Region region, juce::Colour fallback)
{
    if (isTransparentBlack (region.colour))
        region.colour = fallback;
    // Growing the vector can move its elements: pointers from regionAtIndex or findRegion do not
    // outlast another add, indexes do.
    regions.push_back (std::move (region));
    return (int) regions.size() - 1;
}

int RoutingPage::addValueRegion (juce::Rectangle<float> area, float value, juce::Colour colour, int id, int format)
{
    Region r;
    r.kind = valueRegion;
    r.area = area;
    r.value = value;
    r.colour = colour;
    r.id = id;
    r.format = format;
    return addRegion (std::move (r), palette::get().accentWarm);
}

int RoutingPage::addParameterRegion (juce::Rectangle<float> area, Binding* binding, juce::Colour colour, int id, int format)
{
    Region r;
    r.kind = valueRegion;
    r.area = area;
    r.binding = binding;
    r.colour = colour;
    r.id = id;
    r.format = format;
    return addRegion (std::move (r), palette::get().accentWarm);
}

int RoutingPage::addChipRegion (juce::Rectangle<float> area, const juce::String& caption, int id, bool on, juce::Colour colour)
{
    Region r;
    r.kind = chipRegion;
    r.area = area;
    r.caption = caption;
    r.id = id;
    r.on = on;
    r.colour = colour;
    return addRegion (std::move (r), palette::get().accentDefault);
}

int RoutingPage::addToggleRegion (juce::Rectangle<float> area, const juce::String& caption, Binding* binding, juce::Colour colour)
{
    Region r;
    r.kind = toggleRegion;
    r.area = area;
    r.caption = caption;
    r.binding = binding;
    r.colour = colour;
    // Without an id a toggle cannot be found again by regionIndexOf, so a rebuild of the list
    // drops its hover and press.
    r.id = -1;
    // Exactly 0.5 counts as off. This is the state at build time; timerCallback updates it when
    // the parameter moves.
    r.on = binding != nullptr && binding->value() > 0.5f;
    return addRegion (std::move (r), palette::get().accentCool);
}

int RoutingPage::addCommandRegion (juce::Rectangle<float> area, int id)
{
    Region r;
    r.kind = commandRegion;
    r.area = area;
    r.id = id;
    regions.push_back (std::move (r));
    return (int) regions.size() - 1;
}

void RoutingPage::setTextInside (int index)
{
    if (juce::isPositiveAndBelow (index, (int) regions.size()))
        regions[(size_t) index].textInside = true;
}

void RoutingPage::setPlain (int index)
{
    if (juce::isPositiveAndBelow (index, (int) regions.size()))
        regions[(size_t) index].plain = true;
}

void RoutingPage::setCentredText (int index)
{
    if (juce::isPositiveAndBelow (index, (int) regions.size()))
        regions[(size_t) index].centredText = true;
}

const RoutingPage::Region* RoutingPage::regionAtIndex (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) regions.size()) ? &regions[(size_t) index] : nullptr;
}

RoutingPage::Region* RoutingPage::findRegion (int id) noexcept
{
    const int index = regionIndexOf (id);
    return index >= 0 ? &regions[(size_t) index] : nullptr;
}

int RoutingPage::regionIndexOf (int id) const noexcept
{
    // Negative ids match nothing, although toggles carry -1; otherwise an unset id would find the
    // first toggle. With duplicate ids the region added first wins.
    if (id < 0)
        return -1;
    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[i].id == id)
            return (int) i;
    return -1;
}

int RoutingPage::regionIdAt (int index) const noexcept
{
    const auto* r = regionAtIndex (index);
    return r != nullptr ? r->id : -1;
}

int RoutingPage::hoveredRegionId() const noexcept
{
    return dragIndex >= 0 ? -1 : regionIdAt (hoverIndex);
}

bool RoutingPage::setShownValue (int id, float value)
{
    auto* r = findRegion (id);
    if (r == nullptr || ! std::isfinite (value) || std::abs (r->value - value) < valueTolerance)
        return false;
    r->value = value;
    return true;
}

int RoutingPage::regionAt (juce::Point<float> p) const noexcept
{
    for (size_t i = 0; i < regions.size(); ++i)
    {
        const auto& a = regions[i].area;
        // Left and top edges belong to the area, right and bottom edges do not. Of two bars
        // spanning 0 to 50 and 50 to 100, a pointer at 50 hits the second.
        if (p.x >= a.getX() && p.y >= a.getY() && p.x < a.getRight() && p.y < a.getBottom())
            return (int) i;
    }
    return -1;
}

float RoutingPage::currentValue (const Region& region)
{
    return region.binding != nullptr ? region.binding->value() : region.value;
}

juce::String RoutingPage::regionValueText (const Region& region)
{
    if (region.format == ValueFormat::parameterText)
        return region.binding != nullptr ? region.binding->valueText() : juce::String();
    return formatValueText (region.format, unitOrZero (currentValue (region)));
}

juce::Rectangle<float> RoutingPage::barArea (const Region& region)
{
    auto bar = region.area;
    if (region.format != ValueFormat::none && ! region.textInside)
    {
        const float w = bar.getWidth();
        // The readout takes 42 percent of the width but at most 34 px: a 60 px region gives up
        // 25.2 and keeps a bar of 34.8, a 200 px one gives up 34 and keeps 166.
        bar.removeFromRight (std::min (w, std::min (0.42f * w, 34.0f)));
    }
    return bar;
}

float RoutingPage::activeBarWidth (const Region& region)
{
    return std::max (barArea (region).getWidth() - 3.0f, 0.0f);
}

bool RoutingPage::isHovered (int index) const noexcept
{
    return index == hoverIndex && dragIndex < 0;
}

bool RoutingPage::isActive (int index) const noexcept
{
    return isHovered (index) || index == dragIndex || index == dropIndex;
}

//==== Layout ==================================================================
void RoutingPage::resized()
{
    const int hoverId = regionIdAt (hoverIndex);
    const int pressId = regionIdAt (pressIndex);
    const int dragId = regionIdAt (dragIndex);
    const int dropId = regionIdAt (dropIndex);

    regions.clear();
    if (getWidth() > 0 && getHeight() > 0)
        layoutRegions (getLocalBounds().toFloat());
    // New slots start at -1, outside 0..1, so the next timer comparison sees them as changed.
    shownValues.resize (regions.size(), -1.0f);

    hoverIndex = regionIndexOf (hoverId);
    pressIndex = regionIndexOf (pressId);
    dragIndex = regionIndexOf (dragId);
    dropIndex = regionIndexOf (dropId);
    if (pressIndex < 0)
        pressInside = true;

    if (valueEntry != nullptr)
    {
        // The box follows its region to the new place. When the region is gone or has no id, the
        // entry closes.
        if (const auto* r = valueEntryRegionId >= 0 ? findRegion (valueEntryRegionId) : nullptr)
        {
            valueEntry->setBounds (r->area.toNearestInt());
        }
        else
        {
            closeValueEntry();
        }
    }
}

//==== Values ==================================================================
void RoutingPage::applyValue (int id, Binding* binding, float v)
{
    if (! setRegionValue (id, v) && binding != nullptr)
        binding->setValue (v);
    repaint();
}

void RoutingPage::applyValue (int index, float v)
{
    const auto& r = regions[(size_t) index];
    // Id and binding go on as copies, so setRegionValue may rebuild the region list without the
    // call depending on the old element.
    applyValue (r.id, r.binding, v);
}

float RoutingPage::valueAtPointer (const Region& region, float x) const
{
    const float w = activeBarWidth (region);
    // The width must be above 0, which mouseDown checks first. With the region at x = 10 and a
    // width of 100, a pointer at 61.5 gives 0.5.
    return juce::jlimit (0.0f, 1.0f, (x - (region.area.getX() + 1.5f)) / w);
}

void RoutingPage::openTypedValue (int index)
{
    const auto* r = regionAtIndex (index);
    if (r == nullptr || r->kind != valueRegion)
        return;

    const auto text = (r->binding != nullptr && r->format == ValueFormat::parameterText) ? r->binding->valueText()
                                                                                         : regionValueText (*r);
    valueEntryRegionId = r->id;
    // The callback keeps id, format and binding rather than the region, since a resize while the
    // box is open replaces the list. The binding lives as long as the page.
    const int id = r->id;
    const int format = r->format;
    Binding* binding = r->binding;
    openValueEntry (valueEntry, *this, r->area.toNearestInt(), text, [this, id, format, binding] (const juce::String& typed)
    {
        std::optional<float> v;
        if (binding != nullptr && format == ValueFormat::parameterText)
            v = binding->getParameter() != nullptr ? readTypedValue (*binding->getParameter(), typed) : std::optional<float> (0.0f);
        else
            v = readFormatValue (format, typed);
        if (v.has_value())
            applyValue (id, binding, *v);
    });
}

void RoutingPage::closeValueEntry()
{
    valueEntry.reset();
    valueEntryRegionId = -1;
}

void RoutingPage::resetRegionAt (juce::Point<float> position)
{
    const int i = regionAt (position);
    if (i < 0 || regions[(size_t) i].kind != valueRegion)
        return;
    // Ending the press and the drag here keeps later pointer movement from pulling the value away
    // from its default.
    pressIndex = -1;
    dragIndex = -1;
    const auto& r = regions[(size_t) i];
    if (r.binding != nullptr)
        applyValue (i, r.binding->defaultValue());
    else
    {
        setRegionValue (r.id, regionDefaultValue (r.id));
        repaint();
    }
}

//==== Mouse ===================================================================
void RoutingPage::mouseMove (const juce::MouseEvent& e)
{
    const int i = regionAt (e.position);
    if (i == hoverIndex)
        return;
    hoverIndex = i;
    if (i < 0)
        setMouseCursor (juce::MouseCursor::NormalCursor);
    else if (regions[(size_t) i].kind == valueRegion)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    repaint();
}

void RoutingPage::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex < 0)
        return;
    hoverIndex = -1;
    setMouseCursor (juce::MouseCursor());
    repaint();
}

void RoutingPage::mouseDown (const juce::MouseEvent& e)
{
    pressIndex = -1;
    dragIndex = -1;
    pressInside = true;
    const int i = regionAt (e.position);
    if (i < 0)
        return;

    const auto& r = regions[(size_t) i];
    if (r.kind != valueRegion)
    {
        pressIndex = i;
        repaint();
        return;
    }

    if (e.mods.isAltDown())
    {
        openTypedValue (i);
        return;
    }
    // JUCE reads this as Cmd on macOS and Ctrl elsewhere. With Alt held as well, typed entry above
    // takes precedence.
    if (e.mods.isCommandDown())
    {
        resetRegionAt (e.position);
        return;
    }

    dragIndex = i;
    dragPointer.begin (e, true);
    // A bar without usable width would make valueAtPointer divide by 0. The drag still starts, but
    // mouseDrag changes nothing while the width stays 0.
    if (activeBarWidth (r) <= 0.0f)
    {
        dragStartValue = currentValue (r);
        return;
    }
    dragStartValue = valueAtPointer (r, e.position.x);
    applyValue (i, dragStartValue);
}

void RoutingPage::mouseDrag (const juce::MouseEvent& e)
{
    if (pressIndex >= 0)
    {
        const bool inside = regions[(size_t) pressIndex].area.contains (e.position);
        if (inside != pressInside)
        {
            pressInside = inside;
            repaint();
        }
        return;
    }
    if (dragIndex < 0)
        return;

    const auto& r = regions[(size_t) dragIndex];
    const float w = activeBarWidth (r);
    if (w <= 0.0f)
        return;
    const auto p = dragPointer.follow (e, w);
    // The value is worked out from the start of the drag, not from the last event, so small moves
    // add up even when the parameter snaps to coarse steps. Starting at 0.25, 40 px to the right
    // over a width of 160 gives 0.5.
    applyValue (dragIndex, juce::jlimit (0.0f, 1.0f, dragStartValue + (p.position.x - dragPointer.startPosition().x) / w));
}

void RoutingPage::mouseUp (const juce::MouseEvent&)
{
    if (pressIndex >= 0 && pressInside)
    {
        const auto& r = regions[(size_t) pressIndex];
        // The binding flips at once, but the chip's lit state follows at a later timer callback.
        if (r.kind == toggleRegion && r.binding != nullptr)
            r.binding->setValue (r.binding->value() > 0.5f ? 0.0f : 1.0f);
        else
            handleRegionCommand (r.id);
    }
    pressIndex = -1;
    dragIndex = -1;
    pressInside = true;
    repaint();
}

void RoutingPage::mouseDoubleClick (const juce::MouseEvent& e)
{
    // JUCE has already sent a mouseDown for both clicks, so a plain double-click first moves the
    // bar to the pointer and then to the default.
    resetRegionAt (e.position);
}

//==== Dropping modulation sources =============================================
bool RoutingPage::isDropCandidate (const Region& region) const
{
    return region.kind == valueRegion && region.binding != nullptr && region.binding->getDestination().isNotEmpty();
}

int RoutingPage::dropCandidateAt (juce::Point<int> position) const
{
    const auto p = position.toFloat();
    // Searched from the end, so where candidates overlap the one added last wins, the reverse of
    // regionAt. Regions that cannot take a drop are skipped and do not block a bar beneath them.
    for (int i = (int) regions.size(); --i >= 0;)
    {
        const auto& r = regions[(size_t) i];
        if (isDropCandidate (r) && r.area.contains (p))
            return i;
    }
    return -1;
}

bool RoutingPage::isInterestedInDragSource (const SourceDetails& details)
{
    if (details.description.toString().isEmpty())
        return false;
    for (const auto& r : regions)
        if (isDropCandidate (r))
            return true;
    return false;
}

void RoutingPage::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void RoutingPage::itemDragMove (const SourceDetails& details)
{
    const int c = dropCandidateAt (details.localPosition);
    if (c == dropIndex)
        return;
    dropIndex = c;
    repaint();
}

void RoutingPage::itemDragExit (const SourceDetails&)
{
    if (dropIndex < 0)
        return;
    dropIndex = -1;
    repaint();
}

void RoutingPage::itemDropped (const SourceDetails& details)
{
    // Brings the target up to date for the release point; the index is then cleared before any
    // return, so the highlight goes even when the drop hits nothing.
    itemDragMove (details);
    const int i = dropIndex;
    dropIndex = -1;
    repaint();
    if (i < 0)
        return;

    const auto source = details.description.toString();
    const auto& destination = regions[(size_t) i].binding->getDestination();
    if (source.isEmpty() || destination.isEmpty())
        return;
    processor.matrix.setRouteAmount (source, destination, droppedRouteAmount);
    const int s = modSourceIndex (source);
    if (s >= 0)
        processor.selectedModSource.store (s);
}

//==== Timer ===================================================================
void RoutingPage::timerCallback()
{
    bool changed = tick();
    // A hidden page leaves shownValues as they are, so the first callback after it shows again
    // finds what moved in between.
    if (! isShowing())
        return;
    if (shownValues.size() != regions.size())
        shownValues.resize (regions.size(), -1.0f);
    for (size_t i = 0; i < regions.size(); ++i)
    {
        auto& r = regions[i];
        const float v = currentValue (r);
        // Compared with the value last shown, not last read, so a slow drift adds up until it
        // passes the tolerance. After a rebuild a slot may belong to another region, which costs
        // one extra repaint at most.
        if (std::abs (v - shownValues[i]) > valueTolerance)
        {
            shownValues[i] = v;
            if (r.kind == toggleRegion)
                r.on = v > 0.5f;
            changed = true;
        }
    }
    if (changed)
        repaint();
}
} // namespace brevalon
