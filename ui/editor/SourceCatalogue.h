#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

// The modulation sources as the drawer shows them: a two-letter tag, a display
// name, the drawer tab where the source is edited and whether the source strip
// shows it. The catalogue's order is the strip's, not the source index order.
namespace brevalon
{
struct SourceInfo
{
    const char* id;
    const char* tag;
    const char* name;
    std::int32_t homeTab;
    bool inStrip;
};

namespace sources
{
    const SourceInfo* begin();
    const SourceInfo* end();
    int size();

    // The catalogue row of a source id, null when none has it.
    const SourceInfo* find (const juce::String& id);

    // The rows the strip shows, in catalogue order.
    std::vector<SourceInfo> stripRows();
    // For the strip rows in catalogue order: (source index, tag).
    std::vector<std::pair<int, juce::String>> stripTags();
} // namespace sources
} // namespace brevalon
