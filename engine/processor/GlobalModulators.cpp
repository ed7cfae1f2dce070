// The global modulators the processor runs once for the whole instrument: the
// eight mod envelopes as global envelopes, the six LFOs, the four trackers, the
// macros and the other sources of the source vector, advanced sample by sample
// through the block while the global routes are summed.

#include "engine/processor/BrevalonProcessor.h"

#include "engine/modulation/Shapes.h"
#include "engine/params/LiveValue.h"
#include "engine/processor/RouteLists.h"
#include "engine/voice/VoiceDestinations.h"

#include <algorithm>
#include <cmath>

using namespace brevalon;

namespace
{
using params::readOr;
using params::unit;

// The parameter's eight choices index this table directly. A value of 1 leaves the wave
// unquantised, since evaluateLfo only quantises above 1.
constexpr std::array<std::int32_t, 8> lfoStepChoices { 1, 2, 3, 4, 5, 6, 8, 12 };

// Destinations of the LFO controls (lfo1 first) and the macros.
constexpr int lfoRateDestination = 172;
// Each LFO control owns six consecutive destinations, one per LFO, so the phase of LFO index 2 is
// destination 180. Changing one base without the others would make two controls share
// destinations.
constexpr int lfoPhaseDestination = 178;
constexpr int lfoDelayDestination = 184;
constexpr int lfoRiseDestination = 190;
constexpr int lfoSmoothDestination = 196;
constexpr int lfoAmountDestination = 202;
constexpr int macroDestination = 164;

// Host and free are left out: LFOs with those triggers ignore the delay and rise times.
bool isTriggered (int trigger) noexcept
{
    return trigger == lfotrigger::phrase || trigger == lfotrigger::note || trigger == lfotrigger::oneShot;
}
} // namespace

