// The menu opened at the pointer, under a desktop scale as "--scale=1.5" sets it.

#include "../UiTestSupport.h"

#include "ui/shared/MenuAtMouse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace brevalon
{
TEST (MenuAtMouse, OpensAtThePointersLogicalPositionUnderAGlobalScale)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "the pointer needs a display";

    auto& desktop = juce::Desktop::getInstance();
    desktop.setGlobalScaleFactor (1.5f);
    auto mouse = desktop.getMainMouseSource();
    mouse.setScreenPosition ({ 300.0f, 200.0f });

    auto anchor = std::make_unique<juce::Component>();
    const auto options = menuAtMouseOptions (*anchor);
    const auto raw = mouse.getRawScreenPosition();
    desktop.setGlobalScaleFactor (1.0f);

    ASSERT_NEAR (raw.x, 450.0f, 1.0f) << "the pointer sits at 300 x 1.5 physical pixels";
    // The menu's target area is in logical coordinates, as the position JUCE
    // gives: dividing it by the scale again would open the menu at (200, 133).
    EXPECT_EQ (options.getTargetScreenArea().toString(), juce::Rectangle<int> (300, 200, 1, 1).toString());
    EXPECT_EQ (options.getMinimumWidth(), 180);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getTargetComponent(), nullptr);
    EXPECT_FALSE (options.hasWatchedComponentBeenDeleted());
    anchor.reset();
    EXPECT_TRUE (options.hasWatchedComponentBeenDeleted()) << "the menu checks the anchor's deletion";
}
} // namespace brevalon
