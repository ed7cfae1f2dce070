// Gallery sheet of the oscillator widgets: the wave selector and the morph
// field at rest, with an arrow or the name hovered, a long wave name, the
// pressed and the modulated amount, a source dragged over the amount on the
// standing and the drawer surface, the pulse of a hovered route and the
// narrowest fields; the pitch field in its three zones and in hertz, hovered
// and grabbed, with routes, modulation, a source dragged over it, the pulse
// and narrow fields whose font shrinks.

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "support/ParameterOnlyProcessor.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/entries/HoveredRouteCell.h"
#include "ui/pages/sources/MorphField.h"
#include "ui/pages/sources/OscillatorToolbar.h"
#include "ui/pages/sources/PitchField.h"

namespace brevalon::gallery
{
namespace
{
    // Widths are defaults that the helpers below let a caller replace for the narrow cells;
    // heights stay the same throughout.
    constexpr int toolbarWidth = 177, toolbarHeight = 26;
    constexpr int morphWidth = 173, morphHeight = 24;
    constexpr int pitchWidth = 144, pitchHeight = 22;

    // The value is normalised from 0 to 1, not in the parameter's own units: 0.4 asks for 40% of
    // the range. An id the tree doesn't know is skipped silently, so a mistyped one shows up only
    // as a wrong picture.
    void set (BrevalonProcessor& processor, const char* id, float value)
    {
        if (auto* p = processor.parameters.getParameter (id))
            p->setValueNotifyingHost (value);
    }

    // Returns a new widget per call, since the sheet takes ownership of what it is given. It is
    // already sized, so callers can ask for its zones at once.
    std::unique_ptr<OscillatorToolbar> toolbar (BrevalonProcessor& processor, int oscillator, int width = toolbarWidth)
    {
        auto t = std::make_unique<OscillatorToolbar> (processor.parameters, waveformDisplaySpecFor (oscillator));
        t->setSize (width, toolbarHeight);
        return t;
    }

    // The timer is stopped before the field is handed out, so the field keeps the state that the
    // sheet puts it in. The parameter ids come from the display spec of the oscillator.
    std::unique_ptr<MorphField> morph (BrevalonProcessor& processor, int oscillator, int width = morphWidth)
    {
        const auto spec = waveformDisplaySpecFor (oscillator);
        auto m = std::make_unique<MorphField> (processor.parameters, spec.morphTypeId, spec.morphAmountId);
        m->stopTimer();
        m->setSize (width, morphHeight);
        return m;
    }

    // Takes a tree instead of a processor, because the sheet shows fields of the processor's tree
    // and of a second, parameter-only one.
    std::unique_ptr<PitchField> pitchField (juce::AudioProcessorValueTreeState& tree, int oscillator,
                                            int width = pitchWidth)
    {
        const auto spec = waveformDisplaySpecFor (oscillator);
        auto f = std::make_unique<PitchField> (tree, spec.pitchId, spec.fixedId);
        f->stopTimer();
        f->setSize (width, pitchHeight);
        return f;
    }

    // Takes the pitch in integer units, as counted by pitch::unitsPerSemitone, and converts it to
    // the 0 to 1 value that the parameter expects.
    void setPitch (juce::AudioProcessorValueTreeState& tree, int oscillator, int value)
    {
        if (auto* p = tree.getParameter (waveformDisplaySpecFor (oscillator).pitchId))
            p->setValueNotifyingHost (pitch::normalisedOf (value));
    }

    // Describes a drag without running one: the source id is the description, the widget itself
    // stands as the dragged component, and the position is cut to whole pixels.
    juce::DragAndDropTarget::SourceDetails sourceAt (juce::Component& c, const juce::String& source, juce::Point<float> at)
    {
        return { source, &c, at.toInt() };
    }

    std::unique_ptr<juce::Component> oscillatorWidgetSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Oscillator widgets");
        // Shared because the widgets are built on this processor's parameters and stay in the
        // sheet after this function returns; keep() hands the sheet its own share.
        auto processor = std::make_shared<BrevalonProcessor>();
        processor->selectedModSource = -1;
        sheet->keep (processor);
        auto& p = *processor;

        // Oscillator 1 on its default wave; 2 on a long name with an amount and
        // a route; 3 on the last mode.
        set (p, "osc2-wave", 25.5f / 73.0f); // "Triangle To Square"
        // Half a step is added so that the value falls in the middle of one of nineteen equal
        // slots and not on an edge: 14.5 / 19 is about 0.763, inside slot 14 counted from 0.
        set (p, "osc2-morph-type", 14.5f / 19.0f);
        set (p, "osc2-morph-amount", 0.4f);
        // The middle of the last of the nineteen slots, about 0.974.
        set (p, "osc3-morph-type", 18.5f / 19.0f);
        set (p, "osc3-morph-amount", 1.0f);
        const auto destination = modDestinationForParameter ("osc2-morph-amount");
        // The route is in place before any oscillator 2 field is made. The same source and
        // destination are named again by the pulse cell further down.
        p.matrix.setRouteAmount ("lfo2", destination, 0.6f);

