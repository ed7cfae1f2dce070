// The audio callback: the fixed order of the block's stages, and the work done
// between them (voice lanes, output gain, the effects skip after silence, the
// master-filter route check, master level, meters, the auxiliary buses).

#include "engine/processor/BrevalonProcessor.h"

#include "engine/params/LiveValue.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/SettingsFile.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "engine/voice/BrevalonVoice.h"

#include <algorithm>
#include <cmath>

using namespace brevalon;

namespace
{
using params::readOr;
using params::unit;

// A view of count channels of a buffer from a channel offset (fewer when the
// buffer has fewer), samples 0 to numSamples.
juce::AudioBuffer<float> channelView (juce::AudioBuffer<float>& buffer, int offset, int count, int numSamples) noexcept
{
    const int available = std::max (0, buffer.getNumChannels() - offset);
    const int channels = std::clamp (count, 0, available);
    return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers() + (channels > 0 ? offset : 0), channels,
                                     std::clamp (numSamples, 0, buffer.getNumSamples()));
}

// Adds the channels present in both, samples 0 to n, gain 1.
void addInto (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source, int n) noexcept
{
    if (source.hasBeenCleared())
        return;
    const int channels = std::min (destination.getNumChannels(), source.getNumChannels());
    const int samples = std::min ({ n, destination.getNumSamples(), source.getNumSamples() });
    for (int c = 0; c < channels && samples > 0; ++c)
        destination.addFrom (c, 0, source, c, 0, samples);
}

void rampGain (juce::AudioBuffer<float>& buffer, int n, float from, float to) noexcept
{
    const int samples = std::min (n, buffer.getNumSamples());
    if (samples > 0 && buffer.getNumChannels() > 0)
        buffer.applyGainRamp (0, samples, from, to);
}
} // namespace

//==============================================================================
void BrevalonProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Denormals off and the load measured for the whole callback.
    const juce::ScopedNoDenormals noDenormals;
    const juce::AudioProcessLoadMeasurer::ScopedTimer loadTimer (loadMeasurer, buffer.getNumSamples());

    const int n = buffer.getNumSamples();
    if (preparedBlockSize < 1 || n < 1)
    {
        buffer.clear();
        return;
    }

    // The main output's view is taken per rendered slice.
    buffer.setNotClear();

    // A state restore's share that belongs to the audio thread.
    applyPendingPlaybackReset();

    // Block start stamp for the callback statistics.
    stampBlockStart();

    // Offline renders never start a note on a wave that is not built yet.
    if (isNonRealtime())
        for (const auto& wave : selectedWaves)
            WavetableBank::instance().buildNow (wave.load (std::memory_order_relaxed));

    // The host's events and the editor's queued notes and wheel moves, in
    // the processor's own reserved buffer (an event that does not fit is dropped).
    incomingMidi.clear();
    for (const auto event : midi)
    {
        auto copy = event;
        copy.samplePosition = std::clamp (event.samplePosition, 0, n - 1);
        notes::addMidiMessage (incomingMidi, copy);
    }
    keyboardQueue.take (incomingMidi, n);

    // Hosts never send more than the prepared block; should one do so, the
    // block is rendered in slices of the prepared length.
    if (n <= preparedBlockSize)
    {
        renderBlock (buffer, incomingMidi, n);
    }
    else
    {
        for (int start = 0; start < n; start += preparedBlockSize)
        {
            const int length = std::min (preparedBlockSize, n - start);
            sliceMidi.clear();
            for (const auto event : incomingMidi)
            {
                if (event.samplePosition < start || event.samplePosition >= start + length)
                    continue;
                auto moved = event;
                moved.samplePosition -= start;
                notes::addMidiMessage (sliceMidi, moved);
            }
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            renderBlock (slice, sliceMidi, length, start);
        }
    }

    // Callback statistics.
    accountCallback (n);
    // The load timer ends here.
}

