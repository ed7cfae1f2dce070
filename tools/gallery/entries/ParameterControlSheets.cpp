// Gallery sheets of the parameter control in each of its kinds and states, and
// of its companions: selection panel, switch stacks, grid steppers, the value
// entry box and drag bubble, fader stacks, envelope displays and route menus.

#include "engine/processor/BrevalonProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/controls/ControlTickers.h"
#include "ui/controls/EnvelopeDisplay.h"
#include "ui/controls/FaderStack.h"
#include "ui/controls/GridStepper.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/controls/SwitchStack.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon::gallery
{
namespace
{
    using Processor = std::shared_ptr<BrevalonProcessor>;

    // One fresh processor per sheet, held by a shared pointer so that the builder can pass it to
    // the sheet's keep() and still work on it. The controls are built on its parameters, so it has
    // to live as long as they do.
    Processor makeProcessor()
    {
        auto p = std::make_shared<BrevalonProcessor>();
        // With -1 no modulation source is chosen. Cells that need one set an index just before
        // they build their control, and set -1 again when they are done.
        p->selectedModSource = -1;
        return p;
    }

    // The value is the normalised 0 to 1 position that setValueNotifyingHost() takes, not a value
    // in the parameter's own unit: 0.62 for the cutoff is 62 % of the travel. An id that the
    // processor doesn't know is skipped without a message, so a mistyped id shows up only as a
    // cell at its starting value.
    void set (BrevalonProcessor& p, const char* id, float v)
    {
        if (auto* parameter = p.parameters.getParameter (id))
            parameter->setValueNotifyingHost (v);
    }

    // Fills in just the three fields that nearly every cell needs. The others keep the defaults of
    // ControlSpec until a cell changes them on its own copy.
    ControlSpec spec (const char* id, const char* label, std::int32_t kind = 0)
    {
        ControlSpec s;
        s.parameterId = id;
        s.label = label;
        s.kind = kind;
        return s;
    }

    // A control of a size, brought to a state by a refresh (optionally with the
    // pointer over a point of it).
    std::unique_ptr<ParameterControl> control (BrevalonProcessor& p, const ControlSpec& s, int w, int h,
                                               std::optional<juce::Point<int>> pointer = std::nullopt)
    {
        auto c = std::make_unique<ParameterControl> (p.parameters, s);
        // The size comes before the refresh, since the refresh tests the pointer against the
        // control's bounds.
        c->setSize (w, h);
        // JUCE calls resized() from setSize() only if the size has changed, so this call makes
        // sure that the layout has been run whatever size the constructor left.
        c->resized();
        // The refresh takes a screen position, while callers give a point inside the control,
        // hence the added offset. At this moment the control has no parent and stands at the
        // origin, so a local (32, 30) is also (32, 30) on the screen. Without a pointer a point
        // far outside is passed, which no control of these sizes can contain.
        c->refresh (pointer.has_value() ? c->getScreenBounds().getPosition() + *pointer : juce::Point<int> (-10000, -10000));
        return c;
    }

    std::unique_ptr<juce::Component> parameterControlSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Parameter controls");
        auto processor = makeProcessor();
        // Handed over before the first control is made; the plain reference below is then used for
        // everything else in this function.
        sheet->keep (processor);
        auto& p = *processor;
        // Values are set ahead of the controls because control() refreshes each one as it is
        // built. The processor is shared by the whole sheet, so a value set for one row is still
        // there for later rows unless it is set again.
        set (p, "cutoff", 0.62f);
        set (p, "res", 0.3f);
        // The middle of the travel, the point from which a centred control measures its value.
        set (p, "osc1-pan", 0.5f);
        set (p, "filter-on", 1.0f);

        sheet->row ("knobs");
        sheet->add ("knob", control (p, spec ("cutoff", "Cutoff"), 64, 66));
        // The point (32, 30) lies close to the middle of the 64 x 66 control, well inside it,
        // which brings up the hovered state without a real mouse.
        sheet->add ("hovered: caption shows the value", control (p, spec ("res", "Res"), 64, 66, juce::Point<int> (32, 30)));
        {
            auto s = spec ("osc1-pan", "Pan");
            s.centred = true;
            sheet->add ("bipolar", control (p, s, 64, 66));
        }
        {
            // One spec serves three cells and is changed between them, so what one cell switches
            // on stays on for the next unless it is taken back. That is why centred is cleared
            // again before the filled pie, which shows a level and not a pan.
            auto s = spec ("osc1-level", "Level", 1);
            sheet->add ("pie", control (p, s, 40, 40));
            s.centred = true;
            s.parameterId = "osc1-pan";
            sheet->add ("pie, bipolar", control (p, s, 40, 40));
            s.centred = false;
            s.keepCaption = true;
            s.fillPie = true;
            s.parameterId = "osc2-level";
            sheet->add ("pie filled, caption kept", control (p, s, 56, 66));
        }
        // Kind 3 here and the default kind 0 in the steppers row use the same parameter, so the
        // two cells show one value in two forms.
        sheet->add ("stepped (4 stops)", control (p, spec ("filter-slope", "Slope", 3), 64, 66));
        {
            auto s = spec ("filter2-res", "Res");
            // The gate is a second parameter that decides whether the control's module counts as
            // off. It is set to 0 below, before the control is built, and the mask of 1 has just
            // its lowest bit set. The control's own value is 0.55, so the dimmed knob still has an
            // arc to draw.
            s.gateParameterId = "filter2-on";
            s.gateCount = 2;
            s.moduleOffMask = 1;
            set (p, "filter2-on", 0.0f);
            set (p, "filter2-res", 0.55f);
            sheet->add ("module off", control (p, s, 64, 66));
        }
        {
            auto s = spec ("filter3-res", "Res");
            set (p, "filter3-res", 0.4f);
            s.compact = true;
            s.keepCaption = true;
            sheet->add ("compact", control (p, s, 64, 66));
        }
        // Shows how a control looks when its id matches no parameter; the processor has nothing to
        // set for it.
        sheet->add ("unknown parameter", control (p, spec ("no-such-parameter", "Nothing"), 64, 66));

        sheet->row ("modulation on the ring");
        {
            // The matrix has its own names for some destinations: the parameters "cutoff" and
            // "res" are reached as "filter1-cutoff" and "filter1-res", while "osc1-level" is the
            // same in both. Using the parameter id for a route of the first two would not put it
            // where these cells need it.
            p.matrix.setRouteAmount ("velocity", "filter1-cutoff", 0.3f);
            p.selectedModSource = modSourceIndex ("velocity");
            sheet->add ("shown route", control (p, spec ("cutoff", "Cutoff"), 64, 66));
            // Routes add up on the shared matrix. With the velocity route from the cell before,
            // the cutoff now has three: 0.3, -0.25 and 0.6. Velocity is still the selected source,
            // so it is the route shown last.
            p.matrix.setRouteAmount ("lfo2", "filter1-cutoff", -0.25f);
            p.matrix.setRouteAmount ("macro1", "filter1-cutoff", 0.6f);
            sheet->add ("three routes, shown last", control (p, spec ("cutoff", "Cutoff"), 64, 66));
            p.selectedModSource = modSourceIndex ("voice-random");
            p.matrix.setRouteAmount ("voice-random", "filter1-res", 0.5f);
            sheet->add ("bipolar source", control (p, spec ("res", "Res"), 64, 66));
            // Brings this route back to zero once its cell is built, so that the later cells on
            // "res" don't carry its amount beside the routes they set themselves.
            p.matrix.setRouteAmount ("voice-random", "filter1-res", 0.0f);
            p.selectedModSource = modSourceIndex ("macro1");
            // A level of 0.85 with an amount of 0.6 would reach 1.45, past the end of the 0 to 1
            // travel, so the ring has to be cut there.
            set (p, "osc1-level", 0.85f);
            p.matrix.setRouteAmount ("macro1", "osc1-level", 0.6f);
            sheet->add ("cut at the end", control (p, spec ("osc1-level", "Level"), 64, 66));
            {
                auto ghost = control (p, spec ("cutoff", "Cutoff"), 64, 66);
                // The ticker is given the control before ownership moves to the sheet. Moving the
                // unique_ptr leaves the control at the same address, so the reference stays good.
                GhostTicker::follow (*ghost, -0.22f, 1000);
                sheet->add ("ghost of the modulated value", std::move (ghost));
            }
            {
                auto drop = control (p, spec ("osc2-level", "Level"), 64, 66);
                // Calls the drop target's handler directly, with the source's id as the
                // description, no source component and a point inside the control. No exit or drop
                // follows, so the drag highlight stays on.
                drop->itemDragEnter ({ juce::var ("lfo1"), nullptr, { 10, 10 } });
                sheet->add ("source dragged over it", std::move (drop));
            }
            // Without this the rows below would be built with macro1 still selected.
            p.selectedModSource = -1;
        }

        sheet->row ("steppers");
        sheet->add ("stepper", control (p, spec ("filter-slope", "Slope"), 110, 44));
        // The same kind of control as the cell before, at 70 px instead of 110: the width alone
        // makes the arrow go.
        sheet->add ("narrow: no arrow", control (p, spec ("filter2-slope", "Slope"), 70, 44));
        {
            auto s = spec ("filter-slope", "Slope");
            s.keepCaption = true;
            sheet->add ("caption kept", control (p, s, 110, 44));
        }
        sheet->add ("row stepper", control (p, spec ("filter3-slope", "Slope", 2), 110, 44));
        {
            auto row = control (p, spec ("filter3-slope", "Slope", 2), 110, 44);
            // The arrow's place depends on the laid-out value field, so the control is built first
            // without a pointer. Then the centre of the forward zone is worked out and a second
            // refresh puts the pointer there.
            const auto zone = selectorZones (row->valueFieldBounds()).forward.getCentre();
            row->refresh (row->getScreenBounds().getPosition() + zone);
            sheet->add ("row stepper, forward arrow hot", std::move (row));
        }
        {
            auto s = spec ("osc1-morph-type", "Morph", 2);
            // The provider hands the control its stops as a titled set of groups, in place of
            // stops read from the parameter. Each item's text starts with its group's name, which
            // lets the stepper show group and item apart.
            s.stopsProvider = []
            {
                // The item texts hold bytes above 127, and the plain char constructor of
                // juce::String is meant for ASCII, so they have to go through fromUTF8().
                const auto u = [] (const char* t) { return juce::String::fromUTF8 (t); };
                return StopSet { "Morphs", { StopGroup { "Warp", { u ("Warp \xc2\xb7 Bend"), u ("Warp \xc2\xb7 Mirror") } },
                                             StopGroup { "Sync", { u ("Sync \xc2\xb7 Hard"), u ("Sync \xc2\xb7 Window") } } } };
            };
            sheet->add ("group and item", control (p, s, 120, 30));
        }

        sheet->row ("switches");
        // One switch is left off and the other turned on for the whole row. The pairs of cells
        // below differ only in which of the two parameters they show.
        set (p, "lfo1-sync", 0.0f);
        set (p, "lfo2-sync", 1.0f);
        sheet->add ("toggle off", control (p, spec ("lfo1-sync", "Sync"), 64, 44));
        sheet->add ("toggle on", control (p, spec ("lfo2-sync", "Sync"), 64, 44));
        {
            auto s = spec ("lfo1-sync", "");
            // The label is empty here, as the switch carries its name on its own face.
            s.switchText = "SYNC";
            sheet->add ("named switch off", control (p, s, 64, 44));
            s.parameterId = "lfo2-sync";
            sheet->add ("named switch on", control (p, s, 64, 44));
        }
        {
            auto s = spec ("lfo1-sync", "");
            // With both texts given, the switch names its two states rather than itself.
            s.offText = "Sec";
            s.onText = "Bar";
            sheet->add ("two-state off", control (p, s, 80, 44));
            s.parameterId = "lfo2-sync";
            sheet->add ("two-state on", control (p, s, 80, 44));
        }

        sheet->row ("self-drawn fields");
        sheet->add ("drag through stops", control (p, spec ("filter-slope", "Slope", 5), 80, 44));
        sheet->add ("click to step", control (p, spec ("filter2-slope", "Slope", 6), 80, 44));
        sheet->add ("drag over the range", control (p, spec ("res", "Res", 7), 80, 44));
        {
            // At 0.74 the pan lies 0.24 to one side of the middle, so the centred value bar has a
            // clear length and direction.
            set (p, "osc2-pan", 0.74f);
            auto s = spec ("osc2-pan", "Pan", 7);
            s.hoverCaption = true;
            s.valueBar = true;
            s.centred = true;
            sheet->add ("caption until hovered, value bar", control (p, s, 80, 30));
            // Same spec as the cell before; only the pointer, at the middle of the 80 x 30 field,
            // makes the difference.
            sheet->add ("hovered", control (p, s, 80, 30, juce::Point<int> (40, 15)));
        }
        {
            auto s = spec ("res", "Res", 7);
            s.compact = true;
            sheet->add ("compact chip on the drawer", control (p, s, 80, 30, juce::Point<int> (40, 15)), Ground::drawer);
        }
        {
            // These two routes go to the destination that "res" listens to. One is positive and
            // one negative, and lfo1 is the selected one, so the field has both a shown route and
            // another beside it.
            p.matrix.setRouteAmount ("lfo1", "filter1-res", 0.4f);
            p.matrix.setRouteAmount ("velocity", "filter1-res", -0.2f);
            p.selectedModSource = modSourceIndex ("lfo1");
            auto field = control (p, spec ("res", "Res", 7), 80, 44);
            GhostTicker::follow (*field, 0.18f, 1000);
            sheet->add ("routes and ghost", std::move (field));
            p.selectedModSource = -1;
        }

        sheet->row ("macro caption");
        {
            // Macro names are counted from 0, so index 0 belongs to the parameter "macro1". The
            // second macro gets no name, which shows what the caption falls back to.
            p.setMacroName (0, "Brightness");
            auto s = spec ("macro1", "Macro 1");
            s.macroCaption = true;
            sheet->add ("named macro", control (p, s, 64, 66));
            s.parameterId = "macro2";
            s.label = "Macro 2";
            sheet->add ("unnamed macro", control (p, s, 64, 66));
        }
        // Comes after the last row and cell have been added.
        sheet->finish();
        return sheet;
    }

    //==========================================================================
    // The selection panel open over a stepper.
    class SelectionScene : public juce::Component
    {
    public:
        // The stepper is there only to have something under the panel: it gives the anchor, and
        // the panel is opened by hand and not by a click on it.
        SelectionScene (BrevalonProcessor& p, bool grouped) : stepper (p.parameters, spec ("filter-slope", "Slope"))
        {
            setSize (grouped ? 300 : 170, grouped ? 150 : 130);
            addAndMakeVisible (stepper);
            stepper.setBounds (10, 10, 110, 44);
            addAndMakeVisible (panel);
            // The panel covers the whole scene and is added after the stepper, so it is drawn
            // above it. Its bounds must be set before open(), which places its content inside
            // them.
            panel.setBounds (getLocalBounds());
            // Cuts the stepper's bounds down to its value field. From (10, 10, 110, 44) the
            // intersection changes nothing, the trim gives a top of 21, and the new height of 22
            // ends the anchor at 43.
            const auto anchor = stepper.getBounds().getIntersection (getLocalBounds()).withTrimmedTop (11).withHeight (22);
            // The grouped form has three titled groups, and its current item is in the last one,
            // so that the panel has to pick a group other than the first. The two flags of that
            // group differ, which gives the one disabled item; an empty flag list singles out
            // none. The plain form passes one group without a title.
            if (grouped)
                panel.open (anchor, true, "Filter models",
                            { { "Ladder", { "Ladder 12", "Ladder 24", "Ladder Drive" }, {} },
                              { "State", { "SVF LP", "SVF BP", "SVF HP", "SVF Notch" }, {} },
                              { "Comb", { "Comb +", "Comb -" }, { true, false } } },
                            "Comb +", {}, {}, juce::Colours::transparentBlack);
            else
                panel.open (anchor, false, {}, { { {}, { "12 dB", "24 dB", "36 dB", "48 dB" }, {} } }, "24 dB", {}, {},
                            juce::Colours::transparentBlack);
            // Steps the panel as if a second had gone by since now, so that the still picture
            // shows it open and not at the start of its opening.
            panel.step (ease::clockMs() + 1000.0);
        }

        void paint (juce::Graphics& g) override { g.fillAll (palette::get().editorBackdrop); }

    private:
        ParameterControl stepper;
        SelectionPanel panel;
    };

    // A knob with its typed entry open, and a drag bubble as it shows over a drag.
    class EntryScene : public juce::Component
    {
    public:
        explicit EntryScene (BrevalonProcessor& p) : knob (p.parameters, spec ("cutoff", "Cutoff"))
        {
            setSize (150, 70);
            addAndMakeVisible (knob);
            knob.setBounds (0, 2, 64, 66);
            // Needs the knob's bounds to be set already, since the entry box is placed over the
            // caption's laid-out bounds.
            knob.openTypedValue (knob.getCaptionLabel().getBounds());
            // As show() sizes it, in the sheet instead of a window of its own.
            bubble.text = "Cutoff: " + p.parameters.getParameter ("cutoff")->getCurrentValueAsText();
            addAndMakeVisible (bubble);
            // The width is measured on the upper-case text, which can be wider than the text as
            // stored, and rounded up so that the last letter isn't cut. A text of 81.3 px gives 82
            // + 14 = 96, and the scene below becomes 68 + 96 + 4 = 168 px wide.
            const int width = (int) std::ceil (stringWidth (fonts::forRole (fonts::Field), bubble.text.toUpperCase())) + 14;
            bubble.setBounds (68, 8, width, 18);
            setSize (68 + width + 4, 70);
        }

    private:
        ParameterControl knob;
        DragValueBubble bubble;
    };

    // The rows of a route menu on the menu's backdrop.
    class RouteMenuScene : public juce::Component
    {
    public:
        explicit RouteMenuScene (BrevalonProcessor& p) : heading ("SOURCE")
        {
            // The four rows share the destination osc3-level, which no other cell of this sheet
            // uses, so the routes set here don't show up elsewhere. They are set before the rows
            // are made, with the amount first and then the transfer and the bypass on the same
            // route.
            p.matrix.setRouteAmount ("lfo1", "osc3-level", 0.45f);
            p.matrix.setRouteTransfer ("lfo1", "osc3-level", { 0.2f, 0.9f, 0.5f, -1 });
            p.matrix.setRouteAmount ("macro2", "osc3-level", -0.7f);
            p.matrix.setRouteAmount ("velocity", "osc3-level", 0.25f);
            p.matrix.setRouteBypassed ("velocity", "osc3-level", true);
            rows.push_back (std::make_unique<ModRouteRowItem> (p, "lfo1", "osc3-level", "LFO1"));
            rows.push_back (std::make_unique<ModRouteRowItem> (p, "macro2", "osc3-level", "MACRO2"));
            rows.push_back (std::make_unique<ModRouteRowItem> (p, "velocity", "osc3-level", "VELOCITY (BYPASSED)"));
            // No route from lfo3 is ever set, so this row stands for one whose route has gone.
            rows.push_back (std::make_unique<ModRouteRowItem> (p, "lfo3", "osc3-level", "LFO3 (REMOVED)"));
            addAndMakeVisible (heading);
            for (auto& r : rows)
                addAndMakeVisible (*r);
            // Last on purpose: it triggers resized(), which can only place rows that already
            // exist. The height is the heading and four rows of 24 with 8 px above and below, 131
            // in all.
            setSize (404, 8 + 19 + 4 * 24 + 8);
        }

        void resized() override
        {
            heading.setBounds (4, 8, 396, 19);
            // Starts right under the heading, at 8 + 19. The rows then stand at 27, 51, 75 and 99
            // and end at 123, which leaves the 8 px below.
            int y = 27;
            for (auto& r : rows)
            {
                r->setBounds (4, y, 396, 24);
                y += 24;
            }
        }

        void paint (juce::Graphics& g) override { getLookAndFeel().drawPopupMenuBackground (g, getWidth(), getHeight()); }

    private:
        ModRouteMenuHeading heading;
        // Held by pointer because JUCE components can't be copied or moved, and because the parent
        // keeps the address of each child.
        std::vector<std::unique_ptr<ModRouteRowItem>> rows;
    };

    std::unique_ptr<juce::Component> companionSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Control companions");
        auto processor = makeProcessor();
        sheet->keep (processor);
        auto& p = *processor;

        sheet->row ("selection panel");
        sheet->add ("open over a stepper", std::make_unique<SelectionScene> (p, false), Ground::backdrop);
        sheet->add ("grouped: the current item's group, one item disabled", std::make_unique<SelectionScene> (p, true), Ground::backdrop);

        sheet->row ("switch stacks and grid steppers");
        {
            set (p, "lfo1-sync", 1.0f);
            set (p, "lfo1-voice", 0.0f);
            auto stack = makeSwitchStack (p.parameters, { { "lfo1-sync", "Sec", "Bar" }, { "lfo1-voice", "All", "Per" },
                                                          { "lfo1-unipolar", "Bi", "Uni" } });
            // The stack is asked for its height once its rows are known, so adding a row above
            // needs no change here.
            stack->setSize (80, stack->preferredHeight());
            sheet->add ("three rows", std::move (stack));
        }
        {
            auto grid = std::make_unique<GridStepper> (p.parameters, "env-grid", "env-grid-down", "Grid");
            grid->setSize (84, 62);
            sheet->add ("envelope grid", std::move (grid));
        }
        {
            auto grid = std::make_unique<GridStepper> (p.parameters, "env-grid", "env-grid-down", "Grid");
            // Set before the size and the hover, so that both already work with a synced grid.
            grid->isSynced = [] { return true; };
            grid->setSize (84, 62);
            // Field 1 is the second one, the Y of the caption, counted from 0. Its bounds come
            // from the layout, so the size has to be set first.
            hover (*grid, grid->fieldBounds (1).getCentre().toFloat());
            sheet->add ("synced, Y hovered", std::move (grid));
        }
        {
            auto grid = std::make_unique<GridStepper> (p.parameters, "lfo1-grid", "lfo1-grid-down", "Grid");
            // These two change the layout and have to be in place before setSize() runs it.
            grid->sideBySide = true;
            grid->gap = 4;
            grid->setSize (150, 26);
            sheet->add ("LFO grid side by side", std::move (grid));
        }

        sheet->row ("value entry and drag bubble");
        sheet->add ("typed entry over the caption, bubble", std::make_unique<EntryScene> (p));

        sheet->row ("fader stacks");
        // Shared by the three cells below. The last flag marks a centred fader, which only the
        // third send has; its value of 0.5 puts it in the middle.
        const std::vector<FaderSpec> sends { { "route-sub-f1", "F1", "Send to Filter 1", false },
                                             { "route-sub-f2", "F2", "Send to Filter 2", false },
                                             { "route-sub-f3", "F3", "Send to Filter 3", true } };
        set (p, "route-sub-f1", 0.8f);
        set (p, "route-sub-f2", 0.35f);
        set (p, "route-sub-f3", 0.5f);
        {
            auto stack = std::make_unique<FaderStack> (p.parameters, sends);
            stack->setSize (84, 110);
            stack->update();
            sheet->add ("three sends, the last centred", std::move (stack));
        }
        {
            // From 0.8 the first send would be taken to 1.4, which gives the overshoot. The second
            // goes down from 0.35 to 0.05 and stays inside the range.
            p.matrix.setRouteAmount ("lfo1", "route-sub-f1", 0.6f);
            p.matrix.setRouteAmount ("velocity", "route-sub-f2", -0.3f);
            p.selectedModSource = modSourceIndex ("lfo1");
            auto stack = std::make_unique<FaderStack> (p.parameters, sends);
            stack->setSize (84, 110);
            stack->update();
            // A third of the 84 px is 28, so x = 42 falls in the middle column, F2. The drag in
            // the next cell is at x = 70, in the last one.
            hover (*stack, { 42.0f, 50.0f });
            sheet->add ("routes, overshoot, F2 hovered", std::move (stack));
            p.selectedModSource = -1;
        }
        {
            auto stack = std::make_unique<FaderStack> (p.parameters, sends);
            stack->setSize (84, 110);
            stack->update();
            stack->itemDragEnter ({ juce::var ("lfo2"), nullptr, { 70, 40 } });
            sheet->add ("source dragged over F3", std::move (stack));
        }

        sheet->row ("envelope displays");
        const EnvelopeDisplaySpec envelope { "filter2-attack", "filter2-decay", "filter2-sustain", "filter2-release" };
        // Both displays below read these four, so they draw the same curve and differ only in the
        // hover.
        set (p, "filter2-attack", 0.3f);
        set (p, "filter2-decay", 0.5f);
        set (p, "filter2-sustain", 0.6f);
        set (p, "filter2-release", 0.4f);
        {
            auto display = std::make_unique<EnvelopeDisplay> (p.parameters, envelope);
            display->setSize (200, 80);
            sheet->add ("envelope", std::move (display));
        }
        {
            auto display = std::make_unique<EnvelopeDisplay> (p.parameters, envelope);
            display->setSize (200, 80);
            // Handle points follow from the display's size, so this has to come after setSize().
            hover (*display, display->handlePoint (2));
            sheet->add ("decay handle hovered", std::move (display));
        }
        {
            const EnvelopeDisplaySpec third { "filter3-attack", "filter3-decay", "filter3-sustain", "filter3-release" };
            // Only the sustain is set for this envelope; its other three stages keep their
            // starting values. The drawn nodes go into the store before the display is made.
            set (p, "filter3-sustain", 0.4f);
            p.curveStore.setEnvelopeNodes (10, { CurveNode { 0.3f, 0.55f, 0.0f, -1 }, CurveNode { 0.7f, 0.9f, 0.0f, -1 } });
            auto display = std::make_unique<EnvelopeDisplay> (p.parameters, third);
            display->setSize (200, 80);
            sheet->add ("with drawn nodes", std::move (display));
        }

        sheet->row ("route menu rows");
        sheet->add ("normal, negative, bypassed, removed", std::make_unique<RouteMenuScene> (p), Ground::backdrop);
        sheet->finish();
        return sheet;
    }

    // Built while the program's static objects are set up, so the sheet is listed without a call
    // from elsewhere. It gets the function and not a finished sheet, so no processor is made until
    // the sheet is asked for.
    const Register controlEntry { "parameter-controls", "Parameter controls", parameterControlSheet };
    const Register companionEntry { "control-companions", "Control companions", companionSheet };
} // namespace
} // namespace brevalon::gallery
