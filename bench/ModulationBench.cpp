// What the message thread pays for the modulator panels: building the three
// panels as the editor builds them (all pages with their controls, within the
// editor's 300 ms for the whole editor), and one paint of a canvas at 100 % and
// 200 % (the argument): an envelope with three routed targets and a running
// playhead, and a smoothed LFO (2 ms a paint each); and one whole paint of the
// envelope panel (its 19 pages, 8 routes) and of the LFO panel (2 ms each).
//     build/release/bench/brevalon_bench --benchmark_filter='modulatorPanels|Canvas|PanelPaint'

#include "engine/modulation/CurveStore.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <benchmark/benchmark.h>

namespace
{
// Each iteration builds the three panels and also destroys them at its closing brace, so teardown
// counts in the time; the processor is made once, outside the loop.
void modulatorPanelsConstruct (benchmark::State& state)
{
    BrevalonProcessor processor;
    for (auto _ : state)
    {
        auto trackers = brevalon::makeModulatorPanel (processor, brevalon::specs::trackerEntries());
        auto lfos = brevalon::makeModulatorPanel (processor, brevalon::specs::lfoEntries());
        auto envelopes = brevalon::makeModulatorPanel (processor, brevalon::specs::envelopeEntries());
        // Sizing stays inside the timed loop so that the layout of each panel is part of the cost.
        for (auto* panel : { trackers.get(), lfos.get(), envelopes.get() })
            panel->setBounds (0, 0, 618, 230);
        benchmark::DoNotOptimize (envelopes->pageCount());
    }
    // The budget is only printed beside the result; nothing here compares the two or fails a slow
    // run.
    state.counters["budget_ms"] = 300.0;
}

// Takes the normalised 0 to 1 value, not the parameter's own units. The id must exist, as the
// returned pointer is used unchecked.
void setValue (BrevalonProcessor& processor, const char* id, float v)
{
    processor.parameters.getParameter (id)->setValueNotifyingHost (v);
}

// Paints the current page's canvas of the panel into an image at the scale.
template <class Paint>
void timeCanvasPaint (benchmark::State& state, brevalon::ModulatorPanel& panel, Paint&& paint)
{
    // An argument of 200 gives 2.0, so a 618 x 230 panel is painted into a 1236 x 460 image.
    const float scale = (float) state.range (0) / 100.0f;
    panel.canvasGlow = 1.0f;
    panel.nodeFade = 1.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) panel.getWidth() * scale),
                       juce::roundToInt ((float) panel.getHeight() * scale), true);
    const auto plot = panel.plotArea();
    for (auto _ : state)
    {
        // A fresh context per paint matters because addTransform accumulates: a reused one would
        // draw the second 200 % paint at four times the size.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g, plot);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.counters["budget_ms"] = 2.0;
}

void envelopeCanvasPaint (benchmark::State& state)
{
    BrevalonProcessor processor;
    setValue (processor, "modenv1-attack", 0.3f);
    setValue (processor, "modenv1-decay", 0.4f);
    setValue (processor, "modenv1-sustain", 0.5f);
    processor.curveStore.setEnvelopeNodes (0, { { 0.7f, 0.85f, 0.0f, 0 } });
    processor.matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.3f);
    processor.matrix.setRouteAmount ("lfo2", "modenv1-curve-decay", 0.4f);
    processor.matrix.setRouteAmount ("lfo3", "node1-level", -0.25f);
    // These values are stored once and nothing in the loop moves them, so each iteration paints
    // the playhead in the same place.
    auto& e = processor.display.envelopes;
    e[0][0].store (0.6f);
    e[1][0].store (0.6f);
    e[2][0].store (3.0f);
    e[3][0].store (0.8f);
    e[4][0].store (0.4f);

    auto panel = brevalon::makeModulatorPanel (processor, brevalon::specs::envelopeEntries());
    panel->stopTimer();
    brevalon::setPanelAccent (*panel, brevalon::palette::get().accentDefault);
    panel->setBounds (0, 0, 618, 230);
    // The page is found by its title, so the bench doesn't depend on the order of the entries;
    // without a match the panel stays on the page it opened with.
    for (int p = 0; p < panel->pageCount(); ++p)
        if (panel->entry (p).title == "ENV 1")
            panel->selectPage (p, false);
    timeCanvasPaint (state, *panel, [&] (juce::Graphics& g, juce::Rectangle<float> plot) { panel->paintEnvelopeCanvas (g, plot, 0); });
}

