/*
 * Runs the note players together, block by block, and compares the MIDI that comes out with events
 * worked out by hand. PlayersRig keeps the players, one pattern and three reserved buffers: the
 * sequencer, arpeggiator and audition note write into generated, and the chord and scale step
 * turns that into synthMidi. A test binds its parameters and fills the note lists before it calls
 * block(), and state carries over from one block to the next. The NoteEvents tests check the
 * buffer and value helpers without the rig.
 */
#include "NoteTestSupport.h"

#include "engine/processor/notes/NotePlayers.h"
#include "support/ParameterOnlyProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>

namespace
{
using namespace brevalon;
using namespace brevalon::notes;
using namespace brevalon::notes::test;

TEST (NotePlayers, EveryParameterBindsInTheRealLayout)
{
    brevalon::test::ProductParameterHolder holder;
    std::set<juce::String> asked;
    // Failed lookups are collected by name and joined, so a failing test prints which IDs the
    // layout lacks instead of just a count.
    juce::StringArray missing;

    NoteParameters parameters;
    parameters.bind ([&] (const juce::String& id) {
        asked.insert (id);
        auto* value = holder.tree.getRawParameterValue (id);
        if (value == nullptr)
            missing.add (id);
        return value;
    });

    EXPECT_EQ (missing.joinIntoString (", "), "");
    // A set counts an ID once however often it is asked for, so the sum of 56 also fails when two
    // fields bind to the same ID.
    EXPECT_EQ (asked.size(), 15u + 9u + 24u + 7u + 1u);
    EXPECT_NE (parameters.laneLoop[3], nullptr);
    EXPECT_NE (parameters.velocityCurve, nullptr);
}

//==============================================================================
// The note players with the processor's three MIDI buffers, run in the
// callback's order.
struct PlayersRig
{
    PlayersRig()
    {
        for (auto* buffer : { &generated, &synthMidi, &work })
            notes::reserveMidiBuffer (*buffer);
    }

    // The players get pointers to values that Parameters owns. A new value for an ID already bound
    // reaches them directly, but an ID set for the first time needs another bind(), and the
    // Parameters object must outlive the rig's use of it.
    void bind (const Parameters& source) { players.parameters = source.bound(); }

    std::vector<Event> block (int numSamples, bool arpOn, double samplesPerStep = 100.0)
    {
        BlockInfo info = blockOf (numSamples);
        info.hostBeat = beat;
        // At 120 BPM and 48 kHz a beat is 24000 samples, so a 64-sample block moves the next host
        // position by 64 / 24000 of a beat.
        beat += numSamples / 24000.0;

        generated.clear(); // the MIDI stage would start the block's notes here
        players.runSequencer (generated, info, *pattern);
        players.runLanes (info, *pattern);
        // This has to be read before the snapshot refills arpInput: the arpeggio restarts when its
        // input goes from empty to filled, not on each block with notes held.
        const bool inputWasEmpty = players.lists.arpInput.empty();
        players.snapshotArpInput();
        if (arpOn && inputWasEmpty && ! players.lists.arpInput.empty())
            players.restartArpeggio();
        players.runArpeggiator (generated, info, samplesPerStep, arpOn, random);
        players.playAudition (generated, info);
        players.trackVelocity (generated);
        cut = players.applyChordsAndScale (generated, synthMidi, work);
        return eventsOf (synthMidi);
    }

