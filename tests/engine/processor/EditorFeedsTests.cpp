/*
 * Tests what passes between the editor and the audio thread in both directions. Notes and wheel
 * moves go into EditorMidiQueue with the time they were posted, and the next block takes them out
 * at sample positions; ScopeFeed and MidiActivityFeed carry samples and note activity to the
 * editor through buffers of fixed size that drop what does not fit. MidiLearnState holds one
 * learned slot and controller until applyPendingMidiLearn() stores them in the parameter tree,
 * where the macro polarity switch is tested too. Three tests run a writer and a reader thread at
 * once, and their readers look at the done flag before they look for the last data.
 */
#include "engine/processor/EditorFeeds.h"
#include "support/ParameterOnlyProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using namespace brevalon;

// NaN fails every ordered comparison, so clamping alone does not settle it. The cases below fix
// the result: 0 for a velocity, the centre for the pitch wheel and -1, no controller, for a
// controller value.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The messages the editor's queue hands to the next block.
std::vector<juce::MidiMessage> takeBlock (EditorMidiQueue& queue)
{
    juce::MidiBuffer block;
    queue.take (block, 512);
    std::vector<juce::MidiMessage> messages;
    for (const auto metadata : block)
        messages.push_back (metadata.getMessage());
    // getMessage() returns copies, so the messages stay valid after the local buffer is gone.
    return messages;
}

// The editor's queue as the processor has it after preparing to play.
struct Posting
{
    // The queue needs the sample rate before the first event, to turn the time since the last
    // block into samples.
    explicit Posting (double rate) { queue.reset (rate); }
    EditorMidiQueue queue;
};

// One row of the table below: an action on a fresh queue and the test its single message must
// pass. The text names the row when it fails.
struct PostCase
{
    const char* what;
    std::function<void (EditorMidiQueue&)> post;
    std::function<bool (const juce::MidiMessage&)> check;
};

TEST (EditorPosting, NotesAndWheelsReachTheAudioThreadAsTheEditorMeantThem)
{
    // isNoteOn (true) also accepts a note on with velocity 0, which JUCE otherwise counts as a
    // note off. The rows that expect velocity 0 depend on it.
    const auto noteOn = [] (int note, int velocity)
    {
        // The numbers are captured by copy because the returned check runs after this call and its
        // parameters have ended.
        return [=] (const juce::MidiMessage& m)
        { return m.isNoteOn (true) && m.getNoteNumber() == note && m.getVelocity() == velocity && m.getChannel() == 1; };
    };
    const auto pitch = [] (int value)
    {
        return [=] (const juce::MidiMessage& m)
        { return m.isPitchWheel() && m.getPitchWheelValue() == value && m.getChannel() == 1; };
    };
    const auto modWheel = [] (int value)
    {
        return [=] (const juce::MidiMessage& m)
        { return m.isController() && m.getControllerNumber() == 1 && m.getControllerValue() == value && m.getChannel() == 1; };
    };

    // Half velocity is 0.5 x 127 = 63.5, midway between two numbers, and goes to the even 64. The
    // pitch wheel has 8191 steps on either side of 8192, so fully down is 1 and not 0. The note
    // off row passes false to isNoteOff(), so a note on with velocity 0 would not be accepted in
    // its place.
    const std::vector<PostCase> cases {
        { "velocity 0.5 rounds to the even 64", [] (auto& c) { postNoteOn (c, 60, 0.5f); }, noteOn (60, 64) },
        { "velocity 1.5 is clamped to 127", [] (auto& c) { postNoteOn (c, 60, 1.5f); }, noteOn (60, 127) },
        { "negative velocity is 0", [] (auto& c) { postNoteOn (c, 61, -0.2f); }, noteOn (61, 0) },
        { "NaN velocity is 0", [] (auto& c) { postNoteOn (c, 61, nan); }, noteOn (61, 0) },
        { "note 200 is sent as 127", [] (auto& c) { postNoteOn (c, 200, 1.0f); }, noteOn (127, 127) },
        { "note -5 is sent as 0", [] (auto& c) { postNoteOn (c, -5, 1.0f); }, noteOn (0, 127) },
        { "note off", [] (auto& c) { postNoteOff (c, 300); },
          [] (const juce::MidiMessage& m) { return m.isNoteOff (false) && m.getNoteNumber() == 127 && m.getVelocity() == 0; } },
        { "wheel centre", [] (auto& c) { postPitchWheel (c, 0.0f); }, pitch (8192) },
        { "wheel up", [] (auto& c) { postPitchWheel (c, 1.0f); }, pitch (16383) },
        { "wheel down", [] (auto& c) { postPitchWheel (c, -1.0f); }, pitch (1) },
        { "wheel beyond the end", [] (auto& c) { postPitchWheel (c, 7.0f); }, pitch (16383) },
        { "wheel NaN is centre", [] (auto& c) { postPitchWheel (c, nan); }, pitch (8192) },
        { "mod wheel half", [] (auto& c) { postModWheel (c, 0.5f); }, modWheel (64) },
        { "mod wheel full", [] (auto& c) { postModWheel (c, 1.0f); }, modWheel (127) },
        { "mod wheel below 0", [] (auto& c) { postModWheel (c, -3.0f); }, modWheel (0) },
    };

    for (const auto& c : cases)
    {
        Posting posting (48000.0);
        c.post (posting.queue);
        const auto messages = takeBlock (posting.queue);
        // This has to be an ASSERT: front() on an empty vector is undefined.
        ASSERT_EQ (messages.size(), 1u) << c.what;
        EXPECT_TRUE (c.check (messages.front())) << c.what << ": " << messages.front().getDescription();
        // Delivered inside the block (a message's time stamp is its sample there).
        EXPECT_GE (messages.front().getTimeStamp(), 0.0) << c.what;
        EXPECT_LT (messages.front().getTimeStamp(), 512.0) << c.what;
    }
}

