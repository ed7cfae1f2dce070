/*
 * Starts, continues and stops one synthesiser voice, and works out the modulation its parameters
 * read. startNote rebuilds the route flags first, because the modulated reads after it choose
 * their route lists by those flags. It then sets note, velocity, seeds and pitch before the
 * trackers, zones, oscillators and envelopes that depend on them. A modulated value is a parameter
 * plus a global part plus up to three route sums, which read the voice's trackers, sample-and-hold
 * values and envelope outputs. Parameters and routes come from a render context the voice only
 * points to, while blocks borrowed from its pools go back through releaseBorrowedBuffers.
 */
#include "engine/voice/BrevalonVoice.h"

#include "engine/params/ParameterIds.h"
#include "engine/voice/BufferPool.h"
#include "engine/voice/MemoryPages.h"
#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
using voicemath::clampUnit;

void* BrevalonVoice::operator new (std::size_t bytes)
{
    // The plain global operator new guarantees only the default alignment, so a member with a
    // stricter one must stop the build here.
    static_assert (alignof (BrevalonVoice) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* memory = ::operator new (bytes);
    memorypages::makePresent (memory, bytes);
    return memory;
}

void BrevalonVoice::operator delete (void* voice) noexcept { ::operator delete (voice); }

// Gives the coefficients and envelopes the default rate of 44100 Hz, so they hold usable values
// before setCurrentPlaybackSampleRate is called. The frame position of -1 is the same mark
// resetForFreshStart writes.
BrevalonVoice::BrevalonVoice (VoiceRenderContext* context) : ctx (context)
{
    updateRateCoefficients();
    for (auto& e : envelopes)
        e.sampleRate = sampleRate;
    for (auto& o : oscillators)
        for (auto& slot : o.slots)
            slot.lastFramePosition = -1.0f;
}

// Borrowed blocks are not handed back here: the pools may already be gone when
// the processor takes its voices down, and their memory goes with them anyway.
// A voice that goes hands back the blocks it borrowed (its owner keeps the
// pools alive until every voice is gone).
BrevalonVoice::~BrevalonVoice()
{
    releaseBorrowedBuffers();
}

bool BrevalonVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<BrevalonSound*> (sound) != nullptr;
}

void BrevalonVoice::seedRandomGenerators (int64_t seed) noexcept
{
    random.setSeed (seed);
    // The XOR gives the noise generator a different seed from the same input, so the two
    // generators do not run through one sequence.
    noiseRandom.setSeed (seed ^ 0x5bd1e995);
}

//==============================================================================
bool BrevalonVoice::isAnySourceSounding() const noexcept
{
    if (ctx == nullptr)
        return false;
    // A missing switch counts as on for oscillators and noises but as off for the sub. A source
    // that is switched off is ignored even while its envelope still runs.
    for (int i = 0; i < 3; ++i)
        if (switchOn (ctx->oscillators[(size_t) i].on, true) && ! envelopes[(size_t) (firstOscillatorEnvelope + i)].isFinished())
            return true;
    if (switchOn (ctx->sub.on, false) && ! envelopes[(size_t) subEnvelope].isFinished())
        return true;
    for (int n = 0; n < 3; ++n)
        if (switchOn (ctx->noises[(size_t) n].on, true) && ! envelopes[(size_t) (firstNoiseEnvelope + n)].isFinished())
            return true;
    return false;
}

bool BrevalonVoice::holdsThroughStop() const noexcept
{
    if (legatoHandOver)
        return true;
    // A missing retrigger parameter, or one that is not finite, means retrigger is on, so only a
    // legato hand-over can hold the note. Once released is set, a voice with retrigger off no
    // longer holds, and its next start is a fresh one.
    return ctx != nullptr && ctx->voice.retrigger != nullptr && rawValue (ctx->voice.retrigger, 1.0f) <= 0.5f
           && isAnySourceSounding() && ! released;
}

bool BrevalonVoice::hasFilterTail() const noexcept
{
    for (const auto& slot : filterSlots)
        if (slot.tail > 1.0e-5f)
            return true;
    return false;
}

