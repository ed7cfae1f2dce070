/*
 * Holds what the mixer pages share: bindings for seven sources, three filters and two lanes, the
 * dry amounts derived from them, the column grid of the tables, and a panel of meters with a
 * spectrum. updateMeters() moves the data on: it eases the processor's levels, drains the scope
 * samples into the history and runs the FFT, and paintMeterLevels() draws the result. paint()
 * keeps what RoutingPage draws in a still image, repaints just the regions whose look has changed,
 * and puts paintLive() on top. Layout comes before both, since it sets the panel's boxes and
 * counts the generation that makes the still image stale.
 */
#include "ui/pages/mix/MixPageBase.h"

#include "engine/modulation/Graph.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/PageDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace brevalon
{
namespace
{
    // prefix becomes part of parameter ids, so unlike the two labels it can't be reworded freely.
    struct SourceRow
    {
        const char* prefix;
        const char* name;
        const char* meterLabel;
    };

    // The row number is the source index used for bindings, meters and colours: sourceColour()
    // relies on the noises standing at odd places and SUB at 6.
    constexpr std::array<SourceRow, MixPageBase::sourceCount> sourceRows { {
        { "osc1", "OSC 1", "OSC 1" },
        { "noise", "NOISE 1", "NSE 1" },
        { "osc2", "OSC 2", "OSC 2" },
        { "noise2", "NOISE 2", "NSE 2" },
        { "osc3", "OSC 3", "OSC 3" },
        { "noise3", "NOISE 3", "NSE 3" },
        { "sub", "SUB", "SUB" },
    } };

    // Continues the meter numbering after the sources: meter 7 is FLT 1 and meter 12 is OUT.
    constexpr std::array<const char*, 6> busMeterLabels { "FLT 1", "FLT 2", "FLT 3", "BUS A", "BUS B", "OUT" };

    // The patch graph's modules of the three filters.
    constexpr int firstFilterModule = 7;

    constexpr float panelHeight = 152.0f;
    constexpr float stripMaxWidth = 598.0f;
    // Bands can fall to -96 dB, but the plot ends at -84, so the lowest 12 dB lie flat on the base
    // line. The fall is per update, not per second.
    constexpr float spectrumFloorDb = -96.0f;
    constexpr float spectrumFallDb = 1.8f;
    constexpr float plotFloorDb = -84.0f;
    constexpr float lowestFrequency = 30.0f;
    constexpr float frequencySpan = 600.0f; // 30 Hz .. 18 kHz
    constexpr int patchMargin = 12; // device pixels

    float clampedUnit (float v) noexcept
    {
        return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }

    juce::String filterNumber (int filter)
    {
        return juce::String (filter + 1);
    }

    juce::Colour meterColour (int meter)
    {
        const auto& p = palette::get();
        if (meter < MixPageBase::sourceCount)
            return MixPageBase::sourceColour (meter);
        if (meter < 10)
            return p.accentWarm;
        if (meter == 10)
            return p.accentCool;
        if (meter == 11)
            return p.accentDefault;
        return p.accent;
    }

    const char* meterLabel (int meter)
    {
        return meter < MixPageBase::sourceCount ? sourceRows[(size_t) meter].meterLabel
                                                : busMeterLabels[(size_t) (meter - MixPageBase::sourceCount)];
    }
} // namespace

//==============================================================================
MixScopeHistory::MixScopeHistory() : history ((size_t) length, 0.0f), incoming ((size_t) chunk, 0.0f) {}

void MixScopeHistory::append (const float* samples, int count)
{
    count = std::clamp (count, 0, length);
    if (count == 0)
        return;
    // Moves the older samples to the front and makes room at the end, so the newest is last. With
    // count equal to length nothing is moved and the whole buffer is replaced.
    std::memmove (history.data(), history.data() + count, sizeof (float) * (size_t) (length - count));
    for (int i = 0; i < count; ++i)
    {
        const float s = samples[i];
        // One NaN in the buffer would spread to all bins of the FFT, so bad samples become
        // silence.
        history[(size_t) (length - count + i)] = std::isfinite (s) ? s : 0.0f;
    }
}

int MixScopeHistory::drain (BrevalonProcessor& processor)
{
    int total = 0;
    for (;;)
    {
        const int n = processor.readScopeSamples (incoming.data(), chunk);
        if (n <= 0)
            break;
        append (incoming.data(), n);
        total += n;
    }
    return total;
}

//==============================================================================
MixPageBase::MixPageBase (BrevalonProcessor& owner, std::shared_ptr<MixScopeHistory> sharedHistory)
    : RoutingPage (owner), history (sharedHistory != nullptr ? std::move (sharedHistory) : std::make_shared<MixScopeHistory>())
{
    for (int s = 0; s < sourceCount; ++s)
    {
        const juce::String prefix (sourcePrefix (s));
        // Filters are numbered from 1 in the ids: source 0 and filter 0 give route-osc1-f1.
        for (int f = 0; f < filterCount; ++f)
            routeBindings[(size_t) s][(size_t) f] = bindingFor ("route-" + prefix + "-f" + filterNumber (f));
        trimBindings[(size_t) s] = bindingFor (prefix + "-route-trim");
        sourceOnBindings[(size_t) s] = bindingFor (prefix + "-on");
        panBindings[(size_t) s] = bindingFor (prefix + "-route-pan");
        sendABindings[(size_t) s] = bindingFor (prefix + "-fx-send-a");
        sendBBindings[(size_t) s] = bindingFor (prefix + "-fx-send-b");
    }
    for (int f = 0; f < filterCount; ++f)
    {
        const auto filter = "filter" + filterNumber (f);
        // The switch id comes from the patch graph by module number, 7 to 9, instead of being
        // built from the filter's prefix.
        filterOnBindings[(size_t) f] = bindingFor (Graph::moduleSwitchId (firstFilterModule + f));
        filterOutBindings[(size_t) f] = bindingFor (filter + "-out");
        filterPanBindings[(size_t) f] = bindingFor (filter + "-out-pan");
        filterFeedbackBindings[(size_t) f] = bindingFor (filter + "-feedback");
        filterMixBindings[(size_t) f] = bindingFor (filter + "-mix");
        filterSendABindings[(size_t) f] = bindingFor (filter + "-fx-send-a");
        filterSendBBindings[(size_t) f] = bindingFor (filter + "-fx-send-b");
    }
    for (int b = 0; b < laneCount; ++b)
    {
        const juce::String lane (laneId (b));
        laneLevelBindings[(size_t) b] = bindingFor (lane);
        lanePanBindings[(size_t) b] = bindingFor (lane + "-pan");
        laneWidthBindings[(size_t) b] = bindingFor (lane + "-width");
    }
}

MixPageBase::~MixPageBase() = default;

const char* MixPageBase::sourcePrefix (int source) noexcept
{
    return juce::isPositiveAndBelow (source, sourceCount) ? sourceRows[(size_t) source].prefix : "";
}

const char* MixPageBase::sourceDisplayName (int source) noexcept
{
    return juce::isPositiveAndBelow (source, sourceCount) ? sourceRows[(size_t) source].name : "";
}

const char* MixPageBase::laneId (int lane) noexcept
{
    return lane == 0 ? "fx-lane-a" : "fx-lane-b";
}

juce::Colour MixPageBase::sourceColour (int source)
{
    const auto& p = palette::get();
    // Tested before the parity, since 6 is even and would otherwise get the oscillators' colour.
    if (source == 6)
        return p.modulation;
    if (source % 2 == 1)
    {
        const auto c = p.traceLight;
        // Dims a channel to 20/27, so 255 becomes 188; alpha is left as it is.
        const auto dim = [] (juce::uint8 v) { return (juce::uint8) ((int) v * 20 / 27); };
        return juce::Colour (dim (c.getRed()), dim (c.getGreen()), dim (c.getBlue()), c.getAlpha());
    }
    return p.accentWarm;
}

//==== On states and the dry model ==============================================
bool MixPageBase::isSourceOn (int source) const
{
    const auto* b = sourceOnBindings[(size_t) source];
    return b != nullptr && b->getParameter() != nullptr && b->value() > 0.5f;
}

bool MixPageBase::isFilterOn (int filter) const
{
    const auto* b = filterOnBindings[(size_t) filter];
    return b != nullptr && b->getParameter() != nullptr && b->value() > 0.5f;
}

bool MixPageBase::refreshOnStates()
{
    bool changed = false;
    for (int i = 0; i < sourceCount + filterCount; ++i)
    {
        // Sources come first and filters after them, so index 7 is the first filter. The loop runs
        // to its end even after a change, to leave all stored states current.
        const bool on = i < sourceCount ? isSourceOn (i) : isFilterOn (i - sourceCount);
        if (on != onStates[(size_t) i])
        {
            onStates[(size_t) i] = on;
            changed = true;
        }
    }
    return changed;
}

float MixPageBase::routeAmount (int source, int filter) const
{
    const auto* b = routeBindings[(size_t) source][(size_t) filter];
    return b != nullptr ? clampedUnit (b->value()) : 0.0f;
}

float MixPageBase::sourceDry (int source) const
{
    float sum = 0.0f;
    for (int f = 0; f < filterCount; ++f)
        sum += routeAmount (source, f);
    // Dry is no parameter of its own but what the three routes leave over: 0.3, 0.2 and 0 give
    // 0.5. Routes that add up to more than 1 leave 0.
    return 1.0f - juce::jlimit (0.0f, 1.0f, sum);
}

void MixPageBase::setSourceDry (int source, float dry)
{
    if (! std::isfinite (dry))
        return;
    const float d = juce::jlimit (0.0f, 1.0f, 1.0f - dry);
    std::array<float, filterCount> r {};
    float sum = 0.0f;
    // All three amounts are read before the first write, because a write can change what
    // routeAmount() returns.
    for (int f = 0; f < filterCount; ++f)
        sum += (r[(size_t) f] = routeAmount (source, f));
    for (int f = 0; f < filterCount; ++f)
    {
        auto* b = routeBindings[(size_t) source][(size_t) f];
        if (b == nullptr || b->getParameter() == nullptr)
            continue;
        // Keeps the routes' proportions: 0.6, 0.2 and 0 with dry set to 0.6 become 0.3, 0.1 and 0.
        // Where nothing was routed there are no proportions to keep, so the share is split evenly:
        // dry 0.4 gives 0.2 each.
        b->setValue (sum > 0.0001f ? juce::jlimit (0.0f, 1.0f, r[(size_t) f] * d / sum) : d / 3.0f);
    }
}

float MixPageBase::filterDry (int filter) const
{
    const auto* b = filterMixBindings[(size_t) filter];
    // A missing binding counts as mix 0, which makes the filter fully dry.
    return 1.0f - (b != nullptr ? clampedUnit (b->value()) : 0.0f);
}

void MixPageBase::setFilterDry (int filter, float dry)
{
    if (! std::isfinite (dry))
        return;
    if (auto* b = filterMixBindings[(size_t) filter])
        b->setValue (1.0f - juce::jlimit (0.0f, 1.0f, dry));
}

bool MixPageBase::setRegionValue (int id, float value)
{
    // A region id is base + 16 * row + column, so sourceRegionBase + 35 means source 2, column 3.
    // Just the two dry columns are set here, as their values are derived from other parameters;
    // for other ids the result is false and nothing changes.
    if (id >= sourceRegionBase && id < filterRegionBase)
    {
        const int s = (id - sourceRegionBase) / 16, k = (id - sourceRegionBase) % 16;
        if (s < sourceCount && k == sourceDryColumn)
        {
            setSourceDry (s, value);
            return true;
        }
    }
    else if (id >= filterRegionBase && id < 500)
    {
        const int f = (id - filterRegionBase) / 16, k = (id - filterRegionBase) % 16;
        if (f < filterCount && k == filterDryColumn)
        {
            setFilterDry (f, value);
            return true;
        }
    }
    return false;
}

//==== Table grid ===============================================================
void MixPageBase::layoutColumns (const juce::Rectangle<float>& area, int count)
{
    columns.header = { area.getX() + 8.0f, area.getY() + 6.0f, std::max (area.getWidth() - 16.0f, 0.0f),
                       std::min (std::max (area.getHeight() - 12.0f, 0.0f), 18.0f) };
    columns.count = std::clamp (count, 1, (int) columns.x.size());
    // The left 99 px stay free of columns: a header of 699 px with six columns gives a pitch of
    // 100. A header narrower than 99 makes the pitch negative, which cellArea() turns into width
    // 0.
    columns.pitch = (columns.header.getWidth() - 99.0f) / (float) columns.count;
    // Fills the places past count too, because cellArea() clamps to the array's size and not to
    // count.
    for (int i = 0; i < (int) columns.x.size(); ++i)
        columns.x[(size_t) i] = columns.header.getX() + 99.0f + (float) i * columns.pitch;
}

juce::Rectangle<float> MixPageBase::cellArea (const juce::Rectangle<float>& row, int column) const
{
    const int c = std::clamp (column, 0, (int) columns.x.size() - 1);
    return { columns.x[(size_t) c], row.getCentreY() - 7.0f, std::max (columns.pitch - 6.0f, 0.0f), 14.0f };
}

//==== Meter panel ==============================================================
int MixPageBase::segmentCount (float wellHeight) noexcept
{
    // A segment is 2 px high with a gap of 1, and the last needs no gap, hence the + 1: a well of
    // 66 px leaves 60, and 61 / 3 gives 20 segments.
    const float j = std::max (wellHeight - 6.0f, 0.0f);
    return std::max ((int) ((j + 1.0f) / 3.0f), 2);
}

int MixPageBase::litSegments (float level, int segments) noexcept
{
    const float l = clampedUnit (level);
    if (l <= 0.002f)
        return 0;
    // A faint level still lights one segment: of 20, level 0.5 lights 10, and 0.01 would round to
    // 0 but gives 1.
    return std::max ((int) std::lround (l * (float) segments), 1);
}

int MixPageBase::peakSegment (float peak, int segments) noexcept
{
    const float p = clampedUnit (peak);
    if (p <= 0.01f)
        return -1;
    // An index counted from 0, so with 20 segments a peak of 0.5 is segment 9, the topmost one
    // that a level of 0.5 lights. -1 stands for no mark.
    return std::clamp ((int) std::lround (p * (float) segments) - 1, 0, segments - 1);
}

std::pair<int, int> MixPageBase::bandBins (int band, double sampleRate) noexcept
{
    // Keeps a sample rate of 0 out of the divisions below.
    const double r = std::isfinite (sampleRate) ? std::max (sampleRate, 8000.0) : 8000.0;
    // Bands have equal width on a logarithmic scale, so the point halfway up the range is 30 *
    // sqrt (600), about 735 Hz.
    const double lo = lowestFrequency * std::pow ((double) frequencySpan, (double) band / bandCount);
    const double hi = lowestFrequency * std::pow ((double) frequencySpan, (double) (band + 1) / bandCount);
    const int half = fftSize / 2 - 1;
    // Bin 0, the constant part, is left out. Rounding outward gives low bands, which can be
    // narrower than a bin, at least one bin; neighbours may share it.
    const int kLo = std::clamp ((int) std::floor (lo / r * fftSize), 1, half);
    const int kHi = std::min (std::max ((int) std::ceil (hi / r * fftSize), kLo), half);
    return { kLo, kHi };
}

void MixPageBase::layoutMeterPanel (juce::Rectangle<float>& area)
{
    // Cleared first, so that on a page too low for the panel the paint methods find empty boxes
    // and draw nothing.
    meterPanel = meterStrip = spectrumArea = {};
    if (getHeight() <= meterPanelMinHeight)
        return;
    // The panel and the gap are cut from the caller's area, which keeps just the part above them.
    meterPanel = area.removeFromBottom (std::min (area.getHeight(), panelHeight));
    area.removeFromBottom (std::min (area.getHeight(), (float) juce::roundToInt (palette::get().layoutGapD)));

    const float w = std::max (meterPanel.getWidth() - 16.0f, 0.0f);
    const float h = std::max (meterPanel.getHeight() - 12.0f, 0.0f);
    // At its full 598 px the strip gives 13 meters 46 px each; width beyond that goes to the
    // spectrum.
    meterStrip = { meterPanel.getX() + 8.0f, meterPanel.getY() + 24.0f, std::min (w, stripMaxWidth), std::max (h - 18.0f, 0.0f) };
    const float gap = std::min (w - meterStrip.getWidth(), 5.0f);
    spectrumArea = { meterStrip.getRight() + gap, meterStrip.getY(), w - meterStrip.getWidth() - gap, meterStrip.getHeight() };
}

float MixPageBase::meterValue (int meter) const
{
    // Meters 0 to 11 lie in the levels array and the output has its own value. Relaxed loads are
    // enough because a level is used on its own.
    const float v = meter < 12 ? processor.meters.levels[(size_t) meter].load (std::memory_order_relaxed)
                               : processor.meters.outputLevel.load (std::memory_order_relaxed);
    return clampedUnit (v);
}

void MixPageBase::makeSpectrum()
{
    fft = std::make_unique<juce::dsp::FFT> (fftOrder);
    window.assign ((size_t) fftSize, 0.0f);
    // A Hann window: it fades both ends of the frame to 0, so that the cut edges don't smear over
    // the spectrum.
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (fftSize - 1));
    // JUCE's frequency-only transform works in place and needs room for twice the FFT size.
    fftBuffer.assign ((size_t) fftSize * 2, 0.0f);
    spectrum.fill (spectrumFloorDb);
}

