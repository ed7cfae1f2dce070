/*
 * Turns a ControlSpec into one working parameter control and keeps it in step with the parameter
 * tree. The constructor copies the spec's texts, functions and numbers, looks the parameter up,
 * then builds one presentation: placeholder, named switch, switch stack, toggle, self-drawn field,
 * knob or stepper. For parameters that are not boolean, findStops first derives a list of named
 * positions, and its length together with the kind decides between knob and stepper. Follower
 * objects carry parameter changes to the widgets, while the callbacks set here handle modulation
 * drags, menus, resets and macro names. The tickers are joined last and left again in the
 * destructor.
 */
#include "ui/controls/ParameterControl.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlTickers.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Dial.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // Null becomes an empty string, so callers test one case only; the bytes are read as UTF-8.
    juce::String textOf (const char* text)
    {
        return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
    }

    // Rejects an empty text as well as null, so optional parameter IDs can be left out of a spec
    // either way.
    bool given (const char* text)
    {
        return text != nullptr && *text != 0;
    }

    // The group of a stop: its text before " · ", or the whole text.
    juce::String stopGroupOf (const juce::String& name)
    {
        // The bytes c2 b7 are the UTF-8 form of the middle dot. "Saw · Soft" gives "Saw", while
        // "Saw" has no separator and comes back whole.
        const juce::String separator = juce::String::fromUTF8 (" \xc2\xb7 ");
        const int at = name.indexOf (separator);
        return at >= 0 ? name.substring (0, at) : name;
    }

    // A stretch of neighbouring samples with the same text; first and last are sample indices,
    // both inclusive.
    struct Run
    {
        juce::String text;
        int first;
        int last;
    };
} // namespace

