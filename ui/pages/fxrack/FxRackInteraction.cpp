// What the user does to the rack: the slot accessors every part of the page
// reads, the writers (each write one host gesture), choosing, stepping,
// switching, moving and reordering effects, and the mouse.

#include "ui/pages/fxrack/FxRackPage.h"

#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/FxRackLayout.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/fxrack/FxRackHelpers.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Lane 0 Series, 1 A, 2 B of a normalised "fx-slotN-lane" value.
    int laneFromValue (float v)
    {
        // Splits 0..1 into three equal bands. The cap on the result puts 1.0 in lane 2 instead of
        // 3, and a negative or NaN value fails the comparison and gives Series.
        return v >= 0.0f ? std::min ((int) (std::min (v, 1.0f) * 3.0f), 2) : 0;
    }

    bool validSlot (int slot)
    {
        return slot >= 0 && slot < FxRackPage::slotCount;
    }

    // Parameter ids count from 1: slot 0 with "-on" gives "fx-slot1-on".
    juce::String slotId (int slot, const char* suffix = "")
    {
        return "fx-slot" + juce::String (slot + 1) + suffix;
    }

    // DRIVE, CRUSH, RUIN, RING, RESON and SHIFT: per-note with the switch on.
    bool perNoteCapable (int type)
    {
        return fxrack::runsInVoices (type, true) && ! fxrack::runsInVoices (type, false);
    }

    bool perNoteOnly (int type)
    {
        return fxrack::runsInVoices (type, false);
    }

    // STRING and DRIFT run only in the first two slots.
    bool firstSlotsOnly (int type)
    {
        return type == 21 || type == 25;
    }
} // namespace

//==============================================================================
int FxRackPage::slotType (int slot) const
{
    // A bad slot number or a missing parameter reads as an empty slot, so callers may pass -1
    // without checking first.
    if (! validSlot (slot) || slotTypeParameters[(size_t) slot] == nullptr)
        return 0;
    return fxrack::effectFromValue (slotTypeParameters[(size_t) slot]->getValue());
}

int FxRackPage::slotLane (int slot) const
{
    if (! validSlot (slot) || slotLaneParameters[(size_t) slot] == nullptr)
        return 0;
    return laneFromValue (slotLaneParameters[(size_t) slot]->getValue());
}

bool FxRackPage::isSlotOn (int slot) const
{
    if (! validSlot (slot))
        return false;
    auto* p = parameters.getParameter (slotId (slot, "-on"));
    return p != nullptr && p->getValue() > 0.5f;
}

// Tells whether the slot really runs in the voices, which depends on its type as well as on the
// "-note" switch. readSlot() keeps the bare switch instead.
bool FxRackPage::isSlotPerNote (int slot) const
{
    if (! validSlot (slot))
        return false;
    auto* note = parameters.getParameter (slotId (slot, "-note"));
    return fxrack::runsInVoices (slotType (slot), note != nullptr && note->getValue() > 0.5f);
}

bool FxRackPage::isFxBusOn() const
{
    auto* p = parameters.getParameter ("fx-bus-on");
    // A missing bus switch counts as on, so it cannot silence lanes A and B.
    return p == nullptr || p->getValue() > 0.5f;
}

// The bus switch matters to lanes A and B alone; a Series slot needs just an effect and its own
// switch.
bool FxRackPage::isSlotActive (int slot) const
{
    return slotType (slot) != 0 && isSlotOn (slot) && (slotLane (slot) == 0 || isFxBusOn());
}

// The slot the editor shows. If the selected slot is empty, this falls back to the first occupied
// one, so it can differ from selectedSlot; -1 means the rack is empty.
int FxRackPage::activeSlot() const
{
    if (validSlot (selectedSlot) && slotType (selectedSlot) != 0)
        return selectedSlot;
    for (int s = 0; s < slotCount; ++s)
        if (slotType (s) != 0)
            return s;
    return -1;
}