//==============================================================================
void BrevalonProcessor::runGlobalModulation (const juce::MidiBuffer& notes, int numSamples) noexcept
{
    const double sr = preparedSampleRate;
    const float dt = static_cast<float> (1.0 / std::max (1.0, sr));
    // One-pole coefficient that covers about 95 % of a step in 10 ms when applied once per sample;
    // at 48000 Hz it is about 0.0062.
    nodeSmoothing = static_cast<float> (1.0 - std::exp (-3.0 / (0.01 * std::max (1.0, sr))));

    // Node-link offsets of the block: the global modulation of the node destinations.
    anyNodeLink = false;
    // Has to run before the envelopes are built and any LFO is evaluated, because both hand these
    // arrays on only when anyNodeLink is set.
    for (int k = 0; k < nodeLinkCount; ++k)
    {
        nodeLinkLevels[(size_t) k] = globalModulationAt (voicedest::nodeLevel (k));
        nodeLinkCurves[(size_t) k] = globalModulationAt (voicedest::nodeCurve (k));
        anyNodeLink = anyNodeLink || nodeLinkLevels[(size_t) k] != 0.0f || nodeLinkCurves[(size_t) k] != 0.0f;
    }

    refreshVoiceModulation();
    // Runs before this block's events are taken, so a tracker that follows the gate sees heldCount
    // as the previous block left it. The results are copied into the source vector below.
    updateTrackers();

    // Envelopes at rest for the whole block: no note event, nothing held now
    // or at the previous sample, and every envelope finished. None of them
    // starts or moves, so their tables are not needed (the next block that
    // starts one builds them first).
    bool envelopesResting = idleShortcuts && notes.isEmpty() && heldCount == 0 && ! heldBefore;
    for (const auto& env : globalEnvelopes)
        envelopesResting = envelopesResting && env.isFinished();
    // The zero modes of a resting block are never read: without events heldCount stays 0, so the
    // sample loop enters neither the held nor the release branch.
    const auto envelopeModes = envelopesResting ? std::array<std::int32_t, 8> {} : prepareGlobalEnvelopes();
    const auto settings = prepareLfoSettings();
    const auto macros = macroValues();
    // Needs the finished settings and must precede the loop, which advances from the phases set
    // here.
    syncLfoPhases (settings);

    // The source vector (envelopes and LFOs start at 0).
    auto& S = sourceVector;
    // Envelope entries keep this 0 when the sample loop is skipped, which matches envelopes that
    // have all finished.
    S.fill (0.0f);
    S[routes::arp] = notePlayers.arpeggiator.isSounding() ? 1.0f : 0.0f;
    S[routes::velocity] = notePlayers.velocity.velocitySource.load (std::memory_order_relaxed);
    // The rest parameter stands in until the first aftertouch message arrives; from then on the
    // received value wins, even when it is 0. The mod wheel works the same way.
    S[routes::aftertouch] = controllers.aftertouchReceived.load() ? controllers.aftertouch.load()
                                                                  : readOr (performanceParameters.aftertouchRest, 0.0f);
    S[routes::modwheel] = controllers.modWheelReceived.load() ? controllers.modWheel.load()
                                                              : readOr (performanceParameters.modwheelRest, 0.0f);
    S[routes::expression] = controllers.expression.load();
    for (size_t m = 0; m < macros.size(); ++m)
        S[routes::firstMacro + m] = macros[m];
    S[routes::sequencer] = notePlayers.sequencer.isSounding() ? 1.0f : 0.0f;
    S[routes::external] = inputLevel.load (std::memory_order_relaxed);
    for (size_t c = 0; c < 4; ++c)
        S[routes::firstCc + c] = ccValues[c].load (std::memory_order_relaxed);
    for (size_t t = 0; t < 4; ++t)
        S[routes::firstTracker + t] = trackValues[t];
    S[routes::voiceRandom] = voiceRandom;
    for (size_t l = 0; l < 4; ++l)
        S[routes::firstLane + l] = notePlayers.lanes.laneValues[l];
    for (auto& value : S)
        if (! std::isfinite (value))
            value = 0.0f;

    // Which LFOs run sample by sample.
    auto& gm = globalModulationState;
    // A note trigger has to act on the exact sample of its event, and ping-pong needs the rising
    // flag, which the once-per-block path below does not handle. Those LFOs therefore run per
    // sample even when no route reads them.
    std::array<bool, 6> perSample {};
    for (size_t l = 0; l < perSample.size(); ++l)
        perSample[l] = gm.sourceUsed[routes::firstLfo + l] || settings[l].trigger != lfotrigger::free
                       || settings[l].direction == lfodirection::pingPong;

    // Buffer hygiene: a channel that no global route reaches any more is
    // zeroed once; the reached ones are marked in use.
    // (The marked channels are kept in a list, so that only they are visited.)
    const int capacity = modulationBuffer.getNumSamples();
    {
        // Compacts the list in place: kept never passes i, so no unread entry is overwritten. With
        // 5, 9, 12 marked and 9 no longer listed, the list becomes 5, 12 and channel 9 is cleared.
        auto& marked = markedDestinations;
        int kept = 0;
        for (int i = 0; i < marked.count; ++i)
        {
            const auto d = (size_t) marked.list[(size_t) i];
            if (gm.listed[d])
            {
                marked.list[(size_t) kept++] = marked.list[(size_t) i];
                continue;
            }
            modulationBuffer.clear ((int) d, 0, capacity);
            globalDestinationValues[d] = 0.0f;
            globalDestinationFlags[d] = false;
        }
        marked.count = kept;
        for (int i = 0; i < gm.destinationCount; ++i)
        {
            const auto d = gm.destinations[(size_t) i];
            // The flag records that d is already in the list. Appending without this test would
            // add a destination again in every block that reaches it.
            if (! globalDestinationFlags[(size_t) d])
                marked.list[(size_t) marked.count++] = d;
            globalDestinationFlags[(size_t) d] = true;
        }
    }

    // Sample by sample.
    const int samples = std::min (numSamples, capacity);
    // Step of a one-pole with a 4 ms time constant, about 0.0052 at 48000 Hz. It smooths the
    // restart of one-shot LFOs.
    const float crossFadeStep = static_cast<float> (1.0 - std::exp (-1.0 / (0.004 * std::max (1.0, sr))));
    const bool sumRoutes = gm.routeCount > 0 || gm.destinationCount > 0;
    auto event = notes.cbegin();
    const auto end = notes.cend();

    // Keeps heldCount and voiceRandom up to date. It counts note-ons rather than distinct keys, so
    // a key started twice needs two note-offs before the count returns to 0.
    const auto takeEvent = [this] (const juce::MidiMessageMetadata& m) -> bool
    {
        // True for a note start.
        if (m.numBytes < 3)
            return false;
        const int status = m.data[0] & 0xf0;
        if (status == 0x90 && m.data[2] > 0)
        {
            ++heldCount;
            // Maps the draw to -1 up to just below 1, so 0.25 becomes -0.5. The cap keeps the
            // result below 1.
            voiceRandom = 2.0f * std::min (voiceRandomGenerator.nextFloat(), 0.9999999f) - 1.0f;
            return true;
        }
        // A 0x90 status that gets this far has velocity 0 and counts as a note-off. The floor at 0
        // keeps a stray note-off from cancelling a later note-on.
        if (status == 0x80 || status == 0x90)
            heldCount = std::max (0, heldCount - 1);
        else if (status == 0xb0 && (m.data[1] == 120 || m.data[1] == 123))
            heldCount = 0;
        return false;
    };

    // With resting envelopes, no LFO that runs per sample and no route to sum,
    // every sample would leave the source vector as it is.
    bool quiet = envelopesResting && ! sumRoutes;
    for (const bool runs : perSample)
        quiet = quiet && ! runs;

    for (int s = 0; s < samples && ! quiet; ++s)
    {
        bool noteStart = false;
        // Takes everything due up to this sample. Several note starts on one sample merge into a
        // single noteStart, and voiceRandom keeps the last draw.
        for (; event != end && (*event).samplePosition <= s; ++event)
            noteStart = takeEvent (*event) || noteStart;
        S[routes::voiceRandom] = voiceRandom;

        const bool held = heldCount > 0;
        // True only on the sample where the held state goes from nothing to something. A note
        // added to a held one sets noteStart but not first, and so does a release and a new note
        // on the same sample.
        const bool first = held && ! heldBefore;

        // Global envelopes.
        for (int e = 0; e < 8; ++e)
        {
            auto& env = globalEnvelopes[(size_t) e];
            if (held)
            {
                const int mode = envelopeModes[(size_t) e];
                // Mode 2 restarts on each note start, mode 1 on the first note of a phrase. In any
                // mode a finished envelope that is not one-shot starts again while something is
                // held, so mode 0 leaves a running envelope alone when further notes arrive.
                if ((mode == 2 && noteStart) || (mode == 1 && first) || (env.isFinished() && ! env.settings.oneShot))
                {
                    env.keyHeld = true;
                    env.jumpToStage (0);
                }
            }
            else if (heldBefore)
            {
                // Reached on one sample only, the one where the last note ends, because heldBefore
                // is updated at the foot of the loop.
                env.releaseKey();
            }
            const float value = env.isFinished() ? 0.0f : env.nextSample();
            S[(size_t) routes::modEnvelopeSource (e)] = unit (value);
        }

        // LFOs that run per sample.
        for (int l = 0; l < 6; ++l)
        {
            if (! perSample[(size_t) l])
                continue;
            const auto& ls = settings[(size_t) l];
            auto& st = lfos[(size_t) l];
            const bool oneShot = ls.trigger == lfotrigger::oneShot;
            const bool reverse = ls.direction == lfodirection::reverse;

            // Note and one-shot LFOs restart on each note start, phrase LFOs only when the first
            // note arrives. Resetting the time makes the delay and the rise begin again too.
            if ((noteStart && (ls.trigger == lfotrigger::note || oneShot)) || (first && ls.trigger == lfotrigger::phrase))
            {
                st.time = 0.0;
                st.rising = ! reverse;
                st.phase = 0.0f;
                // A one-shot takes its offset into the starting phase because it is not added at
                // the output below. An offset of 0.25 in reverse starts at 0.75 and runs down to
                // 0.
                if (oneShot)
                {
                    st.phase = unit (ls.offset);
                    if (reverse)
                        st.phase = 1.0f - st.phase;
                    // Fades for 20 ms from the last output, still kept in crossFade, towards the
                    // restarted wave. That is five time constants, so less than 1 % of the jump
                    // remains when the fade ends.
                    st.crossFadeLeft = 0.02f;
                }
            }
            st.time += 1.0 / std::max (1.0, sr);

            const bool triggered = isTriggered (ls.trigger);
            bool newCycle = false;
            // During the delay of a triggered LFO the phase stands still, so the wave begins at
            // its start phase once the delay is over.
            if (! (triggered && st.time < static_cast<double> (ls.delay)))
            {
                const float step = ls.rateHz * dt;
                if (ls.direction == lfodirection::forward)
                {
                    st.phase += step;
                    if (st.phase >= 1.0f)
                    {
                        // A one-shot stops at the end of its single pass and stays there until the
                        // next note start; other LFOs wrap and report a new cycle.
                        if (oneShot)
                        {
                            st.phase = 1.0f;
                        }
                        else
                        {
                            st.phase = timing::wrapPhase (st.phase);
                            newCycle = true;
                        }
                    }
                }
                else if (reverse)
                {
                    st.phase -= step;
                    if (st.phase < 0.0f)
                    {
                        if (oneShot)
                        {
                            st.phase = 0.0f;
                        }
                        else
                        {
                            // Subtracting the floor wraps upwards: -0.01 becomes 0.99.
                            st.phase -= std::floor (st.phase);
                            newCycle = true;
                        }
                    }
                }
                else if (st.rising)
                {
                    st.phase += step;
                    if (st.phase >= 1.0f)
                    {
                        // Reflects the overshoot at the top, so 1.02 becomes 0.98 on the way down
                        // and the period does not stretch by the lost fraction.
                        st.phase = std::max (0.0f, 2.0f - st.phase);
                        st.rising = false;
                    }
                }
                else
                {
                    st.phase -= step;
                    if (st.phase <= 0.0f)
                    {
                        // A ping-pong one-shot ends here, after one trip up and one down.
                        if (oneShot)
                        {
                            st.phase = 0.0f;
                        }
                        else
                        {
                            // Reflects at the bottom, -0.02 to 0.02. Only this turn reports a new
                            // cycle, so the random shape draws once per round trip, which lasts
                            // two periods of rateHz.
                            st.phase = std::min (1.0f, -st.phase);
                            st.rising = true;
                            newCycle = true;
                        }
                    }
                }
            }

            // The offset is added at the output only, leaving st.phase as the plain running phase.
            // A one-shot already contains its offset.
            const float outPhase = oneShot ? st.phase : timing::wrapPhase (st.phase + ls.offset);
            float v = evaluateLfo (l, ls, outPhase, newCycle);
            if (triggered)
            {
                const double sinceDelay = st.time - static_cast<double> (ls.delay);
                // Fades the output in after the delay: with a delay of 0.5 s and a rise of 0.2 s,
                // the factor at 0.6 s is 0.5. The 1 ms minimum prevents a division by zero when
                // the rise is 0.
                v *= sinceDelay < 0.0 ? 0.0f
                                      : static_cast<float> (std::clamp (sinceDelay / std::max (0.001, static_cast<double> (ls.rise)), 0.0, 1.0));
            }
            // The follower runs even while smoothing is off, so turning smoothing on does not
            // start from a value left long ago.
            st.smoothed += (v - st.smoothed) * ls.coefficient;
            if (ls.smooth > 0.0001f)
                v = st.smoothed;
            if (st.crossFadeLeft > 0.0f)
            {
                st.crossFade += (v - st.crossFade) * crossFadeStep;
                st.crossFadeLeft -= dt;
                v = st.crossFade;
            }
            else
            {
                st.crossFade = v;
            }
            st.displayPhase = outPhase;
            // The conversion comes after the delay and rise scaling, so a unipolar LFO that is
            // still waiting reads 0.5, the middle of its range.
            S[(size_t) (routes::firstLfo + l)] = ls.unipolar ? v * 0.5f + 0.5f : v;
        }

        // Must follow the envelopes and LFOs, so that the sums use this sample's sources.
        if (sumRoutes)
            runGlobalRouteSums (s);

        heldBefore = held;
    }
    // Events past the rendered samples still count.
    for (; event != end; ++event)
        takeEvent (*event);

    // LFOs that no global route reads and that need no per-sample
    // behaviour advance once per block.
    for (int l = 0; l < 6; ++l)
    {
        if (perSample[(size_t) l])
            continue;
        const auto& ls = settings[(size_t) l];
        auto& st = lfos[(size_t) l];
        // Phase travelled in the whole block: 2 Hz over 480 samples at 48000 Hz is 0.02. It uses
        // numSamples, not the count limited by the buffer, so the LFO keeps its speed.
        const float advance = ls.rateHz * static_cast<float> (numSamples) * dt;
        bool wrapped = false;
        if (ls.direction == lfodirection::reverse)
        {
            const float p = st.phase - advance;
            wrapped = p < 0.0f;
            st.phase = p - std::floor (p);
        }
        else
        {
            const float p = st.phase + advance;
            wrapped = p >= 1.0f;
            st.phase = p - std::floor (p);
        }
        // A tiny negative phase can round to exactly 1 after the wrap, and a NaN fails both
        // comparisons; either one restarts at 0.
        if (! (st.phase >= 0.0f && st.phase < 1.0f))
            st.phase = 0.0f;
        const float outPhase = timing::wrapPhase (st.phase + ls.offset);
        const float v = evaluateLfo (l, ls, outPhase, wrapped);
        // Keeps both followers on the current output, so that an LFO that turns per-sample in a
        // later block continues from here without a jump.
        st.smoothed = v;
        st.crossFade = v;
        st.displayPhase = outPhase;
        S[(size_t) (routes::firstLfo + l)] = ls.unipolar ? v * 0.5f + 0.5f : v;
    }

    // Publish.
    for (size_t l = 0; l < lfos.size(); ++l)
        lfoDisplayPhases[l].store (lfos[l].displayPhase, std::memory_order_relaxed);
    for (size_t k = 0; k < S.size(); ++k)
        matrix.sourceValues[k].exchange (std::isfinite (S[k]) ? S[k] : 0.0f);
    // Every destination gets the last sample of its sum, or 0 when no route
    // is listed for it: only the listed ones and those listed at the last
    // publication can hold anything but 0.
    const int last = samples - 1;
    // A block without samples has no last sample to read, so it publishes 0.
    const auto publish = [&] (int d)
    {
        const float value = gm.listed[(size_t) d] && last >= 0 ? modulationBuffer.getReadPointer (d)[last] : 0.0f;
        matrix.globalModulation[(size_t) d].store (value, std::memory_order_relaxed);
    };
    auto& published = publishedDestinations;
    // The previous list goes first so that a destination that lost its routes gets its 0; one that
    // is still listed is written again below with the same value.
    for (int i = 0; i < published.count; ++i)
        publish (published.list[(size_t) i]);
    published.count = 0;
    for (int i = 0; i < gm.destinationCount; ++i)
    {
        publish (gm.destinations[(size_t) i]);
        published.list[(size_t) published.count++] = gm.destinations[(size_t) i];
    }
}

