// The processor's binding steps: every parameter the engine reads is looked up
// once here and its live value stored in a table of the processor or of the
// voices' render context.

#include "engine/processor/BrevalonProcessor.h"

#include "engine/params/LiveValue.h"
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/DiagnosticsLog.h"
#include "engine/voice/dsp/SlotHelpers.h"

#include <cmath>
#include <limits>

using namespace brevalon;

namespace
{
using params::readOr;
// The seven sources in their slot order and the prefixes their IDs use.
constexpr const char* sourcePrefixes[voiceSourceSlotCount] = { "osc1", "noise", "osc2", "noise2", "osc3", "noise3", "sub" };
// Noise n of this table sits at slot 2n + 1 of sourcePrefixes: "noise2" is entry 1 here and slot 3
// there. The index here is the one ctx.noises uses.
constexpr const char* noisePrefixes[3] = { "noise", "noise2", "noise3" };
// Oscillator n sits at slot 2n of sourcePrefixes, so "osc3" is entry 2 here and slot 4 there. Both
// tables have to keep the order of the larger one.
constexpr const char* oscillatorPrefixes[3] = { "osc1", "osc2", "osc3" };

// Gives "filter" for 0, "filter2" for 1 and "filter3" for 2. It suits only the IDs whose first
// filter carries no number; those that say "filter1" are built with number (f + 1) instead.
juce::String filterPrefix (int filter) // 0..2
{
    return filter == 0 ? juce::String ("filter") : "filter" + juce::String (filter + 1);
}

// Turns the number into a String before it is joined to a literal: "osc" + number (2) is "osc2",
// while "osc" + 2 would only move the literal's pointer.
juce::String number (int n)
{
    return juce::String (n);
}

} // namespace

// Returns a pointer to the parameter's live value, which belongs to the parameter tree and stays
// valid as long as the tree does. An unknown ID is logged and noted in missingParameterIds, and
// binding goes on with a null pointer, so code that reads a bound pointer has to allow for null,
// as readOr does in updateSourceMixGains.
RawParameter BrevalonProcessor::rawParameter (const juce::String& id)
{
    if (auto* value = parameters.getRawParameterValue (id))
        return value;

    DiagnosticsLog::writeLine ("BrevalonProcessor: no such parameter - " + id);
    missingParameterIds.add (id);
    return nullptr;
}

// Collects what an envelope needs beyond its own attack, decay, sustain and release times and
// levels, which the callers bind themselves. The four master pointers are the same for every
// envelope; the rest come from the prefix.
EnvelopeParameterRefs BrevalonProcessor::makeEnvelopeParameterRefs (const juce::String& prefix)
{
    EnvelopeParameterRefs refs;
    refs.masterAttack = rawParameter ("master-env-attack");
    refs.masterDecay = rawParameter ("master-env-decay");
    refs.masterSustain = rawParameter ("master-env-sustain");
    refs.masterRelease = rawParameter ("master-env-release");
    // The prefix has no trailing dash: "sub-amp" gives "sub-amp-delay" here and
    // "sub-amp-curve-attack" below.
    refs.delay = rawParameter (prefix + "-delay");
    refs.hold = rawParameter (prefix + "-hold");
    refs.attackCurve = rawParameter (prefix + "-curve-attack");
    refs.decayCurve = rawParameter (prefix + "-curve-decay");
    refs.releaseCurve = rawParameter (prefix + "-curve-release");
    refs.keytrack = rawParameter (prefix + "-keytrack");
    refs.mode = rawParameter (prefix + "-mode");
    refs.sync = rawParameter (prefix + "-sync");
    return refs;
}

