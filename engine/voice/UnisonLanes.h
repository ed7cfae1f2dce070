#pragma once

// Steady unison copies read side by side in the lanes of a vector register.
// Two layouts: four copies at one sample (runSteadyCopies4), or one copy at
// four, eight or sixteen successive samples (runSteadyCopy, whose phases are stepped
// one after another first). Every lane does the operations of the one-copy
// loop in the same order (the 12-tap sums keep their four partial sums and
// pairwise additions, the sums of the oscillator get the copies one after
// another), so the result is the same to the bit; the lanes only share the
// work of the index arithmetic and the loads of the loop.

#include "engine/voice/OscillatorState.h"
#include "engine/wavetables/WaveTable.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #define BREVALON_UNISON_LANES 1
#else
 #define BREVALON_UNISON_LANES 0
#endif

namespace brevalon
{
// A copy whose frames, levels and increment hold for the run and that neither
// shifts, crossfades, waits nor de-clicks.
struct SteadyCopy
{
    UnisonSlot* slot = nullptr;
    WaveTable::LevelReader low, high;
    bool blend = false; // the copy blends two levels (its high reader is then set)
};

// Whether four-lane runs exist on this machine.
constexpr bool unisonLanesAvailable() noexcept { return BREVALON_UNISON_LANES != 0; }

// Runs copies[0..3] over samples 0 .. n - 1 (their last outputs, phases and
// histories are stored back into the slots): left[i] and right[i] get each
// copy's output times its gains, copy 0 first. All four readers must interpolate
// frames alike.
void runSteadyCopies4 (const SteadyCopy* copies, const float* glides, float* left, float* right, int n) noexcept;

// The vector forms of runSteadyCopy: the widest this machine has, or one asked
// for by name (a width the machine lacks runs the plain loop).
enum class LaneWidth
{
    widest,
    plain, // one sample at a time, no vector lanes
    sse2,  // four samples
    avx2,  // eight samples
    avx512 // sixteen samples
};

// Whether the eight-sample (AVX2) and the sixteen-sample (AVX-512) forms run on
// this machine (asked once at program load).
bool wideUnisonLanesAvailable() noexcept;
bool widestUnisonLanesAvailable() noexcept;

// Runs one copy over samples 0 .. n - 1 (its last outputs, phase and history are
// stored back into its slot): left[i] and right[i] get its output times its gains.
// Running copies one after another this way gives each sum the copies in order.
void runSteadyCopy (const SteadyCopy& copy, const float* glides, float* left, float* right, int n,
                    LaneWidth width = LaneWidth::widest) noexcept;
} // namespace brevalon
