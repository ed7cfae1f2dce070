// The staged form of the voice's block render. The per-sample order of the
// render is kept sample for sample, but it runs stage by stage over a run of
// samples: first the modulation sources of every sample of the run, then the
// pitch, the oscillators, their output stage, the routing, the sub, the noise,
// the filter envelopes, the filters and the voice's output stage. A stage only
// reads what earlier stages of the same sample (or any stage of an earlier
// sample) made, which the working memory of the render context hands on, so
// every sample comes out as the per-sample render makes it. The stages let an
// oscillator run copy by copy over the run, with its state in registers.
//
// A voice renders this way unless a per-voice envelope or sample-and-hold route
// reaches one of its destinations: such a route reads the state of a source
// within the sample, which only the per-sample render has at hand.

#include "engine/voice/BrevalonVoice.h"

#include "engine/voice/Morph.h"
#include "engine/voice/UnisonLanes.h"
#include "engine/voice/VoiceBlockOutput.h"
#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/VoiceMath.h"
#include "engine/voice/VoiceRunLevels.h"
#include "engine/wavetables/WaveTable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define BREVALON_STAGED_SSE2 1
#else
 #define BREVALON_STAGED_SSE2 0
#endif

namespace brevalon
{
using voicemath::clampUnit;
using voicemath::fraction;

bool BrevalonVoice::stagedRenderApplies() const noexcept
{
    // Per-voice routes of lists B (sample-and-hold) and C (envelopes) move within
    // the sample; list A (trackers and the note-random value) is constant.
    for (int i = 0; i < flaggedCount; ++i)
        if ((routeKinds[(size_t) flaggedDestinations[(size_t) i]] & 6) != 0)
            return false;
    return true;
}

void BrevalonVoice::renderStaged (VoiceBlockOutput& output, int startSample, int numSamples) noexcept
{
    for (int start = startSample; start < startSample + numSamples; start += voiceRenderChunk)
    {
        const int n = std::min (voiceRenderChunk, startSample + numSamples - start);
        auto& scratch = ctx->blockScratch;
        std::memset (static_cast<void*> (scratch.accumulators.data()), 0, sizeof (VoiceSampleAccumulators) * (size_t) n); // +0 everywhere

        stageSources (start, n);
        stagePitch (start, n);
        // The idle chains of the block, this run's samples; the time and sub
        // phases were this run's alone.
        idleChains.run (n);
        idleChains.seconds = nullptr;
        idleChains.subCount = 0;
        stageOscillators (start, n);
        stageOutputStages (start, n);
        stageOscillatorRouting (start, n);
        stageSub (start, n);
        stageNoise (start, n);
        stageFilterEnvelopes (start, n);
        stageFilters (start, n);
        stageFinish (start, n, output);
    }
    idleChains.clear();
}

// Steps 17-22 over the run; with stereo settings that hold for the block the
// stereo stage's gains are taken once.
void BrevalonVoice::stageFinish (int start, int n, VoiceBlockOutput& output) noexcept
{
    auto& scratch = ctx->blockScratch;
    if (stereoWidthParameter.perSample || stereoBalanceParameter.perSample || stereoDecorrelationParameter.perSample)
    {
        for (int i = 0; i < n; ++i)
        {
            currentSample = start + i;
            finishSample (scratch.accumulators[(size_t) i], start + i, output);
        }
        return;
    }

    const float w = stereoWidthParameter.value;
    const float b = voicemath::clampTo (2.0f * (stereoBalanceParameter.value - 0.5f), -1.0f, 1.0f);
    const float leftScale = 1.0f - std::max (b, 0.0f);
    const float rightScale = 1.0f + std::min (b, 0.0f);
    const float d = stereoDecorrelationParameter.value;
    auto* acc = scratch.accumulators.data();
    float* left = scratch.filterOutput[0].data(); // the filters are done with these
    float* right = scratch.filterOutput[1].data();

    const bool fading = fadeCountdown > 0;
    if (noteFxCount == 0 && ! (d > 0.0f) && ! fading && output.channels == 2 && start >= 0 && start + n <= output.length)
    {
        // 17-22 in one pass for a voice without note effects, decorrelation or
        // fade: the same sums and products per sample.
        const float gain = fadeGain;
        float* outLeft = output.out[0] + start;
        float* outRight = output.out[1] + start;
        float lastLeft = 0.0f;
        float lastRight = 0.0f;
#if BREVALON_STAGED_SSE2
        __m128i sent = _mm_setzero_si128();
#else
        std::uint32_t sent = 0;
#endif
#if BREVALON_STAGED_SSE2
        {
            // Both channels side by side: l - r and r - l (the side and its
            // negation) times the width, l + r and r + l halved, so that each
            // channel takes the products and sums the line below takes.
            const __m128 busGain = _mm_set1_ps (voiceBusGain);
            const __m128 width = _mm_set1_ps (w);
            const __m128 half = _mm_set1_ps (0.5f);
            const __m128 scales = _mm_setr_ps (leftScale, rightScale, 0.0f, 0.0f);
            const __m128 gains = _mm_set1_ps (gain);
            __m128 last = _mm_setzero_ps();
            int i = 0;
            {
                // Two samples side by side, [left, right] of one and of the
                // next: each lane takes the operations of its channel below.
                const __m128 scales2 = _mm_movelh_ps (scales, scales);
                const auto seriesPairs = [acc] (int j)
                {
                    return reinterpret_cast<const float*> (&acc[j]) + offsetof (VoiceSampleAccumulators, series) / sizeof (float);
                };
                for (; i + 1 < n; i += 2)
                {
                    const __m128 current = _mm_loadu_ps (seriesPairs (i)); // series, then seriesDirect
                    const __m128 next = _mm_loadu_ps (seriesPairs (i + 1));
                    const __m128 direct = _mm_movehl_ps (next, current);
                    const __m128 lr = _mm_add_ps (_mm_movelh_ps (current, next), _mm_mul_ps (direct, busGain));
                    const __m128 rl = _mm_shuffle_ps (lr, lr, _MM_SHUFFLE (2, 3, 0, 1));
                    const __m128 side = _mm_mul_ps (_mm_sub_ps (lr, rl), width);
                    const __m128 mid = _mm_mul_ps (_mm_add_ps (lr, rl), half);
                    const __m128 pair = _mm_mul_ps (scales2, _mm_add_ps (mid, side));
                    const __m128 out = _mm_mul_ps (pair, gains);
                    auto* leftPair = reinterpret_cast<__m64*> (outLeft + i);
                    auto* rightPair = reinterpret_cast<__m64*> (outRight + i);
                    _mm_storel_pi (leftPair, _mm_add_ps (_mm_loadl_pi (_mm_setzero_ps(), leftPair),
                                                         _mm_shuffle_ps (out, out, _MM_SHUFFLE (2, 0, 2, 0))));
                    _mm_storel_pi (rightPair, _mm_add_ps (_mm_loadl_pi (_mm_setzero_ps(), rightPair),
                                                          _mm_shuffle_ps (out, out, _MM_SHUFFLE (3, 1, 3, 1))));
                    last = _mm_movehl_ps (pair, pair);
                    for (int j = i; j < i + 2; ++j)
                    {
                        const auto* words = reinterpret_cast<const unsigned char*> (&acc[j]) + offsetof (VoiceSampleAccumulators, masterFilter);
                        sent = _mm_or_si128 (sent, _mm_or_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (words)),
                                                                 _mm_loadu_si128 (reinterpret_cast<const __m128i*> (words + 16))));
                    }
                }
            }
            for (; i < n; ++i)
            {
                static_assert (offsetof (VoiceSampleAccumulators, seriesDirect) == offsetof (VoiceSampleAccumulators, series) + 2 * sizeof (float));
                const auto* pairs = reinterpret_cast<const float*> (&acc[i]) + offsetof (VoiceSampleAccumulators, series) / sizeof (float);
                const __m128 both = _mm_loadu_ps (pairs); // series, then seriesDirect
                const __m128 lr = _mm_add_ps (both, _mm_mul_ps (_mm_movehl_ps (both, both), busGain));
                const __m128 rl = _mm_shuffle_ps (lr, lr, _MM_SHUFFLE (3, 2, 0, 1));
                const __m128 side = _mm_mul_ps (_mm_sub_ps (lr, rl), width);
                const __m128 mid = _mm_mul_ps (_mm_add_ps (lr, rl), half);
                last = _mm_mul_ps (scales, _mm_add_ps (mid, side));
                const __m128 out = _mm_mul_ps (last, gains);
                outLeft[i] += _mm_cvtss_f32 (out);
                outRight[i] += _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
                const auto* words = reinterpret_cast<const unsigned char*> (&acc[i]) + offsetof (VoiceSampleAccumulators, masterFilter);
                sent = _mm_or_si128 (sent, _mm_or_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (words)),
                                                         _mm_loadu_si128 (reinterpret_cast<const __m128i*> (words + 16))));
            }
            lastLeft = _mm_cvtss_f32 (last);
            lastRight = _mm_cvtss_f32 (_mm_shuffle_ps (last, last, _MM_SHUFFLE (1, 1, 1, 1)));
        }