// Styles a caption that the caller owns and adds it to the parent. The label must stay alive as
// long as it is to be shown, since adding it passes no ownership.
void setUpCaption (juce::Component& parent, juce::Label& label, juce::String text)
{
    label.setText (std::move (text), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    // Clicks fall through to whatever lies under the caption.
    label.setInterceptsMouseClicks (false, false);
    applyControlFont (label);
    bindColour (label, juce::Label::textColourId, [] { return palette::get().textSecondary; });
    setFlag (label, props::panelLabel, true);
    label.setVisible (true);
    parent.addAndMakeVisible (label);
}

//==============================================================================
ParameterControl::ParameterControl (juce::AudioProcessorValueTreeState& stateTree, const ControlSpec& spec)
    : tree (stateTree)
{
    // An empty ID skips the lookup and leads to the placeholder, just as an unknown ID does; only
    // the unknown one is reported further down.
    const auto id = textOf (spec.parameterId);
    parameter = id.isNotEmpty() ? tree.getParameter (id) : nullptr;

    kind = spec.kind;
    captionShowsValue = spec.captionShowsValue;
    keepCaption = spec.keepCaption;
    hoverCaption = spec.hoverCaption;
    valueBar = spec.valueBar;
    centred = spec.centred;
    compact = spec.compact;
    fillPie = spec.fillPie;

    // Indexed by kind; each pair is dialStyle, then stepPreference. Preference 1 asks for a knob
    // even when named stops exist, except with dialStyle 2: kind 3 gives { 0, 1 } and becomes a
    // knob, kind 2 gives { 2, 1 } and becomes a row stepper once two stops are found.
    static constexpr std::int32_t styles[8][2] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 0, 1 }, { 1, 1 }, { 3, 2 }, { 3, 1 }, { 3, 0 } };
    if (kind >= 0 && kind < 8)
    {
        dialStyle = styles[kind][0];
        stepPreference = styles[kind][1];
    }

    // Both texts are needed; one alone is ignored, and a boolean parameter then falls through to
    // the ON/OFF toggle unless it has a switch text.
    if (spec.offText != nullptr && spec.onText != nullptr)
    {
        offText = textOf (spec.offText);
        onText = textOf (spec.onText);
    }

    if (parameter != nullptr)
    {
        // Null when the tree belongs to another kind of processor, which is why later code tests
        // the pointer before using the matrix or macro names.
        processor = dynamic_cast<BrevalonProcessor*> (&tree.processor);
        destinationId = modDestinationForParameter (parameter->getParameterID());
        destinationIndex = destinationId.isNotEmpty() ? modulationIndex (destinationId, modulationDestinations) : -1;
    }

    if (spec.textParser != nullptr)
    {
        // The parser and sync ID are captured by value, so the function does not depend on the
        // spec staying alive; the tree is held by reference and must outlive the control. While
        // the sync parameter is missing or at 0.5 or below, the answer is -1 and the parser is not
        // called.
        textParserFunction = [&t = tree, parser = spec.textParser, syncId = textOf (spec.syncParameterId)] (const juce::String& text)
        {
            if (syncId.isNotEmpty())
            {
                auto* sync = t.getParameter (syncId);
                if (sync == nullptr || ! (sync->getValue() > 0.5f))
                    return -1.0f;
            }
            return parser (text);
        };
    }

    if (spec.valueTextProvider != nullptr)
        valueTextFunction = [&t = tree, provider = spec.valueTextProvider] { return provider (t); };

    if (given (spec.syncParameterId))
        if (auto* sync = tree.getParameter (textOf (spec.syncParameterId)))
            syncFollower = std::make_unique<ParameterFollower> (*sync, [this] (float) { repaint(); });

    if (given (spec.steppedPartnerId) && spec.steppedCount > 1)
        if (auto* partner = tree.getParameter (textOf (spec.steppedPartnerId)))
        {
            steppedCount = spec.steppedCount;
            // The callback ignores its argument and reads the partner's normalised value, because
            // applyStepping compares against 0.5. No knob exists yet, so updates have no effect
            // until buildKnob asks for one.
            steppedPartnerFollower = std::make_unique<ParameterFollower> (
                *partner, [this, partner] (float) { applyStepping (partner->getValue()); });
        }

    if (spec.switchText != nullptr)
        switchText = textOf (spec.switchText);
    captionText = textOf (spec.label);
    if (spec.longTitle != nullptr)
        longTitle = textOf (spec.longTitle);

    // Caption.
    captionLabel.setText (captionShowsValue && parameter != nullptr ? parameterValueText (*parameter) : captionText,
                          juce::dontSendNotification);
    captionLabel.setJustificationType (juce::Justification::centred);
    captionLabel.setMinimumHorizontalScale (0.6f);
    applyControlFont (captionLabel);
    captionLabel.setColour (juce::Label::textColourId,
                            captionShowsValue || compact ? palette::get().textPrimary : palette::get().textSecondary);
    setFlag (captionLabel, props::panelLabel, true);
    // Only a macro caption takes clicks, since it is renamed in place; other captions let them
    // through.
    captionLabel.setInterceptsMouseClicks (spec.macroCaption, false);

    if (spec.macroCaption)
    {
        captionBelow = false;
        macroIndex = macroIndexOf (id);
        // No edit on a single click, edit on a double click, and losing the focus keeps the typed
        // text.
        captionLabel.setEditable (false, true, false);
        captionLabel.onTextChange = [this]
        {
            if (processor != nullptr && macroIndex >= 0)
            {
                // The name is stored first and then read back, so if the processor reports an
                // empty name the caption returns to the spec's label.
                processor->setMacroName (macroIndex, captionLabel.getText());
                refreshMacroCaption();
            }
        };
        refreshMacroCaption();
        // The caption takes its own clicks, so the control has to listen to it to see them as
        // well.
        captionLabel.addMouseListener (this, true);
    }
    captionLabel.setVisible (true);
    addAndMakeVisible (captionLabel);

    if (spec.captionProvider != nullptr)
    {
        const auto provider = spec.captionProvider;
        const auto label = captionText;
        // The label is captured as a copy because captionText is overwritten here; falling back to
        // captionText would show the last computed caption instead of the spec's.
        const auto compute = [this, provider, label]
        {
            auto computed = provider (tree);
            if (computed.isEmpty())
                computed = label;
            captionText = computed;
            longTitle = computed;
            captionLabel.setText (computed, juce::dontSendNotification);
        };
        // Run once by hand, so the caption is right even when there is no parameter to follow.
        compute();
        if (given (spec.captionFollowsId))
            if (auto* follow = tree.getParameter (textOf (spec.captionFollowsId)))
                captionFollower = std::make_unique<ParameterFollower> (*follow, [compute] (float) { compute(); });
    }

    // This tests the spec's label, not the computed caption, so a control without a label starts
    // hidden even if the provider returns text. buildStepper decides the visibility afresh.
    if (textOf (spec.label).isEmpty() || hoverCaption)
        captionLabel.setVisible (false);

    // Value label.
    valueLabel.setJustificationType (juce::Justification::centred);
    applyControlFont (valueLabel);
    valueLabel.setMinimumHorizontalScale (0.6f);
    bindColour (valueLabel, juce::Label::textColourId, [] { return palette::get().textPrimary; });
    setFlag (valueLabel, props::panelLabel, true);
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    valueLabel.setInterceptsMouseClicks (false, false);
    // The value label is visible to JUCE but fully transparent here; the placeholder below raises
    // the alpha to show its dashes.
    valueLabel.setAlpha (0.0f);
    addAndMakeVisible (valueLabel);

    // Without a parameter the control becomes a disabled "--". The early return means no widget is
    // built and neither ticker is joined, so other code must allow for all the child widgets being
    // null.
    if (parameter == nullptr)
    {
        if (id.isNotEmpty())
            specs::reportUnboundControl (id);
        valueLabel.setText ("--", juce::dontSendNotification);
        // An alpha of 178 out of 255 is about 70 % opacity.
        bindColour (valueLabel, juce::Label::textColourId,
                    [] { return palette::get().destructive.withAlpha ((juce::uint8) 178); });
        captionLabel.setVisible (false);
        valueLabel.setAlpha (1.0f);
        valueLabelAlpha = 1.0f;
        setEnabled (false);
        return;
    }

    // Order matters for booleans: a switch text wins over an on/off pair, and the plain toggle is
    // what remains.
    const bool isBool = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
    if (isBool && switchText.isNotEmpty())
    {
        buildNamedSwitch();
    }
    else if (isBool && onText.isNotEmpty())
    {
        switchStack = makeSwitchStack (tree, { SwitchStack::Entry { id, offText, onText } });
        addAndMakeVisible (*switchStack);
        // The stack's children receive the mouse first; listening with nested children included
        // lets the control see those events too.
        switchStack->addMouseListener (this, true);
        valueLabel.setVisible (false);
    }
    else if (isBool)
    {
        buildToggle();
    }
    else
    {
        // Must run before the choice below and before either builder, as they all read stopNames
        // and stopValues.
        findStops (spec);
        if (isSelfDrawn())
        {
            valueLabel.setVisible (false);
            setMouseCursor (kind == 6 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::UpDownResizeCursor);
        }
        else if (stopNames.size() < 2 || (stepPreference == 1 && dialStyle != 2))
        {
            // Reached with fewer than two stops, or when the kind prefers a knob. With five stops,
            // kind 3 comes here and kind 0 goes to the stepper.
            buildKnob();
        }
        else
        {
            buildStepper();
        }
    }

    if (given (spec.gateParameterId) && spec.gateCount > 1 && spec.moduleOffMask != 0)
        if (auto* gate = tree.getParameter (textOf (spec.gateParameterId)))
        {
            const int count = spec.gateCount;
            const int mask = spec.moduleOffMask;
            gateFollower = std::make_unique<ParameterFollower> (*gate, [this, gate, count, mask] (float v)
            {
                // Maps the gate's plain value to an option index. With count 4, a normalised 0.5
                // gives option 2, and 1.0 would give 4, so it is capped at 3. Bit n of the mask
                // marks option n as off: mask 4 switches the module off for option 2 only.
                const float x = juce::jlimit (0.0f, 1.0f, gate->convertTo0to1 (v));
                const int option = std::min ((int) ((float) count * x), count - 1);
                setFlag (*this, props::moduleOff, ((mask >> option) & 1) != 0);
                repaint();
            });
            // Sets the flag from the gate's present value instead of waiting for its first change.
            gateFollower->sendInitialUpdate();
        }

    // Comes after the builders, because setPlainCase can flag a stepper only once it exists.
    if (spec.plainCase)
        setPlainCase();

    captionSwapShown = captionLabel.getText();
    // Both tickers are handed this control's address, which the destructor must take back. The
    // direct tick afterwards brings the control up to date without waiting for the next one.
    ControlTicker::instance().add (this);
    GhostTicker::instance().add (this);
    tick (juce::Desktop::getMousePosition());
}

