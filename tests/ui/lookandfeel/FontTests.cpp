/*
 * Checks that the embedded typefaces really load, that each text role gets its height, weight and
 * kerning, and that fonts can be rebuilt after a change. Setting a font through
 * fonts::setLabelFont or setRoleFont also stores the request on the component; restyleFonts walks
 * the children and makes their fonts again from those requests. Components without one keep their
 * font. Expected kerning often includes 0.03, the offset the dark theme adds.
 */
#include "../UiTestSupport.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"

#include <gtest/gtest.h>

namespace brevalon
{
class FontTest : public test::UiTest
{
};

// Widths of a known text at 100 px (no extra kerning), measured from the font
// files the set-up installs; a fallback face gives other widths.
TEST_F (FontTest, EmbeddedFacesLoadAndMeasureAsThemselves)
{
    const juce::String text ("Brevalon 0123456789");
    struct Face
    {
        juce::Typeface::Ptr face;
        const char* name;
        const char* style;
        float width;
    };
    const Face faces[] = {
        { fonts::regularFace(), "Outfit", "Regular", 765.0f },
        { fonts::mediumFace(), "Outfit", "Medium", 765.56f },
        { fonts::numericFace(), "Orbitron", "ExtraBold", 1048.64f },
    };
    // The default font at the same height serves as the counter-check: a face that silently fell
    // back would measure just like it.
    const float fallback = stringWidth (juce::Font (100.0f), text);
    for (const auto& f : faces)
    {
        ASSERT_NE (f.face, nullptr);
        EXPECT_EQ (f.face->getName(), f.name);
        EXPECT_EQ (f.face->getStyle(), f.style);
        const auto font = juce::Font (FontOptions {}.withTypeface (f.face).withHeight (100.0f));
        const float width = stringWidth (font, text);
        // Regular and Medium differ by only 0.56 here, barely more than the tolerance, so the
        // style check above is what clearly tells them apart.
        EXPECT_NEAR (width, f.width, 0.5f) << f.name << " " << f.style << " measures " << juce::String (width, 4);
        EXPECT_GT (std::abs (width - fallback), 10.0f) << "the measured face is not the fallback";
    }
    EXPECT_EQ (fonts::regularFace(), fonts::regularFace()) << "made once";
}

TEST_F (FontTest, RolesGiveTheirFaceHeightAndKerning)
{
    struct Row
    {
        int role;
        float height;
        bool medium;
        float kerning;
    };
    for (const auto& r : { Row { fonts::Title, 12.5f, true, 0.06f }, Row { fonts::Tab, 10.5f, true, 0.05f },
                           Row { fonts::Chip, 10.5f, true, 0.05f }, Row { fonts::Control, 10.5f, false, 0.0f },
                           Row { fonts::Caption, 9.5f, false, 0.0f }, Row { fonts::Footnote, 9.0f, false, 0.0f },
                           Row { fonts::Switch, 10.5f, true, 0.04f }, Row { fonts::Field, 12.0f, false, 0.0f } })
    {
        const auto f = fonts::forRole (r.role);
        EXPECT_FLOAT_EQ (f.getHeight(), r.height) << r.role;
        EXPECT_EQ (f.getTypefaceStyle(), r.medium ? "Medium" : "Regular") << r.role;
        EXPECT_EQ (f.getTypefacePtr().get(), (r.medium ? fonts::mediumFace() : fonts::regularFace()).get()) << r.role;
        // The rows hold the role's own kerning; a title has 0.06 + 0.03 = 0.09.
        EXPECT_NEAR (f.getExtraKerningFactor(), r.kerning + 0.03f, 1.0e-6f) << "plus the dark theme's offset";
    }
    // Roles out of range go to the nearest end, 0 or 7, instead of failing.
    EXPECT_EQ (fonts::forRole (-3), fonts::forRole (0));
    EXPECT_EQ (fonts::forRole (12), fonts::forRole (7));
    EXPECT_EQ (fonts::tab(), fonts::forRole (fonts::Tab));
    // Heights below 1 are raised to 1.
    EXPECT_FLOAT_EQ (fonts::make (0.4f, false, 0.0f, 1).getHeight(), 1.0f);

    const auto n = fonts::numeric();
    EXPECT_EQ (n.getTypefaceName(), "Orbitron");
    EXPECT_FLOAT_EQ (n.getHeight(), 19.0f);
    EXPECT_NEAR (n.getExtraKerningFactor(), 0.01f, 1.0e-6f) << "no theme offset";
}

TEST_F (FontTest, RestyleRebuildsStoredRequestsAndLeavesOthers)
{
    juce::Component parent;
    juce::Label styledLabel, roleLabel, plainLabel;
    juce::TextEditor editor;
    for (auto* c : std::initializer_list<juce::Component*> { &styledLabel, &roleLabel, &plainLabel, &editor })
        parent.addAndMakeVisible (c);
    fonts::setLabelFont (styledLabel, 11.0f, true, 0.02f, 0);
    fonts::setRoleFont (roleLabel, fonts::Caption);
    fonts::setLabelFont (editor, 13.0f, false, 0.0f, 1);
    const auto plainFont = juce::Font (17.0f, juce::Font::italic);
    plainLabel.setFont (plainFont);

    // Fonts change behind the labels' backs; restyling brings the requests back.
    styledLabel.setFont (juce::Font (30.0f));
    roleLabel.setFont (juce::Font (30.0f));
    editor.applyFontToAllText (juce::Font (30.0f));
    // Called on the parent alone; it has to reach the children by itself.
    restyleFonts (parent);

    EXPECT_FLOAT_EQ (styledLabel.getFont().getHeight(), 11.0f);
    EXPECT_EQ (styledLabel.getFont().getTypefaceStyle(), "Medium");
    // The requested 0.02 plus the theme's 0.03. The offset is added when the font is made and is
    // not part of the request, so restyling does not add it twice.
    EXPECT_NEAR (styledLabel.getFont().getExtraKerningFactor(), 0.05f, 1.0e-6f);
    EXPECT_EQ (roleLabel.getFont(), fonts::forRole (fonts::Caption));
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 13.0f);
    // This label was given its font directly, so there is no request to rebuild and its 17 px
    // italic stays.
    EXPECT_EQ (plainLabel.getFont(), plainFont);
    // The defaults appear only when asked for; as the check above shows, restyling does not force
    // them on a component without a request.
    EXPECT_EQ (fonts::fromProperties (plainLabel), fonts::make (10.0f, false, 0.0f, 1)) << "the defaults of a bare component";
}
} // namespace brevalon
