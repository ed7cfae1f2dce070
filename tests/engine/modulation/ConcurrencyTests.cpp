// Stress tests of the hand-overs between the message thread and the audio
// thread. A writer thread edits as the editor and the state restore do while a
// reader thread reads as the audio callback does. Everything the writer stores
// derives from one generation number, so a torn read shows up as a mismatch.
// Run them under ThreadSanitizer too: the suites are named "Concurrency...".

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/GraphRender.h"
#include "engine/modulation/ModulationMatrix.h"
#include "engine/modulation/PatternHandover.h"

#include "StoreRecorder.h"
#include "TestParameterTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

namespace brevalon
{
namespace
{
constexpr float step = 1.0e-4f;

int generationOf (float value)
{
    return (int) std::lround (value / step);
}

const char* const routeSources[] = { "lfo1", "velocity", "macro4", "lane2" };
const char* const routeDestinations[] = { "filter1-cutoff", "pitch", "fx-slot6-drift-width", "node3-level" };
constexpr int routeCount = 4;

// Writes generation g into every field of every test route: transfer first, then
// amount, each call bumping the revision once.
void writeRoutes (ModulationMatrix& matrix, int g)
{
    for (int r = 0; r < routeCount; ++r)
    {
        const float v = (float) g * step;
        matrix.setRouteTransfer (routeSources[r], routeDestinations[r], { v, v, v, -1 });
        matrix.setRouteAmount (routeSources[r], routeDestinations[r], v);
    }
}

// Reads the test routes as the route compiler does (revision first, then the
// cells) and counts fields older than the revision promises or not a value the
// writer ever stored. baseRevision: the revision before generation 1 was
// written; none: check only the values.
long checkRoutes (const ModulationMatrix& matrix, std::optional<std::uint64_t> baseRevision, int generations)
{
    int promised = 0; // every route has all fields of at least this generation
    if (baseRevision.has_value())
    {
        const auto revision = matrix.revisions.modulationRevision.load (std::memory_order_acquire);
        promised = (int) ((revision - *baseRevision) / (2 * routeCount));
    }

    long bad = 0;

    for (int r = 0; r < routeCount; ++r)
    {
        const auto index = routeIndex (routeSources[r], routeDestinations[r]);
        const auto values = matrix.cellValues (index);

        for (const float field : { values.amount, values.min, values.max, values.curve })
        {
            const int generation = generationOf (field);
            if (generation < promised || generation > generations || std::abs (field - (float) generation * step) > 1.0e-9f)
                ++bad;
        }
    }

    return bad;
}
} // namespace

TEST (ConcurrencyRoutes, ARevisionAlwaysCoversEveryFieldStoredBeforeIt)
{
    test::StoreRecorder recorder;
    auto matrix = std::make_unique<ModulationMatrix> (recorder.revisions, recorder.hooks);
    writeRoutes (*matrix, 1);
    const auto base = recorder.modulationRevision() - 2 * routeCount;
    constexpr int generations = 4000;
    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        for (int g = 2; g <= generations; ++g)
        {
            writeRoutes (*matrix, g);
            if (g % 400 == 0)
                matrix->applyRouteList (matrix->captureRouteList()); // rewrites every cell, changes nothing
        }
        done.store (true);
    });

    long bad = 0, reads = 0;
    while (! done.load() || reads < 100)
    {
        bad += checkRoutes (*matrix, base, generations);
        ++reads;
    }

    writer.join();
    EXPECT_EQ (bad, 0);
    EXPECT_EQ (checkRoutes (*matrix, base, generations), 0);
    EXPECT_EQ (matrix->getRouteAmount ("lane2", "node3-level"), (float) generations * step);
}