void BrevalonProcessor::renderBlock (juce::AudioBuffer<float>& hostBuffer, const juce::MidiBuffer& midi, int n,
                                     int sliceStart) noexcept
{
    // The main output bus as a view of the host buffer.
    auto out = channelView (hostBuffer, getChannelIndexInProcessBlockBuffer (false, 0, 0), getMainBusNumOutputChannels(), n);
    hostBuffer.setNotClear();

    // The synthesiser's lock, taken without waiting for the whole block. Another
    // thread (a state restore stopping the notes, a voice count) holds it only
    // for moments; in such a block the voices stay silent and the block's note
    // events wait for the next one.
    const juce::ScopedTryLock voiceLock (synth.getLock());
    const bool voicesAvailable = voiceLock.isLocked();
    if (voicesAvailable && deferredAllNotesOff)
    {
        synth.allNotesOff (0, true);
        deferredAllNotesOff = false;
    }
    bool stopAllNotes = false;
    const auto allNotesOff = [&]
    {
        if (voicesAvailable)
            synth.allNotesOff (0, true);
        else
            stopAllNotes = true;
    };

    // The block's hand-overs: compiled graph, curves.
    graphRender.acquire();
    curveStore.acquireForAudio();

    // External input captured (and metered) for this block.
    const int externalChannels = captureExternalInput (hostBuffer, n);

    // Transport, voice set-up, the pattern hand-over (one try) and sequencer activity.
    advanceTransport (n, sliceStart);
    if (voicesAvailable)
        configureVoices();
    takePatternSnapshot();
    const bool sequencerActive = isSequencerActive();

    // The arpeggiator and latch switches.
    const bool arpOn = readOr (notePlayers.parameters.arpOn, 0.0f) > 0.5f;
    const bool latchOn = readOr (arpParameters.latch, 0.0f) > 0.5f;

    // Releasing the latch keeps only the keys still down.
    auto& lists = notePlayers.lists;
    if (noteSwitches.latchWasOn && ! latchOn)
        lists.arpNotes.assign (lists.heldNotes.begin(),
                               lists.heldNotes.begin() + (std::ptrdiff_t) std::min (lists.heldNotes.size(), lists.arpNotes.capacity()));
    noteSwitches.latchWasOn = latchOn;

    // Whether the arpeggiator had any input before this block's notes.
    const bool inputWasEmpty = lists.arpInput.empty();

    // The MIDI stage: held and latched notes, controllers, learn.
    generatedMidi.clear();
    processMidiInput (midi, generatedMidi, arpOn, latchOn, sequencerActive);

    // Switching the sequencer on or off ends every note once.
    if (sequencerActive != noteSwitches.sequencerWasActive)
        allNotesOff();
    noteSwitches.sequencerWasActive = sequencerActive;

    // So does switching the arpeggiator.
    if (arpOn != noteSwitches.arpWasOn)
    {
        allNotesOff();
        notePlayers.resetArpeggiator();
    }
    noteSwitches.arpWasOn = arpOn;

    // The length of one note-rate step.
    const auto step = noteRateStep();

    // Pattern sequencer and lanes, then the arpeggiator's input.
    const notes::BlockInfo info { n,
                                  preparedSampleRate,
                                  transport.tempo,
                                  transport.hostBeat,
                                  transport.transportMode,
                                  matrix.globalModulation.data(),
                                  modulationDestinationCount };
    const auto& pattern = patternSnapshots.audioSnapshot();
    notePlayers.runSequencer (generatedMidi, info, pattern);
    notePlayers.runLanes (info, pattern);
    snapshotArpInput();

    // An arpeggio starts from its first step when notes arrive after none.
    if (arpOn && inputWasEmpty && ! lists.arpInput.empty())
        notePlayers.restartArpeggio();

    // Arpeggiator, audition note and velocity stage; then the global
    // modulators and the chord, scale and key-split stage.
    notePlayers.runArpeggiator (generatedMidi, info, step.samplesPerStep, arpOn, random);
    notePlayers.playAudition (generatedMidi, info);
    notePlayers.trackVelocity (generatedMidi);
    runGlobalModulation (generatedMidi, n);
    if (notePlayers.applyChordsAndScale (generatedMidi, finalMidi, chordMidi))
        allNotesOff();

    // The main buffer, the voice lanes and the auxiliary bus signals start from silence.
    out.clear();
    for (int i = 3; i <= 6; ++i)
        voiceLanes[(size_t) i].clear();
    for (auto& bus : auxBuses)
        bus.clear();

    // With no voice that may sound and no event to start one, the voices have
    // nothing to render this block (and their mix gains no reader).
    const bool voicesIdle = idleShortcuts && voicesAvailable && finalMidi.isEmpty() && deferredMidi.isEmpty()
                            && ! synth.anyVoiceMayBeActive();

    // Source and filter mix gains for the voices.
    if (! voicesIdle)
        updateSourceMixGains();

    // The voices.
    if (! voicesAvailable)
    {
        // The events wait for the next block; an all-notes-off of this block
        // makes the earlier waiting events pointless.
        if (stopAllNotes)
        {
            deferredMidi.clear();
            deferredAllNotesOff = true;
        }
        for (const auto event : finalMidi)
        {
            auto early = event;
            early.samplePosition = 0;
            if (event.numBytes <= 3)
                notes::addMidiMessage (deferredMidi, early);
        }
    }
    renderVoices (out, n, voicesAvailable, voicesIdle);

    // Display feeds while an editor is open.
    if (editorOpen.load (std::memory_order_relaxed))
    {
        if (voicesAvailable)
        {
            holdModulationPeaks();
            display.countdown -= n;
            if (display.countdown <= 0)
            {
                refreshDisplaySnapshot();
                display.countdown = std::max (1, static_cast<int> (preparedSampleRate / 30.0));
            }
        }
    }
    else
    {
        display.countdown = 0;
    }

    // Output gain, 0 to +24 dB, ramped over the block.
    {
        const float g = unit (readOr (voiceGain, 0.0f)) * 24.0f;
        outputGain.setTargetValue (std::pow (10.0f, g / 20.0f));
        const float a = outputGain.getCurrentValue();
        const float b = outputGain.skip (n);
        if (a != 1.0f || b != 1.0f)
        {
            rampGain (out, n, a, b);
            for (int i = 3; i <= 6; ++i)
                rampGain (voiceLanes[(size_t) i], n, a, b);
        }
    }

    // External input joins ahead of the effects.
    for (int k = 0; k < std::min (externalChannels, out.getNumChannels()); ++k)
        out.addFrom (k, 0, externalInput, k, 0, std::min (n, externalInput.getNumSamples()));

    // Effects, skipped while the tail is finished and their input is silent.
    {
        const bool silent = isFxInputSilent (out, n);
        if (masterCaches.tailFinished && silent)
        {
            out.clear();
            voiceLanes[0].clear();
            voiceLanes[1].clear();
            meters.levels[10].store (0.0f, std::memory_order_relaxed);
            meters.levels[11].store (0.0f, std::memory_order_relaxed);
        }
        else
        {
            masterCaches.tailFinished = false;
            processFxRack (out, n);
            processFxBus (out, n);
            addInto (out, voiceLanes[3], n);
            processPostFilter (out, n);
            trackTailSilence (silent, out, n);
        }
    }

    // Without a route from the master filter to the output only the direct
    // output reaches it.
    if (! graphRender.active().hasRoute (Graph::masterFilter, Graph::output))
        out.clear();
    addInto (out, voiceLanes[4], n);

    // Master level.
    {
        const float m = modulatedUnit (levelTempoParameters.level, 0.0f, 26);
        masterLevel.setTargetValue (m * m);
        const float a = masterLevel.getCurrentValue();
        const float b = masterLevel.skip (n);
        rampGain (out, n, a, b);
    }

    // Master chain.
    processMasterEq (out, n);
    processTransientShaper (out, n);
    processCompressor (out);
    processOutputStage (out, n);
    processLimiterAndDither (out, n);

    // Output meter, scope feed, peak meters and the click detector.
    updateOutputMeter (out, n);
    pushScopeSamples (out, n);
    updatePeakMeters();
    detectClicks (out, n);

    // The finished output for the voices' returns of the next block.
    {
        auto& finished = voiceLanes[2];
        const int samples = std::min (n, finished.getNumSamples());
        for (int l = 0; l < finished.getNumChannels(); ++l)
        {
            if (out.getNumChannels() == 0 || out.hasBeenCleared())
            {
                if (! finished.hasBeenCleared())
                    finished.clear (l, 0, finished.getNumSamples());
            }
            else
            {
                finished.copyFrom (l, 0, out, std::min (l, out.getNumChannels() - 1), 0, samples);
            }
        }
    }

    // The auxiliary buses, delayed by the latency, to the enabled outputs.
    delayAndCopyAuxBuses (hostBuffer, n);
}