void MixPageBase::updateSpectrum()
{
    if (fft == nullptr)
        makeSpectrum();
    history->drain (processor);

    const auto& samples = history->samples();
    for (int i = 0; i < fftSize; ++i)
        fftBuffer[(size_t) i] = samples[(size_t) i] * window[(size_t) i];
    // The transform uses the upper half as working space, so it is cleared for each new frame.
    std::fill (fftBuffer.begin() + fftSize, fftBuffer.end(), 0.0f);
    fft->performFrequencyOnlyForwardTransform (fftBuffer.data());

    const double rate = processor.getSampleRate();
    for (int j = 0; j < bandCount; ++j)
    {
        const auto [lo, hi] = bandBins (j, rate);
        float m = 0.0f;
        for (int k = lo; k <= hi; ++k)
            m = std::max (m, fftBuffer[(size_t) k]);
        // After this scaling a magnitude of 512 is 0 dB and 51.2 is -20 dB.
        m *= 1.0f / 512.0f;
        const float level = (m > 0.0f && std::isfinite (m)) ? std::max (20.0f * std::log10 (m), spectrumFloorDb) : spectrumFloorDb;
        auto& shown = spectrum[(size_t) j];
        // Rises at once and falls by 1.8 dB per update: a band at -10 needs 48 silent updates to
        // reach -96.
        shown = std::max (level, shown - spectrumFallDb);
    }
}

