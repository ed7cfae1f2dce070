// The processor's stages around the effects and its master chain: external
// input capture, post filter, tail silence, master EQ and multiband, transient
// shaper, compressor, output stage, limiter and dither. Each reads its
// parameters and their modulation for the block and runs its kernel.
//
// A block whose chain input holds a number that is not finite (from an effect,
// the voices or the external input) resets every state of the chain and leaves
// the output silent for that block, so that no filter, envelope or delay line
// keeps the bad value.

#include "engine/effects/MasterChain.h"

#include "engine/params/LiveValue.h"
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterIds.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/voice/dsp/DriveKernels.h"

#include <algorithm>
#include <cmath>

using namespace brevalon;

namespace brevalon::masterchain
{
// Resolves each name to an integer once, when MasterChainCaches is constructed, so the per-block
// stages index with plain integers. A name that is not in the table costs nothing later:
// blockModulation turns its -1 into zero modulation.
Destinations findDestinations()
{
    const auto find = [] (const char* name) { return modulationIndex (name, modulationDestinations); };
    Destinations d;
    d.filterCutoff = find ("filter4-cutoff");
    d.filterRes = find ("filter4-res");
    d.filterCharacter = find ("filter4-character");
    d.filterAmount = find ("filter4-amount");
    d.filterMix = find ("filter4-mix");
    d.eqLow = find ("eq-low");
    d.eqMid = find ("eq-mid");
    d.eqHigh = find ("eq-high");
    d.eqMidFreq = find ("eq-mid-freq");
    d.multibandLow = find ("multiband-low");
    d.multibandMid = find ("multiband-mid");
    d.multibandHigh = find ("multiband-high");
    d.transientAttack = find ("transient-attack");
    d.transientSustain = find ("transient-sustain");
    d.compressorThreshold = find ("compressor-threshold");
    d.compressorRatio = find ("compressor-ratio");
    d.compressorRelease = find ("compressor-release");
    d.sidechainMix = find ("sidechain-mix");
    d.outputTrim = find ("output-trim");
    d.stereoWidth = find ("stereo-width");
    d.msBalance = find ("ms-balance");
    d.stereoPan = find ("stereo-pan");
    d.noiseGate = find ("noise-gate");
    return d;
}
} // namespace brevalon::masterchain

namespace
{
using params::readOr;
using params::unit;

// The block's modulation of a destination (0 where there is none).
float blockModulation (const BrevalonProcessor& p, int destination) noexcept
{
    // The range test must come before the array access, since -1 marks a destination the table
    // does not have.
    if (destination < 0 || destination >= modulationDestinationCount)
        return 0.0f;
    // A modulation value that is not finite counts as 0 here, so it cannot reach a filter or gain
    // setting through this path.
    return params::finiteOr (p.matrix.globalModulation[(size_t) destination].load (std::memory_order_relaxed), 0.0f);
}

// A control read with its block's modulation.
masterchain::ModulatedControl blockControl (const BrevalonProcessor& p, const std::atomic<float>* parameter,
                                            float fallback, int destination) noexcept
{
    // The null third member means there is no per-sample curve, so the control holds one value for
    // the block.
    return { readOr (parameter, fallback), blockModulation (p, destination), nullptr };
}

// A control read with its per-sample modulation where global routes reach it.
masterchain::ModulatedControl sampleControl (const BrevalonProcessor& p, const std::atomic<float>* parameter,
                                             float fallback, int destination) noexcept
{
    // Starts from the block value and attaches a curve only when the destination has a channel in
    // the modulation buffer and its flag is set. The range tests stand first so that the flag is
    // never read at a negative index. The pointer refers to modulationBuffer itself, so it holds
    // only while that buffer keeps its storage.
    auto control = blockControl (p, parameter, fallback, destination);
    if (destination >= 0 && destination < p.modulationBuffer.getNumChannels()
        && p.globalDestinationFlags[(size_t) destination])
        control.perSample = p.modulationBuffer.getReadPointer (destination);
    return control;
}

// Folds the control and its block modulation into one number, for the settings that take a single
// value per block.
float modulated (const BrevalonProcessor& p, const std::atomic<float>* parameter, float fallback, int destination) noexcept
{
    return blockControl (p, parameter, fallback, destination).blockValue();
}

// Shared by the transient shaper and the compressor, so one switch governs both. Without a
// parameter the fallback of 1 leaves them on.
bool dynamicsOn (const BrevalonProcessor& p) noexcept
{
    return readOr (p.masterParameters.dynOn, 1.0f) > 0.5f;
}

// Every state of the chain back to its start, and a silent block.
void silenceAfterFault (BrevalonProcessor& p, juce::AudioBuffer<float>& out) noexcept
{
    // Clears the memory of every stage, not just the one that found the fault, because earlier
    // stages may already have taken the bad value in. Resetting the limiter also drops the audio
    // still waiting in its delay line.
    auto& caches = p.masterCaches;
    p.postFilter.reset();
    // Clears filter memory only. The coefficients stay, so the settings cached for the EQ still
    // describe them.
    for (auto& pair : p.masterEq)
        for (auto& filter : pair)
            filter.reset();
    caches.transient.reset();
    caches.compressor.resetEnvelopes();
    caches.output.resetFilter();
    p.limiter.reset();
    out.clear();
    // Stays set until processLimiterAndDither clears it. Until then the later stages skip their
    // own measurement, so a fault is counted once per block.
    caches.blockFault = true;
    ++caches.nonFiniteBlocks;
}

// The block's level; a block that is not finite is silenced after a reset.
masterchain::BlockLevel guardedLevel (BrevalonProcessor& p, juce::AudioBuffer<float>& out, int n) noexcept
{
    // One pass over the block gives both the finite test and the peak that the kernels take.
    const auto level = masterchain::measureBlock (out, n);
    if (! level.finite)
    {
        // The empty level returned after this does not tell the caller about the fault;
        // masterCaches.blockFault does, and must be tested after the call by a stage that should
        // stop.
        silenceAfterFault (p, out);
        return {};
    }
    return level;
}
} // namespace

