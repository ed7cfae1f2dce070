// The callback keeps the real-time rules after preparation: it allocates
// nothing (the global allocation functions of this test program count the
// calls the callback's own thread makes while a flag is set) and waits for no
// lock (it returns while another thread holds every lock the processor owns).

#include "tests/engine/processor/CallbackTestSupport.h"
#include "support/AllocationCounting.h"
#include "support/LockCounting.h"
#include "support/BufferChecks.h"
#include "support/HeldOnAnotherThread.h"
#include "tests/engine/voice/dsp/DspTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <thread>

namespace
{
using namespace brevalon;
using brevalon::test::CallbackRig;

// Calls the callback with the buffer and MIDI prepared beforehand and returns
// the allocations it made.
long countedBlock (BrevalonProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const test::AllocationCount counting;
    p.processBlock (buffer, midi);
    return counting.count();
}

// The MIDI of one block, built outside the counted window.
juce::MidiBuffer blockMidi (const std::function<void (juce::MidiBuffer&)>& fill)
{
    juce::MidiBuffer midi;
    midi.ensureSize (32768);
    fill (midi);
    return midi;
}

TEST (CallbackRealtime, TheCounterSeesAnAllocationOfItsOwnThreadOnly)
{
    std::atomic<int> stage { 0 };
    std::thread other ([&stage]
    {
        while (stage.load() == 0)
            std::this_thread::yield();
        int* volatile kept = new int (2); // while the main thread counts
        delete kept;
        stage.store (2);
    });

    long counted = 0;
    {
        const test::AllocationCount counting;
        int* volatile kept = new int (1); // a volatile pointer keeps the compiler from eliding the pair
        delete kept;
        stage.store (1);
        while (stage.load() != 2)
            std::this_thread::yield();
        counted = counting.count();
    }
    other.join();
    EXPECT_EQ (counted, 1);
}

TEST (CallbackRealtime, NothingIsAllocatedAfterPreparationAcrossEditsParametersAndNoteStorms)
{
    CallbackRig rig (48000.0, 256);
    auto& p = rig.p();
    p.editorOpen.store (true); // the display feeds and the scope run too
    juce::AudioBuffer<float> buffer (2, 256);
    rig.render(); // offline: the selected waves are built
    p.setNonRealtime (false);

    // Every block's MIDI is built here, before anything is counted.
    struct Step
    {
        std::function<void()> edit; // message-thread work before the block (not counted)
        juce::MidiBuffer midi;
    };
    std::vector<Step> steps;
    const auto add = [&] (std::function<void()> edit, const std::function<void (juce::MidiBuffer&)>& fill)
    { steps.push_back ({ std::move (edit), blockMidi (fill) }); };
    const auto nothing = [] (juce::MidiBuffer&) {};

    // A chord, then a storm of notes on every key, several times over.
    add ({}, [] (juce::MidiBuffer& m)
         {
             for (int n : { 48, 55, 60, 64, 67 })
                 m.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);
         });
    for (int round = 0; round < 3; ++round)
    {
        add ({}, [] (juce::MidiBuffer& m)
             {
                 for (int n = 0; n < 128; ++n)
                     m.addEvent (juce::MidiMessage::noteOn (1 + n % 16, n, (juce::uint8) (1 + n)), n % 256);
             });
        add ({}, [] (juce::MidiBuffer& m)
             {
                 for (int n = 0; n < 128; ++n)
                     m.addEvent (juce::MidiMessage::noteOff (1 + n % 16, n), (n * 2) % 256);
                 m.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 3);
                 m.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 4);
                 m.addEvent (juce::MidiMessage::channelPressureChange (1, 70), 5);
                 const juce::uint8 sysex[300] {};
                 m.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 6);
             });
    }

    // More events in one block than a 4 KB MIDI buffer holds: every note stage
    // buffer keeps them without growing.
    add ({}, [] (juce::MidiBuffer& m)
         {
             for (int i = 0; i < 400; ++i)
             {
                 m.addEvent (juce::MidiMessage::noteOn (1, 20 + i % 90, (juce::uint8) 80), i % 256);
                 m.addEvent (juce::MidiMessage::noteOff (1, 20 + (i + 45) % 90), i % 256);
             }
         });

    // Route edits of every kind, one recompile per block.
    add ([&] { rig.route ("lfo1", "cutoff", 0.5f); }, nothing);
    add ([&] { rig.route ("modenv1", "osc1-level", 0.4f); rig.route ("macro1", "osc1-pitch", 0.3f); }, nothing);
    add ([&] { p.matrix.setRouteTransfer ("macro1", "osc1-pitch", { 0.1f, 0.9f, 0.7f, rig.source ("env-filter1") }); }, nothing);
    add ([&] { rig.route ("track1", "filter2-cutoff", 0.6f); rig.route ("voice-random", "osc2-pitch", 0.2f); }, nothing);
    add ([&] { rig.route ("lfo2", "level", -0.3f); rig.route ("lfo3", "node1-level", 0.5f); }, nothing);
    add ([&] { p.matrix.setSourceBypassed ("lfo1", true); }, nothing);

    // Parameters that change the routing, the players and the voices.
    add ([&] { rig.set ("lfo2-voice", 1.0f); rig.setChoice ("lfo2-wave", 31, 72); rig.setChoice ("lfo2-trigger", 2, 5); }, nothing);
    add ([&] { rig.setChoice ("fx-slot1", 21, 26); rig.set ("fx-slot1-on", 1.0f); }, nothing);
    add ([&] { rig.set ("voice-mono", 1.0f); rig.set ("voice-legato", 1.0f); }, [] (juce::MidiBuffer& m)
         {
             m.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 10);
             m.addEvent (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 90), 20);
         });
    add ([&] { rig.set ("voice-mono", 0.0f); rig.set ("arp-on", 1.0f); rig.set ("arp-latch", 1.0f); }, [] (juce::MidiBuffer& m)
         {
             for (int n : { 60, 63, 67, 70 })
                 m.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), n - 60);
         });
    add ([&] { rig.set ("arp-latch", 0.0f); rig.set ("chord-on", 1.0f); rig.setChoice ("scale-type", 1, 10); }, nothing);
    add ([&]
         {
             SequencerPattern pattern;
             for (int i = 0; i < 16; ++i)
                 pattern.notes.push_back ({ i * 1260, 630, 48 + i, 0.8f });
             pattern.lanes[0] = { { 0, 0.0f, 0, 0.0f }, { 5040, 1.0f, 2, 0.0f } };
             p.setSequencerPattern (pattern, false);
             rig.set ("arp-on", 0.0f);
             rig.set ("synth-tempo-on", 1.0f);
         }, nothing);
    add ({}, [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0); });
    add ([&] { rig.set ("voice-gain", 1.0f); rig.set ("level", 0.3f); }, nothing);
    add ([&] { p.resetPlaybackState(); }, nothing);

    long total = 0;
    for (int pass = 0; pass < 2; ++pass) // the second pass plays everything over the state the first left
    {
        for (auto& step : steps)
        {
            if (step.edit)
                step.edit();
            for (int b = 0; b < 3; ++b)
            {
                buffer.clear();
                auto midi = b == 0 ? step.midi : juce::MidiBuffer();
                midi.ensureSize (32768);
                total += countedBlock (p, buffer, midi);
            }
        }
    }
    EXPECT_EQ (total, 0);
}

