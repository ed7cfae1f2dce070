/*
 * Builds the plug-in's parameter layout group by group. createParameterLayout runs the add
 * functions in a fixed order on one LayoutBuilder and then takes the finished layout from it. Most
 * floats pass from addChoice or addFloatWithDefault down to addFloat, picking up their text
 * conversion and table default on the way, while switches become bool parameters. Some IDs are
 * written out here and others come from shared tables, and since parameter IDs must be unique, no
 * ID may arrive by both routes.
 */
#include "engine/params/ParameterLayout.h"

#include "engine/params/AttributeChoice.h"
#include "engine/params/ChoiceLists.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterTables.h"
#include "engine/params/ValueText.h"

#include <vector>

namespace brevalon
{
namespace
{
    const juce::NormalisableRange<float>& fine() { return steppedUnitRange; }
    const juce::NormalisableRange<float>& continuous() { return continuousUnitRange; }

    // coarseUnitRange returns by value, so one copy is kept here to give callers a reference that
    // stays valid.
    const juce::NormalisableRange<float>& coarse()
    {
        static const auto range = coarseUnitRange();
        return range;
    }

    float tableDefault (const juce::String& id) { return defaultValueFor (id.toRawUTF8()); }

    // The control brings its own hyphen: ("lfo", 2, "-rate") gives "lfo2-rate".
    juce::String numberedId (const char* module, int n, const char* control)
    {
        return juce::String (module) + juce::String (n) + control;
    }
} // namespace

// Used for the generic and effect parameters. The other groups name their range at the call, so
// "cutoff" is continuous without being in continuousRangeIds, and adding its ID there would change
// nothing.
const juce::NormalisableRange<float>& rangeForId (const juce::String& id)
{
    return continuousRangeIds.contains (id) ? continuousUnitRange : steppedUnitRange;
}

// Steps of 0.01 leave 101 positions between 0 and 1, against 10001 in steppedUnitRange.
juce::NormalisableRange<float> coarseUnitRange()
{
    return { 0.0f, 1.0f, 0.01f, 1.0f, false };
}

//==============================================================================
void LayoutBuilder::addFloat (const juce::String& id, float defaultValue,
                              const juce::AudioParameterFloatAttributes& attributes,
                              const juce::NormalisableRange<float>& range)
{
    // The ID doubles as the parameter's name. The 1 is JUCE's version hint for the parameter, not
    // part of the ID. The default is in the range's own units, which here equal the normalised
    // value because the ranges run from 0 to 1 with skew 1.
    layout.add (std::make_unique<FloatParameter> (juce::ParameterID { id, 1 }, id, range, defaultValue, attributes));
}

// The default is looked up by ID, so it is changed in the table and not at the call.
void LayoutBuilder::addFloatWithDefault (const juce::String& id, const juce::AudioParameterFloatAttributes& attributes,
                                         const juce::NormalisableRange<float>& range)
{
    addFloat (id, tableDefault (id), attributes, range);
}

// A choice is stored as a 0..1 float, and the list only supplies its text. Under
// choiceIndexFromNormalised, 0.5 selects index 2 of 4 names but index 3 of 6, so changing a list's
// length can change what a stored value selects.
void LayoutBuilder::addChoice (const juce::String& id)
{
    // Every ID handed in here has a list; a missing one would show a percentage
    // rather than an empty name.
    const auto* names = choiceNamesFor (id);
    addFloatWithDefault (id, names != nullptr ? choiceListAttributes (*names) : juce::AudioParameterFloatAttributes (percentAttributes), fine());
}

// Creates a real bool parameter, whose default comes from the switch defaults rather than the
// float table.
void LayoutBuilder::addSwitch (const juce::String& id)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id,
                                                            switchDefaultFor (id.toRawUTF8())));
}

//==============================================================================
void LayoutBuilder::addCoreParams()
{
    addFloatWithDefault ("cutoff", cutoffAttributes, continuous());
    addFloatWithDefault ("res", percentAttributes, fine());
    addFloatWithDefault ("level", percentAttributes, fine());
    addFloatWithDefault ("semitones", semitoneAttributes, fine());
    addFloatWithDefault ("synth-tempo", tempoAttributes, fine());
}

