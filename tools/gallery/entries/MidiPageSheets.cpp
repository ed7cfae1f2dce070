// Gallery sheet of the MIDI page: at the drawer's 964 x 228 and raised to 456
// with its INPUT section, both with activity (held notes, the last velocities,
// controller levels, a learning slot, traces), and with a narrow velocity
// column that shows no graph.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/pages/routing/MidiRoutingPage.h"

#include <cmath>

namespace brevalon::gallery
{
namespace
{
    // The value is normalised, from 0 to 1. An unknown id is passed over without a message, so a
    // misspelt one shows only in the picture.
    void setParameter (BrevalonProcessor& p, const char* id, float normalised)
    {
        if (auto* parameter = p.parameters.getParameter (id))
            parameter->setValueNotifyingHost (normalised);
    }

    // Each page gets a processor of its own, so the activity of one cell can't show in another.
    // The sheet takes a share because the page is built on a plain reference.
    std::unique_ptr<MidiRoutingPage> midiPage (Sheet& sheet, int w, int h, bool activity)
    {
        auto p = std::make_shared<BrevalonProcessor>();
        sheet.keep (p);
        if (activity)
        {
            setParameter (*p, "cc2-learn", 1.0f);
            setParameter (*p, "vel-floor", 0.2f);
            setParameter (*p, "velocity-curve", 0.62f);
        }
        auto page = std::make_unique<MidiRoutingPage> (*p);
        page->stopTimer();
        page->setSize (w, h);
        // The page at rest leaves here without a single tick, with default parameters and an empty
        // feed.
        if (! activity)
            return page;
        const float velocities[12] = { 0.35f, 0.5f, 0.62f, 0.71f, 0.8f, 0.44f, 0.9f, 0.57f, 0.66f, 0.28f, 0.75f, 0.95f };
        const int notes[12] = { 48, 52, 55, 60, 64, 67, 72, 76, 79, 61, 66, 84 };
        // All the notes are pushed before the first tick, so the page finds them together. Notes
        // and velocities are paired by index.
        for (int i = 0; i < 12; ++i)
            p->midiActivityFeed.push (1, notes[i], velocities[i], true);
        // Note 76 is already in the feed from the loop, at 0.57, so this entry must follow it.
        p->midiActivityFeed.push (0, 76, 0.0f, true);
        // One tick for each step of traceLength, so the traces are filled from end to end. t runs
        // from 0 to just under 1.
        for (int tickIndex = 0; tickIndex < MidiRoutingPage::traceLength; ++tickIndex)
        {
            const float t = (float) tickIndex / (float) MidiRoutingPage::traceLength;
            // One and a half sine cycles that stay within -0.7 and 0.7.
            p->controllers.pitchBendValue.store (std::sin (t * 6.28318f * 1.5f) * 0.7f);
            // The ramp reaches 1 at t = 0.71 and the limit holds it there, so the trace ends in a
            // plateau.
            p->controllers.modWheel.store (juce::jlimit (0.0f, 1.0f, t * 1.4f));
            p->controllers.aftertouch.store (0.5f + 0.4f * std::sin (t * 20.0f));
            p->ccValues[0].store (0.8f);
            p->ccValues[2].store (t);
            // A level just above zero, beside a steady 0.8 and a ramp, shows how the page draws a
            // value that is almost nothing.
            p->ccValues[3].store (0.002f);
            // The tick comes after the stores because it samples the values they leave. The last
            // values remain in place for the picture.
            page->tick();
        }
        return page;
    }

    std::unique_ptr<juce::Component> midiPageSheet()
    {
        auto sheet = std::make_unique<Sheet> ("MIDI routing page");
        sheet->row ("in the drawer: at rest, and with notes, velocities, controller levels and CC 2 learning");
        sheet->add ("at rest", midiPage (*sheet, 964, 228, false), Ground::drawer);
        sheet->add ("activity", midiPage (*sheet, 964, 228, true), Ground::drawer);
        sheet->row ("raised to 456: the INPUT section with lit keys and seven traces; narrow pages of 300 px and of 80 px (no velocity graph)");
        sheet->add ("raised, activity", midiPage (*sheet, 964, 456, true), Ground::drawer);
        sheet->add ("300 px", midiPage (*sheet, 300, 228, true), Ground::drawer);
        sheet->add ("80 px", midiPage (*sheet, 80, 228, true), Ground::drawer);
        sheet->finish();
        return sheet;
    }

    const Register midiPageEntry { "midi-page", "MIDI routing page", midiPageSheet };
} // namespace
} // namespace brevalon::gallery