TEST (EditorPosting, PostedMessagesKeepTheirOrderInTheNextBlock)
{
    Posting posting (44100.0);
    postNoteOn (posting.queue, 60, 1.0f);
    postPitchWheel (posting.queue, 0.5f);
    postNoteOff (posting.queue, 60);
    // The three events are posted almost at the same moment and may share a sample; a MidiBuffer
    // keeps events of equal position in the order they were added.
    const auto messages = takeBlock (posting.queue);
    ASSERT_EQ (messages.size(), 3u);
    EXPECT_TRUE (messages[0].isNoteOn());
    EXPECT_TRUE (messages[1].isPitchWheel());
    EXPECT_TRUE (messages[2].isNoteOff());
    // Taking removes the events; left in the queue, they would sound again in the next block.
    EXPECT_TRUE (takeBlock (posting.queue).empty());
}

// Where an event lands in the block is where it was posted in the time since
// the block before: the same sample positions as JUCE's MidiMessageCollector
// gives, which the processor used to take the editor's events through.
TEST (EditorPosting, AnEventLandsWhereItWasPostedInTheTimeSinceTheLastBlock)
{
    // The last block is placed at 1000 ms and not at 0, so that the event posted 30 samples before
    // it still has a positive time.
    constexpr double rate = 48000.0, sinceMs = 1000.0;
    const auto ms = [] (double samples) { return samples * 1000.0 / rate; };
    struct Case
    {
        const char* what;
        int blockSize;
        double nowSamples;               // the block is taken this long after the last one
        std::vector<double> postedSamples; // each event posted this long after the last block (and half a sample, clear of rounding)
        std::vector<int> expected;         // where the kept events land
    };
    // When less time has passed than a block lasts, positions move towards the block's end: 512 -
    // 256 = 256, and 128 + 256 = 384. When more has passed, they are scaled down: 1023 x 512 /
    // 1024 is 511. At most 32 blocks are looked back on, 32 x 512 = 16384 samples, so of 32768 the
    // first half is dropped, the event at 8000 with it, and 24576 lands at (24576 - 16384) / 32 =
    // 256.
    const std::vector<Case> cases {
        { "a block's time: halfway through it lands halfway", 512, 512, { 256 }, { 256 } },
        { "a shorter time ends with the block", 512, 256, { 128 }, { 384 } },
        { "a longer time is squeezed into the block", 512, 1024, { 0, 512, 1023 }, { 0, 256, 511 } },
        { "beyond 32 blocks of time the oldest are dropped", 512, 32768, { 8000, 24576 }, { 256 } },
        { "events a second older than the newest are dropped", 4096, 96000, { 4800, 72000 }, { 3023 } },
        { "posted after the block was taken: its last sample", 512, 512, { 960 }, { 511 } },
        { "posted before the last block: its first sample", 512, 512, { -30 }, { 0 } },
    };

    for (const auto& c : cases)
    {
        EditorMidiQueue queue;
        queue.reset (rate, sinceMs);
        for (size_t i = 0; i < c.postedSamples.size(); ++i)
            ASSERT_TRUE (queue.post (makeNoteOn (60 + (int) i, 1.0f), sinceMs + ms (c.postedSamples[i] + 0.5))) << c.what;
        juce::MidiBuffer block;
        // In the case with 96000 samples the scale is a whole number of 1024ths: 4096 x 1024 /
        // 96000 is cut to 43, and 72000 x 43 / 1024 gives 3023, where exact division would give
        // 3072. Its other event is 67200 samples older, more than the 48000 of one second, and is
        // dropped.
        queue.take (block, c.blockSize, sinceMs + ms (c.nowSamples));
        std::vector<int> positions;
        for (const auto event : block)
            positions.push_back (event.samplePosition);
        // Comparing the whole list also catches an event that should have been dropped or one that
        // is missing.
        EXPECT_EQ (positions, c.expected) << c.what;
    }
}

