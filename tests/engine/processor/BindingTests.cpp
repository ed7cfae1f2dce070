// The binding of engine parameters to their live values, the missing-ID
// report, the modulation reset and the reserved audio storage.

#include "tests/engine/processor/ProcessorTestsSupport.h"

#include "engine/modulation/ModulationMatrix.h"
#include "engine/params/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brevalon;
using brevalon::test::layoutWithout;
using brevalon::test::makeProcessor;
using brevalon::test::ScopedLogging;
using brevalon::test::setNormalised;

// Returns the address of the parameter's atomic value, not its reading. Comparing addresses shows
// that a binding follows the live parameter, where equal readings could come from two different
// parameters.
const std::atomic<float>* raw (BrevalonProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id);
}

TEST (BindingMissingIds, AnIdTheLayoutLacksIsLoggedListedAndSummarised)
{
    // Logging has to be on before the processor is built, because the lines checked below are
    // written during construction.
    const ScopedLogging logging (juce::String ("1"));
    auto processor = std::make_unique<BrevalonProcessor> (layoutWithout ({ "seq-swing" }));
    auto& p = *processor;

    // Only the absent id is left null. Its neighbour in the same group still binds, so one gap
    // does not stop the rest of the table.
    EXPECT_EQ (p.notePlayers.parameters.seqSwing, nullptr);
    EXPECT_NE (p.notePlayers.parameters.seqLegato, nullptr);
    EXPECT_EQ (p.missingParameterIds, juce::StringArray ("seq-swing"));

    const auto lines = ScopedLogging::lines();
    const int missing = lines.indexOf ("BrevalonProcessor: no such parameter - seq-swing");
    const int summary = lines.indexOf ("BrevalonProcessor: PARAMETER TABLE ERRORS - seq-swing");
    // indexOf gives -1 for an absent line. Once the first line is known to be present, the next
    // check also proves that the summary exists, since -1 could not be greater than its index.
    ASSERT_GE (missing, 0);
    EXPECT_GT (summary, missing);
    EXPECT_EQ (ScopedLogging::countLinesContaining ("PARAMETER TABLE ERRORS"), 1);

    // The processor still works with the pointer null.
    p.prepareToPlay (48000.0, 64);
    // Two channels of 64 samples, matching the block size given to prepareToPlay.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_FALSE (p.capturePatchXml().isEmpty());
}

// The voice render context and the master parameters each bind this id for themselves. The report
// holds one entry for each failed binding and does not merge duplicates, so its length counts null
// pointers rather than distinct ids.
TEST (BindingMissingIds, AnIdBoundInTwoPlacesIsListedTwice)
{
    const ScopedLogging logging (juce::String ("1"));
    auto processor = std::make_unique<BrevalonProcessor> (layoutWithout ({ "oversampling" }));
    auto& p = *processor;

    EXPECT_EQ (p.renderContext.voice.oversampling, nullptr);
    EXPECT_EQ (p.masterParameters.oversampling, nullptr);
    EXPECT_EQ (p.missingParameterIds, juce::StringArray ("oversampling", "oversampling"));
    EXPECT_GE (ScopedLogging::lines().indexOf ("BrevalonProcessor: PARAMETER TABLE ERRORS - oversampling, oversampling"), 0);
}

// The oscillator's wave pointer leads to the processor's own selectedWaves entry, not to the
// parameter. Without the parameter the pointer therefore stays valid and the entry keeps index 0.
// Oscillator 2 is index 1 in both arrays.
TEST (BindingMissingIds, AMissingWaveParameterKeepsItsWaveAndStillRequestsIt)
{
    auto processor = std::make_unique<BrevalonProcessor> (layoutWithout ({ "osc2-wave" }));
    auto& p = *processor;
    EXPECT_EQ (p.missingParameterIds, juce::StringArray ("osc2-wave"));
    EXPECT_EQ (p.selectedWaves[1].load(), 0);
    EXPECT_EQ (p.renderContext.oscillators[1].wave, &p.selectedWaves[1]);
}