    NotePlayers players;
    std::unique_ptr<PatternSnapshot> pattern = std::make_unique<PatternSnapshot>();
    juce::MidiBuffer generated, synthMidi, work;
    juce::Random random { 5 };
    double beat = 0.0;
    bool cut = false;
};

TEST (NotePlayers, ArpeggiatedNotesBecomeChordsInTheSynthesiserBuffer)
{
    Parameters params;
    params.set ("arp-velocity", 1.0f)
        .set ("arp-gate", 0.5f)
        .choose ("arp-rate-mult", 3, 7)
        .choose ("arp-shift", 12, 25)
        .set ("chord-on", 1.0f)
        .choose ("scale-type", 1, 10);

    PlayersRig rig;
    rig.bind (params);
    rig.players.lists.arpNotes = { { 62, 1.0f }, { 60, 1.0f } };
    rig.players.audition.requestAuditionNote (65, 1.0f, 1);

    const std::vector<Event> expected {
        on (0, 60, 127),  on (0, 64, 127),  on (0, 67, 127),  // C major on the arpeggio's first step
        on (0, 65, 127),  on (0, 69, 127),  on (0, 72, 127),  // F major on the audition note
        off (48, 65),     off (48, 69),     off (48, 72),     // 1 ms at 48 kHz
        off (51, 60),     off (51, 64),     off (51, 67),     // half of a 100-sample step, plus one
    };
    EXPECT_EQ (rig.block (64, true), expected);
    EXPECT_FALSE (rig.cut); // the first block only stores the settings
    // The audition note 65 follows the arpeggio's 60 at the same sample, so it counts as the last
    // note. Tracking reads generated before chords are built, which is why the result is 65 and
    // not the chord's top note 72.
    EXPECT_FLOAT_EQ (rig.players.velocity.lastNote.load(), 65.0f / 127.0f);

    // The second step (D) at sample 100 builds D minor.
    EXPECT_EQ (rig.block (64, true), (std::vector<Event> { on (36, 62, 127), on (36, 65, 127), on (36, 69, 127) }));
    // Sample 100 is offset 36 here, since the first block took 64 samples. The D is held for 51
    // samples, up to offset 87, so its note-offs fall past this block and are not expected above.
    EXPECT_FLOAT_EQ (rig.players.velocity.lastNote.load(), 62.0f / 127.0f);
}

TEST (NotePlayers, ASettingsChangeForgetsTheArpeggiosNotes)
{
    Parameters params;
    params.set ("arp-velocity", 1.0f).set ("arp-gate", 0.5f).choose ("arp-rate-mult", 3, 7);

    PlayersRig rig;
    rig.bind (params);
    rig.players.lists.arpNotes = { { 60, 1.0f } };
    rig.block (10, true);
    ASSERT_TRUE (rig.players.arpeggiator.isSounding());

    params.set ("key-split-on", 1.0f);
    // key-split-on had no value at the first bind, so the players still hold a null pointer for it
    // and would miss the change without this second call.
    rig.bind (params);
    // Only 20 samples have passed after this block, while the gate would end the note at 51. The
    // silence checked below therefore comes from the settings change and not from a normal
    // release.
    rig.block (10, true);
    EXPECT_TRUE (rig.cut);
    EXPECT_FALSE (rig.players.arpeggiator.isSounding());
}

TEST (NotePlayers, AllNotesControllerForgetsBothPlayersNotes)
{
    Parameters params;
    params.set ("arp-velocity", 1.0f).set ("arp-gate", 0.9f).choose ("arp-rate-mult", 3, 7).set ("seq-length", 1.0f);

    PlayersRig rig;
    rig.bind (params);
    rig.pattern->notes[0] = { 0, 20160, 48, 1.0f };
    rig.pattern->noteCount = 1;
    rig.players.lists.arpNotes = { { 60, 1.0f } };
    rig.block (10, true);
    ASSERT_TRUE (rig.players.arpeggiator.isSounding());
    ASSERT_TRUE (rig.players.sequencer.isSounding());

    rig.players.lists.arpNotes.clear(); // the MIDI stage empties the lists
    // The call gets no MIDI buffer, so it can only drop what the players remember. The note-offs
    // for the forgotten notes are not written here, and the next block must not produce them
    // either.
    rig.players.allNotesController();
    EXPECT_FALSE (rig.players.arpeggiator.isSounding());
    EXPECT_FALSE (rig.players.sequencer.isSounding());
    EXPECT_EQ (rig.players.arpeggiator.arpStepCount, 0);
    EXPECT_TRUE (rig.block (64, true).empty()); // and no note-offs follow
}

TEST (NotePlayers, NoteStormsStayInsideTheReservedStorage)
{
    Parameters params;
    params.set ("arp-velocity", 1.0f)
        .set ("arp-gate", 1.0f)
        .choose ("arp-mode", arp::upDown, arp::modeCount)
        .choose ("arp-octaves", 3, 4)
        .choose ("arp-repeats", 3, 4)
        .choose ("arp-rate-mult", 6, 7)
        .set ("chord-on", 1.0f)
        .choose ("chord-type", 1, 7)
        .set ("seq-length", 0.0f)
        .set ("seq-rate", 1.0f)
        .set ("seq-legato", 0.0f)
        .set ("seq-gate", 1.0f);

    PlayersRig rig;
    rig.bind (params);
    for (int n = 0; n < 128; ++n)
        rig.players.lists.arpNotes.push_back ({ n, 1.0f });
    for (int i = 0; i < SequencerPattern::maxNotes; ++i)
        rig.pattern->notes[(size_t) i] = { (i * 7) % 600, 20160, 24 + i % 61, 1.0f };
    // The starts wrap at 600, so i = 85 gives 595 but i = 86 gives 2. Sorting puts the notes back
    // into ascending order of start before the sequencer reads them.
    std::sort (rig.pattern->notes.begin(), rig.pattern->notes.end(),
               [] (const PatternNote& a, const PatternNote& b) { return a.start < b.start; });
    rig.pattern->noteCount = SequencerPattern::maxNotes;

    const auto& lists = rig.players.lists;
    const auto& arpeggiator = rig.players.arpeggiator;
    // Capacities are recorded after the lists are filled and before the first block. A vector that
    // had to grow while playing would show a different capacity afterwards, which means it
    // allocated memory during a block.
    const auto capacities = std::vector<size_t> { lists.heldNotes.capacity(),        lists.arpNotes.capacity(),
                                                  lists.arpInput.capacity(),         arpeggiator.arpSounding.capacity(),
                                                  arpeggiator.arpSequence.capacity(), arpeggiator.arpBuiltFrom.capacity(),
                                                  arpeggiator.arpScratch.capacity(),
                                                  rig.players.sequencer.sequencerSounding.capacity() };
    const auto* generatedData = rig.generated.data.begin();
    // A set ignores order, so synthMidi and work may trade storage with each other, but a newly
    // allocated block of memory in either one fails the comparison.
    const std::set<const std::uint8_t*> synthData { rig.synthMidi.data.begin(), rig.work.data.begin() };

    for (int block = 0; block < 8; ++block)
    {
        rig.players.audition.requestAuditionNote (block, 1.0f, 1);
        // One sample per step asks for up to 4096 arpeggio steps a block, on top of the dense
        // pattern, the chords and a fresh audition note.
        rig.block (4096, true, 1.0);

        EXPECT_LE (rig.generated.data.size(), midiBufferBytes);
        EXPECT_LE (rig.synthMidi.data.size(), midiBufferBytes);
        // A lower bound on the events guards the size checks above, which would also pass if
        // hardly anything played.
        EXPECT_GT (rig.synthMidi.getNumEvents(), 1000);
    }

    EXPECT_EQ (arpeggiator.arpSequence.size(), (size_t) arp::maxSequenceLength);
    EXPECT_EQ (capacities, (std::vector<size_t> { lists.heldNotes.capacity(), lists.arpNotes.capacity(),
                                                  lists.arpInput.capacity(), arpeggiator.arpSounding.capacity(),
                                                  arpeggiator.arpSequence.capacity(), arpeggiator.arpBuiltFrom.capacity(),
                                                  arpeggiator.arpScratch.capacity(),
                                                  rig.players.sequencer.sequencerSounding.capacity() }));
    EXPECT_EQ (rig.generated.data.begin(), generatedData);
    EXPECT_EQ ((std::set<const std::uint8_t*> { rig.synthMidi.data.begin(), rig.work.data.begin() }), synthData);
}

TEST (NoteEvents, AFullBufferDropsFurtherEvents)
{
    auto buffer = reservedBuffer();
    int added = 0;
    // The limit of 100000 ends the loop even if the buffer were to keep accepting events. Times
    // run from 0 to 49 and start again, so events are also inserted before later ones.
    while (added < 100000 && addNoteOn (buffer, 1, 60, 100, added % 50))
        ++added;

    EXPECT_EQ (added, midiBufferBytes / 9); // three bytes, a four-byte time and a two-byte size each
    const auto events = buffer.getNumEvents();
    // A note-off needs the same nine bytes as a note-on, so it is refused too, and the unchanged
    // count shows that nothing was partly written.
    EXPECT_FALSE (addNoteOff (buffer, 1, 60, 0));
    EXPECT_EQ (buffer.getNumEvents(), events);

    buffer.clear();
    EXPECT_TRUE (addNoteOff (buffer, 1, 60, 0)); // cleared storage is reused
}

TEST (NoteEvents, ChoiceIndicesAndUnboundValues)
{
    // The range 0 to 1 is split into equal bands: 0.2499 x 4 is just under 1 and gives 0, while
    // 0.25 x 4 gives 1. Results outside 0 to 3 are clamped, and a NaN gives 0.
    EXPECT_EQ (choiceIndex (-0.5f, 4), 0);
    EXPECT_EQ (choiceIndex (0.0f, 4), 0);
    EXPECT_EQ (choiceIndex (0.2499f, 4), 0);
    EXPECT_EQ (choiceIndex (0.25f, 4), 1);
    EXPECT_EQ (choiceIndex (1.0f, 4), 3);
    EXPECT_EQ (choiceIndex (7.0f, 4), 3);
    EXPECT_EQ (choiceIndex (std::numeric_limits<float>::quiet_NaN(), 4), 0);

    std::atomic<float> notANumber { std::numeric_limits<float>::quiet_NaN() };
    EXPECT_EQ (readValue (nullptr, 0.7f), 0.7f);
    EXPECT_EQ (readValue (&notANumber, 0.3f), 0.3f);

    // The vector gets its full size here because atomics cannot be moved, so it could not grow
    // later.
    std::vector<std::atomic<float>> modulation (10);
    modulation[4].store (0.75f);
    modulation[5].store (std::numeric_limits<float>::infinity());
    std::atomic<float> half { 0.5f };
    BlockInfo block;
    block.globalModulation = modulation.data();
    block.globalModulationCount = 10;
    EXPECT_EQ (readModulated (&half, 0.0f, block, 4), 1.0f); // clamped
    EXPECT_EQ (readModulated (&half, 0.0f, block, 5), 0.5f); // not finite: no modulation
    // Index 99 lies beyond the count of 10, so the value is returned without modulation instead of
    // reading past the array.
    EXPECT_EQ (readModulated (&half, 0.0f, block, 99), 0.5f);
}
} // namespace
