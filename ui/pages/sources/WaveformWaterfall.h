#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ValueEntry.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/sources/SourcePulseState.h"
#include "ui/pages/sources/WaveformDisplaySpec.h"
#include "ui/shared/CachedLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BrevalonProcessor;

namespace brevalon
{
struct WaveTable;

// The sampling and the projection of the wave picture.
namespace waterfall
{
    inline constexpr int maxRows = 64;
    inline constexpr int samplesPerRow = 256;
    inline constexpr int maxImages = 16;
    // The most the per-row images of one widget may take (48 MiB).
    inline constexpr std::int64_t imageBudgetBytes = 0x3000000;

    // The rows a table of that many frames shows: 1..64.
    int displayRowsFor (int frames);

    // x - floor (x): any phase wrapped into 0..1.
    float wrapPhase (float x);

    // A reproducible value in -1..1 for the integer i (only its low six bits count).
    float noiseHash (int i);

    // One sample of a built table at a phase (wrapped) and a frame position
    // 0..1, mip level 0.
    float readWave (const WaveTable& table, float phase, float framePosition);

    // The sample the oscillator's morph makes of the wave at a phase: the phase
    // warps (modes 0-9), FM, AM and Ring, Noise, the output shapers (10-13),
    // Formant and Harmonics (mode 18, normalised). An amount of 0 or below
    // gives the plain wave. The type is clamped to 0..18.
    float sampleMorphedWave (const WaveTable& table, float phase, float framePosition, int morphType, float amount);

