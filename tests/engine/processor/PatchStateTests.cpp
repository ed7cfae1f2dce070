// Plug-in state and patch XML: what a save writes, what a restore applies,
// hostile documents, the patch text operations, and whole-sound round trips.

#include "tests/engine/processor/ProcessorTestsSupport.h"
#include "support/RandomSound.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Graph.h"
#include "engine/params/ChoiceLists.h"
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/PatchState.h"
#include "engine/voice/BrevalonVoice.h"
#include "engine/wavetables/WaveCatalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using namespace brevalon;
using brevalon::test::makeProcessor;
using brevalon::test::makeRandomSound;
using brevalon::test::normalised;
using brevalon::test::ScopedLogging;
using brevalon::test::setNormalised;

// Checks that a sound survives being written out and read back, both as the binary state a host
// stores and as patch text. Small helpers carry the binary state to an XML tree and back, so a
// test can change a processor, look at what it saved, feed a document in and read the result from
// the processor again. The documents range from empty or broken ones to whole random sounds, and
// many results are judged by saving once more and comparing. In some tests a second thread plays,
// renames or restores while this one works.
juce::MemoryBlock saveState (BrevalonProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The result owns the whole tree, so pointers into it, such as those from paramElement, are good
// only while it lives. A test that reads an element further on keeps the tree in a local.
std::unique_ptr<juce::XmlElement> savedXml (BrevalonProcessor& p)
{
    const auto block = saveState (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Wraps the tree in JUCE's binary framing, which getXmlFromBinary expects, so the document enters
// the way a host's stored state does.
void restoreXml (BrevalonProcessor& p, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// A failed ASSERT leaves only this helper, not the test that called it. Text that does not parse
// cannot go through here, so the hostile documents build their own bytes.
void restoreText (BrevalonProcessor& p, const juce::String& xmlText)
{
    const auto xml = juce::parseXML (xmlText);
    ASSERT_NE (xml, nullptr) << xmlText;
    restoreXml (p, *xml);
}

// Looks at direct children only, and the first match wins. Null is a meaningful answer: a save
// leaves out a parameter that sits at its default.
const juce::XmlElement* paramElement (const juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

// The default on the host's 0 to 1 scale. The id must exist, as getParameter gives null for an
// unknown one.
float defaultOf (BrevalonProcessor& p, const juce::String& id)
{
    return p.parameters.getParameter (id)->getDefaultValue();
}

// Every parameter, both as the host sees it and as the engine reads it, is a
// finite value in range; so is every matrix cell.
void expectFiniteState (BrevalonProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const float value = ranged->getValue();
        ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << ranged->paramID << " " << value;
        // This is the value in the parameter's own range, not on the host's scale, so the same
        // bounds here also demand that the engine's side stays within 0 to 1.
        const float live = p.parameters.getRawParameterValue (ranged->paramID)->load();
        ASSERT_TRUE (std::isfinite (live) && live >= 0.0f && live <= 1.0f) << ranged->paramID << " " << live;
    }
    for (int i = 0; i < routeCellCount; ++i)
    {
        const auto cell = p.matrix.cellValues (i);
        // Only the amount has bounds, -1 to 1; min, max and curve need no more than to be finite.
        ASSERT_TRUE (std::isfinite (cell.amount) && std::abs (cell.amount) <= 1.0f && std::isfinite (cell.min)
                     && std::isfinite (cell.max) && std::isfinite (cell.curve))
            << i;
    }
    for (int lfo = 0; lfo < curvestore::lfoCount; ++lfo)
        for (const auto& node : p.curveStore.lfoShape (lfo))
            ASSERT_TRUE (std::isfinite (node.x) && std::isfinite (node.level) && std::isfinite (node.curve));
    for (const auto& note : p.getSequencerPattern().notes)
        ASSERT_TRUE (std::isfinite (note.level));
    for (const auto& wave : p.selectedWaves)
        ASSERT_TRUE (wave.load() >= 0 && wave.load() < waveSlotCount);
}

// The first line where two texts differ, for readable failures.
std::string firstDifference (const juce::String& a, const juce::String& b)
{
    juce::StringArray left, right;
    left.addLines (a);
    right.addLines (b);
    // Runs to the end of the longer text. A StringArray gives an empty string past its last line,
    // so a missing line shows up as an empty one. Texts that differ only in their line endings
    // come out as having no difference.
    for (int i = 0; i < juce::jmax (left.size(), right.size()); ++i)
        if (left[i] != right[i])
            return ("line " + juce::String (i) + ":\n  " + left[i] + "\n  " + right[i]).toStdString();
    return "no difference";
}

//==============================================================================
TEST (PatchSave, AFreshProcessorSavesOnlyItsSectionsAndTheGraph)
{
    auto p = makeProcessor();
    const auto xml = savedXml (*p);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    // The five sections are looked up one by one below, so this count also shows that no PARAM was
    // written: with the parameters at their defaults there is nothing to store.
    EXPECT_EQ (xml->getNumChildElements(), 5);
    EXPECT_EQ (paramElement (*xml, "cutoff"), nullptr);
    EXPECT_TRUE (xml->hasAttribute ("patchGraph"));

    const auto* macros = xml->getChildByName ("MACROS");
    ASSERT_NE (macros, nullptr);
    EXPECT_EQ (macros->getNumChildElements(), 0);

    const auto* sequencer = xml->getChildByName ("SEQUENCER");
    ASSERT_NE (sequencer, nullptr);
    const auto pattern = juce::JSON::parse (sequencer->getStringAttribute ("pattern"));
    // Compares the parsed pattern, not its text, so the JSON may change its layout as long as it
    // reads back as the default pattern.
    EXPECT_EQ (SequencerPattern::fromVar (pattern), SequencerPattern {});
    EXPECT_FALSE (sequencer->getStringAttribute ("pattern").containsChar ('\n'));

    const auto* matrix = xml->getChildByName ("MOD_MATRIX");
    ASSERT_NE (matrix, nullptr);
    EXPECT_EQ (matrix->getNumChildElements(), 0);
    // The attribute lists the bypassed sources, separated by commas, and is left out when there
    // are none.
    EXPECT_FALSE (matrix->hasAttribute ("srcbyp"));

    const auto* waves = xml->getChildByName ("WAVEFORMS");
    ASSERT_NE (waves, nullptr);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ (waves->getStringAttribute ("osc" + juce::String (n + 1)),
                   juce::String (waveIds[(size_t) p->selectedWaves[(size_t) n].load()]));

    const auto* loaded = xml->getChildByName ("LOADED");
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getStringAttribute ("have"), "0");
    EXPECT_EQ (loaded->getStringAttribute ("edited"), "0");
}

TEST (PatchSave, OnlyValuesAMillionthAwayFromTheirDefaultAreWritten)
{
    auto p = makeProcessor();
    const juce::String id = "filter2-cutoff"; // a continuous parameter
    const float d = defaultOf (*p, id);

    // The test moves down from the default and needs room to do so. Between 0.5 and 1 a float step
    // is about 6e-8, so taking off 4.0e-7 gives a value some seven steps away. The missing PARAM
    // then shows the limit at work, not a difference lost in rounding.
    ASSERT_GT (d, 0.5f);
    setNormalised (*p, id, d - 4.0e-7f);
    EXPECT_EQ (paramElement (*savedXml (*p), id), nullptr);

    setNormalised (*p, id, d - 1.0e-4f);
    const auto xml = savedXml (*p);
    const auto* param = paramElement (*xml, id);
    ASSERT_NE (param, nullptr);
    EXPECT_NEAR (param->getDoubleAttribute ("value"), d - 1.0e-4, 1.0e-6);
}

// A stored name does not depend on the entry's place in the list. What gets lost is where within
// its step the value lay, so a restore lands on the centre.
TEST (PatchSave, ChoicesAreSavedByNameAndComeBackAtTheirCentre)
{
    auto p = makeProcessor();
    const auto* names = choiceNamesFor ("fx-slot1");
    ASSERT_NE (names, nullptr);
    // With 26 names, entry i covers i/26 to (i+1)/26 and has its centre at (i+0.5)/26. The numbers
    // below depend on this count.
    ASSERT_EQ (names->size(), 26);

    setNormalised (*p, "fx-slot1", 9.9f / 26.0f); // DELAY, off-centre
    const auto xml = savedXml (*p);
    const auto* param = paramElement (*xml, "fx-slot1");
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getStringAttribute ("choice"), "DELAY");
    EXPECT_FALSE (param->hasAttribute ("value"));

    auto q = makeProcessor();
    restoreXml (*q, *xml);
    // 9.9/26 is about 0.381 and falls in entry 9, whose centre is 9.5/26, about 0.365. The gap of
    // 0.015 is far wider than the tolerance, so a value carried over unchanged would fail.
    EXPECT_NEAR (normalised (*q, "fx-slot1"), 9.5f / 26.0f, 1.0e-4f);
}

// A slot has parameters for several effect types at once, and a save keeps those of the type it
// holds now. The others are gone after a reload: going back to DRIVE then starts from its
// defaults.
TEST (PatchSave, AnEffectSlotKeepsOnlyThePartsOfItsCurrentType)
{
    auto p = makeProcessor();
    setNormalised (*p, "fx-slot1-drive", 0.9f);     // DRIVE's first parameter
    setNormalised (*p, "fx-slot1-delay-mix", 0.1f); // DELAY's third
    setNormalised (*p, "fx-slot1", 9.5f / 26.0f);   // the slot now holds DELAY
    setNormalised (*p, "fx-slot2-drive", 0.8f);     // slot 2 is Empty: dropped too

    const auto xml = savedXml (*p);
    EXPECT_EQ (paramElement (*xml, "fx-slot1-drive"), nullptr);
    EXPECT_EQ (paramElement (*xml, "fx-slot2-drive"), nullptr);
    ASSERT_NE (paramElement (*xml, "fx-slot1-delay-mix"), nullptr);

    auto q = makeProcessor();
    restoreXml (*q, *xml);
    EXPECT_FLOAT_EQ (normalised (*q, "fx-slot1-drive"), defaultOf (*q, "fx-slot1-drive"));
    EXPECT_NEAR (normalised (*q, "fx-slot1-delay-mix"), 0.1f, 1.0e-4f);
}

//==============================================================================
TEST (PatchRestore, MissingSectionsClearWhatTheyOwnAndKeepTheRest)
{
    // Sets values of many kinds first, so that an empty PARAMS shows what each missing section
    // does. Routes, bypasses, the pattern and macro names are cleared, while the waves and the
    // patch's identity stay as they were.
    auto p = makeProcessor();
    ASSERT_TRUE (p->matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.5f));
    ASSERT_TRUE (p->matrix.setSourceBypassed ("lfo2", true));
    SequencerPattern pattern;
    pattern.notes.push_back ({ 0, 1260, 60, 0.7f });
    p->setSequencerPattern (pattern, false);
    p->setMacroName (2, "Grit");
    ASSERT_TRUE (p->restoreWaveforms (juce::JSON::parse (R"({"osc1": "saw", "osc2": "square", "osc3": "sine"})")));
    const std::array<int, 3> waves { p->selectedWaves[0].load(), p->selectedWaves[1].load(), p->selectedWaves[2].load() };
    p->setPatchIdentity ({ true, "Lead", "User", "Leads", false });
    setNormalised (*p, "cutoff", 0.2f);

    restoreText (*p, "<PARAMS/>");

    EXPECT_FLOAT_EQ (p->matrix.getRouteAmount ("lfo1", "filter1-cutoff"), 0.0f);
    EXPECT_FALSE (p->matrix.isSourceBypassed ("lfo2"));
    EXPECT_TRUE (p->getSequencerPattern().notes.empty());
    EXPECT_EQ (p->getMacroName (2), "");
    for (size_t n = 0; n < 3; ++n)
        EXPECT_EQ (p->selectedWaves[n].load(), waves[n]);
    EXPECT_EQ (p->getPatchIdentity(), (PatchInfo { true, "Lead", "User", "Leads", false }));
    // The counterpart of leaving defaults out of a save: a parameter the document does not mention
    // must go back to its default, or the 0.2 of the sound before would leak into the new one.
    EXPECT_FLOAT_EQ (normalised (*p, "cutoff"), defaultOf (*p, "cutoff"));

    // Without "patchGraph" the default graph comes back and is saved again.
    Graph expected;
    // Built after the restore, from the parameters as they then stand. The tree and the next save
    // must both carry its text, and the render side must have its route to the output.
    expected.buildDefault (p->parameters);
    EXPECT_EQ (p->parameters.state[Graph::stateKey()].toString(), expected.toText());
    EXPECT_EQ (savedXml (*p)->getStringAttribute ("patchGraph"), expected.toText());
    EXPECT_TRUE (p->graphRender.latest().hasRoute (Graph::masterFilter, Graph::output));
}

// An unknown attribute, section or PARAM is neither refused nor dropped, so opening a sound and
// saving it again does not lose what something else stored in it.
TEST (PatchRestore, ForeignPropertiesAndChildrenAreCarriedThrough)
{
    auto p = makeProcessor();
    restoreText (*p, R"(<PARAMS stateVersion="3" uiDrawerPage="2"><ENVELOPES/><PARAM id="nonsense" value="0.25"/></PARAMS>)");
    const auto xml = savedXml (*p);
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "3");
    EXPECT_EQ (xml->getStringAttribute ("uiDrawerPage"), "2");
    EXPECT_NE (xml->getChildByName ("ENVELOPES"), nullptr);
    EXPECT_NE (paramElement (*xml, "nonsense"), nullptr);
}

