/*
 * Answers drawing questions about a component by walking from it up through its parents and
 * reading their named properties. Accent colours are stored together with a palette slot and
 * looked up again at each read, so they follow a theme change without being set anew. Other
 * helpers serve the whole process: text kept behind stable pointers, and a hook that passes a call
 * to the callback of the owner the caller lies in.
 */
#include "ui/lookandfeel/ComponentProps.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/SettingsFile.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <deque>

namespace brevalon
{
bool getFlag (const juce::Component& component, const juce::Identifier& id)
{
    return (bool) component.getProperties().getWithDefault (id, false);
}

void setFlag (juce::Component& component, const juce::Identifier& id, bool value)
{
    component.getProperties().set (id, value);
}

juce::String toCaps (const juce::String& text)
{
    return text.toUpperCase();
}

juce::String displayCase (const juce::Component* component, const juce::String& text)
{
    // A flag set to false reads like a missing one, so a child cannot opt out of an ancestor's
    // plainCase.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (getFlag (*c, props::plainCase))
            return text;
    return toCaps (text);
}

bool onDrawerSurface (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (getFlag (*c, props::drawerSurface))
            return true;
    return false;
}

bool onStandingSurface (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        // The drawer flag is tested first, so a component with both flags counts as drawer, and a
        // drawer nested in a standing surface hides it.
        if (getFlag (*c, props::drawerSurface))
            return false;
        if (getFlag (*c, props::standingSurface))
            return true;
    }
    return false;
}

bool onLowerPanel (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
    {
        // A standing surface nearer than the lower panel ends the walk; drawer surfaces are not
        // looked at here.
        if (getFlag (*c, props::standingSurface))
            return false;
        if (getFlag (*c, props::lowerPanel))
            return true;
    }
    return false;
}

void setPanelAccent (juce::Component& component, const juce::Colour& paletteColour)
{
    auto& p = component.getProperties();
    // Stored as a 64-bit integer because an opaque ARGB value does not fit a signed 32-bit one.
    p.set (props::panelAccent, (juce::int64) paletteColour.getARGB());
    const int slot = palette::colourSlotOf (paletteColour);
    if (slot >= 0)
        p.set (props::brevalonPanelAccentSource, slot);
    else
        p.remove (props::brevalonPanelAccentSource);
}

juce::Colour panelAccentOf (const juce::Component& component)
{
    const auto& p = component.getProperties();
    // The slot comes first, for the current theme's colour; the stored ARGB serves when there is
    // no slot or the palette has no entry for it.
    if (const auto* source = p.getVarPointer (props::brevalonPanelAccentSource))
        if (const auto* entry = palette::colourAtSlot ((int) *source))
            return *entry;
    if (const auto* stored = p.getVarPointer (props::panelAccent))
        return juce::Colour ((juce::uint32) (juce::int64) *stored);
    return palette::get().accentWarm;
}

juce::Colour inheritedAccent (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (c->getProperties().contains (props::panelAccent))
            return panelAccentOf (*c);
    return palette::get().accentDefault;
}

juce::Colour accentFor (const juce::Component* component)
{
    // Panel accents count only on a drawer surface; elsewhere the palette's general accent is
    // used, whatever the ancestors carry.
    const auto c = onDrawerSurface (component) ? inheritedAccent (component) : palette::get().accent;
    return dimIfModuleOff (component, c);
}

juce::Colour dimIfModuleOff (const juce::Component* component, juce::Colour c)
{
    for (auto* at = component; at != nullptr; at = at->getParentComponent())
    {
        // The nearest component that has the property decides even when its value is false, so a
        // switched-on module inside a switched-off one keeps its colour.
        if (const auto* off = at->getProperties().getVarPointer (props::moduleOff))
        {
            if (! (bool) *off)
                return c;
            const auto& p = palette::get();
            const auto grey = c.withSaturation (p.offSaturation);
            return grey.withBrightness (std::min (1.0f, grey.getBrightness() * p.offBrightness));
        }
    }
    return c;
}

