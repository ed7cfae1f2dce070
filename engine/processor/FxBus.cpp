// The FX bus: after the rack pass, the signal splits into the series lane and
// the parallel lanes A and B of the patch graph. The per-sample effects run on
// their lanes sample by sample, then the block effects of lanes A and B,
// REVERB and CONV on whole blocks; finally the lanes return into the output
// with their levels, ducking, pan and width, and feed the "Dry", "Bus A" and
// "Bus B" outputs and the lane meters.
//
// A slot whose feedback path runs away (a number that is not finite, or a
// level no signal reaches) is reset at the end of its block, and the values it
// left in the lanes that are not finite become 0.

#include "engine/processor/BrevalonProcessor.h"

#include "engine/effects/BlockEffects.h"
#include "engine/effects/BusEffects.h"
#include "engine/effects/EffectTable.h"
#include "engine/effects/MasterSignal.h"
#include "engine/params/LiveValue.h"
#include "engine/voice/dsp/DriveKernels.h"
#include "engine/voice/dsp/SlotHelpers.h"

#include <algorithm>
#include <cmath>

using namespace brevalon;

namespace
{
using params::readOr;
using params::unit;

// The mean square above which a slot counts as running away: a level of 1e6
// (120 dB above full scale), which no signal of the bus reaches.
constexpr double runawayMeanSquare = 1.0e12;

// The lane buffer of a layout lane (0 Series, 1 A, 2 B).
juce::AudioBuffer<float>& laneOf (std::array<juce::AudioBuffer<float>, 3>& lanes, int layoutLane) noexcept
{
    return lanes[(size_t) (layoutLane == 1 ? 0 : (layoutLane == 2 ? 1 : 2))];
}
} // namespace

//==============================================================================
void BrevalonProcessor::processFxBus (juce::AudioBuffer<float>& out, int numSamples) noexcept
{
    laneBuffers[0].clear();
    laneBuffers[1].clear();

    if (! (readOr (fxBusParameters.busOn, 0.0f) > 0.5f))
    {
        meters.levels[10].store (0.0f, std::memory_order_relaxed);
        meters.levels[11].store (0.0f, std::memory_order_relaxed);
        // The voices read the lanes' returns: an earlier block's must not
        // keep sounding through them.
        voiceLanes[0].clear();
        voiceLanes[1].clear();
        return;
    }

    FxRackLayout layout;
    readRackLayout (layout);
    FxBusPlan plan;
    buildFxBusPlan (plan, layout);
    processFxBusNodes (out, numSamples, plan, layout);
    finishFxBusLanes (out, numSamples, plan, layout);
}

void BrevalonProcessor::buildFxBusPlan (FxBusPlan& plan, const FxRackLayout& layout) noexcept
{
    plan.resetSlotSettings();

    const auto& bus = fxBusParameters;
    const auto& graph = graphRender.active();
    const auto modulatedBus = [this] (const std::atomic<float>* parameter, int destination)
    {
        const float modulation = destination >= 0 ? globalModulationAt (destination) : 0.0f;
        return unit (readOr (parameter, 0.0f) + modulation);
    };

    const float send = modulatedBus (bus.send, bus.sendDestination);
    plan.sendA = graph.hasRoute (Graph::fxSeries, Graph::fxLaneA) ? send : 0.0f;
    plan.sendB = graph.hasRoute (Graph::fxSeries, Graph::fxLaneB) ? send : 0.0f;
    plan.feedback = modulatedBus (bus.feedback, bus.feedbackDestination);
    plan.duck = modulatedBus (bus.duck, bus.duckDestination);
    plan.chainAB = readOr (bus.chainAB, 0.0f) > 0.5f || graph.hasRoute (Graph::fxLaneA, Graph::fxLaneB);
    plan.laneALevel = unit (readOr (bus.lane[0], 1.0f));

    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        const int type = layout.effect[(size_t) s];
        if (! fxbus::isSampleEffect (type) && type != fxbus::effect::reverb && type != fxbus::effect::convolution)
            continue;

        fxbus::PlanInput input;
        input.type = type;
        input.on = isFxSlotOn (s);
        const int count = fxrack::parameterCount (type);
        for (int i = 0; i < count; ++i)
        {
            input.values[(size_t) i] = modulatedFxSlotValue (s, type, i);
            input.raw[(size_t) i] = fxSlotValue (s, type, i);
        }
        input.sampleRate = preparedSampleRate;
        input.tempo = transport.tempo;
        input.busFeedback = plan.feedback;
        const auto& slot = fxSlots[(size_t) s];
        input.delayRingLength = slot.rings[FxSlotState::delayRing].length;
        input.preDelayRingLength = slot.rings[FxSlotState::preDelayRing].length;
        fxbus::planSlot (input, plan.slots[(size_t) s]);
    }
}