TEST (BindingMissingIds, TheFullLayoutBindsEverything)
{
    auto p = makeProcessor();
    // On a failure the message names the unbound ids, which is quicker to act on than a bare
    // false.
    EXPECT_TRUE (p->missingParameterIds.isEmpty()) << p->missingParameterIds.joinIntoString (", ");
}

//==============================================================================
TEST (BindingSources, FilterNoiseAndOscillatorIdsFollowTheirNamingRules)
{
    auto p = makeProcessor();
    const auto& ctx = p->renderContext;

    // The first filter's ids carry no number: "cutoff" and "res" stand alone and others start with
    // "filter-". Later filters put their number in the prefix, so index 1 reads "filter2-cutoff".
    EXPECT_EQ (ctx.filters[0].cutoff, raw (*p, "cutoff"));
    EXPECT_EQ (ctx.filters[0].res, raw (*p, "res"));
    EXPECT_EQ (ctx.filters[0].on, raw (*p, "filter-on"));
    EXPECT_EQ (ctx.filters[0].envelope.delay, raw (*p, "filter-delay"));
    // The mix is an exception to the first filter's rule: its id does carry the number 1.
    EXPECT_EQ (ctx.filters[0].mix, raw (*p, "filter1-mix"));
    EXPECT_EQ (ctx.filters[1].cutoff, raw (*p, "filter2-cutoff"));
    EXPECT_EQ (ctx.filters[2].fxSendB, raw (*p, "filter3-fx-send-b"));

    EXPECT_EQ (ctx.noises[0].level, raw (*p, "noise-level"));
    EXPECT_EQ (ctx.noises[1].level, raw (*p, "noise2-level"));
    EXPECT_EQ (ctx.noises[0].ampEnvelope.hold, raw (*p, "noise-amp-hold"));
    // The first index is the source slot, which interleaves noises with oscillators: 1 is noise, 3
    // is noise2, 4 is osc3 and 6 is sub. The second is the filter number less one, so
    // "route-osc3-f3" is [4][2]. The send arrays below use the same source order.
    EXPECT_EQ (ctx.sourceFilterRoutes[1][1], raw (*p, "route-noise-f2"));
    EXPECT_EQ (ctx.sourceFilterRoutes[3][1], raw (*p, "route-noise2-f2"));
    EXPECT_EQ (ctx.sourceFilterRoutes[4][2], raw (*p, "route-osc3-f3"));
    EXPECT_EQ (ctx.sourceFilterRoutes[6][0], raw (*p, "route-sub-f1"));
    EXPECT_EQ (ctx.fxSendA[1], raw (*p, "noise-fx-send-a"));
    EXPECT_EQ (ctx.fxSendB[6], raw (*p, "sub-fx-send-b"));

    // Of the three oscillators only the second has a hard sync parameter. The others must stay
    // null, so code that reads this pointer has to allow for that.
    EXPECT_EQ (ctx.oscillators[0].hardSync, nullptr);
    EXPECT_EQ (ctx.oscillators[1].hardSync, raw (*p, "osc2-hard-sync"));
    EXPECT_EQ (ctx.oscillators[2].hardSync, nullptr);
    EXPECT_EQ (ctx.oscillators[2].vel, raw (*p, "osc3-vel"));
    EXPECT_EQ (ctx.oscillators[0].ampEnvelope.sync, raw (*p, "osc1-amp-sync"));
    // Voices read the chosen wave index from the processor's array, not the raw 0 to 1 parameter
    // value.
    for (size_t n = 0; n < 3; ++n)
        EXPECT_EQ (ctx.oscillators[n].wave, &p->selectedWaves[n]);

    EXPECT_EQ (p->sourceMixParameters.trim[1], raw (*p, "noise-route-trim"));
    EXPECT_EQ (p->sourceMixParameters.filterOutInvert[2], raw (*p, "filter3-out-invert"));
}