TEST (EditorPosting, AtMostOneNoteBuffersWorthWaitsAndTheNewestBeyondItAreDropped)
{
    EditorMidiQueue queue;
    queue.reset (48000.0, 0.0);
    int accepted = 0;
    for (int i = 0; i < EditorMidiQueue::capacity + 50; ++i)
        accepted += queue.post (makeNoteOn (i % 128, 1.0f), 1.0) ? 1 : 0;
    // Of the 1870 events offered, the last 50 are refused: a full queue keeps what it has, and
    // post() tells the caller by returning false.
    EXPECT_EQ (accepted, EditorMidiQueue::capacity);
    // In a MidiBuffer a short message takes 4 bytes for its position, 2 for its length and 3 for
    // itself. 16384 / 9 is 1820.4, so 1820 whole events fit.
    EXPECT_EQ (EditorMidiQueue::capacity, 1820); // 16384 bytes of 9-byte events
    EXPECT_FALSE (queue.post (juce::MidiMessage::createSysExMessage ("ab", 2), 1.0)) << "only short messages";

    // A reserved note buffer takes them all, oldest first, without growing.
    juce::MidiBuffer block;
    notes::reserveMidiBuffer (block);
    // Growing would move the data to new memory, so an unchanged address after take() shows that
    // nothing was allocated.
    const auto* storage = block.data.begin();
    queue.take (block, 512, 2.0);
    EXPECT_EQ (block.getNumEvents(), EditorMidiQueue::capacity);
    EXPECT_EQ (block.data.begin(), storage);
    EXPECT_EQ ((*block.begin()).getMessage().getNoteNumber(), 0);

    // Taken, the queue has room again.
    block.clear();
    EXPECT_TRUE (queue.post (makeNoteOff (5), 3.0));
    queue.take (block, 512, 4.0);
    ASSERT_EQ (block.getNumEvents(), 1);
    EXPECT_TRUE ((*block.begin()).getMessage().isNoteOff());
}

