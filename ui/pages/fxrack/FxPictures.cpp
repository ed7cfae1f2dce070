/*
 * Maps an effect type number to its colour, the parameters its picture depends on, whether it
 * moves by itself, and the painter that draws it. The number is the only link between these:
 * hueOfType, stillType, the switch in pictureParameters and the one in paint have to agree on what
 * each number means. paint rejects unsuitable areas and numbers, packs its arguments into one
 * Scene and runs a single painter on it. Nothing is remembered between calls, so deciding when to
 * repaint is left to the caller, with pictureAnimates and pictureParameters to go by.
 */
#include "ui/pages/fxrack/FxPictures.h"

#include "ui/pages/fxrack/FxPictureKit.h"

#include <array>

namespace brevalon::fxpictures
{
namespace
{
    // Sizes both tables and bounds isEffect. Raising it without adding table entries still
    // compiles: the missing ones become hue 0 and false, which means red and animated. A new type
    // also needs a case in both switches.
    constexpr int typeCount = 26;

    // Hue in degrees of each effect type 0..25: drive and grit warm, motion
    // green, bits yellow, spaces blue, pitch lime, filters violet, dynamics red,
    // the rest (Empty, DELAY) the page's cool teal.
    constexpr std::array<float, typeCount> hueOfType {
        188.0f, // Empty
        24.0f,  // DRIVE
        150.0f, // ROTARY
        44.0f,  // SPECTRAL
        150.0f, // CHORUS
        150.0f, // FLANGER
        150.0f, // PHASER
        24.0f,  // EXCITER
        44.0f,  // CRUSH
        188.0f, // DELAY
        216.0f, // REVERB
        216.0f, // CONV
        24.0f,  // RUIN
        76.0f,  // PITCH
        258.0f, // EQ
        216.0f, // STEREO
        4.0f,   // SQUASH
        258.0f, // FILTER
        76.0f,  // RING
        258.0f, // RESON
        76.0f,  // SHIFT
        76.0f,  // STRING
        258.0f, // VOWEL
        76.0f,  // SUB
        4.0f,   // PUNCH
        150.0f, // DRIFT
    };

    // The pictures that stand still unless a knob moves.
    constexpr std::array<bool, typeCount> stillType {
        true,  false, false, false, false, false, false, false, false, false, false, true,  false,
        false, true,  false, true,  true,  false, true,  true,  false, true,  false, true,  false,
    };

    // Type 0 is left out although it has table entries: it has a colour but no picture.
    bool isEffect (int effect)
    {
        return effect >= 1 && effect < typeCount;
    }
} // namespace

juce::Colour effectHue (int effect)
{
    // The range test guards the array index; type 0 passes it and finds its hue in the table,
    // while numbers outside fall back to the same 188.
    const float hue = effect >= 0 && effect < typeCount ? hueOfType[(size_t) effect] : 188.0f;
    // fromHSV takes the hue as a fraction of a full turn, so 188 degrees becomes about 0.52.
    return juce::Colour::fromHSV (hue / 360.0f, 0.58f, 0.96f, 1.0f);
}

std::vector<int> pictureParameters (int effect)
{
    // Each list has to cover the knobs its painter reads through Scene::k, or turning a missing
    // one would leave a still picture out of date. SQUASH, for example, reads knobs 0, 4 and 2.
    // The order is part of the result, so sorting a list changes any signature folded from it.
    // Each call builds a new vector.
    switch (effect)
    {
        case 1: return { 0, 1, 2, 5 };                                        // DRIVE
        case 2: return { 0, 1, 2 };                                           // ROTARY
        case 3: return { 0, 1, 2, 5 };                                        // SPECTRAL
        case 4: return { 0, 1, 2, 4 };                                        // CHORUS
        case 5: return { 0, 3, 1, 5, 2 };                                     // FLANGER
        case 6: return { 0, 1, 3, 5, 6, 2 };                                  // PHASER
        case 7: return { 0, 1, 2, 3 };                                        // EXCITER
        case 8: return { 0, 1, 2 };                                           // CRUSH
        case 9: return { 0, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15 };    // DELAY
        case 10: return { 1, 3, 2, 4 };                                       // REVERB
        case 11: return { 0, 1, 2, 3 };                                       // CONV
        case 12: return { 0, 1, 2, 4 };                                       // RUIN
        case 13: return { 0, 1, 3, 5 };                                       // PITCH
        case 14: return { 0, 1, 2, 3, 4, 5, 6, 7, 8 };                        // EQ
        case 15: return { 0, 1, 2, 3 };                                       // STEREO
        case 16: return { 0, 4, 2 };                                          // SQUASH
        case 17: return { 0, 1, 2, 3, 4, 5 };                                 // FILTER
        case 18: return { 0, 1, 2 };                                          // RING
        case 19: return { 0, 1, 2, 3, 4 };                                    // RESON
        case 20: return { 0, 1, 2, 4 };                                       // SHIFT
        case 21: return { 0, 1, 3, 2 };                                       // STRING
        case 22: return { 0, 1, 4, 2 };                                       // VOWEL
        case 23: return { 0, 1, 3, 2 };                                       // SUB
        case 24: return { 0, 1, 3, 2 };                                       // PUNCH
        case 25: return { 0, 1, 4, 2 };                                       // DRIFT
        default: return {};
    }
}

bool pictureAnimates (int effect)
{
    // isEffect must come first: it keeps negative and too large numbers from reaching the table
    // index.
    return isEffect (effect) && ! stillType[(size_t) effect];
}

void paint (juce::Graphics& g, int effect, juce::Rectangle<float> area, juce::Colour colour,
            const std::function<float (int)>& knobValue, double time, float level)
{
    // Checked once here, so the painters can count on a known type and at least 12 px each way. A
    // NaN size is not caught by these comparisons.
    if (area.getWidth() < 12.0f || area.getHeight() < 12.0f || ! isEffect (effect))
        return;

    // The values follow the field order of Scene. It holds references to g and knobValue, so it
    // must not outlive this call. The level goes in twice: worked into the colour, and raw for
    // painters that plot it.
    const kit::Scene scene { g, area, kit::pictureColour (colour, level), knobValue, kit::pictureTime (time), level };
    namespace p = painters;
    switch (effect)
    {
        case 1: p::drive (scene); break;
        case 2: p::rotary (scene); break;
        case 3: p::spectral (scene); break;
        case 4: p::chorus (scene); break;
        case 5: p::flanger (scene); break;
        case 6: p::phaser (scene); break;
        case 7: p::exciter (scene); break;
        case 8: p::crush (scene); break;
        case 9: p::delay (scene); break;
        // Types 10 and 11 share one painter; the flag is true for CONV.
        case 10: p::space (scene, false); break;
        case 11: p::space (scene, true); break;
        case 12: p::ruin (scene); break;
        case 13: p::pitch (scene); break;
        case 14: p::eq (scene); break;
        case 15: p::stereo (scene); break;
        case 16: p::squash (scene); break;
        case 17: p::filter (scene); break;
        case 18: p::ring (scene); break;
        case 19: p::reson (scene); break;
        case 20: p::shift (scene); break;
        case 21: p::string (scene); break;
        case 22: p::vowel (scene); break;
        case 23: p::sub (scene); break;
        case 24: p::punch (scene); break;
        case 25: p::drift (scene); break;
        // Not reached while every number that isEffect accepts has a case above.
        default: break;
    }
}
} // namespace brevalon::fxpictures
