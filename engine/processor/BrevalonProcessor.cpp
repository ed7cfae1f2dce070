#include "engine/processor/BrevalonProcessor.h"

#include "engine/effects/BlockEffects.h"
#include "engine/effects/BusEffects.h"
#include "engine/params/LiveValue.h"
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterLayout.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/DiagnosticsLog.h"
#include "engine/processor/NoteFxRings.h"
#include "engine/processor/SettingsFile.h"
#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/dsp/SlotHelpers.h"

#include <charconv>
#include <cmath>
#include <limits>

using namespace brevalon;

namespace
{
using params::readOr;
const juce::Identifier paramsType { "PARAMS" };

constexpr const char* waveParameterIds[3] = { "osc1-wave", "osc2-wave", "osc3-wave" };

// The IDs whose changes the processor listens to.
juce::StringArray listenedParameterIds()
{
    juce::StringArray ids;
    for (const auto* id : waveParameterIds)
        ids.add (id);
    for (int i = 1; i <= 6; ++i)
        ids.add ("lfo" + juce::String (i) + "-unipolar");
    for (int i = 1; i <= 4; ++i)
        ids.add ("track" + juce::String (i) + "-unipolar");
    for (int i = 1; i <= 8; ++i)
        ids.add ("macro" + juce::String (i) + "-bipolar");
    for (const auto& route : brevalon::Graph::parameterRoutes())
        ids.add (route.parameterId);
    return ids;
}

// A double in its shortest exact text ("48000", "44100.5").
juce::String shortestNumberText (double value)
{
    char text[64] {};
    const auto result = std::to_chars (text, text + sizeof (text) - 1, value);
    if (result.ec != std::errc())
        return juce::String (value);
    return juce::String (text, (size_t) (result.ptr - text));
}

// Equality of sample rates with an absolute tolerance of the smallest normal
// double and a relative one of the double epsilon.
bool sameRate (double a, double b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min()
        || difference <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// Sizes a two-channel working buffer, reallocating only when the size
// changes, and clears it unless it is already clear.
void prepareBuffer (juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
        buffer.setSize (channels, samples, false, true, false);
    if (! buffer.hasBeenCleared())
        buffer.clear();
}

int ceilToInt (double x) noexcept
{
    return static_cast<int> (std::ceil (x));
}
} // namespace

//==============================================================================
BrevalonProcessor::BusesProperties BrevalonProcessor::makeBusesProperties()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return BusesProperties()
        .withInput ("External Input", stereo, false)
        .withOutput ("Output", stereo, true)
        .withOutput ("Dry", stereo, false)
        .withOutput ("Bus A", stereo, false)
        .withOutput ("Bus B", stereo, false);
}

BrevalonProcessor::BrevalonProcessor() : BrevalonProcessor (createParameterLayout(), true) {}

BrevalonProcessor::BrevalonProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : BrevalonProcessor (std::move (layout), false)
{
}

