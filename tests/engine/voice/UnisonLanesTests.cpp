// The vector forms of the steady unison copies against the one-sample loop they
// replace: every form must give the same sums, phases and histories to the bit,
// whichever instruction set runs it.

#include "engine/voice/UnisonLanes.h"
#include "engine/wavetables/WavetableBuilding.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace brevalon
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Four frames of a bright, uneven wave (so every tap and level matters).
struct BrightTable
{
    explicit BrightTable (bool interpolate)
    {
        std::mt19937 random (11);
        std::uniform_real_distribution<double> phase (0.0, 2.0 * pi);
        std::vector<float> raw;
        for (int k = 0; k < 4; ++k)
        {
            std::array<double, 40> offsets {};
            for (auto& o : offsets)
                o = phase (random);
            for (int n = 0; n < rawFrameLength; ++n)
            {
                double v = 0.0;
                for (int h = 1; h <= 40; ++h)
                    v += std::sin (2.0 * pi * h * n / rawFrameLength + offsets[(size_t) (h - 1)]) / (h + k);
                raw.push_back ((float) (0.3 * v));
            }
        }
        makeWaveTable (raw, 4, interpolate, storage, table);
    }

    std::vector<float> storage;
    WaveTable table;
};

// The glides of a run: varying every sample, holding (as when no glide plays,
// so the phases can be counted), or holding for a while and then varying.
enum class Glides
{
    varying,
    holding,
    holdingThenVarying
};

struct LaneCase
{
    const char* name;
    bool interpolate;     // the table crossfades frames
    float framePosition;  // 0..3
    int level;            // low mip level
    float mipBlend;       // > 0: the copies blend into the next level
    float increment;      // cycles per sample of copy 0
    double startPhase;    // of copy 0 (near 1: wraps at once)
    int samples;
    Glides glides = Glides::varying;
    bool floatPhases = false; // the copies start at phases that are floats, as notes start them
};

// The loop every vector form must match: one copy at a time, one sample at a time.
void runOneByOne (const SteadyCopy& copy, const float* glides, float* left, float* right, int n)
{
    auto& slot = *copy.slot;
    for (int i = 0; i < n; ++i)
    {
        const auto p = static_cast<float> (slot.phase);
        float sample = copy.low.read (p);
        if (copy.blend)
            sample += (copy.high.read (p) - sample) * slot.mipBlend;
        slot.outputBefore = slot.lastOutput;
        slot.lastOutput = sample;
        left[i] += sample * slot.leftGain;
        right[i] += sample * slot.rightGain;
        slot.phase += static_cast<double> (glides[i] * slot.increment);
        if (slot.phase >= 1.0)
            slot.phase = slot.phase - std::floor (slot.phase);
    }
}

// Four copies of one oscillator, run one after another, and the sums they add into.
struct CopyRig
{
    CopyRig (const BrightTable& t, const LaneCase& c)
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<float> jitter (-1.0f, 1.0f);
        const auto pick = t.table.pickFrames (c.framePosition);
        for (int k = 0; k < 4; ++k)
        {
            auto& s = slots[(size_t) k];
            s.phase = k == 0 ? c.startPhase : std::fmod (c.startPhase + 0.23 * k, 1.0);
            if (c.floatPhases)
                s.phase = static_cast<double> (static_cast<float> (s.phase));
            s.increment = c.increment * (1.0f + 0.013f * (float) k);
            s.mipBlend = c.mipBlend;
            s.leftGain = 0.5f + 0.4f * jitter (random);
            s.rightGain = 0.5f + 0.4f * jitter (random);
            s.lastOutput = 0.25f;
            s.outputBefore = -0.5f;
            auto& copy = copies[(size_t) k];
            copy.slot = &s;
            copy.low = t.table.levelReader (pick, c.level);
            copy.blend = c.mipBlend > 0.0f;
            if (copy.blend)
                copy.high = t.table.levelReader (pick, c.level + 1);
        }
        glides.resize ((size_t) c.samples);
        for (size_t i = 0; i < glides.size(); ++i)
        {
            const bool holds = c.glides == Glides::holding || (c.glides == Glides::holdingThenVarying && i < 40);
            glides[i] = holds ? 0.75f : 1.0f + 0.05f * jitter (random);
        }
        left.assign ((size_t) c.samples, 0.125f);
        right.assign ((size_t) c.samples, -0.125f);
    }

    std::array<UnisonSlot, 4> slots {};
    std::array<SteadyCopy, 4> copies {};
    std::vector<float> glides, left, right;
};

