#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <span>

// The one process-wide palette of the interface: every colour, alpha, corner and
// shading ratio a painter uses, written by a theme. Also the colour rules that
// every widget shares (brightness, light or dark, ink on a background, wells,
// rims, tints, contrast gradients) and colour bindings that follow a theme.
//
// Message thread only: the palette, the theme name and the bindings are plain
// process-wide data.
namespace brevalon
{
// Colours: name, value written by palette::applyBase, value of the "dark" theme.
#define BREVALON_PALETTE_COLOURS(X)                   \
    X (headerText, 0xFFE4E8EE, 0xFFE4E8EE)            \
    X (windowBackground, 0xFF0D0F13, 0xFF151920)      \
    X (textPrimary, 0xFFEEF1F5, 0xFFF7FAFF)           \
    X (textBright, 0xFFD4DBE3, 0xFFD7E1EB)            \
    X (graphFill, 0xFF13161B, 0xFF1D2129)             \
    X (traceLight, 0xFFDCE3EA, 0xFFEDF4FB)            \
    X (gridLine, 0xFF2D333C, 0xFF333A45)              \
    X (curveShade, 0xFF1E2229, 0xFF272D36)            \
    X (graphBackground, 0xFF171E27, 0xFF191E26)       \
    X (waterfallShade, 0xFF101820, 0xFF15212F)        \
    X (textSecondary, 0xFF8F99A6, 0xFF98A3B2)         \
    X (outline, 0xFF2E343D, 0xFF343B46)               \
    X (destructive, 0xFFFF7A52, 0xFFFF7A5C)           \
    X (blackKey, 0xFF12151A, 0xFF181D24)              \
    X (dialPointer, 0xFFF4F6F8, 0xFFFAFCFF)           \
    X (knobBodyLight, 0xFF2B3038, 0xFF3E4450)         \
    X (accentWarm, 0xFFFFA133, 0xFFFF9F3A)            \
    X (graphEdge, 0xFF171A20, 0xFF20242D)             \
    X (alert, 0xFFFF5A5F, 0xFFFF5A5F)                 \
    X (surface, 0xFFD6DADE, 0xFF1D2129)               \
    X (surfaceText, 0xFF161A1F, 0xFFF7FAFF)           \
    X (ratingStar, 0xFFC0561A, 0xFFEF934F)            \
    X (surfaceTop, 0xFFDDE0E4, 0xFF16191F)            \
    X (dialogBackground, 0xFFD6DADE, 0xFF1F232C)      \
    X (surfaceTextSecondary, 0xFF525C67, 0xFF98A3B2)  \
    X (edgeLight, 0xFFA9B0B8, 0xFF323944)             \
    X (accent, 0xFFE8741C, 0xFF3CDDFF)                \
    X (patternBackdrop, 0xFF0E1115, 0xFF14181E)       \
    X (modulation, 0xFF3FD6F0, 0xFF3CDDFF)            \
    X (patternMuted, 0xFF8A95A1, 0xFF687683)          \
    X (accentCool, 0xFF3FD6F0, 0xFF3CDDFF)            \
    X (cellBackground, 0xFF181B21, 0xFF21252E)        \
    X (waterfallLine, 0xFF9AA6B2, 0xFF828F9E)         \
    X (wellLight, 0xFF11161C, 0xFF293640)             \
    X (routeRowLine, 0xFF20252C, 0xFF1E262F)          \
    X (pickTint, 0xFF1F252D, 0xFF242B36)              \
    X (editorBackdrop, 0xFFB9BEC5, 0xFF191A1E)        \
    X (canvasBackground, 0xFF08090C, 0xFF11131A)      \
    X (headerAccent, 0xFFFFA133, 0xFFFF9F3A)          \
    X (raised, 0xFF252A32, 0xFF2C323C)                \
    X (whiteKey, 0xFFE6E9ED, 0xFFDDE4EC)

// Style values the base palette writes: name, base value, "dark" value.
#define BREVALON_PALETTE_STYLES(X)        \
    X (smallCorner, 2.0f, 2.0f)           \
    X (chipCorner, 3.0f, 3.41f)           \
    X (popupCorner, 6.0f, 3.96f)          \
    X (controlCorner, 4.0f, 3.49f)        \
    X (knobScale, 0.62f, 0.62f)           \
    X (ringInset, 1.22f, 1.22f)           \
    X (dialShapeA, 4.2f, 4.2f)            \
    X (dialShapeB, 0.3f, 0.3f)            \
    X (dialShapeC, 0.3f, 0.3f)            \
    X (modBrightness, 0.98f, 0.98f)       \
    X (knobShadowAlpha, 0.3f, 0.3f)       \
    X (trackWidth, 0.1f, 0.1f)            \
    X (morphAlpha, 0.25f, 0.25f)          \
    X (trackAlpha, 0.16f, 0.085f)         \
    X (edgeAlpha, 1.0f, 0.12f)            \
    X (chipLift, 0.1f, 0.12f)             \
    X (gridWellAlpha, 0.3f, 0.34f)        \
    X (sheenAlpha, 0.0f, 0.08f)           \
    X (glowAlpha, 0.13f, 0.13f)           \
    X (curveFillAlpha, 0.26f, 0.38f)      \
    X (lipAlpha, 0.35f, 0.09f)            \
    X (pillGlowAlpha, 0.22f, 0.22f)       \
    X (surfaceLift, 0.0f, 0.03f)          \
    X (wellDepth, 0.45f, 0.3f)            \
    X (wellRimAlpha, 0.25f, 0.22f)        \
    X (modSaturation, 0.55f, 0.55f)       \
    X (knobLift, 0.085f, 0.085f)          \
    X (gridWellLift, 0.028f, 0.0f)        \
    X (curveLineAlpha, 0.16f, 0.15f)      \
    X (pillOffAlpha, 0.2f, 0.13f)         \
    X (chipShadeA, 0.07f, 0.07f)          \
    X (chipShadeB, 0.12f, 0.12f)          \
    X (rimStrength0, 0.0f, 0.0f)          \
    X (rimStrength1, 0.45f, 0.45f)        \
    X (routingShade, 0.55f, 0.55f)        \
    X (contrast, 0.4f, 1.01f)             \
    X (kerningOffset, 0.0f, 0.03f)        \
    X (boxCorner, 0.0f, 0.0f)             \
    X (curveEmphasis, 0.5f, 0.6f)

// Layout metrics the base palette leaves as they are: name, value at start,
// "dark" value.
#define BREVALON_PALETTE_LAYOUT_GAPS(X) \
    X (layoutGapA, 3.0f, 2.53f)         \
    X (layoutGapB, 1.0f, 0.0f)          \
    X (layoutGapC, 3.0f, 1.5f)          \
    X (layoutGapD, 3.0f, 2.34f)         \
    X (layoutGapE, 2.0f, 0.0f)          \
    X (layoutGapF, 1.0f, 2.02f)         \
    X (layoutGapG, 2.0f, 2.02f)

struct Palette
{
    struct Override
    {
        juce::Colour colour { 0xFF808080 };
        float amount = 0.0f;
    };
    static constexpr int overrideCount = 17;

#define BREVALON_PALETTE_COLOUR_MEMBER(name, base, dark) juce::Colour name { base };
#define BREVALON_PALETTE_FLOAT_MEMBER(name, base, dark) float name = base;
    BREVALON_PALETTE_COLOURS (BREVALON_PALETTE_COLOUR_MEMBER)
    BREVALON_PALETTE_STYLES (BREVALON_PALETTE_FLOAT_MEMBER)
    BREVALON_PALETTE_LAYOUT_GAPS (BREVALON_PALETTE_FLOAT_MEMBER)
#undef BREVALON_PALETTE_COLOUR_MEMBER
#undef BREVALON_PALETTE_FLOAT_MEMBER

