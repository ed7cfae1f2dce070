// Gallery sheet of the key and velocity zone editor: key and velocity mode,
// with a hovered edge, a dragged range, a narrow hovered range whose values sit
// outside it, a silent layer, full ranges and the marks of the voices sounding.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/pages/sources/ZoneEditor.h"

#include <utility>
#include <vector>

namespace brevalon::gallery
{
namespace
{
    // Size of every editor on the sheet; inRow works from the bounds that result from it.
    constexpr int width = 420, height = 200;

    void set (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        if (auto* p = tree.getParameter (id))
            p->setValueNotifyingHost (value);
    }

    // Voices the display snapshot shows, as notes and velocities.
    void play (BrevalonProcessor& processor, const std::vector<std::pair<int, float>>& voices)
    {
        // A reference, since the voices are written into the processor's own snapshot.
        auto& display = processor.display;
        // Stops at the slots the snapshot has, whatever the length of the list.
        for (size_t v = 0; v < voices.size() && v < display.keys.size(); ++v)
        {
            // Keys are stored as 0..1 over 127, so note 60 becomes 0.472; velocities already
            // arrive in that range.
            display.keys[v].store ((float) voices[v].first / 127.0f);
            display.velocities[v].store (voices[v].second);
        }
        // Stored after the voices, so a reader that goes by the count finds their values in place.
        display.count.store ((int) voices.size());
    }

    std::unique_ptr<ZoneEditor> editorOf (BrevalonProcessor& processor)
    {
        auto zones = std::make_unique<ZoneEditor> (processor, processor.parameters);
        // Live voices are then followed only when a cell asks for it, which keeps the marks the
        // same from run to run.
        zones->stopTimer();
        zones->setSize (width, height);
        return zones;
    }

    // Turns a normalised key or velocity into a point at mid-height of a row: 0 is the left end of
    // the track, 1 the right. Rows count from 0, so 1 is OSC 2 and 4 is NOISE 2. The editor must
    // have its size first.
    juce::Point<float> inRow (const ZoneEditor& zones, int layer, float value)
    {
        const auto track = zones.trackBounds();
        return { (float) track.getX() + (float) track.getWidth() * value, (float) zones.rowBounds (layer).getCentreY() };
    }

    std::unique_ptr<juce::Component> zoneEditorSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Key and velocity zones");
        auto processor = std::make_shared<BrevalonProcessor>();
        sheet->keep (processor);
        auto& tree = processor->parameters;

        // OSC 1 and SUB over everything, OSC 2 and 3 narrowed, NOISE 1 silent,
        // NOISE 2 narrow, NOISE 3 switched off.
        for (const char* id : { "osc1-on", "osc2-on", "osc3-on", "noise-on", "noise2-on", "sub-on" })
            set (tree, id, 1.0f);
        set (tree, "noise3-on", 0.0f);
        set (tree, "osc2-key-low", 36.0f / 127.0f);
        set (tree, "osc2-key-high", 84.0f / 127.0f);
        set (tree, "osc3-key-low", 48.0f / 127.0f);
        set (tree, "osc3-key-high", 1.0f);
        // The low edge lies above the high one, so no key falls between them and the layer cannot
        // sound.
        set (tree, "noise-key-low", 0.7f);
        set (tree, "noise-key-high", 0.4f);
        // Twelve keys, 12 / 127 of the track: under 40 px even if the track filled the whole
        // width, too little for the values to fit inside.
        set (tree, "noise2-key-low", 60.0f / 127.0f);
        set (tree, "noise2-key-high", 72.0f / 127.0f);
        // The range is narrowed although the layer is off, to show how an inactive row draws one.
        set (tree, "noise3-key-low", 0.2f);
        set (tree, "noise3-key-high", 0.6f);
        set (tree, "osc2-vel-low", 0.3f);
        set (tree, "osc3-vel-high", 0.64f);
        set (tree, "noise2-vel-low", 0.5f);
        set (tree, "noise2-vel-high", 0.6f);
        // Set before any editor is made, since all of them read this one snapshot.
        play (*processor, { { 60, 0.42f }, { 64, 0.7f }, { 67, 0.9f } });

        sheet->row ("key mode: C4, E4 and G4 held");
        auto idle = editorOf (*processor);
        idle->followLiveVoices();
        sheet->add ("marks, last note", std::move (idle), Ground::drawer);

        auto hovered = editorOf (*processor);
        hovered->followLiveVoices();
        // The same 36 / 127 as osc2-key-low, so the pointer lands exactly on the edge. Move both
        // together.
        hover (*hovered, inRow (*hovered, 1, 36.0f / 127.0f));
        sheet->add ("OSC 2 low edge hovered", std::move (hovered), Ground::drawer);

        auto dragged = editorOf (*processor);
        // 0.7 lies well inside OSC 3's range of 0.378 to 1, away from both edges, so the press
        // takes hold of the body.
        dragged->mouseDown (mouseAt (*dragged, inRow (*dragged, 2, 0.7f)));
        // Dragging to the pressed point gives the dragged look without moving the range, which
        // matters because every editor here shares the parameters. No release follows, so the
        // state lasts.
        dragged->mouseDrag (mouseAt (*dragged, inRow (*dragged, 2, 0.7f)));
        sheet->add ("OSC 3 body dragged", std::move (dragged), Ground::drawer);

        auto narrow = editorOf (*processor);
        // Key 66 is the middle of 60 to 72, as far as possible from either edge.
        hover (*narrow, inRow (*narrow, 4, 66.0f / 127.0f));
        sheet->add ("narrow NOISE 2 hovered", std::move (narrow), Ground::drawer);

        sheet->row ("velocity mode");
        auto velocity = editorOf (*processor);
        // Pressed before the hover because a new editor opens in key mode; the row position then
        // stands for a velocity.
        velocity->mouseDown (mouseAt (*velocity, velocity->modeButtonBounds (1).toFloat().getCentre()));
        velocity->followLiveVoices();
        // Equals osc2-vel-low, so it meets the edge in velocity mode.
        hover (*velocity, inRow (*velocity, 1, 0.3f));
        sheet->add ("OSC 2 low edge hovered", std::move (velocity), Ground::drawer);

        auto velocityNarrow = editorOf (*processor);
        velocityNarrow->mouseDown (mouseAt (*velocityNarrow, velocityNarrow->modeButtonBounds (1).toFloat().getCentre()));
        // Midway between the velocity limits 0.5 and 0.6.
        hover (*velocityNarrow, inRow (*velocityNarrow, 4, 0.55f));
        sheet->add ("narrow NOISE 2 hovered", std::move (velocityNarrow), Ground::drawer);

        auto buttonHovered = editorOf (*processor);
        // Hovered without a press, so this editor stays in key mode.
        hover (*buttonHovered, buttonHovered->modeButtonBounds (1).toFloat().getCentre());
        sheet->add ("VEL hovered", std::move (buttonHovered), Ground::drawer);

        sheet->finish();
        return sheet;
    }

    const Register zoneEditorEntry { "zone-editor", "Key and velocity zones", zoneEditorSheet };
} // namespace
} // namespace brevalon::gallery