        sheet->row ("wave selector: at rest, back arrow, forward arrow and name hovered, a long name at 177, 100 and 60 px");
        sheet->add ("osc 1", toolbar (p, 1));
        auto back = toolbar (p, 1);
        // The point comes from the widget's own zones, so it follows a change of layout. The hover
        // must be set before the move below, which leaves this pointer empty.
        hover (*back, back->zones().back.toFloat().getCentre());
        sheet->add ("back arrow hovered", std::move (back));
        auto forward = toolbar (p, 1);
        hover (*forward, forward->zones().forward.toFloat().getCentre());
        sheet->add ("forward arrow hovered", std::move (forward));
        auto named = toolbar (p, 1);
        hover (*named, named->zones().text.toFloat().getCentre());
        sheet->add ("name hovered (rim)", std::move (named));
        sheet->add ("osc 2, long name", toolbar (p, 2));
        sheet->add ("100 px", toolbar (p, 2, 100));
        sheet->add ("60 px", toolbar (p, 2, 60));
        sheet->add ("on the drawer", toolbar (p, 2), Ground::drawer);

        sheet->row ("morph field: at rest, arrows and name hovered, the amount hovered and pressed");
        sheet->add ("osc 1", morph (p, 1));
        auto previous = morph (p, 1);
        hover (*previous, previous->arrowBounds (false).getCentre());
        sheet->add ("back arrow hovered", std::move (previous));
        // Oscillator 3 stands on the last mode, so this cell shows the forward arrow at the end of
        // the list.
        auto next = morph (p, 3);
        hover (*next, next->arrowBounds (true).getCentre());
        sheet->add ("forward arrow hovered", std::move (next));
        auto name = morph (p, 2);
        hover (*name, name->selectorBounds().getCentre());
        sheet->add ("name hovered (rim)", std::move (name));
        auto hovered = morph (p, 2);
        hover (*hovered, hovered->amountBounds().getCentre());
        sheet->add ("amount hovered", std::move (hovered));
        auto pressed = morph (p, 2);
        // No mouseUp follows, so the field is still in its pressed state when the sheet paints it.
        pressed->mouseDown (mouseAt (*pressed, pressed->amountBounds().getCentre()));
        sheet->add ("amount pressed", std::move (pressed));

        sheet->row ("morph field: modulated, a source over the amount, the pulse of a hovered route, narrow");
        // Written straight into the slot that modulationIndex finds for the destination. The 0.25
        // is the +25% of the next caption, and the 40% is the amount of 0.4 set above. It is
        // stored after the rows before it were built, so their fields were made without
        // modulation.
        p.matrix.globalModulation[(size_t) modulationIndex (destination, modulationDestinations)].store (0.25f);
        sheet->add ("40% modulated +25%", morph (p, 2));
        auto standing = morph (p, 2);
        // Called directly, with no matching itemDragExit, so the field stays in its drop state.
        // The fields before and after it are separate objects and aren't affected.
        standing->itemDragEnter (sourceAt (*standing, "lfo2", standing->amountBounds().getCentre()));
        sheet->add ("drop hover, standing", std::move (standing));
        auto drawer = morph (p, 2);
        drawer->itemDragEnter (sourceAt (*drawer, "lfo2", drawer->amountBounds().getCentre()));
        sheet->add ("drop hover, drawer", std::move (drawer), Ground::drawer);
        // The hovered route must name the source and destination of the route set at the top, or
        // the pulse would be shown for a route that this field doesn't have.
        sheet->add ("pulse (lfo 2 hovered)",
                    std::make_unique<HoveredRouteCell> (morph (p, 2), HoveredRoute { "lfo2", destination }));
        sheet->add ("60 px", morph (p, 2, 60));
        sheet->add ("29 px (no amount)", morph (p, 2, 29));

        // Pitch: oscillator 1 plain, 2 with a route and modulation, 3 in hertz;
        // trees of their own for further values.
        const auto pitchDestination = modDestinationForParameter ("osc2-pitch");
        // The caption reads 1200 units as 12 cents, which makes 100 units a cent.
        setPitch (p.parameters, 1, 7 * pitch::unitsPerSemitone + 1200);
        // Both parts are negative, so the value lies 95.5 cents below -3 semitones, close to -4.
        // The caption expects it to be read as -3 and -95.5, not rounded to the nearer semitone.
        setPitch (p.parameters, 2, -3 * pitch::unitsPerSemitone - 9550);
        // Switches oscillator 3 to hertz, where the pitch of 0 set next is the 440 Hz of its
        // caption.
        set (p, "osc3-fixed", 1.0f);
        setPitch (p.parameters, 3, 0);
        // A tree holds one pitch per oscillator, so showing further values at the same time needs
        // a second tree. The sheet keeps this one alive as well.
        auto other = std::make_shared<test::ProductParameterHolder>();
        sheet->keep (other);
        setPitch (other->tree, 1, 0);
        set (p, "osc1-fixed", 0.0f);
        if (auto* fixed = other->tree.getParameter ("osc2-fixed"))
            fixed->setValueNotifyingHost (1.0f);
        // At 100 units a cent, 600000 units are 60 semitones or five octaves: 440 Hz times 32
        // gives 14080 Hz.
        setPitch (other->tree, 2, 600000); // 14.08 kHz