bool BrevalonVoice::hasEffectTail() const noexcept
{
    if (ctx == nullptr)
        return false;
    const int count = std::clamp (static_cast<int> (ctx->noteFx.count), 0, voiceNoteFxLineCount);
    for (int i = 0; i < count; ++i)
    {
        // List positions are mapped to line numbers, and a number outside the range is pulled to
        // the first or last line. A line that no listed position names does not count, even if it
        // still rings.
        const int slot = std::clamp (static_cast<int> (ctx->noteFx.slots[(size_t) i]), 0, voiceNoteFxLineCount - 1);
        if (NoteFxLine::ringOut (noteFxLines[(size_t) slot]) > 1.0e-5f)
            return true;
    }
    return false;
}

// Split rings go to the large pool and comb blocks to the small one, and must not be swapped. Each
// pointer is nulled afterwards, so a second call, for instance a hard stop followed by a fresh
// start, releases nothing twice.
void BrevalonVoice::releaseBorrowedBuffers() noexcept
{
    for (auto& o : oscillators)
    {
        if (o.split.rings != nullptr && ctx != nullptr && ctx->largePool != nullptr)
            ctx->largePool->release (o.split.rings);
        o.split.rings = nullptr;
    }
    for (auto& slot : filterSlots)
    {
        if (slot.noteComb.block != nullptr && ctx != nullptr && ctx->smallPool != nullptr)
            ctx->smallPool->release (slot.noteComb.block);
        slot.noteComb.block = nullptr;
    }
}

void BrevalonVoice::setNoteFxRing (int line, float* ring, int samplesPerChannel) noexcept
{
    if (line < 0 || line >= voiceNoteFxLineCount)
        return;
    auto& l = noteFxLines[(size_t) line];
    // Pointer and length change together: an unusable ring leaves null and 0, never one without
    // the other. The write index restarts because an old one could lie beyond a shorter ring.
    const bool usable = ring != nullptr && samplesPerChannel > 0;
    l.ring = usable ? ring : nullptr;
    l.ringLength = usable ? samplesPerChannel : 0;
    l.writeIndex = 0;
}

void BrevalonVoice::assignNoteFxRings (float* storage, int samplesPerChannel) noexcept
{
    for (int line = 0; line < voiceNoteFxLineCount; ++line)
    {
        float* ring = nullptr;
        if (storage != nullptr && line < 2)
            ring = storage + static_cast<size_t> (line) * 2u * static_cast<size_t> (std::max (samplesPerChannel, 0));
        setNoteFxRing (line, ring, samplesPerChannel);
    }
    resetNoteFxLines();
}

void BrevalonVoice::resetNoteFxLines() noexcept
{
    for (auto& line : noteFxLines)
        NoteFxLine::reset (line);
}

void BrevalonVoice::collectModulation (float* values) const noexcept
{
    if (ctx == nullptr || values == nullptr)
        return;
    // The full sum is assigned, not added, so a destination named by several routes is computed
    // again but not counted twice. Entries no route names keep what the caller had in them, and
    // global modulation is not included.
    const auto collect = [this, values] (int32_t d)
    {
        if (d >= 0 && d < voiceDestinationCount)
            values[d] = routeSumTrackers (d) + routeSumRandoms (d) + routeSumEnvelopes (d);
    };
    if (ctx->trackerRoutes != nullptr)
        for (int i = 0; i < ctx->trackerRouteCount; ++i)
            collect (ctx->trackerRoutes[i].destination);
    if (ctx->randomRoutes != nullptr)
        for (int i = 0; i < ctx->randomRouteCount; ++i)
            collect (ctx->randomRoutes[i].destination);
    if (ctx->envelopeRoutes != nullptr)
        for (int i = 0; i < ctx->envelopeRouteCount; ++i)
            collect (ctx->envelopeRoutes[i].destination);
}

void BrevalonVoice::pitchWheelMoved (int newPitchWheelValue)
{
    // The 14-bit wheel value is centred on 8192: 0 gives -1, 8192 gives 0 and 16383 gives about
    // 0.9999.
    pitchWheel = std::clamp ((static_cast<float> (newPitchWheelValue) - 8192.0f) / 8192.0f, -1.0f, 1.0f);
}

void BrevalonVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    sampleRate = newRate;
    updateRateCoefficients();
    // A rate of 0 leaves the filter slots as they are. The envelopes are not given the new rate
    // here; startNote passes it on to them.
    if (newRate > 0.0)
        for (auto& slot : filterSlots)
            slot.clearForRate();
}

