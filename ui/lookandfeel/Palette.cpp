/*
 * Holds the one palette record and derives the interface's colours from it. A theme change runs
 * through theme::apply, which writes the base values, clears the overrides, lets the row's
 * function write over them and then stores the theme's name. Derived colours such as wells, rims
 * and inks are worked out from the record on each call, while colours stored in components follow
 * only once refreshBoundColours has run after the change.
 */
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brevalon
{
namespace
{
    // The record without the first-use theme step. Whatever theme::apply calls must use this and
    // not palette::get, whose static initialiser calls theme::apply: entering that again from
    // inside is undefined behaviour.
    Palette& storage()
    {
        static Palette p;
        return p;
    }

    // The SafePointer turns null when its component is deleted, so a binding keeps no component
    // alive and a later component at the same address does not match it.
    struct Binding
    {
        juce::Component::SafePointer<juce::Component> component;
        int colourId = 0;
        std::function<juce::Colour()> source;
    };

    std::vector<Binding>& bindings()
    {
        static std::vector<Binding> list;
        return list;
    }

    juce::String& themeName()
    {
        static juce::String name ("dark");
        return name;
    }

    const theme::Theme themeRows[] = {
        { "dark", "Dark Mode", "One night, header to keys", &theme::applyDark, { 0xFF14171D, 0xFF0B0D11, 0xFF3AD4F5 } },
    };
} // namespace

//==============================================================================
juce::Colour lighten (juce::Colour c, float f)
{
    // f below 1 lightens and 1 changes nothing; with f = 0.5 a channel of 100 becomes 177 (177.5
    // truncated). The clamp keeps the cast to 8 bits from wrapping.
    const auto ch = [f] (juce::uint8 v)
    { return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) v) * f)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::Colour darken (juce::Colour c, float f)
{
    const auto ch = [f] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) ((float) v * f)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

Palette& palette::get()
{
    static const bool themed = [] { theme::apply (themeName()); return true; }();
    juce::ignoreUnused (themed);
    return storage();
}

void palette::applyBase()
{
    auto& p = storage();
#define BREVALON_BASE_COLOUR(name, base, dark) p.name = juce::Colour (base);
#define BREVALON_BASE_STYLE(name, base, dark) p.name = base;
    BREVALON_PALETTE_COLOURS (BREVALON_BASE_COLOUR)
    resetOverrides();
    BREVALON_PALETTE_STYLES (BREVALON_BASE_STYLE)
#undef BREVALON_BASE_COLOUR
#undef BREVALON_BASE_STYLE
}

void palette::resetOverrides()
{
    auto& p = storage();
    for (auto& o : p.overrides)
        o = Palette::Override {};
    p.scrim = juce::Colours::black;
    p.wheelShade = juce::Colours::black;
    p.wheelShadeAlpha = 0.0f;
    p.offSaturation = 0.06f;
    p.scrimAlpha = 0.55f;
    p.offBrightness = 0.7f;
    p.toneOverride = juce::Colours::transparentBlack;
    p.inkOverride = juce::Colours::transparentBlack;
    p.secondInkOverride = juce::Colours::transparentBlack;
}

void theme::applyDark()
{
    auto& p = storage();
#define BREVALON_DARK_COLOUR(name, base, dark) p.name = juce::Colour (dark);
#define BREVALON_DARK_STYLE(name, base, dark) p.name = dark;
    BREVALON_PALETTE_COLOURS (BREVALON_DARK_COLOUR)
    BREVALON_PALETTE_STYLES (BREVALON_DARK_STYLE)
    BREVALON_PALETTE_LAYOUT_GAPS (BREVALON_DARK_STYLE)
#undef BREVALON_DARK_COLOUR
#undef BREVALON_DARK_STYLE
}

float palette::brightness (juce::Colour c)
{
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

bool palette::isLight()
{
    // The dark theme's surface, 0xFF1D2129, has a brightness of about 0.13 and counts as dark; the
    // base value 0xFFD6DADE gives about 0.85 and counts as light.
    return brightness (get().surface) > 0.5f;
}

juce::Colour palette::inkOn (juce::Colour background)
{
    const auto& p = get();
    const float b = brightness (background);
    const float dark = std::abs (brightness (p.windowBackground) - b);
    const float light = std::abs (brightness (p.textPrimary) - b);
    return light > dark ? p.textPrimary : p.windowBackground;
}

juce::Colour palette::wellColour()
{
    const auto& p = get();
    if (isLight())
        return p.wellLight;
    // A depth of 0.3 gives a factor of 1 / 1.3, about 0.77, so a surface red of 29 becomes 22. A
    // depth of 0 leaves the surface colour as it is.
    return darken (p.surface, 1.0f / (1.0f + p.wellDepth));
}

juce::Colour palette::edgeColour()
{
    const auto& p = get();
    if (isLight())
    {
        const int alpha = std::min (255, juce::roundToInt ((float) p.edgeLight.getAlpha() * p.edgeAlpha));
        return p.edgeLight.withAlpha ((juce::uint8) std::max (0, alpha));
    }
    return juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, p.edgeAlpha) * 255.0f));
}