void BrevalonProcessor::processFxBusNodes (juce::AudioBuffer<float>& out, int numSamples, FxBusPlan& plan,
                                           const FxRackLayout& layout) noexcept
{
    const int channels = std::min (out.getNumChannels(), laneBuffers[0].getNumChannels());
    const int n = std::min ({ numSamples, out.getNumSamples(), laneBuffers[0].getNumSamples(), voiceLanes[5].getNumSamples() });
    if (n <= 0 || channels <= 0)
        return;

    const auto nodes = fxbus::collectSampleNodes (layout, plan.chainAB);
    fxbus::NodePass pass;
    pass.nodes = &nodes;
    pass.plan = &plan;
    pass.slots = fxSlots.data();
    pass.main = &out;
    pass.sendsA = &voiceLanes[5];
    pass.sendsB = &voiceLanes[6];
    pass.laneA = &laneBuffers[0];
    pass.laneB = &laneBuffers[1];
    pass.series = &laneBuffers[2];
    pass.context.sampleRate = preparedSampleRate;
    pass.context.oversampling = kernels::oversamplingFactor (readOr (masterParameters.oversampling, 0.0f));
    pass.context.channels = channels;
    pass.numSamples = n;
    fxbus::runNodePass (pass);

    // Each slot's mix for the next block, its meter, and its runaway guard.
    const double values = static_cast<double> (std::max (1, n * channels));
    bool faulted = false;
    for (int i = 0; i < nodes.count; ++i)
    {
        const auto& node = nodes.nodes[(size_t) i];
        const auto& measured = pass.blocks[(size_t) i];
        auto& slot = fxSlots[(size_t) node.slot];
        slot.busMix = plan.slots[(size_t) node.slot].targetMix;

        const double limit = runawayMeanSquare * values;
        float level = 0.0f;
        if (! (measured.sum <= limit) || ! (measured.wet <= limit) || ! fxbus::isSampleEffectStateFinite (slot, node.effect))
        {
            resetFxSlot (node.slot, node.effect);
            faulted = true;
        }
        else
        {
            level = unit (2.5f * static_cast<float> (std::sqrt (measured.sum / values)));
        }
        meters.levels[(size_t) (12 + node.slot)].store (level, std::memory_order_relaxed);
    }

    if (faulted)
        for (auto& lane : laneBuffers)
            fxrack::zeroNonFinite (lane, n);
}