void BrevalonVoice::updateRateCoefficients() noexcept
{
    // Peak hold 50 ms, control smoothing 5 ms, split follower 100 ms.
    const double sr = std::max (sampleRate, 1.0);
    // These are one-pole factors: a held peak falls to about 37 % after the stated time. At 48
    // kHz, 50 ms is 2400 samples and the decay is exp (-1/2400), about 0.9996, while the 5 ms
    // smoothing step is about 0.0042.
    peakDecay = static_cast<float> (std::exp (-1.0 / (0.05 * sr)));
    smoothingStep = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * sr)));
    splitFollowerStep = static_cast<float> (1.0 - std::exp (-1.0 / (0.1 * sr)));
    // This fade is linear, not exponential: at 48 kHz it takes 120 steps of 1/120. The lower bound
    // of one sample keeps the step from exceeding 1 at very low rates.
    frameCrossfadeStep = 1.0f / std::max (0.0025f * static_cast<float> (sampleRate), 1.0f);
}

//==============================================================================
int BrevalonVoice::transpositionSemitones() noexcept
{
    if (ctx->pitchVelocity.semitones == nullptr)
        return 0;
    // The range 0..1 is cut into 129 equal steps, so 0 gives -64, 0.5 gives floor (64.5) - 64 = 0,
    // and 1 gives 129, which the clamp brings to 128 and so to +64. The context must not be null
    // here; startNote has checked it.
    const float s = modulatedParameter (voicedest::semitones, ctx->pitchVelocity.semitones, 0.5f, currentSample);
    return std::clamp (static_cast<int> (std::floor (129.0f * s)), 0, 128) - 64;
}

float BrevalonVoice::noteFrequency() noexcept
{
    // Equal temperament around note 69 at 440 Hz: note 69 transposed by 12 gives 880 Hz. The
    // transposition must be set before the call.
    return 440.0f * std::exp2 (static_cast<float> (noteNumber + transposition - 69) / 12.0f);
}

void BrevalonVoice::resetForFreshStart() noexcept
{
    // The envelopes stop but keep their output, so the restart below continues
    // from wherever a stolen voice was instead of jumping to 0.
    for (auto& e : envelopes)
    {
        e.segment = -1;
        e.startLevel = 0.0f;
        e.keyHeld = false;
        e.holding = false;
    }
    oscillatorEnvelopeOutputs = { 1.0f, 1.0f, 1.0f };
    subEnvelopeOutput = 1.0f;

    for (auto& o : oscillators)
    {
        for (auto& slot : o.slots)
        {
            slot.lastFramePosition = -1.0f;
            slot.crossfadeAmount = 0.0f;
        }
        o.lastMono = 0.0f;
        o.outLeft = o.outRight = o.outMono = 0.0f;
        o.toneState = {};
        // A modulated parameter lies in 0..1, so a cached pan of -1 cannot match the next pan
        // value.
        o.cachedPan = -1.0f;
    }

    for (auto& n : noises)
        n.burstTimer = 0.0;

    // The previous note's blocks go back while the slots still hold their pointers; clearing the
    // slots comes after.
    releaseBorrowedBuffers();
    for (auto& slot : filterSlots)
        slot.clearForNote();
    filterLastOutputs = {};
    previousPair = {};
    for (size_t o = 0; o < oscillators.size(); ++o)
    {
        auto& split = oscillators[o].split;
        for (auto& band : split.lowState)
            band = {};
        split.inputEnergy = 0.0f;
        split.outputEnergy = 0.0f;
        split.gain = 1.0f;
        split.amount = 0.0f;
        split.writeIndex = 0;
        split.coefficientIncrement = -1.0f;
        split.acquireFailed = false;
        for (size_t k = 0; k < split.lfoPhase.size(); ++k)
            split.lfoPhase[k] = voicemath::fraction (static_cast<float> (k + 1) * 0.137f + static_cast<float> (o) * 0.29f);
    }
}