// The four master stages are single parameters, so all envelopes must hold the same four
// addresses. Keytrack belongs to each envelope and is looked up under that envelope's own id.
TEST (BindingSources, EveryEnvelopeSharesTheFourMasterStagePointers)
{
    auto p = makeProcessor();
    const auto& ctx = p->renderContext;

    // The order of collection matters: modulation envelopes, filters, noises, oscillators, then
    // sub. Entry e is paired with row e of envelopeIdTable below, so a changed order would compare
    // envelopes with the wrong ids.
    std::vector<const EnvelopeParameterRefs*> envelopes;
    for (const auto& e : ctx.modEnvelopes)
        envelopes.push_back (&e.envelope);
    for (const auto& f : ctx.filters)
        envelopes.push_back (&f.envelope);
    for (const auto& n : ctx.noises)
        envelopes.push_back (&n.ampEnvelope);
    for (const auto& o : ctx.oscillators)
        envelopes.push_back (&o.ampEnvelope);
    envelopes.push_back (&ctx.sub.ampEnvelope);
    // Stops the test on a wrong count, before the loop uses these positions to index the id table.
    ASSERT_EQ (envelopes.size(), 18u);

    for (size_t e = 0; e < envelopes.size(); ++e)
    {
        SCOPED_TRACE (envelopeIdTable[e][0]);
        const auto& refs = *envelopes[e];
        EXPECT_EQ (refs.masterAttack, raw (*p, "master-env-attack"));
        EXPECT_EQ (refs.masterDecay, raw (*p, "master-env-decay"));
        EXPECT_EQ (refs.masterSustain, raw (*p, "master-env-sustain"));
        EXPECT_EQ (refs.masterRelease, raw (*p, "master-env-release"));
        EXPECT_EQ (refs.keytrack, p->parameters.getRawParameterValue (juce::String (envelopeIdTable[e][0]) + "-keytrack"));
    }
}

TEST (BindingSources, InitialWavesComeFromTheWaveParameters)
{
    struct Case
    {
        float value;
        int wave;
    };
    // The value is scaled by 72 and kept within 0 to 72: 0.5 gives 36, and 0.0333 gives about 2.4,
    // which becomes 2. Values outside 0 to 1 land on the nearer end, and NaN gives 0 rather than
    // an undefined conversion to int.
    for (const auto& c : { Case { 0.5f, 36 }, Case { 1.0f, 72 }, Case { 0.0f, 0 }, Case { -0.25f, 0 }, Case { 2.0f, 72 },
                           Case { 0.0333f, 2 }, Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (waveIndexFromValue (c.value), c.wave);
    }

    auto p = makeProcessor();
    for (int n = 0; n < 3; ++n)
    {
        // Ids count oscillators from 1, the array from 0.
        const auto id = "osc" + juce::String (n + 1) + "-wave";
        EXPECT_EQ (p->selectedWaves[(size_t) n].load(), waveIndexFromValue (p->parameters.getRawParameterValue (id)->load()));
    }
}

//==============================================================================
TEST (BindingGlobals, EffectSlotTablesFollowTheEffectParameterOrder)
{
    auto p = makeProcessor();
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        SCOPED_TRACE (s);
        const auto prefix = "fx-slot" + juce::String (s + 1);
        // Entry 0 of a slot's table is its on switch and the effect parameters start at entry 1.
        // Parameter k of the id table is therefore found at k + 1 here.
        const auto& table = p->fxSlotParameters[(size_t) s];
        EXPECT_EQ (table[0], p->parameters.getRawParameterValue (prefix + "-on"));
        for (int k = 0; k < fxrack::slotParameterCount; ++k)
            ASSERT_EQ (table[(size_t) k + 1], raw (*p, fxrack::slotParameterIdTable[s][k])) << k;
        // The render context's pointer skips the on switch, so its index k matches the id table
        // directly. Moving the switch within the table would shift every effect parameter the
        // voices read.
        EXPECT_EQ (p->renderContext.fxSlotParameters[(size_t) s], &table[1]);
        EXPECT_EQ (p->fxBusParameters.slotType[(size_t) s], p->parameters.getRawParameterValue (prefix));
        EXPECT_EQ (p->fxBusParameters.slotLane[(size_t) s], p->parameters.getRawParameterValue (prefix + "-lane"));
        EXPECT_EQ (p->fxBusParameters.slotNote[(size_t) s], p->parameters.getRawParameterValue (prefix + "-note"));
    }

    // Parameter i of effect type t sits at the type's offset.
    setNormalised (*p, "fx-slot2-delay-mix", 0.25f);
    // The arguments are slot, effect type and parameter within that type, with the slot counted
    // from 0: slot 1 is "fx-slot2", and parameter 2 of type 9 is the delay mix.
    EXPECT_FLOAT_EQ (p->fxSlotValue (1, 9, 2), 0.25f);
    // Without any modulation routed to it, the modulated value equals the plain one.
    EXPECT_FLOAT_EQ (p->modulatedFxSlotValue (1, 9, 2), 0.25f);
    // A slot past the last one, or a parameter index far too high, reads as 0 instead of reaching
    // outside the tables.
    EXPECT_EQ (p->fxSlotValue (6, 9, 2), 0.0f);
    EXPECT_EQ (p->fxSlotValue (1, 9, 200), 0.0f);

    setNormalised (*p, "fx-slot4-on", 1.0f);
    EXPECT_TRUE (p->isFxSlotOn (3));
    EXPECT_FALSE (p->isFxSlotOn (2));
    EXPECT_FALSE (p->isFxSlotOn (-1));
}

