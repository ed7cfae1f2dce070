/*
 * Builds the tables of control specs for the oscillator, sub, noise and filter cards, and works
 * out the texts and wave shapes that go with them. Each card function composes parameter ids from
 * a prefix and a suffix, passes them through keepString because the specs hold plain character
 * pointers, and fills a spec with them. Gates tie a control to the choice of another parameter,
 * while text and caption providers are functions that read the parameter tree at the time they are
 * called. Providers take the tree alone, so the source number is baked into one template instance
 * for each source and picked from small arrays. Nothing here changes a parameter.
 */
#include "ui/pages/sources/SourceCardSpecs.h"

#include "engine/modulation/Curves.h"
#include "ui/controls/PickCatalogues.h"
#include "ui/shared/FilterCaptions.h"
#include "ui/lookandfeel/ComponentProps.h"

#include <cmath>

namespace brevalon
{
// The joined String is a temporary that is gone once the call returns, so the returned pointer
// relies on keepString to hold the characters. Returning the String's own character pointer would
// leave the specs dangling.
const char* keepJoined (const juce::String& prefix, const char* suffix) { return keepString (prefix + suffix); }

// Oscillator 2 into filter 3 gives "route-osc2-f3". Both numbers count from 1 and neither is
// checked here.
const char* routeOscId (int oscillator, int filter)
{
    return keepString ("route-osc" + juce::String (oscillator) + "-f" + juce::String (filter));
}

// The first source carries no number in its ids, so 1 gives "noise" and 2 gives "noise2". Zero and
// negative numbers fall back to the first source as well.
juce::String noisePrefix (int n) { return n <= 1 ? juce::String ("noise") : "noise" + juce::String (n); }

namespace
{
    // Choice bits 0..14, 17 and 18 of the morph mode: the rate does nothing there.
    constexpr std::int32_t morphRateOff = 0x7FFF | (1 << 17) | (1 << 18);
    // Bits 0..9, 14 and 18: no stereo width there.
    constexpr std::int32_t morphWidthOff = 0x3FF | (1 << 14) | (1 << 18);

    // The tree returns null for an id it does not hold, so callers test the result before reading
    // a value.
    juce::RangedAudioParameter* parameterIn (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        return tree.getParameter (id);
    }

    // Turns the source number into a template argument, which gives a function that needs only the
    // tree and can be stored as a plain function pointer.
    template <int n>
    juce::String frequencyTextOf (juce::AudioProcessorValueTreeState& tree)
    {
        return noiseFrequencyText (n, tree);
    }

    template <int n>
    juce::String rateTextOf (juce::AudioProcessorValueTreeState& tree)
    {
        return noiseRateText (n, tree);
    }

    // Source k sits at index k - 1. An index outside 0 to 2 would read past the end, which is why
    // noiseSource clamps its number before looking here.
    constexpr juce::String (*frequencyTexts[])(juce::AudioProcessorValueTreeState&) = {
        &frequencyTextOf<1>, &frequencyTextOf<2>, &frequencyTextOf<3>
    };
    constexpr juce::String (*rateTexts[])(juce::AudioProcessorValueTreeState&) = { &rateTextOf<1>, &rateTextOf<2>,
                                                                                     &rateTextOf<3> };

    template <int n>
    juce::String cutoffTextOf (juce::AudioProcessorValueTreeState& tree)
    {
        return filterCutoffVowelText (n, tree);
    }

    template <int n>
    juce::String amountCaptionOf (juce::AudioProcessorValueTreeState& tree)
    {
        return filterAmountLabel (n, tree);
    }

    // Same layout as the noise arrays, filter k at index k - 1, with filterCard doing the
    // clamping.
    constexpr juce::String (*cutoffTexts[])(juce::AudioProcessorValueTreeState&) = {
        &cutoffTextOf<1>, &cutoffTextOf<2>, &cutoffTextOf<3>
    };
    constexpr juce::String (*amountCaptions[])(juce::AudioProcessorValueTreeState&) = {
        &amountCaptionOf<1>, &amountCaptionOf<2>, &amountCaptionOf<3>
    };