void BrevalonVoice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    if (ctx == nullptr)
        return;

    // An idle voice does not hear wheel moves; take the wheel as it is now.
    pitchWheelMoved (currentPitchWheelPosition);

    // 1. Route-kind flags.
    rebuildRouteFlags();

    // 2-3. Fresh start or continuation (a legato hand-over, or a voice without
    //      retrigger that still sounds), then the hand-over flags.
    const bool fresh = ! holdsThroughStop();
    // Both request flags are used up by this note. The hand-over flag must be cleared only after
    // holdsThroughStop has read it, or a legato note would be taken for a fresh one.
    const bool handOver = legatoHandOver;
    legatoHandOver = false;
    glideActive = glideRequested;
    glideRequested = false;
    fadeGain = 1.0f;
    fadeCountdown = 0;
    fadeStep = 0.0f;
    // Only a legato hand-over keeps the effect lines ringing. A voice that continues because
    // retrigger is off still has them cleared.
    if (! handOver)
        resetNoteFxLines();

    // 4. Fresh start: clear the note's state and seed the noise channels.
    if (fresh)
    {
        ++noteCounter;
        resetForFreshStart();
        const auto counter = static_cast<uint32_t> (noteCounter);
        const auto note = static_cast<uint32_t> (midiNoteNumber);
        for (uint32_t k = 0; k < 3; ++k)
        {
            auto& source = noises[k];
            for (uint32_t l = 0; l < 2; ++l)
            {
                auto& channel = source.channels[l];
                channel = NoiseChannel {};
                // The note counter makes a repeated key start with different noise, and source and
                // channel numbers separate the six channels. The unsigned products are meant to
                // wrap, and the final OR keeps the seed odd and so never 0.
                channel.seed = ((k * 2238012522u - l * 1028477387u) ^ (counter * 2654435761u) ^ (note * 2246822507u)
                                ^ 0x9E3779B9u)
                               | 1u;
                channel.polarity = l == 0 ? -1.0f : 1.0f;
            }
            source.lastFrequencyValue = -1.0f;
            source.lastRateValue = -1.0f;
        }
    }

    // 5. The played note, untransposed.
    noteNumber = midiNoteNumber;

    // 6. Velocity.
    const auto& pv = ctx->pitchVelocity;
    if (switchOn (pv.velFixed, false))
    {
        velocity = 1.0f;
    }
    else
    {
        // A tracker routed to the curve still has its value from before this note: the trackers
        // are updated later because they need the velocity worked out here.
        const float c = modulatedParameter (voicedest::velocityCurve, pv.velocityCurve, 0.5f, currentSample);
        velocity = curves::velocityCurve (newVelocity, c);
    }
    const float velocityFloor = clampUnit (rawValue (pv.velFloor, 0.0f));
    // The floor compresses the range instead of cutting it: with a floor of 0.25, a velocity of
    // 0.5 becomes 0.75 x 0.5 + 0.25 = 0.625, and 1 stays 1.
    if (velocityFloor > 0.0f)
        velocity = (1.0f - velocityFloor) * velocity + velocityFloor;

    // 7. Per-note seeds and the sample-and-hold generators.
    seedNote();

    // 8. Transposition; 9. frequencies.
    transposition = transpositionSemitones();
    const float f = noteFrequency();
    currentFrequency = f;
    // The glide start must be read before the target is overwritten. With 220 Hz left from before
    // and a new note at 440 Hz, the glide starts at 220; without an earlier target it starts at
    // the note itself.
    glideStart = targetFrequency > 0.0f ? targetFrequency : f;
    targetFrequency = f;
    secondsSinceStart = 0.0;

    // 10. Trackers, zones and the sources.
    updateTrackers();
    updateZones();
    setupOscillators (f, static_cast<float> (sampleRate), globalBlockValue (voicedest::pitch), true, fresh);

    // 11. Phases handed over from the previous voice of this note.
    if (phaseHandOver.pending)
    {
        for (size_t o = 0; o < oscillators.size(); ++o)
            for (size_t s = 0; s < (size_t) unisonSlotCount; ++s)
                oscillators[o].slots[s].phase = voicemath::fraction (phaseHandOver.phases[o][s]);
        sub.copies[0].phase = voicemath::fraction (phaseHandOver.subPhase);
        phaseHandOver.pending = false;
    }

    // 12. Envelope rates and de-click coefficients.
    const double envelopeRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    for (auto& e : envelopes)
        e.sampleRate = envelopeRate;
    // The fade constant is 4.5 ms: at 48 kHz that is 216 samples, so the step is about 0.0046 and
    // the per-sample decay about 0.9954.
    declickA = 1.0f / (static_cast<float> (std::max (sampleRate, 1.0)) * 0.0045f);
    declickC = std::exp (-declickA);

    // 13. Envelope tables.
    buildEnvelopes();

    // 14. A fresh note restarts every envelope from its current output.
    if (fresh)
    {
        // The restart follows buildEnvelopes, so stage 0 runs on this note's tables. A continued
        // note skips it and keeps its envelope stages and its released flag.
        for (auto& e : envelopes)
        {
            e.keyHeld = true;
            e.jumpToStage (0);
        }
        released = false;
    }
}

