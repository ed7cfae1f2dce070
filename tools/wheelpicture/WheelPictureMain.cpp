// Draws the picture of the ribbed performance wheel that the editor's pitch and
// mod wheels show, and writes it as a PNG file:
//
//     brevalon_wheel_picture <file.png>
//
// The picture is 1254 x 1254 pixels; the wheel seen edge-on fills the area at
// x 440, y 15, 376 wide and 1225 high, and everything else is clear. The rim
// turns away from the viewer toward the top and bottom, so its ribs crowd
// together and darken there; light falls from the front and a little from
// above, and the rim's rounded sides are shaded.

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>

namespace
{
constexpr int size = 1254;
constexpr int wheelX = 440, wheelY = 15, wheelWidth = 376, wheelHeight = 1225;
constexpr int ribs = 26; // around the whole rim; about half face the viewer

float smooth (float edge0, float edge1, float x)
{
    const float t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Brightness of the rim at angle a (radians from the front, up positive).
float rimLight (float a)
{
    const float phase = a * (float) ribs / juce::MathConstants<float>::twoPi;
    const float f = phase - std::floor (phase); // 0..1 across one rib
    // A rib: a raised land lit on its upper face, a groove shadowed under it.
    float rib;
    if (f < 0.18f)
        rib = 0.55f + 0.45f * smooth (0.0f, 0.18f, f); // upper face catching the light
    else if (f < 0.62f)
        rib = 1.0f - 0.18f * smooth (0.18f, 0.62f, f); // land
    else if (f < 0.74f)
        rib = 0.82f - 0.62f * smooth (0.62f, 0.74f, f); // lower edge into the groove
    else
        rib = 0.2f + 0.35f * smooth (0.74f, 1.0f, f); // groove floor
    const float facing = std::cos (a);              // toward the viewer
    const float fromAbove = 0.85f + 0.15f * std::sin (a);
    return juce::jlimit (0.0f, 1.0f, (0.18f + 0.82f * rib) * std::pow (facing, 1.4f) * fromAbove);
}

juce::Image paintWheel()
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const float radius = (float) wheelHeight / 2.0f;
    const float centreY = (float) wheelY + radius;

    for (int y = wheelY; y < wheelY + wheelHeight; ++y)
    {
        const float v = juce::jlimit (-1.0f, 1.0f, ((float) y + 0.5f - centreY) / radius);
        const float a = -std::asin (v);
        const float light = rimLight (a);
        for (int x = wheelX; x < wheelX + wheelWidth; ++x)
        {
            const float u = ((float) x + 0.5f - (float) wheelX) / (float) wheelWidth; // 0..1 across
            const float side = std::min (u, 1.0f - u);                               // 0 at the sides
            const float rounding = 0.35f + 0.65f * smooth (0.0f, 0.11f, side);
            const float lip = side < 0.012f ? 0.6f : 1.0f;
            const float l = light * rounding * lip;
            const auto grey = (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, 0.05f + 0.55f * l) * 255.0f);
            const auto blue = (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, 0.06f + 0.58f * l) * 255.0f);
            pixels.setPixelColour (x, y, juce::Colour (grey, grey, blue, (juce::uint8) 255));
        }
    }
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: brevalon_wheel_picture <file.png>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (paintWheel(), out))
    {
        std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("wrote %s\n", file.getFullPathName().toRawUTF8());
    return 0;
}
