#pragma once

#include "ui/lookandfeel/Palette.h"
#include "ui/pages/routing/RoutingPage.h"
#include "ui/shared/ImageTiles.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class BrevalonProcessor;

// What the mixer pages (SOURCE, SENDS, MASTER) share: the bindings of the whole
// mixer made once, the "dry" model (the part of a source that passes the three
// filters by, the part of a filter output that passes its wet path by), the
// meter panel of thirteen LED meters and a 120-band spectrum of the output, and
// the colours and on/off states of the seven sources and three filters.
//
// Painting: what stands still (sections, captions, wells, the regions at their
// shown values) is kept as an image at the device's pixel scale, made anew when
// the size, the pixel scale, the palette or the page's still state changes;
// a region whose value or look changed is painted again into it, clipped to its
// area. Each paint blits the image, then paints the live parts (meters,
// spectrum, animations) over it, which overlap nothing the image holds above
// them.
//
// Message thread only.
namespace brevalon
{
// The most recent output samples of the processor's scope feed, oldest first.
// The feed has one reader: the mixer pages share one history, so whichever page
// drains the feed, every page reads all of the samples.
class MixScopeHistory
{
public:
    static constexpr int length = 2048;
    static constexpr int chunk = 1024;

    MixScopeHistory();

    // Moves everything the feed holds into the history; the samples taken.
    int drain (BrevalonProcessor& processor);
    // Appends samples (the oldest fall out).
    void append (const float* samples, int count);

    const std::vector<float>& samples() const noexcept { return history; }

private:
    std::vector<float> history;
    std::vector<float> incoming;
};

class MixPageBase : public RoutingPage
{
public:
    static constexpr int sourceCount = 7;
    static constexpr int filterCount = 3;
    static constexpr int laneCount = 2;
    static constexpr int meterCount = 13;
    static constexpr int bandCount = 120;
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    // The page is too low for the meter panel at this height and below.
    static constexpr int meterPanelMinHeight = 318;

    // Region ids, shared by the three pages.
    static constexpr int sourceRegionBase = 100; // + 16 source + column
    static constexpr int filterRegionBase = 400; // + 16 filter + column
    static constexpr int laneRegionBase = 520;   // + 4 lane + column
    static constexpr int masterFilterSwitchId = 24320;
    static constexpr int filterSwitchBase = 24336; // + filter
    static constexpr int sourceDryColumn = 5;
    static constexpr int filterDryColumn = 4;

    ~MixPageBase() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Drops the still image: the next paint makes it anew.
    void invalidateStillLayer() noexcept;

    static const char* sourcePrefix (int source) noexcept;
    static const char* sourceDisplayName (int source) noexcept;
    static const char* laneId (int lane) noexcept;
    static juce::Colour sourceColour (int source);

    // LED meters: the segments of a well of the given height (at least two),
    // the segments a level lights and the segment of a peak mark (-1: none).
    static int segmentCount (float wellHeight) noexcept;
    static int litSegments (float level, int segments) noexcept;
    static int peakSegment (float peak, int segments) noexcept;
    // The FFT bins (first, last) a spectrum band reads at a sample rate.
    static std::pair<int, int> bandBins (int band, double sampleRate) noexcept;

    bool isSourceOn (int source) const;
    bool isFilterOn (int filter) const;
    float sourceDry (int source) const;
    float filterDry (int filter) const;
    float routeAmount (int source, int filter) const;

    float meterLevel (int meter) const noexcept { return meterLevels[(size_t) meter]; }
    float meterPeak (int meter) const noexcept { return meterPeaks[(size_t) meter]; }
    float spectrumBand (int band) const noexcept { return spectrum[(size_t) band]; }
    bool hasSpectrum() const noexcept { return fft != nullptr; }
    juce::Rectangle<float> meterPanelArea() const noexcept { return meterPanel; }
    juce::Rectangle<float> meterStripArea() const noexcept { return meterStrip; }
    juce::Rectangle<float> spectrumPlotArea() const noexcept { return spectrumArea; }
    const MixScopeHistory& scopeHistory() const noexcept { return *history; }

protected:
    // A page without a history of its own shares none: it makes one.
    MixPageBase (BrevalonProcessor& processor, std::shared_ptr<MixScopeHistory> sharedHistory);

