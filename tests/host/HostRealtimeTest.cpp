// Real time through the built VST3, measured from outside: the host drives the
// plug-in's IAudioProcessor from an audio thread of its own, with two
// parameters automated through the block's parameter changes and notes in its
// event list, while the message loop runs, with the editor closed and open (the
// open editor also plays notes of its own through its capture hook). Inside
// process() on that thread nothing allocates, writes or waits, and no lock is
// taken that another thread takes as well.
#include "support/TestEnvironment.h"
#include "tests/host/HostDesktop.h"
#include "tests/host/HostHarness.h"
#include "tests/host/RealtimeProbe.h"

// Plays timed blocks through the plug-in's own IAudioProcessor and fails if its process()
// allocates, writes, waits or shares a mutex with another thread. The test body loads and prepares
// the plug-in through the JUCE wrapper, opens the editor in one of its two runs, then lets an
// audio thread call the processor directly with a reused set of buses, automation and notes. That
// thread and the test thread meet through atomic flags: warm-up done, start measuring, finished.
// Counting has to begin while the audio thread idles between warm-up and measurement, and the
// report is taken once it has finished. With the editor open, command files make the editor play
// notes during the measured blocks.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace
{
using namespace Steinberg;
namespace probe = brevalon::host::probe;

// A block lasts 128 / 48000 s, about 2.67 ms, so the 200 warm-up blocks take about 0.53 s and the
// 600 measured ones 1.6 s. The note offsets 17 and 93 in ProcessBlock::prepare must stay below
// blockSize.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int warmUpBlocks = 200;
constexpr int measuredBlocks = 600;

// A FUnknown the host owns: reference counts mean nothing to it.
#define BREVALON_HOST_OWNED_INTERFACE(Interface)                                              \
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override               \
    {                                                                                       \
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Interface::iid)) \
        {                                                                                   \
            *object = static_cast<Interface*> (this);                                       \
            return kResultOk;                                                               \
        }                                                                                   \
        *object = nullptr;                                                                  \
        return kNoInterface;                                                                \
    }                                                                                       \
    uint32 PLUGIN_API addRef() override { return 1; }                                       \
    uint32 PLUGIN_API release() override { return 1; }

// One parameter's automation points in a block, of fixed capacity.
class ParameterQueue final : public Vst::IParamValueQueue
{
public:
    BREVALON_HOST_OWNED_INTERFACE (Vst::IParamValueQueue)

    void reset (Vst::ParamID parameter) noexcept
    {
        // The old points stay in the array; the count alone decides which entries are valid, so a
        // queue is reused without touching memory.
        id = parameter;
        used = 0;
    }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return used; }

    // An index outside the filled part leaves both output arguments as they were and returns
    // kResultFalse.
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= used)
            return kResultFalse;
        sampleOffset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return kResultTrue;
    }

    // Points are kept in the order they are added and not sorted by offset, so the caller has to
    // add them in time order. The ninth point of a block is refused and index is left unchanged.
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        if (used == (int32) points.size())
            return kResultFalse;
        index = used;
        points[(size_t) used++] = { sampleOffset, value };
        return kResultTrue;
    }

private:
    struct Point
    {
        int32 offset;
        Vst::ParamValue value;
    };
    // The array holds the points inline, so adding one never touches the heap and the host's own
    // code adds no allocation.
    Vst::ParamID id = 0;
    std::array<Point, 8> points {};
    int32 used = 0;
};

// The block's automation: up to four queues, one for each parameter id, held inline. A queue
// pointer stays valid while further queues are added because the array never moves, but after
// clear() the same queue may be handed out again for another parameter.
class ParameterChanges final : public Vst::IParameterChanges
{
public:
    BREVALON_HOST_OWNED_INTERFACE (Vst::IParameterChanges)

    void clear() noexcept { used = 0; }

    int32 PLUGIN_API getParameterCount() override { return used; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < used ? &queues[(size_t) index] : nullptr;
    }

    // Asking twice for the same id returns the same queue, so its points gather in one place
    // instead of in two competing queues. A new id takes the next free queue, which is reset first
    // to drop the points of an earlier block. With all four in use the result is nullptr and index
    // is unchanged, which is why prepare() tests the pointer.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < used; ++i)
        {
            if (queues[(size_t) i].getParameterId() == id)
            {
                index = i;
                return &queues[(size_t) i];
            }
        }
        if (used == (int32) queues.size())
            return nullptr;
        index = used;
        queues[(size_t) used].reset (id);
        return &queues[(size_t) used++];
    }

