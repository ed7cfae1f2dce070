#pragma once

// The counters a voice steps every sample without anything of the block
// reading them in between: the phases of idle oscillator copies, the burst
// timers of idle noise sources without bursts, and (in the staged render) the
// time since the note start and the phases of a silent sub. Each is a chain of
// additions that waits on itself; stepped side by side in one loop, or inside
// another loop whose own chain is longer, they overlap. Every chain takes the
// additions, comparisons and choices its own loop would take, in its order.

#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define BREVALON_IDLE_CHAINS_SSE2 1
#else
 #define BREVALON_IDLE_CHAINS_SSE2 0
#endif

namespace brevalon
{
struct IdleChains
{
    static constexpr int maxPhases = 4;
    static constexpr int maxTimers = 3;
    double* phases[maxPhases] {};
    double phaseSteps[maxPhases] {};
    int phaseCount = 0;
    double* timers[maxTimers] {};
    double timerSteps[maxTimers] {};
    int timerCount = 0;

    // The time since the note start, stepped by secondsStep a sample (0 leaves
    // it as it is: the per-sample pitch steps it itself).
    double* seconds = nullptr;
    double secondsStep = 0.0;
    // The phases of a silent sub's copies, stepped by subSteps; subCount of
    // them (0-2) are written back.
    float* subPhases[2] {};
    float subSteps[2] {};
    int subCount = 0;

    void clear() noexcept { *this = IdleChains {}; }

    bool empty() const noexcept { return phaseCount == 0 && timerCount == 0 && seconds == nullptr && subCount == 0; }

    // How many of the next samples (at most limit) pass with every timer above
    // 0 before its subtraction. The bound leaves a margin far above the
    // rounding of the subtractions; a timer that is not finite or already out
    // allows none.
    int quietTimerSamples (const double* t, const double* ts, int limit) const noexcept
    {
        double quiet = static_cast<double> (limit);
        for (int c = 0; c < timerCount; ++c)
        {
            if (! (t[c] > 0.0) || ! std::isfinite (t[c]) || ! std::isfinite (ts[c]))
                return 0;
            if (ts[c] > 0.0)
                quiet = std::min (quiet, std::floor ((t[c] - 1.0e-9) / ts[c]) - 1.0);
        }
        return quiet > 0.0 ? static_cast<int> (quiet) : 0;
    }

    // The chains in registers for a loop: load, step once per sample, store.
    // Unused chains step a copy nobody reads. With SSE2 the time rides in the
    // timers' spare lane, as a subtraction of the negated step (x - (-y) is
    // x + y, rounded the same), which the restart test leaves out.
    struct Stepper
    {
        alignas (16) double p[maxPhases], ps[maxPhases], t[maxTimers + 1], ts[maxTimers + 1];
        alignas (16) float sub[4] {}, subStep[4] {};
        double time = 0.0, timeStep = 0.0;
#if BREVALON_IDLE_CHAINS_SSE2
        __m128d p01, p23, s01, s23, t01, t23, u01, u23;
        __m128 sub01, subStep01;
        __m128d oneDouble, zeroDouble;
        __m128 oneFloat;
#endif

        explicit Stepper (const IdleChains& chains) noexcept
        {
            for (int c = 0; c < maxPhases; ++c)
            {
                p[c] = c < chains.phaseCount ? *chains.phases[c] : 0.0;
                ps[c] = c < chains.phaseCount ? chains.phaseSteps[c] : 0.0;
            }
            for (int c = 0; c < maxTimers; ++c)
            {
                t[c] = c < chains.timerCount ? *chains.timers[c] : 1.0;
                ts[c] = c < chains.timerCount ? chains.timerSteps[c] : 0.0;
            }
            if (chains.seconds != nullptr)
            {
                time = *chains.seconds;
                timeStep = chains.secondsStep;
            }
            t[maxTimers] = time;
            ts[maxTimers] = -timeStep;
            for (int c = 0; c < 2; ++c)
            {
                sub[c] = c < chains.subCount ? *chains.subPhases[c] : 0.0f;
                subStep[c] = c < chains.subCount ? chains.subSteps[c] : 0.0f;
            }
#if BREVALON_IDLE_CHAINS_SSE2
            p01 = _mm_load_pd (p);
            p23 = _mm_load_pd (p + 2);
            s01 = _mm_load_pd (ps);
            s23 = _mm_load_pd (ps + 2);
            t01 = _mm_load_pd (t);
            t23 = _mm_load_pd (t + 2);
            u01 = _mm_load_pd (ts);
            u23 = _mm_load_pd (ts + 2);
            sub01 = _mm_load_ps (sub);
            subStep01 = _mm_load_ps (subStep);
            oneDouble = _mm_set1_pd (1.0);
            zeroDouble = _mm_setzero_pd();
            oneFloat = _mm_set1_ps (1.0f);
#endif
        }

