#pragma once

#include "library/PatternStorage.h"
#include "library/SequencerPattern.h"
#include "ui/controls/Card.h"
#include "ui/controls/ControlSpec.h"
#include "ui/controls/ParameterControl.h"
#include "ui/lookandfeel/Ease.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class BrevalonProcessor;

namespace brevalon
{
// One of the page's own small controls: a button, an option, a stepper part, a
// title, a glyph or a list row. Rebuilt at every layout.
struct PageTool
{
    int command = 0;  // 0: passive (title, readout, glyph)
    int value = 0;    // the option or step it stands for; -1 on a switch toggles
    juce::Rectangle<int> bounds;
    juce::String label;
    int group = 0;    // cluster, numbered from 0 in creation order
    int style = 0;    // 0 button or option, 1 stepper part, 2 list row or readout, 3 title, 4 glyph
};

// A parameter control of a control section and when it is drawn active.
struct SectionItem
{
    juce::Component* control = nullptr;
    std::function<bool()> isActive;
};

struct SectionItemSpec
{
    ControlSpec spec;
    std::function<bool()> isActive;
};

// A titled group of parameter controls ("Pattern", "Arp", "Time", "Shift",
// "Velocity"); bounds is its 12 px heading, empty until laid out.
struct ControlSection
{
    juce::String title;
    std::vector<SectionItem> items;
    juce::Rectangle<int> bounds;
    bool hideWhenExpanded = false;
};

enum class GestureMode
{
    None = 0,
    Pending,
    DrawNote,
    MoveNotes,
    ResizeNotes,
    DragLevels,
    BandSelect,
    PaintLevels,
    LevelLine,
    MovePoint,
    BendSegment,
    DrawLine,
    PaintSteps,
    StampShape,
    EraseRange,
    ScrollOverview,
    ScrollPitch,
    DragPatternLength,
    DragLaneLength
};

// The pointer gesture in progress: what the press saw and the snapshots the
// drag edits from.
struct EditGesture
{
    int region = 0;
    bool rightButton = false;
    juce::Point<float> downPosition;
    double downTime = 0.0;
    bool moved = false;
    bool held = false;
    bool shift = false, alt = false;
    int noteIndex = -1;
    int pointIndex = -1;
    int segmentIndex = -1;
    double downTick = 0.0;
    int downPitch = 0;
    float lastX = 0.0f;
    SequencerPattern snapshot;
    std::vector<char> selectionSnapshot;
    double downViewStartTick = 0.0;
    int downTopPitch = 0;
    std::map<int, float> paintedPoints;
    GestureMode mode = GestureMode::None;
};

// The clipboard every pattern page of the process shares: notes with their
// starts relative to the earliest, the span they cover, and a lane.
struct PatternClipboard
{
    std::vector<PatternNote> notes;
    int span = 0;
    std::vector<LanePoint> lane;
    bool hasLane = false;
};
PatternClipboard& patternClipboard();

// The drawer's "PATTERN" page: the sequencer pattern as a piano roll over
// eight bars with a level strip, the four automation lanes, and the
// sequencer, lane and arpeggiator controls, with the header tools that set
// them. The page edits a working copy of the pattern and hands it to the
// processor; every frame it takes back a pattern changed elsewhere (a load, an
// undo, a host restore) once no gesture runs.
//
// Message thread only. The play positions and revisions it reads are atomics
// of the processor; the pattern itself crosses through the processor's
// setSequencerPattern and getSequencerPattern.
class PatternPage : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    public FrameTimer,
                    public audit::OwnsParameters
{
public:
    explicit PatternPage (BrevalonProcessor& processor);
    ~PatternPage() override;

    //==== What the editor calls ===============================================
    // Collapses or expands the page to the full drawer height; expanding from
    // the sequencer shows the last lane.
    void setExpanded (bool expanded);
    bool isExpanded() const noexcept { return expanded; }
    // "sequencer", "lane1" to "lane4" and "arp" show that section; any other
    // name returns false and changes nothing.
    bool showSection (const juce::String& name);
    // Stages a view for the capture hook: words joined by "+".
    void showDevView (const juce::String& spec);

    std::function<void (bool expanded)> onExpandedChanged;
    std::function<void (const juce::String& sourceName, juce::Component& source, const juce::Image& image)> onStartDrag;

    //==== Tables ==============================================================
    struct SnapRow
    {
        const char* label;
        int ticks;
    };
    static constexpr std::array<SnapRow, 13> snapGrid { { { "1/4", 5040 }, { "1/8", 2520 }, { "1/16", 1260 },
                                                          { "1/32", 630 }, { "1/8T", 1680 }, { "1/16T", 840 },
                                                          { "1/32T", 420 }, { "1/8 x5", 2016 }, { "1/16 x7", 720 },
                                                          { "1/32 x9", 560 }, { "1/8D", 3780 }, { "1/16D", 1890 },
                                                          { "1/32D", 945 } } };
    static constexpr std::array<int, 6> rowHeights { 6, 8, 10, 12, 14, 16 };
    static constexpr std::array<int, 4> viewBars { 1, 2, 4, 8 };

    // Region codes of regionAt.
    enum Region
    {
        regionNone = 0,
        regionHeader = 1,
        regionRail = 2,
        regionSidePanel = 3,
        regionRuler = 4,
        regionKeyboard = 5,
        regionNotes = 6,
        regionLevels = 7,
        regionLaneHeader = 8,
        regionLane = 9,
        regionOverview = 10,
        regionPitchBar = 11,
        regionList = 12
    };

    // Tool commands.
    enum Command
    {
        cmdTrigger = 1,
        cmdLength = 2,
        cmdMeter = 4,
        cmdGrid = 6,
        cmdLaneTool = 7,
        cmdZoomTime = 8,
        cmdZoomRows = 9,
        cmdArp = 10,
        cmdGenerate = 11,
        cmdClear = 12,
        cmdBrowse = 13,
        cmdImport = 14,
        cmdExport = 15,
        cmdLegato = 16,
        cmdFollow = 17,
        cmdNotes = 18,
        cmdSnap = 19,
        cmdPolarity = 20,
        cmdLaneTrigger = 21,
        cmdLoop = 22,
        cmdInit = 23,
        cmdLaneTab = 24,
        cmdOverlay = 25,
        cmdRoute = 26,
        cmdCategory = 27,
        cmdPatternRow = 28,
        cmdLoad = 29,
        cmdSaveAs = 30,
        cmdRename = 31,
        cmdDelete = 32
    };

    //==== Layout and sections =================================================
    void computeLayout();
    void layoutTools();
    void layoutControlSections (juce::Rectangle<int> area);
    int regionAt (juce::Point<float> p) const;
    int toolAt (juce::Point<int> p) const;
    void selectSection (int n);
    bool isLaneSection() const noexcept { return section >= 1 && section <= 4; }
    int currentLane() const noexcept { return isLaneSection() ? section - 1 : lastLane; }
    std::vector<LanePoint>& currentLanePoints() { return pattern.lanes[(size_t) currentLane()]; }

    //==== Note and lane commands ==============================================
    bool hasLaneFocus() const;
    void copy();
    void cut();
    void paste();
    void duplicate();
    void quantize();
    void legato();
    void copyLane();
    void pasteLane();
    // The menus, their results and the handlers their results go to (which
    // do nothing for 0 or once the page is gone).
    juce::PopupMenu noteMenu() const;
    void runNoteMenuResult (int result);
    std::function<void (int)> noteMenuHandler();
    void showNoteMenu();
    juce::PopupMenu laneMenu (int segment) const;
    void runLaneMenuResult (int lane, int segment, int result);
    std::function<void (int)> laneMenuHandler (int lane, int segment);
    void showLaneMenu();

    //==== Lanes ===============================================================
    int lanePointAt (juce::Point<float> p) const;
    int laneSegmentAt (double tick) const;
    bool isNearLaneEnd (juce::Point<float> p) const;
    std::pair<float, float> laneToolValues (float v) const; // low, high
    void stampLaneShape (std::vector<LanePoint>& points, int tool, int from, int to, float low, float high) const;
    juce::Path buildLanePath (const std::vector<LanePoint>& points, juce::Rectangle<float> v, int steps) const;

    //==== The pattern list and pattern files ==================================
    void openPatternList();
    void closePatternList();
    void refreshPatternList();
    void scrollPatternList (int rows);
    void selectCategory (int index);
    int listCapacity() const;
    void loadSelectedPattern();
    bool loadPatternFile (const juce::File& file);
    void patternLoaded (const juce::String& name);
    void beginNameEdit (int mode);
    void commitNameEdit();
    void cancelNameEdit();
    void saveCurrentPatternAs (const juce::String& name);
    void renameSelectedPattern (const juce::String& name);
    void deleteSelectedPattern();
    void exportPattern();
    void openExportDialog (const juce::File& start);
    void importPattern();
    // What the dialogs' results do (an empty file: cancelled).
    void exportChosen (const juce::File& chosen);
    void importChosen (const juce::File& chosen);

    //==== Commands ============================================================
    void runTool (int command, int value);
    bool isToolLit (const PageTool& tool) const;
    bool notesOn() const;
    static float lengthValueForTicks (double ticks, int meterIndex);
    void setParameter (const juce::String& id, float value);
    void generate (int kind);

    //==== Notes ===============================================================
    juce::Rectangle<float> noteRect (const PatternNote& note) const;
    int noteAt (juce::Point<float> p) const;
    bool isOnResizeHandle (int index, float x) const;
    bool isSelected (int index) const;
    void selectOnly (int index);
    void deselectAll();
    void selectAppended (int oldCount);
    bool hasSelection() const;
    void deleteSelected();
    void sortNotes();
    void auditionNote (const PatternNote& note);
    void updateGesture (juce::Point<float> position, const juce::ModifierKeys& mods);

    //==== Painting ============================================================
    void paintRuler (juce::Graphics&);
    void paintKeyboard (juce::Graphics&);
    void paintNoteGrid (juce::Graphics&);
    void paintLevelStrip (juce::Graphics&);
    void paintTimeGrid (juce::Graphics&, juce::Rectangle<int> area);
    void shadeBeyond (juce::Graphics&, juce::Rectangle<int> area, double tick);
    void paintPlayhead (juce::Graphics&, juce::Rectangle<int> area, double tick);
    void paintLaneArea (juce::Graphics&);
    void paintRail (juce::Graphics&);
    void paintOverviewAndPitchBar (juce::Graphics&);
    void paintOverlays (juce::Graphics&); // the drag readout and the file-drag wash
    void paintTools (juce::Graphics&);
    juce::String toolText (const PageTool& tool) const;
    juce::Colour laneColour (int lane) const;
    bool isLaneBypassed (int lane) const;
    juce::Rectangle<float> railRowArea (int row) const;
    juce::Rectangle<float> railGripArea (int row) const;
    juce::Rectangle<float> railBypassArea (int row) const;
    static bool isCPitch (int pitch);
    static bool isBlackKey (int pitch);
    static juce::String noteLengthText (int ticks);
    // Each of R, G and B raised toward white: 255 - (255 - c) * num / den.
    static juce::Colour raisedTowardWhite (juce::Colour c, int num, int den);
    static void paintLaneToolGlyph (juce::Graphics&, int tool, juce::Rectangle<float> bounds, juce::Colour colour);

    //==== Geometry ============================================================
    int signatureIndex() const;
    int maxPatternTicks() const;
    int viewTicks() const;
    double patternLengthTicks() const;
    double laneLengthTicks (int lane) const;
    int beatTicks() const;
    juce::Rectangle<int> timeArea() const noexcept { return noteGridShown ? noteGridArea : laneArea; }
    float pixelsPerTick() const;
    float xOfTick (double tick) const;
    double tickAtX (float x) const;
    int rowHeight() const;
    float yOfPitch (int pitch) const;
    int pitchAtY (float y) const;
    float levelYOf (float level) const;
    float levelAtY (float y) const;
    float laneYOfValue (float value) const;
    float laneValueAtY (float y) const;
    int snapTicks() const;
    double snapRound (double tick) const;
    double snapFloor (double tick) const;
    float parameterValue (const juce::String& id) const;
    int choiceIndex (const juce::String& id, int count) const;
    void setChoice (const juce::String& id, int index, int count);
    void clampView();
    void scrollPitch (int rows);
    void scrollTicks (double ticks);
    // The navigation rules: the overview's window of the visible span, a press
    // outside it centring it, its drag, and the pitch bar's drag.
    juce::Rectangle<float> overviewWindow() const;
    void centreOverviewOn (float x);
    void dragOverviewTo (float x, float pressX, double startAtPress);
    void dragPitchBarTo (float y, float pressY, int topAtPress);

    //==== Frames and the pattern hand-over ====================================
    // The clock of presses and long presses, in milliseconds (tests put their
    // own here).
    static inline double (*clockMs)() = &juce::Time::getMillisecondCounterHiRes;
    static constexpr double longPressMs = 380.0;

    void onFrame() override;
    void pullPattern();
    void pushPattern();
    void loadViewSettings();
    void storeViewSettings();
    // Forgets the process-wide view settings, so that the next page reads the
    // settings file again (tests).
    static void forgetSharedViewSettings();
    // How many frames have repainted the page.
    int frameRepaints() const noexcept { return repaintsByFrame; }

    //==== juce::Component =====================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    //==== juce::FileDragAndDropTarget =========================================
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==== audit::OwnsParameters ===============================================
    // The parameters the header tools set.
    juce::StringArray ownedParameterIds() const override;

    //==== The page's state (read by the editor, the gallery and tests) ========
    int section = 0;          // 0 sequencer, 1 to 4 lane 1 to 4, 5 arpeggiator
    int lastLane = 0;         // the lane shown while section is not a lane
    bool expanded = false;
    bool laneOverlay = true;
    int laneTool = 0;         // 0..6: Select, Line, Hold, Ramp down, Ramp up, Triangle, Sine
    int snapIndex = 2;
    bool snapOn = true;
    int viewBarsIndex = 3;
    int rowSizeIndex = 1;
    int expandedRowSizeIndex = 3;
    double viewStartTick = 0.0;
    int topPitch = 60;

    juce::Rectangle<int> sectionRailArea, headerArea, bodyArea, sidePanelArea, rulerArea, keyboardArea, noteGridArea,
        pitchBarArea, levelCornerArea, levelStripArea, laneHeaderArea, laneScaleArea, laneArea, lanePanelArea,
        laneFooterArea, overviewArea, arpArea, sequenceControlsArea;
    bool noteGridShown = false;
    int sidePanelSplitY = -1;
    int sidePanelEdgeX = -1;

    std::vector<PageTool> tools;

    SequencerPattern pattern;
    std::vector<char> selection;
    int lastNoteLength = 1260;
    std::int64_t seenPatternRevision = 0;
    std::int64_t seenRouteRevision = 0;
    std::array<int, 4> laneRouteCounts {};
    bool patternDirty = false;
    double playTick = -1.0;
    std::array<double, 4> lanePlayTicks {};
    int editFocus = regionNotes;
    int lastAuditionPitch = -1;
    EditGesture gesture;
    juce::Rectangle<float> selectionBand;
    juce::Point<float> hoverPoint { -1.0f, -1.0f };
    int hoveredTool = -1;
    juce::String dragReadout;
    juce::Point<float> dragReadoutPosition;

    std::vector<std::unique_ptr<ParameterControl>> sequencerControls;
    std::vector<std::unique_ptr<ParameterControl>> sequencerSwitches;
    std::array<std::vector<std::unique_ptr<ParameterControl>>, 4> laneControls;
    std::vector<std::unique_ptr<ParameterControl>> sectionControls;
    std::vector<ControlSection> controlSections;

    // The pattern list over the body.
    bool patternListOpen = false;
    std::vector<patternstorage::PatternListEntry> patternEntries; // built-in first, then the user's files
    juce::StringArray patternCategories;                          // "ALL", the built-in categories, "USER"
    int categoryIndex = 0;
    std::vector<int> visibleEntries; // indexes into patternEntries under the chosen category
    int listScrollRow = 0;           // index into visibleEntries of the first row shown
    int selectedEntry = -1;          // index into patternEntries, -1 for none
    juce::String currentPatternName; // of the pattern last loaded or saved
    juce::TextEditor nameEditor;
    int nameEditMode = 0; // 0 none, 1 save as, 2 rename

    int sourceDragLane = -1;
    int hoveredLaneSource = -1;
    juce::Point<float> sourceDragStart;
    bool sourceDragStarted = false;
    bool sourceDragFromRoute = false;

    std::unique_ptr<juce::FileChooser> fileChooser;
    bool dropHover = false; // pattern files are dragged over the page

    // Opens a file dialog that starts at the file or folder given (tests put
    // their own here: no dialog opens under a virtual display).
    std::function<void (juce::FileChooser&, const juce::File& start, int mode, std::function<void (const juce::FileChooser&)>)>
        launchFileChooser = [] (juce::FileChooser& chooser, const juce::File&, int mode, std::function<void (const juce::FileChooser&)> done)
    { chooser.launchAsync (mode, std::move (done)); };

    BrevalonProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

private:
    void addControlSection (const juce::String& title, const std::vector<SectionItemSpec>& specs);
    void layoutControlGrid (std::vector<std::unique_ptr<ParameterControl>>& controls, juce::Rectangle<int> area);
    void longPress();
    void takeSnapshot();
    // A length handle's drag to tick t: the parameter (a fraction of the eight
    // bars, at least 630 ticks) set when it changes, and the readout in bars.
    void dragLengthTo (juce::RangedAudioParameter* parameter, const juce::String& id, double t, bool free);
    bool isTarget (int index) const; // the selected notes, or every note when none is
    void clickNotes();

    // The section rail, the lanes and the menus.
    int railRowAt (juce::Point<float> p) const; // 0..5, -1 outside the six row boxes
    void setHoveredLaneSource (int lane);
    juce::Image laneDragImage (int lane) const;
    void pressRail (const juce::MouseEvent& e);
    void hoverRail (juce::Point<float> p);
    juce::MouseCursor::StandardCursorType railCursorAt (juce::Point<float> p) const;
    void clearHoveredLaneSource();
    void armRouteDrag (juce::Point<float> p);
    void dragSource (const juce::MouseEvent& e);
    void releaseSource (const juce::MouseEvent& e);
    void pressLane (const juce::MouseEvent& e);
    void startLaneDrag (const juce::MouseEvent& e);
    void updateLaneGesture (juce::Point<float> p, const juce::ModifierKeys& mods);
    void clickLane();
    void eraseLaneRange();
    void longPressLane();
    juce::MouseCursor::StandardCursorType laneCursorAt (juce::Point<float> p) const;
    bool clipboardKey (char key);
    void rebuildLane (int from, int to, const std::vector<LanePoint>& added);

    juce::RangedAudioParameter* findParameter (const juce::String& id) const;

    // The values the frame compares with the last repaint's.
    struct FrameRecord
    {
        double play = -2.0;
        std::array<double, 4> lanes {};
        std::vector<float> settings;
        std::uint64_t activeFlags = 0;
        int bypassMask = -1;
    };
    FrameRecord shown;
    std::vector<float> frameSettings; // the frame's reading, kept to spare an allocation
    std::vector<juce::RangedAudioParameter*> settingParameters; // of patternstorage::settingIds, null when missing
    juce::RangedAudioParameter* signatureParameter = nullptr;
    juce::RangedAudioParameter* lengthParameter = nullptr;
    std::array<juce::RangedAudioParameter*, 4> laneLengthParameters {};

    int repaintsByFrame = 0;
    // The six view values as this page last stored or loaded them.
    std::array<int, 6> viewValuesSeen {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternPage)
};
} // namespace brevalon
