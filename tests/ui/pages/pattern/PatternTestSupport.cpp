#include "PatternTestSupport.h"

namespace brevalon::test
{
PatternPageTest::PatternPageTest()
{
    PatternPage::forgetSharedViewSettings();
    processor = std::make_unique<BrevalonProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    rebuild();
}

PatternPageTest::~PatternPageTest()
{
    page.reset();
    processor->releaseResources();
    processor.reset();
    PatternPage::forgetSharedViewSettings();
}

juce::RangedAudioParameter& PatternPageTest::parameter (const juce::String& id)
{
    auto* p = processor->parameters.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *p;
}

PatternPage& PatternPageTest::rebuild()
{
    const auto size = page != nullptr ? page->getBounds() : juce::Rectangle<int> (0, 0, 1000, 600);
    page.reset();
    page = std::make_unique<PatternPage> (*processor);
    styled (*page);
    page->setBounds (size);
    return *page;
}

SequencerPattern notesAt (std::initializer_list<int> pitches)
{
    SequencerPattern pattern;
    int start = 0;
    for (int pitch : pitches)
    {
        pattern.notes.push_back ({ start, 1260, pitch, 0.8f });
        start += 1260;
    }
    return pattern;
}
} // namespace brevalon::test
