/*
 * Sets up the patch and MIDI routing pages, which add only a title to the placeholder base they
 * share.
 */
#include "ui/pages/routing/RoutingPages.h"

#include "engine/processor/BrevalonProcessor.h"

namespace brevalon
{
PatchRoutingPage::PatchRoutingPage (BrevalonProcessor& processor)
    : PlaceholderPage (processor.parameters, "PATCH ROUTING")
{
}

MidiRoutingPage::MidiRoutingPage (BrevalonProcessor& processor)
    : PlaceholderPage (processor.parameters, "MIDI ROUTING")
{
}
} // namespace brevalon
