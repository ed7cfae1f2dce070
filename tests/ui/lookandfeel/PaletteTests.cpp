/*
 * Checks the colour and style values that themes write into the palette, and what is derived from
 * them: wells, inks, tints, gradients, bound colours and panel accents. All of it works on the one
 * palette that palette::get returns by reference, so a test can alter an entry in place and see
 * the derived functions follow. That also means a change outlives the statement that made it.
 * Tests that alter the palette directly apply the dark theme again, which rewrites the entries and
 * resets the overrides.
 */
#include "../UiTestSupport.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brevalon
{
namespace
{
    // Flattens the palette into one run of bytes, in a fixed order, so that two states can be
    // compared with a single ==. Colours go in as their ARGB value and styles as raw floats, so
    // equality here means bit for bit, without a tolerance.
    std::vector<char> paletteBytes()
    {
        // Compare values field by field through the colour and style tables.
        std::vector<char> bytes;
        const auto& p = palette::get();
        const auto add = [&bytes] (const void* data, size_t size)
        { bytes.insert (bytes.end(), (const char*) data, (const char*) data + size); };
// The palette tables call the macro they are given once per entry, with a name and its two column
// values. Only the name is used, to read the live field. The braces give each entry its own v, so
// the repeated expansions do not clash.
#define BREVALON_TEST_COLOUR(name, base, dark) { auto v = p.name.getARGB(); add (&v, sizeof (v)); }
#define BREVALON_TEST_STYLE(name, base, dark) add (&p.name, sizeof (float));
        BREVALON_PALETTE_COLOURS (BREVALON_TEST_COLOUR)
        BREVALON_PALETTE_STYLES (BREVALON_TEST_STYLE)
        BREVALON_PALETTE_LAYOUT_GAPS (BREVALON_TEST_STYLE)
#undef BREVALON_TEST_COLOUR
#undef BREVALON_TEST_STYLE
        for (auto v : { p.offSaturation, p.offBrightness, p.scrimAlpha, p.wheelShadeAlpha })
            add (&v, sizeof (v));
        // The override slots count too: a theme that left a tint behind would differ here even
        // with every table entry right.
        for (const auto& o : p.overrides)
        {
            auto c = o.colour.getARGB();
            add (&c, sizeof (c));
            add (&o.amount, sizeof (o.amount));
        }
        auto d = p.accentDefault.getARGB();
        add (&d, sizeof (d));
        return bytes;
    }
} // namespace

class PaletteTest : public test::UiTest
{
};

TEST_F (PaletteTest, DarkThemeWritesItsColumnOverTheBase)
{
    theme::apply ("dark");
    const auto& p = palette::get();
    EXPECT_EQ (p.windowBackground.getARGB(), 0xFF151920u);
    EXPECT_EQ (p.accent.getARGB(), 0xFF3CDDFFu);
    EXPECT_EQ (p.surface.getARGB(), 0xFF1D2129u);
    EXPECT_EQ (p.headerText.getARGB(), 0xFFE4E8EEu); // same in both columns
    EXPECT_FLOAT_EQ (p.popupCorner, 3.96f);
    EXPECT_FLOAT_EQ (p.trackAlpha, 0.085f);
    EXPECT_FLOAT_EQ (p.layoutGapA, 2.53f);
    EXPECT_FLOAT_EQ (p.kerningOffset, 0.03f);
    EXPECT_EQ (p.accentDefault, p.accentWarm);
    EXPECT_EQ (theme::currentName(), "dark");

    // Writes the base column without the dark one over it, so the accent goes from 0xFF3CDDFF to
    // 0xFFE8741C. The dark theme is applied again at the end because the palette is shared.
    palette::applyBase();
    EXPECT_EQ (palette::get().accent.getARGB(), 0xFFE8741Cu);
    EXPECT_FLOAT_EQ (palette::get().contrast, 0.4f);
    EXPECT_FLOAT_EQ (palette::get().layoutGapA, 2.53f) << "the base leaves the layout gaps as they were";
    theme::apply ("dark");
}

TEST_F (PaletteTest, UnknownThemeIsTheDarkTheme)
{
    theme::apply ("dark");
    // The reference is taken before the palette is spoiled. An override slot and a table colour
    // are then changed, so an unknown name that did nothing at all would fail, as would one that
    // restored only the colours.
    const auto dark = paletteBytes();
    palette::get().overrides[3] = { juce::Colours::red, 0.5f };
    palette::get().accent = juce::Colours::green;

    theme::apply ("no such theme");
    EXPECT_EQ (theme::currentName(), "dark");
    EXPECT_EQ (paletteBytes(), dark);
}

TEST_F (PaletteTest, DerivedColoursUnderTheDarkTheme)
{
    EXPECT_FALSE (palette::isLight());
    EXPECT_EQ (palette::wellColour().getARGB(), 0xFF16191Fu);
    EXPECT_EQ (palette::edgeColour(), juce::Colours::white.withAlpha ((juce::uint8) 31));
    // The ink is chosen by what lies under it: the light primary text on the dark surface, the
    // dark window background on white.
    EXPECT_EQ (palette::inkOn (palette::get().surface), palette::get().textPrimary);
    EXPECT_EQ (palette::inkOn (juce::Colours::white), palette::get().windowBackground);
    EXPECT_EQ (palette::surfaceColour(), palette::get().surface);
    EXPECT_NEAR (palette::brightness (juce::Colours::white), 1.0f, 1.0e-6f);
}

TEST_F (PaletteTest, TintsFollowTheirOverrideSlots)
{
    auto& p = palette::get();
    // The colour is half transparent on purpose, to show that a tint changes the colour but keeps
    // its alpha.
    const auto c = juce::Colour (0x80204060);
    EXPECT_EQ (palette::tinted (5, c), c) << "amount 0 is the identity";
    p.overrides[5] = { juce::Colours::white, 0.5f };
    const auto t = palette::tinted (5, c);
    EXPECT_EQ (t.getAlpha(), c.getAlpha());
    // Mixing with opaque white also raises the alpha, from 128 to about 191, whereas the tint
    // keeps 128. Both sides are made opaque so that only the colours are compared.
    EXPECT_EQ (t.withAlpha ((juce::uint8) 255), c.interpolatedWith (juce::Colours::white, 0.5f).withAlpha ((juce::uint8) 255));
    // Slot 0 tints the surface; at amount 1 the override takes over completely, so red reaches
    // 255.
    p.overrides[0] = { juce::Colours::red, 1.0f };
    EXPECT_EQ (palette::surfaceColour().getRed(), 255);
    theme::apply ("dark");
    EXPECT_EQ (palette::tinted (5, c), c) << "a theme resets the overrides";
}

TEST_F (PaletteTest, ContrastGradientEnds)
{
    auto& p = palette::get();
    const juce::Colour a (0xFF806040), b (0xFF204060);
    // Sets the contrast in the shared palette, builds the gradient and returns its first and last
    // colours.
    const auto ends = [&] (float k)
    {
        p.contrast = k;
        const auto g = draw::contrastGradient (a, { 0, 0 }, b, { 10, 0 });
        return std::pair { g.getColour (0), g.getColour (g.getNumColours() - 1) };
    };
    EXPECT_EQ (ends (1.0f), (std::pair { a, b })) << "contrast 1 keeps both ends";
    const auto [lowA, lowB] = ends (0.0f);
    // Each end moves halfway to the other: the reds 0x80 and 0x20 both come to about 0x50. The mix
    // is worked out from either side, as the expected values are here.
    EXPECT_EQ (lowA, a.interpolatedWith (b, 0.5f)) << "contrast 0 meets in the middle";
    EXPECT_EQ (lowB, b.interpolatedWith (a, 0.5f));
    const auto [highA, highB] = ends (2.0f);
    EXPECT_GT (palette::brightness (highA), palette::brightness (a)) << "the brighter end is lightened";
    EXPECT_LT (palette::brightness (highB), palette::brightness (b)) << "the other is darkened";
    EXPECT_EQ (ends (-3.0f), ends (0.0f)) << "negative contrast counts as 0";
    theme::apply ("dark");
}

TEST_F (PaletteTest, ColourBindingsFollowThemesAndDropGoneComponents)
{
    // Other components may already have bindings, so the counts are checked against this starting
    // value and not against 0.
    const int before = boundColourCount();
    auto label = std::make_unique<juce::Label>();
    juce::Colour source = juce::Colours::red;
    bindColour (*label, juce::Label::textColourId, [&] { return source; });
    // The second binding replaces the first and takes effect at once, before any refresh. The
    // lambdas hold source by reference, so it has to outlive them.
    bindColour (*label, juce::Label::textColourId, [&] { return source.darker(); });
    EXPECT_EQ (boundColourCount(), before + 1) << "the same component and id keep one entry";
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::red.darker());

    source = juce::Colours::blue;
    refreshBoundColours();
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::blue.darker());

    label.reset();
    // The refresh is what drops the entry of a deleted component, so it has to come before the
    // count.
    refreshBoundColours();
    EXPECT_EQ (boundColourCount(), before);
}

TEST_F (PaletteTest, PanelAccentFollowsThePaletteEntryItWasSetFrom)
{
    juce::Component panel, child;
    panel.addChildComponent (child);
    // The accent is passed as a plain colour, yet the panel follows the palette entry it equals:
    // changing accentCool below changes the panel's accent without another call. The child has
    // none of its own and gets the panel's.
    setPanelAccent (panel, palette::get().accentCool);
    EXPECT_EQ (inheritedAccent (&child), palette::get().accentCool);

    palette::get().accentCool = juce::Colours::orange; // as a new theme would
    EXPECT_EQ (panelAccentOf (panel), juce::Colours::orange);

    juce::Component loose;
    const juce::Colour notInPalette (0xFF123456);
    setPanelAccent (loose, notInPalette);
    EXPECT_EQ (panelAccentOf (loose), notInPalette) << "a colour that is no palette entry is kept as a value";
    theme::apply ("dark");
}
} // namespace brevalon
