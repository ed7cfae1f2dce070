#pragma once

#include "ui/pages/PlaceholderPage.h"

class BrevalonProcessor;

// The drawer's "FX" page: the effect slots, their lanes and the master tail.
namespace brevalon
{
class FxRackPage : public PlaceholderPage
{
public:
    explicit FxRackPage (BrevalonProcessor& processor);

    // Selects tail tab t (clamped to 0..3) of the master tail section.
    void showTailTab (int t);
    int getTailTab() const noexcept { return tailTab; }

private:
    int tailTab = 0;
};
} // namespace brevalon