void lfoCanvasPaint (benchmark::State& state)
{
    BrevalonProcessor processor;
    setValue (processor, "lfo1-smooth", 0.4f);
    // 3.5 / 72 is about 0.049, the middle of the fourth of 72 equal slices, so rounding can't tip
    // the choice into a neighbour.
    setValue (processor, "lfo1-wave", 3.5f / 72.0f);
    auto panel = brevalon::makeModulatorPanel (processor, brevalon::specs::lfoEntries());
    panel->stopTimer();
    brevalon::setPanelAccent (*panel, brevalon::palette::get().accentCool);
    panel->setBounds (0, 0, 618, 230);
    // The LFO goes in as 1 here, while the envelope canvas above takes 0 for ENV 1.
    timeCanvasPaint (state, *panel, [&] (juce::Graphics& g, juce::Rectangle<float> plot) { panel->paintLfoCanvas (g, plot, 1); });
}

// Unlike the canvas timing, this paints the panel with its child components. Bounds must be set
// first, since they size the image.
void timePanelPaint (benchmark::State& state, brevalon::ModulatorPanel& panel)
{
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) panel.getWidth() * scale),
                       juce::roundToInt ((float) panel.getHeight() * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.counters["budget_ms"] = 2.0;
}

void envelopePanelPaint (benchmark::State& state)
{
    BrevalonProcessor processor;
    // Three routes end on a modulation envelope, three start from one, and the lfo3 and lfo4
    // routes touch none.
    const char* const routes[][2] { { "lfo1", "modenv1-sustain" }, { "lfo2", "modenv1-curve-decay" }, { "lfo3", "filter1-cutoff" },
                                    { "modenv1", "osc1-level" }, { "modenv2", "filter1-sustain" }, { "lfo4", "osc2-level" },
                                    { "modenv3", "sub-level" }, { "lfo5", "modenv2-sustain" } };
    for (const auto& r : routes)
        processor.matrix.setRouteAmount (r[0], r[1], 0.4f);
    auto panel = brevalon::makeModulatorPanel (processor, brevalon::specs::envelopeEntries());
    panel->stopTimer();
    panel->setControlRowLimit (8);
    panel->setSideColumn (true);
    panel->setPageColumnRight (true);
    panel->setPageListColumns (1);
    brevalon::setPanelAccent (*panel, brevalon::palette::get().accentDefault);
    panel->setBounds (0, 0, 618, 230);
    for (int p = 0; p < panel->pageCount(); ++p)
        if (panel->entry (p).title == "ENV 1")
            panel->selectPage (p, false);
    timePanelPaint (state, *panel);
}

// Paints the panel with default settings, no routes and whichever page it opens on.
void lfoPanelPaint (benchmark::State& state)
{
    BrevalonProcessor processor;
    auto panel = brevalon::makeModulatorPanel (processor, brevalon::specs::lfoEntries());
    panel->stopTimer();
    panel->setControlRowLimit (8);
    panel->setSideColumn (true);
    brevalon::setPanelAccent (*panel, brevalon::palette::get().accentCool);
    panel->setBounds (0, 0, 618, 230);
    timePanelPaint (state, *panel);
}
} // namespace

// Milliseconds suit the 300 ms budget; the paints below report microseconds, so their 2 ms budget
// reads as 2000.
BENCHMARK (modulatorPanelsConstruct)->Unit (benchmark::kMillisecond);
BENCHMARK (envelopeCanvasPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (lfoCanvasPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (envelopePanelPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (lfoPanelPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