// Gives the three oscillators identical sets of float parameters. Their on, polarity and fixed
// switches are added later, in addSwitchParams.
void LayoutBuilder::addOscillatorParams()
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto p = "osc" + juce::String (n);

        addChoice (p + "-wave");
        addFloatWithDefault (p + "-level", percentAttributes, fine());
        addFloatWithDefault (p + "-pitch", pitchAttributes, continuous());
        addFloatWithDefault (p + "-position", percentAttributes, fine());
        addFloatWithDefault (p + "-pan", panAttributes, fine());
        addChoice (p + "-morph-type");
        addFloatWithDefault (p + "-morph-amount", percentAttributes, fine());
        // The limits 0.5 and 4000 go to the attributes only; the parameter itself still holds
        // 0..1.
        addFloatWithDefault (p + "-morph-rate", exponentialFrequencyAttributes (0.5f, 4000.0f), fine());
        addFloatWithDefault (p + "-morph-width", percentAttributes, fine());
        addFloatWithDefault (p + "-split", percentAttributes, coarse());

        for (const char* control : { "-jitter", "-unison", "-unison-random", "-spread", "-width", "-start", "-curve",
                                     "-xmod-source", "-xmod-depth", "-xmod-dest", "-phase", "-filter-cutoff",
                                     "-filter-mix", "-pitch-env", "-pitch-env-attack", "-pitch-env-decay",
                                     "-pitch-env-curve" })
        {
            const auto id = p + control;
            const juce::String c (control);

            // The choice list is asked first, so a control that has one is shown by name whatever
            // its suffix. The suffix tests sort out the rest, and a control matching none of them
            // is shown as a percentage.
            if (const auto* names = choiceNamesFor (id))
                addFloatWithDefault (id, choiceListAttributes (*names), fine());
            else if (c == "-spread")
                addFloatWithDefault (id, plusMinusCentsAttributes (100.0f), fine());
            else if (c == "-pitch-env")
                addFloatWithDefault (id, bipolarUnitAttributes (24.0f, " ct"), fine());
            else if (c == "-pitch-env-attack" || c == "-pitch-env-decay")
                addFloatWithDefault (id, envelopeTimeAttributes, fine());
            else
                addFloatWithDefault (id, percentAttributes, fine());
        }
    }

    addFloatWithDefault ("ring-level", percentAttributes, fine());
    addChoice ("sub-unison");
    addFloatWithDefault ("sub-spread", plusMinusCentsAttributes (100.0f), fine());
    addFloatWithDefault ("sub-width", percentAttributes, fine());
    addChoice ("sub-start");
    addFloatWithDefault ("sub-phase", percentAttributes, fine());
    addFloatWithDefault ("sub-drift", percentAttributes, fine());
    addFloatWithDefault ("sub-keytrack", percentAttributes, fine());
}

void LayoutBuilder::addArpAndSequencerParams()
{
    addChoice ("note-rate");
    addChoice ("arp-mode");
    addChoice ("arp-octaves");
    addFloatWithDefault ("arp-gate", percentAttributes, fine());
    addChoice ("arp-rate-mult");
    addChoice ("arp-repeats");
    addChoice ("arp-shift");
    addChoice ("arp-shift-cycles");
    addChoice ("arp-shift-dir");
    addFloatWithDefault ("seq-length", barsAttributes, continuous());

    // The columns are picked by position, so reordering laneIdTable would give the IDs the wrong
    // text and range without a compile error.
    for (const auto& lane : laneIdTable)
    {
        addFloatWithDefault (lane[2], rateScaleAttributes, coarse()); // "-rate"
        addFloatWithDefault (lane[3], barsAttributes, continuous());  // "-length"
        addChoice (lane[4]);                                          // "-trigger"
    }

    addFloatWithDefault ("seq-rate", rateScaleAttributes, coarse());
    addChoice ("seq-signature");
    addChoice ("seq-trigger");
    addFloatWithDefault ("seq-gate", percentAttributes, fine());
}

void LayoutBuilder::addVoiceParams()
{
    addChoice ("voice-count");
    addChoice ("morph-quality");
    addChoice ("unison-voices");
    addFloatWithDefault ("unison-detune", detuneAttributes, continuous());
    addFloatWithDefault ("unison-width", percentAttributes, fine());
    addFloatWithDefault ("porta-amount", exponentialTimeAttributes (0.001f, 10.0f), fine());
}

