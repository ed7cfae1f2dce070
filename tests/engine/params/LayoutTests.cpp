/*
 * Builds the product's complete parameter set once and checks it from the outside, the way a host
 * would see it: creation order, parameter kinds, ranges, defaults, displayed text and typed text.
 * The fixture keeps one shared parameter holder and a map from ID to position, and the tests read
 * both through its small static helpers. Most expectations come from the tables the engine also
 * uses, while fixed numbers pin the absolute positions. Because the holder is shared by the whole
 * suite, a test that changes a value must put the default back before it ends.
 */
#include "engine/params/ChoiceLists.h"
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterLayout.h"
#include "engine/params/ParameterTables.h"
#include "engine/params/ValueText.h"
#include "support/ParameterOnlyProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace
{
using namespace brevalon;

// The state is static because the full set is built once for the suite and not once per test.
// Tests therefore see the same parameter objects, and a value left changed in one test would be
// visible to the next.
class Layout : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The holder must exist before the loop, since idAt() and at() read through it. If an ID
        // occurred twice, the later position would overwrite the earlier one and the map would end
        // up smaller than the parameter list, which the first test uses to detect duplicates.
        host = std::make_unique<test::ProductParameterHolder>();
        const auto& params = host->getParameters();
        for (int i = 0; i < params.size(); ++i)
            indexOf[idAt (i)] = i;
    }

    static void TearDownTestSuite()
    {
        // Destroys the parameters at the end of the suite, not during static destruction at
        // program exit. The map is cleared with them because its positions mean nothing without
        // the holder.
        host.reset();
        indexOf.clear();
    }

    static int count() { return host->getParameters().size(); }

    static juce::AudioProcessorParameterWithID& at (int index)
    {
        // The index must lie in 0 to count() - 1 and the parameter must carry an ID, because the
        // cast result is dereferenced at once.
        return *dynamic_cast<juce::AudioProcessorParameterWithID*> (host->getParameters()[index]);
    }

    static std::string idAt (int index) { return at (index).paramID.toStdString(); }

    static juce::AudioProcessorParameterWithID& byId (const std::string& id)
    {
        const auto found = indexOf.find (id);
        // An unknown ID records a failure with its name, then falls back to parameter 0, so the
        // caller still gets a valid reference and the rest of the test can run.
        EXPECT_NE (found, indexOf.end()) << id;
        return at (found != indexOf.end() ? found->second : 0);
    }

    static juce::AudioParameterFloat* asFloat (juce::AudioProcessorParameter& p) { return dynamic_cast<juce::AudioParameterFloat*> (&p); }
    static juce::AudioParameterBool* asSwitch (juce::AudioProcessorParameter& p) { return dynamic_cast<juce::AudioParameterBool*> (&p); }

    // The value is normalised, 0 to 1, and is passed straight to the text conversion. The
    // parameter's own value does not change, so nothing has to be restored afterwards.
    static std::string textOf (const std::string& id, float v) { return byId (id).getText (v, 0).toStdString(); }

    // The table key of a parameter's default: the effect parameter ID for a slot parameter.
    static std::string defaultKey (const std::string& id)
    {
        const juce::String s (id);
        // In "fx-slot3-delay-time" the slot digit is character 7 and the hyphen character 8, so
        // the rest from character 9 is "delay-time". The length check keeps "fx-slot1", which has
        // only 8 characters, away from the s[8] access and returns it whole.
        if (s.startsWith ("fx-slot") && s.length() >= 10 && s[8] == '-')
        {
            const auto rest = s.substring (9);
            // These three suffixes belong to the slot itself and not to an effect, so
            // "fx-slot2-lane" stays a complete key with a default row of its own.
            if (rest != "on" && rest != "note" && rest != "lane")
                return rest.toStdString();
        }
        return id;
    }

    // The step count of a parameter's range. (JUCE 7's AudioParameterFloat itself
    // reports the framework default to hosts, whatever its range.)
    static int rangeSteps (juce::AudioParameterFloat& f) { return f.juce::RangedAudioParameter::getNumSteps(); }

    static bool isParameter (const std::string& id) { return indexOf.count (id) != 0; }

    static inline std::unique_ptr<test::ProductParameterHolder> host;
    static inline std::map<std::string, int> indexOf;
};