std::optional<juce::Colour> colourProperty (const juce::Component& component, const juce::Identifier& id)
{
    // Looks no further than the direct parent. The cast gives both list elements the same pointer
    // type, which the braced list needs.
    for (auto* c : { &component, static_cast<const juce::Component*> (component.getParentComponent()) })
        if (c != nullptr)
            if (const auto* v = c->getProperties().getVarPointer (id))
                return juce::Colour ((juce::uint32) (juce::int64) *v);
    return std::nullopt;
}

const char* keepString (const juce::String& text)
{
    // A deque never moves its elements, so every pointer handed out stays valid.
    static std::deque<juce::String> keptStrings;
    keptStrings.push_back (text);
    return keptStrings.back().toRawUTF8();
}

int modSourceIndex (const juce::String& id)
{
    for (int i = 0; i < modulationSourceCount; ++i)
        if (id == modulationSources[i])
            return i;
    return -1;
}

void refreshHover()
{
    juce::Desktop::getInstance().getMainMouseSource().triggerFakeMove();
}

std::int64_t metricsSignature()
{
    const auto& p = palette::get();
    std::int64_t s = 0;
    // Each gap is one base-64 digit: two gaps of 3 and 5 would give 3 * 64 + 5 = 197. Digits stay
    // separate only while the rounded gaps lie in 0..63; seven of them take 42 bits.
    for (float gap : { p.layoutGapG, p.layoutGapC, p.layoutGapB, p.layoutGapE, p.layoutGapD, p.layoutGapF, p.layoutGapA })
        s = s * 64 + (std::int64_t) juce::roundToInt (gap);
    return s;
}

juce::String midiNoteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Note 61 gives 61 % 12 = 1, "C#", and 61 / 12 - 1 = 4, so "C#4"; 127 gives "G9".
    const int n = juce::jlimit (0, 127, note);
    return juce::String (names[n % 12]) + juce::String (n / 12 - 1);
}

//==============================================================================
void ComponentHook::set (juce::Component& owner, Callback callback)
{
    // Removes the owner's former entry and those of deleted owners, so an owner has at most one
    // entry. An empty callback therefore just clears.
    std::erase_if (entries, [&owner] (const Entry& e) { return e.owner == nullptr || e.owner == &owner; });
    if (callback != nullptr)
        entries.push_back ({ &owner, std::move (callback) });
}

void ComponentHook::clear (const juce::Component* owner)
{
    std::erase_if (entries, [owner] (const Entry& e)
                   { return owner == nullptr || e.owner == nullptr || e.owner.getComponent() == owner; });
}

const ComponentHook::Entry* ComponentHook::entryFor (const juce::Component& from) const
{
    // Entries are tried in the order they were set, so with nested owners the earlier one wins,
    // not the nearer. The returned pointer is good only until the list changes.
    for (const auto& e : entries)
        if (auto* owner = e.owner.getComponent(); owner != nullptr && (owner == &from || owner->isParentOf (&from)))
            return &e;
    return nullptr;
}

bool ComponentHook::isSetFor (const juce::Component& from) const
{
    return entryFor (from) != nullptr;
}

bool ComponentHook::call (const juce::Component& from, const juce::String& id) const
{
    const auto* entry = entryFor (from);
    if (entry == nullptr)
        return false;
    // A copy: the callback may replace the hook.
    auto callback = entry->callback;
    callback (id);
    return true;
}

ComponentHook::operator bool() const
{
    // Entries of deleted owners stay listed until the next set or clear, so a list that is not
    // empty proves nothing.
    return std::any_of (entries.begin(), entries.end(), [] (const Entry& e) { return e.owner != nullptr; });
}

ComponentHook& showSourceHook()
{
    static ComponentHook hook;
    return hook;
}

bool holdRunningMarker()
{
    return settingsfile::isRunningMarkerHeld();
}
} // namespace brevalon
