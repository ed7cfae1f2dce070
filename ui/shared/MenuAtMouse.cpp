#include "ui/shared/MenuAtMouse.h"

namespace brevalon
{
void showMenuAtMouse (juce::PopupMenu menu, juce::Component& anchor, std::function<void (int)> callback)
{
    menu.setLookAndFeel (&anchor.getLookAndFeel());
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 })
                             .withDeletionCheck (anchor);
    menu.showMenuAsync (options, [callback = std::move (callback)] (int result)
                        {
                            if (callback != nullptr)
                                callback (result);
                        });
}
} // namespace brevalon
