/*
 * Sets up a processor at 48 kHz with 256-sample blocks, then a styled page on top of it. Tests
 * change the rack through parameters on that processor, so a rebuild can replace the page and keep
 * the rack. Teardown runs in reverse, page first, because the page works on the processor.
 */
#include "FxRackTestSupport.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"

#include <stdexcept>

namespace brevalon::test
{
FxRackPageTest::FxRackPageTest()
{
    processor = std::make_unique<BrevalonProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    rebuild();
}

FxRackPageTest::~FxRackPageTest()
{
    page.reset();
    // The clock is shared by all tests, so one that replaced it must not pass its time on to the
    // next.
    ease::clockMs = &juce::Time::getMillisecondCounterHiRes;
    processor->releaseResources();
    processor.reset();
}

juce::RangedAudioParameter& FxRackPageTest::parameter (const juce::String& id)
{
    auto* p = processor->parameters.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *p;
}

void FxRackPageTest::setSlot (int slot, int type, int lane, bool on, bool note)
{
    const juce::String n = "fx-slot" + juce::String (slot + 1);
    // Values aim at the middle of a step: type 9 gives 9.5 / 26, about 0.365.
    set (n, typeValue (type));
    set (n + "-lane", laneValue (lane));
    set (n + "-on", on ? 1.0f : 0.0f);
    set (n + "-note", note ? 1.0f : 0.0f);
}

FxRackPage& FxRackPageTest::rebuild()
{
    // The bounds are read before the old page goes. The first call has none and uses 1236 x 230.
    const auto size = page != nullptr ? page->getBounds() : juce::Rectangle<int> (0, 0, pageWidth, compactHeight);
    page.reset();
    page = std::make_unique<FxRackPage> (*processor);
    setFlag (*page, props::drawerSurface, true);
    setFlag (*page, props::lowerPanel, true);
    styled (*page);
    page->setBounds (size);
    return *page;
}
} // namespace brevalon::test