        // The phases and the sub's phases (advanceSubPhases of a silent sub):
        // the additions, then one test of all the wraps; the wrapped ones are
        // taken back below 1 one at a time, as the scalar form does.
        template <int phaseLanes, bool withSub>
        void stepWrapping() noexcept
        {
            static_assert (phaseLanes == 0 || phaseLanes == 2 || phaseLanes == 4);
            if constexpr (phaseLanes == 0 && ! withSub)
                return;
#if BREVALON_IDLE_CHAINS_SSE2
            __m128i wrapped = _mm_setzero_si128();
            if constexpr (phaseLanes > 0)
            {
                p01 = _mm_add_pd (p01, s01);
                wrapped = _mm_castpd_si128 (_mm_cmpge_pd (p01, oneDouble));
            }
            if constexpr (phaseLanes == 4)
            {
                p23 = _mm_add_pd (p23, s23);
                wrapped = _mm_or_si128 (wrapped, _mm_castpd_si128 (_mm_cmpge_pd (p23, oneDouble)));
            }
            if constexpr (withSub)
            {
                sub01 = _mm_add_ps (sub01, subStep01); // lanes 2 and 3 stay 0
                wrapped = _mm_or_si128 (wrapped, _mm_castps_si128 (_mm_cmpge_ps (sub01, oneFloat)));
            }
            if (_mm_movemask_epi8 (wrapped) != 0)
            {
                _mm_store_pd (p, p01);
                _mm_store_pd (p + 2, p23);
                _mm_store_ps (sub, sub01);
                for (int c = 0; c < maxPhases; ++c)
                    if (p[c] >= 1.0)
                        p[c] = voicemath::fraction (p[c]);
                for (int c = 0; c < 2; ++c)
                    if (sub[c] >= 1.0f)
                        sub[c] = voicemath::fraction (sub[c]);
                p01 = _mm_load_pd (p);
                p23 = _mm_load_pd (p + 2);
                sub01 = _mm_load_ps (sub);
            }
#else
            for (int c = 0; c < phaseLanes; ++c)
            {
                p[c] += ps[c];
                if (p[c] >= 1.0)
                    p[c] = voicemath::fraction (p[c]);
            }
            for (int c = 0; c < (withSub ? 2 : 0); ++c)
            {
                sub[c] += subStep[c];
                if (sub[c] >= 1.0f)
                    sub[c] = voicemath::fraction (sub[c]);
            }
#endif
        }

        // The timers' subtractions while none can run out (and the time).
        void stepQuietTimers() noexcept
        {
#if BREVALON_IDLE_CHAINS_SSE2
            t01 = _mm_sub_pd (t01, u01);
            t23 = _mm_sub_pd (t23, u23);
#else
            for (int c = 0; c < maxTimers; ++c)
                t[c] -= ts[c];
            time += timeStep;
#endif
        }

        // The timers (and the time).
        void stepTimers() noexcept
        {
#if BREVALON_IDLE_CHAINS_SSE2
            // A timer that ran out restarts; the test only steers a branch, so
            // the chain from sample to sample is the subtraction alone.
            const __m128d out01 = _mm_cmple_pd (t01, zeroDouble);
            const __m128d out23 = _mm_cmple_pd (t23, zeroDouble);
            if ((_mm_movemask_pd (out01) | (_mm_movemask_pd (out23) & 1)) != 0)
            {
                t01 = _mm_or_pd (_mm_and_pd (out01, oneDouble), _mm_andnot_pd (out01, t01));
                t23 = _mm_move_sd (t23, _mm_or_pd (_mm_and_pd (out23, oneDouble), _mm_andnot_pd (out23, t23)));
            }
            t01 = _mm_sub_pd (t01, u01);
            t23 = _mm_sub_pd (t23, u23);
#else
            for (int c = 0; c < maxTimers; ++c)
            {
                if (t[c] <= 0.0)
                    t[c] = 1.0;
                t[c] -= ts[c];
            }
            time += timeStep;
#endif
        }