void BrevalonVoice::seedNote() noexcept
{
    // Note number and note counter must be set before this. A continued note does not raise the
    // counter, so the same key then gets the same note seed again, while voiceRandom is drawn
    // anew.
    const uint32_t v = static_cast<uint32_t> (noteCounter) * 2654435761u ^ static_cast<uint32_t> (noteNumber) * 2246822507u;
    noteSeed = v ^ 0x9E3779B9u;
    sampleHoldState = noteSeed;
    constexpr uint32_t lineSeeds[voiceNoteFxLineCount] { 0x27D4EB2Cu, 0x4FA9D65Au, 0x777EC186u,
                                                         0x9F53ACB5u, 0xC72897E1u, 0xEEFD830Fu };
    for (size_t line = 0; line < noteFxLines.size(); ++line)
        noteFxLines[line].randomState = (noteSeed ^ lineSeeds[line]) | 1u;
    voiceRandom = voicemath::bipolar (random.nextFloat());
    sampleHoldHeld = {};
    sampleHoldTarget = {};
    // Countdowns of 0 make the stepRandoms call below draw a first value for each enabled
    // generator at once, so routes read it from the start of the note.
    sampleHoldCountdown = {};
    stepRandoms();
}

void BrevalonVoice::stopNote (float releaseVel, bool allowTailOff)
{
    // A release velocity of 0 or less leaves the previous value standing.
    if (releaseVel > 0.0f)
        releaseVelocity = std::min (releaseVel, 1.0f);

    // A stop without tail-off leaves a voice that holds through it sounding.
    if (! allowTailOff && holdsThroughStop())
        return;

    for (auto& e : envelopes)
        e.releaseKey();
    released = true;
    if (allowTailOff)
        return;

    // A hard stop returns the blocks and frees the voice for the synthesiser. With tail-off the
    // note stays assigned, so that its release can still be rendered.
    releaseBorrowedBuffers();
    clearCurrentNote();
}

//==============================================================================
bool BrevalonVoice::destinationHasRoutes (int destination) const noexcept
{
    // Without the table the answer is yes, which costs a route search but cannot lose modulation.
    if (ctx->destinationRouted == nullptr)
        return true;
    return destination >= 0 && destination < voiceDestinationCount && ctx->destinationRouted[destination] != 0;
}

float BrevalonVoice::globalBlockValue (int destination) const noexcept
{
    if (ctx->globalModulation == nullptr || destination < 0 || destination >= voiceDestinationCount)
        return 0.0f;
    return ctx->globalModulation[destination].load (std::memory_order_relaxed);
}

float BrevalonVoice::globalValueAt (int destination, int column) const noexcept
{
    const auto* table = ctx->perSampleModulation;
    // The per-sample table may cover fewer destinations or samples than asked for. Anything
    // outside it, and column -1, falls back to the block value.
    if (column >= 0 && table != nullptr && table->values != nullptr && destination < table->rows && column < table->columns)
    {
        const float* row = table->values[destination];
        if (row != nullptr)
            return row[column];
    }
    return globalBlockValue (destination);
}

float BrevalonVoice::routedModulation (int destination, int column) const noexcept
{
    if (ctx == nullptr || destination < 0)
        return 0.0f;

    const bool inTable = destination < voiceDestinationCount;

    float value = inTable ? globalValueAt (destination, column) : 0.0f;
    // The bits say which lists hold a route: 1 trackers, 2 randoms, 4 envelopes, so 5 means
    // trackers and envelopes. Destinations past the table have no flags and no global value, so 7
    // has all three lists searched.
    const uint8_t kinds = inTable ? routeKinds[(size_t) destination] : uint8_t { 7 };
    if ((kinds & 1) != 0)
        value += routeSumTrackers (destination);
    if ((kinds & 2) != 0)
        value += routeSumRandoms (destination);
    if ((kinds & 4) != 0)
        value += routeSumEnvelopes (destination);
    return value;
}