//==============================================================================
void BrevalonProcessor::updateTrackers() noexcept
{
    for (int t = 0; t < 4; ++t)
    {
        const auto& p = renderContext.trackers[(size_t) t];
        // Choices 1 and 2 both read the velocity source; 3 is 1 while a note is held, and 4 is the
        // opposite.
        const int source = choiceIndexFromNormalised (readOr (p.source, 0.0f), 5);
        float c = 0.0f;
        switch (source)
        {
            case 0: c = notePlayers.velocity.lastNote.load (std::memory_order_relaxed); break;
            case 1:
            case 2: c = notePlayers.velocity.velocitySource.load (std::memory_order_relaxed); break;
            case 3: c = heldCount > 0 ? 1.0f : 0.0f; break;
            default: c = heldCount > 0 ? 0.0f : 1.0f; break;
        }
        c = unit (c);

        const auto& shape = curveStore.audioTrackerShape (t);
        const int count = std::clamp (shape.count, 0, StoredCurve::capacity);
        float value = 0.0f;
        if (count == 0)
        {
            // Without nodes the tracker is a straight line from -1 to 1: 0.75 gives 0.5. A single
            // node gives a constant.
            value = 2.0f * c - 1.0f;
        }
        else if (count == 1)
        {
            value = 2.0f * shape.nodes[0].level - 1.0f;
        }
        else
        {
            // Finds the segment whose right node is the first at or beyond c. The search ends at
            // the last node at the latest, so left and right are both valid. For nodes at 0, 0.5
            // and 1, an input of 0.75 uses the second and third.
            int j = 1;
            while (j < count - 1 && ! (c <= shape.nodes[(size_t) j].x))
                ++j;
            const auto& left = shape.nodes[(size_t) (j - 1)];
            const auto& right = shape.nodes[(size_t) j];
            // The clamp holds the end levels for inputs outside the nodes, and the minimum width
            // keeps two nodes at the same position from dividing by zero.
            const float x = std::clamp ((c - left.x) / std::max (0.0001f, right.x - left.x), 0.0f, 1.0f);
            value = (curves::shape (x, right.curve) * (right.level - left.level) + left.level) * 2.0f - 1.0f;
        }
        if (readOr (p.unipolar, 0.0f) > 0.5f)
            value = (value + 1.0f) * 0.5f;

        // The level scales the value after the unipolar conversion, so a unipolar tracker shrinks
        // towards 0 and not towards its middle.
        const float level = modulatedUnit (p.level, 1.0f, voicedest::trackerLevel (t));
        trackValues[(size_t) t] = std::isfinite (value) ? level * value : 0.0f;
    }
}

