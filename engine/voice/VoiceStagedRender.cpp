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
#include "engine/voice/GroupKernels.h"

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

// The side-by-side kernels are compiled for AVX2 with GCC's target pragma,
// which clang does not honour; a clang build takes the portable kernels.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #include <immintrin.h>
 #define BREVALON_GROUPED_TONE 1
#else
 #define BREVALON_GROUPED_TONE 0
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
    BrevalonVoice* const self = this;
    renderStagedGroup (&self, 1, output, startSample, numSamples);
}

void BrevalonVoice::renderStagedGroup (BrevalonVoice* const* voices, int count, VoiceBlockOutput& output, int startSample,
                                       int numSamples) noexcept
{
    // The voices work in working memories of their own and touch nothing of
    // each other's, so each run's stages may go voice by voice up to the
    // filters and after them; what they add to the outputs arrives in member
    // order, sample by sample, as when each rendered its block alone.
    // A group runs as long runs as a voice alone: each stage's set-up is paid
    // once per run, and four voices' whole working memory still fits the
    // second-level cache.
    for (int start = startSample; start < startSample + numSamples; start += voiceRenderChunk)
    {
        const int n = std::min (voiceRenderChunk, startSample + numSamples - start);
        for (int m = 0; m < count; ++m)
        {
            voices[m]->deferToneRoutes = count > 1;
            voices[m]->stageRunFrontToOutputStages (start, n);
        }
        runGroupToneRoutes (voices, count, n);
        if (count > 1)
            runGroupIdleChains (voices, count, n);
        for (int m = 0; m < count; ++m)
            voices[m]->stageRunFrontAfterOutputStages (start, n);
        runGroupFilterSlots (voices, count, start, n);
        for (int m = 0; m < count; ++m)
            voices[m]->stageRunBack (start, n, output);
    }
    for (int m = 0; m < count; ++m)
        voices[m]->idleChains.clear();
}

void BrevalonVoice::stageRunFrontToOutputStages (int start, int n) noexcept
{
    auto& scratch = *runScratch;
    std::memset (static_cast<void*> (scratch.accumulators.data()), 0, sizeof (VoiceSampleAccumulators) * (size_t) n); // +0 everywhere

    stageSources (start, n);
    stagePitch (start, n);
    // The idle chains of the block, this run's samples (nothing reads them
    // within the run): here, or for a group all at once after its output
    // stages. The time and sub phases were this run's alone.
    if (! deferToneRoutes)
    {
        idleChains.run (n);
        idleChains.seconds = nullptr;
        idleChains.subCount = 0;
    }
    stageOscillators (start, n);
    stageOutputStages (start, n);
}

void BrevalonVoice::stageRunFrontAfterOutputStages (int start, int n) noexcept
{
    stageOscillatorRouting (start, n);
    stageSub (start, n);
    stageNoise (start, n);
    stageFilterEnvelopes (start, n);
    stageFilterInputs (start, n);
}

void BrevalonVoice::stageRunBack (int start, int n, VoiceBlockOutput& output) noexcept
{
    if (! filtersRanPerSample)
    {
        auto& scratch = *runScratch;
        for (int f = 0; f < 3; ++f)
            filterEnvelopeOutputs[(size_t) f] = scratch.filterEnvelope[(size_t) f][(size_t) (n - 1)];
    }
    stageFinish (start, n, output);
}

#if BREVALON_GROUPED_TONE
 #pragma GCC push_options
 #pragma GCC target ("avx2")