BrevalonProcessor::BrevalonProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout, bool fullLayout)
    : juce::AudioProcessor (makeBusesProperties()),
      parameters (*this, nullptr, paramsType, std::move (layout)),
      largeBlocks (BufferPool::defaultBlockCount, BufferPool::largeBlockBytes),
      smallBlocks (BufferPool::defaultBlockCount, BufferPool::smallBlockBytes),
      trackerRoutes (std::make_unique<TrackerRoute[]> ((size_t) trackerRouteCapacity)),
      lfoVoiceRoutes (std::make_unique<RandomRoute[]> ((size_t) lfoVoiceRouteCapacity)),
      patternSnapshots (revisions, stateHooks),
      matrix (revisions, stateHooks),
      envelopeRoutes (std::make_unique<EnvelopeRoute[]> ((size_t) envelopeRouteCapacity)),
      routeFeeds (std::make_unique<RouteFeed[]> ((size_t) routeFeedCapacity)),
      bankUser (selectedWaves.data()),
      convolutionQueue (std::make_unique<juce::dsp::ConvolutionMessageQueue>()),
      curveStore (parameters, matrix, revisions)
{
    sourceMixGains.fill (1.0f);
    for (auto& hold : renderContext.sampleHolds)
        hold = SampleHoldSettings { 0, 48000.0f, 1.0f, 1 };

    stateHooks.notifyHost = [this]
    { updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true)); };
    stateHooks.writeEvent = [] (const juce::String& name, const juce::var& data) { DiagnosticsLog::writeEvent (name, data); };

    // The diagnostics ask for the voice count on the audio thread, which never waits.
    const auto countVoices = [this] { return countVoicesWithoutWaiting(); };
    cpuStats.setVoiceCounter (countVoices);
    clickDetector.setVoiceCounter (countVoices);

    // In the plug-in the host keeps its own crash handling; only the standalone
    // program installs the crash log handler (DiagnosticsLog decides by the
    // process's standalone mark).
    DiagnosticsLog::install();
    DiagnosticsLog::writeLine ("BrevalonProcessor: constructed, capacity " + juce::String (voiceCapacity) + " voices");

    for (auto& convolution : convolutions)
        convolution = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 256 },
                                                                *convolutionQueue);

    bindSourceParameters();
    bindGlobalParameters();
    bindModulatorParameters();
    // The matrix is new, and a new matrix is a reset one (71,084 cells that
    // need no second writing).
    reserveAudioStorage();

    const auto& filter1 = renderContext.filters[0];
    clickDetector.setPatchParameters (ClickPatchParameters { polyphonyParameters.unisonVoices, renderContext.unison.detune,
                                                             renderContext.unison.width, polyphonyParameters.voiceMono,
                                                             polyphonyParameters.voiceLegato, renderContext.voice.retrigger,
                                                             filter1.attack, filter1.decay, filter1.sustain, filter1.release });

    renderContext.graph = &graphRender;

    synth.addSound (new BrevalonSound());
    synth.voiceLimit = defaultVoiceLimit; // the voices come with the first preparation
    // Note events take effect at their own sample, however close together.
    synth.setMinimumRenderingSubdivisionSize (1, false);

    // Every generator of the audio path starts from a fixed seed, so that the
    // same notes on the same sound render the same samples in every instance.
    random.setSeed (5373726);
    voiceRandomGenerator.setSeed (0x42f1);
    routeRandom.setSeed (0x2b8c);
    renderContext.slotRandom.setSeed (0x6a09e667);

    // The node destinations ("node1-level" .. "node16-curve") are smoothed
    // when global routes reach them.
    for (int d = 0; d < modulationDestinationCount; ++d)
    {
        const juce::String name (modulationDestinations[d]);
        globalModulationState.smoothedDestination[(size_t) d] = name.startsWith ("node") && ! name.contains ("pitch");
    }

    routeRises.bind (parameters);
    for (const auto& route : Graph::parameterRoutes())
        parameters.addParameterListener (route.parameterId, this);
    writeDefaultPatchGraph();

    // The init sound is the state a new instance starts in, the same for
    // every instance of the full parameter set (a host makes two in a row at
    // a project's load): that one is captured once in the process.
    if (fullLayout)
    {
        static const juce::String fullLayoutInitPatch = capturePatchXml();
        initPatch = fullLayoutInitPatch;
    }
    else
    {
        initPatch = capturePatchXml();
    }

    if (! missingParameterIds.isEmpty())
        DiagnosticsLog::writeLine ("BrevalonProcessor: PARAMETER TABLE ERRORS - " + missingParameterIds.joinIntoString (", "));
}

BrevalonProcessor::~BrevalonProcessor()
{
    for (const auto& id : listenedParameterIds())
        parameters.removeParameterListener (id, this);

    // The voices go while the buffer pools and the render context they may
    // still hand blocks back to are alive.
    synth.clearVoices();
    synth.clearSounds();
}

