/*
 * Tests how the modulation matrix turns its cells into a JSON-like list of routes and back.
 * applyRouteList starts from cleared cells, reads the elements in order, skips those it cannot use
 * and reports at most one change for the whole list. captureRouteList does the reverse and leaves
 * out what equals the defaults. Tests build lists with small helpers, apply them and then look at
 * single cells, at the recorded events and at the revision counters. The last test captures the
 * matrix together with the pattern and the waveform names.
 */
#include "engine/modulation/ModulationMatrix.h"
#include "library/SequencerPattern.h"

#include "StoreRecorder.h"

#include <gtest/gtest.h>

#include <limits>

namespace brevalon
{
namespace
{
// The var takes over the new object by reference counting, so nothing has to delete it. Properties
// keep the order in which they are given.
juce::var route (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        object->setProperty (key, value);
    return juce::var (object);
}

juce::var list (std::initializer_list<juce::var> routes)
{
    return juce::var (juce::Array<juce::var> (routes));
}

// Returns the keys in stored order, so comparisons with it check the order of writing as well as
// the set of keys. The argument must hold an object, because the pointer is used without a test.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    for (const auto& property : object.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    return keys;
}

class RouteListTest : public ::testing::Test
{
protected:
    test::StoreRecorder recorder;
    std::unique_ptr<ModulationMatrix> matrix = std::make_unique<ModulationMatrix> (recorder.revisions, recorder.hooks);

    // Reads the cell itself, so a test can see what was stored even where no amount makes it a
    // route.
    RouteCellValues cellOf (const char* source, const char* destination) const
    {
        return matrix->cellValues (routeIndex (source, destination));
    }

    // Checks the name and type of the event before returning its route count. The index is not
    // checked, so callers first assert how many events there are.
    int reportedRoutes (size_t event) const
    {
        EXPECT_EQ (recorder.eventNames[event], "structured-state");
        EXPECT_EQ (recorder.events[event]["type"].toString(), "modulation-matrix");
        return (int) recorder.events[event]["routes"];
    }
};
} // namespace

TEST_F (RouteListTest, RefusedAndMalformedElementsAreSkipped)
{
    // The elements fail for different reasons: a refused pair, an unknown source, a missing
    // destination, and two values that are no objects. The call still returns true, because that
    // result tells only whether the value was a list.
    EXPECT_TRUE (matrix->applyRouteList (list ({ route ({ { "source", "lfo1" }, { "dest", "lfo1-rate" }, { "amount", 0.5 } }),
                                                 route ({ { "source", "nope" }, { "dest", "pitch" }, { "amount", 0.5 } }),
                                                 route ({ { "source", "lfo1" }, { "amount", 0.5 } }),
                                                 juce::var (3), juce::var ("text") })));

    EXPECT_EQ (matrix->countSourceRoutes ("lfo1"), 0);
    EXPECT_TRUE (recorder.events.empty()) << "the matrix was empty and stays empty";
    EXPECT_EQ (recorder.modulationRevision(), 0u);
    EXPECT_EQ (recorder.hostNotifications, 0);

    // A single route without a surrounding array is refused as a whole, and so is an empty var.
    EXPECT_FALSE (matrix->applyRouteList (juce::var (route ({ { "source", "lfo1" } }))));
    EXPECT_FALSE (matrix->applyRouteList (juce::var()));
}

TEST_F (RouteListTest, ValuesAreClampedAndAbsentTransferPartsTakeDefaults)
{
    // One list covers a case per source. The amount 2 is cut to 1, an amount of -0.0000005 becomes
    // exactly 0, and -0.5 stays because amounts may be negative. Transfer parts are limited to
    // 0..1, so min -1 becomes 0 and curve 3 becomes 1.
    matrix->applyRouteList (list ({
        route ({ { "source", "lfo1" }, { "dest", "pitch" }, { "amount", 2 } }),
        route ({ { "source", "lfo2" }, { "dest", "pitch" }, { "amount", -0.0000005 } }),
        route ({ { "source", "lfo3" }, { "dest", "pitch" }, { "amount", 0.5 }, { "max", 0.5 } }),
        route ({ { "source", "lfo4" }, { "dest", "pitch" }, { "amount", -0.5 }, { "min", -1 }, { "curve", 3 }, { "byp", true } }),
        route ({ { "source", "lfo5" }, { "dest", "pitch" }, { "amount", 0.5 }, { "via", "lfo5" } }),
        route ({ { "source", "lfo6" }, { "dest", "pitch" }, { "amount", 0.5 }, { "via", "nope" } }),
    }));

    EXPECT_EQ (cellOf ("lfo1", "pitch").amount, 1.0f);
    EXPECT_EQ (cellOf ("lfo2", "pitch").amount, 0.0f);

    const auto onlyMax = cellOf ("lfo3", "pitch");
    EXPECT_EQ (onlyMax.min, 0.0f);
    EXPECT_EQ (onlyMax.max, 0.5f);
    EXPECT_EQ (onlyMax.curve, 0.5f);

    const auto clamped = cellOf ("lfo4", "pitch");
    EXPECT_EQ (clamped.min, 0.0f);
    EXPECT_EQ (clamped.max, 1.0f);
    EXPECT_EQ (clamped.curve, 1.0f);
    EXPECT_TRUE (clamped.byp);

    EXPECT_EQ (cellOf ("lfo5", "pitch").via, modulationIndex ("lfo5", modulationSources)) << "kept, unlike setRouteTransfer";
    EXPECT_EQ (cellOf ("lfo6", "pitch").via, -1);
    EXPECT_EQ (cellOf ("lfo6", "pitch").amount, 0.5f) << "an unknown via still applies the route";

    ASSERT_EQ (recorder.events.size(), 1u);
    // Six routes were given and lfo2 ended at zero, which leaves 5. The list as a whole raises
    // each revision by one and does not notify the host.
    EXPECT_EQ (reportedRoutes (0), 5) << "the tiny amount does not count";
    EXPECT_EQ (recorder.modulationRevision(), 1u);
    EXPECT_EQ (recorder.stateRevision(), 1u);
    EXPECT_EQ (recorder.hostNotifications, 0);
}

