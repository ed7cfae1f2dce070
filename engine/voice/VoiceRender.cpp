// The block render of a voice: the per-block set-up, the per-sample loop over
// the sources, the oscillator output stage and the end-of-note test.

#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/VoiceBlockOutput.h"

#include "engine/modulation/GraphRender.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterTables.h"
#include "engine/voice/BufferPool.h"
#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
using voicemath::clampUnit;

namespace
{
    // Split stage bands 1-7: LFO rate (Hz), base delay (ms), stereo offset (ms), pan bias.
    struct SplitBand
    {
        float rate;
        float baseDelay;
        float offset;
        float bias;
    };
    // In each row offset and bias have opposite signs. A positive offset delays the left channel
    // and its negative bias makes left the louder one, and the other way round, so the later side
    // is the stronger side.
    constexpr SplitBand splitBands[7] {
        { 0.31f, 3.1f, 11.0f, -0.8f }, { 0.47f, 4.7f, -14.0f, 0.9f }, { 0.23f, 2.3f, 17.0f, -1.0f }, { 0.61f, 5.9f, -9.0f, 0.7f },
        { 0.37f, 3.7f, 13.0f, -0.6f }, { 0.53f, 5.3f, -16.0f, 1.0f }, { 0.29f, 2.9f, 10.0f, -0.9f },
    };
    // Crossovers are multiples of the oscillator's increment, not frequencies in Hz, so the bands
    // move with the pitch. At an increment of 0.005 cycles per sample the first cut lies at 0.0075
    // of the sample rate and the last at 0.0725. They must stay in rising order, because each band
    // is cut from what the lower ones left.
    constexpr float splitCrossovers[7] { 1.5f, 2.5f, 3.5f, 4.5f, 6.5f, 9.5f, 14.5f };
    constexpr float splitBand0Rate = 0.19f;
    // The square root of two as damping gives each low-pass a Butterworth response, flat up to its
    // cutoff without a resonant peak.
    constexpr float splitDamping = 1.4142f;

    constexpr float busGain = voiceBusGain;

    // The FX lane sends of one output pair; a send of 1e-4 or less adds nothing.
    inline void addLaneSends (float sendA, float sendB, float left, float right, std::array<float, 2>& laneA,
                              std::array<float, 2>& laneB) noexcept
    {
        if (sendA > 1.0e-4f)
        {
            laneA[0] += sendA * left;
            laneA[1] += sendA * right;
        }
        if (sendB > 1.0e-4f)
        {
            laneB[0] += sendB * left;
            laneB[1] += sendB * right;
        }
    }

    // Atomic add built from a compare-exchange loop. When another thread changed the target in
    // between, the failed exchange loads the new value into current and the sum is formed again,
    // so no contribution is lost. Relaxed order is enough because no other data is published
    // through this value.
    void addActivity (std::atomic<float>& target, float value) noexcept
    {
        auto current = target.load (std::memory_order_relaxed);
        while (! target.compare_exchange_weak (current, current + value, std::memory_order_relaxed))
        {
        }
    }
} // namespace

// One step of a state-variable low-pass with trapezoidal integrators; state[0] holds the band
// integrator and state[1] the low one. The caller passes d = 1 / (1 + g * (g + damping)), gd = g *
// d and g2d = g * g * d for a prewarped g. A constant input settles at state { 0, x } and comes
// out as x.
float tptLowpass (std::array<float, 2>& state, float x, float d, float gd, float g2d) noexcept
{
    const float band = d * state[0] + gd * (x - state[1]);
    const float low = state[1] + gd * state[0] + g2d * (x - state[1]);
    state[0] = 2.0f * band - state[0];
    state[1] = 2.0f * low - state[1];
    return low;
}

// Reads a ring delayMs behind writeIndex with linear interpolation. With writeIndex 100, 0.51 ms
// and 48 samples per ms the delay is 24.48, so x is 75.52 and the result takes 0.48 of cell 75 and
// 0.52 of cell 76. A delay of 0 returns the cell at writeIndex, so the caller must write there
// before it reads.
float splitRingRead (const float* ring, int writeIndex, float delayMs, float samplesPerMs) noexcept
{
    const float d = voicemath::clampTo (delayMs * samplesPerMs, 0.0f, 4094.0f);
    float x = static_cast<float> (writeIndex) - d;
    if (x < 0.0f)
        x += static_cast<float> (splitRingLength);
    // A tiny negative x plus the ring length can round up to the length itself. The limit then
    // holds i at the last cell, t becomes 1 and the modulo below picks cell 0, which is the right
    // sample.
    const int i = std::min (static_cast<int> (x), splitRingLength - 1);
    const float t = x - static_cast<float> (i);
    const float a = ring[i];
    const float b = ring[(i + 1) % splitRingLength];
    return a + (b - a) * t;
}

//==============================================================================
namespace
{
    // One sample of a return buffer (a mono return feeds both channels); false
    // when the buffer is missing or too short.
    bool readReturn (const juce::AudioBuffer<float>* buffer, int index, float& left, float& right) noexcept
    {
        if (buffer == nullptr || buffer->getNumChannels() < 1 || index < 0 || index >= buffer->getNumSamples())
            return false;
        left = buffer->getSample (0, index);
        right = buffer->getNumChannels() >= 2 ? buffer->getSample (1, index) : left;
        return true;
    }
} // namespace

// Adds this voice to the buffer in three steps: beginRender plans the block, one of the two render
// paths produces it, endRender publishes peaks and tests for the end of the note. When beginRender
// returns false, endRender must not follow, since the set-up has already cleaned up. The output
// object is built after beginRender because that is where ctx is checked for null.
void BrevalonVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! beginRender (numSamples))
        return;

    VoiceBlockOutput output (outputBuffer, ctx->buses.masterFilter, ctx->buses.directOut, ctx->buses.laneA, ctx->buses.laneB);
    if (stagedRenderApplies())
        renderStaged (output, startSample, numSamples);
    else
        renderPerSample (output, startSample, numSamples);
    endRender();
}

// The working memory is chosen before beginBlock runs; routeSourceRun later writes into it through
// runScratch. False means there is nothing to render: no note, no context, an empty block, or a
// voice that beginBlock has just ended.
bool BrevalonVoice::beginRender (int numSamples, int groupMember) noexcept
{
    if (getCurrentlyPlayingNote() < 0 || ctx == nullptr || numSamples <= 0)
        return false;
    runScratch = &ctx->scratchFor (groupMember);
    return beginBlock (numSamples);
}

void BrevalonVoice::renderPerSample (VoiceBlockOutput& output, int startSample, int numSamples) noexcept
{
    // Idle sources are skipped by renderSample, so their phases and timers can be moved over the
    // whole block up front. Clearing the chains afterwards drops the pointers into this voice, so
    // nothing is stepped twice.
    idleChains.run (numSamples);
    idleChains.clear();
    const double secondsPerSample = 1.0 / std::max (sampleRate, 1.0);
    SampleAccumulators acc;
    for (int i = 0; i < numSamples; ++i)
    {
        const int index = startSample + i;
        // Modulation and return buffers are read at the position in the host buffer, startSample
        // included, not at the loop count.
        currentSample = index;
        acc.clear();
        renderSample (acc);
        finishSample (acc, index, output);

        // 23-24.
        advanceSubPhases (subIncrement);
        secondsSinceStart += secondsPerSample;
    }
}

// Puts currentSample back to -1, the value that stands for no sample position, before finishBlock
// runs its end-of-note test.
void BrevalonVoice::endRender() noexcept
{
    currentSample = -1;
    finishBlock();
}

// Turns the sums of one sample into output. acc.series comes from the filters, whose inputs were
// already scaled by the bus gain, so only the direct share of the sources is scaled here. Note
// effects and the stereo stage act on the series pair alone; the pairs for the other buses bypass
// them and take just the fade gain.
void BrevalonVoice::finishSample (SampleAccumulators& acc, int index, VoiceBlockOutput& output) noexcept
{
    // 17. What the sources send straight to the series lane, at the bus gain.
    float left = acc.series[0] + acc.seriesDirect[0] * busGain;
    float right = acc.series[1] + acc.seriesDirect[1] * busGain;

    // 18. Per-note effect lines; 19. the stereo stage.
    if (noteFxCount > 0)
        runNoteFx (left, right);
    runStereoStage (left, right);

    // 20. Fade-out of a stolen voice.
    if (fadeCountdown > 0)
    {
        --fadeCountdown;
        // The last step sets the gain to exactly 0 instead of subtracting, so rounding leaves no
        // remainder and finishBlock can recognise a finished fade. With a countdown of 4 and a
        // step of 0.25 the gains are 0.75, 0.5, 0.25 and 0, and it stays 0 for the rest of the
        // block.
        fadeGain = fadeCountdown >= 1 ? fadeGain - fadeStep : 0.0f;
    }
    const float gain = fadeGain;

    // 21. Buses (only those something was sent to).
    const auto sent = [] (const std::array<float, 2>& pair) { return pair[0] != 0.0f || pair[1] != 0.0f; };
    if (sent (acc.masterFilter))
        output.masterBus.add (index, acc.masterFilter[0] * gain, acc.masterFilter[1] * gain);
    if (sent (acc.direct))
        output.directBus.add (index, acc.direct[0] * gain, acc.direct[1] * gain);
    if (sent (acc.laneA))
        output.laneABus.add (index, acc.laneA[0] * gain, acc.laneA[1] * gain);
    if (sent (acc.laneB))
        output.laneBBus.add (index, acc.laneB[0] * gain, acc.laneB[1] * gain);

    // 22. Output.
    writeOutput (output, index, left, right, gain);
}