//==============================================================================
void BrevalonProcessor::bindSourceParameters()
{
    // The context receives pointers and not values, so a parameter that changes later reaches its
    // readers without binding again.
    auto& ctx = renderContext;

    // Voice settings, the sub oscillator, pitch and velocity.
    ctx.voice.retrigger = rawParameter ("voice-retrigger");
    ctx.voice.portaAmount = rawParameter ("porta-amount");
    ctx.voice.portaCurve = rawParameter ("porta-curve");
    ctx.voice.portaAlways = rawParameter ("porta-always");
    ctx.voice.morphQuality = rawParameter ("morph-quality");
    // The master chain binds this same ID in bindGlobalParameters, so one parameter drives the
    // setting in both places.
    ctx.voice.oversampling = rawParameter ("oversampling");

    auto& sub = ctx.sub;
    sub.on = rawParameter ("sub-on");
    sub.level = rawParameter ("sub-level");
    sub.octave = rawParameter ("sub-octave");
    sub.wave = rawParameter ("sub-wave");
    sub.tune = rawParameter ("sub-tune");
    sub.keyLow = rawParameter ("sub-key-low");
    sub.keyHigh = rawParameter ("sub-key-high");
    sub.velLow = rawParameter ("sub-vel-low");
    sub.velHigh = rawParameter ("sub-vel-high");
    sub.unison = rawParameter ("sub-unison");
    sub.spread = rawParameter ("sub-spread");
    sub.width = rawParameter ("sub-width");
    sub.start = rawParameter ("sub-start");
    sub.phase = rawParameter ("sub-phase");
    sub.drift = rawParameter ("sub-drift");
    sub.keytrack = rawParameter ("sub-keytrack");
    sub.ampAttack = rawParameter ("sub-amp-attack");
    sub.ampDecay = rawParameter ("sub-amp-decay");
    sub.ampSustain = rawParameter ("sub-amp-sustain");
    sub.ampRelease = rawParameter ("sub-amp-release");
    // The prefix is "sub-amp", not "sub": with "sub" the IDs would become "sub-delay" or
    // "sub-mode" and miss the amplitude envelope.
    sub.ampEnvelope = makeEnvelopeParameterRefs ("sub-amp");

    auto& pv = ctx.pitchVelocity;
    pv.semitones = rawParameter ("semitones");
    pv.pitchBendRange = rawParameter ("pitch-bend-range");
    pv.subVel = rawParameter ("sub-vel");
    pv.velFilter = rawParameter ("vel-filter");
    pv.velocityCurve = rawParameter ("velocity-curve");
    pv.velFloor = rawParameter ("vel-floor");
    pv.velFixed = rawParameter ("vel-fixed");

    // Filters 1-3: filter 1 uses "cutoff" and "res" and the envelope prefix
    // "filter"; mix, feedback and sends always use the numbered form.
    for (int f = 0; f < 3; ++f)
    {
        const auto p = filterPrefix (f);
        auto& refs = ctx.filters[(size_t) f];
        refs.on = rawParameter (p + "-on");
        refs.cutoff = rawParameter (f == 0 ? juce::String ("cutoff") : p + "-cutoff");
        refs.res = rawParameter (f == 0 ? juce::String ("res") : p + "-res");
        refs.type = rawParameter (p + "-type");
        refs.slope = rawParameter (p + "-slope");
        refs.character = rawParameter (p + "-character");
        refs.amount = rawParameter (p + "-amount");
        refs.drive = rawParameter (p + "-drive");
        refs.env = rawParameter (p + "-env");
        refs.key = rawParameter (p + "-key");
        refs.attack = rawParameter (p + "-attack");
        refs.decay = rawParameter (p + "-decay");
        refs.sustain = rawParameter (p + "-sustain");
        refs.release = rawParameter (p + "-release");
        // The envelope shares the filter's plain prefix, which puts two similar IDs side by side:
        // "filter-key" went to refs.key above, and "filter-keytrack" goes to the envelope here.
        refs.envelope = makeEnvelopeParameterRefs (p);
    }
    // A second pass over the same three ctx.filters entries, because the prefix differs for the
    // first filter: "filter1-mix" here, but "filter-on" in the pass above.
    for (int f = 0; f < 3; ++f)
    {
        const auto p = "filter" + number (f + 1);
        auto& refs = ctx.filters[(size_t) f];
        refs.mix = rawParameter (p + "-mix");
        refs.feedback = rawParameter (p + "-feedback");
        refs.fxSendA = rawParameter (p + "-fx-send-a");
        refs.fxSendB = rawParameter (p + "-fx-send-b");
    }

    // The source mix: per source, then per filter output.
    for (int s = 0; s < voiceSourceSlotCount; ++s)
        sourceMixParameters.trim[(size_t) s] = rawParameter (juce::String (sourcePrefixes[s]) + "-route-trim");
    for (int s = 0; s < voiceSourceSlotCount; ++s)
        sourceMixParameters.pan[(size_t) s] = rawParameter (juce::String (sourcePrefixes[s]) + "-route-pan");
    for (int s = 0; s < voiceSourceSlotCount; ++s)
        sourceMixParameters.invert[(size_t) s] = rawParameter (juce::String (sourcePrefixes[s]) + "-route-invert");
    for (int s = 0; s < voiceSourceSlotCount; ++s)
        sourceMixParameters.mute[(size_t) s] = rawParameter (juce::String (sourcePrefixes[s]) + "-route-mute");
    for (int s = 0; s < voiceSourceSlotCount; ++s)
        sourceMixParameters.solo[(size_t) s] = rawParameter (juce::String (sourcePrefixes[s]) + "-route-solo");
    for (int f = 0; f < 3; ++f)
        sourceMixParameters.filterOut[(size_t) f] = rawParameter ("filter" + number (f + 1) + "-out");
    for (int f = 0; f < 3; ++f)
        sourceMixParameters.filterOutPan[(size_t) f] = rawParameter ("filter" + number (f + 1) + "-out-pan");
    for (int f = 0; f < 3; ++f)
        sourceMixParameters.filterOutInvert[(size_t) f] = rawParameter ("filter" + number (f + 1) + "-out-invert");
    // Pan destinations are looked up by name once and kept as indices, so that
    // updateSourceMixGains does no string search. It takes an index below zero or past the last
    // destination to mean that the pan has no modulation.
    for (int s = 0; s < voiceSourceSlotCount; ++s)
        sourceMixParameters.panDestination[(size_t) s] =
            modulationIndex (juce::String (sourcePrefixes[s]) + "-route-pan", modulationDestinations);
    for (int f = 0; f < 3; ++f)
        sourceMixParameters.filterPanDestination[(size_t) f] =
            modulationIndex ("filter" + number (f + 1) + "-out-pan", modulationDestinations);
    // Has to follow the bindings and pan destinations above: it reads all of them to fill
    // sourceMixGains with starting values.
    updateSourceMixGains();
    // These are bare pointers into the processor's own arrays, so the arrays must neither move nor
    // be resized while a voice may use the context.
    ctx.sourceActivity = sourcePeaks.data();
    ctx.filterActivity = filterPeaks.data();

    // Source-to-filter routes and effect sends, source by source.
    const auto bindRoutes = [this, &ctx] (int slot, const juce::String& routeName)
    {
        // Route IDs begin with "route-" and not with the source's prefix: the name "osc2" gives
        // "route-osc2-f1" to "route-osc2-f3".
        for (int f = 0; f < 3; ++f)
            ctx.sourceFilterRoutes[(size_t) slot][(size_t) f] = rawParameter ("route-" + routeName + "-f" + number (f + 1));
    };
    const auto bindSends = [this, &ctx] (int slot)
    {
        // The name comes from sourcePrefixes through the slot, while bindRoutes is told its name
        // by the caller. The slot and the name passed below therefore have to agree, or a source's
        // routes and sends would come from different sources.
        ctx.fxSendA[(size_t) slot] = rawParameter (juce::String (sourcePrefixes[slot]) + "-fx-send-a");
        ctx.fxSendB[(size_t) slot] = rawParameter (juce::String (sourcePrefixes[slot]) + "-fx-send-b");
    };
    // Oscillators and noises alternate in the slots: n = 1 binds slot 2 as "osc2" and slot 3 as
    // "noise2".
    for (int n = 0; n < 3; ++n)
    {
        const int oscSlot = 2 * n;
        const int noiseSlot = 2 * n + 1;
        bindRoutes (oscSlot, "osc" + number (n + 1));
        // The first noise has no number in its IDs, so n = 0 must give "noise"; "noise1" would
        // name no entry of the prefix table.
        bindRoutes (noiseSlot, n == 0 ? juce::String ("noise") : "noise" + number (n + 1));
        bindSends (oscSlot);
        bindSends (noiseSlot);
    }
    // The sub oscillator takes the last slot, 6, after the three oscillator and noise pairs in 0
    // to 5.
    bindRoutes (6, "sub");
    bindSends (6);
    ctx.ringLevel = rawParameter ("ring-level");

    // Noise sources.
    for (int n = 0; n < 3; ++n)
    {
        const juce::String p (noisePrefixes[n]);
        auto& refs = ctx.noises[(size_t) n];
        refs.on = rawParameter (p + "-on");
        refs.level = rawParameter (p + "-level");
        refs.vel = rawParameter (p + "-vel");
        refs.type = rawParameter (p + "-type");
        refs.width = rawParameter (p + "-width");
        refs.freq = rawParameter (p + "-freq");
        refs.ampAttack = rawParameter (p + "-amp-attack");
        refs.ampDecay = rawParameter (p + "-amp-decay");
        refs.ampSustain = rawParameter (p + "-amp-sustain");
        refs.ampRelease = rawParameter (p + "-amp-release");
        // The envelope has IDs of its own under "-amp": "noise-amp-sync" is bound here, while
        // "noise-sync" below is a setting of the noise itself.
        refs.ampEnvelope = makeEnvelopeParameterRefs (p + "-amp");
        refs.oneshot = rawParameter (p + "-oneshot");
        refs.rate = rawParameter (p + "-rate");
        refs.sync = rawParameter (p + "-sync");
        refs.keyLow = rawParameter (p + "-key-low");
        refs.keyHigh = rawParameter (p + "-key-high");
        refs.velLow = rawParameter (p + "-vel-low");
        refs.velHigh = rawParameter (p + "-vel-high");
    }

    // The address is stored, so a tempo written to the transport later is seen through the context
    // at once.
    ctx.tempo = &transport.tempo;
    ctx.stereo.width = rawParameter ("voice-stereo-width");
    ctx.stereo.balance = rawParameter ("voice-stereo-balance");
    ctx.stereo.decorrelation = rawParameter ("voice-stereo-decorrelation");

    // The compact route lists, then the oscillators with their selected waves.
    ctx.trackerRoutes = trackerRoutes.get();
    // The context's randomRoutes and the processor's lfoVoiceRoutes are one object. These pointers
    // from get() own nothing: if an owner were given a new list, the context would still point to
    // the old one until it was set again.
    ctx.randomRoutes = lfoVoiceRoutes.get();
    ctx.envelopeRoutes = envelopeRoutes.get();

    for (int n = 0; n < 3; ++n)
    {
        const juce::String p (oscillatorPrefixes[n]);
        auto& refs = ctx.oscillators[(size_t) n];
        // Unlike the other fields, this one points to the processor's own selectedWaves entry,
        // which holds an index already converted by waveIndexFromValue and not the raw parameter
        // value.
        refs.wave = &selectedWaves[(size_t) n];

        const auto waveId = p + "-wave";
        // Listening starts before the value is first read, so a change that falls between the two
        // still causes a callback. The callback is needed because selectedWaves holds a converted
        // copy, which does not follow the parameter by itself.
        parameters.addParameterListener (waveId, this);
        // If the parameter is missing, selectedWaves keeps the index it had, and the request below
        // uses that one.
        if (const auto* wave = rawParameter (waveId))
            selectedWaves[(size_t) n].store (waveIndexFromValue (wave->load()));
        // Requested during binding, and only after the index is stored; asked for earlier, the
        // bank would be given the previous wave.
        WavetableBank::instance().request (selectedWaves[(size_t) n].load());

        refs.level = rawParameter (p + "-level");
        refs.keyLow = rawParameter (p + "-key-low");
        refs.keyHigh = rawParameter (p + "-key-high");
        refs.velLow = rawParameter (p + "-vel-low");
        refs.velHigh = rawParameter (p + "-vel-high");
        refs.on = rawParameter (p + "-on");
        refs.pitch = rawParameter (p + "-pitch");
        refs.position = rawParameter (p + "-position");
        refs.jitter = rawParameter (p + "-jitter");
        refs.unison = rawParameter (p + "-unison");
        refs.unisonRandom = rawParameter (p + "-unison-random");
        refs.spread = rawParameter (p + "-spread");
        refs.curve = rawParameter (p + "-curve");
        refs.xmodSource = rawParameter (p + "-xmod-source");
        refs.xmodDepth = rawParameter (p + "-xmod-depth");
        refs.xmodDest = rawParameter (p + "-xmod-dest");
        refs.phase = rawParameter (p + "-phase");
        refs.filterCutoff = rawParameter (p + "-filter-cutoff");
        refs.filterMix = rawParameter (p + "-filter-mix");
        refs.pan = rawParameter (p + "-pan");
        refs.morphType = rawParameter (p + "-morph-type");
        refs.morphAmount = rawParameter (p + "-morph-amount");
        refs.morphRate = rawParameter (p + "-morph-rate");
        refs.morphWidth = rawParameter (p + "-morph-width");
        refs.pitchEnv = rawParameter (p + "-pitch-env");
        refs.pitchEnvAttack = rawParameter (p + "-pitch-env-attack");
        refs.pitchEnvDecay = rawParameter (p + "-pitch-env-decay");
        refs.pitchEnvCurve = rawParameter (p + "-pitch-env-curve");
        refs.start = rawParameter (p + "-start");
        refs.width = rawParameter (p + "-width");
        refs.polarity = rawParameter (p + "-polarity");
        refs.split = rawParameter (p + "-split");
        refs.fixed = rawParameter (p + "-fixed");
        refs.ampAttack = rawParameter (p + "-amp-attack");
        refs.ampDecay = rawParameter (p + "-amp-decay");
        refs.ampSustain = rawParameter (p + "-amp-sustain");
        refs.ampRelease = rawParameter (p + "-amp-release");
        refs.ampEnvelope = makeEnvelopeParameterRefs (p + "-amp");
        refs.vel = rawParameter (p + "-vel");
    }

    // Only the second oscillator, index 1, has a hard sync parameter. The loop above leaves this
    // field untouched for all three.
    ctx.oscillators[1].hardSync = rawParameter ("osc2-hard-sync");
}