void BrevalonProcessor::createVoices()
{
    if (synth.getNumVoices() > 0)
        return;
    // The voices' memory first, its pages brought in together (shared among
    // a few threads), then each voice made in its block.
    std::vector<void*> blocks;
    std::vector<memorypages::Range> pages;
    blocks.reserve ((size_t) voiceCapacity);
    pages.reserve ((size_t) voiceCapacity);
    try
    {
        for (int i = 0; i < voiceCapacity; ++i)
        {
            blocks.push_back (BrevalonVoice::allocate());
            pages.push_back ({ blocks.back(), sizeof (BrevalonVoice) });
        }
    }
    catch (...)
    {
        for (auto* block : blocks)
            BrevalonVoice::operator delete (block);
        throw;
    }
    memorypages::makeAllPresent (pages.data(), pages.size());

    // Each voice is made in its own block (writing nothing else), so a few
    // threads share the work; the synthesiser takes them in order afterwards.
    std::vector<char> made ((size_t) voiceCapacity, 0);
    try
    {
        memorypages::shareOut ((size_t) voiceCapacity, [&] (std::size_t i)
        {
            auto* voice = new (blocks[i]) BrevalonVoice (&renderContext);
            voice->seedRandomGenerators ((int64_t) i + 1);
            made[i] = 1;
        });
    }
    catch (...)
    {
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            if (made[i] != 0)
                delete static_cast<BrevalonVoice*> (blocks[i]);
            else
                BrevalonVoice::operator delete (blocks[i]);
        }
        throw;
    }
    for (auto* block : blocks)
        synth.addVoice (static_cast<BrevalonVoice*> (block));
}

void BrevalonProcessor::writeDefaultPatchGraph()
{
    Graph graph;
    graph.buildDefault (parameters);
    parameters.state.setProperty (Graph::stateKey(), graph.toText(), nullptr);
    publishPatchGraph (graph);
}

void BrevalonProcessor::publishPatchGraph (const Graph& graph)
{
    graphRender.publish (graph);
}

bool BrevalonProcessor::applyRouteRises()
{
    if (! routeRises.hasPendingRise())
        return false;

    Graph graph;
    graph.readFromState (parameters);
    if (! routeRises.takeRises (graph))
        return false;

    parameters.state.setProperty (Graph::stateKey(), graph.toText(), nullptr);
    revisions.stateRevision.fetch_add (1);
    publishPatchGraph (graph);
    return true;
}

//==============================================================================
const juce::String BrevalonProcessor::getName() const { return "Brevalon"; }

void BrevalonProcessor::releaseResources() {}

double BrevalonProcessor::getTailLengthSeconds() const { return 4.0; }
bool BrevalonProcessor::acceptsMidi() const { return true; }
bool BrevalonProcessor::producesMidi() const { return false; }

bool BrevalonProcessor::hasEditor() const { return true; }

int BrevalonProcessor::getNumPrograms() { return 1; }
int BrevalonProcessor::getCurrentProgram() { return 0; }
void BrevalonProcessor::setCurrentProgram (int) {}
const juce::String BrevalonProcessor::getProgramName (int) { return "Init"; }
void BrevalonProcessor::changeProgramName (int, const juce::String&) {}

bool BrevalonProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    const auto mainOut = layouts.getMainOutputChannelSet();
    if (mainOut != stereo && mainOut != mono)
        return false;

    const auto mainIn = layouts.getMainInputChannelSet();
    if (! mainIn.isDisabled() && mainIn != stereo && mainIn != mono)
        return false;

    for (int i = 1; i < layouts.outputBuses.size(); ++i)
    {
        const auto& set = layouts.outputBuses.getReference (i);
        if (! set.isDisabled() && set != stereo)
            return false;
    }
    return true;
}

//==============================================================================
void BrevalonProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (routeRises.noteChange (parameterID, newValue))
        return;

    for (int n = 0; n < 3; ++n)
    {
        if (parameterID == waveParameterIds[n])
        {
            const int index = waveIndexFromValue (newValue);
            selectedWaves[(size_t) n].store (index);
            WavetableBank::instance().request (index);
            return;
        }
    }

    if (parameterID.endsWith ("-unipolar") || parameterID.endsWith ("-bipolar"))
        polarityRevision.fetch_add (1);
}

void BrevalonProcessor::handleAsyncUpdate()
{
    // Impulse-response rebuilds that the FX bus asked for come first.
    if (impulseRebuildPending.exchange (false, std::memory_order_acq_rel))
        rebuildAllConvolutionImpulses();

    applyPendingMidiLearn (midiLearn, parameters);
}