// Rebuilds all eight envelopes from the current parameters and their modulation and returns the
// trigger modes. Call it after anyNodeLink and the link arrays are set; a resting block skips it.
std::array<std::int32_t, 8> BrevalonProcessor::prepareGlobalEnvelopes() noexcept
{
    std::array<std::int32_t, 8> modes {};
    const double sr = preparedSampleRate;
    const double tempo = transport.displayTempo.load (std::memory_order_relaxed); // the previous block's

    NodeLinkOffsets links;
    if (anyNodeLink)
    {
        links.level = nodeLinkLevels.data();
        links.curve = nodeLinkCurves.data();
    }

    for (int e = 0; e < 8; ++e)
    {
        const auto& modEnvelope = renderContext.modEnvelopes[(size_t) e];
        const auto& refs = modEnvelope.envelope;
        const float a = modulatedUnit (modEnvelope.attack, 0.0f, voicedest::modEnvelopeStage (e, 0));
        const float d = modulatedUnit (modEnvelope.decay, 0.35f, voicedest::modEnvelopeStage (e, 1));
        const float s = modulatedUnit (modEnvelope.sustain, 1.0f, voicedest::modEnvelopeStage (e, 2));
        const float r = modulatedUnit (modEnvelope.release, 0.25f, voicedest::modEnvelopeStage (e, 3));

        auto settings = EnvelopeSettings::fromParameters (refs, a, d, s, r, 60, false, tempo > 0.0 ? tempo : 120.0);
        // Replaces the three curves that fromParameters filled in with their modulated versions,
        // so this has to stay between that call and build.
        const std::atomic<float>* curveParameters[3] { refs.attackCurve, refs.decayCurve, refs.releaseCurve };
        float* curveFields[3] { &settings.attackCurve, &settings.decayCurve, &settings.releaseCurve };
        for (int k = 0; k < 3; ++k)
            *curveFields[k] = curves::curveParameter (modulatedUnit (curveParameters[k], 0.5f, voicedest::envelopeCurve (e, k)));

        const auto& nodes = curveStore.audioEnvelopeNodes (e);
        const EnvelopeNodes* userNodes = nodes.count > 0 ? &nodes : nullptr;
        settings.userNodes = userNodes;
        // These point into the processor's own link arrays, not into a local, so they remain valid
        // in the envelope after this function returns.
        settings.linkLevelOffsets = links.level;
        settings.linkCurveOffsets = links.curve;

        auto& env = globalEnvelopes[(size_t) e];
        env.sampleRate = sr;
        env.build (settings, userNodes, links);

        modes[(size_t) e] = choiceIndexFromNormalised (readOr (modEnvelopeParameters.trigger[(size_t) e], 0.0f), 3);
    }
    return modes;
}

