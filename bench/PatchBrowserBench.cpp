// The patch browser with the 542 factory sounds and 5,000 user sounds.
//
// Filtering the patch browser's list as the user types: the 542 factory sounds
// and 5,000 user sounds, a needle of 1 to 10 letters (the range argument),
// with no filter tag or with one. Each iteration is one keystroke (the list
// filtered and sorted again); the goal is under 5 ms a keystroke.

#include "library/FactorySounds.h"
#include "library/PatchStorage.h"
#include "platform/Platform.h"
#include "ui/pages/browser/PatchBrowser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace
{
using namespace brevalon;

// A browser over an empty library on disk, filled in memory (no file is read).
struct BrowserBenchLibrary
{
    juce::File documents;
    std::unique_ptr<PatchBrowser> browser;

    BrowserBenchLibrary()
    {
        documents = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("brevalon-bench-browser", "");
        documents.createDirectory();
        platform::testing::setDocumentsFolder (documents);
        patchstorage::factoryFolder().createDirectory();
        patchstorage::factoryFolder().getChildFile (".installed").replaceWithText (patchstorage::installedBankVersion());
        browser = std::make_unique<PatchBrowser>();

        const juce::StringArray tags { "Warm", "Bright", "Dark", "Wide", "Analog", "Digital", "Evolving", "Short", "Metallic", "Soft" };
        const juce::StringArray authors { "Brevalon", "Ann Sound", "M. Kestrel", "You" };
        auto& sounds = browser->library.sounds;
        int n = 0;
        for (const auto& factory : patchstorage::bakedInFactorySounds())
        {
            PatchEntry e;
            e.name = factory.name;
            e.bank = patchstorage::factoryShelf;
            e.folder = factory.path.fromFirstOccurrenceOf ("/", false, false);
            e.category = e.folder;
            e.author = authors[n % authors.size()];
            e.tags = { tags[n % tags.size()], tags[(n / 3) % tags.size()], tags[(n / 7) % tags.size()] };
            e.rating = n % 6;
            sounds.push_back (e);
            ++n;
        }
        for (int s = 0; s < 5000; ++s, ++n)
        {
            PatchEntry e;
            e.name = "Sound " + juce::String (s + 1) + (s % 3 == 0 ? " Pad" : s % 3 == 1 ? " Lead" : " Bass");
            e.bank = patchstorage::userShelf;
            e.folder = "Folder " + juce::String (s / 100 + 1);
            e.category = s % 2 == 0 ? "Pad" : "Keys";
            e.author = authors[n % authors.size()];
            e.tags = { tags[s % tags.size()], tags[(s / 3) % tags.size()] };
            e.rating = s % 6;
            sounds.push_back (e);
        }
    }

    ~BrowserBenchLibrary()
    {
        browser.reset();
        platform::testing::setDocumentsFolder ({});
        documents.deleteRecursively();
    }
};

void applyFilterPerKeystroke (benchmark::State& state, bool withTag)
{
    const BrowserBenchLibrary library; // cheap next to the runs, and gone before the program's end
    auto& browser = *library.browser;
    const juce::String typed ("bright pad");
    const auto needle = typed.substring (0, (int) state.range (0));
    browser.filterTags.clear();
    if (withTag)
        browser.filterTags.add ("Warm");
    browser.searchField.setText (needle, false);
    for (auto _ : state)
    {
        browser.applyFilter();
        benchmark::DoNotOptimize (browser.visible.data());
    }
    state.counters["sounds"] = (double) browser.library.sounds.size();
    state.counters["listed"] = (double) browser.visible.size();
}

// One full paint of a 1000 x 600 browser over the whole library at a scale
// (the range argument in percent): a row selected, the loaded sound the last
// entry, so that finding it walks the library (once a paint). Goal: under 4 ms.
void BM_BrowserPaint (benchmark::State& state)
{
    const BrowserBenchLibrary library;
    auto& browser = *library.browser;
    browser.setSize (1000, 600);
    browser.applyFilter();
    browser.selectedRow = 3;
    browser.setLoadedSound (browser.library.sounds.back());
    const float scale = (float) state.range (0) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1000.0f * scale), juce::roundToInt (600.0f * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        browser.paint (g);
        benchmark::ClobberMemory();
    }
    state.counters["sounds"] = (double) browser.library.sounds.size();
}

// Renaming a tag that every sound wears, the 542 factory sounds and 5,000
// user sounds whose files are on disk: one rename there and one back per
// iteration. The files replaced per rename are reported: each user sound's
// file once, the factory notes once and tags.txt once.
void BM_BrowserRenameTagOnEverySound (benchmark::State& state)
{
    const BrowserBenchLibrary library;
    auto& browser = *library.browser;
    for (auto& sound : browser.library.sounds)
    {
        sound.tags.addIfNotAlreadyThere ("Everywhere");
        if (! sound.isFactory())
            patchstorage::save (sound, "<PARAMS/>");
    }
    browser.library.tags.add ("Everywhere");
    int writes = 0, renames = 0;
    for (auto _ : state)
    {
        const int before = patchstorage::filesWritten();
        browser.renameTag ("Everywhere", "Anywhere");
        browser.renameTag ("Anywhere", "Everywhere");
        writes += patchstorage::filesWritten() - before;
        renames += 2;
    }
    state.counters["sounds"] = (double) browser.library.sounds.size();
    state.counters["writes per rename"] = (double) writes / (double) std::max (renames, 1);
}

void BM_BrowserApplyFilter (benchmark::State& state) { applyFilterPerKeystroke (state, false); }
void BM_BrowserApplyFilterWithTag (benchmark::State& state) { applyFilterPerKeystroke (state, true); }
} // namespace

BENCHMARK (BM_BrowserApplyFilter)->DenseRange (1, 10, 3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BrowserApplyFilterWithTag)->DenseRange (1, 10, 3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BrowserPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BrowserRenameTagOnEverySound)->Iterations (2)->Unit (benchmark::kMillisecond);