TEST_F (Layout, CountsKindsAndKeyPositions)
{
    // The assertion stops the test at a wrong count, because the fixed positions further down
    // would then index shifted or absent entries.
    ASSERT_EQ (count(), 1767);
    EXPECT_EQ (indexOf.size(), 1767u) << "an ID is created twice";

    int floats = 0, switches = 0, choices = 0;
    for (int i = 0; i < count(); ++i)
    {
        auto& p = at (i);
        // Choices and whole numbers are also built as float parameters, so the framework's own
        // choice and int classes must not appear. A choice is recognised by having a name list,
        // and its first and last names must show at 0 and 1.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (&p), nullptr) << idAt (i);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterInt*> (&p), nullptr) << idAt (i);

        if (asFloat (p) != nullptr)
        {
            ++floats;
            EXPECT_NE (dynamic_cast<FloatParameter*> (&p), nullptr) << idAt (i);
            if (const auto* names = choiceNamesFor (p.paramID))
            {
                ++choices;
                EXPECT_EQ (p.getText (0.0f, 0), (*names)[0]) << idAt (i);
                EXPECT_EQ (p.getText (1.0f, 0), (*names)[names->size() - 1]) << idAt (i);
            }
        }
        else if (asSwitch (p) != nullptr)
        {
            ++switches;
        }
        else
        {
            ADD_FAILURE() << idAt (i) << " is neither a float nor a switch";
        }
    }

    EXPECT_EQ (floats, layoutFloatCount);
    EXPECT_EQ (switches, layoutSwitchCount);
    EXPECT_EQ (choices, layoutChoiceCount);

    // The first parameter of each builder step.
    const std::pair<int, const char*> positions[] = {
        { 0, "cutoff" },           { 5, "osc1-wave" },        { 94, "note-rate" },       { 120, "voice-count" },
        { 126, "modenv1-attack" }, { 326, "lfo1-rate" },      { 338, "arp-vel-decay" },  { 644, "mod-global-amount" },
        { 648, "fx-slot1-on" },    { 649, "fx-slot1-note" },  { 650, "fx-slot1-drive" }, { 809, "fx-slot2-on" },
        { 1614, "osc1-on" },       { 1624, "noise-rate" },    { 1766, "voice-retrigger" },
    };
    // The positions follow from the block sizes: 306 generic floats from 338 end at 644, and six
    // slots of 2 + 159 parameters from 648 end at 1614. Slot 2 therefore starts at 648 + 161 =
    // 809.
    for (const auto& [index, id] : positions)
        EXPECT_EQ (idAt (index), id) << index;
}

TEST_F (Layout, FamilyAndTableOrder)
{
    // Generic rows in table order.
    int index = 338;
    // The running index moves only on generic rows, so adding, removing or reordering one shifts
    // later host positions and fails here. The end value 644 confirms 306 such rows, counted from
    // 338.
    for (const auto& row : parameterDefaults)
    {
        if (row.generic == 1)
        {
            EXPECT_EQ (idAt (index++), row.id);
        }
    }
    EXPECT_EQ (index, 644);

    // Each slot: its two switches, then the 159 effect parameters in slot order.
    index = 648;
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        EXPECT_EQ (idAt (index++), "fx-slot" + std::to_string (s + 1) + "-on");
        EXPECT_EQ (idAt (index++), "fx-slot" + std::to_string (s + 1) + "-note");
        for (int k = 0; k < fxrack::slotParameterCount; ++k)
            EXPECT_EQ (idAt (index++), fxrack::slotParameterIdTable[s][k]);
    }
    EXPECT_EQ (index, 1614);

    // The generic switches close the layout in table order.
    index = 1767 - 97;
    // The 97 generic switches start at 1767 - 97 = 1670 and must end exactly at the parameter
    // count, which proves that nothing follows them.
    for (const auto& row : switchDefaults)
    {
        if (row.generic)
        {
            EXPECT_EQ (idAt (index++), row.id);
        }
    }
    EXPECT_EQ (index, 1767);

    // Oscillator block: 27 per oscillator, then the sub and ring controls.
    EXPECT_EQ (idAt (5 + 27), "osc2-wave");
    // With 27 controls each, oscillator 1 fills 5 to 31, oscillator 2 starts at 32, and the three
    // blocks end at 85. That puts "ring-level" at 5 + 81 = 86.
    EXPECT_EQ (idAt (5 + 26), "osc1-pitch-env-curve");
    EXPECT_EQ (idAt (5 + 81), "ring-level");
    EXPECT_EQ (idAt (93), "sub-keytrack");
    EXPECT_EQ (idAt (1617), "osc2-on");
    EXPECT_EQ (idAt (1620), "osc2-hard-sync");
    EXPECT_EQ (idAt (1666), "cc1-number");
}