//==============================================================================
void BrevalonProcessor::renderVoices (juce::AudioBuffer<float>& out, int n, bool voicesAvailable, bool voicesIdle) noexcept
{
    if (! voicesAvailable)
        return;

    publishBlockContext();
    if (voicesIdle)
        return;

    // The synthesiser makes a juce::MidiMessage of every event it is given,
    // which for a system-exclusive event means an allocation; it has no use
    // for them, so they stop here.
    bool longEvents = false;
    for (const auto event : finalMidi)
        longEvents = longEvents || event.numBytes > 3;

    const juce::MidiBuffer* notesToPlay = &finalMidi;
    if (! deferredMidi.isEmpty() || longEvents)
    {
        // Events that waited for the synthesiser play first, at the block start.
        chordMidi.clear();
        for (const auto event : deferredMidi)
            notes::addMidiMessage (chordMidi, event);
        for (const auto event : finalMidi)
            if (event.numBytes <= 3)
                notes::addMidiMessage (chordMidi, event);
        deferredMidi.clear();
        notesToPlay = &chordMidi;
    }

    synth.renderNextBlock (out, *notesToPlay, 0, n);
}

void BrevalonProcessor::publishBlockContext() noexcept
{
    auto& ctx = renderContext;

    // Tracker shapes and envelope nodes of the block (the curve store's audio
    // views stay unchanged until the next block's acquire).
    for (int t = 0; t < curvestore::trackerCount; ++t)
    {
        const auto& shape = curveStore.audioTrackerShape (t);
        trackerNodeCounts[(size_t) t].store (std::clamp (shape.count, 0, StoredCurve::capacity), std::memory_order_release);
        ctx.trackers[(size_t) t].nodes = shape.nodes.data();
        ctx.trackers[(size_t) t].nodeCount = &trackerNodeCounts[(size_t) t];
    }
    for (int e = 0; e < curvestore::envelopeCount; ++e)
    {
        const auto& nodes = curveStore.audioEnvelopeNodes (e);
        ctx.envelopeNodes[(size_t) e] = nodes.count > 0 ? &nodes : nullptr;
    }
}