        sheet->row ("pitch field: 0, +7 st +12 ct, -3 st -95.5 ct, 440 Hz and kHz; hovered and grabbed zones");
        sheet->add ("0", pitchField (other->tree, 1));
        sheet->add ("+7 st +12 ct", pitchField (p.parameters, 1));
        // Set before the oscillator 2 pitch fields are made, so they start out with the route.
        p.matrix.setRouteAmount ("lfo2", pitchDestination, 0.25f);
        sheet->add ("-3 st -95.5 ct, routed", pitchField (p.parameters, 2));
        sheet->add ("fixed, 440 Hz", pitchField (p.parameters, 3));
        sheet->add ("fixed, kHz", pitchField (other->tree, 2));
        // Oscillator 1 isn't fixed, so its field is shown with the three zones of semitones, cents
        // and fine. The hertz zone is shown further down on oscillator 3.
        for (const auto zone : { PitchField::Grab::semitones, PitchField::Grab::cents, PitchField::Grab::fine })
        {
            auto hoveredZone = pitchField (p.parameters, 1);
            hover (*hoveredZone, hoveredZone->zoneBounds (zone).getCentre());
            sheet->add (zone == PitchField::Grab::semitones ? "semitones hovered"
                        : zone == PitchField::Grab::cents   ? "cents hovered"
                                                            : "fine hovered",
                        std::move (hoveredZone));
        }

        sheet->row ("pitch field: grabbed, modulated, a source over it, the pulse, 90, 60 and 36 px");
        auto grabbed = pitchField (p.parameters, 1);
        // As with the morph amount, the press has no release, which leaves the cents zone grabbed.
        grabbed->mouseDown (mouseAt (*grabbed, grabbed->zoneBounds (PitchField::Grab::cents).getCentre()));
        sheet->add ("cents grabbed", std::move (grabbed));
        auto fixedGrabbed = pitchField (p.parameters, 3);
        // The hertz zone is asked of oscillator 3 because that is the one set to fixed in this
        // tree.
        fixedGrabbed->mouseDown (mouseAt (*fixedGrabbed, fixedGrabbed->zoneBounds (PitchField::Grab::hertz).getCentre()));
        sheet->add ("hertz grabbed", std::move (fixedGrabbed));
        // Stored only now, so the pitch fields above were made without modulation, while those of
        // oscillator 2 from here on have +1%.
        p.matrix.globalModulation[(size_t) modulationIndex (pitchDestination, modulationDestinations)].store (0.01f);
        auto modulatedPitch = pitchField (p.parameters, 2);
        sheet->add ("modulated (+1%)", std::move (modulatedPitch));
        auto overStanding = pitchField (p.parameters, 2);
        // A fixed point inside the field: 40 px from the left of 144, and 11 px down, half of the
        // 22 px height.
        overStanding->itemDragEnter (sourceAt (*overStanding, "lfo2", { 40.0f, 11.0f }));
        sheet->add ("drop hover, standing", std::move (overStanding));
        auto overDrawer = pitchField (p.parameters, 2);
        overDrawer->itemDragEnter (sourceAt (*overDrawer, "lfo2", { 40.0f, 11.0f }));
        sheet->add ("drop hover, drawer", std::move (overDrawer), Ground::drawer);
        sheet->add ("pulse (lfo 2 hovered)",
                    std::make_unique<HoveredRouteCell> (pitchField (p.parameters, 2), HoveredRoute { "lfo2", pitchDestination }));
        sheet->add ("90 px", pitchField (p.parameters, 2, 90));
        sheet->add ("60 px", pitchField (p.parameters, 2, 60));
        // Only the width shrinks and the height stays at 22 px, so the smaller font named in the
        // caption comes from the lack of width.
        sheet->add ("36 px (6 px font)", pitchField (p.parameters, 2, 36));

        // Called last, once the rows and cells are in place; the other sheets keep the same order.
        sheet->finish();
        return sheet;
    }

    // Passes the function itself, not a finished sheet, so the processor and widgets above aren't
    // created by this line's argument.
    const Register oscillatorWidgetEntry { "oscillator-widgets", "Oscillator widgets", oscillatorWidgetSheet };
} // namespace
} // namespace brevalon::gallery