TEST (CallbackRealtime, NothingIsAllocatedWithTheWholeMasterChainOnThroughItsChangesRestsAndFaults)
{
    auto processor = brevalon::test::makeProcessor();
    auto& p = *processor;
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo(); // the side chain
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (48000.0, 480);
    p.setNonRealtime (true);
    const auto set = [&p] (const char* id, float value) { brevalon::test::setNormalised (p, id, value); };
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "filter4-on", 1.0f }, { "filter4-res", 1.0f }, { "oversampling", 1.0f }, { "eq-on", 1.0f },
             { "eq-low", 0.9f }, { "eq-mid", 0.2f }, { "eq-high", 0.7f }, { "multiband-mid", 0.8f },
             { "transient-attack", 0.9f }, { "transient-sustain", 0.2f }, { "compressor-threshold", 0.3f },
             { "compressor-ratio", 0.8f }, { "sidechain-mix", 1.0f }, { "output-trim", 0.8f }, { "stereo-width", 0.2f },
             { "stereo-pan", 0.3f }, { "output-mono", 1.0f }, { "noise-gate", 0.2f }, { "dither", 1.0f },
             { "voice-gain", 1.0f } })
        set (id, value);

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer chord = blockMidi ([] (juce::MidiBuffer& m)
    {
        for (int n : { 48, 55, 60, 64, 67 })
            m.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 127), 0);
    });
    juce::MidiBuffer release = blockMidi ([] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::allNotesOff (1), 0); });
    juce::MidiBuffer none = blockMidi ([] (juce::MidiBuffer&) {});
    brevalon::test::TestNoise noise;

    // One block with the external input filled (loud, silent or broken).
    enum class Input { loud, silent, broken };
    long total = 0;
    const auto block = [&] (juce::MidiBuffer& midi, Input input)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                buffer.setSample (c, i, input == Input::silent ? 0.0f : 0.5f * noise.next());
        if (input == Input::broken)
            buffer.setSample (1, 99, std::numeric_limits<float>::quiet_NaN());
        auto copy = midi;
        copy.ensureSize (32768);
        total += countedBlock (p, buffer, copy);
    };

    block (chord, Input::loud);
    for (int b = 0; b < 40; ++b)
        block (none, Input::loud);
    // Every model, slope and oversampling factor; new EQ and compressor settings.
    for (int m = 0; m < 43; ++m)
    {
        set ("filter4-type", (m + 0.5f) / 43.0f);
        set ("filter4-slope", (float) (m % 4) / 4.0f + 0.1f);
        set ("oversampling", (float) (m % 3) / 3.0f + 0.1f);
        set ("eq-mid-freq", (float) m / 43.0f);
        set ("compressor-release", (float) m / 43.0f);
        block (none, Input::loud);
    }
    block (none, Input::broken);
    block (none, Input::loud);
    // The chord ends; everything rests after its silence, then sounds again.
    set ("dither", 0.0f);
    set ("noise-gate", 0.0f);
    block (release, Input::silent);
    for (int b = 0; b < 2000 && ! p.masterCaches.tailFinished; ++b) // the release, then 13.6 s
        block (none, Input::silent);
    EXPECT_TRUE (p.masterCaches.tailFinished);
    block (chord, Input::loud);
    block (none, Input::loud);
    EXPECT_TRUE (brevalon::test::allFinite (buffer));
    EXPECT_EQ (total, 0);
}

