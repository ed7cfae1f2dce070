// Gallery sheet of the oscillator's wave picture: the flat cycle and the 3-D
// waterfall (plain, morphed, with jitter rows, with a modulated position and
// its tick), the range bands of a picked source's route (negative from a
// unipolar source with a low-end glow, positive past the top, both parts of a
// bipolar one), a source dragged over it, the pulse of a hovered route, a
// widget too narrow for the track, and tables of 1 and 2 frames.

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WavetableBank.h"
#include "engine/wavetables/WavetableBuilding.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/entries/HoveredRouteCell.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/sources/WaveformWaterfall.h"

#include <cmath>

namespace brevalon::gallery
{
namespace
{
    // Default size of picture(); the narrow and short cells pass their own.
    constexpr int pictureWidth = 240, pictureHeight = 118;

    // A table of a few frames that morph from a sine toward a bright pulse.
    struct FewFrames
    {
        // Fills raw with the frames one after another, each a single cycle of rawFrameLength
        // samples, and has the table made from it. frames must be at least 1.
        explicit FewFrames (int frames)
        {
            std::vector<float> raw;
            for (int k = 0; k < frames; ++k)
                for (int n = 0; n < rawFrameLength; ++n)
                {
                    const double x = juce::MathConstants<double>::twoPi * n / rawFrameLength;
                    // Runs from 0 at the first frame to 1 at the last. Two frames get 0 and 1; a
                    // single frame takes 0.5, as k / (frames - 1) would divide by zero.
                    const double bright = frames < 2 ? 0.5 : (double) k / (frames - 1);
                    // The third harmonic grows with bright, from nothing to 0.35 beside the
                    // fundamental's 0.8; a lone frame gets 0.175.
                    raw.push_back ((float) (0.8 * std::sin (x) + bright * 0.35 * std::sin (3.0 * x)));
                }
            // storage and table are filled together and live together in this object, while raw is
            // gone once the constructor ends.
            makeWaveTable (raw, frames, false, storage, table);
        }
        std::vector<float> storage;
        WaveTable table;
    };

    // Takes a normalised value and quietly ignores an id the tree does not have.
    void set (BrevalonProcessor& processor, const juce::String& id, float value)
    {
        if (auto* p = processor.parameters.getParameter (id))
            p->setValueNotifyingHost (value);
    }

    void setWave (BrevalonProcessor& processor, int oscillator, int wave)
    {
        // Oscillators count from 1 and waves from 0. The half step aims at the middle of the slot,
        // so wave 9 is sent as 9.5 / waveSlotCount.
        set (processor, "osc" + juce::String (oscillator) + "-wave", ((float) wave + 0.5f) / (float) waveSlotCount);
    }

    // Writes an offset straight into the destination's live modulation slot, as if a route had
    // produced it. The parameter keeps its own value and no route is added, so the picture shows a
    // moved position without a range band. parameterId has to name a modulation destination.
    void modulate (BrevalonProcessor& processor, const char* parameterId, float value)
    {
        const auto index = modulationIndex (modDestinationForParameter (parameterId), modulationDestinations);
        processor.matrix.globalModulation[(size_t) index].store (value);
    }

    std::unique_ptr<WaveformWaterfall> picture (BrevalonProcessor& processor, int oscillator, bool waterfall,
                                                int width = pictureWidth, int height = pictureHeight)
    {
        auto w = std::make_unique<WaveformWaterfall> (processor.parameters, waveformDisplaySpecFor (oscillator));
        // With the timer stopped the picture changes only when followLiveState is called by hand,
        // so the image does not depend on when it is drawn.
        w->stopTimer();
        w->setSize (width, height);
        w->setWaterfallView (waterfall);
        // Comes last, so that it works with the final size and view.
        w->followLiveState();
        return w;
    }

    std::shared_ptr<BrevalonProcessor> keptProcessor (Sheet& sheet)
    {
        auto processor = std::make_shared<BrevalonProcessor>();
        // No source is picked to begin with, which keeps range bands out of the first row; the
        // range processors pick theirs later.
        processor->selectedModSource = -1;
        sheet.keep (processor);
        return processor;
    }

    std::unique_ptr<juce::Component> waveformWaterfallSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Waveform waterfall");

        // The waves shown, built once up front (no builder answers in time).
        for (int wave : { 2, 9, 25, 44 })
            WavetableBank::instance().buildNow (wave);

        // Views: oscillator 1 plain, 2 morphed (FM) with jitter, 3 modulated.
        auto views = keptProcessor (*sheet);
        auto& p = *views;
        setWave (p, 1, 2);
        set (p, "osc1-position", 0.3f);
        setWave (p, 2, 9);
        // Step 14 of 19, taken at its middle; the captions name it as FM.
        set (p, "osc2-morph-type", 14.5f / 19.0f);
        set (p, "osc2-morph-amount", 0.45f);
        set (p, "osc2-jitter", 0.08f);
        set (p, "osc2-position", 0.6f);
        setWave (p, 3, 44);
        set (p, "osc3-phase", 0.25f);
        set (p, "osc3-position", 0.35f);
        // Together with the position of 0.35 this puts the live position at 0.65, while the knob
        // value stays at 0.35.
        modulate (p, "osc3-position", 0.3f);

