// The MIDI stage: scripted blocks of MIDI against the held and latched note
// lists, what passes on to the voices, the performance controllers, the
// learnable controller slots and MIDI learn.

#include "tests/engine/processor/CallbackTestSupport.h"

#include "engine/voice/BrevalonVoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace brevalon;
using brevalon::test::CallbackRig;
using brevalon::test::controller;
using brevalon::test::noteOff;
using brevalon::test::noteOn;
using brevalon::test::ScriptEvent;

// Input of one processMidiInput call. The three flags go straight in as arguments rather than
// through parameters, so each block of a script can change them; left out, they are all off.
struct Block
{
    std::vector<ScriptEvent> events;
    bool arpOn = false;
    bool latch = false;
    bool sequencerActive = false;
};

// A list entry in whole MIDI velocities, so that the expected lists can be written as integers and
// compared exactly.
struct Held
{
    int note;
    int velocity; // MIDI velocity
};

// The two note lists are the state built up over all blocks, while the passed statuses and
// firstNoteSample describe the last block alone.
struct ScriptCase
{
    const char* what;
    std::vector<Block> blocks;
    std::vector<Held> held; // after the last block
    std::vector<Held> players;
    std::vector<int> passedStatus; // status bytes the last block passed on, in order
    // Set by a note that arrives while no key is down, and kept at the first such note: with 60 on
    // at 0, off at 3 and 62 on at 4, it stays 0. A key that joins a held one leaves it at -1.
    int firstNoteSample = -1;      // of the last block
};

// Stored velocities are fractions of 127. Rounding matters here, since 100 / 127 * 127 in float
// may land just below 100 and a plain cast would then give 99.
std::vector<Held> listOf (const std::vector<notes::HeldNote>& list)
{
    std::vector<Held> out;
    for (const auto& h : list)
        out.push_back ({ h.note, juce::roundToInt (h.velocity * 127.0f) });
    return out;
}

// Lets EXPECT_EQ compare whole vectors of Held, order included, so the cases also fix the order in
// which keys were pressed.
bool operator== (const Held& a, const Held& b)
{
    return a.note == b.note && a.velocity == b.velocity;
}

// Makes a failed list comparison print entries such as 60@100 instead of raw bytes.
std::ostream& operator<< (std::ostream& os, const Held& h)
{
    return os << h.note << "@" << h.velocity;
}