//==============================================================================
void BrevalonProcessor::bindGlobalParameters()
{
    auto& ctx = renderContext;

    polyphonyParameters.voiceMono = rawParameter ("voice-mono");
    polyphonyParameters.voiceLegato = rawParameter ("voice-legato");
    polyphonyParameters.unisonVoices = rawParameter ("unison-voices");
    polyphonyParameters.voiceCount = rawParameter ("voice-count");
    polyphonyParameters.voicePriority = rawParameter ("voice-priority");

    // Filter 4 has its own table outside ctx.filters and uses the numbered form throughout,
    // "filter4-cutoff" and "filter4-res" included. It has no envelope, drive or send bindings like
    // those of filters 1 to 3.
    masterFilterParameters.on = rawParameter ("filter4-on");
    masterFilterParameters.cutoff = rawParameter ("filter4-cutoff");
    masterFilterParameters.res = rawParameter ("filter4-res");
    masterFilterParameters.type = rawParameter ("filter4-type");
    masterFilterParameters.slope = rawParameter ("filter4-slope");
    masterFilterParameters.character = rawParameter ("filter4-character");
    masterFilterParameters.amount = rawParameter ("filter4-amount");
    masterFilterParameters.mix = rawParameter ("filter4-mix");

    // Copies the pointer bound at the top of this function, so that assignment has to come first;
    // otherwise the context would get whatever the field held before.
    ctx.unison.voices = polyphonyParameters.unisonVoices;
    ctx.unison.detune = rawParameter ("unison-detune");
    ctx.unison.width = rawParameter ("unison-width");

    levelTempoParameters.level = rawParameter ("level");
    levelTempoParameters.synthTempoOn = rawParameter ("synth-tempo-on");
    levelTempoParameters.synthTempo = rawParameter ("synth-tempo");

    // The arpeggiator, sequencer, lanes, chord, key split, scale and groove
    // parameters belong to the note players; the callback reads "arp-latch"
    // and "note-rate" itself.
    notePlayers.parameters.bind ([this] (const juce::String& id) { return rawParameter (id); });
    arpParameters.latch = rawParameter ("arp-latch");
    arpParameters.noteRate = rawParameter ("note-rate");

    performanceParameters.modwheelRest = rawParameter ("modwheel-rest");
    performanceParameters.aftertouchRest = rawParameter ("aftertouch-rest");

    for (int m = 0; m < 8; ++m)
        macroParameters.value[(size_t) m] = rawParameter ("macro" + number (m + 1));
    for (int m = 0; m < 8; ++m)
    {
        const auto id = "macro" + number (m + 1) + "-bipolar";
        macroParameters.bipolar[(size_t) m] = rawParameter (id);
        // The pointer gives the value whenever it is read, and the listener tells the processor
        // that it has changed. The "-unipolar" parameters of the trackers and LFOs are bound in
        // both ways too.
        parameters.addParameterListener (id, this);
    }

    for (int c = 0; c < 4; ++c)
        ccParameters.number[(size_t) c] = rawParameter ("cc" + number (c + 1) + "-number");
    for (int c = 0; c < 4; ++c)
        ccParameters.learn[(size_t) c] = rawParameter ("cc" + number (c + 1) + "-learn");

    for (int t = 0; t < 4; ++t)
    {
        // The voices and the global trackers read the same pointers.
        const auto p = "track" + number (t + 1);
        auto& refs = ctx.trackers[(size_t) t];
        refs.source = rawParameter (p + "-source");
        refs.level = rawParameter (p + "-level");
        refs.unipolar = rawParameter (p + "-unipolar");
        parameters.addParameterListener (p + "-unipolar", this);
        // The drawn shape is handed to the voices with the block's other
        // per-block data (the curve store publishes it in three copies).
    }

    globalTransferParameters.amount = rawParameter ("mod-global-amount");
    globalTransferParameters.minimum = rawParameter ("mod-global-min");
    globalTransferParameters.maximum = rawParameter ("mod-global-max");
    globalTransferParameters.curve = rawParameter ("mod-global-curve");

    // The FX bus and the six effect slots.
    auto& bus = fxBusParameters;
    bus.busOn = rawParameter ("fx-bus-on");
    bus.send = rawParameter ("fx-send");
    bus.duck = rawParameter ("fx-duck");
    bus.feedback = rawParameter ("fx-feedback");
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        const auto p = "fx-slot" + number (s + 1);
        // The bare ID, such as "fx-slot1", is itself a parameter and holds the slot's type; the
        // suffixed IDs belong to the same slot.
        bus.slotType[(size_t) s] = rawParameter (p);
        bus.slotLane[(size_t) s] = rawParameter (p + "-lane");

        // Entry 0 of a slot's row is its on switch and the parameters follow from entry 1, so a
        // row needs slotParameterCount + 1 entries.
        auto& slot = fxSlotParameters[(size_t) s];
        slot[0] = rawParameter (p + "-on");
        for (int k = 0; k < fxrack::slotParameterCount; ++k)
            slot[(size_t) k + 1] = rawParameter (fxrack::slotParameterIdTable[s][k]);

        bus.slotNote[(size_t) s] = rawParameter (p + "-note");
        // Points past the on switch, so that readers can use parameter k directly:
        // ctx.fxSlotParameters[2][0] is fxSlotParameters[2][1]. The switch itself is not within
        // this range.
        ctx.fxSlotParameters[(size_t) s] = &slot[1];
    }
    const char* const lanes[2] = { "fx-lane-a", "fx-lane-b" };
    for (int l = 0; l < 2; ++l)
    {
        const juce::String p (lanes[l]);
        // As with the slots, the bare ID "fx-lane-a" is a parameter in its own right beside its
        // "-pan", "-width" and "-mute".
        bus.lane[(size_t) l] = rawParameter (p);
        bus.lanePan[(size_t) l] = rawParameter (p + "-pan");
        bus.laneWidth[(size_t) l] = rawParameter (p + "-width");
        bus.laneMute[(size_t) l] = rawParameter (p + "-mute");
    }
    bus.chainAB = rawParameter ("fx-chain-ab");
    bus.dryLevel = rawParameter ("fx-dry-level");
    // The bus keeps indices beside its pointers because the raw value holds no modulation: the
    // amount for a destination has to be looked up by index and added, as updateSourceMixGains
    // does for the pans.
    bus.sendDestination = modulationIndex ("fx-send", modulationDestinations);
    bus.feedbackDestination = modulationIndex ("fx-feedback", modulationDestinations);
    bus.duckDestination = modulationIndex ("fx-duck", modulationDestinations);
    for (int l = 0; l < 2; ++l)
        bus.panDestination[(size_t) l] = modulationIndex (juce::String (lanes[l]) + "-pan", modulationDestinations);

    // The master chain, the output gain and the scale.
    auto& m = masterParameters;
    m.limiterCeiling = rawParameter ("limiter-ceiling");
    m.limiterRelease = rawParameter ("limiter-release");
    m.eqOn = rawParameter ("eq-on");
    m.dynOn = rawParameter ("dyn-on");
    m.eqLow = rawParameter ("eq-low");
    m.eqMid = rawParameter ("eq-mid");
    m.eqHigh = rawParameter ("eq-high");
    m.eqMidFreq = rawParameter ("eq-mid-freq");
    m.stereoWidth = rawParameter ("stereo-width");
    m.stereoPan = rawParameter ("stereo-pan");
    m.multibandLow = rawParameter ("multiband-low");
    m.multibandMid = rawParameter ("multiband-mid");
    m.multibandHigh = rawParameter ("multiband-high");
    m.msBalance = rawParameter ("ms-balance");
    m.transientAttack = rawParameter ("transient-attack");
    m.transientSustain = rawParameter ("transient-sustain");
    m.compressorThreshold = rawParameter ("compressor-threshold");
    m.compressorRatio = rawParameter ("compressor-ratio");
    m.compressorRelease = rawParameter ("compressor-release");
    m.sidechainMix = rawParameter ("sidechain-mix");
    m.noiseGate = rawParameter ("noise-gate");
    m.oversampling = rawParameter ("oversampling");
    m.outputMono = rawParameter ("output-mono");
    m.dcBlock = rawParameter ("dc-block");
    m.dither = rawParameter ("dither");
    m.outputTrim = rawParameter ("output-trim");
    voiceGain = rawParameter ("voice-gain");
}

