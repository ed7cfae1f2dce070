// The block render of a voice: the per-block set-up, the per-sample loop over
// the sources, the oscillator output stage and the end-of-note test.

#include "engine/voice/BrevalonVoice.h"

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
    constexpr SplitBand splitBands[7] {
        { 0.31f, 3.1f, 11.0f, -0.8f }, { 0.47f, 4.7f, -14.0f, 0.9f }, { 0.23f, 2.3f, 17.0f, -1.0f }, { 0.61f, 5.9f, -9.0f, 0.7f },
        { 0.37f, 3.7f, 13.0f, -0.6f }, { 0.53f, 5.3f, -16.0f, 1.0f }, { 0.29f, 2.9f, 10.0f, -0.9f },
    };
    constexpr float splitCrossovers[7] { 1.5f, 2.5f, 3.5f, 4.5f, 6.5f, 9.5f, 14.5f };
    constexpr float splitBand0Rate = 0.19f;
    constexpr float splitDamping = 1.4142f;

    void addActivity (std::atomic<float>& target, float value) noexcept
    {
        auto current = target.load (std::memory_order_relaxed);
        while (! target.compare_exchange_weak (current, current + value, std::memory_order_relaxed))
        {
        }
    }
} // namespace

float tptLowpass (std::array<float, 2>& state, float x, float d, float gd, float g2d) noexcept
{
    const float band = d * state[0] + gd * (x - state[1]);
    const float low = state[1] + gd * state[0] + g2d * (x - state[1]);
    state[0] = 2.0f * band - state[0];
    state[1] = 2.0f * low - state[1];
    return low;
}

float splitRingRead (const float* ring, int writeIndex, float delayMs, float samplesPerMs) noexcept
{
    const float d = voicemath::clampTo (delayMs * samplesPerMs, 0.0f, 4094.0f);
    float x = static_cast<float> (writeIndex) - d;
    if (x < 0.0f)
        x += static_cast<float> (splitRingLength);
    const int i = std::min (static_cast<int> (x), splitRingLength - 1);
    const float t = x - static_cast<float> (i);
    const float a = ring[i];
    const float b = ring[(i + 1) % splitRingLength];
    return a + (b - a) * t;
}

//==============================================================================
void BrevalonVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (getCurrentlyPlayingNote() < 0 || ctx == nullptr || numSamples <= 0)
        return;
    if (! beginBlock (numSamples))
        return;

    const int channels = outputBuffer.getNumChannels();
    const int length = outputBuffer.getNumSamples();
    const float secondsPerSample = 1.0f / static_cast<float> (std::max (sampleRate, 1.0));
    SampleAccumulators acc;

    for (int i = 0; i < numSamples; ++i)
    {
        const int index = startSample + i;
        currentSample = index;
        acc.clear();
        renderSample (acc);

        const float left = acc.series[0];
        const float right = acc.series[1];

        // Fade-out of a stolen voice.
        if (fadeCountdown > 0)
        {
            --fadeCountdown;
            fadeGain = fadeCountdown >= 1 ? fadeGain - fadeStep : 0.0f;
        }

        if (index >= 0 && index < length)
        {
            const float gain = fadeGain;
            if (channels >= 2)
            {
                outputBuffer.addSample (0, index, left * gain);
                outputBuffer.addSample (1, index, right * gain);
                for (int c = 2; c < channels; ++c)
                    outputBuffer.addSample (c, index, (left + right) * gain * 0.5f);
            }
            else if (channels == 1)
            {
                outputBuffer.addSample (0, index, (left + right) * gain * 0.5f);
            }
        }

        advanceSubPhases (subIncrement);
        secondsSinceStart += static_cast<double> (secondsPerSample);
    }

    currentSample = -1;
    finishBlock();
}

bool BrevalonVoice::beginBlock (int numSamples) noexcept
{
    // 2. This render's parameter cache stamp.
    if (ctx->parameterCache != nullptr)
    {
        cacheStamp = ctx->parameterCache->nextStamp();
        cacheEnabled = true;
    }
    else
    {
        cacheStamp = 0;
        cacheEnabled = false;
    }
    currentSample = -1;

    // 5 (needed by the set-up). Block coefficients.
    const double sr = std::max (sampleRate, 1.0);
    peakDecay = static_cast<float> (std::exp (-1.0 / (0.05 * sr)));
    smoothingStep = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * sr)));
    splitFollowerStep = static_cast<float> (1.0 - std::exp (-1.0 / (0.1 * sr)));

    // 3. Note settings.
    rebuildRouteFlags();
    transposition = transpositionSemitones();
    currentFrequency = noteFrequency();
    updateTrackers();
    updateZones();
    setupOscillators (currentFrequency, static_cast<float> (sampleRate), globalBlockValue (voicedest::pitch), false, false);
    buildEnvelopes();

    // 4. Choices of the block.
    for (size_t i = 0; i < oscillators.size(); ++i)
    {
        const auto& refs = ctx->oscillators[i];
        auto& o = oscillators[i];
        o.xmodSource = refs.xmodSource != nullptr ? voicemath::choiceIndex (rawValue (refs.xmodSource, 0.0f), 3) : 0;
        o.morphType = refs.morphType != nullptr ? voicemath::choiceIndex (rawValue (refs.morphType, 0.0f), 19) : 0;
        // A pool that ran dry is asked again once per block, not once per sample.
        o.split.acquireFailed = false;
    }
    for (size_t n = 0; n < noises.size(); ++n)
    {
        const auto& refs = ctx->noises[n];
        auto& source = noises[n];
        source.type = refs.type != nullptr ? voicemath::choiceIndex (rawValue (refs.type, 0.0f), noiseTypeCount) : 0;
        source.burst = noise::burstSettings (source.type);
    }

    // 6. Nothing left to hear.
    if (! isAnySourceSounding() && ! hasFilterTail())
    {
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
        perSamplePitch = destinationHasRoutes (voicedest::oscPitch (i))
                         || std::abs (48.0f * clampUnit (rawValue (refs.pitchEnv, 0.5f)) - 24.0f) >= 0.001f;
    }
    if (! perSamplePitch)
        updateOscillatorPitch();

    // 9. Envelopes that nothing hears or reads advance once for the block.
    planEnvelopes (numSamples);

    // 10.
    blockSourcePeak = 0.0f;
    return true;
}

