/*
 * Checks the wave catalogue from its slot tables down to the samples. The first test ties the
 * order of the slot tables to that of the four generator tables, and the later ones rely on it
 * when they address a wave by slot or variant number. They measure level and DC, compare spectra
 * and samples with series built here, and repeat seeded builds. Named, partial and shape waves are
 * normalised frame by frame; additive waves share one factor, so they are made whole before their
 * level is measured.
 */
#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace brevalon
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// One raw frame of any catalogue slot at a frame index, straight from its
// generator table (what generateWaveFrames appends for that frame).
std::vector<float> slotFrame (int slot, int k)
{
    // The ranges below follow the table sizes: 17 named waves, 10 partial variants, 42 shape
    // variants and 4 additive waves make 73 slots. Slot 30, for example, is shape variant 3. The
    // division by frames - 1 puts the last frame exactly at x = 1.
    const int frames = waveFrameCounts[(std::size_t) slot];
    const double x = (double) k / (double) (frames - 1);
    if (slot < 17)
        return namedWaveGenerators[(std::size_t) slot].generator (x);
    if (slot < 27)
        return partialVariantFrame (slot - 17, x);
    if (slot < 69)
        return shapeVariantFrame (slot - 27, x);
    // Additive frames take the index and the frame count instead of x, and come back without the
    // factor the whole wave shares.
    return additiveFrame (slot - 69, k, frames);
}

std::vector<float> frameOf (const std::vector<float>& frames, int k)
{
    const auto begin = frames.begin() + (std::ptrdiff_t) k * rawFrameLength;
    return { begin, begin + rawFrameLength };
}

void expectNormalised (const std::vector<float>& frame, const std::string& what)
{
    // A normalised frame is scaled until it meets the first of two limits, RMS 0.5 or peak 1.5.
    // The upper bounds catch a frame that is too loud, the last check one that is too quiet. A
    // sine meets the RMS limit first, with a peak of only 0.707; a frame whose peak exceeds three
    // times its RMS meets the peak limit.
    const double rms = test::rmsOf (frame);
    const double peak = test::peakOf (frame);
    EXPECT_LE (rms, 0.5 + 1e-5) << what;
    EXPECT_LE (peak, 1.5 + 1e-5) << what;
    EXPECT_TRUE (std::abs (rms - 0.5) < 1e-4 || std::abs (peak - 1.5) < 1e-4) << what << " rms " << rms << " peak " << peak;
}

void expectFinite (const std::vector<float>& samples, const std::string& what)
{
    // An empty vector passes all_of, so callers check the size first.
    const bool allFinite = std::all_of (samples.begin(), samples.end(), [] (float sample) { return std::isfinite (sample); });
    EXPECT_TRUE (allFinite) << what << " holds a non-finite sample";
}

// The amplitudes of the harmonics a frame holds (above a small floor), relative
// to the strongest.
std::vector<double> harmonics (const std::vector<float>& frame)
{
    return test::cycleAmplitudes (frame);
}

std::vector<float> rendered (const std::vector<Partial>& partials)
{
    // Normalised like a catalogue frame, so that a comparison shows differences of shape and
    // phase, not of overall level.
    auto frame = renderPartials (partials);
    normaliseFrame (frame);
    return frame;
}

double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max (worst, (double) std::abs (a[i] - b[i]));
    return a.size() == b.size() ? worst : 1e9;
}
} // namespace