    // A positive oscillator number decides the ids alone and the source name is then ignored. With
    // 0 the name is used, so "sub" gives "route-sub-f1" to "route-sub-f3". The result holds three
    // sends, in filter order.
    std::vector<FaderSpec> sendsFor (const juce::String& source, int oscillator)
    {
        std::vector<FaderSpec> sends;
        static const char* const labels[] = { "F1", "F2", "F3" };
        static const char* const titles[] = { "Send to Filter 1", "Send to Filter 2", "Send to Filter 3" };
        for (int k = 1; k <= 3; ++k)
        {
            const char* id = oscillator > 0 ? routeOscId (oscillator, k)
                                            : keepString ("route-" + source + "-f" + juce::String (k));
            sends.push_back ({ id, labels[k - 1], titles[k - 1], false });
        }
        return sends;
    }
} // namespace

namespace specs
{
    // Unlike the noise and filter cards, the number is not clamped: it goes straight into the ids,
    // so it has to be an oscillator the parameter tree knows. The control list is built first,
    // then oscillator 2 gets its extra control, and last the kinds are adjusted, so the inserted
    // control passes through that adjustment too. The mix controls are left out of it and keep
    // their kind 1.
    OscCardSpec oscCard (int n)
    {
        const auto p = "osc" + juce::String (n);
        const auto id = [&p] (const char* suffix) { return keepJoined (p, suffix); };
        const auto unison = id ("-unison");
        // Used three times: as the gate of morph rate, as the gate of morph width and as the
        // card's morph type. The gate count of 19 covers mask bits 0 to 18. Choice 10, for
        // example, has its bit set in the rate mask but not in the width mask, so only the rate is
        // off, while choice 15 is in neither mask.
        const auto morphType = id ("-morph-type");

        OscCardSpec spec;
        spec.prefix = keepString (p);
        spec.title = keepString ("OSC " + juce::String (n));
        spec.powerId = id ("-on");
        spec.mixControls = {
            { .parameterId = id ("-level"), .label = "Level", .fillPie = true },
            { .parameterId = id ("-pan"), .label = "Pan", .centred = true, .kind = 1, .fillPie = true },
            { .parameterId = id ("-phase"), .label = "Phase", .kind = 1, .fillPie = true },
            { .parameterId = id ("-filter-mix"), .label = "Pre-Mix", .kind = 1, .fillPie = true },
        };

        // Mask 0x1 has only bit 0 set, so of the eight unison choices just the first one turns the
        // control off. The spec is taken by value, changed and handed back, which lets it wrap an
        // entry inside the list below.
        const auto unisonGated = [&] (ControlSpec c)
        {
            c.gateParameterId = unison;
            c.gateCount = 8;
            c.moduleOffMask = 0x1;
            return c;
        };
        // The order here is the order of the list, and newGroup marks the entry that begins a
        // group, so moving an entry can move it into another group. Designated initialisers must
        // also follow the order in which ControlSpec declares its fields, or the code does not
        // compile.
        spec.controls = {
            { .parameterId = id ("-filter-cutoff"), .label = "Cutoff", .keepCaption = true, .newGroup = true,
              .longTitle = "Pre-Filter Cutoff" },
            { .parameterId = id ("-start"), .label = "Start", .kind = 3, .keepCaption = true, .longTitle = "Start Mode" },
            { .parameterId = id ("-polarity"), .label = "Invert", .keepCaption = true },
            { .parameterId = id ("-split"), .label = "Split", .keepCaption = true, .longTitle = "Stereo Split" },
            { .parameterId = unison, .label = "Unison", .kind = 3, .keepCaption = true, .newGroup = true },
            unisonGated ({ .parameterId = id ("-spread"), .label = "Spread", .keepCaption = true }),
            unisonGated (
                { .parameterId = id ("-unison-random"), .label = "Uni.Ran", .keepCaption = true, .longTitle = "Unison Random" }),
            unisonGated ({ .parameterId = id ("-curve"), .label = "", .kind = 6, .compact = true, .bottomRow = true }),
            unisonGated ({ .parameterId = id ("-width"),
                           .label = "Width",
                           .kind = 7,
                           .hoverCaption = true,
                           .valueBar = true,
                           .compact = true,
                           .bottomRow = true }),
            { .parameterId = id ("-jitter"), .label = "Jitter", .keepCaption = true, .longTitle = "Phase & Frame Jitter" },
            { .parameterId = id ("-pitch-env"),
              .label = "Depth",
              .centred = true,
              .keepCaption = true,
              .newGroup = true,
              .longTitle = "Pitch Env Depth" },
            { .parameterId = id ("-pitch-env-attack"), .label = "Attack", .keepCaption = true },
            { .parameterId = id ("-pitch-env-decay"), .label = "Decay", .keepCaption = true },
            { .parameterId = id ("-pitch-env-curve"), .label = "Curve", .keepCaption = true },
            { .parameterId = id ("-fixed"), .label = "Fixed", .compact = true, .bottomRow = true },
            { .parameterId = id ("-morph-rate"),
              .label = "Rate",
              .keepCaption = true,
              .newGroup = true,
              .gateParameterId = morphType,
              .gateCount = 19,
              .moduleOffMask = morphRateOff,
              .longTitle = "Morph Rate (AM & Ring)" },
            { .parameterId = id ("-morph-width"),
              .label = "Width",
              .keepCaption = true,
              .gateParameterId = morphType,
              .gateCount = 19,
              .moduleOffMask = morphWidthOff,
              .longTitle = "Morph Stereo Width" },
        };

        if (n == 2)
            for (auto it = spec.controls.begin(); it != spec.controls.end(); ++it)
                if (juce::String (it->parameterId).endsWith ("-unison"))
                {
                    // Goes in just before Unison, which begins a new group, so hard sync becomes
                    // the last entry of the group before it. The test on the ending "-unison" does
                    // not match "osc2-unison-random". Inserting invalidates the iterators of the
                    // vector, so the loop has to stop right after it.
                    spec.controls.insert (
                        it, { .parameterId = "osc2-hard-sync", .label = "H.Sync", .keepCaption = true, .longTitle = "Hard Sync" });
                    break;
                }

        // Round dials and stepped round dials become knobs off the bottom row.
        for (auto& c : spec.controls)
            if (! c.bottomRow)
                c.kind = c.kind == 1 ? 0 : (c.kind == 4 ? 3 : c.kind);

        spec.display = waveformDisplaySpecFor (n);
        spec.sends = sendsFor (p, n);
        spec.morphTypeId = morphType;
        spec.morphAmountId = id ("-morph-amount");
        return spec;
    }

