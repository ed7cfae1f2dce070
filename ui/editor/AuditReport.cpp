/*
 * Compares an open editor's controls with its processor's parameters, then renders short notes
 * through a second processor to see which parameters change the sound, and writes both results to
 * one text file. writeReport takes the reachability text at once on the calling thread and hands
 * it to a Writer, whose thread runs measure, appends the formatted rows and saves the file. Within
 * measure a Bench owns the second processor; a probe is a setState, one moved parameter and a
 * render, compared with the state's reference render. Writers keeps the threads so that they can
 * be stopped and joined.
 */
#include "ui/editor/AuditReport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/DiagnosticsLog.h"
#include "platform/Platform.h"
#include "ui/controls/ParameterControl.h"

#include <cmath>
#include <memory>

namespace brevalon::audit
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int blocks = 6;
    constexpr int warmUpBlocks = 8; // 85 ms, past every parameter's smoothing
    constexpr const char* eol = "\r\n";

    juce::String number (float value)
    {
        return juce::String ((double) value, 1);
    }

    // Walks the tree depth first and also descends into controls and owners themselves, so nested
    // ones are found. A component that is both kinds gives both sets of ids, and the set drops
    // repeats.
    void collect (juce::Component& parent, IdSet& into)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* control = dynamic_cast<ParameterControl*> (child))
            {
                const auto id = control->parameterId();
                if (id.isNotEmpty())
                    into.insert (id);
            }
            if (auto* owner = dynamic_cast<OwnsParameters*> (child))
                for (const auto& id : owner->ownedParameterIds())
                    if (id.isNotEmpty())
                        into.insert (id);
            collect (*child, into);
        }
    }

    juce::AudioProcessorParameterWithID* findParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withId != nullptr && withId->paramID == id)
                return withId;
        return nullptr;
    }

    // The private processor and the rendering of one probe.
    class Bench
    {
    public:
        Bench()
        {
            processor.setNonRealtime (true);
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            for (auto* p : processor.getParameters())
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withId != nullptr && withId->paramID.isNotEmpty())
                    parameters.push_back (withId);
        }

        ~Bench()
        {
            processor.releaseResources();
            // The processor's parameter tree has a timer that the message thread
            // calls; it goes while the message thread is held, unless the thread
            // is being stopped, when the message thread waits for it anyway.
            const juce::MessageManagerLock hold (juce::Thread::getCurrentThread());
            // Reset here, inside the lock's scope: left to the member's own destruction, the
            // processor would go after the lock had been released.
            owned.reset();
        }

        // Leaves two channels of 3072 samples (64 ms) of one note that is not released. The
        // buffer's memory is reused when it is large enough, which suits the repeated calls from
        // measure.
        void render (juce::AudioBuffer<float>& into)
        {
            processor.resetPlaybackState();
            // Going to 24 kHz first makes the return to 48 kHz a change of rate on each render,
            // whatever the processor was prepared for before.
            processor.prepareToPlay (sampleRate / 2.0, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            into.setSize (2, blockSize * blocks, false, false, true);
            into.clear();
            // At least two channels, so the copy of channels 0 and 1 below stays in range for a
            // processor with a mono output.
            juce::AudioBuffer<float> block (std::max (2, processor.getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;

            // Silent blocks first, so that the parameters' smoothing has reached
            // the state's values before the note starts.
            for (int b = 0; b < warmUpBlocks; ++b)
            {
                block.clear();
                processor.processBlock (block, midi);
            }
            for (int b = 0; b < blocks; ++b)
            {
                block.clear();
                // Cleared per block, so the note-on is sent once, at the first sample of the first
                // recorded block, and not repeated.
                midi.clear();
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 102), 0);
                processor.processBlock (block, midi);
                for (int ch = 0; ch < 2; ++ch)
                    into.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
            }
        }

        // Later writes win: defaults, then the three start parameters at 0.5, then the context's
        // own settings. Going back to the defaults first undoes the previous probe, so the
        // parameter it moved does not leak into the next one.
        void setState (const Context& context)
        {
            for (auto* p : parameters)
                p->setValueNotifyingHost (p->getDefaultValue());
            for (const char* start : { "osc1-start", "osc2-start", "osc3-start" })
                if (auto* p = findParameter (processor, start))
                    p->setValueNotifyingHost (0.5f);
            for (const auto& [id, value] : context.settings)
                if (auto* p = findParameter (processor, id))
                    p->setValueNotifyingHost (value);
        }

    private:
        std::unique_ptr<BrevalonProcessor> owned = std::make_unique<BrevalonProcessor>();

    public:
        BrevalonProcessor& processor = *owned;
        std::vector<juce::AudioProcessorParameterWithID*> parameters;
    };

    //==========================================================================
    // One report: its REACHABILITY text, taken on the message thread, and the
    // measurement that completes it.
    class Writer : public juce::Thread
    {
    public:
        Writer (juce::String reachabilityToKeep, juce::File target, juce::StringArray measuredIds)
            : juce::Thread ("Brevalon audit report"),
              reachability (std::move (reachabilityToKeep)),
              file (std::move (target)),
              measured (std::move (measuredIds))
        {
        }

        ~Writer() override
        {
            signalThreadShouldExit();
            waitForThreadToExit (-1);
        }

        void run() override
        {
            const auto rows = measure (measured, stopFlag);
            // measure returns no rows when stopped, so the flags are tested before writing;
            // otherwise a report with an empty delta section would replace an earlier one.
            if (stopFlag.load() || threadShouldExit())
            {
                DiagnosticsLog::writeLine ("Audit report: stopped at shut-down before it was finished; "
                                           + file.getFullPathName() + " was not written");
                return;
            }
            if (writeReportText (file, reachability + audioDeltaText (rows)))
                DiagnosticsLog::writeLine ("Audit report: written to " + file.getFullPathName());
            else
                DiagnosticsLog::writeLine ("Audit report: could not write " + file.getFullPathName());
        }

        // Both flags are needed. measure polls stopFlag, while the thread's exit flag lets the
        // lock in Bench's destructor give up waiting for the message thread, which may itself be
        // blocked in stopAll, joining this thread.
        void stop()
        {
            stopFlag.store (true);
            signalThreadShouldExit();
        }

    private:
        const juce::String reachability;
        const juce::File file;
        const juce::StringArray measured;
        std::atomic<bool> stopFlag { false };
    };

    // Every report thread of the process; joined when JUCE shuts down.
    class Writers : public juce::DeletedAtShutdown
    {
    public:
        ~Writers() override
        {
            stopAll();
            clearSingletonInstance();
        }

        // Finished writers are dropped first, so the list does not grow with each report. The new
        // one is kept until a later launch finds it finished or stopAll clears the list.
        void launch (std::unique_ptr<Writer> writer)
        {
            writers.erase (std::remove_if (writers.begin(), writers.end(),
                                           [] (const std::unique_ptr<Writer>& w) { return ! w->isThreadRunning(); }),
                           writers.end());
            writer->startThread (juce::Thread::Priority::low);
            writers.push_back (std::move (writer));
        }

        void stopAll()
        {
            // All are told to stop before the first is waited for, so they wind down at the same
            // time rather than one after another.
            for (auto& w : writers)
                w->stop();
            for (auto& w : writers)
                w->waitForThreadToExit (-1);
            writers.clear();
        }

        int running() const
        {
            int n = 0;
            for (auto& w : writers)
                n += w->isThreadRunning() ? 1 : 0;
            return n;
        }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Writers)

    private:
        std::vector<std::unique_ptr<Writer>> writers;
    };

    JUCE_IMPLEMENT_SINGLETON (Writers)
} // namespace

