/*
 * Picks the attributes that turn a float parameter's value into text by running its ID through an
 * ordered list of rules in which the first match wins. attributesForId tests the equaliser IDs,
 * then hands over to exactIdAttributes for the IDs with a display of their own, then tries the
 * shared lookup tables, and only near the end asks takesTheTimeRule about the ID's ending. An ID
 * that no rule claims reads as a percentage, so the order of the tests is part of the behaviour.
 */
#include "engine/params/AttributeChoice.h"

#include "engine/params/ChoiceLists.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ValueText.h"

#include <optional>
#include <set>

namespace brevalon
{
namespace
{
    using Attributes = juce::AudioParameterFloatAttributes;

    // IDs that end like a stage time but are shown as percentages.
    const std::set<juce::String>& timeRuleExceptions()
    {
        // Every entry has one of the time endings, so without its place here takesTheTimeRule
        // would accept it. "squash-attack" and "squash-release" need no entry because
        // exactIdAttributes answers for them first.
        static const std::set<juce::String> ids { "arp-vel-decay", "transient-attack", "compressor-release",
                                                  "limiter-release" };
        return ids;
    }

    bool takesTheTimeRule (const juce::String& id)
    {
        // The refusals come before the ending test because these IDs can carry a time ending too:
        // "-curve-" anywhere or an "lfo" prefix rules the ID out even if it ends in "-attack" or
        // "-delay".
        if (id.contains ("-curve-") || timeRuleExceptions().count (id) != 0 || id.startsWith ("lfo"))
            return false;

        // The hyphen is part of the match, so the ending has to be a whole last word: "x-decay"
        // passes, "x-predecay" does not.
        for (const char* ending : { "-attack", "-decay", "-release", "-delay", "-hold" })
            if (id.endsWith (ending))
                return true;

        return false;
    }

    // Effect and master IDs with a display of their own, tried in this order.
    std::optional<Attributes> exactIdAttributes (const juce::String& id)
    {
        if (id == "delay-time")
            return exponentialTimeAttributes (0.001f, 10.0f);
        if (id == "delay-lo-cut")
            return exponentialFrequencyAttributes (20.0f, 2000.0f);
        if (id == "delay-hi-cut")
            return exponentialFrequencyAttributes (400.0f, 18000.0f);
        if (id == "delay-clock")
            return exponentialFrequencyAttributes (25000.0f, 200000.0f);
        if (id == "delay-bits" || id == "crush-bits")
            return bitDepthAttributes.get();
        if (id == "convolution-size")
            return exponentialTimeAttributes (0.15f, 6.0f);
        if (id == "reverb-pre" || id == "convolution-pre")
            return linearMillisecondsAttributes (0.25f);
        if (id == "reverb-lo-cut")
            return exponentialFrequencyAttributes (20.0f, 1200.0f);
        if (id == "drive-lo-cut")
            return exponentialFrequencyAttributes (20.0f, 600.0f);
        if (id == "pitch-spread")
            return plusMinusCentsAttributes (25.0f);
        if (id == "shift-freq")
            return bipolarHertzAttributes (1000.0f);
        if (id == "ring-freq")
            return exponentialFrequencyAttributes (0.5f, 4000.0f);
        if (id == "reson-freq")
            return exponentialFrequencyAttributes (40.0f, 6000.0f);
        if (id == "squash-ceiling")
            return squashCeilingAttributes.get();
        if (id == "squash-output")
            return bipolarDecibelAttributes (24.0f);
        if (id == "voice-gain")
            return boostDecibelAttributes();
        if (id == "squash-ratio")
            return ratioAttributes.get();
        if (id == "squash-attack")
            return squashAttackAttributes.get();
        if (id == "squash-release")
            return exponentialTimeAttributes (0.005f, 0.8f);

        // An empty result is no error; it sends attributesForId on to its next rule.
        return std::nullopt;
    }
} // namespace

juce::AudioParameterFloatAttributes attributesForId (const juce::String& id, bool inFxSlot)
{
    if (id == "eq-low-freq")
        return exponentialFrequencyAttributes (40.0f, 500.0f);
    if (id == "eq-high-freq")
        return exponentialFrequencyAttributes (1500.0f, 16000.0f);
    if (id == "eq-mid-freq")
        return exponentialFrequencyAttributes (200.0f, inFxSlot ? 6000.0f : 8000.0f);
    if (id == "eq-mid-q")
        return exponentialPlainAttributes (0.3f, 8.0f);
    if (id == "eq-low-gain" || id == "eq-mid-gain" || id == "eq-high-gain")
        return bipolarDecibelAttributes (18.0f);
    // These are whole-ID comparisons, so "eq-low" gets 12 here although "eq-low-gain" has already
    // taken 18 above.
    if (id == "eq-low" || id == "eq-mid" || id == "eq-high")
        return bipolarDecibelAttributes (12.0f);

    if (auto exact = exactIdAttributes (id))
        return *exact;

    // The map is searched with the ID exactly as passed, which is why a slot parameter must arrive
    // without its prefix: "delay-mode" is a key.
    if (const auto choice = parameterChoices.find (id); choice != parameterChoices.end())
        return choiceListAttributes (choice->second);

    if (const auto octaves = octaveRangeById.find (id); octaves != octaveRangeById.end())
        return bipolarUnitAttributes (octaves->second, " oct");

    if (const auto cents = centRangeById.find (id); cents != centRangeById.end())
        return bipolarUnitAttributes (cents->second, " ct");

    if (filterKeyIds.contains (id))
        return bipolarOffAttributes;

    if (routePanIds.contains (id))
        return panAttributes;

    if (id == "limiter-ceiling")
        return limiterCeilingAttributes;

    // The ending test is broad, so it runs after the exact and table rules; an ID listed in one of
    // those keeps its own display.
    if (takesTheTimeRule (id))
        return envelopeTimeAttributes;

    if (continuousRangeIds.contains (id))
        return cutoffAttributes;

    return percentAttributes;
}
} // namespace brevalon