FxRackPage::RackSummary FxRackPage::rackSummary() const
{
    RackSummary summary;
    for (int s = 0; s < slotCount; ++s)
    {
        summary.effect[(size_t) s] = slotType (s);
        summary.lane[(size_t) s] = slotLane (s);
        summary.perNote[(size_t) s] = isSlotPerNote (s);
    }
    return summary;
}

// Takes a full copy of a slot in a form writeSlot() can put into another slot. Values are
// normalised and stored by index, and a missing parameter is stored as 0 so that later indices do
// not shift.
FxRackPage::SlotSnapshot FxRackPage::readSlot (int slot) const
{
    SlotSnapshot snapshot;
    if (! validSlot (slot))
        return snapshot;
    snapshot.effect = slotType (slot);
    snapshot.lane = slotLane (slot);
    snapshot.on = isSlotOn (slot);
    auto* note = parameters.getParameter (slotId (slot, "-note"));
    // The raw switch, not isSlotPerNote(): a type that runs in the voices regardless of its switch
    // must not have the switch turned on by being moved.
    snapshot.perNote = note != nullptr && note->getValue() > 0.5f;
    for (int i = 0; i < fxrack::parameterCount (snapshot.effect); ++i)
    {
        const char* id = fxrack::slotParameterId (slot, snapshot.effect, i);
        auto* p = id != nullptr ? parameters.getParameter (id) : nullptr;
        snapshot.values.push_back (p != nullptr ? p->getValue() : 0.0f);
    }
    return snapshot;
}

//==============================================================================
void FxRackPage::writeAsGesture (const juce::String& id, float normalised)
{
    if (auto* p = parameters.getParameter (id))
        setParameterAsGesture (*p, normalised);
}

void FxRackPage::setSlotType (int slot, int type, int lane)
{
    if (! validSlot (slot))
        return;
    // Aims at the middle of the type's step, so rounding cannot tip it into a neighbour: type 9
    // becomes 9.5 / 26, about 0.365. Lanes work the same way, lane 1 being 0.5, which
    // laneFromValue() reads back as 1.
    writeAsGesture (slotId (slot), ((float) juce::jlimit (0, 25, type) + 0.5f) / 26.0f);
    writeAsGesture (slotId (slot, "-lane"), ((float) juce::jlimit (0, 2, lane) + 0.5f) / 3.0f);
}

void FxRackPage::setSlotLane (int slot, int lane)
{
    // A per-note slot has to stay on Series, so a move to A or B is refused while a return to lane
    // 0 is still let through.
    if (! validSlot (slot) || (lane != 0 && isSlotPerNote (slot)))
        return;
    writeAsGesture (slotId (slot, "-lane"), ((float) juce::jlimit (0, 2, lane) + 0.5f) / 3.0f);
}

void FxRackPage::setSlotOn (int slot, bool on)
{
    // Does nothing when the state already matches, which spares the host an empty gesture and
    // keeps the glow for real changes.
    if (! validSlot (slot) || isSlotOn (slot) == on || parameters.getParameter (slotId (slot, "-on")) == nullptr)
        return;
    writeAsGesture (slotId (slot, "-on"), on ? 1.0f : 0.0f);
    startGlow (slot);
}

void FxRackPage::setSlotPerNote (int slot, bool perNote)
{
    if (! validSlot (slot))
        return;
    auto* note = parameters.getParameter (slotId (slot, "-note"));
    if (note != nullptr && (note->getValue() > 0.5f) != perNote)
        setParameterAsGesture (*note, perNote ? 1.0f : 0.0f);
}