    // There is one sub oscillator, so its ids are literals that live as long as the program and
    // need no keepString.
    SubCardSpec subCard()
    {
        // Like the oscillator's unison gate, but with the gating parameter and its number of
        // choices passed in. Spread and width hang on the eight unison choices, phase on the two
        // start choices, and in each case choice 0 is the one that turns the control off.
        constexpr auto gate = [] (ControlSpec c, const char* gateId, int count)
        {
            c.gateParameterId = gateId;
            c.gateCount = count;
            c.moduleOffMask = 0x1;
            return c;
        };
        SubCardSpec spec;
        spec.wave = { .parameterId = "sub-wave", .label = "", .kind = 2, .compact = true, .plainCase = true };
        spec.level = { .parameterId = "sub-level", .label = "Level" };
        spec.mixControls = {
            { .parameterId = "sub-octave", .label = "Octave", .kind = 3 },
            { .parameterId = "sub-tune", .label = "Tune", .centred = true },
            { .parameterId = "sub-route-pan", .label = "Pan", .centred = true },
            { .parameterId = "sub-vel", .label = "Vel", .longTitle = "Velocity" },
        };
        // The 0 makes sendsFor build its ids from the name instead of an oscillator number.
        spec.sends = sendsFor ("sub", 0);
        spec.uniControls = {
            { .parameterId = "sub-unison", .label = "Unison", .kind = 3 },
            gate ({ .parameterId = "sub-spread", .label = "Spread" }, "sub-unison", 8),
            gate ({ .parameterId = "sub-width", .label = "Width" }, "sub-unison", 8),
            { .parameterId = "sub-drift", .label = "Drift" },
            gate ({ .parameterId = "sub-phase", .label = "Phase" }, "sub-start", 2),
            { .parameterId = "sub-keytrack", .label = "Key", .longTitle = "Key Track" },
        };
        spec.start = { .parameterId = "sub-start", .label = "Start", .kind = 6, .keepCaption = true };
        return spec;
    }