TEST (EditorPosting, AWriterAndAReaderAtOnceSeeEveryEventOnceAndInOrder)
{
    // The message thread posts while the audio thread takes blocks, as the
    // editor and the callback do; a full queue makes the writer try again.
    // Every event is stamped with the one time the blocks are taken at, so
    // that none is old enough to be dropped however the threads run.
    auto queue = std::make_unique<EditorMidiQueue>();
    queue->reset (48000.0, 0.0);
    constexpr int total = 20000;
    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        for (int i = 0; i < total; ++i)
        {
            // A pitch wheel message carries 14 bits, so the running number starts again at 16384.
            // With 20000 events it does so once, and the check at the end wraps in the same way.
            while (! queue->post (juce::MidiMessage::pitchWheel (1, i % 16384), 0.0))
                std::this_thread::yield();
            if (i % 97 == 0)
                std::this_thread::yield();
        }
        done = true;
    });

    std::vector<int> received;
    received.reserve (total);
    juce::MidiBuffer block;
    notes::reserveMidiBuffer (block);
    for (;;)
    {
        // The flag must be read before take(). If the writer was done by then, all its events are
        // in the queue already, and an empty block means that none are left. Read afterwards, the
        // flag could hide events posted between the two calls.
        const bool finished = done.load();
        block.clear();
        queue->take (block, 64, 0.0);
        for (const auto event : block)
            received.push_back (event.getMessage().getPitchWheelValue());
        if (finished && block.getNumEvents() == 0)
            break;
    }
    writer.join();

    ASSERT_EQ (received.size(), (size_t) total);
    for (int i = 0; i < total; ++i)
        ASSERT_EQ (received[(size_t) i], i % 16384) << "event " << i;
}

//==============================================================================
juce::AudioBuffer<float> ramp (int channels, int samples, float start, float rightOffset = 0.0f)
{
    // Each sample is one more than the one before, so a value read back tells which sample it was.
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int i = 0; i < samples; ++i)
    {
        buffer.setSample (0, i, start + (float) i);
        if (channels > 1)
            buffer.setSample (1, i, start + (float) i + rightOffset);
    }
    return buffer;
}

TEST (ScopeFeed, HoldsAtMost8191SamplesAndReadsOldestFirst)
{
    auto feed = std::make_unique<ScopeFeed>();
    const auto block = ramp (1, 4096, 0.0f);
    feed->push (block, 4096, true);
    const auto second = ramp (1, 4096, 4096.0f);
    feed->push (second, 4096, true);
    EXPECT_EQ (feed->numReady(), 8191); // the last sample of the second block is dropped
    feed->push (block, 4096, true);     // full: nothing more goes in
    EXPECT_EQ (feed->numReady(), 8191);

    // The ramps hold no negative number, so a place that read() failed to fill would show as -1.
    std::vector<float> read (10000, -1.0f);
    ASSERT_EQ (feed->read (read.data(), 100), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (read[(size_t) i], (float) i);
    // Asking for more than is there is allowed: 8191 - 100 = 8091 samples come back, and the
    // return value is the only sign of how many are valid.
    ASSERT_EQ (feed->read (read.data(), 10000), 8091);
    for (int i = 0; i < 8091; ++i)
        ASSERT_EQ (read[(size_t) i], (float) (i + 100));
    EXPECT_EQ (feed->read (read.data(), 10), 0);
}

TEST (ScopeFeed, WritesTheMonoMixOnlyWhileAnEditorIsOpen)
{
    auto feed = std::make_unique<ScopeFeed>();
    const auto stereo = ramp (2, 8, 0.0f, 2.0f); // right = left + 2
    feed->push (stereo, 8, false);
    EXPECT_EQ (feed->numReady(), 0);

    feed->push (stereo, 8, true);
    const auto mono = ramp (1, 4, 10.0f);
    feed->push (mono, 4, true);
    // A buffer without channels has no samples to give, although the call names 4. The 12 expected
    // below are 8 from the stereo block and 4 from the mono one.
    juce::AudioBuffer<float> none;
    feed->push (none, 4, true);

    float read[12] {};
    // The mix is the mean of both channels: left i and right i + 2 give i + 1. A single channel
    // comes through unchanged.
    ASSERT_EQ (feed->read (read, 12), 12);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (read[i], (float) i + 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (read[8 + i], 10.0f + (float) i);
}

TEST (ScopeFeed, AWriterAndAReaderAtOnceSeeSamplesOnceAndInOrder)
{
    // One writer thread and one reader thread at once, as the audio and message
    // threads use the feed: everything the writer got in arrives once, in order.
    auto feed = std::make_unique<ScopeFeed>();
    constexpr int blocks = 2000;
    std::atomic<bool> done { false };
    std::vector<float> received;
    received.reserve (blocks * 64);

    std::thread reader ([&]
    {
        float chunk[300];
        for (;;)
        {
            // The flag is read before the feed, as in the queue test: only then does an empty read
            // mean that the feed has run dry.
            const bool finished = done.load();
            const int n = feed->read (chunk, 300);
            received.insert (received.end(), chunk, chunk + n);
            if (finished && n == 0)
                break;
        }
    });

    juce::AudioBuffer<float> block (1, 64);
    // The samples count up to 128000 over the run. A float holds whole numbers exactly up to
    // 16777216, so neighbouring samples stay distinct.
    float next = 0.0f;
    long written = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 64; ++i)
            block.setSample (0, i, next + (float) i);
        feed->push (block, 64, true); // takes a prefix of the block when nearly full
        // The count goes on by 64 even if part of the block was dropped. Losses therefore leave
        // gaps, but no number comes twice or goes back, which is why the check asks for rising
        // values and not for steps of one.
        next += 64.0f;
        written += 64;
        if (b % 50 == 0)
            std::this_thread::yield();
    }
    done = true;
    reader.join();

    // Without this the loop below would pass on an empty result without comparing anything.
    ASSERT_FALSE (received.empty());
    for (size_t i = 1; i < received.size(); ++i)
        ASSERT_GT (received[i], received[i - 1]) << "at " << i;
    EXPECT_LE ((long) received.size(), written);
}