// Adds to the buffer and does not overwrite it, so voices sum. Mono output gets the average of
// left and right, and channels beyond the second get the same average. An index outside the
// block's length writes nothing.
void BrevalonVoice::writeOutput (VoiceBlockOutput& output, int index, float left, float right, float gain) noexcept
{
    if (index >= 0 && index < output.length)
    {
        if (output.channels >= 2)
        {
            output.out[0][index] += left * gain;
            output.out[1][index] += right * gain;
            for (int c = 2; c < output.channels; ++c)
                output.buffer.getWritePointer (c)[index] += (left + right) * gain * 0.5f;
        }
        else if (output.channels == 1)
        {
            output.out[0][index] += (left + right) * gain * 0.5f;
        }
    }
}

// Prepares all that the sample loop relies on, in an order where later steps use the results of
// earlier ones. It returns false when the voice has nothing left to sound; the note is then
// already cleared.
bool BrevalonVoice::beginBlock (int numSamples) noexcept
{
    // 2. This render's parameter cache stamp.
    if (ctx->parameterCache != nullptr)
    {
        auto& cache = *ctx->parameterCache;
        // A non-zero passStamp is shared by the voices rendered in one pass, which lets them reuse
        // cached parameters and the block set-up of the first voice. Without one the voice draws a
        // stamp of its own.
        cacheStamp = cache.passStamp != 0 ? cache.passStamp : cache.nextStamp();
        cacheEnabled = true;
    }
    else
    {
        cacheStamp = 0;
        cacheEnabled = false;
    }
    currentSample = -1;

    // 3. Note settings.
    rebuildRouteFlags();
    transposition = transpositionSemitones();
    currentFrequency = noteFrequency();
    updateTrackers();
    updateZones();
    setupOscillators (currentFrequency, static_cast<float> (sampleRate), globalBlockValue (voicedest::pitch), false, false);
    buildEnvelopes();

    // 4. Choices of the block, and the parameters read per sample.
    readFilterChoices();
    prepareBlockParameters();
    for (size_t i = 0; i < oscillators.size(); ++i)
    {
        const auto& refs = ctx->oscillators[i];
        auto& o = oscillators[i];
        o.xmodSource = refs.xmodSource != nullptr ? choiceIndexFromNormalised (rawValue (refs.xmodSource, 0.0f), 3) : 0;
        o.morphType = refs.morphType != nullptr ? choiceIndexFromNormalised (rawValue (refs.morphType, 0.0f), 19) : 0;
        // A pool that ran dry is asked again once per block, not once per sample.
        o.split.acquireFailed = false;
    }
    for (size_t n = 0; n < noises.size(); ++n)
    {
        const auto& refs = ctx->noises[n];
        auto& source = noises[n];
        source.type = refs.type != nullptr ? choiceIndexFromNormalised (rawValue (refs.type, 0.0f), noiseTypeCount) : 0;
        source.burst = noise::burstSettings (source.type);
    }

    // 6. Nothing left to hear. An effect line that still rings keeps the voice as
    //    the end-of-note test did, so its tail is not cut at the next block.
    if (! isAnySourceSounding() && ! hasFilterTail() && ! hasEffectTail())
    {
        // A false result means finishBlock will not run for this block, so buffers, cache flag and
        // note are released here.
        releaseBorrowedBuffers();
        cacheEnabled = false;
        clearCurrentNote();
        return false;
    }

    // 7-8. Pitch: per sample only when something moves it.
    blockPitch = globalBlockValue (voicedest::pitch);
    perSamplePitch = destinationHasRoutes (voicedest::pitch);
    for (int i = 0; i < 3 && ! perSamplePitch; ++i)
    {
        const auto& refs = ctx->oscillators[(size_t) i];
        // The normalised depth maps to -24 to 24 with 0.5 as zero. A setting of 0.6 gives 4.8 and
        // forces per-sample pitch, while 0.50001 gives about 0.0005, under the limit, and leaves
        // the pitch fixed for the block.
        perSamplePitch = destinationHasRoutes (voicedest::oscPitch (i))
                         || std::abs (48.0f * clampUnit (rawValue (refs.pitchEnv, 0.5f)) - 24.0f) >= 0.001f;
    }
    if (! perSamplePitch)
        updateOscillatorPitch();

    // 9. Envelopes that nothing hears or reads advance once for the block.
    planEnvelopes (numSamples);

    // 10. Source-level peak, per-note effect lines and the block's routing.
    blockSourcePeak = 0.0f;
    // The order of these calls matters. prepareRouting expands what planRoutes collected, and
    // planFilterFeeds needs both that plan and the idle flags from planIdleSources.
    configureNoteFx();
    planRoutes();
    prepareRouting();
    planIdleSources (numSamples);
    planFilterFeeds();
    return true;
}

// Finds the oscillators and noise sources that need no per-sample render in this block and
// arranges for their phases and timers to run on, so a source switched on later continues where it
// would have been. Its flags are read by renderSample and planFilterFeeds.
void BrevalonVoice::planIdleSources (int numSamples) noexcept
{
    // The chains are stepped by the render, chunk by chunk beside its other
    // chains in the staged render, for the whole block at its start otherwise.
    auto& chains = idleChains;
    chains.clear();

    // An oscillator that is off renders nothing; its phases still run. With
    // glide, per-sample pitch, hard sync, a smoothing phase offset, a neighbour
    // reading it or a slot that waits or de-clicks, it keeps the per-sample path.
    const bool hardSync = switchOn (ctx->oscillators[1].hardSync, false);
    const bool perSampleGlide = glideActive || portaAlwaysOn;
    for (int i = 0; i < 3; ++i)
    {
        auto& o = oscillators[(size_t) i];
        // xmodSource 1 reads the next oscillator in the ring of three and 2 the one before.
        // Oscillator 0 is therefore still needed when oscillator 1 has source 2 or oscillator 2
        // has source 1. Hard sync concerns the first two oscillators, so neither may be idle while
        // it is on.
        bool idle = ! oscillatorBlock[(size_t) i].on && oscillators[(size_t) ((i + 1) % 3)].xmodSource != 2
                    && oscillators[(size_t) ((i + 2) % 3)].xmodSource != 1 && ! perSampleGlide && ! perSamplePitch
                    && ! (hardSync && i < 2) && ! o.phaseSmoother.isSmoothing()
                    && ! (std::abs (o.phaseSmoother.getTargetValue() - o.lastSmoothedPhase) > 1.0e-9f);
        for (int a = 0; a < o.activeCount && idle; ++a)
        {
            const auto& slot = o.slots[o.activeSlots[(size_t) a]];
            idle = ! slot.waiting && slot.declickX == 0.0f;
        }
        oscillatorIdleForBlock[(size_t) i] = idle;
        if (! idle)
            continue;

        // What the per-sample render leaves in an idle oscillator.
        o.level = 0.0f;
        // With active false the output stage, the ring product and the routing pass this
        // oscillator by. Zeroing lastMono matters as well, because it is copied into the
        // cross-modulation sources at each sample.
        o.active = false;
        o.outMono = o.outLeft = o.outRight = 0.0f;
        o.lastMono = 0.0f;
        for (int a = 0; a < o.activeCount; ++a)
        {
            auto& slot = o.slots[o.activeSlots[(size_t) a]];
            // An oscillator with glide was excluded above, so its ratio is 1, the same value
            // renderSample takes without glide. The product is formed in float and widened
            // afterwards.
            const auto step = static_cast<double> (1.0f * slot.increment);
            // The chain table has a fixed size. Phases beyond it are moved to the end of the block
            // right here: countedPhase gets the first try, and when it declines, the loop below
            // steps sample by sample. Either way a phase is advanced once for the block.
            if (chains.phaseCount < IdleChains::maxPhases)
            {
                chains.phases[chains.phaseCount] = &slot.phase;
                chains.phaseSteps[chains.phaseCount++] = step;
                continue;
            }
            if (IdleChains::countedPhase (slot.phase, step, numSamples))
                continue;
            double phase = slot.phase;
            for (int n = 0; n < numSamples; ++n)
            {
                phase += step;
                // A phase runs in cycles and wraps at 1, so 0.9 plus a step of 0.25 becomes 0.15.
                if (phase >= 1.0)
                    phase = voicemath::fraction (phase);
            }
            slot.phase = phase;
        }
    }

    // A noise source that is off, whose envelope nothing reads and whose burst
    // rate is constant for the block only runs its burst timer.
    for (int n = 0; n < 3; ++n)
    {
        const auto& block = noiseBlock[(size_t) n];
        // All four conditions are needed. An envelope that something reads, a rate that moves
        // within the block or a synced rate requires renderNoise even when the source itself is
        // off.
        const bool idle = ! block.on && noiseEnvelopeSkipped[(size_t) n] && ! block.rate.perSample && ! block.synced;
        noiseIdleForBlock[(size_t) n] = idle;
        if (! idle)
            continue;

        // advanceNoiseTimer for the whole block, with the block's rate and step
        // taken once (the same numbers every sample would compute).
        auto& source = noises[(size_t) n];
        const auto sr = static_cast<float> (std::max (sampleRate, 1.0));
        double step = 0.0;
        if (! block.oneShot)
        {
            const float a = block.rate.value;
            // The power is costly, so it is taken again only when the rate value changed;
            // lastRateValue and rate must be updated together.
            if (a != source.lastRateValue)
            {
                source.lastRateValue = a;
                // Exponential map to restarts per second: 0 gives 0.25, 0.5 about 11.2 and 1 gives
                // 500. Divided by the sample rate it becomes the amount the timer loses per
                // sample. A one-shot source keeps a step of 0, so its timer stands still.
                source.rate = 0.25 * std::pow (2000.0, static_cast<double> (a));
            }
            step = source.rate / static_cast<double> (sr);
        }
        // Either the type can start new bursts or a channel still holds a decay from earlier. In
        // both cases the burst state changes from sample to sample and cannot be left to the
        // simple timer chain.
        bool bursting = source.burst.d1 > 0.0f;
        for (const auto& channel : source.channels)
            bursting = bursting || channel.e1 != 0.0f || channel.e2 != 0.0f || channel.e3 != 0.0f;
        if (! bursting)
        {
            // A type without bursts and nothing decaying: stepBurst only restarts
            // the timer when it has run out.
            chains.timers[chains.timerCount] = &source.burstTimer;
            chains.timerSteps[chains.timerCount++] = step;
        }
        else
        {
            double timer = source.burstTimer;
            for (int k = 0; k < numSamples; ++k)
            {
                source.stepBurst (timer, sr);
                if (! block.oneShot)
                    timer -= step;
            }
            source.burstTimer = timer;
        }
    }
}