// Clears only the entries flagged last time, which is why the list of flagged destinations must
// match routeKinds exactly. After a change to the route lists this must run again, or
// routedModulation skips new routes to destinations not yet flagged for that kind.
void BrevalonVoice::rebuildRouteFlags() noexcept
{
    for (int i = 0; i < flaggedCount; ++i)
        routeKinds[(size_t) flaggedDestinations[(size_t) i]] = 0;
    flaggedCount = 0;
    if (ctx == nullptr)
        return;

    const auto flag = [this] (int32_t d, uint8_t bit)
    {
        if (d < 0 || d >= voiceDestinationCount)
            return;
        auto& kind = routeKinds[(size_t) d];
        // A destination is listed only when its first bit is set, so duplicates cannot fill the
        // list.
        if (kind == 0 && flaggedCount < voiceDestinationCount)
            flaggedDestinations[(size_t) flaggedCount++] = static_cast<int16_t> (d);
        kind = static_cast<uint8_t> (kind | bit);
    };

    if (ctx->trackerRoutes != nullptr)
        for (int i = 0; i < ctx->trackerRouteCount; ++i)
            flag (ctx->trackerRoutes[i].destination, 1);
    if (ctx->randomRoutes != nullptr)
        for (int i = 0; i < ctx->randomRouteCount; ++i)
            flag (ctx->randomRoutes[i].destination, 2);
    for (size_t e = 0; e < modEnvelopeRuns.size(); ++e)
        modEnvelopeRuns[e] = ctx->modEnvelopeInUse[e] != 0;
    if (ctx->envelopeRoutes != nullptr)
        for (int i = 0; i < ctx->envelopeRouteCount; ++i)
        {
            const auto& route = ctx->envelopeRoutes[i];
            flag (route.destination, 4);
            // A mod envelope that only serves as a via must run as well.
            if (route.source >= 0 && route.source < 8)
                modEnvelopeRuns[(size_t) route.source] = true;
            if (route.via >= 0 && route.via < 8)
                modEnvelopeRuns[(size_t) route.via] = true;
        }
}

float BrevalonVoice::transferRoute (float v, bool bipolar, bool neutral, float minimum, float maximum, float curve) const noexcept
{
    const auto& g = ctx->globalTransfer;
    if (neutral && g.neutral != 0)
        return v;
    // The global settings shift the route's own, the curve at half weight: a curve of 0.5 with a
    // global 0.4 gives 0.7. The early return above needs both the route and the global settings to
    // be neutral.
    const float lo = clampUnit (minimum + g.minimum);
    const float hi = clampUnit (maximum + g.maximum);
    const float c = clampUnit (curve + g.curve * 0.5f);
    return curves::applyTransfer (v, bipolar, lo, hi, c);
}

float BrevalonVoice::transferEnvelopeRoute (float v, const EnvelopeRoute& route) const noexcept
{
    const auto& g = ctx->globalTransfer;
    if (route.neutral != 0 && g.neutral != 0)
        return v;
    const float lo = clampUnit (route.minimum + g.minimum);
    const float hi = clampUnit (route.maximum + g.maximum);
    const float c = clampUnit (route.curve + g.curve * 0.5f);
    // The curve becomes an exponent from 1/4 to 4: 0.5 gives 1, a straight line, and 0.75 gives 2,
    // which turns 0.5 into 0.25. The level is clamped only when the power is applied. A minimum
    // above the maximum inverts the envelope.
    const float e = std::exp2 ((c - 0.5f) * 4.0f);
    if (e != 1.0f)
        v = std::pow (clampUnit (v), e);
    return lo + (hi - lo) * v;
}

float BrevalonVoice::routeSumTrackers (int destination) const noexcept
{
    if (ctx == nullptr || ctx->trackerRoutes == nullptr)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < ctx->trackerRouteCount; ++i)
    {
        const auto& route = ctx->trackerRoutes[i];
        if (route.destination != destination)
            continue;
        float v = 0.0f;
        // Sources 0 to 3 are the trackers and 4 is the voice's random value; a route with any
        // other source adds nothing.
        if (route.source >= 0 && route.source < 4)
            v = trackerValues[(size_t) route.source];
        else if (route.source == 4)
            v = voiceRandom;
        else
            continue;
        v = transferRoute (v, route.bipolar != 0, route.neutral != 0, route.minimum, route.maximum, route.curve);
        sum += route.amount * v;
    }
    // The global amount is relative to 1: 0 leaves the sum as it is, 1 doubles it and -1 silences
    // it.
    return (1.0f + ctx->globalTransfer.amount) * sum;
}

