/*
 * Walks the parameter pointers of a VoiceRenderContext and hands each one, with a string ID built
 * for it, to a callback that decides what to do with it. bindVoiceParameters goes through the
 * context group by group and calls bindEnvelopeParameters wherever a group holds an envelope.
 * Repeated groups derive their IDs from the loop index, so an array position and the number in an
 * ID must stay in step. Nothing is looked up or checked here: a misspelt ID reaches the callback
 * as it is.
 */
#pragma once

// The voice parameters of a render context bound by ID, as the processor's
// parameter binding binds them. `bind (field, id)` fills one pointer field: a
// benchmark just looks the ID up in its tree, the voice fixture also remembers
// which fields each ID feeds. The selected waves, shared arrays and pools are
// not parameters; their owners set them.

#include "engine/voice/VoiceRenderContext.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace brevalon::test
{
using VoiceParameterBinder = std::function<void (ParameterPointer& field, const juce::String& id)>;

// One envelope's own shape parameters (prefix "sub-amp", "filter2", "modenv3" ...)
// and the master envelope it follows.
inline void bindEnvelopeParameters (EnvelopeParameterRefs& refs, const juce::String& prefix, const VoiceParameterBinder& bind)
{
    // The master IDs ignore the prefix, so every envelope shares them. A full bindVoiceParameters
    // run passes each of these four IDs 18 times (1 sub, 3 filter, 3 noise, 8 modenv and 3 osc
    // envelopes), and a binder must accept an ID that feeds several fields.
    bind (refs.masterAttack, "master-env-attack");
    bind (refs.masterDecay, "master-env-decay");
    bind (refs.masterSustain, "master-env-sustain");
    bind (refs.masterRelease, "master-env-release");
    // From here the IDs belong to one envelope: the prefix "sub-amp" gives "sub-amp-delay" and
    // "sub-amp-curve-attack". The prefix comes without a trailing dash, since the dash is added
    // here.
    bind (refs.delay, prefix + "-delay");
    bind (refs.hold, prefix + "-hold");
    bind (refs.attackCurve, prefix + "-curve-attack");
    bind (refs.decayCurve, prefix + "-curve-decay");
    bind (refs.releaseCurve, prefix + "-curve-release");
    bind (refs.keytrack, prefix + "-keytrack");
    bind (refs.mode, prefix + "-mode");
    bind (refs.sync, prefix + "-sync");
}

// The binder receives references into c itself. One that remembers field addresses for later use
// therefore needs c to outlive it and to stay where it is. Fields not named below keep whatever
// value they had before the call.
inline void bindVoiceParameters (VoiceRenderContext& c, const VoiceParameterBinder& bind)
{
    bind (c.voice.retrigger, "voice-retrigger");
    bind (c.voice.portaAmount, "porta-amount");
    bind (c.voice.portaCurve, "porta-curve");
    bind (c.voice.portaAlways, "porta-always");
    bind (c.voice.morphQuality, "morph-quality");
    bind (c.voice.oversampling, "oversampling");

    auto& s = c.sub;
    bind (s.on, "sub-on");
    bind (s.level, "sub-level");
    bind (s.octave, "sub-octave");
    bind (s.wave, "sub-wave");
    bind (s.tune, "sub-tune");
    bind (s.keyLow, "sub-key-low");
    bind (s.keyHigh, "sub-key-high");
    bind (s.velLow, "sub-vel-low");
    bind (s.velHigh, "sub-vel-high");
    bind (s.unison, "sub-unison");
    bind (s.spread, "sub-spread");
    bind (s.width, "sub-width");
    bind (s.start, "sub-start");
    bind (s.phase, "sub-phase");
    bind (s.drift, "sub-drift");
    bind (s.keytrack, "sub-keytrack");
    bind (s.ampAttack, "sub-amp-attack");
    bind (s.ampDecay, "sub-amp-decay");
    bind (s.ampSustain, "sub-amp-sustain");
    bind (s.ampRelease, "sub-amp-release");
    // The four stage times and levels above sit directly in the group, not in
    // EnvelopeParameterRefs, so each group binds its own attack, decay, sustain and release and
    // leaves the rest to the helper.
    bindEnvelopeParameters (s.ampEnvelope, "sub-amp", bind);

    auto& pv = c.pitchVelocity;
    bind (pv.semitones, "semitones");
    bind (pv.pitchBendRange, "pitch-bend-range");
    bind (pv.subVel, "sub-vel");
    bind (pv.velFilter, "vel-filter");
    bind (pv.velocityCurve, "velocity-curve");
    bind (pv.velFloor, "vel-floor");
    bind (pv.velFixed, "vel-fixed");

    // Filter 1 uses "cutoff" and "res" and the prefix "filter"; mix, feedback
    // and sends always use the numbered form.
    for (int f = 0; f < 3; ++f)
    {
        auto& r = c.filters[(size_t) f];
        // Two prefixes are needed because the first filter mixes both forms. For f = 0, p is
        // "filter" and n is "filter1", giving "filter-on" but "filter1-mix"; for f = 1 both are
        // "filter2", giving "filter2-on" and "filter2-mix".
        const juce::String p = f == 0 ? "filter" : "filter" + juce::String (f + 1);
        const juce::String n = "filter" + juce::String (f + 1);
        bind (r.on, p + "-on");
        bind (r.cutoff, f == 0 ? juce::String ("cutoff") : p + "-cutoff");
        bind (r.res, f == 0 ? juce::String ("res") : p + "-res");
        bind (r.type, p + "-type");
        bind (r.slope, p + "-slope");
        bind (r.character, p + "-character");
        bind (r.amount, p + "-amount");
        bind (r.drive, p + "-drive");
        bind (r.env, p + "-env");
        bind (r.key, p + "-key");
        bind (r.attack, p + "-attack");
        bind (r.decay, p + "-decay");
        bind (r.sustain, p + "-sustain");
        bind (r.release, p + "-release");
        // Filter envelopes take the bare prefix without "-amp", so their IDs read "filter-delay"
        // or "filter2-hold".
        bindEnvelopeParameters (r.envelope, p, bind);
        bind (r.mix, n + "-mix");
        bind (r.feedback, n + "-feedback");
        bind (r.fxSendA, n + "-fx-send-a");
        bind (r.fxSendB, n + "-fx-send-b");
    }

    // The position in this list is the slot index used by the routes and the sends, so reordering
    // it would attach parameters to the wrong source. It needs at least voiceSourceSlotCount
    // entries, as the loop indexes it up to that count.
    const char* sources[] { "osc1", "noise", "osc2", "noise2", "osc3", "noise3", "sub" };
    for (int slot = 0; slot < voiceSourceSlotCount; ++slot)
    {
        const juce::String name (sources[slot]);
        for (int f = 0; f < 3; ++f)
            bind (c.sourceFilterRoutes[(size_t) slot][(size_t) f], "route-" + name + "-f" + juce::String (f + 1));
        // The sends carry the plain source name while the routes put it in the middle: slot 3
        // gives "noise2-fx-send-a" here and "route-noise2-f1" to "route-noise2-f3" above.
        bind (c.fxSendA[(size_t) slot], name + "-fx-send-a");
        bind (c.fxSendB[(size_t) slot], name + "-fx-send-b");
    }
    bind (c.ringLevel, "ring-level");

    for (int n = 0; n < 3; ++n)
    {
        auto& r = c.noises[(size_t) n];
        // The first noise has no number, matching the source names above: n = 0 gives "noise-on",
        // n = 1 gives "noise2-on".
        const juce::String p = n == 0 ? "noise" : "noise" + juce::String (n + 1);
        bind (r.on, p + "-on");
        bind (r.level, p + "-level");
        bind (r.vel, p + "-vel");
        bind (r.type, p + "-type");
        bind (r.width, p + "-width");
        bind (r.freq, p + "-freq");
        bind (r.ampAttack, p + "-amp-attack");
        bind (r.ampDecay, p + "-amp-decay");
        bind (r.ampSustain, p + "-amp-sustain");
        bind (r.ampRelease, p + "-amp-release");
        bindEnvelopeParameters (r.ampEnvelope, p + "-amp", bind);
        bind (r.oneshot, p + "-oneshot");
        bind (r.rate, p + "-rate");
        // Not the envelope's sync: the helper has already bound "noise-amp-sync" through the
        // "-amp" prefix, while this one is "noise-sync".
        bind (r.sync, p + "-sync");
        bind (r.keyLow, p + "-key-low");
        bind (r.keyHigh, p + "-key-high");
        bind (r.velLow, p + "-vel-low");
        bind (r.velHigh, p + "-vel-high");
    }

    bind (c.stereo.width, "voice-stereo-width");
    bind (c.stereo.balance, "voice-stereo-balance");
    bind (c.stereo.decorrelation, "voice-stereo-decorrelation");

    for (int t = 0; t < 4; ++t)
    {
        const juce::String p = "track" + juce::String (t + 1);
        bind (c.trackers[(size_t) t].source, p + "-source");
        bind (c.trackers[(size_t) t].level, p + "-level");
        bind (c.trackers[(size_t) t].unipolar, p + "-unipolar");
    }

    for (int e = 0; e < 8; ++e)
    {
        auto& r = c.modEnvelopes[(size_t) e];
        // The stages and the shape share one prefix here, so e = 0 gives both "modenv1-attack" and
        // "modenv1-curve-attack".
        const juce::String p = "modenv" + juce::String (e + 1);
        bind (r.attack, p + "-attack");
        bind (r.decay, p + "-decay");
        bind (r.sustain, p + "-sustain");
        bind (r.release, p + "-release");
        bindEnvelopeParameters (r.envelope, p, bind);
    }

    bind (c.unison.voices, "unison-voices");
    bind (c.unison.detune, "unison-detune");
    bind (c.unison.width, "unison-width");

    for (int o = 0; o < 3; ++o)
    {
        auto& r = c.oscillators[(size_t) o];
        // Unlike filters and noises, the first oscillator is numbered too: o = 0 gives
        // "osc1-level".
        const juce::String p = "osc" + juce::String (o + 1);
        bind (r.level, p + "-level");
        bind (r.on, p + "-on");
        bind (r.pitch, p + "-pitch");
        bind (r.position, p + "-position");
        bind (r.jitter, p + "-jitter");
        bind (r.unison, p + "-unison");
        bind (r.unisonRandom, p + "-unison-random");
        bind (r.spread, p + "-spread");
        bind (r.curve, p + "-curve");
        bind (r.vel, p + "-vel");
        bind (r.xmodSource, p + "-xmod-source");
        bind (r.xmodDepth, p + "-xmod-depth");
        bind (r.morphType, p + "-morph-type");
        bind (r.morphAmount, p + "-morph-amount");
        bind (r.morphRate, p + "-morph-rate");
        bind (r.morphWidth, p + "-morph-width");
        bind (r.xmodDest, p + "-xmod-dest");
        bind (r.phase, p + "-phase");
        bind (r.filterCutoff, p + "-filter-cutoff");
        bind (r.filterMix, p + "-filter-mix");
        bind (r.pan, p + "-pan");
        bind (r.pitchEnv, p + "-pitch-env");
        bind (r.pitchEnvAttack, p + "-pitch-env-attack");
        bind (r.pitchEnvDecay, p + "-pitch-env-decay");
        bind (r.pitchEnvCurve, p + "-pitch-env-curve");
        bind (r.start, p + "-start");
        bind (r.width, p + "-width");
        bind (r.polarity, p + "-polarity");
        bind (r.split, p + "-split");
        bind (r.fixed, p + "-fixed");
        bind (r.ampAttack, p + "-amp-attack");
        bind (r.ampDecay, p + "-amp-decay");
        bind (r.ampSustain, p + "-amp-sustain");
        bind (r.ampRelease, p + "-amp-release");
        bindEnvelopeParameters (r.ampEnvelope, p + "-amp", bind);
        bind (r.keyLow, p + "-key-low");
        bind (r.keyHigh, p + "-key-high");
        bind (r.velLow, p + "-vel-low");
        bind (r.velHigh, p + "-vel-high");
    }
    // The index is zero-based, so [1] matches "osc2". The hardSync pointers of the other two
    // oscillators are not touched, and code reading them must cope with what the context started
    // with.
    bind (c.oscillators[1].hardSync, "osc2-hard-sync"); // oscillator 2 only
}
} // namespace brevalon::test