TEST (WaveCatalogue, SlotTablesMatchTheGeneratorTables)
{
    std::set<std::string> ids;
    int counts[3] = {};
    for (std::size_t slot = 0; slot < (std::size_t) waveSlotCount; ++slot)
    {
        ids.insert (waveIds[slot]);
        const int frames = waveFrameCounts[slot];
        // Whatever is neither 128 nor 256 lands in the third counter, so the next check is needed
        // to reserve it for 512.
        counts[frames == 128 ? 0 : frames == 256 ? 1 : 2]++;
        EXPECT_TRUE (frames == 128 || frames == 256 || frames == 512) << slot;
        EXPECT_EQ (waveSlotForId (waveIds[slot]), (int) slot);
    }
    EXPECT_EQ (ids.size(), (std::size_t) waveSlotCount);
    EXPECT_EQ (counts[0], 48);
    EXPECT_EQ (counts[1], 21);
    EXPECT_EQ (counts[2], 4);
    EXPECT_EQ (waveSlotForId ("no-such-wave"), -1);
    EXPECT_EQ (waveSlotForId (nullptr), -1);
    EXPECT_STREQ (waveDisplayNames()[72], "Bloom");

    // The four generator tables list the slots in order with the same texts.
    std::size_t slot = 0;
    // The lambda holds slot by reference and moves it on with each row, so the four loops share
    // one running count. Their order matters: the partial variants have to begin where the named
    // waves end, at slot 17.
    const auto check = [&slot] (const char* id, const char* name, int frames, int variant, int expectedVariant)
    {
        EXPECT_STREQ (id, waveIds[slot]) << slot;
        EXPECT_STREQ (name, waveDisplayNames[slot]) << slot;
        EXPECT_EQ (frames, waveFrameCounts[slot]) << slot;
        // A row's variant number has to equal its index in its table. Named waves have no such
        // number and pass 0 for both.
        EXPECT_EQ (variant, expectedVariant) << slot;
        ++slot;
    };
    for (const auto& row : namedWaveGenerators)
        check (row.id, row.displayName, row.frames, 0, 0);
    for (int v = 0; v < (int) partialWaveVariants.size(); ++v)
        check (partialWaveVariants[(std::size_t) v].id, partialWaveVariants[(std::size_t) v].displayName,
               partialWaveVariants[(std::size_t) v].frames, partialWaveVariants[(std::size_t) v].variant, v);
    for (int v = 0; v < (int) shapeWaveVariants.size(); ++v)
        check (shapeWaveVariants[(std::size_t) v].id, shapeWaveVariants[(std::size_t) v].displayName,
               shapeWaveVariants[(std::size_t) v].frames, shapeWaveVariants[(std::size_t) v].variant, v);
    for (int v = 0; v < (int) additiveWaves.size(); ++v)
        check (additiveWaves[(std::size_t) v].id, additiveWaves[(std::size_t) v].displayName,
               additiveWaves[(std::size_t) v].frames, additiveWaves[(std::size_t) v].variant, v);
    EXPECT_EQ (slot, (std::size_t) waveSlotCount);

    // Crossfading: the four formant waves and the four additive ones.
    for (int s = -3; s < waveSlotCount + 3; ++s)
    {
        // The loop runs three past either end to cover clamping: -3 must answer like slot 0, which
        // does not crossfade, and 75 like slot 72, which does.
        const int clamped = std::clamp (s, 0, waveSlotCount - 1);
        const bool expected = (clamped >= 36 && clamped <= 39) || clamped >= 69;
        EXPECT_EQ (waveInterpolatesFrames (s), expected) << s;
    }
}

TEST (WaveCatalogue, EverySingleFrameWaveIsFiniteAndNormalisedAtSampledFrames)
{
    // Additive slots, from 69 on, are left out: with a shared factor a single frame may lie below
    // both limits.
    for (int slot = 0; slot < 69; ++slot)
    {
        const int frames = waveFrameCounts[(std::size_t) slot];
        for (const int k : { 0, frames / 3, frames - 1 })
        {
            const auto frame = slotFrame (slot, k);
            const std::string what = std::string (waveIds[(std::size_t) slot]) + " frame " + std::to_string (k);
            ASSERT_EQ (frame.size(), (std::size_t) rawFrameLength) << what;
            expectFinite (frame, what);
            expectNormalised (frame, what);
            EXPECT_LT (test::cycleAmplitudes (frame)[0], 1e-5) << what << " has DC";
        }
    }
}