TEST (BindingGlobals, ProcessorGroupsAndTheRenderContextReachTheProcessorsOwnBlocks)
{
    auto p = makeProcessor();
    const auto& ctx = p->renderContext;

    // The same parameter is bound in two groups, so both must hold one address.
    EXPECT_EQ (ctx.unison.voices, p->polyphonyParameters.unisonVoices);
    EXPECT_EQ (ctx.unison.detune, raw (*p, "unison-detune"));
    EXPECT_EQ (ctx.trackers[3].unipolar, raw (*p, "track4-unipolar"));
    EXPECT_EQ (p->notePlayers.parameters.laneLoop[2], raw (*p, "lane3-loop"));
    EXPECT_EQ (p->macroParameters.bipolar[7], raw (*p, "macro8-bipolar"));
    EXPECT_EQ (p->ccParameters.learn[0], raw (*p, "cc1-learn"));
    EXPECT_EQ (p->voiceGain, raw (*p, "voice-gain"));
    EXPECT_EQ (p->notePlayers.parameters.scaleType, raw (*p, "scale-type"));
    EXPECT_EQ (p->notePlayers.parameters.arpOn, raw (*p, "arp-on"));
    EXPECT_EQ (p->arpParameters.latch, raw (*p, "arp-latch"));
    EXPECT_EQ (p->arpParameters.noteRate, raw (*p, "note-rate"));
    EXPECT_EQ (p->fxBusParameters.laneMute[1], raw (*p, "fx-lane-b-mute"));
    EXPECT_EQ (p->lfoParameters.direction[5], raw (*p, "lfo6-direction"));
    EXPECT_EQ (p->modEnvelopeParameters.trigger[7], raw (*p, "modenv8-trigger"));
    EXPECT_EQ (ctx.modEnvelopes[4].attack, raw (*p, "modenv5-attack"));
    EXPECT_EQ (ctx.modEnvelopes[4].envelope.mode, raw (*p, "modenv5-mode"));

    // From here on the context is checked to point at the processor's own members rather than at
    // copies. Those members must keep their addresses for as long as the context is used.
    EXPECT_EQ (ctx.tempo, &p->transport.tempo);
    EXPECT_EQ (ctx.sourceActivity, p->sourcePeaks.data());
    EXPECT_EQ (ctx.filterActivity, p->filterPeaks.data());
    EXPECT_EQ (ctx.parameterCache, &p->voiceModulation);
    EXPECT_EQ (ctx.largePool, &p->largeBlocks);
    EXPECT_EQ (ctx.smallPool, &p->smallBlocks);
    EXPECT_EQ (ctx.largePool->blockCount(), 192);
    // A large block holds 32768 floats, or 131072 bytes with four-byte floats, so the 192 blocks
    // take 24 MiB together.
    EXPECT_EQ (ctx.largePool->blockBytes(), 32768u * sizeof (float));
    EXPECT_EQ (ctx.smallPool->blockBytes(), 4096u * sizeof (float));
    EXPECT_EQ (ctx.globalModulation, p->matrix.globalModulation.data());
    EXPECT_EQ (ctx.perSampleModulation, &p->perSampleModulation);
    EXPECT_EQ (ctx.sourceGains, p->sourceMixGains.data());
    EXPECT_EQ (ctx.trackerRoutes, p->trackerRoutes.get());
    EXPECT_EQ (ctx.randomRoutes, p->lfoVoiceRoutes.get());
    EXPECT_EQ (ctx.envelopeRoutes, p->envelopeRoutes.get());
    // The buses share one array in a fixed order: the three returns, the master filter, the direct
    // output, then the two lane inputs. Lane A thus has its return at 0 but its input at 5.
    EXPECT_EQ (ctx.buses.laneAReturn, &p->voiceLanes[0]);
    EXPECT_EQ (ctx.buses.laneBReturn, &p->voiceLanes[1]);
    EXPECT_EQ (ctx.buses.seriesReturn, &p->voiceLanes[2]);
    EXPECT_EQ (ctx.buses.masterFilter, &p->voiceLanes[3]);
    EXPECT_EQ (ctx.buses.directOut, &p->voiceLanes[4]);
    EXPECT_EQ (ctx.buses.laneA, &p->voiceLanes[5]);
    EXPECT_EQ (ctx.buses.laneB, &p->voiceLanes[6]);
    for (const auto& hold : ctx.sampleHolds)
    {
        EXPECT_EQ (hold.periodSamples, 48000.0f);
        EXPECT_EQ (hold.steps, 1);
    }
    for (const auto& lfo : p->lfos)
        EXPECT_TRUE (lfo.rising);
}