#else
        for (int i = 0; i < n; ++i)
        {
            const float l = acc[i].series[0] + acc[i].seriesDirect[0] * voiceBusGain;
            const float r = acc[i].series[1] + acc[i].seriesDirect[1] * voiceBusGain;
            const float side = (l - r) * w;
            const float mid = (l + r) * 0.5f;
            lastLeft = leftScale * (mid + side);
            lastRight = rightScale * (mid - side);
            outLeft[i] += lastLeft * gain;
            outRight[i] += lastRight * gain;
            const auto* words = reinterpret_cast<const unsigned char*> (&acc[i]) + offsetof (VoiceSampleAccumulators, masterFilter);
            std::uint32_t bits[8];
            std::memcpy (bits, words, sizeof (bits));
            for (auto word : bits)
                sent |= word;
        }
#endif
        previousPair = { lastLeft, lastRight };
#if BREVALON_STAGED_SSE2
        sent = _mm_and_si128 (sent, _mm_set1_epi32 (0x7fffffff));
        const bool anySent = _mm_movemask_epi8 (_mm_cmpeq_epi32 (sent, _mm_setzero_si128())) != 0xffff;
#else
        const bool anySent = (sent & 0x7fffffffu) != 0;
#endif
        if (anySent)
        {
            const auto sendRun = [&] (std::array<float, 2> VoiceSampleAccumulators::*pair, VoiceBusWriter& bus)
            {
                for (int i = 0; i < n; ++i)
                {
                    const auto& sum = acc[i].*pair;
                    if (sum[0] != 0.0f || sum[1] != 0.0f)
                        bus.add (start + i, sum[0] * gain, sum[1] * gain);
                }
            };
            sendRun (&VoiceSampleAccumulators::masterFilter, output.masterBus);
            sendRun (&VoiceSampleAccumulators::direct, output.directBus);
            sendRun (&VoiceSampleAccumulators::laneA, output.laneABus);
            sendRun (&VoiceSampleAccumulators::laneB, output.laneBBus);
        }
        return;
    }

    // 17-18.
    for (int i = 0; i < n; ++i)
    {
        left[i] = acc[i].series[0] + acc[i].seriesDirect[0] * voiceBusGain;
        right[i] = acc[i].series[1] + acc[i].seriesDirect[1] * voiceBusGain;
    }
    if (noteFxCount > 0)
        for (int i = 0; i < n; ++i)
            runNoteFx (left[i], right[i]);

    // 19. runStereoStage with the block's settings.
    for (int i = 0; i < n; ++i)
    {
        const float side = (left[i] - right[i]) * w;
        const float mid = (left[i] + right[i]) * 0.5f;
        left[i] = leftScale * (mid + side);
        right[i] = rightScale * (mid - side);
    }
    float previousLeft = previousPair[0];
    float previousRight = previousPair[1];
    previousPair = { left[n - 1], right[n - 1] };
    if (d > 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            const float l = left[i];
            const float r = right[i];
            left[i] = l + (previousRight - l) * d * 0.25f;
            right[i] = r + (previousLeft - r) * d * 0.25f;
            previousLeft = l;
            previousRight = r;
        }
    }

    // 20. The fade of a stolen voice, sample by sample while it runs.
    auto& gains = scratch.filterEnvelope[0]; // read by the filters only, which are done
    for (int i = 0; i < n && fading; ++i)
    {
        if (fadeCountdown > 0)
        {
            --fadeCountdown;
            fadeGain = fadeCountdown >= 1 ? fadeGain - fadeStep : 0.0f;
        }
        gains[(size_t) i] = fadeGain;
    }
    const float gain = fadeGain;

    // 21. The buses something was sent to in the run (the four pairs lie side
    // by side; a sum is never -0, but the sign bit is left out all the same).
    bool anySent = false;