// Writes a snapshot as a series of separate gestures. The parameter ids come from the snapshot's
// effect and the target slot, so the values land on the right parameters whatever the slot held
// before.
void FxRackPage::writeSlot (int slot, const SlotSnapshot& snapshot)
{
    if (! validSlot (slot))
        return;
    writeAsGesture (slotId (slot), ((float) juce::jlimit (0, 25, snapshot.effect) + 0.5f) / 26.0f);
    writeAsGesture (slotId (slot, "-lane"), ((float) juce::jlimit (0, 2, snapshot.lane) + 0.5f) / 3.0f);
    writeAsGesture (slotId (slot, "-on"), snapshot.on ? 1.0f : 0.0f);
    writeAsGesture (slotId (slot, "-note"), snapshot.perNote ? 1.0f : 0.0f);
    for (size_t i = 0; i < snapshot.values.size(); ++i)
        if (const char* id = fxrack::slotParameterId (slot, snapshot.effect, (int) i))
            writeAsGesture (id, snapshot.values[i]);
}

// Sends the value without opening a gesture, unlike the writers above. The id comes from the given
// type and not from the effect now in the slot, so the caller must pass the type it means to edit.
void FxRackPage::setSlotParameter (int slot, int type, int index, float value)
{
    if (const char* id = fxrack::slotParameterId (slot, type, index))
        if (auto* p = parameters.getParameter (id))
            p->setValueNotifyingHost (value);
}

void FxRackPage::setDelayParameter (int slot, int index, float value)
{
    constexpr int delayEffect = 9;
    setSlotParameter (slot, delayEffect, index, value);
}

//==============================================================================
void FxRackPage::setSlotEffect (int slot, int type, bool perNoteWanted)
{
    // Puts an effect into a slot together with its mode, then rebuilds the controls. The per-note
    // wish counts just for types that can do both; per-note-only types get it regardless, and the
    // others run in the mix.
    if (! validSlot (slot))
        return;
    const bool perNote = perNoteOnly (type) || (perNoteWanted && perNoteCapable (type));
    // Same effect in the same mode: select the slot and leave its parameters alone, so picking the
    // current entry again does not switch it off and on.
    if (slotType (slot) == type && perNote == isSlotPerNote (slot))
    {
        selectSlot (slot);
        return;
    }
    // The old effect is switched off before the type changes and the slot comes back on at the
    // end, so the swap happens while it is off.
    if (slotType (slot) != 0)
        setSlotOn (slot, false);
    setSlotPerNote (slot, perNote);
    // Has to come before setSlotType(), which writes back the lane it reads here. In the other
    // order the type would be written with the old A or B lane.
    if (perNote)
        setSlotLane (slot, 0);
    setSlotType (slot, type, slotLane (slot));
    setSlotOn (slot, true);

    // Set directly rather than through selectSlot(), which rebuilds the editor just when the
    // active slot changes. Here the slot may be the same while its effect, and with it the set of
    // controls, is new.
    selectedSlot = slot;
    rebuildSlotControls();
    rebuildEditorControls();
    refreshControlStates();
}

// Keeps the slot's present mode where the new type allows it, so a per-note slot stays per-note
// when it gets another capable effect.
void FxRackPage::chooseSlotEffect (int slot, int type)
{
    setSlotEffect (slot, type, isSlotPerNote (slot) && (perNoteCapable (type) || perNoteOnly (type)));
}

// Steps through the list that matches the slot's mode, so the arrows do not turn a mix slot into a
// per-note one or the reverse.
void FxRackPage::stepSlotEffect (int slot, int direction)
{
    if (! validSlot (slot) || direction == 0)
        return;
    direction = direction > 0 ? 1 : -1;
    const bool perNote = isSlotPerNote (slot);
    const auto& list = perNote ? fxrack::perNoteEffectList() : fxrack::mixEffectList();
    const int count = (int) list.size();
    if (count == 0)
        return;
    const auto found = std::find (list.begin(), list.end(), slotType (slot));
    // Adding count before the modulo keeps the index positive: from entry 0 of 20, a step back
    // gives 19. An effect missing from the list, or an empty slot, starts at the first entry going
    // forward and at the last going back.
    int index = found != list.end() ? ((int) (found - list.begin()) + direction + count) % count
                                    : (direction > 0 ? 0 : count - 1);
    // From the third slot on, passes over types that run just in the first two. The count limit
    // ends the loop even if the whole list were made of such types.
    if (slot > 1)
        for (int n = 0; n < count && firstSlotsOnly (list[(size_t) index]); ++n)
            index = (index + direction + count) % count;
    const int item = list[(size_t) index];
    setSlotEffect (slot, item, perNote && (perNoteCapable (item) || perNoteOnly (item)));
}