//==============================================================================
void BrevalonProcessor::bindModulatorParameters()
{
    auto& ctx = renderContext;

    for (int e = 0; e < 8; ++e)
    {
        // The voices and the global envelopes read the same pointers.
        const auto p = "modenv" + number (e + 1);
        auto& refs = ctx.modEnvelopes[(size_t) e];
        refs.attack = rawParameter (p + "-attack");
        refs.decay = rawParameter (p + "-decay");
        refs.sustain = rawParameter (p + "-sustain");
        refs.release = rawParameter (p + "-release");
        // The trigger goes to a table of the processor, while the rest of the envelope goes to the
        // context.
        modEnvelopeParameters.trigger[(size_t) e] = rawParameter (p + "-trigger");
        refs.envelope = makeEnvelopeParameterRefs (p);
    }

    auto& lfo = lfoParameters;
    for (int l = 0; l < 6; ++l)
    {
        const auto p = "lfo" + number (l + 1);
        const auto i = (size_t) l;
        lfo.core[i].rate = rawParameter (p + "-rate");
        lfo.core[i].wave = rawParameter (p + "-wave");
        lfo.core[i].sync = rawParameter (p + "-sync");
        lfo.phase[i] = rawParameter (p + "-phase");
        lfo.trigger[i] = rawParameter (p + "-trigger");
        lfo.delay[i] = rawParameter (p + "-delay");
        lfo.rise[i] = rawParameter (p + "-rise");
        lfo.riseSync[i] = rawParameter (p + "-rise-sync");
        lfo.smooth[i] = rawParameter (p + "-smooth");
        lfo.amount[i] = rawParameter (p + "-amount");
        lfo.unipolar[i] = rawParameter (p + "-unipolar");
        parameters.addParameterListener (p + "-unipolar", this);
        lfo.direction[i] = rawParameter (p + "-direction");
        lfo.levels[i] = rawParameter (p + "-levels");
        lfo.voice[i] = rawParameter (p + "-voice");
        lfos[i].rising = true;
    }

    // NaN sets a peak that has not been measured apart from a true peak of 0. Comparisons such as
    // < and == with NaN are false, so a reader has to test for it explicitly.
    constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();
    for (int d = 0; d < modulationDestinationCount; ++d)
    {
        // The old values are not needed; exchange serves here as an atomic store.
        matrix.globalModulation[(size_t) d].exchange (0.0f);
        matrix.displayVoiceModulation[(size_t) d].exchange (0.0f);
        matrix.modulationPeak[(size_t) d].exchange (quietNaN);
    }

    // From here on the context is joined to the processor's own arrays, pools and buffers. It owns
    // none of them, so they have to outlive every use of the context.
    ctx.globalModulation = matrix.globalModulation.data();
    ctx.perSampleModulation = &perSampleModulation;
    ctx.destinationRouted = destinationReached.data();
    ctx.parameterCache = &voiceModulation;
    ctx.largePool = &largeBlocks;
    ctx.smallPool = &smallBlocks;
    // The voices find their gains by position, in the layout that updateSourceMixGains writes.
    ctx.sourceGains = sourceMixGains.data();
    // Each bus has its own element of voiceLanes, 0 to 6. Giving two buses the same index would
    // make them share one element.
    ctx.buses.laneAReturn = &voiceLanes[0];
    ctx.buses.laneBReturn = &voiceLanes[1];
    ctx.buses.seriesReturn = &voiceLanes[2];
    ctx.buses.masterFilter = &voiceLanes[3];
    ctx.buses.directOut = &voiceLanes[4];
    ctx.buses.laneA = &voiceLanes[5];
    ctx.buses.laneB = &voiceLanes[6];
}