// A restore works in two steps: the play position is reset at once, while notes and held keys wait
// behind a pending flag for the next block. The checks stand on both sides of that block.
TEST (PatchRestore, RestoringResetsThePlayback)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 64);
    p->synth.noteOn (1, 60, 1.0f);
    p->notePlayers.lists.arpNotes.push_back ({ 60, 1.0f });
    p->heldCount = 3;
    p->playTick.store (1234.0);
    p->random.setSeed (1);

    // Two separate saves, the first for the bytes and the second for their length. Both
    // temporaries live until the call returns, and the lengths agree because nothing changes
    // between the two.
    p->setStateInformation (saveState (*p).getData(), (int) saveState (*p).getSize());

    auto* voice = dynamic_cast<BrevalonVoice*> (p->synth.getVoice (0));
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (p->playTick.load(), -1.0);
    EXPECT_TRUE (p->isPlaybackResetPending());

    // The notes and the note lists are the audio thread's: they are reset at
    // the start of its next block.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_TRUE (voice->isReleased());
    EXPECT_FALSE (p->isPlaybackResetPending());
    EXPECT_TRUE (p->notePlayers.lists.arpNotes.empty());
    // Emptying the list must keep its memory, or the next notes added on the audio thread would
    // have to allocate.
    EXPECT_GE (p->notePlayers.lists.arpNotes.capacity(), 128u);
    EXPECT_EQ (p->heldCount, 0);
    // Shows that seed 1 gave way to the fixed one, which lets random choices start alike after a
    // restore. The comparison also needs the block above to have drawn nothing since the
    // reseeding.
    juce::Random expected (5373726);
    EXPECT_EQ (p->random.nextInt(), expected.nextInt());
}