#if BREVALON_STAGED_SSE2
    {
        // The eight words of every sample ORed together in two registers.
        __m128i any = _mm_setzero_si128();
        for (int i = 0; i < n; ++i)
        {
            const auto* words = reinterpret_cast<const unsigned char*> (&acc[i]) + offsetof (VoiceSampleAccumulators, masterFilter);
            any = _mm_or_si128 (any, _mm_or_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (words)),
                                                   _mm_loadu_si128 (reinterpret_cast<const __m128i*> (words + 16))));
        }
        any = _mm_and_si128 (any, _mm_set1_epi32 (0x7fffffff));
        anySent = _mm_movemask_epi8 (_mm_cmpeq_epi32 (any, _mm_setzero_si128())) != 0xffff;
    }
#else
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits[8];
        std::memcpy (bits, reinterpret_cast<const unsigned char*> (&acc[i]) + offsetof (VoiceSampleAccumulators, masterFilter),
                     sizeof (bits));
        std::uint32_t any = 0;
        for (auto word : bits)
            any |= word;
        anySent = anySent || (any & 0x7fffffffu) != 0;
    }
#endif
    const auto sendRun = [&] (std::array<float, 2> VoiceSampleAccumulators::*pair, VoiceBusWriter& bus)
    {
        if (! anySent)
            return;
        bool any = false;
        for (int i = 0; i < n && ! any; ++i)
            any = (acc[i].*pair)[0] != 0.0f || (acc[i].*pair)[1] != 0.0f;
        if (! any)
            return;
        for (int i = 0; i < n; ++i)
        {
            const auto& sum = acc[i].*pair;
            if (sum[0] != 0.0f || sum[1] != 0.0f)
            {
                const float g = fading ? gains[(size_t) i] : gain;
                bus.add (start + i, sum[0] * g, sum[1] * g);
            }
        }
    };
    sendRun (&VoiceSampleAccumulators::masterFilter, output.masterBus);
    sendRun (&VoiceSampleAccumulators::direct, output.directBus);
    sendRun (&VoiceSampleAccumulators::laneA, output.laneABus);
    sendRun (&VoiceSampleAccumulators::laneB, output.laneBBus);

    // 22.
    if (output.channels == 2 && start >= 0 && start + n <= output.length)
    {
        float* outLeft = output.out[0] + start;
        float* outRight = output.out[1] + start;
        if (fading)
        {
            for (int i = 0; i < n; ++i)
            {
                outLeft[i] += left[i] * gains[(size_t) i];
                outRight[i] += right[i] * gains[(size_t) i];
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                outLeft[i] += left[i] * gain;
                outRight[i] += right[i] * gain;
            }
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            writeOutput (output, start + i, left[i], right[i], fading ? gains[(size_t) i] : gain);
    }
}

// Steps 2-3: the sample-and-hold generators, the mod envelopes, the oscillator
// and sub envelopes.
void BrevalonVoice::stageSources (int start, int n) noexcept
{
    // The generators and envelopes do not read each other: each runs over the
    // run in turn.
    auto& scratch = ctx->blockScratch;
    if (sampleHoldsEnabled)
        for (int i = 0; i < n; ++i)
        {
            currentSample = start + i;
            stepRandoms();
        }
    for (int e = 0; e < 8; ++e)
        if (modEnvelopeRuns[(size_t) e])
            envelopes[(size_t) e].render (nullptr, n);
    const auto run = [&] (int index, float& output, VoiceBlockScratch::Lane& lane, bool skipped)
    {
        if (skipped)
        {
            std::fill (lane.begin(), lane.begin() + n, output);
            return;
        }
        envelopes[(size_t) index].render (lane.data(), n);
        output = lane[(size_t) (n - 1)];
    };
    for (int k = 0; k < 3; ++k)
        run (firstOscillatorEnvelope + k, oscillatorEnvelopeOutputs[(size_t) k], scratch.oscillatorEnvelope[(size_t) k],
             skipFlags[(size_t) k]);
    run (subEnvelope, subEnvelopeOutput, scratch.subEnvelope, skipFlags[(size_t) skipSub]);
}

// Steps 4-5 (and 24, which only these read): the oscillator pitch, the glide
// ratio and the sub's increment.
void BrevalonVoice::stagePitch (int start, int n) noexcept
{
    auto& scratch = ctx->blockScratch;
    const double secondsPerSample = 1.0 / std::max (sampleRate, 1.0);
    const bool gliding = glideActive || portaAlwaysOn;
    if (! perSamplePitch && ! gliding && ctx->destinationRouted != nullptr && ctx->destinationRouted[voicedest::pitch] == 0)
    {
        // Nothing moves the pitch within the block.
        const float pitchExponent = destinationModulation (voicedest::pitch, start) - blockPitch;
        const float pitchFactor = pitchExponent == 0.0f ? 1.0f : std::exp2 (pitchExponent);
        const float increment = 1.0f * sub.baseIncrement * pitchFactor;
        std::fill (scratch.glide.begin(), scratch.glide.begin() + n, 1.0f);
        std::fill (scratch.subIncrement.begin(), scratch.subIncrement.begin() + n, increment);
        const int silentCopies = sub.on && sub.level > 1.0e-4f ? 0 : std::clamp (sub.copyCount, 0, 2);
        // The time and a silent sub's phases (stageSub's loop) are stepped with
        // the idle chains, after this stage.
        idleChains.seconds = &secondsSinceStart;
        idleChains.secondsStep = secondsPerSample;
        if (silentCopies == sub.copyCount && silentCopies > 0)
        {
            for (int c = 0; c < silentCopies; ++c)
            {
                idleChains.subPhases[c] = &sub.copies[(size_t) c].phase;
                idleChains.subSteps[c] = increment * sub.copies[(size_t) c].ratio;
            }
            idleChains.subCount = silentCopies;
            subPhasesStepped = true;
        }
        currentSample = start + n - 1;
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        currentSample = start + i;
        if (perSamplePitch)
        {
            std::array<float, 3> factors {};
            oscillatorPitchFactors (factors);
            for (int k = 0; k < 3; ++k)
                scratch.pitchFactor[(size_t) k][(size_t) i] = factors[(size_t) k];
        }
        const float glide = gliding ? glideRatio() : 1.0f;
        const float pitchExponent = destinationModulation (voicedest::pitch, currentSample) - blockPitch;
        const float pitchFactor = pitchExponent == 0.0f ? 1.0f : std::exp2 (pitchExponent);
        scratch.glide[(size_t) i] = glide;
        scratch.subIncrement[(size_t) i] = glide * sub.baseIncrement * pitchFactor;
        secondsSinceStart += secondsPerSample;
    }
}