// Decides whether a parameter may be read once for the block. Where perSample is set, value is
// only a 0 to fill the field and the parameter has to be fetched through read; otherwise value
// holds the clamped result for the whole block.
void BrevalonVoice::prepareParameter (BlockParameter& p, int destination, ParameterPointer pointer, float fallback) noexcept
{
    p.destination = static_cast<int16_t> (destination);
    p.pointer = pointer;
    p.fallback = fallback;
    // Without a cache a parameter is read afresh every sample; with routes it moves.
    const bool routed = ctx->destinationRouted == nullptr
                        || (destination >= 0 && destination < voiceDestinationCount && ctx->destinationRouted[destination] != 0);
    p.perSample = ! cacheEnabled || routed || routeKinds[(size_t) destination] != 0;
    p.value = p.perSample ? 0.0f : clampUnit (cachedParameter (destination, pointer, fallback));
}

void BrevalonVoice::prepareBlockParameters() noexcept
{
    // Within one render stamp every voice takes the same values here: the
    // parameters through the shared cache, the perSample flags from the shared
    // routes (destinationRouted, routeKinds). The first voice takes them, the
    // others copy them.
    ParameterCache* cache = cacheEnabled ? ctx->parameterCache : nullptr;
    // The stamp guards the owner pointer: it is followed only when it was stored under this very
    // stamp. A voice that finds itself as owner takes the values anew instead of copying from
    // itself.
    if (cache != nullptr && cache->blockSetupStamp == cacheStamp && cache->blockSetupOwner != nullptr
        && cache->blockSetupOwner != this)
    {
        copyBlockParameters (*cache->blockSetupOwner);
        return;
    }

    // Taken once ahead of the loop, as the limit is the same for the three oscillators.
    const int oversamplingLimit = oscillatorOversamplingLimit();
    for (int i = 0; i < 3; ++i)
    {
        auto& b = oscillatorBlock[(size_t) i];
        const auto& refs = ctx->oscillators[(size_t) i];
        prepareParameter (b.vel, voicedest::oscVel (i), refs.vel, 1.0f);
        prepareParameter (b.level, voicedest::oscLevel (i), refs.level, 0.0f);
        prepareParameter (b.position, voicedest::oscPosition (i), refs.position, 0.5f);
        prepareParameter (b.morphAmount, voicedest::oscMorph (i), refs.morphAmount, 0.0f);
        prepareParameter (b.morphRate, voicedest::oscMorphRate (i), refs.morphRate, 0.0f);
        prepareParameter (b.morphWidth, voicedest::oscMorphWidth (i), refs.morphWidth, 0.0f);
        prepareParameter (b.xmodDepth, voicedest::oscXmodDepth (i), refs.xmodDepth, 0.0f);
        prepareParameter (b.filterMix, voicedest::oscFilterMix (i), refs.filterMix, 0.0f);
        prepareParameter (b.filterCutoff, voicedest::oscFilterCutoff (i), refs.filterCutoff, 1.0f);
        prepareParameter (b.pan, voicedest::oscPan (i), refs.pan, 0.5f);
        b.on = switchOn (refs.on, true);
        b.inverted = switchOn (refs.polarity, false);
        b.amplitudeCross = switchOn (refs.xmodDest, false);
        b.split = rawValue (refs.split, 0.0f);
        b.oversamplingLimit = oversamplingLimit;
    }
    for (int slot = 0; slot < voiceSourceSlotCount; ++slot)
    {
        auto& b = sourceBlock[(size_t) slot];
        for (int f = 0; f < 3; ++f)
            prepareParameter (b.filterRoute[(size_t) f], voicedest::sourceFilterRoute (slot, f),
                              ctx->sourceFilterRoutes[(size_t) slot][(size_t) f], 0.0f);
        prepareParameter (b.sendA, voicedest::sourceFxSendA (slot), ctx->fxSendA[(size_t) slot], 0.0f);
        prepareParameter (b.sendB, voicedest::sourceFxSendB (slot), ctx->fxSendB[(size_t) slot], 0.0f);
    }
    for (int n = 0; n < 3; ++n)
    {
        auto& b = noiseBlock[(size_t) n];
        const auto& refs = ctx->noises[(size_t) n];
        prepareParameter (b.rate, voicedest::noiseRate (n), refs.rate, 0.6042f);
        prepareParameter (b.vel, voicedest::noiseVel (n), refs.vel, 1.0f);
        prepareParameter (b.level, voicedest::noiseLevel (n), refs.level, 0.0f);
        prepareParameter (b.width, voicedest::noiseWidth (n), refs.width, 0.0f);
        prepareParameter (b.freq, voicedest::noiseFreq (n), refs.freq, 0.5f);
        b.on = switchOn (refs.on, true);
        b.oneShot = switchOn (refs.oneshot, false);
        b.synced = switchOn (refs.sync, false);
    }
    for (int f = 0; f < 3; ++f)
    {
        auto& b = filterBlock[(size_t) f];
        const auto& refs = ctx->filters[(size_t) f];
        prepareParameter (b.amount, voicedest::filterAmount (f), refs.amount, 0.5f);
        prepareParameter (b.sendA, voicedest::filterFxSendA (f), refs.fxSendA, 0.0f);
        prepareParameter (b.sendB, voicedest::filterFxSendB (f), refs.fxSendB, 0.0f);
    }
    prepareParameter (ringLevelParameter, voicedest::ringLevel, ctx->ringLevel, 0.0f);
    prepareParameter (stereoWidthParameter, voicedest::stereoWidth, ctx->stereo.width, 0.5f);
    prepareParameter (stereoBalanceParameter, voicedest::stereoBalance, ctx->stereo.balance, 0.5f);
    prepareParameter (stereoDecorrelationParameter, voicedest::stereoDecorrelation, ctx->stereo.decorrelation, 0.0f);
    prepareParameter (portaAmountParameter, voicedest::portaAmount, ctx->voice.portaAmount, 0.0f);
    portaAlwaysOn = switchOn (ctx->voice.portaAlways, false);
    sampleHoldsEnabled = false;
    for (const auto& hold : ctx->sampleHolds)
        sampleHoldsEnabled = sampleHoldsEnabled || hold.enabled != 0;
    prepareParameter (subVelParameter, voicedest::subVel, ctx->pitchVelocity.subVel, 1.0f);
    if (cache != nullptr)
    {
        // The voice registers itself last, when its fields are complete, so a voice that copies
        // from it finds a full set. Without a cache there is no sharing and nothing is registered.
        cache->blockSetupOwner = this;
        cache->blockSetupStamp = cacheStamp;
    }
}

void BrevalonVoice::copyBlockParameters (const BrevalonVoice& from) noexcept
{
    // What prepareBlockParameters sets, and nothing a voice keeps of its own
    // (an oscillator's modulator increment and the rate it was taken for).
    for (size_t i = 0; i < oscillatorBlock.size(); ++i)
    {
        auto& b = oscillatorBlock[i];
        // Assigning the whole struct would overwrite these two, so they are saved first and put
        // back. An increment paired with another voice's rate value would look up to date while it
        // is not.
        const float rate = b.morphRateValue;
        const float increment = b.modulatorIncrement;
        b = from.oscillatorBlock[i];
        b.morphRateValue = rate;
        b.modulatorIncrement = increment;
    }
    // A field that prepareBlockParameters sets outside these arrays must also be copied in the
    // list below, or voices after the first would keep its value from an earlier block.
    sourceBlock = from.sourceBlock;
    noiseBlock = from.noiseBlock;
    filterBlock = from.filterBlock;
    ringLevelParameter = from.ringLevelParameter;
    stereoWidthParameter = from.stereoWidthParameter;
    stereoBalanceParameter = from.stereoBalanceParameter;
    stereoDecorrelationParameter = from.stereoDecorrelationParameter;
    portaAmountParameter = from.portaAmountParameter;
    portaAlwaysOn = from.portaAlwaysOn;
    sampleHoldsEnabled = from.sampleHoldsEnabled;
    subVelParameter = from.subVelParameter;
}

