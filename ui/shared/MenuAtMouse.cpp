/*
 * Builds the options for a pop-up menu at the pointer and shows it without blocking, so the caller
 * goes on before an item is chosen.
 */
#include "ui/shared/MenuAtMouse.h"

namespace brevalon
{
juce::PopupMenu::Options menuAtMouseOptions (juce::Component& anchor)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    return juce::PopupMenu::Options()
        .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 })
        .withMinimumWidth (180)
        .withMaximumNumColumns (1)
        .withDeletionCheck (anchor);
}

void showMenuAtMouse (juce::PopupMenu menu, juce::Component& anchor, std::function<void (int)> callback)
{
    menu.setLookAndFeel (&anchor.getLookAndFeel());
    // The callback is moved into the lambda because it runs after this function has returned; an
    // empty one is allowed.
    menu.showMenuAsync (menuAtMouseOptions (anchor), [callback = std::move (callback)] (int result)
                        {
                            if (callback != nullptr)
                                callback (result);
                        });
}
} // namespace brevalon