bool MixPageBase::updateMeters()
{
    // The same limit as in layoutMeterPanel(), so hidden meters cost no FFT.
    if (getHeight() <= meterPanelMinHeight)
        return false;
    for (int i = 0; i < meterCount; ++i)
    {
        const float v = meterValue (i);
        auto& shown = meterLevels[(size_t) i];
        shown = v > shown ? v : shown + (v - shown) * 0.25f;
        auto& peak = meterPeaks[(size_t) i];
        // The peak mark sinks by a steady 0.012, about 83 updates for the full scale, and can't
        // drop below the bar.
        peak = std::max (peak - 0.012f, shown);
    }
    updateSpectrum();
    return true;
}

void MixPageBase::paintMeterPanel (juce::Graphics& g)
{
    if (meterPanel.isEmpty())
        return;
    const auto& p = palette::get();
    paintSection (g, meterPanel, "METERS", 0.0f, true);

    const float c = meterStrip.getWidth() / (float) meterCount;
    const float labelHeight = std::min (meterStrip.getHeight(), 14.0f);
    for (int i = 0; i < meterCount; ++i)
    {
        const float x = meterStrip.getX() + (float) i * c;
        draw::well (g, meterWell (i), std::max (p.smallCorner, p.chipCorner));
        paintCaption (g, { x, meterStrip.getBottom() - labelHeight, std::max (c, 0.0f), labelHeight }, meterLabel (i),
                      juce::Justification::centred, meterColour (i));
    }
    paintSpectrumGrid (g);
}

