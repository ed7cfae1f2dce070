/*
 * Keeps a static table of captions and flags for each effect type and turns it into what the
 * rack's slots show. A type number picks a row, slotControlSpecs copies that row, gives each entry
 * its slot's parameter id, and hooks up text functions for DELAY and SHIFT. The order functions
 * return positions into those same specs, so the tables, the order lists and the parameter
 * numbering have to stay aligned. The text functions hold no state: they look their parameters up
 * in the tree on each call and read normalised values, and the division parser is the inverse of
 * the DELAY time text.
 */
#include "ui/pages/fxrack/FxControlSpecs.h"

#include "engine/effects/BusEffects.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "ui/controls/ParameterControl.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"

#include <array>
#include <cmath>
#include <span>

namespace brevalon::fxrack
{
namespace
{
    // These numbers are positions in the tables below: 9 and 20 are the places of delaySpecs and
    // shiftSpecs in specRows, 3 is Sync within the DELAY row and 1 is Range within the SHIFT row.
    // Inserting or reordering rows or entries means changing them too, along with the case labels
    // in explicitControlOrder.
    constexpr int delayType = 9, shiftType = 20;
    constexpr int delaySyncIndex = 3, shiftRangeIndex = 1;

    // The FX filter offers the eight basic models (LP .. Hi Shelf) only.
    bool basicFilterModel (int index)
    {
        // Both ends are tested, so a negative index is refused as well as 8 and above.
        return index >= 0 && index <= 7;
    }

