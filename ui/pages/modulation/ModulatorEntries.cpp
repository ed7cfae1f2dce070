// The page tables of the three modulator panels: the LFO pages, the tracker
// panel's pages (play page, trackers, key and zones) and the envelope pages.

#include "engine/params/ParameterTables.h"
#include "ui/controls/PickCatalogues.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/sources/PlayPage.h"

namespace brevalon::specs
{
namespace
{
    using Entry = ModulatorPanel::Entry;

    // The concatenation is a temporary juce::String, so a pointer into it would dangle once the
    // statement ends; keepString supplies the pointer that the specs hold on to. For example,
    // "lfo3" and "-rate" give "lfo3-rate".
    const char* joined (const juce::String& prefix, const char* suffix)
    {
        return keepString (prefix + suffix);
    }

    // A knob of a control strip: compact caption below.
    ControlSpec stripKnob (const char* id, const char* label)
    {
        ControlSpec spec;
        spec.parameterId = id;
        spec.label = label;
        spec.compact = true;
        return spec;
    }

    // A stepper that keeps its caption.
    ControlSpec stepper (const char* id, const char* label)
    {
        ControlSpec spec;
        spec.parameterId = id;
        spec.label = label;
        spec.kind = 2;
        spec.keepCaption = true;
        return spec;
    }

    // Leaves kind, compact and keepCaption at the ControlSpec defaults; the KEY page switches
    // keepCaption on afterwards for two of its controls.
    ControlSpec plain (const char* id, const char* label)
    {
        ControlSpec spec;
        spec.parameterId = id;
        spec.label = label;
        return spec;
    }

    // The text goes into switchText, and label is left at its default.
    ControlSpec namedSwitch (const char* id, const char* text)
    {
        ControlSpec spec;
        spec.parameterId = id;
        spec.switchText = text;
        return spec;
    }