TEST (CallbackRealtime, AFloodOfEditorNotesIsCappedLikeTheHostsEventsAndGrowsNoBuffer)
{
    // Long blocks: JUCE's collector drops what waited longer than 32 blocks.
    CallbackRig rig (48000.0, 4096);
    auto& p = rig.p();
    rig.render();
    p.setNonRealtime (false);
    const auto* storage = p.incomingMidi.data.begin();

    // More than one block's buffer holds, posted before the block takes them.
    constexpr int posted = 2500;
    for (int i = 0; i < posted; ++i)
    {
        if (i % 2 == 0)
            p.postNoteOn ((i / 2) % 128, 0.8f);
        else
            p.postNoteOff ((i / 2) % 128);
    }

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    midi.ensureSize (32768);
    EXPECT_EQ (countedBlock (p, buffer, midi), 0);
    EXPECT_EQ (p.incomingMidi.data.begin(), storage) << "the block's MIDI buffer was reallocated";

    // The oldest events came through, in order; the newest beyond the buffer were dropped.
    int count = 0;
    for (const auto event : p.incomingMidi)
    {
        const auto message = event.getMessage();
        if (count == 0)
        {
            EXPECT_TRUE (message.isNoteOn() && message.getNoteNumber() == 0);
        }
        ++count;
    }
    EXPECT_GT (count, 1000);
    EXPECT_LT (count, posted);

    // The next block takes what was posted after it, nothing left over.
    p.postNoteOn (100, 0.5f);
    EXPECT_EQ (countedBlock (p, buffer, midi), 0);
    ASSERT_EQ (p.incomingMidi.getNumEvents(), 1);
    EXPECT_EQ ((*p.incomingMidi.begin()).getMessage().getNoteNumber(), 100);
}