TEST (PatchRestore, RestoresHammeredWhileTheArpeggiatorPlaysLeaveNoNoteHanging)
{
    // The audio thread plays a held chord through a fast arpeggiator while the
    // message thread restores the sound again and again. A note the arpeggiator
    // starts around a restore must still end: once the keys are released,
    // every voice dies away.
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 32);
    // The loop below calls processBlock back to back with no device clock, which is what this flag
    // announces.
    p->setNonRealtime (true);
    setNormalised (*p, "arp-on", 1.0f);
    setNormalised (*p, "synth-tempo-on", 1.0f);
    // A beat at 300 BPM lasts 9600 samples at 48 kHz. A 1/32 note is an eighth of that, 1200, and
    // the 4x rate brings it to 300, so a step starts about every nine blocks of 32.
    setNormalised (*p, "synth-tempo", 1.0f);    // 300 BPM
    setNormalised (*p, "note-rate", 0.95f);     // 1/32
    setNormalised (*p, "arp-rate-mult", 0.95f); // 4x: a step every 300 samples
    setNormalised (*p, "arp-gate", 0.5f);
    setNormalised (*p, "osc1-amp-release", 0.0f);
    // Saved after the settings above, so each restore brings the same running arpeggiator back.
    const auto saved = saveState (*p);

    std::atomic<bool> keysUp { false };
    std::atomic<bool> finished { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 32);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        // A chord of -1 means that no keys are held, both at the start and after the release.
        int block = 0, chord = -1, after = 0;
        const auto keys = [] (int base) { return std::array<int, 3> { base, base + 4, base + 7 }; };
        while (after < 48000 / 32) // one second after the keys are released
        {
            // A new chord every 40 blocks, never the notes of the one before:
            // a note left hanging is not struck again by a later chord.
            midi.clear();
            // The base runs from 12 to 111, so the highest key is 118, within MIDI's 127. Blocks 0
            // to 39 hold 12, 16 and 19, blocks 40 to 79 hold 13, 17 and 20: one step up shares no
            // key with the chord before.
            const int next = keysUp.load() ? -1 : 12 + (block / 40) % 100;
            // Runs on a change of chord and once more when the keys go up. Note-offs sit at sample
            // 0 and note-ons at sample 1, so the old chord ends before the new one starts.
            if (next != chord && chord >= 0)
                for (int n : keys (chord))
                    midi.addEvent (juce::MidiMessage::noteOff (1, n), 0);
            // The held keys are sent again every block: a restore forgets them.
            if (next >= 0)
                for (int n : keys (next))
                    midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 1);
            // Must come before chord is updated: the block that carries the last note-offs still
            // has the old chord and does not count. The loop then runs 1500 blocks with no keys,
            // 48000 samples.
            if (next < 0 && chord < 0)
                ++after;
            chord = next;
            ++block;
            buffer.clear();
            p->processBlock (buffer, midi);
        }
        finished.store (true);
    });

    // With no pause between them, the restores land at arbitrary points of the audio thread's
    // blocks. The keys go up only after the last one, which leaves the voices an undisturbed
    // second to end.
    for (int i = 0; i < 300; ++i)
        p->setStateInformation (saved.getData(), (int) saved.getSize());
    keysUp.store (true);
    audio.join();
    ASSERT_TRUE (finished.load());

    int hanging = 0;
    for (int i = 0; i < p->synth.getNumVoices(); ++i)
        if (auto* voice = p->synth.getVoice (i); voice->isVoiceActive())
            ++hanging;
    EXPECT_EQ (hanging, 0);
}

