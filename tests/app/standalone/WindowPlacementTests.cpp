#include "app/standalone/WindowPlacement.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon::standalone;

juce::Displays::Display display (juce::Rectangle<int> total, juce::Rectangle<int> user, bool isMain)
{
    juce::Displays::Display d;
    d.totalArea = total;
    d.userArea = user;
    d.isMain = isMain;
    return d;
}

// One 1920 x 1080 screen with a 40 px panel at the bottom, and a second screen of
// 1280 x 1024 to its right.
juce::Array<juce::Displays::Display> twoScreens()
{
    return { display ({ 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, true),
             display ({ 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 }, false) };
}

struct Stored
{
    juce::String x, y, width, height;
};

// The stored keys after the start-up has made them safe ("" for a missing key).
Stored afterStart (const Stored& before, const juce::Array<juce::Displays::Display>& displays = twoScreens())
{
    juce::PropertySet settings;
    const auto put = [&] (const char* key, const juce::String& value)
    {
        if (value.isNotEmpty())
            settings.setValue (key, value);
    };
    put ("windowX", before.x);
    put ("windowY", before.y);
    put ("windowWidth", before.width);
    put ("windowHeight", before.height);

    keepStoredWindowOnScreen (settings, displays);

    const auto get = [&] (const char* key) { return settings.containsKey (key) ? settings.getValue (key) : juce::String(); };
    return { get ("windowX"), get ("windowY"), get ("windowWidth"), get ("windowHeight") };
}

void expectStored (const Stored& actual, const Stored& expected)
{
    EXPECT_EQ (actual.x, expected.x);
    EXPECT_EQ (actual.y, expected.y);
    EXPECT_EQ (actual.width, expected.width);
    EXPECT_EQ (actual.height, expected.height);
}

TEST (StoredWindowPlacement, APositionOnScreenAndASizeThatFitsStayAsTheyAre)
{
    expectStored (afterStart ({ "123", "77", "1545", "920" }), { "123", "77", "1545", "920" });
    expectStored (afterStart ({ "1950", "10", "", "" }), { "1950", "10", "", "" });
    // Nothing stored, or the centring value: JUCE's window centres itself.
    expectStored (afterStart ({}), {});
    expectStored (afterStart ({ "-100", "5000", "", "" }), { "-100", "5000", "", "" });
    expectStored (afterStart ({ "123", "", "", "" }), { "123", "", "", "" });
}

TEST (StoredWindowPlacement, APositionOffEveryScreenComesBackInsideTheUserArea)
{
    // Partly off the bottom left of the first screen: into its user area, above
    // the panel, with room for the design-size window.
    expectStored (afterStart ({ "-600", "900", "", "" }), { "0", juce::String (1040 - designHeight - frameHeight), "", "" });
    // Half across the right edge of the second screen: pulled in on that screen.
    expectStored (afterStart ({ "3000", "100", "", "" }), { juce::String (3200 - designWidth - frameWidth), "100", "", "" });
    // Overlapping no screen at all: the last screen listed, as JUCE picks it.
    expectStored (afterStart ({ "100000", "-100000", "", "" }), { juce::String (3200 - designWidth - frameWidth), "0", "", "" });
    // The extremes of int, which overflow the window's own rectangle arithmetic.
    expectStored (afterStart ({ "2147483647", "-2147483648", "", "" }), { juce::String (3200 - designWidth - frameWidth), "0", "", "" });
}

TEST (StoredWindowPlacement, ValuesThatAreNotWholeNumbersAreDroppedWithTheirPartner)
{
    for (const auto* bad : { "abc", "12abc", "1e3", "99999999999", "-2147483649", "1.5", " " })
    {
        SCOPED_TRACE (bad);
        expectStored (afterStart ({ bad, "77", "1545", "920" }), { "", "", "1545", "920" });
        expectStored (afterStart ({ "123", "77", "1545", bad }), { "123", "77", "", "" });
    }
}

TEST (StoredWindowPlacement, ASizeOfTheDesignAspectIsKeptWithinTheEditorsLimitsAndTheScreen)
{
    // 100 000 wide: limited by the first screen's user area (1040 - frame high).
    const int fittingWidth = (int) std::floor ((1040.0 - frameHeight) * designWidth / designHeight);
    const int fittingHeight = (int) std::lround (fittingWidth * (double) designHeight / designWidth);
    expectStored (afterStart ({ "", "", "100000", "59547" }), { "", "", juce::String (fittingWidth), juce::String (fittingHeight) });

    // On a large screen the editor's own largest size is the limit, and any
    // size the editor takes up to it stays as it was left.
    const juce::Array<juce::Displays::Display> large { display ({ 0, 0, 6000, 4000 }, { 0, 0, 6000, 4000 }, true) };
    expectStored (afterStart ({ "", "", "100000", "59547" }, large), { "", "", juce::String (largestWidth), "2944" });
    expectStored (afterStart ({ "", "", "4944", "2944" }, large), { "", "", "4944", "2944" });
    expectStored (afterStart ({ "", "", "3000", "1786" }, large), { "", "", "3000", "1786" });

    // Down to the editor's smallest size a size stays; below it, it is raised.
    expectStored (afterStart ({ "", "", "618", "368" }), { "", "", "618", "368" });
    expectStored (afterStart ({ "", "", "900", "536" }), { "", "", "900", "536" });
    expectStored (afterStart ({ "", "", "500", "298" }), { "", "", juce::String (smallestWidth), "368" });
    expectStored (afterStart ({ "", "", "1", "1" }), { "", "", "1", "1" }); // not the design aspect: the editor ignores it

    // A screen smaller than the design size: the screen wins.
    const juce::Array<juce::Displays::Display> small { display ({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 }, true) };
    expectStored (afterStart ({ "", "", "1545", "920" }, small), { "", "", juce::String (1024 - frameWidth), juce::String (std::lround ((1024 - frameWidth) * 736.0 / 1236.0)) });

    // Sizes the editor ignores anyway (other aspect, zero, negative) stay untouched.
    expectStored (afterStart ({ "", "", "1400", "700" }), { "", "", "1400", "700" });
    expectStored (afterStart ({ "", "", "0", "0" }), { "", "", "0", "0" });
    expectStored (afterStart ({ "", "", "-1545", "-920" }), { "", "", "-1545", "-920" });
}

TEST (StoredWindowPlacement, TheStoredSizeDecidesHowFarInTheWindowIsMoved)
{
    // A 2000-wide editor on the second screen (1280 wide) is limited to that screen
    // and placed at its left edge.
    const int width = 1280 - frameWidth;
    expectStored (afterStart ({ "2500", "0", "2000", "1191" }),
                  { "1920", "0", juce::String (width), juce::String (std::lround (width * 736.0 / 1236.0)) });
    // The same size at a position well inside the first screen moves it just
    // enough to fit.
    const int fitting = (int) std::floor ((1040.0 - frameHeight) * designWidth / designHeight);
    expectStored (afterStart ({ "400", "300", "2000", "1191" }),
                  { juce::String (1920 - fitting - frameWidth), "0", juce::String (fitting),
                    juce::String (std::lround (fitting * 736.0 / 1236.0)) });
}

TEST (StoredWindowPlacement, WithoutDisplaysNothingChanges)
{
    expectStored (afterStart ({ "2147483647", "x", "100000", "59547" }, {}), { "2147483647", "x", "100000", "59547" });
}
} // namespace