ParameterControl::~ParameterControl()
{
    // A field dragged when the control goes (the editor closed mid-drag) ends
    // its host gesture; the knob's follower ends the knob's.
    if (valueDragActive && kind == 7 && parameter != nullptr)
        parameter->endChangeGesture();
    // Leaves the tickers before the members are destroyed, so neither keeps a pointer to a control
    // that has gone.
    ControlTicker::instance().remove (this);
    GhostTicker::instance().remove (this);
    if (knob != nullptr)
        knob->removeMouseListener (this);
    if (button != nullptr)
        button->removeMouseListener (this);
    if (switchStack != nullptr)
        switchStack->removeMouseListener (this);
    captionLabel.removeMouseListener (this);
}

// A placeholder answers "<missing>" rather than an empty string, so do not use the result for a
// lookup without checking.
juce::String ParameterControl::parameterId() const
{
    return parameter != nullptr ? parameter->getParameterID() : juce::String ("<missing>");
}

void ParameterControl::setValueTextProvider (std::function<juce::String()> provider)
{
    valueTextFunction = std::move (provider);
    // The next tick makes the text again, whether or not the value moved.
    valueTextMadeFrom = -1.0f;
    repaint();
}

// Replaces the function built from the spec as a whole, including its sync check; a caller that
// still needs the check must put it in the new parser.
void ParameterControl::setTextParser (std::function<float (const juce::String&)> parser)
{
    textParserFunction = std::move (parser);
}

