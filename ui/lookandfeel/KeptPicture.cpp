/*
 * Draws a component through an image cached in its properties, so that an unchanged component
 * costs one image copy per paint. A paint first checks that image pixels can map one to one onto
 * device pixels, then finds or creates the picture, repaints it if its scale, size or key differs,
 * and copies it out. Callers build the key by appending words, in the same order each time, since
 * keys are compared word by word.
 */
#include "ui/lookandfeel/KeptPicture.h"

#include <cmath>
#include <cstring>

namespace brevalon::kept
{
namespace
{
    struct Picture : public juce::ReferenceCountedObject
    {
        Key key;
        juce::Image image;
        int scale = 0;
        int paints = 0;
    };

    // Null when the property is missing or holds something other than a Picture; draw then stores
    // a new one in its place.
    Picture* find (const juce::Component& component, const juce::Identifier& id)
    {
        if (const auto* value = component.getProperties().getVarPointer (id))
            return dynamic_cast<Picture*> (value->getObject());
        return nullptr;
    }
} // namespace

bool onWholeDevicePixels (const juce::Component& c, int scale)
{
    const auto at = c.getTopLevelComponent()->getLocalPoint (&c, juce::Point<float>()) * (float) scale;
    return std::abs (at.x - std::round (at.x)) < 0.01f && std::abs (at.y - std::round (at.y)) < 0.01f;
}

void draw (juce::Graphics& g, juce::Component& component, const juce::Identifier& id, const Key& key,
           const std::function<void (juce::Graphics&)>& painter)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int k = juce::roundToInt (pixelScale);
    const int w = component.getWidth() * k, h = component.getHeight() * k;
    if (k < 1 || (float) k != pixelScale || w <= 0 || h <= 0 || w > 4096 || h > 4096 || ! onWholeDevicePixels (component, k))
    {
        painter (g);
        return;
    }

    auto* picture = find (component, id);
    if (picture == nullptr)
    {
        picture = new Picture();
        component.getProperties().set (id, juce::var (picture));
    }
    if (picture->scale != k || picture->image.getWidth() != w || picture->image.getHeight() != h || picture->key != key)
    {
        // An image of the right size is reused, but cleared first, since the painter may leave
        // pixels untouched or blend over them.
        if (picture->image.getWidth() == w && picture->image.getHeight() == h)
            picture->image.clear (picture->image.getBounds());
        else
            picture->image = juce::Image (juce::Image::ARGB, w, h, true);
        {
            // The layer ends with this block, so its drawing is finished before the image is used.
            // The painter works in component units: 100 by 30 at scale 2 fills 200 by 60 pixels.
            juce::Graphics layer (picture->image);
            layer.addTransform (juce::AffineTransform::scale ((float) k));
            painter (layer);
        }
        picture->key = key;
        picture->scale = k;
        ++picture->paints;
    }

    const juce::Graphics::ScopedSaveState save (g);
    g.setOpacity (1.0f);
    // Cancels the pixel scale, so that one image pixel lands on one device pixel.
    g.addTransform (juce::AffineTransform::scale (1.0f / (float) k));
    g.drawImageAt (picture->image, 0, 0);
}

int paints (const juce::Component& component, const juce::Identifier& id)
{
    const auto* picture = find (component, id);
    return picture != nullptr ? picture->paints : 0;
}

void add (Key& key, float value)
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    key.push_back (bits);
}

void add (Key& key, const juce::String& text)
{
    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        key.push_back ((juce::uint32) *c);
    // No character has this value, so "ab", "c" and "a", "bc" give different keys.
    key.push_back (0xffffffffu);
}

void add (Key& key, const void* address)
{
    const auto bits = (juce::uint64) (juce::pointer_sized_uint) address;
    key.push_back ((juce::uint32) bits);
    key.push_back ((juce::uint32) (bits >> 32));
}

void add (Key& key, const juce::Font& font)
{
    add (key, font.getTypefaceName());
    add (key, font.getTypefaceStyle());
    add (key, font.getHeight());
    add (key, font.getExtraKerningFactor());
    add (key, font.getHorizontalScale());
    key.push_back ((juce::uint32) font.getStyleFlags());
    add (key, static_cast<const void*> (font.getTypefacePtr().get()));
}
} // namespace brevalon::kept