template <typename T>
bool sameBits (const T& a, const T& b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

void expectSame (const CopyRig& want, const CopyRig& got, const char* form)
{
    ASSERT_EQ (want.left.size(), got.left.size());
    int leftDiffer = 0, rightDiffer = 0;
    for (size_t i = 0; i < want.left.size(); ++i)
    {
        leftDiffer += sameBits (want.left[i], got.left[i]) ? 0 : 1;
        rightDiffer += sameBits (want.right[i], got.right[i]) ? 0 : 1;
    }
    EXPECT_EQ (leftDiffer, 0) << form << ": left samples that differ";
    EXPECT_EQ (rightDiffer, 0) << form << ": right samples that differ";
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_TRUE (sameBits (want.slots[k].phase, got.slots[k].phase)) << form << " copy " << k << " phase";
        EXPECT_TRUE (sameBits (want.slots[k].lastOutput, got.slots[k].lastOutput)) << form << " copy " << k << " last output";
        EXPECT_TRUE (sameBits (want.slots[k].outputBefore, got.slots[k].outputBefore)) << form << " copy " << k << " output before";
    }
}
} // namespace

TEST (UnisonLanes, EveryFormMatchesTheOneSampleLoopToTheBit)
{
    static const LaneCase cases[] = {
        // name                  interp frame level blend  increment   phase  samples
        { "one sample",          false, 0.0f, 4,  0.0f,   0.0031f,   0.1,   1 },
        { "shorter than a lane", false, 0.0f, 4,  0.37f,  0.0031f,   0.1,   7 },
        { "one lane",            false, 0.0f, 2,  0.37f,  0.0011f,   0.9,   8 },
        { "lanes and a rest",    false, 1.0f, 9,  0.62f,  0.021f,    0.5,   13 },
        { "one stretch",         false, 2.0f, 0,  0.0f,   0.00041f,  0.3,   64 },
        { "past a stretch",      false, 3.0f, 6,  0.91f,  0.0077f,   0.97,  71 },
        { "a block, wrapping",   false, 0.0f, 12, 0.15f,  0.09f,     0.999, 256 },
        { "top level",           false, 0.0f, 18, 0.0f,   0.24f,     0.0,   100 },
        { "frames crossfaded",   true,  1.3f, 5,  0.44f,  0.013f,    0.6,   133 },
        { "first frame exactly", true,  0.0f, 5,  0.44f,  0.013f,    0.6,   77 },
        { "last frame exactly",  true,  3.0f, 3,  0.0f,   0.0047f,   0.2,   90 },
        { "phase at 1 - ulp",    false, 0.0f, 1,  0.5f,   0.0021f,   std::nextafter (1.0, 0.0), 40 },
        // Held glides: phases that start as floats are counted exactly, others
        // and steps too small or too large to count take the chain of sums.
        { "held, counted",        false, 0.0f, 9,  0.62f,  0.021f,    0.5,   133, Glides::holding, true },
        { "held, wrapping often", false, 1.0f, 16, 0.3f,   0.43f,     0.9,   100, Glides::holding, true },
        { "held, levels alike",   false, 2.0f, 4,  0.5f,   0.0041f,   0.7,   96,  Glides::holding, true },
        { "held, crossfaded, alike", true, 1.6f, 2, 0.25f, 0.0017f,   0.35,  80,  Glides::holding, true },
        { "held, then gliding",   false, 0.0f, 6,  0.2f,   0.0093f,   0.4,   120, Glides::holdingThenVarying, true },
        { "held, not a float",    false, 0.0f, 6,  0.2f,   0.0093f,   0.1,   64,  Glides::holding, false },
        { "held, standing still", false, 0.0f, 3,  0.0f,   0.0f,      0.6,   48,  Glides::holding, true },
        { "held, too slow",       false, 0.0f, 0,  0.0f,   1.0e-9f,   0.6,   48,  Glides::holding, true },
        { "held, a cycle a step", false, 0.0f, 18, 0.0f,   1.5f,      0.6,   48,  Glides::holding, true },
    };
    const BrightTable plainTable (false), crossfadedTable (true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& table = c.interpolate ? crossfadedTable : plainTable;

        CopyRig want (table, c);
        for (const auto& copy : want.copies)
            runOneByOne (copy, want.glides.data(), want.left.data(), want.right.data(), c.samples);

        for (const auto width : { LaneWidth::plain, LaneWidth::sse2, LaneWidth::avx2, LaneWidth::avx512, LaneWidth::widest })
        {
            if ((width == LaneWidth::avx2 && ! wideUnisonLanesAvailable()) || (width == LaneWidth::avx512 && ! widestUnisonLanesAvailable()))
                continue;
            CopyRig got (table, c);
            for (const auto& copy : got.copies)
                runSteadyCopy (copy, got.glides.data(), got.left.data(), got.right.data(), c.samples, width);
            expectSame (want, got, width == LaneWidth::plain ? "plain" : width == LaneWidth::sse2 ? "four samples" : width == LaneWidth::avx2 ? "eight samples"
                        : width == LaneWidth::avx512 ? "sixteen samples" : "widest");
        }
    }
}
} // namespace brevalon