// Reads each LFO's controls once per block, so rate, depth and the rest are constant within a
// block. The order matters: rateHz needs rateValue and synced, coefficient needs smooth, and
// perVoiceRandom needs shape.
std::array<LfoSettings, 6> BrevalonProcessor::prepareLfoSettings() const noexcept
{
    std::array<LfoSettings, 6> all {};
    const double sr = preparedSampleRate;
    const double tempo = transport.tempo;
    const auto& p = lfoParameters;

    for (int l = 0; l < 6; ++l)
    {
        const auto i = (size_t) l;
        auto& s = all[i];
        s.rateValue = modulatedUnit (p.core[i].rate, 0.0f, lfoRateDestination + l);
        s.synced = readOr (p.core[i].sync, 0.0f) > 0.5f;
        s.rateHz = static_cast<float> (timing::lfoRateHz (s.rateValue, s.synced, tempo));
        s.shape = choiceIndexFromNormalised (readOr (p.core[i].wave, 0.0f), 72);
        s.offset = modulatedUnit (p.phase[i], 0.0f, lfoPhaseDestination + l);
        s.trigger = choiceIndexFromNormalised (readOr (p.trigger[i], 0.0f), 5);
        s.delay = timing::lfoDelaySeconds (modulatedUnit (p.delay[i], 0.0f, lfoDelayDestination + l));
        s.rise = static_cast<float> (timing::lfoTimeSeconds (modulatedUnit (p.rise[i], 0.0f, lfoRiseDestination + l),
                                                             readOr (p.riseSync[i], 0.0f) > 0.5f, tempo));
        s.smooth = modulatedUnit (p.smooth[i], 0.0f, lfoSmoothDestination + l);
        s.coefficient = timing::smoothingCoefficient (s.smooth, 1.0 / std::max (1.0, sr));
        s.depth = modulatedUnit (p.amount[i], 1.0f, lfoAmountDestination + l);
        s.unipolar = readOr (p.unipolar[i], 0.0f) > 0.5f;
        s.direction = choiceIndexFromNormalised (readOr (p.direction[i], 0.0f), 3);
        s.steps = lfoStepChoices[(size_t) choiceIndexFromNormalised (readOr (p.levels[i], 0.0f), 8)];
        // Only shape 31, the one evaluateLfo draws at random, can run per voice; the switch has no
        // effect on other shapes.
        s.perVoiceRandom = readOr (p.voice[i], 0.0f) > 0.5f && s.shape == 31;
    }
    return all;
}