// Switches off before emptying and keeps the lane, so the next effect put here starts on the same
// lane. The controls are not rebuilt here; that is left to the caller.
void FxRackPage::clearSlot (int slot)
{
    if (! validSlot (slot) || slotType (slot) == 0)
        return;
    setSlotOn (slot, false);
    setSlotType (slot, 0, slotLane (slot));
}

// Unlike setSlotEffect(), this leaves the "-note" switch as it is and does not switch the old
// effect off first.
void FxRackPage::placeEffect (int slot, int type)
{
    if (! validSlot (slot))
        return;
    setSlotType (slot, type, slotLane (slot));
    setSlotOn (slot, true);
    selectedSlot = slot;
    rebuildSlotControls();
    rebuildEditorControls();
    refreshControlStates();
}

void FxRackPage::selectSlot (int slot)
{
    slot = juce::jlimit (0, slotCount - 1, slot);
    // Compares the active slot before and after, not selectedSlot. Choosing an empty slot while
    // slot 0 is the first occupied one makes slot 0 active, and the editor is rebuilt just if
    // another slot was shown before.
    const int before = activeSlot();
    std::unique_ptr<ease::StillCapture> fade;
    if (before >= 0 && before != slot)
    {
        const auto editor = regionBounds (0);
        // Made before the selection and the controls change and held until the function returns,
        // so it spans the rebuild of the editor region.
        fade = std::make_unique<ease::StillCapture> (*this, editor, 0.18f);
    }
    selectedSlot = slot;
    if (activeSlot() != before)
    {
        rebuildEditorControls();
        refreshControlStates();
    }
}

// Moves a slot in front of position insertBefore, where slotCount means the end. Positions from
// and from + 1 both leave the order as it is and are turned away. The work goes in steps:
// snapshot, new order, check, routes, then writes.
void FxRackPage::moveSlot (int from, int insertBefore)
{
    if (! validSlot (from) || insertBefore < 0 || insertBefore == from || insertBefore == from + 1)
        return;

    // The whole rack is read first, because the writes below overwrite slots that are still needed
    // as sources.
    std::array<SlotSnapshot, slotCount> old;
    for (int s = 0; s < slotCount; ++s)
        old[(size_t) s] = readSlot (s);

    std::vector<int> order;
    for (int s = 0; s < slotCount; ++s)
        if (s != from)
            order.push_back (s);
    // Taking the slot out shifts the later positions down by one. Moving slot 1 before 4 gives at
    // = 3 and the order 0, 2, 3, 1, 4, 5.
    const int at = std::min (insertBefore - (insertBefore > from ? 1 : 0), slotCount - 1);
    order.insert (order.begin() + at, from);

    // A per-note slot may only follow empty or per-note slots.
    bool mixSeen = false;
    // The check runs on the planned order before anything is written, so a refused move leaves
    // routes and parameters untouched.
    for (int s : order)
    {
        const auto& snap = old[(size_t) s];
        const bool perNote = fxrack::runsInVoices (snap.effect, snap.perNote);
        if (perNote && mixSeen)
            return;
        mixSeen |= snap.effect != 0 && ! perNote;
    }

    // Entry k names the old slot that ends up at position k, the same mapping the parameter writes
    // below use. The two must agree, or modulation routes would point at the wrong slot.
    std::int32_t routeOrder[slotCount];
    for (int k = 0; k < slotCount; ++k)
        routeOrder[k] = order[(size_t) k];
    processor.matrix.reorderFxSlotRoutes (routeOrder);

    // Slots whose contents stay equal are skipped, so the host sees gestures just for those that
    // differ.
    for (int k = 0; k < slotCount; ++k)
        if (! (old[(size_t) order[(size_t) k]] == old[(size_t) k]))
            writeSlot (k, old[(size_t) order[(size_t) k]]);

    // The selection follows the moved effect. Rebuilding the controls is left to the caller, as
    // mouseUp() does.
    selectedSlot = at;
}