void BrevalonVoice::renderSample (SampleAccumulators& acc) noexcept
{
    // 2-3. Per-voice random sources and envelopes.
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
    const float glide = glideRatio();
    const float pitchExponent = destinationModulation (voicedest::pitch, currentSample) - blockPitch;
    const float pitchFactor = pitchExponent == 0.0f ? 1.0f : std::exp2 (pitchExponent);
    subIncrement = glide * sub.baseIncrement * pitchFactor;

    // 7. Oscillators; each reads its neighbours' outputs of the previous sample.
    const std::array<float, 3> crossSources { oscillators[0].lastMono, oscillators[1].lastMono, oscillators[2].lastMono };
    for (int i = 0; i < 3; ++i)
        renderOscillator (i, glide, crossSources);

    // 8. Output stage of the active oscillators.
    for (int i = 0; i < 3; ++i)
        if (oscillators[(size_t) i].active)
            runOutputStage (i);

    // 9. Ring modulation and routing of the oscillators.
    const float ring = modulatedParameter (voicedest::ringLevel, ctx->ringLevel, 0.0f, currentSample);
    if (ring != ringValue)
    {
        ringValue = ring;
        ringCos = std::cos (ring * voicemath::pi * 0.5f);
        ringSin = std::sin (ring * voicemath::pi * 0.5f);
    }
    for (int i = 0; i < 3; ++i)
    {
        const auto& o = oscillators[(size_t) i];
        if (! o.active)
            continue;
        const float scale = i < 2 ? ringCos : 1.0f;
        routeSource (2 * i, o.outLeft * scale, o.outRight * scale, acc);
    }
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
        renderNoise (n, acc);

    // 13. Filter envelopes.
    for (int f = 0; f < 3; ++f)
        if (! skipFlags[(size_t) (skipFilterBase + f)])
            stepEnvelope (firstFilterEnvelope + f);

    // 14-17. The bus gain 0.2 on what the sources send straight to the series lane.
    acc.series[0] += acc.seriesDirect[0] * busGain;
    acc.series[1] += acc.seriesDirect[1] * busGain;
}

void BrevalonVoice::routeSource (int sourceSlot, float left, float right, SampleAccumulators& acc) noexcept
{
    if (ctx->sourceGains != nullptr)
    {
        left *= ctx->sourceGains[sourceSlot];
        right *= ctx->sourceGains[sourceSlot + voiceSourceSlotCount];
    }
    auto& peak = sourcePeaks[(size_t) sourceSlot];
    peak = std::max ({ peak, std::abs (left), std::abs (right) });

    acc.seriesDirect[0] += left;
    acc.seriesDirect[1] += right;
}

void BrevalonVoice::finishBlock() noexcept
{
    cacheEnabled = false;

    // Activity, published as block peaks.
    for (size_t s = 0; s < sourcePeaks.size(); ++s)
    {
        if (sourcePeaks[s] > 0.0f && ctx->sourceActivity != nullptr)
            addActivity (ctx->sourceActivity[s], sourcePeaks[s]);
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
        fadeGain = 1.0f;
        fadeStep = 0.0f;
        releaseBorrowedBuffers();
        clearCurrentNote();
        return;
    }
    if (! isAnySourceSounding() || (released && blockSourcePeak < 1.0e-4f))
    {
        if (hasFilterTail())
            return;
        releaseBorrowedBuffers();
        clearCurrentNote();
    }
}

