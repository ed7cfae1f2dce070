#include "engine/voice/VoiceIdleChains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace brevalon
{
namespace
{
    // The counters as their own per-sample loops step them: the phase wrap,
    // the timer restart, the time and the sub phases' wrap.
    struct Counters
    {
        std::vector<double> phases, phaseSteps, timers, timerSteps;
        double seconds = 0.0, secondsStep = 0.0;
        bool withTime = false;
        std::vector<float> sub, subSteps;

        void stepPlainly (int n)
        {
            for (int i = 0; i < n; ++i)
            {
                for (size_t c = 0; c < phases.size(); ++c)
                {
                    phases[c] += phaseSteps[c];
                    if (phases[c] >= 1.0)
                        phases[c] = voicemath::fraction (phases[c]);
                }
                for (size_t c = 0; c < timers.size(); ++c)
                {
                    if (timers[c] <= 0.0)
                        timers[c] = 1.0;
                    timers[c] -= timerSteps[c];
                }
                if (withTime)
                    seconds += secondsStep;
                for (size_t c = 0; c < sub.size(); ++c)
                {
                    sub[c] += subSteps[c];
                    if (sub[c] >= 1.0f)
                        sub[c] = voicemath::fraction (sub[c]);
                }
            }
        }

        IdleChains chains()
        {
            IdleChains c;
            for (size_t i = 0; i < phases.size(); ++i)
            {
                c.phases[c.phaseCount] = &phases[i];
                c.phaseSteps[c.phaseCount++] = phaseSteps[i];
            }
            for (size_t i = 0; i < timers.size(); ++i)
            {
                c.timers[c.timerCount] = &timers[i];
                c.timerSteps[c.timerCount++] = timerSteps[i];
            }
            if (withTime)
            {
                c.seconds = &seconds;
                c.secondsStep = secondsStep;
            }
            for (size_t i = 0; i < sub.size(); ++i)
            {
                c.subPhases[c.subCount] = &sub[i];
                c.subSteps[c.subCount++] = subSteps[i];
            }
            return c;
        }
    };

    template <typename T>
    bool sameBits (const std::vector<T>& a, const std::vector<T>& b)
    {
        return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (T)) == 0);
    }
} // namespace

// Stepped together, in runs of any length, every counter ends bit for bit where
// its own loop leaves it: phases that wrap often or never, timers that run out
// during the run, at its start or never, steps of zero and below, values that
// are not finite, the time beside the timers, a silent sub of one or two copies.
TEST (VoiceIdleChains, SteppedTogetherEachCounterEndsAsItsOwnLoopLeavesIt)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        Counters counters;
    };
    const auto counters = [] (std::vector<double> p, std::vector<double> ps, std::vector<double> t, std::vector<double> ts,
                              bool time, std::vector<float> s, std::vector<float> ss)
    {
        Counters c;
        c.phases = p;
        c.phaseSteps = ps;
        c.timers = t;
        c.timerSteps = ts;
        c.withTime = time;
        c.seconds = 0.0; // a note's start, where a timer's restart test would fire
        c.secondsStep = 1.0 / 48000.0;
        c.sub = s;
        c.subSteps = ss;
        return c;
    };
    const Case cases[] {
        { "two phases, three timers, time, sub", counters ({ 0.3, 0.99 }, { 0.0091, 0.0977 }, { 0.5, 0.0, 0.2 }, { 0.001, 0.0023, 0.05 }, true, { 0.1f, 0.97f }, { 0.0045f, 0.031f }) },
        { "four phases wrapping every few samples", counters ({ 0.9, 0.1, 0.5, 0.999999 }, { 0.31, 0.47, 0.0, 0.25 }, {}, {}, false, {}, {}) },
        { "timers out at the start and within", counters ({}, {}, { 0.0, -0.5, 0.0009 }, { 0.0003, 0.1, 0.0003 }, true, { 0.5f }, { 0.2f }) },
        { "steps of zero and below", counters ({ 0.25, 0.75, 0.0 }, { 0.0, -0.01, 1.0e-12 }, { 1.0, 1.0 }, { 0.0, -0.25 }, false, { 0.999f, 0.0f }, { 0.0f, -0.3f }) },
        { "values that are not finite", counters ({ inf, 0.5 }, { 0.1, std::nan ("") }, { inf, 0.3 }, { 0.01, inf }, true, {}, {}) },
        { "time alone", counters ({}, {}, {}, {}, true, {}, {}) },
        // Phases and steps that are whole numbers of 2^-52 (floats of at least
        // 2^-29) are counted instead of stepped; the others keep the loop.
        { "phases on the count grid beside one off it", counters ({ 0.7f, 0.3f, 0.0f, 0.123 }, { 0.0123f, 0.37f, 1.0e-6f, 0.0123f }, { 0.4 }, { 0.0017 }, true, { 0.25f }, { 0.013f }) },
        { "counted phases alone", counters ({ 0.5f, 0.96875f }, { 0.99999994f, 0.03125f }, {}, {}, false, {}, {}) },
        { "a step too fine for the grid", counters ({ 0.5f, 0.25f }, { 1.0e-10f, 3.0e-9f }, {}, {}, true, {}, {}) },
        { "signed zeros", counters ({ -0.0, -0.0, 0.0 }, { -0.0, 0.0, -0.0 }, {}, {}, false, {}, {}) },
    };

    for (const auto& c : cases)
    {
        for (const int run : { 1, 7, 64, 256, 1000 })
        {
            SCOPED_TRACE (std::string (c.name) + ", runs of " + std::to_string (run));
            Counters plain = c.counters;
            Counters together = c.counters;
            int left = 3000;
            auto chains = together.chains();
            while (left > 0)
            {
                const int n = std::min (run, left);
                plain.stepPlainly (n);
                chains.run (n);
                left -= n;
            }
            EXPECT_TRUE (sameBits (plain.phases, together.phases));
            EXPECT_TRUE (sameBits (plain.timers, together.timers));
            EXPECT_TRUE (sameBits (plain.sub, together.sub));
            EXPECT_EQ (0, std::memcmp (&plain.seconds, &together.seconds, sizeof (double)));
        }
    }
}
} // namespace brevalon