//==============================================================================
const std::vector<Context>& contexts()
{
    static const std::vector<Context> list {
        { "default", {} },
        { "unison 4", { { "osc1-unison", 0.4375f } } },
        { "pre-filter 30%", { { "osc1-filter-cutoff", 0.3f } } },
    };
    return list;
}

IdSet controlIds (juce::Component& root)
{
    IdSet ids;
    collect (root, ids);
    return ids;
}

IdSet registeredIds (juce::AudioProcessor& processor)
{
    IdSet ids;
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withId != nullptr && withId->paramID.isNotEmpty())
            ids.insert (withId->paramID);
    return ids;
}

// Two set differences: with controls {a, b} and registered {b, c}, a is stray and c is unreached.
// The sets are ordered, so equal input gives equal text.
juce::String reachabilityText (const IdSet& controls, const IdSet& registered)
{
    juce::StringArray stray, unreached;
    for (const auto& id : controls)
        if (registered.count (id) == 0)
            stray.add (id);
    for (const auto& id : registered)
        if (controls.count (id) == 0)
            unreached.add (id);

    juce::String text;
    text << "REACHABILITY" << eol;
    if (! stray.isEmpty())
    {
        text << "  controls naming a parameter that was never registered - these cannot move anything:" << eol;
        for (const auto& id : stray)
            text << "    " << id << eol;
    }
    if (! unreached.isEmpty())
    {
        text << "  registered with no control anywhere - the engine has these and the instrument does not offer them:" << eol;
        for (const auto& id : unreached)
            text << "    " << id << eol;
    }
    if (stray.isEmpty() && unreached.isEmpty())
        text << "  every registered parameter has a control, and every control names a real parameter." << eol;
    return text;
}

