// Loading the patch library: 5,000 sounds in 50 folders below the User shelf,
// each a real patch document of about the size a factory sound has (9 KB) or
// of a heavily edited sound (27 KB). "per_sound" is the load time per sound;
// the goal is a whole load under one second on one core.

#include "library/PatchStorage.h"
#include "platform/Platform.h"
#include "tests/support/RandomSound.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{
using namespace brevalon;

constexpr int folderCount = 50;
constexpr int soundsPerFolder = 100;

struct BenchLibrary
{
    juce::File documents;

    explicit BenchLibrary (int parameterEdits)
    {
        documents = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("brevalon-bench-library", "");
        documents.createDirectory();
        platform::testing::setDocumentsFolder (documents);
        patchstorage::factoryFolder().createDirectory();
        patchstorage::factoryFolder().getChildFile (".installed").replaceWithText (patchstorage::installedBankVersion());

        // A handful of distinct sounds, filed many times under their own names.
        std::vector<juce::String> patches;
        for (int v = 0; v < 8; ++v)
        {
            BrevalonProcessor processor;
            juce::Random random (v + 1);
            test::makeRandomSound (processor, random, parameterEdits, parameterEdits / 8);
            patches.push_back (processor.capturePatchXml());
        }

        const juce::StringArray tags { "Warm", "Bright", "Dark", "Wide", "Analog", "Digital", "Evolving", "Short" };
        for (int f = 0; f < folderCount; ++f)
        {
            for (int s = 0; s < soundsPerFolder; ++s)
            {
                PatchEntry entry;
                entry.bank = patchstorage::userShelf;
                entry.folder = "Folder " + juce::String (f + 1);
                entry.name = "Sound " + juce::String (f * soundsPerFolder + s + 1);
                entry.category = "Pad";
                entry.author = "Bench";
                entry.description = "A sound for measuring how long a load takes.";
                entry.rating = s % 6;
                entry.tags = { tags[s % tags.size()], tags[(s / 3) % tags.size()] };
                patchstorage::save (entry, patches[(size_t) (s % (int) patches.size())]);
            }
        }
    }

    // Runs at exit, after the platform layer's own statics may be gone, so it
    // only removes the files.
    ~BenchLibrary() { documents.deleteRecursively(); }
};

// Built once per size for the whole run (Google Benchmark calls the function
// more than once).
const BenchLibrary& benchLibrary (int parameterEdits)
{
    static std::map<int, std::unique_ptr<BenchLibrary>> libraries;
    auto& library = libraries[parameterEdits];
    if (library == nullptr)
        library = std::make_unique<BenchLibrary> (parameterEdits);
    platform::testing::setDocumentsFolder (library->documents);
    return *library;
}

void loadLibrary (benchmark::State& state)
{
    benchLibrary ((int) state.range (0));
    size_t sounds = 0;
    for (auto _ : state)
    {
        const auto loaded = patchstorage::load();
        sounds = loaded.sounds.size();
        benchmark::DoNotOptimize (sounds);
    }
    state.counters["sounds"] = (double) sounds;
    state.counters["per_sound"] = benchmark::Counter ((double) state.iterations() * (double) sounds,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// Argument: parameter edits per sound (120 gives about 9 KB of patch text, 400 about 27 KB).
BENCHMARK (loadLibrary)->Arg (120)->Arg (400)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