namespace
{
    // stageFinish's one pass for the first n - n % 4 samples, four samples
    // side by side ([left, right] of each in turn): each lane takes the
    // operations of its channel in the two-sample loop. Returns the samples
    // done; last gets the last one's pair before the gain, sent the ORed words
    // of their bus sums.
    int finishFourAtATime (const VoiceSampleAccumulators* acc, int n, float w, float leftScale, float rightScale,
                           float gain, float* outLeft, float* outRight, __m128& last, __m128i& sent) noexcept
    {
        const __m256 busGain = _mm256_set1_ps (voiceBusGain);
        const __m256 width = _mm256_set1_ps (w);
        const __m256 half = _mm256_set1_ps (0.5f);
        const __m256 scales = _mm256_setr_ps (leftScale, rightScale, leftScale, rightScale, leftScale, rightScale, leftScale,
                                              rightScale);
        const __m256 gains = _mm256_set1_ps (gain);
        __m256i words = _mm256_setzero_si256();
        __m256 pair = _mm256_setzero_ps();
        const auto seriesPairs = [acc] (int j)
        {
            return reinterpret_cast<const float*> (&acc[j]) + offsetof (VoiceSampleAccumulators, series) / sizeof (float);
        };
        int i = 0;
        for (; i + 3 < n; i += 4)
        {
            // series, then seriesDirect, of samples i and i + 2, and of i + 1 and i + 3
            const __m256 even = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (seriesPairs (i))),
                                                      _mm_loadu_ps (seriesPairs (i + 2)), 1);
            const __m256 odd = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (seriesPairs (i + 1))),
                                                     _mm_loadu_ps (seriesPairs (i + 3)), 1);
            const __m256 series = _mm256_castpd_ps (_mm256_unpacklo_pd (_mm256_castps_pd (even), _mm256_castps_pd (odd)));
            const __m256 direct = _mm256_castpd_ps (_mm256_unpackhi_pd (_mm256_castps_pd (even), _mm256_castps_pd (odd)));
            const __m256 lr = _mm256_add_ps (series, _mm256_mul_ps (direct, busGain));
            const __m256 rl = _mm256_shuffle_ps (lr, lr, _MM_SHUFFLE (2, 3, 0, 1));
            const __m256 side = _mm256_mul_ps (_mm256_sub_ps (lr, rl), width);
            const __m256 mid = _mm256_mul_ps (_mm256_add_ps (lr, rl), half);
            pair = _mm256_mul_ps (scales, _mm256_add_ps (mid, side));
            const __m256 out = _mm256_mul_ps (pair, gains);
            const __m128 lefts = _mm256_castps256_ps128 (_mm256_castpd_ps (_mm256_permute4x64_pd (
                _mm256_castps_pd (_mm256_shuffle_ps (out, out, _MM_SHUFFLE (2, 0, 2, 0))), _MM_SHUFFLE (3, 1, 2, 0))));
            const __m128 rights = _mm256_castps256_ps128 (_mm256_castpd_ps (_mm256_permute4x64_pd (
                _mm256_castps_pd (_mm256_shuffle_ps (out, out, _MM_SHUFFLE (3, 1, 3, 1))), _MM_SHUFFLE (3, 1, 2, 0))));
            _mm_storeu_ps (outLeft + i, _mm_add_ps (_mm_loadu_ps (outLeft + i), lefts));
            _mm_storeu_ps (outRight + i, _mm_add_ps (_mm_loadu_ps (outRight + i), rights));
            for (int j = i; j < i + 4; ++j)
            {
                const auto* bus = reinterpret_cast<const unsigned char*> (&acc[j]) + offsetof (VoiceSampleAccumulators, masterFilter);
                words = _mm256_or_si256 (words, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (bus)));
            }
        }
        if (i > 0)
        {
            // The last sample's pair: lanes 6 and 7.
            const __m128 upper = _mm256_extractf128_ps (pair, 1);
            last = _mm_movehl_ps (upper, upper);
            sent = _mm_or_si128 (sent, _mm_or_si128 (_mm256_castsi256_si128 (words), _mm256_extracti128_si256 (words, 1)));
        }
        return i;
    }
} // namespace
 #pragma GCC pop_options
#endif