    // Reset with the overrides, by no theme function.
    float offSaturation = 0.06f;
    float offBrightness = 0.7f;
    float scrimAlpha = 0.55f;
    juce::Colour scrim { 0xFF000000 };
    juce::Colour wheelShade { 0xFF000000 };
    float wheelShadeAlpha = 0.0f;

    // Optional theme colours, present while their alpha is not zero; the reset
    // clears them and no theme sets them. toneOverride makes lookAdjustedColour
    // adjust and drops the bright core of glowing curves; while inkOverride is
    // present, palette::brightInk and palette::mutedInk give it and
    // secondInkOverride in place of the bright and the muted text colour.
    juce::Colour toneOverride { 0x00000000 };
    juce::Colour inkOverride { 0x00000000 };
    juce::Colour secondInkOverride { 0x00000000 };

    // The accent components inherit when no ancestor sets one (a copy of
    // accentWarm taken by theme::apply).
    juce::Colour accentDefault { 0xFFFFA133 };

    std::array<Override, overrideCount> overrides {};
};

// Lightening by f maps each of R, G and B to 255 - (255 - c) f; darkening by f
// maps c to c f; alpha is kept (channels truncated).
juce::Colour lighten (juce::Colour c, float f);
juce::Colour darken (juce::Colour c, float f);

namespace palette
{
    // The process-wide palette. The "dark" theme is applied on first use, so
    // anything painted before an editor exists already has its colours.
    Palette& get();

    void applyBase();
    void resetOverrides();

    // sqrt (0.241 R^2 + 0.691 G^2 + 0.068 B^2) with channels in 0..1.
    float brightness (juce::Colour c);
    bool isLight();
    juce::Colour inkOn (juce::Colour background);
    juce::Colour wellColour();
    juce::Colour edgeColour();
    juce::Colour surfaceColour();
    juce::Colour tinted (int slot, juce::Colour c);

    // Whether an optional colour (toneOverride, inkOverride...) is set.
    inline bool isPresent (juce::Colour optional) { return optional.getAlpha() != 0; }
    // The bright text colour (textPrimary), or inkOverride while it is present.
    juce::Colour brightInk();
    // The muted text colour (textSecondary), or secondInkOverride while it and
    // inkOverride are present.
    juce::Colour mutedInk();

    // A palette colour entry's position in the record (for references that must
    // survive a theme change); -1 when the reference is not a palette colour.
    int colourSlotOf (const juce::Colour& entry);
    // The entry at such a position; null for an invalid one.
    juce::Colour* colourAtSlot (int slot);
} // namespace palette

namespace theme
{
    struct Theme
    {
        const char* id;
        const char* displayName;
        const char* description;
        void (*applyPalette)();
        std::array<juce::uint32, 3> swatches;
    };

    std::span<const Theme> table();

    // Writes the base palette, clears the overrides and runs the theme's palette
    // function; an unknown id applies "dark" (or the first row). The caller then
    // re-applies look-and-feel colours and bindings (theme::switchTo does all).
    void apply (const juce::String& id);
    juce::String& currentName();

    void applyDark();
} // namespace theme

namespace draw
{
    juce::ColourGradient contrastGradient (juce::Colour first, juce::Point<float> from,
                                           juce::Colour second, juce::Point<float> to);
}

// Colour bindings: a component's colour id set from a source function now and
// again after every theme change (refreshBoundColours).
void bindColour (juce::Component& component, int colourId, std::function<juce::Colour()> source);
void refreshBoundColours();
// Entries currently held (gone components are dropped at the next refresh).
int boundColourCount();
} // namespace brevalon
