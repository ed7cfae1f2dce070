#pragma once

// The master chain's state records, as the processor holds them: the post
// filter, the equaliser, the dynamics, the output stage and the limiter, and
// the caches and counters the chain's stages keep between blocks.

#include "engine/effects/Dynamics.h"
#include "engine/effects/Limiter.h"
#include "engine/effects/MasterEq.h"
#include "engine/effects/MasterSignal.h"
#include "engine/effects/OutputStage.h"
#include "engine/effects/PostFilter.h"

#include <cstdint>

namespace brevalon
{
namespace masterchain
{
// The modulation destinations the chain reads (-1 where the table has none).
struct Destinations
{
    std::int32_t filterCutoff = -1, filterRes = -1, filterCharacter = -1, filterAmount = -1, filterMix = -1;
    std::int32_t eqLow = -1, eqMid = -1, eqHigh = -1, eqMidFreq = -1;
    std::int32_t multibandLow = -1, multibandMid = -1, multibandHigh = -1;
    std::int32_t transientAttack = -1, transientSustain = -1;
    std::int32_t compressorThreshold = -1, compressorRatio = -1, compressorRelease = -1, sidechainMix = -1;
    std::int32_t outputTrim = -1, stereoWidth = -1, msBalance = -1, stereoPan = -1, noiseGate = -1;
};

// Looks the destinations up by name (message thread: the lookup builds its
// index on first use).
Destinations findDestinations();
} // namespace masterchain

struct MasterChainCaches
{
    masterchain::Destinations destinations = masterchain::findDestinations();
    MasterEqState eq;
    TransientState transient;
    CompressorState compressor;
    OutputStageState output;
    bool tailFinished = false;
    std::int32_t silentSamples = 0; // of the tail tracker
    // This block's external input held a number that was not finite.
    bool inputFault = false;
    // This block's chain was reset and silenced; the limiter ends the block.
    bool blockFault = false;
    // Blocks silenced because the chain met a number that was not finite.
    std::int64_t nonFiniteBlocks = 0;
};
} // namespace brevalon