// Steps 17-22 over the run; with stereo settings that hold for the block the
// stereo stage's gains are taken once.
void BrevalonVoice::stageFinish (int start, int n, VoiceBlockOutput& output) noexcept
{
    auto& scratch = *runScratch;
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
#if BREVALON_GROUPED_TONE
            if (groupkernels::wide())
                i = finishFourAtATime (acc, n, w, leftScale, rightScale, gain, outLeft, outRight, last, sent);
#endif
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
    auto& scratch = *runScratch;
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
    auto& scratch = *runScratch;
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
    auto& scratch = *runScratch;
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
    auto& scratch = *runScratch;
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


// Step 8: the output stage of every oscillator that is active at a sample.
// Without the split stage and with tone filter and pan settings that hold for
// the block, the stage is the tone filter and the pan gains over the run.
void BrevalonVoice::stageOutputStages (int start, int n) noexcept
{
    auto& scratch = *runScratch;
    // With a ring level that holds for the block and no ring product, an
    // oscillator whose routing holds for the run is routed sample by sample
    // inside its tone filter's loop (whose chain leaves room for it).
    routedWithOutputStage = {};
    filterInputsScaled = {};
    filterInputsSound = {};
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
                ToneRoute route;
                route.k = k;
                route.coefficient = coefficient;
                route.mix = mix;
                route.pan = { panLeft, panRight };
                route.state = { toneLeft, toneRight };
                route.scale = k < 2 ? ringCos : 1.0f;
                if (ctx->sourceGains != nullptr)
                {
                    route.leftGain = ctx->sourceGains[2 * k];
                    route.rightGain = ctx->sourceGains[2 * k + voiceSourceSlotCount];
                }
                route.filter = fedFilter;
                route.amount = routing.amounts[(size_t) fedFilter];
                // When nothing else adds to the filter's input, the bus gain
                // stageFilterInputs puts on it is taken here, on the sum; and
                // then the route may wait for the group's tone filters.
                route.alone = onlyFeeder (slot, (size_t) route.filter);
                filterInputsScaled[(size_t) route.filter] = route.alone;
                routedWithOutputStage[(size_t) k] = true;
                routedLater[(size_t) k] = false;
                if (route.alone && deferToneRoutes)
                    deferredToneRoutes[(size_t) k] = route;
                else
                    runToneRoute (route, n);
                continue;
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

void BrevalonVoice::runToneRoute (const ToneRoute& route, int n) noexcept
{
    // The tone filter, the pan and the route into the one filter it feeds,
    // both channels side by side in one register, so that the chain from
    // sample to sample is the filter's own arithmetic only: the same products
    // and sums per channel; each channel keeps its own peak (max steps as
    // std::max takes them), joined after the run.
    auto& scratch = *runScratch;
    auto& o = oscillators[(size_t) route.k];
    float* l = scratch.left[(size_t) route.k].data();
    float* r = scratch.right[(size_t) route.k].data();
    const auto slot = static_cast<size_t> (2 * route.k);
    __m128 state = _mm_setr_ps (route.state[0], route.state[1], 0.0f, 0.0f);
    const __m128 c = _mm_set1_ps (route.coefficient);
    const __m128 m = _mm_set1_ps (route.mix);
    const __m128 pan = _mm_setr_ps (route.pan[0], route.pan[1], 0.0f, 0.0f);
    auto* acc = scratch.accumulators.data();
    const __m128 scale = _mm_set1_ps (route.scale);
    const __m128 gains = _mm_setr_ps (route.leftGain, route.rightGain, 0.0f, 0.0f);
    const __m128 amount = _mm_set1_ps (route.amount);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 peaks = _mm_set1_ps (sourcePeaks[slot]);
    const __m128 busGain = _mm_set1_ps (voiceBusGain);
    int silentPairs = 0; // pairs of the input that compare equal to two zeros
    const auto loop = [&] (auto withGain)
    {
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
            const __m128 sum = _mm_add_ps (_mm_loadl_pi (_mm_setzero_ps(), input), _mm_mul_ps (amount, routed));
            const __m128 stored = withGain ? _mm_mul_ps (sum, busGain) : sum;
            _mm_storel_pi (input, stored);
            if constexpr (withGain)
                silentPairs |= (_mm_movemask_ps (_mm_cmpeq_ps (stored, _mm_setzero_ps())) & 3) == 3 ? 1 : 0;
        }
    };
    if (route.alone)
        loop (std::true_type {});
    else
        loop (std::false_type {});
    if (route.alone && noFilterFeeds ((size_t) route.filter))
        filterInputsSound[(size_t) route.filter] = silentPairs == 0;
    const float leftPeak = _mm_cvtss_f32 (peaks);
    const float rightPeak = _mm_cvtss_f32 (_mm_shuffle_ps (peaks, peaks, _MM_SHUFFLE (1, 1, 1, 1)));
    sourcePeaks[slot] = std::max (leftPeak, rightPeak);
    o.outLeft = l[n - 1];
    o.outRight = r[n - 1];
    o.toneState = { _mm_cvtss_f32 (state), _mm_cvtss_f32 (_mm_shuffle_ps (state, state, _MM_SHUFFLE (1, 1, 1, 1))) };
}

void BrevalonVoice::runGroupToneRoutes (BrevalonVoice* const* voices, int count, int n) noexcept
{
    // The routes each voice left waiting, oscillator by oscillator: those of
    // two or more voices side by side, any other alone.
    for (int k = 0; k < 3; ++k)
    {
        std::array<BrevalonVoice*, VoiceRenderContext::renderGroupSize> waiting {};
        int waitingCount = 0;
        for (int m = 0; m < count; ++m)
            if (voices[m]->deferredToneRoutes[(size_t) k].k == k)
                waiting[(size_t) waitingCount++] = voices[m];
#if BREVALON_GROUPED_TONE
        if (waitingCount >= 2 && groupkernels::wide())
            runGroupedToneRoutes (waiting.data(), waitingCount, k, n);
        else
#endif
            for (int m = 0; m < waitingCount; ++m)
                waiting[(size_t) m]->runToneRoute (waiting[(size_t) m]->deferredToneRoutes[(size_t) k], n);
        for (int m = 0; m < waitingCount; ++m)
            waiting[(size_t) m]->deferredToneRoutes[(size_t) k].k = -1;
    }
}

#if BREVALON_GROUPED_TONE
// Four voices' runToneRoute for oscillator k side by side, [left, right] of
// each voice in turn (with fewer voices the upper lanes repeat the last one;
// their results are left unused): each lane takes the operations of its
// voice and channel in its order. Every route here is its filter input's one
// feeder, so the input it writes is +0 plus its product before the bus gain.
 #pragma GCC push_options
 #pragma GCC target ("avx2")
void BrevalonVoice::runGroupedToneRoutes (BrevalonVoice* const* voices, int count, int k, int n) noexcept
{
    constexpr int group = VoiceRenderContext::renderGroupSize;
    constexpr std::size_t stride = sizeof (VoiceSampleAccumulators) / sizeof (float);
    const auto memberOf = [count] (int v) { return std::min (v, count - 1); };
    alignas (32) float cLanes[8], mLanes[8], panLanes[8], stateLanes[8], scaleLanes[8], gainLanes[8], amountLanes[8],
        peakLanes[8], lastLanes[8];
    const float* inputs[8] {};
    float* targets[group] {};
    std::size_t targetStrides[group] {};
    float spare[2] {}; // where the repeated lanes write
    for (int lane = 0; lane < 8; ++lane)
    {
        const int v = lane / 2;
        const int ch = lane % 2;
        auto& voice = *voices[memberOf (v)];
        const auto& route = voice.deferredToneRoutes[(size_t) k];
        cLanes[lane] = route.coefficient;
        mLanes[lane] = route.mix;
        panLanes[lane] = route.pan[(size_t) ch];
        stateLanes[lane] = route.state[(size_t) ch];
        scaleLanes[lane] = route.scale;
        gainLanes[lane] = ch == 0 ? route.leftGain : route.rightGain;
        amountLanes[lane] = route.amount;
        peakLanes[lane] = voice.sourcePeaks[(size_t) (2 * k)];
        auto& scratch = *voice.runScratch;
        inputs[lane] = ch == 0 ? scratch.left[(size_t) k].data() : scratch.right[(size_t) k].data();
        if (ch == 0)
        {
            targets[v] = v < count ? scratch.accumulators[0].filterInputs[(size_t) route.filter].data() : spare;
            targetStrides[v] = v < count ? stride : 0;
        }
    }
    const __m256 c = _mm256_load_ps (cLanes);
    const __m256 m = _mm256_load_ps (mLanes);
    const __m256 pan = _mm256_load_ps (panLanes);
    const __m256 scale = _mm256_load_ps (scaleLanes);
    const __m256 gains = _mm256_load_ps (gainLanes);
    const __m256 amount = _mm256_load_ps (amountLanes);
    const __m256 busGain = _mm256_set1_ps (voiceBusGain);
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    __m256 state = _mm256_load_ps (stateLanes);
    __m256 peaks = _mm256_load_ps (peakLanes);
    __m256 y = _mm256_setzero_ps();
    int silentPairs = 0; // bit 2 v: voice v wrote a pair that compares equal to two zeros

    const auto step = [&] (int i, __m256 x)
    {
        state = _mm256_add_ps (state, _mm256_mul_ps (c, _mm256_sub_ps (x, state)));
        y = _mm256_mul_ps (_mm256_add_ps (x, _mm256_mul_ps (_mm256_sub_ps (state, x), m)), pan);
        const __m256 routed = _mm256_mul_ps (_mm256_mul_ps (y, scale), gains);
        peaks = _mm256_max_ps (_mm256_and_ps (routed, magnitude), peaks); // peak < |x| ? |x| : peak
        const __m256 sum = _mm256_add_ps (_mm256_setzero_ps(), _mm256_mul_ps (amount, routed));
        const __m256 input = _mm256_mul_ps (sum, busGain);
        const int zeros = _mm256_movemask_ps (_mm256_cmp_ps (input, _mm256_setzero_ps(), _CMP_EQ_OQ));
        silentPairs |= zeros & (zeros >> 1);
        const __m128 low = _mm256_castps256_ps128 (input);
        const __m128 high = _mm256_extractf128_ps (input, 1);
        const auto at = [&] (int v) { return reinterpret_cast<__m64*> (targets[v] + (std::size_t) i * targetStrides[v]); };
        _mm_storel_pi (at (0), low);
        _mm_storeh_pi (at (1), low);
        _mm_storel_pi (at (2), high);
        _mm_storeh_pi (at (3), high);
    };
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        // Four samples of the eight lanes, turned so that each register holds
        // one sample of every lane.
        __m128 a0 = _mm_loadu_ps (inputs[0] + i), a1 = _mm_loadu_ps (inputs[1] + i), a2 = _mm_loadu_ps (inputs[2] + i),
               a3 = _mm_loadu_ps (inputs[3] + i);
        __m128 b0 = _mm_loadu_ps (inputs[4] + i), b1 = _mm_loadu_ps (inputs[5] + i), b2 = _mm_loadu_ps (inputs[6] + i),
               b3 = _mm_loadu_ps (inputs[7] + i);
        _MM_TRANSPOSE4_PS (a0, a1, a2, a3);
        _MM_TRANSPOSE4_PS (b0, b1, b2, b3);
        step (i, _mm256_insertf128_ps (_mm256_castps128_ps256 (a0), b0, 1));
        step (i + 1, _mm256_insertf128_ps (_mm256_castps128_ps256 (a1), b1, 1));
        step (i + 2, _mm256_insertf128_ps (_mm256_castps128_ps256 (a2), b2, 1));
        step (i + 3, _mm256_insertf128_ps (_mm256_castps128_ps256 (a3), b3, 1));
    }
    for (; i < n; ++i)
        step (i, _mm256_setr_ps (inputs[0][i], inputs[1][i], inputs[2][i], inputs[3][i], inputs[4][i], inputs[5][i],
                                 inputs[6][i], inputs[7][i]));

    _mm256_store_ps (stateLanes, state);
    _mm256_store_ps (peakLanes, peaks);
    _mm256_store_ps (lastLanes, y);
    for (int v = 0; v < count; ++v)
    {
        auto& voice = *voices[v];
        auto& o = voice.oscillators[(size_t) k];
        auto& scratch = *voice.runScratch;
        // (Only the last output is read again: the routing stage leaves a
        // routed oscillator alone.)
        scratch.left[(size_t) k][(size_t) (n - 1)] = lastLanes[2 * v];
        scratch.right[(size_t) k][(size_t) (n - 1)] = lastLanes[2 * v + 1];
        voice.sourcePeaks[(size_t) (2 * k)] = std::max (peakLanes[2 * v], peakLanes[2 * v + 1]);
        o.outLeft = lastLanes[2 * v];
        o.outRight = lastLanes[2 * v + 1];
        o.toneState = { stateLanes[2 * v], stateLanes[2 * v + 1] };
        const auto filter = (size_t) voice.deferredToneRoutes[(size_t) k].filter;
        if (voice.noFilterFeeds (filter))
            voice.filterInputsSound[filter] = (silentPairs & (1 << (2 * v))) == 0;
    }
}
 #pragma GCC pop_options