// Takes the filter settings that hold for the block and marks the slots so that coefficients are
// renewed. Rates that depend on the note, such as the key offset, are worked out here as well.
void BrevalonVoice::readFilterChoices() noexcept
{
    for (int f = 0; f < 3; ++f)
    {
        const auto& refs = ctx->filters[(size_t) f];
        filterModelIndices[(size_t) f] = refs.type != nullptr ? choiceIndexFromNormalised (rawValue (refs.type, 0.0f), filterModelCount) : 0;
        // The four slopes "12 dB" .. "48 dB" run one to four stages.
        const int slopeStages = (refs.slope != nullptr ? choiceIndexFromNormalised (rawValue (refs.slope, 0.0f), 4) : 0) + 1;
        filterStageCounts[(size_t) f] = filters::stageCount (filterModelIndices[(size_t) f], slopeStages);
        // Key tracking in octaves relative to note 60. The control runs from -1 to 1 with 0.5 as
        // none: at full setting note 72 gives 1 and note 48 gives -1, and at the lowest setting
        // the signs are reversed.
        filterKeyOffsets[(size_t) f] = refs.key != nullptr
                                           ? (2.0f * clampUnit (rawValue (refs.key, 0.5f)) - 1.0f)
                                                 * static_cast<float> (noteNumber - 60) / 12.0f
                                           : 0.0f;
        // (Read afresh each render: a renewal left out as still must have
        // taken this render's key offset.)
        filterSlots[(size_t) f].stillStamp = 0;
        filterOn[(size_t) f] = switchOn (refs.on, false);

        // Character and drive move with their block modulation only, unless a
        // per-voice route reaches them.
        const int cd = voicedest::filterCharacter (f);
        const int dd = voicedest::filterDrive (f);
        // Here -1 stands for no block value, set when a per-voice route moves the parameter. The
        // -1 passed as last argument is something else: the sample position of a block-level read.
        filterBlockCharacter[(size_t) f] = routeKinds[(size_t) cd] != 0
                                               ? -1.0f
                                               : modulatedParameter (cd, refs.character, 0.0f, -1);
        filterBlockDrive[(size_t) f] = routeKinds[(size_t) dd] != 0
                                           ? -1.0f
                                           : modulatedParameter (dd, refs.drive, 0.0f, -1);
        // As with the split rings, a pool that had no buffer is asked again once per block.
        filterSlots[(size_t) f].combAcquireFailed = false;

        // The renewal's controls are taken again at the block's first renewal.
        filterRenewalControls[(size_t) f].stamp = 0;
    }
    filterOversampling = generalOversampling();
}

// Translates the active graph into small tables that the sample loop can walk without looking at
// module numbers. Modules 0-6 are sources and 7-9 filters; forward routes, feedback and bus
// returns go to separate tables because they are read at different moments of a sample.
void BrevalonVoice::planRoutes() noexcept
{
    auto& plan = routes;
    plan.sourceToFilter = {};
    plan.sourceDirect = {};
    plan.filterTargets = {};
    plan.feedbackCount = 0;
    plan.returnCount = 0;
    plan.fromGraph = ctx->graph != nullptr;

    if (ctx->graph == nullptr)
    {
        // No graph: every source goes straight to the series lane.
        plan.sourceDirect.fill (RoutePlan::toSeries);
        // The filters keep a plain order although nothing is routed to them, since both route
        // tables stay empty here.
        plan.filterOrder = { 0, 1, 2 };
        plan.filterOrderCount = 3;
        return;
    }

    const GraphRender& graph = ctx->graph->active();
    // The count comes from outside this method and is limited to the array, so a wrong count
    // cannot lead past its end.
    const int count = std::clamp (static_cast<int> (graph.count), 0, static_cast<int> (graph.routes.size()));
    const auto sourceSlotOf = [] (int module)
    {
        // Modules 0-2 are the oscillators (slots 0, 2, 4), 3-5 the noises (1, 3, 5), 6 the sub.
        return module < 3 ? 2 * module : (module < 6 ? 2 * (module - 3) + 1 : 6);
    };

    for (int r = 0; r < count; ++r)
    {
        const auto& route = graph.routes[(size_t) r];
        const int from = route.from;
        const int to = route.to;
        if (from >= 0 && from <= 6)
        {
            const int slot = sourceSlotOf (from);
            // Routes into a filter are counted, and routeSource adds the signal once per route, so
            // two parallel routes double it. The direct destinations below are bits, where a
            // repeated route changes nothing.
            if (to >= 7 && to <= 9)
                ++plan.sourceToFilter[(size_t) slot][(size_t) (to - 7)];
            else if (to == 10)
                plan.sourceDirect[(size_t) slot] |= RoutePlan::toSeries;
            else if (to == 13)
                plan.sourceDirect[(size_t) slot] |= RoutePlan::toMasterFilter;
            else if (to == 14)
                plan.sourceDirect[(size_t) slot] |= RoutePlan::toOutput;
        }
        else if (from >= 7 && from <= 9)
        {
            const int f = from - 7;
            // A backward route closes a loop, so it takes the filter's output of the previous
            // sample and is kept apart from the forward targets. Only routes from filter to filter
            // with a positive amount are stored, and those that no longer fit the table are
            // dropped.
            if (route.backward)
            {
                if (to >= 7 && to <= 9 && route.amount > 0.0f && plan.feedbackCount < (int) plan.feedback.size())
                    plan.feedback[(size_t) plan.feedbackCount++] = { static_cast<int8_t> (f), static_cast<int8_t> (to - 7), route.amount };
                continue;
            }
            // The series lane is the default, so module 10 needs no branch of its own and a number
            // not listed below lands there too.
            int target = RoutePlan::seriesTarget;
            if (to >= 7 && to <= 9)
                target = to - 7;
            else if (to == 11)
                target = RoutePlan::laneATarget;
            else if (to == 12)
                target = RoutePlan::laneBTarget;
            else if (to == 13)
                target = RoutePlan::masterTarget;
            else if (to == 14)
                target = RoutePlan::outputTarget;
            auto& n = plan.filterTargets[(size_t) f][(size_t) target];
            // The count stops at 255; without the limit the next route would wrap the byte to 0
            // and remove them all.
            n = static_cast<uint8_t> (std::min (n + 1, 255));
        }
        else if (from >= 10 && from <= 14 && to >= 7 && to <= 9)
        {
            float gain = 1.0f;
            if (route.closesCycle)
            {
                // Written as a negated comparison so that a NaN amount is rejected along with zero
                // and negative ones. A return that closes no cycle keeps the gain of 1.
                if (! (route.amount > 0.0f))
                    continue;
                gain = route.amount;
            }
            // Code 1 is the return of lane A and 2 that of lane B. Modules 10, 13 and 14 share
            // code 0, the series return; applyFilterInputs decodes these numbers.
            const int8_t buffer = from == 11 ? 1 : (from == 12 ? 2 : 0);
            if (plan.returnCount < (int) plan.returns.size())
                plan.returns[(size_t) plan.returnCount++] = { buffer, static_cast<int8_t> (to - 7), gain };
        }
    }

    // Takes the filters out of the graph's module order, skipping other modules and repeats, so
    // the list holds at most three distinct filters. A filter the graph does not list is not run.
    plan.filterOrderCount = 0;
    const int orderCount = std::clamp (static_cast<int> (graph.orderCount), 0, static_cast<int> (graph.order.size()));
    for (int k = 0; k < orderCount && plan.filterOrderCount < 3; ++k)
    {
        const int module = graph.order[(size_t) k];
        if (module < 7 || module > 9)
            continue;
        bool seen = false;
        for (int j = 0; j < plan.filterOrderCount; ++j)
            seen = seen || plan.filterOrder[(size_t) j] == module - 7;
        if (! seen)
            plan.filterOrder[(size_t) plan.filterOrderCount++] = static_cast<int8_t> (module - 7);
    }
}