private:
    std::array<ParameterQueue, 4> queues;
    int32 used = 0;
};

// The block's notes in a fixed array of 32 events, kept in the order they are added.
// ProcessBlock::prepare adds at most three to a block, all at one offset, so no sorting is needed.
class EventList final : public Vst::IEventList
{
public:
    BREVALON_HOST_OWNED_INTERFACE (Vst::IEventList)

    void clear() noexcept { used = 0; }

    int32 PLUGIN_API getEventCount() override { return used; }

    tresult PLUGIN_API getEvent (int32 index, Vst::Event& event) override
    {
        if (index < 0 || index >= used)
            return kResultFalse;
        event = events[(size_t) index];
        return kResultOk;
    }

    tresult PLUGIN_API addEvent (Vst::Event& event) override
    {
        if (used == (int32) events.size())
            return kResultFalse;
        events[(size_t) used++] = event;
        return kResultOk;
    }

    void addNote (bool on, int16 pitch, int32 offset) noexcept
    {
        // The braces zero the fields that are not set below, such as the musical position.
        Vst::Event event {};
        event.busIndex = 0;
        event.sampleOffset = offset;
        event.flags = Vst::Event::kIsLive;
        if (on)
        {
            event.type = Vst::Event::kNoteOnEvent;
            // The two event structs order their fields differently. Here they are channel, pitch,
            // tuning, velocity, length and note id; in the note-off they are channel, pitch,
            // velocity, note id and tuning. The note id -1 means that none is given, so a note-off
            // is matched to its note by channel and pitch.
            event.noteOn = { 0, pitch, 0.0f, 0.8f, 0, -1 };
        }
        else
        {
            event.type = Vst::Event::kNoteOffEvent;
            event.noteOff = { 0, pitch, 0.0f, -1, 0.0f };
        }
        addEvent (event);
    }

private:
    std::array<Vst::Event, 32> events {};
    int32 used = 0;
};

#undef BREVALON_HOST_OWNED_INTERFACE

// The plug-in's audio processor behind the host's wrapper, held for the
// object's life.
class AudioProcessorOf
{
public:
    // The wrapper hands its VST3 component to a visitor, and queryInterface on that component
    // gives the processor with a reference added, which the destructor gives back. The object
    // therefore has to go before the plug-in instance does. If the wrapper has no VST3 client, or
    // the query fails, get() returns nullptr and the test stops there.
    explicit AudioProcessorOf (juce::AudioPluginInstance& plugin)
    {
        struct Finder : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Vst::IComponent* component = nullptr;
        } finder;
        plugin.getExtensions (finder);
        if (finder.component != nullptr)
            finder.component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor);
    }

    ~AudioProcessorOf()
    {
        if (processor != nullptr)
            processor->release();
    }

    Vst::IAudioProcessor* get() const noexcept { return processor; }

private:
    Vst::IAudioProcessor* processor = nullptr;
};

// The VST3 parameter id of the host parameter with the given name, or -1.
int64 vstParameterId (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // The wrapper gives the id as decimal text. VST3 ids are unsigned 32-bit numbers, so a 64-bit
    // result holds each of them and leaves -1 free for a name that is not found; the caller checks
    // for that before narrowing to ParamID.
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getName (256) == name)
                return hosted->getParameterID().getLargeIntValue();
    return -1;
}

// What the host hands process(): every bus the plug-in has, two channels each
// (the plug-in's buses are all stereo), with the bus's samples behind them.
class ProcessBlock
{
public:
    // Builds the whole ProcessData once, so a block later changes just events, automation and
    // transport. The data points into this object's own members, so the object must stay where it
    // was built for as long as the processor uses it.
    ProcessBlock (juce::AudioPluginInstance& plugin)
        : inputs ((size_t) plugin.getBusCount (true)), outputs ((size_t) plugin.getBusCount (false))
    {
        const auto total = inputs.size() + outputs.size();
        samples.setSize ((int) total * 2, blockSize);
        samples.clear();
        // The pointer table gets its full size before the buses take addresses inside it; a later
        // resize could move it and leave them dangling.
        pointers.resize (total * 2);
        for (size_t c = 0; c < pointers.size(); ++c)
            pointers[c] = samples.getWritePointer ((int) c);
        for (size_t b = 0; b < total; ++b)
        {
            // Buses are numbered with the inputs first, and bus b owns channels 2b and 2b + 1.
            // With one input bus, the first output bus is b = 1 and uses channels 2 and 3, which
            // agrees with mainOutputChannel().
            auto& bus = b < inputs.size() ? inputs[b] : outputs[b - inputs.size()];
            bus.numChannels = 2;
            bus.silenceFlags = 0;
            bus.channelBuffers32 = pointers.data() + 2 * b;
        }

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = (int32) inputs.size();
        data.numOutputs = (int32) outputs.size();
        data.inputs = inputs.data();
        data.outputs = outputs.data();
        data.inputParameterChanges = &changes;
        // The plug-in gets no place for outgoing parameter changes or events, so nothing it sends
        // back is collected.
        data.outputParameterChanges = nullptr;
        data.inputEvents = &events;
        data.outputEvents = nullptr;
        data.processContext = &context;

        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                        | Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = sampleRate;
        context.tempo = 120.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
    }

