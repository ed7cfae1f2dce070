#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class BrevalonProcessor;

// The pop-up menus that list modulation routes and edit them in place: the
// destination menu of a control (one row per source that modulates it) and the
// source menu of a modulator (one row per destination it modulates, then an
// optional submenu of the caller's). Each row is a live editor of its route
// (depth bar, range bar, bypass, remove) that reads and writes the matrix by
// source and destination ID; nothing is buffered in the menu. Every callback
// acts on the routes the menu was opened for, and only while the component it
// was opened on lives; an editor dismisses the menus still open on it when it
// closes (dismissModRouteMenus). Message thread only.
namespace brevalon
{
struct ModRouteMenuRow
{
    juce::String sourceId;
    juce::String destinationId;
    juce::String label; // the other end of the route, as shown
};

// The caller's extra submenu (the modulator panels' copy-to menu).
struct ModRouteMenuExtra
{
    juce::String title;
    juce::PopupMenu menu;
    std::function<void (int)> onChoose; // with the 1-based position of the chosen item

    bool hasItems() const;
};

// The column heading of a route menu.
class ModRouteMenuHeading : public juce::PopupMenu::CustomComponent
{
public:
    explicit ModRouteMenuHeading (juce::String title);
    ~ModRouteMenuHeading() override;

    void paint (juce::Graphics&) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    juce::String title;
};

// One route of a route menu, drawn and edited in design units (1.2 px each).
class ModRouteRowItem : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr float scale = 1.2f;

    ModRouteRowItem (BrevalonProcessor& processor, juce::String sourceId, juce::String destinationId, juce::String label);
    ~ModRouteRowItem() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    BrevalonProcessor& processor;
    juce::String sourceId, destinationId, label;
    juce::Colour colour;
    int dragMode = 0; // 0 none, 1 depth, 2 range minimum, 3 range maximum
    float amountAtPress = 0.0f;
    bool removeHovered = false;

private:
    float amount() const;
};

// A route menu and what its result does.
struct ModRouteMenu
{
    juce::PopupMenu menu;
    std::function<void (int result)> onResult;

    bool isEmpty() const { return menu.getNumItems() == 0; }
};

// The menu showModRouteRows shows (empty when there is nothing to show). Its
// "Go to source" asks the drawer of the editor that holds `asking` (the
// component the menu opens on), and is offered only while that editor has one.
ModRouteMenu buildModRouteMenu (BrevalonProcessor& processor, const juce::String& title, std::vector<ModRouteMenuRow> rows,
                                bool withGoToSource, ModRouteMenuExtra extra, juce::Component* asking = nullptr);

// Builds the menu and shows it at the pointer; returns at once.
void showModRouteRows (juce::Component& anchor, BrevalonProcessor& processor, const juce::String& title,
                       std::vector<ModRouteMenuRow> rows, bool withGoToSource, ModRouteMenuExtra extra);

// What the destination and source menus show (empty when nothing is shown).
ModRouteMenu buildModDestinationRouteMenu (BrevalonProcessor& processor, const juce::String& destinationId,
                                           juce::Component* asking = nullptr);
ModRouteMenu buildModSourceRouteMenu (BrevalonProcessor& processor, const juce::String& sourceId, ModRouteMenuExtra extra);

void showModDestinationRouteMenu (juce::Component& anchor, BrevalonProcessor* processor, const juce::String& destinationId);
void showModSourceRouteMenu (juce::Component& anchor, BrevalonProcessor* processor, const juce::String& sourceId,
                             ModRouteMenuExtra extra);

// A menu result handler that runs only while the anchor lives.
std::function<void (int)> guardedMenuResult (juce::Component& anchor, std::function<void (int)> onResult);

// Dismisses the route menus opened on components of this editor (or on
// components that have gone); the editor's destructor calls it.
void dismissModRouteMenus (const juce::Component& editor);
// Route menus shown and not yet finished.
int openModRouteMenuCount();
} // namespace brevalon
