/*
 * Stands in for a component's normal painting with a kept picture of it, and repaints only the
 * parts that have become stale. JUCE calls invalidate or invalidateAll on a repaint, which take
 * areas out of validArea, and later paint, which fills in what is missing there and copies the
 * clipped part to the screen. Changes that come without a repaint are caught by a key of the
 * palette, look-and-feel and properties, compared at each paint that still has a valid part.
 * validArea is in the component's units, the image in device pixels.
 */
#include "ui/shared/WholePicture.h"

#include "ui/lookandfeel/KeptPicture.h"
#include "ui/shared/CachedLayer.h"

#include <cstring>

namespace brevalon
{
namespace
{
    // Each value starts with a number for its kind, so that an integer and a double with the same
    // bits differ. A bool counts as an integer: true and 1 give the same entry.
    void addValue (std::vector<juce::uint32>& key, const juce::var& v)
    {
        if (v.isBool() || v.isInt() || v.isInt64())
        {
            const auto n = (juce::int64) v;
            // Both halves are kept, so large values differ too: 5 gives 1, 5, 0.
            key.insert (key.end(), { 1u, (juce::uint32) n, (juce::uint32) (n >> 32) });
        }
        else if (v.isDouble())
        {
            const double d = v;
            juce::uint64 bits;
            std::memcpy (&bits, &d, sizeof (bits));
            key.insert (key.end(), { 2u, (juce::uint32) bits, (juce::uint32) (bits >> 32) });
        }
        else if (v.isString())
        {
            key.push_back (3u);
            kept::add (key, v.toString());
        }
        else if (v.isObject())
        {
            key.push_back (4u);
            // An object counts by its address: another object changes the key, new contents in the
            // same one do not.
            kept::add (key, static_cast<const void*> (v.getObject()));
        }
        else if (const auto* array = v.getArray())
        {
            // The item count goes in first, so that the end of a nested array cannot be taken for
            // a part of the outer one.
            key.insert (key.end(), { 5u, (juce::uint32) array->size() });
            for (const auto& item : *array)
                addValue (key, item);
        }
        else
        {
            key.push_back (6u);
        }
    }
} // namespace

WholePicture::WholePicture (juce::Component& c, Painter painter)
    : owner (c), behind (std::move (painter))
{
}

WholePicture& WholePicture::keep (juce::Component& component, Painter behind)
{
    // The component owns the picture from here on and deletes it, so the returned reference holds
    // only until the component goes or gets another cached image.
    auto* picture = new WholePicture (component, std::move (behind));
    component.setCachedComponentImage (nullptr);
    component.setCachedComponentImage (picture);
    return *picture;
}

WholePicture* WholePicture::of (const juce::Component& component)
{
    // Gives null both for a component without a cached image and for one with another kind.
    return dynamic_cast<WholePicture*> (component.getCachedComponentImage());
}

std::vector<juce::uint32> WholePicture::keyNow() const
{
    auto k = CachedLayer::paletteKey();
    kept::add (k, static_cast<const void*> (&owner.getLookAndFeel()));
    for (auto* c = &owner; c != nullptr; c = c->getParentComponent())
    {
        const auto& properties = c->getProperties();
        // The count marks where one component's properties end, so moving a property from a child
        // to its parent changes the key.
        k.push_back ((juce::uint32) properties.size());
        for (const auto& property : properties)
        {
            // Property names are pooled by JUCE, so the address of the text stands for the name
            // without comparing letters.
            kept::add (k, static_cast<const void*> (property.name.getCharPointer().getAddress()));
            addValue (k, property.value);
        }
    }
    return k;
}

void WholePicture::paint (juce::Graphics& g)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int k = juce::roundToInt (pixelScale);
    const auto bounds = owner.getLocalBounds();
    const int w = bounds.getWidth() * k, h = bounds.getHeight() * k;
    if (k < 1 || (float) k != pixelScale || w <= 0 || h <= 0 || w > 8192 || h > 8192 || ! kept::onWholeDevicePixels (owner, k))
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    if (image.getWidth() != w || image.getHeight() != h || scale != k)
    {
        // The image has no alpha and is not cleared, so behind has to cover whatever the component
        // leaves open.
        image = juce::Image (juce::Image::RGB, w, h, false);
        scale = k;
        validArea.clear();
    }
    // With nothing valid all is painted anyway, so the key need not be built.
    if (! validArea.isEmpty() && keyNow() != key)
        validArea.clear();

    if (! validArea.containsRectangle (bounds))
    {
        juce::RectangleList<int> stale (bounds);
        stale.subtract (validArea);
        // Areas are in units and the counter in device pixels: a stale part of 100 x 20 at scale 2
        // adds 8000.
        for (const auto& r : stale)
            pixels += (juce::int64) r.getWidth() * r.getHeight() * k * k;
        {
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale ((float) k));
            // Clipped to the stale part: as one rectangle where it is one
            // (the common case of one child's repaint), which clips fastest.
            if (stale.getNumRectangles() == 1)
                layer.reduceClipRegion (stale.getRectangle (0));
            else
                layer.reduceClipRegion (stale);
            if (behind != nullptr)
            {
                // Keeps any clip, transform or colour that behind sets from reaching the
                // component's own painting.
                const juce::Graphics::ScopedSaveState underneath (layer);
                behind (layer);
            }
            // The component's alpha is ignored here and applied when the picture is drawn; applied
            // in both places it would count twice.
            owner.paintEntireComponent (layer, true);
        }
        validArea = bounds;
        // Taken after the paint, which may itself set properties (kept
        // pictures of the component's own drawing).
        key = keyNow();
        ++renders;
    }

    // Only the part inside the clip is drawn: the renderer builds its edge
    // table from the image's bounds, so a small repaint stays small.
    const auto shown = g.getClipBounds().getIntersection (bounds) * k;
    if (shown.isEmpty())
        return;
    const juce::Graphics::ScopedSaveState save (g);
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.addTransform (juce::AffineTransform::scale (1.0f / (float) k));
    g.drawImageAt (shown == image.getBounds() ? image : image.getClippedImage (shown), shown.getX(), shown.getY());
}

bool WholePicture::invalidateAll()
{
    validArea.clear();
    // Returning true lets the repaint go on to the parent, without which paint might not be
    // called.
    return true;
}

bool WholePicture::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void WholePicture::releaseResources()
{
    // The next paint finds a size that does not match and builds the picture anew.
    image = {};
    validArea.clear();
}

namespace
{
    void repaintWholePictures (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (child->isVisible())
            {
                if (WholePicture::of (*child) != nullptr)
                    child->repaint();
                // The search goes on below a child that has a picture, since its repaint does not
                // make pictures nested in it stale. A hidden child is passed over with all that is
                // under it.
                repaintWholePictures (*child);
            }
    }
} // namespace

void repaintWhole (juce::Component& root)
{
    root.repaint();
    repaintWholePictures (root);
}
} // namespace brevalon