//==============================================================================
void BrevalonProcessor::finishFxBusLanes (juce::AudioBuffer<float>& out, int numSamples, const FxBusPlan& plan,
                                          const FxRackLayout& layout) noexcept
{
    const auto& bus = fxBusParameters;
    const auto& graph = graphRender.active();
    const int n = std::min ({ numSamples, out.getNumSamples(), laneBuffers[0].getNumSamples(), voiceLanes[0].getNumSamples(),
                              voiceLanes[1].getNumSamples(), auxBuses[0].getNumSamples(), auxBuses[1].getNumSamples(),
                              auxBuses[2].getNumSamples() });
    if (n <= 0)
        return;

    // Return levels: a muted lane, or one the graph does not route to the
    // master filter, returns nothing; a lane chained into lane B returns only
    // through its "Bus A" feed.
    const auto laneLevel = [&] (int l, int module)
    {
        const bool muted = readOr (bus.laneMute[(size_t) l], 0.0f) > 0.5f;
        return ! muted && graph.hasRoute (module, Graph::masterFilter) ? unit (readOr (bus.lane[(size_t) l], 1.0f)) : 0.0f;
    };
    const float levelA = laneLevel (0, Graph::fxLaneA);
    const float levelB = laneLevel (1, Graph::fxLaneB);
    const float levelAMain = plan.chainAB ? 0.0f : levelA;
    const float dry = graph.hasRoute (Graph::fxSeries, Graph::masterFilter) ? unit (readOr (bus.dryLevel, 1.0f)) : 0.0f;

    // Pan (modulated) and width (not) of each lane.
    const auto panOf = [&] (int l)
    {
        const int destination = bus.panDestination[(size_t) l];
        const float modulation = destination >= 0 ? globalModulationAt (destination) : 0.0f;
        return kernels::equalPowerPan (2.0f * unit (readOr (bus.lanePan[(size_t) l], 0.5f) + modulation) - 1.0f);
    };
    const auto widthOf = [&] (int l) { return std::clamp (2.0f * readOr (bus.laneWidth[(size_t) l], 0.5f), 0.0f, 2.0f); };
    const auto panA = panOf (0);
    const auto panB = panOf (1);
    const float widthA = widthOf (0);
    const float widthB = widthOf (1);

    // Block effects of lanes A and B, then REVERB and CONV, each in slot order.
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        const int type = layout.effect[(size_t) s];
        const int lane = layout.lane[(size_t) s];
        if ((lane == 1 || lane == 2) && fxrack::isBlockEffect (type))
        {
            auto& buffer = laneOf (laneBuffers, lane);
            processEffect (s, type, buffer, n);
            meterFxSlot (s, buffer, n);
        }
    }
    for (const int reverbType : { fxbus::effect::reverb, fxbus::effect::convolution })
        for (int s = 0; s < fxrack::slotCount; ++s)
            if (layout.effect[(size_t) s] == reverbType)
                processLaneReverb (s, reverbType, laneOf (laneBuffers, layout.lane[(size_t) s]), plan.slots[(size_t) s], n);

    // The mix back into the output, the lanes' returns and the three feeds.
    const int channels = std::min (out.getNumChannels(), laneBuffers[0].getNumChannels());
    if (channels <= 0)
        return;
    const bool stereo = channels >= 2;
    const int right = stereo ? 1 : 0;
    float* main[2] { out.getWritePointer (0), out.getWritePointer (right) };
    const float* series[2] { laneBuffers[2].getReadPointer (0), laneBuffers[2].getReadPointer (right) };
    const float* laneA[2] { laneBuffers[0].getReadPointer (0), laneBuffers[0].getReadPointer (right) };
    const float* laneB[2] { laneBuffers[1].getReadPointer (0), laneBuffers[1].getReadPointer (right) };
    float* returnA[2] { voiceLanes[0].getWritePointer (0), voiceLanes[0].getWritePointer (1) };
    float* returnB[2] { voiceLanes[1].getWritePointer (0), voiceLanes[1].getWritePointer (1) };
    float* dryFeed[2] { auxBuses[0].getWritePointer (0), auxBuses[0].getWritePointer (1) };
    float* feedA[2] { auxBuses[1].getWritePointer (0), auxBuses[1].getWritePointer (1) };
    float* feedB[2] { auxBuses[2].getWritePointer (0), auxBuses[2].getWritePointer (1) };
    const float sendA = plan.sendA;
    const float sendB = plan.sendB;
    const float duck = plan.duck;

    double sumA = 0.0, sumB = 0.0, sumDry = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const float xL = main[0][k];
        const float xR = main[1][k];
        const float sL = series[0][k];
        const float sR = series[1][k];
        // What each lane adds: the lane less the dry send it received.
        const float aL = laneA[0][k] - xL * sendA;
        const float aR = laneA[1][k] - xR * sendA;
        const float bL = laneB[0][k] - xL * sendB;
        const float bR = laneB[1][k] - xR * sendB;
        returnA[0][k] = aL;
        returnA[1][k] = aR;
        returnB[0][k] = bL;
        returnB[1][k] = bR;

        // The left series sample ducks both lanes.
        const float u = 1.0f - unit (2.0f * std::abs (sL)) * duck;
        const float midA = (aL + aR) * 0.5f;
        const float sideA = (aL - aR) * 0.5f * widthA;
        const float midB = (bL + bR) * 0.5f;
        const float sideB = (bL - bR) * 0.5f * widthB;
        const float AL = u * levelA * (midA + sideA);
        const float AR = u * levelA * (midA - sideA);
        const float BL = u * levelB * (midB + sideB);
        const float BR = u * levelB * (midB - sideB);

        dryFeed[0][k] = sL * dry;
        dryFeed[1][k] = sR * dry;
        feedA[0][k] = AL * panA.left;
        feedA[1][k] = AR * panA.right;
        feedB[0][k] = BL * panB.left;
        feedB[1][k] = BR * panB.right;

        main[0][k] = u * levelAMain * (midA + sideA) * panA.left + BL * panB.left + sL * dry;
        if (stereo)
            main[1][k] = u * levelAMain * (midA - sideA) * panA.right + BR * panB.right + sR * dry;

        sumA += static_cast<double> (AL) * AL + static_cast<double> (AR) * AR;
        sumB += static_cast<double> (BL) * BL + static_cast<double> (BR) * BR;
        sumDry += static_cast<double> (sL) * sL + static_cast<double> (sR) * sR;
    }

    // A block that is not finite reaches no feed and no lane return (the
    // master chain silences the output's share).
    if (! std::isfinite (sumA + sumB + sumDry))
    {
        for (auto* feed : { &voiceLanes[0], &voiceLanes[1], &auxBuses[0], &auxBuses[1], &auxBuses[2] })
            feed->clear();
        sumA = sumB = 0.0;
    }

    const double values = 2.0 * std::max (1, n);
    meters.levels[10].store (unit (2.5f * static_cast<float> (std::sqrt (sumA / values))), std::memory_order_relaxed);
    meters.levels[11].store (unit (2.5f * static_cast<float> (std::sqrt (sumB / values))), std::memory_order_relaxed);
}