juce::String audioDeltaText (const std::vector<DeltaRow>& rows)
{
    juce::String text;
    bool withheld = false;
    // One unreproducible state withholds the figures of all states, including those whose two
    // renders did match.
    for (const auto& row : rows)
        withheld = withheld || row.id == unreproducibleMarker;

    if (withheld)
    {
        text << eol << "AUDIO DELTA - WITHHELD" << eol
             << "  Rendering the same patch twice does not produce the same audio, so" << eol
             << "  nothing can be measured against it and no per-parameter figures are" << eol
             << "  given for these states:" << eol;
        for (const auto& row : rows)
            if (row.id == unreproducibleMarker)
                text << "    " << row.context << "  (two identical renders differ by " << number (row.floorDb) << " dB)" << eol;
        return text;
    }

    text << eol << "AUDIO DELTA" << eol
         << "  how far the output moved when the control was taken to its far end," << eol
         << "  against the engine's own per-note randomness. A control at or under" << eol
         << "  its noise figure has not been shown to do anything in that state." << eol;

    // A change counts only when it is more than 6 dB above the noise: with a floor of -60 dB, -54
    // dB has not moved and -53.9 dB has.
    const auto moved = [] (const DeltaRow& row) { return row.deltaDb > row.floorDb + 6.0f; };
    juce::StringArray order;
    for (const auto& row : rows)
        order.addIfNotAlreadyThere (row.id);
    for (const auto& id : order)
    {
        bool any = false;
        for (const auto& row : rows)
            any = any || (row.id == id && moved (row));
        text << eol << "  " << id;
        if (! any)
            text << "   <- moved nothing, in any context";
        text << eol;
        for (const auto& row : rows)
        {
            if (row.id != id)
                continue;
            text << "      " << row.context.paddedRight (' ', 24) << number (row.deltaDb) << " dB";
            if (! moved (row))
                text << "   (noise floor " << number (row.floorDb) << " dB)";
            text << eol;
        }
    }
    return text;
}

float level (const juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels(), samples = buffer.getNumSamples();
    if (channels == 0 || samples == 0)
        return 0.0f;
    double sum = 0.0;
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
        {
            const double v = buffer.getSample (ch, i);
            sum += v * v;
        }
    return (float) std::sqrt (sum / ((double) channels * samples));
}

// With a reference steady at 0.5 and the other at 0.45, the difference is 0.05, the ratio 0.1 and
// the result -20 dB. Samples the other buffer lacks count as 0; samples beyond the reference are
// ignored.
float differenceDb (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& other)
{
    const float referenceLevel = level (reference);
    if (! (referenceLevel > 1.0e-9f))
        return -144.0f;
    juce::AudioBuffer<float> difference (reference);
    for (int ch = 0; ch < difference.getNumChannels(); ++ch)
        for (int i = 0; i < difference.getNumSamples(); ++i)
        {
            const float o = ch < other.getNumChannels() && i < other.getNumSamples() ? other.getSample (ch, i) : 0.0f;
            difference.setSample (ch, i, difference.getSample (ch, i) - o);
        }
    const double ratio = (double) level (difference) / referenceLevel;
    // Identical buffers give a ratio of 0, whose logarithm is minus infinity; they report -144
    // instead.
    if (! (ratio > 0.0) || ! std::isfinite (ratio))
        return -144.0f;
    return (float) std::max (-144.0, 20.0 * std::log10 (ratio));
}

