/*
 * Builds the expected parameter list as one flat vector in which the order of the entries is part
 * of the result. Small lambdas append to it and the sections run strictly one after another, so
 * moving a section, or a line within one, changes the sequence a comparison sees. Most families
 * are spelled out by hand, while generic rows and effect parameters are read from the engine's
 * tables, so for those only the selection and the position are decided here.
 */
#pragma once

// The IDs the parameter layout creates, in creation order, enumerated step by
// step from the layout's own description (family builders, generic rows,
// effect slots, switches) rather than from the default tables. The table tests
// hold the tables against it.

#include "engine/params/ParameterTables.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace brevalon::test
{
// Stored with each ID because the kinds are interleaved: floats such as "noise-rate" turn up among
// the switches near the end, so a position does not tell the kind.
enum class LayoutKind
{
    floatParameter,
    switchParameter
};

struct LayoutId
{
    juce::String id;
    LayoutKind kind;
    juce::String defaultKey; // the ID the builder looks its default up under
};

inline std::vector<LayoutId> layoutParameterIds()
{
    std::vector<LayoutId> ids;
    // Only saves reallocations; a longer list would still come out complete.
    ids.reserve (1767);

    // Both lambdas store the ID a second time as defaultKey, so an entry whose default lives under
    // another name has to be pushed directly, as the effect parameters are.
    auto addFloat = [&ids] (const juce::String& id) { ids.push_back ({ id, LayoutKind::floatParameter, id }); };
    auto addSwitch = [&ids] (const juce::String& id) { ids.push_back ({ id, LayoutKind::switchParameter, id }); };
    // Prefix and control are joined without a separator, so each control brings its own dash:
    // "osc1" and "-wave" give "osc1-wave".
    auto addFloats = [&] (const juce::String& prefix, std::initializer_list<const char*> controls) {
        for (auto* control : controls)
            addFloat (prefix + control);
    };

    // Core.
    for (auto* id : { "cutoff", "res", "level", "semitones", "synth-tempo" })
        addFloat (id);

    // Oscillators.
    for (int n = 1; n <= 3; ++n)
        addFloats ("osc" + juce::String (n),
                   { "-wave", "-level", "-pitch", "-position", "-pan", "-morph-type", "-morph-amount", "-morph-rate",
                     "-morph-width", "-split", "-jitter", "-unison", "-unison-random", "-spread", "-width", "-start",
                     "-curve", "-xmod-source", "-xmod-depth", "-xmod-dest", "-phase", "-filter-cutoff", "-filter-mix",
                     "-pitch-env", "-pitch-env-attack", "-pitch-env-decay", "-pitch-env-curve" });
    for (auto* id : { "ring-level", "sub-unison", "sub-spread", "sub-width", "sub-start", "sub-phase", "sub-drift",
                      "sub-keytrack" })
        addFloat (id);

    // Arpeggiator and sequencer.
    for (auto* id : { "note-rate", "arp-mode", "arp-octaves", "arp-gate", "arp-rate-mult", "arp-repeats", "arp-shift",
                      "arp-shift-cycles", "arp-shift-dir", "seq-length" })
        addFloat (id);
    for (int n = 1; n <= 4; ++n)
        addFloats ("lane" + juce::String (n), { "-rate", "-length", "-trigger" });
    for (auto* id : { "seq-rate", "seq-signature", "seq-trigger", "seq-gate" })
        addFloat (id);

    // Voice.
    for (auto* id : { "voice-count", "morph-quality", "unison-voices", "unison-detune", "unison-width", "porta-amount" })
        addFloat (id);

    // Envelopes.
    const char* const envelopePrefixes[] = { "modenv1", "modenv2", "modenv3", "modenv4", "modenv5", "modenv6",
                                             "modenv7", "modenv8", "filter", "filter2", "filter3", "noise-amp",
                                             "noise2-amp", "noise3-amp", "osc1-amp", "osc2-amp", "osc3-amp",
                                             "sub-amp" };
    for (int n = 1; n <= 8; ++n)
        addFloats ("modenv" + juce::String (n), { "-attack", "-decay", "-sustain", "-release", "-trigger" });
    // The order here is osc, sub, noise, but envelopePrefixes has noise, osc, sub. Reusing that
    // array for this loop would change the sequence.
    for (auto* prefix : { "osc1-amp", "osc2-amp", "osc3-amp", "sub-amp", "noise-amp", "noise2-amp", "noise3-amp" })
        addFloats (prefix, { "-attack", "-decay", "-sustain", "-release" });
    // Adds seven IDs for each of the 18 prefixes, 126 in all. The three filter prefixes get no
    // attack, decay, sustain or release from the loops above.
    for (auto* prefix : envelopePrefixes)
        addFloats (prefix, { "-delay", "-hold", "-curve-attack", "-curve-decay", "-curve-release", "-keytrack", "-mode" });
    for (auto* id : { "master-env-attack", "master-env-decay", "master-env-sustain", "master-env-release", "env-grid",
                      "env-grid-down" })
        addFloat (id);

    // LFO rates and waves.
    for (int n = 1; n <= 6; ++n)
        addFloats ("lfo" + juce::String (n), { "-rate", "-wave" });

    // Generic rows, in table order.
    for (const auto& row : parameterDefaults)
        if (row.generic == 1)
            addFloat (row.id);

    // Global modulation transfer.
    for (auto* id : { "mod-global-amount", "mod-global-min", "mod-global-max", "mod-global-curve" })
        addFloat (id);

    // Effect slots: two switches, then every effect type's parameters.
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        // Tables count slots from 0 and names count from 1, so s = 0 gives "fx-slot1-on".
        const auto slot = "fx-slot" + juce::String (s + 1);
        addSwitch (slot + "-on");
        addSwitch (slot + "-note");
        // Starts at 1, so effect type 0 adds no IDs to a slot.
        for (int t = 1; t < fxrack::effectTypeCount; ++t)
            for (int i = 0; i < fxrack::parameterCount (t); ++i)
            {
                const juce::String name (fxrack::effectParameters[t].parameter[i]);
                const auto kind = (name == "delay-sync" || name == "ping-pong") ? LayoutKind::switchParameter
                                                                                : LayoutKind::floatParameter;
                // The ID differs per slot but the default key is the bare parameter name, so all
                // slots look up the same default.
                ids.push_back ({ fxrack::slotParameterIdTable[s][fxrack::parameterOffset (t) + i], kind, name });
            }
    }

    // Switches and the few floats the switch builder makes.
    for (int n = 1; n <= 3; ++n)
    {
        const auto prefix = "osc" + juce::String (n);
        addSwitch (prefix + "-on");
        addSwitch (prefix + "-polarity");
        addSwitch (prefix + "-fixed");
        // Sits inside the loop so that "osc2-hard-sync" comes before "osc3-on".
        if (n == 2)
            addSwitch (prefix + "-hard-sync");
    }
    for (auto* id : { "noise-rate", "noise2-rate", "noise3-rate", "noise-freq", "noise2-freq", "noise3-freq" })
        addFloat (id);
    for (auto* id : { "sub-on", "voice-mono", "voice-legato", "porta-always", "synth-tempo-on", "seq-legato" })
        addSwitch (id);
    for (int n = 1; n <= 6; ++n)
    {
        addSwitch ("lfo" + juce::String (n) + "-sync");
        addSwitch ("lfo" + juce::String (n) + "-rise-sync");
    }
    for (auto* prefix : envelopePrefixes)
        addSwitch (juce::String (prefix) + "-sync");
    for (int n = 1; n <= 4; ++n)
        addFloat ("cc" + juce::String (n) + "-number");
    for (const auto& row : switchDefaults)
        if (row.generic)
            addSwitch (row.id);

    return ids;
}
} // namespace brevalon::test