juce::Rectangle<float> MixPageBase::meterWell (int meter) const noexcept
{
    const float c = meterStrip.getWidth() / (float) meterCount;
    const float labelHeight = std::min (meterStrip.getHeight(), 14.0f);
    const float x = meterStrip.getX() + (float) meter * c;
    // Centres a 10 px well in the meter's share of the strip; with 46 px that leaves 18 on both
    // sides. paintMeterLevels() uses the same box, which keeps the segments in their wells.
    return { x + (std::max (c, 0.0f) - 10.0f) / 2.0f, meterStrip.getY() + 2.0f, 10.0f,
             std::max (meterStrip.getHeight() - labelHeight - 4.0f, 0.0f) };
}

void MixPageBase::paintMeterLevels (juce::Graphics& g)
{
    if (meterPanel.isEmpty())
        return;
    const auto unlit = palette::brightInk().withAlpha ((juce::uint8) 26);
    for (int i = 0; i < meterCount; ++i)
    {
        const auto well = meterWell (i);
        const float span = std::max (well.getHeight() - 6.0f, 0.0f);
        const int n = segmentCount (well.getHeight());
        const int lit = litSegments (meterLevels[(size_t) i], n);
        const int peak = peakSegment (meterPeaks[(size_t) i], n);
        const float stack = 3.0f * (float) n - 1.0f;
        // Centres the stack in the well: 20 segments are 59 px high, so a span of 60 leaves half a
        // pixel above and below.
        const float bottom = well.getY() + 3.0f + (span + stack) / 2.0f;
        const auto colour = meterColour (i);
        // Three fills a meter: the lit segments, the peak mark and the rest.
        juce::RectangleList<float> litSegmentRects, unlitSegmentRects;
        for (int j = 0; j < n; ++j)
        {
            const juce::Rectangle<float> segment (well.getX() + 2.0f, bottom - 2.0f - 3.0f * (float) j, 6.0f, 2.0f);
            // Lit wins over the peak mark, so the mark shows just when it stands above the bar.
            if (j < lit)
                litSegmentRects.addWithoutMerging (segment);
            else if (j == peak)
            {
                g.setColour (colour);
                g.fillRect (segment);
            }
            else
                unlitSegmentRects.addWithoutMerging (segment);
        }
        g.setColour (colour.withAlpha ((juce::uint8) 230));
        g.fillRectList (litSegmentRects);
        g.setColour (unlit);
        g.fillRectList (unlitSegmentRects);
    }
    paintSpectrumCurve (g);
}