    // One row per effect type, in the order of its parameters; captions,
    // kinds and flags only (the slot adds the ids).
    constexpr ControlSpec driveSpecs[] = {
        { .label = "Drive" },
        { .label = "Type", .kind = 3 },
        { .label = "Mix" },
        { .label = "Tone", .centred = true },
        { .label = "Output" },
        { .label = "Bias", .centred = true },
        { .label = "Lo Cut" },
        { .label = "Sag" },
        { .label = "Stereo" },
    };
    constexpr ControlSpec rotarySpecs[] = {
        { .label = "Speed" },  { .label = "Depth" },
        { .label = "Mix" },    { .label = "Balance", .centred = true },
        { .label = "Drive" },  { .label = "Accel", .centred = true },
        { .label = "Tremolo" },
    };
    constexpr ControlSpec spectralSpecs[] = {
        { .label = "Shift", .centred = true }, { .label = "Comb FB" }, { .label = "Mix" },
        { .label = "Blur" },                   { .label = "Gate" },    { .label = "Tilt", .centred = true },
    };
    constexpr ControlSpec chorusSpecs[] = {
        { .label = "Rate" }, { .label = "Depth" }, { .label = "Mix" },
        { .label = "Feedbk" }, { .label = "Width" }, { .label = "Tone" },
    };
    constexpr ControlSpec flangerSpecs[] = {
        { .label = "Rate" },  { .label = "Feedbk", .centred = true }, { .label = "Mix" },
        { .label = "Depth" }, { .label = "Width" },                   { .label = "Polarity", .kind = 3 },
    };
    constexpr ControlSpec phaserSpecs[] = {
        { .label = "Rate" },   { .label = "Depth" },  { .label = "Mix" },    { .label = "Stages", .kind = 3 },
        { .label = "Feedbk" }, { .label = "Centre" }, { .label = "Spread" },
    };
    constexpr ControlSpec exciterSpecs[] = {
        { .label = "Drive" },   { .label = "Tone", .centred = true }, { .label = "Mix" },
        { .label = "Harmncs" }, { .label = "Focus" },                 { .label = "Gate" },
    };
    constexpr ControlSpec crushSpecs[] = {
        { .label = "Bits", .kind = 3 },
        { .label = "Rate" },
        { .label = "Mix" },
        { .label = "Tone" },
    };
    // Other functions address this row by number: 0 is the time that gets the tempo text, 3 and 4
    // are the switches, and 5 to 15 are picked by mode in editorControlOrder. Entries 16 to 19 are
    // in neither of its lists. The two switches leave the caption empty and carry their wording in
    // longTitle and switchText.
    constexpr ControlSpec delaySpecs[] = {
        { .label = "Time" },
        { .label = "Feedbk" },
        { .label = "Mix" },
        { .label = "", .compact = true, .longTitle = "Sync", .switchText = "SYNC" },
        { .label = "", .compact = true, .longTitle = "Ping Pong", .switchText = "PING PONG" },
        { .label = "Pre" },
        { .label = "Width" },
        { .label = "Mode", .kind = 6, .keepCaption = true },
        { .label = "Hi Cut" },
        { .label = "Bits", .kind = 3 },
        { .label = "Diffuse" },
        { .label = "Wow" },
        { .label = "Sat" },
        { .label = "Damp" },
        { .label = "Clock" },
        { .label = "Noise" },
        { .label = "Offset R", .centred = true, .kind = 1 },
        { .label = "Fdbk R", .centred = true, .kind = 1 },
        { .label = "Cross", .kind = 1 },
        { .label = "Lo Cut", .kind = 1 },
    };
    constexpr ControlSpec reverbSpecs[] = {
        { .label = "Type", .kind = 3 }, { .label = "Size" },  { .label = "Mix" },    { .label = "Damp" },
        { .label = "Pre" },             { .label = "Width" }, { .label = "Lo Cut" },
    };
    constexpr ControlSpec convolutionSpecs[] = {
        { .label = "Size" }, { .label = "Damp" }, { .label = "Mix" }, { .label = "Pre" }, { .label = "Width" },
    };
    constexpr ControlSpec ruinSpecs[] = {
        { .label = "Drive" }, { .label = "Mode", .kind = 3 }, { .label = "Bias", .centred = true },
        { .label = "Tone" },  { .label = "Mix" },
    };
    constexpr ControlSpec pitchSpecs[] = {
        { .label = "Shift", .centred = true }, { .label = "Fine", .centred = true }, { .label = "Feedbk" },
        { .label = "Mix" },                    { .label = "Grain" },                 { .label = "Spread" },
        { .label = "Tone" },
    };
    constexpr ControlSpec eqSpecs[] = {
        { .label = "Sub" },   { .label = "Lo Hz" },                 { .label = "Lo dB", .centred = true },
        { .label = "Mid Hz" }, { .label = "Mid dB", .centred = true }, { .label = "Mid Q" },
        { .label = "Hi Hz" },  { .label = "Hi dB", .centred = true },  { .label = "Slope" },
    };
    constexpr ControlSpec stereoSpecs[] = {
        { .label = "Width" },
        { .label = "Bass Mono" },
        { .label = "Haas" },
        { .label = "Balance", .centred = true },
    };
    constexpr ControlSpec squashSpecs[] = {
        { .label = "Thresh" }, { .label = "Release" }, { .label = "Mix" },
        { .label = "Attack" }, { .label = "Ratio" },   { .label = "Output", .centred = true },
    };
    // The row stores a pointer to the predicate rather than a list of allowed models, so Type is
    // the one entry here with a stopFilter.
    constexpr ControlSpec filterSpecs[] = {
        { .label = "Type", .kind = 3, .stopFilter = &basicFilterModel },
        { .label = "Freq" },
        { .label = "Res" },
        { .label = "Slope", .kind = 3 },
        { .label = "Charactr" },
        { .label = "Mix" },
    };
    constexpr ControlSpec ringSpecs[] = {
        { .label = "Freq" }, { .label = "Shape" }, { .label = "Mix" }, { .label = "Spread" }, { .label = "Feedbk" },
    };
    constexpr ControlSpec resonSpecs[] = {
        { .label = "Freq" }, { .label = "Spread" }, { .label = "Res" }, { .label = "Tilt", .centred = true }, { .label = "Mix" },
    };
    // Freq must stay at 0 and Range at 1, because shiftFrequencyText reads the two by position and
    // slotControlSpecs attaches the text to entry 0.
    constexpr ControlSpec shiftSpecs[] = {
        { .label = "Freq", .centred = true }, { .label = "Range", .kind = 3 }, { .label = "Mix" },
        { .label = "Spread" },                { .label = "Feedbk" },
    };
    constexpr ControlSpec stringSpecs[] = {
        { .label = "Tune" }, { .label = "Decay" }, { .label = "Mix" }, { .label = "Damp" }, { .label = "Excite" },
    };
    constexpr ControlSpec vowelSpecs[] = {
        { .label = "Vowel" }, { .label = "Shift", .centred = true }, { .label = "Mix" },
        { .label = "Key Track" }, { .label = "Res" },
    };
    constexpr ControlSpec subSpecs[] = {
        { .label = "-1 Oct" }, { .label = "-2 Oct" }, { .label = "Mix" }, { .label = "Shape" }, { .label = "Track" },
    };
    constexpr ControlSpec punchSpecs[] = {
        { .label = "Attack", .centred = true },
        { .label = "Sustain", .centred = true },
        { .label = "Mix" },
        { .label = "Speed" },
    };
    constexpr ControlSpec driftSpecs[] = {
        { .label = "Depth" }, { .label = "Rate" }, { .label = "Mix" }, { .label = "Tone" }, { .label = "Width" },
    };

