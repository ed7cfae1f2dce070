// The pattern page's commands on notes and lanes.

#include "ui/pages/pattern/PatternPage.h"

namespace brevalon
{
void PatternPage::generate (int) {}
void PatternPage::showNoteMenu() {}

bool PatternPage::clipboardKey (char)
{
    return false;
}
} // namespace brevalon