TEST_F (Layout, EveryParameterCarriesItsIdAndCommonProperties)
{
    for (int i = 0; i < count(); ++i)
    {
        auto& p = at (i);
        const auto id = idAt (i);
        EXPECT_EQ (p.getVersionHint(), 1) << id;
        // The length limit of 1000 is far above any ID's length, so the name comes back uncut and
        // can be compared with the ID.
        EXPECT_EQ (p.getName (1000).toStdString(), id) << id;
        EXPECT_TRUE (p.getLabel().isEmpty()) << id;
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter) << id;
        EXPECT_TRUE (p.isAutomatable()) << id;
        EXPECT_FALSE (p.isMetaParameter()) << id;
        EXPECT_FALSE (p.isOrientationInverted()) << id;
    }
}

TEST_F (Layout, RangesAndSteps)
{
    // These IDs have no step grid. The set holds 12 names here, and the loops add 3 oscillator
    // pitches, 4 lane lengths and 6 LFO rates, which makes the 25 asserted before the walk. A
    // parameter in neither set is expected to use the fine 0.0001 grid.
    std::set<std::string> continuousIds { "cutoff", "filter2-cutoff", "filter3-cutoff", "filter4-cutoff", "unison-detune",
                                          "seq-length", "noise-rate", "noise2-rate", "noise3-rate", "noise-freq",
                                          "noise2-freq", "noise3-freq" };
    std::set<std::string> coarseIds { "seq-rate" };
    for (int n = 1; n <= 3; ++n)
    {
        continuousIds.insert ("osc" + std::to_string (n) + "-pitch");
        coarseIds.insert ("osc" + std::to_string (n) + "-split");
    }
    for (int n = 1; n <= 4; ++n)
    {
        continuousIds.insert ("lane" + std::to_string (n) + "-length");
        coarseIds.insert ("lane" + std::to_string (n) + "-rate");
    }
    for (int n = 1; n <= 6; ++n)
        continuousIds.insert ("lfo" + std::to_string (n) + "-rate");
    ASSERT_EQ (continuousIds.size(), 25u);

    for (int i = 0; i < count(); ++i)
    {
        auto* f = asFloat (at (i));
        if (f == nullptr)
            continue;

        const auto id = idAt (i);
        const auto& range = f->getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f) << id;
        EXPECT_EQ (range.end, 1.0f) << id;
        EXPECT_EQ (range.skew, 1.0f) << id;
        EXPECT_FALSE (range.symmetricSkew) << id;

        if (continuousIds.count (id) != 0)
        {
            // The step count is left unchecked here because with an interval of 0 it is the
            // framework's default and says nothing about the range.
            EXPECT_EQ (range.interval, 0.0f) << id;
        }
        else if (coarseIds.count (id) != 0)
        {
            EXPECT_EQ (range.interval, 0.01f) << id;
            // Both end points count as steps: 1 / 0.01 gives 100 intervals and so 101 values, and
            // 1 / 0.0001 gives 10001.
            EXPECT_EQ (rangeSteps (*f), 101) << id;
        }
        else
        {
            EXPECT_EQ (range.interval, 0.0001f) << id;
            EXPECT_EQ (rangeSteps (*f), 10001) << id;
        }
    }
}

