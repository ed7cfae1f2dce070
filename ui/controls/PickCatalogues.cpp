/*
 * Builds the four grouped choice lists as StopSet values. Morph modes, noise types and shapes are
 * walked in index order and handed one at a time to a shared helper, which opens a group whenever
 * the heading changes. The waves follow a hand-made table of indices instead, and are then sorted
 * by name within a group and by heading across groups. The tables are constants built on first
 * use, and the item texts come from the engine's own name lists.
 */
#include "ui/controls/PickCatalogues.h"

#include "engine/modulation/Shapes.h"
#include "engine/params/ChoiceLists.h"
#include "engine/voice/dsp/NoiseGenerator.h"
#include "engine/wavetables/WaveCatalogue.h"

#include <algorithm>
#include <array>
#include <vector>

namespace brevalon
{
namespace
{
    // Adds the item under the heading, opening a group when the heading differs
    // from the last group's.
    void append (StopSet& catalogue, const juce::String& heading, const juce::String& item)
    {
        // Only the last group is compared, so items of one heading must arrive consecutively; a
        // heading that comes back later would open a second group with the same name.
        if (catalogue.groups.empty() || catalogue.groups.back().heading != heading)
            catalogue.groups.push_back ({ heading, {} });
        catalogue.groups.back().labels.add (item);
    }

    struct WaveGroup
    {
        const char* heading;
        std::vector<int> waves;
    };

    // Every wave index 0..72 once.
    const std::array<WaveGroup, 8>& waveGroups()
    {
        static const std::array<WaveGroup, 8> groups { {
            { "Basic Shapes", { 0, 1, 2, 3, 12, 13, 24, 25, 26 } },
            { "Keys", { 49, 63, 64, 65, 66, 67, 68 } },
            { "Shaped Waves", { 5, 6, 7, 9, 10, 11, 15, 40, 41, 42, 44, 45, 46, 57 } },
            { "Phase & FM", { 4, 8, 14, 27, 28, 29, 30, 31, 32, 33, 35, 51, 52, 53, 54, 58 } },
            { "Vocal", { 34, 36, 37, 38, 39, 55 } },
            { "Bells & Mallets", { 17, 18, 19, 20, 21, 22, 69 } },
            { "Strings & Winds", { 47, 48, 50 } },
            { "Textures", { 16, 23, 43, 56, 59, 60, 61, 62, 70, 71, 72 } },
        } };
        return groups;
    }

    // Both ends are inclusive, and the ranges run on without a gap from 0 to 34, so walking them
    // in table order keeps an item's position equal to its noise type.
    struct NoiseRange
    {
        const char* heading;
        int first, last;
    };

    const std::array<NoiseRange, 5>& noiseRanges()
    {
        static const std::array<NoiseRange, 5> ranges { {
            { "Coloured", 0, 5 },
            { "Percussive", 6, 15 },
            { "Environment", 16, 22 },
            { "Granular", 23, 28 },
            { "Deep", 29, 34 },
        } };
        return ranges;
    }
} // namespace

StopSet morphCatalogue()
{
    StopSet catalogue { "MORPH", {} };
    for (int mode = 0; mode < morphModeNameCount; ++mode)
    {
        // Modes 0 to 9 are Phase, 10 to 13 Distortion, 14 to 17 Modulation and from 18 on
        // Harmonic; a mode inserted in the middle shifts these bounds.
        const char* heading = mode <= 9 ? "Phase" : mode <= 13 ? "Distortion" : mode <= 17 ? "Modulation" : "Harmonic";
        append (catalogue, heading, morphModeChoiceNames[mode]);
    }
    return catalogue;
}

StopSet wavetableCatalogue()
{
    StopSet catalogue { "WAVETABLE", {} };
    for (const auto& group : waveGroups())
    {
        StopGroup g { group.heading, {} };
        for (int wave : group.waves)
            g.labels.add (juce::String::fromUTF8 (waveDisplayNames[(std::size_t) wave]));
        // Natural order compares runs of digits as numbers, so a name ending in 2 comes before the
        // same name ending in 10.
        g.labels.sortNatural();
        catalogue.groups.push_back (std::move (g));
    }
    // Headings in plain code-point order.
    std::sort (catalogue.groups.begin(), catalogue.groups.end(),
               [] (const StopGroup& a, const StopGroup& b) { return a.heading.compare (b.heading) < 0; });
    return catalogue;
}

StopSet noiseCatalogue()
{
    StopSet catalogue { "NOISE", {} };
    for (const auto& range : noiseRanges())
        for (int type = range.first; type <= range.last; ++type)
            append (catalogue, range.heading, noiseTypeNames[(std::size_t) type]);
    return catalogue;
}

StopSet shapeCatalogue()
{
    StopSet catalogue { shapes::catalogueTitle, {} };
    for (int shape = 0; shape < shapes::count; ++shape)
        append (catalogue, shapes::group (shape), juce::String::fromUTF8 (shapes::name (shape)));
    return catalogue;
}
} // namespace brevalon
