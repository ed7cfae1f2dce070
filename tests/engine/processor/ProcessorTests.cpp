// The processor object: what construction leaves behind, the small virtual
// operations, the bus layouts it accepts, its parameter listener, its editor
// factory, and how it is taken down.

#include "tests/engine/processor/ProcessorTestsSupport.h"

#include "engine/modulation/Graph.h"
#include "engine/processor/SettingsFile.h"
#include "engine/voice/BrevalonVoice.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using namespace brevalon;
using brevalon::test::makeProcessor;
using brevalon::test::ScopedLogging;
using brevalon::test::setNormalised;

// Builds real processor objects and checks the state they expose after construction, during use
// and on the way down. The usual path is a fresh instance from makeProcessor, a change made
// through a host-style call such as setNormalised, prepareToPlay or setBusesLayout, and then a
// direct look at the processor's public members. Some state belongs to the whole process: the
// WavetableBank, the standalone flag in settingsfile and the diagnostics log. Order matters there:
// instances must be gone before the builder thread is checked, and the flag or log must be set up
// before the processors it affects.
TEST (ProcessorConstruction, LeavesTheEngineReadyWithTheDefaultSound)
{
    auto p = makeProcessor();

    // The voices come with the first preparation.
    EXPECT_EQ (p->synth.getNumVoices(), 0);
    EXPECT_EQ (p->synth.voiceLimit, 128);
    ASSERT_EQ (p->synth.getNumSounds(), 1);
    EXPECT_NE (dynamic_cast<BrevalonSound*> (p->synth.getSound (0).get()), nullptr);

    // The default graph is in the state and is the one handed to the audio thread.
    Graph expected;
    // The expected graph is built against this processor's own parameters, so the text comparison
    // below covers whatever buildDefault derives from them.
    expected.buildDefault (p->parameters);
    const auto text = p->parameters.state[Graph::stateKey()].toString();
    EXPECT_FALSE (text.isEmpty());
    EXPECT_EQ (text, expected.toText());
    // The audio side reads a published copy and not the text, so the copy is checked separately:
    // same number of routes, and the filter-to-output link present.
    const auto& published = p->graphRender.latest();
    EXPECT_EQ (published.count, (int) expected.routes.size());
    EXPECT_TRUE (published.hasRoute (Graph::masterFilter, Graph::output));
    EXPECT_EQ (p->renderContext.graph, &p->graphRender);

    EXPECT_TRUE (p->initPatch.startsWith ("<?xml"));
    // Capturing again must give the same text, which fails if construction changes any captured
    // state after it stored initPatch.
    EXPECT_EQ (p->initPatch, p->capturePatchXml());
    {
        // Every instance starts in the same sound, whatever the others play.
        setNormalised (*p, "fx-slot2-delay-mix", 0.25f);
        // The first instance now has a changed delay mix, but its initPatch is a stored string.
        // The second instance matches that string only if no parameter value leaks between
        // instances.
        auto second = makeProcessor();
        EXPECT_EQ (second->initPatch, second->capturePatchXml());
        EXPECT_EQ (second->initPatch, p->initPatch);
    }
    EXPECT_TRUE (p->missingParameterIds.isEmpty()) << p->missingParameterIds.joinIntoString (", ");

    EXPECT_EQ (p->spec.sampleRate, 44100.0);
    EXPECT_EQ (p->spec.maximumBlockSize, 512u);
    // The count starts at 1 and not 0, which is why the listener test below measures differences
    // from a starting value.
    EXPECT_EQ (p->polarityRevision.load(), 1);
    EXPECT_EQ (p->transport.tempo, 120.0);
    for (const auto& convolution : p->convolutions)
        EXPECT_NE (convolution, nullptr);
    // No slot has asked for an impulse, so none is built before the first preparation.
    for (int slot = 0; slot < 6; ++slot)
    {
        EXPECT_EQ (p->impulseCaches.requestedSize[(size_t) slot].load(), -1.0f);
        EXPECT_EQ (p->impulseCaches.requestedDamping[(size_t) slot].load(), -1.0f);
        EXPECT_EQ (p->impulseCaches.builtSize[(size_t) slot].load(), -1.0f);
        EXPECT_EQ (p->impulseCaches.builtDamping[(size_t) slot].load(), -1.0f);
    }
    for (float gain : p->sourceMixGains)
        EXPECT_FLOAT_EQ (gain, 1.0f); // centred, unmuted, full trim
}