TEST_F (Layout, DefaultsComeFromTheTables)
{
    for (int i = 0; i < count(); ++i)
    {
        auto& p = at (i);
        const auto id = idAt (i);
        // Slot parameters share one row per effect parameter, so the slot prefix is removed before
        // the lookup. Without that, "fx-slot1-delay-feedback" would find no row and yield the 0.5
        // fallback where 0.3 is expected.
        const auto key = defaultKey (id);

        if (asSwitch (p) != nullptr)
        {
            EXPECT_EQ (p.getDefaultValue() > 0.5f, switchDefaultFor (key.c_str())) << id;
            continue;
        }

        // The controller numbers are expected at a fixed 0, which shows as "Off", and are not
        // looked up under their own ID.
        const float expected = juce::String (id).endsWith ("-number") && juce::String (id).startsWith ("cc")
                                   ? 0.0f
                                   : defaultValueFor (key.c_str());
        // The tolerance is half a 0.0001 step, so a default rounded to the grid still passes: 8.5
        // / 43 is about 0.19767, and rounding it to 0.1977 moves it by less than 0.00003.
        EXPECT_NEAR (p.getDefaultValue(), expected, 0.00005f) << id;
        // A parameter must start at its default. On the shared holder this also fails if an
        // earlier test left a value changed.
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1.0e-7f) << id;
    }

    EXPECT_NEAR (byId ("modenv1-release").getDefaultValue(), 0.3205f, 0.00005f);
    EXPECT_NEAR (byId ("modenv2-release").getDefaultValue(), 0.2253f, 0.00005f);
    EXPECT_EQ (byId ("cutoff").getDefaultValue(), 1.0f);
    EXPECT_EQ (byId ("res").getDefaultValue(), 0.0f);
    EXPECT_NEAR (byId ("fx-slot1-delay-feedback").getDefaultValue(), 0.3f, 0.00005f);
    EXPECT_EQ (byId ("osc1-on").getDefaultValue(), 1.0f);
    EXPECT_EQ (byId ("sub-on").getDefaultValue(), 1.0f);
    EXPECT_EQ (byId ("osc2-on").getDefaultValue(), 0.0f);
    EXPECT_EQ (byId ("osc3-on").getDefaultValue(), 0.0f);
    EXPECT_EQ (byId ("voice-retrigger").getDefaultValue(), 1.0f);
    EXPECT_EQ (byId ("cc2-number").getDefaultValue(), 0.0f);
    EXPECT_EQ (byId ("cc2-number").getCurrentValueAsText(), "Off");
}

TEST_F (Layout, TextsOfTheFamilies)
{
    // Each row gives an ID, a normalised value and the exact text, so digits, signs, spacing and
    // units are all fixed. The master "eq-mid-freq" and the slot parameter of the same name share
    // a default row but end at 8 kHz and 6 kHz, so both forms are listed. The bytes \xc2\xb1 are
    // the UTF-8 plus-minus sign.
    const struct { const char* id; float v; const char* text; } texts[] = {
        { "cutoff", 0.5f, "600.0 Hz" },
        { "filter2-cutoff", 1.0f, "18.000 kHz" },
        { "res", 0.37f, "37.00" },
        { "semitones", 1.0f, "+64 st" },
        { "synth-tempo", 0.0f, "20 BPM" },
        { "osc1-wave", 0.0f, "Sine Warp" },
        { "osc2-pitch", 0.75f, "+50 st +49.50 ct" },
        { "osc3-pan", 0.0f, "100 L" },
        { "osc1-morph-rate", 0.0f, "0.5 Hz" },
        { "osc1-spread", 1.0f, "\xc2\xb1 100.00 ct" },
        { "osc2-pitch-env", 1.0f, "+24.00 ct" },
        { "osc2-pitch-env-attack", 0.5f, "223.6 ms" },
        { "osc2-xmod-source", 0.5f, "Next" },
        { "osc2-xmod-dest", 0.5f, "50.00" },
        { "sub-spread", 1.0f, "\xc2\xb1 100.00 ct" },
        { "seq-length", 1.0f, "8.00 Bars" },
        { "lane3-rate", 0.75f, "+50  x2.00" },
        { "unison-detune", 1.0f, "50.000 ct" },
        { "porta-amount", 0.0f, "1 ms" },
        { "modenv3-sustain", 0.5f, "50.00" },
        { "noise-amp-release", 1.0f, "100.00 s" },
        { "sub-amp-curve-decay", 0.005f, "Exp" },
        { "filter-keytrack", 0.5f, "Off" },
        { "master-env-decay", 0.75f, "+50" },
        { "filter3-mode", 1.0f, "Through" },
        { "lfo4-rate", 0.5f, "0.775 Hz" },
        { "lfo3-delay", 0.5f, "50.00" },
        { "filter2-attack", 0.0f, "0 ms" },
        { "eq-mid-freq", 1.0f, "8.00 kHz" },
        { "fx-slot1-eq-mid-freq", 1.0f, "6.00 kHz" },
        { "fx-slot3-delay-time", 0.5f, "100 ms" },
        { "fx-slot4-delay-mode", 1.0f, "BBD" },
        { "fx-slot2-squash-ratio", 0.75f, "4.0:1" },
        { "fx-slot6-string-decay", 0.0f, "0 ms" },
        { "voice-gain", 1.0f, "+24.0 dB" },
        { "vel-filter", 1.0f, "+3.00 oct" },
        { "sub-tune", 0.0f, "-50.00 ct" },
        { "mod-global-amount", 0.2f, "-60" },
        { "noise2-rate", 0.0f, "0.25 Hz" },
        { "noise3-freq", 1.0f, "+64.0 st" },
        { "cc4-number", 1.0f, "CC 127" },
        { "limiter-ceiling", 0.0f, "-12.00 dB" },
        { "fx-lane-b-pan", 0.75f, "50 R" },
    };
    for (const auto& t : texts)
        EXPECT_EQ (textOf (t.id, t.v), t.text) << t.id << " at " << t.v;

    EXPECT_EQ (rangeSteps (*asFloat (byId ("fx-slot3-delay-time"))), 10001);
    EXPECT_NE (asSwitch (byId ("fx-slot3-delay-sync")), nullptr);
    EXPECT_EQ (byId ("fx-slot3-delay-sync").getDefaultValue(), 0.0f);
    EXPECT_NE (asSwitch (byId ("fx-slot5-ping-pong")), nullptr);
}