//==============================================================================
void BrevalonProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const double sr = sampleRate;
    const int blockLength = samplesPerBlock;
    const int block1 = juce::jmax (1, blockLength);
    const int mainChannels = getMainBusNumOutputChannels();
    const int channels1 = juce::jmax (1, mainChannels);
    // JUCE's reverb, convolution and ballistics filter need a positive rate.
    const double dspRate = (std::isfinite (sr) && sr > 0.0) ? sr : 44100.0;

    const int latency = masterchain::limiterLookahead (sr) + LimiterState::centring;
    const int smoothingSteps = juce::jmax (0, static_cast<int> (std::floor (sr * 0.02)));

    loadMeasurer.reset (sr, blockLength);
    notePlayers.prepare();
    preparedBlockSize = blockLength;
    preparedSampleRate = dspRate;
    ignoresHostPosition = settingsfile::isStandalone() || wrapperType == wrapperType_Standalone;

    DiagnosticsLog::writeLine ("prepareToPlay: sampleRate=" + shortestNumberText (sr)
                               + " samplesPerBlock=" + juce::String (blockLength));
    {
        auto* data = new juce::DynamicObject();
        data->setProperty ("sampleRate", sr);
        data->setProperty ("samplesPerBlock", blockLength);
        DiagnosticsLog::writeEvent ("prepare", juce::var (data));
    }

    // Preparation runs while no audio callback does: the first one makes the
    // voices (their pages brought in before any is written).
    createVoices();

    // Only a real change of rate stops the sounding notes.
    if (! sameRate (sr, synth.getSampleRate()))
        synth.setCurrentPlaybackSampleRate (sr);

    // Delay rings of the voices' note-effect lines. Preparation runs while no
    // audio callback does, so the voices' rings are handed over without the
    // synthesiser's lock (which it keeps to itself).
    notefx::assignRings (noteFxStorage, synth, sr);
    DiagnosticsLog::writeLine ("note fx lines: "
                               + juce::String ((double) noteFxStorage.size() * 4.0 / 1048576.0, 1) + " MB");

    keyboardQueue.reset (sr);

    // A new modulation buffer comes zeroed, marked clear (an empty buffer is
    // marked so without a write) and its pages brought in with the rings'
    // below; one already there is cleared.
    if (modulationBuffer.getNumChannels() != voiceDestinationCount || modulationBuffer.getNumSamples() != block1)
    {
        if (modulationBuffer.getNumSamples() == 0)
            modulationBuffer.clear();
        modulationBuffer.setSize (voiceDestinationCount, block1, false, true, false);
    }
    modulationBuffer.clear();
    perSampleModulation.rows = voiceDestinationCount;
    perSampleModulation.columns = block1;
    perSampleModulation.values = modulationBuffer.getArrayOfReadPointers();
    globalDestinationFlags.fill (false);
    markedDestinations.count = 0;
    routeListRevision = 0;
    routeListsCompiled = false;

    postFilter.reset();

    for (auto& lane : laneBuffers)
    {
        lane.setSize (channels1, blockLength, false, true, false);
        lane.clear();
    }
    for (auto& bus : auxBuses)
        prepareBuffer (bus, 2, blockLength);

    // Limiter: lookahead and delay, per-channel state, gain windows.
    limiter.prepare (sr, channels1);

    for (auto& ring : auxDelays)
    {
        ring.setSize (2, latency, false, true, false);
        ring.clear();
    }
    auxDelayPositions.fill (0);
    auxQuietSamples.fill (latency);

    // setLatencySamples tells the host only when the value changes.
    if (getLatencySamples() != latency)
        setLatencySamples (latency);

    for (int i : { 3, 4, 5, 6, 0, 1, 2 })
        prepareBuffer (voiceLanes[(size_t) i], 2, blockLength);
    externalInput.setSize (channels1, blockLength, false, true, false);

    // Effect slot rings, reverb rate, state reset.
    const int ringLengths[FxSlotState::ringCount] = {
        juce::jmax (64, ceilToInt (sr * 0.03)),      juce::jmax (64, ceilToInt (sr * 0.25) + 2),
        juce::jmax (64, ceilToInt (sr * 0.06)),      juce::jmax (64, ceilToInt (sr * 0.03)),
        juce::jmax (1, ceilToInt (sr * 12.85)),      juce::jmax (64, ceilToInt (sr * 0.1)),
        juce::jmax (64, ceilToInt (sr * 0.025)),
    };
    {
        // The rings made anew and the buffer pools have their pages brought
        // in together, before the clears write them.
        const auto* firstRow = modulationBuffer.getReadPointer (0);
        const auto* lastRow = modulationBuffer.getReadPointer (modulationBuffer.getNumChannels() - 1);
        std::vector<memorypages::Range> pages {
            largeBlocks.pages(), smallBlocks.pages(),
            { firstRow, (std::size_t) (lastRow + modulationBuffer.getNumSamples() - firstRow) * sizeof (float) }
        };
        std::vector<SlotDelayRing*> madeAnew;
        for (auto& slot : fxSlots)
            for (int r = 0; r < FxSlotState::ringCount; ++r)
                if (auto& ring = slot.rings[(size_t) r]; ring.reserve (r == FxSlotState::ringCount - 1 ? 1 : 2, ringLengths[r]))
                {
                    madeAnew.push_back (&ring);
                    pages.push_back (ring.samples());
                }
        memorypages::makeAllPresent (pages.data(), pages.size());
        for (auto* ring : madeAnew)
            ring->clear();
    }
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        auto& slot = fxSlots[(size_t) s];
        slot.reverb.setSampleRate (dspRate);
        resetFxSlotStates (s);
    }

    {
        const std::lock_guard<std::mutex> guard (reverbMutex);
        spec = juce::dsp::ProcessSpec { dspRate, (juce::uint32) block1, 2 };
        for (auto& convolution : convolutions)
        {
            if (convolution != nullptr)
            {
                convolution->prepare (spec);
                convolution->reset();
            }
        }
        // Every impulse counts as stale; one built for the old rate is dropped.
        impulseCaches.invalidate();
        for (auto& handover : impulseCaches.handovers)
            handover.discard();
    }

    prepareBuffer (busWork, 2, block1);

    // Each slot reverb starts settled on neutral settings: its gain smoothing
    // at the targets, its delay lines cleared.
    {
        juce::Reverb::Parameters neutral;
        neutral.roomSize = 0.5f;
        neutral.damping = 0.5f;
        neutral.wetLevel = 0.0f;
        neutral.dryLevel = 0.5f;
        neutral.width = 1.0f;
        neutral.freezeMode = 0.0f;
        for (auto& slot : fxSlots)
            settleReverb (slot.reverb, neutral, dspRate);
    }

    // Master EQ: pass-through coefficients, cleared state.
    masterchain::prepareMasterEq (masterEq, masterCaches.eq);

    // Compressor, transient followers, tail tracking.
    masterCaches.compressor.prepare (dspRate, block1, getTotalNumOutputChannels());
    masterCaches.transient.reset();
    masterCaches.tailFinished = false;
    masterCaches.silentSamples = 0;

    display.countdown = 0;
    spectralFft = std::make_unique<juce::dsp::FFT> (10);

    // Smoothers start at their targets.
    masterLevel.reset (smoothingSteps);
    trimGain.reset (smoothingSteps);
    outputGain.reset (smoothingSteps);
    const float gainDb = juce::jlimit (0.0f, 1.0f, readOr (voiceGain, 0.0f)) * 24.0f;
    outputGain.setCurrentAndTargetValue (std::pow (10.0f, gainDb / 20.0f));
    const float level = readOr (levelTempoParameters.level, 0.0f);
    masterLevel.setCurrentAndTargetValue (level * level);
}

