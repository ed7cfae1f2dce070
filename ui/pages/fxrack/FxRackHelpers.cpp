/*
 * Names, sorts and filters the effect types, reads slot state out of the parameter tree and draws
 * small shapes for the page. The two palette lists are filtered copies of one name-sorted list,
 * each built on first use and kept, so references to them stay valid and their order is fixed.
 * Slot reads go from slot to effect type to parameter id, and fall back to zero when a link in
 * that chain is missing. The drawing helpers keep no state of their own.
 */
#include "ui/pages/fxrack/FxRackHelpers.h"

#include "engine/effects/EffectTable.h"
#include "engine/processor/FxRackLayout.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxPictures.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxrack
{
namespace
{
    // Filters the sorted list, so the result is already in name order. It takes a plain function
    // pointer, so the lambdas passed in cannot capture anything.
    std::vector<int> namedTypesWhere (bool (*keep) (int type))
    {
        std::vector<int> types;
        for (int t : effectsByName())
            if (keep (t))
                types.push_back (t);
        return types;
    }
} // namespace

juce::String effectDisplayName (int type)
{
    juce::StringArray words;
    words.addTokens (juce::String (displayName (type)), " ", "");
    words.removeEmptyStrings();
    for (auto& word : words)
        word = word.substring (0, 1).toUpperCase() + word.substring (1).toLowerCase();
    return words.joinIntoString (" ");
}

const std::vector<int>& effectsByName()
{
    static const std::vector<int> types = []
    {
        std::vector<int> all;
        // Starts at 1 because 0 stands for an empty slot.
        for (int t = 1; t < effectTypeCount; ++t)
            all.push_back (t);
        std::sort (all.begin(), all.end(),
                   [] (int a, int b) { return effectDisplayName (a).compare (effectDisplayName (b)) < 0; });
        return all;
    }();
    return types;
}

const std::vector<int>& perNoteEffectList()
{
    // A per-note capable type with its switch on, or a per-note-only type.
    static const std::vector<int> types = namedTypesWhere ([] (int t) { return runsInVoices (t, true); });
    return types;
}

const std::vector<int>& mixEffectList()
{
    // A type is dropped if it runs in the voices even with its switch off. Types that can do both
    // pass this test and the per-note one, and so appear in both lists.
    static const std::vector<int> types = namedTypesWhere ([] (int t) { return ! runsInVoices (t, false); });
    return types;
}

int slotEffect (juce::AudioProcessorValueTreeState& tree, int slot)
{
    if (slot < 0 || slot >= slotCount)
        return 0;
    // Slots count from 0 here but from 1 in the parameter ids: slot 0 is "fx-slot1".
    auto* p = tree.getParameter ("fx-slot" + juce::String (slot + 1));
    return p != nullptr ? effectFromValue (p->getValue()) : 0;
}

juce::Colour slotAccentColour (juce::AudioProcessorValueTreeState& tree, int slot)
{
    return fxpictures::effectHue (slotEffect (tree, slot));
}

float slotParameterValue (juce::AudioProcessorValueTreeState& tree, int slot, int index)
{
    // The id depends on the effect now in the slot, so the same index reads a different parameter
    // after the effect changes.
    const char* id = slotParameterId (slot, slotEffect (tree, slot), index);
    if (id == nullptr)
        return 0.0f;
    auto* p = tree.getParameter (id);
    return p != nullptr ? p->getValue() : 0.0f;
}

void drawPillSwitch (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent, bool on, bool hovered,
                     float glow)
{
    const auto& p = palette::get();
    const float h = std::min (12.0f, area.getHeight());
    const float w = 1.85f * h;
    const float x = area.getCentreX() - w / 2.0f;
    const float y = area.getCentreY() - h / 2.0f;
    const float r = h / 2.0f;
    // Half a sine wave: no swell at glow 1 or 0 and the peak at 0.5, where the ring grows from 2
    // to 4 px and its alpha from 0.22 to 0.47. A glow running down from 1 thus swells and settles
    // without a jump.
    const float s = glow > 0.0f ? std::sin (juce::jlimit (0.0f, 1.0f, glow) * juce::MathConstants<float>::pi) : 0.0f;

    juce::Colour track;
    if (on)
    {
        const float e = 2.0f * s + 2.0f;
        g.setColour (accent.withAlpha (juce::jlimit (0.0f, 1.0f, 0.22f + 0.25f * s)));
        g.fillRoundedRectangle (x - e, y - e, std::max (0.0f, w + 2.0f * e), std::max (0.0f, h + 2.0f * e), r + 2.0f);
        track = accent;
    }
    else
    {
        track = palette::isLight() ? p.surfaceText.withAlpha ((juce::uint8) 51) : juce::Colours::white.withAlpha ((juce::uint8) 33);
    }
    if (hovered)
        track = lighten (track, 1.0f / 1.15f);

    g.setColour (track);
    g.fillRoundedRectangle (x, y, w, h, r);

    const float d = h - 4.0f;
    // The knob keeps 2 px from the pill's end. At a height of 12 the pill is 22.2 px wide and the
    // knob 8 px, so it sits 2 px in when off and 12.2 px in when on.
    const float knobX = on ? x + w - 2.0f - d : x + 2.0f;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 64));
    g.fillEllipse (knobX, y + 2.5f, d, d);
    g.setColour (on ? juce::Colours::white : lighten (p.textSecondary, 1.0f / 1.2f));
    g.fillEllipse (knobX, y + 2.0f, d, d);
}

void drawDashedRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> r, float corner, float dash, float gap)
{
    juce::Path outline;
    outline.addRoundedRectangle (r, corner);
    const float pattern[] { dash, gap };
    juce::Path dashed;
    // The dashes come back as closed shapes that already have the stroke's width, so they are
    // filled rather than stroked.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, pattern, 2);
    g.fillPath (dashed);
}

void paintArrowHead (juce::Graphics& g, float x, float y, juce::Colour colour)
{
    juce::Path head;
    head.addTriangle (x - 5.0f, y - 3.0f, x - 5.0f, y + 3.0f, x, y);
    g.setColour (colour);
    g.fillPath (head);
}

void layoutSegments (std::vector<draw::Segment>& segments, juce::Rectangle<int>& area)
{
    const int n = (int) segments.size();
    for (int i = 0; i < n; ++i)
    {
        // A width of 100 over three segments gives 33, 33 and 34: each division works on what is
        // left, so no pixels remain at the end.
        const int w = std::min (area.getWidth(), area.getWidth() / (n - i));
        segments[(size_t) i].bounds = { area.getX(), area.getY(), w, area.getHeight() };
        area.setLeft (area.getX() + w);
    }
}
juce::Font roleFont (int role)
{
    const auto& row = fonts::roleRow (role);
    return fonts::make (row.height, row.medium, row.kerning, 0);
}
} // namespace brevalon::fxrack
