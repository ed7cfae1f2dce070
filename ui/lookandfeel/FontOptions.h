#pragma once

#include <juce_graphics/juce_graphics.h>

// The few pieces of the newer JUCE font interface that this code is written
// against, over JUCE 7: a font request built from a typeface, a height and an
// extra kerning factor, and the width of a text in a font. Calling code reads
// `juce::Font (FontOptions {}.withTypeface (t).withHeight (h))` and
// `stringWidth (font, text)` as it would with the newer interface.
namespace brevalon
{
class FontOptions
{
public:
    FontOptions withTypeface (juce::Typeface::Ptr face) const
    {
        auto copy = *this;
        copy.typeface = std::move (face);
        return copy;
    }

    FontOptions withHeight (float newHeight) const
    {
        auto copy = *this;
        copy.height = newHeight;
        return copy;
    }

    FontOptions withKerningFactor (float newKerning) const
    {
        auto copy = *this;
        copy.kerning = newKerning;
        return copy;
    }

    juce::Typeface::Ptr getTypeface() const { return typeface; }
    float getHeight() const noexcept { return height; }
    float getKerningFactor() const noexcept { return kerning; }

    // The font: the typeface itself (its name and style) at the height, with the
    // extra kerning. Without a typeface, JUCE's default sans-serif face.
    operator juce::Font() const
    {
        juce::Font font = typeface != nullptr ? juce::Font (typeface) : juce::Font();
        font.setHeight (height);
        font.setExtraKerningFactor (kerning);
        return font;
    }

private:
    juce::Typeface::Ptr typeface;
    float height = 14.0f;
    float kerning = 0.0f;
};

// Width in pixels of a single line of text set in the font (kerning included).
inline float stringWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}
} // namespace brevalon