    // The host's automation and notes for block number `block`, then the
    // transport moved on to it.
    void prepare (long block, const std::array<Vst::ParamID, 2>& automated) noexcept
    {
        // The queues have to be emptied before new points are added, or each block would add to
        // the last one's until they were full.
        changes.clear();
        for (size_t p = 0; p < automated.size(); ++p)
        {
            int32 index = 0;
            if (auto* queue = changes.addParameterData (automated[p], index))
            {
                // Each parameter follows a sine between 0.1 and 0.9 that repeats every 97 blocks,
                // the second one 0.37 of a turn ahead. At block 0 the first is at 0.5 and the
                // second at about 0.79, so both get a point at the start of every block.
                const double phase = (double) block / 97.0 + 0.37 * (double) p;
                int32 point = 0;
                queue->addPoint (0, 0.5 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * phase), point);
            }
        }

        events.clear();
        // The three notes start in step 0 at sample 17 and end in step 40 at sample 93, which is
        // 40 * 128 + 76 = 5196 samples or about 108 ms. The pattern repeats every 64 blocks.
        // Measuring starts at block 200, step 8, with the chord still held, so the measured blocks
        // contain both note-offs and fresh note-ons.
        const long step = block % 64;
        for (int16 pitch : { 48, 55, 62 })
        {
            if (step == 0)
                events.addNote (true, pitch, 17);
            else if (step == 40)
                events.addNote (false, pitch, 93);
        }

        context.projectTimeSamples = (Vst::TSamples) block * blockSize;
        // At 120 beats a minute two quarter notes pass in a second, hence the factor 2: block 375
        // starts at sample 48000, which is quarter note 2.0. The factor has to change together
        // with context.tempo.
        context.projectTimeMusic = (double) context.projectTimeSamples / sampleRate * 2.0;
    }

    Vst::ProcessData& processData() noexcept { return data; }
    const juce::AudioBuffer<float>& audio() const noexcept { return samples; }
    int mainOutputChannel() const noexcept { return (int) inputs.size() * 2; }

private:
    std::vector<Vst::AudioBusBuffers> inputs, outputs;
    juce::AudioBuffer<float> samples;
    std::vector<float*> pointers;
    ParameterChanges changes;
    EventList events;
    Vst::ProcessContext context {};
    Vst::ProcessData data {};
};

// The host's audio thread: warm-up blocks first (a thread's first calls into
// a library may set up its thread-local storage), then, once the host has
// started counting, the measured blocks, each at the time real time asks for it.
class AudioThread
{
public:
    AudioThread (Vst::IAudioProcessor& processorToRun, ProcessBlock& blockToUse, std::array<Vst::ParamID, 2> ids)
        : processor (processorToRun), block (blockToUse), automated (ids), thread ([this] { run(); })
    {
    }

    // Setting measure frees a thread that still waits after its warm-up, so the join cannot hang
    // when the test leaves early. The thread still plays its remaining blocks first, in real time.
    ~AudioThread()
    {
        measure = true;
        thread.join();
    }