//==============================================================================
void BrevalonProcessor::reserveAudioStorage()
{
    // The note lists and the players' lists reserve their capacities when they
    // are built and never grow past them on the audio thread; here the MIDI
    // buffers the note stages and the callback add to get their storage, so that
    // adding an event never allocates.
    for (auto* buffer : { &generatedMidi, &finalMidi, &chordMidi, &incomingMidi, &deferredMidi, &sliceMidi })
        notes::reserveMidiBuffer (*buffer);
}

//==============================================================================
void BrevalonProcessor::updateSourceMixGains() noexcept
{
    // Recomputes all 20 gains from the live parameters and the pan modulation. Entries 0 to 6 are
    // the sources' left gains, 7 to 13 their right gains, 14 to 16 the filter outputs' left gains
    // and 17 to 19 their right gains. The context points to this array, so a change of layout must
    // be made in its readers too.
    const auto& mix = sourceMixParameters;

    // One soloed source decides whether the others sound, so all the solo switches are read before
    // any gain is set. Switches count as on above 0.5.
    bool anySolo = false;
    for (const auto* solo : mix.solo)
        anySolo = anySolo || readOr (solo, 0.0f) > 0.5f;

    const auto panModulation = [this] (int destination)
    {
        // The range check keeps a destination that was not found, or lies past the end, from being
        // read; 0 leaves the pan where its parameter puts it.
        return destination < 0 || destination >= modulationDestinationCount ? 0.0f : globalModulationAt (destination);
    };

    for (int s = 0; s < voiceSourceSlotCount; ++s)
    {
        const auto i = (size_t) s;
        // Solo outranks mute: once any source is soloed, the mute switches are not consulted, so a
        // source that is both soloed and muted sounds, and one that is neither is silent.
        const bool sounds = anySolo ? readOr (mix.solo[i], 0.0f) > 0.5f : ! (readOr (mix.mute[i], 0.0f) > 0.5f);
        // A missing trim counts as 1, so a source whose parameter was not found plays at full
        // level instead of vanishing.
        float gain = sounds ? juce::jlimit (0.0f, 1.0f, readOr (mix.trim[i], 1.0f)) : 0.0f;
        // The sign is turned after the limit to 0..1; turned before it, every inverted source
        // would be clamped to silence.
        if (readOr (mix.invert[i], 0.0f) > 0.5f)
            gain = -gain;
        // The pan runs from 0 to 1 with 0.5 in the centre, and modulation is added in the same
        // units. The limit comes after the sum: 0.8 with modulation 0.4 gives 1.2 and is held at
        // 1, fully to one side.
        const float pan = juce::jlimit (0.0f, 1.0f, readOr (mix.pan[i], 0.5f) + panModulation (mix.panDestination[i]));
        // Maps 0..1 to the -1..1 the pan function is given: 0.5 becomes 0 and 0.75 becomes 0.5.
        const auto gains = kernels::equalPowerPan (pan * 2.0f - 1.0f);
        sourceMixGains[i] = gain * gains.left;
        // The offset 7 is the number of sources, as 14 and 17 below rest on seven sources and
        // three filters. Adding a source means moving all three offsets and enlarging the array.
        sourceMixGains[i + 7] = gain * gains.right;
    }

    // Filter outputs have no mute or solo, so soloing a source leaves these gains as they are.
    // Filter 3, f = 2, writes entries 16 and 19.
    for (int f = 0; f < 3; ++f)
    {
        const auto i = (size_t) f;
        float gain = juce::jlimit (0.0f, 1.0f, readOr (mix.filterOut[i], 1.0f));
        if (readOr (mix.filterOutInvert[i], 0.0f) > 0.5f)
            gain = -gain;
        const float pan = juce::jlimit (0.0f, 1.0f, readOr (mix.filterOutPan[i], 0.5f) + panModulation (mix.filterPanDestination[i]));
        const auto gains = kernels::equalPowerPan (pan * 2.0f - 1.0f);
        sourceMixGains[14 + i] = gain * gains.left;
        sourceMixGains[17 + i] = gain * gains.right;
    }
}

