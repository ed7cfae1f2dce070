// Gallery sheet of the pattern page on its own processor: its sections normal
// and expanded, notes selected, playing and muted, a band, the readout bubble
// at the edges, other meters, small rows and a narrow rail.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/pattern/PatternPage.h"

#include <functional>

namespace brevalon::gallery
{
namespace
{
    // A few bars of a bass line and chords, with levels that vary.
    SequencerPattern samplePattern()
    {
        SequencerPattern pattern;
        const int bass[] { 36, 36, 43, 36, 39, 36, 43, 46 };
        // A note starts every 2520 ticks, and eight of them fill a bar of 20160, so the bass runs
        // for two bars, the second an octave higher. Each fourth note is half as long as its step,
        // and the others stop 320 ticks before the next. The levels jump about between 0.35 and
        // 0.95: i = 3 gives 15 % 8 = 7 and so the top one.
        for (int i = 0; i < 16; ++i)
            pattern.notes.push_back ({ i * 2520, i % 4 == 3 ? 1260 : 2200, bass[i % 8] + (i >= 8 ? 12 : 0),
                                       0.35f + 0.6f * (float) ((i * 5) % 8) / 7.0f });
        // Adds a three-note chord at the start of each of four bars, two semitones higher in every
        // other bar. They come after the 16 bass notes, so the first chord note has index 16,
        // which a cell further down counts on.
        for (int bar = 0; bar < 4; ++bar)
            for (int pitch : { 60, 63, 67 })
                pattern.notes.push_back ({ bar * 20160, 7560, pitch + (bar % 2) * 2, 0.7f });
        // Points stand in rising tick order. The last one, at 100800, is the start of the sixth
        // bar, past the end of the notes.
        pattern.lanes[0] = { { 0, 0.2f, 0, 0.4f }, { 20160, 0.9f, 2, 0.0f }, { 60480, 0.4f, 1, 0.0f }, { 100800, 0.7f, 0, -0.5f } };
        pattern.lanes[1] = { { 0, 0.8f, 2, 0.0f }, { 80640, 0.1f, 2, 0.0f } };
        pattern.lanes[2] = { { 0, 0.5f, 0, 0.0f }, { 40320, 1.0f, 0, 0.6f }, { 80640, 0.0f, 0, 0.0f } };
        return pattern;
    }

    // One page on a processor of its own (so that meters and switches can
    // differ per cell), staged by a function.
    class PatternCell : public juce::Component
    {
    public:
        PatternCell (int width, int height, const std::function<void (BrevalonProcessor&)>& prepare,
                     const std::function<void (PatternPage&)>& stage)
        {
            // The processor is prepared before the page is built on it. The sample pattern is set
            // afterwards and replaces any pattern that prepare might have put there.
            prepare (*processor);
            processor->setSequencerPattern (samplePattern(), false);
            page = std::make_unique<PatternPage> (*processor);
            // No timer ticks from here on, so values that the stage writes into the page are not
            // moved on before the picture is taken.
            page->stopTimer();
            setFlag (*page, props::drawerSurface, true);
            setFlag (*page, props::lowerPanel, true);
            addAndMakeVisible (*page);
            setSize (width, height);
            // This class has no resized() of its own, so the page's bounds are set by hand, once.
            page->setBounds (getLocalBounds());
            // Last, because many stages use areas and tools that exist only after the layout.
            stage (*page);
        }

    private:
        // Declared before the page, so it is made first and destroyed last: the page refers to it
        // during its whole life.
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::unique_ptr<PatternPage> page;
    };

    void setValue (BrevalonProcessor& p, const char* id, float value)
    {
        if (auto* parameter = p.parameters.getParameter (id))
            parameter->setValueNotifyingHost (value);
    }

    // A function that does nothing, for cells without preparation. PatternCell calls prepare
    // without a test, and calling an empty std::function would throw.
    const auto nothing = [] (BrevalonProcessor&) {};

    std::unique_ptr<juce::Component> patternSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Pattern page");
        const auto cell = [&sheet] (const juce::String& caption, int w, int h, std::function<void (BrevalonProcessor&)> prepare,
                                    std::function<void (PatternPage&)> stage)
        { sheet->add (caption, std::make_unique<PatternCell> (w, h, prepare, stage), Ground::drawer); };