std::array<float, 8> BrevalonProcessor::macroValues() const noexcept
{
    std::array<float, 8> values {};
    for (int m = 0; m < 8; ++m)
    {
        const float v = modulatedUnit (macroParameters.value[(size_t) m], 0.0f, macroDestination + m);
        const bool bipolar = readOr (macroParameters.bipolar[(size_t) m], 0.0f) > 0.5f;
        // A bipolar macro spreads 0 to 1 over -1 to 1, so 0.75 becomes 0.5.
        values[(size_t) m] = bipolar ? 2.0f * v - 1.0f : v;
    }
    return values;
}

// Derives the phase from the beat position at every block for host LFOs, and for free synced ones
// when the beat position is not negative, so rounding in the running phase cannot add up. Other
// LFOs keep their phase. It also fills the per-voice generator settings of all six.
void BrevalonProcessor::syncLfoPhases (const std::array<LfoSettings, 6>& settings) noexcept
{
    const double sr = preparedSampleRate;
    for (int l = 0; l < 6; ++l)
    {
        const auto& ls = settings[(size_t) l];
        auto& st = lfos[(size_t) l];

        const bool host = ls.trigger == lfotrigger::host;
        const bool freeSynced = ls.trigger == lfotrigger::free && ls.synced && transport.hostBeat >= 0.0;
        if (host || freeSynced)
        {
            const double beat = host ? transport.blockStartBeat : transport.hostBeat;
            // An unsynced host LFO converts its rate into beats: 2 Hz at 120 BPM is 120 / (2 * 60)
            // = 1 beat per cycle.
            const double beatsPerCycle = ls.synced ? timing::divisionBeats (timing::divisionIndex (ls.rateValue))
                                                   : transport.tempo / (std::max (0.001, static_cast<double> (ls.rateHz)) * 60.0);
            const double cycles = beat / std::max (0.000001, beatsPerCycle);
            if (std::isfinite (cycles))
            {
                if (ls.direction == lfodirection::pingPong)
                {
                    // A round trip takes two cycles, so the position is taken modulo 2: 3.25
                    // cycles give 1.25, which is phase 0.75 on the way down.
                    const double s = cycles - 2.0 * std::floor (cycles / 2.0);
                    st.phase = static_cast<float> (s < 1.0 ? s : 2.0 - s);
                    st.rising = s < 1.0;
                }
                else
                {
                    // The floor also handles beats before the start of the song: -0.25 cycles give
                    // 0.75.
                    const double f = cycles - std::floor (cycles);
                    st.phase = static_cast<float> (ls.direction == lfodirection::reverse ? 1.0 - f : f);
                }
                st.phase = std::clamp (st.phase, 0.0f, 1.0f);
            }
        }

        // The voices' own generators of the LFOs that run per voice.
        auto& hold = renderContext.sampleHolds[(size_t) l];
        // Written for each LFO in every block, so turning the per-voice switch off reaches the
        // voices as well. The period is in samples: 2 Hz at 48000 Hz is 24000.
        hold.enabled = ls.perVoiceRandom ? 1 : 0;
        hold.periodSamples = static_cast<float> (sr / std::max (0.001, static_cast<double> (ls.rateHz)));
        hold.smoothing = ls.smooth <= 0.0001f ? 1.0f : ls.coefficient;
        hold.steps = ls.steps;
    }
}

