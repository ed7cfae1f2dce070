#include "ui/pages/fxrack/FxPictures.h"

#include <array>

namespace brevalon::fxpictures
{
namespace
{
    // Hue in degrees of each effect type 0..25: drive and grit warm, motion
    // green, bits yellow, spaces blue, pitch lime, filters violet, dynamics red,
    // the rest (Empty, DELAY) the page's cool teal.
    constexpr std::array<float, 26> hueOfType {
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
} // namespace

juce::Colour effectHue (int effect)
{
    const float hue = effect >= 0 && effect < (int) hueOfType.size() ? hueOfType[(size_t) effect] : 188.0f;
    return juce::Colour::fromHSV (hue / 360.0f, 0.58f, 0.96f, 1.0f);
}
} // namespace brevalon::fxpictures