juce::Colour palette::tinted (int slot, juce::Colour c)
{
    const auto& p = get();
    if (slot < 0 || slot >= Palette::overrideCount)
        return c;
    const auto& o = p.overrides[(size_t) slot];
    if (o.amount <= 0.001f)
        return c;
    return c.interpolatedWith (o.colour, juce::jlimit (0.0f, 1.0f, o.amount)).withAlpha (c.getAlpha());
}

juce::Colour palette::brightInk()
{
    const auto& p = get();
    return isPresent (p.inkOverride) ? p.inkOverride : p.textPrimary;
}

juce::Colour palette::mutedInk()
{
    const auto& p = get();
    return isPresent (p.inkOverride) && isPresent (p.secondInkOverride) ? p.secondInkOverride : p.textSecondary;
}

juce::Colour palette::surfaceColour()
{
    return tinted (2, tinted (0, get().surface));
}

int palette::colourSlotOf (const juce::Colour& entry)
{
    auto& p = storage();
    const auto* begin = reinterpret_cast<const char*> (&p);
    const auto* at = reinterpret_cast<const char*> (&entry);
    if (at < begin || at >= begin + sizeof (Palette))
        return -1;
    const auto offset = at - begin;
    // Only whole colour entries count.
#define BREVALON_SLOT_OF(name, base, dark) \
    if (offset == (const char*) &p.name - begin) return (int) offset;
    // Entries are matched by byte offset, so scrim, the ink overrides and the override table give
    // -1 although they lie inside the record.
    BREVALON_PALETTE_COLOURS (BREVALON_SLOT_OF)
    BREVALON_SLOT_OF (accentDefault, 0, 0)
#undef BREVALON_SLOT_OF
    return -1;
}

juce::Colour* palette::colourAtSlot (int slot)
{
    if (slot < 0 || (size_t) slot + sizeof (juce::Colour) > sizeof (Palette))
        return nullptr;
    auto* entry = reinterpret_cast<juce::Colour*> (reinterpret_cast<char*> (&storage()) + slot);
    // A slot that falls inside an entry or on a float passes the range check above; asking
    // colourSlotOf to give the same number back rejects it.
    return colourSlotOf (*entry) == slot ? entry : nullptr;
}

//==============================================================================
std::span<const theme::Theme> theme::table()
{
    return themeRows;
}

void theme::apply (const juce::String& id)
{
    const auto rows = table();
    const Theme* row = nullptr;
    for (const auto& r : rows)
        if (id == r.id)
            row = &r;
    if (row == nullptr)
        for (const auto& r : rows)
            if (juce::String ("dark") == r.id)
                row = &r;
    if (row == nullptr)
        row = &rows.front();

    palette::applyBase();
    if (row->applyPalette != &palette::applyBase)
    {
        palette::resetOverrides();
        row->applyPalette();
    }
    // Copied after the theme function has run, or components would inherit the base accentWarm
    // instead of the theme's.
    storage().accentDefault = storage().accentWarm;
    // The row's own id is stored, so an unknown id reads back as the theme that was really
    // applied.
    themeName() = row->id;
}

juce::String& theme::currentName()
{
    return themeName();
}

//==============================================================================
juce::ColourGradient draw::contrastGradient (juce::Colour first, juce::Point<float> from,
                                             juce::Colour second, juce::Point<float> to)
{
    // A contrast of 1 leaves both colours as given. Below 1 each moves toward the other, until at
    // 0 both are the midpoint and the gradient is flat; above 1 the brighter is lightened and the
    // darker darkened. The base value 0.4 gives t = 0.3, and the limit 2 gives u = 1 / 1.5, about
    // 0.67.
    const float k = juce::jlimit (0.0f, 2.0f, palette::get().contrast);
    juce::Colour a = first, b = second;
    if (k <= 1.0f)
    {
        const float t = (1.0f - k) / 2.0f;
        a = first.interpolatedWith (second, t);
        b = second.interpolatedWith (first, t);
    }
    else
    {
        const float u = 1.0f / (1.0f + (k - 1.0f) / 2.0f);
        if (palette::brightness (first) >= palette::brightness (second))
        {
            a = lighten (first, u);
            b = darken (second, u);
        }
        else
        {
            a = darken (first, u);
            b = lighten (second, u);
        }
    }
    return juce::ColourGradient (a, from, b, to, false);
}

//==============================================================================
void bindColour (juce::Component& component, int colourId, std::function<juce::Colour()> source)
{
    // Has to run before source is moved into the list. A null source sets nothing, yet its entry
    // stays and refreshBoundColours still repaints the component.
    if (source != nullptr)
        component.setColour (colourId, source());
    auto& list = bindings();
    for (auto& b : list)
        if (b.component.getComponent() == &component && b.colourId == colourId)
        {
            b.source = std::move (source);
            return;
        }
    list.push_back ({ &component, colourId, std::move (source) });
}

void refreshBoundColours()
{
    auto& list = bindings();
    // Entries of deleted components go first, because the loop below uses the pointers without a
    // check. Neither a source nor a component's answer to setColour may bind a new colour while it
    // runs, since a growing vector invalidates the loop's iterators.
    list.erase (std::remove_if (list.begin(), list.end(), [] (const Binding& b) { return b.component == nullptr; }),
                list.end());
    for (auto& b : list)
    {
        if (b.source != nullptr)
            b.component->setColour (b.colourId, b.source());
        b.component->repaint();
    }
}

int boundColourCount()
{
    return (int) bindings().size();
}
} // namespace brevalon