//==============================================================================
void BrevalonProcessor::resetFxSlotStates (int slot)
{
    for (int type = 0; type < fxrack::effectTypeCount; ++type)
        resetFxSlot (slot, type);
}

void BrevalonProcessor::resetFxSlot (int slot, int type)
{
    if (slot < 0 || slot >= fxrack::slotCount || type <= 0 || type > 20)
        return;
    auto& state = fxSlots[(size_t) slot];
    if (type == fxbus::effect::reverb || type == fxbus::effect::convolution)
    {
        // The engine, and the pre-delay the two share.
        if (type == fxbus::effect::reverb)
            state.reverb.reset();
        else if (auto* engine = convolutions[(size_t) slot].get())
            engine->reset();
        state.rings[FxSlotState::preDelayRing].clear();
        state.preDelayLowCut = {};
        return;
    }
    fxrack::resetBlockEffect (state, type);
    fxbus::resetSampleEffect (state, type);
}

float BrevalonProcessor::fxSlotValue (int slot, int type, int i) const noexcept
{
    if (slot < 0 || slot >= fxrack::slotCount)
        return 0.0f;
    const int index = fxrack::parameterOffset (type) + i;
    if (i < 0 || index < 0 || index >= fxrack::slotParameterCount)
        return 0.0f;
    return readOr (fxSlotParameters[(size_t) slot][(size_t) index + 1], 0.0f);
}