//==============================================================================
TEST (BindingReset, TheMatrixAndTheModulationBanksStartCleared)
{
    auto p = makeProcessor();
    for (int i = 0; i < routeCellCount; ++i)
    {
        const auto cell = p->matrix.cellValues (i);
        // A cleared cell is not all zeros: the range is 0 to 1, the curve 0.5 and via -1, which is
        // no valid source index. The assertion ends the test at the first bad cell instead of
        // reporting every one.
        ASSERT_TRUE (cell.amount == 0.0f && cell.min == 0.0f && cell.max == 1.0f && cell.curve == 0.5f && cell.via == -1
                     && ! cell.byp)
            << i;
    }
    for (int d = 0; d < modulationDestinationCount; ++d)
    {
        // A cleared peak is NaN, while the modulation itself starts at 0. NaN is unequal even to
        // itself, so it can only be tested with isnan.
        ASSERT_TRUE (std::isnan (p->matrix.modulationPeak[(size_t) d].load())) << d;
        ASSERT_EQ (p->matrix.globalModulation[(size_t) d].load(), 0.0f);
    }
    for (const auto& bypass : p->matrix.sourceBypass)
        EXPECT_FALSE (bypass.load());

    // Route list entries start at their neutral values.
    EXPECT_EQ (p->trackerRoutes[6834].maximum, 1.0f);
    // The neutral curve, maximum and via are all nonzero, so memory that was merely zero-filled
    // would fail these checks.
    EXPECT_EQ (p->lfoVoiceRoutes[8201].curve, 0.5f);
    EXPECT_EQ (p->envelopeRoutes[10935].via, -1);
    EXPECT_EQ (p->routeFeeds[25972].curve, 0.5f);
    EXPECT_EQ (p->globalModulationState.routes[511].via, -1);
}

TEST (BindingReserve, TheAudioThreadsContainersAreReservedToTheirSizes)
{
    auto p = makeProcessor();
    const auto& lists = p->notePlayers.lists;
    // Capacity is compared with "at least" because reserve may provide more than was asked. Adding
    // notes within the capacity cannot reallocate.
    EXPECT_GE (lists.heldNotes.capacity(), 128u);
    EXPECT_GE (lists.arpNotes.capacity(), 128u);
    EXPECT_GE (lists.arpInput.capacity(), 256u);
    EXPECT_GE (p->notePlayers.sequencer.sequencerSounding.capacity(), 122u);
    EXPECT_GE (p->notePlayers.arpeggiator.arpSounding.capacity(), 128u);

    // Each note-stage MIDI buffer holds a full block of events without growing.
    for (auto* buffer : { &p->generatedMidi, &p->finalMidi, &p->chordMidi, &p->incomingMidi, &p->deferredMidi })
    {
        const auto* storage = buffer->data.begin();
        // The loop has no body: addNoteOn does the work and ends it by returning false when the
        // buffer takes no more.
        for (int i = 0; notes::addNoteOn (*buffer, 1, i % 128, 100, i); ++i)
        {
        }
        EXPECT_GE (buffer->getNumEvents(), 1500);
        // An unchanged data address shows that filling the buffer did not move its storage.
        EXPECT_EQ (buffer->data.begin(), storage);
        buffer->clear();
    }
}