// Builds the two palette groups and greys out what would break the rule that per-note slots come
// before mix slots. The order of groups and entries is also what openPalette() relies on to turn a
// flat index back into a type.
std::vector<SelectionPanel::Group> FxRackPage::paletteGroups (int slot) const
{
    const auto summary = rackSummary();
    bool perNoteAllowed = true, mixAllowed = true;
    // Per-note is allowed if each earlier slot is empty or per-note, and mix if no later slot is
    // per-note. The slot itself is left out, as its effect is about to be replaced. With a mix
    // effect in slot 0, slot 2 offers no per-note entries.
    for (int s = 0; s < std::min (slot, (int) slotCount); ++s)
        perNoteAllowed &= summary.effect[(size_t) s] == 0 || summary.perNote[(size_t) s];
    for (int s = std::max (slot + 1, 0); s < slotCount; ++s)
        mixAllowed &= ! summary.perNote[(size_t) s];

    SelectionPanel::Group perNoteGroup { "PER NOTE", {}, {} }, mixGroup { "MIX", {}, {} };
    for (int type : fxrack::perNoteEffectList())
    {
        perNoteGroup.labels.add (fxrack::effectDisplayName (type));
        perNoteGroup.enabled.push_back (perNoteAllowed && (! firstSlotsOnly (type) || slot < 2));
    }
    for (int type : fxrack::mixEffectList())
    {
        mixGroup.labels.add (fxrack::effectDisplayName (type));
        mixGroup.enabled.push_back (mixAllowed);
    }
    return { perNoteGroup, mixGroup };
}

void FxRackPage::openPalette (int slot)
{
    auto* panel = SelectionPanel::forComponent (*this);
    if (panel == nullptr || ! validSlot (slot))
        return;

    paletteSlot = slot;
    panel->nextColumns = 3;
    const auto anchor = panel->getLocalArea (this, slotBounds (slot));
    const int perNoteCount = (int) fxrack::perNoteEffectList().size();
    // The panel reports one index running over both groups. If there are 11 per-note entries,
    // index 12 is entry 1 of the mix list. The group also sets the mode, as a type that can do
    // both appears in each.
    panel->open (anchor, true, "SLOT " + juce::String (slot + 1), paletteGroups (slot),
                 fxrack::effectDisplayName (slotType (slot)),
                 [safe = juce::Component::SafePointer<FxRackPage> (this), perNoteCount] (int i)
                 {
                     // The callbacks can outlive the page, so they hold a SafePointer and give up
                     // when it has gone. The paletteSlot test drops a choice that arrives after
                     // the palette was closed.
                     auto* page = safe.getComponent();
                     if (page == nullptr || page->paletteSlot < 0)
                         return;
                     const auto& perNote = fxrack::perNoteEffectList();
                     const auto& mix = fxrack::mixEffectList();
                     if (i < perNoteCount)
                         page->setSlotEffect (page->paletteSlot, perNote[(size_t) i], true);
                     else if (i - perNoteCount < (int) mix.size())
                         page->setSlotEffect (page->paletteSlot, mix[(size_t) (i - perNoteCount)], false);
                 },
                 [safe = juce::Component::SafePointer<FxRackPage> (this)]
                 {
                     if (auto* page = safe.getComponent())
                     {
                         page->paletteSlot = -1;
                         page->repaint();
                     }
                 },
                 juce::Colours::transparentBlack);
}

void FxRackPage::closePalette()
{
    if (auto* panel = SelectionPanel::forComponent (*this); panel != nullptr && panel->isOpen())
        panel->close();
    paletteSlot = -1;
    repaint();
}