TEST_F (RouteListTest, NumbersThatAreNotFiniteCountAsMissing)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Text goes through the same conversion to a number, so "inf" and "nan" must be caught after
    // converting, not by the type of the value.
    matrix->applyRouteList (list ({
        route ({ { "source", "lfo1" }, { "dest", "pitch" }, { "amount", std::numeric_limits<double>::quiet_NaN() } }),
        route ({ { "source", "lfo2" }, { "dest", "pitch" }, { "amount", "inf" } }),
        route ({ { "source", "lfo3" }, { "dest", "pitch" }, { "amount", 0.5 }, { "min", inf }, { "max", "nan" }, { "curve", -inf } }),
        route ({ { "source", "lfo4" }, { "dest", "pitch" }, { "amount", 0.5 }, { "min", "nan" }, { "max", 0.25 } }),
    }));

    EXPECT_EQ (cellOf ("lfo1", "pitch").amount, 0.0f);
    EXPECT_EQ (cellOf ("lfo2", "pitch").amount, 0.0f);

    // With none of its three transfer parts usable, the route gets the defaults 0, 1 and 0.5, as
    // if they had not been given.
    const auto noTransfer = cellOf ("lfo3", "pitch");
    EXPECT_EQ (noTransfer.amount, 0.5f);
    EXPECT_EQ (noTransfer.min, 0.0f);
    EXPECT_EQ (noTransfer.max, 1.0f);
    EXPECT_EQ (noTransfer.curve, 0.5f);

    const auto partial = cellOf ("lfo4", "pitch");
    EXPECT_EQ (partial.min, 0.0f);
    EXPECT_EQ (partial.max, 0.25f);
}

TEST_F (RouteListTest, LaterElementsOverwriteEarlierOnes)
{
    matrix->applyRouteList (list ({
        route ({ { "source", "arp" }, { "dest", "pitch" }, { "amount", 0.5 }, { "via", "lfo1" }, { "min", 0.2 }, { "byp", true } }),
        route ({ { "source", "arp" }, { "dest", "pitch" }, { "amount", -0.25 } }),
    }));

    const auto cell = cellOf ("arp", "pitch");
    EXPECT_EQ (cell.amount, -0.25f);
    // The bypass flag behaves differently from via and min: an element without "byp" switches it
    // off.
    EXPECT_FALSE (cell.byp);
    // 4 is the index of lfo1, stored by the first element.
    EXPECT_EQ (cell.via, 4) << "via and transfer stay when the later element does not carry them";
    EXPECT_EQ (cell.min, 0.2f);
}

