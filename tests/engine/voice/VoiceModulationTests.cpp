/*
 * Checks how a voice turns routes, global values and parameters into the modulation of a
 * destination. Routes from trackers, envelopes and random generators are set on the fixture, a
 * note starts and a short render updates the sources; destinationModulation then adds the voice's
 * own routes to the global part, taken from a sample column or, with index -1, from the block
 * value. The later tests cover what voices share in one pass, above all the parameter cache with
 * its stamps, and what has to stay private to each voice, such as zone gates and its own note.
 */
#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include "engine/voice/VoiceDestinations.h"

#include <gtest/gtest.h>

#include <set>

namespace brevalon::test
{
namespace
{
    constexpr int position = voicedest::oscPosition (0);

    EnvelopeRoute envelopeRoute (int source, int destination, float amount, int via = -1)
    {
        EnvelopeRoute r;
        r.source = source;
        r.destination = destination;
        r.amount = amount;
        r.via = via;
        return r;
    }

    // Mod envelopes 4 and 6 (indices 3 and 5) hold 0.8 and 0.25 once started.
    void holdModEnvelopes (VoiceFixture& fx)
    {
        // Attack, decay, delay and hold of 0 bring each envelope straight to its sustain level, so
        // after one short render the expected sums can be worked out from constants.
        for (const auto& [prefix, level] : { std::pair { "modenv4", 0.8f }, std::pair { "modenv6", 0.25f } })
        {
            const juce::String p (prefix);
            fx.set (p + "-attack", 0.0f);
            fx.set (p + "-decay", 0.0f);
            fx.set (p + "-sustain", level);
            fx.set (p + "-release", 0.0f);
            fx.set (p + "-delay", 0.0f);
            fx.set (p + "-hold", 0.0f);
            fx.set (p + "-mode", 0.0f);
            fx.set (p + "-keytrack", 0.5f);
        }
    }
} // namespace

TEST (VoiceModulation, EnvelopeRoutesWithViaAndGlobalOffsets)
{
    struct Case
    {
        const char* what;
        int via;
        bool neutral;
        float minimum, maximum, curve;
        GlobalTransferOffsets global;
        float expected;
    };
    // Default offsets are neutral. The other three set neutral to 0 along with their field,
    // because the flag is stored separately and does not follow a changed value.
    GlobalTransferOffsets neutral;
    GlobalTransferOffsets silence;
    silence.amount = -1.0f;
    silence.neutral = 0;
    GlobalTransferOffsets lifted;
    lifted.minimum = 0.1f;
    lifted.neutral = 0;
    GlobalTransferOffsets curved;
    curved.curve = 1.0f; // route curve 0.5 + 0.5 = 1: exponent 4
    curved.neutral = 0;

    // With the envelope at 0.8 and amount 0.5 the plain route gives 0.4, and the via envelope
    // scales that to 0.4 * 0.25 = 0.1. The range maps 0.8 to 0.2 + 0.4 * 0.8 = 0.52, so 0.26. A
    // minimum offset of 0.1 moves the lower end to 0.3 but leaves the upper at 0.6: 0.54 * 0.5 =
    // 0.27. Exponent 4 gives 0.4096 * 0.5 = 0.2048.
    const Case cases[] {
        { "plain", -1, true, 0.0f, 1.0f, 0.5f, neutral, 0.4f },
        { "via envelope 5 at 0.25", 5, true, 0.0f, 1.0f, 0.5f, neutral, 0.1f },
        { "global amount -1 silences", -1, true, 0.0f, 1.0f, 0.5f, silence, 0.0f },
        { "route range", -1, false, 0.2f, 0.6f, 0.5f, neutral, 0.5f * (0.2f + 0.4f * 0.8f) },
        { "global minimum offset", -1, false, 0.2f, 0.6f, 0.5f, lifted, 0.5f * (0.3f + 0.3f * 0.8f) },
        { "global curve offset", -1, true, 0.0f, 1.0f, 0.5f, curved, 0.5f * std::pow (0.8f, 4.0f) },
    };
    for (const auto& c : cases)
    {
        VoiceFixture fx;
        fx.soloOscillator (0);
        holdModEnvelopes (fx);
        auto route = envelopeRoute (3, position, 0.5f, c.via);
        // The route's flag is set by hand to match its range and curve. In the silence and curve
        // rows the route is neutral while the global offsets are not, and the offsets still have
        // to take effect.
        route.neutral = c.neutral ? 1 : 0;
        route.minimum = c.minimum;
        route.maximum = c.maximum;
        route.curve = c.curve;
        fx.setEnvelopeRoutes ({ route });
        fx.context.globalTransfer = c.global;
        fx.noteOn (60, 1.0f);
        fx.render (64);
        // Confirms the source level first, so that a failure below points at the routing and not
        // at the envelope.
        ASSERT_NEAR (fx.voice().envelope (3).output, 0.8f, 1e-6f);
        EXPECT_NEAR (fx.voice().destinationModulation (position, -1), c.expected, 1e-5f) << c.what;
        // No other route and no global value feeds this destination, so the envelope sum alone has
        // to equal the full modulation.
        EXPECT_NEAR (fx.voice().routeSumEnvelopes (position), c.expected, 1e-5f) << c.what;
    }
}

TEST (VoiceModulation, TrackerAndNoteRandomRoutes)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.setChoice ("track1-source", 1, 5); // Velocity
    fx.set ("track1-unipolar", 1.0f);
    fx.set ("track1-level", 1.0f);
    fx.setChoice ("track2-source", 0, 5); // Note, bipolar, reversed by its shape
    fx.set ("track2-unipolar", 0.0f);
    fx.set ("track2-level", 0.5f);
    // Two nodes from 1 down to 0 reverse the note: 100 / 127 = 0.787 becomes 0.213. The bipolar
    // mapping gives 2 * 0.213 - 1 = -0.575, and level 0.5 halves it to about -0.287. The node
    // count is stored after the nodes it covers.
    fx.trackerNodes[1][0] = { 0.0f, 1.0f, 0.0f, -1 };
    fx.trackerNodes[1][1] = { 1.0f, 0.0f, 0.0f, -1 };
    fx.trackerNodeCounts[1].store (2);

