// The compact route lists: which routes the voices evaluate and which the
// processor sums globally, the feeds that refresh voice routes from global
// sources, the 512-route limit, when the lists are compiled again, and the
// per-sample global sums with their via, transfer and smoothing.

#include "tests/engine/processor/CallbackTestSupport.h"

#include "engine/modulation/Curves.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/RouteLists.h"
#include "library/SequencerPattern.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brevalon;
using brevalon::test::CallbackRig;

// Checks how modulation routes are sorted into lists, and what the global list then adds up to. A
// test sets parameters and routes on a CallbackRig and renders a block, and only then reads the
// lists, because they are compiled during rendering and not when a route is added. Lists holds the
// four route counts, so one comparison shows both where a route went and that it did not also land
// elsewhere. The later tests read the resulting sums, per sample through modulationAt and per
// block through matrix.globalModulation.
struct Lists
{
    int trackers, lfos, envelopes, global;
};

// Gathers the counts from the places the processor keeps them. They describe the routing as of the
// last rendered block, so call this after a render.
Lists listsOf (BrevalonProcessor& p)
{
    return { p.trackerRouteCount, p.lfoVoiceRouteCount, p.envelopeRouteCount, p.globalModulationState.routeCount };
}

bool operator== (const Lists& a, const Lists& b)
{
    return a.trackers == b.trackers && a.lfos == b.lfos && a.envelopes == b.envelopes && a.global == b.global;
}

// Lets a failed EXPECT_EQ print the four counts by name; otherwise GoogleTest would show the raw
// bytes of the struct.
std::ostream& operator<< (std::ostream& os, const Lists& l)
{
    return os << "{trackers " << l.trackers << ", lfos " << l.lfos << ", envelopes " << l.envelopes << ", global "
              << l.global << "}";
}