TEST (CallbackRealtime, WithTheLogOnTheClicksAndDropoutsReportsAllocateNothing)
{
    // The log is on before the processor is built, so its statistics run.
    const test::ScopedLogging logging (juce::String ("1"));
    CallbackRig rig (48000.0, 32);
    auto& p = rig.p();
    p.setRateAndBufferSizeDetails (48000.0, 32); // as a host does: the statistics budget each block by it
    rig.setChoice ("osc1-wave", 2, 73); // a square: a note that starts mid-cycle jumps
    rig.set ("osc1-amp-attack", 0.0f);
    rig.render(); // offline: the selected waves are built
    p.setNonRealtime (false);

    juce::AudioBuffer<float> buffer (2, 32);
    std::vector<juce::MidiBuffer> midi (2000);
    for (auto& m : midi)
        m.ensureSize (4096);
    midi[0].addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 20), 0);    // a quiet note under it all
    for (int b = 400; b < 2000; b += 300)
        midi[(size_t) b].addEvent (juce::MidiMessage::noteOn (1, 70 + b / 300, (juce::uint8) 127), 5); // loud hard starts

    long total = 0;
    for (size_t b = 0; b < midi.size(); ++b)
    {
        // Now and then the next block comes late, as from a busy host.
        if (b % 200 == 100)
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        buffer.clear();
        total += countedBlock (p, buffer, midi[b]);
    }
    EXPECT_EQ (total, 0);

    // Both reports really were posted while the log ran.
    EXPECT_GT (test::ScopedLogging::countLinesContaining ("\"event\": \"clicks\""), 0);
    EXPECT_GT (test::ScopedLogging::countLinesContaining ("\"event\": \"dropouts\""), 0);
}

TEST (CallbackRealtime, AnArmedLearnHearingControllersPostsNothingAllocatesNothingAndTakesNoLock)
{
    // Two processors hear the same controllers, one with learns armed: the
    // armed one must allocate nothing and call no lock more than the other
    // (posting a message takes the message queue's lock and may grow it).
    CallbackRig plain (48000.0, 256), armed (48000.0, 256);
    for (auto* rig : { &plain, &armed })
    {
        rig->render(); // offline: the selected waves are built
        rig->p().setNonRealtime (false);
    }
    armed.set ("cc1-learn", 1.0f);
    armed.set ("cc3-learn", 1.0f);

    // Controllers in every block, a new one first each time; a note now and then.
    std::vector<juce::MidiBuffer> blocks;
    for (int b = 0; b < 16; ++b)
        blocks.push_back (blockMidi ([b] (juce::MidiBuffer& m)
        {
            m.addEvent (juce::MidiMessage::controllerEvent (1, 21 + b, 64), 0);
            m.addEvent (juce::MidiMessage::controllerEvent (1, 1, b * 8), 10);
            m.addEvent (juce::MidiMessage::controllerEvent (2, 74, 127 - b), 100);
            if (b % 4 == 0)
                m.addEvent (juce::MidiMessage::noteOn (1, 60 + b, (juce::uint8) 90), 20);
        }));

    long allocations = 0;
    for (const auto& midi : blocks)
    {
        long locks[2] {};
        for (int r = 0; r < 2; ++r)
        {
            auto& rig = r == 0 ? plain : armed;
            auto copy = midi;
            rig.buffer.clear();
            const test::LockCount locking;
            allocations += countedBlock (rig.p(), rig.buffer, copy);
            locks[r] = locking.acquisitions();
        }
        EXPECT_EQ (locks[1], locks[0]) << "the armed learn took a lock on the audio thread";
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_FALSE (armed.p().isUpdatePending()) << "the audio thread posted a message";

    // The message thread's poll turns the learn heard first into the slot's controller.
    auto& p = armed.p();
    const auto value = [&p] (const char* id) { return p.parameters.getParameter (id)->getValue(); };
    for (int i = 0; i < 100 && value ("cc1-learn") > 0.5f; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (ccValueToNumber (value ("cc1-number")), 21);
    EXPECT_EQ (value ("cc1-learn"), 0.0f);
    EXPECT_EQ (value ("cc3-learn"), 1.0f) << "one learn at a time";
}

//==============================================================================
// Holds every lock the processor owns on another thread until stopped.
struct LockHolder : test::HeldOnAnotherThread
{
    explicit LockHolder (BrevalonProcessor& p)
        : HeldOnAnotherThread ([&p] (auto waitUntilStopped)
          {
              const juce::ScopedLock processorLock (p.lock);
              const juce::ScopedLock synthLock (p.synth.getLock());
              const std::lock_guard<std::mutex> reverbLock (p.reverbMutex);
              p.patternSnapshots.patternLock.store (1);
              waitUntilStopped();
              p.patternSnapshots.patternLock.store (0);
          })
    {
    }
};

// Whether a block returns while another thread holds every lock the processor owns.
bool returnsWhileEveryLockIsHeld (CallbackRig& rig)
{
    LockHolder holder (rig.p());
    auto done = std::async (std::launch::async, [&] { rig.render(); });
    const bool returned = done.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
    if (! returned)
        holder.stop();
    return returned;
}

// Starts 16 notes spread over the keyboard in one offline block (the selected
// waves are built), then goes on in real time.
void startSixteenNotes (CallbackRig& rig)
{
    auto chord = blockMidi ([] (juce::MidiBuffer& m)
    {
        for (int i = 0; i < 16; ++i)
            m.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100), i);
    });
    rig.p().processBlock (rig.buffer, chord);
    rig.p().setNonRealtime (false);
}

