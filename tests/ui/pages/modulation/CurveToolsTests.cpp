// The tool strip: cell widths, placement of the last tool, hover and presses.

#include "../../controls/ControlTestSupport.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/pages/modulation/CurveTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevalon
{
namespace
{
    // Shared between a test and its tools: the callbacks capture it by reference, so each test
    // declares it before the strip and it outlives them.
    struct Counted
    {
        int clicks = 0;
        bool enabled = true;
    };

    // RESET (glyph), FIT (3 characters), SNAP, ZOOM OUT-like long label, DELETE (disabled by flag).
    std::unique_ptr<CurveTools> strip (Counted& c)
    {
        // Every counting tool adds to the same counter, so a test sees that something was pressed
        // and tells which tool by the point it chose. SNAP has no action but a callback that
        // answers true, which is what litAt reads; DELETE's callback reads the flag at press time.
        std::vector<CurveTools::Tool> tools {
            { "RESET", [&c] { ++c.clicks; }, {}, {}, CurveTools::resetGlyph, false },
            { "FIT", [&c] { ++c.clicks; }, {}, {}, CurveTools::noGlyph, false },
            { "SNAP", {}, [] { return true; }, {}, CurveTools::noGlyph, false },
            { "STAIRCASE", [&c] { ++c.clicks; }, {}, {}, CurveTools::noGlyph, false },
            { "DELETE", [&c] { ++c.clicks; }, {}, [&c] { return c.enabled; }, CurveTools::deleteGlyph, true },
        };
        return std::make_unique<CurveTools> (std::move (tools));
    }

    juce::MouseEvent at (juce::Component& c, juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f,
                 0.0f, &c, &c, now, p, now, 1, false };
    }

    void pressAt (juce::Component& c, juce::Point<float> p)
    {
        c.mouseDown (at (c, p));
    }
} // namespace

class CurveToolsTest : public test::UiTest
{
};

TEST_F (CurveToolsTest, ToolWidthsFollowGlyphsAndLabels)
{
    Counted c;
    auto tools = strip (c);
    EXPECT_EQ (tools->toolWidth (0), 20) << "a glyph";
    EXPECT_EQ (tools->toolWidth (1), 30) << "three characters";
    // Labels longer than three characters take their measured width rounded up plus 12, but at
    // least 44.
    const int snap = std::max (44, (int) std::ceil (fonts::tab().getStringWidthFloat ("SNAP")) + 12);
    EXPECT_EQ (tools->toolWidth (2), snap) << "four characters are measured";
    EXPECT_EQ (tools->toolWidth (3), std::max (44, (int) std::ceil (fonts::tab().getStringWidthFloat ("STAIRCASE")) + 12));
    EXPECT_GE (tools->toolWidth (2), 44);
    EXPECT_EQ (tools->preferredWidth(), 20 + 30 + snap + tools->toolWidth (3) + 20);
    // Index 5 is one past the last tool and has no width.
    EXPECT_EQ (tools->toolWidth (5), 0);
}

TEST_F (CurveToolsTest, LastToolIsRightAlignedStretchedOrKeptAfterTheOthers)
{
    Counted c;
    auto tools = strip (c);
    // The width of the first four tools; 20 is DELETE's glyph width.
    const int others = tools->preferredWidth() - 20;

    tools->setSize (others + 100, 18);
    // The strip is 100 wider than the others, so the 20 wide tool starts at 100 - 20 = 80 after
    // them.
    EXPECT_EQ (tools->toolBounds (4), juce::Rectangle<int> (others + 80, 0, 20, 18)) << "right-aligned";
    EXPECT_EQ (tools->toolBounds (1), juce::Rectangle<int> (20, 0, 30, 18));

    tools->setLastToolLeft (others + 10);
    EXPECT_EQ (tools->toolBounds (4), juce::Rectangle<int> (others + 10, 0, 90, 18)) << "from lastToolLeft to the edge";
    // This left edge equals the strip's width and leaves no room, so right alignment applies
    // again.
    tools->setLastToolLeft (others + 100);
    EXPECT_EQ (tools->toolBounds (4).getX(), others + 80) << "beyond the strip it is ignored";

    tools->setLastToolLeft (-1);
    tools->setSize (others - 30, 18);
    // Right alignment would put the tool at others - 50, on top of STAIRCASE. It stays at others
    // instead, outside the visible strip, and the last visible pixel still belongs to tool 3.
    EXPECT_EQ (tools->toolBounds (4).getX(), others) << "a narrow strip keeps the last tool after the others";
    EXPECT_EQ (tools->toolAt ({ others - 31, 5 }), 3);
}

TEST_F (CurveToolsTest, PressesActOnTheToolUnderThePointOnly)
{
    Counted c;
    auto tools = strip (c);
    const int others = tools->preferredWidth() - 20;
    tools->setSize (others + 100, 18);

    pressAt (*tools, { 5.0f, 5.0f });
    EXPECT_EQ (c.clicks, 1) << "RESET";

    // The gap before the right-aligned last tool is no tool.
    ASSERT_EQ (tools->toolAt ({ others + 40, 5 }), -1);
    pressAt (*tools, { (float) others + 40.0f, 5.0f });
    EXPECT_EQ (c.clicks, 1);

    c.enabled = false;
    // DELETE covers others + 80 to others + 100, so this point is well inside it.
    pressAt (*tools, { (float) others + 90.0f, 5.0f });
    EXPECT_EQ (c.clicks, 1) << "disabled DELETE";
    c.enabled = true;
    pressAt (*tools, { (float) others + 90.0f, 5.0f });
    EXPECT_EQ (c.clicks, 2);

    // A tool without an action only repaints.
    pressAt (*tools, { 60.0f, 5.0f });
    // SNAP starts at 20 + 30 = 50 and is at least 44 wide, so x 60 hits it.
    EXPECT_EQ (c.clicks, 2);
    EXPECT_TRUE (tools->litAt (2));
    EXPECT_FALSE (tools->litAt (0));
}

TEST_F (CurveToolsTest, HoverFollowsThePointer)
{
    Counted c;
    auto tools = strip (c);
    tools->setSize (300, 18);
    // FIT covers x 20 to 50.
    tools->mouseMove (at (*tools, { 25.0f, 5.0f }));
    EXPECT_EQ (tools->getHovered(), 1);
    // The exit event still carries a point over FIT; the hover must clear regardless of it.
    tools->mouseExit (at (*tools, { 25.0f, 5.0f }));
    EXPECT_EQ (tools->getHovered(), -1);
}
} // namespace brevalon