// Needs both conditions, since the panel is looked up for the component and may be open for
// something other than a slot of this page.
bool FxRackPage::isPaletteOpen() const
{
    auto* panel = SelectionPanel::forComponent (*this);
    return paletteSlot >= 0 && panel != nullptr && panel->isOpen();
}

//==============================================================================
bool FxRackPage::isSwitchOff (const char* id) const
{
    // A missing parameter is not off, so this is not simply the reverse of being on.
    auto* p = parameters.getParameter (id);
    return p != nullptr && p->getValue() <= 0.5f;
}

// The clock is reset first, so the first tick measures from now and not from the last animation's
// end. At 60 frames per second the interval is 16 ms; a rate of 0 stops the timer.
void FxRackPage::startFrameTimer()
{
    lastTickMs = ease::clockMs();
    if (const int fps = frameRate(); fps > 0)
        startTimer (1000 / fps);
    else
        stopTimer();
}

// Starts the one-off glow of a power switch. Target 0..5 is a slot and -2 the tail's switch; there
// is one target at a time, so a new glow replaces a running one.
void FxRackPage::startGlow (int target)
{
    glowTarget = target;
    glowLevel = 1.0f;
    startFrameTimer();
}

// Pulses the switch that keeps a control silent, to show where to turn it on. Target -2 is the
// tail's switch. Nothing happens when the target already sounds or the slot is empty.
void FxRackPage::flashSlot (int target)
{
    // Editor controls pass activeSlot(), which is -1 once the rack is empty.
    if (target != -2 && ! validSlot (target))
        return;
    if (target == -2)
    {
        if (! isSwitchOff (tailPowerParameterId (tailTab)))
            return;
    }
    else
    {
        if (slotType (target) == 0 || isSlotActive (target))
            return;
        // On but not active can just mean lane A or B with the bus off, as empty slots have
        // already left above.
        if (isSlotOn (target))
        {
            // Silent because its bus is off: point at the bus switch.
            if (tailTab != 1)
                tailTab = 0;
            layoutTail();
            target = -2;
        }
    }
    // Reached just for a switch that is to be pointed out; a pulse already running starts again
    // from full level.
    pulseTarget = target;
    pulseLevel = 1.0f;
    startFrameTimer();
    repaint();
}

// The counterpart to flashSlot(): false for a tail whose switch is off and for an occupied slot
// that is not active. Empty slots and -1 count as live, so controls without a target are not
// dimmed.
bool FxRackPage::isTargetLive (int target) const
{
    if (target == -2)
        return ! isSwitchOff (tailPowerParameterId (tailTab));
    if (validSlot (target) && slotType (target) != 0 && ! isSlotActive (target))
        return false;
    return true;
}