void BrevalonVoice::planFilterFeeds() noexcept
{
    // Sources that add nothing in this block: an oscillator idle for the
    // block (which is not active), a noise source idle for the block, a sub
    // that does not sound.
    for (int k = 0; k < 3; ++k)
    {
        // Oscillators sit in the even slots and noises in the odd ones, the same layout planRoutes
        // uses for its source slots.
        sourceSilent[(size_t) (2 * k)] = oscillatorIdleForBlock[(size_t) k];
        sourceSilent[(size_t) (2 * k + 1)] = noiseIdleForBlock[(size_t) k];
    }
    // This must stay the same test as the one before renderSub in renderSample; otherwise a filter
    // could count as unfed while the sub still plays into it.
    sourceSilent[6] = ! (sub.on && sub.level > 1.0e-4f);

    const auto& plan = routes;
    for (size_t f = 0; f < 3; ++f)
    {
        // Fed means that a path exists, not that signal arrives. Route amounts are not looked at,
        // so a route with amount 0 still counts, and so does one from a filter that is itself
        // unfed. The flag can thus be true for a silent filter but is not false for one with a
        // listed path from a source that sounds.
        bool fed = false;
        for (size_t s = 0; s < plan.sourceToFilter.size(); ++s)
            fed = fed || (plan.sourceToFilter[s][f] != 0 && ! sourceSilent[s]);
        for (size_t g = 0; g < plan.filterTargets.size(); ++g)
            fed = fed || plan.filterTargets[g][f] != 0;
        for (int i = 0; i < plan.feedbackCount; ++i)
            fed = fed || plan.feedback[(size_t) i].to == (int) f;
        for (int i = 0; i < plan.returnCount; ++i)
            fed = fed || plan.returns[(size_t) i].to == (int) f;
        filterFed[f] = fed;
    }
}

// Computes one sample from sources to filters and leaves the sums in acc for finishSample. Sources
// have to be routed before the filters run, because their contributions are the filter inputs.
void BrevalonVoice::renderSample (SampleAccumulators& acc) noexcept
{
    // 2-3. Per-voice random sources and envelopes.
    if (sampleHoldsEnabled)
        stepRandoms();
    for (int e = 0; e < 8; ++e)
        if (modEnvelopeRuns[(size_t) e])
            stepEnvelope (e);
    for (int i = 0; i < 3; ++i)
        if (! skipFlags[(size_t) i])
            stepEnvelope (firstOscillatorEnvelope + i);
    if (! skipFlags[(size_t) skipSub])
        stepEnvelope (subEnvelope);

    // 4. Oscillator pitch.
    if (perSamplePitch)
        updateOscillatorPitch();

    // 5. Glide and the pitch factor of the sub.
    const float glide = glideActive || portaAlwaysOn ? glideRatio() : 1.0f;
    // The block's pitch value went into the increments in beginBlock, so only the difference is
    // applied here. It counts in octaves: a difference of 1 doubles the sub's increment, and 0
    // skips the power.
    const float pitchExponent = destinationModulation (voicedest::pitch, currentSample) - blockPitch;
    const float pitchFactor = pitchExponent == 0.0f ? 1.0f : std::exp2 (pitchExponent);
    subIncrement = glide * sub.baseIncrement * pitchFactor;

    // 7. Oscillators; each reads its neighbours' outputs of the previous sample.
    const std::array<float, 3> crossSources { oscillators[0].lastMono, oscillators[1].lastMono, oscillators[2].lastMono };
    // The outputs were copied before this loop, so oscillator 1 does not hear oscillator 0 one
    // sample earlier than oscillator 0 hears it.
    for (int i = 0; i < 3; ++i)
        if (! oscillatorIdleForBlock[(size_t) i])
            renderOscillator (i, glide, crossSources);

    // 8. Output stage of the active oscillators.
    for (int i = 0; i < 3; ++i)
        if (oscillators[(size_t) i].active)
            runOutputStage (i, firstSlotIncrement (i));

    // 9. Ring modulation and routing of the oscillators.
    updateRingGains (read (ringLevelParameter));
    for (int i = 0; i < 3; ++i)
    {
        const auto& o = oscillators[(size_t) i];
        if (! o.active)
            continue;
        // Ring modulation fades between the first two oscillators and their product along a
        // quarter circle; the third oscillator is not part of it and keeps full level.
        const float scale = i < 2 ? ringCos : 1.0f;
        routeSource (2 * i, o.outLeft * scale, o.outRight * scale, acc);
    }
    // The product is sent through slot 0, so it takes the filter amounts, gains and sends of the
    // first oscillator and counts towards that slot's peak.
    if (ringSin > 0.0f && oscillators[0].active && oscillators[1].active)
        routeSource (0, oscillators[0].outLeft * oscillators[1].outLeft * ringSin,
                     oscillators[0].outRight * oscillators[1].outRight * ringSin, acc);

    // 10. Hard sync of oscillator 2 to oscillator 1.
    applyHardSync (glide);
    wrapFlags = {};

    // 11. Sub.
    if (sub.on && sub.level > 1.0e-4f)
        renderSub (subIncrement, acc);

    // 12. Noise sources.
    for (int n = 0; n < 3; ++n)
        if (! noiseIdleForBlock[(size_t) n])
            renderNoise (n, acc);

    // 13. Filter envelopes.
    for (int f = 0; f < 3; ++f)
        if (! skipFlags[(size_t) (skipFilterBase + f)])
            stepEnvelope (firstFilterEnvelope + f);

    // 14-16. Filters.
    runFilters (acc);
}

// Completes the filter inputs before the first filter runs. The gain has to come ahead of the
// feedback: filter outputs already carry it from their own inputs, and scaling them again would
// weaken the loop.
void BrevalonVoice::applyFilterInputs (SampleAccumulators& acc) noexcept
{
    // 14. The bus gain on what the sources feed into the filters.
    for (auto& input : acc.filterInputs)
    {
        input[0] *= busGain;
        input[1] *= busGain;
    }

    // 15. Feedback between filters and from the returns of the buses.
    const auto& plan = routes;
    for (int r = 0; r < plan.feedbackCount; ++r)
    {
        const auto& route = plan.feedback[(size_t) r];
        const auto& last = filterLastOutputs[(size_t) route.from];
        auto& input = acc.filterInputs[(size_t) route.to];
        // The hyperbolic tangent holds the contribution between -1 and 1, so feedback cannot grow
        // without bound. An amount of 0.5 on an output of 1 adds tanh(0.8), about 0.66.
        // filterLastOutputs still holds the previous sample here, since distributeFilter has not
        // run yet.
        input[0] += std::tanh (route.amount * last[0] * 1.6f);
        input[1] += std::tanh (route.amount * last[1] * 1.6f);
    }
    for (int r = 0; r < plan.returnCount; ++r)
    {
        const auto& route = plan.returns[(size_t) r];
        const juce::AudioBuffer<float>* buffer = route.buffer == 1 ? ctx->buses.laneAReturn
                                                 : (route.buffer == 2 ? ctx->buses.laneBReturn : ctx->buses.seriesReturn);
        float left = 0.0f;
        float right = 0.0f;
        // A missing or short return buffer counts as silence for this route, and the remaining
        // routes are still added.
        if (! readReturn (buffer, currentSample, left, right))
            continue;
        auto& input = acc.filterInputs[(size_t) route.to];
        input[0] += std::tanh (route.gain * left * 1.6f);
        input[1] += std::tanh (route.gain * right * 1.6f);
    }
}

void BrevalonVoice::runFilters (SampleAccumulators& acc) noexcept
{
    applyFilterInputs (acc);
    const auto& plan = routes;

    // 16. Filters in the graph's order. A slot that is off passes its input on;
    //     a slot whose input and tail are silent is not run.
    for (int k = 0; k < plan.filterOrderCount; ++k)
    {
        const int f = plan.filterOrder[(size_t) k];
        auto& slot = filterSlots[(size_t) f];
        // The input is taken when the filter's turn comes, not before the loop, because filters
        // earlier in the order may have added their output to it.
        float left = acc.filterInputs[(size_t) f][0];
        float right = acc.filterInputs[(size_t) f][1];
        const bool silentInput = left == 0.0f && right == 0.0f;
        const bool on = filterOn[(size_t) f];
        // Clearing the tail of a filter that is off keeps it from running on silent input when it
        // is switched on again.
        if (! on)
            slot.tail = 0.0f;
        // A filter on silent input keeps running until its tail has fallen to 1e-5. After that one
        // more pass reaches distributeFilter with zeros, which clears filterLastOutputs; without
        // it the feedback routes would repeat the last value for good. Only then is the filter
        // skipped.
        if (on && (! silentInput || slot.tail > 1.0e-5f))
            processFilter (f, left, right);
        else if (silentInput && filterLastOutputs[(size_t) f][0] == 0.0f && filterLastOutputs[(size_t) f][1] == 0.0f)
            continue; // silent in and silent out: nothing to distribute
        distributeFilter (f, left, right, acc);
    }
}

// Applies the filter's output gains, remembers the result for feedback and adds it to the lane
// sends and to the filter's targets.
void BrevalonVoice::distributeFilter (int f, float left, float right, SampleAccumulators& acc) noexcept
{
    if (ctx->sourceGains != nullptr)
    {
        // The gain table holds the sources first, left then right, and after them the filters:
        // 14-16 for left and 17-19 for right.
        left *= ctx->sourceGains[14 + f];
        right *= ctx->sourceGains[17 + f];
    }
    // Stored before the early return, so that silence is remembered too.
    filterLastOutputs[(size_t) f] = { left, right };
    if (left == 0.0f && right == 0.0f)
        return;

    auto& peak = filterPeaks[(size_t) f];
    peak = std::max (peak, std::max (std::abs (left), std::abs (right)));

    const auto& routing = filterRouting[(size_t) f];
    if (routing.constant)
    {
        addLaneSends (routing.sendA, routing.sendB, left, right, acc.laneA, acc.laneB);
    }
    else
    {
        const auto& block = filterBlock[(size_t) f];
        // The first send is read into a local so that it is fetched before the second; C++ leaves
        // the order of function arguments open.
        const float sendA = read (block.sendA);
        addLaneSends (sendA, read (block.sendB), left, right, acc.laneA, acc.laneB);
    }

    // Every route of the graph from this filter, in target order (filters, lane
    // A, lane B, master filter, output, series lane), each as often as it is there.
    std::array<float, 2>* pairs[8] { &acc.filterInputs[0], &acc.filterInputs[1], &acc.filterInputs[2], &acc.laneA,
                                     &acc.laneB, &acc.masterFilter, &acc.direct, &acc.series };
    for (int k = 0; k < routing.targetCount; ++k)
    {
        auto& pair = *pairs[routing.targets[(size_t) k]];
        pair[0] += left;
        pair[1] += right;
    }
}