std::vector<DeltaRow> measure (const juce::StringArray& measured, const std::atomic<bool>& stop)
{
    std::vector<DeltaRow> rows;
    Bench bench;
    juce::AudioBuffer<float> reference, repeat, probe;
    bench.render (probe);

    for (const auto& context : contexts())
    {
        if (stop.load())
            return {};
        bench.setState (context);
        bench.render (reference);
        bench.render (repeat);
        const float floor = differenceDb (reference, repeat);
        // differenceDb gives -144 for a silent reference, which would pass for perfect
        // reproducibility, so silence gets its own row and no probes.
        if (level (reference) <= 1.0e-9f)
        {
            rows.push_back ({ silentMarker, context.name, 0.0f, 0.0f });
            continue;
        }
        // The two renders differ by more than 1 percent of the reference's level, as -40 dB is a
        // ratio of 0.01. Probing goes on, though audioDeltaText then prints just the marker rows.
        if (floor > -40.0f)
            rows.push_back ({ unreproducibleMarker, context.name, floor, floor });

        for (auto* p : bench.parameters)
        {
            if (! measured.isEmpty() && ! measured.contains (p->paramID))
                continue;
            if (stop.load())
                return {};
            bench.setState (context);
            // Goes to the end farther from the default: 0.25 goes to 1, while 0.5 and 0.8 go to 0,
            // a distance of at least half the range from the default. The default decides even
            // where the context has set the parameter to something else.
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
            bench.render (probe);
            rows.push_back ({ p->paramID, context.name, differenceDb (reference, probe), floor });
        }
    }
    return rows;
}

//==============================================================================
juce::File reportFolderFor (const juce::File& moduleFolder)
{
    if (moduleFolder.getFullPathName().isNotEmpty() && moduleFolder.isDirectory() && moduleFolder.hasWriteAccess())
        return moduleFolder;
    return DiagnosticsLog::logFolder();
}

juce::File reportFile()
{
    return reportFolderFor (platform::moduleFile().getParentDirectory()).getChildFile (reportFileName);
}

bool writeReportText (const juce::File& file, const juce::String& text)
{
    // Down to LF first, then up to CR LF; replacing LF directly would turn an existing CR LF into
    // CR CR LF.
    const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    // On the early returns the temporary file is deleted with this object and the target keeps its
    // old content.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        // The stream is confined to this block so that it is closed before the temporary file is
        // moved over the target, which Windows can refuse for an open file.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (crlf.toRawUTF8(), crlf.getNumBytesAsUTF8()))
            return false;
        // Written bytes may still sit in the stream's buffer, so a full disk can show up only
        // after the flush.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

void writeReport (juce::AudioProcessor& processor, juce::Component& root)
{
    writeReport (processor, root, reportFile(), {});
}

void writeReport (juce::AudioProcessor& processor, juce::Component& root, const juce::File& file,
                  const juce::StringArray& measured)
{
    // The component tree is read here, before the thread starts, because components belong to the
    // message thread. The writer gets finished text and never sees root or processor.
    auto text = reachabilityText (controlIds (root), registeredIds (processor));
    DiagnosticsLog::writeLine ("Audit report: measuring; the report goes to " + file.getFullPathName());
    Writers::getInstance()->launch (std::make_unique<Writer> (std::move (text), file, measured));
}

void stopReportThreads()
{
    // Not created just to be stopped: at shut-down that could make a new singleton after the old
    // one had gone.
    if (auto* writers = Writers::getInstanceWithoutCreating())
        writers->stopAll();
}

int runningReportThreads()
{
    auto* writers = Writers::getInstanceWithoutCreating();
    return writers != nullptr ? writers->running() : 0;
}
} // namespace brevalon::audit