// Step 7 (and 10): the oscillators. They read each other only through cross
// modulation and hard sync, and share the voice's generator only in the Noise
// morph; then they run sample by sample together. Otherwise each runs alone
// over the run, copy by copy where its render allows.
void BrevalonVoice::stageOscillators (int start, int n) noexcept
{
    auto& scratch = ctx->blockScratch;
    int noiseMorphs = 0;
    bool coupled = switchOn (ctx->oscillators[1].hardSync, false);
    for (int k = 0; k < 3; ++k)
    {
        const auto& o = oscillators[(size_t) k];
        coupled = coupled || o.xmodSource != 0;
        if (! oscillatorIdleForBlock[(size_t) k] && o.morphType == morph::noise)
            ++noiseMorphs;
    }
    coupled = coupled || noiseMorphs > 1;

    const auto record = [&scratch, this] (int k, int i)
    {
        const auto& o = oscillators[(size_t) k];
        scratch.mono[(size_t) k][(size_t) i] = o.outMono;
        scratch.left[(size_t) k][(size_t) i] = o.outLeft;
        scratch.right[(size_t) k][(size_t) i] = o.outRight;
        scratch.level[(size_t) k][(size_t) i] = o.level;
        scratch.active[(size_t) k][(size_t) i] = o.active ? 1 : 0;
        scratch.firstIncrement[(size_t) k][(size_t) i] = firstSlotIncrement (k);
    };

    if (coupled)
    {
        for (int i = 0; i < n; ++i)
        {
            currentSample = start + i;
            if (perSamplePitch)
                for (int k = 0; k < 3; ++k)
                    applyPitchFactor (k, scratch.pitchFactor[(size_t) k][(size_t) i]);
            for (int k = 0; k < 3; ++k)
                oscillatorEnvelopeOutputs[(size_t) k] = scratch.oscillatorEnvelope[(size_t) k][(size_t) i];
            const float glide = scratch.glide[(size_t) i];
            const std::array<float, 3> crossSources { oscillators[0].lastMono, oscillators[1].lastMono, oscillators[2].lastMono };
            for (int k = 0; k < 3; ++k)
                if (! oscillatorIdleForBlock[(size_t) k])
                    renderOscillator (k, glide, crossSources);
            applyHardSync (glide);
            wrapFlags = {};
            for (int k = 0; k < 3; ++k)
                record (k, i);
        }
        return;
    }

    const std::array<float, 3> noCrossSources {};
    for (int k = 0; k < 3; ++k)
    {
        auto& o = oscillators[(size_t) k];
        if (oscillatorIdleForBlock[(size_t) k])
        {
            // Nothing of an idle oscillator moves within the block. When it is
            // not active, the later stages read nothing of it but its activity.
            const auto fill = [n] (auto& lane, auto value) { std::fill (lane.begin(), lane.begin() + n, value); };
            fill (scratch.active[(size_t) k], static_cast<std::uint8_t> (o.active ? 1 : 0));
            if (! o.active)
                continue;
            fill (scratch.mono[(size_t) k], o.outMono);
            fill (scratch.left[(size_t) k], o.outLeft);
            fill (scratch.right[(size_t) k], o.outRight);
            fill (scratch.level[(size_t) k], o.level);
            fill (scratch.firstIncrement[(size_t) k], firstSlotIncrement (k));
            continue;
        }
        if (renderOscillatorRun (k, start, n))
            continue;

        for (int i = 0; i < n; ++i)
        {
            currentSample = start + i;
            if (perSamplePitch)
                applyPitchFactor (k, scratch.pitchFactor[(size_t) k][(size_t) i]);
            oscillatorEnvelopeOutputs[(size_t) k] = scratch.oscillatorEnvelope[(size_t) k][(size_t) i];
            renderOscillator (k, scratch.glide[(size_t) i], noCrossSources);
            record (k, i);
        }
        juce::ignoreUnused (o);
    }
    wrapFlags = {};
    for (int k = 0; k < 3; ++k)
        oscillatorEnvelopeOutputs[(size_t) k] = scratch.oscillatorEnvelope[(size_t) k][(size_t) (n - 1)];
}


