/*
 * Reduces a patch's XML to texts and counts that can be compared between sounds. structureOf reads
 * the saved settings through Settings, which fills gaps with defaults, and writes a phrase for the
 * parts that are in use; the phrases pass through a sorted set, so equal structures give equal
 * strings. untouchedSettings instead keeps the whole XML apart from a few parameters, so it also
 * separates sounds that share a structure. namedMacros counts the routes behind the macros, which
 * structureOf leaves out. Each of these parses the XML afresh and keeps no patch data between
 * calls.
 */
#include "tools/sound-design/Structure.h"

#include "engine/params/ChoiceLists.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterTables.h"
#include "library/SequencerPattern.h"

#include <map>
#include <set>

namespace brevalon::sounddesign
{
namespace
{
    bool isSwitch (const juce::String& id)
    {
        for (const auto& row : switchDefaults)
            if (id == row.id)
                return true;
        return false;
    }

    // The parameter ID an effect slot's parameter takes its default from.
    juce::String defaultKey (const juce::String& id)
    {
        // The slot number is dropped, so "fx-slot3-drive-type" looks up "drive-type" and the slots
        // share one default. A lane keeps its full ID because its default is looked up per slot.
        if (id.startsWith ("fx-slot") && id.length() > 9 && id[8] == '-' && ! id.endsWith ("-lane"))
            return id.substring (9);
        return id;
    }

    // The PARAM values of a patch, with the defaults of those it leaves out.
    class Settings
    {
    public:
        explicit Settings (const juce::XmlElement& params)
        {
            for (const auto* p : params.getChildWithTagNameIterator ("PARAM"))
            {
                const auto id = p->getStringAttribute ("id");
                // A parameter lands in one map or the other, never both: value() does not see a
                // saved choice, and choice() does not see a saved number.
                if (p->hasAttribute ("choice"))
                    choices[id] = p->getStringAttribute ("choice");
                else
                    values[id] = (float) p->getDoubleAttribute ("value");
            }
        }

        float value (const juce::String& id) const
        {
            if (const auto v = values.find (id); v != values.end())
                return v->second;
            // Switches have a default table of their own, so they must be recognised before the
            // general lookup below.
            if (isSwitch (id))
                return switchDefaultFor (id.toRawUTF8()) ? 1.0f : 0.0f;
            // Eight characters is the bare slot ID, such as "fx-slot3", which holds the effect
            // type and not one of the effect's parameters.
            if (id.startsWith ("fx-slot") && id.length() == 8)
                return 0.0f; // an empty slot
            return defaultValueFor (defaultKey (id).toRawUTF8());
        }

        bool isOn (const juce::String& id) const { return value (id) > 0.5f; }

        juce::String choice (const juce::String& id) const
        {
            if (const auto c = choices.find (id); c != choices.end())
                return c->second;
            const auto* names = choiceNamesFor (id);
            // A parameter without a list of names gives an empty string, which the callers join
            // into their text as it is.
            if (names == nullptr || names->isEmpty())
                return {};
            // Matches value(), where a slot left out of the patch is 0: the first name in the
            // list.
            if (id.startsWith ("fx-slot") && id.length() == 8)
                return (*names)[0];
            return (*names)[choiceIndexFromNormalised (defaultValueFor (defaultKey (id).toRawUTF8()), names->size())];
        }

    private:
        std::map<juce::String, juce::String> choices;
        std::map<juce::String, float> values;
    };

    // The first of a family carries no number in its ID: "noise", "noise2", "noise3".
    juce::String numbered (const juce::String& stem, int n) { return n == 1 ? stem : stem + juce::String (n); }

    // Where a source goes: the filters it feeds, or straight on.
    juce::String feeds (const Settings& s, const juce::String& source)
    {
        // Only the sends count here, not whether the filter is on; structureOf lists the active
        // filters as parts of their own. With route-osc1-f1 at 0.4, f2 at 0 and f3 at 0.2, the
        // result is "filter 1 and filter 3".
        juce::StringArray to;
        for (int f = 1; f <= 3; ++f)
            if (s.value ("route-" + source + "-f" + juce::String (f)) > 0.0f)
                to.add ("filter " + juce::String (f));
        return to.isEmpty() ? juce::String ("straight on") : to.joinIntoString (" and ");
    }