TEST (MidiIntake, ScriptsGiveTheListedHeldAndLatchedNotesAndPassOnWhatTheVoicesGet)
{
    // A noteOn without a velocity counts as 100 in the expected lists. Statuses are compared as
    // raw bytes with the channel in the low four bits: a controller on channel 1 is 0xb0, on
    // channel 9 0xb8, and a note-on with velocity 0 still passes as 0x90.
    const ScriptCase cases[] = {
        { "a note pressed twice is listed once with the first velocity",
          { { { noteOn (0, 60, 100), noteOn (5, 60, 50) } } },
          { { 60, 100 } }, { { 60, 100 } }, { 0x90, 0x90 }, 0 },
        { "release removes the note from both lists; velocity 0 is a release",
          { { { noteOn (0, 60), noteOn (1, 64), noteOn (2, 67) } },
            { { noteOff (3, 60), { 4, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 0) } } } },
          { { 64, 100 } }, { { 64, 100 } }, { 0x80, 0x90 }, -1 },
        { "latch: the released chord stays; a key after none held starts a new set",
          { { { noteOn (0, 60), noteOn (0, 64) }, false, true },
            { { noteOff (0, 60), noteOff (0, 64) }, false, true },
            { { noteOn (7, 67) }, false, true } },
          { { 67, 100 } }, { { 67, 100 } }, { 0x90 }, 7 },
        { "latch: a key pressed while another is held joins the set",
          { { { noteOn (0, 60), noteOn (0, 64) }, false, true },
            { { noteOff (0, 60), noteOff (0, 64) }, false, true },
            { { noteOn (0, 67) }, false, true },
            { { noteOn (3, 60) }, false, true } },
          { { 67, 100 }, { 60, 100 } }, { { 67, 100 }, { 60, 100 } }, { 0x90 }, -1 },
        { "controller 120 clears both lists and still passes",
          { { { noteOn (0, 60), noteOn (0, 64) }, false, true }, { { controller (2, 120, 0) }, false, true } },
          {}, {}, { 0xb0 }, -1 },
        { "controller 123 on another channel clears too",
          { { { noteOn (0, 60) } }, { { { 0, juce::MidiMessage::controllerEvent (9, 123, 0) } } } },
          {}, {}, { 0xb8 }, -1 },
        { "with the arpeggiator on, notes are withheld and other events pass",
          { { { noteOn (0, 60), controller (1, 64, 127), { 2, juce::MidiMessage::pitchWheel (1, 12000) }, noteOff (3, 60),
                noteOn (4, 62) },
              true } },
          { { 62, 100 } }, { { 62, 100 } }, { 0xb0, 0xe0 }, 0 },
        { "with the sequencer in charge, notes are withheld as well",
          { { { noteOn (0, 48), { 1, juce::MidiMessage::channelPressureChange (1, 20) } }, false, false, true } },
          { { 48, 100 } }, { { 48, 100 } }, { 0xd0 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new rig for each case keeps held and latched notes from leaking into the next; the
        // blocks within a case share it, because a latch script depends on what earlier blocks
        // left.
        CallbackRig rig;
        auto& p = rig.p();
        juce::MidiBuffer passed;
        passed.ensureSize (4096);
        for (const auto& block : c.blocks)
        {
            juce::MidiBuffer input;
            for (const auto& e : block.events)
                input.addEvent (e.message, e.sample);
            // Emptied before every block, so after the loop it holds only what the last one passed
            // on.
            passed.clear();
            p.processMidiInput (input, passed, block.arpOn, block.latch, block.sequencerActive);
        }
        EXPECT_EQ (listOf (p.notePlayers.lists.heldNotes), c.held);
        EXPECT_EQ (listOf (p.notePlayers.lists.arpNotes), c.players);
        std::vector<int> statuses;
        for (const auto event : passed)
            statuses.push_back (event.data[0]);
        EXPECT_EQ (statuses, c.passedStatus);
        EXPECT_EQ (p.notePlayers.lists.firstNoteSample, c.firstNoteSample);
    }
}

// Goes through the latch parameter and whole rendered blocks instead of calling the MIDI stage
// directly, so the switch-off is noticed by the processor itself.
TEST (MidiIntake, ReleasingTheLatchKeepsExactlyTheKeysStillDown)
{
    CallbackRig rig;
    rig.set ("arp-latch", 1.0f);
    rig.render ({ noteOn (0, 60), noteOn (0, 64), noteOn (0, 67) });
    rig.render ({ noteOff (0, 67) });
    // Proves that the latch kept 67 after its release. Without this, the final expectation would
    // also hold if nothing had ever been latched.
    ASSERT_EQ (rig.p().notePlayers.lists.arpNotes.size(), 3u);
    rig.set ("arp-latch", 0.0f);
    // A block without MIDI is enough: turning the latch off drops 67, whose key is up, and keeps
    // 60 and 64 in their order.
    rig.render();
    EXPECT_EQ (listOf (rig.p().notePlayers.lists.arpNotes), (std::vector<Held> { { 60, 100 }, { 64, 100 } }));
}

TEST (MidiIntake, ControllersBendAndPressureAreRecorded)
{
    CallbackRig rig;
    auto& p = rig.p();
    juce::MidiBuffer out;
    const auto feed = [&] (const juce::MidiMessage& m)
    {
        juce::MidiBuffer in;
        in.addEvent (m, 0);
        out.clear();
        p.processMidiInput (in, out, false, false, false);
    };

    // The 14-bit wheel rests at 8192, with 8192 steps below and 8191 above. The expected values
    // fit (value - 8192) / 8191 limited to -1: value 1 gives exactly -1, and value 0 would give
    // about -1.0001 without the limit.
    const std::pair<int, float> bends[] = { { 0, -1.0f }, { 16383, 1.0f }, { 8192, 0.0f }, { 1, -8191.0f / 8191.0f } };
    for (const auto& [value, expected] : bends)
    {
        feed (juce::MidiMessage::pitchWheel (1, value));
        EXPECT_FLOAT_EQ (p.controllers.pitchBendValue.load(), expected) << value;
    }

    EXPECT_FALSE (p.controllers.modWheelReceived.load());
    feed (juce::MidiMessage::controllerEvent (1, 1, 127));
    EXPECT_TRUE (p.controllers.modWheelReceived.load());
    EXPECT_FLOAT_EQ (p.controllers.modWheel.load(), 1.0f);
    feed (juce::MidiMessage::controllerEvent (1, 11, 64));
    EXPECT_FLOAT_EQ (p.controllers.expression.load(), 64.0f / 127.0f);

    EXPECT_FALSE (p.controllers.aftertouchReceived.load());
    feed (juce::MidiMessage::aftertouchChange (1, 60, 127));
    EXPECT_TRUE (p.controllers.aftertouchReceived.load());
    EXPECT_FLOAT_EQ (p.controllers.aftertouch.load(), 1.0f);
    // Key pressure and channel pressure share one value and the later message wins, so this 0
    // replaces the 1.0 left by key 60.
    feed (juce::MidiMessage::channelPressureChange (1, 0));
    EXPECT_FLOAT_EQ (p.controllers.aftertouch.load(), 0.0f);

    // A short or unknown message passes without harm.
    juce::MidiBuffer odd;
    // A note-on status with neither note nor velocity byte. It is passed on like the clock byte,
    // but must not enter the held list.
    const juce::uint8 truncated[] { 0x90 };
    odd.addEvent (truncated, 1, 0);
    const juce::uint8 clock[] { 0xf8 };
    odd.addEvent (clock, 1, 1);
    out.clear();
    p.processMidiInput (odd, out, false, false, false);
    EXPECT_EQ (out.getNumEvents(), 2);
    EXPECT_TRUE (p.notePlayers.lists.heldNotes.empty());
}

TEST (MidiIntake, ControllerSlotsMatchTheirNumberAndTheFirstLearnSlotWins)
{
    CallbackRig rig;
    auto& p = rig.p();
    juce::MidiBuffer out;
    const auto controllerIn = [&] (int number, int value)
    {
        juce::MidiBuffer in;
        in.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0);
        out.clear();
        p.processMidiInput (in, out, false, false, false);
    };

    // "cc2-number" choice k selects controller k - 1; 0 is none.
    rig.setChoice ("cc2-number", 21, 129); // controller 20
    controllerIn (20, 127);
    EXPECT_FLOAT_EQ (p.ccValues[1].load(), 1.0f);
    // The slots count from 0 here, so cc2 is index 1; the others must not react to its controller.
    for (int slot : { 0, 2, 3 })
        EXPECT_EQ (p.ccValues[(size_t) slot].load(), 0.0f);
    rig.setChoice ("cc2-number", 0, 129);
    controllerIn (0, 64); // controller 0 must not match "none"
    controllerIn (127, 64);
    // Still the 1.0 from controller 20. Had either message matched, the value would be 64 / 127,
    // about 0.504.
    EXPECT_FLOAT_EQ (p.ccValues[1].load(), 1.0f);

    // Two learn switches on: the first slot in order takes the controller; a
    // pending learn ignores the next controller.
    rig.set ("cc3-learn", 1.0f);
    // Switched on after cc3, yet cc2 gets controller 74: slot order decides, not the order of
    // switching.
    rig.set ("cc2-learn", 1.0f);
    controllerIn (74, 10);
    // Arrives while 74 is still waiting to be applied. If it replaced the pending one, cc2 would
    // end up on 75.
    controllerIn (75, 10);
    EXPECT_TRUE (p.midiLearn.isPending());

    // The message thread applies it: cc2 now follows controller 74, and cc3
    // still waits for a controller of its own.
    p.handleAsyncUpdate();
    EXPECT_FALSE (p.midiLearn.isPending());
    EXPECT_EQ (ccValueToNumber (brevalon::test::normalised (p, "cc2-number")), 74);
    EXPECT_LT (brevalon::test::normalised (p, "cc2-learn"), 0.5f);
    EXPECT_GT (brevalon::test::normalised (p, "cc3-learn"), 0.5f);
    controllerIn (74, 127);
    EXPECT_FLOAT_EQ (p.ccValues[1].load(), 1.0f);
}