float BrevalonVoice::routeSumRandoms (int destination) const noexcept
{
    if (ctx == nullptr || ctx->randomRoutes == nullptr)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < ctx->randomRouteCount; ++i)
    {
        const auto& route = ctx->randomRoutes[i];
        if (route.destination != destination || route.source < 0 || route.source >= voiceSampleHoldCount)
            continue;
        const float v = transferRoute (sampleHoldHeld[(size_t) route.source], route.bipolar != 0, route.neutral != 0,
                                       route.minimum, route.maximum, route.curve);
        sum += route.amount * v;
    }
    return (1.0f + ctx->globalTransfer.amount) * sum;
}

float BrevalonVoice::routeSumEnvelopes (int destination) const noexcept
{
    if (ctx == nullptr || ctx->envelopeRoutes == nullptr)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < ctx->envelopeRouteCount; ++i)
    {
        const auto& route = ctx->envelopeRoutes[i];
        if (route.destination != destination || route.source < 0 || route.source >= voiceEnvelopeCount)
            continue;
        // A second envelope can scale the route's depth; without a valid one the depth is full.
        // With neutral transfer, amount 0.5, source 0.8 and via 0.5 add 0.2.
        float k = 1.0f;
        if (route.via >= 0 && route.via < voiceEnvelopeCount)
            k = clampUnit (envelopes[(size_t) route.via].output);
        const float v = transferEnvelopeRoute (envelopes[(size_t) route.source].output, route);
        sum += k * route.amount * v;
    }
    return (1.0f + ctx->globalTransfer.amount) * sum;
}

// Stores the unmodulated value, so this voice's modulation stays out of the shared cache. An entry
// counts only while both pointer and stamp match. The caller, cachedParameter, has already checked
// the destination and the cache pointer.
float BrevalonVoice::cacheMiss (int destination, ParameterPointer parameter, float fallback) noexcept
{
    auto& cache = *ctx->parameterCache;
    const auto d = static_cast<size_t> (destination);
    cache.value[d] = rawValue (parameter, fallback);
    cache.pointer[d] = parameter;
    cache.stamp[d] = cacheStamp;
    return cache.value[d];
}

float BrevalonVoice::velocityScaled (int destination, ParameterPointer parameter) noexcept
{
    const float c = modulatedParameter (destination, parameter, 1.0f, currentSample);
    // The parameter sets how much velocity matters: 0 always gives 1, 1 gives the velocity itself,
    // and 0.5 with a velocity of 0.4 gives 0.7.
    return 1.0f - c + c * clampUnit (velocity);
}

void BrevalonVoice::updateTrackers() noexcept
{
    const bool sounding = isAnySourceSounding();
    for (size_t i = 0; i < trackerValues.size(); ++i)
    {
        const auto& refs = ctx->trackers[i];
        const int source = refs.source == nullptr ? 0 : choiceIndexFromNormalised (rawValue (refs.source, 0.0f), 5);
        float a = 0.0f;
        switch (source)
        {
            case 0: a = clampUnit (static_cast<float> (noteNumber) / 127.0f); break;
            case 1: a = clampUnit (velocity); break;
            case 2: a = clampUnit (releaseVelocity); break;
            case 3: a = sounding ? 1.0f : 0.0f; break;
            default: a = sounding ? 0.0f : 1.0f; break;
        }

        int n = 0;
        // The acquire load makes node data that was published before the count visible here.
        if (refs.nodes != nullptr && refs.nodeCount != nullptr)
            n = std::clamp (static_cast<int> (refs.nodeCount->load (std::memory_order_acquire)), 0, 64);
        if (n == 1)
        {
            a = refs.nodes[0].level;
        }
        else if (n > 1)
        {
            int j = 1;
            // Finds the first node at or right of the input. With nodes at 0, 0.5 and 1, an input
            // of 0.6 stops at the third, and t is 0.2. Inputs outside the nodes take the end
            // levels through the clamp on t, and the minimum width avoids dividing by zero for
            // nodes at the same place.
            while (j < n && ! (a <= refs.nodes[j].x))
                ++j;
            if (j >= n)
                j = n - 1;
            const auto& left = refs.nodes[j - 1];
            const auto& right = refs.nodes[j];
            const float t = std::clamp ((a - left.x) / std::max (right.x - left.x, 0.0001f), 0.0f, 1.0f);
            a = left.level + (right.level - left.level) * curves::shape (t, right.curve);
        }

        const float c = switchOn (refs.unipolar, false) ? a : 2.0f * a - 1.0f;
        const int d = voicedest::trackerLevel (static_cast<int> (i));
        // Trackers are written in order, so a route from a tracker to another tracker's level sees
        // this update's value from a lower index and the previous value from a higher one.
        trackerValues[i] = modulatedParameter (d, refs.level, 1.0f, -1) * c;
    }
}

