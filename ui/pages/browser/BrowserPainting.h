#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The painters and fonts the patch browser and its tag manager share: chips,
// panel captions, rating stars, wells and the small glyph shapes. Fonts are
// made at paint time from the font roles, so they follow role changes.
namespace brevalon::browserpaint
{
juce::Font titleFont();   // Title role
juce::Font bodyFont();    // Field height, regular, kerning 0.025
juce::Font fieldFont();   // Field role
juce::Font chipFont();    // Switch role
juce::Font controlFont(); // Control role
juce::Font captionFont(); // Caption role

// Ceil of the width of the text's glyph arrangement in the font.
int textWidth (const juce::Font& font, const juce::String& text);
// The width of a tag chip: the text width in chipFont plus 14.
int tagChipWidth (const juce::String& tag);

// A chip of the browser: a well, then a tinted fill and rim when selected, a
// faint wash when hovered, dim text when disabled. A tint with alpha 0 means
// the highlight colour.
void paintChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool selected, bool hovered,
                bool enabled, juce::Colour tint);
// A panel's caption in titleFont at the panel's top left, 26 px high.
void paintPanelCaption (juce::Graphics& g, juce::Rectangle<int> panel, const juce::String& text, juce::Colour colour);
// Five stars: rating filled, or hoverRating + 1 filled in the highlight colour
// while a star is hovered (hoverRating -1 for none).
void paintRatingStars (juce::Graphics& g, juce::Rectangle<int> area, int rating, int hoverRating);

// The rating stars of many rows, gathered during one paint into one path per
// colour and filled once at the end: the same picture as paintRatingStars row
// by row (no two stars share a pixel), at a handful of path fills instead of
// one or two per star. Lives for one paint only.
class RatingStarsBatch
{
public:
    void add (juce::Rectangle<int> area, int rating, int hoverRating);
    void paint (juce::Graphics& g) const;

private:
    int size = 0;
    juce::Path star, outline;
    juce::Path filled, hoverFilled, emptyFills, emptyRims, hoverRims;
};
// A well with the field corner; every well of the browser.
void paintFieldWell (juce::Graphics& g, juce::Rectangle<int> area);
// The text centred in controlFont and the dim text colour, without ellipsis.
void paintDimCentredText (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);

// The description's text laid out in bodyFont, top-left, wrapped by word.
juce::TextLayout makeInfoTextLayout (const juce::String& text, float maxWidth, juce::Colour colour);

// A closed triangle pointing down when open, right when closed.
void addDisclosureTriangle (juce::Path& path, juce::Rectangle<float> box, bool open);
// The five-pointed star centred in the box (inner radius 0.24 of the width).
void addStarShape (juce::Path& path, juce::Rectangle<float> box);

// Each channel of c moved the fraction toward white (truncated), alpha kept.
juce::Colour liftedTowardWhite (juce::Colour c, float fraction);
// The ink of a selected row: each channel 255 - (255 - c) * 5 / 6, alpha kept.
juce::Colour selectedRowInk (juce::Colour c);
} // namespace brevalon::browserpaint