TEST (MidiActivityFeed, HoldsAtMost255RecordsClampsNotesAndReadsOldestFirst)
{
    MidiActivityFeed feed;
    feed.push (1, 60, 0.5f, false);
    EXPECT_EQ (feed.numReady(), 0);

    // Of 300 records the first 255 stay and the later ones are dropped. Those from number 128 on
    // have a note above the MIDI range, which is stored as 127.
    for (int i = 0; i < 300; ++i)
        feed.push ((std::uint8_t) (i % 2), i, (float) i / 1000.0f, true);
    EXPECT_EQ (feed.numReady(), 255);

    std::vector<MidiActivity> read (300);
    ASSERT_EQ (feed.read (read.data(), 10), 10);
    // 10 records are gone, so 245 of the 255 are left, and they continue where the first read
    // ended.
    ASSERT_EQ (feed.read (read.data() + 10, 300), 245);
    for (int i = 0; i < 255; ++i)
    {
        EXPECT_EQ (read[(size_t) i].kind, (std::uint8_t) (i % 2));
        EXPECT_EQ (read[(size_t) i].note, (std::uint8_t) std::min (i, 127));
        EXPECT_FLOAT_EQ (read[(size_t) i].value, (float) i / 1000.0f);
    }
    EXPECT_EQ (feed.read (read.data(), 300), 0);

    feed.push (1, -4, 1.0f, true);
    ASSERT_EQ (feed.read (read.data(), 1), 1);
    EXPECT_EQ (read[0].note, 0);
}

// The processor's real parameter tree.
struct RealTree : test::ProductParameterHolder
{
    // Values are normalised, 0 to 1, whatever range the parameter shows. getParameter() gives null
    // for an unknown ID, so the ID has to exist in the tree.
    float value (const juce::String& id) { return tree.getParameter (id)->getValue(); }
    void set (const juce::String& id, float v) { tree.getParameter (id)->setValueNotifyingHost (v); }
};

// Counts change gestures of one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Beginnings and endings are counted apart, so a gesture left open shows as two different
    // numbers.
    int begun = 0, ended = 0;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }
};