#endif

void BrevalonVoice::runGroupIdleChains (BrevalonVoice* const* voices, int count, int n) noexcept
{
    // Each voice's counted phases at once (as IdleChains::run takes them);
    // the looped chains of every voice side by side, each lane with its
    // chain's additions, tests and choices in their order.
    std::array<IdleChains, VoiceRenderContext::renderGroupSize> looped {};
    bool any = false;
    for (int m = 0; m < count; ++m)
    {
        auto& chains = voices[m]->idleChains;
        auto& rest = looped[(size_t) m];
        rest = chains;
        rest.phaseCount = 0;
        for (int c = 0; c < chains.phaseCount; ++c)
            if (n <= 0 || ! IdleChains::countedPhase (*chains.phases[c], chains.phaseSteps[c], n))
            {
                rest.phases[rest.phaseCount] = chains.phases[c];
                rest.phaseSteps[rest.phaseCount++] = chains.phaseSteps[c];
            }
        any = any || ! rest.empty();
        chains.seconds = nullptr;
        chains.subCount = 0;
    }
    if (! any || n <= 0)
        return;
#if BREVALON_GROUPED_TONE
    if (groupkernels::wide())
    {
        stepIdleChainsSideBySide (looped.data(), count, n);
        return;
    }
#endif
    for (int m = 0; m < count; ++m)
        if (! looped[(size_t) m].empty())
        {
            IdleChains::Stepper stepper (looped[(size_t) m]);
            stepper.run (looped[(size_t) m], n);
            stepper.store (looped[(size_t) m]);
        }
}