float BrevalonProcessor::modulatedFxSlotValue (int slot, int type, int i) const noexcept
{
    if (slot < 0 || slot >= fxrack::slotCount)
        return 0.0f;
    const int index = fxrack::parameterOffset (type) + i;
    if (i < 0 || index < 0 || index >= fxrack::slotParameterCount)
        return 0.0f;
    const int destination = fxSlotDestinationIndex (slot, index);
    return juce::jlimit (0.0f, 1.0f, fxSlotValue (slot, type, i) + globalModulationAt (destination));
}

bool BrevalonProcessor::isFxSlotOn (int slot) const noexcept
{
    if (slot < 0 || slot >= fxrack::slotCount)
        return false;
    const auto* on = fxSlotParameters[(size_t) slot][0];
    return on != nullptr && on->load (std::memory_order_relaxed) > 0.5f;
}

//==============================================================================
void BrevalonProcessor::setMacroName (int index, const juce::String& name)
{
    brevalon::setMacroName (macroNames, lock, revisions.stateRevision, index, name);
}

juce::String BrevalonProcessor::getMacroName (int index) const
{
    return brevalon::getMacroName (macroNames, lock, index);
}

void BrevalonProcessor::toggleMacroPolarity (int index)
{
    brevalon::toggleMacroPolarity (parameters, index);
}

PatchInfo BrevalonProcessor::getPatchIdentity() const
{
    const juce::ScopedLock sl (lock);
    return patchIdentity;
}

void BrevalonProcessor::setPatchIdentity (const PatchInfo& identity)
{
    const juce::ScopedLock sl (lock);
    patchIdentity = identity;
}

void BrevalonProcessor::setSequencerPattern (const SequencerPattern& pattern, bool notifyHost)
{
    patternSnapshots.setSequencerPattern (pattern, notifyHost);
}

SequencerPattern BrevalonProcessor::getSequencerPattern()
{
    return patternSnapshots.getSequencerPattern();
}

//==============================================================================
void BrevalonProcessor::postNoteOn (int note, float velocity) { brevalon::postNoteOn (keyboardQueue, note, velocity); }
void BrevalonProcessor::postNoteOff (int note) { brevalon::postNoteOff (keyboardQueue, note); }
void BrevalonProcessor::postPitchWheel (float position) { brevalon::postPitchWheel (keyboardQueue, position); }
void BrevalonProcessor::postModWheel (float amount) { brevalon::postModWheel (keyboardQueue, amount); }

int BrevalonProcessor::readScopeSamples (float* destination, int maxCount)
{
    return scopeFeed.read (destination, maxCount);
}

int BrevalonProcessor::readMidiActivity (MidiActivity* destination, int maxCount)
{
    return midiActivityFeed.read (destination, maxCount);
}

float BrevalonProcessor::ccValue (int slot) const noexcept
{
    if (slot < 0 || slot >= (int) ccValues.size())
        return 0.0f;
    return ccValues[(size_t) slot].load (std::memory_order_relaxed);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The standalone wrapper announces itself before it creates the processor:
    // only then is this process ours, with its own crash handler and settings.
    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone)
        brevalon::settingsfile::setStandalone (true);

    return new BrevalonProcessor();
}