//==============================================================================
FxRackPage::Hit FxRackPage::partAt (juce::Point<int> p) const
{
    // Finds what lies under a point, from the strip down to the palette, the signal view and the
    // tail header. The strip, palette and signal areas return even without a hit, so a point in a
    // gap between cards gives an empty Hit. The meaning of index depends on the part: slot,
    // palette item or tab.
    const auto strip = stripBounds();
    if (p.x >= strip.getX() && p.x < strip.getRight() && p.y >= strip.getY() && p.y < strip.getBottom())
    {
        for (int s = 0; s < slotCount; ++s)
        {
            const auto card = slotBounds (s);
            if (! card.contains (p))
                continue;
            // An empty card is one large title row, so a click anywhere on it opens the palette
            // through mouseUp().
            if (slotType (s) == 0)
                return { Part::titleRow, s };
            // The small parts come first and the title row, which lies beneath them, near the end.
            // Tested earlier, it would swallow the clicks meant for the buttons.
            const auto parts = cardParts (card, isSlotPerNote (s));
            if (parts.power.contains (p))
                return { Part::power, s };
            if (parts.remove.contains (p))
                return { Part::remove, s };
            if (parts.previous.contains (p))
                return { Part::previousEffect, s };
            if (parts.next.contains (p))
                return { Part::nextEffect, s };
            if (parts.laneHit.contains (p))
                return { Part::lane, s };
            if (parts.grip.contains (p))
                return { Part::grip, s };
            if (parts.titleRow.contains (p))
                return { Part::titleRow, s };
            return { Part::card, s };
        }
        return {};
    }
    if (paletteArea().contains (p))
    {
        const auto items = paletteItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].bounds.contains (p))
                return { Part::paletteItem, (int) i };
        return {};
    }
    if (signalArea().contains (p))
    {
        const auto layout = routingLayout();
        // The link is tested before the nodes with 2 px of extra room, so it wins where the two
        // touch.
        if (layout.chainBounds.expanded (2).contains (p))
            return { Part::chainLink, 0 };
        for (const auto& node : layout.nodes)
            if (node.bounds.contains (p))
                return { Part::signalNode, node.slot };
        return {};
    }
    // Skipped when the current tab has no power parameter. The 3 px of extra room still ends 3 px
    // short of the tab row.
    if (parameters.getParameter (tailPowerParameterId (tailTab)) != nullptr && tailPowerBounds().expanded (3).contains (p))
        return { Part::tailPower, 0 };
    if (auto row = tailTabRowBounds(); row.contains (p))
    {
        for (int i = 0; i < 4; ++i)
        {
            // Dividing the rest by the tabs left gives four segments of 62 px from the 248 px row.
            // The row shrinks on each pass, so the loop must run from the left.
            const auto segment = row.removeFromLeft (row.getWidth() / (4 - i));
            if (segment.contains (p))
                return { Part::tailTab, i };
        }
    }
    return {};
}

void FxRackPage::mouseMove (const juce::MouseEvent& e)
{
    mousePosition = e.getPosition();
    // Repaints just when the part or index changes, not on each mouse move.
    if (const auto hit = partAt (mousePosition); hit.part != hoverPart || hit.index != hoverIndex)
    {
        hoverPart = hit.part;
        hoverIndex = hit.index;
        repaint();
    }
}

void FxRackPage::mouseExit (const juce::MouseEvent&)
{
    if (hoverPart != Part::none)
    {
        hoverPart = Part::none;
        hoverIndex = -1;
        repaint();
    }
}

void FxRackPage::mouseDown (const juce::MouseEvent& e)
{
    pressPosition = mousePosition = e.getPosition();
    const auto hit = partAt (pressPosition);
    pressedPart = hit.part;
    // Read before the switch below calls selectSlot(). mouseUp() needs to know whether the slot
    // was active before this press, as that decides between selecting and opening the palette.
    pressedOnActive = activeSlot() == hit.index;

    // With the palette open, a press just closes it and does nothing to the part beneath. Clearing
    // pressedPart keeps the matching mouseUp() from opening it again.
    if (auto* panel = SelectionPanel::forComponent (*this); paletteSlot >= 0 && panel != nullptr && panel->isOpen())
    {
        panel->close();
        refreshHover();
        paletteSlot = -1;
        pressedPart = Part::none;
        repaint();
        return;
    }

    const int d = hit.index;
    const auto togglePower = [this] (const char* id)
    {
        writeAsGesture (id, isSwitchOff (id) || parameters.getParameter (id) == nullptr ? 1.0f : 0.0f);
    };
    switch (hit.part)
    {
        case Part::grip:
        case Part::titleRow:
            // An empty slot can be selected but not dragged. The press merely arms the drag;
            // mouseDrag() starts it after enough movement.
            dragSlot = slotType (d) != 0 ? d : -1;
            dragging = false;
            selectSlot (d);
            break;
        case Part::power:
            setSlotOn (d, ! isSlotOn (d));
            selectSlot (d);
            refreshControlStates();
            break;
        case Part::remove:
            // Same order as clearSlot(), off first and then empty, with the controls rebuilt
            // afterwards because the slot's parameters are gone.
            if (slotType (d) != 0)
            {
                setSlotOn (d, false);
                setSlotType (d, 0, slotLane (d));
                rebuildSlotControls();
                rebuildEditorControls();
            }
            break;
        case Part::lane:
            // Cycles Series, A, B and back to Series. A per-note slot is left on Series but still
            // becomes the selected one.
            if (slotType (d) != 0 && ! isSlotPerNote (d))
                setSlotLane (d, (slotLane (d) + 1) % 3);
            selectSlot (d);
            break;
        case Part::previousEffect: stepSlotEffect (d, -1); break;
        case Part::nextEffect: stepSlotEffect (d, 1); break;
        case Part::tailTab: showTailTab (d); break;
        case Part::tailPower:
            togglePower (tailPowerParameterId (tailTab));
            startGlow (-2);
            break;
        case Part::chainLink: togglePower ("fx-chain-ab"); break;
        case Part::paletteItem:
        {
            // The palette vanishes once an effect is in the rack, so the hover is cleared before
            // its index can refer to an item that is no longer there.
            hoverPart = Part::none;
            hoverIndex = -1;
            const auto items = paletteItems();
            // These items appear just while the rack is empty, so the effect goes into slot 0, in
            // the mode of the group it was picked from.
            if (d >= 0 && d < (int) items.size())
                setSlotEffect (0, items[(size_t) d].effect, items[(size_t) d].perNote);
            break;
        }
        case Part::card:
        case Part::signalNode: selectSlot (d); break;
        case Part::none: break;
    }
    repaint();
}

