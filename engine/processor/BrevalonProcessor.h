#pragma once

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Graph.h"
#include "engine/modulation/GraphRender.h"
#include "engine/modulation/ModulationMatrix.h"
#include "engine/modulation/PatternHandover.h"
#include "engine/modulation/StateHooks.h"
#include "engine/processor/CallbackStats.h"
#include "engine/processor/ClickDetector.h"
#include "engine/processor/EditorFeeds.h"
#include "engine/processor/ParameterBinding.h"
#include "engine/processor/ProcessorBlocks.h"
#include "engine/voice/BrevalonSynthesiser.h"
#include "engine/voice/BufferPool.h"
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
    // Releases every note and returns the note processing to its start.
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

    //==== Editor hand-over ====================================================
    void postNoteOn (int note, float velocity);
    void postNoteOff (int note);
    void postPitchWheel (float position);
    void postModWheel (float amount);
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
    brevalon::SequencerParameters sequencerParameters;
    brevalon::ChordParameters chordParameters;
    brevalon::MacroParameters macroParameters;

private:
    brevalon::MacroNames macroNames; // under the processor lock (getMacroName, setMacroName)

public:
    juce::CriticalSection lock; // macro names, patch identity; the audio thread enters it briefly
    std::array<std::atomic<float>, 4> ccValues {};
    brevalon::ControllerParameters ccParameters;
    brevalon::MidiLearnState midiLearn;
    std::array<brevalon::TrackerParameters, 4> trackerParameters {};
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
    bool trimGainActive = false;
    brevalon::RawParameter voiceGain = nullptr;
    juce::SmoothedValue<float> outputGain { 1.0f };
    brevalon::ScaleParameters scaleParameters;
    brevalon::TransportState transport;
    brevalon::NoteLists noteLists;

    // Counters that tell the audio thread and the editor that non-parameter
    // state changed, and the hooks the stores use to reach the host and the log.
    brevalon::StateRevisions revisions;
    brevalon::StateHooks stateHooks;

    brevalon::PatternHandover patternSnapshots;
    brevalon::SequencerState sequencer;
    brevalon::ModulationMatrix matrix;
    std::atomic<std::int64_t> polarityRevision { 1 };
    std::array<brevalon::GlobalEnvelope, 8> globalEnvelopes {};
    brevalon::ModEnvelopeParameters modEnvelopeParameters;
    std::unique_ptr<brevalon::EnvelopeRoute[]> envelopeRoutes; // 10936
    std::int32_t envelopeRouteCount = 0;
    std::unique_ptr<brevalon::RouteFeed[]> routeFeeds; // 25973
    std::int32_t routeFeedCount = 0;
    std::array<brevalon::GlobalLfo, 6> lfos {};
    std::array<std::uint8_t, 6> lfoDirection {};
    brevalon::LfoParameters lfoParameters;
    juce::AudioBuffer<float> modulationBuffer;
    brevalon::PerSampleModulation perSampleModulation;
    brevalon::PerformanceParameters performanceParameters;
    std::array<float, 2> wheelState {};
    brevalon::ScopeFeed scopeFeed;
    brevalon::MidiActivityFeed midiActivityFeed;
    float auditionLevel = 0.5f;
    bool auditionFlag = false;
    std::int32_t noteStageCounter = 0;
    juce::Random random;
    std::uint32_t randomState = 0x9E3779B9u;
    std::atomic<double> playTick { -1.0 };
    juce::String initPatch;
    std::array<std::atomic<std::int32_t>, 3> selectedWaves {};
    brevalon::WavetableRegistration bankUser;
    juce::SmoothedValue<float> masterLevel { 0.0f };
    brevalon::ProcessorMeters meters;
    brevalon::ClickDetector clickDetector;
    brevalon::CpuStats cpuStats;
    juce::AudioProcessLoadMeasurer loadMeasurer;
    brevalon::LimiterState limiter;
    std::array<juce::AudioBuffer<float>, 3> laneBuffers;
    std::array<juce::AudioBuffer<float>, 3> auxBuses;
    std::array<juce::AudioBuffer<float>, 3> auxDelays;
    std::array<std::int32_t, 3> auxDelayPositions {};
    // 0, 1 the FX lanes' wet returns, 2 the finished output, 3 the master filter
    // bus, 4 the direct output, 5 and 6 the voices' sends to lanes A and B.
    std::array<juce::AudioBuffer<float>, 7> voiceLanes;
    juce::MidiMessageCollector keyboardCollector;
    juce::AudioBuffer<float> externalInput;
    std::atomic<float> inputLevel { 0.0f };
    std::array<brevalon::FxSlotState, 6> fxSlots;
    std::unique_ptr<juce::dsp::ConvolutionMessageQueue> convolutionQueue;
    std::array<std::unique_ptr<juce::dsp::Convolution>, 6> convolutions;
    juce::AudioBuffer<float> busWork;
    std::array<std::array<float, 6>, 4> impulseCaches {};
    std::mutex reverbMutex;
    std::atomic<bool> impulseRebuildPending { false };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    std::array<std::array<juce::dsp::IIR::Filter<float>, 2>, 3> masterEq;
    brevalon::MasterChainCaches masterCaches;
    std::vector<float> noteFxStorage;
    juce::MidiBuffer generatedMidi;
    juce::MidiBuffer finalMidi;
    juce::MidiBuffer chordMidi;
    brevalon::CurveStore curveStore;
    std::array<std::int32_t, 6> globalModulationSettings {};
    brevalon::DisplaySnapshot display;
    std::atomic<bool> editorOpen { false };
    std::unique_ptr<juce::dsp::FFT> spectralFft;
    juce::StringArray missingParameterIds;
    brevalon::GlobalModulationState globalModulationState;
    std::int64_t routeListRevision = 0;
    std::array<bool, brevalon::voiceDestinationCount> globalDestinationFlags {};
    std::array<float, brevalon::voiceDestinationCount> globalDestinationValues {};
    std::array<std::uint8_t, brevalon::voiceDestinationCount> destinationReached {};
    std::array<std::int32_t, 6> previousFxTypes {};
    std::int32_t previousFxMask = 0;

private:
    void bindSourceParameters();
    void bindGlobalParameters();
    void bindModulatorParameters();
    void resetModulationMatrix();
    void reserveAudioStorage();

    void writeDefaultPatchGraph();
    void restoreState (const juce::XmlElement& xml, int sizeInBytes);
    // The state document (with LOADED) that getStateInformation packs.
    std::unique_ptr<juce::XmlElement> createStateXml();

    std::atomic<bool> playbackResetPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevalonProcessor)
};
