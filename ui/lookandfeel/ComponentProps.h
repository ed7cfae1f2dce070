#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// How widgets tell the look-and-feel and each other how to draw: named
// component properties read through the component hierarchy (surfaces, panel
// accents, switched-off modules, case), plus a few process-wide bits of
// interface state shared by every editor of the process.
namespace brevalon::props
{
// Font requests.
inline const juce::Identifier brevalonFontNamed { "brevalonFontNamed" };
inline const juce::Identifier brevalonFontHeight { "brevalonFontHeight" };
inline const juce::Identifier brevalonFontMedium { "brevalonFontMedium" };
inline const juce::Identifier brevalonFontKerning { "brevalonFontKerning" };
inline const juce::Identifier brevalonFontRole { "brevalonFontRole" };
// Surfaces.
inline const juce::Identifier drawerSurface { "drawerSurface" };
inline const juce::Identifier standingSurface { "standingSurface" };
inline const juce::Identifier lowerPanel { "lowerPanel" };
inline const juce::Identifier panelLabel { "panelLabel" };
// Accents.
inline const juce::Identifier panelAccent { "panelAccent" };
inline const juce::Identifier brevalonPanelAccentSource { "brevalonPanelAccentSource" };
// Variants.
inline const juce::Identifier plainCase { "plainCase" };
inline const juce::Identifier textOnly { "textOnly" };
inline const juce::Identifier accentOnHover { "accentOnHover" };
inline const juce::Identifier flushTab { "flushTab" };
inline const juce::Identifier litBothStates { "litBothStates" };
inline const juce::Identifier hideArrow { "hideArrow" };
inline const juce::Identifier noChrome { "noChrome" };
inline const juce::Identifier liveHovered { "liveHovered" };
inline const juce::Identifier bipolar { "bipolar" };
inline const juce::Identifier pieDialBipolar { "pieDialBipolar" };
inline const juce::Identifier dialInk { "dialInk" };
inline const juce::Identifier lampRing { "lampRing" };
inline const juce::Identifier flushSides { "flushSides" };
inline const juce::Identifier squareCorners { "squareCorners" };
inline const juce::Identifier moduleOff { "moduleOff" };
} // namespace brevalon::props

namespace brevalon
{
bool getFlag (const juce::Component& component, const juce::Identifier& id);
void setFlag (juce::Component& component, const juce::Identifier& id, bool value);

juce::String toCaps (const juce::String& text);
// The text as it is under a component (or ancestor) with "plainCase", else in
// capitals.
juce::String displayCase (const juce::Component* component, const juce::String& text);

bool onDrawerSurface (const juce::Component* component);
bool onStandingSurface (const juce::Component* component);
bool onLowerPanel (const juce::Component* component);

// Panel accents: stored with a reference to the palette entry so they follow
// theme changes.
void setPanelAccent (juce::Component& component, const juce::Colour& paletteColour);
juce::Colour panelAccentOf (const juce::Component& component);
juce::Colour inheritedAccent (const juce::Component* component);
juce::Colour accentFor (const juce::Component* component);
// The colour greyed and darkened when the nearest "moduleOff" ancestor says so.
juce::Colour dimIfModuleOff (const juce::Component* component, juce::Colour c);

// The colour stored in a colour property ("dialInk") on the component or, when
// it has none, on its parent.
std::optional<juce::Colour> colourProperty (const juce::Component& component, const juce::Identifier& id);

// A copy of the text kept for the rest of the process; its UTF-8 pointer stays
// valid until exit.
const char* keepString (const juce::String& text);

// Index 0..51 of a modulation source id, -1 when it is none.
int modSourceIndex (const juce::String& id);

// Makes the main mouse source send a fresh move, so hover states follow a
// layout change made by a click.
void refreshHover();

// The seven layout gaps of the palette, rounded and packed base 64; a theme
// change needs a new layout when it changes.
std::int64_t metricsSignature();

// "C4" for 60, "C-1" for 0; the note is clamped to 0..127.
juce::String midiNoteName (int note);

//==============================================================================
// A process-wide hook with one callback per owner component (one per editor):
// a component asks for the callback of the owner it lies in, so each editor's
// parts reach their own editor. A callback is only called, and only reported
// as set, while its owner lives, so a closed editor's callback can never run.
class ComponentHook
{
public:
    using Callback = std::function<void (const juce::String&)>;

    // Sets the owner's callback (replacing one it had).
    void set (juce::Component& owner, Callback callback);
    // Clears the owner's callback (every owner's with null).
    void clear (const juce::Component* owner = nullptr);

    // Whether the owner that holds `from` (from itself or one of its parents)
    // has a callback.
    bool isSetFor (const juce::Component& from) const;
    // Calls that owner's callback; false when there is none.
    bool call (const juce::Component& from, const juce::String& id) const;
    // Whether any owner has one.
    explicit operator bool() const;

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::Component> owner;
        Callback callback;
    };
    const Entry* entryFor (const juce::Component& from) const;

    std::vector<Entry> entries;
};

// The hook with which any part of an editor asks its drawer to show a
// modulation source.
ComponentHook& showSourceHook();

//==============================================================================
// The modulation state of the interface, shared by every editor of the process.
// Message thread only, except modSourcesPageShown.
inline juce::String hoveredModSource;
inline juce::String draggedModSource;
inline std::atomic<bool> modSourcesPageShown { false };

// Takes the process's hold on the named lock "BREVALON_RUNNING" (held until
// exit, by the settings file's marker); true when it is held.
bool holdRunningMarker();
} // namespace brevalon
