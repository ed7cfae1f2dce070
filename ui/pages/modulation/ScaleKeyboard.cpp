#include "ui/pages/modulation/ScaleKeyboard.h"

#include "engine/params/LiveValue.h"
#include "engine/processor/notes/ChordStage.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr int whitePitches[7] { 0, 2, 4, 5, 7, 9, 11 };
    constexpr const char* whiteLetters = "CDEFGAB";
    // The black key after white key k of an octave, -1 for none.
    constexpr int blackAfter[7] { 1, 3, -1, 6, 8, 10, -1 };

    float valueOf (const juce::AudioProcessorValueTreeState& state, const char* id, float missing)
    {
        auto* p = state.getParameter (id);
        return p != nullptr ? juce::jlimit (0.0f, 1.0f, params::finiteOr (p->getValue(), missing)) : missing;
    }

    int stepOf (float v, int count)
    {
        return juce::jlimit (0, count - 1, (int) std::floor (v * (float) count));
    }

    // The dark fill of a black key: the quoted dark-theme key colour under the
    // well override, darkened, then toward the second override.
    juce::Colour blackKeyFill()
    {
        const auto c = palette::tinted (3, palette::get().graphFill);
        const auto dark = juce::Colour::fromFloatRGBA (c.getFloatRed() * 0.625f, c.getFloatGreen() * 0.625f, c.getFloatBlue() * 0.625f,
                                                       c.getFloatAlpha());
        return palette::tinted (1, dark);
    }
} // namespace

int whiteKeyPitch (int whiteKey)
{
    return whitePitches[((whiteKey % 7) + 7) % 7];
}

bool isBlackPitch (int pitchClass)
{
    const int p = ((pitchClass % 12) + 12) % 12;
    return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}

ScaleKeyboard ScaleKeyboard::read (const juce::AudioProcessorValueTreeState& state)
{
    ScaleKeyboard k;
    k.root = stepOf (valueOf (state, "scale-root", 0.0f), 12);
    k.scaleType = stepOf (valueOf (state, "scale-type", 0.5f), 10);
    k.chordType = stepOf (valueOf (state, "chord-type", 0.5f), 7);
    k.inversion = stepOf (valueOf (state, "chord-inversion", 0.0f), 5);
    k.chordOn = valueOf (state, "chord-on", 0.0f) > 0.5f;
    k.scaleActive = k.chordOn || k.scaleType != 0;
    k.splitOn = valueOf (state, "key-split-on", 0.0f) > 0.5f;
    k.splitNote = juce::roundToInt (valueOf (state, "key-split-note", 0.5f) * 127.0f);
    return k;
}

bool ScaleKeyboard::inScale (int pitchClass) const
{
    if (! scaleActive)
        return true;
    // The offset wraps into 0..11 for a pitch class below the root.
    const int offset = (((pitchClass - root) % 12) + 12) % 12;
    const auto notes = scales::scaleNotes (scaleType);
    for (int i = 0; i < notes.count; ++i)
        if (notes.semitones[(size_t) i] == offset)
            return true;
    return false;
}

int ScaleKeyboard::chordKeys (std::array<int, 4>& keys) const
{
    if (! chordOn)
        return 0;
    std::array<std::int32_t, 4> intervals {};
    const int count = scales::buildChord (root, root, scaleType, chordType, inversion, intervals);
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        int key = root + intervals[(size_t) i];
        while (key > 23)
            key -= 12;
        if (key >= 0)
            keys[(size_t) n++] = key;
    }
    return n;
}

juce::String ScaleKeyboard::caption (const juce::AudioProcessorValueTreeState& state) const
{
    const auto rootName = midiNoteName (root + 60).dropLastCharacters (1);
    auto* type = state.getParameter ("scale-type");
    juce::String text = rootName + " " + (type != nullptr ? type->getCurrentValueAsText().toUpperCase() : juce::String());
    if (splitOn)
        text << "   SPLIT " << midiNoteName (splitNote);
    return text.toUpperCase();
}