    // Where row i of rowCount is drawn in a plot area: rows recede upward and to
    // the right and shrink (the back row at 78 %).
    struct RowPlacement
    {
        float x = 0.0f, y = 0.0f, width = 0.0f, amplitude = 0.0f, slant = 0.0f;
    };
    RowPlacement projectRow (juce::Rectangle<float> plot, int row, int rowCount);
} // namespace waterfall

// The picture of an oscillator's wave, with its phase offset and morph, as one
// flat cycle (the default) or as a 3-D waterfall of up to 64 frames with the
// row at the current position lit and the rows around it tinted by the
// jitter. Live modulation of the position and the morph amount is followed.
// Under the picture a strip holds the position track, its knob, the range of
// the picked source's route and the slice readout ("12 / 256").
//
// A click on the picture toggles the views; the strip sets the position by a
// click (the nearest frame), a drag (Shift: at most a frame per 8 px), the
// wheel or a typed frame number (on the readout); each change is one
// complete host gesture. A dropped modulation source routes to the position
// at 0.5 and becomes the selected source; a right drag sets the picked
// source's route amount (160 px the whole range, Shift finer) and a right
// click opens the menu of the routes into the position.
//
//     WaveformWaterfall waterfall { tree, waveformDisplaySpecFor (1) };
//     waterfall.setBounds (2, 52, cardWidth - 153, cardHeight - 80);
//     waterfall.setWaterfallView (true); // the 3-D view ("wave3d")
//
// Tables come from the process-wide wavetable bank without blocking: until
// the shown wave is built the picture stays empty and each frame asks again.
// The parameters and live values are read on the frame timer, never through
// listeners. Message thread only.
class WaveformWaterfall : public juce::Component,
                          public juce::DragAndDropTarget,
                          public FrameTimer,
                          public audit::OwnsParameters
{
public:
    WaveformWaterfall (juce::AudioProcessorValueTreeState& tree, const WaveformDisplaySpec& spec);
    ~WaveformWaterfall() override;

    // Where the tables come from: the wavetable bank's published tables (the
    // default, never blocking) or, for a picture without a processor, any
    // function of the wave index (null while a table is not ready).
    using TableSource = std::function<const WaveTable* (int wave)>;
    void setTableSource (TableSource source);

    // True: the 3-D waterfall; false: the flat cycle.
    void setWaterfallView (bool waterfall);
    bool isWaterfallView() const noexcept { return ! flatView; }

    // Sets the position snapped to the nearest frame (a complete gesture;
    // nothing when it is the current one).
    void setPosition (float normalised);
    int frameIndexAt (float normalised) const;
    float positionAtX (float x) const;
    float fineDragSpan() const;
    void openSliceEntry();

    // Geometry (local pixels): the area inside the margins, the picture, the
    // strip with its track, the knob's travel and the slice readout.
    juce::Rectangle<float> innerBounds() const;
    juce::Rectangle<float> pictureBounds() const;
    juce::Rectangle<float> stripBounds() const;
    juce::Rectangle<float> trackBounds() const;
    juce::Rectangle<float> trackSpan() const;
    juce::Rectangle<float> sliceLabelBounds() const;
    float sliceLabelWidth() const;
    bool onStrip (juce::Point<float> p) const;
    bool onPicture (juce::Point<float> p) const;

    // One frame's update: reads the parameters and the live values, resamples
    // when the wave, phase or quantised morph moved and repaints what changed.
    // The frame timer runs it while the widget is showing.
    void followLiveState();
    void onFrame() override;

    int getFrameCount() const noexcept { return frameCount; }
    int getRowCount() const noexcept { return rowCount; }
    int getCurrentFrame() const noexcept { return currentFrame; }
    int getHighlightRow() const noexcept { return highlightRow; }
    int getJitterRows() const noexcept { return jitterRows; }
    float getShownPosition() const noexcept { return shownPosition; }
    bool areSamplesValid() const noexcept { return samplesValid; }
    int getResampleCount() const noexcept { return resampleCount; }
    float rowSample (int row, int sample) const { return rowSamples[(size_t) row][(size_t) sample]; }
    juce::String sliceText() const;
    bool isDropHover() const noexcept { return dropHover; }
    bool isDragging() const noexcept { return dragging; }
    ValueEntryBox* getValueEntry() const noexcept { return valueEntry.get(); }
    const juce::String& getDestinationId() const noexcept { return destinationId; }
    // The 3-D images held, and whether the picture is drawn without them.
    int heldImageCount() const noexcept { return (int) imageOrder.size(); }
    bool drawsDirectly() const noexcept { return directDrawing; }

    juce::StringArray ownedParameterIds() const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    // The well and its grid, drawn once per size, pixel scale and colours.
    CachedLayer wellLayer;
    // The flat cycle, drawn once per set of samples, colour and size, and
    // its samples.
    CachedLayer flatLayer;
    std::vector<float> flatSamples;
    struct WaterfallRow
    {
        // The wave line, its area down to the baseline, the band between the
        // curve and the zero line where the curve lies above it (the lit
        // lobes), the zero line and the line's 1 px outline.
        juce::Path curve, underCurve, band, zeroLine, thinOutline;
        float left = 0.0f, right = 0.0f, top = 0.0f, bottomRight = 0.0f;
    };

    struct ImageKey
    {
        juce::Rectangle<float> area;
        float scale = 0.0f;
        juce::Colour fillA, fillB, row, highlight;
        bool operator== (const ImageKey&) const = default;
    };

    // What the frame reads: the parameters plus their live modulation.
    struct LiveState
    {
        int wave = 0;
        float position = 0.0f;      // the parameter alone
        float shownPosition = 0.0f; // with its modulation, 0..1
        float phase = 0.0f;
        int morphType = 0;
        float morphAmount = 0.0f;   // with its modulation, in 1/128 steps
        float jitter = 0.0f;
    };

    LiveState readLiveState() const;
    float positionValue() const;
    bool hasPickedSource() const;
    float pickedRouteAmount() const;
    bool resample (const LiveState& live);
    void repaintStrip();

    // Painting, in order.
    void paintFlat (juce::Graphics& g);
    void paintWaterfall (juce::Graphics& g);
    void buildGeometry (juce::Rectangle<float> plot);
    void paintWaterfallRows (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour rowColour,
                             juce::Colour highlightColour);
    void paintStrip (juce::Graphics& g);
    void paintRouteRange (juce::Graphics& g, juce::Rectangle<float> span, float value);
    void releaseImages();
    const WaveTable* tableOf (int wave) const;

    TableSource tableSource;
    juce::RangedAudioParameter* waveParameter = nullptr;
    juce::RangedAudioParameter* positionParameter = nullptr;
    juce::RangedAudioParameter* phaseParameter = nullptr;
    juce::RangedAudioParameter* morphTypeParameter = nullptr;
    juce::RangedAudioParameter* morphAmountParameter = nullptr;
    juce::RangedAudioParameter* jitterParameter = nullptr;
    BrevalonProcessor* processor = nullptr;
    juce::String destinationId;
    int positionDestination = -1;
    int morphAmountDestination = -1;
    SourcePulseState pulse;
    juce::StringArray ownedIds;
    std::unique_ptr<ValueEntryBox> valueEntry;
    DragPointer dragPointer;

    bool dragging = false;
    bool fineDrag = false;
    float dragAnchorX = 0.0f;
    float dragStartValue = 0.0f;
    bool routeDragArmed = false;
    bool routeDragMoved = false;
    float routeDragStart = 0.0f;
    bool dropHover = false;

    int currentFrame = -1;
    int shownFrame = -1;
    int labelHold = 0;
    float shownPosition = 0.0f;
    float lastPaintedPosition = 0.0f;
    juce::String lastPickedSource;
    float lastRouteAmount = 0.0f;

    std::array<std::array<float, waterfall::samplesPerRow>, waterfall::maxRows> rowSamples {};
    int rowCount = waterfall::maxRows;
    int frameCount = 64;
    int highlightRow = 0;
    int jitterRows = 0;
    bool samplesValid = false;
    int sampledWave = -1;
    int sampledMorphType = -1;
    float sampledPhase = -1.0f;
    float sampledMorphAmount = -1.0f;
    int morphChangeCount = 0;
    int resampleCount = 0;
    bool flatView = true;

    std::vector<WaterfallRow> rows;
    bool geometryValid = false;
    juce::Rectangle<float> geometryArea;
    std::vector<juce::Image> rowImages;
    std::vector<int> imageOrder;
    ImageKey imageKey;
    bool directDrawing = false;
};
} // namespace brevalon