//==============================================================================
bool BrevalonProcessor::isFxInputSilent (const juce::AudioBuffer<float>& out, int numSamples) const noexcept
{
    using masterchain::isSilent;
    return isSilent (out, numSamples) && isSilent (voiceLanes[3], numSamples) && isSilent (voiceLanes[5], numSamples)
           && isSilent (voiceLanes[6], numSamples);
}

void BrevalonProcessor::readFxRackLayout (FxRackLayout& out) const noexcept
{
    out = FxRackLayout {};
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        const auto i = (size_t) s;
        const auto* type = fxBusParameters.slotType[i];
        out.effect[i] = fxrack::effectFromValue (readOr (type, 0.0f));
        out.lane[i] = choiceIndexFromNormalised (readOr (fxBusParameters.slotLane[i], 0.0f), 3);
        out.perNote[i] = readOr (fxBusParameters.slotNote[i], 0.0f) > 0.5f;
    }
}

void BrevalonProcessor::readRackLayout (FxRackLayout& out) const noexcept
{
    readFxRackLayout (out);
    for (size_t s = 0; s < out.effect.size(); ++s)
    {
        if (fxrack::runsInVoices (out.effect[s], out.perNote[s]))
        {
            out.effect[s] = 0;
            out.perNote[s] = false;
        }
    }
}