// Works out which sources and filters have fixed amounts and sends for the block. Those take the
// short path through routeSourceConstant or the stored sends, while the others have their
// parameters read at each sample.
void BrevalonVoice::prepareRouting() noexcept
{
    for (int slot = 0; slot < voiceSourceSlotCount; ++slot)
    {
        auto& r = sourceRouting[(size_t) slot];
        const auto& block = sourceBlock[(size_t) slot];
        const uint8_t direct = routes.sourceDirect[(size_t) slot];
        r.constant = ! block.sendA.perSample && ! block.sendB.perSample;
        float filterSum = 0.0f;
        for (int f = 0; f < 3 && r.constant; ++f)
        {
            const uint8_t times = routes.sourceToFilter[(size_t) slot][(size_t) f];
            // An amount matters for two reasons: it feeds a connected filter, or it lowers the
            // direct share. Where neither applies it is not looked at, so a moving amount without
            // effect does not force the per-sample path.
            if (times == 0 && (direct == 0 || ! routes.fromGraph))
                continue;
            const auto& amount = block.filterRoute[(size_t) f];
            r.constant = ! amount.perSample;
            r.amounts[(size_t) f] = amount.value;
            filterSum += amount.value;
        }
        if (! r.constant)
            continue;
        // With amounts of 0.3 and 0.2 the direct share is 0.5. Amounts of 0.7 and 0.6 sum to 1.3,
        // are limited to 1 and leave a share of 0, though both filters still get their full
        // amounts.
        r.share = 1.0f - voicemath::clampTo (filterSum, 0.0f, 1.0f);
        r.sendA = block.sendA.value;
        r.sendB = block.sendB.value;
    }
    for (int f = 0; f < 3; ++f)
    {
        auto& r = filterRouting[(size_t) f];
        const auto& block = filterBlock[(size_t) f];
        r.constant = ! block.sendA.perSample && ! block.sendB.perSample;
        r.sendA = block.sendA.value;
        r.sendB = block.sendB.value;

        // The filter's routes in the order distributeFilter adds them.
        static constexpr int order[8] { 0, 1, 2, RoutePlan::laneATarget, RoutePlan::laneBTarget, RoutePlan::masterTarget,
                                        RoutePlan::outputTarget, RoutePlan::seriesTarget };
        // Flattens the route counts into a list where a target appears once per route, so
        // distributeFilter needs a single loop. The list ends when the array is full.
        r.targetCount = 0;
        // The numbers stored here index the pairs array in distributeFilter, so the target
        // constants and that array must agree.
        for (int target : order)
            for (uint8_t k = 0; k < routes.filterTargets[(size_t) f][(size_t) target]
                                && r.targetCount < (int) r.targets.size();
                 ++k)
                r.targets[(size_t) r.targetCount++] = static_cast<uint8_t> (target);
    }
}

// Adds one source's stereo sample to the filters, the direct destinations and the lanes. This long
// form reads amounts that move within the block; its results must match routeSourceConstant when
// nothing moves.
void BrevalonVoice::routeSource (int sourceSlot, float left, float right, SampleAccumulators& acc) noexcept
{
    const auto& constant = sourceRouting[(size_t) sourceSlot];
    if (constant.constant)
    {
        routeSourceConstant (sourceSlot, constant, left, right, acc);
        return;
    }

    // 1. Output gains.
    if (ctx->sourceGains != nullptr)
    {
        left *= ctx->sourceGains[sourceSlot];
        right *= ctx->sourceGains[sourceSlot + voiceSourceSlotCount];
    }
    // 2. Peak.
    auto& peak = sourcePeaks[(size_t) sourceSlot];
    // Peaks are taken after the output gains and collect over the block until finishBlock
    // publishes and clears them.
    peak = std::max ({ peak, std::abs (left), std::abs (right) });

    const auto slot = static_cast<size_t> (sourceSlot);
    const uint8_t direct = routes.sourceDirect[slot];
    const auto& block = sourceBlock[slot];

    // 3. Filters, by the source's route amounts.
    float filterSum = 0.0f;
    for (int f = 0; f < 3; ++f)
    {
        const uint8_t times = routes.sourceToFilter[slot][(size_t) f];
        if (times == 0 && (direct == 0 || ! routes.fromGraph))
            continue;
        const float amount = read (block.filterRoute[(size_t) f]);
        // Summed before the test for a connection: in a graph, the amount of a filter without a
        // route from this source still lowers the direct share.
        filterSum += amount;
        if (times == 0 || ! (amount > 0.0f))
            continue;
        auto& input = acc.filterInputs[(size_t) f];
        for (uint8_t n = 0; n < times; ++n)
        {
            input[0] += amount * left;
            input[1] += amount * right;
        }
    }

    // 4. The direct share: what the filters do not take.
    if (direct != 0)
    {
        const float share = 1.0f - voicemath::clampTo (filterSum, 0.0f, 1.0f);
        if (share > 0.0f)
        {
            addDirectShare (direct, share * left, share * right, acc);
        }
    }

    // 5. FX sends.
    const float sendA = read (block.sendA);
    addLaneSends (sendA, read (block.sendB), left, right, acc.laneA, acc.laneB);
}

// A source's direct share (l, r) to the destinations its route plan names.
void BrevalonVoice::addDirectShare (uint8_t direct, float l, float r, SampleAccumulators& acc) noexcept
{
    // The bits are independent. A source with several direct destinations gives each of them the
    // full share; it is not divided among them.
    if ((direct & RoutePlan::toSeries) != 0)
    {
        acc.seriesDirect[0] += l;
        acc.seriesDirect[1] += r;
    }
    if ((direct & RoutePlan::toMasterFilter) != 0)
    {
        acc.masterFilter[0] += l;
        acc.masterFilter[1] += r;
    }
    if ((direct & RoutePlan::toOutput) != 0)
    {
        acc.direct[0] += l;
        acc.direct[1] += r;
    }
}

// routeSource with the block's constant route amounts and sends.
void BrevalonVoice::routeSourceConstant (int sourceSlot, const SourceRouting& routing, float left, float right,
                                         SampleAccumulators& acc) noexcept
{
    if (ctx->sourceGains != nullptr)
    {
        left *= ctx->sourceGains[sourceSlot];
        right *= ctx->sourceGains[sourceSlot + voiceSourceSlotCount];
    }
    auto& peak = sourcePeaks[(size_t) sourceSlot];
    peak = std::max ({ peak, std::abs (left), std::abs (right) });

    const auto slot = static_cast<size_t> (sourceSlot);
    for (int f = 0; f < 3; ++f)
    {
        const uint8_t times = routes.sourceToFilter[slot][(size_t) f];
        const float amount = routing.amounts[(size_t) f];
        // The test on times comes first for a reason: prepareRouting may have skipped this filter,
        // and its stored amount is then left from an earlier block.
        if (times == 0 || ! (amount > 0.0f))
            continue;
        auto& input = acc.filterInputs[(size_t) f];
        for (uint8_t n = 0; n < times; ++n)
        {
            input[0] += amount * left;
            input[1] += amount * right;
        }
    }

    const uint8_t direct = routes.sourceDirect[slot];
    if (direct != 0 && routing.share > 0.0f)
    {
        addDirectShare (direct, routing.share * left, routing.share * right, acc);
    }

    addLaneSends (routing.sendA, routing.sendB, left, right, acc.laneA, acc.laneB);
}