// One oscillator over a run of samples, copy by copy: the render of
// renderOscillator for an oscillator that is on, plays its wave without a morph
// and reads no neighbour. False (nothing done) for any other oscillator.
bool BrevalonVoice::renderOscillatorRun (int k, int start, int n) noexcept
{
    auto& o = oscillators[(size_t) k];
    auto& block = oscillatorBlock[(size_t) k];
    auto& scratch = ctx->blockScratch;
    if (! block.on || block.morphAmount.perSample || block.morphAmount.value > 0.0f)
        return false;

    auto& mono = scratch.mono[(size_t) k];
    auto& left = scratch.left[(size_t) k];
    auto& right = scratch.right[(size_t) k];
    auto& level = scratch.level[(size_t) k];
    auto& position = scratch.position;
    auto& shift = scratch.phaseShift;
    const auto& envelope = scratch.oscillatorEnvelope[(size_t) k];

    // Per sample: the phase-offset smoothing, the level and the frame position.
    // With a phase offset that has arrived and levels and a position that hold
    // for the block, only the envelope moves the level.
    bool shifting = false;
    if (! o.phaseSmoother.isSmoothing() && ! block.vel.perSample && ! block.level.perSample && ! block.position.perSample)
    {
        const float smoothed = o.phaseSmoother.getTargetValue();
        shift[0] = 0.0;
        if (std::abs (smoothed - o.lastSmoothedPhase) > 1.0e-9f)
        {
            shift[0] = static_cast<double> (smoothed - o.lastSmoothedPhase);
            o.lastSmoothedPhase = smoothed;
            shifting = true;
        }
        std::fill (shift.begin() + 1, shift.begin() + n, 0.0);

        const float s = block.vel.value;
        const float gate = block.level.value * zoneGates[(size_t) (2 * k)];
        const float velocityTerm = 1.0f - s + s * clampUnit (velocity);
        blockSourcePeak = runlevels::levels (envelope.data(), gate, velocityTerm, level.data(), scratch.active[(size_t) k].data(),
                                             blockSourcePeak, n);
        std::fill (position.begin(), position.begin() + n, block.position.value);
        std::fill (left.begin(), left.begin() + n, 0.0f);
        std::fill (right.begin(), right.begin() + n, 0.0f);
    }
    else
    for (int i = 0; i < n; ++i)
    {
        currentSample = start + i;
        const float smoothed = o.phaseSmoother.getNextValue();
        double step = 0.0;
        if (std::abs (smoothed - o.lastSmoothedPhase) > 1.0e-9f)
        {
            step = static_cast<double> (smoothed - o.lastSmoothedPhase);
            o.lastSmoothedPhase = smoothed;
            shifting = true;
        }
        shift[(size_t) i] = step;

        const float s = read (block.vel);
        const float l = read (block.level) * zoneGates[(size_t) (2 * k)] * envelope[(size_t) i] * (1.0f - s + s * clampUnit (velocity));
        blockSourcePeak = std::max (blockSourcePeak, std::abs (l));
        level[(size_t) i] = l;
        scratch.active[(size_t) k][(size_t) i] = l > 1.0e-4f ? 1 : 0;
        position[(size_t) i] = read (block.position);
        left[(size_t) i] = 0.0f;
        right[(size_t) i] = 0.0f;
    }
    currentSample = start + n - 1;

    const WaveTable* table = o.table;
    const bool hasTable = table != nullptr && table->frames > 0;
    const auto& factors = scratch.pitchFactor[(size_t) k];
    const auto& glides = scratch.glide;
    // With a frame position and an increment that hold for the run, a slot reads
    // the same frames at the same levels every sample: they are looked up once.
    const bool steadyRead = hasTable && table->data != nullptr && ! block.position.perSample && ! perSamplePitch;

    // The mono sum is only read at the run's last sample: it is summed there, in
    // copy order, from each copy's last output.
    float monoLast = 0.0f;

    for (int a = 0; a < o.activeCount; ++a)
    {
        auto& slot = o.slots[o.activeSlots[(size_t) a]];
        const float leftGain = slot.leftGain;
        const float rightGain = slot.rightGain;
        WaveTable::LevelReader lowLevel, highLevel;
        bool blendLevels = false;
        float framePosition = 0.0f;

        // A steady slot takes its frames and levels for the run here (what the
        // first sample's prepareSlotRead does; the others would change nothing).
        if (steadyRead)
        {
            framePosition = prepareSlotRead (slot, *table, position[0]);
            const auto pick = table->pickFrames (framePosition);
            lowLevel = table->levelReader (pick, slot.mipLevel);
            blendLevels = slot.mipBlend >= 0.001f;
            if (blendLevels)
                highLevel = table->levelReader (pick, slot.mipLevel + 1);

            // Without a phase shift, a frame crossfade, a wait or a de-click every
            // sample is one read and one step.
            if (! shifting && ! (slot.crossfadeAmount > 0.0f) && ! slot.waiting && slot.declickX == 0.0f)
            {
                runSteadyCopy (SteadyCopy { &slot, lowLevel, highLevel, blendLevels }, glides.data(), left.data(), right.data(), n);
                monoLast += slot.lastOutput;
                continue;
            }
        }

        for (int i = 0; i < n; ++i)
        {
            if (shifting && shift[(size_t) i] != 0.0)
                slot.phase = fraction (slot.phase + shift[(size_t) i]);
            if (perSamplePitch)
                slot.increment = factors[(size_t) i] * slot.baseIncrement;

            // renderPlainSlot.
            float y = 0.0f;
            if (! hasTable)
            {
                slot.lastOutput = 0.0f;
                slot.outputBefore = 0.0f;
            }
            else
            {
                if (! steadyRead)
                    framePosition = prepareSlotRead (slot, *table, position[(size_t) i]);
                const auto p = static_cast<float> (slot.phase);
                float sample = 0.0f;
                if (steadyRead)
                {
                    sample = lowLevel.read (p);
                    if (blendLevels)
                        sample += (highLevel.read (p) - sample) * slot.mipBlend;
                }
                else
                {
                    sample = readTableLevel (*table, framePosition, p, slot.mipLevel, slot.mipBlend);
                }
                if (slot.crossfadeAmount > 0.0f)
                    sample += (readTableLevel (*table, slot.crossfadeSource, p, slot.mipLevel, slot.mipBlend) - sample)
                              * slot.crossfadeAmount;
                y = sample;
                slot.outputBefore = slot.lastOutput;
                slot.lastOutput = sample;
            }
            slot.crossfadeAmount = std::max (slot.crossfadeAmount - frameCrossfadeStep, 0.0f);

            // "Rise" and the de-click.
            if (slot.waiting)
            {
                const auto savedPhase = static_cast<float> (slot.phase);
                if (savedPhase < slot.previousPhase)
                {
                    slot.waiting = false;
                    slot.declickX = -3.0f * slot.rememberedOutput;
                    slot.declickY = 0.0f;
                }
                else
                {
                    if (savedPhase < 0.98f)
                        slot.rememberedOutput = y;
                    y = 0.0f;
                }
                slot.previousPhase = savedPhase;
            }
            if (slot.declickX != 0.0f)
            {
                y += slot.declickX - slot.declickY;
                const float x = slot.declickX;
                slot.declickX = declickC * x;
                slot.declickY = (x * declickA + slot.declickY) * declickC;
                if (std::abs (slot.declickX) < 1.0e-6f && std::abs (slot.declickY) < 1.0e-6f)
                    slot.declickX = slot.declickY = 0.0f;
            }

            if (i == n - 1)
                monoLast += y;
            left[(size_t) i] += y * leftGain;
            right[(size_t) i] += y * rightGain;

            const float stepSize = glides[(size_t) i] * slot.increment;
            slot.phase += static_cast<double> (stepSize);
            if (slot.phase >= 1.0)
                slot.phase = fraction (slot.phase);
        }
    }

    // The mix, and what the oscillator leaves for the next run.
    const float gain = o.unisonGain * (block.inverted ? -1.0f : 1.0f);
    mono[(size_t) (n - 1)] = monoLast * gain;
    {
        // Apart and through pointers that do not alias, these loops run in vector registers.
        float* __restrict l = left.data();
        float* __restrict r = right.data();
        const float* __restrict levels = level.data();
        for (int i = 0; i < n; ++i)
        {
            l[i] *= levels[i] * gain;
            r[i] *= levels[i] * gain;
        }
        float* __restrict first = scratch.firstIncrement[(size_t) k].data();
        if (o.activeCount > 0 && perSamplePitch)
        {
            const float base = o.slots[o.activeSlots[0]].baseIncrement;
            const float* __restrict f = factors.data();
            for (int i = 0; i < n; ++i)
                first[i] = f[i] * base;
        }
        else
        {
            std::fill (first, first + n, o.activeCount > 0 ? o.slots[o.activeSlots[0]].increment : 0.0f);
        }
    }
    const auto last = static_cast<size_t> (n - 1);
    o.outMono = mono[last];
    o.outLeft = left[last];
    o.outRight = right[last];
    o.level = level[last];
    o.active = scratch.active[(size_t) k][last] != 0;
    o.lastMono = mono[last];
    if (o.activeCount > 0)
        o.stereoMorph = hasTable ? std::array<float, 2> { o.slots[o.activeSlots[(size_t) (o.activeCount - 1)]].lastOutput,
                                                          o.slots[o.activeSlots[(size_t) (o.activeCount - 1)]].lastOutput }
                                 : std::array<float, 2> {};
    return true;
}

