#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class BrevalonProcessor;

// The overlay that lists and edits the destinations of one modulation source,
// laid over the whole editor while it is open: the editor behind it dimmed, a
// centred box headed by the source id and "ASSIGNMENTS", one row per route with
// its AMT, MIN, MAX and CRV numbers (dragged vertically, reset by a
// double-click) and a remove glyph, a polarity chip for the macros, and an add
// button that opens a grouped menu of destinations.
//
// The box grows by 20 px a row up to the height of the panel; beyond that its
// rows scroll with the wheel (a thin bar shows where) while the heading and the
// add button stay in view. A drag is keyed by its route's destination, so it
// keeps addressing that route while the list moves, even through an amount of 0
// (the dragged route stays listed until the button is released).
//
// Writes go only through the processor's matrix operations and its macro
// polarity toggle. Message thread only.
namespace brevalon
{
class ModulationAssignmentPanel : public juce::Component,
                                  private juce::Timer
{
public:
    // One listed route of the panel's source.
    struct AssignmentRow
    {
        int destination = 0; // index into modulationDestinations
        juce::String destinationId;
        float amount = 0.0f; // never within 1e-6 of 0, except a route being dragged
        float min = 0.0f, max = 1.0f, curve = 0.5f;
        int via = -1; // kept for change detection only

        bool operator== (const AssignmentRow&) const = default;
    };

    // A cell of a row: column 0 AMT, 1 MIN, 2 MAX, 3 CRV; {-1, 4} for none.
    struct Cell
    {
        int row = -1;
        int column = noColumn;
        bool operator== (const Cell&) const = default;
    };

    static constexpr int noColumn = 4;
    static constexpr int boxWidth = 420;
    static constexpr int rowHeight = 20;
    // Heading, captions, add button and margins around the rows.
    static constexpr int boxChrome = 66;
    static constexpr std::array<float, 4> columnDefaults { 0.0f, 0.0f, 1.0f, 0.5f };
    static constexpr std::array<const char*, 4> columnCaptions { "AMT", "MIN", "MAX", "CRV" };

    // The groups of the destination menu, in menu order.
    static constexpr std::array<const char*, 9> destinationGroups { "Oscillators", "Noise",  "Filters", "Voice",     "Routing",
                                                                    "Effects",     "Master", "Pattern", "Modulators" };
    struct GroupPrefix
    {
        const char* prefix;
        int group; // index into destinationGroups
    };
    // A destination belongs to the group of the first row whose prefix begins
    // its id; the last row's empty prefix takes every id left.
    static const std::array<GroupPrefix, 38> destinationGroupPrefixes;
    static int groupOf (const juce::String& destinationId);

    explicit ModulationAssignmentPanel (BrevalonProcessor& processor);
    ~ModulationAssignmentPanel() override;

    // Opens the panel on source 0..51 (or switches it there); any other index
    // dismisses it.
    void showSource (int source);
    // Stops the timer, hides the panel, forgets the source and its rows.
    void dismiss();
    // Lists the routes of the panel's source in destination order.
    void rebuildRows();

    int getSource() const noexcept { return source; }
    const juce::String& getSourceId() const noexcept { return sourceId; }
    int rowCount() const noexcept { return (int) rows.size(); }
    const std::vector<AssignmentRow>& getRows() const noexcept { return rows; }

    // Writes one field of a row's route: the amount clamped to -1..1, or one
    // of min, max and curve clamped to 0..1 with the row's other fields.
    void setCell (int row, int column, float value);

    // The destination menu of the shown source (ids: destination index + 1).
    juce::PopupMenu destinationMenu() const;
    void offerDestinations();
    // How the destination menu is shown (at the pointer; tests replace it).
    std::function<void (juce::PopupMenu, std::function<void (int)>)> showMenu;

    // "macroN-bipolar" for the macro sources, null for every other source.
    juce::RangedAudioParameter* polarityParameter() const;

    //==== Geometry, from the current size and row count ============================
    juce::Rectangle<int> panelBounds() const;
    // Rows that fit in the box, and the first of them shown.
    int visibleRowCount() const;
    int getRowScroll() const noexcept { return rowScroll; }
    // Row i's bounds; empty while it is scrolled out of view.
    juce::Rectangle<int> rowBounds (int row) const;
    juce::Rectangle<int> cellBounds (int row, int column) const;
    juce::Rectangle<int> removeBounds (int row) const;
    juce::Rectangle<int> addButtonBounds() const;
    juce::Rectangle<int> polarityChipBounds() const;
    // The track of the scroll bar (empty while every row shows).
    juce::Rectangle<int> scrollTrackBounds() const;
    Cell cellAt (juce::Point<int> position) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // The panel's tick: rebuilds the rows and repaints when a row or the macro
    // polarity changed.
    void timerCallback() override;

private:
    float cellValue (const AssignmentRow& row, int column) const noexcept;
    void writeCell (int destination, int column, float value);
    int rowOfDestination (int destination) const noexcept;
    void setRowScroll (int first);
    void chooseDestination (int sourceAtOpen, int result);

    bool shownBipolar = false;
    BrevalonProcessor& processor;
    int source = -1;
    juce::String sourceId;
    std::vector<AssignmentRow> rows;
    int rowScroll = 0;
    // The drag: the destination of its route (-1 none), the column, the value
    // and pointer y it began with.
    int dragDestination = -1;
    int dragColumn = noColumn;
    float dragStartValue = 0.0f;
    int dragStartY = 0;
};
} // namespace brevalon