        sheet->row ("flat and 3-D views: plain, morphed (FM 45 %) with jitter rows, a modulated position and its tick");
        sheet->add ("flat, osc 1 at 30 %", picture (p, 1, false));
        sheet->add ("3-D, osc 1 at 30 %", picture (p, 1, true));
        sheet->add ("flat, FM 45 %", picture (p, 2, false));
        sheet->add ("3-D, FM 45 %, jitter", picture (p, 2, true));
        sheet->add ("flat, 35 % + 30 % live", picture (p, 3, false));
        sheet->add ("3-D, 35 % + 30 % live", picture (p, 3, true));

        // Route ranges: macro 1 (unipolar) picked; -0.5 into oscillator 1 at
        // 0.3 and +0.4 into oscillator 2 at 0.9; LFO 1 (bipolar) at 0.3.
        auto ranges = keptProcessor (*sheet);
        auto& q = *ranges;
        // Oscillators 1 and 2 share a wave so that their two ranges can be compared; oscillator 3
        // gets another for the drag cells.
        for (int n = 1; n <= 3; ++n)
            setWave (q, n, n == 3 ? 25 : 2);
        set (q, "osc1-position", 0.3f);
        set (q, "osc2-position", 0.9f);
        set (q, "osc3-position", 0.5f);
        q.selectedModSource = modSourceIndex ("macro1");
        // From 0.3 the route reaches down to -0.2, below the bottom of the range, which calls up
        // the glow at the low end.
        q.matrix.setRouteAmount ("macro1", modDestinationForParameter ("osc1-position"), -0.5f);
        // From 0.9 the route reaches 1.3, past the top.
        q.matrix.setRouteAmount ("macro1", modDestinationForParameter ("osc2-position"), 0.4f);
        // A processor has one picked source, so the LFO's range needs a processor of its own.
        auto bipolar = keptProcessor (*sheet);
        auto& r = *bipolar;
        setWave (r, 1, 25);
        set (r, "osc1-position", 0.3f);
        r.selectedModSource = modSourceIndex ("lfo1");
        // Named once because the route set here and the route hovered further down must be the
        // same.
        const auto rDestination = modDestinationForParameter ("osc1-position");
        r.matrix.setRouteAmount ("lfo1", rDestination, 0.3f);

        sheet->row ("route ranges of the picked source, a source dragged over it, the pulse of a hovered route");
        sheet->add ("macro 1 -0.5 at 0.3 (low glow)", picture (q, 1, false));
        sheet->add ("macro 1 +0.4 at 0.9 (high glow)", picture (q, 2, true));
        sheet->add ("lfo 1 (bipolar) 0.3 at 0.3", picture (r, 1, false));
        auto over = picture (q, 3, true);
        // Enters a drag at a point inside the picture and never leaves or drops, so the hover look
        // stays for the image. over.get() has to be read before the pointer is moved into the
        // sheet.
        over->itemDragEnter ({ "lfo2", over.get(), { 80, 50 } });
        sheet->add ("drop hover", std::move (over));
        auto overDrawer = picture (q, 3, false);
        overDrawer->itemDragEnter ({ "lfo2", overDrawer.get(), { 80, 50 } });
        sheet->add ("drop hover, drawer", std::move (overDrawer), Ground::drawer);
        // The cell takes ownership of the picture; its route matches the one stored in r's matrix.
        sheet->add ("pulse (lfo 1 hovered)",
                    std::make_unique<HoveredRouteCell> (picture (r, 1, true), HoveredRoute { "lfo1", rDestination }));

        // Sizes and row counts.
        auto one = std::make_shared<FewFrames> (1);
        auto two = std::make_shared<FewFrames> (2);
        // The pictures keep a reference to the table inside this object, so the sheet must hold it
        // for as long as they exist.
        sheet->keep (one);
        sheet->keep (two);
        const auto withTable = [&] (const WaveTable& table, bool waterfall)
        {
            auto w = picture (p, 1, waterfall);
            // The capture refers to the caller's table, not to the parameter, so it stays valid
            // after the lambda returns. The wave number is ignored: the same table answers every
            // request.
            w->setTableSource ([&table] (int) { return &table; });
            // picture() already followed the processor's wave; a second call is needed to take up
            // the replaced table.
            w->followLiveState();
            return w;
        };

        sheet->row ("narrow widgets (no room for the track at 56 px), short ones, and tables of 1 and 2 frames");
        sheet->add ("120 px", picture (p, 2, true, 120, 90));
        // Only the width drops from the cell before, so the missing track can be put down to width
        // alone.
        sheet->add ("56 px (no room for the track)", picture (p, 2, false, 56, 90));
        sheet->add ("240 x 60", picture (p, 1, true, pictureWidth, 60));
        sheet->add ("1 frame, flat", withTable (one->table, false));
        sheet->add ("1 row", withTable (one->table, true));
        sheet->add ("2 rows", withTable (two->table, true));

        sheet->finish();
        return sheet;
    }

    const Register waveformWaterfallEntry { "waveform-waterfall", "Waveform waterfall", waveformWaterfallSheet };
} // namespace
} // namespace brevalon::gallery