namespace
{
    // routeSourceRun's settings for a source whose route amounts and sends hold
    // for the run and that feeds one filter once and nothing else. Per sample
    // the route adds amount x ((output x scale) x gain) to the filter's input
    // and follows the peak of (output x scale) x gain (without output gains
    // the gains are 1, which leaves every value as it is).
    struct SingleFilterRoute
    {
        float scale = 1.0f;
        float leftGain = 1.0f, rightGain = 1.0f;
        int filter = 0;
        float amount = 0.0f;
        float peak = 0.0f;
    };
} // namespace

// Step 8: the output stage of every oscillator that is active at a sample.
// Without the split stage and with tone filter and pan settings that hold for
// the block, the stage is the tone filter and the pan gains over the run.
void BrevalonVoice::stageOutputStages (int start, int n) noexcept
{
    auto& scratch = ctx->blockScratch;
    // With a ring level that holds for the block and no ring product, an
    // oscillator whose routing holds for the run is routed sample by sample
    // inside its tone filter's loop (whose chain leaves room for it).
    routedWithOutputStage = {};
    if (! ringLevelParameter.perSample)
        updateRingGains (ringLevelParameter.value);
    const bool routeHere = ! ringLevelParameter.perSample && ! (ringSin > 0.0f);
    // Only while no earlier oscillator is left for the routing stage: what the
    // sources add to a sum keeps arriving in their order.
    std::array<bool, 3> routedLater {};
    for (int k = 0; k < 3; ++k)
    {
        auto& o = oscillators[(size_t) k];
        const auto& block = oscillatorBlock[(size_t) k];
        const auto& active = scratch.active[(size_t) k];
        auto& left = scratch.left[(size_t) k];
        auto& right = scratch.right[(size_t) k];
        if (oscillatorIdleForBlock[(size_t) k] && active[0] == 0)
            continue; // silent for the whole block
        int first = 0;
        while (first < n && active[(size_t) first] == 0)
            ++first;
        if (first == n)
            continue;
        routedLater[(size_t) k] = true;
        const bool inOrder = k == 0 || ! (routedLater[0] || (k == 2 && routedLater[1]));

        if (block.split > 0.0f || block.filterMix.perSample || block.filterCutoff.perSample || block.pan.perSample)
        {
            for (int i = first; i < n; ++i)
            {
                if (active[(size_t) i] == 0)
                    continue;
                currentSample = start + i;
                o.outLeft = left[(size_t) i];
                o.outRight = right[(size_t) i];
                runOutputStage (k, scratch.firstIncrement[(size_t) k][(size_t) i]);
                left[(size_t) i] = o.outLeft;
                right[(size_t) i] = o.outRight;
            }
            continue;
        }

        // What runOutputStage takes at every active sample, once.
        const float mix = block.filterMix.value;
        const bool tone = mix > 0.0f;
        if (tone)
            updateToneCoefficient (o, block.filterCutoff.value);
        updatePanGains (o, block.pan.value);
        const float coefficient = o.toneCoefficient;
        const float panLeft = o.panLeft;
        const float panRight = o.panRight;
        float toneLeft = o.toneState[0];
        float toneRight = o.toneState[1];
        int last = first;
        const bool allActive = std::memchr (active.data() + first, 0, (size_t) (n - first)) == nullptr;
#if BREVALON_STAGED_SSE2
        if (tone && allActive)
        {
            // The two tone filters side by side in one register, so that the
            // chain from sample to sample is the filter's own arithmetic only.
            __m128 state = _mm_setr_ps (toneLeft, toneRight, 0.0f, 0.0f);
            const __m128 c = _mm_set1_ps (coefficient);
            const __m128 m = _mm_set1_ps (mix);
            const __m128 pan = _mm_setr_ps (panLeft, panRight, 0.0f, 0.0f);
            float* l = left.data();
            float* r = right.data();
            const auto& routing = sourceRouting[(size_t) (2 * k)];
            // The one shape the fused loop takes: one filter fed once, no
            // direct share, no sends.
            int fedFilter = -1;
            bool single = routeHere && inOrder && first == 0 && routing.constant;
            const auto slot = static_cast<size_t> (2 * k);
            for (size_t f = 0; f < 3 && single; ++f)
            {
                const uint8_t times = routes.sourceToFilter[slot][f];
                if (times == 0 || ! (routing.amounts[f] > 0.0f))
                    continue;
                single = times == 1 && fedFilter < 0;
                fedFilter = (int) f;
            }
            single = single && fedFilter >= 0 && ! (routes.sourceDirect[slot] != 0 && routing.share > 0.0f)
                     && ! (routing.sendA > 1.0e-4f) && ! (routing.sendB > 1.0e-4f);
            if (single)
            {
                SingleFilterRoute route;
                route.scale = k < 2 ? ringCos : 1.0f;
                if (ctx->sourceGains != nullptr)
                {
                    route.leftGain = ctx->sourceGains[2 * k];
                    route.rightGain = ctx->sourceGains[2 * k + voiceSourceSlotCount];
                }
                route.filter = fedFilter;
                route.amount = routing.amounts[(size_t) fedFilter];
                route.peak = sourcePeaks[slot];
                auto* acc = scratch.accumulators.data();
                // The route with both channels side by side: the same products
                // and sums per channel; each channel keeps its own
                // peak (max steps as std::max takes them), joined after the run.
                const __m128 scale = _mm_set1_ps (route.scale);
                const __m128 gains = _mm_setr_ps (route.leftGain, route.rightGain, 0.0f, 0.0f);
                const __m128 amount = _mm_set1_ps (route.amount);
                const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
                __m128 peaks = _mm_set1_ps (route.peak);
                for (int i = 0; i < n; ++i)
                {
                    const __m128 x = _mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i));
                    state = _mm_add_ps (state, _mm_mul_ps (c, _mm_sub_ps (x, state)));
                    const __m128 y = _mm_mul_ps (_mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (state, x), m)), pan);
                    _mm_store_ss (l + i, y);
                    _mm_store_ss (r + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
                    const __m128 routed = _mm_mul_ps (_mm_mul_ps (y, scale), gains);
                    peaks = _mm_max_ps (_mm_and_ps (routed, magnitude), peaks); // peak < |x| ? |x| : peak
                    auto* input = reinterpret_cast<__m64*> (acc[i].filterInputs[(size_t) route.filter].data());
                    const __m128 sum = _mm_loadl_pi (_mm_setzero_ps(), input);
                    _mm_storel_pi (input, _mm_add_ps (sum, _mm_mul_ps (amount, routed)));
                }
                const float leftPeak = _mm_cvtss_f32 (peaks);
                const float rightPeak = _mm_cvtss_f32 (_mm_shuffle_ps (peaks, peaks, _MM_SHUFFLE (1, 1, 1, 1)));
                sourcePeaks[slot] = std::max (leftPeak, rightPeak);
                routedWithOutputStage[(size_t) k] = true;
                routedLater[(size_t) k] = false;
            }
            else
            for (int i = first; i < n; ++i)
            {
                const __m128 x = _mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i));
                state = _mm_add_ps (state, _mm_mul_ps (c, _mm_sub_ps (x, state)));
                const __m128 y = _mm_mul_ps (_mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (state, x), m)), pan);
                _mm_store_ss (l + i, y);
                _mm_store_ss (r + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
            }
            toneLeft = _mm_cvtss_f32 (state);
            toneRight = _mm_cvtss_f32 (_mm_shuffle_ps (state, state, _MM_SHUFFLE (1, 1, 1, 1)));
            last = n - 1;
        }
        else