        // n samples, the timers without their test while none can run out.
        // The phases (two or four lanes) and the sub are stepped only where used.
        template <int phaseLanes, bool withSub>
        void runWith (const IdleChains& chains, int n) noexcept
        {
            for (int i = 0; i < n; ++i)
            {
                syncTimers();
                const int quiet = chains.quietTimerSamples (t, ts, n - i);
                for (int q = 0; q < quiet; ++q)
                {
                    stepWrapping<phaseLanes, withSub>();
                    stepQuietTimers();
                }
                i += quiet;
                if (i >= n)
                    break;
                stepWrapping<phaseLanes, withSub>();
                stepTimers();
            }
        }

        void run (const IdleChains& chains, int n) noexcept
        {
            const int phaseLanes = chains.phaseCount > 2 ? 4 : (chains.phaseCount > 0 ? 2 : 0);
            const bool withSub = chains.subCount > 0;
            if (phaseLanes == 4)
                withSub ? runWith<4, true> (chains, n) : runWith<4, false> (chains, n);
            else if (phaseLanes == 2)
                withSub ? runWith<2, true> (chains, n) : runWith<2, false> (chains, n);
            else
                withSub ? runWith<0, true> (chains, n) : runWith<0, false> (chains, n);
        }

        void sync() noexcept
        {
#if BREVALON_IDLE_CHAINS_SSE2
            _mm_store_pd (p, p01);
            _mm_store_pd (p + 2, p23);
            _mm_store_ps (sub, sub01);
#endif
            syncTimers();
        }

        void syncTimers() noexcept
        {
#if BREVALON_IDLE_CHAINS_SSE2
            _mm_store_pd (t, t01);
            _mm_store_pd (t + 2, t23);
#endif
        }

        void store (const IdleChains& chains) noexcept
        {
            sync();
#if BREVALON_IDLE_CHAINS_SSE2
            time = t[maxTimers];
#endif
            for (int c = 0; c < chains.phaseCount; ++c)
                *chains.phases[c] = p[c];
            for (int c = 0; c < chains.timerCount; ++c)
                *chains.timers[c] = t[c];
            if (chains.seconds != nullptr)
                *chains.seconds = time;
            for (int c = 0; c < chains.subCount; ++c)
                *chains.subPhases[c] = sub[c];
        }
    };

    // A phase below 1 that is a whole number of steps of 2^-52, with a step
    // below 1 that is one too, is exact in every sum of its loop (the sum stays
    // below 2, where those steps are the spacing or finer) and in its wrap
    // (minus 1): after n samples it is the count plus n steps, wrapped to 52
    // bits. Such a phase needs no chain; false leaves it to the loop.
    static bool countedPhase (double& phase, double step, int n) noexcept
    {
        if (! (phase >= 0.0 && phase < 1.0 && step >= 0.0 && step < 1.0) || std::signbit (phase) || std::signbit (step))
            return false;
        const double phaseScaled = phase * 0x1p52;
        const double stepScaled = step * 0x1p52;
        const auto count = static_cast<std::uint64_t> (phaseScaled);
        const auto stepCount = static_cast<std::uint64_t> (stepScaled);
        if (static_cast<double> (count) != phaseScaled || static_cast<double> (stepCount) != stepScaled)
            return false;
        // The sums wrap in 64 bits, a multiple of the 52 kept.
        constexpr std::uint64_t countMask = (std::uint64_t { 1 } << 52) - 1;
        phase = static_cast<double> ((count + static_cast<std::uint64_t> (n) * stepCount) & countMask) * 0x1p-52;
        return true;
    }

    // Every chain over n samples on its own: the counted phases at once, the
    // others in the loop.
    void run (int n) noexcept
    {
        if (empty() || n <= 0)
            return;
        IdleChains looped = *this;
        looped.phaseCount = 0;
        for (int c = 0; c < phaseCount; ++c)
            if (! countedPhase (*phases[c], phaseSteps[c], n))
            {
                looped.phases[looped.phaseCount] = phases[c];
                looped.phaseSteps[looped.phaseCount++] = phaseSteps[c];
            }
        if (looped.empty())
            return;
        Stepper stepper (looped);
        stepper.run (looped, n);
        stepper.store (looped);
    }
};
} // namespace brevalon