    TrackerRoute velocityRoute;
    velocityRoute.source = 0;
    velocityRoute.destination = position;
    velocityRoute.amount = 0.4f;
    TrackerRoute noteRoute = velocityRoute;
    noteRoute.source = 1;
    noteRoute.amount = 1.0f;
    noteRoute.destination = voicedest::oscPan (0);
    // Source 4 lies past the trackers set up here and reads the voice's own random value. The
    // checks compare against that value, since the draw itself is unknown and only its range, -1
    // up to but not including 1, is fixed.
    TrackerRoute randomRoute = velocityRoute;
    randomRoute.source = 4;
    randomRoute.amount = 0.25f;
    randomRoute.destination = voicedest::oscLevel (0);
    fx.setTrackerRoutes ({ velocityRoute, noteRoute, randomRoute });

    fx.noteOn (100, 0.75f);
    fx.render (32);
    auto& v = fx.voice();
    EXPECT_NEAR (v.trackerValue (0), 0.75f, 1e-6f);
    const float shaped = 1.0f - 100.0f / 127.0f;
    EXPECT_NEAR (v.trackerValue (1), 0.5f * (2.0f * shaped - 1.0f), 1e-5f);
    EXPECT_NEAR (v.destinationModulation (position, -1), 0.3f, 1e-6f);
    EXPECT_NEAR (v.destinationModulation (voicedest::oscPan (0), -1), v.trackerValue (1), 1e-6f);
    EXPECT_NEAR (v.destinationModulation (voicedest::oscLevel (0), -1), 0.25f * v.voiceRandomValue(), 1e-6f);
    EXPECT_GE (v.voiceRandomValue(), -1.0f);
    EXPECT_LT (v.voiceRandomValue(), 1.0f);
    // Kind 1 marks a destination reached by tracker routes alone.
    EXPECT_EQ (v.routeKind (position), 1);
}

