/*
 * Holds the display names of the stepped parameters in a map keyed by parameter ID, where a name's
 * position in its list is the index it labels. makeParameterChoices fills the map from fixed
 * lists, counting loops and the engine's own tables, and detail::buildParameterChoices runs it
 * once and keeps the result. choiceNamesFor looks an ID up and, for a parameter inside an effect
 * slot, falls back to the entry of the effect parameter. Reordering a list therefore relabels
 * existing indices.
 */
#include "engine/params/ChoiceLists.h"

#include "engine/modulation/Shapes.h"
#include "engine/params/ParameterTables.h"
#include "engine/voice/dsp/FilterModels.h"
#include "engine/voice/dsp/NoiseGenerator.h"
#include "engine/wavetables/WaveCatalogue.h"

namespace brevalon
{
// "Empty" is index 0 and "DRIFT" is index 25. Because the size is given, one name too many fails
// to compile, but one too few leaves a null pointer at the end, so the names and
// effectTypeNameCount have to change together.
const char* const effectTypeChoiceNames[effectTypeNameCount] = {
    "Empty",  "DRIVE", "ROTARY", "SPECTRAL", "CHORUS", "FLANGER", "PHASER", "EXCITER", "CRUSH",
    "DELAY",  "REVERB", "CONV",  "RUIN",     "PITCH",  "EQ",      "STEREO", "SQUASH",  "FILTER",
    "RING",   "RESON", "SHIFT",  "STRING",   "VOWEL",  "SUB",     "PUNCH",  "DRIFT",
};

// "Sync" is index 0 and "Harmonics" is index 18. All three oscillators take their "-morph-type"
// list from this array, so a change of order relabels the modes of each of them.
const char* const morphModeChoiceNames[morphModeNameCount] = {
    "Sync", "Bend +", "Bend -", "Bend +-", "PWM",      "Asym +", "Asym -", "Flip", "Mirror",    "Formant",
    "Clip", "Fold",   "Saturate", "Crush", "FM",       "AM",     "Ring",   "Noise", "Harmonics",
};

namespace
{
// "1" .. "n".
juce::StringArray countingList (int first, int last)
{
    // Both ends are included, so (1, 8) gives eight names and entry i reads first + i. The list
    // stays empty when last is below first.
    juce::StringArray list;
    for (int n = first; n <= last; ++n)
        list.add (juce::String (n));
    return list;
}

// The names of an engine table, in its order: the lists that are copies of
// the noise, filter-model, wave and shape tables come from those tables.
template <typename Table, typename Name>
juce::StringArray namesOf (const Table& table, Name&& nameOf)
{
    // Row i of the table becomes name i, with nothing sorted or skipped. The names go through
    // fromUTF8 because the plain const char* constructor of juce::String expects ASCII only.
    juce::StringArray list;
    for (const auto& row : table)
        list.add (juce::String::fromUTF8 (nameOf (row)));
    return list;
}

// Inserts the key or replaces its list.
void setList (ChoiceMap& map, const juce::String& id, const juce::StringArray& names)
{
    // The list set last for an ID wins, so a later section can override an earlier one or a fixed
    // entry.
    map.insert_or_assign (id, names);
}

ChoiceMap makeParameterChoices()
{
    const juce::StringArray slopes { "12 dB", "24 dB", "36 dB", "48 dB" };
    // The three noise type entries share this list, so a row added to the engine table appears in
    // all of them.
    const auto noiseTypes = namesOf (noiseTypeNames, [] (const char* name) { return name; });
    const juce::StringArray trackerSources { "Note", "Velocity", "Rel Vel", "Gate", "Inv Gate" };

    // 1. The fixed entries that the map is constructed from.
    ChoiceMap map {
        { "filter-slope", slopes },
        { "filter2-slope", slopes },
        { "filter3-slope", slopes },
        { "filter4-slope", slopes },
        { "fx-filter-slope", slopes },
        { "sub-octave", juce::StringArray { "-1 Oct", "-2 Oct", "-3 Oct", "-4 Oct", "-5 Oct" } },
        { "sub-wave", juce::StringArray { "Square", "Pulse", "Sine", "Fat Sine", "Triangle", "Saw" } },
        { "reverb-type", juce::StringArray { "Small", "Medium", "Large" } },
        { "voice-priority", juce::StringArray { "Low", "Last", "High" } },
        { "oversampling", juce::StringArray { "Off", "2x", "4x" } },
        { "chord-type", juce::StringArray { "Triad", "7th", "Sus 2", "Sus 4", "Power", "Add9", "Octave" } },
        { "chord-inversion", juce::StringArray { "Root", "1st", "2nd", "3rd", "Open" } },
        { "scale-type",
          juce::StringArray { "Chromatic", "Major", "Minor", "Dorian", "Mixolydian", "Harm Minor", "Penta", "Min Penta",
                              "Blues", "Dim" } },
        { "groove-template", juce::StringArray { "Straight", "Swing", "MPC", "Human" } },
        { "drive-type", juce::StringArray { "Soft", "Hard", "Asym", "Tube", "Tape" } },
        { "delay-mode", juce::StringArray { "Digital", "Tape", "BBD" } },
        { "ruin-mode", juce::StringArray { "Fold", "Fuzz", "Rectify" } },
        { "flanger-polarity", juce::StringArray { "Add", "Subtract" } },
        { "phaser-stages", juce::StringArray { "2", "4", "6", "8" } },
        { "shift-range", juce::StringArray { "40 Hz", "1 kHz" } },
        { "noise-type", noiseTypes },
        { "noise2-type", noiseTypes },
        { "noise3-type", noiseTypes },
        { "porta-curve", juce::StringArray { "Linear", "Exp", "S-Curve" } },
        { "track1-source", trackerSources },
        { "track2-source", trackerSources },
        { "track3-source", trackerSources },
        { "track4-source", trackerSources },
    };

    // 2. LFOs.
    const juce::StringArray lfoTriggers { "Free", "Phrase", "Note", "One Shot", "Host" };
    const juce::StringArray lfoDirections { "Fwd", "Rev", "Ping Pong" };
    // Here position and number differ by one: index 0 reads "1" and index 31 reads "32". The list
    // below has gaps, so its index 3 reads "6".
    const auto lfoGrid = countingList (1, 32);
    const juce::StringArray lfoGridDown { "2", "3", "4", "6", "8", "12", "16", "24", "32" };

    // Level counts; a count of 1 or less means no quantisation and reads "0".
    juce::StringArray lfoLevels;
    // The index is not the count: index 0 stands for 1 and reads "0", index 5 reads "6", index 6
    // reads "8" and index 7 reads "12".
    for (int levels : { 1, 2, 3, 4, 5, 6, 8, 12 })
        lfoLevels.add (levels <= 1 ? juce::String ("0") : juce::String (levels));

    // The "-wave" entry of each LFO is left to the last section, because it needs the shape names
    // collected further down.
    for (int n = 1; n <= 6; ++n)
    {
        const auto prefix = "lfo" + juce::String (n);
        setList (map, prefix + "-trigger", lfoTriggers);
        setList (map, prefix + "-direction", lfoDirections);
        setList (map, prefix + "-grid", lfoGrid);
        setList (map, prefix + "-grid-down", lfoGridDown);
        setList (map, prefix + "-levels", lfoLevels);
    }

    // 3. Filter models.
    const auto models = namesOf (filterModels, [] (const FilterModel& model) { return model.name; });
    for (const char* id : { "filter-type", "filter2-type", "filter3-type", "filter4-type", "fx-filter-type" })
        setList (map, id, models);

    // 4. Effect slots.
    const juce::StringArray effectTypes (effectTypeChoiceNames, effectTypeNameCount);
    const juce::StringArray lanes { "Series", "A", "B" };
    // Slots count from 1. The bare ID, such as "fx-slot1", selects the effect itself, so it is a
    // key of its own beside "fx-slot1-lane".
    for (int s = 1; s <= fxrack::slotCount; ++s)
    {
        const auto slot = "fx-slot" + juce::String (s);
        setList (map, slot, effectTypes);
        setList (map, slot + "-lane", lanes);
    }

    // 5. Shared lists.
    const auto oneToEight = countingList (1, 8);
    const auto waves = namesOf (waveDisplayNames, [] (const char* name) { return name; });
    juce::StringArray lfoShapes;
    for (int i = 0; i < shapes::count; ++i)
        lfoShapes.add (juce::String::fromUTF8 (shapes::name (i)));

    juce::StringArray semitoneOffsets;
    // Gives 25 names with zero in the middle: index 0 reads "-12 st", index 12 "0 st" and index 13
    // "+1 st". Only the plus is added by hand, since juce::String writes the minus itself.
    for (int s = -12; s <= 12; ++s)
        semitoneOffsets.add ((s > 0 ? "+" : "") + juce::String (s) + " st");

    juce::StringArray passCounts;
    // Only index 0 is singular: "1 pass", then "2 passes" up to "8 passes".
    for (int n = 1; n <= 8; ++n)
        passCounts.add (juce::String (n) + (n == 1 ? " pass" : " passes"));

    const juce::StringArray signatures { "3/4", "4/4", "5/4", "7/4", "6/8" };

    // 6. Oscillators.
    const juce::StringArray morphModes (morphModeChoiceNames, morphModeNameCount);
    const juce::StringArray xmodSources { "Off", "Next", "Prev" };
    const juce::StringArray unisonCurves { "Even", "Focus", "Pairs" };
    const juce::StringArray oscStarts { "Free", "Reset", "Rise" };
    for (int n = 1; n <= 3; ++n)
    {
        const auto prefix = "osc" + juce::String (n);
        setList (map, prefix + "-wave", waves);
        setList (map, prefix + "-morph-type", morphModes);
        setList (map, prefix + "-xmod-source", xmodSources);
        setList (map, prefix + "-unison", oneToEight);
        setList (map, prefix + "-curve", unisonCurves);
        setList (map, prefix + "-start", oscStarts);
    }

    // 7. Sub, voice, arpeggiator and sequencer.
    setList (map, "sub-unison", oneToEight);
    setList (map, "sub-start", juce::StringArray { "Free", "Reset" });
    setList (map, "unison-voices", oneToEight);
    // The steps are uneven and the last one is a word, so the index cannot serve as a voice count:
    // index 3 reads "32".
    setList (map, "voice-count", juce::StringArray { "4", "8", "16", "32", "64", "MAX" });
    setList (map, "morph-quality", juce::StringArray { "Off", "2x", "4x", "8x" });
    setList (map, "note-rate", juce::StringArray { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" });
    setList (map, "arp-mode",
             juce::StringArray { "Up", "Down", "Up/Down", "Up/Down x", "Converge", "Diverge", "Thumb", "Pinky", "Random",
                                 "Rand x2", "As played", "Chord" });
    setList (map, "arp-octaves", juce::StringArray { "1", "2", "3", "4" });
    // Index 3 is the neutral "1x", with the slower factors below it and the faster ones above.
    setList (map, "arp-rate-mult", juce::StringArray { "1/4x", "1/3x", "1/2x", "1x", "2x", "3x", "4x" });
    setList (map, "arp-repeats", juce::StringArray { "1", "2", "3", "4" });
    setList (map, "arp-shift", semitoneOffsets);
    setList (map, "arp-shift-cycles", passCounts);
    setList (map, "arp-shift-dir", juce::StringArray { "Up", "Down", "Up/Down", "Random" });
    setList (map, "seq-signature", signatures);
    setList (map, "seq-trigger", juce::StringArray { "Key", "Host" });

    const juce::StringArray laneTriggers { "Pattern", "Key", "Free" };
    // The key comes from the fifth column of the row, so that column must keep holding the ID that
    // takes these trigger names.
    for (const auto& lane : laneIdTable)
        setList (map, lane[4], laneTriggers);

    // 8. Envelopes: every envelope has a mode, the modulation envelopes also a trigger.
    const juce::StringArray envelopeModes { "Sustain", "Loop", "Loop Free", "Through" };
    const juce::StringArray envelopeTriggers { "Legato", "Phrase", "Note" };
    for (const auto& envelope : envelopeIdTable)
    {
        // The first column is the bare ID prefix; the hyphen is added with "-mode" and "-trigger",
        // so the table must not end it with one.
        const juce::String prefix (envelope[0]);
        setList (map, prefix + "-mode", envelopeModes);
        if (prefix.startsWith ("modenv"))
            setList (map, prefix + "-trigger", envelopeTriggers);
    }

    // 9. Envelope grid and LFO waves.
    setList (map, "env-grid",
             juce::StringArray { "5 MS", "10 MS", "25 MS", "50 MS", "100 MS", "250 MS", "500 MS", "1 S", "2 S", "5 S" });
    setList (map, "env-grid-down", juce::StringArray { "1 %", "2 %", "5 %", "10 %", "20 %", "25 %", "50 %" });
    // Name i comes from shapes::name (i), so an index into this list is also the index that
    // shapes::get and shapes::evaluate take.
    for (int n = 1; n <= 6; ++n)
        setList (map, "lfo" + juce::String (n) + "-wave", lfoShapes);

    return map;
}
} // namespace

namespace detail
{
const ChoiceMap& buildParameterChoices()
{
    // A function-local static is built by the first call, and other threads calling meanwhile wait
    // for it. That first call allocates the whole map, so it should not fall on the audio thread.
    // The reference stays valid until the program ends.
    static const ChoiceMap choices = makeParameterChoices();
    return choices;
}
} // namespace detail

// The exact search comes first so that "fx-slot2-lane" finds its own entry; cut down to "lane" it
// would be lost. For "fx-slot2-delay-mode", character 8 is the second hyphen and substring (9)
// leaves "delay-mode". The length test guards the read of character 8 and ensures that at least
// one character follows it. The result points into the map, so the caller does not own it.
const juce::StringArray* choiceNamesFor (const juce::String& parameterId)
{
    const auto& choices = parameterChoices.get();

    if (const auto exact = choices.find (parameterId); exact != choices.end())
        return &exact->second;

    // "fx-slot<digit>-<effect parameter>": the slot parameters share their
    // effect parameter's list.
    if (parameterId.startsWith ("fx-slot") && parameterId.length() >= 10 && parameterId[8] == '-')
        if (const auto effect = choices.find (parameterId.substring (9)); effect != choices.end())
            return &effect->second;

    // Null is the ordinary answer for a parameter without a name list, so callers must test for
    // it. An ID with a two-digit slot number also ends here unless it is a key itself, because
    // character 8 is then a digit.
    return nullptr;
}
} // namespace brevalon
