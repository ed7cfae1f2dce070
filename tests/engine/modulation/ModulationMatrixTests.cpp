/*
 * Checks the modulation matrix, which holds one cell for each source and destination pair with an
 * amount, a transfer and a bypass flag. Names are turned into table indices first, then a setter
 * cleans the value and compares it with the stored one. A real change raises the modulation and
 * state revisions and usually notifies the host; the recorder in the fixture counts these, so
 * tests can prove that a write had no effect. Setters return whether the write was accepted, which
 * is not the same as whether anything changed. Live values and peaks sit beside the cells and are
 * written directly.
 */
#include "engine/modulation/ModulationMatrix.h"

#include "StoreRecorder.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace brevalon
{
namespace
{
class MatrixTest : public ::testing::Test
{
protected:
    // Declared before the matrix, which is constructed from its revisions and hooks. Members are
    // built in this order and destroyed in reverse, so the recorder outlives the matrix.
    test::StoreRecorder recorder;
    std::unique_ptr<ModulationMatrix> matrix = std::make_unique<ModulationMatrix> (recorder.revisions, recorder.hooks);

    // Compares the counters with totals given by the caller, so it also serves after changes: (1,
    // 1, 1) means exactly one counted write so far.
    void expectNoChange (std::uint64_t modulation, std::uint64_t state, int notifications)
    {
        EXPECT_EQ (recorder.modulationRevision(), modulation);
        EXPECT_EQ (recorder.stateRevision(), state);
        EXPECT_EQ (recorder.hostNotifications, notifications);
    }
};

// NaN fails ordered comparisons, so plain clamping cannot be relied on to bring it into range;
// setters have to refuse it.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (RefusedRoutes, EachModulatorIsRefusedOnlyItsOwnControls)
{
    std::set<int> destinations;

    for (const auto& row : refusedRoutes)
    {
        const juce::String source = modulationSources[row.source];
        const juce::String destination = modulationDestinations[row.destination];
        // The hyphen matters: without it a source name that is the start of another would match
        // the other's controls. A macro has a single control with its own name, hence the test for
        // equality.
        EXPECT_TRUE (destination == source || destination.startsWith (source + "-")) << source << " / " << destination;
        EXPECT_TRUE (destinations.insert (row.destination).second) << destination << " occurs twice";
        EXPECT_TRUE (isRefusedRoute (row.source, row.destination));
    }

    // Each insert succeeded, so 64 is also the number of rows in the table.
    EXPECT_EQ (destinations.size(), 64u);
    EXPECT_EQ (destinationIndex ("lfo6-amount"), 207);
    EXPECT_TRUE (isRefusedRoute (modulationIndex ("lfo6", modulationSources), 207));
    EXPECT_TRUE (isRefusedRoute (modulationIndex ("modenv4", modulationSources), destinationIndex ("modenv4-release")));
    EXPECT_TRUE (isRefusedRoute (modulationIndex ("track3", modulationSources), destinationIndex ("track3-level")));
    EXPECT_TRUE (isRefusedRoute (modulationIndex ("macro8", modulationSources), destinationIndex ("macro8")));
    EXPECT_FALSE (isRefusedRoute (modulationIndex ("modenv5", modulationSources), destinationIndex ("modenv5-attack")));
    // The rule covers a modulator's own controls, so one LFO may still modulate another. An
    // invalid index is no refused route either, so callers must check indices separately.
    EXPECT_FALSE (isRefusedRoute (modulationIndex ("lfo1", modulationSources), destinationIndex ("lfo2-rate")));
    EXPECT_FALSE (isRefusedRoute (0, -1));
}

TEST (RouteIndices, FollowTheTables)
{
    EXPECT_EQ (routeIndex ("modenv1", "pitch"), 0);
    // The last source with the last destination gives the last cell, and the first pair gives 0,
    // so cells are numbered without gaps at either end.
    EXPECT_EQ (routeIndex ("lane4", "node16-curve"), routeCellCount - 1);
    EXPECT_EQ (routeIndex ("lfo1", "cutoff"), -1);
    EXPECT_EQ (routeIndex ("nope", "pitch"), -1);
    EXPECT_EQ (destinationIndex ("fx-slot6-drift-width"), 1280);
    // Slots and parameters count from 0, with 159 parameters per slot starting at destination 327:
    // 327 + 5 * 159 + 158 = 1280, the same index as the name lookup above.
    EXPECT_EQ (fxSlotDestinationIndex (5, 158), 1280);
    EXPECT_EQ (fxSlotDestinationIndex (0, 0), 327);
}

TEST_F (MatrixTest, RefusedPairsStayRefused)
{
    EXPECT_FALSE (matrix->setRouteAmount ("lfo3", "lfo3-delay", 0.5f));
    EXPECT_EQ (matrix->getRouteAmount ("lfo3", "lfo3-delay"), 0.0f);
    expectNoChange (0, 0, 0);

    // A neighbouring LFO is accepted by the same call, which shows that the refusal came from the
    // pair and not from the names or the amount.
    EXPECT_TRUE (matrix->setRouteAmount ("lfo3", "lfo4-delay", 0.5f));
    EXPECT_EQ (matrix->getRouteAmount ("lfo3", "lfo4-delay"), 0.5f);
    expectNoChange (1, 1, 1);
}

TEST_F (MatrixTest, AmountsAreClampedAndUnchangedWritesCountNothing)
{
    struct Case
    {
        float amount;
        float stored;
    };

    // Amounts are limited to -1..1, and a value as close to zero as -3.0e-7 is stored as exactly
    // 0. Each row differs from the one before it, so the cell goes 0, 1, 0, -0.25, -1 and the four
    // writes make four revisions.
    const Case cases[] = { { 1.7f, 1.0f }, { -3.0e-7f, 0.0f }, { -0.25f, -0.25f }, { -4.0f, -1.0f } };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (matrix->setRouteAmount ("velocity", "osc1-level", c.amount));
        EXPECT_EQ (matrix->getRouteAmount ("velocity", "osc1-level"), c.stored) << c.amount;
    }

    const auto modulation = recorder.modulationRevision();
    const auto state = recorder.stateRevision();
    const int notifications = recorder.hostNotifications;
    EXPECT_EQ (modulation, 4u);

    EXPECT_TRUE (matrix->setRouteAmount ("velocity", "osc1-level", -1.0f));
    // This is within 5e-7 of the stored -1 and counts as equal. The write is accepted, but the
    // stored value and the counters stay as they were.
    EXPECT_TRUE (matrix->setRouteAmount ("velocity", "osc1-level", -0.9999995f));
    expectNoChange (modulation, state, notifications);

    EXPECT_FALSE (matrix->setRouteAmount ("velocity", "nope", 0.5f));
    // Source names are case-sensitive, so this is an unknown source.
    EXPECT_FALSE (matrix->setRouteAmount ("Velocity", "osc1-level", 0.5f));
    EXPECT_FALSE (matrix->setRouteAmount ("velocity", "osc1-level", nan));
    // An infinite amount is refused, not clamped to 1, and the old amount stays in place.
    EXPECT_FALSE (matrix->setRouteAmount ("velocity", "osc1-level", std::numeric_limits<float>::infinity()));
    EXPECT_EQ (matrix->getRouteAmount ("velocity", "osc1-level"), -1.0f);
    expectNoChange (modulation, state, notifications);
    EXPECT_EQ (matrix->getRouteAmount ("nope", "osc1-level"), 0.0f);
}

TEST_F (MatrixTest, TransfersAreClampedAndViaNeverPointsAtItsOwnSource)
{
    struct Case
    {
        RouteTransfer given, stored;
    };

    // The fields are minimum, maximum, curve and via source. The first three are limited to 0..1
    // one by one, so the last row ends with a minimum of 1 above a maximum of 0. A via index that
    // is out of range or names the route's own source becomes -1, which means none.
    const Case cases[] = {
        { { 0.2f, 0.8f, 0.3f, 4 }, { 0.2f, 0.8f, 0.3f, 4 } },
        { { 0.2f, 0.8f, 0.3f, 11 }, { 0.2f, 0.8f, 0.3f, -1 } }, // own source (velocity)
        { { 0.2f, 0.8f, 0.3f, 60 }, { 0.2f, 0.8f, 0.3f, -1 } },
        { { 1.5f, -1.0f, 7.0f, -4 }, { 1.0f, 0.0f, 1.0f, -1 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (matrix->setRouteTransfer ("velocity", "osc1-level", c.given));
        EXPECT_EQ (matrix->getRouteTransfer ("velocity", "osc1-level"), c.stored);
    }

    // Four writes but three changes: after cleaning, the third row equals what the second left
    // behind.
    EXPECT_EQ (recorder.modulationRevision(), 3u) << "via 60 gave the -1 already stored";
    EXPECT_EQ (matrix->getRouteAmount ("velocity", "osc1-level"), 0.0f) << "a transfer leaves the amount alone";
    EXPECT_EQ (matrix->countSourceRoutes ("velocity"), 0) << "a transfer on an empty cell is no route";

    // The comparison happens after cleaning: via 11 turns into -1 and the result matches the
    // stored transfer, so nothing is counted.
    EXPECT_TRUE (matrix->setRouteTransfer ("velocity", "osc1-level", { 1.0f, 0.0f, 1.0f, 11 }));
    expectNoChange (3, 3, 3);

    // One NaN field refuses the whole transfer; the other fields are not stored in part.
    EXPECT_FALSE (matrix->setRouteTransfer ("velocity", "osc1-level", { nan, 0.0f, 1.0f, -1 }));
    EXPECT_FALSE (matrix->setRouteTransfer ("nope", "osc1-level", {}));
    expectNoChange (3, 3, 3);

    // An unknown pair reads as the default transfer, the full range 0 to 1 with curve 0.5 and no
    // via, so the caller cannot tell it from an untouched cell.
    EXPECT_EQ (matrix->getRouteTransfer ("nope", "osc1-level"), (RouteTransfer { 0.0f, 1.0f, 0.5f, -1 }));

    // A refused pair may still carry a transfer; only its amount is refused.
    EXPECT_TRUE (matrix->setRouteTransfer ("lfo1", "lfo1-rate", { 0.1f, 0.9f, 0.5f, -1 }));
}

TEST_F (MatrixTest, BypassFlagsCountOnlyRealChanges)
{
    EXPECT_FALSE (matrix->setRouteBypassed ("lfo1", "cutoff-nope", true));
    // Clearing a flag that is already clear is accepted and returns true, but raises no counter.
    // Only an unknown name returns false.
    EXPECT_TRUE (matrix->setRouteBypassed ("lfo1", "filter1-cutoff", false));
    EXPECT_TRUE (matrix->setSourceBypassed ("lfo1", false));
    expectNoChange (0, 0, 0);

    EXPECT_TRUE (matrix->setRouteBypassed ("lfo1", "filter1-cutoff", true));
    EXPECT_TRUE (matrix->isRouteBypassed ("lfo1", "filter1-cutoff"));
    EXPECT_TRUE (matrix->setSourceBypassed ("lfo2", true));
    EXPECT_TRUE (matrix->isSourceBypassed ("lfo2"));
    // One route flag and one source flag changed, and each raises every counter once.
    expectNoChange (2, 2, 2);

    EXPECT_FALSE (matrix->setSourceBypassed ("nope", true));
    EXPECT_FALSE (matrix->isSourceBypassed ("nope"));
    EXPECT_FALSE (matrix->isRouteBypassed ("nope", "filter1-cutoff"));
    EXPECT_EQ (matrix->getSourceBypassList(), juce::StringArray ("lfo2"));
}

TEST_F (MatrixTest, SourceBypassListReplacesEveryFlagWithoutNotifying)
{
    matrix->setSourceBypassed ("macro3", true);
    const int notifications = recorder.hostNotifications;

    // Names are trimmed, and unknown or empty ones are dropped without failing the call. macro3 is
    // missing from the list, so its flag is cleared.
    EXPECT_TRUE (matrix->setSourceBypassList (juce::StringArray { "  lfo2 ", "no-such-source", "" }));
    EXPECT_EQ (matrix->getSourceBypassList(), juce::StringArray ("lfo2"));
    EXPECT_EQ (recorder.hostNotifications, notifications);
    // One revision came from setting macro3 and one from the list, although the list changed two
    // flags. The whole list counts as a single change.
    EXPECT_EQ (recorder.modulationRevision(), 2u);

    EXPECT_TRUE (matrix->setSourceBypassList (juce::StringArray { "lfo2" }));
    EXPECT_EQ (recorder.modulationRevision(), 2u) << "the same list changes nothing";

    // The list is stored as flags per source, so the order given by the caller is lost.
    matrix->setSourceBypassList (juce::StringArray { "lane4", "modenv1" });
    EXPECT_EQ (matrix->getSourceBypassList(), juce::StringArray ("modenv1", "lane4")) << "in source-table order";
}

TEST_F (MatrixTest, RouteCountsAndDestinations)
{
    matrix->setRouteAmount ("lfo2", "osc2-pitch", 0.5f);
    matrix->setRouteAmount ("lfo2", "pitch", -0.1f);
    matrix->setRouteAmount ("lfo2", "node16-curve", 1.0f);
    matrix->setRouteAmount ("lfo3", "pitch", 1.0f);

    // Source index 5 is lfo2. Its negative amount counts as a route like any other, and the lfo3
    // route to the same destination is not included.
    EXPECT_EQ (matrix->countSourceRoutes (5), 3);
    EXPECT_EQ (matrix->countSourceRoutes ("lfo2"), 3);
    // Destinations come back in ascending table order, not in the order they were set: pitch is 0,
    // osc2-pitch 5 and node16-curve 1366.
    EXPECT_EQ (matrix->getRouteDestinations (5), (std::vector<int> { 0, 5, 1366 }));
    EXPECT_EQ (matrix->countSourceRoutes (52), 0);
    EXPECT_EQ (matrix->countSourceRoutes (-1), 0);
    EXPECT_EQ (matrix->countSourceRoutes ("nope"), 0);
    EXPECT_TRUE (matrix->getRouteDestinations (99).empty());
}

TEST_F (MatrixTest, ReorderingSlotsMovesWholeCells)
{
    // Routes on slot 1 and slot 2 for two sources, and one on slot 3.
    const auto slot = [] (int s, int parameter) { return juce::String (modulationDestinations[fxSlotDestinationIndex (s, parameter)]); };
    matrix->setRouteAmount ("lfo1", slot (0, 3), 0.3f);
    matrix->setRouteTransfer ("lfo1", slot (0, 3), { 0.1f, 0.9f, 0.7f, 12 });
    matrix->setRouteBypassed ("lfo1", slot (0, 3), true);
    matrix->setRouteAmount ("macro1", slot (1, 158), -0.6f);
    matrix->setRouteAmount ("lane4", slot (2, 0), 0.9f);

    const auto before = recorder.modulationRevision();
    const std::int32_t identity[6] = { 0, 1, 2, 3, 4, 5 };
    // The array needs one entry for each of the six slots, counted from 0. Since no slot moves,
    // nothing is counted.
    matrix->reorderFxSlotRoutes (identity);
    EXPECT_EQ (recorder.modulationRevision(), before) << "the identity order moves nothing";

    const int notifications = recorder.hostNotifications;
    const std::int32_t swap[6] = { 1, 0, 2, 3, 4, 5 };
    matrix->reorderFxSlotRoutes (swap);
    EXPECT_EQ (recorder.modulationRevision(), before + 1) << "one bump for the whole move";
    EXPECT_EQ (recorder.hostNotifications, notifications + 1);

    EXPECT_EQ (matrix->getRouteAmount ("lfo1", slot (0, 3)), 0.0f);
    // Parameter 3 moves from destination 327 + 3 = 330 to 330 + 159 = 489. Amount, transfer and
    // bypass flag travel together; leaving one behind would attach it to whatever effect takes
    // over the slot.
    EXPECT_EQ (matrix->getRouteAmount ("lfo1", slot (1, 3)), 0.3f);
    EXPECT_EQ (matrix->getRouteTransfer ("lfo1", slot (1, 3)), (RouteTransfer { 0.1f, 0.9f, 0.7f, 12 }));
    EXPECT_TRUE (matrix->isRouteBypassed ("lfo1", slot (1, 3)));
    EXPECT_FALSE (matrix->isRouteBypassed ("lfo1", slot (0, 3)));
    // The cell that swapped places with it was untouched, so its defaults end up here.
    EXPECT_EQ (matrix->getRouteTransfer ("lfo1", slot (0, 3)), RouteTransfer());
    // The exchange works in the other direction as well, and up to the last parameter of the slot:
    // destination 644 moves to 485.
    EXPECT_EQ (matrix->getRouteAmount ("macro1", slot (0, 158)), -0.6f);
    EXPECT_EQ (matrix->getRouteAmount ("macro1", slot (1, 158)), 0.0f);
    EXPECT_EQ (matrix->getRouteAmount ("lane4", slot (2, 0)), 0.9f) << "slot 3 keeps its routes";
}

TEST_F (MatrixTest, PeaksAreReportedOnceThenTheCurrentValue)
{
    const int d = destinationIndex ("filter1-cutoff");
    matrix->globalModulation[(size_t) d].store (0.25f);
    matrix->displayVoiceModulation[(size_t) d].store (0.5f);
    matrix->modulationPeak[(size_t) d].store (0.9f);

    // The first call returns the stored peak and empties the slot. The second finds no peak and
    // falls back to the global plus the voice value, 0.25 + 0.5 = 0.75. Reading is therefore not
    // repeatable, and a second reader would miss the peak.
    EXPECT_EQ (matrix->takeModulationPeak (d), 0.9f);
    EXPECT_EQ (matrix->takeModulationPeak (d), 0.75f);
    EXPECT_EQ (matrix->getModulatedValue ("filter1-cutoff"), 0.75f);
    EXPECT_EQ (matrix->getModulatedValue ("nope"), 0.0f);
    // The last destination is 1366, so 1367 is one past the end and reads as 0.
    EXPECT_EQ (matrix->getModulatedValueAt (1367), 0.0f);
    EXPECT_EQ (matrix->takeModulationPeak (-1), 0.0f);
    // NaN marks a slot without a peak. Zero could not do so, because it is a valid modulation
    // value.
    EXPECT_TRUE (std::isnan (matrix->modulationPeak[0].load())) << "every slot starts empty";

    matrix->sourceValues[13].store (0.4f);
    EXPECT_EQ (matrix->getSourceValue ("modwheel"), 0.4f);
    EXPECT_EQ (matrix->getSourceValue ("nope"), 0.0f);
}

TEST_F (MatrixTest, ResetClearsEverythingWithoutARevision)
{
    matrix->setRouteAmount ("lfo1", "pitch", 0.5f);
    matrix->setRouteTransfer ("lfo1", "pitch", { 0.5f, 0.6f, 0.7f, 3 });
    matrix->setRouteBypassed ("lfo1", "pitch", true);
    matrix->setSourceBypassed ("arp", true);
    matrix->sourceValues[3].store (0.5f);
    const auto revision = recorder.modulationRevision();

    // The revision is left alone, so code that watches it does not learn of the reset from the
    // matrix.
    matrix->resetModulationMatrix();
    // Reads the cell by its flat index, which shows the stored fields directly: a transfer left
    // over under a zero amount would still be seen here.
    const auto values = matrix->cellValues (routeIndex ("lfo1", "pitch"));
    EXPECT_EQ (values.amount, 0.0f);
    EXPECT_EQ (values.min, 0.0f);
    EXPECT_EQ (values.max, 1.0f);
    EXPECT_EQ (values.curve, 0.5f);
    EXPECT_EQ (values.via, -1);
    EXPECT_FALSE (values.byp);
    EXPECT_TRUE (matrix->getSourceBypassList().isEmpty());
    EXPECT_EQ (matrix->sourceValues[3].load(), 0.0f);
    EXPECT_EQ (recorder.modulationRevision(), revision);
}

// The processor takes a new matrix as reset without resetting it: every cell
// and every source of a new matrix reads as those of a matrix reset after use.
TEST_F (MatrixTest, ANewMatrixReadsAsAResetOne)
{
    ModulationMatrix used (recorder.revisions, recorder.hooks);
    for (int s = 0; s < modulationSourceCount; ++s)
    {
        // Steps of 97 from a start of 0 to 6 touch 15 cells per source, spread over the table.
        // Results are not checked, since a refused pair may occur and just keeps its amount of 0.
        for (int d = s % 7; d < modulationDestinationCount; d += 97)
        {
            used.setRouteAmount (modulationSources[s], modulationDestinations[d], 0.5f);
            used.setRouteTransfer (modulationSources[s], modulationDestinations[d], { 0.5f, 0.6f, 0.7f, 3 });
            used.setRouteBypassed (modulationSources[s], modulationDestinations[d], true);
        }
        used.setSourceBypassed (modulationSources[s], true);
        used.sourceValues[(size_t) s].store (0.5f);
    }
    used.resetModulationMatrix();

    int differing = 0;
    // Compares every cell, not just the ones written above, so a reset that disturbed an untouched
    // cell would show as well. Counting gives one total instead of a message per cell.
    for (int i = 0; i < routeCellCount; ++i)
    {
        const auto fresh = matrix->cellValues (i);
        const auto reset = used.cellValues (i);
        differing += (fresh.amount != reset.amount || fresh.min != reset.min || fresh.max != reset.max
                      || fresh.curve != reset.curve || fresh.via != reset.via || fresh.byp != reset.byp)
                         ? 1
                         : 0;
    }
    EXPECT_EQ (differing, 0) << "cells of a new matrix that differ from a reset one";
    for (int s = 0; s < modulationSourceCount; ++s)
    {
        // The source flags and live values lie outside the cells, so they are compared on their
        // own.
        EXPECT_EQ (matrix->sourceBypass[(size_t) s].load(), used.sourceBypass[(size_t) s].load()) << s;
        EXPECT_EQ (matrix->sourceValues[(size_t) s].load(), used.sourceValues[(size_t) s].load()) << s;
    }
}
} // namespace brevalon