TEST (WaveCatalogue, AdditiveWavesShareOneFactorAndKeepRelativeLevels)
{
    for (int variant = 0; variant < 4; ++variant)
    {
        const int slot = 69 + variant;
        const auto frames = generateWaveFrames (waveIds[(std::size_t) slot], 512);
        ASSERT_EQ (frames.size(), (std::size_t) 512 * rawFrameLength);
        expectFinite (frames, waveIds[(std::size_t) slot]);

        // The limits apply to the wave as a whole: either the loudest frame's RMS or the highest
        // peak of all frames has to reach its limit.
        double maxRms = 0.0;
        for (int k = 0; k < 512; ++k)
            maxRms = std::max (maxRms, test::rmsOf (frames, (std::size_t) k * rawFrameLength, rawFrameLength));
        const double peak = test::peakOf (frames);
        EXPECT_LE (maxRms, 0.5 + 1e-5) << slot;
        EXPECT_LE (peak, 1.5 + 1e-5) << slot;
        EXPECT_TRUE (std::abs (maxRms - 0.5) < 1e-4 || std::abs (peak - 1.5) < 1e-4) << slot;

        // One factor: every sampled frame is its raw self times the same number.
        double factor = 0.0;
        // The first sampled frame sets the factor, 0.0 marking it as not yet known, and the other
        // three must give the same ratio. Scaling each frame by itself would lift the quiet ones
        // and break this.
        for (const int k : { 0, 100, 255, 511 })
        {
            const auto raw = additiveFrame (variant, k, 512);
            const auto scaled = frameOf (frames, k);
            const double ratio = test::rmsOf (scaled) / test::rmsOf (raw);
            if (factor == 0.0)
                factor = ratio;
            EXPECT_NEAR (ratio, factor, factor * 1e-5) << slot << " frame " << k;
        }
    }
}

TEST (WaveCatalogue, GenerateWaveFramesRunsTheRightGeneratorPerFrame)
{
    // Sine Warp: 256 frames; frame 0 a plain sine, the last sin (2 pi t^4).
    const auto sine = generateWaveFrames ("sine", 256);
    ASSERT_EQ (sine.size(), 524288u);
    const auto first = harmonics (frameOf (sine, 0));
    for (int h = 2; h < 1024; ++h)
        ASSERT_LT (first[(std::size_t) h], 1e-5) << h;
    EXPECT_NEAR (first[1], 0.5 * std::sqrt (2.0), 1e-5);
    const auto warped = bandLimitShape ([] (double t) { return std::sin (2.0 * pi * std::pow (t, 4.0)); });
    EXPECT_EQ (frameOf (sine, 255), warped);

    // One wave of every other generator table, frame for frame.
    const auto partial = generateWaveFrames ("bell-shift", 3);
    // The position follows from the frame count asked for, not the wave's own: with 3 frames,
    // frame 1 sits at x = 0.5 and frame 2 at x = 1.
    EXPECT_EQ (frameOf (partial, 1), partialVariantFrame (3, 0.5));
    const auto shape = generateWaveFrames ("harpsichord", 3);
    EXPECT_EQ (frameOf (shape, 2), shapeVariantFrame (41, 1.0));

    // No frames give an empty vector, an unknown id gives silence of the length asked for, and a
    // single frame still comes out whole although frames - 1 is then zero.
    EXPECT_TRUE (generateWaveFrames ("sine", 0).empty());
    const auto unknown = generateWaveFrames ("not-a-wave", 2);
    EXPECT_EQ (unknown.size(), (std::size_t) 2 * rawFrameLength);
    EXPECT_EQ (test::peakOf (unknown), 0.0);
    EXPECT_EQ (generateWaveFrames ("sine", 1).size(), (std::size_t) rawFrameLength);
}

TEST (WaveCatalogue, SeededWavesRebuildBitIdentically)
{
    for (const char* id : { "super-saw", "partial-sweep", "noise-formant", "phase-rip", "noise-ride", "grain-cloud",
                            "hiss-band", "crackle", "twin-strike", "bloom" })
    {
        // Four frames sit at x = 0, 1/3, 2/3 and 1. Random state carried over from the first call
        // would make the second differ.
        const auto a = generateWaveFrames (id, 4);
        const auto b = generateWaveFrames (id, 4);
        ASSERT_EQ (a.size(), b.size()) << id;
        EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0) << id;
    }
}