    // Rows by effect type; row 0 (Empty) has none.
    const std::array<std::span<const ControlSpec>, effectTypeCount> specRows {
        std::span<const ControlSpec> {}, driveSpecs, rotarySpecs, spectralSpecs, chorusSpecs, flangerSpecs,
        phaserSpecs, exciterSpecs, crushSpecs, delaySpecs, reverbSpecs, convolutionSpecs, ruinSpecs,
        pitchSpecs, eqSpecs, stereoSpecs, squashSpecs, filterSpecs, ringSpecs, resonSpecs, shiftSpecs,
        stringSpecs, vowelSpecs, subSpecs, punchSpecs, driftSpecs,
    };

    // The same 25 tables as specRows, in the same order but each under a name; the empty row 0 has
    // no entry. A new effect's table has to be added to specRows separately.
    const specs::RegisterTable registeredRows[] = {
        { "fx DRIVE", driveSpecs },   { "fx ROTARY", rotarySpecs }, { "fx SPECTRAL", spectralSpecs },
        { "fx CHORUS", chorusSpecs }, { "fx FLANGER", flangerSpecs }, { "fx PHASER", phaserSpecs },
        { "fx EXCITER", exciterSpecs }, { "fx CRUSH", crushSpecs }, { "fx DELAY", delaySpecs },
        { "fx REVERB", reverbSpecs }, { "fx CONV", convolutionSpecs }, { "fx RUIN", ruinSpecs },
        { "fx PITCH", pitchSpecs },   { "fx EQ", eqSpecs },         { "fx STEREO", stereoSpecs },
        { "fx SQUASH", squashSpecs }, { "fx FILTER", filterSpecs }, { "fx RING", ringSpecs },
        { "fx RESON", resonSpecs },   { "fx SHIFT", shiftSpecs },   { "fx STRING", stringSpecs },
        { "fx VOWEL", vowelSpecs },   { "fx SUB", subSpecs },       { "fx PUNCH", punchSpecs },
        { "fx DRIFT", driftSpecs },
    };

    // The slot-bound texts: the displayText field takes a function of the
    // tree only, so each slot has its own.
    using TextFunction = juce::String (*) (juce::AudioProcessorValueTreeState&);
    // Indexed by the zero-based slot while the function names count from 1, so entry 0 is
    // delayTimeText1. If slotCount grew past six, the entries not written out here would be null
    // pointers, so a new slot needs a new numbered function in both arrays.
    constexpr TextFunction delayTimeTexts[slotCount] { &delayTimeText1, &delayTimeText2, &delayTimeText3,
                                                       &delayTimeText4, &delayTimeText5, &delayTimeText6 };
    constexpr TextFunction shiftFrequencyTexts[slotCount] { &shiftFrequencyText1, &shiftFrequencyText2,
                                                            &shiftFrequencyText3, &shiftFrequencyText4,
                                                            &shiftFrequencyText5, &shiftFrequencyText6 };