    // The number is clamped to 1 to 3 before anything uses it, so the ids and the text functions
    // always belong to the same source: 5 gives the "noise3" ids and the entries at index 2.
    CardSpec noiseSource (int n)
    {
        const int k = juce::jlimit (1, 3, n);
        const auto q = noisePrefix (k);
        const auto id = [&q] (const char* suffix) { return keepJoined (q, suffix); };

        CardSpec spec;
        spec.powerId = id ("-on");
        spec.selector = { .parameterId = id ("-type"),
                          .label = "",
                          .kind = 2,
                          .compact = true,
                          .plainCase = true,
                          .stopsProvider = &noiseCatalogue };
        // The frequency text depends on the noise type and the rate text on the sync switch, as
        // well as on the control's own value. Each of these two controls therefore names that
        // second parameter in syncParameterId.
        spec.controls = {
            { .parameterId = id ("-level"), .label = "Level" },
            { .parameterId = id ("-freq"),
              .label = "Freq",
              .centred = true,
              .valueTextProvider = frequencyTexts[k - 1],
              .syncParameterId = id ("-type"),
              .longTitle = "Noise Frequency" },
            { .parameterId = id ("-rate"),
              .label = "Rate",
              .valueTextProvider = rateTexts[k - 1],
              .syncParameterId = id ("-sync") },
            { .parameterId = id ("-width"), .label = "Width" },
        };
        spec.secondControls = {
            { .parameterId = id ("-oneshot"), .label = "", .switchText = "1 SHOT" },
            { .parameterId = id ("-sync"), .label = "", .switchText = "SYNC" },
        };
        return spec;
    }

