// Gallery sheets of the palette and the font roles.

#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon::gallery
{
namespace
{
    // Pairs a name with a pointer to a member of Palette, not with a colour, so the value is
    // looked up in the current palette whenever a swatch is painted.
    struct NamedColour
    {
        const char* name;
        juce::Colour Palette::*member;
    };

    // The palette's own colour list is expanded with a macro that turns an entry into its name and
    // member and ignores the other two arguments. A colour added to that list thus gets a swatch
    // without a change here, while accentDefault is added by hand after it.
    const NamedColour colours[] = {
#define BREVALON_GALLERY_COLOUR(name, base, dark) { #name, &Palette::name },
        BREVALON_PALETTE_COLOURS (BREVALON_GALLERY_COLOUR)
#undef BREVALON_GALLERY_COLOUR
        { "accentDefault", &Palette::accentDefault },
    };

    std::unique_ptr<juce::Component> paletteSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Palette");
        constexpr int perRow = 7;
        int n = 0;
        for (const auto& c : colours)
        {
            // The test sees n before it is raised, the title after. Colour 0 opens the first row
            // with n at 1 and gets the title; colour 7 opens the second with n at 8 and an empty
            // one.
            if (n++ % perRow == 0)
                sheet->row (n == 1 ? "colours" : "");
            // The entry is captured by value, which copies just two pointers and doesn't tie the
            // painter to the loop variable.
            sheet->add ({}, std::make_unique<PaintCell> (132, 46, [c] (juce::Graphics& g, juce::Rectangle<float> r)
            {
                const auto colour = palette::get().*(c.member);
                g.setColour (colour);
                g.fillRoundedRectangle (r, 3.0f);
                g.setColour (juce::Colours::white.withAlpha (0.12f));
                g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
                // The ink is derived from the swatch colour, so that name and value can be read on
                // light and dark swatches alike.
                g.setColour (palette::inkOn (colour));
                g.setFont (fonts::forRole (fonts::Control));
                // The bottom 14 px are left out to keep the name clear of the value below it. In
                // an area 46 px high, 38 remain after the reduction and 24 after the trim.
                g.drawText (c.name, r.reduced (6.0f, 4.0f).withTrimmedBottom (14.0f), juce::Justification::topLeft, true);
                g.setFont (fonts::forRole (fonts::Footnote));
                // True includes the alpha, so the text has eight hex digits, and two colours that
                // differ only in opacity can be told apart.
                g.drawText (colour.toDisplayString (true), r.reduced (6.0f, 4.0f), juce::Justification::bottomLeft, true);
            }), Ground::backdrop);
        }

        sheet->row ("derived");
        // Functions, not colours, so that a derived colour is computed from the palette in use at
        // paint time.
        const std::pair<const char*, std::function<juce::Colour()>> derived[] = {
            { "wellColour", [] { return palette::wellColour(); } },
            { "edgeColour", [] { return palette::edgeColour(); } },
            { "surfaceColour", [] { return palette::surfaceColour(); } },
            { "inkOn(surface)", [] { return palette::inkOn (palette::get().surface); } },
            { "inkOn(accentWarm)", [] { return palette::inkOn (palette::get().accentWarm); } },
        };
        // The function is copied into the painter because the array is a local that is gone when
        // the sheet paints.
        for (const auto& [name, colour] : derived)
            sheet->add (name, std::make_unique<PaintCell> (132, 46, [colour] (juce::Graphics& g, juce::Rectangle<float> r)
            {
                // The surface colour forms a 6 px frame around the derived colour, which shows how
                // the two stand against each other. For surfaceColour and the inks this is the
                // comparison that matters.
                g.setColour (palette::get().surface);
                g.fillRoundedRectangle (r, 3.0f);
                g.setColour (colour());
                g.fillRoundedRectangle (r.reduced (6.0f), 3.0f);
                g.setColour (palette::inkOn (colour()));
                g.setFont (fonts::forRole (fonts::Footnote));
                g.drawText (colour().toDisplayString (true), r.reduced (10.0f), juce::Justification::bottomLeft, true);
            }));
        sheet->add ("contrastGradient", std::make_unique<PaintCell> (132, 46, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            const auto& p = palette::get();
            // Both points lie at the same height, so the gradient runs straight from left to
            // right, from the accent to the surface colour.
            g.setGradientFill (draw::contrastGradient (p.accent, r.getTopLeft(), p.surface, r.getTopRight()));
            g.fillRoundedRectangle (r, 3.0f);
        }));
        sheet->finish();
        return sheet;
    }

    std::unique_ptr<juce::Component> fontSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Font roles");
        sheet->row ("the eight roles (regular and medium Outfit)");
        for (int role = 0; role < fonts::roleCount; ++role)
        {
            // The caption is built from the role's table row, so a change of name, height or
            // weight there shows up here by itself. The height is given with one decimal.
            const auto& row = fonts::roleRow (role);
            const juce::String caption = juce::String (row.name) + "  " + juce::String (row.height, 1) + " px"
                                         + (row.medium ? "  medium" : "  regular");
            // Captures the role's index and fetches the font while painting. The sample text mixes
            // both cases, digits and a unit to show the face in typical use.
            sheet->add (caption, std::make_unique<PaintCell> (300, 22, [role] (juce::Graphics& g, juce::Rectangle<float> r)
            {
                g.setColour (palette::get().surfaceText);
                g.setFont (fonts::forRole (role));
                g.drawText ("Filter cutoff 1.25 kHz  OSC 3  ENV", r, juce::Justification::centredLeft, true);
            }));
            // Puts two roles in a row by opening a new one after roles 1, 3 and 5. The second
            // condition stops an empty row from being opened after the last role.
            if (role % 2 == 1 && role + 1 < fonts::roleCount)
                sheet->row ({});
        }
        sheet->row ("numeric face (Orbitron ExtraBold, 19 px)");
        sheet->add ("numeric", std::make_unique<PaintCell> (300, 30, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setColour (palette::get().headerText);
            g.setFont (fonts::numeric());
            g.drawText ("Brevalon 0123456789", r, juce::Justification::centredLeft, true);
        }), Ground::header);
        // The sample is typed in capitals; the painter does no case conversion of its own.
        sheet->add ("upper case Chip", std::make_unique<PaintCell> (300, 30, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setColour (palette::get().textPrimary);
            g.setFont (fonts::forRole (fonts::Chip));
            g.drawText ("BPM 127.5   FACTORY / BASS   CPU", r, juce::Justification::centredLeft, true);
        }), Ground::header);
        sheet->finish();
        return sheet;
    }

    // The two sheets of this file are registered separately, under an id and a title of their own,
    // so neither builder depends on the other having run.
    const Register paletteEntry { "palette", "Palette", paletteSheet };
    const Register fontEntry { "fonts", "Font roles", fontSheet };
} // namespace
} // namespace brevalon::gallery