    // Null has two causes, no id for this slot, type and index, or an id the tree doesn't hold;
    // callers treat them alike.
    juce::RangedAudioParameter* slotParameter (juce::AudioProcessorValueTreeState& tree, int slot, int type, int index)
    {
        const char* id = slotParameterId (slot, type, index);
        return id != nullptr ? tree.getParameter (id) : nullptr;
    }

    // The row of a normalised choice value of n equal bands (0 below 0).
    int bandOf (float v, int n)
    {
        // Scaling and truncating gives the band, and the outer min is for the top end: with n =
        // 16, 0.5 gives 8, but 1.0 gives 16, which is pulled back to 15. A NaN fails the
        // comparison and lands in row 0.
        return v >= 0.0f ? std::min ((int) (std::min (v, 1.0f) * (float) n), n - 1) : 0;
    }
} // namespace

std::vector<ControlSpec> effectControlSpecs (int type)
{
    // The test comes before the cast to size_t, which would turn a negative type into a huge
    // index.
    if (type <= 0 || type >= effectTypeCount)
        return {};
    const auto row = specRows[(size_t) type];
    // Returns copies of the static entries, so slotControlSpecs can fill in ids and texts without
    // touching the shared tables.
    return { row.begin(), row.end() };
}

std::vector<ControlSpec> slotControlSpecs (int slot, int type)
{
    auto specs = effectControlSpecs (type);
    // The parameter count decides the length, not the table: a longer row is cut, and a parameter
    // beyond the end of a shorter one gets a default spec without a caption from here.
    specs.resize ((size_t) parameterCount (type));
    for (int j = 0; j < (int) specs.size(); ++j)
    {
        const char* id = slotParameterId (slot, type, j);
        // A missing id is stored as an empty string, so parameterId is not null after this loop.
        specs[(size_t) j].parameterId = id != nullptr ? id : "";
    }

    // Clamps only the index into the text arrays, so slot -1 takes entry 0 and slot 9 takes entry
    // 5. The ids are still looked up with the slot as it was passed.
    const int boundSlot = juce::jlimit (0, slotCount - 1, slot);
    if (type == delayType && ! specs.empty())
    {
        auto& time = specs[0];
        // Attached whether or not sync is on; the function tests the switch at each call and
        // returns an empty text while it is off.
        time.valueTextProvider = delayTimeTexts[boundSlot];
        time.textParser = &tempoDivisionFromText;
        // The size test keeps the lookup within the type's parameters; sync may be null, and both
        // fields below then receive null.
        const char* sync = (int) specs.size() > delaySyncIndex ? slotParameterId (slot, type, delaySyncIndex) : nullptr;
        time.steppedPartnerId = sync;
        time.syncParameterId = sync;
        // Must equal the number of bands used in delayTimeText and tempoDivisionFromText, or the
        // steps of the control would no longer line up with the division names.
        time.steppedCount = 16;
    }
    else if (type == shiftType && ! specs.empty())
    {
        specs[0].valueTextProvider = shiftFrequencyTexts[boundSlot];
        // For SHIFT this field carries the Range choice rather than a sync switch: it is the
        // second parameter that the frequency text is computed from.
        specs[0].syncParameterId = slotParameterId (slot, type, shiftRangeIndex);
    }
    return specs;
}

std::vector<int> explicitControlOrder (int type)
{
    // Each list names every index of its row exactly once; an index left out would drop that
    // control from the editor. In all of them the Mix falls within the first three places:
    // SQUASH's { 0, 4, 2, 3, 1, 5 } reads Thresh, Ratio, Mix, Attack, Release, Output.
    switch (type)
    {
        case 3: return { 0, 2, 1, 3, 4, 5 };
        case 5: return { 0, 3, 2, 1, 4, 5 };
        case 12: return { 0, 1, 4, 2, 3 };
        case 13: return { 0, 1, 3, 2, 4, 5, 6 };
        case 16: return { 0, 4, 2, 3, 1, 5 };
        case 19: return { 0, 1, 4, 2, 3 };
        case 20: return { 0, 2, 1, 3, 4 };
        default: return {};
    }
}

ControlOrder editorControlOrder (int type, int delayMode)
{
    if (type == delayType)
    {
        // Time, feedback, mix, pre-delay, width and mode, then the mode's own three.
        std::vector<int> first { 0, 1, 2, 5, 6, 7 };
        // Each branch appends exactly three, so DELAY has nine controls in any mode. Saturation,
        // index 12, is shared by Tape and BBD.
        if (delayMode == 1)
            first.insert (first.end(), { 11, 12, 13 }); // Tape: wow, saturation, damping
        else if (delayMode == 2)
            first.insert (first.end(), { 14, 12, 15 }); // BBD: clock, saturation, noise
        else
            first.insert (first.end(), { 8, 9, 10 }); // Digital: high cut, bits, diffusion
        // Sync and Ping Pong go in the second list; DELAY is the one type that fills it.
        return { first, { 3, 4 } };
    }

    // An empty list means that the type has no order of its own, and control falls through to
    // plain parameter order.
    if (auto order = explicitControlOrder (type); ! order.empty())
        return { order, {} };

    std::vector<int> first;
    for (int i = 0; i < parameterCount (type); ++i)
        first.push_back (i);
    return { first, {} };
}

juce::String delayTimeText (int slot, juce::AudioProcessorValueTreeState& tree)
{
    auto* sync = slotParameter (tree, slot, delayType, delaySyncIndex);
    auto* time = slotParameter (tree, slot, delayType, 0);
    // The values are normalised, so the switch counts as on from 0.5 upwards.
    if (sync == nullptr || time == nullptr || sync->getValue() < 0.5f)
        return {};

    // The time parameter's 0 to 1 range is split into 16 equal bands, one per division; 0.28125 *
    // 16 is 4.5, so it reads entry 4.
    const auto& division = fxbus::delayDivisions[bandOf (time->getValue(), 16)];
    auto* processor = dynamic_cast<BrevalonProcessor*> (&tree.processor);
    // A tree that belongs to another processor class makes the cast null, and the text then
    // assumes 120 BPM.
    const double tempo = processor != nullptr ? processor->currentTempo() : 120.0;
    // One beat lasts 60000 / tempo milliseconds, so 0.5 beats at 90 BPM is 333.3, shown as 333.
    // The floor of 1 BPM prevents a division by zero when the tempo is 0 or negative.
    const auto ms = (int) std::lround ((double) division.beats * 60000.0 / std::max (tempo, 1.0));
    return juce::String (division.name) + "  " + juce::String (ms) + " ms";
}

juce::String delayTimeText1 (juce::AudioProcessorValueTreeState& tree) { return delayTimeText (0, tree); }
juce::String delayTimeText2 (juce::AudioProcessorValueTreeState& tree) { return delayTimeText (1, tree); }
juce::String delayTimeText3 (juce::AudioProcessorValueTreeState& tree) { return delayTimeText (2, tree); }
juce::String delayTimeText4 (juce::AudioProcessorValueTreeState& tree) { return delayTimeText (3, tree); }
juce::String delayTimeText5 (juce::AudioProcessorValueTreeState& tree) { return delayTimeText (4, tree); }
juce::String delayTimeText6 (juce::AudioProcessorValueTreeState& tree) { return delayTimeText (5, tree); }

juce::String shiftFrequencyText (int slot, juce::AudioProcessorValueTreeState& tree)
{
    auto* range = slotParameter (tree, slot, shiftType, shiftRangeIndex);
    auto* frequency = slotParameter (tree, slot, shiftType, 0);
    if (range == nullptr || frequency == nullptr)
        return {};

    const float r = range->getValue();
    // The same split as bandOf with two bands: below 0.5 the range is 40 Hz either way, from 0.5
    // it is 1000 Hz.
    const float span = r >= 0.0f && std::min ((int) (std::min (r, 1.0f) * 2.0f), 1) == 1 ? 1000.0f : 40.0f;
    // Maps 0..1 onto -span..+span with 0.5 as zero. In the 40 Hz range 0.75 gives 2 * 40 * 0.75 -
    // 40 = 20, shown as "+20.0 Hz".
    const float hz = 2.0f * span * juce::jlimit (0.0f, 1.0f, frequency->getValue()) - span;
    // Values this small would round to 0.0 at one decimal and still carry a sign, giving "+0.0 Hz"
    // or "-0.0 Hz".
    if (std::abs (hz) < 0.05f)
        return "0.0 Hz";
    // The sign is written separately and the number taken as absolute, so that positive values get
    // a plus without negative ones getting two signs.
    return (hz > 0.0f ? "+" : "-") + juce::String (std::abs (hz), 1) + " Hz";
}

juce::String shiftFrequencyText1 (juce::AudioProcessorValueTreeState& tree) { return shiftFrequencyText (0, tree); }
juce::String shiftFrequencyText2 (juce::AudioProcessorValueTreeState& tree) { return shiftFrequencyText (1, tree); }
juce::String shiftFrequencyText3 (juce::AudioProcessorValueTreeState& tree) { return shiftFrequencyText (2, tree); }
juce::String shiftFrequencyText4 (juce::AudioProcessorValueTreeState& tree) { return shiftFrequencyText (3, tree); }
juce::String shiftFrequencyText5 (juce::AudioProcessorValueTreeState& tree) { return shiftFrequencyText (4, tree); }
juce::String shiftFrequencyText6 (juce::AudioProcessorValueTreeState& tree) { return shiftFrequencyText (5, tree); }

float tempoDivisionFromText (const juce::String& text)
{
    // Trimming comes first, since a leading space would otherwise cut the word to nothing.
    // Dropping what follows the space lets the control's own text, such as "1/8  250 ms", be typed
    // back in.
    auto word = text.trim().upToFirstOccurrenceOf (" ", false, false).toUpperCase();
    // Runs after the upper-casing, so one test covers both "d" and "D"; "1/4d" becomes "1/4."
    // before the names are compared.
    if (word.endsWithChar ('D'))
        word = word.dropLastCharacters (1) + ".";
    for (int i = 0; i < 16; ++i)
        if (word == juce::String (fxbus::delayDivisions[i].name).toUpperCase())
            return ((float) i + 0.5f) / 16.0f;
    // Matches lie between 0.03125 and 0.96875, so a negative result can't be confused with one.
    return -1.0f;
}

juce::String laneWidthText (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* p = tree.getParameter (id);
    // Works from the normalised value, so 0.5 shows as 100% whatever units the parameter itself
    // uses.
    return p != nullptr ? formatPercent (p->getValue() * 200.0f, false) : juce::String();
}

juce::String laneAWidthText (juce::AudioProcessorValueTreeState& tree)
{
    return laneWidthText (tree, "fx-lane-a-width");
}

juce::String laneBWidthText (juce::AudioProcessorValueTreeState& tree)
{
    return laneWidthText (tree, "fx-lane-b-width");
}

void normaliseSpec (ControlSpec& spec)
{
    // Changes the spec in place, and other kinds keep both fields: DELAY's Mode (kind 6) and
    // Offset R (kind 1) pass through untouched.
    if (spec.kind == 0 || spec.kind == 3)
    {
        spec.styleFlag = false;
        spec.compact = true;
    }
}

void inkCaption (ParameterControl& control)
{
    if (control.presentation() != ParameterControl::Presentation::knob)
        return;
    control.captionBelow = true;
    control.getCaptionLabel().setColour (juce::Label::textColourId, palette::mutedInk());
    // Called last so that the layout runs with captionBelow already set.
    control.resized();
}
} // namespace brevalon::fxrack