//==============================================================================
int BrevalonProcessor::captureExternalInput (const juce::AudioBuffer<float>& input, int n) noexcept
{
    // Fills the capture buffer that stands for this block's external input, stores its level for
    // the compressor and returns the channels in use. It has to run before processMasterEq and
    // processCompressor, which read the fault flag and the level it leaves.
    auto& capture = externalInput;
    // Cleared first because the copy may cover fewer channels or samples than the buffer has; the
    // rest must not keep audio from an earlier block.
    if (! capture.hasBeenCleared())
        capture.clear();

    // The smallest of the three counts, so that neither buffer is addressed beyond its channels.
    const int channels = std::min ({ input.getNumChannels(), getTotalNumInputChannels(), capture.getNumChannels() });
    if (channels < 1)
    {
        // Stored explicitly, or the compressor would go on using the level of the last block that
        // had an input.
        inputLevel.store (0.0f);
        return 0;
    }

    // Limits the copy to what both buffers hold; a negative n becomes 0.
    const int samples = std::clamp (std::min (n, input.getNumSamples()), 0, capture.getNumSamples());
    double sum = 0.0;
    // A buffer marked as cleared needs no copy: the capture is already silent and the sum stays 0.
    if (! input.hasBeenCleared())
    {
        for (int c = 0; c < channels; ++c)
        {
            capture.copyFrom (c, 0, input, c, 0, samples);
            const float* data = capture.getReadPointer (c);
            // One bad sample makes the whole sum infinite or NaN, so a single test after the loop
            // is enough. Finite samples cannot do so: the largest float squared is about 1.2e77,
            // far within a double.
            for (int i = 0; i < samples; ++i)
                sum += static_cast<double> (data[i]) * static_cast<double> (data[i]);
        }
    }

    // An input that is not finite reaches neither the output nor the side chain.
    if (! std::isfinite (sum))
    {
        capture.clear();
        sum = 0.0;
        // Only noted here. processMasterEq acts on it and silences the whole block, since the
        // voices or effects may have used the input by then.
        masterCaches.inputFault = true;
    }

    // Twice the RMS over the channels: a constant 0.25 gives 0.5. Dividing by n rather than the
    // copied count treats samples missing from a short input as zeros, and max avoids a division
    // by zero.
    const double level = 2.0 * std::sqrt (sum / (static_cast<double> (channels) * std::max (1, n)));
    inputLevel.store (unit (static_cast<float> (level)));
    return channels;
}

