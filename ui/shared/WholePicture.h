#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brevalon
{
// Keeps a component whole, children included, as one opaque picture of its
// device pixels over what a painter of the caller's paints first (what its
// parent shows round its corners, in the component's coordinates), so a paint of it is one plain copy of the picture. Any repaint()
// of the component or of a child paints that part of the picture again; so does
// the whole picture when the palette, the look-and-feel, the pixel scale, the
// size or a property of the component or of an ancestor changes (the flags its
// drawing reads through the hierarchy). At a pixel scale that is not whole, or
// where the component does not sit on whole device pixels, it is painted
// straight. A repaint of an ancestor does not reach it: code that means to
// repaint everything under a component calls repaintWhole. Message thread only.
class WholePicture : public juce::CachedComponentImage
{
public:
    // Gives the component a whole picture (replacing any cached image it had).
    using Painter = std::function<void (juce::Graphics&)>;
    static WholePicture& keep (juce::Component& component, Painter behind);
    // The component's whole picture, or null.
    static WholePicture* of (const juce::Component& component);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    // How many paints painted part of the picture again, and how many
    // pixels of it they painted (device pixels, counted on the areas that
    // were stale).
    int renderCount() const noexcept { return renders; }
    juce::int64 renderedPixels() const noexcept { return pixels; }

private:
    WholePicture (juce::Component& owner, Painter behind);
    std::vector<juce::uint32> keyNow() const;

    juce::Component& owner;
    Painter behind;
    juce::Image image;
    juce::RectangleList<int> validArea;
    std::vector<juce::uint32> key;
    int scale = 0;
    int renders = 0;
    juce::int64 pixels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WholePicture)
};

// Repaints root and every component under it that keeps a whole picture.
void repaintWhole (juce::Component& root);
} // namespace brevalon