// One block without MIDI through the counted callback: its allocations; the
// output's peak joins `peak`.
long countedQuietBlock (CallbackRig& rig, float& peak)
{
    rig.buffer.clear();
    auto none = blockMidi ([] (juce::MidiBuffer&) {});
    const long count = countedBlock (rig.p(), rig.buffer, none);
    peak = std::max (peak, rig.buffer.getMagnitude (0, 0, rig.buffer.getNumSamples()));
    return count;
}

TEST (CallbackRealtime, ABlockRunsWhileAnotherThreadHoldsEveryLockAndItsNotesSoundNext)
{
    CallbackRig rig (48000.0, 256);
    auto& p = rig.p();
    // The whole master chain runs too.
    for (const char* id : { "filter4-on", "eq-on", "eq-low", "transient-attack", "output-mono" })
        rig.set (id, 1.0f);
    rig.set ("compressor-threshold", 0.2f);
    rig.render(); // settled

    {
        LockHolder holder (p);
        // The callback runs on its own thread; a callback that waited for a
        // lock would never return while the holder holds it.
        auto done = std::async (std::launch::async, [&]
        {
            const auto& out = rig.render ({ brevalon::test::noteOn (0, 60) });
            return out.getMagnitude (0, out.getNumSamples());
        });
        const bool returned = done.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
        if (! returned)
            holder.stop();
        ASSERT_TRUE (returned) << "the callback waited for a lock";
        EXPECT_EQ (done.get(), 0.0f); // the voices sat the block out
    }

    // The note of the skipped block starts with the next one.
    rig.render();
    EXPECT_GT (p.countVoicesWithoutWaiting(), 0);
    float peak = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        const auto& out = rig.render();
        peak = std::max (peak, out.getMagnitude (0, out.getNumSamples()));
    }
    EXPECT_GT (peak, 0.0f);
}

// Six slots busy with block effects on the Series lane, 16 notes sounding, a
// modulated drive and the slots changing their types between blocks: the
// callback allocates nothing, and a block still returns while another thread
// holds every lock the processor owns.
TEST (CallbackRealtime, SixBusyEffectSlotsAllocateNothingAndWaitForNoLock)
{
    CallbackRig rig (48000.0, 256);
    auto& p = rig.p();
    for (int s = 1; s <= 6; ++s)
    {
        const auto slot = "fx-slot" + juce::String (s);
        rig.set (slot + "-on", 1.0f);
        rig.setChoice (slot + "-lane", 0, 3);
        for (const char* mix : { "-drive-mix", "-rotary-mix", "-spectral-mix", "-pitch-mix", "-squash-mix" })
            rig.set (slot + mix, 1.0f);
        rig.set (slot + "-drive", 0.6f);
        rig.set (slot + "-pitch-feedback", 0.5f);
        rig.set (slot + "-eq-low-gain", 0.8f);
        rig.set (slot + "-eq-sub", 0.4f);
        rig.set (slot + "-stereo-haas", 0.5f);
    }
    rig.setChoice ("oversampling", 2, 3);
    rig.route ("lfo1", "fx-slot1-drive", 0.5f);

    using Layout = std::array<int, 6>;
    const auto layOut = [&rig] (const Layout& types)
    {
        for (int s = 0; s < 6; ++s)
            rig.setChoice ("fx-slot" + juce::String (s + 1), types[(size_t) s], 26);
    };
    layOut ({ 1, 2, 3, 13, 14, 16 });
    startSixteenNotes (rig);

    const std::vector<Layout> layouts = {
        { 1, 2, 3, 13, 14, 16 }, { 15, 13, 3, 2, 1, 14 }, { 16, 15, 14, 13, 3, 2 }, { 3, 3, 3, 3, 3, 3 },
    };
    long total = 0;
    float peak = 0.0f;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& types : layouts)
        {
            layOut (types);
            for (int b = 0; b < 12; ++b)
            {
                total += countedQuietBlock (rig, peak);
                ASSERT_TRUE (brevalon::test::allFinite (rig.buffer));
            }
        }
    EXPECT_EQ (total, 0);
    EXPECT_GT (peak, 0.0f);
    EXPECT_GT (p.meters.levels[12].load(), 0.0f);
    EXPECT_TRUE (returnsWhileEveryLockIsHeld (rig)) << "the callback waited for a lock";
}