// A drawn curve takes precedence over the chosen shape. The random shape changes st.held, so call
// this once per LFO and step, with newCycle true only when a cycle ended.
float BrevalonProcessor::evaluateLfo (int lfo, const LfoSettings& settings, float phase, bool newCycle) noexcept
{
    auto& st = lfos[(size_t) lfo];
    const auto& drawn = curveStore.audioLfoShape (lfo);
    const int count = std::clamp (drawn.count, 0, StoredCurve::capacity);

    float v = 0.0f;
    if (count > 0)
    {
        v = curves::evaluateNodes (drawn.nodes.data(), count, phase, anyNodeLink ? nodeLinkLevels.data() : nullptr,
                                   anyNodeLink ? nodeLinkCurves.data() : nullptr);
    }
    else if (settings.shape == 31)
    {
        // Between cycles the last draw is held; it lies from -1 to just below 1.
        if (newCycle)
            st.held = 2.0f * std::min (random.nextFloat(), 0.9999999f) - 1.0f;
        v = st.held;
    }
    else
    {
        v = shapes::evaluate (settings.shape, phase);
    }

    if (settings.steps > 1)
    {
        const float k = static_cast<float> (settings.steps - 1);
        // Rounds to evenly spaced levels that include both ends. With 5 steps k is 4 and the
        // levels are 0.5 apart, so 0.3 becomes 2.6, rounds to 3 and returns 0.5.
        v = std::round ((v + 1.0f) * 0.5f * k) * 2.0f / k - 1.0f;
    }
    // Depth comes after the quantising, so the steps shrink with it and keep their number.
    v *= settings.depth;
    return std::isfinite (v) ? v : 0.0f;
}

// Puts the LFOs back to their initial state, but only releases the envelopes instead of clearing
// them.
void BrevalonProcessor::resetGlobalModulators() noexcept
{
    for (auto& l : lfos)
        l = GlobalLfo {};
    for (auto& phase : lfoDisplayPhases)
        phase.store (0.0f, std::memory_order_relaxed);
    // With heldBefore cleared the sample loop no longer sees a release edge, so the envelopes have
    // to be released here.
    heldCount = 0;
    heldBefore = false;

    // Nothing is held any more: the envelopes close their gates.
    for (auto& env : globalEnvelopes)
        env.releaseKey();
}
