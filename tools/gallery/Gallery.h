#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The widget gallery: sheets of widgets in their main states, registered by
// the files in tools/gallery/entries. A new widget or page adds itself with one
// more file that registers a sheet:
//
//     static const gallery::Register sheet { "dials", "Rotary dials", [] { ... return sheet; } };
namespace brevalon::gallery
{
struct Entry
{
    juce::String name;  // file name of the sheet
    juce::String title; // shown on the sheet
    std::function<std::unique_ptr<juce::Component>()> make;
};

std::vector<Entry>& entries();

struct Register
{
    Register (juce::String name, juce::String title, std::function<std::unique_ptr<juce::Component>()> make);
};

// What a cell stands on: the editor backdrop, the raised standing surface, the
// drawer surface or the header card.
enum class Ground
{
    backdrop,
    surface,
    drawer,
    header
};

// A sheet: titled rows of captioned cells.
class Sheet : public juce::Component
{
public:
    explicit Sheet (juce::String title);
    ~Sheet() override;

    // Starts a new row.
    void row (const juce::String& title);
    // Adds a sized widget under a caption to the current row.
    juce::Component& add (const juce::String& caption, std::unique_ptr<juce::Component> widget,
                          Ground ground = Ground::surface);
    template <class Widget>
    Widget& addWidget (const juce::String& caption, std::unique_ptr<Widget> widget, Ground ground = Ground::surface)
    {
        auto& w = *widget;
        add (caption, std::move (widget), ground);
        return w;
    }
    // Keeps an object alive until every cell is gone (a processor the widgets read).
    void keep (std::shared_ptr<void> object) { kept.push_back (std::move (object)); }
    // Lays the rows out and sizes the sheet.
    void finish();

    void paint (juce::Graphics&) override;

    // The widget of every cell, in order.
    std::vector<juce::Component*> widgets() const;

private:
    struct Row
    {
        juce::String title;
        std::vector<juce::Component*> cells;
        int y = 0;
    };

    std::vector<std::shared_ptr<void>> kept; // destroyed after the cells
    juce::OwnedArray<juce::Component> cells;
    std::vector<Row> rows;
    juce::String title;
};

// A cell that paints with a function (for painters without a widget).
class PaintCell : public juce::Component
{
public:
    PaintCell (int width, int height, std::function<void (juce::Graphics&, juce::Rectangle<float>)> painter);
    void paint (juce::Graphics&) override;

private:
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> painter;
};

// A synthetic mouse event on a component at a local position.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {},
                          int clicks = 1);
// Hover: enter and move to a local position.
void hover (juce::Component& c, juce::Point<float> position);

// A snapshot of the whole component at a scale.
juce::Image snapshot (juce::Component& c, float scale);

// Builds an entry's sheet under a look-and-feel, ready to paint.
std::unique_ptr<juce::Component> build (const Entry& entry, juce::LookAndFeel& lookAndFeel);
} // namespace brevalon::gallery