// An instance a host only looks at (and never prepares) makes no voices; the
// first preparation makes all of them on the instance's render context, and a
// later preparation keeps the same voices at its rate.
TEST (ProcessorConstruction, TheFirstPreparationMakesTheVoicesAndLaterOnesKeepThem)
{
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 512);
    ASSERT_EQ (p->synth.getNumVoices(), BrevalonProcessor::voiceCapacity);
    EXPECT_EQ (p->synth.voiceLimit, 128);

    // Keeps the addresses from the first preparation, so that the loop at the end can tell a kept
    // voice from a new one in the same position.
    std::vector<juce::SynthesiserVoice*> made;
    for (int i = 0; i < p->synth.getNumVoices(); ++i)
    {
        auto* voice = dynamic_cast<BrevalonVoice*> (p->synth.getVoice (i));
        ASSERT_NE (voice, nullptr);
        // The voice must point at this processor's own context; an equal copy elsewhere would not
        // receive what the processor writes later.
        ASSERT_EQ (voice->renderContext(), &p->renderContext);
        EXPECT_DOUBLE_EQ (voice->getSampleRate(), 48000.0);
        made.push_back (voice);
    }

    // Both the rate and the block size change here, so neither may cause the voices to be rebuilt.
    p->prepareToPlay (96000.0, 64);
    ASSERT_EQ (p->synth.getNumVoices(), BrevalonProcessor::voiceCapacity);
    for (int i = 0; i < p->synth.getNumVoices(); ++i)
    {
        ASSERT_EQ (p->synth.getVoice (i), made[(size_t) i]);
        EXPECT_DOUBLE_EQ (p->synth.getVoice (i)->getSampleRate(), 96000.0);
    }
}

TEST (ProcessorConstruction, AnswersTheHostsSmallQuestions)
{
    auto p = makeProcessor();
    EXPECT_EQ (p->getName(), "Brevalon");
    EXPECT_EQ (p->getNumPrograms(), 1);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    // Only index 0 is a real program. A host may still ask for -1, 1 or 57, and gets the same name
    // without a failure.
    for (int index : { -1, 0, 1, 57 })
        EXPECT_EQ (p->getProgramName (index), "Init");
    EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 4.0);
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_TRUE (p->hasEditor());
    EXPECT_FALSE (p->supportsDoublePrecisionProcessing());
}

TEST (ProcessorConstruction, ManyInstancesComeAndGoInAnyOrder)
{
    std::vector<std::unique_ptr<BrevalonProcessor>> processors;
    for (int i = 0; i < 4; ++i)
        processors.push_back (makeProcessor());
    // Removing the second of four makes the order of destruction differ from the order of
    // construction, and the next line adds an instance while older ones are alive.
    processors.erase (processors.begin() + 1);
    processors.push_back (makeProcessor());
    // Only one instance is prepared, so the clear below takes down a mix of prepared and
    // unprepared processors.
    processors[0]->prepareToPlay (48000.0, 256);
    processors.clear();
    // The bank outlives the processors because it is a single shared object. Its builder thread
    // must not: once the last instance has gone, no thread may be left running.
    EXPECT_FALSE (WavetableBank::instance().hasBuilderThread());
}

TEST (ProcessorConstruction, DeletingThroughAnyBaseDestroysTheWholeObject)
{
    // The factory returns a raw pointer that the caller owns, so the test deletes it itself.
    juce::AudioProcessor* asProcessor = createPluginFilter();
    ASSERT_NE (dynamic_cast<BrevalonProcessor*> (asProcessor), nullptr);
    delete asProcessor;

    // The class has several bases, and this pointer may refer to a place inside the object and not
    // its start. Deleting through it is only valid because the base has a virtual destructor,
    // which leads back to the full one.
    juce::AsyncUpdater* asUpdater = new BrevalonProcessor();
    delete asUpdater;

    juce::AudioProcessorValueTreeState::Listener* asListener = new BrevalonProcessor();
    delete asListener;
    EXPECT_FALSE (WavetableBank::instance().hasBuilderThread());
}

TEST (ProcessorConstruction, DestructionWithSoundingNotesHandsEveryBlockBack)
{
    // Sounding notes on a note-comb filter hold blocks of the small pool.
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 128);
    p->setNonRealtime (true);
    setNormalised (*p, "filter-on", 1.0f);
    // Aims at the middle of step 41 when the range is cut into 43 equal parts: 41.5 / 43 is about
    // 0.965. The half step keeps rounding from landing on a neighbour.
    setNormalised (*p, "filter-type", (41.0f + 0.5f) / 43.0f); // "Note Comb"
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    p->processBlock (buffer, midi);
    // These two checks give the zeros below their meaning: without a sounding voice and a taken
    // block, an empty pool would prove nothing.
    ASSERT_GT (p->synth.countActiveVoices(), 0);
    ASSERT_GT (p->smallBlocks.takenCount(), 0);

    // The voices go first when the processor is taken down, and each hands its
    // blocks back while the pools are alive (the sanitizers check the rest of
    // the destruction).
    p->synth.clearVoices();
    EXPECT_EQ (p->smallBlocks.takenCount(), 0);
    EXPECT_EQ (p->largeBlocks.takenCount(), 0);
    p.reset();
}