void MixPageBase::spectrumPlot (float& x0, float& y0, float& pw, float& h0, float& lh, float& ph) const noexcept
{
    x0 = spectrumArea.getX() + 8.0f;
    y0 = spectrumArea.getY() + 6.0f;
    pw = std::max (spectrumArea.getWidth() - 16.0f, 0.0f);
    h0 = std::max (spectrumArea.getHeight() - 12.0f, 0.0f);
    lh = std::min (h0, 12.0f);
    ph = h0 - lh;
}

void MixPageBase::paintSpectrumGrid (juce::Graphics& g)
{
    if (spectrumArea.isEmpty())
        return;
    paintGridWell (g, spectrumArea, 1, 4);
    float x0, y0, pw, h0, lh, ph;
    spectrumPlot (x0, y0, pw, h0, lh, ph);
    // The same logarithmic scale as in bandBins(), so the lines fit the curve: 1 kHz lies about
    // 55% across.
    const auto xOf = [&] (float f) { return x0 + pw * std::log (f / lowestFrequency) / std::log (frequencySpan); };

    const std::array<std::pair<float, const char*>, 3> grid { { { 100.0f, "100" }, { 1000.0f, "1K" }, { 10000.0f, "10K" } } };
    for (const auto& [f, label] : grid)
    {
        const float x = xOf (f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
        g.fillRect (x, y0, 1.0f, ph);
        paintCaption (g, { x - 20.0f, y0 + h0 - lh, 40.0f, lh }, label, juce::Justification::centred, palette::mutedInk());
    }
}

void MixPageBase::paintSpectrumCurve (juce::Graphics& g)
{
    if (spectrumArea.isEmpty())
        return;
    float x0, y0, pw, h0, lh, ph;
    spectrumPlot (x0, y0, pw, h0, lh, ph);
    juce::Path stroke, fill;
    const float base = y0 + ph;
    for (int j = 0; j < bandCount; ++j)
    {
        const float x = x0 + pw * ((float) j + 0.5f) / (float) bandCount;
        // -84 dB lies on the base line, -42 at half height and 0 dB at the top.
        const float y = base - juce::jlimit (0.0f, 1.0f, (spectrum[(size_t) j] - plotFloorDb) / -plotFloorDb) * ph;
        if (j == 0)
        {
            stroke.startNewSubPath (x, y);
            // The fill has its own path because it runs down to the base line, while the stroke
            // stays open.
            fill.startNewSubPath (x, base);
        }
        else
            stroke.lineTo (x, y);
        fill.lineTo (x, y);
    }
    fill.lineTo (x0 + pw, base);
    fill.closeSubPath();
    paintFilledCurve (g, stroke, fill, { x0, y0, pw, ph }, palette::get().accent, 1.25f);
}

//==== The still image ==========================================================
static_assert (std::is_trivially_copyable_v<Palette>, "the still image compares palettes byte by byte");

bool MixPageBase::StillKey::operator== (const StillKey& other) const noexcept
{
    // A difference in one of these fields has the whole image painted anew; a change in a single
    // region goes through the looks instead.
    return width == other.width && height == other.height && layout == other.layout && scale == other.scale && state == other.state
           && palette == other.palette;
}

void MixPageBase::resized()
{
    RoutingPage::resized();
    // Counted even if the size is unchanged, since regions may have moved.
    ++layoutGeneration;
}

void MixPageBase::invalidateStillLayer() noexcept
{
    // An empty image is not valid, which makes the next updateStillLayer() paint it in full.
    stillLayer = {};
}

MixPageBase::RegionLook MixPageBase::lookOf (int index) const noexcept
{
    const auto* r = regionAtIndex (index);
    RegionLook look;
    if (r == nullptr)
        return look;
    const float v = currentValue (*r);
    // NaN doesn't equal itself and would make the region look changed at each paint.
    look.value = std::isfinite (v) ? v : -1.0f;
    // Each bit marks one state, so a look can be compared by one number: on (1), hovered with no
    // drag (2) and pressed inside (8) give 11.
    int flags = r->on ? 1 : 0;
    if (index == hoverIndexNow())
        flags |= dragIndexNow() < 0 ? 2 : 4;
    if (index == pressIndexNow())
        flags |= isPressInside() ? 8 : 16;
    if (index == dragIndexNow())
        flags |= 32;
    if (index == dropIndexNow())
        flags |= 64;
    look.flags = flags;
    return look;
}

void MixPageBase::paintStill (juce::Image& target, const juce::RectangleList<int>* clip)
{
    juce::Graphics g (target);
    // Set before the transform, because the clip is in the image's pixels.
    if (clip != nullptr)
        g.reduceClipRegion (*clip);
    g.addTransform (juce::AffineTransform::scale ((float) target.getWidth() / (float) getWidth(),
                                                  (float) target.getHeight() / (float) getHeight()));
    // The class name is needed here: plain paint() would land in this class's override and come
    // back to this method.
    RoutingPage::paint (g);
}

void MixPageBase::updateStillLayer (float scale)
{
    StillKey key;
    key.width = getWidth();
    key.height = getHeight();
    key.layout = layoutGeneration;
    key.scale = scale;
    key.state = stillState();
    std::memcpy (key.palette.data(), &palette::get(), sizeof (Palette));

    const int n = regionCount();
    if (! stillLayer.isValid() || ! (key == stillKey) || (int) stillLooks.size() != n)
    {
        const int w = std::max ((int) std::ceil ((float) key.width * scale), 1);
        const int h = std::max ((int) std::ceil ((float) key.height * scale), 1);
        // An image of the right size is reused, but has to be cleared so that nothing of the old
        // picture shows through.
        if (stillLayer.isValid() && stillLayer.getWidth() == w && stillLayer.getHeight() == h)
            stillLayer.clear (stillLayer.getBounds());
        else
            stillLayer = juce::Image (juce::Image::ARGB, w, h, true);
        stillKey = key;
        stillLooks.resize ((size_t) n);
        for (int i = 0; i < n; ++i)
            stillLooks[(size_t) i] = lookOf (i);
        // The spare image may have the wrong size now; it is made again when first needed.
        patchLayer = {};
        paintStill (stillLayer, nullptr);
        stillTiles.sortAll (stillLayer);
        return;
    }

    // Regions that changed are painted again with everything under and over
    // them (and a margin for the edges' smoothing). A path clipped in the
    // middle of its edges rasterises a little differently next to the clip's
    // border, so they are painted on a spare image clipped to a wider area and
    // only the inner part is copied over.
    const auto toDevice = juce::AffineTransform::scale ((float) stillLayer.getWidth() / (float) getWidth(),
                                                        (float) stillLayer.getHeight() / (float) getHeight());
    juce::RectangleList<int> dirty, wider;
    for (int i = 0; i < n; ++i)
    {
        const auto look = lookOf (i);
        if (look == stillLooks[(size_t) i])
            continue;
        stillLooks[(size_t) i] = look;
        const auto area = regionAtIndex (i)->area.expanded (2.0f).transformedBy (toDevice).getSmallestIntegerContainer();
        // The cut with the image's bounds keeps the row copy below inside both images.
        dirty.add (area.getIntersection (stillLayer.getBounds()));
        wider.add (area.expanded (patchMargin).getIntersection (stillLayer.getBounds()));
    }
    if (dirty.isEmpty())
        return;
    if (! patchLayer.isValid())
        patchLayer = juce::Image (juce::Image::ARGB, stillLayer.getWidth(), stillLayer.getHeight(), true);
    // Old patches are still on the spare image and would show through the new ones.
    for (const auto& r : wider)
        patchLayer.clear (r);
    paintStill (patchLayer, &wider);

    const juce::Image::BitmapData from (patchLayer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (stillLayer, juce::Image::BitmapData::writeOnly);
    // Both images are ARGB and of one size, so rows can be copied as bytes at the same position.
    for (const auto& r : dirty)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX(), y), (size_t) (r.getWidth() * to.pixelStride));
    for (const auto& r : dirty)
        stillTiles.sort (stillLayer, r);
}

void MixPageBase::drawStillLayer (juce::Graphics& g, float scale)
{
    const juce::Graphics::ScopedSaveState save (g);
    g.setOpacity (1.0f);
    // At a whole pixel scale the image's pixels are the device's: its tiles
    // are filled and copied one to one. At any other the image is drawn whole.
    const int k = juce::roundToInt (scale);
    // Scale 2 passes and goes to the tiles; 1.5 rounds to 2, differs from it, and takes the whole
    // image.
    if (k < 1 || (float) k != scale || stillLayer.getWidth() != k * getWidth() || stillLayer.getHeight() != k * getHeight())
    {
        g.drawImageTransformed (stillLayer, juce::AffineTransform::scale ((float) getWidth() / (float) stillLayer.getWidth(),
                                                                          (float) getHeight() / (float) stillLayer.getHeight()));
        return;
    }
    stillTiles.draw (g, stillLayer, k);
}

void MixPageBase::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The still image has to be current before it is drawn, and the live parts go last, over it.
    updateStillLayer (scale);
    drawStillLayer (g, scale);
    paintLive (g);
}
} // namespace brevalon
