#pragma once

#include "ui/lookandfeel/FontOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The interface's type: two embedded weights of one sans-serif family (regular
// and medium) for all text and a heavy display face for large numbers, made by
// one function from a height, a weight flag and an extra kerning, mostly
// through eight named roles. A component can carry its font request in its
// properties so that restyleFonts rebuilds every font of a tree.
namespace brevalon::fonts
{
enum Role
{
    Title = 0,
    Tab,
    Chip,
    Control,
    Caption,
    Footnote,
    Switch,
    Field
};
inline constexpr int roleCount = 8;

struct RoleRow
{
    const char* name;
    float height;
    bool medium;
    float kerning;
    int face;
};
const RoleRow& roleRow (int role); // clamped to 0..7

// The embedded typefaces, created once from their bytes on first use.
juce::Typeface::Ptr regularFace();
juce::Typeface::Ptr mediumFace();
juce::Typeface::Ptr numericFace();

// A font on the regular or medium face at height (at least 1) with the extra
// kerning factor kerning + the palette's kerningOffset. The face slot travels
// with font requests; every slot resolves to the regular or medium face.
juce::Font make (float height, bool medium, float kerning, int face);
juce::Font forRole (int role);
juce::Font tab();
// The numeric display face at 19 px, extra kerning 0.01 (no offset).
juce::Font numeric();

// Sets the font of a juce::Label or a juce::TextEditor; other components are
// left alone.
void applyTo (juce::Component& component, const juce::Font& font);
// Stores a font request in the properties of a label (or text editor) and
// applies it.
void setLabelFont (juce::Component& label, float height, bool medium, float kerning, int face);
// Stores a role in the component's properties and applies the role's font.
void setRoleFont (juce::Component& component, int role);
juce::Font fromProperties (const juce::Component& component);
} // namespace brevalon::fonts

namespace brevalon
{
// Rebuilds the fonts of a component tree from their stored requests, depth
// first, and repaints it.
void restyleFonts (juce::Component& root);
} // namespace brevalon