TEST (MacroControls, TogglingPolarityKeepsTheKnobsMeaning)
{
    RealTree t;
    ASSERT_NE (t.tree.getParameter ("macro2"), nullptr);
    ASSERT_NE (t.tree.getParameter ("macro2-bipolar"), nullptr);
    GestureCounter macroGestures, switchGestures;
    t.tree.getParameter ("macro2")->addListener (&macroGestures);
    t.tree.getParameter ("macro2-bipolar")->addListener (&switchGestures);

    t.set ("macro2", 0.0f);
    t.set ("macro2-bipolar", 0.0f);
    // Index 1 is macro2. Going bipolar maps a value v to 0.5 + v / 2, so 0 lands on the centre 0.5
    // and 1 stays 1. Going back maps it to 2v - 1 and stops at 0: 0.5 gives 0, and 0.25 would give
    // -0.5 and so gives 0.
    toggleMacroPolarity (t.tree, 1);
    EXPECT_FLOAT_EQ (t.value ("macro2"), 0.5f);
    EXPECT_FLOAT_EQ (t.value ("macro2-bipolar"), 1.0f);

    toggleMacroPolarity (t.tree, 1);
    EXPECT_FLOAT_EQ (t.value ("macro2"), 0.0f);
    EXPECT_FLOAT_EQ (t.value ("macro2-bipolar"), 0.0f);

    t.set ("macro2", 1.0f);
    toggleMacroPolarity (t.tree, 1); // unipolar full becomes bipolar full
    EXPECT_FLOAT_EQ (t.value ("macro2"), 1.0f);
    t.set ("macro2", 0.25f);
    toggleMacroPolarity (t.tree, 1); // bipolar below centre becomes unipolar 0
    EXPECT_FLOAT_EQ (t.value ("macro2"), 0.0f);

    // Four toggles, each one gesture on the knob and one on the switch. The values written by
    // set() begin no gesture and are not counted.
    EXPECT_EQ (macroGestures.begun, 4);
    EXPECT_EQ (macroGestures.ended, 4);
    EXPECT_EQ (switchGestures.begun, 4);
    EXPECT_EQ (switchGestures.ended, 4);

    const float before = t.value ("macro1");
    // Indexes outside the macros do nothing. macro1 is watched because clamping -1 to 0 would
    // change it.
    toggleMacroPolarity (t.tree, 8);
    toggleMacroPolarity (t.tree, -1);
    EXPECT_EQ (t.value ("macro1"), before);

    // The parameters keep plain pointers to their listeners, and both counters are destroyed
    // before the tree, so they have to be taken off here.
    t.tree.getParameter ("macro2")->removeListener (&macroGestures);
    t.tree.getParameter ("macro2-bipolar")->removeListener (&switchGestures);
}

//==============================================================================
TEST (MidiLearn, ControllerNumbersAndParameterValuesConvertBothWays)
{
    // The 129 numbers from -1 (none) to 127 share the range 0 to 1 in equal bands, and each is
    // stored as the middle of its band, (n + 1.5) / 129. Controller 7 gives 8.5 / 129, about
    // 0.066. The middle leaves the most room for rounding on either side. Numbers beyond the ends
    // are clamped first.
    EXPECT_FLOAT_EQ (ccNumberToValue (-1), 0.5f / 129.0f);
    EXPECT_FLOAT_EQ (ccNumberToValue (0), 1.5f / 129.0f);
    EXPECT_FLOAT_EQ (ccNumberToValue (127), 128.5f / 129.0f);
    EXPECT_FLOAT_EQ (ccNumberToValue (500), 128.5f / 129.0f);
    EXPECT_FLOAT_EQ (ccNumberToValue (-9), 0.5f / 129.0f);

    for (int controller = -1; controller <= 127; ++controller)
        ASSERT_EQ (ccValueToNumber (ccNumberToValue (controller)), controller) << controller;

    // 1.0 x 129 - 1 would be 128, one beyond the last controller, so the top is clamped to 127.
    // Converting NaN or infinity to an int is undefined in C++, so both must be settled before
    // such a cast.
    const std::vector<std::pair<float, int>> values {
        { -0.1f, -1 }, { 0.0f, -1 }, { 1.0f, 127 }, { 3.0f, 127 }, { nan, -1 },
        { std::numeric_limits<float>::infinity(), 127 },
    };
    for (const auto& [value, number] : values)
        EXPECT_EQ (ccValueToNumber (value), number) << value;
}

