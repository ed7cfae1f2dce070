// The "Copy to" submenu of a page tab's route menu: the panel's other pages of
// the same kind, each a target for the clicked page's whole modulator.

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/pages/modulation/ModulatorPanel.h"

namespace brevalon
{
ModRouteMenuExtra ModulatorPanel::copyToMenu (int page)
{
    ModRouteMenuExtra extra;
    extra.title = "Copy to";
    if (page < 0 || page >= pageCount())
        return extra;

    const auto& from = entry (page);
    std::vector<int> targets;
    for (int i = 0; i < pageCount(); ++i)
    {
        if (i == page)
            continue;
        const auto& to = entry (i);
        if ((from.lfo >= 0 && to.lfo >= 0) || (from.envelope >= 0 && to.envelope >= 0))
        {
            targets.push_back (i);
            extra.menu.addItem ((int) targets.size(), to.title.toUpperCase(), true, false);
        }
    }

    juce::Component::SafePointer<ModulatorPanel> self (this);
    extra.onChoose = [self, page, targets] (int k)
    {
        if (self == nullptr || k < 1 || k > (int) targets.size())
            return;
        const auto& from = self->entry (page);
        const auto& to = self->entry (targets[(size_t) k - 1]);
        if (from.lfo >= 0)
            self->processor.curveStore.copyLfo (from.lfo - 1, to.lfo - 1);
        else
            self->processor.curveStore.copyEnvelope (from.envelope, to.envelope);
        self->repaint();
    };
    return extra;
}
} // namespace brevalon