// All six slots on the FX lanes with per-sample effects, REVERB and CONV, 16
// notes sounding and the convolution size moving between blocks (its impulse
// rebuilt on this thread between blocks, as the message thread would): the
// callback allocates nothing, and a block returns while another thread holds
// every lock the processor owns.
TEST (CallbackRealtime, SixSlotsOnTheLanesWithReverbAndConvolutionAllocateNothingAndWaitForNoLock)
{
    CallbackRig rig (48000.0, 256);
    auto& p = rig.p();
    for (int s = 1; s <= 6; ++s)
    {
        const auto slot = "fx-slot" + juce::String (s);
        rig.set (slot + "-on", 1.0f);
        for (const char* mix : { "-chorus-mix", "-flanger-mix", "-phaser-mix", "-exciter-mix", "-crush-mix", "-delay-mix",
                                 "-reverb-mix", "-convolution-mix", "-ruin-mix", "-fx-filter-mix", "-ring-mix",
                                 "-reson-mix", "-shift-mix" })
            rig.set (slot + mix, 0.7f);
        rig.set (slot + "-delay-feedback", 0.8f);
        rig.set (slot + "-delay-mode", 0.5f);
        rig.set (slot + "-flanger-feedback", 0.9f);
        rig.set (slot + "-fx-filter-res", 0.7f);
        rig.set (slot + "-convolution-size", 0.1f * (float) s);
    }
    rig.setChoice ("oversampling", 2, 3);
    rig.set ("fx-chain-ab", 1.0f);
    rig.set ("fx-duck", 0.3f);
    rig.set ("fx-feedback", 0.5f);

    using Layout = std::array<std::pair<int, int>, 6>; // type and lane of each slot
    const auto layOut = [&rig] (const Layout& slots)
    {
        for (int s = 0; s < 6; ++s)
        {
            rig.setChoice ("fx-slot" + juce::String (s + 1), slots[(size_t) s].first, 26);
            rig.setChoice ("fx-slot" + juce::String (s + 1) + "-lane", slots[(size_t) s].second, 3);
        }
    };
    const std::vector<Layout> layouts = {
        { { { 4, 0 }, { 9, 1 }, { 10, 2 }, { 11, 1 }, { 17, 2 }, { 20, 0 } } },
        { { { 5, 1 }, { 6, 2 }, { 7, 0 }, { 8, 1 }, { 12, 2 }, { 18, 0 } } },
        { { { 19, 2 }, { 11, 0 }, { 10, 1 }, { 9, 2 }, { 4, 1 }, { 1, 2 } } },
    };
    layOut (layouts[0]);
    startSixteenNotes (rig); // offline, the first impulses are built too

    long total = 0;
    float peak = 0.0f;
    int step = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& slots : layouts)
        {
            layOut (slots);
            for (int b = 0; b < 24; ++b)
            {
                // Message-thread work between blocks: a new size, and the rebuild it asks for.
                if (b % 6 == 0)
                    rig.set ("fx-slot2-convolution-size", (float) (++step % 7) / 7.0f);
                p.handleAsyncUpdate();
                total += countedQuietBlock (rig, peak);
                ASSERT_TRUE (brevalon::test::allFinite (rig.buffer));
            }
        }
    EXPECT_EQ (total, 0);
    EXPECT_GT (peak, 0.0f);
    // The counted blocks took the rebuilt impulses over.
    EXPECT_FALSE (p.impulseCaches.handovers[1].waiting());
    EXPECT_EQ (p.impulseCaches.builtSize[1].load(), p.impulseCaches.requestedSize[1].load());

    rig.set ("fx-slot2-convolution-size", 0.95f);
    EXPECT_TRUE (returnsWhileEveryLockIsHeld (rig)) << "the callback waited for a lock";
}
} // namespace
