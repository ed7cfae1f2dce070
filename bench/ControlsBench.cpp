// What a thousand parameter controls cost the message thread: one second of
// the interface is 20 passes of the control ticker (hover, value texts, route
// refresh) and 60 frames of the ghost ticker (newest modulation values). The
// counter core_percent is that second's share of one core (the message loop
// runs, untimed, after each frame, so the repaints they ask for are painted
// as in the editor).
// The controls sit in a window: run it with a display and a window manager,
//     xvfb-run -a sh -c 'openbox & sleep 1; build/release/bench/brevalon_bench --benchmark_filter=thousand'
// Arguments: how many of the controls are modulated.

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlTickers.h"
#include "ui/controls/ParameterControl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

namespace
{
using brevalon::ControlSpec;

// Processor time of the message thread, in seconds (waits for the window
// system do not count).
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}
using brevalon::ParameterControl;

struct ThousandControls
{
    explicit ThousandControls (int modulated)
    {
        processor.selectedModSource = 4;
        root.setSize (1600, 1000);
        const auto& parameters = processor.getParameters();
        int made = 0;
        for (auto* p : parameters)
        {
            if (made == 1000)
                break;
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            if (ranged == nullptr)
                continue;
            ids.add (ranged->getParameterID());
            ControlSpec spec;
            spec.parameterId = ids[made].toRawUTF8();
            spec.label = "Label";
            spec.kind = made % 10 == 9 ? 7 : 0; // a tenth are self-drawn fields
            auto control = std::make_unique<ParameterControl> (processor.parameters, spec);
            root.addAndMakeVisible (*control);
            control->setBounds ((made % 40) * 40, (made / 40) * 40, 40, 40);
            controls.push_back (std::move (control));
            ++made;
        }
        // Routes into the first destinations the controls show.
        int routed = 0;
        for (auto& c : controls)
            if (routed < modulated && c->getDestinationId().isNotEmpty())
                if (processor.matrix.setRouteAmount ("lfo1", c->getDestinationId(), 0.3f))
                    destinations.push_back (brevalon::modulationIndex (c->getDestinationId(), brevalon::modulationDestinations)), ++routed;
        root.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        root.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    ~ThousandControls()
    {
        controls.clear();
        root.removeFromDesktop();
    }

    // One second of the interface; the modulated destinations get a new value
    // every frame, as they do while notes play. Returns the seconds the tickers
    // took on the message thread.
    double second()
    {
        auto& controlTicker = brevalon::ControlTicker::instance();
        auto& ghostTicker = brevalon::GhostTicker::instance();
        double ticking = 0.0;
        for (int frame = 0; frame < 60; ++frame)
        {
            phase += 0.05f;
            for (int d : destinations)
                processor.matrix.modulationPeak[(size_t) d].store (0.2f * std::sin (phase + (float) d));
            const double start = threadSeconds();
            if (frame % 3 == 0)
                controlTicker.timerCallback();
            ghostTicker.onFrame();
            ticking += threadSeconds() - start;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        return ticking;
    }

    BrevalonProcessor processor;
    juce::Component root;
    juce::StringArray ids;
    std::vector<std::unique_ptr<ParameterControl>> controls;
    std::vector<int> destinations;
    float phase = 0.0f;
};

void thousandControls (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs a display (xvfb-run)");
        return;
    }
    ThousandControls ui ((int) state.range (0));
    // Tickers of their own would run in between: the benchmark drives them.
    brevalon::ControlTicker::instance().stopTimer();
    brevalon::GhostTicker::instance().stopTimer();

    double seconds = 0.0;
    int simulated = 0;
    for (auto _ : state)
    {
        seconds += ui.second();
        ++simulated;
    }
    state.counters["core_percent"] = 100.0 * seconds / std::max (simulated, 1);
    state.counters["controls"] = (double) ui.controls.size();
}
BENCHMARK (thousandControls)->Arg (0)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond)->MinTime (3.0);
} // namespace