//==============================================================================
void BrevalonVoice::runOutputStage (int i) noexcept
{
    auto& o = oscillators[(size_t) i];
    const auto& refs = ctx->oscillators[(size_t) i];
    const int col = currentSample;
    float left = o.outLeft;
    float right = o.outRight;

    // Split stage.
    const float split = rawValue (refs.split, 0.0f);
    if (split > 0.0f)
        runSplitStage (o, split, left, right);

    // Tone filter.
    const float mix = modulatedParameter (voicedest::oscFilterMix (i), refs.filterMix, 0.0f, col);
    if (mix > 0.0f)
    {
        const float cutoff = modulatedParameter (voicedest::oscFilterCutoff (i), refs.filterCutoff, 1.0f, col);
        if (cutoff != o.toneCutoff)
        {
            o.toneCutoff = cutoff;
            const float fc = 20.0f * std::pow (900.0f, cutoff);
            o.toneCoefficient = 1.0f - std::exp (-voicemath::twoPi * std::min (fc, 18000.0f) / static_cast<float> (std::max (sampleRate, 1.0)));
        }
        const float k = o.toneCoefficient;
        o.toneState[0] += k * (left - o.toneState[0]);
        o.toneState[1] += k * (right - o.toneState[1]);
        left += (o.toneState[0] - left) * mix;
        right += (o.toneState[1] - right) * mix;
    }

    // Pan.
    const float pan = modulatedParameter (voicedest::oscPan (i), refs.pan, 0.5f, col);
    if (pan != o.cachedPan)
    {
        o.cachedPan = pan;
        o.panLeft = voicemath::sqrt2 * std::cos (pan * voicemath::pi * 0.5f);
        o.panRight = voicemath::sqrt2 * std::sin (pan * voicemath::pi * 0.5f);
    }
    o.outLeft = left * o.panLeft;
    o.outRight = right * o.panRight;
}

void BrevalonVoice::runSplitStage (OscillatorState& o, float split, float& left, float& right) noexcept
{
    auto& st = o.split;
    if (st.rings == nullptr)
    {
        if (st.acquireFailed || ctx->largePool == nullptr)
            return;
        st.rings = ctx->largePool->acquire();
        if (st.rings == nullptr)
        {
            st.acquireFailed = true;
            return;
        }
    }

    st.amount += (split - st.amount) * 0.0015f;
    const float w = std::sqrt (std::max (st.amount, 0.0f));

    const float increment = o.activeCount > 0 ? o.slots[o.activeSlots[0]].increment : 0.0f;
    if (increment != st.coefficientIncrement)
    {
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
        if (b < splitBandCount - 1)
        {
            const float g = st.coefficients[(size_t) b];
            const float d = 1.0f / (1.0f + g * (g + splitDamping));
            lowLeft = tptLowpass (st.lowState[(size_t) b][0], restLeft, d, g * d, g * g * d);
            lowRight = tptLowpass (st.lowState[(size_t) b][1], restRight, d, g * d, g * g * d);
            restLeft -= lowLeft;
            restRight -= lowRight;
        }

        const float side = (lowLeft - lowRight) * 0.5f;
        float* ring = st.rings + b * splitRingLength;
        ring[st.writeIndex] = (lowLeft + lowRight) * 0.5f;

        auto& phase = st.lfoPhase[(size_t) b];
        const float rate = b == 0 ? splitBand0Rate : splitBands[b - 1].rate;
        phase = voicemath::fraction (phase + rate / sr);
        const float sinLeft = std::sin (voicemath::twoPi * phase);
        const float sinRight = std::sin (voicemath::twoPi * (phase + 0.25f));

        if (b == 0)
        {
            sumLeft += splitRingRead (ring, st.writeIndex, (sinLeft + 1.0f) * 0.6f * w, samplesPerMs) + side;
            sumRight += splitRingRead (ring, st.writeIndex, (sinRight + 1.0f) * 0.6f * w, samplesPerMs) - side;
        }
        else
        {
            const auto& band = splitBands[b - 1];
            const float leftDelay = (sinLeft + 1.0f) * 1.4f * w + band.baseDelay * w + std::max (band.offset * w, 0.0f);
            const float rightDelay = (sinRight + 1.0f) * 1.4f * w + band.baseDelay * w + std::max (-band.offset * w, 0.0f);
            const float pan = std::clamp ((0.25f * sinLeft + band.bias) * w, -1.0f, 1.0f);
            sumLeft += (1.0f - pan) * splitRingRead (ring, st.writeIndex, leftDelay, samplesPerMs) + side;
            sumRight += (1.0f + pan) * splitRingRead (ring, st.writeIndex, rightDelay, samplesPerMs) - side;
        }
    }
    st.writeIndex = (st.writeIndex + 1) % splitRingLength;

    // Level match of the spread signal to the input.
    const float k = splitFollowerStep;
    st.inputEnergy += k * (inputLeft * inputLeft + inputRight * inputRight - st.inputEnergy);
    st.outputEnergy += k * (sumLeft * sumLeft + sumRight * sumRight - st.outputEnergy);
    if (st.inputEnergy > 1.0e-10f && st.outputEnergy > 1.0e-10f)
        st.gain += k * (std::clamp (std::sqrt (st.inputEnergy / st.outputEnergy), 0.25f, 2.0f) - st.gain);
    left = st.gain * sumLeft;
    right = st.gain * sumRight;
}
} // namespace brevalon