TEST_F (Layout, TypedTextRoundTripsAndRefusesNonFiniteNumbers)
{
    // Parameters whose typed text is read by the framework's default conversion
    // show units that the number alone does not give back.
    const auto readsPlainNumbers = [] (const juce::String& id)
    {
        // Parameters matched here skip only the round trip of shown text. They still have to
        // refuse non-finite input.
        return (id.startsWith ("osc") && id.endsWith ("-pitch")) || (id.startsWith ("lfo") && id.endsWith ("-rate"))
               || (id.startsWith ("noise") && (id.endsWith ("-rate") || id.endsWith ("-freq")))
               || id == "limiter-ceiling" || (id.startsWith ("cc") && id.endsWith ("-number"));
    };

    for (int i = 0; i < count(); ++i)
    {
        auto& p = at (i);
        if (asFloat (p) == nullptr)
            continue;

        const auto id = p.paramID;
        // 0.37 lies away from both ends, so an infinity clamped to 1 or a NaN turned into 0 would
        // differ from the current value. Refusing input means returning that current value, which
        // is read back after the set in case the range rounded it. "1e999" is included because it
        // overflows to infinity when parsed.
        p.setValue (0.37f);
        const float current = p.getValue();

        for (const char* typed : { "nan", "inf", "-inf", "1e999" })
            EXPECT_EQ (p.getValueForText (typed), current) << id << " typed " << typed;

        if (! readsPlainNumbers (id))
        {
            for (float v : { p.getDefaultValue(), 0.37f, 0.81f })
            {
                const auto shown = p.getText (v, 0);
                // Texts are compared, not values, because the text is rounded and several values
                // can share it. The shown text is typed back in and must produce the same text
                // again.
                const auto again = p.getText (p.getValueForText (shown), 0);
                if (shown != "-100" || ! id.contains ("-curve-"))
                {
                    EXPECT_EQ (again, shown) << id << " at " << v;
                }
            }
        }

        // Restores the shared holder, since the defaults test expects values to equal defaults
        // whatever order the tests run in.
        p.setValue (p.getDefaultValue());
    }
}

TEST_F (Layout, ChoiceKeysAndDestinationsNameRealParameters)
{
    // Holds effect parameter names without a slot prefix, such as "delay-mode", because a choice
    // list may be keyed by the bare name that serves all the slots. Unused table entries are null
    // and are skipped.
    std::set<std::string> effectIds;
    for (const auto& row : fxrack::effectParameters)
        for (const char* name : row.parameter)
            if (name != nullptr)
                effectIds.insert (name);

    ASSERT_EQ (parameterChoices.size(), 146u);
    for (const auto& [key, names] : parameterChoices)
    {
        const auto k = key.toStdString();
        EXPECT_TRUE (isParameter (k) || effectIds.count (k) != 0) << k << " names no parameter";
        EXPECT_FALSE (names.isEmpty()) << k;
    }

    for (int d = 0; d < modulationDestinationCount; ++d)
    {
        const std::string parameter = modulationDestinationParameters[d];
        const std::string name = modulationDestinations[d];
        // Two kinds of destination have no layout parameter to find: "pitch", whose entry is
        // empty, and the node links.
        if (parameter.empty() || juce::String (name).startsWith ("node"))
            continue;
        EXPECT_TRUE (isParameter (parameter)) << "destination " << d << " " << name << " -> " << parameter;
    }
}
} // namespace
