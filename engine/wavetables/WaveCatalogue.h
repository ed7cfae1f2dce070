#pragma once

#include "engine/wavetables/WavetableBuilding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brevalon
{
// The 73 waves in slot order: the id stored in patches, the name shown to the
// user, the frame count of the built table.
inline constexpr int waveSlotCount = 73;

// A slot table of texts, indexed by slot; calling it gives the plain C array.
struct WaveTextTable
{
    std::array<const char*, waveSlotCount> texts;

    const char* operator[] (std::size_t slot) const noexcept { return texts[slot]; }
    const char* const* operator()() const noexcept { return texts.data(); }
    static constexpr std::size_t size() noexcept { return (std::size_t) waveSlotCount; }
    auto begin() const noexcept { return texts.begin(); }
    auto end() const noexcept { return texts.end(); }
};

extern const WaveTextTable waveIds;
extern const WaveTextTable waveDisplayNames;
extern const std::array<std::int32_t, waveSlotCount> waveFrameCounts;

// The slot of a wave id, or -1 when no wave has that id.
int waveSlotForId (const char* id) noexcept;

// Waves whose readers crossfade neighbouring frames besides the additive ones.
extern const std::array<const char*, 4> crossfadedWaveIds;

// Whether the table of a slot (clamped to 0..72) crossfades its frames.
bool waveInterpolatesFrames (int slot) noexcept;

// Generator tables, keyed by wave id.
using NamedWaveGenerator = std::vector<float> (*) (double x);

struct NamedWaveRow
{
    const char* id;
    const char* displayName;
    NamedWaveGenerator generator;
    std::int32_t frames;
};

struct WaveVariantRow
{
    const char* id;
    const char* displayName;
    std::int32_t variant;
    std::int32_t frames;
};

extern const std::array<NamedWaveRow, 17> namedWaveGenerators;
extern const std::array<WaveVariantRow, 10> partialWaveVariants;
extern const std::array<WaveVariantRow, 42> shapeWaveVariants;
extern const std::array<WaveVariantRow, 4> additiveWaves;

// The parameters of one additive wave.
struct AdditiveRecipe
{
    std::vector<std::int32_t> harmonics;
    double decay = 0.0;
    double tilt = 0.0;
    double wobble = 0.0;
    double spread = 0.0;
    std::int32_t curve = 0;
    std::int32_t seed = 0;
};

// The raw frames of a wave (frames x 2048 floats, frame order), each frame for the
// frame position k / (frames - 1). An unknown id gives silent frames.
std::vector<float> generateWaveFrames (const char* id, int frames);

// One raw, normalised frame of partial variant 0..9 at frame position x.
std::vector<float> partialVariantFrame (int variant, double x);

// One raw frame k of an additive wave (variant 0..3) of the given frame count,
// not normalised on its own.
std::vector<float> additiveFrame (int variant, int frameIndex, int frames);

AdditiveRecipe additiveRecipe (int variant);
double additiveBrightness (int curve, double x);

// Appends a non-integer partial at frequency f as two integer neighbours.
void addSplitPartial (std::vector<Partial>& partials, double frequency, double amplitude);

// The seeded generator of the wave generators: state = (1103515245 state + 12345)
// mod 2^31; returns state / 2147483647.
double nextRandom (std::uint32_t& state) noexcept;

// One raw, normalised frame of shape variant 0..41 at frame position x.
std::vector<float> shapeVariantFrame (int variant, double x);

// Constant tables of the shape variants.
inline constexpr std::array<std::array<double, 3>, 5> vowelFormants { {
    { 300.0, 870.0, 2240.0 },
    { 400.0, 800.0, 2600.0 },
    { 730.0, 1090.0, 2440.0 },
    { 530.0, 1840.0, 2480.0 },
    { 270.0, 2290.0, 3010.0 },
} };

inline constexpr std::array<int, 9> drawbarHarmonics { 1, 2, 3, 4, 6, 8, 10, 12, 16 };
inline constexpr std::array<int, 10> stopHarmonics { 1, 2, 3, 4, 5, 6, 8, 10, 12, 16 };

// Seven registrations of the ten stops, levels 0 to 8.
inline constexpr std::array<std::array<int, 10>, 7> organRegistrations { {
    { 8, 3, 0, 1, 0, 0, 0, 0, 0, 0 },
    { 8, 6, 0, 4, 0, 1, 0, 0, 0, 0 },
    { 8, 4, 6, 3, 7, 0, 2, 0, 0, 0 },
    { 8, 8, 8, 0, 0, 0, 0, 0, 0, 0 },
    { 8, 8, 6, 6, 2, 5, 3, 0, 0, 0 },
    { 8, 5, 6, 7, 3, 6, 7, 4, 2, 0 },
    { 8, 8, 8, 8, 7, 8, 8, 6, 5, 4 },
} };

// A Hann-windowed burst of the given cycles in the first width of the cycle after offset.
double grain (double t, double offset, double width, double cycles);
} // namespace brevalon