void BrevalonVoice::routeSourceRun (int sourceSlot, const SourceRouting& routing, const float* inLeft, const float* inRight,
                                    float scale, int n) noexcept
{
    // routeSourceConstant sample by sample, one target after another: each sum
    // of the working memory gets what it got, in the same order.
    auto& scratch = *runScratch;
    // Input arrays are left untouched; the scaled copy goes into the working memory that
    // beginRender selected, which must therefore have run before. The accumulators are indexed
    // from the start of the run, not from the start of the block.
    auto* acc = scratch.accumulators.data();
    float* left = scratch.sourceOutput[0].data();
    float* right = scratch.sourceOutput[1].data();
    for (int i = 0; i < n; ++i)
    {
        left[i] = inLeft[i] * scale;
        right[i] = inRight[i] * scale;
    }
    if (ctx->sourceGains != nullptr)
    {
        const float leftGain = ctx->sourceGains[sourceSlot];
        const float rightGain = ctx->sourceGains[sourceSlot + voiceSourceSlotCount];
        for (int i = 0; i < n; ++i)
        {
            left[i] *= leftGain;
            right[i] *= rightGain;
        }
    }
    float peak = sourcePeaks[(size_t) sourceSlot];
    for (int i = 0; i < n; ++i)
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
    sourcePeaks[(size_t) sourceSlot] = peak;

    // The pointer to member names which stereo pair of the accumulators receives the signal, so
    // one loop serves both lanes.
    const auto addScaled = [&] (std::array<float, 2> VoiceSampleAccumulators::*pair, float amount)
    {
        for (int i = 0; i < n; ++i)
        {
            auto& sum = acc[i].*pair;
            sum[0] += amount * left[i];
            sum[1] += amount * right[i];
        }
    };

    const auto slot = static_cast<size_t> (sourceSlot);
    for (int f = 0; f < 3; ++f)
    {
        const uint8_t times = routes.sourceToFilter[slot][(size_t) f];
        const float amount = routing.amounts[(size_t) f];
        if (times == 0 || ! (amount > 0.0f))
            continue;
        // Repeated routes are added one after another instead of multiplying by their number, so
        // that the sums round exactly as in routeSourceConstant.
        for (uint8_t k = 0; k < times; ++k)
            for (int i = 0; i < n; ++i)
            {
                auto& input = acc[i].filterInputs[(size_t) f];
                input[0] += amount * left[i];
                input[1] += amount * right[i];
            }
    }

    const uint8_t direct = routes.sourceDirect[slot];
    if (direct != 0 && routing.share > 0.0f)
    {
        const float share = routing.share;
        const auto addShare = [&] (std::array<float, 2> VoiceSampleAccumulators::*pair)
        {
            for (int i = 0; i < n; ++i)
            {
                auto& sum = acc[i].*pair;
                sum[0] += share * left[i];
                sum[1] += share * right[i];
            }
        };
        if ((direct & RoutePlan::toSeries) != 0)
            addShare (&VoiceSampleAccumulators::seriesDirect);
        if ((direct & RoutePlan::toMasterFilter) != 0)
            addShare (&VoiceSampleAccumulators::masterFilter);
        if ((direct & RoutePlan::toOutput) != 0)
            addShare (&VoiceSampleAccumulators::direct);
    }

    // The limit of 1e-4 has to match addLaneSends, or a tiny send would sound in one render path
    // and not in the other.
    if (routing.sendA > 1.0e-4f)
        addScaled (&VoiceSampleAccumulators::laneA, routing.sendA);
    if (routing.sendB > 1.0e-4f)
        addScaled (&VoiceSampleAccumulators::laneB, routing.sendB);
}

// The effects run in series, each taking the output of the one before. Settings go by position in
// the list and the lines by slot, so a line keeps its memory when the list is reordered.
void BrevalonVoice::runNoteFx (float& left, float& right) noexcept
{
    for (int i = 0; i < noteFxCount; ++i)
    {
        const auto& settings = noteFxSettings[(size_t) i];
        auto& line = noteFxLines[(size_t) noteFxSlots[(size_t) i]];
        left = NoteFxLine::process (settings, line, 0, left);
        right = NoteFxLine::process (settings, line, 1, right);
        // Both channels work at the same position of the line, so it moves on only after the
        // second one is done.
        NoteFxLine::advance (settings, line);
    }
}

// Sets width and balance and then mixes in a little of the opposite channel's previous sample.
void BrevalonVoice::runStereoStage (float& left, float& right) noexcept
{
    const float w = read (stereoWidthParameter);
    const float b = voicemath::clampTo (2.0f * (read (stereoBalanceParameter) - 0.5f), -1.0f, 1.0f);
    // A width of 0.5 leaves the signal as it is and 0 makes it mono. At 1 the side doubles: left 1
    // and right 0 become 1.5 and -0.5.
    const float side = (left - right) * w;
    const float mid = (left + right) * 0.5f;
    // Balance turns down the opposite side and raises nothing. A setting of 0.75 gives b = 0.5,
    // which halves left and leaves right unchanged.
    left = (1.0f - std::max (b, 0.0f)) * (mid + side);
    right = (1.0f + std::min (b, 0.0f)) * (mid - side);

    const float d = read (stereoDecorrelationParameter);
    const float previousLeft = previousPair[0];
    const float previousRight = previousPair[1];
    // Stored before the decorrelation, so that stage does not feed on its own output, and stored
    // even when it is off, so it starts from the true previous sample once d rises.
    previousPair = { left, right };
    if (d > 0.0f)
    {
        const float l = left;
        const float r = right;
        // At d = 1 a channel is three quarters itself and one quarter the other channel one sample
        // ago.
        left = l + (previousRight - l) * d * 0.25f;
        right = r + (previousLeft - r) * d * 0.25f;
    }
}

// Matches the effect lines to the block's list and computes their settings. noteFxCount is set in
// any case, so an empty list switches runNoteFx off.
void BrevalonVoice::configureNoteFx() noexcept
{
    const auto& list = ctx->noteFx;
    const int count = std::clamp (static_cast<int> (list.count), 0, voiceNoteFxLineCount);

    // The type each slot's line runs this block (0 when the slot is not listed).
    std::array<int32_t, voiceNoteFxLineCount> types {};
    for (int i = 0; i < count; ++i)
    {
        const int slot = std::clamp (static_cast<int> (list.slots[(size_t) i]), 0, voiceNoteFxLineCount - 1);
        noteFxSlots[(size_t) i] = slot;
        // When a slot is listed twice, the later entry decides its type.
        types[(size_t) slot] = std::clamp (static_cast<int> (list.types[(size_t) i]), 0, 25);
    }
    for (size_t line = 0; line < noteFxLines.size(); ++line)
    {
        // A line is emptied only when its type changes. A slot that left the list has type 0 and
        // is cleared as well, so an old echo does not return when the slot is used again.
        if (types[line] != noteFxLineTypes[line])
        {
            NoteFxLine::reset (noteFxLines[line]);
            noteFxLineTypes[line] = types[line];
        }
    }

    noteFxCount = count;
    if (count == 0)
        return;

    // Effects that follow the note get its present gliding frequency, held at 1 or more so that it
    // can serve as a divisor.
    const float f0 = std::max (targetFrequency * glideRatio(), 1.0f);
    struct Reader
    {
        BrevalonVoice* voice;
        int position;
    };
    for (int i = 0; i < count; ++i)
    {
        Reader reader { this, i };
        const int type = types[(size_t) noteFxSlots[(size_t) i]];
        // The type has to be stored before configure runs, because noteFxParameter looks it up
        // there to find the parameter's index.
        noteFxSettings[(size_t) i].type = type;
        // A lambda without captures converts to a plain function pointer, so voice and position
        // travel through the owner pointer. The reader lives on the stack and is valid only during
        // this loop pass.
        NoteFxSettings::configure (
            noteFxSettings[(size_t) i], type,
            [] (void* owner, int k) noexcept
            {
                auto* r = static_cast<Reader*> (owner);
                return r->voice->noteFxParameter (r->position, k);
            },
            &reader, f0, static_cast<float> (sampleRate));
    }
}

// Maps parameter k of the effect at a list position to its place in the slot's table, where the
// types lie one after another at their offsets. Positions and indices out of range give 0 instead
// of reading past the table.
float BrevalonVoice::noteFxParameter (int position, int k) noexcept
{
    if (position < 0 || position >= voiceNoteFxLineCount || k < 0)
        return 0.0f;
    const int slot = noteFxSlots[(size_t) position];
    const int type = noteFxSettings[(size_t) position].type;
    const int index = fxrack::parameterOffset (type) + k;
    if (index >= fxrack::slotParameterCount)
        return 0.0f;
    const ParameterPointer* parameters = ctx->fxSlotParameters[(size_t) slot];
    const ParameterPointer pointer = parameters != nullptr ? parameters[index] : nullptr;
    const int destination = voicedest::fxSlotParameter (slot, index);
    return modulatedParameter (destination, pointer, 0.0f, -1);
}

// Runs once after a rendered block: it publishes the peaks and decides whether the voice becomes
// free.
void BrevalonVoice::finishBlock() noexcept
{
    cacheEnabled = false;

    // Activity, published as block peaks.
    for (size_t s = 0; s < sourcePeaks.size(); ++s)
    {
        if (sourcePeaks[s] > 0.0f && ctx->sourceActivity != nullptr)
            addActivity (ctx->sourceActivity[s], sourcePeaks[s]);
        // Cleared even when nobody takes the activity, so the next block starts from 0.
        sourcePeaks[s] = 0.0f;
    }
    for (size_t f = 0; f < filterPeaks.size(); ++f)
    {
        if (filterPeaks[f] > 0.0f && ctx->filterActivity != nullptr)
            addActivity (ctx->filterActivity[f], filterPeaks[f]);
        filterPeaks[f] = 0.0f;
    }

    // End of the note.
    if (fadeGain <= 0.0f && fadeCountdown < 1 && fadeStep > 0.0f)
    {
        // A positive fadeStep tells a finished fade from a voice that had none. Gain and step
        // return to their resting values for the next note, and the voice ends without waiting for
        // filter or effect tails.
        fadeGain = 1.0f;
        fadeStep = 0.0f;
        releaseBorrowedBuffers();
        clearCurrentNote();
        return;
    }
    // A released voice counts as finished when its source peak for the block stays under 1e-4,
    // which is -80 dB. A held note is not ended for being quiet.
    if (! isAnySourceSounding() || (released && blockSourcePeak < 1.0e-4f))
    {
        // A tail keeps the note in place without any source. beginBlock repeats this test at the
        // start of the next block.
        if (hasFilterTail() || hasEffectTail())
            return;
        releaseBorrowedBuffers();
        clearCurrentNote();
    }
}