//==============================================================================
void BrevalonProcessor::processLaneReverb (int slot, int type, juce::AudioBuffer<float>& lane,
                                           const FxBusSlotSettings& settings, int n) noexcept
{
    const int laneChannels = std::min (lane.getNumChannels(), 2);
    if (laneChannels <= 0 || busWork.getNumSamples() < n || busWork.getNumChannels() < 2)
        return;
    const bool convolution = type == fxbus::effect::convolution;
    auto* engine = convolution ? convolutions[(size_t) slot].get() : nullptr;
    if (convolution && engine == nullptr)
        return;

    auto& state = fxSlots[(size_t) slot];
    float peak = 0.0f;
    if (! lane.hasBeenCleared())
        for (int c = 0; c < lane.getNumChannels(); ++c)
            peak = std::max (peak, lane.getMagnitude (c, 0, n));
    const bool silentInput = peak < 1.0e-8f;

    if (convolution)
    {
        requestConvolutionImpulse (slot, settings, n);
        engine = convolutions[(size_t) slot].get(); // an offline rebuild gives the slot a new engine
        if (engine == nullptr)
            return;
        // A built impulse goes to the engine on the thread that runs it.
        juce::AudioBuffer<float> impulse;
        double impulseRate = 0.0;
        if (impulseCaches.handovers[(size_t) slot].take (impulse, impulseRate))
            engine->loadImpulseResponse (std::move (impulse), impulseRate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
    }

    // Switched off, or silent in and out for half a second: idle.
    const bool off = ! isFxSlotOn (slot) && settings.mix <= 0.0f;
    if (off || (silentInput && state.silentSamples >= static_cast<int> (0.5 * preparedSampleRate)))
    {
        state.idle = true;
        return;
    }
    const auto resetEngine = [&]
    {
        if (convolution)
            engine->reset();
        else
            state.reverb.reset();
    };
    if (state.idle)
    {
        resetEngine();
        state.idle = false;
    }

    // The lane, pre-delayed (REVERB also low-cut), through the engine.
    busWork.copyFrom (0, 0, lane, 0, 0, n);
    busWork.copyFrom (1, 0, lane, laneChannels - 1, 0, n);
    fxrack::preDelay (state, busWork, n, settings.preDelaySamples, convolution ? 0.0f : settings.reverbLowCut);

    if (! convolution)
    {
        const float depth = settings.depth; // the reverb type
        const float scale = depth < 0.34f ? 0.75f : (depth < 0.67f ? 0.92f : 1.0f);
        juce::Reverb::Parameters reverbSettings;
        reverbSettings.roomSize = unit (scale * settings.size);
        reverbSettings.damping = settings.reverbDamping;
        reverbSettings.wetLevel = 0.33333334f;
        reverbSettings.dryLevel = 0.0f;
        reverbSettings.width = unit (settings.widthTimesTwo * 0.5f);
        reverbSettings.freezeMode = 0.0f;
        state.reverb.setParameters (reverbSettings);
        state.reverb.processStereo (busWork.getWritePointer (0), busWork.getWritePointer (1), n);
    }
    else
    {
        auto block = juce::dsp::AudioBlock<float> (busWork).getSubBlock (0, (size_t) n);
        engine->process (juce::dsp::ProcessContextReplacing<float> (block));
        const float width = settings.widthTimesTwo;
        if (laneChannels >= 2 && std::abs (width - 1.0f) > 0.001f)
        {
            float* l = busWork.getWritePointer (0);
            float* r = busWork.getWritePointer (1);
            for (int i = 0; i < n; ++i)
            {
                const float mid = (l[i] + r[i]) * 0.5f;
                const float side = (l[i] - r[i]) * 0.5f * width;
                l[i] = mid + side;
                r[i] = mid - side;
            }
        }
    }

    // The wet signal mixed into the lane.
    const float mix = settings.mix;
    float workPeak = 0.0f;
    double workSum = 0.0;
    for (int c = 0; c < laneChannels; ++c)
    {
        const float* work = busWork.getReadPointer (c);
        float* data = lane.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            workSum += static_cast<double> (work[i]) * work[i];
            workPeak = std::max (workPeak, std::abs (work[i]));
            data[i] = mix * work[i] + (1.0f - mix) * data[i];
        }
    }

    // An engine that met a number that is not finite starts again.
    if (! std::isfinite (workSum))
    {
        resetFxSlot (slot, type);
        fxrack::zeroNonFinite (lane, n);
        workPeak = 0.0f;
    }

    // JUCE's reverb does not decay to nothing: its tail settles into a
    // rounding cycle around 1e-7. Below -120 dB a silent lane's reverb counts
    // as silent too, so that it can rest.
    state.silentSamples = silentInput && workPeak < 1.0e-6f ? std::min (state.silentSamples + n, 1 << 30) : 0;
    meterFxSlot (slot, lane, n);
}