TEST (MidiLearn, LearningController7OnTheSecondSlotStoresItAndEndsTheLearn)
{
    RealTree t;
    t.set ("cc2-learn", 1.0f);
    const float otherSlot = t.value ("cc1-number");

    MidiLearnState learn;
    // Slots count from 0, so slot 1 is cc2. publish() only leaves the pair waiting; the tree
    // changes when applyPendingMidiLearn() takes it.
    ASSERT_TRUE (learn.publish (1, 7));
    EXPECT_FALSE (learn.publish (2, 9)) << "a second learn waits until the first is taken";
    EXPECT_TRUE (applyPendingMidiLearn (learn, t.tree));

    // A band is 1 / 129 wide, about 0.0078, so a difference of 0.0001 cannot reach the
    // neighbouring controller.
    EXPECT_NEAR (t.value ("cc2-number"), 8.5f / 129.0f, 1e-4f);
    EXPECT_EQ (ccValueToNumber (t.value ("cc2-number")), 7);
    EXPECT_EQ (t.value ("cc2-learn"), 0.0f);
    EXPECT_EQ (t.value ("cc1-number"), otherSlot);
    EXPECT_FALSE (learn.isPending());

    // Nothing pending: nothing happens.
    EXPECT_FALSE (applyPendingMidiLearn (learn, t.tree));
}

TEST (MidiLearn, EveryControllerSurvivesTheParameterItIsStoredIn)
{
    RealTree t;
    MidiLearnState learn;
    for (int controller = 0; controller <= 127; ++controller)
    {
        // publish() succeeds in each round only because the round before took its learn out again.
        ASSERT_TRUE (learn.publish (3, controller));
        ASSERT_TRUE (applyPendingMidiLearn (learn, t.tree));
        ASSERT_EQ (ccValueToNumber (t.value ("cc4-number")), controller);
    }
}

TEST (MidiLearn, AnIncompleteLearnIsClearedWithoutTouchingParameters)
{
    RealTree t;
    t.set ("cc1-learn", 1.0f);
    const float number = t.value ("cc1-number");

    // One slot beyond cc4, no slot at all, and a slot without a controller.
    const std::vector<std::pair<int, int>> pending { { 4, 7 }, { -1, 7 }, { 0, -1 } };
    for (const auto& [slot, controller] : pending)
    {
        MidiLearnState learn;
        ASSERT_TRUE (learn.publish (slot, controller));
        // False means that nothing was stored, yet the learn must be cleared, since one left
        // pending would block each later publish().
        EXPECT_FALSE (applyPendingMidiLearn (learn, t.tree));
        EXPECT_FALSE (learn.isPending());
    }
    EXPECT_EQ (t.value ("cc1-number"), number);
    // The learn switch stays on, so cc1 goes on waiting for a controller.
    EXPECT_EQ (t.value ("cc1-learn"), 1.0f);
}
TEST (MidiLearn, ALearnPublishedWhileTheMessageThreadTakesOneIsNeverTornOrLost)
{
    // The audio thread publishes learns as fast as they are taken; the message
    // thread must see every one whole, in order.
    MidiLearnState learn;
    constexpr int learns = 200000;
    // The slot changes with every learn and the controller with every fourth. k = 7 is slot 3 with
    // controller 1 and k = 8 is slot 0 with controller 2, so a mixture of the two, (3, 2) or (0,
    // 1), equals neither.
    const auto expected = [] (int k) { return std::pair<std::int32_t, std::int32_t> { k % 4, (k / 4) % 128 }; };
    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        // k moves on only when publish() accepts the learn; while the last one has not been taken,
        // the same learn is tried again.
        for (int k = 0; k < learns;)
            if (learn.publish (expected (k).first, expected (k).second))
                ++k;
        done.store (true);
    });

    int taken = 0, wrong = 0;
    // done is tested first. Once it is true no further learn can come, so isPending() then gives
    // the final answer.
    while (! done.load() || learn.isPending())
    {
        const auto pair = learn.take();
        // Two negative numbers mean that nothing was waiting. A pair with only one of them goes on
        // to the comparison and counts as wrong.
        if (pair.first < 0 && pair.second < 0)
            continue;
        // ++wrong runs only for a mismatch, so all of them are counted but only the first five are
        // printed.
        if (pair != expected (taken) && ++wrong <= 5)
            ADD_FAILURE() << "learn " << taken << " came as slot " << pair.first << ", controller " << pair.second;
        ++taken;
    }
    audio.join();
    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (taken, learns);
}
} // namespace
