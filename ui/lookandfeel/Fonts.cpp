/*
 * Builds fonts from embedded typefaces and records each component's choice in its properties, so
 * that the font can be worked out again later. The setters write the properties and apply the font
 * at once. restyleFonts walks a component tree and rebuilds fonts from those properties, which
 * brings in the palette's current kerning offset. Role fonts and individually specified fonts both
 * pass through make, where that offset is added.
 */
#include "ui/lookandfeel/Fonts.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"

#include <BrevalonFonts.h>

#include <array>

namespace brevalon::fonts
{
namespace
{
    // Rows are found by role number, so their order must match the role constants.
    constexpr std::array<RoleRow, roleCount> roles { {
        { "Title", 12.5f, true, 0.06f, 0 },
        { "Tab", 10.5f, true, 0.05f, 0 },
        { "Chip", 10.5f, true, 0.05f, 0 },
        { "Control", 10.5f, false, 0.0f, 1 },
        { "Caption", 9.5f, false, 0.0f, 2 },
        { "Footnote", 9.0f, false, 0.0f, 2 },
        { "Switch", 10.5f, true, 0.04f, 0 },
        { "Field", 12.0f, false, 0.0f, 1 },
    } };

    juce::Typeface::Ptr load (const char* data, int size)
    {
        auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        // The embedded bytes are TrueType fonts the build checked; a face that
        // fails to load would leave every text in JUCE's fallback.
        jassert (face != nullptr && face->getName().isNotEmpty());
        return face;
    }
} // namespace

const RoleRow& roleRow (int role)
{
    // A role out of range gets the first or last row.
    return roles[(size_t) juce::jlimit (0, roleCount - 1, role)];
}

juce::Typeface::Ptr regularFace()
{
    // The face is loaded on the first call and shared by later ones.
    static const juce::Typeface::Ptr face = load (brevalonfonts::Outfit_400Regular_ttf,
                                                  brevalonfonts::Outfit_400Regular_ttfSize);
    return face;
}

juce::Typeface::Ptr mediumFace()
{
    static const juce::Typeface::Ptr face = load (brevalonfonts::Outfit_500Medium_ttf,
                                                  brevalonfonts::Outfit_500Medium_ttfSize);
    return face;
}

juce::Typeface::Ptr numericFace()
{
    static const juce::Typeface::Ptr face = load (brevalonfonts::Orbitron_800ExtraBold_ttf,
                                                  brevalonfonts::Orbitron_800ExtraBold_ttfSize);
    return face;
}

juce::Font make (float height, bool medium, float kerning, int face)
{
    juce::ignoreUnused (face);
    const float h = std::max (height, 1.0f);
    // The palette's offset adds to the font's own kerning: 0.06 with an offset of 0.01 gives 0.07.
    return juce::Font (FontOptions {}
                           .withTypeface (medium ? mediumFace() : regularFace())
                           .withHeight (h)
                           .withKerningFactor (kerning + palette::get().kerningOffset));
}

juce::Font forRole (int role)
{
    const auto& row = roleRow (role);
    return make (row.height, row.medium, row.kerning, row.face);
}

juce::Font tab()
{
    return forRole (Tab);
}

juce::Font numeric()
{
    // This font is built once and leaves the palette's kerning offset out, so restyling doesn't
    // alter it.
    static const juce::Font font (FontOptions {}.withTypeface (numericFace()).withHeight (19.0f).withKerningFactor (0.01f));
    return font;
}

void applyTo (juce::Component& component, const juce::Font& font)
{
    // Components of other types are left as they are, though the setters still record their
    // properties.
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        label->setFont (font);
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        editor->applyFontToAllText (font);
}

void setLabelFont (juce::Component& label, float height, bool medium, float kerning, int face)
{
    auto& p = label.getProperties();
    // A value of -1 marks a font described by the properties below; zero or more names a role, and
    // fromProperties then ignores the others.
    p.set (props::brevalonFontNamed, -1);
    p.set (props::brevalonFontHeight, (double) height);
    p.set (props::brevalonFontMedium, medium);
    p.set (props::brevalonFontKerning, (double) kerning);
    p.set (props::brevalonFontRole, face);
    applyTo (label, make (height, medium, kerning, face));
}

void setRoleFont (juce::Component& component, int role)
{
    component.getProperties().set (props::brevalonFontNamed, role);
    applyTo (component, forRole (role));
}

juce::Font fromProperties (const juce::Component& component)
{
    const auto& p = component.getProperties();
    const int named = p.getWithDefault (props::brevalonFontNamed, -1);
    if (named >= 0)
        return forRole (named);
    // A component with none of these properties gets the regular face at height 10, with just the
    // palette's kerning.
    return make ((float) (double) p.getWithDefault (props::brevalonFontHeight, 10.0),
                 (bool) p.getWithDefault (props::brevalonFontMedium, false),
                 (float) (double) p.getWithDefault (props::brevalonFontKerning, 0.0),
                 (int) p.getWithDefault (props::brevalonFontRole, 1));
}
} // namespace brevalon::fonts

namespace brevalon
{
void restyleFonts (juce::Component& root)
{
    if (root.getProperties().contains (props::brevalonFontNamed))
    {
        fonts::applyTo (root, fonts::fromProperties (root));
        // The bounds haven't changed, so JUCE wouldn't call resized by itself; the direct call
        // lets layouts that measure text adapt to the new font.
        root.resized();
    }
    else if (dynamic_cast<juce::ComboBox*> (&root) != nullptr)
    {
        // A combo box without a recorded font gets its text label placed again by the
        // look-and-feel, which can set the label's font there.
        root.resized();
    }

    for (auto* child : root.getChildren())
        restyleFonts (*child);

    root.repaint();
}
} // namespace brevalon
