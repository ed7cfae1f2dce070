#include "app/standalone/WindowPlacement.h"

#include "ui/editor/BrevalonEditor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace brevalon::standalone
{
namespace
{
    constexpr double designAspect = (double) designWidth / (double) designHeight;
    static_assert (designWidth == BrevalonEditor::designWidth && designHeight == BrevalonEditor::designHeight);
    static_assert (smallestWidth == BrevalonEditor::minimumWidth && largestWidth == BrevalonEditor::maximumWidth,
                   "the window restores the sizes the editor takes");

    // A stored whole number, read strictly: JUCE's own reading wraps values that
    // overflow an int into arbitrary ones, and ignores trailing text.
    std::optional<std::int64_t> storedInt (const juce::PropertySet& settings, const char* key)
    {
        const std::string text = settings.getValue (key).trim().toStdString();
        std::int64_t value = 0;
        const auto* const end = text.data() + text.size();
        const auto [ptr, error] = std::from_chars (text.data(), end, value);
        if (text.empty() || error != std::errc() || ptr != end
            || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return value;
    }

    // Both keys of a pair, or nothing. A pair with an unreadable member is removed,
    // so that neither JUCE's window nor the editor reads half of it.
    std::optional<std::pair<std::int64_t, std::int64_t>> storedPair (juce::PropertySet& settings,
                                                                      const char* first, const char* second)
    {
        if (! settings.containsKey (first) || ! settings.containsKey (second))
            return std::nullopt;

        const auto a = storedInt (settings, first);
        const auto b = storedInt (settings, second);
        if (! a || ! b)
        {
            settings.removeValue (first);
            settings.removeValue (second);
            return std::nullopt;
        }
        return std::pair { *a, *b };
    }

    void store (juce::PropertySet& settings, const char* key, std::int64_t previous, std::int64_t value)
    {
        if (value != previous)
            settings.setValue (key, (int) value);
    }

    std::int64_t overlap (std::int64_t start, std::int64_t length, std::int64_t areaStart, std::int64_t areaLength)
    {
        return std::max<std::int64_t> (0, std::min (start + length, areaStart + areaLength) - std::max (start, areaStart));
    }

    // The display JUCE's window clamps a stored position into: the one whose whole
    // area overlaps the window most, the last one listed on a tie.
    const juce::Displays::Display& displayFor (const juce::Array<juce::Displays::Display>& displays,
                                               std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
    {
        const juce::Displays::Display* found = &displays.getReference (0);
        std::int64_t largest = -1;
        for (const auto& display : displays)
        {
            const auto& area = display.totalArea;
            const auto shared = overlap (x, w, area.getX(), area.getWidth()) * overlap (y, h, area.getY(), area.getHeight());
            if (shared >= largest)
            {
                largest = shared;
                found = &display;
            }
        }
        return *found;
    }

    const juce::Displays::Display& primaryDisplay (const juce::Array<juce::Displays::Display>& displays)
    {
        for (const auto& display : displays)
            if (display.isMain)
                return display;
        return displays.getReference (0);
    }

    std::int64_t heightForWidth (std::int64_t width)
    {
        return std::llround ((double) width * designHeight / designWidth);
    }
} // namespace

void keepStoredWindowOnScreen (juce::PropertySet& settings, const juce::Array<juce::Displays::Display>& displays)
{
    if (displays.isEmpty())
        return;

    // The size the editor will restore: only one with the design aspect counts.
    auto size = storedPair (settings, "windowWidth", "windowHeight");
    if (size && (size->first <= 0 || size->second <= 0
                 || std::abs ((double) size->first / (double) size->second - designAspect) >= 0.02))
        size.reset();

    auto position = storedPair (settings, "windowX", "windowY");
    if (position && (position->first == unsetPosition || position->second == unsetPosition))
        position.reset();

    std::int64_t editorWidth = size ? size->first : designWidth;
    std::int64_t editorHeight = size ? heightForWidth (size->first) : designHeight;

    const auto& display = position ? displayFor (displays, position->first, position->second,
                                                 editorWidth + frameWidth, editorHeight + frameHeight)
                                   : primaryDisplay (displays);
    const auto area = display.userArea;

    if (size)
    {
        // The widest editor of the design aspect that still fits the user area.
        const std::int64_t fitting = std::min<std::int64_t> (
            area.getWidth() - frameWidth,
            (std::int64_t) std::floor ((double) (area.getHeight() - frameHeight) * designWidth / designHeight));
        const auto widest = std::min<std::int64_t> (largestWidth, fitting);
        if (widest >= 1)
        {
            editorWidth = std::clamp<std::int64_t> (size->first, std::min<std::int64_t> (smallestWidth, widest), widest);
            editorHeight = heightForWidth (editorWidth);
            // The editor derives the height from the width itself; a size it
            // restores as it is stays untouched.
            if (editorWidth != size->first)
            {
                settings.setValue ("windowWidth", (int) editorWidth);
                settings.setValue ("windowHeight", (int) editorHeight);
            }
        }
    }

    if (position)
    {
        const auto clampInto = [] (std::int64_t value, std::int64_t start, std::int64_t length, std::int64_t extent)
        {
            return std::clamp (value, start, std::max (start, start + length - extent));
        };
        store (settings, "windowX", position->first,
               clampInto (position->first, area.getX(), area.getWidth(), editorWidth + frameWidth));
        store (settings, "windowY", position->second,
               clampInto (position->second, area.getY(), area.getHeight(), editorHeight + frameHeight));
    }
}
} // namespace brevalon::standalone