//==============================================================================
struct LayoutCase
{
    const char* what;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    // The order counts: these are appended after the main output, so they become output buses 1, 2
    // and 3.
    std::array<juce::AudioChannelSet, 3> aux; // "Dry", "Bus A", "Bus B"
    bool accepted;
};

TEST (ProcessorBuses, AcceptsExactlyTheListedLayouts)
{
    using S = juce::AudioChannelSet;
    // Read together, the rows show that mono is fine for the main output and the external input
    // but refused on an auxiliary bus, that the main output may not be disabled, and that more
    // than two channels are refused wherever they are tried.
    const LayoutCase cases[] = {
        { "defaults", S::disabled(), S::stereo(), { S::disabled(), S::disabled(), S::disabled() }, true },
        { "mono main output, Bus A stereo", S::disabled(), S::mono(), { S::disabled(), S::stereo(), S::disabled() }, true },
        { "every bus stereo", S::stereo(), S::stereo(), { S::stereo(), S::stereo(), S::stereo() }, true },
        { "mono external input", S::mono(), S::stereo(), { S::disabled(), S::disabled(), S::disabled() }, true },
        { "Dry mono", S::disabled(), S::stereo(), { S::mono(), S::disabled(), S::disabled() }, false },
        { "Bus B 5.1", S::disabled(), S::stereo(), { S::disabled(), S::disabled(), S::create5point1() }, false },
        { "external input 5.1", S::create5point1(), S::stereo(), { S::disabled(), S::disabled(), S::disabled() }, false },
        { "main output disabled", S::disabled(), S::disabled(), { S::disabled(), S::disabled(), S::disabled() }, false },
        { "main output quadraphonic", S::disabled(), S::quadraphonic(), { S::disabled(), S::disabled(), S::disabled() }, false },
    };

    auto p = makeProcessor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioProcessor::BusesLayout layout;
        // The layout is filled completely, with one input and four outputs, because a disabled bus
        // still has to be present as an empty channel set.
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        for (const auto& set : c.aux)
            layout.outputBuses.add (set);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST (ProcessorBuses, TheHostCanSwitchTheAuxiliaryBusesOnAndOff)
{
    auto p = makeProcessor();
    // This is a copy, so the edits below reach the processor only through setBusesLayout. Output
    // index 2 is "Bus A" and output index 1, used further down, is "Dry".
    auto layout = p->getBusesLayout();
    layout.outputBuses.getReference (2) = juce::AudioChannelSet::stereo();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (p->setBusesLayout (layout));
    EXPECT_TRUE (p->getBus (false, 2)->isEnabled());
    EXPECT_TRUE (p->getBus (true, 0)->isEnabled());

    // The rest of the layout was accepted a moment ago, so the mono "Dry" bus alone is the reason
    // for the refusal.
    layout.outputBuses.getReference (1) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (p->setBusesLayout (layout));
}

//==============================================================================
TEST (ProcessorListener, WaveChangesSelectTheWaveAndPolaritySwitchesCountRevisions)
{
    auto p = makeProcessor();

    setNormalised (*p, "osc2-wave", 1.0f);
    // The normalised value is scaled to wave indices 0 to 72, so 1.0 gives 72 and 0.5 gives 36
    // below.
    EXPECT_EQ (p->selectedWaves[1].load(), 72);
    setNormalised (*p, "osc1-wave", 0.5f);
    EXPECT_EQ (p->selectedWaves[0].load(), 36);
    // Waves may be built on another thread, so at this moment wave 36 can be either still
    // requested or already published. Testing for just one of them would make the result depend on
    // timing.
    EXPECT_TRUE (WavetableBank::instance().isRequested (36) || WavetableBank::instance().published (36) != nullptr);

    // Values the parameter itself would never hold still give a wave in range.
    p->parameterChanged ("osc3-wave", -0.5f);
    EXPECT_EQ (p->selectedWaves[2].load(), 0);
    // Calling the listener directly skips the parameter's own range. Without a clamp, 7.0 would
    // scale to 504, far beyond the last wave.
    p->parameterChanged ("osc3-wave", 7.0f);
    EXPECT_EQ (p->selectedWaves[2].load(), 72);
    // NaN compares false with both limits, so it needs its own check: here it must end at wave 0
    // and not at an arbitrary index.
    p->parameterChanged ("osc3-wave", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p->selectedWaves[2].load(), 0);

    const auto before = p->polarityRevision.load();
    setNormalised (*p, "lfo3-unipolar", 1.0f);
    EXPECT_EQ (p->polarityRevision.load(), before + 1);
    // Switching back counts as well. The revision tells readers that something changed, not which
    // way the switch now stands.
    setNormalised (*p, "lfo3-unipolar", 0.0f);
    EXPECT_EQ (p->polarityRevision.load(), before + 2);
    setNormalised (*p, "macro5-bipolar", 1.0f);
    setNormalised (*p, "track2-unipolar", 1.0f);
    EXPECT_EQ (p->polarityRevision.load(), before + 4);

    // Taken just before an unrelated parameter moves, to show that the listener leaves both the
    // waves and the revision alone for it.
    const std::array<int, 3> waves { p->selectedWaves[0].load(), p->selectedWaves[1].load(), p->selectedWaves[2].load() };
    setNormalised (*p, "cutoff", 0.1f);
    EXPECT_EQ (p->polarityRevision.load(), before + 4);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (p->selectedWaves[i].load(), waves[i]);
}

//==============================================================================
TEST (ProcessorMacros, NamesAreTrimmedAndCountAsStateChanges)
{
    auto p = makeProcessor();
    const auto before = p->revisions.stateRevision.load();
    // Spaces and tabs are removed at both ends while the space inside the name stays.
    p->setMacroName (3, "  Filter sweep \t");
    EXPECT_EQ (p->getMacroName (3), "Filter sweep");
    EXPECT_EQ (p->revisions.stateRevision.load(), before + 1);

    // Valid macro indices run from 0 to 7, so these are the nearest values outside. Writing there
    // must change nothing, not even the revision, and reading gives an empty name.
    for (const int outside : { 8, -1 })
    {
        p->setMacroName (outside, "ninth");
        EXPECT_EQ (p->revisions.stateRevision.load(), before + 1) << outside;
        EXPECT_TRUE (p->getMacroName (outside).isEmpty()) << outside;
    }
}

TEST (ProcessorEditor, PlugInEditorsShareOneSettingsFile)
{
    // The flag is process-wide. If another test had left it on, the checks below would be testing
    // the standalone behaviour.
    ASSERT_FALSE (settingsfile::isStandalone());
    auto p = makeProcessor();
    auto q = makeProcessor();
    // The caller owns the editor. The editors are declared after their processors, so they are
    // destroyed first, as JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> first (p->createEditor());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (p->settingsFile, nullptr);
    first.reset();
    // The first editor is already gone, so this also covers opening an editor again on a processor
    // that holds a settings file.
    std::unique_ptr<juce::AudioProcessorEditor> second (p->createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> third (q->createEditor());
    EXPECT_EQ (p->settingsFile.get(), q->settingsFile.get());
    EXPECT_EQ (settingsfile::current(), p->settingsFile.get());
}

TEST (ProcessorEditor, TheStandaloneProgramKeepsItsOwnSettingsFile)
{
    settingsfile::setStandalone (true);
    {
        auto p = makeProcessor();
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
        EXPECT_EQ (p->settingsFile, nullptr);
    }
    // Put back for the tests that follow. The inner block ends first, so the editor and processor
    // are destroyed while the flag is still on.
    settingsfile::setStandalone (false);
}

//==============================================================================
TEST (ProcessorLog, WithTheLogOnConstructionIsRecorded)
{
    // Must come before the processors: it resets the log, deletes the old file and makes the
    // variable read "1", and the construction lines counted below are written after that.
    const ScopedLogging logging (juce::String ("1"));
    {
        auto p = makeProcessor();
        auto q = makeProcessor();
    }
    const auto lines = ScopedLogging::lines();
    ASSERT_FALSE (lines.isEmpty());
    // indexOf compares whole lines and gives -1 when there is no match, whereas
    // countLinesContaining accepts the text anywhere in a line.
    const int welcome = lines.indexOf ("Brevalon");
    const int constructed = lines.indexOf ("BrevalonProcessor: constructed, capacity 512 voices");
    ASSERT_GE (welcome, 0);
    EXPECT_GT (constructed, welcome);
    EXPECT_EQ (ScopedLogging::countLinesContaining ("BrevalonProcessor: constructed, capacity 512 voices"), 2);
    EXPECT_EQ (ScopedLogging::countLinesContaining ("Log started"), 1); // one welcome block for both
    EXPECT_EQ (ScopedLogging::countLinesContaining ("no such parameter"), 0);
    EXPECT_EQ (ScopedLogging::countLinesContaining ("PARAMETER TABLE ERRORS"), 0);
}
} // namespace
