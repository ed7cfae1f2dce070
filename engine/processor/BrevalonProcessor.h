#pragma once

#include "engine/effects/FxBusPlan.h"
#include "engine/effects/ReverbImpulse.h"
#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Graph.h"
#include "engine/modulation/GraphRender.h"
#include "engine/modulation/NodeEnvelope.h"
#include "engine/modulation/ModulationMatrix.h"
#include "engine/modulation/PatternHandover.h"
#include "engine/modulation/StateHooks.h"
#include "engine/params/LiveValue.h"
#include "engine/processor/CallbackStats.h"
#include "engine/processor/ClickDetector.h"
#include "engine/processor/EditorFeeds.h"
#include "engine/processor/FxRackLayout.h"
#include "engine/processor/MessagePoll.h"
#include "engine/processor/ParameterBinding.h"
#include "engine/processor/ProcessorBlocks.h"
#include "engine/processor/RouteRiseWatch.h"
#include "engine/processor/TransportTiming.h"
#include "engine/processor/notes/NotePlayers.h"
#include "engine/voice/BrevalonSynthesiser.h"
#include "engine/voice/BufferPool.h"
#include "engine/voice/MemoryPages.h"
#include "engine/voice/VoiceRenderContext.h"
#include "engine/wavetables/WavetableBank.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The synthesiser's audio processor: the one object the VST3 wrapper or the
// standalone holder creates, owning every piece of engine state: the parameter
// tree, the synthesiser with its sound and voices, the modulation matrix, the
// curve stores, the pattern hand-over, the compiled patch graph, the effect
// slots and convolution engines, the auxiliary buses, meters and feeds.
//
// The members are declared in the order they are built; the constructor binds
// every engine parameter once, and the destructor takes everything down in
// reverse (the wavetable builder thread and the convolution loader end before
// the members they read).
class BrevalonProcessor : public juce::AudioProcessor,
                          public juce::AudioProcessorValueTreeState::Listener,
                          public juce::AsyncUpdater
{
public:
    static constexpr int voiceCapacity = 512;
    static constexpr int defaultVoiceLimit = 128;

    BrevalonProcessor();
    // A processor over another parameter layout (tests: a layout that lacks IDs).
    explicit BrevalonProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~BrevalonProcessor() override;

    //==== juce::AudioProcessor ===============================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==== Listener and asynchronous update ====================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    static BusesProperties makeBusesProperties();

    //==== Patch state =========================================================
    // The whole sound as patch XML text (no loaded-patch identity); empty on failure.
    juce::String capturePatchXml();
    // Restores a sound from patch XML, keeping the editor's own "ui" settings.
    // False (nothing changed) when the text is not XML or its root is not the
    // parameter tree's type.
    bool applyPatchXml (const juce::String& patchXml);
    // Goes back to the sound the processor started with.
    void loadInitPatch();
    // {"osc1", "osc2", "osc3"} wave ids; false (nothing changed) when any is unknown.
    bool restoreWaveforms (const juce::var& waveforms);
    // Releases every note and returns the note processing to its start (the
    // audio thread does both at the start of its next block).
    void resetPlaybackState();

    // The loaded patch's identity, guarded by the processor lock (the editor
    // writes it while the host may be saving the state on another thread).
    brevalon::PatchInfo getPatchIdentity() const;
    void setPatchIdentity (const brevalon::PatchInfo& identity);

    //==== Macros, pattern, graph ==============================================
    void setMacroName (int index, const juce::String& name);
    juce::String getMacroName (int index) const;
    void toggleMacroPolarity (int index);

    void setSequencerPattern (const brevalon::SequencerPattern& pattern, bool notifyHost);
    brevalon::SequencerPattern getSequencerPattern();

    // Compiles the graph and hands it to the audio thread.
    void publishPatchGraph (const brevalon::Graph& graph);
    // Adds the routes of route parameters that rose from zero since the last
    // call to the state's graph, stores and publishes it; true when one was
    // added. The processor's own message-thread poll calls it.
    bool applyRouteRises();

    //==== Editor hand-over ====================================================
    void postNoteOn (int note, float velocity);
    void postNoteOff (int note);
    void postPitchWheel (float position);
    void postModWheel (float amount);
    // Tempo of the last audio block in BPM (120 before the first).
    double currentTempo() const noexcept { return transport.displayTempo.load (std::memory_order_relaxed); }
    int readScopeSamples (float* destination, int maxCount);
    int readMidiActivity (brevalon::MidiActivity* destination, int maxCount);
    float ccValue (int slot) const noexcept;

    //==== Effect slots ========================================================
    float fxSlotValue (int slot, int type, int i) const noexcept;
    float modulatedFxSlotValue (int slot, int type, int i) const noexcept;
    bool isFxSlotOn (int slot) const noexcept;
    // Clears every effect type's state of slot s (0 to 5).
    void resetFxSlotStates (int slot);
    // Clears one effect type's state of a slot.
    void resetFxSlot (int slot, int type);
    // Effect type, lane and per-note switch of the six slots.
    void readFxRackLayout (brevalon::FxRackLayout& out) const noexcept;
    // The same without the slots that run in the voices (their type 0, per-note off).
    void readRackLayout (brevalon::FxRackLayout& out) const noexcept;
    // Runs a block effect type of slot 0 to 5 on the first numSamples samples
    // of a buffer (the main output, or an FX lane); other slots and types do nothing.
    void processEffect (int slot, int type, juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    // Stores the level of a slot's output in its meter (entry 12 + slot).
    void meterFxSlot (int slot, const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    //==== FX bus lanes (audio thread) ==========================================
    // The block's sends, feedback, ducking, chaining and per-slot settings.
    void buildFxBusPlan (brevalon::FxBusPlan& plan, const brevalon::FxRackLayout& layout) noexcept;
    // The per-sample effects on the series lane and lanes A and B.
    void processFxBusNodes (juce::AudioBuffer<float>& out, int numSamples, brevalon::FxBusPlan& plan,
                            const brevalon::FxRackLayout& layout) noexcept;
    // Block effects of lanes A and B, REVERB and CONV, and the mix of the lanes
    // back into the output with the "Dry", "Bus A" and "Bus B" feeds.
    void finishFxBusLanes (juce::AudioBuffer<float>& out, int numSamples, const brevalon::FxBusPlan& plan,
                           const brevalon::FxRackLayout& layout) noexcept;

    //==== Convolution impulses ================================================
    // Message thread, under reverbMutex: builds the impulse a CONV slot asked
    // for (when it differs from the built one) and hands it to the audio
    // thread, which loads it into the slot's engine; true when it built one.
    bool rebuildConvolutionImpulse (int slot);
    // Message thread: every slot's impulse, under reverbMutex.
    void rebuildAllConvolutionImpulses();
    // Audio thread while rendering offline: a fresh engine for the slot with
    // its new impulse installed before the block goes on. Waits for
    // reverbMutex no longer than the block lasts; false when it did not get it
    // (the next block tries again).
    bool rebuildConvolutionOffline (int slot, int numSamples);

    //==== Audio callback stages (audio thread) =================================
    // Tempo and position of the block: the internal clock or the host's (a
    // slice of a longer host block starts sliceStart samples after the host's position).
    void advanceTransport (int numSamples, int sliceStart = 0) noexcept;
    // Polyphony, mono, legato and note priority of the synthesiser.
    void configureVoices() noexcept;
    void applyVoiceSettings() noexcept;
    // Takes over the newest published pattern if its flag is free.
    void takePatternSnapshot() noexcept;
    bool isSequencerActive() const noexcept;
    bool sequencerFollowsHost() const noexcept;
    brevalon::NoteRateStep noteRateStep() const noexcept;
    // The MIDI stage: held and latched notes, controllers, learn; copies what
    // reaches the voices directly into notes.
    void processMidiInput (const juce::MidiBuffer& input, juce::MidiBuffer& notes, bool arpOn, bool latch,
                           bool sequencerActive) noexcept;
    void snapshotArpInput() noexcept;
    void pushMidiActivity (std::uint8_t kind, int note, float value) noexcept;

    // The global modulators: route lists, trackers, envelopes, LFOs, macros and
    // the per-sample global route sums of the block.
    void runGlobalModulation (const juce::MidiBuffer& notes, int numSamples) noexcept;
    // Compiles the route lists when the routing changed, else refreshes the feeds;
    // publishes the per-block fields of the render context.
    void refreshVoiceModulation() noexcept;
    void compileRouteLists() noexcept;
    void evaluateRouteFeeds() noexcept;
    void updateModEnvelopeUse() noexcept;
    static bool isVoiceDestination (std::uint32_t slotMask, int destination) noexcept;
    bool isModSourceBipolar (int source) const noexcept;
    std::array<brevalon::LfoSettings, 6> prepareLfoSettings() const noexcept;
    void syncLfoPhases (const std::array<brevalon::LfoSettings, 6>& settings) noexcept;
    std::array<std::int32_t, 8> prepareGlobalEnvelopes() noexcept;
    void updateTrackers() noexcept;
    std::array<float, 8> macroValues() const noexcept;
    // One LFO's value at a phase: its drawn shape, the random shape (a new
    // value when newCycle is set) or a preset shape, quantised to its steps and
    // scaled by its depth (no fade-in, smoothing or cross-fade).
    float evaluateLfo (int lfo, const brevalon::LfoSettings& settings, float phase, bool newCycle) noexcept;

    // After the voices, while an editor is open.
    void holdModulationPeaks() noexcept;
    void refreshDisplaySnapshot() noexcept;

    bool isFxInputSilent (const juce::AudioBuffer<float>& out, int numSamples) const noexcept;
    // Places of the effect stages (the effects and master chain fill them in).
    int captureExternalInput (const juce::AudioBuffer<float>& input, int numSamples) noexcept;
    void processFxRack (juce::AudioBuffer<float>& out, int numSamples) noexcept;
    void processFxBus (juce::AudioBuffer<float>& out, int numSamples) noexcept;
    void processPostFilter (juce::AudioBuffer<float>& out, int numSamples) noexcept;
    void trackTailSilence (bool silent, const juce::AudioBuffer<float>& out, int numSamples) noexcept;
    void processMasterEq (juce::AudioBuffer<float>& out, int numSamples) noexcept;
    void processTransientShaper (juce::AudioBuffer<float>& out, int numSamples) noexcept;
    void processCompressor (juce::AudioBuffer<float>& out) noexcept;
    void processOutputStage (juce::AudioBuffer<float>& out, int numSamples) noexcept;
    void processLimiterAndDither (juce::AudioBuffer<float>& out, int numSamples) noexcept;

    void stampBlockStart() noexcept;
    void updateOutputMeter (const juce::AudioBuffer<float>& output, int numSamples) noexcept;
    void pushScopeSamples (const juce::AudioBuffer<float>& output, int numSamples) noexcept;
    void updatePeakMeters() noexcept;
    void detectClicks (const juce::AudioBuffer<float>& output, int numSamples) noexcept;
    void accountCallback (int numSamples) noexcept;
    // Delays the three auxiliary bus signals by the latency and copies them
    // into the enabled auxiliary outputs of the host buffer.
    void delayAndCopyAuxBuses (juce::AudioBuffer<float>& hostBuffer, int numSamples) noexcept;
    // Active voices, counted on the audio thread without waiting (the last count
    // when another thread holds the synthesiser).
    int countVoicesWithoutWaiting() noexcept;

    //==== Binding =============================================================
    // The live value of a parameter, or null after logging and listing the ID.
    brevalon::RawParameter rawParameter (const juce::String& id);
    brevalon::EnvelopeParameterRefs makeEnvelopeParameterRefs (const juce::String& prefix);
    // Fills the 20 source and filter gains the voices multiply their outputs with.
    void updateSourceMixGains() noexcept;

    // Applied at the start of the next audio block: the note processing's part
    // of resetPlaybackState, which belongs to the audio thread.
    void applyPendingPlaybackReset() noexcept;
    bool isPlaybackResetPending() const noexcept { return playbackResetPending.load(); }

    //==========================================================================
    // Members, in the order they are built.

private:
    // Read and written only under the processor lock (getPatchIdentity,
    // setPatchIdentity): the editor renames while the host saves.
    brevalon::PatchInfo patchIdentity;

public:
    std::array<std::atomic<float>, 7> sourcePeaks {};
    std::array<std::atomic<float>, 3> filterPeaks {};
    juce::AudioProcessorValueTreeState parameters;
    std::shared_ptr<juce::PropertiesFile> settingsFile;
    BrevalonSynthesiser synth;
    brevalon::PostFilterState postFilter;
    brevalon::BufferPool largeBlocks;
    brevalon::BufferPool smallBlocks;
    brevalon::ParameterCache voiceModulation;
    brevalon::VoiceRenderContext renderContext;
    brevalon::GraphRenderBuffer graphRender;

    brevalon::PolyphonyParameters polyphonyParameters;
    brevalon::MasterFilterParameters masterFilterParameters;
    brevalon::LevelTempoParameters levelTempoParameters;
    brevalon::ArpeggiatorParameters arpParameters;
    brevalon::MacroParameters macroParameters;

private:
    brevalon::MacroNames macroNames; // under the processor lock (getMacroName, setMacroName)

public:
    juce::CriticalSection lock; // macro names, patch identity; never taken on the audio thread
    // Held by a host's save and restore (getStateInformation,
    // setStateInformation), which a plug-in host may call from threads other
    // than the message thread, and tried by the message thread's route-rise
    // poll, which changes the state's graph: the poll never changes a state
    // that a host is saving or restoring, and never waits for one (it tries
    // again at its next tick); a save and a restore never overlap. Never taken
    // on the audio thread.
    juce::CriticalSection stateLock;
    std::array<std::atomic<float>, 4> ccValues {};
    brevalon::ControllerParameters ccParameters;
    brevalon::MidiLearnState midiLearn;
    brevalon::GlobalTransferParameters globalTransferParameters;

    std::unique_ptr<brevalon::TrackerRoute[]> trackerRoutes; // 6835
    std::int32_t trackerRouteCount = 0;
    juce::Random routeRandom;
    std::unique_ptr<brevalon::RandomRoute[]> lfoVoiceRoutes; // 8202
    std::int32_t lfoVoiceRouteCount = 0;

    std::array<brevalon::FxSlotParameters, 6> fxSlotParameters {};
    brevalon::FxBusParameters fxBusParameters;
    std::array<float, 20> sourceMixGains;
    brevalon::SourceMixParameters sourceMixParameters;
    brevalon::MasterChainParameters masterParameters;
    juce::SmoothedValue<float> trimGain { 1.0f };
    brevalon::RawParameter voiceGain = nullptr;
    juce::SmoothedValue<float> outputGain { 1.0f };
    brevalon::TransportState transport;
    // The note players with the note lists of the MIDI stage and their parameters.
    brevalon::notes::NotePlayers notePlayers;
    brevalon::NoteSwitches noteSwitches;

    // Counters that tell the audio thread and the editor that non-parameter
    // state changed, and the hooks the stores use to reach the host and the log.
    brevalon::StateRevisions revisions;
    brevalon::StateHooks stateHooks;
    // Route parameters watched for a rise from zero (see applyRouteRises).
    brevalon::RouteRiseWatch routeRises;

    brevalon::PatternHandover patternSnapshots;
    brevalon::ModulationMatrix matrix;
    std::atomic<std::int64_t> polarityRevision { 1 };
    std::array<brevalon::NodeEnvelope, 8> globalEnvelopes {};
    brevalon::ModEnvelopeParameters modEnvelopeParameters;
    std::unique_ptr<brevalon::EnvelopeRoute[]> envelopeRoutes; // 10936
    std::int32_t envelopeRouteCount = 0;
    std::unique_ptr<brevalon::RouteFeed[]> routeFeeds; // 25973
    std::int32_t routeFeedCount = 0;
    std::array<brevalon::GlobalLfo, 6> lfos {};
    brevalon::LfoParameters lfoParameters;
    juce::AudioBuffer<float> modulationBuffer;
    brevalon::PerSampleModulation perSampleModulation;
    brevalon::PerformanceParameters performanceParameters;
    brevalon::PerformanceControllers controllers;
    brevalon::ScopeFeed scopeFeed;
    brevalon::MidiActivityFeed midiActivityFeed;
    // The modulators' note bookkeeping: notes held as counted from the note
    // events, whether notes were held at the previous sample, the per-note random
    // value with its own generator, and the trackers' values.
    std::int32_t heldCount = 0;
    bool heldBefore = false;
    float voiceRandom = 0.0f;
    juce::Random voiceRandomGenerator;
    std::array<float, 4> trackValues {};
    std::array<std::atomic<float>, 6> lfoDisplayPhases {};
    juce::Random random; // LFO random shapes and groove

    std::atomic<double> playTick { -1.0 };
    juce::String initPatch;
    std::array<std::atomic<std::int32_t>, 3> selectedWaves {};
    brevalon::WavetableRegistration bankUser;
    juce::SmoothedValue<float> masterLevel { 0.0f };
    brevalon::ProcessorMeters meters;
    brevalon::ClickDetector clickDetector;
    brevalon::CpuStats cpuStats;
    juce::AudioProcessLoadMeasurer loadMeasurer;
    // The final output's absolute peak per channel, raised every block; the
    // editor's meter takes each with an exchange against 0.
    std::array<std::atomic<float>, 2> outputPeaks {};
    brevalon::LimiterState limiter;
    std::array<juce::AudioBuffer<float>, 3> laneBuffers;
    std::array<juce::AudioBuffer<float>, 3> auxBuses;
    std::array<juce::AudioBuffer<float>, 3> auxDelays;
    std::array<std::int32_t, 3> auxDelayPositions {};
    std::array<std::int32_t, 3> auxQuietSamples {}; // zeros written into each ring since it last held sound
    // 0, 1 the FX lanes' wet returns, 2 the finished output, 3 the master filter
    // bus, 4 the direct output, 5 and 6 the voices' sends to lanes A and B.
    std::array<juce::AudioBuffer<float>, 7> voiceLanes;
    brevalon::EditorMidiQueue keyboardQueue; // what the editor posts for the audio thread
    juce::AudioBuffer<float> externalInput;
    std::atomic<float> inputLevel { 0.0f };
    std::array<brevalon::FxSlotState, 6> fxSlots;
    std::unique_ptr<juce::dsp::ConvolutionMessageQueue> convolutionQueue;
    std::array<std::unique_ptr<juce::dsp::Convolution>, 6> convolutions;
    juce::AudioBuffer<float> busWork;
    brevalon::ImpulseCaches impulseCaches;
    std::mutex reverbMutex;
    std::atomic<bool> impulseRebuildPending { false };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    std::array<std::array<juce::dsp::IIR::Filter<float>, 2>, 3> masterEq;
    brevalon::MasterChainCaches masterCaches;
    brevalon::ZeroedFloats noteFxStorage; // the voices' note-effect rings
    juce::MidiBuffer generatedMidi;
    juce::MidiBuffer finalMidi;
    juce::MidiBuffer chordMidi;
    // This block's incoming MIDI (the host's and the editor's), the events the
    // voices could not take while another thread held the synthesiser, and the
    // slice of a host block longer than the prepared one.
    juce::MidiBuffer incomingMidi;
    juce::MidiBuffer deferredMidi;
    juce::MidiBuffer sliceMidi;
    bool deferredAllNotesOff = false;
    brevalon::CurveStore curveStore;
    brevalon::DisplaySnapshot display;
    brevalon::VoiceDisplaySnapshot displayCapture; // the capture the display is copied from
    std::array<float, brevalon::voiceEnvelopeCount> envelopeLevels {}; // the display's level field, made from the capture
    std::array<float, brevalon::voiceDestinationCount> newestVoiceModulation {};
    std::atomic<bool> editorOpen { false };
    // The modulation source (0..51) selected in the interface; any other value: none.
    std::atomic<std::int32_t> selectedModSource { -1 };
    std::unique_ptr<juce::dsp::FFT> spectralFft;
    juce::StringArray missingParameterIds;
    brevalon::GlobalModulationState globalModulationState;
    // The routing the lists were compiled from: matrix revision (0 forces a
    // compile), polarity revision, per-note slot mask and per-voice LFO flags.
    std::int64_t routeListRevision = 0;
    std::int64_t compiledPolarityRevision = 0;
    std::uint32_t compiledVoiceLfos = 0;
    std::uint32_t compiledSlotMask = 0;
    bool routeListsCompiled = false;
    std::int64_t routeListCompiles = 0; // how often the lists were compiled (diagnostics)
    // The idle shortcuts: a block in which no voice may sound and no event
    // reaches them leaves the voices out, and global modulators at rest are
    // not stepped sample by sample. Tests turn them off to compare with the
    // full run, which the shortcuts must match bit for bit.
    bool idleShortcuts = true;
    std::uint32_t currentSlotMask = 0;  // this block's per-note effect slots
    std::uint32_t currentVoiceLfos = 0; // this block's LFOs that run in every voice, and the lanes' polarity

    // The global modulators' per-block working values: the source vector of the
    // current sample, the node-link offsets and the node smoothing coefficient.
    std::array<float, 52> sourceVector {};
    std::array<float, 16> nodeLinkLevels {};
    std::array<float, 16> nodeLinkCurves {};
    bool anyNodeLink = false;
    float nodeSmoothing = 1.0f;
    std::array<std::atomic<std::int32_t>, 4> trackerNodeCounts {};
    std::array<bool, brevalon::voiceDestinationCount> globalDestinationFlags {};
    // A list of destinations: those marked in globalDestinationFlags, and those
    // whose global modulation the last block published from a listed route.
    struct DestinationList
    {
        std::array<std::int16_t, brevalon::voiceDestinationCount> list {};
        int count = 0;
    };
    DestinationList markedDestinations;
    DestinationList publishedDestinations;
    std::array<float, brevalon::voiceDestinationCount> globalDestinationValues {};
    std::array<std::uint8_t, brevalon::voiceDestinationCount> destinationReached {};

    // Prepared block size and sample rate, and whether the position of a host
    // play head is ignored (the standalone program).
    int preparedBlockSize = 0;
    double preparedSampleRate = 44100.0;
    bool ignoresHostPosition = false;
    int lastVoiceCount = 0;

private:
    // fullLayout: the layout is createParameterLayout()'s.
    BrevalonProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout, bool fullLayout);

    void bindSourceParameters();
    void bindGlobalParameters();
    void bindModulatorParameters();
    void reserveAudioStorage();
    // The voices, made by the first preparation: an instance that is never
    // prepared (a host's look at what the module holds) never makes them.
    void createVoices();

    // The callback's stages for one block of at most the prepared length.
    void renderBlock (juce::AudioBuffer<float>& hostBuffer, const juce::MidiBuffer& midi, int numSamples,
                      int sliceStart = 0) noexcept;
    // The voices' render, when another thread does not hold them; idle voices
    // (none may sound, no event for them) only get the block's context.
    void renderVoices (juce::AudioBuffer<float>& out, int numSamples, bool voicesAvailable, bool voicesIdle) noexcept;
    void publishBlockContext() noexcept;
    void runGlobalRouteSums (int sample) noexcept;
    void resetGlobalModulators() noexcept;

    // A destination's global modulation as the last block left it (0 when it
    // is not finite).
    float globalModulationAt (int destination) const noexcept
    {
        return brevalon::params::finiteOr (matrix.globalModulation[(size_t) destination].load (std::memory_order_relaxed), 0.0f);
    }
    // A parameter's value with its destination's global modulation added, limited to 0..1.
    float modulatedUnit (const std::atomic<float>* parameter, float fallback, int destination) const noexcept
    {
        return brevalon::params::unit (brevalon::params::readOr (parameter, fallback) + globalModulationAt (destination));
    }

    // One REVERB or CONV slot on its lane's buffer.
    void processLaneReverb (int slot, int type, juce::AudioBuffer<float>& lane, const brevalon::FxBusSlotSettings& settings,
                            int numSamples) noexcept;
    // A CONV slot's impulse request and the hand-over of a built impulse.
    void requestConvolutionImpulse (int slot, const brevalon::FxBusSlotSettings& settings, int numSamples) noexcept;
    // Sets the built values to the requested ones and synthesises their
    // impulse; false when the slot asked for nothing new.
    bool synthesiseRequestedImpulse (int slot, juce::AudioBuffer<float>& impulse);

    void writeDefaultPatchGraph();
    void restoreState (const juce::XmlElement& xml, int sizeInBytes);
    // The state document (with LOADED) that getStateInformation packs.
    // withPendingRoutes: with the routes of route parameters that rose since
    // the last poll (what the host stores).
    std::unique_ptr<juce::XmlElement> createStateXml (bool withPendingRoutes = false);

    std::atomic<bool> playbackResetPending { false };

    // The audio thread only flags an impulse rebuild or a heard MIDI learn;
    // this starts the asynchronous update from the message thread. Last, so
    // that it stops first.
    brevalon::MessagePoll rebuildPoll { [this]
                                        {
                                            if (impulseRebuildPending.load (std::memory_order_acquire)
                                                || midiLearn.isPending())
                                                triggerAsyncUpdate();
                                        },
                                        25 };
    // The route-parameter rule runs on the message thread whether or not an
    // editor is open; the listener only flags a rise.
    brevalon::MessagePoll routeRisePoll { [this]
                                          {
                                              const juce::ScopedTryLock held (stateLock);
                                              if (held.isLocked())
                                                  applyRouteRises();
                                          },
                                          25 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevalonProcessor)
};