TEST_F (RouteListTest, CaptureWritesOnlyWhatDiffersFromTheDefaults)
{
    // The routes are set in another order than the expected one, so the result shows that capture
    // follows the cells and not the calls. The amounts are exact in binary, which allows comparing
    // them as doubles with no tolerance.
    matrix->setRouteAmount ("velocity", "osc1-level", 0.75f);
    matrix->setRouteAmount ("lfo2", "pitch", -0.5f);
    matrix->setRouteBypassed ("lfo2", "pitch", true);
    matrix->setRouteAmount ("macro1", "filter1-cutoff", 0.125f);
    matrix->setRouteTransfer ("macro1", "filter1-cutoff", { 0.0f, 1.0f, 0.25f, 13 });
    matrix->setRouteTransfer ("arp", "pitch", { 0.5f, 0.5f, 0.5f, 3 }); // no amount: not a route

    const auto routes = matrix->captureRouteList();
    ASSERT_TRUE (routes.isArray());
    ASSERT_EQ (routes.size(), 3);

    // Cell order: source 0..51, then destination.
    EXPECT_EQ (routes[0]["source"].toString(), "lfo2");
    EXPECT_EQ (keysOf (routes[0]), juce::StringArray ({ "source", "dest", "amount", "byp" }));
    EXPECT_TRUE ((bool) routes[0]["byp"]);

    EXPECT_EQ (routes[1]["source"].toString(), "velocity");
    EXPECT_EQ (keysOf (routes[1]), juce::StringArray ({ "source", "dest", "amount" }));
    EXPECT_EQ ((double) routes[1]["amount"], 0.75);

    EXPECT_EQ (routes[2]["dest"].toString(), "filter1-cutoff");
    // Only the curve differs from its default here, yet min and max are written as well: the three
    // transfer parts go together. via is written by name, so index 13 becomes "modwheel".
    EXPECT_EQ (keysOf (routes[2]), juce::StringArray ({ "source", "dest", "amount", "min", "max", "curve", "via" }));
    EXPECT_EQ (routes[2]["via"].toString(), "modwheel");
    EXPECT_EQ ((double) routes[2]["curve"], 0.25);
}

TEST_F (RouteListTest, CaptureThenApplyReproducesTheRoutes)
{
    matrix->setRouteAmount ("lfo6", "fx-slot2-delay-time", 0.3f);
    matrix->setRouteTransfer ("lfo6", "fx-slot2-delay-time", { 0.1f, 0.7f, 0.9f, 47 });
    matrix->setRouteAmount ("lane4", "node16-curve", -1.0f);
    matrix->setRouteBypassed ("lane4", "node16-curve", true);

    const auto captured = matrix->captureRouteList();
    // Taken after the setters so that it measures the apply alone. The setters have written no
    // events either, which is why the recorder must still be empty.
    const auto revision = recorder.modulationRevision();
    EXPECT_TRUE (matrix->applyRouteList (captured));
    EXPECT_TRUE (recorder.events.empty()) << "nothing changed";
    EXPECT_EQ (recorder.modulationRevision(), revision);
    EXPECT_EQ (matrix->getRouteTransfer ("lfo6", "fx-slot2-delay-time"), (RouteTransfer { 0.1f, 0.7f, 0.9f, 47 }));
    EXPECT_TRUE (matrix->isRouteBypassed ("lane4", "node16-curve"));

    // A transfer on a cell without amount is not captured, so it comes back reset.
    matrix->setRouteTransfer ("arp", "pitch", { 0.5f, 0.5f, 0.5f, 3 });
    // Captured and applied at once, the list still counts as a change: the apply resets the cell
    // that the list leaves out. The event reports the 2 routes that remain.
    matrix->applyRouteList (matrix->captureRouteList());
    EXPECT_EQ (matrix->getRouteTransfer ("arp", "pitch"), RouteTransfer());
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_EQ (reportedRoutes (0), 2);
}

TEST_F (RouteListTest, AnEmptyListClearsTheMatrix)
{
    matrix->setRouteAmount ("lfo1", "pitch", 0.5f);
    // Set before the clearing so that the test can tell cells, which the list replaces, from the
    // flag of the source, which it leaves alone.
    matrix->setSourceBypassed ("lfo1", true);
    matrix->applyRouteList (list ({}));

    EXPECT_EQ (matrix->countSourceRoutes ("lfo1"), 0);
    EXPECT_TRUE (matrix->isSourceBypassed ("lfo1")) << "source bypass flags are not part of the route list";
    ASSERT_EQ (recorder.events.size(), 1u);
    EXPECT_EQ (reportedRoutes (0), 0);
}

TEST_F (RouteListTest, ModulationStateHoldsRoutesPatternAndWaves)
{
    matrix->setRouteAmount ("lfo1", "pitch", 0.5f);
    SequencerPattern pattern;
    pattern.notes.push_back ({ 0, 1260, 60, 0.5f });

    // The wave indices are limited before the callback sees them: -3 becomes 0, 5 stays and 80
    // becomes 72. The callback builds its name from the index, which makes the limited value
    // visible.
    const auto state = captureModulationState (*matrix, pattern, { -3, 5, 80 },
                                               [] (int index) { return "wave" + juce::String (index); });

    EXPECT_EQ (keysOf (state), juce::StringArray ({ "matrix", "sequence", "waveforms" }));
    EXPECT_EQ (state["matrix"].size(), 1);
    EXPECT_EQ (state["sequence"]["notes"].size(), 1);
    EXPECT_EQ (state["waveforms"]["osc1"].toString(), "wave0");
    EXPECT_EQ (state["waveforms"]["osc2"].toString(), "wave5");
    EXPECT_EQ (state["waveforms"]["osc3"].toString(), "wave72");
}
} // namespace brevalon
