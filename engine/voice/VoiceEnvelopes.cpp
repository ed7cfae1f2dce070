// The voice's 18 node envelopes: building them from parameters, planning which
// of them run per sample, and stepping them.

#include "engine/voice/BrevalonVoice.h"

#include "engine/modulation/GraphRender.h"
#include "engine/params/ParameterIds.h"
#include "engine/voice/VoiceDestinations.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace brevalon
{
int BrevalonVoice::stageDestination (int e, int stage) const noexcept
{
    if (e < firstFilterEnvelope)
        return voicedest::modEnvelopeStage (e, stage);
    if (e < firstNoiseEnvelope)
    {
        const int f = e - firstFilterEnvelope;
        switch (stage)
        {
            case 0: return voicedest::filterAttack (f);
            case 1: return voicedest::filterDecay (f);
            case 2: return voicedest::filterSustain (f);
            default: return voicedest::filterRelease (f);
        }
    }
    if (e < firstOscillatorEnvelope)
        return voicedest::noiseAmpStage (e - firstNoiseEnvelope, stage);

    const int k = e - firstOscillatorEnvelope; // 0..2 oscillators, 3 the sub
    switch (stage)
    {
        case 0: return voicedest::ampAttack (k);
        case 1: return voicedest::ampDecay (k);
        case 2: return voicedest::ampSustain (k);
        default: return voicedest::ampRelease (k);
    }
}

void BrevalonVoice::buildEnvelope (int index, const EnvelopeParameterRefs& record, const EnvelopeStages& stages, int note,
                                   bool oneShot, const NodeLinkOffsets& links) noexcept
{
    // Everything the settings and the table are made of. Within one render,
    // when nothing modulates the stages and curves, every voice takes the same
    // inputs but its note and rate: a voice after the first copies them.
    const EnvelopeNodes* userNodes = ctx->envelopeNodes[(size_t) index];
    const bool plainTable = (userNodes == nullptr || userNodes->count <= 0) && links.level == nullptr && links.curve == nullptr;
    auto& last = envelopeInputs[(size_t) index];
    auto& lastRevision = envelopeInputRevisions[(size_t) index];
    const double rate = envelopes[(size_t) index].sampleRate;

    // When the owner of this render also confirmed the shared inputs with
    // their revision, and the last build took that revision for this note and
    // rate, the table would come out the same.
    const auto* owner = sharedEnvelopeInputs (index);
    const auto* cache = ctx->parameterCache;
    const bool confirmed = owner != nullptr && cache->envelopeStamp[(size_t) index] == cacheStamp;
    if (confirmed && plainTable && last.valid && lastRevision != 0 && lastRevision == cache->envelopeRevision[(size_t) index]
        && last.note == note && last.oneShot == oneShot && std::bit_cast<uint64_t> (last.rate) == std::bit_cast<uint64_t> (rate))
        return;

    EnvelopeInputs inputs;
    if (owner != nullptr)
    {
        inputs = owner->envelopeInputs[(size_t) index];
        lastRevision = confirmed ? cache->envelopeRevision[(size_t) index] : 0;
    }
    else
    {
        // 1. Stage values with their block modulation; a one-shot has no sustain or release.
        const auto stageValue = [&] (int k)
        {
            return modulatedParameter (stageDestination (index, k), stages.parameters[(size_t) k], stages.fallbacks[(size_t) k], -1);
        };
        inputs.stages[0] = stageValue (0);
        inputs.stages[1] = stageValue (1);
        inputs.stages[2] = oneShot ? 0.0f : stageValue (2);
        inputs.stages[3] = oneShot ? 0.0f : stageValue (3);

        // 2. Tempo.
        double bpm = 120.0;
        if (ctx->tempo != nullptr && std::isfinite (*ctx->tempo) && *ctx->tempo > 0.0)
            bpm = *ctx->tempo;
        inputs.bpm = bpm;

        // 4. Curves with their modulation (read here, before the settings, to compare the inputs).
        const ParameterPointer curveParameters[3] { record.attackCurve, record.decayCurve, record.releaseCurve };
        for (int stage = 0; stage < 3; ++stage)
            inputs.curves[(size_t) stage] = modulatedParameter (voicedest::envelopeCurve (index, stage), curveParameters[stage], 0.5f, -1);

        const ParameterPointer recordParameters[] { record.delay, record.hold, record.keytrack, record.mode, record.sync,
                                                    record.masterAttack, record.masterDecay, record.masterSustain,
                                                    record.masterRelease };
        for (size_t k = 0; k < inputs.record.size(); ++k)
            inputs.record[k] = recordParameters[k] != nullptr ? std::bit_cast<uint32_t> (recordParameters[k]->load (std::memory_order_relaxed))
                                                              : 0x7fc00001u; // a NaN no parameter stores

        // The owner of the render's shared inputs confirms their revision.
        lastRevision = 0;
        if (ownsEnvelopeSetup && envelopeInputsShareable (index))
        {
            auto& shared = *ctx->parameterCache;
            const auto bits = inputs.sharedBits();
            auto& revision = shared.envelopeRevision[(size_t) index];
            if (revision == 0 || bits != shared.envelopeShared[(size_t) index])
            {
                shared.envelopeShared[(size_t) index] = bits;
                ++revision;
            }
            shared.envelopeStamp[(size_t) index] = cacheStamp;
            lastRevision = revision;
        }
    }
    inputs.note = note;
    inputs.oneShot = oneShot;
    inputs.rate = rate;
    const float a = inputs.stages[0];
    const float d = inputs.stages[1];
    const float s = inputs.stages[2];
    const float r = inputs.stages[3];
    const double bpm = inputs.bpm;
    const float curveValues[3] { inputs.curves[0], inputs.curves[1], inputs.curves[2] };

    // When the inputs are what the last build took (and no drawn nodes or node
    // links come in), the table would come out the same: the envelope keeps it.
    if (plainTable && last.valid && last.sameAs (inputs))
        return;
    inputs.valid = plainTable;
    last = inputs;

    // 3. Settings: a one-shot never stops at its sustain node, but a note-off
    // still sends it to its (zero-length) release.
    auto settings = EnvelopeSettings::fromParameters (record, a, d, s, r, note, oneShot, bpm);
    settings.attackCurve = curves::curveParameter (curveValues[0]);
    settings.decayCurve = curves::curveParameter (curveValues[1]);
    settings.releaseCurve = curves::curveParameter (curveValues[2]);

    // 5. Node table; a running envelope keeps its segment, phase and level.
    settings.userNodes = userNodes;
    settings.linkLevelOffsets = links.level;
    settings.linkCurveOffsets = links.curve;
    envelopes[(size_t) index].build (settings, userNodes, links);
}

const BrevalonVoice* BrevalonVoice::sharedEnvelopeInputs (int index) const noexcept
{
    // Inside a render only (the cache is enabled from the block set-up to the
    // block's end), from another voice of the same stamp, and only when no
    // route reaches the stages or curves (then their modulation is 0 for every
    // voice and the values are the cache's).
    const auto* cache = cacheEnabled ? ctx->parameterCache : nullptr;
    if (cache == nullptr || cache->envelopeSetupStamp != cacheStamp || cache->envelopeSetupOwner == nullptr
        || cache->envelopeSetupOwner == this || ! envelopeInputsShareable (index))
        return nullptr;
    return cache->envelopeSetupOwner;
}

bool BrevalonVoice::envelopeInputsShareable (int index) const noexcept
{
    if (ctx->destinationRouted == nullptr)
        return false;
    // Within a render the routes stand still: the first voice to ask keeps the answer.
    auto* cache = cacheEnabled ? ctx->parameterCache : nullptr;
    if (cache != nullptr && cache->envelopeShareableStamp[(size_t) index] == cacheStamp)
        return cache->envelopeShareable[(size_t) index];
    const bool shareable = routesLeaveEnvelopeInputs (index);
    if (cache != nullptr)
    {
        cache->envelopeShareable[(size_t) index] = shareable;
        cache->envelopeShareableStamp[(size_t) index] = cacheStamp;
    }
    return shareable;
}

bool BrevalonVoice::routesLeaveEnvelopeInputs (int index) const noexcept
{
    const auto unrouted = [this] (int destination)
    {
        return static_cast<unsigned> (destination) < static_cast<unsigned> (voiceDestinationCount)
               && ctx->destinationRouted[destination] == 0;
    };
    for (int k = 0; k < 4; ++k)
        if (! unrouted (stageDestination (index, k)))
            return false;
    for (int stage = 0; stage < 3; ++stage)
        if (! unrouted (voicedest::envelopeCurve (index, stage)))
            return false;
    return true;
}

void BrevalonVoice::buildEnvelopes() noexcept
{
    // The first voice of a render takes the inputs of every envelope it builds;
    // the others may copy them (sharedEnvelopeInputs).
    const bool owns = cacheEnabled && ctx->parameterCache != nullptr
                      && ! (ctx->parameterCache->envelopeSetupStamp == cacheStamp && ctx->parameterCache->envelopeSetupOwner != nullptr);
    ownsEnvelopeSetup = owns;

    // 1. Node link values (all 0 when no route reaches a node link).
    bool anyLink = false;
    bool linksRouted = true;
    if (ctx->destinationRouted != nullptr)
    {
        static_assert (voicedest::nodeCurve (0) == voicedest::nodeLevel (16) && voicedest::nodeCurve (15) < voiceDestinationCount);
        uint8_t routed = 0;
        for (int d = voicedest::nodeLevel (0); d <= voicedest::nodeCurve (15); ++d)
            routed |= ctx->destinationRouted[d];
        linksRouted = routed != 0;
        if (! linksRouted)
        {
            linkLevelOffsets.fill (0.0f);
            linkCurveOffsets.fill (0.0f);
        }
    }
    for (int k = 0; k < 16 && linksRouted; ++k)
    {
        const int levelDestination = voicedest::nodeLevel (k);
        const int curveDestination = voicedest::nodeCurve (k);
        linkLevelOffsets[(size_t) k] = destinationHasRoutes (levelDestination) ? destinationModulation (levelDestination, -1) : 0.0f;
        linkCurveOffsets[(size_t) k] = destinationHasRoutes (curveDestination) ? destinationModulation (curveDestination, -1) : 0.0f;
        anyLink = anyLink || linkLevelOffsets[(size_t) k] != 0.0f || linkCurveOffsets[(size_t) k] != 0.0f;
    }
    NodeLinkOffsets links;
    if (anyLink)
    {
        links.level = linkLevelOffsets.data();
        links.curve = linkCurveOffsets.data();
    }

    // 2. Key tracking note.
    const int note = getCurrentlyPlayingNote() >= 0 ? noteNumber : 60;

    // 3. Filter envelopes.
    for (int f = 0; f < 3; ++f)
    {
        const auto& refs = ctx->filters[(size_t) f];
        const int index = firstFilterEnvelope + f;
        buildEnvelope (index, refs.envelope, { { refs.attack, refs.decay, refs.sustain, refs.release }, { 0.02f, 0.3f, 0.5f, 0.3f } },
                       note, false, links);
    }

    // 4. Noise envelopes: a one-shot noise of a burst-free type decays and ends.
    for (int n = 0; n < 3; ++n)
    {
        const auto& refs = ctx->noises[(size_t) n];
        const int index = firstNoiseEnvelope + n;
        const int type = refs.type != nullptr ? choiceIndexFromNormalised (rawValue (refs.type, 0.0f), noiseTypeCount) : 0;
        const bool oneShot = switchOn (refs.oneshot, false) && ! (noise::burstSettings (type).d1 > 0.0f);
        buildEnvelope (index, refs.ampEnvelope,
                       { { refs.ampAttack, refs.ampDecay, refs.ampSustain, refs.ampRelease }, { 0.0f, 0.35f, 1.0f, 0.0f } }, note,
                       oneShot, links);
    }

    // 5. Oscillator and sub envelopes.
    for (int i = 0; i < 3; ++i)
    {
        const auto& refs = ctx->oscillators[(size_t) i];
        const int index = firstOscillatorEnvelope + i;
        buildEnvelope (index, refs.ampEnvelope,
                       { { refs.ampAttack, refs.ampDecay, refs.ampSustain, refs.ampRelease }, { 0.0f, 0.0f, 1.0f, 1.0f } }, note,
                       false, links);
    }
    {
        const auto& refs = ctx->sub;
        buildEnvelope (subEnvelope, refs.ampEnvelope,
                       { { refs.ampAttack, refs.ampDecay, refs.ampSustain, refs.ampRelease }, { 0.0f, 0.0f, 1.0f, 1.0f } }, note,
                       false, links);
    }

    // 6. Mod envelopes in use.
    for (int e = 0; e < 8; ++e)
    {
        if (! modEnvelopeRuns[(size_t) e])
            continue;
        const auto& refs = ctx->modEnvelopes[(size_t) e];
        buildEnvelope (e, refs.envelope, { { refs.attack, refs.decay, refs.sustain, refs.release }, { 0.0f, 0.35f, 1.0f, 0.25f } },
                       note, false, links);
    }
    if (owns)
    {
        ctx->parameterCache->envelopeSetupOwner = this;
        ctx->parameterCache->envelopeSetupStamp = cacheStamp;
    }
    ownsEnvelopeSetup = false;
}

void BrevalonVoice::planEnvelopes (int numSamples) noexcept
{
    // 1. Envelopes read by an envelope route, as source or via.
    std::array<bool, voiceEnvelopeCount> read {};
    if (ctx->envelopeRoutes != nullptr)
    {
        for (int r = 0; r < ctx->envelopeRouteCount; ++r)
        {
            const auto& route = ctx->envelopeRoutes[r];
            if (route.source >= 0 && route.source < voiceEnvelopeCount)
                read[(size_t) route.source] = true;
            if (route.via >= 0 && route.via < voiceEnvelopeCount)
                read[(size_t) route.via] = true;
        }
    }

    const auto skip = [this, numSamples] (int index)
    {
        auto& e = envelopes[(size_t) index];
        e.skipSamples (numSamples);
        return e.output;
    };

    // 2. Oscillator envelopes.
    for (int i = 0; i < 3; ++i)
    {
        const int index = firstOscillatorEnvelope + i;
        const bool stepped = read[(size_t) index] || switchOn (ctx->oscillators[(size_t) i].on, true);
        skipFlags[(size_t) i] = ! stepped;
        if (! stepped)
            oscillatorEnvelopeOutputs[(size_t) i] = skip (index);
    }

    // 3. Sub envelope: nothing hears it while the sub is off or silent for the block.
    {
        const bool stepped = read[(size_t) subEnvelope] || (sub.on && sub.level > 1.0e-4f);
        skipFlags[(size_t) skipSub] = ! stepped;
        if (! stepped)
            subEnvelopeOutput = skip (subEnvelope);
    }

    // Noise envelopes of sources that are off.
    for (int n = 0; n < 3; ++n)
    {
        const int index = firstNoiseEnvelope + n;
        const bool skipped = ! read[(size_t) index] && ! noiseBlock[(size_t) n].on;
        noiseEnvelopeSkipped[(size_t) n] = skipped;
        if (skipped)
            envelopes[(size_t) index].skipSamples (numSamples);
    }

    // 4. Filter envelopes: skipped when nothing reads them and the filter is off,
    //    or silent with nothing feeding it.
    const GraphRender* graph = ctx->graph != nullptr ? &ctx->graph->active() : nullptr;
    for (int f = 0; f < 3; ++f)
    {
        const int index = firstFilterEnvelope + f;
        const bool on = switchOn (ctx->filters[(size_t) f].on, false);
        // Whether anything feeds the filter only matters for one that is on and silent.
        const auto fed = [&]
        {
            bool anything = false;
            for (int s = 0; s < voiceSourceSlotCount && ! anything; ++s)
                anything = rawValue (ctx->sourceFilterRoutes[(size_t) s][(size_t) f], 0.0f) > 0.0f
                           || destinationHasRoutes (voicedest::sourceFilterRoute (s, f));
            if (! anything && graph != nullptr)
                for (int r = 0; r < graph->count && ! anything; ++r)
                    anything = graph->routes[(size_t) r].to == 7 + f;
            return anything;
        };

        const bool skipped = ! read[(size_t) index] && (! on || (filterSlots[(size_t) f].tail <= 1.0e-5f && ! fed()));
        skipFlags[(size_t) (skipFilterBase + f)] = skipped;
        if (skipped)
            filterEnvelopeOutputs[(size_t) f] = skip (index);
    }
}

void BrevalonVoice::stepEnvelope (int index) noexcept
{
    envelopes[(size_t) index].nextSample();
    storeEnvelopeOutput (index);
}

void BrevalonVoice::storeEnvelopeOutput (int index) noexcept
{
    const float output = envelopes[(size_t) index].output;
    if (index >= firstFilterEnvelope && index < firstNoiseEnvelope)
        filterEnvelopeOutputs[(size_t) (index - firstFilterEnvelope)] = output;
    else if (index >= firstOscillatorEnvelope && index < subEnvelope)
        oscillatorEnvelopeOutputs[(size_t) (index - firstOscillatorEnvelope)] = output;
    else if (index == subEnvelope)
        subEnvelopeOutput = output;
}
} // namespace brevalon