void BrevalonProcessor::processPostFilter (juce::AudioBuffer<float>& out, int n) noexcept
{
    const auto& f = masterFilterParameters;
    // When off, the block is not measured here either; a bad value is then caught at the entry of
    // processMasterEq.
    if (! (readOr (f.on, 0.0f) > 0.5f))
        return;

    // Called for the check alone. The filter takes no peak, but its feedback memory must not
    // receive a value that is not finite.
    guardedLevel (*this, out, n);
    if (masterCaches.blockFault)
        return;

    const auto& d = masterCaches.destinations;
    masterchain::PostFilterSettings settings;
    settings.model = choiceIndexFromNormalised (readOr (f.type, 0.0f), filterModelCount);
    settings.slopeIndex = choiceIndexFromNormalised (readOr (f.slope, 0.0f), 4);
    settings.oversampling = kernels::oversamplingFactor (readOr (masterParameters.oversampling, 0.0f));
    // Cutoff, resonance and amount can follow a curve within the block; character and mix below
    // are fixed for its length.
    settings.cutoff = sampleControl (*this, f.cutoff, 1.0f, d.filterCutoff);
    settings.resonance = sampleControl (*this, f.res, 0.0f, d.filterRes);
    settings.amount = sampleControl (*this, f.amount, 0.5f, d.filterAmount);
    settings.character = modulated (*this, f.character, 0.0f, d.filterCharacter);
    settings.mix = modulated (*this, f.mix, 1.0f, d.filterMix);
    masterchain::runPostFilter (postFilter, settings, out, n, preparedSampleRate);
}

void BrevalonProcessor::trackTailSilence (bool quiet, const juce::AudioBuffer<float>& out, int n) noexcept
{
    // The tail counts as silent only if the caller reports quiet, the output is silent and so are
    // the voice lanes and aux buses, which may hold signal the output does not show. The loop
    // stops at the first feed that sounds.
    bool silent = quiet && masterchain::isSilent (out, n);
    for (const auto* feed : { &voiceLanes[0], &voiceLanes[1], &auxBuses[0], &auxBuses[1], &auxBuses[2] })
    {
        if (! silent)
            break;
        silent = masterchain::isSilent (*feed, n);
    }

    auto& caches = masterCaches;
    caches.silentSamples = masterchain::countSilence (caches.silentSamples, silent, n);
    // Worked out anew on each call, so it turns false again once the count falls. At 48000 Hz the
    // count must reach 652800 samples.
    caches.tailFinished = caches.silentSamples >= static_cast<int> (13.6 * preparedSampleRate);
}

//==============================================================================
void BrevalonProcessor::processMasterEq (juce::AudioBuffer<float>& out, int n) noexcept
{
    // The chain's entry: a block that is not finite, or whose external input
    // was not, goes no further.
    if (masterCaches.inputFault && ! masterCaches.blockFault)
        silenceAfterFault (*this, out);
    // Cleared once used, so an input fault silences one block and does not carry into the next.
    masterCaches.inputFault = false;
    const auto level = masterCaches.blockFault ? masterchain::BlockLevel {} : guardedLevel (*this, out, n);
    if (masterCaches.blockFault)
        return;

    const auto& m = masterParameters;
    const auto& d = masterCaches.destinations;
    // Switches only the EQ share of each band; the multiband share still applies when it is off.
    const bool eqOn = readOr (m.eqOn, 0.0f) > 0.5f;
    const auto band = [&] (const std::atomic<float>* eq, int eqDestination, const std::atomic<float>* multiband,
                           int multibandDestination)
    {
        return masterchain::masterBandGain (eqOn, modulated (*this, eq, 0.0f, eqDestination),
                                            modulated (*this, multiband, 0.0f, multibandDestination));
    };

    masterchain::MasterEqSettings settings;
    settings.lowDb = band (m.eqLow, d.eqLow, m.multibandLow, d.multibandLow);
    settings.midDb = band (m.eqMid, d.eqMid, m.multibandMid, d.multibandMid);
    settings.highDb = band (m.eqHigh, d.eqHigh, m.multibandHigh, d.multibandHigh);
    settings.midHz = masterchain::masterMidFrequency (modulated (*this, m.eqMidFreq, 0.0f, d.eqMidFreq));
    masterchain::runMasterEq (masterEq, masterCaches.eq, settings, out, n, level.peak, preparedSampleRate);
}