//==============================================================================
void BrevalonProcessor::stampBlockStart() noexcept
{
    cpuStats.stampBlockStart();
}

void BrevalonProcessor::updateOutputMeter (const juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    float sum = 0.0f;
    const int samples = std::min (numSamples, output.getNumSamples());
    if (output.getNumChannels() > 0 && ! output.hasBeenCleared())
    {
        const float* data = output.getReadPointer (0);
        for (int i = 0; i < samples; ++i)
            sum += data[i] * data[i];
    }
    const float level = std::sqrt (sum / static_cast<float> (numSamples < 2 ? 1 : numSamples)) * 2.5f;
    meters.outputLevel.store (std::isfinite (level) ? unit (level) : 0.0f);
    transport.displayTempo.store (transport.tempo, std::memory_order_relaxed);

    // Peaks for the header meter: a mono output feeds both.
    const int channels = output.getNumChannels();
    for (int c = 0; c < 2 && channels > 0 && samples > 0 && ! output.hasBeenCleared(); ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (output.getReadPointer (std::min (c, channels - 1)), samples);
        const float peak = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
        if (! std::isfinite (peak))
            continue;
        auto& held = outputPeaks[(size_t) c];
        float seen = held.load (std::memory_order_relaxed);
        while (peak > seen && ! held.compare_exchange_weak (seen, peak, std::memory_order_relaxed))
        {
        }
    }
}

void BrevalonProcessor::pushScopeSamples (const juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    scopeFeed.push (output, numSamples, editorOpen.load (std::memory_order_relaxed));
}

void BrevalonProcessor::pushMidiActivity (std::uint8_t kind, int note, float value) noexcept
{
    midiActivityFeed.push (kind, note, value, editorOpen.load (std::memory_order_relaxed));
}

void BrevalonProcessor::updatePeakMeters() noexcept
{
    const auto hold = [this] (std::atomic<float>& newest, size_t meter)
    {
        const float peak = unit (newest.exchange (0.0f));
        const float held = meters.levels[meter].load (std::memory_order_relaxed);
        meters.levels[meter].store (peak > held ? peak : held * 0.88f, std::memory_order_relaxed);
    };
    for (size_t s = 0; s < sourcePeaks.size(); ++s)
        hold (sourcePeaks[s], s);
    for (size_t f = 0; f < filterPeaks.size(); ++f)
        hold (filterPeaks[f], 7 + f);
}

void BrevalonProcessor::detectClicks (const juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    clickDetector.detectClicks (output, numSamples, getSampleRate());
}

void BrevalonProcessor::accountCallback (int numSamples) noexcept
{
    cpuStats.accountCallback (numSamples, getSampleRate());
}

int BrevalonProcessor::countVoicesWithoutWaiting() noexcept
{
    const juce::ScopedTryLock held (synth.getLock());
    if (! held.isLocked())
        return lastVoiceCount;
    int count = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* voice = synth.getVoice (i); voice != nullptr && voice->isVoiceActive())
            ++count;
    lastVoiceCount = count;
    return count;
}