    // Builds each juce::String from its literal through the vector's iterator-range constructor.
    std::vector<juce::String> idsOf (std::initializer_list<const char*> ids)
    {
        return { ids.begin(), ids.end() };
    }
} // namespace

// The lfo number is 1-based here, unlike the envelope index, which starts at 0; copyToMenu
// therefore subtracts 1 from it before it calls copyLfo.
std::vector<Entry> lfoEntries()
{
    std::vector<Entry> list;
    for (int n = 1; n <= 6; ++n)
    {
        const juce::String l = "lfo" + juce::String (n);
        Entry e;
        e.title = "LFO " + juce::String (n);
        // The id has two uses: it is the prefix of the page's parameter ids, and recordActivity
        // looks it up as a modulation source name to fill the page's history.
        e.id = l;
        e.lfo = n;
        e.hasCanvas = true;
        e.pairStartControl = 2;

        // One string serves both the Trigger stepper and the gates of Delay and Rise, so they
        // follow the same parameter.
        const char* trigger = joined (l, "-trigger");
        e.controls = { stripKnob (joined (l, "-rate"), "Rate"), stripKnob (joined (l, "-phase"), "Phase"),
                       stripKnob (joined (l, "-amount"), "Amount"), stripKnob (joined (l, "-delay"), "Delay"),
                       stripKnob (joined (l, "-rise"), "Rise"), stripKnob (joined (l, "-smooth"), "Smooth") };
        // Delay and Rise look switched off while the trigger is "Free" or "Host".
        for (int i : { 3, 4 })
        {
            // Positions 3 and 4 are Delay and Rise in the list above, so reordering that list
            // means changing these indices too.
            e.controls[(size_t) i].gateParameterId = trigger;
            e.controls[(size_t) i].gateCount = 5;
            // 17 is binary 10001: bits 0 and 4 are set, the first and last of the five gate steps.
            e.controls[(size_t) i].moduleOffMask = 17;
        }

        auto shape = stepper (joined (l, "-wave"), "Shape");
        shape.stopsProvider = &shapeCatalogue;
        e.modeControls = { shape, stepper (trigger, "Trigger"), stepper (joined (l, "-direction"), "Direction"),
                           stepper (joined (l, "-levels"), "Levels") };
        list.push_back (std::move (e));
    }
    return list;
}

// The pages come out as PLAY, TRK 1 to TRK 4, KEY and ZONES, and their place in this vector is
// their page index.
std::vector<Entry> trackerEntries()
{
    std::vector<Entry> list;

    Entry play;
    play.title = "PLAY";
    // Building the table creates no component; the play page is made when the factory is called
    // with a parameter tree.
    play.factory = [] (juce::AudioProcessorValueTreeState& tree) -> std::unique_ptr<juce::Component>
    {
        return makePlayPage (tree);
    };
    list.push_back (std::move (play));

    for (int n = 1; n <= 4; ++n)
    {
        const juce::String t = "track" + juce::String (n);
        Entry e;
        e.title = "TRK " + juce::String (n);
        e.id = t;
        // A number from 1 up makes onFrame compare this tracker's voice values each frame and
        // return before its envelope and LFO branches.
        e.tracker = n;
        e.hasCanvas = true;
        e.sideColumnCells = 2;
        e.controlCells = 19;
        const char* source = joined (t, "-source");
        const char* level = joined (t, "-level");
        const char* unipolar = joined (t, "-unipolar");
        e.extraControls = { stepper (source, "Source"), plain (level, "Level"), namedSwitch (unipolar, "FOLD") };
        e.watchedIds = { source, level, unipolar };
        list.push_back (std::move (e));
    }

    Entry key;
    key.title = "KEY";
    key.special = 1;
    key.sideColumnCells = 2;
    key.controlCells = 19;
    key.pairStartControl = 4;
    key.extraControls = { stepper ("scale-type", "Scale"), plain ("scale-root", "Root"), namedSwitch ("chord-on", "CHORD"),
                          plain ("chord-type", "Type"), plain ("chord-inversion", "Voicing"),
                          namedSwitch ("key-split-on", "SPLIT"), plain ("key-split-note", "Split Note") };
    // Indices 3 and 4 are Type and Voicing, which plain() made without a kept caption; they must
    // move with the list above.
    key.extraControls[3].keepCaption = true;
    key.extraControls[4].keepCaption = true;
    // These are the ids of the seven controls above, so a control added there needs its id here if
    // it is to be watched.
    key.watchedIds = idsOf ({ "scale-root", "scale-type", "chord-on", "chord-type", "chord-inversion", "key-split-on",
                              "key-split-note" });
    list.push_back (std::move (key));

    Entry zones;
    zones.title = "ZONES";
    zones.showsZones = true;
    zones.controlCells = 21;
    list.push_back (std::move (zones));
    return list;
}

// An envelope index outside the table still gives a titled page with a canvas, but one without
// controls or watched ids.
Entry envelopeEntry (int envelope, const juce::String& title, const juce::String& id)
{
    Entry e;
    e.title = title;
    e.id = id;
    e.envelope = envelope;
    e.hasCanvas = true;
    if (envelope < 0 || envelope >= envelopeCount)
        return e;

    // Column 0 is the id prefix, while columns 1 to 4 are complete ids for attack, decay, sustain
    // and release. The other ids are built from the prefix.
    const auto* row = envelopeIdTable[envelope];
    const juce::String p = row[0];
    const char* delay = joined (p, "-delay");
    const char* hold = joined (p, "-hold");
    const char* keytrack = joined (p, "-keytrack");
    const char* mode = joined (p, "-mode");

    auto key = stripKnob (keytrack, "Key");
    key.centred = true;
    key.longTitle = "Key Follow";
    e.controls = { stripKnob (delay, "Delay"), stripKnob (row[1], "Attack"), stripKnob (hold, "Hold"),
                   stripKnob (row[2], "Decay"), stripKnob (row[3], "Sustain"), stripKnob (row[4], "Release"), key };
    e.modeControls = { stepper (mode, "Mode") };
    // Indices 0 to 7 are the ENV pages, and they alone get a Trigger stepper.
    if (envelope < 8)
        e.modeControls.push_back (stepper (joined (p, "-trigger"), "Trigger"));
    // The three curve ids have no control in the strip but are watched as well.
    e.watchedIds = { delay, row[1], hold, row[2], row[3], row[4], joined (p, "-curve-attack"), joined (p, "-curve-decay"),
                     joined (p, "-curve-release"), keytrack, mode };
    return e;
}

// Page order is not envelope order: the pages hold envelopes 14 to 16, 17, 8 to 10, 11 to 13 and 0
// to 7, then MASTER. Code that needs the envelope must read entry.envelope, not the page index.
std::vector<Entry> envelopeEntries()
{
    std::vector<Entry> list;
    const auto grouped = [&list] (int envelope, const juce::String& title, const juce::String& id, const char* group, int member)
    {
        auto e = envelopeEntry (envelope, title, id);
        e.groupCaption = group;
        e.memberLabel = juce::String (member);
        list.push_back (std::move (e));
    };

    // OSC 2, for example, is envelope 15 with the id "env-osc2".
    for (int i = 1; i <= 3; ++i)
        grouped (13 + i, "OSC " + juce::String (i), "env-osc" + juce::String (i), "OSC", i);
    // A single page, so it bypasses grouped and gets neither a group caption nor a member label.
    list.push_back (envelopeEntry (17, "SUB", "env-sub"));
    for (int j = 1; j <= 3; ++j)
        grouped (7 + j, "FILTER " + juce::String (j), "env-filter" + juce::String (j), "FILTER", j);
    for (int k = 1; k <= 3; ++k)
        grouped (10 + k, "NOISE " + juce::String (k), "env-noise" + juce::String (k), "NOISE", k);
    for (int l = 1; l <= 8; ++l)
        grouped (l - 1, "ENV " + juce::String (l), "modenv" + juce::String (l), "ENV", l);
    // Found by id rather than by position, so the separator stays on ENV 1 when pages are added
    // before it.
    for (auto& e : list)
        if (e.id == "modenv1")
            e.separatorAbove = true;

    Entry master;
    master.title = "MASTER";
    master.special = 2;
    master.hasPreview = true;
    master.pinnedLast = true;
    // The pairs deduce to const char* members, which gives literals of different lengths the one
    // type an initializer list needs. These are the same four parameters that recordActivity
    // compares with masterEnvSeen.
    for (auto [id, label] : { std::pair { "master-env-attack", "Attack" }, std::pair { "master-env-decay", "Decay" },
                              std::pair { "master-env-sustain", "Sustain" }, std::pair { "master-env-release", "Release" } })
    {
        auto spec = stripKnob (id, label);
        spec.centred = true;
        master.controls.push_back (spec);
        master.watchedIds.push_back (id);
    }
    list.push_back (std::move (master));
    return list;
}
} // namespace brevalon::specs