void paintScaleKeyboard (juce::Graphics& g, juce::Rectangle<float> area, juce::Component& panel, juce::AudioProcessorValueTreeState& state)
{
    const auto k = ScaleKeyboard::read (state);
    const auto& p = palette::get();
    const auto accent = panelAccentOf (panel);
    const float c = p.chipCorner;
    const bool themed = palette::isPresent (p.toneOverride);

    const float captionHeight = std::min (area.getHeight(), 17.0f);
    g.setFont (fonts::forRole (fonts::Control));
    g.setColour (palette::mutedInk().withAlpha ((juce::uint8) 191));
    g.drawText (k.caption (state), juce::Rectangle<float> (area.getX() + 3.0f, area.getY(), std::max (area.getWidth() - 6.0f, 0.0f), captionHeight),
                juce::Justification::centredLeft, false);

    const float left = area.getX() + 1.0f, top = area.getY() + captionHeight + 2.0f;
    const float width = std::max (area.getWidth() - 2.0f, 0.0f), height = std::max (area.getHeight() - captionHeight - 5.0f, 0.0f);
    const float kw = width / 14.0f, blackHeight = 0.6f * height;
    const auto lineColour = [&] (float alpha) { return p.gridLine.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)); };
    const float footnote = fonts::roleRow (fonts::Footnote).height;

    for (int i = 0; i < 14; ++i)
    {
        const int pitch = whitePitches[i % 7];
        const bool lit = k.inScale (pitch), isRoot = pitch == k.root;
        const juce::Rectangle<float> r (left + (float) i * kw + 0.75f, top, std::max (kw - 1.5f, 0.0f), height);
        if (lit)
            g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 82), r.getX(), r.getY(), accent.withAlpha ((juce::uint8) 41),
                                                     r.getX(), r.getBottom(), false));
        else
            g.setColour (themed ? p.whiteKey.withAlpha ((juce::uint8) 153) : palette::brightInk().withAlpha ((juce::uint8) 11));
        g.fillRoundedRectangle (r, c);
        g.setColour (lineColour (lit ? 0.55f : 0.3f));
        g.drawRoundedRectangle (r, c, 0.6f);

        g.setFont (fonts::make (footnote, isRoot, 0.0f, 1));
        g.setColour (isRoot ? accent : palette::brightInk().withAlpha (lit ? 0.4f : 0.2f));
        g.drawText (juce::String::charToString (whiteLetters[i % 7]), juce::Rectangle<float> (r.getX(), top + height - 11.0f, r.getWidth(), 10.0f),
                    juce::Justification::centred, false);
        if (isRoot)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 230));
            g.drawRoundedRectangle (r.reduced (0.75f), c, 1.2f);
        }
    }

    const auto blackX = [&] (int whiteIndex) { return left + ((float) whiteIndex + 0.66f) * kw; };
    for (int i = 0; i < 14; ++i)
    {
        const int pitch = blackAfter[i % 7];
        if (pitch < 0)
            continue;
        const juce::Rectangle<float> b (blackX (i), top, 0.68f * kw, blackHeight);
        g.setColour (blackKeyFill());
        g.fillRoundedRectangle (b, c);
        if (k.inScale (pitch))
        {
            g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 158), b.getX(), b.getY(), accent.withAlpha ((juce::uint8) 92),
                                                     b.getX(), b.getBottom(), false));
            g.fillRoundedRectangle (b, c);
        }
        g.setColour (lineColour (178.0f / 255.0f));
        g.drawRoundedRectangle (b, c, 0.6f);
        if (pitch == k.root)
        {
            g.setColour (p.windowBackground.withAlpha ((juce::uint8) 204));
            g.drawRoundedRectangle (b.reduced (1.4f), 0.75f * c, 1.2f);
        }
    }

    std::array<int, 4> keys {};
    const int count = k.chordKeys (keys);
    for (int i = 0; i < count; ++i)
    {
        const int key = keys[(size_t) i], pitch = key % 12, octave = key / 12;
        const bool black = isBlackPitch (pitch);
        int white = 0;
        for (int w = 0; w < 7; ++w)
            if (whitePitches[w] <= pitch)
                white = w;
        const int index = octave * 7 + white;
        const float f = black ? 0.68f * kw : kw;
        const float x = black ? blackX (index) : left + (float) index * kw;
        const float r = std::min (0.26f * f, 3.0f);
        const juce::Point<float> centre (x + f * 0.5f, black ? top + blackHeight - 7.0f : top + 7.0f);
        g.setColour (p.windowBackground.withAlpha (black ? 0.92f : 0.78f));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
        if (i == 0)
        {
            g.setColour (p.windowBackground.withAlpha ((juce::uint8) 178));
            g.drawEllipse (juce::Rectangle<float> (2.0f * (r + 2.0f), 2.0f * (r + 2.0f)).withCentre (centre), 1.0f);
        }
    }
}
} // namespace brevalon