#if BREVALON_GROUPED_TONE
 #pragma GCC push_options
 #pragma GCC target ("avx2")
void BrevalonVoice::stepIdleChainsSideBySide (const IdleChains* chains, int count, int n) noexcept
{
    // Lanes 4 m + c: voice m's phase c, and its timer c with the time in lane
    // 3 (as x - (-step)); its sub phases in float lanes 2 m + c. Unused lanes
    // step nothing and never wrap or run out.
    constexpr int group = VoiceRenderContext::renderGroupSize;
    alignas (32) double p[4 * group] {}, ps[4 * group] {}, t[4 * group] {}, ts[4 * group] {};
    alignas (32) float sub[8] {}, subStep[8] {};
    alignas (32) std::int64_t timerLane[4 * group] {};
    for (int m = 0; m < count; ++m)
    {
        const auto& chains_ = chains[m];
        for (int c = 0; c < 4; ++c)
        {
            const int lane = 4 * m + c;
            p[lane] = c < chains_.phaseCount ? *chains_.phases[c] : 0.0;
            ps[lane] = c < chains_.phaseCount ? chains_.phaseSteps[c] : 0.0;
            if (c < 3)
            {
                t[lane] = c < chains_.timerCount ? *chains_.timers[c] : 1.0;
                ts[lane] = c < chains_.timerCount ? chains_.timerSteps[c] : 0.0;
                timerLane[lane] = -1;
            }
            else
            {
                t[lane] = chains_.seconds != nullptr ? *chains_.seconds : 0.0;
                ts[lane] = chains_.seconds != nullptr ? -chains_.secondsStep : 0.0;
            }
        }
        for (int c = 0; c < 2; ++c)
        {
            sub[2 * m + c] = c < chains_.subCount ? *chains_.subPhases[c] : 0.0f;
            subStep[2 * m + c] = c < chains_.subCount ? chains_.subSteps[c] : 0.0f;
        }
    }

    __m256d phase[group], phaseStep[group], timer[group], timerStep[group], timers[group];
    for (int m = 0; m < group; ++m)
    {
        phase[m] = _mm256_load_pd (p + 4 * m);
        phaseStep[m] = _mm256_load_pd (ps + 4 * m);
        timer[m] = _mm256_load_pd (t + 4 * m);
        timerStep[m] = _mm256_load_pd (ts + 4 * m);
        timers[m] = _mm256_castsi256_pd (_mm256_load_si256 (reinterpret_cast<const __m256i*> (timerLane + 4 * m)));
    }
    __m256 subs = _mm256_load_ps (sub);
    const __m256 subSteps = _mm256_load_ps (subStep);
    const __m256d one = _mm256_set1_pd (1.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256 oneFloat = _mm256_set1_ps (1.0f);
    bool anyPhase = false, anySub = false, anyTimer = false;
    for (int m = 0; m < count; ++m)
    {
        anyPhase = anyPhase || chains[m].phaseCount > 0;
        anySub = anySub || chains[m].subCount > 0;
        anyTimer = anyTimer || chains[m].timerCount > 0;
    }

    // The phases and the sub's: the additions, then one test of the wraps;
    // the wrapped ones are taken back below 1 one at a time.
    const auto stepWrapping = [&] (auto withPhases, auto withSub)
    {
        __m256d wrapped = _mm256_setzero_pd();
        if constexpr (withPhases)
            for (int m = 0; m < group; ++m)
            {
                phase[m] = _mm256_add_pd (phase[m], phaseStep[m]);
                wrapped = _mm256_or_pd (wrapped, _mm256_cmp_pd (phase[m], one, _CMP_GE_OQ));
            }
        int subWraps = 0;
        if constexpr (withSub)
        {
            subs = _mm256_add_ps (subs, subSteps);
            subWraps = _mm256_movemask_ps (_mm256_cmp_ps (subs, oneFloat, _CMP_GE_OQ));
        }
        if ((_mm256_movemask_pd (wrapped) | subWraps) != 0)
        {
            for (int m = 0; m < group; ++m)
                _mm256_store_pd (p + 4 * m, phase[m]);
            _mm256_store_ps (sub, subs);
            for (auto& x : p)
                if (x >= 1.0)
                    x = voicemath::fraction (x);
            for (auto& x : sub)
                if (x >= 1.0f)
                    x = voicemath::fraction (x);
            for (int m = 0; m < group; ++m)
                phase[m] = _mm256_load_pd (p + 4 * m);
            subs = _mm256_load_ps (sub);
        }
    };
    // The timers (and the time): one that ran out restarts at 1 (not the
    // time's lane), then the subtraction; while none can run out (as
    // IdleChains::quietTimerSamples bounds them) the subtraction alone.
    const auto quietTimers = [&] (int limit)
    {
        if (! anyTimer)
            return limit;
        for (int m = 0; m < group; ++m)
            _mm256_store_pd (t + 4 * m, timer[m]);
        int quiet = limit;
        for (int m = 0; m < count; ++m)
            quiet = std::min (quiet, chains[m].quietTimerSamples (t + 4 * m, ts + 4 * m, limit));
        return quiet;
    };
    const auto stepTimers = [&] (bool test)
    {
        if (test)
        {
            __m256d out = _mm256_setzero_pd();
            for (int m = 0; m < group; ++m)
                out = _mm256_or_pd (out, _mm256_and_pd (_mm256_cmp_pd (timer[m], zero, _CMP_LE_OQ), timers[m]));
            if (_mm256_movemask_pd (out) != 0)
                for (int m = 0; m < group; ++m)
                {
                    const __m256d restart = _mm256_and_pd (_mm256_cmp_pd (timer[m], zero, _CMP_LE_OQ), timers[m]);
                    timer[m] = _mm256_blendv_pd (timer[m], one, restart);
                }
        }
        for (int m = 0; m < group; ++m)
            timer[m] = _mm256_sub_pd (timer[m], timerStep[m]);
    };
    const auto run = [&] (auto withPhases, auto withSub)
    {
        for (int i = 0; i < n;)
        {
            const int quiet = quietTimers (n - i);
            for (int q = 0; q < quiet; ++q)
            {
                stepWrapping (withPhases, withSub);
                stepTimers (false);
            }
            i += quiet;
            if (i >= n)
                break;
            stepWrapping (withPhases, withSub);
            stepTimers (true);
            ++i;
        }
    };
    if (anyPhase)
        anySub ? run (std::true_type {}, std::true_type {}) : run (std::true_type {}, std::false_type {});
    else
        anySub ? run (std::false_type {}, std::true_type {}) : run (std::false_type {}, std::false_type {});

    for (int m = 0; m < group; ++m)
    {
        _mm256_store_pd (p + 4 * m, phase[m]);
        _mm256_store_pd (t + 4 * m, timer[m]);
    }
    _mm256_store_ps (sub, subs);
    for (int m = 0; m < count; ++m)
    {
        const auto& chains_ = chains[m];
        for (int c = 0; c < chains_.phaseCount; ++c)
            *chains_.phases[c] = p[4 * m + c];
        for (int c = 0; c < chains_.timerCount; ++c)
            *chains_.timers[c] = t[4 * m + c];
        if (chains_.seconds != nullptr)
            *chains_.seconds = t[4 * m + 3];
        for (int c = 0; c < chains_.subCount; ++c)
            *chains_.subPhases[c] = sub[2 * m + c];
    }
}
 #pragma GCC pop_options
#endif

// Step 9: the ring and the routing of the oscillators. With a ring level that
// holds for the block and no ring product, each oscillator is routed over the
// run (what each adds arrives in the order of the sources, as within a sample).
void BrevalonVoice::stageOscillatorRouting (int start, int n) noexcept
{
    auto& scratch = *runScratch;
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
    auto& scratch = *runScratch;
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
    auto& scratch = *runScratch;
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
    auto& scratch = *runScratch;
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
// arrives before that one runs, as within a sample): here their inputs get the
// bus gain, feedback and returns; runGroupFilterSlots runs the slots. With
// feedback they run here, sample by sample.
void BrevalonVoice::stageFilterInputs (int start, int n) noexcept
{
    auto& scratch = *runScratch;
    filtersRanPerSample = routes.feedbackCount > 0;
    if (filtersRanPerSample)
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
        // (or none that sounds in this block) is still the +0 of the run's
        // start, which the gain leaves as it is.
        for (int f = 0; f < 3; ++f)
        {
            bool fed = false;
            for (int s = 0; s < voiceSourceSlotCount; ++s)
                fed = fed || (routes.sourceToFilter[(size_t) s][(size_t) f] != 0 && ! sourceSilent[(size_t) s]);
            // (An input whose one feeding source routed it in its output
            // stage took the gain there.)
            if (! fed || filterInputsScaled[(size_t) f])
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
}

void BrevalonVoice::runGroupFilterSlots (BrevalonVoice* const* voices, int count, int start, int n) noexcept
{
    // The voices whose slots run now; slot by slot side by side when they
    // all take the slots in the same order, else each in its own.
    std::array<BrevalonVoice*, VoiceRenderContext::renderGroupSize> members {};
    int memberCount = 0;
    for (int m = 0; m < count; ++m)
        if (! voices[m]->filtersRanPerSample)
            members[(size_t) memberCount++] = voices[m];
    if (memberCount == 0)
        return;
    const auto& order = members[0]->routes;
    bool sameOrder = true;
    for (int m = 1; m < memberCount && sameOrder; ++m)
    {
        const auto& other = members[(size_t) m]->routes;
        sameOrder = other.filterOrderCount == order.filterOrderCount
                    && std::equal (order.filterOrder.begin(), order.filterOrder.begin() + order.filterOrderCount,
                                   other.filterOrder.begin());
    }
    if (memberCount < 2 || ! sameOrder)
    {
        for (int m = 0; m < memberCount; ++m)
        {
            auto& voice = *members[(size_t) m];
            for (int k = 0; k < voice.routes.filterOrderCount; ++k)
                voice.runFilterSlot (voice.routes.filterOrder[(size_t) k], start, n);
        }
        return;
    }

    for (int k = 0; k < order.filterOrderCount; ++k)
    {
        const int f = order.filterOrder[(size_t) k];
        // The members whose slot runs as one plain cascade of the first such
        // member's shape go side by side; every other one runs alone.
        std::array<BrevalonVoice*, VoiceRenderContext::renderGroupSize> together {};
        std::array<SteadyFilter, VoiceRenderContext::renderGroupSize> steady {};
        int togetherCount = 0;
        int shapeStages = 0, shapeMode = 0;
        std::array<bool, VoiceRenderContext::renderGroupSize> alone {};
        for (int m = 0; m < memberCount; ++m)
        {
            auto& voice = *members[(size_t) m];
            SteadyFilter candidate;
            int stages = 0, mode = 0;
            const bool fits = voice.groupedCascadeFits (f, start, n, candidate, stages, mode);
            if (fits && (togetherCount == 0 || (stages == shapeStages && mode == shapeMode)))
            {
                shapeStages = stages;
                shapeMode = mode;
                steady[(size_t) togetherCount] = candidate;
                together[(size_t) togetherCount++] = &voice;
            }
            else
            {
                alone[(size_t) m] = true;
            }
        }
        if (togetherCount < 2)
        {
            for (int m = 0; m < memberCount; ++m)
                members[(size_t) m]->runFilterSlot (f, start, n);
            continue;
        }
        for (int m = 0; m < memberCount; ++m)
            if (alone[(size_t) m])
                members[(size_t) m]->runFilterSlot (f, start, n);
        runGroupedPlainCascade (together.data(), togetherCount, f, start, n, steady.data(), shapeStages, shapeMode);
    }
}

// One filter slot over the run: the body of runFilters' loop for slot f.
void BrevalonVoice::runFilterSlot (int f, int start, int n) noexcept
{
    auto& scratch = *runScratch;
    auto& slot = filterSlots[(size_t) f];
    const bool on = filterOn[(size_t) f];

    // A slot that is off, silent and fed nothing over the run does nothing
    // (one that nothing adds to in this block is fed nothing).
    if (! on && filterLastOutputs[(size_t) f][0] == 0.0f && filterLastOutputs[(size_t) f][1] == 0.0f
        && ! filterFed[(size_t) f])
    {
        slot.tail = 0.0f;
        return;
    }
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
