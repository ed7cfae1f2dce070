/*
 * Holds one constant table of modulation sources and answers each query by reading its rows from
 * the top. The table is fixed at compile time and never written, so the row pointers that begin,
 * end and find return stay valid for the life of the program. The two strip queries filter the
 * same rows in the same order, so entry n of stripRows and entry n of stripTags describe the same
 * source.
 */
#include "ui/editor/SourceCatalogue.h"

#include "ui/lookandfeel/ComponentProps.h"

#include <array>

namespace brevalon::sources
{
namespace
{
    // Drawer tabs: 0 "MOD SOURCES", 2 "FX", 3 "PATTERN", 4 "ROUTING", 5 "VOICE".
    constexpr std::array<SourceInfo, 52> catalogue { {
        { "lfo1", "L1", "LFO 1", 0, true },
        { "lfo2", "L2", "LFO 2", 0, true },
        { "lfo3", "L3", "LFO 3", 0, true },
        { "lfo4", "L4", "LFO 4", 0, true },
        { "lfo5", "L5", "LFO 5", 0, true },
        { "lfo6", "L6", "LFO 6", 0, true },
        { "modenv1", "E1", "Envelope 1", 0, true },
        { "modenv2", "E2", "Envelope 2", 0, true },
        { "modenv3", "E3", "Envelope 3", 0, true },
        { "modenv4", "E4", "Envelope 4", 0, true },
        { "modenv5", "E5", "Envelope 5", 0, true },
        { "modenv6", "E6", "Envelope 6", 0, true },
        { "modenv7", "E7", "Envelope 7", 0, true },
        { "modenv8", "E8", "Envelope 8", 0, true },
        { "arp", "AR", "Arpeggiator", 3, true },
        { "sequencer", "SQ", "Sequencer", 3, true },
        { "velocity", "VE", "Velocity", 4, true },
        { "external", "XT", "External Input", 2, true },
        { "modwheel", "MW", "Mod Wheel", 4, true },
        { "aftertouch", "AT", "Aftertouch", 4, true },
        { "expression", "EX", "Expression", 4, true },
        { "voice-random", "RV", "Voice Random", 4, true },
        { "macro1", "M1", "Macro 1", 4, false },
        { "macro2", "M2", "Macro 2", 4, false },
        { "macro3", "M3", "Macro 3", 4, false },
        { "macro4", "M4", "Macro 4", 4, false },
        { "macro5", "M5", "Macro 5", 4, false },
        { "macro6", "M6", "Macro 6", 4, false },
        { "macro7", "M7", "Macro 7", 4, false },
        { "macro8", "M8", "Macro 8", 4, false },
        { "cc1", "K1", "MIDI CC 1", 4, true },
        { "cc2", "K2", "MIDI CC 2", 4, true },
        { "cc3", "K3", "MIDI CC 3", 4, true },
        { "cc4", "K4", "MIDI CC 4", 4, true },
        { "track1", "T1", "Key Tracker 1", 5, true },
        { "track2", "T2", "Key Tracker 2", 5, true },
        { "track3", "T3", "Key Tracker 3", 5, true },
        { "track4", "T4", "Key Tracker 4", 5, true },
        { "env-filter1", "F1", "Filter 1 Envelope", 0, true },
        { "env-filter2", "F2", "Filter 2 Envelope", 0, true },
        { "env-filter3", "F3", "Filter 3 Envelope", 0, true },
        { "env-noise1", "N1", "Noise 1 Envelope", 0, false },
        { "env-noise2", "N2", "Noise 2 Envelope", 0, false },
        { "env-noise3", "N3", "Noise 3 Envelope", 0, false },
        { "env-osc1", "O1", "Osc 1 Envelope", 0, true },
        { "env-osc2", "O2", "Osc 2 Envelope", 0, true },
        { "env-osc3", "O3", "Osc 3 Envelope", 0, true },
        { "env-sub", "SB", "Sub Envelope", 0, true },
        { "lane1", "P1", "Lane 1", 3, true },
        { "lane2", "P2", "Lane 2", 3, true },
        { "lane3", "P3", "Lane 3", 3, true },
        { "lane4", "P4", "Lane 4", 3, true },
    } };
} // namespace

// The range runs over the array's declared size, so that size has to equal the number of rows
// typed: a larger one would append rows whose strings are null.
const SourceInfo* begin() { return catalogue.data(); }
const SourceInfo* end() { return catalogue.data() + catalogue.size(); }
int size() { return (int) catalogue.size(); }

// A linear search with an exact, case-sensitive match: "lfo1" finds the first row, "LFO1" finds
// nothing. The pointer refers to the table itself, so a caller must not delete it.
const SourceInfo* find (const juce::String& id)
{
    for (const auto& row : catalogue)
        if (id == row.id)
            return &row;
    return nullptr;
}

// Copies the rows whose inStrip is set, 41 of the 52: the eight macros and the three noise
// envelopes are left out. The copies still point at the table's string literals.
std::vector<SourceInfo> stripRows()
{
    std::vector<SourceInfo> rows;
    for (const auto& row : catalogue)
        if (row.inStrip)
            rows.push_back (row);
    return rows;
}

std::vector<std::pair<int, juce::String>> stripTags()
{
    std::vector<std::pair<int, juce::String>> tags;
    // The number in each pair comes from modSourceIndex, not from the position in the strip,
    // because the table is ordered for display.
    for (const auto& row : catalogue)
        if (row.inStrip)
            tags.emplace_back (modSourceIndex (row.id), juce::String (row.tag));
    return tags;
}
} // namespace brevalon::sources