TEST (VoiceModulation, SampleAndHoldStepsAndRoutes)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    // The last value, 4, is the number of steps. The other generators keep their defaults, which
    // is why generator 0 can serve as the disabled one at the end.
    fx.context.sampleHolds[2] = { 1, 16.0f, 1.0f, 4 };
    RandomRoute route;
    route.source = 2;
    route.destination = position;
    route.amount = 0.5f;
    fx.setRandomRoutes ({ route });
    fx.noteOn (60);

    std::set<float> seen;
    for (int block = 0; block < 200; ++block)
    {
        fx.render (7, 7);
        const float held = fx.voice().sampleHoldValue (2);
        // Times 3, the four levels are the whole numbers -3, -1, 1 and 3. Rounding before the
        // insert removes float noise that would otherwise count one level several times. A first
        // block still at 0 would add a fifth entry, so the generator has to hold a drawn value
        // from the first render on.
        seen.insert (std::round (held * 3.0f) / 3.0f);
        EXPECT_NEAR (std::abs (held * 3.0f - std::round (held * 3.0f)), 0.0f, 1e-5f) << held;
        EXPECT_NEAR (fx.voice().destinationModulation (position, -1), 0.5f * held, 1e-6f);
    }
    EXPECT_EQ (seen.size(), 4u) << "steps 4 give -1, -1/3, 1/3 and 1";
    EXPECT_EQ (fx.voice().sampleHoldValue (0), 0.0f) << "a disabled generator stays at 0";
}

TEST (VoiceModulation, GlobalPartComesFromTheSampleTableWithinItsBounds)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    std::vector<float> row (64);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = 0.01f * static_cast<float> (i);
    std::vector<const float*> rows (voiceDestinationCount, nullptr);
    // The position row alone has samples, 0.01 per column, so column 10 reads 0.1. The null rows
    // and the different block value 0.7 make it visible which of the two the voice took. The
    // context keeps plain pointers, so row, rows and table have to stay alive during the reads.
    rows[(size_t) position] = row.data();
    PerSampleModulation table { voiceDestinationCount, 64, rows.data() };
    fx.context.perSampleModulation = &table;
    fx.setGlobal (position, 0.7f);
    fx.setGlobal (voicedest::oscPan (0), 0.2f);

    auto& v = fx.voice();
    EXPECT_FLOAT_EQ (v.destinationModulation (position, 10), 0.1f);
    EXPECT_FLOAT_EQ (v.destinationModulation (position, -1), 0.7f) << "block value outside a column";
    EXPECT_FLOAT_EQ (v.destinationModulation (position, 64), 0.7f) << "block value beyond the columns";
    EXPECT_FLOAT_EQ (v.destinationModulation (voicedest::oscPan (0), 5), 0.2f) << "row without samples";

    // A destination whose route byte is 0 reads no modulation at all.
    fx.routeBytes[(size_t) position] = 0;
    EXPECT_EQ (v.destinationModulation (position, 10), 0.0f);
    // Without route bytes every destination counts as routed.
    fx.context.destinationRouted = nullptr;
    EXPECT_FLOAT_EQ (v.destinationModulation (position, 10), 0.1f);
}

TEST (VoiceModulation, ModulatedParametersClampAndVelocityScales)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.set ("osc1-position", 0.9f);
    fx.setGlobal (position, 0.5f);
    auto& v = fx.voice();
    // The sum is limited to 0..1 after the modulation is added: 0.9 + 0.5 = 1.4 reads as 1, and
    // 0.9 - 2 as 0. The limit also applies to an unbound parameter, where the default 0.25 takes
    // the place of the stored value.
    EXPECT_FLOAT_EQ (v.modulatedParameter (position, fx.context.oscillators[0].position, 0.5f, -1), 1.0f);
    fx.setGlobal (position, -2.0f);
    EXPECT_FLOAT_EQ (v.modulatedParameter (position, fx.context.oscillators[0].position, 0.5f, -1), 0.0f);
    EXPECT_FLOAT_EQ (v.modulatedParameter (position, nullptr, 0.25f, -1), 0.0f);
    fx.setGlobal (position, 0.0f);
    EXPECT_FLOAT_EQ (v.modulatedParameter (position, nullptr, 0.25f, -1), 0.25f) << "unbound reads the default";

    fx.set ("osc1-vel", 0.5f);
    fx.noteOn (60, 0.5f);
    // The amount blends between no velocity response and the full one: 1 - 0.5 * (1 - 0.5) = 0.75.
    EXPECT_FLOAT_EQ (v.velocityScaled (voicedest::oscVel (0), fx.context.oscillators[0].vel), 0.75f);
}