        // The editor's sizes: 1236 x 230 in the drawer, 1236 x 587 expanded.
        sheet->row ("sections: the notes, a lane");
        // Index 1 is the two-bar view; 0 is one bar and 2 is four bars. These are plain fields, so
        // nothing follows from a change by itself, and resized() has to be called to lay the page
        // out again.
        cell ("NOTES, 2 bars", 1236, 230, nothing, [] (PatternPage& p) { p.viewBarsIndex = 1; p.topPitch = 70; p.resized(); });
        cell ("LANE 2", 1236, 230, nothing, [] (PatternPage& p) { p.selectSection (2); });
        sheet->row ("the arpeggiator");
        cell ("PLAY", 1236, 230, nothing, [] (PatternPage& p) { p.selectSection (5); });

        sheet->row ("expanded: a lane, the arpeggiator");
        cell ("expanded, LANE 1", 1236, 587, nothing, [] (PatternPage& p) { p.setExpanded (true); p.topPitch = 72; p.resized(); });
        cell ("expanded, PLAY", 1236, 587, nothing, [] (PatternPage& p) { p.setExpanded (true); p.selectSection (5); });

        sheet->row ("notes selected, playing, with NOTES off; a band");
        cell ("selected, 4 bars", 600, 230, nothing, [] (PatternPage& p)
        {
            p.viewBarsIndex = 2;
            p.topPitch = 70;
            p.resized();
            // The flags run parallel to the notes. With the 28 notes of the sample, every third
            // one from 0 to 27 makes ten selected.
            for (size_t i = 0; i < p.selection.size(); i += 3)
                p.selection[i] = 1;
        });
        cell ("playing at bar 1.3", 600, 230, nothing, [] (PatternPage& p)
        {
            p.viewBarsIndex = 1;
            p.topPitch = 70;
            p.resized();
            // Half a bar is 10080, the start of the third beat, and another 1260 is a sixteenth
            // into it.
            p.playTick = 10080.0 + 1260.0;
        });
        cell ("NOTES off", 600, 230, [] (BrevalonProcessor& b) { setValue (b, "seq-notes", 0.0f); },
              [] (PatternPage& p) { p.viewBarsIndex = 1; p.topPitch = 70; p.resized(); });
        cell ("a band", 600, 230, nothing, [] (PatternPage& p)
        {
            p.viewBarsIndex = 1;
            p.topPitch = 70;
            p.resized();
            // The gesture's mode and its rectangle are written straight into the page, which draws
            // the band without mouse events.
            p.gesture.mode = GestureMode::BandSelect;
            p.selectionBand = { 120.0f, 80.0f, 180.0f, 70.0f };
        });

        sheet->row ("the readout at the right and bottom edges; 3/4 and 6/8; 6 px rows; a rail under 12 px");
        cell ("readout, right edge", 420, 230, nothing, [] (PatternPage& p)
        {
            p.dragReadout = "3.25 BARS";
            // Only 5 px from the right edge of the 420 px page, so the bubble has no room on that
            // side and must be kept inside. The next cell does the same 2 px above the bottom.
            p.dragReadoutPosition = { 415.0f, 60.0f };
        });
        cell ("readout, bottom edge", 420, 230, nothing, [] (PatternPage& p)
        {
            p.dragReadout = "96";
            p.dragReadoutPosition = { 200.0f, 228.0f };
        });
        // Normalised values near the two ends of the range pick the first and the last signature
        // without relying on exact steps.
        cell ("3/4", 420, 230, [] (BrevalonProcessor& b) { setValue (b, "seq-signature", 0.1f); },
              [] (PatternPage& p) { p.viewBarsIndex = 1; p.resized(); });
        cell ("6/8", 420, 230, [] (BrevalonProcessor& b) { setValue (b, "seq-signature", 0.9f); },
              [] (PatternPage& p) { p.viewBarsIndex = 1; p.resized(); });
        cell ("6 px rows", 420, 230, nothing, [] (PatternPage& p) { p.rowSizeIndex = 0; p.topPitch = 70; p.resized(); });
        cell ("rail of 10 px", 10, 230, nothing, [] (PatternPage& p) { p.resized(); });
        sheet->row ("lanes: curves with tension handles over the other lanes' ghosts, a bipolar lane, the erase wash, no overlay");
        cell ("LANE 1 with ghosts", 600, 230, nothing, [] (PatternPage& p) { p.selectSection (1); p.viewBarsIndex = 2; p.resized(); });
        cell ("LANE 3 bipolar", 600, 230, [] (BrevalonProcessor& b) { setValue (b, "lane3-bipolar", 1.0f); },
              [] (PatternPage& p) { p.selectSection (3); });
        cell ("erasing", 600, 230, nothing, [] (PatternPage& p)
        {
            p.selectSection (1);
            p.gesture.mode = GestureMode::EraseRange;
            // The wash takes its top and height from the lane area, so the section must be chosen
            // first for that area to be the lane's.
            p.selectionBand = { 200.0f, (float) p.laneArea.getY(), 120.0f, (float) p.laneArea.getHeight() };
        });
        cell ("overlay off, lane 2 bypassed", 600, 230, [] (BrevalonProcessor& b) { b.matrix.setSourceBypassed ("lane2", true); },
              [] (PatternPage& p) { p.selectSection (2); p.laneOverlay = false; p.resized(); });