    struct ColumnGrid
    {
        std::array<float, 8> x {};
        int count = 8;
        float pitch = 0.0f;
        juce::Rectangle<float> header;
    };

    bool setRegionValue (int id, float value) override;

    // The parts that change from frame to frame, painted over the still image;
    // paintContent and paintOverlay paint only what stands still.
    virtual void paintLive (juce::Graphics&) {}
    // Whatever else the still parts show (on states, a ceiling...): a change
    // makes the still image anew.
    virtual std::uint64_t stillState() const { return 0; }

    bool refreshOnStates();
    void setSourceDry (int source, float dry);
    void setFilterDry (int filter, float dry);

    // The header row and value columns of a table inside area.
    void layoutColumns (const juce::Rectangle<float>& area, int count);
    // A value cell of a row: the column's left edge, pitch - 6 wide, 14 high,
    // centred on the row.
    juce::Rectangle<float> cellArea (const juce::Rectangle<float>& row, int column) const;

    // Takes the meter panel off the bottom of area (nothing on a low page).
    void layoutMeterPanel (juce::Rectangle<float>& area);
    // Meter ballistics and the spectrum of one tick; false on a low page.
    bool updateMeters();
    // The still parts of the meter panel: section, wells, labels, the
    // spectrum's grid.
    void paintMeterPanel (juce::Graphics&);

    std::array<std::array<Binding*, filterCount>, sourceCount> routeBindings {};
    std::array<Binding*, sourceCount> trimBindings {}, panBindings {}, sourceOnBindings {}, sendABindings {}, sendBBindings {};
    std::array<Binding*, filterCount> filterOutBindings {}, filterPanBindings {}, filterFeedbackBindings {}, filterOnBindings {},
        filterMixBindings {}, filterSendABindings {}, filterSendBBindings {};
    std::array<Binding*, laneCount> laneLevelBindings {}, lanePanBindings {}, laneWidthBindings {};
    std::array<bool, sourceCount + filterCount> onStates {};
    ColumnGrid columns;

    // The live parts of the meter panel: the lit and unlit segments and the
    // spectrum's curve.
    void paintMeterLevels (juce::Graphics&);

private:
    // What a region shows beyond its area: value, on and pointer states.
    struct RegionLook
    {
        float value = 0.0f;
        int flags = 0;
        bool operator== (const RegionLook& other) const noexcept { return value == other.value && flags == other.flags; }
    };
    struct StillKey
    {
        int width = 0, height = 0, layout = 0;
        float scale = 0.0f;
        std::uint64_t state = 0;
        std::array<unsigned char, sizeof (Palette)> palette {};
        bool operator== (const StillKey& other) const noexcept;
    };

    // The still image, drawn in tiles (see ImageTiles).
    void drawStillLayer (juce::Graphics&, float scale);

    RegionLook lookOf (int index) const noexcept;
    // Brings the still image up to date for a paint at this pixel scale.
    void updateStillLayer (float scale);
    void paintStill (juce::Image& target, const juce::RectangleList<int>* clip);

    void makeSpectrum();
    void updateSpectrum();
    juce::Rectangle<float> meterWell (int meter) const noexcept;
    void spectrumPlot (float& x0, float& y0, float& pw, float& h0, float& lh, float& ph) const noexcept;
    void paintSpectrumGrid (juce::Graphics&);
    void paintSpectrumCurve (juce::Graphics&);
    float meterValue (int meter) const;

    juce::Image stillLayer, patchLayer;
    ImageTiles stillTiles;
    StillKey stillKey;
    std::vector<RegionLook> stillLooks;
    int layoutGeneration = 0;

    juce::Rectangle<float> meterPanel, meterStrip, spectrumArea;
    std::array<float, meterCount> meterLevels {}, meterPeaks {};
    std::shared_ptr<MixScopeHistory> history;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window, fftBuffer;
    std::array<float, bandCount> spectrum {};
};
} // namespace brevalon