TEST (WaveCatalogue, SawAndItsVariantsHoldTheirSeries)
{
    const auto& saw = namedWaveGenerators[1].generator;
    std::vector<Partial> plainSaw, squareSeries;
    // 1023 is the highest harmonic below half the cycle length of 2048 samples.
    for (int i = 1; i <= 1023; ++i)
    {
        plainSaw.push_back ({ (double) i, 1.0 / i, 0.0 });
        if (i % 2 != 0)
            squareSeries.push_back ({ (double) i, 1.0 / i, 0.0 });
    }

    // "saw" at x = 0 is the plain series; any x > 0 disperses the phases.
    EXPECT_LT (largestDifference (saw (0.0), rendered (plainSaw)), 1e-5);
    // The change at x = 0 is a step: even one millionth above zero has to move some sample by more
    // than 0.05.
    EXPECT_GT (largestDifference (saw (1e-6), rendered (plainSaw)), 0.05);

    // "phase-rip" at x = 0 is the same sawtooth series.
    EXPECT_LT (largestDifference (shapeVariantFrame (31, 0.0), rendered (plainSaw)), 1e-5);

    // "saw-to-square": sawtooth to square series.
    EXPECT_LT (largestDifference (partialVariantFrame (7, 0.0), rendered (plainSaw)), 1e-5);
    EXPECT_LT (largestDifference (partialVariantFrame (7, 1.0), rendered (squareSeries)), 1e-5);

    // "tri-to-square": the triangle series (signs alternating through the phase pi)
    // to the square series.
    EXPECT_LT (largestDifference (partialVariantFrame (8, 0.0), namedWaveGenerators[3].generator (0.0)), 1e-5);
    EXPECT_LT (largestDifference (partialVariantFrame (8, 1.0), rendered (squareSeries)), 1e-5);
}

TEST (WaveCatalogue, BellVariantsHoldOnlyTheirListedHarmonics)
{
    struct Case
    {
        int variant;
        std::set<int> listed;
    };
    const Case cases[] = { { 0, { 1, 4, 9, 16, 25 } }, { 1, { 1, 2, 3, 7, 11, 17 } }, { 2, { 1, 3, 8, 15 } } };

    for (const auto& c : cases)
        for (const double x : { 0.0, 0.6, 1.0 })
        {
            const auto amplitudes = harmonics (partialVariantFrame (c.variant, x));
            for (int h = 1; h < 1024; ++h)
            {
                const bool listed = c.listed.count (h) != 0;
                // One comparison covers both directions: a listed harmonic has to exceed 1e-3, an
                // unlisted one must not exceed 1e-5. In variant 0, harmonic 4 must give true and
                // harmonic 5 false.
                EXPECT_EQ (amplitudes[(std::size_t) h] > (listed ? 1e-3 : 1e-5), listed) << c.variant << " h " << h;
            }
        }
}

TEST (WaveCatalogue, SplitPartialsShareTheirAmplitudeBetweenNeighbours)
{
    struct Case
    {
        double frequency;
        double amplitude;
        std::vector<std::pair<double, double>> expected; // harmonic, amplitude
    };
    // A frequency between two harmonics is split by distance: 7.25 gives 1 - 0.25 = 0.75 to
    // harmonic 7 and 0.25 to harmonic 8. A whole number yields one partial, without a second of
    // zero weight. A frequency of 0.9, below the first harmonic, and amplitudes of 0 and -1 add
    // nothing.
    const Case cases[] = {
        { 7.25, 1.0, { { 7.0, 0.75 }, { 8.0, 0.25 } } },
        { 7.0, 1.0, { { 7.0, 1.0 } } },
        { 0.9, 1.0, {} },
        { 3.5, 0.0, {} },
        { 3.5, -1.0, {} },
    };

    for (const auto& c : cases)
    {
        std::vector<Partial> partials;
        addSplitPartial (partials, c.frequency, c.amplitude);
        ASSERT_EQ (partials.size(), c.expected.size()) << c.frequency;
        for (std::size_t i = 0; i < partials.size(); ++i)
        {
            EXPECT_EQ (partials[i].harmonic, c.expected[i].first);
            EXPECT_DOUBLE_EQ (partials[i].amplitude, c.expected[i].second);
            // Both halves carry the phase of the unsplit frequency, not of their own harmonic: for
            // 7.25 that is 1.2 pi * 52.5625 / 4096, about 0.0484, on harmonics 7 and 8 alike.
            EXPECT_DOUBLE_EQ (partials[i].phase, 1.2 * pi * c.frequency * c.frequency / 4096.0);
        }
    }
}