        sheet->row ("each shape tool's preview under the pointer (Hold, Ramp down, Ramp up, Triangle, Sine), 1 bar, 1/8");
        // Numbers 2 to 6 are the five tools in the order of the row's title, from Hold to Sine.
        for (int tool = 2; tool <= 6; ++tool)
            cell (juce::String ("tool ") + juce::String (tool), 460, 230, nothing, [tool] (PatternPage& p)
            {
                p.selectSection (1);
                p.viewBarsIndex = 0;
                p.snapIndex = 1;
                p.laneTool = tool;
                p.resized();
                // Placed relative to the lane area, so it has to follow resized(). With one bar
                // and a snap of 1/8, 0.42 of the width is 3.36 steps, which puts the pointer
                // inside the fourth eighth.
                p.hoverPoint = { (float) p.laneArea.getX() + 0.42f * (float) p.laneArea.getWidth(),
                                 (float) p.laneArea.getY() + 0.25f * (float) p.laneArea.getHeight() };
            });

        sheet->row ("tools hovered: the lane panel's INIT, the expanded header's RANDOM and the lane header's OVERLAY");
        // Finds a tool by its command and value and marks its index as hovered. The list belongs
        // to the current layout, so call this after resized(); with no match the hover stays as it
        // was.
        const auto hoverTool = [] (PatternPage& p, int command, int value)
        {
            for (size_t i = 0; i < p.tools.size(); ++i)
                if (p.tools[i].command == command && p.tools[i].value == value)
                    p.hoveredTool = (int) i;
        };
        cell ("INIT hovered", 600, 230, nothing, [hoverTool] (PatternPage& p)
        {
            p.selectSection (4);
            p.laneTool = 3;
            p.resized();
            hoverTool (p, PatternPage::cmdInit, 0);
        });
        cell ("RANDOM, OVERLAY hovered, a note selected", 1236, 587, nothing, [hoverTool] (PatternPage& p)
        {
            p.setExpanded (true);
            p.topPitch = 72;
            p.laneTool = 6;
            // The first note of the first chord, right behind the 16 bass notes.
            p.selection[16] = 1;
            p.resized();
            hoverTool (p, PatternPage::cmdGenerate, 5);
        });
        sheet->row ("the pattern list: one, two and three columns, a category chosen, a row selected and one hovered; the name field; the drop wash");
        const auto listCell = [&cell] (const juce::String& caption, int w, std::function<void (PatternPage&)> stage)
        {
            cell (caption, w, 230, nothing, [stage] (PatternPage& p)
            {
                // Swaps the file chooser for a function that does nothing, before the list is
                // opened, so that no system dialog can come up while the gallery is drawn.
                p.launchFileChooser = [] (juce::FileChooser&, const juce::File&, int, std::function<void (const juce::FileChooser&)>) {};
                p.showDevView ("browse");
                stage (p);
            });
        };
        listCell ("one column", 460, [] (PatternPage& p) { p.selectCategory (2); p.resized(); });
        listCell ("two columns, hovered", 800, [] (PatternPage& p)
        {
            p.selectedEntry = 4;
            // The layout has to be done before the search below, which looks for the row with
            // value 6 among the tools. Row 4 stays the selected one, so both states can be
            // compared.
            p.resized();
            for (size_t i = 0; i < p.tools.size(); ++i)
                if (p.tools[i].command == PatternPage::cmdPatternRow && p.tools[i].value == 6)
                    p.hoveredTool = (int) i;
        });
        listCell ("three columns, name field", 1236, [] (PatternPage& p) { p.beginNameEdit (1); });
        // Sets the flag that a file drag would set, so no drag is needed.
        cell ("a pattern file dragged over", 600, 230, nothing, [] (PatternPage& p) { p.dropHover = true; });
        sheet->finish();
        return sheet;
    }

    // Keeps the builder for later and makes none of the many processors of this sheet now.
    const Register patternEntry { "pattern-page", "Pattern page", patternSheet };
} // namespace
} // namespace brevalon::gallery