TEST (VoiceModulation, RouteFlagsFollowTheLists)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    TrackerRoute a;
    a.destination = 40;
    RandomRoute b;
    b.destination = 40;
    EnvelopeRoute c = envelopeRoute (14, 41, 1.0f);
    fx.setTrackerRoutes ({ a });
    fx.setRandomRoutes ({ b });
    fx.setEnvelopeRoutes ({ c });
    auto& v = fx.voice();
    v.rebuildRouteFlags();
    // The kinds are bits that add up: tracker 1, random 2, envelope 4. Destination 40 has the
    // first two, giving 3. After a list changes, rebuildRouteFlags has to clear bits of routes
    // that are gone as well as set new ones, and leave destination 41 alone.
    EXPECT_EQ (v.routeKind (40), 3);
    EXPECT_EQ (v.routeKind (41), 4);
    fx.setTrackerRoutes ({});
    fx.setRandomRoutes ({});
    v.rebuildRouteFlags();
    EXPECT_EQ (v.routeKind (40), 0) << "a destination that lost its routes is cleared";
    EXPECT_EQ (v.routeKind (41), 4);
}

TEST (VoiceModulation, ParameterCacheDoesNotLeakBetweenVoicesOrBlocks)
{
    VoiceFixture fx (2);
    fx.soloOscillator (0);
    fx.set ("osc1-level", 0.25f);
    fx.noteOn (60, 1.0f);
    fx.noteOn (67, 1.0f);
    ASSERT_TRUE (fx.voice (0).isVoiceActive());
    ASSERT_TRUE (fx.voice (1).isVoiceActive());

    const auto levelOf = [&fx] (int voice)
    {
        return fx.voice (voice).oscillatorState (0).level;
    };
    fx.render (64);
    EXPECT_FLOAT_EQ (levelOf (0), 0.25f);
    EXPECT_FLOAT_EQ (levelOf (1), 0.25f);
    // Both voices have rendered by now, so the difference taken later counts passes and not
    // voices.
    const int stampAfterFirst = fx.cache.stampCounter;

    // Change the value between blocks: both voices read it in their next render,
    // whatever the first one left in the shared cache.
    fx.set ("osc1-level", 0.75f);
    fx.render (64);
    EXPECT_FLOAT_EQ (levelOf (0), 0.75f);
    EXPECT_FLOAT_EQ (levelOf (1), 0.75f);
    EXPECT_EQ (fx.cache.stampCounter, stampAfterFirst + 1) << "one stamp per pass, shared by its voices";
    EXPECT_EQ (fx.cache.passStamp, 0) << "outside a pass every render takes its own stamp";

    // An entry written through another parameter pointer for the same
    // destination is not taken for this one.
    std::atomic<float> other { 0.1f };
    auto& v = fx.voice (0);
    // Forges an entry whose stamp is current but whose pointer belongs to another parameter. If
    // the stamp alone decided, or the cache were used outside a render, the result would be 0.1
    // instead of the stored 0.75.
    fx.cache.stamp[(size_t) voicedest::oscLevel (0)] = fx.cache.stampCounter;
    fx.cache.pointer[(size_t) voicedest::oscLevel (0)] = &other;
    fx.cache.value[(size_t) voicedest::oscLevel (0)] = 0.1f;
    EXPECT_FLOAT_EQ (v.cachedParameter (voicedest::oscLevel (0), fx.context.oscillators[0].level, 0.0f), 0.75f)
        << "outside a render the value is read directly";
}

