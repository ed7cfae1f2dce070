#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class BrevalonProcessor;

// A drawer page that owns several pages and shows one at a time. With two or
// more pages it draws a narrow rail of page tabs at its left edge; a single
// page fills the rail component. The bridges are the rails of the drawer tabs
// "MOD ROUTES", "ROUTING" and "MIX".
namespace brevalon
{
class PageRail : public juce::Component
{
public:
    PageRail();
    ~PageRail() override;

    // Takes the pages and their tab texts over, adds the pages as children
    // (their visibility unchanged) and shows page 0.
    void setPages (std::vector<std::unique_ptr<juce::Component>>&& pages, juce::StringArray&& names);
    // Shows a page, cross-fading from the one before; out-of-range indices are ignored.
    void selectPage (int index);
    // The tab containing the point, -1 for none (always -1 without a rail).
    int tabAt (juce::Point<float> point) const;

    int pageCount() const noexcept { return (int) pages.size(); }
    juce::Component* page (int index) const;
    int currentPage() const noexcept { return current; }
    const juce::StringArray& tabNames() const noexcept { return names; }

    // Geometry of the rail (empty tab rectangles without a rail).
    juce::Rectangle<int> tabBounds (int index) const;
    juce::Rectangle<int> pageBounds() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool hasRail() const noexcept { return pages.size() >= 2; }

    std::vector<std::unique_ptr<juce::Component>> pages;
    juce::StringArray names;
    int current = -1;
    int hover = -1;
    int pressed = -1;
    bool pressInside = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageRail)
};

// "MOD ROUTES": the modulation matrix page.
class ModRoutesBridge : public PageRail
{
public:
    explicit ModRoutesBridge (BrevalonProcessor& processor);
    ~ModRoutesBridge() override;
};

// "ROUTING": the patch graph and MIDI routing pages.
class RoutingBridge : public PageRail
{
public:
    explicit RoutingBridge (BrevalonProcessor& processor);
    ~RoutingBridge() override;
};

// "MIX": the source mix, sends and master pages.
class MixBridge : public PageRail
{
public:
    explicit MixBridge (BrevalonProcessor& processor);
    ~MixBridge() override;
};
} // namespace brevalon