void LayoutBuilder::addEnvelopeParams()
{
    // The prefix comes without a trailing hyphen: "modenv1" gives "modenv1-attack" through
    // "modenv1-release".
    const auto addStages = [this] (const juce::String& prefix)
    {
        addFloatWithDefault (prefix + "-attack", envelopeTimeAttributes, fine());
        addFloatWithDefault (prefix + "-decay", envelopeTimeAttributes, fine());
        addFloatWithDefault (prefix + "-sustain", percentAttributes, fine());
        addFloatWithDefault (prefix + "-release", envelopeTimeAttributes, fine());
    };

    for (int n = 1; n <= 8; ++n)
    {
        const auto prefix = "modenv" + juce::String (n);
        addStages (prefix);
        addChoice (prefix + "-trigger");
    }

    // The filter envelopes' stages are generic parameters.
    for (const char* prefix : { "osc1-amp", "osc2-amp", "osc3-amp", "sub-amp", "noise-amp", "noise2-amp", "noise3-amp" })
        addStages (prefix);

    // Column 0 is the envelope's ID prefix. Each row yields seven parameters here and a "-sync"
    // switch in addSwitchParams. A new row does not bring attack, decay, sustain and release with
    // it; those come from the loops above or from generic rows.
    for (const auto& envelope : envelopeIdTable)
    {
        const juce::String prefix (envelope[0]);
        addFloatWithDefault (prefix + "-delay", envelopeTimeAttributes, fine());
        addFloatWithDefault (prefix + "-hold", envelopeTimeAttributes, fine());
        addFloatWithDefault (prefix + "-curve-attack", curveAttributes, fine());
        addFloatWithDefault (prefix + "-curve-decay", curveAttributes, fine());
        addFloatWithDefault (prefix + "-curve-release", curveAttributes, fine());
        addFloatWithDefault (prefix + "-keytrack", bipolarOffAttributes, fine());
        addChoice (prefix + "-mode");
    }

    for (const char* id : { "master-env-attack", "master-env-decay", "master-env-sustain", "master-env-release" })
        addFloatWithDefault (id, bipolarOffAttributes, fine());

    addChoice ("env-grid");
    addChoice ("env-grid-down");
}

// Only rate and wave are added here; the sync switches of the same six LFOs follow in
// addSwitchParams.
void LayoutBuilder::addLfoParams()
{
    for (int n = 1; n <= 6; ++n)
    {
        addFloatWithDefault (numberedId ("lfo", n, "-rate"), lfoRateAttributes, continuous());
        addChoice (numberedId ("lfo", n, "-wave"));
    }
}

void LayoutBuilder::addGenericParams()
{
    for (const auto& row : parameterDefaults)
    {
        // A row not marked 1 is left out here, though addFloatWithDefault can still read its
        // default. Marking a row whose ID is also added by name would add that ID twice.
        if (row.generic != 1)
            continue;

        const juce::String id (row.id);
        addFloat (id, row.defaultValue, attributesForId (id, false), rangeForId (id));
    }
}

void LayoutBuilder::addModulationGlobalParams()
{
    for (const char* id : { "mod-global-amount", "mod-global-min", "mod-global-max", "mod-global-curve" })
        addFloatWithDefault (id, bipolarPercentAttributes, fine());
}