//==============================================================================
struct MixCase
{
    const char* what;
    // Parameter ids with normalised values; whatever is not listed keeps its default.
    std::vector<std::pair<const char*, float>> settings;
    int slot;           // source slot 0..6 or filter 14..16 (left gain index)
    float left, right;
};

TEST (BindingSourceMix, GainsFollowTrimPanPolarityMuteAndSolo)
{
    // A pan to one side raises that side to the square root of 2 while the other falls to 0. The
    // sum of squares stays at 2, the same as 1 and 1 at the centre.
    const float root2 = std::sqrt (2.0f);
    const MixCase cases[] = {
        { "centre is unity", {}, 0, 1.0f, 1.0f },
        { "hard left", { { "osc1-route-pan", 0.0f } }, 0, root2, 0.0f },
        { "hard right noise", { { "noise-route-pan", 1.0f } }, 1, 0.0f, root2 },
        { "inverted half trim", { { "osc2-route-trim", 0.5f }, { "osc2-route-invert", 1.0f } }, 2, -0.5f, -0.5f },
        { "muted", { { "sub-route-mute", 1.0f } }, 6, 0.0f, 0.0f },
        { "solo elsewhere silences", { { "osc3-route-solo", 1.0f } }, 0, 0.0f, 0.0f },
        { "solo beats mute", { { "osc3-route-solo", 1.0f }, { "osc3-route-mute", 1.0f } }, 4, 1.0f, 1.0f },
        { "filter out ignores solo", { { "osc3-route-solo", 1.0f }, { "filter2-out", 0.25f } }, 15, 0.25f, 0.25f },
        { "filter out inverted left", { { "filter3-out-invert", 1.0f }, { "filter3-out-pan", 0.0f } }, 16, -root2, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a new processor, so a solo or mute from one case cannot affect the next.
        auto p = makeProcessor();
        for (const auto& [id, value] : c.settings)
            setNormalised (*p, id, value);
        p->updateSourceMixGains();
        // The gains lie in four runs: source left 0 to 6, source right 7 to 13, filter left 14 to
        // 16, filter right 17 to 19. Source 4 thus pairs with 11, and filter slot 15 with 18.
        const int right = c.slot < 14 ? c.slot + 7 : c.slot + 3;
        EXPECT_NEAR (p->sourceMixGains[(size_t) c.slot], c.left, 1.0e-5f);
        EXPECT_NEAR (p->sourceMixGains[(size_t) right], c.right, 1.0e-5f);
    }

    // The pans follow the global modulation of their own destinations.
    auto p = makeProcessor();
    // Modulation adds to the pan's centre of 0.5: +0.5 puts noise2 hard right, so gain 3 is 0 and
    // gain 10 is the square root of 2. For filter 1, -0.5 does the reverse at 14 and 17.
    p->matrix.globalModulation[(size_t) destinationIndex ("noise2-route-pan")].store (0.5f);
    p->matrix.globalModulation[(size_t) destinationIndex ("filter1-out-pan")].store (-0.5f);
    p->updateSourceMixGains();
    EXPECT_NEAR (p->sourceMixGains[3], 0.0f, 1.0e-5f);
    EXPECT_NEAR (p->sourceMixGains[10], root2, 1.0e-5f);
    EXPECT_NEAR (p->sourceMixGains[14], root2, 1.0e-5f);
    EXPECT_NEAR (p->sourceMixGains[17], 0.0f, 1.0e-5f);
    EXPECT_NEAR (p->sourceMixGains[2], 1.0f, 1.0e-5f); // osc2 untouched
}
} // namespace