TEST (MidiIntake, NoteActivityReachesTheEditorOnlyWhileItIsOpen)
{
    CallbackRig rig;
    auto& p = rig.p();
    juce::MidiBuffer out;
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    in.addEvent (juce::MidiMessage::noteOff (1, 60), 1);
    // The same two events with the editor closed leave no record, nor are they kept for later:
    // after the second call the count is 2, not 4.
    p.processMidiInput (in, out, false, false, false);
    MidiActivity records[4];
    EXPECT_EQ (p.readMidiActivity (records, 4), 0);

    p.editorOpen.store (true);
    p.processMidiInput (in, out, false, false, false);
    ASSERT_EQ (p.readMidiActivity (records, 4), 2);
    EXPECT_EQ (records[0].kind, 1);
    EXPECT_EQ (records[0].note, 60);
    EXPECT_FLOAT_EQ (records[0].value, 1.0f);
    EXPECT_EQ (records[1].kind, 0);
    EXPECT_EQ (records[1].value, 0.0f);
}

TEST (MidiIntake, SwitchingTheArpeggiatorOrTheSequencerStopsTheSoundingNotes)
{
    CallbackRig rig;
    auto& p = rig.p();
    // Counts voices that are active and not yet released. A voice fading out is left out, so zero
    // means that every note was let go, not that the output is silent.
    const auto sounding = [&p]
    {
        int n = 0;
        for (int i = 0; i < p.synth.getNumVoices(); ++i)
            if (auto* v = dynamic_cast<BrevalonVoice*> (p.synth.getVoice (i)); v->isVoiceActive() && ! v->isReleased())
                ++n;
        return n;
    };

    // Held by the sustain pedal after its key went up, so that the
    // arpeggiator has no key to play.
    rig.render ({ noteOn (0, 60), controller (1, 64, 127), noteOff (2, 60) });
    ASSERT_EQ (sounding(), 1);
    rig.set ("arp-on", 1.0f);
    rig.render();
    EXPECT_EQ (sounding(), 0);

    rig.set ("arp-on", 0.0f);
    // Lifts the pedal first, so that the next count comes from key 62 alone.
    rig.render ({ controller (0, 64, 0) });
    rig.render ({ noteOn (0, 62) });
    ASSERT_EQ (sounding(), 1);
    SequencerPattern pattern;
    pattern.notes.push_back ({ 1260 * 8, 1260, 72, 0.8f });
    p.setSequencerPattern (pattern, false);
    rig.render();
    // Key 62 is still down, so only the switch to the sequencer can have released it. A pattern
    // note left sounding at the end of this block would be counted as well.
    EXPECT_EQ (sounding(), 0);
}
} // namespace