//==============================================================================
void BrevalonProcessor::delayAndCopyAuxBuses (juce::AudioBuffer<float>& hostBuffer, int n) noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        auto& signal = auxBuses[(size_t) i];
        auto& ring = auxDelays[(size_t) i];

        // Delay by the ring's length: each sample swaps places with the one
        // written a ring length ago.
        const int length = ring.getNumSamples();
        auto& quiet = auxQuietSamples[(size_t) i];
        if (signal.hasBeenCleared() && quiet >= length)
        {
            // A clear signal through a ring of zeros stays clear.
        }
        else if (length > 0)
        {
            const int samples = std::min (signal.getNumSamples(), n);
            const int channels = std::min (signal.getNumChannels(), ring.getNumChannels());
            auto& position = auxDelayPositions[(size_t) i];
            position = std::clamp (position, 0, length - 1);
            const bool signalWasClear = signal.hasBeenCleared();
            bool ringHeldSound = false;
            for (int m = 0; m < samples; ++m)
            {
                for (int c = 0; c < channels; ++c)
                {
                    float* r = ring.getWritePointer (c, position);
                    float* x = signal.getWritePointer (c, m);
                    std::swap (*r, *x);
                    ringHeldSound = ringHeldSound || *x != 0.0f;
                }
                if (++position >= length)
                    position = 0;
            }
            // A clear signal that only took zeros from the ring stays marked clear.
            if (signalWasClear && ! ringHeldSound)
                signal.clear();
            quiet = signalWasClear ? std::min (quiet + samples, length) : 0;
        }

        // Copy into the host's output bus i + 1 when it is there and enabled.
        const int busIndex = i + 1;
        if (busIndex >= getBusCount (false))
            continue;
        const int busChannels = getChannelCountOfBus (false, busIndex);
        if (busChannels <= 0)
            continue;
        auto target = channelView (hostBuffer, getChannelIndexInProcessBlockBuffer (false, busIndex, 0), busChannels, n);
        const int samples = std::min (signal.getNumSamples(), target.getNumSamples());
        for (int o = 0; o < target.getNumChannels(); ++o)
        {
            if (signal.hasBeenCleared() || signal.getNumChannels() == 0)
                target.clear (o, 0, samples);
            else
                target.copyFrom (o, 0, signal, std::min (o, signal.getNumChannels() - 1), 0, samples);
        }
        hostBuffer.setNotClear();
    }
}

//==============================================================================
void BrevalonProcessor::advanceTransport (int numSamples, int sliceStart) noexcept
{
    auto& t = transport;

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    // Tempo: the internal one, else the host's, else the previous block's.
    if (readOr (levelTempoParameters.synthTempoOn, 0.0f) > 0.5f)
    {
        t.tempo = 20.0 + 280.0 * static_cast<double> (unit (readOr (levelTempoParameters.synthTempo, 0.0f)));
    }
    else if (position.hasValue())
    {
        if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            t.tempo = *bpm;
    }

    // The host's position (the standalone program ignores any play head).
    t.hostBeat = -1.0;
    t.transportMode = 0;
    if (! ignoresHostPosition && position.hasValue())
    {
        t.transportMode = 2;
        const auto ppq = position->getPpqPosition();
        if (position->getIsPlaying() && ppq.hasValue() && std::isfinite (*ppq))
        {
            // A slice of a longer host block starts that far into it, at the
            // host's tempo.
            const auto bpm = position->getBpm();
            const double hostTempo = bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0 ? *bpm : t.tempo;
            t.hostBeat = *ppq + static_cast<double> (std::max (0, sliceStart)) / std::max (1.0, preparedSampleRate) * hostTempo / 60.0;
            t.transportMode = 1;
        }
    }

    // The beats of the samples this callback renders (not of the announced
    // block size, which a host that splits its blocks never fills).
    const double rate = std::max (1.0, preparedSampleRate);
    const double blockBeats = static_cast<double> (std::max (0, numSamples)) / rate * t.tempo / 60.0;

    // Without a host position the internal clock stands in.
    if (t.transportMode == 0)
    {
        t.hostBeat = t.internalBeat;
        t.internalBeat += blockBeats;
    }

    // A stopped host continues from where the previous block ended.
    t.blockStartBeat = t.hostBeat >= 0.0 ? t.hostBeat : t.blockEndBeat;
    t.blockEndBeat = t.blockStartBeat + blockBeats;
}