void FxRackPage::mouseDrag (const juce::MouseEvent& e)
{
    mousePosition = e.getPosition();
    if (dragSlot < 0)
        return;
    if (! dragging)
    {
        // The cast drops the fraction, so a drag begins at a distance of 4 px. Less than that
        // stays a click.
        if ((int) mousePosition.getDistanceFrom (pressPosition) <= 3)
            return;
        dragging = true;
        layoutTail();
    }
    // Over the strip the drag aims at a position, elsewhere at a lane. Setting one clears the
    // other, so mouseUp() carries out one of the two at most.
    if (stripBounds().contains (mousePosition))
    {
        dropIndex = slotAt (mousePosition.x);
        dropLane = -1;
    }
    else
    {
        dropIndex = -1;
        dropLane = dropLaneAt (mousePosition);
    }
    repaint();
}

void FxRackPage::mouseUp (const juce::MouseEvent&)
{
    // A click on the title row opens the palette when the slot was already active or is empty. The
    // first click on another occupied slot just selects it, which mouseDown() has already done.
    if (! dragging && pressedPart == Part::titleRow && (pressedOnActive || slotType (selectedSlot) == 0))
        openPalette (selectedSlot);

    // Kept in a local because the fields are reset before the final layout needs the answer.
    const bool dragged = dragSlot >= 0 && dragging;
    if (dragged)
    {
        // A per-note slot runs in the voices whatever its lane: it stays on
        // Series.
        if (dropLane >= 0 && slotType (dragSlot) != 0 && ! isSlotPerNote (dragSlot))
            setSlotLane (dragSlot, dropLane);
        // Turns the card under the mouse into an insert position, so that the slot ends up where
        // it was dropped. Dragging 1 onto 4 asks for 5 and lands at 4; dragging 4 onto 1 asks for
        // 1.
        if (dropIndex >= 0 && dropIndex != dragSlot)
            moveSlot (dragSlot, dropIndex > dragSlot ? dropIndex + 1 : dropIndex);
        rebuildSlotControls();
        rebuildEditorControls();
    }

    // Cleared before layoutTail(), so the tail is laid out for the state after the drag, just as
    // mouseDrag() laid it out again once dragging was set.
    dragSlot = -1;
    dragging = false;
    pressedPart = Part::none;
    dropIndex = dropLane = -1;
    if (dragged)
        layoutTail();
    repaint();
}
} // namespace brevalon