void ParameterControl::setPlainCase()
{
    plainCase = true;
    if (stepper != nullptr)
        setFlag (*stepper, props::plainCase, true);
    setFlag (valueLabel, props::plainCase, true);
    repaint();
}

// Derived from which child widget exists, so there is no separate state to keep in step. A bound
// control with no child widget is a field.
ParameterControl::Presentation ParameterControl::presentation() const noexcept
{
    if (parameter == nullptr)
        return Presentation::placeholder;
    if (knob != nullptr)
        return Presentation::knob;
    if (switchStack != nullptr)
        return Presentation::switchStack;
    if (button != nullptr)
        return switchText.isNotEmpty() ? Presentation::namedSwitch : Presentation::toggle;
    if (stepper != nullptr)
        return dialStyle == 2 ? Presentation::rowStepper : Presentation::stepper;
    return Presentation::field;
}

//==============================================================================
void ParameterControl::findStops (const ControlSpec& spec)
{
    // Fills two parallel lists, names and normalised values, that must stay the same length and
    // order through each step below. Both left empty means that the parameter has no usable list
    // of stops.
    stopNames.clear();
    stopValues.clear();

    hasStopFilter = spec.stopFilter != nullptr;
    if (spec.stopsProvider != nullptr)
        stopSet = spec.stopsProvider();

    if (! stopSet.groups.empty())
    {
        for (const auto& group : stopSet.groups)
            stopNames.addArray (group.labels);
        const int n = stopNames.size();
        // Each label gets the middle of an equal slice of the range: four labels give 0.125,
        // 0.375, 0.625 and 0.875.
        for (int i = 0; i < n; ++i)
            stopValues.push_back (((float) i + 0.5f) / (float) n);
    }
    else
    {
        // With no provided list, the stops are found by asking for the text at 513 even points and
        // joining equal neighbours into runs. An empty text or a fiftieth run ends the search, so
        // a percentage with 101 different texts yields no stops.
        std::vector<Run> runs;
        bool gaveUp = false;
        for (int i = 0; i <= 512 && ! gaveUp; ++i)
        {
            const auto text = parameter->getText ((float) i / 512.0f, 32);
            if (text.isEmpty())
                gaveUp = true;
            else if (! runs.empty() && runs.back().text == text)
                runs.back().last = i;
            else if (runs.size() >= 49)
                gaveUp = true;
            else
                runs.push_back ({ text, i, i });
        }
        // Each run must span at least four samples. This keeps finely graded values, whose text
        // changes every sample or two, from being taken for a list of choices.
        const bool usable = ! gaveUp && runs.size() >= 2 && runs.size() <= 48
                            && std::all_of (runs.begin(), runs.end(), [] (const Run& r) { return r.last - r.first + 1 >= 4; });
        if (usable)
            for (const auto& r : runs)
            {
                stopNames.add (r.text);
                // The middle of the run, normalised: samples 0 to 127 give 63.5 / 512, about
                // 0.124.
                stopValues.push_back ((float) (r.first + r.last) / 2.0f / 512.0f);
            }
    }

    // The choice each stop stands for, kept through the filter for the families.
    std::vector<int> choices ((size_t) stopNames.size());
    for (size_t i = 0; i < choices.size(); ++i)
        choices[i] = (int) i;

    // The filter is asked with the index in the unfiltered list. If fewer than two stops pass, the
    // result is dropped and the full list stays.
    if (spec.stopFilter != nullptr && stopNames.size() >= 2)
    {
        juce::StringArray keptNames;
        std::vector<float> keptValues;
        std::vector<int> keptChoices;
        for (int i = 0; i < stopNames.size(); ++i)
            if (spec.stopFilter (i))
            {
                keptNames.add (stopNames[i]);
                keptValues.push_back (stopValues[(size_t) i]);
                keptChoices.push_back (i);
            }
        if (keptNames.size() >= 2)
        {
            stopNames = keptNames;
            stopValues = keptValues;
            choices = keptChoices;
        }
    }

    if (spec.groupedChoices && spec.choiceFamily != nullptr && stopNames.size() >= 2)
    {
        std::vector<int> order ((size_t) stopNames.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = (int) i;
        // Sorts positions, looking up each one's unfiltered choice for its family. Choices 0, 2, 5
        // in families 1, 0, 1 end up as 2, 0, 5; the stable sort keeps 0 before 5. Values move
        // along with names, so they may no longer ascend.
        std::stable_sort (order.begin(), order.end(), [&] (int a, int b)
                          { return spec.choiceFamily (choices[(size_t) a]) < spec.choiceFamily (choices[(size_t) b]); });
        juce::StringArray names;
        std::vector<float> values;
        for (int i : order)
        {
            names.add (stopNames[i]);
            values.push_back (stopValues[(size_t) i]);
        }
        stopNames = names;
        stopValues = values;
    }

    if (spec.groupStops && stopNames.size() >= 2)
    {
        std::vector<int> order ((size_t) stopNames.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = (int) i;
        // Runs after the family sort and so takes precedence over it; being stable, it leaves the
        // family order intact inside each group.
        std::stable_sort (order.begin(), order.end(), [this] (int a, int b)
                          { return stopGroupOf (stopNames[a]).compare (stopGroupOf (stopNames[b])) < 0; });
        juce::StringArray names;
        std::vector<float> values;
        for (int i : order)
        {
            names.add (stopNames[i]);
            values.push_back (stopValues[(size_t) i]);
        }
        stopNames = names;
        stopValues = values;
    }
}

void ParameterControl::buildKnob()
{
    const bool pie = isPie();
    knob = std::make_unique<RoutableSlider>();
    dial::configureKnob (*knob, pie);
    setFlag (*knob, props::bipolar, centred);
    setFlag (*knob, props::pieDialBipolar, pie && centred);
    addAndMakeVisible (*knob);
    knob->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    knob->addMouseListener (this, true);

    // Refuses the drag unless there are a processor, a destination and a picked source. The amount
    // at the start is kept because each drag step is worked out from it and the whole distance
    // since the press, not from the previous step.
    knob->onRouteDragStart = [this] (const juce::MouseEvent&)
    {
        const auto picked = pickedModSourceName (processor);
        if (processor == nullptr || destinationId.isEmpty() || picked.isEmpty())
            return false;
        routeStartAmount = processor->matrix.getRouteAmount (picked, destinationId);
        return true;
    };
    knob->onRouteDrag = [this] (const juce::MouseEvent& e)
    {
        const auto picked = pickedModSourceName (processor);
        if (processor == nullptr || picked.isEmpty())
            return;
        const float dy = (float) juce::roundToInt (e.position.y - e.mouseDownPosition.y);
        const float amount = modAmountFromDrag (routeStartAmount, dy, 160.0f);
        processor->matrix.setRouteAmount (picked, destinationId, amount);
        // While the pointer is captured the bubble stays at the point of the press; otherwise it
        // goes with the pointer.
        const auto anchor = knob->dragPointer.isCaptured() ? knob->localPointToGlobal (knob->dragPointer.startPosition()).roundToInt()
                                                           : e.getScreenPosition();
        showRouteAmountBubble (dragBubble, processor, destinationId, picked, amount, anchor);
        repaint();
    };
    knob->onRouteDragEnd = [this] { dragBubble.reset(); };
    knob->onRightClick = [this]
    {
        // A macro knob is a modulation source, so it lists its destinations; other knobs list the
        // sources acting on them. Source IDs count from 1: index 0 is "macro1".
        if (macroIndex >= 0)
            showModSourceRouteMenu (*this, processor, "macro" + juce::String (macroIndex + 1), {});
        else
            showModDestinationRouteMenu (*this, processor, destinationId);
    };
    knob->onAltClick = [this]
    {
        // A visible caption lends its place to the typed value. A macro caption is editable and
        // has its own editor, so it is passed over and an empty rectangle is sent.
        if (captionLabel.isVisible() && ! captionLabel.isEditable())
            openTypedValue (captionLabel.getBounds());
        else
            openTypedValue ({});
    };
    knob->onCommandClick = [this] { resetToDefault(); };
    knob->onValueChange = [this] { repaint(); };

    sliderFollower = std::make_unique<SliderFollower> (*parameter, *knob);
    // The slider works in plain units, so the normalised default is converted first.
    knob->setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::ModifierKeys::altModifier);

    if (stepPreference == 1 && dialStyle != 2 && stopNames.size() >= 2)
    {
        // Filtered stops may be unevenly spaced, which a single interval cannot express, so the
        // knob gets the list itself in plain units. It is sorted because findStops may have
        // reordered it by family or group.
        if (! stopValues.empty() && stopValues.size() == (size_t) stopNames.size() && hasStopFilter)
        {
            std::vector<float> plain;
            for (float v : stopValues)
                plain.push_back (parameter->convertFrom0to1 (v));
            std::sort (plain.begin(), plain.end());
            knob->setAllowedStops (plain);
            // Moves the knob to an allowed position without notifying, so building the control
            // does not change the parameter.
            knob->setValue (nearestAllowedStop (plain, (float) knob->getValue()), juce::dontSendNotification);
        }
        else
        {
            const double lo = knob->getMinimum(), hi = knob->getMaximum();
            // Spreads the stops evenly from end to end: five stops over 0 to 1 give an interval of
            // 0.25.
            knob->setRange (lo, hi, (hi - lo) / (double) (stopNames.size() - 1));
        }
    }

    if (isPie() && ! keepCaption)
    {
        captionLabel.setVisible (false);
        valueLabel.setVisible (false);
    }

    // The knob exists only now, so the partner's state is applied here. It comes after the stop
    // interval above and replaces it.
    if (steppedPartnerFollower != nullptr)
        steppedPartnerFollower->sendInitialUpdate();
}

// Switches between stepped and smooth travel. With a steppedCount of 13 over 0 to 12, a partner
// above 0.5 gives an interval of 1; otherwise the interval is 0, which JUCE treats as continuous.
void ParameterControl::applyStepping (float partnerValue)
{
    if (knob == nullptr || steppedCount <= 1)
        return;
    const double lo = knob->getMinimum(), hi = knob->getMaximum();
    knob->setRange (lo, hi, partnerValue > 0.5f ? (hi - lo) / (double) (steppedCount - 1) : 0.0);
}

void ParameterControl::buildStepper()
{
    stepper = std::make_unique<juce::ComboBox> (juce::String());
    // The item ID is the stop index plus one, because a ComboBox uses 0 for no selection. Empty
    // names are skipped without renumbering, so an ID still leads to the right entry in
    // stopValues.
    for (int i = 0; i < stopNames.size(); ++i)
        if (stopNames[i].isNotEmpty())
            stepper->addItem (stopNames[i], i + 1);
    stepper->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*stepper);
    if (dialStyle == 2)
    {
        setFlag (*stepper, props::hideArrow, true);
        setFlag (*stepper, props::noChrome, true);
        // In the row style the combo box only holds the items and the selection; it is hidden, and
        // the follower below repaints the control instead.
        stepper->setVisible (false);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    // The combo box takes no clicks, so they reach this control.
    stepper->setInterceptsMouseClicks (false, false);

    captionLabel.setVisible (keepCaption && captionLabel.getText().isNotEmpty());
    valueLabel.setVisible (false);

    stepperFollower = std::make_unique<ParameterFollower> (*parameter, [this] (float v)
    {
        const int stop = nearestStopIndex (stopValues, parameter->convertTo0to1 (v));
        // Selects the nearest stop silently; a notification would run onChange and write the
        // snapped value back to the parameter.
        stepper->setSelectedId (stop + 1, juce::dontSendNotification);
        if (dialStyle == 2)
            repaint();
    });
    stepper->onChange = [this]
    {
        const int selected = stepper->getSelectedId();
        // Ignores ID 0, then takes one off to get back to the stop index: ID 3 writes
        // stopValues[2], converted to plain units, as one complete gesture.
        if (selected >= 1 && selected <= (int) stopValues.size())
            stepperFollower->setValueAsCompleteGesture (parameter->convertFrom0to1 (stopValues[(size_t) selected - 1]));
    };
    stepperFollower->sendInitialUpdate();
}

// Shared by the toggle and the named switch, which differ only in their text.
void ParameterControl::buildButton (const juce::String& text)
{
    button = std::make_unique<juce::TextButton> (text, juce::String());
    button->setButtonText (text);
    button->setClickingTogglesState (true);
    bindColour (*button, juce::TextButton::buttonOnColourId, [] { return palette::get().accentWarm; });
    addAndMakeVisible (*button);
    button->addMouseListener (this, true);
    buttonFollower = std::make_unique<ButtonFollower> (*parameter, *button);
    valueLabel.setVisible (false);
}

void ParameterControl::buildToggle()
{
    buildButton ({});
    auto* b = button.get();
    // The raw pointer is sound because the button owns this callback, so the two go together.
    button->onClick = [b] { b->setButtonText (b->getToggleState() ? "ON" : "OFF"); };
    // Calls the function directly, which sets the first text without clicking or toggling the
    // button.
    button->onClick();
}

// The text stays fixed here; the on state shows through the button's colour.
void ParameterControl::buildNamedSwitch()
{
    buildButton (switchText);
}

// Shows the macro's own name in the primary colour, or the spec's label in the secondary one when
// the name is empty. Text and colour are set only when they differ, so repeated calls are cheap.
void ParameterControl::refreshMacroCaption()
{
    if (processor == nullptr || macroIndex < 0)
        return;
    const auto name = processor->getMacroName (macroIndex);
    const auto shown = name.isNotEmpty() ? name : captionText;
    // A caption being edited is left alone, or a refresh would overwrite what the user is typing.
    if (captionLabel.getText() != shown && ! captionLabel.isBeingEdited())
        captionLabel.setText (shown, juce::dontSendNotification);
    const auto colour = name.isNotEmpty() ? palette::get().textPrimary : palette::get().textSecondary;
    if (captionLabel.findColour (juce::Label::textColourId) != colour)
        captionLabel.setColour (juce::Label::textColourId, colour);
}
} // namespace brevalon