//==============================================================================
void BrevalonVoice::updateRingGains (float ring) noexcept
{
    // The two gains follow a quarter circle, so their squares sum to 1: at 0 only the plain
    // signals sound, at 0.5 both gains are about 0.71 and at 1 the product remains. They are taken
    // again only when the value moves.
    if (ring != ringValue)
    {
        ringValue = ring;
        ringCos = std::cos (ring * voicemath::pi * 0.5f);
        ringSin = std::sin (ring * voicemath::pi * 0.5f);
    }
}

void BrevalonVoice::updateToneCoefficient (OscillatorState& o, float cutoff) noexcept
{
    if (cutoff != o.toneCutoff)
    {
        o.toneCutoff = cutoff;
        // Exponential map from 20 Hz at 0 over 600 Hz at 0.5 to 18000 Hz at 1. The next line turns
        // it into the step of a one-pole low-pass; 600 Hz at 48 kHz gives about 0.076.
        const float fc = 20.0f * std::pow (900.0f, cutoff);
        o.toneCoefficient = 1.0f - std::exp (-voicemath::twoPi * std::min (fc, 18000.0f) / static_cast<float> (std::max (sampleRate, 1.0)));
    }
}

void BrevalonVoice::updatePanGains (OscillatorState& o, float pan) noexcept
{
    if (pan != o.cachedPan)
    {
        o.cachedPan = pan;
        // Equal-power pan, scaled so that the centre leaves the level alone: at 0.5 both gains are
        // 1, and at either end one is about 1.41 and the other about 0.
        o.panLeft = voicemath::sqrt2 * std::cos (pan * voicemath::pi * 0.5f);
        o.panRight = voicemath::sqrt2 * std::sin (pan * voicemath::pi * 0.5f);
    }
}

// Shapes an oscillator's output in place, in the order split, tone, pan. Pan comes last because
// the split stage spreads the signal itself and works from left and right before they are
// weighted.
void BrevalonVoice::runOutputStage (int i, float firstIncrement) noexcept
{
    auto& o = oscillators[(size_t) i];
    const auto& block = oscillatorBlock[(size_t) i];
    float left = o.outLeft;
    float right = o.outRight;

    // Split stage.
    const float split = block.split;
    if (split > 0.0f)
        runSplitStage (o, split, firstIncrement, left, right);

    // Tone filter.
    const float mix = read (block.filterMix);
    // With the mix at 0 the filter does not run and its memory stands still. At 1 the low-passed
    // signal replaces the dry one.
    if (mix > 0.0f)
    {
        updateToneCoefficient (o, read (block.filterCutoff));
        const float k = o.toneCoefficient;
        o.toneState[0] += k * (left - o.toneState[0]);
        o.toneState[1] += k * (right - o.toneState[1]);
        left += (o.toneState[0] - left) * mix;
        right += (o.toneState[1] - right) * mix;
    }

    // Pan.
    updatePanGains (o, read (block.pan));
    o.outLeft = left * o.panLeft;
    o.outRight = right * o.panRight;
}

// Spreads the oscillator over eight bands, each with its own moving delay and position. With w at
// 0 the delays and pans vanish and the bands add up to the input again, apart from the level match
// at the end.
void BrevalonVoice::runSplitStage (OscillatorState& o, float split, float increment, float& left, float& right) noexcept
{
    auto& st = o.split;
    if (st.rings == nullptr)
    {
        // Without a ring buffer the signal passes unchanged. The failure is remembered so that an
        // empty pool is not asked at each sample; beginBlock clears the flag.
        if (st.acquireFailed || ctx->largePool == nullptr)
            return;
        st.rings = ctx->largePool->acquire();
        if (st.rings == nullptr)
        {
            st.acquireFailed = true;
            return;
        }
    }

    // The amount follows the control over roughly 670 samples, which avoids jumps in the delay
    // times. The square root opens the effect early: an amount of 0.25 already gives half the
    // width.
    st.amount += (split - st.amount) * 0.0015f;
    const float w = std::sqrt (std::max (st.amount, 0.0f));

    if (increment != st.coefficientIncrement)
    {
        // The tangent runs to infinity at half the sample rate, so the cutoff is held at 0.49. An
        // increment of 0.05 would put the last crossover at 0.725.
        for (size_t k = 0; k < st.coefficients.size(); ++k)
            st.coefficients[k] = std::tan (voicemath::pi * voicemath::clampTo (increment * splitCrossovers[k], 0.00001f, 0.49f));
        st.coefficientIncrement = increment;
    }

    const auto sr = static_cast<float> (std::max (sampleRate, 1.0));
    const float samplesPerMs = sr / 1000.0f;
    const float inputLeft = left;
    const float inputRight = right;
    float restLeft = left;
    float restRight = right;
    float sumLeft = 0.0f;
    float sumRight = 0.0f;

    for (int b = 0; b < splitBandCount; ++b)
    {
        float lowLeft = restLeft;
        float lowRight = restRight;
        // Each low-pass result is subtracted from the rest, and the last band takes what remains.
        // The bands therefore sum to the input exactly, up to rounding, whatever the filters do.
        if (b < splitBandCount - 1)
        {
            const float g = st.coefficients[(size_t) b];
            const float d = 1.0f / (1.0f + g * (g + splitDamping));
            lowLeft = tptLowpass (st.lowState[(size_t) b][0], restLeft, d, g * d, g * g * d);
            lowRight = tptLowpass (st.lowState[(size_t) b][1], restRight, d, g * d, g * g * d);
            restLeft -= lowLeft;
            restRight -= lowRight;
        }

        // The difference between the channels stays undelayed and is added back with opposite
        // signs below, so only the mono part of a band is spread.
        const float side = (lowLeft - lowRight) * 0.5f;
        float* ring = st.rings + b * splitRingLength;
        // Written before the reads, because a delay of 0 must return this very sample.
        ring[st.writeIndex] = (lowLeft + lowRight) * 0.5f;

        auto& phase = st.lfoPhase[(size_t) b];
        const float rate = b == 0 ? splitBand0Rate : splitBands[b - 1].rate;
        phase = voicemath::fraction (phase + rate / sr);
        const float sinLeft = std::sin (voicemath::twoPi * phase);
        // The right channel's LFO runs a quarter cycle ahead, so the two delays do not move
        // together.
        const float sinRight = std::sin (voicemath::twoPi * (phase + 0.25f));

        if (b == 0)
        {
            // The lowest band gets at most 1.2 ms of delay and no pan, which keeps the fundamental
            // near the centre.
            sumLeft += splitRingRead (ring, st.writeIndex, (sinLeft + 1.0f) * 0.6f * w, samplesPerMs) + side;
            sumRight += splitRingRead (ring, st.writeIndex, (sinRight + 1.0f) * 0.6f * w, samplesPerMs) - side;
        }
        else
        {
            const auto& band = splitBands[b - 1];
            // The offset delays one side only. For the first row at w = 1 the left delay moves
            // between 14.1 and 16.9 ms and the right between 3.1 and 5.9 ms.
            const float leftDelay = (sinLeft + 1.0f) * 1.4f * w + band.baseDelay * w + std::max (band.offset * w, 0.0f);
            const float rightDelay = (sinRight + 1.0f) * 1.4f * w + band.baseDelay * w + std::max (-band.offset * w, 0.0f);
            // The LFO moves the position around the bias. For the first row it would span -1.05 to
            // -0.55, and the limit at -1 keeps the right gain from turning negative.
            const float pan = std::clamp ((0.25f * sinLeft + band.bias) * w, -1.0f, 1.0f);
            sumLeft += (1.0f - pan) * splitRingRead (ring, st.writeIndex, leftDelay, samplesPerMs) + side;
            sumRight += (1.0f + pan) * splitRingRead (ring, st.writeIndex, rightDelay, samplesPerMs) - side;
        }
    }
    // The bands share one write position, so it moves on after the loop, not inside it.
    st.writeIndex = (st.writeIndex + 1) % splitRingLength;

    // Level match of the spread signal to the input.
    const float k = splitFollowerStep;
    st.inputEnergy += k * (inputLeft * inputLeft + inputRight * inputRight - st.inputEnergy);
    st.outputEnergy += k * (sumLeft * sumLeft + sumRight * sumRight - st.outputEnergy);
    // The gain eases towards the square root of the energy ratio; 0.1 in and 0.4 out aim at 0.5.
    // Near silence it is held, which avoids a division by zero and a jump when the sound returns.
    if (st.inputEnergy > 1.0e-10f && st.outputEnergy > 1.0e-10f)
        st.gain += k * (std::clamp (std::sqrt (st.inputEnergy / st.outputEnergy), 0.25f, 2.0f) - st.gain);
    left = st.gain * sumLeft;
    right = st.gain * sumRight;
}
} // namespace brevalon