//==============================================================================
struct HostileCase
{
    const char* what;
    juce::String text;  // XML text, or raw bytes when notXml is set
    bool notXml;
    const char* logLine; // the line a failed restore writes, or null for a restore
    // May be null, and runs only for documents that restore: a check given along with a logLine
    // would not be called.
    std::function<void (BrevalonProcessor&)> check;
};

// Two outcomes are allowed. Bytes that cannot be read as a state change nothing and log the reason
// once; a document with the right root restores, whatever its contents. After both, the values
// must be finite and the processor must still render and save.
TEST (PatchRestore, HostileDocumentsEndInADefinedFiniteState)
{
    const auto param = [] (const char* id, const char* value)
    { return juce::String ("<PARAMS><PARAM id=\"") + id + "\" value=\"" + value + "\"/></PARAMS>"; };

    // Numbers out of range and values that are not finite are treated differently: 1e30 ends at 1
    // and -7 at 0, whereas nan, inf and 1e999 give the default. A value beside a choice name
    // follows another rule, since 0.125 is taken but -1 gives the default. The plain sentence in
    // the first case is 19 bytes long, the count its log line must show.
    const HostileCase cases[] = {
        { "not XML", "this is not a state", true, "setStateInformation: failed to parse 19 bytes", nullptr },
        { "truncated XML", "<PARAMS><PARAM id=\"cutoff\"", false, "setStateInformation: failed to parse", nullptr },
        { "wrong root", "<BREVALONPATCH><STATE/></BREVALONPATCH>", false,
          "setStateInformation: ignored XML with unexpected tag BREVALONPATCH", nullptr },
        { "empty document", "<PARAMS/>", false, nullptr, nullptr },
        { "root in other case", "<params><PARAM id=\"cutoff\" value=\"0.25\"/></params>", false, nullptr,
          [] (BrevalonProcessor& p)
          {
              EXPECT_NEAR (normalised (p, "cutoff"), 0.25f, 1.0e-4f);
              // The root's tag is matched in either case, but the live tree must still be called
              // PARAMS, the tag a save is expected to carry.
              EXPECT_EQ (p.parameters.state.getType().toString(), "PARAMS");
          } },
        { "NaN value", param ("cutoff", "nan"), false, nullptr,
          [] (BrevalonProcessor& p) { EXPECT_FLOAT_EQ (normalised (p, "cutoff"), defaultOf (p, "cutoff")); } },
        { "infinite value", param ("res", "inf"), false, nullptr,
          [] (BrevalonProcessor& p) { EXPECT_FLOAT_EQ (normalised (p, "res"), defaultOf (p, "res")); } },
        { "negative infinity", param ("level", "-inf"), false, nullptr,
          [] (BrevalonProcessor& p) { EXPECT_FLOAT_EQ (normalised (p, "level"), defaultOf (p, "level")); } },
        { "beyond double range", param ("level", "1e999"), false, nullptr,
          [] (BrevalonProcessor& p) { EXPECT_FLOAT_EQ (normalised (p, "level"), defaultOf (p, "level")); } },
        { "huge value", param ("res", "1e30"), false, nullptr,
          [] (BrevalonProcessor& p) { EXPECT_FLOAT_EQ (normalised (p, "res"), 1.0f); } },
        { "negative value", param ("cutoff", "-7"), false, nullptr,
          [] (BrevalonProcessor& p) { EXPECT_FLOAT_EQ (normalised (p, "cutoff"), 0.0f); } },
        { "text value", param ("cutoff", "loud"), false, nullptr, nullptr },
        { "unknown choice name", R"(<PARAMS><PARAM id="fx-slot1" choice="NOPE"/></PARAMS>)", false, nullptr,
          [] (BrevalonProcessor& p) { EXPECT_FLOAT_EQ (normalised (p, "fx-slot1"), defaultOf (p, "fx-slot1")); } },
        { "choice on a plain parameter", R"(<PARAMS><PARAM id="cutoff" choice="x" value="0.125"/></PARAMS>)", false,
          nullptr, [] (BrevalonProcessor& p) { EXPECT_NEAR (normalised (p, "cutoff"), 0.125f, 1.0e-4f); } },
        { "negative choice value", R"(<PARAMS><PARAM id="cutoff" choice="x" value="-1"/></PARAMS>)", false, nullptr,
          [] (BrevalonProcessor& p) { EXPECT_FLOAT_EQ (normalised (p, "cutoff"), defaultOf (p, "cutoff")); } },
        { "unknown wave",
          R"(<PARAMS><WAVEFORMS osc1="saw" osc2="no-such-wave" osc3="sine"/></PARAMS>)", false, nullptr,
          [] (BrevalonProcessor& p) { EXPECT_EQ (p.selectedWaves[0].load(), waveIndexFromValue (normalised (p, "osc1-wave"))); } },
        { "bad graph text", R"(<PARAMS patchGraph="osc1:zz:1;::;;osc1:flt1:nan;flt1:out:1e40;x"/>)", false, nullptr,
          [] (BrevalonProcessor& p)
          {
              // 1e40 lies beyond a float's largest value, about 3.4e38, and would become infinity
              // if merely converted. A graph without routes passes too, as only the amounts are
              // judged.
              const auto& graph = p.graphRender.latest();
              for (int r = 0; r < graph.count; ++r)
                  EXPECT_TRUE (std::isfinite (graph.routes[(size_t) r].amount));
          } },
        { "huge and broken routes",
          R"(<PARAMS><MOD_MATRIX srcbyp="lfo1,,nonsense, lfo2"><ROUTE source="lfo1" dest="filter1-cutoff" amount="1e30"/>)"
          R"(<ROUTE source="lfo3" dest="filter1-res" amount="nan"/><ROUTE source="nope" dest="filter1-res" amount="0.5"/>)"
          R"(<ROUTE source="lfo4" dest="filter1-res" amount="0.5" min="inf" max="-1e30" curve="nan"/></MOD_MATRIX></PARAMS>)",
          false, nullptr,
          [] (BrevalonProcessor& p)
          {
              EXPECT_FLOAT_EQ (p.matrix.getRouteAmount ("lfo1", "filter1-cutoff"), 1.0f);
              // lfo2 stands last in the list, after an empty entry, an unknown name and a space,
              // so finding it shows that none of these ends the reading.
              EXPECT_TRUE (p.matrix.isSourceBypassed ("lfo2"));
          } },
        { "huge macro indices", R"(<PARAMS><MACROS><MACRO index="1e30" name="a"/><MACRO index="-99999999999999" name="b"/>)"
                                R"(<MACRO index="99999999999999999999" name="c"/><MACRO index="3" name=" d "/></MACROS></PARAMS>)",
          false, nullptr, [] (BrevalonProcessor& p) { EXPECT_EQ (p.getMacroName (3), "d"); } },
        { "bad pattern", R"(<PARAMS><SEQUENCER pattern="{&quot;notes&quot;: [[1e99, -5, 400, NaN]]"/></PARAMS>)", false,
          nullptr, nullptr },
        { "bad curve texts", R"(<PARAMS uiLfoShape1="nan,1,0;0.5,inf,0;1e30,1e30,1e30;0.2,0.3" uiEnvNodes-modenv1="x"/>)",
          false, nullptr, nullptr },
        { "bad identity", R"(<PARAMS><LOADED have="maybe" name="" edited="1e400"/></PARAMS>)", false, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Made inside the loop, so that the line counts below belong to one case.
        const ScopedLogging logging (juce::String ("1"));
        auto p = makeProcessor();
        // Takes a parameter off its default, so that a failed restore which reset the sound all
        // the same would differ from before.
        setNormalised (*p, "cutoff", 0.3f);
        const auto before = saveState (*p);

        juce::MemoryBlock bytes;
        // Text goes in raw where there is no tree to frame: for the case marked notXml and for the
        // truncated document, which parseXML rejects.
        if (c.notXml)
            bytes.append (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8());
        else if (auto xml = juce::parseXML (c.text))
            juce::AudioProcessor::copyXmlToBinary (*xml, bytes);
        else
            bytes.append (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8());

        p->setStateInformation (bytes.getData(), (int) bytes.getSize());

        if (c.logLine != nullptr)
        {
            EXPECT_EQ (saveState (*p), before); // nothing changed
            EXPECT_EQ (ScopedLogging::countLinesContaining (c.logLine), 1);
            EXPECT_EQ (ScopedLogging::countLinesContaining ("patch restored"), 0);
        }
        else
        {
            EXPECT_EQ (ScopedLogging::countLinesContaining ("setStateInformation: patch restored ("
                                                            + juce::String ((int) bytes.getSize()) + " bytes)"),
                       1);
            if (c.check)
                c.check (*p);
        }
        expectFiniteState (*p);

        // The processor still renders and saves afterwards.
        p->prepareToPlay (48000.0, 32);
        juce::AudioBuffer<float> buffer (2, 32);
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        EXPECT_FALSE (p->capturePatchXml().isEmpty());
    }
}

TEST (PatchRestore, EmptyOrNullBytesSayTheyFailed)
{
    const ScopedLogging logging (juce::String ("1"));
    auto p = makeProcessor();
    const auto before = saveState (*p);
    // A null pointer and a real pointer with length 0 end the same way, hence two equal log lines.
    p->setStateInformation (nullptr, 0);
    p->setStateInformation ("", 0);
    EXPECT_EQ (ScopedLogging::countLinesContaining ("setStateInformation: failed to parse 0 bytes"), 2);
    EXPECT_EQ (saveState (*p), before);
}

// The three waves are taken together or not at all, so one unknown id does not leave a mix of old
// and new. The revision counts real changes: a refused or repeated set leaves it alone, and three
// waves set at once add one.
TEST (PatchRestore, WaveformsApplyOnlyWhenAllThreeAreKnown)
{
    auto p = makeProcessor();
    const auto revision = p->revisions.stateRevision.load();
    EXPECT_FALSE (p->restoreWaveforms (juce::JSON::parse (R"({"osc1": "saw", "osc2": "bogus", "osc3": "sine"})")));
    EXPECT_FALSE (p->restoreWaveforms (juce::var()));
    EXPECT_EQ (p->revisions.stateRevision.load(), revision);

    ASSERT_TRUE (p->restoreWaveforms (juce::JSON::parse (R"({"osc1": "saw", "osc2": "square", "osc3": "sine"})")));
    EXPECT_EQ (p->selectedWaves[0].load(), waveSlotForId ("saw"));
    EXPECT_EQ (p->selectedWaves[1].load(), waveSlotForId ("square"));
    EXPECT_EQ (p->selectedWaves[2].load(), waveSlotForId ("sine"));
    EXPECT_EQ (p->revisions.stateRevision.load(), revision + 1);

    ASSERT_TRUE (p->restoreWaveforms (juce::JSON::parse (R"({"osc1": "saw", "osc2": "square", "osc3": "sine"})")));
    EXPECT_EQ (p->revisions.stateRevision.load(), revision + 1); // nothing changed, no count
}

//==============================================================================
TEST (PatchXml, CaptureIsTheStateWithoutItsIdentityInTheDefaultTextFormat)
{
    auto p = makeProcessor();
    p->setPatchIdentity ({ true, "Pad", "Factory", "Pads", true });
    const auto text = p->capturePatchXml();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the pairs are taken out no line feed may remain, which catches a line that ends in a
    // line feed alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // Without the identity, the same sound gives the same text whatever the patch is called. The
    // comparisons of captured text further down rely on this.
    EXPECT_FALSE (text.contains ("LOADED"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_NE (xml->getChildByName ("MOD_MATRIX"), nullptr);
}

TEST (PatchXml, ApplyRefusesTextThatIsNotAPatch)
{
    const ScopedLogging logging (juce::String ("1"));
    auto p = makeProcessor();
    setNormalised (*p, "cutoff", 0.3f);
    const auto before = saveState (*p);

    EXPECT_FALSE (p->applyPatchXml ("not a patch"));
    EXPECT_EQ (ScopedLogging::countLinesContaining ("applyPatchXml: the patch is not XML"), 1);

    // A well-formed document of another kind is refused too, not reported as loaded.
    EXPECT_FALSE (p->applyPatchXml ("<BREVALONPATCH name=\"x\"><STATE><PARAMS/></STATE></BREVALONPATCH>"));
    EXPECT_FALSE (p->applyPatchXml ("<?xml version=\"1.0\"?><SOMETHING/>"));
    // The PARAMS nested in the first document does not help it, as only the root's tag counts. The
    // two lines are one for each refusal.
    EXPECT_EQ (ScopedLogging::countLinesContaining ("applyPatchXml: ignored XML with unexpected tag"), 2);
    EXPECT_EQ (ScopedLogging::countLinesContaining ("patch restored"), 0);
    EXPECT_EQ (saveState (*p), before);
}

// Page and zoom belong to the open editor, the curves to the sound. The prefix of a property does
// not tell them apart, since an LFO shape is stored under a ui name as well, such as uiLfoShape1
// in the hostile cases.
TEST (PatchXml, ApplyKeepsTheEditorsSettingsButTakesTheCurvesFromThePatch)
{
    auto p = makeProcessor();
    p->curveStore.setLfoShape (0, { { 0.0f, 0.2f, 0.0f, -1 }, { 1.0f, 0.8f, 0.0f, -1 } });
    p->parameters.state.setProperty ("uiDrawerPage", 4, nullptr);
    setNormalised (*p, "res", 0.7f);
    // Captured with page 4, no zoom and a shape of two nodes. All three change afterwards, so the
    // result tells which side won.
    const auto patch = p->capturePatchXml();

    p->parameters.state.setProperty ("uiDrawerPage", 6, nullptr);
    p->parameters.state.setProperty ("uiZoomPercent", 125, nullptr);
    p->curveStore.setLfoShape (0, { { 0.0f, 1.0f, 0.0f, -1 } });
    setNormalised (*p, "res", 0.1f);

    ASSERT_TRUE (p->applyPatchXml (patch));
    EXPECT_EQ ((int) p->parameters.state["uiDrawerPage"], 6);
    EXPECT_EQ ((int) p->parameters.state["uiZoomPercent"], 125);
    EXPECT_EQ (p->curveStore.lfoShape (0).size(), 2u);
    EXPECT_NEAR (normalised (*p, "res"), 0.7f, 1.0e-4f);
}

TEST (PatchXml, TheInitPatchIsTheSoundTheProcessorStartedWith)
{
    auto p = makeProcessor();
    setNormalised (*p, "cutoff", 0.05f);
    ASSERT_TRUE (p->matrix.setRouteAmount ("velocity", "filter1-res", 0.4f));
    p->setMacroName (0, "Hmm");
    p->loadInitPatch();
    EXPECT_EQ (p->capturePatchXml(), p->initPatch);

    const ScopedLogging logging (juce::String ("1"));
    // The processor is older than this logging scope, unlike in the other tests that read the log,
    // so the log is installed here by hand.
    DiagnosticsLog::install();
    p->initPatch = {};
    setNormalised (*p, "cutoff", 0.05f);
    const auto before = saveState (*p);
    p->loadInitPatch();
    EXPECT_EQ (ScopedLogging::countLinesContaining ("loadInitPatch: there is no init patch to go back to"), 1);
    EXPECT_EQ (saveState (*p), before);
}

//==============================================================================
TEST (PatchRoundTrip, ARandomSoundComesBackWhole)
{
    // Fixed seeds make a failure repeatable, and the trace names the seed.
    for (int seed = 1; seed <= 4; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random random (seed);
        auto p = makeProcessor();
        makeRandomSound (*p, random);
        const auto saved = saveState (*p);
        const auto patch = p->capturePatchXml();

        auto q = makeProcessor();
        q->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (q->capturePatchXml(), patch) << firstDifference (q->capturePatchXml(), patch);
        // The bytes cover more than the text above, as they also hold the identity in LOADED.
        EXPECT_TRUE (saveState (*q) == saved);
        EXPECT_EQ (q->getPatchIdentity(), p->getPatchIdentity());
        // The pattern's text form keeps its values to a fixed precision.
        EXPECT_TRUE (q->getSequencerPattern() == SequencerPattern::fromVar (p->getSequencerPattern().toVar()));
        for (int m = 0; m < 8; ++m)
            EXPECT_EQ (q->getMacroName (m), p->getMacroName (m));
        for (size_t n = 0; n < 3; ++n)
            EXPECT_EQ (q->selectedWaves[n].load(), p->selectedWaves[n].load());
        EXPECT_EQ (q->graphRender.latest().count, p->graphRender.latest().count);
        expectFiniteState (*q);

        // Patch text takes the same way into a third processor.
        auto r = makeProcessor();
        ASSERT_TRUE (r->applyPatchXml (patch));
        EXPECT_EQ (r->capturePatchXml(), patch) << firstDifference (r->capturePatchXml(), patch);
    }
}

// Each rename gives all three strings the same tag, so a save that caught half of one would show
// two different tags.
TEST (PatchIdentity, SavingWhileTheEditorRenamesNeverTearsTheIdentity)
{
    auto p = makeProcessor();
    std::atomic<bool> stop { false };
    std::thread editor ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // The tag is the counter followed by 0 to 49 letters, so turn 52 gives 52xx, and its
            // length keeps changing along with the number.
            const auto tag = juce::String (i) + juce::String::repeatedString ("x", i % 50);
            p->setPatchIdentity ({ true, "name" + tag, "bank" + tag, "folder" + tag, (i % 2) == 0 });
        }
    });

    for (int save = 0; save < 40; ++save)
    {
        const auto xml = savedXml (*p);
        const auto* loaded = xml->getChildByName ("LOADED");
        ASSERT_NE (loaded, nullptr);
        const auto name = loaded->getStringAttribute ("name");
        if (name.isEmpty())
            continue; // before the first rename
        const auto tag = name.fromFirstOccurrenceOf ("name", false, false);
        EXPECT_EQ (loaded->getStringAttribute ("bank"), "bank" + tag);
        EXPECT_EQ (loaded->getStringAttribute ("folder"), "folder" + tag);
    }
    // The editor's loop ends only on this flag, so it has to be set before the join.
    stop = true;
    editor.join();
}
// A host restoring from a thread of its own, while the message thread flushes
// parameter values into the state tree: the tree's listeners are never called
// from the two threads at once (they share the tree's listener lists, which
// two threads at once corrupt), and the restore still applies the sound.
TEST (PatchState, ARestoreFromTheHostsThreadNeverRunsAlongsideTheMessageThreadsTreeWork)
{
    auto p = makeProcessor();
    // The loop below moves res but leaves cutoff alone, so the value from the host's restores must
    // still be there at the end.
    setNormalised (*p, "cutoff", 0.25f);
    const auto saved = saveState (*p);

    struct Overlaps : juce::ValueTree::Listener
    {
        std::atomic<int> inside { 0 };
        std::atomic<int> overlapping { 0 };
        std::atomic<int> calls { 0 };
        void enter()
        {
            // fetch_add returns the count before the addition, so anything above 0 means that
            // another call was already inside. enter does not touch the tree, so it cannot lead
            // back into itself on one thread.
            if (inside.fetch_add (1) > 0)
                overlapping.fetch_add (1);
            calls.fetch_add (1);
            // Long enough for the other thread to arrive while this one is inside.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            inside.fetch_sub (1);
        }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { enter(); }
        // A listener belongs to the ValueTree object, not to the data it refers to. When that
        // object is given another tree, this is the call that follows.
        void valueTreeRedirected (juce::ValueTree&) override { enter(); }
    } listener;
    p->parameters.state.addListener (&listener);

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        const auto start = juce::Time::getMillisecondCounter();
        // The unsigned difference stays right when the millisecond counter wraps.
        while (juce::Time::getMillisecondCounter() - start < 1500)
            p->setStateInformation (saved.getData(), (int) saved.getSize());
        done = true;
    });

    // The message thread: parameters move (as automation would) and their
    // values are flushed into the tree on its timer, and an LFO shape is edited
    // and stored in the tree, as the editor does.
    juce::Random random (3);
    for (int turn = 0; ! done.load() && turn < 5000; ++turn)
    {
        setNormalised (*p, "res", random.nextFloat());
        p->curveStore.setLfoShape (0, { { 0.0f, 0.0f }, { 0.5f, random.nextFloat() }, { 1.0f, 0.0f } });
        p->curveStore.writeLfoShapeToState (0);
        // Timers fire only while messages are dispatched, so without this the flush of parameter
        // values would not take part.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    // The host thread must be finished before the listener goes, as a restore could still be
    // calling it.
    host.join();
    p->parameters.state.removeListener (&listener);

    // With no calls at all, the absence of overlaps below would prove nothing.
    EXPECT_GT (listener.calls.load(), 0);
    EXPECT_EQ (listener.overlapping.load(), 0) << "of " << listener.calls.load() << " calls";
    EXPECT_NEAR (normalised (*p, "cutoff"), 0.25f, 1e-6f);
}

} // namespace