void BrevalonVoice::updateZones() noexcept
{
    const float key = static_cast<float> (noteNumber) / 127.0f;
    const float vel = clampUnit (velocity);
    // Half a key step absorbs rounding in the stored limits and keeps both ends inclusive: a lower
    // limit of 60 admits note 60 but not 59. If the lower limit is above the upper one by more
    // than a step, the gate stays closed.
    constexpr float margin = 0.5f / 127.0f;

    const auto gate = [&] (ParameterPointer keyLow, ParameterPointer keyHigh, ParameterPointer velLow, ParameterPointer velHigh)
    {
        const bool keyInside = key >= rawValue (keyLow, 0.0f) - margin && key <= rawValue (keyHigh, 1.0f) + margin;
        const bool velInside = vel >= rawValue (velLow, 0.0f) - margin && vel <= rawValue (velHigh, 1.0f) + margin;
        return keyInside && velInside ? 1.0f : 0.0f;
    };

    for (size_t i = 0; i < 3; ++i)
    {
        const auto& o = ctx->oscillators[i];
        zoneGates[2 * i] = gate (o.keyLow, o.keyHigh, o.velLow, o.velHigh);
        const auto& n = ctx->noises[i];
        zoneGates[2 * i + 1] = gate (n.keyLow, n.keyHigh, n.velLow, n.velHigh);
    }
    const auto& s = ctx->sub;
    zoneGates[6] = gate (s.keyLow, s.keyHigh, s.velLow, s.velHigh);
}

void BrevalonVoice::stepRandoms() noexcept
{
    if (ctx == nullptr)
        return;
    for (size_t k = 0; k < (size_t) voiceSampleHoldCount; ++k)
    {
        const auto& settings = ctx->sampleHolds[k];
        // The generators share one random state and a disabled one draws nothing, so switching one
        // on changes the values the others get.
        if (settings.enabled == 0)
            continue;
        if (sampleHoldCountdown[k] <= 0.0f)
        {
            sampleHoldState = sampleHoldState * 1664525u + 1013904223u;
            // The upper 24 bits are used because the low bits of such a generator repeat quickly.
            // They map 0..16777215 onto -1..1, both ends included.
            float r = static_cast<float> (static_cast<double> (sampleHoldState >> 8) / 8388607.5 - 1.0);
            if (settings.steps > 1)
            {
                const float steps = static_cast<float> (settings.steps - 1);
                // Rounds to evenly spaced levels including both ends: with 5 steps the levels are
                // 0.5 apart, and 0.3 becomes round (2.6) = 3, then 3 x 2 / 4 - 1 = 0.5.
                r = std::round ((r + 1.0f) * 0.5f * steps) * 2.0f / steps - 1.0f;
            }
            sampleHoldTarget[k] = r;
            // The period is added, not assigned, so the fraction carries over: a period of 2.5
            // draws after 3 calls, then after 2, and so on.
            sampleHoldCountdown[k] += std::max (settings.periodSamples, 1.0f);
        }
        sampleHoldCountdown[k] -= 1.0f;
        // The held value closes a fixed share of the gap on each call: a smoothing of 1 jumps to
        // the target at once, and 0.25 covers a quarter of what is left.
        sampleHoldHeld[k] += (sampleHoldTarget[k] - sampleHoldHeld[k]) * settings.smoothing;
    }
}
} // namespace brevalon
