// What the user does to the rack: the slot accessors every part of the page
// reads, the writers (each write one host gesture), choosing, stepping,
// switching, moving and reordering effects, and the mouse.

#include "ui/pages/fxrack/FxRackPage.h"

#include "engine/voice/dsp/SlotHelpers.h"

namespace brevalon
{
namespace
{
    // Lane 0 Series, 1 A, 2 B of a normalised "fx-slotN-lane" value.
    int laneFromValue (float v)
    {
        return v >= 0.0f ? std::min ((int) (std::min (v, 1.0f) * 3.0f), 2) : 0;
    }
} // namespace

int FxRackPage::slotType (int slot) const
{
    if (slot < 0 || slot >= slotCount || slotTypeParameters[(size_t) slot] == nullptr)
        return 0;
    return fxrack::effectFromValue (slotTypeParameters[(size_t) slot]->getValue());
}

int FxRackPage::slotLane (int slot) const
{
    if (slot < 0 || slot >= slotCount || slotLaneParameters[(size_t) slot] == nullptr)
        return 0;
    return laneFromValue (slotLaneParameters[(size_t) slot]->getValue());
}

int FxRackPage::activeSlot() const
{
    if (selectedSlot >= 0 && selectedSlot < slotCount && slotType (selectedSlot) != 0)
        return selectedSlot;
    for (int s = 0; s < slotCount; ++s)
        if (slotType (s) != 0)
            return s;
    return -1;
}

void FxRackPage::flashSlot (int) {}

void FxRackPage::mouseMove (const juce::MouseEvent&) {}
void FxRackPage::mouseExit (const juce::MouseEvent&) {}
void FxRackPage::mouseDown (const juce::MouseEvent&) {}
void FxRackPage::mouseDrag (const juce::MouseEvent&) {}
void FxRackPage::mouseUp (const juce::MouseEvent&) {}
} // namespace brevalon