#endif
        if (allActive && ! tone)
        {
            for (int i = first; i < n; ++i)
            {
                left[(size_t) i] *= panLeft;
                right[(size_t) i] *= panRight;
            }
            last = n - 1;
        }
        else
        for (int i = first; i < n; ++i)
        {
            if (active[(size_t) i] == 0)
                continue;
            float l = left[(size_t) i];
            float r = right[(size_t) i];
            if (tone)
            {
                toneLeft += coefficient * (l - toneLeft);
                toneRight += coefficient * (r - toneRight);
                l += (toneLeft - l) * mix;
                r += (toneRight - r) * mix;
            }
            left[(size_t) i] = l * panLeft;
            right[(size_t) i] = r * panRight;
            last = i;
        }
        o.outLeft = left[(size_t) last];
        o.outRight = right[(size_t) last];
        o.toneState = { toneLeft, toneRight };
    }
}

// Step 9: the ring and the routing of the oscillators. With a ring level that
// holds for the block and no ring product, each oscillator is routed over the
// run (what each adds arrives in the order of the sources, as within a sample).
void BrevalonVoice::stageOscillatorRouting (int start, int n) noexcept
{
    auto& scratch = ctx->blockScratch;
    if (! ringLevelParameter.perSample)
        updateRingGains (ringLevelParameter.value);
    if (ringLevelParameter.perSample || ringSin > 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            currentSample = start + i;
            auto& acc = scratch.accumulators[(size_t) i];
            updateRingGains (read (ringLevelParameter));
            for (int k = 0; k < 3; ++k)
            {
                if (scratch.active[(size_t) k][(size_t) i] == 0)
                    continue;
                const float scale = k < 2 ? ringCos : 1.0f;
                routeSource (2 * k, scratch.left[(size_t) k][(size_t) i] * scale, scratch.right[(size_t) k][(size_t) i] * scale, acc);
            }
            if (ringSin > 0.0f && scratch.active[0][(size_t) i] != 0 && scratch.active[1][(size_t) i] != 0)
                routeSource (0, scratch.left[0][(size_t) i] * scratch.left[1][(size_t) i] * ringSin,
                             scratch.right[0][(size_t) i] * scratch.right[1][(size_t) i] * ringSin, acc);
        }
        return;
    }

    for (int k = 0; k < 3; ++k)
    {
        if (routedWithOutputStage[(size_t) k])
            continue;
        if (oscillatorIdleForBlock[(size_t) k] && scratch.active[(size_t) k][0] == 0)
            continue; // silent for the whole block
        const float scale = k < 2 ? ringCos : 1.0f;
        const auto& active = scratch.active[(size_t) k];
        const auto& left = scratch.left[(size_t) k];
        const auto& right = scratch.right[(size_t) k];
        const auto& routing = sourceRouting[(size_t) (2 * k)];
        if (routing.constant)
        {
            if (std::memchr (active.data(), 0, (size_t) n) == nullptr) // active at every sample
            {
                routeSourceRun (2 * k, routing, left.data(), right.data(), scale, n);
                continue;
            }
        }
        for (int i = 0; i < n; ++i)
        {
            if (active[(size_t) i] == 0)
                continue;
            auto& acc = scratch.accumulators[(size_t) i];
            if (routing.constant)
            {
                routeSourceConstant (2 * k, routing, left[(size_t) i] * scale, right[(size_t) i] * scale, acc);
            }
            else
            {
                currentSample = start + i;
                routeSource (2 * k, left[(size_t) i] * scale, right[(size_t) i] * scale, acc);
            }
        }
    }
}

// Steps 11 and 23: the sub and its phases.
void BrevalonVoice::stageSub (int start, int n) noexcept
{
    auto& scratch = ctx->blockScratch;
    const bool sounds = sub.on && sub.level > 1.0e-4f;
    if (! sounds && subPhasesStepped)
    {
        subPhasesStepped = false; // by stagePitch
        subIncrement = scratch.subIncrement[(size_t) (n - 1)];
        subEnvelopeOutput = scratch.subEnvelope[(size_t) (n - 1)];
        return;
    }
    subPhasesStepped = false;
    if (! sounds)
    {
        // advanceSubPhases for every sample, copy by copy.
        const auto& increments = scratch.subIncrement;
        for (int c = 0; c < sub.copyCount; ++c)
        {
            auto& copy = sub.copies[(size_t) c];
            float phase = copy.phase;
            const float ratio = copy.ratio;
            for (int i = 0; i < n; ++i)
            {
                phase += increments[(size_t) i] * ratio;
                if (phase >= 1.0f)
                    phase = fraction (phase);
            }
            copy.phase = phase;
        }
        subIncrement = increments[(size_t) (n - 1)];
        subEnvelopeOutput = scratch.subEnvelope[(size_t) (n - 1)];
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float increment = scratch.subIncrement[(size_t) i];
        if (sounds)
        {
            currentSample = start + i;
            subEnvelopeOutput = scratch.subEnvelope[(size_t) i];
            renderSub (increment, scratch.accumulators[(size_t) i]);
        }
        advanceSubPhases (increment);
    }
    subIncrement = scratch.subIncrement[(size_t) (n - 1)];
    subEnvelopeOutput = scratch.subEnvelope[(size_t) (n - 1)];
}