    // The effects' own kinds of sound (by effect type) that the structure names.
    const std::map<juce::String, juce::StringArray>& effectKinds()
    {
        // Built once on first use. The order within a list is the order in the text, and a type
        // without an entry is described by its name, lane and per-note switch alone.
        static const std::map<juce::String, juce::StringArray> kinds {
            { "DRIVE", { "drive-type" } },   { "DELAY", { "delay-mode", "ping-pong" } }, { "RUIN", { "ruin-mode" } },
            { "FILTER", { "fx-filter-type" } }, { "FLANGER", { "flanger-polarity" } }, { "SHIFT", { "shift-range" } },
        };
        return kinds;
    }

    // A destination in words: an effect slot's parameters by the slot's effect.
    juce::String destinationName (const Settings& s, const juce::String& destination)
    {
        // Naming the effect instead of the slot keeps the text the same when an effect moves:
        // "fx-slot2-delay-mode" with DELAY in slot 2 becomes "DELAY delay-mode".
        if (destination.startsWith ("fx-slot") && destination.length() > 9 && destination[8] == '-')
            return s.choice (destination.substring (0, 8)) + " " + destination.substring (9);
        return destination;
    }

    juce::String sourceName (const Settings& s, const juce::String& source)
    {
        if (source.startsWith ("lfo"))
            return source + " (" + s.choice (source + "-wave") + (s.isOn (source + "-sync") ? ", in time" : "") + ")";
        if (source.startsWith ("modenv"))
        {
            // Sustain is treated as the ordinary mode and goes unmentioned; other modes are named.
            const auto mode = s.choice (source + "-mode");
            return mode == "Sustain" ? source : source + " (" + mode + ")";
        }
        return source;
    }
} // namespace

juce::String structureOf (const juce::String& patchXml)
{
    const auto params = juce::parseXML (patchXml);
    if (params == nullptr)
        return {};
    const Settings s (*params);
    // The set sorts the phrases and drops repeats, so the order of routes in the patch does not
    // matter, and two routes with the same source and destination count once.
    std::set<juce::String> parts;

    for (int n = 1; n <= 3; ++n)
    {
        const auto p = "osc" + juce::String (n);
        // A silent oscillator is skipped whole, so its leftover settings cannot make two sounds
        // look different.
        if (! s.isOn (p + "-on") || s.value (p + "-level") <= 0.0f)
            continue;
        auto part = p + " " + s.choice (p + "-wave");
        if (s.value (p + "-morph-amount") > 0.0f)
            part << ", " << s.choice (p + "-morph-type") << " morph";
        if (s.choice (p + "-xmod-source") != "Off" && s.value (p + "-xmod-depth") > 0.0f)
            part << ", " << (s.value (p + "-xmod-dest") > 0.5f ? "amplitude" : "phase") << " modulated by the " << s.choice (p + "-xmod-source");
        if (n == 2 && s.isOn ("osc2-hard-sync"))
            part << ", hard synced";
        part << ", to " << feeds (s, p);
        parts.insert (part);
    }
    // Asks for both switches but not for the oscillators' levels, so the ring counts even when
    // osc1 and osc2 are turned down themselves.
    if (s.value ("ring-level") > 0.0f && s.isOn ("osc1-on") && s.isOn ("osc2-on"))
        parts.insert ("ring modulation of osc1 and osc2");
    if (s.isOn ("sub-on") && s.value ("sub-level") > 0.0f)
        parts.insert ("sub " + s.choice ("sub-wave") + ", to " + feeds (s, "sub"));
    for (int n = 1; n <= 3; ++n)
    {
        const auto p = numbered ("noise", n);
        if (s.isOn (p + "-on") && s.value (p + "-level") > 0.0f)
            parts.insert (p + " " + s.choice (p + "-type") + ", to " + feeds (s, p));
    }
    for (int n = 1; n <= 3; ++n)
    {
        const auto p = numbered ("filter", n);
        if (s.isOn (p + "-on"))
            parts.insert ("filter " + juce::String (n) + " " + s.choice (p + "-type"));
    }
    if (s.isOn ("filter4-on"))
        parts.insert ("master filter " + s.choice ("filter4-type"));

    // Kept as a list and added as one phrase, because the order of the effects is part of the
    // structure and the set would sort it away.
    juce::StringArray chain;
    for (int k = 1; k <= 6; ++k)
    {
        const auto slot = "fx-slot" + juce::String (k);
        const auto type = s.choice (slot);
        if (! s.isOn (slot + "-on") || type == "Empty")
            continue;
        auto part = type + " on lane " + s.choice (slot + "-lane");
        if (s.isOn (slot + "-note"))
            part << " per note";
        if (const auto kinds = effectKinds().find (type); kinds != effectKinds().end())
            for (const auto& kind : kinds->second)
            {
                const auto id = slot + "-" + kind;
                // A kind with no list of choice names is read as a switch and written as on or
                // off.
                part << ", " << kind << " " << (choiceNamesFor (id) != nullptr ? s.choice (id) : juce::String (s.isOn (id) ? "on" : "off"));
            }
        chain.add (part);
    }
    if (! chain.isEmpty())
        parts.insert ("effects " + chain.joinIntoString (" > "));

    if (const auto* matrix = params->getChildByName ("MOD_MATRIX"))
        for (const auto* r : matrix->getChildWithTagNameIterator ("ROUTE"))
        {
            const auto source = r->getStringAttribute ("source");
            // Macro routes are left to namedMacros. A route without an amount reads as 0 and is
            // skipped too; otherwise the amount does not enter the text, so routes differing only
            // in depth look alike.
            if (source.startsWith ("macro") || r->getDoubleAttribute ("amount") == 0.0)
                continue;
            parts.insert ("route " + sourceName (s, source) + " to " + destinationName (s, r->getStringAttribute ("dest")));
        }

    if (s.isOn ("arp-on"))
        parts.insert ("arpeggiator " + s.choice ("arp-mode"));
    if (s.isOn ("chord-on"))
        parts.insert ("chord " + s.choice ("chord-type"));
    if (const auto* sequencer = params->getChildByName ("SEQUENCER"))
    {
        const auto pattern = SequencerPattern::fromVar (juce::JSON::parse (sequencer->getStringAttribute ("pattern")));
        if (! pattern.notes.empty())
        {
            // Notes stay in the pattern's own order inside a single phrase, with start and pitch
            // as the only properties compared.
            juce::StringArray notes;
            for (const auto& note : pattern.notes)
                notes.add (juce::String (note.start / 630) + ":" + juce::String (note.pitch));
            parts.insert ("pattern " + notes.joinIntoString (" "));
        }
    }

    juce::StringArray list;
    for (const auto& part : parts)
        list.add (part);
    return list.joinIntoString ("; ");
}

const juce::StringArray& touchParameters()
{
    // Matched as whole IDs: "level" does not cover "osc1-level".
    static const juce::StringArray ids { "osc1-position", "filter-character", "cutoff", "level", "voice-gain" };
    return ids;
}

juce::String untouchedSettings (const juce::String& patchXml)
{
    auto params = juce::parseXML (patchXml);
    if (params == nullptr)
        return {};
    for (auto* p = params->getFirstChildElement(); p != nullptr;)
    {
        // The next element must be fetched first, since removing p also deletes it.
        auto* next = p->getNextElement();
        if (p->hasTagName ("PARAM") && touchParameters().contains (p->getStringAttribute ("id")))
            params->removeChildElement (p, true);
        p = next;
    }
    // This compares as plain text: element order counts, and a default that is written out differs
    // from one left out, unlike in structureOf.
    return params->toString (juce::XmlElement::TextFormat().withoutHeader());
}

std::vector<NamedMacro> namedMacros (const juce::String& patchXml)
{
    std::vector<NamedMacro> found;
    const auto params = juce::parseXML (patchXml);
    if (params == nullptr)
        return found;
    // The macros are collected before routes are counted, so one without routes stays in the
    // result with a count of 0.
    if (const auto* macros = params->getChildByName ("MACROS"))
        for (const auto* m : macros->getChildWithTagNameIterator ("MACRO"))
            found.push_back ({ m->getIntAttribute ("index"), m->getStringAttribute ("name"), 0 });
    if (const auto* matrix = params->getChildByName ("MOD_MATRIX"))
        for (const auto* r : matrix->getChildWithTagNameIterator ("ROUTE"))
            for (auto& m : found)
                if (r->getStringAttribute ("source") == "macro" + juce::String (m.index + 1) && r->getDoubleAttribute ("amount") != 0.0)
                    ++m.routes;
    return found;
}
} // namespace brevalon::sounddesign