TEST (VoiceModulation, VoicesOfOneRenderShareTheirBlockSettingsButEachKeepsItsModulation)
{
    // The voices of one render take the same block settings (the second copies
    // what the first took); a route of the note tracker still reaches each voice
    // with its own note, as when it plays alone.
    const auto levelsOf = [] (std::vector<int> notes, float level)
    {
        VoiceFixture fx ((int) notes.size());
        fx.soloOscillator (0);
        fx.set ("osc1-level", 0.5f);
        fx.setTrackerRoutes ({ TrackerRoute { 0, voicedest::oscLevel (0), 0.4f, 0.0f, 1.0f, 0.5f, 0, 1 } });
        for (int note : notes)
            fx.noteOn (note, 1.0f);
        fx.render (64);
        // The level changes after the first render, so the second one has to take new block
        // settings and cannot pass on those of the note start.
        fx.set ("osc1-level", level);
        fx.render (64);
        std::vector<float> levels;
        for (size_t v = 0; v < notes.size(); ++v)
            levels.push_back (fx.voice ((int) v).oscillatorState (0).level);
        return levels;
    };
    const auto together = levelsOf ({ 40, 90 }, 0.3f);
    ASSERT_EQ (together.size(), 2u);
    // Different levels rule out that the second voice copied the first one's modulated value. The
    // exact comparisons with solo renders then show that sharing changes no bit of either result.
    EXPECT_NE (together[0], together[1]);
    EXPECT_EQ (together[0], levelsOf ({ 40 }, 0.3f)[0]);
    EXPECT_EQ (together[1], levelsOf ({ 90 }, 0.3f)[0]);
}

TEST (VoiceModulation, CacheStampsStayPositiveAndInvalidateWhenTheyComeRound)
{
    ParameterCache cache;
    // One step below the limit: the first call returns the largest value and clears nothing, the
    // second would overflow and restarts at 1 instead. Stamp 0 marks an entry as invalid, so it is
    // not handed out. The entries stamped 1 stand for an ancient render and would look current
    // after the restart if they were not cleared.
    cache.stampCounter = std::numeric_limits<int32_t>::max() - 1;
    cache.stamp[5] = 1;
    cache.blockSetupStamp = 1;
    EXPECT_EQ (cache.nextStamp(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ (cache.stamp[5], 1);
    EXPECT_EQ (cache.nextStamp(), 1);
    EXPECT_EQ (cache.stamp[5], 0) << "an old entry with stamp 1 must not pass for the new render";
    EXPECT_EQ (cache.blockSetupStamp, 0) << "nor the block parameters an old render took with stamp 1";
}

TEST (VoiceModulation, ZoneGatesFollowKeyAndVelocityRanges)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    // On a scale of 0 to 127 the range 0.5 to 0.6 runs from about 63.5 to 76.2, so note 60 falls
    // outside and note 64 inside. The gate is read right after the note starts, before a render,
    // because the start decides it.
    fx.set ("osc1-key-low", 0.5f);
    fx.set ("osc1-key-high", 0.6f);
    fx.noteOn (60, 1.0f);
    EXPECT_EQ (fx.voice().zoneGate (0), 0.0f);
    auto out = fx.render (256);
    EXPECT_EQ (peakOf (out, 0), 0.0f);
    // Ending without tail-off frees the single voice at once, so the next note gets a new start
    // and a new gate.
    fx.noteOff (60, false);
    fx.noteOn (64, 1.0f);
    EXPECT_EQ (fx.voice().zoneGate (0), 1.0f);
    out = fx.render (256);
    EXPECT_GT (peakOf (out, 0), 0.05f);

    fx.set ("osc1-key-low", 0.0f);
    fx.set ("osc1-key-high", 1.0f);
    fx.set ("osc1-vel-low", 0.8f);
    fx.noteOff (64, false);
    fx.noteOn (64, 0.5f);
    EXPECT_EQ (fx.voice().zoneGate (0), 0.0f);
}

TEST (VoiceModulation, InverseGateTrackerReadsOneOnceEverySourceEnded)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    fx.setChoice ("track1-source", 4, 5); // Inv Gate
    fx.set ("track1-unipolar", 1.0f);
    fx.set ("track1-level", 1.0f);
    fx.noteOn (60, 1.0f);
    fx.render (32);
    EXPECT_EQ (fx.voice().trackerValue (0), 0.0f);
    fx.noteOff (60, true); // release 0: the envelope ends at once
    fx.render (32);
    // Refreshes the trackers after the envelopes have ended, so the value read next reflects the
    // finished state and not the one at the start of the last block.
    fx.voice().updateTrackers();
    EXPECT_EQ (fx.voice().trackerValue (0), 1.0f);
}
} // namespace brevalon::test