    bool warmedUp() const noexcept { return warm.load(); }
    void startMeasuring() noexcept { measure = true; }
    bool finished() const noexcept { return done.load(); }
    float measuredPeak() const noexcept { return peak.load(); }

private:
    void run()
    {
        probe::markAudioThread();
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
        long number = 0;
        auto next = Clock::now();
        const auto play = [&] (bool counted)
        {
            block.prepare (number++, automated);
            {
                // The marker lives just for the process() call. The inner braces end it before the
                // peak is read and the thread sleeps, since that is the host's own work and not
                // the plug-in's.
                const probe::InsideProcess inside;
                processor.process (block.processData());
            }
            if (counted)
            {
                const auto& audio = block.audio();
                // This thread alone writes the peak, so a separate load and store lose nothing;
                // the atomic is there for the test thread that reads it. The left channel of the
                // first output bus is measured.
                peak = std::max (peak.load(), audio.getMagnitude (block.mainOutputChannel(), 0, blockSize));
            }
            // The deadline moves on by a fixed step from the last deadline and not from the
            // current time, so small delays do not add up. After a late block, sleep_until returns
            // at once until the thread has caught up.
            next += period;
            std::this_thread::sleep_until (next);
        };

        for (int b = 0; b < warmUpBlocks; ++b)
            play (false);
        warm = true;
        while (! measure)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        // The clock restarts here because the wait above has no fixed length. With the old
        // deadline, the first measured blocks would run in a burst to make up for the pause.
        next = Clock::now();
        for (int b = 0; b < measuredBlocks; ++b)
            play (true);
        done = true;
    }

    // Members are initialised in the order they are declared, so the thread has to stay last: it
    // starts run() at once, which uses the references, ids and flags above it.
    Vst::IAudioProcessor& processor;
    ProcessBlock& block;
    std::array<Vst::ParamID, 2> automated;
    std::atomic<bool> warm { false }, measure { false }, done { false };
    std::atomic<float> peak { 0.0f };
    std::thread thread;
};

