// Gallery sheet of the FX page running: a tall page whose timer has filled the
// lane traces and drawn the slot pictures with their level bars and quick
// knobs, and the DELAY slot's "Stereo" card.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/fxrack/FxRackPage.h"

#include <array>
#include <cmath>

namespace brevalon::gallery
{
namespace
{
    // Shows the FX page as it looks after running for a while, without waiting for real time.
    // setLiveSlot fills the slots through the processor's parameters, then LivePageCell builds a
    // page on that processor, stops its timers and advances it by hand while writing moving levels
    // into the meters. The cell then shows either the page itself or a card obtained from it.
    // Since time and levels are computed from the tick number, the inputs are the same on each
    // run.
    constexpr int livePageWidth = 1236, liveTallHeight = 406;

    // Slots count from 0 here but from 1 in the ids, so slot 0 writes "fx-slot1". Adding 0.5 aims
    // at the middle of a choice's band and keeps clear of its edges: type 9 of 26 becomes 9.5 /
    // 26, about 0.365, and lane 1 of 3 becomes 0.5.
    void setLiveSlot (BrevalonProcessor& p, int slot, int type, int lane)
    {
        const juce::String n = "fx-slot" + juce::String (slot + 1);
        for (const auto& [suffix, value] : { std::pair<const char*, float> { "", ((float) type + 0.5f) / 26.0f },
                                             { "-lane", ((float) lane + 0.5f) / 3.0f },
                                             { "-on", 1.0f } })
            if (auto* parameter = p.parameters.getParameter (n + suffix))
                parameter->setValueNotifyingHost (value);
    }

    // A page on a processor of its own, run for 120 ticks of made-up levels.
    class LivePageCell : public juce::Component
    {
    public:
        // The parameters are set first, so the page is built on a processor that already has its
        // slots filled.
        LivePageCell (std::array<int, 6> types, std::array<int, 6> lanes, bool stereoCard)
        {
            for (int s = 0; s < 6; ++s)
                setLiveSlot (*processor, s, types[(size_t) s], lanes[(size_t) s]);
            if (auto* bus = processor->parameters.getParameter ("fx-bus-on"))
                bus->setValueNotifyingHost (1.0f);
            page = std::make_unique<FxRackPage> (*processor);
            // With both timers stopped, the loop below is what moves the page on, and the number
            // of ticks stays exact.
            page->stopTimer();
            page->getBusStrip()->stopTimer();
            setFlag (*page, props::drawerSurface, true);
            setFlag (*page, props::lowerPanel, true);
            page->setBounds (0, 0, livePageWidth, liveTallHeight);
            auto& meters = processor->meters.levels;
            for (int tick = 0; tick < 120; ++tick)
            {
                // Matches the 33 ms handed to advance; the last tick, 119, is at about 3.9 s.
                const float t = (float) tick * 0.033f;
                // Levels 12 to 17 belong to the six slots. Each swings at its own speed by 0.2
                // around 0.25, 0.35 or 0.45, so slot 0 stays between 0.05 and 0.45 and slot 2
                // between 0.25 and 0.65.
                for (int s = 0; s < 6; ++s)
                    meters[(size_t) (12 + s)].store (0.25f + 0.2f * std::sin (t * (1.3f + 0.4f * (float) s)) + 0.1f * (float) (s % 3));
                meters[10].store (0.35f + 0.25f * std::sin (t * 2.1f));
                meters[11].store (0.2f + 0.15f * std::sin (t * 3.7f + 1.0f));
                page->advance (33.0f);
            }
            // The strip's own timer is stopped, so it is brought up to date once with the levels
            // of the last tick.
            page->getBusStrip()->update();
            if (stereoCard)
            {
                // In this mode the page is kept alive but never shown; the cell takes the size of
                // the card.
                card = page->editorSecondLayer();
                jassert (card != nullptr);
                addAndMakeVisible (*card);
                card->setTopLeftPosition (0, 0);
                setSize (card->getWidth(), card->getHeight());
            }
            else
            {
                addAndMakeVisible (*page);
                setSize (livePageWidth, liveTallHeight);
            }
        }

    private:
        // Members are destroyed in reverse order: the card, then the page, then the processor they
        // were built on. Keep this order.
        std::unique_ptr<BrevalonProcessor> processor = std::make_unique<BrevalonProcessor>();
        std::unique_ptr<FxRackPage> page;
        std::unique_ptr<juce::Component> card;
    };

    // The two arrays are read together by slot: the fourth entries, 10 and 1, put REVERB on lane
    // A. Lane 0 is Series, 1 is A and 2 is B.
    std::unique_ptr<juce::Component> liveSheet()
    {
        auto sheet = std::make_unique<Sheet> ("FX rack live");
        sheet->row ("tall page after 120 ticks: pictures with level bars, quick knobs, lane traces, DELAY in the editor");
        sheet->add ("DELAY, DRIVE, CHORUS on Series; REVERB, PHASER on A; EQ on B",
                    std::make_unique<LivePageCell> (std::array<int, 6> { 9, 1, 4, 10, 6, 14 },
                                                    std::array<int, 6> { 0, 0, 0, 1, 1, 2 }, false),
                    Ground::drawer);
        sheet->row ("the DELAY slot's Stereo card");
        sheet->add ("Stereo", std::make_unique<LivePageCell> (std::array<int, 6> { 9, 0, 0, 0, 0, 0 },
                                                             std::array<int, 6> { 0, 0, 0, 0, 0, 0 }, true),
                    Ground::drawer);
        sheet->finish();
        return sheet;
    }

    const Register live { "fx-rack-live", "FX rack live", liveSheet };
} // namespace
} // namespace brevalon::gallery