TEST (WaveCatalogue, ShapeVariantEndPoints)
{
    // Dividing by a reference harmonic cancels the normalisation factor, which can differ between
    // frames. The reference has to be present in the frame.
    const auto relative = [] (const std::vector<double>& amplitudes, int h, int reference)
    { return amplitudes[(std::size_t) h] / amplitudes[(std::size_t) reference]; };

    // "organ-drawbars": a sine at x = 0, all nine drawbars at full level at x = 1.
    const auto drawbarsOff = harmonics (shapeVariantFrame (22, 0.0));
    for (int h = 2; h < 1024; ++h)
        ASSERT_LT (drawbarsOff[(std::size_t) h], 1e-5) << h;
    const auto drawbarsFull = harmonics (shapeVariantFrame (22, 1.0));
    for (const int h : drawbarHarmonics)
        EXPECT_NEAR (relative (drawbarsFull, h, 1), 1.0 / std::sqrt ((double) h), 1e-4) << h;

    // "organ-stops": registrations 0, 3 and 6 at x = 0, 0.5 and 1.
    for (const auto& [x, registration] : { std::pair { 0.0, 0 }, std::pair { 0.5, 3 }, std::pair { 1.0, 6 } })
    {
        // Here x is the registration number over 6, so 0.5 meets number 3 exactly and no mix of
        // two is expected. A stop set to 4 has to read 4 / 8 = 0.5 of harmonic 1.
        const auto amplitudes = harmonics (shapeVariantFrame (37, x));
        for (std::size_t u = 0; u < stopHarmonics.size(); ++u)
            EXPECT_NEAR (relative (amplitudes, stopHarmonics[u], 1),
                         organRegistrations[(std::size_t) registration][u] / 8.0, 1e-4)
                << "x " << x << " stop " << u;
    }

    // "harmonic-select": harmonic 1 at x = 0, harmonic 16 at x = 1, an even mix of
    // 8 and 9 halfway (a = 8.5).
    const auto select0 = harmonics (shapeVariantFrame (27, 0.0));
    const auto select1 = harmonics (shapeVariantFrame (27, 1.0));
    const auto selectHalf = harmonics (shapeVariantFrame (27, 0.5));
    EXPECT_NEAR (select0[1], 0.5 * std::sqrt (2.0), 1e-5);
    EXPECT_NEAR (select1[16], 0.5 * std::sqrt (2.0), 1e-5);
    EXPECT_LT (select1[1], 1e-5);
    EXPECT_NEAR (relative (selectHalf, 9, 8), 1.0, 1e-4);

    // "noise-ride" at x = 0 holds only harmonics 1 to 12.
    const auto ride = harmonics (shapeVariantFrame (32, 0.0));
    // Harmonic 12 has to be present, which shows that the limit lies at 12 and not lower.
    EXPECT_GT (ride[12], 1e-3);
    for (int h = 13; h < 1024; ++h)
        ASSERT_LT (ride[(std::size_t) h], 1e-5) << h;

    // Different frame positions make different frames.
    EXPECT_GT (largestDifference (shapeVariantFrame (28, 0.0), shapeVariantFrame (28, 1.0)), 0.05);
}
} // namespace brevalon
