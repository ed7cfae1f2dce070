#pragma once

// One steady unison copy read at several successive samples side by side, in
// the lanes of a vector register (four with SSE2, eight with AVX2, sixteen with
// AVX-512, the widest the machine has chosen at program load): the copy's
// phases are stepped one after another first, then each lane does the
// operations of the one-sample loop in the same order (the 12-tap sums keep
// their four partial sums and pairwise additions), so the result is the same to
// the bit; the lanes only share the index arithmetic and the loads of the loop.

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

// The forms of runSteadyCopy: the widest this machine has, or one asked for by
// name (a width the machine lacks runs the plain loop).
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