    // Clamps like noiseSource, so ids and provider functions stay on the same filter. The type
    // parameter is the selector and also the one that the cutoff text and the amount caption are
    // tied to.
    CardSpec filterCard (int n)
    {
        const int k = juce::jlimit (1, 3, n);
        const auto id = [k] (const char* control) { return keepString (filterParameterId (k, control)); };
        // Mix and feedback ids are composed directly, as in "filter2-mix", while the other ids
        // come from filterParameterId.
        const auto numbered = [k] (const char* suffix) { return keepString ("filter" + juce::String (k) + suffix); };
        const auto type = id ("type");

        CardSpec spec;
        spec.powerId = id ("on");
        spec.selector = { .parameterId = type,
                          .label = "",
                          .kind = 2,
                          .compact = true,
                          .plainCase = true,
                          .choiceFamily = &filterModelFamily,
                          .groupedChoices = true };
        spec.controls = {
            { .parameterId = id ("cutoff"),
              .label = "Freq",
              .valueTextProvider = cutoffTexts[k - 1],
              .syncParameterId = type,
              .longTitle = "Frequency" },
            { .parameterId = id ("res"), .label = "Reso" },
            { .parameterId = id ("amount"),
              .label = "Amount",
              .captionProvider = amountCaptions[k - 1],
              .captionFollowsId = type,
              .longTitle = "Amount" },
            { .parameterId = id ("drive"), .label = "Drive" },
            { .parameterId = id ("env"), .label = "Env", .centred = true },
            { .parameterId = id ("key"), .label = "Key", .centred = true, .longTitle = "Key Follow" },
            { .parameterId = numbered ("-mix"), .label = "Mix" },
            { .parameterId = numbered ("-feedback"), .label = "Feedbk", .longTitle = "Feedback" },
        };
        spec.secondControls = {
            { .parameterId = id ("attack"), .label = "Attack" },
            { .parameterId = id ("decay"), .label = "Decay" },
            { .parameterId = id ("sustain"), .label = "Sustain" },
            { .parameterId = id ("release"), .label = "Release" },
        };
        return spec;
    }
} // namespace specs

//==============================================================================
const std::array<float, 35> noiseBaseFrequency { 0.0f,    500.0f,  0.0f,    4000.0f, 0.0f,    140.0f,  5200.0f,
                                                 5200.0f, 3900.0f, 4600.0f, 2100.0f, 4100.0f, 1180.0f, 6200.0f,
                                                 8200.0f, 1650.0f, 2500.0f, 11000.0f, 260.0f, 4000.0f, 1200.0f,
                                                 450.0f,  900.0f,  0.0f,    0.0f,    5200.0f, 1300.0f, 0.0f,
                                                 700.0f,  48.0f,   38.0f,   90.0f,   110.0f,  53.0f,   55.0f };

// Gives the base frequency of the chosen noise type, shifted by the frequency control. An empty
// text comes back when the tree lacks either parameter, which is also what a source number without
// parameters leads to.
juce::String noiseFrequencyText (int n, juce::AudioProcessorValueTreeState& tree)
{
    const auto q = noisePrefix (n);
    auto* freq = parameterIn (tree, q + "-freq");
    auto* type = parameterIn (tree, q + "-type");
    if (freq == nullptr || type == nullptr)
        return {};

    const float typeValue = type->getValue();
    // Maps the normalised value onto the 35 table entries. A value of 1/34 gives 1.03 and so entry
    // 1, while 1.0 gives 35 and is held at 34, the last valid index.
    const int t = typeValue < 0.0f ? 0 : std::min (34, (int) (std::min (1.0f, typeValue) * 35.0f));
    // A zero in the table marks a type without a base frequency, for which the position of the
    // control has no effect on the text.
    if (noiseBaseFrequency[(size_t) t] <= 0.0f)
        return "FLAT";

    const double f = juce::jlimit (0.0, 1.0, (double) freq->getValue());
    // The control spans 64 semitones either way around its centre. With a base of 500, a value of
    // 0.5 gives 500 Hz, 1.0 gives about 20159 Hz and 0.0 about 12.4 Hz.
    const double hz = noiseBaseFrequency[(size_t) t] * std::pow (2.0, (2.0 * f - 1.0) * 64.0 / 12.0);
    // Decimals shrink as the number grows: "12.40", "500.0", "20159".
    const auto number = hz >= 1000.0 ? juce::String (juce::roundToInt (hz)) : juce::String (hz, hz >= 100.0 ? 1 : 2);
    return number + " HZ";
}

// Only a synced rate has a text here; with sync off, or with either parameter absent from the
// tree, the result is empty.
juce::String noiseRateText (int n, juce::AudioProcessorValueTreeState& tree)
{
    const auto q = noisePrefix (n);
    auto* sync = parameterIn (tree, q + "-sync");
    auto* rate = parameterIn (tree, q + "-rate");
    if (sync == nullptr || rate == nullptr || sync->getValue() < 0.5f)
        return {};
    // Splits the normalised range into 24 equal rows: 0.5 gives row 12, and 1.0 would give 24 but
    // is held at 23. The tempoDivisions table must have at least 24 entries.
    const int row = std::min (23, (int) (juce::jlimit (0.0f, 1.0f, rate->getValue()) * 24.0f));
    return tempoDivisions[(size_t) row].name;
}

// Cubic curve that maps -1 to 1 onto itself and is level at both ends, so 0.5 becomes 0.6875 and 1
// stays 1. Outside that range it bends back, with 2 giving -1, so inputs should stay within it.
float softSaturate (float x) { return 1.5f * x - 0.5f * x * x * x; }

// One cycle of a wave for a position x from 0 to 1, with results between -1 and 1. The position is
// not wrapped, so the caller keeps it in range. An unknown wave number gives a flat 0.
float subWaveShape (int wave, float x)
{
    switch (wave)
    {
        case 0: return x < 0.5f ? -1.0f : 1.0f;
        // Low for three quarters of the cycle and high for the last quarter.
        case 1: return x < 0.75f ? -1.0f : 1.0f;
        case 2: return std::sin (juce::MathConstants<float>::twoPi * x);
        // Shaping the sine twice fattens it without raising its peak: 0.5 becomes 0.6875 and then
        // about 0.869.
        case 3: return softSaturate (softSaturate (std::sin (juce::MathConstants<float>::twoPi * x)));
        // The two lines meet at x = 0.5, where both give 1, and the cycle starts and ends at -1.
        case 4: return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
        case 5: return 2.0f * x - 1.0f;
        default: return 0.0f;
    }
}
} // namespace brevalon
