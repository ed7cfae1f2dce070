#include "ui/pages/routing/RoutingPages.h"

#include "engine/processor/BrevalonProcessor.h"

namespace brevalon
{
MixSourcesPage::MixSourcesPage (BrevalonProcessor& processor)
    : PlaceholderPage (processor.parameters, "SOURCE MIX")
{
}

MixSendsPage::MixSendsPage (BrevalonProcessor& processor)
    : PlaceholderPage (processor.parameters, "SENDS")
{
}

MixMasterPage::MixMasterPage (BrevalonProcessor& processor)
    : PlaceholderPage (processor.parameters, "MASTER")
{
}
} // namespace brevalon