TEST (RouteLists, EachRouteGoesToTheListThatEvaluatesIt)
{
    struct Case
    {
        const char* what;
        const char* source;
        const char* destination;
        const char* via;
        std::vector<std::pair<const char*, float>> settings;
        Lists lists;
    };
    // The expected counts are in the order trackers, lfos, envelopes, global, and they add up to 1
    // in each row. For the random LFO, 31.5 / 72 is the middle of step 31 of 72.
    const Case cases[] = {
        { "an LFO without its voice switch is global", "lfo1", "filter1-cutoff", nullptr, {}, { 0, 0, 0, 1 } },
        { "a random LFO with its voice switch runs in every voice", "lfo1", "filter1-cutoff", nullptr,
          { { "lfo1-voice", 1.0f }, { "lfo1-wave", 31.5f / 72.0f } }, { 0, 1, 0, 0 } },
        { "a voice switch on a shape that is not random stays global", "lfo1", "filter1-cutoff", nullptr,
          { { "lfo1-voice", 1.0f } }, { 0, 0, 0, 1 } },
        { "a tracker to a voice destination", "track2", "osc1-pitch", nullptr, {}, { 1, 0, 0, 0 } },
        { "the note random value to a voice destination", "voice-random", "osc2-level", nullptr, {}, { 1, 0, 0, 0 } },
        { "a tracker to a global-only destination is global", "track2", "level", nullptr, {}, { 0, 0, 0, 1 } },
        { "a mod envelope to a voice destination", "modenv5", "osc1-level", nullptr, {}, { 0, 0, 1, 0 } },
        { "a per-voice envelope to a voice destination", "env-filter2", "filter2-cutoff", nullptr, {}, { 0, 0, 1, 0 } },
        { "a per-voice envelope to a global-only destination is global", "env-osc1", "level", nullptr, {}, { 0, 0, 0, 1 } },
        { "a macro through a per-voice envelope becomes that envelope's route", "macro1", "osc1-level", "env-filter1", {},
          { 0, 0, 1, 0 } },
        { "a macro to a voice destination is still global", "macro1", "osc1-level", nullptr, {}, { 0, 0, 0, 1 } },
        { "a tracker through a per-voice envelope stays a tracker route", "track1", "osc1-level", "env-filter1", {},
          { 1, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new rig for each case, so routes and switches from one row cannot affect the counts of
        // the next.
        CallbackRig rig;
        for (const auto& [id, value] : c.settings)
            rig.set (id, value);
        ASSERT_TRUE (rig.route (c.source, c.destination, 0.5f));
        if (c.via != nullptr)
        {
            // The transfer is attached to a route that must already exist. The values 0, 1 and 0.5
            // leave the source unshaped, so the via is the only thing that can move the route to
            // another list.
            ASSERT_TRUE (rig.p().matrix.setRouteTransfer (c.source, c.destination, { 0.0f, 1.0f, 0.5f, rig.source (c.via) }));
        }
        rig.render();
        EXPECT_EQ (listsOf (rig.p()), c.lists);
        // The destination is marked as reached whichever list took the route.
        EXPECT_EQ (rig.p().destinationReached[(size_t) rig.destination (c.destination)], 1);
    }
}

TEST (RouteLists, AMacroThroughAPerVoiceEnvelopeIsFedWithTheMacrosValueEveryBlock)
{
    CallbackRig rig;
    auto& p = rig.p();
    ASSERT_TRUE (rig.route ("macro1", "osc1-level", 0.8f));
    ASSERT_TRUE (p.matrix.setRouteTransfer ("macro1", "osc1-level", { 0.0f, 1.0f, 0.5f, rig.source ("env-filter1") }));
    rig.set ("macro1", 0.25f);
    rig.render();
    ASSERT_EQ (p.envelopeRouteCount, 1);
    // A reference, so the checks after later blocks see the amount as it is refreshed in place.
    const auto& route = p.envelopeRoutes[0];
    EXPECT_EQ (route.source, 8); // env-filter1
    // The roles are swapped: the envelope, which differs from voice to voice, becomes the source,
    // and the macro is folded into the amount, leaving no via.
    EXPECT_EQ (route.via, -1);
    EXPECT_EQ (p.renderContext.envelopeRouteCount, 1);

    // The feed uses the previous block's published source value.
    rig.render();
    // The amount is macro value times route amount, 0.25 * 0.8 = 0.2.
    EXPECT_NEAR (route.amount, 0.25f * 0.8f, 1e-6f);
    rig.set ("macro1", 1.0f);
    // Two blocks are needed: the first publishes the macro's new value of 1, and the second feeds
    // it into the route, raising the amount from 0.2 to 0.8.
    rig.render();
    rig.render();
    EXPECT_NEAR (route.amount, 0.8f, 1e-6f);
    EXPECT_EQ (p.globalModulationState.routeCount, 0);
    // No global route is left, yet the macro must stay marked as used, because the feed still
    // needs its value.
    EXPECT_TRUE (p.globalModulationState.sourceUsed[(size_t) rig.source ("macro1")]);
}

TEST (RouteLists, AnEffectParameterFollowsItsSlotIntoAndOutOfTheVoices)
{
    CallbackRig rig;
    auto& p = rig.p();
    const int stringTune = fxSlotDestinationIndex (0, fxrack::parameterOffset (21)); // slot 1, STRING's first
    // The route is made before the slot holds STRING. It stays in place through the changes below,
    // and only the list it is compiled into moves.
    ASSERT_TRUE (rig.route ("modenv1", modulationDestinations[stringTune], 0.5f));

    rig.setChoice ("fx-slot1", 21, 26); // STRING runs in the voices
    rig.set ("fx-slot1-on", 1.0f);
    rig.render();
    EXPECT_EQ (listsOf (p), (Lists { 0, 0, 1, 0 }));
    EXPECT_EQ (p.renderContext.noteFx.count, 1);
    EXPECT_EQ (p.renderContext.noteFx.types[0], 21);

    rig.setChoice ("fx-slot1", 9, 26); // DELAY does not
    rig.render();
    // The same route is now summed globally, although its destination belongs to an effect that
    // the slot no longer holds.
    EXPECT_EQ (listsOf (p), (Lists { 0, 0, 0, 1 }));
    EXPECT_EQ (p.renderContext.noteFx.count, 0);

    // DRIVE runs in the voices only with its per-note switch; a slot that is
    // off is not listed but still counts as the voices'.
    rig.setChoice ("fx-slot1", 1, 26);
    rig.set ("fx-slot1-note", 1.0f);
    rig.set ("fx-slot1-on", 0.0f);
    rig.render();
    EXPECT_EQ (p.renderContext.noteFx.count, 0);
    // The first argument is a set of bits, one per slot: 1 stands for slot 1 and 2 for slot 2.
    // This destination lies in slot 1, so it is a voice destination only when the lowest bit is
    // set.
    EXPECT_TRUE (BrevalonProcessor::isVoiceDestination (1u, stringTune));
    EXPECT_FALSE (BrevalonProcessor::isVoiceDestination (2u, stringTune));
}

TEST (RouteLists, TheVoicesRenderExactly292DestinationsThemselves)
{
    int count = 0;
    for (int d = 0; d < modulationDestinationCount; ++d)
        count += routes::isVoiceLevelDestination (d) ? 1 : 0;
    // A fixed total catches a destination that changes sides by accident. Whoever changes the
    // table on purpose has to update this number too.
    EXPECT_EQ (count, 292);
    EXPECT_TRUE (routes::isVoiceLevelDestination (83));
    EXPECT_FALSE (routes::isVoiceLevelDestination (26)); // "level"
    EXPECT_FALSE (routes::isVoiceLevelDestination (135));
}

TEST (RouteLists, The513thGlobalRouteIsDropped)
{
    CallbackRig rig;
    auto& p = rig.p();
    std::vector<int> destinations;
    // Collects global destinations in index order, with no slot running in the voices. The route
    // is only attempted for a destination that passes the first test, and one that refuses it is
    // skipped.
    for (int d = 0; d < modulationDestinationCount && (int) destinations.size() < 513; ++d)
        if (! BrevalonProcessor::isVoiceDestination (0u, d) && rig.route ("cc1", modulationDestinations[d], 0.1f))
            destinations.push_back (d);
    ASSERT_EQ (destinations.size(), 513u);

    rig.set ("cc1-number", 0.0f);
    // Gives the source a full value of 1, so a route that is evaluated must show its amount of
    // 0.1, and a zero can only mean it was dropped.
    p.ccValues[0].store (1.0f);
    rig.render();
    EXPECT_EQ (p.globalModulationState.routeCount, 512);
    // The routes have different destinations, so both counts stop at 512. Index 511 is the last
    // that fits and index 512 is the one left out.
    EXPECT_EQ (p.globalModulationState.destinationCount, 512);
    EXPECT_TRUE (p.globalModulationState.listed[(size_t) destinations[511]]);
    EXPECT_FALSE (p.globalModulationState.listed[(size_t) destinations[512]]);
    EXPECT_NEAR (p.matrix.globalModulation[(size_t) destinations[511]].load(), 0.1f, 1e-6f);
    EXPECT_EQ (p.matrix.globalModulation[(size_t) destinations[512]].load(), 0.0f);
}

TEST (RouteLists, TheListsAreCompiledAgainOnlyWhenTheRoutingChanges)
{
    CallbackRig rig;
    auto& p = rig.p();
    // The first block does the initial compilation, so the count taken after it is a steady
    // starting point.
    rig.render();
    const auto compiles = [&p] { return p.routeListCompiles; };
    auto last = compiles();

    // Renders two blocks per change: a list compiled once gives 1, while one compiled again in
    // every block would give 2. The starting point then moves on, so the steps stay independent
    // but must run in this order.
    const auto expectCompiles = [&] (const char* what, std::int64_t more)
    {
        rig.render();
        rig.render();
        EXPECT_EQ (compiles(), last + more) << what;
        last = compiles();
    };

    expectCompiles ("nothing changed", 0);
    rig.set ("cutoff", 0.3f);
    expectCompiles ("a plain parameter", 0);
    rig.route ("lfo2", "filter1-res", 0.5f);
    expectCompiles ("a route", 1);
    p.matrix.setRouteBypassed ("lfo2", "filter1-res", true);
    expectCompiles ("a route bypass", 1);
    // This test adds no route from lfo3, yet the bypass still costs a compilation: the trigger is
    // the change itself, not its effect on the lists.
    p.matrix.setSourceBypassed ("lfo3", true);
    expectCompiles ("a source bypass", 1);
    rig.set ("lfo2-unipolar", 1.0f);
    expectCompiles ("a polarity switch", 1);
    rig.set ("lane3-bipolar", 1.0f);
    expectCompiles ("a lane's polarity switch", 1);
    rig.setChoice ("fx-slot2", 22, 26);
    expectCompiles ("a slot that moves into the voices", 1);
    // The slot already runs in the voices, so changing from type 22 to 23 moves no destination
    // from one side to the other.
    rig.setChoice ("fx-slot2", 23, 26);
    expectCompiles ("another voice effect in the same slot", 0);
    rig.set ("lfo4-voice", 1.0f);
    expectCompiles ("a voice switch on a shape that is not random", 0);
    // The voice switch from the previous step takes effect only now, with the random shape, and
    // the LFO's routes have to change lists.
    rig.setChoice ("lfo4-wave", 31, 72);
    expectCompiles ("the random shape with the voice switch on", 1);
    brevalon::SequencerPattern pattern;
    pattern.notes.push_back ({ 0, 1260, 60, 0.8f });
    p.setSequencerPattern (pattern, false);
    expectCompiles ("a pattern edit", 0);
    p.resetPlaybackState();
    expectCompiles ("a state restore", 1);
    p.prepareToPlay (48000.0, 256);
    expectCompiles ("a new preparation", 1);
}

TEST (RouteLists, BypassedRoutesAndSourcesAreLeftOut)
{
    CallbackRig rig;
    auto& p = rig.p();
    rig.route ("macro1", "level", 0.5f);
    rig.route ("macro2", "level", 0.5f);
    p.matrix.setRouteBypassed ("macro1", "level", true);
    p.matrix.setSourceBypassed ("macro2", true);
    // Unlike the two above, this route is not bypassed; its amount is so close to zero that it is
    // left out as well.
    rig.route ("macro3", "stereo-width", 0.0000001f); // too small to count
    rig.render();
    EXPECT_EQ (listsOf (p), (Lists { 0, 0, 0, 0 }));
    // Index 26 is "level". Two routes point at it, but bypassed ones do not mark it as reached.
    EXPECT_EQ (p.destinationReached[26], 0);
}

//==============================================================================
TEST (GlobalSums, ViaTransferAndTheGlobalOffsetsShapeTheSum)
{
    struct Case
    {
        const char* what;
        float macro1, macro2;
        RouteTransfer transfer;
        bool viaMacro2;
        std::vector<std::pair<const char*, float>> settings;
        float expected;
    };
    // Worked values: in "curve", a shape of 0.75 turns 0.5 into 0.25, and the route amount of 0.5
    // makes 0.125. In "range", a full macro reaches the top of 0.4, giving 0.2. In the last row,
    // doubling alone would give 2, so the sum has to be held at 1.
    const Case cases[] = {
        { "identity", 0.6f, 0.0f, {}, false, {}, 0.6f * 0.5f },
        { "via scales", 0.6f, 0.5f, {}, true, {}, 0.6f * 0.5f * 0.5f },
        { "range", 1.0f, 0.0f, { 0.2f, 0.4f, 0.5f, -1 }, false, {}, 0.4f * 0.5f },
        { "curve", 0.5f, 0.0f, { 0.0f, 1.0f, 0.75f, -1 }, false, {}, 0.25f * 0.5f },
        { "global amount doubles", 0.6f, 0.0f, {}, false, { { "mod-global-amount", 1.0f } }, 0.6f },
        { "global minimum raises the floor", 0.0f, 0.0f, {}, false, { { "mod-global-min", 0.75f } }, 0.5f * 0.5f },
        { "clamped to 1", 1.0f, 0.0f, {}, false, { { "mod-global-amount", 1.0f }, { "mod-global-max", 1.0f } }, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CallbackRig rig;
        rig.set ("macro1", c.macro1);
        rig.set ("macro2", c.macro2);
        for (const auto& [id, value] : c.settings)
            rig.set (id, value);
        auto transfer = c.transfer;
        // The index of the via source comes from the rig, so the table can only hold a flag and
        // the copy is completed here.
        if (c.viaMacro2)
            transfer.via = rig.source ("macro2");
        // Only the clamping case expects more than 0.99, and it needs the full amount of 1; the
        // other rows use 0.5.
        ASSERT_TRUE (rig.route ("macro1", "level", c.expected > 0.99f ? 1.0f : 0.5f));
        ASSERT_TRUE (rig.p().matrix.setRouteTransfer ("macro1", "level", transfer));
        rig.render();
        // The value is the same from the start of the block to its end, since "level" is not
        // smoothed.
        for (int s : { 0, 100, 255 })
            EXPECT_NEAR (rig.modulationAt ("level", s), c.expected, 1e-5f);
        EXPECT_NEAR (rig.p().matrix.globalModulation[26].load(), c.expected, 1e-5f);
    }
}

TEST (GlobalSums, NodeDestinationsMoveSmoothlyAndOthersJump)
{
    CallbackRig rig (48000.0, 512);
    rig.route ("macro1", "node1-level", 1.0f);
    rig.route ("macro1", "level", 1.0f);
    rig.render();
    EXPECT_EQ (rig.modulationAt ("node1-level", 511), 0.0f);

    rig.set ("macro1", 1.0f);
    rig.render();
    // The share of the remaining distance covered per sample. Over 10 ms, 480 samples at 48 kHz,
    // it adds up to 1 - exp(-3), about 95 percent.
    const double k = 1.0 - std::exp (-3.0 / (0.01 * 48000.0));
    // After s + 1 steps, (1 - k) to that power is still missing. Sample 159 has taken 160 steps
    // and stands at 1 - exp(-1), about 0.632.
    for (int s : { 0, 159, 480 })
        EXPECT_NEAR (rig.modulationAt ("node1-level", s), 1.0 - std::pow (1.0 - k, s + 1), 1e-4) << s;
    EXPECT_FLOAT_EQ (rig.modulationAt ("level", 0), 1.0f);

    // A channel that no route reaches any more is zeroed.
    rig.p().matrix.setRouteAmount ("macro1", "node1-level", 0.0f);
    rig.render();
    // The channel had risen to about 0.96 by the end of the last block, yet sample 0 is already
    // zero: losing its route cuts it off without a smoothed fall.
    for (int s : { 0, 511 })
        EXPECT_EQ (rig.modulationAt ("node1-level", s), 0.0f);
    EXPECT_EQ (rig.p().matrix.globalModulation[(size_t) rig.destination ("node1-level")].load(), 0.0f);
}

TEST (GlobalSums, APerVoiceEnvelopeContributesNothingGlobally)
{
    CallbackRig rig;
    rig.route ("env-osc1", "level", 1.0f);
    // The note starts the envelope, so the zero below is not simply an envelope at rest.
    rig.render ({ brevalon::test::noteOn (0, 60) });
    rig.render();
    // The route is still counted in the global list. It adds nothing because a per-voice envelope
    // has no single value for the whole processor.
    EXPECT_EQ (rig.p().globalModulationState.routeCount, 1);
    EXPECT_EQ (rig.modulationAt ("level", 10), 0.0f);
}
} // namespace