// Carries out a requested reset at the start of a block; without a request it returns at once and
// changes nothing.
void BrevalonProcessor::applyPendingPlaybackReset() noexcept
{
    // Reading and clearing the flag in one atomic step means that a request arriving during the
    // reset sets it again and is served by the next call, not lost.
    if (! playbackResetPending.exchange (false))
        return;

    // Every note stops before this block's note stages run (with the voices'
    // lock, in this block or, when another thread holds it, in the next); the
    // events still waiting for the voices belong to the sound before the reset.
    deferredMidi.clear();
    // Set together with the clearing above: dropping the waiting events may drop note-offs among
    // them, and this flag makes sure those notes end all the same.
    deferredAllNotesOff = true;

    auto& lists = notePlayers.lists;
    // The held notes and both arpeggiator lists are emptied together; keeping one would leave the
    // note stages with keys whose notes are being stopped.
    lists.heldNotes.clear();
    lists.arpNotes.clear();
    lists.arpInput.clear();
    // -1 means that there is no first note yet; 0 could not, since it is a valid sample position.
    lists.firstNoteSample = -1;
    lists.keyTriggered = false;
    // Only the flags that say a value has been received are cleared; the controller values
    // themselves are not touched here.
    controllers.modWheelReceived.store (false);
    controllers.aftertouchReceived.store (false);

    notePlayers.resetSequencer();
    notePlayers.lanes.lanePositions.fill (0.0);
    notePlayers.resetArpeggiator();
    notePlayers.audition.forgetSounding();

    resetGlobalModulators();
    // The fixed seed makes the random sequence start from the same point after every reset, so the
    // same passage played again draws the same numbers.
    random.setSeed (5373726);
}