// Step 12: the noise sources, sample by sample together (they share the voice's
// noise generator).
void BrevalonVoice::stageNoise (int start, int n) noexcept
{
    if (noiseIdleForBlock[0] && noiseIdleForBlock[1] && noiseIdleForBlock[2])
        return;
    auto& scratch = ctx->blockScratch;
    for (int i = 0; i < n; ++i)
    {
        currentSample = start + i;
        for (int s = 0; s < 3; ++s)
            if (! noiseIdleForBlock[(size_t) s])
                renderNoise (s, scratch.accumulators[(size_t) i]);
    }
}

// Step 13: the filter envelopes.
void BrevalonVoice::stageFilterEnvelopes (int start, int n) noexcept
{
    auto& scratch = ctx->blockScratch;
    for (int f = 0; f < 3; ++f)
    {
        auto& lane = scratch.filterEnvelope[(size_t) f];
        if (skipFlags[(size_t) (skipFilterBase + f)])
        {
            std::fill (lane.begin(), lane.begin() + n, filterEnvelopeOutputs[(size_t) f]);
            continue;
        }
        envelopes[(size_t) (firstFilterEnvelope + f)].render (lane.data(), n);
        filterEnvelopeOutputs[(size_t) f] = lane[(size_t) (n - 1)];
    }
    currentSample = start + n - 1;
}

// Steps 14-16: the filters. Without feedback between them each filter runs
// over the run in the graph's order (what a filter adds to a later one's input
// arrives before that one runs, as within a sample).
void BrevalonVoice::stageFilters (int start, int n) noexcept
{
    auto& scratch = ctx->blockScratch;
    if (routes.feedbackCount > 0)
    {
        for (int i = 0; i < n; ++i)
        {
            currentSample = start + i;
            for (int f = 0; f < 3; ++f)
                filterEnvelopeOutputs[(size_t) f] = scratch.filterEnvelope[(size_t) f][(size_t) i];
            runFilters (scratch.accumulators[(size_t) i]);
        }
        return;
    }

    if (routes.returnCount == 0)
    {
        // 14 alone: the bus gain on the filter inputs. An input no source feeds
        // is still the +0 of the run's start, which the gain leaves as it is.
        for (int f = 0; f < 3; ++f)
        {
            bool fed = false;
            for (int s = 0; s < voiceSourceSlotCount; ++s)
                fed = fed || routes.sourceToFilter[(size_t) s][(size_t) f] != 0;
            if (! fed)
                continue;
            for (int i = 0; i < n; ++i)
            {
                auto& input = scratch.accumulators[(size_t) i].filterInputs[(size_t) f];
                input[0] *= voiceBusGain;
                input[1] *= voiceBusGain;
            }
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            currentSample = start + i;
            applyFilterInputs (scratch.accumulators[(size_t) i]);
        }
    }
    for (int k = 0; k < routes.filterOrderCount; ++k)
        runFilterSlot (routes.filterOrder[(size_t) k], start, n);
    for (int f = 0; f < 3; ++f)
        filterEnvelopeOutputs[(size_t) f] = scratch.filterEnvelope[(size_t) f][(size_t) (n - 1)];
}

// One filter slot over the run: the body of runFilters' loop for slot f.
void BrevalonVoice::runFilterSlot (int f, int start, int n) noexcept
{
    auto& scratch = ctx->blockScratch;
    auto& slot = filterSlots[(size_t) f];
    const bool on = filterOn[(size_t) f];

    // A slot that is off, silent and fed nothing over the run does nothing.
    if (! on && filterLastOutputs[(size_t) f][0] == 0.0f && filterLastOutputs[(size_t) f][1] == 0.0f)
    {
        // Any input pair other than zeros (of either sign): the bits of both
        // words but their signs, ORed over the run.
        std::uint64_t bits = 0;
        for (int i = 0; i < n; ++i)
        {
            std::uint64_t pair;
            std::memcpy (&pair, scratch.accumulators[(size_t) i].filterInputs[(size_t) f].data(), sizeof (pair));
            bits |= pair;
        }
        if ((bits & 0x7fffffff7fffffffull) == 0)
        {
            slot.tail = 0.0f;
            return;
        }
    }

    SteadyFilter steady;
    bool isSteady = false;
    bool steadyAsked = false;
    for (int i = 0; i < n; ++i)
    {
        auto& acc = scratch.accumulators[(size_t) i];
        float left = acc.filterInputs[(size_t) f][0];
        float right = acc.filterInputs[(size_t) f][1];
        const bool silentInput = left == 0.0f && right == 0.0f;
        if (! on)
            slot.tail = 0.0f;
        if (on && (! silentInput || slot.tail > 1.0e-5f))
        {
            currentSample = start + i;
            filterEnvelopeOutputs[(size_t) f] = scratch.filterEnvelope[(size_t) f][(size_t) i];
            if (! steadyAsked)
            {
                // The state the last sample processed left behind may already be
                // steady for this run's settings (its controls have arrived at
                // their targets, nothing else moves): then the first sample
                // processed here only runs its audio too, and goes with the rest.
                steadyAsked = true;
                isSteady = prepareSteadyFilter (f, steady);
                if (isSteady && steadyFilterShapersPass (f, steady))
                {
                    runPlainFilter (f, start, i, n, steady);
                    return;
                }
            }
            if (isSteady && ! silentInput)
            {
                // The run of sounding inputs from here is processed whatever the tail.
                int to = i + 1;
                while (to < n && (scratch.accumulators[(size_t) to].filterInputs[(size_t) f][0] != 0.0f
                                  || scratch.accumulators[(size_t) to].filterInputs[(size_t) f][1] != 0.0f))
                    ++to;
                processSteadyFilterRun (f, steady, start, i, to);
                i = to - 1;
                continue;
            }
            if (isSteady)
            {
                processSteadyFilter (f, steady, left, right);
            }
            else
            {
                processFilter (f, left, right);
                isSteady = prepareSteadyFilter (f, steady);
                if (isSteady && steadyFilterShapersPass (f, steady))
                {
                    distributeFilter (f, left, right, acc);
                    runPlainFilter (f, start, i + 1, n, steady);
                    return;
                }
            }
        }
        else if (silentInput && filterLastOutputs[(size_t) f][0] == 0.0f && filterLastOutputs[(size_t) f][1] == 0.0f)
        {
            continue; // silent in and silent out: nothing to distribute
        }
        distributeFilter (f, left, right, acc);
    }
}
} // namespace brevalon