TEST (ConcurrencyStores, AllHandOversAtOnce)
{
    test::StoreRecorder recorder;
    recorder.hooks.notifyHost = nullptr;
    recorder.hooks.writeEvent = nullptr;
    test::ParameterTree params ({});
    auto matrix = std::make_unique<ModulationMatrix> (recorder.revisions, recorder.hooks);
    auto curves = std::make_unique<CurveStore> (params.tree, *matrix, recorder.revisions);
    auto pattern = std::make_unique<PatternHandover> (recorder.revisions, recorder.hooks);
    auto graph = std::make_unique<GraphRenderBuffer>();
    constexpr int generations = 1500;
    std::atomic<bool> done { false };

    // Prepared before the race so the writer does nothing but hand over.
    std::vector<Graph> graphs (100);
    std::vector<std::vector<CurveNode>> shapes (100);
    std::vector<SequencerPattern> patterns (100);
    for (int g = 0; g < 100; ++g)
    {
        for (int from = 0; from < Graph::moduleCount && (int) graphs[(size_t) g].routes.size() <= g % 90; ++from)
            for (int to = 0; to < Graph::moduleCount && (int) graphs[(size_t) g].routes.size() <= g % 90; ++to)
                graphs[(size_t) g].add (from, to, (float) g / 100.0f);

        for (int i = 0; i <= g % 64; ++i)
            shapes[(size_t) g].push_back ({ (float) i / 64.0f, (float) g / 100.0f, 0.0f, -1 });

        for (int i = 0; i <= g * 7; ++i)
            patterns[(size_t) g].notes.push_back ({ g, 1 + i, 60, 0.5f });
    }

    writeRoutes (*matrix, 1);
    std::thread writer ([&]
    {
        for (int g = 2; g <= generations; ++g)
        {
            const auto k = (size_t) (g % 100);
            graph->publish (graphs[k]);
            curves->setLfoShape (g % 2, shapes[k]);
            pattern->setSequencerPattern (patterns[k], false);
            writeRoutes (*matrix, g);
        }
        done.store (true);
    });

    long torn = 0, blocks = 0;
    double checksum = 0.0;

    while (! done.load() || blocks < 100)
    {
        ++blocks;

        // The start of a block: one take of each hand-over.
        const auto& render = graph->acquire();
        curves->acquireForAudio();
        pattern->takePatternSnapshot();

        // Routes: the patterns bump the same revision, so only check the fields'
        // values here; the promise is tested on its own above.
        torn += checkRoutes (*matrix, std::nullopt, generations);

        for (int pass = 0; pass < 8 && render.count > 0; ++pass)
        {
            const int g = (int) std::lround (render.routes[0].amount * 100.0f);
            torn += render.count == 1 + g % 90 ? 0 : 1;
            for (int r = 0; r < render.count; ++r)
                torn += render.routes[(size_t) r].amount == render.routes[0].amount ? 0 : 1;
            checksum += render.hasRoute (13, 14) ? 1.0 : 0.0;
        }

        for (int pass = 0; pass < 8 * curvestore::lfoCount; ++pass)
        {
            const auto& curve = curves->audioLfoShape (pass % curvestore::lfoCount);
            if (curve.count == 0)
                continue;
            const int g = (int) std::lround (curve.nodes[0].level * 100.0f);
            torn += curve.count == 1 + g % 64 ? 0 : 1;
            for (int i = 0; i < curve.count; ++i)
                torn += curve.nodes[(size_t) i].level == curve.nodes[0].level ? 0 : 1;
            checksum += curves::evaluateNodes (curve.nodes.data(), curve.count, 0.3f, nullptr, nullptr);
        }

        const auto& block = pattern->audioSnapshot();
        if (block.noteCount > 0)
        {
            const int g = block.notes[0].start;
            torn += block.noteCount == 1 + g * 7 ? 0 : 1;
            for (int i = 0; i < block.noteCount; ++i)
                torn += block.notes[(size_t) i].start == g && block.notes[(size_t) i].len == 1 + i ? 0 : 1;
        }
    }

    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_TRUE (std::isfinite (checksum));
    EXPECT_EQ (pattern->sequence(), (std::uint64_t) generations - 1);
}
} // namespace brevalon