void BrevalonProcessor::configureVoices() noexcept
{
    applyVoiceSettings();
}

void BrevalonProcessor::applyVoiceSettings() noexcept
{
    const auto& p = polyphonyParameters;

    // Mono and legato.
    const bool mono = readOr (p.voiceMono, 0.0f) > 0.5f;
    const bool legato = mono && readOr (p.voiceLegato, 0.0f) > 0.5f;

    // The polyphony cap: one voice in mono mode, else the chosen note count.
    const int voices = synth.getNumVoices();
    int cap = std::min (voices, 1);
    if (! mono)
    {
        const int choice = choiceIndexFromNormalised (readOr (p.voiceCount, 0.0f), (int) polyphonyChoices.size());
        cap = std::min (voices, polyphonyChoices[(size_t) choice]);
    }

    // Settings the synthesiser reads while it allocates voices.
    synth.voiceLimit = cap;
    synth.legatoMode = legato;

    // The voice loops below need the synthesiser's lock, which the callback
    // already holds; this never waits.
    const juce::ScopedTryLock held (synth.getLock());
    if (! held.isLocked())
        return;

    // The loops below visit only the voices that may sound (the others are
    // not active), through the lock the callback holds.
    const auto activeVoice = [this] (int i) -> juce::SynthesiserVoice*
    {
        auto* voice = synth.mayBeActive (i) ? synth.heldVoice (i) : nullptr;
        return voice != nullptr && voice->isVoiceActive() ? voice : nullptr;
    };
    const bool anyActive = synth.anyVoiceMayBeActive();

    // Switching mono releases every voice whose key is down, once.
    if (mono != synth.monoMode)
    {
        synth.monoMode = mono;
        synth.heldNoteCount = 0;
        synth.monoNote = -1;
        for (int i = 0; i < voices && anyActive; ++i)
        {
            auto* voice = activeVoice (i);
            if (voice != nullptr && voice->isKeyDown())
            {
                voice->setKeyDown (false);
                voice->stopNote (1.0f, true);
            }
        }
    }

    // Note priority.
    synth.notePriority = choiceIndexFromNormalised (readOr (p.voicePriority, 0.0f), 3);

    // Voices whose key the synthesiser no longer holds are released.
    for (int i = 0; i < voices && anyActive; ++i)
    {
        auto* voice = activeVoice (i);
        if (voice == nullptr || ! voice->isKeyDown())
            continue;
        const int note = voice->getCurrentlyPlayingNote();
        if (note < 0 || note > 127 || ! synth.keyDown[(size_t) note])
        {
            voice->setKeyDown (false);
            voice->stopNote (1.0f, true);
        }
    }

    // Stealing is always on; the cap decides when it happens.
    synth.setNoteStealingEnabled (true);
}

void BrevalonProcessor::takePatternSnapshot() noexcept
{
    patternSnapshots.takePatternSnapshot();
}

bool BrevalonProcessor::isSequencerActive() const noexcept
{
    return notePlayers.isSequencerActive (patternSnapshots.audioSnapshot());
}

bool BrevalonProcessor::sequencerFollowsHost() const noexcept
{
    return notePlayers.sequencerFollowsHost();
}

NoteRateStep BrevalonProcessor::noteRateStep() const noexcept
{
    NoteRateStep step;
    step.index = choiceIndexFromNormalised (readOr (arpParameters.noteRate, 0.0f), (int) noteRateBeats.size());
    const double rate = preparedSampleRate;
    const double tempo = transport.tempo > 0.0 ? transport.tempo : 120.0;
    const double samples = noteRateBeats[(size_t) step.index] * 60.0 / tempo * rate;
    step.samplesPerStep = std::isfinite (samples) ? std::max (1.0, samples) : 1.0;
    return step;
}