void BrevalonProcessor::processTransientShaper (juce::AudioBuffer<float>& out, int n) noexcept
{
    if (! dynamicsOn (*this) || masterCaches.blockFault)
        return;

    const auto& m = masterParameters;
    const auto& d = masterCaches.destinations;
    // Maps 0..1 to -1..1, so 0.5 is no change and 0.75 gives 0.5.
    const float attack = 2.0f * modulated (*this, m.transientAttack, 0.0f, d.transientAttack) - 1.0f;
    const float sustain = 2.0f * modulated (*this, m.transientSustain, 0.0f, d.transientSustain) - 1.0f;
    // Centred amounts leave the block alone without measuring it.
    const auto level = attack == 0.0f && sustain == 0.0f ? masterchain::BlockLevel {} : guardedLevel (*this, out, n);
    // Tested again because guardedLevel may have raised the fault just above.
    if (! masterCaches.blockFault)
        masterchain::runTransientShaper (masterCaches.transient, attack, sustain, out, n, level.peak, preparedSampleRate);
}

void BrevalonProcessor::processCompressor (juce::AudioBuffer<float>& out) noexcept
{
    if (! dynamicsOn (*this) || masterCaches.blockFault)
        return;

    // This stage is given no sample count and works on the buffer's full length.
    const int n = out.getNumSamples();
    const auto level = guardedLevel (*this, out, n);
    if (masterCaches.blockFault)
        return;

    const auto& m = masterParameters;
    const auto& d = masterCaches.destinations;
    // The side chain enters as one level for the whole block, the value captureExternalInput
    // stored.
    const auto settings = masterchain::compressorSettings (
        modulated (*this, m.compressorThreshold, 0.0f, d.compressorThreshold),
        modulated (*this, m.compressorRatio, 0.0f, d.compressorRatio),
        modulated (*this, m.compressorRelease, 0.0f, d.compressorRelease),
        modulated (*this, m.sidechainMix, 0.0f, d.sidechainMix), inputLevel.load (std::memory_order_relaxed));
    masterchain::runCompressor (masterCaches.compressor, settings, out, n, level.peak);
}

void BrevalonProcessor::processOutputStage (juce::AudioBuffer<float>& out, int n) noexcept
{
    const auto& m = masterParameters;
    const auto& d = masterCaches.destinations;
    // The modulation is added after the mapping to -1..1 and so is not doubled: a control at 0.75
    // with modulation -0.2 gives 0.5 - 0.2 = 0.3.
    const float pan = 2.0f * readOr (m.stereoPan, 0.0f) - 1.0f + blockModulation (*this, d.stereoPan);
    const auto settings = masterchain::outputStageSettings (
        modulated (*this, m.outputTrim, 0.0f, d.outputTrim), modulated (*this, m.noiseGate, 0.0f, d.noiseGate),
        modulated (*this, m.stereoWidth, 0.0f, d.stereoWidth), modulated (*this, m.msBalance, 0.0f, d.msBalance), pan,
        readOr (m.outputMono, 0.0f) > 0.5f, readOr (m.dcBlock, 0.0f) > 0.5f);

    // This stage does not return on a fault. It runs on the cleared block with an empty level, and
    // the limiter silences the result again.
    const auto level = masterCaches.blockFault ? masterchain::BlockLevel {} : guardedLevel (*this, out, n);
    masterchain::runOutputStage (masterCaches.output, trimGain, settings, out, n, level.peak, preparedSampleRate);
}

void BrevalonProcessor::processLimiterAndDither (juce::AudioBuffer<float>& out, int n) noexcept
{
    const auto& m = masterParameters;
    // These controls take no modulation. The fallbacks give the defaults of LimiterSettings: 12 x
    // 0.975 - 12 = -0.3 dB, and 5 + 0.35 x 395 = 143.25 ms.
    const auto settings = masterchain::limiterSettings (readOr (m.limiterCeiling, 0.975f), readOr (m.limiterRelease, 0.35f),
                                                        readOr (m.dither, 0.0f) > 0.5f);

    // The last check of the chain, which also catches a bad value made by the output stage. Such a
    // fault is raised and ended within this call.
    const auto level = masterCaches.blockFault ? masterchain::BlockLevel {} : guardedLevel (*this, out, n);
    if (masterCaches.blockFault)
    {
        // The block that carried the fault stays silent, dither included.
        masterCaches.blockFault = false;
        // Cleared again because the output stage has run since the fault was found.
        out.clear();
        // runLimiter normally stores these meters; it is skipped here, so they are set to silence
        // by hand.
        limiter.outputPeak.store (0.0f, std::memory_order_relaxed);
        limiter.gainReduction.store (0.0f, std::memory_order_relaxed);
        return;
    }
    limiter.inputPeak.store (level.peak, std::memory_order_relaxed);
    masterchain::runLimiter (limiter, settings, out, n, level.peak, preparedSampleRate);
}