// The editor's capture hook, driven from its folder as an outside script
// drives it: each command file plays a chord or releases it.
class CaptureScript
{
public:
    CaptureScript() : folder (brevalon::test::testRoot().getChildFile ("realtime-capture"))
    {
        // Replies are counted by file, so those left from an earlier run would pass for answers to
        // commands not yet sent.
        folder.deleteRecursively();
        ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);
        setenv ("BREVALON_CAPTURE", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~CaptureScript() { unsetenv ("BREVALON_CAPTURE"); }

    void next()
    {
        // Odd numbers play the chord and even ones release it: command 1 holds three notes,
        // command 2 lets them go. The number makes each command differ from the one before it.
        ++sequence;
        const auto command = juce::String (sequence) + "\n" + (sequence % 2 == 1 ? "notes 72:0.9,76:0.7,79" : "release") + "\n";
        // The text is written under another name and then moved into place, so the editor cannot
        // read a half-written command.
        const auto temporary = folder.getChildFile (".command.tmp");
        temporary.replaceWithText (command);
        temporary.moveFileTo (folder.getChildFile ("command.txt"));
    }

    // The command files the editor answered.
    int replies() const { return folder.findChildFiles (juce::File::findFiles, false, "reply-*.txt").size(); }
    // Whether the editor has answered every command sent so far (a command sent
    // before the last was read would replace it unanswered).
    bool answered() const { return replies() >= sequence; }

private:
    juce::File folder;
    int sequence = 0;
};

// The counts, then each call site inside process() with the plug-in's frames
// that led to it, innermost first.
std::string describe (const probe::Report& report)
{
    // The divisor is at least 1, so a run that counted no blocks still prints instead of dividing
    // by zero. For example, 1200 locks in 600 blocks print as 2 a block.
    const auto perBlock = [&] (long count) { return (double) count / (double) std::max (1L, report.blocks); };
    std::ostringstream out;
    out << report.blocks << " blocks: " << report.allocations << " allocations, " << report.writes << " writes, "
        << report.waits << " waits; " << report.locks << " locks that may wait (" << perBlock (report.locks)
        << " a block, " << report.sharedLocks() << " on a mutex another thread also took), " << report.reentries
        << " re-entries of a held mutex, " << report.tryLocks << " try-locks\n";
    int number = 0;
    for (const auto& site : report.sites)
    {
        // The names are picked by the numeric value of site.call, so their order has to match the
        // probe's enumeration; a new kind of call needs its name at the same position.
        static constexpr const char* calls[] { "allocation", "write", "wait", "lock", "re-entry", "try-lock" };
        out << "  #" << ++number << " " << calls[(int) site.call];
        if (site.mutex != nullptr)
            out << " of " << site.mutex;
        out << ", " << perBlock (site.count) << " a block"
            << (site.takenElsewhere ? ", ALSO TAKEN BY ANOTHER THREAD" : "") << "\n";
        const auto names = probe::describeFrames (site.frames);
        int shown = 0;
        // Skipped frames do not use up the limit, so up to six frames outside the test program are
        // shown for each site.
        for (size_t i = 0; i < names.size() && shown < 6; ++i)
        {
            if (names[i].find ("BrevalonHostTest+") != std::string::npos)
                continue; // the probe's own frames and the host's
            out << "      " << names[i] << "\n";
            ++shown;
        }
    }
    return out.str();
}

class HostRealtime : public ::testing::TestWithParam<bool>
{
};

TEST_P (HostRealtime, AutomationAndNotesNeitherAllocateNorWriteNorShareALockInsideProcess)
{
    const bool editorOpen = GetParam();
    if (editorOpen && ! brevalon::host::haveDesktop())
        GTEST_SKIP() << "no display";

    // The counting reaches operator new.
    EXPECT_GT (probe::allocationsDuring ([]
    {
        // The volatile pointer keeps the compiler from removing the unused new and delete as a
        // pair. Without this check, counting that never took hold would give zeros and let the
        // test pass.
        auto* volatile block = new std::array<char, 100> {};
        delete block;
    }), 0);

    // The environment variable is set before the plug-in is loaded and the editor opened, so it is
    // there whenever they read it. Being declared first, the script also outlives the plug-in.
    std::optional<CaptureScript> script;
    if (editorOpen)
        script.emplace();

    brevalon::host::LoadedPlugin loaded;
    ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
    auto& plugin = loaded.plugin();
    const std::array<int64, 2> ids { vstParameterId (plugin, "level"), vstParameterId (plugin, "macro1") };
    for (auto id : ids)
        ASSERT_GE (id, 0);

    // The wrapper does all the set-up here. ProcessBlock and AudioThread only call process(), so
    // they rely on the same rate and block size having been prepared.
    plugin.setNonRealtime (false);
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    const AudioProcessorOf processor (plugin);
    ASSERT_NE (processor.get(), nullptr);

    std::optional<brevalon::host::EditorWindow> window;
    if (editorOpen)
    {
        window.emplace (plugin);
        ASSERT_NE (window->editor, nullptr);
        brevalon::host::pump (500);
    }

    ProcessBlock block (plugin);
    probe::Report report;
    float peak = 0.0f;
    {
        AudioThread audio (*processor.get(), block, { (Vst::ParamID) ids[0], (Vst::ParamID) ids[1] });
        while (! audio.warmedUp())
            brevalon::host::pump (5);

        // The audio thread sets its warm flag after its last warm-up block and then idles, so no
        // process() call is under way when counting starts.
        probe::beginRun();
        audio.startMeasuring();
        // The editor plays and releases notes through its capture hook all
        // through the run, each command sent once the one before was answered,
        // however slowly a loaded machine runs the message thread.
        while (! audio.finished())
        {
            brevalon::host::pump (10);
            // Before the first command there are 0 replies to 0 commands, which counts as
            // answered, so the first chord goes out on the first pass.
            if (script && script->answered())
                script->next();
        }
        // The finished flag is set after the last block, so all 600 are in the report. The thread
        // is joined when this scope closes, before the block and the plug-in go.
        report = probe::endRun();
        peak = audio.measuredPeak();
    }
    // A command sent near the end of the run gets time for its answer before the replies are
    // counted.
    if (script)
        brevalon::host::pump (100);

    const auto what = describe (report);
    std::cout << (editorOpen ? "[editor open] " : "[editor closed] ") << what;
    // Exactly 600 shows that no warm-up block was counted and no measured one was missed.
    EXPECT_EQ (report.blocks, measuredBlocks);
    EXPECT_GT (peak, 0.001f) << "the notes sounded";
    if (script)
        EXPECT_GE (script->replies(), 5) << "the editor played notes of its own";

    // These four must be zero. Locks that no other thread took, re-entries and try-locks are
    // printed in the report but do not fail the test.
    EXPECT_EQ (report.allocations, 0) << what;
    EXPECT_EQ (report.writes, 0) << what;
    EXPECT_EQ (report.waits, 0) << what;
    EXPECT_EQ (report.sharedLocks(), 0) << what;

    // The editor belongs to the plug-in, so its window closes while the instance is still
    // prepared.
    window.reset();
    plugin.releaseResources();
}

INSTANTIATE_TEST_SUITE_P (EditorClosedAndOpen, HostRealtime, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "EditorOpen" : "EditorClosed"; });
} // namespace