// Works in two passes. The first lists the parameters of all effect types in type order; the
// second repeats that list for every slot, pairing position k with the ID in
// slotParameterIdTable[s][k]. The ID table must therefore follow the same order, type by type and
// parameter by parameter.
void LayoutBuilder::addFxSlotParams()
{
    // What a slot's parameter takes from its effect parameter is the same in
    // every slot: look it up once per position.
    struct SlotParameter
    {
        bool isSwitch = false;
        bool switchDefault = false;
        float defaultValue = 0.0f;
        juce::AudioParameterFloatAttributes attributes;
        // Points to one of the shared ranges that rangeForId returns by reference, which outlive
        // this function. It stays null for a switch, whose branch below never reads it.
        const juce::NormalisableRange<float>* range = nullptr;
    };

    std::vector<SlotParameter> positions;
    positions.reserve (fxrack::slotParameterCount);

    // Starting at 1 means type 0 adds no positions, so position 0 is the first parameter of type
    // 1.
    for (int t = 1; t < fxrack::effectTypeCount; ++t)
    {
        for (int i = 0; i < fxrack::parameterCount (t); ++i)
        {
            const char* effectId = fxrack::effectParameters[t].parameter[i];
            const juce::String g (effectId);
            SlotParameter p;

            // These two become bool parameters. Every other effect parameter stays a float, even
            // one with a list of names.
            if (g == "delay-sync" || g == "ping-pong")
            {
                p.isSwitch = true;
                p.switchDefault = switchDefaultFor (effectId);
            }
            else
            {
                // The bare effect ID is the key here, such as "delay-mode" without its slot
                // prefix, so a parameter starts at the same value in every slot.
                p.defaultValue = defaultValueFor (effectId);
                p.attributes = attributesForId (g, true);
                p.range = &rangeForId (g);
            }

            positions.push_back (std::move (p));
        }
    }

    // Slots count from 0 in the tables but from 1 in the IDs, so s = 0 adds "fx-slot1-on".
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        addSwitch (numberedId ("fx-slot", s + 1, "-on"));
        addSwitch (numberedId ("fx-slot", s + 1, "-note"));

        for (int k = 0; k < fxrack::slotParameterCount; ++k)
        {
            // The index is not checked: the parameter counts of types 1 and up must add up to at
            // least slotParameterCount.
            const auto& p = positions[(size_t) k];
            const juce::String id (fxrack::slotParameterIdTable[s][k]);

            if (p.isSwitch)
                layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id, p.switchDefault));
            else
                addFloat (id, p.defaultValue, p.attributes, *p.range);
        }
    }
}

// Adds the switches outside the FX slots, along with a few floats: the noise rates and
// frequencies, and the four controller numbers.
void LayoutBuilder::addSwitchParams()
{
    // Oscillator 2 alone has a hard sync switch, which lands between its own switches and those of
    // oscillator 3.
    for (int n = 1; n <= 3; ++n)
    {
        addSwitch (numberedId ("osc", n, "-on"));
        addSwitch (numberedId ("osc", n, "-polarity"));
        addSwitch (numberedId ("osc", n, "-fixed"));
        if (n == 2)
            addSwitch ("osc2-hard-sync");
    }

    for (const char* id : { "noise-rate", "noise2-rate", "noise3-rate" })
        addFloatWithDefault (id, noiseRateAttributes, continuous());
    for (const char* id : { "noise-freq", "noise2-freq", "noise3-freq" })
        addFloatWithDefault (id, noiseFrequencyAttributes, continuous());

    for (const char* id : { "sub-on", "voice-mono", "voice-legato", "porta-always", "synth-tempo-on", "seq-legato" })
        addSwitch (id);

    for (int n = 1; n <= 6; ++n)
    {
        addSwitch (numberedId ("lfo", n, "-sync"));
        addSwitch (numberedId ("lfo", n, "-rise-sync"));
    }

    for (const auto& envelope : envelopeIdTable)
        addSwitch (juce::String (envelope[0]) + "-sync");

    // Only a text: typed numbers are read by the framework's default conversion.
    for (int n = 1; n <= 4; ++n)
        addFloat (numberedId ("cc", n, "-number"), 0.0f, ccNumberAttributes(), fine());

    // The default is taken from the row itself, with no lookup by ID. As with the generic floats,
    // a marked row must not also be added by name.
    for (const auto& row : switchDefaults)
        if (row.generic)
            layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { row.id, 1 }, row.id, row.defaultOn));
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // JUCE numbers parameters in the order they are added, so moving one of these calls, or a line
    // inside them, shifts the index of the parameters after it.
    LayoutBuilder builder;
    builder.addCoreParams();
    builder.addOscillatorParams();
    builder.addArpAndSequencerParams();
    builder.addVoiceParams();
    builder.addEnvelopeParams();
    builder.addLfoParams();
    builder.addGenericParams();
    builder.addModulationGlobalParams();
    builder.addFxSlotParams();
    builder.addSwitchParams();
    // Taking the layout comes last, because a parameter added to the builder afterwards would not
    // be in the result.
    return builder.takeLayout();
}
} // namespace brevalon
